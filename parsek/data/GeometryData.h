// The geometry data of the loads program: every surface polygon in building
// coordinates, packed one after another (vertex count, then the vertices),
// with the position of each polygon written back into its component's
// header words so that the wall, opening and shade records can point at it.
#pragma once

#include "data/LoadsBuilder.h"

namespace parsek {

// Header words that receive the 1-based position of a polygon's count word
// in the geometry data.
namespace geomdataheader {
inline constexpr int kExteriorWall = 12;
inline constexpr int kInteriorWall = 7;
inline constexpr int kUnderground = 4;
inline constexpr int kOpening = 8; // 9, 10, 11 its overhang and fins, 12 its first reveal
inline constexpr int kShade = 2;
} // namespace geomdataheader

// Packs the polygons that the last geometry update placed (the whole-model
// update must run right before) and returns the section: NGEO polygons in
// LGEO words, metric coordinates in the internal units.
SectionData GEOMDATA(ParsekContext& ctx, LoadsBuild& b);

} // namespace parsek
