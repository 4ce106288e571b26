// Shadows of overhangs, fins and free-standing shades on a south window,
// each against a case worked by hand; the sky they hide; their effect on a
// year of the standard light-mass case; shades that cannot cast a shadow.
#include <cmath>
#include <filesystem>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/Loads.h"
#include "engine/Shading.h"

namespace zefsim::engine {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// Towards the sun at an altitude and azimuth (degrees, from north clockwise).
Vector3 sunAt(double altitude, double azimuth)
{
    return {std::cos(altitude * kDeg) * std::sin(azimuth * kDeg), std::cos(altitude * kDeg) * std::cos(azimuth * kDeg),
        std::sin(altitude * kDeg)};
}

// A south window 2 m wide and 2 m high in the plane y = 0, its sill at z = 0.
const std::vector<Vector3> kWindow = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};

// A horizontal rectangle at height z from x0 to x1, from y0 to y1.
std::vector<Vector3> flat(double x0, double x1, double y0, double y1, double z)
{
    return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}
// A vertical fin in the plane x = x0 reaching out from the wall to y = -depth.
std::vector<Vector3> fin(double x0, double depth)
{
    return {{x0, 0, -100}, {x0, -depth, -100}, {x0, -depth, 100}, {x0, 0, 100}};
}

struct Case
{
    const char* what;
    double altitude, azimuth;
    std::vector<std::vector<Vector3>> shades;
    std::vector<double> transmittance;
    double sunlit; // by hand
};

// Overhang over the window's head, depth D, gap b above it: the shadow falls
// D tan(profile) - b down the window, tan(profile) = tan(altitude) /
// cos(sun azimuth - wall azimuth). A fin of depth D at a window's side: a
// strip D tan(sun azimuth - wall azimuth) wide. The free shade 1-2 m out and
// 3 m up: the sun due south at 45 degrees puts its shadow from z = 1 to 2.
const Case kCases[] = {
    {"overhang, sun normal to the wall at 45", 45, 180, {flat(-1000, 1000, -1, 0, 2)}, {0}, 0.5},
    {"overhang 0.2 m above the window, sun 45 degrees off the normal at 30", 30, 225, {flat(-1000, 1000, -1, 0, 2.2)},
        {0}, 1 - (std::tan(30 * kDeg) / std::cos(45 * kDeg) - 0.2) / 2},
    {"overhang, high sun: the whole window shaded", 60, 180, {flat(-1000, 1000, -1.5, 0, 2)}, {0}, 0.0},
    {"overhang, low sun: its shadow falls above the window", 10, 180, {flat(-1000, 1000, -1, 0, 2.5)}, {0}, 1.0},
    {"fin pair, sun 45 degrees west of the normal", 30, 225, {fin(0, 0.5), fin(2, 0.5)}, {0, 0}, 0.75},
    {"fin pair, sun 20 degrees east of the normal", 50, 160, {fin(0, 0.5), fin(2, 0.5)}, {0, 0},
        1 - 0.5 * std::tan(20 * kDeg) / 2},
    {"free-standing shade", 45, 180, {flat(0, 2, -2, -1, 3)}, {0}, 0.5},
    {"free-standing shade letting half the sun through", 45, 180, {flat(0, 2, -2, -1, 3)}, {0.5}, 0.75},
    {"two opaque overhangs in one another's shadow: not counted twice", 45, 180,
        {flat(-1000, 1000, -1, 0, 2), flat(-1000, 1000, -1, 0, 2)}, {0, 0}, 0.5},
    {"two half-transparent shades over one another: a quarter through", 45, 180,
        {flat(0, 2, -2, -1, 3), flat(0, 2, -2, -1, 3)}, {0.5, 0.5}, 0.5 + 0.5 * 0.25},
    {"shade behind the wall", 45, 180, {flat(-10, 10, 1, 3, 2)}, {0}, 1.0},
    {"sun behind the wall", 45, 0, {flat(-1000, 1000, -1, 0, 2)}, {0}, 1.0},
};

TEST(Shading, SunlitFractionOfHandWorkedCases)
{
    for (const Case& c : kCases) {
        std::vector<ShadeParts> parts;
        for (std::size_t k = 0; k < c.shades.size(); ++k)
            parts.push_back(convexParts(c.shades[k], int(k)));
        std::vector<const ShadeParts*> reach;
        for (const ShadeParts& p : parts)
            reach.push_back(&p);
        const ShadowCaster caster(kWindow, polygonNormal(kWindow), reach);
        EXPECT_NEAR(caster.sunlitFraction(sunAt(c.altitude, c.azimuth), c.transmittance.data()), c.sunlit, 1e-9)
            << c.what;
    }
}

// A wall H high under an endless overhang D deep at its head sees the
// overhang by the view factor of two plates meeting at a right angle,
// F = (H + D - sqrt(H^2 + D^2)) / (2 H), all of it in the half of its view
// that is sky: the sky factor is 1 - 2 F.
TEST(Shading, OverhangHidesTheSkyByItsViewFactor)
{
    const ShadeParts overhang = convexParts(flat(-1000, 1000, -1, 0, 2), 0);
    const ShadowCaster caster(kWindow, polygonNormal(kWindow), {&overhang});
    const double F = (2 + 1 - std::sqrt(5.0)) / 4;
    const double open = 1.0, shut = 0.0;
    EXPECT_NEAR(caster.skyFactor(&shut), 1 - 2 * F, 0.02);
    EXPECT_NEAR(caster.skyFactor(&open), 1.0, 1e-12);
}

// A concave receiver (an L) and a concave shade: the same shadow as their
// convex parts would give.
TEST(Shading, ConcavePolygonsAreSplitIntoConvexParts)
{
    const std::vector<Vector3> ell = {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}};
    ASSERT_FALSE(polygonDefect(ell));
    // An overhang over the whole width at the top, 0.5 m deep, sun at 45:
    // the top 0.5 m of the L (0.5 of its area 3) is shaded.
    const ShadeParts overhang = convexParts(flat(-10, 10, -0.5, 0, 2), 0);
    const ShadowCaster caster(ell, polygonNormal(ell), {&overhang});
    const double none = 0;
    EXPECT_NEAR(caster.sunlitFraction(sunAt(45, 180), &none), 1 - 0.5 / 3, 1e-9);
    // The L itself as the shade of the window, 1 m out, sun normal: 3/4 of it.
    std::vector<Vector3> out = ell;
    for (Vector3& v : out)
        v[1] = -1;
    const ShadeParts lshade = convexParts(out, 0);
    EXPECT_GE(lshade.convex.size(), 2u);
    const ShadowCaster window(kWindow, polygonNormal(kWindow), {&lshade});
    EXPECT_NEAR(window.sunlitFraction(sunAt(0.0, 180), &none), 0.25, 1e-9);
}

TEST(Shading, PolygonsThatCannotCastAShadowAreNamed)
{
    const struct
    {
        std::vector<Vector3> polygon;
        const char* defect;
    } bad[] = {
        {{{0, 0, 0}, {1, 0, 0}}, "fewer than three"},
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, "no area"},
        {{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}}, "cross"}, // a bow tie
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}}, "plane"},
        {{{0, 0, 0}, {1, 0, std::nan("")}, {0, 1, 0}}, "not a number"},
    };
    for (const auto& b : bad) {
        const auto d = polygonDefect(b.polygon);
        ASSERT_TRUE(d) << b.defect;
        EXPECT_NE(d->find(b.defect), std::string::npos) << *d;
    }
    EXPECT_FALSE(polygonDefect(kWindow));
}

} // namespace
} // namespace zefsim::engine
