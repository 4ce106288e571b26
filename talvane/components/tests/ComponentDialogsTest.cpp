// The component dialogs offscreen on the office test building.
#include "talvane/components/ComponentCommands.h"
#include "talvane/components/ComponentText.h"
#include "talvane/components/DlgCreateComponent.h"
#include "talvane/components/DlgCreateParameter.h"
#include "talvane/components/DlgDeleteComponent.h"
#include "talvane/components/DlgLibrary.h"
#include "talvane/components/DlgRenameLink.h"
#include "talvane/components/LibraryChoices.h"

#include "modax/BdlWriter.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/sheets/QVCtrlSpread.h"
#include "talvane/tests/OfficeScreens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <fstream>
#include <iterator>
#include <memory>

using namespace talvane::components;

namespace {

// Looked up by name on each call, so it needs a keyword table that is already loaded; the tests
// call it only after init() has loaded the office.
int constructionCommand() { return BDLExpIsCommandName("CONSTRUCTION"); }

// Turns a component name into its reference by adding its position among the command's components
// to the command's first reference, so position 0 is the first reference itself. This relies on a
// command's references being consecutive. A name that is not found gives 0, which the tests also
// use to show that an old name is gone.
int referenceNamed(int command, const char* name)
{
    const int position = propscreens_test::positionNamed(command, name);
    return position < 0 ? 0 : BDLExpGetFirstCommandReference(command) + position;
}

// Asks isHidden() and not isVisible(), because most dialogs here are never shown and isVisible()
// is false for every child of an unshown window. A null pointer counts as not visible, so a
// control that was never created passes the same negative checks as a hidden one.
bool visible(QWidget* w) { return w && !w->isHidden() && w->isEnabled(); }

} // namespace

class ComponentDialogsTest : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before each test slot and skips the slot when it fails, so a test can use
    // the office without checking it. A fresh office each time keeps the renames and creations of
    // one test out of the next.
    void init()
    {
        office = std::make_unique<propscreens_test::OfficeScreens>();
        QVERIFY(office->load());
    }
    // Runs after a failed test too, so the office goes away before init() builds the next one.
    void cleanup() { office.reset(); }
    void aCommandWithoutComponentsOffersNeitherModeNorSource();
    void cancellingASecondLibraryChoiceRestoresTheDefaultNameAndRows();
    void aCopyTakesTheTypeOfItsSource();
    void oneLinkedComponentShowsOnlyItsTwoRows();
    void withoutALinkSourceTheFirstRowIsNotOffered();
    void renameModeOneSelectsTheCurrentLink();
    void renameModeOneRefusesBadNamesAndTheReferencesFollowAGoodOne();
    void renameModeTwoNeverOffersTheComponentBeingDeleted();
    void renameModeFourRefusesNamesInUseAndTooLong();
    void libraryEntriesAndNames();
    void parameterChecks();
    void aParameterIsCreatedOnlyWhenTheModelTakesIt();
    void theNamesDialogTakesNamesInItsSheet();
    void aNamedComponentTakesItsNameAndValues();

private:
    // Owned for the length of one test. Its boxes collect the texts of message boxes, which is why
    // tests clear them just before the step whose messages they count.
    std::unique_ptr<propscreens_test::OfficeScreens> office;
};

// The dialog is asked for copy mode although nothing exists to copy. It must fall back to creating
// a new component, leave both combos out and still be acceptable with the name it proposes.
void ComponentDialogsTest::aCommandWithoutComponentsOffersNeitherModeNorSource()
{
    // The first command that has no component, no parent and room for one.
    int command = 0;
    // The test on command ends the loop at the first match. If no command from 1 to 94 fits,
    // command stays 0 and the check after the loop fails.
    for (int c = 1; c < 95 && command == 0; ++c) {
        int parents[10] = {};
        // Each condition removes a reason for the dialog to show more or to refuse: existing
        // components to copy, no room for another, a parent to choose, a TYPE to choose, or a
        // general refusal to create. The parameter command is left out by number.
        if (BDLExpGetCommandNumOccurences(c) == 0 && BDLExpCanCreateAnother(c) > 0 &&
            RDKEY_LoadParentComponentTypes(c, parents, 10) == 0 && BDLExpGetTypeCommandKeywordIdx(c) <= 0 &&
            Modax_OKToCreateComponent(c, 0) == 0 && c != kParameterCommand)
            command = c;
    }
    QVERIFY(command > 0);
    CDlgCreateComponent dialog(command, kCreateCopy, nullptr, 0);
    QVERIFY(!dialog.ModeCombo());
    QVERIFY(!dialog.SourceCombo());
    QCOMPARE(dialog.Mode(), kCreateNew);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Choice().mode, kCreateNew);
}

void ComponentDialogsTest::cancellingASecondLibraryChoiceRestoresTheDefaultNameAndRows()
{
    CDlgCreateComponent dialog(constructionCommand(), kCreateCopy, nullptr, 0);
    // Read before any library choice, since a choice overwrites the field and this is the text
    // that must come back.
    const QString defaultName = dialog.NameEdit()->text();
    QVERIFY(visible(dialog.SourceCombo()));
    // Stands for a library dialog closed with an entry taken. The entry's name replaces the
    // default, and the mode and source rows disappear because the library is now the source.
    dialog.TakeLibraryChoice(true, 0, 12, 3, 1, "Some Entry");
    QCOMPARE(dialog.NameEdit()->text(), QString("Some Entry"));
    QVERIFY(!visible(dialog.ModeCombo()));
    QVERIFY(!visible(dialog.SourceCombo()));
    // Stands for opening the library again and cancelling: the first argument is false and the
    // indexes are -1. The earlier choice must be dropped as well, so Choice().library ends at -1
    // and not at 0.
    dialog.TakeLibraryChoice(false, -1, -1, -1, -1, "");
    QCOMPARE(dialog.NameEdit()->text(), defaultName);
    QVERIFY(visible(dialog.ModeCombo()));
    QVERIFY(visible(dialog.SourceCombo())); // the copy mode's rows
    // The TYPE row stays hidden because the mode restored is copy, not new. Showing every row
    // again after the cancel would fail here.
    QVERIFY(!visible(dialog.TypeCombo()));
    QCOMPARE(dialog.Choice().library, -1);
}

void ComponentDialogsTest::aCopyTakesTheTypeOfItsSource()
{
    CDlgCreateComponent dialog(constructionCommand(), kCreateNew, nullptr, 0);
    // Two TYPE entries are needed because the test later selects one that differs from the
    // source's TYPE.
    QVERIFY(dialog.TypeCombo() && dialog.TypeCombo()->count() >= 2);
    // The mode constant serves as the combo index, so the order of the combo's items must match
    // the values of the constants.
    dialog.ModeCombo()->setCurrentIndex(kCreateCopy);
    QVERIFY(!visible(dialog.TypeCombo()));
    const int source = referenceNamed(constructionCommand(), "Ext Wall");
    // The source combo carries references as item data, so the entry is found by reference and not
    // by its text.
    dialog.SourceCombo()->setCurrentIndex(dialog.SourceCombo()->findData(source));
    int sourceType = 0;
    // Reads the source's own TYPE from the model, giving a value to compare with that does not
    // come from the dialog.
    BDLRetrieveData(constructionCommand(), BDLExpGetTypeCommandKeywordIdx(constructionCommand()), &sourceType, source,
        -1, 0, -1, -1, -1, 0, 2);
    QVERIFY(sourceType != 0);
    // The hidden TYPE combo shows another TYPE: the source's counts.
    const int other = dialog.TypeCombo()->findData(sourceType) == 0 ? 1 : 0;
    // If the source's TYPE is item 0, item 1 is selected, otherwise item 0. The hidden combo then
    // disagrees with the source, and a dialog that read the combo would return the wrong
    // typeValue.
    dialog.TypeCombo()->setCurrentIndex(other);
    dialog.NameEdit()->setText("Ext Wall Copy");
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Choice().typeValue, sourceType);
    QCOMPARE(dialog.Choice().mode, kCreateCopy);
}

void ComponentDialogsTest::oneLinkedComponentShowsOnlyItsTwoRows()
{
    // "Ext Wall North" has one component linked to it, so there is nothing to treat as a group and
    // the rows for linking all of them are left out.
    CDlgDeleteComponent dialog(constructionCommand(), referenceNamed(constructionCommand(), "Ext Wall North"), nullptr);
    QCOMPARE(dialog.Analysis().linked.size(), std::size_t(1));
    QVERIFY(!dialog.LinkRow(kLinkToOwnSource));
    QVERIFY(!dialog.LinkRow(kLinkToNone));
    QVERIFY(dialog.LinkRow(kLinkAskEach));
    QCOMPARE(dialog.LinkRow(kLinkAskEach)->text().toStdString(), UIText(25, 54));
    // This row may be missing, so its text is compared only when it exists; the row that asks for
    // each link is required.
    if (dialog.LinkRow(kLinkToChosen))
        QCOMPARE(dialog.LinkRow(kLinkToChosen)->text().toStdString(), UIText(25, 56));
}

void ComponentDialogsTest::withoutALinkSourceTheFirstRowIsNotOffered()
{
    // "Office 1" is linked to nothing; "Lobby" and "Office 2" are linked to it.
    CDlgDeleteComponent dialog(propscreens_test::kSpace, referenceNamed(propscreens_test::kSpace, "Office 1"), nullptr);
    QVERIFY(dialog.Analysis().linked.size() >= 2);
    // An own link of 0 means that the component has no source. There is nothing to pass on to the
    // linked components, which is why the row for it is missing while the row for no link remains.
    QCOMPARE(dialog.Analysis().ownLink, 0);
    QVERIFY(!dialog.LinkRow(kLinkToOwnSource));
    QVERIFY(dialog.LinkRow(kLinkToNone));
    // Its walls make the deletion refused at OK, with the children text.
    office->boxes.clear();
    dialog.accept();
    // A QDialog that has not been closed also reports Rejected, so this shows that accept() did
    // not go through. The single box after it shows that the refusal was explained once.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(office->boxes.size(), std::size_t(1));
    QVERIFY(office->boxes[0].find(UIText(25, 12)) != std::string::npos);
}

void ComponentDialogsTest::renameModeOneSelectsTheCurrentLink()
{
    // The rename dialog gets a command but no reference and works on the active component, so the
    // active reference has to be set before the dialog is built.
    SetActiveBDLReference(referenceNamed(constructionCommand(), "Ext Wall"), 0);
    CDlgRenameLink dialog(1, constructionCommand(), nullptr, nullptr);
    QCOMPARE(dialog.CurrentLink(), 0);
    QCOMPARE(dialog.LinkList()->currentIndex(), 0); // the no-link item
    // The modification count is taken before OK to show that accepting with nothing changed writes
    // nothing, neither the same name nor a link of 0.
    const int before = BDLExpGetNumBDLMods();
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(BDLExpGetNumBDLMods(), before);
    QCOMPARE(LinkSource(constructionCommand(), referenceNamed(constructionCommand(), "Ext Wall")), 0);
}

// Runs mode one through refused names, a good name and a component without links. The good rename
// is checked in the model, in the written file and by reading that file back.
void ComponentDialogsTest::renameModeOneRefusesBadNamesAndTheReferencesFollowAGoodOne()
{
    const int wall = referenceNamed(constructionCommand(), "Ext Wall");
    SetActiveBDLReference(wall, 0);
    // A refused name keeps the dialog open, says why and changes nothing.
    const struct
    {
        QString name;
        // Group and index pick the UI string that should explain the refusal. The last name has 33
        // characters, one more than the limit of 32. The name of only blanks gets the same message
        // as the empty one.
        int group, index;
    } refused[] = {{"", 18, 19}, {"   ", 18, 19}, {"Ext Wall North", 18, 21}, {"CONSTRUCTION", 18, 20},
        {QString(33, 'x'), 19, 41}};
    for (const auto& c : refused) {
        // A new dialog for each case starts from the stored name, so the check of the edit field
        // also shows that the previous refusal left the component alone.
        CDlgRenameLink dialog(1, constructionCommand(), nullptr, nullptr);
        QCOMPARE(dialog.NameEdit()->text(), QString("Ext Wall"));
        dialog.NameEdit()->setText(c.name);
        office->boxes.clear();
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(office->boxes.size(), std::size_t(1));
        // Only the first 20 characters are compared, because the message shown can have values
        // filled in further on where the UI string has placeholders.
        QVERIFY2(office->boxes[0].find(UIText(c.group, c.index).substr(0, 20)) == 0, office->boxes[0].c_str());
        QCOMPARE(referenceNamed(constructionCommand(), "Ext Wall"), wall);
    }
    CDlgRenameLink dialog(1, constructionCommand(), nullptr, nullptr);
    // The blanks at both ends must be trimmed: the component is looked up afterwards as "Outer
    // Wall" without them.
    dialog.NameEdit()->setText(" Outer Wall ");
    office->boxes.clear();
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(office->boxes.empty());
    // The reference is the same number as before, so the component was renamed in place and not
    // created anew. The old name then finds nothing and gives 0.
    QCOMPARE(referenceNamed(constructionCommand(), "Outer Wall"), wall);
    QCOMPARE(referenceNamed(constructionCommand(), "Ext Wall"), 0);
    // The saved input names the new name wherever the old one stood: the
    // component, the construction LIKE it and the two walls built of it.
    const std::string saved = (office->dir.path() / "renamed.inp").string();
    QCOMPARE(WriteBDLToFile(saved.c_str(), 0, 0), kModaxWriteDone);
    std::ifstream in(saved);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QVERIFY(text.find("\"Ext Wall\"") == std::string::npos);
    std::size_t uses = 0;
    // Each search starts one character after the last hit, so every quoted use is counted once.
    // The quotes are part of the pattern, so a longer name that begins with the same words would
    // not match.
    for (auto at = text.find("\"Outer Wall\""); at != std::string::npos; at = text.find("\"Outer Wall\"", at + 1))
        ++uses;
    QCOMPARE(uses, std::size_t(4));
    // Reading the file back replaces the model, so references taken earlier are not reused; the
    // checks below look components up again by name.
    QVERIFY(office->read("renamed.inp"));
    QCOMPARE(BDLExpGetNumBDLErrors(), 0);
    QVERIFY(referenceNamed(constructionCommand(), "Outer Wall") > 0);

    // A component that cannot be linked is asked for its name alone.
    const int conditions = BDLExpIsCommandName("SPACE-CONDITIONS");
    SetActiveBDLReference(referenceNamed(conditions, "Office Loads"), 0);
    QCOMPARE(Modax_IsComponentLinkable(conditions, -1), 0);
    CDlgRenameLink nameOnly(1, conditions, nullptr, nullptr);
    // LinkList() is null when the command cannot be linked, so callers must test it before use.
    QVERIFY(!nameOnly.LinkList());
    nameOnly.NameEdit()->setText("Open Plan Loads");
    nameOnly.accept();
    QCOMPARE(nameOnly.result(), int(QDialog::Accepted));
    QVERIFY(referenceNamed(conditions, "Open Plan Loads") > 0);
}

void ComponentDialogsTest::renameModeTwoNeverOffersTheComponentBeingDeleted()
{
    // "Ext Wall Shaded" is linked to "Ext Wall North", the component being deleted in this
    // scenario. The dialog still reports that link as current but leaves it out of the list, so
    // nothing is selected and the user has to choose.
    const int north = referenceNamed(constructionCommand(), "Ext Wall North");
    SetActiveBDLReference(referenceNamed(constructionCommand(), "Ext Wall Shaded"), 0);
    CDlgRenameLink dialog(2, constructionCommand(), nullptr, nullptr);
    QCOMPARE(dialog.CurrentLink(), north);
    QCOMPARE(dialog.LinkList()->findData(north), -1);
    QCOMPARE(dialog.LinkList()->currentIndex(), -1);
}

// Mode four is given a name and hands the new one back through ResultName(). Its own starting name
// "Ext Wall" is refused as in use, while mode one accepts its component's unchanged name.
void ComponentDialogsTest::renameModeFourRefusesNamesInUseAndTooLong()
{
    const struct
    {
        QString name;
        int index; // UI string refusing it; 0 accepted
    } cases[] = {{"Ext Wall", 21}, {"CONSTRUCTION", 20}, {"..", 23}, {QString(33, 'x'), 41}, {"Fresh Name", 0}};
    for (const auto& c : cases) {
        CDlgRenameLink dialog(4, constructionCommand(), nullptr, "Ext Wall");
        dialog.NameEdit()->setText(c.name);
        office->boxes.clear();
        dialog.accept();
        // Compares two truth values, so one line covers both kinds of case: index 0 must be
        // accepted and any other index refused.
        QCOMPARE(dialog.result() == QDialog::Accepted, c.index == 0);
        if (c.index != 0) {
            QCOMPARE(office->boxes.size(), std::size_t(1));
            // String 41, the one for names that are too long, is in group 19; the other refusals
            // are in group 18.
            QVERIFY(office->boxes[0].find(UIText(c.index == 41 ? 19 : 18, c.index).substr(0, 20)) == 0);
        } else {
            QCOMPARE(dialog.ResultName(), std::string("Fresh Name"));
        }
    }
}

void ComponentDialogsTest::libraryEntriesAndNames()
{
    // The argument 0 gives -1, which selects nothing in a Qt combo; 1 gives item 0 and 3 gives
    // item 1.
    QCOMPARE(InitialCategoryItem(0), -1);
    QCOMPARE(InitialCategoryItem(1), 0);
    QCOMPARE(InitialCategoryItem(3), 1);
    // Letter case and trailing blanks do not tell entry names apart, but any further text does.
    QVERIFY(SameEntryName("Double Clear", "double clear   "));
    QVERIFY(!SameEntryName("Double Clear", "Double Clear 2"));
    // A path wider than the field keeps its ends around "...".
    if (Kitbin_GetNumberOfLibraries() > 0) {
        const std::string folder = "/a/very/long/folder/name/that/does/not/fit/";
        const std::string path = LibraryPathText(0, folder, CDlgLibrary::kPathChars);
        // The shortened path must fill the field exactly, with the dots counted in its length.
        QCOMPARE(int(path.size()), CDlgLibrary::kPathChars);
        QVERIFY(path.find("...") != std::string::npos);
    }
}

// CheckNewParameter() returns the reason for a refusal, or an empty string when the parameter is
// acceptable. The cases sit on both sides of each rule: 32 characters pass and 33 fail, " 12.5 "
// passes with blanks around it and "1 2" fails with one inside.
void ComponentDialogsTest::parameterChecks()
{
    const struct
    {
        std::string name;
        int type;
        std::string value;
        std::string refusal; // a start of the message; empty: accepted
    } cases[] = {
        {std::string(32, 'p'), kNumericParameter, " 12.5 ", ""},
        {std::string(33, 'p'), kNumericParameter, "1", FormatUIText(19, 41, 32, 1)},
        {"Rate", kNumericParameter, "1 2", "Invalid numeric value entered."},
        {"Rate", kNewSymbolParameter, "Anything At All", ""},
        {"Rate", -1, "", "Invalid or no parameter type defined."},
        {"Rate", kExistingSymbolParameter, "No Such Symbol", "Undefined symbol"},
        {"Office 2", kNumericParameter, "1", UIText(19, 27)}, // a component's name
        {"", kNumericParameter, "1", "You must enter a name"},
    };
    for (const auto& c : cases) {
        const std::string why = CheckNewParameter(c.name, c.type, c.value);
        // The empty case needs its own branch: every string starts with an empty one, so the
        // prefix test below would let any refusal pass as accepted.
        if (c.refusal.empty())
            QVERIFY2(why.empty(), why.c_str());
        else
            QVERIFY2(why.rfind(c.refusal, 0) == 0, (c.name + ": " + why).c_str());
    }
}

void ComponentDialogsTest::aParameterIsCreatedOnlyWhenTheModelTakesIt()
{
    CDlgCreateParameter dialog(nullptr);
    dialog.NameEdit()->setText("Glass Rate");
    // The type constant is used as the combo index, so the items must stay in the order of the
    // constants.
    dialog.TypeCombo()->setCurrentIndex(kNumericParameter);
    dialog.ValueEdit()->setText("0.45");
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Looks the name up in the model and not in the dialog; an index above 0 means that the
    // parameter exists.
    QVERIFY(BDLExpParameterNameToIndex("Glass Rate") > 0);
    // The same name again: refused, and the dialog stays open.
    CDlgCreateParameter again(nullptr);
    again.NameEdit()->setText("Glass Rate");
    again.TypeCombo()->setCurrentIndex(kNumericParameter);
    again.ValueEdit()->setText("1");
    office->boxes.clear();
    again.accept();
    QCOMPARE(again.result(), int(QDialog::Rejected));
    QCOMPARE(office->boxes.size(), std::size_t(1));
}

QTEST_MAIN(ComponentDialogsTest)
void ComponentDialogsTest::aNamedComponentTakesItsNameAndValues()
{
    // Set before the creation so that the keyword value can be written and no message box appears,
    // which the last check counts on.
    SetEnforceInterfaceMode(0); // detailed edits allowed
    office->boxes.clear();
    const int command = constructionCommand();
    const int count = BDLExpGetCommandNumOccurences(command);
    const int uValue = propscreens_test::keywordNamed(command, "U-VALUE");
    QVERIFY(uValue > 0);
    const float value = 0.35f;
    // The zero ends the keyword list, which is why the parallel arrays of values, elements and
    // flags have one entry fewer. The values are passed as pointers, so the variables behind them
    // must live until the call returns.
    const int keywords[] = {uValue, 0};
    const void* const values[] = {&value};
    const int elements[] = {0};
    const int flags[] = {0};
    // A free name is kept, and the keyword takes its value.
    std::string name = "Roof Deck";
    // The name is passed in and handed back: a free name returns unchanged, a used or empty one is
    // replaced by the name really given.
    QVERIFY(CreateNamedComponent(command, nullptr, name, 0, keywords, values, elements, flags));
    QCOMPARE(QString::fromStdString(name), QString("Roof Deck"));
    const int position = propscreens_test::positionNamed(command, name);
    QVERIFY(position >= 0);
    float stored = 0;
    int reserved = 0;
    Modax_RetrieveFloat(propscreens_test::dbid(command, "U-VALUE"), stored, reserved, -1, 1); // the new one is active
    QCOMPARE(stored, value);
    // A name in use, or none, becomes the type's name numbered on from the
    // command's count.
    for (std::string taken : {std::string("Roof Deck"), std::string()}) {
        // Null arrays mean that no keyword is set. The call still succeeds for a used name and for
        // an empty one, because a replacement name is made instead of a refusal.
        QVERIFY(CreateNamedComponent(command, nullptr, taken, 0, nullptr, nullptr, nullptr, nullptr));
        QVERIFY(taken != "Roof Deck" && !taken.empty());
        QVERIFY(QString::fromStdString(taken).startsWith(GetComponentTypeName(command)));
        QVERIFY(propscreens_test::positionNamed(command, taken) >= 0);
    }
    // One component came from the free name and two from the replaced names, hence three more than
    // at the start.
    QCOMPARE(BDLExpGetCommandNumOccurences(command), count + 3);
    // The replaced names must not raise a message either. The conditional keeps boxes[0] from
    // being read when there are no boxes.
    QVERIFY2(office->boxes.empty(), office->boxes.empty() ? "" : office->boxes[0].c_str());
}

#include "ComponentDialogsTest.moc"

// Three records to be named and one duplicate go through the dialog, which edits the caller's
// vector, so the results are read from the records after OK.
void ComponentDialogsTest::theNamesDialogTakesNamesInItsSheet()
{
    // A space with a wall, and a construction both would name: the second
    // naming of it is made once and not listed.
    const int space = propscreens_test::kSpace;
    const int office2 = referenceNamed(space, "Office 2");
    const int wall = RDKEYGetBDLCommandIndex("EXTERIOR-WALL", 0);
    std::vector<ComponentCreationRecord> records(4);
    records[0].from = {space, office2, 0, 0, 0, 1};
    records[0].name = "Space A";
    records[1].from = {wall, BDLExpGetFirstCommandReference(wall), 0, 0, office2, 1};
    records[1].isChild = 1;
    records[1].depth = 1;
    records[1].name = "Wall A";
    records[2].from = {constructionCommand(), referenceNamed(constructionCommand(), "Ext Wall"), 0, 0, 0, 1};
    records[2].depth = 2;
    records[2].name = "Construction A";
    records[3] = records[2];
    // duplicateOf is an index into the records: the fourth repeats records[2]. It gets a name of
    // its own here so that the last check can tell whether the dialog touched it.
    records[3].duplicateOf = 2;
    records[3].name = "left alone";

    CDlgMultCreateName dialog(3, records, nullptr);
    CQVCtrlSpread* sheet = dialog.Sheet();
    QVERIFY(sheet);
    // Four records give three rows, because the duplicate has none.
    QCOMPARE(sheet->GetMaxRows(), 3);
    // Cells are addressed by column and then row. The wall in row 2 has depth 1 and its type name
    // is indented by six blanks, so the sheet shows the nesting.
    QCOMPARE(sheet->GetText(1, 2), QString(6, ' ') + QString::fromUtf8(GetComponentTypeName(wall)));
    QCOMPARE(sheet->GetText(2, 1), QString("Office 2"));
    QCOMPARE(sheet->GetText(3, 3), QString("Construction A"));

    // A name in use is refused where it is typed and the held one comes back;
    // a fresh one is taken; two rows with one name are refused at OK.
    office->boxes.clear();
    // The check runs as the text is entered, so the box and the restored name are there before
    // accept() is called.
    sheet->EnterText(3, 1, "Office 1");
    QCOMPARE(office->boxes.size(), std::size_t(1));
    QCOMPARE(sheet->GetText(3, 1), QString("Space A"));
    sheet->EnterText(3, 1, "West Office");
    sheet->EnterText(3, 2, "West Wall");
    // Only when the variable is set is the dialog shown, given 50 ms to paint and saved as an
    // image to the path that the variable holds. A normal run skips this.
    if (qEnvironmentVariableIsSet("NAMES_SHOT")) {
        dialog.show();
        QTest::qWait(50);
        dialog.grab().save(qEnvironmentVariable("NAMES_SHOT"));
    }
    office->boxes.clear();
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(office->boxes.empty());
    QCOMPARE(records[0].name, std::string("West Office"));
    QCOMPARE(records[1].name, std::string("West Wall"));
    QCOMPARE(records[2].name, std::string("Construction A"));
    // The duplicate keeps its own text: names are written only to the records that have a row.
    QCOMPARE(records[3].name, std::string("left alone"));
}
