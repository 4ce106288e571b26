// The geometry data of the loads program: every surface polygon in building
// coordinates, packed one after another (vertex count, then the vertices),
// with the position of each polygon written back into its component's
// header words so that the wall, opening and shade records can point at it.
#pragma once

#include "control/HeaderWords.h"
#include "data/LoadsBuilder.h"

namespace parsek {

// Packs the polygons that the last geometry update placed (the whole-model
// update must run right before) and returns the section: NGEO polygons in
// LGEO words, metric coordinates in the internal units.
SectionData GEOMDATA(ParsekContext& ctx, LoadsBuild& b);

} // namespace parsek
