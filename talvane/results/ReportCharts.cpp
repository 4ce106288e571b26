/*
 * Fills report charts along two paths. Charts with data definitions are filled by
 * CReportChart::FillChart from the report's data entries; the Fill functions further down instead
 * read run results, build a finished CChart2D and leave it in the chart's viewFill, which
 * PrepareReportChart copies to the control for file versions up to 2. Both paths find the largest
 * value first, let ChooseScaleFactor turn it into a divisor and a label, and then plot the divided
 * values. Missing values are compared before division and plotted as kChartMissingValue in most
 * series. Chart series, points and labels count from 1, the C++ containers from 0.
 */
#include "talvane/results/ReportCharts.h"

#include "common/MessageBox.h"
#include "common/StringFormat.h"
#include "common/TextFunctions.h"
#include "modax/Modax32.h"
#include "platform/chart/Chart2D.h"
#include "tallex/Tallex.h"
#include "talvane/results/ReportDocument.h"
#include "talvane/results/ReportFuels.h"
#include "talvane/results/ReportObjects.h"
#include "talvane/results/ReportTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

// Picks the largest power of a thousand that the maximum exceeds. The comparison is strict: 1000
// stays as it is, while 1500 gives divisor 1000 and label "x000". With hundredfold the limits are
// a hundred times higher, so 50,000 stays unscaled and 150,000 is the first of the two to be
// divided by 1000. Callers divide by the result, which is never 0.
void ChooseScaleFactor(float& divisor, std::string& label, double maximum, bool parentheses, bool hundredfold)
{
    const double m = hundredfold ? 100.0 : 1.0;
    constexpr double kTrillion = 999999995904.0; // 10^12 as a float holds it
    if (maximum > m * kTrillion) {
        divisor = static_cast<float>(kTrillion);
        label = "x000,000,000,000";
    } else if (maximum > m * 1e9) {
        divisor = 1e9f;
        label = "x000,000,000";
    } else if (maximum > m * 1e6) {
        divisor = 1e6f;
        label = "x000,000";
    } else if (maximum > m * 1000.0) {
        divisor = 1000.0f;
        label = "x000";
    } else {
        divisor = 1.0f;
        label.clear();
    }
    // An unscaled value keeps an empty label rather than a pair of empty parentheses; callers test
    // for the empty label.
    if (parentheses && !label.empty())
        label = "(" + label + ")";
}

// Rounds the largest plotted value up to an even axis end, with steps that grow with the size. The
// step is chosen by l, the value plus 16 percent. For k = 3, l is 3.48, and trunc(6.5) + 1 = 7
// halves give 3.5. For k = 50, l is 58, and trunc(6.8) tens give 60. Above 5000 the enlarged value
// itself is returned, unrounded. k is expected in displayed units, already divided by the scale.
double ChartAxisMaximum(double k)
{
    const double l = k * 1.16;
    if (l <= 1)
        return (std::trunc(k * 10 + 0.5) + 1) * 0.1;
    if (l <= 2)
        return (std::trunc(k * 5 + 0.5) + 1) * 0.2;
    if (l <= 5)
        return (std::trunc(k * 2 + 0.5) + 1) * 0.5;
    if (l <= 8)
        return std::trunc(k) + 1;
    if (l <= 10)
        return 10;
    if (l <= 500)
        return std::trunc(l * 0.1 + 1) * 10;
    if (l <= 5000)
        return std::trunc(l * 0.01 + 1) * 100;
    return l;
}

namespace {

// Callers start from an inverted range, maximum -1e8 and minimum 1e8, so the first value between
// these limits sets both ends.
void widen(float v, float& minimum, float& maximum)
{
    maximum = std::max(maximum, v);
    minimum = std::min(minimum, v);
}

// Fills one series of a chart from the report's data; 0, or -1 when the
// series names no entry, -2 when the entry cannot give its values.
int fillChartSeries(const ReportContext& report, ReportChartData& series, std::vector<float>& sums, float& minimum,
    float& maximum, const std::string& componentName)
{
    const CReportData* group = report.FindDataGroup(series.dataId);
    // Entry numbers count from 1, so the default of an unset number, 0, or anything lower is
    // turned away with the other bad indices.
    const int index = series.entryNumber - 1;
    if (!group || index < 0 || std::size_t(index) >= group->GetEntries().size() ||
        !group->GetEntries()[std::size_t(index)])
        return -1;
    const CReportDataEntry* entry = group->GetEntries()[std::size_t(index)].get();
    const CReportDataEntry* source = entry;
    // An entry with a key type keeps its values in children, one per component. The child whose
    // scope matches the page's component supplies the values; without a match source stays null,
    // and the checks below report -2.
    if (entry->keyTypeOrCommand != -1) {
        source = nullptr;
        for (const auto& child : entry->children)
            if (talvane::common::EqualsNoCase(child->scope, componentName)) {
                source = child.get();
                break;
            }
    }
    // With several runs the values are taken over whole, run after run, as FillChart expects them.
    // Neither the start and end positions nor the per-point sums are used on this path.
    if (report.MultiRun()) {
        if (!source) {
            series.InitValues();
            return -2;
        }
        series.values = source->values;
        for (float v : series.values)
            if (v != kReportMissingValue)
                widen(v, minimum, maximum);
        return 0;
    }
    if (!source || series.start < 0 || series.end < series.start || int(source->values.size()) < series.end) {
        series.InitValues();
        return -2;
    }
    series.InitValues();
    for (int k = 0; k < series.count; ++k) {
        const float v = source->values[std::size_t(series.start + k)];
        series.values[std::size_t(k)] = v;
        // A missing value is shown as missing; it widens no range and adds to
        // no sum.
        if (v == kReportMissingValue)
            continue;
        widen(v, minimum, maximum);
        if (std::size_t(k) < sums.size())
            sums[std::size_t(k)] += v;
    }
    return 0;
}

} // namespace

// Reads the values of all series and widens the range passed in. Both arguments are input and
// output: they are never narrowed, so a chart group can pass the same pair through its charts one
// after another. A caller with a single chart must start them from the inverted range.
void CReportChart::ComputeRange(float& minimum, float& maximum)
{
    sums.assign(std::size_t(std::max(range, 0)), 0.0f);
    float localMax = -1e8f;
    float localMin = 1e8f;
    const CReportPage* page = GetPage();
    const ReportContext* report = page ? page->GetReport() : nullptr;
    for (ReportChartData& s : series) {
        // A series that cannot be filled is cleared, so values from an earlier fill do not stay on
        // the chart.
        if (!report || fillChartSeries(*report, s, sums, localMin, localMax, page->componentName) < 0)
            s.InitValues();
    }
    // In sum mode the range comes from the sums at each point and replaces that of the single
    // values. Two series of 30 and 40 at the same point give a maximum of 70 instead of 40. This
    // is why the range is first collected in local variables.
    if (sumMode) {
        localMax = -1e8f;
        localMin = 1e8f;
        for (float v : sums)
            widen(v, localMin, localMax);
    }
    maximum = std::max(maximum, localMax);
    minimum = std::min(minimum, localMin);
}

// Replaces each "%c" or "%C" by the page's component name and gives the text between them to the
// header expander. On a page without a component key type, the code simply disappears.
std::string CReportChart::ExpandHeader(const std::string& text) const
{
    const CReportPage* page = GetPage();
    CReportHeaderFooter expander(page ? page->GetReport() : nullptr);
    std::string out;
    std::size_t from = 0;
    while (true) {
        // Looks for the next "%c". Any other code is passed over with both its characters, so the
        // "c" in "%%c" is not mistaken for part of a component code.
        std::size_t at = text.find('%', from);
        while (at != std::string::npos && at + 1 < text.size() && text[at + 1] != 'c' && text[at + 1] != 'C')
            at = text.find('%', at + 2);
        if (at == std::string::npos || at + 1 >= text.size()) {
            out += expander.Expand(text.substr(from));
            return out;
        }
        // The piece before the code is expanded by itself and the name is appended afterwards, so
        // a percent sign inside a component name is not expanded.
        out += expander.Expand(text.substr(from, at - from));
        if (page && page->componentKeyType != -1)
            out += page->componentName;
        from = at + 2;
    }
}

// Fills the control from the chart's own definition and returns 1. Charts of file version 2 or
// lower return 0 without being filled here; for these PrepareReportChart has already copied the
// prepared chart, if there is one.
int CReportChart::FillChart(CChart2D& chart)
{
    chart.SetBatch(true);
    if (fileVersion <= 2)
        return 0;
    const CReportPage* page = GetPage();
    ReportContext* report = page ? page->GetReport() : nullptr;
    CReportChartGroup* group = report ? report->FindChartGroup(chartId) : nullptr;

    float divisor = 1.0f;
    std::string suffix;
    float maximum = -1e8f;
    float minimum = 1e8f;
    // Charts of one group share range and divisor, so that they can be compared by eye. This
    // branch does not read the series: CReportChartGroup::ComputeRange does that together with the
    // common range and has to run before the charts are filled. A chart without a group reads its
    // own series in the other branch.
    if (group) {
        maximum = group->maximum;
        minimum = group->minimum;
        group->ChooseScale(divisor, suffix, true, false);
    } else {
        ComputeRange(minimum, maximum);
        ChooseScaleFactor(divisor, suffix, maximum, true, false);
    }

    chart.SetHeaderText(ExpandHeader(headerText));
    chart.SetFooterText(footerText);

    chart.SetAxisShown(1, false);
    chart.SetAxisShown(2, false);
    // Both axes were switched off first, so a choice of 1 or 2 leaves just that axis; any other
    // value shows both.
    if (axisChoice == 1)
        chart.SetAxisShown(1, true);
    else if (axisChoice == 2)
        chart.SetAxisShown(2, true);
    else {
        chart.SetAxisShown(1, true);
        chart.SetAxisShown(2, true);
    }

    // A missing value stays missing on the chart, never a scaled number.
    const auto scaled = [divisor](
                            float v) { return v == kReportMissingValue ? kChartMissingValue : double(v) / divisor; };
    double total = 0.0;
    const int r = report ? report->RunsLoaded() : 0;
    if (report && report->MultiRun() && fileVersion >= 5) {
        // In a comparison of runs each run is a chart series, and the definition's series stand
        // one after another along the points. Two series with a range of 12 take points 1 to 12
        // and 13 to 24.
        chart.SetDataSize(r, std::max(range, 0) * int(series.size()));
        for (int i = 0; i < r; ++i) {
            int p = 1;
            for (const ReportChartData& s : series)
                for (int k = 0; k < range; ++k, ++p) {
                    // The values lie run after run: with a range of 12, the third value of the
                    // second run is at 2 + 1 * 12 = 14. A position beyond the stored values counts
                    // as missing.
                    const std::size_t at = std::size_t(k + i * range);
                    const float v = at < s.values.size() ? s.values[at] : kReportMissingValue;
                    chart.SetValue(i + 1, p, scaled(v));
                    if (v != kReportMissingValue)
                        total += v;
                }
        }
        for (std::size_t j = 0; j < series.size(); ++j)
            chart.AddSeriesLabel(series[j].label, int(j) + 1);
    } else {
        // From file version 6 on, a data entry can supply the series labels instead of the
        // definition. Its texts are matched by position, and a series beyond the last text gets an
        // empty label.
        const CReportDataEntry* labelEntry = nullptr;
        if (fileVersion >= 6 && labelDataId > 0 && labelEntryNumber > 0 && report)
            labelEntry = report->FindDataEntry(labelDataId, labelEntryNumber - 1, {}, {});
        if (labelEntry)
            chart.RemoveSeriesLabels();
        chart.SetDataSize(int(series.size()), std::max(range, 0));
        for (std::size_t i = 0; i < series.size(); ++i) {
            std::string label = series[i].label;
            if (labelEntry)
                label = i < labelEntry->texts.size() ? labelEntry->texts[i] : std::string();
            chart.AddSeriesLabel(label, int(i) + 1);
            for (int k = 0; k < range; ++k) {
                const float v = std::size_t(k) < series[i].values.size() ? series[i].values[std::size_t(k)] : 0.0f;
                chart.SetValue(int(i) + 1, k + 1, scaled(v));
                if (v != kReportMissingValue)
                    total += v;
            }
        }
    }

    if (chart.ChartLabelCount() >= 1) {
        const int n = int(series.size());
        // A pie with one value per series uses the chart labels for percentages, one for each
        // slice, so there must be at least as many labels as series. The test on total prevents a
        // division by zero. In the other cases label 1 carries the value's caption and scale.
        if (chart.ChartTypeCode() == kChartPie && range == 1 && chart.ChartLabelCount() >= n && total != 0) {
            for (int i = 1; i <= n; ++i) {
                const float first =
                    series[std::size_t(i - 1)].values.empty() ? 0.0f : series[std::size_t(i - 1)].values[0];
                // Both numbers are unscaled here, so the divisor plays no part. A value of 30 in a
                // total of 200 gives trunc(15.5) = 15 percent; results below 2 are left blank.
                const int m = first == kReportMissingValue ? 0 : int(std::trunc(first / total * 100 + 0.5));
                chart.SetLabelText(i, m < 2 ? std::string() : talvane::common::FormatString("%d%%", m));
            }
        } else {
            chart.SetLabelText(1, valueLabel + suffix);
        }
    }

    // Only grouped charts get a fixed upper end, the same for each of them. The maximum is divided
    // first because the axis carries scaled values.
    if (group)
        chart.SetAxisMaximum(2, ChartAxisMaximum(group->maximum / divisor));
    if (maximum == 0 || minimum >= 0)
        chart.SetAxisMinimum(2, 0.0);
    chart.SetBatch(false);
    return 1;
}

// Starts from the inverted range each time, so a second call does not keep extremes of earlier
// data. Each chart found by its id reads its series and widens the common range; ids without a
// chart are passed over. Without a report the range stays inverted.
void CReportChartGroup::ComputeRange()
{
    maximum = -1e8f;
    minimum = 1e8f;
    if (!m_report)
        return;
    for (int id : chartIds)
        if (CReportChart* chart = m_report->FindChart(id))
            chart->ComputeRange(minimum, maximum);
}

void CReportChartGroup::ChooseScale(float& divisorOut, std::string& suffix, bool parentheses, bool percent)
{
    ChooseScaleFactor(divisorOut, suffix, maximum, parentheses, percent);
    // The divisor is also kept in the group, next to the range it was derived from.
    divisor = divisorOut;
}

// Brings a chart's look and content together in an order that matters: the format is read and its
// fonts scaled, a prepared chart is copied, the format is applied over the copy, and the
// definition is filled in last. The result is that of FillChart, so 0 also comes back for a
// prepared chart.
int PrepareReportChart(CReportChart& chart, CChart2D& control)
{
    CReportPage* page = chart.GetPage();
    ReportContext* report = page ? page->GetReport() : nullptr;
    ChartFormat format;
    if (!chart.formatFile.empty() && report) {
        const std::string path = report->DefinitionFolder() + chart.formatFile;
        std::error_code ec;
        // A format file that does not exist is passed over silently and the default look is used.
        // The error code variant keeps a failing file system query from throwing. Only a file that
        // exists but cannot be read leads to a message, and FirstFormatWarning decides whether it
        // appears for this path.
        if (std::filesystem::is_regular_file(path, ec)) {
            std::string error;
            if (!ReadChartFormat(path, format, error) && report->FirstFormatWarning(path))
                ShowMessageBox(
                    "The chart format file could not be read; the chart is shown with the default look.\n" + error, {},
                    mbox::kOk | mbox::kIconWarning);
        }
    }
    // The page's factor scales the font sizes after the file is read, so it applies to stored and
    // default sizes alike: 10 points at a factor of 0.8 become 8.
    const double factor = page ? page->chartFontFactor : 1.0;
    format.headerFontSize *= factor;
    format.footerFontSize *= factor;
    format.areaFontSize *= factor;
    format.axisFontSize *= factor;
    format.labelFontSize *= factor;
    // A fill that hid the legend (an empty pie, a chart without results)
    // keeps it hidden whatever the stored look says.
    bool legendHidden = false;
    if (chart.fileVersion <= 2 && chart.viewFill) {
        // The assignment replaces the whole control, so it has to come before ApplyFormat;
        // afterwards it would overwrite the look just applied.
        control = *chart.viewFill;
        control.SetRepaintHandler({});
        legendHidden = !chart.viewFill->IsLegendShown();
    }
    control.ApplyFormat(format);
    if (legendHidden)
        control.SetLegendShown(false);
    return chart.FillChart(control);
}

// The position is the end use's index in the run results: the fill functions use the same index
// for a value and its name, so the entries cannot be rearranged on their own.
const char* const kEndUseNames[12] = {"Area Lights", "Task Lights", "Misc. Equip.", "Space Heat", "Space Cool",
    "Heat Reject.", "Pumps & Aux.", "Vent. Fans", "Refrigeration", "HP Supp.", "Hot Water", "Ext. Usage"};
// Maps a display position to a result index: position 3 shows index 11, "Ext. Usage". Each index
// occurs exactly once; a repeated one would count an end use twice in the table sums and drop
// another.
const int kEndUseDisplayOrder[12] = {0, 1, 2, 11, 6, 7, 10, 9, 3, 8, 5, 4};

int ChooseDecimals(double value)
{
    if (value >= 10000)
        return 0;
    if (value >= 1000)
        return 1;
    return 2;
}

// The negated comparison sends zero, negative numbers and NaN alike to the dash; just positive
// values are formatted.
std::string FormatTableValue(double value, int decimals)
{
    if (!(value > 0))
        return "- ";
    std::string out;
    Modax_FloatToString(out, float(value), decimals, true);
    return out;
}

namespace {

// A chart that only shows a legend (the runs of a comparison).
std::shared_ptr<CChart2D> newLegendChart()
{
    // Batch mode is still on when the chart is returned; handOver ends it once the legend has been
    // filled.
    auto legend = std::make_shared<CChart2D>();
    legend->SetBatch(true);
    legend->SetAxisShown(1, false);
    legend->SetAxisShown(2, false);
    return legend;
}

// The charts of a page in page order.
std::vector<CReportChart*> pageCharts(const CReportPage& page)
{
    // The pointers are borrowed from the page, which keeps the objects; they must not be used
    // after the page drops them. The object type is tested before the cast, which checks nothing
    // itself.
    std::vector<CReportChart*> charts;
    for (const auto& object : page.GetObjects())
        if (object->GetObjectType() == kReportObjectChart)
            charts.push_back(static_cast<CReportChart*>(object.get()));
    return charts;
}
// Takes the first page without a check, so callers must have ruled out a report without pages. The
// same holds for the table variant below.
std::vector<CReportChart*> pageCharts(CQV2Report& report) { return pageCharts(*report.pages[0]); }

// The tables of a page in page order.
std::vector<CReportTable*> pageTables(const CReportPage& page)
{
    std::vector<CReportTable*> tables;
    for (const auto& object : page.GetObjects())
        if (object->GetObjectType() == kReportObjectTable)
            tables.push_back(static_cast<CReportTable*>(object.get()));
    return tables;
}
std::vector<CReportTable*> pageTables(CQV2Report& report) { return pageTables(*report.pages[0]); }

// A missing table or a cell outside it is ignored. The fill functions rely on this and write their
// full grid of end uses and months even when the report defines a smaller table or none.
void setCell(CReportTable* table, int row, int column, const std::string& text)
{
    if (table && table->IsValidCell(row, column))
        table->Cell(row, column).text = text;
}

// The months as the X axis of monthly charts names them.
std::vector<std::string> monthNames()
{
    return {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}

// The runs as the X axis of charts with a point per run names them: each
// run's label without its run time ("1.  office", or "office").
std::vector<std::string> runNames(const std::vector<std::string>& runLabels, std::size_t runs)
{
    std::vector<std::string> names;
    for (std::size_t r = 0; r < runs; ++r) {
        std::string name = r < runLabels.size() ? runLabels[r] : std::string();
        // The run time is taken to begin at the last pair of blanks followed by a parenthesis: "1.
        // office  (10:30)" becomes "1.  office". A label that starts with this pattern is kept, as
        // cutting there would leave nothing.
        const std::size_t time = name.rfind("  (");
        if (time != std::string::npos && time > 0)
            name.erase(time);
        names.push_back(name);
    }
    return names;
}

// One result of every rate of a run whose key-object file is loaded, read by
// rate name: count values a rate, rate after rate; all missing when the
// results cannot be read.
std::vector<float> rateResults(const std::string& catalogueFolder, const std::string& base,
    const std::vector<std::string>& rates, int resultId, int count)
{
    const int n = int(rates.size());
    std::vector<MultResultsType> queries(rates.size());
    for (int i = 0; i < n; ++i) {
        MultResultsType& q = queries[std::size_t(i)];
        q = MultResultsType{};
        // The copy is limited to the size of the name field and always terminated, so a longer
        // rate name is cut.
        std::snprintf(q.Name, sizeof q.Name, "%s", rates[std::size_t(i)].c_str());
        q.ResultID = resultId;
    }
    // One block serves all queries: with 12 values a rate, rate 2 starts at index 24. After a
    // failed call the block is filled again, since part of it may have been written.
    std::vector<float> values(std::size_t(n) * std::size_t(count), kReportMissingValue);
    if (TLX_GetMultipleResult(catalogueFolder.c_str(), base.c_str(), 2, values.data(), n * count, n, queries.data()) <
        0)
        std::fill(values.begin(), values.end(), kReportMissingValue);
    return values;
}

// The same for each of the runs, loading each run's key-object file; a run
// whose file does not load gets missing values.
std::vector<std::vector<float>> rateResultsOverRuns(const std::string& catalogueFolder,
    const std::vector<std::string>& bases, const std::vector<std::string>& rates, int resultId, int count)
{
    // The key-object file is loaded before the run's results because rateResults depends on the
    // loaded one. A run that fails still gets its place, so position r here remains run r of bases
    // and of the run labels. The file of the last run loaded stays loaded afterwards.
    std::vector<std::vector<float>> runs;
    for (const std::string& base : bases)
        runs.push_back(TLX_LoadNHKData(base.c_str()) < 0
                ? std::vector<float>(rates.size() * std::size_t(count), kReportMissingValue)
                : rateResults(catalogueFolder, base, rates, resultId, count));
    return runs;
}

// The sums over the rates of a run's values (count a rate, rate after rate),
// missing values left out.
std::vector<double> sumOverRates(const std::vector<float>& values, int count)
{
    std::vector<double> sums(std::size_t(count), 0.0);
    // The remainder gives the point within a rate: with 12 values a rate, index 14 is the third
    // month of the second rate and goes to sum 2. The count must therefore not be 0. Where nothing
    // but missing values is found, the sum is 0.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] != kReportMissingValue)
            sums[i % std::size_t(count)] += values[i];
    return sums;
}

// The empty form of a chart: the header given (often none), no footer, axes
// hidden, series x points values of 0 and an empty scale label; a legend
// chart beside it keeps one series and no label.
void setEmptyForm(CChart2D& chart, const std::string& header, int series, int points, CChart2D* legend = nullptr)
{
    chart.SetHeaderText(header);
    chart.SetFooterText({});
    chart.SetAxisShown(1, false);
    chart.SetAxisShown(2, false);
    chart.SetDataSize(series, points);
    for (int s = 1; s <= series; ++s)
        for (int p = 1; p <= points; ++p)
            chart.SetValue(s, p, 0.0);
    // Label 1 is cleared only if the chart has one, as some callers create none.
    if (chart.ChartLabelCount() > 0)
        chart.SetLabelText(1, {});
    if (legend) {
        legend->SetDataSize(1, 1);
        legend->SetValue(1, 1, 0.0);
    }
}

} // namespace

// Draws a chart of the twelve end uses for each fuel the run uses and writes the same figures to
// the tables. The steps for a place are reading, finding the largest month, scaling, then plotting
// and writing cells in one loop so that chart and table agree. The return value is the number of
// fuels, also when the report has no page to fill.
int FillMonthlyEnduseCharts(
    CQV2Report& report, bool demand, const std::string& catalogueFolder, const std::string& base)
{
    const std::vector<int> fuels = FuelsInUse(catalogueFolder, {base});
    if (report.pages.empty())
        return int(fuels.size());
    // Two fuels a page: the first page as defined, then a copy of it for
    // each further two.
    const std::vector<CReportPage*> pages = FuelPages(report, std::max<std::size_t>(1, (fuels.size() + 1) / 2));
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::vector<CReportChart*> charts = pageCharts(*pages[p]);
        const std::vector<CReportTable*> tables = pageTables(*pages[p]);
        for (std::size_t i = 0; i < charts.size() && i < 2; ++i) {
            // Numbers the chart places through all pages: the second chart of the second page is 2
            // * 1 + 1 = 3 and shows the fourth fuel.
            const std::size_t k = 2 * p + i;
            // Chart i's title table and value table follow the charts in pairs.
            CReportTable* titleTable = 2 * i < tables.size() ? tables[2 * i] : nullptr;
            CReportTable* valueTable = 2 * i + 1 < tables.size() ? tables[2 * i + 1] : nullptr;
            auto chart = std::make_shared<CChart2D>();
            chart->SetBatch(true);
            chart->Label(1);
            // With an odd number of fuels, or none, a place is left over. Its figures are cleared,
            // while column 0 of the value table is left alone.
            if (k >= fuels.size()) {
                // The empty form; its tables keep no figures.
                if (titleTable)
                    setCell(titleTable, 0, 0, {});
                if (valueTable)
                    for (int row = 0; row < valueTable->GetRows(); ++row)
                        for (int column = 1; column < valueTable->GetColumns(); ++column)
                            setCell(valueTable, row, column, {});
                setEmptyForm(*chart, {}, 1, 12);
                chart->SetBatch(false);
                charts[i]->viewFill = chart;
                continue;
            }
            const int f = fuels[k];
            float values[12][12];
            for (int e = 0; e < 12; ++e) {
                // The twelve end uses have consecutive result ids, counted from one base for
                // demand and another for consumption; FuelResultId then derives the id for the
                // fuel.
                const int id = FuelResultId(f, (demand ? 161 : 59) + e);
                if (TLX_GetSingleResult(catalogueFolder.c_str(), base.c_str(), id, values[e], 12, nullptr, nullptr) < 0)
                    for (float& v : values[e])
                        v = kReportMissingValue;
            }
            // The scale follows the largest monthly total over all end uses, not the largest
            // single value. Months with 30 and 50 in two end uses count as 80.
            double maximum = 0;
            for (int m = 0; m < 12; ++m) {
                double t = 0;
                for (int e = 0; e < 12; ++e)
                    if (values[e][m] != kReportMissingValue)
                        t += values[e][m];
                maximum = std::max(maximum, t);
            }
            float divisor = 1;
            std::string label;
            ChooseScaleFactor(divisor, label, maximum, true, false);
            chart->SetHeaderText(
                demand ? ReportFuels()[std::size_t(f)].demandTitle : ReportFuels()[std::size_t(f)].consumptionTitle);
            chart->SetAxisShown(1, true);
            chart->SetAxisShown(2, true);
            chart->SetDataSize(12, 12);
            chart->SetPointLabels(monthNames());
            double annual = 0;
            for (int e = 0; e < 12; ++e)
                for (int m = 0; m < 12; ++m)
                    if (values[e][m] != kReportMissingValue)
                        annual += values[e][m];
            // The scaled annual total sets the decimals for the whole table, from the single
            // months to the sum in the last column.
            const int decimals = ChooseDecimals(annual / divisor);
            // Places 0 to 11 collect the months and place 12 the row sums, which makes the grand
            // total. Missing values enter as 0.
            std::vector<double> columnSums(13, 0.0);
            for (int k = 0; k < 12; ++k) {
                const int e = kEndUseDisplayOrder[k];
                chart->AddSeriesLabel(kEndUseNames[e], k + 1);
                double rowSum = 0;
                for (int m = 0; m < 12; ++m) {
                    const bool missing = values[e][m] == kReportMissingValue;
                    const double v = missing ? 0.0 : double(values[e][m]) / divisor;
                    chart->SetValue(k + 1, m + 1, missing ? kChartMissingValue : v);
                    // The table runs opposite to the series order: the first series goes to row 12
                    // and the last to row 1. Row 0 and column 0 are not written.
                    setCell(valueTable, 12 - k, m + 1, missing ? std::string("- ") : FormatTableValue(v, decimals));
                    rowSum += v;
                    columnSums[std::size_t(m)] += v;
                }
                setCell(valueTable, 12 - k, 13, FormatTableValue(rowSum, decimals));
                columnSums[12] += rowSum;
            }
            if (valueTable)
                for (int m = 0; m < 13; ++m)
                    setCell(valueTable, valueTable->GetRows() - 1, m + 1,
                        FormatTableValue(columnSums[std::size_t(m)], decimals));
            if (titleTable) {
                // The stored title names the fuel the slot holds in most runs
                // (electricity, then natural gas); another fuel gets its own.
                std::string title = p == 0 && f == int(i)
                    ? titleTable->GetTitle()
                    : TrimmedTitle(demand ? ReportFuels()[std::size_t(f)].demandTitle
                                          : ReportFuels()[std::size_t(f)].consumptionTitle);
                // Puts the scale inside the parenthesis that closes the title: the label "(x000)"
                // loses its own parentheses, and a title ending in "(kWh)" then ends in "(kWh
                // x000)". An unscaled chart has an empty label and leaves the title as it is.
                if (label.size() > 2 && !title.empty())
                    title.insert(title.size() - 1, " " + label.substr(1, label.size() - 2));
                setCell(titleTable, 0, 0, title);
            }
            chart->SetLabelText(1, label);
            chart->SetBatch(false);
            charts[i]->viewFill = chart;
        }
    }
    return int(fuels.size());
}

// The share is a fraction of 1. Slices under 1.5 percent get no label, nor does one above 99
// percent. The rest is rounded to whole percent: 0.256 gives trunc(26.1) = 26.
std::string PieShareLabel(double share)
{
    if (share < 0.015 || share > 0.99)
        return {};
    return talvane::common::FormatString("%d%%", int(std::trunc(share * 100 + 0.5)));
}

// Draws one pie per fuel for the year and writes a table column beside each. Pie and column are
// filled in the same pass, from the same twelve values; the pie shows them unscaled, and only the
// table is divided.
void FillAnnualEnduseCharts(
    CQV2Report& report, bool demand, const std::string& catalogueFolder, const std::string& base)
{
    if (report.pages.empty())
        return;
    // Pies 0 and 1 hold electricity and natural gas, then a pie for each
    // other fuel the run uses; steam and chilled water, unused, make up the
    // four pies the page has room for. More fuels than that get more pies in
    // the same room, and a column each in the table.
    std::vector<int> pieFuels = {kElectricityFuel, kNaturalGasFuel};
    for (int f : FuelsInUse(catalogueFolder, {base}))
        if (f > kNaturalGasFuel)
            pieFuels.push_back(f);
    // Adds the lowest fuels not yet in the list until there are four. The search prevents a fuel
    // that the run uses from getting a second pie.
    for (int f = kNaturalGasFuel + 1; pieFuels.size() < 4; ++f)
        if (std::find(pieFuels.begin(), pieFuels.end(), f) == pieFuels.end())
            pieFuels.push_back(f);
    const std::vector<CReportChart*> charts = LayOutFuelCharts(*report.pages[0], 0, 4, pieFuels.size(), 3);
    const std::vector<CReportTable*> tables = pageTables(report);
    CReportTable* titleTable = tables.size() > 0 ? tables[0] : nullptr;
    CReportTable* valueTable = tables.size() > 1 ? tables[1] : nullptr;
    // One column for the row names and one per pie, but not fewer than the report defines.
    if (valueTable)
        valueTable->SetColumnCount(std::max(int(pieFuels.size()) + 1, valueTable->DefinedColumnCount()));
    setCell(titleTable, 0, 0, demand ? "Annual Peak Demand by Enduse" : "Annual Energy Consumption by Enduse");
    for (std::size_t slot = 0; slot < charts.size() && slot < pieFuels.size(); ++slot) {
        const int f = pieFuels[slot];
        // Consumption results bring a thirteenth value that demand results do not have. It is not
        // used: the total is summed from the twelve end uses in both cases.
        float values[13];
        const int id = FuelResultId(f, demand ? 185 : 5);
        if (TLX_GetSingleResult(catalogueFolder.c_str(), base.c_str(), id, values, demand ? 12 : 13, nullptr, nullptr) <
            0)
            for (float& v : values)
                v = kReportMissingValue;
        auto chart = std::make_shared<CChart2D>();
        chart->SetBatch(true);
        chart->SetChartType(kChartPie);
        // Each slice is a series with a single point, so each end use can have its own legend
        // entry and label.
        chart->SetDataSize(12, 1);
        double total = 0;
        for (int e = 0; e < 12; ++e)
            if (values[e] != kReportMissingValue)
                total += values[e];
        for (int k = 0; k < 12; ++k) {
            const int e = kEndUseDisplayOrder[k];
            chart->AddSeriesLabel(kEndUseNames[e], k + 1);
            chart->SetValue(k + 1, 1, values[e] == kReportMissingValue ? kChartMissingValue : double(values[e]));
            chart->SetLabelText(k + 1,
                total > 0 && values[e] != kReportMissingValue ? PieShareLabel(values[e] / total) : std::string());
        }
        chart->SetFooterText(total > 0 ? ReportFuels()[std::size_t(f)].name : "");
        // A fuel the run does not use draws no pie, and no legend for it.
        chart->SetLegendShown(total > 0);
        chart->SetBatch(false);
        charts[slot]->viewFill = chart;
        if (!valueTable)
            continue;
        // Column slot + 1: the fuel, its unit, the end uses bottom up in
        // display order and the total, in the scale the total asks for.
        const int column = int(slot) + 1;
        setCell(valueTable, 0, column, ReportFuels()[std::size_t(f)].name);
        std::string unit = f == 0 ? (demand ? "kW" : "kWh") : (demand ? "Btu/h" : "Btu");
        float divisor = 1;
        std::string label;
        // The hundredfold limits let the table show longer numbers before a scale label is needed.
        ChooseScaleFactor(divisor, label, total, true, true);
        double scale = divisor;
        // For fuels other than the first, a scale of a million or more moves into the unit. A
        // total of 5,000,000,000 Btu first gets divisor 1,000,000; the second call sees 5000, sets
        // the divisor to 1 and empties the label, so the column shows 5000 in MBtu. The scale
        // holds both factors, which the cells below need.
        if (f > 0 && divisor >= 1.0e6f) {
            unit = demand ? "MBtu/h" : "MBtu";
            ChooseScaleFactor(divisor, label, total * 1.0e-6, true, true);
            scale = 1.0e6 * divisor;
        }
        setCell(valueTable, 1, column, label.empty() ? unit : unit + " " + label);
        const int decimals = ChooseDecimals(total / scale);
        for (int k = 0; k < 12; ++k) {
            const float v = values[kEndUseDisplayOrder[k]];
            // The first series goes to row 13 and the last to row 2, under the fuel name and unit
            // in rows 0 and 1 and above the total in row 14.
            setCell(valueTable, 13 - k, column, FormatTableValue(v == kReportMissingValue ? 0.0 : v / scale, decimals));
        }
        setCell(valueTable, 14, column, FormatTableValue(total / scale, decimals));
    }
}

// Draws a chart for each fuel used by at least one of the runs, with the runs as series and the
// months as points, and a table row for each run.
void FillMonthlyTotalsByRun(CQV2Report& report, const std::string& catalogueFolder,
    const std::vector<std::string>& bases, const std::vector<std::string>& runLabels)
{
    if (report.pages.empty())
        return;
    const std::vector<int> fuels = FuelsInUse(catalogueFolder, bases);
    // Two fuels a page, as the monthly end-use charts.
    const std::vector<CReportPage*> pages = FuelPages(report, std::max<std::size_t>(1, (fuels.size() + 1) / 2));
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::vector<CReportChart*> charts = pageCharts(*pages[p]);
        const std::vector<CReportTable*> tables = pageTables(*pages[p]);
        for (std::size_t i = 0; i < charts.size() && i < 2; ++i) {
            const std::size_t k = 2 * p + i;
            // Chart i's value table: a row per run under the month names.
            CReportTable* valueTable = i < tables.size() ? tables[i] : nullptr;
            // The old figures go first, because the rows of unreadable or absent runs are not
            // written again below.
            if (valueTable)
                for (int row = 1; row < valueTable->GetRows(); ++row)
                    for (int column = 1; column < valueTable->GetColumns(); ++column)
                        setCell(valueTable, row, column, {});
            auto chart = std::make_shared<CChart2D>();
            chart->SetBatch(true);
            chart->Label(1);
            if (k >= fuels.size() || bases.empty()) {
                setEmptyForm(*chart, {}, 1, 12);
                chart->SetBatch(false);
                charts[i]->viewFill = chart;
                continue;
            }
            const int f = fuels[k];
            std::vector<std::vector<float>> runs;
            // Remembers which runs could be read. An unreadable run keeps an empty table row,
            // whereas a month missing from a readable run is shown as a dash.
            std::vector<bool> loaded;
            double maximum = 0;
            for (const std::string& base : bases) {
                std::vector<float> months(12, kReportMissingValue);
                const bool ok = TLX_GetSingleResult(catalogueFolder.c_str(), base.c_str(), FuelResultId(f, 55),
                                    months.data(), 12, nullptr, nullptr) >= 0;
                if (!ok)
                    std::fill(months.begin(), months.end(), kReportMissingValue);
                loaded.push_back(ok);
                for (float v : months)
                    if (v != kReportMissingValue)
                        maximum = std::max(maximum, double(v));
                runs.push_back(std::move(months));
            }
            float divisor = 1;
            std::string label;
            ChooseScaleFactor(divisor, label, maximum, true, false);
            chart->SetHeaderText(ReportFuels()[std::size_t(f)].consumptionTitle);
            chart->SetAxisShown(1, true);
            chart->SetAxisShown(2, true);
            chart->SetDataSize(int(runs.size()), 12);
            chart->SetPointLabels(monthNames());
            for (std::size_t r = 0; r < runs.size(); ++r) {
                chart->AddSeriesLabel(r < runLabels.size() ? runLabels[r] : std::string(), int(r) + 1);
                for (int m = 0; m < 12; ++m) {
                    const float v = runs[r][std::size_t(m)];
                    chart->SetValue(
                        int(r) + 1, m + 1, v == kReportMissingValue ? kChartMissingValue : double(v) / divisor);
                }
            }
            if (valueTable) {
                // The sums are formed from scaled values, and the largest of them sets the
                // decimals for all rows, so that the runs can be compared column by column.
                std::vector<double> sums;
                double largest = 0;
                for (const auto& months : runs) {
                    double sum = 0;
                    for (float v : months)
                        if (v != kReportMissingValue)
                            sum += double(v) / divisor;
                    sums.push_back(sum);
                    largest = std::max(largest, sum);
                }
                const int decimals = ChooseDecimals(largest);
                // Row 0 holds the month names, so run r goes to row r + 1. Runs that find no row
                // are left out of the table but stay on the chart.
                for (std::size_t r = 0; r < runs.size() && int(r) + 1 < valueTable->GetRows(); ++r) {
                    if (!loaded[r])
                        continue;
                    for (int m = 0; m < 12; ++m) {
                        const float v = runs[r][std::size_t(m)];
                        setCell(valueTable, int(r) + 1, m + 1,
                            FormatTableValue(v == kReportMissingValue ? 0.0 : double(v) / divisor, decimals));
                    }
                    setCell(valueTable, int(r) + 1, 13, FormatTableValue(sums[r], decimals));
                }
            }
            chart->SetLabelText(1, label);
            chart->SetBatch(false);
            charts[i]->viewFill = chart;
        }
    }
}

// Draws the bills of one run on the page's first chart, with a series per rate and a point per
// month. The annual amounts appear only in the footer and the series labels.
void FillMonthlyBillsAllRates(CQV2Report& report, const std::string& catalogueFolder, const std::string& base)
{
    if (report.pages.empty())
        return;
    CReportChart* target = nullptr;
    for (const auto& object : report.pages[0]->GetObjects())
        if (object->GetObjectType() == kReportObjectChart) {
            target = static_cast<CReportChart*>(object.get());
            break;
        }
    if (!target)
        return;
    auto chart = std::make_shared<CChart2D>();
    chart->SetBatch(true);
    chart->Label(1);
    // Number and names of the rates come from the key-object file loaded at this moment. Nothing
    // is loaded here, so the caller must have loaded the file that belongs to base. A negative
    // answer counts as no rates, and rates past the twelfth are left out.
    const int n = std::min(12, std::max(0, TLX_GetNumComponents(2005, -1)));
    if (n == 0) {
        setEmptyForm(*chart, " No Utility Bill Results Available ", 12, 12);
        chart->SetLegendShown(false);
        chart->SetBatch(false);
        target->viewFill = chart;
        return;
    }
    std::vector<std::string> rates;
    for (int i = 0; i < n; ++i) {
        // The cleared buffer gives an empty name if the call writes nothing. The name is still
        // added, so that rate i and its values keep the same position.
        char name[33] = {};
        TLX_GetComponentName(2005, -1, i, name, 33);
        rates.emplace_back(name);
    }
    const std::vector<float> annual = rateResults(catalogueFolder, base, rates, 3005013, 1);
    const double total = sumOverRates(annual, 1)[0];
    const std::vector<float> monthly = rateResults(catalogueFolder, base, rates, 3005032, 12);
    const std::vector<double> sums = sumOverRates(monthly, 12);
    // The scale follows the month with the highest sum over all rates. Starting from 0 keeps the
    // maximum from being negative.
    const double maximum = std::max(0.0, *std::max_element(sums.begin(), sums.end()));
    float divisor = 1;
    std::string label;
    ChooseScaleFactor(divisor, label, maximum, true, false);
    const auto dollars = [](double v) {
        std::string out;
        Modax_FloatToString(out, float(v), 0, true);
        return out;
    };
    chart->SetHeaderText(" Monthly Utility Bills ($) ");
    chart->SetFooterText(" Total Annual Bill Across All Rates:  $ " + dollars(total) + " ");
    chart->SetLegendShown(true);
    chart->SetAxisShown(1, true);
    chart->SetAxisShown(2, true);
    chart->SetDataSize(n, 12);
    chart->SetPointLabels(monthNames());
    for (int i = 0; i < n; ++i) {
        const float bill = annual[std::size_t(i)];
        chart->AddSeriesLabel(rates[std::size_t(i)] + " (annual bill: $ " +
                (bill == kReportMissingValue ? std::string("- ") : dollars(bill)) + ")",
            i + 1);
        for (int m = 0; m < 12; ++m) {
            // Rate after rate, twelve values each: March of the third rate is at 2 * 12 + 2 = 26.
            const float v = monthly[std::size_t(i * 12 + m)];
            chart->SetValue(i + 1, m + 1, v == kReportMissingValue ? kChartMissingValue : double(v) / divisor);
        }
    }
    chart->SetLabelText(1, label);
    chart->SetBatch(false);
    target->viewFill = chart;
}

namespace {

std::string runLabelOf(const std::vector<std::string>& runLabels, std::size_t r)
{
    return r < runLabels.size() ? runLabels[r] : std::string();
}

// The runs' legend: a series for each run, labelled by label(r).
void fillRunLegend(CChart2D& legend, std::size_t runs, const std::function<std::string(std::size_t)>& label)
{
    legend.SetLegendShown(true);
    legend.SetDataSize(int(runs), 1);
    for (std::size_t r = 0; r < runs; ++r) {
        // The value 0 only gives the run a series to which its label can belong.
        legend.SetValue(int(r) + 1, 1, 0.0);
        legend.AddSeriesLabel(label(r), int(r) + 1);
    }
}

// The filled chart to the page's first chart, its legend (when there is
// one) to the second.
void handOver(const std::vector<CReportChart*>& charts, const std::shared_ptr<CChart2D>& chart,
    const std::shared_ptr<CChart2D>& legend)
{
    // The page must have a first chart, and a second one when a legend is passed. Callers meet
    // this by returning early without charts and by creating the legend only when there are at
    // least two. Batch mode ends here, after all changes to either chart.
    chart->SetBatch(false);
    charts[0]->viewFill = chart;
    if (legend) {
        legend->SetBatch(false);
        charts[1]->viewFill = legend;
    }
}

} // namespace

// Compares the runs' yearly electricity, with the end uses as series and the runs as points. An
// unreadable run keeps its point with missing values, so the run names stay in step.
void FillAnnualElectricByRun(CQV2Report& report, const std::string& catalogueFolder,
    const std::vector<std::string>& bases, const std::vector<std::string>& runLabels)
{
    if (report.pages.empty())
        return;
    const std::vector<CReportChart*> charts = pageCharts(report);
    if (charts.empty())
        return;
    std::vector<std::array<float, 13>> runs;
    double maximum = 0;
    for (const std::string& base : bases) {
        std::array<float, 13> values{};
        if (TLX_GetSingleResult(catalogueFolder.c_str(), base.c_str(), 2305005, values.data(), 13, nullptr, nullptr) <
            0)
            values.fill(kReportMissingValue);
        // Adds up the twelve end uses of a run; the thirteenth value read is left out. The run
        // with the largest total sets the scale.
        double sum = 0;
        for (int e = 0; e < 12; ++e)
            if (values[std::size_t(e)] != kReportMissingValue)
                sum += values[std::size_t(e)];
        maximum = std::max(maximum, sum);
        runs.push_back(values);
    }
    auto chart = std::make_shared<CChart2D>();
    chart->SetBatch(true);
    chart->Label(1);
    // The runs' legend: a chart of its own whose series are the runs.
    std::shared_ptr<CChart2D> legend = charts.size() > 1 ? newLegendChart() : nullptr;
    // Covers more than an empty run list: with nothing but missing or zero results the maximum is
    // 0 as well. The negated comparison also catches NaN.
    if (runs.empty() || !(maximum > 0)) {
        setEmptyForm(*chart, {}, 12, 1, legend.get());
    } else {
        float divisor = 1;
        std::string label;
        ChooseScaleFactor(divisor, label, maximum, true, false);
        chart->SetHeaderText(" Annual Electric Consumption (kWh) ");
        chart->SetAxisShown(1, true);
        chart->SetAxisShown(2, true);
        chart->SetLegendShown(true);
        chart->SetDataSize(12, int(runs.size()));
        chart->SetPointLabels(runNames(runLabels, runs.size()));
        for (int k = 0; k < 12; ++k) {
            const int e = kEndUseDisplayOrder[k];
            chart->AddSeriesLabel(kEndUseNames[e], k + 1);
            for (std::size_t r = 0; r < runs.size(); ++r) {
                const float v = runs[r][std::size_t(e)];
                chart->SetValue(k + 1, int(r) + 1, v == kReportMissingValue ? kChartMissingValue : double(v) / divisor);
            }
        }
        chart->SetLabelText(1, label);
        if (legend)
            fillRunLegend(*legend, runs.size(), [&](std::size_t r) { return runLabelOf(runLabels, r); });
    }
    handOver(charts, chart, legend);
}

// Here the runs are the series and the end uses the points, the other way round from the
// electricity comparison above.
void FillAnnualEnergyByRun(CQV2Report& report, const std::string& catalogueFolder,
    const std::vector<std::string>& bases, const std::vector<std::string>& runLabels)
{
    // This chart has its own order along the axis, from index 10, "Hot Water", to index 0, "Area
    // Lights". Point names and values both go through it, so the two stay matched.
    static const int kOrder[12] = {10, 9, 3, 5, 4, 8, 6, 7, 11, 2, 1, 0};
    if (report.pages.empty())
        return;
    // A chart for each fuel that any of the runs uses, in the fuels' order,
    // between the title chart and the runs' legend: the page's two places
    // (electricity and natural gas in most runs) or, for more fuels, as many
    // in the same room. A place without a fuel is cleared.
    const std::vector<int> fuels = FuelsInUse(catalogueFolder, bases);
    const std::size_t fuelCharts = std::max<std::size_t>(fuels.size(), 2);
    const std::vector<CReportChart*> charts = LayOutFuelCharts(*report.pages[0], 1, 2, fuelCharts, 1);
    // At least one series is kept, so that an empty chart and the legend have a valid size when
    // there are no runs.
    const std::size_t runCount = std::max<std::size_t>(bases.size(), 1);
    if (!charts.empty()) {
        auto title = std::make_shared<CChart2D>();
        title->SetHeaderText(" Annual Energy Consumption by Enduse ");
        title->SetAxisShown(1, false);
        title->SetAxisShown(2, false);
        charts[0]->viewFill = title;
    }
    // Chart 0 is the title, so fuel i goes to chart i + 1. The second condition stops at the
    // charts the page really has.
    for (std::size_t i = 0; i < fuelCharts && i + 1 < charts.size(); ++i) {
        auto chart = std::make_shared<CChart2D>();
        chart->SetBatch(true);
        if (bases.empty() || i >= fuels.size()) {
            setEmptyForm(*chart, {}, int(runCount), 12);
        } else {
            const int f = fuels[i];
            std::vector<std::array<float, 13>> runs;
            double maximum = 0;
            for (const std::string& base : bases) {
                std::array<float, 13> values{};
                if (TLX_GetSingleResult(catalogueFolder.c_str(), base.c_str(), FuelResultId(f, 5), values.data(), 13,
                        nullptr, nullptr) < 0)
                    values.fill(kReportMissingValue);
                // The largest single end use sets the scale; the values of a run are not added up
                // here.
                for (int e = 0; e < 12; ++e)
                    if (values[std::size_t(e)] != kReportMissingValue)
                        maximum = std::max(maximum, double(values[std::size_t(e)]));
                runs.push_back(values);
            }
            float divisor = 1;
            std::string label;
            ChooseScaleFactor(divisor, label, maximum, true, false);
            const std::string stem = ReportFuels()[std::size_t(f)].useStem;
            // The stem is completed with its closing parenthesis. Without a scale ")" is added;
            // with the label "(x000)" the opening parenthesis is dropped, and " x000)" is added.
            chart->SetAxisTitle(2, label.empty() ? stem + ")" : stem + " " + label.substr(1));
            chart->SetAxisShown(1, true);
            chart->SetAxisShown(2, true);
            chart->SetDataSize(int(runs.size()), 12);
            std::vector<std::string> endUses;
            for (int k = 0; k < 12; ++k)
                endUses.emplace_back(kEndUseNames[kOrder[k]]);
            chart->SetPointLabels(std::move(endUses));
            for (std::size_t r = 0; r < runs.size(); ++r)
                for (int k = 0; k < 12; ++k) {
                    const float v = runs[r][std::size_t(kOrder[k])];
                    chart->SetValue(
                        int(r) + 1, k + 1, v == kReportMissingValue ? kChartMissingValue : double(v) / divisor);
                }
        }
        chart->SetBatch(false);
        charts[i + 1]->viewFill = chart;
    }
    // The runs' legend, the chart after the fuels'.
    if (charts.size() > fuelCharts + 1) {
        auto legend = std::make_shared<CChart2D>();
        legend->SetBatch(true);
        legend->SetAxisShown(1, false);
        legend->SetAxisShown(2, false);
        legend->SetLegendShown(!bases.empty());
        legend->SetDataSize(int(runCount), 1);
        for (std::size_t r = 0; r < runCount; ++r)
            legend->SetValue(int(r) + 1, 1, 0.0);
        // Only real runs are labelled; the substitute series of an empty run list stays without a
        // name.
        for (std::size_t r = 0; r < bases.size(); ++r)
            legend->AddSeriesLabel(r < runLabels.size() ? runLabels[r] : std::string(), int(r) + 1);
        legend->SetBatch(false);
        charts[fuelCharts + 1]->viewFill = legend;
    }
}

// Merges the component names of several runs, each once, in the order in which they first appear.
// Runs with "E1", "G1" and "G1", "E2" give "E1", "G1", "E2". Each run's key-object file is loaded
// in turn, so another one is current after the call than before. Runs that do not load add
// nothing.
std::vector<std::string> CollectComponentNames(const std::vector<std::string>& bases, int keyType, int keyId, int limit)
{
    std::vector<std::string> names;
    for (const std::string& base : bases) {
        if (TLX_LoadNHKData(base.c_str()) < 0)
            continue;
        int n = std::max(0, TLX_GetNumComponents(keyType, keyId));
        // The limit applies to each run by itself, so the merged list can be longer. The message
        // appears once for each run above it.
        if (n > limit) {
            ShowMessageBox("Maximum number of components from a single run exceeded.");
            n = limit;
        }
        for (int i = 0; i < n; ++i) {
            char name[33] = {};
            if (TLX_GetComponentName(keyType, keyId, i, name, 33) < 0)
                continue;
            // Names are compared exactly, so two that differ only in case both stay in the list.
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.emplace_back(name);
        }
    }
    return names;
}

// Compares the runs by their monthly bills, summed over all rates, with a series per run and a
// point per month.
void FillMonthlyBillsByRun(CQV2Report& report, const std::string& catalogueFolder,
    const std::vector<std::string>& bases, const std::vector<std::string>& runLabels)
{
    if (report.pages.empty())
        return;
    const std::vector<CReportChart*> charts = pageCharts(report);
    if (charts.empty())
        return;
    const std::vector<std::string> rates = CollectComponentNames(bases, 2005, -1, 12);
    auto chart = std::make_shared<CChart2D>();
    chart->SetBatch(true);
    chart->Label(1);
    std::shared_ptr<CChart2D> legend = charts.size() > 1 ? newLegendChart() : nullptr;
    std::vector<std::vector<double>> runs;
    double maximum = 0;
    // Without rates no run is added, which leads to the empty form below.
    if (!rates.empty())
        for (const std::vector<float>& monthly : rateResultsOverRuns(catalogueFolder, bases, rates, 3005032, 12)) {
            // Missing values are left out of the sums, so a run that could not be loaded appears
            // as a line of zeros and keeps its place among the runs.
            std::vector<double> sums = sumOverRates(monthly, 12);
            for (double v : sums)
                maximum = std::max(maximum, v);
            runs.push_back(std::move(sums));
        }
    if (runs.empty()) {
        setEmptyForm(*chart, " No Utility Bill Results Available ", 1, 12, legend.get());
    } else {
        float divisor = 1;
        std::string label;
        ChooseScaleFactor(divisor, label, maximum, true, false);
        chart->SetHeaderText(" Monthly Utility Bills ($) ");
        chart->SetAxisShown(1, true);
        chart->SetAxisShown(2, true);
        chart->SetDataSize(int(runs.size()), 12);
        chart->SetPointLabels(monthNames());
        for (std::size_t r = 0; r < runs.size(); ++r)
            for (int m = 0; m < 12; ++m)
                chart->SetValue(int(r) + 1, m + 1, runs[r][std::size_t(m)] / divisor);
        chart->SetLabelText(1, label);
        if (legend)
            fillRunLegend(*legend, runs.size(), [&](std::size_t r) { return runLabelOf(runLabels, r); });
    }
    handOver(charts, chart, legend);
}

// Compares the runs by their annual bills, with a series per rate and a point per run. The legend
// chart names the runs with their totals.
void FillAnnualBillsByRate(CQV2Report& report, const std::string& catalogueFolder,
    const std::vector<std::string>& bases, const std::vector<std::string>& runLabels)
{
    if (report.pages.empty())
        return;
    const std::vector<CReportChart*> charts = pageCharts(report);
    if (charts.empty())
        return;
    const std::vector<std::string> rates = CollectComponentNames(bases, 2005, -1, 12);
    auto chart = std::make_shared<CChart2D>();
    chart->SetBatch(true);
    chart->Label(1);
    std::shared_ptr<CChart2D> legend = charts.size() > 1 ? newLegendChart() : nullptr;
    // An empty run list still needs one point for the empty form.
    const int points = int(std::max<std::size_t>(bases.size(), 1));
    if (rates.empty() || bases.empty()) {
        setEmptyForm(*chart, " No Utility Bill Results Available ", 12, points, legend.get());
        chart->SetLegendShown(false);
    } else {
        const int n = int(rates.size());
        std::vector<std::vector<float>> bills;
        std::vector<double> totals;
        double maximum = 0;
        for (std::vector<float>& annual : rateResultsOverRuns(catalogueFolder, bases, rates, 3005013, 1)) {
            double total = 0;
            // A missing bill is set to 0 in place, so it is plotted as 0 and not as missing. Only
            // positive bills enter the total, which serves both for the scale and for the amount
            // in the legend.
            for (float& v : annual) {
                if (v == kReportMissingValue)
                    v = 0;
                if (v > 0)
                    total += v;
            }
            maximum = std::max(maximum, total);
            totals.push_back(total);
            bills.push_back(std::move(annual));
        }
        float divisor = 1;
        std::string label;
        ChooseScaleFactor(divisor, label, maximum, true, false);
        chart->SetHeaderText(" Annual Utility Bills ($) ");
        chart->SetLegendShown(true);
        chart->SetAxisShown(1, true);
        chart->SetAxisShown(2, true);
        chart->SetDataSize(n, int(bills.size()));
        chart->SetPointLabels(runNames(runLabels, bills.size()));
        for (int i = 0; i < n; ++i) {
            chart->AddSeriesLabel(rates[std::size_t(i)], i + 1);
            for (std::size_t r = 0; r < bills.size(); ++r)
                chart->SetValue(i + 1, int(r) + 1, double(bills[r][std::size_t(i)]) / divisor);
        }
        chart->SetLabelText(1, label);
        // The amounts in the legend are the full totals, not divided by the chart's scale. The
        // function is called for each run before fillRunLegend returns, so holding the local
        // totals by reference is enough.
        if (legend)
            fillRunLegend(*legend, bills.size(), [&](std::size_t r) {
                std::string dollars;
                Modax_FloatToString(dollars, float(totals[r]), 0, true);
                return runLabelOf(runLabels, r) + "  (annual bill: $ " + dollars + ")";
            });
    }
    handOver(charts, chart, legend);
}
