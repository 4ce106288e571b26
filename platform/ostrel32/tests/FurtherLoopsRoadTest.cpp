// The reference office with a second chilled-water or hot-water loop that
// serves part of a system, has machines on a sub-meter or runs beside the
// first loop's controls: read by READ_BDL, translated from the simulation
// data file and run for a year in Boston.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "RoadSupport.h"
#include "Tallex.h"
#include "TestSupport.h"
#include "common/testing/TempDir.h"
#include "engine/HvacRun.h"
#include "engine/Loads.h"
#include "engine/LoopPlants.h"
#include "engine/PlantOnMeters.h"
#include "engine/StdBuilding.h"
#include "engine/StdPlantStorage.h"
#include "engine/StdSystems.h"
#include "engine/SubMeters.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {
namespace {

using namespace talvane::road;

// CHW 2 with its chiller rejecting to CW 2, and CW 2 with its pump and an
// open tower (`keywords` given to the loop).
std::string secondChilledOnSecondCondenser()
{
    std::string second = kSecondChilled;
    replaceOnce(second, "   CW-LOOP      = \"CW Loop\"", "   CW-LOOP      = \"CW 2\"");
    return second;
}
std::string secondCondenser(const std::string& keywords)
{
    return "\"CW 2 Pump\" = PUMP\n   HEAD         = 50 ..\n"
           "\"CW 2\" = CIRCULATION-LOOP\n   TYPE         = CW\n" +
        keywords +
        "   LOOP-PUMP    = \"CW 2 Pump\" ..\n"
        "\"Tower 2\" = HEAT-REJECTION\n   TYPE         = OPEN-TWR\n   CW-LOOP      = \"CW 2\" ..\n";
}

// The reference office with `edits`, its year translated and run.
std::unique_ptr<OfficeRun> officeYear(const Edits& edits)
{
    return talvane::road::officeYear("reference-further-loops", "loops.inp", edits);
}

// Fan coils whose zones name two chilled-water loops: each zone's unit is
// served by its own zone's loop. The units' water adds up to the system's,
// hour by hour, as with both zones on the first loop; each loop's chiller
// carries its own unit's load and is sized to it.
TEST(FurtherLoopsRoad, EachZonesUnitIsServedByItsOwnZonesLoop)
{
    const auto one = officeYear({kFanCoils, {kTower, kSecondChilled + kTower}});
    const auto split = officeYear({kFanCoils, kConferenceOnSecond, {kTower, kSecondChilled + kTower}});
    ASSERT_TRUE(one->year.hvac.ok() && split->year.hvac.ok());

    // One loop: the second loop is idle and the system whole on the first.
    ASSERT_EQ(one->results.loopPlants.size(), 1u);
    EXPECT_EQ(sum(one->results.loopPlants[0].demand), 0.0);
    EXPECT_TRUE(one->results.zonal.at(0).unitChilledWater.empty()); // kept only when split

    const HvacModel& m = split->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 1u);
    EXPECT_TRUE(m.loopPlants[0].systems.empty());
    // The conference zone's unit on CHW 2, the office zone's on the first loop.
    const ZonalSystem& units = m.zonal.at(0);
    ASSERT_EQ(units.units.size(), 2u);
    const auto spaceOf = [&](std::size_t u) { return split->building.building.spaces.at(units.units[u].zone).name; };
    const std::size_t conferenceUnit = spaceOf(0) == "Conference" ? 0 : 1, officeUnit = 1 - conferenceUnit;
    ASSERT_EQ(spaceOf(conferenceUnit), "Conference");
    ASSERT_EQ(m.loopPlants[0].units.size(), 1u);
    EXPECT_EQ(m.loopPlants[0].units[0].system, "Floor 2 VAV");
    EXPECT_EQ(m.loopPlants[0].units[0].unit, conferenceUnit);
    const SystemResults& fc = split->results.zonal.at(0);
    ASSERT_EQ(fc.unitChilledWater.size(), 2u);
    const std::vector<double>& first = split->results.chilledWaterDemand;
    const std::vector<double>& second = split->results.loopPlants[0].demand;
    ASSERT_GT(sum(fc.unitChilledWater[0]), 0.0);
    ASSERT_GT(sum(fc.unitChilledWater[1]), 0.0);
    for (std::size_t h = 0; h < 8760; ++h) {
        const double office = fc.unitChilledWater[officeUnit][h], conference = fc.unitChilledWater[conferenceUnit][h];
        ASSERT_NEAR(first[h], office, 1e-9 * (1 + office)) << h;
        ASSERT_NEAR(second[h], conference, 1e-9 * (1 + conference)) << h;
        const double whole = one->results.chilledWaterDemand[h];
        ASSERT_NEAR(first[h] + second[h], whole, 1e-6 * (1 + whole)) << h;
    }
    const PlantResults& p1 = split->results.plant;
    const PlantResults& p2 = split->results.loopPlants[0].plant;
    expectBalance(p1, first, true, "first loop");
    expectBalance(p2, second, true, "second loop");
    EXPECT_GT(p1.chillers.at(0).delivered, 0.0);
    EXPECT_GT(p2.chillers.at(0).delivered, 0.0);
    EXPECT_EQ(p1.unmetHours, 0);
    EXPECT_EQ(p2.unmetHours, 0);
    // Each chiller sized on its own unit's coil: together as the one loop's.
    const double whole = one->year.hvac.model.plant.chillers.at(0).referenceCapacity;
    const double a = m.plant.chillers.at(0).referenceCapacity,
                 b = m.loopPlants[0].plant.chillers.at(0).referenceCapacity;
    EXPECT_GT(a, 0.0);
    EXPECT_GT(b, 0.0);
    EXPECT_NEAR(a + b, whole, 1e-6 * whole);
    // The year's chiller electricity is on the meter, both loops'.
    EXPECT_NEAR(sum(split->results.meters.hourly(Fuel::electricity, EndUse::spaceCooling)) -
            sum(one->results.meters.hourly(Fuel::electricity, EndUse::spaceCooling)),
        p1.annualChillerPower + p2.annualChillerPower - one->results.plant.annualChillerPower -
            one->results.loopPlants[0].plant.annualChillerPower,
        1e-6 * p1.annualChillerPower + 1e-3);
}

// The same with hot water: the fan coils' conference unit on HW 2 and its
// own boiler, the office unit on the first HW loop.
TEST(FurtherLoopsRoad, EachZonesUnitIsHeatedByItsOwnZonesLoop)
{
    const auto one = officeYear({kFanCoils, {kTower, kSecondHotLoop + kTower}});
    const auto split = officeYear({kFanCoils, {kTower, kSecondHotLoop + kTower},
        {"   SPACE        = \"Conference\" ..", "   SPACE        = \"Conference\"\n   HW-LOOP      = \"HW 2\" .."}});
    ASSERT_TRUE(one->year.hvac.ok() && split->year.hvac.ok());
    const HvacModel& m = split->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 1u);
    EXPECT_EQ(m.loopPlants[0].units.size(), 1u);
    const SystemResults& fc = split->results.zonal.at(0);
    ASSERT_EQ(fc.unitHotWater.size(), 2u);
    const std::vector<double>& first = split->results.hotWaterDemand;
    const std::vector<double>& second = split->results.loopPlants[0].demand;
    ASSERT_GT(sum(first), 0.0);
    ASSERT_GT(sum(second), 0.0);
    for (std::size_t h = 0; h < 8760; ++h) {
        const double whole = one->results.hotWaterDemand[h];
        ASSERT_NEAR(first[h] + second[h], whole, 1e-6 * (1 + whole)) << h;
    }
    const PlantResults& p2 = split->results.loopPlants[0].plant;
    EXPECT_GT(p2.boilers.at(0).delivered, 0.0);
    EXPECT_EQ(p2.unmetHours, 0);
    EXPECT_NEAR(split->results.plant.annualBoilerFuel + p2.annualBoilerFuel, one->results.plant.annualBoilerFuel,
        1e-3 * one->results.plant.annualBoilerFuel);
}

// An air handler (the floor-2 VAV) whose conference zone names HW 2: that
// zone's box (its reheat coil) is served by HW 2 and its boiler, the office
// zone's box and the system's own coils by the first loop. Hour by hour the
// two loops' hot water adds up to the one-loop run's, HW 2's being the
// conference box's own; the boilers are sized on their own coils (together
// as the one loop's boiler) and burn together what the one boiler did.
TEST(FurtherLoopsRoad, EachZonesBoxIsHeatedByItsOwnZonesLoop)
{
    const auto one = officeYear({{kTower, kSecondHotLoop + kTower}});
    const auto split = officeYear({{kTower, kSecondHotLoop + kTower},
        {"   SPACE        = \"Conference\" ..", "   SPACE        = \"Conference\"\n   HW-LOOP      = \"HW 2\" .."}});
    ASSERT_TRUE(one->year.hvac.ok() && split->year.hvac.ok()) << split->year.hvac.problems.front();
    const HvacModel& m = split->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 1u);
    ASSERT_EQ(m.vav.size(), 1u);
    EXPECT_TRUE(m.vav[0].unitWater);
    EXPECT_FALSE(one->year.hvac.model.vav.at(0).unitWater);
    ASSERT_EQ(m.loopPlants[0].units.size(), 1u);
    const std::size_t box = m.loopPlants[0].units[0].unit;
    ASSERT_EQ(split->building.building.spaces.at(m.vav[0].zones.at(box).zone).name, "Conference");
    const VavResults& vav = split->results.vav.at(0);
    ASSERT_EQ(vav.unitHotWater.size(), 2u);
    const std::vector<double>& first = split->results.hotWaterDemand;
    const std::vector<double>& second = split->results.loopPlants[0].demand;
    ASSERT_GT(sum(first), 0.0);
    ASSERT_GT(sum(second), 0.0);
    for (std::size_t h = 0; h < 8760; ++h) {
        const double whole = one->results.hotWaterDemand[h], conference = vav.unitHotWater[box][h];
        ASSERT_NEAR(second[h], conference, 1e-9 * (1 + conference)) << h;
        ASSERT_NEAR(first[h] + second[h], whole, 1e-6 * (1 + whole)) << h;
    }
    const PlantResults& p1 = split->results.plant;
    const PlantResults& p2 = split->results.loopPlants[0].plant;
    expectBalance(p1, first, false, "first loop");
    expectBalance(p2, second, false, "HW 2");
    EXPECT_EQ(p1.heatingUnmetHours, 0);
    EXPECT_EQ(p2.heatingUnmetHours, 0);
    EXPECT_GT(p2.boilers.at(0).delivered, 0.0);
    const double whole = one->year.hvac.model.plant.boilers.at(0).capacity;
    EXPECT_NEAR(m.plant.boilers.at(0).capacity + m.loopPlants[0].plant.boilers.at(0).capacity, whole, 1e-6 * whole);
    EXPECT_NEAR(p1.annualBoilerFuel + p2.annualBoilerFuel, one->results.plant.annualBoilerFuel,
        1e-3 * one->results.plant.annualBoilerFuel);
}

// A further loop's chiller on an electric sub-meter: the meter holds that
// chiller's electricity hour by hour, the first loop's chiller stays on the
// master, and the master still holds the building's whole use.
TEST(FurtherLoopsRoad, AFurtherLoopsMachineIsBookedOnItsSubMeter)
{
    const std::string sub =
        "\"Sub\" = ELEC-METER\n   TYPE         = BUILDING\n   ELEC-METER   = \"Building Meter\" ..\n";
    const std::string onSub =
        "   CHW-LOOP     = \"CHW 2\"\n   CW-LOOP      = \"CW Loop\"\n   ELEC-METER   = \"Sub\" ..\n";
    std::string second = kSecondChilled;
    replaceOnce(second, "   CHW-LOOP     = \"CHW 2\"\n   CW-LOOP      = \"CW Loop\" ..\n", onSub);
    // The office zone on CHW 2 (the conference zone is LIKE it): floor 2 on the second loop.
    const auto r = officeYear({{kTower, sub + second + kTower},
        {"   CHW-LOOP     = \"CHW Loop\"\n   TERMINAL-TYPE", "   CHW-LOOP     = \"CHW 2\"\n   TERMINAL-TYPE"}});
    const StdHvac& h = r->year.hvac;
    ASSERT_TRUE(h.ok());
    ASSERT_EQ(h.plantMeters.loops.size(), 1u);
    EXPECT_EQ(h.plantMeters.loops[0].chillers, std::vector<int>{1});
    EXPECT_EQ(h.plantMeters.chillers, std::vector<int>{-1});
    EXPECT_TRUE(h.model.loopPlants.at(0).plant.electricEach);
    EXPECT_FALSE(h.model.plant.electricEach);

    HvacRunResults& res = r->results;
    meterInternalGains(res.meters, r->year.loads);
    MeterTree tree = h.meterTree;
    plantOnMeters(tree, h.plantMeters, h.model, res);
    const EnergyMeters building = res.meters;
    const int year = r->building.building.year;
    const std::vector<MeterYear> years = bookMeters(tree, res.meters, year, r->building.building.holidays);
    ASSERT_GE(years.size(), 2u);
    const PlantResults& p2 = res.loopPlants.at(0).plant;
    const double chiller = sum(p2.chillerPower);
    ASSERT_GT(chiller, 0.0);
    EXPECT_EQ(res.plant.annualChillerPower, 0.0); // the first loop serves no coil
    EXPECT_NEAR(years[1].own[std::size_t(EndUse::spaceCooling)], chiller, 1e-6 * chiller);
    for (std::size_t k = 0; k < 8760; ++k)
        ASSERT_NEAR(years[1].hourly[k], p2.chillerPower[k], 1e-6 * (1 + p2.chillerPower[k])) << k;
    ASSERT_TRUE(years[0].master);
    for (int e = 0; e < kEndUses; ++e) {
        const double use = sum(building.hourly(Fuel::electricity, EndUse(e)));
        EXPECT_NEAR(years[0].total[std::size_t(e)], use, 1e-6 * (1 + use)) << e;
    }
}

// Each heat-rejection unit takes the heat of the chillers whose CW-LOOP it
// serves: the fan coils' two units on two chilled-water loops, each loop's
// chiller on its own condenser loop with its own unit (the second a fluid
// cooler on a sub-meter). Each unit is sized to its own chiller, rejects its
// heat alone, and its fan and the condenser pump are its plant's.
TEST(FurtherLoopsRoad, EachHeatRejectionUnitServesItsOwnCondenserLoop)
{
    const std::string condenser = "\"CW 2 Pump\" = PUMP\n   HEAD         = 50 ..\n"
                                  "\"CW 2\" = CIRCULATION-LOOP\n   TYPE         = CW\n"
                                  "   LOOP-PUMP    = \"CW 2 Pump\" ..\n"
                                  "\"Tower 2\" = HEAT-REJECTION\n   TYPE         = FLUID-COOLER\n"
                                  "   CW-LOOP      = \"CW 2\"\n   ELEC-METER   = \"Sub\" ..\n";
    const std::string sub =
        "\"Sub\" = ELEC-METER\n   TYPE         = BUILDING\n   ELEC-METER   = \"Building Meter\" ..\n";
    const std::string second = secondChilledOnSecondCondenser();
    const auto one = officeYear({kFanCoils, {kTower, kSecondChilled + kTower}});
    const auto split = officeYear({kFanCoils, kConferenceOnSecond, {kTower, sub + condenser + second + kTower}});
    ASSERT_TRUE(one->year.hvac.ok() && split->year.hvac.ok());
    const HvacModel& m = split->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 1u);
    const CentralPlant& first = m.plant;
    const CentralPlant& loop = m.loopPlants[0].plant;
    EXPECT_EQ(first.tower.name, "Tower 1");
    EXPECT_TRUE(first.moreTowers.empty());
    EXPECT_EQ(loop.tower.name, "Tower 2");
    EXPECT_EQ(loop.tower.kind, HeatRejectionKind::fluidCooler);
    EXPECT_TRUE(loop.moreTowers.empty());
    EXPECT_EQ(loop.condenserPump.name, "CW 2 Pump");
    EXPECT_EQ(first.condenserPump.name, "CW Pump");
    // Sized to their own chillers: together what the one unit was.
    const double whole = one->year.hvac.model.plant.tower.designHeat;
    EXPECT_GT(first.tower.designHeat, 0.0);
    EXPECT_GT(loop.tower.designHeat, 0.0);
    EXPECT_NEAR(first.tower.designHeat + loop.tower.designHeat, whole, 1e-6 * whole);

    // Each plant's condenser heat is its own chiller's cooling and input, hour by hour.
    const PlantResults& p1 = split->results.plant;
    const PlantResults& p2 = split->results.loopPlants.at(0).plant;
    for (const PlantResults* p : {&p1, &p2}) {
        ASSERT_GT(sum(p->condenserHeat), 0.0);
        ASSERT_GT(p->annualTowerFan, 0.0);
        for (std::size_t h = 0; h < 8760; ++h) {
            const double heat = p->chillerCooling[h] + p->chillerPower[h];
            ASSERT_NEAR(p->condenserHeat[h], heat, 1e-6 * (1 + heat)) << h;
        }
    }
    // The fluid cooler's fan on its sub-meter, the first tower's on the master.
    const StdHvac& h = split->year.hvac;
    ASSERT_EQ(h.plantMeters.loops.size(), 1u);
    EXPECT_EQ(h.plantMeters.loops[0].towers, std::vector<int>{1});
    EXPECT_EQ(h.plantMeters.towers, std::vector<int>{-1});
    HvacRunResults& res = split->results;
    meterInternalGains(res.meters, split->year.loads);
    MeterTree tree = h.meterTree;
    plantOnMeters(tree, h.plantMeters, h.model, res);
    const std::vector<MeterYear> years =
        bookMeters(tree, res.meters, split->building.building.year, split->building.building.holidays);
    ASSERT_GE(years.size(), 2u);
    EXPECT_NEAR(years[1].own[std::size_t(EndUse::heatRejection)], p2.annualTowerFan, 1e-6 * p2.annualTowerFan);
    for (std::size_t k = 0; k < 8760; ++k)
        ASSERT_NEAR(years[1].hourly[k], p2.towerFanPower[k], 1e-6 * (1 + p2.towerFanPower[k])) << k;
}

// A further CW loop's own hours apply to the chillers on it, not to the
// first loop's: CW 2 scheduled by occupancy leaves CHW 2's load unmet outside
// it, while the first loop runs on demand as without it.
TEST(FurtherLoopsRoad, AFurtherCondenserLoopRunsOnItsOwnHours)
{
    const std::string second = secondChilledOnSecondCondenser();
    const auto onDemand = officeYear({kFanCoils, kConferenceOnSecond, {kTower, secondCondenser("") + second + kTower}});
    const auto scheduled = officeYear({kFanCoils, kConferenceOnSecond,
        {kTower,
            secondCondenser("   LOOP-OPERATION = SCHEDULED\n   COOLING-SCHEDULE = \"Occ Sch\"\n") + second + kTower}});
    ASSERT_TRUE(onDemand->year.hvac.ok() && scheduled->year.hvac.ok());
    const HvacModel& m = scheduled->year.hvac.model;
    EXPECT_TRUE(m.plant.condenserWaterOperation.available.empty());
    const std::vector<unsigned char>& hours = m.loopPlants.at(0).plant.condenserWaterOperation.available;
    ASSERT_EQ(hours.size(), 8760u);
    // The first loop's year is as on demand.
    EXPECT_EQ(scheduled->results.plant.annualChillerPower, onDemand->results.plant.annualChillerPower);
    EXPECT_EQ(scheduled->results.plant.unmetHours, 0);
    // CHW 2: nothing delivered outside CW 2's hours, its load there unmet.
    const PlantResults& p = scheduled->results.loopPlants.at(0).plant;
    const std::vector<double>& demand = scheduled->results.loopPlants.at(0).demand;
    double unmetOutside = 0;
    for (std::size_t h = 0; h < 8760; ++h)
        if (!hours[h]) {
            ASSERT_EQ(p.chillerPower[h], 0.0) << h;
            ASSERT_NEAR(p.coolingUnmet[h], demand[h] + p.loopGain[h], 1e-6 * (1 + demand[h])) << h;
            unmetOutside += p.coolingUnmet[h];
        }
    EXPECT_GT(unmetOutside, 0.0);
    EXPECT_GT(p.unmetHours, 0);
    EXPECT_EQ(onDemand->results.loopPlants.at(0).plant.unmetHours, 0);
}

// A chiller that takes the boilers' heat, recovers heat or heats, on a
// further chilled-water loop with the further hot-water loop it names: the
// two loops run as one plant, and its year is the year the same machine has
// on the first loops (the same systems, machines and sizes), while the first
// loops' machines, serving nothing, stay off.
TEST(FurtherLoopsRoad, AChillerUsingHotWaterRunsWithTheFurtherHotLoopItNames)
{
    const char* const types[] = {"ABSOR-1", "ELEC-HTREC", "HEAT-PUMP"};
    for (const char* type : types) {
        SCOPED_TRACE(type);
        const std::string machine = std::string("   TYPE         = ") + type;
        // On the first loops: Chiller 1 of that type, its heat on the HW loop.
        const auto first = officeYear({{"   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW Loop\"",
            machine + "\n   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW Loop\""}});
        // On the further loops: Chiller 2 of that type on CHW 2, its heat on HW 2.
        std::string second = kSecondChilled;
        replaceOnce(second, "   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW 2\"",
            machine + "\n   HW-LOOP      = \"HW 2\"\n   CHW-LOOP     = \"CHW 2\"");
        const auto further = officeYear(floorOnSecondLoops({{kTower, kSecondHotLoop + second + kTower}}));
        ASSERT_TRUE(first->year.hvac.ok() && further->year.hvac.ok());

        const HvacModel& m = further->year.hvac.model;
        ASSERT_EQ(m.loopPlants.size(), 1u);
        const LoopPlant& l = m.loopPlants[0];
        EXPECT_EQ(l.loop, "CHW 2");
        EXPECT_EQ(l.hotLoop, "HW 2");
        EXPECT_EQ(l.systems, std::vector<std::string>{"Floor 2 VAV"});
        EXPECT_EQ(l.hotSystems, std::vector<std::string>{"Floor 2 VAV"});
        ASSERT_EQ(l.plant.chillers.size(), 1u);
        ASSERT_EQ(l.plant.boilers.size(), 1u);
        EXPECT_EQ(l.plant.boilers[0].name, "Boiler 2");
        EXPECT_EQ(l.plant.hotWaterLoop, "HW 2");

        const PlantResults& p0 = first->results.plant;
        const PlantResults& p1 = further->results.plant;
        const PlantResults& p2 = further->results.loopPlants.at(0).plant;
        for (const PlantResults* p : {&p0, &p2})
            std::printf(
                "%-10s %-7s chillers %6.0f  chiller fuel %6.0f  boilers %6.0f  absorbed %6.0f  recovered %6.0f  "
                "heat pump %6.0f  cooled %6.0f  heated %6.0f kWh\n",
                type, p == &p0 ? "first" : "further", p->annualChillerPower / 1e3, p->annualChillerFuel / 1e3,
                p->annualBoilerFuel / 1e3, sum(p->absorberHeat) / 1e3, sum(p->recoveredHeat) / 1e3,
                sum(p->heatPumpHeating) / 1e3, p->annualCooling / 1e3, p->annualHeating / 1e3);
        // The first loops serve nothing and stay off.
        EXPECT_EQ(p1.annualChillerPower, 0.0);
        EXPECT_EQ(p1.annualBoilerFuel, 0.0);
        EXPECT_EQ(p1.annualCooling, 0.0);
        EXPECT_EQ(p1.annualHeating, 0.0);
        // The further pair's year is the first loops' with that machine.
        const auto near = [](double a, double b, const char* what) {
            EXPECT_NEAR(a, b, 1e-6 * std::abs(b) + 1e-3) << what;
        };
        ASSERT_GT(p0.annualCooling, 0.0);
        near(p2.annualCooling, p0.annualCooling, "cooling");
        near(p2.annualHeating, p0.annualHeating, "heating");
        near(p2.annualChillerPower, p0.annualChillerPower, "chiller electricity");
        near(p2.annualChillerFuel, p0.annualChillerFuel, "absorber heat as fuel");
        near(p2.annualBoilerFuel, p0.annualBoilerFuel, "boiler fuel");
        near(sum(p2.absorberHeat), sum(p0.absorberHeat), "absorber heat");
        near(sum(p2.recoveredHeat), sum(p0.recoveredHeat), "recovered heat");
        near(sum(p2.heatPumpHeating), sum(p0.heatPumpHeating), "heat-pump heating");
        EXPECT_EQ(p2.unmetHours, 0);
        // Each is at work in its case.
        const std::string t = type;
        EXPECT_GT(t == "ABSOR-1"    ? sum(p2.absorberHeat)
                : t == "ELEC-HTREC" ? sum(p2.recoveredHeat)
                                    : sum(p2.heatPumpHeating) + sum(p2.recoveredHeat),
            0.0);
        // Both sides of the pair balance hour by hour, and their unmet lines are listed.
        const LoopPlantResults& lr = further->results.loopPlants[0];
        for (std::size_t h = 0; h < 8760; ++h) {
            ASSERT_NEAR(
                p2.coolingDelivered[h] + p2.coolingUnmet[h], lr.demand[h] + p2.loopGain[h], 1e-6 * (1 + lr.demand[h]))
                << h;
            ASSERT_NEAR(p2.heatingDelivered[h] + p2.heatingUnmet[h], lr.hotDemand[h] + p2.loopLoss[h],
                1e-6 * (1 + lr.hotDemand[h]))
                << h;
        }
        EXPECT_EQ(loopPlantHotUnmetLine(l, lr), "LOOP HW 2: 0 HOURS WITH A LOAD NOT MET; UNMET HOT WATER 0 KWH");
        // The run's own step writes the pair's reports and lists both loops.
        ResultFileSet files;
        Listing listing("a further pair of loops");
        const std::string out = (further->dir.path() / "pair").string();
        const auto failed = addStdHvacRun(
            further->file, further->building.building, further->year.loads, further->year.weather, out, files, listing);
        ASSERT_TRUE(failed.empty()) << failed.front();
        std::string error;
        ASSERT_TRUE(files.commit(error)) << error;
        EXPECT_NE(listing.text().find("LOOP CHW 2: 0 HOURS WITH A LOAD NOT MET"), std::string::npos);
        EXPECT_NE(listing.text().find("LOOP HW 2: 0 HOURS WITH A LOAD NOT MET"), std::string::npos);
        if (t != "ABSOR-1") { // an electric chiller's report (an absorber has the heat-driven one)
            float delivered = -1;
            EXPECT_EQ(
                TLX_GetSingleResult(kCatalogue.c_str(), out.c_str(), 2318007, &delivered, 1, "Chiller 2", nullptr), 1);
            EXPECT_NEAR(delivered, p2.chillers.at(0).delivered / 1e3, 1e-3 * p2.chillers.at(0).delivered / 1e3 + 0.01);
        }
    }
}

// A store, a chillers' EQUIP-CTRL or a water economiser applies to the loop it names: on the
// further loop its year is the year it has on the first loop (the same
// systems, machines and sizes), and on the first loop (the fan coils' units
// on both loops) it leaves the further loop's year exactly as without it.
TEST(FurtherLoopsRoad, AStoreAStagingOrAnEconomiserAppliesToTheLoopItNames)
{
    const std::string tank = "\"Ice Tank\" = THERMAL-STORAGE\n   TYPE         = ICE-ON-COIL\n   CAPACITY     = 0.6\n"
                             "   CHARGE-RATE  = 0.06\n   DISCHARGE-RATE = 0.08\n   TANK-UA      = 20";
    const std::string onSecond = "\n   CHRG-LOOP    = \"CHW 2\"\n   DCHRG-LOOP   = \"CHW 2\"";
    const std::string staging = "\"Chiller Staging\" = EQUIP-CTRL\n   LOAD-RANGES  = ( 10 )\n   EQUIPMENT    = ( ";
    const std::pair<std::string, std::string> floorOnSecond{
        "   CHW-LOOP     = \"CHW Loop\"\n   TERMINAL-TYPE", "   CHW-LOOP     = \"CHW 2\"\n   TERMINAL-TYPE"};
    const std::string economiser =
        "\"WSE HX\" = HEAT-EXCHANGER\n   TYPE         = PLATE-FRAME\n   EFFECTIVENESS = 0.7 ..\n"
        "\"WSE\" = CHILLER\n   TYPE         = WATER-ECONOMIZER\n   CW-LOOP      = \"CW Loop\"\n"
        "   CHW-LOOP     = ";
    const struct Case
    {
        const char* what;
        std::string first, further; // the item on the first loop, and on CHW 2
        enum { store, staging, economiser } kind;
    } cases[] = {
        {"ice store", tank + " ..\n", tank + onSecond + " ..\n", Case::store},
        {"staging", staging + "\"Chiller 1\" ) ..\n", staging + "\"Chiller 2\" ) ..\n", Case::staging},
        {"economiser", economiser + "\"CHW Loop\" ..\n", economiser + "\"CHW 2\" ..\n", Case::economiser},
    };
    // Beside: the fan coils' units on both loops, so the first loop has a load.
    const auto plain = officeYear({kFanCoils, kConferenceOnSecond, {kTower, kSecondChilled + kTower}});
    ASSERT_TRUE(plain->year.hvac.ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto first = officeYear({{kTower, c.first + kTower}});
        const auto further = officeYear({floorOnSecond, {kTower, kSecondChilled + c.further + kTower}});
        const auto beside = officeYear({kFanCoils, kConferenceOnSecond, {kTower, kSecondChilled + c.first + kTower}});
        ASSERT_TRUE(first->year.hvac.ok() && further->year.hvac.ok() && beside->year.hvac.ok());
        const auto on = [&](const CentralPlant& p) {
            return c.kind == Case::store  ? p.stores.size() == 1
                : c.kind == Case::staging ? p.chillerControl.given()
                                          : !p.economiser.name.empty();
        };
        ASSERT_TRUE(on(first->year.hvac.model.plant));
        ASSERT_TRUE(on(further->year.hvac.model.loopPlants.at(0).plant));
        EXPECT_FALSE(on(further->year.hvac.model.plant));
        EXPECT_TRUE(on(beside->year.hvac.model.plant));
        EXPECT_FALSE(on(beside->year.hvac.model.loopPlants.at(0).plant));

        const PlantResults& p0 = first->results.plant;
        const PlantResults& p2 = further->results.loopPlants.at(0).plant;
        const auto near = [](double a, double b, const char* what) {
            EXPECT_NEAR(a, b, 1e-6 * std::abs(b) + 1e-3) << what;
        };
        ASSERT_GT(p0.annualCooling, 0.0);
        near(p2.annualCooling, p0.annualCooling, "cooling");
        near(p2.annualChillerPower, p0.annualChillerPower, "chiller electricity");
        near(sum(p2.chillerCooling), sum(p0.chillerCooling), "chillers' cooling");
        EXPECT_EQ(p2.unmetHours, p0.unmetHours);
        near(sum(p2.economiserCooling), sum(p0.economiserCooling), "economiser's cooling");
        if (c.kind == Case::economiser) {
            EXPECT_GT(sum(p2.economiserCooling), 0.0);
        }
        if (c.kind == Case::store) {
            ASSERT_EQ(p2.stores.size(), 1u);
            EXPECT_GT(p2.stores[0].annualDischarged, 0.0);
            near(p2.stores[0].annualDischarged, p0.stores.at(0).annualDischarged, "discharged");
            const auto lines = storageAndGenerationLines(further->year.hvac.model, further->results);
            EXPECT_TRUE(std::ranges::any_of(lines,
                [](const std::string& l) { return l.starts_with("THERMAL-STORAGE Ice Tank (LOOP CHW 2): CHARGED "); }));
        }
        EXPECT_EQ(further->results.plant.annualChillerPower, 0.0);
        // Beside: the further loop's year as without the item.
        const PlantResults& b2 = beside->results.loopPlants.at(0).plant;
        const PlantResults& n2 = plain->results.loopPlants.at(0).plant;
        EXPECT_EQ(b2.annualCooling, n2.annualCooling);
        EXPECT_EQ(b2.annualChillerPower, n2.annualChillerPower);
        EXPECT_EQ(b2.annualPumps, n2.annualPumps);
        EXPECT_EQ(b2.annualTowerFan, n2.annualTowerFan);
    }
}

// Water economisers on both chilled-water loops, or one EQUIP-CTRL staging
// the chillers of both: each loop's plant runs its own part (its own
// economiser on its own water and condenser water; the staging's chillers of
// that loop in the staging's order, its ranges applied to that loop's own
// load). So with the item on both loops each plant's year is exactly its year
// with its own part alone, both plants balance every hour, and on each loop
// the item moves the figures as it should: the economiser cools and the
// chillers draw less for the same cooling; the staging loads its first
// machine first.
TEST(FurtherLoopsRoad, EconomisersOrAStagingOnBothLoopsRunOnEachLoopsOwn)
{
    const auto economiser = [](const std::string& n, const std::string& loop, const char* effectiveness) {
        return "\"" + n + " HX\" = HEAT-EXCHANGER\n   TYPE         = PLATE-FRAME\n   EFFECTIVENESS = " + effectiveness +
            " ..\n\"" + n + "\" = CHILLER\n   TYPE         = WATER-ECONOMIZER\n" +
            "   CW-LOOP      = \"CW Loop\"\n   CHW-LOOP     = \"" + loop + "\" ..\n";
    };
    const auto staging = [](const std::string& machines, const std::string& ranges) {
        return "\"Chiller Staging\" = EQUIP-CTRL\n   EQUIPMENT    = ( " + machines + " )\n   LOAD-RANGES  = ( " +
            ranges + " ) ..\n";
    };
    const auto chiller = [](const char* n, const char* loop) {
        return std::string("\"") + n + "\" = CHILLER\n   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"" + loop +
            "\"\n   CW-LOOP      = \"CW Loop\" ..\n";
    };
    const struct Case
    {
        const char* what;
        std::string machines; // beside Chiller 1 (CHW Loop) and Chiller 2 (CHW 2), in every run
        std::string both, first, further; // the item on both loops; each loop's part alone
        bool economiser;
    } cases[] = {
        {"economisers", "", economiser("WSE 1", "CHW Loop", "0.7") + economiser("WSE 2", "CHW 2", "0.6"),
            economiser("WSE 1", "CHW Loop", "0.7"), economiser("WSE 2", "CHW 2", "0.6"), true},
        // Each loop's second chiller first in the ladder. Split: the first loop
        // {3} up to 0.004 MBtu/h, {3, 1} above; CHW 2 {4} up to 0.006, {4, 2}
        // above (each below the machine's capacity: 8.1 and 3.2 kW).
        {"staging", chiller("Chiller 3", "CHW Loop") + chiller("Chiller 4", "CHW 2"),
            staging("\"Chiller 3\", \"Chiller 4\", \"Chiller 1\", \"Chiller 2\"", "0.002, 0.004, 0.006, 0.008"),
            staging("\"Chiller 3\", \"Chiller 1\"", "0.004, 0.006"),
            staging("\"Chiller 4\", \"Chiller 2\"", "0.006, 0.008"), false},
    };
    const auto run = [&](const std::string& item) {
        return officeYear({kFanCoils, kConferenceOnSecond, {kTower, kSecondChilled + item + kTower}});
    };
    const auto same = [](const PlantResults& a, const PlantResults& b, const char* what) {
        SCOPED_TRACE(what);
        const auto near = [](double x, double y) { EXPECT_NEAR(x, y, 1e-9 * std::abs(y) + 1e-6); };
        near(a.annualCooling, b.annualCooling);
        near(a.annualChillerPower, b.annualChillerPower);
        near(sum(a.economiserCooling), sum(b.economiserCooling));
        EXPECT_EQ(a.unmetHours, b.unmetHours);
        ASSERT_EQ(a.chillers.size(), b.chillers.size());
        for (std::size_t i = 0; i < a.chillers.size(); ++i)
            near(a.chillers[i].delivered, b.chillers[i].delivered);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto plain = run(c.machines), both = run(c.machines + c.both), first = run(c.machines + c.first),
                   further = run(c.machines + c.further);
        ASSERT_TRUE(plain->year.hvac.ok() && both->year.hvac.ok() && first->year.hvac.ok() && further->year.hvac.ok())
            << (both->year.hvac.problems.empty() ? "" : both->year.hvac.problems.front());
        const HvacModel& m = both->year.hvac.model;
        ASSERT_EQ(m.loopPlants.size(), 1u);
        const CentralPlant& p1 = m.plant;
        const CentralPlant& p2 = m.loopPlants[0].plant;
        if (c.economiser) {
            EXPECT_EQ(p1.economiser.name, "WSE 1");
            EXPECT_EQ(p2.economiser.name, "WSE 2");
            EXPECT_NEAR(p1.economiser.effectiveness, 0.7, 1e-6);
            EXPECT_NEAR(p2.economiser.effectiveness, 0.6, 1e-6);
        } else {
            ASSERT_TRUE(p1.chillerControl.given() && p2.chillerControl.given());
            ASSERT_EQ(p1.chillers.size(), 2u);
            ASSERT_EQ(p2.chillers.size(), 2u);
            // Each part's machines are its own plant's chillers, Chiller 3 and 4 first.
            EXPECT_EQ(p1.chillers.at(p1.chillerControl.ranges.front().machines.front()).name, "Chiller 3");
            EXPECT_EQ(p2.chillers.at(p2.chillerControl.ranges.front().machines.front()).name, "Chiller 4");
        }
        const PlantResults& r1 = both->results.plant;
        const PlantResults& r2 = both->results.loopPlants.at(0).plant;
        same(r1, first->results.plant, "the first loop as with its part alone");
        same(r2, further->results.loopPlants.at(0).plant, "CHW 2 as with its part alone");
        expectBalance(r1, both->results.chilledWaterDemand, true, "first loop");
        expectBalance(r2, both->results.loopPlants[0].demand, true, "CHW 2");
        EXPECT_EQ(r1.unmetHours, 0);
        EXPECT_EQ(r2.unmetHours, 0);
        for (const auto& [r, n] :
            {std::pair{&r1, &plain->results.plant}, std::pair{&r2, &plain->results.loopPlants.at(0).plant}}) {
            // The same load met either way.
            EXPECT_NEAR(r->annualCooling, n->annualCooling, 1e-9 * n->annualCooling);
            if (c.economiser) {
                EXPECT_GT(sum(r->economiserCooling), 0.0);
                EXPECT_LT(r->annualChillerPower, n->annualChillerPower);
                EXPECT_NEAR(sum(r->chillerCooling) + sum(r->economiserCooling), sum(n->chillerCooling),
                    1e-6 * sum(n->chillerCooling));
            } else {
                // Unstaged, the loop's first chiller is loaded first; staged,
                // its second one: that one delivers more and the first less.
                EXPECT_GT(r->chillers.at(1).delivered, n->chillers.at(1).delivered);
                EXPECT_LT(r->chillers.at(0).delivered, n->chillers.at(0).delivered);
            }
        }
    }
}

// A chiller that recovers heat or heats, on a further chilled-water loop,
// whose HW-LOOP is the first hot-water loop: it works against the first
// loop's demand and the central plant takes what it gives ahead of its
// boilers. Against the same loop with a plain chiller: the further loop cools
// as much; the first loop is heated as much, hour by hour, its boilers
// delivering less by exactly the heat taken; the heat given is all taken, and
// both plants balance every hour. The same machine on the first loops gives
// the same heat and leaves the boilers the same fuel.
TEST(FurtherLoopsRoad, AFurtherLoopsChillerHeatsTheFirstHotWaterLoop)
{
    const std::pair<std::string, std::string> floorOnSecond{
        "   CHW-LOOP     = \"CHW Loop\"\n   TERMINAL-TYPE", "   CHW-LOOP     = \"CHW 2\"\n   TERMINAL-TYPE"};
    // A heat-recovery loop, its water going to the first HW loop.
    const std::string recoveryLoop = "\"HR Pump\" = PUMP\n   HEAD         = 30 ..\n"
                                     "\"HR Loop\" = CIRCULATION-LOOP\n   TYPE         = HTREC\n"
                                     "   LOOP-PUMP    = \"HR Pump\" ..\n";
    const auto run = [&](const std::string& machine, const std::string& loops = "") {
        std::string second = kSecondChilled;
        replaceOnce(second, "   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW 2\"", machine);
        return officeYear({floorOnSecond, {kTower, loops + second + kTower}});
    };
    const auto plain = run("   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW 2\"");
    ASSERT_TRUE(plain->year.hvac.ok());
    const PlantResults& n1 = plain->results.plant;
    const auto boilersDelivered = [](const PlantResults& p) {
        double d = 0;
        for (const MachineTotals& b : p.boilers)
            d += b.delivered;
        return d;
    };
    const struct
    {
        const char* type;
        const char* heatLoop; // its keyword and loop
        bool recoveryLoop; // the HR Loop in the input
    } cases[] = {
        {"ELEC-HTREC", "   HW-LOOP      = \"HW Loop\"", false},
        {"HEAT-PUMP", "   HW-LOOP      = \"HW Loop\"", false},
        // Through the heat-recovery loop's water, on its pump.
        {"ELEC-HTREC", "   HTREC-LOOP   = \"HR Loop\"", true},
    };
    for (const auto& c : cases) {
        const char* type = c.type;
        SCOPED_TRACE(std::string(type) + c.heatLoop);
        const std::string loops = c.recoveryLoop ? recoveryLoop : "";
        const auto r =
            run(std::string("   TYPE         = ") + type + "\n" + c.heatLoop + "\n   CHW-LOOP     = \"CHW 2\"", loops);
        ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
        const HvacModel& m = r->year.hvac.model;
        ASSERT_EQ(m.loopPlants.size(), 1u);
        EXPECT_TRUE(m.loopPlants[0].heatsFirstLoop);
        EXPECT_TRUE(m.loopPlants[0].plant.boilers.empty());
        const PlantResults& p1 = r->results.plant;
        const PlantResults& p2 = r->results.loopPlants[0].plant;
        EXPECT_NEAR(p2.annualCooling, plain->results.loopPlants[0].plant.annualCooling, 1e-9 * p2.annualCooling);
        EXPECT_EQ(p2.unmetHours, 0);
        expectBalance(p2, r->results.loopPlants[0].demand, true, "CHW 2");
        expectBalance(p1, r->results.hotWaterDemand, false, "first HW loop");
        EXPECT_EQ(p1.heatingUnmetHours, 0);
        ASSERT_EQ(p1.otherPlantHeatUsed.size(), 8760u);
        double given = 0;
        for (std::size_t h = 0; h < 8760; ++h) {
            ASSERT_NEAR(p1.heatingDelivered[h], n1.heatingDelivered[h], 1e-9 * (1 + n1.heatingDelivered[h])) << h;
            // All it gave was taken: it gave no more than the loop asked.
            ASSERT_NEAR(p1.otherPlantHeatUsed[h], p2.heatingDelivered[h], 1e-6 * (1 + p2.heatingDelivered[h])) << h;
            given += p1.otherPlantHeatUsed[h];
        }
        EXPECT_GT(given, 0.0);
        EXPECT_GT(sum(p2.recoveredHeat), 0.0);
        EXPECT_NEAR(boilersDelivered(n1) - boilersDelivered(p1), given, 1e-6 * given);
        EXPECT_LT(sum(p1.boilerFuel), sum(n1.boilerFuel));
        // The same machine on the first loops (serving the same coils) gives
        // the same heat and leaves the boilers the same fuel.
        const auto first = officeYear(
            {{"   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW Loop\"",
                 std::string("   TYPE         = ") + type + "\n" + c.heatLoop + "\n   CHW-LOOP     = \"CHW Loop\""},
                {kBoiler, loops + kBoiler}});
        ASSERT_TRUE(first->year.hvac.ok());
        const PlantResults& f = first->results.plant;
        EXPECT_NEAR(sum(p2.recoveredHeat), sum(f.recoveredHeat), 1e-6 * given);
        EXPECT_NEAR(sum(p2.heatPumpHeating), sum(f.heatPumpHeating), 1e-6 * given);
        EXPECT_NEAR(sum(p1.boilerFuel), sum(f.boilerFuel), 1e-6 * sum(f.boilerFuel));
        if (c.recoveryLoop) {
            // The recovery loop's pump runs with the further loop's chiller:
            // the further plant's pumps carry it, as the first plant's do
            // when the chiller is on the first loops.
            ASSERT_FALSE(m.loopPlants[0].plant.heatRecoveryPump.name.empty());
            EXPECT_TRUE(m.plant.heatRecoveryPump.name.empty());
            EXPECT_NEAR(m.loopPlants[0].plant.heatRecoveryPump.designFlow,
                first->year.hvac.model.plant.heatRecoveryPump.designFlow,
                1e-9 * first->year.hvac.model.plant.heatRecoveryPump.designFlow);
            EXPECT_GT(sum(p2.pumpPower), sum(plain->results.loopPlants[0].plant.pumpPower));
        }
        if (std::string(type) == "HEAT-PUMP") {
            EXPECT_GT(sum(p2.heatPumpHeating), 0.0);
            // Its own heating's input is on the meters as space heating.
            EXPECT_GT(sum(r->results.meters.hourly(Fuel::electricity, EndUse::spaceHeating)),
                sum(plain->results.meters.hourly(Fuel::electricity, EndUse::spaceHeating)));
        }
    }
}

// An absorber on a further chilled-water loop whose HW-LOOP is the first
// hot-water loop: its heat is drawn from the central plant's boilers, with
// the first loop's own absorbers ahead of the coils. Against a plain chiller
// on CHW 2: CHW 2 cools as much; the first loop's coils are heated as much,
// hour by hour; the boilers give the absorber every hour exactly the heat it
// took and deliver that much more, burning more fuel. The same absorber on
// the first chilled-water loop, serving the same coils, gives the same year:
// its heat, cooling and the boilers' fuel. With the boiler too small for both
// (the absorber short of heat, cooling in proportion), the same holds hour
// by hour, the shortfall unmet on CHW 2 as it is on the first loop.
TEST(FurtherLoopsRoad, AFurtherLoopsAbsorberTakesTheFirstHotWaterLoopsHeat)
{
    const std::pair<std::string, std::string> floorOnSecond{
        "   CHW-LOOP     = \"CHW Loop\"\n   TERMINAL-TYPE", "   CHW-LOOP     = \"CHW 2\"\n   TERMINAL-TYPE"};
    const std::string absorber = "   TYPE         = ABSOR-1\n   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = ";
    const auto split = [&](const std::string& machine, const std::string& boiler) {
        std::string second = kSecondChilled;
        replaceOnce(second, "   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW 2\"", machine);
        return officeYear({floorOnSecond, {kTower, second + kTower}, {kBoiler, boiler}});
    };
    const auto boilersDelivered = [](const PlantResults& p) {
        double d = 0;
        for (const MachineTotals& b : p.boilers)
            d += b.delivered;
        return d;
    };
    const auto fuel = [](const PlantResults& p) { return sum(p.boilerFuel) + sum(p.chillerFuel); };
    const struct
    {
        const char* what;
        std::string boiler;
        bool short_;
    } cases[] = {
        {"boiler sized", kBoiler, false},
        {"boiler short",
            std::string(kBoiler).substr(0, std::string(kBoiler).size() - 3) + "\n   CAPACITY     = 0.03 ..", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto plain = split("   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW 2\"", c.boiler);
        const auto r = split(absorber + "\"CHW 2\"", c.boiler);
        // The same absorber as the first loop's chiller, serving the same coils.
        const auto first =
            officeYear({{"   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW Loop\"", absorber + "\"CHW Loop\""},
                {kBoiler, c.boiler}});
        ASSERT_TRUE(plain->year.hvac.ok() && first->year.hvac.ok());
        ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
        const HvacModel& m = r->year.hvac.model;
        ASSERT_EQ(m.loopPlants.size(), 1u);
        EXPECT_TRUE(m.loopPlants[0].plant.absorbersHeatedElsewhere);
        EXPECT_TRUE(m.loopPlants[0].plant.boilers.empty());
        const PlantResults& p1 = r->results.plant;
        const PlantResults& p2 = r->results.loopPlants[0].plant;
        const PlantResults& n1 = plain->results.plant;
        const PlantResults& f = first->results.plant;
        expectBalance(p2, r->results.loopPlants[0].demand, true, "CHW 2");
        expectBalance(p1, r->results.hotWaterDemand, false, "first HW loop");
        ASSERT_EQ(p1.otherAbsorberHeatGiven.size(), 8760u);
        double given = 0;
        for (std::size_t h = 0; h < 8760; ++h) {
            // The heat the absorber took is what the boilers gave it.
            ASSERT_NEAR(p1.otherAbsorberHeatGiven[h], p2.absorberHeat[h], 1e-6 * (1 + p2.absorberHeat[h])) << h;
            ASSERT_NEAR(p2.absorberHeat[h], f.absorberHeat[h], 1e-6 * (1 + f.absorberHeat[h])) << h;
            ASSERT_NEAR(p2.coolingDelivered[h], f.coolingDelivered[h], 1e-6 * (1 + f.coolingDelivered[h])) << h;
            ASSERT_NEAR(p1.heatingDelivered[h], f.heatingDelivered[h], 1e-6 * (1 + f.heatingDelivered[h])) << h;
            given += p1.otherAbsorberHeatGiven[h];
        }
        EXPECT_GT(given, 0.0);
        EXPECT_EQ(p2.coolingUnmetHours, f.coolingUnmetHours);
        EXPECT_NEAR(fuel(p1), fuel(f), 1e-6 * fuel(f));
        EXPECT_NEAR(sum(p1.chillerFuel), sum(f.chillerFuel), 1e-6 * fuel(f));
        if (c.short_) {
            // Short of heat: the absorber cools less and the rest is unmet.
            EXPECT_GT(p2.coolingUnmetHours, 0);
            EXPECT_LT(p2.annualCooling, plain->results.loopPlants[0].plant.annualCooling);
            continue;
        }
        EXPECT_EQ(p2.unmetHours, 0);
        EXPECT_EQ(p1.heatingUnmetHours, 0);
        EXPECT_NEAR(p2.annualCooling, plain->results.loopPlants[0].plant.annualCooling, 1e-9 * p2.annualCooling);
        for (std::size_t h = 0; h < 8760; ++h)
            ASSERT_NEAR(p1.heatingDelivered[h], n1.heatingDelivered[h], 1e-9 * (1 + n1.heatingDelivered[h])) << h;
        // The boilers deliver the absorber's heat besides the coils', and burn for it.
        EXPECT_NEAR(boilersDelivered(p1) - boilersDelivered(n1), given, 1e-6 * given);
        EXPECT_GT(fuel(p1), fuel(n1));
        EXPECT_GT(sum(p1.chillerFuel), 0.0);
        // Its boilers' fuel for it is cooling on the meters, as the first loop's absorber's.
        EXPECT_NEAR(sum(r->results.meters.hourly(Fuel::naturalGas, EndUse::spaceCooling)),
            sum(first->results.meters.hourly(Fuel::naturalGas, EndUse::spaceCooling)), 1e-6 * fuel(f));
    }
}

// A staging whose lowest range names only the water economiser (which runs
// ahead of the chillers whenever it can and is left out of the staging):
// that range is dropped, so the loads up to it go to the next range's
// chillers rather than to none. Here the year is the year without the
// staging (one chiller serves every range), nothing unmet.
TEST(FurtherLoopsRoad, ARangeOfTheEconomiserAloneLeavesItsLoadsToTheChillers)
{
    const std::string economiser =
        "\"WSE HX\" = HEAT-EXCHANGER\n   TYPE         = PLATE-FRAME\n   EFFECTIVENESS = 0.7 ..\n"
        "\"WSE\" = CHILLER\n   TYPE         = WATER-ECONOMIZER\n   CW-LOOP      = \"CW Loop\"\n"
        "   CHW-LOOP     = \"CHW Loop\" ..\n";
    const auto plain = officeYear({{kTower, economiser + kTower}});
    const auto staged = officeYear({{kTower,
        economiser +
            "\"Chiller Staging\" = EQUIP-CTRL\n   EQUIPMENT    = ( \"WSE\", \"Chiller 1\" )\n"
            "   LOAD-RANGES  = ( 0.002, 0.004 ) ..\n" +
            kTower}});
    ASSERT_TRUE(plain->year.hvac.ok() && staged->year.hvac.ok());
    const EquipmentControl& control = staged->year.hvac.model.plant.chillerControl;
    ASSERT_EQ(control.ranges.size(), 1u);
    EXPECT_EQ(control.ranges[0].machines, std::vector<std::size_t>{0});
    const PlantResults& p = staged->results.plant;
    const PlantResults& n = plain->results.plant;
    ASSERT_GT(sum(p.economiserCooling), 0.0);
    EXPECT_EQ(p.unmetHours, 0);
    EXPECT_EQ(p.annualCooling, n.annualCooling);
    EXPECT_EQ(p.annualChillerPower, n.annualChillerPower);
}

// A demand limit beside a further loop: the further loop's chillers count
// against it with the rest of the building, and both loops' chillers give
// up the hour's excess in proportion to their power without the limit. In
// every hour the limit is passed without it, the building's electricity
// (the plants' pumps, towers and boiler auxiliaries left out, as the limit
// leaves them) is held at the limit and each loop's chillers keep the same
// share of their unlimited power, 1 - excess / (both loops' power).
TEST(FurtherLoopsRoad, ADemandLimitWeighsTheFurtherLoopsChillers)
{
    const std::vector<std::pair<std::string, std::string>> split = {
        kFanCoils, kConferenceOnSecond, {kTower, kSecondChilled + kTower}};
    const auto plain = officeYear(split);
    ASSERT_TRUE(plain->year.hvac.ok());
    const std::vector<double> before = limitWeighs(*plain);
    const double peak = *std::ranges::max_element(before);
    const double firstChillers = *std::ranges::max_element(plain->results.plant.chillerPower);
    ASSERT_GT(firstChillers, 0.0);
    const double limit = peak - 0.5 * firstChillers; // W
    char kw[64];
    std::snprintf(kw, sizeof kw, "%.3f", limit / 1000.0);
    auto edits = split;
    edits.back().second =
        kSecondChilled + "\"Demand Limit\" = LOAD-MANAGEMENT\n   MAX-DEMAND   = " + kw + " ..\n" + kTower;
    const auto limited = officeYear(edits);
    ASSERT_TRUE(limited->year.hvac.ok());
    ASSERT_TRUE(limited->year.hvac.model.plant.demandLimit.given());
    const double held = limited->year.hvac.model.plant.demandLimit.maxDemand;
    const PlantResults& p1 = limited->results.plant;
    const PlantResults& p2 = limited->results.loopPlants.at(0).plant;
    const PlantResults& u1 = plain->results.plant;
    const PlantResults& u2 = plain->results.loopPlants.at(0).plant;
    const std::vector<double> after = limitWeighs(*limited);
    int binding = 0, both = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        const double power = u1.chillerPower[h] + u2.chillerPower[h];
        const double excess = before[h] - held;
        if (!(excess > 0) || !(power > 0)) {
            ASSERT_EQ(p1.coolingShed[h], 0.0) << h;
            ASSERT_EQ(p2.coolingShed[h], 0.0) << h;
            continue;
        }
        ++binding;
        both += u1.chillerPower[h] > 0 && u2.chillerPower[h] > 0 ? 1 : 0;
        const double share = std::max(0.0, 1.0 - excess / power);
        ASSERT_NEAR(p2.chillerPower[h], share * u2.chillerPower[h], 1e-6 * held) << h;
        ASSERT_NEAR(p1.chillerPower[h], share * u1.chillerPower[h], 1e-6 * held) << h;
        if (share > 0) {
            ASSERT_NEAR(after[h], held, 1e-6 * held) << h;
        }
    }
    EXPECT_GT(binding, 0);
    EXPECT_GT(both, 0); // hours both loops' chillers ran and gave up cooling
    EXPECT_GT(sum(p1.coolingShed), 0.0);
    EXPECT_GT(sum(p2.coolingShed), 0.0);
    EXPECT_LT(p2.annualCooling, u2.annualCooling);
    // The listing gives the further loop's shed under the limit's line.
    char shed[64];
    std::snprintf(shed, sizeof shed, "  LOOP CHW 2: %.0f KWH OF COOLING SHED", sum(p2.coolingShed) / 1000.0);
    const std::vector<std::string> lines = storageAndGenerationLines(limited->year.hvac.model, limited->results);
    EXPECT_TRUE(std::ranges::find(lines, std::string(shed)) != lines.end()) << shed;

    // The same limit beside a sub-meter's that never binds (Chiller 1 on
    // "Sub", 10 MW): held as one of two meters' limits, the building's last,
    // both loops give up the same cooling hour by hour.
    auto more = edits;
    more.push_back({"\"Gas Meter\" = FUEL-METER",
        "\"Sub\" = ELEC-METER\n   TYPE         = BUILDING\n   ELEC-METER   = \"Building Meter\" ..\n"
        "\"Sub Limit\" = METER-CONTROL\n   ELEC-METER   = \"Sub\"\n   MAX-DEMAND   = 10000 ..\n"
        "\"Gas Meter\" = FUEL-METER"});
    more.push_back({kChiller,
        std::string(kChiller).substr(0, std::string(kChiller).size() - 3) + "\n   ELEC-METER   = \"Sub\" .."});
    const auto two = officeYear(more);
    ASSERT_TRUE(two->year.hvac.ok());
    ASSERT_EQ(two->year.hvac.model.plant.meterLimits.size(), 2u);
    EXPECT_EQ(two->year.hvac.model.plant.meterLimits[1].limit.name, "Demand Limit");
    const PlantResults& q1 = two->results.plant;
    const PlantResults& q2 = two->results.loopPlants.at(0).plant;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(q1.chillerPower[h], p1.chillerPower[h], 1e-6 * held) << h;
        ASSERT_NEAR(q2.chillerPower[h], p2.chillerPower[h], 1e-6 * held) << h;
        ASSERT_NEAR(q1.coolingShed[h], p1.coolingShed[h], 1e-6 * held) << h;
    }
    EXPECT_NEAR(two->results.plant.meterLimitShed[1], sum(p1.coolingShed), 1e-6 * sum(p1.coolingShed));
}

// What a further loop still cannot run is named.
TEST(FurtherLoopsRoad, WhatAFurtherLoopCannotRunIsNamed)
{
    const struct
    {
        std::vector<std::pair<std::string, std::string>> edits;
        const char* problem;
    } cases[] = {
        // CHW 2's chillers heating both the first HW loop and HW 2.
        {{{kTower,
              "\"HW 2\" = CIRCULATION-LOOP\n   TYPE         = HW ..\n"
              "\"Boiler 2\" = BOILER\n   TYPE         = HW-BOILER\n   HW-LOOP      = \"HW 2\" ..\n" +
                  kSecondChilled +
                  "\"Chiller 3\" = CHILLER\n   TYPE         = ELEC-HTREC\n   HW-LOOP      = \"HW 2\"\n"
                  "   CHW-LOOP     = \"CHW 2\"\n   CW-LOOP      = \"CW Loop\" ..\n" +
                  kTower},
             {"   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW 2\"",
                 "   TYPE         = ELEC-HTREC\n   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW 2\""}},
            "CIRCULATION-LOOP CHW 2: its chillers recover heat or heat for both the first HW loop and the further HW "
            "loop HW 2"},
        // CHW 2's absorbers on the first HW loop and on HW 2, which has no boiler.
        {{{kTower,
              "\"HW 2\" = CIRCULATION-LOOP\n   TYPE         = HW ..\n" + kSecondChilled +
                  "\"Chiller 3\" = CHILLER\n   TYPE         = ABSOR-1\n   HW-LOOP      = \"HW 2\"\n"
                  "   CHW-LOOP     = \"CHW 2\"\n   CW-LOOP      = \"CW Loop\" ..\n" +
                  kTower},
             {"   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW 2\"",
                 "   TYPE         = ABSOR-1\n   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW 2\""}},
            "CHILLER Chiller 3 is an absorption chiller on the further HW loop HW 2's heat, but that loop has no "
            "BOILER to give it"},
    };
    for (const auto& c : cases) {
        const auto r = talvane::road::officeYear(
            "reference-further-refused", "refused.inp", c.edits, SystemsProblems::keep, false);
        ASSERT_TRUE(r->building.ok());
        const StdHvac& h = r->year.hvac;
        ASSERT_FALSE(h.ok()) << c.problem;
        EXPECT_TRUE(std::ranges::any_of(
            h.problems, [&](const std::string& p) { return p.find(c.problem) != std::string::npos; }))
            << c.problem << "\nfirst: " << h.problems.front();
    }
}

// CHW 2's chiller rejects to Tower 2 on CW 2, which also carries CW 2's own
// process (0.02 MBtu/h and 1 gpm at its 10 F design difference) and a
// PROCESS-LOAD returning 2 gpm at 95 F to its 85 F: 10,252 W every hour. The
// further plant's unit is sized for it and rejects it every hour (fan and
// pump on in hours its chiller is off); the first loop's plant runs exactly
// as without it.
TEST(FurtherLoopsRoad, AProcessOnAFurtherCondenserLoopGoesToThatLoopsUnits)
{
    const std::string command = "\"Cooling Process\" = PROCESS-LOAD\n   TYPE = PROCESS\n"
                                "   CIRCULATION-LOOP = \"CW 2\"\n   PROCESS-FLOW = 2\n   PROCESS-T = 95 ..\n";
    const std::string second = secondChilledOnSecondCondenser();
    const auto without = officeYear({kFanCoils, kConferenceOnSecond, {kTower, secondCondenser("") + second + kTower}});
    const auto with = officeYear({kFanCoils, kConferenceOnSecond,
        {kTower,
            secondCondenser("   PROCESS-LOAD = ( 0.02 )\n   PROCESS-FLOW = ( 1 )\n") + command + second + kTower}});
    ASSERT_TRUE(without->year.hvac.ok() && with->year.hvac.ok()) << with->year.hvac.problems.front();
    constexpr double kBtuPerHour = 0.29307107; // W
    constexpr double kGpmHeatPerKelvin = 6.30901964e-5 * 998.2 * 4182.0; // W per gpm and K
    constexpr double kLoopGpmHeatPerKelvin = 6.30901964e-5 * 998.0 * 4186.0; // a loop's own flow
    const double process =
        0.02e6 * kBtuPerHour + 1 * kLoopGpmHeatPerKelvin * 10 / 1.8 + 2 * kGpmHeatPerKelvin * 10 / 1.8;

    // Sized for it: the further unit by the process's heat, the first unchanged.
    const HvacModel& m = with->year.hvac.model;
    const HvacModel& m0 = without->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 1u);
    EXPECT_EQ(m.loopPlants[0].plant.tower.name, "Tower 2");
    EXPECT_TRUE(m.processCondenser.empty());
    EXPECT_EQ(m.plant.otherCondenserDesign, 0.0);
    EXPECT_NEAR(m.loopPlants[0].plant.otherCondenserDesign, process, 0.1);
    EXPECT_NEAR(m.loopPlants[0].plant.tower.designHeat - m0.loopPlants[0].plant.tower.designHeat, process, 0.1);
    EXPECT_EQ(m.plant.tower.designHeat, m0.plant.tower.designHeat);

    // The further plant rejects it every hour; the first plant's year is as without it.
    const PlantResults& p = with->results.loopPlants.at(0).plant;
    const PlantResults& p0 = without->results.loopPlants.at(0).plant;
    const PlantResults& first = with->results.plant;
    const PlantResults& first0 = without->results.plant;
    int chillerOff = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_NEAR(p.otherCondenserHeat[h], process, 1e-6 * process) << h;
        ASSERT_GE(p.towerFanPower[h], p0.towerFanPower[h]) << h;
        if (p.chillerCooling[h] <= 0) {
            ++chillerOff;
            ASSERT_GT(p.towerFanPower[h], 0.0) << h;
            ASSERT_GT(p.pumpPower[h], p0.pumpPower[h]) << h;
        }
        ASSERT_EQ(first.towerFanPower[h], first0.towerFanPower[h]) << h;
        ASSERT_EQ(first.chillerPower[h], first0.chillerPower[h]) << h;
        ASSERT_EQ(first.otherCondenserHeat[h], 0.0) << h;
    }
    EXPECT_GT(chillerOff, 1000);
    // The year's balance: the further loop's chiller and load as without the
    // process, its units taking the process's year on top.
    EXPECT_NEAR(sum(p.otherCondenserHeat), 8760 * process, 1e-6 * 8760 * process);
    EXPECT_NEAR(sum(p.condenserHeat), sum(p0.condenserHeat), 1e-3 * sum(p0.condenserHeat));
    EXPECT_NEAR(p.annualCooling, p0.annualCooling, 1e-9 * p0.annualCooling);
    EXPECT_EQ(p.unmetHours, 0);
    EXPECT_GT(p.annualTowerFan, p0.annualTowerFan);
    std::printf("process on CW 2, Boston year (kWh): CW 2 towers %.0f -> %.0f, first towers %.0f -> %.0f\n",
        p0.annualTowerFan / 1000, p.annualTowerFan / 1000, first0.annualTowerFan / 1000, first.annualTowerFan / 1000);
}

// A store on a loop whose machines serve no coil (sized to nothing): the run
// goes on with the store idle and says so, and the loop that serves the
// coils has exactly its year without the store. An ice store on the first
// loop with every coil on CHW 2, and on CHW 2 with every coil on the first;
// a hot-water store on HW 2, its boiler serving no coil.
TEST(FurtherLoopsRoad, AStoreOnALoopServingNoCoilStaysIdle)
{
    const std::string tank = "\"Ice Tank\" = THERMAL-STORAGE\n   TYPE         = ICE-ON-COIL\n   CAPACITY     = 0.6\n"
                             "   CHARGE-RATE  = 0.06\n   DISCHARGE-RATE = 0.08\n   TANK-UA      = 20";
    const std::pair<std::string, std::string> floorOnSecond{
        "   CHW-LOOP     = \"CHW Loop\"\n   TERMINAL-TYPE", "   CHW-LOOP     = \"CHW 2\"\n   TERMINAL-TYPE"};
    const struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> plain, stored;
        bool idleIsFurther; // the store's (idle) plant is CHW 2's
        const char* note;
    } cases[] = {
        {"on the first loop", {floorOnSecond, {kTower, kSecondChilled + kTower}},
            {floorOnSecond, {kTower, kSecondChilled + tank + " ..\n" + kTower}}, false,
            "THERMAL-STORAGE Ice Tank: the chillers of its loop serve no coil and are sized to nothing: it stays "
            "idle."},
        {"on CHW 2", {{kTower, kSecondChilled + kTower}},
            {{kTower,
                kSecondChilled + tank + "\n   CHRG-LOOP    = \"CHW 2\"\n   DCHRG-LOOP   = \"CHW 2\" ..\n" + kTower}},
            true,
            "THERMAL-STORAGE Ice Tank: the chillers of loop CHW 2 serve no coil and are sized to nothing: it stays "
            "idle."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto plain = officeYear(c.plain);
        const auto stored = officeYear(c.stored);
        ASSERT_TRUE(plain->year.hvac.ok() && stored->year.hvac.ok());
        const HvacModel& m = stored->year.hvac.model;
        ASSERT_EQ((c.idleIsFurther ? m.loopPlants.at(0).plant : m.plant).stores.size(), 1u);
        EXPECT_TRUE(std::ranges::count(stored->year.hvac.notes, std::string(c.note)) == 1)
            << stored->year.hvac.notes.size();
        const auto& [idle, serving] = c.idleIsFurther
            ? std::pair{&stored->results.loopPlants.at(0).plant, &stored->results.plant}
            : std::pair{&stored->results.plant, &stored->results.loopPlants.at(0).plant};
        ASSERT_EQ(idle->stores.size(), 1u);
        EXPECT_EQ(idle->stores[0].annualCharged, 0.0);
        EXPECT_EQ(idle->stores[0].annualDischarged, 0.0);
        EXPECT_EQ(idle->annualChillerPower, 0.0);
        EXPECT_EQ(idle->annualCooling, 0.0);
        const PlantResults& before = c.idleIsFurther ? plain->results.plant : plain->results.loopPlants.at(0).plant;
        ASSERT_GT(before.annualCooling, 0.0);
        EXPECT_EQ(serving->annualCooling, before.annualCooling);
        EXPECT_EQ(serving->annualChillerPower, before.annualChillerPower);
        EXPECT_EQ(serving->unmetHours, before.unmetHours);
    }
    // A hot-water store on HW 2, whose boiler serves no coil: idle too.
    const std::string hotTank = "\"Hot Tank\" = THERMAL-STORAGE\n   TYPE         = HOT-WATER\n   CAPACITY     = 0.6\n"
                                "   CHARGE-RATE  = 0.06\n   DISCHARGE-RATE = 0.08\n   TANK-UA      = 20\n"
                                "   CHRG-LOOP    = \"HW 2\"\n   DCHRG-LOOP   = \"HW 2\" ..\n";
    const auto plain = officeYear({{kTower, kSecondHotLoop + kTower}});
    const auto stored = officeYear({{kTower, kSecondHotLoop + hotTank + kTower}});
    ASSERT_TRUE(plain->year.hvac.ok() && stored->year.hvac.ok());
    EXPECT_EQ(std::ranges::count(stored->year.hvac.notes,
                  std::string("THERMAL-STORAGE Hot Tank: the boilers of loop HW 2 serve no coil and are sized to "
                              "nothing: it stays idle.")),
        1);
    const PlantResults& idle = stored->results.loopPlants.at(0).plant;
    ASSERT_EQ(idle.stores.size(), 1u);
    EXPECT_EQ(idle.stores[0].annualCharged, 0.0);
    EXPECT_EQ(idle.stores[0].annualDischarged, 0.0);
    EXPECT_EQ(idle.annualBoilerFuel, 0.0);
    ASSERT_GT(plain->results.plant.annualBoilerFuel, 0.0);
    EXPECT_EQ(stored->results.plant.annualBoilerFuel, plain->results.plant.annualBoilerFuel);
    EXPECT_EQ(stored->results.plant.annualHeating, plain->results.plant.annualHeating);
}

} // namespace
} // namespace zefsim::engine
