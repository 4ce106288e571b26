// The building report tab on the reference office building: the report of
// the active component through the shipped reporting rule set, its headers
// and footers, the zoom and view commands of the report bar, and the bar's
// place across leaving and entering the tab.
#include "talvane/inputreport/ViewBuildingReport.h"
#include "talvane/inputreport/InputReport.h"

#include "common/MessageBox.h"
#include "common/testing/TempDir.h"
#include "kitbin/Kitbin32.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/andlow/Andlow.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "platform/txtext/TXTextControl.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/uikit/ScreenMetrics.h"

#include <QAction>
#include <QTextDocument>
#include <QToolBar>
#include <QtTest>

#include <filesystem>

using namespace talvane::inputreport;
namespace fs = std::filesystem;

namespace {

// The loop returns at its first match, so of two components with one name the earlier one is
// found. A null name is skipped before the comparison, and 0 means that nothing matched.
int ReferenceNamed(int command, const std::string& name)
{
    for (int i = 0; i < BDLExpGetCommandNumOccurences(command); ++i)
        if (const char* n = Modax_GetComponentName(command, i); n && name == n)
            return BDLExpGetFirstCommandReference(command) + i;
    return 0;
}

} // namespace

// Qt Test runs initTestCase first and then the other private slots in the order they are declared;
// a failure in initTestCase skips the rest. The slots share the loaded model, the rule engine and
// the program-wide active object and module, so a slot that checks a report sets these for itself.
// The views are built anew in the slots.
class ViewBuildingReportTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void vavSystemShowsARowPerZoneAndThePageNumber();
    void projectReportListsEverySystemOnceEach();
    void otherComponentsGetTheNoInputPageWithTheirTypeName();
    void zoomStepsAndTheCommandsEnabledByMode();
    void reportBarComesBackWhereItFloated();

private:
    // The views get this as a plain pointer. They live inside one slot, so the engine outlives
    // them.
    std::unique_ptr<CZEF2BaseClass> m_engine;
    talvane::testing::TempDir m_dir{"inputreport"};
    // Texts of the message boxes shown so far. Several slots check that it is empty, so a slot
    // that provokes a box has to clear it again.
    std::vector<std::string> m_boxes;
};

void ViewBuildingReportTest::initTestCase()
{
    // Boxes are recorded and answered with OK at once; a real one would wait for a user and stop
    // the run.
    SetMessageBoxHandler([this](const MessageBoxRequest& r) {
        m_boxes.push_back(r.text);
        return reply::kOk;
    });
    talvane::SetScreenTextMetrics({7, 16});
    for (const char* f : {"reference.inp", "office-materials.inc", "user.lib"})
        fs::copy_file(fs::path(REFERENCE_DATA) / f, m_dir.path() / f, fs::copy_options::overwrite_existing);
    QCOMPARE(RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN"), 1);
    Kitbin_InitLibraryData(1, 0, TALVANE_ENGINE_DIR "/");
    TamselInitFileDirInfo(m_dir.path().c_str(), TALVANE_ENGINE_DIR, "reference.inp", 0);
    QCOMPARE(ReadParsekInputFile(0, 0, 12, 1, 0, nullptr), 0);
    Modax_SetBlockSource(&GetBDLStruct);
    BDLExpResetModStruct();
    QCOMPARE(Modax32_Init(""), 1);
    QCOMPARE(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1);
    std::string misses;
    LoadCorvaneIDs(misses);
    // The project test passes this id as its command, so the setup ends here if the ids were not
    // loaded.
    QVERIFY(talvane::shell::GlobalIDs().corvane.Project > 0);
    m_engine = std::make_unique<CZEF2BaseClass>();
    int read = 0;
    QCOMPARE(m_engine->Z2_RuleProcRead(SHIPPED_REPORT_RULES, 1, &read), 1);
}

// Takes one view through a start page, a system's report, a report that fails and a zone's report,
// so that what one report leaves behind is seen by the next.
void ViewBuildingReportTest::vavSystemShowsARowPerZoneAndThePageNumber()
{
    CViewBuildingReport view(m_engine.get());
    view.resize(1000, 700);
    view.OnInitialUpdate();
    // OnInitialUpdate has already filled the page, and before any component is reported that is
    // the page without an input summary.
    QVERIFY(view.TextControl()->ToPlainText().contains("No input summary"));
    const int vav = ReferenceNamed(kSystemCommand, "Floor 2 VAV");
    // The active object and the module are set before the report is asked for, as the report
    // depends on more than the two arguments.
    SetActiveObject(kActiveObjectBDL, kSystemCommand, vav);
    SetCurrentModule(kAirHVACModule);
    QCOMPARE(view.ShowComponentReport(kSystemCommand, vav), 1);
    QCOMPARE(view.Title(), std::string(kSystemTitle));
    const QTextDocument& doc = view.TextControl()->Document();
    const QString text = doc.toPlainText();
    QVERIFY2(text.contains("Office 2 Zone") && text.contains("Conference Zone"), qPrintable(text));
    QVERIFY(!text.contains("Lobby Zone"));
    QVERIFY(doc.toHtml().contains("<table"));
    const std::vector<QString> footer = view.TextControl()->FooterTexts(1);
    // QCOMPARE leaves the slot on a mismatch, so footer[2] is read only when there are three
    // texts.
    QCOMPARE(footer.size(), std::size_t(3));
    QCOMPARE(footer[2], QStringLiteral("Page 1"));
    QCOMPARE(view.TextControl()->HeaderTexts(1).front(), QString::fromLatin1(kSystemTitle));
    // The scratch file stays in the program's own temporary folder.
    const fs::path file = view.ReportFile();
    QVERIFY(fs::exists(file));
    QVERIFY(file.parent_path() != fs::current_path());
    QVERIFY(file.parent_path() != m_dir.path());
    QCOMPARE(file.parent_path().string(), ReportScratchFolder());

    // A scratch file that cannot be written: the page keeps the report
    // before, and the message names the file.
    const QString before = view.TextControl()->ToPlainText();
    fs::remove(file);
    // A directory now has the file's name, so opening the file for writing fails, even for a user
    // whom file permissions would not hold back.
    fs::create_directory(file);
    const int wall = ReferenceNamed(kConstructionCommand, "Ext Wall");
    SetActiveObject(kActiveObjectBDL, kConstructionCommand, wall);
    QCOMPARE(view.ShowComponentReport(kConstructionCommand, wall), 0);
    // Removes the empty directory, which frees the name for the next report.
    fs::remove(file);
    QCOMPARE(view.TextControl()->ToPlainText(), before);
    // The title stays with the page it belongs to: a failed report changes neither of them.
    QCOMPARE(view.Title(), std::string(kSystemTitle));
    QCOMPARE(m_boxes.size(), std::size_t(1));
    QVERIFY(m_boxes.front().find(file.string()) != std::string::npos);
    // Without this the check for no boxes at the end of the slot would see the expected one.
    m_boxes.clear();

    // A zone reports its system with all of that system's zones.
    const int conference = ReferenceNamed(kZoneCommand, "Conference Zone");
    SetActiveObject(kActiveObjectBDL, kZoneCommand, conference);
    QCOMPARE(view.ShowComponentReport(kZoneCommand, conference), 1);
    QVERIFY(view.TextControl()->ToPlainText().contains("Office 2 Zone"));
    QVERIFY(m_boxes.empty());
}

// Reads the scratch file and not the control's plain text, because the checks count tags, which
// the plain text no longer has.
void ViewBuildingReportTest::projectReportListsEverySystemOnceEach()
{
    CViewBuildingReport view(m_engine.get());
    view.OnInitialUpdate();
    const int project = talvane::shell::GlobalIDs().corvane.Project;
    // The project tree's root makes the project active (no BDL source).
    SetActiveObject(0, project, 0);
    SetCurrentModule(kAirHVACModule);
    QCOMPARE(view.ShowComponentReport(project, 0), 1);
    QCOMPARE(view.Title(), std::string(kSystemTitle));
    std::ifstream in(view.ReportFile());
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto count = [&](const std::string& what) {
        int n = 0;
        // The search goes on one character behind the last match; starting at the match itself
        // would find it again without end.
        for (std::size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1))
            ++n;
        return n;
    };
    // One opening and one closing tag for three systems: their parts are joined into a single page
    // and are not three pages in a row.
    QCOMPARE(count("<html>"), 1);
    // The blank after the word keeps a heading that merely begins with the same letters, such as
    // Systems, out of the count.
    QCOMPARE(count("<h3>System "), 3);
    QCOMPARE(count("<h3>Project totals</h3>"), 1);
    QCOMPARE(count("</body></html>"), 1);
    QVERIFY(html.find("<tr><td>Systems</td><td>3</td></tr>") != std::string::npos);
    QVERIFY(html.find("<tr><td>Zones served (not plenums)</td><td>4</td></tr>") != std::string::npos);
    QVERIFY(html.find("class=\"error\"") == std::string::npos);
    // Another module: the project has no report there.
    SetCurrentModule(1);
    // The page without a summary counts as shown, so the result is 1 here too.
    QCOMPARE(view.ShowComponentReport(project, 0), 1);
    QVERIFY(view.TextControl()->ToPlainText().contains("No input summary"));
    QVERIFY(view.Title() != kSystemTitle);
}

// Tells the results apart: 1 when a page was shown, even one without a summary, and 0 when the
// view has no engine to make one.
void ViewBuildingReportTest::otherComponentsGetTheNoInputPageWithTheirTypeName()
{
    CViewBuildingReport view(m_engine.get());
    view.OnInitialUpdate();
    SetCurrentModule(kAirHVACModule);
    const int loop = ReferenceNamed(64, "HW Loop");
    // A reference of 0 could go unnoticed further down, where a page without a summary is expected
    // anyway.
    QVERIFY(loop > 0);
    SetActiveObject(kActiveObjectBDL, 64, loop);
    QCOMPARE(view.ShowComponentReport(64, loop), 1);
    QVERIFY(view.TextControl()->ToPlainText().contains("No input summary"));
    // Searching backwards from position 0 is a test for how the title begins. The start and the
    // end of the title are fixed here, and the type name between them is left open except that it
    // must not be the placeholder.
    QVERIFY(view.Title().rfind("Talvane ", 0) == 0);
    QVERIFY(view.Title().find("Summary Report") != std::string::npos);
    QVERIFY(view.Title() != "Talvane <?} Summary Report");
    ClearActiveObject();
    QCOMPARE(view.ShowComponentReport(0, 0), 1);
    // With nothing active there is no type name, and the placeholder stands in its place.
    QCOMPARE(view.Title(), std::string("Talvane <?} Summary Report"));
    // A construction.
    const int wall = ReferenceNamed(kConstructionCommand, "Ext Wall");
    SetActiveObject(kActiveObjectBDL, kConstructionCommand, wall);
    QCOMPARE(view.ShowComponentReport(kConstructionCommand, wall), 1);
    QCOMPARE(view.Title(), std::string(kConstructionTitle));
    QVERIFY(view.TextControl()->ToPlainText().contains("Construction Ext Wall"));
    // Without an engine nothing is done.
    CViewBuildingReport none(nullptr);
    none.OnInitialUpdate();
    QCOMPARE(none.ShowComponentReport(kConstructionCommand, wall), 0);
}

// Checks the step functions by themselves first, then the same steps through the view's commands,
// where the ends of the range also switch the commands off.
void ViewBuildingReportTest::zoomStepsAndTheCommandsEnabledByMode()
{
    struct Step
    {
        int from, in, out;
    };
    // The steps are 75, 100, 125, 150 and 200. A zoom between two steps goes to its neighbours (87
    // to 100 or 75), the end steps stay where they are, and a zoom outside the range comes back to
    // the nearest end in both directions (60 to 75, 250 to 200).
    for (const Step& s : {Step{87, 100, 75}, Step{75, 100, 75}, Step{100, 125, 75}, Step{150, 200, 125},
             Step{200, 200, 150}, Step{60, 75, 75}, Step{250, 200, 200}}) {
        QCOMPARE(NextZoomStep(s.from), s.in);
        QCOMPARE(PreviousZoomStep(s.from), s.out);
    }
    CViewBuildingReport view(m_engine.get());
    view.resize(1000, 700);
    view.OnInitialUpdate();
    QCOMPARE(view.Zoom(), 100);
    // From 100 three commands reach 200 by way of 125 and 150; the fourth must change nothing.
    for (int i = 0; i < 4; ++i)
        view.OnCommand(kCmdZoomIn);
    QCOMPARE(view.Zoom(), 200);
    QVERIFY(!view.IsCommandEnabled(kCmdZoomIn));
    QVERIFY(!view.CommandAction(kCmdZoomIn)->isEnabled());
    // Four commands lead from 200 down to 75, and the fifth stays there.
    for (int i = 0; i < 5; ++i)
        view.OnCommand(kCmdZoomOut);
    QCOMPARE(view.Zoom(), 75);
    QVERIFY(!view.IsCommandEnabled(kCmdZoomOut));
    QVERIFY(view.IsCommandEnabled(kCmdZoomIn));
    // A fitted zoom between the steps goes to the steps next to it.
    view.OnCommand(kCmdFitWidth);
    // The fitted zoom depends on the size of the view, so the next check works from the value
    // found and not from a fixed number.
    const int fitted = view.Zoom();
    QCOMPARE(view.TextControl()->Zoom(), fitted);
    view.OnCommand(kCmdZoomIn);
    QCOMPARE(view.Zoom(), NextZoomStep(fitted));
    // Normal view: zoom and fit commands and the normal-view command are off.
    view.OnCommand(kCmdNormalView);
    QCOMPARE(view.Mode(), txtext::kModeNormalView);
    for (int c : {kCmdZoomIn, kCmdZoomOut, kCmdFitWidth, kCmdFitPage, kCmdNormalView})
        QVERIFY2(!view.IsCommandEnabled(c), qPrintable(QString::number(c)));
    QVERIFY(view.IsCommandEnabled(kCmdPrintLayoutView));
    view.OnCommand(kCmdPrintLayoutView);
    QCOMPARE(view.Mode(), txtext::kModePageView);
    // Back in page view the control has to show the zoom that the view reports.
    QCOMPARE(view.TextControl()->Zoom(), view.Zoom());
    QVERIFY(m_boxes.empty());
}

void ViewBuildingReportTest::reportBarComesBackWhereItFloated()
{
    QWidget frame;
    frame.resize(1100, 800);
    // The frame is the view's parent and deletes it at the end of the slot, so there is no delete
    // here.
    auto* view = new CViewBuildingReport(m_engine.get(), &frame);
    view->resize(1000, 700);
    view->OnInitialUpdate();
    frame.show();
    // The bar cannot count as visible before its window is shown, so the checks wait for the
    // window and then retry while events are handled.
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(view->ReportBar());
    QTRY_VERIFY(view->ReportBar()->isVisible());
    view->ReportBar()->move(QPoint(140, 160));
    // The position is read back, since the window system may not put the bar exactly where it was
    // asked to.
    const QPoint where = view->ReportBar()->pos();
    view->LeaveTab();
    // Leaving the tab takes the bar away altogether and does not just hide it; its place has to be
    // kept elsewhere until EnterTab makes a bar again.
    QVERIFY(!view->ReportBar());
    QVERIFY(!view->IsCommandEnabled(kCmdZoomIn));
    view->EnterTab();
    QVERIFY(view->ReportBar());
    QTRY_VERIFY(view->ReportBar()->isVisible());
    QCOMPARE(view->ReportBar()->pos(), where);
    // The View menu's item toggles the bar through the frame's command
    // message, and reads its state from the view.
    QCOMPARE(view->property("inputReportBar").toInt(), 2);
    QCOMPARE(talvane::SendMessage(view, talvane::msg::kWmCommand, kCmdReportBar, 0), qintptr(1));
    QTRY_VERIFY(!view->ReportBar()->isVisible());
    QCOMPARE(view->property("inputReportBar").toInt(), 1);
    talvane::SendMessage(view, talvane::msg::kWmCommand, kCmdReportBar, 0);
    QTRY_VERIFY(view->ReportBar()->isVisible());
    view->LeaveTab();
    QCOMPARE(view->property("inputReportBar").toInt(), 0);
}

// Supplies main with an application object. The moc file has to be included below because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(ViewBuildingReportTest)
#include "ViewBuildingReportTest.moc"
