// The application object: the root of the program. It selects the settings,
// loads the UI strings, reads the program-wide preferences and shows the main
// frame; ExitInstance tears down what InitInstance built.
#pragma once

#include <QApplication>

#include <memory>
#include <string>

namespace talvane::shell {
inline constexpr const char* kProgramTitle = "Talvane";
// Where the crash report says its handler was armed.
inline constexpr const char* kCrashHandlerLocation = "CQV2App::InitInstance";
} // namespace talvane::shell

class CMainFrame;

class CQV2App : public QApplication
{
    Q_OBJECT
public:
    CQV2App(int& argc, char** argv);
    ~CQV2App() override;

    // Runs start-up: true to run the event loop, false to end the program.
    bool InitInstance();
    // Releases what start-up created; returns the process exit code.
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    bool StartupComplete() const { return m_startupComplete; }
    // The file named on the command line, or empty.
    const std::string& CommandLineFile() const { return m_commandLineFile; }
    int ArrowLength() const { return m_arrowLength; }
    int ArrowHeadLength() const { return m_arrowHeadLength; }

private:
    void ParseCommandLine();

    std::unique_ptr<CMainFrame> m_mainFrame;
    std::string m_commandLineFile;
    bool m_startupComplete = false;
    int m_arrowLength = 20;
    int m_arrowHeadLength = 8;
};

// The application object of the running program.
CQV2App* GetQV2App();
