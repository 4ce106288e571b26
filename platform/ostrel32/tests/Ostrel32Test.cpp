// The simulation driver: what a run leaves behind when it completes, fails
// or is stopped, the progress it reports, and that the result reader finds
// the run's annual, peak and hourly figures.
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "BestestCases.h"
#include "Ostrel32.h"
#include "RunDriver.h"
#include "StdTestFile.h"
#include "Tallex.h"
#include "common/testing/TempDir.h"
#include "engine/Loads.h"
#include "engine/LoadsReports.h"
#include "engine/StdBuilding.h"

namespace ostrel32 {
namespace {

using namespace zefsim::engine;

const std::filesystem::path kWeatherDir = TALVANE_WEATHER_DIR;

std::string readText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Call
{
    int phase, dayKind, month, day, year;
};
std::vector<Call> g_calls;
int g_stopAtCall = -1;

int recordingCallback(int phase, int dayKind, int month, int day, int year)
{
    g_calls.push_back({phase, dayKind, month, day, year});
    return static_cast<int>(g_calls.size()) == g_stopAtCall ? 1 : 0;
}

class RunFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_stopAtCall = -1;
        // A private copy: the engine keeps its hourly form beside the weather file.
        std::filesystem::copy_file(kWeatherDir / "725650TYCST.epw", dir.path() / "denver.epw");
        request.files = RunFiles::fromArguments(dir.folder(), "Case 600.inp");
        request.weatherFile = dir.path() / "denver.epw";
        request.callback = recordingCallback;
        request.title = "Case 600";
    }
    bool exists(const std::filesystem::path& p) const { return std::filesystem::exists(p); }

    talvane::testing::TempDir dir{"ostrel32"};
    RunRequest request;
};

TEST_F(RunFixture, CompletedRunLeavesResultsTheReaderFinds)
{
    Building building = bestest::bestestCase(false, false, bestest::Edition::y2020);
    ASSERT_EQ(runBuilding(building, request), OSTREL32_COMPLETED);
    for (const auto& p : {request.files.loadsReport(), request.files.hourlyLoads(), request.files.listing(),
             request.files.packedWeather()})
        EXPECT_TRUE(exists(p)) << p;
    // No temporary files are left.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

    // The same simulation, for the figures to compare with.
    LoadsResults expected = simulateLoads(building, readEpw(request.weatherFile));
    const SpaceResults& s = expected.spaces[0];
    std::string base = request.files.base.string();
    const char* catalogue = TALVANE_NHRLIST_DIR;
    float value = 0;
    struct Figure
    {
        int id;
        double expected, tolerance;
    };
    for (Figure f : {Figure{1101001, s.annualHeating / 1e3, 0.5}, Figure{1101002, s.annualCooling / 1e3, 0.5},
             Figure{1101003, s.peakHeating / 1e3, 1e-3}, Figure{1101004, s.peakCooling / 1e3, 1e-3},
             Figure{1101007, s.maxTemperature, 1e-3}, Figure{1101008, s.minTemperature, 1e-3},
             Figure{1101009, s.meanTemperature, 1e-3}}) {
        ASSERT_EQ(TLX_GetSingleResult(catalogue, base.c_str(), f.id, &value, 1, "600", nullptr), 1) << f.id;
        EXPECT_NEAR(value, f.expected, f.tolerance) << f.id;
    }
    ASSERT_EQ(TLX_GetSingleResult(catalogue, base.c_str(), 1001001, &value, 1, nullptr, nullptr), 1);
    EXPECT_NEAR(value, s.annualHeating / 1e3, 0.5);
    // The 8760 hourly air temperatures.
    std::vector<float> hourly(8760);
    ASSERT_EQ(TLX_GetSingleHourlyResult(catalogue, base.c_str(), 3, kSpaceKeyType, kHourlyAirTemperature, hourly.data(),
                  8760, "600", nullptr, nullptr),
        8760);
    for (int h = 0; h < 8760; ++h)
        ASSERT_NEAR(hourly[h], s.airTemperature[h], 1e-4) << h;
    ASSERT_EQ(TLX_GetSingleHourlyResult(catalogue, base.c_str(), 3, kSpaceKeyType, kHourlyHeatingLoad, hourly.data(),
                  8760, "600", nullptr, nullptr),
        8760);
    EXPECT_NEAR(hourly[s.peakHeatingHour], s.peakHeating / 1e3, 1e-4);
    EXPECT_EQ(std::string(readText(request.files.listing())).rfind("REPORT- LS-A Building Loads Summary", 0), 0u);

    // Progress: initialising, then every day of the year with its day kind
    // and date (1 January 2001 was a Monday), then the summary and hourly phases.
    ASSERT_GE(g_calls.size(), 366u + 4u);
    EXPECT_EQ(g_calls[0].phase, 1);
    EXPECT_EQ(g_calls[0].dayKind, 0);
    for (int d = 0; d < 365; ++d) {
        const Call& c = g_calls[1 + d];
        ASSERT_EQ(c.phase, 1);
        ASSERT_EQ(c.dayKind, (1 + d) % 7 + 1) << d;
        ASSERT_EQ(c.year, 2001);
    }
    EXPECT_EQ(g_calls[1 + 31].month, 2);
    EXPECT_EQ(g_calls[1 + 31].day, 1);
    EXPECT_EQ(g_calls[365].month, 12);
    EXPECT_EQ(g_calls[365].day, 31);
    int summary = 0, hourlyPhase = 0;
    for (const Call& c : g_calls) {
        summary += c.phase == 5;
        hourlyPhase += c.phase == 6;
    }
    // The last summary question comes after every report, before the files.
    EXPECT_EQ(summary, 4);
    EXPECT_EQ(g_calls.back().phase, 5);
    EXPECT_EQ(hourlyPhase, 1);
}

TEST_F(RunFixture, StoppedOrFailedRunLeavesNoResults)
{
    Building building = bestest::bestestCase(false, false, bestest::Edition::y2020);
    // Earlier results of the same run base go first.
    ASSERT_EQ(runBuilding(building, request), OSTREL32_COMPLETED);
    for (int stopAt : {1, 100, 368}) {
        g_calls.clear();
        g_stopAtCall = stopAt;
        EXPECT_EQ(runBuilding(building, request), OSTREL32_ABORTED) << stopAt;
        EXPECT_FALSE(exists(request.files.loadsReport()));
        EXPECT_FALSE(exists(request.files.hourlyLoads()));
        EXPECT_FALSE(exists(request.files.packedWeather()));
        EXPECT_NE(readText(request.files.listing()).find("stopped"), std::string::npos);
        // The stop is asked for no more: the driver says it is aborting and ends.
        EXPECT_EQ(g_calls.back().phase, 0);
        EXPECT_EQ(static_cast<int>(g_calls.size()), stopAt + 1);
    }

    // A weather file cut short fails the run, naming file and line.
    g_stopAtCall = -1;
    std::string epw = readText(request.weatherFile);
    std::ofstream(request.weatherFile, std::ios::binary | std::ios::trunc) << epw.substr(0, epw.size() / 3);
    EXPECT_EQ(runBuilding(building, request), OSTREL32_FAILED);
    std::string listing = readText(request.files.listing());
    EXPECT_NE(listing.find("denver.epw, line"), std::string::npos) << listing;
    EXPECT_FALSE(exists(request.files.loadsReport()));

    // A building that cannot be simulated fails with the reason.
    std::ofstream(request.weatherFile, std::ios::binary | std::ios::trunc) << epw;
    building.spaces[0].windows[0].surface = 17;
    EXPECT_EQ(runBuilding(building, request), OSTREL32_FAILED);
    EXPECT_NE(readText(request.files.listing()).find("south window 1"), std::string::npos);
    EXPECT_FALSE(exists(request.files.loadsReport()));
}

// What a run of the fixture's base leaves: every file of a run's set that is
// there, with its contents.
std::map<std::string, std::string> runFilesOf(const RunFiles& files)
{
    std::map<std::string, std::string> found;
    for (const auto& p : files.resultSet())
        if (std::filesystem::exists(p))
            found[p.filename().string()] = readText(p);
    return found;
}

bool temporaryFilesIn(const std::filesystem::path& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".talvane-tmp.") != std::string::npos)
            return true;
    return false;
}

int g_killAtCall = -1;
int killingCallback(int phase, int dayKind, int month, int day, int year)
{
    if (recordingCallback(phase, dayKind, month, day, year) == 0 && static_cast<int>(g_calls.size()) == g_killAtCall)
        ::raise(SIGKILL);
    return 0;
}

// A run killed part way (a child process that gets SIGKILL at a moment of
// the run) leaves the earlier run's files whole; a run whose writes the file
// size limit refuses fails with its listing, leaves none of the earlier
// files and no temporary file, and gives SIGXFSZ back its default. Never a
// listing beside results that are not its own.
TEST_F(RunFixture, KilledOrRefusedRunLeavesTheEarlierRunWholeOrNothingOfIt)
{
    request.title = "earlier";
    ASSERT_EQ(runBuilding(bestest::bestestCase(false, false, bestest::Edition::y2020), request), OSTREL32_COMPLETED);
    const auto earlier = runFilesOf(request.files);
    ASSERT_EQ(earlier.size(), 4u); // listing, loads report, hourly loads, packed weather
    request.title = "later";
    const Building later = bestest::bestestCase(true, false, bestest::Edition::y2020);

    // In the middle of the year, at its start and end, in the summary and
    // hourly phases.
    for (const int killAt : {1, 2, 100, 366, 367, 369, 370}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_calls.clear();
            g_killAtCall = killAt;
            request.callback = killingCallback;
            ::_exit(runBuilding(later, request) + 100);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << killAt << ": " << status;
        EXPECT_EQ(runFilesOf(request.files), earlier) << killAt;
        EXPECT_FALSE(temporaryFilesIn(dir.path())) << killAt;
    }

    // The hourly files do not fit under the limit; the failure listing does.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 16 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        request.callback = nullptr;
        const int result = runBuilding(later, request);
        struct sigaction after
        {
        };
        ::sigaction(SIGXFSZ, nullptr, &after);
        ::_exit(after.sa_handler == SIG_DFL ? result + 100 : 99);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), OSTREL32_FAILED + 100);
    const auto left = runFilesOf(request.files);
    ASSERT_EQ(left.size(), 1u);
    const std::string listing = left.begin()->second;
    EXPECT_EQ(left.begin()->first, request.files.listing().filename().string());
    EXPECT_NE(listing.find("ERROR: the result files cannot be written."), std::string::npos) << listing;
    EXPECT_FALSE(temporaryFilesIn(dir.path()));
}

// The run's files are replaced where they stand: a symbolic link there is
// replaced, and the file it names (outside the project) is never written.
TEST_F(RunFixture, LinkedResultFilesAreReplacedNotWrittenThrough)
{
    talvane::testing::TempDir outside("ostrel32-outside");
    const std::vector<std::filesystem::path> linked = {request.files.listing(), request.files.loadsReport()};
    for (const auto& p : linked) {
        const std::string real = outside.write(p.filename().string(), "outside");
        std::filesystem::create_symlink(real, p);
    }
    ASSERT_EQ(runBuilding(bestest::bestestCase(false, false, bestest::Edition::y2020), request), OSTREL32_COMPLETED);
    for (const auto& p : linked) {
        EXPECT_EQ(readText(outside.path() / p.filename()), "outside") << p;
        EXPECT_FALSE(std::filesystem::is_symlink(p)) << p;
        EXPECT_TRUE(std::filesystem::is_regular_file(p)) << p;
    }
}

// The last question comes after every report is made and before any file
// is written: a stop there leaves no results. A thread count from the
// environment that is no count fails the run naming it; a count runs.
TEST_F(RunFixture, LastQuestionAndThreadCountFromTheEnvironment)
{
    const Building building = bestest::bestestCase(false, false, bestest::Edition::y2020);
    ASSERT_EQ(runBuilding(building, request), OSTREL32_COMPLETED);
    const int questions = static_cast<int>(g_calls.size());
    const std::string completed = readText(request.files.loadsReport());
    g_calls.clear();
    g_stopAtCall = questions;
    EXPECT_EQ(runBuilding(building, request), OSTREL32_ABORTED);
    EXPECT_FALSE(exists(request.files.loadsReport()));
    EXPECT_NE(readText(request.files.listing()).find("stopped"), std::string::npos);

    g_stopAtCall = -1;
    for (const char* bad : {"abc", "0", "-2", "4x", "100000"}) {
        ::setenv("TALVANE_THREADS", bad, 1);
        EXPECT_EQ(runBuilding(building, request), OSTREL32_FAILED) << bad;
        const std::string listing = readText(request.files.listing());
        EXPECT_NE(listing.find(std::string("TALVANE_THREADS = \"") + bad + "\""), std::string::npos) << listing;
    }
    ::setenv("TALVANE_THREADS", "3", 1);
    EXPECT_EQ(runBuilding(building, request), OSTREL32_COMPLETED);
    EXPECT_EQ(readText(request.files.loadsReport()), completed);
    ::unsetenv("TALVANE_THREADS");
}

TEST(Ostrel32, RunWithoutSimulationDataFails)
{
    talvane::testing::TempDir dir("ostrel32");
    std::string weather = (kWeatherDir / "725650TYCST.epw").string();
    RunFiles files = RunFiles::fromArguments(dir.folder(), "office - base.inp");
    // Stale results of an earlier run are not left looking like this run's.
    std::ofstream(files.loadsReport()) << "old";

    EXPECT_EQ(Ostrel32_InitByName("Other.dll"), 0);
    EXPECT_EQ(Ostrel32_RunSimulation(dir.folder().c_str(), "", "office - base.inp", weather.c_str(), 1, nullptr),
        OSTREL32_FAILED);
    EXPECT_NE(readText(files.listing()).find("was not chosen"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(files.loadsReport()));

    ASSERT_EQ(Ostrel32_InitByName("zefsim32.DLL"), 1);
    g_calls.clear();
    g_stopAtCall = -1;
    EXPECT_EQ(
        Ostrel32_RunSimulation(dir.folder().c_str(), "", "office - base.inp", weather.c_str(), 1, recordingCallback),
        OSTREL32_FAILED);
    std::string listing = readText(files.listing());
    EXPECT_NE(listing.find("office - base.STD does not exist"), std::string::npos) << listing;

    // A file that is no simulation data fails the run, saying why.
    std::ofstream(files.simulationData()) << "data";
    EXPECT_EQ(
        Ostrel32_RunSimulation(dir.folder().c_str(), "", "office - base.inp", weather.c_str(), 1, recordingCallback),
        OSTREL32_FAILED);
    listing = readText(files.listing());
    EXPECT_NE(listing.find("cannot be simulated"), std::string::npos) << listing;
    EXPECT_NE(listing.find("damaged"), std::string::npos) << listing;
    EXPECT_FALSE(std::filesystem::exists(files.loadsReport()));

    // A stop at the first callback.
    g_calls.clear();
    g_stopAtCall = 1;
    EXPECT_EQ(
        Ostrel32_RunSimulation(dir.folder().c_str(), "", "office - base.inp", weather.c_str(), 1, recordingCallback),
        OSTREL32_ABORTED);
    EXPECT_EQ(RunFiles::fromArguments("C:\\proj\\", "a.inp").base.generic_string(), "C:/proj/a");
}

// The whole road from the simulation data file: the run reads it from the
// project folder, and the result reader finds the loads of the building the
// file describes; a file the engine cannot simulate, and a stop, leave no
// results.
TEST(Ostrel32, RunsTheSimulationDataFile)
{
    talvane::testing::TempDir dir("ostrel32");
    const std::string weather = (dir.path() / "denver.epw").string();
    std::filesystem::copy_file(kWeatherDir / "725650TYCST.epw", weather);
    const RunFiles files = RunFiles::fromArguments(dir.folder(), "Case 600.inp");
    const Building building = bestest::bestestCase(false, false, bestest::Edition::y2020);
    auto parts = zefsim::engine::testing::stdPartsOf(building, 2001);
    auto write = [&](const zefsim::engine::testing::StdParts& p) {
        const auto bytes = p.bytes();
        std::ofstream(files.simulationData(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    write(parts);
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    g_calls.clear();
    g_stopAtCall = -1;
    ASSERT_EQ(Ostrel32_RunSimulation(dir.folder().c_str(), "", "Case 600.inp", weather.c_str(), 1, recordingCallback),
        OSTREL32_COMPLETED)
        << readText(files.listing());
    const auto model = buildingFromStd(stdfile::decodeStdFile(parts.bytes()));
    ASSERT_TRUE(model.ok());
    const SpaceResults s = simulateLoads(model.building, readEpw(weather)).spaces[0];
    const std::string base = files.base.string();
    float value = 0;
    ASSERT_EQ(TLX_GetSingleResult(TALVANE_NHRLIST_DIR, base.c_str(), 1101001, &value, 1, "600", nullptr), 1);
    EXPECT_NEAR(value, s.annualHeating / 1e3, 0.5);
    ASSERT_EQ(TLX_GetSingleResult(TALVANE_NHRLIST_DIR, base.c_str(), 1101002, &value, 1, "600", nullptr), 1);
    EXPECT_NEAR(value, s.annualCooling / 1e3, 0.5);
    std::vector<float> hourly(8760);
    ASSERT_EQ(TLX_GetSingleHourlyResult(TALVANE_NHRLIST_DIR, base.c_str(), 3, kSpaceKeyType, kHourlyAirTemperature,
                  hourly.data(), 8760, "600", nullptr, nullptr),
        8760);
    EXPECT_NEAR(hourly[4000], s.airTemperature[4000], 1e-4);

    // A stop during the loads: no result file is left.
    g_calls.clear();
    g_stopAtCall = 40;
    EXPECT_EQ(Ostrel32_RunSimulation(dir.folder().c_str(), "", "Case 600.inp", weather.c_str(), 1, recordingCallback),
        OSTREL32_ABORTED);
    for (const auto& p : {files.loadsReport(), files.hourlyLoads(), files.packedWeather()})
        EXPECT_FALSE(std::filesystem::exists(p)) << p;
    // The result reader finds no result of the stopped run.
    EXPECT_NE(TLX_GetSingleResult(TALVANE_NHRLIST_DIR, base.c_str(), 1101001, &value, 1, "600", nullptr), 1);

    // Design days: simulated before the year in the data's order (progress
    // day kinds 9 and 10: heating, then cooling), their peaks in the loads
    // report and the listing.
    g_stopAtCall = -1;
    g_calls.clear();
    zefsim::engine::testing::addDesignDays(parts, {{1, 0, 0, 0, 1, 21, 1, 21}, {2, 95, 20, 75, 7, 21, 7, 21}});
    write(parts);
    ASSERT_EQ(Ostrel32_RunSimulation(dir.folder().c_str(), "", "Case 600.inp", weather.c_str(), 1, recordingCallback),
        OSTREL32_COMPLETED)
        << readText(files.listing());
    ASSERT_GE(g_calls.size(), 5u);
    // (after the initialising calls of phase 1)
    EXPECT_EQ(g_calls[2].phase * 10000 + g_calls[2].dayKind * 100 + g_calls[2].month, 10000 + 900 + 1);
    EXPECT_EQ(g_calls[3].phase * 10000 + g_calls[3].dayKind * 100 + g_calls[3].month, 10000 + 1000 + 7);
    EXPECT_EQ(g_calls[4].month * 100 + g_calls[4].day, 101); // then the year
    const std::string listing = readText(files.listing());
    EXPECT_NE(listing.find("DESIGN-DAY 2 (COOLING), 7/21"), std::string::npos) << listing;
    float designCooling = 0, sizingCooling = 0, designHeating = 0;
    ASSERT_EQ(TLX_GetSingleResult(TALVANE_NHRLIST_DIR, base.c_str(), 1102002, &designCooling, 1, "600", nullptr), 1);
    ASSERT_EQ(TLX_GetSingleResult(TALVANE_NHRLIST_DIR, base.c_str(), 1102004, &sizingCooling, 1, "600", nullptr), 1);
    ASSERT_EQ(TLX_GetSingleResult(TALVANE_NHRLIST_DIR, base.c_str(), 1102001, &designHeating, 1, "600", nullptr), 1);
    EXPECT_GT(designCooling, 0.5f); // kW: 35 C, a clear July sky on south glass
    EXPECT_GT(designHeating, 1.0f); // kW: -18 C all day, no sun
    EXPECT_GE(sizingCooling, designCooling);

    // The design days alone (no run period): they run and give their peaks
    // and the sizing; the year's figures are empty and the listing says why.
    parts.header[283] = 2; // the two design days' slots
    for (int at : {286, 289, 292, 295})
        parts.header[std::size_t(at)] = 0; // a design day takes the first run period's year: none
    std::fill(parts.header.begin() + 296, parts.header.begin() + 302, 0);
    write(parts);
    ASSERT_EQ(Ostrel32_RunSimulation(dir.folder().c_str(), "", "Case 600.inp", weather.c_str(), 1, recordingCallback),
        OSTREL32_COMPLETED)
        << readText(files.listing());
    const std::string alone = readText(files.listing());
    EXPECT_NE(alone.find("No run period: the design days alone are simulated"), std::string::npos) << alone;
    EXPECT_EQ(alone.find("ERROR"), std::string::npos) << alone;
    float aloneCooling = 0, annualHeating = -1;
    ASSERT_EQ(TLX_GetSingleResult(TALVANE_NHRLIST_DIR, base.c_str(), 1102002, &aloneCooling, 1, "600", nullptr), 1);
    EXPECT_FLOAT_EQ(aloneCooling, designCooling);
    ASSERT_EQ(TLX_GetSingleResult(TALVANE_NHRLIST_DIR, base.c_str(), 1101001, &annualHeating, 1, "600", nullptr), 1);
    EXPECT_EQ(annualHeating, 0.0f);
}

void writeStd(const RunFiles& files, const zefsim::engine::testing::StdParts& parts)
{
    const auto bytes = parts.bytes();
    std::ofstream(files.simulationData(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A count or pointer of the simulation data damaged to the largest word fails
// the run with the line naming its section, record and word, at once: no loop
// runs up to the count, no memory grows with it.
TEST(Ostrel32, DamagedCountFailsTheRunNamingItsWord)
{
    using zefsim::engine::testing::StdParts;
    constexpr std::int32_t kHuge = 2147483647;
    struct Damage
    {
        const char* what;
        std::function<void(StdParts&)> apply;
        const char* line;
    };
    const Damage damages[] = {
        {"construction terms", [](StdParts& p) { p.sections[5].second[13] = kHuge; },
            "LOADS constructions without inside film, record 12, item 1 term count: 2147483647"},
        {"doors of a wall", [](StdParts& p) { p.sections[12].second[14] = kHuge; },
            "LOADS exterior walls, record 26, wall 1 doors: 2147483647"},
        {"windows of a wall", [](StdParts& p) { p.sections[12].second[12] = kHuge; },
            "LOADS exterior walls, record 26, wall 1 windows: 2147483647"},
        {"exterior walls of a space", [](StdParts& p) { p.sections[14].second[8] = kHuge; },
            "LOADS spaces, record 30, space 1 exterior walls: 2147483647"},
        {"first exterior wall of a space", [](StdParts& p) { p.sections[14].second[9] = kHuge; },
            "LOADS spaces, record 30, space 1 first exterior-wall record: offset 2147483647"},
        {"underground surfaces of a space", [](StdParts& p) { p.sections[14].second[10] = kHuge; },
            "LOADS spaces, record 30, space 1 underground surfaces: 2147483647"},
        {"design days", [](StdParts& p) { p.header[21] = kHuge; }, "LOADS header, record 41, NDESDY: 2147483647"},
        {"zones of the systems", [](StdParts& p) { p.systems[8][1] = kHuge; },
            "SYSTEMS header, record 51, NZONE: 2147483647"},
        {"words of a zone", [](StdParts& p) { p.systems[8][4] = kHuge; },
            "SYSTEMS zones, record 45, W: 322, NZONE x NCZD gives 2147483647"},
    };
    talvane::testing::TempDir dir("ostrel32");
    const std::string weather = (kWeatherDir / "725650TYCST.epw").string();
    const RunFiles files = RunFiles::fromArguments(dir.folder(), "damaged.inp");
    const auto sound =
        zefsim::engine::testing::stdPartsOf(bestest::bestestCase(false, false, bestest::Edition::y2020), 2001);
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    for (const Damage& d : damages) {
        auto parts = sound;
        d.apply(parts);
        writeStd(files, parts);
        EXPECT_EQ(Ostrel32_RunSimulation(dir.folder().c_str(), "", "damaged.inp", weather.c_str(), 1, nullptr),
            OSTREL32_FAILED)
            << d.what;
        const std::string listing = readText(files.listing());
        EXPECT_NE(listing.find(std::string("ERROR: the simulation data file is damaged: ") + d.line), std::string::npos)
            << d.what << "\n"
            << listing;
        EXPECT_FALSE(std::filesystem::exists(files.loadsReport())) << d.what;
    }
}

// Weather and simulation data that are no regular file of a sensible size
// fail the run with a listing line, never by an exception through the C call
// or a read that waits on a pipe; a weather cache that cannot be used is
// rebuilt or gone without.
TEST(Ostrel32, WeatherOrDataThatIsNoFileFailsTheRunWithAMessage)
{
    talvane::testing::TempDir dir("ostrel32");
    const RunFiles files = RunFiles::fromArguments(dir.folder(), "Case 600.inp");
    writeStd(
        files, zefsim::engine::testing::stdPartsOf(bestest::bestestCase(false, false, bestest::Edition::y2020), 2001));
    const std::filesystem::path epw = dir.path() / "denver.epw";
    std::filesystem::copy_file(kWeatherDir / "725650TYCST.epw", epw);
    struct Case
    {
        const char* what;
        std::function<std::filesystem::path()> make; // the weather path of the run
        int result;
        const char* line;
    };
    const Case cases[] = {
        {"weather folder",
            [&] {
                std::filesystem::create_directory(dir.path() / "folder.epw");
                return dir.path() / "folder.epw";
            },
            OSTREL32_FAILED, "folder.epw: the file is a folder, not a file"},
        {"weather pipe",
            [&] {
                ::mkfifo((dir.path() / "pipe.epw").c_str(), 0600);
                return dir.path() / "pipe.epw";
            },
            OSTREL32_FAILED, "pipe.epw: the file is not a regular file (a pipe, a device or a socket)"},
        {"huge sparse weather",
            [&] {
                std::ofstream(dir.path() / "huge.epw");
                std::filesystem::resize_file(dir.path() / "huge.epw", std::uintmax_t(64) << 30);
                return dir.path() / "huge.epw";
            },
            OSTREL32_FAILED, "huge.epw: the file holds 68719476736 bytes, more than the 67108864"},
        {"weather cache folder",
            [&] {
                std::filesystem::create_directory(dir.path() / "denver.epw.zwh");
                return epw;
            },
            OSTREL32_COMPLETED, "ANNUAL"},
        {"simulation data folder",
            [&] {
                std::filesystem::remove(files.simulationData());
                std::filesystem::create_directory(files.simulationData());
                return epw;
            },
            OSTREL32_FAILED, "Case 600.STD\" is a folder, not a file"},
    };
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    for (const Case& c : cases) {
        const std::string weather = c.make().string();
        EXPECT_EQ(
            Ostrel32_RunSimulation(dir.folder().c_str(), "", "Case 600.inp", weather.c_str(), 1, nullptr), c.result)
            << c.what;
        const std::string listing = readText(files.listing());
        EXPECT_NE(listing.find(c.line), std::string::npos) << c.what << "\n" << listing;
    }
}

// Whatever a run throws ends at the C call: the run fails with its listing
// line and the host goes on (here the host's own callback throws).
TEST(Ostrel32, ExceptionEndsAtTheExportAsAFailedRun)
{
    talvane::testing::TempDir dir("ostrel32");
    const RunFiles files = RunFiles::fromArguments(dir.folder(), "Case 600.inp");
    writeStd(
        files, zefsim::engine::testing::stdPartsOf(bestest::bestestCase(false, false, bestest::Edition::y2020), 2001));
    // A private copy: the engine keeps its hourly form beside the weather file.
    const std::string weather = (dir.path() / "denver.epw").string();
    std::filesystem::copy_file(kWeatherDir / "725650TYCST.epw", weather);
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    const Ostrel32ProgressCallback throwing = [](int phase, int, int, int, int) -> int {
        if (phase == 5) // the summary reports
            throw std::bad_alloc();
        return 0;
    };
    EXPECT_EQ(Ostrel32_RunSimulation(dir.folder().c_str(), "", "Case 600.inp", weather.c_str(), 1, throwing),
        OSTREL32_FAILED);
    const std::string listing = readText(files.listing());
    EXPECT_NE(listing.find("ERROR: the run ended on an unexpected error: std::bad_alloc"), std::string::npos)
        << listing;
    EXPECT_FALSE(std::filesystem::exists(files.loadsReport()));
}

} // namespace
} // namespace ostrel32
