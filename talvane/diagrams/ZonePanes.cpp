/*
 * Supplies the floating zone bars and the panes inside them: icon buttons for the active zone,
 * floor plans showing where it lies, and a list for assigning zones to the shown system. The panes
 * keep in step through the program's active component: a pick on the plans makes a space and its
 * zone active, and the change message makes the other panes follow. Most drawing state is worked
 * out again at paint time, so handlers mainly mark a pane as out of date. Menus and printing for
 * the diagram views also pass through here, with hooks that can take the place of the real ones.
 */
#include "talvane/diagrams/ZonePanes.h"

#include "talvane/diagrams/DiagramMenus.h"
#include "talvane/diagrams/DiagramModel.h"
#include "talvane/diagrams/IconButton.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "modax/Modax32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/geometry/GeoDraw.h"
#include "talvane/planview/DocumentGeometry.h"
#include "talvane/propscreens/BoundValues.h"
#include "talvane/propscreens/DefinitionPainting.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/uikit/EditFunnel.h"
#include "talvane/uikit/PrintPage.h"
#include "talvane/uikit/ScreenMetrics.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace talvane;
using namespace talvane::diagrams;

namespace talvane::diagrams {

namespace {

// A static inside a function is built on its first call, so a hook can be set from other start-up
// code without depending on the order of initialisation. It is empty until set, which callers test
// for.
DiagramPrinter& printerHook()
{
    static DiagramPrinter p;
    return p;
}

ZoneGeometrySourceFactory& plansFactory()
{
    // While this is empty, BuildGeometry cannot make plans that do not exist yet.
    static ZoneGeometrySourceFactory f;
    return f;
}

DiagramMenuRunner& menuRunner()
{
    static DiagramMenuRunner r;
    return r;
}

} // namespace

// An installed runner chooses in place of the popup. Either way the result can be null when
// nothing was picked, so callers have to test it.
QAction* RunDiagramMenu(QMenu& menu, const QPoint& global)
{
    if (menuRunner())
        return menuRunner()(menu, global);
    return menu.exec(global);
}

void SetDiagramMenuRunner(DiagramMenuRunner runner) { menuRunner() = std::move(runner); }

void SetDiagramPrinter(DiagramPrinter printer) { printerHook() = std::move(printer); }

bool PrintDiagramPage(const QString& title, const PagePainter& paint, bool preview)
{
    // An installed printer replaces the real one for both printing and preview.
    if (printerHook())
        return printerHook()(title, paint, preview);
    return talvane::PrintOnePage(title, paint, preview);
}

// Registers one handler for printing and one for the preview, which differ only in the flag they
// pass. Both keep copies of the title and the paint function, so whatever that function captures
// must live as long as the message map.
void OnPrintMessages(talvane::MessageMap& messages, const QString& title, PagePainter paint)
{
    messages.on(msg::kPrintView, [title, paint](quintptr, qintptr) -> qintptr {
        PrintDiagramPage(title, paint, false);
        return 1;
    });
    messages.on(msg::kPrintPreviewView, [title, paint](quintptr, qintptr) -> qintptr {
        PrintDiagramPage(title, paint, true);
        return 1;
    });
}

void SetZoneGeometrySourceFactory(ZoneGeometrySourceFactory factory) { plansFactory() = std::move(factory); }

// Leaves room for a scroll bar and two pixels more: a style with bars of 17 gives 19.
int ZoneLocationGap() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2; }

} // namespace talvane::diagrams

namespace {

std::string Ui(int group, int index)
{
    const char* text = GetUIString(group, index);
    // A std::string must not be made from a null pointer, so a text that is not found becomes an
    // empty one.
    return text ? text : "";
}

// The window told of a new active component: the main frame the view lives
// in (the top-level window of the bar's owner).
QObject* FrameOf(QWidget* pane)
{
    // Climbs from the pane to its bar, then takes the top-level window of the bar's parent; the
    // floating bar's own window would be the wrong one. A pane outside a bar uses its own window,
    // and a bar without a parent gives null.
    QWidget* w = pane;
    while (w && !qobject_cast<CAirSysZoneBar*>(w))
        w = w->parentWidget();
    QWidget* owner = w ? w->parentWidget() : pane;
    return owner ? owner->window() : nullptr;
}

} // namespace

// ---- Bars -------------------------------------------------------------------

CAirSysZoneBar::CAirSysZoneBar(
    talvane::diagrams::ZoneBarOwner* owner, const QSize& size, const QString& title, QWidget* parent)
    : QDockWidget(title, parent), m_owner(owner), m_size(size)
{
    // With no dock area allowed the bar can be moved and closed but not docked. It stays hidden
    // until FloatAt.
    setAllowedAreas(Qt::NoDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setFloating(true);
    // The derived bars create their pane as a child of this holder in their initialiser lists.
    // Base constructors run first, so it has to be in place by the end of this one.
    auto* holder = new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    setWidget(holder);
    SetBarSize(size);
    hide();
}

QSize CAirSysZoneBar::CalcDynamicLayout(int, int) const { return m_size; }

void CAirSysZoneBar::SetBarSize(const QSize& size)
{
    // Stored before the resize, because resizeEvent compares with it and would otherwise force the
    // old size back.
    m_size = size;
    setFixedSize(size);
}

QRect CAirSysZoneBar::GetChildRect() const
{
    // One pixel is taken off each side, so a holder of 310 x 230 gives 308 x 228.
    return widget() ? widget()->geometry().adjusted(1, 1, -1, -1) : rect().adjusted(1, 1, -1, -1);
}

void CAirSysZoneBar::FloatAt(const QPoint& global)
{
    setFloating(true);
    setFixedSize(m_size);
    // Moved before it is shown, so the bar does not appear at its former place first.
    move(global);
    show();
    raise();
}

void CAirSysZoneBar::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    // Puts back a size that came from elsewhere. The resize this causes arrives with the right
    // size, so it goes no further.
    if (size() != m_size)
        setFixedSize(m_size);
}

// A null size selects 310 x 230. The base is built before m_pane, so widget() already returns the
// holder here.
CAirSysZoneFeaturesBar::CAirSysZoneFeaturesBar(
    talvane::diagrams::ZoneBarOwner* owner, const QSize* size, QWidget* parent)
    : CAirSysZoneBar(owner, size ? *size : QSize(310, 230), QString::fromStdString(Ui(42, 7)), parent),
      m_pane(new CViewZoneFeatures(widget()))
{
    widget()->layout()->addWidget(m_pane);
}

CAirSysZoneLocationBar::CAirSysZoneLocationBar(
    talvane::diagrams::ZoneBarOwner* owner, const QSize* size, QWidget* parent)
    : CAirSysZoneBar(owner, size ? *size : QSize(310, 230), QString::fromStdString(Ui(42, 8)), parent),
      m_pane(new CViewZoneLocation(widget()))
{
    widget()->layout()->addWidget(m_pane);
}

CAirSysZoneListingBar::CAirSysZoneListingBar(
    talvane::diagrams::ZoneBarOwner* owner, const CSKControl* spreadDefinition, const QSize* size, QWidget* parent)
    : CAirSysZoneBar(owner, size ? *size : QSize(189, 112), QString::fromStdString(Ui(42, 6)), parent),
      m_definition(spreadDefinition), m_table(new QTableWidget(widget()))
{
    m_table->setColumnCount(1);
    m_table->setHorizontalHeaderLabels({QString::fromStdString(Ui(42, 10))});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    widget()->layout()->addWidget(m_table);
    // Connected before the first fill; m_loading keeps that fill from being taken for edits by the
    // user.
    connect(m_table, &QTableWidget::itemChanged, this, &CAirSysZoneListingBar::OnItemChanged);
    RefreshZones();
}

// Fills the table afresh from the model, with one row per zone and a tick for those the shown
// system serves. Row i stands for m_rowZones[i], which TickedZones and OnItemChanged rely on, so
// the two have to be filled together.
void CAirSysZoneListingBar::RefreshZones()
{
    m_loading = true;
    m_table->clearContents();
    m_rowZones = AllZones();
    m_table->setRowCount(static_cast<int>(m_rowZones.size()));
    // Without an owner there is no system to show, and -1 is passed on in its place.
    const int system = m_owner ? m_owner->ShownSystem() : -1;
    const std::vector<int> served = SystemZones(system);
    for (std::size_t row = 0; row < m_rowZones.size(); ++row) {
        auto* item = new QTableWidgetItem(QString::fromStdString(ComponentName(m_rowZones[row])));
        // The name cannot be edited; the check box is the only thing the user can change.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        const bool ticked = std::find(served.begin(), served.end(), m_rowZones[row]) != served.end();
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(static_cast<int>(row), 0, item);
    }
    m_loading = false;
}

// Reads the ticks in the table, not the model, so during an edit it can differ from SystemZones
// until RefreshZones has run.
std::vector<int> CAirSysZoneListingBar::TickedZones() const
{
    std::vector<int> out;
    for (int row = 0; row < m_table->rowCount(); ++row)
        if (m_table->item(row, 0) && m_table->item(row, 0)->checkState() == Qt::Checked)
            out.push_back(m_rowZones[static_cast<std::size_t>(row)]);
    return out;
}

// Treats a changed tick as a request. Ticking a zone moves it to the shown system, unticking is
// turned down with a message, and in either case the list is then read back from the model, which
// undoes a tick that had no effect.
void CAirSysZoneListingBar::OnItemChanged(QTableWidgetItem* item)
{
    // Changes made while RefreshZones fills the table are not the user's, and the row must have a
    // zone behind it.
    if (m_loading || !item || item->row() < 0 || item->row() >= static_cast<int>(m_rowZones.size()))
        return;
    const int zone = m_rowZones[static_cast<std::size_t>(item->row())];
    const int system = m_owner ? m_owner->ShownSystem() : 0;
    if (!DetailedEditsAllowed()) {
        ShowMessageBox(Ui(10, 97), Ui(10, 98), mbox::kOk | mbox::kIconError);
    } else if (item->checkState() != Qt::Checked) {
        // A zone leaves a system only by going to another one.
        ShowMessageBox("You cannot unassign a zone from this system here.Please go to the\nPoperties dialog of the "
                       "particular zone and perform the desired\naction there or make the zone assignment change "
                       "from the system that\nyou want to become the parent.",
            Ui(42, 6), mbox::kOk);
    } else if (system > 0) {
        // The shown system becomes the zone's parent; the funnel evaluates
        // the change and takes a refused one back.
        int symbol = BDLExpGetSymbolIndexOfReference(system);
        // The parent is given as a symbol index, which is why the system's reference was converted
        // first. A result of 0 means the change was refused.
        if (BDLSetData(kCmdZone, kModaxParentKeyword, &symbol, zone, 0, 1, -1, 5, 0, 0, 0, 0, 1, 1, 1) == 0) {
            const std::string why = talvane::propscreens::LatestBDLErrorText();
            // If the model gives no reason, the bar's title text stands in, so the box is not
            // empty.
            ShowMessageBox(why.empty() ? Ui(42, 6) : why, Ui(42, 6), mbox::kOk | mbox::kIconError);
        } else {
            // The change is processed before the refresh, so the other views are refreshed with
            // its outcome.
            talvane::EditFunnel().process(window(), false);
            talvane::EditFunnel().refreshAfter(false, true);
        }
    }
    // The ticks show what the model holds.
    RefreshZones();
}

// ---- Zone features ----------------------------------------------------------

CViewZoneFeatures::CViewZoneFeatures(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_messages.on(kActiveObjectChangedMessage, [this](quintptr, qintptr) -> qintptr {
        // The message also comes when some other kind of component becomes active; the buttons are
        // rebuilt only if the active zone is a different one.
        if (ActiveReference(kCmdZone) != m_shownZone) {
            m_relayout = true;
            update();
        }
        return 1;
    });
    // Rebuilds even for the same zone, because its data may have changed and with it the groups
    // that apply.
    m_messages.on(msg::kRefreshChildren, [this](quintptr, qintptr) -> qintptr {
        m_relayout = true;
        update();
        return 1;
    });
    OnPrintMessages(m_messages, QStringLiteral("Zone Features"), [this](QPainter& p, const QRect& r) { Print(p, r); });
}

qintptr CViewZoneFeatures::Relay(unsigned message, quintptr wParam, qintptr lParam)
{
    return SendMessage(this, message, wParam, lParam);
}

bool CViewZoneFeatures::event(QEvent* event)
{
    if (m_messages.dispatch(event))
        return true;
    return QWidget::event(event);
}

std::vector<CQVCtrlIconBtn*> CViewZoneFeatures::Buttons() const
{
    // Looks at direct children only, so a button nested inside another widget is not counted as
    // the pane's own.
    const auto list = findChildren<CQVCtrlIconBtn*>(QString(), Qt::FindDirectChildrenOnly);
    return {list.begin(), list.end()};
}

void CViewZoneFeatures::ClearControls()
{
    // Buttons returns a separate list, so deleting the children does not disturb the loop.
    for (CQVCtrlIconBtn* b : Buttons())
        delete b;
    // The dependencies belong to the set of buttons just deleted, so they are emptied along with
    // it.
    m_deps.Clear();
    m_built = false;
}

// Makes the icon buttons for the active zone from the definition of diagram window 2.
// ClearControls has to run before a second call, or the old buttons would stay beside the new
// ones.
void CViewZoneFeatures::CreateControls()
{
    m_shownZone = ActiveReference(kCmdZone);
    // Set before the definition is looked up, so a missing one is not searched for again at every
    // paint.
    m_built = true;
    ++m_buildCount;
    const CSKDiagWin* window = nullptr;
    if (!Formbook_GetDiagWindow(&window, 2) || !window)
        return;
    const ScreenTextMetrics m = GetScreenTextMetrics();
    // Positions are scaled by the screen font against a character 7 wide and 16 high: a text
    // height of 20 gives a vertical factor of 1.25.
    const double tx = m.averageCharWidth / 7.0;
    const double ty = m.textHeight / 16.0;
    for (const CSKCase* group : ActiveDiagramGroups(window->rootCase, m_deps.commands, m_deps.keywords))
        for (const CSKControl& c : group->controls) {
            // Other kinds of control get no child widget here.
            if (c.kind != SK_ICONBUTTON)
                continue;
            auto* button = new CQVCtrlIconBtn(this);
            button->SetFallbackCommand(kCmdZone);
            button->SetOwnerReference(m_shownZone);
            button->CreateFromDefinition(this, c, tx, ty, &m_deps);
        }
}

void CViewZoneFeatures::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int background = ProjectBackground();
    painter.fillRect(rect(), BackgroundColour(background));
    // Handlers only set the flag, so several messages between two paints cost one rebuild. The old
    // buttons go first, and the test below then makes the new ones.
    if (m_relayout) {
        ClearControls();
        m_relayout = false;
    }
    if (!m_built)
        CreateControls();
    const ScreenTextMetrics m = GetScreenTextMetrics();
    DiagramPaintContext ctx;
    ctx.scale.text = {m.averageCharWidth, m.textHeight};
    ctx.scale.first = {m.averageCharWidth / 7.0, m.textHeight / 16.0};
    ctx.scale.second = {1.0, 1.0};
    ctx.reference = rect();
    ctx.background = background;
    ctx.dependencies = &m_deps;
    painter.setFont(talvane::GetAppFont(talvane::kFontStyleNormal));
    DrawDiagramWindow(painter, 2, ctx);
    // Labels are drawn by the pane on top of the diagram, so they have to come after it.
    for (CQVCtrlIconBtn* b : Buttons())
        b->DrawLabels(painter);
}

// Prints the diagram at the size it has on screen: it is moved to the page's corner but not scaled
// to the page. No dependencies are passed, so printing leaves m_deps alone, and the button labels
// are not drawn.
void CViewZoneFeatures::Print(QPainter& painter, const QRect& page)
{
    const ScreenTextMetrics m = GetScreenTextMetrics();
    DiagramPaintContext ctx;
    ctx.scale.text = {m.averageCharWidth, m.textHeight};
    ctx.scale.first = {m.averageCharWidth / 7.0, m.textHeight / 16.0};
    ctx.reference = QRect(QPoint(0, 0), size());
    ctx.printing = true;
    ctx.background = 1;
    painter.save();
    painter.translate(page.topLeft());
    DrawDiagramWindow(painter, 2, ctx);
    painter.restore();
}

void CViewZoneFeatures::mousePressEvent(QMouseEvent* event)
{
    // The floating frame comes to the front; nothing else.
    window()->raise();
    event->accept();
}

// ---- Zone location ----------------------------------------------------------

CViewZoneLocation::CViewZoneLocation(QWidget* parent) : QAbstractScrollArea(parent)
{
    // The arrangement yields a scroll width but no scroll height, so sideways is the only way to
    // scroll.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto follow = [this](quintptr, qintptr) -> qintptr {
        FollowActiveZone();
        return 1;
    };
    m_messages.on(kActiveObjectChangedMessage, follow);
    m_messages.on(msg::kRedrawGeometryView, follow);
    // A repaint is enough, since paintEvent looks up the zone, its system and the floors anew.
    m_messages.on(msg::kRefreshChildren, [this](quintptr, qintptr) -> qintptr {
        viewport()->update();
        return 1;
    });
    OnPrintMessages(m_messages, QStringLiteral("2-D Geometry"), [this](QPainter& p, const QRect& r) { Print(p, r); });
}

qintptr CViewZoneLocation::Relay(unsigned message, quintptr wParam, qintptr lParam)
{
    return SendMessage(this, message, wParam, lParam);
}

bool CViewZoneLocation::event(QEvent* event)
{
    if (m_messages.dispatch(event))
        return true;
    return QAbstractScrollArea::event(event);
}

// The geometry belongs to the document, so it is built once and then shared. The result is false
// when there is no factory or it returns no source; ArrangeFloors then works with the floors there
// are, possibly none.
bool CViewZoneLocation::BuildGeometry()
{
    auto& doc = planview::DocumentGeometry();
    if (!doc.Geometry2DBuilt()) {
        if (!plansFactory())
            return false;
        m_source = plansFactory()();
        if (!m_source)
            return false;
        doc.Build2DGeometry(*m_source);
    }
    return true;
}

// Measures the floors and lays them out in the pane. The extents are kept in the order of
// Floors(), and paintEvent uses one index for both, so this has to run before the floors are
// drawn.
void CViewZoneLocation::ArrangeFloors()
{
    BuildGeometry();
    m_extents.clear();
    for (const auto& floor : planview::DocumentGeometry().Floors())
        m_extents.push_back({floor->minX, floor->maxX - floor->minX, floor->minY, floor->maxY - floor->minY});
    // Takes the whole pane, not the viewport, so the arrangement does not shift when the scroll
    // bar appears and makes the viewport smaller.
    const QSize window = size();
    m_arrangement = talvane::diagrams::ArrangeFloors(m_extents, window.width(), window.height(), ZoneLocationGap());
    QScrollBar* bar = horizontalScrollBar();
    if (m_arrangement.scrolls) {
        // A scroll width of 900 in a viewport of 300 gives a range of 0 to 600.
        bar->setRange(0, std::max(0, m_arrangement.scrollWidth - viewport()->width()));
        bar->setPageStep(m_arrangement.pageWidth);
        bar->setSingleStep(std::max(1, window.width() / 10));
    } else {
        // An empty range also brings the bar back to 0, so the painter is not left shifted.
        bar->setRange(0, 0);
    }
}

void CViewZoneLocation::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    ArrangeFloors();
}

void CViewZoneLocation::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int background = ProjectBackground();
    painter.fillRect(viewport()->rect(), background == 0 ? Qt::black : Qt::white);
    // Arranged again at each paint, because the geometry may have been built or changed since the
    // last resize.
    ArrangeFloors();
    auto& doc = planview::DocumentGeometry();
    auto& floors = doc.Floors();
    const float s = m_arrangement.scale;
    painter.translate(-horizontalScrollBar()->value(), 0);
    // Joins a floor's extent in plan units with its place on the screen, in the form DrawArea
    // takes.
    auto layoutOf = [this](std::size_t i) {
        const FloorExtent& e = m_extents[i];
        return geometry::FloorLayout{static_cast<int>(e.minX), static_cast<int>(e.minY), static_cast<int>(e.height),
            static_cast<int>(m_arrangement.screenX[i]), static_cast<int>(m_arrangement.screenY[i])};
    };
    // The plans are drawn in three passes, each over the last: every space without a fill, then
    // the other zones of the same system in grey, then the active zone in red.
    for (std::size_t i = 0; i < floors.size(); ++i)
        for (auto& space : floors[i]->spaces)
            geometry::DrawArea(*space, painter, layoutOf(i), s, nullptr, true, background);

    const int zone = ActiveReference(kCmdZone);
    const int zoneSpace = ZoneSpace(zone);
    const QBrush grey(QColor(128, 128, 128));
    // Without an active zone the system is 0, and no parent is looked up.
    const int system = zone > 0 ? BDLExpGetParentReference(zone) : 0;
    for (int other : SystemZones(system)) {
        if (other == zone)
            continue;
        const int space = ZoneSpace(other);
        // A zone without a space has nothing to fill in.
        if (space <= 0)
            continue;
        for (std::size_t i = 0; i < floors.size(); ++i) {
            auto& spaces = floors[i]->spaces;
            auto it =
                std::find_if(spaces.begin(), spaces.end(), [space](const auto& sp) { return sp->reference == space; });
            if (it != spaces.end()) {
                geometry::DrawArea(**it, painter, layoutOf(i), s, &grey, true, background);
                // A space is taken to lie on one floor, so the search ends at the first that holds
                // it.
                break;
            }
        }
    }
    // Selecting makes the document point to the space's own object, which the loop then finds by
    // address. Without a space for the zone nothing is painted red.
    if (zoneSpace > 0 && doc.SelectGeometryObject(zoneSpace, kCmdSpaceDiagram) && doc.SelectedObject()) {
        const QBrush red(QColor(200, 12, 12));
        for (std::size_t i = 0; i < floors.size(); ++i)
            for (auto& space : floors[i]->spaces)
                if (space.get() == doc.SelectedObject()) {
                    geometry::DrawArea(*space, painter, layoutOf(i), s, &red, true, background);
                    return;
                }
    }
}

void CViewZoneLocation::Print(QPainter&, const QRect&)
{
    // The plans are drawn on screen only: the printed page stays empty under
    // its title.
}

void CViewZoneLocation::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PickAt(event->position().toPoint());
    QAbstractScrollArea::mousePressEvent(event);
}

// Turns a click into a new active space and, where a zone names that space, a new active zone.
// Spaces on all floors are tested, since the plans are shown together.
void CViewZoneLocation::PickAt(const QPoint& point)
{
    auto& doc = planview::DocumentGeometry();
    auto& floors = doc.Floors();
    // Without a valid active floor the click is ignored.
    if (doc.ActiveFloor() < 0 || doc.ActiveFloor() >= static_cast<int>(floors.size()))
        return;
    // Hit regions do not move with the scroll bar, so its value is added: a click at 40 with the
    // bar at 200 tests 240.
    const QPoint at = point + QPoint(horizontalScrollBar()->value(), 0);
    std::vector<geometry::C2DSpaceGeoData*> hits;
    for (auto& floor : floors)
        for (auto& space : floor->spaces)
            if ((space->kindBit & kindMask) != 0 && space->hasHitRegion && geometry::HitTest(*space, at))
                hits.push_back(space.get());
    if (hits.empty())
        return;
    geometry::C2DSpaceGeoData* chosen = hits.front();
    // Where spaces overlap, the user picks by name. Entries are numbered from 1, so the index is
    // one less, and closing the menu leaves the selection as it was.
    if (hits.size() > 1) {
        QMenu menu(this);
        for (std::size_t i = 0; i < hits.size(); ++i)
            menu.addAction(QString::fromStdString(hits[i]->name))->setData(static_cast<int>(i) + 1);
        QAction* picked = RunDiagramMenu(menu, viewport()->mapToGlobal(point));
        if (!picked)
            return;
        chosen = hits[static_cast<std::size_t>(picked->data().toInt() - 1)];
    }
    // The old object is deselected before the new one takes its place as the document's selection.
    if (doc.SelectedObject())
        doc.SelectedObject()->Deselect();
    doc.SelectGeometryObject(chosen->reference, kCmdSpaceDiagram);
    // Qt stacks override cursors, so nothing between here and the restore may return early, or the
    // wait cursor would stay.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (QObject* frame = FrameOf(this)) {
        // The space is made active first and the zone second, so the zone is the active component
        // when the change message goes out. A space that no zone names stays active itself.
        SetActiveObject(kActiveObjectBDL, kCmdSpaceDiagram, chosen->reference, frame, 3);
        if (const int zone = ZoneNamingSpace(chosen->reference); zone > 0) {
            SetActiveObject(kActiveObjectBDL, kCmdZone, zone, frame, 3);
            SendMessage(frame, kActiveObjectChangedMessage, 1, 0);
        }
    }
    QApplication::restoreOverrideCursor();
    viewport()->update();
}

// Moves the document's selection to the active zone's space. If the zone has no space, or the
// space cannot be selected, the old selection is cleared so that it does not stand for the wrong
// zone.
void CViewZoneLocation::FollowActiveZone()
{
    auto& doc = planview::DocumentGeometry();
    const int space = ZoneSpace(ActiveReference(kCmdZone));
    if (!(space > 0 && doc.SelectGeometryObject(space, kCmdSpaceDiagram)) && doc.SelectedObject())
        doc.SelectedObject()->Deselect();
    viewport()->update();
}
