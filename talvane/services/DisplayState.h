// The display state the windows share: which input module is shown or being
// created, which object was made active last, and whether detailed (BDL)
// edits are allowed while the project is in wizard mode.
#pragma once

#include <cstdint>

// The six module views of the main frame are numbered 0 to 5; -1 is none.
inline constexpr int kNoModule = -1;

// Set by the main frame while a module's view is being created (kNoModule
// when none is) and when a module is shown.
void SetCreatingModule(int module);
int GetCreatingModule();
void SetCurrentModule(int module);
int GetCurrentModule();
// True for the module whose view is being created, or, when none is, for the
// module shown.
bool IsActiveModule(int module);

namespace talvane::shell {
// Set by the main frame while a view is being replaced: windows ignore what
// they are sent meanwhile.
bool SwitchingViews();
void SetSwitchingViews(bool on);
} // namespace talvane::shell

// The preference EnforceInterfaceMode (section preferences, default 1), set
// when the display preferences are read.
void SetEnforceInterfaceMode(int mode);
int GetEnforceInterfaceMode();
// True when the preference is 0, or when the project's InterfaceMode
// property reads as 1 (detailed mode). Callers refuse a detailed edit on false.
bool DetailedEditsAllowed();

// Sources of the active object.
inline constexpr int kActiveObjectBDL = 1; // type: the command, index: the component's reference
inline constexpr int kActiveObjectBDB = 2; // type: the component ID, index: the object index

// Told when SetActiveObject makes a new object active.
class ActiveObjectNotifier
{
public:
    virtual ~ActiveObjectNotifier() = default;
    virtual void ActiveObjectChanged(std::uintptr_t wParam) = 0;
};

// Makes (source, type, index) the active object: a BDL component becomes its
// command's active component, a building-database object its component's
// active object. Returns false and does nothing when the triple is the one
// made active last; otherwise tells notify (when given) and returns true.
bool SetActiveObject(
    int source, int type, int index, ActiveObjectNotifier* notify = nullptr, std::uintptr_t wParam = 0);
// The object made active last: false (and nothing set) when none was, or
// since ClearActiveObject.
bool GetActiveObject(int& source, int& type, int& index);
// Forgets the last active object (when a project closes), so the next call
// acts whatever triple it names.
void ClearActiveObject();
// The component type (TYPE ordinal) of the active BDL component; -1 when the
// active object is a building-database object.
int GetActiveComponentType();
