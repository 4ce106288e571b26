// The reference office with a second chilled-water or hot-water loop that
// has machines of its own: read by READ_BDL, translated from the simulation
// data file and run for a year in Boston. Each loop runs on its own machines
// and pumps, serves the systems whose loop it is and keeps its own unmet
// hours.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Parsek32.h"
#include "RoadSupport.h"
#include "Tallex.h"
#include "TestSupport.h"
#include "common/testing/TempDir.h"
#include "engine/HeatExchangers.h"
#include "engine/HvacRun.h"
#include "engine/Loads.h"
#include "engine/LoadsReports.h"
#include "engine/StdBuilding.h"
#include "engine/StdSystems.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {
namespace {

using namespace talvane::road;

const char* const kTower = "\"Tower 1\" = HEAT-REJECTION";
// The floor-2 system's zones (the conference zone is LIKE the office zone).
const std::string kZoneChilled = "   CHW-LOOP     = \"CHW Loop\"\n   TERMINAL-TYPE";

// The systems and plant of the reference office with `edits` translated on
// its year's loads, for inputs the translation refuses.
StdHvac translatedOnItsLoads(const Edits& edits)
{
    return talvane::road::officeYear("reference-loop-plants", "refused.inp", edits, SystemsProblems::keep, false)
        ->year.hvac;
}

// The reference office with `edits`, its year translated and run.
std::unique_ptr<OfficeRun> officeYear(const Edits& edits)
{
    return talvane::road::officeYear("reference-loop-plants", "loops.inp", edits);
}

// A variant's plant year on one line, for the notes: kWh.
void printYear(const char* what, const PlantResults& p)
{
    std::printf("%-44s chillers %7.0f  tower %5.0f  boilers %7.0f  pumps %6.0f  cooled %8.0f  heated %8.0f  "
                "unmet %5d h\n",
        what, p.annualChillerPower / 1000, p.annualTowerFan / 1000, p.annualBoilerFuel / 1000, p.annualPumps / 1000,
        p.annualCooling / 1000, p.annualHeating / 1000, p.unmetHours);
}

// A second chilled-water loop with its own chiller and no system on it: its
// chiller stays off all year and the first loop runs exactly as without it.
// With the floor-2 system's zones on it, its chiller carries the load the
// first loop's carried, and the first loop's chiller stays off.
TEST(LoopPlantsRoad, EachChilledWaterLoopRunsOnItsOwnChiller)
{
    const auto base = officeYear({});
    const auto idle = officeYear({{kTower, kSecondChilled + kTower}});
    const auto loaded = officeYear(
        {{kTower, kSecondChilled + kTower}, {kZoneChilled, "   CHW-LOOP     = \"CHW 2\"\n   TERMINAL-TYPE"}});
    for (const OfficeRun* r : {base.get(), idle.get(), loaded.get()})
        ASSERT_TRUE(r->year.hvac.ok());
    const PlantResults& b = base->results.plant;
    ASSERT_GT(b.annualChillerPower, 0.0);
    printYear("as given", b);
    printYear("CHW 2 idle: first loop", idle->results.plant);
    printYear("CHW 2 idle: CHW 2", idle->results.loopPlants.at(0).plant);
    printYear("floor 2 on CHW 2: first loop", loaded->results.plant);
    printYear("floor 2 on CHW 2: CHW 2", loaded->results.loopPlants.at(0).plant);

    // Idle: the second loop's plant has Chiller 2 alone, serves no system and never runs.
    const HvacModel& im = idle->year.hvac.model;
    ASSERT_EQ(im.loopPlants.size(), 1u);
    EXPECT_EQ(im.loopPlants[0].loop, "CHW 2");
    EXPECT_TRUE(im.loopPlants[0].systems.empty());
    ASSERT_EQ(im.loopPlants[0].plant.chillers.size(), 1u);
    EXPECT_EQ(im.loopPlants[0].plant.chillers[0].name, "Chiller 2");
    ASSERT_EQ(im.plant.chillers.size(), 1u);
    EXPECT_EQ(im.plant.chillers[0].name, "Chiller 1");
    const PlantResults& idleSecond = idle->results.loopPlants.at(0).plant;
    EXPECT_EQ(idleSecond.annualChillerPower, 0.0);
    EXPECT_EQ(idleSecond.annualPumps, 0.0);
    EXPECT_EQ(idleSecond.annualTowerFan, 0.0);
    EXPECT_EQ(idleSecond.chillers.at(0).delivered, 0.0);
    // The first loop as without the second: the same chiller, the same year.
    EXPECT_EQ(idle->results.plant.annualChillerPower, b.annualChillerPower);
    EXPECT_EQ(idle->results.plant.annualCooling, b.annualCooling);
    EXPECT_EQ(idle->results.plant.annualPumps, b.annualPumps);
    EXPECT_NEAR(sum(idle->results.meters.hourly(Fuel::electricity, EndUse::spaceCooling)),
        sum(base->results.meters.hourly(Fuel::electricity, EndUse::spaceCooling)), 1e-6);

    // Loaded: the floor-2 system's chilled water is the second loop's.
    const HvacModel& lm = loaded->year.hvac.model;
    ASSERT_EQ(lm.loopPlants.size(), 1u);
    EXPECT_EQ(lm.loopPlants[0].systems, std::vector<std::string>{"Floor 2 VAV"});
    const LoopPlantResults& second = loaded->results.loopPlants.at(0);
    EXPECT_EQ(sum(loaded->results.chilledWaterDemand), 0.0);
    EXPECT_EQ(loaded->results.plant.annualChillerPower, 0.0);
    EXPECT_EQ(loaded->results.plant.chillers.at(0).delivered, 0.0);
    EXPECT_NEAR(sum(second.demand), sum(base->results.chilledWaterDemand), 1e-6 * sum(second.demand));
    EXPECT_GT(second.plant.chillers.at(0).delivered, 0.0);
    expectBalance(second.plant, second.demand, true, "second loop");
    expectBalance(loaded->results.plant, loaded->results.chilledWaterDemand, true, "first loop");
    // Its chiller, tower and pumps are on the meters.
    const PlantResults& p = second.plant;
    EXPECT_GT(p.annualTowerFan, 0.0);
    EXPECT_GT(p.annualPumps, 0.0);
    EXPECT_NEAR(sum(loaded->results.meters.hourly(Fuel::electricity, EndUse::spaceCooling)) -
            sum(base->results.meters.hourly(Fuel::electricity, EndUse::spaceCooling)),
        p.annualChillerPower - b.annualChillerPower, 1e-6 * b.annualChillerPower + 1e-3);
    EXPECT_EQ(p.unmetHours, 0);

    // The run's own step: the second loop's listing line, and its loop and
    // chiller on the plant reports, read back through Tallex.
    ResultFileSet files;
    Listing listing("two chilled-water loops");
    const std::string out = (loaded->dir.path() / "loops").string();
    const auto failed = addStdHvacRun(
        loaded->file, loaded->building.building, loaded->year.loads, loaded->year.weather, out, files, listing);
    ASSERT_TRUE(failed.empty()) << failed.front();
    std::string error;
    ASSERT_TRUE(files.commit(error)) << error;
    EXPECT_NE(
        listing.text().find("LOOP CHW 2: 0 HOURS WITH A LOAD NOT MET; UNMET CHILLED WATER 0 KWH"), std::string::npos);
    const auto report = [&](int id, const char* component) {
        float v = -1;
        EXPECT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), out.c_str(), id, &v, 1, component, nullptr), 1)
            << id << " " << component;
        return double(v);
    };
    const double cooled = p.chillers.at(0).delivered / 1e3;
    EXPECT_NEAR(report(2318007, "Chiller 2"), cooled, 1e-3 * cooled);
    EXPECT_NEAR(report(2317005, "CHW 2"), sum(p.coolingDemand) / 1e3, 1e-3 * cooled);
}

// What a second loop of a kind cannot run is named.
TEST(LoopPlantsRoad, WhatASecondLoopCannotRunIsNamed)
{
    const std::string noChiller = "\"CHW 2\" = CIRCULATION-LOOP\n   TYPE         = CHW ..\n";
    const struct
    {
        std::vector<std::pair<std::string, std::string>> edits;
        const char* problem;
    } cases[] = {
        {{{kTower, noChiller + kTower}, {kZoneChilled, "   CHW-LOOP     = \"CHW 2\"\n   TERMINAL-TYPE"}},
            "CIRCULATION-LOOP CHW 2: its chilled-water load has no CHILLER whose CHW-LOOP names it."},
        {{{kTower, kSecondChilled + kTower},
             {"   SPACE        = \"Conference\" ..",
                 "   SPACE        = \"Conference\"\n   CHW-LOOP     = \"CHW 2\" .."}},
            "SYSTEM Floor 2 VAV: its CHW-LOOP values name CHW 2 and another loop of its kind"},
    };
    for (const auto& c : cases) {
        const StdHvac h = translatedOnItsLoads(c.edits);
        ASSERT_FALSE(h.ok()) << c.problem;
        expectNamed(h.problems, c.problem, c.problem);
    }
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// The condenser water on its own hours (COOLING-SCHEDULE) and on standby:
// outside its hours the chiller cannot reject its heat, so it stays off and
// the chilled water asked is unmet and counted; on standby its pump runs in
// every hour of the year.
TEST(LoopPlantsRoad, TheCondenserWaterRunsOnItsOwnHours)
{
    const std::string cw = "   TYPE         = CW\n";
    const auto base = officeYear({});
    const auto scheduled =
        officeYear({{cw, cw + "   LOOP-OPERATION = SCHEDULED\n   COOLING-SCHEDULE = \"Occ Sch\"\n"}});
    const auto standby = officeYear({{cw, cw + "   LOOP-OPERATION = STANDBY\n"}});
    ASSERT_TRUE(scheduled->year.hvac.ok() && standby->year.hvac.ok());
    printYear("CW scheduled by Occ Sch", scheduled->results.plant);
    printYear("CW on standby", standby->results.plant);
    const LoopOperation& hours = scheduled->year.hvac.model.plant.condenserWaterOperation;
    ASSERT_EQ(hours.available.size(), 8760u);
    const PlantResults& s = scheduled->results.plant;
    double unmetOutside = 0;
    int offHours = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        const double asked = scheduled->results.chilledWaterDemand[h];
        ASSERT_NEAR(s.coolingDelivered[h] + s.coolingUnmet[h], s.coolingDemand[h], 1e-6 * (1 + asked)) << h;
        if (hours.availableAt(h))
            continue;
        ++offHours;
        ASSERT_EQ(s.chillerPower[h], 0.0) << h;
        ASSERT_EQ(s.coolingDelivered[h], 0.0) << h;
        ASSERT_NEAR(s.coolingUnmet[h], asked, 1e-6 * (1 + asked)) << h;
        unmetOutside += asked;
    }
    EXPECT_GT(offHours, 0);
    EXPECT_GT(unmetOutside, 0.0); // the office asks for cooling outside its occupied hours
    EXPECT_GE(s.coolingUnmetHours, 1);
    EXPECT_LT(s.annualChillerPower, base->results.plant.annualChillerPower);
    // Standby: the condenser pump runs every hour, so the pumps draw more
    // than on demand; the chiller's year is unchanged.
    EXPECT_EQ(standby->results.plant.annualChillerPower, base->results.plant.annualChillerPower);
    EXPECT_GT(standby->results.plant.annualPumps, base->results.plant.annualPumps);
    for (std::size_t h = 0; h < 8760; ++h)
        ASSERT_GT(standby->results.plant.pumpPower[h], 0.0) << h;
}

// A run of the first half year with a second chilled-water loop on standby
// (its pump on in every hour the plant steps through): its plant's hours and
// year's totals, as the first plant's and the meters, are the half year's,
// and its hours zero after it.
TEST(LoopPlantsRoad, AFurtherLoopsPlantKeepsOnlyTheRunPeriodsHours)
{
    std::string second = kSecondChilled;
    const std::string pump = "   LOOP-PUMP    = \"CHW 2 Pump\" ..";
    second.replace(second.find(pump), pump.size(), "   LOOP-PUMP    = \"CHW 2 Pump\"\n   LOOP-OPERATION = STANDBY ..");
    const auto half = officeYear({{"THRU DEC 31 2025", "THRU JUN 30 2025"}, {kTower, second + kTower},
        {kZoneChilled, "   CHW-LOOP     = \"CHW 2\"\n   TERMINAL-TYPE"}});
    ASSERT_TRUE(half->year.hvac.ok());
    ASSERT_EQ(half->results.loopPlants.size(), 1u);
    constexpr std::size_t kFirstOfJuly = 181 * 24;
    const HvacRunResults& r = half->results;
    const LoopPlantResults& l = r.loopPlants[0];
    const auto after = [&](const std::vector<double>& v) {
        return std::accumulate(v.begin() + std::ptrdiff_t(std::min(kFirstOfJuly, v.size())), v.end(), 0.0);
    };
    EXPECT_GT(sum(l.plant.pumpPower), 0.0);
    EXPECT_GT(sum(l.plant.chillerPower), 0.0);
    for (const std::vector<double>* v : {&l.demand, &l.plant.pumpPower, &l.plant.chillerPower, &l.plant.coolingDemand,
             &l.plant.coolingDelivered, &l.plant.towerFanPower, &r.plant.pumpPower})
        EXPECT_EQ(after(*v), 0.0);
    EXPECT_EQ(after(r.meters.electricUse()), 0.0);
    // The year's totals are the run period's too.
    for (const PlantResults* p : {&l.plant, &r.plant}) {
        EXPECT_NEAR(p->annualPumps, sum(p->pumpPower), 1e-9 * sum(p->pumpPower));
        EXPECT_NEAR(p->annualChillerPower, sum(p->chillerPower), 1e-9 * sum(p->chillerPower));
        EXPECT_NEAR(p->annualCooling, sum(p->coolingDelivered), 1e-9 * sum(p->coolingDelivered));
    }
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// A CHW-METER on each chilled-water loop: the second loop, with no chiller,
// buys all its systems' chilled water from its own meter; the first loop's
// chiller carries its own load and buys what it leaves. Two meters on one
// loop are refused.
TEST(LoopPlantsRoad, EachLoopBuysFromTheMeterNamingIt)
{
    const std::string secondLoop = "\"CHW 2\" = CIRCULATION-LOOP\n   TYPE         = CHW ..\n";
    const std::string meters = "\"District CHW\" = CHW-METER\n   CIRCULATION-LOOP = \"CHW Loop\" ..\n"
                               "\"District CHW 2\" = CHW-METER\n   CIRCULATION-LOOP = \"CHW 2\" ..\n";
    const auto r = officeYear(
        {{kTower, secondLoop + meters + kTower}, {kZoneChilled, "   CHW-LOOP     = \"CHW 2\"\n   TERMINAL-TYPE"}});
    ASSERT_TRUE(r->year.hvac.ok());
    const HvacModel& m = r->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 1u);
    EXPECT_TRUE(m.loopPlants[0].plant.purchasedCooling);
    EXPECT_TRUE(m.plant.purchasedCooling);
    const LoopPlantResults& second = r->results.loopPlants.at(0);
    ASSERT_GT(sum(second.demand), 0.0);
    for (std::size_t h = 0; h < 8760; ++h)
        ASSERT_NEAR(second.plant.purchasedCooling[h], second.demand[h], 1e-6 * (1 + second.demand[h])) << h;
    EXPECT_EQ(second.plant.coolingUnmetHours, 0);
    const std::vector<double>& bought = r->results.meters.district(DistrictUtility::chilledWater);
    EXPECT_NEAR(
        sum(bought), second.plant.annualPurchasedCooling + r->results.plant.annualPurchasedCooling, 1e-6 * sum(bought));

    // Two meters on the second loop.
    const StdHvac h = translatedOnItsLoads({{kTower,
        secondLoop +
            "\"A\" = CHW-METER\n   CIRCULATION-LOOP = \"CHW 2\" ..\n"
            "\"B\" = CHW-METER\n   CIRCULATION-LOOP = \"CHW 2\" ..\n" +
            kTower}});
    ASSERT_FALSE(h.ok());
    EXPECT_NE(h.problems.front().find("CHW-METER B: a second CHW-METER serving the loop CHW 2"), std::string::npos)
        << h.problems.front();
    EXPECT_NE(h.problems.front().find("leave CIRCULATION-LOOP out of all but one, or give the other its own loop."),
        std::string::npos)
        << h.problems.front();
}

} // namespace
} // namespace zefsim::engine
namespace zefsim::engine {
namespace {

// A second hot-water loop with its own boiler serving the floor-2 system
// (named by the system's HW-LOOP and ZONE-HW-LOOP, its zones naming none, or
// by its zones' HW-LOOP alone): that boiler burns the gas the first one burnt
// without it, and the first boiler burns none.
TEST(LoopPlantsRoad, EachHotWaterLoopRunsOnItsOwnBoiler)
{
    const std::string secondHot = "\"HW 2 Pump\" = PUMP\n   HEAD         = 40 ..\n"
                                  "\"HW 2\" = CIRCULATION-LOOP\n   TYPE         = HW\n"
                                  "   LOOP-PUMP    = \"HW 2 Pump\" ..\n"
                                  "\"Boiler 2\" = BOILER\n   TYPE         = HW-BOILER\n   HW-LOOP      = \"HW 2\" ..\n";
    const std::string vav = "   ZONE-HEAT-SOURCE = HOT-WATER\n";
    const std::string zoneHot = "   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW Loop\"\n";
    const struct
    {
        const char* what;
        Edits edits;
    } cases[] = {
        {"the system's",
            {{vav, vav + "   HW-LOOP      = \"HW 2\"\n   ZONE-HW-LOOP = \"HW 2\"\n"},
                {zoneHot, "   CHW-LOOP     = \"CHW Loop\"\n"}}},
        {"the zones'", {{zoneHot, "   HW-LOOP      = \"HW 2\"\n   CHW-LOOP     = \"CHW Loop\"\n"}}},
    };
    const auto base = officeYear({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Edits edits{{kTower, secondHot + kTower}};
        edits.insert(edits.end(), c.edits.begin(), c.edits.end());
        const auto moved = officeYear(edits);
        ASSERT_TRUE(moved->year.hvac.ok());
        const HvacModel& m = moved->year.hvac.model;
        ASSERT_EQ(m.loopPlants.size(), 1u);
        EXPECT_EQ(m.loopPlants[0].loop, "HW 2");
        EXPECT_EQ(m.loopPlants[0].systems, std::vector<std::string>{"Floor 2 VAV"});
        ASSERT_EQ(m.loopPlants[0].plant.boilers.size(), 1u);
        EXPECT_EQ(m.loopPlants[0].plant.boilers[0].name, "Boiler 2");
        const LoopPlantResults& second = moved->results.loopPlants.at(0);
        printYear("floor 2 on HW 2: first loop", moved->results.plant);
        printYear("floor 2 on HW 2: HW 2", second.plant);
        EXPECT_EQ(moved->results.plant.annualBoilerFuel, 0.0);
        EXPECT_NEAR(sum(second.demand), sum(base->results.hotWaterDemand), 1e-6 * sum(second.demand));
        EXPECT_NEAR(second.plant.annualBoilerFuel, base->results.plant.annualBoilerFuel,
            1e-6 * base->results.plant.annualBoilerFuel);
        expectBalance(second.plant, second.demand, false, "second hot loop");
        const double gas = sum(base->results.meters.hourly(Fuel::naturalGas, EndUse::spaceHeating));
        EXPECT_NEAR(sum(moved->results.meters.hourly(Fuel::naturalGas, EndUse::spaceHeating)), gas, 1e-6 * gas);
    }
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// A secondary chilled-water loop on its own hours (LOOP-OPERATION SCHEDULED
// by its COOLING-SCHEDULE) beside a primary loop on demand: outside its hours
// the coils on it get nothing, their load is unmet and counted, and its pump
// is off; within them the plant runs as without the schedule.
TEST(LoopPlantsRoad, ASecondaryLoopRunsOnItsOwnHours)
{
    const std::string secondary = "\"CHW Sec Pump\" = PUMP\n   HEAD         = 30 ..\n"
                                  "\"CHW Sec\" = CIRCULATION-LOOP\n   TYPE         = CHW\n"
                                  "   SUBTYPE      = SECONDARY\n   PRIMARY-LOOP = \"CHW Loop\"\n"
                                  "   LOOP-PUMP    = \"CHW Sec Pump\"\n";
    const auto onDemand = officeYear({{kTower, secondary + "   ..\n" + kTower}});
    const auto scheduled = officeYear(
        {{kTower, secondary + "   LOOP-OPERATION = SCHEDULED\n   COOLING-SCHEDULE = \"Occ Sch\" ..\n" + kTower}});
    ASSERT_TRUE(onDemand->year.hvac.ok() && scheduled->year.hvac.ok());
    const CentralPlant& plant = scheduled->year.hvac.model.plant;
    ASSERT_EQ(plant.chilledWaterSecondaryOperation.available.size(), 8760u);
    EXPECT_TRUE(plant.chilledWaterSecondaryOperation.heldOn);
    EXPECT_TRUE(plant.chilledWaterOperation.available.empty()); // the primary keeps its own (every hour)
    ASSERT_GT(plant.chilledWaterSecondaryPump.designFlow, 0.0);
    const PlantResults& s = scheduled->results.plant;
    const PlantResults& d = onDemand->results.plant;
    printYear("CHW secondary on demand", d);
    printYear("CHW secondary scheduled by Occ Sch", s);
    const std::vector<double>& coils = scheduled->results.chilledWaterDemand;
    double unmet = 0, pumpsOff = 0, pumpsOffOnDemand = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(s.coolingDelivered[h] + s.coolingUnmet[h], s.coolingDemand[h], 1e-6 * (1 + coils[h])) << h;
        if (plant.chilledWaterSecondaryOperation.availableAt(h)) {
            ASSERT_NEAR(s.coolingDelivered[h], d.coolingDelivered[h], 1e-6 * (1 + coils[h])) << h;
            continue;
        }
        ASSERT_EQ(s.coolingDelivered[h], 0.0) << h;
        ASSERT_EQ(s.chillerPower[h], 0.0) << h;
        ASSERT_NEAR(s.coolingUnmet[h], coils[h], 1e-6 * (1 + coils[h])) << h;
        unmet += coils[h];
        pumpsOff += s.pumpPower[h];
        pumpsOffOnDemand += d.pumpPower[h];
    }
    EXPECT_GT(unmet, 0.0);
    EXPECT_GT(s.coolingUnmetHours, 0);
    EXPECT_LT(pumpsOff, pumpsOffOnDemand); // no chilled-water pumping outside its hours
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// Two HP systems (floor 2 and the lobby) on one WLHP loop with one bore
// field: the field takes both systems' loop heat summed each hour, and its
// water is one temperature for the loop. A field fed one system's heat
// alone (as if each system had a copy of its own) ends the year elsewhere.
TEST(LoopPlantsRoad, HeatPumpSystemsShareTheirLoopsGroundField)
{
    const std::string vav = "   TYPE         = VAVS\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n";
    const std::string lobby = "\"Lobby PSZ\" = SYSTEM\n   TYPE         = PSZ";
    const std::string boiler = "\"Boiler 1\" = BOILER";
    const auto r = officeYear({{vav, "   TYPE         = HP\n"}, {lobby, "\"Lobby PSZ\" = SYSTEM\n   TYPE         = HP"},
        {boiler,
            "\"WLHP Loop\" = CIRCULATION-LOOP\n   TYPE         = WLHP ..\n"
            "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 250\n"
            "   NUMBER-OF-BORES = 6\n   CIRCULATION-LOOP = \"WLHP Loop\" ..\n" +
                boiler}});
    ASSERT_TRUE(r->year.hvac.ok());
    const HvacModel& m = r->year.hvac.model;
    ASSERT_EQ(m.zonal.size(), 2u);
    ASSERT_EQ(r->results.waterLoopFields.size(), 1u);
    const WaterLoopFieldResults& f = r->results.waterLoopFields[0];
    EXPECT_EQ(f.loop, "WLHP Loop");
    EXPECT_EQ(f.systems.size(), 2u);
    ASSERT_EQ(f.water.size(), 8760u);
    const SystemResults& a = r->results.zonal[0];
    const SystemResults& b = r->results.zonal[1];
    GroundLoopField alone(m.zonal[0].groundLoop);
    double apart = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(f.heat[h], a.loopHeat[h] + b.loopHeat[h], 1e-9 * (1 + std::abs(f.heat[h]))) << h;
        apart = std::max(apart, std::abs(alone.leavingWater(a.loopHeat[h]) - f.water[h]));
        alone.endHour(a.loopHeat[h], &r->year.weather.hours[h]);
    }
    ASSERT_GT(std::abs(sum(b.loopHeat)), 0.0);
    EXPECT_GT(apart, 0.1); // K: the other system's heat moves the shared water
    // Neither system rejects by a fluid cooler or draws hot water: the field takes it all.
    for (const SystemResults* s : {&a, &b}) {
        EXPECT_EQ(sum(s->heatRejectionElectric), 0.0);
        EXPECT_EQ(sum(s->hotWater), 0.0);
    }
    const auto lowHigh = std::ranges::minmax(f.water);
    EXPECT_LT(lowHigh.min, lowHigh.max);
    EXPECT_GT(lowHigh.min, -20.0);
    EXPECT_LT(lowHigh.max, 60.0);
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// A heat-recovery chiller on an HTREC loop that runs on its own hours
// (LOOP-OPERATION SCHEDULED by its HEATING-SCHEDULE): outside them it
// recovers nothing and the boiler makes that heat; within them it recovers as
// on demand. On standby the loop's pump runs in hours nothing is recovered.
TEST(LoopPlantsRoad, TheHeatRecoveryLoopRunsOnItsOwnHours)
{
    const std::string chiller = "\"Chiller 1\" = CHILLER\n   TYPE         = ELEC-HERM-REC\n";
    const auto withLoop = [&](const std::string& operation) {
        // The loop ahead of the chiller that names it.
        return officeYear({{chiller,
            "\"HR Pump\" = PUMP\n   HEAD         = 30 ..\n\"HR Loop\" = CIRCULATION-LOOP\n"
            "   TYPE         = HTREC\n   LOOP-PUMP    = \"HR Pump\"\n" +
                operation +
                "   ..\n\"Chiller 1\" = CHILLER\n   TYPE         = ELEC-HTREC\n   HTREC-LOOP   = \"HR Loop\"\n"}});
    };
    const auto onDemand = withLoop("");
    const auto scheduled = withLoop("   LOOP-OPERATION = SCHEDULED\n   HEATING-SCHEDULE = \"Occ Sch\"\n");
    const auto standby = withLoop("   LOOP-OPERATION = STANDBY\n");
    for (const auto* r : {onDemand.get(), scheduled.get(), standby.get()})
        ASSERT_TRUE(r->year.hvac.ok() && !r->year.hvac.model.plant.chillers.empty());
    const LoopOperation& hours = scheduled->year.hvac.model.plant.heatRecoveryOperation;
    ASSERT_EQ(hours.available.size(), 8760u);
    const PlantResults& d = onDemand->results.plant;
    const PlantResults& s = scheduled->results.plant;
    ASSERT_GT(sum(d.recoveredHeat), 0.0);
    printYear("ELEC-HTREC on HTREC on demand", d);
    printYear("ELEC-HTREC, HTREC scheduled by Occ Sch", s);
    printYear("ELEC-HTREC, HTREC on standby", standby->results.plant);
    double lostRecovery = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(s.heatingDelivered[h] + s.heatingUnmet[h], s.heatingDemand[h], 1e-6 * (1 + s.heatingDemand[h]));
        if (hours.availableAt(h)) {
            ASSERT_NEAR(s.recoveredHeat[h], d.recoveredHeat[h], 1e-6 * (1 + d.recoveredHeat[h])) << h;
            continue;
        }
        ASSERT_EQ(s.recoveredHeat[h], 0.0) << h;
        lostRecovery += d.recoveredHeat[h];
    }
    EXPECT_GT(lostRecovery, 0.0); // the office recovers heat outside its occupied hours on demand
    // The boiler makes up what was not recovered (at its 0.8 efficiency).
    EXPECT_NEAR(s.annualBoilerFuel - d.annualBoilerFuel, lostRecovery / 0.8, 1e-3 * lostRecovery);
    EXPECT_EQ(s.heatingUnmetHours, d.heatingUnmetHours);
    // Standby: the recovery pump in every hour, so more pump energy.
    EXPECT_GT(standby->results.plant.annualPumps, d.annualPumps);
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// The office's rooms drawing hot water by "Occ Sch" from a gas heater on a
// DHW loop that runs 10-15 h only (LOOP-OPERATION SCHEDULED by its
// HEATING-SCHEDULE): the draw outside those hours is unmet and counted, the
// heater still makes up its tank's loss, and the heat it gives plus the
// unmet is the draw plus the loss every hour.
TEST(LoopPlantsRoad, TheDomesticHotWaterLoopRunsOnItsOwnHours)
{
    const std::string schedules = "\"Equip Sch\" = SCHEDULE\n   TYPE = FRACTION\n   THRU DEC 31 \"Equip Week\" ..\n";
    const std::string hours = "\"DHW On Day\" = DAY-SCHEDULE-QV\n   TYPE   = ON/OFF\n"
                              "   VALUES = ( 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1,\n"
                              "              1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 ) ..\n"
                              "\"DHW On Week\" = WEEK-SCHEDULE-QV\n   TYPE          = ON/OFF\n"
                              "   DAY-SCHEDULES = ( \"DHW On Day\", \"DHW On Day\", \"DHW On Day\",\n"
                              "                     \"DHW On Day\", \"DHW On Day\", \"DHW On Day\",\n"
                              "                     \"DHW On Day\", \"DHW On Day\", \"DHW On Day\",\n"
                              "                     \"DHW On Day\" ) ..\n"
                              "\"DHW On\" = SCHEDULE\n   TYPE = ON/OFF\n   THRU DEC 31 \"DHW On Week\" ..\n";
    const std::string equip = "EQUIP-SCHEDULE   = \"Equip Sch\" ..";
    const std::string boiler = "\"Boiler 1\" = BOILER";
    const auto r = officeYear({{schedules, schedules + hours},
        {equip,
            "EQUIP-SCHEDULE   = \"Equip Sch\"\n   SOURCE-TYPE = HOT-WATER\n   SOURCE-POWER = 20000\n"
            "   SOURCE-SCHEDULE = \"Occ Sch\"\n   SOURCE-SENSIBLE = 0.1 .."},
        {boiler,
            "\"DHW Pump\" = PUMP ..\n\"DHW Loop\" = CIRCULATION-LOOP\n   TYPE         = DHW\n"
            "   LOOP-OPERATION = SCHEDULED\n   HEATING-SCHEDULE = \"DHW On\" ..\n"
            "\"DHW Heater\" = DW-HEATER\n   TYPE         = GAS\n   DHW-LOOP     = \"DHW Loop\"\n"
            "   DHW-PUMP     = \"DHW Pump\"\n   TANK-UA      = 10 ..\n" +
                boiler}});
    ASSERT_TRUE(r->year.hvac.ok());
    ASSERT_EQ(r->year.hvac.model.waterHeaters.size(), 1u);
    const DomesticWaterHeater& heater = r->year.hvac.model.waterHeaters[0];
    ASSERT_EQ(heater.operation.available.size(), 8760u);
    EXPECT_TRUE(heater.operation.heldOn);
    const DomesticWaterResults& w = r->results.waterHeaters.at(0);
    double unmetOutside = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        const double asked = heater.demand[h] + w.tankLoss[h];
        ASSERT_NEAR(w.heat[h] + w.unmet[h], asked, 1e-6 * (1 + asked)) << h;
        if (heater.operation.availableAt(h)) {
            ASSERT_GT(w.pumpElectric[h], 0.0) << h; // held on: the pump runs every hour of the loop's
            continue;
        }
        ASSERT_EQ(w.pumpElectric[h], 0.0) << h;
        ASSERT_NEAR(w.heat[h], std::min(w.tankLoss[h], heater.capacity), 1e-9) << h;
        unmetOutside += w.unmet[h];
    }
    EXPECT_GT(unmetOutside, 0.0); // the rooms draw outside 10-15 h
    EXPECT_NE(waterHeaterUnmetLine(r->results.waterHeaters).find("HOURS WITH A LOAD NOT MET"), std::string::npos);
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// The floor-2 system as water-loop heat pumps whose WLHP loop runs on its
// PUMP-SCHEDULE ("Occ Sch", LOOP-OPERATION SCHEDULED): outside its hours the
// units' compressors do not run (no loop heat, no compressor power, the
// zones' load unmet) and the loop's pump is off; within them it runs every
// hour (held on). On standby the pump runs all year. COOLING-SCHEDULE on
// the loop is refused by name.
TEST(LoopPlantsRoad, TheWaterLoopOfTheHeatPumpsRunsOnItsOwnHours)
{
    const std::string vav = "   TYPE         = VAVS\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n";
    const std::string boiler = "\"Boiler 1\" = BOILER";
    const auto withLoop = [&](const std::string& operation) {
        return officeYear({{vav, "   TYPE         = HP\n"},
            {boiler,
                "\"WLHP Pump\" = PUMP ..\n\"WLHP Loop\" = CIRCULATION-LOOP\n   TYPE         = WLHP\n"
                "   LOOP-PUMP    = \"WLHP Pump\"\n" +
                    operation + "   ..\n" + boiler}});
    };
    const auto onDemand = withLoop("");
    const auto scheduled = withLoop("   LOOP-OPERATION = SCHEDULED\n   PUMP-SCHEDULE = \"Occ Sch\"\n");
    const auto standby = withLoop("   LOOP-OPERATION = STANDBY\n");
    for (const auto* r : {onDemand.get(), scheduled.get(), standby.get()})
        ASSERT_TRUE(r->year.hvac.ok() && r->year.hvac.model.zonal.size() == 1);
    const ZonalSystem& z = scheduled->year.hvac.model.zonal[0];
    ASSERT_EQ(z.loopHours.size(), 8760u);
    ASSERT_GT(z.loopPumpPower, 0.0);
    const SystemResults& s = scheduled->results.zonal[0];
    const SystemResults& d = onDemand->results.zonal[0];
    double unmetOff = 0, loopHeatOff = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        if (z.loopHours[h]) {
            ASSERT_EQ(s.pumpElectric[h], z.loopPumpPower) << h;
            continue;
        }
        ASSERT_EQ(s.loopHeat[h], 0.0) << h;
        ASSERT_EQ(s.coolingElectric[h], 0.0) << h;
        ASSERT_EQ(s.pumpElectric[h], 0.0) << h;
        unmetOff += std::abs(s.unmet[h]);
        loopHeatOff += std::abs(d.loopHeat[h]);
    }
    EXPECT_GT(loopHeatOff, 0.0); // on demand the units run outside those hours
    EXPECT_GT(unmetOff, 0.0);
    EXPECT_GT(s.unmetHours, d.unmetHours);
    for (std::size_t h = 0; h < 8760; ++h)
        ASSERT_EQ(standby->results.zonal[0].pumpElectric[h], z.loopPumpPower) << h;

    const StdHvac h = translatedOnItsLoads({{vav, "   TYPE         = HP\n"},
        {boiler,
            "\"WLHP Loop\" = CIRCULATION-LOOP\n   TYPE         = WLHP\n   COOLING-SCHEDULE = \"Occ Sch\"\n"
            "   DESIGN-HEAT-T = 90\n   DESIGN-COOL-T = 60 ..\n" +
                boiler}});
    ASSERT_FALSE(h.ok());
    EXPECT_NE(h.problems.front().find("CIRCULATION-LOOP WLHP Loop: its DESIGN-HEAT-T (the water's least, the "
                                      "boiler's set point) must be below its DESIGN-COOL-T"),
        std::string::npos)
        << h.problems.front();
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// A second chilled-water loop whose chiller names a second condenser loop:
// that loop's pump is the second plant's condenser pump, and the first
// condenser loop keeps its own (a later CW loop's pump no longer takes its
// place).
TEST(LoopPlantsRoad, AFurtherLoopsChillersUseTheirOwnCondenserLoopsPump)
{
    const std::string secondCondenser = "\"CW 2 Pump\" = PUMP\n   HEAD         = 50 ..\n"
                                        "\"CW 2\" = CIRCULATION-LOOP\n   TYPE         = CW\n"
                                        "   LOOP-PUMP    = \"CW 2 Pump\" ..\n";
    std::string second = kSecondChilled;
    second.replace(second.find("\"CW Loop\""), 9, "\"CW 2\"");
    const auto r = officeYear(
        {{kTower, secondCondenser + second + kTower}, {kZoneChilled, "   CHW-LOOP     = \"CHW 2\"\n   TERMINAL-TYPE"}});
    ASSERT_TRUE(r->year.hvac.ok());
    const HvacModel& m = r->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 1u);
    const Pump& own = m.loopPlants[0].plant.condenserPump;
    EXPECT_EQ(own.name, "CW 2 Pump");
    EXPECT_NEAR(own.head, 50 * 0.3048, 1e-6);
    EXPECT_GT(own.designFlow, 0.0); // sized on its chiller's heat
    EXPECT_EQ(m.plant.condenserPump.name, "CW Pump");
    EXPECT_EQ(m.plant.condenserLoop, "CW Loop");
    EXPECT_GT(r->results.loopPlants.at(0).plant.annualPumps, 0.0);
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// The floor-2 system made water-loop heat pumps on a WLHP loop (its text).
const std::string kFloorVav = "   TYPE         = VAVS\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n";
const std::string kBoilerLine = "\"Boiler 1\" = BOILER";

// With `curves`, the units' EIR follows the water: cooling 0.2 + 0.01 per F
// of the water (1.05 at 85 F), heating 1.6 - 0.01 per F (1 at 60 F).
std::unique_ptr<OfficeRun> heatPumpsOnLoop(
    const std::string& loopKeywords, const std::string& more = "", bool curves = false)
{
    const std::string system = "\"Floor 2 VAV\" = SYSTEM";
    return officeYear({{system,
                           curves ? "\"WLHP Cool\" = CURVE-FIT\n   TYPE = BI-QUADRATIC-T\n"
                                    "   COEFFICIENTS = ( 0.2, 0, 0, 0.01, 0, 0 ) ..\n"
                                    "\"WLHP Heat\" = CURVE-FIT\n   TYPE = QUADRATIC-T\n"
                                    "   COEFFICIENTS = ( 1.6, -0.01, 0 ) ..\n" +
                                   system
                                  : system},
        {kFloorVav,
            curves ? "   TYPE         = HP\n   COOL-EIR-FT = \"WLHP Cool\"\n   HEAT-EIR-FT = \"WLHP Heat\"\n"
                   : "   TYPE         = HP\n"},
        {kBoilerLine,
            "\"WLHP Loop\" = CIRCULATION-LOOP\n   TYPE         = WLHP\n" + loopKeywords + "   ..\n" + more +
                kBoilerLine}});
}

// Each compressor's electric input per unit of cooling follows its own
// condenser: a water-loop heat pump's the loop's water it sees, a packaged
// terminal unit's the outdoor air. Given no COOL-EIR-FT the ratio is the
// rated one, 1 % higher a degree F (1.8 % a kelvin) above the rating point
// (29.4 C water, 35 C air) and as much lower below it, down to 0.7 of it:
// in every hour of cooling, electric / coil total = EIR (1 + 0.018 (t - t0)).
TEST(LoopPlantsRoad, EachCompressorsEfficiencyFollowsItsOwnCondenser)
{
    const auto heatPumps = heatPumpsOnLoop("   COOLING-SCHEDULE = \"Occ Sch\"\n   HEATING-SCHEDULE = \"Occ Sch\"\n");
    const auto terminals = officeYear({{kFloorVav, "   TYPE         = PTGSD\n"}});
    struct Unit
    {
        const char* what;
        const OfficeRun* run;
        double rated; // C, the condenser's rating point
    };
    for (const Unit& u : {Unit{"HP", heatPumps.get(), 29.4}, Unit{"PTGSD", terminals.get(), 35.0}}) {
        ASSERT_TRUE(u.run->year.hvac.ok()) << u.what;
        ASSERT_EQ(u.run->year.hvac.model.zonal.size(), 1u) << u.what;
        const ZonalSystem& z = u.run->year.hvac.model.zonal[0];
        const SystemResults& s = u.run->results.zonal[0];
        const double eir = z.units.at(0).coolingCoil.ratedEir;
        std::vector<double> condenser(8760);
        if (u.run == heatPumps.get()) {
            ASSERT_EQ(u.run->results.waterLoops.size(), 1u);
            const WaterLoopResults& l = u.run->results.waterLoops[0];
            condenser = l.seen.size() == 8760 ? l.seen : l.hours.water;
        } else {
            for (std::size_t h = 0; h < 8760; ++h)
                condenser[h] = u.run->year.weather.hours[h].dryBulb;
        }
        ASSERT_EQ(condenser.size(), 8760u) << u.what;
        int hours = 0, warm = 0, cool = 0;
        double lo = 1e9, hi = -1e9;
        for (std::size_t h = 0; h < 8760; ++h) {
            if (s.coolingCoilTotal[h] < 1.0)
                continue;
            ++hours;
            const double t = condenser[h];
            warm += t > u.rated + 1.0;
            cool += t < u.rated - 1.0;
            const double factor = std::max(0.7, 1.0 + 0.018 * (t - u.rated));
            lo = std::min(lo, factor), hi = std::max(hi, factor);
            ASSERT_NEAR(s.coolingElectric[h] / s.coolingCoilTotal[h], eir * factor, 1e-4 * eir)
                << u.what << " hour " << h << " condenser " << t << " C";
        }
        std::printf("%s: %d hours of cooling, condenser %d above and %d below its rating, EIR x %.3f .. %.3f; "
                    "cooling electric %.0f kWh, coil total %.0f kWh\n",
            u.what, hours, warm, cool, lo, hi, sum(s.coolingElectric) / 1000, sum(s.coolingCoilTotal) / 1000);
        EXPECT_GT(hours, 100) << u.what;
        EXPECT_GT(cool, 10) << u.what; // the hand check reaches off the rating point
    }
}

// A WLHP loop whose cooler and boiler run in the occupied hours only floats
// outside them: every hour its water changes by the heat it keeps (the
// units' less the cooler's, plus the boiler's, less what a limit could not
// hold), the cooler and boiler spend nothing outside their hours, the
// systems carry the cooler's fan and ask the boiler's heat, the units stop
// in the hours the water is at a limit, and the hours outside the band are
// counted and listed.
TEST(LoopPlantsRoad, TheWaterLoopFloatsOutsideItsCoolersAndBoilersHours)
{
    const auto fixed = heatPumpsOnLoop("");
    const auto floating = heatPumpsOnLoop("   COOLING-SCHEDULE = \"Occ Sch\"\n   HEATING-SCHEDULE = \"Occ Sch\"\n");
    for (const auto* r : {fixed.get(), floating.get()})
        ASSERT_TRUE(r->year.hvac.ok() && r->year.hvac.model.zonal.size() == 1)
            << (r->year.hvac.problems.empty() ? "" : r->year.hvac.problems.front());
    EXPECT_TRUE(fixed->results.waterLoops.empty());
    const ZonalSystem& z = floating->year.hvac.model.zonal[0];
    ASSERT_TRUE(z.loopBand);
    const WaterLoopBand& band = *z.loopBand;
    EXPECT_NEAR(band.low, (60.0 - 32) / 1.8, 1e-4);
    EXPECT_NEAR(band.high, (90.0 - 32) / 1.8, 1e-4);
    ASSERT_EQ(band.coolerHours.size(), 8760u);
    ASSERT_GT(band.mass, 0.0);
    ASSERT_EQ(floating->results.waterLoops.size(), 1u);
    const WaterLoopResults& l = floating->results.waterLoops[0];
    ASSERT_TRUE(l.floating);
    EXPECT_EQ(l.loop, "WLHP Loop");
    const FloatingLoopHours& f = l.hours;
    const SystemResults& s = floating->results.zonal[0];
    const double wattsPerKelvin = band.mass * 4186.0 / 3600.0;
    double cooler = 0, boiler = 0, hotWater = 0, spentOff = 0, stoppedCooling = 0;
    int stopped = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        const double next = h + 1 < 8760 ? f.water[h + 1] : f.endWater;
        ASSERT_NEAR((next - f.water[h]) * wattsPerKelvin, l.heat[h] - f.cooler[h] + f.boiler[h] - f.spilled[h],
            1e-6 * (1 + std::abs(l.heat[h])))
            << h;
        ASSERT_EQ(l.heat[h], s.loopHeat[h]) << h;
        ASSERT_NEAR(s.heatRejectionElectric[h], z.loopCoolerEir * f.cooler[h], 1e-9 * (1 + f.cooler[h])) << h;
        if (!band.coolerHours[h])
            spentOff += f.cooler[h];
        if (!band.boilerHours[h])
            spentOff += f.boiler[h];
        cooler += f.cooler[h];
        boiler += f.boiler[h];
        hotWater += s.hotWater[h];
        if (l.unitsStopped.size() > h && (l.unitsStopped[h] & 1)) {
            ++stopped;
            stoppedCooling += s.coolingElectric[h];
        }
    }
    EXPECT_EQ(spentOff, 0.0);
    EXPECT_GT(cooler, 0.0);
    EXPECT_GT(boiler, 0.0);
    EXPECT_NEAR(hotWater, boiler, 1e-6 * boiler); // the boiler's heat is the plant's hot water
    EXPECT_EQ(stoppedCooling, 0.0);
    EXPECT_GT(f.outsideBandHours, 0);
    EXPECT_NE(waterLoopLine(l).find(
                  "WATER LOOP WLHP Loop: " + std::to_string(f.outsideBandHours) + " HOURS OUTSIDE ITS BAND"),
        std::string::npos);
    // The run's own step lists it.
    ResultFileSet files;
    Listing listing("a floating water loop");
    const auto failed = addStdHvacRun(floating->file, floating->building.building, floating->year.loads,
        floating->year.weather, (floating->dir.path() / "floating").string(), files, listing);
    ASSERT_TRUE(failed.empty()) << failed.front();
    EXPECT_NE(listing.text().find(waterLoopLine(l)), std::string::npos) << listing.text();
    const SystemResults& d = fixed->results.zonal[0];
    double spilled = 0;
    for (double w : f.spilled)
        spilled += std::abs(w);
    std::printf("WLHP loop, Boston year (kWh): fixed: cooling %.0f heating %.0f cooler %.0f hot water %.0f unmet h %d\n"
                "  floating, cooler and boiler by Occ Sch: cooling %.0f heating %.0f cooler %.0f hot water %.0f "
                "unmet h %d; outside band %d h, units stopped %d h, passes %d, water %.1f..%.1f C, past limits %.1f\n",
        sum(d.coolingElectric) / 1000, sum(d.heatingElectric) / 1000, sum(d.heatRejectionElectric) / 1000,
        sum(d.hotWater) / 1000, d.unmetHours, sum(s.coolingElectric) / 1000, sum(s.heatingElectric) / 1000,
        sum(s.heatRejectionElectric) / 1000, hotWater / 1000, s.unmetHours, f.outsideBandHours, stopped, l.passes,
        std::ranges::min(f.water), std::ranges::max(f.water), spilled / 1000);
    EXPECT_GE(s.unmetHours, d.unmetHours);
}

// Heat pumps on a ground field see the field's water: the units run again
// on the water the field leaves, until the passes agree; the year's loop
// balance holds (the field took the units' heat, every hour) and the field's
// water is the one the units saw.
TEST(LoopPlantsRoad, TheHeatPumpsSeeTheirGroundFieldsWater)
{
    const std::string field = "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 250\n"
                              "   NUMBER-OF-BORES = 6\n   CIRCULATION-LOOP = \"WLHP Loop\" ..\n";
    const auto fixed = heatPumpsOnLoop("", "", true);
    const auto onField = heatPumpsOnLoop("", field, true);
    ASSERT_TRUE(onField->year.hvac.ok());
    ASSERT_EQ(onField->results.waterLoops.size(), 1u);
    const WaterLoopResults& l = onField->results.waterLoops[0];
    EXPECT_FALSE(l.floating);
    EXPECT_GE(l.passes, 2);
    ASSERT_EQ(onField->results.waterLoopFields.size(), 1u);
    const WaterLoopFieldResults& f = onField->results.waterLoopFields[0];
    const SystemResults& s = onField->results.zonal[0];
    ASSERT_EQ(l.seen.size(), 8760u);
    double apart = 0, heat = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(f.heat[h], s.loopHeat[h], 1e-9 * (1 + std::abs(s.loopHeat[h]))) << h;
        apart = std::max(apart, std::abs(f.water[h] - l.seen[h]));
        heat += s.loopHeat[h];
    }
    EXPECT_LT(apart, 0.5); // K: the water the units saw is the field's
    const SystemResults& d = fixed->results.zonal[0];
    std::printf("WLHP on a 6-bore field, Boston year (kWh): fixed 29.4/15.6 C: cooling %.0f heating %.0f; "
                "on the field's water: cooling %.0f heating %.0f; field heat %.0f; water %.1f..%.1f C; passes %d\n",
        sum(d.coolingElectric) / 1000, sum(d.heatingElectric) / 1000, sum(s.coolingElectric) / 1000,
        sum(s.heatingElectric) / 1000, heat / 1000, std::ranges::min(f.water), std::ranges::max(f.water), l.passes);
    // The field's water is below the fixed 29.4 C all summer: the units
    // cool for less; colder than the fixed 15.6 C in winter: they heat for more.
    EXPECT_LT(std::ranges::max(f.water), kLoopCoolingTemperature);
    EXPECT_LT(std::ranges::min(f.water), kLoopHeatingTemperature);
    EXPECT_LT(sum(s.coolingElectric), sum(d.coolingElectric));
    EXPECT_GT(sum(s.heatingElectric), sum(d.heatingElectric));
}

// A field beside a fluid cooler on the loop: the field takes what it can
// without its water leaving above the loop's DESIGN-COOL-T (75 F here), the
// cooler the rest, drawing at its ratio in the heat pumps' systems. Every
// hour the units' heat is the field's plus the cooler's.
TEST(LoopPlantsRoad, AGroundFieldBesideTheLoopsCoolerLeavesItWhatWouldWarmTheLoopPastItsDesign)
{
    const std::string field = "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 250\n"
                              "   NUMBER-OF-BORES = 6\n   CIRCULATION-LOOP = \"WLHP Loop\" ..\n"
                              "\"Loop Cooler\" = HEAT-REJECTION\n   TYPE         = FLUID-COOLER\n"
                              "   CW-LOOP      = \"WLHP Loop\"\n   ELEC-INPUT-RATIO = 0.03 ..\n";
    const auto r = heatPumpsOnLoop("   DESIGN-COOL-T = 75\n", field, true);
    ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
    const ZonalSystem& z = r->year.hvac.model.zonal.at(0);
    const double limit = (75.0 - 32) / 1.8;
    EXPECT_NEAR(z.loopFieldCoolerAbove, limit, 1e-4);
    ASSERT_EQ(r->results.waterLoopFields.size(), 1u);
    const WaterLoopFieldResults& f = r->results.waterLoopFields[0];
    ASSERT_EQ(f.cooler.size(), 8760u);
    const SystemResults& s = r->results.zonal[0];
    double cooler = 0, ground = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(f.heat[h] + f.cooler[h], s.loopHeat[h], 1e-6 * (1 + std::abs(s.loopHeat[h]))) << h;
        ASSERT_GE(f.cooler[h], 0.0) << h;
        if (f.cooler[h] > 0 && f.heat[h] > 0) {
            ASSERT_NEAR(f.water[h], limit, 1e-6) << h; // the field up to the limit, the cooler past it
        }
        ASSERT_NEAR(s.heatRejectionElectric[h], z.loopCoolerEir * f.cooler[h], 1e-9 * (1 + f.cooler[h])) << h;
        ASSERT_EQ(s.hotWater[h], 0.0) << h; // the field gives what the units draw
        cooler += f.cooler[h];
        ground += f.heat[h];
    }
    EXPECT_GT(cooler, 0.0);
    EXPECT_GT(ground, 0.0);
    EXPECT_LT(std::ranges::max(f.water), limit + 1.0); // held near the limit, not the field-only summer's
    std::printf("WLHP on a 6-bore field beside a fluid cooler above 75 F, Boston year (kWh): field %.0f, cooler %.0f, "
                "cooler fan %.0f; water %.1f..%.1f C\n",
        ground / 1000, cooler / 1000, sum(s.heatRejectionElectric) / 1000, std::ranges::min(f.water),
        std::ranges::max(f.water));
}

// A field on a loop whose COOLING- and HEATING-SCHEDULE give its hours: the
// field runs only in them (when the units reject in the cooling hours, draw
// in the heating hours); outside them the loop floats, its water changing
// by the heat it keeps, and the units stop at its limits. Every hour the
// units' heat is the field's, or the water's change, or what a limit could
// not hold.
TEST(LoopPlantsRoad, AGroundFieldRunsInItsLoopsScheduledHoursAndTheLoopFloatsOutside)
{
    const std::string field = "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 250\n"
                              "   NUMBER-OF-BORES = 6\n   CIRCULATION-LOOP = \"WLHP Loop\" ..\n";
    const auto r =
        heatPumpsOnLoop("   COOLING-SCHEDULE = \"Occ Sch\"\n   HEATING-SCHEDULE = \"Occ Sch\"\n", field, true);
    ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
    const ZonalSystem& z = r->year.hvac.model.zonal.at(0);
    ASSERT_TRUE(z.loopBand && z.groundLoop.present());
    const WaterLoopBand& band = *z.loopBand;
    ASSERT_EQ(band.coolerHours.size(), 8760u);
    EXPECT_TRUE(r->results.waterLoopFields.empty()); // the field is its floating loop's
    ASSERT_EQ(r->results.waterLoops.size(), 1u);
    const WaterLoopResults& l = r->results.waterLoops[0];
    ASSERT_TRUE(l.floating);
    const FloatingLoopHours& f = l.hours;
    ASSERT_EQ(f.field.size(), 8760u);
    const SystemResults& s = r->results.zonal[0];
    const double wattsPerKelvin = band.mass * 4186.0 / 3600.0;
    double rejected = 0, drawn = 0, floated = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_EQ(l.heat[h], s.loopHeat[h]) << h;
        ASSERT_EQ(f.cooler[h] + f.boiler[h], 0.0) << h; // no cooler or boiler but the field
        ASSERT_EQ(s.heatRejectionElectric[h], 0.0) << h;
        ASSERT_EQ(s.hotWater[h], 0.0) << h;
        // The units' heat is the field's, or the water's, or past a limit.
        const double next = h + 1 < 8760 ? f.water[h + 1] : f.endWater;
        ASSERT_NEAR((next - f.water[h]) * wattsPerKelvin, l.heat[h] - f.field[h] - f.spilled[h],
            1e-6 * (1 + std::abs(l.heat[h])))
            << h;
        if (f.field[h] != 0) {
            // Only in the hours the schedules give the field the units' side.
            ASSERT_TRUE(l.heat[h] > 0 ? band.coolerHours[h] : band.boilerHours[h]) << h;
            (f.field[h] > 0 ? rejected : drawn) += std::abs(f.field[h]);
            continue;
        }
        ASSERT_EQ(f.field[h], 0.0) << h;
        floated += std::abs(l.heat[h]);
        if (l.unitsStopped.size() > h && (l.unitsStopped[h] & 1)) { // stopped in the pass they ran
            ASSERT_EQ(s.coolingElectric[h], 0.0) << h;
        }
    }
    EXPECT_GT(rejected, 0.0);
    EXPECT_GT(drawn, 0.0);
    EXPECT_GT(floated, 0.0);
    char taken[64];
    std::snprintf(taken, sizeof taken, "GROUND FIELD TOOK %.0f KWH", rejected / 1000);
    EXPECT_NE(waterLoopLine(l).find(taken), std::string::npos) << waterLoopLine(l);
    std::printf("WLHP on a 6-bore field by Occ Sch, Boston year (kWh): field took %.0f gave %.0f; floated %.0f; "
                "outside band %d h; water %.1f..%.1f C; unmet h %d; passes %d\n",
        rejected / 1000, drawn / 1000, floated / 1000, f.outsideBandHours, std::ranges::min(f.water),
        std::ranges::max(f.water), s.unmetHours, l.passes);
}

// The field beside a fluid cooler on a loop scheduled by "Occ Sch"
// (DESIGN-COOL-T 75 F): in the field's hours the field goes first, as far
// as its water leaving at 75 F, the cooler the rest, the water ending those
// hours at the limit; the cooler runs in the COOLING-SCHEDULE's hours only,
// its fan at its ratio in the heat pumps' system. Every hour the units' heat
// is the field's, the cooler's, the water's change or what a limit could
// not hold; the field's hours are those of the field alone.
TEST(LoopPlantsRoad, AGroundFieldInItsScheduledHoursGoesFirstAndTheCoolerBesideItTakesTheRest)
{
    const std::string field = "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 250\n"
                              "   NUMBER-OF-BORES = 6\n   CIRCULATION-LOOP = \"WLHP Loop\" ..\n"
                              "\"Loop Cooler\" = HEAT-REJECTION\n   TYPE         = FLUID-COOLER\n"
                              "   CW-LOOP      = \"WLHP Loop\"\n   ELEC-INPUT-RATIO = 0.03 ..\n";
    const auto r = heatPumpsOnLoop(
        "   DESIGN-COOL-T = 75\n   COOLING-SCHEDULE = \"Occ Sch\"\n   HEATING-SCHEDULE = \"Occ Sch\"\n", field, true);
    ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
    const ZonalSystem& z = r->year.hvac.model.zonal.at(0);
    ASSERT_TRUE(z.loopBand && z.groundLoop.present());
    const double limit = (75.0 - 32) / 1.8;
    EXPECT_NEAR(z.loopFieldCoolerAbove, limit, 1e-4);
    EXPECT_TRUE(r->results.waterLoopFields.empty());
    ASSERT_EQ(r->results.waterLoops.size(), 1u);
    const WaterLoopResults& l = r->results.waterLoops[0];
    const FloatingLoopHours& f = l.hours;
    const WaterLoopBand& band = *z.loopBand;
    ASSERT_EQ(f.field.size(), 8760u);
    const SystemResults& s = r->results.zonal[0];
    const double wattsPerKelvin = band.mass * 4186.0 / 3600.0;
    double cooler = 0, ground = 0;
    int both = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        const double next = h + 1 < 8760 ? f.water[h + 1] : f.endWater;
        ASSERT_NEAR((next - f.water[h]) * wattsPerKelvin, l.heat[h] - f.field[h] - f.cooler[h] - f.spilled[h],
            1e-6 * (1 + std::abs(l.heat[h])))
            << h;
        ASSERT_GE(f.cooler[h], 0.0) << h;
        ASSERT_EQ(f.boiler[h], 0.0) << h;
        if (f.field[h] != 0) {
            ASSERT_TRUE(l.heat[h] > 0 ? band.coolerHours[h] : band.boilerHours[h]) << h;
        }
        if (f.cooler[h] > 0) {
            ASSERT_TRUE(band.coolerHours[h]) << h;
            ASSERT_NEAR(next, limit, 1e-6) << h;
            both += f.field[h] > 0;
        }
        ASSERT_NEAR(s.heatRejectionElectric[h], z.loopCoolerEir * f.cooler[h], 1e-9 * (1 + f.cooler[h])) << h;
        cooler += f.cooler[h];
        ground += std::max(0.0, f.field[h]);
    }
    EXPECT_GT(both, 0);
    EXPECT_GT(ground, cooler);
    EXPECT_NE(waterLoopLine(l).find("; ITS COOLER "), std::string::npos) << waterLoopLine(l);
    std::printf("WLHP on a 6-bore field by Occ Sch beside a fluid cooler above 75 F, Boston year (kWh): field took "
                "%.0f, cooler %.0f (%d hours with the field), fan %.0f; water %.1f..%.1f C; unmet h %d\n",
        ground / 1000, cooler / 1000, both, sum(s.heatRejectionElectric) / 1000, std::ranges::min(f.water),
        std::ranges::max(f.water), s.unmetHours);
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

const ZonalSystem* zonalNamed(const HvacModel& m, const std::string& name)
{
    const auto it = std::ranges::find(m.zonal, name, &ZonalSystem::name);
    return it == m.zonal.end() ? nullptr : &*it;
}

// The floor-2 heat pumps on "WLHP 2" (their CW-LOOP) and the lobby's, naming
// none, on the first WLHP loop; `second`: that loop and what goes with it.
std::unique_ptr<OfficeRun> twoWaterLoops(const std::string& second)
{
    const std::string lobby = "\"Lobby PSZ\" = SYSTEM\n   TYPE         = PSZ";
    return officeYear({{kFloorVav, "   TYPE         = HP\n   CW-LOOP      = \"WLHP 2\"\n"},
        {lobby, "\"Lobby PSZ\" = SYSTEM\n   TYPE         = HP"},
        {kBoilerLine, "\"WLHP Loop\" = CIRCULATION-LOOP\n   TYPE         = WLHP ..\n" + second + kBoilerLine}});
}

// Two WLHP loops: the floor-2 heat pumps name "WLHP 2" (their CW-LOOP),
// scheduled by "Occ Sch", with a pump of its own; the lobby's name none and
// are on the first loop, on demand. Each system runs on its own loop's
// hours and pump: the floor's units put nothing into their loop and draw no
// compressor power outside its hours, the lobby's run in every hour they
// are asked.
TEST(LoopPlantsRoad, TwoWaterLoopsRunEachOnItsOwnHours)
{
    const auto r =
        twoWaterLoops("\"WLHP 2 Pump\" = PUMP\n   HEAD         = 100 ..\n"
                      "\"WLHP 2\" = CIRCULATION-LOOP\n   TYPE         = WLHP\n   LOOP-OPERATION = SCHEDULED\n"
                      "   PUMP-SCHEDULE = \"Occ Sch\"\n   LOOP-PUMP    = \"WLHP 2 Pump\" ..\n");
    ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
    const HvacModel& m = r->year.hvac.model;
    const ZonalSystem* floor = zonalNamed(m, "Floor 2 VAV");
    const ZonalSystem* lobbyHp = zonalNamed(m, "Lobby PSZ");
    ASSERT_TRUE(floor && lobbyHp);
    EXPECT_EQ(floor->loopName, "WLHP 2");
    EXPECT_EQ(lobbyHp->loopName, "WLHP Loop");
    ASSERT_EQ(floor->loopHours.size(), 8760u);
    EXPECT_TRUE(floor->loopHeldOn);
    EXPECT_TRUE(lobbyHp->loopHours.empty());
    // Each loop's own pump: the second's 100 ft, the first's left to the engine's 60 ft.
    EXPECT_NEAR(floor->loopHead, 100 * 0.3048, 1e-6);
    EXPECT_NEAR(lobbyHp->loopHead, 60 * 0.3048, 1e-6);
    const SystemResults& f = r->results.zonal[std::size_t(floor - m.zonal.data())];
    const SystemResults& l = r->results.zonal[std::size_t(lobbyHp - m.zonal.data())];
    int off = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        if (floor->loopHours[h]) {
            ASSERT_GT(f.pumpElectric[h], 0.0) << h; // held on in its hours
            continue;
        }
        ++off;
        ASSERT_EQ(f.loopHeat[h], 0.0) << h;
        ASSERT_EQ(f.coolingElectric[h], 0.0) << h;
        ASSERT_EQ(f.pumpElectric[h], 0.0) << h;
    }
    EXPECT_GT(off, 0);
    // The lobby's loop runs outside the floor's hours too.
    double lobbyOutside = 0;
    for (std::size_t h = 0; h < 8760; ++h)
        if (!floor->loopHours[h])
            lobbyOutside += std::abs(l.loopHeat[h]);
    EXPECT_GT(lobbyOutside, 0.0);
}

// A ground field on the second WLHP loop serves that loop's systems only:
// the lobby's heat pumps, on the first loop, keep its fixed water and their
// own cooler.
TEST(LoopPlantsRoad, AGroundFieldServesTheSystemsOfItsOwnLoop)
{
    const auto r = twoWaterLoops("\"WLHP 2\" = CIRCULATION-LOOP\n   TYPE         = WLHP ..\n"
                                 "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 250\n"
                                 "   NUMBER-OF-BORES = 6\n   CIRCULATION-LOOP = \"WLHP 2\" ..\n");
    ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
    const HvacModel& m = r->year.hvac.model;
    const ZonalSystem* floor = zonalNamed(m, "Floor 2 VAV");
    const ZonalSystem* lobbyHp = zonalNamed(m, "Lobby PSZ");
    ASSERT_TRUE(floor && lobbyHp);
    EXPECT_TRUE(floor->groundLoop.present());
    EXPECT_FALSE(lobbyHp->groundLoop.present());
    ASSERT_EQ(r->results.waterLoopFields.size(), 1u);
    EXPECT_EQ(r->results.waterLoopFields[0].loop, "WLHP 2");
    EXPECT_EQ(r->results.waterLoopFields[0].systems, std::vector<std::string>{"Floor 2 VAV"});
    const SystemResults& l = r->results.zonal[std::size_t(lobbyHp - m.zonal.data())];
    EXPECT_GT(sum(l.heatRejectionElectric) + sum(l.hotWater), 0.0); // its own loop's cooler and hot water
}

// A SECONDARY WLHP loop no system names carries its primary's heat pumps
// (as coils hang on a chilled-water loop's secondary): they run in its
// hours, and in its primary's, on the primary's water.
TEST(LoopPlantsRoad, ASecondaryWaterLoopCarriesItsPrimarysHeatPumpsInItsHours)
{
    const auto r = heatPumpsOnLoop("",
        "\"WLHP Sec\" = CIRCULATION-LOOP\n   TYPE         = WLHP\n"
        "   SUBTYPE      = SECONDARY\n   PRIMARY-LOOP = \"WLHP Loop\"\n"
        "   PUMP-SCHEDULE = \"Occ Sch\" ..\n");
    const auto direct = heatPumpsOnLoop("   PUMP-SCHEDULE = \"Occ Sch\"\n");
    ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
    ASSERT_TRUE(direct->year.hvac.ok());
    const ZonalSystem& z = r->year.hvac.model.zonal.at(0);
    EXPECT_EQ(z.loopName, "WLHP Loop");
    ASSERT_EQ(z.loopHours.size(), 8760u);
    EXPECT_EQ(z.loopHours, direct->year.hvac.model.zonal.at(0).loopHours);
    const SystemResults& s = r->results.zonal[0];
    const SystemResults& d = direct->results.zonal[0];
    EXPECT_EQ(sum(s.coolingElectric), sum(d.coolingElectric));
    EXPECT_EQ(s.unmetHours, d.unmetHours);
    // Its own COOLING-SCHEDULE joins its primary's HEATING-SCHEDULE: the
    // primary's water floats as if the primary gave both.
    const auto joined = heatPumpsOnLoop("   HEATING-SCHEDULE = \"Occ Sch\"\n",
        "\"WLHP Sec\" = CIRCULATION-LOOP\n   TYPE         = WLHP\n   SUBTYPE      = SECONDARY\n"
        "   PRIMARY-LOOP = \"WLHP Loop\"\n   COOLING-SCHEDULE = \"Occ Sch\" ..\n");
    const auto both = heatPumpsOnLoop("   COOLING-SCHEDULE = \"Occ Sch\"\n   HEATING-SCHEDULE = \"Occ Sch\"\n");
    ASSERT_TRUE(joined->year.hvac.ok()) << joined->year.hvac.problems.front();
    ASSERT_TRUE(both->year.hvac.ok());
    const ZonalSystem& j = joined->year.hvac.model.zonal.at(0);
    const ZonalSystem& b = both->year.hvac.model.zonal.at(0);
    ASSERT_TRUE(j.loopBand && b.loopBand);
    EXPECT_EQ(j.loopBand->coolerHours, b.loopBand->coolerHours);
    EXPECT_EQ(j.loopBand->boilerHours, b.loopBand->boilerHours);
    EXPECT_EQ(j.loopBand->mass, b.loopBand->mass);
    ASSERT_EQ(joined->results.waterLoops.size(), 1u);
    ASSERT_EQ(both->results.waterLoops.size(), 1u);
    EXPECT_EQ(joined->results.waterLoops[0].hours.water, both->results.waterLoops[0].hours.water);
    EXPECT_EQ(sum(joined->results.zonal[0].heatRejectionElectric), sum(both->results.zonal[0].heatRejectionElectric));
    EXPECT_EQ(sum(joined->results.zonal[0].hotWater), sum(both->results.zonal[0].hotWater));
    EXPECT_EQ(joined->results.zonal[0].unmetHours, both->results.zonal[0].unmetHours);
    // Its own COOLING-SCHEDULE on a primary without schedules floats that
    // primary: its cooler runs only in the secondary's hours.
    const auto alone = heatPumpsOnLoop("",
        "\"WLHP Sec\" = CIRCULATION-LOOP\n   TYPE         = WLHP\n   SUBTYPE      = SECONDARY\n"
        "   PRIMARY-LOOP = \"WLHP Loop\"\n   COOLING-SCHEDULE = \"Occ Sch\" ..\n");
    ASSERT_TRUE(alone->year.hvac.ok()) << alone->year.hvac.problems.front();
    const ZonalSystem& a = alone->year.hvac.model.zonal.at(0);
    ASSERT_TRUE(a.loopBand);
    EXPECT_EQ(a.loopBand->coolerHours, b.loopBand->coolerHours);
    EXPECT_TRUE(a.loopBand->boilerHours.empty());
    ASSERT_EQ(alone->results.waterLoops.size(), 1u);
    const FloatingLoopHours& f = alone->results.waterLoops[0].hours;
    for (std::size_t h = 0; h < 8760; ++h)
        if (!a.loopBand->coolerHours[h]) {
            ASSERT_EQ(f.cooler[h], 0.0) << h;
        }
}

// A SECONDARY condenser-water, heat-recovery or DHW loop on hours of its own:
// the chillers' condenser water, their recovered heat and the rooms' draw
// reach their users through it, so the year is the one of its primary on
// those hours, but for the secondary's own pump (a table: each kind, the
// secondary scheduled by "Occ Sch" against the primary scheduled so).
TEST(LoopPlantsRoad, ASecondaryLoopOfEachKindRunsItsUsersOnItsHours)
{
    const std::string scheduled = "   LOOP-OPERATION = SCHEDULED\n   PUMP-SCHEDULE = \"Occ Sch\"\n";
    // With `pumped`, the secondary loop has a 30 ft pump of its own.
    const auto secondary = [&](const char* name, const char* type, const char* primary, bool pumped = false) {
        return std::string(pumped ? "\"Sec Pump\" = PUMP\n   HEAD         = 30 ..\n" : "") + "\"" + name +
            "\" = CIRCULATION-LOOP\n   TYPE         = " + type + "\n   SUBTYPE      = SECONDARY\n   PRIMARY-LOOP = \"" +
            primary + "\"\n" + scheduled + (pumped ? "   LOOP-PUMP    = \"Sec Pump\"\n" : "") + "   ..\n";
    };
    const std::string cw = "   TYPE         = CW\n";
    const std::string chiller = "\"Chiller 1\" = CHILLER\n   TYPE         = ELEC-HERM-REC\n";
    const auto recovery = [&](const std::string& primaryHours, const std::string& more) {
        return std::vector<std::pair<std::string, std::string>>{{chiller,
            "\"HR Pump\" = PUMP\n   HEAD         = 30 ..\n\"HR Loop\" = CIRCULATION-LOOP\n   TYPE         = HTREC\n"
            "   LOOP-PUMP    = \"HR Pump\"\n" +
                primaryHours + "   ..\n" + more +
                "\"Chiller 1\" = CHILLER\n   TYPE         = ELEC-HTREC\n   HTREC-LOOP   = \"HR Loop\"\n"}};
    };
    const std::string equip = "EQUIP-SCHEDULE   = \"Equip Sch\" ..";
    const auto domestic = [&](const std::string& primaryHours, const std::string& more) {
        return std::vector<std::pair<std::string, std::string>>{
            {equip,
                "EQUIP-SCHEDULE   = \"Equip Sch\"\n   SOURCE-TYPE = HOT-WATER\n   SOURCE-POWER = 20000\n"
                "   SOURCE-SCHEDULE = \"Equip Sch\"\n   SOURCE-SENSIBLE = 0.1 .."},
            {kBoilerLine,
                "\"DHW Pump\" = PUMP ..\n\"DHW Loop\" = CIRCULATION-LOOP\n   TYPE         = DHW\n"
                "   LOOP-PUMP    = \"DHW Pump\"\n" +
                    primaryHours + "   ..\n" + more +
                    "\"DHW Heater\" = DW-HEATER\n   TYPE         = GAS\n   DHW-LOOP     = \"DHW Loop\" ..\n" +
                    kBoilerLine}};
    };
    const struct
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> onSecondary, onPrimary;
    } cases[] = {
        {"condenser water", {{kTower, secondary("CW Sec", "CW", "CW Loop") + kTower}}, {{cw, cw + scheduled}}},
        {"heat recovery", recovery("", secondary("HR Sec", "HTREC", "HR Loop", true)), recovery(scheduled, "")},
        {"domestic hot water", domestic("", secondary("DHW Sec", "DHW", "DHW Loop", true)), domestic(scheduled, "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = officeYear(c.onSecondary);
        const auto p = officeYear(c.onPrimary);
        ASSERT_TRUE(s->year.hvac.ok()) << s->year.hvac.problems.front();
        ASSERT_TRUE(p->year.hvac.ok()) << p->year.hvac.problems.front();
        const HvacModel& ms = s->year.hvac.model;
        const HvacModel& mp = p->year.hvac.model;
        const PlantResults& a = s->results.plant;
        const PlantResults& b = p->results.plant;
        EXPECT_EQ(ms.plant.condenserWaterOperation.available, mp.plant.condenserWaterOperation.available);
        EXPECT_EQ(ms.plant.heatRecoveryOperation.available, mp.plant.heatRecoveryOperation.available);
        // Exactly the one kind's users are on hours.
        EXPECT_EQ(ms.plant.condenserWaterOperation.available.size() + ms.plant.heatRecoveryOperation.available.size() +
                (ms.waterHeaters.empty() ? 0 : ms.waterHeaters[0].operation.available.size()),
            8760u);
        EXPECT_EQ(a.annualChillerPower, b.annualChillerPower);
        EXPECT_EQ(a.annualBoilerFuel, b.annualBoilerFuel);
        EXPECT_EQ(a.coolingUnmetHours, b.coolingUnmetHours);
        EXPECT_EQ(sum(a.recoveredHeat), sum(b.recoveredHeat));
        // The secondary's own pump works in series with its primary's: its
        // 30 ft add to the primary's head (the heat-recovery pump's 30 ft,
        // the DHW loop's 60 ft), and the pumps draw more.
        const double ft = 0.3048;
        if (mp.plant.heatRecoveryPump.head > 0) {
            EXPECT_NEAR(ms.plant.heatRecoveryPump.head, 60 * ft, 1e-6);
            EXPECT_NEAR(mp.plant.heatRecoveryPump.head, 30 * ft, 1e-6);
            EXPECT_GT(a.annualPumps, b.annualPumps);
        } else {
            EXPECT_EQ(a.annualPumps, b.annualPumps);
        }
        ASSERT_EQ(ms.waterHeaters.size(), mp.waterHeaters.size());
        for (std::size_t k = 0; k < ms.waterHeaters.size(); ++k) {
            EXPECT_EQ(ms.waterHeaters[k].operation.available, mp.waterHeaters[k].operation.available);
            EXPECT_EQ(ms.waterHeaters[k].operation.available.size(), 8760u);
            EXPECT_EQ(sum(s->results.waterHeaters.at(k).unmet), sum(p->results.waterHeaters.at(k).unmet));
            EXPECT_GT(sum(s->results.waterHeaters.at(k).unmet), 0.0);
            EXPECT_NEAR(ms.waterHeaters[k].pump.head, mp.waterHeaters[k].pump.head + 30 * ft, 1e-6);
            EXPECT_GT(sum(s->results.waterHeaters.at(k).pumpElectric), sum(p->results.waterHeaters.at(k).pumpElectric));
        }
    }
}

} // namespace
} // namespace zefsim::engine
