// The energy meters by fuel and end use, summed by hand, and their reports
// read back through the result reader with the program's own catalogue.
#include <cmath>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "RateResults.h"
#include "ResultFileWriter.h"
#include "Tallex.h"
#include "common/testing/TempDir.h"
#include "engine/EconomicsReports.h"
#include "engine/EnergyMeters.h"
#include "engine/SubMeters.h"
#include "engine/Weather.h"

namespace zefsim::engine {
namespace {

const std::string kCatalogueFolder = std::string(TALVANE_PROGRAM_DIR) + "/";
constexpr int kJuly = 181 * 24; // first hour of July

// Lights of 1 kW all year; cooling of 5 kW in July from 12:00 to 18:00;
// gas heating of 10 kW in January from 00:00 to 07:00.
EnergyMeters sampleMeters()
{
    EnergyMeters m;
    m.add(Fuel::electricity, EndUse::areaLighting, std::vector<double>(kHoursPerYear, 1000.0));
    std::vector<double> cooling(kHoursPerYear, 0.0), heating(kHoursPerYear, 0.0);
    for (int d = 0; d < 31; ++d)
        for (int h = 12; h < 18; ++h)
            cooling[kJuly + 24 * d + h] = 5000.0;
    for (int d = 0; d < 31; ++d)
        for (int h = 0; h < 7; ++h)
            heating[24 * d + h] = 10000.0;
    m.add(Fuel::electricity, EndUse::spaceCooling, cooling);
    m.add(Fuel::naturalGas, EndUse::spaceHeating, heating);
    return m;
}

TEST(EnergyMeters, SummariesAddUpAsWorkedByHand)
{
    const EnergyMeters m = sampleMeters();
    const FuelSummary e = m.summary(Fuel::electricity);
    EXPECT_DOUBLE_EQ(e.annual[0], 8760.0);
    EXPECT_DOUBLE_EQ(e.annual[4], 31 * 6 * 5.0);
    EXPECT_DOUBLE_EQ(e.annualTotal, 8760.0 + 930.0);
    EXPECT_DOUBLE_EQ(e.peakTotal, 6.0);
    EXPECT_EQ(e.peakHour, kJuly + 12);
    EXPECT_DOUBLE_EQ(e.atPeak[4], 5.0);
    EXPECT_DOUBLE_EQ(e.monthly[6][4], 930.0);
    EXPECT_DOUBLE_EQ(e.monthlyTotal[1], 28 * 24.0);
    EXPECT_DOUBLE_EQ(e.monthlyPeak[6][4], 5.0);
    EXPECT_DOUBLE_EQ(e.monthlyPeak[0][4], 0.0);
    const FuelSummary g = m.summary(Fuel::naturalGas);
    EXPECT_NEAR(g.annualTotal, 31 * 7 * 10000.0 * 3.412141633, 1e-6);
    EXPECT_NEAR(g.peakTotal, 10000.0 * 3.412141633, 1e-9);

    EnergyMeters bad;
    EXPECT_THROW(bad.add(Fuel::electricity, EndUse::fans, std::vector<double>{1.0, -1.0}), std::invalid_argument);
}

// A tree of electric meters: the master (times 1.5) with the machines (3 kW
// of fans) and 2 kW of exterior lights from 19:00 to 24:00; a sub-meter
// (times 2) with 1 kW of area lights all year; under it a meter with 0.5 kW
// of equipment, and a fuel meter of its own fuel. Every meter's year is its
// own loads and its sub-meters'; the master's is the building's, end use by
// end use.
TEST(EnergyMeters, SubMetersAddUpToTheBuildingEndUseByEndUse)
{
    EnergyMeters building = sampleMeters();
    building.add(Fuel::electricity, EndUse::fans, std::vector<double>(kHoursPerYear, 3000.0));
    const FuelSummary before = building.summary(Fuel::electricity);
    Schedule evening = Schedule::constant(0.0);
    for (auto& day : evening.days)
        for (int h = 19; h <= 24; ++h)
            day[std::size_t(h - 1)] = 1.0;
    MeterTree tree;
    tree.meters.push_back(
        {"MASTER", Fuel::electricity, -1, 1.5, {{"EXTERIOR-POWER", 2000.0, evening, EndUse::exterior}}});
    tree.meters.push_back({"SUB", Fuel::electricity, 0, 2.0, {{"INTERIOR-POWER 1", 1000.0, {}, EndUse::areaLighting}}});
    tree.meters.push_back(
        {"LEAF", Fuel::electricity, 1, 1.0, {{"INTERIOR-POWER 1", 500.0, {}, EndUse::miscEquipment}}});
    tree.meters.push_back(
        {"GAS", Fuel::naturalGas, -1, 1.0, {{"INTERIOR-POWER 1", 10000.0, {}, EndUse::miscEquipment}}});
    tree.master[0] = 0;
    tree.master[1] = 3;
    const std::vector<MeterYear> years = bookMeters(tree, building, 2001);
    ASSERT_EQ(years.size(), 4u);
    const auto at = [](const MeterYear& y, EndUse e) { return y.total[std::size_t(e)]; };
    // By hand, Wh: the leaf 500 x 2 (its parent's) x 1.5 (the master's) x 8760.
    EXPECT_NEAR(at(years[2], EndUse::miscEquipment), 500 * 3.0 * 8760, 1e-6);
    EXPECT_NEAR(at(years[1], EndUse::areaLighting), 1000 * 3.0 * 8760, 1e-6);
    EXPECT_NEAR(at(years[1], EndUse::miscEquipment), 500 * 3.0 * 8760, 1e-6);
    EXPECT_NEAR(years[0].own[std::size_t(EndUse::exterior)], 2000 * 1.5 * 6 * 365, 1e-6);
    EXPECT_NEAR(at(years[0], EndUse::fans), 3000 * 1.5 * 8760, 1e-6);
    // The master is the building, end use by end use, both fuels.
    const FuelSummary e = building.summary(Fuel::electricity), g = building.summary(Fuel::naturalGas);
    for (int u = 0; u < kEndUses; ++u) {
        EXPECT_NEAR(at(years[0], EndUse(u)) / 1e3, e.annual[std::size_t(u)], 1e-9 * (1 + e.annual[std::size_t(u)]))
            << u;
        EXPECT_NEAR(
            at(years[3], EndUse(u)) * 3.412141633, g.annual[std::size_t(u)], 1e-6 * (1 + g.annual[std::size_t(u)]))
            << u;
    }
    EXPECT_NEAR(e.annualTotal, 1.5 * before.annualTotal + (2000 * 1.5 * 6 * 365 + 4500.0 * 8760) / 1e3, 1e-6);
    // Parents that loop back, or a parent of another fuel, are named.
    tree.meters[0].parent = 2;
    try {
        EnergyMeters other;
        bookMeters(tree, other, 2001);
        FAIL();
    } catch (const std::invalid_argument& x) {
        EXPECT_NE(std::string(x.what()).find("loop"), std::string::npos) << x.what();
    }
    tree.meters[0].parent = -1;
    tree.meters[2].parent = 3;
    EnergyMeters other;
    EXPECT_THROW(bookMeters(tree, other, 2001), std::invalid_argument);
}

// A meter's own loads count in the run periods' hours only: 1 kW all year
// over February and 1-10 December is 38 days of 24 kWh.
TEST(EnergyMeters, OwnLoadsCountInTheRunPeriodsOnly)
{
    MeterTree tree;
    tree.meters.push_back({"MASTER", Fuel::electricity, -1, 1.0, {{"EXTERIOR-POWER", 1000.0, {}, EndUse::exterior}}});
    tree.master[0] = 0;
    EnergyMeters building;
    const std::vector<MeterYear> years = bookMeters(tree, building, 2001, {}, {{31, 58}, {334, 343}});
    EXPECT_NEAR(years.at(0).own[std::size_t(EndUse::exterior)], 1000.0 * 24 * 38, 1e-6);
    const std::vector<double>& hourly = building.hourly(Fuel::electricity, EndUse::exterior);
    EXPECT_EQ(hourly[31 * 24 - 1], 0.0);
    EXPECT_EQ(hourly[31 * 24], 1000.0);
    EXPECT_EQ(hourly[59 * 24], 0.0);
    EXPECT_EQ(hourly[343 * 24 + 23], 1000.0);
    EXPECT_EQ(hourly[344 * 24], 0.0);
}

// One week of January 2001 by hand: 10 kW all day and 25 kW more from
// 08:00 to 17:00 (465 kWh a day); a photovoltaic array gives 20 kW from 08:00
// to 10:00 and 15:00 to 17:00 and 40 kW from 10:00 to 15:00 (280 kWh a day),
// 5 kW more than the use in those five hours. Netted within each hour: 15 kW
// bought in the four shoulder hours, none at noon, 10 kW the other 15 hours
// (210 kWh a day), 25 kWh exported a day and never carried into another hour.
// The bill at 0.10 a kWh and 10 a kW of demand: the week's 1,470 kWh and a
// 15 kW peak (35 kW without the array).
TEST(EnergyMeters, GenerationIsNettedWithinTheHourAndBilledAsBought)
{
    constexpr int kDays = 7;
    std::vector<double> base(kHoursPerYear, 0.0), equipment(kHoursPerYear, 0.0), pv(kHoursPerYear, 0.0);
    for (int d = 0; d < kDays; ++d)
        for (int h = 0; h < 24; ++h) {
            const std::size_t at = std::size_t(d * 24 + h);
            base[at] = 10e3;
            equipment[at] = (h >= 8 && h < 17) ? 25e3 : 0.0;
            pv[at] = (h >= 10 && h < 15) ? 40e3 : (h >= 8 && h < 17) ? 20e3 : 0.0;
        }
    UtilityRate flat;
    flat.name = "FLAT";
    flat.energyCharge = 0.10;
    flat.demandCharge = 10.0;
    struct Case
    {
        const char* what;
        double multiplier; // the master meter's
        bool withArray;
        double bought, peak, exported, bill; // kWh, kW, kWh, January's bill
    };
    const Case cases[] = {
        {"without the array", 1.0, false, 7 * 465.0, 35.0, 0.0, 325.5 + 350.0},
        {"with the array", 1.0, true, 7 * 210.0, 15.0, 7 * 25.0, 147.0 + 150.0},
        {"two alike buildings on the master", 2.0, true, 2 * 7 * 210.0, 30.0, 2 * 7 * 25.0, 294.0 + 300.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnergyMeters m;
        m.add(Fuel::electricity, EndUse::areaLighting, base);
        m.add(Fuel::electricity, EndUse::miscEquipment, equipment);
        if (c.withArray)
            m.credit(pv);
        MeterTree tree;
        tree.meters.push_back({"MASTER", Fuel::electricity, -1, c.multiplier, {}});
        tree.master[0] = 0;
        const std::vector<MeterYear> years = bookMeters(tree, m, 2001);
        // The use by end use stays the building's; what was bought and
        // exported close the books with what was made.
        const FuelSummary s = m.summary(Fuel::electricity);
        const double made = c.withArray ? c.multiplier * 7 * 280.0 : 0.0;
        EXPECT_NEAR(s.annualTotal, c.multiplier * 7 * 465.0, 1e-6);
        EXPECT_NEAR(s.generated, made, 1e-6);
        EXPECT_NEAR(s.purchased, c.bought, 1e-6);
        EXPECT_NEAR(s.exported, c.exported, 1e-6);
        EXPECT_NEAR(s.purchased + s.generated - s.exported, s.annualTotal, 1e-6);
        EXPECT_NEAR(s.purchasedPeak, c.peak, 1e-9);
        EXPECT_NEAR(s.peakTotal, c.multiplier * 35.0, 1e-9); // the use's own peak
        // A rate on the building and one on its master meter bill the same.
        const std::vector<RateOnMeter> rates = {{flat, Fuel::electricity, {}}, {flat, Fuel::electricity, {0}}};
        const Pricing p = priceRates(rates, m, 2001, {}, years);
        ASSERT_EQ(p.priced.size(), 2u);
        for (const PricedRate& r : p.priced) {
            EXPECT_NEAR(r.bill.months[0].use, c.bought, 1e-6);
            EXPECT_NEAR(r.bill.months[0].peakDemand, c.peak, 1e-9);
            EXPECT_NEAR(r.bill.months[0].total, c.bill, 1e-6);
            EXPECT_NEAR(r.bill.total, c.bill, 1e-6); // nothing used after the week
        }
    }
    // A generation that is not a number or below 0 is refused.
    EnergyMeters m;
    EXPECT_THROW(m.credit(std::vector<double>{1.0, -1.0}), std::invalid_argument);
    EXPECT_THROW(m.credit(std::vector<double>{std::nan("")}), std::invalid_argument);
    EXPECT_THROW(m.credit(std::vector<double>(kHoursPerYear + 1, 0.0)), std::invalid_argument);
}

// An array on a sub-meter serves that meter: a master with 20 kW of
// machines, a sub-meter SUB with 10 kW of its own lights, under it LEAF with
// 4 kW of equipment; 6 kW of PV on LEAF in hour 0, 30 kW in hour 1. LEAF
// buys 0 (the surplus serves the meters above), SUB 14 - 6 = 8 kW and then
// 0, the master 34 - 6 = 28 kW and 4 kW. A rate on SUB bills what it buys,
// not its gross use.
TEST(EnergyMeters, GenerationOnASubMeterServesThatMeterAndThoseAbove)
{
    EnergyMeters m;
    m.add(Fuel::electricity, EndUse::fans, std::vector<double>(kHoursPerYear, 20e3));
    std::vector<double> pv(kHoursPerYear, 0.0);
    pv[0] = 6e3;
    pv[1] = 30e3;
    m.credit(pv);
    MeterTree tree;
    tree.meters.push_back({"MASTER", Fuel::electricity, -1, 1.0, {}});
    tree.meters.push_back({"SUB", Fuel::electricity, 0, 1.0, {{"INTERIOR-POWER 1", 10e3, {}, EndUse::areaLighting}}});
    tree.meters.push_back({"LEAF", Fuel::electricity, 1, 1.0, {{"INTERIOR-POWER 1", 4e3, {}, EndUse::miscEquipment}}});
    tree.master[0] = 0;
    const std::vector<MeterYear> years = bookMeters(tree, m, 2001, {}, {}, {{2, pv}});
    const struct
    {
        std::size_t meter;
        double hour0, hour1, hour2;
    } expect[] = {{0, 28e3, 4e3, 34e3}, {1, 8e3, 0, 14e3}, {2, 0, 0, 4e3}};
    for (const auto& e : expect) {
        SCOPED_TRACE(years[e.meter].name);
        EXPECT_NEAR(years[e.meter].hourly[0], e.hour0, 1e-6);
        EXPECT_NEAR(years[e.meter].hourly[1], e.hour1, 1e-6);
        EXPECT_NEAR(years[e.meter].hourly[2], e.hour2, 1e-6);
    }
    // The use by end use stays each meter's gross.
    EXPECT_NEAR(years[1].total[std::size_t(EndUse::areaLighting)], 10e3 * kHoursPerYear, 1e-3);
    UtilityRate flat;
    flat.name = "FLAT";
    flat.energyCharge = 0.10;
    const Pricing p = priceRates({{flat, Fuel::electricity, {1}}}, m, 2001, {}, years);
    ASSERT_EQ(p.priced.size(), 1u);
    EXPECT_NEAR(p.priced[0].bill.total, 0.10 * (14.0 * kHoursPerYear - 6.0 - 14.0), 1e-6);
    // A generator's meter that is not an electric meter of the tree is refused.
    EnergyMeters other;
    EXPECT_THROW(bookMeters(tree, other, 2001, {}, {}, {{3, pv}}), std::invalid_argument);
}

// The generated, bought and exported figures of the electricity report.
TEST(EnergyMeters, GenerationReadsBackThroughTheCatalogue)
{
    talvane::testing::TempDir dir{"meters-pv"};
    const std::string base = (dir.path() / "run").string();
    EnergyMeters m = sampleMeters(); // 1 kW of lights all year
    std::vector<double> pv(kHoursPerYear, 0.0);
    for (int d = 0; d < 365; ++d)
        pv[std::size_t(d * 24 + 12)] = 3000.0; // 2 kW over the use at noon
    m.credit(pv);
    ASSERT_TRUE(writeFileAtomically(base + ".srp", energyReportFile(m)));
    const auto one = [&](int id) {
        float v = -1;
        EXPECT_EQ(TLX_GetSingleResult(kCatalogueFolder.c_str(), base.c_str(), id, &v, 1, nullptr, nullptr), 1) << id;
        return v;
    };
    EXPECT_FLOAT_EQ(one(2305001), 9690.0f); // the use
    EXPECT_FLOAT_EQ(one(2305003), 365 * 3.0f);
    // Noon buys nothing on 334 days (2 kW exported); July's noon cooling
    // (5 kW more) takes the array's whole output on its 31 days.
    EXPECT_FLOAT_EQ(one(2305004), 9690.0f - (365 - 31) * 1.0f - 31 * 3.0f);
    EXPECT_FLOAT_EQ(one(2305016), (365 - 31) * 2.0f);
}

TEST(EnergyMeters, ReportsReadBackThroughTheCatalogue)
{
    talvane::testing::TempDir dir{"meters"};
    const std::string base = (dir.path() / "run").string();
    const auto bytes = energyReportFile(sampleMeters());
    ASSERT_TRUE(writeFileAtomically(base + ".srp", bytes));
    const auto single = [&](int id, int n) {
        std::vector<float> v(static_cast<std::size_t>(n), -1.0f);
        EXPECT_EQ(TLX_GetSingleResult(kCatalogueFolder.c_str(), base.c_str(), id, v.data(), n, nullptr, nullptr), n)
            << id;
        return v;
    };
    EXPECT_FLOAT_EQ(single(2305001, 1)[0], 9690.0f);
    EXPECT_FLOAT_EQ(single(2305002, 1)[0], 6.0f);
    EXPECT_FLOAT_EQ(single(2305006, 1)[0], 8760.0f); // area lighting
    EXPECT_FLOAT_EQ(single(2305010, 1)[0], 930.0f); // space cooling
    const auto byUse = single(2305005, 13);
    EXPECT_FLOAT_EQ(byUse[0], 8760.0f);
    EXPECT_FLOAT_EQ(byUse[4], 930.0f);
    EXPECT_FLOAT_EQ(byUse[12], 9690.0f);
    const auto coincident = single(2305185, 12);
    EXPECT_FLOAT_EQ(coincident[0], 1.0f);
    EXPECT_FLOAT_EQ(coincident[4], 5.0f);
    const auto julyCooling = single(2305059 + 4, 12);
    EXPECT_FLOAT_EQ(julyCooling[6], 930.0f);
    EXPECT_FLOAT_EQ(julyCooling[5], 0.0f);
    const auto monthly = single(2305055, 12);
    EXPECT_FLOAT_EQ(monthly[6], 31 * 24.0f + 930.0f);
    EXPECT_FLOAT_EQ(single(2305161 + 4, 12)[6], 5.0f);
    EXPECT_NEAR(single(2306001, 1)[0], 31 * 7 * 10000.0 * 3.412141633, 1.0);
    EXPECT_NEAR(single(2306005, 13)[3], 31 * 7 * 10000.0 * 3.412141633, 1.0);
}

// The hourly meters read back hour by hour: July 1 at 13:00 has the lights
// and the cooling on the electric meter, January 1 at 01:00 the heating on
// the fuel meter.
TEST(EnergyMeters, HourlyMetersReadBackThroughTheCatalogue)
{
    talvane::testing::TempDir dir{"meters-hourly"};
    const std::string base = (dir.path() / "run").string();
    ASSERT_TRUE(writeFileAtomically(base + ".sin", metersHourlyFile(sampleMeters(), 2001)));
    std::vector<float> v(8760, 0.0f);
    HourlyKeyType* noKey = nullptr;
    const auto series = [&](int key, int code, const char* name) {
        EXPECT_EQ(TLX_VBGetSingleHourlyResult(
                      kCatalogueFolder.c_str(), base.c_str(), 4, key, code, v.data(), 8760, name, noKey),
            8760);
        return v;
    };
    EXPECT_FLOAT_EQ(series(kElectricMeterKey, 5, "EM1")[kJuly + 12], 5.0f);
    EXPECT_FLOAT_EQ(series(kElectricMeterKey, kWholeBuildingCode, "EM1")[kJuly + 12], 6.0f);
    EXPECT_FLOAT_EQ(series(kElectricMeterKey, 1, "EM1")[0], 1.0f);
    EXPECT_NEAR(series(kFuelMeterKey, 4, "FM1")[0], 10000.0 * 3.412141633, 0.01);
    EXPECT_FLOAT_EQ(series(kFuelMeterKey, 4, "FM1")[8], 0.0f);
}

// The electricity of the sample meters priced at 0.10 per kWh and 10 per kW
// of the month's peak: January 744 kWh and 1 kW give 84.40; July 1,674 kWh
// and 6 kW give 227.40. The bills read back by rate name through the
// key-object file.
TEST(EconomicsReports, BillsReadBackByRateName)
{
    const EnergyMeters meters = sampleMeters();
    std::vector<double> kwh(kHoursPerYear, 0.0);
    for (int e = 0; e < kEndUses; ++e)
        for (int h = 0; h < kHoursPerYear; ++h)
            kwh[h] += meters.hourly(Fuel::electricity, static_cast<EndUse>(e))[h] / 1000.0;
    UtilityRate electric;
    electric.name = "ELEC RATE";
    electric.energyCharge = 0.10;
    electric.demandCharge = 10.0;
    UtilityRate gas;
    gas.name = "GAS RATE";
    gas.type = 2;
    gas.energyCharge = 1.0;
    const std::vector<double> therms(kHoursPerYear, 0.5);
    const std::vector<PricedRate> priced = {
        {&electric, priceYear(electric, kwh, 2001)}, {&gas, priceYear(gas, therms, 2001)}};
    EXPECT_NEAR(priced[0].bill.months[0].total, 84.40, 1e-9);
    EXPECT_NEAR(priced[0].bill.months[6].total, 227.40, 1e-9);

    talvane::testing::TempDir dir{"bills"};
    std::string base;
    ASSERT_NO_FATAL_FAILURE(writeRateResults(dir.path(), priced, base));
    EXPECT_EQ(TLX_GetNumComponents(kUtilityRateKeyType, 3), 1);
    EXPECT_EQ(TLX_GetNumComponents(kUtilityRateKeyType, 4), 1);

    float total = 0, energy = 0;
    ASSERT_EQ(TLX_GetSingleResult(kCatalogueFolder.c_str(), base.c_str(), 3005013, &total, 1, "ELEC RATE", nullptr), 1);
    EXPECT_NEAR(total, priced[0].bill.total, 1e-2);
    ASSERT_EQ(
        TLX_GetSingleResult(kCatalogueFolder.c_str(), base.c_str(), 3005006, &energy, 1, "ELEC RATE", nullptr), 1);
    EXPECT_NEAR(energy, 0.10 * 9690.0, 1e-2);
    std::vector<float> monthly(12);
    ASSERT_EQ(
        TLX_GetSingleResult(kCatalogueFolder.c_str(), base.c_str(), 3005032, monthly.data(), 12, "GAS RATE", nullptr),
        12);
    EXPECT_FLOAT_EQ(monthly[1], 0.5f * 28 * 24);
}

// A rate the data do not price is left out with a line naming it, and a
// meter with use and no rate says its cost is not reported.
TEST(EconomicsReports, UnpricedRatesAndMetersAreListed)
{
    const EnergyMeters meters = sampleMeters();
    std::vector<RateOnMeter> rates(2);
    rates[0].rate.name = "ELEC RATE";
    rates[0].rate.energyCharge = 0.1;
    rates[1].rate.name = "SHORT BLOCKS";
    BlockCharge bc;
    bc.name = "BC-1";
    bc.runs = {BlockRun{BlockType::energy, {100.0}, {0.2}}}; // January alone uses 744 kWh
    rates[1].rate.blockCharges = {bc};
    const Pricing p = priceRates(rates, meters, 2001);
    ASSERT_EQ(p.priced.size(), 1u);
    EXPECT_EQ(p.priced[0].rate->name, "ELEC RATE");
    EXPECT_NEAR(p.priced[0].bill.total, 0.1 * 9690.0, 1e-6);
    EXPECT_FALSE(p.complete);
    ASSERT_EQ(p.listing.size(), 2u);
    EXPECT_NE(p.listing[0].find("SHORT BLOCKS"), std::string::npos) << p.listing[0];
    EXPECT_NE(p.listing[1].find("fuel meter FM1"), std::string::npos) << p.listing[1];
}

} // namespace
} // namespace zefsim::engine
