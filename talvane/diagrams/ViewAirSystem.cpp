/*
 * Shows the active air system as a diagram built from definition data, with three floating bars
 * beside it. A change of system or a refresh message marks the layout stale and asks for a
 * repaint; paintEvent then clears, rebuilds and draws. OnInitialUpdate has to come first, since it
 * makes the bars and the buttons that toggle them. m_shown and m_notPlaced, indexed by ZoneBar,
 * carry the state of the bars between the buttons, the tab switches and the painting.
 */
#include "talvane/diagrams/ViewAirSystem.h"

#include "talvane/diagrams/DiagramMenus.h"
#include "talvane/diagrams/DiagramModel.h"
#include "talvane/diagrams/IconButton.h"

#include "common/UIStringData.h"
#include "talvane/propscreens/DefinitionPainting.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/uikit/ScreenMetrics.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

using namespace talvane;
using namespace talvane::diagrams;

namespace {

constexpr int kCommandListingBar = 32965;
constexpr int kCommandFeaturesBar = 32966;
constexpr int kCommandLocationBar = 32967;

// A string that is not found comes back as empty text; the bytes are read as Latin-1.
QString Ui(int group, int index)
{
    const char* text = GetUIString(group, index);
    return QString::fromLatin1(text ? text : "");
}

// The first factor pair follows the screen font and is 1.0 at a 7 by 16 character cell; a
// character width of 14 gives 2.0. The second pair is the caller's, here the ratio of the view to
// its design size.
ScaleInputs ScreenScale(const FactorPair& second)
{
    const ScreenTextMetrics m = GetScreenTextMetrics();
    ScaleInputs s;
    s.text = {m.averageCharWidth, m.textHeight};
    s.first = {m.averageCharWidth / 7.0, m.textHeight / 16.0};
    s.second = second;
    return s;
}

} // namespace

void talvane::diagrams::RegisterAirSideDiagramTab(ZoneGeometrySourceFactory plans)
{
    // Set before the tab is registered, so that a view made by the callback, with its location
    // bar, finds the factory in place.
    SetZoneGeometrySourceFactory(std::move(plans));
    workspace::RegisterMainTab(
        workspace::MainTabKind::AirSideDiagram,
        [](QWidget* parent, int) -> QWidget* {
            auto* view = new CViewAirSystem(parent);
            view->OnInitialUpdate();
            return view;
        },
        workspace::ModuleBit(workspace::kModuleAirHVAC));
}

CViewAirSystem::CViewAirSystem(QWidget* parent) : QWidget(parent)
{
    // With this attribute Qt does not clear the background, so paintEvent has to fill the whole
    // rectangle, also when there is no system to draw.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_messages.on(kActiveObjectChangedMessage, [this](quintptr wParam, qintptr) -> qintptr {
        // Compared with the system last shown, so picking another object within the same system
        // does not rebuild the diagram; the two panes are told either way.
        if (ActiveReference(kCmdSystem) != m_shownSystem) {
            m_relayout = true;
            update();
        }
        if (m_features)
            SendMessage(m_features->Pane(), kActiveObjectChangedMessage, wParam, 0);
        if (m_location)
            SendMessage(m_location->Pane(), kActiveObjectChangedMessage, wParam, 0);
        return 1;
    });
    // The panes are not told here: CreateControls passes this same message on to them during the
    // repaint, once the new buttons exist.
    m_messages.on(msg::kRefreshChildren, [this](quintptr, qintptr) -> qintptr {
        m_relayout = true;
        update();
        return 1;
    });
    OnPrintMessages(
        m_messages, QStringLiteral("Air-Side HVAC System"), [this](QPainter& p, const QRect& r) { Print(p, r); });
}

CViewAirSystem::~CViewAirSystem() { DestroyZoneBars(); }

qintptr CViewAirSystem::Relay(unsigned message, quintptr wParam, qintptr lParam)
{
    return SendMessage(this, message, wParam, lParam);
}

bool CViewAirSystem::event(QEvent* event)
{
    if (m_messages.dispatch(event))
        return true;
    return QWidget::event(event);
}

void CViewAirSystem::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_initialised)
        OnInitialUpdate();
}

void CViewAirSystem::OnInitialUpdate()
{
    if (m_initialised)
        return;
    m_initialised = true;
    // These string numbers agree with UpdateCaption for the starting flags: the shown listing
    // gives 3 + 0 = 3, the hidden features bar 1, the hidden location bar 2.
    const int captions[3] = {3, 1, 2};
    const int commands[3] = {kCommandListingBar, kCommandFeaturesBar, kCommandLocationBar};
    for (int i = 0; i < 3; ++i) {
        if (m_buttons[static_cast<std::size_t>(i)])
            continue;
        auto* b = new QPushButton(Ui(42, captions[i]), this);
        b->setGeometry(0, 0, 176, 20);
        b->setFont(talvane::GetAppFont(talvane::kFontStyleNormal));
        b->hide();
        SetControlId(b, commands[i]);
        const ZoneBar bar = static_cast<ZoneBar>(i);
        connect(b, &QPushButton::clicked, this, [this, bar] { ToggleBar(bar); });
        m_buttons[static_cast<std::size_t>(i)] = b;
    }
    m_shownSystem = ActiveReference(kCmdSystem);
    QWidget* frame = window();
    const ScreenTextMetrics m = GetScreenTextMetrics();
    if (!m_listing) {
        const CSKDiagWin* window = nullptr;
        // The listing takes its definition from the first spread control of this window. Without
        // one m_listing stays null, so code that uses a bar has to test for null.
        if (Formbook_GetDiagWindow(&window, 1) && window)
            for (const CSKControl& c : window->rootCase.controls)
                if (c.kind == SK_SPREAD) {
                    // Multiplied before dividing, to lose less in integer arithmetic: 180 wide at
                    // a character width of 7, and 1440 / 7 = 205 at a width of 8.
                    const QSize size(m.averageCharWidth * 180 / 7, m.textHeight * 230 / 16);
                    m_listing = new CAirSysZoneListingBar(this, &c, &size, frame);
                    break;
                }
    }
    const QSize paneSize(310, 230);
    if (!m_features)
        m_features = new CAirSysZoneFeaturesBar(this, &paneSize, frame);
    if (!m_location)
        m_location = new CAirSysZoneLocationBar(this, &paneSize, frame);
}

// The bars are children of the frame but were given this view as their owner, so they must go
// before the view does. A bar the frame has already destroyed reads as null through its QPointer,
// and deleting null does nothing.
void CViewAirSystem::DestroyZoneBars()
{
    delete m_location.data();
    m_location = nullptr;
    delete m_features.data();
    m_features = nullptr;
    delete m_listing.data();
    m_listing = nullptr;
}

CAirSysZoneBar* CViewAirSystem::Bar(ZoneBar bar) const
{
    switch (bar) {
    case ZoneBar::Listing:
        return m_listing;
    case ZoneBar::Features:
        return m_features;
    default:
        return m_location;
    }
}

std::vector<CQVCtrlIconBtn*> CViewAirSystem::Buttons() const
{
    const auto list = findChildren<CQVCtrlIconBtn*>(QString(), Qt::FindDirectChildrenOnly);
    return {list.begin(), list.end()};
}

void CViewAirSystem::UpdateCaption(ZoneBar bar)
{
    const int i = Index(bar);
    // The captions form two runs of three: i for a hidden bar and 3 + i for a shown one, so the
    // location bar takes 2 or 5.
    if (QPushButton* b = m_buttons[static_cast<std::size_t>(i)])
        b->setText(Ui(42, m_shown[static_cast<std::size_t>(i)] ? 3 + i : i));
}

void CViewAirSystem::FitPanes(ZoneBar bar)
{
    // The pane fills the bar's child rectangle (the layout of the bar keeps
    // it there once placed).
    if (CAirSysZoneBar* b = Bar(bar))
        if (b->widget())
            b->widget()->setGeometry(b->widget()->geometry());
}

void CViewAirSystem::FloatBar(ZoneBar bar, const BarPlacement& placement)
{
    CAirSysZoneBar* b = Bar(bar);
    if (!b)
        return;
    b->SetBarSize(QSize(placement.width, placement.height));
    // The placement is in view coordinates, while a floating bar is positioned on the screen.
    b->FloatAt(mapToGlobal(QPoint(placement.x, placement.y)));
    FitPanes(bar);
}

void CViewAirSystem::ToggleBar(ZoneBar bar)
{
    const std::size_t i = static_cast<std::size_t>(Index(bar));
    m_shown[i] = !m_shown[i];
    UpdateCaption(bar);
    CAirSysZoneBar* b = Bar(bar);
    if (!b)
        return;
    // The features and location bars have no position before they are first shown, so that one
    // time goes through FloatBar below. Afterwards, and for the listing at any time, a change of
    // visibility is enough.
    if (bar == ZoneBar::Listing || !m_notPlaced[i]) {
        b->setVisible(m_shown[i]);
        return;
    }
    m_notPlaced[i] = false;
    FloatBar(bar, FirstShownPlacement(bar));
}

// m_shown is left untouched, so EnterTab can bring back the same bars.
void CViewAirSystem::LeaveTab()
{
    for (ZoneBar bar : {ZoneBar::Listing, ZoneBar::Features, ZoneBar::Location})
        if (CAirSysZoneBar* b = Bar(bar))
            b->hide();
}

void CViewAirSystem::EnterTab()
{
    // A features or location bar still waiting for its first placement stays hidden here; the
    // listing is exempt from that test.
    for (ZoneBar bar : {ZoneBar::Listing, ZoneBar::Features, ZoneBar::Location})
        if (CAirSysZoneBar* b = Bar(bar); b && m_shown[static_cast<std::size_t>(Index(bar))] &&
            !(bar != ZoneBar::Listing && m_notPlaced[static_cast<std::size_t>(Index(bar))]))
            b->show();
}

void CViewAirSystem::ClearControls()
{
    // Buttons returns a copy of the child list, so deleting a button, which takes it out of the
    // view's children, does not disturb the loop.
    for (CQVCtrlIconBtn* b : Buttons())
        delete b;
    // The bar buttons are kept and merely hidden; PlaceBarButtons shows them again.
    for (QPushButton* b : m_buttons)
        if (b)
            b->hide();
    m_deps.Clear();
    m_bounds = {};
    m_built = false;
}

// Adds buttons without removing earlier ones, so ClearControls must have run since the last build.
void CViewAirSystem::CreateControls()
{
    m_shownSystem = ActiveReference(kCmdSystem);
    // Marked as built before the definitions are looked up: if no window is found, later paints do
    // not try again until a refresh or another system asks for it.
    m_built = true;
    ++m_buildCount;
    const CSKDiagWin* window = nullptr;
    if (!Formbook_GetDiagWindow(&window, -1) || !window) {
        m_relayout = false;
        return;
    }
    const ScreenTextMetrics m = GetScreenTextMetrics();
    const double sx = m.averageCharWidth / 7.0;
    const double sy = m.textHeight / 16.0;
    for (const CSKCase* group : ActiveDiagramGroups(window->rootCase, m_deps.commands, m_deps.keywords))
        for (const CSKControl& c : group->controls) {
            if (c.kind != SK_ICONBUTTON)
                continue;
            auto* button = new CQVCtrlIconBtn(this);
            button->SetFallbackCommand(kCmdSystem);
            button->SetOwnerReference(m_shownSystem);
            button->CreateFromDefinition(this, c, sx, sy, &m_deps);
            const QRect r = button->geometry();
            // QRect::right is the last pixel inside, so 1 is added to reach the outer edge: left
            // 10 and width 32 give 41 + 1 = 42.
            m_bounds.Extend(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        }
    PlaceBarButtons();
    if (m_listing)
        m_listing->RefreshZones();
    if (m_features)
        SendMessage(m_features->Pane(), msg::kRefreshChildren, 0, 0);
    if (m_location)
        SendMessage(m_location->Pane(), msg::kRefreshChildren, 0, 0);
    m_relayout = false;
}

void CViewAirSystem::PlaceBarButtons()
{
    const int type = ActiveSystemType();
    if (type <= 0)
        return;
    // The report does not stop the placing; FirstBarButton is still asked for a position.
    if (!HasOwnButtonRow(type))
        DiagramMisses().Report("SYSTEM TYPE " + std::to_string(type) +
            " has no zone-bar button row of its own; its buttons take the generic diagram's row");
    // The DDS type counts for system type 4 alone; other types pass 0. With no result the buttons
    // stay as ClearControls left them, hidden.
    std::optional<PixelRect> r = FirstBarButton(type, type == 4 ? ActiveSystemDdsType() : 0);
    if (!r)
        return;
    for (ZoneBar bar : {ZoneBar::Listing, ZoneBar::Features, ZoneBar::Location}) {
        if (QPushButton* b = m_buttons[static_cast<std::size_t>(Index(bar))]) {
            UpdateCaption(bar);
            b->setGeometry(r->x, r->y, r->width, r->height);
            b->show();
        }
        // Moves on even when a button is missing, so the others keep their slots.
        r->y += kBarButtonStep;
    }
}

QString CViewAirSystem::NoSystemText()
{
    return QStringLiteral("There is no air-side system in this project: create one in the project tree.");
}

void CViewAirSystem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int background = ProjectBackground();
    painter.fillRect(rect(), BackgroundColour(background));
    painter.setFont(talvane::GetAppFont(talvane::kFontStyleNormal));
    // This branch returns before m_firstPaint is used up, so the bars get their first placement
    // when a system is first painted.
    if (ActiveReference(kCmdSystem) <= 0) {
        // A project without a system (a blank one): no diagram, no bars,
        // a line saying so.
        if (m_built)
            ClearControls();
        for (ZoneBar bar : {ZoneBar::Listing, ZoneBar::Features, ZoneBar::Location})
            if (CAirSysZoneBar* b = Bar(bar))
                b->hide();
        const QColor face = BackgroundColour(background);
        // Lightness runs from 0 to 255, so a white background (255) gets black text and a black
        // one (0) white text.
        painter.setPen(face.lightness() > 127 ? Qt::black : Qt::white);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, NoSystemText());
        return;
    }
    const ScreenTextMetrics m = GetScreenTextMetrics();
    // 1.0 when the view has its design size at the current font, 2.0 when it is twice as wide. Set
    // before the first placements and the drawing scale below, which both read it.
    m_ratio.x = width() / static_cast<double>(m.averageCharWidth * kDesignWidth / 7);
    m_ratio.y = height() / static_cast<double>(m.textHeight * kDesignHeight / 16);
    if (m_firstPaint) {
        m_firstPaint = false;
        for (const BarPlacement& p : FirstPaintPlacements(m_ratio.x, m_ratio.y)) {
            FloatBar(p.bar, p);
            if (p.bar != ZoneBar::Listing) {
                m_shown[static_cast<std::size_t>(Index(p.bar))] = true;
                m_notPlaced[static_cast<std::size_t>(Index(p.bar))] = false;
            }
        }
    }
    // Has to come before the test of m_built, which ClearControls resets, so that the rebuild
    // follows in the same paint.
    if (m_relayout)
        ClearControls();
    if (!m_built)
        CreateControls();
    DiagramPaintContext ctx;
    ctx.scale = ScreenScale(m_ratio);
    ctx.reference = rect();
    ctx.background = background;
    ctx.bounds = &m_bounds;
    ctx.dependencies = &m_deps;
    DrawDiagramWindow(painter, -1, ctx);
    for (CQVCtrlIconBtn* b : Buttons())
        b->DrawLabels(painter);
    // Reads the real visibility back, so a bar hidden by something other than its button still
    // gets the right caption, and the next click shows it.
    for (ZoneBar bar : {ZoneBar::Listing, ZoneBar::Features, ZoneBar::Location}) {
        CAirSysZoneBar* b = Bar(bar);
        m_shown[static_cast<std::size_t>(Index(bar))] = b && b->isVisible();
        UpdateCaption(bar);
    }
}

void CViewAirSystem::Print(QPainter& painter, const QRect& page)
{
    // A copy, so the fallback to the view's size does not alter the bounds of the controls.
    DiagramBounds bounds = m_bounds;
    if (!bounds.valid)
        bounds.Extend(0, 0, width(), height());
    const int bw = std::max(1, bounds.Width());
    const int bh = std::max(1, bounds.Height());
    // The diagram's longer side relative to the page fills it.
    const double scale = static_cast<double>(bw) * page.height() < static_cast<double>(bh) * page.width()
        ? static_cast<double>(page.height()) / bh
        : static_cast<double>(page.width()) / bw;
    painter.save();
    painter.translate(page.topLeft());
    painter.scale(scale, scale);
    // The painter applies the last transform to a point first: the corner of the bounds moves to
    // the origin, is scaled, and then shifts to the page.
    painter.translate(-bounds.left, -bounds.top);
    painter.fillRect(QRect(bounds.left, bounds.top, bw, bh), Qt::white);
    DiagramPaintContext ctx;
    ctx.scale = ScreenScale(m_ratio);
    ctx.reference = rect();
    ctx.printing = true;
    ctx.background = 1;
    DrawDiagramWindow(painter, -1, ctx);
    // The buttons are child widgets that do not paint themselves on the page, so their icons are
    // drawn here at their view positions, which the transform carries over.
    for (CQVCtrlIconBtn* b : Buttons())
        b->DrawIcon(painter, b->geometry());
    painter.restore();
}

// Qt also passes on right clicks from child widgets that ignore the event, so this menu is not
// limited to the bare background.
void CViewAirSystem::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Properties..."))->setEnabled(false);
    RunDiagramMenu(menu, event->globalPos());
}
