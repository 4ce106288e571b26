#include "ResultsRuns.h"

#include "common/TextFunctions.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool HasListExtension(const fs::path& p) { return talvane::common::EqualsNoCase(p.extension().string(), ".qvh"); }

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

} // namespace

void CQVResultsTreeData::scan(const std::string& folder)
{
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && HasListExtension(it->path()))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        auto list = std::make_unique<CQVResultsArray>(file.string());
        if (list->Read())
            m_lists.push_back(std::move(list));
    }
}

void CQVResultsTreeData::walk(const std::string& folder, bool& entered)
{
    std::error_code ec;
    std::vector<fs::path> subfolders;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            subfolders.push_back(it->path());
    if (ec) {
        m_walkErrors.push_back("Unexpected error Reading Project Data");
        return;
    }
    std::sort(subfolders.begin(), subfolders.end());
    for (const fs::path& sub : subfolders) {
        entered = true;
        scan(sub.string());
        walk(sub.string(), entered);
    }
}

bool CQVResultsTreeData::Build(const std::string& projectsFolder, const std::string& currentProjectPath)
{
    Empty();
    m_selected = 0;
    m_walkErrors.clear();
    std::string base = projectsFolder;
    while (base.size() > 1 && (base.back() == '/' || base.back() == '\\'))
        base.pop_back();
    const std::size_t before = m_lists.size();
    if (!currentProjectPath.empty() && currentProjectPath.size() > base.size() &&
        Lower(currentProjectPath).rfind(Lower(base), 0) != 0) {
        const fs::path folder = fs::path(currentProjectPath).parent_path();
        if (!folder.empty())
            scan(folder.string());
    }
    bool entered = false;
    scan(base);
    walk(base, entered);
    return entered || m_lists.size() > before;
}

void CQVResultsTreeData::numberByRecency(CQVResultsArray& list, int maxDeltaSeconds)
{
    const auto& entries = list.m_entries;
    std::size_t n = entries.empty() ? 0 : 1;
    while (n < entries.size() &&
        (maxDeltaSeconds <= 0 || entries[n - 1]->m_runTime - entries[n]->m_runTime <= maxDeltaSeconds))
        ++n;
    m_selected = int(n);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i]->m_selection = i < n ? int(n - i) : 0;
}

void CQVResultsTreeData::AssignSelectionNumbers(const std::string& currentListPath, int maxDeltaSeconds)
{
    m_selected = 0;
    CQVResultsArray* fallback = nullptr;
    bool numbered = false;
    for (const auto& list : m_lists) {
        if (talvane::common::EqualsNoCase(list->m_listPath, currentListPath)) {
            numberByRecency(*list, maxDeltaSeconds);
            numbered = numbered || m_selected > 0;
        } else {
            for (const auto& e : list->m_entries)
                e->m_selection = 0;
            if (!fallback && !list->m_entries.empty())
                fallback = list.get();
        }
    }
    if (!numbered && fallback)
        numberByRecency(*fallback, maxDeltaSeconds);
}

void CQVResultsTreeData::ToggleSelection(CQVResultsEntry& entry, int displayed, int maxRuns)
{
    const auto each = [this](auto f) {
        for (const auto& list : m_lists)
            for (const auto& e : list->m_entries)
                f(*e);
    };
    if (displayed > 0) {
        const int number = entry.m_selection;
        each([&](CQVResultsEntry& e) {
            if (e.m_selection > maxRuns)
                e.m_selection = 0;
            else if (e.m_selection > number)
                --e.m_selection;
        });
        m_selected = std::max(0, std::min(m_selected, maxRuns) - 1);
        entry.m_selection = 0;
    } else if (entry.m_selection == 0) {
        each([](CQVResultsEntry& e) {
            if (e.m_selection > 0)
                ++e.m_selection;
        });
        ++m_selected;
        entry.m_selection = 1;
    } else {
        const int number = entry.m_selection;
        each([&](CQVResultsEntry& e) {
            if (e.m_selection >= 1 && e.m_selection < number)
                ++e.m_selection;
        });
        entry.m_selection = 1;
    }
}

std::vector<CQVResultsEntry*> CQVResultsTreeData::FillSelectedRuns(int maxRuns) const
{
    const int n = std::max(0, std::min(maxRuns, m_selected));
    std::vector<CQVResultsEntry*> runs(std::size_t(n), nullptr);
    for (const auto& list : m_lists)
        for (const auto& e : list->m_entries)
            if (e->m_selection >= 1 && e->m_selection <= n)
                runs[std::size_t(e->m_selection - 1)] = e.get();
    return runs;
}

int CQVResultsTreeData::StateImage(const CQVResultsEntry& entry, int maxRuns)
{
    if (maxRuns <= 1)
        return -1;
    return entry.m_selection <= maxRuns ? entry.m_selection + 1 : 1;
}
