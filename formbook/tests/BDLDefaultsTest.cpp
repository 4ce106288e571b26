// The BDL default definitions: the tree built from the keyword tables, the
// defaults text reader and its errors, the lookup, the cache body, and the
// shipped defaults file against the program's own keyword tables.
#include "formbook/BDLDefaults.h"
#include "formbook/Formbook.h"
#include "formbook/tests/DefaultsFixtureTable.h"

#include "common/MessageBox.h"
#include "common/QVArchive.h"
#include "common/QVTextFile.h"
#include "common/testing/TempDir.h"
#include "platform/kevrin32/Kevrin32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using formbook::GetBDLDefaults;
using formbook::ParseDefaultDefinitions;
using formbook::ParseDefaultsText;

int commandIndex(const char* name) { return RDKEYGetBDLCommandIndex(name, 0); }

int keywordIndex(const char* command, const char* keyword, int set = 0)
{
    BDLInfoQuery q;
    q.commandName = command;
    q.keywordName = keyword;
    return GetBDLInfo(&q, set) ? q.keywordIndex : 0;
}

const CBDLDefaultData* find(const CBDLDefaultCommandArray& root, const char* command, int set, const char* keyword)
{
    return root.Find(commandIndex(command), set, keywordIndex(command, keyword, set));
}

class DefaultsFixture : public ::testing::Test
{
protected:
    void SetUp() override { defaultstest::loadFixtureTable(dir.file("BDLKEY.BIN")); }

    // Parses text as the defaults file; the boxes shown are kept in messages.
    int parse(const std::string& text, CBDLDefaultCommandArray& root)
    {
        const std::string path = dir.write("BDLDefaults.txt", text);
        talvane::common::ScopedMessageBoxHandler handler([this](const MessageBoxRequest& r) {
            messages.push_back(r.caption + " | " + r.text);
            return reply::kOk;
        });
        return ParseDefaultDefinitions(path, root);
    }

    // Reads text as the program does (Formbook_ReadDefaultsFile), into the
    // defaults in force; the boxes shown are kept in messages.
    int read(const std::string& text, const std::string& cacheName = "BDLDefaults.bin", int forceText = 1)
    {
        const std::string path = dir.write("BDLDefaults.txt", text);
        talvane::common::ScopedMessageBoxHandler handler([this](const MessageBoxRequest& r) {
            messages.push_back(r.caption + " | " + r.text);
            return reply::kOk;
        });
        return Formbook_ReadDefaultsFile(
            nullptr, dir.file("BDLKEY.BIN").c_str(), path.c_str(), dir.file(cacheName).c_str(), forceText);
    }

    // The error a text raises, or nullopt when it parses.
    std::optional<CQVFileException> errorOf(const std::string& text)
    {
        CBDLDefaultCommandArray root;
        try {
            ParseDefaultsText(dir.write("BDLDefaults.txt", text), root);
        } catch (const CQVFileException& e) {
            return e;
        }
        return std::nullopt;
    }

    talvane::testing::TempDir dir{"defaults"};
    std::vector<std::string> messages;
};

TEST_F(DefaultsFixture, FileOfOnlyEndLabelsEveryKeywordByItsFullName)
{
    CBDLDefaultCommandArray root;
    ASSERT_EQ(parse("; nothing but the end\nEND\n", root), 1);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(root.GetSize(), 4);

    std::vector<std::string> labels;
    for (const CBDLDefaultCommand& command : root.commands)
        for (const CBDLDefaultCommandType& set : command.keywordSets)
            for (const CBDLDefaultData& record : set.data) {
                labels.push_back(record.labelText);
                EXPECT_EQ(record.helpId, 0) << record.labelText;
                EXPECT_EQ(record.topicHelpId, 0) << record.labelText;
                EXPECT_EQ(record.decimals, 0) << record.labelText;
                EXPECT_EQ(record.toolTipText, "") << record.labelText;
            }
    const std::vector<std::string> expected{"TANK(type=1):TYPE", "TANK(type=1):CHILL-RATE", "TANK(type=2):TYPE",
        "TANK(type=2):HEAT-RATE", "ROOM:AREA", "ROOM:HEIGHT", "ROOM:SHAPE", "ROOM-QV:AREA", "ROOM-QV:HEIGHT",
        "ROOM-QV:SHAPE"};
    EXPECT_EQ(labels, expected);

    // Command index c is element c - 1; TANK has sets 1 and 2, ROOM set 0 only;
    // END has no keywords.
    EXPECT_EQ(root.GetAt(0).commandIndex, 1);
    EXPECT_EQ(root.GetAt(0).GetAt(1).keywordSet, 2);
    EXPECT_EQ(root.GetAt(1).GetAt(0).keywordSet, 0);
    EXPECT_EQ(root.GetAt(3).GetSize(), 0);
}

TEST_F(DefaultsFixture, LineFillsItsKeywordsRecord)
{
    CBDLDefaultCommandArray root;
    ASSERT_EQ(parse("ROOM 0 AREA \"Floor Area (ft2)\", 1101, 1100, 7, 1, \"Area of the room\"\n"
                    "ROOM 0 HEIGHT,\"first\",1,2,3,4,\"one\"\n"
                    "ROOM 0 HEIGHT \"Height\" , 2101 2100 0 2 \"Height \"\"inside\"\"\"\n"
                    "END\n"
                    "this is never read \"\n",
                  root),
        1)
        << messages.front();
    const CBDLDefaultData* area = find(root, "ROOM", 0, "AREA");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->labelText, "Floor Area (ft2)");
    EXPECT_EQ(area->helpId, 1101);
    EXPECT_EQ(area->topicHelpId, 1100);
    EXPECT_EQ(area->spareNumber, 7);
    EXPECT_EQ(area->decimals, 1);
    EXPECT_EQ(area->toolTipText, "Area of the room");
    // A keyword named twice takes its last line.
    const CBDLDefaultData* height = find(root, "ROOM", 0, "HEIGHT");
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(height->labelText, "Height");
    EXPECT_EQ(height->helpId, 2101);
    EXPECT_EQ(height->decimals, 2);
    EXPECT_EQ(height->toolTipText, "Height \"inside\"");
    EXPECT_EQ(find(root, "ROOM", 0, "SHAPE")->labelText, "ROOM:SHAPE");
}

// Keyword sets 0 and 1 address the first set, of a command with keyword sets
// and of one without; the lookup accepts any set for a command with one set.
TEST_F(DefaultsFixture, KeywordSetsZeroAndOneAddressTheFirstSet)
{
    ASSERT_EQ(read("TANK 0 TYPE \"zero\", 1, 0, 0, 0, \"\"\n"
                   "TANK 1 CHILL-RATE \"one\", 2, 0, 0, 0, \"\"\n"
                   "TANK 2 TYPE \"hot\", 3, 0, 0, 0, \"\"\n"
                   "ROOM 1 AREA \"area\", 4, 0, 0, 0, \"\"\n"
                   "END\n"),
        1);
    ASSERT_NE(GetBDLDefaults(), nullptr);
    const CBDLDefaultCommandArray& root = *GetBDLDefaults();
    const CBDLDefaultCommand& tank = root.GetAt(commandIndex("TANK") - 1);
    EXPECT_EQ(tank.GetAt(0).GetAt(0).labelText, "zero");
    EXPECT_EQ(tank.GetAt(0).GetAt(1).labelText, "one");
    EXPECT_EQ(tank.GetAt(1).GetAt(0).labelText, "hot");
    EXPECT_EQ(tank.GetAt(1).GetAt(1).labelText, "TANK(type=2):HEAT-RATE");

    const int room = commandIndex("ROOM");
    const int area = keywordIndex("ROOM", "AREA");
    const int tankIndex = commandIndex("TANK");
    const int heatRate = keywordIndex("TANK", "HEAT-RATE", 2);
    struct Case
    {
        int command, set, keyword;
        const char* label; // null: not found
    };
    const Case cases[] = {
        {room, 0, area, "area"},
        {room, 1, area, "area"},
        {room, 2, area, "area"}, // one set: any set number
        {room, 99, area, "area"},
        {room, -1, area, "area"},
        {tankIndex, 2, heatRate, "TANK(type=2):HEAT-RATE"},
        {tankIndex, 1, heatRate, nullptr}, // keyword of the other set
        {tankIndex, 3, heatRate, nullptr}, // no third set
        {tankIndex, 0, keywordIndex("TANK", "TYPE", 1), "zero"},
        {0, 0, area, nullptr},
        {5, 0, area, nullptr},
        {room, 0, area - 1, nullptr},
        {room, 0, area + 3, nullptr},
        {room, 0, -2147483647 - 1, nullptr},
    };
    for (const Case& c : cases) {
        CBDLDefaultData sentinel;
        CBDLDefaultData* out = &sentinel; // the lookup clears it first
        const int found = Formbook_GetDefaultData(&out, c.command, c.set, c.keyword);
        SCOPED_TRACE(testing::Message() << c.command << "/" << c.set << "/" << c.keyword);
        if (!c.label) {
            EXPECT_EQ(found, 0);
            EXPECT_EQ(out, nullptr);
        } else {
            EXPECT_NE(found, 0);
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(out->labelText, c.label);
        }
    }
}

TEST_F(DefaultsFixture, BadLinesAreReportedWithTheirPlace)
{
    const std::string tail = " \"label\", 1, 2, 3, 4, \"tip\"\nEND\n";
    struct Case
    {
        const char* name;
        std::string text;
        int code;
        std::string shown; // the exception's text
        int line, column;
    };
    const Case cases[] = {
        {"set 2 of a command with one set", "ROOM 0 AREA \"a\", 1, 2, 3, 4, \"t\"\n  ROOM 2 AREA" + tail,
            TextFileError::kInvalidCommandKeyword, "ROOM / AREA", 2, 3},
        {"keyword of another set", "TANK 1 HEAT-RATE" + tail, TextFileError::kInvalidCommandKeyword, "TANK / HEAT-RATE",
            1, 1},
        {"no third set", "TANK 3 TYPE" + tail, TextFileError::kInvalidCommandKeyword, "TANK / TYPE", 1, 1},
        {"lower-case end is a command name", "end 0 AREA" + tail, TextFileError::kInvalidCommandKeyword, "end / AREA",
            1, 1},
        {"unknown command", "HALL 0 AREA" + tail, TextFileError::kInvalidCommandKeyword, "HALL / AREA", 1, 1},
        {"unknown keyword", "ROOM 0 WIDTH" + tail, TextFileError::kInvalidCommandKeyword, "ROOM / WIDTH", 1, 1},
        {"pseudo-keyword", "ROOM 0 PARENT" + tail, TextFileError::kInvalidCommandKeyword, "ROOM / PARENT", 1, 1},
        {"command only", "ROOM 0 ," + tail, TextFileError::kInvalidCommandKeyword, "ROOM / ", 1, 1},
        {"unquoted label", "ROOM 0 AREA label, 1, 2, 3, 4, \"tip\"\nEND\n", TextFileError::kMissingStartingQuote,
            "label, 1, 2, 3, 4, ", 1, 32},
        {"label not closed", "ROOM 0 AREA \"label, 1, 2, 3, 4\nEND\n", TextFileError::kMissingEndingQuote,
            "label, 1, 2, 3, 4", 1, 31},
        {"help ID not a number", "ROOM 0 AREA \"l\", x1, 2, 3, 4, \"t\"\nEND\n", TextFileError::kExpectingInteger, "x1",
            1, 20},
        {"set not a number", "ROOM zero AREA" + tail, TextFileError::kExpectingInteger, "zero", 1, 10},
        {"command starting with a digit", "9ROOM 0 AREA" + tail, TextFileError::kExpectingCharacter, "9ROOM", 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto e = errorOf(c.text);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->GetCode(), c.code);
        EXPECT_EQ(e->GetText(), c.shown);
        EXPECT_EQ(e->GetFileName(), "BDLDefaults.txt");
        EXPECT_EQ(e->GetLine(), c.line);
        EXPECT_EQ(e->GetColumn(), c.column);
    }
}

TEST_F(DefaultsFixture, ParseErrorIsShownOnceNamingFileLineAndColumn)
{
    CBDLDefaultCommandArray root;
    EXPECT_EQ(parse("ROOM 0 AREA \"a\", 1, 2, 3, 4, \"t\"\nROOM 0 WIDTH \"w\", 1, 2, 3, 4, \"t\"\nEND\n", root), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("File Exception | "), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("BDLDefaults.txt"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("Invalid Command/Keyword: ROOM / WIDTH"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("Line Number: 2\nColumn Number: 1\n"), std::string::npos) << messages[0];
}

// Whatever stands between a tool tip's closing quote and the next comma is
// skipped; the next line is read as usual.
TEST_F(DefaultsFixture, TextAfterToolTipUpToTheCommaIsSkipped)
{
    CBDLDefaultCommandArray root;
    ASSERT_EQ(parse("ROOM 0 AREA \"a\", 1, 2, 3, 4, \"tip\" stray words, \n"
                    "ROOM 0 HEIGHT \"h\", 5, 6, 7, 8, \"tip two\" more\n"
                    "ROOM 0 SHAPE \"s\", 9, 9, 9, 9, \"\"\n"
                    "END\n",
                  root),
        1);
    EXPECT_EQ(find(root, "ROOM", 0, "AREA")->toolTipText, "tip");
    EXPECT_EQ(find(root, "ROOM", 0, "HEIGHT")->toolTipText, "tip two");
    EXPECT_EQ(find(root, "ROOM", 0, "HEIGHT")->helpId, 5);
    EXPECT_EQ(find(root, "ROOM", 0, "SHAPE")->labelText, "s");
}

// A file that ends before END fails with a message naming the file; what was
// read before stays in the tree the parse built.
TEST_F(DefaultsFixture, FileWithoutEndFailsWithAMessage)
{
    for (const std::string& text : {std::string("ROOM 0 AREA \"a\", 1, 2, 3, 4, \"t\"\n"),
             std::string("ROOM 0 AREA \"a\", 1, 2"), std::string("")}) {
        SCOPED_TRACE(text);
        messages.clear();
        CBDLDefaultCommandArray root;
        EXPECT_EQ(parse(text, root), 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("BDLDefaults.txt: unexpected end of file"), std::string::npos) << messages[0];
        EXPECT_EQ(root.GetSize(), 4);
    }
}

// Through the program's read: a file without END gives 0, one message naming
// the file, no cache, and the defaults read before stay in force.
TEST_F(DefaultsFixture, ReadOfFileWithoutEndKeepsTheDefaultsInForce)
{
    ASSERT_EQ(read("ROOM 0 AREA \"before\", 1, 2, 3, 4, \"t\"\nEND\n"), 1);
    const CBDLDefaultCommandArray* before = GetBDLDefaults();
    ASSERT_NE(before, nullptr);

    EXPECT_EQ(read("ROOM 0 AREA \"after\", 1, 2, 3, 4, \"t\"\n", "Other.bin"), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("BDLDefaults.txt: unexpected end of file"), std::string::npos) << messages[0];
    EXPECT_FALSE(std::filesystem::exists(dir.file("Other.bin")));
    ASSERT_EQ(GetBDLDefaults(), before);
    EXPECT_EQ(find(*before, "ROOM", 0, "AREA")->labelText, "before");
}

// The records of an alias command are its own: a line naming ROOM-QV fills
// ROOM-QV's record and leaves ROOM's as it was.
TEST_F(DefaultsFixture, AliasLineFillsTheAliasRecords)
{
    CBDLDefaultCommandArray root;
    ASSERT_EQ(
        parse("ROOM 0 AREA \"room\", 1, 0, 0, 0, \"\"\nROOM-QV 0 AREA \"quick\", 2, 0, 0, 0, \"\"\nEND\n", root), 1);
    const int area = keywordIndex("ROOM", "AREA");
    EXPECT_EQ(root.Find(commandIndex("ROOM"), 0, area)->labelText, "room");
    EXPECT_EQ(root.Find(commandIndex("ROOM-QV"), 0, area)->labelText, "quick");
}

TEST_F(DefaultsFixture, MissingFileIsReported)
{
    CBDLDefaultCommandArray root;
    talvane::common::ScopedMessageBoxHandler handler([this](const MessageBoxRequest& r) {
        messages.push_back(r.text);
        return reply::kOk;
    });
    EXPECT_EQ(ParseDefaultDefinitions(dir.file("Missing.txt"), root), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Missing.txt"), std::string::npos);
}

CQVArchive stored(CBDLDefaultCommandArray& root)
{
    CQVArchive out;
    root.SerializeBody(out, 2);
    return out;
}

TEST_F(DefaultsFixture, CacheBodyGivesTheParsedTree)
{
    CBDLDefaultCommandArray parsed;
    ASSERT_EQ(parse("TANK 2 HEAT-RATE \"Heat rate \xC2\xB0\", 70000, -1, 3, 2, \"hot side\"\n"
                    "ROOM 0 AREA \"" +
                      std::string(300, 'a') + "\", 1, 2, 3, 4, \"t\"\nEND\n",
                  parsed),
        1);
    CQVArchive out = stored(parsed);
    CQVArchive in(out.GetBuffer(), "BDLDefaults.bin");
    CBDLDefaultCommandArray loaded;
    loaded.Add(CBDLDefaultCommand(77)); // loading replaces what was there
    loaded.SerializeBody(in, 2);
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(loaded, parsed);
    EXPECT_EQ(find(loaded, "TANK", 2, "HEAT-RATE")->helpId, 70000);
    EXPECT_EQ(find(loaded, "TANK", 2, "HEAT-RATE")->topicHelpId, -1);
}

// A damaged cache body is refused with the archive's error, before a count
// read from it can allocate.
TEST_F(DefaultsFixture, DamagedCacheBodyIsRefused)
{
    CBDLDefaultCommandArray parsed;
    ASSERT_EQ(parse("END\n", parsed), 1);
    const std::vector<std::uint8_t> good = stored(parsed).GetBuffer();

    auto withCount = [&](std::int32_t count) {
        std::vector<std::uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i));
        return bytes;
    };
    const std::vector<std::vector<std::uint8_t>> damaged{
        std::vector<std::uint8_t>(good.begin(), good.end() - 1), // truncated
        withCount(-1), withCount(0x7FFFFFFF),
        withCount(5), // one command more than the stream holds
    };
    for (const auto& bytes : damaged) {
        CQVArchive in(bytes, "BDLDefaults.bin");
        CBDLDefaultCommandArray loaded;
        EXPECT_THROW(loaded.SerializeBody(in, 2), CQVArchiveException);
    }
}

// The shipped defaults file against the program's keyword tables: it parses
// without a message, and every keyword of every command and keyword set has a
// record with a label of its own and help IDs, so no bound control meets a
// missing default.
TEST(ShippedDefaults, CoversEveryKeywordOfTheTables)
{
    ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1) << RDKEY_GetLastError();
    std::vector<std::string> messages;
    talvane::common::ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        messages.push_back(r.text);
        return reply::kOk;
    });
    talvane::testing::TempDir dir("shipped-defaults");
    const std::string cache = dir.file("BDLDefaults.bin");
    ASSERT_EQ(Formbook_ReadDefaultsFile(nullptr, TALVANE_BDLKEY_FILE, TALVANE_BDL_DEFAULTS_FILE, cache.c_str(), 1), 1);
    ASSERT_TRUE(messages.empty()) << messages.front();
    ASSERT_NE(GetBDLDefaults(), nullptr);
    const CBDLDefaultCommandArray parsed = *GetBDLDefaults();

    // The next start reads the cache and finds the same tree.
    ASSERT_TRUE(std::filesystem::exists(cache));
    ASSERT_EQ(Formbook_ReadDefaultsFile(nullptr, TALVANE_BDLKEY_FILE, TALVANE_BDL_DEFAULTS_FILE, cache.c_str(), 0), 1);
    EXPECT_EQ(*GetBDLDefaults(), parsed);

    int records = 0;
    for (int c = 1; c <= RDKEYGetNumCommands(); ++c) {
        const int sets = GetBDLNumKeywordSets(c);
        const int perSet = RDKEYGetNumKeywords(c - 1, 0);
        for (int s = 0; s <= sets; ++s) {
            if (s == 0 && sets != 1)
                continue;
            const int first = RDKEYGetFirstKeywordIdx(c - 1, std::max(s, 1));
            for (int k = first; k < first + perSet; ++k) {
                CBDLDefaultData* record = nullptr;
                ASSERT_NE(Formbook_GetDefaultData(&record, c, s, k), 0) << c << "/" << s << "/" << k;
                ++records;
                SCOPED_TRACE(record->labelText);
                EXPECT_EQ(record->keywordIndex, k);
                EXPECT_NE(record->helpId, 0);
                EXPECT_NE(record->topicHelpId, 0);
                EXPECT_FALSE(record->toolTipText.empty());
            }
        }
    }
    EXPECT_GT(records, 1000);

    // Labels carry the unit and hand-written entries win over generated ones.
    CBDLDefaultData* area = nullptr;
    ASSERT_NE(Formbook_GetDefaultData(&area, commandIndex("SPACE"), 0, keywordIndex("SPACE", "AREA")), 0);
    EXPECT_EQ(area->labelText, "Floor Area (ft2)");
    CBDLDefaultData* uValue = nullptr;
    ASSERT_NE(
        Formbook_GetDefaultData(&uValue, commandIndex("CONSTRUCTION"), 0, keywordIndex("CONSTRUCTION", "U-VALUE")), 0);
    EXPECT_NE(uValue->labelText.find("(Btu/h-ft2-\xC2\xB0"
                                     "F)"),
        std::string::npos)
        << uValue->labelText;
}

} // namespace
