// The plan view as the drawing dialogs and the tracing control window see
// it: each answer forwards to the view's own routines.
#include "talvane/planview/View2DGeometry.h"

#include "talvane/uikit/WindowMessage.h"

using namespace talvane::planview;

bool CView2DGeometry::EditsProjectFloors() const { return m_editKind == kEditBDL; }

// Gives -1 when the document has no active floor object, so callers must test for it before using
// the result as a floor reference.
int CView2DGeometry::ActiveFloorReference()
{
    const auto* floor = m_document.ActiveFloorObject();
    return floor ? floor->reference : -1;
}

// Hands out the document's own list, not a copy: a reference kept by a caller sees later additions
// and removals.
const std::vector<std::unique_ptr<quillet::CadDrawing>>& CView2DGeometry::SessionDrawings()
{
    return m_document.Drawings();
}

std::string CView2DGeometry::SessionDrawingOfFloor(int floorReference) const
{
    return m_document.DrawingOfFloor(floorReference);
}

void CView2DGeometry::AssignSessionDrawing(int floorReference, const std::string& name)
{
    m_document.AssignDrawingToFloor(floorReference, name);
}

// The name is looked up as an index first. Index 0 is a valid hit, so only a negative one yields
// null. The document's list keeps ownership; the pointer must not be deleted or held after that
// drawing leaves the list.
const quillet::CadDrawing* CView2DGeometry::FindSessionDrawing(const std::string& name) const
{
    const int k = m_document.FindCADFile(name);
    return k >= 0 ? m_document.Drawings()[static_cast<std::size_t>(k)].get() : nullptr;
}

// Qt decodes the path's bytes as UTF-8, so a path in another encoding would come out altered.
bool CView2DGeometry::OpenDrawingFile(const std::string& path) { return OpenCADDrawing(QString::fromStdString(path)); }

void CView2DGeometry::AttachFloorDrawing() { AttachCADDrawing(); }

quillet::CadDrawing* CView2DGeometry::AttachedDrawing() const { return Drawing(); }

// Qt only schedules the paint here; several calls before the event loop runs merge into one.
void CView2DGeometry::RepaintPlan() { viewport()->update(); }

void CView2DGeometry::RequestGeometryRedraw() { talvane::PostMessage(this, talvane::msg::kRedrawGeometryView, 0, 0); }

// Replaces the whole previous list; this call neither starts the flashing nor repaints.
void CView2DGeometry::SetFlashedLayers(const std::vector<int>& layers) { m_flashLayers = layers; }

void CView2DGeometry::StartFlashingLayers() { StartLayerFlash(); }

void CView2DGeometry::StopFlashingLayers() { StopLayerFlash(); }

void CView2DGeometry::StoreLayerSwitches() { RecordLayerFlags(); }

// Any edit kind other than kEditZones answers false, not just kEditBDL.
bool CView2DGeometry::TracesZones() const { return m_editKind == kEditZones; }

int CView2DGeometry::TraceState() const { return AutoPlotState(); }

void CView2DGeometry::SetTraceState(int state) { SetAutoPlotState(state); }

void CView2DGeometry::ShowTrace() { TraceChanged(); }

bool CView2DGeometry::CommitTrace() { return CommitTracedVertices(); }

void CView2DGeometry::ClearCommittedTrace() { ClearTracedVertices(); }

void CView2DGeometry::RestartTrace() { ResetTrace(); }

void CView2DGeometry::CreateZone() { HostCreateZone(); }

void CView2DGeometry::DeleteZone() { HostDeleteZone(); }

void CView2DGeometry::FinishTracing() { EndAutoPlot(); }

void CView2DGeometry::ForgetControlWindow(CDlgAutoPlot* window) { ForgetAutoPlotDialog(window); }
