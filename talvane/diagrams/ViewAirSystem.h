// The diagram tab of the Air-Side HVAC module: the active SYSTEM drawn from
// the air-system diagram definitions (boxes, labels, arrows and value
// texts), its equipment as buttons, and three buttons that show or hide the
// floating zone bars.
#pragma once

#include "talvane/diagrams/ZonePanes.h"

#include "talvane/workspace/ViewMainTab.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QPushButton;

namespace talvane::diagrams {

// Registers the view as the diagram tab of the Air-Side HVAC module; the
// zone location pane reads its plans from the factory.
void RegisterAirSideDiagramTab(ZoneGeometrySourceFactory plans);

} // namespace talvane::diagrams

class CViewAirSystem : public QWidget, public talvane::workspace::MainTabPage, public talvane::diagrams::ZoneBarOwner
{
    Q_OBJECT
public:
    explicit CViewAirSystem(QWidget* parent = nullptr);
    ~CViewAirSystem() override;

    // The buttons and bars (hidden); the program calls it once the view is
    // in its frame.
    void OnInitialUpdate();
    void CreateControls();
    void ClearControls();
    void DestroyZoneBars();

    int AddReferencedComponent(int command, int keyword) { return m_deps.AddReferencedComponent(command, keyword); }
    const talvane::diagrams::DependencyLists& Dependencies() const { return m_deps; }
    int ShownSystem() const override { return m_shownSystem; }
    int BuildCount() const { return m_buildCount; }
    // The line drawn in place of the diagram when the project has no system.
    static QString NoSystemText();
    std::vector<CQVCtrlIconBtn*> Buttons() const;
    QPushButton* BarButton(talvane::diagrams::ZoneBar bar) const { return m_buttons[Index(bar)]; }
    CAirSysZoneBar* Bar(talvane::diagrams::ZoneBar bar) const;
    CAirSysZoneListingBar* ListingBar() const { return m_listing; }
    CAirSysZoneFeaturesBar* FeaturesBar() const { return m_features; }
    CAirSysZoneLocationBar* LocationBar() const { return m_location; }
    bool Shown(talvane::diagrams::ZoneBar bar) const { return m_shown[Index(bar)]; }
    double RatioX() const { return m_ratio.x; }
    double RatioY() const { return m_ratio.y; }
    const talvane::diagrams::DiagramBounds& ControlBounds() const { return m_bounds; }

    // Commands 32965-32967: show or hide a bar.
    void ToggleBar(talvane::diagrams::ZoneBar bar);
    // Draws the diagram fitted to the page (printing).
    void Print(QPainter& painter, const QRect& page);
    qintptr Relay(unsigned message, quintptr wParam, qintptr lParam);

    void LeaveTab() override;
    void EnterTab() override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    static int Index(talvane::diagrams::ZoneBar bar) { return static_cast<int>(bar); }
    void UpdateCaption(talvane::diagrams::ZoneBar bar);
    void FloatBar(talvane::diagrams::ZoneBar bar, const talvane::diagrams::BarPlacement& placement);
    void FitPanes(talvane::diagrams::ZoneBar bar);
    void PlaceBarButtons();
    void MarkZones();

    talvane::diagrams::DependencyLists m_deps;
    talvane::diagrams::DiagramBounds m_bounds;
    talvane::diagrams::FactorPair m_ratio;
    bool m_relayout = false;
    bool m_built = false;
    bool m_firstPaint = true;
    bool m_initialised = false;
    int m_buildCount = 0;
    std::array<bool, 3> m_shown{true, false, false};
    std::array<bool, 3> m_notPlaced{true, true, true};
    std::array<QPushButton*, 3> m_buttons{};
    int m_shownSystem = -1;
    // The bars are children of the top-level window; they may go with it
    // before the view does.
    QPointer<CAirSysZoneListingBar> m_listing;
    QPointer<CAirSysZoneFeaturesBar> m_features;
    QPointer<CAirSysZoneLocationBar> m_location;
    talvane::MessageMap m_messages;
};
