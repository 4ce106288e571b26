// The runs the results view compares: every runs-with-results list found
// under the projects folder (and the current project's own folder), the
// selection numbers of their runs, and the selected-runs array handed to the
// view.
#pragma once

#include "talvane/runs/ResultsList.h"

#include <memory>
#include <string>
#include <vector>

// Whether a run's result files can be shown: its key-object file (".NHK")
// complete, every report file (".lrp", ".srp", ".erp") there made of whole
// records ending in an end record, and every component the systems and
// economics reports name listed in the key-object file (a key-object file of
// another run lacks them). Empty when they can be shown, else why not,
// naming the file.
std::string CheckRunResultFiles(const std::string& basePath);

// The result base path of a run: its list's folder and its file base name.
std::string RunBasePath(const CQVResultsEntry& entry);

class CQVResultsTreeData
{
public:
    // Finds every list: the current project's folder first when it lies
    // outside the projects folder, then the projects folder and all its
    // subfolders. Absolute paths throughout; the current folder is never
    // changed. True when a subfolder was entered or a list was found.
    bool Build(const std::string& projectsFolder, const std::string& currentProjectPath);
    void Empty() { m_lists.clear(); }

    // Numbers the runs of the current list by recency (runs made within
    // maxDeltaSeconds of the next newer one form the latest batch; 0 or less
    // takes all), or of the first other list with runs when the current one
    // numbers none.
    void AssignSelectionNumbers(const std::string& currentListPath, int maxDeltaSeconds);
    // Checks or unchecks a run: displayed is the number its box shows (0 for
    // an unchecked box).
    void ToggleSelection(CQVResultsEntry& entry, int displayed, int maxRuns);
    // The runs numbered 1 .. min(maxRuns, selected count), by number.
    std::vector<CQVResultsEntry*> FillSelectedRuns(int maxRuns) const;
    // The state image of a run: none (-1) for single-run reports; else
    // number + 1 while within the maximum, else 1 (an unchecked box).
    static int StateImage(const CQVResultsEntry& entry, int maxRuns);

    const std::vector<std::unique_ptr<CQVResultsArray>>& Lists() const { return m_lists; }
    std::vector<std::unique_ptr<CQVResultsArray>>& Lists() { return m_lists; }
    int SelectedCount() const { return m_selected; }
    // Errors met while walking folders (each ends the walk of its folder).
    const std::vector<std::string>& WalkErrors() const { return m_walkErrors; }

private:
    void scan(const std::string& folder);
    void walk(const std::string& folder, bool& entered);
    void numberByRecency(CQVResultsArray& list, int maxDeltaSeconds);

    std::vector<std::unique_ptr<CQVResultsArray>> m_lists;
    int m_selected = 0;
    std::vector<std::string> m_walkErrors;
};
