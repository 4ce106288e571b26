// The air-system diagram text reader, on the keyword tables and building
// database of the build and on the shipped diagram file.
#include "formbook/AirSystemDiagrams.h"
#include "formbook/Definitions.h"
#include "formbook/DialogDefinitions.h"

#include "common/MessageBox.h"
#include "common/testing/TempDir.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using talvane::testing::TempDir;

// Fixture that parses small texts and records what the reader shows. The keyword tables and
// building database are loaded once for the suite, while GoogleTest builds a new fixture object
// for each test, so the folder, the tree and the message list start fresh. Members are destroyed
// in reverse order, so the handler object goes before the list it appends to; keep it declared
// last.
class AirSystemDiagramReader : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1) << RDKEY_GetLastError();
        ASSERT_EQ(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1) << corvane::LastError();
    }

protected:
    // Parses the text as a diagram file; boxes holds the messages shown.
    int Parse(const std::string& text)
    {
        // Both results are cleared first because some tests parse several texts in one body.
        // Without this, the fault table's check for exactly one message would count those of
        // earlier cases too.
        root = CAirSystemDiagramData{};
        boxes.clear();
        // The file name is part of what is tested: the fault cases look for it in the message
        // text. The bool becomes 1 or 0 so that parses are checked in the same style as the int
        // results of the Formbook calls.
        return ParseAirSystemDiagramDefinitions(root, dir.write("BDLAirSystemDiagrams.txt", text)) ? 1 : 0;
    }
    std::string Shown() const
    {
        std::string all;
        for (const MessageBoxRequest& box : boxes)
            all += box.text + "\n";
        return all;
    }
    // Looks up the indices a command and keyword have in the loaded tables, so the expected values
    // follow the build's tables instead of being fixed numbers here. A failed lookup fails the
    // test but still returns the query, and the trace names the pair.
    static BDLInfoQuery Names(const char* command, const char* keyword, int set = 1)
    {
        BDLInfoQuery q;
        q.commandName = command;
        q.keywordName = keyword;
        EXPECT_NE(GetBDLInfo(&q, set), 0) << command << " " << keyword;
        return q;
    }

    TempDir dir{"airdiag"};
    CAirSystemDiagramData root;
    std::vector<MessageBoxRequest> boxes;
    // Stores each request and answers OK at once, so a fault never waits for a user and the test
    // can read the text afterwards.
    talvane::common::ScopedMessageBoxHandler handler{[this](const MessageBoxRequest& box) {
        boxes.push_back(box);
        return reply::kOk;
    }};
};

TEST_F(AirSystemDiagramReader, FaultsAreReportedWhereTheyStand)
{
    struct Case
    {
        const char* what;
        const char* text;
        const char* message; // a part of the one message shown
        int line; // the message's line number, 0: none given
    };
    const Case cases[] = {
        {"no record before END", "FILE_STRUCT_VERSION 2\nEND\n", "Unexpected 'END' in reading Screen Data", 0},
        {"six conditions: refused before any is read (the unknown names are never met)",
            "ICONINSTALL 1, 0, NONE, 0, 1, 6, AND,\n  NOSUCH 1 NOSUCH 0 = VALUE 1\nEND\n",
            "Too few or many Install/Uninstall conditions listed in file.", 1},
        {"no condition", "ICONINSTALL 1, 0, NONE, 0, 1, 0, AND,\nEND\n", "Install/Uninstall conditions", 1},
        {"a key the building database does not hold",
            "ICONINSTALL 1, 0, HVACWiz:NoSuchProperty, 5, 0, 1, 1, AND,\n  SYSTEM 1 RETURN-STATIC 0 > VALUE 0\nEND\n",
            "Invalid key: 'HVACWiz:NoSuchProperty'", 1},
        {"a condition on an unknown keyword",
            "ICONINSTALL 1, 0, NONE, 0, 1, 1, AND,\n  SYSTEM 1 NO-SUCH-KEYWORD 0 > VALUE 0\nEND\n",
            "Invalid Command/Keyword. Control ID: 'SYSTEM'", 2},
        {"an icon case on an unknown command", "ICONCASE 1,\n  1, NOSUCH, 1, TYPE, 0, 0,\nEND\n",
            "Invalid Command/Keyword. Control ID: 'NOSUCH'", 2},
        {"ICONCASE inside a window", "DIAGWIN 1, 0, 0, -1\n  ICONCASE 1,\nEND\n", "Invalid Control Heading: 'ICONCASE'",
            2},
        {"ICONINSTALL inside a window", "DIAGWIN 1, 0, 0, -1\nLABEL \"a\", STD LEFT 0 0 0 0 0 0 0\nICONINSTALL\nEND\n",
            "Invalid Control Heading: 'ICONINSTALL'", 3},
        {"a dialog control in a window", "DIAGWIN 1, 0, 0, -1\n  EDIT 5\nEND\n", "Invalid Control Heading: 'EDIT'", 2},
        {"a CASE open at the next window", "DIAGWIN 1, 0, 0, -1\n  CASE ELSE\nDIAGWIN 2, 0, 0, 2\nEND\n",
            "ENDCASE Must Have A Corresponding CASE", 3},
        {"an item before the first window", "SPREAD s 1 ALL NONE 0\nLABEL \"a\", STD LEFT 0 0 0 0 0 0 0\nEND\n",
            "Invalid Control Heading: 'LABEL'", 2},
        {"a dialog window in a diagram file", "MODDLG 1\nEND\n", "Invalid Control Heading: 'MODDLG'", 1},
        {"an item after the ENDCASE that closed the root case",
            "DIAGWIN 1, 0, 0, -1\n  ENDCASE\n  RECT 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\nEND\n",
            "ENDCASE Must Have A Corresponding CASE", 3},
        {"the end of the file before END", "DIAGWIN 1, 0, 0, -1\n  RECT 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n",
            "Unexpected end of file", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Parse(c.text), 0);
        // Exactly one message, so a fault must not set off follow-up reports. This has to be an
        // ASSERT, because the next lines read boxes[0].
        ASSERT_EQ(boxes.size(), 1u) << Shown();
        EXPECT_NE(boxes[0].text.find(c.message), std::string::npos) << boxes[0].text;
        if (c.line) {
            EXPECT_NE(boxes[0].text.find("Line Number: " + std::to_string(c.line) + "\n"), std::string::npos)
                << boxes[0].text;
        }
        // The message about an early END is exempt from the file-name check. The search respects
        // case, so "Unexpected end of file" is not exempt and still has to name the file.
        if (std::string(c.message).find("Unexpected 'END'") == std::string::npos) {
            EXPECT_NE(boxes[0].text.find("BDLAirSystemDiagrams.txt"), std::string::npos) << boxes[0].text;
        }
    }
}

TEST_F(AirSystemDiagramReader, InstallConditionSets)
{
    // The three records vary the layout on purpose: commas or plain blanks between fields,
    // conditions on their own lines or on the header's line, and loose text after a closing quote,
    // which is skipped up to the next comma. In the first header, 7, 8, 1, 2 after the key are
    // number 3, number 4, number 5 and the condition count.
    ASSERT_EQ(Parse("ICONINSTALL 4, -1, HVACWiz:HeatSource, 7, 8, 1, 2, AND,\n"
                    "  SYSTEM, 2, HEAT-SOURCE, 0, !=, SYMIDX, \"FURNACE\" text up to the comma,\n"
                    "  SYSTEM, 1, RETURN-STATIC, 0, <=, VALUE, 1.5\n"
                    "ICONINSTALL 5, 0, NONE, 8, 0, 4, OR,\n"
                    "  SYSTEM 1 RETURN-STATIC 0 = required\n"
                    "  SYSTEM 1 RETURN-STATIC 0 = unused\n"
                    "  SYSTEM 1 RETURN-STATIC 0 = no_default\n"
                    "  SYSTEM 1 HEAT-SOURCE 0 > DEFAULT\n"
                    "ICONINSTALL 6, 0, NONE, 0, 0, 1, AND SYSTEM 1 RETURN-STATIC 0 = unfilled\n"
                    "DIAGWIN 1 0 0 -1\nEND\n"),
        1)
        << Shown();
    EXPECT_TRUE(boxes.empty()) << Shown();
    ASSERT_EQ(root.installInfos.GetSize(), 3);

    const BDLInfoQuery heat = Names("SYSTEM", "HEAT-SOURCE");
    const BDLInfoQuery ret = Names("SYSTEM", "RETURN-STATIC");
    CBtnInstallInfo keyed;
    keyed.id = 4;
    keyed.number2 = -1;
    // The expected key is asked from the database by the same name the text uses, so the test
    // holds for whatever number the build's database gives it.
    keyed.databaseKey = static_cast<int>(BDX_GetDatabaseID("HVACWiz:HeatSource", 0, 0, 0));
    keyed.number3 = 7;
    keyed.number4 = 8;
    keyed.number5 = 1;
    keyed.conditionCount = 2;
    keyed.allConditions = 1;
    // The record's keyword set is kept; the names resolve in the first set.
    keyed.conditions[0] = {heat.commandIndex, 2, heat.keywordIndex, 0, 5, kSourceSymbolIndex,
        GetBDLSymbolIndex(heat.symbolType, "FURNACE"), 0.0f};
    // The operators are stored as numbers: "<=" is 3 here and "!=" is 5 in the condition before. A
    // VALUE source fills the number and leaves the symbol index 0, the reverse of the SYMIDX
    // condition.
    keyed.conditions[1] = {ret.commandIndex, 1, ret.keywordIndex, 0, 3, kSourceValue, 0, 1.5f};
    // The expected values come from lookups too, so a name that failed alike on both sides would
    // still compare equal. These two checks rule that out by requiring real, positive results.
    EXPECT_GT(keyed.databaseKey, 0);
    EXPECT_GT(keyed.conditions[0].symbolIndex, 0);
    EXPECT_EQ(root.installInfos.GetAt(0), keyed);

    // The key NONE: no number 3 follows, so the record has one number fewer.
    const CBtnInstallInfo& none = root.installInfos.GetAt(1);
    // Traced through the header "5, 0, NONE, 8, 0, 4, OR": with number 3 left out, 8 goes to
    // number 4, 0 to number 5 and 4 to the condition count. Reading number 3 regardless would
    // shift every later field by one.
    EXPECT_EQ(none.databaseKey, 0);
    EXPECT_EQ(none.number3, 0);
    EXPECT_EQ(none.number4, 8);
    EXPECT_EQ(none.number5, 0);
    EXPECT_EQ(none.conditionCount, 4);
    EXPECT_EQ(none.allConditions, 0); // any join word but AND
    // The two arrays run parallel to the four conditions in the text: required, unused,
    // no_default, DEFAULT. The first three words are kept both as a source and as a marker in the
    // value field; DEFAULT has no marker and leaves the value 0. Exact float comparison works
    // because the markers are stored without arithmetic.
    const int sources[] = {kSourceRequired, kSourceUnused, kSourceNoDefault, kSourceDefault};
    const float markers[] = {kRequiredMarker, kUnusedMarker, kNoDefaultMarker, 0.0f};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(none.conditions[i].valueSource, sources[i]) << i;
        EXPECT_EQ(none.conditions[i].value, markers[i]) << i;
        EXPECT_EQ(none.conditions[i].symbolIndex, 0) << i;
    }
    EXPECT_EQ(root.installInfos.GetAt(2).conditions[0].value, kUnfilledMarker);
}

TEST_F(AirSystemDiagramReader, IconCaseLists)
{
    // The 2 after ICONCASE is the number of lists, and the last number of a list's header is its
    // number of cases. So list 7 is followed by two cases of one value and four texts, and list 8
    // by none.
    ASSERT_EQ(Parse("ICONCASE 2,\n"
                    "  7, SYSTEM, 1, FAN-CONTROL, 0, 2,\n"
                    "    0, \"Supply\", \"Fan\", \"\", \"BS_SFAN\",\n"
                    "    -1.5, \"VAV\", \"A \"\"Box\"\"\", \"x\", \"BS_RFAN\" trailing words\n"
                    "  8, SYSTEM, 1, RETURN-STATIC, 1, 0\n"
                    "DIAGWIN 1 0 0 -1\nEND\n"),
        1)
        << Shown();
    ASSERT_EQ(root.iconCases.GetSize(), 2);
    const CIconCaseArray& fans = root.iconCases.GetAt(0);
    const BDLInfoQuery names = Names("SYSTEM", "FAN-CONTROL");
    EXPECT_EQ(fans.id, 7);
    EXPECT_EQ(fans.commandIndex, names.commandIndex);
    EXPECT_EQ(fans.keywordIndex, names.keywordIndex);
    EXPECT_EQ(fans.keywordSet, 1);
    ASSERT_EQ(fans.GetSize(), 2);
    EXPECT_EQ(fans.GetAt(1).value, -1.5f);
    // A doubled quote inside a quoted text stands for one quote character, and the words after the
    // last closing quote are dropped rather than joined to the text.
    EXPECT_EQ(fans.GetAt(1).texts, (std::array<std::string, 4>{"VAV", "A \"Box\"", "x", "BS_RFAN"}));
    // A list with 0 cases still takes its place in the array with its header fields filled.
    EXPECT_EQ(root.iconCases.GetAt(1).arrayIndex, 1);
    EXPECT_TRUE(root.iconCases.GetAt(1).empty());
}

TEST_F(AirSystemDiagramReader, WindowsAndTheirItems)
{
    // The windows are kept apart from the spreadsheet definition that the parse below puts in
    // front of them. The SPREAD item in the first window refers to that definition by the name
    // Zones.
    const std::string items =
        "DIAGWIN 9, -1, 5, 1\n"
        "  RECT 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n"
        "  LINE 1 2 3 4 5 DASH 7 8 9 THICK 11 12 13 14\n"
        "  CASE SYSTEM 1 RETURN-STATIC 0 > 1 0\n"
        "    CASE ELSE\n"
        "      LABEL \"inner\", STD LEFT 0 0 0 0 0 0 0 2\n"
        "    ENDCASE\n"
        "    SPREAD 20, 0, 0, 1, 0, AirSystem, 0, Zones, 0, STD, 1, 2, 3, 4, 0, 1, \"\", LEFT, 0, 0, 0, LEFT,\n"
        "      0, 0, \"tip\"\n"
        "  ENDCASE\n"
        "DIAGWIN 10, 0, 0, -1\n"
        "END\n";
    ASSERT_EQ(Parse("FILE_STRUCT_VERSION, 2\n"
                    "SPREAD Zones, 31, ALL, NONE, 1,\n"
                    "  ZONE, -1, NORMAL, NONE, STD, 0, 0, 0, 1,\n"
                    "    \"Zone\", 140, 32, 0, 0, 0, SPACE, 0, 0, 0, 0, \"\", CHECK_BOX\n" +
                  items),
        1)
        << Shown();
    ASSERT_EQ(root.spreads.GetSize(), 1);
    EXPECT_EQ(root.spreads.GetAt(0).configs.GetAt(0).columns.GetAt(0).cellType, "CHECK_BOX");
    ASSERT_EQ(root.diagWins.GetSize(), 2);
    const CSKDiagWin& win = root.diagWins.GetAt(0);
    EXPECT_EQ(win.id, 9);
    EXPECT_EQ(win.number2, -1);
    EXPECT_EQ(win.number3, 5);
    // The window's header holds four numbers, 9, -1, 5 and 1, and none of them lands here: the
    // last one goes to the diagram key.
    EXPECT_EQ(win.reserved, 0);
    EXPECT_EQ(win.diagramKey, 1);
    EXPECT_EQ(win.rootCase.isRootCase, 1);
    // A rectangle has no display condition in any version; a line takes its
    // last number in a version-2 file.
    ASSERT_EQ(win.rootCase.rects.GetSize(), 1);
    // The numbers in the RECT and LINE records count up, so a value tells which position it was
    // read from. The rectangle's last number, 16, lands in this field; in the line, the words DASH
    // and THICK take positions 6 and 10 and become style 1 and arrow type 2, with 13 and 14
    // following.
    EXPECT_EQ(win.rootCase.rects.GetAt(0).zoomFlag2, 16);
    EXPECT_EQ(win.rootCase.rects.GetAt(0).displayCondition, kDisplayAlways);
    ASSERT_EQ(win.rootCase.lines.GetSize(), 1);
    EXPECT_EQ(win.rootCase.lines.GetAt(0).lineStyle, 1);
    EXPECT_EQ(win.rootCase.lines.GetAt(0).arrowType, 2);
    EXPECT_EQ(win.rootCase.lines.GetAt(0).zoomFlag2, 13);
    EXPECT_EQ(win.rootCase.lines.GetAt(0).displayCondition, 14);
    // CASE groups nest as in the dialog definitions; a SPREAD inside a window
    // is a control that names this file's spreadsheet definition.
    ASSERT_EQ(win.rootCase.hasNestedCases, 1);
    const CSKCase& outer = win.rootCase.nestedCases.GetAt(0);
    EXPECT_EQ(outer.hasNestedCases, 1);
    // The CASE ELSE came before any ENDCASE, so it opens a group inside the outer CASE rather than
    // a second branch beside it. Its ENDCASE closes the inner group, and the SPREAD after that
    // belongs to the outer one.
    EXPECT_EQ(outer.nestedCases.GetAt(0).expression.isElse, 1);
    EXPECT_EQ(outer.nestedCases.GetAt(0).labels.GetAt(0).displayCondition, 2);
    ASSERT_EQ(outer.controls.GetSize(), 1);
    EXPECT_EQ(outer.controls.GetAt(0).kind, SK_SPREAD);
    // The name Zones has been replaced by the key of the definition, 31, so the control holds a
    // number to look up and not the name.
    EXPECT_EQ(outer.controls.GetAt(0).keywordIndex, 31);
    EXPECT_EQ(root.diagWins.GetAt(1).rootCase.isRootCase, 1);

    // Without the version record (version 1) a line has no display condition.
    ASSERT_EQ(Parse("DIAGWIN 1 0 0 -1\n  LINE 1 2 3 4 5 DASH 7 8 9 THICK 11 12 13\nEND\n"), 1) << Shown();
    EXPECT_EQ(root.diagWins.GetAt(0).rootCase.lines.GetAt(0).displayCondition, kDisplayAlways);
}

// ---- Through the loading path ------------------------------------------------

int g_parses = 0;
bool CountingParse(CAirSystemDiagramData& root, const std::string& path, int uniqueIds)
{
    ++g_parses;
    return ParseAirSystemDiagramDefinitions(root, path, uniqueIds);
}

TEST_F(AirSystemDiagramReader, ParsedAndCachedTreesAreEqual)
{
    // Swaps in the counting parser for this kind of definition and keeps the entry it replaces,
    // which the last line of the test puts back for the tests that follow.
    const DefinitionKindEntry saved = SetDefinitionKindEntry(kAirSystemDiagramDefinitions,
        MakeDefinitionKindEntry<CAirSystemDiagramData, CountingParse>("Error Reading Test Definitions"));
    g_parses = 0;
    const std::string text = dir.write("Screens/BDLAirSystemDiagrams.txt",
        "FILE_STRUCT_VERSION 2\n"
        "ICONINSTALL 1, 0, NONE, 0, 1, 1, AND, SYSTEM 1 RETURN-STATIC 0 > VALUE 0\n"
        "ICONCASE 1, 3, SYSTEM, 1, FAN-CONTROL, 0, 1, 0, \"a\", \"b\", \"c\", \"BS_SFAN\"\n"
        "DIAGWIN 1, -1, 0, -1\n"
        "  CASE SYSTEM 1 RETURN-STATIC 0 > 1 0\n"
        "    RECT 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n"
        "  ENDCASE\n"
        "DIAGWIN 2, 0, 0, 1\n"
        "END\n");
    const std::string key = TALVANE_BDLKEY_FILE;
    const std::string cache = dir.file("Screens/BDLAirSystemDiagrams.bin");
    auto read = [&] {
        return Formbook_ReadAirSystemDiagramDefinitions(nullptr, key.c_str(), text.c_str(), cache.c_str(), 0);
    };

    ASSERT_EQ(read(), 1) << Shown();
    ASSERT_TRUE(fs::exists(cache));
    // A copy, not a pointer: the second read loads the definitions again, and the comparison needs
    // the parsed tree as it was before that.
    const CAirSystemDiagramData parsed = *GetDefinitionRoot<CAirSystemDiagramData>(kAirSystemDiagramDefinitions);
    ASSERT_EQ(read(), 1) << Shown();
    EXPECT_EQ(g_parses, 1); // the second read took the cache
    const CAirSystemDiagramData* cached = GetDefinitionRoot<CAirSystemDiagramData>(kAirSystemDiagramDefinitions);
    EXPECT_EQ(*cached, parsed);
    EXPECT_EQ(cached->diagWins.GetAt(0).number2, -1);

    // Keys -1 and 1: the first window serves key 1 as well.
    const CSKDiagWin* win = nullptr;
    ASSERT_EQ(Formbook_GetDiagWindow(&win, 1), 1);
    EXPECT_EQ(win->id, 1);
    EXPECT_TRUE(boxes.empty()) << Shown();
    SetDefinitionKindEntry(kAirSystemDiagramDefinitions, saved);
}

TEST_F(AirSystemDiagramReader, ShippedFileLoadsFromTheProgramFolder)
{
    const std::string text = std::string(TALVANE_PROGRAM_DIR) + "/Screens/BDLAirSystemDiagrams.txt";
    // The text comes from the program folder but the cache goes to the temporary one, so the test
    // leaves no cache beside the shipped file.
    const std::string cache = dir.file("BDLAirSystemDiagrams.bin");
    ASSERT_EQ(Formbook_ReadAirSystemDiagramDefinitions(nullptr, TALVANE_BDLKEY_FILE, text.c_str(), cache.c_str(), 1), 1)
        << Shown();
    EXPECT_TRUE(boxes.empty()) << Shown();

    // The zone-features window answers its key with the zone's equipment; the
    // air system every other key.
    const CSKDiagWin* win = nullptr;
    ASSERT_EQ(Formbook_GetDiagWindow(&win, 2), 1);
    EXPECT_EQ(win->diagramKey, 2);
    EXPECT_FALSE(win->rootCase.controls.empty());
    // No window has key 12 of its own, so the one with key -1 answers. As the first window that
    // fits wins, key 2 can reach its own window only while that window stands before the -1 window
    // in the shipped file.
    ASSERT_EQ(Formbook_GetDiagWindow(&win, 12), 1);
    EXPECT_EQ(win->diagramKey, -1);
    EXPECT_FALSE(win->rootCase.controls.empty());
    EXPECT_FALSE(win->rootCase.lines.empty());
    EXPECT_FALSE(win->rootCase.rects.empty());

    // Every icon button's install conditions and icon cases are defined.
    for (const CSKControl& control : win->rootCase.controls) {
        if (control.kind != SK_ICONBUTTON)
            continue;
        SCOPED_TRACE(control.id);
        const CBtnInstallInfo* info = nullptr;
        const CIconCaseArray* cases = nullptr;
        // For an icon button, the command index holds the ID of an install-condition set, with 0
        // for none, and the button value holds the ID of an icon-case list, with anything below 1
        // for none. IDs that are given must be found.
        EXPECT_TRUE(control.commandIndex == 0 || Formbook_GetBtnInstallInfo(&info, control.commandIndex));
        EXPECT_TRUE(control.buttonValue < 1 || Formbook_GetIconCase(&cases, control.buttonValue));
        EXPECT_FALSE(control.iconText7.empty());
    }

    // The zone listing: key 1, its first column a check box.
    const CSKQVSpreadConfig* config = nullptr;
    ASSERT_EQ(Formbook_GetSpreadConfig(&config, 1, 0), 1);
    ASSERT_FALSE(config->columns.empty());
    EXPECT_EQ(config->columns.GetAt(0).cellType, "CHECK_BOX");

    // A dialog window's "AirSystem" spreadsheet control names it.
    CScrnKeyData dialogs;
    // The dialog text does not define ZoneListing, so the name can resolve only against the
    // diagram definitions read at the start of this test. That read has to come first; the control
    // then carries the listing's key, 1.
    ASSERT_TRUE(ParseDialogDefinitions(dialogs,
        dir.write("BDLDialogs.txt",
            "MODDLG 1000, 0, 0, -1, -1, 300, 400, 0, SPACE, \"Space\", NONE, 0, NONE, 0\n"
            "SPREAD 3001, 0, 0, 0, 5, AirSystem, 1, ZoneListing, 0, STD, 10, 10, 200, 300, 0, \"\", LEFT, 0, 0, 0, "
            "LEFT, 0, 0, \"tip\"\nEND\n"),
        0))
        << Shown();
    EXPECT_EQ(dialogs.dlgWins.GetAt(0).rootCase.controls.GetAt(0).keywordIndex, 1);
}

} // namespace
