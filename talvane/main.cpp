#include "platform/qtmessagebox/QtMessageBox.h"
#include "talvane/shell/QV2App.h"

int main(int argc, char** argv)
{
    CQV2App app(argc, argv);
    talvane::qtbox::InstallQtMessageBoxHandler(talvane::shell::kProgramTitle);
    if (!app.InitInstance())
        return app.ExitInstance();
    const int result = app.exec();
    const int exitCode = app.ExitInstance();
    return result != 0 ? result : exitCode;
}
