// The expression engine's entry points as the reader and the exports call
// them. The engine itself is not built yet: each entry point says so where
// the user looks (the listing, or the host's log) and does none of its work.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

// The FUNCTION compiler.
void FNCCOMP(ParsekContext& ctx);
// The engine takes the pointer block and its expression table.
void AdoptPointerBlock(ParsekContext& ctx, BDLPointerBlock* block);
void AttachExprTable(ParsekContext& ctx, std::int32_t* table);
// Evaluates the global expressions; returns the engine's error count.
std::int32_t bdlexpglobalfunc(ParsekContext& ctx);
// The component server's request (the host's import path).
void SRVREQ(ParsekContext& ctx);

} // namespace parsek
