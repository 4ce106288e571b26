// CChart2D, the 2-D chart control the reports draw with: titles, a legend,
// two axes with limits and titles, series of values with labels, free chart
// labels, a batch flag that holds repaints back, picking of the element
// under a point, and a stored look read from and written to a format file.
//
// The model and its layout are plain C++; drawing is in ChartPainter (Qt).
// Series and points are numbered from 1, as are axes (1 = X, 2 = Y), series
// labels and chart labels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr double kChartMissingValue = -99999.0;

enum ChartType : int {
    kChartPlot = 1, // lines
    kChartBar = 2,
    kChartPie = 3,
};

// Region codes of Pick.
enum ChartRegion : int {
    kChartRegionNone = 0, // outside every element
    kChartRegionHeader = 1,
    kChartRegionFooter = 2,
    kChartRegionLegend = 3,
    kChartRegionPlotArea = 4, // inside the plot area, on no value
    kChartRegionDataPoint = -99, // on a bar or a line point
    kChartRegionPieSlice = -100, // on a pie slice
};

struct ChartRectI
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

struct ChartAxis
{
    bool shown = true;
    bool autoMinimum = true;
    bool autoMaximum = true;
    double minimum = 0.0;
    double maximum = 1.0;
    std::string title;
    double fontSize = 8.0; // points
};

struct ChartLabel
{
    std::string text;
    int x = 0; // attach point, chart pixels
    int y = 0;
    int anchor = 16; // 16: the text stands above the point; 32: below it
    double fontSize = 8.0;
};

struct ChartPickResult
{
    int region = kChartRegionNone;
    int series = -1; // 1-based, -1 when none
    int point = -1;
    int distance = 0;
};

// Where the parts of a chart lie in a window of a given size.
struct ChartLayout
{
    ChartRectI header;
    ChartRectI footer;
    ChartRectI legend;
    ChartRectI plot;
    // Pie: centre and radius.
    int pieX = 0;
    int pieY = 0;
    int pieRadius = 0;
};

// The stored look of a chart (what the format file holds).
struct ChartFormat
{
    int chartType = kChartBar;
    bool legendShown = true;
    double headerFontSize = 11.0;
    double footerFontSize = 9.0;
    double areaFontSize = 8.0;
    double axisFontSize = 8.0;
    double labelFontSize = 8.0;
    int lineWidth = 1; // axis lines, pixels
    int labelCount = 0; // chart labels the chart starts with (empty)
    std::vector<std::uint32_t> seriesColors; // 0xRRGGBB, used in turn
    bool operator==(const ChartFormat&) const = default;
};

// Reads a format file. False with the reason (file and line) in error when the
// file cannot be read or does not parse; format is then the default look.
bool ReadChartFormat(const std::string& path, ChartFormat& format, std::string& error);
// Writes a format file whole or not at all; false with the reason in error.
bool WriteChartFormat(const std::string& path, const ChartFormat& format, std::string& error);
// The default series colours.
const std::vector<std::uint32_t>& DefaultChartColors();

// The step between the value axis's labelled ticks over [low, high]: a round
// number (1, 2, 2.5 or 5 times a power of ten), one that divides the range
// into 3 to 10 parts when there is one (the part count nearest 5), otherwise
// the smallest that makes at most 6 parts. 0 for an empty range.
double ChartTickStep(double low, double high);
// The tick values of that step that lie in [low, high], from the lowest up.
std::vector<double> ChartTicks(double low, double high);

class CChart2D
{
public:
    CChart2D();

    // Called after a change, once per batch while the batch flag is set.
    void SetRepaintHandler(std::function<void()> handler) { m_repaint = std::move(handler); }

    // The stored look; ApplyFormat sets the chart type, fonts and colours.
    void ApplyFormat(const ChartFormat& format);
    ChartFormat CurrentFormat() const;

    // Batch flag: while TRUE changes do not repaint; FALSE repaints once.
    void SetBatch(bool batch);
    bool IsBatch() const { return m_batch; }
    int RepaintCount() const { return m_repaints; }

    void SetHeaderText(std::string text);
    const std::string& HeaderText() const { return m_header; }
    void SetFooterText(std::string text);
    const std::string& FooterText() const { return m_footer; }
    double headerFontSize = 11.0;
    double footerFontSize = 9.0;
    double areaFontSize = 8.0;

    void SetLegendShown(bool shown);
    bool IsLegendShown() const { return m_legendShown; }

    void SetChartType(int type);
    int ChartTypeCode() const { return m_chartType; }

    // Axis n (1 = X, 2 = Y); null for any other n.
    ChartAxis* Axis(int n);
    const ChartAxis* Axis(int n) const;
    int AxisCount() const { return 2; }
    void SetAxisShown(int n, bool shown);
    void SetAxisMaximum(int n, double value);
    void SetAxisMinimum(int n, double value);
    void SetAxisTitle(int n, std::string title);

    // Data.
    void SetSeriesCount(int series);
    void SetDataSize(int series, int points);
    int SeriesCount() const { return static_cast<int>(m_values.size()); }
    int PointCount() const { return m_points; }
    // Writes a value; grows the data when the series or point lies beyond it.
    void SetValue(int series, int point, double value);
    // The value, or the missing value when there is none.
    double Value(int series, int point) const;
    void SetSeriesShown(int series, bool shown);
    bool IsSeriesShown(int series) const;

    // Series labels.
    int SeriesLabelCount() const { return static_cast<int>(m_seriesLabels.size()); }
    void RemoveSeriesLabels();
    // Inserts a label at index (1-based; beyond the end appends).
    void AddSeriesLabel(std::string text, int index);
    std::string SeriesLabel(int index) const;

    // Category names along the X axis: point n is named by entry n - 1; a
    // point without a name (or with an empty one) shows its number.
    void SetPointLabels(std::vector<std::string> labels);
    std::string PointLabel(int point) const;
    // Lines the X axis gives a category name: two when a name has a blank to
    // break at, else one.
    int CategoryLines() const;

    // Chart labels (the free texts placed over the chart).
    int ChartLabelCount() const { return static_cast<int>(m_labels.size()); }
    // Label n, created (empty) with those before it when it is not there.
    ChartLabel& Label(int n);
    const std::vector<ChartLabel>& Labels() const { return m_labels; }
    void SetLabelText(int n, std::string text);
    void SetLabelAttach(int n, int x, int y, int anchor);

    const std::vector<std::uint32_t>& Colors() const { return m_colors; }
    std::uint32_t SeriesColor(int series) const;
    int lineWidth = 1;

    // The shown axis range for the Y axis (limits set, or computed from the
    // values); the X range is the point numbers.
    std::pair<double, double> ValueRange() const;
    ChartLayout Layout(int width, int height) const;
    // The element under (x, y) in a window of width × height pixels.
    ChartPickResult Pick(int x, int y, int width, int height) const;

    // Pie slices: the share of each series' first value in the total of the
    // shown positive first values (0 when the total is 0).
    std::vector<double> PieShares() const;

private:
    void changed();

    std::function<void()> m_repaint;
    bool m_batch = false;
    bool m_pending = false;
    int m_repaints = 0;
    std::string m_header;
    std::string m_footer;
    bool m_legendShown = true;
    int m_chartType = kChartBar;
    ChartAxis m_axes[2];
    int m_points = 0;
    std::vector<std::vector<double>> m_values;
    std::vector<bool> m_shown;
    std::vector<std::string> m_seriesLabels;
    std::vector<std::string> m_pointLabels;
    std::vector<ChartLabel> m_labels;
    std::vector<std::uint32_t> m_colors;
};
