// The three floating bars beside the air-side diagram and the two panes they
// hold: the zone listing (every zone, the shown system's ticked), the zone
// features pane (a small diagram of the active zone) and the zone location
// pane (the floors side by side; a click on a space finds its zone).
#pragma once

#include "talvane/diagrams/DiagramDrawing.h"
#include "talvane/diagrams/ZoneBarOwner.h"

#include "talvane/geometry/GeometrySource.h"
#include "talvane/uikit/WindowMessage.h"

#include <QAbstractScrollArea>
#include <QDockWidget>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class CQVCtrlIconBtn;
class QTableWidget;
class QTableWidgetItem;

namespace talvane::diagrams {

// Prints (or previews) through the program's printer; tests replace it.
using PagePainter = std::function<void(QPainter&, const QRect& page)>;
using DiagramPrinter = std::function<bool(const QString& title, const PagePainter& paint, bool preview)>;
void SetDiagramPrinter(DiagramPrinter printer);
bool PrintDiagramPage(const QString& title, const PagePainter& paint, bool preview);
// Answers a view's print and print-preview messages with its page.
void OnPrintMessages(talvane::MessageMap& messages, const QString& title, PagePainter paint);

// Where the zone location pane reads the plans from (null: no plans).
using ZoneGeometrySourceFactory = std::function<std::unique_ptr<geometry::GeometrySource>()>;
void SetZoneGeometrySourceFactory(ZoneGeometrySourceFactory factory);

// The scroll-bar gap of the zone location layout.
int ZoneLocationGap();

} // namespace talvane::diagrams

// A floating bar of fixed size, beside the view that owns it.
class CAirSysZoneBar : public QDockWidget
{
    Q_OBJECT
public:
    CAirSysZoneBar(talvane::diagrams::ZoneBarOwner* owner, const QSize& size, const QString& title, QWidget* parent);

    // The size the bar reports whatever it is asked (it never changes by a
    // drag of its border).
    QSize CalcDynamicLayout(int length, int mode) const;
    void SetBarSize(const QSize& size);
    QSize BarSize() const { return m_size; }
    // The client rectangle less the insets of 1.
    QRect GetChildRect() const;
    // Floats the bar at the global point with its stored size and shows it.
    void FloatAt(const QPoint& global);
    QSize sizeHint() const override { return m_size; }

protected:
    void resizeEvent(QResizeEvent* event) override;

    talvane::diagrams::ZoneBarOwner* m_owner;
    QSize m_size;
};

class CViewZoneFeatures : public QWidget
{
    Q_OBJECT
public:
    explicit CViewZoneFeatures(QWidget* parent = nullptr);

    int AddReferencedComponent(int command, int keyword) { return m_deps.AddReferencedComponent(command, keyword); }
    const talvane::diagrams::DependencyLists& Dependencies() const { return m_deps; }
    std::vector<CQVCtrlIconBtn*> Buttons() const;
    int BuildCount() const { return m_buildCount; }
    // The drawn items (not the buttons) at screen scale.
    void Print(QPainter& painter, const QRect& page);
    qintptr Relay(unsigned message, quintptr wParam, qintptr lParam);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ClearControls();
    void CreateControls();

    talvane::diagrams::DependencyLists m_deps;
    bool m_relayout = false;
    bool m_built = false;
    int m_shownZone = -1;
    int m_buildCount = 0;
    talvane::MessageMap m_messages;
};

class CViewZoneLocation : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit CViewZoneLocation(QWidget* parent = nullptr);

    // The layout of the last paint.
    const talvane::diagrams::FloorArrangement& Arrangement() const { return m_arrangement; }
    // Lays the floors out for the viewport's size (also done at each paint).
    void ArrangeFloors();
    // A left click at the viewport point: picks a space and makes it (and
    // the zone that names it) active.
    void PickAt(const QPoint& point);
    void Print(QPainter& painter, const QRect& page);
    qintptr Relay(unsigned message, quintptr wParam, qintptr lParam);

    int kindMask = 7;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool BuildGeometry();
    void FollowActiveZone();

    std::unique_ptr<talvane::geometry::GeometrySource> m_source;
    std::vector<talvane::diagrams::FloorExtent> m_extents;
    talvane::diagrams::FloorArrangement m_arrangement;
    talvane::MessageMap m_messages;
};

class CAirSysZoneFeaturesBar : public CAirSysZoneBar
{
    Q_OBJECT
public:
    CAirSysZoneFeaturesBar(talvane::diagrams::ZoneBarOwner* owner, const QSize* size, QWidget* parent);
    CViewZoneFeatures* Pane() const { return m_pane; }

private:
    CViewZoneFeatures* m_pane;
};

class CAirSysZoneLocationBar : public CAirSysZoneBar
{
    Q_OBJECT
public:
    CAirSysZoneLocationBar(talvane::diagrams::ZoneBarOwner* owner, const QSize* size, QWidget* parent);
    CViewZoneLocation* Pane() const { return m_pane; }

private:
    CViewZoneLocation* m_pane;
};

class CAirSysZoneListingBar : public CAirSysZoneBar
{
    Q_OBJECT
public:
    CAirSysZoneListingBar(
        talvane::diagrams::ZoneBarOwner* owner, const CSKControl* spreadDefinition, const QSize* size, QWidget* parent);
    // Lists every zone again and ticks those of the owner's shown system.
    void RefreshZones();
    QTableWidget* Table() const { return m_table; }
    // The zones whose row is ticked.
    std::vector<int> TickedZones() const;

private:
    void OnItemChanged(QTableWidgetItem* item);

    const CSKControl* m_definition;
    QTableWidget* m_table;
    std::vector<int> m_rowZones;
    bool m_loading = false;
};
