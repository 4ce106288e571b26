/*
 * Maps file names written with backslashes or in another letter case to the entries on disk, and
 * tests, reads and searches files. The global functions at the end pass their names through
 * NativeFilePath, which turns the slashes round and then lists folders only if the path is missing
 * as written. The regular-file readers take their path as given and share one opening step that
 * refuses folders, pipes and devices. Nothing is cached between calls, so each answer reflects the
 * disk at that moment.
 */
#include "common/FileFunctions.h"

#include "common/MessageBox.h"
#include "common/StringFormat.h"
#include "common/TextFunctions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace talvane::common {

std::string ToPosixPath(std::string_view path)
{
    std::string result(path);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

namespace {

// Uses lstat, so a link counts as present even when what it points to is gone, and its name is
// kept as written.
bool pathExists(const fs::path& path)
{
    struct stat status
    {
    };
    return ::lstat(path.c_str(), &status) == 0;
}

// The entry of folder whose name equals name without regard to case: the
// name itself when the folder holds it as written (a name that exists only
// as an entry, such as a dangling link), else the first in name order when
// several match. Empty when there is none, nothing when the folder cannot be
// listed. The names are compared as the folder gives them, without making a
// path of each.
std::optional<std::string> findNoCase(const fs::path& folder, const std::string& name)
{
    // An empty folder stands for the start of a relative path, hence the current directory.
    DIR* const listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing)
        return std::nullopt;
    std::string first;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view candidate(entry->d_name);
        if (candidate == "." || candidate == "..")
            continue;
        if (candidate == name) {
            first.assign(candidate);
            break;
        }
        // The order of readdir is arbitrary; keeping the smallest name makes the choice
        // repeatable. With "a.txt" and "A.txt" on disk, "A.TXT" gives "A.txt", since 'A' sorts
        // before 'a'.
        if (EqualsNoCase(candidate, name) && (first.empty() || candidate < first))
            first.assign(candidate);
    }
    ::closedir(listing);
    return first;
}

} // namespace

fs::path ResolveFileNameCase(const fs::path& path)
{
    if (path.empty() || pathExists(path))
        return path;
    return ResolveMissingFileNameCase(path);
}

fs::path ResolveMissingFileNameCase(const fs::path& path)
{
    if (path.empty())
        return path;
    // The usual miss: a file not there (yet) in a folder that is. Every
    // level above it exists as written when the folder can be listed as
    // written, so only the last one is looked for.
    if (const fs::path last = path.filename(); !last.empty() && last != "." && last != ".." && path.has_parent_path()) {
        // Rebuilt part by part, as the full walk below does, so both ways return a path of the
        // same form.
        fs::path resolved;
        for (const auto& part : path.parent_path())
            resolved /= part;
        // Nothing returned means the folder could not be listed as written, so control falls
        // through to the full walk. An empty match means it was listed without such a name, and
        // the last part stays as given.
        if (const auto match = findNoCase(resolved, last.string()))
            return resolved / (match->empty() ? last : fs::path(*match));
    }
    // Corrects one level at a time, each looked up in the already corrected folder. For
    // "/data/Weather/x.txt" with "weather" on disk, "/" and "data" are kept, "Weather" becomes
    // "weather", and "x.txt" is then sought inside it.
    fs::path resolved;
    bool searching = true;
    for (const auto& part : path) {
        const std::string name = part.string();
        if (!searching || part == part.root_path() || name == "." || name == ".." || name.empty() ||
            pathExists(resolved / part)) {
            resolved /= part;
            continue;
        }
        const std::string match = findNoCase(resolved, name).value_or(std::string());
        if (match.empty()) {
            searching = false; // nothing below a missing level can exist
            resolved /= part;
        } else {
            resolved /= match;
        }
    }
    return resolved;
}

fs::path NativeFilePath(std::string_view name) { return ResolveFileNameCase(fs::path(ToPosixPath(name))); }

bool IsAllNul(std::string_view bytes)
{
    // Empty input is not all NUL; without the first test find_first_not_of would report npos for
    // it too.
    return !bytes.empty() && bytes.find_first_not_of('\0') == std::string_view::npos;
}

bool IsAllNulFile(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false; // a device such as /dev/zero would never end
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    char buffer[64 * 1024];
    bool any = false;
    // The last, short read sets the stream's fail state but still delivers bytes, so gcount keeps
    // the loop going. A file of 100000 bytes comes as 65536, then 34464, then nothing.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const std::string_view chunk(buffer, static_cast<std::size_t>(in.gcount()));
        if (!IsAllNul(chunk))
            return false;
        any = true;
    }
    return any && !in.bad();
}

int OpenRegularFile(const fs::path& path, int flags)
{
    // Without O_NONBLOCK, opening a pipe for reading would wait for a writer before its type could
    // be checked. The mode 0666 matters only when flags ask for creation.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return -1;
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int why = S_ISDIR(status.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        // Set after close, which may itself change errno; callers read the reason from there.
        errno = why;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The descriptor is back in blocking mode, and the caller must close it.
    return fd;
}

namespace {

template <typename Content>
bool readRegular(const fs::path& path, std::uintmax_t maxBytes, Content& content, std::string& error)
{
    content.clear();
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0) {
        const int why = errno;
        error = why == EISDIR ? "is a folder, not a file"
            : why == ENODEV   ? "is not a regular file (a pipe, a device or a socket)"
                              : std::string("cannot be opened: ") + std::strerror(why);
        return false;
    }
    struct stat status
    {
    };
    bool ok = ::fstat(fd, &status) == 0;
    if (ok && static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        ::close(fd);
        error = "holds " + std::to_string(status.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
            " a file of its kind may hold";
        return false;
    }
    // The size is only a guide: the file may change while it is read.
    std::size_t used = 0;
    // The extra byte leaves room for the read that finds the end: a 10-byte file gets 11, the
    // first read fills 10 and the next returns 0 without growing the buffer. A full buffer must
    // grow first, because a read of zero bytes would look like the end.
    content.resize(ok ? static_cast<std::size_t>(status.st_size) + 1 : 0);
    while (ok) {
        if (used == content.size())
            content.resize(used + std::max<std::size_t>(used / 2, 64 * 1024));
        const ::ssize_t got = ::read(fd, content.data() + used, content.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        used += static_cast<std::size_t>(got);
        // Checked again here because a file can grow, or report a smaller size than it delivers.
        if (used > maxBytes) {
            ::close(fd);
            content.clear();
            error = "holds more than the " + std::to_string(maxBytes) + " bytes a file of its kind may hold";
            return false;
        }
    }
    // Saved before close can overwrite it.
    const int why = errno;
    ::close(fd);
    if (!ok) {
        content.clear();
        error = std::string("cannot be read: ") + std::strerror(why);
        return false;
    }
    content.resize(used);
    return true;
}

} // namespace

bool ReadRegularFile(const fs::path& path, std::uintmax_t maxBytes, std::string& content, std::string& error)
{
    return readRegular(path, maxBytes, content, error);
}

bool ReadRegularFile(
    const fs::path& path, std::uintmax_t maxBytes, std::vector<std::uint8_t>& content, std::string& error)
{
    return readRegular(path, maxBytes, content, error);
}

} // namespace talvane::common

using talvane::common::NativeFilePath;

bool FileExists(std::string_view name)
{
    if (name.empty())
        return false;
    const auto path = NativeFilePath(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status
    {
    };
    // Whatever opens for reading and is not a folder counts, so a file without read permission is
    // reported as absent.
    const bool isFile = ::fstat(fd, &status) == 0 && !S_ISDIR(status.st_mode);
    ::close(fd);
    return isFile;
}

bool DirectoryExists(std::string_view path)
{
    if (path.empty())
        return false;
    std::error_code error;
    return fs::is_directory(NativeFilePath(path), error);
}

// Changes the working directory of the whole process, so relative paths used afterwards start from
// the new folder. A failed creation shows a message; a failed chdir only returns false.
bool MakeAndEnterDirectory(std::string_view path)
{
    if (path.empty())
        return false;
    const auto folder = NativeFilePath(path);
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        fs::create_directories(folder, error);
        if (error || !fs::is_directory(folder)) {
            ShowMessageBox(talvane::common::FormatString("Error creating directory: %s", std::string(path).c_str()), {},
                mbox::kOk | mbox::kIconError);
            return false;
        }
    }
    return ::chdir(folder.c_str()) == 0;
}

// On success pattern becomes the found path, with forward slashes, and number its value; otherwise
// pattern is unchanged and number is -1.
bool FindNumberedFile(std::string& pattern, int& number)
{
    number = -1;
    const std::string posix = talvane::common::ToPosixPath(pattern);
    const auto star = posix.find('*');
    const auto slash = posix.rfind('/');
    // The '*' must stand in the file name, not first in the pattern.
    if (star == std::string::npos || star == 0 || slash == std::string::npos || slash > star)
        return false;
    // For "out\run*.txt" the folder is "out/", the prefix "run" and the suffix ".txt"; "RUN12.txt"
    // then matches with the text "12".
    const std::string folderText = posix.substr(0, slash + 1);
    const std::string prefix = posix.substr(slash + 1, star - slash - 1);
    const std::string suffix = posix.substr(star + 1);
    if (suffix.find('/') != std::string::npos)
        return false;

    std::vector<std::string> names;
    try {
        std::error_code error;
        const auto folder = NativeFilePath(folderText);
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (!it->is_directory(error))
                names.push_back(it->path().filename().string());
        }
    } catch (const std::exception&) {
        ShowMessageBox("Unexpected error searching for file \n'" + pattern + "'.", {}, mbox::kOk | mbox::kIconError);
        return false;
    }
    // Name order, not number order: "run10.txt" is tried before "run2.txt".
    std::sort(names.begin(), names.end());

    using talvane::common::EqualsNoCase;
    for (const auto& name : names) {
        // A name at least as long as the pattern's, with the text before and
        // after the '*' matching without regard to case.
        if (name.size() < prefix.size() + suffix.size() + 1)
            continue;
        if (!EqualsNoCase(std::string_view(name).substr(0, prefix.size()), prefix) ||
            !EqualsNoCase(std::string_view(name).substr(name.size() - suffix.size()), suffix))
            continue;
        const std::string text = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        const int value = talvane::common::ParseLeadingInt(text);
        // A parsed value of 0 counts only when the text is exactly "0".
        if (text == "0" || value != 0) {
            pattern = folderText + name;
            number = value;
            return true;
        }
    }
    return false;
}
