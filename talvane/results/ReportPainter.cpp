/*
 * Paints report pages through QPainter; a PDF writer and an image renderer share the same painting
 * code. Both entry points lay out the frame in twips, choose and prepare a page, and only then
 * paint it. Positions stay in twips with y upwards until a mapper turns them into device units.
 * Header and footer lines come first because their measured bottoms and tops place the two rules,
 * then the page's tables and charts, and last the logos. Painting therefore changes the report: it
 * stores each line's bottom and relies on the report's current page.
 */
#include "talvane/results/ReportPainter.h"

#include "common/AtomicFile.h"
#include "platform/chart/ChartPainter.h"
#include "talvane/results/ReportCharts.h"
#include "talvane/uikit/ImageFile.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr int kPaperWidth = 12240; // US letter, twips
constexpr int kPaperHeight = 15840;
constexpr int kRuleThickness = 12; // twips
constexpr int kHeaderGap = 180; // twips kept between the texts of a header line
constexpr double kHeaderShrink = 0.8; // the smallest a header line's font is set to fit

// Maps twips (y upwards, origin at the paper's top-left) to device units.
struct Mapper
{
    // Dots per inch over 1440: at 600 dpi k is 0.41667, so the 12240 twips of a letter page's
    // width become 5100 device units. Negating y turns a position below the paper's top into a
    // positive device coordinate.
    double k; // device units per twip
    QPointF at(double x, double y) const { return {x * k, -y * k}; }
    double len(double twips) const { return twips * k; }
};

QFont fontOf(const ReportFont& f, double pixelSize)
{
    QFont font(QString::fromStdString(f.face.empty() ? std::string("Arial") : f.face));
    // Qt accepts only pixel sizes above zero, so a tiny or zero height still gives a font of one
    // pixel.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setWeight(f.weight >= 600 ? QFont::Bold : QFont::Normal);
    return font;
}

QColor colourOf(const ReportRGB& c) { return QColor(c.red, c.green, c.blue); }

// Prints one header or footer line; returns its bottom relative to T.
int printHeaderFooter(CQV2Report& r, const CReportHeaderFooter& h, QPainter& p, const Mapper& m)
{
    const ReportFrame& f = r.frame;
    // Header heights are in points, and a point is 20 twips: 12 points are 240 twips, or 100
    // device units at 600 dpi.
    const double size = m.len(h.GetFont().height * 20.0);
    QFont font = fontOf(h.GetFont(), size);
    // Both sides are negative offsets from the frame's top. With a body 14400 twips high the limit
    // is -7200, so a line at -8000 takes the indents of the lower logos.
    const bool bottomPair = h.m_top <= (f.bottom - f.printTop) / 2;
    const auto [il, ir] = r.LogoIndents(bottomPair);
    const int top = f.top + h.m_top;
    QString left = QString::fromStdString(h.GetLeft());
    QString centre = QString::fromStdString(h.GetCentre());
    QString right = QString::fromStdString(h.GetRight());
    const double lineLeft = m.len(f.left + il);
    const double lineRight = m.len(f.right - ir);
    const double gap = m.len(kHeaderGap);
    // Texts too long for the line are set up to a fifth smaller before any
    // of them is shortened.
    const auto needed = [&](const QFontMetricsF& fm) {
        // Gaps count only between texts that are shown: two texts need one gap, a single text
        // none.
        int shown = 0;
        double width = 0;
        for (const QString* text : {&left, &centre, &right})
            if (!text->isEmpty()) {
                ++shown;
                width += fm.horizontalAdvance(*text);
            }
        return width + std::max(0, shown - 1) * gap;
    };
    const double wanted = needed(QFontMetricsF(font));
    // With 4500 units of room, a wanted width of 5000 gives a factor of 0.9. A wanted width of
    // 9000 would give 0.5, is held at 0.8, and the shortening below does the rest.
    if (wanted > lineRight - lineLeft && wanted > 0)
        font = fontOf(h.GetFont(), size * std::max(kHeaderShrink, (lineRight - lineLeft) / wanted));
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetricsF metrics(font);
    // drawText at a point takes the baseline, so the ascent is added to put the top of the text at
    // the line's top.
    const double y = m.at(0, top).y() + metrics.ascent();
    // The centre passed here is the midpoint between the indented ends, so a logo on one side
    // shifts the centre text by half its indent.
    const HeaderLineFit fit =
        FitHeaderLine(lineLeft, lineRight, m.len(f.left + (il - ir) / 2.0 + (f.right - f.left) / 2.0),
            metrics.horizontalAdvance(left), metrics.horizontalAdvance(centre), metrics.horizontalAdvance(right), gap);
    // A text given less room than it needs ends in an ellipsis.
    const auto fitted = [&](const QString& text, double width) {
        // The small tolerance keeps rounding in the width sums from shortening a text that was
        // given its full width.
        return metrics.horizontalAdvance(text) <= width + 0.01 ? text : metrics.elidedText(text, Qt::ElideRight, width);
    };
    left = fitted(left, fit.leftWidth);
    centre = fitted(centre, fit.centreWidth);
    right = fitted(right, fit.rightWidth);
    p.drawText(QPointF(lineLeft, y), left);
    p.drawText(QPointF(fit.centreLeft, y), centre);
    // Measured again after shortening, since a shortened text can be narrower than the width
    // allotted to it; this keeps its end on the right edge.
    p.drawText(QPointF(lineRight - metrics.horizontalAdvance(right), y), right);
    const double heightTwips = metrics.height() / m.k;
    // Negative for a line below the frame's top: a line at -100 that is 240 twips high returns
    // -340.
    return int(std::lround(top - heightTwips)) - f.top;
}

void drawRule(QPainter& p, const Mapper& m, int x1, int x2, int y)
{
    QPen pen(Qt::black);
    pen.setWidthF(m.len(kRuleThickness));
    p.setPen(pen);
    p.drawLine(m.at(x1, y), m.at(x2, y));
}

QRectF objectRect(const CQV2Report& r, const CReportObject& o, const Mapper& m)
{
    // Object positions count from the print area's top-left corner, not from the paper's.
    const QPointF tl = m.at(r.frame.left + o.m_left, r.frame.printTop + o.m_top);
    const QPointF br = m.at(r.frame.left + o.m_right, r.frame.printTop + o.m_bottom);
    return QRectF(tl, br).normalized();
}

int alignmentOf(int format)
{
    int a = Qt::AlignVCenter;
    // Centre wins when both the centre and the right bits are set; left is the default.
    if (format & ReportCellFormat::kCenter)
        a |= Qt::AlignHCenter;
    else if (format & ReportCellFormat::kRight)
        a |= Qt::AlignRight;
    else
        a |= Qt::AlignLeft;
    if (format & ReportCellFormat::kWordBreak)
        a |= Qt::TextWordWrap;
    return a;
}

void printTable(const CQV2Report& r, CReportTable& t, QPainter& p, const Mapper& m)
{
    const QRectF area = objectRect(r, t, m);
    // Leaving here also protects the division by the row count below.
    if (t.GetRows() == 0 || t.GetColumns() == 0 || area.isEmpty())
        return;
    const CReportPage* page = t.GetPage();
    // Font units become device units by the page's reference: the table's
    // height over the reference count; without one, font units are points.
    double unit = m.len(20.0);
    if (page && page->fontReferenceCount > 0)
        unit = area.height() / page->fontReferenceCount;
    auto cellFont = [&](const ReportCell& c) { return fontOf(c.font, c.font.height * unit); };
    const double pad = m.len(60);
    double column0 = 0;
    for (int row = 0; row < t.GetRows(); ++row) {
        // Each first-column text is measured in its own cell's font, because fonts can differ from
        // row to row; the widest one, padded on both sides, is handed to ColumnWidths.
        const ReportCell& c = t.Cell(row, 0);
        column0 = std::max(column0, QFontMetricsF(cellFont(c)).horizontalAdvance(QString::fromStdString(c.text)));
    }
    const std::vector<int> widths = t.ColumnWidths(int(std::lround(area.width())), int(std::ceil(column0 + 2 * pad)));
    const double rowHeight = area.height() / t.GetRows();
    QPen grid(QColor(160, 160, 160));
    // At 96 dpi 8 twips are only about half a pixel, so the line is held at one device unit.
    grid.setWidthF(std::max(1.0, m.len(8)));
    // One entry more than there are columns: the last is the right edge of the table, which lets a
    // text's end be read as the left of the column after it.
    std::vector<double> lefts(std::size_t(t.GetColumns()) + 1, area.left());
    for (int col = 0; col < t.GetColumns(); ++col)
        lefts[std::size_t(col) + 1] = lefts[std::size_t(col)] + widths[std::size_t(col)];
    // Backgrounds and grid lines first, then the texts, so that a left-aligned
    // single-line text may run on over the empty cells to its right.
    for (int row = 0; row < t.GetRows(); ++row)
        for (int col = 0; col < t.GetColumns(); ++col) {
            const QRectF cellRect(
                lefts[std::size_t(col)], area.top() + row * rowHeight, widths[std::size_t(col)], rowHeight);
            const ReportCell& c = t.Cell(row, col);
            if (c.background)
                p.fillRect(cellRect, colourOf(*c.background));
            p.setPen(grid);
            p.drawRect(cellRect);
        }
    for (int row = 0; row < t.GetRows(); ++row)
        for (int col = 0; col < t.GetColumns(); ++col) {
            const ReportCell& c = t.Cell(row, col);
            if (c.text.empty())
                continue;
            int last = col;
            // Only plain left-aligned cells run on. In a row of "Total", "", "", "5" the first
            // text gets columns 0 to 2 and stops before the "5".
            const bool runsOn =
                (c.format & (ReportCellFormat::kCenter | ReportCellFormat::kRight | ReportCellFormat::kWordBreak)) == 0;
            while (runsOn && last + 1 < t.GetColumns() && t.Cell(row, last + 1).text.empty())
                ++last;
            const QRectF textRect(lefts[std::size_t(col)], area.top() + row * rowHeight,
                lefts[std::size_t(last) + 1] - lefts[std::size_t(col)], rowHeight);
            p.setFont(cellFont(c));
            p.setPen(c.textColour ? colourOf(*c.textColour) : QColor(Qt::black));
            // The clip belongs to this one text; restoring brings back the clip that was set
            // before, so that the next cell and later objects are not cut off.
            p.save();
            p.setClipRect(textRect);
            p.drawText(textRect.adjusted(pad, 0, -pad, 0), alignmentOf(c.format), QString::fromStdString(c.text));
            p.restore();
        }
}

// A chart is drawn by the chart control in its rectangle: at 96 chart pixels
// an inch, scaled to the device.
void printChart(const CQV2Report& r, CReportChart& c, QPainter& p, const Mapper& m)
{
    const QRectF area = objectRect(r, c, m);
    CChart2D control;
    PrepareReportChart(c, control);
    const double twipsPerPixel = 15.0;
    // An inch is 1440 twips or 96 chart pixels, hence 15. A chart 7200 twips wide is 480 chart
    // pixels on every device, so its layout does not depend on the resolution.
    const double k = m.len(twipsPerPixel); // device units per chart pixel
    const int width = std::max(1, int(std::lround(area.width() / k)));
    const int height = std::max(1, int(std::lround(area.height() / k)));
    p.save();
    // The move comes before the scaling because the corner is already in device units; the other
    // way round it would be multiplied by k.
    p.translate(area.topLeft());
    p.scale(k, k);
    DrawChart(p, control, QRect(0, 0, width, height));
    p.restore();
}

void printLogo(const ReportLogo& logo, QPainter& p, const Mapper& m)
{
    if (!logo.loaded)
        return;
    CImageFile image(logo.path, talvane::image::kTypeJpeg);
    const QImage picture = image.ToImage(false);
    if (picture.isNull())
        return;
    // Logo positions are used as they are, measured from the paper's corner without the frame's
    // margins.
    p.drawImage(QRectF(m.at(logo.printX, logo.printY), QSizeF(m.len(logo.width), m.len(logo.height))), picture);
}

} // namespace

HeaderLineFit FitHeaderLine(
    double left, double right, double centre, double leftWidth, double centreWidth, double rightWidth, double gap)
{
    // Starts from the full widths, which stand unless the texts exceed the room.
    HeaderLineFit fit{leftWidth, centre - centreWidth / 2, centreWidth, rightWidth};
    double* widths[3] = {&fit.leftWidth, &fit.centreWidth, &fit.rightWidth};
    int shown = 0;
    double total = 0;
    for (double* w : widths)
        if (*w > 0) {
            ++shown;
            total += *w;
        }
    // Never below zero: on a line narrower than its gaps every shown text ends up with no width.
    const double room = std::max(0.0, right - left - std::max(0, shown - 1) * gap);
    if (total > room) {
        // Narrowest first: each keeps its width while it is within an even
        // share of what is left; the wider ones share the rest.
        std::vector<double*> order;
        for (double* w : widths)
            if (*w > 0)
                order.push_back(w);
        std::sort(order.begin(), order.end(), [](const double* a, const double* b) { return *a < *b; });
        double rest = room;
        for (std::size_t i = 0; i < order.size(); ++i) {
            // With a room of 900 and widths 100, 500 and 600, the first share is 300 and 100 is
            // kept; the remaining 800 gives 400 to each of the others.
            const double share = rest / double(order.size() - i);
            *order[i] = std::min(*order[i], share);
            rest -= *order[i];
        }
    }
    const double low = left + fit.leftWidth + (fit.leftWidth > 0 ? gap : 0);
    const double high = right - fit.rightWidth - (fit.rightWidth > 0 ? gap : 0) - fit.centreWidth;
    // The centre text moves off its centre only as far as its neighbours force it. std::clamp
    // needs its lower bound not above its upper one, which a tight line or rounding could break;
    // the text then starts right after the left one.
    fit.centreLeft = std::clamp(centre - fit.centreWidth / 2, low, std::max(low, high));
    return fit;
}

void SetReportPrintFrame(CQV2Report& report, int paperWidth, int paperHeight)
{
    ReportFrame& f = report.frame;
    f.x0 = f.y0 = 0;
    f.left = report.horizontalMargin;
    f.right = paperWidth - report.horizontalMargin;
    // Vertical positions are negative because y grows upwards from the paper's top. A height of
    // 15840 with a margin of 720 gives a printTop of -720, a bottom of -15120 and a bodyHeight of
    // 14400.
    f.printTop = -report.verticalMargin;
    f.bottom = -(paperHeight - report.verticalMargin);
    f.top = f.printTop;
    f.bodyHeight = f.printTop - f.bottom;
    f.zoom = 1.0f;
}

bool PaintReportPage(CQV2Report& r, QPainter& p, double dotsPerInch)
{
    const Mapper m{dotsPerInch / 1440.0};
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const ReportFrame& f = r.frame;
    // Lower means more negative, so the minimum finds the lowest header bottom: -340 and -600 put
    // the rule at -620 from the frame's top. Without headers it lies 20 twips below that top.
    int a = 0;
    for (const auto& h : r.headers) {
        h->m_bottom = printHeaderFooter(r, *h, p, m);
        a = std::min(a, h->m_bottom);
    }
    auto [il, ir] = r.LogoIndents(false);
    drawRule(p, m, f.left + il, f.right - ir, f.top + a - 20);
    // Starts at the frame's bottom and rises to the highest footer top, so the rule stays 20 twips
    // above all footers.
    int d = -f.bodyHeight;
    for (const auto& footer : r.footers) {
        footer->m_bottom = printHeaderFooter(r, *footer, p, m);
        d = std::max(d, footer->m_top);
    }
    std::tie(il, ir) = r.LogoIndents(true);
    drawRule(p, m, f.left + il, f.right - ir, f.top + d + 20);
    if (CReportPage* page = r.GetCurrentPage()) {
        for (const auto& o : page->GetObjects()) {
            // The type number decides the cast, so an object with a table's or chart's number must
            // really be of that class; other kinds are skipped.
            if (o->GetObjectType() == kReportObjectTable)
                printTable(r, static_cast<CReportTable&>(*o), p, m);
            else if (o->GetObjectType() == kReportObjectChart)
                printChart(r, static_cast<CReportChart&>(*o), p, m);
        }
        for (const ReportLogo& logo : r.logos)
            printLogo(logo, p, m);
    }
    p.restore();
    return true;
}

// Returns false with the reason in error, when one is given. The report is left with the print
// frame set and its last painted page as the current one.
bool WriteReportPdf(CQV2Report& report, const std::string& path, const std::string& logoFolder, std::string* error)
{
    if (!report.loaded) {
        if (error)
            *error = report.loadError.empty() ? "The report is not loaded." : report.loadError;
        return false;
    }
    const bool landscape = !report.portrait;
    const int width = landscape ? kPaperHeight : kPaperWidth;
    const int height = landscape ? kPaperWidth : kPaperHeight;
    SetReportPrintFrame(report, width, height);
    // The whole document is built in memory, so a painter that cannot start leaves the file at
    // path untouched.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // The frame already contains the report's margins, measured from the paper's edge; margins
        // here would shift everything a second time.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(QString::fromStdString(report.reportName));
        writer.setCreator(QStringLiteral("Talvane"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = "The PDF file cannot be started.";
            return false;
        }
        // A report with no pages still gives a document of one page.
        const int pages = std::max(1, report.GetPageCount());
        for (int n = 0; n < pages; ++n) {
            // The writer starts on its first page, so a new one is asked for only from the second
            // on.
            if (n > 0)
                writer.newPage();
            report.SetCurrentPageNumber(n);
            report.PreparePage(true, logoFolder);
            PaintReportPage(report, painter, writer.resolution());
        }
        // Ending the painter completes the PDF; the bytes must not be written out before this.
        painter.end();
    }
    try {
        talvane::common::AtomicFile file(path);
        file.Write(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        file.Commit();
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
    return true;
}

QImage RenderReportPage(CQV2Report& report, int pageNumber, double dotsPerInch, const std::string& logoFolder)
{
    const bool landscape = !report.portrait;
    const int width = landscape ? kPaperHeight : kPaperWidth;
    const int height = landscape ? kPaperWidth : kPaperHeight;
    SetReportPrintFrame(report, width, height);
    // At 96 dpi a portrait page is 816 by 1056 pixels.
    QImage image(int(std::lround(width * dotsPerInch / 1440.0)), int(std::lround(height * dotsPerInch / 1440.0)),
        QImage::Format_RGB32);
    // A new QImage has undefined contents, and painting covers only parts of the page.
    image.fill(Qt::white);
    report.SetCurrentPageNumber(pageNumber);
    report.PreparePage(true, logoFolder);
    QPainter painter(&image);
    PaintReportPage(report, painter, dotsPerInch);
    // The painter must let go of the image before it is returned.
    painter.end();
    return image;
}
