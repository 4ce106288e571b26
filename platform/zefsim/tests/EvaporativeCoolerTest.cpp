// The evaporative cooler worked by hand: the share of the supply air through
// it (the rest bypasses it), its indirect stage's secondary air (outside or
// return air), and, ahead of a unit's coil, run alone or together with the
// coil; every hour's energy balance and the water it turns to vapour.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HvacFixtures.h"
#include "engine/Hvac.h"
#include "engine/Psychrometrics.h"
#include "engine/VavSystem.h"

namespace zefsim::engine {
namespace {

using namespace fixtures;
using E = HvacSystem::Evaporative;

// One zone at 24 C with a cooling load an hour (W).
LoadsResults zoneAt24(const std::vector<double>& loads)
{
    LoadsResults r;
    SpaceResults& s = r.spaces.emplace_back();
    s.name = "Z1";
    for (double l : loads) {
        s.coolingLoad.push_back(std::max(0.0, l));
        s.heatingLoad.push_back(std::max(0.0, -l));
        s.airTemperature.push_back(24.0);
    }
    return r;
}

// Hot and dry: 40 C with its dew point at 5 C.
WeatherYear hotDry(std::size_t hours) { return weatherHours(std::vector<double>(hours, 40.0), 5.0); }

// An all-outside-air evaporative-cooling unit of 0.5 m3/s, 500 W fan.
HvacSystem evaporativeUnit(E stages)
{
    HvacSystem s = packagedUnit("EVAP-1", 1.0, 0.0, 0.0);
    s.type = static_cast<int>(SystemType::EVAP_COOL);
    s.evaporative = stages;
    s.directEffectiveness = 0.85;
    s.indirectEffectiveness = 0.6;
    return s;
}

// The air entering the cooler (all outside air with the fan's heat) and its capacity rate.
struct Entering
{
    double t, w, rate, mass;
};
Entering outsideAirEntering()
{
    const double w = psychro::humidityRatio(psychro::saturationPressure(5.0));
    const double mass = 0.5 / psychro::specificVolume(40.0, w);
    const double rate = mass * (psychro::kCpAir + psychro::kCpVapour * w);
    return {40.0 + 500.0 / rate, w, rate, mass};
}

// Every hour: zone load met + unmet = zone load; the coils' net cooling is
// what the zone met, the outside air and the fan's heat; the cooler's
// direct stage turns its sensible heat into the water it adds.
void expectBalanced(const SystemResults& r)
{
    for (std::size_t h = 0; h < r.zoneLoad.size(); ++h) {
        EXPECT_NEAR(r.zoneLoadMet[h] + r.unmet[h], r.zoneLoad[h], 1e-6) << h;
        EXPECT_NEAR(r.coolingCoil[h] - r.heatingCoil[h],
            r.zoneLoadMet[h] + r.baseboard[h] + r.outsideAirLoad[h] + r.fanHeat[h], 1e-6)
            << h;
        EXPECT_LE(r.evaporativeCooling[h], r.coolingCoil[h] + 1e-9) << h;
        EXPECT_LE(r.evaporatedWater[h] / 3600.0 * psychro::kHfg0, r.evaporativeCooling[h] + 1e-6) << h;
    }
}

// A share of the air through the cooler cools that share: at full output in
// a hot dry hour half the air gives half the cooling and half the water;
// none of the air gives none (the load unmet), never a negative figure.
TEST(EvaporativeCooler, BypassedAirIsNotCooled)
{
    const Entering in = outsideAirEntering();
    const double full = in.rate * 0.85 * (in.t - psychro::wetBulb(in.t, in.w));
    const struct
    {
        double share, cooling;
    } cases[] = {{1.0, full}, {0.5, 0.5 * full}, {0.0, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.share);
        HvacSystem s = evaporativeUnit(E::direct);
        s.evaporativeAirShare = c.share;
        const SystemResults r = simulateSystem(s, zoneAt24({60000}), hotDry(1));
        EXPECT_NEAR(r.evaporativeCooling[0], c.cooling, 1e-6);
        EXPECT_NEAR(r.coolingCoil[0], c.cooling, 1e-6);
        EXPECT_NEAR(r.evaporatedWater[0], c.cooling / psychro::kHfg0 * 3600.0, 1e-9);
        EXPECT_GT(r.unmet[0], 0.0);
        EXPECT_NEAR(r.coolingElectric[0], 0.0, 1e-12);
        expectBalanced(r);
    }
}

// The indirect stage works on the wet bulb of its secondary air: the outside
// air's (40 C, dew point 5 C: about 19.6 C), or with the return air as its
// secondary air the zone's (24 C, 0.0093: about 17.1 C), colder, so the
// supply leaves colder. It adds no water; an indirect-direct cooler short of
// its full output runs its indirect stage first and evaporates only for the rest.
TEST(EvaporativeCooler, IndirectStageOnItsSecondaryAir)
{
    const Entering in = outsideAirEntering();
    const double outsideWetBulb = psychro::wetBulb(40.0, in.w), returnWetBulb = psychro::wetBulb(24.0, kWr);
    ASSERT_LT(returnWetBulb, outsideWetBulb);
    HvacSystem s = evaporativeUnit(E::indirect);
    s.returnHumidityRatio = kWr;
    const SystemResults outside = simulateSystem(s, zoneAt24({60000}), hotDry(1));
    s.evaporativeReturnSecondary = true;
    const SystemResults ret = simulateSystem(s, zoneAt24({60000}), hotDry(1));
    EXPECT_NEAR(outside.coolingCoil[0], in.rate * 0.6 * (in.t - outsideWetBulb), 1e-6);
    EXPECT_NEAR(ret.coolingCoil[0], in.rate * 0.6 * (in.t - returnWetBulb), 1e-6);
    EXPECT_GT(ret.coolingCoil[0], outside.coolingCoil[0]);
    EXPECT_EQ(outside.evaporatedWater[0], 0.0);
    EXPECT_EQ(ret.evaporatedWater[0], 0.0);
    expectBalanced(outside);
    expectBalanced(ret);

    // Indirect-direct on return air alone (its secondary air still outside
    // air): a load within the indirect stage's reach evaporates nothing; a
    // larger one evaporates for what the direct stage adds.
    HvacSystem both = evaporativeUnit(E::indirectDirect);
    both.outsideAirFraction = 0.0;
    const double mass = 0.5 / psychro::specificVolume(24.0, kWr);
    const double rate = mass * (psychro::kCpAir + psychro::kCpVapour * kWr), te = 24.0 + 500.0 / rate;
    const double indirect = rate * 0.6 * (te - outsideWetBulb);
    const double small = 0.5 * indirect - 500.0, larger = indirect + 1000.0 - 500.0;
    ASSERT_GT(small, 0.0);
    const SystemResults r = simulateSystem(both, zoneAt24({small, larger}), hotDry(2));
    EXPECT_NEAR(r.evaporativeCooling[0], 0.5 * indirect, 1e-6);
    EXPECT_EQ(r.evaporatedWater[0], 0.0);
    EXPECT_NEAR(r.evaporativeCooling[1], indirect + 1000.0, 1e-6);
    EXPECT_NEAR(r.evaporatedWater[1], 1000.0 / psychro::kHfg0 * 3600.0, 1e-9);
    expectBalanced(r);
}

// Ahead of a packaged unit's DX coil: a load within the cooler's reach is
// the cooler's alone either way. A load beyond it: SEPARATE leaves it all to
// the coil (the cooler off); TOGETHER runs the cooler first and the coil
// finishes, meeting the same load with less coil energy (an indirect stage:
// it takes heat out of the air; a direct one only trades sensible for latent
// heat, which a wet coil then condenses). Above its outdoor limit the cooler
// stays off and the coil does it all.
TEST(EvaporativeCooler, WithTheCoilSeparateOrTogether)
{
    HvacSystem s = packagedUnit("PSZ-1", 0.2, 20000.0, 1.0);
    s.evaporative = E::indirect;
    s.indirectEffectiveness = 0.6;
    const WeatherYear weather = weatherHours({40.0, 40.0, 40.0}, 5.0);
    // The cooler's full output on the mixed air: 20 % outside air.
    const double wo = psychro::humidityRatio(psychro::saturationPressure(5.0));
    const double wm = 0.8 * s.returnHumidityRatio + 0.2 * wo, tm = 0.8 * 24.0 + 0.2 * 40.0;
    const double mass = 0.5 / psychro::specificVolume(tm, wm),
                 rate = mass * (psychro::kCpAir + psychro::kCpVapour * wm);
    const double te = tm + 500.0 / rate, full = rate * 0.6 * (te - psychro::wetBulb(40.0, wo));
    const double outsideAirLoad = rate * 0.2 * (40.0 - 24.0);
    const double within = 0.9 * full - outsideAirLoad - 500.0, beyond = full + 6000.0 - outsideAirLoad - 500.0;
    ASSERT_GT(within, 0.0);
    const LoadsResults loads = zoneAt24({within, beyond, beyond});

    s.evaporativeWithCoil = false;
    const SystemResults separate = simulateSystem(s, loads, weather);
    s.evaporativeWithCoil = true;
    const SystemResults together = simulateSystem(s, loads, weather);
    s.evaporativeLimit = 35.0;
    const SystemResults limited = simulateSystem(s, loads, weather);

    for (const SystemResults* r : {&separate, &together}) {
        EXPECT_NEAR(r->evaporativeCooling[0], 0.9 * full, 1e-6);
        EXPECT_EQ(r->coolingElectric[0], 0.0);
        expectBalanced(*r);
    }
    EXPECT_EQ(separate.evaporativeCooling[1], 0.0);
    EXPECT_NEAR(together.evaporativeCooling[1], full, 1e-6);
    EXPECT_NEAR(separate.unmet[1], 0.0, 1e-6);
    EXPECT_NEAR(together.unmet[1], 0.0, 1e-6);
    EXPECT_GT(separate.coolingElectric[1], 0.0);
    EXPECT_LT(together.coolingElectric[1], 0.8 * separate.coolingElectric[1]);
    EXPECT_EQ(limited.evaporativeCooling[1], 0.0);
    EXPECT_NEAR(limited.coolingElectric[1], separate.coolingElectric[1], 1e-9);
    expectBalanced(limited);
}

// Ahead of a VAV air handler's chilled-water coil, for its supply at 12.8 C
// in a hot dry hour: SEPARATE leaves it all to the coil (the cooler cannot
// reach the supply alone); TOGETHER the cooler takes its share and the coil
// asks less chilled water for the same supply; half the air through the
// cooler, half its cooling. The handler's balance holds every time.
TEST(EvaporativeCooler, AheadOfAnAirHandlersCoil)
{
    VavSystem v;
    v.name = "VAV-1";
    v.type = static_cast<int>(SystemType::VAVS);
    v.supplyTemperature = kTs;
    v.returnHumidityRatio = kWr;
    v.supplyFan = {"VAV-1 FAN", 1.0, 750.0, 0.6};
    v.minOutsideAirFlow = 0.2;
    v.chilledWaterCapacity = 100000.0;
    VavZone z;
    z.maxFlow = 1.0;
    v.zones.push_back(z);
    v.evaporativeCooler.stages = EvaporativeStages::indirect;
    const LoadsResults loads = zoneAt24({8000});
    const WeatherYear weather = hotDry(1);
    const struct
    {
        bool together;
        double share;
    } cases[] = {{false, 1.0}, {true, 1.0}, {true, 0.5}};
    std::vector<VavResults> runs;
    for (const auto& c : cases) {
        v.evaporativeCooler.withCoil = c.together;
        v.evaporativeCooler.airShare = c.share;
        const VavResults& r = runs.emplace_back(simulateVavSystem(v, loads, weather));
        EXPECT_NEAR(r.coolingCoil[0] - r.preheat[0] + r.coolingShortfall[0],
            r.zones[0].airCooling[0] + r.outsideAirLoad[0] + r.fanHeat[0], 1e-6);
        EXPECT_NEAR(r.coolingShortfall[0], 0.0, 1e-6);
        EXPECT_EQ(r.evaporatedWater[0], 0.0); // indirect: no water
    }
    EXPECT_EQ(runs[0].evaporativeCooling[0], 0.0);
    EXPECT_GT(runs[1].evaporativeCooling[0], 1000.0);
    EXPECT_NEAR(runs[2].evaporativeCooling[0], 0.5 * runs[1].evaporativeCooling[0], 1e-6);
    EXPECT_NEAR(runs[1].coolingCoil[0], runs[0].coolingCoil[0], 1e-6); // the same supply
    EXPECT_NEAR(runs[0].chilledWater[0] - runs[1].chilledWater[0], runs[1].evaporativeCooling[0], 1e-6);
}

} // namespace
} // namespace zefsim::engine
