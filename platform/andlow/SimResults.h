// Results records of the engine family: named results of a project's runs.
//
// A CZ2RPSimulationResults holds the list of runs it covers and a list of
// components (tables), each a CZ2RPSimComponentResults of named results.
// Every CZ2RPSimResult holds one entry per column (run): numbers, texts, or
// nothing ("undefined"). The post-run analysis, the parametric results and
// the life-cycle cost summary keep their figures in such records; reports
// read them back as ruleset variables: a variable set is a component, a
// variable a result of it.
//
// The records are written to a text file of our own that is read back by
// set and variable name, whatever their order; a file that does not read
// whole is refused whole and leaves the record as it was.
#pragma once

#include <memory>
#include <string>
#include <vector>

// One column's entry of a result.
struct CZ2RPSimEntry
{
    bool defined = false;
    std::vector<float> numbers;
    std::vector<std::string> texts;
    bool operator==(const CZ2RPSimEntry&) const = default;
};

class CZ2RPSimResult
{
public:
    explicit CZ2RPSimResult(std::string name, std::string format = {})
        : m_name(std::move(name)), m_format(std::move(format))
    {
    }

    const std::string& GetName() const { return m_name; }
    const std::string& GetFormat() const { return m_format; }

    // Appends to the entry of a column (created, and the columns before it
    // left undefined, when missing); the entry becomes defined. A column
    // below 0 means the last column, or column 0 when there is none.
    void AddData(float value, int column = -1);
    void AddData(const std::string& text, int column = -1);
    // Replaces a column's entry by one number or one text.
    void SetData(int column, float value);
    void SetData(int column, const std::string& text);
    // Makes sure a column exists (undefined when new).
    void EnsureColumn(int column);

    int GetNumColumns() const { return static_cast<int>(m_entries.size()); }
    // Null when the column does not exist.
    const CZ2RPSimEntry* GetEntry(int column) const;
    const std::vector<CZ2RPSimEntry>& GetEntries() const { return m_entries; }
    std::vector<CZ2RPSimEntry>& Entries() { return m_entries; }

    bool operator==(const CZ2RPSimResult&) const = default;

private:
    CZ2RPSimEntry& column(int column);

    std::string m_name;
    std::string m_format;
    std::vector<CZ2RPSimEntry> m_entries;
};

class CZ2RPSimComponentResults
{
public:
    explicit CZ2RPSimComponentResults(std::string name, int reference = 0)
        : m_name(std::move(name)), m_reference(reference)
    {
    }

    const std::string& GetName() const { return m_name; }
    int GetReference() const { return m_reference; }

    // Appends a result and returns it.
    CZ2RPSimResult& AddResult(std::string name, std::string format = {});
    // The result of that name (exact match first, then without regard to
    // case), or null.
    CZ2RPSimResult* FindResult(const std::string& name);
    const CZ2RPSimResult* FindResult(const std::string& name) const;
    const std::vector<std::unique_ptr<CZ2RPSimResult>>& GetResults() const { return m_results; }

private:
    std::string m_name;
    int m_reference = 0;
    std::vector<std::unique_ptr<CZ2RPSimResult>> m_results;
};

class CZ2RPSimulationResults
{
public:
    CZ2RPSimulationResults() = default;
    CZ2RPSimulationResults(const CZ2RPSimulationResults&) = delete;
    CZ2RPSimulationResults& operator=(const CZ2RPSimulationResults&) = delete;

    // Empties the record: runs and components.
    void Init() { RemoveAll(); }
    void RemoveAll();

    // The first list: the runs the record covers (one column each).
    std::vector<std::string>& Runs() { return m_runs; }
    const std::vector<std::string>& GetRuns() const { return m_runs; }
    int GetNumRuns() const { return static_cast<int>(m_runs.size()); }

    CZ2RPSimComponentResults& AddComponent(std::string name, int reference = 0);
    // The component of that name (exact, then without regard to case), or null.
    CZ2RPSimComponentResults* FindComponent(const std::string& name);
    const CZ2RPSimComponentResults* FindComponent(const std::string& name) const;
    const std::vector<std::unique_ptr<CZ2RPSimComponentResults>>& GetComponents() const { return m_components; }

    // A variable's entry for one column, found by set (component) and name.
    // True when the entry is defined and holds numbers (numeric true) or
    // texts (numeric false); the values or texts are copied out. False when
    // the set, the variable or the column is missing or undefined.
    bool GetRulesetVariableData(int flag, int column, const std::string& name, bool& numeric,
        std::vector<float>& values, std::vector<std::string>& texts, const std::string& set) const;
    // Sets a variable's column to one number or one text, creating the set
    // and the variable when missing.
    void SetRulesetVariable(int flag, int column, const std::string& name, float value, const std::string& set);
    void SetRulesetVariable(
        int flag, int column, const std::string& name, const std::string& text, const std::string& set);

    // Writes the record (atomically). False with the reason in error.
    bool WriteRulesetVariables(const std::string& path, std::string* error = nullptr) const;
    // Reads a record written by WriteRulesetVariables in place of this one.
    // False with the reason (file and line) in error when the file cannot be
    // read whole; the record then stays as it was.
    bool ReadRulesetVariables(const std::string& path, std::string* error = nullptr);

    // The record as text and back (what the file holds).
    std::string ToText() const;
    bool FromText(const std::string& text, const std::string& fileName, std::string* error);

private:
    // The variable of the set, both made when missing.
    CZ2RPSimResult& ResultFor(const std::string& name, const std::string& set);

    std::vector<std::string> m_runs;
    std::vector<std::unique_ptr<CZ2RPSimComponentResults>> m_components;
};
