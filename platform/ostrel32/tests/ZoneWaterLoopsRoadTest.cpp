// The reference office's floor-2 system as water-loop heat pumps whose
// zones name their own WLHP loops: read by READ_BDL, translated from the
// simulation data file and run for a year in Boston. Each loop carries its
// own units' heat on its own water (fixed, floating or its ground field) to
// its own cooler or field, or from the hot water; each zone's HW loop makes
// up its own unit's share.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoadSupport.h"
#include "engine/HvacRun.h"
#include "engine/StdSystems.h"
#include "engine/WaterLoopFields.h"
#include "engine/WaterLoops.h"

namespace zefsim::engine {
namespace {

using namespace talvane::road;

const std::string kFloorVav = "   TYPE         = VAVS\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n";
const std::string kBoilerLine = "\"Boiler 1\" = BOILER";
const std::string kConference = "   SPACE        = \"Conference\" ..";

// Two WLHP loops alike (`second` more of the second's keywords) ahead of the
// plant's boiler, the floor-2 system on the first; `edits` more.
Edits twoLoops(const std::string& second, Edits more, const std::string& systemLoop = "WLHP Loop")
{
    more.insert(more.begin(), {kFloorVav, "   TYPE         = HP\n   CW-LOOP      = \"" + systemLoop + "\"\n"});
    more.insert(more.begin() + 1,
        {kBoilerLine,
            "\"WLHP Loop\" = CIRCULATION-LOOP\n   TYPE         = WLHP ..\n"
            "\"WLHP 2\" = CIRCULATION-LOOP\n   TYPE         = WLHP\n" +
                second + "   ..\n" + kBoilerLine});
    return more;
}

std::unique_ptr<OfficeRun> year(const Edits& edits)
{
    return officeYear("reference-zone-water-loops", "loops.inp", edits);
}

// The conference zone on the second loop: both loops balance every hour on
// their own units' heat (what the cooler rejects less what the hot water
// makes up is the loop's heat), the units run as on one loop (the loops'
// temperatures are the same), and the two loops move at least the one
// loop's heat, more by exactly the heat one would have handed the other in
// hours their units pull opposite ways. Every zone on the second loop is
// the one-loop run on that loop, hour by hour.
TEST(ZoneWaterLoopsRoad, EachZonesHeatPumpIsOnItsOwnZonesLoop)
{
    const auto one = year(twoLoops("", {}));
    const auto split =
        year(twoLoops("", {{kConference, "   SPACE        = \"Conference\"\n   CW-LOOP      = \"WLHP 2\" .."}}));
    ASSERT_TRUE(one->year.hvac.ok() && split->year.hvac.ok()) << split->year.hvac.problems.front();
    const ZonalSystem& z1 = one->year.hvac.model.zonal.at(0);
    const ZonalSystem& z = split->year.hvac.model.zonal.at(0);
    EXPECT_TRUE(z1.loopParts.empty());
    ASSERT_EQ(z.loopParts.size(), 1u);
    EXPECT_EQ(z.loopParts[0].name, "WLHP 2");
    EXPECT_EQ(z.loopName, "WLHP Loop");
    ASSERT_EQ(z.unitLoopPart.size(), z.units.size());
    ASSERT_EQ(std::ranges::count(z.unitLoopPart, 1), 1);
    const std::size_t conference = std::size_t(std::ranges::find(z.unitLoopPart, 1) - z.unitLoopPart.begin());
    EXPECT_EQ(split->building.building.spaces.at(z.units[conference].zone).name, "Conference");
    // Each pump is sized on its own units: the flows and powers add up.
    EXPECT_NEAR(z.loopFlow + z.loopParts[0].flow, z1.loopFlow, 1e-12);
    EXPECT_NEAR(z.loopPumpPower + z.loopParts[0].pumpPower, z1.loopPumpPower, 1e-9 * z1.loopPumpPower);
    EXPECT_GT(z.loopParts[0].pumpPower, 0.0);

    const SystemResults& a = one->results.zonal.at(0);
    const SystemResults& s = split->results.zonal.at(0);
    ASSERT_EQ(s.loopPartHeat.size(), 2u);
    const double eir = z.loopCoolerEir;
    ASSERT_EQ(z.loopParts[0].coolerEir, eir);
    double opposite = 0, moved = 0, movedOne = 0, handed = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        const double q0 = s.loopPartHeat[0][h], q1 = s.loopPartHeat[1][h];
        // The units see the same water: the same heat and compressors.
        ASSERT_NEAR(q0 + q1, a.loopHeat[h], 1e-6 * (1 + std::abs(a.loopHeat[h]))) << h;
        ASSERT_NEAR(s.loopHeat[h], a.loopHeat[h], 1e-6 * (1 + std::abs(a.loopHeat[h]))) << h;
        ASSERT_NEAR(s.coolingElectric[h], a.coolingElectric[h], 1e-6 * (1 + a.coolingElectric[h])) << h;
        ASSERT_NEAR(s.heatingElectric[h], a.heatingElectric[h], 1e-6 * (1 + a.heatingElectric[h])) << h;
        // Each loop's balance: its cooler the heat in, the hot water the heat out.
        const double rejected = std::max(0.0, q0) + std::max(0.0, q1);
        const double madeUp = std::max(0.0, -q0) + std::max(0.0, -q1);
        ASSERT_NEAR(s.heatRejectionElectric[h], eir * rejected, 1e-9 * (1 + rejected)) << h;
        ASSERT_NEAR(s.hotWater[h] - a.hotWater[h], madeUp - std::max(0.0, -a.loopHeat[h]), 1e-6 * (1 + madeUp)) << h;
        ASSERT_NEAR(a.heatRejectionElectric[h], eir * std::max(0.0, a.loopHeat[h]), 1e-9 * (1 + rejected)) << h;
        if (q0 * q1 < 0)
            ++opposite;
        moved += rejected;
        movedOne += std::max(0.0, a.loopHeat[h]);
        handed += std::min(std::abs(q0), std::abs(q1)) * (q0 * q1 < 0 ? 1 : 0);
    }
    EXPECT_GT(opposite, 0); // the fixture has hours the units pull opposite ways
    EXPECT_GT(handed, 0.0);
    EXPECT_NEAR(moved - movedOne, handed, 1e-6 * moved);
    EXPECT_GT(sum(s.loopPartHeat[1]) != 0 ? 1 : 0, 0);
    // The pumps: each loop's runs while its own units' fans do; on one
    // system's schedule that is the one loop's hours.
    EXPECT_NEAR(sum(s.pumpElectric), sum(a.pumpElectric), 1e-9 * sum(a.pumpElectric));
    std::printf("WLHP, conference zone on WLHP 2, Boston year (kWh): cooler heat %.0f (one loop %.0f), handed between "
                "loops %.0f, %d hours opposite; WLHP 2 heat %.0f\n",
        moved / 1000, movedOne / 1000, handed / 1000, int(opposite), sum(s.loopPartHeat[1]) / 1000);

    // Every zone on the second loop, the system still naming the first:
    // the one-loop run of the system on the second loop, the first loop's
    // pump idle.
    const Edits everyZone = {{"   CHW-LOOP     = \"CHW Loop\"\n   TERMINAL-TYPE",
        "   CHW-LOOP     = \"CHW Loop\"\n   CW-LOOP      = \"WLHP 2\"\n   TERMINAL-TYPE"}};
    const auto zones = year(twoLoops("", everyZone));
    const auto system = year(twoLoops("", {}, "WLHP 2"));
    ASSERT_TRUE(zones->year.hvac.ok() && system->year.hvac.ok());
    const ZonalSystem& zz = zones->year.hvac.model.zonal.at(0);
    ASSERT_EQ(zz.loopParts.size(), 1u);
    EXPECT_EQ(zz.loopPumpPower, 0.0);
    EXPECT_EQ(system->year.hvac.model.zonal.at(0).loopName, "WLHP 2");
    const SystemResults& zr = zones->results.zonal.at(0);
    const SystemResults& sr = system->results.zonal.at(0);
    ASSERT_EQ(zr.loopPartHeat.size(), 2u);
    ASSERT_EQ(zr.loopPartHeat[0].size(), 8760u);
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_EQ(zr.loopPartHeat[0][h], 0.0) << h;
        for (const auto series : {&SystemResults::loopHeat, &SystemResults::heatRejectionElectric,
                 &SystemResults::hotWater, &SystemResults::pumpElectric, &SystemResults::electric})
            ASSERT_NEAR((zr.*series)[h], (sr.*series)[h], 1e-9 * (1 + std::abs((sr.*series)[h]))) << h;
    }
    EXPECT_NEAR(zones->results.plant.annualBoilerFuel, system->results.plant.annualBoilerFuel,
        1e-9 * system->results.plant.annualBoilerFuel);
}

// The further loop's own water, whatever it is: with every zone on the
// second loop (the system naming the first) the run is, hour by hour, the
// one-loop run of the system on the second loop, for a loop that floats on
// its schedules, one with a ground field, one whose cooler has a dry cooler
// ahead of it and one with a process load (and a process on the first loop,
// which none of the units is on, carried alone); and with the system naming a
// SECONDARY loop and its zones its floating primary, one water: the run of
// the system on the primary.
TEST(ZoneWaterLoopsRoad, AFurtherLoopCarriesItsUnitsOnItsOwnWaterAsTheirSystemWould)
{
    const std::string occupied = "   COOLING-SCHEDULE = \"Occ Sch\"\n   HEATING-SCHEDULE = \"Occ Sch\"\n";
    const auto after = [](const std::string& text) { return Edits{{kBoilerLine, text + kBoilerLine}}; };
    const Edits field = after("\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 250\n"
                              "   NUMBER-OF-BORES = 6\n   CIRCULATION-LOOP = \"WLHP 2\" ..\n");
    const Edits dry = after("\"Dry HX\" = HEAT-EXCHANGER\n   TYPE         = PLATE-FRAME\n   HX-APPROACH  = 12 ..\n"
                            "\"Loop Cooler\" = HEAT-REJECTION\n   TYPE         = FLUID-COOLER\n"
                            "   CW-LOOP      = \"WLHP 2\"\n   CAPACITY-CTRL = VARIABLE-SPEED-FAN\n"
                            "   ELEC-INPUT-RATIO = 0.03\n   DRY-HX       = \"Dry HX\" ..\n");
    const auto everyZoneOn = [](const std::string& loop) {
        return Edits{{"   CHW-LOOP     = \"CHW Loop\"\n   TERMINAL-TYPE",
            "   CHW-LOOP     = \"CHW Loop\"\n   CW-LOOP      = \"" + loop + "\"\n   TERMINAL-TYPE"}};
    };
    const struct
    {
        const char* what;
        std::string second;
        Edits more;
        std::string zonesLoop = "WLHP 2", systemLoop = "WLHP Loop";
    } cases[] = {
        {"floating on its schedules", occupied, {}},
        {"a ground field", "", field},
        {"a dry cooler ahead of its cooler", "", dry},
        {"a process load", "   PROCESS-LOAD = ( 0.01 )\n", {}},
        {"a process drawing from the first loop, which none of the units is on", "",
            {{"   TYPE         = WLHP ..\n", "   TYPE         = WLHP\n   PROCESS-LOAD = ( -0.01 ) ..\n"}}},
        {"a SECONDARY loop of the first, which floats",
            "   SUBTYPE      = SECONDARY\n   PRIMARY-LOOP = \"WLHP Loop\"\n",
            {{"   TYPE         = WLHP ..\n", "   TYPE         = WLHP\n" + occupied + "   ..\n"}}, "WLHP Loop",
            "WLHP 2"},
    };
    for (const auto& c : cases) {
        Edits zonesEdits = c.more;
        zonesEdits.push_back(everyZoneOn(c.zonesLoop).front());
        const auto zones = year(twoLoops(c.second, zonesEdits, c.systemLoop));
        const auto system = year(twoLoops(c.second, c.more, c.zonesLoop));
        ASSERT_TRUE(zones->year.hvac.ok()) << c.what << ": " << zones->year.hvac.problems.front();
        ASSERT_TRUE(system->year.hvac.ok()) << c.what << ": " << system->year.hvac.problems.front();
        ASSERT_EQ(zones->year.hvac.model.zonal.at(0).loopParts.size(), 1u) << c.what;
        const SystemResults& zr = zones->results.zonal.at(0);
        const SystemResults& sr = system->results.zonal.at(0);
        ASSERT_EQ(zr.loopPartHeat.size(), 2u) << c.what;
        for (std::size_t h = 0; h < 8760; ++h) {
            ASSERT_EQ(zr.loopPartHeat[0][h], 0.0) << c.what << " " << h;
            for (const auto series : {&SystemResults::loopHeat, &SystemResults::heatRejectionElectric,
                     &SystemResults::hotWater, &SystemResults::pumpElectric, &SystemResults::electric,
                     &SystemResults::coolingElectric, &SystemResults::heatingElectric, &SystemResults::unmet})
                ASSERT_NEAR((zr.*series)[h], (sr.*series)[h], 1e-9 * (1 + std::abs((sr.*series)[h])))
                    << c.what << " " << h;
        }
        EXPECT_EQ(zr.unmetHours, sr.unmetHours) << c.what;
        EXPECT_EQ(zones->results.waterLoops.size(), system->results.waterLoops.size()) << c.what;
        EXPECT_EQ(zones->results.waterLoopFields.size(), system->results.waterLoopFields.size()) << c.what;
        EXPECT_EQ(zones->results.plainWaterLoops.size(), system->results.plainWaterLoops.size()) << c.what;
        EXPECT_NEAR(sum(zones->results.hotWaterDemand), sum(system->results.hotWaterDemand),
            1e-9 * sum(system->results.hotWaterDemand))
            << c.what;
        EXPECT_NEAR(zones->results.plant.annualBoilerFuel, system->results.plant.annualBoilerFuel,
            1e-9 * system->results.plant.annualBoilerFuel)
            << c.what;
    }
}

// Both loops floating alike on "Occ Sch", the conference zone on the
// second: each loop's water takes only its own units' heat and balances
// every hour (its water's change is their heat less its cooler's, plus its
// boiler's, less what a limit could not hold); the system's cooler fan is
// the two coolers' at their ratio. Apart, neither loop can hand the other
// the heat one side rejects while the other draws, so the two coolers and
// boilers together move more heat over the year than the one loop's.
TEST(ZoneWaterLoopsRoad, EachFloatingLoopBalancesOnItsOwnUnitsWater)
{
    const std::string occupied = "   COOLING-SCHEDULE = \"Occ Sch\"\n   HEATING-SCHEDULE = \"Occ Sch\"\n";
    const Edits conference = {{kConference, "   SPACE        = \"Conference\"\n   CW-LOOP      = \"WLHP 2\" .."}};
    Edits bothFloat = {{"   TYPE         = WLHP ..\n", "   TYPE         = WLHP\n" + occupied + "   ..\n"}};
    Edits splitEdits = bothFloat;
    splitEdits.insert(splitEdits.end(), conference.begin(), conference.end());
    const auto one = year(twoLoops(occupied, bothFloat));
    const auto split = year(twoLoops(occupied, splitEdits));
    ASSERT_TRUE(one->year.hvac.ok()) << one->year.hvac.problems.front();
    ASSERT_TRUE(split->year.hvac.ok()) << split->year.hvac.problems.front();
    const ZonalSystem& z = split->year.hvac.model.zonal.at(0);
    ASSERT_EQ(z.loopParts.size(), 1u);
    ASSERT_TRUE(z.loopBand && z.loopParts[0].band);
    ASSERT_NE(z.loopBand, z.loopParts[0].band);
    // Each loop's water is 3 gallons a ton of its own units.
    const double whole = one->year.hvac.model.zonal.at(0).loopBand->mass;
    EXPECT_NEAR(z.loopBand->mass + z.loopParts[0].band->mass, whole, 1e-9 * whole);
    EXPECT_LT(z.loopParts[0].band->mass, z.loopBand->mass);

    const SystemResults& s = split->results.zonal.at(0);
    ASSERT_EQ(s.loopPartHeat.size(), 2u);
    ASSERT_EQ(split->results.waterLoops.size(), 2u);
    ASSERT_EQ(one->results.waterLoops.size(), 1u);
    double movedSplit = 0, movedOne = 0;
    std::vector<double> cooler(8760, 0.0);
    for (const WaterLoopResults& l : split->results.waterLoops) {
        ASSERT_TRUE(l.floating);
        const std::size_t p = l.loop == "WLHP 2" ? 1 : 0;
        EXPECT_EQ(l.loop, p ? "WLHP 2" : "WLHP Loop");
        const WaterLoopBand& band = p ? *z.loopParts[0].band : *z.loopBand;
        const double wattsPerKelvin = band.mass * 4186.0 / 3600.0;
        const FloatingLoopHours& f = l.hours;
        double outside = 0;
        for (std::size_t h = 0; h < 8760; ++h) {
            ASSERT_EQ(l.heat[h], s.loopPartHeat[p][h]) << l.loop << " " << h;
            const double next = h + 1 < 8760 ? f.water[h + 1] : f.endWater;
            ASSERT_NEAR((next - f.water[h]) * wattsPerKelvin, l.heat[h] - f.cooler[h] + f.boiler[h] - f.spilled[h],
                1e-6 * (1 + std::abs(l.heat[h])))
                << l.loop << " " << h;
            cooler[h] += f.cooler[h];
            movedSplit += f.cooler[h] + f.boiler[h];
            outside += std::abs(f.spilled[h]);
        }
        std::printf("WLHP floating on Occ Sch, conference zone on WLHP 2, Boston year: %s\n", waterLoopLine(l).c_str());
    }
    for (std::size_t h = 0; h < 8760; ++h)
        ASSERT_NEAR(s.heatRejectionElectric[h], z.loopCoolerEir * cooler[h], 1e-9 * (1 + cooler[h])) << h;
    const FloatingLoopHours& f1 = one->results.waterLoops[0].hours;
    for (std::size_t h = 0; h < 8760; ++h)
        movedOne += f1.cooler[h] + f1.boiler[h];
    std::printf("  one loop: %s\n  coolers and boilers moved %.0f kWh apart, %.0f kWh on one loop\n",
        waterLoopLine(one->results.waterLoops[0]).c_str(), movedSplit / 1000, movedOne / 1000);
    EXPECT_GT(movedSplit, movedOne);
}

// A ground field on one loop only, the conference zone on the second: on
// the second loop the field takes that zone's unit's heat alone, hour by
// hour, and the first loop, at its fixed temperatures, sends its own units'
// heat to its cooler or asks it of the hot water; on the first loop (the
// system's) the field takes the other units' heat and the second loop's
// cooler the conference's. Either way it moves less than the one-loop
// run's field, which takes every unit's.
TEST(ZoneWaterLoopsRoad, AFieldOnOneLoopTakesOnlyItsOwnUnitsHeat)
{
    for (const std::string fieldLoop : {"WLHP 2", "WLHP Loop"}) {
        const std::size_t onField = fieldLoop == "WLHP 2" ? 1 : 0, fixed = 1 - onField;
        const Edits field = {{kBoilerLine,
            "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 250\n"
            "   NUMBER-OF-BORES = 6\n   CIRCULATION-LOOP = \"" +
                fieldLoop + "\" ..\n" + kBoilerLine}};
        Edits splitEdits = field;
        splitEdits.push_back({kConference, "   SPACE        = \"Conference\"\n   CW-LOOP      = \"WLHP 2\" .."});
        const auto split = year(twoLoops("", splitEdits));
        const auto one = year(twoLoops("", field, fieldLoop));
        ASSERT_TRUE(split->year.hvac.ok()) << split->year.hvac.problems.front();
        ASSERT_TRUE(one->year.hvac.ok()) << one->year.hvac.problems.front();
        const ZonalSystem& z = split->year.hvac.model.zonal.at(0);
        ASSERT_EQ(z.loopParts.size(), 1u);
        EXPECT_EQ(z.groundLoop.present(), onField == 0) << fieldLoop;
        EXPECT_EQ(z.loopParts[0].groundLoop.present(), onField == 1) << fieldLoop;
        const double eir = onField == 1 ? z.loopCoolerEir : z.loopParts[0].coolerEir;
        const SystemResults& s = split->results.zonal.at(0);
        ASSERT_EQ(split->results.waterLoopFields.size(), 1u);
        const WaterLoopFieldResults& f = split->results.waterLoopFields[0];
        EXPECT_EQ(f.loop, fieldLoop);
        ASSERT_EQ(f.heat.size(), 8760u);
        double moved = 0, movedOne = 0;
        for (std::size_t h = 0; h < 8760; ++h) {
            ASSERT_NEAR(f.heat[h], s.loopPartHeat[onField][h], 1e-9 * (1 + std::abs(f.heat[h])))
                << fieldLoop << " " << h;
            ASSERT_NEAR(s.heatRejectionElectric[h], eir * std::max(0.0, s.loopPartHeat[fixed][h]),
                1e-9 * (1 + std::abs(s.loopPartHeat[fixed][h])))
                << fieldLoop << " " << h;
            moved += std::abs(f.heat[h]);
            movedOne += std::abs(one->results.waterLoopFields.at(0).heat[h]);
        }
        EXPECT_GT(moved, 0.0) << fieldLoop;
        EXPECT_LT(moved, movedOne) << fieldLoop;
        const auto [low, high] = std::ranges::minmax(f.water);
        std::printf("WLHP, field on %s, conference zone on WLHP 2, Boston year: field moved %.0f kWh (%.0f kWh with "
                    "every zone on it), water %.1f to %.1f C\n",
            fieldLoop.c_str(), moved / 1000, movedOne / 1000, low, high);
    }
}

// The heat-pump system whose conference zone names a second hot-water loop
// (HW 2, its own boiler): the loop's make-up goes to each unit as it draws
// heat from the loop, and each unit's hot water to its zone's HW loop. On
// one WLHP loop the two HW loops together ask, hour by hour, what the one
// HW loop asked (the units see the same water), HW 2 never more than the
// conference unit drew; with the conference zone also on WLHP 2, HW 2
// asks exactly WLHP 2's make-up. Each HW loop's plant balances on its own.
// Zones naming two chilled-water loops leave the second idle.
TEST(ZoneWaterLoopsRoad, EachHotWaterLoopMakesUpItsOwnZonesHeatPumps)
{
    const std::string secondHot = "\"HW 2 Pump\" = PUMP\n   HEAD         = 40 ..\n"
                                  "\"HW 2\" = CIRCULATION-LOOP\n   TYPE         = HW\n"
                                  "   LOOP-PUMP    = \"HW 2 Pump\" ..\n"
                                  "\"Boiler 2\" = BOILER\n   TYPE         = HW-BOILER\n   HW-LOOP      = \"HW 2\" ..\n";
    const Edits hw2 = {{kBoilerLine, secondHot + kBoilerLine}};
    Edits onHw2 = hw2;
    onHw2.push_back({kConference, "   SPACE        = \"Conference\"\n   HW-LOOP      = \"HW 2\" .."});
    Edits onBoth = hw2;
    onBoth.push_back(
        {kConference, "   SPACE        = \"Conference\"\n   HW-LOOP      = \"HW 2\"\n   CW-LOOP      = \"WLHP 2\" .."});
    const auto one = year(twoLoops("", hw2));
    const auto split = year(twoLoops("", onHw2));
    const auto both = year(twoLoops("", onBoth));
    for (const auto* r : {one.get(), split.get(), both.get()})
        ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
    const HvacModel& m = split->year.hvac.model;
    ASSERT_EQ(m.loopPlants.size(), 1u);
    ASSERT_EQ(m.loopPlants[0].units.size(), 1u);
    EXPECT_TRUE(m.zonal.at(0).unitWater);
    EXPECT_FALSE(one->year.hvac.model.zonal.at(0).unitWater);
    const std::size_t conference = m.loopPlants[0].units[0].unit;
    EXPECT_EQ(split->building.building.spaces.at(m.zonal[0].units.at(conference).zone).name, "Conference");

    const SystemResults& s = split->results.zonal.at(0);
    ASSERT_EQ(s.unitLoopHeat.size(), m.zonal[0].units.size());
    ASSERT_EQ(s.unitHotWater.size(), m.zonal[0].units.size());
    const std::vector<double>& first = split->results.hotWaterDemand;
    const std::vector<double>& second = split->results.loopPlants[0].demand;
    double drawnByConference = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        const double whole = one->results.hotWaterDemand[h];
        ASSERT_NEAR(first[h] + second[h], whole, 1e-6 * (1 + whole)) << h;
        ASSERT_NEAR(second[h], s.unitHotWater[conference][h], 1e-9 * (1 + second[h])) << h;
        // The loop's make-up shared by the units' draws: the conference's share.
        double drawn = 0;
        for (const std::vector<double>& q : s.unitLoopHeat)
            drawn += std::max(0.0, -q[h]);
        const double own = std::max(0.0, -s.unitLoopHeat[conference][h]);
        const double makeUp = std::max(0.0, -s.loopHeat[h]);
        const double share = drawn > 0 ? makeUp * own / drawn : 0.0;
        ASSERT_NEAR(s.unitHotWater[conference][h], share, 1e-6 * (1 + share)) << h;
        ASSERT_LE(second[h], own + 1e-6) << h;
        drawnByConference += own;
    }
    EXPECT_GT(sum(second), 0.0);
    EXPECT_LT(sum(second), drawnByConference); // the other units' heat met some of its draw
    expectBalance(split->results.plant, first, false, "first HW loop");
    expectBalance(split->results.loopPlants[0].plant, second, false, "HW 2");
    EXPECT_GT(split->results.loopPlants[0].plant.boilers.at(0).delivered, 0.0);
    EXPECT_EQ(split->results.loopPlants[0].plant.heatingUnmetHours, 0);
    EXPECT_EQ(split->results.plant.heatingUnmetHours, 0);

    // The conference zone on WLHP 2 and HW 2: HW 2 makes up WLHP 2 alone.
    const SystemResults& b = both->results.zonal.at(0);
    ASSERT_EQ(b.loopPartHeat.size(), 2u);
    ASSERT_EQ(both->results.loopPlants.size(), 1u);
    const std::vector<double>& bFirst = both->results.hotWaterDemand;
    const std::vector<double>& bSecond = both->results.loopPlants[0].demand;
    for (std::size_t h = 0; h < 8760; ++h) {
        const double wlhp2 = std::max(0.0, -b.loopPartHeat[1][h]), wlhp1 = std::max(0.0, -b.loopPartHeat[0][h]);
        ASSERT_NEAR(bSecond[h], wlhp2, 1e-6 * (1 + wlhp2)) << h;
        ASSERT_NEAR(bFirst[h], wlhp1, 1e-6 * (1 + wlhp1)) << h;
    }
    expectBalance(both->results.plant, bFirst, false, "first HW loop, two WLHP loops");
    expectBalance(both->results.loopPlants[0].plant, bSecond, false, "HW 2, two WLHP loops");
    // The WLHP loop floating on "Occ Sch": its boiler's heat shared the same
    // way (all of it to the units in hours one draws), the two HW loops
    // asking together what the one did.
    const Edits floats = {{"   TYPE         = WLHP ..\n",
        "   TYPE         = WLHP\n   COOLING-SCHEDULE = \"Occ Sch\"\n   HEATING-SCHEDULE = \"Occ Sch\"\n   ..\n"}};
    Edits floatsOne = hw2, floatsSplit = onHw2;
    floatsOne.push_back(floats.front());
    floatsSplit.push_back(floats.front());
    const auto fOne = year(twoLoops("", floatsOne));
    const auto fSplit = year(twoLoops("", floatsSplit));
    ASSERT_TRUE(fOne->year.hvac.ok() && fSplit->year.hvac.ok());
    ASSERT_EQ(fSplit->results.waterLoops.size(), 1u);
    const SystemResults& fs = fSplit->results.zonal.at(0);
    for (std::size_t h = 0; h < 8760; ++h) {
        const double whole = fOne->results.hotWaterDemand[h];
        const double boiler = fSplit->results.waterLoops[0].hours.boiler[h];
        ASSERT_NEAR(
            fSplit->results.hotWaterDemand[h] + fSplit->results.loopPlants.at(0).demand[h], whole, 1e-6 * (1 + whole))
            << h;
        double units = 0;
        for (const std::vector<double>& w : fs.unitHotWater)
            units += w[h];
        if (std::ranges::any_of(fs.unitLoopHeat, [&](const std::vector<double>& q) { return q[h] < 0; })) {
            ASSERT_NEAR(units, boiler, 1e-6 * (1 + boiler)) << h;
        }
    }
    EXPECT_GT(sum(fSplit->results.loopPlants.at(0).demand), 0.0);

    // Its zones naming two chilled-water loops: the heat pumps take none,
    // so the second loop is idle and the first asks what it did.
    const std::string secondChilled = "\"CHW 2\" = CIRCULATION-LOOP\n   TYPE         = CHW ..\n"
                                      "\"Chiller 2\" = CHILLER\n   TYPE         = ELEC-HERM-REC\n"
                                      "   CHW-LOOP     = \"CHW 2\"\n   CW-LOOP      = \"CW Loop\" ..\n";
    const auto chilled = year(twoLoops("",
        {{kBoilerLine, secondChilled + kBoilerLine},
            {kConference,
                "   SPACE        = \"Conference\"\n   CHW-LOOP     = "
                "\"CHW 2\" .."}}));
    ASSERT_TRUE(chilled->year.hvac.ok()) << chilled->year.hvac.problems.front();
    ASSERT_EQ(chilled->results.loopPlants.size(), 1u);
    EXPECT_EQ(sum(chilled->results.loopPlants[0].demand), 0.0);
    for (std::size_t h = 0; h < 8760; ++h)
        ASSERT_NEAR(chilled->results.chilledWaterDemand[h], one->results.chilledWaterDemand[h],
            1e-9 * (1 + one->results.chilledWaterDemand[h]))
            << h;
    std::printf(
        "WLHP make-up, Boston year (kWh): one HW loop %.0f; conference on HW 2: first %.0f, HW 2 %.0f (it drew "
        "%.0f); also on WLHP 2: first %.0f, HW 2 %.0f; WLHP loop floating: one HW loop %.0f, first %.0f, HW 2 %.0f\n",
        sum(one->results.hotWaterDemand) / 1000, sum(first) / 1000, sum(second) / 1000, drawnByConference / 1000,
        sum(bFirst) / 1000, sum(bSecond) / 1000, sum(fOne->results.hotWaterDemand) / 1000,
        sum(fSplit->results.hotWaterDemand) / 1000, sum(fSplit->results.loopPlants[0].demand) / 1000);
}

} // namespace
} // namespace zefsim::engine
