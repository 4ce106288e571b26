// The reference office's floor-2 system as water-loop heat pumps whose
// zones name their own WLHP loops: read by READ_BDL, translated from the
// simulation data file and run for a year in Boston. Each loop carries its
// own units' heat to its own cooler or from the hot water.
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

// A loop of such a system that floats or has a ground field is refused
// naming the system, its loops and what the loop has.
TEST(ZoneWaterLoopsRoad, WhatSeveralLoopsOfOneSystemCannotRunIsNamed)
{
    const std::string named = "SYSTEM Floor 2 VAV: its zones' CW-LOOP values put its heat pumps on the WLHP loops "
                              "WLHP Loop, WLHP 2; this engine runs a heat-pump system on several loops only when each "
                              "is at its fixed temperatures: CIRCULATION-LOOP ";
    const Edits conference = {{kConference, "   SPACE        = \"Conference\"\n   CW-LOOP      = \"WLHP 2\" .."}};
    Edits field = conference;
    field.push_back({kBoilerLine,
        "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 250\n   NUMBER-OF-BORES = 6\n  "
        " CIRCULATION-LOOP = \"WLHP Loop\" ..\n" +
            kBoilerLine});
    const struct
    {
        const char* what;
        Edits edits;
        std::string has;
    } cases[] = {
        {"the second loop floats",
            twoLoops("   COOLING-SCHEDULE = \"Occ Sch\"\n   HEATING-SCHEDULE = \"Occ Sch\"\n", conference),
            "WLHP 2 has a COOLING- or HEATING-SCHEDULE"},
        {"a field on the system's loop", twoLoops("", field), "WLHP Loop has a GROUND-LOOP-HX"},
    };
    for (const auto& c : cases) {
        const StdHvac h =
            officeYear("reference-zone-water-loops", "refused.inp", c.edits, SystemsProblems::keep, false)->year.hvac;
        EXPECT_FALSE(h.ok()) << c.what;
        expectNamed(h.problems, named + c.has, c.what);
    }
}

} // namespace
} // namespace zefsim::engine
