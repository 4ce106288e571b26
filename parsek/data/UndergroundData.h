// The underground surfaces of the loads program: one record per surface in
// contact with the ground, grouped by the space it belongs to.
#pragma once

#include "data/LoadsBuilder.h"

namespace parsek {

// The underground-surfaces section; each space learns how many it has and
// where they start (its header words 4 and 5).
SectionData UGBUILD(ParsekContext& ctx, LoadsBuild& b);

} // namespace parsek
