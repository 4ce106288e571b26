// Start-up of the application object on the offscreen platform.
#include "talvane/shell/QV2App.h"
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/crash/CrashHandler.h"
#include "common/testing/Sanitizers.h"
#include "talvane/shell/MainFrame.h"
#include "uikit/BitmapResources.h"
#include "uikit/IconResources.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

class QV2AppTest : public QObject
{
    Q_OBJECT
private slots:
    void startupWithoutUIStringsEndsAfterTheBox();
    void startupShowsTheMainFrameWithThePreferences();
    void commandLineFileSkipsSwitches();
    void shippedUIStringsLoad();
    void startupArmsTheCrashReport();
    void crashTestCommandsExistInDebugBuildsOnly();

private:
    // Points the program directory (and so the INI and string files) at a folder.
    void useProgramDirectory(const QTemporaryDir& dir)
    {
        talvane::common::OverrideProgramPath(fs::path(dir.path().toStdString()) / "talvane");
    }
};

void QV2AppTest::startupWithoutUIStringsEndsAfterTheBox()
{
    QTemporaryDir dir;
    useProgramDirectory(dir);
    std::vector<MessageBoxRequest> shown;
    talvane::common::ScopedMessageBoxHandler answer([&](const MessageBoxRequest& r) {
        shown.push_back(r);
        return IDOK;
    });
    auto* app = GetQV2App();
    QVERIFY(!app->InitInstance());
    QCOMPARE(shown.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(shown[0].text), QString("Error initializing UI String Data."));
    QCOMPARE(QString::fromStdString(shown[0].caption), QString("Initialization Error"));
    QCOMPARE(shown[0].flags & MB_ICONMASK, MB_ICONERROR);
    QVERIFY(!app->MainFrame());
    QVERIFY(!app->StartupComplete());
    app->ExitInstance();
}

void QV2AppTest::startupShowsTheMainFrameWithThePreferences()
{
    QTemporaryDir dir;
    fs::create_directories(fs::path(dir.path().toStdString()) / "Screens");
    std::ofstream(fs::path(dir.path().toStdString()) / "Screens" / "UIStrings.txt") << "1, 0, \"Hello\"\n-1\n";
    std::ofstream(fs::path(dir.path().toStdString()) / "talvane.INI") << "[preferences]\nArrowLength=31\n";
    useProgramDirectory(dir);
    auto* app = GetQV2App();
    QVERIFY(app->InitInstance());
    QVERIFY(app->StartupComplete());
    QVERIFY(app->MainFrame());
    QCOMPARE(app->MainFrame()->windowTitle(), QString("Talvane"));
    QCOMPARE(app->ArrowLength(), 31);
    QCOMPARE(app->ArrowHeadLength(), 8);
    QVERIFY(!talvane::LoadBitmapResource(talvane::GetIconResourceID("U7954L")).isNull());
    app->ExitInstance();
    QVERIFY(!app->MainFrame());
}

void QV2AppTest::commandLineFileSkipsSwitches()
{
    QCOMPARE(QString::fromStdString(GetQV2App()->CommandLineFile()), QString("/tmp/project.qv2"));
}

void QV2AppTest::shippedUIStringsLoad()
{
    // The start-up messages the program shows name these strings.
    QCOMPARE(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
    for (const auto& [group, index] : {std::pair{4, 0}, {4, 7}, {4, 8}, {4, 16}, {10, 140}, {24, 0}}) {
        const char* text = GetUIString(group, index);
        QVERIFY2(text && *text, qPrintable(QString("UI string (%1, %2)").arg(group).arg(index)));
    }
}

namespace {

// Runs work in a forked child with its crash reports going below stateFolder;
// returns the signal that ended the child (0 when it exited).
int signalOfChild(const std::string& stateFolder, const std::function<void()>& work)
{
    const pid_t child = fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        setenv("XDG_STATE_HOME", stateFolder.c_str(), 1);
        work();
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

std::string readText(const fs::path& path)
{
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
        talvane::common::ScopedMessageBoxHandler answer([](const MessageBoxRequest&) { return IDOK; });
        GetQV2App()->InitInstance();
        std::raise(SIGSEGV);
    });
    QCOMPARE(signal, SIGSEGV);
    const std::string report = readText(fs::path(state) / "talvane" / "ERRORLOG.TXT");
    QVERIFY2(report.find("Exception handler called in CQV2App::InitInstance.\n") != std::string::npos, report.c_str());
    QVERIFY2(report.find("===== [end of ERRORLOG.TXT] =====") != std::string::npos, report.c_str());
}

void QV2AppTest::crashTestCommandsExistInDebugBuildsOnly()
{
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
        const int expected = command->data().toInt() == 33048 ? SIGFPE : SIGSEGV;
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

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    char embedding[] = "/Embedding";
    char file[] = "/tmp/project.qv2";
    args.push_back(embedding);
    args.push_back(file);
    int count = static_cast<int>(args.size());
    // Start-up arms the crash report: its folder stays out of the user's home.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    CQV2App app(count, args.data());
    QV2AppTest test;
    return QTest::qExec(&test, 1, argv);
}

#include "QV2AppTest.moc"
