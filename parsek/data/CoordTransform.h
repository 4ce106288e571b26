// The coordinate transform: carries a component's polygon blocks from its
// local coordinates into building coordinates through the chain opening ->
// wall -> space -> floor (POLYXFORM), builds the shading-device and reveal
// polygons of windows and doors, computes the corners of stand-alone shades
// (GEOMXFORM), and counts the surface polygons that the loads geometry data
// is made of.
#pragma once

#include "control/ParsekContext.h"

#include <cmath>

namespace parsek {

// Degrees to radians and a quarter turn, as single-precision values.
inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kHalfPi = 1.5707964f;

// The transform parameters of one chain (angles as sine and cosine).
struct XformParams
{
    float FX = 0, FY = 0, FZ = 0, sinF = 0, cosF = 1; // floor
    float SX = 0, SY = 0, SZ = 0, sinS = 0, cosS = 1; // space
    float WX = 0, WY = 0, WZ = 0, sinA = 0, cosA = 1, sinT = 0, cosT = 1; // wall
    float OX = 0, OY = 0; // opening offset in its wall

    void floor(float x, float y, float z, float azimuthRad);
    void space(float x, float y, float z, float azimuthRad);
    void wall(float x, float y, float z, float azimuthRad, float tiltRad);
};

// Transform levels: what a vertex list starts in.
enum XformLevel : int { kLevelOpening = 1, kLevelWall = 2, kLevelSpace = 3, kLevelFloor = 4 };

// Transforms n vertices (x, y, z) in place; the z offset is used at the
// opening level only. When a vertex has no x or y, its x becomes the unset
// marker, nothing is transformed and the result is false.
bool POLYXFORM(const XformParams& p, WordsOut vertices, int n, int level, float zOffset);

// The surface polygons counted by the transforms since the last whole-model
// update: the words they take (3n + 1 each) and their number.
struct GeometryTotals
{
    std::int32_t words = 0;
    std::int32_t polygons = 0;
};

// A component's block and the origin of its values in force (0 when it has
// none), looked up once for the whole update of the component.
struct ComponentAt
{
    std::int32_t component = 0, kind = 0, block = 0, values = 0;
};
ComponentAt componentAt(ParsekContext& ctx, std::int32_t component, std::int32_t kind);

// Transforms the polygon blocks of one component (nothing when its header
// word 1 holds no block). A polygon with an unset vertex stays untransformed
// and is reported (MSG2 116 naming the vertex) against the component.
void GEOMXFORM(ParsekContext& ctx, GeometryTotals& totals, std::int32_t kind, std::int32_t component);
// The same with the component's chain given: a walk of the whole model builds
// each space's chain once for its walls and each wall's once for its openings.
void GEOMXFORM(ParsekContext& ctx, GeometryTotals& totals, const ComponentAt& c, const XformParams& chain);
// The chain a component's polygons go through: a floor's group; a space's
// with its floor's; a wall's with its space's and floor's; an opening's wall
// chain (its own offset is added by the transform).
XformParams chainOf(ParsekContext& ctx, std::int32_t kind, std::int32_t component);
// A space's chain from its floor's.
XformParams spaceChainIn(ParsekContext& ctx, const XformParams& floorChain, const ComponentAt& space);
// A wall's chain from its space's.
XformParams wallChainIn(ParsekContext& ctx, const XformParams& spaceChain, const ComponentAt& wall);

// Shared with the geometry update: the origin of a component's values in
// force (value k at origin + k; 0 without a block), a value as a REAL (0
// when unset), and the kind among the candidates whose component range
// holds the component (0 when none).
std::int32_t valuesInForceAt(ParsekContext& ctx, std::int32_t component, std::int32_t kind);
inline float realValue(const ParsekContext& ctx, std::int32_t origin, std::int32_t k)
{
    if (origin <= 0 || !ctx.ia.contains(origin + k))
        return 0.0f;
    const Word w = ctx.ia[origin + k];
    const float f = REALVIEW(w);
    return VALSET(w) && std::isfinite(f) ? f : 0.0f;
}
std::int32_t kindOfComponent(
    const ParsekContext& ctx, std::int32_t component, std::initializer_list<std::int32_t> kinds);
// The parent component of a component (reference word 4 as an absolute value).
std::int32_t parentOf(ParsekContext& ctx, std::int32_t component);

} // namespace parsek
