// The property screens on the office building, offscreen with the screen
// metrics pinned to 7 x 16: the SPACE screen's pages and controls, how the
// tabs map to pages, refreshes and rebuilds, Escape, pictures, buttons, the
// dialog base, golden images of the SPACE pages and the edit of a space's
// height from the screen to the saved project.
#include "talvane/tests/OfficeScreens.h"

#include "formbook/BDLDefaults.h"
#include "formbook/Formbook.h"
#include "formbook/Records.h"
#include "modax/BdlWriter.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "talvane/propscreens/BoundControls.h"
#include "talvane/propscreens/ListEditor.h"
#include "talvane/propscreens/PropertyDialogs.h"
#include "talvane/propscreens/QVDialog.h"
#include "talvane/propscreens/QVTabDialog.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/uikit/EditFunnel.h"
#include "talvane/uikit/ScreenMetrics.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QtTest>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

using namespace talvane;
using namespace talvane::propscreens;
using talvane::shell::QuickMenuRecord;
using namespace propscreens_test;

namespace {

// Command indexes written as numbers. They have to agree with the keyword tables in use, or the
// calls that take them would open another command's screen.
constexpr int kHolidays = 39;
constexpr int kBaseline = 87;
constexpr int kWindow = 12;

// The result is null both when the dialog has no control with this ID and when it has one of
// another type, so a QVERIFY on it checks the two together.
template <class T> T* control(QWidget* dialog, int id) { return qobject_cast<T*>(GetDlgItem(dialog, id)); }

// Reads the active space's value from the model and not from a control, so a test sees what was
// really stored. The result of the call is not looked at: if nothing is retrieved, the 0 set above
// is what a caller is likely to see.
float spaceValue(const char* keyword)
{
    float v = 0;
    int reserved = 0;
    Modax_RetrieveFloat(dbid(kSpace, keyword), v, reserved, -1, 1);
    return v;
}

// Receives the messages a screen sends to the main frame.
class FrameStandIn : public QObject
{
public:
    // One recorder is registered for three messages. It captures m by value, as each copy has to
    // remember its own message number after the loop has ended, and it answers 1 to the sender.
    FrameStandIn()
    {
        for (unsigned m : {msg::kFrameAfterCommit, msg::kRefreshChildren, msg::kPushButtonCommand})
            messages.on(m, [this, m](quintptr w, qintptr l) {
                received.push_back({m, w, l});
                return qintptr(1);
            });
    }
    // The message map gets each event first, and what it does not handle goes on to QObject.
    bool event(QEvent* e) override { return messages.dispatch(e) || QObject::event(e); }
    struct Received
    {
        unsigned message;
        quintptr wParam;
        qintptr lParam;
    };
    // Kept in order of arrival, so back() is the latest message. init() empties it before each
    // test, which lets counts start from zero.
    std::vector<Received> received;
    int count(unsigned m) const
    {
        return static_cast<int>(
            std::count_if(received.begin(), received.end(), [m](auto& r) { return r.message == m; }));
    }
    // Open to the tests, so that one of them can add or replace a handler for a while, as
    // theDataItemMenuRestoresADefault() does.
    MessageMap messages;
};

// Where pictures of the screens go when the test is run by hand
// (TALVANE_SHOTS names a folder): the whole screen, as a person sees it.
void saveScreen(const char* name)
{
    // Without the variable, or with an empty one, nothing is written, so an ordinary run leaves no
    // pictures behind.
    const char* folder = std::getenv("TALVANE_SHOTS");
    if (!folder || !*folder)
        return;
    // Window 0 is the whole screen, so a message box standing over the dialog is in the picture
    // too.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(QString(folder) + "/" + name);
}

} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase(), which runs once at the
// start, and init(), which runs before each test. The helpers further down are plain private
// functions, so they are not run as tests.
class PropertyScreenTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void spaceScreenBuildsEveryPageFromTheModel();
    void goldenImagesOfTheSpacePages();
    void switchingSubTabsRebuildsOnlyThatLevel();
    void aHiddenPageNeverOpensTheWrongPage();
    void aTabChangeVetsThePageCommandsComponents();
    void aSheetWithoutPagesHasNoTabs();
    void oneCommittedValueReloadsOnlyItsControls();
    void typedTextSurvivesARefresh();
    void aValueACaseReadsRebuildsThePage();
    void escapeKeepsCommittedValues();
    void aCautionIsShownOnTheScreen();
    void undoGivesBackTheLastCommittedFieldFirst();
    void theNameFieldRenamesRefusesAndUndoes();
    void closingTheLastScreenAsksForAReload();
    void pushButtonsPostTheirCommand();
    void picturesFollowTheFontsAndExplainFailures();
    void theShippedPicturesAreDrawings();
    void generatedScreensLabelFieldsByTheirNames();
    void aListShowsEveryValueAndIsEditedValueByValue();
    void baselineHasAScreen();
    void windowPositionFieldsShowLargeNumbersWhole();
    void dialogBasePlacesBuildsAndEnds();
    void editingAHeightEndToEnd();
    void everyCommandHasAScreen();
    void everyFieldCarriesItsKeywordsHelpAndTip();
    void handWrittenScreensOpenOnComponents();
    void hourlyReportsOpenTheirOwnDialog();
    void bothDialogsReloadEveryKindOfControl();
    void theDataItemMenuRestoresADefault();
    void openingAsksForRequiredValuesFirst();
    void systemPagesFollowItsType();
    void aParentListMovesTheZoneItShows();

private:
    // Opens the SPACE screen on the active space and returns null if there is no screen or it
    // cannot be built. A tab of 0 means the page the lookup proposes, so 0 cannot be used to force
    // the first page.
    std::unique_ptr<CQVTabDialog> openSpace(int tab = 0);
    void loadDefinitions(const std::string& text);
    // The program's definitions: the hand-written screens and those the
    // build writes from the keyword tables.
    void loadProgramDefinitions();
    // The office with a HOLIDAYS component of three dates and a BASELINE added.
    void readOfficeWithHolidays();
    // Made anew by init(), so no test sees the model or the files of the one before.
    std::unique_ptr<OfficeScreens> office;
    // One object for the whole run, since the dialog class holds a pointer to it. A handler added
    // by a test stays in place until it is replaced.
    FrameStandIn frame;
};

void PropertyScreenTest::initTestCase()
{
    // The pixel positions and golden images below count on these metrics. A test that changes
    // them, as the picture test does, has to set them back.
    SetScreenTextMetrics({7, 16});
    CreateSharedFonts();
    SetEnforceInterfaceMode(0); // detailed edits allowed
    QApplication::setFont(GetAppFont(kFontStyleNormal));
    CQVTabDialog::SetFrame(&frame);
}

void PropertyScreenTest::init()
{
    office.reset(); // its message box handler goes before the next one's comes
    office = std::make_unique<OfficeScreens>();
    // If the office does not load, the first message box it raised is given as the reason.
    QVERIFY2(office->load(), office->boxes.empty() ? "" : office->boxes.front().c_str());
    // The screens and the value helpers work on the active component, so each test starts with the
    // same space active.
    QVERIFY(office->activate(kSpace, "Office 1"));
    // A global switch that a test may turn off; it is set here so that each test starts with
    // processing on.
    ImmediateBDLProcessing() = 1;
    // Drops what the frame may have been sent before the test proper starts.
    frame.received.clear();
}

// Compiles a small set of definitions written in the test. A second call in the same test puts its
// definitions in place of the first, even under the same dialog ID.
void PropertyScreenTest::loadDefinitions(const std::string& text)
{
    const auto path = office->dir.path() / "Dialogs.txt";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the reader opens it.
    std::ofstream(path) << text;
    const std::string cache = (office->dir.path() / "Dialogs.bin").string();
    // A failed QCOMPARE returns from this helper alone. The test is marked as failed but its body
    // goes on.
    QCOMPARE(
        Formbook_ReadDialogDefinitions(nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN", path.c_str(), cache.c_str(), 1, 1),
        1);
}

std::unique_ptr<CQVTabDialog> PropertyScreenTest::openSpace(int tab)
{
    int page = 0;
    const int id = PropertyScreenOf(kSpace, &page);
    if (id <= 0)
        return nullptr;
    auto dialog = std::make_unique<CQVTabDialog>(id, tab ? tab : page, nullptr, kSpace);
    if (!dialog->InitDialog())
        return nullptr;
    return dialog;
}

void PropertyScreenTest::spaceScreenBuildsEveryPageFromTheModel()
{
    auto dialog = openSpace();
    QVERIFY(dialog);
    QVERIFY(dialog->HasTabs());
    QCOMPARE(dialog->TabCtrl()->count(), 3);
    QCOMPARE(dialog->TabCtrl()->tabText(0), QString("Geometry"));
    QCOMPARE(dialog->windowTitle(), QString("Space"));
    auto* height = control<CQVCtrlEdit>(dialog.get(), 10815);
    QVERIFY(height);
    // The model's 10 is shown with the two decimals the field is defined with.
    QCOMPARE(height->text(), QString("10.00"));
    // Status 5 is that of a value the user gave, as opposed to a default.
    QCOMPARE(height->Model().status, 5);
    // The page starts at 7 across and 7 + 30 down, below the tab row. The field's own place on the
    // page is 110, 168, which gives 117, 205 in the dialog.
    QCOMPARE(height->geometry(), QRect(7 + 110, 7 + 30 + 168, 70, 21));
    // A space sized by its width and depth shows them.
    auto* width = control<CQVCtrlEdit>(dialog.get(), 10870);
    auto* depth = control<CQVCtrlEdit>(dialog.get(), 10871);
    QVERIFY(width && depth);
    QCOMPARE(width->text(), QString("40.00"));
    QCOMPARE(depth->text(), QString("30.00"));
    QCOMPARE(width->Model().status, 5);

    // Every page and sub-page: each bound control names a SPACE keyword and
    // reads its value (a status, or a text for values that are computed).
    int checked = 0;
    for (int tab = 0; tab < dialog->TabCtrl()->count(); ++tab) {
        dialog->TabCtrl()->setCurrentIndex(tab);
        // Asked again after each change of tab, because the sub-tab row belongs to the page. A
        // page without one still gets one pass, so its own controls are checked.
        const int subTabs = dialog->SubTabCtrl() ? dialog->SubTabCtrl()->count() : 1;
        for (int sub = 0; sub < subTabs; ++sub) {
            if (dialog->SubTabCtrl())
                dialog->SubTabCtrl()->setCurrentIndex(sub);
            // The list is fetched after the switch, since a page change builds new controls.
            for (QWidget* w : dialog->BoundControls()) {
                if (auto* e = qobject_cast<CQVCtrlEdit*>(w)) {
                    QCOMPARE(Modax_DBIDToCommand(e->DatabaseId()), kSpace);
                    QVERIFY2(Modax_DBIDToKeyword(e->DatabaseId()) > 0, qPrintable(e->objectName()));
                    int status = 0;
                    int reserved = 0;
                    std::string text;
                    // The value is read straight from the model with the control's own keyword
                    // type, to be held against what the control kept when it was built.
                    const int read = Modax_RetrieveStringAndStatus(e->DatabaseId(), text, status, reserved,
                        e->Model().keywordType, true, 2, -1, -1, true, nullptr);
                    // Status 0 is expected when nothing was read or the text is empty, even if the
                    // model reports another status for the item.
                    QVERIFY2(e->Model().status == (read && !text.empty() ? status : 0),
                        qPrintable(e->objectName() +
                            QString(" %1 %2 %3 '%4'").arg(read).arg(status).arg(reserved).arg(text.c_str())));
                    ++checked;
                } else if (auto* c = qobject_cast<CQVCtrlComboBox*>(w)) {
                    QCOMPARE(Modax_DBIDToCommand(c->DatabaseId()), kSpace);
                    // A combo box without entries would leave the user nothing to choose, so
                    // having at least one is what is checked here rather than its value.
                    QVERIFY2(c->count() > 0, qPrintable(c->objectName()));
                    ++checked;
                } else if (auto* b = qobject_cast<CQVCtrlButton*>(w)) {
                    QCOMPARE(Modax_DBIDToCommand(b->DatabaseId()), kSpace);
                    ++checked;
                }
            }
        }
    }
    // Guards against loops that pass because they met no controls.
    QVERIFY(checked >= 20);
}

void PropertyScreenTest::goldenImagesOfTheSpacePages()
{
    auto dialog = openSpace();
    QVERIFY(dialog);
    dialog->show();
    // The window has to be on the screen before it is grabbed, so that its layout is done.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // The variable only has to be set; its value is not looked at.
    const bool update = std::getenv("TALVANE_UPDATE_GOLDEN") != nullptr;
    const QString folder = TALVANE_SOURCE_DIR "/talvane/tests/data/propscreens/";
    // Tab, sub-tab and file name of each picture. The second tab has three sub-tabs and so three
    // pictures.
    struct Shot
    {
        int tab;
        int sub;
        const char* name;
    } shots[] = {{0, 0, "space-geometry"}, {1, 0, "space-loads-people"}, {1, 1, "space-loads-lighting"},
        {1, 2, "space-loads-equipment"}, {2, 0, "space-conditions"}};
    for (const Shot& s : shots) {
        dialog->TabCtrl()->setCurrentIndex(s.tab);
        if (dialog->SubTabCtrl())
            dialog->SubTabCtrl()->setCurrentIndex(s.sub);
        QCoreApplication::processEvents();
        // processEvents() does not carry out deferred deletions here, so they are sent by hand.
        // Otherwise controls of the page before could still be children of the dialog and be drawn
        // into the picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Both pictures are brought to the same format, so the comparison is about pixels and not
        // about how they are stored.
        const QImage shot = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString path = folder + s.name + ".png";
        // Saved before the comparison, so that a failing run leaves its picture to look at.
        shot.save(QString("/tmp/propscreens-") + s.name + ".png");
        // In this mode the golden files are overwritten and nothing is compared, so the new
        // pictures have to be looked at by a person.
        if (update) {
            QVERIFY(shot.save(path));
            continue;
        }
        const QImage golden = QImage(path).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!golden.isNull(), qPrintable(path + " is missing (TALVANE_UPDATE_GOLDEN=1 makes it)"));
        QVERIFY2(golden == shot, qPrintable(QString("%1 differs (see /tmp/propscreens-%2.png)").arg(path, s.name)));
    }
}

void PropertyScreenTest::switchingSubTabsRebuildsOnlyThatLevel()
{
    auto dialog = openSpace();
    QVERIFY(dialog);
    QVERIFY(!dialog->SubTabCtrl());
    dialog->TabCtrl()->setCurrentIndex(1);
    QVERIFY(dialog->SubTabCtrl());
    QCOMPARE(dialog->SubTabCtrl()->count(), 3);
    QCOMPARE(dialog->SubPage()->caption, std::string("People"));
    // Builds are counted by level: 0 for the sheet, 1 for the page, 2 for the sub-page. Changing
    // the sub-tab may raise the last count alone.
    const int pages = dialog->BuildCount(1);
    const int subPages = dialog->BuildCount(2);
    QVERIFY(control<CQVCtrlEdit>(dialog.get(), 10831));
    dialog->SubTabCtrl()->setCurrentIndex(1);
    QCOMPARE(dialog->BuildCount(1), pages);
    QCOMPARE(dialog->BuildCount(2), subPages + 1);
    QCOMPARE(dialog->SubPage()->caption, std::string("Lighting"));
    // The old sub-page's controls are deleted later, by an event. Until it is delivered GetDlgItem
    // could still find control 10831.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!control<CQVCtrlEdit>(dialog.get(), 10831));
    QVERIFY(control<CQVCtrlEdit>(dialog.get(), 10841));
    // The page's own controls (none here besides the sub-pages) and the
    // sheet's stay; the sub-tab row is the page's second row of tabs.
    QCOMPARE(dialog->SubTabCtrl()->geometry().top(), dialog->Geometry().top + 7 + 30);
}

void PropertyScreenTest::aHiddenPageNeverOpensTheWrongPage()
{
    // Page B shows only with a compliance rule set (condition 1).
    loadDefinitions(
        "FILE_STRUCT_VERSION 2\n"
        "MODTABDLG 500, 0, 0, -1, -1, 200, 300, 0, SPACE, \"S\", NONE, 0, NONE, 0\n"
        "TABPAGE 501, 0, 0, 3, SPACE, \"A\"\n"
        "EDIT 511, 0, 0, 0, SPACE, 1, X, 0, STD, 10, 10, 21, 60, 2, 3, \"\", LEFT, 0, 0, 0, LEFT, 0, 0, \"\"\n"
        "TABPAGE 502, 0, 0, 1, SPACE, \"B\"\n"
        "EDIT 512, 0, 0, 0, SPACE, 1, Y, 0, STD, 10, 10, 21, 60, 2, 3, \"\", LEFT, 0, 0, 0, LEFT, 0, 0, \"\"\n"
        "TABPAGE 503, 0, 0, 3, SPACE, \"C\"\n"
        "EDIT 513, 0, 0, 0, SPACE, 1, HEIGHT, 0, STD, 10, 10, 21, 60, 2, 3, \"\", LEFT, 0, 0, 0, LEFT, 0, 0, \"\"\n"
        "END\n");
    // Index 2 counts the hidden page, while the tab row counts shown pages: page C is page 2 and
    // tab 1.
    CQVTabDialog dialog(500, 2, nullptr, kSpace); // page C as the lookups number it
    QVERIFY(dialog.InitDialog());
    QCOMPARE(dialog.TabCtrl()->count(), 2);
    QCOMPARE(dialog.TabCtrl()->tabText(1), QString("C"));
    QCOMPARE(dialog.TabCtrl()->currentIndex(), 1);
    QCOMPARE(dialog.Page()->caption, std::string("C"));
    QVERIFY(control<CQVCtrlEdit>(&dialog, 513));
    dialog.TabCtrl()->setCurrentIndex(0);
    QCOMPARE(dialog.Page()->caption, std::string("A"));
    // Tab 1 has to lead to page C again. Taking the tab number for a page index would open page B,
    // which is hidden.
    dialog.TabCtrl()->setCurrentIndex(1);
    QCOMPARE(dialog.Page()->caption, std::string("C"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!control<CQVCtrlEdit>(&dialog, 512));
}

// A tab whose page shows another command first asks the frame for the
// components that command needs (a page of the same command does not):
// refused, the tab before stays selected and
// its page is built again; allowed, the page's component is asked for its
// missing required values before its controls are made.
void PropertyScreenTest::aTabChangeVetsThePageCommandsComponents()
{
    // Looked up by name, as the definitions below also name the command, so that both mean the
    // same one.
    const int floor = RDKEYGetBDLCommandIndex("FLOOR", 0);
    QVERIFY(floor > 0);
    loadDefinitions(
        "FILE_STRUCT_VERSION 2\n"
        "MODTABDLG 600, 0, 0, -1, -1, 200, 300, 0, SPACE, \"S\", NONE, 0, NONE, 0\n"
        "TABPAGE 601, 0, 0, 3, SPACE, \"Space\"\n"
        "EDIT 611, 0, 0, 0, SPACE, 1, X, 0, STD, 10, 10, 21, 60, 2, 3, \"\", LEFT, 0, 0, 0, LEFT, 0, 0, \"\"\n"
        "TABPAGE 602, 0, 0, 3, FLOOR, \"Floor\"\n"
        "EDIT 612, 0, 0, 0, FLOOR, 1, Z, 0, STD, 10, 10, 21, 60, 2, 3, \"\", LEFT, 0, 0, 0, LEFT, 0, 0, \"\"\n"
        "TABPAGE 603, 0, 0, 3, SPACE, \"More\"\n"
        "EDIT 613, 0, 0, 0, SPACE, 1, Y, 0, STD, 10, 10, 21, 60, 2, 3, \"\", LEFT, 0, 0, 0, LEFT, 0, 0, \"\"\n"
        "END\n");
    // The check notes each command it is asked about and answers with the current value of allow,
    // which the test turns from false to true halfway.
    std::vector<int> vetted;
    bool allow = false;
    CQVTabDialog::SetPrerequisiteCheck([&](int command, QWidget*) {
        vetted.push_back(command);
        return allow;
    });
    std::vector<int> asked;
    // The third handler is the one asked for missing required values. It notes the component, so
    // the test can tell when it was asked and for which one.
    EditFunnel().install([](QWidget*, bool) { return true; }, [](bool, bool) {},
        [&](QWidget*, int reference, bool) {
            asked.push_back(reference);
            return false;
        });
    CQVTabDialog dialog(600, 0, nullptr, kSpace);
    // From here on results are put into variables and checked after the hooks are removed. A
    // failing QVERIFY returns at once and would leave the hooks in place, holding references to
    // variables that no longer exist.
    const bool opened = dialog.InitDialog();
    // Another page of the command shown: nothing to vet.
    dialog.TabCtrl()->setCurrentIndex(2);
    dialog.TabCtrl()->setCurrentIndex(0);
    const bool sameCommandVetted = !vetted.empty();
    // Counted after the two free changes, so that the build caused by the refusal can be told
    // apart.
    const int spaceBuilds = dialog.BuildCount(1);

    dialog.TabCtrl()->setCurrentIndex(1); // refused
    const std::vector<int> vettedRefused = vetted;
    const int shownAfterRefusal = dialog.TabCtrl()->currentIndex();
    const std::string pageAfterRefusal = dialog.Page() ? dialog.Page()->caption : "";
    const int buildsAfterRefusal = dialog.BuildCount(1);
    const std::vector<int> askedAfterRefusal = asked;

    allow = true;
    dialog.TabCtrl()->setCurrentIndex(1);
    const std::string pageAllowed = dialog.Page() ? dialog.Page()->caption : "";
    const std::vector<int> askedAllowed = asked;
    EditFunnel().uninstall();
    // The check belongs to the class and not to this dialog, so it would otherwise be asked by the
    // screens of later tests.
    CQVTabDialog::SetPrerequisiteCheck(nullptr);

    QVERIFY(opened);
    QVERIFY(!sameCommandVetted);
    // One entry, from the refused change: neither opening the screen nor the move between the two
    // SPACE pages asked the check.
    QCOMPARE(vettedRefused, std::vector<int>{floor});
    QCOMPARE(shownAfterRefusal, 0);
    QCOMPARE(pageAfterRefusal, std::string("Space"));
    // A refusal costs one build, because the page that was left is made again.
    QCOMPARE(buildsAfterRefusal, spaceBuilds + 1);
    QCOMPARE(askedAfterRefusal.size(), std::size_t(1)); // the space's, at opening
    QCOMPARE(pageAllowed, std::string("Floor"));
    QCOMPARE(askedAllowed.size(), std::size_t(2));
    // The second question is about the active FLOOR, the component of the page being opened, and
    // not about the space the dialog was opened for.
    QCOMPARE(askedAllowed.back(), int(GetActiveBDLReference(floor)));
    // Control 611 belongs to the page that was left and goes with a deferred deletion, so that is
    // carried out before looking for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(control<CQVCtrlEdit>(&dialog, 612));
    QVERIFY(!control<CQVCtrlEdit>(&dialog, 611));
}

void PropertyScreenTest::aSheetWithoutPagesHasNoTabs()
{
    loadDefinitions(
        "FILE_STRUCT_VERSION 2\n"
        "MODTABDLG 600, 0, 0, -1, -1, 120, 200, 0, SPACE, \"Plain\", NONE, 0, NONE, 0\n"
        "EDIT 611, 0, 0, 0, SPACE, 1, X, 0, STD, 10, 10, 21, 60, 2, 3, \"\", LEFT, 0, 0, 0, LEFT, 0, 0, \"\"\n"
        "END\n");
    CQVTabDialog dialog(600, 0, nullptr, kSpace, 0, 1);
    QVERIFY(dialog.InitDialog());
    QVERIFY(!dialog.HasTabs());
    QVERIFY(!dialog.TabCtrl());
    // With no pages the controls belong to the sheet itself: level 0 is built once and the page
    // level not at all.
    QCOMPARE(dialog.BuildCount(0), 1);
    QCOMPARE(dialog.BuildCount(1), 0);
    auto* x = control<CQVCtrlEdit>(&dialog, 611);
    QVERIFY(x);
    QCOMPARE(x->geometry().topLeft(), QPoint(10, 10)); // level 0 at the dialog's origin
}

void PropertyScreenTest::oneCommittedValueReloadsOnlyItsControls()
{
    auto dialog = openSpace();
    QVERIFY(dialog);
    auto* x = control<CQVCtrlEdit>(dialog.get(), 10811);
    auto* height = control<CQVCtrlEdit>(dialog.get(), 10815);
    // Both the model's text and the shown text are spoiled without a commit, so any control that
    // is read again gives itself away.
    for (CQVCtrlEdit* e : {x, height}) {
        e->Model().text = "stale";
        e->setText("stale");
    }
    // One modification pending: only the controls of its database ID.
    const int ref = GetActiveBDLReference(kSpace);
    // Puts one modification on the pending list by hand. RefreshChildren() goes by the number of
    // entries there when it decides how much to reload.
    BDLExpAddBDLMod(ref, keywordNamed(kSpace, "HEIGHT"), kSpace, 0, 5, 0, 1);
    dialog->RefreshChildren(height->DatabaseId());
    QCOMPARE(height->text(), QString("10.00"));
    // Still spoiled, which shows that the refresh left the other control alone.
    QCOMPARE(x->text(), QString("stale"));
    // More than one pending: every control.
    BDLExpAddBDLMod(ref, keywordNamed(kSpace, "X"), kSpace, 0, 5, 0, 1);
    // The database ID is the same as before; it is the second pending entry that now makes the X
    // field reload as well.
    dialog->RefreshChildren(height->DatabaseId());
    QCOMPARE(x->text(), QString("0.00"));
    // The pending list is global, so it is emptied for the next test.
    BDLExpResetModStruct();
}

void PropertyScreenTest::typedTextSurvivesARefresh()
{
    auto dialog = openSpace();
    QVERIFY(dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* height = control<CQVCtrlEdit>(dialog.get(), 10815);
    // Focus and select-all make the first key replace the "10.00" instead of adding to it.
    height->setFocus();
    height->selectAll();
    QTest::keyClicks(height, "3.5");
    QCOMPARE(height->text(), QString("3.5"));
    // A refresh without a database ID. The field holds text that is typed but not committed, and
    // reading the model now would throw it away.
    SendMessage(dialog.get(), msg::kRefreshChildren, 0, 0);
    QCOMPARE(height->text(), QString("3.5"));
    // Decimals 0 refuse the point: the floor area takes "12" of "1.2".
    auto* area = control<CQVCtrlEdit>(dialog.get(), 10816);
    // Moving the focus here makes the height field lose it, which is what commits the 3.5 checked
    // at the end.
    area->setFocus();
    area->selectAll();
    QTest::keyClicks(area, "1.2");
    QCOMPARE(area->text(), QString("12"));
    QCOMPARE(spaceValue("HEIGHT"), 3.5f); // the focus left the height: committed
    dialog->reject();
}

void PropertyScreenTest::aValueACaseReadsRebuildsThePage()
{
    // Page 2 is asked for outright, since the lookup would propose another one.
    auto dialog = openSpace(2);
    QVERIFY(dialog);
    QCOMPARE(dialog->Page()->caption, std::string("Conditions"));
    QVERIFY(!control<CQVCtrlEdit>(dialog.get(), 10867)); // furniture weight: no furniture
    const int builds = dialog->BuildCount(1);
    auto* weight = control<CQVCtrlEdit>(dialog.get(), 10865);
    // SetTyped() stands for the keyboard: the text counts as typed, and CommitValue() answers 1
    // when it has been stored.
    weight->Model().SetTyped("80");
    QCOMPARE(weight->CommitValue(), 1);
    QCoreApplication::processEvents();
    // Compared after the events have run, so a rebuild that was merely posted would be seen too.
    QCOMPARE(dialog->BuildCount(1), builds); // a bound value: no rebuild
    QCOMPARE(weight->text(), QString("80"));

    auto* fraction = control<CQVCtrlEdit>(dialog.get(), 10866);
    fraction->Model().SetTyped("0.5");
    QCOMPARE(fraction->CommitValue(), 1);
    QCoreApplication::processEvents();
    // The furniture fraction decides a CASE on this page, so committing 0.5 builds the page once
    // more and brings the furniture weight field with it.
    QCOMPARE(dialog->BuildCount(1), builds + 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(control<CQVCtrlEdit>(dialog.get(), 10867));
    // The control is looked up again, because the rebuild replaced the one that fraction points
    // to.
    QCOMPARE(control<CQVCtrlEdit>(dialog.get(), 10866)->text(), QString("0.50"));
}

void PropertyScreenTest::escapeKeepsCommittedValues()
{
    auto dialog = openSpace();
    QVERIFY(dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Two fields are committed one after the other, so that Escape has more than one stored value
    // it could wrongly take back.
    for (auto [id, typed] : {std::pair{10815, "20"}, std::pair{10814, "45"}}) {
        auto* e = control<CQVCtrlEdit>(dialog.get(), id);
        e->Model().SetTyped(typed);
        QCOMPARE(e->CommitValue(), 1);
    }
    // Noted before Escape, because closing has to keep the data status as well as the number.
    const int heightStatus = Modax_GetDataStatus(dbid(kSpace, "HEIGHT"), -1);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(spaceValue("HEIGHT"), 20.0f);
    QCOMPARE(Modax_GetDataStatus(dbid(kSpace, "HEIGHT"), -1), heightStatus);
    QCOMPARE(spaceValue("AZIMUTH"), 45.0f);
    // One message for each commit and none for closing with Escape.
    QCOMPARE(frame.count(msg::kFrameAfterCommit), 2);
    // Opened again, the screen shows what it kept.
    dialog = openSpace();
    QVERIFY(dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(control<CQVCtrlEdit>(dialog.get(), 10815)->text(), QString("20.00"));
    saveScreen("escape-keeps-committed-values.png");
    dialog->reject();
}

// A height above the keyword's expected maximum is kept with a caution, shown
// once as the field is left.
void PropertyScreenTest::aCautionIsShownOnTheScreen()
{
    auto dialog = openSpace();
    QVERIFY(dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Leaving a field with the Tab key moves the focus only in an active window, and that move is
    // what commits the value.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    std::vector<MessageBoxRequest> shown;
    // Takes the place of the real message box while it exists, so the test does not wait for a
    // person to press OK.
    talvane::common::ScopedMessageBoxHandler answer([&shown](const MessageBoxRequest& r) {
        shown.push_back(r);
        // Only for pictures taken by hand: a real box is shown without being run, so that the
        // screen can be grabbed and the handler can return.
        if (std::getenv("TALVANE_SHOTS")) {
            QMessageBox box(QMessageBox::Warning, QString::fromStdString(r.caption), QString::fromStdString(r.text),
                QMessageBox::Ok, QApplication::activeWindow());
            box.show();
            QTest::qWait(200);
            saveScreen("range-caution.png");
        }
        return reply::kOk;
    });
    auto* height = control<CQVCtrlEdit>(dialog.get(), 10815);
    height->setFocus();
    height->selectAll();
    QTest::keyClicks(height, "1500");
    // Tab leaves the field and so commits the 1500.
    QTest::keyClick(height, Qt::Key_Tab);
    QCOMPARE(shown.size(), std::size_t{1});
    QVERIFY2(shown[0].text.find("HEIGHT") != std::string::npos, shown[0].text.c_str());
    QVERIFY((shown[0].flags & mbox::kIconMask) == mbox::kIconWarning);
    // A caution is not a refusal: the value above the expected maximum is stored and counts as the
    // user's own.
    QCOMPARE(spaceValue("HEIGHT"), 1500.0f);
    QCOMPARE(Modax_GetDataStatus(dbid(kSpace, "HEIGHT"), -1), 5);
    dialog->reject();
}

void PropertyScreenTest::undoGivesBackTheLastCommittedFieldFirst()
{
    auto dialog = openSpace();
    QVERIFY(dialog);
    const int heightStatus = Modax_GetDataStatus(dbid(kSpace, "HEIGHT"), -1);
    const int azimuthStatus = Modax_GetDataStatus(dbid(kSpace, "AZIMUTH"), -1);
    auto* height = control<CQVCtrlEdit>(dialog.get(), 10815);
    auto* azimuth = control<CQVCtrlEdit>(dialog.get(), 10814);
    QVERIFY(height && azimuth);
    // Three commits, height 20, azimuth 45, height 25, so that the newest and the oldest belong to
    // the same field with another between them.
    for (auto [edit, typed] : {std::pair{height, "20"}, std::pair{azimuth, "45"}, std::pair{height, "25"}}) {
        edit->Model().SetTyped(typed);
        QCOMPARE(edit->CommitValue(), 1);
    }
    // Newest first, each value with the data status it had.
    const int refreshes = frame.count(msg::kRefreshChildren);
    // Takes back the 25 alone. The height returns to 20, its value before that commit, and not to
    // the 10 it had when the screen opened.
    QVERIFY(dialog->Undo());
    QCOMPARE(spaceValue("HEIGHT"), 20.0f);
    QCOMPARE(spaceValue("AZIMUTH"), 45.0f);
    QVERIFY(dialog->Undo());
    QCOMPARE(spaceValue("AZIMUTH"), 0.0f);
    QCOMPARE(Modax_GetDataStatus(dbid(kSpace, "AZIMUTH"), -1), azimuthStatus);
    QVERIFY(azimuth->text().startsWith("0"));
    // Each undo sends the frame one refresh, so other views follow the value that was given back.
    QCOMPARE(frame.count(msg::kRefreshChildren), refreshes + 2);
    // Ctrl+Z on a field with no typing of its own undoes the screen's commit.
    QTest::keyClick(height, Qt::Key_Z, Qt::ControlModifier);
    // The third undo reaches the first commit: the height is 10 again, with the status noted at
    // the start.
    QCOMPARE(spaceValue("HEIGHT"), 10.0f);
    QCOMPARE(Modax_GetDataStatus(dbid(kSpace, "HEIGHT"), -1), heightStatus);
    QVERIFY(height->text().startsWith("10"));
    // All three commits are used up, and an empty history answers false.
    QVERIFY(!dialog->Undo());
    dialog->reject();
    QCOMPARE(spaceValue("HEIGHT"), 10.0f);
}

void PropertyScreenTest::theNameFieldRenamesRefusesAndUndoes()
{
    auto dialog = openSpace();
    QVERIFY(dialog);
    CQVCtrlEdit* name = dialog->NameEdit();
    QVERIFY(name);
    QCOMPARE(name->text(), QString("Office 1"));
    // Turns the active reference into a position by taking off the reference of the first space,
    // since the name is asked for by position.
    const auto activeName = [] {
        const int position = GetActiveBDLReference(kSpace) - BDLExpGetFirstCommandReference(kSpace);
        const char* text = Modax_GetComponentName(kSpace, position);
        return std::string(text ? text : "");
    };
    // Another space's name, and an empty one, are refused with a message.
    for (const char* refused : {"Lobby", ""}) {
        // Emptied on each round, so exactly one message is expected for each refused name.
        office->boxes.clear();
        name->Model().SetTyped(refused);
        name->CommitValue();
        QCOMPARE(office->boxes.size(), std::size_t(1));
        QCOMPARE(activeName(), std::string("Office 1"));
    }
    name->Model().SetTyped("Corner Office");
    QCOMPARE(name->CommitValue(), 1);
    QCOMPARE(activeName(), std::string("Corner Office"));
    // A position of -1 means that no space has the old name any more, so this was a rename and not
    // a copy.
    QCOMPARE(positionNamed(kSpace, "Office 1"), -1);
    // Undo gives the old name back, the field shows it, and the frame's
    // refresh hears of the name given back (its tree and views follow).
    std::vector<int> refreshedKeywords;
    // The second handler is the refresh. It is put in after the rename, so that it hears of the
    // undo alone.
    EditFunnel().install([](QWidget*, bool) { return true; },
        [&refreshedKeywords](bool, bool) {
            // The first number is the count, and records of seven numbers follow it. The keyword
            // is the third of each, so the first record has it at index 3 and the second at 1 + 7
            // + 2 = 10.
            const int* mods = BDLExpGetBDLMods();
            for (int i = 0; mods && i < mods[0]; ++i)
                refreshedKeywords.push_back(mods[1 + i * 7 + 2]);
            // This handler stands in for the real refresh, so it has to clear the pending list and
            // the snapshot itself.
            BDLExpResetModStruct();
            EditSnapshot::Forget();
        },
        [](QWidget*, int, bool) { return false; });
    QVERIFY(dialog->Undo());
    EditFunnel().uninstall();
    QCOMPARE(activeName(), std::string("Office 1"));
    QCOMPARE(name->text(), QString("Office 1"));
    // Keyword 0 in a record stands for the component's name, which is not one of its numbered
    // keywords.
    QVERIFY(std::find(refreshedKeywords.begin(), refreshedKeywords.end(), 0) != refreshedKeywords.end());
    dialog->reject();
}

void PropertyScreenTest::closingTheLastScreenAsksForAReload()
{
    // The flag is static and may still be set from earlier tests, each of which closed its
    // screens.
    CQVTabDialog::PropertyDialogsClosed() = false;
    {
        auto first = openSpace();
        {
            auto second = openSpace();
            QCOMPARE(CQVTabDialog::OpenCount(), 2);
        }
        // The inner screen is gone but the outer one is still open, so nothing may be asked for
        // yet.
        QVERIFY(!CQVTabDialog::PropertyDialogsClosed());
    }
    QCOMPARE(CQVTabDialog::OpenCount(), 0);
    QVERIFY(CQVTabDialog::PropertyDialogsClosed());
}

void PropertyScreenTest::pushButtonsPostTheirCommand()
{
    loadDefinitions("FILE_STRUCT_VERSION 2\n"
                    "MODTABDLG 700, 0, 0, -1, -1, 120, 200, 0, SPACE, \"Buttons\", NONE, 0, NONE, 0\n"
                    "BUTTON 701, 0, 0, 0, 0, STD, 10, 10, 24, 80, 3, \"Plain\", \"\"\n"
                    "BUTTON 702, 0, 0, 0, 7, STD, 10, 40, 24, 80, 3, \"Command\", \"\"\n"
                    "END\n");
    CQVTabDialog dialog(700, 0, nullptr, kSpace);
    QVERIFY(dialog.InitDialog());
    // The buttons post to this target, which is the recording frame for the length of this test.
    SetPushButtonCommandTarget(&frame);
    auto* plain = control<CQVCtrlButton>(&dialog, 701);
    auto* command = control<CQVCtrlButton>(&dialog, 702);
    QVERIFY(plain && command);
    // The argument travels in the high half of the message's first parameter, beside the command
    // in the low half.
    command->Model().argument = 2;
    plain->Click();
    command->Click();
    // The commands are posted and not sent, so they arrive once events are processed, and this has
    // to happen before the target is taken away.
    QCoreApplication::processEvents();
    SetPushButtonCommandTarget(nullptr);
    // Two clicks but one message: the button with command 0 posts nothing.
    QCOMPARE(frame.count(msg::kPushButtonCommand), 1);
    // 7 | (2 << 16) is 131079: command 7 with argument 2.
    QCOMPARE(frame.received.back().wParam, quintptr(7 | (2 << 16)));
    QVERIFY(!command->Model().checked);
}

void PropertyScreenTest::picturesFollowTheFontsAndExplainFailures()
{
    const auto pictures = office->dir.path() / "program" / "Screens" / "Pictures";
    std::filesystem::create_directories(pictures);
    // The file exists and has a picture's extension but no picture in it, which is a different
    // failure from a missing file.
    std::ofstream(pictures / "Broken.PNG") << "not a picture";
    std::ofstream(office->dir.path() / "Pictures.txt")
        << "1 \"Small.png\",\n2 \"Large.JPEG\",\n3 \"Broken.PNG\",\nEND\n";
    const std::string cache = (office->dir.path() / "Pictures.bin").string();
    QCOMPARE(Formbook_ReadPictureIDDefinitions(nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN",
                 (office->dir.path() / "Pictures.txt").c_str(), cache.c_str(), 1),
        1);
    CSKControl definition;
    definition.kind = SK_PICTURE;
    definition.id = 900;
    definition.width = 100;
    definition.height = 80;
    // The picture for ordinary text is named by controlValue and the one for larger text by
    // decimals, so this control switches between IDs 1 and 2.
    definition.controlValue = 1;
    definition.decimals = 2;
    QWidget parent;
    CQVCtrlPicture picture;
    QVERIFY(picture.CreateFromDefinition(&parent, &definition, 0, 0, 0, 0));
    int type = -1;
    QVERIFY(picture.ResolvedPath(&type).ends_with("Small.png"));
    QCOMPARE(type, int(kImagePNG));
    // A text height of 19 is large enough for the second picture, and the same control gives
    // another path without being made again.
    SetScreenTextMetrics({9, 19});
    QVERIFY(picture.ResolvedPath(&type).ends_with("Large.JPEG"));
    QCOMPARE(type, int(kImageJPEG));
    // The metrics are shared by all screens, so they go back to the pinned values.
    SetScreenTextMetrics({7, 16});

    // Missing: the type's text and the path in lower case.
    picture.grab();
    // Small.png is listed but was never written. The control finds this out when it paints, so the
    // state is looked at after a grab.
    QVERIFY(!picture.ShowedImage());
    QCOMPARE(picture.FirstLine(), QString("PNG file not found:"));
    QVERIFY(picture.SecondLine().endsWith("screens/pictures/small.png"));

    // There but not readable: the picture ID, never the path.
    definition.controlValue = 3;
    CQVCtrlPicture broken;
    QVERIFY(broken.CreateFromDefinition(&parent, &definition, 0, 0, 0, 0));
    broken.grab();
    QVERIFY(!broken.ShowedImage());
    // The text comes from the program's string table, so the test does not repeat its wording.
    QCOMPARE(broken.FirstLine(), QString(GetUIString(15, 25)));
    QCOMPARE(broken.SecondLine(), QString("(picture ID 3)"));
}

// Every picture the screens name is a drawing the picture control shows,
// scaled into its box.
void PropertyScreenTest::theShippedPicturesAreDrawings()
{
    // The control looks for pictures in the program folder, which here lies in the temporary
    // folder, so the shipped files are copied there first.
    const auto pictures = office->dir.path() / "program" / "Screens" / "Pictures";
    std::filesystem::create_directories(pictures);
    for (const auto& f : std::filesystem::directory_iterator(TALVANE_SOURCE_DIR "/data/Screens/Pictures"))
        std::filesystem::copy_file(
            f.path(), pictures / f.path().filename(), std::filesystem::copy_options::overwrite_existing);
    const std::string cache = (office->dir.path() / "ShippedPictures.bin").string();
    QCOMPARE(Formbook_ReadPictureIDDefinitions(nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN",
                 TALVANE_SOURCE_DIR "/data/Screens/PictureIDs.txt", cache.c_str(), 1),
        1);
    QWidget parent;
    int shown = 0;
    for (int id = 1; id <= 6; ++id) {
        CSKControl definition;
        definition.kind = SK_PICTURE;
        definition.id = 900 + id;
        definition.width = 190;
        definition.height = 180;
        // Both picture slots get the same ID, so the choice by text height makes no difference in
        // this test.
        definition.controlValue = id;
        definition.decimals = id;
        definition.unitsIndex = 1; // stretched
        definition.unitsFlag = 1; // keeping its proportions
        CQVCtrlPicture picture;
        QVERIFY(picture.CreateFromDefinition(&parent, &definition, 0, 0, 0, 0));
        int type = -1;
        QVERIFY2(picture.ResolvedPath(&type).ends_with(".svg"), picture.ResolvedPath().c_str());
        QCOMPARE(type, int(kImageSVG));
        const QImage drawn = picture.grab().toImage();
        QVERIFY2(picture.ShowedImage(), qPrintable(picture.FirstLine() + " " + picture.SecondLine()));
        // Scaled up to the box's width, in the drawing's 3:2 proportions.
        QVERIFY(picture.contentsRect().contains(picture.DrawnRect()));
        QCOMPARE(picture.DrawnRect().width(), picture.contentsRect().width());
        // A height of two thirds of the width is the same as height × 3 = width × 2. Whole pixels
        // make this inexact: a width of 190 gives a height of 127, and 381 against 380. The
        // allowance of 3 covers one pixel of height.
        QVERIFY(std::abs(picture.DrawnRect().height() * 3 - picture.DrawnRect().width() * 2) <= 3);
        // Drawn, not blank.
        QSet<QRgb> colours;
        for (int y = picture.DrawnRect().top(); y < picture.DrawnRect().bottom(); y += 3)
            for (int x = picture.DrawnRect().left(); x < picture.DrawnRect().right(); x += 3)
                colours.insert(drawn.pixel(x, y));
        // Every third pixel in both directions is sampled. A blank or single-coloured box would
        // give one colour or very few.
        QVERIFY2(colours.size() > 3, qPrintable(QString("picture %1").arg(id)));
        ++shown;
    }
    QCOMPARE(shown, 6);
}

void PropertyScreenTest::loadProgramDefinitions()
{
    // The compiled cache has a file name of its own, apart from the one loadDefinitions() writes.
    const std::string cache = (office->dir.path() / "ProgramDialogs.bin").string();
    QCOMPARE(Formbook_ReadDialogDefinitions(nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN",
                 TALVANE_PROGRAM_DIR "/Screens/BDLDialogs.txt", cache.c_str(), 1, 1),
        1);
}

// Edits a copy of the office's input text and reads that in place of the model init() loaded.
// "Days Off" is then the active HOLIDAYS component.
void PropertyScreenTest::readOfficeWithHolidays()
{
    std::ifstream in(office->dir.path() / "office.inp");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The office text has to contain BUILD-PARAMETERS, since insert() throws if find() comes back
    // empty-handed. The three months and three days are what the list tests count on.
    text.insert(text.find("BUILD-PARAMETERS"),
        "\"Days Off\" = HOLIDAYS\n   TYPE = ALTERNATE\n   MONTHS = ( 1, 7, 12 )\n   DAYS = ( 1, 4, 25 ) ..\n");
    // And the economics baseline, which takes no values.
    text.insert(text.rfind("END .."), "BASELINE ..\n");
    std::ofstream(office->dir.path() / "holidays.inp") << text;
    QVERIFY(office->read("holidays.inp"));
    QVERIFY(office->activate(kHolidays, "Days Off"));
}

// The screens written from the keyword tables label each field as the
// defaults file labels its keyword, never by the keyword's own name.
void PropertyScreenTest::generatedScreensLabelFieldsByTheirNames()
{
    std::ifstream in(TALVANE_PROGRAM_DIR "/Screens/BDLDialogs.txt");
    std::string line;
    bool generated = false;
    int fields = 0;
    QStringList raw;
    while (std::getline(in, line)) {
        // A marker line in the definitions file. What stands before it was written by hand and is
        // not checked here.
        if (line.find("Screens written from the keyword tables") != std::string::npos)
            generated = true;
        if (!generated || !(line.starts_with("EDIT ") || line.starts_with("COMBO ")))
            continue;
        // The keyword is the seventh part between commas and the label the first text in quotation
        // marks. The keyword stands before that text, so a comma in the label cannot shift it.
        const QStringList parts = QString::fromStdString(line).split(',');
        QVERIFY(parts.size() > 16);
        const QString keyword = parts[6].trimmed();
        const QString label = QString::fromStdString(line).section('"', 1, 1);
        ++fields;
        // "V1" reads as it is; "MONTHS" does not.
        if (label == keyword + ":" && keyword.mid(1) != keyword.mid(1).toLower())
            raw << keyword;
    }
    // If the marker line were ever reworded no field would be counted, and the check after this
    // one would pass on nothing.
    QVERIFY(fields > 500);
    QVERIFY2(raw.isEmpty(), qPrintable(raw.join(' ')));

    // A field that shows its unit leaves it out of its label.
    loadProgramDefinitions();
    readOfficeWithHolidays();
    int page = 0;
    const int id = PropertyScreenOf(kHolidays, &page);
    QVERIFY(id > 0);
    CQVTabDialog dialog(id, page, nullptr, kHolidays);
    QVERIFY(dialog.InitDialog());
    QStringList labels;
    for (QWidget* w : dialog.BoundControls())
        if (auto* l = qobject_cast<CQVCtrlListValues*>(w))
            labels << QString::fromStdString(l->Definition()->labelText);
    // Sorted, so that the order in which the screen makes its controls does not matter.
    labels.sort();
    QCOMPARE(labels, QStringList({"Days:", "Months:"}));
}

// HOLIDAYS: a list of dates shows all of them, and the list editor changes,
// adds and removes them through the checked commit.
void PropertyScreenTest::aListShowsEveryValueAndIsEditedValueByValue()
{
    loadProgramDefinitions();
    readOfficeWithHolidays();
    int page = 0;
    CQVTabDialog dialog(PropertyScreenOf(kHolidays, &page), page, nullptr, kHolidays);
    QVERIFY(dialog.InitDialog());
    CQVCtrlListValues* months = nullptr;
    for (QWidget* w : dialog.BoundControls())
        if (auto* l = qobject_cast<CQVCtrlListValues*>(w); l && l->Definition()->labelText == "Months:")
            months = l;
    QVERIFY(months);
    // The summary gives the number of values in brackets and then the values themselves.
    QCOMPARE(months->SummaryText(), QString("(3) 1, 7, 12"));
    QCOMPARE(months->Model().Capacity(), 60);

    // Reads the values from the model on each call, so the steps below see what was stored and not
    // what the editor's list shows.
    const auto stored = [&] {
        QStringList values;
        for (const std::string& v : months->Model().Values())
            values << QString::fromStdString(v);
        return values;
    };
    // The editor works on the field's own model object, so there is no copy to be written back at
    // the end.
    CDlgListValues editor(months->Model(), "Months", months);
    QCOMPARE(editor.List()->count(), 3);
    QVERIFY(editor.ValueEdit());

    // Changed in place.
    editor.List()->setCurrentRow(1);
    // Selecting a row puts its value into the edit box; rows count from 0, so row 1 is the 7.
    QCOMPARE(editor.ValueEdit()->text(), QString("7"));
    editor.ValueEdit()->setText("8");
    QVERIFY(editor.ChangeSelected());
    QCOMPARE(stored(), QStringList({"1", "8", "12"}));

    // Out of range: told, and nothing added.
    office->boxes.clear();
    // Row -1 means that nothing is selected, so the text in the box is for a new value.
    editor.List()->setCurrentRow(-1);
    editor.ValueEdit()->setText("13");
    // There is no month 13. The commit refuses it, and the list in the model stays as it was.
    QVERIFY(!editor.AddValue());
    QCOMPARE(office->boxes.size(), std::size_t(1));
    QCOMPARE(stored(), QStringList({"1", "8", "12"}));

    // Added after the last, then the first removed: the others move up.
    editor.ValueEdit()->setText("11");
    QVERIFY(editor.AddValue());
    QCOMPARE(stored(), QStringList({"1", "8", "12", "11"}));
    QCOMPARE(editor.List()->count(), 4);
    editor.List()->setCurrentRow(0);
    QVERIFY(editor.RemoveSelected());
    // Removing the first value closes the gap: 8, 12 and 11 move up one place each and keep their
    // order.
    QCOMPARE(stored(), QStringList({"8", "12", "11"}));

    // The model holds it, and the field shows it after the editor.
    const int keyword = months->Model().Keyword();
    const int reference = Modax_GetReferenceIndex(kHolidays, -1);
    // Asked of the model without the control: three values are defined, and the last one, at index
    // 2, is the 11 added above.
    QCOMPARE(BDLArrayOrListMaxOrNumDefined(kHolidays, keyword, reference, 0, 0, 0, 0), 3);
    float third = 0;
    QVERIFY(TamselRetrieveData(kHolidays, keyword, &third, reference, 2, 0, 0, 0, 0, 0, 0));
    QCOMPARE(third, 11.0f);
    // The field reads the model again before its summary is checked.
    months->ReadValue();
    QCOMPARE(months->SummaryText(), QString("(3) 8, 12, 11"));

    // As a person sees them: the screen and its list editor.
    dialog.show();
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    dialog.grab().save("/tmp/propscreens-holidays.png");
    editor.grab().save("/tmp/propscreens-list-editor.png");
}

void PropertyScreenTest::baselineHasAScreen()
{
    readOfficeWithHolidays();
    // The one component added by readOfficeWithHolidays().
    QCOMPARE(BDLExpGetCommandNumOccurences(kBaseline), 1);
    // SetActiveBDLReference() answers 0 when it fails. The screen opens on the active component,
    // so this comes before it.
    QVERIFY(SetActiveBDLReference(Modax_GetReferenceIndex(kBaseline, 0), 0) != 0);
    int page = 0;
    const int id = PropertyScreenOf(kBaseline, &page);
    QVERIFY(id > 0);
    CQVTabDialog dialog(id, page, nullptr, kBaseline);
    QVERIFY(dialog.InitDialog());
    // The title is the screen's own and not the command's name, BASELINE.
    QCOMPARE(dialog.windowTitle(), QString("Baseline Data"));
}

// The window's position and size take numbers of four digits with their
// decimals, a minus sign and a group separator without cutting them.
void PropertyScreenTest::windowPositionFieldsShowLargeNumbersWhole()
{
    QVERIFY(office->activate(kWindow, "Office 1 S Win"));
    int page = 0;
    CQVTabDialog dialog(PropertyScreenOf(kWindow, &page), page, nullptr, kWindow);
    QVERIFY(dialog.InitDialog());
    for (int tab = 0; tab < dialog.TabCtrl()->count(); ++tab)
        if (dialog.TabCtrl()->tabText(tab) == "Position")
            dialog.TabCtrl()->setCurrentIndex(tab);
    for (int id : {12515, 12516, 12517, 12518, 12519}) {
        auto* edit = control<CQVCtrlEdit>(&dialog, id);
        // Null if the Position page was not found by its caption above, as the fields exist on the
        // page that is shown.
        QVERIFY2(edit, qPrintable(QString::number(id)));
        // The frame and the text margins of a line edit take 4 pixels a side.
        const int text = QFontMetrics(edit->font()).horizontalAdvance("-9,999.99");
        QVERIFY2(text + 8 <= edit->width(), qPrintable(QString("%1: %2 in %3").arg(id).arg(text).arg(edit->width())));
    }
}

void PropertyScreenTest::dialogBasePlacesBuildsAndEnds()
{
    loadDefinitions(
        "FILE_STRUCT_VERSION 2\n"
        "MODDLG 800, 0, 0, -1, -1, 200, 300, 0, SPACE, \"Base\", NONE, 0, NONE, 0\n"
        "EDIT 811, 0, 0, 0, SPACE, 1, FURN-FRACTION, 0, STD, 10, 10, 21, 60, 2, 3, \"\", LEFT, 0, 0, 0, LEFT, 0, 0, "
        "\"\"\n"
        "EDIT 812, 0, 0, 0, SPACE, 1, HEIGHT, 0, STD, 10, 40, 21, 60, 2, 3, \"\", LEFT, 0, 0, 0, LEFT, 0, 0, \"\"\n"
        "CASE SPACE, 1, FURN-FRACTION, 0, >, 1, 0\n"
        "EDIT 813, 0, 0, 0, SPACE, 1, FURN-WEIGHT, 0, STD, 10, 70, 21, 60, 0, 3, \"\", LEFT, 0, 0, 0, LEFT, 0, 0, "
        "\"\"\n"
        "ENDCASE\n"
        "END\n");
    // A fixed work area makes the placement independent of the screen the test runs on.
    CQVDialog::SetWorkArea(1000, 700, 19);
    {
        CQVDialog dialog(true, 800, 800, nullptr);
        QVERIFY(dialog.Definition());
        // The command is set before the controls are made, since their values belong to a
        // component of that command.
        dialog.SetCommand(kSpace);
        dialog.CreateControls(true);
        // Centred, as both coordinates are -1, with 20 pixels more downwards: 500 - 150 = 350
        // across and 350 + 20 - 100 = 270 down.
        QCOMPARE(dialog.Placement(), (PixelRect{500 - 150, 350 + 20 - 100, 300, 200}));
        // Two of the three fields: the third stands in a CASE that needs a furniture fraction
        // above 0, and the space has none.
        QCOMPARE(dialog.Controls().size(), std::size_t(2));
        QCOMPARE(dialog.BuildCount(), 1);

        // A bound value: only its control reloads. A value a CASE reads:
        // everything is built again.
        auto* height = control<CQVCtrlEdit>(&dialog, 812);
        height->Model().SetTyped("11");
        QCOMPARE(height->CommitValue(), 1);
        QCOMPARE(dialog.BuildCount(), 1);
        auto* fraction = control<CQVCtrlEdit>(&dialog, 811);
        fraction->Model().SetTyped("0.25");
        QCOMPARE(fraction->CommitValue(), 1);
        // Counted without processing events first, so the plain dialog has rebuilt itself by the
        // time CommitValue() returns.
        QCOMPARE(dialog.BuildCount(), 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The furniture fraction is now 0.25, so the CASE holds and its field exists.
        QVERIFY(control<CQVCtrlEdit>(&dialog, 813));

        // Ordinary editing: OK closes at once and the frame hears of it.
        frame.received.clear();
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(frame.count(msg::kRefreshChildren), 1);
    }
    {
        // Closed by the screen itself: no evaluation even while processing
        // is deferred and the component has errors.
        CQVDialog dialog(true, 800, 800, nullptr);
        dialog.SetCommand(kSpace);
        // Processing is deferred, the state in which closing a dialog could otherwise call for an
        // evaluation.
        ImmediateBDLProcessing() = 0;
        dialog.EndDialogChecked(CQVDialog::kClosedByScreen);
        // The switch is still off, so closing did not turn processing back on.
        QCOMPARE(ImmediateBDLProcessing(), 0);
        QCOMPARE(dialog.result(), CQVDialog::kClosedByScreen);
        ImmediateBDLProcessing() = 1;
    }
    {
        // An unknown ID still gives an object, one without a definition, and the user is told
        // which dialog could not be loaded.
        CQVDialog missing(true, 12345, 12345, nullptr);
        QVERIFY(!missing.Definition());
        QCOMPARE(office->boxes.back(), std::string("Error loading dialog information for DlgID = 12345"));
    }
    // The work area is kept by the class, so the pinned one is taken back for the tests that
    // follow.
    CQVDialog::SetWorkArea(0, 0, -1);
}

// As a person does it: the office is open, "Office 1" is double-clicked in
// the tree (its screen opens), its height is typed and OK pressed; the
// project is saved and opened again.
void PropertyScreenTest::editingAHeightEndToEnd()
{
    bool shown = false;
    // Takes the place of running the dialog modally, which would wait for a person. It does the
    // person's part and returns the dialog's result; an early 0 leaves the height unchanged, and
    // the check on the stored value fails.
    SetPropertyDialogRunner([&](CQVTabDialog& dialog) {
        shown = true;
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return 0;
        auto* height = control<CQVCtrlEdit>(&dialog, 10815);
        if (!height)
            return 0;
        height->setFocus();
        height->selectAll();
        QTest::keyClicks(height, "13.25");
        // click() does not move the focus, so the typed height is still uncommitted at this point
        // and closing with OK has to store it.
        dialog.CloseButton()->click();
        return dialog.result();
    });
    const int office1 = Modax_GetReferenceIndex(kSpace, positionNamed(kSpace, "Office 1"));
    // Another space is made active on purpose: opening the dialog with office1 has to make that
    // space active itself, or the height would go to the Lobby.
    QVERIFY(office->activate(kSpace, "Lobby"));
    QVERIFY(OpenPropertyDialog(nullptr, kSpace, office1));
    // The runner refers to a local variable, so it is taken out as soon as the dialog has closed.
    SetPropertyDialogRunner({});
    QVERIFY(shown);
    QCOMPARE(spaceValue("HEIGHT"), 13.25f);

    const std::string saved = (office->dir.path() / "office.inp").string();
    QVERIFY(WriteBDLToFile(saved.c_str(), 0, 0) != 0);
    std::ifstream in(saved);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Checked in the file's text as well, so that a fault in writing can be told from one in
    // reading.
    QVERIFY(text.find("13.25") != std::string::npos);
    // Reading replaces the model, so the height found below comes from the file. The space is made
    // active again for the same reason.
    QVERIFY(office->read("office.inp"));
    QVERIFY(office->activate(kSpace, "Office 1"));
    QCOMPARE(spaceValue("HEIGHT"), 13.25f);
    QCOMPARE(Modax_GetDataStatus(dbid(kSpace, "HEIGHT"), -1), 5);
}

// The program's definitions (the hand-written screens and those written from
// the keyword tables): every command with keywords has a screen, and every
// screen of a command the office has components of opens on one of them,
// builds every page and sub-page, and every bound control names a keyword of
// that command and reads its value.
void PropertyScreenTest::everyCommandHasAScreen()
{
    const std::string cache = (office->dir.path() / "Program.bin").string();
    QCOMPARE(Formbook_ReadDialogDefinitions(nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN",
                 TALVANE_PROGRAM_DIR "/Screens/BDLDialogs.txt", cache.c_str(), 1, 1),
        1);
    QVERIFY2(office->boxes.empty(), office->boxes.empty() ? "" : office->boxes.front().c_str());
    int opened = 0;
    // Commands count from 1, but their names are asked for from 0, hence the minus one in the next
    // lines.
    for (int command = 1; command <= RDKEYGetNumCommands(); ++command) {
        char name[kRDKEYNameBufferSize + 1] = {};
        RDKEYGetCommandName(command - 1, name, 1);
        BDLInfoQuery query;
        query.commandName = name;
        // Aliases (ROOF for EXTERIOR-WALL) are their command's components.
        if (GetBDLNumKeywordSets(command) <= 0 || !GetBDLInfo(&query, 1) || query.commandIndex != command)
            continue;
        int tab = 0;
        const int id = PropertyScreenOf(command, &tab);
        // This stands before the test for components, so a command the office does not use still
        // needs a screen.
        QVERIFY2(id > 0, name);
        if (BDLExpGetCommandNumOccurences(command) <= 0)
            continue;
        // Component 0 is the first of the command, and the dialog reads whichever one is active.
        QVERIFY(SetActiveBDLReference(Modax_GetReferenceIndex(command, 0), 0) != 0);
        CQVTabDialog dialog(id, tab, nullptr, command);
        QVERIFY2(dialog.InitDialog(), name);
        ++opened;
        // A screen without tabs gets one pass, which covers the controls that stand on the sheet
        // itself.
        const int tabs = dialog.TabCtrl() ? dialog.TabCtrl()->count() : 1;
        for (int t = 0; t < tabs; ++t) {
            if (dialog.TabCtrl())
                dialog.TabCtrl()->setCurrentIndex(t);
            const int subs = dialog.SubTabCtrl() ? dialog.SubTabCtrl()->count() : 1;
            for (int s = 0; s < subs; ++s) {
                if (dialog.SubTabCtrl())
                    dialog.SubTabCtrl()->setCurrentIndex(s);
                for (QWidget* w : dialog.BoundControls()) {
                    long id = 0;
                    if (auto* e = qobject_cast<CQVCtrlEdit*>(w))
                        id = e->DatabaseId();
                    else if (auto* c = qobject_cast<CQVCtrlComboBox*>(w))
                        id = c->DatabaseId();
                    else
                        continue;
                    // A control bound to another command would read and change the wrong
                    // component, and a keyword of 0 names no data item.
                    QVERIFY2(Modax_DBIDToCommand(id) == command && Modax_DBIDToKeyword(id) > 0,
                        qPrintable(QString("%1 %2").arg(name).arg(w->objectName())));
                    int status = 0;
                    int reserved = 0;
                    std::string text;
                    Modax_RetrieveStringAndStatus(id, text, status, reserved, -1, true, 2, -1, -1, true, nullptr);
                    QVERIFY2(status >= 0, qPrintable(w->objectName()));
                }
            }
        }
    }
    // The office alone decides how many screens are opened, so a lower limit keeps the loop from
    // passing without having opened any.
    QVERIFY(opened >= 8);
}

// Every field of every screen (hand-written or written from the keyword
// tables) carries the help ID and topic of its keyword's default record, so
// F1 and the data-item menu find its page, and a tool tip.
void PropertyScreenTest::everyFieldCarriesItsKeywordsHelpAndTip()
{
    const std::string cache = (office->dir.path() / "Program.bin").string();
    QCOMPARE(Formbook_ReadDialogDefinitions(nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN",
                 TALVANE_PROGRAM_DIR "/Screens/BDLDialogs.txt", cache.c_str(), 1, 1),
        1);
    const std::string defaults = (office->dir.path() / "BDLDefaults.bin").string();
    QCOMPARE(Formbook_ReadDefaultsFile(nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN",
                 TALVANE_PROGRAM_DIR "/Screens/BDLDefaults.txt", defaults.c_str(), 1),
        1);
    QStringList wrong;
    int fields = 0;
    // Looks at the kinds of control that hold a value. Those without a database ID are passed
    // over, as they have no keyword to take help from.
    const auto check = [&](const CSKControl& c) {
        if (c.kind != SK_EDIT && c.kind != SK_COMBO && c.kind != SK_CHECKBOX && c.kind != SK_RADIOFIRST &&
            c.kind != SK_RADIONEXT)
            return;
        if (c.databaseId <= 0)
            return;
        ++fields;
        const int command = Modax_DBIDToCommand(c.databaseId);
        const int keyword = Modax_DBIDToKeyword(c.databaseId);
        CBDLDefaultData* record = nullptr;
        // A keyword's default record may sit in any of the command's keyword sets, so they are
        // tried in turn from 0 until one has it.
        for (int set = 0; set <= GetBDLNumKeywordSets(command) && !record; ++set)
            Formbook_GetDefaultData(&record, command, set, keyword);
        // A field with no record at all counts as wrong too, as does one whose tool tip is empty.
        if (!record || record->helpId != c.helpId || record->topicHelpId != c.topicHelpId || c.toolTipText.empty())
            wrong << QString("%1 (help %2, topic %3)").arg(c.id).arg(c.helpId).arg(c.topicHelpId);
    };
    // Cases can hold further cases, so the walk calls itself. It is a std::function because a
    // lambda held in an auto variable cannot name itself in its own body.
    std::function<void(const CSKCase&)> walk = [&](const CSKCase& c) {
        for (const CSKControl& control : c.controls)
            check(control);
        for (const CSKCase& nested : c.nestedCases)
            walk(nested);
    };
    for (int command = 1; command <= RDKEYGetNumCommands(); ++command) {
        int tab = 0;
        const CSKTabDlgSheet* sheet = nullptr;
        const int id = PropertyScreenOf(command, &tab);
        if (id <= 0 || !Formbook_GetTabbedDialog(&sheet, id) || !sheet)
            continue;
        // Controls can stand on the sheet, on a page or on a sub-page, and each of these has a
        // root case of its own.
        walk(sheet->rootCase);
        for (const CSKTabDlgPage& page : sheet->pages) {
            walk(page.rootCase);
            for (const CSKSubTabDlgPage& sub : page.subPages)
                walk(sub.rootCase);
        }
    }
    QVERIFY(fields > 400);
    // The list is cut to the first 20 to keep a failure readable.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(", ")));
}

// The hand-written screens, each opened on a component of its command (one
// made in the office where it has none): every page and sub-page is built,
// and every bound control names a keyword of that command and shows what the
// model holds.
// Hourly reports and report blocks have a dialog of their own, which every
// property command (the error manager's Edit among them) opens on the
// component made active.
void PropertyScreenTest::hourlyReportsOpenTheirOwnDialog()
{
    struct Opened
    {
        int command;
        int active;
    };
    std::vector<Opened> opened;
    // The active space is noted at the moment of the call, which is how the test sees whether it
    // was set before the dialog opened or after.
    SetHourlyReportDialogOpener([&opened](QWidget*, int command, int) {
        opened.push_back({command, GetActiveBDLReference(kSpace)});
        return true;
    });
    // Positions count from 0, so this is the third space and not the active one. The test can
    // therefore see the change.
    const int office2 = Modax_GetReferenceIndex(kSpace, 2);
    office->boxes.clear();
    // A reference of -1 names no component, so there is none to be made active first.
    QVERIFY(OpenPropertyDialog(nullptr, kHourlyReportCommand, -1));
    QVERIFY(OpenHourlyReportDialog(nullptr, kReportBlockCommand, office2));
    QCOMPARE(opened.size(), std::size_t{2});
    QCOMPARE(opened[0].command, kHourlyReportCommand);
    QCOMPARE(opened[1].command, kReportBlockCommand);
    QCOMPARE(opened[1].active, office2); // made active before the dialog opens
    QVERIFY(office->boxes.empty());
    // Without the dialog the person is told, and nothing opens.
    SetHourlyReportDialogOpener(nullptr);
    // Without an opener the call answers false and one message is shown.
    QVERIFY(!OpenPropertyDialog(nullptr, kHourlyReportCommand, -1));
    QCOMPARE(office->boxes.size(), std::size_t{1});
}

void PropertyScreenTest::handWrittenScreensOpenOnComponents()
{
    const std::string cache = (office->dir.path() / "Program.bin").string();
    QCOMPARE(Formbook_ReadDialogDefinitions(nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN",
                 TALVANE_PROGRAM_DIR "/Screens/BDLDialogs.txt", cache.c_str(), 1, 1),
        1);
    // Answers 0 for a name the tables do not know, which the callers test for, as commands count
    // from 1.
    const auto commandNamed = [](const char* name) {
        BDLInfoQuery query;
        query.commandName = name;
        return GetBDLInfo(&query, 1) ? query.commandIndex : 0;
    };
    // Components the office lacks, with the parent each needs.
    const std::vector<std::pair<const char*, const char*>> made = {{"SYSTEM", nullptr}, {"ZONE", "SYSTEM"},
        {"CIRCULATION-LOOP", nullptr}, {"PUMP", nullptr}, {"CHILLER", nullptr}, {"BOILER", nullptr},
        {"DW-HEATER", nullptr}, {"HEAT-REJECTION", nullptr}, {"ELEC-METER", nullptr}, {"FUEL-METER", nullptr},
        {"UTILITY-RATE", nullptr}, {"BLOCK-CHARGE", nullptr}, {"SCHEDULE", nullptr}, {"MATERIAL", nullptr},
        {"UNDERGROUND-WALL", "SPACE"}};
    // The order counts: SYSTEM comes before ZONE, because a parent is looked up as the first
    // component of its command and has to exist by then.
    for (const auto& [name, parent] : made) {
        const int command = commandNamed(name);
        QVERIFY2(command > 0, name);
        // A component the office already has is used as it is.
        if (BDLExpGetCommandNumOccurences(command) > 0)
            continue;
        const int parentRef = parent ? Modax_GetReferenceIndex(commandNamed(parent), 0) : 0;
        QVERIFY2(TamselCreateObject(command, parentRef, (std::string("New ") + name).c_str()) > 0, name);
    }

    for (const char* name : {"RUN-PERIOD-QV", "SITE-PARAMETERS", "BUILD-PARAMETERS", "SCHEDULE-QV", "WEEK-SCHEDULE-QV",
             "DAY-SCHEDULE-QV", "MATERIAL", "LAYERS", "CONSTRUCTION", "GLASS-TYPE", "FLOOR", "SPACE",
             "SPACE-CONDITIONS", "EXTERIOR-WALL", "INTERIOR-WALL", "UNDERGROUND-WALL", "WINDOW", "DOOR", "SYSTEM",
             "ZONE", "CIRCULATION-LOOP", "PUMP", "CHILLER", "BOILER", "DW-HEATER", "HEAT-REJECTION", "ELEC-METER",
             "FUEL-METER", "UTILITY-RATE", "BLOCK-CHARGE"}) {
        const int command = commandNamed(name);
        QVERIFY2(command > 0, name);
        int tab = 0;
        const int id = PropertyScreenOf(command, &tab);
        // Written by hand, not by the build step.
        QVERIFY2(id > 0 && id < 100000, name);
        QVERIFY2(BDLExpGetCommandNumOccurences(command) > 0, name);
        QVERIFY(SetActiveBDLReference(Modax_GetReferenceIndex(command, 0), 0) != 0);
        CQVTabDialog dialog(id, tab, nullptr, command);
        QVERIFY2(dialog.InitDialog(), name);
        // Required here, unlike in everyCommandHasAScreen(), and the loop below relies on it when
        // it uses the tab control without testing for null.
        QVERIFY2(dialog.HasTabs(), name);
        int controls = 0;
        for (int t = 0; t < dialog.TabCtrl()->count(); ++t) {
            dialog.TabCtrl()->setCurrentIndex(t);
            const int subs = dialog.SubTabCtrl() ? dialog.SubTabCtrl()->count() : 1;
            for (int s = 0; s < subs; ++s) {
                if (dialog.SubTabCtrl())
                    dialog.SubTabCtrl()->setCurrentIndex(s);
                for (QWidget* w : dialog.BoundControls()) {
                    const QString where = QString("%1 %2").arg(name).arg(w->objectName());
                    if (auto* e = qobject_cast<CQVCtrlEdit*>(w)) {
                        QVERIFY2(
                            Modax_DBIDToCommand(e->DatabaseId()) == command && Modax_DBIDToKeyword(e->DatabaseId()) > 0,
                            qPrintable(where));
                        int status = 0;
                        int reserved = 0;
                        std::string text;
                        const int read = Modax_RetrieveStringAndStatus(e->DatabaseId(), text, status, reserved,
                            e->Model().keywordType, true, 2, -1, -1, true, nullptr);
                        // The control's status has to be the model's, or 0 where there is no text
                        // to show.
                        QVERIFY2(e->Model().status == (read && !text.empty() ? status : 0), qPrintable(where));
                    } else if (auto* c = qobject_cast<CQVCtrlComboBox*>(w)) {
                        QVERIFY2(
                            Modax_DBIDToCommand(c->DatabaseId()) == command && Modax_DBIDToKeyword(c->DatabaseId()) > 0,
                            qPrintable(where));
                        QVERIFY2(c->count() > 0, qPrintable(where));
                    }
                    ++controls;
                }
            }
        }
        // Counted over all pages of the screen, so one sparse page is no failure.
        QVERIFY2(controls >= 3, name);
    }
}

// A value committed in one control reloads every control bound to it, the
// buttons too, in the plain dialog as in the tabbed one (before any posted
// refresh arrives); the tabbed one's centre flag centres it in the work area.
void PropertyScreenTest::bothDialogsReloadEveryKindOfControl()
{
    // Three controls on one keyword: a field and two radio buttons that stand for the values 1 and
    // 2. The same text serves both kinds of dialog.
    const std::string controls =
        "EDIT 901, 0, 0, 0, SPACE, 1, LIGHT-CTRL-STEPS, 0, STD, 10, 10, 21, 60, 0, 3, \"\", LEFT, 0, 0, 0, LEFT, 0, "
        "0, \"\"\n"
        "RADIOFIRST 902, 0, 0, 0, 0, SPACE, 1, LIGHT-CTRL-STEPS, 0, 1, STD, 10, 40, 18, 60, 3, \"One\", LEFT, \"\"\n"
        "RADIONEXT 903, 0, 0, 0, 0, SPACE, 1, LIGHT-CTRL-STEPS, 0, 2, STD, 80, 40, 18, 60, 3, \"Two\", LEFT, \"\"\n"
        "END\n";
    loadDefinitions("FILE_STRUCT_VERSION 2\n"
                    "MODDLG 900, 0, 0, -1, -1, 200, 300, 0, SPACE, \"Plain\", NONE, 0, NONE, 0\n" +
        controls);
    // Commits through the edit field, so the radio buttons can change only by being reloaded.
    const auto commitSteps = [](QWidget* dialog, const char* steps) {
        auto* edit = control<CQVCtrlEdit>(dialog, 901);
        edit->Model().SetTyped(steps);
        return edit->CommitValue();
    };
    {
        CQVDialog dialog(true, 900, 900, nullptr);
        dialog.SetCommand(kSpace);
        dialog.CreateControls(true);
        QVERIFY(control<CQVCtrlButton>(&dialog, 903));
        QCOMPARE(commitSteps(&dialog, "2"), 1);
        // No events are processed after the commit, so the reload must have happened within it.
        QVERIFY(control<CQVCtrlButton>(&dialog, 903)->Model().checked);
        QVERIFY(!control<CQVCtrlButton>(&dialog, 902)->Model().checked);
    }
    // The same ID 900 is now defined as a tabbed dialog and takes the place of the plain one.
    loadDefinitions("FILE_STRUCT_VERSION 2\n"
                    "MODTABDLG 900, 0, 0, -1, -1, 200, 300, 0, SPACE, \"Tabbed\", NONE, 0, NONE, 0\n" +
        controls);
    // Centred once sized, in the same work area as the plain dialog's.
    CQVDialog::SetWorkArea(1000, 700, 19);
    CQVTabDialog dialog(900, 0, nullptr, kSpace, 0, 1);
    QVERIFY(dialog.InitDialog());
    // Taken back as soon as InitDialog() has placed the dialog, since the setting is shared.
    CQVDialog::SetWorkArea(0, 0, -1);
    // The exact middle of the 1000 by 700 area. The 20 pixels that the plain dialog adds downwards
    // do not apply to this flag.
    QCOMPARE(dialog.pos(), QPoint(500 - dialog.width() / 2, 350 - dialog.height() / 2));
    // Makes sure that the dialog had been given a size, as half of nothing would prove little
    // about centring.
    QVERIFY(dialog.width() > 100);
    QCOMPARE(commitSteps(&dialog, "1"), 1);
    QVERIFY(control<CQVCtrlButton>(&dialog, 902)->Model().checked);
    QVERIFY(!control<CQVCtrlButton>(&dialog, 903)->Model().checked);
}

// A right click on a field asks the frame for its data-item menu with what
// the field shows; the menu's restore entry, sent back to the screen, gives
// the value its default through the one road.
void PropertyScreenTest::theDataItemMenuRestoresADefault()
{
    auto dialog = openSpace();
    QVERIFY(dialog);
    QuickMenuRecord seen;
    // The message carries a pointer to the sender's record. It is copied at once, because the
    // record need not outlive the call.
    frame.messages.on(msg::kQuickMenu, [&](quintptr, qintptr l) {
        seen = *reinterpret_cast<const QuickMenuRecord*>(l);
        return qintptr(1);
    });
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* height = control<CQVCtrlEdit>(dialog.get(), 10815);
    // The event is made by hand and sent straight to the field, with the place given both in the
    // field and on the screen.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), height->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(height, &click);
    // The frame outlives this test, so the handler that refers to the local record is replaced by
    // one that refers to nothing.
    frame.messages.on(msg::kQuickMenu, [](quintptr, qintptr) { return qintptr(1); });
    QCOMPARE(seen.databaseId, height->DatabaseId());
    QCOMPARE(seen.source, 1);
    // An element of -1 means the value as a whole, as HEIGHT is not a list.
    QCOMPARE(seen.element, short(-1));
    QCOMPARE(seen.canRestore, 1);
    QCOMPARE(seen.passOnFirst, 2);
    QCOMPARE(seen.label, QString("Height of the space"));
    // The record's two positions across lie one field width apart, so the menu can be placed at
    // either end of the field.
    QCOMPARE(seen.x - seen.leftEndX, height->width());

    // HEIGHT is the user's 10 (the floor's space height is its default).
    QCOMPARE(Modax_GetDataStatus(height->DatabaseId(), -1), 5);
    // The frame would send this back when the user picks the entry; the database ID goes in the
    // second parameter and 1 means it was done.
    QCOMPARE(SendMessage(dialog.get(), msg::kRestoreDefault, 0, qintptr(height->DatabaseId())), qintptr(1));
    // The value is no longer the user's own. What it is instead is read from the model below, so
    // the test does not depend on the default's number.
    QVERIFY(Modax_GetDataStatus(height->DatabaseId(), -1) != 5);
    QCoreApplication::processEvents();
    std::string shown;
    int status = 0;
    int reserved = 0;
    // The shown text is compared with what the model gives for the same keyword type, whatever the
    // default turns out to be.
    Modax_RetrieveStringAndStatus(
        height->DatabaseId(), shown, status, reserved, height->Model().keywordType, true, 2, -1, -1, true, nullptr);
    QCOMPARE(height->text(), QString::fromStdString(shown));
    QVERIFY(spaceValue("HEIGHT") != 10.0f);
    // Closing keeps it.
    dialog->reject();
    // Restoring a default is stored at once like any commit, so closing the screen with reject()
    // does not bring the 10 back.
    QVERIFY(Modax_GetDataStatus(height->DatabaseId(), -1) != 5);
    QVERIFY(spaceValue("HEIGHT") != 10.0f);
}

// A screen asks the frame for its component's missing required values
// before it is built.
void PropertyScreenTest::openingAsksForRequiredValuesFirst()
{
    std::vector<int> asked;
    bool builtFirst = false;
    CQVTabDialog* opening = nullptr;
    EditFunnel().install([](QWidget*, bool) { return true; }, [](bool, bool) {},
        [&](QWidget* parent, int reference, bool) {
            asked.push_back(reference);
            // Notes whether any bound control already existed when the question came. The pointer
            // is null until the dialog is constructed, hence the test on it.
            builtFirst = opening && !opening->BoundControls().empty();
            return parent == opening;
        });
    int tab = 0;
    CQVTabDialog dialog(PropertyScreenOf(kSpace, &tab), tab, nullptr, kSpace);
    opening = &dialog;
    const bool opened = dialog.InitDialog();
    // Removed before the first check, because the handlers refer to local variables and a failing
    // check returns at once.
    EditFunnel().uninstall();
    QVERIFY(opened);
    // Asked once, and for the active space.
    QCOMPARE(asked, std::vector<int>{int(GetActiveBDLReference(kSpace))});
    QVERIFY(!builtFirst);
    QVERIFY(!dialog.BoundControls().empty());
}

// The SYSTEM screen shows the cooling and heating inputs of its type: a
// packaged heat pump its cooling and heating ratios, a unit heater its
// furnace ratio, a packaged multizone both; choosing the type on the first
// page changes the others.
void PropertyScreenTest::systemPagesFollowItsType()
{
    BDLInfoQuery query;
    query.commandName = "SYSTEM";
    QVERIFY(GetBDLInfo(&query, 1));
    const int system = query.commandIndex;
    QVERIFY(TamselCreateObject(system, 0, "Packaged") > 0);
    QVERIFY(SetActiveBDLReference(Modax_GetReferenceIndex(system, 0), 0) != 0);
    int tab = 0;
    CQVTabDialog dialog(PropertyScreenOf(system, &tab), tab, nullptr, system);
    QVERIFY(dialog.InitDialog());
    // Goes to the tab with this caption and returns the labels of its edit fields. The controls
    // are fetched after the change, as the page is built anew for the current type.
    const auto labelsOn = [&](const QString& caption) {
        for (int i = 0; i < dialog.TabCtrl()->count(); ++i)
            if (dialog.TabCtrl()->tabText(i) == caption)
                dialog.TabCtrl()->setCurrentIndex(i);
        QStringList found;
        for (QWidget* w : dialog.BoundControls())
            if (auto* e = qobject_cast<CQVCtrlEdit*>(w))
                found << QString::fromStdString(e->Definition()->labelText);
        return found;
    };
    // The combo box is looked up on each call, since going back to the first page makes new
    // controls. It answers false if there is no such box or the type is not taken.
    const auto chooseType = [&](const char* type) {
        dialog.TabCtrl()->setCurrentIndex(0);
        for (QWidget* w : dialog.BoundControls())
            if (auto* c = qobject_cast<CQVCtrlComboBox*>(w); c && c->Definition()->labelText == "Type:")
                return c->CommitPosition(c->findText(type)) == 1;
        return false;
    };
    struct Case
    {
        const char* type;
        bool coolingRatio;
        bool heatPumpRatio;
        bool furnaceRatio;
    };
    // The types are changed on one open screen, so each row also shows that fields of the type
    // before are gone: PMZS has both heating ratios and VAVS after it has neither.
    for (const Case& c : {Case{"PSZ", true, true, false}, Case{"UHT", false, false, true},
             Case{"PMZS", true, true, true}, Case{"VAVS", false, false, false}}) {
        QVERIFY2(chooseType(c.type), c.type);
        QCOMPARE(labelsOn("Cooling").contains("Cooling EIR:"), c.coolingRatio);
        const QStringList heating = labelsOn("Heating");
        QCOMPARE(heating.contains("Heat Pump EIR:"), c.heatPumpRatio);
        QCOMPARE(heating.contains("Furnace HIR:"), c.furnaceRatio);
    }
}

// A combo box on a zone's parent item: it lists the shells with a new one
// offered, shows the zone's shell, and a choice moves the zone.
void PropertyScreenTest::aParentListMovesTheZoneItShows()
{
    QCOMPARE(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1);
    const int shell = BDX_GetDBComponentID("ShellWiz");
    const int zone = BDX_GetDBComponentID("CustomZone");
    // Two shells are made, so there is one to move the zone to. The zone starts under the first.
    BDObject* ground = BDX_CreateObject(shell, "Ground Floor", nullptr, 0, 1, 1, 0, 0, 0);
    QVERIFY(BDX_CreateObject(shell, "Upper Floors", nullptr, 0, 1, 1, 0, 0, 0));
    BDObject* lobby = BDX_CreateObject(zone, "Lobby", ground, 0, 1, 1, 0, 0, 0);
    QVERIFY(lobby);

    CSKControl definition;
    definition.kind = SK_COMBO;
    definition.id = 901;
    definition.width = 140;
    definition.height = 80;
    // Item 0 of the component is its parent and not one of its properties, so a choice in this
    // list changes where the zone hangs.
    definition.databaseId = corvane::MakeDatabaseID(zone, 0, 3);
    QWidget parent;
    parent.resize(220, 40);
    CQVCtrlComboBox combo;
    QVERIFY(combo.CreateFromDefinition(&parent, &definition, 10, 8, 0, false, true, kBindBDB));
    // The two shells and two entries before them. The entry at index 1 offers a new shell, and the
    // shells follow at 2 and 3.
    QCOMPARE(combo.count(), 4);
    QCOMPARE(combo.itemText(1), QString("- create new ShellWiz -"));
    QCOMPARE(combo.currentText(), QString("Ground Floor"));

    // The signal is sent by hand because activated stands for a choice by the user;
    // setCurrentIndex() would not send it.
    emit combo.activated(3);
    // Asked of the zone itself, so this shows a real move and not just a new text in the box.
    QCOMPARE(lobby->GetParent()->GetName(), std::string("Upper Floors"));
    QCOMPARE(combo.currentText(), QString("Upper Floors"));
    BDX_CloseCorvane();
}

// Makes the QApplication that widgets need and then runs the slots. The class is declared in a
// source file, so its generated moc code has to be included below.
QTEST_MAIN(PropertyScreenTest)
#include "PropertyScreenTest.moc"
