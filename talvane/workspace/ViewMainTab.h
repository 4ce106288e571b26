// The main view of the project input mode: one tab for each view of the
// active module (plans and 3-D views of the building, the HVAC diagrams, the
// module's spreadsheet, the data form of the active component and the
// building input report).
//
// The set of tabs is fixed (MainTabSlots): each slot names its module, its
// kind, its caption (UI string group 2) and its display switch
// ([preferences] Display<module><tab>Tab). A slot becomes a tab only when
// the window of its kind is registered (RegisterMainTab), its switch is on
// and its condition holds (3-D objects for the 3-D view, a reporting rule
// set for the building report). Windows register themselves once, at
// start-up, with the modules they serve.
//
// The frame creates a new CViewMainTab whenever the module changes; the view
// relays the frame's messages to the window of the selected tab and tells
// whoever listens (the frame) when a plan, 3-D or report tab is entered. The
// frame records the tab count as the main view's.
#pragma once

#include "talvane/uikit/WindowMessage.h"

#include <QTabWidget>

#include <functional>
#include <vector>

class QLabel;

namespace talvane::workspace {

// The input modules, in the order of the navigation bar.
inline constexpr int kModuleCount = 6;
enum InputModule { kModuleSite = 0, kModuleShell, kModuleLoads, kModuleWaterHVAC, kModuleAirHVAC, kModuleUtility };
// The stem of the module's display switches ("Site", "Shell", "Loads",
// "WaterHVAC", "AirHVAC", "Utility"); empty outside 0-5.
const char* ModuleStem(int module);

// The kinds of tab, in the order their tabs appear within a module.
enum class MainTabKind {
    Plan2D, // the 2-D plan of the building
    Geometry3D, // the 3-D view of the building
    RefrigerationDiagram,
    WaterSideDiagram,
    AirSideDiagram,
    Spreadsheet, // the module's components in a grid
    DataForm, // the details of the active component
    BuildingReport,
};

// Further conditions a slot needs besides its switch.
enum class MainTabCondition {
    None,
    ThreeDObjects, // the project holds 3-D objects
    ReportingEngine, // a reporting rule set was loaded at start-up
};

// One possible tab of one module.
struct MainTabSlot
{
    int module;
    MainTabKind kind;
    int captionIndex; // UI string (2, captionIndex)
    const char* switchKey; // [preferences] key
    bool switchDefault;
    MainTabCondition condition;
};

// Every slot, module by module, each module's slots in tab order.
const std::vector<MainTabSlot>& MainTabSlots();

// Makes the window of a tab; parent is the tab view, module the module
// shown. A null window leaves the tab out.
using MainTabFactory = std::function<QWidget*(QWidget* parent, int module)>;

// A set of modules: bit (1 << module) for each.
inline constexpr unsigned kEveryModule = (1u << kModuleCount) - 1;
inline constexpr unsigned ModuleBit(int module) { return 1u << module; }

// Registers the window of a kind for the modules in the set (only slots of
// those modules use it). A second registration of the kind replaces the
// first. Tab views created afterwards use it.
void RegisterMainTab(MainTabKind kind, MainTabFactory factory, unsigned modules = kEveryModule);
// Forgets the kind's window (its slots become absent again).
void UnregisterMainTab(MainTabKind kind);
bool IsMainTabRegistered(MainTabKind kind, int module);

// What the slot conditions are checked against.
struct MainTabConditions
{
    bool hasThreeDObjects = false;
    bool hasReportingEngine = false;
};
// The conditions as the program stands: the active project's 3-D objects and
// the application's reporting engine, as the source the program installed
// answers (none installed: neither holds).
MainTabConditions CurrentMainTabConditions();
// Replaces the source of CurrentMainTabConditions (null: none).
void SetMainTabConditionsSource(std::function<MainTabConditions()> source);

// True when the slot's display switch is on (its default when the key is
// missing).
bool MainTabSwitchOn(const MainTabSlot& slot);

// A tab window that wants to know when its tab is left or entered (the 2-D
// plan ends shape editing, the report hides its bar, the air-side diagram
// hides its zone bars).
class MainTabPage
{
public:
    virtual ~MainTabPage() = default;
    virtual void LeaveTab() { }
    virtual void EnterTab() { }
};

} // namespace talvane::workspace

class CViewMainTab : public QTabWidget
{
    Q_OBJECT
public:
    // Builds the tabs of the first module for which IsActiveModule holds
    // (the one whose view the frame is creating), checking the conditions
    // given.
    explicit CViewMainTab(QWidget* parent = nullptr);
    CViewMainTab(int module, const talvane::workspace::MainTabConditions& conditions, QWidget* parent = nullptr);

    int Module() const { return m_module; }
    // The window of the selected tab; null without tabs.
    QWidget* GetActiveTabView() const;
    // The kind of the tab at index.
    talvane::workspace::MainTabKind TabKind(int index) const;
    // The selected tab's window prints a page (the plan, the 3-D view, the
    // diagrams and the building report).
    bool ActiveTabPrints() const;
    int FindTab(talvane::workspace::MainTabKind kind) const;
    // The text shown in place of the tabs when the module has none yet
    // (empty when tabs exist or all were switched off).
    QString Notice() const;

    qintptr Relay(unsigned message, quintptr wParam, qintptr lParam);

signals:
    // A 2-D plan, 3-D or building report tab became the selected one: its
    // window is now the one the frame's commands act on.
    void viewTabEntered();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Build(int module, const talvane::workspace::MainTabConditions& conditions);
    void OnTabChange(int index);

    int m_module = -1;
    std::vector<talvane::workspace::MainTabKind> m_kinds;
    QWidget* m_current = nullptr;
    QLabel* m_notice = nullptr;
    talvane::MessageMap m_messages;
};
