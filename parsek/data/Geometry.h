// The geometry update: every geometric component (floor, space, wall,
// window, door, stand-alone shade) gets polygon blocks in the work array,
// built in its local coordinates from its keywords (POLYSET) and carried
// into building coordinates by the coordinate transform. The component
// server runs it for one component or the whole model; the loads data
// builder runs the whole-model update before the geometry data.
//
// Every block carries its capacity in the word before it, so a block is
// rewritten in place whenever the new polygon fits. A block that outgrows
// its capacity grows in place when it is the last one in storage;
// otherwise it is replaced once by a block of the largest polygon's size,
// which every later update reuses: repeated updates take no more storage.
#pragma once

#include "bdl/BDLKeys.h"
#include "control/HeaderWords.h"
#include "data/CoordTransform.h"

namespace parsek {

// Words of the largest polygon block (120 vertices).
inline constexpr std::int32_t kMaxPolygonWords = 3 * 120 + 1;
inline constexpr std::int32_t kRevealBlockWords = 13;
inline constexpr std::int32_t kRefPointWords = 4;

// Value bases of the layouts the walls and openings share.
// Walls: origin base+1.., extents base+4/5, azimuth +6, tilt +7, polygon +9.
inline std::int32_t wallBase(std::int32_t kind)
{
    switch (kind) {
    case bdl::Cmd::INTERIOR_WALL:
        return 13;
    case bdl::Cmd::UNDERGROUND_WALL:
    case bdl::Cmd::UNDERGROUND_FLR:
        return 8;
    default:
        return 12; // exterior walls and their alias rows
    }
}
// Openings: X +1, Y +2, HEIGHT +3, WIDTH +4, SETBACK +5.
inline std::int32_t openingBase(std::int32_t kind) { return kind == bdl::Cmd::DOOR ? 9 : 11; }
// Devices: overhang +1..+5, left fin +6..+9, right fin +10..+13.
inline std::int32_t deviceBase(std::int32_t kind) { return kind == bdl::Cmd::DOOR ? 14 : 32; }

// Builds or refreshes a polygon block: n = 2 a rectangle of the two extents
// (both set), 3..120 a polygon of n vertices copied from the source position
// (markers as 0). Any other n, or an unset extent, builds nothing and leaves
// the block as it was.
void POLYSET(ParsekContext& ctx, int n, Word yExtent, Word xExtent, std::int32_t source, std::int32_t& block);

// Whole-model update: every floor with its spaces, walls and openings, then
// every stand-alone shade. Returns the surface-polygon totals.
GeometryTotals GEOMALL(ParsekContext& ctx);

// One component and (the first four) its children.
void GEOMPARENT(ParsekContext& ctx, GeometryTotals& totals, std::int32_t component);
void GEOMSPACE(ParsekContext& ctx, GeometryTotals& totals, std::int32_t component);
void GEOMWALL(ParsekContext& ctx, GeometryTotals& totals, std::int32_t component, std::int32_t kind);
void GEOMOPEN(ParsekContext& ctx, GeometryTotals& totals, std::int32_t component, std::int32_t kind);
void GEOMOTHER(ParsekContext& ctx, GeometryTotals& totals, std::int32_t component, std::int32_t kind);

// The component server's geometry request: the whole model when the
// whole-model flag is 0, else the component of the kind given.
GeometryTotals geometryRequest(ParsekContext& ctx, int wholeModelFlag, std::int32_t kind, std::int32_t component);

} // namespace parsek
