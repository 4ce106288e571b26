// Writes a file through a temporary file beside it and a rename, so a failed
// write never leaves a half-written file in place of the old one.
#pragma once

#include <filesystem>
#include <string_view>

namespace tallex {

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tallex
