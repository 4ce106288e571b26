/*
 * Keeps the display state shared by the windows in process-wide variables and answers questions
 * that combine them. Most functions only store or return a value. SetActiveObject also passes the
 * choice on to the BDL or building-database library before it tells the notifier, and
 * DetailedEditsAllowed reads the project's mode anew on each call that needs it.
 */
#include "talvane/services/DisplayState.h"

#include "talvane/services/GlobalIDs.h"

#include "platform/corvane32/Corvane32.h"
#include "platform/tamsel32/Tamsel32.h"

namespace {

int g_creatingModule = kNoModule;
int g_currentModule = kNoModule;
bool g_switchingViews = false;
int g_enforceInterfaceMode = 1;

struct ActiveObject
{
    int source = 0;
    int type = 0;
    int index = 0;
    bool operator==(const ActiveObject&) const = default;
};
// Needed beside the triple, because a cleared g_activeObject is all zeros and would otherwise
// equal a request for (0, 0, 0).
bool g_hasActiveObject = false;
ActiveObject g_activeObject;
int g_activeComponentType = -1;

constexpr int kDetailedInterfaceMode = 1;
// The project's single object: its component's active one.
constexpr int kProjectObject = -1;

// The database ID of Project:InterfaceMode, resolved at start-up.
long interfaceModeID() { return talvane::shell::GlobalIDs().corvane.Project_InterfaceMode; }

} // namespace

void SetCreatingModule(int module) { g_creatingModule = module; }
int GetCreatingModule() { return g_creatingModule; }
void SetCurrentModule(int module) { g_currentModule = module; }
int GetCurrentModule() { return g_currentModule; }

bool talvane::shell::SwitchingViews() { return g_switchingViews; }
void talvane::shell::SetSwitchingViews(bool on) { g_switchingViews = on; }

bool IsActiveModule(int module)
{
    // With module 2 being created while 4 is shown, only 2 is active; 4 counts again once the
    // creating module is back to kNoModule.
    return module == g_creatingModule || (g_creatingModule == kNoModule && module == g_currentModule);
}

void SetEnforceInterfaceMode(int mode) { g_enforceInterfaceMode = mode; }
int GetEnforceInterfaceMode() { return g_enforceInterfaceMode; }

bool DetailedEditsAllowed()
{
    if (g_enforceInterfaceMode == 0)
        return true;
    int mode = 0;
    // The call fills mode; a failed read refuses the edit.
    return BDX_SetDataInteger(interfaceModeID(), &mode, 0, 0, kProjectObject, nullptr, 0) != 0 &&
        mode == kDetailedInterfaceMode;
}

bool SetActiveObject(int source, int type, int index, ActiveObjectNotifier* notify, std::uintptr_t wParam)
{
    const ActiveObject next{source, type, index};
    // Compares with the last triple recorded here, not with the libraries' own state;
    // ClearActiveObject makes the same triple act again.
    if (g_hasActiveObject && next == g_activeObject)
        return false;
    // Stored before the notifier runs, so GetActiveObject already gives the new object inside
    // ActiveObjectChanged, and a nested call with the same triple returns false instead of
    // recursing.
    g_activeObject = next;
    g_hasActiveObject = true;
    if (source == kActiveObjectBDL) {
        SetActiveBDLReference(index, 0);
        // Must follow SetActiveBDLReference, because this call is given the command but not the
        // reference.
        g_activeComponentType = TamselGetComponentType(type, -1, 0, -1);
    } else if (source == kActiveObjectBDB) {
        BDX_SetActiveObjectIndex(type, index, 0, 0);
        g_activeComponentType = -1;
    }
    if (notify)
        notify->ActiveObjectChanged(wParam);
    return true;
}

bool GetActiveObject(int& source, int& type, int& index)
{
    if (!g_hasActiveObject)
        return false;
    source = g_activeObject.source;
    type = g_activeObject.type;
    index = g_activeObject.index;
    return true;
}

void ClearActiveObject()
{
    g_hasActiveObject = false;
    g_activeObject = {};
}

// Returns the value cached by SetActiveObject; ClearActiveObject does not reset it.
int GetActiveComponentType() { return g_activeComponentType; }
