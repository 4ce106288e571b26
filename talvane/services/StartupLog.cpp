/*
 * Records start-up problems and reads settings with a fallback to their defaults. Every note
 * passes through StartupLog, which writes to standard error, to the log file once OpenStartupLog
 * has succeeded, and to the observer if one is set. Damaged or dangling settings also go through
 * settingsProblem, which queues them until TakeSettingsProblems empties the queue.
 * CheckShippedSettings clears that queue first, so it has to run before the settings whose
 * problems are to be shown are read. All of this shares one LogState behind a mutex.
 */
#include "talvane/services/StartupLog.h"

#include "common/ProgramSettings.h"
#include "common/crash/CrashHandler.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <utility>
#include <vector>

namespace talvane::shell {

namespace {

namespace fs = std::filesystem;

struct LogState
{
    // Guards the members below. It is not recursive, so no function may call StartupLog while
    // holding it.
    std::mutex mutex;
    std::string path;
    StartupLogObserver observer;
    std::vector<std::string> settingsProblems; // not shown yet
    // Outlives the queue above: a problem already taken is not queued a second time when the same
    // setting is read again.
    std::vector<std::string> settingsNoted; // since start-up began
};

LogState& state()
{
    // Built on first use, so a note can be written before any log is opened.
    static LogState s;
    return s;
}

// A default no settings file gives, so that a missing key can be told from
// an empty value.
constexpr const char* kMissing = "\x7f(missing)";

std::string rawValue(std::string_view section, std::string_view key, bool& present)
{
    // Compared by content with the marker, so a key that is present but empty still counts as
    // present.
    std::string value = GetINIString(section, key, kMissing, false);
    present = value != kMissing;
    return present ? value : std::string();
}

std::string keyName(std::string_view section, std::string_view key)
{
    return "[" + std::string(section) + "] " + std::string(key);
}

std::string withSlash(std::string path)
{
    // An empty path stays empty; adding the slash would turn it into the root folder.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

} // namespace

bool OpenStartupLog(const std::string& folder)
{
    const std::string dir = folder.empty() ? talvane::DefaultCrashReportFolder() : folder;
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Cleared before anything can fail, so a failed reopening does not leave notes going to the
    // earlier file.
    s.path.clear();
    if (dir.empty())
        return false;
    std::error_code ec;
    // The error is not examined here: if the folder could not be made, opening the file below
    // fails and gives the result.
    fs::create_directories(dir, ec);
    const std::string path = (fs::path(dir) / "STARTUP.LOG").string();
    std::ofstream out(path, std::ios::trunc);
    if (!out)
        return false;
    s.path = path;
    return true;
}

std::string StartupLogPath()
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.path;
}

void StartupLog(std::string_view note)
{
    LogState& s = state();
    StartupLogObserver observer;
    {
        std::lock_guard lock(s.mutex);
        std::fprintf(stderr, "talvane: %.*s\n", static_cast<int>(note.size()), note.data());
        // The file is opened and closed for each note, so earlier notes are already written out if
        // the program ends abruptly.
        if (!s.path.empty())
            std::ofstream(s.path, std::ios::app) << note << '\n';
        // Copied under the lock and called after it is released, so an observer may itself call
        // StartupLog or SetStartupLogObserver without a deadlock.
        observer = s.observer;
    }
    if (observer)
        observer(std::string(note));
}

StartupLogObserver SetStartupLogObserver(StartupLogObserver observer)
{
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // After the swap the parameter holds the previous observer, which lets a test put it back.
    std::swap(s.observer, observer);
    return observer;
}

int GetStartupINIInt(std::string_view section, std::string_view key, int defaultValue)
{
    bool present = false;
    const std::string value = rawValue(section, key, present);
    if (!present)
        return defaultValue;
    const auto first = value.find_first_not_of(" \t");
    const auto last = value.find_last_not_of(" \t");
    // An empty or blank value has no first character to find and falls through to the note and the
    // default.
    if (first != std::string::npos) {
        const std::string digits = value.substr(first, last - first + 1);
        errno = 0;
        char* end = nullptr;
        const long number = std::strtol(digits.c_str(), &end, 10);
        // The whole text must be consumed: " 12 " is trimmed and gives 12, while "12abc" stops at
        // the a and gives the default. The range check matters where long has 64 bits: 3000000000
        // parses without an error but does not fit an int.
        if (end && *end == '\0' && errno == 0 && number >= INT32_MIN && number <= INT32_MAX)
            return static_cast<int>(number);
    }
    StartupLog(keyName(section, key) + ": \"" + value + "\" is not a whole number; the default " +
        std::to_string(defaultValue) + " is used.");
    return defaultValue;
}

namespace {

void settingsProblem(const std::string& problem)
{
    // Logged before the lock is taken, since StartupLog takes the same mutex. Repeats are
    // therefore logged each time, though queued only once.
    StartupLog(problem);
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (std::find(s.settingsNoted.begin(), s.settingsNoted.end(), problem) != s.settingsNoted.end())
        return;
    s.settingsNoted.push_back(problem);
    s.settingsProblems.push_back(problem);
}

// A setting that names nothing where its default names what the program
// ships is damaged: the default stands in.
bool replacedByDefault(std::string_view section, std::string_view key, const std::string& value,
    const std::string& path, const std::string& fallback, const char* defaultValue)
{
    std::error_code ec;
    // The default must exist as well; when neither path does, the caller keeps the configured one.
    if (fs::exists(path, ec) || !defaultValue || !*defaultValue || !fs::exists(fallback, ec))
        return false;
    settingsProblem(keyName(section, key) + ": \"" + value + "\" names nothing that exists; the default \"" +
        defaultValue + "\" is used.");
    return true;
}

} // namespace

void CheckShippedSettings()
{
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.settingsNoted.clear();
        s.settingsProblems.clear();
    }
    const std::string file = talvane::common::GetINIFileName();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        settingsProblem(
            "The settings file \"" + file + "\" is missing or cannot be read; the built-in settings are used.");
        return;
    }
    std::string line;
    int number = 0;
    int damaged = 0;
    int first = 0;
    while (std::getline(in, line)) {
        ++number;
        // The file is read in binary, so lines ending in CR LF still carry the CR.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        const char lead = line[start];
        // Accepted are comments, a section head with its closing bracket, and a line with an
        // equals sign. "[Paths" and "Width" both count as damaged, and a NUL character damages
        // even a comment.
        const bool understood = line.find('\0') == std::string::npos &&
            (lead == ';' || lead == '#' || (lead == '[' && line.find(']') != std::string::npos) ||
                (lead != '[' && line.find('=') != std::string::npos));
        if (!understood && ++damaged == 1)
            first = number;
    }
    if (damaged > 0)
        settingsProblem("The settings file \"" + file + "\" is damaged: " + std::to_string(damaged) +
            (damaged == 1 ? " line is" : " lines are") + " not a setting (the first is line " + std::to_string(first) +
            "); the settings it lacks take their built-in values.");
}

std::vector<std::string> TakeSettingsProblems()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Leaves the queue empty but keeps settingsNoted, which only CheckShippedSettings clears.
    return std::exchange(s.settingsProblems, {});
}

std::string GetStartupINIFile(std::string_view section, std::string_view key, const char* defaultValue)
{
    bool present = false;
    const std::string value = rawValue(section, key, present);
    const std::string fallback = talvane::common::CompleteProgramPath(defaultValue ? defaultValue : "");
    if (!present)
        return fallback;
    const std::string path = talvane::common::CompleteProgramPath(value);
    std::error_code ec;
    if (replacedByDefault(section, key, value, path, fallback, defaultValue))
        return fallback;
    // An empty value is exempt because it stands for the program folder itself.
    if (!value.empty() && fs::is_directory(path, ec)) {
        StartupLog(keyName(section, key) + ": \"" + value + "\" is a folder where a file is named; " +
            (defaultValue && *defaultValue ? "the default \"" + std::string(defaultValue) + "\" is used."
                                           : std::string("the key has no default.")));
        return fallback;
    }
    return path;
}

std::string GetStartupINIFolder(std::string_view section, std::string_view key, const char* defaultValue)
{
    bool present = false;
    const std::string value = rawValue(section, key, present);
    const std::string fallback = withSlash(talvane::common::CompleteProgramPath(defaultValue ? defaultValue : ""));
    if (!present)
        return fallback;
    const std::string path = talvane::common::CompleteProgramPath(value);
    std::error_code ec;
    if (replacedByDefault(section, key, value, path, fallback, defaultValue))
        return fallback;
    if (fs::is_regular_file(path, ec)) {
        StartupLog(keyName(section, key) + ": \"" + value + "\" is a file where a folder is named; the default \"" +
            std::string(defaultValue ? defaultValue : "") + "\" is used.");
        return fallback;
    }
    // The slash is added only after the file test: with it, a regular file's path would no longer
    // be recognised as one.
    return withSlash(path);
}

} // namespace talvane::shell
