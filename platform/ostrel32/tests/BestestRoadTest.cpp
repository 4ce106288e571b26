// The standard envelope test cases along the program's whole road: their BDL
// inputs read by the processor's READ_BDL export, the simulation data file it
// writes run by Ostrel32, and the figures read back through Tallex beside the
// published ranges. A road that breaks anywhere (a section missing from the
// data file, a run the engine refuses, a figure not computed) is a failure
// naming where it broke.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Ostrel32.h"
#include "Parsek32.h"
#include "RoadSupport.h"
#include "Tallex.h"
#include "TestSupport.h"
#include "common/testing/TempDir.h"
#include "engine/LoadsReports.h"
#include "engine/StdBuilding.h"
#include "stdfile/StdFile.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(PARSEK_TEST_DATA) / "bestest";
const fs::path kWeatherDir = TALVANE_WEATHER_DIR;

struct Range
{
    double low, high;
};

// A figure of the results: its result number, name and scale to the table's units.
struct Figure
{
    int id;
    const char* name;
    double scale;
};
const Figure kLoadsFigures[] = {{1101001, "annual heating MWh", 1e-3}, {1101002, "annual cooling MWh", 1e-3},
    {1101003, "peak heating kW", 1.0}, {1101004, "peak cooling kW", 1.0}};
const Figure kFreeFloatFigures[] = {{1101007, "maximum C", 1.0}, {1101008, "minimum C", 1.0}, {1101009, "mean C", 1.0}};

struct Case
{
    const char* input; // fixture file name
    const char* weather;
    const char* component; // the space's name in the results
    bool freeFloat;
    // Loads cases: annual heating, cooling, peak heating, peak cooling;
    // free-float cases: maximum, minimum, mean.
    Range ranges[4];
};

// gtest names the case by its input file.
void PrintTo(const Case& c, std::ostream* os) { *os << c.input << " with " << c.weather; }

// The ranges of the test cases' reference table (data/weather and the cases'
// definitions): the 2020 acceptance ranges of the 2020 annual loads (the
// reference programs' range for case 900 cooling, which has none), the
// reference programs' minimum - maximum for every other figure.
const Case kCases[] = {
    {"case600-2020.inp", "725650TYCST.epw", "Case 600", false,
        {{3.75, 4.98}, {5.00, 6.83}, {3.020, 3.359}, {5.422, 6.481}}},
    {"case900-2020.inp", "725650TYCST.epw", "Case 900", false,
        {{1.04, 2.28}, {2.267, 2.714}, {2.443, 2.778}, {2.556, 3.376}}},
    {"case600FF-2020.inp", "725650TYCST.epw", "Case 600FF", true, {{62.37, 68.36}, {-13.84, -9.90}, {24.26, 26.10}}},
    {"case900FF-2020.inp", "725650TYCST.epw", "Case 900FF", true, {{43.25, 46.00}, {0.60, 2.16}, {24.46, 25.69}}},
    {"case600-2001.inp", "DRYCOLDTMY.epw", "Case 600", false,
        {{4.296, 5.709}, {6.137, 7.964}, {3.437, 4.354}, {5.965, 6.827}}},
    {"case900-2001.inp", "DRYCOLDTMY.epw", "Case 900", false,
        {{1.170, 2.041}, {2.132, 3.415}, {2.850, 3.797}, {2.888, 3.871}}},
    {"case600FF-2001.inp", "DRYCOLDTMY.epw", "Case 600FF", true, {{64.9, 69.5}, {-18.8, -15.6}, {24.2, 25.9}}},
    {"case900FF-2001.inp", "DRYCOLDTMY.epw", "Case 900FF", true, {{41.8, 44.8}, {-6.4, -1.6}, {24.5, 25.9}}},
};

std::vector<std::string> linesWith(const std::string& text, const std::string& what)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(what) != std::string::npos)
            out.push_back(line);
    return out;
}

// A section the simulation needs, and the processor's routine that writes it.
struct Needed
{
    const char* section;
    const char* routine;
    bool present;
};

class BestestRoad : public ::testing::TestWithParam<Case>
{
protected:
    // READ_BDL of the fixture in a fresh project folder; the listing's text.
    std::string readBdl(const Case& c)
    {
        for (const auto& f : fs::directory_iterator(kFixtures))
            fs::copy_file(f.path(), dir.path() / f.path().filename());
        BDLPointerBlock* block = talvane::road::startBdl(dir.path());
        if (!block)
            return {};
        parsek::test::setRunNames(*block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/",
            dir.path().string() + "/", c.input, (dir.path() / "user.lib").string());
        EXPECT_GE(talvane::road::readBdlIn(dir.path()), 0) << c.input;
        return talvane::testing::readFile(dir.path() / (fs::path(c.input).stem().string() + ".BDL"));
    }

    talvane::testing::TempDir dir{"bestest-road"};
};

TEST_P(BestestRoad, ReadSimulatedAndReported)
{
    const Case& c = GetParam();
    const std::string listing = readBdl(c);
    ASSERT_FALSE(listing.empty()) << c.input << ": no listing";
    // The fixtures cause no error.
    const auto errors = linesWith(listing, "*ERROR*");
    std::string shown; // each error with the card before it
    {
        std::istringstream in(listing);
        std::string previous;
        for (std::string line; std::getline(in, line); previous = line)
            if (line.find("*ERROR*") != std::string::npos)
                shown += (previous.find("*ERROR*") == std::string::npos ? previous + "\n" : "") + line + "\n";
    }
    EXPECT_TRUE(errors.empty()) << c.input << ":\n" << shown;

    const fs::path data = dir.path() / (fs::path(c.input).stem().string() + ".STD");
    std::string error;
    const auto bytes = stdfile::readFileBytes(data.string(), error);
    ASSERT_TRUE(bytes.has_value()) << error;
    const stdfile::StdFile f = stdfile::decodeStdFile(*bytes);
    ASSERT_TRUE(f.loads.complete()) << c.input;
    auto has = [&](int k) { return !f.loads.sections[std::size_t(k)].empty(); };
    const bool onGround = std::string(c.weather) == "DRYCOLDTMY.epw";
    const bool systems = f.systems.sections.size() == stdfile::kSystemsSectionCount &&
        !f.systems.sections[stdfile::kZones].empty() && !f.systems.sections[stdfile::kSystems].empty();
    std::vector<Needed> needed = {{"constructions", "CNLDATA", has(stdfile::kConstructions2)},
        {"glass types", "GTLDATA", has(stdfile::kGlassTypes)}, {"windows", "WDLDATA", has(stdfile::kWindows)},
        {"exterior walls", "EWLDATA", has(stdfile::kExteriorWalls)}, {"spaces", "SPBUILD", has(stdfile::kSpaces)}};
    if (onGround)
        needed.push_back({"underground surfaces", "UGBUILD", has(stdfile::kUnderground)});
    if (!c.freeFloat)
        needed.push_back({"SYSTEMS zones and systems", "SYSBUILD", systems});
    std::string missing;
    for (const Needed& n : needed) {
        if (n.present)
            continue;
        bool notBuilt = false;
        for (const std::string& l : linesWith(listing, "is not built yet"))
            notBuilt = notBuilt || l.find(n.routine) != std::string::npos;
        missing += std::string(missing.empty() ? "" : ", ") + n.section + " (" + n.routine +
            (notBuilt ? " not built yet)" : ")");
    }
    ASSERT_TRUE(missing.empty()) << c.input << ": the simulation data file has empty sections: " << missing;
    // The engine reads everything the processor wrote.
    const zefsim::engine::StdTranslation model = zefsim::engine::buildingFromStd(f);
    for (const std::string& p : model.problems)
        ADD_FAILURE() << c.input << ": " << p;
    ASSERT_TRUE(model.ok());

    // The run, from the project folder.
    fs::copy_file(kWeatherDir / c.weather, dir.path() / c.weather);
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    const std::string input = fs::path(c.input).stem().string() + ".inp";
    const int result = Ostrel32_RunSimulation(
        (dir.path().string() + "/").c_str(), "", input.c_str(), (dir.path() / c.weather).string().c_str(), 1, nullptr);
    const std::string simListing =
        talvane::testing::readFile(dir.path() / (fs::path(c.input).stem().string() + ".SIM"));
    ASSERT_EQ(result, OSTREL32_COMPLETED) << c.input << ": the engine refused the data file:\n" << simListing;

    const std::string base = (dir.path() / fs::path(c.input).stem()).string();
    const Figure* figures = c.freeFloat ? kFreeFloatFigures : kLoadsFigures;
    const std::size_t count = c.freeFloat ? std::size(kFreeFloatFigures) : std::size(kLoadsFigures);
    for (std::size_t k = 0; k < count; ++k) {
        const Figure& fig = figures[k];
        float v = TLX_MISSING_VALUE;
        ASSERT_EQ(TLX_GetSingleResult(TALVANE_NHRLIST_DIR, base.c_str(), fig.id, &v, 1, c.component, nullptr), 1)
            << c.input << " " << fig.name;
        ASSERT_NE(v, TLX_MISSING_VALUE) << c.input << ": " << fig.name << " of " << c.component << " not computed";
        const double value = v * fig.scale;
        const Range& r = c.ranges[k];
        const bool inside = value >= r.low && value <= r.high;
        std::printf("%-20s %-16s %-20s %9.3f   %g - %g   %s\n", c.input, c.weather, fig.name, value, r.low, r.high,
            inside ? "inside" : "OUTSIDE");
        EXPECT_TRUE(inside) << c.input << " " << fig.name << " = " << value << ", outside " << r.low << " - " << r.high;
    }
    std::vector<float> hourly(8760);
    EXPECT_EQ(TLX_GetSingleHourlyResult(TALVANE_NHRLIST_DIR, base.c_str(), 3, zefsim::engine::kSpaceKeyType,
                  zefsim::engine::kHourlyAirTemperature, hourly.data(), 8760, c.component, nullptr, nullptr),
        8760);
}

// Case 610: case 600 with an overhang 1 m deep along the whole south wall at
// the roof, written as a user writes it, with no OVERHANG-ANGLE: each window
// carries its half. The processor places two level plates 1 m out at 2.7 m,
// 8 m2 in all, and the year's cooling falls from case 600's while its heating
// rises a little (the overhang takes winter sun too).
TEST(BestestOverhangRoad, AnOverhangWithoutAnAngleSticksOutAndCutsTheCooling)
{
    struct Edition
    {
        const char* weather;
        const char* base;
        const char* shaded;
    };
    for (const Edition& e : {Edition{"725650TYCST.epw", "case600-2020", "case610-2020"},
             Edition{"DRYCOLDTMY.epw", "case600-2001", "case610-2001"}}) {
        talvane::testing::TempDir dir{"bestest-overhang"};
        for (const auto& f : fs::directory_iterator(kFixtures))
            fs::copy_file(f.path(), dir.path() / f.path().filename());
        fs::copy_file(kWeatherDir / e.weather, dir.path() / e.weather);
        // Annual heating and cooling (MWh) and peak cooling (kW) of one case.
        const auto run = [&](const std::string& input, const char* space) {
            BDLPointerBlock* block = talvane::road::startBdl(dir.path());
            EXPECT_NE(block, nullptr);
            if (!block)
                return std::array<double, 3>{};
            parsek::test::setRunNames(*block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/",
                dir.path().string() + "/", input + ".inp", (dir.path() / "user.lib").string());
            EXPECT_GE(talvane::road::readBdlIn(dir.path()), 0) << input;
            EXPECT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
            EXPECT_EQ(Ostrel32_RunSimulation((dir.path().string() + "/").c_str(), "", (input + ".inp").c_str(),
                          (dir.path() / e.weather).string().c_str(), 1, nullptr),
                OSTREL32_COMPLETED)
                << input;
            std::array<double, 3> out{};
            const int ids[] = {1101001, 1101002, 1101004};
            for (std::size_t k = 0; k < 3; ++k) {
                float v = TLX_MISSING_VALUE;
                EXPECT_EQ(TLX_GetSingleResult(TALVANE_NHRLIST_DIR, (dir.path() / input).string().c_str(), ids[k], &v, 1,
                              space, nullptr),
                    1)
                    << input;
                out[k] = v * (k < 2 ? 1e-3 : 1.0);
            }
            return out;
        };
        const std::array<double, 3> open = run(e.base, "Case 600"), shaded = run(e.shaded, "Case 610");

        std::string error;
        const auto bytes = stdfile::readFileBytes((dir.path() / (std::string(e.shaded) + ".STD")).string(), error);
        ASSERT_TRUE(bytes.has_value()) << error;
        const zefsim::engine::StdTranslation model = zefsim::engine::buildingFromStd(stdfile::decodeStdFile(*bytes));
        ASSERT_TRUE(model.ok()) << model.problems.front();
        // The geometry data keep the input's feet.
        constexpr double kFoot = 0.3048;
        double area = 0;
        int plates = 0;
        for (const zefsim::engine::Shade& sh : model.building.shades) {
            if (!sh.ownWall)
                continue;
            ++plates;
            ASSERT_EQ(sh.vertices.size(), 4u) << sh.name;
            double ylo = 1e9, yhi = -1e9, xlo = 1e9, xhi = -1e9;
            for (const auto& v : sh.vertices) {
                const double q[3] = {v[0] * kFoot, v[1] * kFoot, v[2] * kFoot};
                EXPECT_NEAR(q[2], 2.7, 1e-4) << sh.name;
                ylo = std::min(ylo, q[1]), yhi = std::max(yhi, q[1]);
                xlo = std::min(xlo, q[0]), xhi = std::max(xhi, q[0]);
            }
            EXPECT_NEAR(yhi - ylo, 1.0, 1e-4) << sh.name;
            area += (yhi - ylo) * (xhi - xlo);
        }
        EXPECT_EQ(plates, 2) << e.shaded;
        EXPECT_NEAR(area, 8.0, 1e-3) << e.shaded;

        std::printf("%s heating %.3f cooling %.3f MWh peak cooling %.3f kW; %s %.3f %.3f MWh %.3f kW\n", e.base,
            open[0], open[1], open[2], e.shaded, shaded[0], shaded[1], shaded[2]);
        EXPECT_LT(shaded[1], 0.9 * open[1]) << e.shaded;
        EXPECT_GT(shaded[1], 0.5 * open[1]) << e.shaded;
        EXPECT_GT(shaded[0], open[0]) << e.shaded;
        EXPECT_LT(shaded[2], open[2]) << e.shaded;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BestestRoad, ::testing::ValuesIn(kCases), [](const ::testing::TestParamInfo<Case>& info) {
        std::string name = fs::path(info.param.input).stem().string();
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace
