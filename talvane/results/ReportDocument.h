// CQV2Report, the report document: reads one report definition file, owns
// every object it describes (headers, footers, pages with their charts and
// tables, chart groups, data groups, colours, logos) and answers the
// results view's queries to prepare and lay out pages and to load the
// report's data for a run.
//
// Plain C++: drawing and printing live in ReportPainter.
#pragma once

#include "talvane/results/ReportContext.h"
#include "talvane/results/ReportData.h"
#include "talvane/results/ReportObjects.h"
#include "talvane/results/ReportTable.h"

#include <ctime>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

class CZ2RPSimulationResults;

// The page frame the view supplies (twips, y upwards): screen offsets of the
// page (screen only), the page's top line, the body height, the printable
// rectangle and the zoom factor.
struct ReportFrame
{
    int x0 = 0;
    int y0 = 0;
    int top = 0; // T
    int bodyHeight = 0; // Hb
    int left = 0; // L
    int printTop = 0; // P
    int right = 0; // R
    int bottom = 0; // Bm
    float zoom = 1.0f;
};

// A logo in a page corner.
struct ReportLogo
{
    bool loaded = false;
    std::string path;
    int pixelWidth = 0;
    int pixelHeight = 0;
    float scale = 0.0f;
    int height = 0; // nominal height, twips
    int width = 0; // scaled width, twips
    int screenX = 0;
    int screenY = 0;
    int printX = 0;
    int printY = 0;
};

enum ReportLogoCorner : int { kLogoTopLeft = 0, kLogoTopRight = 1, kLogoBottomLeft = 2, kLogoBottomRight = 3 };

class CQV2Report : public ReportContext
{
public:
    explicit CQV2Report(int printMargin = 0);
    ~CQV2Report();
    CQV2Report(const CQV2Report&) = delete;
    CQV2Report& operator=(const CQV2Report&) = delete;

    // Reads the definition file; 1 after "REPORT_END", else 0 with the error
    // text set. Sets the loaded flag to the result.
    int ReadDefinitions(const std::string& path);

    // Evaluates every header and footer text.
    int UpdateHeadersAndFooters();
    // Evaluates headers and footers, prepares the current page and loads and
    // places the logos (from logoFolder). 1 when all succeeded.
    int PreparePage(bool printing, const std::string& logoFolder);

    // How far the rules and texts of the top (or bottom) pair of logos stay
    // from the printable edges: a logo's scaled width + 180 twips, when
    // present. Left first.
    std::pair<int, int> LogoIndents(bool bottomPair) const;

    int GetPageCount() const;
    int GetPageIndex(int pageNumber) const;
    int GetComponentIndex(int pageNumber) const;
    // Makes page number n current: page index and component index.
    void SetCurrentPageNumber(int pageNumber);
    CReportPage* GetCurrentPage() const;

    void ResetData();
    // Loads every data group for one run; 0, or the last negative result.
    int LoadData(const std::string& catalogueFolder, const std::string& base, int runIndex);

    CReportChartGroup* FindChartGroup(int chartId) const override;
    CReportChart* FindChart(int chartId) const override;
    CReportDataEntry* FindDataEntry(
        int dataId, int entryIndex, const std::string& key1, const std::string& key2) const override;
    const CReportData* FindDataGroup(int dataId) const override;

    // The colour at a table index, or null when the index names none.
    const ReportColor* GetColor(int index) const override;
    // Records a fault of one object of the definition file (the object is
    // left out): shown at once and kept for GetWarnings.
    void Warn(const CQVTextFile& file, const std::string& object, const std::string& what) override;
    bool FirstFormatWarning(const std::string& path) override { return formatWarnings.insert(path).second; }
    const std::vector<std::string>& GetWarnings() const { return m_warnings; }

    // Where the ruleset variables of RULES groups come from: a results
    // record and its variable set. Without one, RULES entries read "#Undef".
    void SetRulesSource(const CZ2RPSimulationResults* record, std::string variableSet)
    {
        m_rulesRecord = record;
        m_rulesSet = std::move(variableSet);
    }
    const CZ2RPSimulationResults* GetRulesRecord() const override { return m_rulesRecord; }
    const std::string& GetRulesSet() const override { return m_rulesSet; }

    // Checks the result ids of data items against the catalogue in this
    // folder while reading (none when empty).
    void SetCatalogueFolder(std::string folder) { m_catalogueFolder = std::move(folder); }
    const std::string& GetCatalogueFolder() const override { return m_catalogueFolder; }

    // What the report's parts read of it (the fields below).
    const std::string& DefinitionFolder() const override { return folder; }
    int CurrentPageNumber() const override { return currentPageNumber; }
    std::time_t RunTime() const override { return runTime; }
    const std::string& ProjectName() const override { return projectName; }
    const std::string& ResultBaseName() const override { return resultBaseName; }
    const std::string& ReportName() const override { return reportName; }
    const std::string& ProgramVersionText() const override { return programVersionText; }
    int MultiRun() const override { return multiRun; }
    int RunsLoaded() const override { return runsLoaded; }

    std::vector<std::unique_ptr<CReportHeaderFooter>> headers;
    std::vector<std::unique_ptr<CReportHeaderFooter>> footers;
    std::vector<std::unique_ptr<CReportChartGroup>> chartGroups;
    std::vector<std::unique_ptr<CReportData>> dataGroups;
    std::vector<std::unique_ptr<CReportPage>> pages;
    ReportLogo logos[4];
    int horizontalMargin = 0;
    int verticalMargin = 0;
    ReportFrame frame;
    bool portrait = true;
    bool dataLoaded = false;
    std::string projectName;
    std::string resultBaseName;
    std::time_t runTime = 0; // 0: no run selected
    std::string reportName;
    std::string folder; // ends in a path separator
    std::string programVersionText;
    std::vector<ReportColor> colors;
    int loaded = 0;
    int currentPageNumber = 0;
    int currentPageIndex = 0;
    int fileVersion = 1;
    int multiRun = 0;
    int runsLoaded = 0; // runs whose data are loaded since ResetData
    int runLabelChartIndex = -1;
    std::string loadError;
    std::set<std::string> formatWarnings; // chart format files already reported

private:
    void placeLogo(int corner);

    std::vector<std::string> m_warnings;
    const CZ2RPSimulationResults* m_rulesRecord = nullptr;
    std::string m_rulesSet;
    std::string m_catalogueFolder;
};
