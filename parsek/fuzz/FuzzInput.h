// Shared by the fuzz targets that read BDL input: the input bytes written as
// a file, and the reader's state reset so the file is read from its start.
#pragma once

#include "control/ParsekContext.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace parsek::fuzz {

inline void startInput(ParsekContext& ctx, const std::string& dir, const std::uint8_t* data, std::size_t size)
{
    const std::string input = dir + "/input.inp";
    if (std::FILE* f = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    ctx.reader.diag = DiagState{};
    ctx.reader.diag.printLevel = 10;
    ctx.reader.card = CardState{};
    ctx.macros.MACRESET(true); // no definition, level or open block of the last input
    ctx.reader.current = CurrentCommand{};
    ctx.reader.streams.closeAll();
    ctx.reader.streams.open(kStreamListing, dir + "/listing.txt", OpenMode::Truncate);
    ctx.reader.streams.open(kStreamInput, input, OpenMode::ReadExisting);
}

} // namespace parsek::fuzz
