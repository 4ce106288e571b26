/*
 * Runs hourly queries on files whose values are computed by formula, so that a test can work out
 * an expected sum, extreme or peak hour by itself. The fixture puts a catalogue and a systems file
 * of 2001 in a scratch folder, and its query method passes one series and an optional filter or
 * second key to getHourlyResult. Results go into the shared values buffer, which the next query
 * overwrites, so a test that compares two queries has to copy the first. Other tests cover the
 * rebuilt index, filter files, failure codes and packed weather files.
 */
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstring>

#include <gtest/gtest.h>

#include "Calendar.h"
#include "HourlyFilter.h"
#include "ResultFileWriter.h"
#include "TestSupport.h"

namespace tallex {
namespace {

using test::ScratchDir;
using test::TestContext;
using test::writeText;

constexpr int kYear = 2001; // 1 January 2001 is a Monday
constexpr float kMiss = TLX_MISSING_VALUE;
// 181 days precede July in a common year and 14 more lead to the 15th: 195 * 24 + 14 = 4694.
constexpr int kSpikeHour = (181 + 14) * 24 + 14; // 15 July, 14:00

// Electric meter: positive, with one zero and one spike; heating: its negative; gas: the hour index.
float electric(int h)
{
    if (h == 3)
        return 0.0f;
    if (h == kSpikeHour)
        return 999.0f;
    // Values climb through the day and are scaled by 1 to 5 in a five-day cycle, out of step with
    // the week. A plain day sums to 300 times its factor, and the highest plain value is 24 * 5 =
    // 120, well below the spike.
    return static_cast<float>((h % 24) + 1) * static_cast<float>(1 + (h / 24) % 5);
}
float heating(int h) { return -electric(h); }
// The value names its own hour, so a shifted result shows at once; floats hold whole numbers of
// this size exactly.
float gas(int h) { return static_cast<float>(h); }

std::pair<int, int> monthDayOf(int h)
{
    int month = monthOfHour(h);
    return {month, h / 24 - daysBeforeMonth(month, false) + 1};
}

// An hourly systems file of 2001; hours of `skipDay` are left out.
void writeHourlyFile(const std::string& path, int skipDay = -1, int headerYear = kYear)
{
    // The header year is separate from the year of the hour records, so that a test can spoil the
    // header alone.
    zefsim::HourlyFileWriter w(headerYear);
    w.addBlock({{"EM1", 2085, {1, 20}}});
    w.addBlock({{"FM1", 2086, {3}}});
    for (int h = 0; h < kHoursPerYear; ++h) {
        if (h / 24 == skipDay)
            continue;
        auto [month, day] = monthDayOf(h);
        // The order must follow the blocks declared above: codes 1 and 20 of EM1, then code 3 of
        // FM1.
        float values[] = {electric(h), heating(h), gas(h)};
        w.addHour(kYear, month, day, h % 24 + 1, values);
    }
    ASSERT_TRUE(w.write(path));
}

HourlyFilterType filter(int span, int interval)
{
    // Clearing sets the first hours to 0. With the last hours at 23 and the day flags on, the
    // windows cover the whole day until a test narrows them.
    HourlyFilterType f{};
    f.Version = 1;
    f.SpanType = span;
    f.IntervalType = interval;
    for (int d = 0; d < 8; ++d)
        f.PeakDays[d] = f.StatDays[d] = f.ExtremeDays[d] = 1;
    f.PeakLastHour = f.StatLastHour = f.ExtremeLastHour = 23;
    return f;
}

struct HourlyFixture : ::testing::Test
{
    // dir must be declared before base and folder, whose initialisers use it; members are built in
    // the order of declaration.
    ScratchDir dir;
    TestContext ctx;
    std::string base = dir.file("run");
    std::string folder = dir.folder();
    std::vector<float> values = std::vector<float>(3 * 8760);

    void SetUp() override
    {
        std::filesystem::copy_file(std::string(TALLEX_PROGRAM_DIR) + "/NHRList.txt", dir.path() / "NHRList.txt");
        writeHourlyFile(base + ".sin");
    }
    int query(int code, int max, const HourlyFilterType* f = nullptr, HourlyKeyType* second = nullptr,
        const char* name = "EM1", int key = 2085)
    {
        // A null f with the last member false means no filter at all, which gives the plain year.
        HourlyFilterSource source{f, nullptr, false};
        return getHourlyResult(
            ctx, folder.c_str(), base.c_str(), 4, values.data(), max, {{key, code, name}}, source, second, true);
    }
};

TEST_F(HourlyFixture, DefaultFilterGivesTheYearWithGapsMissing)
{
    writeHourlyFile(base + ".sin", 99);
    ASSERT_EQ(query(1, 8760), 8760);
    EXPECT_EQ(values[0], electric(0));
    EXPECT_EQ(values[8759], electric(8759));
    for (int h = 99 * 24; h < 100 * 24; ++h)
        ASSERT_EQ(values[h], kMiss) << h;
    EXPECT_EQ(values[100 * 24], electric(100 * 24));
    // A variable the file does not hold is missing, not zero.
    ASSERT_EQ(query(7, 8760), 8760);
    EXPECT_EQ(values[0], kMiss);
    ASSERT_EQ(query(1, 8760, nullptr, nullptr, "EM2"), 8760);
    EXPECT_EQ(values[5000], kMiss);
}

TEST_F(HourlyFixture, WholeFileNamesEndingInEinAreHourlyFiles)
{
    std::filesystem::copy_file(base + ".sin", dir.path() / "RUN.EIN");
    std::string path = dir.file("RUN.EIN");
    // 5 takes the path as the full file name, while 4 adds .sin to a base path.
    ASSERT_EQ(getHourlyResult(
                  ctx, folder.c_str(), path.c_str(), 5, values.data(), 8760, {{2086, 3, "FM1"}}, {}, nullptr, true),
        8760);
    EXPECT_EQ(values[4000], gas(4000));
}

TEST_F(HourlyFixture, MultipleQueriesComeOneYearAfterAnother)
{
    // The order differs from that of the file, where FM1 comes last, so the results must follow
    // the queries. Query i starts at i * 8760.
    MultHourlyResultsType qs[3] = {{2085, 1, -1, "EM1"}, {2086, 3, -1, "FM1"}, {2085, 20, -1, "EM1"}};
    std::vector<HourlyQueryIn> in;
    for (auto& q : qs)
        in.push_back({q.ItemKey, q.VariableCode, q.Name});
    ASSERT_EQ(getHourlyResult(ctx, folder.c_str(), base.c_str(), 4, values.data(), 3 * 8760, in, {}, nullptr, false),
        3 * 8760);
    EXPECT_EQ(values[10], electric(10));
    EXPECT_EQ(values[8760 + 10], gas(10));
    EXPECT_EQ(values[2 * 8760 + 10], heating(10));
}

// The file's index is kept between queries and made again when the file's
// size or modification time changes: a rewrite of another size, and a value
// changed in place under a later time, both show at the next query.
TEST_F(HourlyFixture, ChangedFileIsIndexedAgain)
{
    ASSERT_EQ(query(1, 8760), 8760);
    ASSERT_EQ(query(3, 8760, nullptr, nullptr, "FM1", 2086), 8760);
    EXPECT_EQ(values[4000], gas(4000));
    EXPECT_EQ(ctx.hourlyFiles.indexings(), 1);

    writeHourlyFile(base + ".sin", 5);
    ASSERT_EQ(query(1, 8760), 8760);
    EXPECT_EQ(ctx.hourlyFiles.indexings(), 2);
    EXPECT_EQ(values[5 * 24], kMiss);
    EXPECT_EQ(values[6 * 24], electric(6 * 24));

    // Same size: the first hour's electric value is rewritten in place.
    writeHourlyFile(base + ".sin");
    ASSERT_EQ(query(1, 8760), 8760);
    const auto before = std::filesystem::last_write_time(base + ".sin");
    std::string bytes = talvane::testing::readFile(base + ".sin");
    const float old = electric(0);
    const float now = 1234.5f;
    // electric(0) is 1.0, and the first match of its four bytes is taken for hour 0. The check on
    // values[0] below fails if those bytes turned up earlier in the file.
    const auto at = bytes.find(std::string(reinterpret_cast<const char*>(&old), 4));
    ASSERT_NE(at, std::string::npos);
    std::memcpy(bytes.data() + at, &now, 4);
    talvane::testing::writeFile(base + ".sin", bytes);
    // A whole second is added because the rewrite keeps the size and could fall within the
    // resolution of the file's time.
    std::filesystem::last_write_time(base + ".sin", before + std::chrono::seconds(1));
    ASSERT_EQ(query(1, 8760), 8760);
    EXPECT_EQ(values[0], now);
    EXPECT_EQ(ctx.hourlyFiles.indexings(), 4);
}

TEST_F(HourlyFixture, FailuresGiveTheirCodes)
{
    // 3 selects the .lin file. Its header year 1899 lies before the calendar, so it is refused
    // although its hours are those of 2001.
    writeHourlyFile(base + ".lin", -1, 1899);
    HourlyFilterSource none;
    EXPECT_EQ(getHourlyResult(
                  ctx, folder.c_str(), base.c_str(), 3, values.data(), 8760, {{2085, 1, "EM1"}}, none, nullptr, true),
        TLX_ERR_READ);
    EXPECT_EQ(getHourlyResult(ctx, folder.c_str(), dir.file("absent").c_str(), 4, values.data(), 8760,
                  {{2085, 1, "EM1"}}, none, nullptr, true),
        TLX_ERR_NO_FILE);
    // Cut short: the end record is gone.
    auto size = std::filesystem::file_size(base + ".sin");
    std::filesystem::resize_file(base + ".sin", size - 10);
    EXPECT_EQ(query(1, 8760), TLX_ERR_READ);
    // A failed query still fills in the marker, so the zeros the buffer began with do not pass for
    // data.
    EXPECT_EQ(values[0], kMiss);
}

TEST_F(HourlyFixture, JulyDailySumsAndDaytimeAverages)
{
    HourlyFilterType f = filter(2, 4);
    f.CalendarSpan = 1;
    // StartMonth counts from 0, so 6 is July, while daysBeforeMonth counts from 1. The call
    // returns the 40 slots asked for, not the 31 days filled. On 1 July the factor is 1 + 181 % 5
    // = 2 and the sum 600.
    f.StartMonth = 6;
    f.StatSelect = 7;
    ASSERT_EQ(query(1, 40, &f), 40);
    int july = daysBeforeMonth(7, false);
    for (int d = 0; d < 31; ++d) {
        double sum = 0;
        for (int k = 0; k < 24; ++k)
            sum += electric((july + d) * 24 + k);
        EXPECT_NEAR(values[d], sum, 1e-3) << d;
    }
    EXPECT_EQ(values[31], kMiss);

    f.StatSelect = 8;
    f.StatFirstHour = 8;
    // Both hours are included, so ten values are averaged: on 1 July 9 to 18 times 2, which gives
    // 27.
    f.StatLastHour = 17;
    ASSERT_EQ(query(1, 31, &f), 31);
    for (int d = 0; d < 31; ++d) {
        double sum = 0;
        for (int k = 8; k <= 17; ++k)
            sum += electric((july + d) * 24 + k);
        EXPECT_NEAR(values[d], sum / 10, 1e-3) << d;
    }
}

TEST_F(HourlyFixture, LargestDailySumOfEachMonth)
{
    HourlyFilterType f = filter(0, 2);
    f.StatSelect = 7;
    // Days are summed before the largest is picked. The spike day sums to only 300 - 15 + 999 =
    // 1284, so July gives 1500 from a day with factor 5.
    f.ExtremeSelect = 2;
    ASSERT_EQ(query(1, 12, &f), 12);
    for (int m = 1; m <= 12; ++m) {
        double best = 0;
        for (int d = daysBeforeMonth(m, false); d < daysBeforeMonth(m + 1, false); ++d) {
            double sum = 0;
            for (int k = 0; k < 24; ++k)
                sum += electric(d * 24 + k);
            best = std::max(best, sum);
        }
        EXPECT_NEAR(values[m - 1], best, 1e-3) << m;
    }
}

// The level-C minimum of single hours starts at 0: all-positive data
// stores nothing (the slots keep the missing-data marker), negative
// (heating) values give the lowest hour.
TEST_F(HourlyFixture, DailyMinimumHourTakesOnlyValuesBelowZero)
{
    HourlyFilterType f = filter(0, 4);
    f.StatSelect = 2;
    f.ExtremeSelect = 1;
    ASSERT_EQ(query(20, 365, &f), 365);
    for (int d = 0; d < 365; ++d) {
        double best = 0;
        for (int k = 0; k < 24; ++k)
            best = std::min<double>(best, heating(d * 24 + k));
        ASSERT_LT(best, 0) << d;
        ASSERT_NEAR(values[d], best, 1e-3) << "day " << d;
    }
    // values still holds the heating results, so finding the marker shows that the slots were
    // reset.
    ASSERT_EQ(query(1, 365, &f), 365);
    EXPECT_TRUE(std::all_of(values.begin(), values.begin() + 365, [](float v) { return v == kMiss; }));
}

TEST_F(HourlyFixture, DayOfTheSummerPeak)
{
    HourlyFilterType f = filter(4, 5);
    // Months and days both count from 0: 5 and 0 are 1 June, 7 and 30 are 31 August.
    f.RangeStartMonth = 5;
    f.RangeStartDay = 0;
    f.RangeEndMonth = 7;
    f.RangeEndDay = 30;
    f.PeakSelect = 0;
    ASSERT_EQ(query(1, 24, &f), 24);
    int day = kSpikeHour / 24;
    for (int k = 0; k < 24; ++k)
        EXPECT_EQ(values[k], electric(day * 24 + k)) << k;
}

TEST_F(HourlyFixture, WeeksStartOnTheWeekStartDay)
{
    HourlyFilterType f = filter(0, 3);
    f.StatSelect = 11; // weekly sums
    f.WeekStartDay = 0; // Sunday; 1 January 2001 is a Monday
    ASSERT_EQ(query(1, 60, &f), 60);
    auto sum = [](int from, int to) {
        double s = 0;
        for (int h = from; h < to; ++h)
            s += electric(h);
        return s;
    };
    EXPECT_NEAR(values[0], sum(0, 144), 1e-2); // Monday to Saturday
    EXPECT_NEAR(values[1], sum(144, 312), 1e-2);
    EXPECT_NEAR(values[2], sum(312, 480), 1e-2);
    EXPECT_EQ(values[53], kMiss); // 6 days + 51 weeks + 2 days fill 53 slots
    // 6 + 51 * 7 = 363 days are used up, which leaves 30 and 31 December, hours 8712 to 8759, for
    // the last slot.
    EXPECT_NEAR(values[52], sum(144 + 51 * 168, 8760), 1e-2);
}

TEST_F(HourlyFixture, CoincidentValuesAtTheSecondKeysDailyMaximum)
{
    HourlyFilterType f = filter(0, 4);
    f.StatSelect = 1;
    f.ExtremeSelect = 0;
    HourlyKeyType second{2085, 1, -1, "EM1"};
    ASSERT_EQ(query(3, 365, &f, &second, "FM1", 2086), 365);
    EXPECT_EQ(second.Status, 0);
    // gas gives back its hour, so the result names the peak hour: 24 * d + 23 on plain days, 4694
    // on the spike day.
    for (int d = 0; d < 365; ++d) {
        int peak = d * 24;
        for (int k = 1; k < 24; ++k)
            if (electric(d * 24 + k) > electric(peak))
                peak = d * 24 + k;
        ASSERT_EQ(values[d], gas(peak)) << d;
    }
}

TEST_F(HourlyFixture, FilterFileRoundTripAndFailures)
{
    HourlyFilterType f = filter(2, 4);
    f.CalendarSpan = 1;
    f.StartMonth = 6;
    f.StatSelect = 8;
    f.StatFirstHour = 8;
    f.StatLastHour = 17;
    f.WeekStartDay = 1;
    std::strcpy(f.Name, "July \"daytime\" averages");
    std::string path = dir.file("july.flt");
    ASSERT_TRUE(writeHourlyFilterFile(path, f));
    HourlyFilterType back = defaultHourlyFilter();
    ASSERT_TRUE(readHourlyFilterFile(path, back));
    // Whole records are compared, so the bytes of Name after its closing zero count too.
    EXPECT_EQ(std::memcmp(&back, &f, sizeof f), 0);
    EXPECT_EQ(formatHourlyFilter(back), formatHourlyFilter(f));

    std::vector<float> byRecord(31);
    ASSERT_EQ(query(1, 31, &f), 31);
    std::copy_n(values.begin(), 31, byRecord.begin());
    HourlyFilterSource file{nullptr, path.c_str(), true};
    ASSERT_EQ(getHourlyResult(
                  ctx, folder.c_str(), base.c_str(), 4, values.data(), 31, {{2085, 1, "EM1"}}, file, nullptr, true),
        31);
    EXPECT_TRUE(std::equal(byRecord.begin(), byRecord.end(), values.begin()));

    for (std::string bad : {std::string("\n;Filter Data\n1, \"x\", 2, 4\n"), std::string("1, x\n")}) {
        writeText(dir.path() / "bad.flt", bad);
        HourlyFilterSource badFile{nullptr, dir.file("bad.flt").c_str(), true};
        std::string badPath = dir.file("bad.flt");
        badFile.file = badPath.c_str();
        EXPECT_EQ(getHourlyResult(ctx, folder.c_str(), base.c_str(), 4, values.data(), 31, {{2085, 1, "EM1"}}, badFile,
                      nullptr, true),
            TLX_ERR_READ)
            << bad;
    }
    // A missing filter file is a read error, unlike a missing result file, which gives
    // TLX_ERR_NO_FILE.
    std::string absent = dir.file("absent.flt");
    HourlyFilterSource missing{nullptr, absent.c_str(), true};
    EXPECT_EQ(getHourlyResult(
                  ctx, folder.c_str(), base.c_str(), 4, values.data(), 31, {{2085, 1, "EM1"}}, missing, nullptr, true),
        TLX_ERR_READ);
    // A version other than 1 leaves the default filter: the plain year.
    writeText(dir.path() / "v2.flt", "2, \"other\"\n");
    std::string v2 = dir.file("v2.flt");
    HourlyFilterSource version2{nullptr, v2.c_str(), true};
    ASSERT_EQ(getHourlyResult(ctx, folder.c_str(), base.c_str(), 4, values.data(), 8760, {{2085, 1, "EM1"}}, version2,
                  nullptr, true),
        8760);
    EXPECT_EQ(values[8759], electric(8759));
}

TEST_F(HourlyFixture, PackedWeatherFile)
{
    zefsim::PackedWeatherWriter w(kYear);
    // The last two series run from -99 to 100 and from -49 to 50, so the packing has to keep
    // signs.
    for (int h = 0; h < kHoursPerYear; ++h)
        w.setValues(h, h % 1024, (h / 24) % 2048, (h % 200) - 99, 50 - (h % 100));
    std::string path = dir.file("site.bin");
    ASSERT_TRUE(w.write(path));
    for (int type = 1; type <= 4; ++type) {
        ASSERT_EQ(getHourlyResult(
                      ctx, folder.c_str(), path.c_str(), 5, values.data(), 8760, {{0, type, ""}}, {}, nullptr, true),
            8760);
        // 744 is the first hour of February and 1415 its last, so the month borders are checked
        // along with both ends of the year.
        for (int h : {0, 23, 744, 1415, 8759}) {
            float expected = type == 1 ? h % 1024
                : type == 2            ? (h / 24) % 2048
                : type == 3            ? (h % 200) - 99
                                       : 50 - (h % 100);
            EXPECT_EQ(values[h], expected) << type << " " << h;
        }
    }
    std::filesystem::resize_file(path, 23 * 6208);
    EXPECT_EQ(
        getHourlyResult(ctx, folder.c_str(), path.c_str(), 5, values.data(), 8760, {{0, 1, ""}}, {}, nullptr, true),
        TLX_ERR_READ);
}

} // namespace
} // namespace tallex
