/*
 * Keeps the table of fuels, derives result ids and CSV titles from it, and changes a report so
 * that it has room for the fuels in use. FuelsInUse yields indices into the table, and those
 * indices are what the id, title and factor functions expect. LayOutFuelCharts and FuelPages alter
 * the report in place; each first takes off what its earlier call added, so they can be called
 * again with another count. The pointers they return belong to the page or report and may no
 * longer be valid after the next such call.
 */
#include "talvane/results/ReportFuels.h"

#include "tallex/Tallex.h"
#include "talvane/results/ReportData.h"
#include "talvane/results/ReportDocument.h"
#include "talvane/results/ReportObjects.h"

#include <algorithm>
#include <climits>
#include <memory>

// Built on the first call and shared from then on. The order is part of the contract, since
// kElectricityFuel and kNaturalGasFuel are positions in it.
const std::vector<ReportFuel>& ReportFuels()
{
    static const std::vector<ReportFuel> fuels = {
        {2305, "Electricity", " Electric Consumption (kWh) ", " Electric Demand (kW) ", "Electric Use (kWh"},
        {2306, "Natural Gas", " Gas Consumption (Btu) ", " Gas Demand (Btu/h) ", "Fuel Use (Btu"},
        {2307, "Steam", " Steam Consumption (Btu) ", " Steam Demand (Btu/h) ", "Steam Use (Btu"},
        {2308, "Chilled Water", " Chilled Water Consumption (Btu) ", " Chilled Water Demand (Btu/h) ",
            "Chilled Water Use (Btu"},
        {2331, "LPG", " LPG Consumption (Btu) ", " LPG Demand (Btu/h) ", "LPG Use (Btu"},
        {2332, "Fuel Oil", " Fuel Oil Consumption (Btu) ", " Fuel Oil Demand (Btu/h) ", "Fuel Oil Use (Btu"},
        {2333, "Diesel Oil", " Diesel Oil Consumption (Btu) ", " Diesel Oil Demand (Btu/h) ", "Diesel Oil Use (Btu"},
        {2334, "Coal", " Coal Consumption (Btu) ", " Coal Demand (Btu/h) ", "Coal Use (Btu"},
        {2335, "Methanol", " Methanol Consumption (Btu) ", " Methanol Demand (Btu/h) ", "Methanol Use (Btu"},
    };
    return fuels;
}

// Fuel 1, word 1 gives 2306 * 1000 + 1 = 2306001. The index is not checked, and a word of 1000 or
// more would run into the next report's ids.
int FuelResultId(int f, int word) { return ReportFuels()[std::size_t(f)].report * 1000 + word; }

// The outer loop goes over the fuels, which keeps the list's order whatever the order of the runs.
// A lookup that fails counts as no use in that run.
std::vector<int> FuelsInUse(const std::string& catalogueFolder, const std::vector<std::string>& bases)
{
    std::vector<int> fuels;
    for (int f = 0; f < int(ReportFuels().size()); ++f)
        for (const std::string& base : bases) {
            float total = 0;
            if (TLX_GetSingleResult(
                    catalogueFolder.c_str(), base.c_str(), FuelResultId(f, 1), &total, 1, nullptr, nullptr) >= 0 &&
                total > 0 && total != kReportMissingValue) {
                fuels.push_back(f);
                // One run with use is enough; without the break a fuel would be listed once for
                // each run using it.
                break;
            }
        }
    return fuels;
}

// The title must not be null. One of blanks alone becomes empty: the first erase removes
// everything, and npos + 1 wraps to 0 in the second.
std::string TrimmedTitle(const char* title)
{
    std::string s(title);
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string CsvConsumptionTitle(int f)
{
    std::string title = TrimmedTitle(ReportFuels()[std::size_t(f)].consumptionTitle);
    // Fuels in Btu are written in kBtu, as natural gas always was.
    if (const std::size_t at = title.rfind("(Btu)"); at != std::string::npos)
        title.replace(at, 5, "(kBtu)");
    return title;
}

std::string CsvDemandTitle(int f) { return TrimmedTitle(ReportFuels()[std::size_t(f)].demandTitle); }

// Has to agree with the unit in CsvConsumptionTitle: 250000 Btu is written as 250 under a kBtu
// heading, while electricity stays in kWh.
double CsvConsumptionFactor(int f) { return f == kElectricityFuel ? 1.0 : 0.001; }

namespace {

// The page keeps ownership. The list is a snapshot, so it has to be taken again after charts are
// inserted or removed.
std::vector<CReportChart*> chartsOf(const CReportPage& page)
{
    std::vector<CReportChart*> charts;
    for (const auto& object : page.GetObjects())
        if (object->GetObjectType() == kReportObjectChart)
            charts.push_back(static_cast<CReportChart*>(object.get()));
    return charts;
}

void place(CReportObject& object, const ReportRect& r)
{
    object.m_left = r.left;
    object.m_top = r.top;
    object.m_right = r.right;
    object.m_bottom = r.bottom;
}

} // namespace

// Works in a fixed order: drop added charts, restore the defined places, measure the area, insert
// copies, then place all of them. Measuring before the restore would take the last layout for the
// defined one.
std::vector<CReportChart*> LayOutFuelCharts(
    CReportPage& page, std::size_t first, std::size_t defined, std::size_t count, int columns)
{
    for (CReportChart* chart : chartsOf(page))
        if (chart->addedByView)
            page.RemoveObject(chart);
    std::vector<CReportChart*> charts = chartsOf(page);
    if (defined == 0 || charts.size() < first + defined)
        return charts;
    for (std::size_t i = first; i < first + defined; ++i) {
        CReportChart& chart = *charts[i];
        // The first call remembers the place from the definition; later calls go back to it.
        if (chart.definedPlace)
            place(chart, *chart.definedPlace);
        else
            chart.definedPlace = chart.rect();
    }
    if (count <= defined)
        return charts;

    // The area the defined charts cover (y upwards: top above bottom) and the
    // gaps between neighbours across and down.
    int top = INT_MIN, bottom = INT_MAX, left = INT_MAX, right = INT_MIN;
    // -1 means no neighbour found yet, as 0 is a valid gap for charts that touch.
    int across = -1, down = -1;
    for (std::size_t i = first; i < first + defined; ++i) {
        const ReportRect a = charts[i]->rect();
        top = std::max(top, a.top);
        bottom = std::min(bottom, a.bottom);
        left = std::min(left, a.left);
        right = std::max(right, a.right);
        for (std::size_t j = first; j < first + defined; ++j) {
            const ReportRect b = charts[j]->rect();
            // Only charts with exactly the same top count as neighbours across, and the smallest
            // gap wins: one ending at 5000 and the next starting at 5200 give 200.
            if (a.top == b.top && b.left >= a.right && (across < 0 || b.left - a.right < across))
                across = b.left - a.right;
            if (a.left == b.left && a.bottom >= b.top && (down < 0 || a.bottom - b.top < down))
                down = a.bottom - b.top;
        }
    }
    across = across < 0 ? 200 : across;
    down = down < 0 ? 100 : down;
    columns = std::max(columns, 1);
    // Rounds up, so 5 charts in 2 columns take 3 rows.
    const int rows = int((count + std::size_t(columns) - 1) / std::size_t(columns));
    // The gaps come off before the division: an area 10200 wide with 2 columns and a gap of 200
    // gives charts 5000 wide.
    const int width = (right - left - (columns - 1) * across) / columns;
    const int height = (top - bottom - (rows - 1) * down) / rows;

    // The copies go after the last defined chart, in order.
    const CReportChart& last = *charts[first + defined - 1];
    // Looked up by address, because the page's objects may include tables and a chart's position
    // among charts need not be its position on the page. The loop ends because last came from this
    // page.
    std::size_t at = 0;
    while (page.GetObjects()[at].get() != &last)
        ++at;
    for (std::size_t k = defined; k < count; ++k) {
        auto copy = std::make_unique<CReportChart>(last);
        copy->addedByView = true;
        copy->definedPlace.reset();
        copy->viewFill.reset();
        // Inserting moves the owning pointers and not the charts, so last stays valid. Raising the
        // position first puts each copy after the one before.
        page.InsertObject(++at, std::move(copy));
    }
    charts = chartsOf(page);
    for (std::size_t k = 0; k < count; ++k) {
        const int row = int(k) / columns;
        const int column = int(k) % columns;
        ReportRect r;
        r.left = left + column * (width + across);
        r.right = r.left + width;
        // y grows upwards, so lower rows subtract: top 8000, height 2000 and gap 100 put row 1 at
        // 5900.
        r.top = top - row * (height + down);
        r.bottom = r.top - height;
        place(*charts[first + k], r);
    }
    return charts;
}

// An empty report gives an empty list. Otherwise the first page is included even for a count of 0.
std::vector<CReportPage*> FuelPages(CQV2Report& report, std::size_t count)
{
    std::erase_if(report.pages, [](const auto& page) { return page->addedByView; });
    std::vector<CReportPage*> pages;
    if (report.pages.empty())
        return pages;
    pages.push_back(report.pages[0].get());
    for (std::size_t k = 1; k < count; ++k) {
        report.pages.push_back(report.pages[0]->CopyForMoreFuels());
        pages.push_back(report.pages.back().get());
    }
    // Removing pages can leave the current number past the end, so the view then goes back to the
    // first page.
    if (report.currentPageNumber >= report.GetPageCount())
        report.SetCurrentPageNumber(0);
    return pages;
}
