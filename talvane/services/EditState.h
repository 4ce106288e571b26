// The program-wide editing state that the BDL value operations test: whether
// a compliance rule set is active (with its engine-family object and option
// flags), the pending-edit flag of the property dialogs, the components whose
// required values are being gathered and the lowest predefined symbol made
// available to the project. One object, reached through editState().
#pragma once

#include <vector>

class CZEF2BaseClass;

namespace talvane::shell {

struct ComplianceRuleSetState
{
    // Set when a compliance rule set is loaded, cleared when it is unloaded.
    bool active = false;
    // The rule set is a Savings By Design one (from its code version).
    bool sbdOption = false;
    // The engine-family object that evaluates the rule set's hooks; the
    // hooks are skipped while it is null, even with `active` set.
    CZEF2BaseClass* engine = nullptr;
    // The option handed to the rule set's post-modification hook; fixed at
    // start-up.
    int postModOption = 0;
};

struct EditState
{
    ComplianceRuleSetState ruleSet;
    // Set and cleared by the property dialogs around their edits; gates the
    // rule set's post-processing of modifications and is passed on when a
    // default is restored.
    int pendingEdit = 1;
    // Absolute references of the components whose required values are
    // being gathered now.
    std::vector<long> gatheringReferences;
    // The lowest predefined symbol index made available to the project (0:
    // none yet).
    int lowestPredefinedSymbol = 0;
};

EditState& editState();

// Puts the state back as at start-up (for tests and a new session).
void resetEditState();

} // namespace talvane::shell
