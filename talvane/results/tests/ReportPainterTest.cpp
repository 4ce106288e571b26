// Drawing report pages: logos found by their numbered names, the rules
// beside them, a table's colours, and pages written to PDF.
#include "talvane/results/ReportPainter.h"
#include "talvane/results/tests/ReportTestSupport.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

using reports::test::readReport;
using reports::test::ShownBoxes;

const std::string kPage = R"(5 "Page Test" 720 720 0 0 0 PORTRAIT SINGLE
RPT_COLOR "Navy" 0 0 128
RPT_COLOR "White" 255 255 255
RPT_HEADER -100 "Arial" 10 0 700 "Results;%p;Page %#"
RPT_FOOTER -13900 "Arial" 8 0 400 "%r;;"
RPT_PAGE 0 0 -1
  RPT_TABLE 0 -2000 -5000 0 9000 3 3 1 "Arial" 10 0 400 0 0
    RPT_TABLE_ROW 0 0 1
    RPT_TABLE_COLS 40 30 30
    RPT_TABLE_CELL 0 0 0 "" 0 0 700 0 1 "Figures"
    RPT_TABLE_CELL 1 0 0 "" 0 0 0 -1 -1 "Heating"
  RPT_CHART 0 1001 "" -5500 -9000 0 9000 0 "Monthly %c" "" TRUE Y_AXIS "" "kWh" NOSUM 0
REPORT_END
)";

void writeLogo(const std::filesystem::path& path, QColor colour)
{
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(colour);
    ASSERT_TRUE(logo.save(QString::fromStdString(path.string()), "JPG"));
}

bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
        std::abs(a.blue() - b.blue()) <= tolerance;
}

// A thin rule is drawn antialiased: any clearly grey or darker pixel.
bool dark(QColor c) { return c.red() < 200 && c.green() < 200 && c.blue() < 200; }

TEST(ReportLogos, NumberedFilesGiveHeightAndScaledWidth)
{
    talvane::testing::TempDir dir("report-logos");
    ShownBoxes boxes;
    writeLogo(dir.path() / "Logo_TL-720.jpg", Qt::red);
    writeLogo(dir.path() / "Logo_TR-wide.jpg", Qt::green); // not a number: ignored
    std::ofstream(dir.path() / "Logo_BL-500.jpg") << "not a picture";
    CQV2Report report;
    ASSERT_EQ(readReport(report, dir, kPage), 1) << report.loadError;
    SetReportPrintFrame(report, 12240, 15840);
    report.PreparePage(true, dir.folder());
    const ReportLogo& tl = report.logos[kLogoTopLeft];
    ASSERT_TRUE(tl.loaded);
    EXPECT_EQ(tl.height, 720);
    EXPECT_EQ(tl.width, 1440);
    EXPECT_EQ(tl.printX, report.frame.left);
    EXPECT_EQ(tl.printY, report.frame.printTop);
    EXPECT_FALSE(report.logos[kLogoTopRight].loaded);
    EXPECT_FALSE(report.logos[kLogoBottomLeft].loaded);
    EXPECT_TRUE(boxes.contains("Logo_BL-500.jpg: the logo picture cannot be read"));
    // The header rule starts 1620 twips right of the printable left edge.
    EXPECT_EQ(report.LogoIndents(false), std::make_pair(1620, 0));
    EXPECT_EQ(report.LogoIndents(true), std::make_pair(0, 0));
}

TEST(ReportPainter, PageDrawsRulesLogoAndTable)
{
    talvane::testing::TempDir dir("report-paint");
    ShownBoxes boxes;
    writeLogo(dir.path() / "Logo_TL-720.jpg", Qt::red);
    CQV2Report report;
    ASSERT_EQ(readReport(report, dir, kPage), 1) << report.loadError;
    report.resultBaseName = "Office - Base";
    constexpr double dpi = 96;
    const QImage page = RenderReportPage(report, 0, dpi, dir.folder());
    page.save(QString::fromStdString(std::string(TALVANE_TEST_OUTPUT_DIR) + "/report-page.png"));
    ASSERT_EQ(page.width(), 816);
    auto pixel = [&](double x, double y) { return page.pixelColor(int(x * dpi / 1440), int(-y * dpi / 1440)); };
    const ReportFrame& f = report.frame;
    // The logo fills the top-left corner; the header rule runs from 1620
    // twips right of the left edge to the right edge.
    EXPECT_TRUE(near(pixel(f.left + 700, f.printTop - 360), Qt::red));
    // A rule: a line of dark pixels across the page from x1 to x2.
    auto ruleAt = [&](int y, int x1, int x2) {
        for (int x = x1; x <= x2; x += 100)
            if (!dark(pixel(x, y)))
                return false;
        return true;
    };
    int ruleY = 0;
    for (int y = f.printTop; y > f.printTop - 1500 && !ruleY; y -= 5)
        if (ruleAt(y, f.left + 1700, f.right - 100))
            ruleY = y;
    ASSERT_NE(ruleY, 0) << "no header rule";
    EXPECT_TRUE(dark(pixel(f.left + 1700, ruleY)));
    EXPECT_FALSE(dark(pixel(f.left + 1560, ruleY)));
    // Row 0 of the table is navy; row 2 is white.
    EXPECT_TRUE(near(pixel(f.left + 8000, f.printTop - 2300), QColor(0, 0, 128)));
    EXPECT_TRUE(near(pixel(f.left + 8000, f.printTop - 4600), Qt::white));
    // The chart draws its header title at the top of its rectangle.
    bool title = false;
    for (int y = f.printTop - 5520; y > f.printTop - 5900 && !title; y -= 10)
        for (int x = f.left + 3500; x < f.left + 5500 && !title; x += 10)
            title = dark(pixel(x, y));
    EXPECT_TRUE(title);
    // The footer rule lies near the bottom of the page.
    bool footerRule = false;
    for (int y = f.bottom + 2500; y > f.bottom - 200 && !footerRule; y -= 5)
        footerRule = ruleAt(y, f.left + 100, f.right - 100);
    EXPECT_TRUE(footerRule);
    EXPECT_TRUE(boxes.texts.empty());
}

// A header line from 0 to 1000 with its centre at 500 and gaps of 20: texts
// that fit stand where the layout rules put them; a centre text that would
// run into a long left or right text moves between them; a line too narrow
// shortens the widest texts and leaves a narrow one whole; nothing overlaps.
TEST(ReportPainter, HeaderLineTextsFitWithoutOverlapping)
{
    struct Case
    {
        const char* what;
        double left, centre, right; // text widths
        HeaderLineFit expected;
    };
    const Case cases[] = {
        {"short texts keep the rules' places", 100, 200, 100, {100, 400, 200, 100}},
        {"a long left text pushes the centre right", 450, 200, 100, {450, 470, 200, 100}},
        {"a long right text pushes the centre left", 100, 200, 450, {100, 330, 200, 450}},
        {"too wide: the two long texts share the room", 100, 900, 900, {100, 120, 430, 430}},
        {"a lone centre text is cut to the line", 0, 1500, 0, {0, 0, 1000, 0}},
    };
    for (const Case& c : cases) {
        const HeaderLineFit fit = FitHeaderLine(0, 1000, 500, c.left, c.centre, c.right, 20);
        EXPECT_DOUBLE_EQ(fit.leftWidth, c.expected.leftWidth) << c.what;
        EXPECT_DOUBLE_EQ(fit.centreLeft, c.expected.centreLeft) << c.what;
        EXPECT_DOUBLE_EQ(fit.centreWidth, c.expected.centreWidth) << c.what;
        EXPECT_DOUBLE_EQ(fit.rightWidth, c.expected.rightWidth) << c.what;
        if (fit.leftWidth > 0) {
            EXPECT_GE(fit.centreLeft, fit.leftWidth + 20 - 1e-9) << c.what;
        }
        if (fit.rightWidth > 0) {
            EXPECT_LE(fit.centreLeft + fit.centreWidth, 1000 - fit.rightWidth - 20 + 1e-9) << c.what;
        }
    }
}

// Long project and run names in a 10-point header on the page: the centre
// and right texts end in an ellipsis instead of being drawn over each other.
TEST(ReportPainter, LongHeaderNamesAreShortenedOnThePage)
{
    talvane::testing::TempDir dir("report-painter-header");
    ShownBoxes boxes;
    CQV2Report report;
    ASSERT_EQ(readReport(report, dir,
                  "5 \"Monthly Energy Consumption by Enduse\" 720 720 0 0 0 PORTRAIT SINGLE\n"
                  "RPT_HEADER -60 \"Arial\" 10 0 700 \"%r;%p;%d\"\n"
                  "RPT_PAGE 0 0 -1\n"
                  "REPORT_END\n"),
        1)
        << report.loadError;
    report.projectName = "A Very Long Project Name For The New Headquarters Building Of The Company";
    report.resultBaseName =
        "headquarters-baseline-with-lower-lighting-power-density-and-a-second-chiller-and-heat-recovery-run";
    report.runTime = 1'800'000'000;
    const QImage page = RenderReportPage(report, 0, 96, {});
    page.save(QString::fromStdString(std::string(TALVANE_TEST_OUTPUT_DIR) + "/long-header.png"));
    ASSERT_FALSE(report.headers.empty());
    const CReportHeaderFooter& header = *report.headers[0];
    EXPECT_NE(header.GetCentre().find(report.resultBaseName), std::string::npos);
    // Ink in the header band stays inside the printable width: nothing is
    // drawn past the right margin.
    const int marginRight = int(std::lround((12240 - 720) * 96 / 1440.0));
    for (int y = 0; y < int(std::lround((720 + 400) * 96 / 1440.0)); ++y)
        for (int x = marginRight + 2; x < page.width(); ++x)
            ASSERT_EQ(page.pixel(x, y), qRgb(255, 255, 255)) << x << ", " << y;
}

TEST(ReportPainter, PdfIsWrittenWholeOrNotAtAll)
{
    talvane::testing::TempDir dir("report-pdf");
    ShownBoxes boxes;
    CQV2Report report;
    ASSERT_EQ(readReport(report, dir, kPage), 1) << report.loadError;
    const std::string path = dir.file("page.pdf");
    std::string error;
    ASSERT_TRUE(WriteReportPdf(report, path, dir.folder(), &error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");

    CQV2Report unloaded;
    readReport(unloaded, dir, "5 \"T\" 720 720 0 0 0 PORTRAIT SINGLE\n");
    std::ofstream(dir.file("old.pdf")) << "old";
    EXPECT_FALSE(WriteReportPdf(unloaded, dir.file("old.pdf"), dir.folder(), &error));
    EXPECT_EQ(error, unloaded.loadError);
    std::ifstream old(dir.file("old.pdf"));
    std::string kept;
    std::getline(old, kept);
    EXPECT_EQ(kept, "old");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
