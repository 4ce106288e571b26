// Boilers and chillers of every kind against points worked by hand from
// their curves, at full load and at part load, the plant sharing the
// boilers' heat between the coils and its absorption chillers, and the
// domestic water heaters of every kind.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CentralPlant.h"
#include "engine/DomesticHotWater.h"
#include "engine/HvacRun.h"
#include "engine/LoopPlants.h"
#include "engine/PhysicalConstants.h"
#include "engine/Plant.h"
#include "engine/Psychrometrics.h"

#include "HvacFixtures.h"

namespace zefsim::engine {
namespace {

using fixtures::curveOf;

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

// One hour of a 100 kW chiller (COP 5, minimum unloading 0.1) carrying 60 kW
// on the unit curves: 100 / 5 x 0.6 = 12 kW. A user's flat EIR-FT of 1.25
// makes it exactly 15 kW; the same curve capped by its OUTPUT-MAX of 1.1 gives
// 13.2 kW; one falling below 0 at 85 F condenser water (2 - 0.025 x 85) is
// taken as 0 and named once however many hours clamp it.
TEST(PlantMachines, AChillerOnTheUsersEirCurveAsWorkedByHand)
{
    const double chw = (44.0 - 32.0) / 1.8, cw = (85.0 - 32.0) / 1.8;
    Chiller ch;
    ch.name = "C-1";
    ch.referenceCapacity = 100e3;
    ch.referenceCop = 5;
    EXPECT_NEAR(operateChiller(ch, 60e3, chw, cw).power, 12e3, 1e-9);
    ch.eirFT = curveOf(8, {1.25, 0, 0, 0, 0, 0});
    ch.eirFT.name = "EIR-FT of CHILLER C-1";
    const ChillerResult flat = operateChiller(ch, 60e3, chw, cw);
    EXPECT_DOUBLE_EQ(flat.power, 1.25 * 12e3);
    EXPECT_DOUBLE_EQ(flat.condenserHeat, 60e3 + 15e3);
    ch.eirFT.outputMax = 1.1;
    EXPECT_NEAR(operateChiller(ch, 60e3, chw, cw).power, 13.2e3, 1e-9);

    const CurveCautions cautions;
    ch.eirFT = curveOf(8, {2.0, 0, 0, -0.025, 0, 0});
    ch.eirFT.name = "EIR-FT of CHILLER C-1";
    for (int hour = 0; hour < 3; ++hour)
        EXPECT_EQ(operateChiller(ch, 60e3, chw, cw).power, 0.0);
    const std::vector<std::string> lines = cautions.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("EIR-FT of CHILLER C-1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(" 3 time(s)"), std::string::npos) << lines[0];
}

// A 100 kW heat-driven chiller (heat-input ratio 1.5 on a flat HIR-FT of
// 1.2, electric-input ratio 0.005, unloading to 0.2) on unit capacity: its
// heat is 100 x 1.5 x 1.2 x max(PLR, 0.2) = 180 kW x max(PLR, 0.2) in every
// case. Its solution pumps and controls draw 0.5 kW x PLR when it names no
// EIR curve, whatever the water temperatures. EIR-FT (the worked curve above:
// 0.9925 at 44 F / 85 F, 1.1575 at 42 F / 95 F) and EIR-FPLR (1 at full
// load, 0.475 at half, 0.28 at the 0.2 it unloads to) shape that electricity.
TEST(PlantMachines, AHeatDrivenChillersElectricityFollowsItsEirCurvesAsWorkedByHand)
{
    const struct
    {
        const char* what;
        ChillerDrive drive;
        bool eirFT, eirPlr;
        double load, chwF, cwF; // W, F, F
        double power; // W
    } cases[] = {
        {"no curve, rated", ChillerDrive::hotWaterAbsorption, false, false, 100e3, 44, 85, 500},
        {"no curve, a tenth", ChillerDrive::hotWaterAbsorption, false, false, 10e3, 44, 85, 50},
        {"no curve, half, warm condenser", ChillerDrive::hotWaterAbsorption, false, false, 50e3, 42, 95, 250},
        {"EIR-FT, half", ChillerDrive::hotWaterAbsorption, true, false, 50e3, 44, 85, 500 * 0.9925 * 0.5},
        {"EIR-FT, half, warm condenser", ChillerDrive::hotWaterAbsorption, true, false, 50e3, 42, 95,
            500 * 1.1575 * 0.5},
        {"EIR-FPLR, half", ChillerDrive::hotWaterAbsorption, false, true, 50e3, 44, 85, 500 * 0.475},
        {"both, half", ChillerDrive::directFiredAbsorption, true, true, 50e3, 44, 85, 500 * 0.9925 * 0.475},
        {"both, a tenth, warm condenser", ChillerDrive::engine, true, true, 10e3, 42, 95, 500 * 1.1575 * 0.28},
    };
    for (const auto& c : cases) {
        Chiller ch;
        ch.name = c.what;
        ch.drive = c.drive;
        ch.referenceCapacity = 100e3;
        ch.heatInputRatio = 1.5;
        ch.electricInputRatio = 0.005;
        ch.minimumUnloadRatio = 0.2;
        ch.eirFT = curveOf(8, {1.2, 0, 0, 0, 0, 0});
        if (c.eirFT)
            ch.electricFT = curveOf(8, {0.2, -0.01, 0, 0.0145, 0, 0});
        if (c.eirPlr)
            ch.electricPlr = curveOf(3, {0.2, 0.3, 0.5, 0, 0, 0});
        ch.electricPlrGiven = c.eirPlr;
        const ChillerResult r = operateChiller(ch, c.load, (c.chwF - 32) / 1.8, (c.cwF - 32) / 1.8);
        const double heat = 180e3 * std::max(c.load / 100e3, 0.2);
        EXPECT_NEAR(r.power, c.power, 1e-6) << c.what;
        EXPECT_NEAR(r.heatInput + r.fuel, heat, 1e-6) << c.what;
        if (c.drive != ChillerDrive::engine) {
            EXPECT_NEAR(r.condenserHeat, c.load + heat + c.power, 1e-6) << c.what;
        }
    }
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

WeatherYear mildHours(std::size_t n) { return fixtures::weatherHours(std::vector<double>(n, 25.0), 15.0); }

// A single-stage absorber (100 kW, heat-input ratio 1.5, curves of 1) on a
// 100 kW boiler at 0.8, with a tower.
CentralPlant absorberOnABoiler()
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
    return p;
}

// A single-stage absorber (100 kW, heat-input ratio 1.5, curves of 1) on a
// 100 kW boiler at 0.8. Hour 1: 40 kW of cooling takes 60 kW of heat, the
// coils 20 kW: the boiler fires 80 kW on 100 kW of gas, 75 kW of it for
// cooling. Hour 2: 100 kW of cooling asks 150 kW of heat; the boiler gives
// 100 kW, so the absorber cools 100 x 100/150 = 66.7 kW and 33.3 kW are
// unmet, as are the coils' 10 kW.
TEST(PlantMachines, AbsorbersTakeTheBoilersHeatFirstAndTheShortfallIsUnmet)
{
    CentralPlant p = absorberOnABoiler();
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

// Another plant's absorbers on these boilers (the plant of the previous
// test, the other plant asking 30 and 75 kW of heat). Hour 1: the absorbers'
// 60 + 30 kW come first, the coils get the boiler's last 10 kW of their 20;
// 90 % of the 125 kW of gas is cooling. Hour 2: 150 + 75 kW asked of 100 kW:
// each absorber gets 100/225 of what it asked (44.4 kW of cooling here, the
// other plant 33.3 kW of heat). The other plant's side: its absorber with no
// boiler of its own runs within the heat it is given (50 kW of the 150 it
// asks in hour 2: 33.3 kW of cooling), and asks it all when not limited;
// its own boilers, if it has any, serve its coils alone.
TEST(PlantMachines, AnotherPlantsAbsorbersShareTheBoilersHeat)
{
    CentralPlant p = absorberOnABoiler();
    p.otherAbsorberHeat = {30e3, 75e3, 0.0};
    const std::vector<double> cooling = {40e3, 100e3, 0.0};
    const std::vector<double> heating = {20e3, 10e3, 30e3};
    const PlantResults r = simulatePlant(p, cooling, heating, mildHours(3));
    ASSERT_EQ(r.otherAbsorberHeatGiven.size(), 3u);
    EXPECT_NEAR(r.otherAbsorberHeatGiven[0], 30e3, 1e-6);
    EXPECT_NEAR(r.absorberHeat[0], 90e3, 1e-6); // the boilers' heat to both plants' absorbers
    EXPECT_NEAR(r.coolingDelivered[0], 40e3, 1e-6);
    EXPECT_NEAR(r.heatingUnmet[0], 10e3, 1e-6);
    EXPECT_NEAR(r.chillerFuel[0], 0.9 * 125e3, 1e-6);
    EXPECT_NEAR(r.boilerFuel[0], 0.1 * 125e3, 1e-6);
    EXPECT_NEAR(r.otherAbsorberHeatGiven[1], 75e3 * 100.0 / 225.0, 1e-6);
    EXPECT_NEAR(r.coolingDelivered[1], 100e3 * 100.0 / 225.0, 1e-6);
    EXPECT_NEAR(r.otherAbsorberHeatGiven[2], 0.0, 1e-9);
    EXPECT_NEAR(r.boilerFuel[2], 30e3 / 0.8, 1e-6);

    CentralPlant q;
    q.chillers = p.chillers;
    q.tower = p.tower;
    q.absorbersHeatedElsewhere = true;
    const PlantResults all = simulatePlant(q, cooling, std::vector<double>(3, 0.0), mildHours(3));
    EXPECT_NEAR(all.absorberHeat[1], 150e3, 1e-6);
    EXPECT_NEAR(all.coolingDelivered[1], 100e3, 1e-6);
    EXPECT_EQ(std::accumulate(all.chillerFuel.begin(), all.chillerFuel.end(), 0.0),
        0.0); // its heat's fuel is the other plant's
    q.absorberHeatLimit = {60e3, 50e3, 0.0};
    const PlantResults held = simulatePlant(q, cooling, std::vector<double>(3, 0.0), mildHours(3));
    EXPECT_NEAR(held.absorberHeat[0], 60e3, 1e-6);
    EXPECT_NEAR(held.coolingDelivered[0], 40e3, 1e-6);
    EXPECT_NEAR(held.absorberHeat[1], 50e3, 1e-6);
    EXPECT_NEAR(held.coolingDelivered[1], 100e3 / 3.0, 1e-6);
    EXPECT_NEAR(held.coolingUnmet[1], 200e3 / 3.0, 1e-6);
    EXPECT_NEAR(held.chillers[0].fuel, 60e3 + 50e3, 1e-6);

    // With boilers of its own (its loop's other chillers on a further HW
    // loop): they serve its coils alone, 20, 10 and 30 kW, all of their gas
    // heating, while its absorber still asks the other plant its 60 and
    // 150 kW and cools in full.
    q.absorberHeatLimit.clear();
    q.boilers = {Boiler{"B-2", 100e3, 0.8}};
    const PlantResults own = simulatePlant(q, cooling, heating, mildHours(3));
    for (std::size_t h = 0; h < 3; ++h) {
        EXPECT_NEAR(own.absorberHeat[h], 1.5 * cooling[h], 1e-6) << h;
        EXPECT_NEAR(own.coolingDelivered[h], cooling[h], 1e-6) << h;
        EXPECT_NEAR(own.heatingDelivered[h], heating[h], 1e-6) << h;
        EXPECT_NEAR(own.boilerFuel[h], heating[h] / 0.8, 1e-6) << h;
        EXPECT_NEAR(own.chillerFuel[h], 0.0, 1e-9) << h;
    }
}

// A loop's two absorbers (100 kW each, heat-input ratio 1.5, curves of 1,
// loaded in order) heated by two plants' boilers: ABS-1 by another plant's,
// ABS-2 by its own 100 kW boiler at 0.8. Cooling 80, 160 and 200 kW, coils
// 20, 0 and 0 kW. Hour 1: ABS-1 alone, 120 kW asked of the other plant; the
// boiler fires 20 kW for the coils. Hour 2: ABS-1 full (150 kW elsewhere),
// ABS-2 60 kW on 90 kW of the boiler, all its gas cooling's. Hour 3: ABS-2
// asks 150 kW of a 100 kW boiler and cools 66.7 kW; ABS-1 cools in full. Held
// to 60, 150 and 75 kW of the other plant's heat, only ABS-1 cools less.
TEST(PlantMachines, ALoopsAbsorbersAreHeatedByTwoPlantsBoilers)
{
    CentralPlant p = absorberOnABoiler();
    p.chillers.push_back(p.chillers[0]);
    p.chillers[1].name = "ABS-2";
    p.chillers[1].heatedByOwnBoilers = true;
    p.tower.designHeat = 600e3;
    p.absorbersHeatedElsewhere = true;
    ASSERT_TRUE(heatedElsewhere(p, p.chillers[0]));
    ASSERT_FALSE(heatedElsewhere(p, p.chillers[1]));
    const std::vector<double> cooling = {80e3, 160e3, 200e3};
    const std::vector<double> heating = {20e3, 0.0, 0.0};
    const PlantResults r = simulatePlant(p, cooling, heating, mildHours(3));
    ASSERT_EQ(r.absorberHeatElsewhere.size(), 3u);
    const double elsewhere[] = {120e3, 150e3, 150e3}, own[] = {0.0, 90e3, 100e3};
    const double cooled[] = {80e3, 160e3, 100e3 + 100e3 / 1.5}, fuel[] = {0.0, 90e3 / 0.8, 100e3 / 0.8};
    for (std::size_t h = 0; h < 3; ++h) {
        EXPECT_NEAR(r.absorberHeatElsewhere[h], elsewhere[h], 1e-6) << h;
        EXPECT_NEAR(r.absorberHeat[h], elsewhere[h] + own[h], 1e-6) << h;
        EXPECT_NEAR(r.coolingDelivered[h], cooled[h], 1e-6) << h;
        EXPECT_NEAR(r.chillerFuel[h], fuel[h], 1e-6) << h;
        EXPECT_NEAR(r.heatingDelivered[h], heating[h], 1e-6) << h;
    }
    EXPECT_NEAR(r.boilerFuel[0], 20e3 / 0.8, 1e-6);
    EXPECT_NEAR(r.chillers[0].fuel, 120e3 + 150e3 + 150e3, 1e-6);
    EXPECT_NEAR(r.chillers[1].fuel, 90e3 + 100e3, 1e-6);

    p.absorberHeatLimit = {60e3, 150e3, 75e3};
    const PlantResults held = simulatePlant(p, cooling, heating, mildHours(3));
    const double heldCooled[] = {40e3, 160e3, 50e3 + 100e3 / 1.5};
    for (std::size_t h = 0; h < 3; ++h) {
        EXPECT_NEAR(held.absorberHeatElsewhere[h], p.absorberHeatLimit[h], 1e-6) << h;
        EXPECT_NEAR(held.absorberHeat[h], p.absorberHeatLimit[h] + own[h], 1e-6) << h;
        EXPECT_NEAR(held.coolingDelivered[h], heldCooled[h], 1e-6) << h;
        EXPECT_NEAR(held.coolingUnmet[h], cooling[h] - heldCooled[h], 1e-6) << h;
        EXPECT_NEAR(held.chillerFuel[h], fuel[h], 1e-6) << h;
    }
    EXPECT_NEAR(held.chillers[1].fuel, 90e3 + 100e3, 1e-6);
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

    // The shortfall is in the listing, never hidden: hour 3 of each of the
    // five heaters, 10.25 kWh each.
    std::vector<DomesticWaterResults> all(5, simulateWaterHeater(model.waterHeaters[0]));
    EXPECT_EQ(waterHeaterUnmetLine(all), "DOMESTIC HOT WATER: 1 HOURS WITH A LOAD NOT MET; UNMET 51 KWH");

    // A gas heater on its part-load curve: fuel = 30 kW x 1.25 x (0.1 + 0.9
    // PLR), PLR = heat / 30 kW: 37.5 kW x (0.1 + 0.309) = 15,337.5 W at 10.3 kW.
    DomesticWaterHeater curved = model.waterHeaters[1];
    curved.hirPlr = curveOf(3, {0.1, 0.9, 0, 0, 0, 0});
    curved.hirPlrGiven = true;
    const DomesticWaterResults cr = simulateWaterHeater(curved);
    EXPECT_NEAR(cr.fuel[0], 15337.5, 1e-6);
    EXPECT_NEAR(cr.fuel[2], 37500, 1e-6);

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

namespace zefsim::engine {
namespace {

Chiller unityChiller(const char* name, double capacity, double cop)
{
    return fixtures::plainChiller(name, capacity, cop);
}

// What a recovering chiller can give the hot water, and a heat-pump chiller
// heating on its own, at its rated point and at part load (curves of 1):
// a 100 kW electric chiller at COP 5 rejects 120 kW at full load, 60 kW at
// half; an engine chiller's jacket and exhaust give 0.45 of its fuel (0.9 of
// the cooling); a 100 kW heat pump at COP 4 heats up to 125 kW, drawing
// 125 / 5 = 25 kW at full load and 40 / 125 x 25 = 8 kW for 40 kW.
TEST(PlantMachines, RecoveredHeatAndHeatPumpHeatingAsWorkedByHand)
{
    const struct
    {
        const char* what;
        ChillerDrive drive;
        HeatRecovery recovery;
        double load, recoverable; // W
    } recovering[] = {
        {"heat recovery, rated", ChillerDrive::electric, HeatRecovery::condenser, 100e3, 120e3},
        {"heat recovery, half", ChillerDrive::electric, HeatRecovery::condenser, 50e3, 60e3},
        {"engine, rated", ChillerDrive::engine, HeatRecovery::engine, 100e3, 0.45 * 90e3},
        {"engine, half", ChillerDrive::engine, HeatRecovery::engine, 50e3, 0.45 * 45e3},
        {"no recovery", ChillerDrive::electric, HeatRecovery::none, 100e3, 0},
    };
    for (const auto& c : recovering) {
        Chiller ch = unityChiller(c.what, 100e3, 5);
        ch.drive = c.drive;
        ch.heatInputRatio = 0.9;
        ch.recovery = c.recovery;
        const ChillerResult r = operateChiller(ch, c.load, 6.67, 29.44);
        EXPECT_NEAR(recoverableHeat(c.recovery, r), c.recoverable, 1e-6) << c.what;
    }
    const struct
    {
        double load, delivered, unmet, power; // W
    } heating[] = {{125e3, 125e3, 0, 25e3}, {40e3, 40e3, 0, 8e3}, {150e3, 125e3, 25e3, 25e3}, {0, 0, 0, 0}};
    const Chiller hp = unityChiller("HP-1", 100e3, 4);
    for (const auto& c : heating) {
        const HeatPumpHeating r = operateHeatPumpHeating(hp, c.load);
        EXPECT_NEAR(r.delivered, c.delivered, 1e-6) << c.load;
        EXPECT_NEAR(r.unmet, c.unmet, 1e-6) << c.load;
        EXPECT_NEAR(r.power, c.power, 1e-6) << c.load;
    }
    EXPECT_THROW(operateHeatPumpHeating(unityChiller("HP-0", 100e3, 0), 10e3), std::invalid_argument);
}

// A 100 kW heat-recovery chiller (COP 5) and a 200 kW boiler at 0.8, beside
// the same plant without recovery. Hour 1: 50 kW of cooling rejects 60 kW,
// which meets the coils' 40 kW of heat: the boiler is off, the tower rejects
// 20 kW. Hour 2: 100 kW of heat takes the 60 kW and 40 kW from the boiler;
// without recovery the boiler gives all 100 kW. Boiler fuel falls by the
// recovered heat / 0.8 exactly. Hour 3: heat with no cooling: nothing to
// recover.
// A heat pump of COP 4 (rated at 6.67 C chilled water and 29.44 C condenser
// water: Carnot 302.59 / 22.77 = 13.289) heats at 5 there; elsewhere at the
// same fraction of Carnot, the lift at 5 K at least. With its own EIR-FT
// (1 + 0.01 x the warm side's F) heating COP = 1 + 4 / EIR-FT.
TEST(PlantMachines, TheHeatPumpsHeatingCopFollowsItsSourceWater)
{
    const Chiller hp = unityChiller("HP-1", 100e3, 4);
    const double rated = 302.59 / 22.77;
    const struct
    {
        double source, hot, cop;
    } cases[] = {
        {6.67, 29.44, 5.0}, {-5.0, 35.04, 5 * (308.19 / 40.04) / rated}, // winter air: 2.896
        {15.0, 35.04, 5 * (308.19 / 20.04) / rated}, // a ground field's water: 5.786
        {33.0, 35.04, 5 * (308.19 / 5.0) / rated}, // a lift of 2 K taken as 5
        {-30.0, 80.0, 5 * (353.15 / 110.0) / rated}, // 1.208
    };
    for (const auto& c : cases)
        EXPECT_NEAR(heatPumpHeatingCop(hp, c.source, c.hot), c.cop, 2e-3 * c.cop) << c.source << " " << c.hot;
    // The COP sets the power; the heat and its capacity stay.
    const HeatPumpHeating cold = operateHeatPumpHeating(hp, 50e3, -5.0, 35.04);
    EXPECT_NEAR(cold.delivered, 50e3, 1e-6);
    EXPECT_NEAR(cold.power, 50e3 / heatPumpHeatingCop(hp, -5.0, 35.04), 1e-6);
    EXPECT_NEAR(operateHeatPumpHeating(hp, 50e3).power, 50e3 / 5.0, 1e-6);
    EXPECT_NEAR(operateHeatPumpHeating(hp, 200e3, -5.0, 35.04).unmet, 75e3, 1e-6);

    Chiller curved = hp;
    curved.eirFTGiven = true;
    curved.eirFT.type = 6; // bi-linear in two temperatures, F
    curved.eirFT.c = {1.0, 0.0, 0.0, 0.01, 0.0, 0.0};
    EXPECT_NEAR(heatPumpHeatingCop(curved, 10.0, 35.04), 1 + 4 / (1 + 0.01 * 95.072), 1e-9);
}

TEST(PlantMachines, AHeatRecoveryChillerCutsTheBoilersFuelByTheHeatItRecovers)
{
    CentralPlant p;
    p.chillers = {unityChiller("HR-1", 100e3, 5)};
    p.chillers[0].recovery = HeatRecovery::condenser;
    p.boilers = {Boiler{"B-1", 200e3, 0.8}};
    p.tower = {"CT-1", 300e3, 4.0, 5000.0, 29.44, 18.0};
    CentralPlant plain = p;
    plain.chillers[0].recovery = HeatRecovery::none;
    const std::vector<double> cooling = {50e3, 50e3, 0.0}, heating = {40e3, 100e3, 30e3};
    const PlantResults r = simulatePlant(p, cooling, heating, mildHours(3));
    const PlantResults base = simulatePlant(plain, cooling, heating, mildHours(3));
    const double recovered[] = {40e3, 60e3, 0};
    for (std::size_t h = 0; h < 3; ++h) {
        EXPECT_NEAR(r.recoveredHeat[h], recovered[h], 1e-6) << h;
        EXPECT_NEAR(base.boilerFuel[h] - r.boilerFuel[h], recovered[h] / 0.8, 1e-6) << h;
        EXPECT_NEAR(r.heatingDelivered[h] + r.heatingUnmet[h], heating[h], 1e-6) << h;
        EXPECT_NEAR(r.heatingUnmet[h], 0.0, 1e-6) << h;
        EXPECT_NEAR(r.chillerPower[h], base.chillerPower[h], 1e-6) << h; // curves of 1: the lift costs nothing here
    }
    EXPECT_NEAR(r.boilerFuel[0], 0.0, 1e-9);
    // The tower rejects only what is not recovered: 20 kW against 60 kW.
    EXPECT_LT(r.towerFanPower[0], base.towerFanPower[0]);
    EXPECT_NEAR(r.towerFanPower[1], 0.0, 1e-9);

    // A heat-pump chiller heats on its own in an hour it does not chill, and
    // a plant of heat pumps alone may serve hot water. Its source is the
    // outdoor air at 25 C, its warm side the recovery water's return at
    // 40.6 - 5.56 = 35.04 C: COP 5 x (308.19 / 10.04) / (302.59 / 22.77)
    // = 11.549 against 5 at its rating, so 40 kW draws 3463.5 W.
    CentralPlant hp;
    hp.chillers = {unityChiller("HP-1", 100e3, 4)};
    hp.chillers[0].recovery = HeatRecovery::condenser;
    hp.chillers[0].heatPump = true;
    hp.tower = p.tower;
    const PlantResults h =
        simulatePlant(hp, std::vector<double>{0.0, 20e3}, std::vector<double>{40e3, 40e3}, mildHours(2));
    EXPECT_NEAR(h.heatPumpHeating[0], 40e3, 1e-6);
    EXPECT_NEAR(h.heatPumpPower[0], 40e3 / (5 * (308.19 / 10.04) / (302.59 / 22.77)), 0.5);
    // Hour 2: it chills 20 kW and recovers its 25 kW; the other 15 kW is unmet, never hidden.
    EXPECT_NEAR(h.recoveredHeat[1], 25e3, 1e-6);
    EXPECT_NEAR(h.heatPumpHeating[1], 0.0, 1e-9);
    EXPECT_NEAR(h.heatingUnmet[1], 15e3, 1e-6);
    EXPECT_EQ(h.unmetHours, 1);

    // A loop-to-loop heat pump whose cold side is not the chilled water only
    // heats: beside a chiller it takes none of the cooling and heats in every
    // hour, the chiller's condenser heat recovered first.
    CentralPlant both = p;
    Chiller l2l = unityChiller("L2L", 100e3, 4);
    l2l.heatPump = true;
    l2l.recovery = HeatRecovery::condenser;
    l2l.chills = false;
    both.chillers.push_back(l2l);
    both.boilers.clear();
    const PlantResults b = simulatePlant(both, std::vector<double>{50e3}, std::vector<double>{100e3}, mildHours(1));
    EXPECT_NEAR(b.coolingDelivered[0], 50e3, 1e-6);
    EXPECT_NEAR(b.chillerPower[0], 10e3, 1e-6); // the chiller alone: 50 kW at COP 5
    EXPECT_NEAR(b.recoveredHeat[0], 60e3, 1e-6);
    EXPECT_NEAR(b.heatPumpHeating[0], 40e3, 1e-6);
    EXPECT_NEAR(b.heatPumpPower[0], h.heatPumpPower[0], 1e-6); // the same hour's temperatures
}

// Three plants' heat-recovery chillers (100 kW, COP 5, curves of 1: 1.2 kW
// recoverable a kW of cooling) on one heat-recovery loop feeding the first
// hot-water loop, each chilling 50 kW of its own loop's process every hour
// (60 kW recoverable each); the hot-water process asks 100, 150, 200 and 30 kW.
// The further loops run first, in order, each taking what the ones before it
// left; the central plant's own chiller the rest, then its 200 kW boiler at
// 0.8:
//   hour    A    B   central  boiler
//   100    60   40      0       0
//   150    60   60     30       0
//   200    60   60     60      20   (25 kW of gas)
//    30    30    0      0       0
// Never more than the loop asks; the central plant's pump (variable, power
// in proportion to flow, flow as heat over the 200 kW of boilers) carries
// all three plants' heat. The same three chillers on one plant recover the
// same heat, leave the boiler the same fuel and run the pump the same.
TEST(PlantMachines, PlantsOnOneHeatRecoveryLoopShareItsDemandInOrder)
{
    const std::size_t hours = 8760;
    const std::vector<double> asked = {100e3, 150e3, 200e3, 30e3};
    std::vector<double> heating(hours, 0.0), cooling(hours, 50e3);
    std::copy(asked.begin(), asked.end(), heating.begin());
    const auto recovering = [](const char* name) {
        return fixtures::plainChiller(name, 100e3, 5, HeatRecovery::condenser);
    };
    HvacModel model;
    CentralPlant& c = model.plant;
    c.chillers = {recovering("HR-C")};
    c.boilers = {Boiler{"B-1", 200e3, 0.8}};
    c.tower = {"CT-1", 600e3, 4.0, 5000.0, 29.44, 18.0};
    c.chilledWaterOperation.process = cooling;
    c.heatRecoveryPump = {"HR pump", 0.01, 10.0};
    c.heatRecoveryPump.control = PumpControl::variableSpeed;
    c.heatRecoveryPump.partLoad = curveOf(3, {0, 1, 0, 0, 0, 0});
    model.processHeating = heating;
    for (const char* name : {"A", "B"}) {
        LoopPlant l;
        l.loop = name;
        l.plant.chillers = {recovering(name)};
        l.plant.tower = c.tower;
        l.plant.chilledWaterOperation.process = cooling;
        lendFirstHotSide(l, c);
        l.sharesRecoveryLoop = true;
        model.loopPlants.push_back(l);
    }
    const WeatherYear weather = fixtures::weatherHours(std::vector<double>(hours, 25.0), 15.0);
    const HvacRunResults r = simulateHvac(model, LoadsResults{}, weather);
    ASSERT_EQ(r.loopPlants.size(), 2u);
    const PlantResults& a = r.loopPlants[0].plant;
    const PlantResults& b = r.loopPlants[1].plant;
    const double fromA[] = {60e3, 60e3, 60e3, 30e3}, fromB[] = {40e3, 60e3, 60e3, 0}, own[] = {0, 30e3, 60e3, 0},
                 boiler[] = {0, 0, 20e3, 0};
    for (std::size_t h = 0; h < asked.size(); ++h) {
        SCOPED_TRACE(h);
        EXPECT_NEAR(a.heatingDelivered[h], fromA[h], 1e-6);
        EXPECT_NEAR(b.heatingDelivered[h], fromB[h], 1e-6);
        EXPECT_NEAR(r.plant.otherPlantHeatUsed[h], fromA[h] + fromB[h], 1e-6);
        EXPECT_NEAR(r.plant.recoveredHeat[h], own[h], 1e-6);
        EXPECT_NEAR(r.plant.boilerFuel[h], boiler[h] / 0.8, 1e-6);
        EXPECT_NEAR(r.plant.heatingDelivered[h], asked[h], 1e-6);
        EXPECT_NEAR(r.plant.heatingUnmet[h], 0.0, 1e-6);
        // All of it through the heat-recovery loop, on the central pump.
        EXPECT_NEAR(a.recoveryLoopHeat[h], fromA[h], 1e-6);
        EXPECT_NEAR(b.recoveryLoopHeat[h], fromB[h], 1e-6);
        const double onLoop = fromA[h] + fromB[h] + own[h];
        EXPECT_NEAR(r.plant.pumpPower[h], c.heatRecoveryPump.designPower() * onLoop / 200e3, 1e-6);
        EXPECT_NEAR(a.pumpPower[h] + b.pumpPower[h], 0.0, 1e-9);
    }
    // The same machines on one plant.
    HvacModel one;
    one.plant = c;
    one.plant.chillers = {recovering("HR-C"), recovering("A"), recovering("B")};
    for (double& q : one.plant.chilledWaterOperation.process)
        q *= 3;
    one.processHeating = heating;
    const HvacRunResults o = simulateHvac(one, LoadsResults{}, weather);
    for (std::size_t h = 0; h < asked.size(); ++h) {
        SCOPED_TRACE(h);
        EXPECT_NEAR(o.plant.recoveredHeat[h], fromA[h] + fromB[h] + own[h], 1e-6);
        EXPECT_NEAR(o.plant.boilerFuel[h], r.plant.boilerFuel[h], 1e-6);
        EXPECT_NEAR(o.plant.pumpPower[h], r.plant.pumpPower[h], 1e-6);
    }
}

// The water economiser (0.8 effective, 2 K approach, 10 kW/K of chilled
// water, 7 C supply) on a 300 kW tower (4 K approach, 5 kW fan) before a
// 200 kW chiller at COP 5 (curves of 1). The chilled water returns at
// 7 + load / 10 kW/K.
// - Wet bulb 2 C, 50 kW: the return is 12 C; the tower holds 7 - 2 = 5 C
//   (it could reject 300 x 3 / 4 = 225 kW there, a duty of 2/9), and the
//   exchanger could give 0.8 x 10 x (12 - 5) = 56 kW: it takes all 50 kW.
// - Wet bulb 8 C, 100 kW: the return is 17 C; the tower cannot reach 4 C and
//   runs at full fan, its water 8 + 4 H / 300 kW with H = q + 1.2 (100 - q)
//   kW; q = 8 (17 - T) kW gives q = 59.2 / 0.97867 = 60.49 kW, the chiller
//   the remaining 39.51 kW.
// - Wet bulb 16 C: the tower's water is never 2 K below the 17 C return:
//   the chiller takes it all.
TEST(PlantMachines, AWaterEconomiserHourAsWorkedByHand)
{
    CentralPlant p;
    p.chillers = {unityChiller("CH-1", 200e3, 5)};
    fixtures::addWaterEconomiser(p);
    WeatherYear w = mildHours(3);
    // Saturated air: the wet bulb is the dry bulb.
    const double wetBulbs[] = {2.0, 8.0, 16.0};
    for (std::size_t h = 0; h < 3; ++h)
        w.hours[h].dryBulb = w.hours[h].dewPoint = wetBulbs[h];
    const std::vector<double> cooling = {50e3, 100e3, 100e3};
    const PlantResults r = simulatePlant(p, cooling, {}, w);
    const double q = 59.2e3 / (1.0 - 8.0 * 4.0 * 0.2 / 300.0);
    const double economiser[] = {50e3, q, 0}, chillerPower[] = {0, (100e3 - q) / 5, 20e3};
    for (std::size_t h = 0; h < 3; ++h) {
        EXPECT_NEAR(r.economiserCooling[h], economiser[h], 20.0) << h; // the wet bulb comes out of psychrometrics
        EXPECT_NEAR(r.chillerPower[h], chillerPower[h], 5.0) << h;
        EXPECT_NEAR(r.coolingDelivered[h] + r.coolingUnmet[h], cooling[h], 1e-6) << h;
        EXPECT_NEAR(r.coolingUnmet[h], 0.0, 1e-6) << h;
    }
    EXPECT_NEAR(r.towerFanPower[0], 5000.0 * 2 / 9, 20.0);
    EXPECT_NEAR(r.towerFanPower[1], 5000.0, 1e-6);
    EXPECT_NEAR(operateEconomiser(p.economiser, 50e3, 7.0, 4.0), 50e3, 1e-6);
    EXPECT_NEAR(operateEconomiser(p.economiser, 100e3, 7.0, 15.5), 0.0, 1e-9);
    // Never colder than its freeze guard: a 1 K approach off 5 C water aims at 4.4 C.
    WaterEconomiser close = p.economiser;
    close.approach = 1.0;
    EXPECT_NEAR(economiserTowerTarget(close, 5.0), kEconomiserFreezeGuard, 1e-12);
    WaterEconomiser noFlow = p.economiser;
    noFlow.chilledWaterFlow = 0;
    EXPECT_THROW(operateEconomiser(noFlow, 50e3, 7.0, 4.0), std::invalid_argument);
}

// Two 300 kW towers (4 K approach, 5 kW fans) holding 30 C at a 20 C wet
// bulb: each rejects 750 kW at full fan there. 600 kW: the first alone at a
// duty of 0.8. 1,000 kW: the first at full fan, the second takes 250 kW, a
// duty of 1/3. 1,800 kW: past both, each takes 900 kW at full fan and the
// water leaves at 20 + 4 x 900 / 300 = 32 C. A first tower of 600 kW (same
// approach) beside one of 300 kW past both: shares of 2/3 and 1/3, both
// leaving 20 + 4 x 1,200 / 600 = 28 C.
TEST(PlantMachines, SeveralTowersAreStagedInOrder)
{
    const CoolingTower t{"CT-1", 300e3, 4.0, 5000.0, 30.0, 18.0};
    CoolingTower second = t;
    second.name = "CT-2";
    const struct
    {
        double heat, first, second, leaving, fan;
    } cases[] = {
        {600e3, 600e3, 0, 30, 4000},
        {1000e3, 750e3, 250e3, 30, 5000 + 5000.0 / 3},
        {1800e3, 900e3, 900e3, 32, 10000},
        {0, 0, 0, 30, 0},
    };
    const std::vector<CoolingTower> more{second};
    for (const auto& c : cases) {
        const TowersResult r = operateTowers(t, more, c.heat, 20.0);
        ASSERT_EQ(r.heat.size(), 2u);
        EXPECT_NEAR(r.heat[0], c.first, 1e-6) << c.heat;
        EXPECT_NEAR(r.heat[1], c.second, 1e-6) << c.heat;
        EXPECT_NEAR(r.leavingWater, c.leaving, 1e-9) << c.heat;
        EXPECT_NEAR(r.fanPower, c.fan, 1e-6) << c.heat;
    }
    CoolingTower big = t;
    big.designHeat = 600e3;
    const TowersResult r = operateTowers(big, more, 3600e3, 20.0);
    EXPECT_NEAR(r.heat[0], 2400e3, 1e-6);
    EXPECT_NEAR(r.leavingWater, 36.0, 1e-9);
    // One tower alone is exactly that tower.
    const TowersResult one = operateTowers(t, {}, 450e3, 20.0);
    const TowerResult direct = operateTower(t, 450e3, 20.0);
    EXPECT_EQ(one.leavingWater, direct.leavingWater);
    EXPECT_EQ(one.fanPower, direct.fanPower);
}

// Heat other equipment gives the condenser water (refrigeration, process
// loads) runs the tower and the condenser pump in hours with no chiller, on a
// plant with none at all: the tower's fan as the tower alone at that heat, the
// pump at its share of the design heat, nothing in an hour without heat.
TEST(PlantMachines, TheTowerRejectsOtherHeatWithNoChiller)
{
    CentralPlant p;
    p.tower = CoolingTower{"CT-1", 300e3, 4.0, 5000.0, 30.0, 18.0};
    p.condenserPump = Pump{"CW", 0.01, 18.0};
    p.otherCondenserHeat = {0.0, 150e3, 300e3};
    p.otherCondenserDesign = 300e3;
    const WeatherYear w = mildHours(3);
    const PlantResults r = simulatePlant(p, {}, {}, w);
    ASSERT_EQ(r.towerFanPower.size(), 3u);
    EXPECT_EQ(r.towerFanPower[0], 0.0);
    EXPECT_EQ(r.pumpPower[0], 0.0);
    for (std::size_t h : {1u, 2u}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(r.otherCondenserHeat[h], p.otherCondenserHeat[h]);
        EXPECT_GT(r.towerFanPower[h], 0.0);
        EXPECT_TRUE(std::isfinite(r.condenserWater[h]));
        EXPECT_GE(r.condenserWater[h], p.tower.minimumLeaving);
        EXPECT_NEAR(r.pumpPower[h], pumpPower(p.condenserPump, p.otherCondenserHeat[h] / 300e3), 1e-9);
        EXPECT_EQ(r.chillerPower[h], 0.0);
    }
    EXPECT_GT(r.towerFanPower[2], r.towerFanPower[1]);
}

// Supply temperatures under each control: chilled water 7 C at design (27 C
// outdoors or full load) reset to 12 C (at 15 C or no load); hot water 80 C
// at -7 C reset to 60 C at 15 C.
TEST(PlantMachines, LoopSupplyResetsAsATable)
{
    const SupplyReset chw{SupplyControl::outdoorReset, 7.0, 12.0, 27.0, 15.0, {}};
    const SupplyReset hw{SupplyControl::outdoorReset, 80.0, 60.0, -7.0, 15.0, {}};
    SupplyReset load = chw;
    load.control = SupplyControl::loadReset;
    SupplyReset fixed = chw;
    fixed.control = SupplyControl::fixed;
    const struct
    {
        const SupplyReset* reset;
        double outdoor, load, supply;
    } cases[] = {
        {&chw, 35, 0.5, 7.0},
        {&chw, 27, 0.5, 7.0},
        {&chw, 21, 0.5, 9.5},
        {&chw, 15, 0.5, 12.0},
        {&chw, -5, 0.5, 12.0},
        {&hw, -20, 0, 80.0},
        {&hw, 4, 0, 70.0},
        {&hw, 20, 0, 60.0},
        {&load, 30, 1.0, 7.0},
        {&load, 30, 0.4, 10.0},
        {&load, 30, 0.0, 12.0},
        {&load, 30, 1.5, 7.0},
        {&fixed, 0, 0.0, 7.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(loopSupplyTemperature(*c.reset, c.outdoor, c.load), c.supply, 1e-9) << c.outdoor << " " << c.load;
    SupplyReset flat = chw;
    flat.outdoorMild = flat.outdoorDesign;
    EXPECT_THROW(loopSupplyTemperature(flat, 20, 0.5), std::invalid_argument);

    // The plant follows its reset: a chiller whose capacity falls with
    // colder water (CAP-FT = 0.5 + 0.05 x leaving, 0.85 at 7 C) gives more at
    // the 12 C a mild hour resets to (1.1).
    CentralPlant p;
    p.chillers = {unityChiller("CH-1", 100e3, 5)};
    p.chillers[0].capacityFT = curveOf(1, {0.5, 0.05, 0, 0, 0, 0});
    p.tower = {"CT-1", 300e3, 4.0, 5000.0, 29.44, 18.0};
    p.chilledWaterReset = chw;
    WeatherYear w = mildHours(2);
    w.hours[0].dryBulb = 30.0;
    w.hours[1].dryBulb = 10.0;
    const PlantResults r = simulatePlant(p, std::vector<double>{100e3, 100e3}, {}, w);
    EXPECT_NEAR(r.coolingDelivered[0], 85e3, 1e-6);
    EXPECT_NEAR(r.coolingDelivered[1], 100e3, 1e-6);
}

// The DHW loop's pump: while the heater heats, at the flow fraction of its
// heat (one speed: full power whenever it runs), or every hour when the loop
// recirculates.
TEST(PlantMachines, TheDomesticWaterPumpRunsWithItsHeaterOrRecirculates)
{
    DomesticWaterHeater w;
    w.name = "DHW";
    w.kind = WaterHeaterKind::electric;
    w.capacity = 30000;
    w.electricInputRatio = 1.0;
    w.demand = {10000, 0, 30000};
    w.ambientTemperature = {60, 60, 60};
    w.pump.name = "DHW pump";
    w.pump.designFlow = 0.001;
    w.pump.head = 10;
    const double full = w.pump.designPower();
    DomesticWaterResults r = simulateWaterHeater(w);
    EXPECT_NEAR(r.pumpElectric[0], full, 1e-9);
    EXPECT_NEAR(r.pumpElectric[1], 0.0, 1e-12);
    EXPECT_NEAR(r.pumpElectric[2], full, 1e-9);
    w.recirculates = true;
    r = simulateWaterHeater(w);
    EXPECT_NEAR(r.pumpElectric[1], full, 1e-9);
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// A field of 4 bores of 100 m in a soil of k = 2 W/(m K), 2 MJ/(m3 K)
// (alpha = 1e-6 m2/s), bores of 0.055 m radius, 0.15 m K/W, ground at 12 C.
// 20 kW rejected steadily is q = 50 W/m; after t hours the wall is warmer by
// q / (4 pi k) x E1(r^2 / (4 alpha t)), which for long times is the
// line-source's q / (4 pi k) (ln(4 alpha t / r^2) - 0.5772); the water
// leaves q x 0.15 = 7.5 K above the wall. The load switched off after a day
// leaves, a day later, q / (4 pi k) (E1(x 48 h) - E1(x 24 h)) ~ q / (4 pi k)
// ln 2 (the E1 values by hand: x = 8.40e-3 at 24 h, 4.20e-3 at 48 h).
TEST(PlantMachines, AGroundLoopFollowsTheLineSourceAsWorkedByHand)
{
    // E1 against tabulated values (Abramowitz and Stegun, table 5.1).
    EXPECT_NEAR(exponentialIntegral(0.5), 0.5597736, 1e-6);
    EXPECT_NEAR(exponentialIntegral(1.0), 0.2193839, 1e-6);
    EXPECT_NEAR(exponentialIntegral(2.0), 0.04890051, 5e-5 * 0.04890051); // the fit's own accuracy
    EXPECT_THROW(exponentialIntegral(0.0), std::invalid_argument);

    GroundLoop g;
    g.name = "GLHX";
    g.boreLength = 100;
    g.bores = 4;
    g.conductivity = 2.0;
    g.boreRadius = 0.055;
    g.boreResistance = 0.15;
    g.groundTemperature = 12.0;
    const double q = 50.0, unit = q / (4 * std::numbers::pi * 2.0);
    GroundLoopField steady(g);
    for (int h = 0; h < 999; ++h)
        steady.endHour(20e3);
    const double t = 1000 * 3600.0, lineSource = unit * (std::log(4 * 1e-6 * t / (0.055 * 0.055)) - 0.5772157);
    EXPECT_NEAR(steady.leavingWater(20e3), 12.0 + lineSource + 7.5, 0.005 * lineSource);

    GroundLoopField pulse(g);
    for (int h = 0; h < 47; ++h)
        pulse.endHour(h < 24 ? 20e3 : 0.0);
    const double e48 = exponentialIntegral(0.055 * 0.055 / (4e-6 * 48 * 3600.0));
    const double e24 = exponentialIntegral(0.055 * 0.055 / (4e-6 * 24 * 3600.0));
    EXPECT_NEAR(pulse.leavingWater(0.0), 12.0 + unit * (e48 - e24), 1e-9);
    EXPECT_NEAR(unit * (e48 - e24), unit * std::log(2.0), 0.01 * unit);

    GroundLoop bad = g;
    bad.bores = 0;
    EXPECT_THROW(GroundLoopField{bad}, std::invalid_argument);

    // On the plant: the chillers reject to the field in place of the tower,
    // and a heat pump heating on its own draws its heat from it (heat less
    // its power), so the field's water cools.
    CentralPlant p;
    p.chillers = {unityChiller("HP-1", 100e3, 4)};
    p.chillers[0].recovery = HeatRecovery::condenser;
    p.chillers[0].heatPump = true;
    p.tower = {"CT-1", 300e3, 4.0, 5000.0, 29.44, 18.0};
    p.groundLoop = g;
    const PlantResults r =
        simulatePlant(p, std::vector<double>{40e3, 0.0, 0.0}, std::vector<double>{0.0, 50e3, 50e3}, mildHours(3));
    EXPECT_NEAR(r.groundHeat[0], 50e3, 1e-6);
    // 50 kW of heat less its power, which follows the field's water.
    EXPECT_NEAR(r.groundHeat[1], -(50e3 - r.heatPumpPower[1]), 1e-6);
    EXPECT_GT(r.heatPumpPower[1], 0.0);
    EXPECT_NEAR(r.towerFanPower[0], 0.0, 1e-12);
    GroundLoopField expected(g);
    EXPECT_NEAR(r.condenserWater[0], expected.leavingWater(50e3), 1e-9);
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// A water economiser on a ground field's water (20 bores of 100 m, the
// field above at 6 C): 30 kW of cooling with the chilled water at 6.67 C and
// 5 kW/K through the exchanger returns at 12.67 C. While the field's water
// is more than the 1.67 K approach below that, the economiser takes
// 0.8 x 5 kW/K x (12.67 C - the field's water), the chillers (COP 4) the
// rest, and the field takes both's heat: the economiser's E and the chillers'
// 1.25 (30 kW - E). By hand in the first hour, the fresh field's water
// T = 6 + k (37.5 kW - 0.25 E) gives E = 4000 (6.67 - 37500 k) / (1 - 1000 k).
// The field warms hour by hour, so the economiser gives less each hour till
// it stops. On a field as warm as the return water it never runs and the
// plant is as without it.
TEST(PlantMachines, AWaterEconomiserOnAGroundFieldsWaterPrecoolsWhileTheFieldIsColdEnough)
{
    GroundLoop g;
    g.name = "GLHX";
    g.boreLength = 100;
    g.bores = 20;
    g.conductivity = 2.0;
    g.boreRadius = 0.055;
    g.boreResistance = 0.15;
    g.groundTemperature = 6.0;
    const std::size_t hours = 48;
    const std::vector<double> cooling(hours, 30e3), heating(hours, 0.0);
    const auto plant = [&](double ground, bool economiser) {
        CentralPlant p;
        p.chillers = {unityChiller("CH-1", 100e3, 4)};
        p.tower = {"CT-1", 300e3, 4.0, 5000.0, 29.44, 18.0};
        p.groundLoop = g;
        p.groundLoop.groundTemperature = ground;
        if (economiser) {
            p.economiser.name = "WSE";
            p.economiser.capacity = 60e3;
            p.economiser.chilledWaterFlow = 5e3 / (constants::kWaterDensity * constants::kWaterSpecificHeat);
        }
        return simulatePlant(p, cooling, heating, mildHours(hours));
    };
    const PlantResults r = plant(6.0, true), without = plant(6.0, false);
    GroundLoopField field(g);
    const double k = field.leavingWaterPerWatt();
    EXPECT_NEAR(r.economiserCooling[0], 4000 * (6.67 - 37500 * k) / (1 - 1000 * k), 0.01 * r.economiserCooling[0]);
    int economised = 0;
    for (std::size_t h = 0; h < hours; ++h) {
        SCOPED_TRACE(h);
        const double e = r.economiserCooling[h];
        const double cw = r.condenserWater[h];
        EXPECT_NEAR(e, cw + 1.67 < 12.67 ? 0.8 * 5e3 * (12.67 - cw) : 0.0, 1e-6);
        EXPECT_NEAR(r.coolingDelivered[h], 30e3, 1e-6);
        EXPECT_NEAR(e + r.chillerCooling[h], 30e3, 1e-6);
        EXPECT_NEAR(r.chillerPower[h], (30e3 - e) / 4, 1e-6);
        // The field takes the economiser's heat with the chillers'.
        EXPECT_NEAR(r.groundHeat[h], e + r.condenserHeat[h], 1e-6);
        EXPECT_NEAR(field.leavingWater(r.groundHeat[h]), cw, 0.05); // the passes' agreement
        field.endHour(r.groundHeat[h]);
        if (h > 0 && r.economiserCooling[h - 1] > 0) {
            EXPECT_LT(e, r.economiserCooling[h - 1]);
        }
        economised += e > 0;
    }
    EXPECT_GT(economised, 4);
    EXPECT_EQ(r.economiserCooling[hours - 1], 0.0);
    // What it precooled the chillers did not.
    double power = 0, powerWithout = 0;
    for (std::size_t h = 0; h < hours; ++h) {
        power += r.chillerPower[h];
        powerWithout += without.chillerPower[h];
    }
    EXPECT_LT(power, powerWithout);
    // A field as warm as the return water: nothing to precool with.
    const PlantResults warm = plant(13.0, true), warmWithout = plant(13.0, false);
    for (std::size_t h = 0; h < hours; ++h) {
        EXPECT_EQ(warm.economiserCooling[h], 0.0) << h;
        EXPECT_EQ(warm.chillerPower[h], warmWithout.chillerPower[h]) << h;
        EXPECT_EQ(warm.groundHeat[h], warmWithout.groundHeat[h]) << h;
    }
}

} // namespace
} // namespace zefsim::engine
