// The water loop of the water-loop heat pumps run as one loop: a floating
// loop over two hand-worked days, the units on the loop's water and stopped
// at its limits, and the units and loop solved together.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "HvacFixtures.h"
#include "engine/Hvac.h"
#include "engine/Plant.h"
#include "engine/WaterLoops.h"

namespace zefsim::engine {
namespace {

using namespace fixtures;

// 1000 W/K of water: a loop warms 1 K in an hour for each kW it takes.
constexpr double kMass = 1000.0 * 3600.0 / 4186.0;

WaterLoopBand handBand()
{
    WaterLoopBand b;
    b.low = 15;
    b.high = 30;
    b.lowest = 5;
    b.highest = 40;
    b.mass = kMass;
    b.start = 20;
    return b;
}

// Two days of 4 kW rejected each morning (hours 0-11) and 4 kW drawn each
// afternoon (12-23). With the cooler and boiler on every hour the water
// floats between 15 and 30 C; with them on the first day only it leaves its
// band on the second and stops at the units' limits, 40 and 5 C.
TEST(WaterLoops, AFloatingLoopHoldsItsBandInItsHoursAndLeavesItOutsideThem)
{
    std::vector<double> heat(48);
    for (std::size_t h = 0; h < 48; ++h)
        heat[h] = h % 24 < 12 ? 4000.0 : -4000.0;
    struct Case
    {
        const char* name;
        bool secondDayOff;
        double cooler, boiler, spilledUp, spilledDown, end;
        int outside;
        std::vector<std::pair<std::size_t, double>> water; // hour, water at its start
        std::vector<std::size_t> stoppedRejecting, stoppedDrawing;
    };
    // Day 1 alike: 20, 24, 28, then 32 -> 30 (cooler 2 kW) and 4 kW to hour
    // 11; afternoon 26, 22, 18, 14 -> 15 (boiler 1 kW) and 4 kW to hour 23.
    const Case cases[] = {
        // Day 2 from 15 C: 19, 23, 27, 31 -> 30 (cooler 1 kW), 8 hours of 4 kW;
        // 26, 22, 18, 14 -> 15 (boiler 1 kW), 8 hours of 4 kW.
        {"every hour", false, 38000 + 1000 + 32000, 33000 + 1000 + 32000, 0, 0, 15, 0,
            {{0, 20}, {3, 30}, {24, 15}, {28, 30}, {47, 15}}, {}, {}},
        // Day 2 from 15 C, nothing spent: 19, 23, 27, 31 (out), 35, 39, 43 ->
        // 40 (3 kW spilled, stopped) and 4 kW for 5 hours; 36, 32, 28, 24,
        // 20, 16, 12 (out), 8, 4 -> 5 (1 kW, stopped), 4 kW for 3 hours.
        // Outside the band: hours 27-37 and 42-47.
        {"cooler and boiler on the first day only", true, 38000, 33000, 3000 + 5 * 4000, -1000 - 3 * 4000, 5, 17,
            {{0, 20}, {24, 15}, {27, 27}, {31, 40}, {38, 32}, {47, 5}}, {30, 31, 32, 33, 34, 35}, {44, 45, 46, 47}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaterLoopBand band = handBand();
        if (c.secondDayOff) {
            band.coolerHours.assign(48, 0);
            std::fill_n(band.coolerHours.begin(), 24, 1);
            band.boilerHours = band.coolerHours;
        }
        const FloatingLoopHours r = floatWaterLoop(band, heat);
        double cooler = 0, boiler = 0, up = 0, down = 0;
        for (std::size_t h = 0; h < 48; ++h) {
            cooler += r.cooler[h];
            boiler += r.boiler[h];
            (r.spilled[h] > 0 ? up : down) += r.spilled[h];
            // Each hour: the water's change is the heat it kept.
            const double next = h + 1 < 48 ? r.water[h + 1] : r.endWater;
            EXPECT_NEAR((next - r.water[h]) * 1000.0, heat[h] - r.cooler[h] + r.boiler[h] - r.spilled[h], 1e-6) << h;
            if (c.secondDayOff && h >= 24) {
                EXPECT_EQ(r.cooler[h] + r.boiler[h], 0.0) << h;
            }
            const bool rejecting = std::ranges::find(c.stoppedRejecting, h) != c.stoppedRejecting.end();
            const bool drawing = std::ranges::find(c.stoppedDrawing, h) != c.stoppedDrawing.end();
            EXPECT_EQ(r.stopped[h], rejecting ? 1 : drawing ? 2 : 0) << h;
        }
        EXPECT_NEAR(cooler, c.cooler, 1e-6);
        EXPECT_NEAR(boiler, c.boiler, 1e-6);
        EXPECT_NEAR(up, c.spilledUp, 1e-6);
        EXPECT_NEAR(down, c.spilledDown, 1e-6);
        EXPECT_NEAR(r.endWater, c.end, 1e-9);
        EXPECT_EQ(r.outsideBandHours, c.outside);
        for (const auto& [h, t] : c.water)
            EXPECT_NEAR(r.water[h], t, 1e-9) << h;
    }
    // Outside its pump's hours the water stands, whatever the units' heat.
    WaterLoopBand band = handBand();
    band.loopHours = {1, 0, 1};
    const FloatingLoopHours r = floatWaterLoop(band, {4000, 4000, 4000});
    EXPECT_EQ(r.water, (std::vector<double>{20, 24, 24}));
    EXPECT_NEAR(r.endWater, 28, 1e-9);
    // A loop without water or with its limits inside its band is refused.
    for (auto wrong : {+[](WaterLoopBand& b) { b.mass = 0; }, +[](WaterLoopBand& b) { b.highest = 25; },
             +[](WaterLoopBand& b) { b.low = 30; }}) {
        WaterLoopBand b = handBand();
        wrong(b);
        EXPECT_THROW(floatWaterLoop(b, heat), std::invalid_argument);
    }
}

// Two days of units rejecting 4 kW each morning and drawing 4 kW each
// afternoon and night, and a small field of four 100 m bores.
std::vector<double> handHeat()
{
    std::vector<double> heat(48);
    for (std::size_t h = 0; h < 48; ++h)
        heat[h] = h % 24 < 12 ? 4000.0 : -4000.0;
    return heat;
}

GroundLoop fourBoreField()
{
    GroundLoop g;
    g.boreLength = 100;
    g.bores = 4;
    return g;
}

// A field on its loop's cooler and boiler hours. Every hour the water keeps
// the units' heat less the field's and less what a limit could not hold,
// and leaves a field hour at the field's leaving water. On every hour the
// field runs throughout; on none the loop floats as one without a field.
// On the first day's mornings only: from its water at noon the loop floats,
// 1 K down for each kW drawn, until the units stop at 5 C; the field rests.
TEST(WaterLoops, AFieldOnItsLoopsHoursTakesTheirHeatAndTheLoopFloatsOutsideThem)
{
    const std::vector<double> heat = handHeat();
    const GroundLoop g = fourBoreField();
    const WeatherYear weather;
    WaterLoopBand never = handBand();
    never.coolerHours.assign(48, 0);
    never.boilerHours.assign(48, 0);
    WaterLoopBand mornings = never;
    std::fill_n(mornings.coolerHours.begin(), 12, 1);
    const FloatingLoopHours floating = floatWaterLoop(never, heat);
    const FloatingLoopHours always = floatFieldLoop(handBand(), g, heat, weather);
    const FloatingLoopHours none = floatFieldLoop(never, g, heat, weather);
    const FloatingLoopHours r = floatFieldLoop(mornings, g, heat, weather);
    for (const FloatingLoopHours* run : {&always, &none, &r}) {
        // The same field fed what the loop gave it leaves the water the loop had after each field hour.
        GroundLoopField alone(g);
        for (std::size_t h = 0; h < 48; ++h) {
            const double next = h + 1 < 48 ? run->water[h + 1] : run->endWater;
            EXPECT_NEAR((next - run->water[h]) * 1000.0, heat[h] - run->field[h] - run->spilled[h], 1e-6) << h;
            if (run->field[h] != 0) {
                EXPECT_NEAR(alone.leavingWater(run->field[h]), next, 1e-9) << h;
            }
            alone.endHour(run->field[h]);
        }
    }
    int fieldHours = 0;
    for (std::size_t h = 0; h < 48; ++h) {
        fieldHours += always.field[h] != 0;
        EXPECT_NEAR(none.water[h], floating.water[h], 1e-9) << h;
        EXPECT_EQ(none.field[h], 0.0) << h;
        EXPECT_EQ(none.stopped[h], floating.stopped[h]) << h;
        EXPECT_NEAR(none.spilled[h], floating.spilled[h], 1e-9) << h;
    }
    EXPECT_EQ(fieldHours, 48);
    EXPECT_EQ(none.outsideBandHours, floating.outsideBandHours);

    for (std::size_t h = 0; h < 48; ++h)
        EXPECT_EQ(r.field[h] != 0, h < 12) << h;
    const double noon = r.water[12];
    ASSERT_GT(noon, 13.0); // the field warmed above the ground's 12.8 C
    EXPECT_NEAR(r.water[13], noon - 4, 1e-9);
    // It reaches 5 C within the afternoon and the units stop drawing there.
    const std::size_t first = 12 + std::size_t(std::ceil((noon - 5) / 4)) - 1;
    EXPECT_EQ(r.stopped[first], 2);
    EXPECT_EQ(r.stopped[first - 1], 0);
    EXPECT_NEAR(r.water[first + 1], 5, 1e-9);
}

// A cooler beside the field on the mornings' hours, holding 15 C: in the
// field's hours the field goes first, as far as its water reaching 15 C
// (then exactly there, the cooler taking the rest); the water keeps the
// units' heat less the field's and the cooler's; the cooler runs in no
// other hour; with a limit the water never reaches, it is the field alone.
TEST(WaterLoops, AFieldOnItsLoopsHoursGoesFirstAndTheCoolerBesideItTakesTheRest)
{
    const std::vector<double> heat = handHeat();
    const GroundLoop g = fourBoreField();
    const WeatherYear weather;
    WaterLoopBand mornings = handBand();
    mornings.coolerHours.assign(48, 0);
    mornings.boilerHours.assign(48, 0);
    std::fill_n(mornings.coolerHours.begin(), 12, 1);
    const FloatingLoopHours alone = floatFieldLoop(mornings, g, heat, weather);
    const FloatingLoopHours far = floatFieldLoop(mornings, g, heat, weather, 100);
    const FloatingLoopHours r = floatFieldLoop(mornings, g, heat, weather, 15);
    int coolerHours = 0;
    GroundLoopField field(g);
    for (std::size_t h = 0; h < 48; ++h) {
        EXPECT_NEAR(far.water[h], alone.water[h], 1e-12) << h;
        EXPECT_EQ(far.cooler[h], 0.0) << h;
        const double next = h + 1 < 48 ? r.water[h + 1] : r.endWater;
        EXPECT_NEAR((next - r.water[h]) * 1000.0, heat[h] - r.field[h] - r.cooler[h] - r.spilled[h], 1e-6) << h;
        EXPECT_EQ(r.field[h] != 0, h < 12) << h;
        if (r.cooler[h] > 0) {
            ++coolerHours;
            EXPECT_LT(h, 12u);
            EXPECT_NEAR(next, 15, 1e-9) << h;
            EXPECT_NEAR(field.leavingWater(r.field[h]), 15, 1e-9) << h; // the field went as far as it could
        } else {
            EXPECT_EQ(r.cooler[h], 0.0) << h;
        }
        field.endHour(r.field[h]);
    }
    EXPECT_GT(coolerHours, 0);
}

// A dry cooler ahead of the loop's cooler: 10 kW at a 10 K approach to the
// outdoor air, a 100 W variable-speed fan; the cooler behind it draws 0.02
// W a W. It takes what it can with the loop's water at 29.4 C; the cooler
// the rest.
TEST(WaterLoops, ADryCoolerAheadOfTheLoopsCoolerTakesWhatTheOutdoorAirAllows)
{
    ZonalSystem z;
    z.loopCoolerEir = 0.02;
    auto dry = std::make_shared<CoolingTower>();
    dry->name = "Dry HX";
    dry->kind = HeatRejectionKind::dryCooler;
    dry->designHeat = 10000;
    dry->designApproach = 10;
    dry->fanPower = 100;
    dry->control = TowerControl::variableSpeedFan;
    const struct
    {
        const char* what;
        double heat, dryBulb, dry, electric;
    } cases[] = {
        {"no dry cooler's water above the air: all to the cooler", 5000, 35, 0, 100},
        {"the dry cooler alone at half its capacity: its fan at 1/8", 5000, 19.4, 5000, 12.5},
        {"half its capacity at 24.4 C, full fan, the rest to the cooler", 8000, 24.4, 5000, 100 + 0.02 * 3000},
        {"nothing to reject", 0, 10, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        z.loopDryCooler = dry;
        double taken = -1;
        EXPECT_NEAR(loopCoolerElectric(z, c.heat, 29.4, c.dryBulb, &taken), c.electric, 1e-9);
        EXPECT_NEAR(taken, c.dry, 1e-9);
        z.loopDryCooler = nullptr; // without it, the cooler's ratio alone
        EXPECT_NEAR(loopCoolerElectric(z, c.heat, 29.4, c.dryBulb), 0.02 * c.heat, 1e-9);
    }
    // A second dry cooler (half the first's size, fan 40 W) staged after it:
    // it takes only what the first left, the cooler what both left.
    auto second = std::make_shared<CoolingTower>(*dry);
    second->name = "Dry HX 2";
    second->designHeat = 5000;
    second->fanPower = 40;
    z.loopDryCooler = dry;
    z.moreLoopDryCoolers = {second};
    const struct
    {
        const char* what;
        double heat, dryBulb, dry, electric;
    } staged[] = {
        {"the first alone at half: the second idle", 5000, 19.4, 5000, 12.5},
        {"the first full (5 kW at 24.4 C), the second at half its 2.5 kW", 6250, 24.4, 6250, 100 + 40.0 / 8},
        {"both full, 500 W to the cooler", 8000, 24.4, 7500, 100 + 40 + 0.02 * 500},
        {"the air too warm for both", 5000, 35, 0, 100},
    };
    for (const auto& c : staged) {
        SCOPED_TRACE(c.what);
        double taken = -1;
        EXPECT_NEAR(loopCoolerElectric(z, c.heat, 29.4, c.dryBulb, &taken), c.electric, 1e-9);
        EXPECT_NEAR(taken, c.dry, 1e-9);
    }
}

// One zone cooling 4 kW each hour; the unit's EIR rises with the water it
// rejects to (0.2 + 0.01 per F).
LoadsResults coolingZone(std::size_t hours)
{
    LoadsResults r;
    SpaceResults& s = r.spaces.emplace_back();
    s.name = "Z1";
    s.coolingLoad.assign(hours, 4000.0);
    s.heatingLoad.assign(hours, 0.0);
    s.airTemperature.assign(hours, 24.0);
    return r;
}

ZonalSystem waterLoopSystem()
{
    ZonalSystem hp;
    hp.name = "HP-1";
    hp.type = static_cast<int>(SystemType::HP);
    hp.loopCoolerEir = 0.02;
    HvacSystem u = packagedUnit("HP-1 unit", 0.0, 15000.0, 0.8);
    u.type = hp.type;
    u.waterLoop = true;
    u.coolingCoil.eirFT = curveOf(8, {0.2, 0, 0, 0.01, 0, 0});
    hp.units.push_back(u);
    return hp;
}

// The units see the loop's water each hour: at the fixed cooling
// temperature exactly as before, colder water a lower EIR. Stopped at the
// loop's top limit, a unit does not cool (its zone's load unmet) and puts
// nothing into the loop; on a floating loop the system runs no cooler of
// its own (the loop's is shared among its systems).
TEST(WaterLoops, TheUnitsSeeTheLoopsWaterAndStopAtItsLimits)
{
    const LoadsResults loads = coolingZone(3);
    const WeatherYear weather = weatherHours({30, 30, 30}, 15.0);
    const ZonalSystem fixed = waterLoopSystem();
    const SystemResults before = simulateZonalSystem(fixed, loads, weather);
    ZonalSystem onLoop = fixed;
    onLoop.loopWater =
        std::make_shared<const std::vector<double>>(std::vector<double>{kLoopCoolingTemperature, 20, 20});
    onLoop.loopStopped = {0, 0, 1};
    const SystemResults r = simulateZonalSystem(onLoop, loads, weather);
    const Curve& eir = fixed.units[0].coolingCoil.eirFT;
    EXPECT_EQ(r.coolingElectric[0], before.coolingElectric[0]);
    EXPECT_GT(before.coolingElectric[1], 0.0);
    EXPECT_NEAR(r.coolingElectric[1] / before.coolingElectric[1],
        eir.evaluateSi(19.4, 20.0) / eir.evaluateSi(19.4, kLoopCoolingTemperature), 1e-9);
    EXPECT_NEAR(r.loopHeat[1], r.coolingCoilTotal[1] + r.coolingElectric[1], 1e-9);
    EXPECT_EQ(r.coolingElectric[2], 0.0);
    EXPECT_EQ(r.loopHeat[2], 0.0);
    EXPECT_GT(r.unmet[2], 3000.0);
    EXPECT_GT(r.unmetHours, before.unmetHours);
    // Its own cooler runs on the fixed loop only.
    EXPECT_GT(before.heatRejectionElectric[0], 0.0);
    onLoop.loopBand = std::make_shared<const WaterLoopBand>(handBand());
    const SystemResults floating = simulateZonalSystem(onLoop, loads, weather);
    for (std::size_t h = 0; h < 3; ++h)
        EXPECT_EQ(floating.heatRejectionElectric[h] + floating.hotWater[h], 0.0) << h;
}

// A small loop with its cooler off the second half of the day: the units
// fill it to its top limit and stop there, the passes agree on those hours,
// the loop's balance holds on the units' final heat, and the system's fluid
// cooler is the loop's cooler at its EIR.
TEST(WaterLoops, TheUnitsAndTheirLoopAreSolvedTogether)
{
    const std::size_t hours = 24;
    const LoadsResults loads = coolingZone(hours);
    std::vector<double> dry(hours, 30.0);
    const WeatherYear weather = weatherHours(dry, 15.0);
    ZonalSystem hp = waterLoopSystem();
    hp.loopName = "WLHP";
    auto band = std::make_shared<WaterLoopBand>(handBand());
    band->coolerHours.assign(hours, 1);
    std::fill(band->coolerHours.begin() + 12, band->coolerHours.end(), 0);
    hp.loopBand = band;
    std::vector<SystemResults> results{simulateZonalSystem(hp, loads, weather)};
    int runs = 0;
    const auto loops = runWaterLoops({hp}, results, weather, [&](const ZonalSystem& s) {
        ++runs;
        EXPECT_TRUE(s.loopWater);
        return simulateZonalSystem(s, loads, weather);
    });
    ASSERT_EQ(loops.size(), 1u);
    const WaterLoopResults& l = loops[0];
    EXPECT_TRUE(l.floating);
    EXPECT_EQ(l.loop, "WLHP");
    EXPECT_EQ(runs, l.passes - 1);
    EXPECT_LE(l.passes, 4);
    const SystemResults& r = results[0];
    const FloatingLoopHours& f = l.hours;
    int stopped = 0;
    for (std::size_t h = 0; h < hours; ++h) {
        EXPECT_EQ(l.heat[h], r.loopHeat[h]) << h;
        const double next = h + 1 < hours ? f.water[h + 1] : f.endWater;
        EXPECT_NEAR((next - f.water[h]) * 1000.0, l.heat[h] - f.cooler[h] + f.boiler[h] - f.spilled[h], 1e-6) << h;
        EXPECT_NEAR(r.heatRejectionElectric[h], 0.02 * f.cooler[h], 1e-9) << h;
        if (h < 12)
            EXPECT_LE(f.water[h], 30.0 + 1e-9) << h;
        else
            EXPECT_EQ(f.cooler[h], 0.0) << h;
        if (h < 12 || r.loopHeat[h] > 0)
            continue;
        // A stopped hour: nothing rejected, the zone unmet.
        ++stopped;
        EXPECT_EQ(r.coolingElectric[h], 0.0) << h;
        EXPECT_GT(r.unmet[h], 3000.0) << h;
    }
    // 4 kW and more into 1 kW/K from 30 C reach 40 C within 3 hours: the units stop after.
    EXPECT_GE(stopped, 8);
    EXPECT_EQ(f.outsideBandHours, 12);
}

} // namespace
} // namespace zefsim::engine
