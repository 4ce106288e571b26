// The data groups of a report: each names one source (a report file of the
// run, an hourly results file, or the ruleset variables of a results record)
// and a list of entries, each selecting one result in it. Loading a run
// appends that run's values to every entry.
//
// A value the result files lack stays the missing value (-99999.0) and is
// shown as missing; a query that fails gives the run's values as missing
// too, never zeros that would look like results.
#pragma once

#include "tallex/Tallex.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ReportContext;
class CQVTextFile;
class CZ2RPSimulationResults;

// Data types of a group, as the definition file names them.
enum ReportDataType : int {
    kReportNonHourlyLoads = 0,
    kReportNonHourlyHvac = 1,
    kReportNonHourlyEcon = 2,
    kReportHourlyLoads = 3,
    kReportHourlyHvac = 4,
    kReportRules = 5,
    kReportDataTypeUnread = 6,
};

// The missing value of result data.
inline constexpr float kReportMissingValue = -99999.0f;

// The text a ruleset variable that cannot be read shows.
inline constexpr const char* kReportUndefinedText = "#Undef";

class CReportDataEntry
{
public:
    // Reads one entry (after its "RPT_DATA_ITEM") for a group of the type.
    void Read(CQVTextFile& file, int version, int dataType, int componentKeyType);

    // The first child whose component name and second key equal these
    // (without regard to case), or null.
    CReportDataEntry* FindChild(const std::string& componentName, const std::string& key) const;
    // Empties the values and texts here and in every child (children stay).
    void Reset();

    std::string label;
    int itemKey = -1;
    int variableCode = -1;
    std::string itemName;
    int resultId = -1;
    // RULES: the scope word; children: the component's name.
    std::string scope;
    // NONHOURLY: the second key text; RULES: the variable's name.
    std::string key2;
    // NONHOURLY: the group's component key type; RULES: -1 for "GLOBAL" and
    // "RUNS", else the scope's BDL command number.
    int keyTypeOrCommand = -1;
    int line = 0; // where the entry stands in its file
    std::vector<float> values;
    std::vector<std::string> texts;
    std::vector<std::unique_ptr<CReportDataEntry>> children;
};

class CReportData
{
public:
    explicit CReportData(ReportContext* report) : m_report(report) { }

    // Reads one "RPT_DATA" record and its entries; a fault in it shows its
    // message and throws (the definition read then fails).
    void Read(CQVTextFile& file, int version);

    // Loads the values of one run: catalogueFolder is where the result
    // catalogue lies, base the run's result file base. Returns the query's
    // result (a count, or a negative code) or -9.
    int Retrieve(const std::string& catalogueFolder, const std::string& base);
    void Reset();

    int GetDataID() const { return m_dataId; }
    const std::string& GetName() const { return m_name; }
    int GetDataType() const { return m_dataType; }
    int GetDeclaredEntryCount() const { return m_declaredCount; }
    int GetValuesPerEntry() const { return m_valuesPerEntry; }
    int GetComponentKeyType() const { return m_componentKeyType; }
    const std::string& GetFilterFilePath() const { return m_filterPath; }
    const std::optional<HourlyKeyType>& GetSecondKey() const { return m_secondKey; }
    int GetRunScope() const { return m_runScope; }
    const std::vector<std::unique_ptr<CReportDataEntry>>& GetEntries() const { return m_entries; }
    std::vector<std::unique_ptr<CReportDataEntry>>& Entries() { return m_entries; }
    // The query records of the last non-hourly retrieval (for checks).
    const std::vector<MultResultsType>& GetLastQueries() const { return m_lastQueries; }
    int GetLastValueCount() const { return m_lastValueCount; }

private:
    int retrieveRules();

    ReportContext* m_report;
    int m_dataId = -1;
    std::vector<std::unique_ptr<CReportDataEntry>> m_entries;
    std::string m_name;
    int m_dataType = kReportDataTypeUnread;
    int m_declaredCount = 0;
    int m_valuesPerEntry = 0;
    int m_runScope = 1;
    int m_componentKeyType = -1;
    std::string m_filterPath;
    std::optional<HourlyKeyType> m_secondKey;
    std::vector<MultResultsType> m_lastQueries;
    int m_lastValueCount = 0;
};
