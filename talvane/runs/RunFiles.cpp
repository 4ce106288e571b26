/*
 * Builds the paths shared by a run's files, fills UI texts, and decides whether the project's
 * weather file allows a run to start. The path functions work on text alone and take '/' as the
 * separator. CheckWeatherFile joins the weather folder and the project's file name, looks for the
 * file and, outside batch mode, lets the host's dialog install it. Its failures and those of
 * DeleteRunFile go through ReportRunMessage, which either shows a text or collects it for the
 * batch log.
 */
#include "talvane/runs/RunFiles.h"

#include "common/ProgramSettings.h"
#include "common/UIStringData.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace talvane::runs {

namespace fs = std::filesystem;

namespace {

// The indent of every further line of a collected batch message.
constexpr const char* kBatchIndent = "\r\n                    ";

std::string uiText(int group, int index)
{
    const char* text = GetUIString(group, index);
    return text ? text : std::string();
}

} // namespace

// Walks the format once and takes the next argument at each field. Digits, '-' and 'l' between '%'
// and the letter are skipped, so "%-5ld" with "12" gives "12" without padding. A '%' that starts
// no known field is copied as it stands: "100% done" stays unchanged. Surplus arguments are
// ignored.
std::string FormatUIText(std::string_view format, std::initializer_list<std::string> args)
{
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < format.size() && (format[j] == 'l' || format[j] == '-' || (format[j] >= '0' && format[j] <= '9')))
            ++j;
        if (j < format.size() && (format[j] == 'd' || format[j] == 's' || format[j] == 'i' || format[j] == 'u')) {
            if (next != args.end())
                out += *next++;
            i = j;
            continue;
        }
        out += c;
    }
    return out;
}

std::string FormatUIString(int group, int index, std::initializer_list<std::string> args)
{
    return FormatUIText(uiText(group, index), args);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A dot before the last '/' belongs to a folder name, so "a.b/run" comes back whole, while
// "a.b/run.inp" gives "a.b/run".
std::string WithoutExtension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::string RunBase(const std::string& projectPath, const std::string& runName)
{
    std::string base = WithoutExtension(projectPath);
    if (!runName.empty())
        base += " - " + runName;
    return base;
}

void ReportRunMessage(bool batch, std::string* messages, const std::string& text, const MessageShower& show)
{
    if (!batch) {
        if (show)
            show(text);
        return;
    }
    if (!messages)
        return;
    // The separator goes between messages, so the first one starts without a line break or indent.
    if (!messages->empty())
        *messages += kBatchIndent;
    for (char c : text) {
        if (c == '\n')
            *messages += kBatchIndent;
        else
            *messages += c;
    }
}

bool DeleteRunFile(bool batch, std::string* messages, const std::string& path, const MessageShower& show)
{
    std::error_code error;
    // symlink_status looks at a link itself, so a link whose target is gone still counts as
    // present and is removed. The type is tested before error, because a missing file may set
    // error too.
    const fs::file_status status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found)
        return true;
    if (!error && fs::remove(path, error) && !error)
        return true;
    // remove can return false without an error when the path vanished after the status check; this
    // gives the message a reason to print.
    if (!error)
        error = std::make_error_code(std::errc::io_error);
    ReportRunMessage(batch, messages, "Error deleting file:\n   " + path + "\n" + error.message(), show);
    return false;
}

bool RunResultFilesExist(const std::string& runBase)
{
    std::error_code error;
    return fs::is_regular_file(runBase + ".SIM", error) && fs::is_regular_file(runBase + ".lrp", error);
}

std::string WeatherFolder()
{
    std::string folder = GetINIString("paths", "WeatherPath", "Weather/", true);
    // Callers append the file name directly. An empty setting stays empty, as a lone '/' would
    // point to the root folder.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool IsSafeWeatherName(std::string_view name)
{
    if (name.empty() || name.find("..") != std::string_view::npos)
        return false;
    if (name.find_first_of("/\\") != std::string_view::npos)
        return false;
    // A drive letter ("C:") names another place as well.
    return name.find(':') == std::string_view::npos;
}

std::string WeatherDownloadURL(std::string_view folderURL, std::string_view weatherName)
{
    std::string url(folderURL);
    if (url.empty() || (url.back() != '/' && url.back() != '\\'))
        url += '/';
    url += weatherName;
    for (char& c : url)
        if (c == '\\')
            c = '/';
    return url;
}

std::string ElidePath(const std::string& path, const std::function<bool(const std::string&)>& fits)
{
    if (!fits || fits(path))
        return path;
    const int length = static_cast<int>(path.size());
    // Starts with a quarter of the path in front and drops characters so that the tail stays about
    // three times as long as the head. For 40 characters n, k and r start at 10, 30 and 29, and
    // the first candidate keeps 9 and 29. Below 8 characters n is at most 1, the loop is skipped
    // and the path returns unshortened.
    int n = length / 4;
    int k = 3 * n;
    int r = length - n - 1;
    std::string candidate = path;
    while (n > 1) {
        if (k < r) {
            --r;
        } else {
            --n;
            k -= 3;
        }
        if (r < 0)
            break;
        candidate =
            path.substr(0, static_cast<std::size_t>(n)) + "..." + path.substr(static_cast<std::size_t>(length - r));
        if (fits(candidate))
            break;
    }
    return candidate;
}

WeatherCheck CheckWeatherFile(bool batch, std::string* messages, const WeatherHost& host, const MessageShower& show)
{
    WeatherCheck check;
    const std::string folder = WeatherFolder();
    std::string name;
    if (!host.weatherFileName || !host.weatherFileName(name) || name.empty()) {
        ReportRunMessage(batch, messages, uiText(10, 38), show);
        return check;
    }
    check.fullPath = folder + name;
    if (!IsSafeWeatherName(name)) {
        // A name that would reach outside the weather folder is never looked
        // up or downloaded.
        ReportRunMessage(batch, messages,
            "The project's weather file name \"" + name +
                "\" is not a plain file name in the weather folder.  No simulation was performed.",
            show);
        return check;
    }
    std::error_code error;
    bool found = fs::is_regular_file(check.fullPath, error);
    if (!found) {
        if (batch) {
            ReportRunMessage(batch, messages, FormatUIString(10, 37, {check.fullPath}), show);
            return check;
        }
        // The dialog's word is not enough: the file must be on disk afterwards. A refusal returns
        // without a further message.
        found =
            host.weatherMissing && host.weatherMissing(check.fullPath) && fs::is_regular_file(check.fullPath, error);
        if (!found)
            return check;
    }
    WriteINIString("paths", "LastSimWthr", name.c_str());
    check.ok = true;
    return check;
}

} // namespace talvane::runs
