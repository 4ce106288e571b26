/*
 * Runs the application from start-up to exit: InitInstance reads settings and the command line,
 * loads the UI strings, starts the engine, creates the main frame and opens or creates the first
 * project, and ExitInstance takes this down again. Document work goes through m_documentHooks;
 * where a hook is not installed, the user or the start-up log is told instead. m_startupComplete
 * separates the two phases: until it is set, New skips its dialog and notices go to the log or
 * wait for the event loop. The recent-file list is kept in QSettings.
 */
#include "talvane/shell/QV2App.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/crash/CrashHandler.h"
#include "platform/andlow/Andlow.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "talvane/services/DataStatus.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/StartupLog.h"
#include "talvane/shell/DlgFileNew.h"
#include "talvane/shell/DlgStartLoad.h"
#include "talvane/shell/FilePrompts.h"
#include "talvane/shell/FrameDefinitions.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/shell/ShellBitmaps.h"
#include "talvane/shell/SplashWnd.h"
#include "talvane/uikit/IconBitmaps.h"
#include "talvane/workspace/ViewMainTab.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <filesystem>

using namespace talvane::shell;

namespace {

// The names the engine-family library is started with: it loads the BDL
// processor and the simulation engine by these names itself.
constexpr const char* kBDLKeyBinFileDefault = DefaultNames::kBDLKeyBinFile; // [files] BDLKeyBinFile

// How long the splash stays at most.
constexpr int kSplashDisplayMs = 2500;

// Where the recent-file list is kept.
constexpr const char* kSettingsOrganization = "Talvane";
constexpr const char* kRecentFileSection = "Recent File List";

constexpr const char* kNoDocumentNew = "New projects cannot be created yet: the project document is not built. No "
                                       "project was created.";

// A std::string must not be built from a null pointer, so a text that is not found becomes an
// empty string.
std::string uiString(int group, int index)
{
    const char* text = GetUIString(group, index);
    return text ? text : std::string();
}

std::string noDocumentOpen(const std::string& path)
{
    return "Projects cannot be opened yet: the project document is not built. \"" + path + "\" was not opened.";
}

// Compares the text only, ignoring case: "/jobs/Office.x" equals "/jobs/office.X", but a relative
// and an absolute path to one file do not match.
bool sameProjectPath(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
        QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

} // namespace

CQV2App::CQV2App(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(kProgramTitle);
    setApplicationDisplayName(kProgramTitle);
    // The default-constructed QSettings of the recent-file list find their store by the
    // organization and application names, so both must be set before that list is loaded or saved.
    setOrganizationName(kSettingsOrganization);
    // The main view's report tabs need the reporting engine loaded at
    // start-up; the 3-D view installs its own source once it is set up.
    talvane::workspace::SetMainTabConditionsSource([] {
        // Evaluated each time the source is asked, not here, so a reporting engine loaded later in
        // start-up is still seen.
        talvane::workspace::MainTabConditions conditions;
        const CQV2App* app = GetQV2App();
        conditions.hasReportingEngine = app && app->ReportingEngine();
        return conditions;
    });
}

CQV2App::~CQV2App() = default;

// Null when there is no application object or when it is of another class, so callers test the
// result.
CQV2App* GetQV2App() { return qobject_cast<CQV2App*>(QCoreApplication::instance()); }

// False means that start-up failed or that nothing is left to do. True does not promise a window:
// a failed engine and a server start also answer true, with no main frame and m_startupComplete
// still false.
bool CQV2App::InitInstance()
{
    m_startupComplete = false;
    m_engineReady = false;
    m_engineFailed = false;
    m_splashShown = false;
    m_newProjectKind = kNewProjectNone;
    m_wizardChoice = -1;

    // From here on a fault leaves ERRORLOG.TXT in the user's state folder
    // before the system ends the program. Without that folder the program
    // still runs; only the report is lost.
    if (!talvane::InstallCrashHandler(talvane::DefaultCrashReportFolder(), kCrashHandlerLocation))
        qWarning("No crash report: the folder for ERRORLOG.TXT cannot be written.");
    OpenStartupLog();

    // The order matters: the settings files are chosen before any value is read from them, and the
    // command line is parsed before the splash, which a server start must not show. The log is
    // already open because parsing may write to it.
    SelectINIFiles();
    CheckShippedSettings();
    ParseCommandLine();

    const std::string uiStringFile = GetStartupINIFile("files", "UIStringFile", DefaultNames::kUIStringFile);
    // Comes before everything that shows texts from the string table. The failure message is
    // written out here because that table is just what could not be loaded.
    if (!LoadUIStrings(uiStringFile)) {
        ShowMessageBox("Error initializing UI String Data.", "Initialization Error", mbox::kOk | mbox::kIconError);
        return false;
    }

    // The pictures of the splash, the navigation bar and the tool bar.
    RegisterShellBitmaps();
    if (!m_startedAsServer && GetStartupINIInt("preferences", "ShowSplash", 1) != 0) {
        // Shown while start-up goes on; it closes and deletes itself.
        auto* splash = new CQVSplashWnd(kSplashBitmapID, kSplashDisplayMs);
        // A splash that was not created will not close and delete itself, so it is deleted by hand
        // below and m_splash is left alone.
        m_splashShown = splash->Create();
        if (m_splashShown)
            m_splash = splash;
        else
            delete splash;
    }

    m_arrowLength = GetStartupINIInt("preferences", "ArrowLength", 20);
    m_arrowHeadLength = GetStartupINIInt("preferences", "ArrowHeadLength", 8);

    // The equipment icons the air-system diagrams load by number.
    talvane::RegisterIconBitmaps();

    // The result is kept until the settings problems have been shown. That way problems met while
    // reading the engine's paths appear in the same message, and they are shown even when the
    // engine fails.
    const bool engineStarted = StartEngine();
    ReportSettingsProblems();
    if (!engineStarted)
        return true; // no main window: the program ends, ExitInstance runs
    m_engineReady = true;
    LoadReportingRuleset();
    LoadTypeNamesAndStatusTexts();

    // Fixed once here; it decides both whether ProcessShellCommand opens or creates a project and
    // whether the start-up options run afterwards.
    m_commandLineHasFile = !m_commandLineFile.empty();
    if (m_startedAsServer) {
        StartupLog("Started with /Embedding or /Automation: this system offers no automation server; no window is "
                   "shown and the program ends.");
        return true;
    }
    if (m_unregister) {
        StartupLog("Started with /Unregister: this system keeps no registrations to remove; the program ends.");
        return false;
    }
    // Creates m_mainFrame, which the lines below use without testing. It runs while
    // m_startupComplete is still false, so a document that cannot be made or opened does not stop
    // start-up with a message box.
    if (!ProcessShellCommand())
        return false;

    m_startupComplete = true;
    talvane::SetCrashBaseLocation(kCrashRunLocation);
    LoadRecentFileList();
    m_mainFrame->showMaximized();
    m_mainFrame->setAcceptDrops(true);
    // The splash stays above the window shown after it (a display without a
    // window manager stacks windows in the order they are shown).
    if (m_splash)
        m_splash->raise();
    // The flag is cleared before the hook is called, so a request made during the call is not
    // lost.
    if (m_projectActivationPending) {
        m_projectActivationPending = false;
        if (m_documentHooks.activateProject)
            m_documentHooks.activateProject(m_mainFrame.get());
    }
    // Once the window is up, not from inside its painting: the start-up
    // options when no file was named. The frame is the timer's context, so a
    // frame gone before it fires takes the start-up options with it.
    if (!m_commandLineHasFile) {
        CMainFrame* frame = m_mainFrame.get();
        QTimer::singleShot(0, frame, [this, frame] {
            // The timer fires from the event loop, when ExitInstance may already have run; it
            // clears m_startupComplete and drops the frame.
            if (m_mainFrame.get() == frame && m_startupComplete)
                talvane::shell::RunStartupOptions(*this, frame);
        });
    }
    return true;
}

// Wraps the delivery of each event in a scope that names the receiver's class and its top window's
// class, so a crash report can tell where the program was. Events nest, and the scope lasts only
// for its own delivery.
bool CQV2App::notify(QObject* receiver, QEvent* event)
{
    // Passed on as it is: the class lookup below would dereference the null receiver.
    if (!receiver)
        return QApplication::notify(receiver, event);
    const char* window = nullptr;
    if (receiver->isWidgetType())
        if (const QWidget* top = static_cast<QWidget*>(receiver)->window())
            window = top->metaObject()->className();
    // The names are collected before delivery because the handler may delete the receiver. They
    // are static strings of the meta-objects and outlive it.
    const talvane::CrashLocationScope place(receiver->metaObject()->className(), window);
    return QApplication::notify(receiver, event);
}

void CQV2App::ReportSettingsProblems()
{
    const std::vector<std::string> problems = TakeSettingsProblems();
    if (problems.empty())
        return;
    std::string text = "Some of the program's settings were missing or damaged; the program starts with the values "
                       "of its installed layout in their place:\n";
    for (const std::string& problem : problems)
        text += "\n   " + problem;
    // Names the file where settings are kept: the user's own if there is one, otherwise the
    // program's.
    text += "\n\nSettings the program keeps are written to " +
        (talvane::common::GetUserINIFileName().empty() ? talvane::common::GetINIFileName()
                                                       : talvane::common::GetUserINIFileName()) +
        ".";
    ShowMessageBox(text, kProgramTitle, mbox::kOk | mbox::kIconWarning);
}

// Starts in two steps, the engine library and then the keyword tables, and succeeds only if both
// do. On failure the reason goes to the start-up log and m_engineFailed is set, from which
// ExitInstance makes exit code 1.
bool CQV2App::StartEngine()
{
    const std::string zef2Path = GetStartupINIFolder("paths", "ZEF2Path", DefaultNames::kZEF2Path);
    const std::string bdlKeyFile = GetINIString("files", "BDLKeyBinFile", kBDLKeyBinFileDefault, false);
    const std::string rdKeyFile = GetStartupINIFile("files", "RdBDLKeyBinFile", DefaultNames::kRdBDLKeyBinFile);

    m_engine = std::make_unique<CZEF2BaseClass>();
    m_engine->PutLanguage(0);
    std::string reason;
    bool started =
        m_engine->InitZEF2(zef2Path.c_str(), bdlKeyFile.c_str(), rdKeyFile.c_str(), DefaultNames::kParsekLibrary,
            DefaultNames::kSimulationLibrary, DefaultNames::kDataAccessIniName) != 0;
    if (!started) {
        // The library can report several errors; they are joined with single spaces into one line
        // for the log.
        for (const CZEF2BaseError& error : m_engine->GetErrorData())
            reason += (reason.empty() ? "" : " ") + error.GetMessage();
    } else if (const std::string keywordFile = KeywordTableFilePath();
               RDKEY_LoadKeywordFile(keywordFile.c_str()) != 1) {
        // The program reads the keyword tables the engine was started with.
        started = false;
        reason = "The keyword table file \"" + keywordFile + "\" could not be read: " + RDKEY_GetLastError();
    }
    if (started)
        return true;
    // The engine cannot run: the program ends without a window. The reason
    // goes where a person or a script can find it.
    m_engineFailed = true;
    // m_engine is not released here; ExitInstance does that, since it runs after this failure too.
    StartupLog("The engine-family library could not start, so the program ends: " +
        (reason.empty() ? std::string("no reason given.") : reason));
    return false;
}

void CQV2App::LoadReportingRuleset()
{
    const std::string rules = GetStartupINIFile("files", "ReportingRulesetFile", DefaultNames::kReportingRulesetFile);
    std::error_code ec;
    // The rule set is optional: without the file m_reportingEngine stays null, and the main tabs
    // are told there is no reporting engine. The error_code form keeps an unreadable path from
    // throwing during start-up.
    if (rules.empty() || !std::filesystem::is_regular_file(rules, ec))
        return;
    m_reportingEngine = std::make_unique<CZEF2BaseClass>();
    m_reportingEngine->PutLanguage(0);
    int one = 1;
    if (m_reportingEngine->Z2_RuleProcRead(rules.c_str(), 1, &one) == 0) {
        std::string reason;
        for (const CZEF2BaseError& error : m_reportingEngine->GetErrorData())
            reason += (reason.empty() ? "" : " ") + error.GetMessage();
        // A rule set that cannot be read is only logged; start-up goes on.
        StartupLog("The reporting rule set \"" + rules + "\" was not read: " + reason);
    }
    m_reportingEngine->SetReportGraphicsPath(
        GetStartupINIFolder("paths", "ReportGraphicsPath", DefaultNames::kReportGraphicsPath));
}

// Loads the component type names, the parent type names and the status texts. Each failure shows
// its own message and the next load still runs, so one bad file does not end the program. The UI
// strings must be loaded already, since the messages come from them.
void CQV2App::LoadTypeNamesAndStatusTexts()
{
    const std::string caption = uiString(4, 0);
    const std::string components = GetStartupINIFile("files", "BDLCompTypesFile", DefaultNames::kBDLCompTypesFile);
    if (!LoadComponentTypeNames(components.c_str(), true))
        ShowMessageBox(uiString(4, 7), caption, mbox::kOk | mbox::kIconInformation);
    const std::string parents = GetStartupINIFile("files", "BDLParentTypesFile", DefaultNames::kBDLParentTypesFile);
    if (!LoadComponentTypeNames(parents.c_str(), false))
        ShowMessageBox(uiString(4, 16), caption, mbox::kOk | mbox::kIconInformation);
    if (!LoadDataStatusTexts())
        ShowMessageBox(uiString(4, 8), caption, mbox::kOk | mbox::kIconInformation);
}

bool CQV2App::ProcessShellCommand()
{
    m_mainFrame = std::make_unique<CMainFrame>();
    // OnCreate answers 0 for success. On failure the frame is dropped at once, so later code that
    // tests m_mainFrame does not meet a half-made window.
    if (m_mainFrame->OnCreate() != 0) {
        StartupLog("The main window could not be created.");
        m_mainFrame.reset();
        return false;
    }
    if (!m_commandLineHasFile) {
        // The answer is ignored on purpose: the program may start without a project.
        NewDocument();
        return true;
    }
    // A failed open ends start-up only when an openDocument hook exists. Without one
    // OpenDocumentFile answers false in any case, and the window still comes up, followed by the
    // notice.
    if (!OpenDocumentFile(m_commandLineFile) && m_documentHooks.openDocument)
        return false;
    return true;
}

// Takes down what InitInstance built, also after a start-up that stopped half way; resetting an
// empty pointer does nothing. The flags are cleared as well, so a later InitInstance begins
// afresh.
int CQV2App::ExitInstance()
{
    for (const std::string& title : m_viewerTitles)
        if (m_viewerCloser)
            m_viewerCloser(title);
    m_viewerTitles.clear();
    // A splash still up when the program ends goes with it.
    delete m_splash.data();
    // The frame goes first, while both engines still exist, so nothing in its destruction meets a
    // released engine. The library is closed only after the engines are gone.
    m_mainFrame.reset();
    m_engine.reset();
    m_reportingEngine.reset();
    BDX_CloseCorvane();
    // Read before the flag is cleared on the next line.
    const int code = m_engineFailed ? 1 : 0;
    m_engineFailed = false;
    m_engineReady = false;
    m_startupComplete = false;
    return code;
}

int CQV2App::DoMessageBox(const std::string& text, unsigned type, unsigned helpId)
{
    unsigned flags = type;
    // A box without an icon gets the warning icon if its buttons are OK, OK/Cancel, Yes/No or
    // Yes/No/Cancel. A plain kYesNo becomes kYesNo with kIconWarning; kYesNo with kIconQuestion
    // stays as it is, and so do other button sets.
    if ((flags & mbox::kIconMask) == 0) {
        const unsigned buttons = flags & mbox::kButtonsMask;
        if (buttons == mbox::kOk || buttons == mbox::kOkCancel || buttons == mbox::kYesNo ||
            buttons == mbox::kYesNoCancel)
            flags |= mbox::kIconWarning;
    }
    std::string caption = kProgramTitle;
    if (caption.empty())
        caption = applicationName().toStdString();
    if (caption.empty())
        caption = applicationFilePath().toStdString();
    const unsigned previous = m_helpPromptContext;
    // Help id 5 gives 0x30005. The former value is put back after the answer, so a box opened
    // while another is showing does not leave the outer one with the wrong help context.
    m_helpPromptContext = 0x30000 + helpId;
    const int answer = ShowMessageBox(text, caption, flags);
    m_helpPromptContext = previous;
    return answer;
}

// True means that the command was handled here, even if the user then cancelled it; false leaves
// the id to the caller.
bool CQV2App::OnCommand(int id)
{
    switch (id) {
    case kIdFileNew:
        OnFileNew();
        return true;
    case kIdFileOpen:
        OnFileOpen();
        return true;
    default:
        return false;
    }
}

ProjectDocument* CQV2App::ActiveDocument() const
{
    // Null without a hook, and the hook itself may answer null, so each caller tests the result.
    return m_documentHooks.activeDocument ? m_documentHooks.activeDocument() : nullptr;
}

void CQV2App::OnFileNew()
{
    // The dialog is shown only after start-up and only while no kind has been chosen. A kind set
    // beforehand goes straight to NewDocument.
    if (m_startupComplete && m_newProjectKind == kNewProjectNone) {
        if (ProjectDocument* document = m_mainFrame ? ActiveDocument() : nullptr) {
            // A false answer stops the command before the dialog opens, leaving the current
            // project in place.
            if (!document->SaveModifiedPrompt(false))
                return;
            document->SetModifiedFlag(false);
        }
        CDlgFileNew dialog(m_mainFrame.get());
        if (dialog.DoModal() != reply::kOk) {
            m_newProjectKind = kNewProjectNone;
            return;
        }
        if (dialog.Choice() == CDlgFileNew::kBlankSlate) {
            m_newProjectKind = kNewProjectBlankSlate;
        } else {
            m_newProjectKind = kNewProjectWizard;
            m_wizardChoice = dialog.WizardChoice();
        }
    }
    // m_newProjectKind still holds the choice during this call and is reset only afterwards, so
    // the next New asks again.
    NewDocument();
    if (m_startupComplete)
        m_newProjectKind = kNewProjectNone;
}

bool CQV2App::NewDocument()
{
    // The hook's answer is passed on unchanged; the notices below are reached only without a hook.
    if (m_documentHooks.newDocument)
        return m_documentHooks.newDocument();
    if (m_startupComplete)
        ShowMessageBox(kNoDocumentNew, kProgramTitle, mbox::kOk | mbox::kIconInformation);
    else
        StartupLog("No project document yet: the program starts without a project.");
    return false;
}

void CQV2App::OnFileOpen()
{
    ProjectDocument* document = ActiveDocument();
    const std::string openPath = document ? document->GetPathName() : std::string();
    std::string path;
    const bool chosen = PromptForProjectFileName(
        path, QFileDialog::tr("Open"), kFileMustExist | kPathMustExist, true, nullptr, openPath, m_mainFrame.get());
    if (!chosen || path.empty()) {
        const short project = GlobalIDs().corvane.Project;
        // The user chose no file. If a project is loaded nothing happens; with none, New is
        // offered instead.
        if (BDX_GetNumObjects(project, 0, nullptr) <= 0) {
            // A program without a project falls back to New.
            m_newProjectKind = kNewProjectNone;
            // Deferred to the event loop, so the New dialog opens after this command has returned
            // rather than inside it.
            QTimer::singleShot(0, this, [this] { OnFileNew(); });
        }
        return;
    }
    OpenChosenProject(path);
}

bool CQV2App::OpenRecentFile(int index)
{
    // The index counts from 0 in m_recentFiles; one outside the list is refused without a message.
    if (index < 0 || index >= m_recentFiles.size())
        return false;
    const QString path = m_recentFiles[index];
    // A folder of that name does not count as a file either, so its entry is also removed and the
    // shorter list saved at once.
    if (!QFileInfo(path).isFile()) {
        ShowMessageBox(
            "The project " + path.toStdString() + " could not be found; it is taken off the recent-file list.",
            kProgramTitle, mbox::kOk | mbox::kIconWarning);
        m_recentFiles.removeAt(index);
        SaveRecentFileList();
        return false;
    }
    return OpenChosenProject(path.toStdString());
}

// Opening the project that is already open first asks whether to reload it. Either answer leads on
// to OpenDocumentFile; only Yes changes the open document beforehand.
bool CQV2App::OpenChosenProject(const std::string& path)
{
    ProjectDocument* document = ActiveDocument();
    if (document && sameProjectPath(document->GetPathName(), path)) {
        // The question is put together from up to three texts: the middle one is added only when
        // there are unsaved changes. The second button, No, is the default, so pressing Enter does
        // not discard work.
        std::string question = uiString(10, 138);
        if (document->IsModified())
            question += uiString(10, 139);
        question += uiString(10, 140);
        if (ShowMessageBox(question, kProgramTitle, mbox::kYesNo | mbox::kIconQuestion | mbox::kDefaultButton2) ==
            reply::kYes) {
            // After Yes the open document no longer carries the path about to be opened and no
            // longer counts as modified, so the file can be read again as if it were another
            // project.
            document->SetPathName("-reinitializing-", false);
            document->SetModifiedFlag(false);
        }
    }
    return OpenDocumentFile(path);
}

bool CQV2App::OpenDocumentFile(const std::string& path)
{
    if (m_documentHooks.openDocument)
        return m_documentHooks.openDocument(path);
    if (m_startupComplete) {
        ShowMessageBox(noDocumentOpen(path), kProgramTitle, mbox::kOk | mbox::kIconInformation);
    } else {
        // Named on the command line: said once the window is up.
        StartupLog(noDocumentOpen(path));
        // The path is captured by value, because the parameter is gone by the time the timer
        // fires.
        QTimer::singleShot(0, this,
            [path] { ShowMessageBox(noDocumentOpen(path), kProgramTitle, mbox::kOk | mbox::kIconInformation); });
    }
    return false;
}

void CQV2App::LoadRecentFileList()
{
    QSettings settings;
    settings.beginGroup(kRecentFileSection);
    m_recentFiles.clear();
    // Gaps close up: with only File1 and File3 stored, they land at positions 0 and 1, and the
    // next save numbers them 1 and 2.
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString file = settings.value(QString("File%1").arg(i)).toString();
        if (!file.isEmpty())
            m_recentFiles << file;
    }
}

void CQV2App::AddToRecentFileList(const QString& path)
{
    // Removing before prepending keeps a path from appearing twice: adding B to A, B, C gives B,
    // A, C. The match is exact, including case.
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentFileCount)
        m_recentFiles.removeLast();
    SaveRecentFileList();
}

void CQV2App::SaveRecentFileList()
{
    QSettings settings;
    settings.beginGroup(kRecentFileSection);
    settings.remove("");
    // Stored numbers start at 1, so entry 0 becomes File1, as LoadRecentFileList expects.
    for (int i = 0; i < m_recentFiles.size(); ++i)
        settings.setValue(QString("File%1").arg(i + 1), m_recentFiles[i]);
}

void CQV2App::ParseCommandLine()
{
    // The first argument that is not a switch names the file to open. Switches
    // start with '-', or with '/' as the shell's own words do; an absolute path
    // starts with '/' too, so only those words count as switches.
    static const QStringList shellSwitches = {
        "/embedding", "/automation", "/p", "/pt", "/dde", "/unregister", "/unregserver"};
    m_commandLineFile.clear();
    m_startedAsServer = false;
    m_unregister = false;
    // A command line set in m_commandLine replaces the real arguments. Entry 0 is skipped in both
    // cases, so such a list must also start with a program name.
    const QStringList args = m_commandLine.isEmpty() ? arguments() : m_commandLine;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Switches are compared in lower case, while the file name is taken from the untouched
        // argument.
        const QString word = arg.toLower();
        if (word == "/embedding" || word == "-embedding" || word == "/automation" || word == "-automation")
            m_startedAsServer = true;
        else if (word == "/unregister" || word == "/unregserver" || word == "-unregister" || word == "-unregserver")
            m_unregister = true;
        else if (word == "/p" || word == "/pt" || word == "/dde")
            StartupLog(arg.toStdString() + " is not offered on this system and is passed over.");
        // Any argument starting with '-' is passed over, known or not. Given "/P /home/a.x b.x",
        // the first is logged and skipped, /home/a.x is not a listed word and becomes the file,
        // and b.x is ignored because a file is already set.
        if (arg.startsWith('-') || shellSwitches.contains(word))
            continue;
        if (m_commandLineFile.empty())
            m_commandLineFile = arg.toStdString();
    }
}
