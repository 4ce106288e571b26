// A small supermarket: the reference office's envelope, systems and plant
// with a refrigeration rack (five case circuits on a medium- and a
// low-temperature suction group, an air-cooled condenser and a desuperheater
// giving heat to the domestic hot-water loop) and a gas water heater for the
// rooms' hot water. Read by READ_BDL, translated from the simulation data
// file, run for a year in Boston and read back through Tallex.
#include <algorithm>
#include <array>
#include <cstring>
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
#include "bdl/BDLKeys.h"
#include "common/testing/TempDir.h"
#include "engine/Loads.h"
#include "engine/StdBuilding.h"
#include "engine/StdRefrigeration.h"
#include "engine/StdSystems.h"
#include "engine/SubMeters.h"
#include "stdfile/StdCheck.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {
namespace {

namespace fs = std::filesystem;
using namespace talvane::road;

constexpr double kBtuPerHour = 0.29307107; // W

// The rack. `MT Comp` is sized by the input, `LT Comp` left to the
// simulation.
const char* const kRack = R"("Rack Condenser" = CONDENSER
   DESIGN-TD    = 15
   MIN-COND-T   = 70 ..
"Dairy" = REFG-CIRCUIT
   CASE-LOAD    = 15000
   SUCTION-T    = 20
   CASE-FAN-KW  = 0.6 ..
"Meat" = REFG-CIRCUIT
   CASE-LOAD    = 12000
   SUCTION-T    = 18
   CASE-FAN-KW  = 0.5
   DEFROST-KW   = 1.5 ..
"Produce" = REFG-CIRCUIT
   CASE-LOAD    = 8000
   CASE-SCHEDULE = "Equip Sch"
   SUCTION-T    = 22
   CASE-FAN-KW  = 0.4 ..
"Frozen" = REFG-CIRCUIT
   CASE-LOAD    = 10000
   SUCTION-T    = -20
   CASE-FAN-KW  = 0.5
   DEFROST-KW   = 6 ..
"Ice Cream" = REFG-CIRCUIT
   CASE-LOAD    = 5000
   SUCTION-T    = -25
   CASE-FAN-KW  = 0.3
   DEFROST-KW   = 3 ..
"MT Group" = SUCTION-GROUP
   REFG-CIRCUITS = ( "Dairy", "Meat", "Produce" )
   SUCTION-T    = 20 ..
"LT Group" = SUCTION-GROUP
   REFG-CIRCUITS = ( "Frozen", "Ice Cream" )
   SUCTION-T    = -20 ..
"Rack DSH" = DESUPERHEATER
   EFFECTIVENESS = 0.5
   HW-LOOP      = "DHW Loop" ..
"MT Comp" = COMPRESSOR
   SUCTION-GROUP = "MT Group"
   NUMBER       = 2
   CAPACITY     = 22000
   ELEC-INPUT-RATIO = 0.45 ..
"LT Comp" = COMPRESSOR
   SUCTION-GROUP = "LT Group"
   NUMBER       = 2
   ELEC-INPUT-RATIO = 0.8 ..
"Store Rack" = REFG-SYSTEM
   CONDENSER    = "Rack Condenser"
   DESUPERHEATER = "Rack DSH"
   SUCTION-GROUPS = ( "MT Group", "LT Group" )
   COMPRESSORS  = ( "MT Comp", "LT Comp" ) ..
)";

// The reference office's input with the rooms drawing hot water (20,000
// Btu/h each on the occupancy schedule), a DHW loop with a gas heater, and
// `refrigeration` after the cooling tower (or, `afterZones`, after the
// zones it may name).
std::string supermarket(const fs::path& folder, const std::string& refrigeration, bool afterZones = false)
{
    std::string text = talvane::testing::readFile(folder / "reference.inp");
    const std::string equip = "EQUIP-SCHEDULE   = \"Equip Sch\" ..";
    const auto at = text.find(equip);
    EXPECT_NE(at, std::string::npos);
    text.replace(at, equip.size(),
        "EQUIP-SCHEDULE   = \"Equip Sch\"\n   SOURCE-TYPE = HOT-WATER\n   SOURCE-POWER = 20000\n"
        "   SOURCE-SCHEDULE = \"Occ Sch\"\n   SOURCE-SENSIBLE = 0.1 ..");
    const std::string boiler = "\"Boiler 1\" = BOILER";
    text.replace(text.find(boiler), boiler.size(),
        "\"DHW Loop\" = CIRCULATION-LOOP\n   TYPE         = DHW ..\n\"DHW Heater\" = DW-HEATER\n"
        "   TYPE         = GAS-STORAGE\n   DHW-LOOP     = \"DHW Loop\"\n   TANK-UA      = 10 ..\n" +
            boiler);
    const std::string tower =
        "\"Tower 1\" = HEAT-REJECTION\n   TYPE         = OPEN-TWR\n   CW-LOOP      = \"CW Loop\" ..";
    const auto t = afterZones ? text.find("\nEND ..") : text.find(tower);
    EXPECT_NE(t, std::string::npos);
    text.insert(afterZones ? t : t + tower.size(), "\n" + refrigeration);
    return text;
}

struct Store
{
    talvane::testing::TempDir dir{"supermarket"};
    std::vector<std::uint8_t> bytes;
    stdfile::StdFile file;
    StdTranslation building;
};

std::unique_ptr<Store> storeWith(const std::string& refrigeration, bool afterZones = false)
{
    auto s = std::make_unique<Store>();
    parsek::test::copyTestData("reference", s->dir.path());
    std::ofstream(s->dir.path() / "store.inp") << supermarket(s->dir.path(), refrigeration, afterZones);
    s->bytes = readBdl(s->dir.path(), "store.inp", false);
    s->file = stdfile::decodeStdFile(s->bytes);
    s->building = buildingFromStd(s->file);
    return s;
}

TEST(RefrigerationRoad, ASupermarketRunsAYearAndItsEnergyIsOnTheMeters)
{
    const auto s = storeWith(kRack);
    ASSERT_FALSE(s->bytes.empty());
    EXPECT_TRUE(stdfile::checkStdFile(s->file).empty());
    ASSERT_GT(s->file.plant.sections.size(), std::size_t(stdfile::kRefrigerationSection));
    // The processor's blocks: CONDENSER, 5 REFG-CIRCUITs, 2 SUCTION-GROUPs,
    // DESUPERHEATER, 2 COMPRESSORs, REFG-SYSTEM; references as ordinals.
    const stdfile::Section& section = s->file.plant.sections[stdfile::kRefrigerationSection];
    ASSERT_EQ(section.count, 12);
    const stdfile::WordView system(section.data.subspan(11 * std::size_t(stdfile::refgblock::kWords)));
    EXPECT_EQ(system.text(stdfile::refgblock::Name), "Store Rack");
    EXPECT_EQ(system.i(stdfile::refgblock::Command), bdl::Cmd::REFG_SYSTEM);
    EXPECT_EQ(system.i(stdfile::refgblock::Ordinal), 1);
    const auto value = [&](int position) { return system.word(stdfile::refgblock::kFirstValueWord - 1 + position); };
    namespace S = bdl::Pos::REFG_SYSTEM;
    EXPECT_EQ(value(S::CONDENSER), 1);
    EXPECT_EQ(value(S::DESUPERHEATER), 1);
    EXPECT_EQ(value(S::SUCTION_GROUPS), 1);
    EXPECT_EQ(value(S::SUCTION_GROUPS + 1), 2);
    EXPECT_EQ(value(S::COMPRESSORS), 1);
    EXPECT_EQ(value(S::COMPRESSORS + 1), 2);
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(s->dir.path(), s->file, s->building, y));
    const WeatherYear& w = y.weather;
    const LoadsResults& loads = y.loads;
    const StdHvac& h = y.hvac;
    ASSERT_TRUE(h.ok());

    // The translated rack, with its units.
    ASSERT_EQ(h.model.refrigeration.size(), 1u);
    const RefrigerationSystem& rack = h.model.refrigeration[0];
    EXPECT_EQ(rack.name, "Store Rack");
    ASSERT_EQ(rack.circuits.size(), 5u);
    ASSERT_EQ(rack.groups.size(), 2u);
    EXPECT_EQ(rack.groups[0].circuits, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(rack.groups[1].circuits, (std::vector<std::size_t>{3, 4}));
    EXPECT_EQ(rack.circuits[1].name, "Meat");
    EXPECT_NEAR(rack.circuits[1].caseLoad, 12000 * kBtuPerHour, 0.5);
    EXPECT_NEAR(rack.circuits[1].suctionTemperature, (18.0 - 32.0) / 1.8, 1e-4);
    EXPECT_NEAR(rack.circuits[1].caseFanPower, 500.0, 1e-3);
    EXPECT_NEAR(rack.circuits[1].defrostPower, 1500.0, 1e-3);
    EXPECT_TRUE(rack.circuits[0].schedule.empty());
    ASSERT_EQ(rack.circuits[2].schedule.size(), 8760u); // the plug loads' schedule: 0.4 at night
    EXPECT_NEAR(*std::ranges::min_element(rack.circuits[2].schedule), 0.4, 1e-6);
    EXPECT_NEAR(rack.groups[1].suctionTemperature, (-20.0 - 32.0) / 1.8, 1e-4);
    ASSERT_EQ(rack.compressors.size(), 2u);
    EXPECT_EQ(rack.compressors[0].number, 2);
    EXPECT_NEAR(rack.compressors[0].capacity, 22000 * kBtuPerHour, 0.5);
    EXPECT_NEAR(rack.compressors[0].electricInputRatio, 0.45, 1e-6);
    EXPECT_EQ(rack.compressors[1].group, 1u);
    EXPECT_EQ(rack.compressors[1].capacity, 0.0);
    EXPECT_NEAR(rack.condenser.designDifference, 15.0 / 1.8, 1e-4);
    EXPECT_NEAR(rack.condenser.minimumCondensing, (70.0 - 32.0) / 1.8, 1e-4);
    ASSERT_TRUE(rack.desuperheater);
    EXPECT_EQ(rack.desuperheater->name, "Rack DSH");
    EXPECT_NEAR(rack.desuperheater->effectiveness, 0.5, 1e-6);

    // A year: the rack's books close every hour, the desuperheater's heat
    // and the heater's together make the rooms' hot water.
    const HvacRunResults r = simulateHvac(h.model, loads, w);
    ASSERT_EQ(r.refrigeration.size(), 1u);
    const RefrigerationResults& f = r.refrigeration[0];
    for (std::size_t k = 0; k < 8760; ++k)
        ASSERT_NEAR(f.evaporatorLoad[k] + f.compressorPower[k], f.condenserHeat[k] + f.reclaimed[k] + f.subcooled[k],
            1e-6 * (1 + f.evaporatorLoad[k]))
            << k;
    EXPECT_EQ(f.unmetHours, 0);
    const double cop = f.annualEvaporator / f.annualCompressor;
    EXPECT_GT(cop, 2.0);
    EXPECT_LT(cop, 4.5);
    double drawn = 0;
    for (std::size_t k = 0; k < 8760; ++k) {
        drawn += loads.gainElectricity[k].hotWater;
        ASSERT_LE(f.reclaimed[k], loads.gainElectricity[k].hotWater + 1e-6) << k;
    }
    ASSERT_EQ(r.waterHeaters.size(), 1u);
    const DomesticWaterResults& dhw = r.waterHeaters[0];
    EXPECT_GT(f.annualReclaimed, 0.05 * drawn);
    EXPECT_NEAR(sum(dhw.heat) - sum(dhw.tankLoss) + f.annualReclaimed, drawn, 1e-6 * drawn);
    EXPECT_NEAR(sum(dhw.unmet), 0.0, 1e-6 * drawn);
    // On the meters: compressors, case fans and defrost on refrigeration; the
    // condenser fan with the tower on heat rejection.
    const auto elec = [&](EndUse u) { return sum(r.meters.hourly(Fuel::electricity, u)); };
    EXPECT_NEAR(elec(EndUse::refrigeration), f.annualCompressor + f.annualCaseElectric, 1e-6 * f.annualCompressor);
    EXPECT_NEAR(elec(EndUse::heatRejection), sum(r.plant.towerFanPower) + f.annualCondenserFan,
        1e-6 * elec(EndUse::heatRejection));
    const double refrigerationKwh = elec(EndUse::refrigeration) / 1000.0;

    // The whole road: READ_BDL -> .STD -> Ostrel32 -> result files -> Tallex.
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    const int result = Ostrel32_RunSimulation((s->dir.path().string() + "/").c_str(), "", "store.inp",
        (s->dir.path() / kWeather.filename()).string().c_str(), 1, nullptr);
    const std::string listing = talvane::testing::readFile(s->dir.path() / "store.SIM");
    ASSERT_EQ(result, OSTREL32_COMPLETED) << listing;
    EXPECT_EQ(listing.find("ERROR"), std::string::npos) << listing;
    EXPECT_NE(listing.find("REFG-SYSTEM Store Rack: CASES"), std::string::npos) << listing;
    const std::string base = (s->dir.path() / "store").string();
    ASSERT_EQ(TLX_LoadNHKData(base.c_str()), 0);
    std::array<float, 13> use{};
    ASSERT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 2305005, use.data(), 13, nullptr, nullptr), 13);
    EXPECT_NEAR(use[std::size_t(EndUse::refrigeration)], refrigerationKwh, 1e-3 * refrigerationKwh);
    static const char* const uses[] = {"area lights", "task lights", "misc equipment", "space heating", "space cooling",
        "heat rejection", "pumps & aux", "fans", "refrigeration", "hp supplemental", "domestic hot water", "exterior",
        "total"};
    for (std::size_t u = 0; u < use.size(); ++u)
        std::printf("  %-20s %10.0f kWh elec\n", uses[u], use[u]);
    // The meters add up to the building's total.
    EXPECT_NEAR(std::accumulate(use.begin(), use.begin() + kEndUses, 0.0), use[12], 1e-3 * use[12]);
    std::printf("supermarket, Boston: cases %.0f kWh, compressors %.0f kWh, case fans and defrost %.0f kWh, "
                "condenser fan %.0f kWh, reclaimed %.0f kWh of %.0f kWh hot water, COP %.2f\n",
        f.annualEvaporator / 1000, f.annualCompressor / 1000, f.annualCaseElectric / 1000, f.annualCondenserFan / 1000,
        f.annualReclaimed / 1000, drawn / 1000, cop);
}

// The mains water follows the outdoor air a month or so late: its yearly
// mean lies 6 F (3.3 K) above the air's, its coldest day in February and
// its warmest in August (Boston: annual mean about 51 F, so a lag of about
// 28 days after the coldest air of mid-January).
TEST(RefrigerationRoad, MainsWaterFollowsTheAirWithALag)
{
    talvane::testing::TempDir dir("mains");
    const WeatherYear w = weatherIn(dir.path());
    const std::vector<double> mains = mainsTemperature(w);
    ASSERT_EQ(mains.size(), 8760u);
    double air = 0;
    for (const WeatherHour& h : w.hours)
        air += h.dryBulb;
    air /= 8760.0;
    EXPECT_NEAR(sum(mains) / 8760.0, air + 6.0 / 1.8, 0.15);
    const auto coldest = std::size_t(std::ranges::min_element(mains) - mains.begin()) / 24 + 1;
    const auto warmest = std::size_t(std::ranges::max_element(mains) - mains.begin()) / 24 + 1;
    EXPECT_GE(coldest, 32u); // February
    EXPECT_LE(coldest, 59u);
    EXPECT_GE(warmest, 213u); // August
    EXPECT_LE(warmest, 243u);
    EXPECT_GT(*std::ranges::min_element(mains), 2.0);
    EXPECT_LT(*std::ranges::max_element(mains), 22.0);
}

// A DOM-HOT-WATER PROCESS-LOAD draws from the water heater on its schedule:
// 0.005 MBtu/h (1,465 W) and 0.5 gpm (3.15e-5 m3/s) heated from the mains to
// 120 F (48.9 C), 131.7 W/K; the heater makes it with the rooms' draw less
// what the desuperheater reclaims.
TEST(RefrigerationRoad, AHotWaterProcessLoadDrawsFromTheHeater)
{
    const auto s = storeWith(std::string(kRack) +
        "\"Deli Sinks\" = PROCESS-LOAD\n   TYPE = DOM-HOT-WATER\n   CIRCULATION-LOOP = \"DHW Loop\"\n"
        "   PROCESS-FLOW = 0.5\n   PROCESS-LOAD = 0.005\n   PROCESS-SCH = \"Occ Sch\"\n   PROCESS-T = 120 ..\n");
    ASSERT_TRUE(s->building.ok()) << s->building.problems.front();
    const WeatherYear w = weatherIn(s->dir.path());
    const LoadsResults loads = simulateLoads(s->building.building, w);
    const StdHvac h = hvacFromStd(s->file, s->building.building, loads, w);
    ASSERT_TRUE(h.ok()) << h.problems.front();
    ASSERT_EQ(h.model.waterHeaters.size(), 1u);
    const std::vector<double>& demand = h.model.waterHeaters[0].demand;
    const std::vector<double> mains = mainsTemperature(w);
    // Thursday 2 January, 9-10 h (occupancy 0.9), and 2-3 h (0).
    for (const auto& [hour, fraction] : {std::pair{24 + 9, 0.9}, std::pair{24 + 2, 0.0}}) {
        const double expected = fraction * (1465.4 + 131.7 * ((120.0 - 32.0) / 1.8 - mains[std::size_t(hour)]));
        EXPECT_NEAR(demand[std::size_t(hour)] - loads.gainElectricity[std::size_t(hour)].hotWater, expected,
            0.002 * (1 + expected))
            << hour;
    }
    const HvacRunResults r = simulateHvac(h.model, loads, w);
    double drawn = 0;
    for (std::size_t k = 0; k < 8760; ++k)
        drawn += demand[k];
    const DomesticWaterResults& dhw = r.waterHeaters[0];
    EXPECT_NEAR(sum(dhw.heat) - sum(dhw.tankLoss) + r.refrigeration[0].annualReclaimed, drawn, 1e-6 * drawn);
    EXPECT_NEAR(sum(dhw.unmet), 0.0, 1e-6 * drawn);
}

// The rack's input with `from` replaced by `to`.
std::string rackWith(std::initializer_list<std::pair<const char*, const char*>> changes)
{
    std::string t = kRack;
    for (const auto& [from, to] : changes) {
        const auto at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            t.replace(at, std::strlen(from), to);
    }
    return t;
}

// The rack's condenser on the plant's condenser water (CW Loop, with the
// chiller), and the meat case's liquid cooled by a subcooler on that water:
// the tower rejects the rack's heat with the chiller's every hour, the rack
// condenses above the water the tower sends back, and the condenser water
// runs in winter hours with no chiller load.
TEST(RefrigerationRoad, AWaterCooledRackRejectsToThePlantsTower)
{
    const auto s = storeWith(rackWith({
        {"MIN-COND-T   = 70 ..", "MIN-COND-T   = 70\n   CAPACITY     = 0.15\n   CW-LOOP      = \"CW Loop\" .."},
        {"\"Meat\" = REFG-CIRCUIT\n",
            "\"Meat Sub\" = SUBCOOLER\n   EFFECTIVENESS = 0.6\n   CAPACITY = 0.002\n   CW-LOOP = \"CW Loop\" ..\n"
            "\"Meat\" = REFG-CIRCUIT\n   SUBCOOLER = \"Meat Sub\"\n"},
    }));
    ASSERT_FALSE(s->bytes.empty());
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(s->dir.path(), s->file, s->building, y));
    const StdHvac& h = y.hvac;
    ASSERT_EQ(h.model.refrigeration.size(), 1u);
    const RefrigerationSystem& rack = h.model.refrigeration[0];
    EXPECT_TRUE(rack.condenser.waterCooled);
    EXPECT_NEAR(rack.condenser.capacity, 0.15e6 * kBtuPerHour, 1.0);
    ASSERT_EQ(rack.subcoolers.size(), 1u);
    EXPECT_EQ(rack.subcoolers[0].name, "Meat Sub");
    EXPECT_NEAR(rack.subcoolers[0].effectiveness, 0.6, 1e-6);
    EXPECT_NEAR(rack.subcoolers[0].capacity, 2000 * kBtuPerHour, 0.01);
    EXPECT_EQ(rack.circuits[1].subcooler, 0);
    EXPECT_EQ(rack.circuits[0].subcooler, -1);
    // The tower and the condenser pump are sized for the rack as well.
    EXPECT_GT(h.model.plant.otherCondenserDesign, 50000 * kBtuPerHour); // the cases' load and more

    const HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
    const RefrigerationResults& f = r.refrigeration[0];
    const double dt = rack.condenser.designDifference, floor = rack.condenser.minimumCondensing;
    double off = 0;
    int winterHours = 0;
    for (std::size_t k = 0; k < 8760; ++k) {
        // What the rack gives the water is what the tower took.
        ASSERT_NEAR(r.plant.otherCondenserHeat[k], f.condenserHeat[k] + f.subcooled[k], 1e-6 * f.condenserHeat[k]) << k;
        ASSERT_NEAR(f.evaporatorLoad[k] + f.compressorPower[k], f.condenserHeat[k] + f.reclaimed[k] + f.subcooled[k],
            1e-6 * (1 + f.evaporatorLoad[k]))
            << k;
        ASSERT_LE(f.subcooled[k], rack.subcoolers[0].capacity + 1e-6) << k;
        // Condensing above the tower's water by the design difference at
        // the condenser's share of its capacity.
        const double expected =
            std::max(floor, r.plant.condenserWater[k] + dt * f.condenserHeat[k] / rack.condenser.capacity);
        off = std::max(off, std::abs(f.condensing[k] - expected));
        if (r.plant.coolingDemand[k] == 0 && f.condenserHeat[k] > 0) {
            ++winterHours;
            ASSERT_EQ(r.plant.chillerPower[k], 0.0) << k;
            ASSERT_GT(r.plant.towerFanPower[k], 0.0) << k;
            ASSERT_GT(r.plant.pumpPower[k], 0.0) << k;
        }
    }
    EXPECT_LT(off, 0.1); // the passes have settled
    EXPECT_GT(winterHours, 500);
    EXPECT_GT(f.annualSubcooled, 0.0);
    EXPECT_EQ(f.unmetHours, 0);
    const auto elec = [&](const HvacRunResults& x, EndUse u) { return sum(x.meters.hourly(Fuel::electricity, u)); };
    EXPECT_NEAR(elec(r, EndUse::heatRejection), sum(r.plant.towerFanPower) + f.annualCondenserFan,
        1e-6 * elec(r, EndUse::heatRejection));

    // Against the air-cooled rack: the tower works for the rack now; in
    // January the tower holds its water at its 29.4 C (85 F) setpoint while
    // the air-cooled condenser floats down to its 21.1 C minimum, so the
    // water-cooled rack's compressors draw more.
    const auto air = storeWith(kRack);
    SystemsYear ya;
    ASSERT_NO_FATAL_FAILURE(systemsYear(air->dir.path(), air->file, air->building, ya));
    const HvacRunResults ra = simulateHvac(ya.hvac.model, ya.loads, ya.weather);
    EXPECT_GT(sum(r.plant.towerFanPower), 2.0 * sum(ra.plant.towerFanPower));
    const auto january = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.begin() + 744, 0.0); };
    EXPECT_GT(january(f.compressorPower), january(ra.refrigeration[0].compressorPower));
    EXPECT_GT(*std::min_element(f.condensing.begin(), f.condensing.begin() + 744), 29.0);
    std::printf("rack air-cooled / water-cooled, kWh: compressors %.0f / %.0f, condenser fan %.0f / %.0f, tower fan "
                "%.0f / %.0f, pumps %.0f / %.0f, subcooled %.0f\n",
        ra.refrigeration[0].annualCompressor / 1000, f.annualCompressor / 1000,
        ra.refrigeration[0].annualCondenserFan / 1000, f.annualCondenserFan / 1000, sum(ra.plant.towerFanPower) / 1000,
        sum(r.plant.towerFanPower) / 1000, sum(ra.plant.pumpPower) / 1000, sum(r.plant.pumpPower) / 1000,
        f.annualSubcooled / 1000);

    // The whole road runs it.
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    const int result = Ostrel32_RunSimulation((s->dir.path().string() + "/").c_str(), "", "store.inp",
        (s->dir.path() / kWeather.filename()).string().c_str(), 1, nullptr);
    const std::string listing = talvane::testing::readFile(s->dir.path() / "store.SIM");
    ASSERT_EQ(result, OSTREL32_COMPLETED) << listing;
    EXPECT_EQ(listing.find("ERROR"), std::string::npos) << listing;
    // The tower's report counts the rack's heat with the chillers'.
    const std::string base = (s->dir.path() / "store").string();
    ASSERT_EQ(TLX_LoadNHKData(base.c_str()), 0);
    float towerKwh = -1;
    ASSERT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 2401027, &towerKwh, 1, "Tower 1", nullptr), 1);
    // (The road's chillers see the coils of its own systems run: its rack
    // is the direct run's to the kWh, its chillers' heat close to it.)
    const double rackKwh = sum(r.plant.otherCondenserHeat) / 1e3, chillers = sum(r.plant.condenserHeat) / 1e3;
    EXPECT_GT(towerKwh, rackKwh + 0.8 * chillers);
    EXPECT_LT(towerKwh, rackKwh + 1.2 * chillers);
    EXPECT_GT(sum(r.plant.otherCondenserHeat), sum(r.plant.condenserHeat));
}

// Cases in the lobby take their load from its air: the lobby system's zone
// asks less cooling (more heating) by the case load of each hour, and the
// rest of the building does not see them.
TEST(RefrigerationRoad, CasesInAZoneCoolItsSpace)
{
    const auto in =
        storeWith(rackWith({{"CASE-LOAD    = 8000\n", "CASE-LOAD    = 8000\n   ZONE = \"Lobby Zone\"\n"}}), true);
    const auto out = storeWith(kRack, true);
    SystemsYear yi, yo;
    ASSERT_NO_FATAL_FAILURE(systemsYear(in->dir.path(), in->file, in->building, yi));
    ASSERT_NO_FATAL_FAILURE(systemsYear(out->dir.path(), out->file, out->building, yo));
    const RefrigerationCircuit& produce = yi.hvac.model.refrigeration[0].circuits[2];
    ASSERT_EQ(produce.name, "Produce");
    ASSERT_TRUE(produce.zoneSpace);
    EXPECT_FALSE(yi.hvac.model.refrigeration[0].circuits[0].zoneSpace);
    const HvacRunResults ri = simulateHvac(yi.hvac.model, yi.loads, yi.weather);
    const HvacRunResults ro = simulateHvac(yo.hvac.model, yo.loads, yo.weather);
    const auto lobby = [](const HvacRunResults& r) -> const SystemResults& {
        for (const SystemResults& z : r.singleZone)
            if (z.name == "Lobby PSZ")
                return z;
        ADD_FAILURE() << "no Lobby PSZ";
        return r.singleZone.front();
    };
    const SystemResults& li = lobby(ri);
    const SystemResults& lo = lobby(ro);
    double credit = 0;
    for (std::size_t k = 0; k < 8760; ++k) {
        const double c = caseCredit(produce, k);
        credit += c;
        // 8,000 Btu/h (2,345 W) by day, 0.4 of it at night.
        ASSERT_NEAR(c, 8000 * kBtuPerHour * produce.schedule[k], 1e-3) << k;
        ASSERT_NEAR(li.zoneLoad[k], lo.zoneLoad[k] - c, 1e-6 * (1 + std::abs(lo.zoneLoad[k]))) << k;
    }
    EXPECT_GT(credit, 0.4 * 8000 * kBtuPerHour * 8760);
    // The cases' own books are the same either way.
    EXPECT_NEAR(ri.refrigeration[0].annualEvaporator, ro.refrigeration[0].annualEvaporator, 1e-6);
    // The lobby unit is sized with them: less cooling (the night's 0.4 of
    // the case load is taken at any hour), more heating (the day's whole
    // case load at most), by the sizing ratios of the unit.
    const auto unit = [](const SystemsYear& y) -> const HvacSystem& {
        for (const HvacSystem& u : y.hvac.model.singleZone)
            if (u.name == "Lobby PSZ")
                return u;
        ADD_FAILURE() << "no Lobby PSZ";
        return y.hvac.model.singleZone.front();
    };
    const HvacSystem& ui = unit(yi);
    const HvacSystem& uo = unit(yo);
    EXPECT_LT(ui.coolingCoil.ratedCapacity, uo.coolingCoil.ratedCapacity);
    const auto heating = [](const HvacSystem& u) {
        return u.heatPumpHeating ? u.heatPump.supplementaryCapacity : u.heatingCoil.capacity;
    };
    EXPECT_GT(heating(ui) - heating(uo), 0.99 * 8000 * kBtuPerHour);
    // The other systems do not see them.
    for (std::size_t k = 0; k < ri.vav.size(); ++k)
        EXPECT_EQ(sum(ri.vav[k].zones[0].load), sum(ro.vav[k].zones[0].load));
}

// A desuperheater on the hot-water loop gives its heat to the coils' hot
// water ahead of the boiler: the plant is asked the rest, the boiler burns
// less, and the domestic hot water gets nothing from it.
TEST(RefrigerationRoad, ADesuperheaterOnTheHotWaterLoopOffsetsTheBoiler)
{
    const auto s = storeWith(rackWith({{"HW-LOOP      = \"DHW Loop\"", "HW-LOOP      = \"HW Loop\""}}));
    const auto d = storeWith(kRack);
    SystemsYear y, yd;
    ASSERT_NO_FATAL_FAILURE(systemsYear(s->dir.path(), s->file, s->building, y));
    ASSERT_NO_FATAL_FAILURE(systemsYear(d->dir.path(), d->file, d->building, yd));
    ASSERT_TRUE(y.hvac.model.refrigeration[0].desuperheater->toHotWaterLoop);
    EXPECT_FALSE(yd.hvac.model.refrigeration[0].desuperheater->toHotWaterLoop);
    const HvacRunResults r = simulateHvac(y.hvac.model, y.loads, y.weather);
    const HvacRunResults rd = simulateHvac(yd.hvac.model, yd.loads, yd.weather);
    const RefrigerationResults& f = r.refrigeration[0];
    for (std::size_t k = 0; k < 8760; ++k) {
        ASSERT_LE(f.reclaimed[k], r.hotWaterDemand[k] + 1e-6) << k;
        ASSERT_NEAR(r.plant.heatingDemand[k] - r.plant.loopLoss[k] + f.reclaimed[k], r.hotWaterDemand[k],
            1e-6 * (1 + r.hotWaterDemand[k]))
            << k;
    }
    EXPECT_GT(f.annualReclaimed, 0.0);
    EXPECT_LT(sum(r.plant.boilerFuel), sum(rd.plant.boilerFuel));
    // The water heater makes all the rooms' hot water itself.
    double drawn = 0;
    for (std::size_t k = 0; k < 8760; ++k)
        drawn += y.loads.gainElectricity[k].hotWater;
    const DomesticWaterResults& dhw = r.waterHeaters[0];
    EXPECT_NEAR(sum(dhw.heat) - sum(dhw.tankLoss), drawn, 1e-6 * drawn);
}

// The rack's energy on the meters its components name: the REFG-SYSTEM's
// meter takes its MT compressors and cases, the fan meter (named by the
// condenser and the LT compressors) the condenser's fan and the LT group's
// power; both are sub-meters of the building's, which still holds the
// building's whole use, end use by end use and hour by hour.
TEST(RefrigerationRoad, TheComponentsOwnMetersTakeTheirEnergy)
{
    const auto s = storeWith("\"Refg Meter\" = ELEC-METER\n   TYPE = BUILDING\n   ELEC-METER = \"Building Meter\" ..\n"
                             "\"Fan Meter\" = ELEC-METER\n   TYPE = BUILDING\n   ELEC-METER = \"Building Meter\" ..\n" +
        rackWith({{"MIN-COND-T   = 70 ..", "MIN-COND-T   = 70\n   ELEC-METER = \"Fan Meter\" .."},
            {"COMPRESSORS  = ( \"MT Comp\", \"LT Comp\" ) ..",
                "COMPRESSORS  = ( \"MT Comp\", \"LT Comp\" )\n   ELEC-METER = \"Refg Meter\" .."},
            {"ELEC-INPUT-RATIO = 0.8 ..", "ELEC-INPUT-RATIO = 0.8\n   ELEC-METER = \"Fan Meter\" .."}}));
    SystemsYear y;
    ASSERT_NO_FATAL_FAILURE(systemsYear(s->dir.path(), s->file, s->building, y));
    const StdHvac& h = y.hvac;
    const auto& meters = h.meterTree.meters;
    ASSERT_GE(meters.size(), 3u);
    EXPECT_EQ(meters[1].name, "Refg Meter");
    EXPECT_EQ(meters[2].name, "Fan Meter");
    const RefrigerationSystem& rack = h.model.refrigeration[0];
    EXPECT_EQ(rack.condenser.meter, 2);
    EXPECT_EQ(rack.compressors[0].meter, 1);
    EXPECT_EQ(rack.compressors[1].meter, 2);
    for (const RefrigerationCircuit& c : rack.circuits)
        EXPECT_EQ(c.meter, 1) << c.name;

    HvacRunResults r = simulateHvac(h.model, y.loads, y.weather);
    const RefrigerationResults& f = r.refrigeration[0];
    meterInternalGains(r.meters, y.loads);
    MeterTree tree = h.meterTree;
    refrigerationOnMeters(tree, h.model, r);
    const std::vector<MeterYear> years = bookMeters(tree, r.meters, s->building.building.year);
    const auto refg = std::size_t(EndUse::refrigeration), rejection = std::size_t(EndUse::heatRejection);
    const double mt = sum(f.groupPower[0]), lt = sum(f.groupPower[1]);
    EXPECT_NEAR(mt + lt, f.annualCompressor, 1e-6 * f.annualCompressor);
    EXPECT_NEAR(years[1].own[refg], mt + f.annualCaseElectric, 1e-6 * mt);
    EXPECT_NEAR(years[2].own[refg], lt, 1e-6 * lt);
    EXPECT_NEAR(years[2].own[rejection], f.annualCondenserFan, 1e-6 * f.annualCondenserFan);
    EXPECT_EQ(years[1].own[rejection], 0.0);
    for (std::size_t k = 0; k < 8760; ++k) {
        ASSERT_NEAR(years[1].hourly[k], f.groupPower[0][k] + f.caseElectric[k], 1e-6 * f.compressorPower[k]) << k;
        ASSERT_NEAR(years[2].hourly[k], f.groupPower[1][k] + f.condenserFan[k], 1e-6 * (1 + f.compressorPower[k])) << k;
    }
    // The master still holds the building: nothing lost, nothing twice.
    ASSERT_TRUE(years[0].master);
    double building = 0;
    for (int e = 0; e < kEndUses; ++e) {
        const double use = sum(r.meters.hourly(Fuel::electricity, EndUse(e)));
        building += use;
        EXPECT_NEAR(years[0].total[std::size_t(e)], use, 1e-6 * (1 + use)) << e;
    }
    EXPECT_NEAR(sum(years[0].hourly), building, 1e-6 * building);

    // The whole road lists the meters with the rack's energy on them.
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    const int result = Ostrel32_RunSimulation((s->dir.path().string() + "/").c_str(), "", "store.inp",
        (s->dir.path() / kWeather.filename()).string().c_str(), 1, nullptr);
    const std::string listing = talvane::testing::readFile(s->dir.path() / "store.SIM");
    ASSERT_EQ(result, OSTREL32_COMPLETED) << listing;
    const auto at = listing.find("ELEC-METER Fan Meter: ANNUAL USE ");
    ASSERT_NE(at, std::string::npos) << listing;
    const double listed = std::stod(listing.substr(at + 33));
    EXPECT_NEAR(listed, (lt + f.annualCondenserFan) / 1000.0, 0.01 * (lt + f.annualCondenserFan) / 1000.0 + 1.0);
}

// Process loads on the plant's loops and a recirculation loop on the
// domestic hot water, by hand:
// - the kitchen on the hot-water loop: 0.02 MBtu/h (5,861 W) plus 1 gpm
//   (6.309e-5 m3/s) taken at the loop's 180 F and returned at 160 F, 11.1 K:
//   2,926 W, on the occupancy schedule;
// - the walk-in's glycol on the chilled water: 0.01 MBtu/h (2,931 W) every
//   hour;
// - the sinks' recirculation, 2 gpm over a 10 F (5.6 K) drop: 2,926 W every
//   hour on the water heater.
// The plant's loops carry them with the coils' demand, and the machines are
// sized for them: nothing is unmet.
TEST(RefrigerationRoad, ProcessLoadsOnThePlantsLoops)
{
    const std::string processes =
        "\"Kitchen\" = PROCESS-LOAD\n   TYPE = PROCESS\n   CIRCULATION-LOOP = \"HW Loop\"\n"
        "   PROCESS-LOAD = 0.02\n   PROCESS-FLOW = 1\n   PROCESS-T = 160\n   PROCESS-SCH = \"Occ Sch\" ..\n"
        "\"Walk-in Glycol\" = PROCESS-LOAD\n   TYPE = PROCESS\n   CIRCULATION-LOOP = \"CHW Loop\"\n"
        "   PROCESS-LOAD = 0.01 ..\n"
        "\"Sinks\" = PROCESS-LOAD\n   TYPE = DOM-HOT-WATER\n   CIRCULATION-LOOP = \"DHW Loop\"\n"
        "   RECIRC-FLOW = 2 ..\n";
    const auto s = storeWith(std::string(kRack) + processes);
    const auto plain = storeWith(kRack);
    SystemsYear y, yp;
    ASSERT_NO_FATAL_FAILURE(systemsYear(s->dir.path(), s->file, s->building, y));
    ASSERT_NO_FATAL_FAILURE(systemsYear(plain->dir.path(), plain->file, plain->building, yp));
    const HvacModel& m = y.hvac.model;
    ASSERT_EQ(m.processHeating.size(), 8760u);
    ASSERT_EQ(m.processCooling.size(), 8760u);
    const double flowHeat = 1 * 6.30902e-5 * 998.2 * 4182 * 20 / 1.8;
    const double recirculation = 2 * 6.30902e-5 * 998.2 * 4182 * 10 / 1.8;
    EXPECT_NEAR(flowHeat, 2926, 1);
    // Thursday 2 January, 9-10 h (occupancy 0.9), and 2-3 h (0).
    EXPECT_NEAR(m.processHeating[24 + 9], 0.9 * (0.02e6 * kBtuPerHour + flowHeat), 1.0);
    EXPECT_NEAR(m.processHeating[24 + 2], 0.0, 1e-9);
    for (std::size_t k : {0u, 24u + 9, 5000u})
        EXPECT_NEAR(m.processCooling[k], 0.01e6 * kBtuPerHour, 0.01);
    // The recirculation's loss on the heater every hour.
    ASSERT_EQ(m.waterHeaters.size(), 1u);
    for (std::size_t k : {std::size_t(24 + 2), std::size_t(24 + 9), std::size_t(5000)})
        EXPECT_NEAR(m.waterHeaters[0].demand[k] - yp.hvac.model.waterHeaters[0].demand[k], recirculation, 0.5) << k;

    const HvacRunResults r = simulateHvac(m, y.loads, y.weather);
    for (std::size_t k = 0; k < 8760; ++k) {
        ASSERT_NEAR(r.plant.heatingDemand[k] - r.plant.loopLoss[k], r.hotWaterDemand[k] + m.processHeating[k],
            1e-6 * (1 + r.plant.heatingDemand[k]))
            << k;
        const double coils = k < r.chilledWaterDemand.size() ? r.chilledWaterDemand[k] : 0.0;
        ASSERT_NEAR(r.plant.coolingDemand[k] - r.plant.loopGain[k], coils + m.processCooling[k],
            1e-6 * (1 + r.plant.coolingDemand[k]))
            << k;
    }
    EXPECT_EQ(r.plant.unmetHours, 0);
    EXPECT_NEAR(sum(r.waterHeaters[0].unmet), 0.0, 1.0);
}

// A reference the data file holds to a component it does not have (a
// damaged or hand-made file) fails the run naming the component and keyword.
TEST(RefrigerationRoad, ABadReferenceInTheDataIsNamed)
{
    const auto s = storeWith(kRack);
    ASSERT_FALSE(s->bytes.empty());
    const stdfile::Section& section = s->file.plant.sections[stdfile::kRefrigerationSection];
    const std::size_t blocks = std::size_t(section.count), length = std::size_t(stdfile::refgblock::kWords);
    const std::size_t dataAt = s->file.records[section.dataRecord - 1].offset + 4;
    const auto wordOf = [&](std::int32_t command, int position) {
        for (std::size_t k = 0; k < blocks; ++k)
            if (section.data[k * length + 8] == command)
                return k * length + std::size_t(stdfile::refgblock::kFirstValueWord - 1 + position - 1);
        ADD_FAILURE() << command;
        return std::size_t(0);
    };
    const WeatherYear w = weatherIn(s->dir.path());
    const LoadsResults loads = simulateLoads(s->building.building, w);
    namespace P = bdl::Pos;
    const struct
    {
        std::int32_t command;
        int position;
        std::int32_t value;
        const char* named;
    } cases[] = {
        {bdl::Cmd::REFG_SYSTEM, P::REFG_SYSTEM::SUCTION_GROUPS + 1, 9,
            "REFG-SYSTEM Store Rack: SUCTION-GROUPS names SUCTION-GROUP 9"},
        {bdl::Cmd::REFG_SYSTEM, P::REFG_SYSTEM::CONDENSER, 3, "REFG-SYSTEM Store Rack: CONDENSER names CONDENSER 3"},
        {bdl::Cmd::REFG_SYSTEM, P::REFG_SYSTEM::CONDENSER, 0, "REFG-SYSTEM Store Rack: no CONDENSER"},
        {bdl::Cmd::SUCTION_GROUP, P::SUCTION_GROUP::REFG_CIRCUITS, 40,
            "SUCTION-GROUP MT Group: REFG-CIRCUITS names REFG-CIRCUIT 40"},
        {bdl::Cmd::REFG_SYSTEM, P::REFG_SYSTEM::COMPRESSORS, -2,
            "REFG-SYSTEM Store Rack: COMPRESSORS names COMPRESSOR -2"},
        {bdl::Cmd::COMPRESSOR, P::COMPRESSOR::SUCTION_GROUP, 7, "COMPRESSOR MT Comp: its SUCTION-GROUP"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = s->bytes;
        const std::size_t at = dataAt + 4 * wordOf(c.command, c.position);
        std::memcpy(bytes.data() + at, &c.value, 4);
        const stdfile::StdFile f = stdfile::decodeStdFile(bytes);
        const StdHvac h = hvacFromStd(f, s->building.building, loads, w);
        ASSERT_FALSE(h.ok()) << c.named;
        std::string said;
        for (const std::string& p : h.problems)
            said += p + "\n";
        EXPECT_NE(said.find(c.named), std::string::npos) << c.named << "\n" << said;
    }
}

// What the engine cannot run fails the run naming the component.
TEST(RefrigerationRoad, WhatTheEngineCannotRunIsNamed)
{
    const std::string rack = kRack;
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = rack;
        const auto at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        t.replace(at, from.size(), to);
        return t;
    };
    const struct
    {
        std::string input;
        const char* named; // in the processor's or the engine's message
    } cases[] = {
        {replaced("( \"MT Group\", \"LT Group\" )", "( \"MT Group\", \"XT Group\" )"), "XT Group"},
        {replaced("MIN-COND-T   = 70 ..", "MIN-COND-T   = 70\n   CW-LOOP      = \"HW Loop\" .."),
            "CONDENSER Rack Condenser: its CW-LOOP is not a condenser-water (CW) loop"},
        {replaced("\"Dairy\" = REFG-CIRCUIT\n",
             "\"Sub\" = SUBCOOLER ..\n\"Dairy\" = REFG-CIRCUIT\n   SUBCOOLER = \"Sub\"\n"),
            "SUBCOOLER Sub: no CW-LOOP given, and the CONDENSER of REFG-SYSTEM Store Rack is air-cooled"},
        {replaced("\"Dairy\" = REFG-CIRCUIT\n",
             "\"Sub\" = SUBCOOLER\n   CW-LOOP = \"CHW Loop\" ..\n\"Dairy\" = REFG-CIRCUIT\n   SUBCOOLER = \"Sub\"\n"),
            "SUBCOOLER Sub: its CW-LOOP is not a condenser-water (CW) loop"},
        {replaced("HW-LOOP      = \"DHW Loop\"", "HW-LOOP      = \"CW Loop\""),
            "DESUPERHEATER Rack DSH: its HW-LOOP only cools"},
        {rack +
                "\"Kitchen\" = PROCESS-LOAD\n   TYPE = PROCESS\n   CIRCULATION-LOOP = \"CW Loop\"\n"
                "   PROCESS-FLOW = 3\n   PROCESS-T = 80 ..\n",
            "PROCESS-LOAD Kitchen: its PROCESS-FLOW returns to the condenser-water (CW) loop at a PROCESS-T not above"},
        {rack +
                "\"Kitchen\" = PROCESS-LOAD\n   TYPE = PROCESS\n   CIRCULATION-LOOP = \"CW Loop\"\n"
                "   PROCESS-LOAD = 0.01\n   RECIRC-FLOW = 2 ..\n",
            "PROCESS-LOAD Kitchen: RECIRC-FLOW circulates hot water"},
        {rack + "\"Sinks\" = PROCESS-LOAD\n   TYPE = DOM-HOT-WATER\n   CIRCULATION-LOOP = \"CHW Loop\" ..\n",
            "PROCESS-LOAD Sinks: a DOM-HOT-WATER load draws hot water"},
        {rack + "\"Spare\" = REFG-CIRCUIT\n   CASE-LOAD = 1000 ..\n", "REFG-CIRCUIT Spare belongs to no REFG-SYSTEM"},
        {replaced("\"LT Comp\" = COMPRESSOR\n   SUCTION-GROUP = \"LT Group\"",
             "\"LT Comp\" = COMPRESSOR\n   SUCTION-GROUP = \"Spare Group\""),
            "COMPRESSOR LT Comp: its SUCTION-GROUP"},
    };
    for (const auto& c : cases) {
        std::string input = c.input;
        if (input.find("Spare Group") != std::string::npos)
            input = "\"Spare Group\" = SUCTION-GROUP\n   SUCTION-T = 0 ..\n" + input;
        talvane::testing::TempDir dir("supermarket-refused");
        parsek::test::copyTestData("reference", dir.path());
        std::ofstream(dir.path() / "store.inp")
            << supermarket(dir.path(), input, input.find("ZONE =") != std::string::npos);
        fs::copy_file(kWeather, dir.path() / kWeather.filename());
        // Either the processor refuses the input (no data file) or the
        // engine refuses the run.
        if (!readBdl(dir.path(), "store.inp", false).empty()) {
            ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
            const int result = Ostrel32_RunSimulation((dir.path().string() + "/").c_str(), "", "store.inp",
                (dir.path() / kWeather.filename()).string().c_str(), 1, nullptr);
            EXPECT_NE(result, OSTREL32_COMPLETED) << c.named;
        }
        std::string said;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().extension() != ".inp" && e.path().extension() != ".inc" && e.path().extension() != ".epw")
                said += talvane::testing::readFile(e.path());
        EXPECT_NE(said.find(c.named), std::string::npos) << c.named;
    }
}

} // namespace
} // namespace zefsim::engine
