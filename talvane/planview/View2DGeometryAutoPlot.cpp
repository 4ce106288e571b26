// The plan view's side of tracing a footprint or a zone over the drawing:
// starting and ending, the clicks that pick the start and the corners, the
// walked corners drawn over the plan and written into the edited polygon.
#include "talvane/planview/View2DGeometry.h"

#include "talvane/planview/DlgAutoPlot.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace talvane::planview;
using talvane::geometry::CZ2Polygon;

namespace {

// Clicks find pieces and corners this far away, in drawing units.
constexpr double kPickRadius = 20.0;

// Builds the colour from three INI entries made by adding R, G and B to the name, so
// "DeadEndColor" reads DeadEndColorR, DeadEndColorG and DeadEndColorB. A missing entry takes the
// default passed in, and clamping turns an entry of 300 into 255, because QColor accepts 0 to 255.
QColor iniColor(const char* name, int r, int g, int b)
{
    const std::string key(name);
    return QColor(std::clamp(GetINIInt("Autoplot", key + "R", r), 0, 255),
        std::clamp(GetINIInt("Autoplot", key + "G", g), 0, 255),
        std::clamp(GetINIInt("Autoplot", key + "B", b), 0, 255));
}

// The lower bound of 1 matters: Qt draws a pen of width 0 as a hairline and refuses a negative
// width.
int iniWidth(const char* key, int width) { return std::clamp(GetINIInt("Autoplot", key, width), 1, 20); }

// StartAutoPlot() and ResetTrace() both build their tracer here, so a trace begun again cuts the
// drawing under the same rules as the first one. The caller owns the result.
std::unique_ptr<C2DAutoPlot> makeTracer(const quillet::CadDrawing& drawing, bool zones)
{
    return std::make_unique<C2DAutoPlot>(
        drawing, zones, C2DAutoPlot::Distance{}, GetINIInt("preferences", "MarkDeadEndSegments", 0) != 0);
}

// Falls back when the string table gives null or an empty text, so a message box or the dialog's
// message line is not left blank.
std::string uiText(int index, const char* fallback)
{
    const char* s = GetUIString(49, index);
    return s && *s ? s : fallback;
}

// Projects the point onto the piece's line and holds the projection between the two ends. For a
// piece from (0,0) to (10,0) and the point (13,4), t is 1.3, held to 1, and the distance is that
// from (10,0) to (13,4), which is 5.
double distanceToPiece(const PlotPiece& piece, double x, double y)
{
    const double dx = piece.end.x - piece.start.x, dy = piece.end.y - piece.start.y;
    const double len2 = dx * dx + dy * dy;
    // A piece of no length would divide by zero here; t stays 0 and the distance to its start is
    // returned.
    double t = len2 > 0 ? ((x - piece.start.x) * dx + (y - piece.start.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(piece.start.x + t * dx - x, piece.start.y + t * dy - y);
}

// Compares each axis with a tolerance, since coordinates that went through floating-point work
// need not be equal to the last bit even when they stand for the same corner.
bool samePoint(const quillet::CadPoint& a, const quillet::CadPoint& b)
{
    return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6;
}

} // namespace

// Opens the dialog, builds the tracer, and leaves the view in state 1, waiting for the start
// click. Returns false after a message when there is no drawing to trace or the dialog cannot be
// made.
bool CView2DGeometry::StartAutoPlot(QWidget* anchor)
{
    m_autoPlotState = 0;
    if (m_autoPlotDialog) {
        m_autoPlotDialog->raise();
        m_autoPlotDialog->activateWindow();
        return true;
    }
    if (!m_drawing || m_drawing->GetNumLayers() == 0) {
        ShowMessageBox("There is no drawing under the plan to trace.", {}, mbox::kOk | mbox::kIconError);
        return false;
    }
    auto* dialog = new CDlgAutoPlot(this, this);
    if (!dialog->CreateModeless()) {
        // Deleted before it is stored in m_autoPlotDialog, so the member does not come to point at
        // a dead dialog.
        delete dialog;
        ShowMessageBox(uiText(19, "The AutoPlot window could not be opened."), {}, mbox::kOk | mbox::kIconError);
        return false;
    }
    m_autoPlotDialog = dialog;
    dialog->adjustSize();
    if (anchor) {
        const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height() + 2));
        dialog->move(below);
    }
    dialog->show();

    // The controls stay off until the tracer exists and has been handed over, because they act on
    // it.
    dialog->EnableControls(false, false, false, false, false, false, false);
    dialog->SetTraceTarget(CDlgAutoPlot::kTargetTrace);
    dialog->SetMessage(QString::fromStdString(uiText(3, "Cutting the drawing's lines into pieces...")));
    // A zone is traced into a new zone of its own.
    if (m_editKind == kEditZones)
        HostCreateZone();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!m_tracer)
        m_tracer = makeTracer(*m_drawing, m_editKind == kEditZones);
    QApplication::restoreOverrideCursor();
    // The view owns the tracer and the dialog gets a plain pointer, so whoever replaces the tracer
    // has to call SetTracer() again, as ResetTrace() does.
    dialog->SetTracer(m_tracer.get());
    // The footprint is traced anew: the corners come from the trace.
    if (m_editKind != kEditZones)
        ClearTracedVertices();
    // Zeroed here as well because ClearTracedVertices() is skipped for zones.
    m_tracedVertices = 0;
    dialog->InitControls();
    m_autoPlotState = 1;
    dialog->EnableControls(false, false, false, false, false, true, true);
    dialog->SetMessage(QString::fromStdString(uiText(4, "Click near a corner of the drawing to start the trace.")));
    emit autoPlotChanged();
    viewport()->update();
    QApplication::beep();
    return true;
}

// Drops the tracer, the candidates and the pointer to the dialog, but does not delete the dialog
// itself. AutoPlotClick() and DrawTrace() test for a tracer and do nothing once it is gone.
void CView2DGeometry::EndAutoPlot()
{
    // State 88 marks a finished trace and outlives the dialog; other states fall back to 0, which
    // means no trace.
    if (m_autoPlotState != 88)
        m_autoPlotState = 0;
    m_tracer.reset();
    m_traceCandidates.clear();
    m_traceCandidateEnds.clear();
    m_autoPlotDialog = nullptr;
    RefreshVertexBar(false);
    viewport()->update();
    emit autoPlotChanged();
}

// The comparison keeps a late notice from an earlier dialog from ending a trace that a newer
// dialog is running.
void CView2DGeometry::ForgetAutoPlotDialog(CDlgAutoPlot* dialog)
{
    if (m_autoPlotDialog != dialog)
        return;
    EndAutoPlot();
}

void CView2DGeometry::ResetTrace()
{
    if (!m_drawing)
        return;
    // The assignment destroys the old tracer, so the dialog is given the new pointer straight
    // afterwards.
    m_tracer = makeTracer(*m_drawing, m_editKind == kEditZones);
    if (m_autoPlotDialog)
        m_autoPlotDialog->SetTracer(m_tracer.get());
    // The candidates are indices into the old tracer's pieces and mean nothing to the new one.
    m_traceCandidates.clear();
    m_traceCandidateEnds.clear();
    m_autoPlotState = 1;
    viewport()->update();
}

void CView2DGeometry::TraceChanged() { viewport()->update(); }

void CView2DGeometry::ClearTracedVertices()
{
    if (!m_activeValid)
        return;
    CZ2Polygon& poly = m_active;
    // Removes vertices from the last to the first. DeleteVertex() works on the selected vertex,
    // hence the selection before each call, and a refusal has to end the loop, since the count
    // would no longer fall.
    while (poly.GetVertexCount() > 0) {
        poly.SelectVertex(poly.GetVertexCount() - 1);
        if (poly.DeleteVertex() != CZ2Polygon::DeleteResult::Deleted)
            break;
    }
    m_tracedVertices = 0;
    RefreshVertexBar(true);
    viewport()->update();
}

// Replaces the edited polygon's vertices with the tracer's corners. Returns true when every corner
// was taken, and false when something needed is missing or the polygon refuses a corner partway,
// in which case the earlier ones stay.
bool CView2DGeometry::CommitTracedVertices()
{
    if (!m_tracer || !m_activeValid || !m_drawing)
        return false;
    if (m_editState != kEditing)
        OnEditShape();
    ClearTracedVertices();
    // The window positions worked out in the loop read the shared transform, which has to match
    // the view first.
    SyncTransform();
    CZ2Polygon& poly = m_active;
    // A copy, so dropping the closing corner below leaves the tracer's own list as it was.
    std::vector<quillet::CadPoint> corners = m_tracer->Corners();
    // A closed trace ends where it started: that corner is already there.
    if (corners.size() > 1 && samePoint(corners.front(), corners.back()))
        corners.pop_back();
    for (const quillet::CadPoint& c : corners) {
        const quillet::CadPoint m = m_drawing->CadToBldgModel(c);
        // Rounds to steps of 0.05 in model units: 12.34 times 20 is 246.8, rounded to 247, which
        // gives 12.35.
        const double x = std::round(m.x * 20.0) / 20.0, y = std::round(m.y * 20.0) / 20.0;
        if (poly.GetVertexCount() > 0) {
            // With the last vertex selected and insert mode on, the new corner goes in after it,
            // so the corners keep the order in which they were walked. The first corner has
            // nothing to follow.
            poly.SelectVertex(poly.GetVertexCount() - 1);
            poly.insertMode = true;
        }
        // A corner off the window is placed all the same: its window
        // position is worked out again below.
        poly.SetPendingPoint(
            x, y, std::max(0, DiagXToWnd(static_cast<float>(x))), std::max(0, DiagYToWnd(static_cast<float>(y))));
        if (!poly.AddVertex())
            break;
        ++m_tracedVertices;
    }
    poly.ClearPendingPoint();
    poly.UpdateWindowPositions();
    RefreshVertexBar(true);
    viewport()->update();
    return m_tracedVertices == static_cast<int>(corners.size());
}

// Returns the index of the nearest piece that is not ignored, or -1 when none lies within the
// radius. The radius itself still counts as a hit, and of two equally near pieces the later one
// wins. The caller must have checked that a tracer exists.
int CView2DGeometry::NearestTracePiece(double x, double y, double radius) const
{
    int best = -1;
    double bestDistance = radius;
    const auto& pieces = m_tracer->Pieces();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].ignored)
            continue;
        const double d = distanceToPiece(pieces[i], x, y);
        if (d <= bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Runs the trace by state: 1 looks for pieces near the start, 2 takes one of them as the first
// piece, 3 adds corners. A click that finds nothing leaves the state as it is, so the user can
// simply click again.
void CView2DGeometry::AutoPlotClick(QPoint p)
{
    if (!m_tracer || !m_drawing || !m_autoPlotDialog)
        return;
    SyncTransform();
    // The tracer works in drawing coordinates. The pick radius is in those units too, so on the
    // screen its reach grows as the drawing is zoomed in.
    const quillet::CadPoint c = m_drawing->WndToCad(p.x(), p.y());
    CDlgAutoPlot& dialog = *m_autoPlotDialog;
    switch (m_autoPlotState) {
    case 1: {
        if (m_tracer->FindSegmentsNearPoint(c.x, c.y, kPickRadius, m_traceCandidates, m_traceCandidateEnds) < 0) {
            ShowMessageBox(uiText(14, "Nothing was found there."), {}, mbox::kOk);
            break;
        }
        dialog.EnableControls(false, false, false, false, false, true, true);
        dialog.SetMessage(QString::fromStdString(uiText(13, "Pick one of the flashing pieces.")));
        m_autoPlotState = 2;
        dialog.StartCandidateTimer();
        break;
    }
    case 2: {
        const int piece = NearestTracePiece(c.x, c.y, kPickRadius);
        if (piece < 0) {
            ShowMessageBox(uiText(15, "No piece of the drawing was found there."), {}, mbox::kOk);
            break;
        }
        const auto it = std::find(m_traceCandidates.begin(), m_traceCandidates.end(), piece);
        if (it == m_traceCandidates.end()) {
            ShowMessageBox(uiText(16, "That piece is not one of the flashing candidates."), {}, mbox::kOk);
            break;
        }
        // The two candidate lists run in parallel: the place of the piece in the first gives its
        // end in the second. They have to be filled and cleared together.
        const int end = m_traceCandidateEnds[it - m_traceCandidates.begin()];
        dialog.StopTimers();
        m_traceCandidates.clear();
        m_traceCandidateEnds.clear();
        // SaveState() comes before the tracer is changed, here and for later corners, so that it
        // sees the trace as it was before the click.
        dialog.SaveState();
        m_tracer->StartFromSegment(piece, end == 1);
        dialog.EnableControls(true, true, true, true, true, true, true);
        dialog.SetTraceTarget(CDlgAutoPlot::kTargetTrace);
        dialog.SetMessage(QString::fromStdString(uiText(1, "Pick the next piece, or trace on.")));
        dialog.UpdateVertexCount();
        m_autoPlotState = 3;
        break;
    }
    case 3: {
        // The piece end nearest the click becomes the next corner.
        const auto& pieces = m_tracer->Pieces();
        // The limit shrinks with each nearer end found. Unlike NearestTracePiece(), this search
        // also takes the ends of ignored pieces.
        double best = kPickRadius;
        std::optional<quillet::CadPoint> corner;
        for (const PlotPiece& piece : pieces)
            for (const quillet::CadPoint& e : {piece.start, piece.end})
                if (const double d = std::hypot(e.x - c.x, e.y - c.y); d <= best) {
                    best = d;
                    corner = e;
                }
        if (!corner)
            break;
        dialog.SaveState();
        m_tracer->AddUserSegment(corner->x, corner->y);
        dialog.UpdateVertexCount();
        // Coming back to the start closes the trace. Two of the controls go off, but the state
        // stays 3.
        if (samePoint(*corner, m_tracer->TraceStart())) {
            dialog.EnableControls(false, true, true, false, true, true, true);
            dialog.SetTraceTarget(CDlgAutoPlot::kTargetTrace);
            dialog.SetMessage(QString::fromStdString(
                m_editKind == kEditZones ? uiText(21, "The trace is closed.") : uiText(2, "The trace is closed.")));
        } else {
            dialog.EnableControls(true, true, true, true, true, true, true);
            dialog.SetMessage(QString::fromStdString(uiText(1, "Pick the next piece, or trace on.")));
        }
        break;
    }
    default:
        break; // a finished trace has no tracer to consult
    }
    viewport()->update();
}

// Paints in layers, later ones over earlier ones: flashing candidates, dead-end and ignored
// pieces, walked steps, start corner. Needs the drawing's window functions, as the coordinates are
// converted through them.
void CView2DGeometry::DrawTrace(QPainter& painter)
{
    if (!m_tracer || !m_drawing || !m_drawing->hasWindowFunctions())
        return;
    auto toWindow = [this](const quillet::CadPoint& c) {
        const quillet::WndPoint w = m_drawing->CadToWnd(c);
        return QPoint(w.x, w.y);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The start candidates while the first piece is picked.
    painter.setPen(QPen(QColor(0, 160, 255), 3));
    if (m_autoPlotDialog && m_autoPlotDialog->FlashPhase())
        for (const int i : m_traceCandidates)
            if (i >= 0 && i < static_cast<int>(m_tracer->Pieces().size()))
                painter.drawLine(toWindow(m_tracer->Pieces()[i].start), toWindow(m_tracer->Pieces()[i].end));
    // Dead-end and ignored pieces.
    const QPen deadEnd(iniColor("DeadEndColor", 0, 0, 255), iniWidth("DeadEndLineWidth", 1));
    const QPen ignored(iniColor("IgnoreColor", 255, 165, 0), iniWidth("IgnoreLineWidth", 1));
    for (const PlotPiece& piece : m_tracer->Pieces())
        if (piece.deadEnd || piece.ignored) {
            // A piece that is both ignored and a dead end gets the ignored colour.
            painter.setPen(piece.ignored ? ignored : deadEnd);
            painter.drawLine(toWindow(piece.start), toWindow(piece.end));
        }
    // The walked steps with their corners.
    const QColor follow = iniColor("FollowColor", 255, 0, 255);
    // The line is one pixel wider than the setting, so the default of 2 draws 3 pixels.
    painter.setPen(QPen(follow, iniWidth("FollowEndLineWidth", 2) + 1));
    for (const PlotStep& step : m_tracer->Steps())
        painter.drawLine(toWindow(step.start), toWindow(step.end));
    painter.setBrush(follow);
    // A dot marks the start of each step; the end of the last step gets none from this loop.
    for (const PlotStep& step : m_tracer->Steps())
        painter.drawEllipse(toWindow(step.start), 3, 3);
    // The start corner.
    if (m_autoPlotState >= 2 && m_tracer->TraceStart().x != -1) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 140, 0), 2));
        painter.drawEllipse(toWindow(m_tracer->TraceStart()), 6, 6);
    }
    painter.restore();
}
