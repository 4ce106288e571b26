/*
 * Writes small dialog definition texts to a temporary directory, reads them with the program's
 * reader and checks either the fault raised or the tree built. The keyword table and the Corvane
 * file are loaded before a suite's first test, because command names, keywords and database keys
 * in the texts are resolved through them. Most tests go through Parse, which resets the shared
 * tree, reads the text into it and turns a thrown file exception into a value to compare. Others
 * call the record readers directly on an open file, or go through the outer entry points, which
 * report faults in message boxes and keep a binary cache.
 */
#include "formbook/Definitions.h"
#include "formbook/DialogDefinitions.h"
#include "formbook/DialogReader.h"
#include "formbook/Formbook.h"

#include "common/MessageBox.h"
#include "common/QVTextFile.h"
#include "common/testing/TempDir.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using talvane::common::ScopedMessageBoxHandler;

// A dialog window with no title binding, and a few items.
const std::string kWindow = "MODDLG 1000, 0, 0, -1, -1, 300, 400, 0, SPACE, \"Space\", NONE, 0, NONE, 0\n";
// Has the layout of file version 1. A version 2 LABEL carries one more number at its end, so this
// constant does not fit a text that begins with FILE_STRUCT_VERSION 2.
const std::string kLabel = "LABEL \"Area\", STD, LEFT, 10, 10, 0, 0, 0, 0, 0\n";
// Opens a case that needs an ENDCASE of its own before END. The numbers after the equals sign give
// the expression the single value 1.0.
const std::string kCase = "CASE SPACE, 1, ZONE-TYPE, 0, =, 1, 1\n";
// Version 1 layout as well: in version 2 another number stands between the 2 and the label "Area",
// as the text in ParsedAndCachedTreesAreEqual has it.
const std::string kEdit = "EDIT 2001, 0, 0, 0, SPACE, 1, AREA, 0, STD, 10, 10, 20, 80, 2, \"Area\", LEFT, 0, 0, "
                          "1, LEFT, 0, 0, \"tip\"\n";

// What Parse gives back: the code, text and place of the exception, or the defaults below when
// nothing was thrown.
struct Failure
{
    // Stays -1 when no exception came, so tests compare with -1 to assert success.
    int code = -1;
    std::string text;
    int line = 0;
    int column = 0;
};

// Fixture for tests that parse a whole definition text. GoogleTest builds a new object for each
// test, so the directory and the tree are not carried from one test to the next, while the loaded
// tables are.
class DialogText : public ::testing::Test
{
public:
    // Runs once before the first test of a suite, not before each test. SharedReaders inherits it
    // and, being a suite of its own, runs it again.
    static void SetUpTestSuite()
    {
        // Without this table no command or keyword name in the texts could be resolved to its
        // index.
        ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1) << RDKEY_GetLastError();
        // Needed by the ICONBUTTON test, whose keys are looked up with BDX_GetDatabaseID.
        ASSERT_NE(BDX_InitCorvane(TALVANE_CORVANE_FILE, 0, 0, 0), 0);
    }

    // Parses the text; the fault thrown, or code -1 on success.
    Failure Parse(const std::string& text, int uniqueIds = 0)
    {
        // Drops what an earlier Parse left, so sizes and indices count from an empty tree.
        // References a test took into root before this call must not be used for the old contents
        // afterwards.
        root = CScrnKeyData{};
        const std::string path = dir.write("Screens/Dialogs.txt", text);
        try {
            // A false return without an exception has no place in Failure and would look like
            // success to the caller, so it is recorded as a test failure here.
            EXPECT_TRUE(ReadDialogDefinitionText(root, path, uniqueIds));
        } catch (const CQVFileException& e) {
            // Other exception types are not caught and fail the running test through GoogleTest.
            return {e.GetCode(), e.GetText(), e.GetLine(), e.GetColumn()};
        }
        return {};
    }

    // Holds the texts and cache files of one test. Parse rewrites the same file in it on each
    // call.
    talvane::testing::TempDir dir{"dialogtext"};
    // The tree filled by the latest Parse; tests inspect it after checking the returned code.
    CScrnKeyData root;
};

// Each row is one faulty text with the code it must raise. The rows for limits go just one past
// them: heights of 581 and 511 and a width of 781 against limits of 580, 510 and 780.
TEST_F(DialogText, FaultsAreReportedWithTheirCode)
{
    // An empty parameter or a line of 0 leaves that part of the fault unchecked, so a row pins the
    // place only where it matters.
    struct Case
    {
        // Names the row in the trace when an expectation fails.
        const char* what;
        std::string text;
        int code;
        std::string parameter; // checked when not empty
        int line; // checked when not 0
    };
    // A sheet with no page yet: a TABPAGE may follow it, but a SUBTABPAGE has nothing to hang in
    // and is refused.
    const std::string sheet = "MODTABDLG 500, 0, 0, -1, -1, 300, 400, 0, SPACE, \"Sheet\", NONE, 0, NONE, 0\n";
    const std::string tooDeep = kWindow + kCase + kCase + kCase + kCase + kCase + kCase;
    const std::vector<Case> cases = {
        {"a sixth nested CASE", tooDeep, TextFileError::kCaseNestingTooDeep, "", 7},
        {"ENDCASE closing the root case, then END", kWindow + "ENDCASE\nEND\n", TextFileError::kEndcaseWithoutCase, "",
            3},
        {"ENDCASE closing the root case, then a window", kWindow + "ENDCASE\n" + kWindow + "END\n",
            TextFileError::kEndcaseWithoutCase, "", 3},
        {"a second ENDCASE", kWindow + "ENDCASE\nENDCASE\nEND\n", TextFileError::kEndcaseWithoutCase, "", 3},
        {"a CASE left open", kWindow + kCase + kLabel + "END\n", TextFileError::kEndcaseWithoutCase, "", 4},
        {"an item after the root case's ENDCASE", kWindow + "ENDCASE\n" + kLabel + "END\n",
            TextFileError::kEndcaseWithoutCase, "", 3},
        {"a CASE after the root case's ENDCASE", kWindow + "ENDCASE\n" + kCase + "END\n",
            TextFileError::kEndcaseWithoutCase, "", 3},
        {"an item before the first window", kLabel + kWindow + "END\n", TextFileError::kInvalidControlHeading, "LABEL",
            1},
        {"a CASE before the first window", "SPREADHEADER NONE, 0\n" + kCase + "END\n",
            TextFileError::kInvalidControlHeading, "CASE", 2},
        {"a heading in lower case", kWindow + "edit 1, 0, 0\nEND\n", TextFileError::kInvalidControlHeading, "edit", 2},
        {"SPREADHEADER inside a window", kWindow + "SPREADHEADER NONE, 0\nEND\n", TextFileError::kInvalidControlHeading,
            "SPREADHEADER", 2},
        {"TABPAGE without a tabbed dialog", "TABPAGE 7, 0, 0, SPACE, \"Page\"\nEND\n", TextFileError::kNoTabDialog, "7",
            0},
        {"SUBTABPAGE of a sheet without pages", sheet + "SUBTABPAGE 8, 0, 0, \"Sub\"\nEND\n",
            TextFileError::kNoTabDialog, "8", 0},
        {"STATIC indexing beyond the keyword",
            kWindow + "STATIC 0, SPACE, 1, LIGHTING-KW, 9, 0, 2, 10, 10, 80, STD, LEFT, \"l\", \"s\", 0, 3\nEND\n",
            TextFileError::kArrayIndexExceedsSize, "0", 0},
        {"a CASE indexing beyond the keyword", kWindow + "CASE SPACE, 1, AREA, 4, =, 1, 1\nENDCASE\nEND\n",
            TextFileError::kArrayIndexExceedsSize, "CASE Statement", 0},
        {"a window too high", "MODDLG 1000, 0, 0, -1, -1, 581, 400, 0, SPACE, \"S\", NONE, 0, NONE, 0\nEND\n",
            TextFileError::kWindowHeight580, "1000", 0},
        {"a scalable window too wide", "MODDLG 1000, 0, 0, -1, -1, 300, 781, 1, SPACE, \"S\", NONE, 0, NONE, 0\nEND\n",
            TextFileError::kScalableWindowWidth780, "1000", 0},
        {"a sheet too high", "MODTABDLG 5, 0, 0, -1, -1, 511, 400, 0, SPACE, \"S\", NONE, 0, NONE, 0\nEND\n",
            TextFileError::kWindowHeight510, "5", 0},
        {"an unknown window command", "MODDLG 1000, 0, 0, -1, -1, 300, 400, 0, SPACES, \"S\", NONE, 0, NONE, 0\nEND\n",
            TextFileError::kInvalidCommandKeywordControl, "SPACES", 0},
        {"an unknown keyword", kWindow + "EDIT 2001, 0, 0, 0, SPACE, 1, AREAS, 0\nEND\n",
            TextFileError::kInvalidCommandKeyword, "SPACE / AREAS", 0},
        {"an unknown MAINSPREAD command", "MAINSPREAD NOSUCH, 1, \"A\", 1\nEND\n",
            TextFileError::kInvalidCommandKeyword, "NOSUCH", 0},
        {"an unknown font", kWindow + "LABEL \"A\", HUGE, LEFT, 1, 1, 0, 0, 0, 0, 0\nEND\n",
            TextFileError::kInvalidFontType, "HUGE", 2},
        {"an ICONBUTTON, which only diagrams hold", kWindow + "ICONBUTTON 3000, 0, 0\nEND\n",
            TextFileError::kInvalidControlHeading, "ICONBUTTON", 2},
        {"a second FILE_STRUCT_VERSION", "FILE_STRUCT_VERSION 2\nFILE_STRUCT_VERSION 2\nEND\n",
            TextFileError::kInvalidControlHeading, "FILE_STRUCT_VERSION", 2},
    };
    // An earlier parse that defined sheets does not lend them to a later one.
    ASSERT_EQ(Parse(sheet + "TABPAGE 501, 0, 0, SPACE, \"Page\"\nEND\n").code, -1);
    // Parse starts from an empty tree, so the rows do not depend on their order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Failure f = Parse(c.text);
        // Prints the fault's text on a mismatch, which tells what the reader objected to instead.
        EXPECT_EQ(f.code, c.code) << f.text;
        if (!c.parameter.empty()) {
            EXPECT_EQ(f.text, c.parameter);
        }
        if (c.line != 0) {
            EXPECT_EQ(f.line, c.line);
            // The exact column is left open. It must merely differ from the 0 a default Failure
            // holds.
            EXPECT_GT(f.column, 0);
        }
    }
}

// Checks which case receives an item: the innermost one open when the item is read. After an
// ENDCASE, items go to the enclosing case again.
TEST_F(DialogText, NestedCasesHangInTheCaseThatEnclosesThem)
{
    // By line: 1 window, 2 CASE, 3 CASE ELSE, 4 LABEL, 5 ENDCASE, 6 EDIT, 7 ENDCASE, 8 LABEL, 9
    // END. The root case has no ENDCASE of its own, which END accepts.
    const std::string text =
        kWindow + kCase + "CASE ELSE\n" + kLabel + "ENDCASE\n" + kEdit + "ENDCASE\n" + kLabel + "END\n";
    ASSERT_EQ(Parse(text).code, -1);
    ASSERT_EQ(root.dlgWins.GetSize(), 1);
    const CSKCase& rootCase = root.dlgWins.GetAt(0).rootCase;
    EXPECT_EQ(rootCase.isRootCase, 1);
    EXPECT_EQ(rootCase.hasNestedCases, 1);
    // The second LABEL, read after the outer case was closed; the first belongs to the ELSE case.
    EXPECT_EQ(rootCase.labels.GetSize(), 1);
    ASSERT_EQ(rootCase.nestedCases.GetSize(), 1);
    const CSKCase& outer = rootCase.nestedCases.GetAt(0);
    EXPECT_EQ(outer.isRootCase, 0);
    EXPECT_EQ(outer.hasNestedCases, 1);
    EXPECT_EQ(outer.expression.values, std::vector<float>{1.0f});
    ASSERT_EQ(outer.controls.GetSize(), 1);
    EXPECT_EQ(outer.controls.GetAt(0).id, 2001);
    EXPECT_EQ(outer.controls.GetAt(0).lineNumber, 6);
    ASSERT_EQ(outer.nestedCases.GetSize(), 1);
    const CSKCase& inner = outer.nestedCases.GetAt(0);
    EXPECT_EQ(inner.expression.isElse, 1);
    EXPECT_EQ(inner.hasNestedCases, 0);
    EXPECT_EQ(inner.labels.GetSize(), 1);

    // Five levels inside the root case are allowed.
    const std::string five =
        kWindow + kCase + kCase + kCase + kCase + kCase + "ENDCASE\nENDCASE\nENDCASE\nENDCASE\n" + "ENDCASE\nEND\n";
    // The root case does not count towards the limit. One CASE more is the nesting fault in
    // FaultsAreReportedWithTheirCode.
    EXPECT_EQ(Parse(five).code, -1);
}

// The file version decides how many values a record has. The same four kinds of record are read in
// both layouts, so a reader that ignored the version would take a value for the wrong field or
// fail.
TEST_F(DialogText, DisplayConditionsAreReadFromVersionTwoOnly)
{
    // Version 1 layout, without conditions; the reader must then supply kDisplayAlways.
    const std::string items = "LABEL \"A\", STD, LEFT, 1, 1, 0, 0, 0, 0, 0\n"
                              "LINE 1, 2, 3, 4, 1, DASH, 0, 0, 0, THIN, 0, 0, 0\n"
                              "TABPAGE 7, 0, 0, SPACE, \"Page\"\n"
                              "STATIC 0, SPACE, 1, AREA, 0, 0, 2, 10, 10, 80, STD, LEFT, \"l\", \"s\", 0\n";
    const std::string sheet = "MODTABDLG 500, 0, 0, -1, -1, 300, 400, 0, SPACE, \"Sheet\", NONE, 0, NONE, 0\n";
    ASSERT_EQ(Parse("FILE_STRUCT_VERSION 1\n" + sheet + items + "END\n").code, -1);
    // Refers into root, which the next Parse replaces; the later checks therefore fetch the sheet
    // anew.
    const CSKTabDlgSheet& s = root.tabSheets.GetAt(0);
    EXPECT_EQ(s.rootCase.labels.GetAt(0).displayCondition, kDisplayAlways);
    EXPECT_EQ(s.rootCase.lines.GetAt(0).displayCondition, kDisplayAlways);
    EXPECT_EQ(s.rootCase.lines.GetAt(0).lineStyle, 1);
    EXPECT_EQ(s.pages.GetAt(0).displayCondition, kDisplayAlways);
    // The STATIC follows the TABPAGE and so lands in the page's root case, while the LABEL and
    // LINE before it are in the sheet's own.
    EXPECT_EQ(s.pages.GetAt(0).rootCase.controls.GetAt(0).displayCondition, kDisplayAlways);

    // Without the version record the file is of version 1 as well.
    ASSERT_EQ(Parse(sheet + items + "END\n").code, -1);
    EXPECT_EQ(root.tabSheets.GetAt(0).rootCase.labels.GetAt(0).displayCondition, kDisplayAlways);

    // Version 2 layout: LABEL, LINE and STATIC gain a value at the end, TABPAGE one between its ID
    // and the command. The LINE has 2 where the LABEL and the STATIC have 1, so a condition taken
    // from the wrong record would show.
    const std::string items2 = "LABEL \"A\", STD, LEFT, 1, 1, 0, 0, 0, 0, 0, 1\n"
                               "LINE 1, 2, 3, 4, 1, DASH, 0, 0, 0, THIN, 0, 0, 0, 2\n"
                               "TABPAGE 7, 0, 0, 0, SPACE, \"Page\"\n"
                               "STATIC 0, SPACE, 1, AREA, 0, 0, 2, 10, 10, 80, STD, LEFT, \"l\", \"s\", 0, 1\n";
    ASSERT_EQ(Parse("FILE_STRUCT_VERSION 2\n" + sheet + items2 + "END\n").code, -1);
    const CSKTabDlgSheet& s2 = root.tabSheets.GetAt(0);
    EXPECT_EQ(s2.rootCase.labels.GetAt(0).displayCondition, 1);
    EXPECT_EQ(s2.rootCase.lines.GetAt(0).displayCondition, 2);
    EXPECT_EQ(s2.pages.GetAt(0).displayCondition, 0);
    EXPECT_EQ(s2.pages.GetAt(0).rootCase.controls.GetAt(0).displayCondition, 1);
}

// The same heading has two meanings, chosen by whether a window has been opened: a spreadsheet
// definition first, then a control that refers to a definition by name.
TEST_F(DialogText, SpreadIsADefinitionBeforeTheFirstWindowAndAControlAfterIt)
{
    // The definition takes the first four lines. The 2 ending its second line is the number of
    // columns that follow, and the second column carries a further binding to LIGHTING-KW. Both
    // controls come after the window; one names the definition, the other a name that does not
    // exist.
    const std::string text = "SPREAD Spaces, 266, ALL, NONE, 1,\n"
                             "  SPACE, -1, NORMAL, NONE, STD, 40, 20, 1, 2,\n"
                             "    \"Area\", 60, 1, 1, 1, 1, AREA, 0, 11, 12, 0, \"\",\n"
                             "    \"Lights\", 60, 1, 1, 0, 1, AREA, 0, 0, 0, 1, SPACE, 1, LIGHTING-KW, 2, \"q\"\n" +
        kWindow +
        "SPREAD 3001, 0, 0, 0, 5, Quovela, 1, Spaces, 0, STD, 10, 10, 200, 300, 0, \"\", LEFT, "
        "0, 0, 0, LEFT, 0, 0, \"tip\"\n"
        "SPREAD 3002, 0, 0, 0, 5, Quovela, 1, Missing, 0, STD, 10, 10, 200, 300, 0, \"\", LEFT, "
        "0, 0, 0, LEFT, 0, 0, \"tip\"\n"
        "END\n";
    ASSERT_EQ(Parse(text).code, -1);
    ASSERT_EQ(root.spreads.GetSize(), 1);
    const CSKQVSpread& spread = root.spreads.GetAt(0);
    EXPECT_EQ(spread.key, 266);
    EXPECT_EQ(spread.keyCopy, 266);
    EXPECT_EQ(spread.listMode, 1);
    ASSERT_EQ(spread.configs.GetSize(), 1);
    const CSKQVSpreadConfig& config = spread.configs.GetAt(0);
    EXPECT_EQ(config.commandIndex, RDKEYGetBDLCommandIndex("SPACE", 0));
    EXPECT_EQ(config.typeFilter, -1);
    EXPECT_EQ(config.headerWidth, 40);
    EXPECT_EQ(config.headerHeight, 20);
    ASSERT_EQ(config.columns.GetSize(), 2);
    EXPECT_EQ(config.columns.GetAt(0).helpId, 11);
    EXPECT_EQ(config.columns.GetAt(0).lineNumber, 3);
    EXPECT_EQ(config.columns.GetAt(1).commandIndex2, config.commandIndex);
    EXPECT_EQ(config.columns.GetAt(1).arrayIndex2, 2);
    // The size comes from LIGHTING-KW, the second binding of this column, not from AREA, its
    // first.
    EXPECT_EQ(config.columns.GetAt(1).arraySize, 5);
    EXPECT_EQ(config.columns.GetAt(1).quickText, "q");

    const CSKCase& rootCase = root.dlgWins.GetAt(0).rootCase;
    ASSERT_EQ(rootCase.controls.GetSize(), 2);
    EXPECT_EQ(rootCase.controls.GetAt(0).kind, SK_SPREAD);
    EXPECT_EQ(rootCase.controls.GetAt(0).controlValue, 5);
    // For a spreadsheet control this field holds the key of the definition found by name, here
    // 266, and not a keyword of a command.
    EXPECT_EQ(rootCase.controls.GetAt(0).keywordIndex, 266);
    EXPECT_EQ(rootCase.controls.GetAt(0).keywordType, 6);
    EXPECT_EQ(rootCase.controls.GetAt(0).commandIndex, 0);
    // An unknown spreadsheet name is no fault: the control is kept with 9999 in place of a key.
    EXPECT_EQ(rootCase.controls.GetAt(1).keywordIndex, 9999);

    // "AirSystem" names are looked up in the air-system diagrams' spreadsheets.
    static CSKQVSpreadArray diagramSpreads;
    CSKQVSpread zones;
    zones.name = "Zones";
    zones.key = 1;
    diagramSpreads.Add(zones);
    // The lambda captures nothing, which it can do because the array is static. The array also has
    // to outlive this statement, since the source is called later, during Parse.
    SetAirSystemSpreadSource([]() -> const CSKQVSpreadArray* { return &diagramSpreads; });
    const std::string airSystem = kWindow +
        "SPREAD 3001, 0, 0, 0, 5, AirSystem, 1, Zones, 0, STD, 10, 10, 200, 300, 0, \"\", "
        "LEFT, 0, 0, 0, LEFT, 0, 0, \"tip\"\nEND\n";
    const Failure f = Parse(airSystem);
    // Taken out before the assertion below, which would leave the test on failure and let the
    // source reach later tests.
    SetAirSystemSpreadSource(nullptr);
    ASSERT_EQ(f.code, -1);
    EXPECT_EQ(root.dlgWins.GetAt(0).rootCase.controls.GetAt(0).keywordIndex, 1);
    // The same text with no source set: "Zones" can no longer be found and the control gets 9999.
    ASSERT_EQ(Parse(airSystem).code, -1);
    EXPECT_EQ(root.dlgWins.GetAt(0).rootCase.controls.GetAt(0).keywordIndex, 9999);
}

// A command's list begins with a default entry numbered -1. Records with another number add
// entries behind it, and records that repeat a number extend the entry they name.
TEST_F(DialogText, MainSpreadEntriesStartWithTheDefaultEntry)
{
    const int space = RDKEYGetBDLCommandIndex("SPACE", 0);
    const int floor = RDKEYGetBDLCommandIndex("FLOOR", 0);
    const int zone = RDKEYGetBDLCommandIndex("ZONE", 0);
    ASSERT_EQ(Parse("MAINSPREAD SPACE, 5, \"Area\", 6\n"
                    "MAINSPREAD FLOOR, -1, \"Height\", 7\n"
                    "MAINSPREAD ZONE, 2, \"A\", 1\n"
                    "MAINSPREAD ZONE, 2, \"B\", 2\n" +
                  kWindow + "END\n")
                  .code,
        -1);
    // Command indices start at 1 and the lists at 0, hence the subtraction.
    const CSKQVMainSpreadArray& spaces = root.mainSpreads[static_cast<std::size_t>(space - 1)];
    ASSERT_EQ(spaces.GetSize(), 2);
    // No record set the default entry, so it exists but is empty.
    EXPECT_EQ(spaces.GetAt(0).number, -1);
    EXPECT_TRUE(spaces.GetAt(0).labels.empty());
    EXPECT_EQ(spaces.GetAt(1).number, 5);
    EXPECT_EQ(spaces.GetAt(1).values, std::vector<int>{6});
    // No entry has number 7, so the lookup falls back to the default one instead of giving null.
    EXPECT_EQ(spaces.GetMainSpreadEntry(7)->number, -1);

    const CSKQVMainSpreadArray& floors = root.mainSpreads[static_cast<std::size_t>(floor - 1)];
    // A record numbered -1 fills the default entry itself, so the list does not grow.
    ASSERT_EQ(floors.GetSize(), 1);
    EXPECT_EQ(floors.GetAt(0).labels, std::vector<std::string>{"Height"});

    const CSKQVMainSpreadArray& zones = root.mainSpreads[static_cast<std::size_t>(zone - 1)];
    // Two records numbered 2 make one entry beside the default, with their labels and values in
    // the order read.
    ASSERT_EQ(zones.GetSize(), 2);
    EXPECT_EQ(zones.GetAt(1).labels, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(zones.GetAt(1).values, (std::vector<int>{1, 2}));
}

// With the flag set, IDs of controls, pages and sheets share one range; without it a clash passes
// unnoticed.
TEST_F(DialogText, ControlIdsAreCheckedOnlyWithTheUniqueIdFlag)
{
    const std::string sheet = "MODTABDLG 500, 0, 0, -1, -1, 300, 400, 0, SPACE, \"Sheet\", NONE, 0, NONE, 0\n"
                              "TABPAGE 501, 0, 0, SPACE, \"Page\"\n";
    // The EDIT has the ID of the page that holds it, 501.
    const std::string clash = sheet +
        "EDIT 501, 0, 0, 0, SPACE, 1, AREA, 0, STD, 10, 10, 20, 80, 2, \"Area\", LEFT, "
        "0, 0, 1, LEFT, 0, 0, \"tip\"\nEND\n";
    EXPECT_EQ(Parse(clash, 0).code, -1);
    const Failure f = Parse(clash, 1);
    EXPECT_EQ(f.code, TextFileError::kNonUniqueControlID);
    EXPECT_EQ(f.text, "501");
    // Controls are not compared with each other.
    EXPECT_EQ(Parse(sheet + kEdit + kEdit + "END\n", 1).code, -1);
    // Here a page repeats the ID of its sheet, 500, so the check does not depend on a control
    // being involved.
    EXPECT_EQ(Parse(sheet + "TABPAGE 500, 0, 0, SPACE, \"Again\"\nEND\n", 1).code, TextFileError::kNonUniqueControlID);
}

// Reads one window and one sheet with a page and a subpage, and checks that headings, numbers and
// caption bindings reach the right fields.
TEST_F(DialogText, WindowsSheetsPagesAndTheirBindings)
{
    const std::string text =
        "NONMODDLG 1000, 4, 5, -1, -1, 300, 400, 1, SPACE, \"Space\", SPACE, 1, AREA, 0, 2, 1, \"Area\", "
        "SPACE, 1, LIGHTING-KW, 3, 0, 0, \"kW\"\n"
        "MODTABDLG 500, 9, 0, 10, 20, 200, 400, 0, SPACE, \"Sheet\", SPACE, 1, AREA, 0, 0, 0, \"\", NONE, 0, NONE, 0\n"
        "TABPAGE 501, 0, 0, SPACE, \"Page\"\n" +
        kEdit +
        "SUBTABPAGE 502, 0, 0, \"Sub\"\n"
        "BUTTON 3001, 0, 0, 0, 4, STD, 1, 2, 3, 4, \"Press\", \"tip\"\n"
        "END\n";
    // The second Parse runs only if the assertion fails, to fetch the fault's text for the
    // message.
    ASSERT_EQ(Parse(text).code, -1) << Parse(text).text;
    const CSKDlgWin& w = root.dlgWins.GetAt(0);
    EXPECT_EQ(w.modal, 0);
    EXPECT_EQ(w.number2, 4);
    EXPECT_EQ(w.scalable, 1);
    EXPECT_EQ(w.bindingA.text, "Area");
    EXPECT_EQ(w.bindingA.decimals, 2);
    EXPECT_EQ(w.bindingB.arrayIndex, 3);
    // The size is taken from the keyword table, as the text gives only the index, 3.
    EXPECT_EQ(w.bindingB.arraySize, 5);
    EXPECT_EQ(w.bindingB.text, "kW");

    const CSKTabDlgSheet& s = root.tabSheets.GetAt(0);
    EXPECT_EQ(s.modal, 1);
    // The number after the ID: a sheet keeps it as topicHelpId, a window as number2.
    EXPECT_EQ(s.topicHelpId, 9);
    // NONE in the record gives this marker instead of a command index, so code using a binding
    // must test for it first.
    EXPECT_EQ(s.bindingB.commandIndex, kNoCaptionBinding);
    ASSERT_EQ(s.pages.GetSize(), 1);
    EXPECT_EQ(s.pages.GetAt(0).rootCase.isRootCase, 1);
    EXPECT_EQ(s.pages.GetAt(0).rootCase.controls.GetAt(0).id, 2001);
    // AREA is SPACE's sixth keyword: the ID counts within the command from
    // the keyword tables read here, with no component model loaded.
    EXPECT_EQ(s.pages.GetAt(0).rootCase.controls.GetAt(0).databaseId, 80006000);
    // A SUBTABPAGE hangs in the page read last, and the records after it go to the subpage: the
    // BUTTON is found there, the EDIT remains in the page.
    ASSERT_EQ(s.pages.GetAt(0).subPages.GetSize(), 1);
    const CSKCase& sub = s.pages.GetAt(0).subPages.GetAt(0).rootCase;
    ASSERT_EQ(sub.controls.GetSize(), 1);
    EXPECT_EQ(sub.controls.GetAt(0).controlValue, 4);
    EXPECT_EQ(sub.controls.GetAt(0).labelText, "Press");
}

// The shared readers on one record of text.
class SharedReaders : public DialogText
{
public:
    // Writes text to a file, opens it and hands read a context on it, returning by value whatever
    // read returns. The file and the context end with this call, so the result must not refer to
    // them. Exceptions pass to the caller. The default version is 2, so records need their display
    // condition.
    template <class Read> auto ReadFrom(const std::string& text, Read read, int version = 2)
    {
        const std::string path = dir.write("record.txt", text);
        CQVTextFile file;
        EXPECT_TRUE(file.OpenFile(path, CQVTextFile::modeRead));
        DefinitionReadContext ctx(file, "record.txt", version);
        return read(ctx);
    }
};

TEST_F(SharedReaders, IconButtonKeysResolveThroughTheBuildingDatabase)
{
    const std::string icon = "3000, 0, 0, 0, 1, Project:InterfaceMode, 0, -1, NOTIMP, 0, STD, 1, 2, 3, 4, TOPLEFT, "
                             "7, 3, \"L\", \"s\", \"3\", \"4\", \"5\", \"6\", \"7\", LEFTTOP, 1, 2, \"tip\"\n";
    const CSKControl c = ReadFrom(icon, [](auto& ctx) { return ReadControlRecord(ctx, SK_ICONBUTTON); });
    // Rules out that the next comparison holds merely because both lookups gave 0.
    EXPECT_GT(c.arraySize, 0);
    EXPECT_EQ(c.arraySize, BDX_GetDatabaseID("Project:InterfaceMode", 0, 0, 0));
    // NOTIMP is accepted where a key is expected and gives 0, not a fault.
    EXPECT_EQ(c.iconDatabaseId2, 0);
    EXPECT_EQ(c.decimals, -1);
    EXPECT_EQ(c.commandIndex2, 0);
    EXPECT_EQ(c.commandIndex, 7);
    EXPECT_EQ(c.displayCondition, 3);
    EXPECT_EQ(c.keywordIndex2, 11);
    EXPECT_EQ(c.iconText7, "7");
    EXPECT_EQ(c.toolTipText, "tip");

    // Replaces the six letters of NOTIMP with a key the database does not have, leaving the rest
    // of the record valid.
    std::string bad = icon;
    bad.replace(bad.find("NOTIMP"), 6, "Project:NoSuchProperty");
    try {
        ReadFrom(bad, [](auto& ctx) { return ReadControlRecord(ctx, SK_ICONBUTTON); });
        // Reached only if the reader did not throw.
        ADD_FAILURE() << "an unknown key was taken";
    } catch (const CQVFileException& e) {
        EXPECT_EQ(e.GetCode(), TextFileError::kInvalidKey);
        EXPECT_EQ(e.GetText(), "Project:NoSuchProperty");
        EXPECT_EQ(e.GetFileName(), "record.txt");
    }
}

// Checks the text a reference is given back as and where reading stops. Blanks around a colon are
// dropped while those inside brackets stay: "Zone:Vert[ 2 ] : X[1]" becomes "Zone:Vert[ 2 ]:X[1]".
TEST_F(SharedReaders, ReferencesKeepTheirPartsAndIndices)
{
    struct Case
    {
        std::string text;
        std::string reference;
        bool isDefault;
        // Shows what the reader consumed: a comma after the reference is gone, but an equals sign
        // is still there to be read.
        std::string next; // the word after the reference
    };
    const std::vector<Case> cases = {
        {"Project:InterfaceMode, next\n", "Project:InterfaceMode", false, "next"},
        {"Zone:Vert[ 2 ] : X[1] , next\n", "Zone:Vert[ 2 ]:X[1]", false, "next"},
        {"default next\n", "default", true, "next"},
        {"A_b-1 = 3\n", "A_b-1", false, "="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool isDefault = false;
        std::string next;
        const std::string reference = ReadFrom(c.text, [&](auto& ctx) {
            std::string r = ReadComKeyRef(ctx.file, &isDefault);
            // Must be read inside the lambda, as the file is gone once ReadFrom returns.
            next = ctx.file.ReadToken();
            return r;
        });
        EXPECT_EQ(reference, c.reference);
        EXPECT_EQ(isDefault, c.isDefault);
        EXPECT_EQ(next, c.next);
    }
    // An index without its closing bracket, and a part after the colon that starts with a digit.
    for (const auto& [text, code] :
        std::vector<std::pair<std::string, int>>{{"Zone:Vert[2\n", TextFileError::kInvalidConditionType},
            {"Zone:9x\n", TextFileError::kExpectingCharacter}}) {
        SCOPED_TRACE(text);
        try {
            // The second argument may be left out when the caller does not need to know about
            // "default".
            ReadFrom(text, [](auto& ctx) { return ReadComKeyRef(ctx.file); });
            ADD_FAILURE() << "taken";
        } catch (const CQVFileException& e) {
            EXPECT_EQ(e.GetCode(), code);
        }
    }
}

// Unlike ReadDialogDefinitionText, this entry point lets no file exception out: it returns false
// and shows one message box for each failed read.
TEST_F(DialogText, ParseReportsFaultsAndAFileWithoutEnd)
{
    std::vector<MessageBoxRequest> shown;
    // Takes the place of the real box and answers at once, so the test does not wait for a user.
    ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        shown.push_back(r);
        return reply::kOk;
    });
    CScrnKeyData into;
    const std::string noEnd = dir.write("Screens/NoEnd.txt", kWindow + kLabel);
    EXPECT_FALSE(ParseDialogDefinitions(into, noEnd, 0));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(noEnd), std::string::npos);
    // The first letter is left off so that either case of it matches.
    EXPECT_NE(shown[0].text.find("nexpected end of file"), std::string::npos);

    shown.clear();
    // END before anything was defined is refused too, with a message of its own that names no
    // file.
    const std::string endFirst = dir.write("Screens/EndFirst.txt", "FILE_STRUCT_VERSION 2\nEND\n");
    EXPECT_FALSE(ParseDialogDefinitions(into, endFirst, 0));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Unexpected 'END' in reading Screen Data");

    shown.clear();
    const std::string broken = dir.write("Screens/Broken.txt", kWindow + "ENDCASE\n" + kLabel + "END\n");
    EXPECT_FALSE(ParseDialogDefinitions(into, broken, 0));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "File Exception");
    EXPECT_NE(shown[0].text.find("Broken.txt"), std::string::npos);
    EXPECT_NE(shown[0].text.find("Line Number: 3"), std::string::npos);
    EXPECT_NE(shown[0].text.find("ENDCASE Must Have A Corresponding CASE"), std::string::npos);

    shown.clear();
    EXPECT_FALSE(ParseDialogDefinitions(into, dir.file("Screens/Missing.txt"), 0));
    EXPECT_EQ(shown.size(), 1u);
}

// Reads a text, which also writes the cache, then reads again from the cache and expects an equal
// tree. A field that the cache does not store correctly shows up as a difference, provided the
// text gives it a value other than its default.
TEST_F(DialogText, ParsedAndCachedTreesAreEqual)
{
    // No message is expected here, so one shown counts as a failure.
    ScopedMessageBoxHandler handler([](const MessageBoxRequest& r) {
        ADD_FAILURE() << r.text;
        return reply::kOk;
    });
    // Version 2 layout throughout. The key 70000 does not fit 16 bits, so a cache that narrowed it
    // would give a different tree.
    const std::string text = "FILE_STRUCT_VERSION 2\n"
                             "SPREAD Big, 70000, ACTIVE, PAIR, 1, SPACE, -1, TRANSPOSE, MONTHLONG, BOLD, 1, 2, 0, 1,\n"
                             "  \"Area\", 60, 1, 1, 1, 1, AREA, -1, 0, 0, 0, \"\"\n"
                             "SPREADHEADER MONTHSHORT, 2, \"Jan\", \"Feb\"\n"
                             "MAINSPREAD SPACE, 5, \"Area\", 6\n" +
        kWindow + kCase +
        "EDIT 2001, 0, 0, 0, SPACE, 1, AREA, 0, STD, 10, 10, 20, 80, 2, 1, \"Area\", LEFT, 0, 0, "
        "1, LEFT, 0, 0, \"tip\"\nENDCASE\nEND\n";
    // One letter is enough, since the keywords come from the table already loaded; the file takes
    // part in the check whether the cache is current.
    const std::string key = dir.write("BDLKey.bin", "k");
    const std::string path = dir.write("Screens/Dialogs.txt", text);
    const std::string cache = dir.file("Screens/Dialogs.bin");
    ASSERT_EQ(ReadDefinitions(nullptr, key, path, cache, 1, kDialogDefinitions, 0), 1);
    // A copy, because the second read replaces the definitions in force and a reference would
    // compare the new tree with itself.
    const CScrnKeyData parsed = *GetDefinitionRoot<CScrnKeyData>(kDialogDefinitions);
    EXPECT_EQ(parsed.spreads.GetAt(0).key, 70000);
    // If the cache were out of date, the next read would parse the text again and the comparison
    // would prove nothing about the cache.
    ASSERT_EQ(IsCacheCurrent(key, path, cache, kCacheStructureVersion), 1);
    ASSERT_EQ(ReadDefinitions(nullptr, key, path, cache, 0, kDialogDefinitions, 0), 1);
    EXPECT_EQ(*GetDefinitionRoot<CScrnKeyData>(kDialogDefinitions), parsed);
    const CSKQVSpread* spread = nullptr;
    // Looks the spreadsheet up in the definitions just read from the cache, by its full key.
    ASSERT_EQ(Formbook_GetSpread(&spread, 70000), 1);
    EXPECT_EQ(spread->keyType, 3);
}

TEST_F(DialogText, TheShippedDialogFileLoads)
{
    CScrnKeyData shipped;
    // The last argument turns on the check for unique IDs, so a clash in the shipped file fails
    // this test, as does any other fault in it.
    ASSERT_TRUE(ReadDialogDefinitionText(shipped, TALVANE_PROGRAM_DIR "/Screens/BDLDialogs.txt", 1));
    const CSKQVSpread* spread = shipped.spreads.GetSpread(266);
    ASSERT_NE(spread, nullptr);
    // One configuration for each command the project tree shows, SPACE among them.
    ASSERT_GE(spread->configs.GetSize(), 30);
    bool space = false;
    for (const CSKQVSpreadConfig& config : spread->configs) {
        // A configuration without columns would show an empty spreadsheet for its command.
        EXPECT_FALSE(config.columns.empty());
        // Keeps true once SPACE was found, whatever configurations follow.
        space = space || config.commandIndex == RDKEYGetBDLCommandIndex("SPACE", 0);
    }
    EXPECT_TRUE(space);
}

} // namespace
