// The fuels other than natural gas on their own meters, reports and rates,
// and bought steam and chilled water on their building reports: summed and
// priced by hand, read back through the result reader with the program's
// own catalogue.
#include <cmath>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "ResultFileWriter.h"
#include "Tallex.h"
#include "bdl/BDLKeys.h"
#include "common/testing/TempDir.h"
#include "engine/EconomicsReports.h"
#include "engine/EnergyMeters.h"
#include "engine/FuelMeters.h"
#include "engine/PlantReports.h"
#include "engine/SubMeters.h"

namespace zefsim::engine {
namespace {

const std::string kCatalogueFolder = std::string(TALVANE_PROGRAM_DIR) + "/";
constexpr double kBtuPerWh = 3.412141633;

// Gas heating of 10 kW in January from 00:00 to 07:00 and lights of 1 kW
// all year; `more` adds 2 kW of fuel oil for hot water all year and 5 kW of
// bought steam in the same January hours as the gas.
EnergyMeters meters(bool more)
{
    EnergyMeters m;
    std::vector<double> january(kHoursPerYear, 0.0);
    for (int d = 0; d < 31; ++d)
        for (int h = 0; h < 7; ++h)
            january[std::size_t(24 * d + h)] = 10000.0;
    m.add(Fuel::electricity, EndUse::areaLighting, std::vector<double>(kHoursPerYear, 1000.0));
    m.add(Fuel::naturalGas, EndUse::spaceHeating, january);
    if (more) {
        m.add(Fuel::fuelOil, EndUse::domesticHotWater, std::vector<double>(kHoursPerYear, 2000.0));
        for (double& w : january)
            w /= 2;
        m.addDistrict(DistrictUtility::steam, january);
    }
    return m;
}

// The oil and the steam get reports of their own in the layout of natural
// gas's; the electricity and gas reports read the same with them or
// without; a run without them writes none of the new reports; the site and
// source energy count the oil at its own factor.
TEST(FuelMeters, EachFuelAndBoughtUtilityHasItsOwnReport)
{
    talvane::testing::TempDir dir{"fuel-reports"};
    const auto single = [&](const std::string& base, int id, int n) {
        std::vector<float> v(static_cast<std::size_t>(n), -1.0f);
        const int got = TLX_GetSingleResult(kCatalogueFolder.c_str(), base.c_str(), id, v.data(), n, nullptr, nullptr);
        // An absent report reads as missing values (-99999), not zeros.
        return got == n && v[0] != -99999.0f ? v : std::vector<float>{};
    };
    const std::string plain = (dir.path() / "plain").string(), more = (dir.path() / "more").string();
    ASSERT_TRUE(writeFileAtomically(plain + ".srp", energyReportFile(meters(false))));
    ASSERT_TRUE(writeFileAtomically(more + ".srp", energyReportFile(meters(true))));
    const double gasBtu = 31 * 7 * 10000.0 * kBtuPerWh, oilBtu = 8760 * 2000.0 * kBtuPerWh;
    for (const std::string& base : {plain, more}) {
        SCOPED_TRACE(base);
        ASSERT_EQ(single(base, 2305001, 1).size(), 1u);
        EXPECT_FLOAT_EQ(single(base, 2305001, 1)[0], 8760.0f);
        EXPECT_NEAR(single(base, 2306001, 1)[0], gasBtu, 1.0);
        EXPECT_NEAR(single(base, 2306005, 13)[3], gasBtu, 1.0);
    }
    for (const int id : {2307001, 2308001, 2331001, 2332001, 2333001, 2334001, 2335001})
        EXPECT_TRUE(single(plain, id, 1).empty()) << id;
    // Fuel oil: its annual summary, its end use, its monthly use and peak.
    ASSERT_EQ(single(more, 2332001, 1).size(), 1u);
    EXPECT_NEAR(single(more, 2332001, 1)[0], oilBtu, oilBtu * 1e-6);
    EXPECT_NEAR(single(more, 2332002, 1)[0], 2000.0 * kBtuPerWh, 0.01);
    EXPECT_NEAR(single(more, 2332005, 13)[10], oilBtu, oilBtu * 1e-6); // domestic hot water
    EXPECT_NEAR(single(more, 2332055, 12)[1], 28 * 24 * 2000.0 * kBtuPerWh, 1.0); // February
    for (const int id : {2331001, 2333001, 2334001, 2335001, 2308001})
        EXPECT_TRUE(single(more, id, 1).empty()) << id;
    // Bought steam: space heating, in Btu.
    ASSERT_EQ(single(more, 2307001, 1).size(), 1u);
    EXPECT_NEAR(single(more, 2307001, 1)[0], gasBtu / 2, 1.0);
    EXPECT_NEAR(single(more, 2307005, 13)[3], gasBtu / 2, 1.0);
    EXPECT_NEAR(single(more, 2307018, 13)[12], 5000.0 * kBtuPerWh, 0.01);

    const SourceEnergy s = sourceEnergy(meters(true), 0);
    EXPECT_NEAR(s.site, 8760 * 1000.0 * kBtuPerWh + gasBtu + oilBtu, 1.0);
    EXPECT_NEAR(s.fuelSource, gasBtu * kGasSourceFactor + oilBtu * 1.01, 1.0);
}

// Each fuel's meters make their own tree: a fuel other than natural gas
// takes its first meter without a parent as its master (the others without
// one hang under it); a meter under one of another fuel is named. The
// machines' fuel is their FUEL-METER's.
TEST(FuelMeters, EachFuelHasItsOwnTreeOfMeters)
{
    namespace C = bdl::Code;
    const struct
    {
        int code;
        std::optional<Fuel> meter, utility;
    } types[] = {
        {0, Fuel::naturalGas, std::nullopt},
        {C::FUEL_METER_TYPE_NATURAL_GAS, Fuel::naturalGas, std::nullopt},
        {C::FUEL_METER_TYPE_LPG, Fuel::lpg, std::nullopt},
        {C::FUEL_METER_TYPE_FUEL_OIL, Fuel::fuelOil, std::nullopt},
        {C::FUEL_METER_TYPE_DIESEL_OIL, Fuel::dieselOil, std::nullopt},
        {C::FUEL_METER_TYPE_COAL, Fuel::coal, std::nullopt},
        {C::FUEL_METER_TYPE_METHANOL, Fuel::methanol, std::nullopt},
        {7, std::nullopt, std::nullopt},
    };
    for (const auto& t : types)
        EXPECT_EQ(fuelOfMeterType(t.code), t.meter) << t.code;
    EXPECT_EQ(fuelOfUtilityType(C::UTILITY_TYPE_NATURAL_GAS), Fuel::naturalGas);
    EXPECT_EQ(fuelOfUtilityType(C::UTILITY_TYPE_FUEL_OIL), Fuel::fuelOil);
    EXPECT_EQ(fuelOfUtilityType(C::UTILITY_TYPE_METHANOL), Fuel::methanol);
    EXPECT_EQ(fuelOfUtilityType(C::UTILITY_TYPE_ELECTRICITY), std::nullopt);
    EXPECT_EQ(fuelOfUtilityType(C::UTILITY_TYPE_STEAM), std::nullopt);

    MeterTree tree;
    tree.meters = {
        {"EM1", Fuel::electricity, -1, 1, {}}, {"FM1", Fuel::naturalGas, -1, 1, {}},
        {"Oil A", Fuel::fuelOil, -1, 2, {}}, // the oil's master: the building's oil counts twice
        {"Oil B", Fuel::fuelOil, 2, 1, {}}, {"Propane", Fuel::lpg, 1, 1, {}}, // under the gas meter: named
        {"Oil C", Fuel::fuelOil, -1, 1, {}}, // under Oil A
    };
    tree.meters[3].loads.push_back({"INTERIOR-POWER 1", 500.0, std::nullopt, EndUse::miscEquipment});
    tree.master[0] = 0;
    tree.master[1] = 1;
    const std::vector<std::string> problems = otherFuelMasters(tree);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("FUEL-METER Propane: its FUEL-METER (its parent) burns NATURAL-GAS"), std::string::npos)
        << problems[0];
    EXPECT_EQ(tree.master[std::size_t(Fuel::fuelOil)], 2);
    EXPECT_EQ(tree.master[std::size_t(Fuel::lpg)], 4);
    EXPECT_EQ(tree.master[std::size_t(Fuel::coal)], -1);

    EnergyMeters m;
    m.add(Fuel::fuelOil, EndUse::spaceHeating, std::vector<double>(kHoursPerYear, 1000.0));
    const std::vector<MeterYear> years = bookMeters(tree, m, 2001);
    // Oil A: the boiler's oil twice and Oil B's own 500 W twice; Oil B: its own.
    EXPECT_TRUE(years[2].master);
    EXPECT_NEAR(years[2].total[std::size_t(EndUse::spaceHeating)], 2 * 8760 * 1000.0, 1e-3);
    EXPECT_NEAR(years[2].total[std::size_t(EndUse::miscEquipment)], 2 * 8760 * 500.0, 1e-3);
    EXPECT_NEAR(years[3].total[std::size_t(EndUse::miscEquipment)], 2 * 8760 * 500.0, 1e-3);
    EXPECT_NEAR(years[2].hourly[100], 2 * 1500.0, 1e-9);
    EXPECT_NEAR(m.summary(Fuel::fuelOil).annualTotal, 2 * 8760 * 1500.0 * kBtuPerWh, 1e-3 * 8760);
    EXPECT_EQ(m.summary(Fuel::naturalGas).annualTotal, 0.0);

    // A machine burns its FUEL-METER's fuel (the FUEL-METERs start at
    // index 1 of this tree); none: natural gas; one off the tree is named.
    std::string why;
    EXPECT_EQ(fuelOfMachine(tree, 1, 0, why), Fuel::naturalGas);
    EXPECT_EQ(fuelOfMachine(tree, 1, 2, why), Fuel::fuelOil);
    EXPECT_EQ(fuelOfMachine(tree, 1, 4, why), Fuel::lpg);
    EXPECT_EQ(fuelOfMachine(tree, 1, 6, why), std::nullopt);
    EXPECT_NE(why.find("its FUEL-METER is not a FUEL-METER of the data"), std::string::npos);
}

// Machines naming a sub-meter of their fuel are booked there, off the
// master, by end use: the boilers' 3 kW as space heating on Oil B, a water
// heater's 1 kW (0.25 kW of it for the coils) on Oil B, a generator's 2 kW
// on its fuel's master (nothing moves). The master's year still holds all.
TEST(FuelMeters, MachinesOnASubMeterAreBookedThere)
{
    MeterTree tree;
    tree.meters = {{"Oil A", Fuel::fuelOil, -1, 1, {}}, {"Oil B", Fuel::fuelOil, 0, 1, {}}};
    ASSERT_TRUE(otherFuelMasters(tree).empty());
    HvacModel model;
    model.boilerFuel = Fuel::fuelOil;
    model.boilerFuelMeter = 1;
    model.waterHeaters.resize(1);
    model.waterHeaters[0].name = "Tank";
    model.waterHeaterFuels = {Fuel::fuelOil};
    model.waterHeaterFuelMeters = {1};
    model.generators.resize(1);
    model.generatorFuels = {Fuel::fuelOil};
    model.generatorFuelMeters = {0};
    HvacRunResults r;
    r.plant.boilerFuel.assign(kHoursPerYear, 3000.0);
    DomesticWaterResults& w = r.waterHeaters.emplace_back();
    w.fuel.assign(kHoursPerYear, 1000.0);
    w.coilFuel.assign(kHoursPerYear, 250.0);
    r.generators.emplace_back().fuel.assign(kHoursPerYear, 2000.0);
    EnergyMeters m;
    m.add(Fuel::fuelOil, EndUse::spaceHeating, r.plant.boilerFuel);
    m.add(Fuel::fuelOil, EndUse::spaceHeating, w.coilFuel);
    m.add(Fuel::fuelOil, EndUse::domesticHotWater, std::vector<double>(kHoursPerYear, 750.0));
    m.add(Fuel::fuelOil, EndUse::miscEquipment, r.generators[0].fuel);
    fuelMachinesOnMeters(tree, model, r);
    EXPECT_EQ(tree.meters[0].machines.size(), 0u);
    ASSERT_EQ(tree.meters[1].machines.size(), 3u);
    const std::vector<MeterYear> years = bookMeters(tree, m, 2001);
    const auto at = [](const MeterYear& y, EndUse u) { return y.total[std::size_t(u)] / 8760.0; };
    EXPECT_NEAR(at(years[1], EndUse::spaceHeating), 3250.0, 1e-9);
    EXPECT_NEAR(at(years[1], EndUse::domesticHotWater), 750.0, 1e-9);
    EXPECT_NEAR(at(years[1], EndUse::miscEquipment), 0.0, 1e-9);
    EXPECT_NEAR(at(years[0], EndUse::spaceHeating), 3250.0, 1e-9);
    EXPECT_NEAR(at(years[0], EndUse::miscEquipment), 2000.0, 1e-9);
    EXPECT_NEAR(years[0].hourly[5000], 6000.0, 1e-9);
    EXPECT_NEAR(years[1].hourly[5000], 4000.0, 1e-9);
}

// 10 kW of fuel oil all year is 87,600 kWh, 298,903,607 Btu, 2,989.036
// therms: at 1.50 a therm and 10 a month the FUEL-OIL rate on the oil's
// master meter bills 4,483.55 + 120; LPG burnt with no rate is named.
TEST(FuelMeters, AFuelOilRateBillsTheOilOnItsMeterInTherms)
{
    EnergyMeters m;
    m.add(Fuel::fuelOil, EndUse::spaceHeating, std::vector<double>(kHoursPerYear, 10000.0));
    m.add(Fuel::lpg, EndUse::domesticHotWater, std::vector<double>(kHoursPerYear, 100.0));
    MeterTree tree;
    tree.meters = {{"Oil", Fuel::fuelOil, -1, 1, {}}};
    ASSERT_TRUE(otherFuelMasters(tree).empty());
    const std::vector<MeterYear> years = bookMeters(tree, m, 2001);
    UtilityRate oil;
    oil.name = "Oil Rate";
    oil.type = 4;
    oil.energyCharge = 1.5;
    oil.monthCharges.fill(10.0);
    const std::vector<RateOnMeter> rates = {{oil, Fuel::fuelOil, {0}}, {oil, Fuel::fuelOil, {}}};
    const Pricing p = priceRates(rates, m, 2001, {}, years);
    ASSERT_EQ(p.priced.size(), 2u);
    const double therms = 87600e3 * kBtuPerWh / 1e5;
    EXPECT_NEAR(therms, 2989.036, 1e-3);
    for (const PricedRate& r : p.priced)
        EXPECT_NEAR(r.bill.total, therms * 1.5 + 120.0, 1e-6);
    ASSERT_EQ(p.listing.size(), 1u);
    EXPECT_EQ(
        p.listing[0], "WARNING  the LPG fuel meter has use and no utility rate prices it: its cost is not reported");
}

// No FUEL-METER is of OTHER-FUEL: a rate of that TYPE bills the FUEL-METERS
// it names in therms, whatever their fuel, and counts as the rate of the
// master meters among them. Coal 10 kW all year on its master (2,989.036
// therms), LPG 0.1 kW on its own (29.890 therms), at 1.50 a therm.
TEST(FuelMeters, AnOtherFuelRateBillsTheFuelMetersItNames)
{
    EnergyMeters m;
    m.add(Fuel::coal, EndUse::spaceHeating, std::vector<double>(kHoursPerYear, 10000.0));
    m.add(Fuel::lpg, EndUse::domesticHotWater, std::vector<double>(kHoursPerYear, 100.0));
    MeterTree tree;
    tree.meters = {
        {"Coal", Fuel::coal, -1, 1, {}}, {"Bottles", Fuel::lpg, -1, 1, {}}, {"EM", Fuel::electricity, -1, 1, {}}};
    tree.master[std::size_t(Fuel::coal)] = 0;
    tree.master[std::size_t(Fuel::lpg)] = 1;
    tree.master[std::size_t(Fuel::electricity)] = 2;
    const std::vector<MeterYear> years = bookMeters(tree, m, 2001);
    const double coal = 87600e3 * kBtuPerWh / 1e5, lpg = coal / 100;
    const struct
    {
        std::vector<int> meters;
        double bill; // -1: not priced
        std::vector<std::string> listing;
    } cases[] = {
        {{0, 1}, 1.5 * (coal + lpg), {}},
        {{0}, 1.5 * coal,
            {"WARNING  the LPG fuel meter has use and no utility rate prices it: its cost is not reported"}},
        {{}, -1,
            {"ERROR    utility rate Other could not be priced: a rate of OTHER-FUEL prices the FUEL-METERS it names, "
             "and it names none",
                "WARNING  the LPG fuel meter has use and no utility rate prices it: its cost is not reported",
                "WARNING  the COAL fuel meter has use and no utility rate prices it: its cost is not reported"}},
        {{2}, -1,
            {"ERROR    utility rate Other could not be priced: it names a FUEL-METER the run does not keep",
                "WARNING  the LPG fuel meter has use and no utility rate prices it: its cost is not reported",
                "WARNING  the COAL fuel meter has use and no utility rate prices it: its cost is not reported"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.meters));
        RateOnMeter r;
        r.rate.name = "Other";
        r.rate.type = bdl::Code::UTILITY_TYPE_OTHER_FUEL;
        r.rate.energyCharge = 1.5;
        r.fuel = Fuel::naturalGas;
        r.otherFuel = true;
        r.meters = c.meters;
        const std::vector<RateOnMeter> rates = {r};
        const Pricing p = priceRates(rates, m, 2001, {}, years);
        EXPECT_EQ(p.complete, c.bill >= 0);
        ASSERT_EQ(p.priced.size(), c.bill >= 0 ? 1u : 0u);
        if (c.bill >= 0) {
            EXPECT_NEAR(p.priced[0].bill.total, c.bill, 1e-6);
        }
        EXPECT_EQ(p.listing, c.listing);
    }
    EXPECT_EQ(utilityKeyId(bdl::Code::UTILITY_TYPE_OTHER_FUEL), 8); // among the other fuels
}

} // namespace
} // namespace zefsim::engine
