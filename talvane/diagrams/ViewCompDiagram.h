// The diagram tab of the Water-Side HVAC module: the plant's loops with their
// supplying and demanding equipment, zoomed anisotropically into a scroll
// area; a click makes a component active, the active one blinks.
#pragma once

#include "talvane/diagrams/PlantDrawing.h"

#include "talvane/uikit/WindowMessage.h"
#include "talvane/workspace/ViewMainTab.h"

#include <QAbstractScrollArea>
#include <QTimer>
#include <QTransform>

#include <memory>

class CBDLPlant;

namespace talvane::diagrams {

// Registers the view as the diagram tab of the Water-Side HVAC module.
void RegisterWaterSideDiagramTab();

// Paints a composed plant through the mapping (logical to device units).
void PaintPlantScene(QPainter& painter, const PlantScene& scene, const QTransform& mapping, const QFont& font,
    double zoom, bool black, bool printing);

// [preferences] WaterHVACBackgroundBlack (default 1).
bool WaterBackgroundBlack();

} // namespace talvane::diagrams

class CViewCompDiagram : public QAbstractScrollArea, public talvane::workspace::MainTabPage
{
    Q_OBJECT
public:
    explicit CViewCompDiagram(QWidget* parent = nullptr);
    ~CViewCompDiagram() override;

    void OnInitialUpdate();
    // Rebuilds the diagram from a fresh plant model; false (and an empty
    // diagram) when the model cannot be read.
    bool Rebuild();
    void Arrange();

    void ZoomBy(double f);
    void ZoomOut(double f);
    void ZoomFull();
    double Zoom() const { return m_zoom; }
    QSize DeviceExtent() const { return m_device; }
    const PlantExtent& Extent() const { return m_extent; }
    const CPlant& Plant() const { return m_plant; }
    const talvane::diagrams::PlantScene& Scene() const { return m_scene; }
    const talvane::diagrams::HotSpot* Highlighted() const { return m_highlight; }
    bool BlackBackground() const { return m_black; }
    int RebuildCount() const { return m_rebuilds; }
    void SetBlackBackground(bool on);

    // Logical to viewport coordinates (screen).
    QTransform Mapping() const;
    // Follows the program's active component.
    void FollowActiveComponent();
    // Draws the whole diagram fitted to the page (printing).
    void Print(QPainter& painter, const QRect& page);
    // Paints the diagram with the given mapping.
    void DrawPlant(QPainter& painter, const QTransform& mapping, bool printing);
    qintptr Relay(unsigned message, quintptr wParam, qintptr lParam);

    void EnterTab() override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Compose();
    void UpdateScrollBars();
    QPoint Origin() const;
    QPointF ToLogical(const QPoint& viewportPoint) const;
    QRect DeviceRect(const talvane::diagrams::HotSpot& h) const;
    void Activate(int command, int reference);
    void OpenProperties(int command, int reference);

    std::unique_ptr<CBDLPlant> m_model;
    CPlant m_plant;
    PlantExtent m_extent;
    talvane::diagrams::PlantScene m_scene;
    const talvane::diagrams::HotSpot* m_highlight = nullptr;
    QSize m_unzoomed{300, 300};
    QSize m_device{150, 150};
    double m_zoom = 1.0;
    bool m_fitPending = true;
    bool m_black = true;
    bool m_failed = false;
    int m_rebuilds = 0;
    int m_blink = 0;
    int m_blinkState = 1;
    QTimer m_timer;
    talvane::MessageMap m_messages;
};
