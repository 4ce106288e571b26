// A rate of TYPE ELEC-BUYBACK: it prices the electricity exported to the
// grid each hour and its bill is a credit, worked by hand.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RateResults.h"
#include "ResultFileWriter.h"
#include "Tallex.h"
#include "common/testing/TempDir.h"
#include "engine/EconomicsReports.h"
#include "engine/EnergyMeters.h"
#include "engine/RunCalendar.h"
#include "engine/SubMeters.h"

namespace zefsim::engine {
namespace {

const std::string kCatalogueFolder = std::string(TALVANE_PROGRAM_DIR) + "/";

// Lights of 1 kW all year and, with `pv`, an array making 3 kW at noon each
// day: 2 kW exported at noon (62 kWh in January, 730 kWh in the year), the
// noon hour bought not at all (8760 - 365 kWh bought).
EnergyMeters building(bool pv)
{
    EnergyMeters m;
    m.add(Fuel::electricity, EndUse::areaLighting, std::vector<double>(kHoursPerYear, 1000.0));
    if (pv) {
        std::vector<double> made(kHoursPerYear, 0.0);
        for (int d = 0; d < 365; ++d)
            made[std::size_t(d * 24 + 12)] = 3000.0;
        m.credit(made);
    }
    return m;
}

std::vector<RateOnMeter> purchaseAndBuyback()
{
    std::vector<RateOnMeter> rates(2);
    rates[0].rate.name = "GRID";
    rates[0].rate.energyCharge = 0.10;
    rates[1].rate.name = "BUYBACK";
    rates[1].rate.type = kElecBuybackType;
    rates[1].rate.energyCharge = 0.05;
    rates[1].buyback = true;
    return rates;
}

// The credit is the export times the energy charge, negative, month by month;
// the purchase rate bills what is bought; the bills add up to what the
// building pays; the credit reads back through the catalogue as a negative
// bill of an electric rate.
TEST(BuybackRate, ExportTimesTheChargeIsACredit)
{
    const EnergyMeters m = building(true);
    const auto rates = purchaseAndBuyback();
    const Pricing p = priceRates(rates, m, 2001);
    EXPECT_TRUE(p.complete);
    EXPECT_TRUE(p.listing.empty()) << p.listing.front();
    ASSERT_EQ(p.priced.size(), 2u);
    const AnnualBill& grid = p.priced[0].bill;
    const AnnualBill& credit = p.priced[1].bill;
    EXPECT_NEAR(grid.total, 0.10 * (8760.0 - 365.0), 1e-6);
    EXPECT_NEAR(credit.use, 730.0, 1e-9);
    EXPECT_NEAR(credit.months[0].use, 62.0, 1e-9);
    EXPECT_NEAR(credit.months[0].energyCost, -0.05 * 62.0, 1e-9);
    EXPECT_NEAR(credit.months[0].total, -0.05 * 62.0, 1e-9);
    EXPECT_NEAR(credit.months[1].total, -0.05 * 56.0, 1e-9);
    EXPECT_NEAR(credit.total, -0.05 * 730.0, 1e-9);
    EXPECT_NEAR(grid.total + credit.total, 839.5 - 36.5, 1e-6);

    talvane::testing::TempDir dir{"buyback"};
    std::string base;
    ASSERT_NO_FATAL_FAILURE(writeRateResults(dir.path(), p.priced, base));
    EXPECT_EQ(TLX_GetNumComponents(kUtilityRateKeyType, 3), 2); // both electric
    float total = 0;
    ASSERT_EQ(TLX_GetSingleResult(kCatalogueFolder.c_str(), base.c_str(), 3005013, &total, 1, "BUYBACK", nullptr), 1);
    EXPECT_NEAR(total, -36.5, 1e-3);
}

// A building exporting nothing gets a zero credit, the rate still priced.
TEST(BuybackRate, NoExportIsAZeroCredit)
{
    // The pricing points into the rates: they outlive it.
    const std::vector<RateOnMeter> rates = purchaseAndBuyback();
    const Pricing p = priceRates(rates, building(false), 2001);
    ASSERT_EQ(p.priced.size(), 2u);
    EXPECT_EQ(p.priced[1].rate->name, "BUYBACK");
    EXPECT_EQ(p.priced[1].bill.total, 0.0);
    EXPECT_NEAR(p.priced[0].bill.total, 876.0, 1e-6);
}

// Meters MASTER (the lights' 1 kW), SUB below it (0.5 kW of its own and an
// array making 3 kW at noon), CHILD below SUB (0.25 kW of its own) and OTHER
// below the master (nothing made on it). At noon the building uses 1.75 kW
// and exports 1.25 kW to the grid; SUB's array first serves SUB and CHILD
// (0.75 kW) and sends 2.25 kW up into the rest of the building.
struct MeteredBuilding
{
    EnergyMeters meters;
    std::vector<MeterYear> years;
};

MeteredBuilding meteredBuilding()
{
    MeteredBuilding b{building(true), {}};
    MeterTree tree;
    tree.meters.push_back({"MASTER", Fuel::electricity, -1, 1.0, {}, {}});
    tree.meters.push_back(
        {"SUB", Fuel::electricity, 0, 1.0, {{"INTERIOR-POWER 1", 500.0, {}, EndUse::miscEquipment}}, {}});
    tree.meters.push_back(
        {"CHILD", Fuel::electricity, 1, 1.0, {{"INTERIOR-POWER 1", 250.0, {}, EndUse::miscEquipment}}, {}});
    tree.meters.push_back({"OTHER", Fuel::electricity, 0, 1.0, {}, {}});
    tree.meters.push_back({"GAS", Fuel::naturalGas, -1, 1.0, {}, {}});
    tree.master[0] = 0;
    tree.master[1] = 4;
    std::vector<double> made(kHoursPerYear, 0.0);
    for (int d = 0; d < 365; ++d)
        made[std::size_t(d * 24 + 12)] = 3000.0;
    b.years = bookMeters(tree, b.meters, 2001, {}, {}, {{1, made}});
    return b;
}

// The export a buyback rate credits is that of the meters it names: the
// building's to the grid on the master (or naming none), a sub-meter's what
// its own generation leaves over its own and its sub-meters' loads; a meter
// the run does not keep, or a fuel meter, is named and the rate unpriced.
TEST(BuybackRate, ExportOfTheMetersItNames)
{
    const MeteredBuilding b = meteredBuilding();
    // What SUB buys: 0.75 kW in the 8395 hours off noon, nothing at noon.
    EXPECT_NEAR(b.years[1].hourly[12], 0.0, 1e-9);
    EXPECT_NEAR(b.years[1].hourly[13], 750.0, 1e-9);
    EXPECT_TRUE(b.years[2].exported.empty()); // nothing made on CHILD or below it
    const struct
    {
        std::vector<int> meters;
        double januaryKwh, yearKwh; // exported
    } cases[] = {
        {{}, 1.25 * 31, 1.25 * 365}, {{0}, 1.25 * 31, 1.25 * 365}, {{1}, 2.25 * 31, 2.25 * 365}, {{2}, 0.0, 0.0},
        {{3}, 0.0, 0.0}, {{1, 0}, 3.5 * 31, 3.5 * 365}, // each meter's own export, summed
        {{1, 1}, 2.25 * 31, 2.25 * 365}, // a meter named twice exports once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.meters));
        auto rates = purchaseAndBuyback();
        rates[1].meters = c.meters;
        const Pricing p = priceRates(rates, b.meters, 2001, {}, b.years);
        EXPECT_TRUE(p.complete);
        ASSERT_EQ(p.priced.size(), 2u);
        const AnnualBill& credit = p.priced[1].bill;
        EXPECT_NEAR(credit.months[0].use, c.januaryKwh, 1e-9);
        EXPECT_NEAR(credit.months[0].total, -0.05 * c.januaryKwh, 1e-9);
        EXPECT_NEAR(credit.use, c.yearKwh, 1e-9);
        EXPECT_NEAR(credit.total, -0.05 * c.yearKwh, 1e-9);
    }
    for (const std::vector<int>& named : {std::vector<int>{7}, std::vector<int>{4}}) {
        auto rates = purchaseAndBuyback();
        rates[1].meters = named;
        const Pricing p = priceRates(rates, b.meters, 2001, {}, b.years);
        EXPECT_FALSE(p.complete);
        ASSERT_EQ(p.priced.size(), 1u);
        ASSERT_EQ(p.listing.size(), 1u);
        EXPECT_NE(p.listing[0].find("utility rate BUYBACK"), std::string::npos) << p.listing[0];
        EXPECT_NE(p.listing[0].find("ELEC-METER"), std::string::npos) << p.listing[0];
    }
}

// A buyback rate's monthly charge is a charge the building pays: raised to
// the minimum monthly charge when the rate asks for it, the surcharge and
// the tax on it, while the export earns its credit untaxed. On the master:
// 1.25 kW exported at noon, 38.75 kWh in January at 0.05 = 1.9375 credited.
TEST(BuybackRate, MonthlyChargesArePaidTheExportIsCredited)
{
    const MeteredBuilding b = meteredBuilding();
    const struct
    {
        double monthCharge, minimum;
        bool useMinimum;
        double charged; // a month's charges with surcharge 10 % and tax 20 %
    } cases[] = {
        {5.0, 0.0, false, 5.0 * 1.1 * 1.2},
        {5.0, 8.0, true, 8.0 * 1.1 * 1.2}, // raised to the minimum
        {5.0, 8.0, false, 5.0 * 1.1 * 1.2}, // a minimum not asked for
        {0.0, 0.0, false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.monthCharge + 100 * c.minimum + (c.useMinimum ? 1000 : 0));
        auto rates = purchaseAndBuyback();
        UtilityRate& r = rates[1].rate;
        r.monthCharges.fill(c.monthCharge);
        r.minimumMonthlyCharges.fill(c.minimum);
        r.useMinimumCharge = c.useMinimum;
        r.surcharge = 0.10;
        r.taxRate = 0.20;
        const Pricing p = priceRates(rates, b.meters, 2001, {}, b.years);
        ASSERT_EQ(p.priced.size(), 2u);
        const AnnualBill& bill = p.priced[1].bill;
        const MonthlyBill& jan = bill.months[0];
        EXPECT_NEAR(jan.fixedCost, c.monthCharge, 1e-9);
        EXPECT_NEAR(jan.energyCost, -1.9375, 1e-9);
        EXPECT_NEAR(jan.fixedCost + jan.minimumAdjustment + jan.surchargeCost + jan.taxCost, c.charged, 1e-9);
        EXPECT_NEAR(jan.total, c.charged - 1.9375, 1e-9);
        EXPECT_NEAR(bill.total, 12 * c.charged - 0.05 * 1.25 * 365, 1e-9);
        EXPECT_NEAR(bill.use, 1.25 * 365, 1e-9);
    }
    // A run of January only bills no charge in the months it does not run.
    auto rates = purchaseAndBuyback();
    rates[1].rate.monthCharges.fill(5.0);
    const Pricing p = priceRates(rates, b.meters, dayKindsOfYear(2001, {}), {RunPeriod{0, 30}}, b.years);
    ASSERT_EQ(p.priced.size(), 2u);
    EXPECT_NEAR(p.priced[1].bill.months[0].total, 5.0 - 1.9375, 1e-9);
    EXPECT_EQ(p.priced[1].bill.months[1].fixedCost, 0.0);
    EXPECT_NEAR(p.priced[1].bill.total, 5.0 - 1.9375, 1e-9);
}

} // namespace
} // namespace zefsim::engine
