// The project document in the started program: new projects, saving with
// its failures, the save prompt, Save As, opening project files and BDL
// input files, the BDL read with its error action and read window, the
// application's project checks and the frame's save and tool commands.
// Message boxes, file dialogs and the dialogs are answered by handlers.
#include "talvane/shell/QV2Doc.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "modax/BdlWriter.h"
#include "modax/Modax32.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/OpenProject.h"
#include "talvane/services/RequiredData.h"
#include "talvane/shell/DlgBDLToProject.h"
#include "talvane/shell/DlgFileNew.h"
#include "talvane/shell/DlgStartLoad.h"
#include "talvane/shell/FilePrompts.h"
#include "talvane/shell/FrameCommands.h"
#include "talvane/shell/FrameDefinitions.h"
#include "talvane/shell/InputCheck.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/shell/SimulationCommands.h"
#include "talvane/shell/ToolCommands.h"
#include "talvane/tests/StartupFixture.h"
#include "talvane/uikit/WindowMessage.h"
#include "talvane/workspace/TreeViewProject.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace talvane::shell;
using talvane::testing::readFile;

namespace {

std::string ui(int group, int index)
{
    const char* text = GetUIString(group, index);
    return text ? text : "";
}

int projectInt(long id, int fallback = -99)
{
    int value = fallback;
    BDX_SetDataInteger(id, &value, 0, -1, -1, nullptr, 0);
    return value;
}

std::string projectText(long id)
{
    std::string value;
    BDX_SetDataString(id, &value, 1, 0, -1, -1, 0, 0, 0, nullptr);
    return value;
}

int projectCount() { return BDX_GetNumObjects(GlobalIDs().corvane.Project, 0, nullptr); }

// The smallest input the processor reads without an error, and one with an
// error in it.
const std::string kInput =
    "INPUT LOADS ..\nRUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..\n"
    "\"F1\" = FLOOR ..\n\"S1\" = SPACE AREA = 100 HEIGHT = 10 ..\nEND ..\nCOMPUTE LOADS ..\nSTOP ..\n";
const std::string kBadInput =
    "INPUT LOADS ..\nRUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..\n"
    "\"F1\" = FLOOR ..\n\"S1\" = SPACE AREA = 100 HEIGHT = 10 ..\nNOT-A-COMMAND X = 1 ..\nEND ..\n"
    "COMPUTE LOADS ..\nSTOP ..\n";

// Window messages posted to an object, by number.
class MessageRecorder : public QObject
{
public:
    explicit MessageRecorder(QObject* watched) { watched->installEventFilter(this); }
    std::vector<unsigned> messages;
    std::vector<qintptr> lParams;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (const talvane::WindowMessage* m = talvane::WindowMessage::from(event)) {
            messages.push_back(m->message());
            lParams.push_back(m->lParam());
        }
        return false;
    }
};

// A read window of the tests: it counts what the reader reports.
struct FakeReadWindow : BDLReadWindow
{
    static inline int errors = 0;
    static inline int warnings = 0;
    static inline int components = 0;
    static inline std::vector<int> pauses;
    static inline int hides = 0;
    static inline bool details = true;
    // Runs at the read's start, as the real window's events would.
    static inline std::function<void()> atStart;
    static int callback(int type, int, int, int)
    {
        if (type == 1 && atStart)
            atStart();
        if (type == 2)
            ++components;
        return 0;
    }
    int (*Callback())(int, int, int, int) override { return &callback; }
    int ErrorCount() const override { return errors; }
    int WarningCount() const override { return warnings; }
    int ComponentCount() const override { return components; }
    bool ShowsDetails() const override { return details; }
    void Pause(int seconds) override { pauses.push_back(seconds); }
    void Hide() override { ++hides; }
};

} // namespace

class ProjectDocumentTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newDocumentDuringStartupMakesNoProject();
    void firstDocumentIsTheProjectTheFeaturesSee();
    void newBlankProjectIsSavedAsItsThreeFiles();
    void wizardProjectIsLeftToTheWizard();
    void pathNamesIgnoreBDLInputAndKeepTheLog();
    void failedSaveKeepsThePreviousFiles_data();
    void failedSaveKeepsThePreviousFiles();
    void savePromptAnswers();
    void saveAsWithAndWithoutRenaming();
    void bdlInputWithItsProjectCancelledBringsUpOpenAgain();
    void bdlInputWithoutProjectGoesToTheDialog();
    void bdlDialogBrowsesFromTheFieldsFile();
    void versionFiveProjectIsSavedAsVersionSeventeen();
    void interfaceModeRepairAndWizardPasses();
    void eemRunsAreLinkedInPairs();
    void olderProjectsOwnGlassDataIsPointedOut_data();
    void olderProjectsOwnGlassDataIsPointedOut();
    void missingFilesTheProjectNeedsAreNamed();
    void openWithoutRefreshLeavesTheFrame();
    void projectWithoutItsInputOpensNothing();
    void projectHeldByAnotherInstanceOpensReadOnlyOrNotAtAll();
    void projectInAReadOnlyFolderOpensReadOnly();
    void readErrorsAndTheErrorAction_data();
    void readErrorsAndTheErrorAction();
    void readWindowWaitsAndLog();
    void applicationProjectChecks();
    void commandLineProjectIsActivatedAfterTheWindowShows();
    void saveAndToolCommandsOfTheFrame();
    void officeFromItsBDLInputSavedAndReopened();
    void parametricRunsTravelWithTheProject();
    void checkNamesWhatTheRunWouldRefuse();
    void kyVisSettingsAreDefaultedEditedAndSaved();

private:
    bool start(QStringList args = {"talvane"})
    {
        folder().Use();
        ResetFrameDefinitions();
        ResetGlobalIDs();
        GetQV2App()->SetCommandLine(args);
        document = std::make_unique<CQV2Doc>();
        document->InstallHooks(GetQV2App());
        if (!GetQV2App()->InitInstance())
            return false;
        // The start-up options (shown once the window is up without a file)
        // choose an existing project, whose prompt is cancelled; the New it
        // turns into is cancelled as well.
        CDlgStartLoad::SetModalHandler([](CDlgStartLoad& dialog) {
            dialog.SelectOption(CDlgStartLoad::kIdSelectExisting);
            return reply::kOk;
        });
        for (int round = 0; round < 4; ++round)
            QCoreApplication::processEvents();
        CDlgStartLoad::SetModalHandler({});
        shown.clear();
        dialogs.clear();
        return true;
    }
    // A new blank project made through the New command.
    void newBlankProject()
    {
        GetQV2App()->SetNewProjectKind(kNewProjectBlankSlate);
        GetQV2App()->OnFileNew();
    }
    std::string projects() const { return folder().Dir().folder() + "Projects/"; }
    // Writes a project (and its input) into the projects folder.
    std::string writeProject(const std::string& name, const std::string& projectText, const std::string& input)
    {
        folder().Dir().write("Projects/" + name + "/" + name + ".inp", input);
        return folder().Dir().write("Projects/" + name + "/" + name + ".qv2", projectText);
    }
    // The errors of the last read, for a failure's message.
    std::string readErrors(std::string project = {}) const
    {
        std::string text;
        for (const BDLErrorStore& e : document->BDLErrors())
            text += e.message + "\n";
        // And the error lines of the processor's listing.
        std::ifstream listing(
            BDLListingPath(WithExtension(project.empty() ? document->GetPathName() : project, ".inp")));
        for (std::string line; std::getline(listing, line);)
            if (line.find("ERROR") != std::string::npos)
                text += line + "\n";
        return text;
    }
    bool shownWith(const std::string& part) const
    {
        return std::any_of(shown.begin(), shown.end(),
            [&](const MessageBoxRequest& r) { return r.text.find(part) != std::string::npos; });
    }

    // A fresh program folder for each test (its settings change in some).
    std::unique_ptr<talvane::testing::StartupFolder> folderOfTest;
    talvane::testing::StartupFolder& folder() const { return *folderOfTest; }
    std::unique_ptr<CQV2Doc> document;
    std::vector<MessageBoxRequest> shown;
    std::unique_ptr<talvane::common::ScopedMessageBoxHandler> answer;
    std::function<int(const MessageBoxRequest&)> answerWith;
    std::vector<FileDialogRequest> dialogs;
    std::function<std::optional<QString>(const FileDialogRequest&)> chooseFile;
};

void ProjectDocumentTest::init()
{
    folderOfTest = std::make_unique<talvane::testing::StartupFolder>();
    // Reads are quiet unless a test asks for the read window.
    folderOfTest->Set("preferences/ShowBDLReadProgress", "0");
    shown.clear();
    dialogs.clear();
    answerWith = [](const MessageBoxRequest&) { return reply::kOk; };
    chooseFile = [](const FileDialogRequest&) { return std::nullopt; };
    answer = std::make_unique<talvane::common::ScopedMessageBoxHandler>([this](const MessageBoxRequest& r) {
        shown.push_back(r);
        return answerWith(r);
    });
    SetFileDialogHandler([this](const FileDialogRequest& r) {
        dialogs.push_back(r);
        return chooseFile(r);
    });
    FakeReadWindow::errors = FakeReadWindow::warnings = FakeReadWindow::components = FakeReadWindow::hides = 0;
    FakeReadWindow::pauses.clear();
    FakeReadWindow::details = true;
    FakeReadWindow::atStart = {};
    // New (posted after a cancelled Open without a project) is cancelled.
    CDlgFileNew::SetModalHandler([](CDlgFileNew&) { return reply::kCancel; });
}

void ProjectDocumentTest::cleanup()
{
    // What the test left posted runs with its handlers still in place.
    QCoreApplication::processEvents();
    GetQV2App()->ExitInstance();
    GetQV2App()->SetProjectDocumentHooks({});
    document.reset();
    CDlgFileNew::SetModalHandler({});
    CDlgBDLToProject::SetModalHandler({});
    CQV2Doc::SetSymbolFixer({});
    SetBDLReadWindowFactory({});
    SetBDLErrorQuestion({});
    SetFileDialogHandler({});
    answer.reset();
    talvane::common::OverrideProgramPath({});
    folderOfTest.reset();
}

void ProjectDocumentTest::newDocumentDuringStartupMakesNoProject()
{
    QVERIFY(start());
    QCOMPARE(projectCount(), 0);
    QVERIFY(document->GetPathName().empty());
    QVERIFY(!document->IsModified());
    QVERIFY(shown.empty());
}

void ProjectDocumentTest::firstDocumentIsTheProjectTheFeaturesSee()
{
    {
        CQV2Doc first;
        QCOMPARE(CurrentProject(), static_cast<OpenProject*>(&first));
        first.SetWaterSideDiagramRebuild(true);
        QVERIFY(CurrentProject()->WaterSideDiagramRebuild());
        {
            CQV2Doc second;
            QCOMPARE(CurrentProject(), static_cast<OpenProject*>(&first));
        }
        QCOMPARE(CurrentProject(), static_cast<OpenProject*>(&first));
    }
    QVERIFY(!CurrentProject());
}

void ProjectDocumentTest::newBlankProjectIsSavedAsItsThreeFiles()
{
    QVERIFY(start());
    newBlankProject();
    QCOMPARE(projectCount(), 1);
    const CorvaneIDs& ids = GlobalIDs().corvane;
    QCOMPARE(projectInt(ids.Project_InterfaceMode), 1);
    QCOMPARE(projectInt(ids.Project_AllowWizard), 0);
    QCOMPARE(QString::fromStdString(projectText(ids.Project_LibraryFile)), QString(kDefaultLibraryFile));
    const std::string path = projects() + "Project 1/Project 1.qv2";
    QCOMPARE(QString::fromStdString(document->GetPathName()), QString::fromStdString(path));
    // Nobody changed it yet: closing asks nothing.
    QVERIFY(!document->IsModified());
    QVERIFY(document->SaveModifiedPrompt(false));
    QVERIFY(BDLDataValid());
    QVERIFY2(shown.empty(), shown.empty() ? "" : shown[0].text.c_str());

    // Save: the file does not exist yet, so the file prompt names it.
    chooseFile = [&](const FileDialogRequest& r) -> std::optional<QString> {
        [&] { QVERIFY(!r.open); }();
        return QString::fromStdString(projects() + "Test/Test.qv2");
    };
    GetQV2App()->MainFrame()->Command(cmd::kFileSave)->trigger();
    QCOMPARE(dialogs.size(), std::size_t(1));
    QVERIFY2(shown.empty(), shown.empty() ? "" : shown[0].text.c_str());
    const std::string test = projects() + "Test/Test";
    QCOMPARE(document->LastSaveFiles(), (std::vector<std::string>{test + ".qv2", test + ".qvl", test + ".inp"}));
    for (const char* ext : {".qv2", ".qvl", ".inp"})
        QVERIFY2(fs::exists(test + ext), ext);
    QVERIFY(!fs::exists(test + ".prd"));
    QVERIFY(readFile(test + ".qv2").starts_with("TALVANE-PROJECT 17\n"));
    QCOMPARE(QString::fromStdString(document->GetPathName()), QString::fromStdString(test + ".qv2"));
    QVERIFY(!document->IsModified());
    // Nothing is left of the staging; the open project's lock is beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& f : fs::directory_iterator(projects() + "Test"))
        ++files;
    QCOMPARE(files, 4);
    QVERIFY(fs::exists(test + ".qv2.lock"));

    // The next Save writes in place without asking.
    document->SetModifiedFlag(true);
    GetQV2App()->MainFrame()->Command(cmd::kFileSave)->trigger();
    QCOMPARE(dialogs.size(), std::size_t(1));
    QVERIFY(!document->IsModified());
}

void ProjectDocumentTest::wizardProjectIsLeftToTheWizard()
{
    QVERIFY(start());
    MessageRecorder posted(GetQV2App()->MainFrame());
    GetQV2App()->SetNewProjectKind(kNewProjectWizard);
    GetQV2App()->OnFileNew();
    QCoreApplication::processEvents();
    QCOMPARE(projectCount(), 0);
    QVERIFY(
        std::find(posted.messages.begin(), posted.messages.end(), kMsgStartNewWizardProject) != posted.messages.end());
    QCOMPARE(GetQV2App()->NewProjectKind(), 0);
}

void ProjectDocumentTest::pathNamesIgnoreBDLInputAndKeepTheLog()
{
    CQV2Doc doc;
    doc.SetPathName("/p/a.qv2", false);
    QCOMPARE(QString::fromStdString(doc.LogPath()), QString("/p/a.qvl"));
    doc.SetPathName("/p/b.INP", false);
    QCOMPARE(QString::fromStdString(doc.GetPathName()), QString("/p/a.qv2"));
    doc.SetPathName("a.qv", false);
    QCOMPARE(QString::fromStdString(doc.GetPathName()), QString("a.qv"));
    QVERIFY(doc.LogPath().empty());
}

void ProjectDocumentTest::failedSaveKeepsThePreviousFiles_data()
{
    QTest::addColumn<QString>("blocked");
    // A folder in the place a file must go: the write cannot take its place.
    QTest::newRow("project file") << ".qv2";
    QTest::newRow("BDL input staging") << ".inp.talvane-saving";
    QTest::newRow("log staging") << ".qvl.talvane-saving";
}

void ProjectDocumentTest::failedSaveKeepsThePreviousFiles()
{
    QFETCH(QString, blocked);
    QVERIFY(start());
    newBlankProject();
    const std::string path = projects() + "Kept/Kept.qv2";
    QVERIFY(document->SaveProject(path, true));
    document->SetPathName(path, false);
    const std::string oldProject = readFile(path);
    const std::string oldInput = readFile(projects() + "Kept/Kept.inp");
    const std::string oldLog = readFile(projects() + "Kept/Kept.qvl");
    // Something new to save.
    const std::string changed = "changed";
    QVERIFY(BDX_SetBDData(GlobalIDs().corvane.Project_RunDate, 3, &changed, 0, -1, 7, 0, 1, nullptr) > 0);
    document->SetModifiedFlag(true);

    const std::string target = projects() + "Kept/Kept" + blocked.toStdString();
    if (blocked == ".qv2")
        fs::remove(target);
    fs::create_directories(target + (blocked == ".qv2" ? "" : "/x"));
    shown.clear();
    answerWith = [](const MessageBoxRequest& r) {
        return (r.flags & mbox::kButtonsMask) == mbox::kYesNoCancel ? reply::kYes : reply::kOk;
    };
    // The prompt's Yes runs the save; its failure keeps the caller from going on.
    QVERIFY(!document->SaveModifiedPrompt(false));
    QVERIFY(document->IsModified());
    QVERIFY(shownWith("The project was not saved"));
    QVERIFY(!document->LastSaveFailure().reason.empty());
    if (blocked != ".qv2")
        QCOMPARE(readFile(path), oldProject);
    QCOMPARE(readFile(projects() + "Kept/Kept.inp"), oldInput);
    QCOMPARE(readFile(projects() + "Kept/Kept.qvl"), oldLog);
    // New gives up as well: the project stays.
    int newDialogs = 0;
    CDlgFileNew::SetModalHandler([&](CDlgFileNew&) {
        ++newDialogs;
        return reply::kOk;
    });
    GetQV2App()->OnFileNew();
    QCOMPARE(newDialogs, 0);
    QCOMPARE(QString::fromStdString(document->GetPathName()), QString::fromStdString(path));
}

void ProjectDocumentTest::savePromptAnswers()
{
    QVERIFY(start());
    newBlankProject();
    document->SetModifiedFlag(true);
    const std::string path = document->GetPathName();
    // No: unsaved and go on.
    answerWith = [](const MessageBoxRequest&) { return reply::kNo; };
    QVERIFY(document->SaveModifiedPrompt(false));
    QVERIFY(document->IsModified());
    QVERIFY(!fs::exists(path));
    QCOMPARE(shown.back().flags & mbox::kButtonsMask, mbox::kYesNoCancel);
    // Cancel: do not go on.
    answerWith = [](const MessageBoxRequest&) { return reply::kCancel; };
    QVERIFY(!document->SaveModifiedPrompt(false));
    // The project wording: OK and Cancel with the UI strings.
    QVERIFY(!document->SaveModifiedPrompt(true));
    QCOMPARE(
        QString::fromStdString(shown.back().text), QString::fromStdString(ui(12, 18) + path + ui(12, 19) + ui(12, 20)));
    QCOMPARE(shown.back().flags & mbox::kButtonsMask, mbox::kOkCancel);
    // Not modified: nothing asked.
    document->SetModifiedFlag(false);
    shown.clear();
    QVERIFY(document->SaveModifiedPrompt(false));
    QVERIFY(shown.empty());
}

void ProjectDocumentTest::saveAsWithAndWithoutRenaming()
{
    QVERIFY(start());
    newBlankProject();
    // The file prompt is the one question; a name beside the open project
    // goes into a folder of its own, and the project, title and tree take it.
    chooseFile = [&](const FileDialogRequest&) { return QString::fromStdString(projects() + "Project 1/walkref.qv2"); };
    shown.clear();
    GetQV2App()->MainFrame()->Command(cmd::kFileSaveAs)->trigger();
    QCOMPARE(dialogs.size(), std::size_t(1));
    QVERIFY2(shown.empty(), shown.empty() ? "" : shown[0].text.c_str());
    const std::string walkref = projects() + "walkref/walkref.qv2";
    QCOMPARE(QString::fromStdString(document->GetPathName()), QString::fromStdString(walkref));
    QVERIFY(fs::exists(projects() + "walkref/walkref.inp"));
    QVERIFY(!fs::exists(projects() + "Project 1/walkref.qv2"));
    QCOMPARE(QString::fromStdString(projectText(GlobalIDs().corvane.Project_Name)), QString("walkref"));
    QCOMPARE(GetQV2App()->MainFrame()->windowTitle(), QString("walkref.qv2 - Talvane"));
    CTreeViewProject* tree = GetQV2App()->MainFrame()->ProjectTree();
    QVERIFY(tree && tree->topLevelItemCount() > 0);
    QVERIFY2(tree->topLevelItem(0)->text(0).contains("'walkref'"), qPrintable(tree->topLevelItem(0)->text(0)));
    // A name in the projects folder itself gets its folder too.
    chooseFile = [&](const FileDialogRequest&) { return QString::fromStdString(projects() + "A.qv2"); };
    GetQV2App()->MainFrame()->Command(cmd::kFileSaveAs)->trigger();
    QCOMPARE(QString::fromStdString(document->GetPathName()), QString::fromStdString(projects() + "A/A.qv2"));
    QCOMPARE(QString::fromStdString(projectText(GlobalIDs().corvane.Project_Name)), QString("A"));
    // Without renaming (the views' Save As) the project keeps its name; a
    // folder of the user's choice stays as chosen.
    chooseFile = [&](const FileDialogRequest&) { return QString::fromStdString(projects() + "B/B.qv2"); };
    QVERIFY(SaveProjectAs(*GetQV2App()->MainFrame(), false));
    QCOMPARE(QString::fromStdString(projectText(GlobalIDs().corvane.Project_Name)), QString("A"));
    QCOMPARE(QString::fromStdString(document->GetPathName()), QString::fromStdString(projects() + "B/B.qv2"));
    // Cancelled: nothing changes.
    chooseFile = [](const FileDialogRequest&) { return std::nullopt; };
    QVERIFY(!SaveProjectAs(*GetQV2App()->MainFrame(), false));
    QCOMPARE(QString::fromStdString(document->GetPathName()), QString::fromStdString(projects() + "B/B.qv2"));
}

void ProjectDocumentTest::bdlInputWithItsProjectCancelledBringsUpOpenAgain()
{
    QVERIFY(start());
    const std::string input = folder().Dir().write("elsewhere/a.inp", kInput);
    folder().Dir().write("elsewhere/a.qv2", "");
    int bdlDialogs = 0;
    CDlgBDLToProject::SetModalHandler([&](CDlgBDLToProject&) {
        ++bdlDialogs;
        return reply::kOk;
    });
    answerWith = [](const MessageBoxRequest&) { return reply::kCancel; };
    QCOMPARE(document->OpenProject(input, true, true, 0, true, true, -1, -1), 0);
    QCOMPARE(bdlDialogs, 0);
    QVERIFY(shownWith("A corresponding project file already exists for this BDL input."));
    QCOMPARE(QString::fromStdString(document->GetPathName()), QString(kUntitledPath));
    QVERIFY(dialogs.empty());
    QCoreApplication::processEvents();
    QCOMPARE(dialogs.size(), std::size_t(1)); // File Open again
    QVERIFY(dialogs[0].open);
}

void ProjectDocumentTest::bdlInputWithoutProjectGoesToTheDialog()
{
    QVERIFY(start());
    const std::string input = folder().Dir().write("elsewhere/b.INP", kInput);
    std::string proposed;
    CDlgBDLToProject::SetModalHandler([&](CDlgBDLToProject& dialog) {
        proposed = dialog.Field(BDLToProjectForm::kNameField)->text().toStdString();
        dialog.OnCancel();
        return reply::kCancel;
    });
    QCOMPARE(document->OpenProject(input, true, true, 0, true, true, -1, -1), 0);
    QVERIFY(shown.empty()); // no question before the dialog
    QCOMPARE(QString::fromStdString(proposed), QString("b"));
    QVERIFY(!fs::exists(projects() + "b"));
}

void ProjectDocumentTest::bdlDialogBrowsesFromTheFieldsFile()
{
    QVERIFY(start());
    const std::string input = folder().Dir().write("elsewhere/b.INP", kInput);
    const std::string weather = folder().Dir().write("elsewhere/Boston.bin", "w");
    CDlgBDLToProject dialog(nullptr, input);
    // The new project's own folder is not there yet: the browse starts in the
    // projects folder with the file's name.
    dialog.OnBrowse(1045);
    // A full weather path starts the browse at that file, not behind the
    // weather folder.
    dialog.Field(BDLToProjectForm::kWeatherField)->setText(QString::fromStdString(weather));
    dialog.OnBrowse(1046);
    QCOMPARE(dialogs.size(), std::size_t(2));
    QCOMPARE(dialogs[0].directory, QString::fromStdString(dialog.Form().folders().projects + "b.qv2"));
    QCOMPARE(dialogs[1].directory, QString::fromStdString(weather));
    // The shipped EnergyPlus weather files are offered beside packed ones.
    QVERIFY(!dialogs[1].filters.isEmpty());
    QVERIFY(dialogs[1].filters[0].contains("*.epw"));
    QVERIFY(dialogs[1].filters[0].contains("*.bin"));
}

void ProjectDocumentTest::versionFiveProjectIsSavedAsVersionSeventeen()
{
    QVERIFY(start());
    const std::string path = writeProject("Old",
        "TALVANE-PROJECT 5\n"
        "OBJECT Project \"Old\"\n"
        "InterfaceMode 7 1\n"
        "AllowWizard 7 0\n"
        "END\n"
        "OBJECT Wizard \"Old wizard\"\n"
        "ScreenID 7 12\n"
        "WizardType 7 3\n"
        "END\n"
        "END-OF-FILE 2\n",
        kInput);
    QCOMPARE(document->OpenProject(path, true, true, 0, true, true, -1, -1), 1);
    const CorvaneIDs& ids = GlobalIDs().corvane;
    QCOMPARE(projectInt(ids.MainWiz_WizardType), 3);
    QCOMPARE(projectInt(ids.Project_CorvaneVersion), kProjectFileVersion);
    QVERIFY(document->SaveProject(path, true));
    QVERIFY(readFile(path).starts_with("TALVANE-PROJECT 17\n"));
    QVERIFY(readFile(path).find("CorvaneVersion 7 17") != std::string::npos);
}

void ProjectDocumentTest::interfaceModeRepairAndWizardPasses()
{
    QVERIFY(start());
    const std::string path = writeProject(
        "Mode", "TALVANE-PROJECT 17\nOBJECT Project \"Mode\"\nInterfaceMode 7 1\nEND\nEND-OF-FILE 1\n", kInput);
    int fixes = 0;
    CQV2Doc::SetSymbolFixer([&] { return ++fixes; }); // never settles
    QCOMPARE(document->OpenProject(path, true, true, 0, true, true, -1, -1), 1);
    const CorvaneIDs& ids = GlobalIDs().corvane;
    QCOMPARE(projectInt(ids.Project_InterfaceMode), 1);
    QCOMPARE(projectInt(ids.Project_AllowWizard), 0); // no MainWiz
    QCOMPARE(BDX_GetBDDataStatus(ids.Project_AllowWizard, -1, 0, nullptr), 7);
    QVERIFY(document->IsModified());
    QCOMPARE(document->WizardPasses(), kMaxWizardPasses);
    QCOMPARE(fixes, kMaxWizardPasses);
    // Both set: nothing stored, not modified; one pass when nothing is fixed.
    document->SaveProject(path, true);
    CQV2Doc::SetSymbolFixer([] { return 0; });
    QCOMPARE(document->OpenProject(path, true, true, 0, true, true, -1, -1), 1);
    QVERIFY(!document->IsModified());
    QCOMPARE(document->WizardPasses(), 1);
}

void ProjectDocumentTest::eemRunsAreLinkedInPairs()
{
    QVERIFY(start());
    std::string text = "TALVANE-PROJECT 17\nOBJECT Project \"Runs\"\nInterfaceMode 7 1\nAllowWizard 7 0\nEND\n";
    for (const char* run : {"A", "B", "C"})
        text += std::string("OBJECT EEMRun \"") + run + "\"\nEND\n";
    text += "OBJECT EEMRun2 \"Old\"\nMainRun 7 \"A\"\nEND\nEND-OF-FILE 5\n";
    const std::string path = writeProject("Runs", text, kInput);
    const CorvaneIDs& ids = GlobalIDs().corvane;
    const auto linkedPairs = [&] {
        int pairs = 0;
        for (int i = 0; i < BDX_GetNumObjects(ids.EEMRun, 0, nullptr); ++i) {
            BDObject* second = nullptr;
            BDObject* back = nullptr;
            if (!BDX_SetDataObject(ids.EEMRun_SecondaryRun, &second, 0, i, 0, 0))
                continue;
            const int index = BDX_GetObjectIndex(ids.EEMRun2, second, 0);
            if (BDX_SetDataObject(ids.EEMRun2_MainRun, &back, 0, index, 0, 0) &&
                back == BDX_GetObject(ids.EEMRun, nullptr, i, 0, 0))
                ++pairs;
        }
        return pairs;
    };
    QCOMPARE(document->OpenProject(path, true, true, 0, true, true, -1, -1), 1);
    // Each of the three runs gets a second run of its own; the old one stays.
    QCOMPARE(int(BDX_GetNumObjects(ids.EEMRun2, 0, nullptr)), 4);
    QCOMPARE(linkedPairs(), 3);
    QVERIFY(shown.empty());
    // Saved and opened again: the links hold, and nothing more is made.
    QVERIFY(document->SaveProject(path, true));
    QCOMPARE(document->OpenProject(path, true, true, 0, true, true, -1, -1), 1);
    QCOMPARE(int(BDX_GetNumObjects(ids.EEMRun2, 0, nullptr)), 4);
    QCOMPARE(linkedPairs(), 3);
}

void ProjectDocumentTest::olderProjectsOwnGlassDataIsPointedOut_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("objects");
    QTest::addColumn<int>("whose"); // index of the text naming whose data, 0 for no message
    QTest::newRow("shell") << 3 << "OBJECT ShellWiz \"S\"\nGTCCategory 7 1\nWindowHeight 7 6\nEND\n" << 35;
    QTest::newRow("runs") << 3 << "OBJECT EEMRun \"R\"\nGTCCategory 7 2\nPercentGlass3 7 40\nEND\n" << 36;
    QTest::newRow("both") << 2
                          << "OBJECT ShellWiz \"S\"\nGTCCategory 7 1\nWinFrameWidth 7 0.1\nEND\n"
                             "OBJECT EEMRun \"R\"\nGTCCategory 7 2\nWinSillHeight 7 3\nEND\n"
                          << 37;
    QTest::newRow("glass not in use") << 3 << "OBJECT ShellWiz \"S\"\nGTCCategory 7 0\nWindowHeight 7 6\nEND\n" << 0;
    QTest::newRow("program defaults") << 3 << "OBJECT ShellWiz \"S\"\nGTCCategory 7 1\nWindowHeight 1 6\nEND\n" << 0;
    QTest::newRow("version 4") << 4 << "OBJECT ShellWiz \"S\"\nGTCCategory 7 1\nWindowHeight 7 6\nEND\n" << 0;
}

void ProjectDocumentTest::olderProjectsOwnGlassDataIsPointedOut()
{
    QFETCH(int, version);
    QFETCH(QString, objects);
    QFETCH(int, whose);
    QVERIFY(start());
    // Files before version 5 are read in version 5's layout; the version
    // the program checks is the one the project stores.
    const std::string path = writeProject("Glass",
        "TALVANE-PROJECT 5\nOBJECT Project \"Glass\"\nInterfaceMode 7 1\nAllowWizard 7 0\nCorvaneVersion 7 " +
            std::to_string(version) + "\nEND\n" + objects.toStdString() + "END-OF-FILE " +
            std::to_string(1 + objects.count("OBJECT ")) + "\n",
        kInput);
    const int opened = document->OpenProject(path, true, true, 0, true, true, -1, -1);
    QVERIFY2(opened == 1, shown.empty() ? "" : shown[0].text.c_str());
    if (whose == 0) {
        QVERIFY2(!shownWith(ui(12, 27)), shown.empty() ? "" : shown[0].text.c_str());
        return;
    }
    QCOMPARE(int(shown.size()), 1);
    QVERIFY(shown[0].text.starts_with(ui(12, 27) + ui(12, whose) + ui(12, 28) + ui(12, 29) + kProgramTitle));
    QVERIFY(shown[0].text.ends_with(ui(12, 34)));
}

void ProjectDocumentTest::missingFilesTheProjectNeedsAreNamed()
{
    QVERIFY(start());
    // A custom electric rate (no utility chosen) and the report file of
    // window glass in use are missing; the gas rate's utility is chosen, so
    // its file does not matter, and the door glass is not from a report.
    const std::string path = writeProject("Missing",
        "TALVANE-PROJECT 17\nOBJECT Project \"Missing\"\nInterfaceMode 7 1\nAllowWizard 7 0\nEND\n"
        "OBJECT MainWiz \"W\"\nElecUtility 7 0\nElecRate 7 \"rates/elec.txt\"\nGasUtility 7 2\n"
        "GasRate 7 \"rates/gas.txt\"\nEND\n"
        "OBJECT ShellWiz \"S\"\nGTCCategory 7 98\nGTC_WindowFile 7 \"glass/w1.txt\"\nDGTCCategory 7 3\n"
        "DGTC_WindowFile 7 \"glass/d1.txt\"\nEND\n"
        "END-OF-FILE 3\n",
        kInput);
    const int opened = document->OpenProject(path, true, true, 0, true, true, -1, -1);
    QVERIFY2(opened == 1, shown.empty() ? "" : shown.back().text.c_str());
    const auto has = [&](const std::string& part) {
        return std::count_if(shown.begin(), shown.end(),
            [&](const MessageBoxRequest& r) { return r.text.find(part) != std::string::npos; });
    };
    QCOMPARE(has("rates/elec.txt"), 1);
    QCOMPARE(has("Electric"), 1);
    QCOMPARE(has("rates/gas.txt"), 0);
    QCOMPARE(has(ui(10, 224)), 1);
    QCOMPARE(has("Window glass 1: glass/w1.txt"), 1);
    QCOMPARE(has("d1.txt"), 0);
    QCOMPARE(has(ui(10, 223)), 2);
}

void ProjectDocumentTest::openWithoutRefreshLeavesTheFrame()
{
    QVERIFY(start());
    const std::string path = writeProject("Quiet",
        "TALVANE-PROJECT 17\nOBJECT Project \"Quiet\"\nInterfaceMode 7 1\nAllowWizard 7 0\nActiveMode 7 0\n"
        "END\nEND-OF-FILE 1\n",
        kInput);
    CMainFrame* frame = GetQV2App()->MainFrame();
    frame->SetInterfaceMode(1, -1, true);
    QCOMPARE(InterfaceMode(), 1);
    QCOMPARE(document->OpenProject(path, false, true, 0, false, false, 1, 1), 1);
    QCOMPARE(InterfaceMode(), 1);
    QCOMPARE(document->OpenProject(path, true, true, 0, true, true, -1, -1), 1);
    QCOMPARE(InterfaceMode(), 0);
}

void ProjectDocumentTest::projectWithoutItsInputOpensNothing()
{
    QVERIFY(start());
    const std::string path = folder().Dir().write(
        "Projects/Lost/Lost.qv2", "TALVANE-PROJECT 17\nOBJECT Project \"Lost\"\nEND\nEND-OF-FILE 1\n");
    QVERIFY(!document->OnOpenDocument(path));
    QVERIFY(shownWith(projects() + "Lost/Lost.inp"));
    QVERIFY(!fs::exists(projects() + "Lost/Lost.inp"));
    QCOMPARE(projectCount(), 0);
    QVERIFY(document->GetPathName().empty());
}

void ProjectDocumentTest::projectHeldByAnotherInstanceOpensReadOnlyOrNotAtAll()
{
    QVERIFY(start());
    newBlankProject();
    const std::string path = projects() + "Held/Held.qv2";
    QVERIFY(document->DoSave(path, true));
    const std::string saved = readFile(path);
    QVERIFY(document->OnNewDocument()); // lets the project go
    QVERIFY(!fs::exists(path + ".lock"));

    // Another instance: a live process of this host (ended however the test
    // ends).
    struct Other
    {
        pid_t pid = -1;
        ~Other() { end(); }
        void end()
        {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                pid = -1;
            }
        }
    } holderProcess;
    holderProcess.pid = ::fork();
    if (holderProcess.pid == 0) {
        ::execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const pid_t other = holderProcess.pid;
    const std::string lock =
        "host=" + talvane::common::ProjectLock::HostName() + "\nprocess=" + std::to_string(other) + "\n";
    folder().Dir().write("Projects/Held/Held.qv2.lock", lock);
    const std::string holder = "process " + std::to_string(other) + " on " + talvane::common::ProjectLock::HostName();

    // Not at all.
    answerWith = [](const MessageBoxRequest& r) { return r.flags & mbox::kYesNo ? reply::kNo : reply::kOk; };
    QVERIFY(!document->OnOpenDocument(path));
    QVERIFY(shownWith("is open in another Talvane: " + holder + " holds it"));
    QVERIFY(document->GetPathName() != path);

    // Read-only: the title says so, Save asks for another name, and the
    // other's lock and files stay as they were.
    shown.clear();
    answerWith = [](const MessageBoxRequest& r) { return r.flags & mbox::kYesNo ? reply::kYes : reply::kOk; };
    QVERIFY2(document->OnOpenDocument(path), shown.empty() ? "" : shown.back().text.c_str());
    QVERIFY(document->IsReadOnly());
    QCOMPARE(GetQV2App()->MainFrame()->windowTitle(), QString("Held.qv2 [read-only] - Talvane"));
    document->SetModifiedFlag(true);
    GetQV2App()->MainFrame()->Command(cmd::kFileSave)->trigger();
    QCOMPARE(dialogs.size(), std::size_t(1));
    QCOMPARE(readFile(path), saved);
    QCOMPARE(readFile(path + ".lock"), lock);
    // Saving over it by name is refused while the other holds it.
    shown.clear();
    QVERIFY(!document->SaveProject(path, true));
    QVERIFY(shownWith("is open in another Talvane (" + holder + " holds it)"));

    // Save As makes it this instance's own project elsewhere.
    QVERIFY(document->DoSave(projects() + "Mine/Mine.qv2", true));
    QVERIFY(!document->IsReadOnly());
    QVERIFY(fs::exists(projects() + "Mine/Mine.qv2.lock"));
    QCOMPARE(GetQV2App()->MainFrame()->windowTitle(), QString("Mine.qv2 - Talvane"));
    QCOMPARE(readFile(path + ".lock"), lock);

    // Once the other has gone its lock is stale: the project opens as ours.
    holderProcess.end();
    shown.clear();
    document->SetModifiedFlag(false);
    QVERIFY(document->OnOpenDocument(path));
    QVERIFY(!document->IsReadOnly());
    QVERIFY(!shownWith("is open in another"));
    QCOMPARE(readFile(path + ".lock"),
        "host=" + talvane::common::ProjectLock::HostName() + "\nprocess=" + std::to_string(::getpid()) + "\n");
    QVERIFY(!fs::exists(projects() + "Mine/Mine.qv2.lock"));
}

void ProjectDocumentTest::projectInAReadOnlyFolderOpensReadOnly()
{
    QVERIFY(start());
    newBlankProject();
    const std::string path = projects() + "Shipped/Shipped.qv2";
    QVERIFY(document->DoSave(path, true));
    QVERIFY(document->OnNewDocument());
    const auto write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const auto names = [&] {
        std::set<std::string> files;
        for (const auto& entry : fs::directory_iterator(projects() + "Shipped"))
            files.insert(entry.path().filename().string());
        return files;
    };
    const std::set<std::string> before = names();
    fs::permissions(projects() + "Shipped", write, fs::perm_options::remove);
    QVERIFY(document->OnOpenDocument(path));
    fs::permissions(projects() + "Shipped", fs::perms::owner_write, fs::perm_options::add);
    // The processor's work files went elsewhere: the folder is as it was.
    QCOMPARE(names(), before);
    QVERIFY(BDX_GetNumObjects(GlobalIDs().corvane.Project, 0, nullptr) == 1);
    QVERIFY2(shownWith("cannot be written, so the project opens read-only"), readErrors().c_str());
    QVERIFY(document->IsReadOnly());
    QVERIFY(!document->Lock().Held());
    QCOMPARE(GetQV2App()->MainFrame()->windowTitle(), QString("Shipped.qv2 [read-only] - Talvane"));
    // Save offers Save As.
    GetQV2App()->MainFrame()->Command(cmd::kFileSave)->trigger();
    QCOMPARE(dialogs.size(), std::size_t(1));
    QCOMPARE(dialogs[0].title, QString("Save As"));
}

void ProjectDocumentTest::readErrorsAndTheErrorAction_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("goOn");
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("questions");
    const QString good = QString::fromStdString(kInput);
    const QString bad = QString::fromStdString(kBadInput);
    QTest::newRow("no errors: BDLErrorAction is not read") << good << 3 << false << 0 << 0;
    QTest::newRow("action 4 stops without the question") << bad << 4 << true << 1 << 0;
    QTest::newRow("action 1 goes on") << bad << 1 << false << 0 << 0;
    QTest::newRow("action 2, answered go on") << bad << 2 << true << 0 << 1;
    QTest::newRow("action 3, answered stop") << bad << 3 << false << 1 << 1;
    QTest::newRow("a binary file") << QString::fromLatin1("\x7f"
                                                          "ELF\x01\x02\x03\x04",
                                          8)
                                   << 1 << false << 0 << 0;
}

void ProjectDocumentTest::readErrorsAndTheErrorAction()
{
    QFETCH(QString, input);
    QFETCH(int, action);
    QFETCH(bool, goOn);
    QFETCH(int, stop);
    QFETCH(int, questions);
    folder().Set("preferences/BDLErrorAction", std::to_string(action));
    QVERIFY(start());
    newBlankProject();
    const std::string path = projects() + "E/E.qv2";
    folder().Dir().write("Projects/E/E.inp", input.toLatin1().toStdString());
    std::vector<std::string> listings;
    SetBDLErrorQuestion([&](int errors, bool, const std::string& listing, bool) {
        [&] { QVERIFY(errors > 0); }();
        listings.push_back(listing);
        return goOn;
    });
    shown.clear();
    const int answered = document->ReadBDLInputFile(0, false, path.c_str(), false, 1, -1, -1);
    QVERIFY2(answered == stop, readErrors(path).c_str());
    QCOMPARE(int(listings.size()), questions);
    if (questions)
        QCOMPARE(QString::fromStdString(listings[0]), QString::fromStdString(projects() + "E/E.BDL"));
    if (action == 4)
        QVERIFY(shownWith("BDLErrorAction 4")); // told why before the end
    if (input.toStdString() == kInput) {
        QVERIFY2(document->BDLReadResult() == 0, readErrors().c_str());
    } else {
        QVERIFY(document->BDLReadResult() > 0);
        // The errors come with their line and text.
        QVERIFY(!document->BDLErrors().empty());
        QVERIFY(document->BDLErrors()[0].line > 0);
        QVERIFY(!document->BDLErrors()[0].message.empty());
        QCOMPARE(document->ReadBDLInputFile(0, false, path.c_str(), true, 1, -1, -1), document->BDLReadResult());
    }
}

void ProjectDocumentTest::readWindowWaitsAndLog()
{
    folder().Set("preferences/ShowBDLReadProgress", "1");
    QVERIFY(start());
    newBlankProject();
    const std::string path = projects() + "W/W.qv2";
    folder().Dir().write("Projects/W/W.inp", kInput);
    std::vector<std::pair<std::string, int>> made;
    SetBDLReadWindowFactory([&](const std::string& log, int lines) -> std::unique_ptr<BDLReadWindow> {
        made.emplace_back(log, lines);
        return std::make_unique<FakeReadWindow>();
    });
    // Errors, waits -1 and Show Details: the window stays as a log.
    FakeReadWindow::errors = 2;
    QCOMPARE(document->ReadBDLInputFile(0, false, path.c_str(), true, 1, -1, 5), 0);
    QCOMPARE(made.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(made[0].first), QString::fromStdString(projects() + "W/W BDL Read.log"));
    QCOMPARE(made[0].second, int(std::count(kInput.begin(), kInput.end(), '\n')));
    QCOMPARE(FakeReadWindow::pauses, std::vector<int>{-1});
    QCOMPARE(FakeReadWindow::hides, 1);
    // Show Details off: it closes at once.
    FakeReadWindow::details = false;
    document->ReadBDLInputFile(0, false, path.c_str(), true, 1, -1, 5);
    QCOMPARE(FakeReadWindow::pauses.size(), std::size_t(1));
    QCOMPARE(FakeReadWindow::hides, 2);
    // Warnings only: the warnings' wait.
    FakeReadWindow::details = true;
    FakeReadWindow::errors = 0;
    FakeReadWindow::warnings = 1;
    document->ReadBDLInputFile(0, false, path.c_str(), true, 1, -1, 5);
    QCOMPARE(FakeReadWindow::pauses.back(), 5);
    // A New or an Open that comes while the read runs (the window lets the
    // program's events run) waits for its end instead of reading inside it.
    const std::string before = document->GetPathName();
    std::vector<std::string> duringRead;
    answerWith = [](const MessageBoxRequest&) { return reply::kNo; }; // the unsaved project is left
    FakeReadWindow::atStart = [&] {
        GetQV2App()->SetNewProjectKind(kNewProjectBlankSlate);
        GetQV2App()->OnFileNew();
        duringRead.push_back(document->GetPathName());
        FakeReadWindow::atStart = {};
    };
    QCOMPARE(document->ReadBDLInputFile(0, false, path.c_str(), true, 1, -1, -1), 0);
    QCOMPARE(duringRead, std::vector<std::string>{before});
    QCOMPARE(document->BDLReadResult(), 0);
    QTRY_VERIFY(document->GetPathName() != before); // the New, once the read was over
    QCOMPARE(QString::fromStdString(document->GetPathName()),
        QString::fromStdString(projects() + "Project 2/Project 2.qv2"));
    // ShowBDLReadProgress 0: no window, so no log.
    folder().Set("preferences/ShowBDLReadProgress", "0").Use();
    document->ReadBDLInputFile(0, false, path.c_str(), true, 1, -1, -1);
    QCOMPARE(made.size(), std::size_t(4));
}

void ProjectDocumentTest::applicationProjectChecks()
{
    QVERIFY(start());
    auto* app = GetQV2App();
    const std::string path = writeProject("Open",
        "TALVANE-PROJECT 17\nOBJECT Project \"Open\"\nInterfaceMode 7 1\nAllowWizard 7 0\nRunDate 7 \"disk\"\nEND\n"
        "END-OF-FILE 1\n",
        kInput);
    chooseFile = [&](const FileDialogRequest&) { return QString::fromStdString(path); };
    app->OnFileOpen();
    QCOMPARE(QString::fromStdString(document->GetPathName()), QString::fromStdString(path));
    const long runDate = GlobalIDs().corvane.Project_RunDate;
    const std::string changed = "memory";
    BDX_SetBDData(runDate, 3, &changed, 0, -1, 7, 0, 1, nullptr);
    document->SetModifiedFlag(true);

    // The open project again: asked, and No keeps the document.
    shown.clear();
    answerWith = [](const MessageBoxRequest&) { return reply::kNo; };
    app->OnFileOpen();
    QCOMPARE(shown.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(shown[0].text), QString::fromStdString(ui(10, 138) + ui(10, 139) + ui(10, 140)));
    QCOMPARE(QString::fromStdString(projectText(runDate)), QString("memory"));
    QVERIFY(document->IsModified());
    // Yes reloads it from disk.
    answerWith = [](const MessageBoxRequest&) { return reply::kYes; };
    app->OnFileOpen();
    QCOMPARE(QString::fromStdString(projectText(runDate)), QString("disk"));
    QVERIFY(!document->IsModified());
    QCOMPARE(QString::fromStdString(document->GetPathName()), QString::fromStdString(path));

    // New with unsaved changes and Cancel at the save prompt changes nothing.
    BDX_SetBDData(runDate, 3, &changed, 0, -1, 7, 0, 1, nullptr);
    document->SetModifiedFlag(true);
    int newDialogs = 0;
    CDlgFileNew::SetModalHandler([&](CDlgFileNew&) {
        ++newDialogs;
        return reply::kOk;
    });
    answerWith = [](const MessageBoxRequest&) { return reply::kCancel; };
    app->OnFileNew();
    QCOMPARE(newDialogs, 0);
    QCOMPARE(QString::fromStdString(document->GetPathName()), QString::fromStdString(path));
    QVERIFY(document->IsModified());
    QCOMPARE(QString::fromStdString(projectText(runDate)), QString("memory"));

    // Closing the window asks as well; Cancel keeps it open.
    CMainFrame* frame = app->MainFrame();
    frame->show();
    QVERIFY(!frame->close());
    QVERIFY(frame->isVisible());
}

void ProjectDocumentTest::commandLineProjectIsActivatedAfterTheWindowShows()
{
    const std::string path = writeProject("Cmd",
        "TALVANE-PROJECT 17\nOBJECT Project \"Cmd\"\nInterfaceMode 7 1\nAllowWizard 7 0\nActiveMode 7 1\nEND\n"
        "END-OF-FILE 1\n",
        kInput);
    ResetInterfaceState();
    QVERIFY(start({"talvane", QString::fromStdString(path)}));
    QVERIFY(GetQV2App()->MainFrame()->isVisible());
    QCOMPARE(QString::fromStdString(document->GetPathName()), QString::fromStdString(path));
    QCOMPARE(InterfaceMode(), 1); // the project's stored mode, set once the window was up
}

void ProjectDocumentTest::saveAndToolCommandsOfTheFrame()
{
    QVERIFY(start());
    newBlankProject();
    CMainFrame* frame = GetQV2App()->MainFrame();
    frame->UpdateCommandUI();
    for (int id : {cmd::kFileSave, cmd::kFileSaveAs, cmd::kReevaluateComponents, cmd::kReportDuplicateNames,
             cmd::kReinitAirSystemDiagrams, cmd::kCorvaneIDToString})
        QVERIFY2(frame->Command(id)->isEnabled(), std::to_string(id).c_str());

    // Reevaluate All Components asks first; No does nothing.
    shown.clear();
    answerWith = [](const MessageBoxRequest&) { return reply::kNo; };
    frame->Command(cmd::kReevaluateComponents)->trigger();
    QCOMPARE(shown.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(shown[0].text), QString::fromStdString(ui(10, 260) + ui(10, 261)));
    QCOMPARE(shown[0].flags, mbox::kYesNo | mbox::kIconQuestion);
    answerWith = [](const MessageBoxRequest&) { return reply::kYes; };
    frame->Command(cmd::kReevaluateComponents)->trigger();
    QVERIFY(BDLDataValid());

    // Report Duplicate Corvane Property Names: only a ".bin" database file.
    folder().Set("files/CorvaneFile", folder().Dir().folder() + "Corvane.txt").Use();
    shown.clear();
    frame->Command(cmd::kReportDuplicateNames)->trigger();
    QCOMPARE(QString::fromStdString(shown.back().text),
        QString::fromStdString("Invalid Corvane filename:\n   " + folder().Dir().folder() + "Corvane.txt"));
    folder().Set("files/CorvaneFile", "").Use();
    QCOMPARE(QString::fromStdString(ReportDuplicatePropertyNames()), QString("No Corvane filename specified."));
    const std::string bin = folder().Dir().folder() + "Copy.bin";
    folder().Set("files/CorvaneFile", bin).Use();
    QVERIFY(ReportDuplicatePropertyNames().starts_with("Duplicate Corvane property information successfully written"));
    QVERIFY(fs::exists(folder().Dir().folder() + "Copy - DupProps.txt"));

    // Write Debug Expressions File toggles its switch; a project path that
    // does not end in ".qv2" gives no file name.
    QVERIFY(!DebugExpressionsOn());
    frame->Command(cmd::kWriteDebugExpressions)->trigger();
    QVERIFY(DebugExpressionsOn());
    QVERIFY(frame->Command(cmd::kWriteDebugExpressions)->isChecked());
    frame->Command(cmd::kWriteDebugExpressions)->trigger();
    QVERIFY(!DebugExpressionsOn());
    QVERIFY(ToggleDebugExpressions("/p/Office.inp").empty());
    QVERIFY(DebugExpressionsOn());
    QVERIFY(ToggleDebugExpressions("/p/Office.qv2").empty()); // turned off: no file
    // The debug expressions file of a project path.
    QCOMPARE(QString::fromStdString(DebugExpressionsFile("/p/Office.qv2")), QString("/p/Office - ExpDump.txt"));
    QVERIFY(DebugExpressionsFile("/p/Office.inp").empty());
    QVERIFY(DebugExpressionsFile("/p/" + std::string(250, 'x') + ".qv2").empty());

    // The two Reinit commands read again, and say so when they cannot.
    shown.clear();
    QVERIFY(ReinitAirSystemDiagrams(frame));
    QVERIFY(ReinitPropertyDialogs(frame));
    QVERIFY(shown.empty());
    folder()
        .Set("files/BDLAirSystemDiagTxtFile", folder().Dir().folder() + "none.txt")
        .Set("files/BDLAirSystemDiagBinFile", folder().Dir().folder() + "none.bin")
        .Set("files/BDLDialogTxtFile", folder().Dir().folder() + "none.txt")
        .Set("files/BDLDialogBinFile", folder().Dir().folder() + "none.bin")
        .Use();
    frame->Command(cmd::kReinitAirSystemDiagrams)->trigger();
    frame->Command(cmd::kReinitPropertyDialogs)->trigger();
    QVERIFY(shownWith(ui(4, 17)));
    QCOMPARE(QString::fromStdString(shown.back().text), QString::fromStdString(ui(10, 64)));
    QCOMPARE(shown.back().flags & mbox::kIconMask, mbox::kIconError);

    // The database-ID tool.
    CDlgDBIDInfo tool(frame);
    tool.OnTranslate();
    QCOMPARE(tool.Result(), QString("<invalid input>"));
    tool.TextField()->setText("Project:InterfaceMode");
    tool.OnTranslate();
    QCOMPARE(tool.Result(), QString::number(GlobalIDs().corvane.Project_InterfaceMode));

    // Write Corvane Details needs the project file.
    shown.clear();
    QVERIFY(!WriteProjectFileNow(*frame, "-Details"));
    QVERIFY(shown.back().text.starts_with("Project file not found:\n   "));
}

void ProjectDocumentTest::officeFromItsBDLInputSavedAndReopened()
{
    QVERIFY(start());
    const fs::path source = fs::path(TALVANE_SOURCE_DIR) / "parsek/tests/data/office";
    fs::create_directories(folder().Dir().path() / "in");
    for (const char* f : {"office.inp", "office-materials.inc", "user.lib"})
        fs::copy_file(source / f, folder().Dir().path() / "in" / f, fs::copy_options::overwrite_existing);
    const std::string input = folder().Dir().file("in/office.inp");
    std::string proposed;
    CDlgBDLToProject::SetModalHandler([&](CDlgBDLToProject& dialog) {
        proposed = dialog.Form().projectName;
        // The weather file is the user's choice: a file of the weather folder.
        return reply::kOk;
    });
    folder().Dir().write("Weather/W.bin", "weather");
    folder().Set("paths/WeatherPath", folder().Dir().folder() + "Weather/").Set("paths/LastSimWthr", "W.bin").Use();
    // The read window is the program's own; it counts the components.
    folder().Set("preferences/ShowBDLReadProgress", "1").Use();
    struct Counted : BDLReadWindow
    {
        std::unique_ptr<BDLReadWindow> window;
        int* components;
        int (*Callback())(int, int, int, int) override { return window->Callback(); }
        int ErrorCount() const override { return window->ErrorCount(); }
        int WarningCount() const override { return window->WarningCount(); }
        int ComponentCount() const override { return window->ComponentCount(); }
        bool ShowsDetails() const override { return window->ShowsDetails(); }
        void Pause(int seconds) override { window->Pause(seconds); }
        void Hide() override
        {
            *components = window->ComponentCount();
            window->Hide();
        }
    };
    int components = 0;
    SetBDLReadWindowFactory([&](const std::string& log, int lines) -> std::unique_ptr<BDLReadWindow> {
        auto counted = std::make_unique<Counted>();
        counted->window = MakeBDLReadWindow(log, lines);
        counted->components = &components;
        return counted;
    });
    chooseFile = [&](const FileDialogRequest&) { return QString::fromStdString(input); };
    GetQV2App()->OnFileOpen();
    QVERIFY2(shown.empty(),
        (shown.empty() ? ""
                       : shown[0].text + std::to_string(document->BDLReadResult()) +
                    readErrors(projects() + "office/office.qv2") + readFile(projects() + "office/office BDL Read.log"))
            .c_str());
    QVERIFY2(components > 20, std::to_string(components).c_str());
    QVERIFY(fs::exists(projects() + "office/office BDL Read.log"));
    QCOMPARE(QString::fromStdString(proposed), QString("office"));
    QVERIFY2(shown.empty(), shown.empty() ? "" : shown[0].text.c_str());
    const std::string path = projects() + "office/office.qv2";
    QCOMPARE(QString::fromStdString(document->GetPathName()), QString::fromStdString(path));
    QVERIFY(fs::exists(projects() + "office/office.inp"));
    QVERIFY(BDLDataValid());
    QCOMPARE(document->BDLReadResult(), 0);
    const int spaces = BDLExpGetCommandNumOccurences(4);
    QVERIFY(spaces > 0);

    // Save: the model writes every value (the TITLE lines and the
    // SPACE-CONDITIONS values included), so the save is whole.
    document->SetModifiedFlag(true);
    shown.clear();
    QVERIFY2(document->SaveProject(path, true), document->LastSaveFailure().reason.c_str());
    QVERIFY2(shown.empty(), shown.empty() ? "" : shown[0].text.c_str());
    const std::string saved = readFile(projects() + "office/office.inp");
    QVERIFY(saved.find("TITLE") != std::string::npos);
    QVERIFY(saved.find("Office Loads") != std::string::npos);

    // Reopened as a person would: the same components with the same values
    // and statuses, so the model writes the same input again.
    document->SetModifiedFlag(false);
    chooseFile = [&](const FileDialogRequest&) { return QString::fromStdString(path); };
    answerWith = [](const MessageBoxRequest&) { return reply::kYes; }; // reload the project already open
    GetQV2App()->OnFileOpen();
    QCOMPARE(document->BDLReadResult(), 0);
    QCOMPARE(BDLExpGetCommandNumOccurences(4), spaces);
    QCOMPARE(QString::fromStdString(projectText(GlobalIDs().corvane.Project_Name)), QString("office"));
    QCOMPARE(QString::fromStdString(projectText(GlobalIDs().corvane.Project_WeatherFile)), QString("W.bin"));
    const std::string again = folder().Dir().file("again.inp");
    QCOMPARE(WriteBDLToFile(again.c_str(), document->UserLibraryIndex(), 0), kModaxWriteDone);
    QCOMPARE(QString::fromStdString(readFile(again)), QString::fromStdString(saved));

    // File -> Import File with two more spaces for Floor 2, imported directly:
    // they reach the model, the Building Shell tree and the import's log, and
    // the project's input on disk is untouched until the project is saved.
    CMainFrame* frame = GetQV2App()->MainFrame();
    QVERIFY(frame);
    frame->SetActiveModule(1, true);
    const std::string more = folder().Dir().write("in/more.inp",
        "\"Office 3\" = SPACE WIDTH = 20 DEPTH = 25 HEIGHT = 10 ..\n"
        "\"Office 4\" = SPACE WIDTH = 15 DEPTH = 25 HEIGHT = 10 ..\n");
    const int spaceCount = BDLExpGetCommandNumOccurences(8);
    chooseFile = [&](const FileDialogRequest&) { return QString::fromStdString(more); };
    answerWith = [](const MessageBoxRequest&) { return reply::kNo; }; // direct; no re-evaluation
    shown.clear();
    frame->UpdateCommandUI();
    QAction* import = frame->Command(cmd::kImportFile);
    QVERIFY(import && import->isEnabled());
    import->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(BDLExpGetCommandNumOccurences(8), spaceCount + 2);
    QVERIFY(document->IsModified());
    QVERIFY(frame->ProjectTree());
    QVERIFY(!frame->ProjectTree()->findItems("Office 3", Qt::MatchRecursive | Qt::MatchContains).isEmpty());
    QVERIFY(!frame->ProjectTree()->findItems("Office 4", Qt::MatchRecursive | Qt::MatchContains).isEmpty());
    QVERIFY(readFile(projects() + "office/more BDL Import.log").find("Office 3") != std::string::npos);
    QCOMPARE(QString::fromStdString(readFile(projects() + "office/office.inp")), QString::fromStdString(saved));
}

int main(int argc, char** argv)
{
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", state.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", state.path().toLocal8Bit());
    CQV2App app(argc, argv);
    ProjectDocumentTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ProjectDocumentTest.moc"

// The project's parametric runs are read with it, survive the re-open that
// applying a run makes, are saved beside it, and a file read only in part is
// replaced only when the person agrees.
void ProjectDocumentTest::parametricRunsTravelWithTheProject()
{
    QVERIFY(start());
    const std::string path =
        writeProject("Para", "TALVANE-PROJECT 17\nOBJECT Project \"Para\"\nEND\nEND-OF-FILE 1\n", kInput);
    const std::string prd = projects() + "Para/Para.prd";
    const std::string runs = "       1,\n PARAMETRIC_RUN , \"One\", \"1\", \"\", TRUE , \"\",\n"
                             "  PARAMETRIC_COMPONENT , \"Lights\", BDLCOMKEY , SPACE , ALL ,\n"
                             "   PARAMETRIC_KEYWORD , LIGHTING-W/AREA , -1, 0.8,\n";
    std::ofstream(prd, std::ios::binary) << runs << "PARAMETRIC_END ,";
    QCOMPARE(document->OpenProject(path, true, true, 0, true, true, -1, -1), 1);
    QCOMPARE(document->ParametricRuns().Count(), 1);

    // Run number 2 without a run before it starts from the re-opened project;
    // the runs being applied stay.
    std::string why;
    QVERIFY2(document->ParametricRuns().Run(0).ApplyToModel(document->MakeParametricHost(), 2, -1, &why), why.c_str());
    QCOMPARE(document->ParametricRuns().Count(), 1);
    QCOMPARE(document->ParametricRuns().Run(0).components.size(), std::size_t{1});

    QVERIFY(document->SaveProject(path, true));
    const auto& saved = document->LastSaveFiles();
    QVERIFY(std::find(saved.begin(), saved.end(), prd) != saved.end());
    QCOMPARE(document->OpenProject(path, true, true, 0, true, true, -1, -1), 1);
    QCOMPARE(document->ParametricRuns().Count(), 1);

    // A file read only in part: the save asks, and No keeps the file.
    const std::string broken = runs + " PARAMETRIC_RUN , \"Two\", \"2\", \"\", TRUE , \"Nine\",\nPARAMETRIC_END ,";
    std::ofstream(prd, std::ios::binary | std::ios::trunc) << broken;
    QCOMPARE(document->OpenProject(path, true, true, 0, true, true, -1, -1), 1);
    QCOMPARE(document->ParametricRuns().Count(), 1);
    QVERIFY(shownWith("has not been loaded"));
    answerWith = [](const MessageBoxRequest& r) {
        return r.text.find("not read whole") != std::string::npos ? reply::kNo : reply::kOk;
    };
    QVERIFY(document->SaveProject(path, true));
    QVERIFY(shownWith("not read whole"));
    QCOMPARE(readFile(prd), broken);
}

// A space without a zone reads without an error, but the processor refuses
// it when it builds the simulation data. Check Building Description finds it
// (its component named, no line number), the error manager opens on it and
// never empty; once mended the check finds nothing and says so.
void ProjectDocumentTest::checkNamesWhatTheRunWouldRefuse()
{
    QVERIFY(start());
    // A building with a system and its zone, read without an error.
    const std::string path = writeProject("Chk", "TALVANE-PROJECT 17\nOBJECT Project \"Chk\"\nEND\nEND-OF-FILE 1\n",
        "INPUT LOADS ..\nRUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..\n\"F1\" = FLOOR ..\n"
        "\"S1\" = SPACE AREA = 100 HEIGHT = 10 ..\n\"Sys\" = SYSTEM TYPE = PSZ ..\n"
        "\"Z1\" = ZONE TYPE = CONDITIONED SPACE = \"S1\" ..\nEND ..\nCOMPUTE LOADS ..\nSTOP ..\n");
    QCOMPARE(document->OpenProject(path, true, true, 0, true, true, -1, -1), 1);
    QVERIFY2(document->BDLErrors().empty(), readErrors(path).c_str());
    QVERIFY2(CheckRunInput(path).empty(), DescribeInputErrors(CheckRunInput(path), 10).c_str());
    // A space made on the floor has no zone.
    constexpr int kSpaceCommand = 8, kFloorCommand = 41;
    const int storage = TamselCreateObject(kSpaceCommand, BDLExpGetFirstCommandReference(kFloorCommand), "Storage");
    QVERIFY(storage > 0);
    const fs::path project = fs::path(path).parent_path();
    const auto filesBefore = std::distance(fs::directory_iterator(project), fs::directory_iterator());

    const std::vector<BDLErrorStore> found = CheckRunInput(path);
    QVERIFY(!found.empty());
    const std::string described = DescribeInputErrors(found, 10);
    QVERIFY2(described.find("\"Storage\"") != std::string::npos, described.c_str());
    QVERIFY2(described.find("after the input") != std::string::npos, described.c_str());
    QVERIFY2(described.find("2000000") == std::string::npos, described.c_str());
    // The check writes nothing beside the project.
    QCOMPARE(std::distance(fs::directory_iterator(project), fs::directory_iterator()), filesBefore);

    // The command: the manager opens with the errors in the project's store.
    int opened = 0;
    std::size_t listed = 0;
    const auto runner = SetBDLErrorManagerRunner([&](QWidget*) {
        ++opened;
        listed = document->BDLErrors().size();
    });
    CMainFrame* frame = GetQV2App()->MainFrame();
    QVERIFY(frame);
    shown.clear();
    frame->Command(cmd::kCheckBuildingDescription)->trigger();
    QCOMPARE(opened, 1);
    QCOMPARE(listed, found.size());
    QVERIFY(shown.empty());
    // Checked again, the same errors are not listed twice.
    frame->Command(cmd::kCheckBuildingDescription)->trigger();
    QCOMPARE(document->BDLErrors().size(), found.size());

    // The project as saved (without the space): the check finds nothing, the
    // manager is not opened, a box says there is nothing to list.
    QCOMPARE(document->OpenProject(path, true, true, 0, true, true, -1, -1), 1);
    QVERIFY2(CheckRunInput(path).empty(), DescribeInputErrors(CheckRunInput(path), 10).c_str());
    shown.clear();
    frame->Command(cmd::kCheckBuildingDescription)->trigger();
    QCOMPARE(opened, 2);
    QVERIFY(shownWith(ui(48, 7)));
    SetBDLErrorManagerRunner(runner);

    // Saved with the space, the project's read finds the same error: it is
    // told without the processor's line number past the input.
    SetBDLErrorQuestion([](int, bool, const std::string&, bool) { return true; });
    const std::string input = readFile(projects() + "Chk/Chk.inp");
    const std::size_t end = input.find("\"Sys\" = SYSTEM");
    QVERIFY(end != std::string::npos);
    folder().Dir().write("Projects/Chk/Chk.inp",
        input.substr(0, end) + "\"Storage\" = SPACE AREA = 50 HEIGHT = 10 ..\n" + input.substr(end));
    shown.clear();
    QCOMPARE(document->OpenProject(path, true, true, 0, true, true, -1, -1), 1);
    QVERIFY2(shownWith("After the input: SPACE Storage has no ZONE"), shown.empty() ? "" : shown[0].text.c_str());
    QVERIFY(!shownWith("2000000"));
    SetBDLErrorQuestion({});
}

// The Ky-Vis site tags come from the project's Ky_Vis settings: made when
// missing, the site's name and weather defaulted from the project, a value
// the person gave kept over the default and saved with the project; a
// property without a value gives no tag.
void ProjectDocumentTest::kyVisSettingsAreDefaultedEditedAndSaved()
{
    QVERIFY(start());
    const std::string path = writeProject("Ky",
        "TALVANE-PROJECT 17\nOBJECT Project \"Ky\"\nName 7 \"Ky Office\"\nWeatherFile 7 \"Denver.epw\"\nEND\n"
        "END-OF-FILE 1\n",
        kInput);
    QCOMPARE(document->OpenProject(path, true, true, 0, true, true, -1, -1), 1);
    const CorvaneIDs& ids = GlobalIDs().corvane;
    QCOMPARE(BDX_GetNumObjects(static_cast<short>(ids.Ky_Vis), 0, nullptr), 0);
    using Settings = std::vector<std::pair<std::string, std::string>>;
    Settings settings;
    std::string why;
    QVERIFY2(ReadKyVisSettings(settings, true, why), why.c_str());
    QCOMPARE(BDX_GetNumObjects(static_cast<short>(ids.Ky_Vis), 0, nullptr), 1);
    QCOMPARE(settings, (Settings{{"KyVisName", "Ky Office"}, {"Weather", "Denver"}}));

    // The person's values: a name of their own and a sector.
    std::string name = "Site 7", sector = "Office";
    QVERIFY(BDX_SetBDData(ids.Ky_Vis_KyVisName, 3, &name, 0, -1, 7, 0, 1, nullptr) > 0);
    QVERIFY(BDX_SetBDData(ids.Ky_Vis_Sector, 3, &sector, 0, -1, 7, 0, 1, nullptr) > 0);
    QVERIFY(document->SaveProject(path, true));
    QCOMPARE(document->OpenProject(path, true, true, 0, true, true, -1, -1), 1);
    QVERIFY2(ReadKyVisSettings(settings, true, why), why.c_str());
    QCOMPARE(settings, (Settings{{"KyVisName", "Site 7"}, {"Sector", "Office"}, {"Weather", "Denver"}}));
}
