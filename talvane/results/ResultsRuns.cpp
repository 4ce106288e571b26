/*
 * Finds result lists under the projects folder, checks that a run's files are whole and belong
 * together, and keeps the numbering of the runs chosen for display. Build refills the lists
 * through scan and walk; AssignSelectionNumbers then gives a starting choice and ToggleSelection
 * changes it. The choice lives in two places that must agree: the number on each entry, 0 for not
 * chosen, and the count in m_selected. FillSelectedRuns reads both to return the runs in number
 * order. The file check stands apart from the tree and remembers its answers by path.
 */
#include "talvane/results/ResultsRuns.h"

#include "bdlfile/Framing.h"
#include "common/TextFunctions.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace {

bool HasListExtension(const fs::path& p) { return talvane::common::EqualsNoCase(p.extension().string(), ".qvh"); }

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// An empty file gives an empty string; nullopt is for a file that can't be opened or read. Binary
// mode keeps the bytes as stored, which the record framing depends on.
std::optional<std::string> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return out.str();
}

std::string Trimmed(std::string_view s)
{
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = s.find_last_not_of(" \t\r\n\0");
    return std::string(s.substr(first, last - first + 1));
}

// Report file records: word 2 is the record's kind; a title record holds the
// component's name in characters 36-67 of its text after three words.
constexpr std::int32_t kTitleRecord = 6;
constexpr std::int32_t kEndRecord = 7;
// Three words of 4 bytes take 12 bytes, so the name starts at byte 48 of the record and runs
// through byte 79.
constexpr std::size_t kTitleComponent = 12 + 36;
constexpr std::size_t kComponentLength = 32;

} // namespace

namespace {

// Returns an empty string when the files pass, otherwise the message for the first fault met. The
// key-object file comes first because the reports' component names are looked up in its text.
std::string checkRunResultFiles(const std::string& basePath)
{
    const std::string keyPath = basePath + ".NHK";
    const std::optional<std::string> keys = ReadFile(keyPath);
    if (!keys)
        return "The key-object file \"" + keyPath + "\" cannot be read.";
    // The last text in the file must be END on a line of its own: "...\nEND\r\n" passes, while a
    // file ending in "APPEND" fails because no line break stands before the E. Testing the
    // position against 2 first keeps the subtraction from wrapping round.
    const std::size_t end = keys->find_last_not_of(" \t\r\n");
    if (end == std::string::npos || end < 2 || keys->compare(end - 2, 3, "END") != 0 ||
        (end > 2 && (*keys)[end - 3] != '\n'))
        return "The key-object file \"" + keyPath + "\" is cut short.";
    int reports = 0;
    for (const char* extension : {".lrp", ".srp", ".erp"}) {
        const std::string path = basePath + extension;
        std::error_code ec;
        if (!fs::exists(path, ec))
            continue;
        ++reports;
        // The systems and economics reports name the key-object file's
        // components; the loads report names spaces, which it does not list.
        const bool checkNames = std::string_view(extension) != ".lrp";
        const std::optional<std::string> text = ReadFile(path);
        if (!text)
            return "The report file \"" + path + "\" cannot be read.";
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
        std::size_t offset = 0;
        std::span<const std::uint8_t> content;
        std::int32_t lastKind = 0;
        for (;;) {
            const bdlkey::FrameStatus status = bdlkey::nextFrame(bytes, offset, content);
            if (status == bdlkey::FrameStatus::End)
                break;
            if (status != bdlkey::FrameStatus::Ok)
                return "The report file \"" + path + "\" is cut short or damaged at byte " + std::to_string(offset) +
                    ".";
            // The kind is the third word, bytes 8 to 11. A record too short to hold it counts as
            // kind 0, which can't pass as an end record.
            lastKind = content.size() >= 12 ? std::int32_t(bdlkey::loadLE32(content.data() + 8)) : 0;
            // The length test also protects substr, which throws when its start lies past the end;
            // a name cut off by the record's end is simply shorter.
            if (checkNames && lastKind == kTitleRecord && content.size() > kTitleComponent) {
                const std::string name =
                    Trimmed(std::string_view(reinterpret_cast<const char*>(content.data()), content.size())
                                .substr(kTitleComponent, kComponentLength));
                // The opening quote is matched but not a closing one, so a name that fills the 32
                // characters still matches a longer listed name that begins with it.
                if (!name.empty() && keys->find('"' + name) == std::string::npos)
                    return "The report file \"" + path + "\" names \"" + name +
                        "\", which its key-object file does not list: the files are of different runs.";
            }
        }
        // Whole records aren't enough: the last one must be an end record. A file with no records
        // leaves the kind at 0 and is refused here too.
        if (lastKind != kEndRecord)
            return "The report file \"" + path + "\" is cut short: its last report does not end.";
    }
    if (reports == 0)
        return "The run has no report file (\"" + basePath + ".lrp\").";
    return {};
}

// What a run's files were found to be, while they stay as they were.
struct CheckedRun
{
    std::vector<std::pair<std::uintmax_t, fs::file_time_type>> files;
    std::string result;
};

// A file that is absent gets the largest size value as its stamp, so a report appearing or
// disappearing changes the stamps just as an edit does.
std::vector<std::pair<std::uintmax_t, fs::file_time_type>> fileStamps(const std::string& basePath)
{
    std::vector<std::pair<std::uintmax_t, fs::file_time_type>> stamps;
    for (const char* extension : {".NHK", ".lrp", ".srp", ".erp"}) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(basePath + extension, ec);
        const fs::file_time_type time = ec ? fs::file_time_type{} : fs::last_write_time(basePath + extension, ec);
        stamps.emplace_back(ec ? std::uintmax_t(-1) : size, time);
    }
    return stamps;
}

} // namespace

std::string CheckRunResultFiles(const std::string& basePath)
{
    // The runs tree and the view ask again and again: a run's files are read
    // once while their sizes and times stay the same.
    static std::mutex guard;
    static std::map<std::string, CheckedRun> checked;
    // Taken before the files are read: if a run is still being written during the check, the
    // stored stamps are the older ones and the next call checks again.
    auto stamps = fileStamps(basePath);
    {
        std::lock_guard lock(guard);
        const auto it = checked.find(basePath);
        if (it != checked.end() && it->second.files == stamps)
            return it->second.result;
    }
    // The lock isn't held while reading, so a slow file doesn't hold up questions about other
    // runs. Two threads may check the same run at once, and the later result is then kept.
    std::string result = checkRunResultFiles(basePath);
    std::lock_guard lock(guard);
    checked[basePath] = CheckedRun{std::move(stamps), result};
    return result;
}

// The list's folder is kept with its slash, so a list "/p/a/a.qvh" and file name "run1" give
// "/p/a/run1". Without an owner, or with no slash in the list's path, the bare file name comes
// back.
std::string RunBasePath(const CQVResultsEntry& entry)
{
    std::string folder;
    if (entry.m_owner) {
        const std::string& list = entry.m_owner->m_listPath;
        const std::size_t cut = list.find_last_of('/');
        folder = cut == std::string::npos ? std::string() : list.substr(0, cut + 1);
    }
    return folder + entry.m_fileName;
}

void CQVResultsTreeData::scan(const std::string& folder)
{
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && HasListExtension(it->path()))
            files.push_back(it->path());
    // Directory order is unspecified; sorting keeps the lists in a steady order, which also
    // decides which list AssignSelectionNumbers falls back to.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        auto list = std::make_unique<CQVResultsArray>(file.string());
        if (list->Read())
            m_lists.push_back(std::move(list));
    }
}

// Goes depth first, scanning each subfolder before its own subfolders. Symbolic links aren't
// followed, as a link to a parent folder would make the recursion endless.
void CQVResultsTreeData::walk(const std::string& folder, bool& entered)
{
    std::error_code ec;
    std::vector<fs::path> subfolders;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            subfolders.push_back(it->path());
    // An error gives up this folder's subfolders; the caller's loop still goes on with the folders
    // beside it.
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
    // Trailing separators are dropped, but a lone "/" is kept so that the root stays a valid
    // folder.
    while (base.size() > 1 && (base.back() == '/' || base.back() == '\\'))
        base.pop_back();
    const std::size_t before = m_lists.size();
    // A project outside the projects folder is listed whatever the lengths of
    // the two paths.
    if (!currentProjectPath.empty() && Lower(currentProjectPath).rfind(Lower(base), 0) != 0) {
        // Just this folder is scanned, not what lies below it, and its lists come before those of
        // the projects folder.
        const fs::path folder = fs::path(currentProjectPath).parent_path();
        if (!folder.empty())
            scan(folder.string());
    }
    bool entered = false;
    scan(base);
    walk(base, entered);
    // True as soon as there was a subfolder, even if no list was found in it.
    return entered || m_lists.size() > before;
}

// Takes entries from the front while the gap to the next is within the limit; a limit of 0 or less
// takes them all. Gaps are between neighbours, so the group may span more than the limit. With
// times 1000, 990 and 700 and limit 60, two are taken: the first gets number 2, the second 1 and
// the third 0.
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
    // Reached when the current list is absent or empty; the first other list with entries is
    // numbered instead.
    if (!numbered && fallback)
        numberByRecency(*fallback, maxDeltaSeconds);
}

// Number 1 is the latest choice, and the numbers are kept without gaps. There are three cases: a
// displayed run is taken out, an unchosen one is put in front, and one numbered but not displayed
// is moved to the front.
void CQVResultsTreeData::ToggleSelection(CQVResultsEntry& entry, int displayed, int maxRuns)
{
    const auto each = [this](auto f) {
        for (const auto& list : m_lists)
            for (const auto& e : list->m_entries)
                f(*e);
    };
    if (displayed > 0) {
        const int number = entry.m_selection;
        // Closes the gap: with 1, 2, 3 chosen, removing 2 turns 3 into 2. Numbers above maxRuns
        // are cleared in the same pass, so a run that wasn't displayed doesn't slide into view,
        // and m_selected is cut to match.
        each([&](CQVResultsEntry& e) {
            if (e.m_selection > maxRuns)
                e.m_selection = 0;
            else if (e.m_selection > number)
                --e.m_selection;
        });
        m_selected = std::max(0, std::min(m_selected, maxRuns) - 1);
        entry.m_selection = 0;
    } else if (entry.m_selection == 0) {
        // The others move back one. Their numbers may pass maxRuns: such runs keep their number
        // but FillSelectedRuns leaves them out.
        each([](CQVResultsEntry& e) {
            if (e.m_selection > 0)
                ++e.m_selection;
        });
        ++m_selected;
        entry.m_selection = 1;
    } else {
        // Runs ahead of this one move back to make room, and the count stays as it was: moving 3
        // to the front turns 1 into 2 and 2 into 3.
        const int number = entry.m_selection;
        each([&](CQVResultsEntry& e) {
            if (e.m_selection >= 1 && e.m_selection < number)
                ++e.m_selection;
        });
        entry.m_selection = 1;
    }
}

// The run numbered k lands at index k - 1; a number that no entry carries leaves null there, so
// callers must test for it. The pointers belong to the lists and must not be used after those are
// gone.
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

// With at most one run there is no numbering to show, hence -1. Otherwise image 1 means not
// displayed and number k uses image k + 1: with maxRuns 4, number 2 gives 3, while 0 and 5 both
// give 1.
int CQVResultsTreeData::StateImage(const CQVResultsEntry& entry, int maxRuns)
{
    if (maxRuns <= 1)
        return -1;
    return entry.m_selection <= maxRuns ? entry.m_selection + 1 : 1;
}
