// The main frame's component commands, carried out by the component
// commands beside the dialogs.
#include "talvane/components/ComponentCommands.h"
#include "talvane/shell/MainFrame.h"

namespace comp = talvane::components;

// In each of these members a null parent becomes the frame itself, so a caller without a window of
// its own can leave it null. The comp:: prefix is needed: an unqualified call would find the
// member of the same name first and recurse without end.
bool CMainFrame::CreateComponent(int command, QWidget* parent, bool open, int parentRef, int mode)
{
    return comp::CreateComponent(command, parent ? parent : this, open, parentRef, mode);
}

bool CMainFrame::CreateComponentFromLibrary(int command, QWidget* parent, bool open, int parentRef)
{
    return comp::CreateComponentFromLibrary(command, parent ? parent : this, open, parentRef);
}

bool CMainFrame::CreateDefaultComponent(int command, QWidget* parent)
{
    return comp::CreateDefaultComponent(command, parent ? parent : this);
}

// The name goes on as a modifiable reference, so a change comp::CreateNamedComponent makes to it
// reaches the caller.
bool CMainFrame::CreateNamedComponent(int command, QWidget* parent, std::string& name, int type, const int* keywords,
    const void* const* values, const int* elements, const int* flags)
{
    return comp::CreateNamedComponent(command, parent ? parent : this, name, type, keywords, values, elements, flags);
}

bool CMainFrame::CreateMissingPrerequisites(int command, QWidget* parent)
{
    return comp::CreateMissingPrerequisites(command, parent ? parent : this);
}

// Deleting and renaming take no parent, so the frame is not handed on as a window here.
bool CMainFrame::DeleteComponent(int command, int reference) { return comp::DeleteComponent(command, reference); }

bool CMainFrame::RenameComponent(int command, int reference) { return comp::RenameComponent(command, reference); }
