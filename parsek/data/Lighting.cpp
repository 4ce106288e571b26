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

// Floor-reflectance correction at RCR 1, 5, 10 (rows), floor reflectance
// 0.1, 0.2, 0.3 and ceiling-cavity reflectance 0.3, 0.5, 0.8, laid out for
// TABINTERP3 with G1 = RCC, G2 = RF, G3 = RCR.
constexpr std::array<float, 27> kFloorCorrection = {
    0.973f, 0.956f, 0.929f, 1.0f, 1.0f, 1.0f, 1.028f, 1.049f, 1.082f, //
    0.981f, 0.975f, 0.964f, 1.0f, 1.0f, 1.0f, 1.020f, 1.027f, 1.038f, //
    0.986f, 0.984f, 0.980f, 1.0f, 1.0f, 1.0f, 1.015f, 1.017f, 1.022f, //
};

// Dirt depreciation: exponent B by maintenance category, coefficient A by
// atmosphere and category.
constexpr float kDirtExponent[6] = {0.69f, 0.62f, 0.70f, 0.72f, 0.53f, 0.88f};
constexpr float kDirtCoefficient[5][6] = {
    {0.038f, 0.033f, 0.079f, 0.070f, 0.078f, 0.076f},
    {0.071f, 0.068f, 0.106f, 0.131f, 0.128f, 0.145f},
    {0.111f, 0.102f, 0.143f, 0.216f, 0.190f, 0.218f},
    {0.162f, 0.147f, 0.184f, 0.314f, 0.249f, 0.284f},
    {0.301f, 0.188f, 0.236f, 0.452f, 0.321f, 0.396f},
};

constexpr std::array<float, 3> kRccGrid = {0.3f, 0.5f, 0.8f};
constexpr std::array<float, 3> kRwGrid = {0.1f, 0.3f, 0.5f};
constexpr std::array<float, 3> kRfGrid = {0.1f, 0.2f, 0.3f};
constexpr std::array<float, 3> kRcrGrid = {1.0f, 5.0f, 10.0f};

// Radiant fraction and fraction sent with the return air by lighting type.
constexpr float kRadiantFraction[5] = {0.67f, 0.59f, 0.19f, 0.71f, 0.67f};
constexpr float kReturnFraction[5] = {1.0f, 0.09f, 0.09f, 1.0f, 0.09f};

enum Group { kWalls = 0, kFloor = 1, kCeiling = 2 };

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
    const ComponentValues glass = referenced(ctx, GLASS_TYPE, valueWord(ctx, window, 1));
    const Word code = valueWord(ctx, glass, 2);
    if (VALSET(code)) {
        const ComponentValues record = referenced(ctx, GLASS_TYPE_CODE, code);
        if (zeroPanesReflect && integerPart(valueWord(ctx, record, 17)) == 0)
            return 1.0f;
        return realValue(ctx, record, 131).value_or(0.15f);
    }
    if (const auto sc = realValue(ctx, glass, 3))
        return 0.5f - 0.35f * *sc;
    return 0.15f;
}

struct Plan
{
    float length = 0.0f, width = 0.0f;
    bool fixed = false;
};

} // namespace

Luminaire luminaireOutput(float lampLumens, float lumenFactor, float lampWatts, std::int32_t category,
    std::int32_t ballast, std::int32_t row, float lamps)
{
    const float l = lampLumens * lumenFactor, w = lampWatts;
    const std::size_t r = static_cast<std::size_t>(std::clamp(row, 1, 5) - 1);
    float f = 1.0f, p = 1.0f;
    if (category == 1 && ballast >= 1 && ballast <= 7) {
        f = kBallastFactor[r][ballast - 1];
        p = kPowerFactor[r][ballast - 1];
    } else if (category == 2 && (ballast == 8 || ballast == 9)) {
        f = kBallastFactor[r][ballast - 1];
        p = (0.001795f * w - 0.0792f) * w + 2.036667f;
        if (ballast == 9)
            p *= 0.75f;
    } else if ((category == 5 || category == 6) && (ballast == 10 || ballast == 11)) {
        if (category == 5)
            p = ballast == 10 ? 1.258f - 0.000233f * w : 1.175f - 0.000127f * w;
        else
            p = ballast == 10 ? 1.197f - 0.00018f * w : 1.146f - 0.00012f * w;
    }
    return {f * lamps * l, p * lamps * w};
}

float parallelViewFactor(float x, float y)
{
    if (!(x > 0.0f) || !(y > 0.0f))
        return 0.0f;
    const float x2 = 1.0f + x * x, y2 = 1.0f + y * y;
    const float sx = std::sqrt(x2), sy = std::sqrt(y2);
    const float bracket = 0.5f * std::log(x2 * y2 / (x2 + y * y)) + x * sy * std::atan(x / sy) +
        y * sx * std::atan(y / sx) - x * std::atan(x) - y * std::atan(y);
    return (1.0f / 1.5707963f) / (x * y) * bracket;
}

void POLYINTERP3(const std::array<float, 3>& xa, const std::array<float, 3>& ya, float x, float& value, float& error)
{
    // Neville's tableau: c and d are the corrections up and down from the
    // current point; the path stays nearest to x.
    std::array<float, 3> c = ya, d = ya;
    int ns = 0;
    float dif = std::fabs(x - xa[0]);
    for (int i = 1; i < 3; ++i)
        if (const float t = std::fabs(x - xa[static_cast<std::size_t>(i)]); t < dif) {
            ns = i;
            dif = t;
        }
    value = ya[static_cast<std::size_t>(ns)];
    error = 0.0f;
    for (int m = 1; m < 3; ++m) {
        for (int i = 0; i < 3 - m; ++i) {
            const auto ui = static_cast<std::size_t>(i);
            const float ho = xa[ui] - x, hp = xa[ui + static_cast<std::size_t>(m)] - x;
            const float den = ho - hp;
            const float q = den != 0.0f ? (c[ui + 1] - d[ui]) / den : 0.0f;
            d[ui] = hp * q;
            c[ui] = ho * q;
        }
        if (2 * ns < 3 - m) {
            error = c[static_cast<std::size_t>(ns)];
        } else {
            error = d[static_cast<std::size_t>(ns - 1)];
            --ns;
        }
        value += error;
    }
}

void TABINTERP3(const std::array<float, 3>& g1, const std::array<float, 3>& g2, const std::array<float, 3>& g3,
    const std::array<float, 27>& table, float x1, float x2, float x3, float& value, float& error)
{
    std::array<float, 3> overA{};
    for (std::size_t a = 0; a < 3; ++a) {
        std::array<float, 3> overB{};
        for (std::size_t b = 0; b < 3; ++b) {
            std::array<float, 3> column{};
            for (std::size_t c = 0; c < 3; ++c)
                column[c] = table[b + 3 * c + 9 * a];
            POLYINTERP3(g2, column, x2, overB[b], error);
        }
        POLYINTERP3(g1, overB, x1, overA[a], error);
    }
    POLYINTERP3(g3, overA, x3, value, error);
}

float dirtDepreciation(std::int32_t category, std::int32_t atmosphere, float years)
{
    const auto c = static_cast<std::size_t>(std::clamp(category, 1, 6) - 1);
    const auto a = static_cast<std::size_t>(std::clamp(atmosphere, 1, 5) - 1);
    if (!(years > 0.0f))
        return 1.0f;
    return std::exp(-kDirtCoefficient[a][c] * std::pow(years, kDirtExponent[c]));
}

CavityResult CUCALC(
    ParsekContext& ctx, int mode, std::int32_t spaceOrdinal, const ComponentValues& luminaire, std::int32_t k)
{
    CavityResult out;
    const ComponentValues space = CMPVALORG(ctx, SPACE, spaceOrdinal);
    const float area = std::max(spaceArea(ctx, space), 0.0f);
    Plan plan;
    const auto givenL = realValue(ctx, space, SP::WIDTH), givenW = realValue(ctx, space, SP::DEPTH);
    if (givenL && givenW)
        plan = {*givenL, *givenW, true};
    else
        plan.length = plan.width = std::sqrt(area);
    const float multiplierValue = realValue(ctx, space, SP::MULTIPLIER).value_or(1.0f);
    const float height = realValue(ctx, space, SP::HEIGHT).value_or(spaceVolume(ctx, space) / (area + 0.0001f));

    float rcc = 0.7f, rw = 0.5f, rf = 0.2f;
    if (mode == 2) {
        std::array<float, 3> sum{}, areas{};
        for (const std::int32_t wall : componentsOf(ctx, EXTERIOR_WALL)) {
            if (parentOf(ctx, wall) != space.component)
                continue;
            const ComponentValues wv = valuesOf(ctx, EXTERIOR_WALL, wall);
            const Word cls = headerWord(ctx, EXTERIOR_WALL, wall, wallheader::kSurfaceClass);
            const Group g = groupOf(cls, false);
            const float multiplier = realValue(ctx, wv, 11).value_or(1.0f);
            float a = 0.0f;
            if (!VALSET(valueWord(ctx, wv, 21))) {
                const float h = realValue(ctx, wv, 16).value_or(0.0f), w = realValue(ctx, wv, 17).value_or(0.0f);
                a = h * w;
                if (g == kFloor && !plan.fixed && multiplier == 1.0f)
                    plan = {h, w, true};
            } else {
                a = polygonMeasure(ctx, valueWord(ctx, wv, 21)).area;
            }
            const float wallArea = a * multiplier;
            float windows = 0.0f;
            if (cls <= 2)
                for (const std::int32_t win : componentsOf(ctx, WINDOW)) {
                    const ComponentValues w = valuesOf(ctx, WINDOW, win);
                    if (parentOf(ctx, win) != wall || !VALSET(valueWord(ctx, w, 1)))
                        continue;
                    const float aw = std::max(realValue(ctx, w, 10).value_or(1.0f) * multiplier *
                            realValue(ctx, w, 14).value_or(0.0f) * realValue(ctx, w, 15).value_or(0.0f),
                        0.01f);
                    sum[g] += aw * glassReflectance(ctx, w, false);
                    windows += aw;
                }
            sum[g] += std::max(wallArea - windows, 0.01f) * realValue(ctx, wv, 12).value_or(0.5f);
            areas[g] += wallArea;
        }
        for (const std::int32_t wall : componentsOf(ctx, INTERIOR_WALL)) {
            const ComponentValues wv = valuesOf(ctx, INTERIOR_WALL, wall);
            const Word typeWord = valueWord(ctx, wv, 12), nextWord = valueWord(ctx, wv, 1);
            if (!VALSET(typeWord) || !VALSET(nextWord))
                continue;
            const std::int32_t type = symbolCode(ctx, typeWord);
            const bool own = parentOf(ctx, wall) == space.component;
            if (type == 4 || (type == 3 && !own) || (!own && symbolCode(ctx, nextWord) != spaceOrdinal))
                continue;
            const Group g = groupOf(headerWord(ctx, INTERIOR_WALL, wall, wallheader::kSurfaceClass), !own);
            const bool polygon = VALSET(valueWord(ctx, wv, 22));
            const float h = realValue(ctx, wv, 17).value_or(0.0f), w = realValue(ctx, wv, 18).value_or(0.0f);
            const float a = polygon ? polygonMeasure(ctx, valueWord(ctx, wv, 22)).area : h * w;
            if (type == 1) {
                const ComponentValues parent = valuesOf(ctx, SPACE, parentOf(ctx, wall));
                const ComponentValues next = referenced(ctx, SPACE, nextWord);
                const Word s1 = valueWord(ctx, parent, SP::SUNSPACE), s2 = valueWord(ctx, next, SP::SUNSPACE);
                if (VALSET(s1) && VALSET(s2) && (symbolCode(ctx, s1) == 1 || symbolCode(ctx, s2) == 1))
                    for (const std::int32_t win : componentsOf(ctx, WINDOW)) {
                        const ComponentValues wn = valuesOf(ctx, WINDOW, win);
                        if (parentOf(ctx, win) != wall || !VALSET(valueWord(ctx, wn, 1)))
                            continue;
                        const float aw = std::max(realValue(ctx, wn, 14).value_or(0.0f) *
                                realValue(ctx, wn, 15).value_or(0.0f) * realValue(ctx, wn, 10).value_or(1.0f),
                            0.01f);
                        sum[g] += aw * glassReflectance(ctx, wn, true);
                    }
            }
            const float m = type == 1 ? realValue(ctx, space, SP::INT_WALL_FACTOR).value_or(1.0f) : 1.0f;
            float r = realValue(ctx, wv, own ? 24 : 23).value_or(0.5f);
            if (type == 2)
                r = 1.0f;
            sum[g] += a * m * r;
            areas[g] += a;
            if (!polygon && g == kFloor && !plan.fixed && m == 1.0f)
                plan = {h, w, true};
        }
        for (const std::int32_t surface : componentsOf(ctx, UNDERGROUND_WALL)) {
            if (parentOf(ctx, surface) != space.component)
                continue;
            const ComponentValues sv = valuesOf(ctx, UNDERGROUND_WALL, surface);
            const Group g = groupOf(headerWord(ctx, UNDERGROUND_WALL, surface, wallheader::kSurfaceClass), false);
            const float multiplier = realValue(ctx, sv, 7).value_or(1.0f);
            float a = 0.0f;
            if (!VALSET(valueWord(ctx, sv, 17))) {
                const float h = realValue(ctx, sv, 12).value_or(0.0f), w = realValue(ctx, sv, 13).value_or(0.0f);
                a = std::max(multiplier * h * w, 0.01f);
                if (g == kFloor && !plan.fixed && multiplier == 1.0f)
                    plan = {h, w, true};
            } else {
                a = std::max(polygonMeasure(ctx, valueWord(ctx, sv, 17)).area * multiplier, 0.01f);
            }
            sum[g] += a * realValue(ctx, sv, 18).value_or(0.5f);
            areas[g] += a;
        }
        rw = sum[kWalls] / (areas[kWalls] + 0.001f);
        const float rc = sum[kCeiling] / (areas[kCeiling] + 0.001f);
        rf = sum[kFloor] / (areas[kFloor] + 0.001f);
        if (rw == 0.0f)
            rw = 0.5f;
        const float rcUsed = rc == 0.0f ? 0.7f : rc;
        if (rf == 0.0f)
            rf = 0.2f;

        float ac = std::max(areas[kCeiling], area);
        float awl = std::max(areas[kWalls], 4.0f * std::sqrt(area) * height);
        if (multiplierValue > 1.1f) {
            const float m = std::trunc(multiplierValue);
            plan.length = plan.width = std::sqrt(area / m);
            ac = plan.length * plan.width;
            awl = 4.0f * plan.length * height;
        }
        // The ceiling cavity of the lighting system itself.
        const float depth = realValue(ctx, space, SP::LTG_CAVITY_DEPTH + k - 1).value_or(0.0f) + 0.001f;
        if (awl > 0.0f && plan.length > 0.0f && plan.width > 0.0f) {
            const float f = parallelViewFactor(plan.length / depth, plan.width / depth);
            const float q = ac * (1.0f - f) / awl;
            const float den = 1.0f - rcUsed * (1.0f - f) * rw * q - rw * (1.0f - 2.0f * q);
            rcc =
                den != 0.0f ? ((2.0f * q - f) * rcUsed * rw * f + rcUsed * f * f + (1.0f - f) * rw * q) / den : rcUsed;
            if (!std::isfinite(rcc))
                rcc = rcUsed;
        } else {
            // No plan or no wall: the ceiling cavity is its own reflectance.
            out.defined = false;
            rcc = rcUsed;
        }
    }
    if (multiplierValue > 1.1f)
        plan.length = plan.width = std::sqrt(area / std::trunc(multiplierValue));
    const float hc = std::max(height - realValue(ctx, space, SP::LTG_CAVITY_DEPTH + k - 1).value_or(0.0f) -
            realValue(ctx, space, SP::WORK_PLANE_HT).value_or(0.0f),
        0.0f);
    float rcr = 5.0f * hc * (plan.length + plan.width) / (plan.length * plan.width + 0.0001f);
    rcc = std::clamp(rcc, 0.0f, 1.0f);
    rw = std::clamp(rw, 0.0f, 1.0f);
    rcr = std::clamp(std::isfinite(rcr) ? rcr : 0.0f, 0.0f, 10.0f);
    out.rcr = rcr;
    out.rcc = rcc;
    out.rw = rw;
    out.rf = rf;

    // The luminaire's table; entries without a value count as 0 rather than
    // as their marker.
    std::array<float, 27> table{};
    for (std::size_t i = 0; i < 27; ++i)
        table[i] = realValue(ctx, luminaire, 19 + static_cast<std::int32_t>(i)).value_or(0.0f);
    // The table runs fastest over the wall reflectance, then the ceiling
    // cavity's, then RCR: each grid goes with its own index.
    float cu = 0.0f, error = 0.0f;
    TABINTERP3(kRwGrid, kRccGrid, kRcrGrid, table, rw, rcc, rcr, cu, error);
    if (std::fabs(rf - 0.2f) > 0.01f) {
        float factor = 1.0f;
        TABINTERP3(kRccGrid, kRfGrid, kRcrGrid, kFloorCorrection, rcc, rf, rcr, factor, error);
        cu *= factor;
    }
    const auto code = [&](std::int32_t k2) {
        const Word w = valueWord(ctx, luminaire, k2);
        return VALSET(w) ? std::max(1, integerPart(w)) : 1;
    };
    cu *= dirtDepreciation(code(52), code(53), realValue(ctx, luminaire, 54).value_or(0.0f));
    out.cu = std::isfinite(cu) ? cu : 0.0f;
    return out;
}

LightingResult LTGCALC(ParsekContext& ctx, int mode, std::int32_t spaceOrdinal)
{
    LightingResult out;
    const ComponentValues space = CMPVALORG(ctx, SPACE, spaceOrdinal);
    if (!space.valid())
        return out;
    float m = 1.0f;
    if (const auto multiplier = realValue(ctx, space, SP::MULTIPLIER); multiplier && *multiplier > 1.1f)
        m = std::trunc(*multiplier);
    const float area = spaceArea(ctx, space);
    const std::int32_t method = symbolCode(ctx, valueWord(ctx, space, SP::LTG_SPEC_METHOD));
    for (std::int32_t k = 1; k <= 5; ++k) {
        const auto s = static_cast<std::size_t>(k - 1);
        const Word systemWord = valueWord(ctx, space, SP::LIGHTING_SYSTEM + k - 1);
        if (!VALSET(systemWord))
            break;
        const ComponentValues system = referenced(ctx, LIGHTING_SYSTEM, systemWord);
        if (!system.valid())
            continue;
        const Word calcMethod = valueWord(ctx, system, LS::LTG_CALC_METHOD);
        if (!VALSET(calcMethod)) {
            ctx.ia[system.origin + LS::LTG_CALC_METHOD] = kMarkRequired;
            continue;
        }
        const std::int32_t calc = symbolCode(ctx, calcMethod);
        Luminaire lum;
        ComponentValues luminaire;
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
        float u = 1.0f;
        if (const auto given = realValue(ctx, system, LS::COEF_OF_UTIL))
            u = *given;
        else if (calc == 0)
            u = CUCALC(ctx, mode, spaceOrdinal, luminaire, k).cu;

        // Both methods need the floor area of one space.
        const float perSpace = area / m;
        if ((method == 1 || method == 2) && !(perSpace > 0.0f)) {
            out.areaMissing = true;
            continue;
        }
        if (method == 1) {
            const float n = realValue(ctx, space, SP::NO_OF_LUMINAIRES + k - 1).value_or(0.0f);
            out.power[s] = m * lum.watts * n;
            out.count[s] = n;
            out.illuminance[s] = lum.lumens * n * u / perSpace;
            out.totalIlluminance += out.illuminance[s];
            out.totalPower += out.power[s];
        } else if (method == 2) {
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

std::vector<std::int32_t> LIGHTPREP(ParsekContext& ctx, const std::vector<std::int32_t>& order)
{
    const std::vector<std::int32_t> spaces = componentsOf(ctx, SPACE);
    std::vector<std::int32_t> types(spaces.size(), 1);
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
        if (!hasSystem) {
            const float area = realValue(ctx, space, SP::AREA).value_or(spaceArea(ctx, space));
            for (std::int32_t j = 0; j < 5; ++j)
                w += 1000.0f * std::max(0.0f, realValue(ctx, space, SP::LIGHTING_KW + j).value_or(0.0f)) +
                    std::max(0.0f, realValue(ctx, space, SP::LIGHTING_W_AREA + j).value_or(0.0f)) * area;
        } else {
            w = LTGCALC(ctx, 2, ordinal).totalPower;
        }
        std::int32_t il = std::clamp(symbolCode(ctx, valueWord(ctx, space, SP::LIGHTING_TYPE)), 1, 4);
        if (hasSystem) {
            const ComponentValues system = referenced(ctx, LIGHTING_SYSTEM, valueWord(ctx, space, SP::LIGHTING_SYSTEM));
            const Word calc = valueWord(ctx, system, LS::LTG_CALC_METHOD);
            if (VALSET(calc) && symbolCode(ctx, calc) != 1) {
                il = 5;
                const Word rowWord = valueWord(ctx, system, LS::CONFIGURATION);
                const std::int32_t row = VALSET(rowWord) ? symbolCode(ctx, rowWord) : 1;
                const ComponentValues lamp = referenced(ctx, LAMP_TYPE, valueWord(ctx, system, LS::LAMP_TYPE));
                if (row == 2)
                    il = 2;
                else if (!lamp.valid()) {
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
        if (symbolCode(ctx, valueWord(ctx, space, SP::ZONE_TYPE)) <= 1) {
            const float f2 = override > 0.0f && fw == 0.0f ? override : kReturnFraction[ui];
            const ComponentValues dest = referenced(ctx, SPACE, valueWord(ctx, space, SP::LIGHT_DEST_SPACE));
            if (dest.valid()) {
                const float h = w * realValue(ctx, space, SP::LIGHT_TO_OTHER).value_or(0.0f) *
                    realValue(ctx, space, SP::INT_WALL_FACTOR).value_or(0.0f);
                setHeaderWord(ctx, SPACE, dest.component, spaceheader::kIncomingLightWeighted,
                    realWord(headerReal(dest.component, spaceheader::kIncomingLightWeighted) + h * f2));
                setHeaderWord(ctx, SPACE, dest.component, spaceheader::kIncomingLight,
                    realWord(headerReal(dest.component, spaceheader::kIncomingLight) + h));
            }
            if (fw <= 0.0f)
                setHeaderWord(ctx, SPACE, space.component, spaceheader::kLightingRadiantFraction,
                    realWord(override > 0.0f ? override : kRadiantFraction[ui]));
        } else {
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
