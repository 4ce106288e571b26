/*
 * Builds the tab pages of one input module from a fixed slot table and a registry of window
 * factories, then passes the frame's messages on to the page of the selected tab. Factories have
 * to be registered before a view is constructed, because the tabs are chosen once, in the
 * constructor. A slot passes through registration, display switch and condition before its factory
 * runs. Each page added also records its kind, so a tab index leads to both the window and the
 * kind, and the print, redraw and tab-change code decides by that kind.
 */
#include "talvane/workspace/ViewMainTab.h"

#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/SharedDisplay.h"

#include <QLabel>
#include <QResizeEvent>
#include <QTabBar>

#include <map>
#include <utility>

using namespace talvane;
using namespace talvane::workspace;

namespace {

struct Registration
{
    MainTabFactory factory;
    unsigned modules = 0;
};

// The map lives inside the function so that it is constructed on first use. A window registering
// itself during static initialisation of another source file therefore finds it ready.
std::map<MainTabKind, Registration>& registry()
{
    static std::map<MainTabKind, Registration> r;
    return r;
}

std::function<MainTabConditions()>& conditionsSource()
{
    static std::function<MainTabConditions()> source;
    return source;
}

constexpr const char* kStems[kModuleCount] = {"Site", "Shell", "Loads", "WaterHVAC", "AirHVAC", "Utility"};

// What each module will show once its windows exist, for the notice of a
// module without any.
constexpr const char* kComingViews[kModuleCount] = {
    "the spreadsheet, the details and the building report",
    "the 2-D plan, the 3-D view, the spreadsheet, the details and the building report",
    "the 2-D plan, the spreadsheet, the details and the building report",
    "the refrigeration and water-side diagrams, the spreadsheet, the details and the building report",
    "the air-side diagram, the spreadsheet, the details and the building report",
    "the spreadsheet, the details and the building report",
};

// A missing string gives an empty caption instead of a null pointer handed to Qt.
QString uiString(int group, int index)
{
    const char* text = GetUIString(group, index);
    return text ? QString::fromUtf8(text) : QString();
}

// Kinds outside this list make the print handlers answer 0 without posting anything.
bool isPrintable(MainTabKind kind)
{
    return kind == MainTabKind::Plan2D || kind == MainTabKind::Geometry3D || kind == MainTabKind::AirSideDiagram ||
        kind == MainTabKind::WaterSideDiagram || kind == MainTabKind::BuildingReport;
}

} // namespace

namespace talvane::workspace {

const char* ModuleStem(int module) { return module >= 0 && module < kModuleCount ? kStems[module] : ""; }

// Row order decides tab order, since Build walks the table from top to bottom. With all shell
// windows registered, default switches and both conditions true, the plan is tab 0, the 3-D view
// 1, the spreadsheet 2 and the report 3; the details row is off by default and takes no index.
const std::vector<MainTabSlot>& MainTabSlots()
{
    using K = MainTabKind;
    using C = MainTabCondition;
    static const std::vector<MainTabSlot> table = {
        {kModuleSite, K::Spreadsheet, 7, "DisplaySiteGridTab", true, C::None},
        {kModuleSite, K::DataForm, 1, "DisplaySiteDetailsTab", false, C::None},
        {kModuleSite, K::BuildingReport, 0, "DisplaySiteReportTab", true, C::ReportingEngine},
        {kModuleShell, K::Plan2D, 3, "DisplayShell2DGeometryTab", true, C::None},
        {kModuleShell, K::Geometry3D, 2, "DisplayShell3DGeometryTab", true, C::ThreeDObjects},
        {kModuleShell, K::Spreadsheet, 7, "DisplayShellGridTab", true, C::None},
        {kModuleShell, K::DataForm, 1, "DisplayShellDetailsTab", false, C::None},
        {kModuleShell, K::BuildingReport, 0, "DisplayShellReportTab", true, C::ReportingEngine},
        {kModuleLoads, K::Plan2D, 4, "DisplayLoads2DGeometryTab", true, C::None},
        {kModuleLoads, K::Spreadsheet, 7, "DisplayLoadsGridTab", true, C::None},
        {kModuleLoads, K::DataForm, 1, "DisplayLoadsDetailsTab", false, C::None},
        {kModuleLoads, K::BuildingReport, 0, "DisplayLoadsReportTab", true, C::ReportingEngine},
        {kModuleWaterHVAC, K::RefrigerationDiagram, 8, "DisplayRefrigerationSchematicTab", false, C::None},
        {kModuleWaterHVAC, K::WaterSideDiagram, 5, "DisplayWaterHVACSchematicTab", true, C::None},
        {kModuleWaterHVAC, K::Spreadsheet, 7, "DisplayWaterHVACGridTab", true, C::None},
        {kModuleWaterHVAC, K::DataForm, 1, "DisplayWaterHVACDetailsTab", false, C::None},
        {kModuleWaterHVAC, K::BuildingReport, 0, "DisplayWaterHVACReportTab", true, C::ReportingEngine},
        {kModuleAirHVAC, K::AirSideDiagram, 6, "DisplayAirHVACSystemDiagramTab", true, C::None},
        {kModuleAirHVAC, K::Spreadsheet, 7, "DisplayAirHVACGridTab", true, C::None},
        {kModuleAirHVAC, K::DataForm, 1, "DisplayAirHVACDetailsTab", false, C::None},
        {kModuleAirHVAC, K::BuildingReport, 0, "DisplayAirHVACReportTab", true, C::ReportingEngine},
        {kModuleUtility, K::Spreadsheet, 7, "DisplayUtilityGridTab", true, C::None},
        {kModuleUtility, K::DataForm, 1, "DisplayUtilityDetailsTab", false, C::None},
        {kModuleUtility, K::BuildingReport, 0, "DisplayUtilityReportTab", true, C::ReportingEngine},
    };
    return table;
}

void RegisterMainTab(MainTabKind kind, MainTabFactory factory, unsigned modules)
{
    // An empty factory counts as removal, so Build can call a stored factory without testing it
    // first.
    if (!factory) {
        UnregisterMainTab(kind);
        return;
    }
    // The mask drops bits that belong to no module: 65 (bits 0 and 6) is stored as 1.
    registry()[kind] = Registration{std::move(factory), modules & kEveryModule};
}

void UnregisterMainTab(MainTabKind kind) { registry().erase(kind); }

bool IsMainTabRegistered(MainTabKind kind, int module)
{
    // The range test stands before ModuleBit because shifting by a negative module, such as the -1
    // of "no active module", would be undefined.
    const auto it = registry().find(kind);
    return module >= 0 && module < kModuleCount && it != registry().end() && (it->second.modules & ModuleBit(module));
}

MainTabConditions CurrentMainTabConditions()
{
    if (conditionsSource())
        return conditionsSource()();
    // Without a source (no application installed one) neither condition
    // holds.
    return MainTabConditions{};
}

void SetMainTabConditionsSource(std::function<MainTabConditions()> source) { conditionsSource() = std::move(source); }

bool MainTabSwitchOn(const MainTabSlot& slot)
{
    // Any nonzero number switches the tab on.
    return GetINIInt("preferences", slot.switchKey, slot.switchDefault ? 1 : 0) != 0;
}

} // namespace talvane::workspace

// ---- The tab view ----

namespace {

int moduleBeingShown()
{
    for (int module = 0; module < kModuleCount; ++module)
        if (IsActiveModule(module))
            return module;
    // No slot has module -1, so the view then ends up with neither tabs nor a notice.
    return -1;
}

} // namespace

CViewMainTab::CViewMainTab(QWidget* parent) : CViewMainTab(moduleBeingShown(), CurrentMainTabConditions(), parent) { }

CViewMainTab::CViewMainTab(int module, const MainTabConditions& conditions, QWidget* parent) : QTabWidget(parent)
{
    setDocumentMode(true);
    if (const QFont* font = ::GetAppFont(kAppFontNormal))
        tabBar()->setFont(*font);

    // Relays of the frame's messages to the window of the selected tab.
    const auto sendToActive = [this](unsigned message, quintptr wParam, qintptr lParam, qintptr none) {
        // With no tab selected the caller's "none" value is the answer: 1 for a refresh after a
        // data change, 0 for the other two messages sent this way.
        QWidget* view = GetActiveTabView();
        return view ? SendMessage(view, message, wParam, lParam) : none;
    };
    m_messages.on(msg::kRefreshAfterDataChange,
        [sendToActive](quintptr w, qintptr l) { return sendToActive(msg::kRefreshAfterDataChange, w, l, 1); });
    // Only wParam is passed on; the page receives 0 as lParam.
    m_messages.on(kActiveObjectChangedMessage,
        [sendToActive](quintptr w, qintptr) { return sendToActive(kActiveObjectChangedMessage, w, 0, 0); });
    m_messages.on(
        msg::kClearDataForm, [sendToActive](quintptr, qintptr) { return sendToActive(msg::kClearDataForm, 0, 0, 0); });
    // Printing is posted, not sent, so the handler returns before the page starts. The 1 means the
    // message was queued, not that anything was printed.
    for (unsigned message : {msg::kPrintView, msg::kPrintPreviewView}) {
        m_messages.on(message, [this, message](quintptr, qintptr) {
            QWidget* view = GetActiveTabView();
            if (!view || !ActiveTabPrints())
                return qintptr(0);
            return qintptr(PostMessage(view, message, 0, 0) ? 1 : 0);
        });
    }
    m_messages.on(msg::kRedrawGeometry, [this](quintptr, qintptr) {
        QWidget* view = GetActiveTabView();
        const MainTabKind kind = TabKind(currentIndex());
        if (!view || (kind != MainTabKind::Plan2D && kind != MainTabKind::Geometry3D))
            return qintptr(0);
        return qintptr(PostMessage(view, msg::kRedrawGeometry, 0, 0) ? 1 : 0);
    });

    // Build runs before the signal is connected. The first addTab already emits currentChanged, at
    // a moment when m_kinds has no entry for the page, and OnTabChange would take it for a data
    // form. The first tab therefore gets no EnterTab call and emits no viewTabEntered.
    Build(module, conditions);
    connect(this, &QTabWidget::currentChanged, this, &CViewMainTab::OnTabChange);
}

void CViewMainTab::Build(int module, const MainTabConditions& conditions)
{
    m_module = module;
    bool anyRegistered = false;
    for (const MainTabSlot& slot : MainTabSlots()) {
        if (slot.module != module || !IsMainTabRegistered(slot.kind, module))
            continue;
        // Noted before the switch and the conditions are tested, so that a module whose tabs are
        // merely switched off is not reported as having no views yet.
        anyRegistered = true;
        if (!MainTabSwitchOn(slot))
            continue;
        if (slot.condition == MainTabCondition::ThreeDObjects && !conditions.hasThreeDObjects)
            continue;
        if (slot.condition == MainTabCondition::ReportingEngine && !conditions.hasReportingEngine)
            continue;
        QWidget* page = registry()[slot.kind].factory(this, module);
        if (!page)
            continue;
        // The tab and its kind are added together, after the null check, which keeps m_kinds[i]
        // describing tab i.
        addTab(page, uiString(2, slot.captionIndex));
        m_kinds.push_back(slot.kind);
    }
    if (count() > 0)
        setCurrentIndex(0);
    // Remembered here so that the first tab change can tell the initial page it is being left.
    m_current = currentWidget();

    if (count() == 0 && !anyRegistered && module >= 0 && module < kModuleCount) {
        m_notice = new QLabel(this);
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setWordWrap(true);
        m_notice->setText(tr("This module's views are not available yet: %1 will show here.")
                              .arg(QString::fromLatin1(kComingViews[module])));
        // The label is in no layout; resizeEvent has to keep it at the full size of the view.
        m_notice->setGeometry(rect());
    }
}

QWidget* CViewMainTab::GetActiveTabView() const { return count() > 0 ? currentWidget() : nullptr; }

MainTabKind CViewMainTab::TabKind(int index) const
{
    // An index out of range counts as a data form, a kind that neither prints nor redraws
    // geometry.
    return index >= 0 && index < int(m_kinds.size()) ? m_kinds[index] : MainTabKind::DataForm;
}

bool CViewMainTab::ActiveTabPrints() const { return GetActiveTabView() && isPrintable(TabKind(currentIndex())); }

int CViewMainTab::FindTab(MainTabKind kind) const
{
    for (int i = 0; i < int(m_kinds.size()); ++i)
        if (m_kinds[i] == kind)
            return i;
    return -1;
}

QString CViewMainTab::Notice() const { return m_notice ? m_notice->text() : QString(); }

qintptr CViewMainTab::Relay(unsigned message, quintptr wParam, qintptr lParam)
{
    // The message goes to the view itself and so reaches the handlers set up in the constructor.
    return SendMessage(this, message, wParam, lParam);
}

void CViewMainTab::OnTabChange(int index)
{
    if (count() <= 0)
        return;
    QWidget* next = widget(index);
    const MainTabKind nextKind = TabKind(index);
    // The data form is brought up to date synchronously, before the old page is left and the new
    // one entered.
    if (next && nextKind == MainTabKind::DataForm)
        SendMessage(next, kActiveObjectChangedMessage, 0, 0);

    QWidget* old = m_current;
    // A page need not derive from MainTabPage; those that don't are passed over by the cast.
    if (old && old != next)
        if (auto* page = dynamic_cast<MainTabPage*>(old))
            page->LeaveTab();
    m_current = next;
    if (!next)
        return;
    if (auto* page = dynamic_cast<MainTabPage*>(next))
        page->EnterTab();
    if (nextKind == MainTabKind::Plan2D || nextKind == MainTabKind::Geometry3D ||
        nextKind == MainTabKind::BuildingReport) {
        // Emitted after EnterTab, so listeners find the page already prepared and m_current
        // pointing to it.
        emit viewTabEntered();
    }
    // Posted, so the grid handles it after this tab change has finished; its wParam is 1, where
    // the data form gets 0.
    if (nextKind == MainTabKind::Spreadsheet)
        PostMessage(next, kActiveObjectChangedMessage, 1, 0);
}

bool CViewMainTab::event(QEvent* event)
{
    // Messages without a handler here fall through to Qt's own event handling.
    if (m_messages.dispatch(event))
        return true;
    return QTabWidget::event(event);
}

void CViewMainTab::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    if (m_notice)
        m_notice->setGeometry(rect());
}
