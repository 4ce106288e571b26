/*
 * Computes the share of a luminaire's light that is put to use in a room. zonalCavityCU takes the
 * reflectances as fixed values or from the surface sums, turns the ceiling cavity into one
 * effective reflectance with the help of parallelViewFactor, and derives the room-cavity ratio.
 * These pick a value from the luminaire's table through TABINTERP3, which calls POLYINTERP3 along
 * one axis at a time. A second table corrects for the floor, and dirtDepreciation scales the
 * result. No state is kept between calls.
 */
#include "data/physics/ZonalCavity.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace parsek {
namespace {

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

} // namespace

// With x = y = 1 the bracket is about 0.314 and the factor about 0.2; the factor nears 1 as the
// spacing shrinks. A zero, negative or NaN side gives 0 before anything is divided by it.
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
            // Two equal grid points would make den zero; the correction is then dropped.
            const float q = den != 0.0f ? (c[ui + 1] - d[ui]) / den : 0.0f;
            d[ui] = hp * q;
            c[ui] = ho * q;
        }
        // At ns = 0 the test holds for both values of m, so d is not read at index -1. From ns = 2
        // the path takes d[1], then d[0].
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
            // With a and b held, steps of 3 walk along g2, which is why x2 is used up first and x1
            // second.
            for (std::size_t c = 0; c < 3; ++c)
                column[c] = table[b + 3 * c + 9 * a];
            POLYINTERP3(g2, column, x2, overB[b], error);
        }
        POLYINTERP3(g1, overB, x1, overA[a], error);
    }
    // Each call overwrites error, so the caller receives the estimate along g3 alone.
    POLYINTERP3(g3, overA, x3, value, error);
}

float dirtDepreciation(std::int32_t category, std::int32_t atmosphere, float years)
{
    // Codes outside the tables move to the nearest end: category 0 reads as 1 and category 9 as 6.
    const auto c = static_cast<std::size_t>(std::clamp(category, 1, 6) - 1);
    const auto a = static_cast<std::size_t>(std::clamp(atmosphere, 1, 5) - 1);
    if (!(years > 0.0f))
        return 1.0f;
    // Category 1 in atmosphere 1 after one year gives exp(-0.038), about 0.963.
    return std::exp(-kDirtCoefficient[a][c] * std::pow(years, kDirtExponent[c]));
}

CavityResult zonalCavityCU(const CavityInput& input)
{
    CavityResult out;
    const CavityRoom& room = input.room;
    const float area = room.area, height = room.height, multiplierValue = room.multiplier;
    float length = room.length, width = room.width;

    float rcc = 0.7f, rw = 0.5f, rf = 0.2f;
    if (input.fromSurfaces) {
        const std::array<float, 3>& sum = input.reflectedArea;
        const std::array<float, 3>& areas = input.surfaceArea;
        // The 0.001 keeps a group without surfaces from dividing by zero. Its reflectance comes
        // out as 0, which the tests below replace by the fixed value.
        rw = sum[kCavityWalls] / (areas[kCavityWalls] + 0.001f);
        const float rc = sum[kCavityCeiling] / (areas[kCavityCeiling] + 0.001f);
        rf = sum[kCavityFloor] / (areas[kCavityFloor] + 0.001f);
        if (rw == 0.0f)
            rw = 0.5f;
        const float rcUsed = rc == 0.0f ? 0.7f : rc;
        if (rf == 0.0f)
            rf = 0.2f;

        float ac = std::max(areas[kCavityCeiling], area);
        float awl = std::max(areas[kCavityWalls], 4.0f * std::sqrt(area) * height);
        if (multiplierValue > 1.1f) {
            // The fraction is dropped: an area of 400 with a multiplier of 4.7 makes four squares
            // of side 10, each with ac = 100.
            const float m = std::trunc(multiplierValue);
            length = width = std::sqrt(area / m);
            ac = length * width;
            awl = 4.0f * length * height;
        }
        // The ceiling cavity: the effective reflectance of its opening, from
        // the exchange between the opening, the ceiling and the walls.
        const float depth = room.cavityDepth + 0.001f;
        if (awl > 0.0f && length > 0.0f && width > 0.0f) {
            const float f = parallelViewFactor(length / depth, width / depth);
            // By reciprocity q is the walls' view of the opening, and by symmetry also of the
            // ceiling, which leaves 1 - 2q for wall to wall. As the depth goes to zero, f goes to
            // 1 and q to 0, and rcc becomes the ceiling's own reflectance.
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
    // Needed again because the fixed reflectances skip the branch above, while the ratio below is
    // that of a single room.
    if (multiplierValue > 1.1f)
        length = width = std::sqrt(area / std::trunc(multiplierValue));
    const float hc = std::max(height - room.cavityDepth - room.workPlaneHeight, 0.0f);
    // A 10 by 10 plan with hc = 5 gives 5 * 5 * 20 / 100 = 5. The 0.0001 avoids 0 / 0 when there
    // is no plan.
    float rcr = 5.0f * hc * (length + width) / (length * width + 0.0001f);
    rcc = std::clamp(rcc, 0.0f, 1.0f);
    rw = std::clamp(rw, 0.0f, 1.0f);
    // The finite test comes first because std::clamp would pass a NaN through.
    rcr = std::clamp(std::isfinite(rcr) ? rcr : 0.0f, 0.0f, 10.0f);
    out.rcr = rcr;
    out.rcc = rcc;
    out.rw = rw;
    out.rf = rf;

    // The table runs fastest over the wall reflectance, then the ceiling
    // cavity's, then RCR: each grid goes with its own index.
    const CavityLuminaire& luminaire = input.luminaire;
    float cu = 0.0f, error = 0.0f;
    TABINTERP3(kRwGrid, kRccGrid, kRcrGrid, luminaire.cu, rw, rcc, rcr, cu, error);
    // The correction table is 1 throughout at a floor reflectance of 0.2, so leaving it out near
    // that value changes little.
    if (std::fabs(rf - 0.2f) > 0.01f) {
        float factor = 1.0f;
        TABINTERP3(kRccGrid, kRfGrid, kRcrGrid, kFloorCorrection, rcc, rf, rcr, factor, error);
        cu *= factor;
    }
    cu *= dirtDepreciation(luminaire.category, luminaire.atmosphere, luminaire.years);
    out.cu = std::isfinite(cu) ? cu : 0.0f;
    return out;
}

} // namespace parsek
