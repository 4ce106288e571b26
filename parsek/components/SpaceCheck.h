// The checks of a SPACE: how its lighting is given, the luminaire counts,
// illuminances and powers of its lighting systems, its load totals, its own
// weighting-factor component, and conflicting ways of giving its floor.
#pragma once

#include "control/ComponentReaders.h"
#include "control/ParsekContext.h"

namespace parsek {

// The checks after the defaults are filled (mode 2: check only, mode 1:
// default only, so nothing to do here; others: check). The type dispatch
// runs the standard module first.
void SPCHECK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, TypeMode mode);

} // namespace parsek
