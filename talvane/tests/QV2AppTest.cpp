// Start-up of the application object on the offscreen platform.
#include "talvane/shell/QV2App.h"
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/crash/CrashHandler.h"
#include "common/testing/Sanitizers.h"
#include "platform/andlow/Andlow.h"
#include "platform/corvane32/Corvane32.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/StartupLog.h"
#include "talvane/shell/DlgFileNew.h"
#include "talvane/shell/DlgStartLoad.h"
#include "talvane/shell/FilePrompts.h"
#include "talvane/shell/FrameDefinitions.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/shell/SplashWnd.h"
#include "talvane/tests/StartupFixture.h"
#include "talvane/uikit/BitmapResources.h"
#include "talvane/uikit/IconResources.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// Every test works on the single application object made in main(), so a test has to undo what the
// object or the process would carry into the next one. init() installs answers for message boxes
// and the start-up options before each test function and each data row, and cleanup() ends the
// instance and takes the handlers away. Qt Test runs the private slots in the order declared here,
// and a slot whose name ends in _data supplies the rows for the slot of the same name.
class QV2AppTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startupWithoutUIStringsEndsAfterTheBox();
    void startupShowsTheMainFrameWithThePreferences();
    void startupFromTheShippedSettingsShowsNoBox();
    void readOnlyProgramFolderKeepsSettingsAndCachesWithTheUser();
    void damagedShippedSettingsStartWithTheInstalledDefaults_data();
    void damagedShippedSettingsStartWithTheInstalledDefaults();
    void engineFailureEndsWithoutAWindowAndSaysWhy();
    void reportingRuleSet_data();
    void reportingRuleSet();
    void typeNameAndStatusFailuresAreShownAndStartupGoesOn();
    void automationServerStartShowsNothing();
    void splashFollowsThePreference();
    void recentFileListKeepsTenEntries();
    void fileMenuOpensARecentProject();
    void commandLineFileSkipsSwitches();
    void messageBoxesGetTheTitleAndAnIcon_data();
    void messageBoxesGetTheTitleAndAnIcon();
    void newAsksForTheKindOfProject();
    void newKeepsAnUnsavedProjectWhenTheSaveIsCancelled();
    void openOfTheOpenProjectAsksToReload_data();
    void openOfTheOpenProjectAsksToReload();
    void cancelledOpenWithoutAProjectTurnsIntoNew();
    void openWithoutTheProjectDocumentSaysSo();
    void filePromptsStartInTheProjectsFolder();
    void newProjectFilesMustLieUnderTheProjectsFolder_data();
    void newProjectFilesMustLieUnderTheProjectsFolder();
    void shippedUIStringsLoad();
    void startupArmsTheCrashReport();
    void aCrashInAnEventNamesItsControlAndWindow();
    void startupOptionsComeOnceTheWindowShows();
    void startupOptionsChoice_data();
    void startupOptionsChoice();
    void openFileAndExit();
    void crashTestCommandsExistInDebugBuildsOnly();

private:
    // Points the program directory (and so the INI and string files) at a folder.
    void useProgramDirectory(const QTemporaryDir& dir)
    {
        // The override takes the path of a program file, not of its folder: "talvane" need not
        // exist there, since only its folder matters for finding talvane.INI and the string files.
        talvane::common::OverrideProgramPath(fs::path(dir.path().toStdString()) / "talvane");
    }
    // Runs start-up in the folder with the command line given.
    bool start(const talvane::testing::StartupFolder& folder, QStringList args = {"talvane"})
    {
        // Use() has to come before restart(), because InitInstance reads its settings from the
        // folder in use at that moment.
        folder.Use();
        return restart(args);
    }
    // Runs start-up with the program folder at root.
    bool startIn(const fs::path& root)
    {
        talvane::common::OverrideProgramPath(root / "talvane");
        return restart({"talvane"});
    }
    // Runs start-up again, reading the settings and definitions anew.
    bool restart(QStringList args = {"talvane"})
    {
        // Both resets clear what an earlier start in this same process left behind; they have to
        // come before InitInstance, which builds on them with the new folder's settings.
        talvane::shell::ResetFrameDefinitions();
        talvane::shell::ResetGlobalIDs();
        // The command line is replaced on each start. Otherwise the arguments that main() appends,
        // /Embedding and a project file, would apply, and the start would be that of an automation
        // server without a main frame.
        GetQV2App()->SetCommandLine(args);
        return GetQV2App()->InitInstance();
    }
    // A folder that mirrors the program folder the build makes (so that what
    // start-up writes can be told from the build's own files); the shipped
    // settings file only with withSettings.
    static void mirrorProgramFolder(const fs::path& root, bool withSettings)
    {
        const fs::path bin = TALVANE_PROGRAM_DIR;
        if (withSettings)
            fs::copy_file(bin / "talvane.INI", root / "talvane.INI");
        // The engine folder is linked rather than copied. snapshot() and setWritable() pass over
        // links, and the recursive iterator does not follow linked folders by default, so the
        // build's own engine files are neither compared nor have their permissions changed.
        fs::create_directory_symlink(bin / "engine", root / "engine");
        // Screens is a real copy because start-up writes its caches into this folder.
        fs::copy(bin / "Screens", root / "Screens", fs::copy_options::recursive);
        for (const char* folder : {"Projects", "Rates", "Window"})
            fs::create_directory(root / folder);
    }
    // Every file under root with its size and modification time.
    static std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> snapshot(const fs::path& root)
    {
        // Two snapshots are compared with ==, so a file that was added, removed, resized or
        // rewritten makes them differ. A change of permissions does not alter the modification
        // time, so calls of setWritable() between two snapshots leave them equal.
        std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && !entry.is_symlink())
                files[entry.path().string()] = {entry.file_size(), entry.last_write_time()};
        return files;
    }
    // Adds or removes the write bits for owner, group and others below root and on root itself,
    // and leaves the read and search bits as they are. The folders need it as much as the files: a
    // file can be created or deleted only in a folder that is writable.
    static void setWritable(const fs::path& root, bool writable)
    {
        const auto perms = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        const auto how = writable ? fs::perm_options::add : fs::perm_options::remove;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (!entry.is_symlink())
                fs::permissions(entry.path(), perms, how);
        fs::permissions(root, perms, how);
    }
    // The boxes raised during the current test, in order. Tests that check only what a command
    // raises clear the list after start-up.
    std::vector<MessageBoxRequest> shown;
    // Held by pointer so that the handler can be installed in init() and removed in cleanup(), a
    // span that no local scope covers.
    std::unique_ptr<talvane::common::ScopedMessageBoxHandler> answer;
    // The reply given to each box that reaches the handler of init(); a test changes it before the
    // command that asks.
    int answerWith = reply::kOk;
    // The start-up options shown, answered with Exit unless a test says otherwise.
    int startupOptions = 0;
    // When set, it answers the start-up options in place of Exit. The function may refer to locals
    // of the test that sets it, so init() empties it before the next one.
    std::function<int(CDlgStartLoad&)> startupAnswer;
};

void QV2AppTest::init()
{
    shown.clear();
    answerWith = reply::kOk;
    startupOptions = 0;
    startupAnswer = {};
    // The handler stands in for the modal loop, which would wait for a user. The count goes up
    // before the answer is chosen, so tests can check whether the options appeared no matter how
    // they were answered.
    CDlgStartLoad::SetModalHandler([this](CDlgStartLoad& dialog) {
        ++startupOptions;
        if (startupAnswer)
            return startupAnswer(dialog);
        // OnExit() closes the main window as well as the dialog, so a test that runs events after
        // start-up and needs the window must set startupAnswer.
        dialog.OnExit();
        return reply::kCancel;
    });
    answer = std::make_unique<talvane::common::ScopedMessageBoxHandler>([this](const MessageBoxRequest& r) {
        shown.push_back(r);
        return answerWith;
    });
}

// Qt Test calls this after a failed check too, so a test that returned early from a QVERIFY still
// has its instance ended here.
void QV2AppTest::cleanup()
{
    // Several tests have already called ExitInstance themselves, so it has to bear a second call.
    // It runs while the handlers are still installed, so that a box or dialog raised on the way
    // out gets its answer.
    GetQV2App()->ExitInstance();
    GetQV2App()->SetProjectDocumentHooks({});
    CDlgFileNew::SetModalHandler({});
    CDlgStartLoad::SetModalHandler({});
    talvane::shell::SetFileDialogHandler({});
    answer.reset();
    // An empty path takes the override back.
    talvane::common::OverrideProgramPath({});
}

void QV2AppTest::startupWithoutUIStringsEndsAfterTheBox()
{
    QTemporaryDir dir;
    // The folder is empty, so there is no string file to load and InitInstance has to give up at
    // that step.
    useProgramDirectory(dir);
    // This list and the handler below hide the members of the same names; the boxes of this test
    // go here and not to the list of init().
    std::vector<MessageBoxRequest> shown;
    talvane::common::ScopedMessageBoxHandler answer([&](const MessageBoxRequest& r) {
        shown.push_back(r);
        return reply::kOk;
    });
    auto* app = GetQV2App();
    QVERIFY(!app->InitInstance());
    QCOMPARE(shown.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(shown[0].text), QString("Error initializing UI String Data."));
    QCOMPARE(QString::fromStdString(shown[0].caption), QString("Initialization Error"));
    // The flags hold the button set, the icon and the default button in one number; the mask picks
    // out the icon part for the comparison.
    QCOMPARE(shown[0].flags & mbox::kIconMask, mbox::kIconError);
    QVERIFY(!app->MainFrame());
    QVERIFY(!app->StartupComplete());
    // Before any splash or engine object.
    QVERIFY(!app->SplashShown());
    QVERIFY(!app->Engine());
    app->ExitInstance();
}

void QV2AppTest::startupShowsTheMainFrameWithThePreferences()
{
    talvane::testing::StartupFolder folder;
    folder.Set("preferences/ArrowLength", "31").Set("preferences/ArrowHeadLength", "long");
    std::vector<std::string> notes;
    // The observer refers to the local list of notes, so the previous one is put back as soon as
    // start-up is over.
    auto previous = talvane::shell::SetStartupLogObserver([&](const std::string& n) { notes.push_back(n); });
    auto* app = GetQV2App();
    QVERIFY(start(folder));
    talvane::shell::SetStartupLogObserver(previous);
    QVERIFY(app->StartupComplete());
    QVERIFY(app->MainFrame());
    QVERIFY(app->MainFrame()->isVisible());
    QVERIFY(app->MainFrame()->windowState() & Qt::WindowMaximized);
    QVERIFY(app->MainFrame()->acceptDrops());
    QCOMPARE(app->MainFrame()->windowTitle(), QString("Talvane"));
    QCOMPARE(app->ArrowLength(), 31);
    // A text where a number belongs: the default, and the log names the key.
    QCOMPARE(app->ArrowHeadLength(), 8);
    QVERIFY(std::any_of(notes.begin(), notes.end(),
        [](const std::string& n) { return n.find("[preferences] ArrowHeadLength") != std::string::npos; }));
    QVERIFY(!talvane::LoadBitmapResource(talvane::GetIconResourceID("U7954L")).isNull());
    // Called here and not left to cleanup(), because the two checks that follow are about what the
    // exit deletes.
    app->ExitInstance();
    QVERIFY(!app->MainFrame());
    QVERIFY(!app->Engine());
}

void QV2AppTest::startupFromTheShippedSettingsShowsNoBox()
{
    // The settings file the build ships, in a folder that mirrors the
    // program folder (so that the caches written at start stay here).
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path bin = TALVANE_PROGRAM_DIR;
    fs::copy_file(bin / "talvane.INI", root / "talvane.INI");
    fs::create_directory_symlink(bin / "engine", root / "engine");
    fs::copy(bin / "Screens", root / "Screens", fs::copy_options::recursive);
    for (const char* folder : {"Projects", "Rates", "Window"})
        fs::create_directory(root / folder);
    // The line break in front keeps the section header on a line of its own even if the shipped
    // file ends without one. The stream is a temporary, so the file is written and closed by the
    // end of this statement, before start-up reads it.
    std::ofstream(root / "talvane.INI", std::ios::app) << "\n[preferences]\nShowSplash=0\n";
    auto* app = GetQV2App();
    QVERIFY(startIn(root));
    // On failure the text of the first box becomes the test's message. The condition inside it is
    // needed because the message can be worked out when the check passes as well, and front() must
    // not be called on an empty list.
    QVERIFY2(shown.empty(), shown.empty() ? "" : shown.front().text.c_str());
    QVERIFY(app->EngineReady());
    QVERIFY(app->Engine());
    // The shipped reporting rule set is read whole.
    QVERIFY(app->ReportingEngine());
    QVERIFY(app->ReportingEngine()->HasReportList("NoInputReport"));
    QCOMPARE(app->ReportingEngine()->GetErrorCount(-1), 0);
    QVERIFY(app->StartupComplete());
    QVERIFY(app->MainFrame() && app->MainFrame()->isVisible());
    QVERIFY(!app->CommandLineHasFile());
    QVERIFY(fs::exists(root / "Screens" / "BDLDialogs.bin"));
}

void QV2AppTest::readOnlyProgramFolderKeepsSettingsAndCachesWithTheUser()
{
    QTemporaryDir dir;
    const fs::path root = fs::path(dir.path().toStdString()) / "program";
    // Neither the config nor the cache folder is created here; start-up has to make them when it
    // first writes there.
    const fs::path config = fs::path(dir.path().toStdString()) / "config" / "talvane";
    const fs::path cache = fs::path(dir.path().toStdString()) / "cache" / "talvane";
    fs::create_directory(root);
    mirrorProgramFolder(root, true);
    std::ofstream(root / "talvane.INI", std::ios::app) << "\n[preferences]\nShowSplash=0\n";
    // The caches in the copy are removed so that start-up has to write new ones, which shows where
    // they go. Corvane.bin stays, as it is the database the program reads and not a cache. This
    // has to precede setWritable(), since deleting needs a writable folder.
    for (const auto& entry : fs::directory_iterator(root / "Screens"))
        if (entry.path().extension() == ".bin" && entry.path().filename() != "Corvane.bin")
            fs::remove(entry.path());
    setWritable(root, false);
    // Taken after the caches were removed, so that any difference found later comes from the
    // program and not from the test's own preparation.
    const auto before = snapshot(root);
    // The user folders have to be set before start-up, which looks for settings and writes caches
    // there.
    talvane::common::OverrideUserFolders(config, cache);
    auto* app = GetQV2App();
    QVERIFY(startIn(root));
    QVERIFY2(shown.empty(), shown.empty() ? "" : shown.front().text.c_str());
    QVERIFY(app->MainFrame() && app->MainFrame()->isVisible());
    // The screen caches went to the user's cache folder.
    for (const char* file : {"BDLDialogs.bin", "BDLDefaults.bin", "BDLAirSystemDiagrams.bin", "PictureIDs.bin"})
        QVERIFY2(fs::exists(cache / "Screens" / file), file);
    // What the program keeps goes to the user's settings over the shipped.
    QVERIFY(WriteINIString("paths", "LastSimWthr", "Weather/Boston.epw"));
    QVERIFY(WriteINIInt("preferences", "ArrowLength", 33));
    // The instance ends while the folder is still read-only, so whatever is saved on exit is
    // covered by the comparison of snapshots too.
    app->ExitInstance();
    // The write bits have to come back before the test ends, or the temporary folder could not
    // delete its contents.
    setWritable(root, true);
    QVERIFY(snapshot(root) == before);
    QVERIFY(fs::exists(config / "talvane.INI"));

    // A restart reads both layers: the user's values and the shipped rest.
    QVERIFY(restart());
    // The 33 was written to the user's file by the first run. ArrowHeadLength was not written by
    // it, so the value is still 8, as without a user's file.
    QCOMPARE(app->ArrowLength(), 33);
    QCOMPARE(GetINIString("paths", "LastSimWthr", nullptr, false), std::string("Weather/Boston.epw"));
    QCOMPARE(app->ArrowHeadLength(), 8);
    QVERIFY(shown.empty());
    app->ExitInstance();
    // cleanup() takes back the program path only, so the test itself has to undo the override of
    // the user folders.
    talvane::common::OverrideUserFolders({}, {});
}

void QV2AppTest::damagedShippedSettingsStartWithTheInstalledDefaults_data()
{
    QTest::addColumn<QByteArray>("settings"); // empty: no settings file
    QTest::addColumn<QString>("named"); // what the message names
    QTest::newRow("missing") << QByteArray() << "is missing";
    QTest::newRow("garbled") << QByteArray("\x01\x7f\xfe garbage\n[preferences]\nShowSplash=0\n")
                             << "is damaged: 1 line is not a setting (the first is line 1)";
    // This file parses without an error, but the folder it names does not exist, so the message
    // quotes the key and its value instead of a line number.
    QTest::newRow("wrong folder") << QByteArray("[paths]\nZEF2Path=nowhere/\n[preferences]\nShowSplash=0\n")
                                  << "[paths] ZEF2Path: \"nowhere/\" names nothing";
}

void QV2AppTest::damagedShippedSettingsStartWithTheInstalledDefaults()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const fs::path root = fs::path(dir.path().toStdString()) / "program";
    fs::create_directory(root);
    // The mirror comes without the shipped settings file, and the row decides what takes its
    // place: an empty value leaves the folder with no file at all.
    mirrorProgramFolder(root, false);
    if (!settings.isEmpty())
        std::ofstream(root / "talvane.INI", std::ios::binary) << settings.toStdString();
    const fs::path config = fs::path(dir.path().toStdString()) / "config";
    talvane::common::OverrideUserFolders(config, fs::path(dir.path().toStdString()) / "cache");
    auto* app = GetQV2App();
    QVERIFY(startIn(root));
    talvane::common::OverrideUserFolders({}, {});
    QVERIFY(app->MainFrame() && app->MainFrame()->isVisible());
    // One warning is expected for each kind of damage, and the main frame is up despite it: bad
    // settings do not stop a start.
    QCOMPARE(shown.size(), std::size_t(1));
    QVERIFY2(QString::fromStdString(shown[0].text).contains(named), shown[0].text.c_str());
    QCOMPARE(shown[0].flags & mbox::kIconMask, mbox::kIconWarning);
    // The shipped file is left as it was.
    QCOMPARE(fs::exists(root / "talvane.INI"), !settings.isEmpty());
    if (!settings.isEmpty()) {
        // Read in binary mode, as it was written, so that the bytes are compared exactly as they
        // are.
        std::ifstream in(root / "talvane.INI", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        QCOMPARE(QByteArray::fromStdString(text.str()), settings);
    }
}

void QV2AppTest::engineFailureEndsWithoutAWindowAndSaysWhy()
{
    talvane::testing::StartupFolder folder;
    // The path names the test's own folder, which exists but holds no engine. The settings are
    // therefore accepted and the failure comes only when the engine looks for its files.
    folder.Set("paths/ZEF2Path", folder.Dir().folder());
    std::vector<std::string> notes;
    auto previous = talvane::shell::SetStartupLogObserver([&](const std::string& n) { notes.push_back(n); });
    auto* app = GetQV2App();
    // InitInstance returns true here although no window will come, unlike the start without UI
    // strings, which returns false. The failure shows in EngineReady(), in the log and in the
    // result of ExitInstance.
    QVERIFY(start(folder));
    talvane::shell::SetStartupLogObserver(previous);
    QVERIFY(!app->MainFrame());
    QVERIFY(!app->EngineReady());
    // The engine object exists even though it never became ready, so the exit has something to
    // delete.
    QVERIFY(app->Engine());
    QVERIFY(shown.empty());
    QVERIFY(!notes.empty());
    QVERIFY2(notes.back().find("BDLKEY.BIN") != std::string::npos, notes.back().c_str());
    // The observer saw the notes as they were made; this checks that they also reached the log
    // file, where a user can read them when no box is shown.
    const std::string log = talvane::shell::StartupLogPath();
    QVERIFY(!log.empty());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    QVERIFY2(text.str().find("could not start") != std::string::npos, text.str().c_str());
    // The exit still deletes the engine object and closes the database.
    QVERIFY(BDX_InitCorvane(talvane::testing::StartupFolder::ProgramFile("Screens/Corvane.bin").c_str(), 1, 0, 0));
    // The test opens the database itself so that there is one for ExitInstance to close. A
    // positive ID now and none after the exit prove the closing.
    QVERIFY(BDX_GetDBComponentID("Project") > 0);
    // The result is the process's exit code: 1 tells the caller that the start failed.
    QCOMPARE(app->ExitInstance(), 1);
    QVERIFY(!app->Engine());
    QVERIFY(BDX_GetDBComponentID("Project") <= 0);
}

void QV2AppTest::reportingRuleSet_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("created");
    QTest::newRow("empty") << QString("") << false;
    QTest::newRow("missing") << QString("Screens/NoReportRules.bin") << false;
    // An absolute path, while the row before it is relative. The first two rows give no reporting
    // engine, yet start-up has to complete in each case.
    QTest::newRow("present") << QString(TALVANE_PROGRAM_DIR "/Screens/Rules.txt") << true;
}

void QV2AppTest::reportingRuleSet()
{
    QFETCH(QString, file);
    QFETCH(bool, created);
    talvane::testing::StartupFolder folder;
    folder.Set("files/ReportingRulesetFile", file.toStdString());
    auto* app = GetQV2App();
    QVERIFY(start(folder));
    QVERIFY(app->StartupComplete());
    QCOMPARE(bool(app->ReportingEngine()), created);
    if (created) {
        // The graphics path follows the program folder in use and not the place of the rule set:
        // the rules come from the build's folder, while the graphs are expected below the test's
        // folder.
        QVERIFY(app->ReportingEngine()->HasRuleSet());
        QCOMPARE(QString::fromStdString(app->ReportingEngine()->GetReportGraphicsPath()),
            QString::fromStdString(folder.Dir().folder() + "Screens/Graphs/"));
    }
}

void QV2AppTest::typeNameAndStatusFailuresAreShownAndStartupGoesOn()
{
    // A string file without the status texts (groups 5 to 8).
    talvane::testing::StartupFolder folder;
    std::ifstream in(talvane::testing::StartupFolder::ProgramFile("Screens/UIStrings.txt"));
    std::string strings, line;
    // Drops the lines whose group is a single digit from 5 to 8. "5,0,..." goes, while "50,1,..."
    // stays because its second character is not a comma, and "4,7,..." stays because 4 is out of
    // range. The size check comes first so that line[1] is not read on a short line.
    while (std::getline(in, line))
        if (!(line.size() > 2 && line[0] >= '5' && line[0] <= '8' && line[1] == ','))
            strings += line + "\n";
    folder.Set("files/UIStringFile", folder.Dir().write("UIStrings.txt", strings))
        .Set("files/BDLCompTypesFile", folder.Dir().file("none.txt"))
        .Set("files/BDLParentTypesFile", folder.Dir().file("none.txt"));
    auto* app = GetQV2App();
    QVERIFY(start(folder));
    std::vector<std::string> startupBoxes;
    // String (4, 0) is the caption of the start-up messages; boxes with another caption are passed
    // over.
    for (const MessageBoxRequest& box : shown)
        if (box.caption == GetUIString(4, 0)) {
            startupBoxes.push_back(box.text);
            QCOMPARE(box.flags & mbox::kIconMask, mbox::kIconInformation);
        }
    // The comparison covers the order as well as the texts: three failures give three boxes, and
    // none of them ends the start.
    QCOMPARE(startupBoxes, (std::vector<std::string>{GetUIString(4, 7), GetUIString(4, 16), GetUIString(4, 8)}));
    QVERIFY(app->StartupComplete());
    QVERIFY(app->MainFrame());
}

void QV2AppTest::automationServerStartShowsNothing()
{
    // A switch may begin with a slash or with a hyphen, and either word means that another program
    // started this one.
    for (const char* word : {"/Embedding", "-Automation"}) {
        talvane::testing::StartupFolder folder;
        // The splash is switched on so that its absence must come from the server start and not
        // from the preference.
        folder.Set("preferences/ShowSplash", "1");
        auto* app = GetQV2App();
        QVERIFY(start(folder, {"talvane", word}));
        QVERIFY(app->StartedAsServer());
        QVERIFY(!app->SplashShown());
        QVERIFY(!app->MainFrame());
        QVERIFY(shown.empty());
        // The same application object is started again in the next pass, so the instance has to
        // end first.
        app->ExitInstance();
    }
}

void QV2AppTest::splashFollowsThePreference()
{
    for (const char* show : {"1", "0"}) {
        talvane::testing::StartupFolder folder;
        folder.Set("preferences/ShowSplash", show);
        auto* app = GetQV2App();
        QVERIFY(start(folder));
        // The two queries differ: the application tells whether this start showed a splash, the
        // splash class whether one is up now. They agree here, and only the second turns false
        // after the splash is closed.
        QCOMPARE(app->SplashShown(), show[0] == '1');
        QCOMPARE(CQVSplashWnd::IsSplashShown(), show[0] == '1');
        // Start-up went on while the splash shows.
        QVERIFY(app->StartupComplete());
        // The splash is closed by hand instead of waiting for it to go. The check after the loop
        // runs events until the class has noticed.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<CQVSplashWnd*>(widget))
                widget->close();
        QTRY_VERIFY(!CQVSplashWnd::IsSplashShown());
        app->ExitInstance();
    }
}

void QV2AppTest::recentFileListKeepsTenEntries()
{
    auto* app = GetQV2App();
    // Twelve entries go into a list of ten, so 1 and 2 drop out. Adding 5 again moves it to the
    // front and makes no second entry, which leaves 5, 12, 11, 10, 9, 8, 7, 6, 4, 3.
    for (int i = 1; i <= 12; ++i)
        app->AddToRecentFileList(QString("/p/%1.qv2").arg(i));
    app->AddToRecentFileList("/p/5.qv2");
    QStringList expected{"/p/5.qv2"};
    for (int i = 12; expected.size() < 10; --i)
        if (i != 5)
            expected << QString("/p/%1.qv2").arg(i);
    QCOMPARE(app->RecentFiles(), expected);
    // The next start publishes the list kept.
    talvane::testing::StartupFolder folder;
    // The expected list has to survive start-up, which reads the stored list and must neither
    // reorder it nor add to it.
    QVERIFY(start(folder));
    QCOMPARE(app->RecentFiles(), expected);
}

void QV2AppTest::commandLineFileSkipsSwitches()
{
    // The process's own arguments: a switch, then the file.
    talvane::testing::StartupFolder folder;
    auto* app = GetQV2App();
    // An empty list makes the application fall back to the arguments of the process, to which
    // main() appended /Embedding and /tmp/project.qv2. For this reason the test calls Use() and
    // InitInstance itself: start() would put another command line in place.
    app->SetCommandLine({});
    folder.Use();
    QVERIFY(app->InitInstance());
    QCOMPARE(QString::fromStdString(app->CommandLineFile()), QString("/tmp/project.qv2"));
    QVERIFY(app->CommandLineHasFile());
    // The process was started with /Embedding as well.
    QVERIFY(!app->MainFrame());
}

void QV2AppTest::shippedUIStringsLoad()
{
    // The start-up messages the program shows name these strings.
    QCOMPARE(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
    std::vector<std::pair<int, int>> pairs = {{10, 0}, {10, 107}, {24, 0}, {29, 14}, {29, 15}};
    for (int i = 0; i <= 5; ++i)
        pairs.emplace_back(0, i);
    for (int i : {0, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})
        pairs.emplace_back(4, i);
    for (int i : {129, 130, 131, 132, 138, 139, 140})
        pairs.emplace_back(10, i);
    for (const auto& [group, index] : pairs) {
        // A string that is not in the file may come back as null or as empty text; the check
        // rejects both and names the pair.
        const char* text = GetUIString(group, index);
        QVERIFY2(text && *text, qPrintable(QString("UI string (%1, %2)").arg(group).arg(index)));
    }
    // The ampersand is doubled because a single one in a label marks the access key; "&&" shows as
    // one "&".
    QCOMPARE(QString(GetUIString(0, 0)), QString("Project && Site"));
    QCOMPARE(QString(GetUIString(0, 5)), QString("Utility"));
    // Formatted with the missing keywords' count and names, the report's path.
    QVERIFY(QString(GetUIString(4, 13)).contains("%d") && QString(GetUIString(4, 13)).contains("%s"));
    // The text serves as a format for one argument, so it must hold exactly one %s: a second would
    // read an argument that was not passed.
    QCOMPARE(QString(GetUIString(10, 131)).count("%s"), 1);
}

void QV2AppTest::messageBoxesGetTheTitleAndAnIcon_data()
{
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<unsigned>("icon");
    // A box without an icon of its own gets the warning icon when its buttons are OK, OK/Cancel,
    // Yes/No or Yes/No/Cancel. The two sets with Retry get none, and an icon passed by the caller
    // is kept.
    QTest::newRow("OK") << mbox::kOk << mbox::kIconWarning;
    QTest::newRow("OK/Cancel") << mbox::kOkCancel << mbox::kIconWarning;
    QTest::newRow("Yes/No") << mbox::kYesNo << mbox::kIconWarning;
    QTest::newRow("Yes/No/Cancel") << mbox::kYesNoCancel << mbox::kIconWarning;
    QTest::newRow("Abort/Retry/Ignore") << mbox::kAbortRetryIgnore << 0u;
    QTest::newRow("Retry/Cancel") << mbox::kRetryCancel << 0u;
    QTest::newRow("own icon") << (mbox::kYesNo | mbox::kIconQuestion) << mbox::kIconQuestion;
}

void QV2AppTest::messageBoxesGetTheTitleAndAnIcon()
{
    QFETCH(unsigned, type);
    QFETCH(unsigned, icon);
    auto* app = GetQV2App();
    unsigned contextDuringTheBox = 0;
    // This handler takes over from the one of init() for the rest of the test, because the help
    // context has to be read while the box is up.
    talvane::common::ScopedMessageBoxHandler during([&](const MessageBoxRequest& r) {
        shown.push_back(r);
        contextDuringTheBox = app->HelpPromptContext();
        return reply::kYes;
    });
    // The default button is added to each row's type to check that it passes through unchanged
    // next to the icon that is filled in.
    QCOMPARE(app->DoMessageBox("Text", type | mbox::kDefaultButton2, 12), reply::kYes);
    QCOMPARE(shown.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(shown[0].caption), QString("Talvane"));
    QCOMPARE(shown[0].flags & mbox::kIconMask, icon);
    QCOMPARE(shown[0].flags & mbox::kButtonsMask, type & mbox::kButtonsMask);
    QCOMPARE(shown[0].flags & mbox::kDefaultMask, mbox::kDefaultButton2);
    // The context of a prompt is its help number plus 0x30000, so 12 becomes 0x3000C while the box
    // is up. It falls back to 0 afterwards, so that a later request for help does not land on a
    // closed box.
    QCOMPARE(contextDuringTheBox, 0x30000u + 12);
    QCOMPARE(app->HelpPromptContext(), 0u);
}

namespace {

// A project document of the tests: it records what the commands did to it.
struct TestDocument : talvane::shell::ProjectDocument
{
    std::string path;
    bool modified = false;
    // False plays the user who cancels the prompt to save, which has to stop the command that
    // asked.
    bool saveAnswer = true;
    int savePrompts = 0;
    std::string GetPathName() const override { return path; }
    void SetPathName(const std::string& p, bool) override { path = p; }
    bool IsModified() const override { return modified; }
    void SetModifiedFlag(bool m) override { modified = m; }
    bool SaveModifiedPrompt(bool) override
    {
        // The prompt leaves the modified flag alone even when it answers true. A test that finds
        // the flag cleared afterwards thus knows that the command did it.
        ++savePrompts;
        return saveAnswer;
    }
};

// The hooks of a test document; records the kind each new document was made with.
talvane::shell::ProjectDocumentHooks hooksFor(
    TestDocument* document, std::vector<int>* newKinds, std::vector<std::string>* opened)
{
    talvane::shell::ProjectDocumentHooks hooks;
    // The hooks keep bare pointers, so the document and both lists must live as long as commands
    // can reach the hooks.
    hooks.activeDocument = [document] { return document; };
    hooks.newDocument = [newKinds] {
        // The kind is read at the moment the document is made, because the application sets it
        // back to 0 when the command is done.
        newKinds->push_back(GetQV2App()->NewProjectKind());
        return true;
    };
    hooks.openDocument = [opened](const std::string& path) {
        opened->push_back(path);
        return true;
    };
    return hooks;
}

} // namespace

void QV2AppTest::fileMenuOpensARecentProject()
{
    // The list is kept in the user settings from one start to the next, so entries of earlier
    // tests have to go before this start reads them.
    QSettings().remove("Recent File List");
    talvane::testing::StartupFolder folder;
    auto* app = GetQV2App();
    QVERIFY(start(folder));
    QVERIFY(app->RecentFiles().isEmpty());
    const std::string office = folder.Dir().file("Projects/Office/Office.qv2");
    const std::string school = folder.Dir().file("Projects/School.qv2");
    const std::string gone = folder.Dir().file("Projects/Gone.qv2");
    fs::create_directories(fs::path(office).parent_path());
    std::ofstream(office) << "x";
    std::ofstream(school) << "x";
    // The last one added becomes the newest, so the menu shows School first and Gone last.
    for (const std::string& path : {gone, office, school})
        app->AddToRecentFileList(QString::fromStdString(path));
    TestDocument document;
    std::vector<int> kinds;
    std::vector<std::string> opened;
    app->SetProjectDocumentHooks(hooksFor(&document, &kinds, &opened));

    // The File menu lists the recent projects, newest first, between its
    // separators; names inside the projects folder are relative to it.
    CMainFrame* frame = app->MainFrame();
    QVERIFY(frame);
    QMenu* file = frame->menuBar()->actions().value(0)->menu();
    QVERIFY(file);
    const auto recentItems = [file] {
        // The signal is sent by hand because the recent entries are brought up to date when the
        // menu is about to open, and the test never opens it.
        emit file->aboutToShow();
        QStringList items;
        for (QAction* action : file->actions())
            if (const int id = action->data().toInt(); id >= 57616 && id < 57626)
                items << QString("%1 %2").arg(id).arg(action->text());
        return items;
    };
    QCOMPARE(recentItems(), (QStringList{"57616 &1 School.qv2", "57617 &2 Office/Office.qv2", "57618 &3 Gone.qv2"}));
    shown.clear();
    // The action is looked up by its ID on each call, since the same ID can stand for another file
    // once the list has changed. The result tells whether such an item was in the menu.
    const auto choose = [file](int id) {
        for (QAction* action : file->actions())
            if (action->data().toInt() == id)
                return action->trigger(), true;
        return false;
    };
    QVERIFY(choose(57617));
    QCOMPARE(opened, std::vector<std::string>{office});
    QVERIFY(shown.empty());
    // A project that is gone is said so and leaves the list.
    QVERIFY(choose(57618));
    // Still one opened file: the document hook is not called for a project that is no longer on
    // disk.
    QCOMPARE(opened.size(), std::size_t(1));
    QCOMPARE(shown.size(), std::size_t(1));
    QVERIFY(QString::fromStdString(shown[0].text).contains("Gone.qv2"));
    QCOMPARE(recentItems(), (QStringList{"57616 &1 School.qv2", "57617 &2 Office/Office.qv2"}));
    QCOMPARE(app->RecentFiles().size(), 2);
}

void QV2AppTest::newAsksForTheKindOfProject()
{
    talvane::testing::StartupFolder folder;
    auto* app = GetQV2App();
    QVERIFY(start(folder));
    shown.clear();
    // Without the project document: the choice is asked, then the user is told.
    int choice = CDlgFileNew::kBlankSlate;
    int answerOfDialog = reply::kOk;
    int dialogs = 0;
    // The handler refers to the choice and the answer by reference, so the later steps only change
    // these two variables and need no new handler.
    CDlgFileNew::SetModalHandler([&](CDlgFileNew& dialog) {
        ++dialogs;
        // QCOMPARE leaves its function with a plain return when it fails, which does not compile
        // in a handler that returns a value; hence the lambda of its own around it.
        [&] { QCOMPARE(dialog.Choice(), CDlgFileNew::kWizardGenerated); }();
        dialog.SetChoice(choice);
        // Confirm() returns false when the dialog would stay open, and the handler then reports
        // Cancel. That is what happens below for the wizard choice with no wizard to choose.
        return answerOfDialog == reply::kOk && dialog.Confirm() ? reply::kOk : reply::kCancel;
    });
    app->OnCommand(talvane::shell::kIdFileNew);
    QCOMPARE(dialogs, 1);
    QCOMPARE(shown.size(), std::size_t(1));
    QVERIFY(shown[0].text.find("not built") != std::string::npos);
    QCOMPARE(app->NewProjectKind(), 0);

    // With the document: the kind reaches it and goes back to 0 after.
    TestDocument document;
    std::vector<int> kinds;
    std::vector<std::string> opened;
    app->SetProjectDocumentHooks(hooksFor(&document, &kinds, &opened));
    shown.clear();
    app->OnFileNew();
    // Cancel: nothing is made.
    answerOfDialog = reply::kCancel;
    app->OnFileNew();
    // The wizard choice with no wizard to choose does not close the dialog.
    answerOfDialog = reply::kOk;
    choice = CDlgFileNew::kWizardGenerated;
    app->OnFileNew();
    // Three commands were given, but only the first made a document: the second was cancelled and
    // the third was not confirmed.
    QCOMPARE(kinds, (std::vector<int>{talvane::shell::kNewProjectBlankSlate}));
    QCOMPARE(app->NewProjectKind(), 0);
    QVERIFY(shown.empty());
    // A kind set before (by the start-up options) goes straight to the document.
    app->SetNewProjectKind(talvane::shell::kNewProjectWizard);
    app->OnFileNew();
    // Four dialogs in all: one without the document, then blank slate, Cancel and wizard. The last
    // OnFileNew added none, since the kind was already set.
    QCOMPARE(dialogs, 4);
    QCOMPARE(kinds.back(), int(talvane::shell::kNewProjectWizard));
    QCOMPARE(app->NewProjectKind(), 0);
}

void QV2AppTest::newKeepsAnUnsavedProjectWhenTheSaveIsCancelled()
{
    talvane::testing::StartupFolder folder;
    auto* app = GetQV2App();
    QVERIFY(start(folder));
    TestDocument document;
    document.modified = true;
    document.saveAnswer = false;
    std::vector<int> kinds;
    std::vector<std::string> opened;
    app->SetProjectDocumentHooks(hooksFor(&document, &kinds, &opened));
    int dialogs = 0;
    CDlgFileNew::SetModalHandler([&](CDlgFileNew&) {
        ++dialogs;
        return reply::kOk;
    });
    app->OnFileNew();
    // The cancelled save ends the command before anything is lost: the flag stays set, the kind is
    // not asked and no document is made.
    QCOMPARE(document.savePrompts, 1);
    QVERIFY(document.modified);
    QCOMPARE(dialogs, 0);
    QVERIFY(kinds.empty());
    // Saved (or not modified): the flag is cleared before the choice.
    document.saveAnswer = true;
    app->OnFileNew();
    // The test document never clears the flag by itself, so it is the command that did so once the
    // prompt agreed.
    QVERIFY(!document.modified);
    QCOMPARE(dialogs, 1);
}

void QV2AppTest::openOfTheOpenProjectAsksToReload_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("reply");
    QTest::newRow("Yes") << false << reply::kYes;
    QTest::newRow("No") << false << reply::kNo;
    QTest::newRow("Yes, modified") << true << reply::kYes;
}

void QV2AppTest::openOfTheOpenProjectAsksToReload()
{
    QFETCH(bool, modified);
    QFETCH(int, reply);
    talvane::testing::StartupFolder folder;
    auto* app = GetQV2App();
    QVERIFY(start(folder));
    TestDocument document;
    document.path = folder.Dir().file("Projects/Office.qv2");
    document.modified = modified;
    std::vector<int> kinds;
    std::vector<std::string> opened;
    app->SetProjectDocumentHooks(hooksFor(&document, &kinds, &opened));
    // The chosen name differs from the open project's only in case, Office against OFFICE, and
    // still has to count as the same project.
    const std::string chosen = folder.Dir().file("Projects/OFFICE.qv2");
    talvane::shell::SetFileDialogHandler([&](const talvane::shell::FileDialogRequest& r) -> std::optional<QString> {
        // With a project open the dialog starts in that project's folder, given without a slash at
        // the end.
        [&] { QCOMPARE(r.directory, QString::fromStdString(folder.Dir().folder() + "Projects")); }();
        return QString::fromStdString(chosen);
    });
    shown.clear();
    answerWith = reply;
    app->OnCommand(talvane::shell::kIdFileOpen);
    QCOMPARE(shown.size(), std::size_t(1));
    // The question is put together from three strings, and the middle one is added only when there
    // are changes to lose.
    std::string question =
        std::string(GetUIString(10, 138)) + (modified ? GetUIString(10, 139) : "") + GetUIString(10, 140);
    QCOMPARE(QString::fromStdString(shown[0].text), QString::fromStdString(question));
    // The second button, No, is the default, so pressing Enter does not agree to the reload.
    QCOMPARE(shown[0].flags, mbox::kYesNo | mbox::kIconQuestion | mbox::kDefaultButton2);
    QCOMPARE(QString::fromStdString(shown[0].caption), QString("Talvane"));
    // On Yes the path is replaced before opening, so that the document no longer counts as already
    // open, and the modified flag is cleared. On No both stay as they were. The open hook gets the
    // chosen file in either case.
    QCOMPARE(QString::fromStdString(document.path),
        reply == reply::kYes ? QString("-reinitializing-")
                             : QString::fromStdString(folder.Dir().file("Projects/Office.qv2")));
    QCOMPARE(document.modified, reply == reply::kYes ? false : modified);
    QCOMPARE(opened, std::vector<std::string>{chosen});
}

void QV2AppTest::cancelledOpenWithoutAProjectTurnsIntoNew()
{
    talvane::testing::StartupFolder folder;
    auto* app = GetQV2App();
    QVERIFY(start(folder));
    // States the condition of the test: the database holds no project, which is why a cancelled
    // Open has to lead on to New.
    QCOMPARE(int(BDX_GetNumObjects(talvane::shell::GlobalIDs().corvane.Project, 0, nullptr)), 0);
    int dialogs = 0;
    CDlgFileNew::SetModalHandler([&](CDlgFileNew&) {
        ++dialogs;
        return reply::kCancel;
    });
    talvane::shell::SetFileDialogHandler([](const talvane::shell::FileDialogRequest&) { return std::nullopt; });
    // A kind set before the command must not survive the cancelled Open, or New would take it and
    // skip its question.
    app->SetNewProjectKind(talvane::shell::kNewProjectBlankSlate);
    app->OnFileOpen();
    QCOMPARE(app->NewProjectKind(), 0);
    // New is not called from within OnFileOpen but runs later from the event loop: no dialog yet
    // when the command returns, one after events have run.
    QCOMPARE(dialogs, 0);
    QTRY_COMPARE(dialogs, 1);
    QVERIFY(shown.empty());
}

void QV2AppTest::openWithoutTheProjectDocumentSaysSo()
{
    talvane::testing::StartupFolder folder;
    auto* app = GetQV2App();
    QVERIFY(start(folder));
    shown.clear();
    talvane::shell::SetFileDialogHandler(
        [](const talvane::shell::FileDialogRequest&) -> std::optional<QString> { return QString("/p/Office.qv2"); });
    app->OnFileOpen();
    QCOMPARE(shown.size(), std::size_t(1));
    QVERIFY2(shown[0].text.find("\"/p/Office.qv2\" was not opened") != std::string::npos, shown[0].text.c_str());
}

void QV2AppTest::filePromptsStartInTheProjectsFolder()
{
    talvane::testing::StartupFolder folder;
    folder.Use();
    // InitInstance is not called in this test, so the strings have to be loaded by hand before the
    // prompts are used.
    QVERIFY(LoadUIStrings(talvane::testing::StartupFolder::ProgramFile("Screens/UIStrings.txt")));
    const QString before = QDir::currentPath();
    std::vector<talvane::shell::FileDialogRequest> asked;
    talvane::shell::SetFileDialogHandler([&](const talvane::shell::FileDialogRequest& r) -> std::optional<QString> {
        asked.push_back(r);
        return QString("/elsewhere/a.qv2");
    });
    std::string path;
    // The path is empty and no project is given, so the prompt starts in the projects folder. The
    // second call names /data/p/Office.qv2 and starts in /data/p.
    QVERIFY(talvane::shell::PromptForProjectFileName(path, "Open", talvane::shell::kFileMustExist, true, nullptr));
    QCOMPARE(QString::fromStdString(path), QString("/elsewhere/a.qv2"));
    QVERIFY(talvane::shell::PromptForProjectFileName(path, "Save As", 0, false, nullptr, "/data/p/Office.qv2"));
    QCOMPARE(asked.size(), std::size_t(2));
    QCOMPARE(asked[0].directory, QString::fromStdString(folder.Dir().folder() + "Projects/"));
    QCOMPARE(asked[0].filters, (QStringList{"Talvane Project Files (*.qv2)", "BDL Input Files (*.inp)"}));
    QCOMPARE(asked[0].initialFilter, 0);
    QCOMPARE(asked[0].defaultSuffix, QString("qv2"));
    QVERIFY(asked[0].open);
    QCOMPARE(asked[0].flags, talvane::shell::kFileMustExist);
    // Saving: the open project's folder, no BDL input filter.
    QCOMPARE(asked[1].directory, QString("/data/p"));
    QCOMPARE(asked[1].filters, QStringList{"Talvane Project Files (*.qv2)"});
    QVERIFY(!asked[1].open);
    // The start folder travels in the request; the current folder of the process must stay as it
    // was, since relative paths depend on it.
    QCOMPARE(QDir::currentPath(), before);

    // A template without an extension adds no pair.
    talvane::shell::FileFilterList filters;
    std::string extension = "unchanged";
    QVERIFY(!talvane::shell::AppendTemplateFilter(filters, {"Other Files", ""}, &extension));
    QVERIFY(talvane::shell::AppendTemplateFilter(filters, {"Other Files", ".oth"}, &extension));
    // Of the two templates only the second left a filter. The dot of ".oth" stays in the pattern
    // "*.oth" but not in the extension, which becomes "oth".
    QCOMPARE(filters.QtFilters(), QStringList{"Other Files (*.oth)"});
    QCOMPARE(QString::fromStdString(extension), QString("oth"));
}

void QV2AppTest::newProjectFilesMustLieUnderTheProjectsFolder_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("below") << QString("Projects/Office/Office.qv2") << true;
    // The comparison with the projects folder ignores case.
    QTest::newRow("other case") << QString("PROJECTS/Office.qv2") << true;
    QTest::newRow("elsewhere") << QString("Office.qv2") << false;
    // The text begins with the projects folder, but once ".." is resolved the file lies beside it.
    // Comparing the unresolved text would accept it.
    QTest::newRow("climbing out") << QString("Projects/../Office.qv2") << false;
    // "ProjectsOld" begins with "Projects", so the comparison must stop at the end of a folder
    // name and not take any path with the same beginning.
    QTest::newRow("a sibling folder") << QString("ProjectsOld/Office.qv2") << false;
}

void QV2AppTest::newProjectFilesMustLieUnderTheProjectsFolder()
{
    QFETCH(QString, relative);
    QFETCH(bool, accepted);
    talvane::testing::StartupFolder folder;
    folder.Use();
    const std::string chosen = folder.Dir().folder() + relative.toStdString();
    talvane::shell::SetFileDialogHandler([&](const talvane::shell::FileDialogRequest& r) -> std::optional<QString> {
        [&] {
            QVERIFY(!r.open);
            QVERIFY(r.flags & talvane::shell::kOverwritePrompt);
        }();
        return QString::fromStdString(chosen);
    });
    std::string path;
    QCOMPARE(talvane::shell::PromptForNewProjectFileName(path, nullptr, true, nullptr), accepted);
    // A refused file leaves the caller's path empty, so the choice cannot be used by mistake.
    QCOMPARE(QString::fromStdString(path), accepted ? QString::fromStdString(chosen) : QString());
    QCOMPARE(shown.size(), std::size_t(accepted ? 0 : 1));
    if (!accepted)
        QCOMPARE(QString::fromStdString(shown[0].text),
            QString::fromStdString("New project file must reside under the main projects directory.\n\n   " +
                folder.Dir().folder() + "Projects/"));
    // Without the check any file is taken.
    QVERIFY(talvane::shell::PromptForNewProjectFileName(path, nullptr, false, nullptr));
    QCOMPARE(QString::fromStdString(path), QString::fromStdString(chosen));
}

namespace {

// Runs work in a forked child with its crash reports going below stateFolder;
// returns the signal that ended the child (0 when it exited).
int signalOfChild(const std::string& stateFolder, const std::function<void()>& work)
{
    // The crash is made in a copy of the process, so the test itself survives it and can read the
    // signal and the report.
    const pid_t child = fork();
    if (child == 0) {
        // The crash is intended, so the child leaves no core file behind.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // Set in the child only: the parent keeps the state folder that main() gave it.
        setenv("XDG_STATE_HOME", stateFolder.c_str(), 1);
        work();
        // _exit skips destructors and exit handlers. The child holds copies of the parent's
        // objects, and a normal exit would let them clean up things the parent still uses.
        _exit(0);
    }
    int status = 0;
    // -1 stands for a failed fork or wait and matches no signal, so the caller's comparison fails.
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

std::string readText(const fs::path& path)
{
    // A file that cannot be opened gives an empty text, so the search for a line in the report
    // fails instead of the reading.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

void QV2AppTest::startupArmsTheCrashReport()
{
    if (talvane::testing::kUnderAddressSanitizer)
        QSKIP("AddressSanitizer handles these signals itself");
    // No string file: start-up ends early, after the handler is armed.
    QTemporaryDir dir;
    useProgramDirectory(dir);
    const std::string state = dir.path().toStdString() + "/state";
    const int signal = signalOfChild(state, [] {
        // The box about the UI strings comes up in the child as well and needs an answer there.
        talvane::common::ScopedMessageBoxHandler answer([](const MessageBoxRequest&) { return reply::kOk; });
        GetQV2App()->InitInstance();
        // Raised after InitInstance has already failed, which shows that the handler stays armed
        // after a start that gave up.
        std::raise(SIGSEGV);
    });
    // Writing the report must not swallow the crash: the process still has to end by the original
    // signal.
    QCOMPARE(signal, SIGSEGV);
    const std::string report = readText(fs::path(state) / "talvane" / "ERRORLOG.TXT");
    QVERIFY2(report.find("Exception handler called in CQV2App::InitInstance.\n") != std::string::npos, report.c_str());
    // The closing line shows that the report was written to its end and not cut off by the crash.
    QVERIFY2(report.find("===== [end of ERRORLOG.TXT] =====") != std::string::npos, report.c_str());
}

void QV2AppTest::aCrashInAnEventNamesItsControlAndWindow()
{
    if (talvane::testing::kUnderAddressSanitizer)
        QSKIP("AddressSanitizer handles these signals itself");
    QTemporaryDir dir;
    const std::string state = dir.path().toStdString() + "/state";
    const int signal = signalOfChild(state, [] {
        // The handler is installed directly, without a start of the application. Exit code 3 makes
        // signalOfChild() return 0, so a failed installation shows up as a wrong signal.
        if (!talvane::InstallCrashHandler(talvane::DefaultCrashReportFolder(), talvane::shell::kCrashHandlerLocation))
            _exit(3);
        QDialog dialog;
        QPushButton button("Fault", &dialog);
        // The signal is raised while the click is being delivered, so the report has to name the
        // button's class and that of its window instead of the location passed to
        // InstallCrashHandler.
        QObject::connect(&button, &QPushButton::clicked, [] { std::raise(SIGSEGV); });
        dialog.show();
        QTest::mouseClick(&button, Qt::LeftButton);
    });
    QCOMPARE(signal, SIGSEGV);
    const std::string report = readText(fs::path(state) / "talvane" / "ERRORLOG.TXT");
    QVERIFY2(report.find("Exception handler called in QPushButton of QDialog.\n") != std::string::npos, report.c_str());
}

void QV2AppTest::crashTestCommandsExistInDebugBuildsOnly()
{
    // A frame made directly is enough, because the commands are attached when it is constructed.
    CMainFrame frame;
    std::vector<QAction*> commands;
    for (QAction* action : frame.actions())
        if (action->data().toInt() >= 33044 && action->data().toInt() <= 33048)
            commands.push_back(action);
#ifdef NDEBUG
    QVERIFY(commands.empty());
#else
    QCOMPARE(commands.size(), std::size_t(5));
    if (talvane::testing::kUnderAddressSanitizer)
        QSKIP("AddressSanitizer handles these signals itself");
    QTemporaryDir dir;
    for (QAction* command : commands) {
        // Of the five commands only 33048 ends in an arithmetic fault; the other four end in a
        // memory fault.
        const int expected = command->data().toInt() == 33048 ? SIGFPE : SIGSEGV;
        // Each command gets a state folder named after its ID, so that a report found there can
        // only come from that command.
        const std::string state = dir.path().toStdString() + "/" + std::to_string(command->data().toInt());
        const int signal = signalOfChild(state, [command] {
            if (!talvane::InstallCrashHandler(talvane::DefaultCrashReportFolder(), "the test"))
                _exit(3);
            command->trigger();
        });
        QCOMPARE(signal, expected);
        const std::string report = readText(fs::path(state) / "talvane" / "ERRORLOG.TXT");
        QVERIFY2(report.find(expected == SIGFPE ? "(SIGFPE" : "(SIGSEGV") != std::string::npos, report.c_str());
    }
#endif
}

void QV2AppTest::startupOptionsComeOnceTheWindowShows()
{
    talvane::testing::StartupFolder folder;
    auto* app = GetQV2App();
    QVERIFY(start(folder));
    // Not during start-up: once the shown window's events run.
    QCOMPARE(startupOptions, 0);
    QVERIFY(app->MainFrame()->isVisible());
    QTRY_COMPARE(startupOptions, 1);
    // Exit closes the window.
    QTRY_VERIFY(!app->MainFrame()->isVisible());
    app->ExitInstance();
    // The second half counts from zero again; init() does this only between tests.
    startupOptions = 0;

    // A file named on the command line: no options.
    talvane::testing::StartupFolder named;
    QVERIFY(start(named, {"talvane", QString::fromStdString(named.Dir().file("Projects/a.qv2"))}));
    QTRY_COMPARE(shown.size(), std::size_t(1));
    // Runs events a little longer, so that options which came late would still be counted.
    QTest::qWait(20);
    QCOMPARE(startupOptions, 0);
}

void QV2AppTest::startupOptionsChoice_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<std::vector<int>>("newKinds");
    QTest::addColumn<int>("fileDialogs");
    QTest::addColumn<bool>("failureMessage");
    QTest::newRow("blank slate") << int(CDlgStartLoad::kIdBlankSlate) << true << std::vector<int>{2} << 0 << false;
    QTest::newRow("existing project") << int(CDlgStartLoad::kIdSelectExisting) << true << std::vector<int>{} << 1
                                      << false;
    QTest::newRow("recent project") << int(CDlgStartLoad::kIdRecent) << true << std::vector<int>{} << 0 << false;
    QTest::newRow("recent project that fails to open")
        << int(CDlgStartLoad::kIdRecent) << false << std::vector<int>{} << 0 << true;
}

void QV2AppTest::startupOptionsChoice()
{
    QFETCH(int, option);
    QFETCH(bool, opens);
    QFETCH(std::vector<int>, newKinds);
    QFETCH(int, fileDialogs);
    QFETCH(bool, failureMessage);
    talvane::testing::StartupFolder folder;
    auto* app = GetQV2App();
    QVERIFY(start(folder));
    const std::string recent = folder.Dir().file("Projects/Office/Office.qv2");
    fs::create_directories(fs::path(recent).parent_path());
    std::ofstream(recent) << "x";
    // The recent file and the hooks are set after start-up but before events run. The options
    // appear only from the event loop, so they find both in place.
    app->AddToRecentFileList(QString::fromStdString(recent));
    TestDocument document;
    std::vector<int> kinds;
    std::vector<std::string> opened;
    auto hooks = hooksFor(&document, &kinds, &opened);
    if (!opens)
        hooks.openDocument = [&opened](const std::string& path) {
            // The attempt is recorded before it fails, so the test can tell a failed opening from
            // one that was never tried.
            opened.push_back(path);
            return false;
        };
    app->SetProjectDocumentHooks(hooks);
    int dialogs = 0;
    talvane::shell::SetFileDialogHandler([&](const talvane::shell::FileDialogRequest&) -> std::optional<QString> {
        ++dialogs;
        return QString::fromStdString(recent);
    });
    startupAnswer = [&](CDlgStartLoad& dialog) {
        if (option == CDlgStartLoad::kIdRecent) {
            // One entry is expected, the file made above, which is the one selected next.
            [&] { QCOMPARE(dialog.RecentList()->count(), 1); }();
            dialog.SelectRecent(0);
        } else {
            dialog.SelectOption(option);
        }
        return dialog.Confirm() ? reply::kOk : reply::kCancel;
    };
    QTRY_COMPARE(startupOptions, 1);
    // Gives events time to run what the choice set off after the dialog was answered.
    QTest::qWait(20);
    QCOMPARE(kinds, newKinds);
    QCOMPARE(app->NewProjectKind(), 0);
    QCOMPARE(dialogs, fileDialogs);
    QCOMPARE(opened.size(), std::size_t(option == CDlgStartLoad::kIdBlankSlate ? 0 : 1));
    if (!opened.empty())
        QCOMPARE(opened[0], recent);
    QCOMPARE(shown.size(), std::size_t(failureMessage ? 1 : 0));
    if (failureMessage)
        QCOMPARE(shown[0].text, std::string(GetUIString(10, 63)));
    // Only Exit closes the window: it stays after each of these choices, even when the recent
    // project fails to open.
    QVERIFY(app->MainFrame()->isVisible());
}

void QV2AppTest::openFileAndExit()
{
    for (const bool exists : {false, true}) {
        talvane::testing::StartupFolder folder;
        const std::string file = folder.Dir().file("Projects/Auto.qv2");
        if (exists)
            std::ofstream(file) << "x";
        folder.Set("files/OpenFileAndExit", file);
        auto* app = GetQV2App();
        TestDocument document;
        std::vector<int> kinds;
        std::vector<std::string> opened;
        QVERIFY(start(folder));
        // Setting the hooks after start-up is early enough, since the file is opened from the
        // event loop and not during InitInstance.
        app->SetProjectDocumentHooks(hooksFor(&document, &kinds, &opened));
        if (exists) {
            // The window closes by itself once the file has been opened, without the start-up
            // options being shown.
            QTRY_VERIFY(!app->MainFrame()->isVisible());
            QCOMPARE(opened, std::vector<std::string>{file});
            QCOMPARE(startupOptions, 0);
        } else {
            // A missing file: the start-up options as usual.
            QTRY_COMPARE(startupOptions, 1);
            QVERIFY(opened.empty());
        }
        app->ExitInstance();
        // init() runs once for the whole loop, so the count has to be cleared by hand before the
        // second pass.
        startupOptions = 0;
    }
}

int main(int argc, char** argv)
{
    // The application gets a longer copy of the arguments, with a switch and a file at the end,
    // which commandLineFileSkipsSwitches() reads back.
    std::vector<char*> args(argv, argv + argc);
    char embedding[] = "/Embedding";
    char file[] = "/tmp/project.qv2";
    args.push_back(embedding);
    args.push_back(file);
    // QApplication keeps a reference to the count and the pointer to the arguments, so both have
    // to outlive the application object; they are declared before it for that reason.
    int count = static_cast<int>(args.size());
    // Start-up arms the crash report: its folder stays out of the user's home.
    QTemporaryDir state;
    // The variables are set before the application object exists, so that no folder has been
    // looked up yet. The temporary folder is declared first and is therefore deleted last, after
    // the application has let go of it.
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    // The recent-file list stays out of the user's settings too.
    qputenv("XDG_CONFIG_HOME", state.path().toLocal8Bit());
    CQV2App app(count, args.data());
    QV2AppTest test;
    // The count of 1 passes only the program name to Qt Test. It thus runs all tests and does not
    // take /Embedding or the project file for the name of one.
    return QTest::qExec(&test, 1, argv);
}

#include "QV2AppTest.moc"
