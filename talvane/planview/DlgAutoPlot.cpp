/*
 * Steps a tracer along the drawing's lines and commits the result to the plan view, using a tracer
 * and a view it does not own. Forward, Trace, Backward and Commit first copy the tracer into
 * m_saved, then act, then set buttons and message for the next step. EnableControls passes every
 * button request through AutoPlotButtonsFor together with the view's trace state, so that state
 * has to be right before it is called. The step methods return at once while no tracer or view is
 * set. Finish, Esc and the close box all end in Close, which runs once.
 */
#include "talvane/planview/DlgAutoPlot.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "talvane/planview/AutoPlotPanel.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

using namespace talvane::planview;

namespace {

// Texts come from string group 49. A null or empty entry gives way to the fallback, so a caption
// is not left blank when the string table lacks it.
QString uiText(int index, const char* fallback)
{
    const char* s = GetUIString(49, index);
    return QString::fromUtf8(s && *s ? s : fallback);
}

} // namespace

// Whether zones are traced is asked once here and kept in m_zones for the life of the window;
// without a plan it is false. It decides whether Commit or the two zone buttons are shown.
CDlgAutoPlot::CDlgAutoPlot(QWidget* parent, AutoPlotHost* plan)
    : QDialog(parent, Qt::Tool), m_view(plan), m_zones(plan && plan->TracesZones())
{
    setObjectName("CDlgAutoPlot");
    setWindowTitle("AutoPlot Control Center");
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    QFont f("Verdana");
    f.setPointSize(8);
    setFont(f);

    auto* top = new QVBoxLayout(this);
    m_message = new QLabel(this);
    m_message->setObjectName("message");
    m_message->setWordWrap(true);
    m_message->setMinimumHeight(60);
    m_message->setFrameShape(QFrame::StyledPanel);
    top->addWidget(m_message);
    auto* grid = new QGridLayout;
    auto button = [this](int id, const char* text) {
        auto* b = new QPushButton(tr(text), this);
        // Push buttons in a QDialog are auto-default, so one with the focus would take over Enter.
        // Turning this off leaves the choice to setDefault and MakeDefault.
        b->setAutoDefault(false);
        m_buttons[id] = b;
        return b;
    };
    grid->addWidget(button(kOK, "OK"), 0, 0, 1, 3);
    grid->addWidget(button(kForward, "Forward"), 1, 0);
    m_forwardEdit = new QLineEdit(this);
    m_forwardEdit->setObjectName("forwardSteps");
    m_forwardEdit->setMaximumWidth(40);
    grid->addWidget(m_forwardEdit, 1, 1);
    m_forwardLabel = new QLabel(tr("Segment(s)"), this);
    grid->addWidget(m_forwardLabel, 1, 2);
    grid->addWidget(button(kBackward, "Backward"), 2, 0);
    m_backwardEdit = new QLineEdit(this);
    m_backwardEdit->setObjectName("backwardSteps");
    m_backwardEdit->setMaximumWidth(40);
    grid->addWidget(m_backwardEdit, 2, 1);
    m_backwardLabel = new QLabel(tr("Segment(s)"), this);
    grid->addWidget(m_backwardLabel, 2, 2);
    grid->addWidget(button(kCommit, "Commit"), 3, 0, 1, 3);
    grid->addWidget(button(kReset, "Reset Data"), 4, 0, 1, 3);
    grid->addWidget(button(kUndoLast, "Undo Last"), 5, 0, 1, 3);
    grid->addWidget(button(kCreateZone, "Create New Zone"), 6, 0, 1, 3);
    grid->addWidget(button(kDeleteZone, "Delete Active Zone"), 7, 0, 1, 3);
    grid->addWidget(button(kHelp, "Help"), 8, 0, 1, 3);
    top->addLayout(grid);
    m_vertexCount = new QLabel(tr("Vertex Count: 0"), this);
    m_vertexCount->setObjectName("vertexCount");
    top->addWidget(m_vertexCount);
    m_buttons[kOK]->setDefault(true);
    m_buttons[kCommit]->setVisible(!m_zones);
    m_buttons[kCreateZone]->setVisible(m_zones);
    m_buttons[kDeleteZone]->setVisible(m_zones);

    connect(m_buttons[kOK], &QPushButton::clicked, this, &CDlgAutoPlot::OnOK);
    connect(m_buttons[kForward], &QPushButton::clicked, this, &CDlgAutoPlot::OnForward);
    connect(m_buttons[kBackward], &QPushButton::clicked, this, &CDlgAutoPlot::OnBackward);
    connect(m_buttons[kCommit], &QPushButton::clicked, this, &CDlgAutoPlot::OnCommit);
    connect(m_buttons[kReset], &QPushButton::clicked, this, &CDlgAutoPlot::OnReset);
    connect(m_buttons[kUndoLast], &QPushButton::clicked, this, &CDlgAutoPlot::OnUndoLast);
    connect(m_buttons[kCreateZone], &QPushButton::clicked, this, &CDlgAutoPlot::OnCreateNewZone);
    connect(m_buttons[kDeleteZone], &QPushButton::clicked, this, &CDlgAutoPlot::OnDeleteActiveZone);
    connect(m_buttons[kHelp], &QPushButton::clicked, this, &CDlgAutoPlot::OnHelp);
    // A change in a step number makes its button the default one.
    connect(m_forwardEdit, &QLineEdit::textEdited, this, [this] { MakeDefault(m_buttons[kForward]); });
    // textEdited is sent for typing only, not for setText, so filling the fields in CreateModeless
    // leaves OK the default button.
    connect(m_backwardEdit, &QLineEdit::textEdited, this, [this] { MakeDefault(m_buttons[kBackward]); });
    // The filter lets eventFilter see FocusOut on the two step fields.
    m_forwardEdit->installEventFilter(this);
    m_flashTimer.setInterval(300);
    // Each tick flips the phase that FlashPhase() hands out, then has the view show the trace
    // again.
    connect(&m_flashTimer, &QTimer::timeout, this, [this] {
        m_flashPhase = !m_flashPhase;
        if (m_view)
            m_view->ShowTrace();
    });
    m_backwardEdit->installEventFilter(this);
}

// Covers a window destroyed without Close, for example along with its parent: the view is told to
// drop its pointer. After Close or DetachView m_view is null and nothing is called.
CDlgAutoPlot::~CDlgAutoPlot()
{
    if (m_view && !m_closing)
        m_view->ForgetControlWindow(this);
}

bool CDlgAutoPlot::CreateModeless()
{
    setWindowTitle(uiText(50, "AutoPlot Control Center"));
    // The numbers go into both the members and the fields, since Close writes the members back
    // even if the fields were never touched. With nothing stored each is 1.
    m_forwardSteps = GetINIInt("Autoplot", "ForwardStepNumber", 1);
    m_backwardSteps = GetINIInt("Autoplot", "BackwardStepNumber", 1);
    m_forwardEdit->setText(QString::number(m_forwardSteps));
    m_backwardEdit->setText(QString::number(m_backwardSteps));
    m_vertexCount->setEnabled(true);
    EnableControls(false, false, false, false, false, false, true);
    SetTraceTarget(kTargetTrace);
    SetMessage(uiText(6, "Getting ready to trace..."));
    return true;
}

// The tracer has to be set before this call, or the vertex count is worked out from 0 steps.
void CDlgAutoPlot::InitControls()
{
    m_buttons[kForward]->setText(uiText(43, "Forward"));
    m_buttons[kBackward]->setText(uiText(49, "Backward"));
    m_buttons[kCommit]->setText(uiText(42, "Commit"));
    m_buttons[kReset]->setText(uiText(44, "Reset Data"));
    m_buttons[kUndoLast]->setText(uiText(47, "Undo Last"));
    m_buttons[kCreateZone]->setText(uiText(53, "Create New Zone"));
    m_buttons[kHelp]->setText(uiText(46, "Help"));
    m_buttons[kDeleteZone]->setText(uiText(54, "Delete Active Zone"));
    m_forwardLabel->setText(uiText(45, "Segment(s)"));
    m_backwardLabel->setText(uiText(45, "Segment(s)"));
    SetTraceTarget(m_target);
    UpdateVertexCount();
}

// The arguments are only a request; AutoPlotButtonsFor weighs them against the trace state, zone
// mode and whether a saved state exists. Mind the order, with backward and commit before forward.
// The footprint and segments arguments have no effect.
void CDlgAutoPlot::EnableControls(
    bool ok, bool backward, bool commit, bool forward, bool /*footprint*/, bool /*segments*/, bool reset)
{
    const AutoPlotButtons b = AutoPlotButtonsFor(
        {ok, backward, commit, forward, reset}, m_view ? m_view->TraceState() : 0, m_zones, m_saved != nullptr);
    m_buttons[kOK]->setEnabled(b.enabled.ok);
    m_buttons[kBackward]->setEnabled(b.enabled.backward);
    m_buttons[kCommit]->setEnabled(b.enabled.commit);
    m_buttons[kCommit]->setVisible(b.commitShown);
    m_buttons[kForward]->setEnabled(b.enabled.forward);
    m_buttons[kReset]->setEnabled(b.enabled.reset);
    // The step fields and their labels follow their buttons, so a number can be typed only when
    // its button can use it.
    m_forwardEdit->setEnabled(b.enabled.forward);
    m_forwardLabel->setEnabled(b.enabled.forward);
    m_backwardEdit->setEnabled(b.enabled.backward);
    m_backwardLabel->setEnabled(b.enabled.backward);
    m_buttons[kUndoLast]->setEnabled(b.undo);
    m_buttons[kCreateZone]->setEnabled(b.zoneButtons);
    m_buttons[kDeleteZone]->setEnabled(b.zoneButtons);
}

// Asks for everything, but AutoPlotButtonsFor still has the last word on what is enabled.
void CDlgAutoPlot::AllButtonsOn() { EnableControls(true, true, true, true, true, true, true); }

// Decides what OnOK does and captions the button to match. Any value other than kTargetFinish
// counts as kTargetTrace.
void CDlgAutoPlot::SetTraceTarget(int kind)
{
    m_target = kind == kTargetFinish ? kTargetFinish : kTargetTrace;
    m_buttons[kOK]->setText(m_target == kTargetFinish ? uiText(40, "Finish") : uiText(41, "Trace"));
}

void CDlgAutoPlot::SetMessage(const QString& text) { m_message->setText(text); }

QString CDlgAutoPlot::Message() const { return m_message->text(); }

void CDlgAutoPlot::UpdateVertexCount()
{
    const std::size_t steps = m_tracer ? m_tracer->Steps().size() : 0;
    m_vertexCount->setText(QString("%1 %2").arg(uiText(48, "Vertex Count:")).arg(AutoPlotVertexCount(steps)));
}

void CDlgAutoPlot::ClearActivePolygon()
{
    if (m_view)
        m_view->ClearCommittedTrace();
}

// Keeps a full copy of the tracer, one level deep: the next action replaces it, so Undo Last goes
// back a single action.
void CDlgAutoPlot::SaveState()
{
    if (m_tracer)
        m_saved = std::make_unique<C2DAutoPlot>(*m_tracer);
}

void CDlgAutoPlot::StartCandidateTimer()
{
    m_flashPhase = true;
    m_flashTimer.start();
}

// Leaves the phase at true, so a stop in the middle of a flash does not leave it in the off half.
void CDlgAutoPlot::StopTimers()
{
    m_flashTimer.stop();
    m_flashPhase = true;
}

QPushButton* CDlgAutoPlot::Button(int id) const
{
    const auto it = m_buttons.find(id);
    return it != m_buttons.end() ? it->second : nullptr;
}

void CDlgAutoPlot::MakeDefault(QPushButton* button)
{
    // Runs over all the buttons, so the former default is cleared in the same pass.
    for (auto& [id, b] : m_buttons)
        b->setDefault(b == button);
}

bool CDlgAutoPlot::eventFilter(QObject* watched, QEvent* event)
{
    // Keeps the members in step with the fields for Close, which stores the members. Text that is
    // not a number gives 0.
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_forwardEdit)
            m_forwardSteps = m_forwardEdit->text().toInt();
        else if (watched == m_backwardEdit)
            m_backwardSteps = m_backwardEdit->text().toInt();
    }
    // The event is passed on, so the field still does its own focus handling.
    return QDialog::eventFilter(watched, event);
}

void CDlgAutoPlot::OnOK()
{
    // After a footprint commit the button reads Finish. This way out calls Close directly and so
    // skips the questions of AskClose.
    if (m_target == kTargetFinish) {
        if (m_view)
            m_view->SetTraceState(kAutoPlotFinished);
        Close();
        return;
    }
    Run();
}

void CDlgAutoPlot::OnForward()
{
    // Enter in the field clicks the default button without moving the focus, so no FocusOut has
    // stored the number yet.
    m_forwardSteps = m_forwardEdit->text().toInt();
    // Tells Run to walk a limited number of segments; Run clears it again.
    m_stepping = true;
    SetTraceTarget(kTargetTrace);
    SetMessage(uiText(7, "Tracing forward..."));
    Run();
    AllButtonsOn();
}

// Shared by Trace and Forward. It does nothing unless the view is in the tracing state, that is, a
// start has been picked.
void CDlgAutoPlot::Run()
{
    if (!m_tracer || !m_view || m_view->TraceState() != kAutoPlotTracing)
        return;
    // The copy must be made before StepForward changes the tracer, or Undo Last would have nothing
    // to go back to.
    SaveState();
    // For a Forward click OnForward has already set the target and its own message.
    if (!m_stepping) {
        EnableControls(false, false, false, false, true, true, true);
        SetTraceTarget(kTargetTrace);
        SetMessage(uiText(5, "Tracing..."));
    }
    // A step number of 0 or less walks until the trace ends.
    const int steps = m_stepping ? std::max(1, m_forwardSteps) : 0;
    // With 5 in the field Forward passes 5; with an empty field toInt gives 0, which is raised to
    // 1. Trace passes 0.
    const int result = m_tracer->StepForward(steps);
    // Cleared once the step count is fixed, so that a later Trace click is not limited too.
    m_stepping = false;
    UpdateVertexCount();
    m_view->ShowTrace();
    const AutoPlotStepOutcome next = AutoPlotAfterStep(result, m_zones);
    const AutoPlotControls& c = next.controls;
    EnableControls(c.ok, c.backward, c.commit, c.forward, true, true, c.reset);
    // A negative index means there is nothing new to say, and the present message stays.
    if (next.messageIndex >= 0) {
        SetTraceTarget(kTargetTrace);
        SetMessage(uiText(next.messageIndex, next.fallback));
    }
}

void CDlgAutoPlot::OnBackward()
{
    if (!m_tracer || !m_view)
        return;
    m_backwardSteps = m_backwardEdit->text().toInt();
    SaveState();
    // A result below 0 sends the user back to picking a start; 0 or more lets tracing go on from
    // where the walk now ends.
    const int last = m_tracer->StepBackward(std::max(1, m_backwardSteps));
    UpdateVertexCount();
    if (last >= 0) {
        AllButtonsOn();
        SetTraceTarget(kTargetTrace);
    } else {
        EnableControls(false, false, false, false, true, true, true);
        SetTraceTarget(kTargetTrace);
        SetMessage(uiText(4, "Click near a corner of the drawing to start the trace."));
        m_view->SetTraceState(kAutoPlotPickStart);
    }
    m_view->ShowTrace();
}

void CDlgAutoPlot::OnCommit()
{
    if (!m_tracer || !m_view)
        return;
    // Cleared first, so that OnCreateNewZone sees true only when this very commit succeeded.
    m_zoneCommitted = false;
    const int steps = static_cast<int>(m_tracer->Steps().size());
    // Checked before SaveState, so a refused commit leaves the earlier undo copy in place.
    if (AutoPlotTooManyToCommit(m_tracer->Steps().size())) {
        ShowMessageBox(QString("%1 %2").arg(steps).arg(uiText(9, "steps are too many to commit.")).toStdString(), {},
            mbox::kOk | mbox::kIconError);
        SetTraceTarget(kTargetTrace);
        SetMessage(QString("%1 %2").arg(steps).arg(uiText(10, "steps: too many to commit.")));
        return;
    }
    SaveState();
    if (!m_view->CommitTrace()) {
        // Part of the trace cannot become the polygon: nothing is kept.
        ClearActivePolygon();
        ShowMessageBox("Not every traced corner could be placed in the polygon.  Nothing was committed.", {},
            mbox::kOk | mbox::kIconError);
        SetTraceTarget(kTargetTrace);
        AllButtonsOn();
        return;
    }
    // A zone commit keeps the Trace caption and records the success in m_zoneCommitted. A
    // footprint commit turns OK into Finish, so the next click closes the window.
    if (m_zones) {
        SetTraceTarget(kTargetTrace);
        SetMessage(uiText(21, "The trace is closed."));
        m_zoneCommitted = true;
    } else {
        SetTraceTarget(kTargetFinish);
        SetMessage(uiText(11, "The footprint is committed."));
    }
    EnableControls(true, false, false, false, true, true, true);
}

void CDlgAutoPlot::OnReset()
{
    if (!m_view)
        return;
    StopTimers();
    m_view->RestartTrace();
    // Read after the restart, so the count shown is that of the restarted trace.
    UpdateVertexCount();
    EnableControls(false, false, false, false, false, true, true);
    SetTraceTarget(kTargetTrace);
    SetMessage(uiText(4, "Click near a corner of the drawing to start the trace."));
}

// Takes the committed corners out and copies the saved state into the existing tracer object, so
// the view's pointer to it stays valid.
void CDlgAutoPlot::OnUndoLast()
{
    if (!m_tracer || !m_saved || !m_view)
        return;
    ClearActivePolygon();
    *m_tracer = *m_saved;
    // The copy is used up, so a second undo does nothing until another action saves one. Dropping
    // it before AllButtonsOn also lets the button rule see that none is left.
    m_saved.reset();
    UpdateVertexCount();
    // An empty restored trace means the start must be picked again. The state is set before
    // AllButtonsOn because EnableControls reads it.
    m_view->SetTraceState(m_tracer->Steps().empty() ? kAutoPlotPickStart : kAutoPlotTracing);
    AllButtonsOn();
    SetTraceTarget(kTargetTrace);
    m_view->ShowTrace();
}

void CDlgAutoPlot::OnCreateNewZone()
{
    if (!m_zones || !m_view)
        return;
    OnCommit();
    // A commit that was refused or failed stops here, with the trace still there to be corrected.
    if (!m_zoneCommitted)
        return;
    m_view->CreateZone();
    // Cleared so that closing later does not ask about a zone already handed over.
    m_zoneCommitted = false;
    OnReset();
    // Comes after OnReset, which sets a message of its own.
    SetMessage(uiText(22, "The zone is committed.  Click near a corner to start the next zone."));
}

void CDlgAutoPlot::OnDeleteActiveZone()
{
    if (!m_zones || !m_view)
        return;
    m_view->DeleteZone();
    m_view->ShowTrace();
}

// One opener serves all windows; it is returned by reference so that a caller can replace it.
std::function<bool(const QString& path)>& CDlgAutoPlot::HelpOpener()
{
    static std::function<bool(const QString&)> opener;
    return opener;
}

void CDlgAutoPlot::OnHelp()
{
    const std::string folder = GetINIString("paths", "ScreensPath", DefaultNames::kScreensPath, true);
    const std::filesystem::path guide = std::filesystem::path(folder) / "Auto plot.pdf";
    // With an error_code the check reports a missing or unreadable folder as false instead of
    // throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(guide, error))
        return; // no guide: nothing to show
    const QString path = QString::fromStdString(guide.string());
    if (HelpOpener())
        HelpOpener()(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool CDlgAutoPlot::AskClose()
{
    const AutoPlotCloseQuestions ask =
        AutoPlotQuestionsBeforeClose(m_zones, m_zoneCommitted, m_tracer ? m_tracer->Steps().size() : 0);
    // Starts as OK, so when neither question applies the window closes without asking.
    int answer = reply::kOk;
    if (ask.zoneCommitted)
        answer = ShowMessageBox(uiText(20, "Close AutoPlot?").toStdString(), "AutoPlot Control Center",
            mbox::kOkCancel | mbox::kIconWarning);
    if (ask.cornersWalked)
        answer = ShowMessageBox(uiText(17, "The walked corners are not committed.  Close AutoPlot?").toStdString(),
            "AutoPlot Control Center", mbox::kOkCancel | mbox::kIconWarning);
    return answer == reply::kOk;
}

void CDlgAutoPlot::reject()
{
    if (AskClose())
        Close();
}

void CDlgAutoPlot::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        QDialog::closeEvent(event);
        return;
    }
    // The close is refused here and reject decides instead; on OK, Close hides and deletes the
    // window itself.
    event->ignore();
    reject();
}

void CDlgAutoPlot::Close()
{
    if (m_closing)
        return;
    // Set before anything is called, so a call back into Close from FinishTracing returns at once.
    m_closing = true;
    StopTimers();
    WriteINIInt("Autoplot", "ForwardStepNumber", m_forwardSteps);
    WriteINIInt("Autoplot", "BackwardStepNumber", m_backwardSteps);
    // Has to come before m_tracer is dropped below.
    if (m_tracer)
        WriteINIInt("Autoplot", "MarkDeadEndSegments", m_tracer->MarkDeadEnds() ? 1 : 0);
    if (m_view) {
        m_view->FinishTracing();
        m_view = nullptr;
    }
    m_tracer = nullptr;
    hide();
    // Close can run inside a button's click signal, so deletion waits for the event loop. hide()
    // sends no close event, so WA_DeleteOnClose would not act here.
    deleteLater();
}
