/*
 * Checks the dialog, tab, spreadsheet and header-height lookups against a small hand-built
 * definition tree. The fixture's SetUp builds the tree in g_tree, swaps the dialog-definition
 * reader for one that hands out that tree, and then runs the normal
 * Formbook_ReadDialogDefinitions, so the lookups answer from definitions loaded the usual way.
 * TearDown puts the earlier reader back. Most lookups are rows of one table, each reducing its
 * return value and out-parameters to a vector of ints. Expected values depend on the order in
 * which LookupTree adds windows, sheets, pages and spreadsheet definitions, so reordering the tree
 * changes the results.
 */
#include "formbook/Definitions.h"
#include "formbook/Formbook.h"

#include "RecordTree.h"
#include "common/MessageBox.h"
#include "common/testing/TempDir.h"
#include "modax/tests/ModelFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using formbooktest::MakeControl;

// Carries the tree to CopyTree, which is passed as a template argument and so cannot capture it.
// It must be filled before the definitions are read.
CScrnKeyData g_tree;
// Stands in for the text parser: it ignores the path and the last argument and reports success, so
// the contents of the text file do not matter.
bool CopyTree(CScrnKeyData& root, const std::string&, int)
{
    root = g_tree;
    return true;
}

// An element of -1 asks for the whole keyword, as the DBIDMatches rows do; 0 and up name one
// element.
long Dbid(int command, int keyword, int element) { return Modax_ComKeyArrToDBID(command, keyword, element); }

CSKCase RootCase()
{
    CSKCase c;
    c.isRootCase = 1;
    return c;
}

CSKTabDlgPage Page(int id, int command)
{
    CSKTabDlgPage page;
    page.id = id;
    page.commandIndex = command;
    page.rootCase = RootCase();
    return page;
}

// Windows 100 (command 8) and 200 (command 12); sheet 40 with pages for
// commands 12, 13 and 14 (the last with two sub-pages); sheet 50 of command
// 14; spreadsheet key 266 defined twice; main-spreadsheet entries for 5.
CScrnKeyData LookupTree()
{
    // Controls carry their DBID as well as command, keyword and element. It is computed through
    // Modax, so the model must be set up before this runs.
    CScrnKeyData root;
    CSKDlgWin win;
    win.id = 100;
    win.commandIndex = 8;
    win.rootCase = RootCase();
    win.rootCase.controls.Add(MakeControl(SK_EDIT, 1001, 8, 5, 0, Dbid(8, 5, 0)));
    // A CASE group that is not in force: its controls still count.
    CSKCase inactive;
    // Only this nested group holds DBID (8, 7, 2), so a lookup that skipped groups not in force
    // would miss window 100.
    inactive.expression.commandIndex = 8;
    inactive.controls.Add(MakeControl(SK_EDIT, 1002, 8, 7, 2, Dbid(8, 7, 2)));
    // The nested list counts only while this flag is set; adding to nestedCases does not set it
    // here.
    win.rootCase.hasNestedCases = 1;
    win.rootCase.nestedCases.Add(inactive);
    // The control has no DBID of its own. Its keyword field holds 266, the key of the spreadsheet
    // definitions below, and that link lets a DBID shown only in a column lead back to window 100.
    CSKControl spread = MakeControl(SK_SPREAD, 1003, 0, 266, 0, 0);
    win.rootCase.controls.Add(spread);
    root.dlgWins.Add(win);
    CSKDlgWin other;
    other.id = 200;
    other.commandIndex = 12;
    other.rootCase = RootCase();
    root.dlgWins.Add(other);

    CSKTabDlgSheet sheet40;
    sheet40.id = 40;
    sheet40.commandIndex = 11;
    sheet40.rootCase = RootCase();
    sheet40.pages.Add(Page(41, 12));
    sheet40.pages.Add(Page(42, 13));
    CSKTabDlgPage third = Page(44, 14);
    // Sub-page 45 stays empty and 46 holds the control, so finding DBID (14, 3, 0) must give
    // sub-tab 1 and not the first one.
    for (int id : {45, 46}) {
        CSKSubTabDlgPage sub;
        sub.id = id;
        sub.rootCase = RootCase();
        if (id == 46)
            sub.rootCase.controls.Add(MakeControl(SK_EDIT, 1201, 14, 3, 0, Dbid(14, 3, 0)));
        third.subPages.Add(sub);
    }
    sheet40.pages.Add(third);
    root.tabSheets.Add(sheet40);
    CSKTabDlgSheet sheet50;
    sheet50.id = 50;
    sheet50.commandIndex = 14;
    sheet50.rootCase = RootCase();
    root.tabSheets.Add(sheet50);

    // Two definitions share key 266, with two and four configurations. frozenCount tells them
    // apart: the first holds 20 and 21, the second 40 to 43.
    for (int configs : {2, 4}) {
        CSKQVSpread def;
        def.key = 266;
        def.name = "def" + std::to_string(configs);
        for (int c = 0; c < configs; ++c) {
            CSKQVSpreadConfig config;
            config.commandIndex = 20 + c;
            config.frozenCount = configs * 10 + c;
            CSKQVSpreadCol locked;
            // Both columns of a configuration show the same keyword, locked at index 0 and
            // editable at index 1, so the column index found reveals whether locked columns were
            // skipped.
            locked.keywordIndex = Modax_DBIDToKeyword(Dbid(20 + c, 4, 0));
            CSKQVSpreadCol editable = locked;
            editable.editable = 1;
            config.columns.Add(locked);
            config.columns.Add(editable);
            def.configs.Add(config);
        }
        root.spreads.Add(def);
    }
    // Index 4 is command 5, as the lists count commands from one. Adding entry 3 to an empty list
    // also puts the default entry, number -1, before it.
    root.mainSpreads[4].AddPair(3, "Area", 103);
    return root;
}

class FormbookLookups : public modaxtest::ModaxModelTest<modaxtest::TableBlock>
{
protected:
    void SetUp() override
    {
        // The base set-up goes first because LookupTree converts DBIDs through Modax.
        ModaxModelTest::SetUp();
        g_tree = LookupTree();
        // The call returns the entry it replaces, which TearDown needs in order to restore it.
        saved = SetDefinitionKindEntry(
            kDialogDefinitions, MakeDefinitionKindEntry<CScrnKeyData, CopyTree>("Error Reading Test Definitions"));
        const std::string key = dir.write("BDLKey.bin", "k");
        const std::string text = dir.write("Dialogs.txt", "t");
        // The reader must be swapped before this call. If the assertion fails, gtest skips the
        // test body but still runs TearDown, so the earlier reader comes back in that case too.
        ASSERT_EQ(
            Formbook_ReadDialogDefinitions(nullptr, key.c_str(), text.c_str(), dir.file("D.bin").c_str(), 1, 0), 1);
    }
    void TearDown() override
    {
        // The entry outlives a single test, so leaving the replacement in place would feed g_tree
        // to later dialog reads in the same program.
        SetDefinitionKindEntry(kDialogDefinitions, saved);
        ModaxModelTest::TearDown();
    }
    talvane::testing::TempDir dir{"formbook"};
    DefinitionKindEntry saved;
};

// Returns {ID, tab, sub-tab}. Both tabs start at 99, a value no row expects, so an out-parameter
// the lookup leaves unwritten shows up as a failure. The plain function pointer accepts the DBID
// lookup directly and lambdas without captures.
std::vector<int> WithTabs(int (*lookup)(int*, int*, long), long what)
{
    int tab = 99, subTab = 99;
    const int id = lookup(&tab, &subTab, what);
    return {id, tab, subTab};
}

TEST_F(FormbookLookups, Table)
{
    struct Case
    {
        const char* what;
        // Lets rows with different signatures share one table; a found flag, an index or a pointer
        // test each becomes an int.
        std::function<std::vector<int>()> run;
        std::vector<int> expected;
    };
    // Rows for DBIDMatches pass the defined DBID first and the asked one second, and the order
    // matters. A defined element of -1 covers element 3, but a defined element 3 does not cover a
    // request for -1, while a defined element 0 does.
    const Case cases[] = {
        {"a window before a page of the same command",
            [] {
                // Command 12 belongs to window 200 and also to page 41 of sheet 40. The window
                // wins, and tab -1 says that there is no page.
                int tab = 99;
                const int id = Formbook_GetPropertiesDialogID(&tab, 12);
                return std::vector<int>{id, tab};
            },
            {200, -1}},
        {"page 2 of an earlier sheet before a later sheet's own command",
            [] {
                // Command 14 is both the third page of sheet 40 and sheet 50's own command. Sheet
                // 40 comes first in the tree, so the answer is its zero-based page 2.
                int tab = 99;
                const int id = Formbook_GetPropertiesDialogID(&tab, 14);
                return std::vector<int>{id, tab};
            },
            {40, 2}},
        {"a sheet's own command",
            [] {
                // A match on the sheet itself opens its first page, tab 0, unlike a window's -1.
                int tab = 99;
                const int id = Formbook_GetPropertiesDialogID(&tab, 11);
                return std::vector<int>{id, tab};
            },
            {40, 0}},
        {"a command without a screen",
            [] {
                int tab = 99;
                const int id = Formbook_GetPropertiesDialogID(&tab, 99);
                return std::vector<int>{id};
            },
            {0}},
        {"a page ID",
            [] {
                // Page 42 is at index 1 and has no sub-pages, yet the sub-tab comes back as 0, not
                // -1.
                return WithTabs(
                    [](int* t, int* s, long id) { return Formbook_TabIDToDlgTabAndSubTabIDs(t, s, int(id)); }, 42);
            },
            {40, 1, 0}},
        {"a sub-page ID",
            [] {
                // Sub-page 46 is the second under the third page, hence tab 2 and sub-tab 1.
                return WithTabs(
                    [](int* t, int* s, long id) { return Formbook_TabIDToDlgTabAndSubTabIDs(t, s, int(id)); }, 46);
            },
            {40, 2, 1}},
        {"a window ID",
            [] {
                return WithTabs(
                    [](int* t, int* s, long id) { return Formbook_TabIDToDlgTabAndSubTabIDs(t, s, int(id)); }, 200);
            },
            {200, -1, -1}},
        {"an unknown ID",
            [] {
                return WithTabs(
                    [](int* t, int* s, long id) { return Formbook_TabIDToDlgTabAndSubTabIDs(t, s, int(id)); }, 77);
            },
            {0, -1, -1}},
        {"a DBID in a CASE group that is not in force",
            [] { return WithTabs(Formbook_DBIDToDlgTabAndSubTabIDs, Dbid(8, 7, 2)); }, {100, -1, -1}},
        {"a DBID on a sub-page", [] { return WithTabs(Formbook_DBIDToDlgTabAndSubTabIDs, Dbid(14, 3, 0)); },
            {40, 2, 1}},
        {"a DBID shown only by a window's spreadsheet (editable column)",
            [] { return WithTabs(Formbook_DBIDToDlgTabAndSubTabIDs, Dbid(21, 4, 0)); }, {100, -1, -1}},
        {"a DBID shown nowhere", [] { return WithTabs(Formbook_DBIDToDlgTabAndSubTabIDs, Dbid(9, 1, 0)); },
            {0, -1, -1}},
        {"the whole keyword defined, element 3 asked",
            [] { return std::vector<int>{DBIDMatches(Dbid(8, 5, -1), Dbid(8, 5, 3))}; }, {1}},
        {"element 3 defined, the whole keyword asked",
            [] { return std::vector<int>{DBIDMatches(Dbid(8, 5, 3), Dbid(8, 5, -1))}; }, {0}},
        {"element 0 defined, the whole keyword asked",
            [] { return std::vector<int>{DBIDMatches(Dbid(8, 5, 0), Dbid(8, 5, -1))}; }, {1}},
        {"another keyword", [] { return std::vector<int>{DBIDMatches(Dbid(8, 5, -1), Dbid(8, 6, 3))}; }, {0}},
        {"another command", [] { return std::vector<int>{DBIDMatches(Dbid(8, 5, -1), Dbid(9, 5, 3))}; }, {0}},
        {"no binding", [] { return std::vector<int>{DBIDMatches(0, Dbid(8, 5, 0))}; }, {0}},
        {"the key defined twice: the second definition's fourth configuration",
            [] {
                // Index 3 is past the first definition's two configurations, so the search goes on
                // to the second one with the same key. The index is not reduced by the two
                // skipped: its configuration 3 has frozenCount 4 * 10 + 3 = 43.
                const CSKQVSpreadConfig* config = nullptr;
                const int found = Formbook_GetSpreadConfig(&config, 266, 3);
                return std::vector<int>{found, config ? config->frozenCount : -1};
            },
            {1, 43}},
        {"a configuration index past every definition",
            [] {
                const CSKQVSpreadConfig* config = nullptr;
                return std::vector<int>{Formbook_GetSpreadConfig(&config, 266, 4), config == nullptr};
            },
            {0, 1}},
        {"a negative configuration index",
            [] {
                const CSKQVSpreadConfig* config = nullptr;
                return std::vector<int>{Formbook_GetSpreadConfig(&config, 266, -1), config == nullptr};
            },
            {0, 1}},
        {"a DBID in a spreadsheet, editable columns only",
            [] {
                // Command 21 is configuration 1 of the first definition. Its locked column 0 is
                // passed over, which leaves column 1.
                int config = 9, column = 9;
                const int found = Formbook_FindDBIDInSpread(266, &config, &column, Dbid(21, 4, 0), 1);
                return std::vector<int>{found, config, column};
            },
            {1, 1, 1}},
        {"a DBID in a spreadsheet, every column",
            [] {
                int config = 9, column = 9;
                const int found = Formbook_FindDBIDInSpread(266, &config, &column, Dbid(21, 4, 0), 0);
                return std::vector<int>{found, config, column};
            },
            {1, 1, 0}},
        {"a valid command without main-spreadsheet entries",
            [] {
                // out starts at a real object, so the null afterwards proves that a valid command
                // without entries clears it.
                CSKQVMainSpreadEntryArray mine;
                const CSKQVMainSpreadEntryArray* out = &mine;
                const int found = Formbook_GetMainSpreadArrays(6, 1, &out);
                return std::vector<int>{found, out == nullptr};
            },
            {0, 1}},
        {"main-spreadsheet entry 7 of a command with entry 3 only: the default entry",
            [] {
                // Entry 7 does not exist for command 5, so the default entry numbered -1 is
                // returned and counts as found.
                const CSKQVMainSpreadEntryArray* out = nullptr;
                const int found = Formbook_GetMainSpreadArrays(5, 7, &out);
                return std::vector<int>{found, out ? out->number : 99};
            },
            {1, -1}},
        {"an invalid command leaves out alone",
            [] {
                // There are 120 command lists, so 121 is out of range. Here out keeps its old
                // value, in contrast to the row for command 6.
                CSKQVMainSpreadEntryArray mine;
                const CSKQVMainSpreadEntryArray* out = &mine;
                const int found = Formbook_GetMainSpreadArrays(121, 1, &out);
                return std::vector<int>{found, out == &mine};
            },
            {0, 1}},
    };
    for (const Case& c : cases) {
        // Names the failing row in gtest's output, since all rows share one expectation line.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.run(), c.expected);
    }
}

// A control's bottom is y plus height, but a combo adds its decimals value instead: 20 + 14 = 34,
// where the dropped height would give 220. The nested edit ends at 90 + 12 = 102 and counts only
// once hasNestedCases is set.
TEST_F(FormbookLookups, HeaderHeightsComeFromTheLowestControl)
{
    CSKTabDlgSheet sheet;
    sheet.rootCase.controls.Add(MakeControl(SK_EDIT, 1, 0, 0, 0, 0)); // bottom 20 + 12
    CSKControl combo = MakeControl(SK_COMBO, 2, 0, 0, 0, 0);
    combo.height = 200; // dropped list: does not count
    combo.decimals = 14;
    sheet.rootCase.controls.Add(combo); // bottom 34
    CSKCase nested;
    nested.controls.Add(MakeControl(SK_EDIT, 3, 0, 0, 0, 0));
    nested.controls.ElementAt(0).y = 90;
    sheet.rootCase.nestedCases.Add(nested);
    CSKTabDlgPage page = Page(1, 1);
    page.rootCase.controls.Add(MakeControl(SK_EDIT, 4, 0, 0, 0, 0));
    sheet.pages.Add(page);
    sheet.InitBottomCtrlY();
    EXPECT_EQ(sheet.headerHeight, 34); // the nested case is not flagged as such
    sheet.rootCase.hasNestedCases = 1;
    sheet.InitBottomCtrlY();
    EXPECT_EQ(sheet.headerHeight, 102);
    // The page gets its own height from its own control, 20 + 12 = 32, untouched by the sheet's
    // 102.
    EXPECT_EQ(sheet.pages.GetAt(0).headerHeight, 32);
}

TEST_F(FormbookLookups, WindowAndSheetByID)
{
    const CSKDlgWin* win = nullptr;
    EXPECT_EQ(Formbook_GetDialogWindow(&win, 200), 1);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->commandIndex, 12);
    // 40 is a sheet's ID, so the window lookup fails and also clears the pointer left by the
    // successful call above.
    EXPECT_EQ(Formbook_GetDialogWindow(&win, 40), 0);
    EXPECT_EQ(win, nullptr);
    const CSKTabDlgSheet* sheet = nullptr;
    EXPECT_EQ(Formbook_GetTabbedDialog(&sheet, 50), 1);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->commandIndex, 14);
    const CScrnKeyData* root = nullptr;
    EXPECT_EQ(Formbook_GetScrnkeyData(&root), 1);
    EXPECT_EQ(root->dlgWins.GetSize(), 2);
}

} // namespace
