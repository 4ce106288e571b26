/*
 * When the process receives a fault signal, this code writes a report file and then hands the
 * signal back to its default action. Arming fills fixed global buffers with paths, names and
 * system text before it installs the handler, because the handler must not allocate or build
 * strings. The handler streams those buffers, the register context, a backtrace and the module
 * list through a Report object into the file. While the program runs, location setters and nested
 * scopes keep two atomic pointers current, so the report's header can name the place of the fault.
 */
#include "common/crash/CrashHandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

namespace talvane {

namespace {

// Everything the handler needs is prepared when it is armed: the handler
// itself allocates nothing and calls only async-signal-safe functions
// (open, write, read, close, clock_gettime, process_vm_readv, sigaction,
// raise), plus backtrace, whose library is loaded at arming time.

constexpr int kPathMax = 4096;
char gReportPath[kPathMax];
char gProgramPath[kPathMax];
char gProgramName[256];
char gLocation[256];
char gSystem[512];
// Exchanged to false by the first signal that enters the handler; a later entry, for instance from
// another thread, sees false and writes nothing. Arming sets it to true again.
std::atomic<bool> gFirstCall{true};
// Set while an event is handled (the meta-object class names of the receiver
// and of its window); the handler reads them, never frees them.
std::atomic<const char*> gWhere{nullptr};
std::atomic<const char*> gWindow{nullptr};
void (*gTestHook)() = nullptr;

// A stack overflow leaves no room for a handler on the normal stack, so this one is reserved in
// advance. It must hold the Report with its 8192-byte buffer, the frame array and the unwinder's
// own frames.
constexpr size_t kAltStackSize = 256 * 1024;
alignas(16) char gAltStack[kAltStackSize];

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};

// Truncates to size - 1 bytes and always terminates, so the handler can read the buffers as C
// strings. The size must be at least 1, since size - 1 would wrap at zero.
void copy(char* target, size_t size, const std::string& text)
{
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

// The report buffer: written out when more than 7168 of its 8192 bytes are
// used before an append.
class Report
{
public:
    // The descriptor stays the caller's, and there is no destructor to write out the rest: call
    // flush() before closing the descriptor.
    explicit Report(int fd) : fd_(fd) { }

    // The check up front leaves at least 1024 free bytes, so short pieces go in whole. The test
    // inside the loop serves strings longer than the room left, such as module paths.
    Report& text(const char* s)
    {
        flushIfFull();
        while (*s) {
            if (used_ == sizeof buffer_)
                flush();
            buffer_[used_++] = *s++;
        }
        return *this;
    }
    // Prints the lowest `digits` hex digits with leading zeros and drops higher ones: hex(0x2a, 4)
    // gives 002a. The local array limits digits to 16.
    Report& hex(uint64_t v, int digits)
    {
        char s[17];
        for (int i = digits - 1; i >= 0; --i) {
            s[i] = "0123456789abcdef"[v & 15];
            v >>= 4;
        }
        s[digits] = '\0';
        return text(s);
    }
    Report& address(uint64_t v) { return text("0x").hex(v, 16); }
    // Digits are placed from the end of the array backwards, lowest first: -42 stores 2, then 4,
    // then the sign. The longest value, 19 digits with a sign, fits the 24 bytes.
    Report& dec(int64_t v)
    {
        char s[24];
        int i = 23;
        s[i] = '\0';
        const bool negative = v < 0;
        // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive
        // counterpart does not fit the signed type.
        uint64_t u = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        // The do-while runs once even for zero, which therefore prints as 0 and not as an empty
        // text.
        do {
            s[--i] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        if (negative)
            s[--i] = '-';
        return text(s + i);
    }
    Report& dec2(int v) { return text(v < 10 ? "0" : "").dec(v); }
    void flush()
    {
        size_t done = 0;
        // write may take only part of the data, so the loop goes on from what was accepted and
        // retries when a signal interrupts it. Another error, such as a full disk, drops the
        // remainder instead of looping for ever inside the handler.
        while (done < used_) {
            const ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        used_ = 0;
    }

private:
    void flushIfFull()
    {
        if (used_ > 7168)
            flush();
    }

    int fd_;
    char buffer_[8192];
    size_t used_ = 0;
};

// The code is read only for SIGBUS, SIGILL and SIGFPE, where it tells kinds of fault apart. Each
// text carries its own article, because the handler puts it straight after "caused".
const char* faultName(int sig, int code)
{
    switch (sig) {
    case SIGSEGV:
        return "an Access Violation";
    case SIGBUS:
        return code == BUS_ADRALN ? "a Datatype Misalignment" : "an In Page Error";
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? "a Privileged Instruction" : "an Illegal Instruction";
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV:
            return "an Integer Divide by Zero";
        case FPE_INTOVF:
            return "an Integer Overflow";
        case FPE_FLTDIV:
            return "a Float Divide by Zero";
        case FPE_FLTOVF:
            return "a Float Overflow";
        case FPE_FLTUND:
            return "a Float Underflow";
        case FPE_FLTRES:
            return "a Float Inexact Result";
        case FPE_FLTINV:
            return "a Float Invalid Operation";
        case FPE_FLTSUB:
            return "an Array Bounds Exceeded";
        default:
            return "an Unknown exception type";
        }
    case SIGTRAP:
        return "a Breakpoint";
    case SIGABRT:
        return "an Abort";
    default:
        return "an Unknown exception type";
    }
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    default:
        return "signal";
    }
}

// One byte of this process's memory, without faulting: false when unreadable.
bool readByte(uint64_t address, unsigned char& byte)
{
    // The kernel does the copy and reports a bad address as a failed call, where a plain load
    // would fault again inside the handler.
    iovec local{&byte, 1};
    iovec remote{reinterpret_cast<void*>(address), 1};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == 1;
}

uint64_t instructionPointer(const ucontext_t* uc)
{
#if defined(__x86_64__)
    return static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uc->uc_mcontext.pc;
#else
    (void)uc;
    return 0;
#endif
}

void writeRegisters(Report& r, const ucontext_t* uc)
{
    r.text("\nContext:\n");
#if defined(__x86_64__)
    const auto* g = uc->uc_mcontext.gregs;
    const auto reg = [&](const char* name, int index) { r.text(name).address(static_cast<uint64_t>(g[index])); };
    reg("RDI:    ", REG_RDI);
    reg("  RSI: ", REG_RSI);
    reg("  RAX: ", REG_RAX);
    r.text("\n");
    reg("RBX:    ", REG_RBX);
    reg("  RCX: ", REG_RCX);
    reg("  RDX: ", REG_RDX);
    r.text("\n");
    reg("RIP:    ", REG_RIP);
    reg("  RBP: ", REG_RBP);
    // The kernel packs several segment registers into this one slot; CS is its low 16 bits, hence
    // the mask and the four digits.
    r.text("  CS:  0x").hex(static_cast<uint64_t>(g[REG_CSGSFS]) & 0xffff, 4).text("\n");
    reg("EFlags: ", REG_EFL);
    reg("  RSP: ", REG_RSP);
    reg("  ERR: ", REG_ERR);
    r.text("\n");
    reg("R8:     ", REG_R8);
    reg("  R9:  ", REG_R9);
    reg("  R10: ", REG_R10);
    r.text("\n");
    reg("R11:    ", REG_R11);
    reg("  R12: ", REG_R12);
    reg("  R13: ", REG_R13);
    r.text("\n");
    reg("R14:    ", REG_R14);
    reg("  R15: ", REG_R15);
    r.text("\n");
#elif defined(__aarch64__)
    for (int i = 0; i < 31; ++i) {
        r.text("X").dec(i).text(i < 10 ? ":  " : ": ").address(uc->uc_mcontext.regs[i]).text(i % 3 == 2 ? "\n" : "  ");
    }
    r.text("\nSP:  ").address(uc->uc_mcontext.sp).text("  PC: ").address(uc->uc_mcontext.pc);
    r.text("  PSTATE: ").address(uc->uc_mcontext.pstate).text("\n");
#else
    (void)uc;
    r.text("(registers are not reported on this processor)\n");
#endif
}

// Civil date from days since 1970-01-01.
void civil(int64_t days, int& year, int& month, int& day)
{
    // Moves day 0 to March 1 of year 0, so that a leap day falls at the end of a counted year. An
    // era is 400 years, or 146097 days. Day 0 of the input becomes 719468: era 4, doe 135080, yoe
    // 369, doy 306, mp 10, which is day 1 of month 1, and the year is 369 + 1600 + 1 = 1970.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Years are counted from March, so January and February belong to the next civil year and add
    // one.
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Splits the seconds by hand because gmtime and its relatives are not async-signal-safe.
void writeTime(Report& r)
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
        r.text("an unknown time");
        return;
    }
    const int64_t seconds = now.tv_sec;
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division truncates towards zero, so a time before the epoch leaves a negative rest: -1
    // second becomes day -1 with 86399 seconds.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int year, month, day;
    civil(days, year, month, day);
    r.dec(year).text("-").dec2(month).text("-").dec2(day).text(" ");
    r.dec2(static_cast<int>(rest / 3600)).text(":").dec2(static_cast<int>(rest / 60 % 60)).text(":");
    r.dec2(static_cast<int>(rest % 60)).text(" UTC");
}

// The modules of /proc/self/maps: every mapped file once, at its lowest
// address, numbered from 1.
void writeModules(Report& r)
{
    r.text("\nModules:\n");
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        r.text("(the module list cannot be read)\n");
        return;
    }
    constexpr int kMaxModules = 1024;
    // The tables and buffers are static to keep them off the handler's stack. That is sound only
    // because gFirstCall lets one report at a time through.
    static uint64_t seen[kMaxModules];
    int seenCount = 0;
    int number = 0;
    static char chunk[4096];
    static char line[kPathMax + 256];
    size_t lineLength = 0;
    bool lineTooLong = false;
    // Handles one complete line. The kernel lists mappings by ascending address, so the first line
    // with a given path carries its lowest address, and later lines with that path are skipped.
    const auto takeLine = [&]() {
        line[lineLength] = '\0';
        // start-end perms offset dev inode path
        const char* p = line;
        uint64_t start = 0;
        while (*p && *p != '-') {
            const char c = *p++;
            // Setting bit 0x20 turns an upper-case letter into lower case, so both cases parse:
            // 'a' gives 10 and 'f' gives 15.
            start = start * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        // Anonymous memory and entries such as [heap] or [stack] have no slash and are left out.
        const char* path = std::strchr(line, '/');
        if (!path)
            return;
        if (std::strstr(path, " (deleted)"))
            return;
        // Remembering a path as a 64-bit hash takes eight bytes, so the table has a fixed size and
        // no path text needs storing.
        uint64_t hash = 1469598103934665603ULL;
        for (const char* q = path; *q; ++q)
            hash = (hash ^ static_cast<unsigned char>(*q)) * 1099511628211ULL;
        for (int i = 0; i < seenCount; ++i)
            if (seen[i] == hash)
                return;
        if (seenCount < kMaxModules)
            seen[seenCount++] = hash;
        r.text("Module ").dec(++number).text("\n").text(path).text("\nBase: ").address(start).text("\n\n");
    };
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // The line buffer and its length live outside the read loop, so a line cut by a chunk
        // boundary is joined by the next read. A line too long for the buffer is dropped whole,
        // not parsed in part.
        for (ssize_t i = 0; i < n; ++i) {
            if (chunk[i] == '\n') {
                if (!lineTooLong)
                    takeLine();
                lineLength = 0;
                lineTooLong = false;
            } else if (lineLength + 1 < sizeof line) {
                line[lineLength++] = chunk[i];
            } else {
                lineTooLong = true;
            }
        }
    }
    ::close(fd);
}

void resetToDefault(int sig)
{
    // The struct keyword is required: sigaction is also the name of a function, which would hide
    // the type.
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

void handler(int sig, siginfo_t* info, void* context)
{
    // A fault while the report is written goes to the system.
    if (!gFirstCall.exchange(false)) {
        resetToDefault(sig);
        return;
    }
    // From here a fault of another kind meets the default action and ends the process, so it
    // cannot re-enter this function.
    for (int s : kSignals)
        if (s != sig)
            resetToDefault(s);
    const int saved = errno;
    const auto* uc = static_cast<const ucontext_t*>(context);
    // Truncation replaces the report of an earlier crash, and mode 0600 lets only the owner read a
    // newly created file.
    const int fd = ::open(gReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        static const char kError[] = "Error creating exception report\n";
        [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kError, sizeof kError - 1);
    } else {
        Report r(fd);
        const uint64_t ip = uc ? instructionPointer(uc) : 0;
        r.text(gProgramName).text(" caused ").text(faultName(sig, info ? info->si_code : 0)).text(" (");
        r.text(signalName(sig)).text(", signal ").dec(sig).text(", code ").dec(info ? info->si_code : 0);
        r.text(")\nat instruction ").address(ip).text(".\n\n");
        r.text("Exception handler called in ");
        if (const char* where = gWhere.load(); where && *where) {
            r.text(where);
            if (const char* window = gWindow.load(); window && *window && std::strcmp(window, where) != 0)
                r.text(" of ").text(window);
        } else {
            r.text(gLocation);
        }
        r.text(".\n");
        // The header reaches the file before the riskier parts run, so it survives if one of them
        // faults.
        r.flush();
        if (gTestHook)
            gTestHook();
        r.text("Error occurred at ");
        writeTime(r);
        r.text(".\n").text(gProgramPath).text(".\n").text("Operating system:  ").text(gSystem).text(".\n");
        if ((sig == SIGSEGV || sig == SIGBUS) && info) {
            bool write = false;
#if defined(__x86_64__)
            // Bit 1 of the x86 page-fault error code is set when the access was a write.
            write = uc && (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#endif
            r.text(write ? "Write to" : "Read from").text(" location ");
            r.hex(reinterpret_cast<uint64_t>(info->si_addr), 16).text(" caused an access violation.\n");
        }
        if (uc) {
            writeRegisters(r, uc);
            r.text("\nBytes at the instruction pointer:\n");
            // Bytes are fetched one at a time, so if the instruction lies at the end of a mapped
            // page, the readable ones still show and the rest become question marks.
            for (int i = 0; i < 16; ++i) {
                unsigned char byte = 0;
                if (readByte(ip + static_cast<uint64_t>(i), byte))
                    r.hex(byte, 2).text(" ");
                else
                    r.text("?? ");
            }
            r.text("\n");
        }
        r.text("\nBacktrace:\n");
        // Unwinding a damaged stack can fault, so what has been gathered is written first.
        r.flush();
        void* frames[64];
        const int count = backtrace(frames, 64);
        for (int i = 0; i < count; ++i)
            r.text("#").dec(i).text(" ").address(reinterpret_cast<uint64_t>(frames[i])).text("\n");
        writeModules(r);
        r.text("\n===== [end of ").text(kCrashReportFile).text("] =====\n");
        r.flush();
        ::close(fd);
    }
    // The interrupted code may be about to read errno, which the calls above can change.
    errno = saved;
    // Let the system end the process as it would have: a hardware fault
    // happens again on return, a raised signal is raised again.
    resetToDefault(sig);
    // Codes of zero or below mark signals sent by a process, as abort does, which would not recur
    // by themselves. The signal is blocked while its handler runs, so the raised one stays pending
    // and takes effect on return.
    if (!info || info->si_code <= 0)
        raise(sig);
}

} // namespace

std::string DefaultCrashReportFolder()
{
    // A relative or empty value is ignored and the next choice is tried, so the folder never
    // depends on the current directory.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::string(state) + "/talvane";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::string(home) + "/.local/state/talvane";
    // InstallCrashHandler refuses an empty folder, so this result can be passed to it unchecked.
    return {};
}

void SetCrashLocation(const char* where, const char* window)
{
    // The window is stored first, so a handler that sees the new `where` also finds its window. A
    // null `where` clears the window as well.
    gWindow.store(where ? window : nullptr);
    gWhere.store(where);
}

void SetCrashBaseLocation(const std::string& location) { copy(gLocation, sizeof gLocation, location); }

// Saves the current pair before replacing it; the destructor puts it back, even when an exception
// unwinds the scope. Scopes must therefore end in reverse order of creation, as locals do.
CrashLocationScope::CrashLocationScope(const char* where, const char* window)
    : m_where(gWhere.load()), m_window(gWindow.load())
{
    SetCrashLocation(where, window);
}

CrashLocationScope::~CrashLocationScope() { SetCrashLocation(m_where, m_window); }

// Fills the buffers first and installs the handler last, so a signal cannot meet half-prepared
// texts on the first arming.
bool InstallCrashHandler(const std::string& folder, const std::string& location)
{
    if (folder.empty())
        return false;
    std::error_code error;
    // The error code is not examined, since the access test below decides whether the folder can
    // be used.
    std::filesystem::create_directories(folder, error);
    const std::string report = (std::filesystem::path(folder) / kCrashReportFile).string();
    // A path that does not fit is refused, because copy would cut it and the report would go to
    // another file.
    if (report.size() >= kPathMax || access(folder.c_str(), W_OK) != 0)
        return false;
    copy(gReportPath, sizeof gReportPath, report);
    copy(gLocation, sizeof gLocation, location);

    // readlink does not terminate its result, so the length it returns sets the end of the string.
    char exe[kPathMax] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string program = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("Unknown");
    copy(gProgramPath, sizeof gProgramPath, program);
    std::string name = std::filesystem::path(program).filename().string();
    copy(gProgramName, sizeof gProgramName, name.empty() ? "Unknown" : name);

    utsname u{};
    std::string system = "Unknown";
    if (uname(&u) == 0)
        system = std::string(u.sysname) + " " + u.release + " " + u.machine;
    system += ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " processor(s)";
    copy(gSystem, sizeof gSystem, system);

    // Loads the unwinder now, not in the handler.
    void* warm[2];
    // The first call to backtrace may load a library and allocate memory, which is not allowed
    // inside a signal handler.
    backtrace(warm, 2);

    stack_t stack{};
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof gAltStack;
    if (sigaltstack(&stack, nullptr) != 0)
        return false;
    gFirstCall = true;
    for (int sig : kSignals) {
        struct sigaction action
        {
        };
        action.sa_sigaction = handler;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        // With an empty mask, only the signal being handled is blocked while the handler runs.
        sigemptyset(&action.sa_mask);
        if (sigaction(sig, &action, nullptr) != 0)
            return false;
    }
    return true;
}

void SetCrashReportTestHook(void (*hook)()) { gTestHook = hook; }

} // namespace talvane
