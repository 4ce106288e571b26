/*
 * Gives a wall its default LOCATION, has its unset values filled, and then checks the combination
 * of values that results. WALLCHK finds the keyword positions for the wall's kind, derives a
 * location from variant, tilt and area, and leaves it in the reference arrays for STDMODULE to
 * use. Only after that does it read the values in force, so the order of these steps matters.
 * Interior walls also pass through rules that compare type, neighbour and construction, and these
 * may rewrite the wall type in force. The last step stores a surface class in the component's
 * header.
 */
#include "components/WallCheck.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/HeaderWords.h"
#include "control/KeywordValues.h"
#include "control/Listings.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "data/CoordTransform.h"
#include "data/WallCheckShared.h"

#include <cmath>

namespace parsek {

namespace {

using namespace bdl::Cmd;
namespace Row = bdl::Row;

// wallPositions repeats these positions as plain numbers. If the key tables shift, the build must
// stop here, or WALLCHK would read and write a neighbouring keyword's value.
static_assert(bdl::Pos::EXTERIOR_WALL::LOCATION == 20 && bdl::Pos::EXTERIOR_WALL::TILT == 19);
static_assert(bdl::Pos::INTERIOR_WALL::LOCATION == 21 && bdl::Pos::INTERIOR_WALL::AREA == 2);
static_assert(bdl::Pos::UNDERGROUND_WALL::LOCATION == 16 && bdl::Pos::UNDERGROUND_WALL::AREA == 1);

// Interior wall types as codeOf returns them. The value word itself holds a table row, so a
// changed type is written with a Row constant, never with one of these codes.
constexpr std::int32_t kStandard = 1, kAir = 2, kAdiabatic = 3, kInternal = 4;

// The construction's U-value (0 when unset) and whether it names LAYERS.
struct ConstructionFacts
{
    float uValue = 0.0f;
    bool layers = false;
};

ConstructionFacts constructionFacts(ParsekContext& ctx, Word reference)
{
    ConstructionFacts f;
    // An unset reference, or one with no CONSTRUCTION behind it, yields a U-value of 0 and no
    // layers.
    const std::int32_t block = VALSET(reference) && reference > 0 ? SYMCOMP(ctx, CONSTRUCTION, reference) : 0;
    if (block <= 0)
        return f;
    const auto cmd = ctx.command(CONSTRUCTION);
    // Three arrays of L words follow the header, the values in force last, and positions count
    // from 1. With block 100, H 10 and L 20, v is 150 and position 1 is word 151.
    const std::int32_t v = block + cmd.headerWords() + 2 * cmd.valueLength();
    f.uValue = realValue(ctx, v, bdl::Pos::CONSTRUCTION::U_VALUE);
    f.layers = VALSET(ctx.ia[v + bdl::Pos::CONSTRUCTION::LAYERS]);
    return f;
}

// Does nothing without a construction. The threshold must be in the same units as the stored
// U-value. Cautions depend on the print level, but the changes of type are made at every level.
void interiorWallRules(ParsekContext& ctx, std::int32_t component, std::int32_t v, float threshold)
{
    namespace P = bdl::Pos::INTERIOR_WALL;
    const Word construction = ctx.ia[v + P::CONSTRUCTION];
    if (!VALSET(construction))
        return;
    const ConstructionFacts cons = constructionFacts(ctx, construction);
    const Word nextTo = ctx.ia[v + P::NEXT_TO];
    const bool hasNextTo = VALSET(nextTo);
    const bool caution = ctx.reader.diag.printLevel >= 3;
    const std::int32_t type = codeOf(ctx, ctx.ia[v + P::INT_WALL_TYPE]);
    const std::int32_t space = parentOf(ctx, component);
    // Speaks up only for a wall without layers whose space has both header words at zero; a wall
    // with no parent space is passed over.
    const auto weightingCheck = [&] {
        const std::int32_t spaceBlock = space > 0 ? componentBlock(ctx, space, SPACE) : 0;
        if (!cons.layers && spaceBlock > 0 && ctx.ia.i32(spaceBlock + spaceheader::kWeightingCheck1) == 0 &&
            ctx.ia.i32(spaceBlock + spaceheader::kWeightingCheck2) == 0 && caution)
            DIAGMSG1(ctx, Msg1::UValueAdiabaticWeightingFactors);
    };
    switch (type) {
    case kStandard:
    case kAir: {
        // A missing NEXT-TO is reported but does not end the checks; the U-value rules below still
        // apply.
        if (!hasNextTo) {
            const auto a = textArg<4>("INT-WALL-TYPE");
            const auto b = textArg<4>(type == kAir ? "AIR" : "STANDARD");
            const auto c = textArg<4>("NEXT-TO");
            DIAGMSG2(ctx, Msg2::IfThenSpecified, a, b, c);
        }
        const ComponentRec parent = componentRec(ctx, space);
        // A wall whose neighbour is its own parent space separates nothing, so it becomes
        // adiabatic and skips the air and U-value rules.
        if (hasNextTo && space > 0 && parent.valid() && parent.nameSymbol() == nextTo) {
            ctx.ia[v + P::INT_WALL_TYPE] = Row::INT_WALL_TYPE_ADIABATIC;
            if (caution)
                DIAGMSG1(ctx, Msg1::IntWallTypeChangedAdiabatic);
            weightingCheck();
            return;
        }
        if (type == kStandard) {
            // An unset U-value reads as 0 and so cannot exceed a positive threshold; such a wall
            // stays standard.
            if (!cons.layers && cons.uValue > threshold) {
                ctx.ia[v + P::INT_WALL_TYPE] = Row::INT_WALL_TYPE_AIR;
                if (caution)
                    DIAGMSG1(ctx, Msg1::IntWallTypeChangedAir);
            }
            return;
        }
        if (cons.layers)
            DIAGMSG1(ctx, Msg1::AirWallCannotUseLayerdConstruction);
        if (cons.uValue <= threshold && caution)
            DIAGMSG1(ctx, Msg1::UValueTooSmallIntWall);
        return;
    }
    case kAdiabatic:
        if (hasNextTo && caution)
            DIAGMSG1(ctx, Msg1::NextNotUsedAdiabaticWall);
        weightingCheck();
        return;
    case kInternal:
        if (hasNextTo && caution)
            DIAGMSG1(ctx, Msg1::NextUnusedInternalInteriorWall);
        if (!cons.layers)
            DIAGMSG1(ctx, Msg1::InternalWallNeedsConstructionLayers);
        return;
    default:
        return;
    }
}

} // namespace

// Fields run location, tilt, area, base. An area of 0 means the kind has no AREA keyword. Height,
// width and polygon are reached from base at +4, +5 and +9, so for an interior wall they are
// positions 17, 18 and 22.
WallPositions wallPositions(std::int32_t kind)
{
    switch (kind) {
    case INTERIOR_WALL:
        return {21, 20, 2, 13};
    case UNDERGROUND_WALL:
        return {16, 15, 1, 8};
    default:
        return {20, 19, 0, 12};
    }
}

// Variants 13 and 17 settle the location whatever the tilt. Otherwise a tilt within 30 degrees of
// 0 faces up, one within 30 of 180 faces down, and the rest are walls: for variant 12, 30 gives
// ROOF, 31 VERTICAL and 150 BOTTOM. The AREA rows need an area given.
std::int32_t defaultLocationRow(std::int32_t v, bool interior, bool hasArea, float t)
{
    if (v == 13)
        return Row::WALL_LOCATION_ROOF;
    if (v == 17)
        return hasArea ? Row::WALL_LOCATION_AREA_FLOOR : Row::WALL_LOCATION_BOTTOM;
    const bool areaSurface = (v == 16 || interior) && hasArea;
    if (std::abs(t) <= 30.0f) {
        if (v == 12)
            return Row::WALL_LOCATION_ROOF;
        return areaSurface ? Row::WALL_LOCATION_AREA_CEILING : Row::WALL_LOCATION_TOP;
    }
    if (std::abs(std::abs(t) - 180.0f) <= 30.0f)
        return areaSurface ? Row::WALL_LOCATION_AREA_FLOOR : Row::WALL_LOCATION_BOTTOM;
    return areaSurface ? Row::WALL_LOCATION_AREA_WALL : Row::WALL_LOCATION_VERTICAL;
}

void WALLCHK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode)
{
    const auto cmd = ctx.command(kind);
    const std::int32_t block = componentBlock(ctx, component, kind);
    if (block <= 0)
        return;
    const std::int32_t H = cmd.headerWords(), L = cmd.valueLength();
    const std::int32_t variant = cmd.processingClass();
    const WallPositions pos = wallPositions(kind);
    const bool interior = kind == INTERIOR_WALL;
    // Counts only a status above 0. Position 0 is refused first, which covers kinds without AREA.
    const auto present = [&](std::int32_t k) {
        Word value = kMarkRequired;
        return k > 0 && VALSTAT(ctx, component, H, k, L, value) > 0;
    };

    float threshold = kAirWallUValue;
    if (ctx.tables.unitSystem[0] != 0) {
        Word w = realWord(threshold);
        UNITCONV(ctx, WordsOut(&w, 1), bdlkey::UnitDirection::ToEnglish, 6, 1);
        threshold = REALVIEW(w);
    }

    // The LOCATION default goes into the reference arrays, so that the
    // defaulting below fills it when the input gave none.
    const std::int32_t refLocation = ref.position + pos.location;
    // A location already in the reference, such as one from a LIKEd component, is kept.
    if (ref.position > 0 && ctx.ia.contains(refLocation) && !VALSET(ctx.ia[refLocation])) {
        Word tiltWord = kMarkRequired;
        const std::int32_t tiltClass = VALSTAT(ctx, component, H, pos.tilt, L, tiltWord);
        // With this status no row is derived from the tilt; the location is marked as required
        // instead.
        if (tiltClass == 2) {
            ctx.ia[refLocation] = INTVIEW(kMarkRequired);
        } else {
            // Without a usable finite tilt the wall counts as upright, which leads to a vertical
            // or area-wall row unless the variant decides first.
            float tilt = 90.0f;
            if ((tiltClass == 1 || tiltClass == -1) && VALSET(tiltWord) && std::isfinite(REALVIEW(tiltWord)))
                tilt = REALVIEW(tiltWord);
            const bool hasArea = kind != EXTERIOR_WALL && present(pos.area);
            ctx.ia[refLocation] = defaultLocationRow(variant, interior, hasArea, tilt);
        }
    }

    // Checks alone must not fill values, so this mode skips STDMODULE and goes on with what the
    // arrays already hold.
    if (mode == TypeMode::CheckOnly) {
        if (ctx.tables.reportRequest[34] == 1)
            ARRDUMP(ctx, "ValArray After  Exps", ctx.ia.span(block + H + 1, 3 * L), 3 * L);
    } else {
        STDMODULE(ctx, component, kind, 0, ref, mode);
        if (mode == TypeMode::DefaultOnly)
            return;
    }

    const std::int32_t v = block + H + 2 * L;
    const std::int32_t locationCode = codeOf(ctx, ctx.ia[v + pos.location]);
    const std::int32_t surfaceClass = locationCode == 1 ? 3 : locationCode == 2 ? 2 : 1;

    if (interior)
        interiorWallRules(ctx, component, v, threshold);
    if (kind == EXTERIOR_WALL) {
        const Word m = ctx.ia[v + bdl::Pos::EXTERIOR_WALL::MULTIPLIER];
        const float multiplier = REALVIEW(m);
        // Both limits are included: 0.5 draws the message, 0.99 and 0 do not.
        if (VALSET(m) && multiplier >= 0.02f && multiplier <= 0.98f && ctx.reader.diag.printLevel >= 2)
            DIAGMSG1(ctx, Msg1::MultiplierBelowOne);
    }

    const bool hasArea = kind != EXTERIOR_WALL && present(pos.area);
    const bool hasSize = present(pos.base + 4) || present(pos.base + 5);
    const auto conflict = [&](std::string_view a, std::string_view b) {
        const auto first = textArg<4>(a);
        const auto input = textArg<2>(" INPUT  ");
        const auto second = textArg<4>(b);
        DIAGMSG2(ctx, Msg2::IfCannotBeUsed, first, input, second);
    };
    // Conflicts are only reported; no value is dropped, and one wall can draw several messages.
    if (present(pos.base + 9)) {
        if (hasArea)
            conflict("POLYGON", "AREA");
        if (hasSize)
            conflict("POLYGON", "HEIGHT AND WIDTH");
    }
    if (hasArea && hasSize)
        conflict("AREA", "HEIGHT AND WIDTH");
    if (hasArea && present(pos.location))
        conflict("LOCATION", "AREA");

    // A Trombe wall read under its own command word keeps the class its reader gave it.
    const std::int32_t kept = ctx.ia.i32(block + wallheader::kSurfaceClass);
    // Computed classes run from 0 to 2 (location code 1 gives 2, code 2 gives 1, others 0), so a
    // stored 3 or 4 can be recognised and kept when an exterior wall is checked again.
    ctx.ia[block + wallheader::kSurfaceClass] = variant == 35 ? 3
        : variant == 36                                       ? 4
        : kind == EXTERIOR_WALL && (kept == 3 || kept == 4)   ? kept
                                                              : surfaceClass - 1;
}

} // namespace parsek
