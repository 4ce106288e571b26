// The main frame on the offscreen platform: its commands, menus and bars,
// the interface modes and modules, its messages, and its picture.
#include "talvane/shell/MainFrame.h"
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "platform/corvane32/Corvane32.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/shell/DisplayPreferences.h"
#include "talvane/shell/FrameCommands.h"
#include "talvane/shell/FrameDefinitions.h"
#include "talvane/shell/NavBar.h"
#include "talvane/shell/PlaceholderViews.h"
#include "talvane/shell/QV2App.h"
#include "talvane/shell/ShellBitmaps.h"
#include "talvane/uikit/BitmapResources.h"
#include "talvane/uikit/ButtonAction.h"
#include "talvane/uikit/PrintPage.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/workspace/TreeViewProject.h"
#include "talvane/workspace/ViewActionButtons.h"
#include "talvane/workspace/ViewMainTab.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace talvane::shell;

namespace {

// The source directory comes from the build as a string literal and is joined to the rest of the
// path at compile time, so the picture test reads, and on request rewrites, the image in the
// source tree itself.
const char* const kGoldenImage = TALVANE_SOURCE_DIR "/talvane/tests/data/MainFrame1280x1024.png";

// Filled by the handler that initTestCase installs and emptied by init before each test. A test
// that checks several messages in turn clears it between them, so that index 0 is the box of the
// latest message.
std::vector<MessageBoxRequest> g_boxes;

// Every menu's item texts in order, "-" for a separator and "Title>" for a
// submenu followed by its items and "<".
QStringList menuItems(const QMenu* menu)
{
    // A submenu is flattened by recursion between its title and "<". The VOZI submenu, for
    // example, becomes "&VOZI Analysis>", its three items, then "<", so nesting can be compared as
    // a plain list.
    QStringList items;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            items << "-";
        else if (action->menu()) {
            items << action->text() + ">";
            items << menuItems(action->menu());
            items << "<";
        } else
            items << action->text();
    }
    return items;
}

// An action whose data is missing or not a number yields 0, so 0 stands for "no command".
// everyCommandHasExactlyOneAction relies on this to find actions without a number.
int commandOf(const QAction* action)
{
    bool ok = false;
    const int id = action->data().toInt(&ok);
    return ok ? id : 0;
}

int projectInteger(long id)
{
    // The call fills value through the pointer. Starting from -1 keeps a read that leaves it
    // untouched from looking like a stored mode or module 0.
    int value = -1;
    BDX_SetDataInteger(id, &value, 0, 0, -1, nullptr, 0);
    return value;
}

// The project document as far as the frame sees it.
class TestDocument : public ProjectDocument
{
public:
    std::string GetPathName() const override { return m_path; }
    void SetPathName(const std::string& path, bool) override { m_path = path; }
    // The flag is a plain bool that changes only through SetModifiedFlag, so a test can clear it,
    // act on the frame, and see whether the frame marked the project as changed.
    bool IsModified() const override { return m_modified; }
    void SetModifiedFlag(bool modified) override { m_modified = modified; }
    // Answering true without asking lets the frame go on at once; no test has to deal with a save
    // prompt.
    bool SaveModifiedPrompt(bool) override { return true; }

private:
    std::string m_path;
    bool m_modified = false;
};

// A tab window that records the window messages it is sent or posted.
class RecordingPage : public QWidget
{
public:
    using QWidget::QWidget;
    // Message numbers in order of arrival, repeats included; the print test filters them down to
    // the print orders.
    std::vector<unsigned> received;

protected:
    // Window messages travel as Qt events, so they are caught here, ahead of the normal dispatch.
    // The result 1 and the return of true mark them as handled; other events go on to QWidget so
    // that painting, layout and focus keep working.
    bool event(QEvent* event) override
    {
        if (talvane::WindowMessage* message = talvane::WindowMessage::from(event)) {
            received.push_back(message->message());
            message->setResult(1);
            return true;
        }
        return QWidget::event(event);
    }
};

// By default a failing QCOMPARE returns only from the function it stands in. A failed write is
// therefore recorded as a failure of the running test, but the test itself goes on after the call.
void setProjectInteger(long id, int value) { QCOMPARE(BDX_SetBDData(id, 0, &value, 0, -1, 7, 0, 1, nullptr), 1); }

} // namespace

// Qt Test runs the private slots in the order they are declared, with init and cleanup around each
// test. The frame is new for each test; the document, the open project database and the message
// box handler are shared by all of them, so a test must put back what init does not reset.
class MainFrameTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menusFollowTheMenuTable();
    void acceleratorsReachTheirCommands();
    void everyCommandHasExactlyOneAction();
    void commandsOfLaterWindowsAreDisabled();
    void modeCommandsCheckAndDisable();
    void paletteHoldsTheTwentyOneColours();
    void barsStartWithTheProjectTabs();
    void statusTextFallsBackToTheIdleText();
    void activeModuleButtonIsDisabledAndAnotherSwitches();
    void storedModeAndModuleRebuildOnlyWhenForced();
    void modeSwitchRestoresTheInputBarsLeftVisible();
    void resultsTreesTakeTheHeightTheActionPaneLeaves();
    void explicitModeIsStoredAsViewState();
    void projectTabFollowsTheEnforcedInterfaceMode();
    void statusBarTextNeedsTheFrameAsMainWindow();
    void returnToInputModeButton();
    void complianceMessagesWithoutRuleSet();
    void wizardMessageWithoutWizardSaysSo();
    void aboutCommandShowsTheAboutBox();
    void untabbedMainViewIsTheBlankView();
    void activeComponentActivatesTheSelectedTab();
    void printCommandsGoToTheSelectedTabThatPrints();
    void printSetupIsWherePrintJobsStart();
    void undoAndCutWorkOnTheFocusedField();
    void mainWindowPicture();

private:
    std::unique_ptr<CMainFrame> makeFrame();

    std::unique_ptr<CMainFrame> m_frame;
    // Held as a member so that the handler stays installed for the whole run and not just during
    // initTestCase.
    std::unique_ptr<talvane::common::ScopedMessageBoxHandler> m_boxes;
    // Frames are given the address of this document. cleanup drops m_frame after each test, so no
    // frame is left when the members are destroyed.
    TestDocument m_document;
};

void MainFrameTest::initTestCase()
{
    // Each request is recorded and answered with OK, so a message box does not hold up the run
    // waiting for a person.
    m_boxes = std::make_unique<talvane::common::ScopedMessageBoxHandler>([](const MessageBoxRequest& r) {
        g_boxes.push_back(r);
        return reply::kOk;
    });
    // Style, font and text metrics are fixed before the first frame exists, because the golden
    // picture and the caption widths depend on them.
    QApplication::setStyle("Fusion");
    QApplication::setFont(QFont("DejaVu Sans", 9));
    talvane::SetScreenTextMetrics({7, 16});
    RegisterShellBitmaps();
    // The first frame loads the definitions (none are installed beside the
    // test); the project's database is opened after it.
    makeFrame();
    QCOMPARE(LoadUIStrings(TALVANE_SOURCE_DIR "/talvane/tests/data/frame/UIStrings.txt"), 1);
    QVERIFY(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0));
    std::string misses;
    LoadCorvaneIDs(misses);
    QVERIFY(GlobalIDs().corvane.Project > 0);
    // The project object has to exist before the first init, which writes two of its properties
    // and fails if a write is refused.
    QVERIFY(BDX_CreateObject(GlobalIDs().corvane.Project, "Project 1", nullptr, 0, 0, 0, 0, 0, 0));
    // storedModeAndModuleRebuildOnlyWhenForced expects this same path as the run list path of the
    // results trees.
    m_document.SetPathName("/tmp/Project 1.qv2", false);
}

// Returns null when OnCreate reports an error with a non-zero result. The document is attached
// only after a successful creation. Switches such as SetDataWindowInUse must be set before the
// call, since they decide which parts the new frame gets.
std::unique_ptr<CMainFrame> MainFrameTest::makeFrame()
{
    auto frame = std::make_unique<CMainFrame>();
    if (frame->OnCreate() != 0)
        return nullptr;
    frame->SetDocument(&m_document);
    return frame;
}

void MainFrameTest::init()
{
    // Mode and module live outside the frame, in the interface state and in the project, so a new
    // frame alone would not start afresh. Without these resets a module 3 stored by one test would
    // be the starting module of the next. They come before makeFrame so that the frame starts from
    // them.
    ResetInterfaceState();
    setProjectInteger(GlobalIDs().corvane.Project_ActiveMode, 0);
    setProjectInteger(GlobalIDs().corvane.Project_InputModule, 0);
    m_document.SetModifiedFlag(false);
    g_boxes.clear();
    m_frame = makeFrame();
    QVERIFY(m_frame);
}

// Qt Test calls this after a failed test too, so the old frame is gone before the next init resets
// the shared state and builds a new one.
void MainFrameTest::cleanup() { m_frame.reset(); }

void MainFrameTest::menusFollowTheMenuTable()
{
    QStringList titles;
    std::map<QString, QStringList> items;
    // The lists are filed under the title text with its ampersand, so the lookups below must spell
    // it the same way, for example "&File".
    for (QAction* action : m_frame->menuBar()->actions()) {
        titles << action->text();
        items[action->text()] = menuItems(action->menu());
    }
    QCOMPARE(titles, (QStringList{"&File", "&Edit", "&View", "&Mode", "&Tools", "&Help"}));
    QCOMPARE(items["&File"],
        (QStringList{"&New", "&Open...", "&Save", "Save &As...", "-", "&Import File...", "-", "&Print...",
            "Print Pre&view", "P&rint Setup...", "-", "Recent File", "-", "E&xit"}));
    QCOMPARE(items["&Edit"], (QStringList{"&Undo", "-", "Cu&t", "&Copy", "&Paste"}));
    QCOMPARE(items["&View"],
        (QStringList{"Project &Input Mode", "Results &Output Mode", "-", "&Toolbar", "&Status Bar", "&Navigation Bar",
            "Project &Tree", "Reports &Action Window", "&Reports Tree", "Inp&ut Report Bar"}));
    QCOMPARE(items["&Mode"], (QStringList{"Mode &Help", "-", "&Wizard Data Edit", "&Detailed Data Edit"}));
    // The Tools menu is checked only at its two ends and around its submenu; items elsewhere can
    // change without failing this test.
    const QStringList& tools = items["&Tools"];
    QCOMPARE(tools.first(), QString("Schematic Design &Wizard"));
    QCOMPARE(tools.last(), QString("Reinit &Air System Diagrams"));
    // menuItems adds the ">" to a submenu's title, so it belongs to the search text. The index
    // must be above 0 because the next check starts one item earlier; a missing submenu gives -1
    // and stops here.
    const qsizetype vozi = tools.indexOf("&VOZI Analysis>");
    QVERIFY(vozi > 0);
    // Six entries are taken: the item before the submenu, its title, its three items and the
    // closing "<".
    QCOMPARE(tools.mid(vozi - 1, 6),
        (QStringList{"B&atch Processing...", "&VOZI Analysis>", "VOZI Processing...", "Install Side Daylighting",
            "Install Top Daylighting", "<"}));
    QCOMPARE(items["&Help"],
        (QStringList{"&Content and Index", "&Wizard Help", "-", "Talvane on the &Web", "&Partner Web Site", "-",
            "&About Talvane..."}));
}

void MainFrameTest::acceleratorsReachTheirCommands()
{
    const std::pair<const char*, int> keys[] = {
        {"Ctrl+N", cmd::kFileNew},
        {"Ctrl+O", cmd::kFileOpen},
        {"Ctrl+S", cmd::kFileSave},
        {"Ctrl+P", cmd::kFilePrint},
        {"Ctrl+Z", cmd::kEditUndo},
        {"Alt+Backspace", cmd::kEditUndo},
        {"Ctrl+X", cmd::kEditCut},
        {"Shift+Del", cmd::kEditCut},
        {"Ctrl+C", cmd::kEditCopy},
        {"Ctrl+Ins", cmd::kEditCopy},
        {"Ctrl+V", cmd::kEditPaste},
        {"Shift+Ins", cmd::kEditPaste},
        {"F1", cmd::kHelp},
        {"F6", cmd::kNextPane},
        {"Shift+F6", cmd::kPrevPane},
    };
    // Each key maps to a list of commands, so a key claimed by two actions shows as two entries
    // and fails, where a plain map would keep just the last one. Qt treats such a shared shortcut
    // as ambiguous.
    std::map<QString, std::vector<int>> owners;
    for (QAction* action : m_frame->actions())
        for (const QKeySequence& key : action->shortcuts())
            owners[key.toString()].push_back(commandOf(action));
    // The list must hold exactly the one expected command. A key that no action owns yields an
    // empty list and fails as well.
    for (const auto& [key, id] : keys)
        QVERIFY2(owners[key] == std::vector<int>{id}, key);
    // The fifteen keys of the table are distinct and each was found above, so an equal size means
    // that the frame has no further shortcuts.
    QCOMPARE(owners.size(), std::size(keys));
}

void MainFrameTest::everyCommandHasExactlyOneAction()
{
    std::map<int, int> count;
    // Actions without a command number are counted under 0, which the last check of this test
    // requires to stay empty.
    for (QAction* action : m_frame->actions())
        ++count[commandOf(action)];
    for (const FrameCommand& c : FrameCommandTable())
        QVERIFY2(count[c.id] == 1, qPrintable(QString::number(c.id)));
    // The table's own IDs, the module commands and the developer crash tests.
    for (int id : {1123, 32772, 32774, 32775, 32783, 32788, 33054, 32981, 32990, 32773, 57600, 57601, 57664, 32795,
             32874, 32875, 32876, 32904, 33066})
        QVERIFY2(count[id] == 1, qPrintable(QString::number(id)));
#ifdef NDEBUG
    // The crash test commands exist once each in a debug build and not at all when NDEBUG is
    // defined, so the expected count follows the build type.
    constexpr int kCrashTests = 0;
#else
    constexpr int kCrashTests = 1;
#endif
    for (int id = cmd::kCrashTestFirst; id <= cmd::kCrashTestLast; ++id)
        QCOMPARE(count[id], kCrashTests);
    QCOMPARE(count[0], 0);
}

void MainFrameTest::commandsOfLaterWindowsAreDisabled()
{
    // Present with their prompts, disabled, and saying so.
    for (int id : {cmd::kSchematicDesignWizard, cmd::kBatchProcessing, cmd::kViewErrorListing}) {
        QAction* action = m_frame->Command(id);
        QVERIFY(action);
        QVERIFY(!action->isEnabled());
        QVERIFY(action->toolTip().endsWith("(not available yet)"));
    }
    // Modules are counted from zero, so 5 is the last of the six. The status bar gets the full
    // sentence and the tool tip just the module's name.
    QCOMPARE(m_frame->Command(cmd::kModuleFirst + 5)->statusTip(), QString("Navigate to the Utility module"));
    QCOMPARE(m_frame->Command(cmd::kModuleFirst + 5)->toolTip(), QString("Utility"));
    // The project commands stay disabled even where their rule would allow them.
    m_frame->UpdateCommandUI();
    QVERIFY(!m_frame->Command(cmd::kLifeCycleCosting)->isEnabled());
}

void MainFrameTest::modeCommandsCheckAndDisable()
{
    QAction* input = m_frame->Command(cmd::kProjectInputMode);
    QAction* results = m_frame->Command(cmd::kResultsOutputMode);
    struct Expected
    {
        bool inputEnabled, inputChecked, resultsEnabled, resultsChecked;
    };
    // One call checks both commands together, because they change as a pair: the command of the
    // current mode is checked and disabled, the other one is unchecked and enabled.
    const auto check = [&](Expected e) {
        QCOMPARE(input->isEnabled(), e.inputEnabled);
        QCOMPARE(input->isChecked(), e.inputChecked);
        QCOMPARE(results->isEnabled(), e.resultsEnabled);
        QCOMPARE(results->isChecked(), e.resultsChecked);
    };
    // init stored mode 0, so the frame starts in input mode and the input command is the greyed
    // one.
    check({false, true, true, false});
    // Triggering the action takes the same route as a menu click; the states are then read without
    // a call to UpdateCommandUI, so the switch itself must refresh them.
    results->trigger();
    QCOMPARE(InterfaceMode(), 1);
    check({true, false, false, true});
    // The bar commands follow the mode.
    QVERIFY(!m_frame->Command(cmd::kViewProjectTabs)->isEnabled());
    QVERIFY(m_frame->Command(cmd::kViewResultsTrees)->isEnabled());
    QVERIFY(!m_frame->Command(cmd::kViewDataWindow)->isEnabled());
    input->trigger();
    QCOMPARE(InterfaceMode(), 0);
    check({false, true, true, false});
    QVERIFY(m_frame->Command(cmd::kViewNavigationBar)->isEnabled());
    QVERIFY(!m_frame->Command(cmd::kViewResultsActions)->isEnabled());
}

void MainFrameTest::paletteHoldsTheTwentyOneColours()
{
    // Colours are compared position by position. The grey 204, 204, 204 stands at both the seventh
    // and the thirteenth place, so the list must not be sorted or freed of duplicates.
    const std::vector<QColor> expected = {{255, 255, 255}, {0, 0, 0}, {153, 153, 255}, {204, 204, 255}, {255, 255, 204},
        {204, 255, 255}, {204, 204, 204}, {230, 230, 230}, {230, 230, 204}, {255, 255, 0}, {102, 102, 0}, {0, 204, 0},
        {204, 204, 204}, {153, 51, 255}, {255, 102, 255}, {255, 153, 0}, {153, 0, 0}, {255, 0, 0}, {0, 255, 255},
        {51, 153, 255}, {0, 0, 255}};
    QCOMPARE(ApplicationPalette(), expected);
    QCOMPARE(m_frame->RealizePalette(), 0);
}

void MainFrameTest::barsStartWithTheProjectTabs()
{
    QCOMPARE(m_frame->ProjectTabsBar()->windowTitle(), QString("Project Tabs"));
    QCOMPARE(talvane::GetControlId(m_frame->ProjectTabsBar()), 32874);
    // isHidden is asked because the frame is not shown in this test: isVisible would be false for
    // each bar, while isHidden tells which bars were hidden explicitly.
    QVERIFY(!m_frame->ProjectTabsBar()->isHidden());
    QCOMPARE(m_frame->dockWidgetArea(m_frame->ProjectTabsBar()), Qt::LeftDockWidgetArea);
    QCOMPARE(m_frame->ProjectTabs()->count(), 2);
    QCOMPARE(m_frame->ProjectTabs()->tabText(0), QString("Actions"));
    QCOMPARE(m_frame->ProjectTabs()->tabText(1), QString("Project"));
    QCOMPARE(m_frame->ProjectTabs()->currentWidget(), static_cast<QWidget*>(m_frame->ActionButtons()));
    QCOMPARE(m_frame->ProjectTabsBar()->widget()->sizeHint(), QSize(220, 200));

    QCOMPARE(m_frame->ResultsActionsBar()->windowTitle(), QString("Results Actions"));
    QCOMPARE(talvane::GetControlId(m_frame->ResultsActionsBar()), 32904);
    QVERIFY(m_frame->ResultsActionsBar()->isHidden());
    QCOMPARE(m_frame->ResultsActionsBar()->widget()->sizeHint(), QSize(220, 96));
    QCOMPARE(m_frame->ResultsTreesBar()->windowTitle(), QString("Results Trees"));
    QCOMPARE(talvane::GetControlId(m_frame->ResultsTreesBar()), 32876);
    QVERIFY(m_frame->ResultsTreesBar()->isHidden());
    // A frame made while the data window switch is off has no such bar at all, so the accessor
    // gives null and not a hidden bar.
    QVERIFY(!m_frame->DataWindowBar());

    // The data window joins frames made while its switch is on.
    SetDataWindowInUse(true);
    // The switch is on only while this second frame is made and goes off straight after, so frames
    // of later tests are built without the data window. The bar stays in this frame although the
    // switch is off again.
    auto frame = makeFrame();
    SetDataWindowInUse(false);
    QVERIFY(frame->DataWindowBar());
    QCOMPARE(frame->DataWindowBar()->windowTitle(), QString("Data Window"));
    QCOMPARE(frame->dockWidgetArea(frame->DataWindowBar()), Qt::BottomDockWidgetArea);
    QCOMPARE(frame->DataWindowBar()->widget()->sizeHint(), QSize(220, 100));
    QVERIFY(frame->Command(cmd::kViewDataWindow)->isEnabled());

    // The navigation bar and the main tool bar in their order.
    QCOMPARE(talvane::GetControlId(m_frame->NavigationBar()), 32795);
    // The tool bar is turned into one line of command numbers with "|" for separators, so order
    // and grouping are checked in a single comparison.
    QStringList buttons;
    for (QAction* action : m_frame->MainToolBar()->actions())
        buttons << (action->isSeparator() ? QString("|") : QString::number(commandOf(action)));
    QCOMPARE(buttons.join(' '),
        QString("57600 57601 57603 | 57635 57634 57637 | 57607 | 57667 57664 | 32771 33036 "
                "33051 | 32774 32773 33052 33037 | 32772 32775"));
}

void MainFrameTest::statusTextFallsBackToTheIdleText()
{
    m_frame->SetStatusText("Reading");
    QCOMPARE(m_frame->StatusText(), QString("Reading"));
    m_frame->SetStatusText(nullptr);
    QCOMPARE(m_frame->StatusText(), QString("Idle"));
    m_frame->SetStatusText("Reading");
    // "Reading" is set again just before this, since otherwise the idle text left by the null case
    // would let the empty case pass without doing anything.
    m_frame->SetStatusText("");
    QCOMPARE(m_frame->StatusText(), QString("Idle"));
    // The same through the frame's message.
    talvane::SendMessage(m_frame.get(), talvane::msg::kSetStatusText, 0, reinterpret_cast<qintptr>("Saving"));
    QCOMPARE(m_frame->StatusText(), QString("Saving"));
}

void MainFrameTest::activeModuleButtonIsDisabledAndAnotherSwitches()
{
    // Each module k owns a pair of images, an even number for the active face and the next odd one
    // for the normal face; module 3 has 306 and 307. Module 0 is the active one after init, so
    // only its button is disabled.
    for (int k = 0; k < 6; ++k) {
        QVERIFY(m_frame->NavigationButton(k));
        // In the UI strings "&&" stands for one literal ampersand, so it is reduced to "&" before
        // the comparison with the button's text.
        QCOMPARE(m_frame->NavigationButton(k)->text(), QString::fromUtf8(GetUIString(0, k)).replace("&&", "&"));
        QCOMPARE(m_frame->NavigationButton(k)->ActiveImageID(), 300 + 2 * k);
        QCOMPARE(m_frame->NavigationButton(k)->NormalImageID(), 301 + 2 * k);
        QCOMPARE(m_frame->NavigationButton(k)->isEnabled(), k != 0);
        // At least 120 wide, and every caption in the active button's bold
        // face fits with room on both sides.
        CNavButton* button = m_frame->NavigationButton(k);
        QVERIFY(button->width() >= 120);
        // The active face is bold and therefore wider than the normal one, so the room is measured
        // with the bold font even for buttons that are not active now. Otherwise a caption could
        // fit until its module is chosen.
        QFont bold = button->font();
        bold.setWeight(QFont::Weight(kNavActiveWeight));
        const int caption = QFontMetrics(bold).horizontalAdvance(button->text());
        QVERIFY2(caption + 2 * kNavCaptionMargin <= button->width(),
            qPrintable(QString("%1: %2 of %3").arg(button->text()).arg(caption).arg(button->width())));
    }
    // The old view is remembered so that the check after the click can tell a real replacement
    // from a view that was merely updated.
    QWidget* before = m_frame->centralWidget();
    QTest::mouseClick(m_frame->NavigationButton(3), Qt::LeftButton);
    QCOMPARE(ActiveModule(), 3);
    QVERIFY(m_frame->centralWidget() != before);
    // Each module shows its own tab view.
    QVERIFY(qobject_cast<CViewMainTab*>(m_frame->centralWidget()));
    QCOMPARE(qobject_cast<CViewMainTab*>(m_frame->centralWidget())->Module(), 3);
    QCOMPARE(talvane::GetControlId(m_frame->centralWidget()), kFirstPaneId);
    QCOMPARE(m_frame->ProjectTree()->LoadedModule(), 3);
    for (int k = 0; k < 6; ++k)
        QCOMPARE(m_frame->NavigationButton(k)->isEnabled(), k != 3);
    // A click on the disabled button changes nothing.
    before = m_frame->centralWidget();
    QTest::mouseClick(m_frame->NavigationButton(3), Qt::LeftButton);
    QCOMPARE(m_frame->centralWidget(), before);
    // The module chosen by the person is kept in the project.
    QCOMPARE(projectInteger(GlobalIDs().corvane.Project_InputModule), 3);
    // The old view goes once the new one is active.
    QPointer<QWidget> old = before;
    m_frame->Command(cmd::kModuleFirst + 1)->trigger();
    // No event loop runs here, so objects waiting in deleteLater would stay alive; this delivers
    // just their pending deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old.isNull());
}

void MainFrameTest::storedModeAndModuleRebuildOnlyWhenForced()
{
    // The project is given the same module 2 as the running frame, so stored and current state
    // agree and the next call has no reason of its own to rebuild.
    m_frame->SetActiveModule(2, true);
    m_document.SetModifiedFlag(false);
    setProjectInteger(GlobalIDs().corvane.Project_InputModule, 2);
    QWidget* view = m_frame->centralWidget();

    // A -1 for mode or module means "take the stored one". With nothing different and no force,
    // the very same view object must remain.
    m_frame->SetInterfaceMode(-1, -1, false);
    QCOMPARE(m_frame->centralWidget(), view);
    QVERIFY(!m_document.IsModified());
    QCOMPARE(ActiveModule(), 2);
    QVERIFY(!SwitchingViews());

    // With force the view is built anew although mode and module stay the same, and the document
    // still does not count as modified.
    m_frame->SetInterfaceMode(-1, -1, true);
    QVERIFY(m_frame->centralWidget() != view);
    QCOMPARE(ActiveModule(), 2);
    QVERIFY(!m_document.IsModified());

    // A stored results mode differs from the current one: the switch happens
    // without being forced, and nothing is written.
    setProjectInteger(GlobalIDs().corvane.Project_ActiveMode, 1);
    m_frame->SetInterfaceMode(-1, -1, false);
    QCOMPARE(InterfaceMode(), 1);
    QVERIFY(qobject_cast<CResultsView*>(m_frame->centralWidget()));
    QCOMPARE(talvane::GetControlId(m_frame->centralWidget()), kFirstPaneId);
    QVERIFY(!m_document.IsModified());
    QCOMPARE(m_frame->RunsTree()->RunListPath(), QString("/tmp/Project 1.qv2"));

    // Numbers a project should not hold: another mode is results mode, a
    // module outside the six the first module.
    setProjectInteger(GlobalIDs().corvane.Project_ActiveMode, 7);
    m_frame->SetInterfaceMode(-1, -1, true);
    QCOMPARE(InterfaceMode(), 1);
    // Mode 0 differs from the current results mode, so the switch needs no force, and the module 9
    // read along with it falls back to 0.
    setProjectInteger(GlobalIDs().corvane.Project_ActiveMode, 0);
    setProjectInteger(GlobalIDs().corvane.Project_InputModule, 9);
    m_frame->SetInterfaceMode(-1, -1, false);
    QCOMPARE(InterfaceMode(), 0);
    QCOMPARE(ActiveModule(), 0);
    QVERIFY(qobject_cast<CViewMainTab*>(m_frame->centralWidget()));
}

void MainFrameTest::modeSwitchRestoresTheInputBarsLeftVisible()
{
    auto* navBar = static_cast<QToolBar*>(m_frame->NavigationBar());
    // Until the first switch every bar counts as visible.
    m_frame->ProjectTabsBar()->hide();
    // The tabs bar is hidden at this moment, but the first switch does not take note of that, so
    // the return to input mode shows it again.
    m_frame->SetInterfaceMode(1, -1, true);
    m_frame->SetInterfaceMode(0, -1, true);
    QVERIFY(!m_frame->ProjectTabsBar()->isHidden());

    // Which bars were left visible is remembered outside the frame, so the state is reset together
    // with making a new frame. The old navigation bar goes with the old frame, hence the pointer
    // is fetched again.
    ResetInterfaceState();
    m_frame = makeFrame();
    navBar = static_cast<QToolBar*>(m_frame->NavigationBar());
    // This call uses up the first switch, the one that counts every bar as visible. From here on
    // the hiding of the tabs bar is noticed when the mode changes.
    m_frame->SetInterfaceMode(0, -1, true);
    m_frame->ProjectTabsBar()->hide();
    m_frame->SetInterfaceMode(1, -1, true);
    QVERIFY(navBar->isHidden());
    QVERIFY(m_frame->ProjectTabsBar()->isHidden());
    // The first switch counts every bar as visible: both results bars show.
    QVERIFY(!m_frame->ResultsTreesBar()->isHidden());
    QVERIFY(!m_frame->ResultsActionsBar()->isHidden());
    // Hidden in results mode so that the last part of the test can show that each mode remembers
    // its own bars separately.
    m_frame->ResultsActionsBar()->hide();

    m_frame->SetInterfaceMode(0, -1, true);
    // The navigation bar was visible when input mode was left and comes back; the tabs bar was
    // hidden then and stays hidden. The results bars go in either case.
    QVERIFY(!navBar->isHidden());
    QVERIFY(m_frame->ProjectTabsBar()->isHidden());
    QVERIFY(m_frame->ResultsTreesBar()->isHidden());
    QVERIFY(m_frame->ResultsActionsBar()->isHidden());
    QVERIFY(m_frame->ResultsActions()->IsButtonEnabled(kActionButtonInputMode));

    // Results mode again: only the bar left visible there comes back.
    m_frame->SetInterfaceMode(1, -1, true);
    QVERIFY(!m_frame->ResultsTreesBar()->isHidden());
    QVERIFY(m_frame->ResultsActionsBar()->isHidden());
}

void MainFrameTest::explicitModeIsStoredAsViewState()
{
    const long activeMode = GlobalIDs().corvane.Project_ActiveMode;
    // View state: stored for the next save, but nobody changed the project.
    m_document.SetModifiedFlag(false);
    // An explicit mode, unlike -1, is written to the project, yet the document's modified flag
    // must stay clear.
    m_frame->SetInterfaceMode(1, -1, true);
    QCOMPARE(projectInteger(activeMode), 1);
    QVERIFY(!m_document.IsModified());

    m_document.SetModifiedFlag(false);
    // The project now says 0 while the frame is in mode 1, so the call with -1 has to follow the
    // stored value and leave it as it is.
    setProjectInteger(activeMode, 0);
    m_frame->SetInterfaceMode(-1, -1, true);
    QCOMPARE(InterfaceMode(), 0);
    QCOMPARE(projectInteger(activeMode), 0);
    QVERIFY(!m_document.IsModified());

    // An explicit module is stored too; the stored one is only read.
    m_frame->SetInterfaceMode(0, 4, true);
    QCOMPARE(projectInteger(GlobalIDs().corvane.Project_InputModule), 4);
    QVERIFY(!m_document.IsModified());
}

void MainFrameTest::projectTabFollowsTheEnforcedInterfaceMode()
{
    const long interfaceMode = GlobalIDs().corvane.Project_InterfaceMode;
    QWidget* buttons = m_frame->ActionButtons();
    QWidget* tree = m_frame->ProjectTree();
    QTabWidget* tabs = m_frame->ProjectTabs();
    struct Case
    {
        bool enforce;
        int projectMode;
        QWidget* expected;
    };
    // The action buttons come up only when the interface mode is enforced and the project's mode
    // is 0. Dropping the enforcement or storing mode 1 leads to the tree.
    for (const Case& c : {Case{true, 0, buttons}, Case{false, 0, tree}, Case{true, 1, tree}}) {
        SetEnforceInterfaceMode(c.enforce ? 1 : 0);
        setProjectInteger(interfaceMode, c.projectMode);
        // Each case starts on the other tab, index 0 being the buttons and 1 the tree, so it
        // passes only if ActivateProjectTab really switches.
        tabs->setCurrentIndex(c.expected == tree ? 0 : 1);
        m_frame->ActivateProjectTab(nullptr);
        QCOMPARE(tabs->currentWidget(), c.expected);
    }
    // A named class picks its tab directly. The case before left enforcement on with mode 1, which
    // leads to the tree, so the buttons chosen next show that the class wins over the rule.
    m_frame->ActivateProjectTab(&CTreeViewProject::staticMetaObject);
    QCOMPARE(tabs->currentWidget(), tree);
    m_frame->ActivateProjectTab(&CViewActionButtons::staticMetaObject);
    QCOMPARE(tabs->currentWidget(), buttons);
    // init does not write the project's interface mode, so the test itself leaves both settings at
    // fixed values for the tests that follow.
    SetEnforceInterfaceMode(1);
    setProjectInteger(interfaceMode, 0);
}

void MainFrameTest::statusBarTextNeedsTheFrameAsMainWindow()
{
    // SetStatusBarText looks for the frame through the current main window, so the frame has to be
    // registered as that for the time of this test.
    ScopedMainWindow frameIsMain(m_frame.get());
    QCOMPARE(SetStatusBarText("Simulating"), 1);
    QCOMPARE(m_frame->StatusText(), QString("Simulating"));
    QCOMPARE(SetStatusBarText(nullptr), 1);
    QCOMPARE(m_frame->StatusText(), QString("Idle"));
    {
        // While the dialog stands in as the main window the call returns 0 and the frame's text
        // stays as it was. The inner guard ends with this block, and the frame is the main window
        // again for the last two checks.
        QDialog progress;
        progress.setWindowModality(Qt::ApplicationModal);
        progress.show();
        ScopedMainWindow progressIsMain(&progress);
        QCOMPARE(SetStatusBarText("Reading"), 0);
        QCOMPARE(m_frame->StatusText(), QString("Idle"));
    }
    QCOMPARE(SetStatusBarText("Reading"), 1);
    QCOMPARE(m_frame->StatusText(), QString("Reading"));
}

void MainFrameTest::returnToInputModeButton()
{
    // The results actions' button, clicked, brings the input back.
    m_frame->SetInterfaceMode(1, -1, true);
    CButtonAction* button = m_frame->ResultsActions()->Button();
    QVERIFY(button && button->isEnabled());
    QCOMPARE(button->GetCaption(), QString("Return to Project Input Mode"));
    // Asks for the bitmap by its number, which shows that it can be loaded and that the button is
    // not left without its picture.
    QVERIFY(!talvane::LoadTransparentBitmapResource(CResultsActionBar::kReturnNormalBitmap).isNull());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(InterfaceMode(), 0);
    QVERIFY(m_frame->ResultsActions()->IsButtonEnabled(kActionButtonInputMode));
    m_frame->SetInterfaceMode(1, -1, true);
    // The same return is made by command this time, so button and command are both shown to end in
    // input mode with the input mode button enabled.
    m_frame->Command(cmd::kReturnToInputMode)->trigger();
    QCOMPARE(InterfaceMode(), 0);
    QVERIFY(m_frame->ResultsActions()->IsButtonEnabled(kActionButtonInputMode));
    QVERIFY(qobject_cast<CViewMainTab*>(m_frame->centralWidget()));
    // Without the action buttons there is nothing to enable.
    SetActionButtonsInUse(false);
    // As with the data window, the switch counts while the frame is made. This frame has no
    // buttons pane, so enabling a button reports false and the project tabs hold one page in place
    // of two.
    auto frame = makeFrame();
    SetActionButtonsInUse(true);
    QVERIFY(!frame->ActionButtons());
    QVERIFY(!frame->EnableActionButton(kActionButtonInputMode, false));
    QCOMPARE(frame->ProjectTabs()->count(), 1);
}

void MainFrameTest::complianceMessagesWithoutRuleSet()
{
    // The button is disabled first, as it would be after a click, so that the later check proves
    // that handling the message enabled it again.
    m_frame->EnableActionButton(kActionButtonCompliance, false);
    QCOMPARE(talvane::SendMessage(m_frame.get(), talvane::msg::kPerformCompliance), qintptr(1));
    QCOMPARE(g_boxes.size(), std::size_t(1));
    QCOMPARE(g_boxes[0].text, std::string("No compliance rule set"));
    QCOMPARE(g_boxes[0].caption, std::string("Talvane"));
    QVERIFY(m_frame->ActionButtons()->IsButtonEnabled(kActionButtonCompliance));

    for (unsigned message : {talvane::msg::kShowComplianceReport, talvane::msg::kShowComplianceReportAlt}) {
        // Cleared for each message, so a size of 1 means that this very message brought up one
        // box.
        g_boxes.clear();
        QCOMPARE(talvane::SendMessage(m_frame.get(), message), qintptr(1));
        QCOMPARE(g_boxes.size(), std::size_t(1));
        QCOMPARE(g_boxes[0].text, std::string("No compliance report"));
        QVERIFY(m_frame->ActionButtons()->IsButtonEnabled(kActionButtonComplianceReport));
    }
    // A command with the same number as a message stays a command.
    g_boxes.clear();
    // The message is not handled as a command: the result is 0, the module stays at 0 and no box
    // appears.
    QCOMPARE(talvane::SendMessage(m_frame.get(), talvane::msg::kBDLDataChanged), qintptr(0));
    QCOMPARE(ActiveModule(), 0);
    QVERIFY(g_boxes.empty());
}

void MainFrameTest::wizardMessageWithoutWizardSaysSo()
{
    // The simulate button goes to the frame's Perform Simulation, which finds
    // no project document to simulate, says so and enables the button again.
    CViewActionButtons* buttons = m_frame->ActionButtons();
    buttons->OnButtonClicked(talvane::workspace::kButtonSimulate);
    // The button is disabled at once, but the work it starts is only posted; processEvents
    // delivers it, and the frame then enables the button again.
    QVERIFY(!buttons->IsButtonEnabled(talvane::workspace::kButtonSimulate));
    QCoreApplication::processEvents();
    QVERIFY(buttons->IsButtonEnabled(talvane::workspace::kButtonSimulate));
    QCOMPARE(m_frame->StatusText(), QString("No project is open to simulate."));
    // The text is put back to idle so that the next check cannot read what the simulation left
    // behind.
    m_frame->SetStatusText(nullptr);

    QCOMPARE(talvane::SendMessage(m_frame.get(), talvane::msg::kStartWizard, 0, 1), qintptr(1));
    QCOMPARE(m_frame->StatusText(), QString("Design Development Wizard is not available yet."));
    m_frame->SetStatusText(nullptr);
    // Value 2 is also answered with 1 but writes no text, so the status bar keeps the idle text
    // set just before.
    QCOMPARE(talvane::SendMessage(m_frame.get(), talvane::msg::kStartWizard, 0, 2), qintptr(1));
    QCOMPARE(m_frame->StatusText(), QString("Idle"));
    QCOMPARE(talvane::SendMessage(m_frame.get(), talvane::msg::kResultsOutputMode), qintptr(1));
    QCOMPARE(InterfaceMode(), 1);
}

void MainFrameTest::aboutCommandShowsTheAboutBox()
{
    QString shown;
    // Triggering the command blocks in the box's own event loop until the box is closed. The timer
    // is therefore set up beforehand and fires inside that loop, where it notes the class name and
    // closes the box. If no box opens, the name stays empty and the comparison fails.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            shown = box->metaObject()->className();
            box->close();
        }
    });
    m_frame->Command(cmd::kAppAbout)->trigger();
    QCOMPARE(shown, QString("CAboutDlg"));
}

void MainFrameTest::untabbedMainViewIsTheBlankView()
{
    QVERIFY(qobject_cast<CViewMainTab*>(m_frame->centralWidget()));
    talvane::testing::TempDir dir;
    dir.write("talvane.INI", "[preferences]\nMainViewTabbed=0\n");
    // The preference is found in the INI file beside the program, so the program path is pointed
    // into the temporary folder before the frame is made. m_frame already exists and keeps its
    // tabbed view.
    talvane::common::OverrideProgramPath(dir.path() / "talvane");
    auto frame = makeFrame();
    QVERIFY(qobject_cast<CViewBlank*>(frame->centralWidget()));
    // Changing the module must not bring the tab view back, since the preference holds for each
    // view the frame builds.
    frame->SetActiveModule(2, true);
    QVERIFY(qobject_cast<CViewBlank*>(frame->centralWidget()));
    // The override is global, so it is lifted again for frames made later.
    talvane::common::OverrideProgramPath({});
}

void MainFrameTest::activeComponentActivatesTheSelectedTab()
{
    using talvane::workspace::MainTabKind;
    // Tabs are created when a module's view is built, so the registration has to come before the
    // switch to module 1. The tab is offered for that module only, which is why module 2 shows no
    // tab at the end.
    talvane::workspace::RegisterMainTab(
        MainTabKind::Spreadsheet, [](QWidget* parent, int) { return new QWidget(parent); },
        talvane::workspace::ModuleBit(1));
    m_frame->SetActiveModule(1, true);
    auto* tabs = qobject_cast<CViewMainTab*>(m_frame->centralWidget());
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(MainViewTabCount(), 1);
    // Code 1: the selected tab's window becomes the active view; the tab
    // view stays the main view.
    QCOMPARE(talvane::SendMessage(m_frame.get(), kActiveObjectChangedMessage, 1, 0), qintptr(1));
    QCOMPARE(m_frame->ActiveView(), tabs->GetActiveTabView());
    QCOMPARE(m_frame->CurrentView(), static_cast<QWidget*>(tabs));
    // The next module replaces the whole tab view.
    QPointer<QWidget> old = tabs;
    m_frame->SetActiveModule(2, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old.isNull());
    QCOMPARE(m_frame->CurrentView(), m_frame->centralWidget());
    QCOMPARE(qobject_cast<CViewMainTab*>(m_frame->centralWidget())->Module(), 2);
    QCOMPARE(MainViewTabCount(), 0);
    // Registrations outlive the frame, so a test that adds a tab takes it out again; otherwise
    // later tests would find it in module 1.
    talvane::workspace::UnregisterMainTab(MainTabKind::Spreadsheet);
}

void MainFrameTest::printCommandsGoToTheSelectedTabThatPrints()
{
    using talvane::workspace::MainTabKind;
    // The factory stores the page here when the frame creates it. The pointer is guarded, so it
    // becomes null if the view and its pages are destroyed.
    QPointer<RecordingPage> plan;
    talvane::workspace::RegisterMainTab(
        MainTabKind::Plan2D, [&plan](QWidget* parent, int) { return plan = new RecordingPage(parent); },
        talvane::workspace::ModuleBit(1));
    talvane::workspace::RegisterMainTab(
        MainTabKind::Spreadsheet, [](QWidget* parent, int) { return new RecordingPage(parent); },
        talvane::workspace::ModuleBit(2));
    const int printing[] = {cmd::kFilePrint, cmd::kFilePrintDirect, cmd::kFilePrintPreview};
    m_frame->SetActiveModule(1, true);
    m_frame->UpdateCommandUI();
    for (int id : printing)
        QVERIFY2(m_frame->Command(id)->isEnabled(), qPrintable(QString::number(id)));
    QVERIFY(plan);
    m_frame->Command(cmd::kFilePrint)->trigger();
    m_frame->Command(cmd::kFilePrintPreview)->trigger();
    m_frame->Command(cmd::kFilePrintDirect)->trigger();
    // The page records each window message it gets, so anything but the two kinds of print order
    // is left out before counting.
    const auto printOrders = [&plan] {
        std::vector<unsigned> orders;
        for (unsigned m : plan->received)
            if (m == talvane::msg::kPrintView || m == talvane::msg::kPrintPreviewView)
                orders.push_back(m);
        return orders;
    };
    // Print orders may arrive through the event loop, so the comparison is repeated until all
    // three are there or the time runs out.
    QTRY_COMPARE(printOrders().size(), std::size_t(3));
    // Print and direct print reach the page as the same message. The triggers were print, preview,
    // direct, hence view, preview, view.
    QCOMPARE(printOrders(),
        (std::vector<unsigned>{talvane::msg::kPrintView, talvane::msg::kPrintPreviewView, talvane::msg::kPrintView}));
    // A spreadsheet prints nothing: the commands grey.
    m_frame->SetActiveModule(2, true);
    m_frame->UpdateCommandUI();
    for (int id : printing)
        QVERIFY2(!m_frame->Command(id)->isEnabled(), qPrintable(QString::number(id)));
    // Print Setup needs no printing window.
    QVERIFY(m_frame->Command(cmd::kFilePrintSetup)->isEnabled());
    talvane::workspace::UnregisterMainTab(MainTabKind::Plan2D);
    talvane::workspace::UnregisterMainTab(MainTabKind::Spreadsheet);
}

void MainFrameTest::printSetupIsWherePrintJobsStart()
{
    // The page set-up chosen once (landscape, A5) is where the next print
    // and preview start; a cancelled set-up keeps the previous one.
    std::vector<QString> dialogs;
    std::vector<std::pair<QPageLayout::Orientation, QPageSize::PageSizeId>> pages;
    QPageLayout::Orientation setupOrientation = QPageLayout::Landscape;
    int setupAnswer = QDialog::Accepted;
    // The runner takes the place of showing a dialog: it notes the class, acts as the person
    // would, and returns the answer. Its captures are references to locals, so it must be removed
    // before this function ends.
    talvane::SetPrintDialogRunner([&](QDialog& dialog) {
        dialogs.push_back(QString::fromLatin1(dialog.metaObject()->className()));
        if (auto* setup = qobject_cast<QPageSetupDialog*>(&dialog)) {
            if (setupAnswer == QDialog::Accepted) {
                setup->printer()->setPageOrientation(setupOrientation);
                setup->printer()->setPageSize(QPageSize(QPageSize::A5));
            }
            return setupAnswer;
        }
        if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
            // The settings are read at the moment the print dialog would open, which is where a
            // job's starting layout can be seen.
            pages.emplace_back(
                print->printer()->pageLayout().orientation(), print->printer()->pageLayout().pageSize().id());
            // The print dialog is refused each time, so no job goes to a printer.
            return int(QDialog::Rejected);
        }
        return int(QDialog::Rejected);
    });
    // Starts from the default page set-up, so the first print shows the state before any choice
    // was made.
    talvane::ResetPrintSetup();
    talvane::PrintOnePage(
        "page", [](QPainter&, const QRect&) {}, false);
    m_frame->Command(cmd::kFilePrintSetup)->trigger();
    talvane::PrintOnePage(
        "page", [](QPainter&, const QRect&) {}, false);
    // The second set-up is cancelled, and the runner leaves the printer alone in that case, so the
    // third print must still start with landscape A5.
    setupAnswer = QDialog::Rejected;
    m_frame->Command(cmd::kFilePrintSetup)->trigger();
    talvane::PrintOnePage(
        "page", [](QPainter&, const QRect&) {}, false);
    talvane::SetPrintDialogRunner({});
    talvane::ResetPrintSetup();
    QCOMPARE(dialogs,
        (std::vector<QString>{"QPrintDialog", "QPageSetupDialog", "QPrintDialog", "QPageSetupDialog", "QPrintDialog"}));
    QCOMPARE(pages.size(), std::size_t(3));
    // Only the orientation of the first job is compared; its paper size is a default that this
    // test does not fix.
    QCOMPARE(pages[0].first, QPageLayout::Portrait);
    QCOMPARE(pages[1], std::make_pair(QPageLayout::Landscape, QPageSize::A5));
    QCOMPARE(pages[2], std::make_pair(QPageLayout::Landscape, QPageSize::A5));
}

void MainFrameTest::undoAndCutWorkOnTheFocusedField()
{
    using talvane::workspace::MainTabKind;
    QPointer<QLineEdit> field;
    QPointer<QLineEdit> readOnly;
    talvane::workspace::RegisterMainTab(
        MainTabKind::Spreadsheet,
        [&](QWidget* parent, int) {
            auto* page = new QWidget(parent);
            auto* layout = new QVBoxLayout(page);
            // The field is created, kept in the guarded pointer and added to the layout in one
            // expression; the page is its parent and owns it.
            layout->addWidget(field = new QLineEdit(page));
            layout->addWidget(readOnly = new QLineEdit(QStringLiteral("fixed"), page));
            readOnly->setReadOnly(true);
            return page;
        },
        talvane::workspace::ModuleBit(1));
    m_frame->SetActiveModule(1, true);
    m_frame->show();
    // Keyboard focus needs a window that is shown and active, so the frame is exposed and
    // activated before focus is given to a field.
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    m_frame->activateWindow();
    QVERIFY(field && readOnly);
    readOnly->setFocus();
    // Focus may arrive late through the event loop, so this waits for it; reading the command
    // states too early would check the wrong field.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(readOnly.data()));
    // A read-only field can neither undo nor cut. No UpdateCommandUI is called in between, so the
    // commands must be up to date after a mere change of focus.
    QVERIFY(!m_frame->Command(cmd::kEditUndo)->isEnabled());
    QVERIFY(!m_frame->Command(cmd::kEditCut)->isEnabled());
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field.data()));
    QVERIFY(m_frame->Command(cmd::kEditUndo)->isEnabled());
    QVERIFY(m_frame->Command(cmd::kEditCut)->isEnabled());
    QTest::keyClicks(field, "Office 12");
    // Positions count from 0: in "Office 12" the digits stand at 7 and 8, so the cut leaves
    // "Office " with its trailing space and puts "12" on the clipboard.
    field->setSelection(7, 2);
    m_frame->Command(cmd::kEditCut)->trigger();
    QCOMPARE(field->text(), QString("Office "));
    QCOMPARE(QApplication::clipboard()->text(), QString("12"));
    m_frame->Command(cmd::kEditUndo)->trigger();
    QCOMPARE(field->text(), QString("Office 12"));
    // Shift+Delete cuts and Alt+Backspace undoes, as the frame's keys.
    field->setSelection(0, 6);
    QTest::keyClick(field, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(field->text(), QString(" 12"));
    QTest::keyClick(field, Qt::Key_Backspace, Qt::AltModifier);
    QCOMPARE(field->text(), QString("Office 12"));
    m_frame->hide();
    talvane::workspace::UnregisterMainTab(MainTabKind::Spreadsheet);
}

void MainFrameTest::resultsTreesTakeTheHeightTheActionPaneLeaves()
{
    m_frame->resize(1280, 1024);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    m_frame->Command(cmd::kResultsOutputMode)->trigger();
    QCoreApplication::processEvents();
    QDockWidget* trees = m_frame->ResultsTreesBar();
    QVERIFY(trees->isVisible());
    // More than half of the window's height, above 512 pixels, must go to the trees; the measured
    // height is printed on failure.
    QVERIFY2(trees->height() > 1024 / 2, qPrintable(QString::number(trees->height())));
    QVERIFY(trees->width() >= 200);
    // The comparison is made only if the action pane is showing; it must then be less than half as
    // high as the trees.
    if (QDockWidget* actions = m_frame->ResultsActionsBar(); actions->isVisible())
        QVERIFY2(actions->height() < trees->height() / 2,
            qPrintable(QString("%1 against %2").arg(actions->height()).arg(trees->height())));
}

void MainFrameTest::mainWindowPicture()
{
    // The window as the person first sees it, at 1280 x 1024 with fixed metrics and font.
    m_frame->resize(1280, 1024);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    QCoreApplication::processEvents();
    // Both pictures are converted to 32-bit RGB, so that their rows can be read as QRgb values and
    // an alpha channel plays no part.
    const QImage picture = m_frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), QSize(1280, 1024));
    // It is enough that the variable is set, whatever its value. The new picture is written and
    // the test is then skipped, so a run that renews the image does not count as a passed
    // comparison.
    if (qEnvironmentVariableIsSet("TALVANE_UPDATE_GOLDEN")) {
        QVERIFY(picture.save(kGoldenImage));
        QSKIP("Golden image written");
    }
    const QImage golden = QImage(kGoldenImage).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!golden.isNull(), "Missing golden image: run with TALVANE_UPDATE_GOLDEN=1 to write it");
    // The loop below takes its bounds from the new picture and reads the golden one with the same
    // indices, so equal sizes are a condition for it.
    QCOMPARE(golden.size(), picture.size());
    // A small tolerance for anti-aliasing: few pixels may differ, none by much
    // over large areas.
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(golden.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // The largest difference of the three channels decides. Pixels 100, 100, 100 and 100,
            // 130, 100 give 30 and count as different; a difference of exactly 24 does not.
            const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                std::abs(qBlue(a[x]) - qBlue(b[x]))});
            if (d > 24)
                ++differing;
        }
    }
    // The limit is 1280 * 1024 / 500, which is 2621 in integer arithmetic. Only above it is the
    // actual picture saved to the temporary folder, before the check below ends the test, so that
    // it can be compared by eye.
    if (differing > picture.width() * picture.height() / 500)
        picture.save(QDir::temp().filePath("MainFrame1280x1024.actual.png"));
    QVERIFY2(differing <= picture.width() * picture.height() / 500,
        qPrintable(QString("%1 pixels differ from the golden image").arg(differing)));
}

// Supplies main with the application object that widgets need. The moc include after it is
// required because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
