/*
 * Exercises loading and lookup of the result catalogue, both from small texts written to scratch
 * folders and from the catalogue in the program's folder. A load reads NHRList.txt into the
 * context, find then looks up an entry by result id, and later loads decide by folder, size and
 * modification time whether to read again. Most tests go through loadNHRList, with its return
 * codes and messages; two call readNHRListFile on an array of their own. Each test builds its own
 * context or array, because a loaded catalogue stays in use across calls and would affect the next
 * check.
 */
#include <chrono>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "Catalogue.h"
#include "TestSupport.h"

namespace tallex {
namespace {

using test::entry;
using test::ScratchDir;
using test::TestContext;
using test::writeText;

// Three entries of fifteen numbers in the forms the reader must accept: commas or plain blanks
// between numbers, blank lines, and an entry running over several lines with a comment inside it.
// The closing 0 is the terminator. Other tests rely on the ids 2305005 and 3005013 and on the
// exact text of the last entry.
const std::string kSmallCatalogue = "; loads, systems and economics entries\n"
                                    "1001001, 1001, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0\n"
                                    "\n"
                                    "; an entry split over three lines, with a comment between\n"
                                    "2305005, 2305, 5, 2,\n"
                                    "   1, 1, 13, 1, 1, 0,\n"
                                    "; (second key fields follow)\n"
                                    "   0, 0, 0, 0, 0\n"
                                    "3005013 3005 13 1 13 1 1 1 1 0 0 0 0 0 2005\n"
                                    "0\n";

// The shipped catalogue names each result once, and every result's number
// is its report's number and its own code: two parts of the engine adding
// results to one report cannot both take a number.
TEST(Catalogue, ShippedResultsAreNumberedOnceAndByTheirReport)
{
    TestContext ctx;
    ASSERT_EQ(loadNHRList(ctx.catalogue, TALLEX_PROGRAM_DIR "/", ctx.retry, ctx.messages), 0);
    // One set serves the entries of all file types, so an id repeated under another type is caught
    // as well.
    std::set<int32_t> seen;
    for (int type = 0; type < CNHRListFileArray::kFileTypes; ++type)
        for (const CNHRListEntry& e : ctx.catalogue.catalogue.entries(type)) {
            EXPECT_TRUE(seen.insert(e.ResultID).second) << e.ResultID << " is in the catalogue twice";
            // For 2305005 the division gives report 2305 and the remainder gives code 5.
            EXPECT_EQ(e.ResultID / 1000, e.ReportNumber) << e.ResultID;
            EXPECT_EQ(e.ResultID % 1000, e.VariableCode) << e.ResultID;
        }
    // Without a lower bound the loops would pass on an empty catalogue.
    EXPECT_GT(seen.size(), 300u);
}

TEST(Catalogue, CommentsAndSplitEntriesLoad)
{
    ScratchDir dir;
    writeText(dir.path() / "NHRList.txt", kSmallCatalogue);
    TestContext ctx;
    ASSERT_EQ(loadNHRList(ctx.catalogue, dir.folder().c_str(), ctx.retry, ctx.messages), 0);
    const auto& cat = ctx.catalogue.catalogue;
    EXPECT_EQ(cat.size(), 3u);
    const CNHRListEntry* e = cat.find(2305005);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->TableNumber, 2);
    // 13 is the seventh number of the entry and stands on its second line, so this fails if the
    // entry is not joined across lines.
    EXPECT_EQ(e->NumItems, 13);
    ASSERT_NE(cat.find(3005013), nullptr);
    EXPECT_EQ(cat.find(3005013)->Key1Type, 2005);
    EXPECT_EQ(cat.find(2305006), nullptr);
    EXPECT_TRUE(ctx.shown.empty());
}

TEST(Catalogue, TerminatorsEndTheList)
{
    ScratchDir dir;
    // A zero, a negative number and a number as high as 4000001 end the list alike. The valid
    // entry after the terminator must stay unread.
    for (const char* terminator : {"0", "-1", "4000001"}) {
        CNHRListFileArray cat;
        writeText(dir.path() / "NHRList.txt",
            entry({2305001, 2305, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}) + terminator + "\n" +
                entry({2305002, 2305, 2, 1, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
        ASSERT_TRUE(readNHRListFile(dir.path() / "NHRList.txt", cat, {1, {}}, nullptr)) << terminator;
        EXPECT_EQ(cat.size(), 1u);
        EXPECT_NE(cat.find(2305001), nullptr);
        EXPECT_EQ(cat.find(2305002), nullptr);
    }
}

TEST(Catalogue, ReturningReportKeyIsIndexedAgainAndBothGroupsAreFound)
{
    ScratchDir dir;
    CNHRListFileArray cat;
    // Report 2305 comes back after 2306, so its entries form two separate groups. An index that
    // kept one group for a report would lose either 2305001 or 2305002.
    writeText(dir.path() / "NHRList.txt",
        entry({2305001, 2305, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}) +
            entry({2306001, 2306, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}) +
            entry({2305002, 2305, 2, 1, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}) + "0\n");
    ASSERT_TRUE(readNHRListFile(dir.path() / "NHRList.txt", cat, {1, {}}, nullptr));
    EXPECT_NE(cat.find(2305001), nullptr);
    EXPECT_NE(cat.find(2305002), nullptr);
    EXPECT_NE(cat.find(2306001), nullptr);
}

TEST(Catalogue, MalformedFilesGiveMinus13WithOneMessageNamingTheLine)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::string shows;
    };
    const Case cases[] = {
        {"no terminator", entry({2305001, 2305, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}), "terminating entry"},
        {"entry cut short", "2305001, 2305, 1, 1, 1\n", "terminating entry"},
        {"word in place of a number", "; head\n2305001, 2305, x, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0\n0\n",
            "Line Number: 2"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        writeText(dir.path() / "NHRList.txt", c.text);
        TestContext ctx;
        EXPECT_EQ(loadNHRList(ctx.catalogue, dir.folder().c_str(), ctx.retry, ctx.messages), TLX_ERR_CATALOGUE)
            << c.what;
        // A failed first load must not leave a partly read catalogue behind.
        EXPECT_FALSE(ctx.catalogue.catalogue.loaded()) << c.what;
        ASSERT_EQ(ctx.shown.size(), 1u) << c.what;
        EXPECT_NE(ctx.shown[0].find("Unexpected Error Reading NHRList File: "), std::string::npos);
        EXPECT_NE(ctx.shown[0].find("Tallex.dll: ReadNHRListFile()"), std::string::npos);
        EXPECT_NE(ctx.shown[0].find(c.shows), std::string::npos) << ctx.shown[0];
    }
}

TEST(Catalogue, FolderRules)
{
    TestContext ctx;
    EXPECT_EQ(loadNHRList(ctx.catalogue, "", ctx.retry, ctx.messages), TLX_ERR_NO_CATALOGUE_DIR);
    EXPECT_EQ(loadNHRList(ctx.catalogue, nullptr, ctx.retry, ctx.messages), TLX_ERR_NO_CATALOGUE_DIR);
    ScratchDir empty;
    EXPECT_EQ(loadNHRList(ctx.catalogue, empty.folder().c_str(), ctx.retry, ctx.messages), TLX_ERR_CATALOGUE);

    ScratchDir dir;
    writeText(dir.path() / "NHRList.txt", kSmallCatalogue);
    ASSERT_EQ(loadNHRList(ctx.catalogue, dir.folder().c_str(), ctx.retry, ctx.messages), 0);
    // Once loaded, a missing folder text keeps it; a folder without the file
    // says so but leaves the loaded catalogue in use.
    EXPECT_EQ(loadNHRList(ctx.catalogue, "", ctx.retry, ctx.messages), 0);
    EXPECT_EQ(loadNHRList(ctx.catalogue, empty.folder().c_str(), ctx.retry, ctx.messages), TLX_ERR_CATALOGUE);
    EXPECT_NE(ctx.catalogue.catalogue.find(2305005), nullptr);
}

TEST(Catalogue, ReloadsOnModificationTimeOrOtherFolderButNotOtherwise)
{
    ScratchDir dir;
    auto path = dir.path() / "NHRList.txt";
    writeText(path, kSmallCatalogue);
    TestContext ctx;
    ASSERT_EQ(loadNHRList(ctx.catalogue, dir.folder().c_str(), ctx.retry, ctx.messages), 0);
    auto stamp = std::filesystem::last_write_time(path);

    // Same size and time: the loaded catalogue stays (a changed content goes unseen).
    std::string same = kSmallCatalogue;
    // Both texts are 20 characters long, so the file keeps its size and only the time can give the
    // change away.
    same.replace(same.find("3005013 3005 13 1 13"), 20, "3005014 3005 14 1 14");
    writeText(path, same);
    // Writing moved the modification time, so it is set back; otherwise the next load would read
    // the file again.
    std::filesystem::last_write_time(path, stamp);
    ASSERT_EQ(loadNHRList(ctx.catalogue, dir.folder().c_str(), ctx.retry, ctx.messages), 0);
    EXPECT_NE(ctx.catalogue.catalogue.find(3005013), nullptr);

    // Touched, same size: reloaded.
    std::filesystem::last_write_time(path, stamp + std::chrono::seconds(2));
    ASSERT_EQ(loadNHRList(ctx.catalogue, dir.folder().c_str(), ctx.retry, ctx.messages), 0);
    // The lookup shows which content is in use: 3005013 belongs to the old text, 3005014 to the
    // new one.
    EXPECT_EQ(ctx.catalogue.catalogue.find(3005013), nullptr);
    EXPECT_NE(ctx.catalogue.catalogue.find(3005014), nullptr);

    // Another folder whose file has the same size and time is another catalogue.
    ScratchDir other;
    auto otherPath = other.path() / "NHRList.txt";
    writeText(otherPath, kSmallCatalogue);
    // The time matches that of the loaded file, which leaves the folder as the only difference.
    // The loaded catalogue holds 3005014, so finding 3005013 proves the switch.
    std::filesystem::last_write_time(otherPath, stamp + std::chrono::seconds(2));
    ASSERT_EQ(loadNHRList(ctx.catalogue, other.folder().c_str(), ctx.retry, ctx.messages), 0);
    EXPECT_NE(ctx.catalogue.catalogue.find(3005013), nullptr);
}

// Every result id the program's code asks for, by the ranges it uses.
std::vector<int> idsTheProgramAsksFor()
{
    std::vector<int> ids = {2001004, 2001005, 2104004, 2305002, 2306055, 2311024, 2312025, 2501004, 2501005, 3005006,
        3005007, 3005013, 3005032, 2305018};
    // Both ends are included: 2201003 to 2201063 adds 61 ids.
    auto range = [&](int from, int to, int step = 1) {
        for (int id = from; id <= to; id += step)
            ids.push_back(id);
    };
    range(2201003, 2201063);
    // Reports 2305 to 2308 share these codes. With f = 2 the offset is 2000 and 2305185 becomes
    // 2307185.
    for (int f = 0; f < 4; ++f) {
        int b = 1000 * f;
        ids.push_back(2305001 + b);
        ids.push_back(2305005 + b);
        ids.push_back(2305055 + b);
        ids.push_back(2305185 + b);
        range(2305059 + b, 2305070 + b);
        range(2305161 + b, 2305172 + b);
    }
    range(2305006, 2305007);
    range(2305009, 2305013);
    ids.push_back(2305015);
    range(2306009, 2306015);
    range(2315003, 2315007);
    range(2317001, 2317010);
    range(2318003, 2318006);
    range(2319003, 2319007);
    range(2320001, 2320010);
    range(2401001, 2401007);
    range(2401021, 2401026);
    ids.push_back(2306185);
    return ids;
}

TEST(Catalogue, TheProgramCatalogueResolvesEveryIdTheProgramAsksFor)
{
    TestContext ctx;
    std::string folder = std::string(TALLEX_PROGRAM_DIR) + "/";
    ASSERT_EQ(loadNHRList(ctx.catalogue, folder.c_str(), ctx.retry, ctx.messages), 0) << folder;
    for (int id : idsTheProgramAsksFor()) {
        const CNHRListEntry* e = ctx.catalogue.catalogue.find(id);
        ASSERT_NE(e, nullptr) << id;
        EXPECT_EQ(e->ReportNumber, id / 1000) << id;
        // Report numbers and table numbers never meet.
        EXPECT_GE(e->ReportNumber, 1000) << id;
        EXPECT_GE(e->TableNumber, 1) << id;
        EXPECT_LE(e->TableNumber, 999) << id;
    }
    // The counts the callers rely on.
    EXPECT_EQ(ctx.catalogue.catalogue.find(2305005)->NumItems, 13);
    EXPECT_EQ(ctx.catalogue.catalogue.find(2305018)->NumItems, 13);
    EXPECT_EQ(ctx.catalogue.catalogue.find(2305185)->NumItems, 12);
    EXPECT_EQ(ctx.catalogue.catalogue.find(2306055)->NumItems, 12);
    EXPECT_EQ(ctx.catalogue.catalogue.find(3005032)->NumItems, 12);
    // A key type of 0 marks a result that is asked for without a name, as with 2305001; 3005013 is
    // asked for by a name of its key type.
    EXPECT_GT(ctx.catalogue.catalogue.find(2201053)->Key2Type, 0);
    EXPECT_GT(ctx.catalogue.catalogue.find(3005013)->Key1Type, 0);
    EXPECT_EQ(ctx.catalogue.catalogue.find(2305001)->Key1Type, 0);
}

} // namespace
} // namespace tallex
