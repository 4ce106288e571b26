// The LIGHTING-SYSTEM check: the inputs its calculation method needs, and
// the compatibility of the chosen luminaire, lamp and ballast.
#pragma once

#include "components/TypeDispatch.h"

namespace parsek {

// Whether a ballast (its BALLAST-TYPE code, 0 when unset) may be used with
// a lamp of the CATEGORY code.
bool ballastFitsCategory(std::int32_t category, std::int32_t ballast);

// The type module of LIGHTING-SYSTEM (mode 0 default and check, 1 default
// only, 2 check only).
void LTGSYSCHK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode);

} // namespace parsek
