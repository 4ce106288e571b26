// The runs-with-results list of a project: a small text file beside the
// project file (its base name, ".qvh") naming the runs whose result files
// exist, newest first. A run stays listed only while files of its results
// exist.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CQVResultsArray;

// One run with results.
class CQVResultsEntry
{
public:
    CQVResultsEntry() = default;
    CQVResultsEntry(
        std::string runName, std::string fileName, std::int32_t runTime, CQVResultsArray* owner, int selection = 0)
        : m_runName(std::move(runName)), m_fileName(std::move(fileName)), m_runTime(runTime), m_selection(selection),
          m_owner(owner)
    {
    }

    std::string m_runName; // key of the replace rule
    std::string m_fileName; // base name of the run's result files
    std::int32_t m_runTime = 0; // seconds since 1970
    int m_selection = 0; // order of selection in the runs tree; not stored
    CQVResultsArray* m_owner = nullptr; // not owning
};

// One list file.
class CQVResultsArray
{
public:
    explicit CQVResultsArray(std::string listPath = {}, std::string projectName = {})
        : m_listPath(std::move(listPath)), m_projectName(std::move(projectName))
    {
    }

    // Reads the list, dropping the entry named runToDrop (exact name) and
    // every entry whose result files are all gone: true when the file was
    // read to its end marker (the entries read before a failure stay).
    bool Read(const std::string& runToDrop = {});
    // Writes the list (in place only when the whole file is written).
    bool Write();
    // The first entry whose file base name matches, without regard to case.
    CQVResultsEntry* FindByFileName(const std::string& fileName);

    std::string m_listPath;
    std::string m_projectName;
    std::vector<std::unique_ptr<CQVResultsEntry>> m_entries; // newest first
};

// The list file of a project: the project path up to its last "." + ".qvh".
std::string ResultsListPath(const std::string& projectPath);
// Puts a run at the front of the project's list (replacing an entry of the
// same run name): true when the list was written. A list that cannot be read
// to its end is left untouched.
bool AddRunToResultsList(const std::string& projectPath, const std::string& projectName, const std::string& runName,
    const std::string& fileName, std::int32_t runTime);
// The number of runs with results (0 without a list).
int GetNumRunsWithResults(const std::string& projectPath, const std::string& projectName);
