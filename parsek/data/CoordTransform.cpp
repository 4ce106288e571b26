/*
 * Carries the polygons of floors, spaces, walls, openings and shades from local coordinates to
 * those of the building, in place in the work array. GEOMXFORM finds a component's block and
 * values, a chain of parent origins and angles is gathered in XformParams, and POLYXFORM applies
 * it from the innermost group outwards: opening, wall, space, floor. Shade plates, overhangs, fins
 * and reveals have their corners computed here first. A stored floor, space, wall or opening
 * polygon must go through only once, because the result replaces its input and a second pass would
 * move it again.
 */
#include "data/CoordTransform.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/HeaderWords.h"
#include "control/Tables.h"
#include "data/Geometry.h"
#include "data/Polygon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace parsek {

namespace {

using namespace bdl::Cmd;

// A 4-vertex block: the rectangle and device blocks.
constexpr std::int32_t kQuadWords = 13;

// One vertex as plain REALs, before putQuad stores it as words.
struct Vec
{
    float x, y, z;
};

// Writes the count 4 and then x, y, z of each corner, 13 words in all. The count must be there
// before transformBlock reads the block.
void putQuad(ParsekContext& ctx, std::int32_t block, const std::array<Vec, 4>& v)
{
    const WordsOut out = ctx.ia.span(block, kQuadWords);
    out[0] = 4;
    for (std::size_t i = 0; i < 4; ++i) {
        out[1 + 3 * i] = realWord(v[i].x);
        out[2 + 3 * i] = realWord(v[i].y);
        out[3 + 3 * i] = realWord(v[i].z);
    }
}

// The floor group of a chain.
void floorGroup(ParsekContext& ctx, XformParams& p, std::int32_t floor)
{
    // A missing floor, or one without values, leaves the floor group of p as it was.
    const std::int32_t f = floor > 0 ? valuesInForceAt(ctx, floor, FLOOR) : 0;
    namespace F = bdl::Pos::FLOOR;
    if (f > 0)
        p.floor(realValue(ctx, f, F::X), realValue(ctx, f, F::Y), realValue(ctx, f, F::Z),
            realValue(ctx, f, F::AZIMUTH) * kDegToRad);
}

// The space group of a chain, from the origin of the space's values.
void spaceGroup(ParsekContext& ctx, XformParams& p, std::int32_t s)
{
    if (s > 0)
        p.space(realValue(ctx, s, bdl::Pos::SPACE::X), realValue(ctx, s, bdl::Pos::SPACE::Y),
            realValue(ctx, s, bdl::Pos::SPACE::Z), realValue(ctx, s, bdl::Pos::SPACE::AZIMUTH) * kDegToRad);
}

// The floor and space groups of a space's chain.
void spaceChain(ParsekContext& ctx, XformParams& p, std::int32_t space)
{
    // The space's parent is taken as its floor. The two groups fill separate members, so the order
    // of these calls does not matter.
    spaceGroup(ctx, p, valuesInForceAt(ctx, space, SPACE));
    floorGroup(ctx, p, space > 0 ? parentOf(ctx, space) : 0);
}

// The wall group of a wall's chain, from the origin of its values.
void wallGroup(ParsekContext& ctx, XformParams& p, std::int32_t w, std::int32_t kind)
{
    // Wall kinds keep their placement at different positions, but in the same order after the
    // base: origin at 1..3, azimuth at 6 and tilt at 7, both in degrees.
    const std::int32_t base = wallBase(kind);
    if (w > 0)
        p.wall(realValue(ctx, w, base + 1), realValue(ctx, w, base + 2), realValue(ctx, w, base + 3),
            realValue(ctx, w, base + 6) * kDegToRad, realValue(ctx, w, base + 7) * kDegToRad);
}

// The wall chain an opening's polygons go through.
XformParams openingChain(ParsekContext& ctx, std::int32_t component)
{
    const std::int32_t wall = parentOf(ctx, component);
    std::int32_t wallKind = kindOfComponent(ctx, wall, {EXTERIOR_WALL, INTERIOR_WALL, UNDERGROUND_WALL});
    // When the wall lies in none of the three ranges, its number decides: below the first interior
    // wall it is read as exterior, otherwise as interior.
    if (wallKind == 0)
        wallKind = wall < ctx.command(INTERIOR_WALL).firstComponent() ? EXTERIOR_WALL : INTERIOR_WALL;
    XformParams p;
    wallGroup(ctx, p, valuesInForceAt(ctx, wall, wallKind), wallKind);
    spaceChain(ctx, p, parentOf(ctx, wall));
    return p;
}

// Transforms one block and counts it when asked; reports an unset vertex.
void transformBlock(ParsekContext& ctx, GeometryTotals& totals, const XformParams& p, std::int32_t component,
    std::int32_t kind, std::int32_t block, int level, float zOffset, bool counted)
{
    if (block <= 0 || !ctx.ia.contains(block))
        return;
    // The count comes from the array itself, so it is held to 0..kMaxVertices before it sizes the
    // span.
    const std::int32_t n = std::clamp(ctx.ia.i32(block), 0, kMaxVertices);
    const WordsOut v = ctx.ia.span(block + 1, kVertexWords * n);
    if (!POLYXFORM(p, v, n, level, zOffset)) {
        // The diagnostic is issued with this component as the current command, which is then put
        // back so that reading goes on undisturbed.
        const CurrentCommand saved = ctx.reader.current;
        ctx.reader.current.kind = kind;
        ctx.reader.current.component = component;
        // POLYXFORM has put the required marker in x of each incomplete vertex, also when only y
        // was unset, so looking at x is enough. Only the first such vertex is reported, numbered
        // from 1.
        for (std::int32_t i = 0; i < n; ++i)
            if (v[static_cast<std::size_t>(kVertexWords * i)] == kMarkRequired) {
                std::array<Word, 4> what{};
                packText("VERTEX", what);
                const Word number[1] = {i + 1};
                DIAGMSG2(ctx, Msg2::PositionIncomplete, number, what);
                break;
            }
        ctx.reader.current = saved;
    }
    // A polygon that was reported as incomplete is counted too, so the totals follow the blocks
    // present and not the success of the transform.
    if (counted) {
        totals.words += kVertexWords * n + 1;
        totals.polygons += 1;
    }
}

// The chain is taken by value: the opening's origin is added to this copy, and the caller can use
// its own chain again for another opening.
void openingXform(ParsekContext& ctx, GeometryTotals& totals, const ComponentAt& c, XformParams p)
{
    const std::int32_t kind = c.kind, component = c.component, block = c.block, o = c.values;
    const std::int32_t base = openingBase(kind);
    const std::int32_t L = deviceBase(kind);
    p.OX = realValue(ctx, o, base + 1);
    p.OY = realValue(ctx, o, base + 2);
    const float h = realValue(ctx, o, base + 3), w = realValue(ctx, o, base + 4), s = realValue(ctx, o, base + 5);
    // Only a window has a frame width; for a door the reveals below fit the opening itself.
    const float f = kind == WINDOW ? realValue(ctx, o, bdl::Pos::WINDOW::FRAME_WIDTH) : 0.0f;

    const auto at = [&](int k) { return ctx.ia.i32(block + k); };
    // The opening's polygon is set back by s from the wall's plane, while the in-plane one stays
    // in that plane and is not counted.
    transformBlock(ctx, totals, p, component, kind, at(geomheader::kMain), kLevelOpening, s, true);
    if (at(geomheader::kInPlane) > 0)
        transformBlock(ctx, totals, p, component, kind, at(geomheader::kInPlane), kLevelOpening, 0.0f, false);
    if (at(geomheader::kOverhang) > 0) {
        const float a = realValue(ctx, o, L + 1), b = realValue(ctx, o, L + 2), ow = realValue(ctx, o, L + 3),
                    d = realValue(ctx, o, L + 4), g = realValue(ctx, o, L + 5) * kDegToRad;
        // The angle is the plate's tilt from the perpendicular to its wall:
        // 0 sticks straight out, a positive angle brings its outer edge down
        // toward the window, a negative one up; at 90 either way it lies in
        // the wall's plane.
        const float edgeY = h + b - d * std::sin(g), edgeZ = d * std::cos(g);
        // With depth d = 2 and a tilt of 30 degrees, the outer edge lies 1 below h + b and about
        // 1.73 out from the wall.
        putQuad(ctx, at(geomheader::kOverhang),
            {{{-a, edgeY, edgeZ}, {-a, h + b, 0}, {ow - a, h + b, 0}, {ow - a, edgeY, edgeZ}}});
        transformBlock(ctx, totals, p, component, kind, at(geomheader::kOverhang), kLevelOpening, 0.0f, true);
    }
    if (at(geomheader::kLeftFin) > 0) {
        const float a = realValue(ctx, o, L + 6), b = realValue(ctx, o, L + 7), fh = realValue(ctx, o, L + 8),
                    fd = realValue(ctx, o, L + 9);
        // The fin stands at x = -a, starts b below the opening's top, runs down by fh and sticks
        // out by fd.
        putQuad(ctx, at(geomheader::kLeftFin),
            {{{-a, h - b, 0}, {-a, h - b - fh, 0}, {-a, h - b - fh, fd}, {-a, h - b, fd}}});
        transformBlock(ctx, totals, p, component, kind, at(geomheader::kLeftFin), kLevelOpening, 0.0f, true);
    }
    if (at(geomheader::kRightFin) > 0) {
        const float a = realValue(ctx, o, L + 10), b = realValue(ctx, o, L + 11), fh = realValue(ctx, o, L + 12),
                    fd = realValue(ctx, o, L + 13);
        // The corners run in the opposite sense to the left fin's. By the right-hand rule the left
        // fin's normal points to -x and this one's to +x, both away from the opening; changing the
        // order would turn the surface round.
        putQuad(ctx, at(geomheader::kRightFin),
            {{{w + a, h - b, fd}, {w + a, h - b - fh, fd}, {w + a, h - b - fh, 0}, {w + a, h - b, 0}}});
        transformBlock(ctx, totals, p, component, kind, at(geomheader::kRightFin), kLevelOpening, 0.0f, true);
    }
    // Without a setback there are no reveals. Otherwise the left, top and right ones lie one after
    // another in a single area, kQuadWords apart, and enclose the opening widened by the frame.
    if (s > 0.0f && at(geomheader::kReveals) > 0) {
        const std::int32_t r = at(geomheader::kReveals);
        putQuad(ctx, r, {{{-f, h + f, 0}, {-f, -f, 0}, {-f, -f, s}, {-f, h + f, s}}});
        putQuad(ctx, r + kQuadWords, {{{w + f, h + f, 0}, {-f, h + f, 0}, {-f, h + f, s}, {w + f, h + f, s}}});
        putQuad(ctx, r + 2 * kQuadWords, {{{w + f, h + f, 0}, {w + f, -f, 0}, {w + f, -f, s}, {w + f, h + f, s}}});
        // The offset s turns their depth of 0..s into -s..0, so they reach from the set-back
        // opening to the wall's plane.
        for (int i = 0; i < 3; ++i)
            transformBlock(ctx, totals, p, component, kind, r + i * kQuadWords, kLevelOpening, s, true);
    }
}

void shadeXform(
    ParsekContext& ctx, GeometryTotals& totals, std::int32_t kind, std::int32_t component, std::int32_t block)
{
    const std::int32_t v = valuesInForceAt(ctx, component, kind);
    // The two shade commands keep their placement at the same positions.
    namespace P = bdl::Pos::BUILDING_SHADE;
    static_assert(P::X == bdl::Pos::FIXED_SHADE::X_REF && P::TILT == bdl::Pos::FIXED_SHADE::TILT);
    const float X = realValue(ctx, v, P::X), Y = realValue(ctx, v, P::Y), Z = realValue(ctx, v, P::Z);
    const float sh = realValue(ctx, v, P::HEIGHT), sw = realValue(ctx, v, P::WIDTH);
    const float A = realValue(ctx, v, P::AZIMUTH) * kDegToRad, T = realValue(ctx, v, P::TILT) * kDegToRad;
    const float sA = std::sin(A), cA = std::cos(A), sT = std::sin(T), cT = std::cos(T);
    // This is the wall transform of POLYXFORM written out for the corner at height sh. At azimuth
    // 0 and tilt 90 it lies straight above the reference point, at Z + sh; at tilt 0 the plate is
    // flat and reaches toward -Y.
    const Vec p1{X - sh * cT * sA, Y - sh * cT * cA, Z + sh * sT};
    std::array<Vec, 4> c{{p1, {X, Y, Z}, {X - sw * cA, Y + sw * sA, Z}, {p1.x - sw * cA, p1.y + sw * sA, p1.z}}};
    // A fixed shade is further moved and turned about the reference point of the first
    // BUILD_PARAMETERS component, when there is one; a building shade keeps its coordinates.
    if (kind == FIXED_SHADE && ctx.command(BUILD_PARAMETERS).componentCount() > 0) {
        const std::int32_t b = valuesInForceAt(ctx, ctx.command(BUILD_PARAMETERS).firstComponent(), BUILD_PARAMETERS);
        namespace BP = bdl::Pos::BUILD_PARAMETERS;
        const float B = realValue(ctx, b, BP::AZIMUTH) * kDegToRad, x0 = realValue(ctx, b, BP::X_REF),
                    y0 = realValue(ctx, b, BP::Y_REF);
        const float sB = std::sin(B), cB = std::cos(B);
        // The right side is built whole before it is assigned, so the new y still uses the old x.
        // The turn runs opposite to that of the space and floor groups: at 90 degrees a point 1
        // east of the reference becomes (0, 1).
        for (Vec& q : c)
            q = {(q.x - x0) * cB - (q.y - y0) * sB, (q.y - y0) * cB + (q.x - x0) * sB, q.z};
    }
    // Used without a check here: GEOMXFORM has already found this position to be above 0.
    const std::int32_t main = ctx.ia.i32(block + geomheader::kMain);
    putQuad(ctx, main, c);
    totals.words += kQuadWords;
    totals.polygons += 1;
}

} // namespace

namespace {

// One group's origin and azimuth.
void placeGroup(float (&origin)[3], float& sine, float& cosine, float x, float y, float z, float a)
{
    // Sine and cosine are worked out once per group, so the vertex loop needs only products and
    // sums.
    origin[0] = x;
    origin[1] = y;
    origin[2] = z;
    sine = std::sin(a);
    cosine = std::cos(a);
}

} // namespace

void XformParams::floor(float x, float y, float z, float a)
{
    float o[3];
    placeGroup(o, sinF, cosF, x, y, z, a);
    FX = o[0], FY = o[1], FZ = o[2];
}

void XformParams::space(float x, float y, float z, float a)
{
    float o[3];
    placeGroup(o, sinS, cosS, x, y, z, a);
    SX = o[0], SY = o[1], SZ = o[2];
}

// Takes its angles in radians, as the other groups do; the tilt is counted from the horizontal, so
// 90 degrees is an upright wall.
void XformParams::wall(float x, float y, float z, float a, float t)
{
    float o[3];
    placeGroup(o, sinA, cosA, x, y, z, a);
    WX = o[0], WY = o[1], WZ = o[2];
    sinT = std::sin(t);
    cosT = std::cos(t);
}

namespace {

// VALSET for the vertex words: the four markers lie in one narrow band of
// words, so a coordinate outside it is told set by one comparison.
constexpr std::uint32_t kMarkLow =
    std::min({static_cast<std::uint32_t>(kMarkRequired), static_cast<std::uint32_t>(kMarkUnused),
        static_cast<std::uint32_t>(kMarkNoDefault), static_cast<std::uint32_t>(kMarkSimCalc)});
constexpr std::uint32_t kMarkHigh =
    std::max({static_cast<std::uint32_t>(kMarkRequired), static_cast<std::uint32_t>(kMarkUnused),
        static_cast<std::uint32_t>(kMarkNoDefault), static_cast<std::uint32_t>(kMarkSimCalc)});
inline bool coordinateSet(Word w)
{
    // The unsigned subtraction wraps words below the band to large numbers, so one comparison
    // covers both sides. Only a word inside the band needs the exact test.
    return static_cast<std::uint32_t>(w) - kMarkLow > kMarkHigh - kMarkLow || VALSET(w);
}

// The vertices from one level, the level fixed for the whole loop.
template <int level> void transformFrom(const XformParams& p, WordsOut v, int n, float zOffset)
{
    for (int i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(kVertexWords * i);
        float x = REALVIEW(v[at]), y = REALVIEW(v[at + 1]), z = REALVIEW(v[at + 2]);
        // An unset z counts as 0, so a polygon given by x and y alone lies in its own plane.
        // POLYXFORM has already checked x and y.
        if (!coordinateSet(v[at + 2]))
            z = 0.0f;
        if constexpr (level == kLevelOpening) {
            x += p.OX;
            y += p.OY;
            z -= zOffset;
        }
        if constexpr (level <= kLevelWall) {
            // For an upright wall at azimuth 0 the local point (2, 3, 0) becomes (WX - 2, WY, WZ +
            // 3). All three results need the old x, y and z, which are therefore replaced only
            // afterwards.
            const float x1 = p.WX - x * p.cosA - y * p.cosT * p.sinA + z * p.sinT * p.sinA;
            const float y1 = p.WY + x * p.sinA - y * p.cosT * p.cosA + z * p.sinT * p.cosA;
            const float z1 = p.WZ + y * p.sinT + z * p.cosT;
            x = x1;
            y = y1;
            z = z1;
        }
        if constexpr (level <= kLevelSpace) {
            // The azimuth turns clockwise seen from above: at 90 degrees the point (1, 0) goes to
            // (0, -1) before the origin is added. Height is only shifted.
            const float x1 = p.SX + x * p.cosS + y * p.sinS;
            const float y1 = p.SY - x * p.sinS + y * p.cosS;
            x = x1;
            y = y1;
            z += p.SZ;
        }
        // The floor group comes last and applies at every level.
        const float x1 = p.FX + x * p.cosF + y * p.sinF;
        const float y1 = p.FY - x * p.sinF + y * p.cosF;
        v[at] = realWord(x1);
        v[at + 1] = realWord(y1);
        v[at + 2] = realWord(z + p.FZ);
    }
}

} // namespace

// Checks all vertices before it moves one, so a polygon is either transformed whole or left in
// local coordinates with its incomplete vertices marked. An empty polygon counts as complete.
bool POLYXFORM(const XformParams& p, WordsOut v, int n, int level, float zOffset)
{
    // The division drops a vertex that the span holds only in part.
    n = std::clamp(n, 0, static_cast<int>(v.size()) / kVertexWords);
    bool complete = true;
    for (int i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(kVertexWords * i);
        if (!coordinateSet(v[at]) || !coordinateSet(v[at + 1])) {
            v[at] = kMarkRequired;
            complete = false;
        }
    }
    if (!complete)
        return false;
    // A level below the opening's goes through the wall as the wall's does.
    if (level == kLevelOpening)
        transformFrom<kLevelOpening>(p, v, n, zOffset);
    else if (level <= kLevelWall)
        transformFrom<kLevelWall>(p, v, n, zOffset);
    else if (level == kLevelSpace)
        transformFrom<kLevelSpace>(p, v, n, zOffset);
    else
        transformFrom<kLevelFloor>(p, v, n, zOffset);
    return true;
}

namespace {

// The origin of the values in force of the component at the block.
std::int32_t valuesOrigin(const ParsekContext& ctx, std::int32_t kind, std::int32_t block)
{
    if (block <= 0)
        return 0;
    const auto cmd = ctx.command(kind);
    // The values in force follow the header and two other runs of the same length. With 10 header
    // words and length 20 the origin is block + 50 and value i is at origin + i, for i from 1 to
    // 20.
    const std::int32_t origin = block + cmd.headerWords() + 2 * cmd.valueLength();
    // The whole run of values must fit in the array; otherwise 0 tells the caller there are none.
    return ctx.ia.contains(origin + 1, cmd.valueLength()) ? origin : 0;
}

} // namespace

std::int32_t valuesInForceAt(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    return component <= 0 ? 0 : valuesOrigin(ctx, kind, componentBlock(ctx, component, kind));
}

// Looks the block up once and keeps it with the values' origin, so that later steps need not
// search again.
ComponentAt componentAt(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    const std::int32_t block = componentBlock(ctx, component, kind);
    return {component, kind, block, component <= 0 ? 0 : valuesOrigin(ctx, kind, block)};
}

std::int32_t kindOfComponent(
    const ParsekContext& ctx, std::int32_t component, std::initializer_list<std::int32_t> kinds)
{
    // A kind owns consecutive component numbers: first 5 and count 3 cover 5..7. The count is
    // tested first, so a kind without components cannot match.
    for (const std::int32_t k : kinds) {
        const auto cmd = ctx.command(k);
        if (cmd.componentCount() > 0 && component >= cmd.firstComponent() &&
            component < cmd.firstComponent() + cmd.componentCount())
            return k;
    }
    return 0;
}

std::int32_t parentOf(ParsekContext& ctx, std::int32_t component)
{
    const auto r = gridRec<bdlkey::ComponentRow<const Word>>(std::as_const(ctx), component);
    // The parent may be stored with a minus sign, which is dropped on return; a row that is not
    // valid gives 0, no parent.
    const Word parent = r.valid() ? r.parent() : 0;
    // The most negative word has no absolute value: it names no component.
    return parent == std::numeric_limits<Word>::min() ? 0 : std::abs(parent);
}

XformParams chainOf(ParsekContext& ctx, std::int32_t kind, std::int32_t component)
{
    XformParams p;
    switch (kind) {
    case FLOOR:
        floorGroup(ctx, p, component);
        break;
    case SPACE:
        spaceChain(ctx, p, component);
        break;
    case EXTERIOR_WALL:
    case INTERIOR_WALL:
    case UNDERGROUND_WALL:
        // The parents' groups come from a chain for the wall's space, and the wall then adds its
        // own.
        p = chainOf(ctx, SPACE, parentOf(ctx, component));
        wallGroup(ctx, p, valuesInForceAt(ctx, component, kind), kind);
        break;
    case WINDOW:
    case DOOR:
        p = openingChain(ctx, component);
        break;
    // Other kinds, shades among them, get the parameters as constructed; shadeXform does its own
    // placement.
    default:
        break;
    }
    return p;
}

XformParams spaceChainIn(ParsekContext& ctx, const XformParams& floorChain, const ComponentAt& space)
{
    // Copies the floor's chain and adds the space, which spares looking up the parents again when
    // several spaces of one floor are processed.
    XformParams p = floorChain;
    spaceGroup(ctx, p, space.values);
    return p;
}

XformParams wallChainIn(ParsekContext& ctx, const XformParams& spaceChain, const ComponentAt& wall)
{
    // Likewise for the walls of one space: its space and floor groups are kept and only the wall
    // group is filled.
    XformParams p = spaceChain;
    wallGroup(ctx, p, wall.values, wall.kind);
    return p;
}

void GEOMXFORM(ParsekContext& ctx, GeometryTotals& totals, std::int32_t kind, std::int32_t component)
{
    const ComponentAt c = componentAt(ctx, component, kind);
    // The polygon is tested before the chain is built, so a component without one costs no walk
    // through its parents.
    if (c.block > 0 && ctx.ia.i32(c.block + geomheader::kMain) > 0)
        GEOMXFORM(ctx, totals, c, chainOf(ctx, kind, component));
}

void GEOMXFORM(ParsekContext& ctx, GeometryTotals& totals, const ComponentAt& c, const XformParams& chain)
{
    const std::int32_t kind = c.kind, component = c.component, block = c.block;
    // Repeated here because this overload can also be called directly with a prepared chain.
    if (block <= 0 || ctx.ia.i32(block + geomheader::kMain) <= 0)
        return;
    const std::int32_t main = ctx.ia.i32(block + geomheader::kMain);
    switch (kind) {
    case FLOOR:
        // Floor and space polygons are transformed but left out of the totals; those of walls are
        // counted.
        transformBlock(ctx, totals, chain, component, kind, main, kLevelFloor, 0.0f, false);
        return;
    case SPACE:
        transformBlock(ctx, totals, chain, component, kind, main, kLevelSpace, 0.0f, false);
        return;
    case EXTERIOR_WALL:
    case INTERIOR_WALL:
    case UNDERGROUND_WALL:
        transformBlock(ctx, totals, chain, component, kind, main, kLevelWall, 0.0f, true);
        return;
    case WINDOW:
    case DOOR:
        openingXform(ctx, totals, c, chain);
        return;
    case BUILDING_SHADE:
    case FIXED_SHADE:
        shadeXform(ctx, totals, kind, component, block);
        return;
    default:
        return;
    }
}

} // namespace parsek
