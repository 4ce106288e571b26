// The report's text control offscreen: pages, headers and footers with their
// page numbers, view modes and zoom, and printing page by page.
#include "TXTextControl.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace txtext;

namespace {

// The number in each paragraph makes every line distinct, and n controls the length: 5 paragraphs
// are expected to fit one page, 200 to run past three.
QString Paragraphs(int n)
{
    QString html = QStringLiteral("<html><body>");
    for (int i = 1; i <= n; ++i)
        html += QStringLiteral("<p>Paragraph %1 of the report body.</p>").arg(i);
    return html + QStringLiteral("</body></html>");
}

// The widths 17, 75 and 8 add up to 100, so the cells fill the whole text area. The "#" in the
// last cell marks where the tests expect the number once a page number field is inserted, so "Page
// #" reads "Page 3" on page 3.
std::vector<HeaderFooterCell> FooterCells()
{
    return {{QStringLiteral("Talvane 1.0.7"), 17, QStringLiteral("Verdana"), 8, kAlignRight},
        {QStringLiteral("/projects/office.qv2"), 75, QStringLiteral("Verdana"), 8, kAlignRight},
        {QStringLiteral("Page #"), 8, QStringLiteral("Verdana"), 8, kAlignRight}};
}

} // namespace

// Qt Test runs each private slot as a test of its own. Every slot builds a fresh control, so none
// depends on what another left behind.
class TXTextControlTest : public QObject
{
    Q_OBJECT
private slots:
    void pagesFollowTheTextAreaNotTheZoom();
    void headersAndFootersByPageWithThePageNumber();
    void refusedSettingsLeaveTheControlAsItWas();
    void loadReadsHtmlAndRefusesWhatItCannotRead();
    void printsEveryPageOnItsOwnSheet();
};

void TXTextControlTest::pagesFollowTheTextAreaNotTheZoom()
{
    CTXTextControl control;
    // Sizes are in twips, 1440 to the inch: 15840 x 12240 is 11 x 8.5 inches.
    QCOMPARE(control.PageSize(), QSize(15840, 12240)); // landscape letter
    control.SetHtml(Paragraphs(5));
    QCOMPARE(control.PageCount(), 1);
    control.SetHtml(Paragraphs(200));
    // Taken with the default margins and no header, this count is the baseline for every
    // comparison below.
    const int pages = control.PageCount();
    QVERIFY(pages > 3);
    QVERIFY(control.SetZoom(200));
    QCOMPARE(control.PageCount(), pages);
    // Wider margins leave less room: more pages.
    QVERIFY(control.SetPageMargins(QMargins(720, 2880, 720, 2880)));
    // QMargins takes left, top, right, bottom, so only the height shrinks: from 12240 - 1440 =
    // 10800 twips to 12240 - 5760 = 6480. The line width, and with it the wrapping, stays the
    // same.
    QVERIFY(control.PageCount() > pages);
    // A header and footer take room from the body too.
    QVERIFY(control.SetPageMargins(QMargins(720, 720, 720, 720)));
    // The kinds have to be switched on before a table is inserted, since an insertion for a kind
    // not in use returns 0. The margins are back at 720, so any growth in pages comes from the
    // header.
    control.SetHeaderFooterKinds(kEveryHeaderFooter);
    QVERIFY(
        control.InsertHeaderFooterTable(kHeader, {{QStringLiteral("Title"), 100, QStringLiteral("Verdana"), 24, 4}}));
    QVERIFY(control.PageCount() > pages);
    // The body's pages cover the whole document and nothing more.
    const double body = control.BodyHeight();
    // Half a unit of slack absorbs rounding in the layout height.
    QVERIFY(control.Document().size().height() <= control.PageCount() * body + 0.5);
    // Text must reach into the last page, which rules out a trailing blank one.
    QVERIFY(control.Document().size().height() > (control.PageCount() - 1) * body);
}

void TXTextControlTest::headersAndFootersByPageWithThePageNumber()
{
    CTXTextControl control;
    control.SetHtml(Paragraphs(200));
    // Not in use yet: nothing is built.
    QCOMPARE(control.InsertHeaderFooterTable(kFirstHeader, {{"T", 100, "Verdana", 14, kAlignJustify}}), 0);
    control.SetHeaderFooterKinds(kEveryHeaderFooter);
    // The returned ID names the table in later calls, and 0 means that nothing was built.
    const int first = control.InsertHeaderFooterTable(kFirstHeader,
        {{QStringLiteral("Talvane System & Zone Air-Side Summary Report"), 85, "Verdana", 14, kAlignJustify},
            {QStringLiteral("December 16, 2026"), 15, "Verdana", 8, kAlignRight}});
    const int other = control.InsertHeaderFooterTable(kHeader,
        {{QStringLiteral("Talvane System & Zone Air-Side Summary Report"), 85, "Verdana", 8, kAlignJustify},
            {QStringLiteral("December 16, 2026"), 15, "Verdana", 8, kAlignRight}});
    const int firstFooter = control.InsertHeaderFooterTable(kFirstFooter, FooterCells());
    const int footer = control.InsertHeaderFooterTable(kFooter, FooterCells());
    QVERIFY(first > 1 && other > 1 && firstFooter > 1 && footer > 1);
    // Row and column count from 1: column 3 is the last of the three footer cells, and column 4 is
    // refused below.
    QVERIFY(control.InsertPageNumberField(kFirstFooter, firstFooter, 1, 3) > 0);
    QVERIFY(control.InsertPageNumberField(kFooter, footer, 1, 3) > 0);
    // A cell that does not exist, or another table's ID, gets no field.
    QCOMPARE(control.InsertPageNumberField(kFooter, footer, 1, 4), 0);
    QCOMPARE(control.InsertPageNumberField(kFooter, firstFooter, 1, 3), 0);

    // The checks that follow ask for pages 2 and 3, so the text has to reach that far.
    QVERIFY(control.PageCount() >= 3);
    QCOMPARE(control.HeaderKindOfPage(1), kFirstHeader);
    QCOMPARE(control.HeaderKindOfPage(2), kHeader);
    QCOMPARE(control.FooterKindOfPage(1), kFirstFooter);
    QCOMPARE(control.FooterKindOfPage(3), kFooter);
    QCOMPARE(control.FooterTexts(1).back(), QStringLiteral("Page 1"));
    QCOMPARE(control.FooterTexts(3).back(), QStringLiteral("Page 3"));
    QCOMPARE(control.FooterTexts(3).front(), QStringLiteral("Talvane 1.0.7"));
    QCOMPARE(control.HeaderTexts(2).size(), std::size_t(2));

    // Column widths are shares of the text area (14400 twips = 960 units).
    const auto spans = control.CellSpans(kFooter);
    // Each span is a cell's left and right edge. At 15 twips to the unit, the first cell ends at
    // 960 x 0.17 = 163.2 and the third at the full 960.
    QCOMPARE(spans.size(), std::size_t(3));
    QCOMPARE(spans[0].first, 0.0);
    QVERIFY(std::abs(spans[0].second - 960 * 0.17) < 1e-6);
    QVERIFY(std::abs(spans[2].second - 960.0) < 1e-6);

    // Without the first-page kinds the other pages' header serves page 1.
    control.SetHeaderFooterKinds(kHeader | kFooter);
    // The tables inserted earlier for the ordinary kinds are still there, so page 1 takes them
    // over without a new insertion and shows its own number.
    QCOMPARE(control.HeaderKindOfPage(1), kHeader);
    QCOMPARE(control.FooterTexts(1).back(), QStringLiteral("Page 1"));

    // The footer is drawn: the band above the bottom margin holds ink, and
    // a footer of another page number draws differently.
    const auto footerBand = [&](int page) {
        QImage image(control.PageSizeLayout().toSize(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so without this fill the ink count and the
        // comparison would mean nothing.
        image.fill(Qt::white);
        QPainter painter(&image);
        control.PaintPage(painter, page, 1.0);
        painter.end();
        // The bottom margin of 720 twips is 48 units. The strip is the 20 rows just above it: rows
        // 748 to 767 of an 816-row page.
        return image.copy(0, image.height() - 48 - 20, image.width(), 20);
    };
    const QImage second = footerBand(2);
    int dark = 0;
    for (int y = 0; y < second.height(); ++y)
        for (int x = 0; x < second.width(); ++x)
            dark += qGray(second.pixel(x, y)) < 128 ? 1 : 0;
    QVERIFY(dark > 0);
    // Both pages carry the same footer table, so the page number is what sets the two strips
    // apart.
    QVERIFY(footerBand(3) != second);
}

void TXTextControlTest::refusedSettingsLeaveTheControlAsItWas()
{
    CTXTextControl control;
    QVERIFY(control.SetZoom(75));
    QVERIFY(!control.SetZoom(5));
    QVERIFY(!control.SetZoom(401));
    QCOMPARE(control.Zoom(), 75);
    // An unknown mode is refused even with usable sizes, and the initial page view stays.
    QVERIFY(!control.SetViewMode(1024, 14400, 10800));
    QCOMPARE(control.GetMode(), kModePageView);
    QVERIFY(control.SetViewMode(kModeNormalView, 14400, -1));
    QCOMPARE(control.GetMode(), kModeNormalView);
    // The same sizes were accepted for normal view just above, so a height of -1 is refused
    // because of the page view.
    QVERIFY(!control.SetViewMode(kModePageView, 14400, -1));
    QCOMPARE(control.GetMode(), kModeNormalView);
    // Margins that leave no text area are refused.
    QVERIFY(!control.SetPageMargins(QMargins(8000, 720, 8000, 720)));
    QVERIFY(!control.SetPageMargins(QMargins(-1, 720, 720, 720)));
    QCOMPARE(control.PageMargins(), QMargins(720, 720, 720, 720));
    // A width of 1000 cannot hold the two side margins of 720.
    QVERIFY(!control.SetPageSize(QSize(1000, 12240)));
    QCOMPARE(control.PageSize(), QSize(15840, 12240));
    // Column widths must be positive.
    control.SetHeaderFooterKinds(kEveryHeaderFooter);
    QCOMPARE(control.InsertHeaderFooterTable(kHeader, {{"A", 0, "Verdana", 8, 1}}), 0);
    QCOMPARE(control.InsertHeaderFooterTable(3, {{"A", 50, "Verdana", 8, 1}}), 0);
}

void TXTextControlTest::loadReadsHtmlAndRefusesWhatItCannotRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.htm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><body><table><tr><td>Office 1 Zone</td><td>75</td></tr></table></body></html>");
    file.close();
    CTXTextControl control;
    // Known text goes in first, so that a failed load which cleared or replaced it would show.
    control.SetHtml(QStringLiteral("<p>before</p>"));
    QVERIFY(!control.LoadFile(dir.filePath(QStringLiteral("missing.htm")), kFormatHtml));
    // The file itself is readable here, so the refusal comes from the format number.
    QVERIFY(!control.LoadFile(path, 1));
    QCOMPARE(control.ToPlainText(), QStringLiteral("before"));
    QVERIFY(control.LoadFile(path, kFormatHtml));
    QVERIFY(control.ToPlainText().contains(QStringLiteral("Office 1 Zone")));
}

void TXTextControlTest::printsEveryPageOnItsOwnSheet()
{
    QTemporaryDir dir;
    CTXTextControl control;
    control.SetHtml(Paragraphs(200));
    const int pages = control.PageCount();
    QVERIFY(pages >= 3);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setOutputFileName(dir.filePath(QStringLiteral("report.pdf")));
    QVERIFY(control.Print(printer));
    QFile pdf(dir.filePath(QStringLiteral("report.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // The character after "/Page" is part of each pattern, so that the "/Type /Pages" tree node is
    // not counted as a sheet.
    QCOMPARE(int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page ")), pages);
    // A range that starts beyond the last page prints nothing and reports failure.
    QVERIFY(!control.Print(printer, 5000, 5001));
}

// The class is declared in this source file, so its generated moc code has to be included here,
// after the declaration.
QTEST_MAIN(TXTextControlTest)
#include "TXTextControlTest.moc"
