/*
 * Turns trace states and step results into plain values for the tracing window, keeping nothing
 * between calls. The controls chosen from a step result are only wishes: the button rules can
 * still switch them off for a refused drawing or for zones.
 */
#include "talvane/planview/AutoPlotPanel.h"

#include "talvane/planview/AutoPlot.h"
#include "talvane/planview/AutoPlotHost.h"

namespace talvane::planview {

AutoPlotButtons AutoPlotButtonsFor(AutoPlotControls wanted, int traceState, bool zones, bool undoSaved)
{
    if (traceState == kAutoPlotRefused)
        wanted.ok = wanted.backward = wanted.commit = wanted.forward = false;
    AutoPlotButtons buttons;
    buttons.enabled = wanted;
    buttons.enabled.commit = wanted.commit && !zones;
    buttons.commitShown = !zones;
    buttons.undo = undoSaved;
    buttons.zoneButtons = zones;
    return buttons;
}

AutoPlotStepOutcome AutoPlotAfterStep(int result, bool zones)
{
    AutoPlotStepOutcome outcome;
    switch (result) {
    case kStepColinearJump:
    case kStepNearestFreeEnd:
    case kStepCountUsed:
        outcome.messageIndex = 8;
        outcome.fallback = "Check the next piece, then go on tracing.";
        break;
    case kStepClosed:
        // In field order ok, backward, commit, forward, reset: a closed trace turns off forward
        // alone. Commit stays wanted even for zones, because AutoPlotButtonsFor clears it there.
        outcome.controls = {false, true, true, false, true};
        outcome.messageIndex = zones ? 21 : 2;
        outcome.fallback = "The trace is closed.";
        break;
    // kStepNothingFound lands here and keeps the defaults, so index -1 leaves the message alone.
    default:
        break;
    }
    return outcome;
}

int AutoPlotVertexCount(std::size_t steps) { return steps > 0 ? static_cast<int>(steps) + 1 : 0; }

// The limit itself passes: 121 steps may be committed, 122 may not.
bool AutoPlotTooManyToCommit(std::size_t steps) { return steps > static_cast<std::size_t>(kMaxCommitSteps); }

AutoPlotCloseQuestions AutoPlotQuestionsBeforeClose(bool zones, bool zoneCommitted, std::size_t steps)
{
    return {zones && zoneCommitted, steps > 0};
}

} // namespace talvane::planview
