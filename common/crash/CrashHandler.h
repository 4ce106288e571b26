// The crash report: when the program faults (a bad memory access, an illegal
// instruction, an arithmetic fault, an abort), a signal handler running on a
// stack of its own writes ERRORLOG.TXT into a folder the user can write, then
// lets the system end the process as it would have (core dump included).
//
// The report holds the fault (signal, its kind and the faulting address), the
// time, the program and system, the registers, the bytes at the faulting
// instruction, a backtrace and the loaded modules (from /proc/self/maps). It
// holds no stack contents and no user name: memory may hold passwords. The
// handler uses only async-signal-safe calls, starts no program and reports
// once: a second fault while the report is written is left to the system.
#pragma once

#include <string>

namespace talvane {

// The report's file name.
inline constexpr const char* kCrashReportFile = "ERRORLOG.TXT";

// $XDG_STATE_HOME/talvane, or ~/.local/state/talvane (empty when neither can
// be had).
std::string DefaultCrashReportFolder();

// Arms the handler: the report goes to folder/ERRORLOG.TXT (the folder is
// made when missing). location names where the handler was armed. False when
// the folder cannot be made or written or the handler cannot be installed.
bool InstallCrashHandler(const std::string& folder, const std::string& location);

// Where the program is now, named in a report written from here on: `where`
// and, when given and different, the window it belongs to ("QComboBox of
// CDlgParametricRuns"). Both must stay valid for the life of the program
// (class names of meta-objects, string literals); null where clears it, and
// the report names the place given when the handler was armed.
void SetCrashLocation(const char* where, const char* window = nullptr);
// The place where the handler was armed is replaced (start-up is over).
void SetCrashBaseLocation(const std::string& location);

// Names a place for as long as it lives, then gives the one before back.
class CrashLocationScope
{
public:
    CrashLocationScope(const char* where, const char* window);
    ~CrashLocationScope();
    CrashLocationScope(const CrashLocationScope&) = delete;
    CrashLocationScope& operator=(const CrashLocationScope&) = delete;

private:
    const char* m_where;
    const char* m_window;
};

// Tests only: called while the report is being written (after its first
// section), so a test can fault again there.
void SetCrashReportTestHook(void (*hook)());

} // namespace talvane
