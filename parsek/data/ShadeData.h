// The shading surfaces of the loads program: the stand-alone shades, the
// exterior walls marked as shading surfaces, the shading devices of windows
// and doors in exterior walls, and the reveals of openings set back in their
// walls, in this order (record word 4 gives the kind: 0/1, 2, 3, 4).
#pragma once

#include "data/LoadsBuilder.h"

namespace parsek {

SectionData SHDBUILD(ParsekContext& ctx, LoadsBuild& b);

} // namespace parsek
