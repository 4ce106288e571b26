// The keyword-value listing of one component and the range check of its
// numeric values. Both only read the component: a listing never changes data.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

// Lists the values of one component, grouped by where they came from (input,
// library, a component a keyword names, the LIKE component, built-in
// default, user default); each still undefined value gives an error line
// ("*UNDEFINED*"), each typed value the component's TYPE has no use for a
// warning ("*UNUSED*"). Component 0 lists the command's single block.
void VALLIST(ParsekContext& ctx, std::int32_t kind, std::int32_t component);

// Checks every numeric value of one component against its keyword's limits.
void RANGECHK(ParsekContext& ctx, std::int32_t kind, std::int32_t component);

} // namespace parsek
