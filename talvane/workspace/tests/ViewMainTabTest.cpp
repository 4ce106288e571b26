// The module tab view: which tabs each module gets, which one is selected,
// and what the frame's messages reach.
#include "talvane/workspace/ViewMainTab.h"

#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/SharedDisplay.h"

#include <QtTest>

#include <vector>

using namespace talvane;
using namespace talvane::workspace;

namespace {

// One message as a tab window got it, with the kind of the tab, so a test can check both the
// parameters and which tab was reached.
struct Received
{
    MainTabKind kind;
    unsigned message;
    quintptr wParam;
    qintptr lParam;
};
// Global because the tab windows are created by the registered factories inside the view. All
// recording tabs of all views write here, so tests clear it right before the step they measure.
std::vector<Received> g_received;
std::vector<std::pair<MainTabKind, bool>> g_entered; // (kind, entered or left)

// A tab window that records what it is sent and answers 7.
class RecordingTab : public QWidget, public MainTabPage
{
public:
    // The answer 7 differs from the 0 and 1 the view gives by itself, so a test can tell a tab's
    // own answer from the view's.
    RecordingTab(MainTabKind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
    {
        for (unsigned m : {msg::kRefreshAfterDataChange, kActiveObjectChangedMessage, msg::kClearDataForm,
                 msg::kPrintView, msg::kPrintPreviewView, msg::kRedrawGeometry})
            m_messages.on(m, [this, m](quintptr w, qintptr l) {
                g_received.push_back({m_kind, m, w, l});
                return qintptr(7);
            });
    }
    void LeaveTab() override { g_entered.push_back({m_kind, false}); }
    void EnterTab() override { g_entered.push_back({m_kind, true}); }

protected:
    bool event(QEvent* e) override { return m_messages.dispatch(e) || QWidget::event(e); }

private:
    MainTabKind m_kind;
    MessageMap m_messages;
};

constexpr MainTabKind kAllKinds[] = {MainTabKind::Plan2D, MainTabKind::Geometry3D, MainTabKind::RefrigerationDiagram,
    MainTabKind::WaterSideDiagram, MainTabKind::AirSideDiagram, MainTabKind::Spreadsheet, MainTabKind::DataForm,
    MainTabKind::BuildingReport};

// Registers every kind without naming modules, so no module is shut out. The factory ignores the
// module number it is handed.
void registerAll()
{
    for (MainTabKind kind : kAllKinds)
        RegisterMainTab(kind, [kind](QWidget* parent, int) { return new RecordingTab(kind, parent); });
}

// Lists the kinds in tab order, so comparing the result checks the order as well as the set.
std::vector<MainTabKind> kinds(const CViewMainTab& view)
{
    std::vector<MainTabKind> out;
    for (int i = 0; i < view.count(); ++i)
        out.push_back(view.TabKind(i));
    return out;
}

} // namespace

// The registry, the settings file and the two lists are shared by all tests. init() puts them back
// before each one, so a test may change them without cleaning up.
class ViewMainTabTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void eachModuleGetsItsTabsInOrder();
    void conditionsLeaveTabsOut();
    void switchesTurnTabsOff();
    void firstTabIsSelected();
    void moduleWithoutWindowsSaysWhatComesLater();
    void messagesReachTheSelectedTab();
    void printGoesToThePlansDiagramsAndReport();
    void switchingTabsTellsTheWindows();
    void planAndReportTabsSayTheyWereEntered();

private:
    void writeSettings(const std::string& preferences);
    std::unique_ptr<testing::TempDir> m_dir;
};

void ViewMainTabTest::initTestCase()
{
    QCOMPARE(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
    // The directory must exist before writeSettings() is called, which writes into it.
    m_dir = std::make_unique<testing::TempDir>();
    writeSettings("");
}

// The path override holds for the whole program, so it is taken back once the last test is done.
void ViewMainTabTest::cleanupTestCase() { talvane::common::OverrideProgramPath({}); }

// Writes the settings with just the given lines, each ending in a newline, and then points the
// program path at them. Call it before building the view that should see the switches; a switch
// not named takes its default.
void ViewMainTabTest::writeSettings(const std::string& preferences)
{
    m_dir->write("talvane.INI", "[preferences]\n" + preferences);
    talvane::common::OverrideProgramPath(m_dir->path() / "talvane");
}

void ViewMainTabTest::init()
{
    // Needed before each test, because some tests unregister the windows or limit one to a single
    // module.
    registerAll();
    writeSettings("");
    g_received.clear();
    g_entered.clear();
}

void ViewMainTabTest::eachModuleGetsItsTabsInOrder()
{
    using K = MainTabKind;
    const MainTabConditions all{true, true};
    // The details tabs are off unless switched on; everything else is on.
    const std::vector<std::vector<K>> expected = {
        {K::Spreadsheet, K::BuildingReport},
        {K::Plan2D, K::Geometry3D, K::Spreadsheet, K::BuildingReport},
        {K::Plan2D, K::Spreadsheet, K::BuildingReport},
        {K::WaterSideDiagram, K::Spreadsheet, K::BuildingReport},
        {K::AirSideDiagram, K::Spreadsheet, K::BuildingReport},
        {K::Spreadsheet, K::BuildingReport},
    };
    for (int module = 0; module < kModuleCount; ++module) {
        CViewMainTab view(module, all);
        QCOMPARE(kinds(view), expected[module]);
    }
    CViewMainTab shell(kModuleShell, all);
    QCOMPARE(shell.tabText(0), QString("2-D Geometry"));
    QCOMPARE(shell.tabText(shell.FindTab(K::BuildingReport)), QString("Building Report"));

    // A window registered for some modules only stays out of the others.
    RegisterMainTab(
        K::Spreadsheet, [](QWidget* parent, int) { return new RecordingTab(K::Spreadsheet, parent); },
        ModuleBit(kModuleShell));
    // FindTab answers -1 for a tab that isn't there. The spreadsheet stays limited to this one
    // module until init() registers it again.
    QCOMPARE(CViewMainTab(kModuleSite, all).FindTab(K::Spreadsheet), -1);
    QVERIFY(CViewMainTab(kModuleShell, all).FindTab(K::Spreadsheet) >= 0);
}

void ViewMainTabTest::conditionsLeaveTabsOut()
{
    // The 3-D tab is switched on explicitly, so only the missing condition can keep it out.
    writeSettings("DisplayShell3DGeometryTab=1\n");
    // No 3-D objects: no 3-D tab, whatever the switch says.
    CViewMainTab shell(kModuleShell, MainTabConditions{false, true});
    QCOMPARE(shell.FindTab(MainTabKind::Geometry3D), -1);
    // No reporting rule set: no module shows the report.
    for (int module = 0; module < kModuleCount; ++module)
        QCOMPARE(CViewMainTab(module, MainTabConditions{true, false}).FindTab(MainTabKind::BuildingReport), -1);
}

void ViewMainTabTest::switchesTurnTabsOff()
{
    // The plan and the report go by their switches and the 3-D tab by its condition. The
    // spreadsheet has no line here and stays on by default.
    writeSettings("DisplayShell2DGeometryTab=0\nDisplayShellDetailsTab=1\nDisplayShellReportTab=0\n");
    CViewMainTab shell(kModuleShell, MainTabConditions{false, true});
    QCOMPARE(kinds(shell), (std::vector<MainTabKind>{MainTabKind::Spreadsheet, MainTabKind::DataForm}));
    // Every tab of a module off: no tabs, no notice, and the relays do nothing.
    writeSettings("DisplaySiteGridTab=0\nDisplaySiteReportTab=0\n");
    CViewMainTab site(kModuleSite, MainTabConditions{true, true});
    QCOMPARE(site.count(), 0);
    // The notice is for modules whose windows are not registered. Here the windows are registered
    // and merely switched off, so it stays empty.
    QVERIFY(site.Notice().isEmpty());
    QVERIFY(!site.GetActiveTabView());
    // With no tab to pass it to, the view answers by itself: 1 for a data change, but 0 for a
    // changed active object below.
    QCOMPARE(SendMessage(&site, msg::kRefreshAfterDataChange, 3, 4), qintptr(1));
    QCOMPARE(SendMessage(&site, kActiveObjectChangedMessage, 1, 0), qintptr(0));
    QVERIFY(g_received.empty());
}

void ViewMainTabTest::firstTabIsSelected()
{
    // Several tabs: the first; one tab: that one.
    CViewMainTab shell(kModuleShell, MainTabConditions{true, true});
    QCOMPARE(shell.currentIndex(), 0);
    QCOMPARE(shell.GetActiveTabView(), shell.widget(0));
    // This module has a spreadsheet and a report, so switching the report off leaves exactly one
    // tab.
    writeSettings("DisplayUtilityReportTab=0\n");
    CViewMainTab utility(kModuleUtility, MainTabConditions{true, true});
    QCOMPARE(utility.count(), 1);
    QCOMPARE(utility.GetActiveTabView(), utility.widget(0));
}

void ViewMainTabTest::moduleWithoutWindowsSaysWhatComesLater()
{
    // Both conditions hold and no switch is off in this test, so the missing registrations alone
    // leave the view without tabs.
    for (MainTabKind kind : kAllKinds)
        UnregisterMainTab(kind);
    CViewMainTab loads(kModuleLoads, MainTabConditions{true, true});
    QCOMPARE(loads.count(), 0);
    QVERIFY(loads.Notice().contains("2-D plan"));
    // The module the frame is creating a view for is the one shown.
    SetCreatingModule(kModuleAirHVAC);
    // Built without a module number, the view takes the one set just before. It reads it while
    // being constructed, so the reset on the next line no longer affects it.
    CViewMainTab creating;
    SetCreatingModule(kNoModule);
    QCOMPARE(creating.Module(), int(kModuleAirHVAC));
    QVERIFY(creating.Notice().contains("air-side diagram"));
}

void ViewMainTabTest::messagesReachTheSelectedTab()
{
    CViewMainTab shell(kModuleShell, MainTabConditions{false, true});
    shell.setCurrentIndex(shell.FindTab(MainTabKind::Spreadsheet));
    // Selecting the spreadsheet has also posted it a request to fill itself. That one stays
    // queued, as this test never runs the event loop, so the count of three below covers just the
    // sent messages.
    g_received.clear();
    // The 7 is the tab's own answer, handed back through the view.
    QCOMPARE(SendMessage(&shell, msg::kRefreshAfterDataChange, 3, 4), qintptr(7));
    QCOMPARE(SendMessage(&shell, kActiveObjectChangedMessage, 2, 9), qintptr(7));
    QCOMPARE(SendMessage(&shell, msg::kClearDataForm, 5, 6), qintptr(7));
    QCOMPARE(g_received.size(), std::size_t(3));
    // The data change keeps its parameters, the others pass wParam (or nothing) on.
    QCOMPARE(g_received[0].wParam, quintptr(3));
    QCOMPARE(g_received[0].lParam, qintptr(4));
    QCOMPARE(g_received[1].wParam, quintptr(2));
    // The 9 sent as lParam does not reach the tab.
    QCOMPARE(g_received[1].lParam, qintptr(0));
    QCOMPARE(g_received[2].wParam, quintptr(0));
    for (const Received& r : g_received)
        QCOMPARE(r.kind, MainTabKind::Spreadsheet);
}

void ViewMainTabTest::printGoesToThePlansDiagramsAndReport()
{
    writeSettings("DisplayShellDetailsTab=1\n");
    CViewMainTab shell(kModuleShell, MainTabConditions{true, true});
    // What to expect with each tab selected: printed covers both print and preview, redrawn the
    // geometry message.
    struct Case
    {
        MainTabKind selected;
        bool printed;
        bool redrawn;
    };
    for (const Case& c : {Case{MainTabKind::Spreadsheet, false, false}, Case{MainTabKind::DataForm, false, false},
             Case{MainTabKind::BuildingReport, true, false}, Case{MainTabKind::Plan2D, true, true},
             Case{MainTabKind::Geometry3D, true, true}}) {
        shell.setCurrentIndex(shell.FindTab(c.selected));
        // Runs what the tab switch posted, such as the spreadsheet's fill request, so that the
        // clear below removes it and it isn't counted as a relayed message.
        QCoreApplication::processEvents();
        g_received.clear();
        // Here the view answers with 1 or 0 for whether the selected tab can print, not with the
        // tab's 7.
        QCOMPARE(SendMessage(&shell, msg::kPrintView), qintptr(c.printed));
        QCOMPARE(SendMessage(&shell, msg::kPrintPreviewView), qintptr(c.printed));
        QCOMPARE(SendMessage(&shell, msg::kRedrawGeometry), qintptr(c.redrawn));
        QCoreApplication::processEvents();
        // A plan gets print, preview and redraw, which makes 3; the report gets 2; the spreadsheet
        // and the details get none.
        QCOMPARE(g_received.size(), std::size_t((c.printed ? 2 : 0) + (c.redrawn ? 1 : 0)));
    }
    // The diagrams print but have no geometry to redraw.
    CViewMainTab air(kModuleAirHVAC, MainTabConditions{true, true});
    g_received.clear();
    QCOMPARE(SendMessage(&air, msg::kPrintView), qintptr(1));
    QCOMPARE(SendMessage(&air, msg::kRedrawGeometry), qintptr(0));
    QCoreApplication::processEvents();
    QCOMPARE(g_received.size(), std::size_t(1));
}

void ViewMainTabTest::switchingTabsTellsTheWindows()
{
    writeSettings("DisplayShellDetailsTab=1\n");
    // Without 3-D objects the view starts on the 2-D plan, which is the tab left in the first
    // switch below.
    CViewMainTab shell(kModuleShell, MainTabConditions{false, true});
    g_received.clear();
    g_entered.clear();
    // To the details: told at once to show the active component.
    shell.setCurrentIndex(shell.FindTab(MainTabKind::DataForm));
    // Counted without running the event loop, so the message must have been sent directly during
    // the switch.
    QCOMPARE(g_received.size(), std::size_t(1));
    QCOMPARE(g_received[0].kind, MainTabKind::DataForm);
    QCOMPARE(g_received[0].message, kActiveObjectChangedMessage);
    QCOMPARE(g_received[0].wParam, quintptr(0));
    // The order matters: the old tab is told it is left before the new one is told it is entered,
    // and each hears it once.
    QCOMPARE(g_entered,
        (std::vector<std::pair<MainTabKind, bool>>{{MainTabKind::Plan2D, false}, {MainTabKind::DataForm, true}}));
    // To the spreadsheet: a posted request to fill itself (wParam 1).
    g_received.clear();
    shell.setCurrentIndex(shell.FindTab(MainTabKind::Spreadsheet));
    // Still empty right after the switch, because the request waits in the queue until
    // processEvents().
    QVERIFY(g_received.empty());
    QCoreApplication::processEvents();
    QCOMPARE(g_received.size(), std::size_t(1));
    QCOMPARE(g_received[0].kind, MainTabKind::Spreadsheet);
    // The value 1 sets this request apart from the 0 the details tab gets.
    QCOMPARE(g_received[0].wParam, quintptr(1));
}

void ViewMainTabTest::planAndReportTabsSayTheyWereEntered()
{
    // Only the tabs whose window becomes the one the frame's commands act
    // on are announced; the tab view knows nothing of who listens.
    writeSettings("DisplayShellDetailsTab=1\n");
    CViewMainTab shell(kModuleShell, MainTabConditions{true, true});
    // Connected after the view is built, so the selection of the first tab is not counted.
    QSignalSpy entered(&shell, &CViewMainTab::viewTabEntered);
    struct Case
    {
        MainTabKind selected;
        bool announced;
    };
    // The view starts on the 2-D plan, so the list must not begin with it: selecting the current
    // tab again is no change and would announce nothing. For the same reason no kind may follow
    // itself.
    for (const Case& c :
        {Case{MainTabKind::Spreadsheet, false}, Case{MainTabKind::Plan2D, true}, Case{MainTabKind::DataForm, false},
            Case{MainTabKind::Geometry3D, true}, Case{MainTabKind::BuildingReport, true}}) {
        entered.clear();
        shell.setCurrentIndex(shell.FindTab(c.selected));
        // Checked without running the event loop, so the signal has to come during the switch
        // itself.
        QCOMPARE(entered.count(), c.announced ? 1 : 0);
    }
}

QTEST_MAIN(ViewMainTabTest)
#include "ViewMainTabTest.moc"
