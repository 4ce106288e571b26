// The user guide's pictures, taken from the program as a person walks it:
// the whole main window started from a program folder made of the build's
// files, the reference office opened from its BDL input at the start-up
// question, the input modules' tabs (spreadsheet, 2-D plan, diagrams,
// building report and, on a display with OpenGL, the 3-D view), a property
// screen, the parametric runs, a simulation with its completion dialog, the
// results view and the run's listing in the viewer. Each picture is checked
// (not empty, not of one colour) and saved as PNG into $TALVANE_GUIDE_IMAGES
// (default: a folder of the build tree). scripts/docs-screenshots.sh runs
// this test under Xvfb and copies the pictures into docs/images/.
#include "common/MessageBox.h"
#include "modax/Modax32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "skimlet/app/SkimletDocManager.h"
#include "skimlet/app/SkmvMainFrame.h"
#include "talvane/components/ComponentCommands.h"
#include "talvane/diagrams/ViewAirSystem.h"
#include "talvane/diagrams/ViewCompDiagram.h"
#include "talvane/diagrams/ViewRefrigDiagram.h"
#include "talvane/geometry/ModaxGeometrySource.h"
#include "talvane/inputreport/ViewBuildingReport.h"
#include "talvane/program/ComponentCommandsInstall.h"
#include "talvane/program/PlanViewInstall.h"
#include "talvane/program/ProgramView3D.h"
#include "talvane/propscreens/PropertyDialogs.h"
#include "talvane/propscreens/QVTabDialog.h"
#include "talvane/results/ResultsView.h"
#include "talvane/runs/ParametricDialogs.h"
#include "talvane/runs/SimDialogs.h"
#include "talvane/sheets/DataFormView.h"
#include "talvane/sheets/ViewMainGrid.h"
#include "talvane/shell/DlgBDLToProject.h"
#include "talvane/shell/DlgFileNew.h"
#include "talvane/shell/DlgStartLoad.h"
#include "talvane/shell/FilePrompts.h"
#include "talvane/shell/FrameCommands.h"
#include "talvane/shell/HelpWindow.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/shell/QV2App.h"
#include "talvane/shell/QV2Doc.h"
#include "talvane/tests/StartupFixture.h"
#include "talvane/uikit/PrintPage.h"
#include "talvane/view3d/VtkView.h"
#include "talvane/workspace/TreeViewProject.h"
#include "talvane/workspace/ViewMainTab.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace fs = std::filesystem;
using namespace talvane::shell;
using talvane::workspace::MainTabKind;

namespace {

constexpr const char* kWeatherFile = "USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw";
constexpr int kSpaceCommand = 8;
// The size of the main window in every picture: small enough for a page.
constexpr int kWindowWidth = 1100;
constexpr int kWindowHeight = 720;

// One parametric run for the guide: less lighting power in every space.
constexpr const char* kParametricRuns = "       1,\n"
                                        " PARAMETRIC_RUN , \"Low Lights\", \"1\", \"\", TRUE , \"\",\n"
                                        "  PARAMETRIC_COMPONENT , \"Lights\", BDLCOMKEY , SPACE , ALL ,\n"
                                        "   PARAMETRIC_KEYWORD , LIGHTING-W/AREA , -1, 0.8,\n"
                                        "PARAMETRIC_END ,";

QString imagesFolder()
{
    const QString set = qEnvironmentVariable("TALVANE_GUIDE_IMAGES");
    return set.isEmpty() ? QStringLiteral(TALVANE_GUIDE_IMAGES_DEFAULT) : set;
}

// Why a picture is no picture ("" when it is one): empty, tiny, or one
// colour nearly everywhere (a window that did not paint).
QString faultOf(const QImage& image)
{
    if (image.isNull() || image.width() < 64 || image.height() < 64)
        return QStringLiteral("empty or tiny");
    std::map<QRgb, int> counts;
    int samples = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3, ++samples)
            ++counts[image.pixel(x, y)];
    int largest = 0;
    for (const auto& [colour, count] : counts)
        largest = std::max(largest, count);
    if (counts.size() < 8)
        return QStringLiteral("only %1 colours").arg(counts.size());
    if (largest > samples * 97 / 100)
        return QStringLiteral("one colour covers %1 %").arg(100 * largest / samples);
    return {};
}

// The modal windows the walk opens: each expected one is handled (grabbed,
// answered) on the second tick it is seen, so that it has laid itself out;
// the run's progress window is left to the run; any other is recorded and
// closed, so that a surprise never hangs the test.
class ModalWatcher : public QObject
{
public:
    using Handler = std::function<bool(QWidget*)>; // true: handled

    ModalWatcher()
    {
        m_timer.setInterval(60);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }
    void Expect(Handler handler) { m_expected.push_back(std::move(handler)); }
    bool AllHandled() const { return m_expected.empty(); }
    QStringList unexpected;
    std::function<void(QWidget*)> progress; // the run's progress window, while it runs

private:
    void tick()
    {
        // A handler that lets events run must not be entered again.
        if (m_busy)
            return;
        m_busy = true;
        handle();
        m_busy = false;
    }
    void handle()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            m_seen = nullptr;
            return;
        }
        if (modal != m_seen) {
            m_seen = modal;
            return;
        }
        if (!m_expected.empty() && m_expected.front()(modal)) {
            m_expected.erase(m_expected.begin());
            m_seen = nullptr;
            return;
        }
        if (QString(modal->metaObject()->className()) == QLatin1String("CProgressWnd")) {
            if (progress)
                progress(modal);
            return;
        }
        unexpected << QStringLiteral("%1 \"%2\"").arg(modal->metaObject()->className(), modal->windowTitle());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        m_seen = nullptr;
    }

    QTimer m_timer;
    QWidget* m_seen = nullptr;
    bool m_busy = false;
    std::vector<Handler> m_expected;
};

} // namespace

class GuideScreenshotsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void startQuestionOpensTheReferenceOffice();
    void inputModulesAndTheirTabs();
    void propertyScreenOfASpace();
    void undoAndHelpOnAPropertyScreen();
    void parametricRuns();
    void simulationAndItsResults();
    void listingInTheViewer();

private:
    // Saves the picture under name after checking it.
    void shoot(const QString& name, const QImage& image)
    {
        const QString fault = faultOf(image);
        QVERIFY2(fault.isEmpty(), qPrintable(name + ": " + fault));
        QVERIFY2(image.save(QDir(imagesFolder()).filePath(name + ".png"), "PNG", 9), qPrintable(name));
        ++m_pictures;
    }
    void shootFrame(const QString& name)
    {
        settle();
        shoot(name, frame()->grab().toImage());
    }
    static void settle()
    {
        for (int round = 0; round < 6; ++round) {
            QCoreApplication::processEvents();
            QTest::qWait(40);
        }
    }
    CMainFrame* frame() const { return GetQV2App()->MainFrame(); }
    CViewMainTab* tabView() const { return qobject_cast<CViewMainTab*>(frame()->MainView()); }
    // Shows the module's tab of the kind; false when the module has no such tab.
    bool showTab(int module, MainTabKind kind)
    {
        frame()->SetActiveModule(module, true);
        CViewMainTab* tabs = tabView();
        if (!tabs || tabs->FindTab(kind) < 0)
            return false;
        tabs->setCurrentIndex(tabs->FindTab(kind));
        settle();
        return true;
    }
    // Makes the tree's item of that name current (its component the active one).
    bool selectInTree(const QString& name)
    {
        QTreeWidget* tree = frame()->ProjectTree();
        const auto found =
            tree ? tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive) : QList<QTreeWidgetItem*>();
        if (found.isEmpty())
            return false;
        tree->setCurrentItem(found.first());
        settle();
        return true;
    }
    void trigger(int command)
    {
        frame()->UpdateCommandUI();
        QAction* action = frame()->Command(command);
        QVERIFY2(action && action->isEnabled(), qPrintable(QString::number(command)));
        action->trigger();
    }
    std::string projects() const { return m_folder->Dir().folder() + "Projects/"; }
    std::string projectPath() const { return projects() + "reference/reference.qv2"; }

    std::unique_ptr<talvane::testing::StartupFolder> m_folder;
    std::unique_ptr<CQV2Doc> m_document;
    std::unique_ptr<talvane::common::ScopedMessageBoxHandler> m_answer;
    std::vector<MessageBoxRequest> m_shown;
    std::unique_ptr<ModalWatcher> m_modals;
    int m_pictures = 0;
};

void GuideScreenshotsTest::initTestCase()
{
    QVERIFY(QDir().mkpath(imagesFolder()));
    // The program's own settings, but with projects, caches and the weather
    // folder of the build in a scratch folder or the build's program folder.
    m_folder = std::make_unique<talvane::testing::StartupFolder>();
    const std::string bin = std::string(TALVANE_PROGRAM_DIR) + "/";
    m_folder->Set("paths/WeatherPath", bin + "Weather/")
        .Set("paths/LastSimWthr", kWeatherFile)
        .Set("files/ReportingRulesetFile", bin + "Screens/ReportRules.txt")
        .Set("preferences/ShowBDLReadProgress", "0");
    m_folder->Use();
    // The result catalogue, help pages, reports and pictures sit beside the
    // program.
    for (const char* item : {"NHRList.txt", "Help", "Reports", "Screens", "Icons"})
        fs::create_symlink(fs::path(bin) / item, m_folder->Dir().path() / item);
    fs::create_directories(m_folder->Dir().path() / "in");
    for (const char* f : {"reference.inp", "office-materials.inc", "user.lib"})
        fs::copy_file(
            fs::path(TALVANE_SOURCE_DIR) / "parsek/tests/data/reference" / f, m_folder->Dir().path() / "in" / f);

    m_answer = std::make_unique<talvane::common::ScopedMessageBoxHandler>([this](const MessageBoxRequest& r) {
        m_shown.push_back(r);
        const unsigned buttons = r.flags & 0xF;
        return buttons == mbox::kYesNo || buttons == mbox::kYesNoCancel ? reply::kYes : reply::kOk;
    });
    m_modals = std::make_unique<ModalWatcher>();

    // The windows the program's main() wires up.
    m_document = std::make_unique<CQV2Doc>();
    m_document->InstallHooks(GetQV2App());
    auto& tree = talvane::workspace::TreeServices();
    tree.propertiesDialogID = [](int* tab, int command) {
        return talvane::propscreens::PropertyScreenOf(command, tab);
    };
    tree.showPropertyDialog = [](int, int, int command, QWidget* parent) {
        return talvane::propscreens::OpenPropertyDialog(parent, command, -1);
    };
    SetBDLErrorQuestion([](int, bool, const std::string&, bool) { return true; });
    talvane::program::InstallComponentCommands();
    talvane::sheets::RegisterSpreadsheetTab();
    talvane::sheets::RegisterDataFormTab();
    talvane::planview::InstallPlanView(
        m_document.get(),
        [] {
            BDLRecalcGeometry();
            return std::make_unique<talvane::geometry::ModaxGeometrySource>();
        },
        [] { return !BDLReadRunning(); });
    talvane::diagrams::RegisterAirSideDiagramTab([] {
        BDLRecalcGeometry();
        return std::make_unique<talvane::geometry::ModaxGeometrySource>();
    });
    talvane::view3d::Install3DView(m_document.get(), [] {
        BDLRecalcGeometry();
        return std::make_unique<talvane::geometry::ModaxGeometrySource>();
    });
    talvane::diagrams::RegisterWaterSideDiagramTab();
    talvane::diagrams::RegisterRefrigerationDiagramTab();
    talvane::inputreport::RegisterBuildingReportTab([] {
        const CQV2App* app = GetQV2App();
        return app ? app->ReportingEngine() : nullptr;
    });
}

void GuideScreenshotsTest::cleanupTestCase()
{
    QCoreApplication::processEvents();
    if (m_document)
        m_document->SetModifiedFlag(false);
    GetQV2App()->ExitInstance();
    GetQV2App()->SetProjectDocumentHooks({});
    m_document.reset();
    CDlgStartLoad::SetModalHandler({});
    CDlgBDLToProject::SetModalHandler({});
    CDlgFileNew::SetModalHandler({});
    SetFileDialogHandler({});
    m_modals.reset();
    m_answer.reset();
    m_folder.reset();
    qInfo("%d pictures in %s", m_pictures, qPrintable(imagesFolder()));
}

// Started without a file, the program asks how to begin; an existing
// project is chosen, and the file is the reference office's BDL input, which
// becomes a project of its own.
void GuideScreenshotsTest::startQuestionOpensTheReferenceOffice()
{
    const std::string input = m_folder->Dir().file("in/reference.inp");
    bool asked = false;
    CDlgStartLoad::SetModalHandler([&](CDlgStartLoad& dialog) {
        asked = true;
        dialog.show();
        dialog.SelectOption(CDlgStartLoad::kIdSelectExisting);
        settle();
        shoot("start-options", dialog.grab().toImage());
        return reply::kOk;
    });
    SetFileDialogHandler([&](const FileDialogRequest&) { return QString::fromStdString(input); });
    bool created = false;
    CDlgBDLToProject::SetModalHandler([&](CDlgBDLToProject& dialog) {
        created = true;
        dialog.Form().weatherFile = kWeatherFile;
        dialog.show();
        settle();
        shoot("project-from-bdl", dialog.grab().toImage());
        return reply::kOk;
    });
    CDlgFileNew::SetModalHandler([](CDlgFileNew&) { return reply::kCancel; });
    GetQV2App()->SetCommandLine({"talvane"});
    QVERIFY(GetQV2App()->InitInstance());
    QVERIFY(frame());
    frame()->showNormal();
    frame()->resize(kWindowWidth, kWindowHeight);
    for (int round = 0; round < 8 && !created; ++round)
        settle();
    QVERIFY(asked);
    QVERIFY(created);
    QVERIFY2(m_shown.empty(), m_shown.empty() ? "" : m_shown[0].text.c_str());
    QCOMPARE(QString::fromStdString(m_document->GetPathName()), QString::fromStdString(projectPath()));
    QCOMPARE(m_document->BDLReadResult(), 0);
    frame()->resize(kWindowWidth, kWindowHeight);
    // The spaces in the Internal Loads spreadsheet: a space chosen in the tree.
    QVERIFY(showTab(talvane::workspace::kModuleLoads, MainTabKind::Spreadsheet));
    QVERIFY(selectInTree("Office 1"));
    shootFrame("main-window");
}

void GuideScreenshotsTest::inputModulesAndTheirTabs()
{
    QVERIFY(showTab(talvane::workspace::kModuleShell, MainTabKind::Plan2D));
    shootFrame("plan-2d");
    QVERIFY(showTab(talvane::workspace::kModuleAirHVAC, MainTabKind::AirSideDiagram));
    shootFrame("air-side-diagram");
    QVERIFY(showTab(talvane::workspace::kModuleAirHVAC, MainTabKind::BuildingReport));
    shootFrame("building-report");
    // File > Print Preview shows the report's pages.
    bool previewed = false;
    auto previous = talvane::SetPrintDialogRunner([&](QDialog& dialog) {
        previewed = qobject_cast<QPrintPreviewDialog*>(&dialog) != nullptr;
        dialog.resize(kWindowWidth * 3 / 4, kWindowHeight * 3 / 4);
        dialog.show();
        settle();
        shoot("print-preview", dialog.grab().toImage());
        return int(QDialog::Rejected);
    });
    trigger(cmd::kFilePrintPreview);
    for (int round = 0; round < 4 && !previewed; ++round)
        settle();
    talvane::SetPrintDialogRunner(previous);
    QVERIFY(previewed);
    QVERIFY(showTab(talvane::workspace::kModuleWaterHVAC, MainTabKind::WaterSideDiagram));
    shootFrame("water-side-diagram");
    // The 3-D view needs OpenGL: on a display (Xvfb with xcb) its tab is there.
    if (!talvane::view3d::OpenGLAvailable(nullptr)) {
        qInfo("No OpenGL on the '%s' platform: the 3-D view is left out.", qPrintable(QGuiApplication::platformName()));
        return;
    }
    QVERIFY(showTab(talvane::workspace::kModuleShell, MainTabKind::Geometry3D));
    QTest::qWait(300);
    shootFrame("view-3d");
}

void GuideScreenshotsTest::propertyScreenOfASpace()
{
    QVERIFY(showTab(talvane::workspace::kModuleLoads, MainTabKind::Spreadsheet));
    int office1 = -1;
    for (int i = 0; i < BDLExpGetCommandNumOccurences(kSpaceCommand); ++i)
        if (const char* n = Modax_GetComponentName(kSpaceCommand, i); n && std::string(n) == "Office 1")
            office1 = Modax_GetReferenceIndex(kSpaceCommand, i);
    QVERIFY(office1 >= 0);
    bool shown = false;
    talvane::propscreens::SetPropertyDialogRunner([&](CQVTabDialog& dialog) {
        shown = true;
        dialog.show();
        settle();
        shoot("property-screen", dialog.grab().toImage());
        return reply::kCancel;
    });
    QVERIFY(talvane::propscreens::OpenPropertyDialog(frame(), kSpaceCommand, office1));
    talvane::propscreens::SetPropertyDialogRunner({});
    QVERIFY(shown);
}

// A height typed on the space's screen, then Edit > Undo (Ctrl+Z) gives the
// old one back; F1 on the field opens its help in the program's help window.
void GuideScreenshotsTest::undoAndHelpOnAPropertyScreen()
{
    int office1 = -1;
    for (int i = 0; i < BDLExpGetCommandNumOccurences(kSpaceCommand); ++i)
        if (const char* n = Modax_GetComponentName(kSpaceCommand, i); n && std::string(n) == "Office 1")
            office1 = Modax_GetReferenceIndex(kSpaceCommand, i);
    QVERIFY(office1 >= 0);
    QString typed, undone;
    talvane::propscreens::SetPropertyDialogRunner([&](CQVTabDialog& dialog) {
        dialog.show();
        settle();
        auto* height = qobject_cast<QLineEdit*>(talvane::GetDlgItem(&dialog, 10815));
        if (!height)
            return reply::kCancel;
        height->setFocus();
        height->selectAll();
        QTest::keyClicks(height, "13.25");
        QTest::keyClick(height, Qt::Key_Return);
        settle();
        typed = height->text();
        height->setFocus();
        QTest::keyClick(height, Qt::Key_Z, Qt::ControlModifier);
        settle();
        undone = height->text();
        shoot("property-screen-undo", dialog.grab().toImage());
        height->setFocus();
        QTest::keyClick(height, Qt::Key_F1);
        settle();
        if (CHelpWindow* help = CHelpWindow::Instance()) {
            help->resize(640, 520);
            settle();
            shoot("help-window", help->grab().toImage());
            help->close();
        }
        return reply::kOk;
    });
    QVERIFY(talvane::propscreens::OpenPropertyDialog(frame(), kSpaceCommand, office1));
    talvane::propscreens::SetPropertyDialogRunner({});
    QVERIFY2(typed.startsWith("13.2"), qPrintable(typed));
    QVERIFY2(undone.startsWith("10"), qPrintable(undone));
}

// A run defined beside the project is read with it; Tools > Parametric Runs
// shows it.
void GuideScreenshotsTest::parametricRuns()
{
    std::ofstream(projects() + "reference/reference.prd", std::ios::binary) << kParametricRuns;
    QCOMPARE(m_document->OpenProject(projectPath(), true, true, 0, true, true, -1, -1), 1);
    QCOMPARE(m_document->ParametricRuns().Count(), 1);
    bool shown = false;
    m_modals->Expect([&](QWidget* w) {
        auto* dialog = qobject_cast<CDlgParametricRuns*>(w);
        if (!dialog)
            return false;
        shown = true;
        // The run's component selection with its keyword.
        dialog->resize(860, 520);
        if (auto* runs = dialog->findChild<QTreeWidget*>()) {
            const auto found = runs->findItems(QStringLiteral("Lights"), Qt::MatchExactly | Qt::MatchRecursive);
            if (!found.isEmpty())
                runs->setCurrentItem(found.first());
        }
        settle();
        shoot("parametric-runs", dialog->grab().toImage());
        dialog->reject();
        return true;
    });
    trigger(cmd::kParametricRuns);
    QVERIFY(shown);
    QVERIFY2(m_modals->unexpected.isEmpty(), qPrintable(m_modals->unexpected.join(", ")));
}

// Tools > Perform Simulation runs the baseline and the parametric run; the
// completion dialog goes on to the results, where two reports are shown.
void GuideScreenshotsTest::simulationAndItsResults()
{
    m_document->SetModifiedFlag(false);
    bool progressShot = false;
    m_modals->progress = [&](QWidget* w) {
        if (!progressShot && faultOf(w->grab().toImage()).isEmpty()) {
            progressShot = true;
            w->grab().toImage().save(QDir(imagesFolder()).filePath("run-progress.png"), "PNG", 9);
        }
    };
    QString completion;
    // With parametric runs the runs to simulate are asked first: the
    // baseline and the run, both ticked.
    int runsOffered = 0;
    m_modals->Expect([&](QWidget* w) {
        auto* dialog = qobject_cast<CDlgRunSim*>(w);
        if (!dialog)
            return false;
        runsOffered = dialog->List()->count();
        shoot("run-selection", dialog->grab().toImage());
        dialog->findChild<QPushButton*>(QStringLiteral("button%1").arg(CDlgRunSim::kSimulateId))->click();
        return true;
    });
    m_modals->Expect([&](QWidget* w) {
        auto* dialog = qobject_cast<CDlgSimComplete*>(w);
        if (!dialog)
            return false;
        completion = dialog->MessageText();
        shoot("simulation-complete", dialog->grab().toImage());
        dialog->Button(CDlgSimComplete::kResultsId)->click();
        return true;
    });
    m_shown.clear();
    trigger(cmd::kPerformSimulation);
    m_modals->progress = {};
    QVERIFY2(m_modals->AllHandled(), "no completion dialog");
    QVERIFY2(m_modals->unexpected.isEmpty(), qPrintable(m_modals->unexpected.join(", ")));
    QVERIFY2(m_shown.empty(), m_shown.empty() ? "" : m_shown[0].text.c_str());
    // The baseline and the parametric run.
    QCOMPARE(runsOffered, 2);
    QVERIFY2(completion.contains(QLatin1String("2 simulation(s) completed")), qPrintable(completion));
    // Running changed nothing a person made: Exit and Open ask nothing.
    QVERIFY(!m_document->IsModified());
    const std::string base = projects() + "reference/reference - Baseline Design";
    QVERIFY(fs::exists(base + ".SIM"));

    // Results mode: the reports tree and the runs of the project.
    auto* view = qobject_cast<CResultsView*>(frame()->CurrentView());
    QVERIFY(view);
    auto* reports = frame()->findChild<CTreeViewReports*>();
    QVERIFY(reports);
    const auto choose = [&](const QString& title) {
        for (QTreeWidgetItemIterator it(reports); *it; ++it)
            if ((*it)->text(0) == title) {
                reports->setCurrentItem(*it);
                return true;
            }
        return false;
    };
    QVERIFY(choose(QStringLiteral("Monthly Energy Consumption by Enduse")));
    for (QTreeWidgetItemIterator it(frame()->RunsTree()); *it; ++it)
        if ((*it)->text(0).contains(QLatin1String("Baseline")))
            frame()->RunsTree()->setCurrentItem(*it);
    view->FitWidth();
    shootFrame("results-monthly-energy");
    QVERIFY(choose(QStringLiteral("Annual Building Summary")));
    shootFrame("results-annual-summary");
    QVERIFY2(m_shown.empty(), m_shown.empty() ? "" : m_shown[0].text.c_str());
}

// The baseline's listing in the listing viewer (a program of its own; its
// window is made here in the same way).
void GuideScreenshotsTest::listingInTheViewer()
{
    const QString listing = QString::fromStdString(projects() + "reference/reference - Baseline Design.SIM");
    talvane::skimlet::CSkimletDocManager viewer;
    talvane::skimlet::CSkmvMainFrame* window = viewer.OpenDocumentFile(listing);
    QVERIFY(window);
    window->resize(kWindowWidth, kWindowHeight);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    settle();
    shoot("listing-viewer", window->grab().toImage());
    window->close();
}

int main(int argc, char** argv)
{
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", state.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", state.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", state.path().toLocal8Bit());
    talvane::view3d::SetDefaultSurfaceFormat();
    CQV2App app(argc, argv);
    GuideScreenshotsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GuideScreenshotsTest.moc"
