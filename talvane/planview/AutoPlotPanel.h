// What the tracing control window shows and decides, without a window: which
// step buttons are on, what a step's result asks next, the vertex count, the
// commit limit and the questions asked before it closes.
#pragma once

#include <cstddef>

namespace talvane::planview {

// The step buttons a state of the trace wants on.
struct AutoPlotControls
{
    bool ok = false;
    bool backward = false;
    bool commit = false;
    bool forward = false;
    bool reset = false;
};
inline constexpr AutoPlotControls kAllAutoPlotControls{true, true, true, true, true};

// The buttons as the window shows them.
struct AutoPlotButtons
{
    AutoPlotControls enabled;
    bool commitShown = true; // footprints commit; zones commit as they go
    bool undo = false;
    bool zoneButtons = false; // Create New Zone and Delete Active Zone
};
// The wanted controls in a trace state (a drawing that cannot be traced
// leaves only Reset), for zone or footprint tracing, with or without a
// state saved for Undo Last.
AutoPlotButtons AutoPlotButtonsFor(AutoPlotControls wanted, int traceState, bool zones, bool undoSaved);

// What the result of a forward step asks of the window: its controls and
// the message (a UI string of group 49 with its fallback; none: the message
// stays).
struct AutoPlotStepOutcome
{
    AutoPlotControls controls = kAllAutoPlotControls;
    int messageIndex = -1;
    const char* fallback = nullptr;
};
AutoPlotStepOutcome AutoPlotAfterStep(int result, bool zones);

// The vertex count shown for the steps walked: a closed walk of n steps has
// n + 1 corners listed, none before the first step.
int AutoPlotVertexCount(std::size_t steps);
// The most corners a trace may commit: the polygon's vertex limit plus the
// closing step back to the start.
inline constexpr int kMaxCommitSteps = 121;
bool AutoPlotTooManyToCommit(std::size_t steps);

// The questions asked before the window closes, in order (the last answer
// decides): a zone committed in zone tracing, corners walked but not
// committed.
struct AutoPlotCloseQuestions
{
    bool zoneCommitted = false;
    bool cornersWalked = false;
};
AutoPlotCloseQuestions AutoPlotQuestionsBeforeClose(bool zones, bool zoneCommitted, std::size_t steps);

} // namespace talvane::planview
