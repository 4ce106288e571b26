/*
 * Runs a dialog around one CView2DGeometry and keeps its tool bars and buttons in step with that
 * view. The constructor turns tables of host command ids into actions, and RunCommand maps a
 * triggered id back to the view's own command. The view's state is not cached here: UpdateButtons
 * reads mouse mode, edit state, drawing and tracing afresh after a command, a zone change or a
 * signal from the view. Zones live in the shared wizard data and count from 1; passing -1 as the
 * active zone stands for one not stored yet. Footprint and zone editing begin at the first show,
 * not in the constructor.
 */
#include "talvane/planview/DlgPolygonView.h"

#include "talvane/planview/ShapeBars.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

using namespace talvane::planview;

namespace {

// The host's commands and the view's they stand for.
struct HostCommand
{
    // An id of 0 makes the entry a separator, so no real command may use 0.
    int id;
    // 0 means the view has no command for it: the button gets no picture, and RunCommand must
    // handle the id itself, as it does for 32943 and 33087.
    int viewCommand;
    const char* tip;
    bool checkable;
};
const HostCommand kToolBar1[] = {
    {32948, kCmdSelectMode, "Shape segment/vertex selection mode", true},
    {32949, kCmdZoomMode, "Zoom in/out", true},
    {32950, kCmdPanMode, "Pan the diagram", true},
    {0, 0, nullptr, false},
    {32951, kCmdCadOnly, "Zoom/Pan on drawing only", true},
    {0, 0, nullptr, false},
    {32952, kCmdOpenDrawing, "Open drawing file", false},
    {32953, 32906, "Drawing properties", false},
    {32954, 32907, "Drawing layers", false},
    {0, 0, nullptr, false},
    {33087, 0, "AutoPlot", true},
};
const HostCommand kToolBar2[] = {
    {32943, 0, "View Properties", false},
    {0, 0, nullptr, false},
    {32957, kCmdDeleteVertex, "Delete Vertex", false},
    {32958, kCmdUndo, "Undo", false},
    {32959, kCmdRedo, "Redo", false},
};
// These go on the second bar in mode 0 only, so Action returns null for both ids in the other
// modes.
const HostCommand kEditCommands[] = {
    {32955, kCmdEditShape, "Edit selected shape", false},
    {32956, kCmdEditDone, "Done editing shape", false},
};

} // namespace

CDlgPolygonView::CDlgPolygonView(CDocumentGeometry& document, GeometrySourceFactory sources, const QString& caption,
    QWidget* parent, int mode, std::shared_ptr<WizardPolygonData> wizard)
    : QDialog(parent), m_mode(mode), m_wizard(std::move(wizard))
{
    setObjectName("CDlgPolygonView");
    setWindowTitle(caption);
    setSizeGripEnabled(true);
    setMinimumSize(625, 465);
    auto* top = new QVBoxLayout(this);
    // Takes the table as a generic reference, so arrays of different lengths keep their size and
    // can be looped over directly.
    auto makeBar = [this](const auto& commands, QToolBar* bar) {
        for (const HostCommand& c : commands) {
            if (c.id == 0) {
                bar->addSeparator();
                continue;
            }
            QAction* action = bar->addAction(tr(c.tip));
            action->setToolTip(tr(c.tip));
            // The view's own button pictures where it has one.
            for (const int barID : {kNavigationBarID, kEditingBarID})
                if (const QImage picture = c.viewCommand ? ShapeBarButton(barID, c.viewCommand) : QImage();
                    !picture.isNull() && action->icon().isNull())
                    action->setIcon(QIcon(QPixmap::fromImage(picture)));
            action->setCheckable(c.checkable);
            m_actions[c.id] = action;
            // The id is copied for the lambda to capture by value, because the connection outlives
            // this loop.
            const int id = c.id;
            connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        }
    };
    RegisterShapeBarBitmaps();
    m_bar1 = new QToolBar(this);
    auto* bar1 = m_bar1;
    makeBar(kToolBar1, bar1);
    auto* bar2 = new QToolBar(this);
    makeBar(kToolBar2, bar2);
    if (m_mode == 0)
        makeBar(kEditCommands, bar2);
    top->addWidget(bar1);
    top->addWidget(bar2);

    // The bars exist before the view does; their actions reach m_view only when triggered, and by
    // then it is set.
    m_view = new CView2DGeometry(document, std::move(sources), this);
    // The parameter was moved into m_wizard by the initializer list, so only the member may be
    // used here.
    m_view->SetWizardData(m_wizard);
    if (m_mode == kEditFootprint || m_mode == kEditZones)
        m_view->SetEditKind(m_mode);
    m_view->SetShapeMode(true);
    top->addWidget(m_view, 1);

    auto* buttons = new QHBoxLayout;
    m_createZone = new QPushButton(tr("Create New Zone"), this);
    m_deleteZone = new QPushButton(tr("Delete Active Zone"), this);
    m_createZone->setVisible(m_mode == kEditZones);
    m_deleteZone->setVisible(m_mode == kEditZones);
    connect(m_createZone, &QPushButton::clicked, this, &CDlgPolygonView::CreateZone);
    connect(m_deleteZone, &QPushButton::clicked, this, &CDlgPolygonView::DeleteZone);
    buttons->addWidget(m_createZone);
    buttons->addWidget(m_deleteZone);
    buttons->addStretch(1);
    // An absent or empty string from the table falls back to "&Close".
    const char* ok = GetUIString(14, 0);
    auto* done = m_done = new QPushButton(ok && *ok ? QString::fromUtf8(ok) : tr("&Close"), this);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &CDlgPolygonView::accept);
    buttons->addWidget(done);
    top->addLayout(buttons);
    connect(m_view, &CView2DGeometry::autoPlotChanged, this, &CDlgPolygonView::UpdateButtons);
    // The view gets the same zone commands as the buttons, so both routes pass through the checks
    // in CreateZone and DeleteZone.
    m_view->SetHostZoneCommands([this] { CreateZone(); }, [this] { DeleteZone(); });
    connect(m_view, &CView2DGeometry::drawingChanged, this, &CDlgPolygonView::UpdateButtons);
    // Comes last because it reads the view, the zone buttons and m_done, which must all exist for
    // their first state to be set.
    UpdateButtons();
}

QAction* CDlgPolygonView::Action(int command) const
{
    const auto it = m_actions.find(command);
    return it != m_actions.end() ? it->second : nullptr;
}

void CDlgPolygonView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again; without this flag a second show
    // would reset the active zone and restart editing.
    if (m_started)
        return;
    m_started = true;
    // A footprint or zone is edited from the start.
    if (m_mode == kEditZones && m_wizard)
        m_view->SetActiveZone(m_wizard->ZoneCount() > 0 ? 1 : -1);
    if (m_mode == kEditFootprint || m_mode == kEditZones) {
        m_view->Grab();
        m_view->OnEditShape();
    }
    UpdateButtons();
}

void CDlgPolygonView::RunCommand(int command)
{
    if (!m_view)
        return;
    // These two ids have view command 0 in the tables, so the lookup below would drop them.
    if (command == 32943) {
        m_view->OnViewProperties();
    } else if (command == 33087) {
        m_view->StartAutoPlot(m_bar1);
    } else {
        // Stays 0 for an id found in no table, and then nothing is run.
        int viewCommand = 0;
        for (const auto& list : {std::vector<HostCommand>(std::begin(kToolBar1), std::end(kToolBar1)),
                 std::vector<HostCommand>(std::begin(kToolBar2), std::end(kToolBar2)),
                 std::vector<HostCommand>(std::begin(kEditCommands), std::end(kEditCommands))})
            for (const HostCommand& c : list)
                if (c.id == command)
                    viewCommand = c.viewCommand;
        if (viewCommand != 0)
            m_view->RunCommand(viewCommand);
    }
    // Qt flips a checkable action on its own when it is clicked. Clicking the current mouse mode
    // would leave it unchecked, so the check marks are set again from the view.
    UpdateButtons();
}

void CDlgPolygonView::UpdateButtons()
{
    if (!m_view)
        return;
    const bool layers = m_view->Drawing() && m_view->Drawing()->GetNumLayers() > 0;
    // Must run before the tracing block at the end, which switches 32953 and 32954 off again even
    // when there are layers.
    for (const int id : {32951, 32953, 32954})
        if (QAction* a = Action(id))
            a->setEnabled(layers);
    const int mouse = m_view->MouseMode();
    // Used without a null test because the first two tables are built in every mode. An id moved
    // out of them needs a test like the ones for 32955 and 32956 below.
    Action(32948)->setChecked(mouse == kMouseSelect);
    Action(32949)->setChecked(mouse == kMouseZoom);
    Action(32950)->setChecked(mouse == kMousePan);
    Action(32951)->setChecked(m_view->CadOnly());
    const bool editing = m_view->EditState() == kEditing;
    for (const int id : {32957, 32958, 32959})
        Action(id)->setEnabled(editing);
    if (QAction* edit = Action(32955))
        edit->setEnabled(!editing);
    if (QAction* done = Action(32956))
        done->setEnabled(editing);
    // With kMaxCustomZones zones stored the button goes grey; one fewer still allows a last zone.
    if (m_createZone && m_wizard)
        m_createZone->setEnabled(m_wizard->ZoneCount() < kMaxCustomZones);
    // Tracing runs over a drawing with layers, in footprint or zone
    // editing; while it runs the drawing stays as it is.
    const bool tracing = m_view->AutoPlotDialog() != nullptr;
    if (QAction* autoPlot = Action(33087)) {
        autoPlot->setVisible(m_mode == kEditFootprint || m_mode == kEditZones);
        autoPlot->setEnabled(layers && !tracing);
        autoPlot->setChecked(tracing);
    }
    if (tracing)
        for (const int id : {32952, 32953, 32954})
            Action(id)->setEnabled(false);
    if (m_done)
        m_done->setEnabled(!tracing);
}

void CDlgPolygonView::CreateZone()
{
    // A negative parent means the new zone has no place to go, so the current zone stays active.
    if (!m_view || !m_wizard || GetParentForNewZone(*m_wizard) < 0)
        return;
    m_view->SetActiveZone(-1);
    if (m_view->EditState() != kEditing)
        m_view->OnEditShape();
    UpdateButtons();
}

void CDlgPolygonView::DeleteZone()
{
    if (!m_view || !m_wizard)
        return;
    const int n = m_wizard->ZoneCount();
    const int a = m_view->ActiveZone();
    // With 3 zones stored, 4 is the zone still being drawn: there is nothing to delete, and this
    // is no error.
    if (a == n + 1)
        return; // the zone being drawn is not stored yet
    if (a < 1 || a > n) {
        ShowMessageBox("Error encountered deleting zone.", {}, mbox::kOk);
        return;
    }
    // The zone's unsaved changes go with it.
    m_view->ExitEditMode(false, false);
    if (!m_wizard->DeleteZone(a)) {
        ShowMessageBox("Error encountered deleting zone.", {}, mbox::kOk);
        return;
    }
    m_wizard->ResetZoningCurrent();
    // Checked against the count after the deletion. Deleting 3 of 3 gives 2; deleting 1 of 3 gives
    // 1, as max(1, 0) keeps it from falling to 0; deleting the only zone leaves a count of 0, so
    // -1 is passed.
    m_view->SetActiveZone(std::max(1, a - 1) <= m_wizard->ZoneCount() ? std::max(1, a - 1) : -1);
    m_view->OnEditShape();
    m_view->viewport()->update();
    UpdateButtons();
}

void CDlgPolygonView::accept()
{
    // ExitEditMode sets this when the user cancels; the dialog then stays open instead of closing
    // on unsaved work.
    bool cancel = false;
    m_view->ExitEditMode(true, true, &cancel);
    if (cancel)
        return;
    QDialog::accept();
}
