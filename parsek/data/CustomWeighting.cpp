/*
 * Derives the custom weighting factors of one space from a model of its room. WFMAIN drives the
 * work: WFDATA turns walls, windows and doors into surface records and shares the absorbed solar
 * among them, WFMAIN tests whether the room qualifies and adds a furniture record, and fitRoom
 * fits coefficients for each load type and packs them into the block. The wall builders add to
 * common running totals in WfSpaceData, which solarDistribution needs complete, so it runs after
 * them. Records are known by their index, so their order must not change once visibility pairs
 * refer to them, and the furniture record has to come last.
 */
#include "data/CustomWeighting.h"
#include "control/HeaderWords.h"

#include "data/Layers.h"
#include "data/physics/MatrixLU.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/KeywordValues.h"
#include "control/PolygonSums.h"
#include "control/Tables.h"
#include "control/Words.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace parsek {

namespace {

namespace Cmd = bdl::Cmd;
namespace Pos = bdl::Pos;

constexpr float kFilm = 0.68f; // standard inside film resistance
constexpr float kRRAD = 1.111f;
// This equals the standard film of 0.68 with the radiative part taken out: 1 / (1 / 0.68 - 1 /
// 1.111) is about 1.753, the result of convectiveFilm(kFilm).
constexpr float kRCON = 1.753f;
constexpr float kOutsideFilm = 0.33f;
// The floor for areas and the two below for resistance and conductance keep later divisions finite
// when the input is zero or tiny.
constexpr float kMinArea = 0.01f;
constexpr float kMinResistance = 0.05f;
constexpr float kMinGlassConductance = 0.001f;
constexpr float kSIConductance = 5.67446f; // W/m2-K to Btu/h-ft2-F
constexpr float kFloorSolarShare = 0.6f;
constexpr float kFurnitureRCON = 1.7f;
constexpr int kGlassLibraryKind = 47; // the glass library record

// Glass library record and GLASS-TYPE value positions.
constexpr int kPanes = 17, kPaneAbsorptance = 86, kPaneStride = 11, kGlassReflectance = 131, kOutsideConvective = 159,
              kOutsideRadiative = 160, kInsideFilm = 161, kGlassU = 162;
constexpr int kGlassLibrary = 2, kGlassCoefficients = 3, kGlassU4 = 4;
constexpr int kConstructionU = 5;

// Values in force of a component, references as ordinals, English units.
struct Values
{
    // Positions are 1-based as in the keyword tables. An unset or out-of-range value reads as 0,
    // so a caller whose default is something else, such as a multiplier of 1, must test set()
    // first.
    std::vector<Word> v;
    bool set(int k) const
    {
        return k >= 1 && k <= static_cast<int>(v.size()) && VALSET(v[static_cast<std::size_t>(k - 1)]);
    }
    float f(int k) const { return set(k) ? REALVIEW(v[static_cast<std::size_t>(k - 1)]) : 0.0f; }
    std::int32_t ord(int k) const { return set(k) ? v[static_cast<std::size_t>(k - 1)] : 0; }
};

Values valuesOf(ParsekContext& ctx, std::int32_t component, int kind)
{
    // A missing component gives an empty set whose values all read as 0, which lets callers look
    // up an unresolved reference without a test of their own.
    if (component <= 0)
        return {};
    return {resolvedValues(ctx, component, kind)};
}

// The component of kind with the given ordinal (0 when there is none).
std::int32_t componentOf(ParsekContext& ctx, int kind, std::int32_t ordinal)
{
    const auto cmd = ctx.command(kind);
    if (ordinal < 1 || ordinal > cmd.componentCount())
        return 0;
    return cmd.firstComponent() + ordinal - 1;
}

std::int32_t parentOf(ParsekContext& ctx, std::int32_t component)
{
    const ComponentRec rec = componentRec(ctx, component);
    return rec.valid() ? std::abs(rec.parent()) : 0;
}

// Calls f(component) for every component of kind whose parent is parent.
template <class F> void forChildren(ParsekContext& ctx, int kind, std::int32_t parent, F f)
{
    // The whole kind is scanned for each parent. Components without a block are passed over, so f
    // can rely on one.
    const auto cmd = ctx.command(kind);
    for (std::int32_t i = 0; i < cmd.componentCount(); ++i) {
        const std::int32_t c = cmd.firstComponent() + i;
        if (parentOf(ctx, c) == parent && componentBlock(ctx, c, kind) > 0)
            f(c);
    }
}

std::int32_t header(ParsekContext& ctx, std::int32_t component, int kind, int k)
{
    // A missing block or word reads as 0, which callers take as no response data or as the plain
    // wall class.
    const std::int32_t block = componentBlock(ctx, component, kind);
    return block > 0 && ctx.ia.contains(block + k) ? ctx.ia.i32(block + k) : 0;
}

// The area of a POLYGON component: half the length of the vector sum of
// the cross products of successive vertices.
float polygonArea(ParsekContext& ctx, std::int32_t ordinal)
{
    const Values p = valuesOf(ctx, componentOf(ctx, Cmd::POLYGON, ordinal), Cmd::POLYGON);
    std::vector<std::array<double, 3>> v;
    // Vertices are read in threes up to the first one without x or y; a missing z counts as 0.
    for (int k = 1; k + 2 <= static_cast<int>(p.v.size()) && p.set(k) && p.set(k + 1); k += 3)
        v.push_back({p.f(k), p.f(k + 1), p.set(k + 2) ? p.f(k + 2) : 0.0});
    return static_cast<float>(polygonSums<double>(v).area());
}

// A construction's thermal description on a surface record: layered
// constructions (response factors) get IMP and the convective film from
// their record's film resistance; returns true when layered.
struct Construction
{
    bool layered = false;
    float U = 0.0f;
    float film = kFilm;
    std::int32_t ordinal = 0;
};

// Besides returning the description, this stores the response series of a layered construction in
// the room, keyed by its ordinal. Each early return leaves a plain construction, described by its
// U value if it has one and by the standard film.
Construction constructionOf(ParsekContext& ctx, WfSpaceData& d, std::int32_t ordinal)
{
    Construction c;
    c.ordinal = ordinal;
    const std::int32_t component = componentOf(ctx, Cmd::CONSTRUCTION, ordinal);
    if (component == 0)
        return c;
    c.U = valuesOf(ctx, component, Cmd::CONSTRUCTION).f(kConstructionU);
    // The response record (header word 1 its position) of a construction
    // with response-factor terms (header word 2).
    const ResponseSeries first(ctx.ia, header(ctx, component, Cmd::CONSTRUCTION, constructionheader::kResponseData));
    const std::int32_t terms = header(ctx, component, Cmd::CONSTRUCTION, constructionheader::kTerms);
    if (first.u() <= 1 || terms <= 0 || !ctx.ia.contains(first.u(), 7))
        return c;
    // The first record must lie wholly inside the array before anything behind it is read, because
    // the second series is located from its length.
    if (!first.termsInRange() || !ctx.ia.contains(first.u(), first.words() + 1))
        return c;
    c.layered = true;
    const float f = ctx.ia.f32(first.film());
    // Only a film resistance above 0 and up to 1 is accepted; otherwise 0.68 applies. The upper
    // bound also keeps convectiveFilm positive, since that needs a value below 1.111.
    c.film = f > 0.0f && f <= 1.0f ? f : kFilm;
    // A construction shared by several surfaces is stored once. If its second series is unusable,
    // an empty entry is stored and the construction still counts as layered.
    if (!d.room.constructions.contains(ordinal)) {
        // The series without the inside film follows the first record.
        const ResponseSeries second = first.second();
        ConstructionSeries s;
        if (ctx.ia.contains(second.u(), 6)) {
            const std::int32_t m2 = second.storedTerms();
            if (m2 > 0 && second.termsInRange() && second.whole()) {
                // The ratio is taken over as it stands, while the X, Y and Z terms go through the
                // unit conversion when the unit system is not 0.
                s.CR = ctx.ia.f32(second.ratio());
                for (int i = 0; i < m2; ++i) {
                    s.X.push_back(ctx.ia.f32(second.triple(i)));
                    s.Y.push_back(ctx.ia.f32(second.triple(i) + 1));
                    s.Z.push_back(ctx.ia.f32(second.triple(i) + 2));
                }
                if (ctx.tables.unitSystem[0] != 0)
                    for (auto* series : {&s.X, &s.Y, &s.Z})
                        for (float& t : *series) {
                            Word w = realWord(t);
                            UNITCONV(ctx, WordsOut(&w, 1), bdlkey::UnitDirection::ToMetric, 6, 1);
                            t = REALVIEW(w);
                        }
            }
        }
        d.room.constructions.emplace(ordinal, std::move(s));
    }
    return c;
}

// The combined film is convection and radiation side by side, so the radiative conductance is
// subtracted and the rest inverted. A film of 1.0 gives about 10.
float convectiveFilm(float film) { return 1.0f / (1.0f / film - 1.0f / kRRAD); }

// The thermal description of an exterior or underground wall: response
// factors for a layered construction, else a resistance between films
// (rfo the outside film of such a wall).
void describe(WfSurface& s, const Construction& c, float rfo)
{
    if (c.layered) {
        s.IMP = c.ordinal;
        s.RCON = convectiveFilm(c.film);
        return;
    }
    // The small addend keeps a zero U value from dividing by zero. A U of 0.5 gives 2 - 0.68 =
    // 1.32, while a U of 2 would give a negative resistance and is raised to 0.05.
    s.RVAL = std::max(kMinResistance, 1.0f / (c.U + 1.0e-5f) - kFilm);
    s.RCON = kRCON;
    s.RFO = rfo;
}

// Position class of a wall (0 wall, 1 floor, 2 ceiling; anything else counts
// as a wall) as an index of the three-class table.
int classIndex(std::int32_t positionClass) { return positionClass == 1 || positionClass == 2 ? positionClass : 0; }

// Row 0 counts every wall by class, row 1 only the layered ones; WFMAIN decides from row 1 whether
// the room can be treated.
void countClass(WfSpaceData& d, int index, bool delayed)
{
    d.NWFC[0][static_cast<std::size_t>(index)] += 1;
    if (delayed)
        d.NWFC[1][static_cast<std::size_t>(index)] += 1;
}

// The resistance and inward share of absorbed solar of a window's glass.
struct Glass
{
    float RVAL = kMinResistance;
    float reflectance = 0.0f;
    float inward = 0.0f;
    bool counts = false; // glass by coefficients or a library glass with panes
};

// Glass is described either by its coefficients or by a library record; the coefficients win when
// both are present. The inward share is the part of the solar absorbed in the glass that reaches
// the room.
Glass glassOf(ParsekContext& ctx, std::int32_t glassTypeOrdinal, float rfo)
{
    Glass g;
    const Values gt = valuesOf(ctx, componentOf(ctx, Cmd::GLASS_TYPE, glassTypeOrdinal), Cmd::GLASS_TYPE);
    if (gt.set(kGlassCoefficients)) {
        const float s = gt.f(kGlassCoefficients);
        const float u = gt.f(kGlassU4);
        g.RVAL = std::max(kMinResistance, 1.0f / (u + 1.0e-9f) - kFilm);
        g.reflectance = 0.5f - 0.35f * s;
        // For s = 1 the reflectance is 0.15, and with u above 0.7 the inward share is (0.7 - 0.55)
        // * 0.33, about 0.05. At u of 0.7 or less the share is a fixed 0.075.
        g.inward = u <= 0.7f ? 0.075f : (0.7f - 0.55f * s) * kOutsideFilm;
        g.counts = true;
        return g;
    }
    const Values lib = valuesOf(ctx, componentOf(ctx, kGlassLibraryKind, gt.ord(kGlassLibrary)), kGlassLibraryKind);
    const float hOut = lib.f(kOutsideConvective) + lib.f(kOutsideRadiative);
    const float hIn = lib.f(kInsideFilm);
    const float u = lib.f(kGlassU);
    float c = 0.0f;
    // Taking both film resistances off the overall one leaves the glass alone. It is computed only
    // when all three conductances are positive.
    if (u > 0.0f && hOut > 0.0f && hIn > 0.0f)
        c = 1.0f / (1.0f / u - 1.0f / hOut - 1.0f / hIn);
    // The negated comparison also catches a NaN, which a plain less-than test would let through. A
    // missing library record ends here too, with the smallest conductance and hence a very high
    // resistance.
    if (!(c >= kMinGlassConductance) || !std::isfinite(c))
        c = kMinGlassConductance;
    g.RVAL = std::max(kMinResistance, kSIConductance / c);
    g.reflectance = lib.f(kGlassReflectance);
    const int panes = static_cast<int>(lib.f(kPanes));
    g.counts = panes != 0;
    for (int p = 1; p <= panes; ++p) {
        // The panes are spread evenly over the glass resistance, and each pane's absorbed part
        // flows inward in proportion to the resistance outside it. With two panes, RVAL 1 and rfo
        // 0.33 the total is 2.01, so the outer pane passes 0.33 / 2.01 = 0.16 and the inner one
        // 1.33 / 2.01 = 0.66.
        const float step = panes > 1 ? g.RVAL / static_cast<float>(panes - 1) : 0.0f;
        g.inward += ((static_cast<float>(p - 1) * step + rfo) / (rfo + g.RVAL + kFilm)) *
            lib.f(kPaneAbsorptance + kPaneStride * (p - 1));
    }
    return g;
}

// Builds the records; pairs of records that do not see each other are kept
// for the visibility matrix.
struct Builder
{
    ParsekContext& ctx;
    WfSpaceData& d;
    std::vector<std::pair<int, int>> hidden; // 0-based record pairs

    int add(const WfSurface& s)
    {
        d.room.surfaces.push_back(s);
        return static_cast<int>(d.room.surfaces.size()) - 1;
    }
    // Hold on to the index, not to this reference: a later add may move the records.
    WfSurface& rec(int i) { return d.room.surfaces[static_cast<std::size_t>(i)]; }
    void hide(int a, int b) { hidden.emplace_back(a, b); }
};

// Sets what all openings share. RVAL is left to the caller, because windows get it from their
// glass and doors from their construction.
WfSurface opening(float area, std::int32_t ist, float rfo)
{
    WfSurface s;
    s.AW = std::max(kMinArea, area);
    s.IST = ist;
    s.RFO = rfo;
    s.RCON = kRCON;
    s.RRAD = kRRAD;
    return s;
}

void exteriorWalls(Builder& bld, std::int32_t space)
{
    ParsekContext& ctx = bld.ctx;
    WfSpaceData& d = bld.d;
    namespace E = Pos::EXTERIOR_WALL;
    forChildren(ctx, Cmd::EXTERIOR_WALL, space, [&](std::int32_t wall) {
        const Values v = valuesOf(ctx, wall, Cmd::EXTERIOR_WALL);
        // An empty record reserves the wall's index before its openings are added, so they can be
        // paired with it. The finished record is written over it at the end, once the opening
        // areas are known.
        const int w = bld.add(WfSurface{});
        const float gross = v.set(E::POLYGON) ? polygonArea(ctx, v.ord(E::POLYGON)) : v.f(E::HEIGHT) * v.f(E::WIDTH);
        const float multiplier = v.set(E::MULTIPLIER) ? v.f(E::MULTIPLIER) : 1.0f;
        const float gm = gross * multiplier;
        const float qw = std::max(0.0f, v.f(E::SOLAR_FRACTION));
        const float absorptance = v.f(E::INSIDE_SOL_ABS);
        const Construction c = constructionOf(ctx, d, v.ord(E::CONSTRUCTION));
        WfSurface s;
        s.RRAD = kRRAD;
        describe(s, c, kOutsideFilm);
        const std::int32_t positionClass = header(ctx, wall, Cmd::EXTERIOR_WALL, wallheader::kSurfaceClass);
        // Codes above 5 mean a floor: 6 here, 7 for interior and 8 for underground walls. The
        // floor area and the solar shares both depend on that.
        s.IST = positionClass == 1 ? 6 : 1;
        countClass(d, classIndex(positionClass), c.layered);

        float windowArea = 0.0f, doorArea = 0.0f;
        std::vector<int> windows;
        if (positionClass >= 0 && positionClass <= 2)
            forChildren(ctx, Cmd::WINDOW, wall, [&](std::int32_t window) {
                namespace W = Pos::WINDOW;
                const Values wv = valuesOf(ctx, window, Cmd::WINDOW);
                const float wm = wv.set(W::MULTIPLIER) ? wv.f(W::MULTIPLIER) : 1.0f;
                // The window's own multiplier and the wall's both apply: a window of 10 with
                // multipliers 2 and 3 counts as 60.
                WfSurface o = opening(wm * multiplier * wv.f(W::HEIGHT) * wv.f(W::WIDTH), 4, kOutsideFilm);
                const Glass g = glassOf(ctx, wv.ord(W::GLASS_TYPE), kOutsideFilm);
                o.RVAL = g.RVAL;
                const int i = bld.add(o);
                // Wall, windows and doors of one wall lie in the same plane and cannot see each
                // other, so each new window is paired with the wall and with the windows before
                // it.
                bld.hide(w, i);
                for (const int other : windows)
                    bld.hide(other, i);
                windows.push_back(i);
                // These are sums weighted by area; solarDistribution divides them by the window
                // area to get averages.
                d.rhowt += o.AW * g.reflectance;
                d.fwt += g.inward * o.AW;
                d.atwin += o.AW;
                windowArea += o.AW;
            });
        std::vector<int> doors;
        forChildren(ctx, Cmd::DOOR, wall, [&](std::int32_t door) {
            namespace D = Pos::DOOR;
            const Values dv = valuesOf(ctx, door, Cmd::DOOR);
            if (!dv.set(D::HEIGHT) || !dv.set(D::WIDTH))
                return; // an opening without a size is no surface
            const float dm = dv.set(D::MULTIPLIER) ? dv.f(D::MULTIPLIER) : 1.0f;
            WfSurface o = opening(dv.f(D::HEIGHT) * dv.f(D::WIDTH) * dm * multiplier, 5, kOutsideFilm);
            const Construction dc = constructionOf(ctx, d, dv.ord(D::CONSTRUCTION));
            o.RVAL = std::max(kMinResistance, 1.0f / (dc.U + 1.0e-5f) - kFilm);
            doors.push_back(bld.add(o));
        });
        // Doors are paired with the wall, with all its windows and with the doors before them,
        // which covers each pair once.
        for (std::size_t k = 0; k < doors.size(); ++k) {
            const int i = doors[k];
            bld.hide(w, i);
            for (const int win : windows)
                bld.hide(win, i);
            for (std::size_t j = 0; j < k; ++j)
                bld.hide(doors[j], i);
            WfSurface& o = bld.rec(i);
            doorArea += o.AW;
        }
        // The wall's solar fraction is split by area between doors and bare wall. With a gross
        // area of 100, windows of 20, a door of 8 and a fraction of 0.4, the door gets 0.4 * 8 /
        // 80 = 0.04 and the wall 0.36.
        const float opaque = std::max(kMinArea, gm - windowArea);
        for (const int i : doors) {
            WfSurface& o = bld.rec(i);
            d.atnw += o.AW;
            // A door takes the inside absorptance of its wall.
            d.absw += o.AW * absorptance;
            o.Q = qw * o.AW / opaque;
            d.SQR += o.Q;
        }
        s.AW = std::max(kMinArea, gm - windowArea - doorArea);
        s.Q = qw * s.AW / opaque;
        d.SQR += s.Q;
        // SQ sums the fractions as entered and SQR those actually assigned to records. They can
        // part when a minimum area takes effect, for instance when windows fill the wall.
        d.SQ += qw;
        d.absw += s.AW * absorptance;
        d.atnw += s.AW;
        ++d.NOPQ;
        bld.rec(w) = s;
    });
}

bool isSunspace(ParsekContext& ctx, std::int32_t ordinal)
{
    // An ordinal that names no space gives false, since its values read as 0.
    return valuesOf(ctx, componentOf(ctx, Cmd::SPACE, ordinal), Cmd::SPACE).ord(Pos::SPACE::SUNSPACE) == 1;
}

void interiorWalls(Builder& bld, std::int32_t space, std::int32_t spaceOrdinal)
{
    ParsekContext& ctx = bld.ctx;
    WfSpaceData& d = bld.d;
    namespace I = Pos::INTERIOR_WALL;
    const Values sv = valuesOf(ctx, space, Cmd::SPACE);
    const auto cmd = ctx.command(Cmd::INTERIOR_WALL);
    // All interior walls are searched, not just the children of the space, because a wall
    // belonging to another space also bounds this one when its NEXT_TO names it. Only types 1 and
    // 2 count from that far side.
    for (std::int32_t n = 0; n < cmd.componentCount(); ++n) {
        const std::int32_t wall = cmd.firstComponent() + n;
        if (componentBlock(ctx, wall, Cmd::INTERIOR_WALL) <= 0)
            continue;
        const Values v = valuesOf(ctx, wall, Cmd::INTERIOR_WALL);
        const std::int32_t type = std::max<std::int32_t>(1, v.ord(I::INT_WALL_TYPE));
        const std::int32_t parent = parentOf(ctx, wall);
        const bool own = parent == space;
        const bool nextTo = v.ord(I::NEXT_TO) == spaceOrdinal;
        if (!(own || ((type == 1 || type == 2) && nextTo)))
            continue;
        float area = 0.0f;
        if (v.set(I::AREA))
            area = std::max(kMinArea, v.f(I::AREA));
        else if (v.set(I::POLYGON))
            area = polygonArea(ctx, v.ord(I::POLYGON));
        else
            area = v.f(I::HEIGHT) * v.f(I::WIDTH);
        const Construction c = constructionOf(ctx, d, v.ord(I::CONSTRUCTION));
        if (type == 2) {
            // An air wall is no surface but a conductance between the spaces.
            d.room.UAIW += std::max(0.001f, c.U) * area;
            continue;
        }
        // Without response factors only types 1 and 4 give a record; other types are dropped.
        if (!c.layered && type != 1 && type != 4)
            continue;
        WfSurface s;
        s.RRAD = kRRAD;
        s.RFO = kFilm;
        s.IWY = 1;
        if (c.layered) {
            s.IMP = c.ordinal;
            s.RCON = convectiveFilm(c.film);
            // Seen from the neighbouring space, a layered wall carries its ordinal with a minus
            // sign, the standard convective film on the near side and its own film on the far
            // side.
            if (!own) {
                s.RFO = c.film;
                s.RCON = kRCON;
                s.IMP = -c.ordinal;
            }
        } else {
            // Both films off the wall's resistance, but never below the floor of 0.05.
            s.RVAL = std::max(kMinResistance, 1.0f / (c.U + 1.0e-5f) - 2.0f * kFilm);
            s.RCON = kRCON;
        }
        const std::int32_t k = header(ctx, wall, Cmd::INTERIOR_WALL, wallheader::kSurfaceClass);
        int index = classIndex(k);
        // What is a floor for the owning space is a ceiling for the neighbour, so classes 1 and 2
        // change places.
        if (!own && k == 1)
            index = 2;
        else if (!own && k == 2)
            index = 1;
        s.IST = index == 1 ? 7 : 2;
        countClass(d, index, c.layered);
        // A type 4 wall is met only from its own space and enters with twice its area: 50 counts
        // as 100.
        if (type == 4)
            area *= 2.0f;
        // Each side has its own solar fraction and, further down, its own absorptance; negative
        // fractions count as 0.
        s.Q = std::max(0.0f, own ? v.f(I::SOLAR_FRACTION) : v.f(I::NEXT_TO_SOL_FRAC));
        d.SQ += s.Q;
        d.SQR += s.Q;
        // The record is added before its area is known, so that windows can be paired with its
        // index; the area is filled in after them.
        const int w = bld.add(s);

        const std::int32_t parentOrdinal = parent - ctx.command(Cmd::SPACE).firstComponent() + 1;
        // Windows in an interior wall become records only when one of its two spaces is a
        // sunspace.
        if (type == 1 && (isSunspace(ctx, parentOrdinal) || isSunspace(ctx, v.ord(I::NEXT_TO)))) {
            float windowArea = 0.0f;
            forChildren(ctx, Cmd::WINDOW, wall, [&](std::int32_t window) {
                namespace W = Pos::WINDOW;
                const Values wv = valuesOf(ctx, window, Cmd::WINDOW);
                const Glass g = glassOf(ctx, wv.ord(W::GLASS_TYPE), kFilm);
                if (!g.counts)
                    return;
                const float wm = wv.set(W::MULTIPLIER) ? wv.f(W::MULTIPLIER) : 1.0f;
                WfSurface o = opening(wv.f(W::HEIGHT) * wv.f(W::WIDTH) * wm, -4, kFilm);
                o.RVAL = g.RVAL;
                const int i = bld.add(o);
                bld.hide(w, i);
                // The reflectance weighs the window's own area.
                d.rhowt += o.AW * g.reflectance;
                windowArea += o.AW;
            });
            area = std::max(0.001f, area - windowArea);
        }
        WfSurface& r = bld.rec(w);
        // Only type 1 is scaled by the space's wall factor, after the windows are taken off: an
        // area of 100 with windows of 20 and a factor of 0.9 gives 72.
        r.AW = std::max(kMinArea,
            type == 1 ? area * (sv.set(Pos::SPACE::INT_WALL_FACTOR) ? sv.f(Pos::SPACE::INT_WALL_FACTOR) : 1.0f) : area);
        d.atnw += r.AW;
        d.absw += r.AW * (own ? v.f(I::INSIDE_SOL_ABS) : v.f(I::NEXT_TO_SOL_ABS));
        ++d.NOPQ;
    }
}

void undergroundWalls(Builder& bld, std::int32_t space)
{
    ParsekContext& ctx = bld.ctx;
    WfSpaceData& d = bld.d;
    namespace U = Pos::UNDERGROUND_WALL;
    forChildren(ctx, Cmd::UNDERGROUND_WALL, space, [&](std::int32_t wall) {
        const Values v = valuesOf(ctx, wall, Cmd::UNDERGROUND_WALL);
        float area = 0.0f;
        if (v.set(U::AREA))
            area = v.f(U::AREA);
        else if (v.set(U::POLYGON))
            area = polygonArea(ctx, v.ord(U::POLYGON));
        else
            area = v.f(U::HEIGHT) * v.f(U::WIDTH);
        WfSurface s;
        // The multiplier applies however the area was found, also to an AREA given directly.
        s.AW = std::max(kMinArea, (v.set(U::MULTIPLIER) ? v.f(U::MULTIPLIER) : 1.0f) * area);
        d.atnw += s.AW;
        d.absw += s.AW * v.f(U::INSIDE_SOL_ABS);
        s.RRAD = kRRAD;
        s.Q = std::max(0.0f, v.f(U::SOLAR_FRACTION));
        d.SQ += s.Q;
        d.SQR += s.Q;
        const Construction c = constructionOf(ctx, d, v.ord(U::CONSTRUCTION));
        // With no outside film, the far side of a plain underground wall has a resistance of 0.
        describe(s, c, 0.0f);
        const int index = classIndex(header(ctx, wall, Cmd::UNDERGROUND_WALL, wallheader::kSurfaceClass));
        s.IST = index == 1 ? 8 : 3;
        countClass(d, index, c.layered);
        bld.add(s);
        ++d.NOPQ;
    });
}

bool isWindow(const WfSurface& s) { return s.IST == 4 || s.IST == -4; }

// Sets the share Q of the solar gain for each opaque record, scaled by FREM. Which of four rules
// applies depends on how many surfaces were given a fraction and on the sum of these. It relies on
// the totals of the wall builders and on FLRFUR being set.
void solarDistribution(ParsekContext& ctx, WfSpaceData& d, const std::array<Word, 8>& name)
{
    auto& s = d.room.surfaces;
    // The small addends avoid a division by zero in a space without windows or without opaque
    // area.
    const float rho = std::max(0.0f, d.rhowt / (d.atwin + 0.0001f));
    const float fw = d.fwt / (d.atwin + 0.0001f);
    const float a = d.absw / (d.atnw + 0.0001f);
    const float x = d.atnw + d.atwin > 0.0f ? d.atwin / (d.atnw + d.atwin) : 0.0f;
    const float temp1 = a + (1.0f - a) * fw * x;
    const float temp2 = 1.0f - (1.0f - a) * (1.0f - (1.0f - rho) * x);
    // FREM is the part of the entered solar that stays in the room. With a = 0.5, fw = 0.1, rho =
    // 0.15 and x = 0.2 it is 0.51 / 0.585 = 0.87; without windows both terms equal a and it is 1.
    d.FREM = temp2 != 0.0f ? std::min(1.0f, temp1 / temp2) : 1.0f;
    float a0 = 0.0f;
    // A fraction of exactly 0 counts as not given, so a0 is the opaque area still waiting for a
    // share.
    for (const WfSurface& r : s)
        if (!isWindow(r) && r.Q == 0.0f)
            a0 += r.AW;
    const float flrfur = d.room.FLRFUR;
    // With no fractions entered, floors take 0.6 of the gain and the other opaque surfaces 0.4,
    // each by area. A floor of 100 in a floor area of 200 gets 0.3 * FREM. Without any floor, area
    // alone decides.
    if (d.SQ == 0.0f) {
        for (WfSurface& r : s) {
            if (isWindow(r))
                continue;
            if (flrfur == 0.0f)
                r.Q = r.AW / d.atnw * d.FREM;
            else if (r.IST > 5)
                r.Q = r.AW / flrfur * kFloorSolarShare * d.FREM;
            else
                r.Q = (1.0f - kFloorSolarShare) * d.FREM * r.AW / std::max(kMinArea, d.atnw - flrfur);
        }
    } else if (a0 == 0.0f) {
        // Every opaque surface has a fraction, so they are scaled to sum to FREM whatever their
        // total was. Only a total off by more than a tenth sets the flag and gives the message.
        if ((d.SQ < 0.9f || d.SQ > 1.1f)) {
            d.solarFractionsScaled = true;
            if (ctx.reader.diag.printLevel > 1) {
                const Word sq[1] = {realWord(d.SQ)};
                DIAGMSG2(ctx, Msg2::InCustomWeightingFactorCalculationSpace, name, sq);
            }
        }
        for (WfSurface& r : s)
            if (!isWindow(r) && d.SQR != 0.0f)
                r.Q = r.Q / d.SQR * d.FREM;
    } else if (d.SQ <= 1.0f) {
        for (WfSurface& r : s) {
            if (isWindow(r))
                continue;
            // Surfaces without a fraction share what the others leave, by area: with SQR = 0.7 and
            // 150 of open area, a wall of 50 gets 0.3 * 50 / 150 = 0.1 before FREM.
            if (r.Q == 0.0f)
                r.Q = (1.0f - d.SQR) * r.AW / a0;
            r.Q *= d.FREM;
        }
    } else {
        // The given fractions already exceed 1 and leave nothing for the remaining surfaces, so
        // the space is given up. The message comes from here, and WFMAIN then returns without
        // another.
        d.failure = WfFailure::SolarFractionsAboveOne;
        if (ctx.reader.diag.printLevel > 1) {
            const Word sq[1] = {realWord(d.SQ)};
            DIAGMSG2(ctx, Msg2::CustomWeightingSolarFractions, name, sq);
        }
    }
}

} // namespace

WfSpaceData WFDATA(ParsekContext& ctx, std::int32_t spaceOrdinal, std::int32_t LDSTYP)
{
    WfSpaceData d;
    const std::int32_t space = componentOf(ctx, Cmd::SPACE, spaceOrdinal);
    if (space == 0)
        return d;
    namespace S = Pos::SPACE;
    const Values sv = valuesOf(ctx, space, Cmd::SPACE);
    const auto name = componentNameWords(ctx, space);
    d.room.IFUR = sv.ord(S::FURNITURE_TYPE) == 2 ? 2 : 1;
    d.FLAR = sv.f(S::AREA);
    // No infiltration air flow is an infinite resistance, kept finite.
    const float flow = sv.f(S::VOLUME);
    // The flow is one room volume per hour, brought to a minute by the 60: a volume of 6000 gives
    // 1 / 108, about 0.0093.
    d.room.RINF = flow > 0.0f ? 1.0f / (1.08f * flow / 60.0f) : 1.0e15f;

    Builder bld{ctx, d, {}};
    exteriorWalls(bld, space);
    interiorWalls(bld, space, spaceOrdinal);
    undergroundWalls(bld, space);
    // NSURF is taken before any furniture exists and does not count that record later.
    d.room.NSURF = static_cast<std::int32_t>(d.room.surfaces.size());

    // The floor area of this space, whatever the loads mode.
    d.room.FLRFUR = 0.0f;
    for (const WfSurface& r : d.room.surfaces)
        if (r.IST > 5)
            d.room.FLRFUR += r.AW;
    // Loads type 2 skips the solar shares; fitRoom then fits only the air temperature type, too.
    if (LDSTYP != 2)
        solarDistribution(ctx, d, name);

    // Visibility over the records made (the furniture record included).
    const auto n = static_cast<std::size_t>(d.room.NSURF + 1);
    // All records see each other except the hidden pairs, which are cleared in both directions.
    // The last row and column belong to the furniture and stay at 1.
    d.room.visibility.assign(n * n, 1.0f);
    for (const auto& [i, j] : bld.hidden) {
        d.room.visibility[static_cast<std::size_t>(j) * n + static_cast<std::size_t>(i)] = 0.0f;
        d.room.visibility[static_cast<std::size_t>(i) * n + static_cast<std::size_t>(j)] = 0.0f;
    }
    return d;
}

// Fits each load type in turn and packs the results. The block is written only after every type
// has succeeded, so a failure leaves the caller's content untouched, while detail tells the type
// and determinant reached.
WfFailure fitRoom(RoomModel& room, float floorArea, std::int32_t LDSTYP, WfBlock& block, WfFitDetail& detail)
{
    RoomResponse model(room);
    bool first = true;
    for (int t = 1; t <= kWfTypes; ++t) {
        if (LDSTYP == 2 && t != kWfAirTemperature)
            continue;
        detail.type = t;
        WfResponse response;
        if (!model.WFMATG(t, first, response)) {
            detail.determinant = model.determinant();
            return WfFailure::SingularRoomMatrix;
        }
        first = false;
        WfTypeFit& fit = detail.fits[static_cast<std::size_t>(t)];
        // The first attempt uses 4 numerator terms for the air temperature and 3 for the other
        // types, with 2 denominator terms.
        int n = t == kWfAirTemperature ? 4 : 3, m = 2;
        bool retried = false;
        for (;;) {
            const WfFitResult r = WFDECN(t, n, m, response, fit.NU.data(), fit.W.data());
            detail.determinant = r.determinant;
            // A bad fitted response or denominator ends the work at once; only a determinant too
            // close to zero leads to another attempt.
            if (r.check.risingOrNegativeHours > 0)
                return WfFailure::FittedResponse;
            if (r.check.denominatorFailed)
                return WfFailure::AirDenominator;
            if (std::fabs(r.determinant) > kSingularDeterminant) {
                fit.NNU = n;
                fit.NDE = m;
                break;
            }
            if (retried)
                return WfFailure::Deconvolution;
            // One retry with one term fewer on each side: 4 and 2 become 3 and 1. A second
            // near-singular result gives up.
            --n;
            --m;
            retried = true;
        }
        if (t == kWfAirTemperature) {
            // The conductance is taken from the coefficients as fitted, before they are normalised
            // with the floor area.
            fit.zoneConductance = zoneConductance(fit.NNU, fit.NDE, fit.NU.data(), fit.W.data());
            normaliseAirTemperature(fit.NNU, fit.NDE, fit.NU.data(), fit.W.data(), floorArea);
        }
    }
    // Zeroing first matters after a retry, because the dropped terms have no value to copy and
    // their words must read 0.
    block.fill(0.0f);
    for (int t = 1; t <= kWfTypes; ++t) {
        const WfTypeFit& fit = detail.fits[static_cast<std::size_t>(t)];
        if (t == kWfAirTemperature) {
            for (int j = 0; j < std::min(fit.NNU, 4); ++j)
                block[static_cast<std::size_t>(kWfAirWord - 1 + j)] = fit.NU[static_cast<std::size_t>(j)];
            // The air temperature denominators go to the fifth and sixth words with their sign
            // kept, unlike those of the other types.
            for (int j = 0; j < std::min(fit.NDE, 2); ++j)
                block[static_cast<std::size_t>(4 + j)] = fit.W[static_cast<std::size_t>(j)];
            continue;
        }
        // The start words are indexed by type and 1-based. The 0 at the air temperature type is
        // not used, as that type is handled above.
        static constexpr std::array<int, kWfTypes + 1> kStart = {
            0, kWfSolarWord, 0, kWfPeopleWord, kWfLightingWord, kWfTaskWord, kWfConductionWord};
        const int start = kStart[static_cast<std::size_t>(t)];
        for (int j = 0; j < std::min(fit.NNU, 3); ++j)
            block[static_cast<std::size_t>(start - 1 + j)] = fit.NU[static_cast<std::size_t>(j)];
        // Each type takes five words in a row: three numerators from its start word, then two
        // denominators with the sign reversed.
        for (int j = 0; j < std::min(fit.NDE, 2); ++j)
            block[static_cast<std::size_t>(start + 2 + j)] = -fit.W[static_cast<std::size_t>(j)];
    }
    return WfFailure::None;
}

// Returns true only when the block holds a full set of factors. Failures return false, and their
// messages appear only at print levels above 1.
bool WFMAIN(ParsekContext& ctx, const LoadsBuild& b, std::int32_t spaceOrdinal, WfBlock& block)
{
    namespace S = Pos::SPACE;
    const std::int32_t space = componentOf(ctx, Cmd::SPACE, spaceOrdinal);
    if (space == 0)
        return false;
    const auto name = componentNameWords(ctx, space);
    const bool talk = ctx.reader.diag.printLevel > 1;
    const auto say = [&](Msg2 code, WordsIn a3 = {}, WordsIn a4 = {}, WordsIn a5 = {}) {
        if (talk)
            DIAGMSG2(ctx, code, name, a3, a4, a5);
    };
    // The space is made the current component while its factors are computed, and the destructor
    // of Restore puts the former one back on each way out.
    const std::int32_t savedKind = ctx.reader.current.kind, savedComponent = ctx.reader.current.component;
    ctx.reader.current.kind = Cmd::SPACE;
    ctx.reader.current.component = space;
    struct Restore
    {
        ParsekContext& ctx;
        std::int32_t kind, component;
        ~Restore()
        {
            ctx.reader.current.kind = kind;
            ctx.reader.current.component = component;
        }
    } restore{ctx, savedKind, savedComponent};

    WfSpaceData d = WFDATA(ctx, spaceOrdinal, b.LDSTYP);
    // Only walls count here, not their windows or doors, and air walls do not count either.
    if (d.NOPQ < 2) {
        say(Msg2::CustomWeightingTooFewSurfaces);
        return false;
    }
    if (d.failure != WfFailure::None)
        return false;
    const auto& delayed = d.NWFC[1];
    // Layered surfaces are needed in at least two of the three classes, as a product is 0 when
    // either class is empty. Three walls and one ceiling pass; four walls alone do not.
    if (delayed[0] * delayed[1] < 1 && delayed[0] * delayed[2] < 1 && delayed[1] * delayed[2] < 1) {
        const Word nw[1] = {delayed[0]}, nf[1] = {delayed[1]}, nc[1] = {delayed[2]};
        say(Msg2::SpaceDelayedWallsDelayedFloorsDelayed, nw, nf, nc);
        return false;
    }

    // Furniture: a surface over the floor when both its weight and its
    // floor fraction are given.
    const Values sv = valuesOf(ctx, space, Cmd::SPACE);
    d.FWA = sv.f(S::FURN_WEIGHT);
    // The cap at 0.99 keeps part of the floor free of furniture.
    d.room.PFA = std::min(0.99f, sv.f(S::FURN_FRACTION));
    d.room.NFURN = sv.set(S::FURN_WEIGHT) && sv.set(S::FURN_FRACTION) && d.FWA != 0.0f && d.room.PFA != 0.0f ? 1 : 0;
    d.room.AFURN = 0.0f;
    if (d.room.NFURN == 1) {
        if (d.room.FLRFUR <= 0.0f) {
            say(Msg2::CustomWeightingFurniture);
            return false;
        }
        WfSurface f;
        // The furniture area grows with its weight up to the whole floor, reached at 7 for type 1
        // and at 20 for type 2. A type 1 weight of 3.5 on a floor of 200 gives 100.
        f.AW = std::min(d.room.FLRFUR, d.room.FLRFUR * d.FWA / (d.room.IFUR == 1 ? 7.0f : 20.0f));
        f.IMP = kFurnitureImp;
        f.RCON = kFurnitureRCON;
        f.RRAD = kRRAD;
        f.IST = 0;
        d.room.AFURN = f.AW;
        // The record must be the last one, matching the extra row that WFDATA left in the
        // visibility matrix.
        d.room.surfaces.push_back(f);
    }
    d.room.lightingFraction = ctx.ia.f32(componentBlock(ctx, space, Cmd::SPACE) + 6);

    WfFitDetail detail;
    switch (fitRoom(d.room, d.FLAR, b.LDSTYP, block, detail)) {
    case WfFailure::None:
        return true;
    case WfFailure::SingularRoomMatrix:
        say(Msg2::CustomWeightingSingularMatrix);
        return false;
    case WfFailure::Deconvolution: {
        const Word t[1] = {detail.type}, det[1] = {realWord(detail.determinant)};
        say(Msg2::CustomWeightingDeconvolution, t, det);
        return false;
    }
    case WfFailure::AirDenominator:
        say(Msg2::CalculationAirTemperatureCustomWeightingFactors);
        return false;
    // This takes the remaining failure of fitRoom, a fitted response that did not pass its check.
    default:
        say(Msg2::CustomWeightingOutputFailed);
        return false;
    }
}

} // namespace parsek
