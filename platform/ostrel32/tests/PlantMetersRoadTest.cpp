// The reference office with its plant machines on electric sub-meters of
// their own: read by READ_BDL, translated from the simulation data file and
// run for a year in Boston.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>

#include <gtest/gtest.h>

#include "Ostrel32.h"
#include "Parsek32.h"
#include "RoadSupport.h"
#include "TestSupport.h"
#include "bdl/BDLKeys.h"
#include "common/testing/TempDir.h"
#include "engine/EconomicsReports.h"
#include "engine/Loads.h"
#include "engine/PlantOnMeters.h"
#include "engine/StdBuilding.h"
#include "engine/StdSystems.h"
#include "engine/SubMeters.h"
#include "engine/WaterLoops.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {
namespace {

using namespace talvane::road;

struct Office : OfficeInput
{
    Office() : OfficeInput("reference-plant-meters") { }
};

// Two sub-meters of the building's meter: the chiller on "Chiller Meter",
// billed by a flat rate of its own; the boiler, the tower and an electric
// storage water heater (serving the rooms' hot water) on "Plant Meter".
std::unique_ptr<Office> officeOnSubMeters()
{
    auto o = std::make_unique<Office>();
    std::string text = copyReference(o->dir.path());
    replaceOnce(text, "\"Gas Meter\" = FUEL-METER",
        "\"Chiller Meter\" = ELEC-METER\n   TYPE = BUILDING\n   ELEC-METER = \"Building Meter\" ..\n"
        "\"Plant Meter\" = ELEC-METER\n   TYPE = BUILDING\n   ELEC-METER = \"Building Meter\" ..\n"
        "\"Gas Meter\" = FUEL-METER");
    replaceOnce(text, "EQUIP-SCHEDULE   = \"Equip Sch\" ..",
        "EQUIP-SCHEDULE   = \"Equip Sch\"\n   SOURCE-TYPE = HOT-WATER\n   SOURCE-POWER = 20000\n"
        "   SOURCE-SCHEDULE = \"Occ Sch\"\n   SOURCE-SENSIBLE = 0.1 ..");
    replaceOnce(text, "\"Boiler 1\" = BOILER\n   TYPE         = HW-BOILER\n   HW-LOOP      = \"HW Loop\" ..",
        "\"DHW Loop\" = CIRCULATION-LOOP\n   TYPE         = DHW ..\n"
        "\"DHW Heater\" = DW-HEATER\n   TYPE         = ELEC-STORAGE\n   DHW-LOOP     = \"DHW Loop\"\n"
        "   ELEC-METER   = \"Plant Meter\" ..\n"
        "\"Boiler 1\" = BOILER\n   TYPE         = HW-BOILER\n   HW-LOOP      = \"HW Loop\"\n"
        "   ELEC-METER   = \"Plant Meter\" ..");
    replaceOnce(text,
        "   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW Loop\"\n   CW-LOOP      = \"CW Loop\" ..",
        "   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW Loop\"\n   CW-LOOP      = \"CW Loop\"\n"
        "   ELEC-METER   = \"Chiller Meter\" ..");
    replaceOnce(text, "   TYPE         = OPEN-TWR\n   CW-LOOP      = \"CW Loop\" ..",
        "   TYPE         = OPEN-TWR\n   CW-LOOP      = \"CW Loop\"\n   ELEC-METER   = \"Plant Meter\" ..");
    replaceOnce(text, "\"Gas Rate\" = UTILITY-RATE",
        "\"Chiller Rate\" = UTILITY-RATE\n   TYPE         = ELECTRICITY\n"
        "   ELEC-METERS  = ( \"Chiller Meter\" )\n   ENERGY-CHG   = 0.1 ..\n\"Gas Rate\" = UTILITY-RATE");
    readInto(*o, "meters.inp", text);
    return o;
}

// A year: each sub-meter holds its machines' electricity hour by hour with
// their end uses, the chiller's rate bills its compressor, and the master
// still holds the building's whole use, end use by end use; the whole road
// lists the chiller's meter with that year.
TEST(PlantMetersRoad, MachinesOnSubMetersCarryTheirElectricityAndTheirRatesBillIt)
{
    const auto o = officeOnSubMeters();
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(o->dir.path(), o->file, o->building, y));
    const StdHvac& h = y.hvac;
    ASSERT_TRUE(h.ok());
    ASSERT_GE(h.meterTree.meters.size(), 3u);
    EXPECT_EQ(h.meterTree.meters[1].name, "Chiller Meter");
    EXPECT_EQ(h.meterTree.meters[2].name, "Plant Meter");
    EXPECT_EQ(h.plantMeters.chillers, std::vector<int>{1});
    EXPECT_EQ(h.plantMeters.boilers, std::vector<int>{2});
    EXPECT_EQ(h.plantMeters.towers, std::vector<int>{2});
    EXPECT_EQ(h.plantMeters.heaters, std::vector<int>{2});
    EXPECT_TRUE(h.model.plant.electricEach);

    HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
    meterInternalGains(r.meters, y.loads);
    MeterTree tree = h.meterTree;
    plantOnMeters(tree, h.plantMeters, h.model, r);
    const EnergyMeters building = r.meters;
    const int year = o->building.building.year;
    const std::vector<MeterYear> years = bookMeters(tree, r.meters, year, o->building.building.holidays);
    const PlantResults& p = r.plant;
    ASSERT_EQ(r.waterHeaters.size(), 1u);
    const DomesticWaterResults& dhw = r.waterHeaters[0];
    const auto at = [](EndUse u) { return std::size_t(u); };

    const double chiller = sum(p.chillerPower);
    EXPECT_GT(chiller, 0);
    EXPECT_NEAR(years[1].own[at(EndUse::spaceCooling)], chiller, 1e-6 * chiller);
    EXPECT_NEAR(std::accumulate(years[1].own.begin(), years[1].own.end(), 0.0), chiller, 1e-6 * chiller);
    EXPECT_GT(sum(p.towerFanPower), 0);
    EXPECT_GT(sum(p.boilerElectric), 0);
    EXPECT_GT(sum(dhw.electric), 0);
    EXPECT_NEAR(years[2].own[at(EndUse::heatRejection)], sum(p.towerFanPower), 1e-6 * sum(p.towerFanPower));
    EXPECT_NEAR(years[2].own[at(EndUse::pumps)], sum(p.boilerElectric), 1e-6 * sum(p.boilerElectric));
    EXPECT_NEAR(years[2].own[at(EndUse::domesticHotWater)] + years[2].own[at(EndUse::spaceHeating)], sum(dhw.electric),
        1e-6 * sum(dhw.electric));
    for (std::size_t k = 0; k < 8760; ++k) {
        ASSERT_NEAR(years[1].hourly[k], p.chillerPower[k], 1e-6 * (1 + p.chillerPower[k])) << k;
        const double plant = p.towerFanPower[k] + p.boilerElectric[k] + dhw.electric[k];
        ASSERT_NEAR(years[2].hourly[k], plant, 1e-6 * (1 + plant)) << k;
    }
    // The master still holds the building: nothing lost, nothing twice.
    ASSERT_TRUE(years[0].master);
    for (int e = 0; e < kEndUses; ++e) {
        const double use = sum(building.hourly(Fuel::electricity, EndUse(e)));
        EXPECT_NEAR(years[0].total[std::size_t(e)], use, 1e-6 * (1 + use)) << e;
    }
    // The chiller's rate bills its meter: 0.10 a kWh of the compressor.
    const Pricing priced = priceRates(h.rates, r.meters, year, o->building.building.holidays, years);
    const auto rate =
        std::ranges::find_if(priced.priced, [](const PricedRate& pr) { return pr.rate->name == "Chiller Rate"; });
    ASSERT_NE(rate, priced.priced.end());
    EXPECT_NEAR(rate->bill.total, 0.1 * chiller / 1000.0, 1e-6 * rate->bill.total);

    // The whole road lists the chiller's meter with its compressor's year.
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    const int result = Ostrel32_RunSimulation((o->dir.path().string() + "/").c_str(), "", "meters.inp",
        (o->dir.path() / kWeather.filename()).string().c_str(), 1, nullptr);
    const std::string listing = talvane::testing::readFile(o->dir.path() / "meters.SIM");
    ASSERT_EQ(result, OSTREL32_COMPLETED) << listing;
    const std::string label = "ELEC-METER Chiller Meter: ANNUAL USE ";
    const auto line = listing.find(label);
    ASSERT_NE(line, std::string::npos) << listing;
    EXPECT_NEAR(std::stod(listing.substr(line + label.size())), chiller / 1000.0, 0.01 * chiller / 1000.0 + 1.0);
}

// An ELEC-METER or AUX-METER word naming no ELEC-METER of the data (a data
// file written by hand or damaged) fails the run naming the machine and the
// keyword, for each machine that has one.
TEST(PlantMetersRoad, AMeterTheEngineCannotBookFailsNamingTheMachine)
{
    const auto o = officeOnSubMeters();
    ASSERT_TRUE(o->building.ok());
    const WeatherYear w = weatherIn(o->dir.path());
    const LoadsResults loads = simulateLoads(o->building.building, w);
    constexpr int kPlantValue = stdfile::plantblock::kFirstValueWord - stdfile::plantblock::kFirstValuePosition;
    namespace P = bdl::Pos;
    struct Patch
    {
        std::size_t section, record;
        int position, value;
    };
    const struct
    {
        std::vector<Patch> patches;
        const char* message;
    } cases[] = {
        {{{2, 0, P::CHILLER::ELEC_METER, 9}},
            "ERROR: CHILLER Chiller 1: its ELEC-METER is not an ELEC-METER of the data."},
        {{{2, 0, P::CHILLER::AUX_METER, 9}},
            "ERROR: CHILLER Chiller 1: its AUX-METER is not an ELEC-METER of the data."},
        {{{3, 0, P::BOILER::ELEC_METER, 9}},
            "ERROR: BOILER Boiler 1: its ELEC-METER is not an ELEC-METER of the data."},
        {{{4, 0, P::DW_HEATER::ELEC_METER, 9}},
            "ERROR: DW-HEATER DHW Heater: its ELEC-METER is not an ELEC-METER of the data."},
        {{{5, 0, P::HEAT_REJECTION::ELEC_METER, 9}},
            "ERROR: HEAT-REJECTION Tower 1: its ELEC-METER is not an ELEC-METER of the data."},
    };
    for (const auto& c : cases) {
        stdfile::StdFile file = o->file;
        std::vector<std::vector<std::int32_t>> kept;
        for (const Patch& patch : c.patches) {
            ASSERT_GT(file.plant.sections.size(), patch.section);
            stdfile::Section& s = file.plant.sections[patch.section];
            ASSERT_GT(s.count, std::int32_t(patch.record)) << c.message;
            std::vector<std::int32_t>& words = kept.emplace_back(s.data.begin(), s.data.end());
            const std::size_t length = words.size() / std::size_t(s.count);
            words[patch.record * length + std::size_t(kPlantValue + patch.position - 1)] =
                patch.value; // words count from 1
            s.data = words;
        }
        const StdHvac h = hvacFromStd(file, o->building.building, loads, w);
        EXPECT_TRUE(std::ranges::find(h.problems, std::string(c.message)) != h.problems.end())
            << c.message << "\n"
            << (h.problems.empty() ? std::string("(no problem)") : h.problems.front());
    }
}

// The floor-2 system made water-loop heat pumps on "WLHP Loop" (with
// `units`, the heat-rejection units' text replacing Tower 1's); its year
// (`refused`: translated only, its problems expected).
struct HeatPumpOffice
{
    std::unique_ptr<Office> office = std::make_unique<Office>();
    SystemsYear year;
    HvacRunResults results;
};
std::unique_ptr<HeatPumpOffice> heatPumpOffice(const std::string& units, bool refused = false, bool secondMeter = false)
{
    auto r = std::make_unique<HeatPumpOffice>();
    Office& o = *r->office;
    std::string text = copyReference(o.dir.path());
    replaceOnce(text, "\"Gas Meter\" = FUEL-METER",
        "\"Loop Meter\" = ELEC-METER\n   TYPE = BUILDING\n   ELEC-METER = \"Building Meter\" ..\n" +
            std::string(secondMeter
                    ? "\"Loop Meter 2\" = ELEC-METER\n   TYPE = BUILDING\n   ELEC-METER = \"Building Meter\" ..\n"
                    : "") +
            "\"Gas Meter\" = FUEL-METER");
    replaceOnce(text, "   TYPE         = VAVS\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n",
        "   TYPE         = HP\n");
    replaceOnce(text, "\"Tower 1\" = HEAT-REJECTION\n   TYPE         = OPEN-TWR\n   CW-LOOP      = \"CW Loop\" ..",
        "\"WLHP Loop\" = CIRCULATION-LOOP\n   TYPE         = WLHP ..\n" + units);
    readInto(o, "loopcooler.inp", text);
    if (refused) {
        r->year.weather = weatherIn(o.dir.path());
        r->year.loads = simulateLoads(o.building.building, r->year.weather);
        r->year.hvac = hvacFromStd(o.file, o.building.building, r->year.loads, r->year.weather);
        return r;
    }
    EXPECT_NO_FATAL_FAILURE(systemsYear(o.dir.path(), o.file, o.building, r->year));
    if (r->year.hvac.ok())
        r->results = simulateHvac(r->year.hvac.model, r->year.loads, r->year.weather);
    return r;
}

// The run's meters as the program books them (the spaces' gains and the
// plant on their meters, then each meter's year); `building`, when given,
// takes the building's meters as booked.
std::vector<MeterYear> bookedYears(const HeatPumpOffice& run, EnergyMeters* building = nullptr)
{
    const StdHvac& h = run.year.hvac;
    HvacRunResults booked = run.results;
    meterInternalGains(booked.meters, run.year.loads);
    MeterTree tree = h.meterTree;
    plantOnMeters(tree, h.plantMeters, h.model, booked);
    if (building)
        *building = booked.meters;
    const Office& o = *run.office;
    return bookMeters(tree, booked.meters, o.building.building.year, o.building.building.holidays);
}

const std::string kTowerOnCondenser =
    "\"Tower 1\" = HEAT-REJECTION\n   TYPE         = OPEN-TWR\n   CW-LOOP      = \"CW Loop\" ..";

// A unit cooling the WLHP loop is its heat pumps' cooler only: it is not
// staged on the chillers' condenser water. Whether it stands beside the
// chillers' tower (on a sub-meter of its own) or is the only unit (the
// chillers then get the usual tower), the chillers' plant runs hour by hour
// as with no unit on the WLHP loop; the sub-meter holds the heat pumps'
// cooler fan (drawn in the systems, at the unit's ratio) and nothing else,
// and the master's year is unchanged, end use by end use.
TEST(PlantMetersRoad, TheWaterLoopsCoolerIsBookedOnItsMeter)
{
    const auto base = heatPumpOffice(kTowerOnCondenser);
    ASSERT_TRUE(base->year.hvac.ok()) << base->year.hvac.problems.front();
    const CentralPlant& basePlant = base->year.hvac.model.plant;
    const struct
    {
        const char* what;
        std::string units;
        std::string chillersUnit; // the central plant's unit
        bool onMeter;
    } cases[] = {
        {"beside the chillers' tower",
            kTowerOnCondenser +
                "\n\"Loop Cooler\" = HEAT-REJECTION\n   TYPE         = FLUID-COOLER\n"
                "   CW-LOOP      = \"WLHP Loop\"\n   ELEC-INPUT-RATIO = 0.03\n"
                "   ELEC-METER   = \"Loop Meter\" ..",
            "Tower 1", true},
        {"the only unit",
            "\"Loop Cooler\" = HEAT-REJECTION\n   TYPE         = FLUID-COOLER\n   CW-LOOP      = \"WLHP Loop\"\n"
            "   ELEC-INPUT-RATIO = 0.03 ..",
            "cooling tower", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = heatPumpOffice(c.units);
        const StdHvac& h = run->year.hvac;
        ASSERT_TRUE(h.ok()) << h.problems.front();
        ASSERT_EQ(h.model.zonal.size(), 1u);
        EXPECT_NEAR(h.model.zonal[0].loopCoolerEir, 0.03, 1e-6); // the loop's own cooler's fans
        // The chillers' plant: its one unit, sized and drawing as with no unit on the loop.
        const CentralPlant& plant = h.model.plant;
        EXPECT_EQ(plant.tower.name, c.chillersUnit);
        EXPECT_TRUE(plant.moreTowers.empty());
        EXPECT_EQ(plant.tower.kind, basePlant.tower.kind);
        EXPECT_EQ(plant.tower.designHeat, basePlant.tower.designHeat);
        EXPECT_EQ(plant.tower.fanPower, basePlant.tower.fanPower);
        const HvacRunResults& r = run->results;
        for (std::size_t k = 0; k < 8760; ++k) {
            ASSERT_EQ(r.plant.towerFanPower[k], base->results.plant.towerFanPower[k]) << k;
            ASSERT_EQ(r.plant.chillerPower[k], base->results.plant.chillerPower[k]) << k;
        }
        if (!c.onMeter) {
            EXPECT_TRUE(h.plantMeters.loopCoolers.empty());
            continue;
        }
        ASSERT_EQ(h.plantMeters.loopCoolers.size(), 1u);
        EXPECT_EQ(h.plantMeters.loopCoolers[0].unit, "Loop Cooler");
        EXPECT_EQ(h.plantMeters.loopCoolers[0].loop, "WLHP Loop");
        EXPECT_EQ(h.plantMeters.loopCoolers[0].meter, 1);
        EXPECT_EQ(h.plantMeters.towers, std::vector<int>{-1});

        EnergyMeters building;
        const std::vector<MeterYear> years = bookedYears(*run, &building);
        ASSERT_GE(years.size(), 2u);
        const std::vector<double>& loopFan = r.zonal[0].heatRejectionElectric;
        EXPECT_GT(sum(loopFan), 0.0);
        for (std::size_t k = 0; k < 8760; ++k)
            ASSERT_NEAR(years[1].hourly[k], loopFan[k], 1e-6 * (1 + loopFan[k])) << k;
        EXPECT_NEAR(years[1].own[std::size_t(EndUse::heatRejection)], sum(loopFan), 1e-6 * sum(loopFan));
        ASSERT_TRUE(years[0].master);
        for (int e = 0; e < kEndUses; ++e) {
            const double use = sum(building.hourly(Fuel::electricity, EndUse(e)));
            EXPECT_NEAR(years[0].total[std::size_t(e)], use, 1e-6 * (1 + use)) << e;
        }
    }
}

// A dry cooler (the loop's unit's DRY-HX) ahead of the WLHP loop's cooler:
// in hours the outdoor air is no cooler than the loop's 29.4 C water the
// cooler takes all at its ratio; in cold hours the dry cooler takes the
// heat, its variable-speed fan drawing less than the cooler would (over a
// Boston year, less in all); the unit's meter holds both, and the chillers'
// plant is as without it.
TEST(PlantMetersRoad, ADryCoolerRunsAheadOfTheWaterLoopsCooler)
{
    const auto plain = heatPumpOffice(kTowerOnCondenser +
        "\n\"Loop Cooler\" = HEAT-REJECTION\n   TYPE         = FLUID-COOLER\n   CW-LOOP      = \"WLHP Loop\"\n"
        "   CAPACITY-CTRL = VARIABLE-SPEED-FAN\n   ELEC-INPUT-RATIO = 0.03\n   ELEC-METER   = \"Loop Meter\" ..");
    const auto run = heatPumpOffice(kTowerOnCondenser +
        "\n\"Dry HX\" = HEAT-EXCHANGER\n   TYPE         = PLATE-FRAME\n   HX-APPROACH  = 12 ..\n"
        "\"Loop Cooler\" = HEAT-REJECTION\n   TYPE         = FLUID-COOLER\n   CW-LOOP      = \"WLHP Loop\"\n"
        "   CAPACITY-CTRL = VARIABLE-SPEED-FAN\n   ELEC-INPUT-RATIO = 0.03\n   ELEC-METER   = \"Loop Meter\"\n"
        "   DRY-HX       = \"Dry HX\" ..");
    for (const auto* r : {plain.get(), run.get()})
        ASSERT_TRUE(r->year.hvac.ok()) << r->year.hvac.problems.front();
    const StdHvac& h = run->year.hvac;
    const ZonalSystem& z = h.model.zonal.at(0);
    ASSERT_TRUE(z.loopDryCooler);
    EXPECT_EQ(z.loopDryCooler->name, "Dry HX");
    EXPECT_NEAR(z.loopDryCooler->designApproach, 12 / 1.8, 1e-6);
    EXPECT_GT(z.loopDryCooler->designHeat, 0.0); // sized to the units' rejected heat
    const double eir = z.loopCoolerEir; // 0.03 as the data hold it
    EXPECT_NEAR(eir, 0.03, 1e-6);
    EXPECT_NEAR(z.loopDryCooler->fanPower, eir * z.loopDryCooler->designHeat, 1e-6 * z.loopDryCooler->fanPower);
    EXPECT_EQ(h.model.plant.tower.name, "Tower 1"); // not on the chillers' water
    EXPECT_TRUE(h.model.plant.moreTowers.empty());
    const SystemResults& s = run->results.zonal[0];
    const SystemResults& p = plain->results.zonal[0];
    const WeatherYear& weather = run->year.weather;
    int warm = 0, helped = 0;
    for (std::size_t k = 0; k < 8760; ++k) {
        const double net = std::max(0.0, s.loopHeat[k]);
        ASSERT_EQ(s.loopHeat[k], p.loopHeat[k]) << k; // the units see the same fixed water
        ASSERT_EQ(run->results.plant.chillerPower[k], plain->results.plant.chillerPower[k]) << k;
        if (weather.hours[k].dryBulb >= kLoopCoolingTemperature) {
            ASSERT_NEAR(s.heatRejectionElectric[k], eir * net, 1e-9 * (1 + net)) << k;
            warm += net > 0;
        } else {
            // Near the loop's water the dry cooler runs its fan hard for
            // little heat; in the cold it takes the heat for less.
            helped += s.heatRejectionElectric[k] < eir * net - 1e-6;
        }
    }
    EXPECT_GT(helped, 100);
    EXPECT_LT(sum(s.heatRejectionElectric), sum(p.heatRejectionElectric));
    std::printf("WLHP loop cooler fan, Boston year (kWh): alone %.0f; behind a dry cooler %.0f (%d warm hours)\n",
        sum(p.heatRejectionElectric) / 1000, sum(s.heatRejectionElectric) / 1000, warm);
    // Its fan with the cooler's on the unit's meter.
    const std::vector<MeterYear> years = bookedYears(*run);
    ASSERT_GE(years.size(), 2u);
    for (std::size_t k = 0; k < 8760; ++k)
        ASSERT_NEAR(years[1].hourly[k], s.heatRejectionElectric[k], 1e-6 * (1 + s.heatRejectionElectric[k])) << k;
    // A second unit with its own dry cooler: the two dry coolers, left to
    // the engine, share the units' rated heat, the second staged after the
    // first; the cooler takes only what the air leaves both, and in warm
    // hours all, at the loop's ratio. Each meter holds its unit's dry
    // cooler's fan and half the loop cooler's.
    const auto two = heatPumpOffice(kTowerOnCondenser +
            "\n\"Dry HX\" = HEAT-EXCHANGER\n   TYPE         = PLATE-FRAME\n   HX-APPROACH  = 12 ..\n"
            "\"Dry HX 2\" = HEAT-EXCHANGER\n   TYPE         = PLATE-FRAME\n   HX-APPROACH  = 12 ..\n"
            "\"Loop Cooler\" = HEAT-REJECTION\n   TYPE         = FLUID-COOLER\n   CW-LOOP      = \"WLHP Loop\"\n"
            "   CAPACITY-CTRL = VARIABLE-SPEED-FAN\n   ELEC-INPUT-RATIO = 0.03\n   ELEC-METER   = \"Loop Meter\"\n"
            "   DRY-HX       = \"Dry HX\" ..\n"
            "\"Loop Cooler 2\" = HEAT-REJECTION\n   TYPE         = FLUID-COOLER\n   CW-LOOP      = \"WLHP Loop\"\n"
            "   CAPACITY-CTRL = VARIABLE-SPEED-FAN\n   ELEC-INPUT-RATIO = 0.03\n   ELEC-METER   = \"Loop Meter 2\"\n"
            "   DRY-HX       = \"Dry HX 2\" ..",
        false, true);
    ASSERT_TRUE(two->year.hvac.ok()) << two->year.hvac.problems.front();
    const ZonalSystem& z2 = two->year.hvac.model.zonal.at(0);
    ASSERT_TRUE(z2.loopDryCooler);
    ASSERT_EQ(z2.moreLoopDryCoolers.size(), 1u);
    EXPECT_EQ(z2.loopDryCooler->name, "Dry HX");
    EXPECT_EQ(z2.moreLoopDryCoolers[0]->name, "Dry HX 2");
    const double lone = z.loopDryCooler->designHeat;
    EXPECT_NEAR(z2.loopDryCooler->designHeat, lone / 2, 1e-6 * lone);
    EXPECT_NEAR(z2.moreLoopDryCoolers[0]->designHeat, lone / 2, 1e-6 * lone);
    const SystemResults& s2 = two->results.zonal[0];
    int second = 0;
    for (std::size_t k = 0; k < 8760; ++k) {
        const double net = std::max(0.0, s2.loopHeat[k]);
        ASSERT_EQ(s2.loopHeat[k], p.loopHeat[k]) << k;
        const double air = weather.hours[k].dryBulb;
        if (air >= kLoopCoolingTemperature) {
            ASSERT_NEAR(s2.heatRejectionElectric[k], eir * net, 1e-9 * (1 + net)) << k;
            continue;
        }
        // The first dry cooler's capacity at this air; the second runs only
        // beyond it, and their fans are bounded by their full fans.
        const double first = lone / 2 * (kLoopCoolingTemperature - air) / z2.loopDryCooler->designApproach;
        const double fullFans = z2.loopDryCooler->fanPower + z2.moreLoopDryCoolers[0]->fanPower;
        const double toCooler = std::max(0.0, net - 2 * first);
        if (net <= first) {
            // The first alone, as the lone dry cooler of half its size would.
            ZonalSystem one;
            one.loopCoolerEir = eir;
            one.loopDryCooler = z2.loopDryCooler;
            ASSERT_NEAR(s2.heatRejectionElectric[k], loopCoolerElectric(one, net, kLoopCoolingTemperature, air),
                1e-9 * (1 + net))
                << k;
        } else {
            ++second;
            ASSERT_LE(s2.heatRejectionElectric[k], fullFans + eir * toCooler + 1e-9) << k;
            ASSERT_GE(s2.heatRejectionElectric[k], eir * toCooler - 1e-9) << k;
        }
    }
    EXPECT_GT(second, 0);
    EXPECT_LT(sum(s2.heatRejectionElectric), sum(p.heatRejectionElectric));
    std::printf("WLHP loop cooler fan, Boston year (kWh): behind two staged dry coolers %.0f (%d hours both run)\n",
        sum(s2.heatRejectionElectric) / 1000, second);
    const std::vector<MeterYear> years2 = bookedYears(*two);
    ASSERT_GE(years2.size(), 3u);
    // Each dry cooler's fan on its unit's meter, the loop cooler's rest
    // halved (equal shares at one ratio).
    ASSERT_EQ(s2.loopDryCoolerElectric.size(), 2u);
    const std::vector<double>&dry1 = s2.loopDryCoolerElectric[0], &dry2 = s2.loopDryCoolerElectric[1];
    EXPECT_GT(sum(dry2), 0.0);
    for (std::size_t k = 0; k < 8760; ++k) {
        const double rest = s2.heatRejectionElectric[k] - dry1[k] - dry2[k];
        ASSERT_GE(rest, -1e-9) << k;
        ASSERT_NEAR(years2[1].hourly[k], rest / 2 + dry1[k], 1e-6 * (1 + s2.heatRejectionElectric[k])) << k;
        ASSERT_NEAR(years2[2].hourly[k], rest / 2 + dry2[k], 1e-6 * (1 + s2.heatRejectionElectric[k])) << k;
    }
}

// Two units cooling one WLHP loop on two meters share the loop's heat by
// their capacities (equally when either leaves it to the engine), each
// drawing at its own ratio: the heat pumps' cooler draws at the shares'
// ratio, each meter holds its unit's part of that fan hour by hour, and the
// master's year is unchanged, end use by end use.
TEST(PlantMetersRoad, TwoUnitsCoolingOneWaterLoopShareItsHeatEachOnItsMeter)
{
    const auto unit = [](const char* name, const char* capacity, const char* ratio, const char* meter) {
        return std::string("\n\"") + name +
            "\" = HEAT-REJECTION\n   TYPE         = FLUID-COOLER\n   CW-LOOP      = \"WLHP Loop\"\n" + capacity +
            "   ELEC-INPUT-RATIO = " + ratio + "\n   ELEC-METER   = \"" + meter + "\" ..";
    };
    const struct
    {
        const char* what;
        const char* capacity1;
        const char* capacity2;
        double eir, first; // the loop's ratio; Loop Cooler's part of its fan
    } cases[] = {
        // Shares 0.75 and 0.25: 0.75 x 0.03 + 0.25 x 0.01 = 0.025; 0.0225 / 0.025 = 0.9.
        {"by capacity", "   CAPACITY     = 0.3\n", "   CAPACITY     = 0.1\n", 0.025, 0.9},
        // Halves: 0.015 + 0.005 = 0.02; 0.015 / 0.02 = 0.75.
        {"one capacity left to the engine", "   CAPACITY     = 0.3\n", "", 0.02, 0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = heatPumpOffice(kTowerOnCondenser + unit("Loop Cooler", c.capacity1, "0.03", "Loop Meter") +
                unit("Loop Cooler 2", c.capacity2, "0.01", "Loop Meter 2"),
            false, true);
        const StdHvac& h = run->year.hvac;
        ASSERT_TRUE(h.ok()) << h.problems.front();
        ASSERT_EQ(h.model.zonal.size(), 1u);
        EXPECT_NEAR(h.model.zonal[0].loopCoolerEir, c.eir, 1e-6);
        ASSERT_EQ(h.plantMeters.loopCoolers.size(), 2u);
        EXPECT_EQ(h.plantMeters.loopCoolers[0].meter, 1);
        EXPECT_EQ(h.plantMeters.loopCoolers[1].meter, 2);
        EXPECT_NEAR(h.plantMeters.loopCoolers[0].fraction, c.first, 1e-6);
        EXPECT_NEAR(h.plantMeters.loopCoolers[1].fraction, 1 - c.first, 1e-6);
        const HvacRunResults& r = run->results;
        EnergyMeters building;
        const std::vector<MeterYear> years = bookedYears(*run, &building);
        ASSERT_GE(years.size(), 3u);
        const std::vector<double>& loopFan = r.zonal[0].heatRejectionElectric;
        ASSERT_GT(sum(loopFan), 0.0);
        for (std::size_t k = 0; k < 8760; ++k) {
            ASSERT_NEAR(loopFan[k], c.eir * std::max(0.0, r.zonal[0].loopHeat[k]), 1e-6 * (1 + loopFan[k])) << k;
            ASSERT_NEAR(years[1].hourly[k], c.first * loopFan[k], 1e-6 * (1 + loopFan[k])) << k;
            ASSERT_NEAR(years[2].hourly[k], (1 - c.first) * loopFan[k], 1e-6 * (1 + loopFan[k])) << k;
        }
        ASSERT_TRUE(years[0].master);
        for (int e = 0; e < kEndUses; ++e) {
            const double use = sum(building.hourly(Fuel::electricity, EndUse(e)));
            EXPECT_NEAR(years[0].total[std::size_t(e)], use, 1e-6 * (1 + use)) << e;
        }
    }
}

} // namespace
} // namespace zefsim::engine
