#include "talvane/planview/PlanViewMath.h"

#include <gtest/gtest.h>

#include <limits>

using namespace talvane::planview;

TEST(PlanFit, TheBindingSideFillsNinetyPercentAndTheOtherIsCentred)
{
    // 100 x 20 units in 500 x 400 pixels: the width binds.
    const PlanFit fit = FitPlan(0, 100, 0, 20, 500, 400);
    EXPECT_FLOAT_EQ(fit.planScale, 4.5f);
    EXPECT_NEAR(100 * fit.planScale, 0.9 * 500, 1e-3);
    EXPECT_EQ(fit.xMin, -5); // 5 % of the width on each side
    EXPECT_EQ(fit.xMax, 105);
    // The floor (90 pixels high) centred in 400: 34 units above and below.
    EXPECT_EQ(fit.yMin, -34);
    EXPECT_EQ(fit.yMax, 54);

    // A tall floor: the height binds.
    const PlanFit tall = FitPlan(10, 30, 0, 100, 500, 400);
    EXPECT_NEAR(tall.planScale, 3.6f, 1e-5);
    EXPECT_EQ(tall.yMin, -5);
    EXPECT_EQ(tall.yMax, 105);
    EXPECT_LT(tall.xMin, 10);
    EXPECT_EQ(tall.xMin - 10, -(tall.xMax - 30));

    EXPECT_EQ(FitPlan(5, 5, 7, 7, 500, 400).planScale, 0.0f); // zero-size floor
    EXPECT_EQ(FitPlan(0, 100, 0, 20, 0, 0).planScale, 0.0f); // no window
}

TEST(ShapeTransform, ConversionsMeetAtTheOriginAndRoundTrip)
{
    auto& t = SharedShapeTransform();
    const ShapeViewTransform saved = t;
    t.ViewOriginX = -12.5f;
    t.ViewOriginY = 3.0f;
    t.ViewScale = 7.3f;
    t.ViewBottom = 479;
    EXPECT_EQ(DiagXToWnd(-12.5f), 0);
    EXPECT_EQ(DiagYToWnd(3.0f), 479);
    // A pixel's model point is its left (bottom) edge, so a round trip
    // lands within one pixel of where it started.
    for (float x : {-12.5f, 0.0f, 17.77f, 80.1f}) {
        EXPECT_NEAR(WndXToDiag(DiagXToWnd(x)), x, 1.0f / t.ViewScale + 1e-4f) << x;
        EXPECT_NEAR(WndYToDiag(DiagYToWnd(x + 10)), x + 10, 1.0f / t.ViewScale + 1e-4f) << x;
    }
    t = saved;
}

// Points far beyond the window (a drawing's far coordinate, a deep zoom)
// stop at a fixed pixel on their side instead of overflowing int.
TEST(ShapeTransform, FarPointsStopAtTheEdgeOfThePixelRange)
{
    auto& t = SharedShapeTransform();
    const ShapeViewTransform saved = t;
    t.ViewOriginX = 0.0f;
    t.ViewOriginY = 0.0f;
    t.ViewScale = 2.0f;
    t.ViewBottom = 479;
    const int edge = std::numeric_limits<int>::max() / 4;
    const struct
    {
        float model;
        int x;
    } cases[] = {
        {3e9f, edge},
        {-3e9f, -edge},
        {1e38f, edge},
        {std::numeric_limits<float>::infinity(), edge},
        {-std::numeric_limits<float>::infinity(), -edge},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {100.0f, 200},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DiagXToWnd(c.model), c.x) << c.model;
        EXPECT_EQ(DiagYToWnd(c.model), 479 - c.x) << c.model;
    }
    t = saved;
}

TEST(ShapeGrid, ResolutionIsOneToTenTimesAPowerOfTen)
{
    struct Case
    {
        float extent;
        int pixels;
        float resolution;
    };
    for (Case c : {Case{37, 500, 0.6f}, Case{1000, 500, 20.0f}, Case{300, 500, 5.0f}, Case{0.01f, 800, 0.0001f},
             Case{1.0e6f, 600, 10000.0f}}) {
        const auto r = GridResolution(c.extent, c.pixels);
        ASSERT_TRUE(r.has_value()) << c.extent;
        EXPECT_NEAR(*r, c.resolution, c.resolution * 1e-4) << c.extent;
    }
    // No pixels to spread the extent over: no answer instead of a loop
    // that never ends.
    EXPECT_FALSE(GridResolution(37, 0).has_value());
}

TEST(ShapeGrid, WindowForTheBounds)
{
    // A single vertex: the default window.
    const auto single = ComputeGridWindow({5, 5, 8, 8}, 499, 399);
    ASSERT_TRUE(single.has_value());
    EXPECT_FLOAT_EQ(single->resolution, 2.0f);
    EXPECT_FLOAT_EQ(single->lowerLeftX, -4.0f);
    EXPECT_FLOAT_EQ(single->lowerLeftY, -4.0f);
    EXPECT_FLOAT_EQ(single->width, 160.0f);

    // No vertices anywhere, or a one-pixel client: the stored window stays.
    EXPECT_FALSE(ComputeGridWindow({}, 499, 399).has_value());
    EXPECT_FALSE(ComputeGridWindow({0, 60, 0, 40}, 0, 0).has_value());

    // 60 x 40 in 500 x 400: the width governs; every edge of the bounds
    // lies inside the window, starting from the left bound (even when no
    // spare cell is left over on that side).
    const auto w = ComputeGridWindow({10, 70, 20, 60}, 500, 400);
    ASSERT_TRUE(w.has_value());
    EXPECT_FLOAT_EQ(w->resolution, 0.9f);
    EXPECT_LE(w->lowerLeftX, 10.0f);
    EXPECT_GT(w->lowerLeftX, 0.0f);
    EXPECT_GE(w->lowerLeftX + w->width, 70.0f);
    EXPECT_LE(w->lowerLeftY, 20.0f);

    // A tall shape: the height governs.
    const auto tall = ComputeGridWindow({0, 10, 0, 200}, 500, 400);
    ASSERT_TRUE(tall.has_value());
    EXPECT_FLOAT_EQ(tall->resolution, 4.0f);
    EXPECT_LE(tall->lowerLeftY, 0.0f);
    EXPECT_LE(tall->lowerLeftX, 0.0f);

    // An empty shape being drawn widens to the host's minimum extents.
    const auto widened = ComputeGridWindow({5, 5, 5, 5}, 500, 400, true, 100.0f, 50.0f);
    ASSERT_TRUE(widened.has_value());
    EXPECT_LE(widened->lowerLeftX, 0.0f);
    EXPECT_GE(widened->lowerLeftX + widened->width, 100.0f);
}
