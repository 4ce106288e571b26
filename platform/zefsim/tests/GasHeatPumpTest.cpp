// A gas-engine heat pump's hour worked by hand, and the engine on a
// water-loop unit and on an air handler's central coil.
#include <gtest/gtest.h>

#include "HvacFixtures.h"
#include "engine/GasHeatPump.h"
#include "engine/Hvac.h"
#include "engine/VavSystem.h"

namespace zefsim::engine {
namespace {

// Unity curves, 10 kW at COP 3, an engine of 0.30 giving back 0.50 of its
// fuel: at full output the work is 3.333 kW, the fuel 11.11 kW and the
// recovered heat 5.556 kW, so k = 5.556 / 10 = 0.5556 of the compressor's
// heat. A load of 12 kW: the compressor gives 12 / 1.5556 = 7.714 kW for
// 2.571 kW of work, 8.571 kW of fuel and 4.286 kW recovered. 20 kW: the
// compressor's 10 kW with 5.556 kW recovered and 4.444 kW of resistance
// heat. Below the lockout only the resistance heat, up to its 6 kW.
TEST(GasHeatPump, AnHourByHandCompressorRecoveredAndResistanceHeat)
{
    HeatPumpHeatingCoil coil;
    coil.name = "GHP";
    coil.ratedCapacity = 10000.0;
    coil.ratedCop = 3.0;
    coil.supplementaryCapacity = 6000.0;
    const GasEngineDrive engine{true, 0.30, 0.50};
    const struct
    {
        double load, outdoor;
        double compressor, work, fuel, recovered, resistance;
    } cases[] = {
        {12000.0, 8.33, 12000.0 / 1.5555556, 12000.0 / 1.5555556 / 3, 12000.0 / 1.5555556 / 0.9,
            12000.0 / 1.5555556 / 1.8, 0.0},
        {20000.0, 8.33, 10000.0, 3333.333, 11111.11, 5555.556, 4444.444},
        {5000.0, -25.0, 0.0, 0.0, 0.0, 0.0, 5000.0},
        {0.0, 8.33, 0.0, 0.0, 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        const GasEngineHeatingResult r = operateGasEngineHeating(coil, engine, c.load, c.outdoor);
        EXPECT_NEAR(r.compressorHeat, c.compressor, 0.01) << c.load;
        EXPECT_NEAR(r.shaftWork, c.work, 0.01) << c.load;
        EXPECT_NEAR(r.fuel, c.fuel, 0.01) << c.load;
        EXPECT_NEAR(r.recovered, c.recovered, 0.01) << c.load;
        EXPECT_NEAR(r.supplementary, c.resistance, 0.01) << c.load;
        EXPECT_NEAR(r.delivered, c.load, 1e-6) << c.load;
    }
    EXPECT_NEAR(gasEngineHeatingCapacity(coil, engine, 8.33), 10000.0 + 5555.556 + 6000.0, 0.01);
    EXPECT_THROW(operateGasEngineHeating(coil, GasEngineDrive{true, 0.0, 0.5}, 1000.0, 8.33), std::invalid_argument);
}

// A water-loop heat pump driven by a gas engine: while heating its
// compressor takes its heat less the work from the loop (1 - 0.34 of it) and
// the engine's recovered heat comes from its fuel, none from the loop; while
// cooling the loop takes the coil's heat and the work, the fuel is the work
// over 0.30 and the compressor draws no electricity.
TEST(GasHeatPump, OnAWaterLoopUnitTheCompressorsHeatComesFromTheLoop)
{
    LoadsResults loads;
    SpaceResults& z = loads.spaces.emplace_back();
    z.coolingLoad = {0, 4000};
    z.heatingLoad = {6000, 0};
    z.airTemperature = {21, 24};
    const WeatherYear weather = fixtures::weatherHours({-5.0, 30.0}, -12.0);
    HvacSystem s = fixtures::packagedUnit("WLHP", 0.1, 12000.0, 0.6);
    s.type = int(SystemType::HP);
    s.waterLoop = true;
    s.coolingCoil.ratedEir = 0.34;
    s.heatPumpHeating = true;
    s.heatPump.name = "WLHP heating";
    s.heatPump.ratedCapacity = 12000.0;
    s.heatPump.ratedCop = 1 / 0.34;
    s.heatPump.supplementaryCapacity = 5000.0;
    s.gasEngine.present = true;
    const SystemResults r = simulateSystem(s, loads, weather);
    const double k = 0.5 * 0.34 / 0.30;
    ASSERT_GT(r.heatingCoil[0], 0.0);
    EXPECT_NEAR(r.supplementaryElectric[0], 0.0, 1e-6);
    const double compressor = r.heatingCoil[0] / (1 + k);
    EXPECT_NEAR(r.fuel[0], 0.34 * compressor / 0.30, 1e-9 * r.fuel[0]);
    EXPECT_NEAR(r.loopHeat[0], -(1 - 0.34) * compressor, 1e-9 * compressor);
    EXPECT_EQ(r.heatingElectric[0], 0.0);
    ASSERT_GT(r.coolingFuel[1], 0.0);
    EXPECT_EQ(r.coolingElectric[1], 0.0);
    EXPECT_NEAR(r.loopHeat[1], r.coolingCoilTotal[1] + 0.30 * r.coolingFuel[1], 1e-9 * r.loopHeat[1]);
    for (std::size_t h = 0; h < 2; ++h)
        EXPECT_NEAR(r.coolingCoil[h] - r.heatingCoil[h],
            r.zoneLoadMet[h] + r.baseboard[h] + r.outsideAirLoad[h] + r.fanHeat[h], 1e-9 * 6000);
}

// An air handler of chilled-water coils whose central coil a gas heat pump
// serves: the hour's central heat (all outside air at -5 C warmed to the
// supply) is the engine's compressor and recovered heat, its fuel the work
// over 0.30; the central coil asks no hot water, the boxes' reheat still do.
TEST(GasHeatPump, OnAnAirHandlersCentralCoilTheHeatIsTheEngines)
{
    LoadsResults loads;
    SpaceResults& z = loads.spaces.emplace_back();
    z.coolingLoad = {500};
    z.heatingLoad = {0};
    z.airTemperature = {21};
    const WeatherYear weather = fixtures::weatherHours({-5.0}, -12.0);
    VavSystem s;
    s.name = "AHU";
    s.supplyTemperature = fixtures::kTs;
    s.returnHumidityRatio = fixtures::kWr;
    s.supplyFan = {"AHU FAN", 1.0, 500.0, 0.6};
    s.minOutsideAirFlow = 1.0;
    s.chilledWaterCapacity = 50000.0;
    s.heatPumpHeating = true;
    s.heatPump.name = "AHU gas heat pump";
    s.heatPump.ratedCapacity = 20000.0;
    s.heatPump.ratedCop = 1 / 0.34;
    s.heatPump.supplementaryCapacity = 20000.0;
    s.gasEngine.present = true;
    HeatingCoil reheat;
    reheat.name = "BOX";
    reheat.source = HeatingSource::hotWater;
    reheat.capacity = 10000.0;
    s.zones.push_back({0, 1.0, 0.3, reheat});
    const VavResults r = simulateVavSystem(s, loads, weather);
    const double k = 0.5 * 0.34 / 0.30;
    ASSERT_GT(r.preheat[0], 0.0);
    const double compressor = std::min(r.preheat[0] / (1 + k), 20000.0);
    EXPECT_NEAR(r.fuel[0], 0.34 * compressor / 0.30, 1e-9 * r.fuel[0]);
    EXPECT_NEAR(r.preheat[0], compressor * (1 + k) + r.supplementaryElectric[0], 1e-6 * r.preheat[0]);
    EXPECT_EQ(r.heatingElectric[0], 0.0);
    // The air handler's hour: coil net cooling + shortfall = air cooling + outside air + fan heat.
    EXPECT_NEAR(r.coolingCoil[0] - r.preheat[0] + r.coolingShortfall[0],
        r.zones[0].airCooling[0] + r.outsideAirLoad[0] + r.fanHeat[0], 1e-6 * r.preheat[0]);
    EXPECT_NEAR(r.hotWater[0], r.zones[0].reheat[0], 1e-9);
}

} // namespace
} // namespace zefsim::engine
