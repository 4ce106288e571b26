/*
 * Paints a CChart2D from the rectangles its Layout computes for a given size. DrawChart does the
 * painting in layers: header and footer, then a pie or a grid with bars or lines, then the legend
 * and the labels. LegendEntries, CategoryCells and YAxisTitle decide how long texts are wrapped,
 * shrunk or shortened. DrawChart paints their results, and ShortenedChartTextAt runs the first two
 * again to find a cut text under a point, so it must get the size the chart was drawn at.
 * RenderChart and CopyChartToClipboard wrap DrawChart for pictures.
 */
#include "ChartPainter.h"

#include <QClipboard>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Red sits in the high byte and blue in the low one: 0x112233 gives red 17, green 34, blue 51.
QColor ToColor(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

QFont FontOf(double points, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Sizes are in chart pixels (96 a inch) so the picture is the same on
    // every device; the painter's transform scales it.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
    font.setBold(bold);
    return font;
}

// QRect takes sizes, and its bottom() is the last pixel row inside, not the edge below it. That is
// why DrawChart adds 1 to plot.bottom() to reach the base line.
QRect ToQRect(const ChartRectI& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// A tick value with the decimals its step needs (0.25 steps show 2, 0.5
// steps 1, steps of 1 or more none).
QString AxisNumber(double v, double step)
{
    // Adds decimals until the scaled step is whole. For a step of 0.25 the scaled values are 0.25,
    // 2.5 and 25, so it stops at 2. The tolerance absorbs binary rounding in steps such as 0.1,
    // and six decimals is the cap when no scaling comes out whole.
    int decimals = 0;
    while (decimals < 6 &&
        std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) >
            1e-6 * std::pow(10.0, decimals))
        ++decimals;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return QString::fromUtf8(buffer);
}

// Breaks text into at most maxLines lines of at most width pixels at blanks;
// the last line, or a word wider than a line, is shortened with an ellipsis
// when the rest does not fit.
QStringList WrapText(const QString& text, const QFontMetrics& metrics, int width, int maxLines, bool& shortened)
{
    shortened = false;
    QStringList lines;
    QString rest = text;
    while (!rest.isEmpty()) {
        // Where this line ends: at the last blank that fits, unless the rest
        // fits whole or this is the last line.
        int cut = -1;
        // Later blanks overwrite cut, so the last one that fits wins. Starting at 1 keeps cut
        // above zero, so each round takes at least one character and the loop ends. Requiring a
        // non-blank before the blank cuts at the start of a run of blanks, which leaves none at
        // the end of the line.
        if (lines.size() + 1 < maxLines && metrics.horizontalAdvance(rest) > width)
            for (int i = 1; i < rest.size(); ++i)
                if (rest[i] == QLatin1Char(' ') && rest[i - 1] != QLatin1Char(' ') &&
                    metrics.horizontalAdvance(rest.left(i)) <= width)
                    cut = i;
        if (cut < 0) {
            // The rest on this line; a word wider than the line is not split.
            const QString last = metrics.elidedText(rest, Qt::ElideRight, std::max(1, width));
            // elidedText returns the text unchanged when it fits, so a difference means something
            // was cut. This branch ends the wrapping even when lines are left: if the first word
            // is too wide for line one, the whole rest is shortened there.
            shortened = shortened || last != rest;
            lines << last;
            break;
        }
        lines << rest.left(cut);
        rest = rest.mid(cut);
        while (rest.startsWith(QLatin1Char(' ')))
            rest.remove(0, 1);
    }
    // Empty text gives an empty list, not one empty line; LegendEntries allows for that when it
    // sets the entry's height.
    return lines;
}

// The X-axis cells of the points: where each category name stands.
struct CategoryCell
{
    QRect box;
    QString shown;
    bool shortened = false;
};

// Cells come back in point order without gaps, so index 0 is point 1. ShortenedChartTextAt relies
// on this to get from a cell back to its label.
std::vector<CategoryCell> CategoryCells(const CChart2D& chart, const ChartLayout& layout)
{
    std::vector<CategoryCell> cells;
    const ChartAxis* xAxis = chart.Axis(1);
    // The point count is tested before it becomes a divisor below.
    if (chart.ChartTypeCode() == kChartPie || !xAxis->shown || chart.PointCount() <= 0 || layout.plot.Width() <= 0)
        return cells;
    const QFontMetrics metrics(FontOf(xAxis->fontSize));
    // Kept fractional so that cells do not drift away from their points. With a plot 100 pixels
    // wide and 7 points, the last cell starts 85 pixels in; a whole width of 14 would put it at
    // 84.
    const double pointWidth = static_cast<double>(layout.plot.Width()) / chart.PointCount();
    const int lines = chart.CategoryLines();
    for (int p = 1; p <= chart.PointCount(); ++p) {
        CategoryCell cell;
        cell.box = QRect(static_cast<int>(layout.plot.left + (p - 1) * pointWidth), layout.plot.bottom + 3,
            static_cast<int>(pointWidth), lines * metrics.height());
        cell.shown = WrapText(QString::fromStdString(chart.PointLabel(p)), metrics, std::max(1, cell.box.width() - 2),
            lines, cell.shortened)
                         .join(QLatin1Char('\n'));
        cells.push_back(cell);
    }
    return cells;
}

} // namespace

std::vector<ChartLegendEntry> LegendEntries(const CChart2D& chart, int width, int height)
{
    std::vector<ChartLegendEntry> entries;
    const ChartLayout layout = chart.Layout(width, height);
    if (layout.legend.Width() <= 0)
        return entries;
    // The text starts 18 pixels in, after the colour square, and ends 2 pixels before the legend's
    // right edge.
    const int textWidth = layout.legend.Width() - 20;
    // Every series keeps its entry: when they do not all fit, long labels
    // stay on one line and then the font is set smaller (to seven tenths);
    // only then are the last entries left out.
    const std::pair<double, int> tries[] = {{1.0, 2}, {1.0, 1}, {0.85, 1}, {0.7, 1}};
    for (const auto& [scale, maxLines] : tries) {
        entries.clear();
        const double size = chart.areaFontSize * scale;
        const QFontMetrics metrics(FontOf(size));
        int y = layout.legend.top + 8;
        for (int i = 1; i <= chart.SeriesLabelCount(); ++i) {
            ChartLegendEntry entry;
            entry.series = i;
            entry.fontSize = size;
            entry.lines =
                WrapText(QString::fromStdString(chart.SeriesLabel(i)), metrics, textWidth, maxLines, entry.shortened);
            // An empty label wraps to no lines but still takes the height of one, so its colour
            // square has room.
            const int lines = std::max<int>(1, static_cast<int>(entry.lines.size()));
            if (y + lines * metrics.height() > layout.legend.bottom)
                break;
            entry.textBox = QRect(layout.legend.left + 18, y, textWidth, lines * metrics.height());
            entries.push_back(entry);
            y += lines * metrics.height() + (maxLines > 1 ? 2 : 0);
        }
        if (static_cast<int>(entries.size()) == chart.SeriesLabelCount())
            break;
    }
    // When even the last pass runs out of room, its entries are returned as they are, and the list
    // is shorter than the label count.
    return entries;
}

std::string ShortenedChartTextAt(const CChart2D& chart, int width, int height, int x, int y)
{
    // The box is widened to the left by 18 pixels so that pointing at the colour square counts
    // too. The point is measured from the chart's own top left corner, not from that of the
    // painter's device.
    for (const ChartLegendEntry& entry : LegendEntries(chart, width, height))
        if (entry.shortened && entry.textBox.adjusted(-18, 0, 0, 0).contains(x, y))
            return chart.SeriesLabel(entry.series);
    const std::vector<CategoryCell> cells = CategoryCells(chart, chart.Layout(width, height));
    for (std::size_t p = 0; p < cells.size(); ++p)
        if (cells[p].shortened && cells[p].box.contains(x, y))
            return chart.PointLabel(static_cast<int>(p) + 1);
    return {};
}

ChartAxisTitle YAxisTitle(const CChart2D& chart, int width, int height)
{
    ChartAxisTitle title;
    const ChartAxis* yAxis = chart.Axis(2);
    title.fontSize = yAxis->fontSize;
    title.text = QString::fromStdString(yAxis->title);
    const QRect plot = ToQRect(chart.Layout(width, height).plot);
    title.centre = plot.center().y();
    title.length = plot.height();
    if (title.text.isEmpty() || QFontMetrics(FontOf(title.fontSize)).horizontalAdvance(title.text) <= plot.height())
        return title;
    // Too long for the plot, so the title gets the chart's whole height less 4 pixels at each end.
    // With a plot of 120 and a chart of 200 the room is 192: a title 180 long fits at full size,
    // while one of 250 is still about 212 at 0.85 and fits at 0.7 with about 175.
    title.centre = height / 2;
    title.length = std::max(1, height - 8);
    for (const double scale : {1.0, 0.85, 0.7}) {
        title.fontSize = yAxis->fontSize * scale;
        if (QFontMetrics(FontOf(title.fontSize)).horizontalAdvance(title.text) <= title.length)
            return title;
    }
    // fontSize still holds the last scale tried, so the text is cut at the smallest size.
    title.text = QFontMetrics(FontOf(title.fontSize)).elidedText(title.text, Qt::ElideRight, title.length);
    title.shortened = true;
    return title;
}

void DrawChart(QPainter& painter, const CChart2D& chart, const QRect& rect)
{
    // From here on coordinates start at the rectangle's corner, which is what Layout's rectangles
    // assume. The restore at the end gives the caller back its transform, clip, pen, brush and
    // font.
    painter.save();
    painter.translate(rect.topLeft());
    painter.setClipRect(QRect(0, 0, rect.width(), rect.height()));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(QRect(0, 0, rect.width(), rect.height()), Qt::white);
    const ChartLayout layout = chart.Layout(rect.width(), rect.height());

    painter.setPen(Qt::black);
    if (!chart.HeaderText().empty()) {
        painter.setFont(FontOf(chart.headerFontSize, true));
        painter.drawText(ToQRect(layout.header), Qt::AlignCenter, QString::fromStdString(chart.HeaderText()));
    }
    if (!chart.FooterText().empty()) {
        painter.setFont(FontOf(chart.footerFontSize));
        painter.drawText(ToQRect(layout.footer), Qt::AlignCenter, QString::fromStdString(chart.FooterText()));
    }

    const QRect plot = ToQRect(layout.plot);
    if (chart.ChartTypeCode() == kChartPie) {
        const std::vector<double> shares = chart.PieShares();
        const QRectF circle(layout.pieX - layout.pieRadius, layout.pieY - layout.pieRadius, 2.0 * layout.pieRadius,
            2.0 * layout.pieRadius);
        double start = 0.0; // degrees clockwise from twelve o'clock
        painter.setPen(QPen(Qt::white, 1));
        for (size_t s = 0; s < shares.size(); ++s) {
            if (shares[s] <= 0)
                continue;
            // The angle is turned round for Qt, and the negative span makes it sweep clockwise.
            // For shares of 0.6 and 0.4 the first slice starts at 90 degrees and spans -216, the
            // second starts at 90 - 216 = -126 and spans -144.
            const double span = shares[s] * 360.0;
            painter.setBrush(ToColor(chart.SeriesColor(static_cast<int>(s) + 1)));
            // Qt counts anticlockwise from three o'clock in 1/16 degrees.
            painter.drawPie(
                circle, static_cast<int>(std::lround((90.0 - start) * 16)), static_cast<int>(std::lround(-span * 16)));
            start += span;
        }
    } else if (chart.PointCount() > 0 && plot.width() > 0 && plot.height() > 0) {
        // Plain names: clang 14 lets no lambda capture a structured binding.
        const auto range = chart.ValueRange();
        const double low = range.first;
        const double high = range.second;
        // Maps low to the plot's bottom edge and high to its top, and holds values outside the
        // range at the nearer edge. With a range of 0 to 10 and a plot 100 high whose top is 20, 5
        // lands on 70 and 12 on 20.
        const auto toY = [&](double v) {
            return plot.bottom() + 1 - (std::clamp(v, low, high) - low) / (high - low) * plot.height();
        };
        const ChartAxis* xAxis = chart.Axis(1);
        const ChartAxis* yAxis = chart.Axis(2);
        // Grid and Y axis.
        painter.setFont(FontOf(yAxis->fontSize));
        const QFontMetrics metrics(painter.font());
        const double step = ChartTickStep(low, high);
        for (const double v : ChartTicks(low, high)) {
            const int y = static_cast<int>(std::lround(toY(v)));
            if (yAxis->shown) {
                // A chart with its Y axis hidden (an empty form, a legend of
                // its own) draws no grid either.
                painter.setPen(QPen(QColor(0xd9, 0xd9, 0xd9), 1));
                painter.drawLine(plot.left(), y, plot.right(), y);
                painter.setPen(Qt::black);
                painter.drawText(QRect(0, y - metrics.height() / 2, plot.left() - 4, metrics.height()),
                    Qt::AlignRight | Qt::AlignVCenter, AxisNumber(v, step));
            }
        }
        const double pointWidth = static_cast<double>(plot.width()) / chart.PointCount();
        const int seriesCount = chart.SeriesCount();
        for (int s = 1; s <= seriesCount; ++s) {
            if (!chart.IsSeriesShown(s))
                continue;
            const QColor color = ToColor(chart.SeriesColor(s));
            if (chart.ChartTypeCode() == kChartBar) {
                // The bars of one point share 80 % of its width, with 10 % free on each side. At
                // 100 pixels a point and two series, they cover 10 to 50 and 50 to 90. A hidden
                // series keeps its place, so the others do not move when it is switched off.
                const double barWidth = pointWidth * 0.8 / seriesCount;
                for (int p = 1; p <= chart.PointCount(); ++p) {
                    const double v = chart.Value(s, p);
                    if (v == kChartMissingValue)
                        continue;
                    const double x = plot.left() + (p - 1) * pointWidth + pointWidth * 0.1 + (s - 1) * barWidth;
                    // Bars grow from zero, so negative values hang below it. When the range leaves
                    // zero out, toY holds the base at the nearer plot edge.
                    const double y0 = toY(0.0);
                    const double y1 = toY(v);
                    painter.fillRect(QRectF(x, std::min(y0, y1), barWidth, std::fabs(y1 - y0)), color);
                }
            } else {
                QPainterPath path;
                bool drawing = false;
                for (int p = 1; p <= chart.PointCount(); ++p) {
                    const double v = chart.Value(s, p);
                    if (v == kChartMissingValue) {
                        // A missing value breaks the line: the next value present starts a new
                        // stretch with moveTo instead of being joined across the gap.
                        drawing = false;
                        continue;
                    }
                    const QPointF point(plot.left() + (p - 0.5) * pointWidth, toY(v));
                    if (drawing)
                        path.lineTo(point);
                    else
                        path.moveTo(point);
                    drawing = true;
                }
                // drawPath also fills with the current brush, which would colour the area enclosed
                // by the curve.
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(color, 2));
                painter.drawPath(path);
            }
        }
        // The axes come after the series so that bars and lines do not cover them.
        painter.setPen(QPen(Qt::black, chart.lineWidth));
        if (xAxis->shown) {
            painter.drawLine(plot.left(), plot.bottom() + 1, plot.right() + 1, plot.bottom() + 1);
            painter.setFont(FontOf(xAxis->fontSize));
            for (const CategoryCell& cell : CategoryCells(chart, layout))
                painter.drawText(cell.box, Qt::AlignHCenter | Qt::AlignTop, cell.shown);
        }
        if (yAxis->shown)
            painter.drawLine(plot.left(), plot.top(), plot.left(), plot.bottom() + 1);
        if (!yAxis->title.empty()) {
            const ChartAxisTitle title = YAxisTitle(chart, rect.width(), rect.height());
            // After the turn, x runs up the chart's left edge and y to the right, so a rectangle
            // from -length / 2 is centred on title.centre. The inner save keeps the turn from
            // reaching what is drawn next.
            painter.save();
            painter.setFont(FontOf(title.fontSize));
            painter.translate(4, title.centre);
            painter.rotate(-90);
            painter.drawText(QRect(-title.length / 2, 0, title.length, QFontMetrics(painter.font()).height()),
                Qt::AlignCenter, title.text);
            painter.restore();
        }
        if (!xAxis->title.empty())
            painter.drawText(QRect(plot.left(), plot.bottom() + 4 + chart.CategoryLines() * metrics.height(),
                                 plot.width(), metrics.height()),
                Qt::AlignCenter, QString::fromStdString(xAxis->title));
    }

    // Legend.
    if (layout.legend.Width() > 0) {
        for (const ChartLegendEntry& entry : LegendEntries(chart, rect.width(), rect.height())) {
            painter.setFont(FontOf(entry.fontSize));
            const QFontMetrics metrics(painter.font());
            const QRect& box = entry.textBox;
            // The square is as high as one text line less 4 pixels, so it stays beside the first
            // line of a wrapped label.
            painter.fillRect(QRect(layout.legend.left + 4, box.top() + 2, 10, metrics.height() - 4),
                ToColor(chart.SeriesColor(entry.series)));
            painter.setPen(Qt::black);
            for (int line = 0; line < entry.lines.size(); ++line)
                painter.drawText(QRect(box.left(), box.top() + line * metrics.height(), box.width(), metrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, entry.lines[line]);
        }
    }

    // Pie labels: labels of slices that have no attach point of their own
    // stand inside their slice.
    std::vector<bool> placed(chart.Labels().size(), false);
    if (chart.ChartTypeCode() == kChartPie) {
        const std::vector<double> shares = chart.PieShares();
        double start = 0.0;
        painter.setFont(FontOf(chart.areaFontSize, true));
        painter.setPen(Qt::white);
        for (size_t s = 0; s < shares.size() && s < chart.Labels().size(); ++s) {
            const ChartLabel& label = chart.Labels()[s];
            // The slice's start plus half its span, in radians clockwise from twelve o'clock;
            // hence sine for x and minus cosine for y below. A share of 0.25 starting at 0 has its
            // middle at 45 degrees.
            const double middle = (start + shares[s] * 180.0) * 3.14159265358979 / 180.0;
            start += shares[s] * 360.0;
            // start has already moved on, so a label skipped here does not shift the slices after
            // it. A label with a point of its own is left to the loop below.
            if (label.x != 0 || label.y != 0)
                continue;
            placed[s] = true;
            if (label.text.empty() || shares[s] <= 0)
                continue;
            const QPointF at(layout.pieX + std::sin(middle) * layout.pieRadius * 0.65,
                layout.pieY - std::cos(middle) * layout.pieRadius * 0.65);
            painter.drawText(
                QRectF(at.x() - 30, at.y() - 10, 60, 20), Qt::AlignCenter, QString::fromStdString(label.text));
        }
    }
    // Chart labels: anchor 16 puts the text above its point, 32 below.
    for (size_t i = 0; i < chart.Labels().size(); ++i) {
        const ChartLabel& label = chart.Labels()[i];
        if (label.text.empty() || placed[i])
            continue;
        painter.setFont(FontOf(label.fontSize));
        const QFontMetrics metrics(painter.font());
        const QString text = QString::fromStdString(label.text);
        QRect box =
            metrics.boundingRect(QRect(0, 0, 400, 400), Qt::AlignLeft | Qt::TextWordWrap, text).adjusted(-3, -2, 3, 2);
        // Centred on its point but pushed back inside the chart: a box 100 wide at x = 290 in a
        // chart of 300 starts at 200 instead of 240. The inner max keeps the upper limit from
        // going below 0 when the box is wider than the chart, as std::clamp requires.
        const int left = std::clamp(label.x - box.width() / 2, 0, std::max(0, rect.width() - box.width()));
        const int top = label.anchor == 16 ? label.y - box.height() - 2 : label.y + 2;
        box.moveTo(left, std::clamp(top, 0, std::max(0, rect.height() - box.height())));
        painter.setPen(Qt::black);
        painter.setBrush(QColor(0xff, 0xff, 0xe1));
        painter.drawRect(box);
        painter.drawText(box.adjusted(3, 2, -3, -2), Qt::AlignLeft | Qt::AlignTop, text);
    }
    painter.restore();
}

QImage RenderChart(const CChart2D& chart, int width, int height)
{
    // A QImage with a zero side is null and cannot be painted on, so each side is at least 1.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawChart(painter, chart, QRect(0, 0, width, height));
    // Painting ends before the image is handed out, so it is not returned with a painter still
    // active on it.
    painter.end();
    return image;
}

bool CopyChartToClipboard(const CChart2D& chart, int width, int height)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setImage(RenderChart(chart, width, height));
    return true;
}
