// The systems part of a run from the simulation data file: a space served
// by a packaged single-zone system runs its loads, then its system, and
// leaves the systems, meters and economics files beside the loads files; a
// system type the engine does not simulate fails the run naming it.
#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "BestestCases.h"
#include "Ostrel32.h"
#include "RunDriver.h"
#include "StdTestFile.h"
#include "Tallex.h"
#include "common/testing/TempDir.h"
#include "engine/EnergyMeters.h"
#include "engine/Hvac.h"

namespace ostrel32 {
namespace {

using namespace zefsim::engine;
namespace fs = std::filesystem;

std::string readText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Case 600's space with its thermostat, served by a system of the given
// type: the system block followed by its one zone-assignment block (whose
// first word is the zone block's address, the header's zone base IZ), and
// the header's assignment length (NZD) with the systems memory it adds.
zefsim::engine::testing::StdParts servedCase600(int systemType)
{
    auto parts = zefsim::engine::testing::stdPartsOf(bestest::bestestCase(false, false, bestest::Edition::y2020), 2001);
    constexpr int kNzd = 350;
    auto& header = parts.systems[8];
    auto& system = parts.systems[5];
    system[20] = systemType;
    std::vector<std::int32_t> assignment(kNzd, 0);
    assignment[0] = header[8]; // IZ
    system.insert(system.end(), assignment.begin(), assignment.end());
    parts.systems[4] = {1, std::int32_t(system.size())};
    header[5] = kNzd;
    header[10] += kNzd, header[0] += kNzd, header[11] += kNzd; // IP, LASTW, IATT
    return parts;
}

class HvacRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::copy_file(fs::path(TALVANE_WEATHER_DIR) / "725650TYCST.epw", weather);
        ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    }
    int run(const zefsim::engine::testing::StdParts& parts)
    {
        const auto bytes = parts.bytes();
        std::ofstream(files.simulationData(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return Ostrel32_RunSimulation(dir.folder().c_str(), "", "served.inp", weather.string().c_str(), 1, nullptr);
    }
    talvane::testing::TempDir dir{"hvac-road"};
    fs::path weather = dir.path() / "denver.epw";
    RunFiles files = RunFiles::fromArguments(dir.folder(), "served.inp");
};

TEST_F(HvacRoad, PackagedSystemRunsAfterTheLoadsAndItsFilesReadBack)
{
    ASSERT_EQ(run(servedCase600(int(SystemType::PSZ))), OSTREL32_COMPLETED) << readText(files.listing());
    for (const char* ext : {".lrp", ".srp", ".sin", ".erp", ".NHK"})
        EXPECT_TRUE(fs::exists(files.withExtension(ext))) << ext;
    const std::string listing = readText(files.listing());
    EXPECT_NE(listing.find("SYSTEMS AND PLANT SUMMARY"), std::string::npos) << listing;
    const std::string base = files.base.string();
    float v = 0;
    // The building's electricity: the unit's fan, compressor and heat.
    ASSERT_EQ(TLX_GetSingleResult(TALVANE_NHRLIST_DIR, base.c_str(), 2305001, &v, 1, nullptr, nullptr), 1);
    EXPECT_GT(v, 0.0f);
    // The data give no heat source (HEAT-SOURCE NONE): no heating energy, the heating unmet.
    std::array<float, 13> use{};
    ASSERT_EQ(TLX_GetSingleResult(TALVANE_NHRLIST_DIR, base.c_str(), 2305005, use.data(), 13, nullptr, nullptr), 13);
    EXPECT_EQ(use[std::size_t(EndUse::spaceHeating)], 0.0f);
    EXPECT_GT(use[std::size_t(EndUse::spaceCooling)], 0.0f);
    EXPECT_NE(listing.find("HEAT-SOURCE NONE"), std::string::npos);
    ASSERT_EQ(TLX_LoadNHKData(base.c_str()), 0);
    ASSERT_EQ(TLX_GetSingleResult(TALVANE_NHRLIST_DIR, base.c_str(), 2201001, &v, 1, "IDEAL", nullptr), 1);
    EXPECT_EQ(v, float(SystemType::PSZ));
}

TEST_F(HvacRoad, SystemTypeNotSimulatedFailsTheRunNamingIt)
{
    ASSERT_EQ(run(servedCase600(10)), OSTREL32_FAILED);
    const std::string listing = readText(files.listing());
    EXPECT_NE(listing.find("SYSTEM IDEAL of TYPE *SYS-10"), std::string::npos) << listing;
    for (const char* ext : {".lrp", ".srp", ".sin", ".erp"})
        EXPECT_FALSE(fs::exists(files.withExtension(ext))) << ext;
}

TEST_F(HvacRoad, SystemWithoutItsZoneFailsWithNoResults)
{
    auto parts = servedCase600(int(SystemType::PSZ));
    parts.systems[5][1139] = 77; // the assignment names no zone block
    ASSERT_EQ(run(parts), OSTREL32_FAILED);
    const std::string listing = readText(files.listing());
    EXPECT_NE(listing.find("serves 0 zones"), std::string::npos) << listing;
    for (const char* ext : {".lrp", ".srp", ".sin", ".erp"})
        EXPECT_FALSE(fs::exists(files.withExtension(ext))) << ext;
}

} // namespace
} // namespace ostrel32
