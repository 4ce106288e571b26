/*
 * Shows the chosen report for the chosen runs as a sheet of paper that can be scrolled, zoomed,
 * paged and printed, with two trees for choosing the report and the runs. The view and both trees
 * work on one shared model from ResultsModel(), which holds the active report, its page, the zoom
 * and the runs. A choice reaches the model first; InitializeReportPage then fills the report and
 * lays out its page, and paintEvent draws what that step left ready. Sizes are kept in twips, 1440
 * to the inch, and turned into pixels at 96 per inch times the zoom. Hit tests on charts undo the
 * same conversion, so a change to border, scale or scrolling must be made in both directions.
 */
#include "talvane/results/ResultsView.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/TextFunctions.h"
#include "platform/chart/ChartPainter.h"
#include "tallex/Tallex.h"
#include "talvane/results/ChartPropertiesDialog.h"
#include "talvane/results/ReportCharts.h"
#include "talvane/results/ReportPainter.h"
#include "talvane/uikit/PrintPage.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>

namespace {

// At 96 pixels per inch one pixel is 1440 / 96 = 15 twips, which is where the divisions by 15
// further down come from.
constexpr double kScreenDpi = 96.0;
constexpr int kSheetBorderPixels = 19; // half a centimetre around the paper

// Reads a folder setting and makes it end in a slash, so that file names can be appended directly:
// "Reports" becomes "Reports/". An empty setting stays empty, since a lone slash would point at
// the root of the file system.
std::string CompletedFolder(const char* key, const char* fallback)
{
    std::string folder = GetINIString("paths", key, fallback, true);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

CResultsViewModel& ResultsModel()
{
    // Built on the first call and not deleted, so widgets torn down late in the program can still
    // use it. The steps inside the initializer must go through m: calling ResultsModel() from
    // there would enter the initialization of this static a second time.
    static CResultsViewModel* model = [] {
        auto* m = new CResultsViewModel;
        m->LoadReportDefinitions(
            CompletedFolder("ReportPath", "Reports/"), GetINIInt("preferences", "ResultsPrintMargin", 720));
        // Report ids start at 1, so a stored 0 or negative number falls back to report 1. A number
        // that is too high is left for SwitchReport to deal with.
        m->SwitchReport(std::max(1, GetINIInt("preferences", "DefaultReportID", 1)));
        return m;
    }();
    return *model;
}

// ---- Tip timers ---------------------------------------------------------------------

CViewTipTimers::~CViewTipTimers()
{
    // The timers have no parent object, so they are deleted here. Their callbacks capture this
    // object, and deleting them ensures that none fires after it is gone.
    for (auto& [id, timer] : m_timers)
        delete timer;
}

// Makes the timer of an id on first use and keeps it for later starts. Starting an id that is
// already running begins its wait again, and each start leads to at most one call of m_fired.
void CViewTipTimers::StartTimer(int id, int milliseconds)
{
    // A reference into the map: a new id gets a null entry here, and the assignment below stores
    // the new timer in the map itself.
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer;
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [this, id] { m_fired(id); });
    }
    timer->start(milliseconds);
}

void CViewTipTimers::KillTimer(int id)
{
    // Looked up with find, so an id that was never started adds no null entry for IsRunning or the
    // destructor to meet. A stopped timer stays in the map for its next start.
    const auto it = m_timers.find(id);
    if (it != m_timers.end())
        it->second->stop();
}

// False for an id that was never started, was stopped, or has already fired, since a single-shot
// timer is inactive after its timeout.
bool CViewTipTimers::IsRunning(int id) const
{
    const auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

// ---- The results view ---------------------------------------------------------------

CResultsView::CResultsView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("CResultsView"));
    // The results catalogue ("NHRList.txt") stands beside the program, where
    // the runs' after-run step reads it too.
    m_catalogueFolder = talvane::common::GetProgramDirectory();
    // paintEvent covers the whole repaint area itself, so a background fill by Qt beforehand would
    // only add flicker.
    viewport()->setAutoFillBackground(false);
    // Without tracking, moves arrive only while a button is held, and the chart tips need them
    // while the mouse merely hovers.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    m_reportsBar = new QToolBar(QStringLiteral("Reports"), this);
    m_reportsBar->setObjectName(QStringLiteral("ReportsBar"));
    // Adds a command to the bar and stores its id as the action's data. updateActions finds the
    // commands by that id, so an id changed here must be changed there too.
    const auto add = [this](const char* text, int id, auto slot) {
        QAction* a = m_reportsBar->addAction(QString::fromUtf8(text), this, slot);
        a->setData(id);
        return a;
    };
    add("Print", 57607, [this] { Print(); });
    m_reportsBar->addSeparator();
    add("Previous Page", 32892, [this] { ViewPreviousPage(); });
    add("Next Page", 32893, [this] { ViewNextPage(); });
    m_reportsBar->addSeparator();
    add("Zoom Out", 32882, [this] { ZoomOut(); });
    add("Zoom In", 32881, [this] { ZoomIn(); });
    m_reportsBar->addSeparator();
    add("Fit Width", 32879, [this] { FitWidth(); });
    add("Fit Height", 32880, [this] { FitHeight(); });
    m_reportsBar->adjustSize();
    placeReportsBar();

    InitializeReportPage(false);
    updateScrollSizes();
}

// The paper of the active report in twips: 12240 by 15840 is 8.5 by 11 inches, swapped for
// landscape. With no report, or one not loaded, portrait is used so that an empty sheet still has
// a size.
QSize CResultsView::paperTwips() const
{
    const CQV2Report* r = ResultsModel().ActiveReport();
    const bool portrait = !r || !r->loaded || r->portrait;
    return portrait ? QSize(12240, 15840) : QSize(15840, 12240);
}

// The sheet in screen pixels at the current zoom. Portrait at zoom 1 gives 12240 * 96 / 1440 = 816
// by 1056 pixels.
QSize CResultsView::SheetSize() const
{
    const QSize twips = paperTwips();
    const double k = kScreenDpi / 1440.0 * Zoom();
    return QSize(int(std::lround(twips.width() * k)), int(std::lround(twips.height() * k)));
}

// Must follow any change of zoom, paper or viewport size. At zoom 1 a portrait sheet with its
// borders is 816 + 2 * 19 = 854 pixels wide, so a 600 pixel viewport gets a horizontal range of 0
// to 254. A sheet that fits gets the range 0 to 0 and cannot be scrolled.
void CResultsView::updateScrollSizes()
{
    const QSize sheet = SheetSize();
    const int border = int(std::lround(kSheetBorderPixels * Zoom()));
    const QSize total(sheet.width() + 2 * border, sheet.height() + 2 * border);
    horizontalScrollBar()->setRange(0, std::max(0, total.width() - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, total.height() - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setSingleStep(LineStep());
    verticalScrollBar()->setSingleStep(LineStep());
    updateActions();
}

int CResultsView::LineStep() const
{
    // A line of report text: 240 twips (12 points) at the zoom shown.
    constexpr double kReportLineTwips = 240.0;
    // At zoom 1 this is 240 * 96 / 1440 = 16 pixels, at zoom 0.75 it is 12. The lower bound of 1
    // keeps the scroll bars moving at a tiny zoom.
    return std::max(1, int(std::lround(kReportLineTwips * kScreenDpi / 1440.0 * Zoom())));
}

void CResultsView::wheelEvent(QWheelEvent* event)
{
    // One notch of the wheel scrolls the page by one line of text.
    const int delta = event->angleDelta().y();
    // Sideways scrolling and Ctrl with the wheel go to the base class and leave the remainder
    // untouched.
    if (delta == 0 || (event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Fine wheels and touchpads send less than the 120 units of a full notch, so the rest is
    // carried over. Three events of 50 add up to 150: one notch is scrolled and 30 is kept. The
    // division rounds toward zero, so -150 likewise gives -1 notch and keeps -30.
    m_wheelRemainder += delta;
    const int notches = m_wheelRemainder / 120;
    m_wheelRemainder -= notches * 120;
    verticalScrollBar()->setValue(verticalScrollBar()->value() - notches * verticalScrollBar()->singleStep());
    event->accept();
}

// Enables the bar's commands to match the model, and is called after page, zoom or report changes.
// Separators and the two fit commands fall through to the default case and keep their state.
void CResultsView::updateActions()
{
    CResultsViewModel& m = ResultsModel();
    for (QAction* a : m_reportsBar->actions()) {
        switch (a->data().toInt()) {
        case 32881:
            a->setEnabled(m.CanZoomIn());
            break;
        case 32882:
            a->setEnabled(m.CanZoomOut());
            break;
        case 32892:
            a->setEnabled(m.CanPreviousPage());
            break;
        case 32893:
            a->setEnabled(m.CanNextPage());
            break;
        case 57607:
            a->setEnabled(m.ActiveReport() && m.ActiveReport()->loaded);
            break;
        default:
            break;
        }
    }
    placeReportsBar();
}

void CResultsView::placeReportsBar()
{
    // The bar stands in a strip above the page, right-aligned, so it never
    // covers the sheet.
    constexpr int kGap = 3;
    const QSize bar = m_reportsBar->sizeHint();
    const int strip = bar.height() + 2 * kGap;
    // Setting the margins resizes the viewport, which can lead through resizeEvent and
    // updateActions back to this method. Setting them only when they differ ends that circle.
    if (viewportMargins().top() != strip)
        setViewportMargins(0, strip, 0, 0);
    const int frame = frameWidth();
    // Keeps the left end of the bar inside the frame when the view is narrower than the bar; the
    // right end is then cut off.
    m_reportsBar->setGeometry(
        std::max(frame, width() - frame - bar.width() - 35), frame + kGap, bar.width(), bar.height());
}

// Picks the zoom at which paper and both side borders just fill the viewport, and sets mode 1 so
// that resizeEvent repeats it. The borders belong in the divisor because they grow with the zoom:
// a portrait sheet needs 816 + 38 = 854 pixels at zoom 1, so a viewport of 1281 pixels gives zoom
// 1.5.
void CResultsView::FitWidth()
{
    m_zoomMode = 1;
    const QSize twips = paperTwips();
    const double sheet = twips.width() * kScreenDpi / 1440.0 + 2 * kSheetBorderPixels;
    ResultsModel().zoom = sheet > 0 ? float(viewport()->width() / sheet) : 1.0f;
    updateScrollSizes();
    viewport()->update();
}

// The same calculation on the height, kept as mode 0: a portrait sheet needs 1056 + 38 = 1094
// pixels at zoom 1.
void CResultsView::FitHeight()
{
    m_zoomMode = 0;
    const QSize twips = paperTwips();
    const double sheet = twips.height() * kScreenDpi / 1440.0 + 2 * kSheetBorderPixels;
    ResultsModel().zoom = sheet > 0 ? float(viewport()->height() / sheet) : 1.0f;
    updateScrollSizes();
    viewport()->update();
}

void CResultsView::ZoomIn()
{
    // Mode 2 marks a zoom the user picked; without it the next resize would replace it with a
    // fitted one.
    m_zoomMode = 2;
    ResultsModel().ZoomIn();
    updateScrollSizes();
    viewport()->update();
}

void CResultsView::ZoomOut()
{
    m_zoomMode = 2;
    ResultsModel().ZoomOut();
    updateScrollSizes();
    viewport()->update();
}

void CResultsView::ViewNextPage()
{
    // The page is laid out again only when the model really moved. On the last page the call
    // changes nothing but still refreshes the buttons.
    if (ResultsModel().NextPage())
        InitializeReportPage(false);
    updateActions();
    viewport()->update();
}

void CResultsView::ViewPreviousPage()
{
    if (ResultsModel().PreviousPage())
        InitializeReportPage(false);
    updateActions();
    viewport()->update();
}

// Makes another report the active one; nothing happens when the model turns the id down.
void CResultsView::OnSwitchReport(int id)
{
    if (!ResultsModel().SwitchReport(id))
        return;
    m_tips.KillShowTimers();
    // Cleared before the page is prepared, so that a message about the new report can appear.
    m_messageShown = false;
    InitializeReportPage(false);
    // The new report may lie the other way round on the paper, which changes the scroll ranges.
    updateScrollSizes();
    viewport()->update();
}

// Hands the runs to the model and prepares the page again, even when the model reports no switch.
void CResultsView::OnSwitchProjectRun(const std::vector<CQVResultsEntry*>& selected)
{
    m_tips.KillShowTimers();
    const bool switched = ResultsModel().SwitchRuns(selected);
    // A report no run can fill (the life-cycle reports) was said when it was
    // chosen; the runs tree re-sending its selection says it no second time.
    if (switched && ResultsModel().UnavailableText().empty())
        m_messageShown = false;
    InitializeReportPage(false);
    viewport()->update();
}

// Brings the active report to the point where it can be painted: fill its data, set its print
// frame, lay out the current page, then attach the tips. It runs after each switch of report, runs
// or page, and once per printed page. With printing set it opens no message box and leaves the
// tips alone.
void CResultsView::InitializeReportPage(bool printing)
{
    CResultsViewModel& m = ResultsModel();
    CQV2Report* r = m.ActiveReport();
    if (!r)
        return;
    // A fill may take charts the view added for fuels off the page: no tip
    // may keep pointing at them.
    if (!r->dataLoaded)
        for (int slot = 0; slot < kChartSlots; ++slot)
            m_tips.SetChart(slot, nullptr, 0, 0, 0);
    const std::string message = m.PrepareActiveReport(m_catalogueFolder);
    if (!message.empty() && !m_messageShown && !printing) {
        // Shown once per switch: painting never opens a box.
        m_messageShown = true;
        ShowMessageBox(message, {}, mbox::kOk | mbox::kIconWarning);
    }
    if (!r->loaded)
        return;
    // The frame comes before the page layout, and ChartAt and chartPoint read it later to place
    // the charts on the sheet.
    SetReportPrintFrame(*r, paperTwips().width(), paperTwips().height());
    r->PreparePage(printing, CompletedFolder("ReportPath", "Reports/"));
    if (!printing)
        setUpTips();
    updateActions();
}

// The charts of the current page in page order. The position in this list is the chart's tip slot,
// so setUpTips, mouseMoveEvent and OnTipTimer must all number charts through it. The pointers
// belong to the page and should be fetched anew rather than stored; without a loaded report the
// list is empty.
std::vector<CReportChart*> CResultsView::pageCharts() const
{
    std::vector<CReportChart*> charts;
    CQV2Report* r = ResultsModel().ActiveReport();
    CReportPage* page = r && r->loaded ? r->GetCurrentPage() : nullptr;
    if (page)
        for (const auto& object : page->GetObjects())
            if (object->GetObjectType() == kReportObjectChart)
                charts.push_back(static_cast<CReportChart*>(object.get()));
    return charts;
}

void CResultsView::setUpTips()
{
    // Stops tips that are waiting to appear, since their slots may be about to get other charts.
    m_tips.KillShowTimers();
    const int active = ResultsModel().ActiveIndex();
    const std::vector<CReportChart*> charts = pageCharts();
    // Runs over the slots rather than the charts, so a slot left over from a page with more charts
    // is cleared.
    for (int slot = 0; slot < kChartSlots; ++slot) {
        CReportChart* chart = std::size_t(slot) < charts.size() ? charts[std::size_t(slot)] : nullptr;
        // The annual end-use pies carry tips (chart label 13), one pie per
        // fuel: every chart of their page.
        const bool tips = chart && chart->viewFill && (active == 1 || active == 6);
        if (!tips) {
            m_tips.SetChart(slot, nullptr, 0, 0, 0);
            continue;
        }
        // The tips pick on the chart as it is drawn: in its stored look.
        PrepareReportChart(*chart, *chart->viewFill);
        chart->viewFill->SetBatch(false);
        const ReportRect rect = chart->rect();
        // The first chart of the page is taken as the electricity pie and shows its values
        // unscaled; the others are multiplied by 1e-6, so 2500000 reads as 2.5 MBtu. Report index
        // 1 shows energy units, index 6 the matching rates.
        const bool electricity = slot == 0;
        m_tips.SetChart(slot, chart->viewFill.get(), std::abs(rect.right - rect.left) / 15,
            std::abs(rect.top - rect.bottom) / 15, 13, electricity ? 1.0 : 1e-6,
            active == 1 ? (electricity ? " kWh" : " MBtu") : (electricity ? " kW" : " MBtu/h"));
    }
}

// Turns a viewport point into pixels inside a chart, counted from its top left corner at zoom 1,
// the scale in which the tips were set up. Twips on the sheet count upward, so y is negative below
// the top edge. At zoom 1 without scrolling, point (115, 67) is (96 * 15, -48 * 15) = (1440, -720)
// twips; a chart with left 720 and top -360 then gives (48, 24). The chart must be on the current
// page of the active report.
QPoint CResultsView::chartPoint(const CReportChart& chart, const QPoint& point) const
{
    const CQV2Report* r = ResultsModel().ActiveReport();
    const int border = int(std::lround(kSheetBorderPixels * Zoom()));
    const double k = kScreenDpi / 1440.0 * Zoom();
    const double x = (point.x() + horizontalScrollBar()->value() - border) / k;
    const double y = -(point.y() + verticalScrollBar()->value() - border) / k;
    const ReportRect rect = chart.rect();
    const double left = r->frame.left + std::min(rect.left, rect.right);
    const double top = r->frame.printTop + std::max(rect.top, rect.bottom);
    return QPoint(int(std::lround((x - left) / 15.0)), int(std::lround((top - y) / 15.0)));
}

void CResultsView::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractScrollArea::mouseMoveEvent(event);
    CReportChart* chart = ChartAt(event->pos());
    if (!chart)
        return;
    const std::vector<CReportChart*> charts = pageCharts();
    const auto it = std::find(charts.begin(), charts.end(), chart);
    const int slot = int(it - charts.begin());
    // A chart beyond the last slot has no tip to drive.
    if (slot >= kChartSlots)
        return;
    const QPoint at = chartPoint(*chart, event->pos());
    m_tips.OnMouseMove(slot, at.x(), at.y());
    // A legend label or category name shown shortened gives its whole text.
    CChart2D drawn;
    PrepareReportChart(*chart, drawn);
    const ReportRect rect = chart->rect();
    const std::string whole = ShortenedChartTextAt(drawn, std::max(1, std::abs(rect.right - rect.left) / 15),
        std::max(1, std::abs(rect.top - rect.bottom) / 15), at.x(), at.y());
    if (whole.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), QString::fromStdString(whole), viewport());
    viewport()->update();
}

// Handles a tip timer that has run out. Ids start at 1 and repeat over the slots, so 1 and
// kChartSlots + 1 both belong to slot 0. The mouse position is read afresh, because it may have
// moved since the timer was started.
void CResultsView::OnTipTimer(int id)
{
    const int slot = (id - 1) % kChartSlots;
    const std::vector<CReportChart*> charts = pageCharts();
    QPoint at;
    if (std::size_t(slot) < charts.size())
        at = chartPoint(*charts[std::size_t(slot)], viewport()->mapFromGlobal(QCursor::pos()));
    m_tips.OnTimer(id, at.x(), at.y());
    viewport()->update();
}

// Draws the grey surround, the sheet with its outline, and then either the reason why the report
// is unavailable or the report page. It fills and lays out nothing itself, so InitializeReportPage
// must have run before.
void CResultsView::paintEvent(QPaintEvent* event)
{
    const QRect area = event->rect();
    // Drawn off screen, only the area to repaint.
    QPixmap buffer(area.size());
    buffer.fill(QColor(0xa0, 0xa0, 0xa0));
    QPainter p(&buffer);
    // Lets the code below draw in viewport coordinates although the buffer covers only the repaint
    // area.
    p.translate(-area.topLeft());
    const int border = int(std::lround(kSheetBorderPixels * Zoom()));
    const QPoint origin(border - horizontalScrollBar()->value(), border - verticalScrollBar()->value());
    const QRect sheet(origin, SheetSize());
    p.fillRect(sheet, Qt::white);
    p.setPen(QPen(QColor(64, 64, 64), 3));
    p.drawRect(sheet.adjusted(-2, -2, 1, 1));
    CQV2Report* r = ResultsModel().ActiveReport();
    const std::string unavailable = ResultsModel().UnavailableText();
    if (!unavailable.empty()) {
        // Said on the sheet where the report would stand.
        QFont font = p.font();
        font.setPixelSize(std::max(8, int(std::lround(14 * Zoom()))));
        p.setFont(font);
        p.setPen(Qt::black);
        const int margin = int(std::lround(kScreenDpi * Zoom()));
        p.drawText(sheet.adjusted(margin, margin, -margin, -margin), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap,
            QString::fromStdString(unavailable));
    } else if (r && r->loaded) {
        // The page painter gets the sheet corner as its origin, and the clip keeps report contents
        // from spilling over the border.
        p.translate(sheet.topLeft());
        p.setClipRect(QRect(QPoint(0, 0), sheet.size()));
        PaintReportPage(*r, p, kScreenDpi * Zoom());
    }
    p.end();
    QPainter screen(viewport());
    screen.drawPixmap(area.topLeft(), buffer);
}

// Fits again while a fit mode is on; a zoom picked by hand stays, and only the scroll ranges are
// brought up to date.
void CResultsView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_zoomMode == 1)
        FitWidth();
    else if (m_zoomMode == 0)
        FitHeight();
    else
        updateScrollSizes();
}

// Repaints everything instead of shifting the old pixels, as paintEvent works the scroll positions
// into its drawing.
void CResultsView::scrollContentsBy(int, int) { viewport()->update(); }

// The page keys turn report pages instead of scrolling the sheet; other keys keep the base class's
// scrolling.
void CResultsView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_PageDown)
        ViewNextPage();
    else if (event->key() == Qt::Key_PageUp)
        ViewPreviousPage();
    else
        QAbstractScrollArea::keyPressEvent(event);
}

void CResultsView::BuildContextMenu(QMenu& menu)
{
    CResultsViewModel& m = ResultsModel();
    menu.addAction(QStringLiteral("Fit Page Width"), this, [this] { FitWidth(); });
    menu.addAction(QStringLiteral("Fit Page Height"), this, [this] { FitHeight(); });
    // A fitted zoom can lie outside the range 0.75 to 1.5. At 1.6, for example, zooming in is
    // greyed while zooming out stays available.
    menu.addAction(QStringLiteral("Zoom In"), this, [this] { ZoomIn(); })->setEnabled(m.zoom < 1.5f);
    menu.addAction(QStringLiteral("Zoom Out"), this, [this] { ZoomOut(); })->setEnabled(m.zoom > 0.75f);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Previous Page"), this, [this] { ViewPreviousPage(); })
        ->setEnabled(m.CanPreviousPage());
    menu.addAction(QStringLiteral("Next Page"), this, [this] { ViewNextPage(); })->setEnabled(m.CanNextPage());
}

// Finds the chart under a viewport point, or null. The point is converted to twips with y counting
// upward, so inside means below top and above bottom. Corners may be stored in either order, hence
// the min and max. Points exactly on an edge do not count, and where charts overlap the first in
// page order is returned.
CReportChart* CResultsView::ChartAt(const QPoint& point) const
{
    CQV2Report* r = ResultsModel().ActiveReport();
    CReportPage* page = r && r->loaded ? r->GetCurrentPage() : nullptr;
    if (!page)
        return nullptr;
    const int border = int(std::lround(kSheetBorderPixels * Zoom()));
    const double k = kScreenDpi / 1440.0 * Zoom(); // pixels per twip
    const double x = (point.x() + horizontalScrollBar()->value() - border) / k;
    const double y = -(point.y() + verticalScrollBar()->value() - border) / k;
    for (const auto& object : page->GetObjects()) {
        if (object->GetObjectType() != kReportObjectChart)
            continue;
        const ReportRect rect = object->rect();
        const double left = r->frame.left + std::min(rect.left, rect.right);
        const double right = r->frame.left + std::max(rect.left, rect.right);
        const double top = r->frame.printTop + std::max(rect.top, rect.bottom);
        const double bottom = r->frame.printTop + std::min(rect.top, rect.bottom);
        if (x > left && x < right && y < top && y > bottom)
            return static_cast<CReportChart*>(object.get());
    }
    return nullptr;
}

// Draws the chart into an object of its own, so the one on the page is not touched. A chart 7200
// twips wide gives a picture 7200 / 15 = 480 pixels wide, whatever the zoom. False when there is
// no chart at the point or the copy failed.
bool CResultsView::CopyChartAt(const QPoint& point)
{
    CReportChart* chart = ChartAt(point);
    if (!chart)
        return false;
    CChart2D control;
    PrepareReportChart(*chart, control);
    const ReportRect rect = chart->rect();
    // The picture at screen size for a zoom of 1.
    const int width = std::max(1, std::abs(rect.right - rect.left) / 15);
    const int height = std::max(1, std::abs(rect.top - rect.bottom) / 15);
    if (!CopyChartToClipboard(control, width, height))
        return false;
    ShowMessageBox("Graph copied to Clipboard.");
    return true;
}

namespace {

// The format file a report chart keeps its look in; empty when it has none.
std::string formatPathOf(const CReportChart& chart)
{
    // Either link can be missing, and the path needs both: the folder comes from the report that
    // owns the page. The two parts are joined as they are, with no separator put between them.
    const CReportPage* page = chart.GetPage();
    const ReportContext* report = page ? page->GetReport() : nullptr;
    if (!report || chart.formatFile.empty())
        return {};
    return report->DefinitionFolder() + chart.formatFile;
}

} // namespace

// The look stored for the chart at a point, or the default look when there is no chart, no format
// file yet, or one that cannot be read. A read that fails may have filled part of the format, so
// it is reset to the defaults.
ChartFormat CResultsView::ChartFormatAt(const QPoint& point) const
{
    ChartFormat format;
    const CReportChart* chart = ChartAt(point);
    const std::string path = chart ? formatPathOf(*chart) : std::string();
    std::string error;
    std::error_code ec;
    if (!path.empty() && std::filesystem::is_regular_file(path, ec) && !ReadChartFormat(path, format, error))
        format = ChartFormat{};
    return format;
}

// Writes the look to the chart's format file and refreshes the screen. False without a message
// when no path belongs to the point, and false after a warning when writing fails.
bool CResultsView::StoreChartFormatAt(const QPoint& point, const ChartFormat& format)
{
    const CReportChart* chart = ChartAt(point);
    const std::string path = chart ? formatPathOf(*chart) : std::string();
    if (path.empty())
        return false;
    std::string error;
    if (!WriteChartFormat(path, format, error)) {
        ShowMessageBox(
            "The chart's look could not be kept in \"" + path + "\":\n" + error, {}, mbox::kOk | mbox::kIconWarning);
        return false;
    }
    // The file has just been written anew, so a warning noted for its earlier contents no longer
    // applies.
    if (CQV2Report* r = ResultsModel().ActiveReport())
        r->formatWarnings.erase(path);
    // Prepares the charts that carry tips again, so picking follows the new look.
    setUpTips();
    viewport()->update();
    return true;
}

// Edits the look of the chart at a point. The file is written only when the dialog was accepted
// with a real change, so confirming an untouched dialog creates or rewrites nothing.
void CResultsView::OnChartProperties(const QPoint& point)
{
    const CReportChart* chart = ChartAt(point);
    if (!chart || formatPathOf(*chart).empty())
        return;
    CChartPropertiesDialog pages(ChartFormatAt(point), this);
    if (pages.exec() == QDialog::Accepted && !(pages.Format() == ChartFormatAt(point)))
        StoreChartFormatAt(point, pages.Format());
}

void CResultsView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    BuildContextMenu(menu);
    const QPoint at = viewport()->mapFrom(this, event->pos());
    // The chart entries carry the point and look the chart up again when chosen, instead of
    // holding a pointer to it.
    if (const CReportChart* chart = ChartAt(at)) {
        menu.addSeparator();
        menu.addAction(QStringLiteral("Properties..."), this, [this, at] { OnChartProperties(at); })
            ->setEnabled(!formatPathOf(*chart).empty());
        menu.addAction(QStringLiteral("Copy"), this, [this, at] { CopyChartAt(at); });
    }
    menu.exec(event->globalPos());
}

// Prints the pages of the active report on a printer that is already set up; both direct printing
// and the print dialogs end here. False when no report is loaded, the printer cannot be started,
// or PrintAll reports failure.
bool CResultsView::PrintReport(QPrinter& printer)
{
    CQV2Report* r = ResultsModel().ActiveReport();
    if (!r || !r->loaded)
        return false;
    printer.setPageOrientation(r->portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    // Puts the origin at the corner of the paper instead of the printable area, since the report's
    // own frame places the contents.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The report is laid out on its own paper; a smaller sheet (Print Setup)
    // takes it scaled down to fit.
    {
        const double dots = printer.resolution() / 1440.0;
        const QRect sheet = printer.pageLayout().fullRectPixels(printer.resolution());
        // Compares the sheet with the report's paper in printer dots. At 600 dpi portrait needs
        // 5100 by 6600; an A4 sheet of about 4961 by 7016 gives min(0.973, 1.063), so the report
        // shrinks to 97 percent. A larger sheet leaves the scale at 1.
        const double fit =
            std::min(sheet.width() / (paperTwips().width() * dots), sheet.height() / (paperTwips().height() * dots));
        if (fit > 0 && fit < 1)
            painter.scale(fit, fit);
    }
    bool first = true;
    // The painter starts on a fresh sheet, so a new one is asked for only from the second page on.
    // Each page is laid out for printing just before it is painted.
    const bool printed = ResultsModel().PrintAll([&](CQV2Report& report, int) {
        if (!first)
            printer.newPage();
        first = false;
        InitializeReportPage(true);
        SetReportPrintFrame(report, paperTwips().width(), paperTwips().height());
        PaintReportPage(report, painter, printer.resolution());
    });
    painter.end();
    // The last page was laid out for the printer, so the current page is prepared for the screen
    // again and gets its tips back.
    InitializeReportPage(false);
    viewport()->update();
    return printed;
}

// Prints straight to the default printer without a dialog, after checking that there is one.
void CResultsView::Print()
{
    if (QPrinterInfo::defaultPrinter().isNull()) {
        ShowMessageBox("No Default printer has been assigned. Aborting Print...", {}, mbox::kOk | mbox::kIconWarning);
        return;
    }
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    PrintReport(printer);
}

// Runs PrintReport through the shared print job; the final argument true asks for the preview,
// where PrintWithDialog passes false.
void CResultsView::PrintPreview()
{
    if (!ResultsModel().ActiveReport() || !ResultsModel().ActiveReport()->loaded)
        return;
    talvane::RunPrintJob(
        this, tr("Results"), [this](QPrinter& printer) { PrintReport(printer); }, true);
}

bool CResultsView::PrintWithDialog()
{
    if (!ResultsModel().ActiveReport() || !ResultsModel().ActiveReport()->loaded)
        return false;
    return talvane::RunPrintJob(
        this, tr("Results"), [this](QPrinter& printer) { PrintReport(printer); }, false);
}

// ---- The reports tree ---------------------------------------------------------------

CTreeViewReports::CTreeViewReports(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    // Adds a bold heading with its reports below. Headings carry id 0 and reports their id from 1
    // up, which is how the code below tells them apart. The id less one is the index into
    // BuiltInReports(), so id 5 takes its name from entry 4.
    const auto category = [this](const char* name, std::initializer_list<int> ids) {
        auto* root = new QTreeWidgetItem(this, QStringList(QString::fromUtf8(name)));
        QFont bold = root->font(0);
        bold.setBold(true);
        root->setFont(0, bold);
        root->setData(0, Qt::UserRole, 0);
        for (int id : ids) {
            auto* item =
                new QTreeWidgetItem(root, QStringList(QString::fromUtf8(BuiltInReports()[std::size_t(id - 1)].name)));
            item->setData(0, Qt::UserRole, id);
        }
        root->setExpanded(true);
    };
    category("Comparison Reports", {5, 6, 8, 9, 10, 16, 17});
    category("Single-Run Reports", {1, 2, 3, 4, 7, 11});
    category("Parametric Run Reports", {12, 14});
    if (GetINIInt("preferences", "ShowRestaurantReport", 0) != 0)
        category("Analysis Reports", {13});
    // The model counts reports from 0 and the tree from 1. The active report is marked before the
    // signal is connected, so building the tree does not announce a choice.
    const int active = ResultsModel().ActiveIndex() + 1;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == active && active > 0)
            setCurrentItem(*it);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item && item->data(0, Qt::UserRole).toInt() > 0)
            emit reportChosen(item->data(0, Qt::UserRole).toInt());
    });
}

// ---- The runs tree ------------------------------------------------------------------

namespace {

enum RunItemRole { kEntryRole = Qt::UserRole + 1, kNumberRole };

// Draws the check box of a run: image 1 is an empty box, a higher image shows its number less one,
// so image 4 shows 3.
QIcon StateIcon(int image)
{
    QPixmap box(13, 13);
    box.fill(Qt::white);
    QPainter p(&box);
    p.setPen(QColor(64, 64, 64));
    p.drawRect(0, 0, 12, 12);
    if (image > 1) {
        QFont f = p.font();
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, 13, 13), Qt::AlignCenter, QString::number(image - 1));
    }
    return QIcon(box);
}

} // namespace

CTreeViewRuns::CTreeViewRuns(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    // With a report for a single run, the current row is the selection. A project heading passes
    // the choice on to its first run; that call enters this handler again and sends the selection,
    // so the outer call just returns. When several runs can be compared, the boxes decide and
    // moving the current row sends nothing.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item || m_maxRuns >= 2)
            return;
        if (!item->data(0, kEntryRole).isValid() && item->childCount() > 0) {
            setCurrentItem(item->child(0));
            return;
        }
        emitSelection();
    });
}

// Rebuilds the tree from the lists on disk, numbers the runs, and picks a current row: the first
// run of the current project if it has one, else the first run found.
void CTreeViewRuns::FillRunList(const QString& projectPath)
{
    m_projectPath = projectPath;
    ++m_fillCount;
    // Clearing and filling change the current row, and the handler would then send selections from
    // a half-built tree.
    blockSignals(true);
    // The rows hold bare pointers to entries owned by m_data, so they must go before Build
    // replaces the lists.
    clear();
    m_maxRuns = ResultsModel().MaxRuns();
    const std::string path = projectPath.toStdString();
    const bool found = m_data.Build(CompletedFolder("ProjectPath", "Projects/"), path);
    if (!found) {
        auto* none = new QTreeWidgetItem(this, QStringList(QStringLiteral("No Results Available")));
        QFont bold = none->font(0);
        bold.setBold(true);
        none->setFont(0, bold);
        blockSignals(false);
        return;
    }
    // The list lies beside the project under the same name: the last four characters are swapped
    // for ".qvh", so "Job.abc" looks for "Job.qvh". The comparison below ignores case.
    const std::string listPath = path.size() > 4 ? path.substr(0, path.size() - 4) + ".qvh" : std::string();
    m_data.AssignSelectionNumbers(listPath, GetINIInt("preferences", "MaxRunDeltaSeconds", 600));
    QTreeWidgetItem* caret = nullptr;
    QTreeWidgetItem* firstRun = nullptr;
    for (const auto& list : m_data.Lists()) {
        auto* project = new QTreeWidgetItem(this, QStringList(QString::fromStdString(list->m_projectName)));
        QFont bold = project->font(0);
        bold.setBold(true);
        project->setFont(0, bold);
        for (const auto& entry : list->m_entries) {
            auto* run = new QTreeWidgetItem(project, QStringList(QString::fromStdString(entry->m_runName)));
            run->setData(0, kEntryRole, QVariant::fromValue<void*>(entry.get()));
            // Files cut short or of another run: listed, marked, with the reason in its tip.
            if (const std::string why = CheckRunResultFiles(RunBasePath(*entry)); !why.empty()) {
                run->setText(0, QString::fromStdString(entry->m_runName + "  (results not available)"));
                run->setForeground(0, QColor(128, 128, 128));
                run->setToolTip(0, QString::fromStdString(why));
            }
            if (!firstRun)
                firstRun = run;
            if (!caret && talvane::common::EqualsNoCase(list->m_listPath, listPath))
                caret = run;
        }
        project->setExpanded(true);
    }
    refreshStates();
    setCurrentItem(caret ? caret : firstRun);
    // Signals are let through again before the selection is sent, as runsChanged would otherwise
    // be blocked as well.
    blockSignals(false);
    emitSelection();
}

// Called when the report changes how many runs it takes. The boxes are redrawn because the same
// stored number can be shown or hidden under another maximum, and the selection is sent again.
void CTreeViewRuns::SetMaxRuns(int maxRuns)
{
    if (maxRuns == m_maxRuns)
        return;
    m_maxRuns = maxRuns;
    refreshStates();
    emitSelection();
}

// Brings icons and shown numbers into line with the entries. A state image of -1 removes the box,
// 1 shows it empty with number 0, and 3 shows and stores number 2. Headings hold no entry and are
// passed over.
void CTreeViewRuns::refreshStates()
{
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        auto* entry = static_cast<CQVResultsEntry*>((*it)->data(0, kEntryRole).value<void*>());
        if (!entry)
            continue;
        const int image = CQVResultsTreeData::StateImage(*entry, m_maxRuns);
        (*it)->setIcon(0, image < 0 ? QIcon() : StateIcon(image));
        (*it)->setData(0, kNumberRole, image < 0 ? 0 : image - 1);
    }
}

void CTreeViewRuns::toggle(QTreeWidgetItem* item)
{
    auto* entry = item ? static_cast<CQVResultsEntry*>(item->data(0, kEntryRole).value<void*>()) : nullptr;
    if (!entry || m_maxRuns < 2)
        return;
    // Passes the number on display, not the one in the entry: a run numbered beyond the maximum
    // shows an empty box, and a click on it must count as checking it.
    m_data.ToggleSelection(*entry, item->data(0, kNumberRole).toInt(), m_maxRuns);
    // One click can renumber other runs too, so the whole tree is refreshed.
    refreshStates();
    emitSelection();
}

// Gathers the chosen runs, by current row for single-run reports and by box number otherwise. The
// model is switched before the signal goes out, so receivers already find it on the new runs. The
// pointers belong to m_data and last until the next FillRunList.
void CTreeViewRuns::emitSelection()
{
    std::vector<CQVResultsEntry*> selected;
    if (m_maxRuns < 2) {
        QTreeWidgetItem* item = currentItem();
        if (auto* entry = item ? static_cast<CQVResultsEntry*>(item->data(0, kEntryRole).value<void*>()) : nullptr)
            selected.push_back(entry);
    } else {
        selected = m_data.FillSelectedRuns(m_maxRuns);
    }
    ResultsModel().SwitchRuns(selected);
    emit runsChanged(selected);
}

void CTreeViewRuns::keyPressEvent(QKeyEvent* event)
{
    // Space works the box of the current row and is then used up; for single-run reports it goes
    // to the base class.
    if (event->key() == Qt::Key_Space && m_maxRuns >= 2) {
        toggle(currentItem());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CTreeViewRuns::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->pos());
    // Only rows with a box react here; headings have no icon, so their presses reach the base
    // class, which selects and expands them.
    if (item && m_maxRuns >= 2 && !item->icon(0).isNull()) {
        const QRect row = visualItemRect(item);
        // A press on the box, with 6 pixels to spare, toggles the run without making its row
        // current; further right it is an ordinary click on the row.
        if (event->pos().x() < row.left() + iconSize().width() + 6) {
            toggle(item);
            return;
        }
    }
    QTreeWidget::mousePressEvent(event);
}
