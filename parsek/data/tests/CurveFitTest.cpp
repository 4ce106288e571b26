// Curve fits: the constrained least squares of every form against exact
// polynomials and an independent double-precision solve, the checks of the
// given data, and the systems-data records.
#include "data/CurveFit.h"

#include "bdl/BDLKeys.h"
#include "control/Tables.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace parsek {
namespace {

using Coefficients = std::array<float, 6>;

// Forms 2 and 4 take two independent variables and store a point as (x, y, z). The other forms
// store (x, z, 0), so each reader of a PointTable must ask this before it picks the column of the
// dependent value.
bool twoVariables(int form) { return form == 2 || form == 4; }

// Slot c[3] has two meanings: the y coefficient for forms 2 and 4, the x cubed coefficient
// otherwise. Lower forms share the longer formulas, so the slots they do not use must be zero.
float evaluate(int form, const Coefficients& c, float x, float y)
{
    if (twoVariables(form))
        return c[0] + c[1] * x + c[2] * x * x + c[3] * y + c[4] * y * y + c[5] * x * y;
    return c[0] + c[1] * x + c[2] * x * x + c[3] * x * x * x;
}

// Points (x, y) on a grid, z from the function; row 0 is the reference.
PointTable points(int form, int n, const std::function<double(double, double)>& z)
{
    PointTable t{};
    for (int i = 0; i < n; ++i) {
        const float x = 0.5f + 0.37f * static_cast<float>(i);
        // The factor (i * 7) % 5 runs 0, 2, 4, 1, 3 and repeats, while x grows steadily. This
        // keeps y from being a linear function of x, which would make the two-variable fits
        // singular.
        const float y = 1.0f + 0.61f * static_cast<float>((i * 7) % 5);
        auto& row = t[static_cast<std::size_t>(i)];
        if (twoVariables(form)) {
            row = {x, y, static_cast<float>(z(x, y))};
        } else {
            row = {x, static_cast<float>(z(x, 0.0)), 0.0f};
        }
    }
    return t;
}

// An independent solve: the constraint eliminates the constant term, and
// the remaining unconstrained least squares is solved by Gaussian
// elimination with partial pivoting in double precision.
std::vector<double> referenceSolve(int form, int n, const PointTable& t)
{
    // The unknowns are the coefficients without the constant. The points must be independent,
    // since the elimination divides by its pivots.
    const bool two = twoVariables(form);
    auto basis = [&](double x, double y) {
        switch (form) {
        case 1:
            return std::vector<double>{x};
        case 2:
            return std::vector<double>{x, y};
        case 3:
            return std::vector<double>{x, x * x};
        case 5:
            return std::vector<double>{x, x * x, x * x * x};
        default:
            return std::vector<double>{x, x * x, y, y * y, x * y};
        }
    };
    const double x0 = t[0][0], y0 = two ? t[0][1] : 0.0, z0 = two ? t[0][2] : t[0][1];
    const std::vector<double> p0 = basis(x0, y0);
    const std::size_t k = p0.size();
    std::vector<std::vector<double>> a(k, std::vector<double>(k + 1, 0.0));
    // Row 0 is the constraint and not an observation, so the sums start at row 1.
    for (int i = 1; i < n; ++i) {
        double x = t[static_cast<std::size_t>(i)][0], y = two ? t[static_cast<std::size_t>(i)][1] : 0.0;
        const double z = two ? t[static_cast<std::size_t>(i)][2] : t[static_cast<std::size_t>(i)][1];
        if (two) {
            // The point is moved by a factor of 1.00001, rounded to float, before the products are
            // formed in double. Neither z nor the reference row is moved, so x = 2 enters as about
            // 2.00002.
            x = static_cast<float>(t[static_cast<std::size_t>(i)][0] * 1.00001f);
            y = static_cast<float>(t[static_cast<std::size_t>(i)][1] * 1.00001f);
        }
        std::vector<double> p = basis(x, y);
        // Measured from the reference point, the model reads z - z0 = sum of c[j] * (p[j] -
        // p0[j]). It has no constant, and whatever the coefficients, the curve passes through row
        // 0.
        for (std::size_t j = 0; j < k; ++j)
            p[j] -= p0[j];
        for (std::size_t r = 0; r < k; ++r) {
            for (std::size_t c = 0; c < k; ++c)
                a[r][c] += p[r] * p[c];
            // Column k carries the right-hand side of the normal equations, so row swaps and
            // eliminations treat it along with the matrix.
            a[r][k] += p[r] * (z - z0);
        }
    }
    for (std::size_t col = 0; col < k; ++col) {
        std::size_t piv = col;
        for (std::size_t r = col + 1; r < k; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[piv][col]))
                piv = r;
        std::swap(a[col], a[piv]);
        // Clearing the column above the pivot as well as below leaves a diagonal matrix, so each
        // coefficient is one division and no back substitution is needed.
        for (std::size_t r = 0; r < k; ++r) {
            if (r == col)
                continue;
            const double m = a[r][col] / a[col][col];
            for (std::size_t c = col; c <= k; ++c)
                a[r][c] -= m * a[col][c];
        }
    }
    std::vector<double> c(k);
    // The constant is recovered from the constraint. For points (1, 3) and (3, 7) in form 1 the
    // sums are 4 and 8, the slope is 2, and the constant is 3 - 2 * 1 = 1.
    double c1 = z0;
    for (std::size_t j = 0; j < k; ++j) {
        c[j] = a[j][k] / a[j][j];
        c1 -= c[j] * p0[j];
    }
    c.insert(c.begin(), c1);
    // Stored order: constant, x, x^2, y or x^3, y^2, x y.
    std::vector<double> stored(6, 0.0);
    // Form 2 has no x squared term, so its y coefficient must skip slot 2. In the other forms the
    // basis order already matches the stored order.
    switch (form) {
    case 2:
        stored[0] = c[0], stored[1] = c[1], stored[3] = c[2];
        break;
    default:
        std::copy(c.begin(), c.end(), stored.begin());
    }
    return stored;
}

class CurveFitTest : public test::DataTest
{
};

// Each case has more points than coefficients, but the data lie on the polynomial up to float
// rounding, so least squares must return the coefficients it was made from. Slots the form does
// not use are compared with 0.
TEST_F(CurveFitTest, EveryFormRecoversExactPolynomials)
{
    struct Case
    {
        int form, n;
        Coefficients c;
    };
    const Case cases[] = {
        {1, 4, {1.5f, -0.25f, 0, 0, 0, 0}},
        {2, 6, {0.5f, 0.75f, 0, -0.3f, 0, 0}},
        {3, 5, {2.0f, -1.0f, 0.25f, 0, 0, 0}},
        {4, 12, {0.8f, 0.1f, -0.02f, 0.05f, 0.01f, -0.03f}},
        {5, 7, {1.0f, 0.5f, -0.2f, 0.04f, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.form);
        const PointTable t = points(k.form, k.n, [&](double x, double y) { return evaluate(k.form, k.c, x, y); });
        Coefficients got{};
        ASSERT_TRUE(CFITLSQ(ctx, k.form, k.n, t, got));
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], k.c[i], 2e-3 * std::max(1.0f, std::fabs(k.c[i]))) << "c" << i + 1;
    }
}

// The constraint is held to 1e-5 of z0, much tighter than the coefficients, because the curve must
// meet the first point even where the other points pull it away.
TEST_F(CurveFitTest, FitsPassThroughTheFirstPointAndMatchADoubleSolve)
{
    // Data no polynomial of the form fits exactly.
    const auto data = [](double x, double y) { return std::exp(0.3 * x) + 0.2 * std::sin(3 * x) + 0.1 * y * y; };
    for (const int form : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(form);
        const int n = 12;
        const PointTable t = points(form, n, data);
        Coefficients got{};
        ASSERT_TRUE(CFITLSQ(ctx, form, n, t, got));
        const float z0 = twoVariables(form) ? t[0][2] : t[0][1];
        EXPECT_NEAR(evaluate(form, got, t[0][0], twoVariables(form) ? t[0][1] : 0.0f), z0, 1e-5f * std::fabs(z0));
        const std::vector<double> ref = referenceSolve(form, n, t);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], ref[i], 1e-3 * std::max(1.0, std::fabs(ref[i]))) << "c" << i + 1;
    }
}

TEST_F(CurveFitTest, LineThroughTwoPointsAndBiLinearOrder)
{
    // Two points fix a line completely: from (0, 1) to (2, 5) the constant is 1 and the slope (5 -
    // 1) / 2 = 2.
    PointTable line{};
    line[0] = {0, 1, 0};
    line[1] = {2, 5, 0};
    Coefficients c{};
    ASSERT_TRUE(CFITLSQ(ctx, 1, 2, line, c));
    EXPECT_NEAR(c[0], 1.0f, 1e-6f);
    EXPECT_NEAR(c[1], 2.0f, 1e-6f);

    const PointTable t = points(2, 5, [](double x, double y) { return 1 + 2 * x + 3 * y; });
    ASSERT_TRUE(CFITLSQ(ctx, 2, 5, t, c));
    EXPECT_EQ(c[2], 0.0f);
    EXPECT_NEAR(c[3], 3.0f, 1e-3f);
}

TEST_F(CurveFitTest, SingularPointsGiveMessage53AndZeros)
{
    // With x = 2 in all three points, every difference from the reference point is 0 and no slope
    // can be found. The coefficients start at 1, so the zeros checked below must have been written
    // by the call.
    PointTable t{};
    t[0] = {2, 1, 0};
    t[1] = {2, 3, 0};
    t[2] = {2, 4, 0};
    Coefficients c{1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(CFITLSQ(ctx, 1, 3, t, c));
    for (float v : c)
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(count(listing(), "POINTS NOT INDEPENDENT - FIT NOT ALLOWED"), 1);

    FitMatrix m{};
    m[0] = {1, 2, 0, 0, 0, 0, 0};
    m[1] = {2, 4, 0, 0, 0, 0, 0};
    EXPECT_EQ(DETERM(m, 2), 0.0f);
    // The leading element is 0, so elimination needs a row exchange, and the sign must follow it:
    // 0 * 0 - 2 * 3 = -6.
    FitMatrix id{};
    id[0] = {0, 2, 0, 0, 0, 0, 0};
    id[1] = {3, 0, 0, 0, 0, 0, 0};
    EXPECT_FLOAT_EQ(DETERM(id, 2), -6.0f);
}

// Keyword values of one CURVE-FIT (keyword k at k - 1), all unset.
struct CurveValues
{
    std::vector<Word> values = std::vector<Word>(kCurveFitKeywords, kMarkNoDefault);
    std::vector<Word> statuses = std::vector<Word>(kCurveFitKeywords, 0);
    void set(int k, float v) { values[static_cast<std::size_t>(k - 1)] = realWord(v); }
    float get(int k) const { return REALVIEW(values[static_cast<std::size_t>(k - 1)]); }
};

TEST_F(CurveFitTest, ChecksOfTheGivenData)
{
    {
        SCOPED_TRACE("coefficients given, c6 missing");
        CurveValues v;
        // Keywords 5 to 10 hold c1 to c6. Form 4 needs all six, so leaving out keyword 10 must
        // mark values[9] as required.
        for (int k = 5; k <= 9; ++k)
            v.set(k, 1.0f);
        v.set(11, 3.0f);
        checkCurveFit(ctx, v.values, v.statuses, 4, 1);
        EXPECT_EQ(v.values[9], kMarkRequired);
        EXPECT_EQ(v.values[10], kMarkUnused); // point words do not apply
        EXPECT_EQ(count(listing(), "NOT ENOUGH DATA FOR CURVE-FIT TYPE"), 1);
    }
    {
        SCOPED_TRACE("points 1, 2 and 4");
        CurveValues v;
        // Point i has its independent value at keyword 10 + i and its dependent value at 30 + i.
        // Point 3 is the gap.
        for (int i : {1, 2, 4}) {
            v.set(10 + i, static_cast<float>(i));
            v.set(30 + i, static_cast<float>(2 * i));
        }
        // A marker value in c1: a fit made in spite of the gap would overwrite it.
        v.set(5, 9.0f);
        checkCurveFit(ctx, v.values, v.statuses, 1, 2);
        EXPECT_EQ(count(listing(), "DATA point set position number 3 is incomplete or undefined"), 1) << listing();
        EXPECT_FLOAT_EQ(v.get(5), 9.0f); // no fit
    }
    {
        SCOPED_TRACE("a point without its dependent value, one outside the limits");
        CurveValues v;
        // Keywords 3 and 4 limit the dependent value to 0 through 10, so the 20 of point 2 falls
        // outside. Point 3 lacks keyword 33, which is values[32].
        v.set(3, 0.0f);
        v.set(4, 10.0f);
        v.set(11, 1.0f), v.set(31, 2.0f);
        v.set(12, 2.0f), v.set(32, 20.0f);
        v.set(13, 3.0f);
        checkCurveFit(ctx, v.values, v.statuses, 1, 2);
        const std::string text = listing();
        EXPECT_EQ(count(text, "WRONG NUMBER OF PARAMETERS"), 1) << text;
        EXPECT_EQ(count(text, "VALUE NOT BETWEEN"), 1) << text;
        EXPECT_EQ(v.values[32], kMarkRequired);
    }
}

TEST_F(CurveFitTest, MetricPointsAreFittedInEnglishUnits)
{
    // TYPE 9: first value a temperature difference (x 1.8), second a
    // temperature (x 1.8 + 32); the dependent value as given.
    CurveValues v;
    const float dts[] = {5, 10, 15, 20, 8, 12, 18};
    const float ts[] = {10, 20, 30, 15, 25, 12, 28};
    for (int i = 0; i < 7; ++i) {
        // The dependent value is built from the English numbers while the metric ones are stored:
        // 5 and 10 become 9 and 50, giving 1 + 0.09 + 0.1 = 1.19.
        const float x = dts[i] * 1.8f, y = ts[i] * 1.8f + 32.0f;
        v.set(11 + i, dts[i]);
        v.set(31 + i, ts[i]);
        v.set(51 + i, 1.0f + 0.01f * x + 0.002f * y);
    }
    ctx.tables.unitSystem[0] = 1;
    checkCurveFit(ctx, v.values, v.statuses, 9, 2);
    // Without the conversion the same points would give 1.064, 0.018 and 0.0036, so these
    // tolerances tell the two cases apart.
    EXPECT_NEAR(v.get(5), 1.0f, 1e-3f);
    EXPECT_NEAR(v.get(6), 0.01f, 1e-4f);
    EXPECT_NEAR(v.get(8), 0.002f, 1e-4f);
    EXPECT_EQ(BITSGET(1, 5, v.statuses[4]), 1);
}

class CurveFitModel : public test::ModelTest
{
};

TEST_F(CurveFitModel, CheckedFromInputAndPassedToTheSystemsData)
{
    read(R"(
C1 = CURVE-FIT TYPE = LINEAR INPUT-TYPE = DATA OUTPUT-MIN = 0 OUTPUT-MAX = 10
     INDEPENDENT-1 = (0 2) INDEPENDENT-2 = (1 5) ..
C2 = CURVE-FIT TYPE = BI-LINEAR INPUT-TYPE = COEFFICIENTS
     COEFFICIENTS = (1 2 0 3) ..
)");
    // The reading's type dispatch fits the points.
    const std::int32_t c1 = component("C1", bdl::Cmd::CURVE_FIT);
    EXPECT_NEAR(value(c1, bdl::Cmd::CURVE_FIT, 5), 1.0f, 1e-6f);
    EXPECT_NEAR(value(c1, bdl::Cmd::CURVE_FIT, 6), 2.0f, 1e-6f);

    const SectionRecords s = CFITSYS(ctx);
    ASSERT_EQ(s.count, 2);
    // Each record takes nine words: the form at 0, the upper output limit at 2 and six
    // coefficients from 3 on. The second record therefore starts at 9, with its c4 at 9 + 6.
    ASSERT_EQ(s.data.size(), 18u);
    EXPECT_EQ(s.data[0], 1); // form
    EXPECT_FLOAT_EQ(REALVIEW(s.data[2]), 10.0f);
    EXPECT_NEAR(REALVIEW(s.data[3]), 1.0f, 1e-6f);
    EXPECT_NEAR(REALVIEW(s.data[4]), 2.0f, 1e-6f);
    EXPECT_EQ(s.data[9], 2); // the bi-linear form
    EXPECT_FLOAT_EQ(REALVIEW(s.data[9 + 6]), 3.0f); // c4, the y coefficient
    // C2 gives only four coefficients, yet its remaining words must count as set too.
    for (const Word w : s.data)
        EXPECT_TRUE(VALSET(w));
}

} // namespace
} // namespace parsek
