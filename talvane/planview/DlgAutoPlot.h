// The "AutoPlot Control Center": the small window beside the plan view that
// tells the user what to do next while the tracer follows the drawing's
// lines, and offers the step buttons (trace, forward, backward, commit,
// reset, undo) and the finish.
#pragma once

#include "talvane/planview/AutoPlot.h"
#include "talvane/planview/AutoPlotHost.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

class CDlgAutoPlot : public QDialog
{
    Q_OBJECT
public:
    enum Control {
        kOK = 1303,
        kForward = 1307,
        kBackward = 1298,
        kCommit = 1299,
        kReset = 1300,
        kUndoLast = 1301,
        kHelp = 1306,
        kCreateZone = 1308,
        kDeleteZone = 1309,
        kForwardEdit = 1313,
        kForwardLabel = 1314,
        kBackwardEdit = 1317,
        kBackwardLabel = 1318,
        kMessage = 1302,
        kVertexCount = 1315,
    };
    enum Target { kTargetFinish = 1, kTargetTrace = 2 };

    CDlgAutoPlot(QWidget* parent, talvane::planview::AutoPlotHost* plan);
    ~CDlgAutoPlot() override;

    // Reads the step numbers and sets the controls for a new tracing.
    bool CreateModeless();
    // The tracer the dialog drives (owned by the plan view).
    void SetTracer(talvane::planview::C2DAutoPlot* tracer) { m_tracer = tracer; }
    // The plan goes first: nothing is called back into it any more.
    void DetachView()
    {
        m_view = nullptr;
        m_tracer = nullptr;
    }
    talvane::planview::C2DAutoPlot* Tracer() const { return m_tracer; }
    // The captions and the vertex count of a new tracer.
    void InitControls();
    void EnableControls(bool ok, bool backward, bool commit, bool forward, bool footprint, bool segments, bool reset);
    void SetTraceTarget(int kind);
    int TraceTarget() const { return m_target; }
    void SetMessage(const QString& text);
    QString Message() const;
    void UpdateVertexCount();
    // Takes the committed corners out of the edited polygon again.
    void ClearActivePolygon();
    // The state before the last user action, for Undo Last.
    void SaveState();
    bool HasSavedState() const { return m_saved != nullptr; }
    // The start candidates flash every 300 ms while one is to be picked.
    void StartCandidateTimer();
    void StopTimers();
    bool CandidateTimerRunning() const { return m_flashTimer.isActive(); }
    bool FlashPhase() const { return m_flashPhase; }

    QPushButton* Button(int id) const;
    QLineEdit* ForwardEdit() const { return m_forwardEdit; }
    QLineEdit* BackwardEdit() const { return m_backwardEdit; }
    int ForwardStepNumber() const { return m_forwardSteps; }
    int BackwardStepNumber() const { return m_backwardSteps; }

    void OnOK();
    void OnForward();
    void OnBackward();
    void OnCommit();
    void OnReset();
    void OnUndoLast();
    // Zone tracing: commits the traced zone and starts the next one; deletes
    // the edited zone.
    void OnCreateNewZone();
    void OnDeleteActiveZone();
    // Opens the tracing guide "Auto plot.pdf" of the screens folder when it
    // is there.
    void OnHelp();
    // How a document is opened (tests put their own in); empty: the
    // desktop's viewer.
    static std::function<bool(const QString& path)>& HelpOpener();
    // Stores the step numbers, ends tracing in the view and goes.
    void Close();

protected:
    // Esc and the close box: asks first when walked corners would be lost.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Run();
    void AllButtonsOn();
    void MakeDefault(QPushButton* button);
    bool AskClose();

    talvane::planview::AutoPlotHost* m_view = nullptr;
    talvane::planview::C2DAutoPlot* m_tracer = nullptr;
    std::unique_ptr<talvane::planview::C2DAutoPlot> m_saved;
    bool m_stepping = false;
    bool m_zones = false;
    bool m_zoneCommitted = false;
    bool m_closing = false;
    int m_target = kTargetTrace;
    int m_forwardSteps = 1;
    int m_backwardSteps = 1;
    std::map<int, QPushButton*> m_buttons;
    QLineEdit* m_forwardEdit = nullptr;
    QLineEdit* m_backwardEdit = nullptr;
    QLabel* m_forwardLabel = nullptr;
    QLabel* m_backwardLabel = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_vertexCount = nullptr;
    QTimer m_flashTimer;
    bool m_flashPhase = true;
};
