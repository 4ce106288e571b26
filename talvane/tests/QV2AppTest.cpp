// Start-up of the application object on the offscreen platform.
#include "talvane/shell/QV2App.h"
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "talvane/shell/MainFrame.h"
#include "uikit/BitmapResources.h"
#include "uikit/IconResources.h"

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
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

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    char embedding[] = "/Embedding";
    char file[] = "/tmp/project.qv2";
    args.push_back(embedding);
    args.push_back(file);
    int count = static_cast<int>(args.size());
    CQV2App app(count, args.data());
    QV2AppTest test;
    return QTest::qExec(&test, 1, argv);
}

#include "QV2AppTest.moc"
