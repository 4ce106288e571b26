// The compile request: the text in the compile buffer becomes a stored
// expression record in the work array, attached to a keyword value.
#pragma once

#include "control/ParsekContext.h"

#include <string_view>

namespace parsek::expr {

// Compiles the engine's compile buffer for value (a, k, e, r) and stores the
// record's position with the status; answers the compiled size, 0 when
// nothing was stored.
std::int32_t CompileExpression(
    ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r, std::int32_t status);
// Puts text into the compile buffer (at most 4096 characters).
void setCompileText(ParsekContext& ctx, std::string_view text);

} // namespace parsek::expr
