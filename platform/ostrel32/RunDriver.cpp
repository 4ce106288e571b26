#include "RunDriver.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>

#include "common/AtomicFile.h"
#include "common/Calendar.h"
#include "engine/Loads.h"
#include "engine/LoadsReports.h"
#include "engine/RunCalendar.h"
#include "engine/StdBuilding.h"
#include "engine/StdSystems.h"
#include "engine/Weather.h"

namespace ostrel32 {

using namespace zefsim::engine;

namespace {
constexpr int kPhaseAborting = 0, kPhaseLoads = 1, kPhaseHvac = 2, kPhasePlant = 3, kPhaseUtilityCosts = 4,
              kPhaseSummary = 5, kPhaseHourly = 6;

// A write past the file size limit raises SIGXFSZ, whose default action ends
// the process, host and all, before the run can say why. While a run writes,
// a default disposition is turned to "ignore", so the write fails with EFBIG
// and the run reports it; a host's own handler or choice is left alone. The
// disposition is the process's: the runs in progress share one change, and
// the last to end puts the default back.
class FileSizeSignalGuard
{
public:
    FileSizeSignalGuard()
    {
        std::lock_guard lock(mutex());
        if (users()++ > 0)
            return;
        struct sigaction current
        {
        };
        changed() = ::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
            (current.sa_flags & SA_SIGINFO) == 0;
        if (changed()) {
            struct sigaction ignore = current;
            ignore.sa_handler = SIG_IGN;
            changed() = ::sigaction(SIGXFSZ, &ignore, nullptr) == 0;
        }
    }
    ~FileSizeSignalGuard()
    {
        std::lock_guard lock(mutex());
        if (--users() > 0 || !changed())
            return;
        struct sigaction current
        {
        };
        // Put the default back only over our own change.
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            current.sa_handler = SIG_DFL;
            ::sigaction(SIGXFSZ, &current, nullptr);
        }
        changed() = false;
    }
    FileSizeSignalGuard(const FileSizeSignalGuard&) = delete;
    FileSizeSignalGuard& operator=(const FileSizeSignalGuard&) = delete;

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static int& users()
    {
        static int n = 0;
        return n;
    }
    static bool& changed()
    {
        static bool c = false;
        return c;
    }
};

constexpr const char* kResultExtensions[] = {".lrp", ".lin", ".bin", ".srp", ".erp", ".sin", ".NHK"};
} // namespace

std::filesystem::path RunFiles::withExtension(const char* extension) const
{
    std::filesystem::path p = base;
    p += extension;
    return p;
}

std::vector<std::filesystem::path> RunFiles::resultSet() const
{
    std::vector<std::filesystem::path> set = {listing()};
    for (const char* extension : kResultExtensions)
        set.push_back(withExtension(extension));
    return set;
}

RunFiles RunFiles::fromArguments(const std::string& projectDir, const std::string& inputFileName)
{
    std::string folder = projectDir, name = inputFileName;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    std::replace(name.begin(), name.end(), '\\', '/');
    std::filesystem::path input = std::filesystem::path(folder) / name;
    RunFiles files;
    files.base = input.parent_path() / input.stem();
    return files;
}

static std::optional<std::string> keyFileWrittenForRun(const RunFiles& files)
{
    std::error_code ec;
    const std::filesystem::path keys = files.withExtension(".NHK");
    const auto keysTime = std::filesystem::last_write_time(keys, ec);
    if (ec)
        return std::nullopt;
    const auto dataTime = std::filesystem::last_write_time(files.simulationData(), ec);
    if (ec || keysTime < dataTime)
        return std::nullopt; // an earlier run's
    std::ifstream in(keys, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        return std::nullopt;
    return text;
}

void removeEarlierResults(const RunFiles& files)
{
    // The listing first: results without it claim nothing.
    std::error_code ignored;
    for (const auto& p : files.resultSet())
        std::filesystem::remove(p, ignored);
}

void writeFailureListing(const RunFiles& files, const std::string& title, const std::vector<std::string>& lines)
{
    FileSizeSignalGuard signalGuard;
    removeEarlierResults(files);
    Listing listing(title);
    listing.reportPage("RUN STATUS", "");
    for (const std::string& l : lines)
        listing.line(l);
    try {
        talvane::common::WriteFileAtomically(files.listing(), listing.text());
    } catch (const std::exception&) {
        // The run's answer (failed) still tells the caller.
    }
}

namespace {
// The loads' thread count the caller chose through the environment: 0 for
// the engine's own choice (unset or empty), nullopt for a value that is no
// count.
constexpr const char* kThreadsVariable = "TALVANE_THREADS";
constexpr int kMaxThreads = 1024;

std::optional<int> threadsFromEnvironment()
{
    const char* text = std::getenv(kThreadsVariable);
    if (!text || !*text)
        return 0;
    const std::string_view value = text;
    int threads = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), threads);
    if (ec != std::errc() || end != value.data() + value.size() || threads < 1 || threads > kMaxThreads)
        return std::nullopt;
    return threads;
}
} // namespace

int runBuilding(const Building& building, const RunRequest& request)
{
    const RunFiles& files = request.files;
    FileSizeSignalGuard signalGuard;
    // The year of a day (a run may take its days from two calendar years).
    const std::vector<RunPeriod> periods = calendarPeriods(building);
    auto yearOf = [&](int month, int day) {
        const int index = month >= 1 && month <= 12 ? talvane::common::calendar::dayOfYear(month, day) - 1 : -1;
        for (const RunPeriod& p : periods)
            if (index >= p.firstDay && index <= p.lastDay)
                return p.year;
        return building.year;
    };
    auto ask = [&](int phase, int dayKind, int month, int day) {
        return request.callback && request.callback(phase, dayKind, month, day, yearOf(month, day)) != 0;
    };
    auto stopped = [&]() {
        if (request.callback)
            request.callback(kPhaseAborting, 0, 0, 0, 0);
        writeFailureListing(files, request.title, {"The run was stopped before it ended: no results were written."});
        return OSTREL32_ABORTED;
    };
    if (ask(kPhaseLoads, 0, 0, 0))
        return stopped();

    WeatherYear weather;
    try {
        weather = loadWeather(request.weatherFile);
    } catch (const WeatherFileError& e) {
        writeFailureListing(files, request.title, {"ERROR: the weather file cannot be used.", e.what()});
        return OSTREL32_FAILED;
    }
    // The sun and the air pressure of the input's site, where it gives one.
    const WeatherSite weatherFile = weather.site;
    const std::vector<std::string> siteLines = placeWeatherAtSite(weather, building.site);

    LoadsOptions options;
    if (const std::optional<int> threads = threadsFromEnvironment())
        options.threads = *threads;
    else {
        writeFailureListing(files, request.title,
            {"ERROR: TALVANE_THREADS = \"" + std::string(std::getenv(kThreadsVariable)) +
                "\" is not a thread count (a whole number from 1 to " + std::to_string(kMaxThreads) + ")."});
        return OSTREL32_FAILED;
    }
    options.beforeDay = [&](int dayOfYear, int dayKind) {
        const auto [month, day] = talvane::common::calendar::monthAndDay(dayOfYear);
        return ask(kPhaseLoads, dayKind + 1, month, day);
    };
    LoadsResults results;
    try {
        results = simulateLoads(building, weather, options);
    } catch (const std::exception& e) {
        writeFailureListing(files, request.title, {"ERROR: the building cannot be simulated.", e.what()});
        return OSTREL32_FAILED;
    }
    if (results.stopped)
        return stopped();

    // Summary reports: loads report, listing, packed weather.
    ResultFileSet set;
    if (ask(kPhaseSummary, 0, 0, 0))
        return stopped();
    set.add(files.loadsReport(), loadsReportFile(results));
    if (ask(kPhaseSummary, 0, 0, 0))
        return stopped();
    set.add(files.packedWeather(), packedWeatherFile(weather, building.year));
    if (ask(kPhaseSummary, 0, 0, 0))
        return stopped();
    // The zones' air after their systems' coils, filled by the systems'
    // run below: the hourly humidity of a served zone is that air's.
    std::vector<HourSeries<float>> zoneHumidity;
    if (request.hourlyReports) {
        if (ask(kPhaseHourly, 0, 0, 0))
            return stopped();
        // Written when the set is committed, a day at a time: the year's
        // hourly records of every space are never held whole.
        set.add(files.hourlyLoads(), [&results, &zoneHumidity, year = building.year](const zefsim::ByteSink& sink) {
            return writeLoadsHourlyFile(results, year, sink, &zoneHumidity);
        });
    }
    Listing listing(request.title);
    listLoads(listing, building, weatherFile, results, siteLines);
    if (!request.notes.empty()) {
        listing.reportPage("RUN NOTES", "");
        for (const std::string& note : request.notes)
            listing.line("NOTE: " + note);
    }
    if (request.simulationData && hasSimulatedSystems(*request.simulationData)) {
        if (ask(kPhaseSummary, 0, 0, 0))
            return stopped();
        // The systems' days with their dates; the plant's at the first of
        // each month (its year is quick); the utility costs at the start of
        // the year.
        const auto dayReport = [&](zefsim::engine::HvacPass pass, std::size_t day) {
            const int dayOfYear = static_cast<int>(day) + 1;
            const auto [month, dayOfMonth] = talvane::common::calendar::monthAndDay(dayOfYear);
            const int dayKind = day < results.dayKinds.size() ? results.dayKinds[day] + 1 : 0;
            switch (pass) {
            case zefsim::engine::HvacPass::systems:
                return ask(kPhaseHvac, dayKind, month, dayOfMonth);
            case zefsim::engine::HvacPass::plant:
                return dayOfMonth == 1 && ask(kPhasePlant, dayKind, month, dayOfMonth);
            case zefsim::engine::HvacPass::utilityCosts:
                return ask(kPhaseUtilityCosts, dayKind, month, dayOfMonth);
            }
            return false;
        };
        bool hvacStopped = false;
        std::vector<std::string> failed =
            addStdHvacRun(*request.simulationData, building, results, weather, files.base.string(), set, listing,
                dayReport, &hvacStopped, request.hourlyReports ? &zoneHumidity : nullptr);
        if (hvacStopped)
            return stopped();
        if (!failed.empty()) {
            failed.insert(failed.begin(), "ERROR: the systems, plant and economics cannot be simulated:");
            failed.push_back("No results were written.");
            writeFailureListing(files, request.title, failed);
            return OSTREL32_FAILED;
        }
    }
    // A key-object file written from the model for this run (after its
    // simulation data file) names every component the results are kept by:
    // it stays, in place of the engine's own of systems and rates.
    if (auto keys = keyFileWrittenForRun(files))
        set.replace(files.withExtension(".NHK"), std::move(*keys));
    // The listing goes last: it is the set's index.
    set.add(files.listing(), listing.text());
    // A stop asked for while the last reports were made still stops the run
    // before its files are written.
    if (ask(kPhaseSummary, 0, 0, 0))
        return stopped();
    std::string error;
    if (!set.commit(error, files.resultSet())) {
        writeFailureListing(files, request.title, {"ERROR: the result files cannot be written.", error});
        return OSTREL32_FAILED;
    }
    return OSTREL32_COMPLETED;
}

int runStdFile(
    const RunFiles& files, const std::string& weatherFile, Ostrel32ProgressCallback callback, const std::string& title)
{
    std::string error;
    auto bytes = stdfile::readFileBytes(files.simulationData().string(), error);
    if (!bytes) {
        writeFailureListing(files, title, {"ERROR: the simulation data file cannot be read: " + error});
        return OSTREL32_FAILED;
    }
    const stdfile::StdFile data = stdfile::decodeStdFile(*bytes);
    bytes.reset(); // the records hold their own words: the file's bytes are not held through the run
    StdTranslation model = buildingFromStd(data);
    if (!model.ok()) {
        std::vector<std::string> lines = {
            "ERROR: the simulation data file " + files.simulationData().string() + " cannot be simulated:"};
        lines.insert(lines.end(), model.problems.begin(), model.problems.end());
        lines.push_back("No loads were simulated and no results were written.");
        writeFailureListing(files, title, lines);
        return OSTREL32_FAILED;
    }
    RunRequest request;
    request.files = files;
    std::string weather = weatherFile;
    std::replace(weather.begin(), weather.end(), '\\', '/');
    request.weatherFile = weather;
    request.callback = callback;
    request.notes = model.notes;
    request.simulationData = &data;
    request.title = model.building.name.empty() ? title : model.building.name;
    return runBuilding(model.building, request);
}

} // namespace ostrel32
