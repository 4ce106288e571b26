// The reference office (two packaged single-zone systems, a VAV system with
// hot-water reheat on a boiler and a chilled-water loop with its tower,
// meters, an electric and a gas rate) read by the processor's READ_BDL, its
// systems, plant and rates translated from the simulation data file, a year
// simulated with the Boston weather, and the results read back through
// Tallex.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

#include "Ostrel32.h"
#include "Parsek32.h"
#include "ResultFileWriter.h"
#include "RoadSupport.h"
#include "Tallex.h"
#include "TestSupport.h"
#include "common/testing/TempDir.h"
#include "engine/EconomicsReports.h"
#include "engine/HvacRun.h"
#include "engine/Loads.h"
#include "engine/LoadsReports.h"
#include "engine/Psychrometrics.h"
#include "engine/Shading.h"
#include "engine/StdBuilding.h"
#include "engine/StdSystems.h"
#include "engine/SubMeters.h"
#include "engine/SystemReports.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {
namespace {

namespace fs = std::filesystem;

using namespace talvane::road;

// A schedule on at every hour of the year, "On Sch".
const std::string kOnSchedule =
    "\"On Day\" = DAY-SCHEDULE-QV\n   TYPE = FRACTION\n   VALUES = ( 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,\n"
    "              1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 ) ..\n"
    "\"On Week\" = WEEK-SCHEDULE-QV\n   TYPE = FRACTION\n   DAY-SCHEDULES = ( \"On Day\", \"On Day\", \"On Day\", "
    "\"On Day\", \"On Day\",\n      \"On Day\", \"On Day\", \"On Day\", \"On Day\", \"On Day\" ) ..\n"
    "\"On Sch\" = SCHEDULE TYPE = FRACTION\n   THRU DEC 31 \"On Week\" ..\n";

class ReferenceOffice : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        dir_ = new talvane::testing::TempDir("reference-office");
        parsek::test::copyTestData("reference", dir_->path());
        bytes_ = new std::vector<std::uint8_t>(readBdl(dir_->path(), "reference.inp"));
        data_ = new stdfile::StdFile(stdfile::decodeStdFile(*bytes_));
    }
    static void TearDownTestSuite()
    {
        delete data_;
        delete bytes_;
        delete dir_;
    }
    static const stdfile::StdFile& data() { return *data_; }
    // The weather, read from a copy in the project folder (its cache is kept
    // beside it), at the office's site as the program's run places it.
    static WeatherYear weather() { return weatherAt(dir_->path(), buildingFromStd(data()).building); }
    static fs::path folder() { return dir_->path(); }

    static talvane::testing::TempDir* dir_;
    static std::vector<std::uint8_t>* bytes_;
    static stdfile::StdFile* data_;
};
talvane::testing::TempDir* ReferenceOffice::dir_ = nullptr;
std::vector<std::uint8_t>* ReferenceOffice::bytes_ = nullptr;
stdfile::StdFile* ReferenceOffice::data_ = nullptr;

// A rate on the case meter at 0.10 a kWh, written ahead of the gas rate.
const std::string kCaseRate = "\"Case Rate\" = UTILITY-RATE\n   TYPE         = ELECTRICITY\n"
                              "   ELEC-METERS  = ( \"Case Meter\" )\n   ENERGY-CHG   = 0.1 ..\n";

// An edited office read, translated and its loads and systems' input made
// for a year in Boston.
struct YearRun
{
    stdfile::StdFile file;
    StdTranslation building;
    WeatherYear weather;
    LoadsResults loads;
    StdHvac hvac;
};

// `text` written as `name`.inp in `dir` and taken through READ_BDL, the
// translation and a year of loads into `out`; a failure at the first step
// that does not succeed.
void runYear(const fs::path& dir, const std::string& name, const std::string& text, YearRun& out)
{
    std::ofstream(dir / (name + ".inp")) << text;
    const auto bytes = readBdl(dir, name + ".inp");
    ASSERT_FALSE(bytes.empty()) << talvane::testing::readFile(dir / (name + ".BDL"));
    out.file = stdfile::decodeStdFile(bytes);
    out.building = buildingFromStd(out.file);
    ASSERT_TRUE(out.building.ok()) << out.building.problems.front();
    out.weather = ReferenceOffice::weather();
    out.loads = simulateLoads(out.building.building, out.weather);
    out.hvac = hvacFromStd(out.file, out.building.building, out.loads, out.weather);
    ASSERT_TRUE(out.hvac.ok()) << out.hvac.problems.front();
}

// Loads of a known size on every space, to see the sizes the translation gives.
LoadsResults flatLoads(const Building& b, double cooling, double heating)
{
    LoadsResults r;
    for (const Space& s : b.spaces) {
        SpaceResults& sr = r.spaces.emplace_back();
        sr.name = s.name;
        sr.airTemperature.assign(8760, 22.0);
        sr.coolingLoad.assign(8760, 0.0);
        sr.heatingLoad.assign(8760, 0.0);
        for (std::size_t h = 0; h < 8760; ++h)
            (h % 24 < 12 ? sr.coolingLoad : sr.heatingLoad).put(h, h % 24 < 12 ? cooling : heating);
        sr.peakCooling = cooling;
        sr.peakHeating = heating;
    }
    return r;
}

TEST_F(ReferenceOffice, SystemsPlantAndRatesComeFromTheDataFile)
{
    ASSERT_TRUE(data().loads.complete());
    EXPECT_TRUE(hasSimulatedSystems(data()));
    EXPECT_TRUE(unsupportedSystemLines(data()).empty());
    const StdTranslation t = buildingFromStd(data());
    ASSERT_EQ(t.building.spaces.size(), 4u);
    const WeatherYear weather = ReferenceOffice::weather();
    const StdHvac h = hvacFromStd(data(), t.building, flatLoads(t.building, 5000.0, 4000.0), weather);
    for (const std::string& p : h.problems)
        ADD_FAILURE() << p;

    ASSERT_EQ(h.model.singleZone.size(), 2u);
    std::set<std::size_t> served;
    for (const HvacSystem& s : h.model.singleZone) {
        EXPECT_EQ(s.type, int(SystemType::PSZ)) << s.name;
        served.insert(s.zone);
        // Sized from the peak: at least the flow that meets 5 kW at the supply temperature.
        EXPECT_GT(s.supplyFlow, 5000.0 / (1.2 * 1006.0 * 15.0)) << s.name;
        EXPECT_GT(s.coolingCoil.ratedCapacity, 5000.0) << s.name;
    }
    ASSERT_EQ(h.model.vav.size(), 1u);
    const VavSystem& vav = h.model.vav.front();
    EXPECT_EQ(vav.type, int(SystemType::VAVS));
    ASSERT_EQ(vav.zones.size(), 2u);
    for (const VavZone& z : vav.zones) {
        served.insert(z.zone);
        EXPECT_EQ(z.reheat.source, HeatingSource::hotWater);
        EXPECT_GT(z.reheat.capacity, 4000.0);
    }
    EXPECT_EQ(served.size(), 4u); // every space on its own system
    EXPECT_GT(vav.chilledWaterCapacity, 10000.0);

    const CentralPlant& p = h.model.plant;
    ASSERT_EQ(p.chillers.size(), 1u);
    ASSERT_EQ(p.boilers.size(), 1u);
    EXPECT_GE(p.chillers.front().referenceCapacity, vav.chilledWaterCapacity);
    EXPECT_GT(p.boilers.front().capacity, 0.0);
    EXPECT_GT(p.tower.designHeat, p.chillers.front().referenceCapacity);
    // Every loop has its pump, sized on the loop's machines.
    for (const Pump* pump : {&p.hotWaterPump, &p.chilledWaterPump, &p.condenserPump}) {
        EXPECT_GT(pump->head, 0.0) << pump->name;
        EXPECT_GT(pump->designFlow, 0.0) << pump->name;
    }

    ASSERT_EQ(h.rates.size(), 2u);
    const UtilityRate& elec = h.rates[0].rate;
    EXPECT_EQ(h.rates[0].fuel, Fuel::electricity);
    EXPECT_FLOAT_EQ(elec.demandCharge, 9.5);
    ASSERT_EQ(elec.ratchets.size(), 1u);
    EXPECT_FLOAT_EQ(elec.ratchets.front().fraction, 0.8);
    ASSERT_EQ(elec.blockCharges.size(), 1u);
    const BlockCharge& bc = elec.blockCharges.front();
    EXPECT_TRUE(bc.cumulative);
    ASSERT_EQ(bc.runs.size(), 1u);
    EXPECT_EQ(bc.runs[0].type, BlockType::energy);
    EXPECT_EQ(bc.runs[0].sizes, (std::vector<double>{1000, 5000, 20000}));
    ASSERT_EQ(bc.runs[0].costs.size(), 3u);
    EXPECT_FLOAT_EQ(bc.runs[0].costs[2], 0.08f);
    EXPECT_EQ(h.rates[1].fuel, Fuel::naturalGas);
    EXPECT_FLOAT_EQ(h.rates[1].rate.energyCharge, 0.9);
}

TEST_F(ReferenceOffice, ASystemTypeNotSimulatedIsNamed)
{
    std::vector<std::uint8_t> bytes = *bytes_;
    stdfile::StdFile f = stdfile::decodeStdFile(bytes);
    // Make the first system a system of a reserved type (TYPE stands in word 21).
    ASSERT_GT(f.systems.sections.size(), std::size_t(stdfile::kSystems));
    const stdfile::Section& s = f.systems.sections[stdfile::kSystems];
    ASSERT_GT(s.data.size(), 20u); // a data file was written
    auto& word = const_cast<std::int32_t&>(s.data[20]);
    word = 10; // a code the dictionary reserves
    const auto lines = unsupportedSystemLines(f);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("TYPE *SYS-10"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("no such system type runs"), std::string::npos) << lines[0];
    const StdTranslation t = buildingFromStd(f);
    EXPECT_TRUE(std::ranges::any_of(
        t.problems, [](const std::string& p) { return p.find("TYPE *SYS-10") != std::string::npos; }));
}

// The reference office with its energy block charge on the schedule "Peak
// Hours" (flag 1), whose THRU ranges `ranges` give, read by READ_BDL; its
// systems, plant and rates.
StdHvac withPeakHoursCharge(const fs::path& dir, const std::string& ranges)
{
    std::string text = copyReference(dir);
    const std::string week = "\"Occ Week\" = WEEK-SCHEDULE-QV";
    const std::string peak = "\"Peak WD\" = DAY-SCHEDULE-QV\n   TYPE = FRACTION\n"
                             "   VALUES = ( 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1,\n"
                             "              1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0 ) ..\n"
                             "\"Peak Week\" = WEEK-SCHEDULE-QV\n   TYPE = FRACTION\n"
                             "   DAY-SCHEDULES = ( \"Peak WD\", \"Peak WD\", \"Peak WD\", \"Peak WD\", \"Peak WD\",\n"
                             "      \"Occ WE\", \"Occ WE\", \"Occ WE\", \"Peak WD\", \"Peak WD\" ) ..\n"
                             "\"Peak Hours\" = SCHEDULE TYPE = FRACTION\n   " +
        ranges + " ..\n";
    EXPECT_NE(text.find(week), std::string::npos);
    text.insert(text.find(week), peak);
    const std::string blocks = "   BLOCKS-ARE   = CUMULATIVE";
    EXPECT_NE(text.find(blocks), std::string::npos);
    text.insert(text.find(blocks), "   BLOCK-SCH    = \"Peak Hours\"\n   SCH-FLAG     = 1\n");
    std::ofstream(dir / "tou.inp") << text;
    const auto bytes = readBdl(dir, "tou.inp");
    EXPECT_FALSE(bytes.empty()) << talvane::testing::readFile(dir / "tou.BDL");
    const stdfile::StdFile f = stdfile::decodeStdFile(bytes);
    const StdTranslation t = buildingFromStd(f);
    return hvacFromStd(f, t.building, flatLoads(t.building, 5000.0, 4000.0), ReferenceOffice::weather());
}

// A time-of-use block charge: its BLOCK-SCH read from the economics data as
// the week its hours follow.
TEST_F(ReferenceOffice, TimeOfUseBlockChargeReadsItsSchedule)
{
    talvane::testing::TempDir dir("reference-tou");
    const StdHvac h = withPeakHoursCharge(dir.path(), "THRU DEC 31 \"Peak Week\"");
    for (const std::string& p : h.problems)
        ADD_FAILURE() << p;
    EXPECT_TRUE(h.unpricedRates.empty());
    ASSERT_EQ(h.rates.size(), 2u);
    ASSERT_EQ(h.rates[0].rate.blockCharges.size(), 1u);
    const BlockCharge& bc = h.rates[0].rate.blockCharges.front();
    ASSERT_TRUE(bc.schedule.has_value());
    EXPECT_EQ(bc.flag, 1.0);
    EXPECT_EQ(bc.schedule->at(0, 1, 10), 1.0); // Monday 9-10
    EXPECT_EQ(bc.schedule->at(0, 1, 20), 0.0); // Monday evening
    EXPECT_EQ(bc.schedule->at(0, 0, 10), 0.0); // Sunday
    EXPECT_FALSE(bc.seasonLinked);
}

// Seasons: a schedule whose week changes within the year is read range by
// range, each week in force through its THRU date, and its rate is priced.
TEST_F(ReferenceOffice, SeasonalBlockChargeReadsEachSeasonsWeek)
{
    talvane::testing::TempDir dir("reference-season");
    const StdHvac h = withPeakHoursCharge(dir.path(), "THRU MAY 31 \"Occ Week\" THRU DEC 31 \"Peak Week\"");
    EXPECT_TRUE(h.ok()) << h.problems.front();
    EXPECT_TRUE(h.unpricedRates.empty()) << h.unpricedRates.front();
    ASSERT_EQ(h.rates.size(), 2u);
    ASSERT_EQ(h.rates[0].rate.blockCharges.size(), 1u);
    const BlockCharge& bc = h.rates[0].rate.blockCharges.front();
    ASSERT_TRUE(bc.schedule.has_value());
    ASSERT_EQ(bc.schedule->weeks.size(), 2u);
    EXPECT_EQ(bc.schedule->weeks[0].lastDay, 151); // 31 May
    EXPECT_EQ(bc.schedule->weeks[1].lastDay, 365);
    EXPECT_EQ(bc.schedule->at(151, 1, 20), 0.0); // 1 June, a Monday-kind evening: the peak week's 0
    EXPECT_EQ(bc.schedule->at(151, 1, 10), 1.0);
}

// The annual figures of a run's result files read back through Tallex:
// site energy by end use, peak demand, the bills; printed for the record.
struct AnnualFigures
{
    double electricKwh = 0, peakKw = 0, gasKwh = 0, electricBill = 0, gasBill = 0, eui = 0; // kWh/m2
    std::array<float, 13> electricUse{}; // kWh by end use, then the total
    std::array<float, 13> gasUse{}; // Btu by end use, then the total
};

AnnualFigures readAnnual(const std::string& base, double floorArea)
{
    AnnualFigures a;
    EXPECT_EQ(TLX_LoadNHKData(base.c_str()), 0);
    auto result = [&](int id, const char* component = nullptr) {
        float v = 0;
        EXPECT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), id, &v, 1, component, nullptr), 1) << id;
        return double(v);
    };
    constexpr double kKwhPerBtu = 0.29307107e-3;
    a.electricKwh = result(2305001);
    a.peakKw = result(2305002);
    const double gasBtu = result(2306001);
    a.gasKwh = gasBtu * kKwhPerBtu;
    // Table 2 of each fuel: the annual use of the 12 end uses and the total.
    std::array<float, 13> elecUse{}, gasUse{};
    EXPECT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 2305005, elecUse.data(), 13, nullptr, nullptr), 13);
    EXPECT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 2306005, gasUse.data(), 13, nullptr, nullptr), 13);
    a.electricUse = elecUse;
    a.gasUse = gasUse;
    a.eui = (a.electricKwh + a.gasKwh) / floorArea;
    std::printf("reference office, Boston: floor %.1f m2, electricity %.0f kWh (peak %.1f kW), gas %.0f kWh\n",
        floorArea, a.electricKwh, a.peakKw, a.gasKwh);
    static const char* const uses[] = {"area lights", "task lights", "misc equipment", "space heating", "space cooling",
        "heat rejection", "pumps & aux", "fans", "refrigeration", "hp supplemental", "domestic hot water", "exterior"};
    for (int u = 0; u < kEndUses; ++u)
        std::printf("  %-20s %10.0f kWh elec %10.0f kWh gas\n", uses[u], elecUse[std::size_t(u)],
            gasUse[std::size_t(u)] * kKwhPerBtu);
    std::printf("  site EUI %.1f kWh/m2 = %.1f kBtu/ft2\n", a.eui, a.eui * 0.31700);
    EXPECT_NEAR(std::accumulate(elecUse.begin(), elecUse.begin() + kEndUses, 0.0), a.electricKwh, 1e-3 * a.electricKwh);
    EXPECT_NEAR(elecUse[12], a.electricKwh, 1e-3 * a.electricKwh);
    EXPECT_NEAR(gasUse[12], gasBtu, 1e-3 * gasBtu);
    a.electricBill = result(3005013, "Electric Rate");
    a.gasBill = result(3005013, "Gas Rate");
    std::printf("  electric bill %.2f, gas bill %.2f\n", a.electricBill, a.gasBill);
    return a;
}

double floorArea(const Building& b)
{
    double area = 0;
    for (const Space& s : b.spaces)
        area += s.floorArea;
    return area;
}

// The loads part takes the whole office: its holidays, doors, interior
// wall, shading-coefficient glass and scheduled gains.
TEST_F(ReferenceOffice, TheLoadsPartTakesTheWholeOffice)
{
    const StdTranslation t = buildingFromStd(data());
    for (const std::string& p : t.problems)
        ADD_FAILURE() << p;
    ASSERT_EQ(t.building.spaces.size(), 4u);
    EXPECT_EQ(t.building.holidays, officialUsHolidays(2025));
    // The site as the input gives it (40 N, 105 W, 7 h behind Greenwich, 5,300 ft).
    ASSERT_TRUE(t.building.site.latitude && t.building.site.longitude);
    ASSERT_TRUE(t.building.site.timeZone && t.building.site.elevation);
    EXPECT_DOUBLE_EQ(*t.building.site.latitude, 40.0);
    EXPECT_DOUBLE_EQ(*t.building.site.longitude, -105.0);
    EXPECT_DOUBLE_EQ(*t.building.site.timeZone, -7.0);
    EXPECT_NEAR(*t.building.site.elevation, 5300 * 0.3048, 1e-3);
    const Space& office1 = t.building.spaces[0];
    const Space& lobby = t.building.spaces[1];
    // Office 1: south wall less its 3 x 7 ft door, the door in the wall's plane.
    const auto surface = [](const Space& s, const std::string& name) {
        const auto it = std::ranges::find(s.surfaces, name, &Surface::name);
        EXPECT_NE(it, s.surfaces.end()) << name;
        return it == s.surfaces.end() ? Surface{} : *it;
    };
    const Surface south = surface(office1, "Office 1 South"), door = surface(office1, "Office 1 Door");
    EXPECT_NEAR(door.area, 21 * 0.09290304, 1e-4);
    EXPECT_NEAR(south.area + door.area, 400 * 0.09290304, 1e-3);
    EXPECT_NEAR(door.azimuth, south.azimuth, 1e-6);
    EXPECT_NEAR(door.tilt, 90.0, 1e-3);
    // The partition: a surface of each space facing the other.
    const Surface partition = surface(lobby, "Lobby Office 1");
    EXPECT_EQ(partition.boundary, Boundary::adjacentSpace);
    EXPECT_EQ(partition.adjacentSpace, 0u);
    EXPECT_NEAR(partition.area, 300 * 0.09290304, 1e-3);
    const Surface mirror = surface(office1, "Lobby Office 1 (from Lobby)");
    EXPECT_EQ(mirror.adjacentSpace, 1u);
    // The conference room's glass: by its shading coefficient and U-value.
    const Space& conference = t.building.spaces[3];
    ASSERT_EQ(conference.windows.size(), 1u);
    EXPECT_NEAR(conference.windows[0].glass.shadingCoefficient, 0.94, 1e-6);
    EXPECT_NEAR(conference.windows[0].glass.uValue, 1.03 * 5.678263, 1e-4);
    // Every gain on its schedule: on a Sunday night no people, the lights'
    // and the equipment's base.
    for (const Space& s : t.building.spaces)
        for (const InternalGain& g : s.gains) {
            const double night = g.name == "people" ? 0.0 : g.name == "lights" ? 0.05 : 0.4;
            EXPECT_NEAR(g.schedule.at(1, 0, 3), night, 1e-6) << s.name << " " << g.name;
            EXPECT_GT(g.schedule.at(1, 1, 10), 0.5) << s.name << " " << g.name;
        }
}

// A year of the office with the Boston weather: the loads of its spaces,
// then the systems, plant, meters and rates, the result files written and
// read back.
TEST_F(ReferenceOffice, AYearInBostonBalancesAndReadsBack)
{
    StdTranslation t = buildingFromStd(data());
    ASSERT_TRUE(t.ok()) << t.problems.front();
    const WeatherYear weather = ReferenceOffice::weather();
    const LoadsResults loads = simulateLoads(t.building, weather);
    // The loads part's own balance of each space over the year.
    for (const SpaceResults& s : loads.spaces)
        EXPECT_LT(std::abs(s.balance.residual()), 0.01 * s.balance.grossFlow()) << s.name;
    const StdHvac hvac = hvacFromStd(data(), t.building, loads, weather);
    ASSERT_TRUE(hvac.ok()) << hvac.problems.front();
    const HvacRunResults r = simulateHvac(hvac.model, loads, weather);

    // Per hour: zone load met + unmet = zone load; coil net cooling = load
    // met + outside air + fan heat.
    for (const SystemResults& s : r.singleZone)
        for (std::size_t h = 0; h < 8760; ++h) {
            ASSERT_NEAR(s.zoneLoadMet[h] + s.unmet[h], s.zoneLoad[h], 1e-6 * (1 + std::abs(s.zoneLoad[h]))) << s.name;
            ASSERT_NEAR(s.coolingCoil[h] - s.heatingCoil[h], s.zoneLoadMet[h] + s.outsideAirLoad[h] + s.fanHeat[h],
                1e-6 * (1 + std::abs(s.zoneLoad[h])))
                << s.name << " hour " << h;
        }
    for (const VavResults& v : r.vav)
        for (const VavZoneResults& z : v.zones)
            for (std::size_t h = 0; h < 8760; ++h)
                ASSERT_NEAR(z.airCooling[h] - z.reheat[h] + z.unmet[h], z.load[h], 1e-6 * (1 + std::abs(z.load[h])));
    // Over the year: the plant's energy is the coils' demand (delivered + unmet) within 0.1 %.
    const double chw = std::accumulate(r.chilledWaterDemand.begin(), r.chilledWaterDemand.end(), 0.0);
    const double hw = std::accumulate(r.hotWaterDemand.begin(), r.hotWaterDemand.end(), 0.0);
    const auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    EXPECT_GT(chw, 0.0);
    EXPECT_GT(hw, 0.0);
    EXPECT_NEAR(sum(r.plant.coolingDelivered) + sum(r.plant.coolingUnmet), chw, 1e-3 * chw);
    EXPECT_NEAR(sum(r.plant.heatingDelivered) + sum(r.plant.heatingUnmet), hw, 1e-3 * hw);
    EXPECT_LT(sum(r.plant.coolingUnmet), 1e-3 * chw);
    EXPECT_LT(sum(r.plant.heatingUnmet), 1e-3 * hw);

    // The result files through the run's own step, read back through Tallex.
    ResultFileSet files;
    Listing listing("reference office");
    const std::string base = (folder() / "boston").string();
    const auto failed = addStdHvacRun(data(), t.building, loads, weather, base, files, listing);
    ASSERT_TRUE(failed.empty()) << failed.front();
    std::string error;
    ASSERT_TRUE(files.commit(error)) << error;
    const AnnualFigures a = readAnnual(base, floorArea(t.building));
    EXPECT_GT(a.peakKw, 0.0);
    EXPECT_GT(a.electricBill, 0.0);
    EXPECT_GT(a.gasBill, 0.0);
    // A plausible office: between 50 and 600 kWh/m2 a year.
    EXPECT_GT(a.eui, 50.0);
    EXPECT_LT(a.eui, 600.0);

    // The plant reports through Tallex: the chiller's year of cooling and the
    // plant's unmet cooling make what the coils took; the loops carry the
    // coils' demand; the boiler delivered the heating met.
    const auto plant = [&](int id, const char* component) {
        float v = -1;
        EXPECT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), id, &v, 1, component, nullptr), 1) << id;
        return double(v);
    };
    const double chwKwh = chw / 1e3, hwKwh = hw / 1e3;
    EXPECT_NEAR(plant(2318007, "Chiller 1") + sum(r.plant.coolingUnmet) / 1e3, chwKwh, 1e-3 * chwKwh);
    EXPECT_NEAR(plant(2318008, "Chiller 1"), sum(r.plant.chillerPower) / 1e3, 1e-3 * sum(r.plant.chillerPower) / 1e3);
    EXPECT_GT(plant(2318003, "Chiller 1"), 0.0);
    EXPECT_NEAR(plant(2317005, "CHW Loop"), chwKwh, 1e-3 * chwKwh);
    EXPECT_NEAR(plant(2317006, "HW Loop"), hwKwh, 1e-3 * hwKwh);
    EXPECT_NEAR(plant(2315008, "Boiler 1"), sum(r.plant.heatingDelivered) / 1e3, 1e-3 * hwKwh);
    EXPECT_LT(plant(2315003, "Boiler 1"), 0.0); // heating capacity, negative
    EXPECT_GT(plant(2401005, "CHW Pump"), 0.0);
    EXPECT_NEAR(plant(2401027, "Tower 1"), sum(r.plant.condenserHeat) / 1e3, 1e-3 * sum(r.plant.condenserHeat) / 1e3);
    // Source energy: site electricity x 2.80 and gas x 1.05, per square foot.
    const double gasBtu = a.gasKwh / 0.29307107e-3;
    const double source = a.electricKwh * 3412.141633 * 2.80 + gasBtu * 1.05;
    EXPECT_NEAR(plant(2001004, nullptr), source, 1e-4 * source);
    const double intensity = source / (floorArea(t.building) / (0.3048 * 0.3048));
    EXPECT_NEAR(plant(2001005, nullptr), intensity, 1e-4 * intensity);
    // The peak cooling coil load, kBtu/h, as large as any hour of the chilled water asked.
    EXPECT_GE(plant(2104004, nullptr) * 1e3 / 3.412141633,
        *std::max_element(r.chilledWaterDemand.begin(), r.chilledWaterDemand.end()) * 0.999);
}

// The meters of the input with loads of their own, through READ_BDL: the
// master meter's exterior lights (4 kW all year), a sub-meter (times 2) with
// 1.5 kW of refrigerated display. Each goes on its end use; the master meter
// is the building, end use by end use; the listing names each meter's year.
TEST_F(ReferenceOffice, MetersCarryTheirOwnLoadsAndAddUpToTheBuilding)
{
    talvane::testing::TempDir dir("reference-meters");
    std::string text = copyReference(dir.path());
    const std::string week = "\"Occ Week\" = WEEK-SCHEDULE-QV";
    ASSERT_NE(text.find(week), std::string::npos);
    text.insert(text.find(week), kOnSchedule);
    const std::string meter = "\"Building Meter\" = ELEC-METER\n   TYPE         = UTILITY ..";
    ASSERT_NE(text.find(meter), std::string::npos);
    text.replace(text.find(meter), meter.size(),
        "\"Building Meter\" = ELEC-METER\n   TYPE         = UTILITY\n   EXTERIOR-POWER = 4\n"
        "   EXTERIOR-SCH = \"On Sch\" ..\n"
        "\"Case Meter\" = ELEC-METER\n   TYPE         = BUILDING\n   ELEC-METER   = \"Building Meter\"\n"
        "   METER-MULTIPLIER = 2\n   INTERIOR-POWER = ( 1.5 )\n   INTERIOR-SCH = ( \"On Sch\" )\n"
        "   INTERIOR-EU  = ( REFRIG-DISPLAY ) ..");
    const std::string gasRate = "\"Gas Rate\" = UTILITY-RATE";
    ASSERT_NE(text.find(gasRate), std::string::npos);
    text.insert(text.find(gasRate), kCaseRate);
    YearRun y;
    ASSERT_NO_FATAL_FAILURE(runYear(dir.path(), "meters", text, y));
    const StdTranslation& t = y.building;
    const WeatherYear& weather = y.weather;
    const LoadsResults& loads = y.loads;
    const StdHvac& hvac = y.hvac;
    ASSERT_EQ(hvac.meterTree.meters.size(), 3u); // the two ELEC-METERs and the FUEL-METER
    EXPECT_EQ(hvac.meterTree.master[0], 0);
    EXPECT_EQ(hvac.meterTree.meters[1].parent, 0); // its ELEC-METER keyword names the master
    EXPECT_EQ(hvac.meterTree.meters[1].multiplier, 2.0);
    HvacRunResults r = simulateHvac(hvac.model, loads, weather);
    meterInternalGains(r.meters, loads);
    const std::vector<MeterYear> years = bookMeters(hvac.meterTree, r.meters, t.building.year, t.building.holidays);
    const FuelSummary e = r.meters.summary(Fuel::electricity);
    EXPECT_NEAR(e.annual[std::size_t(EndUse::exterior)], 4.0 * 8760, 1e-6);
    EXPECT_NEAR(e.annual[std::size_t(EndUse::refrigeration)], 1.5 * 2 * 8760, 1e-6);
    EXPECT_NEAR(years[1].total[std::size_t(EndUse::refrigeration)] / 1e3, 1.5 * 2 * 8760, 1e-6);
    for (int u = 0; u < kEndUses; ++u)
        EXPECT_NEAR(
            years[0].total[std::size_t(u)] / 1e3, e.annual[std::size_t(u)], 1e-6 * (1 + e.annual[std::size_t(u)]))
            << u;
    // A rate prices the meters it names: the case meter's 26280 kWh at 0.10;
    // the rate on the master meter prices the whole building.
    ASSERT_EQ(hvac.rates.size(), 3u);
    const Pricing p = priceRates(hvac.rates, r.meters, t.building.year, t.building.holidays, years);
    ASSERT_EQ(p.priced.size(), 3u) << (p.listing.empty() ? "" : p.listing.front());
    EXPECT_EQ(p.priced[1].rate->name, "Case Rate");
    EXPECT_NEAR(p.priced[1].bill.total, 0.1 * 1.5 * 2 * 8760, 1e-3); // the charge is single precision
    std::vector<RateOnMeter> whole = {hvac.rates[0]};
    whole[0].meters.clear();
    EXPECT_NEAR(p.priced[0].bill.total,
        priceRates(whole, r.meters, t.building.year, t.building.holidays).priced.at(0).bill.total, 1e-6);
    EXPECT_TRUE(p.listing.empty()) << p.listing.front();
}

// Three levels of meters of each fuel through READ_BDL, the engine and
// Tallex: a middle meter's METER-MULTIPLIER scales what its sub-meter
// carries (the case meter's 1.5 kW x 2 x 3, the gas leaf's 0.01 MBtu/h x 2),
// a rate on the leaf bills the scaled energy, and the master meters are still
// the building, end use by end use.
TEST_F(ReferenceOffice, MiddleMeterMultipliersScaleTheirSubMeters)
{
    talvane::testing::TempDir dir("reference-meter-tree");
    std::string text = copyReference(dir.path());
    const std::string week = "\"Occ Week\" = WEEK-SCHEDULE-QV";
    ASSERT_NE(text.find(week), std::string::npos);
    text.insert(text.find(week), kOnSchedule);
    // The leaves come ahead of their middle meters: the parents are named,
    // not taken from the order.
    const std::string meters = "\"Master Meters\" = MASTER-METERS";
    ASSERT_NE(text.find(meters), std::string::npos);
    text.insert(text.find(meters),
        "\"Case Meter\" = ELEC-METER\n   TYPE         = BUILDING\n   ELEC-METER   = \"Mid Meter\"\n"
        "   METER-MULTIPLIER = 2\n   INTERIOR-POWER = ( 1.5 )\n   INTERIOR-SCH = ( \"On Sch\" )\n"
        "   INTERIOR-EU  = ( REFRIG-DISPLAY ) ..\n"
        "\"Mid Meter\" = ELEC-METER\n   TYPE         = BUILDING\n   ELEC-METER   = \"Building Meter\"\n"
        "   METER-MULTIPLIER = 3 ..\n"
        "\"Gas Leaf\" = FUEL-METER\n   TYPE         = NATURAL-GAS\n   FUEL-METER   = \"Gas Mid\"\n"
        "   INTERIOR-POWER = ( 0.01 )\n   INTERIOR-SCH = ( \"On Sch\" )\n   INTERIOR-EU  = ( EXT-USAGE ) ..\n"
        "\"Gas Mid\" = FUEL-METER\n   TYPE         = NATURAL-GAS\n   FUEL-METER   = \"Gas Meter\"\n"
        "   METER-MULTIPLIER = 2 ..\n");
    const std::string gasRate = "\"Gas Rate\" = UTILITY-RATE";
    ASSERT_NE(text.find(gasRate), std::string::npos);
    text.insert(text.find(gasRate), kCaseRate);
    YearRun y;
    ASSERT_NO_FATAL_FAILURE(runYear(dir.path(), "tree", text, y));
    const stdfile::StdFile& f = y.file;
    const StdTranslation& t = y.building;
    const WeatherYear& weather = y.weather;
    const LoadsResults& loads = y.loads;
    const StdHvac& hvac = y.hvac;
    // ELEC-METERs in input order (Building, Case, Mid), then the FUEL-METERs
    // (Gas Meter, Gas Leaf, Gas Mid).
    const auto& m = hvac.meterTree.meters;
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[1].name, "Case Meter");
    EXPECT_EQ(m[1].parent, 2);
    EXPECT_EQ(m[2].parent, 0);
    EXPECT_EQ(m[2].multiplier, 3.0);
    EXPECT_EQ(m[4].name, "Gas Leaf");
    EXPECT_EQ(m[4].parent, 5);
    EXPECT_EQ(m[5].parent, 3);
    EXPECT_EQ(m[5].multiplier, 2.0);

    ResultFileSet files;
    Listing listing("reference office");
    const std::string base = (dir.path() / "tree").string();
    const auto failed = addStdHvacRun(f, t.building, loads, weather, base, files, listing);
    ASSERT_TRUE(failed.empty()) << failed.front();
    std::string error;
    ASSERT_TRUE(files.commit(error)) << error;
    const AnnualFigures a = readAnnual(base, floorArea(t.building));
    const double caseKwh = 1.5 * 2 * 3 * 8760;
    const double gasLeafBtu = 0.01e6 * 2 * 8760;
    EXPECT_NEAR(a.electricUse[std::size_t(EndUse::refrigeration)], caseKwh, 1e-4 * caseKwh);
    EXPECT_NEAR(a.gasUse[std::size_t(EndUse::exterior)], gasLeafBtu, 1e-4 * gasLeafBtu);
    const auto bill = [&](const char* rate) {
        float v = -1;
        EXPECT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 3005013, &v, 1, rate, nullptr), 1) << rate;
        return double(v);
    };
    EXPECT_NEAR(bill("Case Rate"), 0.1 * caseKwh, 1e-4 * 0.1 * caseKwh);

    // The master meters are the building, end use by end use, the scaled
    // sub-meters within them.
    HvacRunResults r = simulateHvac(hvac.model, loads, weather);
    meterInternalGains(r.meters, loads);
    const std::vector<MeterYear> years = bookMeters(hvac.meterTree, r.meters, t.building.year, t.building.holidays);
    ASSERT_EQ(years.size(), 6u);
    EXPECT_NEAR(years[2].total[std::size_t(EndUse::refrigeration)] / 1e3, caseKwh, 1e-6 * caseKwh);
    // The summary keeps electricity in kWh, gas in Btu.
    const struct
    {
        int master;
        Fuel fuel;
        double kwhPerUnit;
    } fuels[] = {{0, Fuel::electricity, 1.0}, {3, Fuel::naturalGas, 0.29307107e-3}};
    for (const auto& fu : fuels) {
        const FuelSummary s = r.meters.summary(fu.fuel);
        for (int u = 0; u < kEndUses; ++u) {
            const double kwh = s.annual[std::size_t(u)] * fu.kwhPerUnit;
            EXPECT_NEAR(years[std::size_t(fu.master)].total[std::size_t(u)] / 1e3, kwh, 1e-6 * (1 + kwh))
                << fu.master << " " << u;
        }
    }
}

// A rate's second ratchet list (RATCHETS-2) sets its billing demand as the
// first does; a COMPONENT-COST's life-cycle cost is written to the economics
// report and read back through Tallex: 50000 + 1000 a year x 17.413148 (3 %,
// 25 years) = 67413.15, the building's adds the bills' present worth.
TEST_F(ReferenceOffice, SecondRatchetListAndComponentLifeCycleCost)
{
    talvane::testing::TempDir dir("reference-lcc");
    std::string text = copyReference(dir.path());
    const std::string ratchets = "   RATCHETS     = ( \"Demand Ratchet\" )";
    ASSERT_NE(text.find(ratchets), std::string::npos);
    text.replace(text.find(ratchets), ratchets.size(), "   RATCHETS-2   = ( \"Demand Ratchet\" )");
    const std::string gasRate = "\"Gas Rate\" = UTILITY-RATE";
    text.insert(text.find(gasRate),
        "\"Chiller Cost\" = COMPONENT-COST\n   FIRST-COST   = 50000\n   LIFE         = 25\n"
        "   MAINTENANCE-COST = 1000 ..\n");
    YearRun y;
    ASSERT_NO_FATAL_FAILURE(runYear(dir.path(), "lcc", text, y));
    const stdfile::StdFile& f = y.file;
    const StdTranslation& t = y.building;
    const WeatherYear& weather = y.weather;
    const LoadsResults& loads = y.loads;
    const StdHvac& hvac = y.hvac;
    ASSERT_EQ(hvac.rates.size(), 2u);
    ASSERT_EQ(hvac.rates[0].rate.ratchets.size(), 1u);
    EXPECT_EQ(hvac.rates[0].rate.ratchets[0].name, "Demand Ratchet");
    ASSERT_EQ(hvac.componentCosts.size(), 1u);
    EXPECT_EQ(hvac.componentCosts[0].firstCost, 50000.0);

    ResultFileSet files;
    Listing listing("reference office");
    const std::string base = (dir.path() / "lcc").string();
    const auto failed = addStdHvacRun(f, t.building, loads, weather, base, files, listing);
    ASSERT_TRUE(failed.empty()) << failed.front();
    std::string error;
    ASSERT_TRUE(files.commit(error)) << error;
    const auto result = [&](int id, const char* component) {
        float v = -1;
        EXPECT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), id, &v, 1, component, nullptr), 1) << id;
        return double(v);
    };
    EXPECT_NEAR(result(3006007, "Chiller Cost"), 67413.15, 0.05);
    // Every component a report names is in the run's key-object file (the
    // results view takes a name it lacks for files of another run).
    const std::string keys = talvane::testing::readFile(base + ".NHK");
    for (const char* name : {"Chiller Cost", "Chiller 1", "Boiler 1", "Tower 1", "CHW Loop", "HW Loop", "CW Loop",
             "CHW Pump", "HW Pump", "CW Pump", "Electric Rate"})
        EXPECT_NE(keys.find(std::string("\"") + name), std::string::npos) << name;
    const double bills = result(3005013, "Electric Rate") + result(3005013, "Gas Rate");
    EXPECT_NEAR(result(3007006, nullptr), bills, 1e-4 * bills);
    EXPECT_NEAR(result(3007008, nullptr), 67413.15 + bills * 17.413148, 1e-4 * (67413.15 + bills * 17.413148));
}

// The whole road: READ_BDL -> .STD -> Ostrel32 -> result files -> Tallex.
TEST_F(ReferenceOffice, TheRoadRunsOrNamesWhatItCannotSimulate)
{
    fs::copy_file(kWeather, folder() / kWeather.filename(), fs::copy_options::overwrite_existing);
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    const int result = Ostrel32_RunSimulation((folder().string() + "/").c_str(), "", "reference.inp",
        (folder() / kWeather.filename()).string().c_str(), 1, nullptr);
    const std::string listing = talvane::testing::readFile(folder() / "reference.SIM");
    ASSERT_EQ(result, OSTREL32_COMPLETED) << listing;
    EXPECT_EQ(listing.find("ERROR"), std::string::npos) << listing;
    for (const char* ext : {".lrp", ".srp", ".erp", ".sin"})
        ASSERT_TRUE(fs::exists(folder() / (std::string("reference") + ext))) << ext;
    EXPECT_NE(listing.find("SYSTEMS AND PLANT SUMMARY"), std::string::npos);
    const AnnualFigures a = readAnnual((folder() / "reference").string(), floorArea(buildingFromStd(data()).building));
    EXPECT_GT(a.electricKwh, 0.0);
    EXPECT_GT(a.gasKwh, 0.0);
    EXPECT_GT(a.peakKw, 0.0);
    EXPECT_GT(a.electricBill, 0.0);
    EXPECT_GT(a.gasBill, 0.0);
    EXPECT_GT(a.eui, 50.0);
    EXPECT_LT(a.eui, 600.0);
    // The pumps run at one speed (the default CAP-CTRL) whenever their loop
    // runs. By hand from their flows and heads (chilled water 0.97 l/s and
    // condenser water 1.17 l/s at 60 ft, hot water 0.29 l/s at 40 ft; 0.7 x
    // 0.9): 277 + 333 + 55 = 665 W. The systems run all year (no fan
    // schedule), so the loops run in most hours: at least 600 kWh (900 h,
    // fewer than an office's working hours), at most the whole year,
    // 8,760 h x 665 W = 5,800 kWh.
    EXPECT_GT(a.electricUse[std::size_t(EndUse::pumps)], 600.0);
    EXPECT_LT(a.electricUse[std::size_t(EndUse::pumps)], 5800.0);
    // The input's site is Denver's, the weather Boston's: the run says so.
    EXPECT_NE(listing.find("Site (SITE-PARAMETERS): latitude 40.00, longitude -105.00"), std::string::npos);
    const auto caution = listing.find("CAUTION  the site lies");
    ASSERT_NE(caution, std::string::npos) << listing;
    EXPECT_NE(listing.find("Boston", caution), std::string::npos);
}

// The hourly zone humidity Tallex reads is the zone's air after its
// system's coils: in a summer hour whose coil condenses, drier than the
// loads part's figure (a sealed space's, with only its gains), and equal to
// the systems' own figure for that zone.
TEST_F(ReferenceOffice, HourlyZoneHumidityIsTheAirAfterTheSystemsCoils)
{
    fs::copy_file(kWeather, folder() / kWeather.filename(), fs::copy_options::overwrite_existing);
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    ASSERT_EQ(Ostrel32_RunSimulation((folder().string() + "/").c_str(), "", "reference.inp",
                  (folder() / kWeather.filename()).string().c_str(), 1, nullptr),
        OSTREL32_COMPLETED);
    const std::string base = (folder() / "reference").string();

    // The same year in this process: the run's weather placed at the input's site.
    const StdTranslation t = buildingFromStd(data());
    ASSERT_TRUE(t.ok());
    const WeatherYear weather = ReferenceOffice::weather();
    const LoadsResults loads = simulateLoads(t.building, weather);
    const StdHvac hvac = hvacFromStd(data(), t.building, loads, weather);
    ASSERT_TRUE(hvac.ok()) << hvac.problems.front();
    const HvacRunResults r = simulateHvac(hvac.model, loads, weather);
    ASSERT_EQ(r.zoneHumidityRatio.size(), loads.spaces.size());

    // A wet-coil hour in July of the VAV system and of each packaged unit, with their zones.
    struct Case
    {
        std::string system;
        std::size_t space;
        const std::vector<double>* total;
        const std::vector<double>* sensible;
    };
    std::vector<Case> cases;
    for (std::size_t i = 0; i < hvac.model.singleZone.size(); ++i)
        cases.push_back({hvac.model.singleZone[i].name, hvac.model.singleZone[i].zone,
            &r.singleZone[i].coolingCoilTotal, &r.singleZone[i].coolingCoil});
    ASSERT_FALSE(hvac.model.vav.empty());
    for (const VavZone& z : hvac.model.vav.front().zones)
        cases.push_back(
            {hvac.model.vav.front().name, z.zone, &r.vav.front().coolingCoilTotal, &r.vav.front().coolingCoil});
    constexpr std::size_t kJuly = 181 * 24;
    std::vector<float> ratio(kHoursPerYear), rh(kHoursPerYear);
    for (const Case& c : cases) {
        const SpaceResults& space = loads.spaces[c.space];
        ASSERT_EQ(TLX_GetSingleHourlyResult(kCatalogue.c_str(), base.c_str(), 3, kSpaceKeyType, kHourlyHumidityRatio,
                      ratio.data(), kHoursPerYear, space.name.c_str(), nullptr, nullptr),
            kHoursPerYear)
            << space.name;
        ASSERT_EQ(TLX_GetSingleHourlyResult(kCatalogue.c_str(), base.c_str(), 3, kSpaceKeyType, kHourlyRelativeHumidity,
                      rh.data(), kHoursPerYear, space.name.c_str(), nullptr, nullptr),
            kHoursPerYear)
            << space.name;
        std::size_t wet = 0;
        for (std::size_t h = kJuly + 12; h < kJuly + 31 * 24 && wet == 0; ++h)
            if ((*c.total)[h] - (*c.sensible)[h] > 100.0)
                wet = h;
        ASSERT_NE(wet, 0u) << c.system << ": no July hour whose coil condenses";
        const std::vector<float> after = r.zoneHumidityRatio[c.space].toVector();
        ASSERT_EQ(after.size(), std::size_t(kHoursPerYear)) << space.name;
        EXPECT_FLOAT_EQ(ratio[wet], after[wet]) << space.name << " hour " << wet;
        EXPECT_LT(ratio[wet], space.humidityRatio[wet]) << space.name << " hour " << wet;
        EXPECT_LT(ratio[wet], psychro::saturationHumidityRatio(space.airTemperature[wet]));
        // The relative humidity at the hour's pressure (the input's site, Denver's: 83 kPa).
        const double p = loads.pressure[wet];
        ASSERT_LT(p, 90000.0);
        EXPECT_NEAR(rh[wet], 100.0 * psychro::relativeHumidity(space.airTemperature[wet], after[wet], p), 1e-3);
        EXPECT_LT(rh[wet], 100.0 * psychro::relativeHumidity(space.airTemperature[wet], space.humidityRatio[wet], p));
        // Over the year: the systems' figure in every hour, never above saturation.
        for (std::size_t h = 0; h < kHoursPerYear; ++h) {
            ASSERT_FLOAT_EQ(ratio[h], after[h]) << space.name << " hour " << h;
            ASSERT_LE(rh[h], 100.001f) << space.name << " hour " << h;
        }
        // The loads part's own month by month (table 2 of the space loads
        // report): a sealed space's air, saturated at most at the site's pressure.
        std::array<float, 12> high{};
        ASSERT_EQ(TLX_GetSingleResult(
                      kCatalogue.c_str(), base.c_str(), 1101017, high.data(), 12, space.name.c_str(), nullptr),
            12);
        for (std::size_t m = 0; m < 12; ++m)
            EXPECT_LE(high[m], 100.001f) << space.name << " month " << m + 1;
    }
}

// The office run from January through June: its loads are those of the
// year's first half to the last bit (the run starts from the same warm-up),
// and so are its systems, plant and meters against the same systems run over
// the whole year; every hour after 30 June is zero; the road writes results
// whose year is the half year's.
TEST_F(ReferenceOffice, AHalfYearRunsOnlyItsDays)
{
    talvane::testing::TempDir dir("reference-half");
    std::string text = copyReference(dir.path());
    replaceOnce(text, "THRU DEC 31 2025", "THRU JUN 30 2025");
    YearRun half;
    ASSERT_NO_FATAL_FAILURE(runYear(dir.path(), "half", text, half));
    ASSERT_EQ(half.building.building.runPeriods.size(), 1u);
    EXPECT_EQ(half.building.building.runPeriods[0].lastDay, 180);
    const HvacRunResults h = simulateHvac(half.hvac.model, half.loads, half.weather);

    const StdTranslation t = buildingFromStd(data());
    ASSERT_TRUE(t.ok()) << t.problems.front();
    const WeatherYear weather = ReferenceOffice::weather();
    const LoadsResults loads = simulateLoads(t.building, weather);
    // The same systems (sized from the half year's peaks) over the whole year.
    const HvacRunResults y = simulateHvac(half.hvac.model, loads, weather);

    constexpr std::size_t kFirstOfJuly = 181 * 24;
    ASSERT_EQ(half.loads.spaces.size(), loads.spaces.size());
    for (std::size_t i = 0; i < loads.spaces.size(); ++i) {
        const SpaceResults& a = half.loads.spaces[i];
        const SpaceResults& b = loads.spaces[i];
        for (std::size_t k = 0; k < 8760; ++k) {
            ASSERT_EQ(a.coolingLoad[k], k < kFirstOfJuly ? b.coolingLoad[k] : 0.0) << a.name << " hour " << k;
            ASSERT_EQ(a.heatingLoad[k], k < kFirstOfJuly ? b.heatingLoad[k] : 0.0) << a.name << " hour " << k;
        }
        EXPECT_LT(std::abs(a.balance.residual()), 0.01 * a.balance.grossFlow()) << a.name;
    }
    const std::vector<double> halfUse = h.meters.electricUse(), yearUse = y.meters.electricUse();
    double firstHalf = 0;
    for (std::size_t k = 0; k < 8760; ++k) {
        ASSERT_NEAR(halfUse[k], k < kFirstOfJuly ? yearUse[k] : 0.0, 1e-9 * (1 + yearUse[k])) << "hour " << k;
        firstHalf += yearUse[k] * (k < kFirstOfJuly);
        ASSERT_EQ(h.meters.hourly(Fuel::naturalGas, EndUse::spaceHeating)[k] * (k >= kFirstOfJuly), 0.0);
    }
    EXPECT_GT(firstHalf, 0.0);
    const auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    EXPECT_NEAR(sum(halfUse), firstHalf, 1e-9 * firstHalf);
    for (std::size_t k = kFirstOfJuly; k < 8760; ++k)
        ASSERT_EQ(h.chilledWaterDemand[k] + h.hotWaterDemand[k], 0.0) << "hour " << k;
    // The systems' and plant's own hours: the first half's, then zero; the
    // chiller's year is the first half's.
    ASSERT_EQ(h.singleZone.size(), y.singleZone.size());
    for (std::size_t i = 0; i < h.singleZone.size(); ++i) {
        const auto& a = h.singleZone[i].fanPower;
        const auto& b = y.singleZone[i].fanPower;
        EXPECT_NEAR(sum(a), std::accumulate(b.begin(), b.begin() + kFirstOfJuly, 0.0), 1e-9 * sum(b));
        EXPECT_EQ(std::accumulate(a.begin() + kFirstOfJuly, a.end(), 0.0), 0.0);
    }
    ASSERT_EQ(h.vav.size(), 1u);
    EXPECT_EQ(std::accumulate(h.vav[0].fanPower.begin() + kFirstOfJuly, h.vav[0].fanPower.end(), 0.0), 0.0);
    EXPECT_EQ(std::accumulate(h.vav[0].zones[0].load.begin() + kFirstOfJuly, h.vav[0].zones[0].load.end(), 0.0), 0.0);
    const double chillerHalf =
        std::accumulate(y.plant.chillerPower.begin(), y.plant.chillerPower.begin() + kFirstOfJuly, 0.0);
    EXPECT_NEAR(sum(h.plant.chillerPower), chillerHalf, 1e-9 * sum(y.plant.chillerPower));
    ASSERT_EQ(h.plant.chillers.size(), 1u);
    EXPECT_NEAR(h.plant.chillers[0].electric, chillerHalf, 1e-6 * sum(y.plant.chillerPower));

    // The road: the run completes and its results are the half year's.
    fs::copy_file(kWeather, dir.path() / kWeather.filename(), fs::copy_options::overwrite_existing);
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    const int result = Ostrel32_RunSimulation((dir.path().string() + "/").c_str(), "", "half.inp",
        (dir.path() / kWeather.filename()).string().c_str(), 1, nullptr);
    const std::string listing = talvane::testing::readFile(dir.path() / "half.SIM");
    ASSERT_EQ(result, OSTREL32_COMPLETED) << listing;
    EXPECT_EQ(listing.find("ERROR"), std::string::npos) << listing;
    const AnnualFigures a = readAnnual((dir.path() / "half").string(), floorArea(half.building.building));
    EXPECT_GT(a.electricKwh, 0.0);
    EXPECT_GT(a.gasKwh, 0.0);
    const double internal = [&] {
        double w = 0;
        for (const GainElectricity& g : half.loads.gainElectricity)
            w += g.lights + g.taskLights + g.equipment;
        return w;
    }();
    // The meters' year (systems and plant) and the internal gains' of the
    // same half year, within the listing's rounding.
    EXPECT_LT(a.electricKwh, (firstHalf + internal) / 1e3 * 1.05);
    EXPECT_GT(a.electricKwh, sum(halfUse) / 1e3 * 0.95);
}

// Two RUN-PERIOD commands through READ_BDL: March and October-November, in
// that order, and nothing of the months between.
TEST_F(ReferenceOffice, TwoRunPeriodsReadAndRunTheirDaysOnly)
{
    talvane::testing::TempDir dir("reference-two");
    std::string text = copyReference(dir.path());
    replaceOnce(text, "RUN-PERIOD JAN 1 2025 THRU DEC 31 2025",
        "RUN-PERIOD MAR 1 2025 THRU MAR 31 2025 ..\nRUN-PERIOD OCT 1 2025 THRU NOV 30 2025");
    YearRun two;
    ASSERT_NO_FATAL_FAILURE(runYear(dir.path(), "two", text, two));
    const std::vector<RunPeriod>& p = two.building.building.runPeriods;
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(std::pair(p[0].firstDay, p[0].lastDay), std::pair(59, 89));
    EXPECT_EQ(std::pair(p[1].firstDay, p[1].lastDay), std::pair(273, 333));
    const HvacRunResults r = simulateHvac(two.hvac.model, two.loads, two.weather);
    const std::vector<double> use = r.meters.electricUse();
    double inside = 0, outside = 0;
    for (std::size_t k = 0; k < use.size(); ++k)
        (inRunPeriods(p, k) ? inside : outside) += use[k];
    EXPECT_GT(inside, 0.0);
    EXPECT_EQ(outside, 0.0);
    for (const SpaceResults& s : two.loads.spaces)
        EXPECT_LT(std::abs(s.balance.residual()), 0.01 * s.balance.grossFlow()) << s.name;
}

// A RUN-PERIOD across the year's end through READ_BDL: October to December
// 2025, then January to March 2026 with 2026's weekdays and holidays (1
// January 2026 a holiday, 2 January a Friday, Martin Luther King Day on 19
// January); the systems' and plant's energy only in those days; the run
// completes and its listing names both parts.
TEST_F(ReferenceOffice, ARunAcrossTheYearsEndTakesEachDayFromItsOwnYear)
{
    talvane::testing::TempDir dir("reference-across");
    std::string text = copyReference(dir.path());
    replaceOnce(text, "RUN-PERIOD JAN 1 2025 THRU DEC 31 2025", "RUN-PERIOD OCT 1 2025 THRU MAR 31 2026");
    YearRun across;
    ASSERT_NO_FATAL_FAILURE(runYear(dir.path(), "across", text, across));
    const std::vector<RunPeriod>& p = across.building.building.runPeriods;
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(std::tuple(p[0].firstDay, p[0].lastDay, p[0].year), std::tuple(273, 364, 2025));
    EXPECT_EQ(std::tuple(p[1].firstDay, p[1].lastDay, p[1].year), std::tuple(0, 89, 2026));
    const std::vector<int>& kinds = across.loads.dayKinds;
    EXPECT_EQ(kinds.at(0), kHolidayKind);
    EXPECT_EQ(kinds.at(1), 5);
    EXPECT_EQ(kinds.at(18), kHolidayKind);
    EXPECT_EQ(kinds.at(19), 2); // 20 January 2026, a Tuesday (2025's Martin Luther King Day)
    EXPECT_EQ(kinds.at(358), kHolidayKind); // 25 December 2025
    const HvacRunResults r = simulateHvac(across.hvac.model, across.loads, across.weather);
    const std::vector<double> use = r.meters.electricUse();
    double january = 0, october = 0, outside = 0;
    for (std::size_t k = 0; k < use.size(); ++k) {
        if (!inRunPeriods(p, k))
            outside += use[k];
        else if (k < 31 * 24)
            january += use[k];
        else if (k >= 273 * 24 && k < 304 * 24)
            october += use[k];
    }
    EXPECT_GT(january, 0.0);
    EXPECT_GT(october, 0.0);
    EXPECT_EQ(outside, 0.0);
    for (const SpaceResults& s : across.loads.spaces)
        EXPECT_LT(std::abs(s.balance.residual()), 0.01 * s.balance.grossFlow()) << s.name;

    fs::copy_file(kWeather, dir.path() / kWeather.filename(), fs::copy_options::overwrite_existing);
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    const int result = Ostrel32_RunSimulation((dir.path().string() + "/").c_str(), "", "across.inp",
        (dir.path() / kWeather.filename()).string().c_str(), 1, nullptr);
    const std::string listing = talvane::testing::readFile(dir.path() / "across.SIM");
    ASSERT_EQ(result, OSTREL32_COMPLETED) << listing;
    EXPECT_EQ(listing.find("ERROR"), std::string::npos) << listing;
    for (const char* line : {"Run period 10/1/2025 THRU 12/31/2025", "Run period 1/1/2026 THRU 3/31/2026"})
        EXPECT_NE(listing.find(line), std::string::npos) << line;
}

// The systems and plant step a run across the year's end in calendar order:
// an ice store on the chilled water, empty at the start, goes into 1
// January with what the nights of December charged, and the 1 January of an
// October-March run is that of a run begun on 31 December (its loads differ
// by the warm-up alone: with the same systems, the store's charge and the
// systems' and plant's electricity agree within 1 %).
TEST_F(ReferenceOffice, TheSystemsAndPlantCarryTheirStateAcrossTheYearsEnd)
{
    const auto run = [](const char* name, const char* period, YearRun& out) {
        talvane::testing::TempDir dir(name);
        std::string text = copyReference(dir.path());
        replaceOnce(text, "RUN-PERIOD JAN 1 2025 THRU DEC 31 2025", period);
        const std::string tower =
            "\"Tower 1\" = HEAT-REJECTION\n   TYPE         = OPEN-TWR\n   CW-LOOP      = \"CW Loop\" ..";
        const auto at = text.find(tower);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + tower.size(),
            "\n\"Ice Tank\" = THERMAL-STORAGE\n   TYPE         = ICE-ON-COIL\n   CAPACITY     = 0.6\n"
            "   CHARGE-RATE  = 0.06\n   DISCHARGE-RATE = 0.08\n   TANK-UA      = 20 ..");
        ASSERT_NO_FATAL_FAILURE(runYear(dir.path(), name, text, out));
        ASSERT_EQ(out.hvac.model.plant.stores.size(), 1u);
    };
    YearRun acrossRun, lastDayRun;
    ASSERT_NO_FATAL_FAILURE(run("carry-across", "RUN-PERIOD OCT 1 2025 THRU MAR 31 2026", acrossRun));
    ASSERT_NO_FATAL_FAILURE(run("carry-dec31", "RUN-PERIOD DEC 31 2025 THRU MAR 31 2026", lastDayRun));
    // The same systems in both (sized from the longer run's loads), on each
    // run's own loads.
    const HvacModel& model = acrossRun.hvac.model;
    const HvacRunResults across = simulateHvac(model, acrossRun.loads, acrossRun.weather);
    const HvacRunResults lastDay = simulateHvac(model, lastDayRun.loads, lastDayRun.weather);
    ASSERT_EQ(across.plant.stores.size(), 1u);
    ASSERT_EQ(lastDay.plant.stores.size(), 1u);

    const std::vector<double>& stored = across.plant.stores[0].stored;
    const std::vector<double>& storedToo = lastDay.plant.stores[0].stored;
    const double capacity = acrossRun.hvac.model.plant.stores[0].capacity;
    // 31 December's last hour charged the store (it starts the run empty):
    // 1 January begins with it.
    for (const HvacRunResults* r : {&across, &lastDay}) {
        const StorageResults& ice = r->plant.stores[0];
        EXPECT_GT(ice.stored[364 * 24 + 23], 0.1 * capacity);
        const double firstHour = (ice.charged[0] - ice.discharged[0] - ice.loss[0]) * 3600.0;
        EXPECT_NEAR(ice.stored[0], ice.stored[364 * 24 + 23] + firstHour, 1e-6 * capacity);
    }
    for (std::size_t h = 0; h < 24; ++h)
        EXPECT_NEAR(stored[h], storedToo[h], 0.01 * capacity) << h;
    const std::vector<double> use = across.meters.electricUse(), useToo = lastDay.meters.electricUse();
    const std::vector<double>& chiller = across.plant.chillerPower;
    const std::vector<double>& chillerToo = lastDay.plant.chillerPower;
    double day = 0, dayToo = 0, cooled = 0, cooledToo = 0;
    for (std::size_t h = 0; h < 24; ++h) {
        day += use[h];
        dayToo += useToo[h];
        cooled += chiller[h];
        cooledToo += chillerToo[h];
    }
    EXPECT_GT(day, 0.0);
    EXPECT_NEAR(day, dayToo, 0.01 * day);
    EXPECT_NEAR(cooled, cooledToo, 0.01 * std::max(cooled, 1000.0));
}

struct ProgressCall
{
    int phase, dayKind, month, day, year;
};
std::vector<ProgressCall> g_progress;
int g_stopAtHvacDay = 0;

int recordProgress(int phase, int dayKind, int month, int day, int year)
{
    g_progress.push_back({phase, dayKind, month, day, year});
    if (phase != 2 || g_stopAtHvacDay == 0)
        return 0;
    return std::ranges::count(g_progress, 2, &ProgressCall::phase) == g_stopAtHvacDay ? 1 : 0;
}

// The systems part reports its days like the loads: every day of the year in
// order with the loads' day kind and date, then the plant at the first of each
// month and the utility costs once; a stop asked for on a day of the systems
// or plant ends the run with its listing only.
TEST_F(ReferenceOffice, SystemsPlantAndCostsReportTheirDaysAndStopOnOne)
{
    fs::copy_file(kWeather, folder() / kWeather.filename(), fs::copy_options::overwrite_existing);
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    const auto run = [&] {
        return Ostrel32_RunSimulation((folder().string() + "/").c_str(), "", "reference.inp",
            (folder() / kWeather.filename()).string().c_str(), 1, &recordProgress);
    };
    g_progress.clear();
    g_stopAtHvacDay = 0;
    ASSERT_EQ(run(), OSTREL32_COMPLETED);
    std::vector<ProgressCall> loads, hvac, plant;
    for (const ProgressCall& c : g_progress) {
        if (c.phase == 1 && c.dayKind >= 1)
            loads.push_back(c);
        if (c.phase == 2)
            hvac.push_back(c);
        if (c.phase == 3)
            plant.push_back(c);
    }
    ASSERT_EQ(loads.size(), 365u);
    ASSERT_EQ(hvac.size(), 365u);
    for (std::size_t d = 0; d < hvac.size(); ++d) {
        ASSERT_EQ(hvac[d].month, loads[d].month) << d;
        ASSERT_EQ(hvac[d].day, loads[d].day) << d;
        ASSERT_EQ(hvac[d].dayKind, loads[d].dayKind) << d;
        ASSERT_EQ(hvac[d].year, loads[d].year) << d;
    }
    ASSERT_EQ(plant.size(), 12u);
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(plant[std::size_t(m)].month, m + 1);
        EXPECT_EQ(plant[std::size_t(m)].day, 1);
    }
    EXPECT_EQ(std::ranges::count(g_progress, 4, &ProgressCall::phase), 1);
    // The order of the phases: loads, systems, plant, costs, then the reports.
    const auto firstOf = [&](int phase) {
        return std::ranges::find(g_progress, phase, &ProgressCall::phase) - g_progress.begin();
    };
    EXPECT_LT(firstOf(2), firstOf(3));
    EXPECT_LT(firstOf(3), firstOf(4));

    for (int stopAt : {1, 200, 365}) {
        g_progress.clear();
        g_stopAtHvacDay = stopAt;
        EXPECT_EQ(run(), OSTREL32_ABORTED) << stopAt;
        EXPECT_EQ(g_progress.back().phase, 0) << stopAt;
        EXPECT_TRUE(fs::exists(folder() / "reference.SIM"));
        for (const char* ext : {".lrp", ".srp", ".erp", ".sin", ".NHK", ".bin"})
            EXPECT_FALSE(fs::exists(folder() / (std::string("reference") + ext))) << stopAt << ext;
    }
    g_stopAtHvacDay = 0;
}

// A run across the year's end reports the systems' days in the order they
// are stepped, each with its own date and year: the days outside the run
// (April to September 2025) first, then October 2025 to March 2026; the
// plant's months likewise from April.
TEST_F(ReferenceOffice, ARunAcrossTheYearsEndReportsTheSystemsDaysInCalendarOrder)
{
    talvane::testing::TempDir dir("reference-across-days");
    std::string text = copyReference(dir.path());
    replaceOnce(text, "RUN-PERIOD JAN 1 2025 THRU DEC 31 2025", "RUN-PERIOD OCT 1 2025 THRU MAR 31 2026");
    std::ofstream(dir.path() / "across.inp") << text;
    ASSERT_FALSE(readBdl(dir.path(), "across.inp").empty());
    fs::copy_file(kWeather, dir.path() / kWeather.filename(), fs::copy_options::overwrite_existing);
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    g_progress.clear();
    g_stopAtHvacDay = 0;
    ASSERT_EQ(Ostrel32_RunSimulation((dir.path().string() + "/").c_str(), "", "across.inp",
                  (dir.path() / kWeather.filename()).string().c_str(), 1, &recordProgress),
        OSTREL32_COMPLETED)
        << talvane::testing::readFile(dir.path() / "across.SIM");
    std::vector<ProgressCall> hvac, plant;
    for (const ProgressCall& c : g_progress) {
        if (c.phase == 2)
            hvac.push_back(c);
        if (c.phase == 3)
            plant.push_back(c);
    }
    ASSERT_EQ(hvac.size(), 365u);
    EXPECT_EQ(std::tuple(hvac.front().year, hvac.front().month, hvac.front().day), std::tuple(2025, 4, 1));
    EXPECT_EQ(std::tuple(hvac.back().year, hvac.back().month, hvac.back().day), std::tuple(2026, 3, 31));
    for (std::size_t d = 1; d < hvac.size(); ++d)
        ASSERT_LT(std::tuple(hvac[d - 1].year, hvac[d - 1].month, hvac[d - 1].day),
            std::tuple(hvac[d].year, hvac[d].month, hvac[d].day))
            << d;
    ASSERT_EQ(plant.size(), 12u);
    for (std::size_t m = 0; m < plant.size(); ++m)
        EXPECT_EQ(plant[m].month, int(m + 3) % 12 + 1) << m;
}

// Every capacity control of a pump's CAP-CTRL runs as that control; the
// default is one speed.
TEST_F(ReferenceOffice, EachPumpCapacityControlIsItsControl)
{
    const StdTranslation office = buildingFromStd(data());
    const StdHvac defaults =
        hvacFromStd(data(), office.building, flatLoads(office.building, 5000.0, 4000.0), weather());
    for (const Pump* pump : {&defaults.model.plant.hotWaterPump, &defaults.model.plant.chilledWaterPump,
             &defaults.model.plant.condenserPump})
        EXPECT_EQ(pump->control, PumpControl::oneSpeed) << pump->name;
    const struct
    {
        const char* word;
        PumpControl control;
        double minimumSpeed;
    } cases[] = {{"ONE-SPEED-PUMP", PumpControl::oneSpeed, 0.0}, {"TWO-SPEED-PUMP", PumpControl::twoSpeed, 0.0},
        {"VAR-SPEED-PUMP", PumpControl::variableSpeed, 0.3}};
    for (const auto& c : cases) {
        talvane::testing::TempDir dir("reference-pump");
        std::string text = copyReference(dir.path());
        const std::string pump = "\"CHW Pump\" = PUMP\n";
        ASSERT_NE(text.find(pump), std::string::npos);
        text.insert(text.find(pump) + pump.size(), std::string("   CAP-CTRL     = ") + c.word + "\n");
        std::ofstream(dir.path() / "pump.inp") << text;
        const stdfile::StdFile f = stdfile::decodeStdFile(readBdl(dir.path(), "pump.inp"));
        const StdTranslation t = buildingFromStd(f);
        const StdHvac h = hvacFromStd(f, t.building, flatLoads(t.building, 5000.0, 4000.0), weather());
        ASSERT_TRUE(h.ok()) << c.word << ": " << h.problems.front();
        EXPECT_EQ(h.model.plant.chilledWaterPump.control, c.control) << c.word;
        EXPECT_NEAR(h.model.plant.chilledWaterPump.minimumSpeed, c.minimumSpeed, 1e-6) << c.word;
        EXPECT_EQ(h.model.plant.hotWaterPump.control, PumpControl::oneSpeed) << c.word;
    }
}

// The office's chiller and boiler changed to each type: the machine each
// becomes with its type's defaults; a boiler's CAPACITY, which the input gives
// as a negative number (heat delivered), is the boiler's size, not left to
// the sizing; what is still not simulated is named.
TEST_F(ReferenceOffice, EachChillerAndBoilerTypeIsItsMachine)
{
    const struct
    {
        const char* from;
        const char* to;
        ChillerDrive drive;
        double heatInputRatio, electricInputRatio; // chiller (drive not electric)
        BoilerKind kind;
        double efficiency;
        double capacity; // W of the boiler; 0: left to the sizing
        const char* problem; // a word of the line naming what is not simulated
        HeatRecovery recovery = HeatRecovery::none;
        bool heatPump = false;
    } cases[] = {
        {"ELEC-HERM-REC", "ELEC-SCREW", ChillerDrive::electric, 0, 0, BoilerKind::hotWater, 0.8, 0, nullptr},
        {"ELEC-HERM-REC", "ABSOR-1", ChillerDrive::hotWaterAbsorption, 1.5, 0.005, BoilerKind::hotWater, 0.8, 0,
            nullptr},
        {"ELEC-HERM-REC", "ABSOR-2", ChillerDrive::hotWaterAbsorption, 0.9, 0.005, BoilerKind::hotWater, 0.8, 0,
            nullptr},
        {"ELEC-HERM-REC", "GAS-ABSOR", ChillerDrive::directFiredAbsorption, 1.0, 0.01, BoilerKind::hotWater, 0.8, 0,
            nullptr},
        {"ELEC-HERM-REC", "ENGINE", ChillerDrive::engine, 0.9, 0.01, BoilerKind::hotWater, 0.8, 0, nullptr},
        {"ELEC-HERM-REC", "ENGINE\n   HTREC-LOOP   = \"HW Loop\"", ChillerDrive::engine, 0.9, 0.01,
            BoilerKind::hotWater, 0.8, 0, nullptr, HeatRecovery::engine},
        {"ELEC-HERM-REC", "ELEC-HTREC", ChillerDrive::electric, 0, 0, BoilerKind::hotWater, 0.8, 0, nullptr},
        {"ELEC-HERM-REC", "ELEC-HTREC\n   HW-LOOP      = \"HW Loop\"", ChillerDrive::electric, 0, 0,
            BoilerKind::hotWater, 0.8, 0, nullptr, HeatRecovery::condenser},
        {"ELEC-HERM-REC", "HEAT-PUMP\n   HW-LOOP      = \"HW Loop\"", ChillerDrive::electric, 0, 0,
            BoilerKind::hotWater, 0.8, 0, nullptr, HeatRecovery::condenser, true},
        {"ELEC-HERM-REC", "LOOP-TO-LOOP-HP\n   HW-LOOP      = \"HW Loop\"", ChillerDrive::electric, 0, 0,
            BoilerKind::hotWater, 0.8, 0, nullptr, HeatRecovery::condenser, true},
        {"ELEC-HERM-REC", "ELEC-HTREC\n   HW-LOOP      = \"CW Loop\"", ChillerDrive::electric, 0, 0,
            BoilerKind::hotWater, 0.8, 0, "not a hot-water or heat-recovery loop"},
        {"TYPE         = HW-BOILER", "TYPE         = STM-BOILER\n   CAPACITY     = -0.5", ChillerDrive::electric, 0, 0,
            BoilerKind::steam, 0.8, 0.5 * 293071.07, nullptr},
        {"TYPE         = HW-BOILER", "TYPE         = STM-BOILER-W/DRAFT", ChillerDrive::electric, 0, 0,
            BoilerKind::steamForcedDraft, 0.8, 0, nullptr},
        {"TYPE         = HW-BOILER", "TYPE         = ELEC-STM-BOILER", ChillerDrive::electric, 0, 0,
            BoilerKind::electricSteam, 1 / 1.02, 0, nullptr},
        {"TYPE         = HW-BOILER", "TYPE         = ELEC-HW-BOILER", ChillerDrive::electric, 0, 0,
            BoilerKind::electricHotWater, 1 / 1.02, 0, nullptr},
    };
    for (const auto& c : cases) {
        talvane::testing::TempDir dir("reference-plant");
        std::string text = copyReference(dir.path());
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(c.from).size(), c.to);
        std::ofstream(dir.path() / "plant.inp") << text;
        const stdfile::StdFile f = stdfile::decodeStdFile(readBdl(dir.path(), "plant.inp"));
        const StdTranslation t = buildingFromStd(f);
        const StdHvac h = hvacFromStd(f, t.building, flatLoads(t.building, 5000.0, 4000.0), weather());
        if (c.problem) {
            ASSERT_FALSE(h.ok()) << c.to;
            EXPECT_NE(h.problems.front().find(c.problem), std::string::npos) << h.problems.front();
            continue;
        }
        ASSERT_TRUE(h.ok()) << c.to << ": " << h.problems.front();
        ASSERT_EQ(h.model.plant.chillers.size(), 1u);
        ASSERT_EQ(h.model.plant.boilers.size(), 1u);
        const Chiller& ch = h.model.plant.chillers[0];
        EXPECT_EQ(ch.drive, c.drive) << c.to;
        EXPECT_EQ(ch.recovery, c.recovery) << c.to;
        EXPECT_EQ(ch.heatPump, c.heatPump) << c.to;
        if (c.drive != ChillerDrive::electric) {
            EXPECT_NEAR(ch.heatInputRatio, c.heatInputRatio, 1e-6) << c.to;
            EXPECT_NEAR(ch.electricInputRatio, c.electricInputRatio, 1e-6) << c.to;
        }
        const Boiler& b = h.model.plant.boilers[0];
        EXPECT_EQ(b.kind, c.kind) << c.to;
        EXPECT_NEAR(b.efficiency, c.efficiency, 1e-6) << c.to;
        if (c.capacity > 0) {
            EXPECT_NEAR(b.capacity, c.capacity, 1.0) << c.to;
        }
        // An absorber's heat sizes the boiler with the coils.
        if (c.drive == ChillerDrive::hotWaterAbsorption) {
            EXPECT_GT(b.capacity, ch.referenceCapacity * ch.heatInputRatio) << c.to;
        }
    }
}

// The office's rooms drawing hot water (a HOT-WATER source of 20,000 Btu/h
// on the occupancy schedule, a tenth of it warming the room) with `heater`
// added to the plant.
std::string withHotWater(std::string text, const std::string& heater)
{
    const std::string equip = "EQUIP-SCHEDULE   = \"Equip Sch\" ..";
    const auto at = text.find(equip);
    text.replace(at, equip.size(),
        "EQUIP-SCHEDULE   = \"Equip Sch\"\n   SOURCE-TYPE = HOT-WATER\n   SOURCE-POWER = 20000\n"
        "   SOURCE-SCHEDULE = \"Occ Sch\"\n   SOURCE-SENSIBLE = 0.1 ..");
    const std::string boiler = "\"Boiler 1\" = BOILER";
    text.replace(text.find(boiler), boiler.size(),
        "\"DHW Loop\" = CIRCULATION-LOOP\n   TYPE         = DHW ..\n" + heater + "\n" + boiler);
    return text;
}

// The office with a gas water heater serving its rooms' hot water runs a
// year: the rooms draw by their schedule, the heater meets the draw and its
// tank's loss to the outdoors, and its gas (1.25 of the heat) is on the
// domestic hot-water meter, the boilers' on space heating.
TEST_F(ReferenceOffice, AGasWaterHeaterServesTheSpacesHotWaterForAYear)
{
    talvane::testing::TempDir dir("reference-dhw");
    parsek::test::copyTestData("reference", dir.path());
    std::ofstream(dir.path() / "dhw.inp") << withHotWater(talvane::testing::readFile(dir.path() / "reference.inp"),
        "\"DHW Heater\" = DW-HEATER\n   TYPE         = GAS\n   DHW-LOOP     = \"DHW Loop\"\n"
        "   TANK-UA      = 10 ..");
    const std::vector<std::uint8_t> bytes = readBdl(dir.path(), "dhw.inp");
    ASSERT_FALSE(bytes.empty());
    const stdfile::StdFile f = stdfile::decodeStdFile(bytes);
    const StdTranslation t = buildingFromStd(f);
    ASSERT_TRUE(t.ok()) << t.problems.front();
    const WeatherYear w = weather();
    const LoadsResults loads = simulateLoads(t.building, w);
    // Thursday 2 January, 8-9 h: the four rooms (all like Office 1) at 0.9.
    EXPECT_NEAR(loads.gainElectricity[24 + 8].hotWater, 4 * 20000 * 0.29307107 * 0.9, 0.01);
    EXPECT_NEAR(loads.gainElectricity[24 + 2].hotWater, 0.0, 1e-9);

    const StdHvac hvac = hvacFromStd(f, t.building, loads, w);
    ASSERT_TRUE(hvac.ok()) << hvac.problems.front();
    ASSERT_EQ(hvac.model.waterHeaters.size(), 1u);
    const DomesticWaterHeater& heater = hvac.model.waterHeaters[0];
    EXPECT_EQ(heater.kind, WaterHeaterKind::gas);
    EXPECT_NEAR(heater.tankUA, 10 * 0.527528, 1e-6);
    EXPECT_NEAR(heater.supplyTemperature, 60.0, 1e-6);
    const HvacRunResults r = simulateHvac(hvac.model, loads, w);
    ASSERT_EQ(r.waterHeaters.size(), 1u);
    double drawn = 0, loss = 0;
    for (std::size_t h = 0; h < 8760; ++h) {
        drawn += loads.gainElectricity[h].hotWater;
        loss += heater.tankUA * (60.0 - w.hours[h].dryBulb);
    }
    const auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    EXPECT_GT(drawn, 0.0);
    EXPECT_NEAR(sum(r.waterHeaters[0].unmet), 0.0, 1e-6);
    EXPECT_NEAR(sum(r.waterHeaters[0].heat), drawn + loss, 1e-6 * drawn);
    const auto gas = [&](EndUse u) { return sum(r.meters.hourly(Fuel::naturalGas, u)); };
    EXPECT_NEAR(gas(EndUse::domesticHotWater), 1.25 * (drawn + loss), 1e-6 * drawn);
    EXPECT_NEAR(gas(EndUse::spaceHeating), sum(r.plant.boilerFuel), 1e-6 * gas(EndUse::spaceHeating));
    EXPECT_NEAR(sum(r.meters.hourly(Fuel::electricity, EndUse::domesticHotWater)), 0.0, 1e-9);
}

// Each DW-HEATER type becomes its heater with the type's defaults; a heater
// in a zone loses its tank's heat to that zone's air; rooms that draw hot
// water with no heater to heat it fail the run naming it.
TEST_F(ReferenceOffice, EachWaterHeaterTypeIsItsHeater)
{
    constexpr double kUa = 0.527528; // W/K per Btu/h-F
    const struct
    {
        const char* heater; // keywords after TYPE
        WaterHeaterKind kind;
        double hir, eir, ua; // ua in Btu/h-F
        double ambient; // C at hour 1: outdoors, or the zone's air (22 C)
    } cases[] = {
        {"ELEC", WaterHeaterKind::electric, 0, 1.0, 0, -1},
        {"GAS\n   ELEC-INPUT-RATIO = 0.02", WaterHeaterKind::gas, 1.25, 0.02, 0, -1},
        {"HEAT-PUMP", WaterHeaterKind::heatPump, 0, 0.4, 0, -1},
        {"ELEC-STORAGE\n   TANK-VOLUME  = 80", WaterHeaterKind::electricStorage, 0, 1.0, 0.16 * 80, -1},
        {"GAS-STORAGE\n   HEAT-INPUT-RATIO = 1.4\n   LOCATION     = ZONE\n   ZONE-NAME    = \"Conference Zone\"",
            WaterHeaterKind::gasStorage, 1.4, 0, 0.16 * 50, 22.0},
    };
    const WeatherYear w = weather();
    for (const auto& c : cases) {
        talvane::testing::TempDir dir("reference-dhw-type");
        parsek::test::copyTestData("reference", dir.path());
        std::ofstream(dir.path() / "dhw.inp") << withHotWater(talvane::testing::readFile(dir.path() / "reference.inp"),
            std::string("\"DHW Heater\" = DW-HEATER\n   TYPE         = ") + c.heater +
                "\n   DHW-LOOP     = \"DHW Loop\" ..");
        const std::vector<std::uint8_t> bytes = readBdl(dir.path(), "dhw.inp");
        ASSERT_FALSE(bytes.empty()) << c.heater;
        const stdfile::StdFile f = stdfile::decodeStdFile(bytes);
        const StdTranslation t = buildingFromStd(f);
        const StdHvac h = hvacFromStd(f, t.building, flatLoads(t.building, 5000.0, 4000.0), w);
        ASSERT_TRUE(h.ok()) << c.heater << ": " << h.problems.front();
        ASSERT_EQ(h.model.waterHeaters.size(), 1u);
        const DomesticWaterHeater& d = h.model.waterHeaters[0];
        EXPECT_EQ(d.kind, c.kind) << c.heater;
        if (burnsFuel(c.kind)) {
            EXPECT_NEAR(d.heatInputRatio, c.hir, 1e-6) << c.heater;
        }
        EXPECT_NEAR(d.electricInputRatio, c.eir, 1e-6) << c.heater;
        EXPECT_NEAR(d.tankUA, c.ua * kUa, 1e-4) << c.heater;
        EXPECT_NEAR(d.ambientTemperature[0], c.ambient < 0 ? w.hours[0].dryBulb : c.ambient, 1e-9) << c.heater;
        EXPECT_GT(d.capacity, 0.0);
        EXPECT_EQ(d.zoneSpace.has_value(), c.ambient > 0) << c.heater;
        if (!d.zoneSpace)
            continue;
        // The tank's loss warms its zone: the VAV zone of that space asks as
        // much less heat (more cooling) each hour as the tank loses.
        const LoadsResults loads = flatLoads(t.building, 5000.0, 4000.0);
        HvacModel outdoors = h.model;
        outdoors.waterHeaters[0].zoneSpace.reset();
        const HvacRunResults inZone = simulateHvac(h.model, loads, w), outside = simulateHvac(outdoors, loads, w);
        ASSERT_EQ(inZone.vav.size(), outside.vav.size());
        bool found = false;
        for (std::size_t s = 0; s < inZone.vav.size(); ++s)
            for (std::size_t z = 0; z < inZone.vav[s].zones.size(); ++z) {
                const std::vector<double>& warmed = inZone.vav[s].zones[z].load;
                const std::vector<double>& plain = outside.vav[s].zones[z].load;
                if (std::abs(warmed[12] - plain[12]) < 1e-9)
                    continue;
                found = true;
                for (std::size_t k : {0, 12, 4000})
                    EXPECT_NEAR(warmed[k] - plain[k], inZone.waterHeaters[0].tankLoss[k], 1e-6) << k;
            }
        EXPECT_TRUE(found);
    }

    // A heater's loop pump: its data, sized on the heater's capacity through
    // the loop's 70 F rise.
    {
        talvane::testing::TempDir dir("reference-dhw-pump");
        parsek::test::copyTestData("reference", dir.path());
        std::ofstream(dir.path() / "pump.inp") << withHotWater(talvane::testing::readFile(dir.path() / "reference.inp"),
            "\"DHW Pump\" = PUMP ..\n\"DHW Heater\" = DW-HEATER\n   TYPE         = GAS\n"
            "   DHW-LOOP     = \"DHW Loop\"\n   DHW-PUMP     = \"DHW Pump\" ..");
        const std::vector<std::uint8_t> bytes = readBdl(dir.path(), "pump.inp");
        ASSERT_FALSE(bytes.empty());
        const stdfile::StdFile f = stdfile::decodeStdFile(bytes);
        const StdTranslation t = buildingFromStd(f);
        const StdHvac h = hvacFromStd(f, t.building, flatLoads(t.building, 5000.0, 4000.0), w);
        ASSERT_TRUE(h.ok()) << h.problems.front();
        const Pump& pump = h.model.waterHeaters.at(0).pump;
        EXPECT_EQ(pump.name, "DHW Pump");
        EXPECT_NEAR(pump.head, 60 * 0.3048, 1e-6);
        EXPECT_NEAR(pump.designFlow * 998.2 * 4182.0 * 38.9, h.model.waterHeaters[0].capacity,
            0.01 * h.model.waterHeaters[0].capacity);
    }

    // A gas heater's part-load curve (HIR-FPLR) from its CURVE-FIT; without
    // one its fuel goes in proportion to its heat.
    for (const bool defined : {true, false}) {
        talvane::testing::TempDir dir("reference-dhw-curve");
        parsek::test::copyTestData("reference", dir.path());
        std::ofstream(dir.path() / "curve.inp")
            << withHotWater(talvane::testing::readFile(dir.path() / "reference.inp"),
                   std::string(defined ? "\"DHW Curve\" = CURVE-FIT\n   TYPE         = QUADRATIC\n"
                                         "   COEFFICIENTS = ( 0.1, 0.8, 0.1 ) ..\n"
                                       : "") +
                       "\"DHW Heater\" = DW-HEATER\n   TYPE         = GAS\n   DHW-LOOP     = \"DHW Loop\"\n" +
                       (defined ? "   HIR-FPLR     = \"DHW Curve\" .." : " .."));
        const std::vector<std::uint8_t> bytes = readBdl(dir.path(), "curve.inp");
        ASSERT_FALSE(bytes.empty());
        const stdfile::StdFile f = stdfile::decodeStdFile(bytes);
        const StdTranslation t = buildingFromStd(f);
        const StdHvac h = hvacFromStd(f, t.building, flatLoads(t.building, 5000.0, 4000.0), w);
        ASSERT_TRUE(h.ok()) << h.problems.front();
        const DomesticWaterHeater& d = h.model.waterHeaters.at(0);
        EXPECT_EQ(d.hirPlrGiven, defined);
        if (defined) {
            EXPECT_EQ(d.hirPlr.type, 3);
            EXPECT_NEAR(d.hirPlr.c[1], 0.8, 1e-6);
            EXPECT_NEAR(d.hirPlr.evaluate(0.5), 0.1 + 0.4 + 0.025, 1e-6);
        }
    }

    // Rooms drawing hot water with no heater: the run fails naming the DW-HEATER.
    talvane::testing::TempDir dir("reference-dhw-none");
    std::string text = withHotWater(copyReference(dir.path()), "");
    std::ofstream(dir.path() / "none.inp") << text;
    const std::vector<std::uint8_t> bytes = readBdl(dir.path(), "none.inp");
    ASSERT_FALSE(bytes.empty());
    const stdfile::StdFile f = stdfile::decodeStdFile(bytes);
    const StdTranslation t = buildingFromStd(f);
    LoadsResults loads = flatLoads(t.building, 5000.0, 4000.0);
    loads.gainElectricity.assign(8760, GainElectricity{});
    loads.gainElectricity[10].hotWater = 1000.0;
    const StdHvac h = hvacFromStd(f, t.building, loads, w);
    ASSERT_FALSE(h.ok());
    EXPECT_NE(h.problems.front().find("no DW-HEATER"), std::string::npos) << h.problems.front();
}

// The office with an overhang and fins over one south window, a poorly
// insulated U-VALUE wall in another room and an open (AIR) partition: each
// change moves its own room's loads the way physics says, and every space's
// year still balances.
TEST_F(ReferenceOffice, ShadesAWeakWallAndAnOpenPartitionMoveTheirOwnRooms)
{
    std::string text = talvane::testing::readFile(folder() / "reference.inp");
    const auto edit = [&text](const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    // The overhang 4 ft deep and straight out (no angle), a little wider
    // than the glass; a 2 ft fin on each side.
    edit("\"Office 2 S Win\" = WINDOW\n   LIKE \"Office 1 S Win\" ..",
        "\"Office 2 S Win\" = WINDOW\n   LIKE \"Office 1 S Win\"\n"
        "   OVERHANG-A = 1\n   OVERHANG-B = 0.5\n   OVERHANG-W = 32\n   OVERHANG-D = 4\n"
        "   LEFT-FIN-A = 0.5\n   LEFT-FIN-B = 0\n   LEFT-FIN-H = 5.5\n   LEFT-FIN-D = 2\n"
        "   RIGHT-FIN-A = 0.5\n   RIGHT-FIN-B = 0\n   RIGHT-FIN-H = 5.5\n   RIGHT-FIN-D = 2 ..");
    edit("\"Conference West\" = EXTERIOR-WALL\n   CONSTRUCTION = \"Ext Wall\"",
        "\"Conference West\" = EXTERIOR-WALL\n   CONSTRUCTION = \"Weak Wall\"");
    edit("\"Window Glass\" = GLASS-TYPE",
        "\"Weak Wall\" = CONSTRUCTION\n   TYPE = U-VALUE\n   U-VALUE = 1.0 ..\n\"Window Glass\" = GLASS-TYPE");
    edit("\"Lobby Office 1\" = INTERIOR-WALL\n   NEXT-TO      = \"Office 1\"\n   CONSTRUCTION = \"Partition Cons\"\n",
        "\"Lobby Office 1\" = INTERIOR-WALL\n   NEXT-TO      = \"Office 1\"\n   INT-WALL-TYPE = AIR\n   CONSTRUCTION = "
        "\"Weak Wall\"\n");
    std::ofstream(folder() / "changed.inp", std::ios::binary) << text;
    const stdfile::StdFile changedData = stdfile::decodeStdFile(readBdl(folder(), "changed.inp"));
    if (!changedData.loads.complete()) {
        for (const fs::directory_entry& e : fs::directory_iterator(folder()))
            if (e.path().stem() == "changed" && e.path().extension() != ".inp")
                ADD_FAILURE() << e.path().filename() << ":\n" << talvane::testing::readFile(e.path()).substr(0, 20000);
        FAIL() << "READ_BDL wrote no complete simulation data";
    }

    const StdTranslation base = buildingFromStd(data());
    const StdTranslation changed = buildingFromStd(changedData);
    ASSERT_TRUE(base.ok()) << base.problems.front();
    ASSERT_TRUE(changed.ok()) << changed.problems.front();
    const WeatherYear weather = ReferenceOffice::weather();
    const LoadsResults before = simulateLoads(base.building, weather);
    const LoadsResults after = simulateLoads(changed.building, weather);
    ASSERT_EQ(before.spaces.size(), 4u);
    ASSERT_EQ(after.spaces.size(), 4u);
    for (const SpaceResults& s : after.spaces)
        EXPECT_LT(std::abs(s.balance.residual()), 0.01 * s.balance.grossFlow()) << s.name;
    const auto space = [](const LoadsResults& r, const std::string& name) -> const SpaceResults& {
        const auto it = std::ranges::find(r.spaces, name, &SpaceResults::name);
        return it == r.spaces.end() ? r.spaces.front() : *it;
    };

    // The shaded room: less sun through its glass, less cooling and a
    // lower peak, a little more heating.
    const SpaceResults &o2Before = space(before, "Office 2"), &o2After = space(after, "Office 2");
    EXPECT_LT(o2After.annualCooling, 0.95 * o2Before.annualCooling);
    EXPECT_LT(o2After.peakCooling, o2Before.peakCooling);
    EXPECT_GE(o2After.annualHeating, o2Before.annualHeating);
    // The weak wall (U 1.0 Btu/h-ft2-F against an insulated one): more heating.
    const SpaceResults &cBefore = space(before, "Conference"), &cAfter = space(after, "Conference");
    EXPECT_GT(cAfter.annualHeating, 1.2 * cBefore.annualHeating);
    EXPECT_GT(cAfter.peakHeating, cBefore.peakHeating);
    // The open partition: the two rooms' airs drawn together, so the gap
    // between their mean temperatures narrows.
    const double gapBefore =
        std::abs(space(before, "Office 1").meanTemperature - space(before, "Lobby").meanTemperature);
    const double gapAfter = std::abs(space(after, "Office 1").meanTemperature - space(after, "Lobby").meanTemperature);
    EXPECT_LE(gapAfter, gapBefore + 1e-9);
}

// An office window 5 ft high given an overhang 3 ft deep as wide as its
// glass, at its head and with no angle: the overhang sticks straight out.
// With the sun square to the wall at 45 degrees its shadow falls 3 ft down
// the glass, so 2/5 of the window stays sunlit; over the year the room takes
// in less sun than with the bare window.
TEST_F(ReferenceOffice, AnOverhangWithoutAnAngleShadesItsWindow)
{
    std::string text = talvane::testing::readFile(folder() / "reference.inp");
    const std::string window = "\"Office 1 S Win\" = WINDOW\n";
    const std::size_t at = text.find(window);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + window.size(), "   OVERHANG-W = 30\n   OVERHANG-D = 3\n");
    std::ofstream(folder() / "overhang.inp", std::ios::binary) << text;
    const stdfile::StdFile shadedData = stdfile::decodeStdFile(readBdl(folder(), "overhang.inp"));
    ASSERT_TRUE(shadedData.loads.complete());
    const StdTranslation bare = buildingFromStd(data()), shaded = buildingFromStd(shadedData);
    ASSERT_TRUE(bare.ok()) << bare.problems.front();
    ASSERT_TRUE(shaded.ok()) << shaded.problems.front();
    const auto office = std::ranges::find(shaded.building.spaces, "Office 1", &Space::name);
    ASSERT_NE(office, shaded.building.spaces.end());
    const auto glass = std::ranges::find(office->windows, "Office 1 S Win", &Window::name);
    ASSERT_NE(glass, office->windows.end());
    const std::pair<std::size_t, std::size_t> own{std::size_t(office - shaded.building.spaces.begin()), glass->surface};
    const auto overhang = std::ranges::find(shaded.building.shades, std::optional(own), &Shade::ownWall);
    ASSERT_NE(overhang, shaded.building.shades.end()) << [&] {
        std::string notes;
        for (const std::string& n : shaded.notes)
            notes += n + "\n";
        return notes;
    }();
    const Surface& wall = office->surfaces.at(glass->surface);
    const Vector3 normal = surfaceNormal(wall.tilt, wall.azimuth);
    const ShadeParts parts = convexParts(overhang->vertices, 0);
    const ShadowCaster caster(glass->polygon, normal, {&parts});
    const double c = std::cos(std::numbers::pi / 4), opaque = 0.0;
    const Vector3 sun{normal[0] * c, normal[1] * c, c}; // square to the wall, 45 degrees up
    EXPECT_NEAR(caster.sunlitFraction(sun, &opaque), 2.0 / 5.0, 1e-4);

    const WeatherYear weather = ReferenceOffice::weather();
    const auto solar = [&](const Building& b) {
        const LoadsResults r = simulateLoads(b, weather);
        const auto it = std::ranges::find(r.spaces, "Office 1", &SpaceResults::name);
        return it == r.spaces.end() ? 0.0 : it->balance.solarEntering;
    };
    const double open = solar(bare.building), under = solar(shaded.building);
    std::printf("Office 1 solar entering: bare %.1f kWh, under the overhang %.1f kWh\n", open / 1e3, under / 1e3);
    EXPECT_LT(under, 0.9 * open);
    EXPECT_GT(under, 0.3 * open);
}

// The floor-2 system's summary (report 2201) as the run writes it, for the
// system's lines in place of its own, on loads of 5 kW cooling and 4 kW
// heating in every space: the translated model and the summary's words.
struct FloorSummary
{
    StdHvac hvac;
    std::vector<float> words; // 1-based word n at words[n]: 6 and 8 read
};
FloorSummary floorSummary(const fs::path& dir, const std::string& name, const std::string& text,
    const std::string& lines, const WeatherYear& weather)
{
    FloorSummary out;
    std::string input = text;
    const std::string vav = "   TYPE         = VAVS\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n";
    const std::size_t at = input.find(vav);
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos)
        return out;
    input.replace(at, vav.size(), lines);
    std::ofstream(dir / (name + ".inp")) << input;
    const auto bytes = readBdl(dir, name + ".inp");
    EXPECT_FALSE(bytes.empty()) << talvane::testing::readFile(dir / (name + ".BDL"));
    if (bytes.empty())
        return out;
    const stdfile::StdFile f = stdfile::decodeStdFile(bytes);
    const StdTranslation t = buildingFromStd(f);
    out.hvac = hvacFromStd(f, t.building, flatLoads(t.building, 5000.0, 4000.0), weather);
    EXPECT_TRUE(out.hvac.ok()) << (out.hvac.problems.empty() ? "" : out.hvac.problems.front());
    if (!out.hvac.ok())
        return out;
    // The capacities do not depend on the year's results: none are run.
    HvacRunResults r;
    r.singleZone.resize(out.hvac.model.singleZone.size());
    r.vav.resize(out.hvac.model.vav.size());
    r.zonal.resize(out.hvac.model.zonal.size());
    zefsim::ReportFileWriter srp(kEngineVersion);
    addSystemReports(srp, out.hvac.model, r);
    const std::string base = (dir / name).string();
    EXPECT_TRUE(srp.write(base + ".srp"));
    out.words.assign(27, 0.0f);
    for (const int n : {6, 8}) // cooling and heating capacity, kW (heating negative)
        EXPECT_EQ(TLX_GetSingleResult(TALVANE_NHRLIST_DIR, base.c_str(), 2201000 + n, &out.words[std::size_t(n)], 1,
                      "Floor 2 VAV", nullptr),
            1)
            << name << " word " << n;
    return out;
}

// The constant-volume reheat systems heat their zones by the boxes' reheat:
// their heating capacity is the reheat's with the central coil's, at least
// the floor's two zones' 4 kW peaks each (a central coil sized to nothing
// adds nothing).
TEST_F(ReferenceOffice, ReheatSystemsReportTheirReheatAsTheirHeatingCapacity)
{
    talvane::testing::TempDir dir("reference-reheat-capacity");
    const std::string text = copyReference(dir.path());
    const WeatherYear weather = ReferenceOffice::weather();
    for (const char* type : {"RHFS", "SZCI", "SZRH"}) {
        const FloorSummary f = floorSummary(dir.path(), type, text,
            std::string("   TYPE         = ") + type +
                "\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n",
            weather);
        ASSERT_EQ(f.hvac.model.vav.size(), 1u) << type;
        ASSERT_EQ(f.words.size(), 27u) << type;
        const VavSystem& s = f.hvac.model.vav[0];
        double reheat = 0;
        for (const VavZone& z : s.zones)
            reheat += z.reheat.capacity;
        const double central = s.preheat.capacity > 1.0 ? s.preheat.capacity : 0.0;
        EXPECT_GE(reheat, 2 * 4000.0) << type;
        EXPECT_NEAR(f.words[8], -(central + reheat) / 1e3, 1e-3 * (central + reheat) / 1e3) << type;
    }
}

// An evaporative-cooling unit of all outside air reports what its cooler
// gives at design: the year's hottest hour's air taken by the direct stage's
// 0.85 toward its wet bulb over the unit's air (m cp 0.85 (t - wet bulb));
// the floor's cooling capacity is its units' together.
TEST_F(ReferenceOffice, EvaporativeCoolersReportTheirDesignCooling)
{
    talvane::testing::TempDir dir("reference-evap-capacity");
    const std::string text = copyReference(dir.path());
    const WeatherYear weather = ReferenceOffice::weather();
    const FloorSummary f =
        floorSummary(dir.path(), "evap", text, "   TYPE         = EVAP-COOL\n   MIN-OUTSIDE-AIR = 1\n", weather);
    ASSERT_EQ(f.hvac.model.zonal.size(), 1u);
    ASSERT_EQ(f.words.size(), 27u);
    const WeatherHour* hottest = &weather.hours.front();
    for (const WeatherHour& h : weather.hours)
        if (h.dryBulb > hottest->dryBulb)
            hottest = &h;
    const double t = hottest->dryBulb, p = hottest->pressure > 0 ? hottest->pressure : psychro::kStandardPressure;
    const double w = psychro::humidityRatio(psychro::saturationPressure(std::min(hottest->dewPoint, t)), p);
    const double depression = t - psychro::wetBulb(t, w, p);
    ASSERT_GT(depression, 3.0);
    double total = 0;
    for (const HvacSystem& u : f.hvac.model.zonal[0].units) {
        ASSERT_EQ(u.evaporative, HvacSystem::Evaporative::direct) << u.name;
        ASSERT_DOUBLE_EQ(u.outsideAirFraction, 1.0) << u.name;
        const double mcp = u.supplyFlow / psychro::specificVolume(t, w, p) * (psychro::kCpAir + psychro::kCpVapour * w);
        EXPECT_NEAR(u.evaporativeDesignCooling, mcp * 0.85 * depression, 1e-6 * mcp) << u.name;
        total += u.evaporativeDesignCooling;
    }
    EXPECT_GT(total, 1000.0);
    EXPECT_NEAR(f.words[6], total / 1e3, 1e-4 * total / 1e3);
}

// The office's VAV system with a fan schedule (weekdays 6 to 19 h; off at
// weekends and on holidays, its zones floating) and its cold supply reset by
// the outdoor air (55 F at 80 F outdoors and above, 60 F at 50 F and below):
// its fans draw well under what they draw running every hour, every zone's
// hour still balances, the supply follows the reset, and July 4 2025, a
// Friday, takes the holiday's day.
TEST_F(ReferenceOffice, FanScheduleAndOutdoorResetRunAYear)
{
    talvane::testing::TempDir dir("reference-controls");
    std::string text = copyReference(dir.path());
    const std::string system = "\"Floor 2 VAV\" = SYSTEM\n   TYPE         = VAVS\n";
    const auto at = text.find(system);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, system.size(),
        "\"Fan On\" = DAY-SCHEDULE-QV TYPE = ON/OFF\n"
        "   VALUES = ( 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1,\n"
        "              1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0 ) ..\n"
        "\"Fan Off\" = DAY-SCHEDULE-QV TYPE = ON/OFF\n"
        "   VALUES = ( 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,\n"
        "              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ) ..\n"
        "\"Fan Week\" = WEEK-SCHEDULE-QV TYPE = ON/OFF\n"
        "   DAY-SCHEDULES = ( \"Fan On\", \"Fan On\", \"Fan On\", \"Fan On\",\n"
        "      \"Fan On\", \"Fan Off\", \"Fan Off\", \"Fan Off\", \"Fan On\", \"Fan On\" ) ..\n"
        "\"Fan Sch\" = SCHEDULE TYPE = ON/OFF THRU DEC 31 \"Fan Week\" ..\n"
        "\"Reset Day\" = RESET-SCHEDULE OUTSIDE-HI = 80 OUTSIDE-LO = 50\n"
        "   SUPPLY-HI = 60 SUPPLY-LO = 55 ..\n"
        "\"Reset Week\" = WEEK-SCHEDULE-QV TYPE = RESET-TEMP\n"
        "   DAY-SCHEDULES = ( \"Reset Day\", \"Reset Day\", \"Reset Day\",\n"
        "      \"Reset Day\", \"Reset Day\", \"Reset Day\", \"Reset Day\",\n"
        "      \"Reset Day\", \"Reset Day\", \"Reset Day\" ) ..\n"
        "\"Reset Sch\" = SCHEDULE TYPE = RESET-TEMP THRU DEC 31 \"Reset Week\" ..\n" +
            system + "   FAN-SCHEDULE = \"Fan Sch\"\n   COOL-CONTROL = RESET\n   COOL-RESET-SCH = \"Reset Sch\"\n");
    std::ofstream(dir.path() / "controls.inp") << text;
    const stdfile::StdFile f = stdfile::decodeStdFile(readBdl(dir.path(), "controls.inp"));
    const WeatherYear weather = ReferenceOffice::weather();
    const auto run = [&](const stdfile::StdFile& file) {
        const StdTranslation t = buildingFromStd(file);
        EXPECT_TRUE(t.ok()) << (t.problems.empty() ? "" : t.problems.front());
        const LoadsResults loads = simulateLoads(t.building, weather);
        const StdHvac hvac = hvacFromStd(file, t.building, loads, weather);
        EXPECT_TRUE(hvac.ok()) << (hvac.problems.empty() ? "" : hvac.problems.front());
        return std::pair{loads, simulateHvac(hvac.model, loads, weather)};
    };
    const auto [baseLoads, base] = run(data());
    const auto [loads, r] = run(f);
    ASSERT_EQ(r.vav.size(), 1u);
    ASSERT_EQ(base.vav.size(), 1u);
    const VavResults& v = r.vav[0];
    const auto sum = [](const std::vector<double>& x) { return std::accumulate(x.begin(), x.end(), 0.0); };
    // 65 of the week's 168 hours, less the holidays; the off hours are the
    // ones of least flow, and the reset's warmer supply takes more air.
    EXPECT_LT(sum(v.fanPower), 0.75 * sum(base.vav[0].fanPower));
    EXPECT_GT(sum(v.fanPower), 0.2 * sum(base.vav[0].fanPower));
    for (const VavZoneResults& z : v.zones)
        for (std::size_t h = 0; h < 8760; ++h)
            ASSERT_NEAR(z.airCooling[h] - z.reheat[h] + z.unmet[h], z.load[h], 1e-6 * (1 + std::abs(z.load[h]))) << h;
    for (const SpaceResults& s : loads.spaces)
        EXPECT_LT(std::abs(s.balance.residual()), 0.01 * s.balance.grossFlow()) << s.name;

    // July 3 (Thursday) and July 4 (Friday, a holiday), 10 to 11 h; Saturday January 4, 3 to 4 h.
    const std::size_t thursday = 183 * 24 + 10, holiday = 184 * 24 + 10, weekend = 3 * 24 + 3;
    EXPECT_GT(v.fanPower[thursday], 0.0);
    for (std::size_t h : {holiday, weekend}) {
        EXPECT_EQ(v.fanPower[h], 0.0) << h;
        EXPECT_EQ(v.electric[h] + v.chilledWater[h] + v.hotWater[h], 0.0) << h;
        for (const VavZoneResults& z : v.zones) // the zones float: the loads part gives them no heat
            EXPECT_EQ(z.load[h], 0.0) << h;
    }

    // The reset by hand: 55 F (12.78 C) at 80 F (26.67 C) and above, 60 F
    // (15.56 C) at 50 F (10 C) and below, linear between.
    bool hot = false, cold = false, between = false;
    for (std::size_t h = 0; h < 8760; ++h) {
        if (!(v.fanPower[h] > 0) || v.heatingMode[h] != 0)
            continue;
        const double t = weather.hours[h].dryBulb;
        if (t >= 26.7 && !hot) {
            hot = true;
            EXPECT_NEAR(v.supplyTemperature[h], 12.778, 1e-3) << h;
        } else if (t <= 9.9 && !cold) {
            cold = true;
            EXPECT_NEAR(v.supplyTemperature[h], 15.556, 1e-3) << h;
        } else if (std::abs(t - 18.333) < 0.5 && !between) { // 65 F: half way, 57.5 F
            between = true;
            EXPECT_NEAR(v.supplyTemperature[h], 14.167 + (t - 18.333) * (12.778 - 15.556) / 16.667, 1e-3) << h;
        }
    }
    EXPECT_TRUE(hot && cold && between);
}

// The controls' keywords as the translation reads them: a reset or schedule
// that cannot be used stops the run naming the system and the keyword; a
// control a system has nothing to act on is named in the listing.
TEST_F(ReferenceOffice, ControlKeywordsAreReadOrNamed)
{
    const std::string schedules = "\"Supply Day\" = DAY-SCHEDULE-QV TYPE = TEMPERATURE\n"
                                  "   VALUES = ( 58, 58, 58, 58, 58, 58, 58, 58, 56, 56, 56, 56,\n"
                                  "              56, 56, 56, 56, 56, 56, 58, 58, 58, 58, 58, 58 ) ..\n"
                                  "\"Supply Week\" = WEEK-SCHEDULE-QV TYPE = TEMPERATURE\n"
                                  "   DAY-SCHEDULES = ( \"Supply Day\", \"Supply Day\", \"Supply Day\",\n"
                                  "      \"Supply Day\", \"Supply Day\", \"Supply Day\", \"Supply Day\",\n"
                                  "      \"Supply Day\", \"Supply Day\", \"Supply Day\" ) ..\n"
                                  "\"Supply Sch\" = SCHEDULE TYPE = TEMPERATURE THRU DEC 31 \"Supply Week\" ..\n"
                                  "\"Summer Day\" = DAY-SCHEDULE-QV TYPE = TEMPERATURE\n"
                                  "   VALUES = ( 55, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55,\n"
                                  "              55, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55, 55 ) ..\n"
                                  "\"Summer Week\" = WEEK-SCHEDULE-QV TYPE = TEMPERATURE\n"
                                  "   DAY-SCHEDULES = ( \"Summer Day\", \"Summer Day\", \"Summer Day\",\n"
                                  "      \"Summer Day\", \"Summer Day\", \"Summer Day\", \"Summer Day\",\n"
                                  "      \"Summer Day\", \"Summer Day\", \"Summer Day\" ) ..\n"
                                  "\"Seasons Sch\" = SCHEDULE TYPE = TEMPERATURE\n"
                                  "   THRU MAY 31 \"Supply Week\" THRU DEC 31 \"Summer Week\" ..\n";
    const struct
    {
        const char* what;
        const char* vav; // keywords added to the VAV system
        const char* psz; // and to the first packaged unit
        const char* problem; // words of the line that stops the run; none: it runs
        const char* note; // words of a listing note
    } cases[] = {
        {"a reset without its schedule", "COOL-CONTROL = RESET", "",
            "SYSTEM Floor 2 VAV COOL-CONTROL RESET: COOL-RESET-SCH", nullptr},
        {"a scheduled supply on a fraction schedule", "COOL-CONTROL = SCHEDULED COOL-RESET-SCH = \"Occ Sch\"", "",
            "is not of TYPE TEMPERATURE", nullptr},
        {"a scheduled supply", "COOL-CONTROL = SCHEDULED COOL-RESET-SCH = \"Supply Sch\"", "", nullptr, nullptr},
        {"a scheduled supply by the season", "COOL-CONTROL = SCHEDULED COOL-RESET-SCH = \"Seasons Sch\"", "", nullptr,
            nullptr},
        {"night cycling", "FAN-SCHEDULE = \"Occ Sch\" NIGHT-CYCLE-CTRL = CYCLE-ON-ANY", "", nullptr, nullptr},
        {"a VAV system's HEAT-CONTROL", "HEAT-CONTROL = RESET", "", nullptr,
            "Floor 2 VAV: HEAT-CONTROL: the system has no warm supply air"},
        {"a packaged unit's COOL-CONTROL", "", "COOL-CONTROL = WARMEST", nullptr,
            "Office 1 PSZ: COOL-CONTROL: a unit serving one zone"},
        // Natural ventilation runs on a unit serving one zone and in the
        // zones of an air handler; keywords that cannot be used are named,
        // never passed over.
        {"natural ventilation", "", "VENT-METHOD = AIR-CHANGE NATURAL-VENT-AC = 2", nullptr, nullptr},
        {"natural ventilation by stack and wind", "",
            "VENT-METHOD = S-G NATURAL-VENT-SCH = \"Occ Sch\"\n   OPEN-VENT-SCH = \"Occ Sch\" "
            "VENT-TEMP-SCH = \"Supply Sch\"\n   NATURAL-VENT-KW = 0.5",
            nullptr, nullptr},
        {"a natural ventilation schedule alone", "NATURAL-VENT-SCH = \"Occ Sch\"", "",
            "SYSTEM Floor 2 VAV: VENT-METHOD is NONE", nullptr},
        {"natural ventilation in a VAV system's zones",
            "VENT-METHOD = AIR-CHANGE NATURAL-VENT-AC = 4\n   NATURAL-VENT-SCH = \"Occ Sch\" NATURAL-VENT-KW = 0.3", "",
            nullptr, nullptr},
        // The evaporative cooler's keywords reach the unit and the air handler.
        {"an evaporative cooler on each",
            "EVAP-CL-TYPE = DIRECT DIRECT-EFF = 0.9\n   EVAP-CL+M-SUP = TOGETHER EVAP-CL-LIMIT-T = 95",
            "EVAP-CL-TYPE = INDIRECT-DIRECT INDIR-EFF = 0.7\n   EVAP-CL-AIR = 0.5 EVAP-CL+REC-RA = YES", nullptr,
            "the evaporative cooler's water pump draws no power"},
        {"natural ventilation keywords with no method", "", "NATURAL-VENT-SCH = \"Occ Sch\"",
            "SYSTEM Office 1 PSZ: VENT-METHOD is NONE", nullptr},
        {"air changes not given", "", "VENT-METHOD = AIR-CHANGE", "SYSTEM Office 1 PSZ NATURAL-VENT-AC", nullptr},
        {"a venting temperature on a fraction schedule", "",
            "VENT-METHOD = AIR-CHANGE NATURAL-VENT-AC = 2\n   VENT-TEMP-SCH = \"Occ Sch\"",
            "VENT-TEMP-SCH: SCHEDULE Occ Sch is not of TYPE TEMPERATURE", nullptr},
        {"an opening share on a temperature schedule", "",
            "VENT-METHOD = AIR-CHANGE NATURAL-VENT-AC = 2\n   OPEN-VENT-SCH = \"Supply Sch\"",
            "OPEN-VENT-SCH: SCHEDULE Supply Sch is not of TYPE FRACTION or MULTIPLIER", nullptr},
        {"the defaults given", "", "EVAP-CL-AIR = 1 VENT-METHOD = NONE", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        talvane::testing::TempDir dir("reference-control-keywords");
        std::string text = copyReference(dir.path());
        const std::string vav = "\"Floor 2 VAV\" = SYSTEM\n   TYPE         = VAVS\n";
        text.replace(text.find(vav), vav.size(), vav + "   " + c.vav + "\n");
        const std::string psz = "   TYPE         = PSZ ..";
        text.replace(text.find(psz), psz.size(), std::string("   TYPE = PSZ ") + c.psz + " ..");
        const std::string systems = "\"Office 1 PSZ\" = SYSTEM";
        text.insert(text.find(systems), schedules); // ahead of the systems that name them
        std::ofstream(dir.path() / "keywords.inp") << text;
        const stdfile::StdFile f = stdfile::decodeStdFile(readBdl(dir.path(), "keywords.inp"));
        const StdTranslation t = buildingFromStd(f);
        if (!t.ok())
            reportBdlErrors(dir.path());
        ASSERT_TRUE(t.ok()) << t.problems.front();
        const StdHvac h = hvacFromStd(f, t.building, flatLoads(t.building, 5000.0, 4000.0), weather());
        if (c.problem) {
            ASSERT_FALSE(h.ok());
            EXPECT_NE(h.problems.front().find(c.problem), std::string::npos) << h.problems.front();
            continue;
        }
        ASSERT_TRUE(h.ok()) << h.problems.front();
        if (c.note) {
            EXPECT_TRUE(std::ranges::any_of(
                h.notes, [&](const std::string& n) { return n.find(c.note) != std::string::npos; }));
        }
        ASSERT_EQ(h.model.vav.size(), 1u);
        if (std::string(c.psz).find("EVAP-CL-TYPE") != std::string::npos) {
            const EvaporativeCooler& vav = h.model.vav[0].evaporativeCooler;
            EXPECT_EQ(vav.stages, EvaporativeStages::direct);
            EXPECT_NEAR(vav.directEffectiveness, 0.9, 1e-6);
            EXPECT_TRUE(vav.withCoil);
            EXPECT_FALSE(vav.returnSecondary);
            EXPECT_NEAR(vav.limit, (95 - 32) / 1.8, 1e-4);
            const auto unit = std::ranges::find(h.model.singleZone, "Office 1 PSZ", &HvacSystem::name);
            ASSERT_NE(unit, h.model.singleZone.end());
            EXPECT_EQ(unit->evaporative, EvaporativeStages::indirectDirect);
            EXPECT_NEAR(unit->indirectEffectiveness, 0.7, 1e-6);
            EXPECT_NEAR(unit->evaporativeAirShare, 0.5, 1e-6);
            EXPECT_FALSE(unit->evaporativeWithCoil);
            EXPECT_TRUE(unit->evaporativeReturnSecondary);
            EXPECT_GT(unit->coolingCoil.ratedCapacity, 1.0); // a packaged unit keeps its coil
        }
        const auto office1 = std::ranges::find(h.model.singleZone, std::string("Office 1 PSZ"), &HvacSystem::name);
        ASSERT_NE(office1, h.model.singleZone.end());
        const NaturalVentilation& vent = office1->naturalVentilation;
        if (std::string(c.psz).find("AIR-CHANGE") != std::string::npos) {
            EXPECT_EQ(vent.method, NaturalVentilation::Method::airChange);
            EXPECT_EQ(vent.airChanges, 2.0);
            EXPECT_GT(vent.volume, 0.0);
            EXPECT_FALSE(vent.schedules);
        } else if (std::string(c.psz).find("S-G") != std::string::npos) {
            EXPECT_EQ(vent.method, NaturalVentilation::Method::shermanGrimsrud);
            EXPECT_GT(vent.windowArea, 0.0);
            EXPECT_NEAR(vent.fanPower, 500.0, 1e-3);
            ASSERT_TRUE(vent.schedules);
            const VentSchedules& s = *vent.schedules;
            ASSERT_EQ(s.available.size(), 8760u);
            ASSERT_EQ(s.openFraction.size(), 8760u);
            ASSERT_EQ(s.openAbove.size(), 8760u);
            EXPECT_EQ(s.available[24 + 3], 0); // Thursday 2 January, 3-4 h: unoccupied
            EXPECT_EQ(s.available[24 + 10], 1);
            EXPECT_NEAR(s.openFraction[24 + 10], 0.9, 1e-6);
            EXPECT_NEAR(s.openAbove[12], (56 - 32) / 1.8, 1e-4);
        } else
            EXPECT_FALSE(vent.present());
        const SystemControls& controls = h.model.vav[0].controls;
        if (std::string(c.vav).find("SCHEDULED") != std::string::npos) {
            ASSERT_EQ(controls.coolingSupply.size(), 8760u);
            EXPECT_NEAR(controls.coolingSupply[3], (58 - 32) / 1.8, 1e-4); // 3 to 4 h
            EXPECT_NEAR(controls.coolingSupply[12], (56 - 32) / 1.8, 1e-4);
            // THRU MAY 31 the first week, then the summer's.
            const bool seasons = std::string(c.vav).find("Seasons") != std::string::npos;
            EXPECT_NEAR(controls.coolingSupply[150 * 24 + 12], (56 - 32) / 1.8, 1e-4);
            EXPECT_NEAR(controls.coolingSupply[151 * 24 + 12], ((seasons ? 55 : 56) - 32) / 1.8, 1e-4);
            EXPECT_NEAR(controls.coolingSupply[364 * 24 + 3], ((seasons ? 55 : 58) - 32) / 1.8, 1e-4);
        }
        if (std::string(c.vav).find("NIGHT") != std::string::npos) {
            EXPECT_TRUE(controls.nightCycle);
            ASSERT_EQ(controls.fanSchedule.size(), 8760u);
            // Wednesday January 1 2025, a holiday, takes the weekend's day; Thursday the 2nd works.
            EXPECT_EQ(controls.fanSchedule[10], 0);
            EXPECT_EQ(controls.fanSchedule[24 + 10], 1);
            // The loads part's thermostats of its zones stay on at night.
            for (const Space& sp : t.building.spaces)
                if (sp.name == "Office 2" || sp.name == "Conference") {
                    ASSERT_TRUE(sp.thermostat && sp.thermostat->available);
                    EXPECT_TRUE(sp.thermostat->nightCycle);
                    EXPECT_EQ(sp.thermostat->action, Thermostat::Action::proportional);
                    EXPECT_NEAR(sp.thermostat->throttlingRange, 2.0 / 1.8, 1e-6);
                }
        }
    }
}

// Daylighting in Office 1 (one reference point 10 ft in from its south
// window, controlling 80 % of its lights): its lights draw less, its
// cooling falls, its heating does not, every year still balances, and the
// lighting saved reads back through Tallex from the loads report.
TEST_F(ReferenceOffice, DaylightingInOneOfficeSavesItsLightingAndCooling)
{
    std::string text = talvane::testing::readFile(folder() / "reference.inp");
    const auto edit = [&text](const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    edit("   EQUIP-SCHEDULE   = \"Equip Sch\" ..\n\"Office Loads\"",
        "   EQUIP-SCHEDULE   = \"Equip Sch\"\n   DAYLIGHTING = YES\n   LIGHT-REF-POINT1 = (20, 10, 2.5)\n"
        "   ZONE-FRACTION1 = 0.8\n   LIGHT-SET-POINT1 = 50\n   LIGHT-CTRL-TYPE1 = CONTINUOUS ..\n\"Office Loads\"");
    // The lobby and Office 2 (and the conference room like it) are LIKE
    // Office 1: they keep their lights as they were.
    edit("   LIKE \"Office 1\"\n   WIDTH        = 20",
        "   LIKE \"Office 1\"\n   DAYLIGHTING = NO\n   WIDTH        = 20");
    edit("   LIKE \"Office 1\"\n   DEPTH        = 25",
        "   LIKE \"Office 1\"\n   DAYLIGHTING = NO\n   DEPTH        = 25");
    std::ofstream(folder() / "daylit.inp", std::ios::binary) << text;
    const stdfile::StdFile daylitData = stdfile::decodeStdFile(readBdl(folder(), "daylit.inp"));
    ASSERT_TRUE(daylitData.loads.complete()) << "READ_BDL wrote no complete simulation data";

    const StdTranslation base = buildingFromStd(data());
    const StdTranslation daylit = buildingFromStd(daylitData);
    ASSERT_TRUE(base.ok()) << base.problems.front();
    ASSERT_TRUE(daylit.ok()) << daylit.problems.front();
    const auto it = std::ranges::find(daylit.building.spaces, "Office 1", &Space::name);
    ASSERT_NE(it, daylit.building.spaces.end());
    ASSERT_TRUE(it->daylighting);
    EXPECT_NEAR(it->daylighting->points[0].setPoint, 538.2, 0.1); // 50 fc
    EXPECT_EQ(std::ranges::count_if(daylit.building.spaces, [](const Space& s) { return bool(s.daylighting); }), 1);

    const WeatherYear weather = ReferenceOffice::weather();
    const LoadsResults before = simulateLoads(base.building, weather);
    const LoadsResults after = simulateLoads(daylit.building, weather);
    for (const SpaceResults& s : after.spaces)
        EXPECT_LT(std::abs(s.balance.residual()), 0.01 * s.balance.grossFlow()) << s.name;
    const auto space = [](const LoadsResults& r, const std::string& name) -> const SpaceResults& {
        const auto found = std::ranges::find(r.spaces, name, &SpaceResults::name);
        return found == r.spaces.end() ? r.spaces.front() : *found;
    };
    const auto lights = [](const LoadsResults& r) {
        return std::accumulate(r.gainElectricity.begin(), r.gainElectricity.end(), 0.0,
            [](double sum, const GainElectricity& e) { return sum + e.lights; });
    };
    const SpaceResults &o1Before = space(before, "Office 1"), &o1After = space(after, "Office 1");
    const double saved = std::accumulate(o1After.lightingSaved.begin(), o1After.lightingSaved.end(), 0.0);
    EXPECT_GT(saved, 0.0);
    EXPECT_NEAR(lights(before) - lights(after), saved, 1e-6 * saved);
    EXPECT_LT(o1After.annualCooling, o1Before.annualCooling);
    EXPECT_GE(o1After.annualHeating, o1Before.annualHeating);
    EXPECT_NEAR(space(after, "Office 2").annualCooling, space(before, "Office 2").annualCooling,
        1e-3 * space(before, "Office 2").annualCooling);

    ResultFileSet files;
    const std::string runBase = (folder() / "daylit").string();
    files.add(runBase + ".lrp", loadsReportFile(after));
    std::string error;
    ASSERT_TRUE(files.commit(error)) << error;
    float value = 0;
    ASSERT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), runBase.c_str(), 1101014, &value, 1, "Office 1", nullptr), 1);
    EXPECT_NEAR(value, saved / 1e3, 1e-3 * saved / 1e3 + 0.1);
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// The office's plant changed to each chiller that can heat, a water
// economiser and a second tower: each runs a year in Boston, its chilled-
// and hot-water loops balance every hour (the coils' demand and the pipes'
// = delivered + unmet), the heat recovered or pumped goes where it should,
// and the energy by end use and the bills are printed for the record.
TEST_F(ReferenceOffice, EachHeatingChillerEconomiserAndSecondTowerRunsAYearAndBalances)
{
    const struct
    {
        const char* what;
        const char* from;
        const char* to;
        const char* from2 = "";
        const char* to2 = "";
    } cases[] = {
        {"ELEC-HERM-REC (as given)", "", ""},
        {"ELEC-HTREC on the HW loop", "TYPE         = ELEC-HERM-REC",
            "TYPE         = ELEC-HTREC\n   HW-LOOP      = \"HW Loop\""},
        {"HEAT-PUMP on the HW loop", "TYPE         = ELEC-HERM-REC",
            "TYPE         = HEAT-PUMP\n   HW-LOOP      = \"HW Loop\""},
        {"LOOP-TO-LOOP-HP", "TYPE         = ELEC-HERM-REC",
            "TYPE         = LOOP-TO-LOOP-HP\n   HW-LOOP      = \"HW Loop\""},
        {"ENGINE with jacket recovery", "TYPE         = ELEC-HERM-REC",
            "TYPE         = ENGINE\n   HTREC-LOOP   = \"HW Loop\""},
        {"water economiser", "\"Tower 1\" = HEAT-REJECTION",
            "\"WSE HX\" = HEAT-EXCHANGER\n   TYPE         = PLATE-FRAME\n   EFFECTIVENESS = 0.7 ..\n"
            "\"WSE\" = CHILLER\n   TYPE         = WATER-ECONOMIZER\n   CHW-LOOP     = \"CHW Loop\"\n"
            "   CW-LOOP      = \"CW Loop\" ..\n\"Tower 1\" = HEAT-REJECTION"},
        {"water economiser on a cold field's water",
            "\"Tower 1\" = HEAT-REJECTION\n   TYPE         = OPEN-TWR\n   CW-LOOP      = \"CW Loop\" ..",
            "\"WSE HX\" = HEAT-EXCHANGER\n   TYPE         = PLATE-FRAME\n   EFFECTIVENESS = 0.7 ..\n"
            "\"WSE\" = CHILLER\n   TYPE         = WATER-ECONOMIZER\n   CHW-LOOP     = \"CHW Loop\"\n"
            "   CW-LOOP      = \"CW Loop\" ..\n"
            "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 300\n"
            "   NUMBER-OF-BORES = 40\n   GROUND-T     = 42\n   CIRCULATION-LOOP = \"CW Loop\" .."},
        {"water economisers, two in parallel", "\"Tower 1\" = HEAT-REJECTION",
            "\"WSE HX\" = HEAT-EXCHANGER\n   TYPE         = PLATE-FRAME\n   EFFECTIVENESS = 0.7 ..\n"
            "\"WSE HX 2\" = HEAT-EXCHANGER\n   TYPE         = PLATE-FRAME\n   EFFECTIVENESS = 0.9 ..\n"
            "\"WSE\" = CHILLER\n   TYPE         = WATER-ECONOMIZER\n   CHW-LOOP     = \"CHW Loop\"\n"
            "   CW-LOOP      = \"CW Loop\"\n   CAPACITY     = 0.02 ..\n"
            "\"WSE 2\" = CHILLER\n   TYPE         = WATER-ECONOMIZER\n   CHW-LOOP     = \"CHW Loop\"\n"
            "   CW-LOOP      = \"CW Loop\"\n   CAPACITY     = 0.06 ..\n\"Tower 1\" = HEAT-REJECTION"},
        {"a dry cooler ahead of the tower", "\"Tower 1\" = HEAT-REJECTION\n   TYPE         = OPEN-TWR\n",
            "\"Dry HX\" = HEAT-EXCHANGER\n   TYPE         = PLATE-FRAME\n   HX-APPROACH  = 12 ..\n"
            "\"Tower 1\" = HEAT-REJECTION\n   TYPE         = OPEN-TWR\n   DRY-HX       = \"Dry HX\"\n"},
        {"two towers, CHW outdoor reset", "\"Tower 1\" = HEAT-REJECTION",
            "\"Tower 2\" = HEAT-REJECTION\n   TYPE         = OPEN-TWR\n   CW-LOOP      = \"CW Loop\"\n"
            "   CAPACITY-CTRL = VARIABLE-SPEED-FAN ..\n\"Tower 1\" = HEAT-REJECTION"},
        {"HEAT-PUMP on a ground loop, pipe losses", "TYPE         = ELEC-HERM-REC",
            "TYPE         = HEAT-PUMP\n   HW-LOOP      = \"HW Loop\"",
            "\"Tower 1\" = HEAT-REJECTION\n   TYPE         = OPEN-TWR\n   CW-LOOP      = \"CW Loop\" ..",
            "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 300\n"
            "   NUMBER-OF-BORES = 12\n   CIRCULATION-LOOP = \"CW Loop\" .."},
        {"HEAT-PUMP on a hybrid field", "TYPE         = ELEC-HERM-REC",
            "TYPE         = HEAT-PUMP\n   HW-LOOP      = \"HW Loop\"", "\"Tower 1\" = HEAT-REJECTION",
            "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 200\n"
            "   NUMBER-OF-BORES = 3\n   CIRCULATION-LOOP = \"CW Loop\" ..\n\"Tower 1\" = HEAT-REJECTION"},
        {"HEAT-PUMP on bores and a POND in parallel", "TYPE         = ELEC-HERM-REC",
            "TYPE         = HEAT-PUMP\n   HW-LOOP      = \"HW Loop\"",
            "\"Tower 1\" = HEAT-REJECTION\n   TYPE         = OPEN-TWR\n   CW-LOOP      = \"CW Loop\" ..",
            "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 300\n"
            "   NUMBER-OF-BORES = 6\n   CIRCULATION-LOOP = \"CW Loop\" ..\n\"Pond\" = GROUND-LOOP-HX\n"
            "   TYPE         = POND\n   LENGTH       = 500\n   NUMBER-OF-BORES = 4\n"
            "   CIRCULATION-LOOP = \"CW Loop\" .."},
        {"HEAT-PUMP with a POND", "TYPE         = ELEC-HERM-REC",
            "TYPE         = HEAT-PUMP\n   HW-LOOP      = \"HW Loop\"",
            "\"Tower 1\" = HEAT-REJECTION\n   TYPE         = OPEN-TWR\n   CW-LOOP      = \"CW Loop\" ..",
            "\"Pond\" = GROUND-LOOP-HX\n   TYPE         = POND\n   LENGTH       = 500\n"
            "   NUMBER-OF-BORES = 10\n   CIRCULATION-LOOP = \"CW Loop\" .."},
    };
    const StdTranslation office = buildingFromStd(data());
    ASSERT_TRUE(office.ok());
    const WeatherYear w = weather();
    const LoadsResults loads = simulateLoads(office.building, w);
    const auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    double baseBoilerFuel = 0;
    for (const auto& c : cases) {
        talvane::testing::TempDir dir("reference-loops");
        std::string text = copyReference(dir.path());
        if (*c.from) {
            const auto at = text.find(c.from);
            ASSERT_NE(at, std::string::npos) << c.what;
            text.replace(at, std::string(c.from).size(), c.to);
        }
        if (*c.from2) {
            const auto at = text.find(c.from2);
            ASSERT_NE(at, std::string::npos) << c.what;
            text.replace(at, std::string(c.from2).size(), c.to2);
        }
        if (std::string(c.what).find("losses") != std::string::npos) {
            // 2 F lost from the hot water and 1 F gained by the chilled water at their pumps' flow.
            for (const auto& [type, loss] : {std::pair{"   TYPE         = HW\n", "   SUPPLY-LOSS-DT = 2\n"},
                     std::pair{"   TYPE         = CHW\n", "   RETURN-LOSS-DT = 1\n"}}) {
                const std::string t(type);
                text.insert(text.find(t) + t.size(), loss);
            }
        }
        if (std::string(c.what).find("reset") != std::string::npos) {
            const std::string chw = "   TYPE         = CHW\n";
            text.insert(text.find(chw) + chw.size(), "   COOL-SETPT-CTRL = OA-RESET\n");
        }
        std::ofstream(dir.path() / "loops.inp") << text;
        const stdfile::StdFile f = stdfile::decodeStdFile(readBdl(dir.path(), "loops.inp"));
        const StdTranslation t = buildingFromStd(f);
        ASSERT_TRUE(t.ok()) << c.what;
        const StdHvac h = hvacFromStd(f, t.building, loads, w);
        ASSERT_TRUE(h.ok()) << c.what << ": " << h.problems.front();
        const HvacRunResults r = simulateHvac(h.model, loads, w);
        const PlantResults& p = r.plant;
        for (std::size_t k = 0; k < 8760; ++k) {
            const double chw = r.chilledWaterDemand[k] + p.loopGain[k], hw = r.hotWaterDemand[k] + p.loopLoss[k];
            ASSERT_NEAR(p.coolingDelivered[k] + p.coolingUnmet[k], chw, 1e-6 * (1 + chw)) << c.what << " hour " << k;
            ASSERT_NEAR(p.heatingDelivered[k] + p.heatingUnmet[k], hw, 1e-6 * (1 + hw)) << c.what << " hour " << k;
            ASSERT_LE(p.recoveredHeat[k] + p.heatPumpHeating[k], hw + 1e-6) << c.what << " hour " << k;
        }
        const std::string what = c.what;
        if (what.rfind("ELEC-HTREC", 0) == 0 || what.rfind("HEAT-PUMP", 0) == 0 || what.rfind("LOOP", 0) == 0 ||
            what.rfind("ENGINE", 0) == 0) {
            EXPECT_GT(sum(p.recoveredHeat), 0.0) << c.what;
            EXPECT_LT(sum(p.boilerFuel), baseBoilerFuel) << c.what;
        }
        if (what.rfind("water", 0) == 0) {
            EXPECT_GT(sum(p.economiserCooling), 0.0);
            EXPECT_TRUE(h.model.plant.economiser.present());
        }
        if (what.find("cold field") != std::string::npos) {
            // The field's water precools the chilled water; the field takes
            // its heat with the chillers', and no tower runs.
            EXPECT_TRUE(h.model.plant.groundLoop.present());
            EXPECT_NEAR(sum(p.towerFanPower), 0.0, 1e-9);
            EXPECT_GT(sum(p.groundHeat), sum(p.economiserCooling));
            std::printf("reference office, a water economiser on a 40-bore field at 42 F (kWh): economiser %.0f, "
                        "chillers %.0f electric, field %.0f\n",
                sum(p.economiserCooling) / 1000, sum(p.chillerPower) / 1000, sum(p.groundHeat) / 1000);
        }
        if (what.find("parallel") != std::string::npos && what.rfind("water", 0) == 0) {
            // 0.02 and 0.06 MBtu/h at 0.7 and 0.9 effective: one exchanger of
            // 0.08 MBtu/h at (0.014 + 0.054) / 0.08 = 0.85 (the data hold it as a float).
            EXPECT_NEAR(h.model.plant.economiser.capacity, 0.08e6 * 0.29307107, 1.0);
            EXPECT_NEAR(h.model.plant.economiser.effectiveness, 0.85, 1e-6);
        }
        if (what.find("ground") != std::string::npos) {
            EXPECT_NEAR(h.model.plant.hotWaterLossDeltaT, 2 / 1.8, 1e-9);
            EXPECT_NEAR(h.model.plant.chilledWaterLossDeltaT, 1 / 1.8, 1e-9);
            EXPECT_GT(sum(p.loopLoss), 0.0);
            EXPECT_GT(sum(p.loopGain), 0.0);
            EXPECT_TRUE(h.model.plant.groundLoop.present());
            EXPECT_EQ(h.model.plant.groundLoop.bores, 12);
            EXPECT_NEAR(sum(p.towerFanPower), 0.0, 1e-9);
        }
        if (what.find("POND in parallel") != std::string::npos) {
            ASSERT_EQ(h.model.plant.groundLoop.parallel.size(), 1u);
            EXPECT_EQ(h.model.plant.groundLoop.parallel[0].kind, GroundLoopKind::pond);
            EXPECT_GT(sum(p.groundHeat), 0.0);
        } else if (what.find("POND") != std::string::npos) {
            // The pond's water the year round: never below ice, warm in summer.
            EXPECT_EQ(h.model.plant.groundLoop.kind, GroundLoopKind::pond);
            EXPECT_NEAR(sum(p.towerFanPower), 0.0, 1e-9);
            const auto [low, high] = std::ranges::minmax(p.condenserWater);
            EXPECT_GE(low, 0.0);
            EXPECT_LT(high, 45.0);
            EXPECT_GT(sum(p.groundHeat), 0.0);
        }
        if (what.find("hybrid") != std::string::npos) {
            // The field takes the condenser's heat, the towers what it cannot
            // (hours the heat pumps draw from it aside).
            EXPECT_TRUE(h.model.plant.groundLoopWithTowers);
            EXPECT_GT(sum(p.groundHeat), 0.0);
            EXPECT_GT(sum(p.towerFanPower), 0.0);
            for (std::size_t k = 0; k < 8760; ++k)
                if (p.heatPumpHeating[k] == 0) {
                    ASSERT_LE(p.groundHeat[k], p.condenserHeat[k] + 1e-6) << k;
                }
        }
        if (what.rfind("a dry cooler", 0) == 0) {
            // Staged first: the dry coil, 12 F to the dry bulb at design; then the tower.
            EXPECT_EQ(h.model.plant.tower.kind, HeatRejectionKind::dryCooler);
            EXPECT_EQ(h.model.plant.tower.name, "Dry HX");
            EXPECT_NEAR(h.model.plant.tower.designApproach, 12 / 1.8, 1e-6);
            ASSERT_EQ(h.model.plant.moreTowers.size(), 1u);
            EXPECT_EQ(h.model.plant.moreTowers[0].name, "Tower 1");
            EXPECT_GT(sum(p.towerFanPower), 0.0);
        }
        if (what.rfind("two", 0) == 0) {
            ASSERT_EQ(h.model.plant.moreTowers.size(), 1u);
            EXPECT_EQ(h.model.plant.chilledWaterReset.control, SupplyControl::outdoorReset);
        }
        if (!*c.from)
            baseBoilerFuel = sum(p.boilerFuel);

        // The bills through the run's own step, read back through Tallex.
        ResultFileSet files;
        Listing listing("reference office");
        const std::string base = (dir.path() / "loops").string();
        const auto failed = addStdHvacRun(f, t.building, loads, w, base, files, listing);
        ASSERT_TRUE(failed.empty()) << failed.front();
        std::string error;
        ASSERT_TRUE(files.commit(error)) << error;
        std::printf("== %s: recovered %.0f kWh, heat-pump heat %.0f kWh, economiser %.0f kWh, unmet hours %d\n", c.what,
            sum(p.recoveredHeat) / 1000, sum(p.heatPumpHeating) / 1000, sum(p.economiserCooling) / 1000, p.unmetHours);
        const AnnualFigures a = readAnnual(base, floorArea(t.building));
        EXPECT_GT(a.electricBill, 0.0) << c.what;
    }
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// Coils on the domestic hot-water loop: the gas water heater serves them with
// the rooms' hot water for a year (its heat is the draw, its tank's loss and
// the coils' demand), while coils on the plant's hot water, of the same
// system or of another, ask the boiler. The heater's energy for the coils is
// space heating, the rest domestic hot water; every gas use is metered once.
// A gas hydronic coil needs a gas heater.
TEST_F(ReferenceOffice, CoilsOnTheDomesticWaterLoopAreServedByTheWaterHeater)
{
    const std::string plantCoils = "   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n";
    const std::string lobby = "\"Lobby PSZ\" = SYSTEM\n   TYPE         = PSZ ..";
    const std::string gas = "\"DHW Heater\" = DW-HEATER\n   TYPE         = GAS\n   DHW-LOOP     = \"DHW Loop\" ..";
    const std::string electric =
        "\"DHW Heater\" = DW-HEATER\n   TYPE         = ELEC\n   DHW-LOOP     = \"DHW Loop\" ..";
    const struct
    {
        const char* what;
        std::string sources, lobbySystem, heater;
        const char* problem;
        std::vector<std::string> onDomestic; // the systems with coils on the DHW loop
        bool boilerToo; // some coils ask the plant
        std::string from = {}, to = {}; // a further edit
    } cases[] = {
        {"DHW-LOOP on a gas heater", "   HEAT-SOURCE  = DHW-LOOP\n   ZONE-HEAT-SOURCE = DHW-LOOP\n", lobby, gas,
            nullptr, {"Floor 2 VAV"}, false},
        {"GAS-HYDRONIC central coil, boxes on the boiler",
            "   HEAT-SOURCE  = GAS-HYDRONIC\n   ZONE-HEAT-SOURCE = HOT-WATER\n", lobby, gas, nullptr, {"Floor 2 VAV"},
            true},
        {"one system on the boiler, another on the DHW loop", plantCoils,
            "\"Lobby PSZ\" = SYSTEM\n   TYPE         = PSZ\n   HEAT-SOURCE  = DHW-LOOP ..", gas, nullptr, {"Lobby PSZ"},
            true},
        // Water-loop heat pumps with baseboards on the DHW loop: the loop's make-up is still the boiler's.
        {"HP units, their baseboards on the DHW loop", "   HEAT-SOURCE  = HEAT-PUMP\n   BASEBOARD-SOURCE = DHW-LOOP\n",
            lobby, gas, nullptr, {"Floor 2 VAV"}, true, "   TYPE         = VAVS\n   HEAT-SOURCE  = HEAT-PUMP\n",
            "   TYPE         = HP\n   HEAT-SOURCE  = HEAT-PUMP\n"},
        {"GAS-HYDRONIC on an electric heater", "   HEAT-SOURCE  = GAS-HYDRONIC\n   ZONE-HEAT-SOURCE = DHW-LOOP\n",
            lobby, electric, "needs a gas DW-HEATER", {}, false},
    };
    const WeatherYear w = weather();
    const auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    for (const auto& c : cases) {
        talvane::testing::TempDir dir("reference-dhw-coils");
        std::string text = withHotWater(copyReference(dir.path()), c.heater);
        const auto at = text.find(plantCoils);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, plantCoils.size(), c.sources);
        const auto lobbyAt = text.find(lobby);
        ASSERT_NE(lobbyAt, std::string::npos);
        text.replace(lobbyAt, lobby.size(), c.lobbySystem);
        if (!c.from.empty()) {
            const auto fromAt = text.find(c.from);
            ASSERT_NE(fromAt, std::string::npos) << c.what;
            text.replace(fromAt, c.from.size(), c.to);
            for (const char* zone : {"   TERMINAL-TYPE = SVAV ..", "   SPACE        = \"Conference\" .."}) {
                const auto zoneAt = text.find(zone);
                ASSERT_NE(zoneAt, std::string::npos) << zone;
                text.insert(zoneAt, "   BASEBOARD-RATING = -3000\n");
            }
        }
        std::ofstream(dir.path() / "coils.inp") << text;
        const stdfile::StdFile f = stdfile::decodeStdFile(readBdl(dir.path(), "coils.inp"));
        const StdTranslation t = buildingFromStd(f);
        ASSERT_TRUE(t.ok()) << c.what;
        const LoadsResults loads = simulateLoads(t.building, w);
        const StdHvac h = hvacFromStd(f, t.building, loads, w);
        if (c.problem) {
            ASSERT_FALSE(h.ok()) << c.what;
            EXPECT_NE(h.problems.front().find(c.problem), std::string::npos) << h.problems.front();
            continue;
        }
        ASSERT_TRUE(h.ok()) << c.what << ": " << h.problems.front();
        ASSERT_EQ(h.model.domesticHeatedSystems, c.onDomestic) << c.what;
        ASSERT_EQ(h.model.waterHeaters.size(), 1u);
        EXPECT_NEAR(h.model.waterHeaters[0].coilShare, 1.0, 1e-12);
        const HvacRunResults r = simulateHvac(h.model, loads, w);
        const double coils = sum(r.domesticCoilDemand), drawn = sum(h.model.waterHeaters[0].demand);
        EXPECT_GT(coils, 0.0) << c.what;
        if (c.boilerToo) {
            EXPECT_GT(sum(r.hotWaterDemand), 0.0) << c.what;
            EXPECT_GT(sum(r.plant.boilerFuel), 0.0) << c.what;
        } else {
            EXPECT_NEAR(sum(r.hotWaterDemand), 0.0, 1e-9) << c.what;
            EXPECT_NEAR(sum(r.plant.boilerFuel), 0.0, 1e-9) << c.what;
        }
        // Every coil's heat asked of one source: the plant's and the heaters' add up to the coils'.
        double asked = 0;
        for (const auto& s : r.singleZone)
            asked += sum(s.hotWater);
        for (const auto& s : r.vav)
            asked += sum(s.hotWater);
        for (const auto& s : r.zonal)
            asked += sum(s.hotWater);
        EXPECT_NEAR(sum(r.hotWaterDemand) + coils, asked, 1e-9 * asked) << c.what;
        const DomesticWaterResults& d = r.waterHeaters.at(0);
        EXPECT_NEAR(sum(d.heat) + sum(d.unmet), drawn + coils + sum(d.tankLoss), 1e-6 * (drawn + coils)) << c.what;
        EXPECT_LT(sum(d.unmet), 1e-3 * (drawn + coils)) << c.what;
        // The heater's gas (1.25 per unit of heat) split by what its heat went to.
        const double heaterGas = sum(d.fuel);
        EXPECT_NEAR(heaterGas, 1.25 * sum(d.heat), 1e-6 * heaterGas) << c.what;
        double heatingGas = sum(r.plant.boilerFuel), coolingGas = sum(r.plant.chillerFuel);
        for (const auto& s : r.singleZone) {
            heatingGas += sum(s.fuel);
            coolingGas += sum(s.coolingFuel);
        }
        for (const auto& s : r.vav)
            heatingGas += sum(s.fuel);
        for (const auto& s : r.zonal) {
            heatingGas += sum(s.fuel);
            coolingGas += sum(s.coolingFuel);
        }
        const double heating = sum(r.meters.hourly(Fuel::naturalGas, EndUse::spaceHeating));
        const double domestic = sum(r.meters.hourly(Fuel::naturalGas, EndUse::domesticHotWater));
        EXPECT_NEAR(heating - heatingGas, 1.25 * coils, 1e-3 * coils) << c.what;
        EXPECT_NEAR(domestic, heaterGas - 1.25 * coils, 1e-3 * coils) << c.what;
        double allGas = 0;
        for (int u = 0; u < kEndUses; ++u)
            allGas += sum(r.meters.hourly(Fuel::naturalGas, static_cast<EndUse>(u)));
        EXPECT_NEAR(allGas, heaterGas + heatingGas + coolingGas, 1e-9 * allGas) << c.what;
    }
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// What a loop or plant item asks that the engine does not run fails the run
// naming the item and keyword, never a silent zero.
TEST_F(ReferenceOffice, ALoopOrPlantItemNotRunIsNamed)
{
    const std::string chw = "   TYPE         = CHW\n";
    const std::string hw = "   TYPE         = HW\n";
    const std::string cw = "   TYPE         = CW\n";
    const std::string tower = "\"Tower 1\" = HEAT-REJECTION";
    const struct
    {
        std::string from, to;
        const char* problem;
    } cases[] = {
        {cw, cw + "   PROCESS-LOAD = ( -0.1 )\n",
            "CIRCULATION-LOOP CW Loop: its PROCESS-LOAD takes heat from the loop's water; a condenser-water loop's"},
        {cw, cw + "   HEATING-SCHEDULE = \"Occ Sch\"\n",
            "CIRCULATION-LOOP CW Loop: HEATING-SCHEDULE is not one a condenser-water loop has"},
        {chw, chw + "   PROCESS-LOAD = ( -0.1 )\n", "CIRCULATION-LOOP CHW Loop: its PROCESS-LOAD takes heat from"},
        {hw, hw + "   PROCESS-LOAD = ( 0.1 )\n", "CIRCULATION-LOOP HW Loop: its PROCESS-LOAD adds heat to"},
        {chw, chw + "   COOL-SETPT-CTRL = SCHEDULED\n",
            "CIRCULATION-LOOP CHW Loop COOL-SETPT-CTRL SCHEDULED: no reset schedule is given"},
        {chw, chw + "   COOL-SETPT-CTRL = SCHEDULED\n   COOL-RESET-SCH = \"Occ Sch\"\n",
            "CIRCULATION-LOOP CHW Loop COOL-SETPT-CTRL SCHEDULED: SCHEDULE Occ Sch is not of TYPE TEMPERATURE"},
        {chw, chw + "   SUBTYPE      = SECONDARY\n",
            "CIRCULATION-LOOP CHW Loop: a SECONDARY loop needs its PRIMARY-LOOP"},
        {chw, chw + "   LOOP-OPERATION = SCHEDULED\n",
            "CIRCULATION-LOOP CHW Loop: LOOP-OPERATION SCHEDULED needs its COOLING-SCHEDULE or PUMP-SCHEDULE"},
        {chw, chw + "   HEATING-SCHEDULE = \"Occ Sch\"\n",
            "CIRCULATION-LOOP CHW Loop: HEATING-SCHEDULE is not one a chilled-water loop has"},
        {tower,
            "\"CHW Sec\" = CIRCULATION-LOOP\n   TYPE         = CHW\n   SUBTYPE      = SECONDARY\n"
            "   PRIMARY-LOOP = \"CHW Loop\"\n   COOL-SETPT-CTRL = SCHEDULED ..\n" +
                tower,
            "CIRCULATION-LOOP CHW Sec COOL-SETPT-CTRL SCHEDULED: no reset schedule is given"},
        {tower,
            "\"HW Sec\" = CIRCULATION-LOOP\n   TYPE         = HW\n   SUBTYPE      = SECONDARY\n"
            "   PRIMARY-LOOP = \"HW Loop\"\n   HEAT-SETPT-CTRL = SCHEDULED\n   HEAT-RESET-SCH = \"Occ Sch\" ..\n" +
                tower,
            "CIRCULATION-LOOP HW Sec HEAT-SETPT-CTRL SCHEDULED: SCHEDULE Occ Sch is not of TYPE TEMPERATURE"},
        {tower, "\"Spare HX\" = HEAT-EXCHANGER\n   TYPE         = PLATE-FRAME ..\n" + tower,
            "HEAT-EXCHANGER Spare HX: no HEAT-REJECTION"},
        {tower,
            "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 300\n"
            "   CIRCULATION-LOOP = \"HW Loop\" ..\n" +
                tower,
            "GROUND-LOOP-HX Field: its CIRCULATION-LOOP must be the condenser water"},
        {tower,
            "\"Pump A\" = PUMP ..\n\"Pump B\" = PUMP ..\n"
            "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 300\n"
            "   HX-PUMP      = \"Pump A\"\n   CIRCULATION-LOOP = \"CW Loop\" ..\n"
            "\"Field 2\" = GROUND-LOOP-HX\n   TYPE         = POND\n   LENGTH       = 300\n"
            "   HX-PUMP      = \"Pump B\"\n   CIRCULATION-LOOP = \"CW Loop\" ..\n" +
                tower,
            "GROUND-LOOP-HX Field 2: its HX-PUMP Pump B beside Pump A"},
    };
    for (const auto& c : cases) {
        talvane::testing::TempDir dir("reference-loop-refused");
        std::string text = copyReference(dir.path());
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        std::ofstream(dir.path() / "refused.inp") << text;
        const std::vector<std::uint8_t> bytes = readBdl(dir.path(), "refused.inp");
        ASSERT_FALSE(bytes.empty()) << c.problem;
        const stdfile::StdFile f = stdfile::decodeStdFile(bytes);
        const StdTranslation t = buildingFromStd(f);
        const StdHvac h = hvacFromStd(f, t.building, flatLoads(t.building, 5000.0, 4000.0), weather());
        ASSERT_FALSE(h.ok()) << c.problem;
        EXPECT_NE(h.problems.front().find(c.problem), std::string::npos) << h.problems.front();
    }
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// The floor-2 system as water-loop heat pumps whose loop has a ground field:
// a year in Boston with the field in place of the fluid cooler and the hot
// water the loop would draw; without the field the same year rejects by the
// cooler and draws hot water.
TEST_F(ReferenceOffice, WaterLoopHeatPumpsOnAGroundField)
{
    const WeatherYear w = weather();
    std::vector<SystemResults> runs;
    // Without the field, with it, and with it serving the lobby's heat pumps too.
    for (const int variant : {0, 1, 2}) {
        const bool field = variant > 0, twoSystems = variant == 2;
        talvane::testing::TempDir dir("reference-wlhp-ground");
        std::string text = copyReference(dir.path());
        const std::string vav =
            "   TYPE         = VAVS\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n";
        text.replace(text.find(vav), vav.size(), "   TYPE         = HP\n");
        if (twoSystems) {
            const std::string lobby = "\"Lobby PSZ\" = SYSTEM\n   TYPE         = PSZ";
            text.replace(text.find(lobby), lobby.size(), "\"Lobby PSZ\" = SYSTEM\n   TYPE         = HP");
        }
        if (field) {
            const std::string boiler = "\"Boiler 1\" = BOILER";
            text.replace(text.find(boiler), boiler.size(),
                "\"WLHP Loop\" = CIRCULATION-LOOP\n   TYPE         = WLHP ..\n"
                "\"Field\" = GROUND-LOOP-HX\n   TYPE         = VERTICAL-WELL\n   LENGTH       = 250\n"
                "   NUMBER-OF-BORES = 6\n   CIRCULATION-LOOP = \"WLHP Loop\" ..\n" +
                    boiler);
        }
        std::ofstream(dir.path() / "wlhp.inp") << text;
        const stdfile::StdFile f = stdfile::decodeStdFile(readBdl(dir.path(), "wlhp.inp"));
        const StdTranslation t = buildingFromStd(f);
        ASSERT_TRUE(t.ok());
        const LoadsResults loads = simulateLoads(t.building, w);
        const StdHvac h = hvacFromStd(f, t.building, loads, w);
        ASSERT_TRUE(h.ok()) << h.problems.front();
        ASSERT_EQ(h.model.zonal.size(), twoSystems ? 2u : 1u);
        for (const ZonalSystem& z : h.model.zonal)
            EXPECT_EQ(z.groundLoop.present(), field) << z.name;
        const HvacRunResults r = simulateHvac(h.model, loads, w);
        if (twoSystems) {
            // Both systems' loop heat goes to the one field.
            for (const SystemResults& z : r.zonal) {
                EXPECT_NEAR(
                    std::accumulate(z.heatRejectionElectric.begin(), z.heatRejectionElectric.end(), 0.0), 0.0, 1e-9);
                EXPECT_NEAR(std::accumulate(z.hotWater.begin(), z.hotWater.end(), 0.0), 0.0, 1e-9);
                EXPECT_GT(std::accumulate(z.loopHeat.begin(), z.loopHeat.end(), 0.0,
                              [](double a, double b) { return a + std::abs(b); }),
                    0.0);
            }
            continue;
        }
        runs.push_back(r.zonal.at(0));
    }
    const auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    EXPECT_GT(sum(runs[0].heatRejectionElectric), 0.0);
    EXPECT_GT(sum(runs[0].hotWater), 0.0);
    EXPECT_NEAR(sum(runs[1].heatRejectionElectric), 0.0, 1e-9);
    EXPECT_NEAR(sum(runs[1].hotWater), 0.0, 1e-9);
    // The units meet the same loads either way; on the field's cooler water
    // their compressors cool for less, and the loop takes that much less heat.
    EXPECT_NEAR(sum(runs[1].coolingCoilTotal), sum(runs[0].coolingCoilTotal), 1e-6 * sum(runs[0].coolingCoilTotal));
    EXPECT_LT(sum(runs[1].coolingElectric), sum(runs[0].coolingElectric));
    EXPECT_NEAR(sum(runs[1].loopHeat) - sum(runs[0].loopHeat),
        sum(runs[1].coolingElectric) - sum(runs[0].coolingElectric), 1e-6 * std::abs(sum(runs[0].loopHeat)) + 1e-6);
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// The office with `curves` defined ahead of its plant, `chillerType` and `chillerLines`
// (and `boilerLines`) added to the chiller's (the boiler's) keywords; the
// translation of its data file.
StdHvac withPlantCurves(const fs::path& dir, const Building& building, const LoadsResults& loads,
    const WeatherYear& weather, const std::string& curves, const std::string& chillerType,
    const std::string& chillerLines, const std::string& boilerLines = "")
{
    parsek::test::copyTestData("reference", dir);
    std::string text = talvane::testing::readFile(dir / "reference.inp");
    const std::string chiller = "\"Chiller 1\" = CHILLER\n   TYPE         = ELEC-HERM-REC\n";
    const auto at = text.find(chiller);
    EXPECT_NE(at, std::string::npos);
    text.replace(at, chiller.size(), "\"Chiller 1\" = CHILLER\n   TYPE         = " + chillerType + "\n" + chillerLines);
    const std::string boiler = "   TYPE         = HW-BOILER\n";
    const auto b = text.find(boiler);
    EXPECT_NE(b, std::string::npos);
    text.replace(b, boiler.size(), boiler + boilerLines);
    // The curves ahead of the plant's first machine, the boiler.
    text.insert(text.rfind('\n', text.rfind('\n', b - 1) - 1) + 1, curves);
    std::ofstream(dir / "curves.inp") << text;
    const std::vector<std::uint8_t> bytes = readBdl(dir, "curves.inp");
    EXPECT_FALSE(bytes.empty());
    const stdfile::StdFile f = stdfile::decodeStdFile(bytes);
    (void)buildingFromStd(f);
    return hvacFromStd(f, building, loads, weather);
}

// A chiller's and a boiler's CURVE-FITs replace the engine's own curves. A
// flat EIR-FT of 1.25 takes the chiller's year of electricity up by exactly
// 1.25 (nothing else it does changes: its capacity curve is still the unit
// one); an EIR-FT that turns negative at warm condenser water is clamped to 0
// and named once in the year's cautions. A heat-driven chiller reads EIR-FT
// and EIR-FPLR for its electricity; an HIR- curve on an electric chiller,
// which takes no heat, fails the run naming the chiller and keyword.
TEST_F(ReferenceOffice, PlantMachinesRunOnTheUsersCurves)
{
    StdTranslation t = buildingFromStd(data());
    ASSERT_TRUE(t.ok()) << t.problems.front();
    const WeatherYear w = weather();
    const LoadsResults loads = simulateLoads(t.building, w);
    const auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    const std::string flat = "\"Flat EIR\" = CURVE-FIT\n   TYPE         = BI-QUADRATIC\n"
                             "   COEFFICIENTS = ( 1.25, 0, 0, 0, 0, 0 ) ..\n";
    // 2 - 0.025 x CW (F): negative above 80 F condenser water.
    const std::string falling = "\"Falling EIR\" = CURVE-FIT\n   TYPE         = BI-QUADRATIC\n"
                                "   COEFFICIENTS = ( 2.0, 0, 0, -0.025, 0, 0 ) ..\n";
    const std::string partLoad = "\"Boiler PLR\" = CURVE-FIT\n   TYPE         = QUADRATIC\n"
                                 "   COEFFICIENTS = ( 0.1, 0.8, 0.1 ) ..\n";

    const StdHvac base = hvacFromStd(data(), t.building, loads, w);
    ASSERT_TRUE(base.ok()) << base.problems.front();
    const HvacRunResults b = simulateHvac(base.model, loads, w);
    const double basePower = sum(b.plant.chillerPower);
    ASSERT_GT(basePower, 0.0);
    EXPECT_TRUE(b.cautions.empty()) << b.cautions.front();

    talvane::testing::TempDir flatDir("reference-flat-eir");
    const StdHvac h = withPlantCurves(flatDir.path(), t.building, loads, w, flat + partLoad, "ELEC-HERM-REC",
        "   EIR-FT       = \"Flat EIR\"\n", "   HIR-FPLR     = \"Boiler PLR\"\n");
    ASSERT_TRUE(h.ok()) << h.problems.front();
    EXPECT_EQ(h.model.plant.chillers.at(0).eirFT.name, "EIR-FT of CHILLER Chiller 1");
    const Boiler& boiler = h.model.plant.boilers.at(0);
    EXPECT_TRUE(boiler.hirPlrGiven);
    EXPECT_NEAR(boiler.hirPlr.evaluate(0.5), 0.1 + 0.4 + 0.025, 1e-6);
    HvacModel sameBoiler = h.model;
    sameBoiler.plant.boilers = base.model.plant.boilers;
    const HvacRunResults r = simulateHvac(sameBoiler, loads, w);
    EXPECT_NEAR(sum(r.plant.chillerPower), 1.25 * basePower, 1e-9 * basePower);
    EXPECT_NEAR(sum(r.plant.coolingDelivered), sum(b.plant.coolingDelivered), 1e-9 * basePower);
    // The boiler's curve on its own: at part load it burns more than in proportion.
    HvacModel curvedBoiler = base.model;
    curvedBoiler.plant.boilers = h.model.plant.boilers;
    EXPECT_GT(sum(simulateHvac(curvedBoiler, loads, w).plant.boilerFuel), sum(b.plant.boilerFuel));

    talvane::testing::TempDir fallingDir("reference-falling-eir");
    const StdHvac fl = withPlantCurves(
        fallingDir.path(), t.building, loads, w, falling, "ELEC-HERM-REC", "   EIR-FT       = \"Falling EIR\"\n");
    ASSERT_TRUE(fl.ok()) << fl.problems.front();
    const HvacRunResults rf = simulateHvac(fl.model, loads, w);
    ASSERT_EQ(rf.cautions.size(), 1u);
    EXPECT_NE(rf.cautions[0].find("EIR-FT of CHILLER Chiller 1"), std::string::npos) << rf.cautions[0];
    for (const double p : rf.plant.chillerPower)
        ASSERT_GE(p, 0.0);

    // Which curves a drive reads, and the refusals: a heat-driven chiller's
    // EIR- curves shape its solution pumps' electricity; an electric chiller
    // takes no heat.
    const struct
    {
        const char* type;
        const char* lines;
        const char* problem; // nullptr: read
    } cases[] = {
        {"ABSOR-1", "   HIR-FT       = \"Flat EIR\"\n   HIR-FPLR     = \"Boiler PLR\"\n", nullptr},
        {"ELEC-SCREW", "   CAPACITY-FT  = \"Flat EIR\"\n   EIR-FPLR     = \"Boiler PLR\"\n", nullptr},
        {"GAS-ABSOR", "   EIR-FT       = \"Flat EIR\"\n   EIR-FPLR     = \"Boiler PLR\"\n", nullptr},
        {"ELEC-HERM-REC", "   HIR-FPLR     = \"Boiler PLR\"\n",
            "CHILLER Chiller 1: HIR-FPLR does not apply to an electric chiller: it takes no heat"},
    };
    for (const auto& c : cases) {
        talvane::testing::TempDir dir("reference-chiller-curves");
        const StdHvac hc = withPlantCurves(dir.path(), t.building, loads, w, flat + partLoad, c.type, c.lines);
        if (c.problem) {
            ASSERT_FALSE(hc.ok()) << c.type;
            EXPECT_NE(hc.problems.front().find(c.problem), std::string::npos) << hc.problems.front();
            continue;
        }
        ASSERT_TRUE(hc.ok()) << c.type << ": " << hc.problems.front();
        const Chiller& ch = hc.model.plant.chillers.at(0);
        const std::string type = c.type;
        const bool electricity = type == "GAS-ABSOR";
        EXPECT_TRUE(electricity ? ch.electricPlrGiven : ch.eirPlrGiven) << c.type;
        EXPECT_EQ(electricity ? ch.eirPlrGiven : ch.electricPlrGiven, false) << c.type;
        EXPECT_NEAR((electricity ? ch.electricPlr : ch.eirPlr).evaluate(0.5), 0.525, 1e-6) << c.type;
        const Curve& byTemperatures = type == "ABSOR-1" ? ch.eirFT : electricity ? ch.electricFT : ch.capacityFT;
        EXPECT_NEAR(byTemperatures.evaluateSi(6.67, 29.44), 1.25, 1e-6) << c.type;
    }
}

} // namespace
} // namespace zefsim::engine

namespace zefsim::engine {
namespace {

// The loops' controls over a Boston year: the hot-water loop on standby
// (its pipes losing 2 F at its pump's flow in every hour) or on its
// schedule (weekdays 6-19 h), the chilled water's supply from a schedule
// (44 F by day, 50 F at night) with a process load on it (0.05 MBtu/h by the
// occupancy) and one on the hot water (0.03 MBtu/h every hour). Every hour:
// delivered + unmet = the coils, the pipes and the process loads; outside its
// hours the scheduled loop delivers nothing and its load is unmet, counted.
TEST_F(ReferenceOffice, LoopsOnStandbyOnTheirSchedulesAndWithProcessLoadsRunAYearAndBalance)
{
    const std::string schedules = "\"Equip Sch\" = SCHEDULE\n   TYPE = FRACTION\n   THRU DEC 31 \"Equip Week\" ..\n";
    const std::string added = "\"HW On WD\" = DAY-SCHEDULE-QV\n   TYPE   = ON/OFF\n"
                              "   VALUES = ( 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1,\n"
                              "              1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0 ) ..\n"
                              "\"HW On WE\" = DAY-SCHEDULE-QV\n   TYPE   = ON/OFF\n"
                              "   VALUES = ( 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,\n"
                              "              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ) ..\n"
                              "\"HW On Week\" = WEEK-SCHEDULE-QV\n   TYPE          = ON/OFF\n"
                              "   DAY-SCHEDULES = ( \"HW On WD\", \"HW On WD\", \"HW On WD\",\n"
                              "                     \"HW On WD\", \"HW On WD\", \"HW On WE\",\n"
                              "                     \"HW On WE\", \"HW On WE\", \"HW On WD\",\n"
                              "                     \"HW On WD\" ) ..\n"
                              "\"HW On\" = SCHEDULE\n   TYPE = ON/OFF\n   THRU DEC 31 \"HW On Week\" ..\n"
                              "\"CHW T Day\" = DAY-SCHEDULE-QV\n   TYPE   = TEMPERATURE\n"
                              "   VALUES = ( 50, 50, 50, 50, 50, 50, 44, 44, 44, 44, 44, 44,\n"
                              "              44, 44, 44, 44, 44, 44, 44, 44, 50, 50, 50, 50 ) ..\n"
                              "\"CHW T Week\" = WEEK-SCHEDULE-QV\n   TYPE          = TEMPERATURE\n"
                              "   DAY-SCHEDULES = ( \"CHW T Day\", \"CHW T Day\", \"CHW T Day\",\n"
                              "                     \"CHW T Day\", \"CHW T Day\", \"CHW T Day\",\n"
                              "                     \"CHW T Day\", \"CHW T Day\", \"CHW T Day\",\n"
                              "                     \"CHW T Day\" ) ..\n"
                              "\"CHW T\" = SCHEDULE\n   TYPE = TEMPERATURE\n   THRU DEC 31 \"CHW T Week\" ..\n";
    const std::string hw = "   TYPE         = HW\n", chw = "   TYPE         = CHW\n";
    const struct
    {
        const char* what;
        std::string hotLoop, chilledLoop;
    } cases[] = {
        {"on demand (as given)", "", ""},
        {"HW on standby", "   LOOP-OPERATION = STANDBY\n   SUPPLY-LOSS-DT = 2\n", ""},
        {"HW scheduled", "   LOOP-OPERATION = SCHEDULED\n   HEATING-SCHEDULE = \"HW On\"\n", ""},
        {"CHW scheduled supply, process loads", "   PROCESS-LOAD = ( -0.03 )\n",
            "   COOL-SETPT-CTRL = SCHEDULED\n   COOL-RESET-SCH = \"CHW T\"\n   PROCESS-LOAD = ( 0.05 )\n"
            "   PROCESS-SCH  = \"Occ Sch\"\n"},
    };
    const WeatherYear w = weather();
    const auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    const double mbtuh = 1e6 * 0.29307107; // W
    double baseFuel = 0, basePumps = 0;
    for (const auto& c : cases) {
        talvane::testing::TempDir dir("reference-loop-operation");
        std::string text = copyReference(dir.path());
        text.insert(text.find(schedules) + schedules.size(), added);
        text.insert(text.find(hw) + hw.size(), c.hotLoop);
        text.insert(text.find(chw) + chw.size(), c.chilledLoop);
        std::ofstream(dir.path() / "loops.inp") << text;
        const stdfile::StdFile f = stdfile::decodeStdFile(readBdl(dir.path(), "loops.inp"));
        const StdTranslation t = buildingFromStd(f);
        ASSERT_TRUE(t.ok()) << c.what << ": " << t.problems.front();
        const LoadsResults loads = simulateLoads(t.building, w);
        const StdHvac h = hvacFromStd(f, t.building, loads, w);
        ASSERT_TRUE(h.ok()) << c.what << ": " << h.problems.front();
        const CentralPlant& plant = h.model.plant;
        const HvacRunResults r = simulateHvac(h.model, loads, w);
        const PlantResults& p = r.plant;
        const std::string what = c.what;
        const bool standby = what == "HW on standby", scheduled = what == "HW scheduled";
        const bool process = what.find("process") != std::string::npos;
        double outside = 0; // the hot water asked outside its hours
        int outsideHours = 0;
        for (std::size_t k = 0; k < 8760; ++k) {
            const double chwProcess = plant.chilledWaterOperation.processAt(k);
            const double hwProcess = plant.hotWaterOperation.processAt(k);
            const double chw = r.chilledWaterDemand[k] + p.loopGain[k] + chwProcess;
            const double hot = r.hotWaterDemand[k] + p.loopLoss[k] + hwProcess;
            ASSERT_NEAR(p.coolingDemand[k], chw, 1e-6 * (1 + chw)) << c.what << " hour " << k;
            ASSERT_NEAR(p.heatingDemand[k], hot, 1e-6 * (1 + hot)) << c.what << " hour " << k;
            ASSERT_NEAR(p.coolingDelivered[k] + p.coolingUnmet[k], chw, 1e-6 * (1 + chw)) << c.what << " hour " << k;
            ASSERT_NEAR(p.heatingDelivered[k] + p.heatingUnmet[k], hot, 1e-6 * (1 + hot)) << c.what << " hour " << k;
            if (standby) { // held on: the pipes lose heat every hour, and the boiler makes it up
                ASSERT_GT(p.loopLoss[k], 0.0) << k;
            }
            if (scheduled && !plant.hotWaterOperation.availableAt(k)) {
                ASSERT_NEAR(p.heatingDelivered[k], 0.0, 1e-9) << k;
                ASSERT_NEAR(p.boilerFuel[k], 0.0, 1e-9) << k;
                outside += hot;
                outsideHours += hot > 10.0 ? 1 : 0;
            }
        }
        std::printf("%-38s boiler fuel %8.0f kWh, chillers %7.0f kWh, pumps %6.0f kWh, %4d unmet hours, "
                    "unmet HW %6.0f kWh\n",
            c.what, sum(p.boilerFuel) / 1e3, sum(p.chillerPower) / 1e3, sum(p.pumpPower) / 1e3, p.unmetHours,
            sum(p.heatingUnmet) / 1e3);
        if (what == "on demand (as given)") {
            baseFuel = sum(p.boilerFuel);
            basePumps = sum(p.pumpPower);
            EXPECT_EQ(p.heatingUnmetHours, 0);
            continue;
        }
        if (standby) {
            EXPECT_TRUE(plant.hotWaterOperation.heldOn);
            EXPECT_GT(sum(p.boilerFuel), baseFuel);
            EXPECT_GT(sum(p.pumpPower), basePumps); // the hot-water pump runs all year
            EXPECT_EQ(p.heatingUnmetHours, 0);
        }
        if (scheduled) {
            // 6-19 h on weekdays: 14 of 24 hours on about 250 days of 365.
            const auto on = std::ranges::count(plant.hotWaterOperation.available, 1);
            EXPECT_GT(on, 14 * 240);
            EXPECT_LT(on, 14 * 262);
            EXPECT_GT(outsideHours, 0);
            EXPECT_GE(p.heatingUnmetHours, outsideHours);
            EXPECT_GE(sum(p.heatingUnmet), outside - 1e-6);
            EXPECT_NE(plantUnmetLine(p).find("UNMET HOT WATER"), std::string::npos);
        }
        if (process) {
            // The chilled water at 50 F at 2 h and 44 F at noon; the process
            // loads in full on the hot water, by the occupancy on the chilled.
            ASSERT_EQ(plant.chilledWaterReset.control, SupplyControl::scheduled);
            EXPECT_NEAR(plant.chilledWaterReset.hourly.at(2), (50 - 32) / 1.8, 1e-4);
            EXPECT_NEAR(plant.chilledWaterReset.hourly.at(12), (44 - 32) / 1.8, 1e-4);
            EXPECT_NEAR(sum(plant.hotWaterOperation.process), 8760 * 0.03 * mbtuh, 1e-3 * 8760 * 0.03 * mbtuh);
            EXPECT_NEAR(
                *std::ranges::max_element(plant.chilledWaterOperation.process), 0.9 * 0.05 * mbtuh, 1e-5 * mbtuh);
            EXPECT_GT(sum(p.boilerFuel), baseFuel + 0.9 * sum(plant.hotWaterOperation.process) / 0.8 * 0.5);
            EXPECT_LT(p.unmetHours, 50) << plantUnmetLine(p);
        }
        // The plant's fuel all on the gas meter as space heating.
        EXPECT_NEAR(
            sum(r.meters.hourly(Fuel::naturalGas, EndUse::spaceHeating)), sum(p.boilerFuel), 1e-6 * sum(p.boilerFuel));
    }
}

// The road tests' year (officeYear: loads, systems' translation, systems and
// plant in this process) is the program's run of the same input: the annual
// electricity by end use, gas by end use, peak demand, generation and export
// read back through Tallex and its listing agree with the road's meters. The
// office's site (Denver's) is not the weather's (Boston's): the sun of both
// is the site's.
TEST_F(ReferenceOffice, TheRoadYearIsTheProgramsRun)
{
    const struct
    {
        const char* name;
        Edits edits;
    } cases[] = {
        {"plain", {}},
        {"roof-pv", {{kTower, std::string(kTower) + R"(
"Roof PV" = ELEC-GENERATOR
   TYPE         = PHOTOVOLTAIC
   PV-AREA      = 600
   PV-EFF       = 0.18
   EXTERIOR-WALL = "Office 2 Roof" ..
"Buyback" = UTILITY-RATE
   TYPE         = ELEC-BUYBACK
   ELEC-METERS  = ( "Building Meter" )
   ENERGY-CHG   = 0.04 ..)"}}},
    };
    constexpr double kKwhPerBtu = 0.29307107e-3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto o = officeYear(c.name, "office.inp", c.edits);
        ASSERT_TRUE(o->year.hvac.ok());
        HvacRunResults& r = o->results;
        meterInternalGains(r.meters, o->year.loads);
        const FuelSummary elec = r.meters.summary(Fuel::electricity);
        const FuelSummary gas = r.meters.summary(Fuel::naturalGas);
        const double generated = sum(r.meters.generated()) / 1000.0; // kWh
        const double exported = sum(r.meters.exported()) / 1000.0;
        // The rates priced as the road tests price them (the year and its holidays).
        const Building& b = o->building.building;
        const std::vector<MeterYear> meters = bookMeters(o->year.hvac.meterTree, r.meters, b.year, b.holidays);
        const Pricing p = priceRates(o->year.hvac.rates, r.meters, b.year, b.holidays, meters);
        EXPECT_TRUE(p.complete);
        const auto bill = [&](const char* rate) {
            const auto it = std::ranges::find_if(p.priced, [&](const PricedRate& pr) { return pr.rate->name == rate; });
            EXPECT_NE(it, p.priced.end()) << rate;
            return it == p.priced.end() ? 0.0 : it->bill.total;
        };

        ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
        const fs::path dir = o->dir.path();
        ASSERT_EQ(Ostrel32_RunSimulation((dir.string() + "/").c_str(), "", "office.inp",
                      (dir / kWeather.filename()).string().c_str(), 1, nullptr),
            OSTREL32_COMPLETED)
            << talvane::testing::readFile(dir / "office.SIM");
        const std::string base = (dir / "office").string();
        const AnnualFigures a = readAnnual(base, floorArea(o->building.building));
        std::printf("  road: electricity %.0f kWh (peak %.1f kW), gas %.0f kWh, generated %.0f kWh, exported %.0f "
                    "kWh\n",
            elec.annualTotal, elec.peakTotal, gas.annualTotal * kKwhPerBtu, generated, exported);

        EXPECT_NEAR(a.electricKwh, elec.annualTotal, 1e-5 * elec.annualTotal);
        EXPECT_NEAR(a.peakKw, elec.peakTotal, 1e-5 * elec.peakTotal);
        EXPECT_NEAR(a.gasKwh, gas.annualTotal * kKwhPerBtu, 1e-5 * gas.annualTotal * kKwhPerBtu);
        for (int u = 0; u < kEndUses; ++u) {
            const auto i = std::size_t(u);
            EXPECT_NEAR(a.electricUse[i], elec.annual[i], 1e-5 * elec.annualTotal) << "electric end use " << u;
            EXPECT_NEAR(a.gasUse[i], gas.annual[i], 1e-5 * gas.annualTotal) << "gas end use " << u;
        }
        EXPECT_NEAR(a.electricBill, bill("Electric Rate"), 0.01 + 1e-5 * a.electricBill);
        EXPECT_NEAR(a.gasBill, bill("Gas Rate"), 0.01 + 1e-5 * a.gasBill);
        float onSite = -1;
        ASSERT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 2305003, &onSite, 1, nullptr, nullptr), 1);
        EXPECT_NEAR(onSite, generated, 1e-5 * generated + 1e-3);
        if (generated > 0) {
            // The listing's export, kWh whole, beside the buyback's credit.
            const std::string listing = talvane::testing::readFile(dir / "office.SIM");
            const std::string head = "UTILITY-RATE Buyback: ANNUAL BILL ";
            const auto at = listing.find(head);
            ASSERT_NE(at, std::string::npos) << listing;
            double listed = 0, kwh = 0;
            ASSERT_EQ(
                std::sscanf(listing.c_str() + at + head.size(), "%lf (A CREDIT FOR %lf KWH EXPORTED)", &listed, &kwh),
                2);
            EXPECT_GT(exported, 0.0);
            EXPECT_NEAR(kwh, exported, 0.5 + 1e-6 * exported);
            EXPECT_NEAR(listed, bill("Buyback"), 0.005 + 1e-6 * exported);
        }
    }
}

} // namespace
} // namespace zefsim::engine
