// The fuels of the building energy reports as the results view and the
// run's exports show them: one list, in the order every view uses, with
// each fuel's report, name, titles and units; and which of them a run (or
// any of several runs) uses.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ReportFuel
{
    int report; // the building energy report (2305 electricity ... 2335 methanol)
    const char* name;
    const char* consumptionTitle; // as the monthly charts head it
    const char* demandTitle;
    // The Y-axis title of the comparison of runs up to the scale: "Electric
    // Use (kWh" + " x000)" or + ")".
    const char* useStem;
};

// Electricity, natural gas, steam, chilled water (the four every run may
// write, 2305 to 2308), then the fuels a FUEL-METER may name (2331 to 2335,
// written only when the run burns them), in that order.
const std::vector<ReportFuel>& ReportFuels();
inline constexpr int kElectricityFuel = 0;
inline constexpr int kNaturalGasFuel = 1;

// The result id of word `word` of fuel f's building energy report.
int FuelResultId(int f, int word);

// The fuels (indices into ReportFuels) with use in any of the runs (their
// annual total above 0), in the list's order.
std::vector<int> FuelsInUse(const std::string& catalogueFolder, const std::vector<std::string>& bases);

// A title without its leading and trailing blanks.
std::string TrimmedTitle(const char* title);

// The titles of fuel f's tables in the monthly end-use CSV: its consumption
// in kBtu (kWh for electricity) and its demand, from the report's titles
// ("Gas Consumption (kBtu)", "Steam Demand (Btu/h)"); and the factor from
// the report's unit to the consumption table's.
std::string CsvConsumptionTitle(int f);
std::string CsvDemandTitle(int f);
double CsvConsumptionFactor(int f);

class CReportChart;
class CReportPage;

// Gives the page `count` charts where its definition places `defined`
// charts from chart `first` on (counting charts in page order): the
// defined ones keep their places when count is no more, else all count are
// laid out again in rows of `columns` over the area the defined ones cover,
// with the gaps between them; the charts added are copies of the last
// defined one, placed after it. Charts added by an earlier call go first,
// and moved ones get back their places. The page's charts afterwards.
std::vector<CReportChart*> LayOutFuelCharts(
    CReportPage& page, std::size_t first, std::size_t defined, std::size_t count, int columns);

class CQV2Report;

// Gives the report `count` pages (at least 1) of its first page's form for
// fuels that do not fit on the first: copies of it after the defined pages,
// pages added by an earlier call taken off first. The first page and the
// copies, in order.
std::vector<CReportPage*> FuelPages(CQV2Report& report, std::size_t count);
