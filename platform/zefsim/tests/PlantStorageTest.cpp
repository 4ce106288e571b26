// Thermal storage charged and discharged by the plant, machines chosen by
// load range, and the demand limit, against hand-worked hours.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CentralPlant.h"
#include "engine/PlantControl.h"
#include "engine/Storage.h"

#include "HvacFixtures.h"

namespace zefsim::engine {
namespace {

using fixtures::iceChiller;
using fixtures::kHour;
using fixtures::mildWeather;

// The plant of the hand-worked hours: `fixtures::icePlant`, its chiller CH-1.
CentralPlant testPlant() { return fixtures::icePlant("CH-1"); }

// 400 kWh of ice on coil charged at up to 50 kW by night (the hours ending
// 23 to 7), giving up to 60 kW by day, storage first, losing 2 kW (100 W/K
// at 20 C around a 0 C store). The chiller makes 47.5 kW of ice for
// 47.5 / 5 x 1.2325 = 11.70875 kW. Day 1 starts empty: 7 x 47.5 less 6 x 2
// of loss = 320.5 kWh by 07:00, 318.5 at 08:00. A load of 80 kW from 08:00
// to 17:00: the store gives 60 kW and loses 2 kW an hour till 13:00 (8.5
// kWh left), 6.5 kW in the hour to 14:00, then nothing; the chiller takes
// the rest. That night it charges again: 93 kWh by midnight, then 45.5 kWh
// an hour till the last hour to 07:00 fills it with 36 kW.
TEST(PlantStorage, IceChargesAtNightAndDischargesByDay)
{
    CentralPlant p = testPlant();
    const ThermalStorage ice = fixtures::handIce();
    p.stores.push_back(ice);
    std::vector<double> cooling(48, 0.0);
    for (int h = 8; h < 17; ++h)
        cooling[std::size_t(h)] = 80e3;
    const PlantResults r = simulatePlant(p, cooling, {}, mildWeather(48));
    ASSERT_EQ(r.stores.size(), 1u);
    const StorageResults& s = r.stores[0];

    struct Expect
    {
        std::size_t hour;
        double charged, discharged, chillerCooling, power, storedKwh;
    };
    const double icePower = 47.5e3 / 5 * 1.2325;
    const double chwPower = 0.9925 / 5; // per W of chilled water
    const Expect hours[] = {
        {0, 47.5e3, 0, 0, icePower, 47.5},
        {6, 47.5e3, 0, 0, icePower, 320.5},
        {7, 0, 0, 0, 0, 318.5},
        {8, 0, 60e3, 20e3, 20e3 * chwPower, 256.5},
        {12, 0, 60e3, 20e3, 20e3 * chwPower, 8.5},
        {13, 0, 6.5e3, 73.5e3, 73.5e3 * chwPower, 0},
        {14, 0, 0, 80e3, 80e3 * chwPower, 0},
        {20, 0, 0, 0, 0, 0},
        {22, 47.5e3, 0, 0, icePower, 47.5},
        {23, 47.5e3, 0, 0, icePower, 93},
        {29, 47.5e3, 0, 0, icePower, 366},
        {30, 36e3, 0, 0, 36e3 / 47.5e3 * icePower, 400},
        {31, 0, 0, 0, 0, 398},
    };
    for (const Expect& e : hours) {
        SCOPED_TRACE(e.hour);
        EXPECT_NEAR(s.charged[e.hour], e.charged, 1e-6);
        EXPECT_NEAR(s.discharged[e.hour], e.discharged, 1e-6);
        EXPECT_NEAR(r.chillerCooling[e.hour], e.chillerCooling, 1e-6);
        EXPECT_NEAR(r.chillerPower[e.hour], e.power, 1e-6);
        EXPECT_NEAR(s.stored[e.hour], e.storedKwh * 1e3 * kHour, 1e-3);
    }
    // Every hour the loop gets its load and the store keeps its books.
    double before = 0;
    for (std::size_t h = 0; h < 48; ++h) {
        EXPECT_NEAR(r.coolingDelivered[h], cooling[h], 1e-6) << h;
        EXPECT_NEAR(r.coolingUnmet[h], 0, 1e-6) << h;
        EXPECT_NEAR(s.stored[h], before + (s.charged[h] - s.discharged[h] - s.loss[h]) * kHour, 1e-3) << h;
        EXPECT_GE(s.stored[h], -1e-6) << h;
        EXPECT_LE(s.stored[h], ice.capacity + 1e-3) << h;
        before = s.stored[h];
    }
    EXPECT_EQ(r.unmetHours, 0);
}

// A tank's loss is UA x (its surroundings - its store) for a cold store,
// (store - surroundings) for a hot one, outdoors hour by hour when it stands
// there, never more than it holds and never a gain.
TEST(PlantStorage, TankLossFollowsItsSurroundings)
{
    struct Case
    {
        const char* what;
        StorageKind kind;
        std::vector<double> outdoors;
        std::size_t hour;
        double stored; // J
        double loss; // W
    } cases[] = {
        {"ice in the plant room", StorageKind::iceOnCoil, {}, 0, 1e9, 100 * 21.0},
        {"ice outdoors at 30 C", StorageKind::iceOnCoil, {-5, 30}, 1, 1e9, 100 * 30.0},
        {"ice outdoors at -5 C gains no cold", StorageKind::iceOnCoil, {-5, 30}, 0, 1e9, 0},
        {"hot water outdoors at -5 C", StorageKind::hotWater, {-5, 30}, 0, 1e9, 100 * 65.0},
        {"chilled water, nearly empty", StorageKind::coldWater, {}, 0, 3600.0 * 50, 50},
    };
    for (const Case& c : cases) {
        ThermalStorage s;
        s.kind = c.kind;
        s.tankUA = 100;
        s.ambient = 21;
        s.ambientTemperature = c.outdoors;
        EXPECT_NEAR(storageLoss(s, c.stored, c.hour), c.loss, 1e-9) << c.what;
    }
}

// Machines first, the store meets what the chiller cannot: 110 kW asked
// of a 95.5 kW chiller leaves 14.5 kW to the store; past the store's rate
// the rest is unmet.
TEST(PlantStorage, MachinesFirstStoreMeetsOnlyTheShortfall)
{
    CentralPlant p = testPlant();
    ThermalStorage cw = fixtures::storeOf("TANK", StorageKind::coldWater, 100e3 * kHour, 0, 20e3);
    cw.initialFraction = 1;
    cw.priority = StoragePriority::machinesFirst;
    cw.dischargeSchedule.assign(2, 1.0);
    cw.chargeSchedule.assign(2, 0.0);
    p.stores.push_back(cw);
    const std::vector<double> cooling = {110e3, 130e3};
    const PlantResults r = simulatePlant(p, cooling, {}, mildWeather(2));
    EXPECT_NEAR(r.chillerCooling[0], 95.5e3, 1e-6);
    EXPECT_NEAR(r.stores[0].discharged[0], 14.5e3, 1e-6);
    EXPECT_NEAR(r.coolingUnmet[0], 0, 1e-6);
    EXPECT_NEAR(r.stores[0].discharged[1], 20e3, 1e-6);
    EXPECT_NEAR(r.coolingUnmet[1], 130e3 - 95.5e3 - 20e3, 1e-6);
    EXPECT_EQ(r.unmetHours, 1);
}

// A hot-water store charged by the boiler's spare heat and giving it back
// the next hour before the boiler.
TEST(PlantStorage, HotWaterStoreShiftsTheBoilersHeat)
{
    CentralPlant p;
    Boiler b;
    b.name = "BLR";
    b.capacity = 100e3;
    b.efficiency = 0.8;
    p.boilers.push_back(b);
    ThermalStorage hw = fixtures::storeOf("HW-TANK", StorageKind::hotWater, 50e3 * kHour, 40e3, 30e3);
    hw.chargeSchedule = {1, 0};
    hw.dischargeSchedule = {0, 1};
    p.stores.push_back(hw);
    const std::vector<double> heating = {70e3, 70e3};
    const PlantResults r = simulatePlant(p, {}, heating, mildWeather(2));
    EXPECT_NEAR(r.stores[0].charged[0], 30e3, 1e-6); // the boiler's spare
    EXPECT_NEAR(r.boilerFuel[0], 100e3 / 0.8, 1e-6);
    EXPECT_NEAR(r.stores[0].discharged[1], 30e3, 1e-6);
    EXPECT_NEAR(r.boilerFuel[1], 40e3 / 0.8, 1e-6);
    for (std::size_t h = 0; h < 2; ++h)
        EXPECT_NEAR(r.heatingDelivered[h], 70e3, 1e-6) << h;
}

TEST(PlantStorage, StoresThePlantCannotRunAreNamed)
{
    struct Case
    {
        const char* what;
        StorageKind kind;
        double capacity;
        bool chillers;
    } cases[] = {
        {"hot and cold in one tank and no boiler", StorageKind::hotColdWater, 1e9, true},
        {"no capacity", StorageKind::iceOnCoil, 0, true},
        {"no chiller to charge it", StorageKind::coldWater, 1e9, false},
    };
    for (const Case& c : cases) {
        CentralPlant p = testPlant();
        if (!c.chillers)
            p.chillers.clear();
        ThermalStorage s;
        s.name = "TK";
        s.kind = c.kind;
        s.capacity = c.capacity;
        p.stores.push_back(s);
        try {
            simulatePlant(p, std::vector<double>(2, 0.0), {}, mildWeather(2));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("THERMAL-STORAGE TK"), std::string::npos) << c.what;
        }
    }
}

// One tank on both loops, 200 kWh, charged at up to 50 kW by night and
// giving up to 60 kW by day, no loss. Day 1 asks 80 kW of cooling from 08:00
// to 17:00, days 2 and 3 80 kW of heat. Day 1 the empty tank turns cold,
// the chiller fills it in the first four night hours and it gives 60, 60, 60
// and 20 kW from 08:00; by 17:00 the day ahead is heating, so the empty
// tank turns hot: the boiler fills it from 22:00 and it gives its 200 kWh
// on day 2, and again on day 3; it stays hot after, with nothing ahead.
TEST(PlantStorage, HotColdWaterTankServesTheSeasonsSide)
{
    CentralPlant p = testPlant();
    Boiler b;
    b.name = "BLR";
    b.capacity = 200e3;
    p.boilers.push_back(b);
    ThermalStorage tank = fixtures::storeOf("TWO-WAY", StorageKind::hotColdWater, 200e3 * kHour, 50e3, 60e3);
    p.stores.push_back(tank);
    std::vector<double> cooling(72, 0.0), heating(72, 0.0);
    for (std::size_t h = 8; h < 17; ++h) {
        cooling[h] = 80e3;
        heating[h + 24] = heating[h + 48] = 80e3;
    }
    const PlantResults r = simulatePlant(p, cooling, heating, mildWeather(72));
    const StorageResults& s = r.stores[0];
    const auto kwh = [](const std::vector<double>& v, std::size_t from, std::size_t to) {
        double e = 0;
        for (std::size_t h = from; h < to; ++h)
            e += v[h];
        return e / 1e3;
    };
    EXPECT_NEAR(kwh(s.charged, 0, 8), 200, 1e-6); // cold, from the chiller
    EXPECT_NEAR(kwh(s.discharged, 0, 24), 200, 1e-6); // to the chilled water
    EXPECT_NEAR(s.discharged[10], 60e3, 1e-6);
    EXPECT_NEAR(s.discharged[11], 20e3, 1e-6);
    EXPECT_NEAR(kwh(s.charged, 17, 32), 200, 1e-6); // hot, from the boiler
    EXPECT_NEAR(s.charged[21], 0, 1e-6);
    EXPECT_NEAR(s.charged[22], 50e3, 1e-6);
    EXPECT_NEAR(kwh(s.discharged, 24, 72), 400, 1e-6); // to the hot water
    EXPECT_NEAR(kwh(s.loss, 0, 72), 0, 1e-9);
    // The loads are met: the chiller gives the cooling the tank does not,
    // the boiler the heat; the boiler's charge is its heating beyond the coils'.
    EXPECT_NEAR(kwh(r.chillerCooling, 0, 24), 720 - 200, 1e-3);
    EXPECT_NEAR(kwh(r.heatingDelivered, 24, 72), 1440, 1e-3);
    EXPECT_NEAR(r.annualCooling / 1e3, 720, 1e-3);
    EXPECT_EQ(r.unmetHours, 0);
    // The last night's two charge hours fill it for a day the run does not
    // hold; the books close.
    EXPECT_NEAR(s.stored.back(), 100e3 * kHour, 1e-3);
    EXPECT_NEAR(s.annualCharged - s.annualDischarged - s.annualLoss, s.stored.back() / kHour, 1e-6);
}

// The same tank turning while it still holds a charge. Days 1-2 ask 20 kW
// of cooling at 08:00 and 09:00, days 3-4 as much heat, day 5 cooling again:
// the tank is full by 04:00 of day 1 and every day's 40 kWh is made up that
// night, so it never empties. At the start of day 3 the day ahead asks for
// heat: it turns hot, its 200 kWh of cold lost in the turn, the boiler fills
// it by 04:00 and it gives the heat; at the start of day 5 it turns back
// cold the same way. On days that ask for its own side it keeps its charge.
TEST(PlantStorage, HotColdWaterTankHoldingAChargeTurnsWithTheSeason)
{
    CentralPlant p = testPlant();
    Boiler b;
    b.name = "BLR";
    b.capacity = 200e3;
    p.boilers.push_back(b);
    p.stores.push_back(fixtures::storeOf("TWO-WAY", StorageKind::hotColdWater, 200e3 * kHour, 50e3, 60e3));
    const std::size_t hours = 5 * 24;
    std::vector<double> cooling(hours, 0.0), heating(hours, 0.0);
    for (std::size_t day = 0; day < 5; ++day)
        for (std::size_t h = day * 24 + 8; h < day * 24 + 10; ++h)
            (day == 2 || day == 3 ? heating : cooling)[h] = 20e3;
    const PlantResults r = simulatePlant(p, cooling, heating, mildWeather(hours));
    const StorageResults& s = r.stores[0];
    double before = 0; // J
    double cold[5] = {}, hot[5] = {}; // Wh given to each side each day
    for (std::size_t h = 0; h < hours; ++h) {
        // The tank's books close every hour.
        ASSERT_NEAR(s.stored[h], before + (s.charged[h] - s.discharged[h] - s.loss[h]) * kHour, 1e-3) << h;
        before = s.stored[h];
        const double toCold = r.coolingDelivered[h] - r.chillerCooling[h] - r.economiserCooling[h];
        cold[h / 24] += toCold;
        hot[h / 24] += s.discharged[h] - toCold;
        ASSERT_GT(s.stored[h], 0) << h << ": it never empties";
    }
    const double coldKwh[] = {40, 40, 0, 0, 40}, hotKwh[] = {0, 0, 40, 40, 0};
    for (std::size_t day = 0; day < 5; ++day) {
        EXPECT_NEAR(cold[day] / 1e3, coldKwh[day], 1e-6) << day;
        EXPECT_NEAR(hot[day] / 1e3, hotKwh[day], 1e-6) << day;
    }
    // The turns lose the full tank of the side it leaves; nothing else is lost.
    EXPECT_NEAR(s.loss[48], 200e3, 1e-6);
    EXPECT_NEAR(s.loss[96], 200e3, 1e-6);
    EXPECT_NEAR(s.annualLoss, 400e3, 1e-6);
    // Its heat and cold replace the machines': no boiler fuel and no chiller
    // cooling in the hours the tank serves the coils.
    for (std::size_t h : {56u, 57u, 80u, 81u})
        EXPECT_NEAR(r.boilerFuel[h], 0, 1e-9) << h;
    for (std::size_t h : {8u, 9u, 32u, 33u, 104u, 105u})
        EXPECT_NEAR(r.chillerCooling[h], 0, 1e-9) << h;
    EXPECT_EQ(r.unmetHours, 0);
}

// Load ranges: up to 90 kW the small chiller (0), up to 400 kW the large one
// then the small one (1, 0), above that all three.
TEST(PlantControl, EquipmentChosenByLoadRange)
{
    EquipmentControl ctrl;
    ctrl.name = "EC";
    ctrl.ranges = {{90e3, {0}}, {400e3, {1, 0}}, {800e3, {1, 0, 2}}};
    struct Case
    {
        double load;
        std::vector<std::size_t> machines;
    } cases[] = {
        {0, {0}}, {90e3, {0}}, {90.1e3, {1, 0}}, {400e3, {1, 0}}, {500e3, {1, 0, 2}},
        {2e6, {1, 0, 2}}, // past the last range: its machines
    };
    for (const Case& c : cases)
        EXPECT_EQ(machinesForLoad(ctrl, c.load, 3), c.machines) << c.load;
    EXPECT_EQ(machinesForLoad(EquipmentControl{}, 5e3, 3), (std::vector<std::size_t>{0, 1, 2}));
    // Its schedule off (hour 1): every machine in the loop's order.
    EquipmentControl scheduled = ctrl;
    scheduled.schedule = {1, 0};
    EXPECT_EQ(machinesForLoad(scheduled, 50e3, 3, 0), (std::vector<std::size_t>{0}));
    EXPECT_EQ(machinesForLoad(scheduled, 50e3, 3, 1), (std::vector<std::size_t>{0, 1, 2}));

    EquipmentControl falling = ctrl;
    falling.ranges[1].upTo = 50e3;
    EXPECT_THROW(machinesForLoad(falling, 10e3, 3), std::invalid_argument);
    EXPECT_THROW(machinesForLoad(ctrl, 10e3, 2), std::invalid_argument); // machine 2 missing

    // In the plant: 50 kW goes to the small chiller, 200 kW to the large one
    // alone, which the order of the list would have given to the small one first.
    CentralPlant p = testPlant();
    p.chillers.push_back(iceChiller("CH-2", 300e3));
    p.chillerControl = ctrl;
    p.chillerControl.ranges.pop_back();
    const std::vector<double> cooling = {50e3, 200e3};
    const PlantResults r = simulatePlant(p, cooling, {}, mildWeather(2));
    EXPECT_NEAR(r.chillerPower[0], 50e3 * 0.9925 / 5, 1e-6);
    EXPECT_NEAR(r.chillerPower[1], 200e3 * 0.9925 / 5, 1e-6);
    EXPECT_NEAR(r.coolingDelivered[1], 200e3, 1e-6);
}

// 50 kW of the rest of the building under a 60 kW limit: 80 kW of cooling
// needs 15.88 kW of chiller, 5.88 kW too many, which is 29.6 kW of cooling
// at this hour's 0.1985 W per W. Without storage it is shed (unmet); with a
// cold store it comes from the store.
TEST(PlantControl, DemandLimitDischargesStorageThenSheds)
{
    for (const bool withStore : {false, true}) {
        SCOPED_TRACE(withStore);
        CentralPlant p = testPlant();
        p.demandLimit.name = "LM";
        p.demandLimit.maxDemand = 60e3;
        p.otherElectric = {50e3};
        if (withStore) {
            ThermalStorage s;
            s.name = "TANK";
            s.kind = StorageKind::coldWater;
            s.capacity = 100e3 * kHour;
            s.initialFraction = 1;
            s.dischargeRate = 50e3;
            s.priority = StoragePriority::machinesFirst;
            s.dischargeSchedule = {1};
            s.chargeSchedule = {0};
            p.stores.push_back(s);
        }
        const PlantResults r = simulatePlant(p, std::vector<double>{80e3}, {}, mildWeather(1));
        const double cut = (50e3 + 80e3 * 0.9925 / 5 - 60e3) / (0.9925 / 5);
        EXPECT_NEAR(r.chillerCooling[0], 80e3 - cut, 1e-3);
        EXPECT_NEAR(50e3 + r.chillerPower[0], 60e3, 1e-3);
        EXPECT_NEAR(r.coolingShed[0], withStore ? 0 : cut, 1e-3);
        EXPECT_NEAR(r.coolingUnmet[0], withStore ? 0 : cut, 1e-3);
    }
}

// Two limits on the building's meter hold together: each hour the lower of
// those active. LOAD-MANAGEMENT holds 70 kW in hours 0 and 1, a
// METER-CONTROL 60 kW in hours 1 and 2; hour 3 has neither. The building's
// other 50 kW and an 80 kW load: the chiller is held to 20, 10, 10 kW of
// power, then runs free.
TEST(PlantControl, SeveralDemandLimitsHoldTheLowerActiveOne)
{
    DemandLimit lm;
    lm.name = "LM";
    lm.maxDemand = 70e3;
    lm.active = {1, 1, 0, 0};
    DemandLimit meter;
    meter.name = "Peak";
    meter.command = "METER-CONTROL";
    meter.maxDemand = 60e3;
    meter.active = {0, 1, 1, 0};
    DemandLimit held = lm;
    held.holdWith(meter, 4);
    const double expected[] = {70e3, 60e3, 60e3, 0};
    for (std::size_t h = 0; h < 4; ++h)
        EXPECT_DOUBLE_EQ(held.limitAt(h), expected[h]) << h;
    ASSERT_EQ(held.others.size(), 1u);
    EXPECT_EQ(held.others[0], "METER-CONTROL Peak");
    // A limit held with none, and none held with a limit, is that limit.
    DemandLimit none;
    DemandLimit alone = meter;
    alone.holdWith(none, 4);
    none.holdWith(meter, 4);
    for (std::size_t h = 0; h < 4; ++h) {
        EXPECT_DOUBLE_EQ(alone.limitAt(h), meter.limitAt(h));
        EXPECT_DOUBLE_EQ(none.limitAt(h), meter.limitAt(h));
    }

    CentralPlant p = testPlant();
    p.demandLimit = held;
    p.otherElectric = std::vector<double>(4, 50e3);
    const PlantResults r = simulatePlant(p, std::vector<double>(4, 80e3), {}, mildWeather(4));
    const double eir = 0.9925 / 5; // power per unit of cooling at 44 F / 85 F
    for (std::size_t h = 0; h < 4; ++h) {
        const double power = expected[h] > 0 ? std::min(80e3 * eir, expected[h] - 50e3) : 80e3 * eir;
        EXPECT_NEAR(r.chillerPower[h], power, 1e-3) << h;
        EXPECT_NEAR(r.coolingShed[h], 80e3 - power / eir, 1e-3) << h;
    }
}

// Plant parameters: the pipes lose 2 % of the loop's load, which the
// chiller makes up; the pumps' auxiliaries run only while a loop does.
TEST(PlantControl, PipeLossAndPumpAuxiliaries)
{
    CentralPlant p = testPlant();
    p.pipeLossFraction = 0.02;
    p.auxiliaryPower = 500;
    const PlantResults r = simulatePlant(p, std::vector<double>{50e3, 0}, {}, mildWeather(2));
    EXPECT_NEAR(r.coolingDemand[0], 51e3, 1e-6);
    EXPECT_NEAR(r.coolingDelivered[0], 51e3, 1e-6);
    EXPECT_NEAR(r.chillerPower[0], 51e3 * 0.9925 / 5, 1e-6);
    EXPECT_NEAR(r.pumpPower[0], 500, 1e-6); // no loop pumps in this plant
    EXPECT_NEAR(r.pumpPower[1], 0, 1e-9);
}

} // namespace
} // namespace zefsim::engine
