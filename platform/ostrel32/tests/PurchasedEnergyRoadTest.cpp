// The reference office buying its heat and cooling from district steam and
// chilled water meters in place of its boiler and chiller, the office with
// its demand limited by a METER-CONTROL, and with a gas engine: read by
// READ_BDL, translated from the simulation data file and run for a year in
// Boston.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>

#include <gtest/gtest.h>

#include "Ostrel32.h"
#include "Parsek32.h"
#include "RoadSupport.h"
#include "Tallex.h"
#include "TestSupport.h"
#include "common/testing/TempDir.h"
#include "engine/DemandLimitMeter.h"
#include "engine/EconomicsReports.h"
#include "engine/Loads.h"
#include "engine/LoadsReports.h"
#include "engine/PhysicalConstants.h"
#include "engine/RunCalendar.h"
#include "engine/StdBuilding.h"
#include "engine/StdPlantStorage.h"
#include "engine/StdSystems.h"
#include "engine/SubMeters.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {
namespace {

using namespace talvane::road;

struct Office : OfficeInput
{
    Office() : OfficeInput("reference-purchased") { }
};

// The reference office with each of `edits` (from, to) made once and `economics` added to its rates.
std::unique_ptr<Office> officeWith(
    const std::vector<std::pair<std::string, std::string>>& edits, const std::string& economics = "")
{
    auto o = std::make_unique<Office>();
    std::string text = copyReference(o->dir.path());
    for (const auto& [from, to] : edits)
        replaceOnce(text, from, to);
    if (!economics.empty())
        replaceOnce(text, "   ENERGY-CHG   = 0.9 ..\n", "   ENERGY-CHG   = 0.9 ..\n" + economics);
    readInto(*o, "plant.inp", text);
    return o;
}

const char* const kDistrictMeters = R"("District Steam" = STEAM-METER
   CIRCULATION-LOOP = "HW Loop" ..
"District CHW" = CHW-METER
   CIRCULATION-LOOP = "CHW Loop" ..)";

// No boiler, chiller or tower: every hour the loops' whole load is bought,
// none is unmet, no gas is burnt for heat and the plant draws no
// electricity for cooling;
// the steam and chilled-water rates bill what was bought at their charge
// per therm.
TEST(PurchasedEnergyRoad, DistrictSteamAndChilledWaterServeTheOffice)
{
    const auto o = officeWith({{kBoiler, kDistrictMeters}, {kChiller, ""}, {kTower, ""}}, R"("Steam Rate" = UTILITY-RATE
   TYPE         = STEAM
   ENERGY-CHG   = 1.4 ..
"CHW Rate" = UTILITY-RATE
   TYPE         = CHILLED-WATER
   ENERGY-CHG   = 0.8
   MONTH-CHGS   = ( 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25 ) ..
)");
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(o->dir.path(), o->file, o->building, y));
    const StdHvac& h = y.hvac;
    ASSERT_TRUE(h.ok());
    EXPECT_TRUE(h.model.plant.purchasedHeating);
    EXPECT_TRUE(h.model.plant.purchasedCooling);
    EXPECT_TRUE(h.model.plant.boilers.empty());
    EXPECT_TRUE(h.model.plant.chillers.empty());

    HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
    const PlantResults& p = r.plant;
    ASSERT_GT(p.annualHeating, 0);
    ASSERT_GT(p.annualCooling, 0);
    for (std::size_t hr = 0; hr < p.heatingDemand.size(); ++hr) {
        ASSERT_NEAR(p.purchasedHeating[hr], p.heatingDemand[hr], 1e-6) << hr;
        ASSERT_NEAR(p.purchasedCooling[hr], p.coolingDemand[hr], 1e-6) << hr;
    }
    EXPECT_EQ(p.unmetHours, 0);
    EXPECT_EQ(p.annualBoilerFuel, 0.0);
    EXPECT_EQ(p.annualChillerPower, 0.0);
    EXPECT_NEAR(sum(r.meters.district(DistrictUtility::steam)), p.annualHeating, 1e-9 * p.annualHeating);
    EXPECT_NEAR(sum(r.meters.district(DistrictUtility::chilledWater)), p.annualCooling, 1e-9 * p.annualCooling);
    EXPECT_EQ(sum(r.meters.hourly(Fuel::naturalGas, EndUse::spaceHeating)), 0.0);

    const Building& b = o->building.building;
    meterInternalGains(r.meters, y.loads);
    const std::vector<MeterYear> meters = bookMeters(h.meterTree, r.meters, b.year, b.holidays);
    const Pricing pricing = priceRates(h.rates, r.meters, b.year, b.holidays, meters);
    EXPECT_TRUE(pricing.complete);
    const auto bill = [&](const char* rate) {
        const auto it =
            std::ranges::find_if(pricing.priced, [&](const PricedRate& pr) { return pr.rate->name == rate; });
        return it == pricing.priced.end() ? -1.0 : it->bill.total;
    };
    const double therm = 1e5 / constants::kBtuPerWh; // Wh
    EXPECT_NEAR(bill("Steam Rate"), p.annualHeating / therm * 1.4, 1e-4 * bill("Steam Rate"));
    EXPECT_NEAR(bill("CHW Rate"), p.annualCooling / therm * 0.8 + 12 * 25, 1e-4 * bill("CHW Rate"));

    // The run's own step: its listing names what was bought, and the steam
    // rate's bill reads back through the results reader.
    ResultFileSet files;
    Listing listing("district office");
    const std::string base = (o->dir.path() / "district").string();
    const auto failed = addStdHvacRun(o->file, b, y.loads, y.weather, base, files, listing);
    ASSERT_TRUE(failed.empty()) << failed.front();
    std::string error;
    ASSERT_TRUE(files.commit(error)) << error;
    EXPECT_NE(listing.text().find("PURCHASED STEAM:"), std::string::npos);
    EXPECT_NE(listing.text().find("PURCHASED CHILLED WATER:"), std::string::npos);
    EXPECT_EQ(listing.text().find("has use and no utility rate"), std::string::npos) << listing.text();
    float steamBill = -1;
    EXPECT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 3005013, &steamBill, 1, "Steam Rate", nullptr), 1);
    EXPECT_NEAR(steamBill, bill("Steam Rate"), 1e-4 * bill("Steam Rate"));
    RecordProperty("steam_kwh", std::to_string(p.annualHeating / 1000));
    RecordProperty("chilled_water_kwh", std::to_string(p.annualCooling / 1000));
}

// A METER-CONTROL on the master meter limits the building's demand while its
// CONTROL-SCH is on: in those hours the chillers' power and the rest of the
// building's electricity are held at or under the limit, chiller load shed
// where they would pass it, so that a summer week's peak sits at the limit;
// nothing is shed while the schedule is off.
TEST(PurchasedEnergyRoad, MeterControlHoldsTheDemandAtItsLimit)
{
    const auto o = officeWith({{kTower, std::string(kTower) + R"(
"Peak Limit" = METER-CONTROL
   ELEC-METER   = "Building Meter"
   CONTROL-SCH  = "Occ Sch"
   MAX-DEMAND   = 500 ..)"}});
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(o->dir.path(), o->file, o->building, y));
    const StdHvac& h = y.hvac;
    ASSERT_TRUE(h.ok());
    const DemandLimit& limit = h.model.plant.demandLimit;
    EXPECT_EQ(limit.command, "METER-CONTROL");
    EXPECT_EQ(limit.name, "Peak Limit");
    EXPECT_NEAR(limit.maxDemand, 500e3, 1e-6);
    ASSERT_EQ(limit.active.size(), std::size_t(kHoursPerYear));
    EXPECT_TRUE(std::ranges::any_of(limit.active, [](double v) { return v > 0; }));
    EXPECT_TRUE(std::ranges::any_of(limit.active, [](double v) { return !(v > 0); }));

    // The rest of the building's electricity, as the limit weighs it: the
    // meters less what the plant adds, with the internal gains.
    const auto others = [&](const HvacRunResults& r) {
        std::vector<double> rest(kHoursPerYear, 0.0);
        for (int u = 0; u < kEndUses; ++u) {
            const auto& s = r.meters.hourly(Fuel::electricity, static_cast<EndUse>(u));
            for (int hr = 0; hr < kHoursPerYear; ++hr)
                rest[hr] += s[hr];
        }
        const PlantResults& p = r.plant;
        for (int hr = 0; hr < kHoursPerYear; ++hr) {
            const GainElectricity& g = y.loads.gainElectricity[std::size_t(hr)];
            rest[hr] += g.lights + g.taskLights + g.equipment - p.chillerPower[hr] - p.towerFanPower[hr] -
                p.pumpPower[hr] - p.boilerElectric[hr] - p.boilerHeatingElectric[hr] - p.chillerBoilerElectric[hr] -
                p.heatPumpPower[hr];
        }
        return rest;
    };
    // The unlimited year's highest hour of the third week of July; the
    // limit set at 90 % of it.
    HvacModel free = h.model;
    free.plant.demandLimit = DemandLimit{};
    const HvacRunResults unlimited = simulateHvac(free, y.loads, y.weather);
    const std::vector<double> rest = others(unlimited);
    const std::size_t week = (181 + 14) * 24; // 15 July
    double peak = 0;
    for (std::size_t hr = week; hr < week + 168; ++hr)
        peak = std::max(peak, rest[hr] + unlimited.plant.chillerPower[hr]);
    ASSERT_GT(peak, 0);
    HvacModel limited = h.model;
    limited.plant.demandLimit.maxDemand = 0.9 * peak;
    const HvacRunResults r = simulateHvac(limited, y.loads, y.weather);
    const std::vector<double> restLimited = others(r);
    double heldPeak = 0, shed = 0;
    for (std::size_t hr = week; hr < week + 168; ++hr) {
        // The plant does not change the rest of the building.
        ASSERT_NEAR(restLimited[hr], rest[hr], 1e-6 * peak) << hr;
        const double demand = rest[hr] + r.plant.chillerPower[hr];
        if (!(limit.active[hr] > 0)) {
            EXPECT_EQ(r.plant.coolingShed[hr], 0.0) << hr;
            continue;
        }
        heldPeak = std::max(heldPeak, demand);
        shed += r.plant.coolingShed[hr];
        if (rest[hr] <= 0.9 * peak) {
            EXPECT_LE(demand, 0.9 * peak + 1e-3) << hr;
        }
        if (r.plant.coolingShed[hr] > 0) {
            EXPECT_NEAR(demand, std::max(0.9 * peak, rest[hr]), 1e-3) << hr;
        }
    }
    EXPECT_GT(shed, 0);
    EXPECT_NEAR(heldPeak, 0.9 * peak, 1e-3);
    RecordProperty("week_peak_kw", std::to_string(peak / 1000));
}

// A 50 kW gas engine following the office's electric load: each hour it
// makes the load up to 50 kW (nothing below its 25 % minimum), burning
// 50 kW x 3.0 x (0.2 + 0.8 PLR) of gas, booked to MISC-EQUIPMENT on the fuel
// meter; its electricity comes off what is bought.
TEST(PurchasedEnergyRoad, AGasEngineBurnsGasOnTheFuelMeterAndNetsItsElectricity)
{
    const auto o = officeWith({{kTower, std::string(kTower) + R"(
"Gen" = ELEC-GENERATOR
   TYPE             = GAS-ENGINE
   CAPACITY         = 50
   HEAT-INPUT-RATIO = 3.0 ..)"}});
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(o->dir.path(), o->file, o->building, y));
    const StdHvac& h = y.hvac;
    ASSERT_TRUE(h.ok());
    ASSERT_EQ(h.model.generators.size(), 1u);
    const ElecGenerator& g = h.model.generators[0];
    EXPECT_EQ(g.kind, GeneratorKind::gasEngine);
    EXPECT_NEAR(g.capacity, 50e3, 1e-9);
    EXPECT_NEAR(g.heatInputRatio, 3.0, 1e-9);
    EXPECT_NEAR(g.minimumRatio, 0.25, 1e-9);

    const HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
    HvacModel bare = h.model;
    bare.generators.clear();
    const HvacRunResults without = simulateHvac(bare, y.loads, y.weather);
    ASSERT_EQ(r.generators.size(), 1u);
    const GeneratorResults& gr = r.generators[0];
    const std::vector<double> use = electricityUse(without, y.loads);
    for (int hr = 0; hr < kHoursPerYear; ++hr) {
        const double made = use[hr] >= 12.5e3 ? std::min(use[hr], 50e3) : 0.0;
        ASSERT_NEAR(gr.electric[hr], made, 1e-6) << hr;
        ASSERT_NEAR(gr.fuel[hr], made > 0 ? 150e3 * (0.2 + 0.8 * made / 50e3) : 0.0, 1e-6) << hr;
    }
    ASSERT_GT(gr.annualFuel, 0);
    const double misc = sum(r.meters.hourly(Fuel::naturalGas, EndUse::miscEquipment)) -
        sum(without.meters.hourly(Fuel::naturalGas, EndUse::miscEquipment));
    EXPECT_NEAR(misc, gr.annualFuel, 1e-9 * gr.annualFuel);
    EXPECT_NEAR(
        sum(r.netElectric.purchased), sum(use) - gr.annualElectric + sum(r.netElectric.exported), 1e-9 * sum(use));
    const std::vector<std::string> lines = storageAndGenerationLines(h.model, r);
    EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& l) {
        return l.rfind("ELEC-GENERATOR Gen: GENERATED", 0) == 0 && l.find("KWH OF GAS") != std::string::npos;
    }));

    // A second engine follows what the first leaves, not the whole load (two
    // engines each following the whole load would export what the building
    // never asked for).
    HvacModel twice = h.model;
    twice.generators.push_back(g);
    twice.generators.back().name = "Gen 2";
    const HvacRunResults r2 = simulateHvac(twice, y.loads, y.weather);
    ASSERT_EQ(r2.generators.size(), 2u);
    for (int hr = 0; hr < kHoursPerYear; ++hr) {
        const double left = use[hr] - r2.generators[0].electric[hr];
        ASSERT_NEAR(r2.generators[1].electric[hr], left >= 12.5e3 ? std::min(left, 50e3) : 0.0, 1e-6) << hr;
    }
    EXPECT_NEAR(sum(r2.netElectric.exported), 0.0, 1e-6);
}

// A 5 kW gas engine following the load with its jacket water on the
// office's hot-water loop: 30 % of its gas comes back as heat, which the loop
// takes ahead of the boiler up to what it asks; the rest is rejected. The
// boiler delivers less by exactly what the loop took, and the engine's own
// output is that of the run without recovery.
TEST(PurchasedEnergyRoad, AGasEngineJacketHeatsTheHotWaterAheadOfTheBoiler)
{
    const auto o = officeWith({{kTower, std::string(kTower) + R"(
"Gen" = ELEC-GENERATOR
   TYPE             = GAS-ENGINE
   CAPACITY         = 5
   HEAT-INPUT-RATIO = 3.0
   JAC-LOOP         = "HW Loop" ..)"}});
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(o->dir.path(), o->file, o->building, y));
    const StdHvac& h = y.hvac;
    ASSERT_TRUE(h.ok()) << h.problems.front();
    ASSERT_EQ(h.model.generators.size(), 1u);
    EXPECT_TRUE(h.model.generators[0].recoversJacket);
    EXPECT_FALSE(h.model.generators[0].recoversExhaust);

    const HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
    HvacModel plain = h.model;
    plain.generators[0].recoversJacket = false;
    const HvacRunResults without = simulateHvac(plain, y.loads, y.weather);
    ASSERT_EQ(r.generators.size(), 1u);
    const GeneratorResults& gr = r.generators[0];
    double used = 0, rejected = 0, boilerLess = 0;
    for (int hr = 0; hr < kHoursPerYear; ++hr) {
        const std::size_t k = std::size_t(hr);
        ASSERT_NEAR(gr.electric[k], without.generators[0].electric[k], 1e-6) << hr;
        ASSERT_NEAR(gr.recoveredHeat[k], 0.30 * gr.fuel[k], 1e-6) << hr;
        // The books close: offered = taken + rejected; the loop is served.
        ASSERT_NEAR(gr.recoveredHeat[k], r.plant.generatorHeatUsed[k] + r.plant.generatorHeatRejected[k], 1e-6) << hr;
        ASSERT_NEAR(r.plant.generatorHeatUsed[k], std::min(gr.recoveredHeat[k], r.plant.heatingDemand[k]), 1e-6) << hr;
        ASSERT_NEAR(r.plant.heatingDelivered[k] + r.plant.heatingUnmet[k], r.plant.heatingDemand[k], 1e-6) << hr;
        used += r.plant.generatorHeatUsed[k];
        rejected += r.plant.generatorHeatRejected[k];
    }
    for (std::size_t b = 0; b < r.plant.boilers.size(); ++b)
        boilerLess += without.plant.boilers[b].delivered - r.plant.boilers[b].delivered;
    EXPECT_GT(used, 0);
    EXPECT_GT(rejected, 0); // summer: the engine runs with no heat asked
    EXPECT_NEAR(boilerLess, used, 1e-6 * used);
    EXPECT_LT(sum(r.meters.hourly(Fuel::naturalGas, EndUse::spaceHeating)),
        sum(without.meters.hourly(Fuel::naturalGas, EndUse::spaceHeating)));
    EXPECT_NEAR(sum(r.meters.hourly(Fuel::naturalGas, EndUse::miscEquipment)),
        sum(without.meters.hourly(Fuel::naturalGas, EndUse::miscEquipment)), 1e-6 * gr.annualFuel);
    const std::vector<std::string> lines = storageAndGenerationLines(h.model, r);
    EXPECT_TRUE(std::ranges::any_of(
        lines, [](const std::string& l) { return l.rfind("GENERATORS' RECOVERED HEAT:", 0) == 0; }));
    RecordProperty("recovered_to_loop_kwh", std::to_string(used / 1000));
    RecordProperty("rejected_kwh", std::to_string(rejected / 1000));
}

// A HOT-COLD-WATER tank on the office's chilled and hot water: over the
// Boston year it gives cooling in the cooling season and heat in winter,
// every hour each loop gets what it asks (its machines and the tank), and
// its books close. (It turns at the start of a day whose coils ask more of
// the other side, even while it still holds a charge.)
TEST(PurchasedEnergyRoad, AHotColdWaterTankServesBothLoopsOverTheYear)
{
    const auto o = officeWith({{kTower, std::string(kTower) + R"(
"Two-Way Tank" = THERMAL-STORAGE
   TYPE         = HOT-COLD-WATER
   TANK-VOLUME  = 1000
   TANK-UA      = 10 ..)"}});
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(o->dir.path(), o->file, o->building, y));
    const StdHvac& h = y.hvac;
    ASSERT_TRUE(h.ok());
    ASSERT_EQ(h.model.plant.stores.size(), 1u);
    const ThermalStorage& tank = h.model.plant.stores[0];
    EXPECT_EQ(tank.kind, StorageKind::hotColdWater);
    // 1,000 gal of water over 10 K.
    EXPECT_NEAR(tank.capacity, 1000 * 0.003785411784 * 1000 * 4186 * 10, 1e3);

    const HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
    const PlantResults& p = r.plant;
    ASSERT_EQ(p.stores.size(), 1u);
    const StorageResults& s = p.stores[0];
    double cold = 0, hot = 0; // discharged to each loop, Wh
    for (std::size_t hr = 0; hr < p.coolingDemand.size(); ++hr) {
        ASSERT_NEAR(p.coolingDelivered[hr] + p.coolingUnmet[hr], p.coolingDemand[hr], 1e-6) << hr;
        ASSERT_NEAR(p.heatingDelivered[hr] + p.heatingUnmet[hr], p.heatingDemand[hr], 1e-6) << hr;
        // The tank's share of each loop: the chilled water's is what the
        // chiller and economiser did not give; the rest of its discharge is heat.
        const double toCold = p.coolingDelivered[hr] - p.chillerCooling[hr] - p.economiserCooling[hr];
        const double toHot = s.discharged[hr] - toCold;
        ASSERT_GT(toCold, -1e-6) << hr;
        ASSERT_GT(toHot, -1e-6) << hr;
        ASSERT_TRUE(toCold < 1e-6 || toHot < 1e-6) << hr << ": one side at a time";
        const bool summer = hr >= 120 * 24 && hr < 304 * 24; // May to October
        const bool winter = hr < 59 * 24 || hr >= 334 * 24; // January, February, December
        cold += summer ? toCold : 0.0;
        hot += winter ? toHot : 0.0;
    }
    EXPECT_GT(cold, 0);
    EXPECT_GT(hot, 0);
    EXPECT_NEAR(s.annualCharged - s.annualDischarged - s.annualLoss, s.stored.back() / 3600.0, 1e-6 * s.annualCharged);
    RecordProperty("summer_cooling_kwh", std::to_string(cold / 1000));
    RecordProperty("winter_heat_kwh", std::to_string(hot / 1000));
}

// The systems and plant of `o` translated on loads of a known size on every
// space, every day a Monday: the translation is all that is run.
StdHvac translatedOnly(const Office& o)
{
    LoadsResults loads = flatLoads(o.building.building);
    loads.dayKinds.assign(365, 1);
    return hvacFromStd(o.file, o.building.building, loads, weatherIn(o.dir.path()));
}

// What the engine does not run fails the run naming the component.
TEST(PurchasedEnergyRoad, WhatTheEngineDoesNotRunIsNamed)
{
    const struct
    {
        const char* plant;
        const char* named;
    } cases[] = {
        {"\"Steam\" = STEAM-METER\n   CIRCULATION-LOOP = \"CHW Loop\" ..\n",
            "STEAM-METER Steam: its CIRCULATION-LOOP CHW Loop is not a HW or STEAM loop"},
        {"\"Cold Meter\" = CHW-METER\n   CIRCULATION-LOOP = \"CW Loop\" ..\n",
            "CHW-METER Cold Meter: its CIRCULATION-LOOP CW Loop is not a CHW loop"},
        {"\"Gen\" = ELEC-GENERATOR\n   TYPE = GAS-TURBINE\n   CAPACITY = 50\n   CW-LOOP = \"CW Loop\" ..\n",
            "ELEC-GENERATOR Gen: a gas turbine has no jacket water for its CW-LOOP CW Loop to cool"},
        {"\"Gen\" = ELEC-GENERATOR\n   TYPE = GAS-ENGINE\n   CAPACITY = 50\n   EXH-LOOP = \"CHW Loop\" ..\n",
            "ELEC-GENERATOR Gen: its EXH-LOOP CHW Loop is not a hot-water, steam or heat-recovery loop"},
        {"\"Gen\" = ELEC-GENERATOR\n   TYPE = GAS-ENGINE ..\n",
            "ELEC-GENERATOR Gen: a fuel-fired generator needs a CAPACITY"},
    };
    for (const auto& c : cases) {
        const auto o = officeWith({{kTower, std::string(kTower) + "\n" + c.plant}});
        ASSERT_TRUE(o->building.ok()) << o->building.problems.front();
        const StdHvac h = translatedOnly(*o);
        ASSERT_FALSE(h.ok()) << c.plant;
        expectNamed(h.problems, c.named, c.plant);
    }
}

// A limit on a sub-meter with no chiller on it ("Sub", 2 kW of
// EXTERIOR-POWER on "Occ Sch", 0.9 at most): nothing to shed, so nothing is held (the
// plant runs as without it, a NOTE says so) and the listing weighs the
// meter's demand against it. At 1 kW (LOAD-MANAGEMENT's or METER-CONTROL's)
// it is passed in every hour the occupancy is above 0.5, each named by date
// up to the first 24; at 3 kW it is never passed.
TEST(PurchasedEnergyRoad, ALimitOnAMeterWithNothingToShedIsListedNotHeld)
{
    const std::string sub = "\"Sub\" = ELEC-METER\n   TYPE = BUILDING\n   ELEC-METER = \"Building Meter\"\n"
                            "   EXTERIOR-POWER = 2\n   EXTERIOR-SCH = \"Occ Sch\" ..\n";
    const struct
    {
        std::string limit;
        const char* user;
        double kw;
    } cases[] = {
        {"\"Limit\" = METER-CONTROL\n   ELEC-METER = \"Sub\"\n   MAX-DEMAND = 1 ..\n", "METER-CONTROL Limit", 1},
        {"\"LM\" = LOAD-MANAGEMENT\n   ELEC-METER = \"Sub\"\n   MAX-DEMAND = 1 ..\n", "LOAD-MANAGEMENT LM", 1},
        {"\"Limit\" = METER-CONTROL\n   ELEC-METER = \"Sub\"\n   MAX-DEMAND = 3 ..\n", "METER-CONTROL Limit", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const auto o = officeWith({{kTower, std::string(kTower) + "\n" + sub + c.limit}});
        SystemsYear y;
        ASSERT_NO_FATAL_FAILURE(systemsYear(o->dir.path(), o->file, o->building, y));
        const StdHvac& h = y.hvac;
        ASSERT_TRUE(h.ok()) << h.problems.front();
        EXPECT_FALSE(h.model.plant.demandLimit.given()); // the plant holds nothing
        ASSERT_EQ(h.model.demandLimitMeter.unheld.size(), 1u);
        const HvacModel::SubMeterLimit::Unheld& l = h.model.demandLimitMeter.unheld.front();
        ASSERT_TRUE(l.limit.given());
        EXPECT_NEAR(l.limit.maxDemand, c.kw * 1e3, 1e-6);
        ASSERT_GE(l.meter, 0);
        EXPECT_EQ(h.meterTree.meters.at(std::size_t(l.meter)).name, "Sub");
        EXPECT_TRUE(std::ranges::any_of(h.notes, [&](const std::string& n) {
            return n.starts_with(std::string(c.user) + ": its ELEC-METER Sub has no CHILLER on it to shed");
        }));
        const HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
        EnergyMeters meters = r.meters;
        const std::vector<MeterYear> years = bookMeters(h.meterTree, meters, runDayKinds(o->building.building));
        const MeterYear& m = years.at(std::size_t(l.meter));
        ASSERT_EQ(m.hourly.size(), 8760u);
        // Thursday 2 January, 9-10 h: occupancy 0.9.
        EXPECT_NEAR(m.hourly[24 + 9], 1.8e3, 1e-3);
        std::vector<std::size_t> passed;
        for (std::size_t hr = 0; hr < 8760; ++hr)
            if (m.hourly[hr] > c.kw * 1e3)
                passed.push_back(hr);
        const std::vector<std::string> lines = unheldLimitLines(h.model, years);
        ASSERT_FALSE(lines.empty());
        const std::string head = std::string(c.user) + ": ELEC-METER Sub HAS NO CHILLER TO SHED, NOTHING HELD: ";
        if (c.kw > 2) {
            EXPECT_TRUE(passed.empty());
            EXPECT_EQ(
                lines, std::vector<std::string>{head + "ITS DEMAND STAYED AT OR UNDER THE LIMIT (HIGHEST 1.8 KW)"});
            continue;
        }
        ASSERT_GT(passed.size(), kUnheldHoursNamed);
        EXPECT_EQ(lines.front(),
            head + "ITS DEMAND PASSED THE LIMIT IN " + std::to_string(passed.size()) + " HOURS (HIGHEST 1.8 KW)");
        ASSERT_EQ(lines.size(), 2 + kUnheldHoursNamed);
        EXPECT_EQ(lines.back(), "  AND " + std::to_string(passed.size() - kUnheldHoursNamed) + " MORE HOURS");
        // The first hours named are 2 January's, 9-10 h among them.
        EXPECT_EQ(passed.front() / 24, 1u);
        EXPECT_TRUE(std::ranges::find(lines, "  PASSED JAN  2 09-10 H: 1.8 KW OVER 1.0 KW") != lines.end());
        if (c.limit.find("METER-CONTROL") == std::string::npos)
            continue;
        // The whole road: the run completes and its listing carries the lines.
        ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
        const int result = Ostrel32_RunSimulation((o->dir.path().string() + "/").c_str(), "", "plant.inp",
            (o->dir.path() / kWeather.filename()).string().c_str(), 1, nullptr);
        const std::string listing = talvane::testing::readFile(o->dir.path() / "plant.SIM");
        ASSERT_EQ(result, OSTREL32_COMPLETED) << listing;
        for (const std::string& l : lines)
            EXPECT_NE(listing.find(l), std::string::npos) << l;
    }
}

// LOAD-MANAGEMENT and a METER-CONTROL on the building's meter hold
// together: the lower limit in the hours both are active, each alone in its
// own hours.
TEST(PurchasedEnergyRoad, LoadManagementAndMeterControlHoldTogether)
{
    const auto o = officeWith({{kTower, std::string(kTower) + R"(
"LM" = LOAD-MANAGEMENT
   MAX-DEMAND   = 400 ..
"Peak Limit" = METER-CONTROL
   ELEC-METER   = "Building Meter"
   CONTROL-SCH  = "Occ Sch"
   MAX-DEMAND   = 300 ..)"}});
    ASSERT_TRUE(o->building.ok()) << o->building.problems.front();
    const StdHvac h = translatedOnly(*o);
    ASSERT_TRUE(h.ok()) << h.problems.front();
    const DemandLimit& limit = h.model.plant.demandLimit;
    EXPECT_EQ(limit.command + " " + limit.name, "LOAD-MANAGEMENT LM");
    ASSERT_EQ(limit.others.size(), 1u);
    EXPECT_EQ(limit.others[0], "METER-CONTROL Peak Limit");
    int both = 0, alone = 0;
    for (std::size_t hr = 0; hr < std::size_t(kHoursPerYear); ++hr) {
        const double held = limit.limitAt(hr);
        EXPECT_TRUE(held == 300e3 || held == 400e3) << hr;
        (held == 300e3 ? both : alone) += 1;
    }
    EXPECT_GT(both, 0); // the occupied hours
    EXPECT_GT(alone, 0); // the others: LOAD-MANAGEMENT's own limit
}

} // namespace
} // namespace zefsim::engine
