// Windows given layer by layer and a vented Trombe wall along the road:
// case 900's input with its south windows described by WINDOW-LAYER
// components and a TROMBE-WALL-V beside them, read by READ_BDL; the engine
// reads the layers and the WALL-PARAMETERS as the processor wrote them and
// simulates the year.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Parsek32.h"
#include "RoadSupport.h"
#include "TestSupport.h"
#include "common/testing/TempDir.h"
#include "engine/Loads.h"
#include "engine/StdBuilding.h"
#include "stdfile/StdCheck.h"
#include "stdfile/StdFile.h"

namespace {

namespace fs = std::filesystem;
using namespace zefsim::engine;

const fs::path kFixtures = fs::path(PARSEK_TEST_DATA) / "bestest";
const fs::path kWeatherDir = TALVANE_WEATHER_DIR;

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The structure of the south windows as given, the layers' names in order.
// `edit`, when given, changes the input text last.
StdTranslation readCase(talvane::testing::TempDir& dir, const std::string& structure, std::string& listing,
    const std::string& windowExtra = "", const std::function<std::string(std::string)>& edit = {},
    std::vector<std::uint8_t>* stdBytes = nullptr)
{
    for (const auto& f : fs::directory_iterator(kFixtures))
        fs::copy_file(f.path(), dir.path() / f.path().filename());
    std::ifstream in(kFixtures / "case900-2020.inp");
    std::stringstream text;
    text << in.rdbuf();
    std::string input = replaced(text.str(), "##include glass-2020.inc\n", R"(##include glass-2020.inc
"Clear" = WINDOW-LAYER
   TYPE = GLASS-LAYER SOL-TRANS = 0.834 SOL-REFL-FRONT = 0.075 SOL-REFL-BACK = 0.075
   VIS-TRANS = 0.913 IR-TRANS = 0 EMISS-FRONT = 0.84 EMISS-BACK = 0.84
   THICKNESS = 0.003048 CONDUCTIVITY = 1.0 ..
"Low-e" = WINDOW-LAYER
   TYPE = GLASS-LAYER SOL-TRANS = 0.60 SOL-REFL-FRONT = 0.22 SOL-REFL-BACK = 0.20
   VIS-TRANS = 0.80 IR-TRANS = 0 EMISS-FRONT = 0.10 EMISS-BACK = 0.84
   THICKNESS = 0.003 CONDUCTIVITY = 1.0 ..
"Air" = WINDOW-LAYER TYPE = GAP THICKNESS = 0.012 ..
"Blind" = WINDOW-LAYER
   TYPE = BLIND SOL-TRANS = 0
   BLIND-SOL-1 = ( 0, 0.7, 0.5 ) BLIND-SOL-2 = ( 0, 0.7, 0.5 )
   VIS-TRANS = 0 IR-TRANS = 0 EMISS-FRONT = 0.8 EMISS-BACK = 0.8
   SLAT-WIDTH = 0.025 SLAT-SEPARATION = 0.02 THICKNESS = 0.0003
   SLAT-ANGLE = 135 BLIND-COVER-MIN = 0.1 BLIND-COVER = 1 ..
"Slats Day" = DAY-SCHEDULE-QV TYPE = BLIND-POSITION
   VALUES = ( 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90,
              90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90 ) ..
"Slats Week" = WEEK-SCHEDULE-QV TYPE = BLIND-POSITION
   DAY-SCHEDULES = ( "Slats Day", "Slats Day", "Slats Day", "Slats Day",
   "Slats Day", "Slats Day", "Slats Day", "Slats Day", "Slats Day",
   "Slats Day" ) ..
"Slats" = SCHEDULE TYPE = BLIND-POSITION THRU DEC 31 "Slats Week" ..
"Trombe Glazing" = WALL-PARAMETERS FOR = TROMBE-WALL-V
   AIR-GAP = 0.1 VENT-AREA = 0.1 VENT-HEIGHT = 2.0 VENT-CLOSE-T = 22 ..
"Trombe Cons" = CONSTRUCTION
   TYPE = LAYERS ABSORPTANCE = 0.9 LAYERS = "Hv Wall Lyrs"
   WALL-PARAMETERS = "Trombe Glazing" ..
)");
    input = replaced(input, "   GLASS-TYPE = \"Double Clear\"\n",
        "   GLASS-TYPE = \"Double Clear\"\n   WIN-SPEC-METHOD = WINDOW-LAYERS\n   STRUCTURE = ( " + structure + " )\n" +
            windowExtra);
    input = replaced(input, "\"East Wall\" = EXTERIOR-WALL", R"("Trombe" = TROMBE-WALL-V
   CONSTRUCTION   = "Trombe Cons"
   INSIDE-SOL-ABS = 0.6
   WIDTH          = 10
   HEIGHT         = 8
   AZIMUTH        = 180 ..
"East Wall" = EXTERIOR-WALL)");
    if (edit)
        input = edit(input);
    std::ofstream(dir.path() / "layers.inp") << input;
    BDLPointerBlock* block = talvane::road::startBdl(dir.path());
    if (!block)
        return {};
    parsek::test::setRunNames(*block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/",
        dir.path().string() + "/", "layers.inp", (dir.path() / "user.lib").string());
    EXPECT_GE(talvane::road::readBdlIn(dir.path()), 0);
    listing = talvane::testing::readFile(dir.path() / "layers.BDL");
    std::string error;
    const auto bytes = stdfile::readFileBytes((dir.path() / "layers.STD").string(), error);
    EXPECT_TRUE(bytes.has_value()) << error;
    if (bytes && stdBytes)
        *stdBytes = *bytes;
    return bytes ? buildingFromStd(stdfile::decodeStdFile(*bytes)) : StdTranslation{};
}

std::string errorsOf(const std::string& listing)
{
    std::string out;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);)
        if (line.find("ERROR") != std::string::npos)
            out += line + "\n";
    return out;
}

TEST(GlazingRoad, WindowLayersAndTrombeWallFromTheInput)
{
    // The first layer is the first window-layer record (offset 0, as an
    // empty position is written): the structure still reads in full.
    const std::pair<const char*, std::vector<double>> structures[] = {
        {"\"Clear\", \"Air\", \"Low-e\"", {0.834, 0.60}}, {"\"Low-e\", \"Air\", \"Clear\"", {0.60, 0.834}}};
    for (const auto& [structure, transmittances] : structures) {
        SCOPED_TRACE(structure);
        talvane::testing::TempDir dir{"glazing-road"};
        std::string listing;
        const StdTranslation t = readCase(dir, structure, listing);
        EXPECT_EQ(errorsOf(listing), "");
        for (const std::string& p : t.problems)
            ADD_FAILURE() << p;
        ASSERT_TRUE(t.ok());
        const Space& s = t.building.spaces.at(0);
        ASSERT_EQ(s.windows.size(), 2u);
        for (const Window& w : s.windows) {
            ASSERT_TRUE(w.glass.layers.has_value()) << w.name;
            ASSERT_EQ(w.glass.layers->panes.size(), transmittances.size());
            for (std::size_t k = 0; k < transmittances.size(); ++k)
                EXPECT_NEAR(w.glass.layers->panes[k].transmittance, transmittances[k], 1e-6);
            EXPECT_NEAR(w.glass.layers->gaps.at(0).width, 0.012, 1e-7);
        }
        // The TROMBE-WALL-V with the WALL-PARAMETERS of its construction.
        const Surface* trombe = nullptr;
        for (const Surface& f : s.surfaces)
            if (f.trombe)
                trombe = &f;
        ASSERT_NE(trombe, nullptr);
        EXPECT_EQ(trombe->name, "Trombe");
        EXPECT_NEAR(trombe->trombe->ventArea, 0.1, 1e-7);
        EXPECT_NEAR(trombe->trombe->ventCloseAbove, 22.0, 1e-6);
        EXPECT_EQ(trombe->trombe->glazing.panes.size(), 2u);
        EXPECT_NEAR(trombe->outsideAbsorptance, 0.9, 1e-6);
        const LoadsResults r = simulateLoads(t.building, readEpw(kWeatherDir / "725650TYCST.epw"));
        const SpaceResults& year = r.spaces.at(0);
        EXPECT_LT(std::fabs(year.balance.residual()), 0.01 * year.balance.grossFlow());
        EXPECT_GT(year.annualHeating, 0);
    }
}

// A blind between the panes of the south windows: less sun gets in (the
// summer's cooling falls, the winter's heating rises) and the year's
// energy balance still closes.
TEST(GlazingRoad, BlindBetweenPanes)
{
    LoadsResults years[2];
    const char* structures[] = {"\"Clear\", \"Air\", \"Clear\"", "\"Clear\", \"Air\", \"Blind\", \"Air\", \"Clear\""};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(structures[k]);
        talvane::testing::TempDir dir{"blind-road"};
        std::string listing;
        const StdTranslation t = readCase(dir, structures[k], listing);
        EXPECT_EQ(errorsOf(listing), "");
        for (const std::string& p : t.problems)
            ADD_FAILURE() << p;
        ASSERT_TRUE(t.ok());
        const Window& w = t.building.spaces.at(0).windows.at(0);
        ASSERT_TRUE(w.glass.layers.has_value());
        EXPECT_EQ(w.glass.layers->panes.size(), std::size_t(2 + k));
        if (k == 1) {
            ASSERT_TRUE(w.glass.layers->panes[1].blind.has_value());
            EXPECT_NEAR(w.glass.layers->panes[1].blind->slatAngle, 135.0, 1e-4);
        }
        years[k] = simulateLoads(t.building, readEpw(kWeatherDir / "725650TYCST.epw"));
        const EnergyBalance& b = years[k].spaces.at(0).balance;
        EXPECT_LT(std::fabs(b.residual()), 0.01 * b.grossFlow());
    }
    const SpaceResults &bare = years[0].spaces.at(0), &blind = years[1].spaces.at(0);
    EXPECT_LT(blind.balance.solarEntering, 0.8 * bare.balance.solarEntering);
    EXPECT_LT(blind.annualCooling, bare.annualCooling);
    EXPECT_GT(blind.annualHeating, bare.annualHeating);

    // The slats by a schedule that holds them level: more sun than the
    // fixed slats turned against it, the balance still closed.
    talvane::testing::TempDir dir{"blind-road"};
    std::string listing;
    const StdTranslation t = readCase(dir, structures[1], listing, "   SLAT-CTRL = SCHEDULED SLAT-SCH-2 = \"Slats\"\n");
    EXPECT_EQ(errorsOf(listing), "");
    for (const std::string& p : t.problems)
        ADD_FAILURE() << p;
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(t.building.spaces.at(0).windows.at(0).slatAngleSchedule.has_value());
    EXPECT_NEAR(t.building.spaces.at(0).windows.at(0).slatAngleSchedule->at(1, 1, 12), 90.0, 1e-6);
    const LoadsResults level = simulateLoads(t.building, readEpw(kWeatherDir / "725650TYCST.epw"));
    const EnergyBalance& b = level.spaces.at(0).balance;
    EXPECT_LT(std::fabs(b.residual()), 0.01 * b.grossFlow());
    EXPECT_GT(b.solarEntering, 1.1 * blind.balance.solarEntering);
    EXPECT_LT(b.solarEntering, bare.balance.solarEntering);
}

// A schedule of one value all year, of the given TYPE.
std::string constantSchedule(const std::string& name, const std::string& type, double value)
{
    std::ostringstream number;
    number << value;
    std::string values;
    for (int h = 0; h < 24; ++h)
        values += (h ? (h % 8 ? ", " : ",\n   ") : "") + number.str();
    std::string days;
    for (int d = 0; d < 10; ++d)
        days += (d ? ",\n   \"" : "\"") + name + " Day\"";
    return "\"" + name + " Day\" = DAY-SCHEDULE-QV TYPE = " + type + "\n   VALUES = ( " + values + " ) ..\n\"" + name +
        " Week\" = WEEK-SCHEDULE-QV TYPE = " + type + "\n   DAY-SCHEDULES = ( " + days + " ) ..\n\"" + name +
        "\" = SCHEDULE TYPE = " + type + "\n   THRU DEC 31 \"" + name + " Week\" ..\n";
}

// The south windows' blind with level slats (SLAT-ANGLE 90, range 0-180)
// and the schedules the controls name.
std::string withOpenBlind(std::string input)
{
    const std::string definitions = R"("Open Blind" = WINDOW-LAYER
   TYPE = BLIND SOL-TRANS = 0
   BLIND-SOL-1 = ( 0, 0.7, 0.5 ) BLIND-SOL-2 = ( 0, 0.7, 0.5 )
   VIS-TRANS = 0 IR-TRANS = 0 EMISS-FRONT = 0.8 EMISS-BACK = 0.8
   SLAT-WIDTH = 0.025 SLAT-SEPARATION = 0.02 THICKNESS = 0.0003
   SLAT-ANGLE = 90 BLIND-COVER-MIN = 0.1 BLIND-COVER = 1 ..
"Raised Blind" = WINDOW-LAYER
   TYPE = BLIND SOL-TRANS = 0
   BLIND-SOL-1 = ( 0, 0.7, 0.5 ) BLIND-SOL-2 = ( 0, 0.7, 0.5 )
   VIS-TRANS = 0 IR-TRANS = 0 EMISS-FRONT = 0.8 EMISS-BACK = 0.8
   SLAT-WIDTH = 0.025 SLAT-SEPARATION = 0.02 THICKNESS = 0.0003
   SLAT-ANGLE = 180 BLIND-COVER-MIN = 0.1 BLIND-COVER = 0.1 ..
)" + constantSchedule("Shut", "BLIND-POSITION", 180) +
        constantSchedule("Any Sun", "RADIATION", 0) + constantSchedule("Strong Sun", "RADIATION", 100) +
        constantSchedule("Never", "RADIATION", 1000) + constantSchedule("Cold", "TEMPERATURE", 40) +
        constantSchedule("Warm", "TEMPERATURE", 76);
    const std::string anchor = "\"Trombe Glazing\" = WALL-PARAMETERS";
    input.insert(input.find(anchor), definitions);
    return input;
}

// A blind closed by the sun or by the room's warmth: closed in the hours it
// trips, as the blind a schedule holds closed; open, as the fixed blind.
TEST(GlazingRoad, BlindClosedBySunOrWarmth)
{
    struct Run
    {
        const char* name;
        const char* controls;
        const char* blind = "Open Blind";
        SpaceResults year{};
    };
    Run runs[] = {
        {"fixed open", ""},
        {"scheduled shut", "   SLAT-CTRL = SCHEDULED SLAT-SCH-2 = \"Shut\"\n"},
        {"shut by any sun", "   SLAT-CTRL = RADIATION SLAT-SCH-2 = \"Any Sun\"\n"},
        {"shut by strong sun", "   SLAT-CTRL = RADIATION SLAT-SCH-2 = \"Strong Sun\"\n"},
        {"never tripped", "   SLAT-CTRL = RADIATION SLAT-SCH-2 = \"Never\"\n"},
        {"shut when warmer than 40 F", "   SLAT-CTRL = TEMPERATURE SLAT-SCH-1 = \"Cold\" SLAT-SCH-2 = \"Shut\"\n"},
        {"closed end when warmer than 76 F", "   SLAT-CTRL = TEMPERATURE SLAT-SCH-1 = \"Warm\"\n"},
        {"lowered by any sun", "   COVER-CTRL = RADIATION COVER-SCH-2 = \"Any Sun\"\n", "Raised Blind"},
        {"raised", "", "Raised Blind"},
    };
    for (Run& run : runs) {
        SCOPED_TRACE(run.name);
        talvane::testing::TempDir dir{"blind-control-road"};
        std::string listing;
        const StdTranslation t =
            readCase(dir, "\"Clear\", \"Air\", \"" + std::string(run.blind) + "\", \"Air\", \"Clear\"", listing,
                run.controls, withOpenBlind);
        EXPECT_EQ(errorsOf(listing), "");
        for (const std::string& p : t.problems)
            ADD_FAILURE() << p;
        ASSERT_TRUE(t.ok());
        run.year = simulateLoads(t.building, readEpw(kWeatherDir / "725650TYCST.epw")).spaces.at(0);
        const EnergyBalance& b = run.year.balance;
        EXPECT_LT(std::fabs(b.residual()), 0.01 * b.grossFlow());
    }
    const double open = runs[0].year.balance.solarEntering, shut = runs[1].year.balance.solarEntering;
    EXPECT_LT(shut, 0.6 * open);
    // Tripped in every hour with sun: the sun that enters is the shut blind's.
    EXPECT_NEAR(runs[2].year.balance.solarEntering, shut, 1e-9 * shut);
    // Tripped in the sunny hours only: between the two, and less cooling.
    EXPECT_GT(runs[3].year.balance.solarEntering, 1.02 * shut);
    EXPECT_LT(runs[3].year.balance.solarEntering, 0.98 * open);
    EXPECT_LT(runs[3].year.annualCooling, runs[0].year.annualCooling);
    EXPECT_NEAR(runs[4].year.balance.solarEntering, open, 1e-9 * open);
    EXPECT_NEAR(runs[4].year.annualCooling, runs[0].year.annualCooling, 1e-9 * runs[0].year.annualCooling);
    // The room is always above 40 F: the year is the shut blind's, hour by
    // hour; above 76 F only in part of the year, to the closed end of the
    // range (180, shut) in those hours.
    EXPECT_NEAR(runs[5].year.annualCooling, runs[1].year.annualCooling, 1e-9 * runs[1].year.annualCooling);
    EXPECT_NEAR(runs[5].year.annualHeating, runs[1].year.annualHeating, 1e-9 * runs[1].year.annualHeating);
    EXPECT_GT(runs[6].year.balance.solarEntering, 1.02 * shut);
    EXPECT_LT(runs[6].year.balance.solarEntering, 0.98 * open);
    EXPECT_LT(runs[6].year.annualCooling, runs[0].year.annualCooling);
    // A blind raised to its least cover (slats shut) lowered to the full
    // cover in every hour with sun: the shut blind's sun.
    EXPECT_NEAR(runs[7].year.balance.solarEntering, shut, 1e-9 * shut);
    EXPECT_GT(runs[8].year.balance.solarEntering, 1.3 * shut);
}

// Two Trombe walls of layered constructions, each with its own
// WALL-PARAMETERS: the file carries each wall's own, and the engine takes
// them.
TEST(GlazingRoad, TrombeWallsOfLayeredConstructionsTakeTheirOwnWallParameters)
{
    const auto secondWall = [](std::string input) {
        input.insert(input.find("\"Trombe Glazing\" = WALL-PARAMETERS"),
            R"("Narrow Glazing" = WALL-PARAMETERS FOR = TROMBE-WALL-NV
   AIR-GAP = 0.05 ..
"Narrow Cons" = CONSTRUCTION
   TYPE = LAYERS ABSORPTANCE = 0.8 LAYERS = "Hv Wall Lyrs"
   WALL-PARAMETERS = "Narrow Glazing" ..
)");
        input.insert(input.find("\"East Wall\" = EXTERIOR-WALL"), R"("Narrow" = TROMBE-WALL-NV
   CONSTRUCTION   = "Narrow Cons"
   WIDTH          = 4
   HEIGHT         = 3
   AZIMUTH        = 180 ..
)");
        return input;
    };
    talvane::testing::TempDir dir{"trombe-road"};
    std::string listing;
    std::vector<std::uint8_t> bytes;
    const StdTranslation t = readCase(dir, "\"Clear\", \"Air\", \"Clear\"", listing, "", secondWall, &bytes);
    EXPECT_EQ(errorsOf(listing), "");
    for (const std::string& p : t.problems)
        ADD_FAILURE() << p;
    ASSERT_TRUE(t.ok());
    const stdfile::StdFile file = stdfile::decodeStdFile(bytes);
    for (const auto& f : stdfile::checkStdFile(file))
        ADD_FAILURE() << f.section << " " << f.field << ": " << f.message;
    std::map<std::string, const TrombeWall*> walls;
    for (const Surface& f : t.building.spaces.at(0).surfaces)
        if (f.trombe)
            walls[f.name] = &*f.trombe;
    ASSERT_EQ(walls.size(), 2u);
    ASSERT_TRUE(walls.contains("Trombe") && walls.contains("Narrow"));
    EXPECT_NEAR(walls["Trombe"]->gapWidth, 0.1, 1e-6);
    EXPECT_NEAR(walls["Trombe"]->ventArea, 0.1, 1e-6);
    EXPECT_NEAR(walls["Narrow"]->gapWidth, 0.05, 1e-6);
    EXPECT_EQ(walls["Narrow"]->ventArea, 0.0);
    const LoadsResults r = simulateLoads(t.building, readEpw(kWeatherDir / "725650TYCST.epw"));
    const EnergyBalance& b = r.spaces.at(0).balance;
    EXPECT_LT(std::fabs(b.residual()), 0.01 * b.grossFlow());
}

} // namespace
