// The results of a series of parametric runs: the table "ParametricRunData"
// of the parametric results record (one column per case: the base case,
// then each run; energy, cost and end-use results with their savings against
// the base case and the run's base run), written to the project's ".prr" for
// the reports, and the rows appended to the project's " - Parms.csv".
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CZ2RPSimulationResults;
class ParametricRunList;

namespace talvane::runs {

inline constexpr int kParametricResultCount = 242;
inline constexpr const char* kParametricRunData = "ParametricRunData";

// Name and format text of result `index` (0..241) of "ParametricRunData".
std::string ParametricResultName(int index);
std::string ParametricResultFormat(int index);

// How a case's results are read (the result files of the engine, through
// the result catalogue, by default; tests give their own).
struct RunResultSource
{
    // The values of one result id: their count, negative when the query failed.
    std::function<int(const std::string& fileBase, int resultId, float* values, int maxValues)> single;
    // The cost sums of the key-object components: electric energy, electric
    // demand, electric total, fuel total; false when the key-object file
    // does not load.
    std::function<bool(const std::string& fileBase, float sums[4])> costs;
};
RunResultSource CatalogueResultSource(const std::string& engineDirectory);

// One case of a series: the base case (number 0) or a run.
struct SeriesCase
{
    int number = 0;
    std::string numberText; // "0", or the run's label
    std::string name;
    std::string dashName; // " - " + label
    std::string basedOn; // the base run's label + "+", "0+" without a base run; empty for the base case
    int baseNumber = 0;
    bool selected = true;
    bool carryForward = false; // a later run is based on this one
};
// The cases of the parametric series: the base case (selected by the
// document's include-base flag), then each run in list order.
std::vector<SeriesCase> ParametricSeries(const ParametricRunList& runs);

// Empties the record and makes "ParametricRunData" with its 242 results.
void PrepareParametricRunData(CZ2RPSimulationResults& record);

// Fills one column per case (column = case number) and writes the record to
// projectBase + ".prr". baseName is the base case's run name. False with the
// reason in why when the table is missing or the file could not be written.
bool StoreParametricResults(CZ2RPSimulationResults& record, const std::vector<SeriesCase>& series,
    const std::string& projectBase, const std::string& baseName, const RunResultSource& source, std::string* why);

// "--" when value or reference is not above 0; else reference - value with
// the decimals and the locale's grouping, and with withPercent " (p%)", p the
// difference as a whole percentage of percentBase (0 when that is 0).
std::string FormatSavings(float value, float reference, float percentBase, int decimals, bool withPercent);

// Appends the rows of the selected cases to projectBase + " - Parms.csv"
// (a new file starts with its five header lines, an existing one gets an
// empty line first). runTime gives the time of a case's entry in the
// runs-with-results list by file name (none: the row ends after column 7);
// without the list (listExists false) nothing is written. False with the
// reason in why when the file could not be written.
bool WriteParametricCSVResults(const std::vector<SeriesCase>& series, const std::string& projectBase,
    const std::string& baseName, const RunResultSource& source,
    const std::function<std::optional<std::time_t>(const std::string& fileName)>& runTime, bool listExists,
    std::string* why);

// The run-times of the project's runs-with-results list, for the CSV.
std::function<std::optional<std::time_t>(const std::string&)> ResultsListTimes(
    const std::string& projectPath, bool& listExists);

} // namespace talvane::runs
