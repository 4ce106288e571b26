// Centre-of-glass conductance and shading coefficient of layered glazing.
#include "data/Glazing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace parsek {
namespace {

// 3 mm clear glass (solar transmittance 0.837, reflectance 0.075).
constexpr GlazingPane kClear{0.837, 0.075, 0.84, 0.84, 0.003, 1.0};

// Air as the gap keywords default it.
GlazingGap air(double width) { return GlazingGap{width, {0.0241, 7.6, 1.73, 0.49, 1.29, -0.0044, 0.72, 0.0018}}; }

// The U-value behind the standard films of the glass record, and the
// centre-of-glass U-value at the rating films, the one tables publish.
double uValue(double conductance) { return 1.0 / (1.0 / conductance + 0.03472222 + 0.1204819); }
double ratedU(double conductance) { return 1.0 / (1.0 / conductance + kGlazingOutsideFilm + kGlazingInsideFilm); }

TEST(Glazing, DoubleClearWithHalfInchAir)
{
    const GlazingPane panes[] = {kClear, kClear};
    const GlazingGap gaps[] = {air(0.0127)};
    const auto r = glazingConductance(panes, gaps, 0.837 * 0.837);
    ASSERT_TRUE(r);
    // Worked by hand: with 37.8 K across the films (0.1671), two panes
    // (0.006) and the gap, the glass faces of the gap settle at 259.12 K and
    // 279.00 K (gas at -4.9 C across 19.9 K): hr = 0.7241 x 4 sigma Tm^3 =
    // 3.199; mu = 1.706e-5, rho = 1.3115, Pr = 0.7112, Ra = 6181,
    // Nu = 1.072, k = 0.02373, hc = 2.009; Rg = 1 / 5.208 = 0.1920.
    EXPECT_NEAR(1.0 / r->gapResistance[0], 3.199 + 2.009, 0.005);
    EXPECT_NEAR(1.0 / r->conductance, 0.006 + 0.1920, 0.0005);
    // Published centre-of-glass value: 2.73 W/m2-K.
    EXPECT_GE(ratedU(r->conductance), 2.70);
    EXPECT_LE(ratedU(r->conductance), 2.80);
    EXPECT_NEAR(uValue(r->conductance), 2.831, 0.003);
    EXPECT_GT(r->shadingCoefficient, 0.75);
    EXPECT_LT(r->shadingCoefficient, 0.95);
}

// Clear 3 mm glass with air, against the published centre-of-glass values
// (winter rating conditions) of double and triple glazing.
TEST(Glazing, ClearGlazingMatchesPublishedCentreOfGlassValues)
{
    struct Case
    {
        int panes;
        double gapMm;
        double published; // W/m2-K
    };
    const Case cases[] = {{2, 6.35, 3.12}, {2, 12.7, 2.73}, {3, 6.35, 2.16}, {3, 12.7, 1.76}};
    for (const Case& c : cases) {
        const std::vector<GlazingPane> panes(static_cast<std::size_t>(c.panes), kClear);
        const std::vector<GlazingGap> gaps(static_cast<std::size_t>(c.panes - 1), air(c.gapMm / 1000.0));
        const auto r = glazingConductance(panes, gaps, 0.5);
        ASSERT_TRUE(r);
        EXPECT_NEAR(ratedU(r->conductance), c.published, 0.05) << c.panes << " panes, " << c.gapMm << " mm";
    }
}

TEST(Glazing, SingleClearPaneHasAShadingCoefficientOfAboutOne)
{
    // A pane with the reference glass's own properties: 0.878 transmittance,
    // 0.0476 absorptance, 3.3 mm of conductivity 1.
    const GlazingPane reference{0.87842, 1.0 - 0.87842 - 0.047586, 0.84, 0.84, 0.0033334, 1.0};
    const auto r = glazingConductance(std::span(&reference, 1), {}, reference.solarTrans);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->shadingCoefficient, 1.0, 1e-3);
    EXPECT_NEAR(r->conductance, 1.0 / 0.0033334, 1e-3);

    const auto clear = glazingConductance(std::span(&kClear, 1), {}, kClear.solarTrans);
    ASSERT_TRUE(clear);
    // (0.837 + 0.0348675 / (0.003 + 0.1671426) x 0.088) / 0.88816
    EXPECT_NEAR(clear->shadingCoefficient, (0.837 + 0.0348675 / 0.1701426 * 0.088) / 0.88816, 1e-4);
    EXPECT_NEAR(clear->shadingCoefficient, 1.0, 0.05);
}

// A step in the Nusselt number would show as a jump of the conductance
// where the gap's correlation value passes 2 (near 19 mm of air).
TEST(Glazing, ConductanceIsContinuousInTheGapWidth)
{
    const GlazingPane panes[] = {kClear, kClear};
    double previous = 0.0;
    for (double mm = 6.0; mm <= 30.0; mm += 0.1) {
        const GlazingGap gaps[] = {air(mm / 1000.0)};
        const auto r = glazingConductance(panes, gaps, 0.7);
        ASSERT_TRUE(r);
        if (previous > 0.0) {
            EXPECT_LT(std::fabs(r->conductance - previous), 0.03 * previous) << mm << " mm";
        }
        previous = r->conductance;
    }
}

TEST(Glazing, DegenerateAssembliesGiveNoResultAndNoNaN)
{
    const GlazingPane thin{0.9, 0.05, 0.84, 0.84, 0.0, 1.0};
    EXPECT_FALSE(glazingConductance(std::span(&thin, 1), {}, 0.9));
    EXPECT_FALSE(glazingConductance({}, {}, 0.9));

    // No emissivity and no gap width: the gap conducts nothing, the panes
    // still resist.
    const GlazingPane dark{0.5, 0.1, 0.0, 0.0, 0.003, 1.0};
    const GlazingPane panes[] = {dark, dark};
    const GlazingGap gaps[] = {air(0.0)};
    const auto r = glazingConductance(panes, gaps, 0.25);
    ASSERT_TRUE(r);
    EXPECT_TRUE(std::isfinite(r->conductance));
    EXPECT_TRUE(std::isfinite(r->shadingCoefficient));
}

TEST(Glazing, ReferenceShgc) { EXPECT_NEAR(referenceShgc(), 0.88816, 1e-5); }

} // namespace
} // namespace parsek
