/*
 * Builds the program's main window and keeps its commands, bars and central view in step with the
 * interface mode (0 input, 1 results) and the active module. Each command id has one QAction;
 * menus, tool bar, navigation buttons and several window messages trigger it, and the trigger
 * reaches RunCommand. Mode and module changes go through SetInterfaceMode and SetActiveModule,
 * which make a new central view and hand it to ReplaceView. Mode, module and main window are state
 * of this file, so that the free functions can serve callers without a frame. The constructor
 * makes view, commands and menus; OnCreate must follow to add the bars.
 */
#include "talvane/shell/MainFrame.h"

#include "talvane/shell/ToolCommands.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "platform/corvane32/Corvane32.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/HelpTopics.h"
#include "talvane/services/ProjectFiles.h"
#include "talvane/services/RequiredData.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/shell/AboutDlg.h"
#include "talvane/shell/DisplayPreferences.h"
#include "talvane/shell/DlgStartLoad.h"
#include "talvane/shell/FrameCommands.h"
#include "talvane/shell/FrameDefinitions.h"
#include "talvane/shell/FrameServices.h"
#include "talvane/shell/ImportBDL.h"
#include "talvane/shell/InputCheck.h"
#include "talvane/shell/NavBar.h"
#include "talvane/shell/PlaceholderViews.h"
#include "talvane/shell/QV2App.h"
#include "talvane/shell/ShellBitmaps.h"
#include "talvane/shell/SimulationCommands.h"
#include "talvane/uikit/EditFunnel.h"
#include "talvane/uikit/PrintPage.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/workspace/BDLDataBar.h"
#include "talvane/workspace/TreeViewProject.h"
#include "talvane/workspace/ViewActionButtons.h"
#include "talvane/workspace/ViewMainTab.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

using namespace talvane;
using namespace talvane::shell;

namespace {

// ---- Program-wide state ----

int g_interfaceMode = 0;
// The module of input mode, from 0 to kModuleCount - 1. It keeps its number while results mode is
// shown.
int g_activeModule = 0;
// MakeModuleView sets this when it makes a tabbed view; making a blank or results view leaves the
// number as it was.
int g_mainViewTabCount = 0;
// Until the first mode switch every bar counts as visible.
bool g_firstSwitch = true;
// Read when CreateDockingBars runs: a later change adds or removes no tab on a frame that already
// has its bars.
bool g_actionButtonsInUse = true;
// Like the flag above, read once per frame, when its docking bars are made.
bool g_dataWindowInUse = false;
// A QPointer, so it turns null by itself when the window is deleted and MainWindow() then answers
// null.
QPointer<QWidget> g_mainWindow;

// Each module shows its tabbed view, or the blank view with [preferences]
// MainViewTabbed 0.
bool mainViewTabbed() { return GetINIInt("preferences", "MainViewTabbed", 1) != 0; }

// A static inside the function exists from its first use on, so the command can be set before the
// other globals of this file are initialised.
std::function<void(QWidget*)>& geometryListingCommand()
{
    static std::function<void(QWidget*)> run;
    return run;
}

// The lock-key indicators of the status bar.
constexpr const char* kIndicators[] = {"CAP", "NUM", "SCRL"};

#ifndef NDEBUG
// The developer crash tests: commands of debug builds only, routed to the
// frame but offered by no menu. Each asks the building database to raise its
// signal, so that the crash report can be tried without a real fault.
struct CrashTestCommand
{
    int id;
    const char* label;
    const char* prompt;
    int kind; // BDX_CrashTestFunction's argument
};
constexpr CrashTestCommand kCrashTestCommands[] = {
    {33044, "Illegal &Write", "Write to NULL pointer", 0},
    {33045, "Illegal &Read", "Read from NULL pointer", 1},
    {33046, "Illegal &CRT Read", "Read from NULL pointer via strcpy()", 2},
    {33047, "Illegal &Instruction Read", "Call function located at NULL pointer", 3},
    {33048, "Divide by &Zero", "Divide by zero", 4},
};

void addCrashTestCommands(QWidget& frame)
{
    for (const CrashTestCommand& c : kCrashTestCommands) {
        auto* action = new QAction(QString::fromLatin1(c.label), &frame);
        action->setStatusTip(QString::fromLatin1(c.prompt));
        // The id is kept as data only: the trigger calls the test directly and does not pass
        // through RunCommand.
        action->setData(c.id);
        QObject::connect(action, &QAction::triggered, [kind = c.kind] { BDX_CrashTestFunction(kind); });
        frame.addAction(action);
    }
}
#endif

// Edit > Undo and Cut work on the focused editing control: a text field (a
// spreadsheet cell's editor is one), a text box, or the field of a spin box
// or editable combo box. Null when the focus is elsewhere or read-only.
QLineEdit* focusedLineEdit(QWidget* focus)
{
    // A focus on a combo or spin box gives null here, and the tests below put the box's inner
    // field in its place. A combo box with a fixed list has no such field and stays null.
    QLineEdit* edit = qobject_cast<QLineEdit*>(focus);
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->isEditable())
        edit = combo->lineEdit();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus))
        edit = spin->findChild<QLineEdit*>();
    return edit && !edit->isReadOnly() ? edit : nullptr;
}

// The same rule for a rich text box. qobject_cast of null gives null, so "no focus" is a valid
// argument.
QTextEdit* focusedTextEdit(QWidget* focus)
{
    auto* edit = qobject_cast<QTextEdit*>(focus);
    return edit && !edit->isReadOnly() ? edit : nullptr;
}

// QPlainTextEdit does not derive from QTextEdit, so the cast above misses it and it needs a test
// of its own.
QPlainTextEdit* focusedPlainTextEdit(QWidget* focus)
{
    auto* edit = qobject_cast<QPlainTextEdit*>(focus);
    return edit && !edit->isReadOnly() ? edit : nullptr;
}

// Decides whether Undo and Cut are enabled. It asks the same three lookups as undoOrCutFocused, so
// what enables the commands is also what they act on; a new kind of control must be added to both.
bool editsText(QWidget* focus)
{
    return focusedLineEdit(focus) || focusedTextEdit(focus) || focusedPlainTextEdit(focus);
}

// The lookups exclude each other, so at most one control is changed. With the focus elsewhere
// nothing happens.
void undoOrCutFocused(QWidget* focus, bool undo)
{
    if (QLineEdit* edit = focusedLineEdit(focus))
        undo ? edit->undo() : edit->cut();
    else if (QTextEdit* text = focusedTextEdit(focus))
        undo ? text->undo() : text->cut();
    else if (QPlainTextEdit* plain = focusedPlainTextEdit(focus))
        undo ? plain->undo() : plain->cut();
}

// A missing text gives an empty string, which callers can test with isEmpty.
QString uiString(int group, int index)
{
    const char* text = GetUIString(group, index);
    return text ? QString::fromUtf8(text) : QString();
}

// The project's integer property; false when there is no such value.
bool readProjectInteger(long id, int& value)
{
    // An id of zero or less counts as "no such property" and the database is not asked.
    if (id <= 0)
        return false;
    // Read into a local first, so that the caller's value stays untouched when the read fails.
    // SetInterfaceMode and SetActiveModule pass their own parameter here and then fall back to 0.
    int read = 0;
    if (!BDX_SetDataInteger(id, &read, 0, 0, -1, nullptr, 0))
        return false;
    value = read;
    return true;
}

// Stores a user value in the project; true when stored.
bool writeProjectInteger(long id, int value)
{
    // A missing id gives false without a call, and only a result above zero counts as stored.
    return id > 0 && BDX_SetBDData(id, 0, &value, 0, -1, 7, 0, 1, nullptr) > 0;
}

// isHidden tells the bar's own state. isVisible would be false for a bar whenever the frame itself
// is not on screen, and the states remembered by SetInterfaceMode would be wrong.
bool barShown(const QWidget* bar) { return bar && !bar->isHidden(); }

// A null bar is ignored, so callers need no test for bars that were not created. A bar already in
// the wanted state is left alone.
void showBar(QWidget* bar, bool show)
{
    if (bar && barShown(bar) != show)
        bar->setVisible(show);
}

// The holder of a docking bar's contents: asks for the bar's initial size.
class SizedBarContents : public QWidget
{
public:
    SizedBarContents(QWidget* contents, QSize initialSize) : m_initialSize(initialSize)
    {
        // The contents become a child of this holder and are deleted with it.
        contents->setParent(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(contents);
    }
    // The contents' own size hint is not asked. This is a proposal for the first layout only: the
    // person can still resize the bar.
    QSize sizeHint() const override { return m_initialSize; }

private:
    QSize m_initialSize;
};

// Ownership goes down in a chain: the frame owns the bar, the bar the holder, and the holder the
// contents. The title serves as the object name too, so no two bars should share one.
QDockWidget* makeDockingBar(
    QMainWindow& frame, int id, const char* title, QWidget* contents, QSize size, Qt::DockWidgetArea area)
{
    auto* bar = new QDockWidget(QString::fromLatin1(title), &frame);
    bar->setObjectName(QString::fromLatin1(title));
    SetControlId(bar, id);
    bar->setAllowedAreas(Qt::AllDockWidgetAreas);
    bar->setWidget(new SizedBarContents(contents, size));
    frame.addDockWidget(area, bar);
    return bar;
}

} // namespace

// ---- Program-wide functions ----

namespace talvane::shell {

int InterfaceMode() { return g_interfaceMode; }
int ActiveModule() { return g_activeModule; }
// The frame sets the number just around MakeModuleView, so code that runs while a view is being
// built can ask which module it is for. Otherwise the frame leaves it at kNoModule.
int ModuleBeingCreated() { return GetCreatingModule(); }
int MainViewTabCount() { return g_mainViewTabCount; }
void SetMainViewTabCount(int count) { g_mainViewTabCount = count; }

// Changes the variables only: no view is rebuilt and no bar moved. The two "in use" flags and the
// main window keep their values.
void ResetInterfaceState()
{
    g_interfaceMode = 0;
    g_activeModule = 0;
    SetSwitchingViews(false);
    SetCreatingModule(kNoModule);
    SetCurrentModule(0);
    g_mainViewTabCount = 0;
    // If the next switch goes to results mode, the input bars are remembered as visible without
    // being asked.
    g_firstSwitch = true;
}

bool ActionButtonsInUse() { return g_actionButtonsInUse; }
void SetActionButtonsInUse(bool on) { g_actionButtonsInUse = on; }
bool DataWindowInUse() { return g_dataWindowInUse; }
void SetDataWindowInUse(bool on) { g_dataWindowInUse = on; }

QWidget* MainWindow() { return g_mainWindow; }
void SetMainWindow(QWidget* window) { g_mainWindow = window; }

// The former window comes back when the object goes, so scopes can be nested but must end in
// reverse order.
ScopedMainWindow::ScopedMainWindow(QWidget* window) : m_previous(g_mainWindow) { g_mainWindow = window; }
ScopedMainWindow::~ScopedMainWindow() { g_mainWindow = m_previous; }

// Returns 1 when the text was handed to the frame, and 0 when no frame could take it.
int SetStatusBarText(const char* text)
{
    // Only the window thread may touch the frame; other threads have no
    // main window of their own.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return 0;
    // The main window may be some other widget, for instance one set through ScopedMainWindow; the
    // cast then gives null and the text is dropped.
    auto* frame = qobject_cast<CMainFrame*>(MainWindow());
    if (!frame)
        return 0;
    frame->SetStatusText(text);
    return 1;
}

// Works under the same conditions as SetStatusBarText but gives no result: without a frame, or on
// another thread, the message is dropped.
void PostToMainView(unsigned message, quintptr wParam, qintptr lParam)
{
    if (!qApp || QThread::currentThread() != qApp->thread())
        return;
    if (auto* frame = qobject_cast<CMainFrame*>(MainWindow()))
        frame->PostToMainView(message, wParam, lParam);
}

} // namespace talvane::shell

// ---- The frame ----

CViewBlank::CViewBlank(QWidget* parent) : QWidget(parent)
{
    // A plain child widget shows its parent's background unless it is told to fill its own.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

CMainFrame::CMainFrame()
{
    setWindowTitle(kProgramTitle);
    // Undone in the destructor, which uninstalls the funnel again.
    InstallEditFunnel();
    // The view of the module shown first (the first until a project says
    // otherwise).
    SetCreatingModule(g_activeModule);
    QWidget* view = MakeModuleView();
    SetCreatingModule(kNoModule);
    SetControlId(view, kFirstPaneId);
    setCentralWidget(view);
    // No main view is set yet, so CurrentView falls back to this one.
    m_activeView = view;
    // The whole screen from the start, so that a display without a window
    // manager (which ignores the maximised state) shows the window whole.
    if (const QScreen* display = QGuiApplication::primaryScreen())
        setGeometry(display->availableGeometry());
    else
        resize(1024, 768);
    // A main window that is already set keeps its role; a second frame does not take it over.
    if (!MainWindow())
        SetMainWindow(this);
    // The commands come before the menus and the focus handler, because both look the actions up
    // by id and use them without a test for null.
    CreateCommands();
    SetUpProjectCommands(*this);
    CreateMenus();
    // Undo and Cut follow the focus, so that their keys reach a text field.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // When the whole program loses the focus, the new focus widget is null, editsText gives
        // false and both commands turn grey.
        for (int id : {cmd::kEditUndo, cmd::kEditCut})
            Command(id)->setEnabled(editsText(now));
    });
#ifndef NDEBUG
    addCrashTestCommands(*this);
#endif

    // lParam carries a pointer to UTF-8 text, or 0 for the default text. SetStatusText copies the
    // text, so the pointer is not kept.
    m_messages.on(msg::kSetStatusText, [this](quintptr, qintptr lParam) {
        SetStatusText(reinterpret_cast<const char*>(lParam));
        return qintptr(1);
    });
    // An lParam of 0 or less starts the schematic wizard and 1 the design development wizard. A
    // larger number starts nothing, yet the refresh still takes place and the result is 1.
    m_messages.on(msg::kStartWizard, [this](quintptr, qintptr lParam) {
        if (lParam <= 0)
            StartCommandFromMessage(cmd::kSchematicDesignWizard);
        else if (lParam == 1)
            StartCommandFromMessage(cmd::kDesignDevelopmentWizard);
        PostActionRefresh();
        return qintptr(1);
    });
    m_messages.on(msg::kPerformSimulation, [this](quintptr, qintptr) {
        StartCommandFromMessage(cmd::kPerformSimulation);
        // trigger() returns after the command's handler has run, so the button is switched on only
        // then. It is switched on as well when the command was grey and only a status text
        // appeared.
        EnableActionButton(kActionButtonSimulate, true);
        PostActionRefresh();
        return qintptr(1);
    });
    m_messages.on(msg::kEEMRunWizard, [this](quintptr, qintptr) {
        StartCommandFromMessage(cmd::kEEMRunWizard);
        PostActionRefresh();
        return qintptr(1);
    });
    m_messages.on(msg::kPerformCompliance, [this](quintptr, qintptr) {
        // No compliance rule set can be loaded for a project yet.
        ShowMessageBox(uiString(10, 129).toStdString(), kProgramTitle, mbox::kOk);
        EnableActionButton(kActionButtonCompliance, true);
        // The bar with the action buttons stands in input mode only, so results mode skips the
        // refresh.
        if (InterfaceMode() == 0)
            PostActionRefresh();
        return qintptr(1);
    });
    m_messages.on(msg::kResultsOutputMode, [this](quintptr, qintptr) {
        // Calls RunCommand rather than the action, so the message works even while the action is
        // grey. With results mode already shown, this builds the results view anew.
        RunCommand(cmd::kResultsOutputMode);
        if (InterfaceMode() == 0)
            PostActionRefresh();
        return qintptr(1);
    });
    m_messages.on(msg::kShowComplianceReport, [this](quintptr, qintptr) { return OnShowComplianceReport(); });
    m_messages.on(msg::kShellWizardPropertyChange, [](quintptr wParam, qintptr lParam) {
        return qintptr(AskShellWizardPropertyChange(int(wParam), long(lParam)));
    });
    m_messages.on(msg::kQuickMenu, [this](quintptr, qintptr lParam) {
        return qintptr(RunQuickMenu(reinterpret_cast<const QuickMenuRecord*>(lParam), this));
    });
    m_messages.on(
        kActiveObjectChangedMessage, [this](quintptr wParam, qintptr) { return OnActiveObjectChanged(int(wParam)); });
    m_messages.on(msg::kReactivateMainView, [this](quintptr, qintptr) {
        ReactivateMainView();
        return qintptr(1);
    });
    // Two message numbers share one handler; id is a copy, so replacing it below does not affect
    // the message.
    for (unsigned help : {msg::kHelpTopic, msg::kHelpTopicAlt}) {
        m_messages.on(help, [this](quintptr wParam, qintptr lParam) {
            unsigned id = unsigned(wParam);
            // The id is replaced before the call, so ShowHelpTopic gets the wizard's own topic
            // together with the wizard flag.
            if (m_wizardHelp)
                id = SubstituteWizardHelpID(id);
            ShowHelpTopic(id, kHelpCommandTopic, lParam > 0, m_wizardHelp);
            return qintptr(1);
        });
    }
    m_messages.on(msg::kCarryOutPendingActivation, [this](quintptr, qintptr) {
        // The request stays pending here. OnActiveObjectChanged clears it when code 4 arrives and
        // the waiting window has been told.
        if (m_pending.pending)
            ::SetActiveObject(m_pending.kind, m_pending.command, m_pending.reference, this, quintptr(m_pending.code));
        return qintptr(1);
    });
    m_messages.on(msg::kShowComplianceReportAlt, [this](quintptr, qintptr) { return OnShowComplianceReport(); });
}

CMainFrame::~CMainFrame()
{
    // The children going away move the focus; the commands are gone by then.
    disconnect(m_focusConnection);
    // Takes back the InstallEditFunnel of the constructor.
    talvane::EditFunnel().uninstall();
    // Closing the window hides the bars; the frame no longer follows them.
    for (QDockWidget* bar : {m_projectTabsBar, m_resultsActionsBar, m_resultsTreesBar, m_dataBar})
        if (bar)
            bar->disconnect(this);
}

// The second stage of construction. Gives 0 on success and -1 as soon as one of the first three
// bars reports failure; the bars after it are then not attempted.
int CMainFrame::OnCreate()
{
    // Preferences and definitions serve the whole program, so a further frame finds them loaded
    // and skips this block.
    if (!FrameDefinitionsLoaded()) {
        LoadDisplayPreferences(this);
        const ScreenTextMetrics metrics = GetScreenTextMetrics();
        const QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
        // Without any screen the size passed is QSize(), which is invalid (-1 by -1) rather than
        // zero.
        DecidePropertyDialogs(display ? display->size() : QSize(), metrics.averageCharWidth, metrics.textHeight);
        LoadFrameDefinitions(this);
    }
    if (!CreateStatusBar() || !CreateMainToolBar() || !CreateNavigationBar())
        return -1;
    CreateDockingBars();
    // Comes after the docking bars, because the check marks of the View commands are read from the
    // bars' visibility.
    UpdateCommandUI();
    return 0;
}

// ---- Commands ----

void CMainFrame::CreateCommands()
{
    for (const FrameCommand& c : FrameCommandTable()) {
        QString label = QString::fromLatin1(c.label);
        // "&Copy\tCtrl+C" becomes "&Copy". A label without a tab stays whole: indexOf gives -1,
        // and left() returns the full string for a negative length.
        label = label.left(label.indexOf('\t')); // the shortcut is the action's own
        // The prompt holds the status text, a line break and the tool tip. value() gives an empty
        // string for a missing part, so a prompt without a line break just has no tool tip.
        const QStringList prompt = QString::fromLatin1(c.prompt).split('\n');
        auto* action = new QAction(label.isEmpty() ? prompt.value(1) : label, this);
        action->setData(c.id);
        action->setStatusTip(prompt.value(0));
        action->setToolTip(prompt.value(1));
        // UpdateCommandUI tests the owner again, so the state rules there do not enable such a
        // command by mistake.
        if (c.owner == CommandOwner::Later) {
            action->setEnabled(false);
            action->setToolTip(tr("%1 (not available yet)").arg(prompt.value(1)));
            action->setStatusTip(tr("%1 (not available yet)").arg(prompt.value(0)));
        }
        connect(action, &QAction::triggered, this, [this, id = c.id] { RunCommand(id); });
        addAction(action);
        // Command() finds the action by this id, so an id may stand in the table only once.
        m_commands.emplace(c.id, action);
    }

    // Command() gives null for an unknown id and the result is used at once, so every id listed
    // below must have a row in the command table.
    const auto shortcuts = [this](int id, std::initializer_list<QKeySequence> keys) {
        Command(id)->setShortcuts(QList<QKeySequence>(keys));
    };
    shortcuts(cmd::kFileNew, {QKeySequence(Qt::CTRL | Qt::Key_N)});
    shortcuts(cmd::kFileOpen, {QKeySequence(Qt::CTRL | Qt::Key_O)});
    shortcuts(cmd::kFileSave, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    shortcuts(cmd::kFilePrint, {QKeySequence(Qt::CTRL | Qt::Key_P)});
    // The first key of a list is the one the menu shows; the second works as well.
    shortcuts(cmd::kEditUndo, {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    shortcuts(cmd::kEditCut, {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    shortcuts(cmd::kEditCopy, {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    shortcuts(cmd::kEditPaste, {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    shortcuts(cmd::kHelp, {QKeySequence(Qt::Key_F1)});
    shortcuts(cmd::kNextPane, {QKeySequence(Qt::Key_F6)});
    shortcuts(cmd::kPrevPane, {QKeySequence(Qt::SHIFT | Qt::Key_F6)});

    // These are the ids for which UpdateCommandUI passes a check state. An id added to one place
    // must be added to the other.
    for (int id : {cmd::kProjectInputMode, cmd::kResultsOutputMode, cmd::kViewToolBar, cmd::kViewStatusBar,
             cmd::kViewNavigationBar, cmd::kViewProjectTabs, cmd::kViewDataWindow, cmd::kViewResultsTrees,
             cmd::kViewResultsActions, cmd::kViewInputReportBar})
        Command(id)->setCheckable(true);
}

void CMainFrame::CreateMenus()
{
    for (const FrameMenu& m : FrameMenus()) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(m.title));
        // The menu that receives the next item: the top menu itself, or its submenu between the
        // two markers.
        QMenu* target = menu;
        // The items are one flat list of ids and markers. The list A, kVOZISubmenu, B, C,
        // kSubmenuEnd, D puts A and D in the menu and B and C in the submenu.
        for (int item : m.items) {
            if (item == kSeparator)
                target->addSeparator();
            else if (item == kVOZISubmenu)
                target = menu->addMenu(QString::fromLatin1(kVOZISubmenuTitle));
            else if (item == kSubmenuEnd)
                target = menu;
            else
                target->addAction(Command(item));
        }
        // States are worked out when a menu opens. Slots run in the order they were connected, so
        // the recent files below are filled in after this and have the last word on their first
        // item.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
        if (menu->actions().contains(Command(cmd::kFileMruFirst)))
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateRecentFileMenu);
    }
}

void CMainFrame::UpdateRecentFileMenu()
{
    QAction* first = Command(cmd::kFileMruFirst);
    // Deleting an action also takes it out of its menu, so no old entry stays behind. The list is
    // cleared right after, since its pointers are dead by then.
    for (QAction* action : m_recentFileActions)
        delete action;
    m_recentFileActions.clear();
    const CQV2App* app = GetQV2App();
    const QStringList recent = app ? app->RecentFiles() : QStringList();
    // With no program object or no files, the first item remains as a grey placeholder that marks
    // where the list goes.
    if (recent.isEmpty()) {
        first->setText(tr("Recent File"));
        first->setEnabled(false);
        return;
    }
    const QString projects = QString::fromStdString(ProjectsFolder());
    const auto label = [&](int i) {
        const QString name = CDlgStartLoad::DisplayName(recent[i], projects);
        // The "&" before the number makes it the access key. An "&" in the name is doubled, or the
        // menu would swallow it: the first file, shown as "R&D", gets the label "&1 R&&D".
        return QStringLiteral("&%1 %2").arg(i + 1).arg(QString(name).replace('&', QStringLiteral("&&")));
    };
    first->setText(label(0));
    first->setEnabled(true);
    // The action also belongs to the frame itself, through addAction; owners that are not menus
    // are passed over.
    for (QObject* owner : first->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(owner);
        if (!menu)
            continue;
        const QList<QAction*> items = menu->actions();
        const qsizetype at = items.indexOf(first);
        // Null when the item is the last one, and insertAction then appends. Each new item goes
        // before this same action, so the files come out in the order 2, 3, 4.
        QAction* before = at + 1 < items.size() ? items[at + 1] : nullptr;
        // Starts at 1 because the first item shows file 0. The upper limit matches the id range
        // RunCommand accepts for recent files.
        for (int i = 1; i < recent.size() && i < kRecentFileCount; ++i) {
            auto* action = new QAction(label(i), menu);
            action->setData(cmd::kFileMruFirst + i);
            action->setStatusTip(first->statusTip());
            connect(action, &QAction::triggered, this, [this, id = cmd::kFileMruFirst + i] { RunCommand(id); });
            menu->insertAction(before, action);
            // These actions are not in m_commands, so Command() does not find them. This list is
            // what lets the next opening of the menu delete them.
            m_recentFileActions.push_back(action);
        }
    }
}

// Null for an id without a row in the command table. Code that passes fixed ids relies on the row
// and does not test.
QAction* CMainFrame::Command(int id) const
{
    const auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

void CMainFrame::RunCommand(int id)
{
    // The distance from kModuleFirst is the module number: kModuleFirst + 2 shows module 2. The
    // switch is forced, so the view is rebuilt even when that module is already shown.
    if (id >= cmd::kModuleFirst && id < cmd::kModuleFirst + cmd::kModuleCount) {
        SetActiveModule(id - cmd::kModuleFirst, true);
        return;
    }
    if (id >= cmd::kFileMruFirst && id < cmd::kFileMruFirst + kRecentFileCount) {
        if (CQV2App* app = GetQV2App())
            app->OpenRecentFile(id - cmd::kFileMruFirst);
        return;
    }
    // Triggering a checkable action flips its check mark before this code runs, so isChecked() is
    // already the state wanted. Calling RunCommand with such an id directly flips nothing, and the
    // bar just follows the mark as it stands.
    const auto toggleBar = [this](QWidget* bar, int command) {
        if (bar)
            bar->setVisible(Command(command)->isChecked());
        UpdateCommandUI();
    };
    switch (id) {
    case cmd::kProjectInputMode:
        // A module of -1 leaves the choice to the project: SetActiveModule reads the stored input
        // module, or takes 0 when none can be read.
        SetInterfaceMode(0, -1, true);
        break;
    case cmd::kResultsOutputMode:
        SetInterfaceMode(1, -1, true);
        break;
    case cmd::kReturnToInputMode:
        // The button is grey while the view is rebuilt, so it takes no second click during the
        // switch.
        EnableActionButton(kActionButtonInputMode, false);
        SetInterfaceMode(0, -1, true);
        EnableActionButton(kActionButtonInputMode, true);
        break;
    case cmd::kViewToolBar:
        toggleBar(m_toolBar, id);
        break;
    case cmd::kViewStatusBar:
        toggleBar(statusBar(), id);
        break;
    case cmd::kViewNavigationBar:
        toggleBar(static_cast<QToolBar*>(m_navBar), id);
        break;
    case cmd::kViewProjectTabs:
        toggleBar(m_projectTabsBar, id);
        break;
    case cmd::kViewDataWindow:
        toggleBar(m_dataBar, id);
        break;
    case cmd::kViewResultsTrees:
        toggleBar(m_resultsTreesBar, id);
        break;
    case cmd::kViewResultsActions:
        toggleBar(m_resultsActionsBar, id);
        break;
    case cmd::kAppExit:
        // close() sends a close event, which gives the window the chance to refuse; quitting the
        // program directly would pass that by.
        close();
        break;
    case cmd::kViewInputReportBar:
    case cmd::kEditCopy:
    case cmd::kEditPaste:
        // The selected tab's window copies and pastes its own selection, and
        // the building report shows or hides its bar.
        if (auto* tabs = qobject_cast<CViewMainTab*>(CurrentView()))
            if (QWidget* page = tabs->GetActiveTabView())
                SendMessage(page, msg::kWmCommand, quintptr(id), 0);
        break;
    case cmd::kEditUndo:
    case cmd::kEditCut: {
        // A window of its own (a property screen) undoes in its own way.
        QWidget* focus = QApplication::focusWidget();
        // A result of 0 means that the other window did not take the undo; the focused field's own
        // undo is then tried. Cut goes straight to the field.
        if (id == cmd::kEditUndo && focus && focus->window() != this &&
            SendMessage(focus->window(), msg::kWmCommand, quintptr(id), 0))
            break;
        undoOrCutFocused(focus, id == cmd::kEditUndo);
        break;
    }
    case cmd::kNextPane:
        focusNextPrevChild(true);
        break;
    case cmd::kPrevPane:
        focusNextPrevChild(false);
        break;
    case cmd::kFileNew:
    case cmd::kFileOpen:
        if (CQV2App* app = GetQV2App())
            app->OnCommand(id);
        break;
    case cmd::kImportFile:
        OnImportFile();
        break;
    case cmd::kCheckBuildingDescription:
        talvane::shell::CheckBuildingDescription(*this);
        break;
    case cmd::kFilePrint:
    case cmd::kFilePrintDirect:
    case cmd::kFilePrintPreview:
        PrintActiveView(id == cmd::kFilePrintPreview);
        break;
    case cmd::kFilePrintSetup:
        RunPrintSetup(this);
        break;
    case cmd::kHelpFinder:
        ShowHelpTopic(0, kHelpCommandContents, false, false);
        break;
    case cmd::kHelp: {
        // F1: the focused field's topic, else the module or mode shown.
        unsigned topic = FocusedHelpTopic(QApplication::focusWidget());
        // 0 means that the focused widget has no topic of its own. The topic is then the base plus
        // a command id: with module 2 in input mode, kCommandHelpBase + kModuleFirst + 2.
        if (!topic)
            topic = kCommandHelpBase +
                unsigned(InterfaceMode() != 0 ? cmd::kResultsOutputMode : cmd::kModuleFirst + ActiveModule());
        ShowHelpTopic(topic, kHelpCommandTopic, false, false);
        break;
    }
    case cmd::kVisitHomePage:
        OpenWebAddress(QString::fromUtf8(DefaultNames::kProductWebPage));
        break;
    case cmd::kVisitPartnerSite:
        OpenWebAddress(QString::fromStdString(
            GetINIString(kPartnerWebPageSection, kPartnerWebPageKey, kDefaultPartnerWebPage, false)));
        break;
    case cmd::kWizardHelp:
        // Set just for the length of the call, so that help messages arriving meanwhile are
        // treated as the wizard's and later ones are not.
        m_wizardHelp = true;
        ShowHelpTopic(0, kHelpCommandContents, false, true);
        m_wizardHelp = false;
        break;
    case cmd::kPerformSimulation:
        PerformSimulation(*this);
        break;
    case cmd::kViewSimulationOutput:
        ViewSimulationOutput(*this);
        break;
    case cmd::kKyVisSettings:
        EditKyVisSettings(*this);
        break;
    case cmd::kParametricRuns:
        EditParametricRuns(*this);
        break;
    case cmd::kGeometryDataListing:
        if (geometryListingCommand())
            geometryListingCommand()(this);
        break;
    case cmd::kAppAbout: {
        CAboutDlg about(this);
        about.exec();
        break;
    }
    default: // the read-progress test has an empty handler; the rest are not built yet
        RunProjectCommand(*this, id);
        break;
    }
}

// Decides whether the print commands are enabled. Results mode needs a results view and a loaded
// report; input mode asks the selected tab. The blank view prints nothing.
bool CMainFrame::ActiveViewPrints() const
{
    if (InterfaceMode() != 0) {
        const auto* view = qobject_cast<CResultsView*>(CurrentView());
        return view && ResultsModel().ActiveReport() && ResultsModel().ActiveReport()->loaded;
    }
    const auto* tabs = qobject_cast<CViewMainTab*>(CurrentView());
    return tabs && tabs->ActiveTabPrints();
}

void CMainFrame::PrintActiveView(bool preview)
{
    // The results view prints its report; in input mode the tabbed main view
    // hands the order to its selected tab's window, which prints its page.
    if (InterfaceMode() != 0) {
        if (auto* view = qobject_cast<CResultsView*>(CurrentView())) {
            if (preview)
                view->PrintPreview();
            else
                view->PrintWithDialog();
        }
        return;
    }
    // Tested again here, although the commands are grey otherwise, because the tab may have
    // changed since the last update of their states.
    if (auto* tabs = qobject_cast<CViewMainTab*>(CurrentView()); tabs && tabs->ActiveTabPrints())
        PostToMainView(preview ? msg::kPrintPreviewView : msg::kPrintView);
}

// An open project alone is not enough: it must hold at least one object, and input mode must be
// shown.
bool CMainFrame::ProjectCommandsAvailable() const
{
    const short project = GlobalIDs().corvane.Project;
    return InterfaceMode() == 0 && project > 0 && BDX_GetNumObjects(project, 0, nullptr) > 0;
}

void CMainFrame::UpdateCommandUI()
{
    const int mode = InterfaceMode();
    // A checked value of -1 leaves the check mark as it is, 0 clears it and 1 sets it.
    const auto set = [this](int id, bool enabled, int checked = -1) {
        QAction* action = Command(id);
        const FrameCommand* row = FindFrameCommand(id);
        // The table has the last word: a command marked Later stays grey whatever state is asked
        // for.
        action->setEnabled(enabled && row && row->owner != CommandOwner::Later);
        if (checked >= 0)
            action->setChecked(checked != 0);
    };
    set(cmd::kProjectInputMode, mode != 0, mode == 0);
    set(cmd::kResultsOutputMode, mode == 0, mode != 0);
    for (int k = 0; k < cmd::kModuleCount; ++k) {
        set(cmd::kModuleFirst + k, k != ActiveModule());
        // A button takes over the state of its module's action, so the active module's button is
        // grey. Buttons not yet made, or left out, are null and skipped.
        if (m_navButtons[k])
            static_cast<QAbstractButton*>(m_navButtons[k])->setEnabled(Command(cmd::kModuleFirst + k)->isEnabled());
    }
    set(cmd::kViewToolBar, m_toolBar != nullptr, barShown(m_toolBar));
    set(cmd::kViewStatusBar, true, barShown(statusBar()));
    set(cmd::kViewNavigationBar, mode == 0 && m_navBar, barShown(static_cast<QToolBar*>(m_navBar)));
    set(cmd::kViewProjectTabs, mode == 0 && m_projectTabsBar, barShown(m_projectTabsBar));
    set(cmd::kViewDataWindow, mode == 0 && m_dataBar, barShown(m_dataBar));
    set(cmd::kViewResultsTrees, mode != 0 && m_resultsTreesBar, barShown(m_resultsTreesBar));
    set(cmd::kViewResultsActions, mode != 0 && m_actionButtons && m_resultsActionsBar, barShown(m_resultsActionsBar));
    // The building report tab's bar, as its window says (property
    // "inputReportBar": 0 none, 1 hidden, 2 shown).
    {
        // Stays 0 without a tabbed view or a selected page. A page that does not set the property
        // gives 0 as well, and the command turns grey.
        int reportBar = 0;
        if (auto* tabs = qobject_cast<CViewMainTab*>(CurrentView()); tabs && mode == 0)
            if (QWidget* page = tabs->GetActiveTabView())
                reportBar = page->property("inputReportBar").toInt();
        set(cmd::kViewInputReportBar, reportBar > 0, reportBar == 2);
    }
    const bool projectCommands = ProjectCommandsAvailable();
    for (int id : {cmd::kPerformSimulation, cmd::kCheckBuildingDescription, cmd::kGeometryDataListing,
             cmd::kParametricRuns, cmd::kKyVisSettings})
        set(id, projectCommands);
    set(cmd::kViewSimulationOutput, GetActiveDocument() != nullptr);
    for (int id : {cmd::kEditUndo, cmd::kEditCut})
        set(id, editsText(QApplication::focusWidget()));
    const bool prints = ActiveViewPrints();
    for (int id : {cmd::kFilePrint, cmd::kFilePrintDirect, cmd::kFilePrintPreview})
        set(id, prints);
    {
        const CQV2App* app = GetQV2App();
        set(cmd::kFileMruFirst, app && !app->RecentFiles().isEmpty());
    }
    set(cmd::kImportFile, GetActiveDocument() != nullptr && ImportFileEnabled());
    // Runs last, so its answers replace the states set above. A negative answer means "not decided
    // here" and leaves the earlier state.
    for (const FrameCommand& c : FrameCommandTable())
        if (const int enabled = ProjectCommandEnabled(*this, c.id); enabled >= 0)
            set(c.id, enabled != 0);
}

// ---- Bars ----

bool CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    m_messagePane = new QLabel(bar);
    // The stretch of 1 gives the message all the width the permanent indicators at the right leave
    // free.
    bar->addWidget(m_messagePane, 1);
    for (const char* indicator : kIndicators) {
        auto* pane = new QLabel(QString::fromLatin1(indicator), bar);
        pane->setObjectName(QString::fromLatin1(indicator));
        pane->setAlignment(Qt::AlignCenter);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        // The text's width in the pane's own font plus 8 pixels, so that the sunken frame does not
        // cut into the letters.
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(pane->text()) + 8);
        // The lock keys' state is not read on this system: the indicator shows greyed.
        pane->setEnabled(false);
        pane->setToolTip(tr("The state of this lock key is not shown on this system."));
        bar->addPermanentWidget(pane);
    }
    // Null brings up the default text, so the pane is not blank at the start.
    SetStatusText(nullptr);
    bar->show();
    return true;
}

bool CMainFrame::CreateMainToolBar()
{
    m_toolBar = addToolBar(tr("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("Toolbar"));
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_toolBar->setIconSize(kToolBarImageSize);
    for (int id : MainToolBarButtons()) {
        if (id == kSeparator) {
            m_toolBar->addSeparator();
            continue;
        }
        // The button's picture shows beside its menu item as well.
        QAction* action = Command(id);
        action->setIcon(ToolBarIcon(id));
        m_toolBar->addAction(action);
    }
    return true;
}

bool CMainFrame::CreateNavigationBar()
{
    m_navBar = new CQVNavBar(this);
    auto* bar = static_cast<QToolBar*>(m_navBar);
    bar->setWindowTitle(tr("Navigation Bar"));
    bar->setObjectName(QStringLiteral("Navigation Bar"));
    SetControlId(bar, kNavigationBarId);
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    bar->setIconSize(kNavImageSize);
    addToolBar(Qt::TopToolBarArea, bar);
    // A button shows its picture above its text.
    const int height = kNavImageSize.height() + bar->fontMetrics().height() + 6;
    // A button at least as wide as its caption in the bold face the active
    // module's button shows, with room on both sides.
    QFont bold = bar->font();
    bold.setWeight(QFont::Weight(kNavActiveWeight));
    const QFontMetrics boldMetrics(bold);
    for (int k = 0; k < cmd::kModuleCount; ++k) {
        // An empty text leaves the action with the label from the command table. The button then
        // has no caption and falls back to the minimum width.
        const QString text = uiString(0, k);
        QAction* action = Command(cmd::kModuleFirst + k);
        if (!text.isEmpty())
            action->setText(text);
        // The button draws its text as it stands: "&&" is the text's escaped "&".
        QString shown = text;
        shown.replace(QLatin1String("&&"), QLatin1String("&"));
        const int width = std::max(ScaleX(120), boldMetrics.horizontalAdvance(shown) + 2 * kNavCaptionMargin);
        QWidget* control = m_navBar->AddControl(
            "CNavButton", shown, QRect(0, 0, width, height), cmd::kModuleFirst + k, BS_OWNERDRAW, 0, 0);
        auto* button = qobject_cast<CNavButton*>(control);
        // A control of another kind leaves this module's slot null, which UpdateCommandUI and
        // NavigationButton both accept.
        if (!button)
            continue;
        button->SetImages(NavActiveImageID(k), NavNormalImageID(k));
        // The click goes through the action, and a disabled action ignores trigger(). A grey
        // module therefore cannot be reached by its button either.
        connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
        m_navButtons[k] = button;
    }
    return true;
}

// Null for a number outside the modules as well as for a module whose button was not made.
CNavButton* CMainFrame::NavigationButton(int module) const
{
    return module >= 0 && module < cmd::kModuleCount ? m_navButtons[module] : nullptr;
}

void CMainFrame::CreateDockingBars()
{
    const QSize sideBar(ScaleX(220), ScaleY(200));
    setDockOptions(dockOptions() | QMainWindow::AllowTabbedDocks);

    m_projectTabs = new QTabWidget;
    m_projectTabs->setTabPosition(QTabWidget::South);
    m_projectTree = new CTreeViewProject;
    m_projectTree->SetNotifyTarget(this);
    // Without the buttons m_actionButtons stays null, and that null is what the other methods
    // test: ActivateProjectTab and EnableActionButton then do nothing.
    if (ActionButtonsInUse()) {
        m_actionButtons = new CViewActionButtons;
        m_actionButtons->SetMessageTarget(this);
        m_projectTabs->addTab(m_actionButtons, uiString(29, 14));
    }
    // The tree is tab 1 behind the action buttons, or tab 0 without them. The picture number below
    // is shifted by one in the second case, so the tree gets picture 1 both times.
    m_projectTabs->addTab(m_projectTree, uiString(29, 15));
    // The image list holds the action buttons' picture, then the tree's.
    for (int i = 0; i < m_projectTabs->count(); ++i)
        m_projectTabs->setTabIcon(
            i, QPixmap::fromImage(ImageListImage(kProjectTabsImageListID, m_actionButtons ? i : i + 1)));
    if (m_actionButtons)
        m_projectTabs->setCurrentWidget(m_actionButtons);
    m_projectTabsBar =
        makeDockingBar(*this, kProjectTabsBarId, "Project Tabs", m_projectTabs, sideBar, Qt::LeftDockWidgetArea);

    m_resultsActions = new CResultsActionBar;
    // Goes through the action, so a grey command does not run from this bar either.
    connect(m_resultsActions, &CResultsActionBar::commandRequested, this, [this](int id) {
        if (QAction* action = Command(id))
            action->trigger();
    });
    m_resultsActionsBar = makeDockingBar(*this, kResultsActionsBarId, "Results Actions", m_resultsActions,
        QSize(ScaleX(220), ScaleY(96)), Qt::LeftDockWidgetArea);
    // The results bars start hidden, as the frame starts in input mode; SetInterfaceMode shows
    // them.
    m_resultsActionsBar->hide();

    auto* resultsTabs = new QTabWidget;
    resultsTabs->setTabPosition(QTabWidget::South);
    m_reportsTree = new CTreeViewReports;
    m_runsTree = new CTreeViewRuns;
    resultsTabs->addTab(m_reportsTree, QStringLiteral("Reports"));
    resultsTabs->addTab(m_runsTree, QStringLiteral("Projects / Runs"));
    for (int i = 0; i < resultsTabs->count(); ++i)
        resultsTabs->setTabIcon(i, QPixmap::fromImage(ImageListImage(kResultsTreesImageListID, i)));
    // The trees switch the results view's report and runs.
    connect(m_reportsTree, &CTreeViewReports::reportChosen, this, [this](int id) {
        // Without a results view the shared model is switched directly, so the choice is not lost.
        if (auto* view = qobject_cast<CResultsView*>(CurrentView()))
            view->OnSwitchReport(id);
        else
            ResultsModel().SwitchReport(id);
        // Asked after the switch, because before it the model would still give the limit of the
        // former report.
        m_runsTree->SetMaxRuns(ResultsModel().MaxRuns());
    });
    connect(m_runsTree, &CTreeViewRuns::runsChanged, this, [this](const std::vector<CQVResultsEntry*>& runs) {
        // Without a results view the choice of runs goes no further from here.
        if (auto* view = qobject_cast<CResultsView*>(CurrentView()))
            view->OnSwitchProjectRun(runs);
    });
    m_resultsTreesBar =
        makeDockingBar(*this, kResultsTreesBarId, "Results Trees", resultsTabs, sideBar, Qt::LeftDockWidgetArea);
    m_resultsTreesBar->hide();

    // When the window is not in use m_dataBar stays null. showBar, barShown and the toggle in
    // RunCommand accept that.
    if (DataWindowInUse())
        m_dataBar = makeDockingBar(*this, kDataWindowBarId, "Data Window", new CBDLDataBar, CBDLDataBar::DefaultSize(),
            Qt::BottomDockWidgetArea);

    resizeDocks({m_projectTabsBar}, {sideBar.width()}, Qt::Horizontal);
    // Connected last, so that hiding the results bars above starts no update. From here on a bar
    // closed by its own button also loses its check mark in the View menu.
    for (QDockWidget* bar : {m_projectTabsBar, m_resultsActionsBar, m_resultsTreesBar, m_dataBar})
        if (bar)
            connect(bar, &QDockWidget::visibilityChanged, this, &CMainFrame::UpdateCommandUI);
}

void CMainFrame::sizeResultsBars()
{
    // The first time the results bars stand on a shown frame, the action
    // pane keeps the height of its buttons and the trees take the rest.
    if (m_resultsBarsSized || !isVisible() || !barShown(m_resultsTreesBar))
        return;
    // Set once and not cleared here, so sizes the person gives the bars later are not overwritten
    // on the next switch to results mode.
    m_resultsBarsSized = true;
    resizeDocks({m_resultsTreesBar}, {ScaleX(220)}, Qt::Horizontal);
    // With ScaleY leaving numbers as they are, a frame 900 high asks for 96 and 900, and one only
    // 150 high for 96 and 200: the trees' request does not go below ScaleY(200).
    if (barShown(m_resultsActionsBar))
        resizeDocks(
            {m_resultsActionsBar, m_resultsTreesBar}, {ScaleY(96), std::max(ScaleY(200), height())}, Qt::Vertical);
}

// ---- Status text, document, refresh ----

void CMainFrame::SetStatusText(const char* text)
{
    // Texts that arrive before CreateStatusBar has made the pane are dropped.
    if (!m_messagePane)
        return;
    // Null and empty text both bring back the default text, so a caller clears its message by
    // passing either.
    m_messagePane->setText(text && *text ? QString::fromUtf8(text) : uiString(10, 0));
    // Draws at once instead of waiting for the event loop, so the text also appears while long
    // work keeps the window thread busy.
    m_messagePane->repaint();
}

QString CMainFrame::StatusText() const { return m_messagePane ? m_messagePane->text() : QString(); }

// A document counts as active only while there is a view; without one the answer is null even if a
// document is set.
ProjectDocument* CMainFrame::GetActiveDocument() const { return CurrentView() ? m_document : nullptr; }

// The frame only keeps the pointer; it does not own the document.
void CMainFrame::SetDocument(ProjectDocument* document) { m_document = document; }

void CMainFrame::SetModifiedFlag(bool modified)
{
    if (ProjectDocument* document = GetActiveDocument())
        document->SetModifiedFlag(modified);
}

void CMainFrame::RefreshProjectTabsBar()
{
    // With the bar hidden the focus is left alone too, not only the drawing.
    if (!barShown(m_projectTabsBar))
        return;
    m_projectTabsBar->repaint();
    // Gives the focus back to the view after a click on the bar has taken it.
    if (QWidget* view = CurrentView())
        SetActiveView(view);
}

// ---- Views ----

QWidget* CMainFrame::ActiveView() const { return m_activeView; }

// The main view comes first because the active view may be just the page of its selected tab. Null
// only when neither is set or still exists.
QWidget* CMainFrame::CurrentView() const { return m_mainView ? m_mainView.data() : m_activeView.data(); }

// Null does not clear the main view; ReplaceView does that when the view goes.
void CMainFrame::SetMainView(QWidget* view)
{
    if (view)
        m_mainView = view;
}

void CMainFrame::SetActiveView(QWidget* view)
{
    m_activeView = view;
    // The focus moves only on a shown frame; before that the view is just remembered.
    if (view && isVisible())
        view->setFocus();
}

void CMainFrame::ReplaceView(QWidget* view)
{
    // Must be read first: the answer depends on m_mainView and m_activeView, and both change
    // below.
    QWidget* old = CurrentView();
    // The main view goes with the view it names.
    if (m_mainView == old)
        m_mainView = nullptr;
    // Taken out before the new view is set, so that QMainWindow does not dispose of the old view
    // itself; hiding and deleting it is done below.
    if (old == centralWidget())
        takeCentralWidget();
    setCentralWidget(view);
    view->show();
    SetActiveView(view);
    if (old && old != view) {
        old->hide();
        // Deleted later, from the event loop, because the switch may have started in one of the
        // old view's own handlers, which still has to return.
        old->deleteLater();
    }
}

// A negative mode means the one stored in the project. The steps depend on their order: settle the
// mode, swap the bars while the old mode is still on record, record the new mode, then build the
// view.
void CMainFrame::SetInterfaceMode(int mode, int module, bool force)
{
    const CorvaneIDs& ids = GlobalIDs().corvane;
    // Remembered before mode is overwritten: only a mode the caller asked for is written back, not
    // one just read from the project.
    const bool modeGiven = mode >= 0;
    if (!modeGiven && !readProjectInteger(ids.Project_ActiveMode, mode))
        mode = 0;
    // Two modes: a project file with another number opens in results mode.
    mode = mode != 0 ? 1 : 0;
    const bool modeChanges = mode != g_interfaceMode;
    // A change of mode forces the module switch as well. Back from results mode the module number
    // may be unchanged while the central view is still the results view, and SetActiveModule would
    // otherwise return early.
    force = force || modeChanges;
    SetSwitchingViews(true);

    if (mode != 0) {
        EndGeometryEditing(true);
        // Remembered on a real change only. A repeated call in results mode would find the input
        // bars already hidden and store that as the person's choice.
        if (modeChanges) {
            m_navBarVisible = g_firstSwitch || barShown(static_cast<QToolBar*>(m_navBar));
            m_projectTabsVisible = g_firstSwitch || barShown(m_projectTabsBar);
            m_dataBarVisible = g_firstSwitch || barShown(m_dataBar);
        }
        // Sent while the old view is still in place; ShowResultsView replaces it further down.
        SendToMainView(msg::kClearDataForm);
        showBar(static_cast<QToolBar*>(m_navBar), false);
        showBar(m_projectTabsBar, false);
        showBar(m_dataBar, false);
        if (m_runsTree) {
            const ProjectDocument* document = GetActiveDocument();
            // Without a document the list is filled for an empty path.
            m_runsTree->FillRunList(document ? QString::fromStdString(document->GetPathName()) : QString());
        }
        if (m_resultsActionsVisible && m_actionButtons)
            showBar(m_resultsActionsBar, true);
        if (m_resultsTreesVisible)
            showBar(m_resultsTreesBar, true);
        // Comes after the bars are shown, because it does nothing while the trees' bar is hidden.
        sizeResultsBars();
    } else {
        // g_interfaceMode still holds the mode being left, so the results bars' state is stored
        // only when results mode was really shown. Without action buttons the results actions bar
        // is not brought up by a switch, and its hidden state is not taken as a choice.
        if (g_interfaceMode != 0) {
            if (m_actionButtons)
                m_resultsActionsVisible = barShown(m_resultsActionsBar);
            m_resultsTreesVisible = barShown(m_resultsTreesBar);
        }
        showBar(m_resultsActionsBar, false);
        showBar(m_resultsTreesBar, false);
        if (m_navBarVisible)
            showBar(static_cast<QToolBar*>(m_navBar), true);
        if (m_projectTabsVisible)
            showBar(m_projectTabsBar, true);
        if (m_dataBarVisible)
            showBar(m_dataBar, true);
        EnableActionButton(kActionButtonSimulation, true);
    }

    g_firstSwitch = false;
    // Recorded before the views are built, because UpdateCommandUI, which SetActiveModule calls,
    // reads the mode from here.
    g_interfaceMode = mode;
    // The shown mode is view state: kept with the project's next save, it
    // marks nothing modified.
    if (modeGiven)
        writeProjectInteger(ids.Project_ActiveMode, mode);

    if (mode == 0) {
        SetActiveModule(module, force);
    } else {
        ShowResultsView();
        ReactivateMainView();
    }
    SetSwitchingViews(false);
    UpdateCommandUI();
}

// A negative module means the one stored in the project. The new view is made first and replaces
// the old one only when it exists.
void CMainFrame::SetActiveModule(int module, bool force)
{
    const CorvaneIDs& ids = GlobalIDs().corvane;
    const bool moduleGiven = module >= 0;
    if (!moduleGiven && !readProjectInteger(ids.Project_InputModule, module))
        module = 0;
    // A stored number outside the six modules (a damaged project) shows the first.
    if (module < 0 || module >= cmd::kModuleCount)
        module = 0;
    // SetActiveModule(2, false) with module 2 shown ends here. The switching flag is cleared
    // because SetInterfaceMode may have set it before the call.
    if (!force && module == g_activeModule) {
        SetSwitchingViews(false);
        return;
    }

    SetSwitchingViews(true);
    QWidget* old = CurrentView();
    // Both views exist side by side for a moment. The old one gives up kFirstPaneId first, so that
    // a search for that id finds the new view.
    if (old)
        SetControlId(old, cmd::kModuleFirst + module);
    EndGeometryEditing(true, old);

    SetCreatingModule(module);
    QWidget* view = MakeModuleView();
    SetCreatingModule(kNoModule);
    if (!view) {
        SetSwitchingViews(false);
        return;
    }
    SetControlId(view, kFirstPaneId);

    // Changed only once the new view exists, so that without one the former module stays in force.
    // The services are told the same number, and the two must not drift apart.
    g_activeModule = module;
    SetCurrentModule(module);
    // So is the shown module.
    if (moduleGiven)
        writeProjectInteger(ids.Project_InputModule, module);
    ReplaceView(view);
    SetSwitchingViews(false);
    if (m_projectTree)
        m_projectTree->LoadModuleTree(module, 0, 0, false);
    UpdateCommandUI();
}

void CMainFrame::ShowResultsView()
{
    SetSwitchingViews(true);
    // The old view gives up the first pane's id here as well, before the new one takes it.
    if (QWidget* old = CurrentView())
        SetControlId(old, cmd::kResultsOutputMode);
    // Made anew on each call, so a forced switch to results mode also rebuilds the view.
    auto* view = new CResultsView(this);
    SetControlId(view, kFirstPaneId);
    SetSwitchingViews(false);
    ReplaceView(view);
}

void CMainFrame::EndGeometryEditing(bool, QWidget* view)
{
    // Shapes are edited only in the tabbed main view's geometry tab; the
    // blank and results views have no editing to end.
    if (!view)
        view = CurrentView();
    if (!qobject_cast<CViewMainTab*>(view) || MainViewTabCount() <= 0)
        return;
}

// The caller gives the view its id and puts it in place; the frame is its parent from the start.
QWidget* CMainFrame::MakeModuleView()
{
    if (!mainViewTabbed())
        return new CViewBlank(this);
    auto* tabs = new CViewMainTab(this);
    SetMainViewTabCount(tabs->count());
    // Connected after the tabs are built, so a tab change during construction does not activate
    // anything while the former view is still the current one.
    connect(tabs, &CViewMainTab::viewTabEntered, this, &CMainFrame::ActivateMainTabView);
    return tabs;
}

void CMainFrame::ActivateMainTabView()
{
    QWidget* view = CurrentView();
    if (MainViewTabCount() > 0 && !view)
        return;
    // The tab view stays the main view while its selected tab's window
    // becomes the active one.
    if (auto* tabs = qobject_cast<CViewMainTab*>(view)) {
        SetMainView(tabs);
        // Without a selected page the tab view itself becomes the active view.
        if (QWidget* page = tabs->GetActiveTabView())
            view = page;
    }
    SetActiveView(view);
}

// The code decides who is told. 1 goes to the main view, activates its tab and ends there. 2 goes
// to the main view and the parent of the focused widget, 4 to the main view and the window of the
// pending activation. Every code except 1 then reaches the project tree.
qintptr CMainFrame::OnActiveObjectChanged(int code)
{
    // The geometry views follow the active component once they exist; the
    // main view (else the active view) is told in any case.
    if (code == 1 || code == 2 || code == 4) {
        if (QWidget* view = CurrentView())
            SendMessage(view, kActiveObjectChangedMessage, quintptr(code), 0);
        if (code == 1) {
            if (qobject_cast<CViewMainTab*>(CurrentView()))
                ActivateMainTabView();
            return 1;
        }
        if (code == 2) {
            QWidget* focus = QApplication::focusWidget();
            if (focus && focus->parentWidget())
                SendMessage(focus->parentWidget(), kActiveObjectChangedMessage, 2, 0);
        } else if (m_pending.pending && m_pending.window) {
            SendMessage(m_pending.window, kActiveObjectChangedMessage, 4, 0);
            // Cleared after the window has been told, so the request still counts as pending while
            // the window handles the message.
            m_pending.pending = false;
        }
    }
    if (m_projectTree)
        SendMessage(m_projectTree, kActiveObjectChangedMessage, quintptr(code), 0);
    return 1;
}

// Keeps one request: a new one replaces the last. It is only noted here; the
// kCarryOutPendingActivation message carries it out, and code 4 completes it.
void CMainFrame::SetPendingActivation(int kind, int command, int reference, QObject* window, int code)
{
    m_pending = PendingActivation{true, kind, command, reference, window, code};
}

void CMainFrame::ActivateProjectTab(const QMetaObject* viewClass)
{
    // With the tree as the only tab there is nothing to choose.
    if (!m_actionButtons || !m_projectTabs)
        return;
    // Compares the class itself, so a class derived from CTreeViewProject does not count. Any
    // other class given selects the action buttons.
    bool wantTree = viewClass == &CTreeViewProject::staticMetaObject;
    if (!viewClass) {
        int detailed = 0;
        // Without a class the project decides: the tree when the interface mode is not enforced or
        // the stored value is 1. A value that cannot be read leaves 0 and selects the action
        // buttons.
        wantTree = !EnforceInterfaceMode() ||
            (readProjectInteger(GlobalIDs().corvane.Project_InterfaceMode, detailed) && detailed == 1);
    }
    QWidget* wanted = wantTree ? static_cast<QWidget*>(m_projectTree) : static_cast<QWidget*>(m_actionButtons);
    if (m_projectTabs->currentWidget() != wanted)
        m_projectTabs->setCurrentWidget(wanted);
}

bool CMainFrame::EnableActionButton(int id, bool enable)
{
    if (!m_actionButtons)
        return false;
    // This one button stands on the results actions bar, the others on the project tabs bar. False
    // also means that the bar concerned does not exist.
    if (id == kActionButtonInputMode)
        return m_resultsActions && m_resultsActions->EnableButton(id, enable);
    return m_actionButtons->EnableButton(id, enable);
}

// Without a view the result is 0 too, so a caller cannot tell that from a handler that returned 0.
qintptr CMainFrame::SendToMainView(unsigned message, quintptr wParam, qintptr lParam)
{
    QWidget* view = CurrentView();
    return view ? SendMessage(view, message, wParam, lParam) : 0;
}

void CMainFrame::PostToMainView(unsigned message, quintptr wParam, qintptr lParam)
{
    if (QWidget* view = CurrentView())
        PostMessage(view, message, wParam, lParam);
}

// ---- Messages ----

bool CMainFrame::event(QEvent* event)
{
    // The frame's own messages come first; those it handles do not reach QMainWindow.
    if (m_messages.dispatch(event))
        return true;
    // The base class deals with a show event first; the sizing below needs a frame that is
    // visible. Later show events change nothing, as the bars are sized once.
    const bool handled = QMainWindow::event(event);
    // A frame opened in results mode sizes its bars once it is shown.
    if (event->type() == QEvent::Show)
        sizeResultsBars();
    return handled;
}

void CMainFrame::ReactivateMainView()
{
    SendToMainView(msg::kReactivateMainView);
    // The current view is asked for again, since handling the message may have changed it.
    if (QWidget* view = CurrentView())
        SetActiveView(view);
}

// Run after a command that came by message: it sets the commands' states, redraws the action
// buttons and gives the focus back to the view.
void CMainFrame::PostActionRefresh()
{
    UpdateCommandUI();
    RefreshProjectTabsBar();
}

// An unknown id is ignored. A grey command is not run, but the status bar says so, with the access
// key mark removed: "&Run" gives "Run is not available yet."
void CMainFrame::StartCommandFromMessage(int id)
{
    QAction* action = Command(id);
    if (action && action->isEnabled())
        action->trigger();
    else if (action)
        SetStatusText(qPrintable(tr("%1 is not available yet.").arg(action->text().remove('&'))));
}

qintptr CMainFrame::OnShowComplianceReport()
{
    // Grey while the message box stands, so the button takes no second click; two message numbers
    // lead here.
    EnableActionButton(kActionButtonComplianceReport, false);
    // No compliance rule set can be loaded for a project yet, so there is
    // no report to show.
    ShowMessageBox(uiString(10, 130).toStdString(), kProgramTitle, mbox::kOk);
    EnableActionButton(kActionButtonComplianceReport, true);
    if (InterfaceMode() == 0)
        PostActionRefresh();
    return 1;
}

// Replaces the function set before. An empty one turns the Geometry Data Listing command into a
// no-op, because RunCommand tests it before the call.
void talvane::shell::SetGeometryListingCommand(std::function<void(QWidget* parent)> run)
{
    geometryListingCommand() = std::move(run);
}
