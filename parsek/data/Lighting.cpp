/*
 * Turns the lighting keywords of a space into light output, power and the lighting values kept in
 * the space's header words. LTGCALC goes through up to five lighting systems of a space, gets
 * lumens and watts from luminaireOutput or from the system's own totals, and asks CUCALC for a
 * coefficient of utilization when none is given. CUCALC gathers the room, its surfaces and the
 * luminaire table into one input for zonalCavityCU. LIGHTPREP runs over a list of spaces, takes
 * the power from LTGCALC where a system is set, and passes heat between spaces through two header
 * words used as running sums. Those sums make the order of its list matter.
 */
#include "data/Lighting.h"

#include "bdl/BDLKeys.h"
#include "control/Tables.h"
#include "data/SurfaceData.h"

#include <algorithm>
#include <cmath>

namespace parsek {

using namespace bdl::Cmd;
namespace SP = bdl::Pos::SPACE;
namespace LS = bdl::Pos::LIGHTING_SYSTEM;
namespace LT = bdl::Pos::LAMP_TYPE;
namespace EW = bdl::Pos::EXTERIOR_WALL;
namespace IW = bdl::Pos::INTERIOR_WALL;
namespace UW = bdl::Pos::UNDERGROUND_WALL;
namespace WN = bdl::Pos::WINDOW;
namespace GT = bdl::Pos::GLASS_TYPE;
namespace GC = bdl::Pos::GLASS_TYPE_CODE;
namespace LU = bdl::Pos::LUMINAIRE_TYPE;

namespace {

// Ballast factor and power factor by ballast table row (1-5) and ballast
// type (1-9).
constexpr float kBallastFactor[5][9] = {
    {0.88f, 0.89f, 0.79f, 0.88f, 0.85f, 0.70f, 0.91f, 0.88f, 0.87f},
    {1.03f, 1.01f, 0.90f, 1.05f, 0.95f, 0.78f, 1.02f, 0.89f, 0.89f},
    {0.92f, 0.93f, 0.82f, 0.92f, 0.88f, 0.72f, 0.94f, 0.88f, 0.88f},
    {0.92f, 0.93f, 0.82f, 0.92f, 0.88f, 0.72f, 0.94f, 0.88f, 0.88f},
    {0.92f, 0.93f, 0.82f, 0.92f, 0.88f, 0.72f, 0.94f, 0.90f, 0.90f},
};
constexpr float kPowerFactor[5][9] = {
    {1.13f, 1.02f, 0.80f, 0.92f, 0.87f, 0.72f, 0.89f, 1.23f, 0.93f},
    {1.21f, 1.04f, 0.85f, 0.98f, 0.94f, 0.76f, 0.96f, 1.26f, 0.97f},
    {1.14f, 0.97f, 0.81f, 0.93f, 0.87f, 0.71f, 0.90f, 1.23f, 0.92f},
    {1.20f, 1.02f, 0.85f, 0.98f, 0.93f, 0.77f, 0.97f, 1.26f, 0.97f},
    {1.14f, 1.03f, 0.81f, 0.93f, 0.88f, 0.73f, 0.91f, 1.27f, 1.04f},
};

// Radiant fraction and fraction sent with the return air by lighting type.
constexpr float kRadiantFraction[5] = {0.67f, 0.59f, 0.19f, 0.71f, 0.67f};
// Read with the lighting type minus one, as kRadiantFraction is, so the type must stay within 1-5.
constexpr float kReturnFraction[5] = {1.0f, 0.09f, 0.09f, 1.0f, 0.09f};

// The enumerators take the cavity index constants as values, so a Group can index the
// reflectedArea and surfaceArea arrays directly.
enum Group { kWalls = kCavityWalls, kFloor = kCavityFloor, kCeiling = kCavityCeiling };

// Sorts a surface class into floor (1), ceiling (2) or walls (all others). With swapped set the
// surface is seen from its other side: the floor of the space above is the ceiling of the space
// below.
Group groupOf(Word surfaceClass, bool swapped)
{
    if (surfaceClass == 1)
        return swapped ? kCeiling : kFloor;
    if (surfaceClass == 2)
        return swapped ? kFloor : kCeiling;
    return kWalls;
}

// Glass reflectance of a window's GLASS-TYPE.
float glassReflectance(ParsekContext& ctx, const ComponentValues& window, bool zeroPanesReflect)
{
    // Takes the first source that applies: the glass type code's record, then the shading
    // coefficient, then a fixed 0.15. Once a code is set the shading coefficient is not consulted,
    // even if the record has no reflectance; the result is 0.15 then.
    const ComponentValues glass = referenced(ctx, GLASS_TYPE, valueWord(ctx, window, WN::GLASS_TYPE));
    const Word code = valueWord(ctx, glass, GT::GLASS_TYPE_CODE);
    if (VALSET(code)) {
        const ComponentValues record = referenced(ctx, GLASS_TYPE_CODE, code);
        // A record with zero layers counts as fully reflecting, but only for callers that ask for
        // it: CUCALC does so for windows in interior walls and not for those in exterior walls.
        if (zeroPanesReflect && integerPart(valueWord(ctx, record, GC::NLAYER)) == 0)
            return 1.0f;
        return realValue(ctx, record, GC::RBSOL_HEMI).value_or(0.15f);
    }
    // A straight line in the shading coefficient: 1.0 gives 0.5 - 0.35 = 0.15, the same as the
    // default below, and 0.4 gives 0.36.
    if (const auto sc = realValue(ctx, glass, GT::SHADING_COEF))
        return 0.5f - 0.35f * *sc;
    return 0.15f;
}

// Floor plan of the room. Once fixed is true, the surface loops of CUCALC leave the dimensions
// alone, so keyword values win over surfaces and the first suitable floor wins over later ones.
struct Plan
{
    float length = 0.0f, width = 0.0f;
    bool fixed = false;
};

} // namespace

// Scales the lamp's lumens by a ballast factor f and its watts by a power factor p, then
// multiplies both by the number of lamps. A category and ballast pair that matches no branch keeps
// both factors at 1.
Luminaire luminaireOutput(float lampLumens, float lumenFactor, float lampWatts, std::int32_t category,
    std::int32_t ballast, std::int32_t row, float lamps)
{
    const float l = lampLumens * lumenFactor, w = lampWatts;
    // Out-of-range rows are pulled into 1-5 before the subtraction, so the table index stays
    // within 0-4.
    const std::size_t r = static_cast<std::size_t>(std::clamp(row, 1, 5) - 1);
    float f = 1.0f, p = 1.0f;
    if (category == 1 && ballast >= 1 && ballast <= 7) {
        f = kBallastFactor[r][ballast - 1];
        p = kPowerFactor[r][ballast - 1];
    } else if (category == 2 && (ballast == 8 || ballast == 9)) {
        f = kBallastFactor[r][ballast - 1];
        // For category 2 the power factor is a quadratic in the lamp watts. At 40 W: (0.0718 -
        // 0.0792) * 40 + 2.036667 = 1.7407, and ballast 9 takes three quarters of that, 1.3055.
        p = (0.001795f * w - 0.0792f) * w + 2.036667f;
        if (ballast == 9)
            p *= 0.75f;
    } else if ((category == 5 || category == 6) && (ballast == 10 || ballast == 11)) {
        // Here the power factor falls linearly with the lamp watts while the lumens keep factor 1.
        // Category 5 on ballast 10 at 400 W gives 1.258 - 0.0932 = 1.1648.
        if (category == 5)
            p = ballast == 10 ? 1.258f - 0.000233f * w : 1.175f - 0.000127f * w;
        else
            p = ballast == 10 ? 1.197f - 0.00018f * w : 1.146f - 0.00012f * w;
    }
    return {f * lamps * l, p * lamps * w};
}

// Collects area times reflectance and plain area for floor, ceiling and walls in mode 2, and
// leaves those sums at their initial values in other modes. The room data and the luminaire table
// are filled in for every mode.
CavityResult CUCALC(
    ParsekContext& ctx, int mode, std::int32_t spaceOrdinal, const ComponentValues& luminaire, std::int32_t k)
{
    const ComponentValues space = CMPVALORG(ctx, SPACE, spaceOrdinal);
    const float area = std::max(spaceArea(ctx, space), 0.0f);
    Plan plan;
    // Both dimensions must be given to fix the plan. Otherwise a square of the same area stands
    // in, 400 giving 20 by 20, until a floor surface with usable dimensions replaces it in mode 2.
    const auto givenL = realValue(ctx, space, SP::WIDTH), givenW = realValue(ctx, space, SP::DEPTH);
    if (givenL && givenW)
        plan = {*givenL, *givenW, true};
    else
        plan.length = plan.width = std::sqrt(area);
    const float multiplierValue = realValue(ctx, space, SP::MULTIPLIER).value_or(1.0f);
    // The small addend keeps the division defined for a space with zero area. The fallback is an
    // argument of value_or, so spaceVolume is called even when HEIGHT is set.
    const float height = realValue(ctx, space, SP::HEIGHT).value_or(spaceVolume(ctx, space) / (area + 0.0001f));

    CavityInput in;
    in.fromSurfaces = mode == 2;
    if (mode == 2) {
        std::array<float, 3>& sum = in.reflectedArea;
        std::array<float, 3>& areas = in.surfaceArea;
        for (const std::int32_t wall : componentsOf(ctx, EXTERIOR_WALL)) {
            if (parentOf(ctx, wall) != space.component)
                continue;
            const ComponentValues wv = valuesOf(ctx, EXTERIOR_WALL, wall);
            const Word cls = headerWord(ctx, EXTERIOR_WALL, wall, wallheader::kSurfaceClass);
            const Group g = groupOf(cls, false);
            const float multiplier = realValue(ctx, wv, EW::MULTIPLIER).value_or(1.0f);
            float a = 0.0f;
            if (!VALSET(valueWord(ctx, wv, EW::POLYGON))) {
                const float h = realValue(ctx, wv, EW::HEIGHT).value_or(0.0f),
                            w = realValue(ctx, wv, EW::WIDTH).value_or(0.0f);
                a = h * w;
                // A rectangular floor supplies the room's plan only at a multiplier of exactly 1,
                // because otherwise its height and width describe just one of several pieces.
                if (g == kFloor && !plan.fixed && multiplier == 1.0f)
                    plan = {h, w, true};
            } else {
                a = polygonMeasure(ctx, valueWord(ctx, wv, EW::POLYGON)).area;
            }
            const float wallArea = a * multiplier;
            float windows = 0.0f;
            // Glass is separated from the opaque part for surface classes up to 2 only; for higher
            // classes the whole area takes the wall's own reflectance.
            if (cls <= 2)
                for (const std::int32_t win : componentsOf(ctx, WINDOW)) {
                    const ComponentValues w = valuesOf(ctx, WINDOW, win);
                    if (parentOf(ctx, win) != wall || !VALSET(valueWord(ctx, w, WN::GLASS_TYPE)))
                        continue;
                    // The wall's multiplier is applied to the window too, since wallArea already
                    // contains it and the two are subtracted below. The lower limit of 0.01 keeps
                    // a window without dimensions from contributing a zero area.
                    const float aw = std::max(realValue(ctx, w, WN::MULTIPLIER).value_or(1.0f) * multiplier *
                            realValue(ctx, w, WN::HEIGHT).value_or(0.0f) * realValue(ctx, w, WN::WIDTH).value_or(0.0f),
                        0.01f);
                    sum[g] += aw * glassReflectance(ctx, w, false);
                    windows += aw;
                }
            // The opaque remainder is held at 0.01 or more, so windows larger than their wall
            // cannot make it negative. A wall of 100 with 20 of glass at 0.15 and an opaque
            // reflectance of 0.5 adds 3 + 40 = 43 to the sum and 100 to the areas.
            sum[g] += std::max(wallArea - windows, 0.01f) * realValue(ctx, wv, EW::INSIDE_VIS_REFL).value_or(0.5f);
            areas[g] += wallArea;
        }
        // An interior wall borders two spaces but belongs to one, so these walls cannot be
        // filtered by parent alone as the exterior ones are.
        for (const std::int32_t wall : componentsOf(ctx, INTERIOR_WALL)) {
            const ComponentValues wv = valuesOf(ctx, INTERIOR_WALL, wall);
            const Word typeWord = valueWord(ctx, wv, IW::INT_WALL_TYPE), nextWord = valueWord(ctx, wv, IW::NEXT_TO);
            if (!VALSET(typeWord) || !VALSET(nextWord))
                continue;
            const std::int32_t type = symbolCode(ctx, typeWord);
            const bool own = parentOf(ctx, wall) == space.component;
            // Type 4 is left out for both sides and type 3 counts for its owner only. A wall owned
            // by another space counts when its NEXT-TO names this one, which is why the symbol's
            // code is compared with the ordinal and not with the component number.
            if (type == 4 || (type == 3 && !own) || (!own && symbolCode(ctx, nextWord) != spaceOrdinal))
                continue;
            // Seen from the neighbour the wall is turned round, so floor and ceiling trade places
            // when the space is not the owner.
            const Group g = groupOf(headerWord(ctx, INTERIOR_WALL, wall, wallheader::kSurfaceClass), !own);
            const bool polygon = VALSET(valueWord(ctx, wv, IW::POLYGON));
            const float h = realValue(ctx, wv, IW::HEIGHT).value_or(0.0f),
                        w = realValue(ctx, wv, IW::WIDTH).value_or(0.0f);
            const float a = polygon ? polygonMeasure(ctx, valueWord(ctx, wv, IW::POLYGON)).area : h * w;
            if (type == 1) {
                const ComponentValues parent = valuesOf(ctx, SPACE, parentOf(ctx, wall));
                const ComponentValues next = referenced(ctx, SPACE, nextWord);
                const Word s1 = valueWord(ctx, parent, SP::SUNSPACE), s2 = valueWord(ctx, next, SP::SUNSPACE);
                // Windows in a type 1 wall are taken up only when both spaces have a SUNSPACE
                // value and at least one of these has code 1.
                if (VALSET(s1) && VALSET(s2) && (symbolCode(ctx, s1) == 1 || symbolCode(ctx, s2) == 1))
                    for (const std::int32_t win : componentsOf(ctx, WINDOW)) {
                        const ComponentValues wn = valuesOf(ctx, WINDOW, win);
                        if (parentOf(ctx, win) != wall || !VALSET(valueWord(ctx, wn, WN::GLASS_TYPE)))
                            continue;
                        const float aw = std::max(realValue(ctx, wn, WN::HEIGHT).value_or(0.0f) *
                                realValue(ctx, wn, WN::WIDTH).value_or(0.0f) *
                                realValue(ctx, wn, WN::MULTIPLIER).value_or(1.0f),
                            0.01f);
                        sum[g] += aw * glassReflectance(ctx, wn, true);
                    }
            }
            // The interior wall factor of the space being calculated weights type 1 walls; the
            // other types count with weight 1.
            const float m = type == 1 ? realValue(ctx, space, SP::INT_WALL_FACTOR).value_or(1.0f) : 1.0f;
            // The owner sees the wall's inside reflectance and the neighbour the NEXT-TO one. Type
            // 2 overrides either of them with full reflection.
            float r = realValue(ctx, wv, own ? IW::INSIDE_VIS_REFL : IW::NEXT_TO_VIS_REFL).value_or(0.5f);
            if (type == 2)
                r = 1.0f;
            sum[g] += a * m * r;
            areas[g] += a;
            // As for exterior walls, the first rectangular floor of weight 1 fixes the plan, so a
            // type 1 floor under an interior wall factor other than 1 is passed over.
            if (!polygon && g == kFloor && !plan.fixed && m == 1.0f)
                plan = {h, w, true};
        }
        for (const std::int32_t surface : componentsOf(ctx, UNDERGROUND_WALL)) {
            if (parentOf(ctx, surface) != space.component)
                continue;
            const ComponentValues sv = valuesOf(ctx, UNDERGROUND_WALL, surface);
            const Group g = groupOf(headerWord(ctx, UNDERGROUND_WALL, surface, wallheader::kSurfaceClass), false);
            const float multiplier = realValue(ctx, sv, UW::MULTIPLIER).value_or(1.0f);
            float a = 0.0f;
            if (!VALSET(valueWord(ctx, sv, UW::POLYGON))) {
                const float h = realValue(ctx, sv, UW::HEIGHT).value_or(0.0f),
                            w = realValue(ctx, sv, UW::WIDTH).value_or(0.0f);
                // Unlike in the loops above, the lower limit applies to the surface area itself,
                // so an underground surface without dimensions still counts as 0.01 in both sums.
                a = std::max(multiplier * h * w, 0.01f);
                if (g == kFloor && !plan.fixed && multiplier == 1.0f)
                    plan = {h, w, true};
            } else {
                a = std::max(polygonMeasure(ctx, valueWord(ctx, sv, UW::POLYGON)).area * multiplier, 0.01f);
            }
            sum[g] += a * realValue(ctx, sv, UW::INSIDE_VIS_REFL).value_or(0.5f);
            areas[g] += a;
        }
    }
    // The cavity depths of the five systems lie in consecutive keyword positions, so system k is
    // reached by an offset of k - 1; LTGCALC reads its per-system keywords the same way.
    const float cavityDepth = realValue(ctx, space, SP::LTG_CAVITY_DEPTH + k - 1).value_or(0.0f);
    in.room = {area, plan.length, plan.width, height, multiplierValue, cavityDepth,
        realValue(ctx, space, SP::WORK_PLANE_HT).value_or(0.0f)};

    // The luminaire's table; entries without a value count as 0 rather than
    // as their marker.
    static_assert(LU::LAMPS_LUMINAIRE - LU::CU_RCR_1 == 27); // CU-RCR-1, -5 and -10, nine values each
    for (std::size_t i = 0; i < 27; ++i)
        in.luminaire.cu[i] = realValue(ctx, luminaire, LU::CU_RCR_1 + static_cast<std::int32_t>(i)).value_or(0.0f);
    // Integer codes of the luminaire: an unset value and anything below 1 both read as 1.
    const auto code = [&](std::int32_t k2) {
        const Word w = valueWord(ctx, luminaire, k2);
        return VALSET(w) ? std::max(1, integerPart(w)) : 1;
    };
    in.luminaire.category = code(LU::MAINT_CATEGORY);
    in.luminaire.atmosphere = code(LU::ATMOSPHERE);
    in.luminaire.years = realValue(ctx, luminaire, LU::YEARS_CLEANING).value_or(0.0f);
    return zonalCavityCU(in);
}

// Works out each system in turn and adds its illuminance and power to the totals. An invalid space
// returns all zeros, and a method code other than 1 or 2 leaves the system's results at zero.
LightingResult LTGCALC(ParsekContext& ctx, int mode, std::int32_t spaceOrdinal)
{
    LightingResult out;
    const ComponentValues space = CMPVALORG(ctx, SPACE, spaceOrdinal);
    if (!space.valid())
        return out;
    float m = 1.0f;
    // The multiplier counts in whole spaces and only above 1.1: 2.9 becomes 2, while 1.05 or an
    // unset value leaves m at 1.
    if (const auto multiplier = realValue(ctx, space, SP::MULTIPLIER); multiplier && *multiplier > 1.1f)
        m = std::trunc(*multiplier);
    const float area = spaceArea(ctx, space);
    const std::int32_t method = symbolCode(ctx, valueWord(ctx, space, SP::LTG_SPEC_METHOD));
    for (std::int32_t k = 1; k <= 5; ++k) {
        const auto s = static_cast<std::size_t>(k - 1);
        const Word systemWord = valueWord(ctx, space, SP::LIGHTING_SYSTEM + k - 1);
        // The first unset system ends the list, so systems entered after a gap are not reached. A
        // system that is set but cannot be resolved is skipped and the later ones still run.
        if (!VALSET(systemWord))
            break;
        const ComponentValues system = referenced(ctx, LIGHTING_SYSTEM, systemWord);
        if (!system.valid())
            continue;
        const Word calcMethod = valueWord(ctx, system, LS::LTG_CALC_METHOD);
        if (!VALSET(calcMethod)) {
            // Writes into the system's own block in the work array, so the call changes input
            // data: the value position then carries the required mark.
            ctx.ia[system.origin + LS::LTG_CALC_METHOD] = kMarkRequired;
            continue;
        }
        const std::int32_t calc = symbolCode(ctx, calcMethod);
        Luminaire lum;
        ComponentValues luminaire;
        // Calculation method 1 uses the totals entered on the system. The other methods build the
        // luminaire from its type and the lamp, and skip the system if either reference is
        // invalid.
        if (calc == 1) {
            lum = {realValue(ctx, system, LS::TOT_LAMP_LUMENS).value_or(0.0f),
                realValue(ctx, system, LS::TOT_POWER_INPUT).value_or(0.0f)};
        } else {
            luminaire = referenced(ctx, LUMINAIRE_TYPE, valueWord(ctx, system, LS::LUMINAIRE_TYPE));
            const ComponentValues lamp = referenced(ctx, LAMP_TYPE, valueWord(ctx, system, LS::LAMP_TYPE));
            if (!luminaire.valid() || !lamp.valid())
                continue;
            const Word row = valueWord(ctx, system, LS::CONFIGURATION);
            lum = luminaireOutput(realValue(ctx, lamp, LT::LAMP_LUMENS).value_or(0.0f),
                realValue(ctx, lamp, LT::LUMEN_FACTOR).value_or(1.0f),
                realValue(ctx, lamp, LT::LAMP_WATTS).value_or(0.0f),
                symbolCode(ctx, valueWord(ctx, lamp, LT::CATEGORY)),
                symbolCode(ctx, valueWord(ctx, system, LS::BALLAST_TYPE)),
                VALSET(row) ? std::max(1, symbolCode(ctx, row)) : 1,
                static_cast<float>(integerPart(valueWord(ctx, luminaire, bdl::Pos::LUMINAIRE_TYPE::LAMPS_LUMINAIRE))));
        }
        // A given coefficient comes first, then the zonal-cavity result for calculation method 0.
        // In the remaining cases u stays 1 and the lumens count in full.
        float u = 1.0f;
        if (const auto given = realValue(ctx, system, LS::COEF_OF_UTIL))
            u = *given;
        else if (calc == 0)
            u = CUCALC(ctx, mode, spaceOrdinal, luminaire, k).cu;

        // Both methods need the floor area of one space.
        const float perSpace = area / m;
        // Written as a negated comparison so that a NaN area is caught along with zero and
        // negative ones. This keeps the divisions by perSpace below defined.
        if ((method == 1 || method == 2) && !(perSpace > 0.0f)) {
            out.areaMissing = true;
            continue;
        }
        // From a count to an illuminance. With 10 luminaires of 3000 lumens and 96 W, u = 0.6,
        // perSpace = 200 and m = 2, the illuminance is 18000 / 200 = 90 and the power 2 * 96 * 10
        // = 1920 W. The count is per space, the power for all m spaces.
        if (method == 1) {
            const float n = realValue(ctx, space, SP::NO_OF_LUMINAIRES + k - 1).value_or(0.0f);
            out.power[s] = m * lum.watts * n;
            out.count[s] = n;
            out.illuminance[s] = lum.lumens * n * u / perSpace;
            out.totalIlluminance += out.illuminance[s];
            out.totalPower += out.power[s];
        } else if (method == 2) {
            // From an illuminance to a count. If one luminaire gives q = 9, a target of 50 needs
            // ceil(5.56) = 6. The stored illuminance remains the target, not the 54 that six would
            // give.
            out.illuminance[s] = realValue(ctx, space, SP::ELEC_ILLUMINANCE + k - 1).value_or(0.0f);
            out.totalIlluminance += out.illuminance[s];
            const float q = lum.lumens * u / perSpace;
            // As many luminaires as reach the illuminance: a whole multiple
            // needs no extra one.
            out.count[s] = q > 0.0f ? std::ceil(out.illuminance[s] / q) : 0.0f;
            out.power[s] = m * lum.watts * out.count[s];
            out.totalPower += out.power[s];
        }
    }
    return out;
}

// Returns the types indexed by ordinal minus one; spaces missing from the order keep type 1. A
// space that sends light heat must stand before its destination in the order, because the
// destination reads its two sums when its own turn comes.
std::vector<std::int32_t> LIGHTPREP(ParsekContext& ctx, const std::vector<std::int32_t>& order)
{
    const std::vector<std::int32_t> spaces = componentsOf(ctx, SPACE);
    std::vector<std::int32_t> types(spaces.size(), 1);
    // All sums are cleared before the main loop, since a space can receive heat from several
    // others before it is reached itself.
    for (const std::int32_t s : spaces) {
        setHeaderWord(ctx, SPACE, s, spaceheader::kIncomingLightWeighted, realWord(0.0f));
        setHeaderWord(ctx, SPACE, s, spaceheader::kIncomingLight, realWord(0.0f));
    }
    const auto headerReal = [&](std::int32_t s, std::int32_t k) { return realOr(headerWord(ctx, SPACE, s, k), 0.0f); };
    for (const std::int32_t ordinal : order) {
        const ComponentValues space = CMPVALORG(ctx, SPACE, ordinal);
        if (!space.valid())
            continue;
        const float fw = realValue(ctx, space, SP::FLOOR_WEIGHT).value_or(0.0f);
        const bool hasSystem = VALSET(valueWord(ctx, space, SP::LIGHTING_SYSTEM));
        float w = 0.0f;
        // Without a lighting system the power is the sum of five entries in kW and five per unit
        // area, negative ones counting as 0. With 2 kW and 1.5 W per unit on an area of 1000 this
        // gives 2000 + 1500 = 3500 W.
        if (!hasSystem) {
            const float area = realValue(ctx, space, SP::AREA).value_or(spaceArea(ctx, space));
            for (std::int32_t j = 0; j < 5; ++j)
                w += 1000.0f * std::max(0.0f, realValue(ctx, space, SP::LIGHTING_KW + j).value_or(0.0f)) +
                    std::max(0.0f, realValue(ctx, space, SP::LIGHTING_W_AREA + j).value_or(0.0f)) * area;
        } else {
            w = LTGCALC(ctx, 2, ordinal).totalPower;
        }
        // The keyword supplies types 1-4 only; type 5 arises solely from the lighting system
        // below.
        std::int32_t il = std::clamp(symbolCode(ctx, valueWord(ctx, space, SP::LIGHTING_TYPE)), 1, 4);
        if (hasSystem) {
            const ComponentValues system = referenced(ctx, LIGHTING_SYSTEM, valueWord(ctx, space, SP::LIGHTING_SYSTEM));
            const Word calc = valueWord(ctx, system, LS::LTG_CALC_METHOD);
            // Only the first lighting system decides the type. It starts at 5, configuration 2
            // makes it 2, and lamp categories 3 and 4 make it 4.
            if (VALSET(calc) && symbolCode(ctx, calc) != 1) {
                il = 5;
                const Word rowWord = valueWord(ctx, system, LS::CONFIGURATION);
                const std::int32_t row = VALSET(rowWord) ? symbolCode(ctx, rowWord) : 1;
                const ComponentValues lamp = referenced(ctx, LAMP_TYPE, valueWord(ctx, system, LS::LAMP_TYPE));
                if (row == 2)
                    il = 2;
                else if (!lamp.valid()) {
                    // With no lamp to go by, lumens per watt decide: 1600 lumens from 100 W is 16
                    // and gives type 4, while 3200 from 40 W is 80 and stays 5. The addend avoids
                    // dividing by zero, and a system without totals comes out at 0, hence type 4.
                    const float efficacy = realValue(ctx, system, LS::TOT_LAMP_LUMENS).value_or(0.0f) /
                        (realValue(ctx, system, LS::TOT_POWER_INPUT).value_or(0.0f) + 0.0001f);
                    if (efficacy <= 40.0f)
                        il = 4;
                } else if (const std::int32_t c = symbolCode(ctx, valueWord(ctx, lamp, LT::CATEGORY)); c == 3 || c == 4)
                    il = 4;
            }
        }
        types[static_cast<std::size_t>(ordinal - 1)] = il;
        const auto ui = static_cast<std::size_t>(il - 1);
        const float override = realValue(ctx, space, SP::LIGHT_RAD_FRAC).value_or(0.0f);
        // Zone types up to 1 pass heat on to their destination; the others, in the branch below,
        // combine their own heat with what has arrived.
        if (symbolCode(ctx, valueWord(ctx, space, SP::ZONE_TYPE)) <= 1) {
            const float f2 = override > 0.0f && fw == 0.0f ? override : kReturnFraction[ui];
            const ComponentValues dest = referenced(ctx, SPACE, valueWord(ctx, space, SP::LIGHT_DEST_SPACE));
            if (dest.valid()) {
                // Both factors default to 0, so nothing is passed on unless LIGHT-TO-OTHER and the
                // interior wall factor are both set.
                const float h = w * realValue(ctx, space, SP::LIGHT_TO_OTHER).value_or(0.0f) *
                    realValue(ctx, space, SP::INT_WALL_FACTOR).value_or(0.0f);
                setHeaderWord(ctx, SPACE, dest.component, spaceheader::kIncomingLightWeighted,
                    realWord(headerReal(dest.component, spaceheader::kIncomingLightWeighted) + h * f2));
                setHeaderWord(ctx, SPACE, dest.component, spaceheader::kIncomingLight,
                    realWord(headerReal(dest.component, spaceheader::kIncomingLight) + h));
            }
            // The radiant fraction is written only for a floor weight of 0 or less; otherwise the
            // header word keeps what it had.
            if (fw <= 0.0f)
                setHeaderWord(ctx, SPACE, space.component, spaceheader::kLightingRadiantFraction,
                    realWord(override > 0.0f ? override : kRadiantFraction[ui]));
        } else {
            // A mean of the radiant fractions weighted by heat. Own heat of 1000 W at 0.67 with
            // 500 W received at 1.0 gives (670 + 500) / 1500 = 0.78. With no heat at all the
            // fraction is set to 1, which avoids dividing by zero.
            const float f1 = override > 0.0f && fw == 0.0f ? override : kRadiantFraction[ui];
            const float h2 = w * realValue(ctx, space, SP::LIGHT_TO_SPACE).value_or(0.0f);
            const float n = headerReal(space.component, spaceheader::kIncomingLightWeighted) + h2 * f1;
            const float d = h2 + headerReal(space.component, spaceheader::kIncomingLight);
            setHeaderWord(
                ctx, SPACE, space.component, spaceheader::kLightingRadiantFraction, realWord(d != 0.0f ? n / d : 1.0f));
        }
    }
    return types;
}

} // namespace parsek
