// File names, messages and the weather file of simulation runs: plain C++
// shared by the run driver, its dialogs and the command-line run.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace talvane::runs {

// The run base: the project's folder and base name, then " - " and the run
// name when it is not empty (every file of the run shares it).
std::string RunBase(const std::string& projectPath, const std::string& runName);
// The folder of a path up to and including its last '/' (empty without one).
std::string FolderOf(const std::string& path);
// The file name after the last '/'.
std::string FileNameOf(const std::string& path);
// The path without its last extension.
std::string WithoutExtension(const std::string& path);

// A UI string's text with its "%d", "%ld", "%s" and "%i" fields replaced in
// order by the given texts ("%%" gives "%"); a field without a text stays
// empty, so a changed string file never reads past its arguments.
std::string FormatUIText(std::string_view format, std::initializer_list<std::string> args);
// The UI string (group, index) formatted so; empty when it is missing.
std::string FormatUIString(int group, int index, std::initializer_list<std::string> args = {});

// How a run-time message reaches the user outside batch mode (a message box
// with the program caption and an OK button).
using MessageShower = std::function<void(const std::string& text)>;
// In batch mode the text is appended to messages, each message on its own
// line and every line of it indented by 20 blanks; otherwise it is shown.
void ReportRunMessage(bool batch, std::string* messages, const std::string& text, const MessageShower& show);

// Deletes a run file: a missing file is success; a file that cannot be
// deleted is reported ("Error deleting file:" with the path and the system's
// reason) and gives false.
bool DeleteRunFile(bool batch, std::string* messages, const std::string& path, const MessageShower& show);

// True when the run left the files of a complete run: its listing and its
// loads report.
bool RunResultFilesExist(const std::string& runBase);

// ---- Weather ----
// The weather folder: [paths] WeatherPath (default "Weather/"), completed
// with the program folder when relative, with a trailing '/'.
std::string WeatherFolder();
// A weather file name the program may look up or download into the weather
// folder: not empty, not absolute, no "..", no folder separator.
bool IsSafeWeatherName(std::string_view name);
// The download address: the folder URL ('/' appended when missing) and the
// weather file name, every '\' turned into '/'.
std::string WeatherDownloadURL(std::string_view folderURL, std::string_view weatherName);
// The default of [paths] WeatherURL.
inline constexpr const char* kDefaultWeatherURL = "https://energyplus-weather.s3.amazonaws.com/";
// Shortens a path that does not fit: first n characters, "...", last r
// characters, trying shorter candidates until fits() accepts one or one
// leading character remains (the last candidate is returned then). A path
// that fits is returned unchanged.
std::string ElidePath(const std::string& path, const std::function<bool(const std::string&)>& fits);

struct WeatherCheck
{
    bool ok = false;
    std::string fullPath; // weather folder + file name
};
// What the check needs from the program: the project's weather file name
// (false when it cannot be read), and the weather-missing dialog (true when
// it installed the file; never called in batch mode).
struct WeatherHost
{
    std::function<bool(std::string& name)> weatherFileName;
    std::function<bool(const std::string& fullPath)> weatherMissing;
};
// Checks the project's weather file before a run; reports through
// ReportRunMessage. On success [paths] LastSimWthr gets the file name.
WeatherCheck CheckWeatherFile(bool batch, std::string* messages, const WeatherHost& host, const MessageShower& show);

} // namespace talvane::runs
