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
        "   VALUES = ( 40, 40, 40, 40, 40, 40, 40, 54, 54, 54, 54, 54,\n"
        "              54, 54, 54, 54, 54, 54, 40, 40, 40, 40, 40, 40 ) ..\n"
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

// The floor on a secondary loop that carries its primary's 44 F supply (no
// set point of its own), on one whose set point is the primary's 44 F
// given, and on one scheduled at 54 F by day and 40 F by night (below the
// primary's: it then takes the primary's water). The first two run the same
// year to the last bit. The scheduled one: every hour each plant balances
// and the primary's chillers are asked exactly the coils' water; the coil on
// the warmer water cools less, condenses less of the air's moisture, leaves
// the floor's zones more humid and leaves some of their load unmet.
TEST(SecondaryLoopsRoad, ASecondaryLoopsOwnScheduledSupplyReachesItsCoils)
{
    const auto carried = officeYear({secondaryLoop(""), kZonesOnSecondary});
    const auto given = officeYear({secondaryLoop("   COOL-SETPT-T = 44\n"), kZonesOnSecondary});
    const auto warm = officeYear(
        {secondaryLoop("   COOL-SETPT-CTRL = SCHEDULED\n   COOL-RESET-SCH = \"CHW Sec T\"\n"), kZonesOnSecondary});
    for (const OfficeRun* r : {carried.get(), given.get(), warm.get()})
        ASSERT_TRUE(r->year.hvac.ok());
    EXPECT_EQ(carried->year.hvac.model.vav.at(0).chilledWaterSecondary, nullptr);
    ASSERT_NE(given->year.hvac.model.vav.at(0).chilledWaterSecondary, nullptr);

    // Its set point given and equal to the primary's: the same year.
    const PlantResults& c = carried->results.plant;
    EXPECT_EQ(given->results.chilledWaterDemand, carried->results.chilledWaterDemand);
    EXPECT_EQ(given->results.plant.chillerPower, c.chillerPower);
    EXPECT_EQ(given->results.plant.pumpPower, c.pumpPower);
    EXPECT_EQ(floor2(*given).coolingCoil, floor2(*carried).coolingCoil);
    EXPECT_EQ(floor2(*given).returnHumidityRatio, floor2(*carried).returnHumidityRatio);
    EXPECT_EQ(floor2(*given).unmetHours, floor2(*carried).unmetHours);

    const PlantResults& w = warm->results.plant;
    expectBalance(c, carried->results.chilledWaterDemand, true, "carried");
    expectBalance(w, warm->results.chilledWaterDemand, true, "scheduled");
    // The primary's chillers see the secondary's coils: the air handler's
    // chilled water is the plant's coil load, hour by hour.
    const VavResults& fw = floor2(*warm);
    const VavResults& fc = floor2(*carried);
    for (std::size_t h = 0; h < 8760; ++h)
        ASSERT_NEAR(warm->results.chilledWaterDemand[h], fw.chilledWater[h], 1e-6 * (1 + fw.chilledWater[h])) << h;
    EXPECT_GT(sum(w.coolingDelivered), 0.0);
    EXPECT_NEAR(sum(w.coolingDelivered) + sum(w.coolingUnmet), sum(fw.chilledWater) + sum(w.loopGain),
        1e-9 * sum(w.coolingDemand));

    std::printf("CHW Sec at the primary's 44 F: coil %8.0f kWh sensible, %7.0f kWh condensed, chillers %7.0f kWh, "
                "floor unmet %5d h\n",
        sum(fc.coolingCoil) / 1e3, condensed(fc) / 1e3, sum(c.chillerPower) / 1e3, fc.unmetHours);
    std::printf("CHW Sec at 54 F by day:       coil %8.0f kWh sensible, %7.0f kWh condensed, chillers %7.0f kWh, "
                "floor unmet %5d h\n",
        sum(fw.coolingCoil) / 1e3, condensed(fw) / 1e3, sum(w.chillerPower) / 1e3, fw.unmetHours);
    EXPECT_LT(condensed(fw), condensed(fc));
    EXPECT_LT(sum(fw.coolingCoil), sum(fc.coolingCoil));
    EXPECT_LT(sum(w.coolingDelivered), sum(c.coolingDelivered));
    EXPECT_GT(fw.unmetHours, fc.unmetHours);
    EXPECT_GT(sum(fw.returnHumidityRatio), sum(fc.returnHumidityRatio));
    // By night the schedule's 40 F is below the primary's 44 F: the coil
    // has the primary's water, as when carried.
    for (std::size_t h = 0; h < 8760; ++h)
        if (h % 24 < 7 || h % 24 >= 18)
            ASSERT_EQ(fw.chilledWater[h], fc.chilledWater[h]) << h;
}

} // namespace
} // namespace zefsim::engine
