// The application object: the root of the program. It selects the settings,
// loads the UI strings, starts the engine-family library, loads the type
// names and data status texts, shows the main frame and owns the New and
// Open commands; ExitInstance tears down what InitInstance built.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class CQVSplashWnd;
class CZEF2BaseClass;

namespace talvane::shell {
inline constexpr const char* kProgramTitle = "Talvane";
// Where the crash report says its handler was armed.
inline constexpr const char* kCrashHandlerLocation = "CQV2App::InitInstance";
// What it says once start-up is over, outside the handling of any event.
inline constexpr const char* kCrashRunLocation = "CQV2App's event loop";

// Commands of the application object.
inline constexpr int kIdFileNew = 57600;
inline constexpr int kIdFileOpen = 57601;

// The number of entries of the recent-file list.
inline constexpr int kRecentFileCount = 10;

// What a new project is made from (the New command and the start-up options
// set it, the project document acts on it).
enum NewProjectKind { kNewProjectNone = 0, kNewProjectWizard = 1, kNewProjectBlankSlate = 2 };

// The open project as the application's commands see it.
class ProjectDocument
{
public:
    virtual ~ProjectDocument() = default;
    virtual std::string GetPathName() const = 0;
    // Sets the document's file; addToRecent puts it on the recent-file list.
    virtual void SetPathName(const std::string& path, bool addToRecent) = 0;
    virtual bool IsModified() const = 0;
    virtual void SetModifiedFlag(bool modified) = 0;
    // Asks to save unsaved changes: false when the user cancelled.
    virtual bool SaveModifiedPrompt(bool endingSession) = 0;
};

// How the application reaches the project document. Until the document
// exists these stay empty, and New and Open say that projects cannot be
// created or opened yet.
struct ProjectDocumentHooks
{
    std::function<ProjectDocument*()> activeDocument;
    // The new-document path; false when no document was made.
    std::function<bool()> newDocument;
    // Opens (or re-activates) the project file; false when it did not open.
    std::function<bool(const std::string& path)> openDocument;
    // Carries out what a project opened during start-up asked for, once the
    // main window is shown (its interface mode, its project tab, the
    // utility-rate check).
    std::function<void(CMainFrame* frame)> activateProject;
};
} // namespace talvane::shell

class CQV2App : public QApplication
{
    Q_OBJECT
public:
    CQV2App(int& argc, char** argv);
    ~CQV2App() override;

    // Runs start-up: true to run the event loop, false to end the program.
    // True without a main frame (the engine did not start, or the program
    // was started as an automation server) ends the program as well.
    bool InitInstance();
    // Releases what start-up created; returns the process exit code.
    int ExitInstance();
    // Every event is handled under the crash report's name of its receiver
    // and the receiver's window.
    bool notify(QObject* receiver, QEvent* event) override;

    // The program's message box: the program title as caption, an
    // exclamation icon for OK, OK/Cancel, Yes/No and Yes/No/Cancel boxes
    // that name no icon; the help context is 0x30000 + helpId while it shows.
    int DoMessageBox(const std::string& text, unsigned type, unsigned helpId);
    // The help context of the box being shown (0 when none).
    unsigned HelpPromptContext() const { return m_helpPromptContext; }

    // The commands of the application object; false for another command.
    bool OnCommand(int id);
    void OnFileNew();
    void OnFileOpen();
    // Opens a project file chosen elsewhere (the start-up options, a recent
    // project): false when it did not open.
    bool OpenProjectFile(const std::string& path) { return OpenDocumentFile(path); }

    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    CZEF2BaseClass* Engine() const { return m_engine.get(); }
    CZEF2BaseClass* ReportingEngine() const { return m_reportingEngine.get(); }
    bool EngineReady() const { return m_engineReady; }
    bool StartupComplete() const { return m_startupComplete; }
    // The command line start-up parses (the program's name first); the
    // process's arguments until one is given.
    void SetCommandLine(const QStringList& args) { m_commandLine = args; }
    // The file named on the command line, or empty.
    const std::string& CommandLineFile() const { return m_commandLineFile; }
    bool CommandLineHasFile() const { return m_commandLineHasFile; }
    // Started with /Embedding or /Automation.
    bool StartedAsServer() const { return m_startedAsServer; }
    bool SplashShown() const { return m_splashShown; }
    int ArrowLength() const { return m_arrowLength; }
    int ArrowHeadLength() const { return m_arrowHeadLength; }
    const QStringList& RecentFiles() const { return m_recentFiles; }
    void AddToRecentFileList(const QString& path);
    // File > recent file: opens entry index of the list as Open does; a file
    // that is gone is said so and taken off the list. False when nothing opened.
    bool OpenRecentFile(int index);

    int NewProjectKind() const { return m_newProjectKind; }
    void SetNewProjectKind(int kind) { m_newProjectKind = kind; }
    int WizardChoice() const { return m_wizardChoice; }
    void SetProjectActivationPending(bool pending) { m_projectActivationPending = pending; }
    int BDLInputUnitsType() const { return 0; }
    int BDLOutputUnitsType() const { return 0; }
    static constexpr int kProductCode = 0;

    void SetProjectDocumentHooks(talvane::shell::ProjectDocumentHooks hooks) { m_documentHooks = std::move(hooks); }
    talvane::shell::ProjectDocument* ActiveDocument() const;

    // The viewer windows the program started (by title), closed at exit.
    void RememberViewer(const std::string& title) { m_viewerTitles.push_back(title); }
    const std::vector<std::string>& Viewers() const { return m_viewerTitles; }
    using ViewerCloser = std::function<void(const std::string& title)>;
    void SetViewerCloser(ViewerCloser closer) { m_viewerCloser = std::move(closer); }

private:
    void ParseCommandLine();
    bool StartEngine();
    // Shows the settings problems start-up met (none: no box).
    void ReportSettingsProblems();
    void LoadReportingRuleset();
    void LoadTypeNamesAndStatusTexts();
    bool ProcessShellCommand();
    bool NewDocument();
    bool OpenDocumentFile(const std::string& path);
    void LoadRecentFileList();
    void SaveRecentFileList();
    // Opens a chosen project file; reopening the open project asks first.
    bool OpenChosenProject(const std::string& path);

    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<CZEF2BaseClass> m_engine;
    std::unique_ptr<CZEF2BaseClass> m_reportingEngine;
    talvane::shell::ProjectDocumentHooks m_documentHooks;
    std::vector<std::string> m_viewerTitles;
    ViewerCloser m_viewerCloser;
    QStringList m_recentFiles;
    QPointer<CQVSplashWnd> m_splash; // while it shows
    QStringList m_commandLine;
    std::string m_commandLineFile;
    bool m_commandLineHasFile = false;
    bool m_startedAsServer = false;
    bool m_unregister = false;
    bool m_splashShown = false;
    bool m_engineReady = false;
    bool m_engineFailed = false;
    bool m_startupComplete = false;
    bool m_projectActivationPending = false;
    int m_newProjectKind = talvane::shell::kNewProjectNone;
    int m_wizardChoice = -1;
    unsigned m_helpPromptContext = 0;
    int m_arrowLength = 20;
    int m_arrowHeadLength = 8;
};

// The application object of the running program.
CQV2App* GetQV2App();
