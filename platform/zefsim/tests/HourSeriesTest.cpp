#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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
