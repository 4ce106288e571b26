/*
 * Builds the local polygon blocks of floors, spaces, walls, openings and shades in the work array
 * and, except for TROMBE wall rows, hands them to GEOMXFORM with the transforms of their parents.
 * A walk goes down from floor to spaces, walls, windows and doors, each level extending the chain
 * of the level above; an update that starts lower down first builds that chain with chainOf. A
 * component's header words hold block positions: positive for a block in use, negative for one
 * kept for reuse, zero for none.
 */
#include "data/Geometry.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Storage.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "data/Polygon.h"
#include "data/SpaceData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace parsek {

namespace {

using namespace bdl::Cmd;

// The code below reads keywords as a base plus an offset, such as 12 + 9 for an exterior wall's
// polygon. These checks stop the build when the key tables move, which would otherwise make it
// read the wrong keyword without notice.
static_assert(bdl::Pos::EXTERIOR_WALL::X == 12 + 1 && bdl::Pos::EXTERIOR_WALL::POLYGON == 12 + 9);
static_assert(bdl::Pos::INTERIOR_WALL::X == 13 + 1 && bdl::Pos::INTERIOR_WALL::POLYGON == 13 + 9);
static_assert(bdl::Pos::UNDERGROUND_WALL::X == 8 + 1 && bdl::Pos::UNDERGROUND_WALL::POLYGON == 8 + 9);
static_assert(bdl::Pos::WINDOW::X == 11 + 1 && bdl::Pos::WINDOW::SETBACK == 11 + 5);
static_assert(bdl::Pos::DOOR::X == 9 + 1 && bdl::Pos::DOOR::SETBACK == 9 + 5);
static_assert(bdl::Pos::WINDOW::OVERHANG_A == 32 + 1 && bdl::Pos::WINDOW::RIGHT_FIN_D == 32 + 13);
static_assert(bdl::Pos::DOOR::OVERHANG_A == 14 + 1 && bdl::Pos::DOOR::RIGHT_FIN_D == 14 + 13);
static_assert(bdl::Pos::SPACE::POLYGON == 186 && bdl::Pos::FLOOR::POLYGON == 7);

// The capacity a block carries in the word before it (a block that carries
// none is taken at its present size).
std::int32_t capacityOf(const ParsekContext& ctx, std::int32_t block)
{
    const std::int32_t cap = ctx.ia.i32(block - 1);
    // The word before the block is believed only from 4 words (one vertex) up to the largest
    // polygon. Otherwise the size follows from the vertex count, clamped to the limit: 4 vertices
    // give 13 words.
    if (cap >= 4 && cap <= kMaxPolygonWords)
        return cap;
    return kVertexWords * std::clamp(ctx.ia.i32(block), 0, kMaxVertices) + 1;
}

// A new block of the capacity at next-free; returns its first word. Its
// words are zeroed unless the caller writes every one of them at once.
std::int32_t newBlock(ParsekContext& ctx, std::int32_t capacity, bool zeroed = true)
{
    // One word more than the capacity, for the capacity word itself. With next-free at 100 and 13
    // words wanted, the capacity goes to 101, the block covers 102 to 114 and next-free becomes
    // 114: it is the last word in use, not the first free one.
    STORECHK(ctx, capacity + 1);
    const std::int32_t at = ctx.ia.nextFree() + 1;
    ctx.ia[at] = capacity;
    if (zeroed)
        std::ranges::fill(ctx.ia.span(at + 1, capacity), 0);
    ctx.ia.setNextFree(at + capacity);
    return at + 1;
}

// A block of at least `need` words for the header word: the one it holds (or
// keeps for reuse) when it fits or can grow in place, else a new one. A block
// of exactly `need` words is left unzeroed when `filled`: the caller writes
// all of them.
std::int32_t blockFor(ParsekContext& ctx, std::int32_t held, std::int32_t need, bool filled = false)
{
    // The sign tells whether the block is in use, not where it is, so it is dropped here. A
    // position of 1 or less leaves no room for a capacity word and counts as no block.
    const std::int32_t block = std::abs(held);
    if (block <= 1 || !ctx.ia.contains(block - 1, 2))
        return newBlock(ctx, need, !filled);
    const std::int32_t cap = capacityOf(ctx, block);
    if (cap >= need)
        return block;
    // The block ends at next-free, so nothing lies behind it and it can be stretched. Block 102 of
    // 13 words ends at 114; a need of 19 moves next-free to 120. The added words are not cleared
    // here.
    if (block + cap - 1 == ctx.ia.nextFree()) {
        STORECHK(ctx, need - cap);
        ctx.ia.setNextFree(block + need - 1);
        ctx.ia[block - 1] = need;
        return block;
    }
    return newBlock(ctx, kMaxPolygonWords);
}

// Reserves a four-vertex block for a shading device and sets the vertex count, not the
// coordinates. The negative abs keeps an unwanted header negative however often the update is
// repeated, where a plain minus would bring the block back into use.
void quadBlock(ParsekContext& ctx, std::int32_t& header, bool wanted)
{
    if (!wanted) {
        header = -std::abs(header); // kept for a later update
        return;
    }
    header = blockFor(ctx, header, kRevealBlockWords);
    ctx.ia[header] = 4;
}

// The local polygon of a floor, space or wall: from its POLYGON when set,
// else the rectangle of its extents; then the transform through the chain
// given (none: no transform).
void localPolygon(ParsekContext& ctx, GeometryTotals& totals, const ComponentAt& c, std::int32_t polygonPos,
    std::int32_t yPos, std::int32_t xPos, const XformParams* chain)
{
    const std::int32_t block = c.block, v = c.values;
    if (block <= 0 || v <= 0)
        return;
    std::int32_t main = ctx.ia.i32(block + geomheader::kMain);
    const Word polygon = ctx.ia.i32(v + polygonPos);
    const std::int32_t polygonBlock = VALSET(polygon) && polygon > 0 ? SYMCOMP(ctx, POLYGON, polygon) : 0;
    if (polygonBlock > 0) {
        const auto cmd = ctx.command(POLYGON);
        // The vertex count is the word after the polygon component's first; the vertices start
        // past its header words and twice the value length. With 10 and 120 that is polygonBlock +
        // 251.
        POLYSET(ctx, ctx.ia.i32(polygonBlock + 1), 0, 0, polygonBlock + cmd.headerWords() + 2 * cmd.valueLength() + 1,
            main);
    } else {
        POLYSET(ctx, 2, ctx.ia.i32(v + yPos), ctx.ia.i32(v + xPos), 0, main);
    }
    ctx.ia[block + geomheader::kMain] = main;
    if (main > 0 && chain)
        GEOMXFORM(ctx, totals, c, *chain);
}

// The components of each kind grouped by their parent, each group in command
// order; a kind is grouped in one pass on its first use, so that a walk of the
// whole model does not scan every child row once for each parent.
class Family
{
public:
    // The kinds a walk asks for: a floor's spaces, a space's walls, a wall's
    // openings.
    enum Kind : std::size_t { kSpaces, kExteriorWalls, kInteriorWalls, kUndergroundWalls, kWindows, kDoors };
    // Listed in the order of Kind, whose values index both this array and the groups; the two
    // lists must change together.
    static constexpr std::array<std::int32_t, 6> kKinds{
        SPACE, EXTERIOR_WALL, INTERIOR_WALL, UNDERGROUND_WALL, WINDOW, DOOR};

    explicit Family(ParsekContext& ctx) : m_ctx(ctx) { }

    template <class F> void forEachChild(Kind kind, std::int32_t parent, F f)
    {
        std::optional<ChildrenOf>& children = m_byKind[kind];
        // Filled once and then kept, so a Family must not outlive a change to the components or
        // their parents. The entry points that walk children make a new one for each call.
        if (!children)
            children.emplace(m_ctx, kKinds[kind]);
        for (const std::int32_t c : children->of(parent))
            f(c);
    }

private:
    ParsekContext& m_ctx;
    // A group being walked stays where it is when another kind is added.
    std::array<std::optional<ChildrenOf>, kKinds.size()> m_byKind;
};

// Writes up to two daylight reference points of a space, each as three coordinates and a view
// azimuth in radians. It needs DAYLIGHTING to be a symbol with ordinal 1 and the first point to be
// fully set; otherwise existing records stay as they are.
void referencePoints(ParsekContext& ctx, Family& family, std::int32_t space, std::int32_t block, std::int32_t v)
{
    namespace S = bdl::Pos::SPACE;
    const Word daylighting = ctx.ia[v + S::DAYLIGHTING];
    if (!VALSET(daylighting) || daylighting <= 0 || daylighting > ctx.tables.symbolControl[0] ||
        symbolAt(ctx, daylighting).ordinal() != 1)
        return;
    const auto allSet = [&](std::int32_t k) {
        return VALSET(ctx.ia[v + k]) && VALSET(ctx.ia[v + k + 1]) && VALSET(ctx.ia[v + k + 2]);
    };
    if (!allSet(S::LIGHT_REF_POINT1))
        return;
    XformParams p;
    const std::int32_t floor = parentOf(ctx, space);
    const std::int32_t f = floor > 0 ? valuesInForceAt(ctx, floor, FLOOR) : 0;
    namespace F = bdl::Pos::FLOOR;
    const float floorAzimuth = realValue(ctx, f, F::AZIMUTH) * kDegToRad;
    const float spaceAzimuth = realValue(ctx, v, S::AZIMUTH);
    p.space(realValue(ctx, v, S::X), realValue(ctx, v, S::Y), realValue(ctx, v, S::Z), spaceAzimuth * kDegToRad);
    if (f > 0)
        p.floor(realValue(ctx, f, F::X), realValue(ctx, f, F::Y), realValue(ctx, f, F::Z), floorAzimuth);

    float view = 0.0f;
    if (VALSET(ctx.ia[v + S::VIEW_AZIMUTH])) {
        view = (realValue(ctx, v, S::VIEW_AZIMUTH) + spaceAzimuth) * kDegToRad + floorAzimuth;
    } else {
        // Without a VIEW-AZIMUTH the first exterior wall with a window decides, plus a quarter
        // turn: a wall at 180 in a space turned 20 on a floor turned 30 gives 180 + 20 + 90 + 30 =
        // 320 degrees, held in radians. With no such wall the view stays 0.
        bool found = false;
        family.forEachChild(Family::kExteriorWalls, space, [&](std::int32_t wall) {
            if (found)
                return;
            bool hasWindow = false;
            family.forEachChild(Family::kWindows, wall, [&](std::int32_t) { hasWindow = true; });
            if (!hasWindow)
                return;
            const std::int32_t w = valuesInForceAt(ctx, wall, EXTERIOR_WALL);
            view = (realValue(ctx, w, bdl::Pos::EXTERIOR_WALL::AZIMUTH) + spaceAzimuth) * kDegToRad + kHalfPi +
                floorAzimuth;
            found = true;
        });
    }
    const auto place = [&](int header, std::int32_t k) {
        std::int32_t rec = ctx.ia.i32(block + header);
        if (rec <= 0) {
            STORECHK(ctx, kRefPointWords);
            rec = ctx.ia.nextFree() + 1;
            ctx.ia.setNextFree(rec + kRefPointWords - 1);
            ctx.ia[block + header] = rec;
        }
        // The coordinates are copied afresh at each update since POLYXFORM works on them in place;
        // otherwise a second update would transform them twice.
        for (int i = 0; i < 3; ++i)
            ctx.ia[rec + i] = ctx.ia[v + k + i];
        POLYXFORM(p, ctx.ia.span(rec, 3), 1, kLevelSpace, 0.0f);
        ctx.ia.setF32(rec + 3, view);
    };
    place(geomheader::kRefPoint1, S::LIGHT_REF_POINT1);
    if (allSet(S::LIGHT_REF_POINT2))
        place(geomheader::kRefPoint2, S::LIGHT_REF_POINT2);
}

} // namespace

void POLYSET(ParsekContext& ctx, int n, Word yExtent, Word xExtent, std::int32_t source, std::int32_t& block)
{
    // Settled before any storage is touched: a zero need leaves the block and its position alone.
    // A source that does not lie wholly inside the work array also counts as nothing to build.
    std::int32_t need = 0;
    if (n == 2 && VALSET(yExtent) && VALSET(xExtent))
        need = kRevealBlockWords;
    else if (n >= 3 && n <= kMaxVertices && source > 0 && ctx.ia.contains(source, kVertexWords * n))
        need = kVertexWords * n + 1;
    if (need == 0)
        return;
    block = blockFor(ctx, block, need, true);
    if (n == 2) {
        const float h = REALVIEW(yExtent), w = REALVIEW(xExtent);
        // Four vertices from the upper left, anticlockwise in the local x-y plane, with z 0. A
        // height of 3 and a width of 5 give (0,3), (0,0), (5,0), (5,3).
        const float v[12] = {0, h, 0, 0, 0, 0, w, 0, 0, w, h, 0};
        const WordsOut out = ctx.ia.span(block, kRevealBlockWords);
        out[0] = 4;
        for (std::size_t i = 0; i < 12; ++i)
            out[1 + i] = realWord(v[i]);
        return;
    }
    ctx.ia[block] = n;
    const WordsOut out = ctx.ia.span(block + 1, kVertexWords * n);
    std::ranges::copy(std::as_const(ctx.ia).span(source, kVertexWords * n), out.begin());
    ZEROMARKS(out, kVertexWords * n);
}

namespace {

void openingUpdate(ParsekContext& ctx, GeometryTotals& totals, std::int32_t component, std::int32_t kind,
    const XformParams* wallChain);

// Builds a wall's polygon, then its windows and doors. The wall's chain is made once from the
// space's and passed down, so the openings need not climb back up through their parents.
void wallWalk(ParsekContext& ctx, Family& family, GeometryTotals& totals, std::int32_t component, std::int32_t kind,
    const XformParams& spaceChain)
{
    const std::int32_t K = wallBase(kind);
    // A TROMBE wall row gets its local polygon only.
    const bool own = kind == EXTERIOR_WALL || kind == INTERIOR_WALL || kind == UNDERGROUND_WALL;
    if (!own) {
        localPolygon(ctx, totals, componentAt(ctx, component, EXTERIOR_WALL), K + 9, K + 4, K + 5, nullptr);
        return;
    }
    const ComponentAt wall = componentAt(ctx, component, kind);
    const XformParams chain = wallChainIn(ctx, spaceChain, wall);
    localPolygon(ctx, totals, wall, K + 9, K + 4, K + 5, &chain);
    if (kind == UNDERGROUND_WALL)
        return;
    family.forEachChild(
        Family::kWindows, component, [&](std::int32_t c) { openingUpdate(ctx, totals, c, WINDOW, &chain); });
    family.forEachChild(
        Family::kDoors, component, [&](std::int32_t c) { openingUpdate(ctx, totals, c, DOOR, &chain); });
}

// Handles a space from its own polygon to the walls of the three kinds, which get the space's
// chain, and then the reference points. The last step reads the walls' keyword values, not the
// blocks just built.
void spaceWalk(
    ParsekContext& ctx, Family& family, GeometryTotals& totals, std::int32_t component, const XformParams& floorChain)
{
    const ComponentAt space = componentAt(ctx, component, SPACE);
    const XformParams chain = spaceChainIn(ctx, floorChain, space);
    localPolygon(ctx, totals, space, bdl::Pos::SPACE::POLYGON, bdl::Pos::SPACE::DEPTH, bdl::Pos::SPACE::WIDTH, &chain);
    for (const Family::Kind walls : {Family::kExteriorWalls, Family::kInteriorWalls, Family::kUndergroundWalls}) {
        const std::int32_t kind = Family::kKinds[walls];
        family.forEachChild(walls, component, [&](std::int32_t c) { wallWalk(ctx, family, totals, c, kind, chain); });
    }
    if (space.block > 0 && space.values > 0)
        referencePoints(ctx, family, component, space.block, space.values);
}

void parentWalk(ParsekContext& ctx, Family& family, GeometryTotals& totals, std::int32_t component)
{
    const XformParams chain = chainOf(ctx, FLOOR, component);
    localPolygon(ctx, totals, componentAt(ctx, component, FLOOR), bdl::Pos::FLOOR::POLYGON, bdl::Pos::FLOOR::DEPTH,
        bdl::Pos::FLOOR::WIDTH, &chain);
    family.forEachChild(Family::kSpaces, component, [&](std::int32_t c) { spaceWalk(ctx, family, totals, c, chain); });
}

} // namespace

void GEOMWALL(ParsekContext& ctx, GeometryTotals& totals, std::int32_t component, std::int32_t kind)
{
    Family family(ctx);
    wallWalk(ctx, family, totals, component, kind, chainOf(ctx, SPACE, parentOf(ctx, component)));
}

void GEOMOPEN(ParsekContext& ctx, GeometryTotals& totals, std::int32_t component, std::int32_t kind)
{
    openingUpdate(ctx, totals, component, kind, nullptr);
}

namespace {

// An opening's polygon blocks, transformed through its wall's chain (made
// here when not given).
void openingUpdate(
    ParsekContext& ctx, GeometryTotals& totals, std::int32_t component, std::int32_t kind, const XformParams* wallChain)
{
    const ComponentAt opening = componentAt(ctx, component, kind);
    const std::int32_t block = opening.block, v = opening.values;
    if (block <= 0 || v <= 0)
        return;
    const std::int32_t base = openingBase(kind), L = deviceBase(kind);
    const Word h = ctx.ia.i32(v + base + 3), w = ctx.ia.i32(v + base + 4);
    const float s = realValue(ctx, v, base + 5);
    // The header words from the main polygon's to the reveals', marked
    // written once.
    const WordsOut words = ctx.ia.span(block + geomheader::kMain, geomheader::kReveals - geomheader::kMain + 1);
    const auto header = [&](int k) -> Word& { return words[static_cast<std::size_t>(k - geomheader::kMain)]; };
    std::int32_t main = header(geomheader::kMain);
    POLYSET(ctx, 2, h, w, 0, main);
    header(geomheader::kMain) = main;
    if (main <= 0)
        return;
    std::int32_t inPlane = header(geomheader::kInPlane);
    // A setback calls for a second rectangle of the same size. Without one, the block of an
    // earlier update is set aside by its sign, for blockFor to find again.
    if (s > 0.0f)
        POLYSET(ctx, 2, h, w, 0, inPlane);
    else
        inPlane = -std::abs(inPlane);
    header(geomheader::kInPlane) = inPlane;
    // A device is wanted when both of its tested values are above zero; for a window's overhang
    // those are positions 35 and 36.
    const auto both = [&](int a, int b) { return realValue(ctx, v, a) > 0.0f && realValue(ctx, v, b) > 0.0f; };
    std::int32_t device = header(geomheader::kOverhang);
    quadBlock(ctx, device, both(L + 3, L + 4));
    header(geomheader::kOverhang) = device;
    device = header(geomheader::kLeftFin);
    quadBlock(ctx, device, both(L + 8, L + 9));
    header(geomheader::kLeftFin) = device;
    device = header(geomheader::kRightFin);
    quadBlock(ctx, device, both(L + 12, L + 13));
    header(geomheader::kRightFin) = device;
    std::int32_t reveals = header(geomheader::kReveals);
    if (s > 0.0f) {
        // The three reveal blocks are one block of 39 words, kept for reuse.
        const std::int32_t held = std::abs(reveals);
        // Reused just when its capacity word says exactly 39, that is 3 times 13, so a block of
        // another size is not cut into three. A header of -501 leads to block 501 with its
        // capacity at 500.
        const bool kept = held > 1 && ctx.ia.contains(held - 1, 3 * kRevealBlockWords + 1) &&
            ctx.ia.i32(held - 1) == 3 * kRevealBlockWords;
        reveals = kept ? held : newBlock(ctx, 3 * kRevealBlockWords);
    } else {
        reveals = -std::abs(reveals);
    }
    header(geomheader::kReveals) = reveals;
    // Comes last, when the header words above have their final values. During a walk the wall's
    // chain is at hand; a single opening has to build its own.
    if (wallChain)
        GEOMXFORM(ctx, totals, opening, *wallChain);
    else
        GEOMXFORM(ctx, totals, opening, chainOf(ctx, kind, component));
}

} // namespace

void GEOMSPACE(ParsekContext& ctx, GeometryTotals& totals, std::int32_t component)
{
    Family family(ctx);
    spaceWalk(ctx, family, totals, component, chainOf(ctx, FLOOR, component > 0 ? parentOf(ctx, component) : 0));
}

void GEOMPARENT(ParsekContext& ctx, GeometryTotals& totals, std::int32_t component)
{
    Family family(ctx);
    parentWalk(ctx, family, totals, component);
}

// Reads no POLYGON and visits no children: the polygon is the rectangle of the extents at values 9
// and 10.
void GEOMOTHER(ParsekContext& ctx, GeometryTotals& totals, std::int32_t component, std::int32_t kind)
{
    const std::int32_t block = componentBlock(ctx, component, kind);
    const std::int32_t v = valuesInForceAt(ctx, component, kind);
    if (block <= 0 || v <= 0)
        return;
    std::int32_t main = ctx.ia.i32(block + geomheader::kMain);
    POLYSET(ctx, 2, ctx.ia.i32(v + 9), ctx.ia.i32(v + 10), 0, main);
    ctx.ia[block + geomheader::kMain] = main;
    if (main > 0)
        GEOMXFORM(ctx, totals, kind, component);
}

GeometryTotals GEOMALL(ParsekContext& ctx)
{
    GeometryTotals totals;
    Family family(ctx);
    const auto each = [&](std::int32_t kind, auto f) {
        const auto cmd = ctx.command(kind);
        for (std::int32_t c = 0; c < cmd.componentCount(); ++c)
            f(cmd.firstComponent() + c);
    };
    // Spaces, walls and openings are reached through their parents, so a space that belongs to no
    // floor is not updated here.
    each(FLOOR, [&](std::int32_t c) { parentWalk(ctx, family, totals, c); });
    for (const std::int32_t kind : {BUILDING_SHADE, FIXED_SHADE})
        each(kind, [&](std::int32_t c) { GEOMOTHER(ctx, totals, c, kind); });
    return totals;
}

GeometryTotals geometryRequest(ParsekContext& ctx, int wholeModelFlag, std::int32_t kind, std::int32_t component)
{
    if (wholeModelFlag == 0)
        return GEOMALL(ctx);
    GeometryTotals totals;
    switch (kind) {
    case FLOOR:
        GEOMPARENT(ctx, totals, component);
        break;
    case SPACE:
        GEOMSPACE(ctx, totals, component);
        break;
    case BUILDING_SHADE:
    case FIXED_SHADE:
        GEOMOTHER(ctx, totals, component, kind);
        break;
    case EXTERIOR_WALL:
    case INTERIOR_WALL:
    case UNDERGROUND_WALL:
    case TROMBE_WALL_NV:
        GEOMWALL(ctx, totals, component, kind);
        break;
    case WINDOW:
    case DOOR:
        GEOMOPEN(ctx, totals, component, kind);
        break;
    // A kind not listed above changes nothing and returns the totals as they were created.
    default:
        break;
    }
    return totals;
}

} // namespace parsek
