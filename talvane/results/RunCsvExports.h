// The comma-separated summaries written beside a run's result files after a
// completed run: the monthly end-use energy and demand (run base +
// "_EG_MoEU_ED.csv"), read from the run's systems report through the result
// catalogue.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct AnalysisBilling;

namespace talvane::results {

// One CSV writer for every export: texts quoted with their quotes doubled,
// numbers in the caller's printf format, a missing value (-99999) as the
// placeholder "n/a" in its own column. Lines end in "\r\n" as spreadsheet
// programs expect; the text is UTF-8.
class CsvText
{
public:
    CsvText& Text(const std::string& text);
    CsvText& Empty();
    CsvText& Number(double value, const char* format);
    CsvText& Raw(const std::string& field);
    void EndLine();
    const std::string& Contents() const { return m_text; }

private:
    void separate();
    std::string m_text;
    bool m_lineStarted = false;
};

inline constexpr float kMissingResult = -99999.0f;
inline constexpr const char* kMissingPlaceholder = "n/a";

// The number format of a table from its smallest positive value.
const char* MonthlyTableFormat(const std::vector<double>& values);

// The end of every run CSV: an empty line, the program version (when
// given), the run base and the run time ("%m/%d/%Y @ %H:%M:%S"), quoted.
void WriteRunTrailer(CsvText& csv, const std::string& versionText, const std::string& runBase, long long runTime);

// Writes run base + "_EG_MoEU_ED.csv" (atomically): the monthly end uses of
// electricity's and natural gas's consumption and demand, then of each
// other fuel the run uses (steam, chilled water, LPG ...), consumption and
// demand in turn, each table headed by its fuel's title. Each problem (a table
// whose results come back short, the file that cannot be written) goes to
// *messages after a line break and 20 blanks when messages is given, else to
// a message box; the rest of the file is still written. versionText may be
// empty. False when the file was not written.
bool WriteEGMoEUEDCsv(const std::string& catalogueFolder, const std::string& runBase, long long runTime,
    const std::string& versionText, std::string* messages);

// What is stored after a completed run, in order: the monthly end-use CSV
// (when asked for and the run has a systems report: a loads-only run has no
// end-use results), the HVAC summary CSV (when asked for) and the post-run analysis (run base + earNamePart + ".ear").
// Every failure goes to report; none is silent.
struct AfterRunStore
{
    std::string catalogueFolder;
    std::string versionText;
    std::string earNamePart = " - Analysis";
    bool monthlyEndUseCsv = true;
    bool hvacSummaryCsv = false;
    // The hourly results storage, between the CSV files and the post-run
    // analysis (none: nothing stored).
    std::function<void()> hourlyStorage;
    // The HVAC summary CSV (run when hvacSummaryCsv is set).
    std::function<void()> hvacSummary;
};
void StoreAfterRun(const AfterRunStore& store, const ::AnalysisBilling& billing, const std::string& runBase,
    long long runTime, std::string* messages, const std::function<void(const std::string&)>& report);

} // namespace talvane::results
