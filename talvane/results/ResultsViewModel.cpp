/*
 * Holds the decisions behind the results view: which built-in report is active, which runs fill
 * it, which page and zoom are shown, and what message stands in for a report that cannot be
 * filled. Definitions are read first, then a report and runs are chosen, and PrepareActiveReport
 * loads the figures on demand. The dataLoaded flag of each report links these steps: SwitchRuns
 * clears it on every report and PrepareActiveReport sets it at the end of a load, so going back to
 * a filled report costs no second load.
 */
#include "talvane/results/ResultsViewModel.h"

#include "common/TextFunctions.h"
#include "tallex/Tallex.h"
#include "talvane/results/ReportCharts.h"
#include "talvane/results/ResultsRuns.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>

const std::array<BuiltInReport, kBuiltInReportCount>& BuiltInReports()
{
    // The order matters: UnavailableText and PrepareActiveReport pick reports by their index here,
    // and SwitchReport takes index + 1. An entry inserted in the middle would send later reports
    // to the wrong fill routine. The names also form the folder a definition is read from, so
    // renaming one means renaming its folder.
    static const std::array<BuiltInReport, kBuiltInReportCount> reports = {{
        {"Monthly Energy Consumption by Enduse", kSingleRunReports, 1, false},
        {"Annual Energy Consumption by Enduse", kSingleRunReports, 1, false},
        {"Monthly Utility Bills - All Rates", kSingleRunReports, 1, false},
        {"Monthly Peak Demand by Enduse", kSingleRunReports, 1, false},
        {"Monthly Total Energy Consumption", kComparisonReports, 5, true},
        {"Annual Utility Bills by Rate", kComparisonReports, 10, true},
        {"Annual Peak Demand by Enduse", kSingleRunReports, 1, false},
        {"Monthly Utility Bills", kComparisonReports, 5, false},
        {"Annual Energy by Enduse", kComparisonReports, 5, false},
        {"Annual Electric Use by Run and Enduse", kComparisonReports, 10, true},
        {"Monthly Electric Peak Day Load Profiles", kSingleRunReports, 1, false},
        {"Annual Building Summary", kParametricReports, 1, false},
        {"Restaurant Analysis Report", kAnalysisReports, 1, false},
        {"Annual Enduse Summary", kParametricReports, 1, false},
        {"Greenhouse Gases", kComparisonReports, 5, true},
        {"Life-Cycle Costs Summary", kComparisonReports, 11, false},
        {"Life-Cycle Savings Graph", kComparisonReports, 11, false},
    }};
    return reports;
}

const char* CategoryFolder(int category)
{
    // The trailing slash is needed because LoadReportDefinitions joins root, category folder and
    // report name as plain text. The default branch serves kAnalysisReports as well as an unknown
    // category.
    switch (category) {
    case kSingleRunReports:
        return "Single-Run Reports/";
    case kComparisonReports:
        return "Comparison Reports/";
    case kParametricReports:
        return "Parametric Run Reports/";
    default:
        return "Analysis Reports/";
    }
}

namespace {
// In percent and ascending: zooming in takes the first level above the current one, zooming out
// walks back from index 3. A new level must keep the order, and that start index must follow.
constexpr int kZoomLevels[] = {75, 100, 125, 150};
}

std::string ParametricResultsPath(const CQVResultsEntry& entry)
{
    // The last three characters are cut without being looked at, so the list path must end in a
    // three-letter extension: "Tower.qvh" becomes "Tower.prr".
    const std::string list = entry.m_owner ? entry.m_owner->m_listPath : std::string();
    if (list.size() < 3)
        return {};
    return list.substr(0, list.size() - 3) + "prr";
}

int ParametricCaseRoom(CQV2Report& report)
{
    int room = 0;
    for (const auto& page : report.pages)
        for (const auto& object : page->GetObjects())
            if (object->GetObjectType() == kReportObjectTable) {
                auto& table = static_cast<CReportTable&>(*object);
                for (const ReportTableData& binding : table.Bindings())
                    if (binding.direction == 1 && binding.entry &&
                        talvane::common::EqualsNoCase(binding.entry->scope, "RUNS")) {
                        // A table of 14 columns whose binding starts at column 2 has 12 cells;
                        // another with 10 brings the room down to 10, because a case must fit in
                        // every such row. Zero means that no such row has been met so far.
                        const int cells = table.GetColumns() - binding.column;
                        room = room == 0 ? cells : std::min(room, cells);
                    }
            }
    return room;
}

std::string CResultsViewModel::LoadParametricRunResults()
{
    // Slot 0 alone names the project. An empty return means m_parametric holds a series with its
    // ParametricRunData component; each failure leaves it emptied and returns the text to show.
    const CQVResultsEntry* run = m_slots[0].entry;
    const std::string path = run ? ParametricResultsPath(*run) : std::string();
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        m_parametric.RemoveAll();
        return kParametricResultsNotFoundText;
    }
    std::string error;
    if (!m_parametric.ReadRulesetVariables(path, &error)) {
        // Nothing of an earlier project's series may stand in for this one.
        m_parametric.RemoveAll();
        return std::string(kParametricResultsNotFoundText) + "\n" + error;
    }
    // A file can be read well and still lack the component that PrepareActiveReport names as the
    // rules source, so this counts as not found too.
    if (!m_parametric.FindComponent("ParametricRunData")) {
        m_parametric.RemoveAll();
        return std::string(kParametricResultsNotFoundText) + "\n\"" + path + "\" holds no parametric results table.";
    }
    return {};
}

float ZoomInFactor(float zoom)
{
    // The small addition keeps a factor a hair under a level on that level: 74.99999 would
    // otherwise be cut to 74, and zooming in would give 75 again. From 1.10 the result is 1.25;
    // from 1.50 upward it is 1.50.
    const int percent = int(std::floor(zoom * 100.0f + 1e-4f));
    for (int level : kZoomLevels)
        if (level > percent)
            return level * 0.01f;
    return 1.5f;
}

float ZoomOutFactor(float zoom)
{
    // The strict comparison makes 1.00 go to 0.75 and not stay where it is, while 1.10 goes to
    // 1.00. At or below the lowest level the answer is 0.75.
    const int percent = int(std::floor(zoom * 100.0f + 1e-4f));
    for (int i = 3; i >= 0; --i)
        if (kZoomLevels[i] < percent)
            return kZoomLevels[i] * 0.01f;
    return 0.75f;
}

CResultsViewModel::CResultsViewModel()
{
    // Files cut short or of another run are not read: they would show another
    // run's figures, or a year with holes, as if whole.
    loadKeyObjects = [](const std::string& base) {
        // The check comes first, so TLX_LoadNHKData is not called for a rejected run; -1 leads
        // into the "< 0" branches of PrepareActiveReport.
        return CheckRunResultFiles(base).empty() ? TLX_LoadNHKData(base.c_str()) : -1;
    };
    // Both functions are public members and can be replaced. PrepareActiveReport accepts an empty
    // checkRunFiles but calls loadKeyObjects without a test, so that one must stay set.
    checkRunFiles = CheckRunResultFiles;
}

void CResultsViewModel::LoadReportDefinitions(const std::string& reportsFolder, int printMargin)
{
    std::string root = reportsFolder;
    if (!root.empty() && root.back() != '/')
        root += '/';
    for (int i = 0; i < kBuiltInReportCount; ++i) {
        const BuiltInReport& info = BuiltInReports()[std::size_t(i)];
        auto report = std::make_unique<CQV2Report>(printMargin);
        report->folder = root + CategoryFolder(info.category) + info.name + "/";
        const std::string path = report->folder + "Report.txt";
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec))
            report->ReadDefinitions(path);
        // Set after the file is read, so the built-in name stands whatever ReadDefinitions left
        // there.
        report->reportName = info.name;
        report->currentPageNumber = 0;
        report->currentPageIndex = 0;
        if (!report->pages.empty())
            report->pages[0]->componentIndex = 0;
        // A report is stored even without a file, which keeps the indexes in step with
        // BuiltInReports. The assignment destroys a report loaded earlier, so pointers got from
        // Report do not survive a second call.
        m_reports[std::size_t(i)] = std::move(report);
    }
}

CQV2Report* CResultsViewModel::Report(int index) const
{
    // m_active is -1 until the first switch, and this test turns it into a null ActiveReport. Null
    // also comes back before LoadReportDefinitions has filled the array.
    if (index < 0 || index >= kBuiltInReportCount)
        return nullptr;
    return m_reports[std::size_t(index)].get();
}

int CResultsViewModel::MaxRuns() const
{
    return m_active >= 0 && m_active < kBuiltInReportCount ? BuiltInReports()[std::size_t(m_active)].maxRuns : 0;
}

bool CResultsViewModel::SwitchReport(int id)
{
    if (id <= 0 || id > kBuiltInReportCount || id - 1 == m_active)
        return false;
    // Only the index changes: the figures wait for PrepareActiveReport, and the report opens on
    // the page where it was left unless new runs have reset it.
    m_active = id - 1;
    return true;
}

bool CResultsViewModel::SwitchRuns(const std::vector<CQVResultsEntry*>& selected)
{
    if (!ActiveReport())
        return false;
    // An empty selection does not stop here; it goes on to clear the slots.
    if (MaxRuns() <= 1 && !selected.empty() && m_slots[0].entry == selected[0])
        return false;
    for (int i = 0; i < kRunSlotCount; ++i) {
        ResultsRunSlot& slot = m_slots[std::size_t(i)];
        // Clearing first means a shorter selection leaves no earlier run behind. The slots keep
        // plain pointers that PrepareActiveReport reads later, so the entries must outlive their
        // stay here. Runs beyond the 20 slots are ignored.
        slot = ResultsRunSlot{};
        if (std::size_t(i) < selected.size() && selected[std::size_t(i)]) {
            slot.entry = selected[std::size_t(i)];
            slot.basePath = RunBasePath(*slot.entry);
        }
    }
    for (const auto& report : m_reports)
        if (report) {
            // Every report is marked, not just the active one, because any of them could otherwise
            // show the former runs' figures when it is switched to.
            report->dataLoaded = false;
            report->currentPageNumber = 0;
            report->currentPageIndex = 0;
            if (!report->pages.empty())
                report->pages[0]->componentIndex = 0;
        }
    return true;
}

bool CResultsViewModel::CanNextPage() const
{
    const CQV2Report* r = ActiveReport();
    // Page numbers start at 0: with 3 pages the last is number 2, so the command is open on 0 and
    // 1.
    return r && r->currentPageNumber < r->GetPageCount() - 1;
}

bool CResultsViewModel::CanPreviousPage() const
{
    const CQV2Report* r = ActiveReport();
    return r && r->currentPageNumber > 0;
}

bool CResultsViewModel::NextPage()
{
    if (!CanNextPage())
        return false;
    ActiveReport()->SetCurrentPageNumber(ActiveReport()->currentPageNumber + 1);
    return true;
}

bool CResultsViewModel::PreviousPage()
{
    if (!CanPreviousPage())
        return false;
    ActiveReport()->SetCurrentPageNumber(ActiveReport()->currentPageNumber - 1);
    return true;
}

bool CResultsViewModel::PrintAll(const std::function<void(CQV2Report&, int)>& printPage)
{
    CQV2Report* r = ActiveReport();
    if (!r || !r->loaded)
        return false;
    // The loop moves the report's own current page and the model's zoom, so both are kept here and
    // put back after the last page. No figures are loaded: PrepareActiveReport has to run
    // beforehand or inside printPage.
    const int shown = r->currentPageNumber;
    const float savedZoom = zoom;
    zoom = 1.0f;
    const int count = r->GetPageCount();
    for (int page = 0; page < count; ++page) {
        r->SetCurrentPageNumber(page);
        printPage(*r, page);
    }
    r->SetCurrentPageNumber(shown);
    zoom = savedZoom;
    return true;
}

std::string CResultsViewModel::UnavailableText() const
{
    // Indexes 15 and 16 are the two life-cycle entries of the built-in table. PrepareActiveReport
    // only asks whether this text is empty and returns its own, more general one.
    if (m_active < 15 || m_active >= kBuiltInReportCount)
        return {};
    return std::string(BuiltInReports()[std::size_t(m_active)].name) +
        ": life-cycle cost results are not available.\nThe life-cycle cost calculation is not built yet, so this "
        "report has nothing to show.";
}

std::string CResultsViewModel::PrepareActiveReport(const std::string& catalogueFolder)
{
    CQV2Report* r = ActiveReport();
    if (!r)
        return {};
    if (!UnavailableText().empty())
        return kLifeCycleUnavailableText;
    if (!r->loaded)
        return r->loadError.empty() ? kReportNotLoadedText : r->loadError;
    // A parametric report without a run gets a message, while the other reports fall through to
    // the next test and return empty.
    if (!r->dataLoaded && !m_slots[0].entry && BuiltInReports()[std::size_t(m_active)].category == kParametricReports)
        return kParametricResultsNotFoundText;
    if (r->dataLoaded || !m_slots[0].entry)
        return {};
    // Without the catalogue no result can be read: said, never an empty form.
    if (!catalogueFolder.empty() && TLX_LoadNHRList(catalogueFolder.c_str()) < 0)
        return "The results catalogue \"" + catalogueFolder +
            "NHRList.txt\" could not be read: the report cannot be filled.";
    const BuiltInReport& info = BuiltInReports()[std::size_t(m_active)];
    int result = 0;
    // Reset only after the catalogue test, so a failure there leaves the report as it was.
    r->ResetData();
    m_runLabels.clear();
    if (info.category == kParametricReports) {
        // The whole series of the selected run's project, from its results
        // file: the report's ruleset variables give one column per case.
        const ResultsRunSlot& slot = m_slots[0];
        r->projectName = slot.entry->m_owner ? slot.entry->m_owner->m_projectName : std::string();
        r->resultBaseName = slot.entry->m_fileName;
        r->runTime = slot.entry->m_runTime;
        if (std::string why = LoadParametricRunResults(); !why.empty()) {
            // The rows read "#Undef": nothing of another series stays shown.
            r->SetRulesSource(nullptr, {});
            r->LoadData(catalogueFolder, slot.basePath, 0);
            return why;
        }
        r->SetRulesSource(&m_parametric, "ParametricRunData");
        r->LoadData(catalogueFolder, slot.basePath, 0);
        // A variable the file lacks shows "#Undef" in its cells: the report
        // still shows what the file holds.
        r->dataLoaded = true;
        // dataLoaded is already set, so this notice comes once per load and the next call returns
        // empty. With room for 12 and a series of 15, it says that the cases after the first 12
        // are not shown.
        const int room = ParametricCaseRoom(*r);
        const int cases = m_parametric.GetNumRuns();
        if (room > 0 && cases > room)
            return "The report has room for " + std::to_string(room) + " cases of the series; the series holds " +
                std::to_string(cases) + ": the cases after the first " + std::to_string(room) +
                " are not shown (the project's \" - Parms.csv\" file lists them all).";
        return {};
    }
    if (info.maxRuns <= 1) {
        const ResultsRunSlot& slot = m_slots[0];
        r->projectName = slot.entry->m_owner ? slot.entry->m_owner->m_projectName : std::string();
        r->resultBaseName = slot.entry->m_fileName;
        r->runTime = slot.entry->m_runTime;
        if (loadKeyObjects(slot.basePath) < 0) {
            if (const std::string why = checkRunFiles ? checkRunFiles(slot.basePath) : std::string(); !why.empty())
                return "Results not available for the run \"" + slot.entry->m_runName + "\":\n" + why;
        } else {
            // A negative result is held for the test at the end. In the old definitions one
            // routine serves two reports, and its flag is true for peak demand: indexes 0 and 3
            // are the monthly pair, 1 and 6 the annual one.
            result = r->LoadData(catalogueFolder, slot.basePath, 0);
            // The oldest reports are filled here rather than from data items.
            if (r->fileVersion < 3 && (m_active == 0 || m_active == 3))
                FillMonthlyEnduseCharts(*r, m_active == 3, catalogueFolder, slot.basePath);
            if (r->fileVersion < 3 && m_active == 2)
                FillMonthlyBillsAllRates(*r, catalogueFolder, slot.basePath);
            if (r->fileVersion < 3 && (m_active == 1 || m_active == 6))
                FillAnnualEnduseCharts(*r, m_active == 6, catalogueFolder, slot.basePath);
        }
    } else {
        int number = 0;
        std::vector<std::string> bases;
        for (int i = 0; i < info.maxRuns && i < kRunSlotCount; ++i) {
            const ResultsRunSlot& slot = m_slots[std::size_t(i)];
            // A skipped run takes no number: if slot 1 of slots 0 to 2 does not load, slot 2
            // becomes run 2 at data position 1. This keeps m_runLabels and bases in step, which
            // matters because the fill routines below receive them side by side.
            if (!slot.entry || slot.basePath.empty() || loadKeyObjects(slot.basePath) < 0)
                continue;
            char when[32];
            const std::time_t t = slot.entry->m_runTime;
            std::tm tm{};
            localtime_r(&t, &tm);
            std::strftime(when, sizeof when, "%m/%d/%y @ %H:%M", &tm);
            ++number;
            m_runLabels.push_back((info.numberedRunLabels ? std::to_string(number) + ".  " : std::string()) +
                slot.entry->m_fileName + "  (" + when + ")");
            const int loaded = r->LoadData(catalogueFolder, slot.basePath, number - 1);
            // One failure is remembered even when later runs load, so the closing message still
            // appears.
            if (loaded < 0)
                result = loaded;
            bases.push_back(slot.basePath);
        }
        if (r->fileVersion < 3 && m_active == 4)
            FillMonthlyTotalsByRun(*r, catalogueFolder, bases, m_runLabels);
        if (r->fileVersion < 3 && m_active == 9)
            FillAnnualElectricByRun(*r, catalogueFolder, bases, m_runLabels);
        if (r->fileVersion < 3 && m_active == 5)
            FillAnnualBillsByRate(*r, catalogueFolder, bases, m_runLabels);
        if (r->fileVersion < 3 && m_active == 7)
            FillMonthlyBillsByRun(*r, catalogueFolder, bases, m_runLabels);
        if (r->fileVersion < 3 && m_active == 8)
            FillAnnualEnergyByRun(*r, catalogueFolder, bases, m_runLabels);
    }
    // Leaving here keeps dataLoaded false, so the next call loads again and repeats the message
    // while the trouble lasts.
    if (result < 0)
        return "Unable to load all of the requested results data.  Some report data may be set to zero.";
    r->dataLoaded = true;
    return {};
}
