// runsim: a simulation of a project's BDL input from the command line.
//
//   runsim [--threads N] PROJECT.inp WEATHER.epw
//
// Reads the input through the building description processor, writes the
// simulation data file beside it, runs the engine with a text progress
// report and prints the listing's path and the year's figures as the result
// catalogue reads them. Exit status: 0 completed, 1 failed (the reason on
// standard error), 2 stopped by Ctrl-C.
#include "Ostrel32.h"
#include "Tallex.h"
#include "common/FileFunctions.h"
#include "platform/tamsel32/Tamsel32.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Upper limit for both the option and TALVANE_THREADS. The help text and usage errors quote it,
// and the help has 1024 written out, so the two must change together.
constexpr int kMaxThreads = 1024;

const char kUsage[] = "usage: runsim [--threads N] PROJECT.inp WEATHER.epw\n";
const char kHelp[] = "Reads a project's BDL input, writes its simulation data file beside it, runs\n"
                     "the simulation with a progress report on standard error and prints the\n"
                     "listing's path and the year's figures. Every file of the run is written in\n"
                     "the input's folder.\n"
                     "\n"
                     "  --threads N   the simulation uses N threads (1 to 1024); by default one for\n"
                     "                each processor the process may run on (its CPU affinity).\n"
                     "                The results do not depend on it.\n"
                     "  --help        this text\n"
                     "\n"
                     "Environment: TALVANE_THREADS=N means the same as --threads N (the option wins);\n"
                     "the program reads it too.\n"
                     "\n"
                     "Exit status: 0 completed, 1 failed (the reason on standard error), 2 stopped\n"
                     "by Ctrl-C (at any point; a stopped run reports no results).\n";

// Set by the signal handler and polled elsewhere: a volatile sig_atomic_t is a type that a handler
// may write without a data race in ordinary code.
volatile std::sig_atomic_t g_stopRequested = 0;
// Phase last announced by textProgress. The starting value -1 means that no progress line is open,
// which stoppedByUser also relies on to decide whether a line break is needed first.
int g_lastPhase = -1;
int g_lastMonth = 0;

// Does nothing but raise the flag, since printing or cleaning up is not allowed in a signal
// handler. The stop takes effect at the next poll: in the read callback, in the progress callback
// or between the steps of main.
void onInterrupt(int) { g_stopRequested = 1; }

// A thread count as the option and TALVANE_THREADS give it: a whole number
// from 1 to kMaxThreads, nothing else.
std::optional<int> parseThreadCount(std::string_view text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test rejects trailing text, so "8x" fails although from_chars reads the 8. Values
    // too large for int come back as an error in ec, and "0" or "1025" fail the range test.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxThreads)
        return std::nullopt;
    return value;
}

// A name as the messages show it: quoted, control characters escaped, and a
// very long one cut in its middle (its length said).
std::string shown(std::string_view name)
{
    std::string out = "\"";
    auto put = [&out](std::string_view part) {
        for (const char ch : part) {
            // Through unsigned char, bytes of 0x80 and above do not turn negative and fall under
            // the control character test; they are passed on unchanged.
            const auto c = static_cast<unsigned char>(ch);
            if (c == '\n')
                out += "\\n";
            else if (c == '"' || c == '\\')
                out += std::string("\\") + ch;
            else if (c < 0x20 || c == 0x7f) {
                // Backslash, x, two digits and the terminator take 5 bytes. A tab, for example,
                // becomes \x09.
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else
                out += ch;
        }
    };
    constexpr std::size_t kShownEnds = 80;
    // Names of up to 240 bytes are shown whole. One of 300 bytes gives its first 80, three dots,
    // its last 80 and then "(300 characters)" after the closing quote.
    if (name.size() > 3 * kShownEnds) {
        put(name.substr(0, kShownEnds));
        out += "...";
        put(name.substr(name.size() - kShownEnds));
        out += "\" (" + std::to_string(name.size()) + " characters)";
        return out;
    }
    put(name);
    return out + "\"";
}

// Why a file named on the command line cannot be read, or empty when it can.
std::string unreadableFileReason(const std::string& name)
{
    if (name.empty())
        return "the name is empty";
    const int fd = talvane::common::OpenRegularFile(name, O_RDONLY);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    // Copied at once, because later library calls such as the stat below may overwrite errno.
    const int why = errno;
    switch (why) {
    case EISDIR:
        return "it is a folder, not a file";
    case ENODEV:
        return "it is not a regular file (a pipe, a device or a socket)";
    case ENOENT:
        return "there is no such file";
    case ENAMETOOLONG:
        return "the name is longer than the system takes";
    case ENOTDIR:
        return "a part of the path before the file's name is not a folder";
    case ELOOP:
        return "the path goes round a loop of symbolic links";
    case EACCES: {
        // Refused either on the way to the file or by the file itself.
        struct stat st
        {
        };
        // stat needs search permission on the folders but no read permission on the file itself.
        // If it fails too, a folder on the path is what refuses; if it succeeds, the file does.
        if (::stat(name.c_str(), &st) != 0)
            return "a folder on the path cannot be entered (permission denied)";
        return std::string("it cannot be opened: ") + std::strerror(why);
    }
    default:
        return std::string("it cannot be opened: ") + std::strerror(why);
    }
}

// Every file of the run is written in the project folder: a file is made
// there and removed at once, so that a folder that takes none is named
// before anything is read. Empty when it can be written, else the reason.
std::string unwritableFolderReason(const fs::path& folder)
{
    // mkstemp replaces the six X characters in place, so the string must be writable, and the same
    // string then holds the real name for unlink. The unique name cannot collide with a file
    // already in the folder.
    std::string probe = (folder / ".runsim-write-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return std::string("creating a file in it failed: ") + std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

// Text for each phase number textProgress receives; a number outside 0 to 6 still gets a word, so
// an unexpected phase does not break the report.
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
        // Each phase runs through the months again, so the month is forgotten here; otherwise a
        // phase starting in the month the last one ended with would not show it.
        g_lastMonth = 0;
    }
    // The range test also guards the index into months: a month of 0, for instance, prints
    // nothing.
    if (month >= 1 && month <= 12 && month != g_lastMonth) {
        std::fprintf(stderr, " %s", months[month - 1]);
        g_lastMonth = month;
    }
    return g_stopRequested ? 1 : 0;
}

// Folder of the running executable, found through its /proc link, so the data folder is located
// wherever the command is started from. The result ends in a slash because callers append to it
// directly. If the link cannot be read, the current folder is used.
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
        // The text begins after three ints and is taken as a fixed 128 bytes, without relying on a
        // terminator.
        std::string text(reinterpret_cast<const char*>(record + 3), 128);
        // The length 2 is needed, since the set contains a null character that would otherwise end
        // it. For a blank record npos + 1 wraps to 0 and the whole text is erased.
        text.erase(text.find_last_not_of(" \0", std::string::npos, 2) + 1);
        std::fprintf(stderr, "  %s\n", text.c_str());
    }
}

// The errors of the read as the processor reports them: where each was found
// (line, component) and what it says, with the input line and its marker.
std::vector<std::string> g_readErrors;

std::string trimmedText(const char* text, std::size_t room)
{
    // strnlen stops at the first null or at the end of the field, so a full field without a
    // terminator is not overrun. Leading blanks stay, because they keep the marker in line with
    // the input text.
    std::string s(text, strnlen(text, room));
    s.erase(s.find_last_not_of(" \r\n") + 1);
    return s;
}

void keepReadError(int line, int command, int symbol)
{
    const BDLExpErrorStruct* record = BDLExpGetErrorStruct();
    std::string where;
    // Line numbers from 1000000 up are reported as a place after the end of the input; zero or
    // less gives no line at all.
    if (line >= 1000000)
        where = "after the input's last line";
    else if (line > 0)
        where = "line " + std::to_string(line);
    // Only positive indices are looked up; anything else leaves the name empty and that part out
    // of the entry.
    const std::string commandName = command > 0 ? TamselGetCommandName(command) : "";
    const std::string name = symbol > 0 ? BDLExpSymbolIndexToName(symbol) : "";
    if (!commandName.empty() || !name.empty()) {
        where += where.empty() ? "" : ", ";
        where += commandName.empty() ? "component" : commandName;
        if (!name.empty())
            where += " \"" + name + "\"";
    }
    std::string text = record ? trimmedText(record->message, sizeof record->message) : "(no message)";
    text.erase(0, text.find_first_not_of(' '));
    std::string entry = "  " + (where.empty() ? text : where + ": " + text);
    if (record) {
        const std::string source = trimmedText(record->inputLine, sizeof record->inputLine);
        const std::string marker = trimmedText(record->underline, sizeof record->underline);
        if (!source.empty())
            entry += "\n      " + source;
        // The marker is added only under a source line and only when it holds something other than
        // blanks, as it means nothing alone. Both get the same six-space indent, so the columns
        // match.
        if (!source.empty() && marker.find_first_not_of(' ') != std::string::npos)
            entry += "\n      " + marker;
    }
    g_readErrors.push_back(std::move(entry));
}

// The read's messages: errors are kept; a Ctrl-C stops the read.
int onReadMessage(int type, int line, int command, int symbol)
{
    if (type == kTamselMessageError)
        keepReadError(line, command, symbol);
    return g_stopRequested ? 1 : 0;
}

// Shared ending for each point where main notices the stop. The leading line break closes a
// progress line left open by textProgress, and the returned 2 is the exit status.
int stoppedByUser()
{
    std::fprintf(stderr, "%srunsim: stopped (Ctrl-C): no results are reported\n", g_lastPhase >= 0 ? "\n" : "");
    return 2;
}

// The lines of the listing's RUN STATUS page (the reason of a failed run).
void printRunStatus(const fs::path& listing)
{
    std::ifstream in(listing);
    bool inStatus = false;
    int shown = 0;
    // At most 12 lines are printed. A listing that does not open gives no lines and ends in the
    // fallback message below.
    for (std::string line; std::getline(in, line) && shown < 12;) {
        // A repeated heading is skipped as well, so it neither prints nor counts towards the 12.
        if (line.find("RUN STATUS") != std::string::npos) {
            inStatus = true;
            continue;
        }
        // Also removes the carriage return of CRLF line ends, so that blank lines are recognised
        // as empty.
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

// Asks the result catalogue for each figure in turn. One that is missing gets its own line saying
// so, and the others are still reported.
std::string annualFigures(const std::string& catalogue, const std::string& base)
{
    struct Figure
    {
        int id;
        const char* label;
        // Multiplied into the value read, to bring it to the unit printed. For the gas figure,
        // 1,000,000 Btu becomes about 293.1 kWh.
        double scale;
        const char* unit;
    };
    constexpr double kKwhPerBtu = 0.29307107e-3;
    const Figure figures[] = {
        {2305001, "annual electricity", 1.0, "kWh"},
        {2305002, "peak electric demand", 1.0, "kW"},
        {2306001, "annual natural gas", kKwhPerBtu, "kWh"},
    };
    std::string text;
    char line[160];
    for (const Figure& f : figures) {
        float value = 0;
        // A figure counts as present only if the call returns 1 and the value lies above -99998;
        // both other cases print the "not in the results" line.
        if (TLX_GetSingleResult(catalogue.c_str(), base.c_str(), f.id, &value, 1, nullptr, nullptr) == 1 &&
            value > -99998.0f)
            std::snprintf(line, sizeof line, "%-22s %12.1f %s\n", f.label, value * f.scale, f.unit);
        else
            std::snprintf(line, sizeof line, "%-22s %12s\n", f.label, "(not in the results)");
        text += line;
    }
    return text;
}

} // namespace

// Runs in a fixed order: arguments, checks of files and folders, the read, the simulation data
// file, the key file, the engine, then the report. Each step needs what the one before left in
// place, and the stop flag is looked at between the long ones.
int main(int argc, char** argv)
{
    struct sigaction action
    {
    };
    // Installed before anything else, so an early Ctrl-C is also remembered and ends in status 2
    // rather than killing the process. With no flags set, the handler stays in place for further
    // signals.
    action.sa_handler = onInterrupt;
    sigaction(SIGINT, &action, nullptr);

    std::vector<std::string> files;
    std::optional<int> threads;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The empty test comes first because arg[0] is read next. An empty argument and a lone "-"
        // count as file names, and the file check then judges them.
        if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
            files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "--help" || arg == "-h") {
            std::printf("%s\n%s", kUsage, kHelp);
            return 0;
        } else if (arg == "--threads" || arg.starts_with("--threads=")) {
            std::string_view value;
            if (arg == "--threads") {
                if (i + 1 >= argc) {
                    std::fprintf(stderr, "runsim: --threads needs a number\n%s", kUsage);
                    return 1;
                }
                // Takes the next argument as the value and steps over it, so the loop does not see
                // it as a file name.
                value = argv[++i];
            } else {
                value = arg.substr(std::string_view("--threads=").size());
            }
            // When the option is repeated, the last valid count wins.
            threads = parseThreadCount(value);
            if (!threads) {
                std::fprintf(stderr, "runsim: --threads %s: not a thread count (a whole number from 1 to %d)\n",
                    shown(value).c_str(), kMaxThreads);
                return 1;
            }
        } else {
            std::fprintf(stderr, "runsim: unknown option %s (a file whose name starts with '-' goes after --)\n%s",
                shown(arg).c_str(), kUsage);
            return 1;
        }
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "%s(runsim --help tells more)\n", kUsage);
        return 1;
    }
    // The engine reads its thread count from the environment: the option
    // goes there, over any the caller set.
    if (threads) {
        ::setenv("TALVANE_THREADS", std::to_string(*threads).c_str(), 1);
    } else if (const char* fromEnvironment = std::getenv("TALVANE_THREADS");
               fromEnvironment && *fromEnvironment && !parseThreadCount(fromEnvironment)) {
        // Reached only without the option, which would have replaced the variable, so a bad value
        // in it does not matter then. An empty variable is accepted as unset.
        std::fprintf(stderr, "runsim: TALVANE_THREADS=%s: not a thread count (a whole number from 1 to %d)\n",
            shown(fromEnvironment).c_str(), kMaxThreads);
        return 1;
    }

    const std::string& inputArg = files[0];
    const std::string& weatherArg = files[1];
    if (const std::string why = unreadableFileReason(inputArg); !why.empty()) {
        std::fprintf(stderr, "runsim: the input file %s cannot be read: %s\n", shown(inputArg).c_str(), why.c_str());
        return 1;
    }
    if (const std::string why = unreadableFileReason(weatherArg); !why.empty()) {
        std::fprintf(
            stderr, "runsim: the weather file %s cannot be read: %s\n", shown(weatherArg).c_str(), why.c_str());
        return 1;
    }
    std::error_code ec;
    // Made absolute and normalised as text, so the folder and names below no longer depend on how
    // the argument was written: "a/../x.inp" in /p becomes /p/x.inp.
    const fs::path input = fs::absolute(inputArg, ec).lexically_normal();
    const fs::path weather = fs::absolute(weatherArg, ec).lexically_normal();
    if (ec) {
        std::fprintf(stderr, "runsim: the current folder cannot be found: %s\n", ec.message().c_str());
        return 1;
    }
    if (input.stem().empty()) {
        std::fprintf(stderr, "runsim: the input file %s has no name before its extension to name the run's files by\n",
            shown(inputArg).c_str());
        return 1;
    }
    const std::string program = programFolder();
    const std::string engineDir = program + "engine/";
    // Looked for before the read, so an incomplete installation is named plainly instead of
    // surfacing as an input error.
    if (const std::string why = unreadableFileReason(engineDir + "BDLKEY.BIN"); !why.empty()) {
        std::fprintf(stderr, "runsim: the program's data folder %s is incomplete: BDLKEY.BIN: %s\n",
            shown(engineDir).c_str(), why.c_str());
        return 1;
    }
    const fs::path folder = input.parent_path();
    if (const std::string why = unwritableFolderReason(folder); !why.empty()) {
        std::fprintf(stderr,
            "runsim: the input's folder %s cannot be written (every file of the run is written there): %s\n",
            shown(folder.string()).c_str(), why.c_str());
        return 1;
    }
    const std::string projectDir = folder.string() + "/";
    const std::string inputName = input.filename().string();
    // The stem for the run's files: /p/house.inp gives /p/house, and from it house.SIM and
    // house.BDL in the same folder.
    const std::string base = projectDir + input.stem().string();
    const fs::path listing = base + ".SIM";
    const fs::path processorListing = base + ".BDL";

    if (g_stopRequested)
        return stoppedByUser();
    TamselInitFileDirInfo(projectDir.c_str(), engineDir.c_str(), inputName.c_str(), 0);
    const int readErrors = ReadParsekInputFile(0, 0, 0, 1, 0, &onReadMessage);
    // Tested before the error count, so a stopped read is not reported as a faulty input. The flag
    // is checked too, for a Ctrl-C that came after the last message.
    if (readErrors == kTamselReadAborted || g_stopRequested)
        return stoppedByUser();
    if (readErrors != 0) {
        // A negative result means the file could not be read at all; a positive one is the number
        // of errors in it.
        if (readErrors < 0)
            std::fprintf(stderr, "runsim: the input file %s cannot be read:\n", shown(input.string()).c_str());
        else
            std::fprintf(stderr, "runsim: %s: %d error(s) in the input:\n", shown(input.string()).c_str(), readErrors);
        for (const std::string& e : g_readErrors)
            std::fprintf(stderr, "%s\n", e.c_str());
        // Falls back on the processor's own records when the callback received no error, so the
        // failure still has a reason.
        if (g_readErrors.empty())
            printProcessorErrors();
        if (std::error_code exists; fs::is_regular_file(processorListing, exists))
            std::fprintf(stderr, "runsim: the processor's listing: %s\n", processorListing.c_str());
        return 1;
    }
    if (const int errors = WriteBDLStdFile(); errors != 0) {
        std::fprintf(stderr, "runsim: the simulation data file cannot be written (%d error(s)):\n", errors);
        printProcessorErrors();
        return 1;
    }
    if (g_stopRequested)
        return stoppedByUser();
    // Not fatal, unlike the data file above: the run goes on and only the names in the results are
    // poorer.
    if (TamselWriteNHKFile(projectDir.c_str(), engineDir.c_str(), inputName.c_str()) == 0) {
        std::fprintf(stderr, "runsim: the key file was not written (the results name only systems and rates):\n");
        printProcessorErrors();
    }
    if (g_stopRequested)
        return stoppedByUser();

    if (Ostrel32_InitByName("ZEFSim32.dll") != 1) {
        std::fprintf(stderr, "runsim: the simulation engine cannot be started\n");
        return 1;
    }
    const int result = Ostrel32_RunSimulation(
        projectDir.c_str(), engineDir.c_str(), inputName.c_str(), weather.c_str(), 1, &textProgress);
    // A Ctrl-C after the engine's last question still stops the command: the
    // results are then not reported as a completed run.
    if (result == OSTREL32_ABORTED || g_stopRequested)
        return stoppedByUser();
    // Ends the last progress line, which textProgress leaves open.
    std::fprintf(stderr, "\n");
    const std::string listingLine = "listing                " + listing.string() + "\n";
    if (result != OSTREL32_COMPLETED) {
        // The listing's path goes to standard output even for a failed run, while the reasons go
        // to standard error.
        std::fputs(listingLine.c_str(), stdout);
        std::fprintf(stderr, "runsim: the run failed:\n");
        printRunStatus(listing);
        return 1;
    }
    // Loaded before the figures are queried, using the same base name as the queries.
    TLX_LoadNHKData(base.c_str());
    std::string report = listingLine + annualFigures(program, base);
    // The intensity line is optional: a listing without one leaves the report as it is.
    if (const std::string intensity = siteIntensityLine(listing); !intensity.empty())
        report += intensity + "\n";
    // The last look for a Ctrl-C: after it the run has completed, and the
    // report goes out in one write.
    if (g_stopRequested)
        return stoppedByUser();
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
    return 0;
}
