// The reference office with its floor-2 air handler on a SECONDARY
// chilled- or hot-water loop of the first loop: read by READ_BDL, translated
// from the simulation data file and run for a year in Boston. The secondary
// holds its own supply by mixing its return into its primary's: the coils on
// it see that water, and the primary's chillers or boilers their load.
#include <algorithm>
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

// The floor-2 zones (the conference zone is LIKE the office zone) on CHW Sec.
const std::pair<std::string, std::string> kZonesOnSecondary{
    "   CHW-LOOP     = \"CHW Loop\"\n   TERMINAL-TYPE", "   CHW-LOOP     = \"CHW Sec\"\n   TERMINAL-TYPE"};

// CHW Sec, a SECONDARY loop of CHW Loop with its pump, its `supply` lines
// added, ahead of the tower.
std::pair<std::string, std::string> secondaryLoop(const std::string& supply)
{
    return {kTower,
        "\"CHW Sec T Day\" = DAY-SCHEDULE-QV\n   TYPE   = TEMPERATURE\n"
        "   VALUES = ( 40, 40, 40, 40, 40, 40, 40, 58, 58, 58, 58, 58,\n"
        "              58, 58, 58, 58, 58, 58, 40, 40, 40, 40, 40, 40 ) ..\n"
        "\"CHW Sec T Week\" = WEEK-SCHEDULE-QV\n   TYPE          = TEMPERATURE\n"
        "   DAY-SCHEDULES = ( \"CHW Sec T Day\", \"CHW Sec T Day\", \"CHW Sec T Day\",\n"
        "                     \"CHW Sec T Day\", \"CHW Sec T Day\", \"CHW Sec T Day\",\n"
        "                     \"CHW Sec T Day\", \"CHW Sec T Day\", \"CHW Sec T Day\",\n"
        "                     \"CHW Sec T Day\" ) ..\n"
        "\"CHW Sec T\" = SCHEDULE\n   TYPE = TEMPERATURE\n   THRU DEC 31 \"CHW Sec T Week\" ..\n"
        "\"CHW Sec Pump\" = PUMP\n   HEAD         = 30 ..\n"
        "\"CHW Sec\" = CIRCULATION-LOOP\n   TYPE         = CHW\n   SUBTYPE      = SECONDARY\n"
        "   PRIMARY-LOOP = \"CHW Loop\"\n   LOOP-PUMP    = \"CHW Sec Pump\"\n" +
            supply + "   ..\n" + kTower};
}

std::unique_ptr<OfficeRun> officeYear(const Edits& edits)
{
    return talvane::road::officeYear("reference-secondary-loops", "secondary.inp", edits);
}

// What the floor-2 air handler's coil condensed over the year, Wh.
double condensed(const VavResults& r)
{
    double latent = 0;
    for (std::size_t h = 0; h < r.coolingCoilTotal.size(); ++h)
        latent += r.coolingCoilTotal[h] - r.coolingCoil[h];
    return latent;
}

const VavResults& floor2(const OfficeRun& r)
{
    const auto& vav = r.year.hvac.model.vav;
    for (std::size_t k = 0; k < vav.size(); ++k)
        if (vav[k].name == "Floor 2 VAV")
            return r.results.vav.at(k);
    ADD_FAILURE() << "no Floor 2 VAV";
    return r.results.vav.at(0);
}

// The floor on its primary's water, on a secondary loop whose set point is
// the primary's 44 F, and on one scheduled at 58 F by day and 40 F by night
// (below the primary's: it then takes the primary's water). The first two
// run the floor's coil to the last bit alike. The scheduled one: every hour
// each plant balances and the primary's chillers are asked exactly the
// coil's water; the coil on the warmer water cools less, condenses less of
// the air's moisture, leaves the floor's air more humid and some of its
// zones' load unmet.
TEST(SecondaryLoopsRoad, ASecondaryLoopsOwnScheduledSupplyReachesItsCoils)
{
    const auto primary = officeYear({});
    const auto given = officeYear({secondaryLoop("   COOL-SETPT-T = 44\n"), kZonesOnSecondary});
    const auto warm = officeYear(
        {secondaryLoop("   COOL-SETPT-CTRL = SCHEDULED\n   COOL-RESET-SCH = \"CHW Sec T\"\n"), kZonesOnSecondary});
    for (const OfficeRun* r : {primary.get(), given.get(), warm.get()})
        ASSERT_TRUE(r->year.hvac.ok());
    EXPECT_EQ(primary->year.hvac.model.vav.at(0).chilledWaterSecondary, nullptr);
    ASSERT_NE(given->year.hvac.model.vav.at(0).chilledWaterSecondary, nullptr);

    // Its set point given and equal to the primary's: the coil as on the primary's water.
    const VavResults& fp = floor2(*primary);
    const VavResults& fc = floor2(*given);
    EXPECT_EQ(given->results.chilledWaterDemand, primary->results.chilledWaterDemand);
    EXPECT_EQ(fc.chilledWater, fp.chilledWater);
    EXPECT_EQ(fc.coolingCoil, fp.coolingCoil);
    EXPECT_EQ(fc.returnHumidityRatio, fp.returnHumidityRatio);
    EXPECT_EQ(fc.unmetHours, fp.unmetHours);

    const PlantResults& c = given->results.plant;
    const PlantResults& w = warm->results.plant;
    expectBalance(c, given->results.chilledWaterDemand, true, "at the primary's");
    expectBalance(w, warm->results.chilledWaterDemand, true, "scheduled");
    // The primary's chillers see the secondary's coils: the air handler's
    // chilled water is the plant's coil load, hour by hour.
    const VavResults& fw = floor2(*warm);
    for (std::size_t h = 0; h < 8760; ++h)
        ASSERT_NEAR(warm->results.chilledWaterDemand[h], fw.chilledWater[h], 1e-6 * (1 + fw.chilledWater[h])) << h;
    EXPECT_GT(sum(w.coolingDelivered), 0.0);
    EXPECT_NEAR(sum(w.coolingDelivered) + sum(w.coolingUnmet), sum(fw.chilledWater) + sum(w.loopGain),
        1e-9 * sum(w.coolingDemand));

    std::printf("CHW Sec at the primary's 44 F: coil %8.0f kWh sensible, %7.0f kWh condensed, chillers %7.0f kWh, "
                "floor unmet %5d h\n",
        sum(fc.coolingCoil) / 1e3, condensed(fc) / 1e3, sum(c.chillerPower) / 1e3, fc.unmetHours);
    std::printf("CHW Sec at 58 F by day:       coil %8.0f kWh sensible, %7.0f kWh condensed, chillers %7.0f kWh, "
                "floor unmet %5d h\n",
        sum(fw.coolingCoil) / 1e3, condensed(fw) / 1e3, sum(w.chillerPower) / 1e3, fw.unmetHours);
    EXPECT_LT(condensed(fw), condensed(fc));
    EXPECT_LT(sum(fw.coolingCoil), sum(fc.coolingCoil));
    EXPECT_LT(sum(w.coolingDelivered), sum(c.coolingDelivered));
    EXPECT_GT(fw.unmetHours, fc.unmetHours);
    EXPECT_GT(sum(fw.returnHumidityRatio), sum(fc.returnHumidityRatio));
    // The loop's water as READ_BDL's schedule gives it: 58 F (14.4 C) by day,
    // the primary's 44 F (6.67 C) by night where the schedule asks 40 F.
    const SecondarySupply& water = *warm->year.hvac.model.vav.at(0).chilledWaterSecondary;
    EXPECT_NEAR(secondarySupplyTemperature(water, 30.0, 1.0, 3).supply, 6.667, 1e-3);
    EXPECT_NEAR(secondarySupplyTemperature(water, 30.0, 1.0, 12).supply, 14.444, 1e-3);
}

// HW Sec, a SECONDARY loop of HW Loop with its pump, its `supply` lines
// added, ahead of the tower.
std::pair<std::string, std::string> hotSecondaryLoop(const std::string& supply)
{
    return {kTower,
        "\"HW Sec T Day\" = DAY-SCHEDULE-QV\n   TYPE   = TEMPERATURE\n"
        "   VALUES = ( 200, 200, 200, 200, 200, 200, 200, 110, 110, 110, 110, 110,\n"
        "              110, 110, 110, 110, 110, 110, 200, 200, 200, 200, 200, 200 ) ..\n"
        "\"HW Sec T Week\" = WEEK-SCHEDULE-QV\n   TYPE          = TEMPERATURE\n"
        "   DAY-SCHEDULES = ( \"HW Sec T Day\", \"HW Sec T Day\", \"HW Sec T Day\",\n"
        "                     \"HW Sec T Day\", \"HW Sec T Day\", \"HW Sec T Day\",\n"
        "                     \"HW Sec T Day\", \"HW Sec T Day\", \"HW Sec T Day\",\n"
        "                     \"HW Sec T Day\" ) ..\n"
        "\"HW Sec T\" = SCHEDULE\n   TYPE = TEMPERATURE\n   THRU DEC 31 \"HW Sec T Week\" ..\n"
        "\"HW Sec Pump\" = PUMP\n   HEAD         = 30 ..\n"
        "\"HW Sec\" = CIRCULATION-LOOP\n   TYPE         = HW\n   SUBTYPE      = SECONDARY\n"
        "   PRIMARY-LOOP = \"HW Loop\"\n   LOOP-PUMP    = \"HW Sec Pump\"\n" +
            supply + "   ..\n" + kTower};
}

// The floor-2 zones' boxes on `loop` (its system names no HW-LOOP: its
// central coil on the one loop its zones name), each zone with 20 kBtu/h
// of hot-water baseboards.
Edits floorHeatingOn(const std::string& loop)
{
    return {{"   ZONE-HEAT-SOURCE = HOT-WATER\n", "   ZONE-HEAT-SOURCE = HOT-WATER\n   BASEBOARD-SOURCE = HOT-WATER\n"},
        {"   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW Loop\"\n   TERMINAL-TYPE",
            "   HW-LOOP      = \"" + loop +
                "\"\n   CHW-LOOP     = \"CHW Loop\"\n   BASEBOARD-RATING = -20000\n"
                "   TERMINAL-TYPE"}};
}

// `e` with `loop` ahead and `more` after.
Edits withLoop(Edits e, std::pair<std::string, std::string> loop, const Edits& more = {})
{
    e.insert(e.begin(), std::move(loop));
    e.insert(e.end(), more.begin(), more.end());
    return e;
}

// The floor's hot-water coils' heat over the year: its central coil's, its
// boxes' reheat and its baseboards', Wh.
double floorHeat(const VavResults& r)
{
    double heat = sum(r.preheat);
    for (const VavZoneResults& z : r.zones)
        heat += sum(z.reheat) + sum(z.baseboard);
    return heat;
}

// The floor's heating (central coil, reheat, baseboards) on its primary's
// water, on a hot-water secondary whose set point is the primary's 180 F,
// and on one scheduled at 110 F by day and 200 F by night (above the
// primary's: it then takes the primary's water). The first two run to the
// last bit alike. The scheduled one: every hour the plant balances and the
// primary's boilers are asked exactly the floor's coils' water (the only
// hot-water coils of the office); its coils on the cooler water heat less
// and more of the floor's heating is unmet.
TEST(SecondaryLoopsRoad, AHotWaterSecondarysOwnScheduledSupplyReachesItsCoils)
{
    const auto primary = officeYear(floorHeatingOn("HW Loop"));
    const auto given = officeYear(withLoop(floorHeatingOn("HW Sec"), hotSecondaryLoop("   HEAT-SETPT-T = 180\n")));
    const auto cool = officeYear(withLoop(floorHeatingOn("HW Sec"),
        hotSecondaryLoop("   HEAT-SETPT-CTRL = SCHEDULED\n   HEAT-RESET-SCH = \"HW Sec T\"\n")));
    for (const OfficeRun* r : {primary.get(), given.get(), cool.get()})
        ASSERT_TRUE(r->year.hvac.ok());
    const VavSystem& handler = given->year.hvac.model.vav.at(0);
    ASSERT_EQ(handler.name, "Floor 2 VAV");
    ASSERT_NE(handler.preheat.secondary, nullptr);
    for (const VavZone& box : handler.zones) {
        ASSERT_NE(box.reheat.secondary, nullptr);
        ASSERT_NE(box.baseboard.heater.secondary, nullptr);
    }
    EXPECT_EQ(primary->year.hvac.model.vav.at(0).preheat.secondary, nullptr);

    // Its set point given and equal to the primary's: the coils as on the primary's water.
    const VavResults& fp = floor2(*primary);
    const VavResults& fg = floor2(*given);
    EXPECT_EQ(given->results.hotWaterDemand, primary->results.hotWaterDemand);
    EXPECT_EQ(fg.hotWater, fp.hotWater);
    EXPECT_EQ(fg.preheat, fp.preheat);
    for (std::size_t z = 0; z < fp.zones.size(); ++z) {
        EXPECT_EQ(fg.zones[z].reheat, fp.zones[z].reheat) << z;
        EXPECT_EQ(fg.zones[z].baseboard, fp.zones[z].baseboard) << z;
        EXPECT_EQ(fg.zones[z].unmet, fp.zones[z].unmet) << z;
    }
    EXPECT_EQ(fg.unmetHours, fp.unmetHours);

    // The primary's boilers see the secondary's coils hour by hour.
    const PlantResults& g = given->results.plant;
    const PlantResults& c = cool->results.plant;
    const VavResults& fc = floor2(*cool);
    expectBalance(g, given->results.hotWaterDemand, false, "at the primary's");
    expectBalance(c, cool->results.hotWaterDemand, false, "scheduled");
    for (std::size_t h = 0; h < 8760; ++h)
        ASSERT_NEAR(cool->results.hotWaterDemand[h], fc.hotWater[h], 1e-6 * (1 + fc.hotWater[h])) << h;
    EXPECT_GT(sum(c.heatingDelivered), 0.0);

    // Less heat from the cooler water, and more of the floor's heating unmet.
    double unmetHeating[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
        for (const VavZoneResults& z : (k == 0 ? fg : fc).zones)
            for (double u : z.unmet)
                unmetHeating[k] += std::max(0.0, -u);
    std::printf("HW Sec at the primary's 180 F: floor coils %8.0f kWh, boilers' load %8.0f kWh, heating unmet %7.0f "
                "kWh, floor unmet %5d h\n",
        floorHeat(fg) / 1e3, sum(g.heatingDelivered) / 1e3, unmetHeating[0] / 1e3, fg.unmetHours);
    std::printf("HW Sec at 110 F by day:        floor coils %8.0f kWh, boilers' load %8.0f kWh, heating unmet %7.0f "
                "kWh, floor unmet %5d h\n",
        floorHeat(fc) / 1e3, sum(c.heatingDelivered) / 1e3, unmetHeating[1] / 1e3, fc.unmetHours);
    EXPECT_LT(floorHeat(fc), floorHeat(fg));
    EXPECT_LT(sum(c.heatingDelivered), sum(g.heatingDelivered));
    EXPECT_GT(unmetHeating[1], unmetHeating[0]);
    EXPECT_GE(fc.unmetHours, fg.unmetHours);
    // The loop's water as READ_BDL's schedule gives it: 110 F (43.3 C) by
    // day, the primary's 180 F (82.2 C) by night where the schedule asks 200 F.
    const SecondarySupply& water = *cool->year.hvac.model.vav.at(0).preheat.secondary;
    EXPECT_NEAR(secondarySupplyTemperature(water, -20.0, 1.0, 3).supply, 82.222, 1e-3);
    EXPECT_NEAR(secondarySupplyTemperature(water, -20.0, 1.0, 12).supply, 43.333, 1e-3);
}

// An air handler's coil takes one loop's water: with the office zone on a
// secondary that holds a supply of its own and the conference zone on the
// primary, the translation fails naming the system (its chilled-water coil,
// or its central hot-water coil when the system names no HW-LOOP).
TEST(SecondaryLoopsRoad, AnAirHandlerWhoseZonesNameASecondaryAndAnotherLoopIsNamed)
{
    const auto conferenceOn = [](const std::string& keyword, const std::string& loop) {
        return std::pair<std::string, std::string>{"\"Conference Zone\" = ZONE\n   LIKE \"Office 2 Zone\"",
            "\"Conference Zone\" = ZONE\n   LIKE \"Office 2 Zone\"\n   " + keyword + "     = \"" + loop + "\""};
    };
    const struct
    {
        const char* what;
        Edits edits;
        const char* named;
    } cases[] = {
        {"zones on CHW Sec and CHW Loop",
            {secondaryLoop("   COOL-SETPT-T = 50\n"), kZonesOnSecondary, conferenceOn("CHW-LOOP", "CHW Loop")},
            "SYSTEM Floor 2 VAV: its zones' CHW-LOOPs name several loops, one a SECONDARY loop with a supply of its "
            "own"},
        {"zones on HW Sec and HW Loop",
            withLoop(floorHeatingOn("HW Sec"), hotSecondaryLoop("   HEAT-SETPT-T = 140\n"),
                {conferenceOn("HW-LOOP", "HW Loop")}),
            "SYSTEM Floor 2 VAV: its zones' HW-LOOPs name several loops, one a SECONDARY loop with a supply of its "
            "own"},
    };
    for (const auto& c : cases) {
        const auto r = talvane::road::officeYear(
            "reference-secondary-loops", "refused.inp", c.edits, SystemsProblems::keep, false);
        expectNamed(r->year.hvac.problems, c.named, c.what);
    }
}

} // namespace
} // namespace zefsim::engine
