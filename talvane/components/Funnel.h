// The edit funnel as the component commands use it: every change they make
// ends with processModifications, and new components are asked for their
// required values through promptRequired.
#pragma once

class QWidget;

namespace talvane::components {

// True when the edits stand.
bool processModifications(QWidget* window, bool confirm);
void refreshAfterModifications(bool forceGeometry, bool forceTree);
bool promptRequired(QWidget* parent, int reference, bool refreshTree);

} // namespace talvane::components
