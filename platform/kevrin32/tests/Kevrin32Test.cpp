// Kevrin32 over the real generated keyword table file.
#include "platform/kevrin32/Kevrin32.h"
#include "platform/kevrin32/Dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

class Kevrin32Test : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1) << RDKEY_GetLastError(); }
};

int command(const char* name) { return RDKEYGetBDLCommandIndex(name, 1); }

std::string keywordName(int keyword)
{
    char buf[kRDKEYNameBufferSize] = {};
    return RDKEYGetKeywordName(keyword - 1, buf, 1) ? std::string(buf) : std::string("<none>");
}

TEST_F(Kevrin32Test, CommandIndexByName)
{
    EXPECT_EQ(command("SPACE"), 8);
    EXPECT_EQ(RDKEYGetBDLCommandIndex("SPACE", 0), 8);
    EXPECT_EQ(command("space"), 8); // names compare without regard to case
    EXPECT_EQ(command("NO-SUCH-COMMAND"), kRDKEYNotFound);
    EXPECT_EQ(command(""), kRDKEYNotFound);
    EXPECT_EQ(command("A-NAME-LONGER-THAN-SIXTEEN"), kRDKEYNotFound);
    EXPECT_EQ(RDKEYGetBDLCommandIndex(nullptr, 1), kRDKEYNotFound);
    // An alias keeps its own row here.
    EXPECT_EQ(command("SCHEDULE-QV"), 43);
    EXPECT_EQ(RDKEYGetNumCommands(), 102);
}

TEST_F(Kevrin32Test, CommandNamesTakeZeroBasedPositions)
{
    char buf[kRDKEYNameBufferSize];
    ASSERT_EQ(RDKEYGetCommandName(8 - 1, buf, 1), 1);
    EXPECT_STREQ(buf, "SPACE");
    ASSERT_EQ(RDKEYGetCommandName(0, buf, 1), 1);
    EXPECT_STREQ(buf, "SCHEDULE");
    ASSERT_EQ(RDKEYGetCommandName(0, buf, 0), 1); // no abbreviation
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(RDKEYGetCommandName(-1, buf, 1), 0);
    EXPECT_EQ(RDKEYGetCommandName(102, buf, 1), 0);
}

TEST_F(Kevrin32Test, GetBDLInfoResolvesCommandAlone)
{
    BDLInfoQuery q;
    q.commandName = "SPACE";
    ASSERT_NE(GetBDLInfo(&q, 1), 0);
    EXPECT_EQ(q.commandIndex, 8);
    EXPECT_EQ(q.keywordIndex, kRDKEYBindsNothing);
    EXPECT_EQ(q.symbolType, 70); // kind code of SPACE components

    BDLInfoQuery alias;
    alias.commandName = "DAY-SCHEDULE-QV"; // library headers use the -QV spellings
    ASSERT_NE(GetBDLInfo(&alias, 1), 0);
    EXPECT_EQ(alias.commandIndex, 3);
    EXPECT_EQ(alias.symbolType, 74);

    BDLInfoQuery unknown;
    unknown.commandName = "SPACESHIP";
    EXPECT_EQ(GetBDLInfo(&unknown, 1), 0);
    EXPECT_EQ(GetBDLInfo(nullptr, 1), 0);
}

TEST_F(Kevrin32Test, GetBDLInfoResolvesKeyword)
{
    BDLInfoQuery q;
    q.commandName = "SPACE";
    q.keywordName = "ZONE-TYPE";
    ASSERT_NE(GetBDLInfo(&q, 1), 0);
    EXPECT_EQ(q.commandIndex, 8);
    EXPECT_EQ(q.keywordType, 2);
    EXPECT_EQ(q.arraySize, 1);
    EXPECT_EQ(q.symbolType, 105); // the ZONE-TYPE list
    // The conditioning code-word is read at "first keyword + 17".
    EXPECT_EQ(q.keywordIndex, RDKEYGetFirstKeywordIdx(8 - 1, 1) + 17);
    EXPECT_EQ(keywordName(q.keywordIndex), "ZONE-TYPE");

    BDLInfoQuery area;
    area.commandName = "SPACE";
    area.keywordName = "AREA";
    ASSERT_NE(GetBDLInfo(&area, 0), 0); // keyword set 0 counts as set 1
    EXPECT_EQ(area.unitsIndex, 9);
    EXPECT_EQ(area.keywordType, 1);

    // A query without a command name uses the command index it carries.
    BDLInfoQuery byIndex;
    byIndex.commandIndex = 55;
    byIndex.keywordName = "SPACE";
    ASSERT_NE(GetBDLInfo(&byIndex, 1), 0);
    EXPECT_EQ(byIndex.keywordIndex - RDKEYGetFirstKeywordIdx(55 - 1, 1) + 1, 144);

    BDLInfoQuery missing;
    missing.commandName = "SPACE";
    missing.keywordName = "NO-SUCH-KEYWORD";
    EXPECT_EQ(GetBDLInfo(&missing, 1), 0);
    EXPECT_EQ(missing.keywordIndex, kRDKEYBindsNothing);

    BDLInfoQuery parent;
    parent.commandName = "SPACE";
    parent.keywordName = "PARENT";
    ASSERT_NE(GetBDLInfo(&parent, 1), 0);
    EXPECT_EQ(parent.keywordIndex, kRDKEYParentKeyword);
    EXPECT_EQ(parent.symbolType, 41); // FLOOR components
}

TEST_F(Kevrin32Test, KeywordIndexAndInfoAgree)
{
    const int first = RDKEYGetFirstKeywordIdx(13 - 1, 1);
    const int nextTo = RDKEYGetBDLKeywordIndex("NEXT-TO", 13, -1);
    EXPECT_EQ(nextTo, first); // INTERIOR-WALL's first keyword
    EXPECT_EQ(RDKEYGetBDLKeywordIndex("NO-SUCH", 13, -1), kRDKEYNotFound);
    EXPECT_EQ(RDKEYGetBDLKeywordIndex("NEXT-TO", 999, -1), kRDKEYNotFound);
    EXPECT_EQ(RDKEYGetFirstKeywordIdx(0, 1), 1); // numbering starts at command 1

    BDLInfoQuery info;
    ASSERT_NE(GetBDLInfoFromKeyIdx(nextTo, &info), 0);
    EXPECT_EQ(info.commandIndex, 13);
    EXPECT_EQ(info.keywordType, 3);
    EXPECT_EQ(info.symbolType, 70); // a SPACE
    EXPECT_STREQ(info.keywordName, "NEXT-TO");
    EXPECT_EQ(GetBDLSymbolType(0, nextTo), 70);
    EXPECT_EQ(RDKEYGetKeywordType(nextTo), 3);
    EXPECT_EQ(GetBDLInfoFromKeyIdx(0, &info), 0);
    EXPECT_EQ(GetBDLInfoFromKeyIdx(1000000, &info), 0);

    // Walking the keywords of a command as the defaults tree does.
    const int n = RDKEYGetNumKeywords(40 - 1, 0);
    EXPECT_EQ(n, 120);
    const int poly = RDKEYGetFirstKeywordIdx(40 - 1, 1);
    EXPECT_EQ(keywordName(poly), "V1");
    EXPECT_EQ(keywordName(poly + n - 1), "V120");
}

TEST_F(Kevrin32Test, KeywordSetsRepeatPerType)
{
    EXPECT_EQ(GetBDLNumKeywordSets(71), 8); // THERMAL-STORAGE
    EXPECT_EQ(GetBDLNumKeywordSets(82), 4); // GROUND-LOOP-HX
    EXPECT_EQ(GetBDLNumKeywordSets(8), 1);
    EXPECT_EQ(GetBDLNumKeywordSets(1), 1); // TYPE values, one record set
    EXPECT_EQ(GetBDLNumKeywordSets(16), 0); // SET-DEFAULT has no keywords
    EXPECT_EQ(GetBDLNumKeywordSets(0), 0);
    const int k = RDKEYGetNumKeywords(71 - 1, 0);
    EXPECT_EQ(RDKEYGetFirstKeywordIdx(71 - 1, 2), RDKEYGetFirstKeywordIdx(71 - 1, 1) + k);
    EXPECT_EQ(RDKEYGetFirstKeywordIdx(71 - 1, 9), 0);
    // A command whose records do not repeat answers every TYPE with its one set.
    EXPECT_EQ(RDKEYGetFirstKeywordIdx(6 - 1, 2), RDKEYGetFirstKeywordIdx(6 - 1, 1));
    BDLInfoQuery q;
    q.commandName = "CONSTRUCTION";
    q.keywordName = "U-VALUE";
    EXPECT_NE(GetBDLInfo(&q, 2), 0);
    // The second set's CHRG-LOOP is a keyword of its own.
    const int second = RDKEYGetBDLKeywordIndex("CHRG-LOOP", 71, 2);
    EXPECT_EQ(second, RDKEYGetBDLKeywordIndex("CHRG-LOOP", 71, 1) + k);
}

TEST_F(Kevrin32Test, ParentAndChildCommands)
{
    struct Case
    {
        int command;
        std::vector<int> parents;
    };
    const Case cases[] = {
        {8, {41}}, // SPACE under FLOOR
        {10, {8}}, // walls under SPACE
        {13, {8}},
        {14, {8}},
        {11, {8}}, // the ROOF alias names its target's parent
        {12, {10, 13, 14}}, // WINDOW in any wall
        {33, {10, 13, 14}}, // DOOR
        {55, {48}}, // ZONE under SYSTEM
        {41, {}}, // FLOOR is a top level
        {1, {}},
    };
    for (const Case& c : cases) {
        int list[5] = {};
        const int n = RDKEY_LoadParentComponentTypes(c.command, list, 5);
        EXPECT_EQ(std::vector<int>(list, list + n), c.parents) << "command " << c.command;
    }
    int one[1];
    EXPECT_EQ(RDKEY_LoadParentComponentTypes(12, one, 1), 1); // capped by the caller's size
    int kids[10] = {};
    const int n = RDKEY_LoadChildComponentTypes(8, kids, 10);
    EXPECT_EQ(std::vector<int>(kids, kids + n), (std::vector<int>{10, 13, 14}));
}

TEST_F(Kevrin32Test, SymbolLookups)
{
    EXPECT_EQ(GetBDLSymbolIndex(117, "AIR"), 861);
    EXPECT_EQ(GetBDLSymbolIndex(118, "NONE"), 872);
    EXPECT_EQ(GetBDLSymbolIndex(142, "FRACTION"), 471);
    EXPECT_EQ(GetBDLSymbolIndex(116, "2"), GetBDLSymbolIndex(116, "1") + 1);
    EXPECT_EQ(GetBDLSymbolIndex(117, "NO-SUCH-WORD"), 0);
    EXPECT_EQ(GetBDLSymbolIndex(118, "AIR"), 0); // right name, wrong list
}

// A file that is not a keyword table file is refused with a message, and the
// tables loaded before stay in force.
TEST_F(Kevrin32Test, BadFileIsRefusedAndOldTablesStay)
{
    const std::string path = ::testing::TempDir() + "kevrin_bad.bin";
    {
        std::ofstream out(path, std::ios::binary);
        out << "not a keyword table";
    }
    EXPECT_EQ(RDKEY_LoadKeywordFile(path.c_str()), 0);
    EXPECT_NE(std::strstr(RDKEY_GetLastError(), "kevrin_bad.bin"), nullptr);
    EXPECT_EQ(RDKEY_LoadKeywordFile("/nonexistent/BDLKEY.BIN"), 0);
    EXPECT_EQ(command("SPACE"), 8);
}

} // namespace
