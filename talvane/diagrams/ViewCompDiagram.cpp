/*
 * Turns the plant model into a picture that can be zoomed, scrolled, clicked and printed. The
 * plant is built from the model, arranged to get its extent in logical units, and composed into a
 * scene of arrows, icons, pumps, labels and hot spots; painting and hit testing then go through
 * one mapping between logical and viewport units. The highlight is a pointer into the scene's hot
 * spots, so it has to be dropped whenever the scene is replaced and looked up again afterwards. A
 * rebuild flag on the open project tells the view that its plant is out of date; entering the tab
 * or painting picks it up.
 */
#include "talvane/diagrams/ViewCompDiagram.h"

#include "talvane/diagrams/DiagramMenus.h"
#include "talvane/diagrams/DiagramModel.h"
#include "talvane/diagrams/PlantIcons.h"
#include "talvane/diagrams/ZonePanes.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "modax/Modax32.h"
#include "modax/Plant.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/propscreens/PropertyDialogs.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/OpenProject.h"
#include "talvane/services/SharedDisplay.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>
#include <map>

using namespace talvane;
using namespace talvane::diagrams;

namespace {

// The outline changes state at each tick, so a full blink takes two ticks, 600 ms.
constexpr int kBlinkMs = 300;
// Zooming in multiplies by 1.25 and zooming out divides by it, so one step each way returns to the
// same zoom.
constexpr double kZoomStep = 1.25;
// The view's own menu numbers stay below 100, because component entries use multiples of 100 and
// contextMenuEvent tells the two apart by dividing by 100.
constexpr int kMenuZoomIn = 1;
constexpr int kMenuZoomOut = 2;
constexpr int kMenuZoomFull = 3;
constexpr int kMenuBackground = 4;
constexpr int kMenuHelp = 5;

// Falls back from the component's own name to its type name and then to an empty string. With a
// first reference of 40, reference 43 is asked for as position 3; a reference below the first
// gives a negative position and skips the name lookup.
std::string DisplayName(int command, int reference)
{
    // The model names a component by its position among its command's.
    const int position = reference - BDLExpGetFirstCommandReference(command);
    if (const char* name = position >= 0 ? Modax_GetComponentName(command, position) : nullptr; name && *name)
        return name;
    if (const char* type = GetComponentTypeName(command))
        return type;
    return {};
}

// Unpacks red from the high byte, so 0xFF8000 becomes 255, 128, 0.
QColor Rgb(int rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Shrinks one side of size so that it takes the proportions of logical, and leaves the other side
// alone. For 400 x 300 and a logical 200 x 100 the ratios are 2.0 and 1.33, so the height drops to
// 200; for a logical 100 x 100 the width drops to 300.
QSize AspectFit(QSize size, const QSize& logical)
{
    // Both heights are divisors below, so a zero height hands the size back unchanged.
    if (logical.height() <= 0 || size.height() <= 0)
        return size;
    const double r = double(logical.width()) / logical.height();
    const double e = double(size.width()) / size.height();
    if (r > e)
        size.setHeight(static_cast<int>(size.width() / r));
    else if (r < e)
        size.setWidth(static_cast<int>(r * size.height()));
    return size;
}

QObject* Frame(QWidget* view) { return view->window(); }

} // namespace

// A nonzero setting counts as black. The refrigeration tab takes its background from here too.
bool talvane::diagrams::WaterBackgroundBlack() { return GetINIInt("preferences", "WaterHVACBackgroundBlack", 1) != 0; }

void talvane::diagrams::RegisterWaterSideDiagramTab()
{
    workspace::RegisterMainTab(
        workspace::MainTabKind::WaterSideDiagram,
        [](QWidget* parent, int) -> QWidget* {
            // The constructor builds the plant but does not arrange it; the scene stays empty
            // until OnInitialUpdate has run.
            auto* view = new CViewCompDiagram(parent);
            view->OnInitialUpdate();
            return view;
        },
        workspace::ModuleBit(workspace::kModuleWaterHVAC));
}

CViewCompDiagram::CViewCompDiagram(QWidget* parent) : QAbstractScrollArea(parent), m_model(new CBDLPlant)
{
    m_black = WaterBackgroundBlack();
    m_plant.Build(*m_model);
    // Qt no longer clears the viewport before a paint, so paintEvent has to fill the whole of it
    // first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer.setInterval(kBlinkMs);
    // The counter runs 0, 1, 2, 3 and the state is its parity, 0, 1, 0, 1. Just the highlighted
    // spot is repainted, with two pixels to spare so that the outline on its edge is covered.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_blinkState = m_blink % 2;
        m_blink = (m_blink + 1) % 4;
        if (m_highlight)
            viewport()->update(DeviceRect(*m_highlight).adjusted(-2, -2, 2, 2));
    });
    m_timer.start();
    m_messages.on(kActiveObjectChangedMessage, [this](quintptr, qintptr) -> qintptr {
        FollowActiveComponent();
        return 1;
    });
    OnPrintMessages(m_messages, QStringLiteral("Water-Side HVAC Plant Equipment"),
        [this](QPainter& p, const QRect& r) { Print(p, r); });
}

CViewCompDiagram::~CViewCompDiagram() = default;

qintptr CViewCompDiagram::Relay(unsigned message, quintptr wParam, qintptr lParam)
{
    return SendMessage(this, message, wParam, lParam);
}

bool CViewCompDiagram::event(QEvent* event)
{
    // The message map gets the event first; what it does not take goes on to the normal Qt
    // handling.
    if (m_messages.dispatch(event))
        return true;
    return QAbstractScrollArea::event(event);
}

void CViewCompDiagram::OnInitialUpdate()
{
    // The constructor has just read the plant, so a flag still set from before would make the
    // first paint queue a needless rebuild.
    if (shell::OpenProject* doc = shell::CurrentProject())
        doc->SetWaterSideDiagramRebuild(false);
    Arrange();
}

void CViewCompDiagram::EnterTab()
{
    // The plant may have changed while another tab was shown.
    if (shell::OpenProject* doc = shell::CurrentProject(); doc && doc->WaterSideDiagramRebuild()) {
        // Cleared before the rebuild, so that a paint arriving while Rebuild shows a message box
        // does not queue a second one. A failed rebuild is therefore not repeated until the flag
        // is set again.
        doc->SetWaterSideDiagramRebuild(false);
        Rebuild();
    }
    viewport()->update();
}

bool CViewCompDiagram::Rebuild()
{
    // The order matters: the highlight points into the scene, and the scene's hot spots point to
    // suppliers, loops and columns, so both go before the plant is cleared.
    m_highlight = nullptr;
    m_scene = {};
    m_plant.Clear();
    if (!m_model->Init()) {
        // Never a stale diagram: the canvas stays empty until the model reads.
        m_failed = true;
        ShowMessageBox("Failed to re-initialize BDL HVAC plant data.");
        viewport()->update();
        return false;
    }
    m_failed = false;
    // Counts successful rebuilds only; a failed Init has returned by now.
    ++m_rebuilds;
    m_plant.Build(*m_model);
    Arrange();
    // Reported last, when the new diagram is already arranged and can be painted behind the
    // message box.
    if (const auto cycles = m_plant.CycleLoops(); !cycles.empty()) {
        std::string names;
        for (const CWaterLoop* l : cycles)
            names += (names.empty() ? "" : ", ") + DisplayName(kCmdLoop, l->loop->reference);
        ShowMessageBox(
            "Circulation loops that serve themselves through a secondary loop are drawn once: " + names + ".");
    }
    return true;
}

// Lays the plant out again and keeps the picture's device size where it can. If one side of the
// extent changed, the zoom is scaled by old over new: from 300 x 300 to 300 x 600 at zoom 1.0 the
// zoom becomes 0.5, and the picture is still 300 pixels high. If both sides changed, or neither,
// the zoom stays.
void CViewCompDiagram::Arrange()
{
    const PlantExtent before = m_extent;
    m_plant.Arrange(m_extent);
    m_unzoomed = QSize(m_extent.width, m_extent.height);
    if (before.width == m_extent.width && before.height != m_extent.height && m_extent.height > 0)
        m_zoom *= double(before.height) / m_extent.height;
    else if (before.height == m_extent.height && before.width != m_extent.width && m_extent.width > 0)
        m_zoom *= double(before.width) / m_extent.width;
    // Truncated to whole pixels. Mapping works its scales out from this size, so they can differ a
    // little from m_zoom.
    m_device = QSize(static_cast<int>(m_zoom * m_unzoomed.width()), static_cast<int>(m_zoom * m_unzoomed.height()));
    Compose();
    UpdateScrollBars();
    viewport()->update();
}

// Builds the scene from the arranged plant, so it has to follow m_plant.Arrange. Names, equipment
// types and text widths are handed over as callbacks. Widths are measured in the view's font, the
// same one DrawPlant passes on for painting.
void CViewCompDiagram::Compose()
{
    PlantNames names;
    names.name = DisplayName;
    names.equipmentType = [this](int command, int reference) { return m_model->GetEquipmentType(command, reference); };
    const QFontMetrics metrics(font());
    names.width = [metrics](const std::string& s) { return metrics.horizontalAdvance(QString::fromStdString(s)); };
    // Assigning the new scene destroys the hot spot this points to; FollowActiveComponent finds
    // the active component again among the new ones.
    m_highlight = nullptr;
    m_scene = ComposePlant(m_plant, m_extent, names);
    FollowActiveComponent();
}

// A picture 1000 wide in a viewport of 400 gives a range of 0 to 600, a page of 100 and a step of
// 10. A picture that fits gets the range 0, and the lower bound of 1 keeps the steps of a tiny
// picture from becoming zero.
void CViewCompDiagram::UpdateScrollBars()
{
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, m_device.width() - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, m_device.height() - client.height()));
    horizontalScrollBar()->setPageStep(std::max(1, m_device.width() / 10));
    verticalScrollBar()->setPageStep(std::max(1, m_device.height() / 10));
    horizontalScrollBar()->setSingleStep(std::max(1, m_device.width() / 100));
    verticalScrollBar()->setSingleStep(std::max(1, m_device.height() / 100));
}

// Where the picture's top left corner lies in the viewport. A picture larger than the viewport
// starts at minus the scroll value; a smaller one is centred, so 200 pixels in a viewport of 500
// start at 150. Each axis is decided by itself.
QPoint CViewCompDiagram::Origin() const
{
    const QSize client = viewport()->size();
    QPoint o(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    if (m_device.width() < client.width())
        o.setX((client.width() - m_device.width()) / 2);
    if (m_device.height() < client.height())
        o.setY((client.height() - m_device.height()) / 2);
    return o;
}

// Logical units to viewport pixels, with a separate scale for each axis. A zero extent gets the
// scale 1.0 instead of a division by zero.
QTransform CViewCompDiagram::Mapping() const
{
    const QPoint o = Origin();
    const double sx = m_unzoomed.width() > 0 ? double(m_device.width()) / m_unzoomed.width() : 1.0;
    const double sy = m_unzoomed.height() > 0 ? double(m_device.height()) / m_unzoomed.height() : 1.0;
    return QTransform(sx, 0, 0, sy, o.x(), o.y());
}

QPointF CViewCompDiagram::ToLogical(const QPoint& p) const { return Mapping().inverted().map(QPointF(p)); }

QRect CViewCompDiagram::DeviceRect(const HotSpot& h) const
{
    // A QRect made from two points includes both corners, so the right and bottom edges of the hot
    // spot belong to it.
    return Mapping().mapRect(QRect(QPoint(h.left, h.top), QPoint(h.right, h.bottom)));
}

// Scales by f and keeps the logical point at the middle of the viewport in place. Take a viewport
// 200 wide over a picture 400 wide at zoom 1.0, scrolled to 100: the middle pixel 99 shows
// position 199. At a factor of 1.25 that point moves to 248.75, and the bar is set to 248 - 100 =
// 148.
void CViewCompDiagram::ZoomBy(double f)
{
    const QPointF centre = ToLogical(viewport()->rect().center());
    m_zoom *= f;
    m_device = QSize(static_cast<int>(m_zoom * m_unzoomed.width()), static_cast<int>(m_zoom * m_unzoomed.height()));
    // The new ranges must be in place before the values are set below, or the bars would clamp
    // them to the old picture size.
    UpdateScrollBars();
    // Mapping has already subtracted the scroll values, so they are added back to get a position
    // within the picture.
    const QPointF device =
        Mapping().map(centre) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    horizontalScrollBar()->setValue(static_cast<int>(device.x()) - viewport()->width() / 2);
    verticalScrollBar()->setValue(static_cast<int>(device.y()) - viewport()->height() / 2);
    viewport()->update();
}

void CViewCompDiagram::ZoomOut(double f) { ZoomBy(1.0 / f); }

void CViewCompDiagram::ZoomFull()
{
    // The device size is fitted first and the zoom derived from its width, so that a later ZoomBy
    // goes on from what is shown. An extent of 600 x 300 in a viewport of 400 x 400 becomes 400 x
    // 200 at a zoom of about 0.67.
    m_device = AspectFit(viewport()->size(), m_unzoomed);
    if (m_unzoomed.width() > 0)
        m_zoom = double(m_device.width()) / m_unzoomed.width();
    UpdateScrollBars();
    viewport()->update();
}

// Stores the choice at once, where WaterBackgroundBlack reads it for the next view. Colours are
// picked while painting, so a repaint is enough.
void CViewCompDiagram::SetBlackBackground(bool on)
{
    m_black = on;
    WriteINIInt("preferences", "WaterHVACBackgroundBlack", on ? 1 : 0);
    viewport()->update();
}

void CViewCompDiagram::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The zoom stays as it is on a resize; only the ranges depend on the viewport's size.
    UpdateScrollBars();
}

// Mapping reads the bars' values at paint time, so scrolling has no other state to update.
void CViewCompDiagram::scrollContentsBy(int, int) { viewport()->update(); }

void CViewCompDiagram::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), m_black ? Qt::black : Qt::white);
    // The first paint fits the diagram to the viewport. The flag goes down before ZoomFull, which
    // asks for another paint, so the fit is not repeated; this paint goes on with the new mapping.
    if (m_fitPending) {
        m_fitPending = false;
        ZoomFull();
    }
    if (shell::OpenProject* doc = shell::CurrentProject(); doc && doc->WaterSideDiagramRebuild()) {
        // Rebuilt after this paint: a failure's message box must not open
        // inside painting. Nothing of the old plant is drawn meanwhile.
        doc->SetWaterSideDiagramRebuild(false);
        // The view is the context object, so Qt drops the queued call if the view is destroyed
        // first.
        QMetaObject::invokeMethod(
            this, [this] { Rebuild(); }, Qt::QueuedConnection);
        return;
    }
    if (m_failed)
        return;
    DrawPlant(painter, Mapping(), false);
    if (m_highlight) {
        // The lit phase draws a dotted outline in the colour opposite to the background. The other
        // phase draws a solid one in the background colour, which wipes the outline out.
        const bool lit = m_blinkState == 1;
        QPen pen(m_black == lit ? Qt::white : Qt::black, 0, lit ? Qt::DotLine : Qt::SolidLine);
        if (!lit)
            pen.setColor(m_black ? Qt::black : Qt::white);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(DeviceRect(*m_highlight));
    }
}

// Draws arrows first, then icons, pumps and labels, so that later kinds cover earlier ones. The
// zoom is used for the arrow heads alone; positions and sizes come from the mapping.
void talvane::diagrams::PaintPlantScene(QPainter& painter, const PlantScene& scene, const QTransform& mapping,
    const QFont& font, double zoom, bool black, bool printing)
{
    painter.save();
    // Combined with the transform the painter already has, not put in its place, and undone by the
    // restore at the end.
    painter.setTransform(mapping, true);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const ArrowHead head = ArrowHeadAt(zoom, printing);
    for (const PlantArrow& a : scene.arrows) {
        Point end, poly[4];
        if (!ArrowShape(a.a, a.b, a.c, a.d, head, end, poly))
            continue;
        const QColor colour = Rgb(a.colour);
        // A pen of width 0 is cosmetic in Qt: the line stays one pixel wide however far the
        // mapping scales.
        painter.setPen(QPen(colour, 0));
        painter.drawLine(a.a, a.b, end.x, end.y);
        painter.setBrush(colour);
        const QPoint points[4] = {
            {poly[0].x, poly[0].y}, {poly[1].x, poly[1].y}, {poly[2].x, poly[2].y}, {poly[3].x, poly[3].y}};
        painter.drawPolygon(points, 4);
    }
    // Print fills the page white, so printed text is black whatever the screen background is.
    const QColor ink = !printing && black ? Qt::white : Qt::black;
    for (const PlantIcon& icon : scene.icons) {
        // A picture that cannot be read leaves its place empty; the click
        // region and the name below stay.
        DrawPlantIcon(painter, icon.id, QRectF(icon.x, icon.y, 32, 32));
    }
    for (const PlantPump& pump : scene.pumps) {
        // Pump: a circle with a triangle pointing the way of the flow.
        painter.setPen(QPen(Rgb(pump.colour), 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRect(pump.x, pump.y, 14, 14));
        // The tip lies at half height on the right of the 14 x 14 circle, so the triangle points
        // right.
        const QPoint tri[3] = {{pump.x + 4, pump.y + 3}, {pump.x + 4, pump.y + 11}, {pump.x + 11, pump.y + 7}};
        painter.setBrush(Rgb(pump.colour));
        painter.drawPolygon(tri, 3);
    }
    painter.setFont(font);
    painter.setPen(ink);
    const QFontMetrics metrics(font);
    const TextWidth width = [&](const std::string& s) { return metrics.horizontalAdvance(QString::fromStdString(s)); };
    for (const PlantLabel& label : scene.labels) {
        // A label takes one or two lines. An empty line is skipped without moving y, so the text
        // that remains moves up.
        const LabelLines lines = SplitLabel(label.text, label.wrapWidth, width);
        int y = label.y;
        for (const std::string& line : {lines.first, lines.second}) {
            if (line.empty())
                continue;
            const QString text = QString::fromStdString(line);
            const int w = metrics.horizontalAdvance(text);
            // Centres the line on label.x with a spare pixel on either side: a width of 40 at x
            // 100 gives a box from 79, 42 wide.
            painter.drawText(QRect(label.x - w / 2 - 1, y, w + 2, metrics.height()), Qt::AlignCenter, text);
            y += metrics.height();
        }
    }
    painter.restore();
}

void CViewCompDiagram::DrawPlant(QPainter& painter, const QTransform& mapping, bool printing)
{
    PaintPlantScene(painter, m_scene, mapping, font(), m_zoom, m_black, printing);
}

void CViewCompDiagram::Print(QPainter& painter, const QRect& page)
{
    // The mapping is made from the page size, not from the screen's zoom or scroll position. The
    // picture is set against the page's top left corner, not centred.
    const QSize fitted = AspectFit(page.size(), m_unzoomed);
    const double sx = m_unzoomed.width() > 0 ? double(fitted.width()) / m_unzoomed.width() : 1.0;
    const double sy = m_unzoomed.height() > 0 ? double(fitted.height()) / m_unzoomed.height() : 1.0;
    painter.fillRect(page, Qt::white);
    DrawPlant(painter, QTransform(sx, 0, 0, sy, page.left(), page.top()), true);
}

// Points the highlight at the hot spot of the program's active component, or at nothing if the
// active object is not a BDL one or has no spot here.
void CViewCompDiagram::FollowActiveComponent()
{
    int source = 0, command = 0, reference = 0;
    if (!GetActiveObject(source, command, reference) || source != kActiveObjectBDL) {
        m_highlight = nullptr;
        return;
    }
    // A highlight that still matches is kept. After a click this leaves the clicked spot lit,
    // where the search below would take the first spot that matches.
    if (m_highlight && m_highlight->Matches(command, reference))
        return;
    const HotSpot* previous = m_highlight;
    m_highlight = nullptr;
    for (const HotSpot& h : m_scene.hotSpots)
        if (h.Matches(command, reference)) {
            m_highlight = &h;
            break;
        }
    // Both places are repainted: the old one to remove its outline, the new one to show it.
    if (previous)
        viewport()->update(DeviceRect(*previous).adjusted(-2, -2, 2, 2));
    if (m_highlight)
        viewport()->update(DeviceRect(*m_highlight).adjusted(-2, -2, 2, 2));
}

void CViewCompDiagram::Activate(int command, int reference)
{
    SetActiveObject(kActiveObjectBDL, command, reference, Frame(this), 3);
}

void CViewCompDiagram::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPointF p = ToLogical(event->position().toPoint());
        // Rounded down rather than cast, because a cast would turn -0.5 into 0 and count a point
        // just outside the diagram as inside.
        const HotSpot* hit = m_scene.HitTest(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
        int command = 0, reference = 0;
        // Clicking the spot that is already lit changes nothing, and neither does a spot without a
        // target.
        if (hit && hit != m_highlight && hit->Target(command, reference)) {
            const HotSpot* previous = m_highlight;
            // Set before Activate, so that FollowActiveComponent, when told of the change, finds a
            // matching highlight and leaves it.
            m_highlight = hit;
            if (previous)
                viewport()->update(DeviceRect(*previous).adjusted(-2, -2, 2, 2));
            viewport()->update(DeviceRect(*hit).adjusted(-2, -2, 2, 2));
            Activate(command, reference);
        }
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CViewCompDiagram::OpenProperties(int command, int reference)
{
    int tab = 0;
    const int sheet = propscreens::PropertyScreenOf(command, &tab);
    // The screen is chosen by the command alone, and a command without one opens nothing. Callers
    // see to it that the component is the active one first.
    if (sheet > 0)
        propscreens::OpenPropertyDialogAt(window(), sheet, tab, 0, 0);
    (void)reference;
    viewport()->update();
}

void CViewCompDiagram::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press of the double click has already moved the highlight. The point must lie
    // inside the spot; its edge does not count.
    if (m_highlight && DeviceRect(*m_highlight).contains(event->position().toPoint(), true)) {
        int command = 0, reference = 0;
        if (m_highlight->Target(command, reference))
            OpenProperties(command, reference);
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

// Offers the components under the pointer, followed by the view's own commands. A supplier or loop
// spot gives one entry and a column spot gives one for each piece of equipment in it.
void CViewCompDiagram::contextMenuEvent(QContextMenuEvent* event)
{
    const QPointF p = ToLogical(event->pos());
    const HotSpot* hit = m_scene.HitTest(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
    struct Offered
    {
        int command;
        int reference;
    };
    // Commands and references are copied out, so the choice still holds if the scene is replaced
    // while the menu is open.
    std::vector<Offered> offered;
    if (hit) {
        if (hit->type == 0)
            offered.push_back({hit->supplier->equipment->command, hit->supplier->equipment->reference});
        else if (hit->type == 2)
            offered.push_back({kCmdLoop, hit->loop->loop->reference});
        else if (hit->type == 1)
            for (const auto& d : *hit->column)
                offered.push_back({d->equipment->command, d->equipment->reference});
    }
    QMenu menu(this);
    const int n = static_cast<int>(offered.size());
    std::map<std::string, QMenu*> groups;
    for (int i = 0; i < n; ++i) {
        // Each entry goes down its groups from the outside in. A submenu is made when its key
        // first turns up and is shared by the entries after it; without groups the entry goes
        // straight into the main menu.
        QMenu* into = &menu;
        int level = 0;
        for (const MenuGroup& g : MenuGroupsOf(i, n)) {
            // Keyed by the level too: an outer group and its last inner group
            // may span the same entries.
            QMenu*& sub =
                groups[std::to_string(level++) + ":" + std::to_string(g.first) + "-" + std::to_string(g.last)];
            if (!sub)
                sub = into->addMenu(QStringLiteral("Items %1 to %2").arg(g.first).arg(g.last));
            into = sub;
        }
        QMenu* entry = into->addMenu(QString::fromStdString(DisplayName(offered[i].command, offered[i].reference)));
        QAction* properties = entry->addAction(QStringLiteral("Properties..."));
        // Entry 2, the third, carries 300; dividing by 100 gives 3 again, which is offered[2].
        properties->setData((i + 1) * 100);
        properties->setEnabled(propscreens::PropertyScreenOf(offered[i].command, nullptr) > 0);
    }
    if (n > 0)
        menu.addSeparator();
    menu.addAction(QStringLiteral("Zoom &In"))->setData(kMenuZoomIn);
    menu.addAction(QStringLiteral("Zoom &Out"))->setData(kMenuZoomOut);
    menu.addAction(QStringLiteral("Zoom &Full"))->setData(kMenuZoomFull);
    menu.addSeparator();
    QAction* background = menu.addAction(QStringLiteral("Black Background"));
    background->setData(kMenuBackground);
    background->setCheckable(true);
    background->setChecked(m_black);
    if (!hit) {
        menu.addSeparator();
        menu.addAction(QStringLiteral("&Help"))->setData(kMenuHelp);
    }
    QAction* chosen = RunDiagramMenu(menu, event->globalPos());
    if (!chosen)
        return;
    const int c = chosen->data().toInt();
    // An action without data reads as 0 and is ignored.
    if (c <= 0)
        return;
    const int i = c / 100;
    if (i >= 1 && i <= n) {
        // The component becomes active and lit before its property dialog opens.
        Activate(offered[i - 1].command, offered[i - 1].reference);
        FollowActiveComponent();
        OpenProperties(offered[i - 1].command, offered[i - 1].reference);
        return;
    }
    switch (c % 100) {
    case kMenuZoomIn:
        ZoomBy(kZoomStep);
        break;
    case kMenuZoomOut:
        ZoomOut(kZoomStep);
        break;
    case kMenuZoomFull:
        ZoomFull();
        break;
    case kMenuBackground:
        SetBlackBackground(!m_black);
        break;
    case kMenuHelp:
        // This entry is offered away from components, so the help is that of the loop type in
        // general.
        talvane::SendMessage(Frame(this), msg::kHelpTopic, quintptr(GetComponentTypeHelpID(kCmdLoop)), 0);
        break;
    default:
        ShowMessageBox("Invalid menu selection.");
        break;
    }
}
