// The type module of CURVE-FIT.
#pragma once

#include "control/ComponentReaders.h"

namespace parsek {

// The type module of CURVE-FIT.
void CFITCHK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode);

} // namespace parsek
