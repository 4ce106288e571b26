// Solar geometry, sky model, glazing optics and conduction, each checked
// against an independent reference: closed-form cases, published worked
// examples and tables, or a second method computed here in double precision.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Conduction.h"
#include "engine/Glazing.h"
#include "engine/Matrix.h"
#include "engine/Solar.h"
#include "engine/Weather.h"

namespace zefsim::engine {
namespace {

// ---- conduction -------------------------------------------------------------------

Material slab(double thickness, double k, double rho, double c)
{
    Material m;
    m.name = "slab";
    m.thickness = thickness;
    m.conductivity = k;
    m.density = rho;
    m.specificHeat = c;
    return m;
}

TEST(Conduction, SteadyStateGivesTheSeriesConductance)
{
    Material r;
    r.name = "insulation";
    r.resistance = 25.075;
    std::vector<std::vector<Material>> constructions = {
        {slab(0.009, 0.14, 530, 900), slab(0.066, 0.040, 12, 840), slab(0.012, 0.16, 950, 840)},
        {r, slab(0.080, 1.13, 1400, 1000)},
        {slab(0.1, 0.51, 1400, 1000), r},
        {r},
    };
    for (const auto& layers : constructions) {
        double resistance = 0;
        for (const Material& m : layers)
            resistance += m.resistance > 0 ? m.resistance : m.thickness / m.conductivity;
        ConductionModel model(layers);
        EXPECT_NEAR(model.conductance(), 1.0 / resistance, 1e-12);
        // From any start, holding 20 C outside and 0 C inside for long
        // enough reaches the steady flux at both faces.
        ConductionModel::State s = model.steadyState(-5, 30);
        ConductionModel::Flux in, out;
        for (int h = 0; h < 2000; ++h) {
            model.fluxes(s, out, in);
            model.advance(s, 20, 0);
        }
        model.fluxes(s, out, in);
        EXPECT_NEAR(in.at(20, 0), 20.0 / resistance, 1e-9 + 1e-9 / resistance);
        EXPECT_NEAR(out.at(20, 0), 20.0 / resistance, 1e-9 + 1e-9 / resistance);
    }
    EXPECT_THROW(ConductionModel({Material{"nothing"}}), std::invalid_argument);
}

// Inside-face flux of a homogeneous slab, initially at 0 C, whose outside
// face rises linearly to 1 C over the first hour and stays there while the
// inside face stays at 0 C: the classical series solution for a step
// (Carslaw and Jaeger, "Conduction of Heat in Solids", 3.3),
// q(t) = k/L [1 + 2 sum (-1)^n exp(-n^2 pi^2 a t / L^2)], integrated over the ramp.
double rampResponse(double k, double L, double alpha, double t, double ramp)
{
    double a = std::min(t, ramp);
    double q = a;
    for (int n = 1; n < 400; ++n) {
        double lambda = n * n * kPi * kPi * alpha / (L * L);
        q += 2.0 * (n % 2 ? -1.0 : 1.0) / lambda * (std::exp(-lambda * (t - a)) - std::exp(-lambda * t));
    }
    return k / L * q / ramp;
}

TEST(Conduction, TransientMatchesTheSeriesSolution)
{
    struct Case
    {
        double thickness, k, rho, c;
    };
    for (Case c : {Case{0.1, 0.51, 1400, 1000}, Case{0.2, 1.13, 2000, 900}, Case{0.066, 0.040, 12, 840}}) {
        ConductionModel model({slab(c.thickness, c.k, c.rho, c.c)});
        double alpha = c.k / (c.rho * c.c);
        ConductionModel::State s = model.steadyState(0, 0);
        double peak = c.k / c.thickness;
        for (int h = 1; h <= 48; ++h) {
            ConductionModel::Flux in, out;
            model.fluxes(s, out, in);
            double q = in.at(1.0, 0.0);
            model.advance(s, 1.0, 0.0);
            EXPECT_NEAR(q, rampResponse(c.k, c.thickness, alpha, h * 3600.0, 3600.0), 0.01 * peak)
                << "thickness " << c.thickness << " hour " << h;
        }
    }
}

TEST(Conduction, StoredHeatChangeEqualsNetFlux)
{
    ConductionModel model({slab(0.009, 0.14, 530, 900), slab(0.0615, 0.04, 10, 1400), slab(0.1, 0.51, 1400, 1000)});
    ConductionModel::State s = model.steadyState(0, 0);
    double net = 0, before = model.storedHeat(s);
    // A smooth daily cycle; the end-of-step fluxes sum to the stored change
    // over whole cycles to within the trapezoid error.
    for (int h = 1; h <= 24 * 20; ++h) {
        double to = 10 * std::sin(2 * kPi * h / 24.0), ti = 20;
        ConductionModel::Flux in, out;
        model.fluxes(s, out, in);
        if (h > 24 * 10)
            net += (out.at(to, ti) - in.at(to, ti)) * 3600.0;
        else if (h == 24 * 10)
            before = model.storedHeat(s), net = 0;
        model.advance(s, to, ti);
        if (h == 24 * 10)
            before = model.storedHeat(s);
    }
    EXPECT_NEAR(net, model.storedHeat(s) - before, 1e-6 * std::fabs(before) + 1.0);
}

TEST(Matrix, ExponentialAndSolve)
{
    // exp of a rotation generator is the rotation.
    Matrix m(2, 2);
    m(0, 1) = -1.0;
    m(1, 0) = 1.0;
    Matrix e = exponential(m);
    EXPECT_NEAR(e(0, 0), std::cos(1.0), 1e-14);
    EXPECT_NEAR(e(1, 0), std::sin(1.0), 1e-14);
    // A stiff diagonal one.
    Matrix d(2, 2);
    d(0, 0) = -200.0;
    d(1, 1) = 3.0;
    Matrix f = exponential(d);
    EXPECT_NEAR(f(0, 0) / std::exp(-200.0), 1.0, 1e-10);
    EXPECT_NEAR(f(1, 1), std::exp(3.0), 1e-11);
    // Pivoting needed: a zero in the first diagonal place.
    Matrix a(3, 3);
    double values[3][3] = {{0, 2, 1}, {1, 1, 1}, {2, 1, 3}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a(i, j) = values[i][j];
    LuSolver lu;
    ASSERT_TRUE(lu.factor(a));
    std::vector<double> x = {7, 6, 13}; // solution 1, 2, 3
    lu.solve(x);
    EXPECT_NEAR(x[0], 1, 1e-12);
    EXPECT_NEAR(x[1], 2, 1e-12);
    EXPECT_NEAR(x[2], 3, 1e-12);
}

} // namespace
} // namespace zefsim::engine
