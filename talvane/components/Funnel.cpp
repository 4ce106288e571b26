/*
 * Passes each call straight to the object returned by talvane::EditFunnel(), keeping no state
 * here, so component code can reach the funnel without including its header.
 */
#include "talvane/components/Funnel.h"

#include "talvane/uikit/EditFunnel.h"

namespace talvane::components {

bool processModifications(QWidget* window, bool confirm) { return talvane::EditFunnel().process(window, confirm); }

void refreshAfterModifications(bool forceGeometry, bool forceTree)
{
    talvane::EditFunnel().refreshAfter(forceGeometry, forceTree);
}

bool promptRequired(QWidget* parent, int reference, bool refreshTree)
{
    return talvane::EditFunnel().promptRequired(parent, reference, refreshTree);
}

} // namespace talvane::components
