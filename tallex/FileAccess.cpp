#include "FileAccess.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "common/FileFunctions.h"

namespace tallex {
namespace {

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Result files far larger than a year of any building's hourly results are
// damaged (or no result files): never read into memory.
constexpr std::uintmax_t kMaxResultFileBytes = std::uintmax_t(4) << 30;

// The file, opened only when it is a regular file: a folder, a pipe or a
// device is no result file (and a pipe would never let the read end).
FilePtr openRegular(const std::filesystem::path& path)
{
    const int fd = talvane::common::OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return nullptr;
    FilePtr f{::fdopen(fd, "rb")};
    if (!f)
        ::close(fd);
    return f;
}

FilePtr openWithRetry(const std::filesystem::path& path, const RetryPolicy& retry)
{
    int attempts = retry.attempts < 1 ? 1 : retry.attempts;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (FilePtr f = openRegular(path))
            return f;
        if (errno == EISDIR || errno == ENODEV)
            return nullptr;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec) || attempt == attempts)
            return nullptr;
        std::this_thread::sleep_for(retry.pause);
    }
    return nullptr;
}

} // namespace

std::optional<FileStatus> fileStatus(const std::filesystem::path& path)
{
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status))
        return std::nullopt;
    FileStatus result;
    result.modified = std::filesystem::last_write_time(path, ec);
    if (ec)
        return std::nullopt;
    result.size = std::filesystem::file_size(path, ec);
    if (ec)
        return std::nullopt;
    return result;
}

bool canOpenForReading(const std::filesystem::path& path) { return openRegular(path) != nullptr; }

std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path, const RetryPolicy& retry)
{
    FilePtr f = openWithRetry(path, retry);
    if (!f)
        return std::nullopt;
    // One allocation of the file's size and one read in the usual case; a
    // file that grows meanwhile is read on to its end.
    std::vector<uint8_t> bytes;
    struct stat status
    {
    };
    if (::fstat(::fileno(f.get()), &status) != 0 || std::uintmax_t(status.st_size) > kMaxResultFileBytes)
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        std::size_t n = std::fread(bytes.data() + used, 1, bytes.size() - used, f.get());
        used += n;
        if (used < bytes.size())
            break;
        if (used > kMaxResultFileBytes)
            return std::nullopt;
        bytes.resize(bytes.size() * 2);
    }
    bytes.resize(used);
    if (std::ferror(f.get()))
        return std::nullopt;
    return bytes;
}

std::optional<std::string> readTextFile(const std::filesystem::path& path, const RetryPolicy& retry)
{
    auto bytes = readWholeFile(path, retry);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::string hostPath(const char* text)
{
    std::string path = text ? text : "";
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string fileKindOf(const std::string& path)
{
    std::string kind = path.size() >= 3 ? path.substr(path.size() - 3) : path;
    for (char& c : kind)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return kind;
}

} // namespace tallex
