// The HVAC summary CSV: its layout over fixture records, and after a real
// run of the reference office the systems' figures as the systems report
// holds them, with the plant the run keeps no results for named in the file.
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/ostrel32/Ostrel32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "tallex/Tallex.h"
#include "talvane/runs/HvacSummaryCsv.h"

#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace talvane::runs {
namespace {

namespace fs = std::filesystem;

const fs::path kWeather = fs::path(TALVANE_WEATHER_DIR) / "USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw";

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l.substr(0, l.find('\r')));
    return out;
}

bool hasLine(const std::vector<std::string>& all, const std::string& line)
{
    return std::find(all.begin(), all.end(), line) != all.end();
}

TEST(HvacSummaryText, SumsTheBuildingAndLeavesOutEmptySections)
{
    HvacSummaryRecords r;
    HVACSystemSummary s;
    s.name = "Floor \"2\" VAV";
    s.typeText = "VAVS";
    s.coolingCapacity = 120000;
    s.dxCapacity = 0;
    s.zoneReheat = 30000;
    s.supply = {4000, 3.5f, 1.2f, 3.0f, 0.6f, 0.7f, true};
    s.ret = {3800, 1.25f, 0.5f, 1.0f, 0.5f, 0.6f, true};
    r.systems.push_back(s);
    PumpSummary p;
    p.name = "Spare Pump";
    p.attachedType = "(not assigned)";
    p.attachedName = "n/a";
    p.power = 2.0f;
    p.flow = 50;
    r.pumps.push_back(p);
    PumpSummary hw = p;
    hw.name = "HW Pump";
    hw.summaryClass = 2;
    r.pumps.push_back(hw);
    r.passedOver.push_back("CHW Loop: no results");

    const auto all = lines(HvacSummaryText(r, "Talvane 1.0", "/p/Office - Baseline Design", 0));
    EXPECT_EQ(all.front(), "\"HVAC Building Summary:\"");
    EXPECT_TRUE(hasLine(all, ",,\"Chillers:\",,0,\"Btu/h\""));
    EXPECT_TRUE(hasLine(all, ",,,\"Zone Reheat:\",30000,\"Btu/h\""));
    // Fans by type; the unassigned pump counts in no class.
    EXPECT_TRUE(hasLine(all, ",,,\"Supply:\",3.5,4000"));
    EXPECT_TRUE(hasLine(all, ",,,\"Return:\",1.2,3800"));
    EXPECT_TRUE(hasLine(all, ",,,\"Hot Water Loops:\",2.0,50"));
    EXPECT_TRUE(hasLine(all, ",,,\"Chilled Water Loops:\",0.0,0"));
    // The system's row, its return fan's line, a quoted name with its quotes doubled.
    EXPECT_TRUE(hasLine(all,
        ",1,\"Floor \"\"2\"\" VAV\",,\"VAVS\",,0,120000,0.000,0,0.000,0,0,30000,0.000,\"Supply\","
        "4000,3.500,1.20,3.0,0.60,0.70"));
    EXPECT_TRUE(hasLine(all, ",,,,,,,,,,,,,,,\"Return\",3800,1.250,0.50,1.0,0.50,0.60"));
    EXPECT_TRUE(hasLine(all, ",1,\"Spare Pump\",,\"(not assigned)\",,\"n/a\",,0,50.0,0.0,0.0,2.000,0.000,0.000"));
    // No chillers, boilers, towers or loops: no sections of theirs.
    for (const char* title :
        {"Chiller(s) (PS-H):", "Boiler(s) (PS-H):", "Cooling Tower(s) (PV-A):", "Circulation Loop(s) (PS-H):"})
        for (const std::string& l : all)
            EXPECT_EQ(l.find(title), std::string::npos) << title;
    EXPECT_TRUE(hasLine(all, ",\"CHW Loop: no results\""));
    EXPECT_EQ(all[all.size() - 2], "\"/p/Office - Baseline Design\"");
}

TEST(HvacSummaryRun, ReferenceOfficeSystemsAndPlantAreSummarised)
{
    talvane::testing::TempDir dir{"hvac-summary"};
    for (const char* f : {"reference.inp", "office-materials.inc", "user.lib"})
        fs::copy_file(fs::path(REFERENCE_DATA) / f, dir.path() / f);
    fs::copy_file(kWeather, dir.path() / kWeather.filename());
    const std::string folder = dir.path().string() + "/", base = (dir.path() / "reference").string();
    TamselInitFileDirInfo(folder.c_str(), TALVANE_ENGINE_DIR, "reference.inp", 0);
    ASSERT_EQ(ReadParsekInputFile(0, 0, 0, 1, 0, nullptr), 0);
    Modax_SetBlockSource(&GetBDLStruct);
    ASSERT_EQ(Modax32_Init(""), 1);
    ASSERT_EQ(WriteBDLStdFile(), 0);
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    const std::string weather = (dir.path() / kWeather.filename()).string();
    ASSERT_EQ(
        Ostrel32_RunSimulation(folder.c_str(), "", "reference.inp", weather.c_str(), 1, nullptr), OSTREL32_COMPLETED);

    std::vector<std::string> reported;
    ASSERT_TRUE(WriteHVACSummaryCsv(
        TALVANE_DATA_DIR, base, 0, "", [](int c) { return "Command " + std::to_string(c); },
        [&](const std::string& m) { reported.push_back(m); }));
    const std::string text = talvane::testing::readFile(base + " - HVAC Summary.csv");
    const HvacSummaryRecords records =
        CollectHvacSummary(TALVANE_DATA_DIR, base, [](int c) { return "Command " + std::to_string(c); });
    ASSERT_EQ(records.systems.size(), 3u);
    // The floor area as the systems report holds it (m2), in square feet.
    float area = 0;
    ASSERT_EQ(TLX_GetSingleResult(TALVANE_DATA_DIR, base.c_str(), 2201003, &area, 1, "Office 1 PSZ", ""), 1);
    EXPECT_NEAR(records.systems[0].floorArea, area * 10.7639, 1.0);
    EXPECT_GT(records.systems[0].coolingCapacity, 0);
    EXPECT_TRUE(records.systems[0].supply.present);
    // Every piece of plant the engine simulates has its row: nothing is
    // passed over, and the plant report's SI figures are in the headings' units.
    EXPECT_TRUE(records.passedOver.empty()) << records.passedOver.front();
    EXPECT_TRUE(reported.empty()) << reported.front();
    EXPECT_EQ(text.find("Not summarised"), std::string::npos);
    EXPECT_EQ(records.loops.size(), 3u);
    EXPECT_EQ(records.pumps.size(), 3u);
    const std::pair<std::string, std::size_t> plant[] = {{"HW Loop", records.loops.size()},
        {"Chiller 1", records.chillers.size()}, {"Boiler 1", records.boilers.size()},
        {"Tower 1", records.towers.size()}, {"CHW Pump", records.pumps.size()}};
    for (const auto& [name, rows] : plant) {
        EXPECT_EQ(rows, name.ends_with("Loop") || name.ends_with("Pump") ? 3u : 1u) << name;
        EXPECT_NE(text.find(",\"" + name + "\",,"), std::string::npos) << name;
    }
    ASSERT_EQ(records.chillers.size(), 1u);
    float kw = 0;
    ASSERT_EQ(TLX_GetSingleResult(TALVANE_DATA_DIR, base.c_str(), 2318003, &kw, 1, "Chiller 1", ""), 1);
    EXPECT_GT(kw, 0);
    EXPECT_NEAR(records.chillers[0].capacity, kw * 3412.14, 1e-4 * kw * 3412.14);
    ASSERT_EQ(records.boilers.size(), 1u);
    EXPECT_GT(records.boilers[0].capacity, 0); // the report's negative heating capacity as a size
    EXPECT_GT(records.boilers[0].hir, 1.0);
    ASSERT_EQ(records.towers.size(), 1u);
    EXPECT_GT(records.towers[0].flow, 0);
    // The building figures the parametric reports ask for are in the run's
    // results: source energy (Btu), its intensity (Btu/ft2) and the peak
    // cooling load (kBtu/h), each above the site figures they come from.
    float site = 0, source = 0, intensity = 0, peak = 0;
    ASSERT_EQ(TLX_GetSingleResult(TALVANE_DATA_DIR, base.c_str(), 2001001, &site, 1, "", ""), 1);
    ASSERT_EQ(TLX_GetSingleResult(TALVANE_DATA_DIR, base.c_str(), 2001004, &source, 1, "", ""), 1);
    ASSERT_EQ(TLX_GetSingleResult(TALVANE_DATA_DIR, base.c_str(), 2001005, &intensity, 1, "", ""), 1);
    ASSERT_EQ(TLX_GetSingleResult(TALVANE_DATA_DIR, base.c_str(), 2104004, &peak, 1, "", ""), 1);
    EXPECT_GT(site, 0);
    EXPECT_GT(source, 1.05f * site);
    EXPECT_LT(source, 2.80f * site);
    ASSERT_GT(intensity, 0);
    EXPECT_GT(source / intensity, area * 10.7639f); // the building's floor, ft2: more than one system's
    EXPECT_GT(peak, 0);
}

} // namespace
} // namespace talvane::runs
