// Result files written byte by byte from their layouts, with no help from the
// engine's writers: a fault that the writer and the reader share (a word off
// by one, a wrong block size) passes the round trips but fails here.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace tallex {
namespace {

using test::ScratchDir;
using test::TestContext;
using test::writeText;

constexpr float kMiss = TLX_MISSING_VALUE;

// Little-endian bytes of a 32-bit integer or float.
std::string le32(std::uint32_t v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
        static_cast<char>(v >> 24)};
}
std::string le32(int v) { return le32(static_cast<std::uint32_t>(v)); }
std::string le32f(float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    return le32(v);
}
std::string padded(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }
// A framed record: length, content, length.
std::string frame(const std::string& content)
{
    return le32(static_cast<int>(content.size())) + content + le32(static_cast<int>(content.size()));
}
// A report record: word 0 unused, instance, kind, report or table number, then the rest.
std::string reportRecord(int instance, int kind, int number, const std::string& rest)
{
    return frame(le32(0) + le32(instance) + le32(kind) + le32(number) + rest);
}
// Title record: the text from byte 12 holds the component name at characters
// 36-67 and "DESIGN DAY" at 70-79.
std::string titleRecord(int instance, const std::string& component, bool designDay)
{
    return reportRecord(instance, 6, 2305,
        padded("SS-D SYSTEM LOADS", 32) + padded(component, 32) + "  " + (designDay ? "DESIGN DAY" : padded("", 10)));
}

// Report 2305 of a systems report file: a design-day instance of ZONE-A, the
// annual instance of ZONE-A, and an instance of ZONE-B without its end record.
// Record kinds: 1 data, 2 restart of the item count, 4 index, 6 title, 7 end.
std::string systemsReportFile()
{
    const std::string header = std::string(40, '\0') + "ZS-9.1  ";
    std::string file = frame(header);
    // Instance 1: design day.
    file += reportRecord(1, 4, 2305, le32(0));
    file += titleRecord(1, "ZONE-A", true);
    file += reportRecord(1, 1, 1, le32(4) + le32(7) + le32f(1.5f) + le32f(2.5f) + le32f(3.5f));
    file += reportRecord(1, 7, 2305, le32(0));
    // Instance 2: the annual report of ZONE-A.
    file += reportRecord(2, 4, 2305, le32(0));
    file += titleRecord(2, "ZONE-A", false);
    file += reportRecord(2, 2, 1, le32(0));
    file += reportRecord(2, 1, 1, le32(4) + le32(0) + le32f(10.25f) + le32f(20.5f) + le32f(30.75f));
    file += reportRecord(2, 1, 2, le32(1) + le32(41));
    file += reportRecord(2, 1, 2, le32(1) + le32(42));
    file += reportRecord(2, 1, 3, le32(2) + "HOT-" + "WATR");
    file += reportRecord(2, 7, 2305, le32(0));
    // Instance 3: values, but the report never ended.
    file += reportRecord(3, 4, 2305, le32(0));
    file += titleRecord(3, "ZONE-B", false);
    file += reportRecord(3, 1, 1, le32(4) + le32(0) + le32f(9.0f) + le32f(9.0f) + le32f(9.0f));
    return file;
}

// Fields: id, report, variable, table, first word, value type (0 integer,
// 1 real, 2 text), items, item length, record vector, spare, key 2 type,
// length and word, spare, key 1 type.
const char* const kCatalogue = "2305001, 2305, 1, 1, 2, 1, 3, 1, 1, 0, 0, 0, 0, 0, 1\n"
                               "2305002, 2305, 2, 2, 1, 0, 2, 1, 0, 0, 0, 0, 0, 0, 1\n"
                               "2305003, 2305, 3, 3, 1, 2, 1, 2, 1, 0, 0, 0, 0, 0, 1\n"
                               "0\n";

TEST(ByteFixtures, ReportFile)
{
    // The framing itself, spelled out: length 48, then the content.
    EXPECT_EQ(frame(std::string(48, 'x')).substr(0, 4), std::string("\x30\0\0\0", 4));

    ScratchDir dir;
    writeText(dir.path() / "NHRList.txt", kCatalogue);
    const std::string base = dir.file("run");
    writeText(base + ".srp", systemsReportFile());
    TestContext ctx;
    const auto single = [&](int id, const char* name, float* values, int max) {
        return getSingleResult(ctx, dir.folder().c_str(), base.c_str(), id, values, max, name, nullptr);
    };

    // Reals from one record, the design-day instance passed over.
    float reals[3];
    ASSERT_EQ(single(2305001, "ZONE-A", reals, 3), 3);
    EXPECT_EQ(std::vector<float>(reals, reals + 3), (std::vector<float>{10.25f, 20.5f, 30.75f}));
    // Integers, one item per record of the table.
    float integers[2];
    ASSERT_EQ(single(2305002, "ZONE-A", integers, 2), 2);
    EXPECT_EQ(std::vector<float>(integers, integers + 2), (std::vector<float>{41.0f, 42.0f}));
    // Text: the raw characters of two words.
    float text[2];
    ASSERT_EQ(single(2305003, "ZONE-A", text, 2), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), 8), "HOT-WATR");
    // A report that never ended reads as missing, not as its values.
    ASSERT_EQ(single(2305001, "ZONE-B", reals, 3), 3);
    EXPECT_EQ(std::vector<float>(reals, reals + 3), (std::vector<float>{kMiss, kMiss, kMiss}));

    char version[9];
    EXPECT_EQ(getResultFileVersion(ctx, (base + ".srp").c_str(), version, sizeof version), 6);
    EXPECT_STREQ(version, "ZS-9.1");
}

// An hour record: year, month, day, hour 1-24, an unread word, then one float
// per variable of the file.
std::string hourRecord(int year, int month, int day, int hour, const std::vector<float>& values)
{
    std::string content = le32(year) + le32(month) + le32(day) + le32(hour) + le32(-1);
    for (float v : values)
        content += le32f(v);
    return frame(content);
}

TEST(ByteFixtures, HourlyFile)
{
    // Header: 632 bytes, word 0 = one block, the year as text from byte 14.
    std::string header = le32(1) + std::string(10, '\0') + "2000";
    header.resize(632, ' ');
    // Block: 188 bytes, word 46 = two items.
    std::string block = std::string(184, '\0') + le32(2);
    // Items: 32-character name, key, variable count, codes.
    const std::string em1 = padded("EM1", 32) + le32(2085) + le32(2) + le32(1) + le32(20);
    const std::string fm1 = padded("FM1", 32) + le32(2086) + le32(1) + le32(3);
    std::string file = frame(header) + frame(block) + frame(em1) + frame(fm1);
    // Variables in file order: EM1 code 1, EM1 code 20, FM1 code 3.
    file += hourRecord(2000, 1, 1, 1, {1.0f, 101.0f, 201.0f});
    file += hourRecord(2000, 1, 1, 2, {2.0f, 102.0f, 202.0f});
    // 29 February lands on 1 March and is overwritten by it.
    file += hourRecord(2000, 2, 29, 1, {-7.0f, -7.0f, -7.0f});
    file += hourRecord(2000, 3, 1, 1, {3.0f, 103.0f, 203.0f});
    file += hourRecord(2000, 12, 31, 24, {4.0f, 104.0f, 204.0f});
    file += hourRecord(0, 0, 0, 0, {0, 0, 0}); // the end

    ScratchDir dir;
    std::filesystem::copy_file(std::string(TALLEX_PROGRAM_DIR) + "/NHRList.txt", dir.path() / "NHRList.txt");
    const std::string base = dir.file("run");
    writeText(base + ".sin", file);
    TestContext ctx;
    std::vector<float> values(8760);
    const auto year = [&](int key, int code, const char* name) {
        return getHourlyResult(ctx, dir.folder().c_str(), base.c_str(), 4, values.data(), 8760, {{key, code, name}},
            HourlyFilterSource{}, nullptr, true);
    };
    constexpr int kMarch1 = (31 + 28) * 24;
    ASSERT_EQ(year(2085, 20, "EM1"), 8760);
    EXPECT_EQ(values[0], 101.0f);
    EXPECT_EQ(values[1], 102.0f);
    EXPECT_EQ(values[2], kMiss);
    EXPECT_EQ(values[kMarch1], 103.0f);
    EXPECT_EQ(values[8759], 104.0f);
    ASSERT_EQ(year(2086, 3, "FM1"), 8760);
    EXPECT_EQ(values[0], 201.0f);
    EXPECT_EQ(values[8759], 204.0f);
    // Key, code and name must all match.
    ASSERT_EQ(year(2085, 3, "EM1"), 8760);
    EXPECT_EQ(values[0], kMiss);

    // A header year outside 1900-2050 fails the read.
    std::string early = file;
    early.replace(4 + 14, 4, "1899");
    writeText(base + ".sin", early);
    EXPECT_EQ(year(2085, 20, "EM1"), TLX_ERR_READ);
}

TEST(ByteFixtures, PackedWeatherFile)
{
    // 24 blocks of 6208 bytes: a 60-byte header, 384 hours of 16 bytes, 4
    // unread bytes. Two blocks hold one month of 32 days.
    std::string file(24 * 6208, '\0');
    file.replace(24, 4, le32(2001)); // word 6 of the first block: the year
    // w0 = 0x0000C820: bits 8-15 = 200, bits 0-7 = 32.
    // w1 = 0x12C81400: bits 10-19 = 517, w1 / 2^20 = 300.
    const std::string hour = std::string("\x20\xC8\0\0", 4) + std::string("\x00\x14\xC8\x12", 4);
    struct Place
    {
        int hourOfYear;
        std::size_t byte;
    };
    const Place places[] = {
        {0, 60}, // 1 January 00:00: block 0, hour 0
        {19 * 24, 6208 + 60 + (19 * 24 - 384) * 16}, // 20 January: the month's second block
        {31 * 24, 2 * 6208 + 60}, // 1 February: block 2
        {8759, 23 * 6208 + 60 + (743 + 11 * 768 - 23 * 384) * 16}, // 31 December 23:00
    };
    for (const Place& p : places)
        file.replace(p.byte, 8, hour);

    ScratchDir dir;
    std::filesystem::copy_file(std::string(TALLEX_PROGRAM_DIR) + "/NHRList.txt", dir.path() / "NHRList.txt");
    const std::string path = dir.file("site.bin");
    writeText(path, file);
    TestContext ctx;
    std::vector<float> values(8760);
    const float packed[] = {517, 300, 200 - 99, 32 - 99};
    const float empty[] = {0, 0, -99, -99};
    for (int type = 1; type <= 4; ++type) {
        ASSERT_EQ(getHourlyResult(ctx, dir.folder().c_str(), path.c_str(), 5, values.data(), 8760, {{0, type, ""}}, {},
                      nullptr, true),
            8760);
        for (const Place& p : places)
            EXPECT_EQ(values[static_cast<std::size_t>(p.hourOfYear)], packed[type - 1]) << type << " " << p.hourOfYear;
        EXPECT_EQ(values[1], empty[type - 1]) << type;
        EXPECT_EQ(values[31 * 24 - 1], empty[type - 1]) << type; // 31 January 23:00
    }
}

} // namespace
} // namespace tallex
