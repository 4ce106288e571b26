// runsim: a simulation of a project's BDL input from the command line.
//
//   runsim PROJECT.inp WEATHER.epw
//
// Reads the input through the building description processor, writes the
// simulation data file beside it, runs the engine with a text progress
// report and prints the listing's path and the year's figures as the result
// catalogue reads them. Exit status: 0 completed, 1 failed (the reason on
// standard error), 2 stopped by Ctrl-C.
#include "Ostrel32.h"
#include "Tallex.h"
#include "platform/tamsel32/Tamsel32.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

volatile std::sig_atomic_t g_stopRequested = 0;
int g_lastPhase = -1;
int g_lastMonth = 0;

void onInterrupt(int) { g_stopRequested = 1; }

const char* phaseName(int phase)
{
    switch (phase) {
    case 0:
        return "stopping";
    case 1:
        return "loads";
    case 2:
        return "systems";
    case 3:
        return "plant";
    case 4:
        return "utility costs";
    case 5:
        return "summary reports";
    case 6:
        return "hourly reports";
    default:
        return "working";
    }
}

// One line per phase, a month's name as each month starts.
int textProgress(int phase, int, int month, int, int)
{
    static const char* const months[] = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (phase != g_lastPhase) {
        std::fprintf(stderr, "%s%s", g_lastPhase >= 0 ? "\n" : "", phaseName(phase));
        g_lastPhase = phase;
        g_lastMonth = 0;
    }
    if (month >= 1 && month <= 12 && month != g_lastMonth) {
        std::fprintf(stderr, " %s", months[month - 1]);
        g_lastMonth = month;
    }
    return g_stopRequested ? 1 : 0;
}

std::string programFolder()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("./") : self.parent_path().string() + "/";
}

// The processor's error records, one line each.
void printProcessorErrors()
{
    const int count = BDLExpGetNumBDLErrors();
    for (int i = 0; i < count; ++i) {
        const int* record = BDLExpGetBDLErrorStruct(i);
        if (!record)
            continue;
        std::string text(reinterpret_cast<const char*>(record + 3), 128);
        text.erase(text.find_last_not_of(" \0", std::string::npos, 2) + 1);
        std::fprintf(stderr, "  %s\n", text.c_str());
    }
}

// The lines of the listing's RUN STATUS page (the reason of a failed run).
void printRunStatus(const fs::path& listing)
{
    std::ifstream in(listing);
    bool inStatus = false;
    int shown = 0;
    for (std::string line; std::getline(in, line) && shown < 12;) {
        if (line.find("RUN STATUS") != std::string::npos) {
            inStatus = true;
            continue;
        }
        line.erase(line.find_last_not_of(" \r") + 1);
        if (inStatus && !line.empty()) {
            std::fprintf(stderr, "  %s\n", line.c_str());
            ++shown;
        }
    }
    if (shown == 0)
        std::fprintf(stderr, "  (the listing %s says no more)\n", listing.string().c_str());
}

// The listing's site energy intensity line, when the run has one.
std::string siteIntensityLine(const fs::path& listing)
{
    std::ifstream in(listing);
    for (std::string line; std::getline(in, line);)
        if (line.find("SITE ENERGY INTENSITY") != std::string::npos)
            return line.substr(line.find("SITE ENERGY INTENSITY"));
    return {};
}

void printAnnualFigures(const std::string& catalogue, const std::string& base)
{
    struct Figure
    {
        int id;
        const char* label;
        double scale;
        const char* unit;
    };
    constexpr double kKwhPerBtu = 0.29307107e-3;
    const Figure figures[] = {
        {2305001, "annual electricity", 1.0, "kWh"},
        {2305002, "peak electric demand", 1.0, "kW"},
        {2306001, "annual natural gas", kKwhPerBtu, "kWh"},
    };
    for (const Figure& f : figures) {
        float value = 0;
        if (TLX_GetSingleResult(catalogue.c_str(), base.c_str(), f.id, &value, 1, nullptr, nullptr) == 1 &&
            value > -99998.0f)
            std::printf("%-22s %12.1f %s\n", f.label, value * f.scale, f.unit);
        else
            std::printf("%-22s %12s\n", f.label, "(not in the results)");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: runsim PROJECT.inp WEATHER.epw\n");
        return 1;
    }
    std::error_code ec;
    const fs::path input = fs::absolute(argv[1], ec);
    const fs::path weather = fs::absolute(argv[2], ec);
    if (!fs::is_regular_file(input)) {
        std::fprintf(stderr, "runsim: %s: no such input file\n", argv[1]);
        return 1;
    }
    if (!fs::is_regular_file(weather)) {
        std::fprintf(stderr, "runsim: %s: no such weather file\n", argv[2]);
        return 1;
    }
    const std::string program = programFolder();
    const std::string engineDir = program + "engine/";
    const std::string projectDir = input.parent_path().string() + "/";
    const std::string inputName = input.filename().string();
    const std::string base = projectDir + input.stem().string();
    const fs::path listing = base + ".SIM";

    TamselInitFileDirInfo(projectDir.c_str(), engineDir.c_str(), inputName.c_str(), 0);
    const int readErrors = ReadParsekInputFile(0, 0, 0, 1, 0, nullptr);
    if (readErrors != 0) {
        if (readErrors < 0)
            std::fprintf(stderr, "runsim: %s cannot be read (is %s there?)\n", input.c_str(), engineDir.c_str());
        else
            std::fprintf(stderr, "runsim: %s: %d error(s) in the input:\n", input.c_str(), readErrors);
        printProcessorErrors();
        return 1;
    }
    if (const int errors = WriteBDLStdFile(); errors != 0) {
        std::fprintf(stderr, "runsim: the simulation data file cannot be written (%d error(s)):\n", errors);
        printProcessorErrors();
        return 1;
    }
    if (TamselWriteNHKFile(projectDir.c_str(), engineDir.c_str(), inputName.c_str()) == 0) {
        std::fprintf(stderr, "runsim: the key file was not written (the results name only systems and rates):\n");
        printProcessorErrors();
    }

    struct sigaction action
    {
    };
    action.sa_handler = onInterrupt;
    sigaction(SIGINT, &action, nullptr);
    if (Ostrel32_InitByName("ZEFSim32.dll") != 1) {
        std::fprintf(stderr, "runsim: the simulation engine cannot be started\n");
        return 1;
    }
    const int result = Ostrel32_RunSimulation(
        projectDir.c_str(), engineDir.c_str(), inputName.c_str(), weather.c_str(), 1, &textProgress);
    std::fprintf(stderr, "\n");
    std::printf("listing                %s\n", listing.c_str());
    if (result == OSTREL32_ABORTED) {
        std::fprintf(stderr, "runsim: the run was stopped\n");
        return 2;
    }
    if (result != OSTREL32_COMPLETED) {
        std::fprintf(stderr, "runsim: the run failed:\n");
        printRunStatus(listing);
        return 1;
    }
    TLX_LoadNHKData(base.c_str());
    printAnnualFigures(program, base);
    const std::string intensity = siteIntensityLine(listing);
    if (!intensity.empty())
        std::printf("%s\n", intensity.c_str());
    return 0;
}
