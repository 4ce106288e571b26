// The start-up log: what start-up passed over or could not do, for the person
// who wonders why a definition set is missing. Each note goes to standard
// error and to STARTUP.LOG in the program's state folder (the folder of the
// crash report), which each start of the program begins afresh.
//
// Also here: reading settings of a given kind for start-up. A value of the
// wrong kind (a text where a number is read, a folder where a file is named,
// a file where a folder is named) is passed over for the default, and the
// log names the key.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace talvane::shell {

// Starts the log afresh in folder (empty: the state folder of the crash
// report); notes before this go to standard error only. False when the file
// cannot be written (notes then go to standard error only).
bool OpenStartupLog(const std::string& folder = {});
// The log file's path, or empty when no log is open.
std::string StartupLogPath();
// Writes one note (a line) to standard error and to the log.
void StartupLog(std::string_view note);
// Tests: every note also goes to this observer while it is set.
using StartupLogObserver = std::function<void(const std::string&)>;
StartupLogObserver SetStartupLogObserver(StartupLogObserver observer);

// Checks the shipped settings file: a missing or unreadable file, or lines
// in it that are not settings, are noted as settings problems.
void CheckShippedSettings();
// The settings problems noted since the last call: a missing or damaged
// settings file, and file or folder settings that named nothing where the
// default names what the program ships (the default stood in). Start-up
// shows them in a message box.
std::vector<std::string> TakeSettingsProblems();

// [section] key as a whole integer; missing gives the default silently, a
// value that is not a whole integer gives the default and a note.
int GetStartupINIInt(std::string_view section, std::string_view key, int defaultValue);
// [section] key as a completed file path, as GetINIString completes it (an
// empty value gives the program folder, a missing key the completed default).
// A value that names an existing folder gives the completed default and a
// note (the program folder when the key has no default); so does a value
// that names nothing while the default names an existing file (a settings
// problem).
std::string GetStartupINIFile(std::string_view section, std::string_view key, const char* defaultValue);
// [section] key as a completed folder path ending with '/'. A value that
// names an existing file gives the completed default and a note.
std::string GetStartupINIFolder(std::string_view section, std::string_view key, const char* defaultValue);

} // namespace talvane::shell
