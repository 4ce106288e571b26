// Boilers and chillers of every kind against points worked by hand from
// their curves, at full load and at part load, the plant sharing the
// boilers' heat between the coils and its absorption chillers, and the
// domestic water heaters of every kind.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CentralPlant.h"
#include "engine/DomesticHotWater.h"
#include "engine/HvacRun.h"
#include "engine/Plant.h"
#include "engine/Psychrometrics.h"

namespace zefsim::engine {
namespace {

Curve curveOf(int type, std::array<double, 6> c)
{
    Curve k;
    k.type = type;
    k.c = c;
    return k;
}

struct BoilerCase
{
    const char* what;
    BoilerKind kind;
    double efficiency, electricInputRatio;
    bool curve; // fuel fraction 0.1 + 0.9 PLR
    double load; // W
    double delivered, unmet, fuel, heatingElectric, auxiliary; // W
};

// A 100 kW boiler. Fuel-fired: 1/0.8 = 1.25 of the heat as fuel, 0.01 of the
// capacity x PLR for its burner, draft fan and controls. Electric: 1.02 of
// the heat as electricity, no fuel.
TEST(PlantMachines, BoilersOfEveryKindAsWorkedByHand)
{
    const BoilerCase cases[] = {
        {"hot water, rated", BoilerKind::hotWater, 0.8, 0.01, false, 100e3, 100e3, 0, 125e3, 0, 1000},
        {"hot water, 40 %", BoilerKind::hotWater, 0.8, 0.01, false, 40e3, 40e3, 0, 50e3, 0, 400},
        // 125 kW x (0.1 + 0.9 x 0.4) = 57.5 kW.
        {"forced draft, 40 % on its curve", BoilerKind::hotWaterForcedDraft, 0.8, 0.01, true, 40e3, 40e3, 0, 57.5e3, 0,
            400},
        {"steam, asked past capacity", BoilerKind::steam, 0.8, 0.01, false, 130e3, 100e3, 30e3, 125e3, 0, 1000},
        {"steam forced draft, 25 %", BoilerKind::steamForcedDraft, 0.8, 0.02, false, 25e3, 25e3, 0, 31.25e3, 0, 500},
        {"electric hot water, rated", BoilerKind::electricHotWater, 1 / 1.02, 0, false, 100e3, 100e3, 0, 0, 102e3, 0},
        {"electric steam, 40 %", BoilerKind::electricSteam, 1 / 1.02, 0, false, 40e3, 40e3, 0, 0, 40.8e3, 0},
        {"idle", BoilerKind::hotWater, 0.8, 0.01, false, 0, 0, 0, 0, 0, 0},
    };
    for (const BoilerCase& c : cases) {
        Boiler b{"B-1", 100e3, c.efficiency};
        b.kind = c.kind;
        b.electricInputRatio = c.electricInputRatio;
        if (c.curve) {
            b.hirPlr = curveOf(3, {0.1, 0.9, 0, 0, 0, 0});
            b.hirPlrGiven = true;
        }
        const BoilerResult r = operateBoiler(b, c.load);
        EXPECT_NEAR(r.delivered, c.delivered, 1e-6) << c.what;
        EXPECT_NEAR(r.unmet, c.unmet, 1e-6) << c.what;
        EXPECT_NEAR(r.fuel, c.fuel, 1e-6) << c.what;
        EXPECT_NEAR(r.heatingElectric, c.heatingElectric, 1e-6) << c.what;
        EXPECT_NEAR(r.electric, c.auxiliary, 1e-6) << c.what;
    }
}

struct ChillerCase
{
    const char* what;
    ChillerDrive drive;
    double cop, heatInputRatio, electricInputRatio;
    double load; // W
    double delivered, power, heatInput, fuel, condenserHeat; // W
};

// A 100 kW chiller on worked curves, at 44 F chilled water and 85 F condenser
// water:
//   CAP-FT = 0.5 + 0.02 x 44 - 0.005 x 85 = 0.955: 95.5 kW available;
//   EIR-FT = 0.2 - 0.01 x 44 + 0.0145 x 85 = 0.9925;
//   EIR-FPLR = 0.2 + 0.3 PLR + 0.5 PLR^2: 1 at full load, 0.475 at half.
// Electric (COP 5): 95.5 / 5 x 0.9925 = 18.95675 kW at full load, x 0.475 =
// 9.00446 kW at half. Heat-driven: the heat-input ratio in place of 1/COP;
// the electric-input ratio x 95.5 kW x PLR for the solution pumps.
TEST(PlantMachines, ChillersOfEveryDriveAsWorkedByHand)
{
    const ChillerCase cases[] = {
        {"electric, rated", ChillerDrive::electric, 5, 0, 0, 95.5e3, 95.5e3, 18956.75, 0, 0, 95.5e3 + 18956.75},
        {"electric, half", ChillerDrive::electric, 5, 0, 0, 47.75e3, 47.75e3, 9004.45625, 0, 0, 47.75e3 + 9004.45625},
        // Single stage, 1.5: 95.5 x 1.5 x 0.9925 = 142.175625 kW of heat; it
        // rejects the cooling, the heat and the pumps' power.
        {"absorption single stage, rated", ChillerDrive::hotWaterAbsorption, 0, 1.5, 0.005, 95.5e3, 95.5e3, 477.5,
            142175.625, 0, 95.5e3 + 142175.625 + 477.5},
        {"absorption single stage, half", ChillerDrive::hotWaterAbsorption, 0, 1.5, 0.005, 47.75e3, 47.75e3, 238.75,
            67533.42188, 0, 47.75e3 + 67533.42188 + 238.75},
        // Double stage, 0.9: 85.303875 kW at full load.
        {"absorption double stage, rated", ChillerDrive::hotWaterAbsorption, 0, 0.9, 0.005, 95.5e3, 95.5e3, 477.5,
            85305.375, 0, 95.5e3 + 85305.375 + 477.5},
        {"gas absorption, half", ChillerDrive::directFiredAbsorption, 0, 1.0, 0.01, 47.75e3, 47.75e3, 477.5, 0,
            45022.28125, 47.75e3 + 45022.28125 + 477.5},
        // Engine, 0.9 of the cooling as fuel, 30 % of it to the shaft and so
        // to the condenser.
        {"engine, rated", ChillerDrive::engine, 0, 0.9, 0.01, 95.5e3, 95.5e3, 955, 0, 85305.375,
            95.5e3 + 0.3 * 85305.375},
        {"engine, half", ChillerDrive::engine, 0, 0.9, 0.01, 47.75e3, 47.75e3, 477.5, 0, 40520.053125,
            47.75e3 + 0.3 * 40520.053125},
        {"electric, asked past capacity", ChillerDrive::electric, 5, 0, 0, 120e3, 95.5e3, 18956.75, 0, 0,
            95.5e3 + 18956.75},
    };
    const double chw = (44.0 - 32.0) / 1.8, cw = (85.0 - 32.0) / 1.8;
    for (const ChillerCase& c : cases) {
        Chiller ch;
        ch.name = c.what;
        ch.drive = c.drive;
        ch.referenceCapacity = 100e3;
        ch.referenceCop = c.cop;
        ch.heatInputRatio = c.heatInputRatio;
        ch.electricInputRatio = c.electricInputRatio;
        ch.minimumUnloadRatio = 0;
        ch.capacityFT = curveOf(8, {0.5, 0.02, 0, -0.005, 0, 0});
        ch.eirFT = curveOf(8, {0.2, -0.01, 0, 0.0145, 0, 0});
        ch.eirPlr = curveOf(3, {0.2, 0.3, 0.5, 0, 0, 0});
        ch.eirPlrGiven = true;
        const ChillerResult r = operateChiller(ch, c.load, chw, cw);
        EXPECT_NEAR(r.capacity, 95.5e3, 1e-6) << c.what;
        EXPECT_NEAR(r.delivered, c.delivered, 1e-6) << c.what;
        EXPECT_NEAR(r.unmet, c.load - c.delivered, 1e-6) << c.what;
        EXPECT_NEAR(r.power, c.power, 1e-3) << c.what;
        EXPECT_NEAR(r.heatInput, c.heatInput, 1e-3) << c.what;
        EXPECT_NEAR(r.fuel, c.fuel, 1e-3) << c.what;
        EXPECT_NEAR(r.condenserHeat, c.condenserHeat, 1e-3) << c.what;
    }
    Chiller noHeat;
    noHeat.name = "ABS";
    noHeat.referenceCapacity = 100e3;
    noHeat.drive = ChillerDrive::hotWaterAbsorption;
    EXPECT_THROW(operateChiller(noHeat, 10e3, chw, cw), std::invalid_argument);
}

struct TowerCase
{
    const char* what;
    HeatRejectionKind kind;
    TowerControl control;
    double heat, wetBulb, dryBulb; // W, C, C
    double leaving, fanPower; // C, W
};

// A 300 kW tower (4 K approach at design, 5 kW fan) holding 30 C. At 20 C wet
// bulb its full fan would reject 300 x (30 - 20) / 4 = 750 kW at 30 C: 150 kW
// is a duty of 0.2, 450 kW of 0.6. Two speeds: at 0.2, half speed 40 % of
// the hour at an eighth of the power, 0.05; at 0.6, full speed 20 % of the
// hour and half speed 80 %, 0.2 + 0.1 = 0.3. Variable speed: 0.6^3 = 0.216.
// Behind a 2 K exchanger the tower's water must reach 28 C: 600 kW at full
// fan, 150 kW a duty of 0.25. A dry cooler works from the dry bulb.
TEST(PlantMachines, HeatRejectionOfEveryKindAndControlAsWorkedByHand)
{
    using K = HeatRejectionKind;
    using T = TowerControl;
    const TowerCase cases[] = {
        {"open, design heat above the set point", K::openTower, T::oneSpeedFan, 300e3, 27, 35, 31, 5000},
        {"open, one speed at 0.2", K::openTower, T::oneSpeedFan, 150e3, 20, 30, 30, 1000},
        {"open, two speeds at 0.2", K::openTower, T::twoSpeedFan, 150e3, 20, 30, 30, 250},
        {"open, two speeds at 0.6", K::openTower, T::twoSpeedFan, 450e3, 20, 30, 30, 1500},
        {"open, variable speed at 0.6", K::openTower, T::variableSpeedFan, 450e3, 20, 30, 30, 1080},
        {"open, fluid bypass at 0.2", K::openTower, T::fluidBypass, 150e3, 20, 30, 30, 5000},
        {"open, discharge damper at 0.2", K::openTower, T::dischargeDamper, 150e3, 20, 30, 30, 3000},
        {"open with exchanger at 0.25", K::openTowerWithExchanger, T::oneSpeedFan, 150e3, 20, 30, 30, 1250},
        {"open with exchanger, design heat", K::openTowerWithExchanger, T::oneSpeedFan, 300e3, 27, 35, 33, 5000},
        {"fluid cooler at 0.2", K::fluidCooler, T::oneSpeedFan, 150e3, 20, 30, 30, 1000},
        {"dry cooler, design heat on a 30 C day", K::dryCooler, T::oneSpeedFan, 300e3, 20, 30, 34, 5000},
        {"idle", K::openTower, T::fluidBypass, 0, 20, 30, 30, 0},
    };
    for (const TowerCase& c : cases) {
        CoolingTower t{"CT-1", 300e3, 4.0, 5000.0, 30.0, 18.0};
        t.kind = c.kind;
        t.control = c.control;
        t.exchangerApproach = 2.0;
        const TowerResult r = operateTower(t, c.heat, c.wetBulb, c.dryBulb);
        EXPECT_NEAR(r.leavingWater, c.leaving, 1e-9) << c.what;
        EXPECT_NEAR(r.fanPower, c.fanPower, 1e-6) << c.what;
    }
}

WeatherYear mildHours(std::size_t n)
{
    WeatherYear w;
    for (std::size_t h = 0; h < n; ++h) {
        WeatherHour wh;
        wh.dryBulb = 25.0;
        wh.dewPoint = 15.0;
        wh.pressure = psychro::kStandardPressure;
        w.hours.push_back(wh);
    }
    return w;
}

// A single-stage absorber (100 kW, heat-input ratio 1.5, curves of 1) on a
// 100 kW boiler at 0.8. Hour 1: 40 kW of cooling takes 60 kW of heat, the
// coils 20 kW: the boiler fires 80 kW on 100 kW of gas, 75 kW of it for
// cooling. Hour 2: 100 kW of cooling asks 150 kW of heat; the boiler gives
// 100 kW, so the absorber cools 100 x 100/150 = 66.7 kW and 33.3 kW are
// unmet, as are the coils' 10 kW.
TEST(PlantMachines, AbsorbersTakeTheBoilersHeatFirstAndTheShortfallIsUnmet)
{
    CentralPlant p;
    Chiller a;
    a.name = "ABS-1";
    a.drive = ChillerDrive::hotWaterAbsorption;
    a.referenceCapacity = 100e3;
    a.heatInputRatio = 1.5;
    a.minimumUnloadRatio = 0;
    p.chillers = {a};
    p.boilers = {Boiler{"B-1", 100e3, 0.8}};
    p.tower = {"CT-1", 300e3, 4.0, 5000.0, 29.44, 18.0};
    const std::vector<double> cooling = {40e3, 100e3, 0.0};
    const std::vector<double> heating = {20e3, 10e3, 30e3};
    const PlantResults r = simulatePlant(p, cooling, heating, mildHours(3));
    EXPECT_NEAR(r.absorberHeat[0], 60e3, 1e-6);
    EXPECT_NEAR(r.chillerFuel[0], 75e3, 1e-6);
    EXPECT_NEAR(r.boilerFuel[0], 25e3, 1e-6);
    EXPECT_NEAR(r.coolingDelivered[1], 100e3 * 100.0 / 150.0, 1e-6);
    EXPECT_NEAR(r.coolingUnmet[1], 100e3 / 3.0, 1e-6);
    EXPECT_NEAR(r.heatingUnmet[1], 10e3, 1e-6);
    EXPECT_NEAR(r.chillerFuel[1], 125e3, 1e-6);
    EXPECT_NEAR(r.boilerFuel[2], 30e3 / 0.8, 1e-6);
    EXPECT_EQ(r.unmetHours, 1);
    // The shortfall is in the listing, never hidden: 33.3 kWh of chilled
    // water and 10 kWh of hot water in the one hour.
    EXPECT_EQ(
        plantUnmetLine(r), "PLANT: 1 HOURS WITH A LOAD NOT MET; UNMET CHILLED WATER 33 KWH, UNMET HOT WATER 10 KWH");
    for (std::size_t h = 0; h < cooling.size(); ++h) {
        EXPECT_NEAR(r.coolingDelivered[h] + r.coolingUnmet[h], cooling[h], 1e-6);
        EXPECT_NEAR(r.heatingDelivered[h] + r.heatingUnmet[h], heating[h], 1e-6);
    }
    // Each machine's year, as the plant reports give it: the absorber's
    // cooling is the loop's (the heat-short hour's cooling cut with its
    // heat), its heat what the boiler gave it; the boiler ran at capacity
    // in the one short hour, the absorber did not (its heat held it back).
    ASSERT_EQ(r.chillers.size(), 1u);
    ASSERT_EQ(r.boilers.size(), 1u);
    EXPECT_NEAR(r.chillers[0].delivered, 40e3 + 100e3 * 100.0 / 150.0, 1e-6);
    EXPECT_NEAR(r.chillers[0].fuel, 60e3 + 100e3, 1e-6);
    EXPECT_NEAR(r.chillers[0].peak, 100e3 * 100.0 / 150.0, 1e-6);
    EXPECT_EQ(r.chillers[0].hoursAtCapacity, 0);
    EXPECT_NEAR(r.boilers[0].delivered, 80e3 + 100e3 + 30e3, 1e-6);
    EXPECT_NEAR(r.boilers[0].fuel, (80e3 + 100e3 + 30e3) / 0.8, 1e-6);
    EXPECT_EQ(r.boilers[0].hoursAtCapacity, 1);
    EXPECT_EQ(r.coolingUnmetHours, 1);
    EXPECT_EQ(r.heatingUnmetHours, 1);
    // No boiler to heat it: the run fails, never a silent zero.
    p.boilers.clear();
    EXPECT_THROW(simulatePlant(p, cooling, std::vector<double>(3, 0.0), mildHours(3)), std::invalid_argument);
}

// A 30 kW water heater held at 60 C with a 5 W/K tank, over three hours of
// the spaces' hot water (10, 0 and 40 kW drawn) in 0, 20 and 10 C
// surroundings. The tank loses 5 x 60 = 300, 5 x 40 = 200 and 5 x 50 = 250 W,
// so the heat is 10,300, 200 and 30,000 W (capacity), 10,250 W unmet in the
// last hour. Fuel is heat x HIR, electricity heat x EIR; every kind goes on
// the domestic hot-water meters of its fuel.
TEST(PlantMachines, WaterHeatersOfEveryKindAsWorkedByHand)
{
    const struct
    {
        WaterHeaterKind kind;
        double hir, eir;
        double fuel[3], electric[3]; // W
    } cases[] = {
        {WaterHeaterKind::electric, 0, 1.0, {0, 0, 0}, {10300, 200, 30000}},
        {WaterHeaterKind::gas, 1.25, 0, {12875, 250, 37500}, {0, 0, 0}},
        {WaterHeaterKind::heatPump, 0, 0.4, {0, 0, 0}, {4120, 80, 12000}},
        {WaterHeaterKind::electricStorage, 0, 1.0, {0, 0, 0}, {10300, 200, 30000}},
        {WaterHeaterKind::gasStorage, 1.3, 0.01, {13390, 260, 39000}, {103, 2, 300}},
    };
    const double heat[3] = {10300, 200, 30000}, loss[3] = {300, 200, 250}, unmet[3] = {0, 0, 10250};
    HvacModel model;
    for (const auto& c : cases) {
        DomesticWaterHeater w;
        w.name = "DHW";
        w.kind = c.kind;
        w.capacity = 30000;
        w.heatInputRatio = c.hir;
        w.electricInputRatio = c.eir;
        w.tankUA = 5;
        w.ambientTemperature = {0, 20, 10};
        w.demand = {10000, 0, 40000};
        const DomesticWaterResults r = simulateWaterHeater(w);
        for (std::size_t h = 0; h < 3; ++h) {
            EXPECT_NEAR(r.heat[h], heat[h], 1e-9) << int(c.kind) << " hour " << h;
            EXPECT_NEAR(r.tankLoss[h], loss[h], 1e-9);
            EXPECT_NEAR(r.unmet[h], unmet[h], 1e-9);
            EXPECT_NEAR(r.fuel[h], c.fuel[h], 1e-9) << int(c.kind) << " hour " << h;
            EXPECT_NEAR(r.electric[h], c.electric[h], 1e-9) << int(c.kind) << " hour " << h;
        }
        model.waterHeaters.push_back(w);
    }
    const HvacRunResults run = simulateHvac(model, LoadsResults{}, WeatherYear{});
    EXPECT_NEAR(run.meters.hourly(Fuel::electricity, EndUse::domesticHotWater)[2], 30000 + 12000 + 30000 + 300, 1e-6);
    EXPECT_NEAR(run.meters.hourly(Fuel::naturalGas, EndUse::domesticHotWater)[2], 37500 + 39000, 1e-6);
    EXPECT_NEAR(run.meters.hourly(Fuel::electricity, EndUse::spaceHeating)[2], 0, 1e-9);

    // What a heater cannot run on is refused, naming it.
    DomesticWaterHeater bad = model.waterHeaters[0];
    bad.electricInputRatio = 0; // an electric heater drawing nothing
    EXPECT_THROW(simulateWaterHeater(bad), std::invalid_argument);
    bad = model.waterHeaters[1];
    bad.demand.pop_back(); // demand and surroundings of different years
    EXPECT_THROW(simulateWaterHeater(bad), std::invalid_argument);
    bad = model.waterHeaters[1];
    bad.demand[1] = std::nan("");
    EXPECT_THROW(simulateWaterHeater(bad), std::invalid_argument);
}

} // namespace
} // namespace zefsim::engine
