// The reference office with an open partition between the lobby and Office
// 1, each on its own packaged unit and the lobby humid: the run settles the
// two zones' air over passes of those units. Through the driver each pass
// reports its days in the systems' phase, and a stop asked on a day of a
// pass ends the run with its listing alone.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Ostrel32.h"
#include "RoadSupport.h"
#include "TestSupport.h"
#include "common/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace talvane::road;

struct Report
{
    int phase, dayKind, month, day, year;
};
std::vector<Report> g_reports;
int g_stopAtSystemsDay = 0; // the systems' report to answer with a stop (0: none)

int record(int phase, int dayKind, int month, int day, int year)
{
    g_reports.push_back({phase, dayKind, month, day, year});
    if (phase != 2 || g_stopAtSystemsDay == 0)
        return 0;
    return std::ranges::count(g_reports, 2, &Report::phase) == g_stopAtSystemsDay ? 1 : 0;
}

TEST(SettlingProgressRoad, ThePassesReportTheirDaysAndAStopOnOneEndsTheRun)
{
    talvane::testing::TempDir dir("settling-progress");
    std::string text = copyReference(dir.path());
    replaceOnce(text, "   NEXT-TO      = \"Office 1\"\n   CONSTRUCTION = \"Partition Cons\"",
        "   NEXT-TO      = \"Office 1\"\n   INT-WALL-TYPE = AIR\n   CONSTRUCTION = \"Open Cons\"");
    replaceOnce(text, "\"Window Glass\" = GLASS-TYPE",
        "\"Open Cons\" = CONSTRUCTION\n   TYPE = U-VALUE\n   U-VALUE = 1.0 ..\n\"Window Glass\" = GLASS-TYPE");
    replaceOnce(text, "   AREA/PERSON  = 100 ..", "   AREA/PERSON  = 100\n   PEOPLE-HG-LAT = 1500 ..");
    std::ofstream(dir.path() / "open.inp", std::ios::binary) << text;
    ASSERT_FALSE(readBdl(dir.path(), "open.inp").empty());
    fs::copy_file(kWeather, dir.path() / kWeather.filename(), fs::copy_options::overwrite_existing);
    ASSERT_EQ(Ostrel32_InitByName("ZEFSim32.dll"), 1);
    const auto run = [&] {
        return Ostrel32_RunSimulation((dir.path().string() + "/").c_str(), "", "open.inp",
            (dir.path() / kWeather.filename()).string().c_str(), 1, &record);
    };

    // A stop on a day of the second pass: the run ends there, stopped, with
    // its listing and no results.
    g_reports.clear();
    g_stopAtSystemsDay = 365 + 40;
    EXPECT_EQ(run(), OSTREL32_ABORTED);
    EXPECT_EQ(std::ranges::count(g_reports, 2, &Report::phase), 365 + 40);
    EXPECT_EQ(g_reports.back().phase, 0);
    EXPECT_TRUE(fs::exists(dir.path() / "open.SIM"));
    for (const char* ext : {".lrp", ".srp", ".erp", ".sin", ".NHK", ".bin"})
        EXPECT_FALSE(fs::exists(dir.path() / (std::string("open") + ext))) << ext;

    g_reports.clear();
    g_stopAtSystemsDay = 0;
    ASSERT_EQ(run(), OSTREL32_COMPLETED) << talvane::testing::readFile(dir.path() / "open.SIM").substr(0, 4000);
    // Run whole: each pass and the results' year go once through the year's
    // dates, in order; at least two passes come before the results' year.
    std::vector<Report> systems;
    std::ranges::copy_if(g_reports, std::back_inserter(systems), [](const Report& r) { return r.phase == 2; });
    ASSERT_GE(systems.size(), 3 * 365u);
    ASSERT_EQ(systems.size() % 365, 0u);
    for (std::size_t k = 0; k < systems.size(); ++k) {
        const Report &r = systems[k], &first = systems[k % 365];
        ASSERT_EQ(std::tie(r.month, r.day, r.dayKind), std::tie(first.month, first.day, first.dayKind)) << k;
    }
    EXPECT_EQ(systems.front().month, 1);
    EXPECT_EQ(systems.front().day, 1);
    std::printf("the systems' year reported %zu times (passes and the results' year)\n", systems.size() / 365);
}

} // namespace
