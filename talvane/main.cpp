#include "platform/qtmessagebox/QtMessageBox.h"
#include "talvane/shell/QV2App.h"
#include "talvane/shell/QV2Doc.h"

int main(int argc, char** argv)
{
    CQV2App app(argc, argv);
    talvane::qtbox::InstallQtMessageBoxHandler(talvane::shell::kProgramTitle);
    // The program's one project document, owned by the application.
    auto* document = new CQV2Doc(&app);
    document->InstallHooks(&app);
    // Without a main window (the engine did not start, or the program was
    // started as an automation server) there is nothing to run.
    if (!app.InitInstance() || !app.MainFrame())
        return app.ExitInstance();
    const int result = app.exec();
    const int exitCode = app.ExitInstance();
    return result != 0 ? result : exitCode;
}
