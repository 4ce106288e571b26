// Glazing layer by layer, glazing switched by the space's load, and Trombe
// walls: the optics and ratings against figures worked by hand, and whole
// years of the standard envelope case.
#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "BestestCases.h"
#include "engine/Glazing.h"
#include "engine/Loads.h"
#include "engine/WindowLayers.h"

namespace zefsim::engine {
namespace {

const std::filesystem::path kWeatherDir = TALVANE_WEATHER_DIR;

PaneLayer pane(double t, double rf, double rb, double ef = 0.84, double eb = 0.84)
{
    PaneLayer p;
    p.transmittance = t;
    p.frontReflectance = rf;
    p.backReflectance = rb;
    p.frontEmissivity = ef;
    p.backEmissivity = eb;
    p.thickness = 0.003;
    p.conductivity = 1.0;
    return p;
}

LayeredGlazing stack(std::vector<PaneLayer> panes, double gap = 0.0127)
{
    LayeredGlazing g;
    g.gaps.resize(panes.size() - 1);
    for (GapLayer& k : g.gaps)
        k.width = gap;
    g.panes = std::move(panes);
    return g;
}

const PaneLayer kClear = pane(0.837, 0.075, 0.075);
// A low-e pane, its coating on the front (toward the gap): emissivity 0.10 there.
const PaneLayer kLowE = pane(0.60, 0.22, 0.20, 0.10, 0.84);

// Hand figures at normal incidence: the fluxes followed ray by ray between
// the layers until nothing is left (not the stack sums the code uses), and
// the U-value of a steady network at -18 C / 21 C with the films 34 and
// 8.29 W/(m2 K), each gap's air conducting by the vertical-cavity Nusselt
// number at its faces' difference (1.11 in the double glazing, 1.07 in the
// triple's low-e gap) with radiation between the faces, iterated by hand
// to steady temperatures.
struct HandCase
{
    const char* name;
    LayeredGlazing glazing;
    double transmittance, reflectance;
    std::vector<double> absorbed;
    double uValue;
};

TEST(WindowLayers, StacksMatchHandNetRadiationAndUValues)
{
    const HandCase cases[] = {
        {"single clear", stack({kClear}), 0.837, 0.075, {0.088}, 6.534},
        {"double clear", stack({kClear, kClear}), 0.704532, 0.127840, {0.093555, 0.074073}, 2.900},
        {"triple low-e", stack({kClear, kClear, kLowE}), 0.434952, 0.240200, {0.105369, 0.088993, 0.130486}, 1.318},
    };
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(layeredGlazingDefect(c.glazing), "");
        const LayerStackOptics o = layeredOpticsAt(c.glazing, 0.0);
        EXPECT_NEAR(o.transmittance, c.transmittance, 1e-5);
        EXPECT_NEAR(o.reflectance, c.reflectance, 1e-5);
        double sum = o.transmittance + o.reflectance;
        for (std::size_t k = 0; k < c.absorbed.size(); ++k) {
            EXPECT_NEAR(o.absorbed[k], c.absorbed[k], 1e-5) << "pane " << k + 1;
            sum += o.absorbed[k];
        }
        EXPECT_NEAR(sum, 1.0, 1e-9);
        const GlazingRating r = rateGlazing(c.glazing);
        EXPECT_NEAR(r.uValue, c.uValue, 0.02 * c.uValue);
        // Each pane's absorbed solar flows in by more the further in it lies.
        for (std::size_t k = 1; k < c.absorbed.size(); ++k)
            EXPECT_GT(r.inwardFraction[k], r.inwardFraction[k - 1]);
        EXPECT_GT(r.shgc, r.transmittance);
        EXPECT_LT(r.shgc, r.transmittance + sum - o.transmittance - o.reflectance + 1e-12);
    }
    // A single pane's inward fraction by hand: outside film and half the
    // glass over the whole resistance.
    const GlazingRating single = rateGlazing(stack({kClear}));
    EXPECT_NEAR(single.inwardFraction[0], (1 / 34.0 + 0.0015) / (1 / 34.0 + 0.003 + 1 / 8.29), 1e-9);
}

// Angles: an uncoated pane by its Fresnel model (as the glass of a
// GLASS-TYPE), a coated one following the clear pane's curves; both fall to
// nothing at grazing incidence, and light from inside meets the low-e pane first.
TEST(WindowLayers, AnglesAndLightFromInside)
{
    const LayeredGlazing clear = stack({kClear});
    const Optical fresnel = paneAt(paneOpticsFromNormal(0.837, 0.075), 60 * kDegree);
    EXPECT_NEAR(layeredOpticsAt(clear, 60 * kDegree).transmittance, fresnel.transmittance, 1e-9);
    const LayeredGlazing coated = stack({kLowE});
    const double t60 = layeredOpticsAt(coated, 60 * kDegree).transmittance;
    EXPECT_LT(t60, 0.60);
    EXPECT_NEAR(t60 / 0.60, fresnel.transmittance / 0.837, 0.02);
    EXPECT_NEAR(layeredOpticsAt(coated, 89.9 * kDegree).transmittance, 0.0, 0.01);
    const LayeredGlazing g = stack({kClear, kLowE});
    const LayerStackOptics in = layeredOpticsAt(g, 0.0, true), out = layeredOpticsAt(g, 0.0);
    EXPECT_NEAR(in.transmittance, out.transmittance, 1e-12); // nothing scatters: the same both ways
    EXPECT_GT(in.absorbed[1], out.absorbed[1]); // the low-e pane, met first from inside
    const LayerStackOptics d = layeredOpticsDiffuse(g);
    EXPECT_LT(d.transmittance, out.transmittance);
}

TEST(WindowLayers, DefectsAreNamed)
{
    LayeredGlazing g = stack({kClear, kClear});
    g.gaps.clear();
    EXPECT_NE(layeredGlazingDefect(g).find("do not alternate"), std::string::npos);
    EXPECT_NE(layeredGlazingDefect(stack({kClear, kClear, kClear, kClear, kClear, kClear})).find("at most 5"),
        std::string::npos);
    LayeredGlazing bad = stack({pane(0.9, 0.2, 0.2)});
    EXPECT_NE(layeredGlazingDefect(bad).find("within 0 and 1"), std::string::npos);
    bad = stack({kClear, kClear});
    bad.gaps[0].gas.k0 = 0;
    bad.gaps[0].gas.k1 = 0;
    EXPECT_NE(layeredGlazingDefect(bad).find("gas properties"), std::string::npos);
    EXPECT_EQ(layeredGlazingDefect({}), "it has no glass layer");
}

// A glass of three identical panes given by its transmittance and outer
// absorptance, as the glass data give them: found again.
TEST(WindowLayers, IdenticalPanesGiveTheStackTheyCameFrom)
{
    const LayerStackOptics want = layeredOpticsAt(stack({kClear, kClear, kClear}), 0.0);
    const LayeredGlazing g = identicalPanes(3, want.transmittance, want.absorbed[0], 0.0127);
    ASSERT_EQ(g.panes.size(), 3u);
    EXPECT_NEAR(g.panes[0].transmittance, 0.837, 1e-4);
    EXPECT_NEAR(g.panes[0].frontReflectance, 0.075, 1e-4);
    EXPECT_THROW(identicalPanes(3, 0.9, 0.2, 0.0127), std::invalid_argument);
}

// The standard case's windows given as layers with the panes of its glass.
LayeredGlazing layersOf(const GlassType& g)
{
    PaneLayer p = pane(g.solarTransmittance, g.solarReflectance, g.solarReflectance, g.emissivity, g.emissivity);
    p.thickness = g.paneThickness;
    p.conductivity = g.conductivity;
    return stack(std::vector<PaneLayer>(std::size_t(g.panes), p), g.gapWidth);
}

double winterHeating(const SpaceResults& s)
{
    double sum = 0; // January, February and December
    for (std::size_t h = 0; h < s.heatingLoad.size(); ++h)
        if (h < 59 * 24 || h >= 334 * 24)
            sum += s.heatingLoad[h];
    return sum;
}

void expectBalanced(const SpaceResults& s, const char* what)
{
    EXPECT_LT(std::fabs(s.balance.residual()), 0.01 * s.balance.grossFlow()) << what;
}

TEST(WindowLayers, LayersAndGlassTypeGiveTheSameYear)
{
    const WeatherYear weather = readEpw(kWeatherDir / "725650TYCST.epw");
    const Building glass = bestest::bestestCase(false, false, bestest::Edition::y2020);
    Building layered = glass;
    for (Window& w : layered.spaces[0].windows)
        w.glass.layers = layersOf(w.glass);
    const SpaceResults a = simulateLoads(glass, weather).spaces[0];
    const SpaceResults b = simulateLoads(layered, weather).spaces[0];
    EXPECT_NEAR(b.annualHeating, a.annualHeating, 0.01 * a.annualHeating);
    EXPECT_NEAR(b.annualCooling, a.annualCooling, 0.01 * a.annualCooling);
    EXPECT_NEAR(b.balance.solarEntering, a.balance.solarEntering, 0.002 * a.balance.solarEntering);
    expectBalanced(b, "layered");
    // A third pane of low-e glass: less heating, less sun.
    Building triple = layered;
    for (Window& w : triple.spaces[0].windows)
        w.glass.layers = stack({layersOf(w.glass).panes[0], layersOf(w.glass).panes[1], kLowE}, 0.012);
    const SpaceResults c = simulateLoads(triple, weather).spaces[0];
    EXPECT_LT(c.annualHeating, b.annualHeating);
    EXPECT_LT(c.balance.solarEntering, b.balance.solarEntering);
    expectBalanced(c, "triple");
}

// Glass that darkens when the space needed cooling in the hour before.
TEST(WindowLayers, GlazingSwitchedByTheCoolingLoad)
{
    const WeatherYear weather = readEpw(kWeatherDir / "725650TYCST.epw");
    const Building plain = bestest::bestestCase(false, false, bestest::Edition::y2020);
    Building switched = plain;
    GlassType dark = plain.spaces[0].windows[0].glass;
    dark.solarTransmittance = 0.30;
    dark.solarReflectance = 0.10;
    for (Window& w : switched.spaces[0].windows) {
        w.switched = dark;
        w.switchControl = Window::SwitchControl::coolingLoad;
        w.switchLow = 0;
        w.switchHigh = 500; // W
    }
    const SpaceResults a = simulateLoads(plain, weather).spaces[0];
    const SpaceResults b = simulateLoads(switched, weather).spaces[0];
    EXPECT_LT(b.annualCooling, 0.9 * a.annualCooling);
    EXPECT_LT(std::fabs(b.annualHeating - a.annualHeating), a.annualCooling - b.annualCooling);
    expectBalanced(b, "switched");
}

// Case 900 with a massive south wall (0.3 m of concrete, dark) beside its
// windows, bare or behind double glazing as a Trombe wall, unvented and vented.
TEST(TrombeWalls, SouthTrombeWallLowersWinterHeatingTheVentedMore)
{
    const WeatherYear weather = readEpw(kWeatherDir / "725650TYCST.epw");
    Building bare = bestest::bestestCase(true, false, bestest::Edition::y2020);
    Surface& south = bare.spaces[0].surfaces[0];
    ASSERT_EQ(south.name, "south wall");
    south.construction.layers = {Material{"concrete", 0.30, 1.4, 2200, 900, 0}};
    south.construction.responseFactors.reset();
    south.outsideAbsorptance = 0.9;
    TrombeWall tw;
    tw.glazing = stack({kClear, kClear});
    tw.gapWidth = 0.1;
    Building unvented = bare, vented = bare;
    unvented.spaces[0].surfaces[0].trombe = tw;
    tw.ventArea = 0.1;
    tw.ventHeight = 2.0;
    tw.ventCloseAbove = 22.0; // the space's sun keeps it warm enough in the day
    vented.spaces[0].surfaces[0].trombe = tw;
    const SpaceResults a = simulateLoads(bare, weather).spaces[0];
    const SpaceResults b = simulateLoads(unvented, weather).spaces[0];
    const SpaceResults c = simulateLoads(vented, weather).spaces[0];
    EXPECT_LT(winterHeating(b), 0.95 * winterHeating(a));
    EXPECT_LT(winterHeating(c), winterHeating(b));
    expectBalanced(b, "unvented");
    expectBalanced(c, "vented");
    // The vents bring heat in (their air counts with the wall's outside flow).
    EXPECT_GT(c.balance.opaqueOutside, b.balance.opaqueOutside);
    // A Trombe wall that is not outdoors cannot be simulated.
    Building wrong = unvented;
    wrong.spaces[0].surfaces[0].boundary = Boundary::adiabatic;
    wrong.spaces[0].windows.clear();
    EXPECT_THROW(simulateLoads(wrong, weather), std::invalid_argument);
}

TEST(TrombeWalls, VentsFlowOneWayByTheStack)
{
    TrombeWall t;
    t.ventArea = 0.1;
    t.ventHeight = 2.0;
    // By hand: 0.65 x 0.1 x sqrt(9.80665 x 2 x 20 / 293.15).
    EXPECT_NEAR(trombeVentFlow(t, 40.0, 20.0), 0.65 * 0.1 * std::sqrt(9.80665 * 2.0 * 20.0 / 293.15), 1e-12);
    EXPECT_EQ(trombeVentFlow(t, 15.0, 20.0), 0.0); // no reverse flow
    t.ventCloseAbove = 19.0;
    EXPECT_EQ(trombeVentFlow(t, 40.0, 20.0), 0.0); // the space warm enough: closed
    t.ventArea = 0;
    EXPECT_EQ(trombeVentFlow(t, 40.0, 20.0), 0.0);
}

} // namespace
} // namespace zefsim::engine
