// The hourly results storage after a real run of the reference office: the
// model read through the component model, the meters through the result
// catalogue, and the energy-shape table's totals against the annual results.
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/ostrel32/Ostrel32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "tallex/Tallex.h"
#include "talvane/runs/HourlyModelReader.h"

#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace talvane::runs {
namespace {

namespace fs = std::filesystem;

const fs::path kWeather = fs::path(TALVANE_WEATHER_DIR) / "USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw";

class ReferenceRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* f : {"reference.inp", "office-materials.inc", "user.lib"})
            fs::copy_file(fs::path(REFERENCE_DATA) / f, dir.path() / f);
        fs::copy_file(kWeather, dir.path() / kWeather.filename());
    }
    // Reads the input (changed by edit first) and, when run, simulates it.
    void read(const std::function<std::string(std::string)>& edit = nullptr)
    {
        if (edit) {
            const std::string text = edit(talvane::testing::readFile(dir.path() / "reference.inp"));
            std::ofstream(dir.path() / "reference.inp", std::ios::binary) << text;
        }
        TamselInitFileDirInfo(folder().c_str(), TALVANE_ENGINE_DIR, "reference.inp", 0);
        ASSERT_EQ(ReadParsekInputFile(0, 0, 0, 1, 0, nullptr), 0);
        Modax_SetBlockSource(&GetBDLStruct);
        ASSERT_EQ(Modax32_Init(""), 1);
    }
    void run()
    {
        ASSERT_EQ(WriteBDLStdFile(), 0);
        ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
        const std::string weather = (dir.path() / kWeather.filename()).string();
        ASSERT_EQ(Ostrel32_RunSimulation(folder().c_str(), "", "reference.inp", weather.c_str(), 1, nullptr),
            OSTREL32_COMPLETED);
    }
    std::string folder() const { return dir.path().string() + "/"; }
    std::string base() const { return (dir.path() / "reference").string(); }
    KyVisCounts store(int flags)
    {
        return StoreHourlyResults(flags, base(), ReadHourlyModelData({}), TallexHourlyResults(TALVANE_DATA_DIR, base()),
            [this](const std::string& m) { messages.push_back(m); });
    }

    talvane::testing::TempDir dir{"hourly-run"};
    std::vector<std::string> messages;
};

TEST_F(ReferenceRun, TheTableSumsToTheAnnualResults)
{
    read();
    run();
    const HourlyModelData model = ReadHourlyModelData({});
    EXPECT_EQ(model.runYear, 2025);
    EXPECT_EQ(model.failure, "");
    // The equipment is the spaces' general equipment: no office equipment or cooking of their own.
    EXPECT_EQ(model.officeElectric, 0.0);
    EXPECT_EQ(model.cookingGas, 0.0);

    const KyVisCounts counts = store(kHourlyEnergyShapeCsv | kHourlyKyVis);
    ASSERT_TRUE(messages.empty()) << messages.front();
    EXPECT_GT(counts.sites, 0);
    EXPECT_TRUE(fs::exists(base() + " - Ky-Vis.zip"));

    // The "Total" rows' electricity against the annual whole-building total.
    std::istringstream in(talvane::testing::readFile(base() + ".csv"));
    double total = 0;
    int rows = 0;
    for (std::string line; std::getline(in, line); ++rows)
        if (line.find(",Total,") != std::string::npos)
            total += std::stod(line.substr(line.find(",Total,") + 7));
    EXPECT_EQ(rows, 11 * 365);
    float annual[13] = {};
    ASSERT_EQ(TLX_GetSingleResult(TALVANE_DATA_DIR, base().c_str(), 2305005, annual, 13, "", ""), 13);
    EXPECT_NEAR(total, annual[12], 0.01 * annual[12]);
}

} // namespace
} // namespace talvane::runs
