#include "talvane/shell/QV2App.h"
#include "talvane/shell/QtMessageBox.h"

int main(int argc, char** argv)
{
    CQV2App app(argc, argv);
    talvane::shell::InstallQtMessageBoxHandler();
    if (!app.InitInstance())
        return app.ExitInstance();
    const int result = app.exec();
    const int exitCode = app.ExitInstance();
    return result != 0 ? result : exitCode;
}
