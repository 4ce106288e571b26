// A rate of TYPE ELEC-BUYBACK: it prices the electricity exported to the
// grid each hour and its bill is a credit, worked by hand.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ResultFileWriter.h"
#include "Tallex.h"
#include "common/testing/TempDir.h"
#include "engine/EconomicsReports.h"
#include "engine/EnergyMeters.h"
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
    const std::string base = (dir.path() / "run").string();
    ASSERT_TRUE(writeFileAtomically(base + ".erp", economicsReportFile(p.priced)));
    KeyObjectFileWriter nhk;
    addRateKeyObjects(nhk, p.priced);
    ASSERT_TRUE(nhk.write(base + ".NHK"));
    ASSERT_EQ(TLX_LoadNHKData(base.c_str()), 0);
    EXPECT_EQ(TLX_GetNumComponents(kUtilityRateKeyType, 3), 2); // both electric
    float total = 0;
    ASSERT_EQ(TLX_GetSingleResult(kCatalogueFolder.c_str(), base.c_str(), 3005013, &total, 1, "BUYBACK", nullptr), 1);
    EXPECT_NEAR(total, -36.5, 1e-3);
}

// A building exporting nothing gets a zero credit, the rate still priced; a
// buyback on the master meter prices the building's export, one on a meter
// below it is named and left unpriced (the grid sees the building's export).
TEST(BuybackRate, NoExportAndTheMetersItNames)
{
    {
        // The pricing points into the rates: they outlive it.
        const std::vector<RateOnMeter> rates = purchaseAndBuyback();
        const Pricing p = priceRates(rates, building(false), 2001);
        ASSERT_EQ(p.priced.size(), 2u);
        EXPECT_EQ(p.priced[1].rate->name, "BUYBACK");
        EXPECT_EQ(p.priced[1].bill.total, 0.0);
        EXPECT_NEAR(p.priced[0].bill.total, 876.0, 1e-6);
    }
    EnergyMeters m = building(true);
    MeterTree tree;
    tree.meters.push_back({"MASTER", Fuel::electricity, -1, 1.0, {}});
    tree.meters.push_back({"SUB", Fuel::electricity, 0, 1.0, {{"INTERIOR-POWER 1", 500.0, {}, EndUse::miscEquipment}}});
    tree.master[0] = 0;
    const std::vector<MeterYear> years = bookMeters(tree, m, 2001, {}, {});
    auto rates = purchaseAndBuyback();
    rates[1].meters = {0};
    const Pricing onMaster = priceRates(rates, m, 2001, {}, years);
    ASSERT_EQ(onMaster.priced.size(), 2u);
    // The sub-meter's 0.5 kW is the building's too: 1.5 kW exported at noon.
    EXPECT_NEAR(onMaster.priced[1].bill.total, -0.05 * 1.5 * 365.0, 1e-9);
    rates[1].meters = {1};
    const Pricing onSub = priceRates(rates, m, 2001, {}, years);
    EXPECT_FALSE(onSub.complete);
    ASSERT_EQ(onSub.priced.size(), 1u);
    ASSERT_EQ(onSub.listing.size(), 1u);
    EXPECT_NE(onSub.listing[0].find("BUYBACK"), std::string::npos) << onSub.listing[0];
    EXPECT_NE(onSub.listing[0].find("ELEC-METER"), std::string::npos) << onSub.listing[0];
}

} // namespace
} // namespace zefsim::engine
