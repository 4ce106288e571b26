/*
 * Writes what is kept after a run, above all the CSV of monthly end-use figures by fuel.
 * StoreAfterRun calls WriteEGMoEUEDCsv, which lists the tables, has each one fetched and
 * formatted, adds the run trailer and writes the whole text in one call. CsvText gathers that text
 * and places the commas, so fields must go through its methods and each line must be closed with
 * EndLine. Trouble with a table or the file goes to the caller's message string, or to a message
 * box when there is none.
 */
#include "talvane/results/RunCsvExports.h"

#include "common/AtomicFile.h"
#include "common/MessageBox.h"
#include "platform/andlow/SimResults.h"
#include "tallex/Tallex.h"
#include "talvane/results/AnalysisResults.h"
#include "talvane/results/ReportFuels.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace talvane::results {

namespace {

// One block of the CSV: firstId is the result id of the first of 12 consecutive end uses, and
// multiplier is applied to each value that is not missing.
struct MonthlyTable
{
    std::string name;
    int firstId;
    double multiplier;
};

// Electricity's and natural gas's consumption and demand, always; then the
// consumption and demand of each other fuel the run uses, in the fuels'
// order.
std::vector<MonthlyTable> monthlyTables(const std::string& catalogueFolder, const std::string& runBase)
{
    const auto consumption = [](int f) {
        return MonthlyTable{CsvConsumptionTitle(f), FuelResultId(f, 59), CsvConsumptionFactor(f)};
    };
    const auto demand = [](int f) { return MonthlyTable{CsvDemandTitle(f), FuelResultId(f, 161), 1.0}; };
    std::vector<MonthlyTable> tables = {
        consumption(kElectricityFuel), consumption(kNaturalGasFuel), demand(kElectricityFuel), demand(kNaturalGasFuel)};
    // Electricity and natural gas are in the list already, and the test keeps them from appearing
    // twice. It relies on the other fuels being numbered above kNaturalGasFuel.
    for (int f : FuelsInUse(catalogueFolder, {runBase}))
        if (f > kNaturalGasFuel) {
            tables.push_back(consumption(f));
            tables.push_back(demand(f));
        }
    return tables;
}

struct MonthlyRow
{
    const char* label;
    int offset;
};
// Rows stand in print order, while offset is the end use's place in the fetched block: "Space
// Cool" with 4 reads id firstId + 4, values 48 to 59. The offsets cover 0 to 11 once each; a
// repeated one would count an end use twice in the totals.
constexpr MonthlyRow kRows[] = {
    {"Space Cool", 4},
    {"Heat Reject.", 5},
    {"Refrigeration", 8},
    {"Space Heat", 3},
    {"HP Supp.", 9},
    {"Hot Water", 10},
    {"Vent. Fans", 7},
    {"Pumps & Aux.", 6},
    {"Ext. Usage", 11},
    {"Misc. Equip.", 2},
    {"Task Lights", 1},
    {"Area Lights", 0},
};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int kEndUses = 12;
constexpr int kValuesPerTable = kEndUses * 12;
constexpr const char* kIndent = "\n                    "; // a line break and 20 blanks

void report(std::string* messages, const std::string& text)
{
    if (messages) {
        std::string indented = text;
        // The replacement starts with a line break itself, so the search must step over its full
        // length or it would find the same break forever.
        for (std::size_t at = 0; (at = indented.find('\n', at)) != std::string::npos; at += std::strlen(kIndent))
            indented.replace(at, 1, kIndent);
        *messages += kIndent + indented;
    } else {
        ShowMessageBox(text, {}, mbox::kOk | mbox::kIconWarning);
    }
}

// Compared within half a unit because results arrive as float, where exact equality with the
// constant could fail.
bool isMissing(double v) { return v <= kMissingResult + 0.5 && v >= kMissingResult - 0.5; }

void writeTable(CsvText& csv, const MonthlyTable& table, const std::string& catalogueFolder, const std::string& runBase,
    std::string* messages)
{
    csv.Text(table.name);
    for (const char* month : kMonths)
        csv.Text(month);
    csv.Text("Total");
    csv.EndLine();

    std::array<MultResultsType, kEndUses> queries{};
    for (int g = 0; g < kEndUses; ++g)
        queries[std::size_t(g)].ResultID = table.firstId + g;
    std::array<float, kValuesPerTable> values{};
    const int count = TLX_GetMultipleResult(
        catalogueFolder.c_str(), runBase.c_str(), 1, values.data(), kValuesPerTable, kEndUses, queries.data());
    // Anything but 12 x 12 = 144 values is refused, since a short block would leave zeros that
    // look like results. The heading line is already in the CSV and stays there; the remaining
    // tables still follow.
    if (count != kValuesPerTable) {
        char text[200];
        std::snprintf(text, sizeof text,
            "Error retrieving EG_MoEU_ED CSV simulation results for table '%s' (returned %d).", table.name.c_str(),
            count);
        report(messages, text);
        return;
    }
    // Each end use's 12 months; a missing value keeps its place and counts in no sum.
    std::array<std::array<double, 12>, kEndUses> month{};
    std::array<std::array<bool, 12>, kEndUses> missing{};
    std::vector<double> shown;
    for (int g = 0; g < kEndUses; ++g)
        for (int m = 0; m < 12; ++m) {
            const double v = values[std::size_t(g * 12 + m)];
            // Tested on the raw value, because the multiplier could move the marker out of reach.
            // A missing value enters the sums as 0 and is remembered here.
            missing[std::size_t(g)][std::size_t(m)] = isMissing(v);
            month[std::size_t(g)][std::size_t(m)] = isMissing(v) ? 0.0 : v * table.multiplier;
            shown.push_back(month[std::size_t(g)][std::size_t(m)]);
        }
    // Index 12 is the year, so the corner cell is the sum of the row totals. columnHasValue tells
    // a real zero from a column with nothing known.
    std::array<double, 13> columnTotals{};
    std::array<bool, 13> columnHasValue{};
    std::vector<std::array<double, 13>> rows;
    for (const MonthlyRow& row : kRows) {
        std::array<double, 13> line{};
        for (int m = 0; m < 12; ++m) {
            line[std::size_t(m)] = month[std::size_t(row.offset)][std::size_t(m)];
            line[12] += line[std::size_t(m)];
        }
        for (int c = 0; c < 13; ++c)
            columnTotals[std::size_t(c)] += line[std::size_t(c)];
        shown.push_back(line[12]);
        rows.push_back(line);
    }
    for (double t : columnTotals)
        shown.push_back(t);
    // Chosen once from months, row totals and column totals together, so the whole table has the
    // same number of decimals.
    const char* format = MonthlyTableFormat(shown);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int offset = kRows[r].offset;
        csv.Text(kRows[r].label);
        bool anyValue = false;
        for (int m = 0; m < 12; ++m) {
            const bool gone = missing[std::size_t(offset)][std::size_t(m)];
            // One known month is enough for a row total: eleven missing months and one of 5 give
            // 5. Only twelve missing months make the total missing, and the columns follow the
            // same rule.
            anyValue = anyValue || !gone;
            columnHasValue[std::size_t(m)] = columnHasValue[std::size_t(m)] || !gone;
            csv.Number(gone ? kMissingResult : rows[r][std::size_t(m)], format);
        }
        columnHasValue[12] = columnHasValue[12] || anyValue;
        csv.Number(anyValue ? rows[r][12] : kMissingResult, format);
        csv.EndLine();
    }
    csv.Text("Total");
    for (int c = 0; c < 13; ++c)
        csv.Number(columnHasValue[std::size_t(c)] ? columnTotals[std::size_t(c)] : kMissingResult, format);
    csv.EndLine();
}

std::string formatRunTime(long long runTime)
{
    const std::time_t t = static_cast<std::time_t>(runTime);
    std::tm tm{};
    // The time is given in the local zone of the machine that writes the file.
    localtime_r(&t, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%m/%d/%Y @ %H:%M:%S", &tm);
    return buffer;
}

} // namespace

void CsvText::separate()
{
    // Runs once per field, ahead of its text; the first field of a line gets no comma.
    if (m_lineStarted)
        m_text += ',';
    m_lineStarted = true;
}

CsvText& CsvText::Text(const std::string& text)
{
    separate();
    m_text += '"';
    for (char c : text) {
        // A quote inside the text is doubled, the usual CSV escape: 5" pipe becomes "5"" pipe".
        if (c == '"')
            m_text += '"';
        m_text += c;
    }
    m_text += '"';
    return *this;
}

CsvText& CsvText::Empty()
{
    separate();
    return *this;
}

CsvText& CsvText::Number(double value, const char* format)
{
    // Handed over before separate is called, because Text calls it too and a second comma would
    // shift the columns.
    if (isMissing(value))
        return Text(kMissingPlaceholder);
    separate();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    m_text += buffer;
    return *this;
}

CsvText& CsvText::Raw(const std::string& field)
{
    // Nothing is quoted or escaped, so a field holding a comma or a quote must come ready made.
    separate();
    m_text += field;
    return *this;
}

void CsvText::EndLine()
{
    m_text += "\r\n";
    m_lineStarted = false;
}

const char* MonthlyTableFormat(const std::vector<double>& values)
{
    // The smallest value above zero decides: 12.34 gives "%.1f" and prints 12.3, 0.25 gives "%.3f"
    // and prints 0.250. Zeros and negatives are passed over; with nothing positive, 9999 remains
    // and the table has no decimals.
    double smallest = 9999.0;
    for (double v : values)
        if (v > 0 && v < smallest)
            smallest = v;
    if (smallest >= 100)
        return "%.0f";
    if (smallest >= 10)
        return "%.1f";
    if (smallest >= 1)
        return "%.2f";
    if (smallest >= 0.1)
        return "%.3f";
    if (smallest >= 0.01)
        return "%.4f";
    return "%.5f";
}

void WriteRunTrailer(CsvText& csv, const std::string& versionText, const std::string& runBase, long long runTime)
{
    // The last table has closed its line, so this leaves a blank line before the trailer.
    csv.EndLine();
    if (!versionText.empty()) {
        csv.Text(versionText);
        csv.EndLine();
    }
    csv.Text(runBase);
    csv.EndLine();
    csv.Text(formatRunTime(runTime));
    csv.EndLine();
}

bool WriteEGMoEUEDCsv(const std::string& catalogueFolder, const std::string& runBase, long long runTime,
    const std::string& versionText, std::string* messages)
{
    CsvText csv;
    bool first = true;
    for (const MonthlyTable& table : monthlyTables(catalogueFolder, runBase)) {
        if (!first)
            csv.EndLine();
        first = false;
        writeTable(csv, table, catalogueFolder, runBase, messages);
    }
    WriteRunTrailer(csv, versionText, runBase, runTime);
    try {
        talvane::common::WriteFileAtomically(runBase + "_EG_MoEU_ED.csv", csv.Contents());
    } catch (const std::exception& e) {
        report(messages, std::string("Unable to open output EG_MoEU_ED CSV file.\n") + e.what());
        return false;
    }
    // True speaks of the file only: a table that could not be fetched was reported by writeTable
    // and does not change it.
    return true;
}

// The parameter report hides the function of that name above, so the texts here go to the
// callback, which must be set.
void StoreAfterRun(const AfterRunStore& store, const ::AnalysisBilling& billing, const std::string& runBase,
    long long runTime, std::string* messages, const std::function<void(const std::string&)>& report)
{
    // The return value is dropped because a failure has already been reported through messages,
    // and the later steps run regardless.
    if (store.monthlyEndUseCsv && std::filesystem::exists(runBase + ".srp"))
        WriteEGMoEUEDCsv(store.catalogueFolder, runBase, runTime, store.versionText, messages);
    if (store.hvacSummaryCsv && store.hvacSummary)
        store.hvacSummary();
    else if (store.hvacSummaryCsv)
        report("The HVAC summary CSV file ([preferences] StoreResults_HVAC_Summary) has no writer here: not written.");
    if (store.hourlyStorage)
        store.hourlyStorage();
    // The analysis is stored whatever the export options say.
    CZ2RPSimulationResults analysis;
    std::string error;
    if (!StoreAnalysisResults(analysis, billing, store.catalogueFolder, runBase, store.earNamePart, nullptr, &error))
        report("The post-run analysis could not be stored: " + error);
}

} // namespace talvane::results
