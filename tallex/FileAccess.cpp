#include "FileAccess.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>

namespace tallex {
namespace {

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr openWithRetry(const std::filesystem::path& path, const RetryPolicy& retry)
{
    int attempts = retry.attempts < 1 ? 1 : retry.attempts;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (std::error_code ec; std::filesystem::is_directory(path, ec))
            return nullptr;
        if (FilePtr f{std::fopen(path.c_str(), "rb")})
            return f;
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

bool canOpenForReading(const std::filesystem::path& path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return false;
    FilePtr f{std::fopen(path.c_str(), "rb")};
    return f != nullptr;
}

std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path, const RetryPolicy& retry)
{
    FilePtr f = openWithRetry(path, retry);
    if (!f)
        return std::nullopt;
    // One allocation of the file's size and one read in the usual case; a
    // file that grows meanwhile is read on to its end.
    std::vector<uint8_t> bytes;
    std::error_code ec;
    auto expected = std::filesystem::file_size(path, ec);
    std::size_t size = ec ? 0 : static_cast<std::size_t>(expected);
    bytes.resize(size + 1);
    std::size_t used = 0;
    for (;;) {
        std::size_t n = std::fread(bytes.data() + used, 1, bytes.size() - used, f.get());
        used += n;
        if (used < bytes.size())
            break;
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
