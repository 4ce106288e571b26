// Ostrel32: the simulation driver the program calls for each run. It reads
// the run's simulation data and weather, runs the engine, reports progress
// through the caller's callback and leaves the run's result files and
// listing beside the input.
#pragma once

extern "C" {

// Progress callback: phase (0 aborting, 1 loads, 2 HVAC equipment, 3 plant,
// 4 utility costs, 5 summary reports, 6 hourly reports, -1 key file), day
// kind (1-7 Sunday-Saturday, 8 holiday, 9/10 heating/cooling design days,
// 0 initialising), month, day, year. A non-zero answer asks the run to stop.
typedef int (*Ostrel32ProgressCallback)(int phase, int dayKind, int month, int day, int year);

enum Ostrel32Result {
    OSTREL32_COMPLETED = 0,
    OSTREL32_FAILED = 1, // the listing says why
    OSTREL32_ABORTED = 2,
};

// Chooses the engine; once per program run. Returns 1 when the engine is
// known ("ZEFSim32.dll"), 0 otherwise.
int Ostrel32_InitByName(const char* engineLibrary);

// One run. projectDir ends in a folder separator; engineDir is the engine's
// data folder; inputFileName the run's input file name without folder (its
// base names every file of the run); weatherFile the full weather path;
// option is the program's engine option (1 = normal run). Returns an
// Ostrel32Result.
int Ostrel32_RunSimulation(const char* projectDir, const char* engineDir, const char* inputFileName,
    const char* weatherFile, int option, Ostrel32ProgressCallback callback);
}
