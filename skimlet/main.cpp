#include "skimlet/app/SkimletApp.h"
#include "skimlet/app/SkmvMainFrame.h"

#include "platform/qtmessagebox/QtMessageBox.h"

#include <QApplication>

using namespace talvane::skimlet;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Talvane");
    QApplication::setApplicationName("Skimlet Application");
    QApplication::setApplicationDisplayName(kAppTitle);
    QApplication::setQuitOnLastWindowClosed(false);
    talvane::qtbox::InstallQtMessageBoxHandler(kAppTitle);

    const StartOptions options = ReadCommandLine(QApplication::arguments().mid(1));
    if (options.flags & (kStartRegister | kStartUnregister)) {
        const QString error = (options.flags & kStartRegister) ? RegisterFileType(QApplication::applicationFilePath())
                                                               : UnregisterFileType();
        if (!error.isEmpty())
            ShowMessageBox(error.toStdString(), kAppTitle, MB_OK | MB_ICONERROR);
        return error.isEmpty() ? 0 : 1;
    }

    QString why;
    const QString serverName = viewerServerName(&why);
    if (serverName.isEmpty())
        qWarning("skimlet: %s; running without commands from other programs", qPrintable(why));
    CSkimletApp skimlet(serverName);
    QObject::connect(&skimlet.manager(), &CSkimletDocManager::lastWindowClosed, &app, &QApplication::quit);
    switch (skimlet.InitInstance(options)) {
    case CSkimletApp::Start::handedOver:
        return 0;
    case CSkimletApp::Start::failed:
        return 1;
    case CSkimletApp::Start::run:
        break;
    }
    return app.exec();
}
