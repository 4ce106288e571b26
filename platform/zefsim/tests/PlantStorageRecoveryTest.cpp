// The plant's stores, equipment control and demand limit together with its
// heat-recovery and heat-pump chillers and its water economiser: the order
// in which they take the load, worked by hand, and a year whose books close
// every hour.
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CentralPlant.h"
#include "engine/PhysicalConstants.h"
#include "engine/PlantControl.h"
#include "engine/Psychrometrics.h"
#include "engine/Storage.h"

#include "HvacFixtures.h"

namespace zefsim::engine {
namespace {

using fixtures::kHour;
using fixtures::plainChiller;

// Saturated hours: the wet bulb is the dry bulb.
WeatherYear saturatedHours(const std::vector<double>& wetBulbs) { return fixtures::weatherHours(wetBulbs); }

// A 100 kW heat-recovery chiller at COP 5 (curves of 1), a 0.8 boiler, a
// water economiser (0.8 effective, 2 K approach, 10 kW/K of chilled water,
// 7 C supply) on a 300 kW tower, and a 100 kWh chilled-water store, full,
// giving up to 30 kW storage first in hours 0 and 1 and charging in hour 2.
// - Hour 0, wet bulb 2 C, 50 kW of cooling: the economiser could give 56 kW
//   and takes all of it ahead of the store, which keeps its cold.
// - Hour 1, wet bulb 16 C (no economising), 80 kW of cooling and 20 kW of
//   heat: the store gives 30 kW, the chiller the other 50 kW for 10 kW,
//   rejecting 60 kW, of which it recovers the 20 kW asked; the boiler is off.
// - Hour 2, no cooling, 40 kW of heat: the chiller charges the store's
//   30 kWh of room at 30 kW for 6 kW and recovers all 36 kW of its condenser
//   heat; the boiler makes the other 4 kW on 5 kW of gas.
TEST(PlantStorageRecovery, EconomiserStoreThenChillersAndTheChargeRecoversHeat)
{
    CentralPlant p;
    p.chillers = {plainChiller("HR-1", 100e3, 5, HeatRecovery::condenser)};
    p.boilers = {Boiler{"B-1", 200e3, 0.8}};
    fixtures::addWaterEconomiser(p);
    ThermalStorage tank = fixtures::storeOf("TANK", StorageKind::coldWater, 100e3 * kHour, 50e3, 30e3);
    tank.initialFraction = 1;
    tank.dischargeSchedule = {1, 1, 0};
    tank.chargeSchedule = {0, 0, 1};
    p.stores.push_back(tank);

    const std::vector<double> cooling = {50e3, 80e3, 0}, heating = {0, 20e3, 40e3};
    const PlantResults r = simulatePlant(p, cooling, heating, saturatedHours({2.0, 16.0, 16.0}));
    const struct
    {
        double economiser, discharged, chillers, charged, power, recovered, boilerFuel;
    } expect[] = {
        {50e3, 0, 0, 0, 0, 0, 0},
        {0, 30e3, 50e3, 0, 10e3, 20e3, 0},
        {0, 0, 0, 30e3, 6e3, 36e3, 5e3},
    };
    const StorageResults& s = r.stores[0];
    for (std::size_t h = 0; h < 3; ++h) {
        SCOPED_TRACE(h);
        EXPECT_NEAR(r.economiserCooling[h], expect[h].economiser, 1e-6);
        EXPECT_NEAR(s.discharged[h], expect[h].discharged, 1e-6);
        EXPECT_NEAR(r.chillerCooling[h], expect[h].chillers, 1e-6);
        EXPECT_NEAR(s.charged[h], expect[h].charged, 1e-6);
        EXPECT_NEAR(r.chillerPower[h], expect[h].power, 1e-6);
        EXPECT_NEAR(r.recoveredHeat[h], expect[h].recovered, 1e-6);
        EXPECT_NEAR(r.boilerFuel[h], expect[h].boilerFuel, 1e-6);
        EXPECT_NEAR(r.coolingDelivered[h], cooling[h], 1e-6);
        EXPECT_NEAR(r.heatingDelivered[h], heating[h], 1e-6);
    }
    EXPECT_NEAR(s.stored[2], 100e3 * kHour, 1e-3);
    EXPECT_EQ(r.unmetHours, 0);
}

// A generator's jacket and exhaust heat (30 kW offered every hour) goes to
// the hot water after the chillers' recovered heat and ahead of the boiler
// (0.8); what the loop does not ask is rejected.
// - Hour 0, 20 kW of heat, no cooling: the generator gives 20, rejects 10.
// - Hour 1, 50 kW of cooling (60 kW of condenser heat) and 100 kW of heat:
//   the chiller recovers 60, the generator gives its 30, the boiler the last
//   10 kW on 12.5 kW of gas.
// - Hour 2, nothing asked: all 30 kW rejected.
TEST(PlantStorageRecovery, GeneratorHeatAfterTheChillersAheadOfTheBoiler)
{
    CentralPlant p;
    p.chillers = {plainChiller("HR-1", 100e3, 5, HeatRecovery::condenser)};
    p.boilers = {Boiler{"B-1", 200e3, 0.8}};
    p.tower = {"CT-1", 300e3, 4.0, 5000.0, 29.44, 18.0};
    p.generatorHeat = {30e3, 30e3, 30e3};
    const std::vector<double> cooling = {0, 50e3, 0}, heating = {20e3, 100e3, 0};
    const PlantResults r = simulatePlant(p, cooling, heating, saturatedHours({16.0, 16.0, 16.0}));
    const struct
    {
        double chillers, used, rejected, boilerFuel;
    } expect[] = {{0, 20e3, 10e3, 0}, {60e3, 30e3, 0, 12.5e3}, {0, 0, 30e3, 0}};
    for (std::size_t h = 0; h < 3; ++h) {
        SCOPED_TRACE(h);
        EXPECT_NEAR(r.recoveredHeat[h], expect[h].chillers, 1e-6);
        EXPECT_NEAR(r.generatorHeatUsed[h], expect[h].used, 1e-6);
        EXPECT_NEAR(r.generatorHeatRejected[h], expect[h].rejected, 1e-6);
        EXPECT_NEAR(r.boilerFuel[h], expect[h].boilerFuel, 1e-6);
        EXPECT_NEAR(r.heatingDelivered[h], heating[h], 1e-6);
    }
    EXPECT_EQ(r.unmetHours, 0);
}

// Hot stores charge from the chillers' recovered heat and from heat-pump
// chillers, not only from the boilers, and a chiller's yearly figures count
// its cooling of a cold store's charge.
// - Recovery: a 100 kW heat-recovery chiller at COP 5 cools 20 kW of load and
//   charges a cold store at 30 kW in hour 0 for 10 kW, and gives the empty
//   hot store (50 kW charge rate) 50 of its 60 kW of condenser heat; no gas.
//   In hour 1 the hot store gives the 40 kW of heat asked: no gas again.
// - Heat pump: a 100 kW heat-pump chiller at COP 4 (125 kW of heat) with
//   30 kW of heat asked and the hot store's 50 kW of room heats 80 kW at
//   0.64 of its capacity for 125 / 5 x 0.64 = 16 kW (a flat EIR-FT holds its
//   heating COP at 5); the boiler stays off.
TEST(PlantStorageRecovery, HotStoresChargeFromRecoveredHeatAndHeatPumps)
{
    ThermalStorage hot = fixtures::storeOf("HOT", StorageKind::hotWater, 100e3 * kHour, 50e3, 50e3);
    hot.chargeSchedule = {1, 0};
    hot.dischargeSchedule = {0, 1};
    {
        CentralPlant p;
        p.chillers = {plainChiller("HR-1", 100e3, 5, HeatRecovery::condenser)};
        p.boilers = {Boiler{"B-1", 200e3, 0.8}};
        p.tower = {"CT-1", 300e3, 4.0, 5000.0, 29.44, 18.0};
        ThermalStorage cold = fixtures::storeOf("COLD", StorageKind::coldWater, 100e3 * kHour, 30e3, 30e3);
        cold.chargeSchedule = {1, 0};
        cold.dischargeSchedule = {0, 0};
        p.stores = {cold, hot};
        const PlantResults r =
            simulatePlant(p, std::vector<double>{20e3, 0}, std::vector<double>{0, 40e3}, saturatedHours({16.0, 16.0}));
        EXPECT_NEAR(r.stores[0].charged[0], 30e3, 1e-6);
        EXPECT_NEAR(r.chillerPower[0], 10e3, 1e-6);
        EXPECT_NEAR(r.recoveredHeat[0], 50e3, 1e-6);
        EXPECT_NEAR(r.stores[1].charged[0], 50e3, 1e-6);
        EXPECT_NEAR(r.stores[1].discharged[1], 40e3, 1e-6);
        EXPECT_NEAR(r.heatingDelivered[1], 40e3, 1e-6);
        EXPECT_NEAR(r.boilerFuel[0] + r.boilerFuel[1], 0.0, 1e-6);
        EXPECT_NEAR(r.chillers[0].delivered, 50e3, 1e-6); // 20 for the load, 30 for the charge
        EXPECT_NEAR(r.chillers[0].electric, 10e3, 1e-6);
        EXPECT_EQ(r.unmetHours, 0);
    }
    {
        CentralPlant p;
        Chiller hp = plainChiller("HP-1", 100e3, 4, HeatRecovery::condenser);
        hp.heatPump = true;
        // A flat EIR-FT: its heating COP stays 1 + 4 whatever its waters.
        hp.eirFTGiven = true;
        hp.eirFT = fixtures::curveOf(8, {1.0, 0, 0, 0, 0, 0});
        p.chillers = {hp};
        p.tower = {"CT-1", 300e3, 4.0, 5000.0, 29.44, 18.0};
        p.boilers = {Boiler{"B-1", 200e3, 0.8}};
        p.stores = {hot};
        const PlantResults r =
            simulatePlant(p, std::vector<double>{0, 0}, std::vector<double>{30e3, 0}, saturatedHours({16.0, 16.0}));
        EXPECT_NEAR(r.heatPumpHeating[0], 80e3, 1e-6);
        EXPECT_NEAR(r.heatPumpPower[0], 16e3, 1e-6);
        EXPECT_NEAR(r.stores[0].charged[0], 50e3, 1e-6);
        EXPECT_NEAR(r.heatingDelivered[0], 30e3, 1e-6);
        EXPECT_NEAR(r.boilerFuel[0], 0.0, 1e-6);
    }
}

// The equipment control chooses the machines, and those it chooses recover:
// up to 50 kW the heat-recovery chiller alone (its 60 kW of condenser heat
// at 50 kW recovered against 100 kW asked), above it the plain chiller
// alone (nothing recovered, the boiler makes it all).
TEST(PlantStorageRecovery, TheChillersTheControlChoosesRecoverTheirHeat)
{
    CentralPlant p;
    p.chillers = {plainChiller("PLAIN", 200e3, 5), plainChiller("HR", 100e3, 5, HeatRecovery::condenser)};
    p.boilers = {Boiler{"B-1", 300e3, 0.8}};
    p.tower = {"CT-1", 400e3, 4.0, 5000.0, 29.44, 18.0};
    p.chillerControl.name = "STAGING";
    p.chillerControl.ranges = {{50e3, {1}}, {1e9, {0}}};
    const struct
    {
        double cooling, recovered;
    } cases[] = {{30e3, 36e3}, {50e3, 60e3}, {80e3, 0}, {150e3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cooling);
        const PlantResults r =
            simulatePlant(p, std::vector<double>{c.cooling}, std::vector<double>{100e3}, saturatedHours({16.0}));
        EXPECT_NEAR(r.recoveredHeat[0], c.recovered, 1e-6);
        EXPECT_NEAR(r.boilerFuel[0], (100e3 - c.recovered) / 0.8, 1e-6);
        EXPECT_NEAR(r.coolingDelivered[0], c.cooling, 1e-6);
    }
}

// Under a demand limit the heat-pump chillers' input counts: a 100 kW heat
// pump at COP 4 heats with outdoor air at 5 C into the recovery water's
// return at 35.04 C at 5 x (308.19 / 30.04) / (302.59 / 22.77) = 3.860 kW
// of heat per kW. With 55 kW of the building against a 60 kW limit it may
// draw 5 kW: 19.30 kW of the 40 kW asked; the boiler makes the rest. Out of
// the limit's hours it heats it all.
TEST(PlantStorageRecovery, TheDemandLimitHoldsTheHeatPumpsHeating)
{
    CentralPlant p;
    p.chillers = {plainChiller("HP", 100e3, 4, HeatRecovery::condenser)};
    p.chillers[0].heatPump = true;
    p.boilers = {Boiler{"B-1", 200e3, 0.8}};
    p.tower = {"CT-1", 300e3, 4.0, 5000.0, 29.44, 18.0};
    p.demandLimit.name = "LM";
    p.demandLimit.maxDemand = 60e3;
    p.demandLimit.active = {1, 0};
    p.otherElectric = {55e3, 55e3};
    const PlantResults r = simulatePlant(p, {}, std::vector<double>{40e3, 40e3}, saturatedHours({5.0, 5.0}));
    EXPECT_NEAR(r.heatPumpPower[0], 5e3, 1.0);
    EXPECT_NEAR(r.heatPumpHeating[0], 5e3 * 5 * (308.19 / 30.04) / (302.59 / 22.77), 5.0);
    EXPECT_NEAR(r.boilerFuel[0], (40e3 - r.heatPumpHeating[0]) / 0.8, 1e-6);
    EXPECT_NEAR(r.heatPumpHeating[1], 40e3, 1e-6);
    EXPECT_NEAR(r.boilerFuel[1], 0, 1e-9);
    for (std::size_t h = 0; h < 2; ++h)
        EXPECT_NEAR(r.heatingDelivered[h], 40e3, 1e-6) << h;
}

// A year of everything at once: an ice store charged by night and given
// storage first by day, a heat-recovery chiller staged before a heat-pump
// chiller, a water economiser, a boiler, a demand limit in the afternoons
// and a pipe loss. Every hour each loop's delivered + unmet = demand, the
// cooling is the economiser's, the chillers' and the store's, the heat is
// the recovered, the heat pump's and the boiler's, the store's books close,
// the limit holds with the heat pump's input in it, and heat is recovered
// in night hours the chillers only charge the ice.
TEST(PlantStorageRecovery, AYearOfStoresRecoveryEconomiserAndLimitBalancesEveryHour)
{
    constexpr std::size_t kHours = 8760;
    WeatherYear w;
    std::vector<double> cooling(kHours), heating(kHours);
    for (std::size_t h = 0; h < kHours; ++h) {
        const double day = double(h / 24), hour = double(h % 24);
        const double t = 10.0 - 14.0 * std::cos(2 * std::numbers::pi * (day - 15.0) / 365.0) +
            5.0 * std::sin(2 * std::numbers::pi * (hour - 9.0) / 24.0);
        WeatherHour wh;
        wh.dryBulb = t;
        wh.dewPoint = t - 4.0;
        wh.pressure = psychro::kStandardPressure;
        w.hours.push_back(wh);
        const bool occupied = hour >= 8 && hour < 18;
        // A core cooled all year, most of it while occupied, and more as it warms.
        cooling[h] = std::max(0.0, (occupied ? 50e3 : 10e3) + 4e3 * (t - 5.0));
        heating[h] = std::max(0.0, 10e3 * (16.0 - t)) + (hour >= 6 && hour < 9 ? 20e3 : 0.0);
    }
    CentralPlant p;
    p.chillers = {
        plainChiller("HR", 150e3, 5, HeatRecovery::condenser), plainChiller("HP", 120e3, 4, HeatRecovery::condenser)};
    p.chillers[1].heatPump = true;
    p.boilers = {Boiler{"B-1", 400e3, 0.8}};
    p.tower = {"CT-1", 500e3, 4.0, 8000.0, 29.44, 18.0};
    p.economiser.name = "WSE";
    p.economiser.capacity = 150e3;
    p.economiser.chilledWaterFlow = 15e3 / (constants::kWaterDensity * constants::kWaterSpecificHeat);
    p.chillerControl.name = "STAGING";
    p.chillerControl.ranges = {{100e3, {0}}, {1e9, {0, 1}}};
    p.pipeLossFraction = 0.02;
    p.demandLimit.name = "LM";
    p.demandLimit.maxDemand = 60e3;
    p.demandLimit.active.assign(kHours, 0.0);
    p.otherElectric.assign(kHours, 35e3);
    for (std::size_t h = 0; h < kHours; ++h)
        if (h % 24 >= 13 && h % 24 < 17)
            p.demandLimit.active[h] = 1;
    ThermalStorage ice = fixtures::storeOf("ICE", StorageKind::iceOnCoil, 600e3 * kHour, 80e3, 100e3);
    ice.tankUA = 50;
    ice.chargeSchedule.assign(kHours, 0.0);
    ice.dischargeSchedule.assign(kHours, 0.0);
    for (std::size_t h = 0; h < kHours; ++h)
        (h % 24 < 7 || h % 24 >= 22 ? ice.chargeSchedule : ice.dischargeSchedule)[h] = 1;
    p.stores.push_back(ice);

    const PlantResults r = simulatePlant(p, cooling, heating, w);
    const StorageResults& s = r.stores[0];
    double before = 0;
    int recoveredWhileOnlyCharging = 0, economised = 0, discharging = 0, limited = 0;
    for (std::size_t h = 0; h < kHours; ++h) {
        SCOPED_TRACE(h);
        ASSERT_FALSE(std::isnan(r.coolingDelivered[h] + r.heatingDelivered[h] + s.stored[h]));
        EXPECT_NEAR(r.coolingDemand[h], 1.02 * cooling[h], 1e-6);
        EXPECT_NEAR(r.heatingDemand[h], 1.02 * heating[h], 1e-6);
        EXPECT_NEAR(r.coolingDelivered[h] + r.coolingUnmet[h], r.coolingDemand[h], 1e-6);
        EXPECT_NEAR(r.heatingDelivered[h] + r.heatingUnmet[h], r.heatingDemand[h], 1e-6);
        EXPECT_NEAR(r.coolingDelivered[h], r.economiserCooling[h] + r.chillerCooling[h] + s.discharged[h], 1e-6);
        EXPECT_NEAR(r.heatingDelivered[h], r.recoveredHeat[h] + r.heatPumpHeating[h] + 0.8 * r.boilerFuel[h], 1e-3);
        EXPECT_NEAR(s.stored[h], before + (s.charged[h] - s.discharged[h] - s.loss[h]) * kHour, 1e-3);
        EXPECT_GE(s.stored[h], -1e-3);
        EXPECT_LE(s.stored[h], ice.capacity + 1e-3);
        EXPECT_LE(r.recoveredHeat[h], r.heatingDemand[h] + 1e-6);
        EXPECT_LE(r.recoveredHeat[h], r.condenserHeat[h] + 1e-6);
        EXPECT_GE(r.coolingUnmet[h], r.coolingShed[h] - 1e-6);
        if (p.demandLimit.active[h] > 0) {
            EXPECT_LE(35e3 + r.chillerPower[h] + r.heatPumpPower[h], 60e3 + 1e-3);
        }
        recoveredWhileOnlyCharging += cooling[h] == 0 && s.charged[h] > 0 && r.recoveredHeat[h] > 0;
        economised += r.economiserCooling[h] > 0;
        discharging += s.discharged[h] > 0;
        limited += r.coolingShed[h] > 0 || (r.heatPumpPower[h] > 0 && p.demandLimit.active[h] > 0);
        before = s.stored[h];
    }
    EXPECT_GT(recoveredWhileOnlyCharging, 100);
    EXPECT_GT(economised, 100);
    EXPECT_GT(discharging, 100);
    EXPECT_GT(limited, 0);
    EXPECT_NEAR(s.annualCharged - s.annualDischarged - s.annualLoss, s.stored.back() / kHour, 1e-3);
}

} // namespace
} // namespace zefsim::engine
