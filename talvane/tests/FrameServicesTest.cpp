// The frame's switchboard: the shell-wizard question, the quick menu of a
// data item, the active-component message with its pending activation, and
// help pages.
#include "talvane/shell/FrameServices.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "modax/Modax32.h"
#include "platform/corvane32/Corvane32.h"
#include "talvane/propscreens/DlgViewUserDefault.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/RequiredData.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/shell/FrameDefinitions.h"
#include "talvane/shell/HelpWindow.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/workspace/TreeViewProject.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QUrl>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <vector>

using namespace talvane;
using namespace talvane::shell;

namespace {

// The message-box handler installed in initTestCase records into this list and returns g_answer.
// Both are shared by all the test functions, and init resets them before each one: no boxes, and
// the answer No.
std::vector<MessageBoxRequest> g_boxes;
int g_answer = reply::kNo;

// A window that counts the active-component messages it is sent.
class Listener : public QWidget
{
public:
    // The map answers 1 for the active-component message and stores its first parameter, so codes
    // holds the codes in the order of arrival. The tests do not clear it between sends, so each
    // check sees the whole history.
    Listener()
    {
        m_messages.on(kActiveObjectChangedMessage, [this](quintptr w, qintptr) {
            codes.push_back(int(w));
            return qintptr(1);
        });
    }
    std::vector<int> codes;

protected:
    // The message map gets each event first. Only what it does not handle goes on to QWidget, so
    // the window otherwise behaves normally.
    bool event(QEvent* e) override { return m_messages.dispatch(e) || QWidget::event(e); }

private:
    MessageMap m_messages;
};

// Counts the window messages another object is sent.
class MessageCounter : public QObject
{
public:
    int count = 0;
    // Returning false lets the event go on to the watched object, so counting does not change what
    // that object does. Window messages of every kind are counted, not just the active-component
    // one.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (WindowMessage::from(e))
            ++count;
        return false;
    }
};

// Gives the command numbers of the entries as strings, in menu order and without separators.
// Comparing the full list with the enabled-only list shows whether an entry is absent or just
// disabled.
QStringList menuEntries(const QMenu& menu, bool enabledOnly)
{
    QStringList out;
    for (QAction* a : menu.actions())
        if (!a->isSeparator() && (!enabledOnly || a->isEnabled()))
            out << QString::number(a->data().toInt());
    return out;
}

} // namespace

// The slots run in the order of their declaration and share one open building database with one
// shell, whose index is in m_shell. What a slot creates or writes there stays for the next ones.
// Help openers, web openers, menu runners and the program path are set through free functions, so
// a slot that replaces one puts it back at its end, especially where the replacement captures
// local variables.
class FrameServicesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void shellQuestionCountsTheCustomFacets();
    void quickMenuRestoresOnlyUserValuesOfProperties();
    void quickMenuOpensLeftAtTheRightHalf();
    void quickMenuRunsTheUserDefaultDialogs();
    void anEmptiedExpressionRestoresABuildingProperty();
    void activeComponentMessageByCode();
    void pendingActivationHappensOnce();
    void helpOpensTheTopicsPage();
    void helpWindowShowsThePageAndFollowsItsLinks();
    void f1OpensTheFieldsTopicAndWebCommandsOpenTheBrowser();

private:
    std::unique_ptr<common::ScopedMessageBoxHandler> m_boxes;
    int m_shell = -1;
};

// Qt Test runs this once before the other slots. The order matters: the database is opened first,
// the IDs are looked up in it next, and then the project and the shell are created by those IDs.
// The shell's index is kept because the tests address it by index and not by pointer.
void FrameServicesTest::initTestCase()
{
    m_boxes = std::make_unique<common::ScopedMessageBoxHandler>([](const MessageBoxRequest& r) {
        g_boxes.push_back(r);
        return g_answer;
    });
    SetScreenTextMetrics({7, 16});
    QCOMPARE(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
    QVERIFY(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0));
    std::string misses;
    LoadCorvaneIDs(misses);
    const CorvaneIDs& ids = GlobalIDs().corvane;
    QVERIFY(ids.ShellWiz > 0 && ids.FacetWiz > 0);
    QVERIFY(BDX_CreateObject(ids.Project, "Project 1", nullptr, 0, 0, 0, 0, 0, 0));
    BDObject* shell = BDX_CreateObject(ids.ShellWiz, "Shell 1", nullptr, 0, 0, 0, 0, 0, 0);
    QVERIFY(shell);
    m_shell = BDX_GetObjectIndex(ids.ShellWiz, shell, 0);
    SetEnforceInterfaceMode(0);
}

void FrameServicesTest::init()
{
    g_boxes.clear();
    g_answer = reply::kNo;
}

// The first call must come before any facet exists, since facets are only added in this test and
// never removed.
void FrameServicesTest::shellQuestionCountsTheCustomFacets()
{
    const CorvaneIDs& ids = GlobalIDs().corvane;
    BDObject* shell = BDX_GetObject(ids.ShellWiz, nullptr, m_shell, 0, 0);
    // No custom facets: no question.
    QCOMPARE(AskShellWizardPropertyChange(m_shell, ids.ShellWiz_GrossArea), 1);
    QVERIFY(g_boxes.empty());

    struct Case
    {
        int facets;
        long id;
        const char* opening; // empty: no question
    };
    // The counts must not fall from one row to the next, because the loop below only adds facets.
    // The openings include the full stop, so the singular and the plural form cannot be mistaken
    // for each other.
    const Case cases[] = {
        {1, ids.ShellWiz_GrossArea, "This building shell has 1 custom facet."},
        {2, ids.ShellWiz_GrossArea, "This building shell has 2 custom facets."},
        {2, ids.ShellWiz_X + 2, "This building shell has 2 custom facets."}, // element 3 of X
        {2, ids.CustomZone_MultiLevel, "This building shell has 2 custom facets."}, // the active shell's
        {2, ids.ShellWiz_Orientation, ""}, // not a shape of the shell
        {2, 999999, ""},
    };
    for (const Case& c : cases) {
        // Tops the shell up to the number the row asks for: the first row creates one facet, the
        // second one more, and the later rows none.
        while (BDX_GetNumChildren(ids.ShellWiz, m_shell, 0, ids.FacetWiz) < c.facets)
            QVERIFY(BDX_CreateObject(ids.FacetWiz, nullptr, shell, 0, 0, 0, 0, 0, 0));
        g_boxes.clear();
        g_answer = reply::kNo;
        const int result = AskShellWizardPropertyChange(m_shell, c.id);
        if (!*c.opening) {
            QCOMPARE(result, 1);
            QVERIFY(g_boxes.empty());
            continue;
        }
        // The answer No gives 0, which refuses the change, and Yes gives 1 below. When no question
        // is asked the result is also 1, so the caller needs to test only one value. The default
        // button is the second, which is No.
        QCOMPARE(result, 0);
        QCOMPARE(g_boxes.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(g_boxes[0].text).startsWith(c.opening), g_boxes[0].text.c_str());
        QCOMPARE(g_boxes[0].flags & mbox::kButtonsMask, mbox::kYesNo);
        QCOMPARE(g_boxes[0].flags & mbox::kDefaultMask, mbox::kDefaultButton2);
        g_answer = reply::kYes;
        QCOMPARE(AskShellWizardPropertyChange(m_shell, c.id), 1);
    }
}

void FrameServicesTest::quickMenuRestoresOnlyUserValuesOfProperties()
{
    const CorvaneIDs& ids = GlobalIDs().corvane;
    const long area = ids.ShellWiz_GrossArea;
    float value = 5000;
    struct Case
    {
        int status;
        long id;
        bool restore;
    };
    const Case cases[] = {
        {7, area, true}, {1, area, false}, {7, long(ids.ShellWiz) * 1000000, false}, // property number 0
    };
    // For the real property a value is written with status 7 first and the status is then set to
    // the one in the row, so only the status differs between the first two rows. The third row has
    // no property to write to.
    for (const Case& c : cases) {
        if (c.id == area) {
            QVERIFY(BDX_SetBDData(area, 1, &value, 0, m_shell, 7, 0, 1, nullptr) > 0);
            QCOMPARE(BDX_SetBDDataStatus(area, m_shell, c.status, 0), 1);
        }
        QuickMenuRecord record;
        record.databaseId = c.id;
        record.element = short(m_shell);
        record.canRestore = 1;
        record.topicHelpId = 33000;
        QMenu menu;
        QuickMenuState state;
        QVERIFY(BuildQuickMenu(&record, menu, state));
        QCOMPARE(state.restoreDefault, c.restore);
        // All three entries are in the menu in every case; only their enabled state changes. The
        // topic help entry is enabled through topicHelpId, and the restore entry follows the
        // status.
        QCOMPARE(menuEntries(menu, false), (QStringList{"32816", "32817", "32818"}));
        QCOMPARE(menuEntries(menu, true).contains("32818"), c.restore);
        QVERIFY(menuEntries(menu, true).contains("32816"));
        QVERIFY(!menuEntries(menu, true).contains("32817")); // no item help ID
    }
    // The switch and the record's own flag forbid it as well.
    QuickMenuRecord record;
    record.databaseId = area;
    record.element = short(m_shell);
    record.canRestore = 0;
    // The property holds a user value again, so from here on only the record's flag and the switch
    // decide. Either of them being off is enough to forbid the restore, and it comes back when
    // both are on.
    QVERIFY(BDX_SetBDData(area, 1, &value, 0, m_shell, 7, 0, 1, nullptr) > 0);
    QVERIFY(!EvaluateQuickMenu(record).restoreDefault);
    record.canRestore = 1;
    SetRestoreDefaultSwitch(false);
    QVERIFY(!EvaluateQuickMenu(record).restoreDefault);
    // The switch lives outside the record, so it is turned on again for the menus of later tests.
    SetRestoreDefaultSwitch(true);
    QVERIFY(EvaluateQuickMenu(record).restoreDefault);
    // A negative ID or no record: no menu.
    QMenu menu;
    QuickMenuState state;
    record.databaseId = -1;
    QVERIFY(!BuildQuickMenu(&record, menu, state));
    QVERIFY(!BuildQuickMenu(nullptr, menu, state));
    QVERIFY(menu.actions().isEmpty());
}

// A BDL item's "User Default" and expression entries open the user default
// dialog in its two modes with what the item passes on; a parameter has
// neither, and without the dialog installed both are disabled.
void FrameServicesTest::quickMenuRunsTheUserDefaultDialogs()
{
    const auto entries = [](long id) {
        QuickMenuRecord record;
        record.source = 1;
        record.databaseId = id;
        QMenu menu;
        QuickMenuState state;
        BuildQuickMenu(&record, menu, state);
        return menuEntries(menu, true);
    };
    const long spaceValue = Modax_ComKeyArrToDBID(8, 5, 0);
    const long parameterValue = Modax_ComKeyArrToDBID(28, 1, 0);
    // The installed runner is taken out and kept, so the first menu is built with no dialog
    // available. The same item is asked again after a runner is set, which shows that the runner
    // alone makes the difference.
    const auto before = SetUserDefaultDialogRunner(nullptr);
    const QStringList without = entries(spaceValue);

    struct Run
    {
        long id;
        int reference, mode, decimals, flag;
    };
    std::vector<Run> runs;
    SetUserDefaultDialogRunner([&](long id, int reference, int mode, int decimals, QWidget*, int flag) {
        runs.push_back({id, reference, mode, decimals, flag});
    });
    const QStringList space = entries(spaceValue);
    const QStringList parameter = entries(parameterValue);
    for (int command : {kQuickUserDefault, kQuickUserDefaultEdit}) {
        // In place of a shown menu, this picks the entry with the wanted command number. If the
        // entry were absent it would return null, no run would be recorded, and the count of 2
        // below would fail.
        SetPopupMenuRunner([command](QMenu& menu, const QPoint&) -> QAction* {
            for (QAction* a : menu.actions())
                if (a->data().toInt() == command)
                    return a;
            return nullptr;
        });
        QuickMenuRecord record;
        record.source = 1;
        record.databaseId = spaceValue;
        // The two values are passed through to the dialog: 3 arrives as the decimals and 1 as the
        // flag.
        record.passOnFirst = 3;
        record.passOnLast = 1;
        RunQuickMenu(&record, nullptr);
    }
    // Both runners are restored before the checks. A failing check leaves the function at once,
    // and a runner left behind would refer to runs after it is gone.
    SetPopupMenuRunner(nullptr);
    SetUserDefaultDialogRunner(before);

    QVERIFY(!without.contains("32820") && !without.contains("32821"));
    QVERIFY(space.contains("32820") && space.contains("32821"));
    QVERIFY(!parameter.contains("32820") && !parameter.contains("32821"));
    QCOMPARE(runs.size(), std::size_t(2));
    QCOMPARE(runs[0].id, spaceValue);
    QCOMPARE(runs[0].mode, 0);
    QCOMPARE(runs[1].mode, 1);
    QCOMPARE(runs[1].decimals, 3);
    QCOMPARE(runs[1].flag, 1);
    QCOMPARE(runs[1].reference, -1); // no element: the active component
}

// The user default dialog over a building-database property of the active
// object: OK with the expression emptied puts the property back to its
// default and closes.
void FrameServicesTest::anEmptiedExpressionRestoresABuildingProperty()
{
    const CorvaneIDs& ids = GlobalIDs().corvane;
    const long area = ids.ShellWiz_GrossArea;
    float value = 5000;
    // Status 7 marks a user value, as in the quick-menu test. The property must have it at the
    // start, or its disappearance at the end would prove nothing.
    QVERIFY(BDX_SetBDData(area, 1, &value, 0, m_shell, 7, 0, 1, nullptr) > 0);
    QCOMPARE(BDX_GetBDDataStatus(area, m_shell, 0, nullptr), 7);
    SetActiveObject(kActiveObjectBDB, ids.ShellWiz, m_shell);
    {
        // An expression typed for it is no BDL write: nothing changes.
        CDlgViewUserDefault dialog(static_cast<int>(area), m_shell, 1, 2, nullptr, 0);
        dialog.ExpressionEdit()->setPlainText("5 * 3");
        dialog.OnOK();
        QCOMPARE(BDX_GetBDDataStatus(area, m_shell, 0, nullptr), 7);
    }
    // A second dialog is opened on the same property, still with its user value. This time the
    // expression is empty, and OK accepts the dialog and takes the property out of status 7.
    CDlgViewUserDefault dialog(static_cast<int>(area), m_shell, 1, 2, nullptr, 0);
    dialog.ExpressionEdit()->clear();
    dialog.OnOK();
    ClearActiveObject();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(BDX_GetBDDataStatus(area, m_shell, 0, nullptr) != 7);
}

void FrameServicesTest::quickMenuOpensLeftAtTheRightHalf()
{
    QuickMenuRecord record;
    record.x = 900;
    record.y = 300;
    record.leftEndX = 880;
    // At 900 the point is past the middle of a 1280 wide screen, so the menu ends at leftEndX: 880
    // - 150 = 730. At 600 it is in the left half and the menu starts at the point itself.
    QCOMPARE(QuickMenuPosition(record, 1280, 150), QPoint(730, 300));
    record.x = 600;
    QCOMPARE(QuickMenuPosition(record, 1280, 150), QPoint(600, 300));

    // Through the frame: the menu shows where the position says and the
    // restore entry posts to the parent of the focused window.
    CMainFrame frame;
    QPoint shownAt;
    SetPopupMenuRunner([&](QMenu& menu, const QPoint& at) {
        shownAt = at;
        for (QAction* a : menu.actions())
            if (a->data().toInt() == kQuickRestoreDefault)
                return a;
        // The cast gives both return statements the type QAction*; with a bare nullptr the
        // lambda's return type could not be deduced.
        return static_cast<QAction*>(nullptr);
    });
    record.x = 900;
    record.databaseId = GlobalIDs().corvane.ShellWiz_GrossArea;
    record.element = short(m_shell);
    record.canRestore = 1;
    QCOMPARE(SendMessage(&frame, msg::kQuickMenu, 0, qintptr(&record)), qintptr(1));
    SetPopupMenuRunner(nullptr);
    QCOMPARE(shownAt.y(), 300);
    // The real screen decides the side here, so the check applies only where 900 lies in its right
    // half. The menu must then start left of 880, whatever its width.
    if (QGuiApplication::primaryScreen()->availableGeometry().width() / 2 < 900)
        QVERIFY(shownAt.x() < 880);
}

void FrameServicesTest::activeComponentMessageByCode()
{
    CMainFrame frame;
    QVERIFY(frame.OnCreate() == 0);
    Listener main;
    frame.SetMainView(&main);
    MessageCounter tree;
    // The project tree is watched through an event filter because it is the frame's own object and
    // cannot be replaced by a Listener. OnCreate has to run before this.
    frame.ProjectTree()->installEventFilter(&tree);

    // Code 1 with a main view that has no tabs: the view is told, the tree is not.
    QCOMPARE(SendMessage(&frame, kActiveObjectChangedMessage, 1, 0), qintptr(1));
    QCOMPARE(main.codes, std::vector<int>{1});
    QCOMPARE(tree.count, 0);
    // Other codes reach the tree too.
    QCOMPARE(SendMessage(&frame, kActiveObjectChangedMessage, 2, 0), qintptr(1));
    QCOMPARE(SendMessage(&frame, kActiveObjectChangedMessage, 8, 0), qintptr(1));
    // Code 8 reaches the tree but not the main view, so the view has seen 1 and 2 while the tree
    // has seen 2 and 8.
    QCOMPARE(main.codes, (std::vector<int>{1, 2}));
    QCOMPARE(tree.count, 2);
}

void FrameServicesTest::pendingActivationHappensOnce()
{
    CMainFrame frame;
    QVERIFY(frame.OnCreate() == 0);
    Listener asking;
    const CorvaneIDs& ids = GlobalIDs().corvane;
    // With no active object at the start, the index checked at the end can only come from the
    // pending activation.
    ClearActiveObject();
    frame.SetPendingActivation(kActiveObjectBDB, ids.ShellWiz, m_shell, &asking, 4);
    QVERIFY(frame.ActivationPending());
    QCOMPARE(SendMessage(&frame, msg::kCarryOutPendingActivation), qintptr(1));
    // The second message finds nothing pending. It still returns 1, but the asking window must not
    // be told again, so its list holds a single 4.
    QCOMPARE(SendMessage(&frame, msg::kCarryOutPendingActivation), qintptr(1));
    QCOMPARE(asking.codes, std::vector<int>{4});
    QVERIFY(!frame.ActivationPending());
    QCOMPARE(BDX_GetActiveObjectIndex(ids.ShellWiz, 0), m_shell);
}

void FrameServicesTest::helpOpensTheTopicsPage()
{
    testing::TempDir dir;
    // The help pages are copied because the test deletes them further down. Setting the program
    // path to this folder makes the frame look for Help here.
    std::filesystem::copy(TALVANE_SOURCE_DIR "/data/Help", dir.path() / "Help");
    common::OverrideProgramPath(dir.path() / "talvane");
    ResetHelpTopics();
    std::vector<QUrl> opened;
    SetHelpPageOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    QVERIFY(ShowHelpTopic(123200, kHelpCommandTopic, false, false));
    QVERIFY(ShowHelpTopic(98320, kHelpCommandTopic, true, false));
    // The contents command opens the index page whatever topic number comes with it; the same
    // number as a topic leads to a place within a page.
    QVERIFY(ShowHelpTopic(98320, kHelpCommandContents, false, false));
    QCOMPARE(opened.size(), std::size_t(3));
    QVERIFY(opened[0].toLocalFile().endsWith("/Help/about.html"));
    QCOMPARE(opened[1].fragment(), QString("shell"));
    QVERIFY(opened[2].toLocalFile().endsWith("/Help/index.html"));
    QVERIFY(g_boxes.empty());

    // The frame's message, with the wizard's numbering while its help is on.
    QCOMPARE(SubstituteWizardHelpID(100067), 100063u);
    QCOMPARE(SubstituteWizardHelpID(100160), 100150u);
    QCOMPARE(SubstituteWizardHelpID(100161), 100161u);
    CMainFrame frame;
    QCOMPARE(SendMessage(&frame, msg::kHelpTopic, 98331, 0), qintptr(1));
    QCOMPARE(opened.back().fragment(), QString("navigation"));

    // Without the pages: a message, nothing opened.
    std::filesystem::remove_all(dir.path() / "Help");
    // The topics are reset once the pages are gone, so the next request has to go back to the
    // disk. It fails there with one box that names the topic map, and the opener is not called.
    ResetHelpTopics();
    opened.clear();
    QVERIFY(!ShowHelpTopic(123200, kHelpCommandTopic, false, false));
    QVERIFY(opened.empty());
    QCOMPARE(g_boxes.size(), std::size_t(1));
    QVERIFY(g_boxes[0].text.find("TopicMap.txt") != std::string::npos);
    // The opener refers to the local list opened, so it is removed before the function ends.
    SetHelpPageOpener(nullptr);
    common::OverrideProgramPath({});
    ResetHelpTopics();
}

// The generated main needs only the class declaration, so it can stand in front of the remaining
// slot bodies.
QTEST_MAIN(FrameServicesTest)
void FrameServicesTest::helpWindowShowsThePageAndFollowsItsLinks()
{
    // The program's own window shows the page at its place; another page's
    // link stays in it, and Back returns.
    const QUrl page = QUrl::fromLocalFile(TALVANE_SOURCE_DIR "/data/Help/menus.html");
    // The address carries a fragment for the place within the page, so comparing the browser's
    // source with it checks both the page and the place.
    QUrl print = page;
    print.setFragment("print");
    QVERIFY(CHelpWindow::ShowPage(print));
    CHelpWindow* window = CHelpWindow::Instance();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->Browser()->source(), print);
    QCOMPARE(window->Browser()->documentTitle(), QString("The Menus"));
    QVERIFY(window->windowTitle().endsWith("The Menus"));
    QVERIFY(window->Browser()->toPlainText().contains("Print Setup"));
    // The picture for the guide, when it asks for one.
    if (const QString folder = qEnvironmentVariable("TALVANE_GUIDE_IMAGES"); !folder.isEmpty()) {
        window->resize(640, 520);
        // The new size reaches the layout through events, so they are processed before the picture
        // is taken.
        QCoreApplication::processEvents();
        QVERIFY(window->grab().save(folder + "/help-window.png"));
    }
    // The link is relative and is resolved against the page being shown, so it leads to
    // fields.html in the same Help folder, and its fragment is kept.
    emit window->Browser()->anchorClicked(QUrl("fields.html#undo"));
    QVERIFY(window->Browser()->source().toLocalFile().endsWith("/Help/fields.html"));
    QCOMPARE(window->Browser()->source().fragment(), QString("undo"));
    window->Browser()->backward();
    QCOMPARE(window->Browser()->source(), print);
    // The same window serves the next topic; a missing file opens nothing.
    QVERIFY(CHelpWindow::ShowPage(page));
    QCOMPARE(CHelpWindow::Instance(), window);
    QVERIFY(!CHelpWindow::ShowPage(QUrl::fromLocalFile(TALVANE_SOURCE_DIR "/data/Help/none.html")));
    window->close();
}

void FrameServicesTest::f1OpensTheFieldsTopicAndWebCommandsOpenTheBrowser()
{
    testing::TempDir dir;
    std::filesystem::copy(TALVANE_SOURCE_DIR "/data/Help", dir.path() / "Help");
    // Only the partner page is given in the INI. The test can therefore tell this configured
    // address from the other one, which does not come from this file.
    dir.write("talvane.INI", "[internet]\nPartnerWebPage=https://partner.example.net/\n");
    common::OverrideProgramPath(dir.path() / "talvane");
    ResetHelpTopics();
    std::vector<QUrl> opened;
    SetHelpPageOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    std::vector<QUrl> browsed;
    SetWebAddressOpener([&](const QUrl& url) {
        browsed.push_back(url);
        return true;
    });
    ResetInterfaceState();
    {
        CMainFrame frame;
        QCOMPARE(frame.OnCreate(), 0);
        auto* field = new QPlainTextEdit(&frame);
        field->setProperty(kHelpTopicProperty, 100123u);
        frame.setCentralWidget(field);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.activateWindow();
        field->setFocus();
        // Focus arrives through the window system and not within setFocus, so the test waits for
        // it; the key press that follows is meant for the focused field.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        // F1 on a field: its keyword's topic; elsewhere the module's.
        QTest::keyClick(field, Qt::Key_F1);
        QCOMPARE(opened.size(), std::size_t(1));
        QVERIFY(opened[0].toLocalFile().endsWith("/Help/fields.html"));
        // An invalid QVariant removes the dynamic property, so the field no longer names a topic
        // and help falls back to the page of the current module.
        field->setProperty(kHelpTopicProperty, QVariant());
        frame.Command(57670)->trigger();
        QCOMPARE(opened.size(), std::size_t(2));
        QVERIFY(opened[1].toLocalFile().endsWith("/Help/modules.html"));
        QCOMPARE(opened[1].fragment(), QString("project"));
        // Help contents shows the start page.
        frame.Command(57667)->trigger();
        QVERIFY(opened.back().toLocalFile().endsWith("/Help/index.html"));
        for (int id : {33070, 33071}) {
            QVERIFY(frame.Command(id)->isEnabled());
            frame.Command(id)->trigger();
        }
        frame.hide();
    }
    // The order follows the two commands: 33070 opens the program's page and 33071 the partner
    // page from the INI.
    QCOMPARE(browsed, (std::vector<QUrl>{QUrl("https://talvane.example.org/"), QUrl("https://partner.example.net/")}));
    // Only web addresses are opened.
    QVERIFY(!OpenWebAddress("file:///etc/passwd"));
    QCOMPARE(browsed.size(), std::size_t(2));
    SetWebAddressOpener(nullptr);
    SetHelpPageOpener(nullptr);
    common::OverrideProgramPath({});
    ResetHelpTopics();
}

#include "FrameServicesTest.moc"
