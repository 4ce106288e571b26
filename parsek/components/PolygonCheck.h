// The type module of POLYGON.
#pragma once

#include "control/ComponentReaders.h"

namespace parsek {

// The type module of POLYGON: defaults (unless mode 2), then (unless mode 1)
// stores the vertex count in header word 1 and checks the figure.
void POLYCHK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode);

} // namespace parsek
