// What the tracing control window asks of the plan that runs the trace. The
// plan view implements it; the window holds this interface, never the view.
#pragma once

class CDlgAutoPlot;

namespace talvane::planview {

// The trace states the plan keeps (AutoPlotState): 1 a start corner is to be
// picked, 3 tracing, 88 finished, 99 the drawing cannot be traced.
inline constexpr int kAutoPlotPickStart = 1;
inline constexpr int kAutoPlotTracing = 3;
inline constexpr int kAutoPlotFinished = 88;
inline constexpr int kAutoPlotRefused = 99;

class AutoPlotHost
{
public:
    virtual ~AutoPlotHost() = default;

    // True when the trace outlines zones (else the footprint).
    virtual bool TracesZones() const = 0;
    virtual int TraceState() const = 0;
    virtual void SetTraceState(int state) = 0;
    // The trace changed: the plan shows it again.
    virtual void ShowTrace() = 0;
    // The walked corners become the edited polygon's vertices (false when
    // not all of them could be placed); clearing takes them out again.
    virtual bool CommitTrace() = 0;
    virtual void ClearCommittedTrace() = 0;
    // A new tracer over the drawing; the trace starts again at a corner.
    virtual void RestartTrace() = 0;
    // The host window's zone commands.
    virtual void CreateZone() = 0;
    virtual void DeleteZone() = 0;
    // Tracing ends: the plan lets go of the control window and the tracer.
    virtual void FinishTracing() = 0;
    // The control window goes without finishing (destroyed from outside):
    // tracing ends when it is the plan's window.
    virtual void ForgetControlWindow(CDlgAutoPlot* window) = 0;
};

} // namespace talvane::planview
