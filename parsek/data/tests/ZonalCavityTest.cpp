// The zonal-cavity kernel on plain values: hand-worked rooms, and the
// effective ceiling-cavity reflectance against the radiative exchange of the
// cavity solved as a linear system in double precision.
#include "data/physics/ZonalCavity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace parsek {
namespace {

// A CU table of at most second degree in each of its three arguments, which
// the three-point interpolation must give back exactly anywhere.
double tableCU(double rw, double rcc, double rcr)
{
    return 0.6 - 0.04 * rcr + 0.002 * rcr * rcr + 0.3 * rw + 0.2 * rcc + 0.1 * rw * rcc;
}

CavityLuminaire luminaire(std::int32_t category = 1, std::int32_t atmosphere = 1, float years = 0.0f)
{
    CavityLuminaire l;
    const double rcrs[3] = {1, 5, 10}, rccs[3] = {0.3, 0.5, 0.8}, rws[3] = {0.1, 0.3, 0.5};
    for (int a = 0; a < 3; ++a)
        for (int c = 0; c < 3; ++c)
            for (int b = 0; b < 3; ++b)
                l.cu[static_cast<std::size_t>(b + 3 * c + 9 * a)] =
                    static_cast<float>(tableCU(rws[b], rccs[c], rcrs[a]));
    l.category = category;
    l.atmosphere = atmosphere;
    l.years = years;
    return l;
}

// Bounding surfaces: area and reflectance of the walls, floor and ceiling.
CavityInput withSurfaces(CavityRoom room, float walls, float rw, float floor, float rf, float ceiling, float rc)
{
    CavityInput in;
    in.room = room;
    in.fromSurfaces = true;
    in.surfaceArea = {walls, floor, ceiling};
    in.reflectedArea = {walls * rw, floor * rf, ceiling * rc};
    in.luminaire = luminaire();
    return in;
}

// The effective reflectance of a cavity's opening (area A0 = the ceiling's),
// lit uniformly from below: the radiosities of the ceiling and the cavity
// walls from their exchange with each other and with the opening, F the
// view factor from the opening to the ceiling.
double cavityReflectance(double f, double a0, double walls, double rc, double rw)
{
    const double fwo = a0 * (1 - f) / walls; // walls to opening, = walls to ceiling
    const double fww = 1 - 2 * fwo;
    // J_c = rc (F + (1 - F) J_w);  J_w = rw (fwo + fwo J_c + fww J_w)
    const double a[2][2] = {{1.0, -rc * (1 - f)}, {-rw * fwo, 1 - rw * fww}};
    const double b[2] = {rc * f, rw * fwo};
    const double det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    const double jc = (b[0] * a[1][1] - a[0][1] * b[1]) / det;
    const double jw = (a[0][0] * b[1] - a[1][0] * b[0]) / det;
    return f * jc + (1 - f) * jw;
}

TEST(ZonalCavity, FixedReflectancesHandWorked)
{
    struct Case
    {
        std::string what;
        CavityRoom room;
        double rcr;
    };
    // {area, length, width, height, multiplier, cavity depth, work plane}
    const Case cases[] = {
        // hc = 7.5: 5 x 7.5 x 30 / 200
        {"20 by 10", {200, 20, 10, 10, 1, 0, 2.5f}, 5.625},
        // four 10 by 10 rooms share the 400: the plan given is not used
        {"multiplier", {400, 20, 20, 3, 4.5f, 0, 0.5f}, 2.5},
        // 5 x 20 x 4 / 4 = 100, used as 10
        {"tall and narrow", {4, 2, 2, 20, 1, 0, 0}, 10.0},
        // the cavity reaches below the work plane: no room cavity, the table
        // extrapolated to RCR 0
        {"no room cavity", {100, 10, 10, 3, 1, 2, 1.5f}, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CavityInput in;
        in.room = k.room;
        in.luminaire = luminaire();
        const CavityResult r = zonalCavityCU(in);
        EXPECT_TRUE(r.defined);
        EXPECT_FLOAT_EQ(r.rcc, 0.7f);
        EXPECT_FLOAT_EQ(r.rw, 0.5f);
        EXPECT_FLOAT_EQ(r.rf, 0.2f);
        EXPECT_NEAR(r.rcr, k.rcr, 1e-5 * (1 + k.rcr));
        EXPECT_NEAR(r.cu, tableCU(0.5, 0.7, k.rcr), 2e-6);
    }

    // Dirt: category 2 in atmosphere 3 after two years, exp(-0.102 x 2^0.62).
    CavityInput in;
    in.room = cases[0].room;
    in.luminaire = luminaire(2, 3, 2.0f);
    EXPECT_NEAR(zonalCavityCU(in).cu, tableCU(0.5, 0.7, 5.625) * std::exp(-0.102 * std::pow(2.0, 0.62)), 2e-6);
}

TEST(ZonalCavity, CeilingCavityReflectanceMatchesTheExchangeSolved)
{
    // A 10 by 10 room, 10 high, its cavity 5 deep (0.001 is added to the
    // depth): X = Y = 2, whose view factor the configuration tables give as
    // 0.4153.
    const CavityRoom room{100, 10, 10, 10, 1, 4.999f, 2.5f};
    struct Case
    {
        float rw, rc;
    };
    for (const Case& k : {Case{0.5f, 0.8f}, Case{0.3f, 0.7f}, Case{0.7f, 0.2f}}) {
        SCOPED_TRACE(std::to_string(k.rw) + " " + std::to_string(k.rc));
        const CavityResult r = zonalCavityCU(withSurfaces(room, 400, k.rw, 100, 0.2f, 100, k.rc));
        // The averages divide by the area plus 0.001.
        const double rw = k.rw * 400 / 400.001, rc = k.rc * 100 / 100.001;
        const double rcc = cavityReflectance(0.4153, 100, 400, rc, rw);
        EXPECT_TRUE(r.defined);
        EXPECT_NEAR(r.rw, rw, 1e-6);
        EXPECT_NEAR(r.rcc, rcc, 2e-4);
        const double rcr = 5 * (10 - 4.999 - 2.5) * 20 / 100.0001;
        EXPECT_NEAR(r.rcr, rcr, 1e-5);
        // No floor correction for a floor of 0.2.
        EXPECT_NEAR(r.cu, tableCU(rw, rcc, rcr), 2e-4);
    }
}

TEST(ZonalCavity, FlushCeilingAndDarkFloor)
{
    // No cavity depth: the cavity is the ceiling itself. A floor of 0.1 at
    // RCC 0.8 and RCR 1 takes the correction table's 0.929.
    const CavityRoom room{100, 10, 10, 1, 1, 0, 0};
    const CavityResult r = zonalCavityCU(withSurfaces(room, 40, 0.5f, 100, 0.1f, 100, 0.8f));
    EXPECT_NEAR(r.rcc, 0.8, 1e-3);
    EXPECT_NEAR(r.rf, 0.1, 1e-5);
    EXPECT_NEAR(r.rcr, 1.0, 1e-5);
    EXPECT_NEAR(r.cu, tableCU(0.5, 0.8, 1.0) * 0.929, 1e-3);

    // A floor of 0.205 is taken as 0.2 (no correction); 0.215 is not.
    const float plain = zonalCavityCU(withSurfaces(room, 40, 0.5f, 100, 0.205f, 100, 0.8f)).cu;
    const float corrected = zonalCavityCU(withSurfaces(room, 40, 0.5f, 100, 0.215f, 100, 0.8f)).cu;
    EXPECT_NEAR(plain, tableCU(0.5, r.rcc, 1.0), 1e-5);
    EXPECT_GT(corrected, plain);
}

TEST(ZonalCavity, NoPlanLeavesTheCavityUndefinedAndTheResultFinite)
{
    // No area, no plan, no walls: the cavity takes the ceiling's own
    // reflectance; nothing that is not a number comes out.
    const CavityResult r = zonalCavityCU(withSurfaces(CavityRoom{0, 0, 0, 3, 1, 0.5f, 0.75f}, 0, 0, 0, 0, 10, 0.6f));
    EXPECT_FALSE(r.defined);
    EXPECT_NEAR(r.rcc, 0.6, 1e-4);
    EXPECT_EQ(r.rcr, 0.0f);
    EXPECT_TRUE(std::isfinite(r.cu));
    EXPECT_NEAR(r.cu, tableCU(0.5, r.rcc, 0.0), 1e-5); // walls without area count as 0.5
}

} // namespace
} // namespace parsek
