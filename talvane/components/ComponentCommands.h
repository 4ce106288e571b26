// The main frame's component commands: create (new, linked, copied, from a
// library, by default, the missing prerequisites), delete and rename. The
// project tree and the frame call them; each runs its dialog, changes the
// component model and brings the project's windows up to date.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace talvane::components {

// What the commands need of the program around them: the window their
// dialogs belong to, and whom a change of the model concerns. The project's
// file and library come from the open project (talvane/services). Unset
// members: dialogs without a parent, nothing told.
struct ComponentCommandHost
{
    std::function<QWidget*()> window;
    // The project was changed.
    std::function<void()> setModified;
    // The project tree reloads the active module's tree (command: the
    // command whose component is selected, 0 none).
    std::function<void(int command, bool keepSelection)> reloadTree;
};

// parent null: the frame. mode: 0 new, 1 linked, 2 copy. True when created.
bool CreateComponent(int command, QWidget* parent, bool open, int parentRef, int mode);
bool CreateComponentFromLibrary(int command, QWidget* parent, bool open, int parentRef);
bool CreateDefaultComponent(int command, QWidget* parent);
// Creates a component under the given name (empty or in use: the type's
// name, numbered while that is in use; the name used is given back) and sets
// the keywords of the list, which ends at a 0 keyword (null: none), each to
// its value (a number or a symbol index, as the keyword takes) at its array
// element with its value flag (null: element 0, flag 0). Then its required
// values are asked for as for any new component. True when created.
bool CreateNamedComponent(int command, QWidget* parent, std::string& name, int type, const int* keywords,
    const void* const* values, const int* elements, const int* flags);
// True when nothing is missing or all of it was created.
bool CreateMissingPrerequisites(int command, QWidget* parent);
// True when the dialog ended with OK.
bool DeleteComponent(int command, int reference);
bool RenameComponent(int command, int reference);
// Saves the component (reference -1: the active one) and, as the person
// chooses, its children and referenced components into the project's user
// library. Always 1.
int SaveComponentToLibrary(int command, int reference);

// The hourly report block dialog, modal, starting with the active
// HOURLY-REPORT (startWithReport) or the active REPORT-BLOCK.
void ShowHourlyReportBlockDialog(bool startWithReport, QWidget* parent);

// Routes the project tree's create, delete and rename entries here, and
// makes host the program the commands work in.
void InstallComponentCommands(ComponentCommandHost host);

} // namespace talvane::components
