// The key-object file written from the model before a run: every component
// kind the results are kept by, read back through Tallex, and the systems
// and rates named with the same key ids the engine gives them.
#include "platform/ostrel32/Ostrel32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "tallex/Tallex.h"

#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

const fs::path kWeather = fs::path(TALVANE_WEATHER_DIR) / "USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw";

// The components (name -> key id) of a key type in the loaded key file.
std::map<std::string, int> componentsOf(int keyType)
{
    std::map<std::string, int> out;
    const int n = TLX_GetNumComponents(keyType, -1);
    for (int i = 0; i < n; ++i) {
        char name[64] = {};
        TLX_GetComponentName(keyType, -1, i, name, sizeof name);
        out[name] = -1;
    }
    // The key id of each by counting per id.
    for (auto& [name, id] : out)
        for (int k = 0; k < 20 && id < 0; ++k)
            for (int i = 0; i < TLX_GetNumComponents(keyType, k); ++i) {
                char found[64] = {};
                TLX_GetComponentName(keyType, k, i, found, sizeof found);
                if (name == found)
                    id = k;
            }
    return out;
}

class ReferenceKeyFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* f : {"reference.inp", "office-materials.inc", "user.lib"})
            fs::copy_file(fs::path(REFERENCE_DATA) / f, dir.path() / f);
        // The engine keeps its hourly cache beside the weather file.
        fs::copy_file(kWeather, dir.path() / kWeather.filename());
        TamselInitFileDirInfo(folder().c_str(), TALVANE_ENGINE_DIR, "reference.inp", 0);
        ASSERT_EQ(ReadParsekInputFile(0, 0, 0, 1, 0, nullptr), 0);
        ASSERT_EQ(WriteBDLStdFile(), 0);
        ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    }
    std::string folder() const { return dir.path().string() + "/"; }
    std::string base() const { return (dir.path() / "reference").string(); }
    int run()
    {
        const std::string weather = (dir.path() / kWeather.filename()).string();
        return Ostrel32_RunSimulation(folder().c_str(), "", "reference.inp", weather.c_str(), 1, nullptr);
    }

    talvane::testing::TempDir dir{"keyfile"};
};

TEST_F(ReferenceKeyFile, NamesEveryComponentKindTheResultsAreKeptBy)
{
    ASSERT_EQ(TamselWriteNHKFile(folder().c_str(), TALVANE_ENGINE_DIR, "reference.inp"), 1);
    ASSERT_EQ(TLX_LoadNHKData(base().c_str()), 0);
    const std::pair<int, std::set<std::string>> expected[] = {
        {2070, {"Office 1", "Lobby", "Office 2", "Conference"}},
        {2010, {"Office 1 PSZ", "Lobby PSZ", "Floor 2 VAV"}},
        {2062, {"HW Loop", "CHW Loop", "CW Loop"}},
        {2005, {"Electric Rate", "Gas Rate"}},
    };
    for (const auto& [keyType, names] : expected) {
        std::set<std::string> found;
        for (const auto& [name, id] : componentsOf(keyType))
            found.insert(name);
        EXPECT_EQ(found, names) << "key type " << keyType;
    }
    for (int keyType : {2019, 2061, 2063, 2064, 2066, 2085, 2086})
        EXPECT_GT(TLX_GetNumComponents(keyType, -1), 0) << "key type " << keyType;
    // The electric rate is kept under id 3, the gas rate under 4.
    EXPECT_EQ(componentsOf(2005), (std::map<std::string, int>{{"Electric Rate", 3}, {"Gas Rate", 4}}));
}

TEST_F(ReferenceKeyFile, RunKeepsTheModelsKeyFileAndAgreesWithTheEngine)
{
    // The engine alone names systems and rates.
    ASSERT_EQ(run(), OSTREL32_COMPLETED);
    ASSERT_EQ(TLX_LoadNHKData(base().c_str()), 0);
    const auto engineSystems = componentsOf(2010);
    const auto engineRates = componentsOf(2005);
    ASSERT_EQ(engineSystems.size(), 3u);
    EXPECT_EQ(TLX_GetNumComponents(2070, -1), -1);

    // Written from the model after the data file, the key file stays and
    // names the same systems and rates with the same ids.
    ASSERT_EQ(WriteBDLStdFile(), 0);
    ASSERT_EQ(TamselWriteNHKFile(folder().c_str(), TALVANE_ENGINE_DIR, "reference.inp"), 1);
    const std::string written = talvane::testing::readFile(base() + ".NHK");
    ASSERT_EQ(run(), OSTREL32_COMPLETED);
    EXPECT_EQ(talvane::testing::readFile(base() + ".NHK"), written);
    ASSERT_EQ(TLX_LoadNHKData(base().c_str()), 0);
    EXPECT_EQ(componentsOf(2010), engineSystems);
    EXPECT_EQ(componentsOf(2005), engineRates);
    EXPECT_EQ(TLX_GetNumComponents(2070, -1), 4);

    // An earlier run's key file is not taken for a later run's.
    ASSERT_EQ(WriteBDLStdFile(), 0);
    ASSERT_EQ(run(), OSTREL32_COMPLETED);
    ASSERT_EQ(TLX_LoadNHKData(base().c_str()), 0);
    EXPECT_EQ(TLX_GetNumComponents(2070, -1), -1);
}

TEST(KeyFile, WithoutModelOrNameWritesNothing)
{
    talvane::testing::TempDir dir{"keyfile-none"};
    const std::string folder = dir.path().string() + "/";
    EXPECT_EQ(TamselWriteNHKFile(folder.c_str(), "", ""), 0);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

} // namespace
