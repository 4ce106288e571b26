// On-site generators: a photovoltaic roof against a hand estimate from the
// weather, and fuel-fired generators worked by hand at full and part load.
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Generators.h"
#include "engine/Solar.h"
#include "engine/Weather.h"

namespace zefsim::engine {
namespace {

// A 50 m2, 15 % array on a roof sloping 30 degrees to the south in Boston.
// The hand estimate takes the plane's irradiance with the isotropic sky of
// Liu and Jordan (beam x cos incidence + diffuse x (1 + cos tilt) / 2 +
// global x 0.2 x (1 - cos tilt) / 2) and the same cell-temperature
// correction; the array's own sky model (Perez) may differ from it by a
// few per cent over a year, within 5 %.
TEST(Generators, SouthRoofPhotovoltaicMatchesTheHandEstimate)
{
    const WeatherYear w = readEpw(TALVANE_WEATHER_DIR "/USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw");
    ElecGenerator pv;
    pv.name = "PV-ROOF";
    pv.kind = GeneratorKind::photovoltaic;
    pv.pvArea = 50;
    pv.pvEfficiency = 0.15;
    pv.tilt = 30;
    pv.azimuth = 180;
    const GeneratorResults r = simulateGenerator(pv, {}, w);

    const double tilt = 30 * std::numbers::pi / 180;
    const Vector3 normal{0, -std::sin(tilt), std::cos(tilt)}; // east, north, up: facing south
    double estimate = 0, poaYear = 0;
    for (std::size_t h = 0; h < w.hours.size(); ++h) {
        const WeatherHour& x = w.hours[h];
        const SunPosition sun = sunForHour(w.site, int(h / 24) + 1, x.hour);
        const double cosi = sun.up ? std::max(0.0, dot(sun.direction, normal)) : 0.0;
        const double poa = x.directNormal * cosi + x.diffuseHorizontal * (1 + std::cos(tilt)) / 2 +
            x.globalHorizontal * 0.2 * (1 - std::cos(tilt)) / 2;
        poaYear += poa;
        const double cell = x.dryBulb + poa / 800 * 25;
        estimate += poa * 50 * 0.15 * (1 - 0.0045 * (cell - 25));
    }
    // A roof in Boston sees some 1,400-1,600 kWh/m2 a year.
    EXPECT_GT(poaYear / 1000, 1300);
    EXPECT_LT(poaYear / 1000, 1700);
    EXPECT_NEAR(r.annualElectric / estimate, 1.0, 0.05) << r.annualElectric / 1000 << " kWh vs " << estimate / 1000;
    RecordProperty("annual_kwh", std::to_string(r.annualElectric / 1000));
    RecordProperty("hand_estimate_kwh", std::to_string(estimate / 1000));
    RecordProperty("isotropic_poa_kwh_m2", std::to_string(poaYear / 1000));
    // Connected half of every hour by its schedule: half the output.
    ElecGenerator half = pv;
    half.schedule.assign(w.hours.size(), 0.5);
    EXPECT_NEAR(simulateGenerator(half, {}, w).annualElectric, 0.5 * r.annualElectric, 1e-6 * r.annualElectric);
    // A north-facing roof of the same slope gives less.
    pv.azimuth = 0;
    EXPECT_LT(simulateGenerator(pv, {}, w).annualElectric, 0.8 * r.annualElectric);
    // Its output never goes negative and nothing comes at night.
    for (std::size_t h = 0; h < w.hours.size(); ++h) {
        ASSERT_GE(r.electric[h], 0.0);
        if (w.hours[h].globalHorizontal <= 0 && w.hours[h].diffuseHorizontal <= 0 && w.hours[h].directNormal <= 0) {
            ASSERT_EQ(r.electric[h], 0.0) << h;
        }
    }
}

// A 100 kW gas engine, heat-input ratio 3, minimum ratio 0.25, jacket and
// exhaust heat recovered (50 % of its fuel): following the building's load
// at 100 kW and more it burns 300 kW; at 60 kW 0.2 + 0.8 x 0.6 = 0.68 of
// that, 204 kW; at 20 kW (under its minimum) it stops. A turbine at half
// load burns 0.3 + 0.35 = 0.65 of its full fuel and gives 45 % of it from
// its exhaust.
TEST(Generators, FuelFiredGeneratorsAsWorkedByHand)
{
    WeatherYear w;
    w.hours.assign(4, WeatherHour{});
    struct Case
    {
        const char* what;
        GeneratorKind kind;
        std::vector<double> schedule;
        std::vector<double> load;
        std::vector<double> electric, fuel, recovered;
    } cases[] = {
        {"engine tracking the load", GeneratorKind::gasEngine, {}, {150e3, 100e3, 60e3, 20e3}, {100e3, 100e3, 60e3, 0},
            {300e3, 300e3, 204e3, 0}, {150e3, 150e3, 102e3, 0}},
        {"engine on its schedule", GeneratorKind::diesel, {1, 0.5, 0.1, 0}, {0, 0, 0, 0}, {100e3, 50e3, 0, 0},
            {300e3, 180e3, 0, 0}, {150e3, 90e3, 0, 0}},
        {"turbine", GeneratorKind::gasTurbine, {0.5, 1, 0, 0}, {0, 0, 0, 0}, {50e3, 100e3, 0, 0}, {195e3, 300e3, 0, 0},
            {87.75e3, 135e3, 0, 0}},
    };
    for (const Case& c : cases) {
        ElecGenerator g;
        g.name = c.what;
        g.kind = c.kind;
        g.capacity = 100e3;
        g.heatInputRatio = 3;
        g.schedule = c.schedule;
        g.recoversJacket = g.recoversExhaust = true;
        const GeneratorResults r = simulateGenerator(g, c.load, w);
        for (std::size_t h = 0; h < 4; ++h) {
            EXPECT_NEAR(r.electric[h], c.electric[h], 1e-6) << c.what << " " << h;
            EXPECT_NEAR(r.fuel[h], c.fuel[h], 1e-6) << c.what << " " << h;
            EXPECT_NEAR(r.recoveredHeat[h], c.recovered[h], 1e-6) << c.what << " " << h;
        }
    }
    // The output is credited against the building's use; a surplus is exported.
    const NetElectric net = creditGeneration(std::vector<double>{150e3, 40e3}, std::vector<double>{100e3, 60e3});
    EXPECT_EQ(net.purchased, (std::vector<double>{50e3, 0}));
    EXPECT_EQ(net.exported, (std::vector<double>{0, 20e3}));

    // A diesel engine cooled by the condenser water gives it its jacket's
    // 30 % of the fuel: 90 kW at full load, 61.2 kW at 60 %. A turbine (no
    // jacket) cannot be. With a jacket loop as well, the condenser water
    // gets the jacket heat the hot water left: of 90 kW offered with 22.5 kW
    // of it rejected, a quarter (22.5 kW); all of it when all is rejected;
    // none when the hot water takes it all.
    ElecGenerator cooled;
    cooled.name = "cooled";
    cooled.kind = GeneratorKind::diesel;
    cooled.capacity = 100e3;
    cooled.heatInputRatio = 3;
    cooled.cooledByCondenserWater = true;
    const GeneratorResults rc = simulateGenerator(cooled, std::vector<double>{150e3, 60e3, 20e3, 0}, w);
    const double condenser[] = {90e3, 0.3 * 204e3, 0, 0};
    for (std::size_t h = 0; h < 4; ++h) {
        EXPECT_NEAR(rc.condenserHeat[h], condenser[h], 1e-6) << h;
        EXPECT_EQ(rc.recoveredHeat[h], 0.0) << h;
    }
    EXPECT_NEAR(rc.annualCondenserHeat, 90e3 + 0.3 * 204e3, 1e-6);
    ElecGenerator turbine = cooled;
    turbine.kind = GeneratorKind::gasTurbine;
    EXPECT_THROW(simulateGenerator(turbine, {}, w), std::invalid_argument);
    ElecGenerator both = cooled;
    both.recoversJacket = true;
    GeneratorResults rb = simulateGenerator(both, std::vector<double>{150e3, 60e3, 20e3, 0}, w);
    for (std::size_t h = 0; h < 4; ++h) {
        EXPECT_NEAR(rb.recoveredHeat[h], condenser[h], 1e-6) << h; // the jacket offered to the hot water
        EXPECT_EQ(rb.condenserHeat[h], 0.0) << h; // until the run knows what the hot water took
    }
    jacketRestToCondenser(both, rb, std::vector<double>{90e3, 61.2e3, 0, 0}, std::vector<double>{22.5e3, 61.2e3, 0, 0});
    const double rest[] = {22.5e3, 61.2e3, 0, 0};
    for (std::size_t h = 0; h < 4; ++h)
        EXPECT_NEAR(rb.condenserHeat[h], rest[h], 1e-6) << h;
    EXPECT_NEAR(rb.annualCondenserHeat, 22.5e3 + 61.2e3, 1e-6);
    // With a second generator's heat offered beside it, the part rejected is
    // shared in proportion: 45 of 180 kW rejected leaves a quarter of its jacket.
    jacketRestToCondenser(both, rb, std::vector<double>{180e3, 0, 0, 0}, std::vector<double>{45e3, 0, 0, 0});
    EXPECT_NEAR(rb.condenserHeat[0], 22.5e3, 1e-6);
    EXPECT_EQ(rb.condenserHeat[1], 0.0);

    ElecGenerator bad;
    bad.name = "G";
    EXPECT_THROW(simulateGenerator(bad, {}, w), std::invalid_argument); // no capacity
    bad.kind = GeneratorKind::photovoltaic;
    EXPECT_THROW(simulateGenerator(bad, {}, w), std::invalid_argument); // no area
}

} // namespace
} // namespace zefsim::engine
