// Command readers: the keyword text of one command becomes a component's
// block in the work array (placed, preset, TYPE and keywords read).
#pragma once

#include "control/KeywordValues.h"

namespace parsek {

// The words of a command's component block: H header words, three value
// arrays of L words, X extra words.
struct BlockLayout
{
    std::int32_t header, length, extra;
    std::int32_t total() const { return header + 3 * length + extra; }
};
BlockLayout blockLayout(const ParsekContext& ctx, std::int32_t kind);

// Reads an ordinary command after its head; nameRequired 1 makes a blank
// name an error.
void CMDREAD(ParsekContext& ctx, std::int32_t component, std::int32_t kind, int nameRequired);
// As CMDREAD for a library entry: no name and no LIKE handling.
void LIBCMD(ParsekContext& ctx, std::int32_t component, std::int32_t kind);
// The WALL-PARAMETERS reader with its optional FOR keyword.
void FORCMD(ParsekContext& ctx, std::int32_t component, std::int32_t kind);

} // namespace parsek
