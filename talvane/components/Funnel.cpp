#include "talvane/components/Funnel.h"

#include "platform/tamsel32/Tamsel32.h"

namespace talvane::components {

// Until the frame's funnel is installed the queued changes are evaluated and
// the queue emptied.
bool processModifications(QWidget*, bool)
{
    BDLExpEvalAllDependencies(0, 0, 0, 0);
    BDLExpResetModStruct();
    return true;
}

void refreshAfterModifications(bool, bool) { BDLExpResetModStruct(); }

bool promptRequired(QWidget*, int, bool) { return false; }

} // namespace talvane::components
