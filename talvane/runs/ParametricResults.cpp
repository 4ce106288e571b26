/*
 * Gathers the simulation results of the base design and its parametric runs into one table, with a
 * column for each case and a row for each result, and exports the selected cases as CSV rows.
 * ParametricSeries turns the run list into cases; PrepareParametricRunData lays out the empty
 * table and has to run before StoreParametricResults, which fills it case by case and writes it
 * out. Savings are read back from columns already stored, so the base design comes first and a
 * base run before its dependents. Both outputs get their numbers through a RunResultSource.
 */
#include "talvane/runs/ParametricResults.h"

#include "talvane/results/RunCsvExports.h"
#include "talvane/runs/ParametricRuns.h"
#include "talvane/runs/ResultsList.h"
#include "talvane/runs/RunFiles.h"

#include "common/AtomicFile.h"
#include "modax/Modax32.h"
#include "platform/andlow/SimResults.h"
#include "tallex/Tallex.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace talvane::runs {

namespace {

// These arrays fix the order of the table, and ColumnStore addresses results by position, so an
// entry added or moved here shifts the indices after it.
const std::array<const char*, 11> kAnnual = {"AnnSiteElecKWH", "AnnSiteGasTherms", "AnnSiteTotalMBTU",
    "AnnSourceTotalMBTU", "AnnSourceEUI", "PeakElecKW", "PeakCoolTons", "AnnLightingKWH", "AnnHVACElecKWH",
    "AnnHVACGasTherms", "AnnHVACTotalMBTU"};
const std::array<const char*, 5> kCosts = {"ElecEnergy", "ElecDemand", "ElecTotal", "GasEnergy", "TotalUtil"};
const std::array<const char*, 4> kMeasures = {"ElecEnergy", "ElecNonCoin", "ElecCoincident", "FuelEnergy"};
const std::array<const char*, 13> kEndUses = {"AmbLight", "TaskLight", "MiscEq", "Heat", "Cool", "HeatRej", "Pump",
    "Vent", "RefDisp", "HPSupp", "HotWtr", "Exterior", "Total"};
const std::array<const char*, 7> kIncentives = {"OwnElecIncenSubtot", "OwnFuelIncenSubtot", "OwnTotalIncentive",
    "DesElecIncenSubtot", "DesFuelIncenSubtot", "DesTotalIncentive", "TotalIncentive"};

// The annual summary results and their ids, in query order (x0..x19).
constexpr std::array<int, 20> kAnnualIds = {2305001, 2306001, 2001004, 2001005, 2305002, 2104004, 2305006, 2305007,
    2305009, 2305010, 2305011, 2305012, 2305013, 2305015, 2306009, 2306010, 2306011, 2306012, 2306013, 2306015};

// The starting indices follow from that order: 2 label results and 3 times 11 annual ones end
// before 35, 3 times 5 cost ones end before 50, and an end-use measure takes 3 times 13, which is
// 39. They have to change together with the name arrays.
constexpr int kFirstAnnual = 2;
constexpr int kFirstCost = 35;
constexpr int kFirstEndUse = 50;
constexpr int kEndUseBlock = 39; // plain, increments, cumulative
constexpr float kNoValue = -1.0f;
constexpr const char* kNoText = "--";

std::vector<std::pair<std::string, std::string>> buildTable()
{
    std::vector<std::pair<std::string, std::string>> t;
    t.emplace_back("ShortLabel", "");
    t.emplace_back("ParamRunName", "");
    // The suffix is the outer loop, so savings lie at fixed distances of 11 and 22 from their
    // result: AnnSiteElecKWH at 2 has its incremental savings at 13 and its cumulative ones at 24.
    for (const char* suffix : {"", "IncrSavings", "CumSavings"})
        for (const char* name : kAnnual)
            t.emplace_back(std::string(name) + suffix, "");
    // Here the distances are 5 and 10: the cost of ElecTotal is at 37, its savings at 42 and 47.
    for (const char* suffix : {"Cost", "IncrSavings", "CumSavings"})
        for (const char* name : kCosts)
            t.emplace_back(std::string("Ann") + name + suffix, "$%.0f");
    for (const char* measure : kMeasures)
        for (const char* suffix : {"", "IncrSavings", "CumSavings"})
            for (const char* use : kEndUses)
                t.emplace_back(std::string("Ann") + use + measure + suffix, "");
    for (int i : {88, 127, 166})
        for (int k = 0; k < 13; ++k)
            t[static_cast<std::size_t>(i + k)].second = "%.1f";
    t.emplace_back("TotalLCC", "");
    t.emplace_back("NetIncrSavings", "");
    t.emplace_back("NetCumSavings", "");
    for (const char* suffix : {"", "IncrSavings", "CumSavings"})
        for (const char* name : kIncentives)
            t.emplace_back(std::string(name) + suffix, "");
    for (const char* name : kAnnual)
        t.emplace_back(std::string("SBDRef_") + name, "");
    t.emplace_back("SBD_FloorArea", "");
    return t;
}

const std::vector<std::pair<std::string, std::string>>& table()
{
    // Built on the first call and kept; a local static is initialised once even if several threads
    // get here together.
    static const auto t = buildTable();
    return t;
}

std::string number(float value, int decimals, bool group = true)
{
    std::string text;
    Modax_FloatToString(text, value, decimals, group);
    return text;
}

// One column of the table being stored.
class ColumnStore
{
public:
    // A baseColumn of -1 marks the base design, which has nothing to be compared with, so its
    // savings show "--". The scratch values are indexed by result number, like the table, and
    // start as missing.
    ColumnStore(CZ2RPSimComponentResults& component, int column, int baseColumn)
        : m_component(component), m_column(column), m_base(baseColumn)
    {
        m_scratch.fill(kNoValue);
    }

    CZ2RPSimResult& result(int index) { return *m_component.GetResults().at(static_cast<std::size_t>(index)); }
    // The stored number of result r at column c (-1 when none).
    float stored(int r, int c)
    {
        // A missing entry, an undefined one and one without numbers all read as -1, which the
        // savings treat as nothing to compare with.
        const CZ2RPSimEntry* entry = result(r).GetEntry(c);
        return entry && entry->defined && !entry->numbers.empty() ? entry->numbers.front() : kNoValue;
    }
    // Zero and negative values are stored as -1, so an annual result or cost of exactly 0 shows as
    // "--" in the end.
    void put(int r, float value) { result(r).AddData(value > 0 ? value : kNoValue, m_column); }
    void putText(int r, const std::string& text) { result(r).AddData(text, m_column); }

    void annual(bool haveData, const std::array<float, 20>& x, bool selected)
    {
        float* s = m_scratch.data();
        if (haveData) {
            s[2] = x[0];
            // Btu become therms, at 100,000 Btu each; the totals bring kWh to MBtu with
            // 0.0034129692 and therms with 0.1. For example, 1000 kWh and 10,000,000 Btu of gas
            // give 100 therms here and 3.41 + 10 = 13.41 MBtu in the next line.
            s[3] = x[1] * 0.00001f;
            s[4] = x[1] * 1e-6f + x[0] * 0.0034129692f;
            s[5] = x[2] * 1e-6f;
            s[6] = x[3] * 0.001f;
            s[7] = x[4];
            s[8] = x[5] * 0.083333336f;
            // One ton of cooling is 12 kBtu per hour, hence the factor of 1/12: 120 gives 10 tons.
            s[9] = x[6] + x[7];
            s[10] = x[8] + x[9] + x[10] + x[11] + x[12] + x[13];
            s[11] = (x[14] + x[15] + x[16] + x[17] + x[18] + x[19]) * 0.00001f;
            // Built from the two sums just above, so it has to come after them.
            s[12] = s[10] * 0.0034129692f + s[11] * 0.1f;
        }
        for (int i = kFirstAnnual; i <= 12; ++i)
            put(i, haveData ? s[i] : kNoValue);
        // Every column appends its savings entries, so that no column shifts.
        for (int i = kFirstAnnual; i <= 12; ++i) {
            // Result 6, the energy use intensity, is small enough to need two decimals; result 5
            // shows its savings without a percentage.
            const int decimals = i == 6 ? 2 : 0;
            const bool percent = i != 5;
            if (m_base < 0 || !selected || !haveData) {
                putText(i + 11, kNoText);
                putText(i + 22, kNoText);
                continue;
            }
            // The first text compares with the run's base run, the second with the base design in
            // column 0. Both give their percentage of the base design, so the percentages of
            // successive runs share one scale.
            putText(i + 11, FormatSavings(s[i], stored(i, m_base), stored(i, 0), decimals, percent));
            putText(i + 22, FormatSavings(s[i], stored(i, 0), stored(i, 0), decimals, percent));
        }
    }

    void costs(bool haveData, const float sums[4])
    {
        float* s = m_scratch.data();
        if (haveData) {
            s[35] = sums[0];
            s[36] = sums[1];
            s[37] = sums[2];
            s[38] = sums[3];
            // The utility total takes the electric and the fuel total; the electric energy and
            // demand costs in 35 and 36 are not added.
            s[39] = s[37] + s[38];
        }
        for (int k = 0; k < 5; ++k)
            put(kFirstCost + k, haveData ? s[kFirstCost + k] : kNoValue);
        for (int k = 0; k < 5; ++k) {
            const int r = kFirstCost + k;
            const auto saving = [&](int against) -> std::string {
                const float reference = stored(r, against);
                // A saving needs a figure on both sides. With 1200 for the reference and 1000 for
                // this run the difference is 200 dollars; a run that costs more gives a negative
                // amount.
                if (!haveData || m_base < 0 || reference <= 0 || s[r] <= 0)
                    return kNoText;
                return "$ " + number(reference - s[r], 0);
            };
            putText(40 + k, saving(m_base));
            putText(45 + k, saving(0));
        }
    }

    void endUses(const std::array<std::vector<float>, 4>& blocks, const std::array<bool, 4>& ok)
    {
        for (int m = 0; m < 4; ++m) {
            // A measure's block holds 13 values, then 13 incremental and 13 cumulative savings.
            // For m = 3 it starts at 50 + 3 * 39 = 167, with the total at 179 and that total's
            // savings at 192 and 205.
            const int first = kFirstEndUse + m * kEndUseBlock;
            const int decimals = m == 0 ? 0 : 1;
            for (int k = 0; k < 13; ++k) {
                const int r = first + k;
                const auto at = static_cast<std::size_t>(k);
                const bool have = ok[m] && at < blocks[m].size();
                const float value = have ? blocks[m][at] : kNoValue;
                m_scratch[static_cast<std::size_t>(r)] = value;
                // Stored without the filter of put, so a zero stays 0. The text is added right
                // here as well, because formatRunData covers only the annual and cost results.
                result(r).AddData(value, m_column);
                result(r).AddData(have ? number(value, decimals) : std::string(kNoText), m_column);
            }
            // Savings of the first measure are shown in thousands of kWh: 40000 against 50000
            // gives 10, and 20% if the base design used 50000 too. A missing -1 stays negative
            // after the division, so it still ends as "--".
            const float d = m == 0 ? 1000.0f : 1.0f;
            for (int k = 0; k < 13; ++k) {
                const int r = first + k;
                const float value = m_scratch[static_cast<std::size_t>(r)];
                if (m_base < 0) {
                    putText(r + 13, kNoText);
                    putText(r + 26, kNoText);
                    continue;
                }
                putText(r + 13, FormatSavings(value / d, stored(r, m_base) / d, stored(r, 0) / d, 2, true));
                putText(r + 26, FormatSavings(value / d, stored(r, 0) / d, stored(r, 0) / d, 2, true));
            }
        }
    }

private:
    CZ2RPSimComponentResults& m_component;
    int m_column;
    int m_base;
    std::array<float, kParametricResultCount> m_scratch{};
};

bool queryAnnual(const RunResultSource& source, const std::string& fileBase, std::array<float, 20>& x)
{
    // Stops at the first id without a value. x is then only partly filled, but storeColumn passes
    // the false on and annual() leaves x unread.
    for (std::size_t i = 0; i < kAnnualIds.size(); ++i) {
        float value[1] = {0};
        if (!source.single || source.single(fileBase, kAnnualIds[i], value, 1) < 1)
            return false;
        x[i] = value[0];
    }
    return true;
}

std::string caseFileName(const SeriesCase& c, const std::string& fileTitle, const std::string& baseName)
{
    // With the title "Office" and the base name "Base", case 0 is "Office - Base" and a run
    // labelled 3 is "Office - 3".
    return c.number == 0 ? fileTitle + " - " + baseName : fileTitle + c.dashName;
}

// An unselected case still gets its full column, filled with missing values. A selected run based
// on an unselected one therefore shows "--" for its incremental savings, while its cumulative ones
// still appear if the base design has results.
void storeColumn(CZ2RPSimComponentResults& component, const std::string& fileBase, const RunResultSource& source,
    bool selected, int column, int baseColumn)
{
    ColumnStore store(component, column, baseColumn);
    std::array<float, 20> x{};
    const bool annual = selected && queryAnnual(source, fileBase, x);
    store.annual(annual, x, selected);

    float sums[4] = {0, 0, 0, 0};
    const bool costs = selected && source.costs && source.costs(fileBase, sums);
    store.costs(costs, sums);

    std::array<std::vector<float>, 4> blocks;
    std::array<bool, 4> ok{};
    if (selected && source.single) {
        const auto query = [&](int id, int count, float scale, std::vector<float>& out) {
            out.assign(static_cast<std::size_t>(count), 0.0f);
            // Fewer values than asked for count as a failure, so a partly filled block is dropped
            // as a whole.
            if (source.single(fileBase, id, out.data(), count) < count)
                return false;
            for (float& v : out)
                v *= scale;
            return true;
        };
        ok[0] = query(2305005, 13, 1.0f, blocks[0]);
        ok[1] = query(2305018, 13, 1.0f, blocks[1]);
        std::vector<float> peak;
        // This result brings 12 end uses and no total, so the annual electric peak, the id that
        // also feeds result 7, is appended as the 13th value. If either query fails, the whole
        // block counts as missing.
        ok[2] = query(2305185, 12, 1.0f, blocks[2]) && query(2305002, 1, 1.0f, peak);
        if (ok[2])
            blocks[2].push_back(peak.front());
        // Scaled from Btu to MBtu, whereas the CSV rows show the same result in therms.
        ok[3] = query(2306005, 13, 1e-6f, blocks[3]);
    }
    store.endUses(blocks, ok);
}

// Turns the stored numbers of the annual and cost results into the texts
// the reports show.
void formatRunData(CZ2RPSimComponentResults& component)
{
    const auto& results = component.GetResults();
    // The texts are added beside the numbers, so a second call on the same table would append them
    // again.
    for (int r = kFirstAnnual; r <= 12; ++r)
        for (CZ2RPSimEntry& e : results[static_cast<std::size_t>(r)]->Entries())
            for (float v : std::vector<float>(e.numbers))
                e.texts.push_back(v > 0 ? number(v, r == 6 ? 2 : 0) : std::string(kNoText));
    for (int r = kFirstCost; r < kFirstCost + 5; ++r)
        for (CZ2RPSimEntry& e : results[static_cast<std::size_t>(r)]->Entries())
            for (float v : std::vector<float>(e.numbers))
                e.texts.push_back(v > 0 ? "$ " + number(v, 0) : std::string(kNoText));
}

} // namespace

// An index outside the table throws std::out_of_range, here and in the format lookup.
std::string ParametricResultName(int index) { return table().at(static_cast<std::size_t>(index)).first; }
std::string ParametricResultFormat(int index) { return table().at(static_cast<std::size_t>(index)).second; }

RunResultSource CatalogueResultSource(const std::string& engineDirectory)
{
    RunResultSource source;
    // The directory is captured by value, so the source stays usable after the caller's string is
    // gone.
    source.single = [engineDirectory](const std::string& fileBase, int id, float* values, int max) {
        return TLX_GetSingleResult(engineDirectory.c_str(), fileBase.c_str(), id, values, max, nullptr, nullptr);
    };
    source.costs = [engineDirectory](const std::string& fileBase, float sums[4]) {
        // The costs of this file are loaded before its components are counted and named; a
        // negative result reports all four sums as missing.
        if (TLX_LoadNHKData(fileBase.c_str()) < 0)
            return false;
        const auto sum = [&](int keyId, int id) {
            float total = 0;
            const int n = TLX_GetNumComponents(2005, keyId);
            for (int i = 0; i < n; ++i) {
                char name[40] = {};
                // A component without a name or a result is skipped. If none contributes, the sum
                // is 0 and the call still succeeds; the table then treats it as missing, while the
                // CSV row receives the 0.
                if (TLX_GetComponentName(2005, keyId, i, name, 33) <= 0)
                    continue;
                float value = 0;
                if (TLX_GetSingleResult(engineDirectory.c_str(), fileBase.c_str(), id, &value, 1, name, nullptr) >= 1)
                    total += value;
            }
            return total;
        };
        sums[0] = sum(3, 3005006);
        sums[1] = sum(3, 3005007);
        sums[2] = sum(3, 3005013);
        sums[3] = sum(4, 3005013);
        return true;
    };
    return source;
}

std::vector<SeriesCase> ParametricSeries(const ParametricRunList& runs)
{
    std::vector<SeriesCase> series;
    // The base design is case 0 and goes in first, so that its column is filled before a run
    // compares with it. It stays in the series even when it is not selected, which keeps numbers
    // and columns aligned.
    SeriesCase base;
    base.numberText = "0";
    base.selected = runs.includeBaseRun != 0;
    base.carryForward = true;
    series.push_back(base);
    for (int i = 0; i < runs.Count(); ++i) {
        const CParametricRun& run = runs.Run(i);
        SeriesCase c;
        c.number = i + 1;
        c.numberText = run.label;
        c.name = run.name;
        c.dashName = " - " + run.label;
        // Serves as a prefix to the run name: a run "Glass" based on the run labelled 2 reads
        // "2+Glass", one based on the base design "0+Glass".
        c.basedOn = (run.baseRun ? run.baseRun->label : std::string("0")) + "+";
        // Case numbers are list indices plus one, so a base run at index 1 gives column 2, and no
        // base run gives 0, the column of the base design.
        c.baseNumber = run.baseRun ? runs.IndexOf(run.baseRun) + 1 : 0;
        c.selected = run.selected;
        // A run is carried forward when another is based on it. Only later runs are searched,
        // which relies on a base run standing ahead of its dependents.
        for (int j = i + 1; j < runs.Count(); ++j)
            c.carryForward = c.carryForward || runs.Run(j).baseRun == &run;
        series.push_back(c);
    }
    return series;
}

void PrepareParametricRunData(CZ2RPSimulationResults& record)
{
    record.RemoveAll();
    record.Init();
    CZ2RPSimComponentResults& component = record.AddComponent(kParametricRunData, 0);
    // Results are added in table order, which makes a result's position in the component equal to
    // its table index.
    for (const auto& [name, format] : table())
        component.AddResult(name, format);
}

std::string FormatSavings(float value, float reference, float percentBase, int decimals, bool withPercent)
{
    // A missing or zero figure on either side gives the placeholder, so -1 never enters the
    // subtraction.
    if (value <= 0 || reference <= 0)
        return kNoText;
    const float difference = reference - value;
    std::string text = number(difference, decimals);
    if (withPercent) {
        // The percentage refers to percentBase, not to reference: value 80, reference 100 and
        // percentBase 200 give a difference of 20 and 10%. A percentBase of 0, possible for an end
        // use the base design lacks, gives 0% instead of a division by zero.
        const float percent = percentBase == 0 ? 0.0f : difference * 100.0f / percentBase;
        text += " (" + number(std::round(percent), 0, false) + "%)";
    }
    return text;
}

bool StoreParametricResults(CZ2RPSimulationResults& record, const std::vector<SeriesCase>& series,
    const std::string& projectBase, const std::string& baseName, const RunResultSource& source, std::string* why)
{
    CZ2RPSimComponentResults* component = record.FindComponent(kParametricRunData);
    // The code below indexes the table up to its last end-use result, so a record that lacks the
    // prepared layout is turned away before a column is touched.
    if (!component || static_cast<int>(component->GetResults().size()) < kParametricResultCount) {
        if (why)
            *why = "The parametric results table was not prepared.";
        return false;
    }
    const std::string directory = FolderOf(projectBase);
    const std::string fileTitle = FileNameOf(projectBase);
    for (const SeriesCase& c : series) {
        const int column = c.number;
        component->GetResults()[0]->AddData(c.number == 0 ? std::string("0") : c.numberText, column);
        component->GetResults()[1]->AddData(c.number == 0 ? std::string("Base Design") : c.basedOn + c.name, column);
        // Passing -1 instead of 0 keeps the base design from being compared with itself.
        storeColumn(*component, directory + caseFileName(c, fileTitle, baseName), source, c.selected, column,
            c.number == 0 ? -1 : c.baseNumber);
        if (c.number == 0) {
            record.SetRulesetVariable(
                0, 0, "SourceEnergyLabel", std::string(" Annual Source Energy "), kParametricRunData);
            record.SetRulesetVariable(0, 0, "T24ResultsLabel", std::string(" "), kParametricRunData);
            record.SetRulesetVariable(0, 0, "SBDResultsLabel", std::string(" "), kParametricRunData);
        }
    }
    record.Runs().clear();
    // Lists selected and unselected cases alike, so that a name's position equals its column
    // number.
    for (const SeriesCase& c : series)
        record.Runs().push_back(caseFileName(c, fileTitle, baseName));
    // Has to come after the last column is stored, since it makes texts from the numbers found,
    // and before the write, so that the record holds them by then.
    formatRunData(*component);
    std::string error;
    if (!record.WriteRulesetVariables(projectBase + ".prr", &error)) {
        if (why)
            *why = error;
        return false;
    }
    return true;
}

namespace {

// Neighbouring literals join into one row; only a comma outside the quotes starts the next of the
// five. The columns have to match what is written below them: ten describing the case, then those
// of appendResults.
const char* const kCsvHeader[] = {
    ",,,,,,,,,,,Electric Usage:,,,,,,,,,,,,,Non-Coincident Peak Demand:,,,,,,,,,,,,Coincident Peak "
    "Demand:,,,,,,,,,,,,,Fuel Usage:,,,,,,,,,,,,,Source Energy:,,TDV Energy:,,Annual Utility Costs:,,,",
    ",,,,,,,,,,SS-D,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,"
    "PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,"
    "PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,PS-E,BEPS,BEPS,TDV1,TDV1,ES-E,ES-E,ES-E,ES-E",
    ",,,,,,,,,,Peak Cooling,Ambient,Task,Misc,Space,Space,Heat,Pumps,Ventilation,Refrig,Heat "
    "Pump,Domestic,Exterior,,Ambient,Task,Misc,Space,Space,Heat,Pumps,Ventilation,Refrig,Heat "
    "Pump,Domestic,Exterior,Ambient,Task,Misc,Space,Space,Heat,Pumps,Ventilation,Refrig,Heat "
    "Pump,Domestic,Exterior,Bldg,Ambient,Task,Misc,Space,Space,Heat,Pumps,Ventilation,Refrig,Heat "
    "Pump,Domestic,Exterior,,Bldg,Bldg,Bldg,Bldg,Total,Total,Electric,Electric",
    "Run,Internal,Case,Short,Carry,Incremental,Incremental,,,,Coil "
    "Load,Lights,Lights,Equip,Heating,Cooling,Reject,& Aux,Fans,Display,Supplement,Hot "
    "Water,Usage,Total,Lights,Lights,Equip,Heating,Cooling,Reject,& Aux,Fans,Display,Supplement,Hot "
    "Water,Usage,Lights,Lights,Equip,Heating,Cooling,Reject,& Aux,Fans,Display,Supplement,Hot "
    "Water,Usage,Total,Lights,Lights,Equip,Heating,Cooling,Reject,& Aux,Fans,Display,Supplement,Hot "
    "Water,Usage,Total,Energy,EUI,Energy,EUI,Electric,Fuel,kWh,kW",
    "Type,Loads,#s,Name,Fwd,First Cost ($),Annual Maint. ($),Date & Time of Run,File Name,Case "
    "Description,kBtu,kWh,kWh,kWh,kWh,kWh,kWh,kWh,kWh,kWh,kWh,kWh,kWh,kWh,kW,kW,kW,kW,kW,kW,kW,kW,kW,kW,kW,kW,kW,kW,"
    "kW,kW,kW,kW,kW,kW,kW,kW,kW,kW,kW,Therms,Therms,Therms,Therms,Therms,Therms,Therms,Therms,Therms,Therms,Therms,"
    "Therms,Therms,MBtu,kBtu/sf/yr,TDV-MBtu,TDV-kBtu/sf/yr,$,$,$,$",
};

using talvane::results::CsvText;

// Columns 11-70 of one case; a failed query keeps its columns with the
// missing-value placeholder.
void appendResults(CsvText& row, const std::string& fileBase, const RunResultSource& source)
{
    const auto query = [&](int id, int count, std::vector<float>& out) {
        out.assign(static_cast<std::size_t>(count), 0.0f);
        return source.single && source.single(fileBase, id, out.data(), count) >= count;
    };
    // Takes values by reference, which matters in the calls below: the query in the first argument
    // fills v before this body reads it, whereas a copy might be made before the query runs.
    const auto fields = [&](bool ok, const std::vector<float>& values, int count, float scale, const char* format) {
        for (int i = 0; i < count; ++i)
            row.Number(ok ? values[static_cast<std::size_t>(i)] * scale : talvane::results::kMissingResult, format);
    };
    std::vector<float> v;
    fields(query(2104004, 1, v), v, 1, 1.0f, "%.3f");
    fields(query(2305005, 13, v), v, 13, 1.0f, "%.0f");
    // Asks for 13 values but writes 12, because the header has no total column for this measure. A
    // source that returns only 12 makes the query fail.
    fields(query(2305018, 13, v), v, 12, 1.0f, "%.2f");
    fields(query(2305185, 12, v), v, 12, 1.0f, "%.2f");
    fields(query(2305002, 1, v), v, 1, 1.0f, "%.2f");
    fields(query(2306005, 13, v), v, 13, 0.00001f, "%.0f");
    fields(query(2001004, 1, v), v, 1, 1e-6f, "%.1f");
    fields(query(2001005, 1, v), v, 1, 0.001f, "%.2f");
    // A missing value leaves this column and the next one empty instead of writing the placeholder
    // used above.
    if (query(2501004, 1, v))
        row.Number(v[0] / 1000.0f, "%.1f");
    else
        row.Empty();
    if (query(2501005, 1, v))
        row.Number(v[0], "%.2f");
    else
        row.Empty();
    float sums[4] = {0, 0, 0, 0};
    const bool costs = source.costs && source.costs(fileBase, sums);
    // Follows the header's order, which differs from that of sums: electric total, fuel total,
    // then electric energy and demand.
    for (const float value : {sums[2], sums[3], sums[0], sums[1]})
        row.Number(costs ? value : talvane::results::kMissingResult, "%.0f");
}

} // namespace

bool WriteParametricCSVResults(const std::vector<SeriesCase>& series, const std::string& projectBase,
    const std::string& baseName, const RunResultSource& source,
    const std::function<std::optional<std::time_t>(const std::string& fileName)>& runTime, bool listExists,
    std::string* why)
{
    // Without a results list nothing is written, and that counts as success.
    if (!listExists)
        return true;
    const std::string path = projectBase + " - Parms.csv";
    const std::string directory = FolderOf(projectBase);
    const std::string fileTitle = FileNameOf(projectBase);

    std::string contents;
    std::error_code ec;
    if (fs::exists(path, ec)) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream old;
        old << in.rdbuf();
        // A file that exists but cannot be opened ends the export here. Going on would replace the
        // rows of earlier exports with the new ones alone.
        if (!in.good() && !in.eof()) {
            if (why)
                *why = "The parametric results file " + path + " could not be read.";
            return false;
        }
        contents = old.str();
        // An existing file keeps its header and rows, and the new rows follow after a line break,
        // so repeated exports accumulate. Only a new file gets the header.
        contents += "\r\n";
    } else {
        for (const char* line : kCsvHeader)
            contents += std::string(line) + "\r\n";
    }

    CsvText rows;
    for (const SeriesCase& c : series) {
        if (!c.selected)
            continue;
        rows.Raw("n/a").Raw("n/a");
        if (c.number == 0)
            rows.Raw("0").Raw("0").Raw("1");
        else
            rows.Raw(std::to_string(c.number)).Text(c.numberText).Raw(c.carryForward ? "1" : "0");
        rows.Raw("$0").Raw("$0");
        const std::string fileName = caseFileName(c, fileTitle, baseName);
        // The time is looked up by the file name without its folder, while the results are queried
        // with it. A case without a time, or a call without a runTime function, ends its row after
        // seven columns.
        if (const std::optional<std::time_t> time = runTime ? runTime(fileName) : std::nullopt) {
            char stamp[64] = {};
            std::tm local{};
            localtime_r(&*time, &local);
            std::strftime(stamp, sizeof stamp, "%m-%d-%y@%H:%M:%S", &local);
            rows.Raw(stamp).Text(fileName).Text(c.number == 0 ? std::string("Base Design") : c.basedOn + c.name);
            appendResults(rows, directory + fileName, source);
        }
        rows.EndLine();
    }
    contents += rows.Contents();
    try {
        // The whole file is written, earlier rows included, as contents began with them. An
        // exception from any of these steps becomes the message in why.
        talvane::common::AtomicFile file(path);
        file.Write(contents);
        file.Commit();
    } catch (const std::exception& e) {
        if (why)
            *why = "The parametric results file " + path + " could not be written: " + e.what();
        return false;
    }
    return true;
}

std::function<std::optional<std::time_t>(const std::string&)> ResultsListTimes(
    const std::string& projectPath, bool& listExists)
{
    const std::string listPath = ResultsListPath(projectPath);
    std::error_code ec;
    // The caller hands this flag on to WriteParametricCSVResults, which does nothing when it is
    // false.
    listExists = fs::exists(listPath, ec);
    // Shared, because the returned function can be copied and the list has to live as long as the
    // last copy. It is read once here, so later changes to the file are not seen by the lookup.
    auto list = std::make_shared<CQVResultsArray>(listPath);
    if (listExists)
        list->Read();
    return [list](const std::string& fileName) -> std::optional<std::time_t> {
        if (const CQVResultsEntry* entry = list->FindByFileName(fileName))
            return static_cast<std::time_t>(entry->m_runTime);
        return std::nullopt;
    };
}

} // namespace talvane::runs
