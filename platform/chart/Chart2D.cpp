/*
 * Holds a chart's data and look, works out where its parts lie, and finds the element under a
 * point. Setters store their value and end in changed(), which repaints at once or, during a
 * batch, notes that one repaint is due. Layout divides the window, ValueRange gives the Y limits,
 * and Pick combines both with the stored values, so its answers match a drawing only for the same
 * window size and state. ChartTickStep and ChartTicks are free functions that place round ticks
 * over any range. The format functions carry the look, without data or titles, to and from a text
 * file; ApplyFormat and CurrentFormat link it to a chart.
 */
#include "Chart2D.h"

#include "common/AtomicFile.h"
#include "common/IOException.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace {

constexpr char kFormatMagic[] = "TalvaneChartFormat";
// The reader accepts this number only, and its refusal messages spell out version 1 themselves, so
// a change here must reach them too.
constexpr int kFormatVersion = 1;

// Pixels of one text line of a font of this size (points, 96 pixels an inch).
int LinePixels(double points) { return static_cast<int>(std::lround(std::max(points, 1.0) * 96.0 / 72.0 * 1.35)); }

// An exact comparison is enough because the marker is a whole number that a double holds exactly
// and is stored unchanged. A value such as -99998.9 counts as data.
bool IsMissing(double v) { return v == kChartMissingValue; }

} // namespace

const std::vector<std::uint32_t>& DefaultChartColors()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<std::uint32_t> colors = {0x2f5597, 0xc55a11, 0x548235, 0xbf9000, 0x7030a0, 0x2e9dbd,
        0xc00000, 0x7f7f7f, 0x9dc3e6, 0xf4b183, 0xa9d18e, 0xffd966, 0xb4a7d6, 0x000000};
    return colors;
}

CChart2D::CChart2D() : m_colors(DefaultChartColors())
{
    // The axes copy the area size once. A later change of areaFontSize does not reach them;
    // ApplyFormat sets the two separately.
    m_axes[0].fontSize = areaFontSize;
    m_axes[1].fontSize = areaFontSize;
}

// The common end of the setters. In a batch, many changes leave just one flag behind; outside one,
// each call counts a repaint, even when no handler is set.
void CChart2D::changed()
{
    if (m_batch) {
        m_pending = true;
        return;
    }
    ++m_repaints;
    if (m_repaint)
        m_repaint();
}

void CChart2D::SetBatch(bool batch)
{
    // The flag does not nest: after two calls with true, a single false ends the batch.
    if (batch == m_batch)
        return;
    m_batch = batch;
    // m_batch must already be false here, or changed() would only set m_pending again and the
    // repaint would be lost.
    if (!batch && m_pending) {
        m_pending = false;
        changed();
    }
}

// Writes the members directly instead of through the setters, so the whole look costs one repaint.
// Data, titles and axis limits stay as they are.
void CChart2D::ApplyFormat(const ChartFormat& format)
{
    m_chartType = format.chartType;
    m_legendShown = format.legendShown;
    headerFontSize = format.headerFontSize;
    footerFontSize = format.footerFontSize;
    areaFontSize = format.areaFontSize;
    m_axes[0].fontSize = format.axisFontSize;
    m_axes[1].fontSize = format.axisFontSize;
    // Labels are created before the loop so that new ones get the label font too. A smaller count
    // removes none: with five labels, a format asking for two leaves five.
    if (format.labelCount > 0)
        Label(format.labelCount);
    for (ChartLabel& label : m_labels)
        label.fontSize = format.labelFontSize;
    lineWidth = format.lineWidth;
    // An empty list stands for the default colours, which keeps m_colors filled.
    m_colors = format.seriesColors.empty() ? DefaultChartColors() : format.seriesColors;
    changed();
}

// Axis 1 speaks for both axes and the first label for all labels, so sizes that were set one by
// one are not kept in the format.
ChartFormat CChart2D::CurrentFormat() const
{
    ChartFormat format;
    format.chartType = m_chartType;
    format.legendShown = m_legendShown;
    format.headerFontSize = headerFontSize;
    format.footerFontSize = footerFontSize;
    format.areaFontSize = areaFontSize;
    format.axisFontSize = m_axes[0].fontSize;
    // Without labels the format keeps its own initial size.
    format.labelFontSize = m_labels.empty() ? format.labelFontSize : m_labels.front().fontSize;
    format.lineWidth = lineWidth;
    format.labelCount = ChartLabelCount();
    format.seriesColors = m_colors;
    return format;
}

void CChart2D::SetHeaderText(std::string text)
{
    m_header = std::move(text);
    changed();
}

void CChart2D::SetFooterText(std::string text)
{
    m_footer = std::move(text);
    changed();
}

void CChart2D::SetLegendShown(bool shown)
{
    m_legendShown = shown;
    changed();
}

void CChart2D::SetChartType(int type)
{
    m_chartType = type;
    changed();
}

// Null for other numbers lets the axis setters ignore them without a repaint. Fields changed
// through this pointer bypass changed(), so the caller gets no repaint for them.
ChartAxis* CChart2D::Axis(int n) { return n == 1 || n == 2 ? &m_axes[n - 1] : nullptr; }

const ChartAxis* CChart2D::Axis(int n) const { return n == 1 || n == 2 ? &m_axes[n - 1] : nullptr; }

void CChart2D::SetAxisShown(int n, bool shown)
{
    if (ChartAxis* axis = Axis(n)) {
        axis->shown = shown;
        changed();
    }
}

void CChart2D::SetAxisMaximum(int n, double value)
{
    if (ChartAxis* axis = Axis(n)) {
        axis->maximum = value;
        // A set limit switches the computed one off. No setter turns it back on; that takes the
        // autoMaximum field reached through Axis.
        axis->autoMaximum = false;
        changed();
    }
}

void CChart2D::SetAxisMinimum(int n, double value)
{
    if (ChartAxis* axis = Axis(n)) {
        axis->minimum = value;
        axis->autoMinimum = false;
        changed();
    }
}

void CChart2D::SetAxisTitle(int n, std::string title)
{
    if (ChartAxis* axis = Axis(n)) {
        axis->title = std::move(title);
        changed();
    }
}

void CChart2D::SetSeriesCount(int series) { SetDataSize(series, m_points); }

// Resizes in place: values that still fit are kept, cut ones are dropped and new cells are
// missing. Negative sizes count as 0.
void CChart2D::SetDataSize(int series, int points)
{
    series = std::max(series, 0);
    m_points = std::max(points, 0);
    m_values.resize(static_cast<size_t>(series));
    // Every row must end up with exactly m_points entries, new rows included, because Value and
    // SetValue check the point against m_points and not against the row.
    for (auto& values : m_values)
        values.resize(static_cast<size_t>(m_points), kChartMissingValue);
    // m_shown keeps the length of m_values, which IsSeriesShown relies on. Added series start
    // shown.
    m_shown.resize(static_cast<size_t>(series), true);
    changed();
}

// Numbers below 1 are ignored. On data of 2 series by 4 points, SetValue(3, 5, v) grows it to 3 by
// 5 and leaves the other new cells missing.
void CChart2D::SetValue(int series, int point, double value)
{
    if (series < 1 || point < 1)
        return;
    // Taking the larger of both sizes keeps growth in one direction from cutting the other.
    // SetDataSize reports its own change, so outside a batch a growing write repaints twice;
    // filling is best done in a batch.
    if (series > SeriesCount() || point > m_points)
        SetDataSize(std::max(series, SeriesCount()), std::max(point, m_points));
    m_values[static_cast<size_t>(series - 1)][static_cast<size_t>(point - 1)] = value;
    changed();
}

double CChart2D::Value(int series, int point) const
{
    if (series < 1 || series > SeriesCount() || point < 1 || point > m_points)
        return kChartMissingValue;
    return m_values[static_cast<size_t>(series - 1)][static_cast<size_t>(point - 1)];
}

// Hiding keeps the values but takes the series out of ValueRange, PieShares and Pick. In a bar
// chart its slot stays reserved.
void CChart2D::SetSeriesShown(int series, bool shown)
{
    if (series >= 1 && series <= SeriesCount()) {
        m_shown[static_cast<size_t>(series - 1)] = shown;
        changed();
    }
}

bool CChart2D::IsSeriesShown(int series) const
{
    return series >= 1 && series <= SeriesCount() && m_shown[static_cast<size_t>(series - 1)];
}

void CChart2D::SetPointLabels(std::vector<std::string> labels)
{
    m_pointLabels = std::move(labels);
    changed();
}

std::string CChart2D::PointLabel(int point) const
{
    if (point >= 1 && point <= static_cast<int>(m_pointLabels.size()) && !m_pointLabels[point - 1].empty())
        return m_pointLabels[point - 1];
    return std::to_string(point);
}

// One name with a blank decides for the whole axis, and Layout then reserves two text lines below
// the plot.
int CChart2D::CategoryLines() const
{
    return std::any_of(m_pointLabels.begin(), m_pointLabels.end(),
               [](const std::string& name) { return name.find(' ') != std::string::npos; })
        ? 2
        : 1;
}

void CChart2D::RemoveSeriesLabels()
{
    m_seriesLabels.clear();
    changed();
}

void CChart2D::AddSeriesLabel(std::string text, int index)
{
    // The index is raised to 1 before the cast, since a negative number cast to size_t would be
    // huge and land at the end instead of the front. With two labels, index 5 becomes 4 and is
    // clamped to 2, which appends.
    const size_t at = std::clamp<size_t>(static_cast<size_t>(std::max(index, 1) - 1), 0, m_seriesLabels.size());
    m_seriesLabels.insert(m_seriesLabels.begin() + static_cast<std::ptrdiff_t>(at), std::move(text));
    changed();
}

std::string CChart2D::SeriesLabel(int index) const
{
    if (index < 1 || index > SeriesLabelCount())
        return {};
    return m_seriesLabels[static_cast<size_t>(index - 1)];
}

// The reference points into m_labels, so it must not be held across a call that adds labels.
// Numbers below 1 give the first label. Creating labels here does not repaint.
ChartLabel& CChart2D::Label(int n)
{
    n = std::max(n, 1);
    while (ChartLabelCount() < n) {
        ChartLabel label;
        label.fontSize = areaFontSize;
        m_labels.push_back(label);
    }
    return m_labels[static_cast<size_t>(n - 1)];
}

void CChart2D::SetLabelText(int n, std::string text)
{
    Label(n).text = std::move(text);
    changed();
}

void CChart2D::SetLabelAttach(int n, int x, int y, int anchor)
{
    ChartLabel& label = Label(n);
    label.x = x;
    label.y = y;
    label.anchor = anchor;
    changed();
}

std::uint32_t CChart2D::SeriesColor(int series) const
{
    // Guards the remainder below against division by zero. With the 14 default colours, series 15
    // takes index 14 % 14 = 0, the first colour again.
    if (m_colors.empty())
        return 0;
    return m_colors[static_cast<size_t>(std::max(series - 1, 0)) % m_colors.size()];
}

// For a range of 50 the candidates start at 0.1; step 5 gives 10 parts and step 10 gives 5, so 10
// wins. For a range of 11 no candidate divides it into 3 to 10 whole parts, and the fallback picks
// 2, which makes 5.5 parts.
double ChartTickStep(double low, double high)
{
    const double range = high - low;
    // Written as a negation so that a NaN range is turned away together with empty and reversed
    // ones.
    if (!(range > 0) || !std::isfinite(range))
        return 0.0;
    // Round steps from a tenth of range/10 up to range, in ascending order.
    std::vector<double> steps;
    const double first = std::pow(10.0, std::floor(std::log10(range / 10.0)) - 1);
    for (double decade = first; decade <= range * 10; decade *= 10)
        for (double m : {1.0, 2.0, 2.5, 5.0})
            steps.push_back(m * decade);
    double best = 0.0;
    double bestDistance = 0.0;
    for (double step : steps) {
        const double parts = range / step;
        const double whole = std::round(parts);
        // Steps and quotients carry rounding errors, so a part count this close to a whole number
        // is taken as whole.
        if (whole < 3 || whole > 10 || std::fabs(parts - whole) > 1e-6 * whole)
            continue;
        const double distance = std::fabs(whole - 5);
        if (best == 0.0 || distance < bestDistance) {
            best = step;
            bestDistance = distance;
        }
    }
    if (best > 0.0)
        return best;
    // The steps ascend, so the first that fits is the smallest one.
    for (double step : steps)
        if (range / step <= 6 + 1e-9)
            return step;
    return range;
}

// From -10 to 40 the step is 10 and n runs from -1 to 4, giving -10, 0, 10, 20, 30 and 40.
std::vector<double> ChartTicks(double low, double high)
{
    std::vector<double> ticks;
    const double step = ChartTickStep(low, high);
    // Leaving here prevents a division by zero and a loop whose value would not advance.
    if (step <= 0.0)
        return ticks;
    // Lets a tick on either end count when rounding puts it a hair outside the range.
    const double slack = step * 1e-6;
    for (double n = std::ceil((low - slack) / step);; ++n) {
        // Each tick is multiplied out from its number; adding the step repeatedly would pile up
        // rounding errors.
        const double v = n * step;
        if (v > high + slack)
            break;
        // 0 stays 0, never -0 or 1e-17.
        ticks.push_back(std::fabs(v) < slack ? 0.0 : v);
    }
    return ticks;
}

// Values 12 and 40 give 0 to 40, then a top of 44 with the tenth of headroom. Steps 1 to 5 need
// more than 7 parts; step 10 rounds the top to 50 and needs 5, so the range is 0 to 50.
std::pair<double, double> CChart2D::ValueRange() const
{
    double low = 0.0;
    double high = 0.0;
    bool any = false;
    for (int s = 1; s <= SeriesCount(); ++s) {
        if (!IsSeriesShown(s))
            continue;
        for (double v : m_values[static_cast<size_t>(s - 1)]) {
            if (IsMissing(v))
                continue;
            // The first value is compared with 0, so computed limits take in the zero line that
            // bars stand on.
            low = any ? std::min(low, v) : std::min(0.0, v);
            high = any ? std::max(high, v) : std::max(0.0, v);
            any = true;
        }
    }
    const ChartAxis& y = m_axes[1];
    double minimum = y.autoMinimum ? low : y.minimum;
    // Without a positive value the computed top is 1, so a chart with no data shows 0 to 1.
    double maximum = y.autoMaximum ? (high > 0 ? high * 1.1 : 1.0) : y.maximum;
    // Also repairs set limits that are equal or reversed: 10 and 10 become 10 and 11. Pick divides
    // by the difference of the two.
    if (maximum <= minimum)
        maximum = minimum + 1.0;
    // A computed limit ends on a round step, so the top tick is labelled.
    if ((y.autoMinimum || y.autoMaximum) && std::isfinite(maximum - minimum)) {
        const double range = maximum - minimum;
        const double decade = std::pow(10.0, std::floor(std::log10(range)) - 1);
        for (double step : {decade, 2 * decade, 2.5 * decade, 5 * decade, 10 * decade, 20 * decade, 25 * decade,
                 50 * decade, 100 * decade}) {
            // Only computed ends move; a set limit stays exact. The 1e-9 keeps a limit already on
            // a step from jumping a whole step through rounding.
            const double top = y.autoMaximum ? std::ceil(maximum / step - 1e-9) * step : maximum;
            const double bottom = y.autoMinimum ? std::floor(minimum / step + 1e-9) * step : minimum;
            if ((top - bottom) / step <= 7 + 1e-9) {
                minimum = bottom;
                maximum = top;
                break;
            }
        }
    }
    return {minimum, maximum};
}

ChartLayout CChart2D::Layout(int width, int height) const
{
    ChartLayout layout;
    int top = 0;
    int bottom = height;
    if (!m_header.empty()) {
        const int lines = 1 + static_cast<int>(std::count(m_header.begin(), m_header.end(), '\n'));
        layout.header = {0, 0, width, std::min(height, 4 + lines * LinePixels(headerFontSize))};
        top = layout.header.bottom;
    }
    if (!m_footer.empty()) {
        const int lines = 1 + static_cast<int>(std::count(m_footer.begin(), m_footer.end(), '\n'));
        // In a low window the footer starts no higher than the header's bottom, so the two do not
        // overlap.
        layout.footer = {0, std::max(top, height - 4 - lines * LinePixels(footerFontSize)), width, height};
        bottom = layout.footer.top;
    }
    int right = width;
    if (m_legendShown && SeriesLabelCount() > 0) {
        const int legendWidth = std::min(width / 4, 140);
        layout.legend = {width - legendWidth, top, width, bottom};
        right = layout.legend.left;
    }
    if (m_chartType == kChartPie) {
        layout.plot = {4, top + 4, std::max(4, right - 4), std::max(top + 4, bottom - 4)};
        layout.pieX = (layout.plot.left + layout.plot.right) / 2;
        layout.pieY = (layout.plot.top + layout.plot.bottom) / 2;
        layout.pieRadius = std::max(0, std::min(layout.plot.Width(), layout.plot.Height()) / 2);
        return layout;
    }
    const int areaLine = LinePixels(areaFontSize);
    // At 8 points a line is 14 pixels: 8 + 5 * 14 = 78 for a shown axis, 92 with a title. The area
    // font sets the margins, not the axis font.
    const int leftMargin = 8 + (m_axes[1].shown ? 5 * areaLine : 0) + (m_axes[1].title.empty() ? 0 : areaLine);
    const int bottomMargin =
        8 + (m_axes[0].shown ? CategoryLines() * areaLine + 4 : 0) + (m_axes[0].title.empty() ? 0 : areaLine);
    // The limits are crossed so that in a tiny window the plot shrinks to zero width or height
    // instead of a negative one.
    layout.plot = {std::min(leftMargin, right), top + 8, std::max(leftMargin, right - 8),
        std::max(top + 8, bottom - bottomMargin)};
    return layout;
}

// First values 30, 10 and -5 total 40 and give 0.75, 0.25 and 0. Every series keeps an entry,
// hidden ones too, so Pick can turn an index into a series number.
std::vector<double> CChart2D::PieShares() const
{
    std::vector<double> shares(static_cast<size_t>(SeriesCount()), 0.0);
    double total = 0.0;
    for (int s = 1; s <= SeriesCount(); ++s) {
        const double v = Value(s, 1);
        if (IsSeriesShown(s) && !IsMissing(v) && v > 0)
            total += v;
    }
    // With nothing positive to show, the zeros are returned before any division.
    if (total <= 0)
        return shares;
    for (int s = 1; s <= SeriesCount(); ++s) {
        const double v = Value(s, 1);
        if (IsSeriesShown(s) && !IsMissing(v) && v > 0)
            shares[static_cast<size_t>(s - 1)] = v / total;
    }
    return shares;
}

// Tests the data first and the surrounding parts last. A pie looks for a slice inside its circle;
// the other types find the point slot under x, then a bar or the nearest line point.
ChartPickResult CChart2D::Pick(int x, int y, int width, int height) const
{
    ChartPickResult result;
    const ChartLayout layout = Layout(width, height);
    if (m_chartType == kChartPie) {
        const double dx = x - layout.pieX;
        const double dy = y - layout.pieY;
        const double r = std::hypot(dx, dy);
        if (layout.pieRadius > 0 && r <= layout.pieRadius) {
            // Angle clockwise from twelve o'clock, the way slices are laid out.
            double angle = std::atan2(dx, -dy) * 180.0 / std::numbers::pi;
            // Negating dy makes up zero, as screen y grows downwards. A point right of the centre
            // gives 90; one to the left gives -90, which becomes 270.
            if (angle < 0)
                angle += 360.0;
            double start = 0.0;
            const std::vector<double> shares = PieShares();
            for (size_t s = 0; s < shares.size(); ++s) {
                const double span = shares[s] * 360.0;
                // Shares 0.75 and 0.25 cover 0 to 270 and 270 to 360 degrees. The half-open test
                // gives a shared edge to the later slice, and empty shares are passed over.
                if (span > 0 && angle >= start && angle < start + span) {
                    result.region = kChartRegionPieSlice;
                    result.series = static_cast<int>(s) + 1;
                    result.point = 1;
                    return result;
                }
                start += span;
            }
            // Reached inside the circle when no slice matches, for example when all shares are 0.
            result.region = kChartRegionPlotArea;
            return result;
        }
    } else if (layout.plot.Contains(x, y) && m_points > 0 && SeriesCount() > 0) {
        // Named copies, not structured bindings: the lambda below captures them.
        const auto range = ValueRange();
        const double low = range.first, high = range.second;
        const double pointWidth = static_cast<double>(layout.plot.Width()) / m_points;
        // Values beyond the limits land on the plot's edge, as does 0 when the range leaves it
        // out. With the bottom at 250, a height of 200 and a range of 0 to 50, the value 40 lies
        // at y = 90.
        const auto toY = [&](double v) {
            return layout.plot.bottom - (std::clamp(v, low, high) - low) / (high - low) * layout.plot.Height();
        };
        const int point = std::clamp(static_cast<int>((x - layout.plot.left) / pointWidth), 0, m_points - 1);
        if (m_chartType == kChartBar) {
            // Bars fill the middle 80 percent of a slot, divided by all series, hidden ones
            // included. With two series in a slot 100 wide, bars are 40 wide from 10 on, so x = 60
            // falls on series 2.
            const double barWidth = pointWidth * 0.8 / SeriesCount();
            const double first = layout.plot.left + point * pointWidth + pointWidth * 0.1;
            const int s = static_cast<int>((x - first) / barWidth);
            // The test against first is needed because the cast rounds towards zero: a position
            // just left of the bars, such as -0.5, would pass as series 1.
            if (x >= first && s >= 0 && s < SeriesCount() && IsSeriesShown(s + 1)) {
                const double v = Value(s + 1, point + 1);
                if (!IsMissing(v)) {
                    const double y0 = toY(0.0);
                    const double y1 = toY(v);
                    // The extra pixel on both sides leaves a bar of no height something to hit.
                    if (y >= std::min(y0, y1) - 1 && y <= std::max(y0, y1) + 1) {
                        result = {kChartRegionDataPoint, s + 1, point + 1, 0};
                        return result;
                    }
                }
            }
        } else {
            // Line points stand in the middle of their slot, and only the slot under x is
            // searched.
            const double px = layout.plot.left + (point + 0.5) * pointWidth;
            int best = -1;
            double bestDistance = 1e300;
            for (int s = 1; s <= SeriesCount(); ++s) {
                const double v = Value(s, point + 1);
                if (!IsSeriesShown(s) || IsMissing(v))
                    continue;
                const double d = std::hypot(px - x, toY(v) - y);
                // At equal distance the series with the lower number stays chosen.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = s;
                }
            }
            // Counts as a hit within 6 pixels; the reported distance is cut to a whole number.
            if (best > 0 && bestDistance <= 6.0) {
                result = {kChartRegionDataPoint, best, point + 1, static_cast<int>(bestDistance)};
                return result;
            }
        }
        result.region = kChartRegionPlotArea;
        return result;
    }
    // Comes into play outside the plot or the pie circle, and for charts without data, whose plot
    // area is still reported.
    if (layout.header.Contains(x, y))
        result.region = kChartRegionHeader;
    else if (layout.footer.Contains(x, y))
        result.region = kChartRegionFooter;
    else if (layout.legend.Contains(x, y))
        result.region = kChartRegionLegend;
    else if (layout.plot.Contains(x, y))
        result.region = kChartRegionPlotArea;
    return result;
}

// ---- Format files ----------------------------------------------------------------
//
//   TalvaneChartFormat 1
//   type 3
//   legend 1
//   headerFont 11
//   ...
//   colors 2f5597 c55a11 ...

bool ReadChartFormat(const std::string& path, ChartFormat& format, std::string& error)
{
    // The caller's format is reset first and overwritten only after the last line has parsed, so a
    // failure leaves the default look and no half-read one.
    format = ChartFormat{};
    ChartFormat read;
    std::ifstream in(path);
    if (!in) {
        error = "Cannot open the chart format file " + path + ".";
        return false;
    }
    std::string line;
    int lineNumber = 0;
    // Refers to lineNumber itself, so the message names the line being read at the time of the
    // call.
    const auto fail = [&](const std::string& why) {
        error = path + ", line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    bool headerSeen = false;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string key;
        // Blank lines and comments are passed over, even ahead of the header line, but they still
        // count as lines.
        if (!(words >> key) || key[0] == '#')
            continue;
        if (!headerSeen) {
            int version = 0;
            if (key != kFormatMagic || !(words >> version) || version != kFormatVersion)
                return fail("not a chart format file of version 1.");
            headerSeen = true;
            continue;
        }
        // Accepts exactly one number and nothing after it: "type 2" passes, while "type 2 3" and
        // "type 2x" fail, as does a value outside the limits.
        const auto number = [&](double& value, double low, double high) {
            std::string rest;
            return static_cast<bool>(words >> value) && !(words >> rest) && value >= low && value <= high;
        };
        double v = 0;
        if (key == "type") {
            // The number is read as a double, so the comparison with its floor is what refuses
            // 2.5.
            if (!number(v, 1, 3) || v != std::floor(v))
                return fail("the chart type must be 1, 2 or 3.");
            read.chartType = static_cast<int>(v);
        } else if (key == "legend") {
            if (!number(v, 0, 1) || v != std::floor(v))
                return fail("legend must be 0 or 1.");
            read.legendShown = v != 0;
        } else if (key == "headerFont" || key == "footerFont" || key == "areaFont" || key == "axisFont" ||
            key == "labelFont") {
            if (!number(v, 1, 200))
                return fail("a font size must lie between 1 and 200 points.");
            double& target = key == "headerFont" ? read.headerFontSize
                : key == "footerFont"            ? read.footerFontSize
                : key == "areaFont"              ? read.areaFontSize
                : key == "axisFont"              ? read.axisFontSize
                                                 : read.labelFontSize;
            target = v;
        } else if (key == "lineWidth") {
            if (!number(v, 1, 20) || v != std::floor(v))
                return fail("the line width must be a whole number from 1 to 20.");
            read.lineWidth = static_cast<int>(v);
        } else if (key == "labels") {
            if (!number(v, 0, 64) || v != std::floor(v))
                return fail("the label count must be a whole number from 0 to 64.");
            read.labelCount = static_cast<int>(v);
        } else if (key == "colors") {
            std::string word;
            // A repeated entry replaces the earlier one, and for colours that means emptying the
            // list first.
            read.seriesColors.clear();
            while (words >> word) {
                if (word.size() != 6 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                    return fail("a colour must be six hexadecimal digits: " + word);
                // The word is known to be six hexadecimal digits, so the conversion cannot throw
                // or overflow.
                read.seriesColors.push_back(static_cast<std::uint32_t>(std::stoul(word, nullptr, 16)));
            }
        } else {
            return fail("unknown entry \"" + key + "\".");
        }
    }
    if (!headerSeen) {
        lineNumber = std::max(lineNumber, 1);
        return fail("not a chart format file of version 1.");
    }
    format = read;
    return true;
}

bool WriteChartFormat(const std::string& path, const ChartFormat& format, std::string& error)
{
    // The text is completed in memory before the file is opened, in the entry names the reader
    // knows.
    std::ostringstream out;
    out << kFormatMagic << ' ' << kFormatVersion << '\n';
    out << "type " << format.chartType << '\n';
    out << "legend " << (format.legendShown ? 1 : 0) << '\n';
    out << "headerFont " << format.headerFontSize << '\n';
    out << "footerFont " << format.footerFontSize << '\n';
    out << "areaFont " << format.areaFontSize << '\n';
    out << "axisFont " << format.axisFontSize << '\n';
    out << "labelFont " << format.labelFontSize << '\n';
    out << "lineWidth " << format.lineWidth << '\n';
    out << "labels " << format.labelCount << '\n';
    // An empty list writes no entry. Reading then yields an empty list again, which ApplyFormat
    // takes as the default colours.
    if (!format.seriesColors.empty()) {
        out << "colors";
        char buffer[8];
        for (std::uint32_t c : format.seriesColors) {
            // The mask and the zero padding give exactly the six digits the reader demands, so
            // black becomes 000000. With the closing null that is seven of the eight bytes.
            std::snprintf(buffer, sizeof buffer, "%06x", static_cast<unsigned>(c & 0xffffff));
            out << ' ' << buffer;
        }
        out << '\n';
    }
    try {
        talvane::common::AtomicFile file(path);
        file.Write(out.str());
        file.Commit();
    } catch (const std::exception& e) {
        // Standard exceptions from opening, writing or committing end here, so the caller sees
        // only false and the reason.
        error = e.what();
        return false;
    }
    return true;
}
