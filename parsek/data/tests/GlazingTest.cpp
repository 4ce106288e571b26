// Centre-of-glass conductance and shading coefficient of layered glazing.
#include "data/Glazing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace parsek {
namespace {

// 3 mm clear glass (solar transmittance 0.837, reflectance 0.075).
constexpr GlazingPane kClear{0.837, 0.075, 0.84, 0.84, 0.003, 1.0};

GlazingGap air(double width) { return GlazingGap{width, {0.0241, 7.6, 1.73, 10.0, 1.29, -0.0044, 0.72, 0.0018}}; }

double uValue(double conductance) { return 1.0 / (1.0 / conductance + 0.03472222 + 0.1204819); }

TEST(Glazing, DoubleClearWithHalfInchAir)
{
    const GlazingPane panes[] = {kClear, kClear};
    const GlazingGap gaps[] = {air(0.0127)};
    const auto r = glazingConductance(panes, gaps, 0.837 * 0.837);
    ASSERT_TRUE(r);
    // Worked by hand at the fixed profile (gap at 274.1 K across 37.8 K):
    // hr = 3.382, Ra = 9760, Nu = 1.229, hc = 2.341, panes 2 x 0.003.
    EXPECT_NEAR(1.0 / r->gapResistance[0], 3.382 + 2.341, 0.005);
    EXPECT_NEAR(uValue(r->conductance), 2.977, 0.003);
    EXPECT_GT(r->shadingCoefficient, 0.75);
    EXPECT_LT(r->shadingCoefficient, 0.95);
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
        if (previous > 0.0)
            EXPECT_LT(std::fabs(r->conductance - previous), 0.03 * previous) << mm << " mm";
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
