// The user custom defaults file: SET-DEFAULT commands in "BDLDFT.DAT" beside
// the keyword table file replace built-in defaults each time the tables are
// loaded, and on request the tables are written back as a new keyword table
// file. SET-DEFAULT read from an input changes the defaults of that model only.
#pragma once

#include "bdlfile/KeyTableFile.h"
#include "control/ParsekContext.h"

#include <filesystem>
#include <memory>

namespace parsek {

// Reads the defaults file and, when asked, writes the new keyword table file.
void DFTFILE(ParsekContext& ctx);
// Reads one SET-DEFAULT command after its command word (reading mode 1 from
// an input, 2 from the defaults file).
void SETDFT(ParsekContext& ctx);

// The keyword table file's image, read once and kept while the file keeps
// its size and time of change.
std::shared_ptr<const bdlkey::KeyTableImage> loadKeyImage(ParsekContext& ctx, const std::filesystem::path& path);

// The kinds of the library's no-default list: SET-DEFAULT refuses them.
bool setDefaultRefused(std::int32_t kind);

} // namespace parsek
