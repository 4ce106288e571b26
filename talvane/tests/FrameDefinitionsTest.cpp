// The definition sets the main frame loads at its first creation: each
// failure shows its own box and loading goes on; the order of the screen
// definitions; the property-dialog switch; the application palette; the
// settings of the wrong kind.
#include "talvane/shell/FrameDefinitions.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "formbook/Definitions.h"
#include "formbook/Formbook.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/corvane32/Database.h"
#include "platform/corvane32/Schema.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/pravik32/Pravik32.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/StartupLog.h"
#include "talvane/services/WizardScreenLibrary.h"
#include "talvane/tests/StartupFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using talvane::shell::DecidePropertyDialogs;
using talvane::shell::LoadFrameDefinitions;
using talvane::shell::PropertyDialogsInUse;
using talvane::testing::StartupFolder;

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fixture makes each test look like the first start of the process. SetUp clears the state and
// loads the keyword and message tables, the test writes its settings through folder and calls
// LoadFrameDefinitions, and the message boxes and log notes that result are collected in shown and
// notes. The helpers Shown, Loaded and Noted then search what was collected, so a test can tell a
// reported failure from a silent skip.
class FrameDefinitions : public ::testing::Test
{
protected:
    // A fresh process as far as the definition sets go.
    static void Reset()
    {
        // Tests also call this between rounds to start over. It leaves shown and notes alone, so a
        // round that checks its own boxes has to clear shown itself. The keyword file and the
        // message strings are not reloaded here either; SetUp loads them once per test.
        talvane::shell::ResetFrameDefinitions();
        talvane::shell::ResetGlobalIDs();
        BDX_CloseCorvane();
    }
    void SetUp() override
    {
        Reset();
        ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1) << RDKEY_GetLastError();
        // Shown compares boxes with texts from this table, so the strings must be loaded before a
        // test looks for a box.
        ASSERT_EQ(LoadUIStrings(StartupFolder::ProgramFile("Screens/UIStrings.txt")), 1);
        // The observer captures this fixture. TearDown puts the previous one back, so that no
        // later log note is written into a destroyed object.
        previousObserver =
            talvane::shell::SetStartupLogObserver([this](const std::string& note) { notes.push_back(note); });
    }
    void TearDown() override
    {
        talvane::shell::SetStartupLogObserver(previousObserver);
        BDX_CloseCorvane();
    }

    bool Shown(int group, int index) const
    {
        // The whole text has to match, so this finds boxes that show a table string unchanged. A
        // box whose text is put together at run time, such as the list of failed IDs, must be
        // compared directly.
        const std::string text = GetUIString(group, index);
        return std::any_of(shown.begin(), shown.end(), [&](const MessageBoxRequest& b) { return b.text == text; });
    }
    bool Loaded(const std::string& set) const
    {
        // A set counts as loaded when it has an entry under exactly this name in the timing list,
        // so the names used in the tests must match those entries letter for letter.
        const auto& timings = talvane::shell::DefinitionSetTimings();
        return std::any_of(timings.begin(), timings.end(), [&](const auto& t) { return t.name == set; });
    }
    bool Noted(const std::string& part) const
    {
        return std::any_of(
            notes.begin(), notes.end(), [&](const std::string& n) { return n.find(part) != std::string::npos; });
    }

    StartupFolder folder;
    std::vector<MessageBoxRequest> shown;
    std::vector<std::string> notes;
    talvane::shell::StartupLogObserver previousObserver;
    // Each box is answered with OK at once, so loading runs on without a user. The member stands
    // after shown because members are destroyed in reverse order: the vector the handler writes to
    // outlives the handler.
    talvane::common::ScopedMessageBoxHandler handler{[this](const MessageBoxRequest& box) {
        shown.push_back(box);
        return reply::kOk;
    }};
};

TEST_F(FrameDefinitions, EverySetLoadsFromTheBuildWithoutABox)
{
    folder.Use();
    LoadFrameDefinitions(nullptr);
    // The streamed text is evaluated only when the expectation fails, and then shown has at least
    // one element, so front() is not called on an empty vector.
    EXPECT_TRUE(shown.empty()) << shown.front().text;
    for (const char* set :
        {"building database", "user defaults", "rule set", "building-database IDs", "file lists", "BDL keyword IDs",
            "picture IDs", "BDL defaults", "air-system diagrams", "dialog definitions", "application palette"})
        EXPECT_TRUE(Loaded(set)) << set;
    for (int kind = 0; kind < kDefinitionKindCount; ++kind)
        EXPECT_NE(GetDefinitionRootBase(kind), nullptr) << kind;
    EXPECT_TRUE(pravik::IsRuleSetLoaded());
    EXPECT_TRUE(talvane::shell::GetWizardScreenSetup().floorPlanIDsGiven);
    EXPECT_GT(talvane::shell::GetWizardScreenSetup().footprintID, 0);

    // Once per process: a second call loads nothing and shows nothing.
    shown.clear();
    // The building database is closed before the second call, so that call meets a state in which
    // a repeated load would have work to do. The project count of 0 afterwards shows that no
    // objects came back.
    BDX_CloseCorvane();
    LoadFrameDefinitions(nullptr);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(BDX_GetNumObjects(talvane::shell::GlobalIDs().corvane.Project, 0, nullptr), 0);
}

TEST_F(FrameDefinitions, AMissingBuildingDatabaseIsReportedAndLoadingGoesOn)
{
    const std::string missing = folder.Dir().file("none/Corvane.bin");
    // Three ways to have no usable database: no key at all, a path to a file that does not exist,
    // and a path to a folder. Each must give the same first box, and the rule set must still load.
    // The notes are not cleared between the rounds, so the check after the loop searches the notes
    // of all three.
    for (const std::optional<std::string>& value : {std::optional<std::string>(), std::optional<std::string>(missing),
             std::optional<std::string>(folder.Dir().folder())}) {
        SCOPED_TRACE(value ? *value : "(no key)");
        Reset();
        shown.clear();
        folder.Set("files/CorvaneFile", value).Use();
        LoadFrameDefinitions(nullptr);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0].text, GetUIString(4, 9));
        EXPECT_EQ(shown[0].caption, "Talvane");
        // On to the rule processor and its rule set.
        EXPECT_TRUE(Loaded("rule set"));
        EXPECT_TRUE(pravik::IsRuleSetLoaded());
        EXPECT_FALSE(Shown(4, 10));
    }
    // A folder named where the file belongs: the log names the key.
    EXPECT_TRUE(Noted("[files] CorvaneFile")) << (notes.empty() ? "" : notes.front());
}

TEST_F(FrameDefinitions, AnEmptyUserDefaultsKeyNamesTheProgramFolderWhichIsNoFile)
{
    // An empty value and an absent key must end in the same way: box (4, 11) and not (4, 12). Box
    // (4, 9), the one for the building database, must stay away because that setting is left
    // intact.
    for (const std::optional<std::string>& value : {std::optional<std::string>(""), std::optional<std::string>()}) {
        Reset();
        shown.clear();
        folder.Set("files/UserDefFile", value).Use();
        LoadFrameDefinitions(nullptr);
        EXPECT_TRUE(Shown(4, 11)) << (value ? "empty" : "no key");
        EXPECT_FALSE(Shown(4, 12));
        EXPECT_FALSE(Shown(4, 9));
    }
}

TEST_F(FrameDefinitions, FailedIDTablesSkipTheFileListsButNotTheKeywordsOrScreens)
{
    // A building database that lacks one component of the ID table.
    corvane::Schema schema = corvane::ParseSchemaFile(TALVANE_CORVANE_SOURCE);
    auto& components = schema.components;
    // The schema source must define EEMRun2, because erase needs a real element and not end(). The
    // rest of the schema is kept and compiled, so the database itself opens and exactly one ID
    // lookup fails.
    components.erase(std::find_if(
        components.begin(), components.end(), [](const corvane::ComponentDef& d) { return d.name == "EEMRun2"; }));
    folder.Set("files/CorvaneFile", folder.Dir().write("Corvane.bin", corvane::CompileSchema(schema))).Use();
    LoadFrameDefinitions(nullptr);
    ASSERT_EQ(shown.size(), 1u) << shown.back().text;
    // The exact text also proves that nothing else is listed: one removed component gives one line
    // under the heading.
    EXPECT_EQ(shown[0].text, "Error loading the following Corvane IDs:\n   Component: EEMRun2\n");
    EXPECT_EQ(shown[0].flags & mbox::kIconMask, mbox::kIconError);
    EXPECT_EQ(shown[0].caption, "Talvane");
    // The floor-plan IDs and the file lists are skipped ...
    EXPECT_FALSE(Loaded("file lists"));
    EXPECT_FALSE(talvane::shell::GetWizardScreenSetup().floorPlanIDsGiven);
    EXPECT_TRUE(Noted("file lists are skipped"));
    // ... while the keyword IDs and the four screen-definition sets load.
    EXPECT_TRUE(Loaded("BDL keyword IDs"));
    EXPECT_GT(talvane::shell::GlobalIDs().bdl.dbSpaceArea, 0);
    for (const char* set : {"picture IDs", "BDL defaults", "air-system diagrams", "dialog definitions"})
        EXPECT_TRUE(Loaded(set)) << set;
    EXPECT_TRUE(Loaded("application palette"));
}

TEST_F(FrameDefinitions, ThePropertyDialogSwitchFollowsTheScreenAndTheMetrics)
{
    struct Case
    {
        int width, height, charWidth, textHeight;
        bool inUse;
    };
    // At a character width of 7 and a text height of 16, 732x541 is just large enough, and one
    // pixel less in either direction switches the dialogs off. The limit grows with the text:
    // 800x600 passes at 7,16 but fails at 8,18, where 837x609 passes.
    for (const Case& c : {Case{640, 480, 7, 16, false}, Case{800, 600, 7, 16, true}, Case{732, 541, 7, 16, true},
             Case{731, 541, 7, 16, false}, Case{732, 540, 7, 16, false}, Case{800, 600, 8, 18, false},
             Case{837, 609, 8, 18, true}}) {
        talvane::shell::ResetFrameDefinitions();
        DecidePropertyDialogs(QSize(c.width, c.height), c.charWidth, c.textHeight);
        EXPECT_EQ(PropertyDialogsInUse(), c.inUse)
            << c.width << "x" << c.height << " at " << c.charWidth << "," << c.textHeight;
    }
}

TEST_F(FrameDefinitions, OnASmallScreenTheDialogDefinitionsAreNotReadAndNothingIsSaid)
{
    folder.Use();
    // The decision is made by hand before loading, and LoadFrameDefinitions keeps it. The dialog
    // set is then skipped without a box, and no dialog cache is written, while the diagrams before
    // it still load.
    DecidePropertyDialogs(QSize(640, 480), 7, 16);
    LoadFrameDefinitions(nullptr);
    EXPECT_FALSE(Loaded("dialog definitions"));
    EXPECT_TRUE(Loaded("air-system diagrams"));
    EXPECT_TRUE(shown.empty()) << shown.front().text;
    EXPECT_FALSE(std::filesystem::exists(folder.Dir().file("BDLDialogs.bin")));
}

TEST_F(FrameDefinitions, AirSystemSpreadsheetsOfTheDialogsFindTheDiagramsSheets)
{
    // A dialog with a spreadsheet of the air-system diagrams ("ZoneListing",
    // key 1 there): read before the diagrams it would get key 9999, and the
    // dialog cache would keep that key at every later start.
    std::string dialogs = readAll(StartupFolder::ProgramFile("Screens/BDLDialogs.txt"));
    // The search runs from the back, so the new records go in front of the last END and the file
    // still closes with it.
    const auto end = dialogs.rfind("END");
    ASSERT_NE(end, std::string::npos);
    dialogs.insert(end,
        "MODDLG 1000, 0, 0, -1, -1, 300, 400, 0, SPACE, \"Space\", NONE, 0, NONE, 0\n"
        "SPREAD 3001, 0, 0, 0, 5, AirSystem, 1, ZoneListing, 0, STD, 10, 10, 200, 300, 0, 3, \"\", LEFT, 0, 0, 0, "
        "LEFT, 0, 0, \"tip\"\n");
    folder.Set("files/BDLDialogTxtFile", folder.Dir().write("BDLDialogs.txt", dialogs)).Use();

    // Only the frame definitions are reset between the rounds and the folder stays the same, so
    // the second round finds the caches the first one wrote. Both must give the spreadsheet key 1;
    // a wrong key stored in the cache would show up in the second round.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start: texts parsed" : "second start: caches read");
        talvane::shell::ResetFrameDefinitions();
        LoadFrameDefinitions(nullptr);
        ASSERT_TRUE(shown.empty()) << shown.front().text;
        const CSKDlgWin* window = nullptr;
        ASSERT_NE(Formbook_GetDialogWindow(&window, 1000), 0);
        ASSERT_EQ(window->rootCase.controls.GetSize(), 1);
        EXPECT_EQ(window->rootCase.controls.GetAt(0).keywordIndex, 1);
    }
}

TEST_F(FrameDefinitions, ThePaletteHoldsTheTableAndIsMadeOnce)
{
    EXPECT_TRUE(talvane::shell::ApplicationPalette().empty());
    // The first call makes the palette and returns true; the second returns false and must not
    // append, so the size stays at 21, with indexes 0 to 20.
    ASSERT_TRUE(talvane::shell::CreateApplicationPalette());
    const auto& palette = talvane::shell::ApplicationPalette();
    ASSERT_EQ(palette.size(), 21u);
    EXPECT_EQ(palette[0], QColor(255, 255, 255));
    EXPECT_EQ(palette[2], QColor(153, 153, 255));
    EXPECT_EQ(palette[8], QColor(230, 230, 204));
    EXPECT_EQ(palette[13], QColor(153, 51, 255));
    EXPECT_EQ(palette[19], QColor(51, 153, 255));
    EXPECT_EQ(palette[20], QColor(0, 0, 255));
    EXPECT_FALSE(talvane::shell::CreateApplicationPalette());
    EXPECT_EQ(talvane::shell::ApplicationPalette().size(), 21u);
}

TEST_F(FrameDefinitions, FileSymbolListsFollowTheLeadingEntryInNameOrder)
{
    // The names test two things at once: A.TXT must match the pattern *.txt in spite of its case,
    // and c.doc must be left out. The files are created out of order, so the sorted result does
    // not simply repeat the order of creation.
    std::ofstream(folder.Dir().file("Window/b.txt")) << "x";
    std::ofstream(folder.Dir().file("Window/A.TXT")) << "x";
    std::ofstream(folder.Dir().file("Window/c.doc")) << "x";
    folder.Use();
    LoadFrameDefinitions(nullptr);
    ASSERT_TRUE(shown.empty()) << shown.front().text;
    // The glazing report files are text properties in this database (the
    // file name itself): they take no symbol list.
    EXPECT_EQ(talvane::shell::SetSymbolListFromFiles(talvane::shell::GlobalIDs().corvane.ShellWiz_GTC_WindowFile, 98,
                  98, folder.Dir().folder() + "Window", "*.txt", "- select Glazer4/5 Report file -"),
        0);
    // A symbol property gets one.
    const long id = BDX_GetDatabaseID("FacetType", BDX_GetDBComponentID("FacetColor"), 0, 0);
    ASSERT_GT(id, 0);
    // The result is one list for dependency value 98. The leading text takes the value 98 and the
    // files count on from there: A.TXT gets 99 and b.txt gets 100.
    ASSERT_EQ(talvane::shell::SetSymbolListFromFiles(
                  id, 98, 98, folder.Dir().folder() + "Window", "*.txt", "- select Glazer4/5 Report file -"),
        1);
    BDSymbolList* list = BDX_OverwriteSymbolList(id, 0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->lists.size(), 1u);
    EXPECT_EQ(list->lists[0].dependencyValue, 98);
    const auto& entries = list->lists[0].entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].value, 98);
    EXPECT_EQ(entries[0].text, "- select Glazer4/5 Report file -");
    EXPECT_EQ(entries[1].value, 99);
    EXPECT_EQ(entries[1].text, "A.TXT");
    EXPECT_EQ(entries[2].value, 100);
    EXPECT_EQ(entries[2].text, "b.txt");
}

TEST_F(FrameDefinitions, SettingsOfTheWrongKindTakeTheDefaultAndTheLogNamesTheKey)
{
    std::ofstream(folder.Dir().file("a-file")) << "x";
    // Each setting is wrong in its own way: a word for the preference, a file where a folder
    // belongs, and a folder where a file belongs. Each must leave a note with section and key.
    folder.Set("preferences/BDLDialogCtrlsUnique", "yes")
        .Set("paths/WindowImportPath", folder.Dir().file("a-file"))
        .Set("files/BDLDefaultsBinFile", folder.Dir().folder())
        .Use();
    LoadFrameDefinitions(nullptr);
    EXPECT_TRUE(Noted("[preferences] BDLDialogCtrlsUnique")) << notes.size();
    EXPECT_TRUE(Noted("[paths] WindowImportPath"));
    EXPECT_TRUE(Noted("[files] BDLDefaultsBinFile"));
    // The defaults: the cache beside the program's screens, read or written.
    EXPECT_FALSE(Shown(4, 15));
}

// This test walks through the shipped INI line by line and checks that each path it names exists.
// It needs no fixture, since it only completes paths and looks at the disk.
TEST(ShippedSettings, NameFilesAndFoldersThatTheBuildHas)
{
    const std::string bin = std::string(TALVANE_PROGRAM_DIR) + "/";
    std::ifstream ini(bin + "talvane.INI");
    ASSERT_TRUE(ini) << "the build ships talvane.INI beside the program";
    // Relative values are completed against the program's folder, so the program path is set to
    // the build's folder first and cleared again at the end.
    talvane::common::OverrideProgramPath(bin + "talvane");
    std::string line, section;
    int checked = 0;
    while (std::getline(ini, line)) {
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // For "[files]" the bracket is found at 6, so five characters from position 1 are
            // taken: "files".
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const auto eq = line.find('=');
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        // Caches are written at the first start; an empty value means none.
        const bool cache =
            key.find("BinFile") != std::string::npos && key != "RdBDLKeyBinFile" && key != "BDLKeyBinFile";
        if (value.empty() || cache)
            continue;
        const std::string path = talvane::common::CompleteProgramPath(value);
        if (section == "paths") {
            EXPECT_TRUE(std::filesystem::is_directory(path)) << key << ": " << path;
            ++checked;
        } else if (section == "files") {
            EXPECT_TRUE(std::filesystem::is_regular_file(
                key == "BDLKeyBinFile" ? talvane::shell::KeywordTableFilePath() : path))
                << key << ": " << path;
            ++checked;
        }
    }
    // Without this lower limit the test would also pass if no line had been recognised; at least
    // 16 paths must have been checked.
    EXPECT_GT(checked, 15);
    talvane::common::OverrideProgramPath({});
}

} // namespace
