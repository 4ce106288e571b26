// The main frame: the program's top-level window. It holds the menus, the
// main tool bar, the navigation bar with the six module buttons, the status
// bar and the docking bars of the two interface modes (project input and
// results output), and shows one main view: the active module's view in
// input mode, the results view in results mode.
#pragma once

#include "talvane/uikit/WindowMessage.h"

#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CNavButton;
class CQVNavBar;
class CResultsActionBar;
class CTreeViewProject;
class CTreeViewReports;
class CTreeViewRuns;
class CViewActionButtons;
class QAction;
class QDockWidget;
class QLabel;
class QTabWidget;
class QToolBar;

// The view shown while no module view is active.
class CViewBlank : public QWidget
{
    Q_OBJECT
public:
    explicit CViewBlank(QWidget* parent = nullptr);
};

namespace talvane::shell {

class ProjectDocument;

// The control ID of the frame's main pane.
inline constexpr int kFirstPaneId = 59648;
// Docking bar IDs (the same numbers as the commands that show and hide them).
inline constexpr int kNavigationBarId = 32795;
inline constexpr int kProjectTabsBarId = 32874;
inline constexpr int kDataWindowBarId = 32875;
inline constexpr int kResultsTreesBarId = 32876;
inline constexpr int kResultsActionsBarId = 32904;
// Action buttons the frame itself enables and disables.
inline constexpr int kActionButtonSimulate = 1119;
inline constexpr int kActionButtonSimulation = 1121; // the results button
inline constexpr int kActionButtonCompliance = 1120;
inline constexpr int kActionButtonComplianceReport = 1122;
inline constexpr int kActionButtonInputMode = 1123;

// Program-wide interface state: the mode (0 project input, 1 results
// output), the active input module (0-5), the module a new view is created
// for (-1 when none) and the tab count of a tabbed main view. The flag set
// while a view is being replaced, SwitchingViews(), lies with the services.
int InterfaceMode();
int ActiveModule();
int ModuleBeingCreated();
int MainViewTabCount();
// Recorded by the tabbed main view when it has made its tabs.
void SetMainViewTabCount(int count);
// Back to input mode, module 0, before the first switch (tests, a restart).
void ResetInterfaceState();

// Program-wide switches: the action-buttons tab of the project-tabs bar (on)
// and the data window (off); they take effect for frames created afterwards.
bool ActionButtonsInUse();
void SetActionButtonsInUse(bool on);
bool DataWindowInUse();
void SetDataWindowInUse(bool on);

// The program's main window: the frame once created, or a window that takes
// its place for a while (a modal window run as the main window).
QWidget* MainWindow();
void SetMainWindow(QWidget* window);
class ScopedMainWindow
{
public:
    explicit ScopedMainWindow(QWidget* window);
    ~ScopedMainWindow();
    ScopedMainWindow(const ScopedMainWindow&) = delete;
    ScopedMainWindow& operator=(const ScopedMainWindow&) = delete;

private:
    QPointer<QWidget> m_previous;
};

// The status text of the main frame (null or empty: the idle text). 0 and
// nothing shown when the main window is not the frame or when called off the
// window thread; 1 otherwise.
int SetStatusBarText(const char* text);
// Posts a message to the main frame's main view (nothing without a frame).
void PostToMainView(unsigned message, quintptr wParam = 0, qintptr lParam = 0);
// What Tools > Geometry Data Listing runs (the 3-D view installs it).
void SetGeometryListingCommand(std::function<void(QWidget* parent)> run);

} // namespace talvane::shell

class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // Builds the frame's bars and, at the first creation in the process,
    // loads the definition sets the windows need. 0 on success, -1 when the
    // window or one of its essential bars cannot be made.
    int OnCreate();

    // Pane 0 of the status bar, repainted at once (null or empty: the idle text).
    void SetStatusText(const char* text);
    QString StatusText() const;
    // Marks the project document modified (nothing without a document).
    void SetModifiedFlag(bool modified = true);
    // Redraws the project-tabs bar and gives the main view the focus again.
    void RefreshProjectTabsBar();

    // Switches the interface mode (-1: the project's stored mode) and, in
    // input mode, the module (-1: the stored module). An explicit mode or
    // module is stored in the project, which is then modified.
    void SetInterfaceMode(int mode, int module, bool force);
    void SetActiveModule(int module, bool force);
    void ShowResultsView();
    // Ends shape editing in the given view (null: the main or active view).
    void EndGeometryEditing(bool destroyZoneBars, QWidget* view = nullptr);
    // The view the frame's routines use in place of the active view (null
    // is ignored).
    void SetMainView(QWidget* view);
    QWidget* MainView() const { return m_mainView; }
    QWidget* ActiveView() const;
    // The main view, else the active view, else null.
    QWidget* CurrentView() const;
    // The document of the main or active view, else null (there is none
    // until a project document attaches itself).
    talvane::shell::ProjectDocument* GetActiveDocument() const;
    // The document the frame's views show.
    void SetDocument(talvane::shell::ProjectDocument* document);
    void ActivateMainTabView();
    // A component to make active once the window asking for it is able to
    // follow (it posts the carry-out message afterwards): source kind (1 BDL
    // component, 2 building-database object), command or component type,
    // reference or object index, the window to tell and the code it is told.
    void SetPendingActivation(int kind, int command, int reference, QObject* window, int code);
    bool ActivationPending() const { return m_pending.pending; }
    // While set, help comes from the wizard's help.
    void SetWizardHelp(bool on) { m_wizardHelp = on; }
    // Makes the project tree or the action buttons the project-tabs bar's
    // active tab: the tree for CTreeViewProject; for null the tree when the
    // interface mode is not enforced or the project edits in detail.
    void ActivateProjectTab(const QMetaObject* viewClass);
    // True when the button's state changed (false without action buttons).
    bool EnableActionButton(int id, bool enable);
    qintptr SendToMainView(unsigned message, quintptr wParam = 0, qintptr lParam = 0);
    void PostToMainView(unsigned message, quintptr wParam = 0, qintptr lParam = 0);

    // Edits of the BDL model: every edit ends here
    // (bodies in BDLModifications.cpp). ProcessBDLModifications runs right
    // after an edit: true when the edit stands; false leaves the model as it
    // was before the edit. RefreshAfterBDLModifications runs once a batch of
    // edits is done: tree, geometry, views and open dialogs, then the queue
    // is emptied.
    bool ProcessBDLModifications(QWidget* window, bool confirm);
    void RefreshAfterBDLModifications(bool forceGeometry, bool forceTree);
    void RefreshPredefinedSymbolLists(const int* mods);
    void BroadcastDataChanged();
    int ResetDocumentGeometry(bool built, bool rebuild2D);
    qintptr OnRedrawGeometryViews();
    // Required values: the dialog for one component (type: TYPE symbol, 0
    // none; reference -1 the active one), the prompting of one component
    // (reference > 0) or of all the queue left undefined (-1), and of the
    // components the processor flagged. True when a dialog was shown.
    bool ShowRequiredDataDialog(
        int command, int type, QWidget* parent, bool readType, int reference, bool byValue, bool typeOnly);
    bool PromptForRequiredData(QWidget* parent, int reference, bool refreshTree);
    void PromptForFlaggedComponents(QWidget* parent, int command, const std::vector<long>* commands, bool refreshTree);
    int PromptForFlaggedReferences(QWidget* parent, int command, bool refreshTree);
    // Once-per-command confirmation of an edit; nonzero when it may go ahead.
    int ConfirmComponentEdit(QWidget* parent, int command);
    void EndComponentEdit(int command);
    // False when the TYPE change is refused or the component is gone.
    bool CheckComponentTypeChange(int command, int newType, QWidget* parent, int reference);
    // Makes this frame the funnel the libraries below it reach (EditFunnel.h).
    void InstallEditFunnel();

    // The command's action, or null.
    QAction* Command(int id) const;
    // Brings every command's enabled and checked state up to date.
    void UpdateCommandUI();
    // Realises the application palette: nothing on a true-colour display.
    int RealizePalette() { return 0; }

    QToolBar* MainToolBar() const { return m_toolBar; }
    CQVNavBar* NavigationBar() const { return m_navBar; }
    CNavButton* NavigationButton(int module) const;
    QDockWidget* ProjectTabsBar() const { return m_projectTabsBar; }
    QDockWidget* ResultsActionsBar() const { return m_resultsActionsBar; }
    QDockWidget* ResultsTreesBar() const { return m_resultsTreesBar; }
    QDockWidget* DataWindowBar() const { return m_dataBar; }
    QTabWidget* ProjectTabs() const { return m_projectTabs; }
    CViewActionButtons* ActionButtons() const { return m_actionButtons; }
    CTreeViewProject* ProjectTree() const { return m_projectTree; }
    CTreeViewRuns* RunsTree() const { return m_runsTree; }
    CResultsActionBar* ResultsActions() const { return m_resultsActions; }

protected:
    bool event(QEvent* event) override;

private:
    void CreateCommands();
    void CreateMenus();
    bool CreateStatusBar();
    bool CreateMainToolBar();
    bool CreateNavigationBar();
    void CreateDockingBars();
    void sizeResultsBars();
    void RunCommand(int id);
    void SetActiveView(QWidget* view);
    void ReplaceView(QWidget* view);
    // The view of the module being created: the tabbed main view (its tab
    // count recorded, its tab changes followed) or the blank view.
    QWidget* MakeModuleView();
    void PostActionRefresh();
    // Print and Print Preview of the main view: the results report, or the
    // page of the tabbed main view's selected window.
    bool ActiveViewPrints() const;
    void PrintActiveView(bool preview);
    // The File menu's recent projects, from the application's list.
    void UpdateRecentFileMenu();
    void ReactivateMainView();
    bool ProjectCommandsAvailable() const;
    void StartCommandFromMessage(int id);
    qintptr OnShowComplianceReport();
    qintptr OnActiveObjectChanged(int code);

    struct PendingActivation
    {
        bool pending = false;
        int kind = 0;
        int command = 0;
        int reference = 0;
        QPointer<QObject> window;
        int code = 0;
    };

    talvane::MessageMap m_messages;
    std::map<int, QAction*> m_commands;
    std::vector<QAction*> m_recentFileActions;
    QMetaObject::Connection m_focusConnection; // Undo and Cut follow the focus
    QLabel* m_messagePane = nullptr;
    QToolBar* m_toolBar = nullptr;
    CQVNavBar* m_navBar = nullptr;
    std::array<CNavButton*, 6> m_navButtons{};
    QDockWidget* m_projectTabsBar = nullptr;
    QTabWidget* m_projectTabs = nullptr;
    CViewActionButtons* m_actionButtons = nullptr;
    CTreeViewProject* m_projectTree = nullptr;
    QDockWidget* m_dataBar = nullptr;
    QDockWidget* m_resultsTreesBar = nullptr;
    CTreeViewReports* m_reportsTree = nullptr;
    CTreeViewRuns* m_runsTree = nullptr;
    QDockWidget* m_resultsActionsBar = nullptr;
    CResultsActionBar* m_resultsActions = nullptr;
    // Which bars were visible when their mode was last left.
    bool m_navBarVisible = true;
    bool m_projectTabsVisible = true;
    bool m_dataBarVisible = true;
    bool m_resultsTreesVisible = true;
    bool m_resultsActionsVisible = true;
    bool m_resultsBarsSized = false;
    QPointer<QWidget> m_mainView;
    QPointer<QWidget> m_activeView;
    talvane::shell::ProjectDocument* m_document = nullptr;
    PendingActivation m_pending;
    bool m_wizardHelp = false;
    // Commands whose edits the person has confirmed (ConfirmComponentEdit).
    std::vector<long> m_confirmedEdits;
};
