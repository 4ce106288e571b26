// The results view on screen (offscreen platform): the empty sheet, a report
// page with a chart drawn from its data, paging and printing to PDF.
#include "platform/chart/Chart2D.h"
#include "platform/chart/ChartPainter.h"
#include "talvane/results/ChartPropertiesDialog.h"
#include "talvane/results/ReportCharts.h"
#include "talvane/results/ResultsView.h"
#include "talvane/results/tests/ReportTestSupport.h"
#include "talvane/uikit/PrintPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using reports::test::ShownBoxes;

// Both pages chart the same two items, Lights and Equipment, whose data group is defined after the
// pages that refer to it. Each chart names its own format file, which is looked up in the report's
// folder.
const char* kMonthly = R"REPORT(6 "Monthly Energy" 720 720 0 0 0 PORTRAIT SINGLE
RPT_HEADER -100 "Arial" 10 0 700 "Results;%r;%#"
RPT_PAGE 0 0 -1
  RPT_CHART 0 7 "Bars.fmt" -600 -6000 0 10800 0 "Electric Consumption (kWh)" "" TRUE Y_AXIS "" "kWh" NOSUM 2 0 0
    RPT_CHARTDATA 1 1 "Lights" 0 12 ""
    RPT_CHARTDATA 1 2 "Equipment" 0 12 ""
RPT_PAGE 1 0 -1
  RPT_CHART 0 8 "Pie.fmt" -600 -6000 0 6000 0 "Annual" "" TRUE NO_AXIS "" "" NOSUM 2 0 0
    RPT_CHARTDATA 1 1 "Lights" 0 1 ""
    RPT_CHARTDATA 1 2 "Equipment" 0 1 ""
RPT_DATA 1 "Use" 2 12 NONHOURLY_LOADS -1 SINGLE
  RPT_DATA_ITEM "Lights" 1001001 ""
  RPT_DATA_ITEM "Equipment" 1001002 ""
REPORT_END
)REPORT";

class ResultsWindow : public ::testing::Test
{
protected:
    talvane::testing::TempDir dir{"results-window"};
    // As a member the recorder is in place before SetUp runs, so boxes shown while the definitions
    // load are counted too. It answers OK to each, and no test waits for a click.
    ShownBoxes boxes;

    void SetUp() override
    {
        const fs::path folder = dir.path() / "Single-Run Reports" / "Monthly Energy Consumption by Enduse";
        fs::create_directories(folder);
        std::ofstream(folder / "Report.txt") << kMonthly;
        std::ofstream(folder / "Bars.fmt") << "TalvaneChartFormat 1\ntype 2\nlegend 1\n";
        std::ofstream(folder / "Pie.fmt") << "TalvaneChartFormat 1\ntype 9\n"; // does not parse
        // The model is shared by the tests and the views and outlives both. Whatever a test before
        // this one left in it, such as definitions, report and zoom, has to be set again here.
        CResultsViewModel& model = ResultsModel();
        model.LoadReportDefinitions(dir.folder());
        // Switching to the report already active does nothing and returns false. Going by way of
        // report 2 makes the switch to report 1 a real one, whichever report was left active.
        model.SwitchReport(2);
        model.SwitchReport(1);
        model.zoom = 1.0f;
        CQV2Report& report = *model.ActiveReport();
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // loaded report.
        ASSERT_EQ(report.loaded, 1) << report.loadError;
        std::vector<float> lights, equipment;
        for (int m = 0; m < 12; ++m) {
            lights.push_back(1000.0f + 150.0f * m);
            equipment.push_back(m == 5 ? -99999.0f : 800.0f);
        }
        // The values are put straight into the data group, in the order of the definition's items,
        // so no run and no result files are needed. Lights rise from 1000 by 150 a step to 2650.
        report.dataGroups[0]->Entries()[0]->values = lights;
        report.dataGroups[0]->Entries()[1]->values = equipment;
    }
};

TEST_F(ResultsWindow, ShowsThePageWithItsChartAndPagesOn)
{
    CResultsView view;
    view.resize(900, 700);
    view.show();
    // Showing and resizing take effect through events. Until these are handled the fitted zoom and
    // the bar's place are not settled.
    QApplication::processEvents();
    EXPECT_EQ(view.ZoomMode(), 1); // fits the width at first
    // The reports bar stands above the page at the right, over no part of it,
    // and stays there when the view is made narrower.
    for (const int width : {900, 640}) {
        view.resize(width, 700);
        QApplication::processEvents();
        const QRect bar = view.ReportsBar()->geometry();
        EXPECT_TRUE(view.ReportsBar()->isVisible());
        EXPECT_FALSE(bar.intersects(view.viewport()->geometry())) << width;
        EXPECT_GE(bar.left(), 0);
        // QRect::right() is left plus width minus one. At a width of 640 the bar must end by 605;
        // if the bar itself is wider than that, it must start at the left edge and its own width
        // is the bound.
        EXPECT_LE(bar.right(), std::max(width - 35, bar.width()));
    }
    view.resize(900, 700);
    QApplication::processEvents();
    view.ZoomIn(); // from about 105 %: 125 %
    EXPECT_FLOAT_EQ(view.Zoom(), 1.25f);
    view.ZoomOut();
    // The second step out: 1.25 goes to 1.0 and then to 0.75, which brings more of the sheet, and
    // the grey around it, into the picture.
    view.ZoomOut();
    EXPECT_FLOAT_EQ(view.Zoom(), 0.75f);
    QApplication::processEvents();
    const QImage shot = view.grab().toImage();
    // The picture is saved for a person to look at; the test itself goes by the pixels checked
    // below.
    shot.save(QString::fromStdString((fs::path(TALVANE_TEST_OUTPUT_DIR) / "results-view.png").string()));
    // Grey around the sheet, white paper, bars in the series colours.
    EXPECT_EQ(shot.pixelColor(shot.width() - 30, shot.height() - 30), QColor(0xa0, 0xa0, 0xa0));
    // Every second pixel is sampled in both directions, about a quarter of the picture. A hundred
    // hits can only come from filled areas in the colour and not from a few stray pixels.
    int coloured = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            coloured += shot.pixel(x, y) == qRgb(0x2f, 0x55, 0x97);
    EXPECT_GT(coloured, 100);

    EXPECT_TRUE(ResultsModel().CanNextPage());
    view.ViewNextPage();
    EXPECT_EQ(ResultsModel().ActiveReport()->currentPageNumber, 1);
    QApplication::processEvents();
    // Taking the picture draws the second page, so the pie's format file has been tried by the
    // time the messages are counted.
    view.grab().toImage().save(
        QString::fromStdString((fs::path(TALVANE_TEST_OUTPUT_DIR) / "results-view-pie.png").string()));
    // The pie's format file does not parse: one message, default look.
    int formatMessages = 0;
    for (const std::string& t : boxes.texts)
        formatMessages += t.find("Pie.fmt") != std::string::npos;
    EXPECT_EQ(formatMessages, 1);
    view.viewport()->repaint();
    // The count starts again over the whole record, not just the new boxes. Still 1 therefore
    // means that drawing the chart again added no message.
    formatMessages = 0;
    for (const std::string& t : boxes.texts)
        formatMessages += t.find("Pie.fmt") != std::string::npos;
    EXPECT_EQ(formatMessages, 1);
}

TEST_F(ResultsWindow, CopiesTheChartUnderTheCursor)
{
    CResultsView view;
    view.resize(900, 700);
    view.show();
    QApplication::processEvents();
    // The chart spans the page's width below the header: the middle of the
    // sheet about two inches down is on it, the sheet's foot is not.
    const double k = 96.0 / 1440.0 * view.Zoom();
    // There are 1440 twips to an inch, so k is viewport pixels per twip. At a zoom of 1, x is 19 +
    // 6000 / 15 = 419 and y is 19 + 2720 / 15, cut to 200. The 19 is the border round the sheet,
    // which grows with the zoom.
    const QPoint onChart(int(19 * view.Zoom() + 6000 * k), int(19 * view.Zoom() + (720 + 2000) * k));
    EXPECT_NE(view.ChartAt(onChart), nullptr);
    EXPECT_EQ(view.ChartAt(QPoint(onChart.x(), int(19 * view.Zoom() + 14000 * k))), nullptr);
    // The clipboard is emptied first so that the image found afterwards must have come from this
    // copy.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(view.CopyChartAt(onChart));
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    EXPECT_TRUE(boxes.contains("Graph copied to Clipboard."));
}

// The property pages over a chart: the look chosen there is kept in the
// chart's format file (written whole, nothing left beside it) and drawn.
TEST_F(ResultsWindow, PropertyPagesKeepTheChosenLookInTheFormatFile)
{
    CResultsView view;
    view.resize(900, 700);
    view.show();
    QApplication::processEvents();
    const double k = 96.0 / 1440.0 * view.Zoom();
    const QPoint onChart(int(19 * view.Zoom() + 6000 * k), int(19 * view.Zoom() + (720 + 2000) * k));
    ASSERT_NE(view.ChartAt(onChart), nullptr);
    // The type 2 written to Bars.fmt by SetUp is read as a bar chart. The test needs this start to
    // show that the type has changed later.
    EXPECT_EQ(view.ChartFormatAt(onChart).chartType, kChartBar);
    const QImage before = view.grab().toImage();

    // OnChartProperties does not return until its dialog closes, so the answers have to be queued
    // before the call. A timer of 0 fires once the dialog's own event loop is running.
    QTimer::singleShot(0, [] {
        auto* pages = qobject_cast<CChartPropertiesDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pages, nullptr);
        // The entry is found by the chart type stored with it, so the order of the entries in the
        // box does not matter.
        pages->typeBox()->setCurrentIndex(pages->typeBox()->findData(int(kChartPlot)));
        pages->legendBox()->setChecked(false);
        pages->SetSeriesColor(0, 0x102030);
        pages->accept();
    });
    view.OnChartProperties(onChart);
    const fs::path folder = dir.path() / "Single-Run Reports" / "Monthly Energy Consumption by Enduse";
    ChartFormat kept;
    std::string error;
    // The look is read back from disk, not asked of the view, which might know it without having
    // stored it.
    ASSERT_TRUE(ReadChartFormat((folder / "Bars.fmt").string(), kept, error)) << error;
    EXPECT_EQ(kept.chartType, kChartPlot);
    EXPECT_FALSE(kept.legendShown);
    ASSERT_FALSE(kept.seriesColors.empty());
    EXPECT_EQ(kept.seriesColors[0], 0x102030u);
    // The three are Report.txt, Bars.fmt and Pie.fmt. A temporary file left by the writing would
    // make it four.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
    EXPECT_NE(view.grab().toImage(), before);

    // Cancelled pages keep the file as it is.
    const auto written = fs::last_write_time(folder / "Bars.fmt");
    // Closing the window without accepting counts as Cancel, and the unchanged time of the file
    // shows that it was not written again, even with the same content.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    view.OnChartProperties(onChart);
    EXPECT_EQ(fs::last_write_time(folder / "Bars.fmt"), written);

    // A look that cannot be written is said to be lost, never taken as kept.
    fs::remove(folder / "Bars.fmt");
    // A folder that is not empty, standing under the file's name, cannot be replaced by a file,
    // which makes the writing fail on purpose.
    fs::create_directories(folder / "Bars.fmt" / "in the way");
    EXPECT_FALSE(view.StoreChartFormatAt(onChart, kept));
    EXPECT_TRUE(boxes.contains("could not be kept"));
    // The failed attempt must not have cleared the way by deleting what stood there.
    EXPECT_TRUE(fs::is_directory(folder / "Bars.fmt" / "in the way"));
}

// The life-cycle cost reports have no calculation behind them yet: choosing
// one says so once, and the sheet says so too, naming the report.
TEST_F(ResultsWindow, LifeCycleReportsSayTheyAreNotAvailable)
{
    CResultsView view;
    view.resize(900, 700);
    view.show();
    QApplication::processEvents();
    view.OnSwitchReport(16);
    // The runs tree sends its selection again when the report changes the
    // number of runs it takes.
    view.OnSwitchProjectRun({});
    view.viewport()->repaint();
    // Whole texts are compared here, so this counts exactly this box. Choosing the report, the
    // second selection and the repaint each had a chance to show it again.
    EXPECT_EQ(std::count(boxes.texts.begin(), boxes.texts.end(), std::string(kLifeCycleUnavailableText)), 1);
    EXPECT_FALSE(boxes.contains(kReportNotLoadedText));
    const QImage shot = view.grab().toImage();
    // Counts the dark pixels in a strip near the top of the sheet where the text is expected; a
    // blank sheet would give none.
    int ink = 0;
    for (int y = 100; y < 250; ++y)
        for (int x = 100; x < 600; ++x)
            ink += shot.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(ink, 100);
    // The model lives on after this view, so it is put back on an ordinary report.
    view.OnSwitchReport(1);
}

// Runs whose result files are cut short are listed, marked and explained;
// the run beside them is listed as it is.
TEST_F(ResultsWindow, RunsTreeMarksRunsWithResultsCutShort)
{
    const fs::path project = dir.path() / "Elsewhere";
    fs::create_directories(project);
    CQVResultsArray list((project / "Office.qvh").string(), "Office");
    list.m_entries.push_back(std::make_unique<CQVResultsEntry>("Cut", "cut", 1000, &list));
    list.m_entries.push_back(std::make_unique<CQVResultsEntry>("Whole", "whole", 900, &list));
    // The tree reads the list from disk, starting from the project file's path, so the list in
    // memory has to be written first.
    ASSERT_TRUE(list.Write());
    // One record: a length, the content and the length again. The content is 8 + 4 + 8 = 20 bytes,
    // which is 0x14. The lengths of the literals are given explicitly because the strings contain
    // zero bytes and would otherwise end at the first one.
    const std::string record = std::string("\x14\0\0\0", 4) + std::string(8, '\0') + std::string("\x07\0\0\0", 4) +
        std::string(8, '\0') + std::string("\x14\0\0\0", 4);
    for (const char* run : {"cut", "whole"}) {
        std::ofstream(project / (std::string(run) + ".NHK")) << "; key objects of the run\nEND\n";
        // The whole record is 28 bytes. The first 20 hold the leading length and 16 of the 20
        // content bytes, so the cut falls inside the record. The key-object files are whole for
        // both runs, which leaves this as their one difference.
        std::ofstream(project / (std::string(run) + ".lrp"), std::ios::binary)
            << (std::string(run) == "cut" ? record.substr(0, 20) : record);
    }
    CTreeViewRuns tree;
    tree.FillRunList(QString::fromStdString((project / "Office.pd2").string()));
    std::map<std::string, QTreeWidgetItem*> runs;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        runs[(*it)->text(0).toStdString()] = *it;
    // The key has to be present before it is used below: operator[] on a map would add a null item
    // for a missing name, and the next line would follow that pointer.
    ASSERT_TRUE(runs.count("Cut  (results not available)"));
    EXPECT_NE(runs["Cut  (results not available)"]->toolTip(0).toStdString().find("cut.lrp\" is cut short"),
        std::string::npos);
    ASSERT_TRUE(runs.count("Whole"));
    EXPECT_TRUE(runs["Whole"]->toolTip(0).isEmpty());
}

// A legend label too long for the legend shows its whole text in a tip when
// the mouse is over it; a label shown whole shows none.
TEST_F(ResultsWindow, ShortenedLegendLabelsShowTheirWholeTextInATip)
{
    const fs::path folder = dir.path() / "Comparison Reports" / "Monthly Total Energy Consumption";
    fs::create_directories(folder);
    std::ofstream(folder / "Report.txt") << "2 \"Totals\" 720 0 0 0\nRPT_PAGE 0 0\n"
                                            "  RPT_CHART 0 \"\" -500 -6500 0 10800 0 \"\" \"\"\nREPORT_END\n";
    // SetUp loaded the definitions before this report's file existed, so they are loaded again
    // from the same folder.
    ResultsModel().LoadReportDefinitions(dir.folder());
    ResultsModel().SwitchReport(5);
    CQV2Report& report = *ResultsModel().ActiveReport();
    ASSERT_EQ(report.loaded, 1) << report.loadError;
    auto* chart = static_cast<CReportChart*>(report.pages[0]->GetObjects()[0].get());
    // The chart is filled by hand with two series of one value each. The first label is short and
    // the second far too long for the legend, one for each outcome.
    chart->viewFill = std::make_shared<CChart2D>();
    const std::string whole = "2.  headquarters with lower lighting power and a second chiller  (12/16/26 @ 09:35)";
    chart->viewFill->SetValue(1, 1, 10);
    chart->viewFill->SetValue(2, 1, 12);
    chart->viewFill->AddSeriesLabel("1.  office", 1);
    chart->viewFill->AddSeriesLabel(whole, 2);

    CResultsView view;
    view.resize(900, 700);
    view.show();
    QApplication::processEvents();
    view.InitializeReportPage(false);
    CChart2D drawn; // as the page draws it
    PrepareReportChart(*chart, drawn);
    // The size is that of the chart in the definition at 15 twips a pixel: 10800 / 15 = 720 wide
    // and (6500 - 500) / 15 = 400 high. With another size the label boxes would not match those on
    // the page.
    const std::vector<ChartLegendEntry> entries = LegendEntries(drawn, 720, 400);
    ASSERT_EQ(entries.size(), 2u);
    // If the long label did fit, no tip would be due and the check below would mean nothing.
    ASSERT_TRUE(entries[1].shortened);
    const double k = 96.0 / 1440.0 * view.Zoom();
    const int border = int(std::lround(19 * view.Zoom()));
    const auto toViewport = [&](const QPoint& p) {
        // Chart pixels are turned into twips, moved by the 720 of the page's margin and,
        // downwards, by the 500 at which the chart begins, then scaled to viewport pixels beyond
        // the border.
        return QPoint(border + int((720 + p.x() * 15) * k), border + int((720 + 500 + p.y() * 15) * k));
    };
    const auto moveTo = [&](const QPoint& at) {
        // The event is handed straight to the viewport, so the test does not depend on a real
        // cursor. No button is held, as for a mouse just passing over.
        QMouseEvent move(
            QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        QApplication::processEvents();
    };
    moveTo(toViewport(entries[1].textBox.center()));
    EXPECT_EQ(QToolTip::text().toStdString(), whole);
    moveTo(toViewport(entries[0].textBox.center()));
    QEventLoop fading; // a tip fades out
    // The loop ends itself after 600 ms; meanwhile the timers that hide the tip can run.
    QTimer::singleShot(600, &fading, &QEventLoop::quit);
    fading.exec();
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(ResultsWindow, RestingOnAPieSliceShowsItsValue)
{
    const fs::path folder = dir.path() / "Single-Run Reports" / "Annual Energy Consumption by Enduse";
    fs::create_directories(folder);
    std::ofstream(folder / "Report.txt") << "2 \"Annual\" 720 0 0 0\nRPT_PAGE 0 0\n"
                                            "  RPT_CHART 0 \"Pie.fmt\" -500 -6500 0 6000 0 \"\" \"\"\nREPORT_END\n";
    // The legend is switched off, leaving the label over the slice as the way to read the value.
    // The label number 13 is the one looked up at the end.
    std::ofstream(folder / "Pie.fmt") << "TalvaneChartFormat 1\ntype 3\nlegend 0\nlabels 13\n";
    ResultsModel().LoadReportDefinitions(dir.folder());
    ResultsModel().SwitchReport(2);
    CQV2Report& report = *ResultsModel().ActiveReport();
    ASSERT_EQ(report.loaded, 1) << report.loadError;
    auto* chart = static_cast<CReportChart*>(report.pages[0]->GetObjects()[0].get());
    chart->viewFill = std::make_shared<CChart2D>();
    chart->viewFill->SetChartType(kChartPie);
    // The first series makes up 1234.6 of 1334.6, over nine tenths of the pie, so a point a little
    // to the right of the centre is expected on its slice.
    chart->viewFill->SetValue(1, 1, 1234.6);
    chart->viewFill->SetValue(2, 1, 100.0);
    chart->viewFill->AddSeriesLabel("Area Lights", 1);
    chart->viewFill->AddSeriesLabel("Misc. Equip.", 2);

    CResultsView view;
    view.resize(900, 700);
    view.show();
    QApplication::processEvents();
    view.InitializeReportPage(false);
    const ChartLayout layout = chart->viewFill->Layout(400, 400);
    // Chart pixels to the viewport: 15 twips a chart pixel.
    const double k = 96.0 / 1440.0 * view.Zoom();
    const int border = int(std::lround(19 * view.Zoom()));
    // The point is 40 chart pixels right of the pie's centre. As in the legend test, 15 twips make
    // a chart pixel, 720 is the margin and 500 the chart's top.
    const QPoint onSlice(
        border + int((720 + (layout.pieX + 40) * 15) * k), border + int((720 + 500 + layout.pieY * 15) * k));
    QMouseEvent move(
        QEvent::MouseMove, onSlice, view.viewport()->mapToGlobal(onSlice), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    // The move alone shows nothing yet: it starts timer 1 and remembers the series under the
    // cursor.
    EXPECT_TRUE(view.TipTimers().IsRunning(1));
    EXPECT_EQ(view.Tips().Slot(0).series, 1);
    // The delay ends with the cursor still there: the value shows.
    QCursor::setPos(view.viewport()->mapToGlobal(onSlice));
    if (view.viewport()->mapFromGlobal(QCursor::pos()) != onSlice)
        GTEST_SKIP() << "the platform does not move the cursor";
    // The timer's handler is called directly, which spares the test the wait. It shows the value
    // rounded to a whole number, 1234.6 as 1,235, and starts timer 13.
    view.OnTipTimer(1);
    EXPECT_EQ(chart->viewFill->Label(13).text, "Area Lights:\n  1,235 kWh");
    EXPECT_TRUE(view.TipTimers().IsRunning(13));
}

TEST_F(ResultsWindow, PrintsEveryPageAndStaysOnThePageShown)
{
    CResultsView view;
    view.resize(900, 700);
    view.ZoomIn();
    // Printing starts from the second page at a zoom of 1.25, so a page or zoom not put back
    // afterwards would be noticed.
    view.ViewNextPage();
    const fs::path pdf = dir.path() / "report.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    ASSERT_TRUE(view.PrintReport(printer));
    std::ifstream in(pdf, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    int pages = 0;
    // Page objects are counted in the file's text. The newline in the pattern keeps out "/Type
    // /Pages", the node that holds the pages together.
    for (std::size_t at = text.find("/Type /Page\n"); at != std::string::npos; at = text.find("/Type /Page\n", at + 1))
        ++pages;
    // Used when no page entry is followed directly by a newline. Then the shorter pattern also
    // matches "/Type /Pages", and comparing 12 characters, the length of that text, leaves those
    // matches out.
    if (pages == 0)
        for (std::size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1))
            pages += text.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(ResultsModel().ActiveReport()->currentPageNumber, 1);
    EXPECT_FLOAT_EQ(view.Zoom(), 1.25f);
}

TEST_F(ResultsWindow, AReportThatDidNotLoadSaysSoOnceAndShowsAnEmptySheet)
{
    ASSERT_TRUE(ResultsModel().SwitchReport(3)); // no definition file
    CResultsView view;
    view.resize(600, 500);
    view.show();
    QApplication::processEvents();
    view.viewport()->repaint();
    int notLoaded = 0;
    for (const std::string& t : boxes.texts)
        notLoaded += t == kReportNotLoadedText;
    // Drawing the sheet twice must not bring the message back: the view says it once for the
    // report.
    EXPECT_EQ(notLoaded, 1);
    QPrinter printer;
    EXPECT_FALSE(view.PrintReport(printer));
    for (QAction* a : view.ReportsBar()->actions())
        if (a->data().toInt() == 32892 || a->data().toInt() == 32893 || a->data().toInt() == 57607) {
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        }
    const QImage shot = view.grab().toImage();
    // The point lies on the sheet, midway across, where a loaded report would have its content; it
    // has to be plain paper.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 150), QColor(Qt::white));
}

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform while the QApplication is constructed, so the variable has to be set
    // before that line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a living QApplication, so it stands here in main, outside the tests. It takes
    // its own options out of argc and argv before the test library reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Tests below main are run as well, since each registers itself during static initialization,
// before main is entered.
TEST_F(ResultsWindow, AWheelNotchScrollsOneLineOfText)
{
    CResultsView view;
    view.resize(900, 400);
    view.show();
    QApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    // The test moves two lines down, so the page must be taller than the window by more than that,
    // or the bar would stop short.
    ASSERT_GT(bar->maximum(), 100);
    // 240 twips at 96 dots an inch and the zoom shown: 16 pixels at 100 %.
    EXPECT_EQ(view.LineStep(), int(std::lround(16.0 * view.Zoom())));
    EXPECT_EQ(bar->singleStep(), view.LineStep());
    // Qt counts the wheel in eighths of a degree, with 120 to a notch, and a negative value
    // scrolls down. The pixel distance is left empty, so the angle is what decides.
    const auto wheel = [&view](int delta) {
        const QPointF at(50, 50);
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    };
    wheel(-120);
    // One line for one notch is the view's own rule; Qt's scroll bars move three single steps a
    // notch by default.
    EXPECT_EQ(bar->value(), view.LineStep());
    // Half notches add up to one.
    wheel(-60);
    // A half notch must not move the page yet, but must be remembered for the next one.
    EXPECT_EQ(bar->value(), view.LineStep());
    wheel(-60);
    EXPECT_EQ(bar->value(), 2 * view.LineStep());
    wheel(120);
    // A notch back up takes away exactly one line, with no remainder left over from the two
    // halves.
    EXPECT_EQ(bar->value(), view.LineStep());
}

TEST_F(ResultsWindow, PrintPreviewShowsTheReportPagesOnPrintSetupsPaper)
{
    CResultsView view;
    view.resize(900, 700);
    view.show();
    QApplication::processEvents();
    // Print Setup chose A5 paper; the preview's pages are A5 (the report
    // keeps its own orientation).
    talvane::ResetPrintSetup();
    std::vector<QString> dialogs;
    // The runner stands in for showing a dialog modally: it gets the dialog and returns its result
    // code. The one in force before is kept so that it can be put back.
    auto previous = talvane::SetPrintDialogRunner([&](QDialog& dialog) {
        dialogs.push_back(QString::fromLatin1(dialog.metaObject()->className()));
        if (auto* setup = qobject_cast<QPageSetupDialog*>(&dialog)) {
            // The paper is set on the setup dialog's printer. Accepting is what lets the choice
            // carry over to the preview, where A5 is expected.
            setup->printer()->setPageSize(QPageSize(QPageSize::A5));
            return int(QDialog::Accepted);
        }
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog)) {
            dialog.resize(900, 700);
            // The preview is shown without blocking, and its events are handled, so that its pages
            // are laid out before they are counted.
            dialog.show();
            QApplication::processEvents();
            EXPECT_EQ(preview->printer()->pageLayout().pageSize().id(), QPageSize::A5);
            auto* pages = dialog.findChild<QPrintPreviewWidget*>();
            EXPECT_TRUE(pages && pages->pageCount() >= 1);
            dialog.grab().save(
                QString::fromStdString((fs::path(TALVANE_TEST_OUTPUT_DIR) / "results-print-preview.png").string()));
        }
        // The preview and the printer dialog both end up here and are rejected. For the printer
        // dialog this means Cancel, so PrintWithDialog must return false.
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(talvane::RunPrintSetup(&view));
    view.PrintPreview();
    // Nothing printed without the person's OK in the printer dialog.
    EXPECT_FALSE(view.PrintWithDialog());
    // The runner refers to the local vector of names, so it has to be taken out before the test
    // ends. The reset after it keeps the A5 choice from reaching later tests.
    talvane::SetPrintDialogRunner(previous);
    talvane::ResetPrintSetup();
    // The order shows which call opened which dialog, and that none opened a second one.
    EXPECT_EQ(dialogs, (std::vector<QString>{"QPageSetupDialog", "QPrintPreviewDialog", "QPrintDialog"}));
}
