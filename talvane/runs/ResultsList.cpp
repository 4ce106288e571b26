/*
 * Keeps a project's list of runs with results in a small text file. Read and Write mirror each
 * other: a number and the project name, then for each run a 1, its two names and its time, and at
 * the end -1. AddRunToResultsList reads the list without the run's old entry, puts the new one in
 * front and writes everything back, so entries whose result files have vanished drop out of the
 * file at that point.
 */
#include "talvane/runs/ResultsList.h"

#include "common/IOException.h"
#include "common/MessageBox.h"
#include "common/QVTextFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The width of a list file's numbers.
constexpr int kNumberWidth = 8;
// The narrowest quoted field.
constexpr unsigned kMinFieldWidth = 10;

// The width counts the two quotes: 12 characters ask for 14, 3 characters for the minimum of 10.
void writeQuoted(CQVTextFile& file, const std::string& text)
{
    const unsigned width = std::max<unsigned>(static_cast<unsigned>(text.size()) + 2, kMinFieldWidth);
    file.WriteString(text, width, true);
}

bool equalNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// True when a file of the folder is named base + "." + anything.
bool resultFilesExist(const std::string& folder, const std::string& base)
{
    // With the error_code overloads a missing or unreadable folder ends the search with false
    // instead of throwing.
    std::error_code error;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The dot must follow the base directly: base "house1" matches "house1.SIM" but not
        // "house10.SIM". The size test keeps the index within the name.
        if (name.size() > base.size() && name.compare(0, base.size(), base) == 0 && name[base.size()] == '.')
            return true;
    }
    return false;
}

} // namespace

bool CQVResultsArray::Read(const std::string& runToDrop)
{
    m_entries.clear();
    const std::size_t slash = m_listPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : m_listPath.substr(0, slash + 1);
    CQVTextFile file;
    if (!file.OpenFile(m_listPath, CQVTextFile::modeRead))
        return false;
    try {
        // The leading number is read to move past it; its value is not used.
        file.ReadLong();
        std::string name = file.ReadQuotedString(true);
        if (m_projectName.empty())
            m_projectName = std::move(name);
        std::int32_t flag = file.ReadLong();
        // Each flag above 0 announces one more entry; Write's closing -1 ends the loop.
        while (flag > 0) {
            std::string runName = file.ReadQuotedString(true);
            std::string fileName = file.ReadQuotedString(true);
            const std::int32_t time = file.ReadLong();
            // Both names and the time are consumed before the entry is judged, so a dropped one
            // leaves the reading position right.
            if ((runToDrop.empty() || runName != runToDrop) && resultFilesExist(folder, fileName))
                m_entries.push_back(
                    std::make_unique<CQVResultsEntry>(std::move(runName), std::move(fileName), time, this));
            flag = file.ReadLong();
        }
    } catch (const CQVIOException&) {
        return false; // the list ends before its end marker, or cannot be read
    } catch (const CQVFileException& e) {
        ReportTextFileError(e, "CQVResultsArray::Read() Error");
        return false;
    } catch (const std::exception&) {
        ShowMessageBox("Unknown error in CQVResultsArray::Read().", "", mbox::kOk | mbox::kIconError);
        return false;
    }
    return true;
}

bool CQVResultsArray::Write()
{
    CQVTextFile file;
    if (!file.OpenFile(m_listPath, CQVTextFile::modeWrite))
        return false;
    try {
        file.WriteLong(1, kNumberWidth, true);
        writeQuoted(file, m_projectName);
        file.EndLine();
        for (const auto& entry : m_entries) {
            file.WriteLong(1, kNumberWidth, true);
            writeQuoted(file, entry->m_runName);
            writeQuoted(file, entry->m_fileName);
            file.WriteLong(entry->m_runTime, kNumberWidth, true);
            file.EndLine();
        }
        file.WriteLong(-1, kNumberWidth, true);
        // Closing inside the try lets an exception thrown on closing take the same path as a
        // failed write: abandon the file and return false.
        file.CloseFile();
    } catch (const CQVIOException&) {
        file.AbandonFile();
        return false;
    } catch (const CQVFileException& e) {
        file.AbandonFile();
        ReportTextFileError(e, "CQVResultsArray::Write() Error");
        return false;
    } catch (const std::exception&) {
        file.AbandonFile();
        ShowMessageBox("Unknown error in CQVResultsArray::Write().", "", mbox::kOk | mbox::kIconError);
        return false;
    }
    return true;
}

CQVResultsEntry* CQVResultsArray::FindByFileName(const std::string& fileName)
{
    for (const auto& entry : m_entries)
        if (equalNoCase(entry->m_fileName, fileName))
            return entry.get();
    return nullptr;
}

std::string ResultsListPath(const std::string& projectPath)
{
    const std::size_t dot = projectPath.find_last_of('.');
    return (dot == std::string::npos ? std::string() : projectPath.substr(0, dot)) + ".qvh";
}

bool AddRunToResultsList(const std::string& projectPath, const std::string& projectName, const std::string& runName,
    const std::string& fileName, std::int32_t runTime)
{
    CQVResultsArray list(ResultsListPath(projectPath), projectName);
    std::error_code error;
    // A missing list is normal for a first run and starts empty. An existing list that Read cannot
    // finish stops here, before Write could replace it with the part that was read.
    if (fs::exists(list.m_listPath, error) && !list.Read(runName))
        return false;
    list.m_entries.insert(list.m_entries.begin(), std::make_unique<CQVResultsEntry>(runName, fileName, runTime, &list));
    return list.Write();
}

int GetNumRunsWithResults(const std::string& projectPath, const std::string& projectName)
{
    CQVResultsArray list(ResultsListPath(projectPath), projectName);
    std::error_code error;
    // A list that fails part way counts as 0, even if some entries were read.
    if (!fs::exists(list.m_listPath, error) || !list.Read())
        return 0;
    return static_cast<int>(list.m_entries.size());
}
