// The value scales of report charts: the divisor and its suffix for a
// maximum, and the Y-axis maximum of charts that share a scale.
#pragma once

#include "talvane/results/ReportData.h"

#include <string>
#include <vector>

// Divisor and label for values up to maximum: 10^12, 10^9, 10^6, 1000 or 1
// with "x000,000,000,000" ... "x000" or no label; hundredfold raises every
// threshold a hundred times. With parentheses a label is enclosed in them.
void ChooseScaleFactor(float& divisor, std::string& label, double maximum, bool parentheses, bool hundredfold);

// The Y-axis maximum for a scaled group maximum k.
double ChartAxisMaximum(double k);

class CReportChart;
class CChart2D;

// Readies a chart control for a report chart: its stored look from the
// chart's format file (when the file exists; one that does not parse gives
// the default look and one message for the report), font sizes by the page's
// chart font factor, then FillChart. The result of FillChart.
int PrepareReportChart(CReportChart& chart, CChart2D& control);

// Decimals of table figures whose total is value: 0 from 10000 up, 1 from
// 1000 up, else 2.
int ChooseDecimals(double value);
// A table figure: a value above 0 with the decimals and digit grouping, any
// other value as "- ".
std::string FormatTableValue(double value, int decimals);

class CQV2Report;

// The monthly end-use charts of the first two chart slots of each page: one
// fuel with data each (electricity, natural gas, steam, chilled water, then
// LPG, fuel oil, diesel oil, coal and methanol, in that order), two fuels a
// page (a copy of the first page for each further two), twelve end-use
// series of twelve months; demand instead of consumption when asked. A
// chart without a fuel gets the empty form. The number of fuels with data.
int FillMonthlyEnduseCharts(
    CQV2Report& report, bool demand, const std::string& catalogueFolder, const std::string& base);

// End-use names by end-use index, and the display order of monthly charts.
extern const char* const kEndUseNames[12];
extern const int kEndUseDisplayOrder[12];

// The annual end-use pies of page 0, one per fuel: electricity, natural
// gas, then every other fuel the run uses (steam and chilled water, unused,
// making up the page's four pies; more fuels get more pies in the same
// room), each fuel's name heading its column of the value table: twelve
// one-point series in display order, share labels, the fuel's name as
// footer when it has use.
void FillAnnualEnduseCharts(
    CQV2Report& report, bool demand, const std::string& catalogueFolder, const std::string& base);
// The label of a pie slice holding this share of the whole: its percent,
// only from 1.5 percent up to 99 percent.
std::string PieShareLabel(double share);

// The monthly totals of chart slots 0 and 1 of each page compared over
// runs: one fuel with data in any run each, two a page as the monthly
// end-use charts, one series per run (labelled with the run labels), twelve
// months. A chart without a fuel gets the empty form.
void FillMonthlyTotalsByRun(CQV2Report& report, const std::string& catalogueFolder,
    const std::vector<std::string>& bases, const std::vector<std::string>& runLabels);

// The monthly bills of every utility rate of the run (at most the first 12)
// in chart slot 0 of page 0, with each rate's annual bill in its label and
// the total in the footer. The run's key-object file must be loaded.
void FillMonthlyBillsAllRates(CQV2Report& report, const std::string& catalogueFolder, const std::string& base);

// The annual electric use of the compared runs by end use in chart slot 0 of
// page 0: twelve end-use series of one point per run, scaled by the largest
// run's year; the chart in slot 1 lists the run labels in its legend.
// Without runs or use, the empty form.
void FillAnnualElectricByRun(CQV2Report& report, const std::string& catalogueFolder,
    const std::vector<std::string>& bases, const std::vector<std::string>& runLabels);

// The annual energy of the compared runs by end use: a title chart in slot
// 0, then a chart for each fuel any of the runs uses (at least two, the
// second cleared when only one fuel has use; more in the room of the page's
// two), one series per run over the twelve end uses, the Y-axis title
// naming the fuel and its unit, the run labels in the legend of the chart
// after them.
void FillAnnualEnergyByRun(CQV2Report& report, const std::string& catalogueFolder,
    const std::vector<std::string>& bases, const std::vector<std::string>& runLabels);

// The names of the components of a key type over the runs' key-object files,
// each once, in the order found; a run with more than limit of them says so
// once and gives its first limit.
std::vector<std::string> CollectComponentNames(
    const std::vector<std::string>& bases, int keyType, int keyId, int limit);

// The monthly utility bills of the compared runs summed over their rates
// (the first twelve rates found) in chart slot 0 of page 0, one series per
// run, the run labels in the legend of the chart in slot 1.
void FillMonthlyBillsByRun(CQV2Report& report, const std::string& catalogueFolder,
    const std::vector<std::string>& bases, const std::vector<std::string>& runLabels);

// The annual bill of each utility rate (the first twelve found) for each
// compared run in chart slot 0 of page 0, a series per rate and a point per
// run; the legend of the chart in slot 1 gives each run with its total bill.
void FillAnnualBillsByRate(CQV2Report& report, const std::string& catalogueFolder,
    const std::vector<std::string>& bases, const std::vector<std::string>& runLabels);
