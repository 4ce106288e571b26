// The comma-separated summaries written beside a run's result files after a
// completed run: the monthly end-use energy and demand (run base +
// "_EG_MoEU_ED.csv"), read from the run's systems report through the result
// catalogue.
#pragma once

#include <string>
#include <vector>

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

// Writes run base + "_EG_MoEU_ED.csv" (atomically). Each problem (a table
// whose results come back short, the file that cannot be written) goes to
// *messages after a line break and 20 blanks when messages is given, else to
// a message box; the rest of the file is still written. versionText may be
// empty. False when the file was not written.
bool WriteEGMoEUEDCsv(const std::string& catalogueFolder, const std::string& runBase, long long runTime,
    const std::string& versionText, std::string* messages);

} // namespace talvane::results
