// The reference office with natural ventilation in the Lobby (its packaged
// unit, a whole-house fan of 0.2 kW, windows open when the zone is above
// 70 F) and in Office 1 (a residential unit, stack and wind through its
// windows): READ_BDL, the simulation data file, a year in Boston, against the
// same office with the windows shut; then the run through
// Ostrel32_RunSimulation. The same for the windows of its VAV system's zones.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Ostrel32.h"
#include "RoadSupport.h"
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

constexpr const char* kVentSchedules = "\"Vent Day\" = DAY-SCHEDULE-QV TYPE = TEMPERATURE\n"
                                       "   VALUES = ( 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70,\n"
                                       "              70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70 ) ..\n"
                                       "\"Vent Week\" = WEEK-SCHEDULE-QV TYPE = TEMPERATURE\n"
                                       "   DAY-SCHEDULES = ( \"Vent Day\", \"Vent Day\", \"Vent Day\",\n"
                                       "      \"Vent Day\", \"Vent Day\", \"Vent Day\", \"Vent Day\",\n"
                                       "      \"Vent Day\", \"Vent Day\", \"Vent Day\" ) ..\n"
                                       "\"Vent Sch\" = SCHEDULE TYPE = TEMPERATURE THRU DEC 31 \"Vent Week\" ..\n";

struct Year
{
    HvacRunResults run;
    std::string problem;
};

Year yearOf(const fs::path& folder, const std::string& input, const std::string& text)
{
    std::ofstream(folder / input) << text;
    const auto bytes = readBdl(folder, input);
    if (bytes.empty())
        return {{}, "READ_BDL wrote no data file"};
    const stdfile::StdFile data = stdfile::decodeStdFile(bytes);
    const StdTranslation t = buildingFromStd(data);
    if (!t.ok())
        return {{}, t.problems.front()};
    const WeatherYear weather = loadWeather(folder / kWeather.filename());
    const LoadsResults loads = simulateLoads(t.building, weather);
    const StdHvac hvac = hvacFromStd(data, t.building, loads, weather);
    if (!hvac.ok())
        return {{}, hvac.problems.front()};
    return {simulateHvac(hvac.model, loads, weather), ""};
}

const SystemResults& unitNamed(const HvacRunResults& r, const std::string& name)
{
    const auto at = std::ranges::find(r.singleZone, name, &SystemResults::name);
    if (at == r.singleZone.end())
        throw std::invalid_argument("no unit " + name);
    return *at;
}

TEST(NaturalVentilationRoad, AYearWithTheWindowsOpenSavesCoolingAndBalances)
{
    talvane::testing::TempDir dir("natural-ventilation");
    const std::string shut = copyReference(dir.path());
    fs::copy_file(kWeather, dir.path() / kWeather.filename());
    std::string open = shut;
    replaceOnce(open, "\"Lobby PSZ\" = SYSTEM\n   TYPE         = PSZ ..",
        std::string(kVentSchedules) +
            "\"Lobby PSZ\" = SYSTEM\n   TYPE         = PSZ\n   VENT-METHOD  = AIR-CHANGE\n"
            "   NATURAL-VENT-AC = 6\n   NATURAL-VENT-KW = 0.2\n   VENT-TEMP-SCH = \"Vent Sch\" ..");
    replaceOnce(open, "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = PSZ ..",
        "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = RESYS\n   VENT-METHOD  = S-G ..");
    const std::string vav = "   TYPE         = VAVS\n   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n";
    const std::string fanCoils = "   TYPE         = FC\n   HEAT-SOURCE  = HOT-WATER\n";
    replaceOnce(open, vav,
        fanCoils + "   VENT-METHOD  = AIR-CHANGE\n   NATURAL-VENT-AC = 4\n   VENT-TEMP-SCH = \"Vent Sch\"\n");
    std::string shutResys = shut;
    replaceOnce(shutResys, "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = PSZ ..",
        "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = RESYS ..");
    replaceOnce(shutResys, vav, fanCoils);
    const Year without = yearOf(dir.path(), "shut.inp", shutResys);
    ASSERT_TRUE(without.problem.empty()) << without.problem;
    const Year with = yearOf(dir.path(), "open.inp", open);
    ASSERT_TRUE(with.problem.empty()) << with.problem;

    ASSERT_EQ(with.run.zonal.size(), 1u);
    ASSERT_EQ(without.run.zonal.size(), 1u);
    for (const char* name : {"Office 1 PSZ", "Lobby PSZ", "Floor 2 VAV"}) {
        SCOPED_TRACE(name);
        const bool zonal = std::string(name) == "Floor 2 VAV"; // its fan coils added up
        const SystemResults& o = zonal ? with.run.zonal[0] : unitNamed(with.run, name);
        const SystemResults& s = zonal ? without.run.zonal[0] : unitNamed(without.run, name);
        int openHours = 0;
        for (std::size_t h = 0; h < o.zoneLoad.size(); ++h) {
            const double tolerance = 1e-6 * (1 + std::abs(o.zoneLoad[h]));
            ASSERT_NEAR(o.zoneLoadMet[h] + o.unmet[h], o.zoneLoad[h], tolerance) << h;
            ASSERT_NEAR(o.coolingCoil[h] - o.heatingCoil[h] + o.naturalVentilation[h],
                o.zoneLoadMet[h] + o.baseboard[h] + o.outsideAirLoad[h] + o.fanHeat[h], tolerance)
                << h;
            if (o.naturalVentilation[h] > 0) {
                ++openHours;
                if (!zonal) { // a zonal system's hour adds up its units, some with the windows shut
                    ASSERT_EQ(o.coolingElectric[h], 0.0) << h; // locked out
                    ASSERT_LE(o.unmet[h], tolerance) << h; // a unit that cools opens them only when they meet it all
                }
            }
        }
        const double coolingShut = sum(s.coolingElectric) + sum(s.chilledWater);
        const double cooling = sum(o.coolingElectric) + sum(o.chilledWater);
        std::printf("%-12s windows open %4d h, %7.0f kWh of cooling by them; compressor or chilled water %7.0f kWh "
                    "(shut: %7.0f)\n",
            name, openHours, sum(o.naturalVentilation) / 1000.0, cooling / 1000.0, coolingShut / 1000.0);
        EXPECT_GT(openHours, 100);
        EXPECT_LT(cooling, 0.9 * coolingShut);
    }
    // The whole-house fan on the fans' meter, at most its 0.2 kW while the
    // windows are open (the packaged unit's own fan runs the same hours
    // either way); no fan on the stack-and-wind windows.
    const SystemResults& lobby = unitNamed(with.run, "Lobby PSZ");
    const SystemResults& lobbyShut = unitNamed(without.run, "Lobby PSZ");
    const double ventFan = sum(lobby.fanPower) - sum(lobbyShut.fanPower);
    const auto hoursOpen = std::ranges::count_if(lobby.naturalVentilation, [](double x) { return x > 0; });
    EXPECT_GT(ventFan, 0.0);
    EXPECT_LE(ventFan, 200.0 * double(hoursOpen) + 1e-6);
    const double fansMeter = with.run.meters.summary(Fuel::electricity).annual[std::size_t(EndUse::fans)];
    const double fansMeterShut = without.run.meters.summary(Fuel::electricity).annual[std::size_t(EndUse::fans)];
    EXPECT_NEAR((fansMeter - fansMeterShut) * 1000.0,
        ventFan + sum(unitNamed(with.run, "Office 1 PSZ").fanPower) -
            sum(unitNamed(without.run, "Office 1 PSZ").fanPower) + sum(with.run.zonal[0].fanPower) -
            sum(without.run.zonal[0].fanPower),
        1e-6 * fansMeter * 1000.0 + 1e-3);

    // The run through the program: no line refuses it.
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    const int result = Ostrel32_RunSimulation((dir.path().string() + "/").c_str(), "", "open.inp",
        (dir.path() / kWeather.filename()).string().c_str(), 1, nullptr);
    const std::string listing = talvane::testing::readFile(dir.path() / "open.SIM");
    ASSERT_EQ(result, OSTREL32_COMPLETED) << listing;
    EXPECT_EQ(listing.find("ERROR"), std::string::npos) << listing;
}

// The reference office's VAV system (Office 2 and Conference) with windows
// of 4 air changes and a 0.3 kW whole-house fan in each zone, open above
// 70 F: a year in Boston against the windows shut. Every zone balances every
// hour with the windows' share; a zone's box is at its minimum air while
// they are open; the chilled water goes down and the fans' meter carries the
// whole-house fans.
TEST(NaturalVentilationRoad, AVavSystemsZonesVentAndItsCoilCoolsLess)
{
    talvane::testing::TempDir dir("natural-ventilation-vav");
    const std::string shut = copyReference(dir.path());
    fs::copy_file(kWeather, dir.path() / kWeather.filename());
    std::string open = shut;
    replaceOnce(open, "\"Lobby PSZ\" = SYSTEM\n", std::string(kVentSchedules) + "\"Lobby PSZ\" = SYSTEM\n");
    replaceOnce(open, "\"Floor 2 VAV\" = SYSTEM\n   TYPE         = VAVS\n",
        "\"Floor 2 VAV\" = SYSTEM\n   TYPE         = VAVS\n   VENT-METHOD  = AIR-CHANGE\n   NATURAL-VENT-AC = 4\n"
        "   NATURAL-VENT-KW = 0.3\n   VENT-TEMP-SCH = \"Vent Sch\"\n");
    const Year without = yearOf(dir.path(), "shut.inp", shut);
    ASSERT_TRUE(without.problem.empty()) << without.problem;
    const Year with = yearOf(dir.path(), "open.inp", open);
    ASSERT_TRUE(with.problem.empty()) << with.problem;
    ASSERT_EQ(with.run.vav.size(), 1u);
    const VavResults& o = with.run.vav[0];
    const VavResults& s = without.run.vav[0];
    ASSERT_EQ(o.zones.size(), 2u);
    int openHours = 0;
    for (std::size_t i = 0; i < o.zones.size(); ++i) {
        const VavZoneResults& z = o.zones[i];
        for (std::size_t h = 0; h < z.load.size(); ++h) {
            ASSERT_NEAR(z.load[h],
                z.airCooling[h] - z.reheat[h] - z.baseboard[h] - z.boxFanHeat[h] + z.naturalVentilation[h] + z.unmet[h],
                1e-6 * (1 + std::abs(z.load[h])))
                << i << " " << h;
            if (z.naturalVentilation[h] > 0) {
                ++openHours;
                ASSERT_LE(z.flow[h], s.zones[i].flow[h] + 1e-9) << i << " " << h; // no more air than shut
                ASSERT_EQ(z.reheat[h], 0.0) << i << " " << h;
            }
        }
    }
    const double chilled = sum(o.chilledWater), chilledShut = sum(s.chilledWater);
    std::printf("Floor 2 VAV  windows open %4d zone-hours, %7.0f kWh of cooling by them; chilled water %7.0f kWh "
                "(shut: %7.0f); fans %6.0f kWh (shut: %6.0f)\n",
        openHours, sum(o.naturalVentilation) / 1000.0, chilled / 1000.0, chilledShut / 1000.0, sum(o.fanPower) / 1000.0,
        sum(s.fanPower) / 1000.0);
    EXPECT_GT(openHours, 100);
    EXPECT_LT(chilled, chilledShut);
    const double fansMeter = with.run.meters.summary(Fuel::electricity).annual[std::size_t(EndUse::fans)];
    const double fansMeterShut = without.run.meters.summary(Fuel::electricity).annual[std::size_t(EndUse::fans)];
    EXPECT_NEAR(
        (fansMeter - fansMeterShut) * 1000.0, sum(o.fanPower) - sum(s.fanPower), 1e-6 * fansMeter * 1000.0 + 1e-3);
}

// Office 1 on the ideal system SUM with windows of 2 air changes and a
// 0.2 kW whole-house fan, open above 70 F: a year in Boston. Every hour the
// windows carry part of the zone's cooling and the ideal system the rest
// (never below zero, no heating made, the heating as the loads part's); the
// summed cooling falls below the zone's cooling load; the fans' meter
// carries the whole-house fan and nothing else of the SUM system's. A
// building whose only system is such a SUM runs through the program.
TEST(NaturalVentilationRoad, ASumSystemsWindowsTakeTheirShareOffItsZonesCooling)
{
    talvane::testing::TempDir dir("natural-ventilation-sum");
    const std::string reference = copyReference(dir.path());
    fs::copy_file(kWeather, dir.path() / kWeather.filename());
    const std::string sumSystem =
        "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = SUM\n   VENT-METHOD  = AIR-CHANGE\n"
        "   NATURAL-VENT-AC = 2\n   NATURAL-VENT-KW = 0.2\n   VENT-TEMP-SCH = \"Vent Sch\" ..";
    std::string open = reference, shut = reference;
    replaceOnce(open, "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = PSZ ..", std::string(kVentSchedules) + sumSystem);
    replaceOnce(shut, "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = PSZ ..",
        "\"Office 1 PSZ\" = SYSTEM\n   TYPE         = SUM ..");
    const Year with = yearOf(dir.path(), "sum-open.inp", open);
    ASSERT_TRUE(with.problem.empty()) << with.problem;
    const Year without = yearOf(dir.path(), "sum-shut.inp", shut);
    ASSERT_TRUE(without.problem.empty()) << without.problem;
    ASSERT_EQ(with.run.zonal.size(), 1u); // the SUM system with windows, a unit in its zone
    EXPECT_TRUE(without.run.zonal.empty()); // without them it runs no hours of its own
    const SystemResults& o = with.run.zonal[0];
    EXPECT_EQ(o.name, "Office 1 PSZ");
    int openHours = 0;
    double cooling = 0;
    for (std::size_t h = 0; h < o.zoneLoad.size(); ++h) {
        const double tolerance = 1e-6 * (1 + std::abs(o.zoneLoad[h]));
        ASSERT_GE(o.coolingCoil[h], -tolerance) << h;
        ASSERT_GE(o.naturalVentilation[h], 0.0) << h;
        ASSERT_NEAR(o.coolingCoil[h] - o.heatingCoil[h] + o.naturalVentilation[h], o.zoneLoad[h], tolerance) << h;
        ASSERT_EQ(o.unmet[h], 0.0) << h;
        if (o.naturalVentilation[h] > 0) {
            ++openHours;
            ASSERT_EQ(o.heatingCoil[h], 0.0) << h;
        }
        cooling += o.coolingCoil[h];
    }
    const double load = sum(o.coolingCoil) + sum(o.naturalVentilation); // the zone's cooling load
    std::printf("Office 1 SUM windows open %4d h, %7.0f kWh of cooling by them; summed cooling %7.0f kWh (zone "
                "load %7.0f)\n",
        openHours, sum(o.naturalVentilation) / 1000.0, cooling / 1000.0, load / 1000.0);
    EXPECT_GT(openHours, 100);
    EXPECT_LT(cooling, 0.9 * load);
    EXPECT_NEAR(sum(o.fanPower), sum(o.electric), 1e-6);
    const double fansMeter = with.run.meters.summary(Fuel::electricity).annual[std::size_t(EndUse::fans)];
    const double fansMeterShut = without.run.meters.summary(Fuel::electricity).annual[std::size_t(EndUse::fans)];
    EXPECT_NEAR((fansMeter - fansMeterShut) * 1000.0, sum(o.fanPower), 1e-6 * fansMeter * 1000.0 + 1e-3);
    EXPECT_GT(sum(o.fanPower), 0.0);

    // Every system a SUM, the one with windows: the systems part runs for it alone.
    std::string sumOnly = open;
    replaceOnce(sumOnly, "\"Lobby PSZ\" = SYSTEM\n   TYPE         = PSZ ..",
        "\"Lobby PSZ\" = SYSTEM\n   TYPE         = SUM ..");
    replaceOnce(sumOnly, "\"Floor 2 VAV\" = SYSTEM\n   TYPE         = VAVS\n",
        "\"Floor 2 VAV\" = SYSTEM\n   TYPE         = SUM\n");
    const Year only = yearOf(dir.path(), "sum-only.inp", sumOnly);
    ASSERT_TRUE(only.problem.empty()) << only.problem;
    ASSERT_EQ(only.run.zonal.size(), 1u);
    EXPECT_TRUE(only.run.singleZone.empty() && only.run.vav.empty());
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    const int result = Ostrel32_RunSimulation((dir.path().string() + "/").c_str(), "", "sum-only.inp",
        (dir.path() / kWeather.filename()).string().c_str(), 1, nullptr);
    const std::string listing = talvane::testing::readFile(dir.path() / "sum-only.SIM");
    ASSERT_EQ(result, OSTREL32_COMPLETED) << listing;
    EXPECT_EQ(listing.find("ERROR"), std::string::npos) << listing;
}

// Where the windows cannot stand in soundly the run stops naming the system
// and keyword: a zone with no windows for the stack-and-wind model.
TEST(NaturalVentilationRoad, RefusedByNameWhereItCannotRun)
{
    talvane::testing::TempDir dir("natural-ventilation-refused");
    const std::string reference = copyReference(dir.path());
    fs::copy_file(kWeather, dir.path() / kWeather.filename());
    const struct
    {
        const char* what;
        const char* from;
        const char* to;
        const char* problem;
    } cases[] = {
        {"no windows", "\"Lobby PSZ\" = SYSTEM\n   TYPE         = PSZ ..",
            "\"Lobby PSZ\" = SYSTEM\n   TYPE         = RESYS\n   VENT-METHOD  = S-G ..",
            "SYSTEM Lobby PSZ VENT-METHOD S-G: its zone's space Lobby has no windows to open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = reference;
        replaceOnce(text, c.from, c.to);
        const Year y = yearOf(dir.path(), "refused.inp", text);
        EXPECT_NE(y.problem.find(c.problem), std::string::npos) << y.problem;
    }
}

} // namespace
} // namespace zefsim::engine
