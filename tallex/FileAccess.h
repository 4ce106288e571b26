// Reading result and definition files whole, with the engine's retry rule:
// a file that exists but cannot be opened (the engine may still be writing
// it) is tried again after a pause; a missing file is given up at once.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tallex {

struct RetryPolicy
{
    int attempts = 20;
    std::chrono::milliseconds pause{500};
};

struct FileStatus
{
    std::filesystem::file_time_type modified{};
    std::uintmax_t size = 0;
    bool operator==(const FileStatus&) const = default;
};

std::optional<FileStatus> fileStatus(const std::filesystem::path& path);
bool canOpenForReading(const std::filesystem::path& path);

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path, const RetryPolicy& retry);
std::optional<std::string> readTextFile(const std::filesystem::path& path, const RetryPolicy& retry);

// A path as the host stored it: the program keeps Windows-style "\\"
// separators in its settings and project files, read here as "/".
std::string hostPath(const char* text);

// Lower case of the last three characters of a path ("lrp", "ein", ...).
std::string fileKindOf(const std::string& path);

// The slot of a small per-file cache that serves path: the one holding it,
// else an empty one, else the one used longest ago (by age(slot), smaller
// is older). A slot is anything that tests as filled and has ->path.
template <class Slots, class Age> auto& cacheSlotFor(Slots& slots, const std::string& path, Age age)
{
    for (auto& s : slots)
        if (s && s->path == path)
            return s;
    for (auto& s : slots)
        if (!s)
            return s;
    return *std::min_element(slots.begin(), slots.end(), [&](const auto& a, const auto& b) { return age(a) < age(b); });
}

} // namespace tallex
