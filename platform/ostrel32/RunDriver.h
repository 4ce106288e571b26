// The run driver behind the Ostrel32 calls: paths of a run, the engine run
// over an in-memory building, progress and stop requests, and the result
// files written all together at the end.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Ostrel32.h"
#include "engine/Building.h"
#include "stdfile/StdFile.h"

namespace ostrel32 {

// Files of one run: every name is the run base + an extension.
struct RunFiles
{
    std::filesystem::path base; // project folder + input file name without its extension
    std::filesystem::path listing() const { return withExtension(".SIM"); }
    std::filesystem::path simulationData() const { return withExtension(".STD"); }
    std::filesystem::path loadsReport() const { return withExtension(".lrp"); }
    std::filesystem::path hourlyLoads() const { return withExtension(".lin"); }
    std::filesystem::path packedWeather() const { return withExtension(".bin"); }
    std::filesystem::path withExtension(const char* extension) const;
    // Every file a completed run leaves, its listing first.
    std::vector<std::filesystem::path> resultSet() const;

    // From the caller's arguments; folder separators may be '\' or '/'.
    static RunFiles fromArguments(const std::string& projectDir, const std::string& inputFileName);
};

// The files of an earlier run of the same base, its listing first: removed
// when a run fails or is stopped, so that its listing never stands beside
// results that look like its own. A run that completes replaces them as one
// set when all its files are written (ResultFileSet); until then, and in a
// run killed before that, the earlier run's files stay whole.
void removeEarlierResults(const RunFiles& files);

struct RunRequest
{
    RunFiles files;
    std::filesystem::path weatherFile;
    Ostrel32ProgressCallback callback = nullptr;
    bool hourlyReports = true; // write the hourly loads file
    std::string title; // run title for the listing
    std::vector<std::string> notes; // listed after the reports (what the run read but did not use)
    // The run's simulation data: when they hold systems beyond the ideal
    // one, the systems, plant and economics follow the loads.
    const stdfile::StdFile* simulationData = nullptr;
};

// Simulates the building with the request's weather and writes the run's
// result files and listing. Returns an Ostrel32Result; a failed or stopped
// run writes only its listing, which says why. A write the file size limit
// refuses fails the run like any other failed write (the signal that would
// end the process is ignored while the run writes).
int runBuilding(const zefsim::engine::Building& building, const RunRequest& request);

// Reads the run's simulation data file (.STD) through the file's one
// decoder, turns it into the engine's building and runs it. A file that
// cannot be read, or that holds what the engine cannot simulate, fails the
// run with the listing naming every such item.
int runStdFile(
    const RunFiles& files, const std::string& weatherFile, Ostrel32ProgressCallback callback, const std::string& title);

// Writes a listing holding only the given lines (a failed run).
void writeFailureListing(const RunFiles& files, const std::string& title, const std::vector<std::string>& lines);

} // namespace ostrel32
