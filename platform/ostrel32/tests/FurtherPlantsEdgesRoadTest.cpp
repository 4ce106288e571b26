// The reference office's further loops' plants at their edges: the
// building's plant parameters on them, and tanks across two plants beside a
// demand limit or between two further hot-water loops. Read by READ_BDL,
// translated from the simulation data file and run for a year in Boston.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoadSupport.h"
#include "engine/HvacRun.h"
#include "engine/LoopPlants.h"
#include "engine/StdSystems.h"
#include "engine/Storage.h"

namespace zefsim::engine {
namespace {

using namespace talvane::road;

// A further HW loop HW 3 with its pump and its boiler.
const std::string kThirdHotLoop = "\"HW 3 Pump\" = PUMP\n   HEAD         = 40 ..\n"
                                  "\"HW 3\" = CIRCULATION-LOOP\n   TYPE         = HW\n"
                                  "   LOOP-PUMP    = \"HW 3 Pump\" ..\n"
                                  "\"Boiler 3\" = BOILER\n   TYPE         = HW-BOILER\n   HW-LOOP      = \"HW 3\" ..\n";
// The floor-2 system as fan coils; the conference zone's own loops.
std::pair<std::string, std::string> conferenceOn(const std::string& loops)
{
    return {"   SPACE        = \"Conference\" ..", "   SPACE        = \"Conference\"\n" + loops + " .."};
}

std::string problemsOf(const StdHvac& h)
{
    std::string said;
    for (const std::string& p : h.problems)
        said += p + "\n";
    return said;
}

// The further plant of `loop` in `m`, by its place.
std::size_t plantOf(const HvacModel& m, const std::string& loop)
{
    const auto it = std::ranges::find_if(m.loopPlants, [&](const LoopPlant& l) { return l.loop == loop; });
    EXPECT_NE(it, m.loopPlants.end()) << loop;
    return std::size_t(it - m.loopPlants.begin());
}

// A store's books close every hour (what it holds is what it held plus the
// hour's charge less its discharge and loss) and over the year.
void expectBooks(const StorageResults& s, const char* what)
{
    double before = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(s.stored[h], before + (s.charged[h] - s.discharged[h] - s.loss[h]) * 3600.0, 1e-6 * (1 + before))
            << what << " hour " << h;
        before = s.stored[h];
    }
    EXPECT_NEAR(s.annualCharged, sum(s.charged), 1e-6 * (1 + s.annualCharged)) << what;
    EXPECT_NEAR(s.annualDischarged, sum(s.discharged), 1e-6 * (1 + s.annualDischarged)) << what;
    EXPECT_NEAR(s.annualLoss, sum(s.loss), 1e-6 * (1 + s.annualLoss)) << what;
}

// A HOT-COLD-WATER tank's two copies (its chilled side `cs`, its hot side
// `hs`): each one's books close, and the tank is on one side at a time.
void expectTank(const StorageResults& cs, const StorageResults& hs)
{
    ASSERT_NO_FATAL_FAILURE(expectBooks(cs, "its chilled side"));
    ASSERT_NO_FATAL_FAILURE(expectBooks(hs, "its hot side"));
    for (std::size_t h = 0; h < 8760; ++h)
        ASSERT_FALSE(
            cs.charged[h] + cs.discharged[h] + cs.stored[h] > 0 && hs.charged[h] + hs.discharged[h] + hs.stored[h] > 0)
            << h;
}

// A plant's year is its hours': what it delivered, its machines' energy and its pumps.
void expectYear(const PlantResults& p, const char* what)
{
    const auto same = [&](double year, const std::vector<double>& hours, const char* of) {
        EXPECT_NEAR(year, sum(hours), 1e-6 * (1 + std::abs(year))) << what << ": " << of;
    };
    same(p.annualCooling, p.coolingDelivered, "cooling");
    same(p.annualHeating, p.heatingDelivered, "heating");
    same(p.annualChillerPower, p.chillerPower, "chillers");
    same(p.annualBoilerFuel, p.boilerFuel, "boiler fuel");
    same(p.annualPumps, p.pumpPower, "pumps");
}

// PLANT-PARAMETERS are the building's. Floor 2 moved onto CHW 2 and HW 2
// leaves the first loops serving nothing, so the first plant's loops never
// run: the pump auxiliaries (1.5 kW) still draw, on the first plant's pumps,
// in every hour CHW 2's or HW 2's plant runs, once however many run (they
// drew nothing at all before). SIZING-RATIO 1.3 sizes the further plants'
// machines 1.3 times as large as without it. Every hour each further loop's
// load is its machines' and its unmet; the year's pumps are the hours'.
TEST(FurtherPlantsEdgesRoad, ThePlantParametersServeTheFurtherPlants)
{
    const std::string params =
        "\n\"Plant Params\" = PLANT-PARAMETERS\n   PUMP-AUX-KW  = 1.5\n   SIZING-RATIO = 1.3 ..\n";
    const auto run = [&](const std::string& more) {
        return officeYear("reference-further-edges", "params.inp",
            floorOnSecondLoops({{kTower, kSecondHotLoop + kSecondChilled + kTower + more}}));
    };
    const auto plain = run(""), given = run(params);
    ASSERT_TRUE(plain->year.hvac.ok() && given->year.hvac.ok()) << problemsOf(given->year.hvac);
    const HvacModel& m = given->year.hvac.model;
    const HvacModel& m0 = plain->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 2u);
    EXPECT_NEAR(m.plant.auxiliaryPower, 1500.0, 1e-9);
    const std::size_t chw2 = plantOf(m, "CHW 2"), hw2 = plantOf(m, "HW 2");
    for (const LoopPlant& l : m.loopPlants)
        EXPECT_EQ(l.plant.auxiliaryPower, 0.0) << l.loop; // the building's, not each plant's
    const CentralPlant& c = m.loopPlants[chw2].plant;
    const CentralPlant& h = m.loopPlants[hw2].plant;
    ASSERT_EQ(c.chillers.size(), 1u);
    ASSERT_EQ(h.boilers.size(), 1u);
    ASSERT_GT(m0.loopPlants.at(chw2).plant.chillers.at(0).referenceCapacity, 0.0);
    EXPECT_NEAR(c.chillers[0].referenceCapacity, 1.3 * m0.loopPlants[chw2].plant.chillers.at(0).referenceCapacity,
        1e-6 * c.chillers[0].referenceCapacity);
    EXPECT_NEAR(
        h.boilers[0].capacity, 1.3 * m0.loopPlants.at(hw2).plant.boilers.at(0).capacity, 1e-6 * h.boilers[0].capacity);

    const HvacRunResults& r = given->results;
    const PlantResults& first = r.plant;
    ASSERT_EQ(r.loopPlants.size(), 2u);
    const LoopPlantResults& cr = r.loopPlants[chw2];
    const LoopPlantResults& hr = r.loopPlants[hw2];
    ASSERT_NO_FATAL_FAILURE(expectBalance(cr.plant, cr.demand, true, "CHW 2"));
    ASSERT_NO_FATAL_FAILURE(expectBalance(hr.plant, hr.demand, false, "HW 2"));
    int furtherHours = 0, bothHours = 0;
    for (std::size_t t = 0; t < 8760; ++t) {
        ASSERT_EQ(first.loopsRan.at(t), 0) << t; // the first loops serve nothing
        const bool chilled = cr.plant.loopsRan.at(t) != 0, hot = hr.plant.loopsRan.at(t) != 0;
        ASSERT_NEAR(first.pumpPower[t], chilled || hot ? 1500.0 : 0.0, 1e-9) << t;
        furtherHours += chilled || hot ? 1 : 0;
        bothHours += chilled && hot ? 1 : 0;
    }
    EXPECT_GT(furtherHours, 1000);
    EXPECT_GT(bothHours, 0);
    EXPECT_NEAR(first.annualPumps, 1500.0 * furtherHours, 1e-6 * first.annualPumps);
    expectYear(first, "the first plant");
    expectYear(cr.plant, "CHW 2");
    expectYear(hr.plant, "HW 2");
    EXPECT_EQ(cr.plant.unmetHours + hr.plant.unmetHours, 0);
    std::printf("PUMP-AUX-KW 1.5 on the further loops alone: %d hours, %.0f kWh (both loops ran in %d)\n", furtherHours,
        first.annualPumps / 1e3, bothHours);
}

// A HOT-COLD-WATER tank across two plants (its chilled side on CHW 2, the
// conference unit's loop, its hot side on HW 2) beside a LOAD-MANAGEMENT
// limit on the building's meter half the chillers' peak below the
// building's. Every hour each plant's machines, the tank and unmet meet its
// coils (with the pipes), each side's books close, and the building stays
// within the limit wherever a chiller still runs.
TEST(FurtherPlantsEdgesRoad, AHotColdWaterTankAcrossTwoPlantsBesideABuildingLimit)
{
    const std::string tank = "\"Two-Way Tank\" = THERMAL-STORAGE\n   TYPE         = HOT-COLD-WATER\n"
                             "   TANK-VOLUME  = 2000\n   TANK-UA      = 10\n   CHRG-LOOP    = \"CHW 2\"\n"
                             "   DCHRG-LOOP   = \"HW 2\" ..\n";
    const Edits plainEdits{kFanCoils, conferenceOn("   CHW-LOOP     = \"CHW 2\"\n   HW-LOOP      = \"HW 2\""),
        {kTower, kSecondHotLoop + kSecondChilled + tank + kTower}};
    const auto plain = officeYear("reference-further-edges", "tank.inp", plainEdits);
    ASSERT_TRUE(plain->year.hvac.ok()) << problemsOf(plain->year.hvac);
    std::vector<double> chillers(plain->results.plant.chillerPower);
    for (const LoopPlantResults& l : plain->results.loopPlants)
        for (std::size_t t = 0; t < chillers.size() && t < l.plant.chillerPower.size(); ++t)
            chillers[t] += l.plant.chillerPower[t];
    const std::vector<double> before = limitWeighs(*plain);
    const double limit = *std::ranges::max_element(before) - 0.5 * *std::ranges::max_element(chillers);
    char kw[64];
    std::snprintf(kw, sizeof kw, "%.3f", limit / 1000.0);
    Edits edits = plainEdits;
    edits.back().second =
        "\"Demand Limit\" = LOAD-MANAGEMENT\n   MAX-DEMAND   = " + std::string(kw) + " ..\n" + edits.back().second;
    const auto run = officeYear("reference-further-edges", "tank-limit.inp", edits);
    ASSERT_TRUE(run->year.hvac.ok()) << problemsOf(run->year.hvac);
    const HvacModel& m = run->year.hvac.model;
    ASSERT_TRUE(m.plant.demandLimit.given());
    const std::size_t chw2 = plantOf(m, "CHW 2"), hw2 = plantOf(m, "HW 2");
    ASSERT_EQ(m.loopPlants.at(chw2).plant.stores.size(), 1u);
    ASSERT_EQ(m.loopPlants.at(hw2).plant.stores.size(), 1u);
    EXPECT_TRUE(m.loopPlants[chw2].plant.stores[0].acrossPlants);
    const HvacRunResults& r = run->results;
    const LoopPlantResults& cr = r.loopPlants.at(chw2);
    const LoopPlantResults& hr = r.loopPlants.at(hw2);
    const StorageResults& cs = cr.plant.stores.at(0);
    const StorageResults& hs = hr.plant.stores.at(0);
    ASSERT_NO_FATAL_FAILURE(expectBalance(r.plant, r.chilledWaterDemand, true, "the first CHW loop"));
    ASSERT_NO_FATAL_FAILURE(expectBalance(r.plant, r.hotWaterDemand, false, "the first HW loop"));
    const std::vector<double> weighs = limitWeighs(*run);
    int held = 0;
    for (std::size_t t = 0; t < 8760; ++t) {
        const PlantResults& c = cr.plant;
        const double coolAsked = cr.demand[t] + c.loopGain[t];
        ASSERT_NEAR(c.chillerCooling[t] + c.economiserCooling[t] + cs.discharged[t] + c.coolingUnmet[t], coolAsked,
            1e-6 * (1 + coolAsked))
            << t;
        const double heatAsked = hr.demand[t] + hr.plant.loopLoss[t];
        ASSERT_NEAR(hr.plant.heatingDelivered[t] + hr.plant.heatingUnmet[t], heatAsked, 1e-6 * (1 + heatAsked)) << t;
        const double running = r.plant.chillerPower[t] + c.chillerPower[t];
        if (running > 0) {
            ASSERT_LE(weighs[t], limit + 1e-3 * limit) << t;
            held += weighs[t] > limit - 1e-3 * limit ? 1 : 0;
        }
    }
    ASSERT_NO_FATAL_FAILURE(expectTank(cs, hs));
    expectYear(r.plant, "the first plant");
    expectYear(cr.plant, "CHW 2");
    expectYear(hr.plant, "HW 2");
    EXPECT_GT(held, 0);
    EXPECT_GT(sum(r.plant.coolingShed) + sum(cr.plant.coolingShed), 0.0);
    EXPECT_GT(cs.annualDischarged, 0.0);
    EXPECT_GT(hs.annualDischarged, 0.0);
    std::printf("two-way tank on CHW 2 and HW 2 under a %.1f kW limit: held at it in %d hours; chilled side gave %.0f, "
                "hot side %.0f kWh\n",
        limit / 1e3, held, cs.annualDischarged / 1e3, hs.annualDischarged / 1e3);
}

// A HOT-COLD-WATER tank whose hot side is charged by HW 2's plant (the
// conference unit's loop) and discharged into HW 3's (the office unit's),
// its chilled side on the first chilled-water loop (FREEZE-LOOP). HW 2's
// plant holds the hot side and gives HW 3's coils what it can ahead of that
// loop's boiler; the first plant holds the chilled side. Every hour HW 2's
// load is its boiler's, HW 3's coils get the tank's heat plus what their
// plant was asked (delivered or unmet), the first loop's chilled water is its
// chiller's, the tank's and unmet, and each side's books close.
TEST(FurtherPlantsEdgesRoad, AHotColdWaterTankBetweenTwoFurtherHotLoops)
{
    const std::string tank = "\"Two-Way Tank\" = THERMAL-STORAGE\n   TYPE         = HOT-COLD-WATER\n"
                             "   TANK-VOLUME  = 2000\n   TANK-UA      = 10\n   CHRG-LOOP    = \"HW 2\"\n"
                             "   DCHRG-LOOP   = \"HW 3\"\n   FREEZE-LOOP  = \"CHW Loop\" ..\n";
    const auto run = officeYear("reference-further-edges", "hot-loops.inp",
        {kFanCoils, conferenceOn("   HW-LOOP      = \"HW 2\""),
            {"   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW Loop\"\n",
                "   HW-LOOP      = \"HW 3\"\n   CHW-LOOP     = \"CHW Loop\"\n"},
            {kTower, kSecondHotLoop + kThirdHotLoop + tank + kTower}});
    ASSERT_TRUE(run->year.hvac.ok()) << problemsOf(run->year.hvac);
    const HvacModel& m = run->year.hvac.model;
    const std::size_t hw2 = plantOf(m, "HW 2"), hw3 = plantOf(m, "HW 3");
    ASSERT_EQ(m.plant.stores.size(), 1u);
    ASSERT_EQ(m.loopPlants.at(hw2).plant.stores.size(), 1u);
    EXPECT_TRUE(m.loopPlants.at(hw3).plant.stores.empty());
    const ThermalStorage& coldCopy = m.plant.stores[0];
    const ThermalStorage& hotCopy = m.loopPlants[hw2].plant.stores[0];
    EXPECT_TRUE(coldCopy.acrossPlants && coldCopy.coldSideHere);
    EXPECT_TRUE(hotCopy.acrossPlants && !hotCopy.coldSideHere && hotCopy.dischargesAway);
    EXPECT_EQ(hotCopy.dischargeLoop, "HW 3");
    EXPECT_EQ(coldCopy.otherSideLoop, "HW 3");

    const HvacRunResults& r = run->results;
    const LoopPlantResults& charging = r.loopPlants.at(hw2);
    const LoopPlantResults& into = r.loopPlants.at(hw3);
    const StorageResults& cs = r.plant.stores.at(0);
    const StorageResults& hs = charging.plant.stores.at(0);
    ASSERT_NO_FATAL_FAILURE(expectBalance(charging.plant, charging.demand, false, "HW 2"));
    for (std::size_t t = 0; t < 8760; ++t) {
        const double asked = into.demand[t] + into.plant.loopLoss[t];
        ASSERT_NEAR(into.plant.heatingDemand[t] + hs.discharged[t], asked, 1e-6 * (1 + asked)) << t;
        ASSERT_NEAR(into.plant.heatingDelivered[t] + into.plant.heatingUnmet[t], into.plant.heatingDemand[t],
            1e-6 * (1 + asked))
            << t;
        const PlantResults& p = r.plant;
        const double cool = r.chilledWaterDemand[t] + p.loopGain[t];
        ASSERT_NEAR(p.chillerCooling[t] + p.economiserCooling[t] + cs.discharged[t] + p.coolingUnmet[t], cool,
            1e-6 * (1 + cool))
            << t;
    }
    ASSERT_NO_FATAL_FAILURE(expectTank(cs, hs));
    expectYear(r.plant, "the first plant");
    expectYear(charging.plant, "HW 2");
    expectYear(into.plant, "HW 3");
    EXPECT_GT(hs.annualDischarged, 0.0);
    EXPECT_GT(cs.annualDischarged, 0.0);
    EXPECT_EQ(charging.plant.heatingUnmetHours + into.plant.heatingUnmetHours, 0);
    std::printf("two-way tank from HW 2 into HW 3: hot side charged %.0f, gave %.0f kWh; chilled side gave %.0f kWh\n",
        hs.annualCharged / 1e3, hs.annualDischarged / 1e3, cs.annualDischarged / 1e3);
}

// The whole-year passes that settle what two plants share fail the run
// naming what did not settle within their cap (here lowered to one pass, which
// none of these settles in): CHW 2's chiller on the first condenser water's
// field, and an ice store of the first loop discharging into CHW 2 beside a
// building meter's limit (the limit, never reached, still puts CHW 2 ahead).
TEST(FurtherPlantsEdgesRoad, PassesThatDoNotSettleFailNamingTheirPart)
{
    const std::string ice = "\"Ice Tank\" = THERMAL-STORAGE\n   TYPE         = ICE-ON-COIL\n   CAPACITY     = 0.6\n"
                            "   CHARGE-RATE  = 0.06\n   DISCHARGE-RATE = 0.01\n   TANK-UA      = 20\n"
                            "   CHRG-LOOP    = \"CHW Loop\"\n   DCHRG-LOOP   = \"CHW 2\" ..\n";
    const std::string field = "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 300\n"
                              "   NUMBER-OF-BORES = 4\n   CIRCULATION-LOOP = \"CW Loop\" ..\n";
    const std::string limit = "\"Demand Limit\" = LOAD-MANAGEMENT\n   MAX-DEMAND   = 10000 ..\n";
    const struct
    {
        const char* name;
        std::string plant; // in place of Tower 1
        const char* named;
    } cases[] = {
        {"the field", field + kSecondChilled,
            "CIRCULATION-LOOP CHW 2: the first condenser water's GROUND-LOOP-HX did not settle with its chillers' "
            "heat in 1 passes"},
        {"the store", limit + kSecondChilled + ice + kTower,
            "THERMAL-STORAGE Ice Tank: its discharge into the further loop CHW 2 did not settle with that loop's "
            "plant in 1 passes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = officeYear("reference-further-edges", "passes.inp",
            {kFanCoils, conferenceOn("   CHW-LOOP     = \"CHW 2\""), {kTower, c.plant}}, SystemsProblems::fail, false);
        ASSERT_TRUE(run->year.hvac.ok()) << problemsOf(run->year.hvac);
        HvacModel m = run->year.hvac.model;
        ASSERT_EQ(m.settlingPasses, 12);
        m.settlingPasses = 1;
        try {
            simulateHvac(m, run->year.loads, run->year.weather);
            ADD_FAILURE() << "the run did not fail";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace zefsim::engine
