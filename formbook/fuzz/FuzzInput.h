// What the text-reader fuzz targets share: a scratch file per process that
// holds each input, and the build's keyword tables and building database that
// names in the texts resolve against.
#pragma once

#include "common/MessageBox.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzzinput {

// "<prefix>-fuzz-<pid>-<name>" in the temporary folder.
inline std::filesystem::path ScratchPath(std::string_view prefix, std::string_view name)
{
    return std::filesystem::temp_directory_path() /
        (std::string(prefix) + "-fuzz-" + std::to_string(::getpid()) + "-" + std::string(name));
}

// Writes the input to path; false when the file cannot be written. An empty
// input may come without a buffer and gives an empty file.
inline bool WriteInput(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && written;
}

#if defined(TALVANE_BDLKEY_FILE) && defined(TALVANE_CORVANE_FILE)
// Loads the build's keyword tables and building database and routes every
// message box to the handler.
inline void LoadBuildTables(MessageBoxHandler handler)
{
    RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE);
    BDX_InitCorvane(TALVANE_CORVANE_FILE, 0, 0, 0);
    SetMessageBoxHandler(std::move(handler));
}
#endif

} // namespace fuzzinput
