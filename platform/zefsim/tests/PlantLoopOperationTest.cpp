// The plant's loops over hours worked by hand: a supply temperature that
// follows its schedule, loops on demand, on standby and on their schedules,
// and process loads on the loops.
#include <numeric>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CentralPlant.h"
#include "engine/DomesticHotWater.h"
#include "engine/PhysicalConstants.h"

#include "HvacFixtures.h"

namespace zefsim::engine {
namespace {

using fixtures::curveOf;

double sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

WeatherYear mild(std::size_t hours) { return fixtures::weatherHours(std::vector<double>(hours, 25.0), 15.0); }

// A 100 kW chiller (COP 5, curves of 1) with its tower, a 100 kW boiler at
// 0.8, and one-speed pumps on both loops.
CentralPlant smallPlant()
{
    CentralPlant p;
    p.chillers = {fixtures::plainChiller("CH-1", 100e3, 5)};
    p.tower = {"CT-1", 300e3, 4.0, 5000.0, 29.44, 18.0};
    p.boilers = {Boiler{"B-1", 100e3, 0.8}};
    p.chilledWaterPump.name = "CHW pump";
    p.chilledWaterPump.designFlow = 0.002;
    p.chilledWaterPump.head = 20;
    p.hotWaterPump.name = "HW pump";
    p.hotWaterPump.designFlow = 0.001;
    p.hotWaterPump.head = 10;
    return p;
}

// Every hour: delivered + unmet = demand on both loops.
void expectBalance(const PlantResults& r, const char* what)
{
    for (std::size_t h = 0; h < r.coolingDemand.size(); ++h) {
        EXPECT_NEAR(r.coolingDelivered[h] + r.coolingUnmet[h], r.coolingDemand[h], 1e-6) << what << " hour " << h;
        EXPECT_NEAR(r.heatingDelivered[h] + r.heatingUnmet[h], r.heatingDemand[h], 1e-6) << what << " hour " << h;
    }
}

// COOL-SETPT-CTRL SCHEDULED: the chilled water leaves at the schedule's
// value of the hour. The chiller's capacity is 0.5 + 0.05 x leaving of
// 100 kW: at 7 C 85 kW, at 12 C 110 kW, at 9 C 95 kW; past the schedule's
// end the design 7 C again.
TEST(PlantLoopOperation, TheSupplyFollowsItsScheduleHourByHour)
{
    SupplyReset scheduled{SupplyControl::scheduled, 7.0, 7.0, 0, 0, {7.0, 12.0, 9.0}};
    EXPECT_DOUBLE_EQ(loopSupplyTemperature(scheduled, 30.0, 1.0, 1), 12.0);
    EXPECT_DOUBLE_EQ(loopSupplyTemperature(scheduled, 30.0, 1.0, 7), 7.0);

    CentralPlant p = smallPlant();
    p.chillers[0].capacityFT = curveOf(1, {0.5, 0.05, 0, 0, 0, 0});
    p.chilledWaterReset = scheduled;
    const PlantResults r = simulatePlant(p, std::vector<double>(4, 100e3), {}, mild(4));
    const double delivered[] = {85e3, 100e3, 95e3, 85e3};
    for (std::size_t h = 0; h < 4; ++h)
        EXPECT_NEAR(r.coolingDelivered[h], delivered[h], 1e-6) << h;
    EXPECT_EQ(r.coolingUnmetHours, 3);
    expectBalance(r, "scheduled supply");
}

// A day: chilled-water coils ask 50 kW from 8 h to 17 h, hot-water coils
// 30 kW from 0 h to 5 h and at 20 h. The chilled water's pipes gain 0.2 K
// at its pump's design flow while it runs.
TEST(PlantLoopOperation, LoopsOnDemandOnStandbyAndOnTheirSchedulesThroughADay)
{
    std::vector<double> cooling(24, 0.0), heating(24, 0.0);
    for (std::size_t h = 8; h <= 17; ++h)
        cooling[h] = 50e3;
    for (std::size_t h = 0; h <= 5; ++h)
        heating[h] = 30e3;
    heating[20] = 30e3;
    const auto hours = [](std::size_t from, std::size_t to) {
        std::vector<unsigned char> on(24, 0);
        for (std::size_t h = from; h <= to; ++h)
            on[h] = 1;
        return on;
    };
    const struct
    {
        const char* what;
        bool chilledHeld, hotHeld;
        std::vector<unsigned char> chilledHours, hotHours;
        int chilledPumpHours, hotPumpHours, chillerHours;
        double heatingUnmet; // Wh
        int unmetHours;
    } cases[] = {
        {"on demand", false, false, {}, {}, 10, 7, 10, 0, 0},
        {"on standby all day", true, true, {}, {}, 24, 24, 24, 0, 0},
        // Chilled water held on 7-18 h, hot water 6-22 h: the heat asked
        // from 0 to 5 h is unmet, 6 x 30 kWh.
        {"scheduled", true, true, hours(7, 18), hours(6, 22), 12, 17, 12, 180e3, 6},
        // On demand within its schedule: hot water only at 20 h.
        {"on demand within its hours", false, false, hours(7, 18), hours(6, 22), 10, 1, 10, 180e3, 6},
    };
    for (const auto& c : cases) {
        CentralPlant p = smallPlant();
        p.chilledWaterLossDeltaT = 0.2;
        p.chilledWaterOperation.heldOn = c.chilledHeld;
        p.chilledWaterOperation.available = c.chilledHours;
        p.hotWaterOperation.heldOn = c.hotHeld;
        p.hotWaterOperation.available = c.hotHours;
        const PlantResults r = simulatePlant(p, cooling, heating, mild(24));
        expectBalance(r, c.what);
        const double gain = 0.2 * 0.002 * constants::kWaterDensity * constants::kWaterSpecificHeat;
        const double chilledPump = p.chilledWaterPump.designPower(), hotPump = p.hotWaterPump.designPower();
        EXPECT_NEAR(r.annualPumps, c.chilledPumpHours * chilledPump + c.hotPumpHours * hotPump, 1e-6) << c.what;
        EXPECT_EQ(std::ranges::count_if(r.chillerPower, [](double w) { return w > 0; }), c.chillerHours) << c.what;
        // Held on without a load, the chiller holds the loop against its pipes.
        EXPECT_NEAR(r.coolingDelivered[7], c.chilledHeld && c.chillerHours > 10 ? gain : 0.0, 1e-6) << c.what;
        EXPECT_NEAR(sum(r.heatingUnmet), c.heatingUnmet, 1e-6) << c.what;
        EXPECT_EQ(r.unmetHours, c.unmetHours) << c.what;
        EXPECT_EQ(r.heatingUnmetHours, c.unmetHours) << c.what;
        // Outside its hours the loop is off: no pump, no boiler.
        if (!c.hotHours.empty()) {
            EXPECT_NEAR(r.boilerFuel[2], 0.0, 1e-9) << c.what;
            EXPECT_NEAR(r.heatingDemand[2], 30e3, 1e-9) << c.what;
        }
    }
}

// Process loads: 20 kW on the chilled water every hour beside coils asking
// 50, 0, 90 and 0 kW, so 70, 20, 110 and 20 kW; the 100 kW chiller leaves
// 10 kW of hour 2 unmet. 10 kW of process heat in the first two hours only:
// the boiler burns 12.5 kW of gas for it. The variable-speed chilled-water
// pump (power in proportion to flow) moves the process water with the
// coils': 0.7, 0.2, 1.0 and 0.2 of its design power.
TEST(PlantLoopOperation, TheMachinesServeTheProcessLoadsAndTheBalanceCloses)
{
    CentralPlant p = smallPlant();
    p.chilledWaterPump.control = PumpControl::variableSpeed;
    p.chilledWaterPump.partLoad = curveOf(1, {0, 1, 0, 0, 0, 0});
    p.hotWaterPump.designFlow = 0;
    p.chilledWaterOperation.process = std::vector<double>(4, 20e3);
    p.hotWaterOperation.process = {10e3, 10e3, 0, 0};
    const PlantResults r = simulatePlant(p, std::vector<double>{50e3, 0, 90e3, 0}, {}, mild(4));
    expectBalance(r, "process");
    const double delivered[] = {70e3, 20e3, 100e3, 20e3}, flow[] = {0.7, 0.2, 1.0, 0.2};
    const double fuel[] = {12.5e3, 12.5e3, 0, 0};
    for (std::size_t h = 0; h < 4; ++h) {
        EXPECT_NEAR(r.coolingDelivered[h], delivered[h], 1e-6) << h;
        EXPECT_NEAR(r.chillerCooling[h], delivered[h], 1e-6) << h;
        EXPECT_NEAR(r.boilerFuel[h], fuel[h], 1e-6) << h;
        EXPECT_NEAR(r.pumpPower[h], flow[h] * p.chilledWaterPump.designPower(), 1e-6) << h;
    }
    EXPECT_NEAR(r.coolingUnmet[2], 10e3, 1e-6);
    EXPECT_EQ(r.coolingUnmetHours, 1);

    // A process load with no machine on its loop fails the run by name.
    CentralPlant none = smallPlant();
    none.boilers.clear();
    none.hotWaterOperation.process = {1e3};
    EXPECT_THROW(simulatePlant(none, std::vector<double>{0.0}, {}, mild(1)), std::invalid_argument);
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// The DHW loop on its hours: four hours asking 10 kW each of a 30 kW
// electric heater whose tank loses 1 kW (UA 25 W/K, 60 C water in 20 C air;
// none in hour 2, whose air is at 60 C); the loop runs in hours 0 and 2. Off, the draw is unmet and the pump is off,
// but the heater still makes up its tank's loss; held on, the pump runs in
// the available hours even without a draw; recirculating, only in them.
TEST(PlantLoopOperation, TheDomesticHotWaterLoopRunsOnItsHours)
{
    DomesticWaterHeater w;
    w.name = "DHW";
    w.kind = WaterHeaterKind::electric;
    w.capacity = 30000;
    w.electricInputRatio = 1.0;
    w.tankUA = 25.0;
    w.supplyTemperature = 60.0;
    w.ambientTemperature = {20, 20, 60, 20};
    w.demand = {10000, 10000, 0, 10000};
    w.pump.designFlow = 0.001;
    w.pump.head = 10;
    const double full = w.pump.designPower();
    w.operation.available = {1, 0, 1, 0};
    const struct
    {
        bool held, recirculates;
        double pump[4];
    } cases[] = {
        {false, false, {-1, 0, -1, 0}}, // -1: the pump at the heat's flow fraction
        {true, false, {-1, 0, -2, 0}}, // -2: at its least flow (held on, no heat)
        {false, true, {full, 0, full, 0}},
    };
    for (const auto& c : cases) {
        w.operation.heldOn = c.held;
        w.recirculates = c.recirculates;
        const DomesticWaterResults r = simulateWaterHeater(w);
        const double heat[4] = {11000, 1000, 0, 1000};
        const double unmet[4] = {0, 10000, 0, 10000};
        for (std::size_t h = 0; h < 4; ++h) {
            EXPECT_NEAR(r.heat[h], heat[h], 1e-9) << h;
            EXPECT_NEAR(r.unmet[h], unmet[h], 1e-9) << h;
            EXPECT_NEAR(r.electric[h], heat[h], 1e-9) << h;
            const double pump = c.pump[h] == -1 ? pumpPower(w.pump, heat[h] / w.capacity)
                : c.pump[h] == -2               ? pumpPower(w.pump, 1e-6)
                                                : c.pump[h];
            EXPECT_NEAR(r.pumpElectric[h], pump, 1e-9) << h << (c.held ? " held" : "");
        }
    }
    // Every hour available: as without hours.
    w.operation = {};
    w.recirculates = false;
    const DomesticWaterResults all = simulateWaterHeater(w);
    EXPECT_NEAR(all.unmet[1] + all.unmet[3], 0.0, 1e-9);
    EXPECT_NEAR(all.heat[1], 11000, 1e-9);
    EXPECT_GT(pumpPower(w.pump, 1e-6), 0.0); // a one-speed pump held on runs at full power
}

} // namespace
} // namespace zefsim::engine
