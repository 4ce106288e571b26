// Command readers: the keyword text of one command becomes a component's
// block in the work array (placed, preset, TYPE and keywords read).
#pragma once

#include "control/ComponentData.h"
#include "control/KeywordValues.h"

namespace parsek {

// Reads an ordinary command after its head; nameRequired 1 makes a blank
// name an error.
void CMDREAD(ParsekContext& ctx, std::int32_t component, std::int32_t kind, int nameRequired);
// As CMDREAD for a library entry: no name and no LIKE handling.
void LIBCMD(ParsekContext& ctx, std::int32_t component, std::int32_t kind);
// The WALL-PARAMETERS reader with its optional FOR keyword.
void FORCMD(ParsekContext& ctx, std::int32_t component, std::int32_t kind);

} // namespace parsek
