// The hourly results kept after a run, over a fixture of meter results: the
// energy-shape table, the Ky-Vis text packed into its archive, the calendar
// and the failures that must be reported.
#include "talvane/runs/HourlyStorage.h"

#include "common/testing/TempDir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace talvane::runs {
namespace {

namespace fs = std::filesystem;

// Splits at line feeds and cuts each line at its carriage return; without one, find gives npos and
// the whole line stays. "a\r\nb\r\n" gives "a" and "b", with no empty last line.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l.substr(0, l.find('\r')));
    return out;
}

// Meter results: every hour of EM1 code c holds c kWh, FM1 code c holds
// 1000 c (c MBtu once scaled); code 9 (refrigeration) is 0 throughout.
struct FakeResults
{
    // Counts calls, not queries: one call may ask for many meter and code pairs.
    int hourlyCalls = 0;
    std::vector<int> failingCodes;
    // The hourly function holds a pointer to this object, so the object must outlive the source.
    // It reads failingCodes at the time of the call, so a test can change the list between runs.
    HourlyResultSource source()
    {
        HourlyResultSource s;
        // Meter 0 has annual use and every other meter has none.
        s.annual = [](int meter) { return std::vector<float>(13, meter == 0 ? 1.0f : 0.0f); };
        s.hourly = [this](const std::vector<std::pair<int, int>>& queries) {
            ++hourlyCalls;
            std::vector<float> out;
            for (const auto& [meter, code] : queries) {
                // One failing code empties the whole answer, including values already gathered for
                // earlier queries, so a caller that batches queries loses the batch.
                if (std::find(failingCodes.begin(), failingCodes.end(), code) != failingCodes.end())
                    return std::vector<float>{};
                const float v = code == 9 ? 0.0f : float(code) * (meter == 0 ? 1.0f : 1000.0f);
                // A year of 365 days of 24 hours is 8760 values; the queries' years follow one
                // another in the order asked.
                out.insert(out.end(), 8760, v);
            }
            return out;
        };
        return s;
    }
};

// Google Test builds a new fixture for each test, so each starts with an empty folder, no messages
// and no failing codes.
class HourlyStorage : public ::testing::Test
{
protected:
    // Messages add up over calls; a test that stores more than once has to clear them in between.
    KyVisCounts store(int flags, const HourlyModelData& model)
    {
        return StoreHourlyResults(
            flags, base(), model, results.source(), [this](const std::string& m) { messages.push_back(m); });
    }
    // A path without an extension: the storage appends ".csv" or " - Ky-Vis.zip" to it.
    std::string base() const { return (dir.path() / "Office - Baseline Design").string(); }
    // A year of 365 days with no derived equipment, holidays or tags set; the tests add what they
    // need.
    static HourlyModelData plainModel()
    {
        HourlyModelData m;
        m.runYear = 2023;
        return m;
    }
    talvane::testing::TempDir dir{"hourly"};
    FakeResults results;
    std::vector<std::string> messages;
};

TEST_F(HourlyStorage, NoFlagsReadsAndWritesNothing)
{
    store(0, plainModel());
    EXPECT_EQ(results.hourlyCalls, 0);
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_TRUE(messages.empty());
}

TEST_F(HourlyStorage, WithoutSpacesMiscIsTheWholeMeterAndEveryEndUseHasItsYear)
{
    store(kHourlyEnergyShapeCsv, plainModel());
    ASSERT_TRUE(messages.empty()) << messages.front();
    const auto rows = lines(talvane::testing::readFile(base() + ".csv"));
    // Eleven end uses follow one another, each with a row per day, so the row of end use u on day
    // d, both from 0, is u * 365 + d.
    ASSERT_EQ(rows.size(), 11u * 365u);
    // Cooling: codes 5 + 6 = 11 kWh an hour, gas (5 + 6) MBtu.
    EXPECT_EQ(rows[0],
        "2023,1,1,Cool, 264.000, 11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,"
        "11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000, 264.000, "
        "11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,"
        "11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000,11.000");
    EXPECT_EQ(rows[364].substr(0, 16), "2023,12,31,Cool,");
    // Misc: the whole meter variable 3; office equipment and cooking 0.
    EXPECT_EQ(rows[2 * 365].substr(0, 30), "2023,1,1,Misc, 72.000, 3.000,3");
    EXPECT_EQ(rows[3 * 365].substr(0, 30), "2023,1,1,OffEq, 0.000, 0.000,0");
    EXPECT_EQ(rows[7 * 365].substr(0, 29), "2023,1,1,Cook, 0.000, 0.000,0");
}

// The equipment of 2 kWh at fraction 1 is taken out of the Misc meter's 3 kWh and shown as OffEq.
// A single week serves both January and July.
TEST_F(HourlyStorage, DerivedUsesFollowTheSchedulesShiftedAnHourInSummerTime)
{
    HourlyModelData m = plainModel();
    m.officeElectric = 2.0;
    HourlySchedule::Week week;
    // The array counts hours from 0, so index 8 is the hour from 8 to 9.
    for (auto& day : week.days)
        day[8] = 1.0; // hour 9 only
    m.officeSchedule.weeks = {week};
    store(kHourlyEnergyShapeCsv, m);
    const auto rows = lines(talvane::testing::readFile(base() + ".csv"));
    // Reads comma-separated field f of a row, counted from 0. Field 4 is the electricity total, so
    // hour h is field 4 + h; stod skips the blank before a number.
    const auto field = [&](int row, int f) {
        std::istringstream in(rows[std::size_t(row)]);
        std::string s;
        for (int i = 0; i <= f; ++i)
            std::getline(in, s, ',');
        return std::stod(s);
    };
    // First rows of the two blocks. January 10 is 9 rows further on; July 10 is day 191 of the
    // year, so 190 rows.
    const int office = 3 * 365, misc = 2 * 365;
    // January 10: hour 9 (field 4 + 9) carries the equipment; Misc keeps the rest.
    EXPECT_EQ(field(office + 9, 4 + 9), 2.0);
    EXPECT_EQ(field(misc + 9, 4 + 9), 1.0);
    // July 10 in summer time: hour 8 takes hour 9's fraction.
    EXPECT_EQ(field(office + 190, 4 + 8), 2.0);
    // Hour 9 now takes the fraction of hour 10, which is 0.
    EXPECT_EQ(field(office + 190, 4 + 9), 0.0);
}

TEST_F(HourlyStorage, KyVisAloneLeavesOnlyTheArchiveAndSkipsEmptySites)
{
    HourlyModelData m = plainModel();
    // The tag with an empty text must leave no line at all, which the check of consecutive lines
    // at the end shows.
    m.siteTags = {{"KyVisName", "Office"}, {"Sector", ""}};
    const KyVisCounts counts = store(kHourlyKyVis, m);
    ASSERT_TRUE(messages.empty()) << messages.front();
    EXPECT_FALSE(fs::exists(base() + " - Ky-Vis.txt"));
    EXPECT_FALSE(fs::exists(base() + ".csv"));
    const std::string zipName = base() + " - Ky-Vis.zip";
    ASSERT_TRUE(fs::exists(zipName));

    int error = 0;
    zip_t* zip = zip_open(zipName.c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(zip_get_num_entries(zip, 0), 1);
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(zip, 0, 0, &st), 0);
    // The entry carries the file name alone, without the folder.
    EXPECT_STREQ(st.name, "Office - Baseline Design - Ky-Vis.txt");
    std::string text(st.size, '\0');
    zip_file_t* f = zip_fopen_index(zip, 0, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(zip_fread(f, text.data(), st.size), zip_int64_t(st.size));
    zip_fclose(f);
    zip_close(zip);

    const auto all = lines(text);
    EXPECT_EQ(all.front(), "<SIM_EXPORT>");
    EXPECT_EQ(all.back(), "</SIM_EXPORT>");
    // The record count takes in every line of the text, the opening and closing SIM_EXPORT lines
    // too.
    EXPECT_EQ(counts.records, int(all.size()));
    // Electricity sites of every end use but refrigeration (0) and the
    // derived office equipment and cooking (0), then the gas sites.
    std::vector<std::string> sites;
    // The bound keeps the two lines read after a SITE tag inside the text.
    for (std::size_t i = 0; i + 2 < all.size(); ++i)
        if (all[i] == "<SITE>")
            sites.push_back(all[i + 1] + " " + all[i + 2]);
    const std::vector<std::string> expected = {
        "<END_USE>Cool</END_USE> <FUEL_TYPE>Electricity</FUEL_TYPE>",
        "<END_USE>Heat</END_USE> <FUEL_TYPE>Electricity</FUEL_TYPE>",
        "<END_USE>Misc</END_USE> <FUEL_TYPE>Electricity</FUEL_TYPE>",
        "<END_USE>InsLt</END_USE> <FUEL_TYPE>Electricity</FUEL_TYPE>",
        "<END_USE>Ext</END_USE> <FUEL_TYPE>Electricity</FUEL_TYPE>",
        "<END_USE>HtWtr</END_USE> <FUEL_TYPE>Electricity</FUEL_TYPE>",
        "<END_USE>VtAux</END_USE> <FUEL_TYPE>Electricity</FUEL_TYPE>",
        "<END_USE>Total</END_USE> <FUEL_TYPE>Electricity</FUEL_TYPE>",
        "<END_USE>Cool</END_USE> <FUEL_TYPE>Natural Gas</FUEL_TYPE>",
        "<END_USE>Heat</END_USE> <FUEL_TYPE>Natural Gas</FUEL_TYPE>",
        "<END_USE>Misc</END_USE> <FUEL_TYPE>Natural Gas</FUEL_TYPE>",
        "<END_USE>InsLt</END_USE> <FUEL_TYPE>Natural Gas</FUEL_TYPE>",
        "<END_USE>Ext</END_USE> <FUEL_TYPE>Natural Gas</FUEL_TYPE>",
        "<END_USE>HtWtr</END_USE> <FUEL_TYPE>Natural Gas</FUEL_TYPE>",
        "<END_USE>VtAux</END_USE> <FUEL_TYPE>Natural Gas</FUEL_TYPE>",
        "<END_USE>Total</END_USE> <FUEL_TYPE>Natural Gas</FUEL_TYPE>",
    };
    EXPECT_EQ(sites, expected);
    // Eleven end uses less the three that are 0 make 8 sites for each of the two fuels.
    EXPECT_EQ(counts.sites, 16);
    // The counts of the last store are also kept for later callers and must agree with those it
    // returned.
    int keptSites = 0, keptRecords = 0;
    GetKyVisCounts(&keptSites, &keptRecords);
    EXPECT_EQ(keptSites, 16);
    EXPECT_EQ(keptRecords, counts.records);
    // The site's tags: a given text only, then the fuels from the totals.
    const auto at = std::find(all.begin(), all.end(), "<ANNUAL_USAGE>96360</ANNUAL_USAGE>");
    // 96360 is cooling's 11 kWh over 8760 hours, and find stops at the first such site. The
    // assertion guards the reads past this line below.
    ASSERT_NE(at, all.end());
    EXPECT_EQ(*(at + 1), "<NAME>Office</NAME>");
    EXPECT_EQ(*(at + 2), "<HEATING_FUEL>1</HEATING_FUEL>");
    EXPECT_EQ(*(at + 3), "<COOLING_FUEL>1</COOLING_FUEL>");
    EXPECT_EQ(*(at + 4), "<DAYS>");
}

// The first three cases stop the storage before any file is written; in the last one only Ext is
// dropped and both files still appear. Each must give exactly one message.
TEST_F(HourlyStorage, FailuresAreReportedAndWriteNothingOrSkipOnlyTheirEndUse)
{
    struct Case
    {
        const char* what;
        int year;
        std::string failure;
        std::vector<int> failingCodes;
        std::string message;
        bool written;
    };
    const Case cases[] = {
        {"run year", 1899, "", {}, "StoreHourlyResults() Error:  Unable to retrieve Run Year.", false},
        {"meter variable 3", 2023, "", {3}, "Error retrieving Misc Hourly data.", false},
        {"space with AREA 0", 2023, "SPACE \"Office 1\": AREA is not above 0.", {},
            "The hourly results were not stored: SPACE \"Office 1\": AREA is not above 0.", false},
        {"one end use", 2023, "", {12}, "Error retrieving hourly Ext results.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one fixture, so files and messages of the case before must go first.
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        messages.clear();
        results.failingCodes = c.failingCodes;
        HourlyModelData m = plainModel();
        m.runYear = c.year;
        m.failure = c.failure;
        const KyVisCounts counts = store(kHourlyEnergyShapeCsv | kHourlyKyVis, m);
        // The start value of -1 shows whether the call fills it in, and a null pointer leaves out
        // the count not wanted. A failed store must not leave the sites of an earlier one
        // standing.
        int sites = -1;
        GetKyVisCounts(&sites, nullptr);
        EXPECT_EQ(sites, counts.sites);
        EXPECT_EQ(sites > 0, c.written);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message);
        EXPECT_EQ(fs::exists(base() + ".csv"), c.written);
        EXPECT_EQ(fs::exists(base() + " - Ky-Vis.zip"), c.written);
        if (c.written) {
            // The failed end use has no rows at all rather than rows of zeros, so ten blocks
            // remain.
            EXPECT_EQ(lines(talvane::testing::readFile(base() + ".csv")).size(), 10u * 365u);
        }
    }
}

TEST(HourlyCalendar, SummerTimeAndHolidays)
{
    // 2007: April 1 is a Sunday, the last Sunday of October the 28th (day 301).
    EXPECT_EQ(DaylightSavingDays(2007), std::make_pair(91, 301));
    // April 2 is day 31 + 28 + 31 + 2 = 92, and October 29 is day 273 + 29 = 302.
    EXPECT_EQ(DaylightSavingDays(2023), std::make_pair(92, 302));

    // 2023: January 1 a Sunday (observed Monday the 2nd), July 4 a Tuesday,
    // November 11 a Saturday (observed Friday the 10th), Thanksgiving the 23rd.
    const auto official = ExportDayTypes(2023, 2, {});
    // The second argument chooses the holidays: 0 none, 2 the official ones, 3 those listed. Day
    // types run from 0 for Monday to 6 for Sunday, and 7 marks a holiday.
    const auto none = ExportDayTypes(2023, 0, {});
    EXPECT_EQ(none[0], 6);
    EXPECT_EQ(none[1], 0);
    // Days of the year counted from 1: 51 is February 20, 149 May 29, 247 September 4, 282 October
    // 9 and 359 December 25. The loop tests every day, so a holiday too many fails as well as one
    // missing.
    const int holidays[] = {2, 51, 149, 185, 247, 282, 314, 327, 359};
    for (int d = 1; d <= 365; ++d) {
        const bool holiday = std::find(std::begin(holidays), std::end(holidays), d) != std::end(holidays);
        EXPECT_EQ(official[std::size_t(d - 1)] == 7, holiday) << "day " << d;
    }
    // Listed dates: out-of-range entries mark nothing.
    const auto listed = ExportDayTypes(2023, 3, {{3, 17}, {13, 1}, {2, 30}});
    // Only March 17 counts: there is no month 13, and February 30 must not run over into March.
    // Its index from 0 is 31 + 28 + 16 = 75.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), 7), 1);
    EXPECT_EQ(listed[31 + 28 + 16], 7);
}

} // namespace
} // namespace talvane::runs
