// What the results view decides without drawing: the built-in report set,
// which report is active, zoom levels, paging, the page commands' states,
// printing every page and returning to the page shown, and the switches of
// report and run.
#pragma once

#include "platform/andlow/SimResults.h"
#include "talvane/results/ReportDocument.h"
#include "talvane/runs/ResultsList.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum ResultsCategory : int {
    kSingleRunReports = 0,
    kComparisonReports = 1,
    kParametricReports = 2,
    kAnalysisReports = 3
};

struct BuiltInReport
{
    const char* name;
    int category;
    int maxRuns;
    bool numberedRunLabels;
};

inline constexpr int kBuiltInReportCount = 17;
inline constexpr int kRunSlotCount = 20;
const std::array<BuiltInReport, kBuiltInReportCount>& BuiltInReports();
// "Single-Run Reports/" and so on.
const char* CategoryFolder(int category);

inline constexpr const char* kLifeCycleUnavailableText =
    "Unable to generate LCC results.\nThe life-cycle cost calculation is not built yet: the life-cycle cost "
    "reports cannot be filled.";

inline constexpr const char* kParametricResultsNotFoundText = "Parametric Run Results not found.";

// The project's parametric results file of a run's list: the list's path
// with "qvh" replaced by "prr"; empty without a list.
std::string ParametricResultsPath(const CQVResultsEntry& entry);

// How many cases of a series the report's tables show across: the fewest
// cells a row of ruleset variables by run has (0: none).
int ParametricCaseRoom(CQV2Report& report);

inline constexpr const char* kReportNotLoadedText =
    "Currently selected report was not loaded correctly.\nUnable to view report.";

// The zoom that Zoom In and Zoom Out give from a zoom factor (1.0 = 100 %).
float ZoomInFactor(float zoom);
float ZoomOutFactor(float zoom);

struct ResultsRunSlot
{
    CQVResultsEntry* entry = nullptr;
    std::string basePath; // the list's folder + the run's file base name
};

class CResultsViewModel
{
public:
    CResultsViewModel();

    // Reads every report's definition from reportsFolder/<category>/<name>/
    // "Report.txt". A missing or faulty file leaves that report unloaded.
    void LoadReportDefinitions(const std::string& reportsFolder, int printMargin = 720);

    CQV2Report* Report(int index) const;
    CQV2Report* ActiveReport() const { return Report(m_active); }
    int ActiveIndex() const { return m_active; }
    int MaxRuns() const;

    // Switches to report id (1-based); false (nothing done) for id 0, ids
    // beyond the set and the active report.
    bool SwitchReport(int id);
    // Takes the selected runs into the slots; false (nothing done) when the
    // report is single-run and slot 0 already holds the first selected run.
    bool SwitchRuns(const std::vector<CQVResultsEntry*>& selected);
    const std::array<ResultsRunSlot, kRunSlotCount>& Slots() const { return m_slots; }

    // Zoom and paging commands and their states.
    float zoom = 1.0f;
    void ZoomIn() { zoom = ZoomInFactor(zoom); }
    void ZoomOut() { zoom = ZoomOutFactor(zoom); }
    bool CanZoomIn() const { return zoom < 1.5f; }
    bool CanZoomOut() const { return zoom > 0.75f; }
    bool CanNextPage() const;
    bool CanPreviousPage() const;
    bool NextPage();
    bool PreviousPage();

    // Prints every page of the active report: each page is made current and
    // handed to printPage at zoom 1.0; then the page and zoom shown before
    // come back. False (nothing printed) without an active, loaded report.
    bool PrintAll(const std::function<void(CQV2Report&, int page)>& printPage);

    // Loads the active report's data for the runs in the slots when not yet
    // loaded; run labels for multi-run reports. The message to show, or
    // empty.
    std::string PrepareActiveReport(const std::string& catalogueFolder);
    const std::vector<std::string>& RunLabels() const { return m_runLabels; }
    // What the active report cannot show and why, for the sheet: the
    // life-cycle cost reports, whose calculation is not built; else empty.
    std::string UnavailableText() const;

    // Key-object files of runs: loads the run's, >= 0 when it loads (and
    // its result files are whole and its own).
    std::function<int(const std::string& basePath)> loadKeyObjects;
    // Why a run's result files cannot be shown (cut short, of another run),
    // or empty when they can: said for a single-run report.
    std::function<std::string(const std::string& basePath)> checkRunFiles;

    // The parametric results of the project of the run in slot 0, read from
    // its ".prr" file for the parametric reports: one column per case of the
    // series. Empty ("Parametric Run Results not found.", with the reason
    // when the file is there but cannot be read) without a run or a file.
    std::string LoadParametricRunResults();
    const CZ2RPSimulationResults& ParametricResults() const { return m_parametric; }

private:
    std::array<std::unique_ptr<CQV2Report>, kBuiltInReportCount> m_reports;
    std::array<ResultsRunSlot, kRunSlotCount> m_slots;
    std::vector<std::string> m_runLabels;
    CZ2RPSimulationResults m_parametric;
    int m_active = -1;
};
