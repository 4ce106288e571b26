// Conduction response factors against their defining properties and against
// a finite-difference simulation of the same one-hour triangular pulse.
#include "data/ConductionRF.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace parsek {
namespace {

// Library materials (English units: ft, Btu/h-ft-F, lb/ft3, Btu/lb-F).
constexpr LayerRow kConcrete8{0.6667f, 1.0417f, 140.0f, 0.2f, 0.0f};
constexpr LayerRow kGypsum{0.0417f, 0.0926f, 50.0f, 0.26f, 0.0f};
constexpr LayerRow kPlywood{0.0417f, 0.0667f, 34.0f, 0.29f, 0.0f};
constexpr LayerRow kSiding{0.0417f, 0.0542f, 37.0f, 0.28f, 0.0f};
constexpr LayerRow kInsulationR13{0.0f, 0.0f, 0.0f, 0.0f, 13.0f};

LayerTable table(std::initializer_list<LayerRow> rows, float film)
{
    LayerTable t;
    for (const LayerRow& r : rows)
        t.rows[static_cast<std::size_t>(t.count++)] = r;
    t.film = film;
    return t;
}

// An independent reference: the wall as a chain of nodes (fine cells in each
// massive layer, a bare conductance for each resistance layer), one face
// driven by the triangular pulse and the other held at 0, integrated in
// double precision by Crank-Nicolson with backward-Euler starts at the kinks
// of the pulse. Returns the flux into the driven face and the flux out of
// the held face at hours 0, 1, ...
struct PulseResponse
{
    std::vector<double> driven, through;
};

PulseResponse simulatePulse(const LayerTable& t, bool reversed, int hours)
{
    std::vector<double> g; // conductance of each segment
    std::vector<double> c(1, 0.0); // node capacities
    std::vector<LayerRow> rows(t.rows.begin(), t.rows.begin() + t.count);
    if (reversed)
        std::reverse(rows.begin(), rows.end());
    for (const LayerRow& r : rows) {
        if (r.resistance > 0.0f) {
            g.push_back(1.0 / r.resistance);
            c.push_back(0.0);
            continue;
        }
        constexpr int kCells = 400;
        const double dx = double(r.thickness) / kCells;
        const double cell = double(r.density) * r.specificHeat * dx;
        for (int i = 0; i < kCells; ++i) {
            g.push_back(r.conductivity / dx);
            c.back() += cell / 2;
            c.push_back(cell / 2);
        }
    }
    const int n = static_cast<int>(c.size()); // nodes 0..n-1
    std::vector<double> temp(static_cast<std::size_t>(n), 0.0);
    auto pulse = [](double time) { return std::max(0.0, 1.0 - std::fabs(time)); };
    // One step of the interior nodes with face 0 going to b (its old value
    // is still in temp[0]); theta 1 is backward Euler, 0.5 Crank-Nicolson.
    // A node without capacity is solved at the new level only.
    std::vector<double> lo(n), di(n), up(n), rhs(n);
    auto step = [&](double dt, double b, double theta) {
        for (int i = 1; i < n - 1; ++i) {
            const double gl = g[i - 1], gr = g[i];
            const double th = c[i] > 0.0 ? theta : 1.0;
            const double cap = c[i] / dt;
            const double fOld = gl * (temp[i - 1] - temp[i]) + gr * (temp[i + 1] - temp[i]);
            lo[i] = -th * gl;
            up[i] = -th * gr;
            di[i] = cap + th * (gl + gr);
            rhs[i] = cap * temp[i] + (1.0 - th) * fOld;
        }
        rhs[1] -= lo[1] * b;
        // the held face stays 0: nothing moves to the right-hand side
        for (int i = 2; i < n - 1; ++i) {
            const double m = lo[i] / di[i - 1];
            di[i] -= m * up[i - 1];
            rhs[i] -= m * rhs[i - 1];
        }
        temp[n - 2] = rhs[n - 2] / di[n - 2];
        for (int i = n - 3; i >= 1; --i)
            temp[i] = (rhs[i] - up[i] * temp[i + 1]) / di[i];
        temp[0] = b;
    };
    PulseResponse out;
    constexpr int kSteps = 800; // per hour
    const double dt = 1.0 / kSteps;
    for (int hour = -1; hour < hours; ++hour) {
        double time = hour;
        // Four backward-Euler half steps damp what the kink stirs up.
        for (int k = 0; k < 4; ++k) {
            time += dt / 2;
            step(dt / 2, pulse(time), 1.0);
        }
        for (int k = 2; k < kSteps; ++k) {
            time += dt;
            step(dt, pulse(time), 0.5);
        }
        if (hour + 1 >= 0 && hour + 1 < hours) {
            const int at = hour + 1;
            // Surface storage with the slope the pulse had up to the sampling
            // time: the field then is that of a smooth ramp.
            const double slope = at == 0 ? 1.0 : at == 1 ? -1.0 : 0.0;
            out.driven.push_back(g[0] * (temp[0] - temp[1]) + c[0] * slope);
            out.through.push_back(g[n - 2] * (temp[n - 2] - temp[n - 1]));
        }
    }
    return out;
}

class ResponseFactorsTest : public test::DataTest
{
};

TEST_F(ResponseFactorsTest, HomogeneousSlabRootsAndCommonRatio)
{
    LayerTable t = table({kConcrete8}, 0.0f);
    ResponseFactors rf;
    ASSERT_EQ(computeResponseFactors(t, {}, rf), RfOutcome::Done);
    const double alpha = double(1.0417f) / (double(140.0f) * double(0.2f));
    const double l = 0.6667f;
    ASSERT_GE(rf.roots.size(), 5u);
    for (std::size_t n = 1; n <= rf.roots.size(); ++n) {
        const double expected = n * n * std::numbers::pi * std::numbers::pi * alpha / (l * l);
        EXPECT_NEAR(rf.roots[n - 1], expected, 1e-9 * expected) << "root " << n;
    }
    EXPECT_NEAR(rf.commonRatio, std::exp(-std::numbers::pi * std::numbers::pi * alpha / (l * l)), 1e-6);
}

TEST_F(ResponseFactorsTest, SeriesSumToTheUValue)
{
    const LayerTable walls[] = {
        table({kConcrete8}, 0.68f),
        table({kSiding, kPlywood, kInsulationR13, kGypsum}, 0.68f),
        table({kGypsum, LayerRow{0.3333f, 0.7576f, 130.0f, 0.22f, 0.0f}, kConcrete8}, 0.0f),
    };
    RfOptions whole;
    whole.stopAtCommonRatio = false;
    for (LayerTable t : walls) {
        ResponseFactors rf;
        ASSERT_EQ(computeResponseFactors(t, whole, rf), RfOutcome::Done);
        double r = 0.0;
        for (int i = 0; i < t.count; ++i) {
            const LayerRow& row = t.rows[static_cast<std::size_t>(i)];
            r += row.conductivity > 0.0f ? row.thickness / row.conductivity : row.resistance;
        }
        const double u = 1.0 / r;
        EXPECT_NEAR(rf.uValue, u, 1e-6 * u);
        for (const float sum : {rf.sumX, rf.sumY, rf.sumZ})
            EXPECT_NEAR(sum, u, 1e-4 * u);
        EXPECT_GT(rf.terms, 2);
        EXPECT_LT(rf.terms, kMaxResponseTerms);
    }
}

// The series against the simulated pulse, for a light and a heavy wall.
TEST_F(ResponseFactorsTest, SeriesMatchAFiniteDifferencePulse)
{
    const LayerTable walls[] = {
        table({kSiding, kPlywood, kInsulationR13, kGypsum}, 0.68f),
        table({kConcrete8}, 0.68f),
    };
    for (const LayerTable& given : walls) {
        LayerTable t = given;
        ResponseFactors rf;
        ASSERT_EQ(computeResponseFactors(t, {}, rf), RfOutcome::Done);
        const int hours = std::min(rf.terms, 60);
        const PulseResponse outside = simulatePulse(t, false, hours);
        const PulseResponse inside = simulatePulse(t, true, hours);
        const double tol = 1e-3 * rf.uValue;
        for (int j = 0; j < hours; ++j) {
            EXPECT_NEAR(rf.x[static_cast<std::size_t>(j)], outside.driven[j], tol) << "X hour " << j;
            EXPECT_NEAR(rf.y[static_cast<std::size_t>(j)], outside.through[j], tol) << "Y hour " << j;
            EXPECT_NEAR(rf.z[static_cast<std::size_t>(j)], inside.driven[j], tol) << "Z hour " << j;
        }
    }
}

TEST_F(ResponseFactorsTest, ResistanceLayerFactors)
{
    // A pure resistance of 2 stands in as a layer of tiny capacity:
    // w = 0.001 sqrt(2), kappa = 0.001 / sqrt(2), so w / kappa = R.
    LayerTable t = table({kConcrete8, kInsulationR13}, 2.0f);
    ResponseFactors rf;
    ASSERT_EQ(computeResponseFactors(t, {}, rf), RfOutcome::Done);
    EXPECT_EQ(t.count, 3); // the film row stays in the shared count
    EXPECT_FLOAT_EQ(t.rows[2].resistance, 2.0f);
    EXPECT_NEAR(rf.uValue, 1.0 / (0.6667 / 1.0417 + 13.0 + 2.0), 1e-6);
}

TEST_F(ResponseFactorsTest, FailuresAreReportedAndLeaveNoSeries)
{
    struct Case
    {
        const char* what;
        LayerTable table;
        RfOutcome outcome;
        const char* message;
    };
    LayerTable ten;
    for (int i = 0; i < 10; ++i)
        ten.rows[static_cast<std::size_t>(i)] = kGypsum;
    ten.count = 10;
    ten.film = 0.68f;
    const Case cases[] = {
        {"ten layers and a film", ten, RfOutcome::TooManyLayers, "NUMBER OF MATERIAL LAYERS = 10 MAXIMUM ALLOWED IS 9"},
        {"too thin", table({LayerRow{0.0001f, 1.0f, 1.0f, 0.01f, 0.0f}}, 0.0f), RfOutcome::NoRoot,
            "The wall is too thin or"},
        {"no resistance at all", table({LayerRow{}}, 0.0f), RfOutcome::NoRoot, "The wall is too thin or"},
        {"very heavy", table({LayerRow{3.0f, 0.05f, 200.0f, 0.3f, 0.0f}}, 0.0f), RfOutcome::NotSettled,
            "The wall is too thick"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerTable t = c.table;
        ResponseFactors rf;
        const RfOutcome outcome = computeResponseFactors(t, {}, rf);
        if (c.outcome == RfOutcome::NotSettled)
            EXPECT_TRUE(outcome == RfOutcome::NotSettled || outcome == RfOutcome::TooManyRoots);
        else
            EXPECT_EQ(outcome, c.outcome);
        if (c.outcome == RfOutcome::NotSettled)
            EXPECT_GE(rf.terms, kMaxResponseTerms);
        else
            EXPECT_EQ(rf.terms, 0);
        for (float v : rf.x)
            EXPECT_TRUE(std::isfinite(v));
        t = c.table;
        RFCALC(ctx, "HEAVY-WALL", t, rf);
        EXPECT_NE(listing().find(c.message), std::string::npos) << listing();
    }
}

TEST_F(ResponseFactorsTest, MetricInputGivesTheSameWall)
{
    // 8 in concrete in SI: m, W/m-K, kg/m3, J/kg-K; time in seconds, so the
    // layer speed is scaled to hours.
    LayerTable english = table({kConcrete8}, 0.0f);
    LayerTable metric = table({LayerRow{0.2032f, 1.8029f, 2242.6f, 837.4f, 0.0f}}, 0.0f);
    ResponseFactors a, b;
    ASSERT_EQ(computeResponseFactors(english, {}, a), RfOutcome::Done);
    RfOptions options;
    options.metric = true;
    options.tolerance = 1e-7 * 5.678;
    ASSERT_EQ(computeResponseFactors(metric, options, b), RfOutcome::Done);
    EXPECT_NEAR(b.commonRatio, a.commonRatio, 2e-3);
    EXPECT_NEAR(b.uValue / 5.678, a.uValue, 2e-3 * a.uValue);
}

} // namespace
} // namespace parsek
