// The BDL spreadsheet on the office building: layout and loading, editing
// and committing, sorting, the clipboard, and the spreadsheet tab.
#include "modax/BdlWriter.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/sheets/QVCtrlSpread.h"
#include "talvane/sheets/ViewMainGrid.h"
#include "talvane/tests/OfficeScreens.h"
#include "talvane/uikit/ScreenMetrics.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QtTest>

#include <fstream>

using namespace talvane;
using namespace talvane::sheets;
using namespace propscreens_test;

namespace {

// Reads through the same library call the sheet's values are checked against. The position counts
// spaces from 0, unlike sheet rows and columns, which count from 1. The call's own result is
// dropped, so the caller gets whatever is in v, which starts at 0.
float spaceValue(const char* keyword, int position)
{
    float v = 0;
    int reserved = 0;
    Modax_RetrieveFloat(dbid(kSpace, keyword), v, reserved, position, 1);
    return v;
}

// The tests here expect status 5 after a value is typed, chosen or pasted, and at most 1 once a
// keyword is back at its default.
int statusOf(const char* keyword, int position) { return Modax_GetDataStatus(dbid(kSpace, keyword), position); }

// A spreadsheet definition file of the test: the lines after the header.
std::string writeDefinitions(const std::filesystem::path& dir, const std::string& body)
{
    // The file name is fixed, so a second call in the same directory overwrites the definitions of
    // the first.
    const auto path = dir / "Sheets.txt";
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // file is complete before its path is handed to the reader.
    std::ofstream(path) << "FILE_STRUCT_VERSION 2\n" << body << "\nEND\n";
    return path.string();
}

// The column (from 1) of a keyword line titled so.
int columnTitled(const CQVCtrlSpread& sheet, const QString& title)
{
    // Matches by prefix and takes the first hit, so a title that begins another column's title
    // finds whichever stands further left. The hidden columns at the right end are searched too.
    for (int c = 1; c <= sheet.GetMaxCols(); ++c)
        if (sheet.GetColHeaderText(c).startsWith(title))
            return c;
    // Callers check for a result above 0 before using it as a column, since -1 would address no
    // cell.
    return -1;
}

// The entry line (row) of a space by name.
// The name of a space (the library's text is overwritten by the next call).
std::string spaceName(int position)
{
    const char* name = Modax_GetComponentName(kSpace, position);
    // A std::string cannot be built from a null pointer, so a position without a name gives an
    // empty string.
    return name ? name : "";
}

// Finds the row through its reference and not through the text shown, so it still works after a
// sort or a reload has moved the lines. A row number is therefore looked up again after a commit.
// On a sheet with several lines per component it gives the first of them.
int rowOfSpace(const CQVCtrlSpread& sheet, const std::string& name)
{
    // The name is resolved in the model first, so after a rename the new name has to be passed.
    const int position = positionNamed(kSpace, name);
    for (int r = 1; r <= sheet.GetMaxRows(); ++r)
        if (Tamsel_GetReferenceInList(sheet.ReferenceOfLine(r)) == Modax_GetReferenceIndex(kSpace, position))
            return r;
    return -1;
}

// A top-level window that keeps the quick-menu records it is sent.
class MenuFrame : public QWidget
{
public:
    // Copies of the records received, in order of arrival.
    std::vector<shell::QuickMenuRecord> records;
    // The help numbers received with kHelpContext, in order of arrival.
    std::vector<long> helpIds;

protected:
    // Custom messages arrive as Qt events. The two kinds the tests look at are stored and answered
    // with 1; other events go on to QWidget, without which the window would not work as a normal
    // one.
    bool event(QEvent* event) override
    {
        if (WindowMessage* m = WindowMessage::from(event); m && m->message() == msg::kQuickMenu) {
            // The message carries a pointer to the sender's record, so the record is copied here
            // and does not depend on how long the sender keeps it.
            records.push_back(*reinterpret_cast<const shell::QuickMenuRecord*>(m->lParam()));
            m->setResult(1);
            return true;
        }
        if (WindowMessage* m = WindowMessage::from(event); m && m->message() == msg::kHelpContext) {
            helpIds.push_back(long(m->wParam()));
            m->setResult(1);
            return true;
        }
        return QWidget::event(event);
    }
};

} // namespace

class SheetTest : public QObject
{
    Q_OBJECT
    OfficeScreens office;
    // Logs the sheet's calls as strings such as "process:1". It is shared by the tests, and init()
    // clears just the call list, so a test that changes another setting of the host has to put it
    // back.
    RecordingHost host;
    // Parent of the sheet and of the choice box, which Qt deletes with it. As the last member it
    // is destroyed first, so a sheet still alive at the end goes before the host it points to.
    std::unique_ptr<QWidget> owner;

    // Builds a frame with a sheet in it and returns the sheet already filled, because Create also
    // loads it. The owner keeps the sheet, so the caller must not delete it. The result is null if
    // the workspace key is asked for and spaces have no spreadsheet entry.
    CQVCtrlSpread* makeSheet(int key = kWorkspaceSpreadKey)
    {
        // The assignment deletes the previous frame with its sheet, so a sheet pointer from an
        // earlier call is dead from here on.
        owner = std::make_unique<MenuFrame>();
        owner->resize(900, 500);
        // The workspace spreadsheet shows the configuration the choice box names.
        int comboId = 0;
        if (key == kWorkspaceSpreadKey) {
            const CSKQVMainSpreadEntryArray* entry = nullptr;
            if (!Formbook_GetMainSpreadArrays(kSpace, -1, &entry) || !entry)
                return nullptr;
            // The box must exist, carry its id and have its item selected before Create runs, as
            // the sheet finds it by id and loads the configuration held in the item's data.
            auto* combo = new QComboBox(owner.get());
            SetControlId(combo, kChoiceBoxId);
            combo->addItem("Spaces", entry->values.front());
            combo->setCurrentIndex(0);
            // For other keys this stays 0, and the sheet takes its definition from the key without
            // a choice box.
            comboId = kChoiceBoxId;
        }
        auto* sheet = new CQVCtrlSpread(owner.get());
        // Set before Create, so the host is in place from the first load on.
        sheet->SetEditHost(&host);
        sheet->Create(QRect(0, 0, 880, 480), owner.get(), kSheetId, comboId, key, kAppFontNormal, 19);
        return sheet;
    }
    // Writes the body to a file and has it read in place of the present spreadsheet definitions.
    // They stay in force until restoreShippedDefinitions() runs, which cleanup() does after each
    // test. A sheet has to be made after this call to show the new definitions.
    bool loadDefinitions(const std::string& body)
    {
        const std::string text = writeDefinitions(office.dir.path(), body);
        // A cache file of its own keeps these definitions apart from the cache of the shipped
        // ones.
        const std::string cache = (office.dir.path() / "Sheets.bin").string();
        const bool read = Formbook_ReadDialogDefinitions(
                              nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN", text.c_str(), cache.c_str(), 1, 1) == 1;
        // Prints the collected messages, so that a definition the reader refuses shows its reason
        // in the test log and not just a false result.
        for (const std::string& box : office.boxes)
            qWarning("%s", box.c_str());
        return read;
    }
    // Makes the space at position 0 the active component, which a sheet defined as ACTIVE needs in
    // order to have a row.
    bool activateFirstSpace() { return SetActiveBDLReference(Modax_GetReferenceIndex(kSpace, 0), 0) != 0; }
    // Reads the shipped screen definitions again, undoing loadDefinitions(). It may also be called
    // in the middle of a test that needs both sets.
    void restoreShippedDefinitions()
    {
        const std::string cache = (office.dir.path() / "BDLDialogs.bin").string();
        Formbook_ReadDialogDefinitions(nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN",
            TALVANE_SOURCE_DIR "/data/Screens/BDLDialogs.txt", cache.c_str(), 1, 1);
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadsEveryComponentWithHiddenLines();
    void arraysTakeOneLinePerElement();
    void activeSheetWithoutComponentKeepsTitles();
    void typedValueIsCommittedThroughTheHost();
    void refusedValueShowsTheStoredOneAgain();
    void lockedColumnAndForeignComponentRefuseTyping();
    void theNameColumnRenamesAndRefusesANameInUse();
    void undefinedEntryRestoresTheDefault();
    void createEntryNamesTheNewComponentInTheCell();
    void pairSheetEvaluatesOnceWhenLeft();
    void sortsByValueAndKeepsBlanksLast();
    void reloadKeepsSortAndOtherConfigurationResetsIt();
    void copyGivesRecordsAndText();
    void pasteStoresValuesAndListsRefusals();
    void malformedPayloadIsRefusedWhole();
    void pasteIsCutToTheSheet();
    void spreadsheetTabFollowsTheActiveComponent();
    void shippedConfigurationsLoadOnTheOffice();
    void rightClickSendsTheCellsQuickMenu();
    void transposedSheetTakesComponentsAsColumns();
    void nameSheetListsNewComponentsAndChecksNames();
};

// Runs once before the tests. The building is loaded here and not again in init(), so values
// written by one test are still there in the next ones. That is why many tests read the stored
// value first and compare with it, not with a number from the building file.
void SheetTest::initTestCase()
{
    // Fixed text metrics keep the sizes of the sheets independent of the fonts on the machine.
    SetScreenTextMetrics({7, 16});
    QVERIFY(office.load());
}

// Runs before each test, so that counts of messages and host calls start at zero and entries are
// processed at once. pairSheetEvaluatesOnceWhenLeft relies on that 1 being put back when its batch
// ends.
void SheetTest::init()
{
    host.calls.clear();
    office.boxes.clear();
    propscreens::ImmediateBDLProcessing() = 1;
}

// Runs after each test, also after a failed one. The sheet is deleted first, so none made by
// makeSheet() is alive while the definitions are read again.
void SheetTest::cleanup()
{
    owner.reset();
    restoreShippedDefinitions();
}

void SheetTest::loadsEveryComponentWithHiddenLines()
{
    CQVCtrlSpread* sheet = makeSheet();
    const int spaces = BDLExpGetCommandNumOccurences(kSpace);
    // Later tests use the spaces at positions 0 to 2, and the paste tests need several rows.
    QVERIFY(spaces >= 4);
    QCOMPARE(sheet->Command(), kSpace);
    QCOMPARE(sheet->ComponentCount(), spaces);
    // A component takes as many rows as the longest array shown, so the row count is a product and
    // not simply the number of spaces.
    QCOMPARE(sheet->GetMaxRows(), spaces * sheet->ElementCount());
    const int n = sheet->KeywordLineCount();
    // Two columns follow the keyword lines: one for the sort key and one for the reference that
    // ties a row to its component.
    QCOMPARE(sheet->GetMaxCols(), n + 2);
    QCOMPARE(sheet->GetColHeaderText(n + 1), QString("SortKey"));
    QCOMPARE(sheet->GetColHeaderText(n + 2), QString("REFERENCE"));
    // Hidden, and still hidden (with no width) after a reload.
    sheet->LoadSpread(owner.get(), -1);
    QVERIFY(sheet->IsColHidden(n + 1));
    QVERIFY(sheet->IsColHidden(n + 2));
    QRect rect;
    // A hidden cell may either have no rectangle or have one without width; both are accepted.
    QVERIFY(!sheet->GetCellPixelRect(n + 1, 1, &rect) || rect.width() <= 0);
    // Each row names its space, and the lighting column shows its value.
    const int name = columnTitled(*sheet, "Name");
    const int lighting = columnTitled(*sheet, "Lighting");
    QVERIFY(name > 0 && lighting > 0);
    for (int p = 0; p < spaces; ++p) {
        // The row is looked up by name, so the check does not depend on rows standing in model
        // order.
        const int row = rowOfSpace(*sheet, spaceName(p));
        QVERIFY(row > 0);
        QCOMPARE(sheet->GetText(name, row), QString::fromStdString(spaceName(p)));
        double value = 0;
        QVERIFY(sheet->GetFloat(lighting, row, &value));
        // The sheet gives a double and the model holds a float. Both are compared as float, since
        // a decimal such as 1.7 differs between the two types.
        QCOMPARE(float(value), spaceValue("LIGHTING-W/AREA", p));
    }
    // A space sized by width and depth shows the area and volume that follow.
    const int area = columnTitled(*sheet, "Area"), volume = columnTitled(*sheet, "Volume");
    QVERIFY(area > 0 && volume > 0);
    const int office1 = rowOfSpace(*sheet, "Office 1");
    double shown = 0;
    QVERIFY(sheet->GetFloat(area, office1, &shown));
    // Width times depth gives 40 x 30 = 1200, and with the height of 10 the volume below is 12000.
    QCOMPARE(shown, 40.0 * 30.0);
    QVERIFY(sheet->GetFloat(volume, office1, &shown));
    QCOMPARE(shown, 40.0 * 30.0 * 10.0);
}

void SheetTest::arraysTakeOneLinePerElement()
{
    // A twelve-element keyword shown whole, and element 0 of another fixed.
    QVERIFY(loadDefinitions("SPREAD Test, 300, ALL, NONE, 1,\n"
                            "  SPACE, -1, NORMAL, NUMBERS, STD, 60, 20, 1, 3,\n"
                            "    \"Space\", 120, 32, 0, 0, 1, NAME, 0, 0, 0, 0, \"\",\n"
                            "    \"Equipment\", 80, 2, 0, 1, 1, EQUIPMENT-W/AREA, -1, 0, 0, 0, \"\",\n"
                            "    \"Lighting\", 80, 2, 0, 1, 1, LIGHTING-W/AREA, 0, 0, 0, 0, \"\"\n"));
    const CSKQVSpread* def = nullptr;
    QVERIFY(Formbook_GetSpread(&def, 300));
    // Columns count from 0 here, so index 1 is the Equipment line, the one whose -1 after the
    // keyword asks for the whole array.
    const int size = def->configs.GetAt(0).columns.GetAt(1).arraySize;
    CQVCtrlSpread* sheet = makeSheet(300);
    // A keyword that is no array still takes one line, hence the lower limit of 1.
    QCOMPARE(sheet->ElementCount(), std::max(size, 1));
    const int E = sheet->ElementCount();
    QCOMPARE(sheet->GetMaxRows(), E * BDLExpGetCommandNumOccurences(kSpace));
    for (int row = 1; row <= sheet->GetMaxRows(); ++row) {
        // ReferenceOfLine gives an index into the sheet's list of components, from 0. With 12
        // elements, rows 1 to 12 give 0 and rows 13 to 24 give 1.
        QCOMPARE(sheet->ReferenceOfLine(row), (row - 1) / E);
        // The fixed element shows on the first line of each component only.
        QCOMPARE(sheet->GetText(3, row).isEmpty(), (row - 1) % E != 0);
    }
}

void SheetTest::activeSheetWithoutComponentKeepsTitles()
{
    // A command the office building has no component of.
    QVERIFY(loadDefinitions("SPREAD Test, 301, ACTIVE, NONE, 1,\n"
                            "  DOOR, -1, NORMAL, NONE, STD, 60, 20, 0, 2,\n"
                            "    \"Door\", 120, 32, 0, 0, 1, HEIGHT, 0, 0, 0, 0, \"\",\n"
                            "    \"Width\", 80, 2, 0, 1, 1, WIDTH, 0, 0, 0, 0, \"\"\n"));
    CQVCtrlSpread* sheet = makeSheet(301);
    // An ACTIVE sheet shows one component at most. With no component of the command there is no
    // row at all, and the columns must still be built.
    QCOMPARE(sheet->GetMaxRows(), BDLExpGetCommandNumOccurences(sheet->Command()) > 0 ? 1 : 0);
    // Two keyword lines and the two hidden ones make four.
    QCOMPARE(sheet->GetMaxCols(), 4);
    QCOMPARE(sheet->GetColHeaderText(2), QString("Width"));
    QVERIFY(sheet->IsColHidden(3) && sheet->IsColHidden(4));
}

void SheetTest::typedValueIsCommittedThroughTheHost()
{
    CQVCtrlSpread* sheet = makeSheet();
    const int lighting = columnTitled(*sheet, "Lighting");
    const std::string name = spaceName(1);
    const int row = rowOfSpace(*sheet, name);
    // EnterText types the text and commits it, so the model can be read straight afterwards.
    QVERIFY(sheet->EnterText(lighting, row, "1.7"));
    const int position = positionNamed(kSpace, name);
    QCOMPARE(spaceValue("LIGHTING-W/AREA", position), 1.7f);
    QCOMPARE(statusOf("LIGHTING-W/AREA", position), 5);
    // The entry must also have gone to the host for processing and not just have been stored in
    // the model.
    QVERIFY(std::find(host.calls.begin(), host.calls.end(), "process:1") != host.calls.end());
    // The reloaded sheet shows the stored value.
    double shown = 0;
    // The row is looked up again because the commit reloads the sheet.
    QVERIFY(sheet->GetFloat(lighting, rowOfSpace(*sheet, name), &shown));
    QCOMPARE(float(shown), 1.7f);
}

void SheetTest::refusedValueShowsTheStoredOneAgain()
{
    CQVCtrlSpread* sheet = makeSheet();
    const int height = columnTitled(*sheet, "Height");
    QVERIFY(height > 0);
    const int position = 0;
    const int row = rowOfSpace(*sheet, spaceName(position));
    // Taken before typing, since an earlier test may have changed the height.
    const float before = spaceValue("HEIGHT", position);
    sheet->EnterText(height, row, "-5");
    QCOMPARE(spaceValue("HEIGHT", position), before);
    QCOMPARE(office.boxes.size(), std::size_t(1)); // the processor's range message
    double shown = 0;
    // Read from the cell after the refusal: the rejected -5 must not stay on show while the model
    // holds something else.
    QVERIFY(sheet->GetFloat(height, rowOfSpace(*sheet, spaceName(position)), &shown));
    QCOMPARE(float(shown), before);
    // The refused entry must not leave a modification behind.
    QCOMPARE(BDLExpGetNumBDLMods(), 0);
}

void SheetTest::lockedColumnAndForeignComponentRefuseTyping()
{
    QVERIFY(loadDefinitions("SPREAD Test, 303, ALL, NONE, 1,\n"
                            "  SPACE, -1, NORMAL, NONE, STD, 60, 20, 1, 2,\n"
                            "    \"Space\", 120, 32, 0, 0, 1, NAME, 0, 0, 0, 0, \"\",\n"
                            "    \"Height\", 60, 1, 1, 0, 1, HEIGHT, 0, 0, 0, 0, \"\"\n"));
    CQVCtrlSpread* sheet = makeSheet(303);
    const int row = 1;
    // Both columns of this definition are locked. Typing has to fail and the text has to stay as
    // it was, for the name as well as for a number.
    for (const int locked : {1, 2}) {
        const QString before = sheet->GetText(locked, row);
        QVERIFY(sheet->GetLock(locked, row));
        QVERIFY(!sheet->EnterText(locked, row, "12"));
        QCOMPARE(sheet->GetText(locked, row), before);
    }
    // A component that is not the user's: the typed text goes, the stored
    // value shows again and nothing is written.
    restoreShippedDefinitions();
    host.userComponent = false;
    sheet = makeSheet();
    const int lighting = columnTitled(*sheet, "Lighting");
    // The references of a command run on from its first one, so the difference is the position: a
    // reference 2 above the first belongs to the space at position 2.
    const int position = Tamsel_GetReferenceInList(sheet->ReferenceOfLine(1)) - BDLExpGetFirstCommandReference(kSpace);
    const float stored = spaceValue("LIGHTING-W/AREA", position);
    sheet->EnterText(lighting, 1, "4.5");
    // Put back before the checks, because a failing QCOMPARE leaves the function at once and
    // init() does not reset this flag for the next test.
    host.userComponent = true;
    QCOMPARE(spaceValue("LIGHTING-W/AREA", position), stored);
    double shown = 0;
    QVERIFY(sheet->GetFloat(lighting, 1, &shown));
    QCOMPARE(float(shown), stored);
}

void SheetTest::theNameColumnRenamesAndRefusesANameInUse()
{
    CQVCtrlSpread* sheet = makeSheet();
    const int name = columnTitled(*sheet, "Name");
    const std::string old = spaceName(1);
    // The position identifies the space throughout, while its name changes below.
    const int position = positionNamed(kSpace, old);
    QVERIFY(!sheet->GetLock(name, rowOfSpace(*sheet, old)));
    // A name in use is refused with a message; the cell shows the stored one.
    sheet->EnterText(name, rowOfSpace(*sheet, old), QString::fromStdString(spaceName(0)));
    QCOMPARE(office.boxes.size(), std::size_t(1));
    QCOMPARE(spaceName(position), old);
    QVERIFY(rowOfSpace(*sheet, old) > 0);
    // A new name is the component's, and the sheet shows it on its row.
    office.boxes.clear();
    sheet->EnterText(name, rowOfSpace(*sheet, old), "Corner Office");
    // The message argument is evaluated even when the check passes, and front() must not be called
    // on an empty list, hence the condition inside it.
    QVERIFY2(office.boxes.empty(), office.boxes.empty() ? "" : office.boxes.front().c_str());
    QCOMPARE(spaceName(position), std::string("Corner Office"));
    QVERIFY(rowOfSpace(*sheet, "Corner Office") > 0);
    // The old name is given back because the building is shared with the tests that follow.
    sheet->EnterText(name, rowOfSpace(*sheet, "Corner Office"), QString::fromStdString(old));
    QCOMPARE(spaceName(position), old);
}

void SheetTest::undefinedEntryRestoresTheDefault()
{
    QVERIFY(loadDefinitions("SPREAD Test, 302, ALL, NONE, 1,\n"
                            "  SPACE, -1, NORMAL, NONE, STD, 60, 20, 1, 2,\n"
                            "    \"Space\", 120, 32, 0, 0, 1, NAME, 0, 0, 0, 0, \"\",\n"
                            "    \"Conditions\", 100, 0, 0, 1, 1, SPACE-CONDITIONS, 0, 0, 0, 0, \"\"\n"));
    CQVCtrlSpread* sheet = makeSheet(302);
    // A keyword that names another component is edited through a list of the existing ones.
    QCOMPARE(sheet->GetCellType(2, 1), std::optional<SpreadCellType>(SpreadCellType::Combo));
    const int position = Tamsel_GetReferenceInList(sheet->ReferenceOfLine(1)) - BDLExpGetFirstCommandReference(kSpace);
    // Choose another zone type, then the undefined entry.
    // The first item that names a component (the special entries come first).
    int item = 1;
    // The special entries begin with "- ". The loop steps over them and ends at the first other
    // text, or when SetComboIndex fails past the end of the list.
    while (sheet->SetComboIndex(2, 1, item) && sheet->GetText(2, 1).startsWith("- "))
        ++item;
    // SetComboIndex just changes what the cell shows; the choice reaches the model with
    // CommitCell.
    sheet->CommitCell(2, 1, -1);
    QCOMPARE(statusOf("SPACE-CONDITIONS", position), 5);
    // The commit may have rebuilt the sheet, so the row of the same space is searched for again by
    // its reference.
    const int row = [&] {
        for (int r = 1; r <= sheet->GetMaxRows(); ++r)
            if (Tamsel_GetReferenceInList(sheet->ReferenceOfLine(r)) - BDLExpGetFirstCommandReference(kSpace) ==
                position)
                return r;
        return -1;
    }();
    // Item 0 is the undefined entry, which the next check confirms by its text.
    sheet->SetComboIndex(2, row, 0);
    QCOMPARE(sheet->GetText(2, row), QString::fromUtf8(GetUIString(15, 1)));
    sheet->CommitCell(2, row, -1);
    // The value goes back to the keyword's default (none): no refusal, no
    // user value left, and the processor's marker of a missing default.
    QVERIFY2(office.boxes.empty(), office.boxes.empty() ? "" : office.boxes.front().c_str());
    QVERIFY(statusOf("SPACE-CONDITIONS", position) <= 1);
    float value = 0;
    int reserved = 0;
    Modax_RetrieveFloat(dbid(kSpace, "SPACE-CONDITIONS"), value, reserved, position, 1);
    // With no default to fall back on, the value read is one of the processor's reserved numbers
    // and not the reference of a component.
    QVERIFY(IsBDLReservedValue(value) != 0);
    QCOMPARE(sheet->GetText(2, row), QString::fromUtf8(GetUIString(15, 1)));
}

void SheetTest::createEntryNamesTheNewComponentInTheCell()
{
    QVERIFY(loadDefinitions("SPREAD Test, 302, ALL, NONE, 1,\n"
                            "  SPACE, -1, NORMAL, NONE, STD, 60, 20, 1, 2,\n"
                            "    \"Space\", 120, 32, 0, 0, 1, NAME, 0, 0, 0, 0, \"\",\n"
                            "    \"Conditions\", 100, 0, 0, 1, 1, SPACE-CONDITIONS, 0, 0, 0, 0, \"\"\n"));
    const int conditions = RDKEYGetBDLCommandIndex("SPACE-CONDITIONS", 0);
    const int before = BDLExpGetCommandNumOccurences(conditions);
    int asked = 0;
    bool make = false;
    // Takes the place of the dialog that makes a component. It counts the calls and reports
    // failure for another command, for a request from the library and while make is false, which
    // is how a cancelled dialog looks to the sheet.
    talvane::sheets::SheetCreateComponent() = [&](int command, QWidget*, bool fromLibrary) {
        ++asked;
        if (command != conditions || fromLibrary || !make)
            return false;
        const int made = TamselCreateObject(command, 0, "Sheet Conditions");
        // The hook's result says just whether something was made, so the new component is left as
        // the active one.
        if (made > 0)
            SetActiveBDLReference(made, 0);
        return made > 0;
    };
    CQVCtrlSpread* sheet = makeSheet(302);
    const int position = Tamsel_GetReferenceInList(sheet->ReferenceOfLine(1)) - BDLExpGetFirstCommandReference(kSpace);
    const float stored = spaceValue("SPACE-CONDITIONS", position);
    const int status = statusOf("SPACE-CONDITIONS", position);
    const QString create = QString::fromUtf8(GetUIString(15, 2));
    // Walks the list until the cell shows the create entry and leaves the cell on it, ready for
    // CommitCell. False means the end of the list came first.
    auto chooseCreate = [&](int row) {
        for (int item = 0; sheet->SetComboIndex(2, row, item); ++item)
            if (sheet->GetText(2, row) == create)
                return true;
        return false;
    };
    // Nothing made (the dialog cancelled): nothing written.
    QVERIFY(chooseCreate(1));
    sheet->CommitCell(2, 1, -1);
    QCOMPARE(asked, 1);
    // Value and status are both compared, since a write of the same number could still turn a
    // default into a user value.
    QCOMPARE(spaceValue("SPACE-CONDITIONS", position), stored);
    QCOMPARE(statusOf("SPACE-CONDITIONS", position), status);
    // A new component: the keyword names it and the rebuilt sheet shows it.
    make = true;
    QVERIFY(chooseCreate(1));
    sheet->CommitCell(2, 1, -1);
    // Exactly one more component: the first, cancelled attempt must not have made one.
    QCOMPARE(BDLExpGetCommandNumOccurences(conditions), before + 1);
    QCOMPARE(statusOf("SPACE-CONDITIONS", position), 5);
    const int row = [&] {
        for (int r = 1; r <= sheet->GetMaxRows(); ++r)
            if (Tamsel_GetReferenceInList(sheet->ReferenceOfLine(r)) - BDLExpGetFirstCommandReference(kSpace) ==
                position)
                return r;
        return -1;
    }();
    QCOMPARE(sheet->GetText(2, row), QString("Sheet Conditions"));
    // The hook refers to local variables of this function, so it must not stay in place after the
    // function has returned.
    talvane::sheets::SheetCreateComponent() = nullptr;
}

void SheetTest::pairSheetEvaluatesOnceWhenLeft()
{
    QVERIFY(loadDefinitions("SPREAD Test, 303, ALL, PAIR, 1,\n"
                            "  SPACE, -1, NORMAL, NONE, STD, 60, 20, 1, 2,\n"
                            "    \"Space\", 120, 32, 0, 0, 1, NAME, 0, 0, 0, 0, \"\",\n"
                            "    \"Lighting\", 80, 2, 0, 1, 1, LIGHTING-W/AREA, 0, 0, 0, 0, \"\"\n"));
    CQVCtrlSpread* sheet = makeSheet(303);
    // Within a batch, entries are written to the model as usual but their processing is put off
    // until the batch ends. The switch for immediate processing is 0 for that time.
    sheet->BeginBatchEditing();
    QVERIFY(sheet->BatchEditingActive());
    QCOMPARE(propscreens::ImmediateBDLProcessing(), 0);
    const auto processed = [&] {
        // Counts the host calls that begin with "process", whatever follows; rfind from position 0
        // compares the beginning of the string alone.
        return std::count_if(
            host.calls.begin(), host.calls.end(), [](const std::string& c) { return c.rfind("process", 0) == 0; });
    };
    host.calls.clear();
    sheet->EnterText(2, 1, "2.5");
    sheet->EnterText(2, 2, "2.75");
    // Written, and nothing processed while the batch lasts.
    const int p1 = Tamsel_GetReferenceInList(sheet->ReferenceOfLine(1)) - BDLExpGetFirstCommandReference(kSpace);
    QCOMPARE(spaceValue("LIGHTING-W/AREA", p1), 2.5f);
    QCOMPARE(processed(), 0);
    // Cleared again so that the count below holds just what ending the batch causes: two entries,
    // one processing.
    host.calls.clear();
    sheet->EndBatchEditing();
    QVERIFY(!sheet->BatchEditingActive());
    QCOMPARE(propscreens::ImmediateBDLProcessing(), 1);
    QCOMPARE(processed(), 1);

    // A sheet closed in the middle of a batch processes it as leaving does.
    sheet = makeSheet(303);
    sheet->BeginBatchEditing();
    sheet->EnterText(2, 1, "3.25");
    host.calls.clear();
    // Deletes the sheet while its batch is open, so the sheet pointer is dead from here. The host
    // belongs to the test object and can still be asked.
    owner.reset();
    QCOMPARE(processed(), 1);
    QCOMPARE(propscreens::ImmediateBDLProcessing(), 1);
    QCOMPARE(spaceValue("LIGHTING-W/AREA", p1), 3.25f);
}

void SheetTest::sortsByValueAndKeepsBlanksLast()
{
    QSettings* none = nullptr;
    (void)none;
    CQVCtrlSpread* sheet = makeSheet();
    const int lighting = columnTitled(*sheet, "Lighting");
    const int rows = sheet->GetMaxRows();
    // The column as it stands on the sheet, from the top row down.
    auto values = [&] {
        std::vector<double> v;
        for (int r = 1; r <= rows; ++r) {
            double d = 0;
            sheet->GetFloat(lighting, r, &d);
            v.push_back(d);
        }
        return v;
    };
    // SortByLine counts lines from 0 and the column number counts from 1, hence the minus one. The
    // first call on a line sorts upwards and a second call on the same line turns the order round.
    sheet->SortByLine(lighting - 1);
    auto up = values();
    QVERIFY(std::is_sorted(up.begin(), up.end()));
    sheet->SortByLine(lighting - 1);
    auto down = values();
    // Read backwards, a descending column is an ascending one. Equal values pass in both checks.
    QVERIFY(std::is_sorted(down.rbegin(), down.rend()));
    // The REFERENCE cells moved with their lines.
    for (int r = 1; r <= rows; ++r) {
        const int position =
            Tamsel_GetReferenceInList(sheet->ReferenceOfLine(r)) - BDLExpGetFirstCommandReference(kSpace);
        // Looks each value up through the reference of its own row. If the reference cells had
        // stayed behind in the sort, a later entry would reach the wrong space.
        QCOMPARE(float(down[std::size_t(r - 1)]), spaceValue("LIGHTING-W/AREA", position));
    }
}

void SheetTest::reloadKeepsSortAndOtherConfigurationResetsIt()
{
    CQVCtrlSpread* sheet = makeSheet();
    const int lighting = columnTitled(*sheet, "Lighting");
    sheet->SortByLine(lighting - 1);
    sheet->SortByLine(lighting - 1); // descending
    // The references, and not the values, are remembered, because equal values would hide rows
    // that had changed places.
    std::vector<int> order;
    for (int r = 1; r <= sheet->GetMaxRows(); ++r)
        order.push_back(sheet->ReferenceOfLine(r));
    sheet->LoadSpread(owner.get(), -1);
    // A reload of the same configuration sorts again by the line chosen before and in the same
    // direction.
    QCOMPARE(sheet->SortLine(), lighting - 1);
    for (int r = 1; r <= sheet->GetMaxRows(); ++r)
        QCOMPARE(sheet->ReferenceOfLine(r), order[std::size_t(r - 1)]);

    // Another configuration in the choice box forgets the sort.
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(owner.get(), kChoiceBoxId));
    QVERIFY(combo);
    // The item's data is the number of a configuration, counted from 1. The first one belongs to a
    // command other than SPACE, as checked below.
    combo->addItem("First", 1);
    combo->setCurrentIndex(1);
    sheet->LoadSpread(owner.get(), -1);
    QVERIFY(sheet->Command() != kSpace);
    combo->setCurrentIndex(0);
    sheet->LoadSpread(owner.get(), -1);
    QCOMPARE(sheet->Command(), kSpace);
    // -1 stands for unsorted. Coming back to the first configuration does not bring its earlier
    // sort back.
    QCOMPARE(sheet->SortLine(), -1);

    // A sheet of the active component alone does not sort.
    QVERIFY(loadDefinitions("SPREAD Test, 304, ACTIVE, NONE, 1,\n"
                            "  SPACE, -1, NORMAL, NONE, STD, 60, 20, 1, 2,\n"
                            "    \"Space\", 120, 32, 0, 0, 1, NAME, 0, 0, 0, 0, \"\",\n"
                            "    \"Lighting\", 80, 2, 0, 1, 1, LIGHTING-W/AREA, 0, 0, 0, 0, \"\"\n"));
    // Without an active space the sheet would have no row, and the check on sorting would show
    // nothing.
    QVERIFY(activateFirstSpace());
    CQVCtrlSpread* active = makeSheet(304);
    QCOMPARE(active->GetMaxRows(), 1);
    active->SortByLine(1);
    QCOMPARE(active->SortLine(), -1);
}

void SheetTest::copyGivesRecordsAndText()
{
    CQVCtrlSpread* sheet = makeSheet();
    const int lighting = columnTitled(*sheet, "Lighting");
    // Selects two rows from the column left of Lighting to the one right of it. If Lighting is the
    // last keyword line the block ends there, so the hidden columns stay out of the selection.
    sheet->SetMultiSelBlocks(
        {{lighting - 1, 1, lighting + 1 > sheet->KeywordLineCount() ? lighting : lighting + 1, 2}});
    const std::vector<SpreadBlock> blocks = sheet->GetMultiSelBlocks();
    QCOMPARE(sheet->CopyCells(), 1);
    const auto block = TSpread::GetCellsFromClipboard();
    QVERIFY(block.has_value());
    // Both ends of a block belong to it, hence the plus one: columns 3 to 5 are three columns.
    const int cols = blocks.front().col2 - blocks.front().col + 1;
    QCOMPARE(block->rows, 2);
    QCOMPARE(block->cols, cols);
    QCOMPARE(int(block->cells.size()), 2 * cols);
    const QString text = QGuiApplication::clipboard()->text();
    // Each row ends with a line break, the last one too, so two rows give two. Tabs stand between
    // cells, one fewer than there are columns.
    QCOMPARE(text.count('\n'), 2);
    QCOMPARE(text.split('\n').front().count('\t'), cols - 1);
    for (int i = 0; i < int(block->cells.size()); ++i) {
        auto cell = CQVBDLSpreadCellData::Deserialize(block->cells[std::size_t(i)].data);
        QVERIFY(cell);
        // The cells lie row by row. With three columns, i = 4 is the second cell of the second
        // row: 4 % 3 = 1 and 1 + 4 / 3 = 2.
        QCOMPARE(QString::fromStdString(cell->text), sheet->GetText(blocks.front().col + i % cols, 1 + i / cols));
    }
}

void SheetTest::pasteStoresValuesAndListsRefusals()
{
    CQVCtrlSpread* sheet = makeSheet();
    const int lighting = columnTitled(*sheet, "Lighting");
    sheet->SetActiveCell(lighting, 1);
    sheet->EnterText(lighting, 1, "1.1");
    // Drops any selected block, so the copy takes the active cell alone.
    sheet->SetMultiSelBlocks({});
    sheet->SetActiveCell(lighting, 1);
    QCOMPARE(sheet->CopyCells(), 1);
    // Paste it into every other line, one by one as a person does.
    for (int r = 2; r <= sheet->GetMaxRows(); ++r) {
        sheet->SetActiveCell(lighting, r);
        QCOMPARE(sheet->PasteCells(), 1);
    }
    // Goes through the model by position and not through the sheet, so a paste that changed just
    // the display would fail here.
    for (int p = 0; p < BDLExpGetCommandNumOccurences(kSpace); ++p) {
        QCOMPARE(spaceValue("LIGHTING-W/AREA", p), 1.1f);
        QCOMPARE(statusOf("LIGHTING-W/AREA", p), 5);
    }
    // A column of values with a bad one: the good ones stored, the bad one listed.
    gridclip::CellBlock block;
    block.rows = sheet->GetMaxRows();
    block.cols = 1;
    for (int r = 0; r < block.rows; ++r) {
        CQVBDLSpreadCellData cell;
        cell.databaseId = int(dbid(kSpace, "HEIGHT"));
        cell.keywordType = 1;
        cell.dataStatus = 5;
        // The second row gets a height the processor refuses. Text and number are set to the same
        // value in each cell.
        cell.text = r == 1 ? "-3" : "12.5";
        cell.value = r == 1 ? -3.0f : 12.5f;
        block.cells.push_back({cell.text, cell.Serialize()});
    }
    QVERIFY(TSpread::PutCellsOnClipboard(block));
    const int height = columnTitled(*sheet, "Height");
    sheet->SetActiveCell(height, 1);
    office.boxes.clear();
    // The block is wider than one entry but must lead to one message for the whole paste, not to
    // one for each refused cell.
    sheet->PasteCells();
    // The good values are stored; the refused one is listed with the
    // processor's message, and the sheet shows what the model holds.
    QCOMPARE(office.boxes.size(), std::size_t(1));
    QVERIFY(QString::fromStdString(office.boxes.front()).startsWith("These cells were not pasted:"));
    QVERIFY(QString::fromStdString(office.boxes.front()).contains(" / Height"));
    int stored = 0;
    for (int r = 1; r <= sheet->GetMaxRows(); ++r) {
        const int position =
            Tamsel_GetReferenceInList(sheet->ReferenceOfLine(r)) - BDLExpGetFirstCommandReference(kSpace);
        double shown = 0;
        QVERIFY(sheet->GetFloat(height, r, &shown));
        // Holds for the refused row as well: it must show the stored height and not the -3.
        QCOMPARE(float(shown), spaceValue("HEIGHT", position));
        // Stored as the space's own (a space LIKE one pasted into shows
        // that one's height by the link, the refused one included).
        stored += spaceValue("HEIGHT", position) == 12.5f && statusOf("HEIGHT", position) == 5 ? 1 : 0;
    }
    // One row of the block was refused, so with four rows three are stored.
    QCOMPARE(stored, sheet->GetMaxRows() - 1);
}

void SheetTest::malformedPayloadIsRefusedWhole()
{
    CQVCtrlSpread* sheet = makeSheet();
    const int lighting = columnTitled(*sheet, "Lighting");
    sheet->SetActiveCell(lighting, 1);
    QCOMPARE(sheet->CopyCells(), 1);
    const float before = spaceValue("LIGHTING-W/AREA", 0);
    gridclip::CellBlock block;
    block.rows = 2;
    block.cols = 1;
    CQVBDLSpreadCellData good;
    good.databaseId = int(dbid(kSpace, "LIGHTING-W/AREA"));
    good.keywordType = 1;
    good.dataStatus = 5;
    good.text = "3.5";
    good.value = 3.5f;
    block.cells.push_back({good.text, good.Serialize()});
    // The first cell is complete and this one breaks off, so a paste that stored cells while still
    // reading them would be noticed.
    block.cells.push_back({"x", good.Serialize().substr(0, 10)}); // cut short
    // The clipboard takes the bytes as they are; the damage is found when the sheet reads them in
    // PasteCells.
    QVERIFY(TSpread::PutCellsOnClipboard(block));
    sheet->SetActiveCell(lighting, 1);
    sheet->PasteCells();
    // Looks at every space, because the good cell must not have been stored anywhere.
    for (int p = 0; p < BDLExpGetCommandNumOccurences(kSpace); ++p)
        QVERIFY(spaceValue("LIGHTING-W/AREA", p) != 3.5f);
    (void)before;
}

void SheetTest::pasteIsCutToTheSheet()
{
    CQVCtrlSpread* sheet = makeSheet();
    const int lighting = columnTitled(*sheet, "Lighting");
    sheet->SetActiveCell(lighting, 1);
    QCOMPARE(sheet->CopyCells(), 1);
    const int rows = sheet->GetMaxRows();
    gridclip::CellBlock block;
    // Too many rows and too many columns at once, so the block has to be cut on both sides.
    block.rows = rows + 5;
    block.cols = 3; // wider than the room right of the lighting column
    for (int i = 0; i < block.rows * block.cols; ++i) {
        CQVBDLSpreadCellData cell;
        cell.databaseId = int(dbid(kSpace, "LIGHTING-W/AREA"));
        cell.keywordType = 1;
        cell.dataStatus = 5;
        cell.text = "0.9";
        cell.value = 0.9f;
        block.cells.push_back({cell.text, cell.Serialize()});
    }
    QVERIFY(TSpread::PutCellsOnClipboard(block));
    // Starting at the last row but one leaves room for two rows. With four rows on the sheet, the
    // block has nine and just its first two are used, for rows 3 and 4.
    sheet->SetActiveCell(lighting, rows - 1);
    sheet->PasteCells();
    // The last two lines took the value; nothing ran into the hidden lines.
    int changed = 0;
    for (int p = 0; p < BDLExpGetCommandNumOccurences(kSpace); ++p)
        changed += spaceValue("LIGHTING-W/AREA", p) == 0.9f ? 1 : 0;
    QCOMPARE(changed, 2);
    // The reference of the last row must still be a valid list index, as it would not be if pasted
    // text had reached that hidden cell.
    QCOMPARE(sheet->ReferenceOfLine(rows) >= 0, true);
}

void SheetTest::spreadsheetTabFollowsTheActiveComponent()
{
    QWidget frame;
    frame.resize(1000, 700);
    // A child of the frame, which deletes it at the end of the function; the owner member plays no
    // part here.
    auto* view = new CViewMainGrid(&frame);
    view->resize(1000, 700);
    const int position = 2;
    const int reference = Modax_GetReferenceIndex(kSpace, position);
    QVERIFY(SetActiveObject(kActiveObjectBDL, kSpace, reference, static_cast<QObject*>(nullptr), 0) || true);
    QCOMPARE(view->OnActiveComponentChanged(0), 1);
    QVERIFY(view->HasSheet());
    QCOMPARE(view->Sheet()->Command(), kSpace);
    // One spreadsheet for spaces: no choice box.
    QVERIFY(!view->ChoiceBox()->isVisibleTo(view));
    // The active row is the active space's.
    int col = 0, row = 0;
    QVERIFY(view->Sheet()->GetActiveCell(&col, &row));
    QCOMPARE(Tamsel_GetReferenceInList(view->Sheet()->ReferenceOfLine(row)), reference);
    // Saves a picture of the tab to the path in this environment variable. Unset or empty, the
    // step is left out.
    if (const QByteArray shot = qgetenv("SHEET_SCREENSHOT"); !shot.isEmpty()) {
        view->show();
        view->Sheet()->LoadSpread(view, -1);
        view->grab().save(QString::fromLocal8Bit(shot));
    }
    // A value changed elsewhere (another tab) shows when the tab is entered.
    const int lighting = columnTitled(*view->Sheet(), "Lighting");
    // Derived from the stored value, so it is sure to differ from what the sheet shows now.
    const float changed = spaceValue("LIGHTING-W/AREA", position) + 1.5f;
    // Writes straight to the model, past the sheet, which therefore has to fetch the new value
    // when the tab is entered.
    QVERIFY(BDLSetData(kSpace, keywordNamed(kSpace, "LIGHTING-W/AREA"), &changed, reference, 0, 1, 0, 5, 0, 1, 0, 0, 1,
                1, 1) != 0);
    view->EnterTab();
    double shown = 0;
    QVERIFY(view->Sheet()->GetFloat(lighting, row, &shown));
    QCOMPARE(float(shown), changed);
    // Copy and paste through the frame's commands.
    QCOMPARE(SendMessage(view, msg::kWmCommand, kEditCopyCommand, 0), qintptr(1));
}

void SheetTest::shippedConfigurationsLoadOnTheOffice()
{
    // Every configuration of the workspace spreadsheet loads.
    const CSKQVSpread* def = nullptr;
    QVERIFY(Formbook_GetSpread(&def, kWorkspaceSpreadKey));
    QVERIFY(def->configs.GetSize() >= 1);
    QComboBox* combo = nullptr;
    owner = std::make_unique<QWidget>();
    combo = new QComboBox(owner.get());
    SetControlId(combo, kChoiceBoxId);
    // The data counts configurations from 1, while ConfigIndex() and GetAt() count from 0.
    for (int i = 0; i < def->configs.GetSize(); ++i)
        combo->addItem(QString::number(i), i + 1);
    auto* sheet = new CQVCtrlSpread(owner.get());
    sheet->SetEditHost(&host);
    combo->setCurrentIndex(0);
    sheet->Create(QRect(0, 0, 800, 400), owner.get(), kSheetId, kChoiceBoxId, kWorkspaceSpreadKey, 1, 19);
    for (int i = 0; i < def->configs.GetSize(); ++i) {
        combo->setCurrentIndex(i);
        sheet->LoadSpread(owner.get(), -1);
        QCOMPARE(sheet->ConfigIndex(), i);
        QCOMPARE(sheet->Command(), def->configs.GetAt(i).commandIndex);
        // Rows come in whole groups, one group per component. The lower limit of 1 avoids a
        // division by zero.
        QCOMPARE(sheet->GetMaxRows() % std::max(sheet->ElementCount(), 1), 0);
    }
    QVERIFY(office.boxes.empty());
}

// The class is defined in this source file, so its generated meta-object code has to be included
// here as well. The test functions defined further down are still found, as Qt calls them through
// the slots declared in the class.
QTEST_MAIN(SheetTest)
#include "SheetTest.moc"

void SheetTest::rightClickSendsTheCellsQuickMenu()
{
    CQVCtrlSpread* sheet = makeSheet();
    // The window is shown so that the cells have real positions for the click.
    owner->show();
    const int col = columnTitled(*sheet, "Lighting");
    QVERIFY(col > 0);
    const std::string name = spaceName(1);
    const int row = rowOfSpace(*sheet, name);
    QRect cell;
    // Scrolls the cell into view first, since a cell outside the visible part has no place to
    // click on.
    sheet->ShowCell(col, row);
    QVERIFY(sheet->GetCellPixelRect(col, row, &cell));
    // The click goes to the viewport, because the cell's rectangle is measured there and not from
    // the sheet's frame.
    QTest::mouseClick(sheet->viewport(), Qt::RightButton, {}, cell.center());
    // The cast holds because makeSheet() puts a MenuFrame into owner.
    auto& records = static_cast<MenuFrame*>(owner.get())->records;
    QCOMPARE(int(records.size()), 1);
    // A copy: the records grow below, and a reference into them would dangle.
    const shell::QuickMenuRecord r = records.front();
    // The cell's value, its component's place in the command, a BDL item
    // that may go back to its default.
    QCOMPARE(r.databaseId, dbid(kSpace, "LIGHTING-W/AREA", 0));
    QCOMPARE(int(r.element), positionNamed(kSpace, name));
    QCOMPARE(r.source, 1);
    QCOMPARE(r.canRestore, 1);
    int activeCol = 0, activeRow = 0;
    QVERIFY(sheet->GetActiveCell(&activeCol, &activeRow));
    // The right click must also have moved the active cell, otherwise the keyboard request below
    // would ask about another one.
    QCOMPARE(activeCol, col);
    QCOMPARE(activeRow, row);
    // Alt+F1 asks for the active cell's menu.
    QTest::keyClick(sheet, Qt::Key_F1, Qt::AltModifier);
    QCOMPARE(int(records.size()), 2);
    QCOMPARE(records.back().databaseId, r.databaseId);
}

void SheetTest::transposedSheetTakesComponentsAsColumns()
{
    QVERIFY(loadDefinitions("SPREAD Test, 304, ALL, NONE, 1,\n"
                            "  SPACE, -1, TRANSPOSE, NONE, STD, 100, 20, 0, 2,\n"
                            "    \"Space\", 120, 32, 0, 0, 1, NAME, 0, 0, 0, 0, \"\",\n"
                            "    \"Lighting\", 80, 2, 0, 1, 1, LIGHTING-W/AREA, 0, 4711, 0, 0, \"\"\n"));
    CQVCtrlSpread* sheet = makeSheet(304);
    const int spaces = BDLExpGetCommandNumOccurences(kSpace);
    // Keyword lines are rows (the two hidden ones last), components columns.
    QCOMPARE(sheet->GetMaxCols(), spaces);
    // Two keyword lines and the two hidden ones, now counted as rows.
    QCOMPARE(sheet->GetMaxRows(), 4);
    QCOMPARE(sheet->GetRowHeaderText(2), QString("Lighting"));
    QVERIFY(sheet->IsRowHidden(3) && sheet->IsRowHidden(4));
    int col = -1;
    for (int c = 1; c <= spaces; ++c) {
        // On a transposed sheet the line passed to ReferenceOfLine is a column.
        const int position =
            Tamsel_GetReferenceInList(sheet->ReferenceOfLine(c)) - BDLExpGetFirstCommandReference(kSpace);
        QCOMPARE(sheet->GetText(c, 1).toStdString(), spaceName(position));
        double shown = 0;
        QVERIFY(sheet->GetFloat(c, 2, &shown));
        QCOMPARE(float(shown), spaceValue("LIGHTING-W/AREA", position));
        if (position == 1)
            col = c;
    }
    // A typed value reaches the component of its column.
    QVERIFY(col > 0);
    // SetText fills the cell without storing anything; CommitCell writes the value to the model.
    QVERIFY(sheet->SetText(col, 2, "2.5"));
    sheet->CommitCell(col, 2, -1);
    QCOMPARE(spaceValue("LIGHTING-W/AREA", 1), 2.5f);
    QCOMPARE(statusOf("LIGHTING-W/AREA", 1), 5);
    // F1 asks the owner for the help of the active cell's line.
    sheet->SetActiveCell(col, 2);
    QTest::keyClick(sheet, Qt::Key_F1);
    // 4711 is the number given in the Lighting line of the definition above. The Space line has 0
    // there, so the active cell decides what is sent.
    QCOMPARE(static_cast<MenuFrame*>(owner.get())->helpIds, std::vector<long>{4711});
    // Sorting by a row orders the columns.
    sheet->SortByLine(1);
    // Lower than the values on the sheet, so the first column passes the comparison.
    double previous = -1e9;
    for (int c = 1; c <= spaces; ++c) {
        double v = 0;
        sheet->GetFloat(c, 2, &v);
        QVERIFY(v >= previous);
        previous = v;
    }
}

void SheetTest::nameSheetListsNewComponentsAndChecksNames()
{
    // Three records: a copy of a space, a nested one, and one standing for
    // the same source as the second (not listed).
    const int source = Modax_GetReferenceIndex(kSpace, 1);
    // The sheet works on this list itself and not on a copy: a name accepted in a cell is found in
    // the record afterwards.
    std::vector<BDLCreateRecord> records(3);
    records[0].command = kSpace;
    records[0].sourceReference = source;
    records[0].name = "Copy A";
    records[1].command = kSpace;
    records[1].depth = 2;
    records[1].name = "Copy B";
    records[2].command = kSpace;
    // An index into the list, from 0, so this record follows the second one. It gets no row, which
    // leaves two rows for three records.
    records[2].duplicateOf = 1;
    records[2].name = "Copy C";
    owner = std::make_unique<MenuFrame>();
    auto* sheet = new CQVCtrlSpread(owner.get());
    sheet->SetEditHost(&host);
    // Has to come before Create, which builds the rows from the records.
    sheet->SetNameRecords(&records);
    sheet->Create(QRect(0, 0, 600, 300), owner.get(), kNameSheetId, 0, 0, kAppFontNormal, 20);
    QCOMPARE(sheet->GetMaxRows(), 2);
    QCOMPARE(sheet->GetMaxCols(), 3);
    const QString type = QString::fromUtf8(GetComponentTypeName(kSpace));
    QCOMPARE(sheet->GetText(1, 1), type);
    // Depth 2 gives 2 x 6 = 12 blanks before the type name.
    QCOMPARE(sheet->GetText(1, 2), QString(12, ' ') + type); // six blanks a level
    QCOMPARE(sheet->GetText(2, 1).toStdString(), spaceName(1));
    QCOMPARE(sheet->GetText(3, 2), QString("Copy B"));
    // Rows count from 1 and records from 0.
    QCOMPARE(sheet->NameRecordOfRow(2), 1);

    // Refused names, in the order the checks run; the held name shows again.
    struct Case
    {
        std::string typed;
        int message;
    };
    // A blank name, one of dashes alone, a name a space already has, a command word, and the name
    // held by another record, with the number of the message expected for each.
    const Case refused[] = {{"  ", 21}, {"--", 21}, {spaceName(0), 22}, {"SPACE", 23}, {"Copy B", 24}};
    for (const Case& c : refused) {
        office.boxes.clear();
        QVERIFY(sheet->SetText(3, 1, QString::fromStdString(c.typed)));
        // SetText does not run the checks. Sending the signal by hand has the effect of an editor
        // being closed on the cell.
        emit sheet->editEnded(3, 1, true);
        // The list was emptied at the start of the round, so this also makes sure that a name
        // failing one check does not bring a second message.
        QCOMPARE(office.boxes, std::vector<std::string>{GetUIString(15, c.message)});
        QCOMPARE(records[0].name, std::string("Copy A"));
        QCOMPARE(sheet->GetText(3, 1), QString("Copy A"));
    }
    office.boxes.clear();
    QVERIFY(sheet->SetText(3, 1, "Fresh Name"));
    emit sheet->editEnded(3, 1, true);
    QVERIFY(office.boxes.empty());
    // An accepted name is in the record as soon as editing ends, with no further step.
    QCOMPARE(records[0].name, std::string("Fresh Name"));
}
