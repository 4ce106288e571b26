// The reference office with its floor-2 air handler on a SECONDARY
// chilled-water loop of the first loop: read by READ_BDL, translated from the
// simulation data file and run for a year in Boston. The secondary holds its
// own supply by mixing its return into its primary's: the coils on it see
// that water, and the primary's chillers their load.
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

// An air handler's coil takes one loop's water: with the office zone on
// CHW Sec, which holds a supply of its own, and the conference zone on the
// primary, the translation fails naming the system.
TEST(SecondaryLoopsRoad, AnAirHandlerWhoseZonesNameASecondaryAndAnotherLoopIsNamed)
{
    const auto r = talvane::road::officeYear("reference-secondary-loops", "refused.inp",
        {secondaryLoop("   COOL-SETPT-T = 50\n"), kZonesOnSecondary,
            {"\"Conference Zone\" = ZONE\n   LIKE \"Office 2 Zone\"",
                "\"Conference Zone\" = ZONE\n   LIKE \"Office 2 Zone\"\n   CHW-LOOP     = \"CHW Loop\""}},
        SystemsProblems::keep, false);
    expectNamed(r->year.hvac.problems,
        "SYSTEM Floor 2 VAV: its zones' CHW-LOOPs name several loops, one a SECONDARY loop with a supply of its own",
        "zones on CHW Sec and CHW Loop");
}

} // namespace
} // namespace zefsim::engine
