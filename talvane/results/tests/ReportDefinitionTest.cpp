// Reading report definition files, page counting and header/footer texts.
#include "talvane/results/ReportDocument.h"
#include "talvane/results/tests/ReportTestSupport.h"

#include <gtest/gtest.h>

namespace {

using reports::test::readReport;
using reports::test::ShownBoxes;

// Reads definition texts through readReport and checks the report they build, or the error and
// empty lists a failed read leaves. A good read returns 1, sets loaded and clears loadError; a
// failed one returns 0 and ends its error with the file's path. The header and footer test reads
// no file: it sets the report's fields itself, and the line takes them from that report when it
// expands its text.
TEST(ReportDefinition, ReadsAWholeReport)
{
    talvane::testing::TempDir dir("report-def");
    ShownBoxes boxes;
    CQV2Report report(720);
    // The text also exercises the reader's syntax: a doubled quote stands for one quote, a dash
    // after a string joins it to the string on the next line, a semicolon starts a comment, commas
    // may separate values, and the end word may be in lower case.
    const std::string text = R"(6 "A ""quoted"" "-
   "title" 1080 900 0 0 0 LANDSCAPE MULTI 2
RPT_COLOR "White" 255 255 255  ; a comment
RPT_COLOR "Blue", 0, 0, 300
RPT_HEADER -200 "Arial" 10 0 700 "Left;%p;%#"
RPT_FOOTER -14000 "Arial" 8 1 400 ";%r;"
RPT_PAGE 0 0 -1
  RPT_CHART 0 7 "fmt.txt" 0 -3000 0 5000 4 "Chart %c" "foot" TRUE Y_AXIS "note" "kWh" SUM 1 2 1
    RPT_CHARTDATA 1 1 "Series" 0 12 "key"
  RPT_TABLE 0 -3200 -6000 0 10800 3 2 0 "Arial" 9 0 400 0 0
    RPT_TABLE_ROW 0 1 0
RPT_CHART_GROUP 2 7 8
RPT_DATA 1 "Group" 1 12 NONHOURLY_LOADS -1 SINGLE
  RPT_DATA_ITEM "Heating" 1001001 ""
report_end
)";
    ASSERT_EQ(readReport(report, dir, text), 1) << report.loadError;
    EXPECT_EQ(report.loaded, 1);
    EXPECT_TRUE(report.loadError.empty());
    EXPECT_EQ(report.reportName, "A \"quoted\" title");
    EXPECT_EQ(report.horizontalMargin, 1080);
    EXPECT_EQ(report.verticalMargin, 900);
    EXPECT_FALSE(report.portrait);
    EXPECT_EQ(report.multiRun, 1);
    EXPECT_EQ(report.runLabelChartIndex, 2);
    ASSERT_EQ(report.colors.size(), 2u);
    // A colour part keeps its low eight bits, so 300 becomes 44; it is neither rejected nor
    // limited to 255.
    EXPECT_EQ(report.colors[1].rgb.blue, 300 & 0xFF);
    ASSERT_EQ(report.headers.size(), 1u);
    ASSERT_EQ(report.footers.size(), 1u);
    ASSERT_EQ(report.pages.size(), 1u);
    const CReportPage& page = *report.pages[0];
    EXPECT_EQ(page.numCharts, 1);
    EXPECT_EQ(page.numTables, 1);
    CReportChart* chart = report.FindChart(7);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->axisChoice, 2);
    EXPECT_TRUE(chart->sumMode);
    ASSERT_EQ(chart->series.size(), 1u);
    EXPECT_EQ(chart->series[0].count, 12);
    // A chart group is found by the last number of its line, 8, and not by the 2 or 7 before it.
    EXPECT_EQ(report.FindChartGroup(8), report.chartGroups[0].get());
    EXPECT_EQ(report.FindChartGroup(9), nullptr);
    ASSERT_EQ(report.dataGroups.size(), 1u);
    EXPECT_EQ(report.dataGroups[0]->GetRunScope(), 0);
    // The first argument is the group's number in the file, the second an entry index from zero;
    // with one entry, index 1 finds nothing.
    EXPECT_NE(report.FindDataEntry(1, 0, "", ""), nullptr);
    EXPECT_EQ(report.FindDataEntry(1, 1, "", ""), nullptr);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(ReportDefinition, FailedReadsSetTheirErrorAndLeaveNothingInUse)
{
    talvane::testing::TempDir dir("report-def-bad");
    const std::string head2 = "2 \"T\" 720 0 0 0\n";
    struct Case
    {
        const char* name;
        std::string text;
        std::string error;
        // Tells apart failures that share a load error: "no end" and "unquoted title" set the same
        // text, but only the second shows a box.
        bool boxShown;
    } cases[] = {
        {"data in version 2", head2 + "RPT_DATA 1 \"G\" 0 1 RULES\nREPORT_END\n",
            "Unknown token read in Report Data file:\n   ", false},
        {"chart group in version 2", head2 + "RPT_CHART_GROUP 1 5\nREPORT_END\n",
            "Unknown token read in Report Data file:\n   ", false},
        {"colour after a header",
            head2 + "RPT_HEADER -200 \"Arial\" 10 0 400 \"a;b;c\"\nRPT_COLOR \"Red\" 255 0 0\nREPORT_END\n",
            "All colors must be defined before any other report entry is made in file:\n   ", false},
        {"no end", head2 + "RPT_HEADER -200 \"Arial\" 10 0 400 \"a;b;c\"\n",
            "Unknown error reading Report Data file:\n   ", false},
        {"unquoted title", "2 T 720 0 0 0\nREPORT_END\n", "Unknown error reading Report Data file:\n   ", true},
        {"unknown data type", "5 \"T\" 720 720 0 0 0 PORTRAIT SINGLE\nRPT_DATA 1 \"G\" 0 1 MONTHLY\nREPORT_END\n",
            "Unknown error reading Report Data file:\n   ", true},
    };
    for (const Case& c : cases) {
        // A new collector for each case keeps one case's box from counting for the next.
        ShownBoxes boxes;
        CQV2Report report;
        EXPECT_EQ(readReport(report, dir, c.text), 0) << c.name;
        EXPECT_EQ(report.loaded, 0) << c.name;
        EXPECT_EQ(report.loadError, c.error + dir.file("Report.txt")) << c.name;
        EXPECT_EQ(!boxes.texts.empty(), c.boxShown) << c.name;
        // In the "no end" case a header was read before the failure, so this also proves that a
        // partly read report is discarded.
        EXPECT_TRUE(report.headers.empty() && report.pages.empty() && report.dataGroups.empty()) << c.name;
    }
    ShownBoxes boxes;
    CQV2Report report;
    // Called directly because readReport would first create the file.
    EXPECT_EQ(report.ReadDefinitions(dir.file("missing.txt")), 0);
    EXPECT_EQ(report.loadError, "Unable to open report definitions file:\n   " + dir.file("missing.txt"));
    // The unquoted title's box is the text reader's missing-quote error.
    ShownBoxes title;
    CQV2Report again;
    // The result is ignored because the table above already checks it; only the box matters here.
    readReport(again, dir, "2 T 720 0 0 0\nREPORT_END\n");
    ASSERT_EQ(title.texts.size(), 1u);
    EXPECT_NE(title.texts[0].find("Report.txt"), std::string::npos) << title.texts[0];
}

TEST(ReportDefinition, VersionThreeHasOneMarginForBoth)
{
    talvane::testing::TempDir dir("report-def-v3");
    CQV2Report report;
    // Version 3 has one margin before the three zeros, where the version 5 texts have two.
    ASSERT_EQ(readReport(report, dir, "3 \"T\" 1000 0 0 0 PORTRAIT\nREPORT_END\n"), 1);
    EXPECT_EQ(report.horizontalMargin, 1000);
    EXPECT_EQ(report.verticalMargin, 1000);
    EXPECT_TRUE(report.portrait);
}

TEST(ReportDefinition, PageExtentSpansItsObjects)
{
    talvane::testing::TempDir dir("report-def-extent");
    CQV2Report report;
    ASSERT_EQ(readReport(report, dir, R"(3 "T" 720 0 0 0 PORTRAIT
RPT_PAGE 0 0 -1
  RPT_TABLE 0 0 -3000 0 5000 1 1 0 "Arial" 9 0 400 0 0
  RPT_TABLE 1 -4000 -7200 2000 10800 1 1 0 "Arial" 9 0 400 0 0
RPT_PAGE 1 0 -1
REPORT_END
)"),
        1)
        << report.loadError;
    // The extent runs from the outermost edges: 0 down to -7200 and 0 across to 10800. Adding the
    // tables' own sizes would give 3000 + 3200 = 6200 high, losing the gap between them.
    EXPECT_EQ(report.pages[0]->pageHeight, 7200);
    EXPECT_EQ(report.pages[0]->pageWidth, 10800);
    // A page without objects has no extent.
    EXPECT_EQ(report.pages[1]->pageHeight, 0);
    EXPECT_EQ(report.pages[1]->pageWidth, 0);
}

TEST(ReportHeaderFooter, TextsSplitAndExpand)
{
    CQV2Report report;
    report.resultBaseName = "Office - Baseline";
    report.reportName = "Monthly Energy";
    report.projectName = "Office";
    report.programVersionText = "Talvane 1.0";
    report.currentPageNumber = 2; // the third page
    CReportHeaderFooter line(&report);
    struct Case
    {
        const char* spec;
        const char* left;
        const char* centre;
        const char* right;
    } cases[] = {
        {"Results;%p;Page %#", "Results", "Project/Run:  Office - Baseline", "Page Page 3"},
        {"%x and %P;%n;%v", "%x and Project/Run:  Office - Baseline", "Project:  Office", "Talvane 1.0"},
        {"no separator %r", "", "", ""},
        {"only left;", "only left", "", ""},
        {";;a;b %", "", "", "a;b %"},
        {"%r %R;;", "Monthly Energy Monthly Energy", "", ""},
    };
    // The cases fix the splitting rules: without a semicolon all three parts are empty, and from
    // the second semicolon on the rest belongs to the right part, so ";;a;b %" gives "a;b %".
    // Codes work in either case, while an unknown code or a lone percent sign stays as written.
    // "%#" brings its own word, hence "Page Page 3".
    for (const Case& c : cases) {
        line.SetSpecification(c.spec);
        line.Update();
        EXPECT_EQ(line.GetLeft(), c.left) << c.spec;
        EXPECT_EQ(line.GetCentre(), c.centre) << c.spec;
        EXPECT_EQ(line.GetRight(), c.right) << c.spec;
    }
    // "%d %r": the run time and the report name with the blank between.
    report.runTime = 0;
    // A run time of zero counts as none: the label stays with its two blanks, and the blank
    // between the codes makes three.
    EXPECT_EQ(line.Expand("%d %r"), "Run Date/Time:   Monthly Energy");
    std::tm tm{};
    // Years count from 1900 and months from zero, so 126 and 11 mean December 2026.
    tm.tm_year = 126;
    tm.tm_mon = 11;
    tm.tm_mday = 16;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    // Lets mktime decide whether daylight saving applies, so that 09:05 stays 09:05 in the local
    // zone.
    tm.tm_isdst = -1;
    report.runTime = std::mktime(&tm);
    EXPECT_EQ(line.Expand("%d %r"), "Run Date/Time:  12/16/26 @ 09:05 Monthly Energy");
}

} // namespace
