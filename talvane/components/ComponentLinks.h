// Links (LIKE) between components and the deletion of a component with what
// refers to it: the plain logic behind the rename and relink dialog and the
// delete component dialog. References are absolute unless named positions.
#pragma once

#include "modax/Modax32.h"

#include <functional>
#include <string>
#include <vector>

namespace talvane::components {

// The components the command's component could be linked to (candidates),
// or those linked directly to it, as absolute references.
std::vector<int> LinkCandidates(int command, int reference);
std::vector<int> LinkedComponents(int command, int reference);
// The component it is linked to (0: none).
int LinkSource(int command, int reference);

// Sets the link of a component (0: none). When it changed, a component left
// without a link is asked for the values it no longer inherits
// (requiredData), and the component is evaluated again. True when set.
bool SetComponentLink(int command, int reference, int newLink, const std::function<void(int, int)>& requiredData);

// What refers to a component about to be deleted.
struct DeletionAnalysis
{
    int command = 0;
    int reference = 0;
    int children = 0;
    std::vector<int> linked; // components linked directly to it
    int ownLink = 0; // the component it is linked to
    std::vector<int> linkCandidates; // where the linked ones may go instead
    std::vector<ModaxKeywordAssignment> assignments; // values naming it
    int requiredWithoutAlternative = 0;
    bool overflow = false; // more than kMaxAssignments values name it
    bool scanFailed = false;
    std::vector<int> replacements; // components that may be named in its place (symbols), when values name it
};
inline constexpr int kMaxAssignments = 100;
DeletionAnalysis AnalyseDeletion(int command, int reference);

// The choices of the delete dialog.
inline constexpr int kLinkToOwnSource = 0;
inline constexpr int kLinkToNone = 1;
inline constexpr int kLinkAskEach = 2;
inline constexpr int kLinkToChosen = 3;
inline constexpr int kAssignAskEach = 0;
inline constexpr int kAssignDefault = 1;
inline constexpr int kAssignReplace = 2;

struct DeletionChoice
{
    int linkChoice = kLinkToNone;
    int linkTarget = 0; // kLinkToChosen: the component (absolute)
    int assignChoice = kAssignDefault;
    int replacement = -1; // kAssignReplace: the symbol named instead
};

// The windows a deletion asks: a new link for one linked component, a new
// value for one keyword value, the required values of a component.
struct DeletionUi
{
    std::function<void(int command, int reference)> chooseLink;
    std::function<void(const ModaxKeywordAssignment& value)> chooseValue;
    std::function<void(int command, int reference)> requiredData;
};

struct DeletionResult
{
    bool deleted = false;
    int group = 0, index = 0; // the UI string that refused it
    std::string message;
    bool restored = false; // changes made before the refusal were taken back
    bool geometryChanged = false; // the caller brings the geometry up to date
};

// The refusal at OK, before anything changes (group 25), or none.
DeletionResult CheckDeletion(const DeletionAnalysis& analysis, const DeletionChoice& choice);
// Relinks the linked components, changes the values that name the
// component, then deletes it. Whole or nothing: when a step refuses, every
// link and value changed before is written back and the result says so.
// The geometry is not updated here: geometryChanged tells the caller to do
// it, once after all its deletions.
DeletionResult PerformDeletion(const DeletionAnalysis& analysis, const DeletionChoice& choice, const DeletionUi& ui);

} // namespace talvane::components
