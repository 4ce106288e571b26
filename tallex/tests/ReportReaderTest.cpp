/*
 * Builds binary report files with ReportFileWriter, reads them back through getSingleResult and
 * getMultipleResult, and compares the floats with the values written. A result ID leads through
 * the catalogue NHRList.txt to a report, a table and a word, so the layouts built here must agree
 * with the catalogue copied into the scratch folder. On success the calls return a count of items,
 * otherwise a TLX_ERR code; a value that cannot be found reads as kMiss and is not an error.
 * Parsed files stay cached in ctx.reports, so tests that rewrite a file clear the cache or move
 * the modification time.
 */
#include <chrono>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "ResultFileWriter.h"
#include "TestSupport.h"

namespace tallex {
namespace {

using test::ScratchDir;
using test::TestContext;
using test::writeText;
using zefsim::floatWord;
using zefsim::intWord;
using zefsim::ReportFileWriter;
using zefsim::Word;

constexpr float kMiss = TLX_MISSING_VALUE;

std::vector<Word> floats(std::initializer_list<float> values)
{
    std::vector<Word> w;
    for (float v : values)
        w.push_back(floatWord(v));
    return w;
}

// Gives each cell its own value, so a wrong row or column shows up: end use 2 in month 5 is 3005.
// The numbers are small whole ones that a float holds exactly, which allows comparison with
// EXPECT_EQ.
float monthly(int enduse, int month) { return 1000.0f * (enduse + 1) + month; }

// A systems report file laid out as the program catalogue says.
ReportFileWriter buildingReport()
{
    ReportFileWriter w("ZS-1.0");
    int32_t i = w.beginReport(2305, "BUILDING ENERGY");
    w.restartRecord(i);
    w.dataRecord(i, 1, floats({101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115}));
    w.restartRecord(i);
    w.dataRecord(i, 2, floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 78}));
    w.restartRecord(i);
    // Table 5 has one record per month and one word per end use, so a monthly series for one end
    // use runs down the twelve records at a fixed word.
    for (int m = 0; m < 12; ++m) {
        std::vector<Word> row;
        for (int u = 0; u < 13; ++u)
            row.push_back(floatWord(monthly(u, m)));
        w.dataRecord(i, 5, row);
    }
    w.endRecord(i);
    return w;
}

// The order of members matters: base and dirFolder are initialised from dir, so dir has to be
// declared before them. dirFolder also keeps the string alive behind the pointer that folder()
// returns.
struct ReportFixture : ::testing::Test
{
    ScratchDir dir;
    TestContext ctx;
    std::string base = dir.file("run");
    float values[200];

    void SetUp() override
    {
        std::filesystem::copy_file(std::string(TALLEX_PROGRAM_DIR) + "/NHRList.txt", dir.path() / "NHRList.txt");
    }
    const char* folder() const { return dirFolder.c_str(); }
    std::string dirFolder = dir.folder();

    int single(int id, int max, const char* name = nullptr, const char* key2 = nullptr)
    {
        return getSingleResult(ctx, folder(), base.c_str(), id, values, max, name, key2);
    }
    // Value initialisation clears the whole struct first, so Status starts at 0 and the tests can
    // tell when a call has set it.
    static MultResultsType query(int id, const char* name = "", const char* key2 = "")
    {
        MultResultsType q{};
        q.ResultID = id;
        std::strncpy(q.Name, name, sizeof q.Name);
        std::strncpy(q.Key2, key2, sizeof q.Key2);
        return q;
    }
};

TEST_F(ReportFixture, ErrorCodesComeInOrder)
{
    ASSERT_TRUE(buildingReport().write(base + ".srp"));
    // No catalogue yet and no folder: -12 before anything else.
    EXPECT_EQ(getSingleResult(ctx, "", "", 2305005, values, 13, nullptr, nullptr), TLX_ERR_NO_CATALOGUE_DIR);
    // Each call from here on clears the faults tested before it and leaves a later one in place,
    // which pins the order of the checks. A new check in the reader must keep this order.
    EXPECT_EQ(getSingleResult(ctx, folder(), "", 2305005, values, 13, nullptr, nullptr), TLX_ERR_EMPTY_BASE);
    MultResultsType q = query(2305005);
    EXPECT_EQ(getMultipleResult(ctx, folder(), base.c_str(), 6, values, 13, 1, &q), TLX_ERR_FILE_TYPE);
    EXPECT_TRUE(ctx.catalogue.catalogue.loaded());
    // The file test comes before the buffer test.
    // Windows-style separators as the program's settings keep them.
    std::string windowsFolder = folder();
    std::replace(windowsFolder.begin(), windowsFolder.end(), '/', '\\');
    std::string windowsBase = base;
    std::replace(windowsBase.begin(), windowsBase.end(), '/', '\\');
    // The new context has no catalogue yet, so this call has to find both the catalogue and the
    // report file through the backslash paths. With ctx the catalogue would already be loaded and
    // the folder would go untested.
    TestContext fresh;
    EXPECT_EQ(
        getSingleResult(fresh, windowsFolder.c_str(), windowsBase.c_str(), 2305005, values, 13, nullptr, nullptr), 13);
    std::string missing = dir.file("absent");
    // Two faults at once, an absent file and a null buffer: the file error is the one reported.
    EXPECT_EQ(getSingleResult(ctx, folder(), missing.c_str(), 2305005, nullptr, 13, nullptr, nullptr), TLX_ERR_NO_FILE);
    EXPECT_EQ(getSingleResult(ctx, folder(), base.c_str(), 2305005, nullptr, 13, nullptr, nullptr), TLX_ERR_NO_BUFFER);
    EXPECT_EQ(single(2305999, 13), TLX_ERR_UNKNOWN_ID);
    EXPECT_EQ(single(2201003, 1), TLX_ERR_NAME_REQUIRED);
    EXPECT_EQ(single(2201053, 1, "SYS-1"), TLX_ERR_KEY2_REQUIRED);
    EXPECT_EQ(single(2201053, 1), TLX_ERR_KEY2_REQUIRED); // a missing second key wins
}

TEST_F(ReportFixture, SingleResultReadsTheSrpNamedByTheId)
{
    ASSERT_TRUE(buildingReport().write(base + ".srp"));
    // Thirteen items lie side by side in the one record of table 2: the months 1 to 12 and their
    // sum, 78.
    ASSERT_EQ(single(2305005, 13), 13);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(values[i], i + 1);
    EXPECT_EQ(values[12], 78);
    // Fewer values asked than the result holds: only those, the rest of the buffer untouched.
    values[5] = 7;
    ASSERT_EQ(single(2305005, 3), 3);
    EXPECT_EQ(values[2], 3);
    EXPECT_EQ(values[5], 7);
    // This result takes word 13 of each of the twelve records of table 5, so the last value is
    // monthly(12, 11) = 13011.
    ASSERT_EQ(single(2305055, 12), 12); // one item per monthly record
    EXPECT_EQ(values[11], monthly(12, 11));
}

TEST_F(ReportFixture, TwelveMonthlyQueriesGive144AndAnUnknownIdDropsOneBlock)
{
    ASSERT_TRUE(buildingReport().write(base + ".srp"));
    std::vector<MultResultsType> qs;
    for (int e = 0; e < 12; ++e)
        qs.push_back(query(2305059 + e));
    // Blocks follow each other in query order, twelve floats each: end use 2 in month 5 lands at
    // values[29] as 3005.
    ASSERT_EQ(getMultipleResult(ctx, folder(), base.c_str(), 1, values, 144, 12, qs.data()), 144);
    for (int e = 0; e < 12; ++e)
        for (int m = 0; m < 12; ++m)
            ASSERT_EQ(values[e * 12 + m], monthly(e, m)) << e << " " << m;

    qs[3].ResultID = 2305999;
    // Eleven good queries of twelve items give 132. The later blocks move up, so values[36] now
    // holds 5000 from end use 4, and the unused tail is set to missing instead of keeping the
    // 12000 left at values[132] by the call before.
    ASSERT_EQ(getMultipleResult(ctx, folder(), base.c_str(), 1, values, 144, 12, qs.data()), 132);
    EXPECT_EQ(qs[3].Status, TLX_ERR_UNKNOWN_ID);
    EXPECT_EQ(qs[4].Status, 0);
    EXPECT_EQ(values[3 * 12], monthly(4, 0)); // the failed query takes no block
    EXPECT_EQ(values[132], kMiss);

    // A buffer too small is never overrun; the count still tells what was asked.
    float few[10];
    std::fill(std::begin(values), std::end(values), 0.0f);
    // The return value can exceed the buffer size, so a caller must not use it as the number of
    // floats that were stored.
    ASSERT_EQ(getMultipleResult(ctx, folder(), base.c_str(), 1, few, 10, 12, qs.data()), 132);
    EXPECT_EQ(few[9], monthly(0, 9));
}

TEST_F(ReportFixture, DifferentItemCountsGiveMinus11)
{
    ASSERT_TRUE(buildingReport().write(base + ".srp"));
    // The first query yields twelve items and the second one, which no common block size can
    // serve. The third has an unknown ID and a preset Status of 1, so the check below sees that
    // the call really wrote it.
    MultResultsType qs[] = {query(2305059), query(2305001), query(2305999)};
    qs[2].Status = 1;
    EXPECT_EQ(getMultipleResult(ctx, folder(), base.c_str(), 1, values, 24, 3, qs), TLX_ERR_ITEM_COUNTS);
    EXPECT_EQ(qs[2].Status, TLX_ERR_UNKNOWN_ID); // every query is filled before the counts are compared
}

TEST_F(ReportFixture, BatchOfSingleValues)
{
    ASSERT_TRUE(buildingReport().write(base + ".srp"));
    // The IDs are out of order on purpose: values must follow the order of the queries, not the
    // order of words in the record.
    MultResultsType qs[] = {query(2305001), query(2305002), query(2305015), query(2305006)};
    ASSERT_EQ(getMultipleResult(ctx, folder(), base.c_str(), 1, values, 4, 4, qs), 4);
    EXPECT_EQ(values[0], 101);
    EXPECT_EQ(values[1], 102);
    EXPECT_EQ(values[2], 115);
    EXPECT_EQ(values[3], 106);
}

// Two instances of the system report for one system: a design-day one first.
ReportFileWriter designDayReport(bool withNormal)
{
    ReportFileWriter w("ZS-1.0");
    // Pass 0 writes the design-day instance, pass 1 the normal one, both for SYS-1. The values
    // differ in each instance, so a result tells which one was read: 11 and 33, or 22 and 44.
    for (int pass = 0; pass < (withNormal ? 2 : 1); ++pass) {
        int32_t i = w.beginReport(2201, "SYSTEM SUMMARY", "SYS-1", pass == 0);
        w.restartRecord(i);
        // The vector counts from 0 while catalogue words count from 1, hence row[2] for word 3.
        std::vector<Word> row(40, floatWord(0));
        row[2] = floatWord(pass == 0 ? 11.0f : 22.0f); // word 3
        row[4] = floatWord(pass == 0 ? 33.0f : 44.0f); // word 5
        w.dataRecord(i, 1, row);
        w.endRecord(i);
    }
    return w;
}

TEST_F(ReportFixture, DesignDayInstancesSingleAndBatchForms)
{
    // With both instances present, both forms pass over the design-day one although it comes first
    // in the file.
    ASSERT_TRUE(designDayReport(true).write(base + ".srp"));
    ASSERT_EQ(single(2201003, 1, "SYS-1"), 1);
    EXPECT_EQ(values[0], 22);
    MultResultsType qs[] = {query(2201003, "SYS-1"), query(2201005, "SYS-1")};
    ASSERT_EQ(getMultipleResult(ctx, folder(), base.c_str(), 1, values, 2, 2, qs), 2);
    EXPECT_EQ(values[0], 22);
    EXPECT_EQ(values[1], 44);

    // Only the design-day instance: the single form skips it, the batch form keeps it.
    ctx.reports.clear();
    ASSERT_TRUE(designDayReport(false).write(base + ".srp"));
    ASSERT_EQ(single(2201003, 1, "SYS-1"), 1);
    EXPECT_EQ(values[0], kMiss);
    ASSERT_EQ(getMultipleResult(ctx, folder(), base.c_str(), 1, values, 2, 2, qs), 2);
    EXPECT_EQ(values[0], 11);
    EXPECT_EQ(values[1], 33);
    // Another system's name finds nothing.
    ASSERT_EQ(single(2201003, 1, "SYS-2"), 1);
    EXPECT_EQ(values[0], kMiss);
}

TEST_F(ReportFixture, SecondKeyMatchesWholeZoneNames)
{
    ReportFileWriter w("ZS-1.0");
    int32_t i = w.beginReport(2201, "SYSTEM SUMMARY", "SYS-1");
    w.restartRecord(i);
    // ZONE 10 comes first, so a match on the leading characters would answer "zone 1" with 10. The
    // mixed case of Zone 1 shows that case is ignored.
    for (auto [zone, heat] : {std::pair{"ZONE 10", 10.0f}, std::pair{"Zone 1", 1.0f}}) {
        // The name fills words 1 to 8, so the first float pushed is word 9 and k is the word
        // number itself.
        auto row = zefsim::textWords(zone, 8);
        for (int k = 9; k <= 31; ++k)
            row.push_back(floatWord(k == 21 ? heat : 0.0f)); // word 21 = result 2201053
        w.dataRecord(i, 2, row);
    }
    w.endRecord(i);
    ASSERT_TRUE(w.write(base + ".srp"));
    ASSERT_EQ(single(2201053, 1, "SYS-1", "zone 1"), 1);
    EXPECT_EQ(values[0], 1.0f);
    ASSERT_EQ(single(2201053, 1, "SYS-1", "ZONE 10"), 1);
    EXPECT_EQ(values[0], 10.0f);
    ASSERT_EQ(single(2201053, 1, "SYS-1", "ZONE"), 1);
    EXPECT_EQ(values[0], kMiss);
}

// Each case breaks one condition for reading table 2 of report 2305. The count returned is still
// 13, because it comes from the catalogue entry and not from what the file holds.
TEST_F(ReportFixture, AbsentOrUnfinishedReportsReadAsMissingNotZero)
{
    struct Case
    {
        const char* what;
        bool end;
        bool table;
        int dataWords;
    };
    const Case cases[] = {
        {"no end record", false, true, 13},
        {"no record of the table", true, false, 13},
        {"record shorter than the first word", true, true, 0},
    };
    for (const auto& c : cases) {
        ReportFileWriter w("ZS-1.0");
        int32_t i = w.beginReport(2305, "BUILDING ENERGY");
        w.restartRecord(i);
        // The filler 5 is neither zero nor missing, so data taken from a report without its end
        // record would be noticed.
        std::vector<Word> row(static_cast<std::size_t>(c.dataWords), floatWord(5));
        // The query reads table 2, so writing table 3 leaves the report complete but without the
        // table wanted.
        w.dataRecord(i, c.table ? 2 : 3, row);
        if (c.end)
            w.endRecord(i);
        ctx.reports.clear();
        ASSERT_TRUE(w.write(base + ".srp"));
        ASSERT_EQ(single(2305005, 13), 13) << c.what;
        for (int k = 0; k < 13; ++k)
            EXPECT_EQ(values[k], kMiss) << c.what;
    }
    // A report the file does not hold at all.
    ASSERT_EQ(single(2104004, 1), 1);
    EXPECT_EQ(values[0], kMiss);
}

TEST_F(ReportFixture, IntegerResultsAreConverted)
{
    ReportFileWriter w("ZS-1.0");
    int32_t i = w.beginReport(2401, "PUMPS", "PUMP-1");
    w.restartRecord(i);
    // Word 1 holds an integer and word 2 a float. The first must be converted by value to 3.0f;
    // its bits taken as a float would give a tiny number.
    w.dataRecord(i, 1, std::vector<Word>{intWord(3), floatWord(120.5f)});
    w.endRecord(i);
    ASSERT_TRUE(w.write(base + ".srp"));
    ASSERT_EQ(single(2401001, 1, "PUMP-1"), 1);
    EXPECT_EQ(values[0], 3.0f);
    ASSERT_EQ(single(2401002, 1, "PUMP-1"), 1);
    EXPECT_EQ(values[0], 120.5f);
}

TEST_F(ReportFixture, DamagedFilesGiveMinus9)
{
    auto good = buildingReport().bytes();
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Records are framed by a 4-byte length before and after, so cutting six bytes removes the
    // last trailing length and reaches into what stands before it.
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 6)});
    auto trailer = good;
    // The leading length takes bytes 0 to 3 and the header data 48 bytes, which puts the trailing
    // length at 52 and the next leading length at 56. Byte 59 is the high byte of that
    // little-endian length, so 0xFF there sets the sign.
    trailer[4 + 48] ^= 1; // trailing length of the header record
    cases.push_back({"trailing length differs", trailer});
    auto negative = good;
    negative[4 + 48 + 4 + 3] = 0xFF; // leading length of the second record negative
    cases.push_back({"negative length", negative});
    cases.push_back({"empty", {}});
    // 4096 zero bytes make 512 records of length 0, eight bytes each. The framing alone would
    // accept them, so this case needs a check of its own.
    cases.push_back({"all NUL", std::vector<uint8_t>(4096, 0)}); // empty records, each well formed
    for (const auto& c : cases) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // file before the read below.
        std::ofstream(base + ".srp", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        ctx.reports.clear();
        EXPECT_EQ(single(2305005, 13), TLX_ERR_READ) << c.what;
        // Even when the read fails, the buffer is filled with missing values, so old numbers do
        // not remain in it.
        for (int k = 0; k < 13; ++k)
            ASSERT_EQ(values[k], kMiss) << c.what;
    }
}

TEST_F(ReportFixture, CacheRefreshesOnModificationTimeAndEvictsTheOldest)
{
    ASSERT_TRUE(buildingReport().write(base + ".srp"));
    ASSERT_EQ(single(2305001, 1), 1);
    EXPECT_EQ(values[0], 101);
    auto stamp = std::filesystem::last_write_time(base + ".srp");

    ReportFileWriter changed("ZS-1.0");
    int32_t i = changed.beginReport(2305, "BUILDING ENERGY");
    changed.restartRecord(i);
    changed.dataRecord(i, 1, floats({909}));
    changed.endRecord(i);
    ASSERT_TRUE(changed.write(base + ".srp"));
    // The time is moved explicitly because the rewrite may fall within the same clock tick as the
    // first write, and the cache would then see no change.
    std::filesystem::last_write_time(base + ".srp", stamp + std::chrono::seconds(3));
    ASSERT_EQ(single(2305001, 1), 1);
    EXPECT_EQ(values[0], 909);

    // Eleven files through ten slots: the first loaded leaves.
    std::vector<std::string> paths;
    // The file at base already holds a slot. run0 to run8 fill the other nine, run9 pushes out
    // base and run10 pushes out run0, which leaves run1 to run10.
    for (int k = 0; k < 11; ++k) {
        std::string b = dir.file("run" + std::to_string(k));
        ASSERT_TRUE(buildingReport().write(b + ".srp"));
        ASSERT_EQ(getSingleResult(ctx, folder(), b.c_str(), 2305001, values, 1, nullptr, nullptr), 1);
        paths.push_back(b + ".srp");
    }
    auto slots = ctx.reports.slotPaths();
    EXPECT_EQ(std::count(slots.begin(), slots.end(), base + ".srp"), 0);
    EXPECT_EQ(std::count(slots.begin(), slots.end(), paths[0]), 0);
    EXPECT_EQ(std::count(slots.begin(), slots.end(), paths[10]), 1);
    EXPECT_EQ(std::count(slots.begin(), slots.end(), paths[1]), 1);
}

TEST_F(ReportFixture, VersionText)
{
    // The trailing tab is not part of the version returned, so six characters come back.
    ReportFileWriter w("ZS-2.3\t");
    ASSERT_TRUE(w.write(base + ".erp"));
    char buffer[9];
    EXPECT_EQ(getResultFileVersion(ctx, (base + ".erp").c_str(), buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "ZS-2.3");
    char small[4];
    EXPECT_EQ(getResultFileVersion(ctx, (base + ".erp").c_str(), small, sizeof small), 3);
    EXPECT_STREQ(small, "ZS-");
    EXPECT_EQ(getResultFileVersion(ctx, (base + ".lin").c_str(), buffer, sizeof buffer), 0);
    EXPECT_EQ(getResultFileVersion(ctx, dir.file("absent.srp").c_str(), buffer, sizeof buffer), 0);
}

TEST_F(ReportFixture, UnknownFileKindsReadNothing)
{
    writeText(dir.path() / "notes.txt", "whatever");
    ASSERT_EQ(loadNHRList(ctx.catalogue, folder(), ctx.retry, ctx.messages), 0); // file type 5 loads none
    MultResultsType q = query(2305005);
    std::string path = dir.file("notes.txt");
    ASSERT_EQ(getMultipleResult(ctx, folder(), path.c_str(), 5, values, 13, 1, &q), 13);
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(values[k], kMiss);
}

TEST(ReportText, TextResultsCopyRawCharacters)
{
    ScratchDir dir;
    TestContext ctx;
    // A catalogue with a single entry of its own: the text starts at word 2 and spans four words,
    // 16 characters.
    writeText(dir.path() / "NHRList.txt", test::entry({1001001, 1001, 1, 1, 2, 2, 1, 4, 1, 0, 0, 0, 0, 0, 0}) + "0\n");
    ReportFileWriter w("ZS-1.0");
    int32_t i = w.beginReport(1001, "LOADS");
    w.restartRecord(i);
    std::vector<Word> row{intWord(0)};
    for (Word t : zefsim::textWords("ROOF-INSULATION", 4))
        row.push_back(t);
    w.dataRecord(i, 1, row);
    w.endRecord(i);
    std::string base = dir.file("run");
    ASSERT_TRUE(w.write(base + ".lrp"));
    float values[8];
    // The count is of items, not floats: one text result returns 1 although it fills four floats
    // with characters.
    ASSERT_EQ(getSingleResult(ctx, dir.folder().c_str(), base.c_str(), 1001001, values, 8, nullptr, nullptr), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(values), 16), "ROOF-INSULATION ");
    // Never more characters than the buffer holds.
    float one[2] = {0, 42};
    ASSERT_EQ(getSingleResult(ctx, dir.folder().c_str(), base.c_str(), 1001001, one, 1, nullptr, nullptr), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(one), 4), "ROOF");
    EXPECT_EQ(one[1], 42);
}

TEST_F(ReportFixture, BatchSearchTraceOnlyWhenAsked)
{
    ASSERT_TRUE(buildingReport().write(base + ".srp"));
    MultResultsType qs[] = {query(2305001), query(2305002)};
    ASSERT_EQ(getMultipleResult(ctx, folder(), base.c_str(), 1, values, 2, 2, qs), 2);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "FindUniqueID_Mult Dbg.txt"));
    // Setting the folder is what turns the trace on; the call before it, with the same queries,
    // left no file.
    ctx.traceFolder = dir.path().string();
    ASSERT_EQ(getMultipleResult(ctx, folder(), base.c_str(), 1, values, 2, 2, qs), 2);
    std::ifstream trace(dir.path() / "FindUniqueID_Mult Dbg.txt");
    std::string first, second, third;
    std::getline(trace, first);
    std::getline(trace, second);
    std::getline(trace, third);
    EXPECT_EQ(first, "   UID Cod  PrimID / Title");
    EXPECT_EQ(second, " ---------------------------");
    EXPECT_EQ(third, "     1   42305");
}

} // namespace
} // namespace tallex
