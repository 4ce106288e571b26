/*
 * Hands the component commands a set of callbacks that look up the main frame afresh on each call,
 * so a command run without one marks and reloads nothing.
 */
#include "talvane/program/ComponentCommandsInstall.h"

#include "talvane/components/ComponentCommands.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/workspace/TreeViewProject.h"

namespace {

// Null when the main window is missing or of another class, so callers test it.
CMainFrame* frame() { return qobject_cast<CMainFrame*>(talvane::shell::MainWindow()); }

}

void talvane::program::InstallComponentCommands()
{
    components::ComponentCommandHost host;
    host.window = [] { return static_cast<QWidget*>(frame()); };
    host.setModified = [] {
        if (CMainFrame* f = frame())
            f->SetModifiedFlag(true);
    };
    host.reloadTree = [](int command, bool keepSelection) {
        CMainFrame* f = frame();
        if (f && f->ProjectTree())
            f->ProjectTree()->LoadModuleTree(shell::ActiveModule(), command, 0, keepSelection);
    };
    components::InstallComponentCommands(std::move(host));
}
