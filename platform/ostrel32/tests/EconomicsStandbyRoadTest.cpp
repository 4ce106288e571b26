// The reference office with a gas engine following its load and a standby
// rate backing it up: read by READ_BDL, translated from the simulation data
// file, run for a year in Boston and its bills read back from the economics
// report.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RoadSupport.h"
#include "Tallex.h"
#include "engine/EconomicsReports.h"
#include "engine/Generators.h"
#include "engine/RunCalendar.h"
#include "engine/StdSystems.h"

namespace zefsim::engine {
namespace {

using namespace talvane::road;

// A 10 kW engine (the office draws 2-13 kW) that stops below half its capacity, and the standby rate on
// the building meter: 25 a month, 4.5 per kW of demand and a ratchet of 0.5
// per kW, 0.15 per kWh of backup energy.
const Edits kStandby = {
    {kTower, std::string(kTower) + R"(
"Engine" = ELEC-GENERATOR
   TYPE             = GAS-ENGINE
   CAPACITY         = 10
   MIN-RATIO        = 0.5 ..)"},
    {"   ENERGY-CHG   = 0.9 ..\n", R"(   ENERGY-CHG   = 0.9 ..
"Standby Ratchet" = RATCHET
   FRACTION     = 0.9
   RATCHET-COST = 0.5 ..
"Standby Rate" = UTILITY-RATE
   TYPE         = ELEC-STANDBY
   ELEC-METERS  = ( "Building Meter" )
   MONTH-CHGS   = ( 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25 )
   DEMAND-CHG   = 4.5
   ENERGY-CHG   = 0.15
   RATCHETS     = ( "Standby Ratchet" ) ..
)"},
};

// Word `word` (1-13) of a rate's annual bill, read back from the economics report.
float readBack(const std::string& base, int word, const char* rate)
{
    float v = -1.0f;
    EXPECT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 3005000 + word, &v, 1, rate, nullptr), 1) << rate;
    return v;
}

// The standby rate is billed on the engine's 10 kW every month and on the
// grid's energy in the hours the engine stood still below half load (its
// backup energy, worked from the year's hours); the electric rate bills
// what was bought less that energy; both bills are in the economics report
// as the listing gives them, and the listing states the convention.
TEST(EconomicsStandbyRoad, TheStandbyBillIsInTheEconomicsReport)
{
    const auto o = officeYear("reference-standby", "standby.inp", kStandby);
    const StdHvac& h = o->year.hvac;
    ASSERT_TRUE(h.ok());
    EXPECT_TRUE(h.unpricedRates.empty()) << h.unpricedRates.front();
    const auto standby = std::ranges::find_if(h.rates, [](const RateOnMeter& r) { return r.standby; });
    ASSERT_NE(standby, h.rates.end());
    EXPECT_EQ(standby->rate.name, "Standby Rate");
    ASSERT_EQ(h.model.generators.size(), 1u);
    ASSERT_EQ(o->results.generators.size(), 1u);

    // The backup energy by hand: what was bought in the hours the engine
    // gave less than its capacity, up to what it fell short.
    meterInternalGains(o->results.meters, o->year.loads);
    const std::vector<double> bought = o->results.meters.purchased();
    const GeneratorResults& engine = o->results.generators[0];
    double backup = 0, purchased = 0;
    std::vector<double> rest(bought.size()); // kWh each hour the electric rate prices
    for (std::size_t hr = 0; hr < bought.size(); ++hr) {
        const double backedUp = std::min(bought[hr], 10e3 - engine.electric[hr]);
        backup += backedUp / 1000.0;
        purchased += bought[hr] / 1000.0;
        rest[hr] = (bought[hr] - backedUp) / 1000.0;
    }
    ASSERT_GT(backup, 0.0);
    ASSERT_LT(backup, purchased);

    std::string base = (o->dir.path() / "standby").string();
    ResultFileSet files;
    Listing listing("standby office");
    const auto failed =
        addStdHvacRun(o->file, o->building.building, o->year.loads, o->year.weather, base, files, listing);
    ASSERT_TRUE(failed.empty()) << failed.front();
    std::string error;
    ASSERT_TRUE(files.commit(error)) << error;
    const std::string text = listing.text();
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
    EXPECT_EQ(text.find("ELEC-STANDBY"), std::string::npos) << text; // neither unpriced nor without a generator

    ASSERT_EQ(TLX_LoadNHKData(base.c_str()), 0);
    // Word 6 the energy cost, 7 the demand cost (flat charge and ratchet), 13 the bill.
    const double demandCost = 12 * (4.5 * 10 + 0.5 * 10), bill = 12 * 25.0 + demandCost + 0.15 * backup;
    EXPECT_NEAR(readBack(base, 6, "Standby Rate"), 0.15 * backup, 1e-4 * backup);
    EXPECT_NEAR(readBack(base, 7, "Standby Rate"), demandCost, 1e-3);
    EXPECT_NEAR(readBack(base, 13, "Standby Rate"), bill, 1e-4 * bill);
    const auto electric =
        std::ranges::find_if(h.rates, [](const RateOnMeter& r) { return r.rate.name == "Electric Rate"; });
    ASSERT_NE(electric, h.rates.end());
    const double rests = priceYear(electric->rate, rest, runDayKinds(o->building.building)).total;
    EXPECT_NEAR(readBack(base, 13, "Electric Rate"), rests, 1e-4 * rests);
    const std::string head = "UTILITY-RATE Standby Rate: ANNUAL BILL ";
    const auto at = text.find(head);
    ASSERT_NE(at, std::string::npos) << text;
    const std::string listed = text.substr(at, text.find('\n', at) - at);
    double listedBill = 0;
    ASSERT_EQ(std::sscanf(listed.c_str() + head.size(), "%lf", &listedBill), 1) << listed;
    EXPECT_NEAR(listedBill, bill, 1e-4 * bill);
    EXPECT_NE(listed.find("STANDBY FOR 10.00 KW CONTRACTED, THE RATED OUTPUT OF THE ELEC-GENERATORS ON ITS METERS"),
        std::string::npos)
        << listed;
    RecordProperty("backup_kwh", std::to_string(backup));
    RecordProperty("standby_bill", std::to_string(bill));
    RecordProperty("listed", listed);
}

// RATE-LIMITATION YES: nothing in the data gives the limit, so a rate asking
// for it is left out, named in the listing, whatever its type; the others
// stay priced.
TEST(EconomicsStandbyRoad, ARateLimitationIsLeftOutNamed)
{
    for (const char* type : {"ELEC-STANDBY", "ELECTRICITY"}) {
        SCOPED_TRACE(type);
        OfficeInput o("reference-limitation");
        std::string text = copyReference(o.dir.path());
        replaceOnce(text, "   ENERGY-CHG   = 0.9 ..\n",
            std::string("   ENERGY-CHG   = 0.9 ..\n\"Limited\" = UTILITY-RATE\n   TYPE = ") + type +
                "\n   ELEC-METERS = ( \"Building Meter\" )\n   RATE-LIMITATION = YES ..\n");
        ASSERT_NO_FATAL_FAILURE(readInto(o, "limitation.inp", text));
        ASSERT_TRUE(o.building.ok()) << o.building.problems.front();
        const StdHvac h =
            hvacFromStd(o.file, o.building.building, flatLoads(o.building.building), weatherIn(o.dir.path()));
        ASSERT_TRUE(h.ok()) << h.problems.front();
        EXPECT_FALSE(std::ranges::any_of(h.rates, [](const RateOnMeter& r) { return r.rate.name == "Limited"; }));
        EXPECT_EQ(h.rates.size(), 2u); // the office's electric and gas rates
        ASSERT_EQ(h.unpricedRates.size(), 2u);
        EXPECT_EQ(h.unpricedRates[0],
            "ERROR: UTILITY-RATE Limited: RATE-LIMITATION YES is not priced by this engine (the data give no limit).");
        EXPECT_EQ(h.unpricedRates[1], "ERROR: UTILITY-RATE Limited is not priced: its cost is not reported.");
    }
}

} // namespace
} // namespace zefsim::engine
