// The reference office with its floor-2 system changed to each air-side
// system type in turn, baseboards in its zones, the lobby's packaged unit
// with an economiser and electric baseboards: READ_BDL, the simulation data
// file, a year in Boston through Ostrel32_RunSimulation, the results read
// back through Tallex; and, from the same data file, every hour of every
// system balanced and the systems' energy on the meters exactly once.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Ostrel32.h"
#include "Parsek32.h"
#include "RoadSupport.h"
#include "Tallex.h"
#include "TestSupport.h"
#include "common/testing/TempDir.h"
#include "engine/Loads.h"
#include "engine/StdBuilding.h"
#include "engine/StdSystems.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {
namespace {

namespace fs = std::filesystem;
using namespace talvane::road;

struct TypeCase
{
    const char* name; // the input's file name
    SystemType type;
    const char* lines; // the floor-2 system's TYPE and sources
};

// The reference office's input with the floor-2 system's lines replaced, hot-
// water baseboards, exhaust fans and the outside air their people and floor
// ask for (read only by demand-controlled ventilation) in its zones, the
// lobby's unit with an economiser and electric baseboards.
std::string officeWith(const std::string& original, const TypeCase& c)
{
    std::string text = original;
    replaceOnce(text, "   TYPE         = VAVS\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n",
        std::string(c.lines) + "   BASEBOARD-SOURCE = HOT-WATER\n");
    replaceOnce(text, "   TERMINAL-TYPE = SVAV ..",
        "   BASEBOARD-RATING = -3000\n   EXHAUST-FLOW = 150\n   OA-FLOW/PER  = 15\n   OA-FLOW/AREA = 0.06 ..");
    replaceOnce(text, "\"Lobby PSZ\" = SYSTEM\n   TYPE         = PSZ ..",
        "\"Lobby PSZ\" = SYSTEM\n   TYPE         = PSZ\n   OA-CONTROL   = OA-TEMP\n"
        "   BASEBOARD-SOURCE = ELECTRIC ..");
    replaceOnce(text, "   SPACE        = \"Lobby\" ..", "   SPACE        = \"Lobby\"\n   BASEBOARD-RATING = -4000 ..");
    return text;
}

const TypeCase kCases[] = {
    {"vavs", SystemType::VAVS,
        "   TYPE         = VAVS\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n"},
    {"pvavs", SystemType::PVAVS,
        "   TYPE         = PVAVS\n   HEAT-SOURCE  = FURNACE\n   ZONE-HEAT-SOURCE = ELECTRIC\n"},
    {"mzs", SystemType::MZS, "   TYPE         = MZS\n   HEAT-SOURCE  = HOT-WATER\n"},
    {"dds", SystemType::DDS, "   TYPE         = DDS\n   HEAT-SOURCE  = HOT-WATER\n"},
    {"ddsdual", SystemType::DDS,
        "   TYPE         = DDS\n   DDS-TYPE     = DUAL-FAN\n   HSUPPLY-STATIC = 2\n   HEAT-SOURCE  = HOT-WATER\n"},
    {"pmzs", SystemType::PMZS, "   TYPE         = PMZS\n"},
    {"fc", SystemType::FC, "   TYPE         = FC\n   HEAT-SOURCE  = HOT-WATER\n"},
    // Fan coils whose air follows their zones' loads.
    {"fcspeed", SystemType::FC, "   TYPE         = FC\n   HEAT-SOURCE  = HOT-WATER\n   FAN-CONTROL  = SPEED\n"},
    // ... and whose fans cycle with their coils.
    {"fccycling", SystemType::FC,
        "   TYPE         = FC\n   HEAT-SOURCE  = HOT-WATER\n   FAN-CONTROL  = SPEED\n"
        "   INDOOR-FAN-MODE = INTERMITTENT\n"},
    // Demand-controlled ventilation on fan coils and on the air handler.
    {"fcdcv", SystemType::FC,
        "   TYPE         = FC\n   HEAT-SOURCE  = HOT-WATER\n   MIN-OA-METHOD = DCV-ZONE-SENSORS\n"},
    {"vavsdcv", SystemType::VAVS,
        "   TYPE         = VAVS\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n"
        "   MIN-OA-METHOD = DCV-RETURN-SENSOR\n"},
    {"hp", SystemType::HP, "   TYPE         = HP\n"},
    {"uvt", SystemType::UVT, "   TYPE         = UVT\n"},
    {"uht", SystemType::UHT, "   TYPE         = UHT\n"},
    {"fph", SystemType::FPH, "   TYPE         = FPH\n"},
    {"hvsys", SystemType::HVSYS, "   TYPE         = HVSYS\n"},
    {"ptgsd", SystemType::PTGSD, "   TYPE         = PTGSD\n"},
    {"cbvav", SystemType::CBVAV, "   TYPE         = CBVAV\n"},
    {"pvvt", SystemType::PVVT, "   TYPE         = PVVT\n"},
    {"resvvt", SystemType::RESVVT, "   TYPE         = RESVVT\n"},
    {"szci", SystemType::SZCI,
        "   TYPE         = SZCI\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n"},
    {"iu", SystemType::IU, "   TYPE         = IU\n"},
    {"fnsys1", SystemType::FNSYS1, "   TYPE         = FNSYS1\n"},
    {"piu", SystemType::PIU, "   TYPE         = PIU\n"},
    {"evap", SystemType::EVAP_COOL, "   TYPE         = EVAP-COOL\n"},
    // Evaporative coolers: part of the air through both stages, the return
    // air the indirect one's secondary air; ahead of the units' DX coils and
    // of the air handler's chilled-water coil, together with them.
    {"evapidec", SystemType::EVAP_COOL,
        "   TYPE         = EVAP-COOL\n   EVAP-CL-TYPE = INDIRECT-DIRECT\n   EVAP-CL-AIR = 0.7\n"
        "   EVAP-CL+REC-RA = YES\n"},
    {"ptgsdevap", SystemType::PTGSD,
        "   TYPE         = PTGSD\n   EVAP-CL-TYPE = DIRECT\n   EVAP-CL+M-SUP = TOGETHER\n"},
    {"vavsevap", SystemType::VAVS,
        "   TYPE         = VAVS\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n"
        "   EVAP-CL-TYPE = INDIRECT\n   EVAP-CL+M-SUP = TOGETHER\n"},
};

class SystemTypesRoad : public ::testing::TestWithParam<TypeCase>
{
protected:
    static void SetUpTestSuite()
    {
        dir_ = new talvane::testing::TempDir("system-types");
        parsek::test::copyTestData("reference", dir_->path());
        fs::copy_file(kWeather, dir_->path() / kWeather.filename());
    }
    static void TearDownTestSuite() { delete dir_; }
    static talvane::testing::TempDir* dir_;
};
talvane::testing::TempDir* SystemTypesRoad::dir_ = nullptr;

TEST_P(SystemTypesRoad, AYearRunsBalancedAndReadsBack)
{
    const TypeCase& c = GetParam();
    const fs::path folder = dir_->path();
    const std::string input = std::string(c.name) + ".inp";
    std::ofstream(folder / input) << officeWith(talvane::testing::readFile(folder / "reference.inp"), c);
    const auto bytes = readBdl(folder, input);
    ASSERT_FALSE(bytes.empty()) << talvane::testing::readFile(folder / (std::string(c.name) + ".BDL"));
    const stdfile::StdFile data = stdfile::decodeStdFile(bytes);

    // The engine from the data file: every hour of every system balanced.
    const StdTranslation t = buildingFromStd(data);
    ASSERT_TRUE(t.ok()) << t.problems.front();
    const WeatherYear weather = loadWeather(folder / kWeather.filename());
    const LoadsResults loads = simulateLoads(t.building, weather);
    const StdHvac hvac = hvacFromStd(data, t.building, loads, weather);
    ASSERT_TRUE(hvac.ok()) << hvac.problems.front();
    if (std::string(c.lines).find("MIN-OA-METHOD = DCV-") != std::string::npos) {
        // The floor-2 system's outside air by the hour's people.
        bool demand =
            std::ranges::any_of(hvac.model.vav, [](const VavSystem& v) { return v.demandOutsideAir.present; });
        for (const ZonalSystem& z : hvac.model.zonal)
            demand =
                demand || std::ranges::all_of(z.units, [](const HvacSystem& u) { return u.demandOutsideAir.present; });
        EXPECT_TRUE(demand);
        // The zones' people follow one schedule: its hours are held once.
        std::vector<const std::vector<float>*> schedules;
        for (const ZonalSystem& z : hvac.model.zonal)
            for (const HvacSystem& u : z.units)
                for (const DemandAir::People& p : u.demandOutsideAir.people)
                    schedules.push_back(p.schedule.get());
        for (const VavSystem& v : hvac.model.vav)
            for (const DemandAir::People& p : v.demandOutsideAir.people)
                schedules.push_back(p.schedule.get());
        ASSERT_EQ(schedules.size(), 2u); // Office 2 and the conference room
        EXPECT_NE(schedules.front(), nullptr);
        EXPECT_EQ(schedules.front(), schedules.back());
    }
    const auto started = std::chrono::steady_clock::now();
    const HvacRunResults r = simulateHvac(hvac.model, loads, weather);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto tolerance = [](double x) { return 1e-6 * (1 + std::abs(x)); };
    double systemsElectric = 0, baseboardHeat = 0, evaporativeCooling = 0;
    // An evaporative cooler's cooling is part of its system's, and the water
    // it evaporates takes no more heat than it gives.
    const auto evaporativeBalances = [&](const std::vector<double>& cooling, const std::vector<double>& water,
                                         const std::vector<double>& coil, const std::string& name) {
        for (std::size_t h = 0; h < cooling.size(); ++h) {
            ASSERT_LE(cooling[h], coil[h] + tolerance(coil[h])) << name << " " << h;
            ASSERT_LE(water[h] / 3600.0 * 2501000.0, cooling[h] + tolerance(cooling[h])) << name << " " << h;
        }
        evaporativeCooling += sum(cooling);
    };
    const auto unitBalances = [&](const SystemResults& s) {
        for (std::size_t h = 0; h < s.zoneLoad.size(); ++h) {
            ASSERT_NEAR(s.zoneLoadMet[h] + s.unmet[h], s.zoneLoad[h], tolerance(s.zoneLoad[h])) << s.name << " " << h;
            ASSERT_NEAR(s.coolingCoil[h] - s.heatingCoil[h],
                s.zoneLoadMet[h] + s.baseboard[h] + s.outsideAirLoad[h] + s.fanHeat[h], tolerance(s.zoneLoad[h]))
                << s.name << " " << h;
        }
        evaporativeBalances(s.evaporativeCooling, s.evaporatedWater, s.coolingCoil, s.name);
        systemsElectric += sum(s.electric);
        baseboardHeat += sum(s.baseboard);
    };
    for (const SystemResults& s : r.singleZone)
        unitBalances(s);
    for (const SystemResults& s : r.zonal)
        unitBalances(s);
    for (const VavResults& v : r.vav) {
        for (std::size_t h = 0; h < v.flow.size(); ++h) {
            double air = 0;
            for (const VavZoneResults& z : v.zones) {
                ASSERT_NEAR(z.airCooling[h] - z.reheat[h] - z.baseboard[h] - z.boxFanHeat[h] + z.unmet[h], z.load[h],
                    tolerance(z.load[h]))
                    << v.name << " " << h;
                air += z.airCooling[h];
            }
            ASSERT_NEAR(v.coolingCoil[h] - v.preheat[h] + v.coolingShortfall[h],
                air + v.outsideAirLoad[h] + v.fanHeat[h], tolerance(air))
                << v.name << " " << h;
        }
        evaporativeBalances(v.evaporativeCooling, v.evaporatedWater, v.coolingCoil, v.name);
        systemsElectric += sum(v.electric);
        for (const VavZoneResults& z : v.zones)
            baseboardHeat += sum(z.baseboard);
    }
    EXPECT_GT(baseboardHeat, 0.0); // the baseboards ran
    // An evaporative cooler cools in the Boston summer; the other systems have none.
    if (c.type == SystemType::EVAP_COOL || std::string(c.lines).find("EVAP-CL-TYPE") != std::string::npos)
        EXPECT_GT(evaporativeCooling, 0.0);
    else
        EXPECT_EQ(evaporativeCooling, 0.0);
    // The systems' and the plant's electricity on the meters exactly once.
    const double plantElectric =
        sum(r.plant.chillerPower) + sum(r.plant.towerFanPower) + sum(r.plant.pumpPower) + sum(r.plant.boilerElectric);
    EXPECT_NEAR(r.meters.summary(Fuel::electricity).annualTotal * 1000.0, systemsElectric + plantElectric,
        1e-6 * (systemsElectric + plantElectric));
    // The plant meets what the coils ask.
    const double chw = sum(r.chilledWaterDemand), hw = sum(r.hotWaterDemand);
    EXPECT_NEAR(sum(r.plant.heatingDelivered) + sum(r.plant.heatingUnmet), hw, 1e-3 * hw + 1.0);
    EXPECT_NEAR(sum(r.plant.coolingDelivered) + sum(r.plant.coolingUnmet), chw, 1e-3 * chw + 1.0);

    // The road: the run, its files, the figures through Tallex.
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    const int result = Ostrel32_RunSimulation((folder.string() + "/").c_str(), "", input.c_str(),
        (folder / kWeather.filename()).string().c_str(), 1, nullptr);
    const std::string listing = talvane::testing::readFile(folder / (std::string(c.name) + ".SIM"));
    ASSERT_EQ(result, OSTREL32_COMPLETED) << listing;
    EXPECT_EQ(listing.find("ERROR"), std::string::npos) << listing;
    const std::string base = (folder / c.name).string();
    ASSERT_EQ(TLX_LoadNHKData(base.c_str()), 0);
    float type = 0;
    ASSERT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 2201001, &type, 1, "Floor 2 VAV", nullptr), 1);
    EXPECT_EQ(type, float(c.type));
    std::array<float, 13> elec{}, gas{};
    ASSERT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 2305005, elec.data(), 13, nullptr, nullptr), 13);
    ASSERT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 2306005, gas.data(), 13, nullptr, nullptr), 13);
    constexpr double kKwhPerBtu = 0.29307107e-3;
    std::printf("%-6s heat %7.0f kWh elec %7.0f kWh gas, cool %7.0f, rejection %6.0f, pumps %6.0f, fans %6.0f, "
                "hp supp %6.0f; total %7.0f kWh elec; systems and plant %.3f s\n",
        systemTypeName(int(c.type)).c_str(), elec[std::size_t(EndUse::spaceHeating)],
        gas[std::size_t(EndUse::spaceHeating)] * kKwhPerBtu, elec[std::size_t(EndUse::spaceCooling)],
        elec[std::size_t(EndUse::heatRejection)], elec[std::size_t(EndUse::pumps)], elec[std::size_t(EndUse::fans)],
        elec[std::size_t(EndUse::heatPumpSupplemental)], elec[12], seconds);
    EXPECT_GT(elec[std::size_t(EndUse::fans)], 0.0f);
    EXPECT_GT(elec[std::size_t(EndUse::spaceCooling)], 0.0f);
    EXPECT_GT(elec[std::size_t(EndUse::spaceHeating)] + gas[std::size_t(EndUse::spaceHeating)], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(EachType, SystemTypesRoad, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<TypeCase>& i) { return std::string(i.param.name); });

// Steam asked of a plant with no steam boiler fails the run naming the plant
// item, and leaves no results; with a steam boiler the run goes through.
TEST(SystemTypesRoadFailures, SteamHeatNeedsASteamBoiler)
{
    talvane::testing::TempDir dir("system-types-steam");
    std::string text = copyReference(dir.path());
    fs::copy_file(kWeather, dir.path() / kWeather.filename());
    replaceOnce(text, "   HEAT-SOURCE  = HOT-WATER\n", "   HEAT-SOURCE  = STEAM\n");
    std::ofstream(dir.path() / "steam.inp") << text;
    ASSERT_FALSE(readBdl(dir.path(), "steam.inp").empty());
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    const int result = Ostrel32_RunSimulation((dir.path().string() + "/").c_str(), "", "steam.inp",
        (dir.path() / kWeather.filename()).string().c_str(), 1, nullptr);
    EXPECT_EQ(result, OSTREL32_FAILED);
    const std::string listing = talvane::testing::readFile(dir.path() / "steam.SIM");
    EXPECT_NE(
        listing.find("ERROR: PLANT: the steam that SYSTEM Floor 2 VAV asks for (HEAT-SOURCE STEAM)"), std::string::npos)
        << listing;
    EXPECT_FALSE(fs::exists(dir.path() / "steam.srp"));

    replaceOnce(text, "   TYPE         = HW-BOILER\n", "   TYPE         = STM-BOILER\n");
    std::ofstream(dir.path() / "steam2.inp") << text;
    ASSERT_FALSE(readBdl(dir.path(), "steam2.inp").empty());
    EXPECT_EQ(Ostrel32_RunSimulation((dir.path().string() + "/").c_str(), "", "steam2.inp",
                  (dir.path() / kWeather.filename()).string().c_str(), 1, nullptr),
        OSTREL32_COMPLETED)
        << talvane::testing::readFile(dir.path() / "steam2.SIM");
}

} // namespace
} // namespace zefsim::engine
