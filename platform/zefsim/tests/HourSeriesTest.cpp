#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/HourSeries.h"

namespace zefsim::engine {
namespace {

constexpr std::size_t kHours = 8760;

double valueAt(std::size_t h) { return double(h) * 0.25 - 1000.0 / double(h + 1); }

TEST(HourSeries, HoursWrittenADayAtATimeReadBackInAnyOrder)
{
    const auto scratch = HourScratch::open();
    ASSERT_TRUE(scratch);
    HourSeries<double> a, b;
    HourSeries<float> f;
    a.startWriting(scratch, kHours);
    b.startWriting(scratch, kHours);
    f.startWriting(scratch, kHours);
    HourSeries<double> midway;
    for (std::size_t day = 0; day < kHours / 24; ++day) {
        // Within the day, hours are put out of order (as threads do).
        for (std::size_t k = 24; k-- > 0;) {
            const std::size_t h = day * 24 + k;
            a.put(h, valueAt(h));
            b.put(h, -valueAt(h));
            f.put(h, float(valueAt(h)));
        }
        a.flushThrough((day + 1) * 24);
        b.flushThrough((day + 1) * 24);
        f.flushThrough((day + 1) * 24);
        if (day == 200) // a copy while written: the hours so far, the rest zero
            midway = a;
    }
    ASSERT_TRUE(a.inScratch());
    ASSERT_EQ(a.size(), kHours);
    // Backwards, across every block boundary, and interleaved with another series.
    for (std::size_t h = kHours; h-- > 0;) {
        ASSERT_EQ(a[h], valueAt(h)) << h;
        ASSERT_EQ(b[h], -valueAt(h)) << h;
        ASSERT_EQ(f[h], float(valueAt(h))) << h;
    }
    EXPECT_FALSE(midway.inScratch());
    EXPECT_EQ(midway[201 * 24 - 1], valueAt(201 * 24 - 1));
    EXPECT_EQ(midway[201 * 24], 0.0);

    // A copy shares the file until it is written to; the original keeps its hours.
    HourSeries<double> copy = a;
    EXPECT_TRUE(copy.inScratch());
    copy.put(5000, 42.0);
    EXPECT_FALSE(copy.inScratch());
    EXPECT_EQ(copy[5000], 42.0);
    EXPECT_EQ(a[5000], valueAt(5000));
    EXPECT_EQ(copy[4999], a[4999]);
    std::vector<double> whole = a;
    EXPECT_EQ(HourSeries<double>(whole), a);
    EXPECT_FALSE(copy == a);
}

// Days written in a calendar that comes back to earlier days of the year
// (a run across the year's end): each day lands at its place in the file,
// the days outside the periods stay zero, and the hours read back are
// those of the year's order, in a block where both passes wrote too.
TEST(HourSeries, DaysWrittenInCalendarOrderLandAtTheirPlacesInTheYear)
{
    using Days = std::vector<std::pair<std::size_t, std::size_t>>; // first and last day of each period
    const struct
    {
        const char* what;
        Days periods;
    } cases[] = {
        {"October to March", {{273, 364}, {0, 89}}},
        // 6 April starts mid-block: the block the second pass ends in holds the first pass's hours too.
        {"a year from 6 April", {{95, 364}, {0, 94}}},
        {"June, then January of a later year", {{151, 180}, {0, 30}}},
        {"three passes", {{300, 310}, {100, 120}, {5, 6}}},
    };
    for (const auto& c : cases) {
        const auto scratch = HourScratch::open();
        ASSERT_TRUE(scratch);
        HourSeries<double> s, other;
        s.startWriting(scratch, kHours);
        other.startWriting(scratch, kHours); // beside it in the same file
        std::vector<char> inPeriod(kHours / 24, 0);
        std::size_t writtenTo = 0;
        HourSeries<double> midway;
        for (const auto& [first, last] : c.periods)
            for (std::size_t day = first; day <= last; ++day) {
                const std::size_t h0 = day * 24;
                if (h0 < writtenTo) {
                    s.rewindTo(h0);
                    other.rewindTo(h0);
                }
                s.flushThrough(h0);
                other.flushThrough(h0);
                for (std::size_t h = h0; h < h0 + 24; ++h) {
                    s.put(h, valueAt(h));
                    other.put(h, -1.0);
                }
                s.flushThrough(h0 + 24);
                other.flushThrough(h0 + 24);
                writtenTo = h0 + 24;
                inPeriod[day] = 1;
                if (day == c.periods.back().first) // a copy while written after going back
                    midway = s;
            }
        s.flushThrough(kHours);
        other.flushThrough(kHours);
        ASSERT_TRUE(s.inScratch()) << c.what;
        for (std::size_t h = 0; h < kHours; ++h) {
            ASSERT_EQ(s[h], inPeriod[h / 24] ? valueAt(h) : 0.0) << c.what << " hour " << h;
            ASSERT_EQ(other[h], inPeriod[h / 24] ? -1.0 : 0.0) << c.what << " hour " << h;
        }
        // The copy: every earlier period and the first day of the last.
        const std::size_t lastFirst = c.periods.back().first * 24;
        for (std::size_t h = 0; h < kHours; ++h) {
            const bool done = inPeriod[h / 24] && (h < lastFirst + 24 || h / 24 > c.periods.back().second);
            ASSERT_EQ(midway[h], done ? valueAt(h) : 0.0) << c.what << " copy, hour " << h;
        }
    }

    // Stepped hour by hour from 1 April through the year's end and on from
    // its start (as the air handlers step such a run): every hour written.
    const auto scratch = HourScratch::open();
    HourSeries<float> f;
    f.startWriting(scratch, kHours);
    for (std::size_t step = 0; step < kHours; ++step) {
        const std::size_t h = (90 * 24 + step) % kHours;
        if (step > 0 && h == 0)
            f.rewindTo(0);
        f.flushThrough(h);
        f.put(h, float(valueAt(h)));
    }
    f.flushThrough(kHours);
    ASSERT_TRUE(f.inScratch());
    for (std::size_t h = 0; h < kHours; ++h)
        ASSERT_EQ(f[h], float(valueAt(h))) << h;
}

TEST(HourSeries, WithoutAScratchFileTheHoursStayInMemory)
{
    HourSeries<double> s;
    s.startWriting(nullptr, 48);
    for (std::size_t h = 0; h < 48; ++h)
        s.put(h, valueAt(h));
    s.flushThrough(48);
    EXPECT_FALSE(s.inScratch());
    EXPECT_EQ(s.toVector()[47], valueAt(47));
}

// Puts the hours a day at a time, calling `afterDay` with the day's number.
template <typename AfterDay> void writeDays(HourSeries<double>& s, std::size_t hours, AfterDay afterDay)
{
    for (std::size_t h = 0; h < hours; ++h) {
        s.put(h, valueAt(h));
        if (h % 24 == 23 || h + 1 == hours) {
            s.flushThrough(h + 1);
            afterDay(h / 24);
        }
    }
}

TEST(HourSeries, AScratchFileThatCannotBeWrittenLeavesTheHoursInMemory)
{
    // A file no block can be written to.
    HourSeries<double> s;
    s.startWriting(std::make_shared<HourScratch>(::open("/dev/null", O_RDONLY), "/dev"), 400);
    writeDays(s, 400, [](std::size_t) {});
    EXPECT_FALSE(s.inScratch());
    for (std::size_t h = 0; h < 400; ++h)
        ASSERT_EQ(s[h], valueAt(h)) << h;

    // A file that takes two blocks and then refuses (its descriptor turned
    // read-only): the two blocks are read back, the rest kept in memory.
    std::string name = (std::filesystem::temp_directory_path() / "hourseries-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    ASSERT_GE(fd, 0);
    const int readOnly = ::open(name.c_str(), O_RDONLY);
    ::unlink(name.c_str());
    ASSERT_GE(readOnly, 0);
    HourSeries<double> t;
    t.startWriting(std::make_shared<HourScratch>(fd, "the test's folder"), 600);
    writeDays(t, 600, [&](std::size_t day) {
        if (day == 13) // two weeks written
            ::dup2(readOnly, fd);
    });
    ::close(readOnly);
    EXPECT_FALSE(t.inScratch());
    for (std::size_t h = 0; h < 600; ++h)
        ASSERT_EQ(t[h], valueAt(h)) << h;

    // Refused after going back to the year's start (a run across its end):
    // the hours of both passes read back, the rest kept in memory.
    name = (std::filesystem::temp_directory_path() / "hourseries-XXXXXX").string();
    const int fd2 = ::mkstemp(name.data());
    ASSERT_GE(fd2, 0);
    const int readOnly2 = ::open(name.c_str(), O_RDONLY);
    ::unlink(name.c_str());
    ASSERT_GE(readOnly2, 0);
    HourSeries<double> u;
    u.startWriting(std::make_shared<HourScratch>(fd2, "the test's folder"), 600);
    const auto putDay = [&](std::size_t day) {
        for (std::size_t h = day * 24; h < day * 24 + 24; ++h)
            u.put(h, valueAt(h));
        u.flushThrough(day * 24 + 24);
    };
    for (std::size_t day = 20; day < 25; ++day) {
        u.flushThrough(day * 24);
        putDay(day);
    }
    u.rewindTo(0);
    for (std::size_t day = 0; day < 20; ++day) {
        if (day == 9) // the first week's block written again
            ::dup2(readOnly2, fd2);
        putDay(day);
    }
    u.flushThrough(600);
    ::close(readOnly2);
    EXPECT_FALSE(u.inScratch());
    for (std::size_t h = 0; h < 600; ++h)
        ASSERT_EQ(u[h], valueAt(h)) << h;

    // The scratch itself names its folder and the reason.
    HourScratch bad(::open("/dev/null", O_RDONLY), "/dev");
    const char byte = 0;
    try {
        bad.write(0, &byte, 1);
        FAIL() << "a failed write passed as written";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot be written to a temporary file in /dev"), std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace zefsim::engine
