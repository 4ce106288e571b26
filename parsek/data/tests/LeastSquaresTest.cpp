// The constrained least-squares fit on plain values, against fits worked by
// hand: the curve passes through the first point and fits the others.
#include "data/physics/LeastSquares.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parsek {
namespace {

using Coefficients = std::array<float, 6>;

PointTable table(const std::vector<std::array<float, 3>>& rows)
{
    PointTable t{};
    for (std::size_t i = 0; i < rows.size(); ++i)
        t[i] = rows[i];
    return t;
}

TEST(LeastSquares, FitsWorkedByHand)
{
    struct Case
    {
        std::string what;
        int form;
        std::vector<std::array<float, 3>> points;
        Coefficients expected;
    };
    const Case cases[] = {
        // Through (0, 1): c1 = 1; (1 + c2 - 2)^2 + (1 + 2 c2 - 5)^2 least
        // at 5 c2 = 9.
        {"line through the first point", 1, {{0, 1, 0}, {1, 2, 0}, {2, 5, 0}}, {1, 1.8f, 0, 0, 0, 0}},
        // z = x^2 - 2x + 3 through three points.
        {"quadratic", 3, {{1, 2, 0}, {2, 3, 0}, {3, 6, 0}}, {3, -2, 1, 0, 0, 0}},
        // z = x^3 at 0..3.
        {"cubic", 5, {{0, 0, 0}, {1, 1, 0}, {2, 8, 0}, {3, 27, 0}}, {0, 0, 0, 1, 0, 0}},
        // z = 1 + 2x + 3y: the fit points are taken at 1.00001 x and y, so
        // the plane through (0, 0, 1), (1.00001, 0, 3), (0, 1.00001, 4); the
        // y coefficient is stored fourth, the third is 0.
        {"bi-linear", 2, {{0, 0, 1}, {1, 0, 3}, {0, 1, 4}}, {1, 2 / 1.00001f, 0, 3 / 1.00001f, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Coefficients c{};
        ASSERT_EQ(constrainedCurveFit(k.form, static_cast<int>(k.points.size()), table(k.points), c),
            CurveFitOutcome::Fitted);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(c[i], k.expected[i], 2e-6f * (1 + std::abs(k.expected[i]))) << "c" << i + 1;
        // The curve passes through the first point.
        const auto& p0 = k.points[0];
        const bool two = curveFitTwoVariables(k.form);
        EXPECT_NEAR(curveFitValue(k.form, c, p0[0], two ? p0[1] : 0.0f), two ? p0[2] : p0[1], 2e-5f);
    }
}

TEST(LeastSquares, MoreThanTwentyPointsFitTheFirstTwenty)
{
    // Points on z = 2 + 0.5 x, and a wild one in the row past the twentieth.
    PointTable t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = {static_cast<float>(i), 2.0f + 0.5f * static_cast<float>(i), 0.0f};
    t[kCurveFitPoints] = {30.0f, -1000.0f, 0.0f};
    Coefficients c{};
    ASSERT_EQ(constrainedCurveFit(1, 25, t, c), CurveFitOutcome::Fitted);
    EXPECT_NEAR(c[0], 2.0f, 1e-5f);
    EXPECT_NEAR(c[1], 0.5f, 1e-5f);
}

TEST(LeastSquares, SingularAndEmptyFitsLeaveZeros)
{
    // Every point at the first point's x: a line is not determined.
    Coefficients c{1, 1, 1, 1, 1, 1};
    EXPECT_EQ(constrainedCurveFit(1, 3, table({{2, 1, 0}, {2, 3, 0}, {2, 4, 0}}), c), CurveFitOutcome::Singular);
    EXPECT_EQ(c, Coefficients{});
    c.fill(1.0f);
    EXPECT_EQ(constrainedCurveFit(1, 0, table({{0, 1, 0}}), c), CurveFitOutcome::NoFit);
    EXPECT_EQ(c, Coefficients{});
    EXPECT_EQ(constrainedCurveFit(6, 2, table({{0, 1, 0}, {1, 2, 0}}), c), CurveFitOutcome::NoFit);

    // Cramer's rule on 2 x + y = 3, x + 3 y = 5: x = (9 - 5) / (6 - 1).
    FitSystem s;
    s.s[0] = {2, 1, 0, 0, 0, 0, 0};
    s.s[1] = {1, 3, 0, 0, 0, 0, 0};
    s.b = {3, 5, 0, 0, 0, 0, 0};
    EXPECT_FALSE(CFITSOLVE(s, 2, c));
    EXPECT_FLOAT_EQ(c[0], 0.8f);
    EXPECT_EQ(c[1], 0.0f); // only the components ahead of the last
    s.s[1] = {4, 2, 0, 0, 0, 0, 0};
    EXPECT_TRUE(CFITSOLVE(s, 2, c));
    EXPECT_EQ(c, Coefficients{});
}

} // namespace
} // namespace parsek
