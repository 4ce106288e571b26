#include "talvane/shell/QV2App.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/crash/CrashHandler.h"
#include "talvane/shell/MainFrame.h"
#include "uikit/IconBitmaps.h"

#include <QStringList>

CQV2App::CQV2App(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(talvane::shell::kProgramTitle);
    setApplicationDisplayName(talvane::shell::kProgramTitle);
}

CQV2App::~CQV2App() = default;

CQV2App* GetQV2App() { return qobject_cast<CQV2App*>(QCoreApplication::instance()); }

bool CQV2App::InitInstance()
{
    // From here on a fault leaves ERRORLOG.TXT in the user's state folder
    // before the system ends the program. Without that folder the program
    // still runs; only the report is lost.
    if (!talvane::InstallCrashHandler(talvane::DefaultCrashReportFolder(), talvane::shell::kCrashHandlerLocation))
        qWarning("No crash report: the folder for ERRORLOG.TXT cannot be written.");

    SelectINIFiles();
    ParseCommandLine();

    const std::string uiStringFile = GetINIString("files", "UIStringFile", DefaultNames::kUIStringFile, true);
    if (!LoadUIStrings(uiStringFile)) {
        ShowMessageBox("Error initializing UI String Data.", "Initialization Error", MB_OK | MB_ICONERROR);
        return false;
    }

    m_arrowLength = GetINIInt("preferences", "ArrowLength", 20);
    m_arrowHeadLength = GetINIInt("preferences", "ArrowHeadLength", 8);

    // The equipment icons the air-system diagrams load by number.
    talvane::RegisterIconBitmaps();

    m_mainFrame = std::make_unique<CMainFrame>();
    if (m_mainFrame->OnCreate() != 0)
        return false;
    m_startupComplete = true;
    m_mainFrame->showMaximized();
    return true;
}

int CQV2App::ExitInstance()
{
    m_mainFrame.reset();
    return 0;
}

void CQV2App::ParseCommandLine()
{
    // The first argument that is not a switch names the file to open. Switches
    // start with '-', or with '/' as the shell's own words do; an absolute path
    // starts with '/' too, so only those words count as switches.
    static const QStringList shellSwitches = {
        "/embedding", "/automation", "/p", "/pt", "/dde", "/unregister", "/unregserver"};
    const QStringList args = arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg.startsWith('-') || shellSwitches.contains(arg.toLower()))
            continue;
        m_commandLineFile = arg.toStdString();
        break;
    }
}
