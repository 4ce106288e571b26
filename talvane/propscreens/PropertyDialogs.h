// Opening the property screen of a BDL component, the one way every window
// (the project tree, the diagrams, the spreadsheet, error lists) does it.
#pragma once

#include <functional>

class QWidget;
class CQVTabDialog;

namespace talvane::propscreens {

// Command indexes of the hourly report block, which has a dialog of its own.
inline constexpr int kReportBlockCommand = 21;
inline constexpr int kHourlyReportCommand = 22;

// The screen of a command: its sheet ID with the page that shows the command
// (out, may be null), 0 when it has none.
int PropertyScreenOf(int command, int* tab);

// Makes the component (its absolute reference, -1 the command's active one)
// its command's active component and shows its property screen modally over
// parent. False when no screen could be shown (the person is told why).
bool OpenPropertyDialog(QWidget* parent, int command, int reference);

// Shows the tabbed screen sheetId on its page tab (and sub-page) modally over
// parent for the active component of the page's command, focusing the
// control focusControl (0: none). False when the screen could not be made
// (the person is told).
bool OpenPropertyDialogAt(QWidget* parent, int sheetId, int tab, int subTab, int focusControl);

// The hourly reports and report blocks are edited in a dialog of their own,
// which the component commands install: it opens on (command, reference) and
// answers true once shown. Without it the person is told none is available.
void SetHourlyReportDialogOpener(std::function<bool(QWidget* parent, int command, int reference)> opener);
// Makes the component (absolute reference, -1 the active one) active and
// shows that dialog; false when it could not be shown (the person is told).
bool OpenHourlyReportDialog(QWidget* parent, int command, int reference);

// Runs in place of the modal loop when set (tests drive the screen and close
// it); its answer is the dialog's result.
void SetPropertyDialogRunner(std::function<int(CQVTabDialog&)> runner);

} // namespace talvane::propscreens
