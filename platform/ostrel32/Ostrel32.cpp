#include "Ostrel32.h"

#include <filesystem>
#include <string>

#include "RunDriver.h"
#include "common/TextFunctions.h"

namespace {

bool g_initialised = false;

} // namespace

extern "C" int Ostrel32_InitByName(const char* engineLibrary)
{
    try {
        g_initialised = engineLibrary && talvane::common::EqualsNoCase(engineLibrary, "ZEFSim32.dll");
    } catch (...) {
        g_initialised = false;
    }
    return g_initialised ? 1 : 0;
}

namespace {

int runSimulation(const char* projectDir, const char* engineDir, const char* inputFileName, const char* weatherFile,
    int option, Ostrel32ProgressCallback callback)
{
    if (!projectDir || !inputFileName || !*inputFileName)
        return OSTREL32_FAILED; // no run base: nowhere to write a listing
    ostrel32::RunFiles files = ostrel32::RunFiles::fromArguments(projectDir, inputFileName);
    const std::string title = "Run " + files.base.filename().string();
    if (!g_initialised) {
        ostrel32::writeFailureListing(
            files, title, {"ERROR: the simulation engine was not chosen (Ostrel32_InitByName) before the run."});
        return OSTREL32_FAILED;
    }
    if (callback && callback(1, 0, 0, 0, 0) != 0) {
        callback(0, 0, 0, 0, 0);
        ostrel32::writeFailureListing(files, title, {"The run was stopped before it ended: no results were written."});
        return OSTREL32_ABORTED;
    }
    std::filesystem::path data = files.simulationData();
    std::error_code error;
    if (!std::filesystem::exists(data, error)) {
        ostrel32::writeFailureListing(files, title,
            {"ERROR: the simulation data file " + data.string() + " does not exist.",
                "       Read the building description (BDL) first: the processor writes that file."});
        return OSTREL32_FAILED;
    }
    (void)engineDir;
    (void)option;
    return ostrel32::runStdFile(files, weatherFile ? weatherFile : "", callback, title);
}

// The listing of a run that ended on an exception; nothing more is thrown.
void listUnexpectedEnd(const char* projectDir, const char* inputFileName, const char* what)
{
    if (!projectDir || !inputFileName)
        return;
    try {
        const ostrel32::RunFiles files = ostrel32::RunFiles::fromArguments(projectDir, inputFileName);
        ostrel32::writeFailureListing(files, "Run " + files.base.filename().string(),
            {std::string("ERROR: the run ended on an unexpected error: ") + what, "No results were written."});
    } catch (...) {
        // No listing either: the result still says the run failed.
    }
}

} // namespace

extern "C" int Ostrel32_RunSimulation(const char* projectDir, const char* engineDir, const char* inputFileName,
    const char* weatherFile, int option, Ostrel32ProgressCallback callback)
{
    // Nothing leaves a C export: an exception (no memory, a file the standard
    // library refuses) fails the run with a listing line, and the host lives on.
    try {
        return runSimulation(projectDir, engineDir, inputFileName, weatherFile, option, callback);
    } catch (const std::exception& e) {
        listUnexpectedEnd(projectDir, inputFileName, e.what());
    } catch (...) {
        listUnexpectedEnd(projectDir, inputFileName, "an exception of an unknown kind");
    }
    return OSTREL32_FAILED;
}
