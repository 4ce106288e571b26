// Report tables: column widths, cells filled from data entries, and the
// entries of a definition that are left out with a message.
#include "talvane/results/ReportDocument.h"
#include "talvane/results/tests/ReportTestSupport.h"

#include <gtest/gtest.h>

namespace {

using reports::test::readReport;
using reports::test::ShownBoxes;

// Held in one place because the share test looks for this wording among the shown boxes. The text
// has to match what the loader shows, so a change of wording there needs the same change here.
const char* const kShareWarning =
    "The column width percentages entered in for this table exceed 100%, not all columns may be visible";

// Wraps the given entries in a complete one-page definition with one table, placing them just
// before REPORT_END, so each entry must end with its own newline. The entries depend on this
// frame: colour indexes count from 0 (0 is White, 1 is Navy), and bindings refer to the data entry
// by its number 1. Rows and columns go into the table's line unchecked, which lets a test ask for
// sizes the reader refuses.
std::string tableReport(const std::string& tableEntries, int rows = 6, int columns = 3)
{
    return "5 \"T\" 720 720 0 0 0 PORTRAIT SINGLE\n"
           "RPT_COLOR \"White\" 255 255 255\n"
           "RPT_COLOR \"Navy\" 0 0 128\n"
           "RPT_DATA 1 \"Values\" 1 5 RULES SINGLE\n"
           "  RPT_DATA_ITEM \"Values\" GLOBAL \"Numbers\"\n"
           "RPT_PAGE 0 0 -1\n"
           "  RPT_TABLE 0 0 -3000 0 10000 " +
        std::to_string(rows) + " " + std::to_string(columns) + " 0 \"Arial\" 9 0 400 0 0\n" + tableEntries +
        "REPORT_END\n";
}

// The cast is unchecked, so this is only for reports whose first object on the first page is a
// table. Call it after a successful read; a missing page or object makes at() throw.
CReportTable& firstTable(CQV2Report& report)
{
    return static_cast<CReportTable&>(*report.pages.at(0)->GetObjects().at(0));
}

TEST(ReportTable, ColumnSharesWarnOnlyAbove100Percent)
{
    talvane::testing::TempDir dir("report-table-shares");
    for (const auto& [shares, warned] :
        {std::pair{"50 30 30", true}, std::pair{"50 30 20", false}, std::pair{"50.5, 30, 20", true}}) {
        // Boxes and report are new for each case, so the warning from 50 30 30 can't be mistaken
        // for one from 50 30 20.
        ShownBoxes boxes;
        CQV2Report report;
        ASSERT_EQ(readReport(report, dir, tableReport(std::string("RPT_TABLE_COLS ") + shares + "\n")), 1)
            << report.loadError;
        // Exactly 100 passes without a warning, while 50.5 + 30 + 20 = 100.5 gives one, so
        // fractions count and aren't rounded away. That case also shows that commas between shares
        // are accepted.
        EXPECT_EQ(boxes.contains(kShareWarning), warned) << shares;
    }
}

TEST(ReportTable, ColumnWidthsFromSharesOrEvenSplit)
{
    CReportTable three(nullptr, 0, -1000, 0, 1000, 2, 3, 0);
    three.SetColumnShares({0.5f, 0.3f, 0.2f});
    EXPECT_EQ(three.ColumnWidths(1000, 0), (std::vector<int>{500, 300, 200}));
    // Shares that leave nothing for the last column give it 20.
    three.SetColumnShares({0.6f, 0.5f, 0.1f});
    // The first two columns already take 600 + 500 = 1100 of 1000. They aren't scaled down, and
    // the last gets 20 and not the 100 its own share would give.
    EXPECT_EQ(three.ColumnWidths(1000, 0), (std::vector<int>{600, 500, 20}));

    CReportTable four(nullptr, 0, -1000, 0, 1000, 2, 4, 0);
    // Without shares, the second argument is the first column's width and the others split the
    // rest: (1000 - 100) / 3 = 300.
    EXPECT_EQ(four.ColumnWidths(1000, 100), (std::vector<int>{100, 300, 300, 300}));
    // Here 902 / 3 leaves 2 over, which go one each to the first columns after the fixed one, so
    // the widths still add up to 1002.
    EXPECT_EQ(four.ColumnWidths(1002, 100), (std::vector<int>{100, 301, 301, 300}));
    CReportTable one(nullptr, 0, -1000, 0, 1000, 2, 1, 0);
    // A single column takes the whole width, and the first-column width of 50 is ignored.
    EXPECT_EQ(one.ColumnWidths(777, 50), std::vector<int>{777});
}

// A table made wider for more fuels than its definition gives columns for:
// the added columns look like the definition's last and share the room
// after the first evenly; back at the definition's width, nothing of the
// wider table stays.
TEST(ReportTable, ColumnsAddedTakeTheLastColumnsLookAndGoBackWhole)
{
    talvane::testing::TempDir dir("report-table-columns");
    ShownBoxes boxes;
    CQV2Report report;
    ASSERT_EQ(readReport(report, dir,
                  tableReport("    RPT_TABLE_COLS 40 30 30\n"
                              "    RPT_TABLE_CELL 0 2 1 \"Arial\" 9 0 700 1 0 \"Steam\"\n")),
        1)
        << report.loadError;
    CReportTable& table = firstTable(report);
    // A copy, so that it keeps the definition's shares while the table changes below.
    const std::vector<float> defined = table.GetColumnShares();
    table.SetColumnCount(5);
    ASSERT_EQ(table.GetColumns(), 5);
    EXPECT_EQ(table.DefinedColumnCount(), 3);
    const std::vector<float> shares = table.GetColumnShares();
    ASSERT_EQ(shares.size(), 5u);
    // The first column keeps 0.4 and the other four share the remaining 0.6, 0.15 each. The
    // tolerance is for float rounding.
    for (std::size_t c = 0; c < 5; ++c)
        EXPECT_NEAR(shares[c], c == 0 ? 0.4 : 0.15, 1e-6) << c;
    // Columns 3 and 4 take font, background and format from column 2, but not its text: "Steam"
    // must not be repeated over the added columns.
    for (int column : {3, 4}) {
        EXPECT_EQ(table.Cell(0, column).text, "");
        EXPECT_EQ(table.Cell(0, column).font.weight, 700);
        EXPECT_EQ(table.Cell(0, column).background, table.Cell(0, 2).background);
        EXPECT_EQ(table.Cell(0, column).format, table.Cell(0, 2).format);
    }
    EXPECT_EQ(table.Cell(0, 2).text, "Steam");
    table.Cell(0, 4).text = "LPG";
    table.SetColumnCount(3);
    EXPECT_EQ(table.GetColumns(), 3);
    // This compares floats exactly, so the defined shares have to come back as they were, with
    // column 1 at 0.3 again and not at the 0.15 it had in the wider table.
    EXPECT_EQ(table.GetColumnShares(), defined);
    EXPECT_FALSE(table.IsValidCell(0, 3));
    table.SetColumnCount(4);
    EXPECT_EQ(table.Cell(0, 3).text, "");
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(ReportTable, BindingFillsCellsFromItsEntry)
{
    talvane::testing::TempDir dir("report-table-fill");
    ShownBoxes boxes;
    CQV2Report report;
    ASSERT_EQ(readReport(report, dir,
                  tableReport("RPT_TABLE_CELL 0 0 1 \"\" 0 0 700 1 0 \"Annual Figures\"\n"
                              "RPT_TABLE_DATA 1 2 2 \"\" 0 0 0 -1 -1 BYCOL 1 1 0 0 10 \"%.1f\" NONE \"\"\n"
                              "RPT_TABLE_DATA 0 1 2 \"\" 0 0 0 0 1 BYROW 1 1 3 0 1 \"%5.0f kWh\" NONE \"\"\n")),
        1)
        << report.loadError;
    EXPECT_TRUE(boxes.texts.empty());
    CReportTable& table = firstTable(report);
    // The title is the text that the definition gives to cell (0, 0).
    EXPECT_EQ(table.GetTitle(), "Annual Figures");
    EXPECT_EQ(table.Cell(0, 0).font.weight, 700);
    EXPECT_EQ(table.Cell(0, 0).background, (ReportRGB{0, 0, 128}));
    // The pointer leads to the report's own entry, the one the bindings read. Values set through
    // it reach the cells with the next FillFromData.
    CReportDataEntry* entry = report.FindDataEntry(1, 0, "", "");
    ASSERT_NE(entry, nullptr);
    // Five values fill rows 1 to 5 of column 2. The binding's factor 10 divides them, so 10 shows
    // as "1.0". The missing value comes last, so both bindings run into it.
    entry->values = {10, 20, 30, 40, TLX_MISSING_VALUE};
    table.FillFromData();
    const char* const down[] = {"1.0", "2.0", "3.0", "4.0", "--"};
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(table.Cell(row, 2).text, down[row - 1]) << row;
    // Along row 0 from column 1, starting at value 3: "   40 kWh", then the
    // missing value shows as missing, never as 0.
    EXPECT_EQ(table.Cell(0, 1).text, "   40 kWh");
    EXPECT_EQ(table.Cell(0, 2).text, "--");
    // The row binding's colour pair 0 1 means background White and text Navy.
    EXPECT_EQ(table.Cell(0, 1).textColour, (ReportRGB{0, 0, 128}));

    // A source holding "#Undef" shows it in the first cell only.
    table.Cell(2, 2).text.clear();
    entry->values.clear();
    entry->texts = {"#Undef"};
    table.FillFromData();
    EXPECT_EQ(table.Cell(1, 2).text, "#Undef");
    // The first fill had left "2.0" here and the test emptied it, so an empty cell now shows that
    // the second fill wrote nothing below the first cell.
    EXPECT_EQ(table.Cell(2, 2).text, "");
}

TEST(ReportTable, FaultyEntriesAreLeftOutAndNamed)
{
    talvane::testing::TempDir dir("report-table-faults");
    struct Case
    {
        // Names the case in failure output; message is a fragment that both the warning and the
        // shown box must contain.
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"two conversions", tableReport("RPT_TABLE_DATA 1 0 0 \"\" 0 0 0 -1 -1 BYCOL 1 1 0 0 1 \"%f %f\" NONE \"\"\n"),
            "must hold exactly one floating-point conversion"},
        {"no conversion", tableReport("RPT_TABLE_DATA 1 0 0 \"\" 0 0 0 -1 -1 BYCOL 1 1 0 0 1 \"%s\" NONE \"\"\n"),
            "must hold exactly one floating-point conversion"},
        {"colour out of range", tableReport("RPT_TABLE_ROW 1 2 -7\n"), "colour 2 is not in the report's colour table"},
        {"unknown data", tableReport("RPT_TABLE_DATA 1 0 0 \"\" 0 0 0 -1 -1 BYCOL 9 1 0 0 1 \"%f\" NONE \"\"\n"),
            "no such data entry"},
        {"zero columns", tableReport("RPT_TABLE_CELL 0 0 0 \"\" 0 0 0 -1 -1 \"x\"\n", 3, 0), "1 to 1000 rows"},
        {"negative rows", tableReport("", -2, 3), "1 to 1000 rows"},
    };
    for (const Case& c : cases) {
        ShownBoxes boxes;
        CQV2Report report;
        // The read still returns 1: a faulty entry costs only itself and a warning, not the
        // report.
        ASSERT_EQ(readReport(report, dir, c.text), 1) << c.name << ": " << report.loadError;
        // Exactly one warning, also for the table with zero columns, whose cell entry must not add
        // a second. The assertion also guards the index 0 below.
        ASSERT_EQ(report.GetWarnings().size(), 1u) << c.name;
        const std::string& warning = report.GetWarnings()[0];
        EXPECT_NE(warning.find(c.message), std::string::npos) << warning;
        EXPECT_NE(warning.find("Report.txt"), std::string::npos) << warning;
        // Tables are counted from 0 and pages from 1 in the message.
        EXPECT_NE(warning.find("table 0 of page 1"), std::string::npos) << warning;
        EXPECT_NE(warning.find("line "), std::string::npos) << warning;
        EXPECT_TRUE(boxes.contains(c.message)) << c.name;
    }
    // The rest of the report loads: a good binding after a bad one stays.
    CQV2Report report;
    ShownBoxes boxes;
    ASSERT_EQ(readReport(report, dir,
                  tableReport("RPT_TABLE_DATA 1 0 0 \"\" 0 0 0 -1 -1 BYCOL 1 1 0 0 1 \"%n\" NONE \"\"\n"
                              "RPT_TABLE_DATA 1 1 0 \"\" 0 0 0 -1 -1 BYCOL 1 1 0 0 1 \"%g\" NONE \"\"\n")),
        1);
    // The "%n" binding is dropped and the "%g" one kept, so one remains of the two.
    EXPECT_EQ(firstTable(report).Bindings().size(), 1u);
}

TEST(ReportTable, NumberFormatsHoldOneFloatConversion)
{
    // Flags, width, precision and surrounding text are allowed, and "%%" is a literal percent sign
    // that doesn't count as a conversion.
    for (const char* good : {"%f", "%.1f", "%10.2e kWh", "%-8.3G", "100%% at %g", "$%.2f"})
        EXPECT_TRUE(IsSingleFloatFormat(good)) << good;
    // Some of these are close to valid: "%*f" would take its width from an extra argument, "%.1f
    // %" ends in a lone percent sign, and "%lf" is refused although printf treats it like "%f".
    for (const char* bad : {"", "text", "%d", "%s", "%f%f", "%n", "%*f", "%.1f %", "%1000f", "%lf"})
        EXPECT_FALSE(IsSingleFloatFormat(bad)) << bad;
}

} // namespace
