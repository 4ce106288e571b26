// A rate of TYPE ELEC-STANDBY: the standby service backing up on-site
// generators, billed on their rated output as the demand contracted and on
// the backup energy the grid gave when they fell short, worked by hand.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RateResults.h"
#include "ResultFileWriter.h"
#include "Tallex.h"
#include "common/testing/TempDir.h"
#include "engine/EconomicsReports.h"
#include "engine/EnergyMeters.h"
#include "engine/Generators.h"
#include "engine/SubMeters.h"

namespace zefsim::engine {
namespace {

const std::string kCatalogueFolder = std::string(TALVANE_PROGRAM_DIR) + "/";

// The ten hours of 1 January the generator trips (off when scheduled at full
// output): 02:00 to 11:00.
constexpr int kTripFrom = 2, kTripHours = 10;

// A 60 kW engine scheduled at full output all year, tripped kTripHours hours.
std::vector<double> engineOutput()
{
    std::vector<double> made(kHoursPerYear, 60000.0);
    for (int h = kTripFrom; h < kTripFrom + kTripHours; ++h)
        made[std::size_t(h)] = 0.0;
    return made;
}

StandbyGenerator engine(std::vector<int> meters = {})
{
    std::vector<double> shortBy(kHoursPerYear, 0.0);
    for (int h = kTripFrom; h < kTripFrom + kTripHours; ++h)
        shortBy[std::size_t(h)] = 60000.0;
    return {"ENGINE", 60000.0, shortBy, std::move(meters)};
}

RateOnMeter gridRate(std::vector<int> meters = {})
{
    RateOnMeter r;
    r.rate.name = "GRID";
    r.rate.energyCharge = 0.10;
    r.meters = std::move(meters);
    return r;
}

RateOnMeter standbyRate(std::vector<int> meters = {})
{
    RateOnMeter r;
    r.rate.name = "STANDBY";
    r.rate.type = kElecStandbyType;
    r.standby = true;
    r.meters = std::move(meters);
    return r;
}

// Lights of 100 kW all year and the engine on the building's meter: 40 kW
// bought while it runs, 100 kW in the tripped hours, of which 60 kW back it
// up (600 kWh in January). The standby rate: 50 a month, 8 per kW of
// demand, a ratchet of 1 per kW, demand blocks of 50 kW at 2 and the rest at
// 1, and 0.12 per kWh of backup energy. A month bills 50 + 8 x 60 + 1 x 60 +
// (50 x 2 + 10 x 1) = 700 on the 60 kW contracted, January 72 more for its
// backup energy.
TEST(StandbyRate, RatedOutputIsTheDemandTheBackupEnergyIsBilled)
{
    EnergyMeters m;
    m.add(Fuel::electricity, EndUse::areaLighting, std::vector<double>(kHoursPerYear, 100000.0));
    m.credit(engineOutput());
    std::vector<RateOnMeter> rates = {gridRate(), standbyRate()};
    UtilityRate& s = rates[1].rate;
    s.monthCharges.fill(50.0);
    s.demandCharge = 8.0;
    s.energyCharge = 0.12;
    s.ratchets.push_back({"STANDBY RATCHET", std::nullopt, 1.0, 0.8, 12, 1.0});
    BlockCharge blocks;
    blocks.name = "STANDBY BLOCKS";
    blocks.runs.push_back({BlockType::demand, {50.0, kAllAbove}, {2.0, 1.0}, {}});
    s.blockCharges.push_back(blocks);

    const Pricing p = priceRates(rates, m, 2001, {}, {}, {engine()});
    EXPECT_TRUE(p.complete);
    EXPECT_TRUE(p.listing.empty()) << p.listing.front();
    ASSERT_EQ(p.priced.size(), 2u);
    ASSERT_EQ(p.priced[1].rate->name, "STANDBY");
    const AnnualBill& standby = p.priced[1].bill;
    const MonthlyBill& jan = standby.months[0];
    EXPECT_NEAR(jan.use, 600.0, 1e-9);
    EXPECT_NEAR(jan.billingDemand, 60.0, 1e-9);
    EXPECT_NEAR(jan.fixedCost, 50.0, 1e-9);
    EXPECT_NEAR(jan.demandCost, 480.0, 1e-9);
    EXPECT_NEAR(jan.ratchetCost, 60.0, 1e-9);
    EXPECT_NEAR(jan.blockCost, 110.0, 1e-9);
    EXPECT_NEAR(jan.energyCost, 72.0, 1e-9);
    EXPECT_NEAR(jan.total, 772.0, 1e-9);
    for (int month = 1; month < 12; ++month) {
        EXPECT_EQ(standby.months[std::size_t(month)].use, 0.0) << month; // ran at capacity
        EXPECT_NEAR(standby.months[std::size_t(month)].total, 700.0, 1e-9) << month;
    }
    EXPECT_NEAR(standby.total, 772.0 + 11 * 700.0, 1e-6);
    EXPECT_NEAR(standby.peakDemand, 60.0, 1e-9);
    // The grid rate prices the rest of what was bought: its 40 kW all year,
    // the tripped hours' backup left to the standby rate.
    EXPECT_NEAR(p.priced[0].bill.use, 40.0 * kHoursPerYear, 1e-6);
    EXPECT_NEAR(p.priced[0].bill.total, 0.10 * 40.0 * kHoursPerYear, 1e-6);
    // Without the standby rate it prices all that was bought.
    const std::vector<RateOnMeter> gridOnly = {gridRate()};
    EXPECT_NEAR(
        priceRates(gridOnly, m, 2001, {}, {}, {engine()}).priced[0].bill.use, 40.0 * kHoursPerYear + 600.0, 1e-6);

    // The bill reads back through the catalogue as an electric rate's.
    talvane::testing::TempDir dir{"standby"};
    std::string base;
    ASSERT_NO_FATAL_FAILURE(writeRateResults(dir.path(), p.priced, base));
    EXPECT_EQ(TLX_GetNumComponents(kUtilityRateKeyType, 3), 2);
    float total = 0;
    ASSERT_EQ(TLX_GetSingleResult(kCatalogueFolder.c_str(), base.c_str(), 3005013, &total, 1, "STANDBY", nullptr), 1);
    EXPECT_NEAR(total, 8472.0f, 1e-2f);
}

// A building with no generator: the rate bills its monthly charges, raised
// to the minimum, with the surcharge and tax on them, at zero demand and no
// backup energy, and the listing says why. Energy use past a standby rate's
// last block leaves it unpriced, named, and the grid rate keeps the backup.
TEST(StandbyRate, WithoutAGeneratorOnlyTheChargesAreBilled)
{
    EnergyMeters m;
    m.add(Fuel::electricity, EndUse::areaLighting, std::vector<double>(kHoursPerYear, 100000.0));
    std::vector<RateOnMeter> rates = {gridRate(), standbyRate()};
    UtilityRate& s = rates[1].rate;
    s.monthCharges.fill(20.0);
    s.minimumMonthlyCharges.fill(30.0);
    s.useMinimumCharge = true;
    s.demandCharge = 8.0;
    s.energyCharge = 0.12;
    s.surcharge = 0.10;
    s.taxRate = 0.05;
    const Pricing p = priceRates(rates, m, 2001);
    EXPECT_TRUE(p.complete);
    ASSERT_EQ(p.priced.size(), 2u);
    const AnnualBill& standby = p.priced[1].bill;
    EXPECT_EQ(standby.peakDemand, 0.0);
    EXPECT_EQ(standby.use, 0.0);
    EXPECT_NEAR(standby.months[0].minimumAdjustment, 10.0, 1e-9);
    EXPECT_NEAR(standby.months[0].total, 30.0 * 1.10 * 1.05, 1e-9);
    EXPECT_NEAR(standby.total, 12 * 30.0 * 1.10 * 1.05, 1e-9);
    EXPECT_NEAR(p.priced[0].bill.total, 0.10 * 100.0 * kHoursPerYear, 1e-6);
    ASSERT_EQ(p.listing.size(), 1u);
    EXPECT_EQ(p.listing[0].rfind("NOTE     utility rate STANDBY of TYPE ELEC-STANDBY: no ELEC-GENERATOR", 0), 0u)
        << p.listing[0];

    m.credit(engineOutput());
    rates[1].rate.energyCharge = 0;
    BlockCharge blocks;
    blocks.name = "SHORT BLOCKS";
    blocks.runs.push_back({BlockType::energy, {100.0}, {0.2}, {}});
    rates[1].rate.blockCharges.push_back(blocks);
    const Pricing q = priceRates(rates, m, 2001, {}, {}, {engine()});
    EXPECT_FALSE(q.complete);
    ASSERT_EQ(q.priced.size(), 1u);
    EXPECT_NEAR(q.priced[0].bill.use, 40.0 * kHoursPerYear + 600.0, 1e-6);
    ASSERT_EQ(q.listing.size(), 1u);
    EXPECT_EQ(q.listing[0].rfind("ERROR    utility rate STANDBY could not be priced: ", 0), 0u) << q.listing[0];
}

// Meters MASTER (0) over SUB (1, 50 kW of its own) and OTHER (2, 20 kW of
// its own), LEAF (3, `leafKw` of its own) below SUB, 100 kW of machines on
// the master, the engine on SUB and, when asked, a second one ("ENGINE 2")
// on meter `secondOn`.
struct SubMetered
{
    EnergyMeters building;
    std::vector<MeterYear> years;
};

SubMetered subMetered(int secondOn = -1, double leafKw = 0)
{
    SubMetered b;
    b.building.add(Fuel::electricity, EndUse::areaLighting, std::vector<double>(kHoursPerYear, 100000.0));
    b.building.credit(engineOutput());
    std::vector<MeterGeneration> generation = {{1, engineOutput()}};
    if (secondOn >= 0) {
        b.building.credit(engineOutput());
        generation.push_back({secondOn, engineOutput()});
    }
    MeterTree tree;
    tree.meters.push_back({"MASTER", Fuel::electricity, -1, 1.0, {}, {}});
    tree.meters.push_back(
        {"SUB", Fuel::electricity, 0, 1.0, {{"INTERIOR-POWER 1", 50000.0, {}, EndUse::miscEquipment}}, {}});
    tree.meters.push_back(
        {"OTHER", Fuel::electricity, 0, 1.0, {{"INTERIOR-POWER 1", 20000.0, {}, EndUse::miscEquipment}}, {}});
    tree.meters.push_back(
        {"LEAF", Fuel::electricity, 1, 1.0, {{"INTERIOR-POWER 1", leafKw * 1e3, {}, EndUse::miscEquipment}}, {}});
    tree.master[0] = 0;
    b.years = bookMeters(tree, b.building, 2001, {}, {}, generation);
    return b;
}

// The engine on SUB: SUB buys nothing while it runs and 50 kW in the
// tripped hours, all of them backup (500 kWh); the building buys 110 kW,
// 170 kW tripped. A standby rate on SUB, on a meter above it or naming none
// backs the engine up; on OTHER it backs up nothing. The backup leaves the
// grid rate on the same meters, not one on another meter.
TEST(StandbyRate, TheGeneratorsOnTheMetersItNames)
{
    SubMetered b = subMetered();
    EnergyMeters& building = b.building;
    const std::vector<MeterYear>& years = b.years;
    const double backup = 50.0 * kTripHours, hours = kHoursPerYear;
    const struct
    {
        std::vector<int> standbyOn, gridOn;
        double contracted, backup, grid; // kW, kWh, kWh the grid rate prices
    } cases[] = {
        {{}, {}, 60.0, backup, 110.0 * hours + 60.0 * kTripHours - backup},
        {{0}, {0}, 60.0, backup, 110.0 * hours + 60.0 * kTripHours - backup},
        {{1}, {1}, 60.0, backup, 0.0},
        {{1}, {}, 60.0, backup, 110.0 * hours + 60.0 * kTripHours - backup},
        {{1}, {2}, 60.0, backup, 20.0 * hours},
        {{2}, {}, 0.0, 0.0, 110.0 * hours + 60.0 * kTripHours},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.standbyOn) + " " + ::testing::PrintToString(c.gridOn));
        std::vector<RateOnMeter> rates = {gridRate(c.gridOn), standbyRate(c.standbyOn)};
        rates[1].rate.demandCharge = 8.0;
        rates[1].rate.energyCharge = 0.12;
        const Pricing p = priceRates(rates, building, 2001, {}, years, {engine({1, 0})});
        EXPECT_TRUE(p.complete);
        ASSERT_EQ(p.priced.size(), 2u);
        const AnnualBill& standby = p.priced[1].bill;
        EXPECT_NEAR(standby.peakDemand, c.contracted, 1e-9);
        EXPECT_NEAR(standby.months[0].use, c.backup, 1e-9);
        EXPECT_NEAR(standby.total, 12 * 8.0 * c.contracted + 0.12 * c.backup, 1e-6);
        EXPECT_NEAR(p.priced[0].bill.use, c.grid, 1e-6);
        const auto notes = std::ranges::count_if(p.listing, [](const std::string& l) { return l.starts_with("NOTE"); });
        EXPECT_EQ(notes, c.contracted > 0 ? 0 : 1);
    }
    // A meter the run does not keep leaves the rate unpriced, named.
    const std::vector<RateOnMeter> odd = {standbyRate({7})};
    const Pricing p = priceRates(odd, building, 2001, {}, years, {engine({1, 0})});
    EXPECT_FALSE(p.complete);
    EXPECT_TRUE(p.priced.empty());
    ASSERT_FALSE(p.listing.empty());
    EXPECT_NE(p.listing[0].find("ELEC-METER"), std::string::npos) << p.listing[0];
}

// Two standby rates on one generator would bill its standby service twice:
// the first in the list backs it up, a later one on its meters is left
// unpriced naming the generator and the first rate, even when the first
// could not be priced (the grid rate then keeps the backup). Rates on
// different generators are each priced. With both engines (SUB and OTHER)
// the building buys 50 kW, 170 kW tripped; backup 500 kWh on SUB and 200 kWh
// on OTHER (its 20 kW).
TEST(StandbyRate, AGeneratorIsBackedUpByOneRate)
{
    SubMetered b = subMetered(2);
    StandbyGenerator second = engine({2, 0});
    second.name = "ENGINE 2";
    const std::vector<StandbyGenerator> engines = {engine({1, 0}), second};
    const double bought = 50.0 * kHoursPerYear + 120.0 * kTripHours;
    const struct
    {
        std::vector<int> firstOn, secondOn;
        bool firstFails; // its blocks run out
        double firstBackup, secondBackup; // kWh; secondBackup < 0: the second is not priced
        const char* named; // the generator the second's error names
    } cases[] = {
        {{}, {}, false, 700.0, -1, "ENGINE"},
        {{1}, {2}, false, 500.0, 200.0, ""},
        {{2}, {0}, false, 200.0, -1, "ENGINE 2"},
        {{}, {1}, true, 0.0, -1, "ENGINE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.firstOn) + " " + ::testing::PrintToString(c.secondOn));
        std::vector<RateOnMeter> rates = {gridRate(), standbyRate(c.firstOn), standbyRate(c.secondOn)};
        rates[2].rate.name = "STANDBY 2";
        for (RateOnMeter& r : std::span(rates).subspan(1)) {
            r.rate.demandCharge = 8.0;
            r.rate.energyCharge = 0.12;
        }
        if (c.firstFails) {
            BlockCharge blocks;
            blocks.name = "SHORT BLOCKS";
            blocks.runs.push_back({BlockType::energy, {100.0}, {0.2}, {}});
            rates[1].rate.blockCharges.push_back(blocks);
        }
        const Pricing p = priceRates(rates, b.building, 2001, {}, b.years, engines);
        const bool secondPriced = c.secondBackup >= 0;
        EXPECT_EQ(p.complete, secondPriced && !c.firstFails);
        ASSERT_EQ(p.priced.size(), 1u + !c.firstFails + secondPriced);
        const double billed = c.firstBackup + std::max(0.0, c.secondBackup);
        EXPECT_NEAR(p.priced[0].bill.use, bought - billed, 1e-6); // the grid rate
        if (!c.firstFails) {
            EXPECT_NEAR(p.priced[1].bill.use, c.firstBackup, 1e-9);
        }
        if (secondPriced) {
            EXPECT_NEAR(p.priced.back().bill.use, c.secondBackup, 1e-9);
            EXPECT_NEAR(p.priced.back().bill.peakDemand, 60.0, 1e-9);
            EXPECT_TRUE(p.listing.empty()) << p.listing.front();
            continue;
        }
        const std::string expected = "ERROR    utility rate STANDBY 2 could not be priced: ELEC-GENERATOR " +
            std::string(c.named) + " on its meters is already backed up by utility rate STANDBY ";
        EXPECT_EQ(std::ranges::count_if(p.listing, [&](const std::string& l) { return l.starts_with(expected); }), 1)
            << ::testing::PrintToString(p.listing);
    }
}

// ENGINE 2 on LEAF (30 kW) below SUB, both engines tripped: LEAF buys its
// 30 kW, SUB 80 kW (its 50 and LEAF's 30), the building 200 kW. The grid's
// 80 kW through SUB backs the two engines up once: ENGINE 2 takes LEAF's 30,
// ENGINE the 50 left, 800 kWh in all (not 30 + 60 each hour).
TEST(StandbyRate, TheGridBacksUpNestedGeneratorsOnce)
{
    SubMetered b = subMetered(3, 30.0);
    StandbyGenerator second = engine({3, 1, 0});
    second.name = "ENGINE 2";
    std::vector<RateOnMeter> rates = {gridRate(), standbyRate()};
    rates[1].rate.energyCharge = 0.12;
    const Pricing p = priceRates(rates, b.building, 2001, {}, b.years, {engine({1, 0}), second});
    EXPECT_TRUE(p.complete);
    ASSERT_EQ(p.priced.size(), 2u);
    EXPECT_NEAR(p.priced[1].bill.use, 80.0 * kTripHours, 1e-9);
    EXPECT_NEAR(p.priced[1].bill.peakDemand, 120.0, 1e-9);
    // The building buys 80 kW while the engines run (LEAF and SUB send 40
    // kW up), 200 kW tripped.
    EXPECT_NEAR(p.priced[0].bill.use, 80.0 * kHoursPerYear + 120.0 * kTripHours - 80.0 * kTripHours, 1e-6);
}

// What a generator falls short of: its scheduled output less what it gave
// (a fraction below its minimum ratio does not run), its capacity when it
// follows the load; a photovoltaic array is never short, and is rated at its
// area and efficiency under 1000 W/m2 when no capacity caps it.
TEST(StandbyRate, ShortfallAndRatedOutput)
{
    WeatherYear w;
    w.hours.resize(4);
    ElecGenerator g;
    g.name = "ENGINE";
    g.capacity = 100000.0;
    g.minimumRatio = 0.25;
    g.schedule = {1.0, 0.5, 0.2, 0.0};
    const std::vector<double> load = {150000.0, 150000.0, 150000.0, 150000.0};
    EXPECT_EQ(shortfall(g, simulateGenerator(g, load, w)), (std::vector<double>{0.0, 0.0, 20000.0, 0.0}));
    g.schedule.clear(); // following a load of 150, 80, 10 and 0 kW
    const std::vector<double> following = {150000.0, 80000.0, 10000.0, 0.0};
    EXPECT_EQ(
        shortfall(g, simulateGenerator(g, following, w)), (std::vector<double>{0.0, 20000.0, 100000.0, 100000.0}));
    EXPECT_EQ(ratedOutput(g), 100000.0);

    ElecGenerator pv;
    pv.kind = GeneratorKind::photovoltaic;
    pv.pvArea = 50;
    pv.pvEfficiency = 0.15;
    GeneratorResults dark;
    dark.electric.assign(4, 0.0);
    EXPECT_EQ(shortfall(pv, dark), std::vector<double>(4, 0.0));
    EXPECT_NEAR(ratedOutput(pv), 7500.0, 1e-9);
    pv.capacity = 5000.0;
    EXPECT_EQ(ratedOutput(pv), 5000.0);
}

} // namespace
} // namespace zefsim::engine
