// The reference office burning fuels other than natural gas: its boiler on a
// fuel-oil meter billed by a fuel-oil rate, a diesel generator on the diesel
// meter, an engine cooled by the condenser water, and district steam and
// chilled water on the building energy reports: read by READ_BDL, translated
// from the simulation data file and run for a year in Boston.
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
#include "engine/EconomicsReports.h"
#include "engine/FuelMeters.h"
#include "engine/Loads.h"
#include "engine/LoadsReports.h"
#include "engine/PhysicalConstants.h"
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
    Office() : OfficeInput("reference-fuels") { }
};

const char* const kGasMeter = "\"Gas Meter\" = FUEL-METER\n   TYPE         = NATURAL-GAS ..";

const char* const kOilBoiler = "\"Boiler 1\" = BOILER\n   TYPE = HW-BOILER\n   HW-LOOP = \"HW Loop\"\n   FUEL-METER = "
                               "\"Oil\" ..";
const char* const kAbsorber =
    "\"Absorber\" = CHILLER\n   TYPE = ABSOR-1\n   CHW-LOOP = \"CHW Loop\"\n   CW-LOOP = \"CW "
    "Loop\"\n   HW-LOOP = \"HW Loop\" ..";

// The reference office with each of `edits` (from, to) made once and
// `economics` added after its gas rate.
std::unique_ptr<Office> officeWith(
    const std::vector<std::pair<std::string, std::string>>& edits, const std::string& economics = "")
{
    auto o = std::make_unique<Office>();
    std::string text = copyReference(o->dir.path());
    for (const auto& [from, to] : edits)
        replaceOnce(text, from, to);
    if (!economics.empty())
        replaceOnce(text, "   ENERGY-CHG   = 0.9 ..\n", "   ENERGY-CHG   = 0.9 ..\n" + economics);
    readInto(*o, "fuels.inp", text);
    return o;
}

double billOf(const Pricing& pricing, const char* rate)
{
    const auto it = std::ranges::find_if(pricing.priced, [&](const PricedRate& pr) { return pr.rate->name == rate; });
    return it == pricing.priced.end() ? -1.0 : it->bill.total;
}

// The run's own step on the office's year: its result files committed as
// `name` in the office's folder (their base into `base`), its listing's text
// into `text`.
void runsOwnStep(const Office& o, const SystemsYear& y, const char* name, std::string& base, std::string& text)
{
    ResultFileSet files;
    Listing listing(std::string(name) + " office");
    base = (o.dir.path() / name).string();
    const auto failed = addStdHvacRun(o.file, o.building.building, y.loads, y.weather, base, files, listing);
    ASSERT_TRUE(failed.empty()) << failed.front();
    std::string error;
    ASSERT_TRUE(files.commit(error)) << error;
    text = listing.text();
}

float readBack(const std::string& base, int id, int word, const char* name = nullptr)
{
    std::vector<float> v(13, -1.0f);
    const int n = id % 1000 == 5 || id % 1000 == 18 ? 13 : 1;
    EXPECT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), id, v.data(), n, name, nullptr), n) << id;
    return v[std::size_t(word)];
}

// The boiler on a FUEL-OIL meter: the heat it makes burns oil, not gas; the
// oil is on its meter, on its own building report (2332) and in the listing,
// and the FUEL-OIL rate on that meter bills it per therm by hand.
TEST(FuelMetersRoad, ABoilerOnAFuelOilMeterBurnsOilBilledByItsRate)
{
    const auto o = officeWith(
        {{kGasMeter, std::string(kGasMeter) + "\n\"Oil Meter\" = FUEL-METER\n   TYPE         = FUEL-OIL .."},
            {kBoiler,
                "\"Boiler 1\" = BOILER\n   TYPE         = HW-BOILER\n   HW-LOOP      = \"HW Loop\"\n   FUEL-METER   = "
                "\"Oil Meter\" .."}},
        R"("Oil Rate" = UTILITY-RATE
   TYPE         = FUEL-OIL
   FUEL-METERS  = ( "Oil Meter" )
   ENERGY-CHG   = 1.7
   MONTH-CHGS   = ( 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15 ) ..
)");
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(o->dir.path(), o->file, o->building, y));
    const StdHvac& h = y.hvac;
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(h.model.boilerFuel, Fuel::fuelOil);
    const int oilMeter = h.meterTree.master[std::size_t(Fuel::fuelOil)];
    ASSERT_GE(oilMeter, 0);
    EXPECT_EQ(h.meterTree.meters[std::size_t(oilMeter)].name, "Oil Meter");

    HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
    HvacModel onGas = h.model;
    onGas.boilerFuel = Fuel::naturalGas;
    const HvacRunResults gas = simulateHvac(onGas, y.loads, y.weather);
    const double oil = sum(r.meters.hourly(Fuel::fuelOil, EndUse::spaceHeating));
    ASSERT_GT(r.plant.annualBoilerFuel, 0);
    EXPECT_NEAR(oil, r.plant.annualBoilerFuel, 1e-9 * oil);
    EXPECT_NEAR(sum(gas.meters.hourly(Fuel::naturalGas, EndUse::spaceHeating)) -
            sum(r.meters.hourly(Fuel::naturalGas, EndUse::spaceHeating)),
        oil, 1e-9 * oil);
    for (int u = 0; u < kEndUses; ++u) {
        if (EndUse(u) != EndUse::spaceHeating) {
            EXPECT_EQ(sum(r.meters.hourly(Fuel::fuelOil, EndUse(u))), 0.0) << u;
        }
    }

    const Building& b = o->building.building;
    meterInternalGains(r.meters, y.loads);
    const std::vector<MeterYear> meters = bookMeters(h.meterTree, r.meters, b.year, b.holidays);
    EXPECT_NEAR(meters[std::size_t(oilMeter)].total[std::size_t(EndUse::spaceHeating)], oil, 1e-9 * oil);
    const Pricing pricing = priceRates(h.rates, r.meters, b.year, b.holidays, meters);
    EXPECT_TRUE(pricing.complete);
    const double therm = 1e5 / constants::kBtuPerWh; // Wh
    EXPECT_NEAR(billOf(pricing, "Oil Rate"), oil / therm * 1.7 + 12 * 15, 1e-6 * billOf(pricing, "Oil Rate"));

    // The run's own step: the listing's oil table and meter line, the oil's
    // report and the rate's bill read back through the results reader.
    std::string base, text;
    ASSERT_NO_FATAL_FAILURE(runsOwnStep(*o, y, "oil", base, text));
    EXPECT_NE(text.find("ANNUAL SITE ENERGY BY END USE          FUEL-OIL (KWH)"), std::string::npos) << text;
    EXPECT_NE(text.find("FUEL-METER Oil Meter (FUEL-OIL): ANNUAL USE"), std::string::npos) << text;
    EXPECT_EQ(text.find("has use and no utility rate"), std::string::npos) << text;
    EXPECT_NEAR(readBack(base, 2332005, 3), oil * constants::kBtuPerWh, 1e-5 * oil * constants::kBtuPerWh);
    EXPECT_NEAR(readBack(base, 2332001, 0), oil * constants::kBtuPerWh, 1e-5 * oil * constants::kBtuPerWh);
    EXPECT_NEAR(
        readBack(base, 3005013, 0, "Oil Rate"), billOf(pricing, "Oil Rate"), 1e-4 * billOf(pricing, "Oil Rate"));
    RecordProperty("boiler_oil_kwh", std::to_string(oil / 1000));
}

// A 20 kW diesel engine following the load with no FUEL-METER burns the
// building's diesel oil: its oil is MISC-EQUIPMENT on the DIESEL-OIL meter
// (none on gas) and its electricity is netted hour by hour. A 5 kW gas
// engine on the occupancy schedule naming an LPG meter burns LPG.
TEST(FuelMetersRoad, ADieselGeneratorBurnsItsOilOnTheDieselMeterAndNetsItsElectricity)
{
    const auto o = officeWith({{kGasMeter,
                                   std::string(kGasMeter) +
                                       "\n\"Diesel Meter\" = FUEL-METER\n   TYPE = DIESEL-OIL ..\n\"Propane\" = "
                                       "FUEL-METER\n   TYPE = LPG .."},
        {kTower, std::string(kTower) + R"(
"Gen" = ELEC-GENERATOR
   TYPE             = DIESEL
   CAPACITY         = 20
   HEAT-INPUT-RATIO = 3.0 ..
"Gas Gen" = ELEC-GENERATOR
   TYPE             = GAS-ENGINE
   CAPACITY         = 5
   FUEL-METER       = "Propane"
   GEN-SCHEDULE     = "Occ Sch" ..)"}});
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(o->dir.path(), o->file, o->building, y));
    const StdHvac& h = y.hvac;
    ASSERT_TRUE(h.ok());
    ASSERT_EQ(h.model.generators.size(), 2u);
    EXPECT_EQ(h.model.generators[0].kind, GeneratorKind::diesel);
    EXPECT_EQ(h.model.generatorFuels, (std::vector<Fuel>{Fuel::dieselOil, Fuel::lpg}));

    HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
    HvacModel bare = h.model;
    bare.generators.clear();
    const HvacRunResults without = simulateHvac(bare, y.loads, y.weather);
    const GeneratorResults& gr = r.generators[0];
    const std::vector<double> use = electricityUse(without, y.loads);
    for (int hr = 0; hr < kHoursPerYear; ++hr) {
        const double made = use[hr] >= 5e3 ? std::min(use[hr], 20e3) : 0.0;
        ASSERT_NEAR(gr.electric[hr], made, 1e-6) << hr;
        ASSERT_NEAR(gr.fuel[hr], made > 0 ? 60e3 * (0.2 + 0.8 * made / 20e3) : 0.0, 1e-6) << hr;
    }
    ASSERT_GT(gr.annualFuel, 0);
    EXPECT_NEAR(sum(r.meters.hourly(Fuel::dieselOil, EndUse::miscEquipment)), gr.annualFuel, 1e-9 * gr.annualFuel);
    EXPECT_EQ(sum(r.meters.hourly(Fuel::naturalGas, EndUse::miscEquipment)),
        sum(without.meters.hourly(Fuel::naturalGas, EndUse::miscEquipment)));
    EXPECT_NEAR(sum(r.meters.hourly(Fuel::lpg, EndUse::miscEquipment)), r.generators[1].annualFuel,
        1e-9 * r.generators[1].annualFuel);
    EXPECT_GT(r.generators[1].annualFuel, 0);
    EXPECT_NEAR(sum(r.netElectric.purchased),
        sum(use) - gr.annualElectric - r.generators[1].annualElectric + sum(r.netElectric.exported), 1e-9 * sum(use));

    const std::vector<std::string> lines = storageAndGenerationLines(h.model, r);
    EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& l) {
        return l.rfind("ELEC-GENERATOR Gen: GENERATED", 0) == 0 && l.find("KWH OF DIESEL-OIL") != std::string::npos;
    }));

    const Building& b = o->building.building;
    const std::vector<MeterYear> meters = bookMeters(h.meterTree, r.meters, b.year, b.holidays);
    const int diesel = h.meterTree.master[std::size_t(Fuel::dieselOil)];
    ASSERT_GE(diesel, 0);
    EXPECT_EQ(meters[std::size_t(diesel)].name, "Diesel Meter");
    EXPECT_NEAR(
        meters[std::size_t(diesel)].total[std::size_t(EndUse::miscEquipment)], gr.annualFuel, 1e-9 * gr.annualFuel);
}

// A furnace system whose MSTR-FUEL-METER is an LPG meter burns LPG: its
// fuel is the LPG meter's space heating, and the gas meter's space heating
// is less by as much.
TEST(FuelMetersRoad, AFurnaceBurnsItsSystemsFuelMeterFuel)
{
    const auto o = officeWith({{kGasMeter, std::string(kGasMeter) + "\n\"Propane\" = FUEL-METER\n   TYPE = LPG .."},
        {"\"Office 1 PSZ\" = SYSTEM\n   TYPE         = PSZ ..",
            "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = PSZ\n   HEAT-SOURCE  = FURNACE\n   MSTR-FUEL-METER = "
            "\"Propane\" .."}});
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(o->dir.path(), o->file, o->building, y));
    const StdHvac& h = y.hvac;
    ASSERT_TRUE(h.ok());
    ASSERT_EQ(h.model.systemFuels.size(), 1u);
    EXPECT_EQ(h.model.systemFuels[0].system, "Office 1 PSZ");
    EXPECT_EQ(h.model.systemFuels[0].fuel, Fuel::lpg);
    const HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
    HvacModel onGas = h.model;
    onGas.systemFuels.clear();
    const HvacRunResults gas = simulateHvac(onGas, y.loads, y.weather);
    double furnace = 0;
    for (std::size_t k = 0; k < h.model.singleZone.size(); ++k)
        if (h.model.singleZone[k].name == "Office 1 PSZ")
            furnace = sum(r.singleZone[k].fuel);
    ASSERT_GT(furnace, 0);
    EXPECT_NEAR(sum(r.meters.hourly(Fuel::lpg, EndUse::spaceHeating)), furnace, 1e-9 * furnace);
    EXPECT_NEAR(sum(gas.meters.hourly(Fuel::naturalGas, EndUse::spaceHeating)) -
            sum(r.meters.hourly(Fuel::naturalGas, EndUse::spaceHeating)),
        furnace, 1e-9 * furnace);
}

// An absorption chiller in place of the electric one, on an oil-fired
// boiler: the boiler's oil for the absorber is space cooling on the oil
// meter, none of it gas.
TEST(FuelMetersRoad, AnAbsorberOnAnOilFiredBoilerBooksItsOilAsCooling)
{
    const auto o = officeWith({{kGasMeter, std::string(kGasMeter) + "\n\"Oil\" = FUEL-METER\n   TYPE = FUEL-OIL .."},
        {kBoiler, kOilBoiler}, {kChiller, kAbsorber}});
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(o->dir.path(), o->file, o->building, y));
    const StdHvac& h = y.hvac;
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(h.model.boilerFuel, Fuel::fuelOil);
    EXPECT_EQ(h.model.chillerFuel, Fuel::fuelOil);
    const HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
    ASSERT_GT(r.plant.annualChillerFuel, 0);
    const double cooling = sum(r.meters.hourly(Fuel::fuelOil, EndUse::spaceCooling));
    EXPECT_NEAR(cooling, r.plant.annualChillerFuel, 1e-9 * cooling);
    EXPECT_NEAR(sum(r.meters.hourly(Fuel::fuelOil, EndUse::spaceHeating)), r.plant.annualBoilerFuel,
        1e-9 * r.plant.annualBoilerFuel);
    EXPECT_EQ(sum(r.meters.hourly(Fuel::naturalGas, EndUse::spaceCooling)), 0.0);
}

// A 20 kW gas engine cooled by the condenser water: every hour the towers
// take its jacket's 30 % of its fuel beside the chiller's heat; the towers
// and condenser pump are sized for it at full load; its output is that of
// the engine not so cooled.
TEST(FuelMetersRoad, AnEngineCooledByTheCondenserWaterLoadsTheTowers)
{
    const auto o = officeWith({{kTower, std::string(kTower) + R"(
"Gen" = ELEC-GENERATOR
   TYPE             = GAS-ENGINE
   CAPACITY         = 20
   CW-LOOP          = "CW Loop" ..)"}});
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(o->dir.path(), o->file, o->building, y));
    const StdHvac& h = y.hvac;
    ASSERT_TRUE(h.ok());
    ASSERT_EQ(h.model.generators.size(), 1u);
    EXPECT_TRUE(h.model.generators[0].cooledByCondenserWater);
    EXPECT_NEAR(h.model.plant.otherCondenserDesign, 0.30 * 20e3 * 3.2, 1e-6 * 19200);

    const HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
    HvacModel plain = h.model;
    plain.generators[0].cooledByCondenserWater = false;
    const HvacRunResults without = simulateHvac(plain, y.loads, y.weather);
    const GeneratorResults& gr = r.generators[0];
    double jacket = 0;
    for (int hr = 0; hr < kHoursPerYear; ++hr) {
        const std::size_t k = std::size_t(hr);
        ASSERT_NEAR(gr.electric[k], without.generators[0].electric[k], 1e-6) << hr;
        ASSERT_NEAR(gr.condenserHeat[k], 0.30 * gr.fuel[k], 1e-6) << hr;
        ASSERT_NEAR(r.plant.otherCondenserHeat[k], gr.condenserHeat[k], 1e-6) << hr;
        jacket += gr.condenserHeat[k];
    }
    ASSERT_GT(jacket, 0);
    EXPECT_EQ(sum(without.plant.otherCondenserHeat), 0.0);
    EXPECT_GT(r.plant.annualTowerFan, without.plant.annualTowerFan);
    EXPECT_NEAR(sum(r.meters.hourly(Fuel::naturalGas, EndUse::miscEquipment)),
        sum(without.meters.hourly(Fuel::naturalGas, EndUse::miscEquipment)), 1e-9 * gr.annualFuel);
    const std::vector<std::string> lines = storageAndGenerationLines(h.model, r);
    EXPECT_TRUE(std::ranges::any_of(lines,
        [](const std::string& l) { return l.rfind("GENERATORS' JACKET HEAT TO THE CONDENSER WATER:", 0) == 0; }));
    RecordProperty("jacket_kwh", std::to_string(jacket / 1000));
}

// District steam and chilled water in place of the boiler and chiller: the
// building energy reports carry them (2307 as space heating, 2308 as space
// cooling, Btu) beside unchanged electricity and gas reports.
TEST(FuelMetersRoad, PurchasedSteamAndChilledWaterAreOnTheBuildingReports)
{
    const auto o = officeWith({{kBoiler, R"("District Steam" = STEAM-METER
   CIRCULATION-LOOP = "HW Loop" ..
"District CHW" = CHW-METER
   CIRCULATION-LOOP = "CHW Loop" ..)"},
        {kChiller, ""}, {kTower, ""}});
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(o->dir.path(), o->file, o->building, y));
    ASSERT_TRUE(y.hvac.ok());
    const HvacRunResults r = simulateHvac(y.hvac.model, y.loads, y.weather);
    const double steam = sum(r.meters.district(DistrictUtility::steam)) * constants::kBtuPerWh;
    const double chw = sum(r.meters.district(DistrictUtility::chilledWater)) * constants::kBtuPerWh;
    ASSERT_GT(steam, 0);
    ASSERT_GT(chw, 0);

    std::string base, text;
    ASSERT_NO_FATAL_FAILURE(runsOwnStep(*o, y, "district", base, text));
    EXPECT_NEAR(readBack(base, 2307001, 0), steam, 1e-5 * steam);
    EXPECT_NEAR(readBack(base, 2307005, 3), steam, 1e-5 * steam);
    EXPECT_NEAR(readBack(base, 2308001, 0), chw, 1e-5 * chw);
    EXPECT_NEAR(readBack(base, 2308005, 4), chw, 1e-5 * chw);
    EXPECT_EQ(readBack(base, 2307005, 4), 0.0f);
    // The gas report still holds the gas alone: none heats the loop.
    EXPECT_EQ(readBack(base, 2306005, 3), 0.0f);
}

// What the engine does not run is named, and nothing is run.
TEST(FuelMetersRoad, WhatTheEngineDoesNotRunIsNamed)
{
    const std::string oil = std::string(kGasMeter) + "\n\"Oil\" = FUEL-METER\n   TYPE = FUEL-OIL ..";
    const struct
    {
        std::vector<std::pair<std::string, std::string>> edits;
        const char* named;
    } cases[] = {
        {{{kTower, std::string(kTower) + "\n\"Gen\" = ELEC-GENERATOR\n   TYPE = DIESEL\n   CAPACITY = 50 .."}},
            "ELEC-GENERATOR Gen: a DIESEL generator names no FUEL-METER and the building has no FUEL-METER of TYPE "
            "DIESEL-OIL"},
        {{{kGasMeter,
             std::string(kGasMeter) +
                 "\n\"Propane\" = FUEL-METER\n   TYPE = LPG\n   FUEL-METER = \"Gas "
                 "Meter\" .."}},
            "FUEL-METER Propane: its FUEL-METER (its parent) burns NATURAL-GAS, not its own TYPE LPG"},
        {{{kTower,
             std::string(kTower) +
                 "\n\"Gen\" = ELEC-GENERATOR\n   TYPE = GAS-ENGINE\n   CAPACITY = 50\n   CW-LOOP = \"HW Loop\" .."}},
            "ELEC-GENERATOR Gen: its CW-LOOP HW Loop is not a condenser-water (CW) loop"},
        // On a building whose master fuel is coal, an engine or a gas-fired
        // absorber naming no FUEL-METER has nothing it can burn.
        {{{"   TYPE         = NATURAL-GAS ..", "   TYPE         = COAL .."},
             {kTower, std::string(kTower) + "\n\"Gen\" = ELEC-GENERATOR\n   TYPE = GAS-ENGINE\n   CAPACITY = 50 .."}},
            "ELEC-GENERATOR Gen: it cannot burn COAL, the fuel of the building's MSTR-FUEL-METER"},
        {{{"   TYPE         = NATURAL-GAS ..", "   TYPE         = COAL .."},
             {kChiller,
                 "\"Chiller 1\" = CHILLER\n   TYPE         = GAS-ABSOR\n   CHW-LOOP     = \"CHW Loop\"\n   "
                 "CW-LOOP      = \"CW Loop\" .."}},
            "CHILLER Chiller 1: it cannot burn COAL, the fuel of the building's MSTR-FUEL-METER"},
    };
    for (const auto& c : cases) {
        const auto o = officeWith(c.edits);
        ASSERT_TRUE(o->building.ok()) << o->building.problems.front();
        const StdHvac h =
            hvacFromStd(o->file, o->building.building, flatLoads(o->building.building), weatherIn(o->dir.path()));
        ASSERT_FALSE(h.ok()) << c.named;
        expectNamed(h.problems, c.named, c.named);
    }
}

// Two boilers and two fuel-fired chillers each on a fuel and meter of its
// own: Boiler 1 (small, loaded first) on fuel oil, Boiler 2 on a gas
// sub-meter, a single-stage
// absorber on their hot water and a gas absorber on an LPG meter. Each hour
// the boilers' fuel splits by boiler (for the coils and for the absorber)
// and the chillers' fuel by machine; each meter's year is its machines'
// fuel by end use, and each fuel's master still holds the building's.
TEST(FuelMetersRoad, BoilersAndChillersBurnTheirOwnFuelsOnTheirOwnMeters)
{
    const std::string meters = std::string(kGasMeter) +
        "\n\"Gas Sub\" = FUEL-METER\n   TYPE = NATURAL-GAS ..\n\"Oil\" = FUEL-METER\n   TYPE = FUEL-OIL ..\n"
        "\"Propane\" = FUEL-METER\n   TYPE = LPG ..";
    const auto o = officeWith({{kGasMeter, meters},
        {kBoiler,
            "\"Boiler 1\" = BOILER\n   TYPE = HW-BOILER\n   HW-LOOP = \"HW Loop\"\n   CAPACITY = 0.02\n"
            "   FUEL-METER = \"Oil\" ..\n\"Boiler 2\" = BOILER\n   TYPE = HW-BOILER\n   HW-LOOP = \"HW Loop\"\n"
            "   FUEL-METER = \"Gas Sub\" ..\n" +
                std::string(kAbsorber) +
                "\n\"Gas Absorber\" = CHILLER\n   TYPE = GAS-ABSOR\n   CHW-LOOP = \"CHW Loop\"\n"
                "   CW-LOOP = \"CW Loop\"\n   FUEL-METER = \"Propane\" .."}});
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(o->dir.path(), o->file, o->building, y));
    const StdHvac& h = y.hvac;
    ASSERT_TRUE(h.ok()) << h.problems.front();
    const HvacModel& m = h.model;
    const auto meterNamed = [&](const char* nm) {
        for (std::size_t k = 0; k < h.meterTree.meters.size(); ++k)
            if (h.meterTree.meters[k].name == nm)
                return int(k);
        return -2;
    };
    ASSERT_TRUE(m.plant.fuelEach);
    ASSERT_EQ(m.plant.boilers.size(), 2u);
    EXPECT_EQ(m.boilerFuels, (std::vector<Fuel>{Fuel::fuelOil, Fuel::naturalGas}));
    EXPECT_EQ(m.boilerFuelMeters, (std::vector<int>{meterNamed("Oil"), meterNamed("Gas Sub")}));
    const auto absorber = std::size_t(std::ranges::find_if(m.plant.chillers, [](const Chiller& c) {
        return c.name == "Gas Absorber";
    }) - m.plant.chillers.begin());
    ASSERT_LT(absorber, m.chillerFuels.size());
    EXPECT_EQ(m.chillerFuels[absorber], Fuel::lpg);
    EXPECT_EQ(m.chillerFuelMeters[absorber], meterNamed("Propane"));

    HvacRunResults r = simulateHvac(m, y.loads, y.weather);
    const PlantResults& p = r.plant;
    ASSERT_EQ(p.boilerFuelHeating.size(), 2u);
    double each[2][2] = {}, lpg = 0;
    for (std::size_t k = 0; k < 8760; ++k) {
        const double boilers = p.boilerFuelHeating[0][k] + p.boilerFuelHeating[1][k];
        ASSERT_NEAR(boilers, p.boilerFuel[k], 1e-9 * (1 + p.boilerFuel[k])) << k;
        double chillers = p.boilerFuelCooling[0][k] + p.boilerFuelCooling[1][k];
        for (const std::vector<double>& c : p.chillerFuelEach)
            chillers += c[k];
        ASSERT_NEAR(chillers, p.chillerFuel[k], 1e-9 * (1 + p.chillerFuel[k])) << k;
        for (std::size_t b = 0; b < 2; ++b) {
            each[b][0] += p.boilerFuelHeating[b][k];
            each[b][1] += p.boilerFuelCooling[b][k];
        }
        lpg += p.chillerFuelEach[absorber][k];
    }
    for (std::size_t b = 0; b < 2; ++b)
        ASSERT_GT(each[b][0] + each[b][1], 0.0) << b;
    ASSERT_GT(each[0][1] + each[1][1], 0.0); // the absorber took the boilers' heat
    ASSERT_GT(lpg, 0.0);
    const double oil = each[0][0] + each[0][1];
    EXPECT_NEAR(sum(r.meters.hourly(Fuel::fuelOil, EndUse::spaceHeating)), each[0][0], 1e-9 * oil);
    EXPECT_NEAR(sum(r.meters.hourly(Fuel::fuelOil, EndUse::spaceCooling)), each[0][1], 1e-9 * oil);
    EXPECT_NEAR(sum(r.meters.hourly(Fuel::lpg, EndUse::spaceCooling)), lpg, 1e-9 * lpg);

    const Building& b = o->building.building;
    meterInternalGains(r.meters, y.loads);
    EnergyMeters building = r.meters;
    MeterTree tree = h.meterTree;
    fuelMachinesOnMeters(tree, m, r);
    const std::vector<MeterYear> years = bookMeters(tree, r.meters, b.year, b.holidays);
    const auto total = [&](const char* nm, EndUse use) {
        return years[std::size_t(meterNamed(nm))].total[std::size_t(use)];
    };
    EXPECT_NEAR(total("Gas Sub", EndUse::spaceHeating), each[1][0], 1e-9 * (1 + each[1][0]));
    EXPECT_NEAR(total("Gas Sub", EndUse::spaceCooling), each[1][1], 1e-9 * (1 + each[1][1]));
    EXPECT_NEAR(total("Oil", EndUse::spaceHeating), each[0][0], 1e-9 * oil);
    EXPECT_NEAR(total("Oil", EndUse::spaceCooling), each[0][1], 1e-9 * oil);
    EXPECT_NEAR(total("Propane", EndUse::spaceCooling), lpg, 1e-9 * lpg);
    // The gas master is still the building's gas, its sub-meter included.
    for (int u = 0; u < kEndUses; ++u) {
        const double gas = sum(building.hourly(Fuel::naturalGas, EndUse(u)));
        EXPECT_NEAR(total("Gas Meter", EndUse(u)), gas, 1e-9 * (1 + gas)) << u;
    }
}

// The building's master fuel meter burns fuel oil ("Gas Meter" and "Gas Rate"
// turned FUEL-OIL) and no machine names a FUEL-METER: the boiler and the
// furnaces burn oil on that meter, billed by that rate, and no gas is burnt
// or metered anywhere. Each end use's oil is the gas of the unchanged office.
TEST(FuelMetersRoad, MachinesNamingNoMeterBurnTheMasterMetersFuel)
{
    const auto gasOffice = officeWith({});
    const auto o = officeWith({{"   TYPE         = NATURAL-GAS ..", "   TYPE         = FUEL-OIL .."},
        {"   TYPE         = NATURAL-GAS\n   FUEL-METERS", "   TYPE         = FUEL-OIL\n   FUEL-METERS"}});
    SystemsYear g, y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(gasOffice->dir.path(), gasOffice->file, gasOffice->building, g));
    ASSERT_NO_FATAL_FAILURE(systemsYear(o->dir.path(), o->file, o->building, y));
    const StdHvac& h = y.hvac;
    ASSERT_TRUE(h.ok() && g.hvac.ok());
    EXPECT_EQ(h.model.buildingFuel, Fuel::fuelOil);
    EXPECT_EQ(h.model.boilerFuel, Fuel::fuelOil);
    EXPECT_EQ(h.model.systemFuel("Lobby PSZ"), Fuel::fuelOil);
    EXPECT_EQ(g.hvac.model.buildingFuel, Fuel::naturalGas);
    const int oilMeter = masterOf(h.meterTree, Fuel::fuelOil);
    ASSERT_GE(oilMeter, 0);
    EXPECT_EQ(h.meterTree.meters[std::size_t(oilMeter)].name, "Gas Meter");

    HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
    HvacRunResults gr = simulateHvac(g.hvac.model, g.loads, g.weather);
    meterInternalGains(r.meters, y.loads);
    meterInternalGains(gr.meters, g.loads);
    const FuelSummary oil = r.meters.summary(Fuel::fuelOil), gas = gr.meters.summary(Fuel::naturalGas);
    ASSERT_GT(r.plant.annualBoilerFuel, 0.0);
    EXPECT_EQ(r.meters.summary(Fuel::naturalGas).annualTotal, 0.0);
    ASSERT_GT(gas.annual[std::size_t(EndUse::spaceHeating)], 0.0);
    for (int u = 0; u < kEndUses; ++u)
        EXPECT_NEAR(oil.annual[std::size_t(u)], gas.annual[std::size_t(u)], 1e-9 * gas.annualTotal) << u;

    const Building& b = o->building.building;
    const std::vector<MeterYear> meters = bookMeters(h.meterTree, r.meters, b.year, b.holidays);
    const double oilWh = sum(r.meters.hourly(Fuel::fuelOil, EndUse::spaceHeating));
    EXPECT_NEAR(meters[std::size_t(oilMeter)].total[std::size_t(EndUse::spaceHeating)], oilWh, 1e-9 * oilWh);
    const Pricing pricing = priceRates(h.rates, r.meters, b.year, b.holidays, meters);
    EXPECT_TRUE(pricing.complete);
    double allOil = 0; // Wh
    for (int u = 0; u < kEndUses; ++u)
        allOil += sum(r.meters.hourly(Fuel::fuelOil, EndUse(u)));
    const double therm = 1e5 / constants::kBtuPerWh; // Wh
    ASSERT_GT(allOil, 0.0);
    EXPECT_NEAR(billOf(pricing, "Gas Rate"), allOil / therm * 0.9, 1e-6 * billOf(pricing, "Gas Rate"));

    // The run's own step: no unpriced meter, the oil on its meter and report.
    std::string base, text;
    ASSERT_NO_FATAL_FAILURE(runsOwnStep(*o, y, "oil", base, text));
    EXPECT_EQ(text.find("has use and no utility rate"), std::string::npos) << text;
    EXPECT_NE(text.find("FUEL-METER Gas Meter (FUEL-OIL): ANNUAL USE"), std::string::npos) << text;
    EXPECT_NEAR(readBack(base, 2332001, 0), allOil * constants::kBtuPerWh, 1e-5 * allOil * constants::kBtuPerWh);
    EXPECT_NEAR(
        readBack(base, 3005013, 0, "Gas Rate"), billOf(pricing, "Gas Rate"), 1e-4 * billOf(pricing, "Gas Rate"));
}

} // namespace
} // namespace zefsim::engine
