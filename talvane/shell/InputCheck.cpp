/*
 * Checks a building description by having the model write its simulation data while a callback
 * collects the errors it reports. CheckRunInput points the model at a scratch folder and installs
 * the callback, then points it back at the project's files and restores the old callback.
 * KeepCheckErrors merges the result into the document's store, and CheckBuildingDescription runs
 * both and shows the outcome; DescribeInputErrors turns such a list into text. The callback finds
 * its list through one shared pointer, so checks must not overlap.
 */
#include "talvane/shell/InputCheck.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/BDLModel.h"
#include "talvane/services/ProjectFiles.h"
#include "talvane/services/RequiredData.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/shell/QV2Doc.h"

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace talvane::shell {

namespace {

// The processor's record count records ("...: the processor found N
// errors") say no more than the errors reported one by one.
bool isCountRecord(const int* record)
{
    // The text starts behind three ints and is read for at most 128 characters, so it need not end
    // in a zero.
    const char* text = reinterpret_cast<const char*>(record + 3);
    return std::string_view(text, strnlen(text, 128)).find(": the processor found ") != std::string_view::npos;
}

std::string trimmed(const char* text, std::size_t limit)
{
    // Blanks go from the front, line ends also from the back: "  Bad value \r\n" becomes "Bad
    // value". A text of blanks alone becomes empty, as npos + 1 wraps to 0.
    std::string t(text, strnlen(text, limit));
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(" \r\n") + 1);
    return t;
}

// The lines the processor gives what it finds while it builds the
// simulation data.
constexpr int kDataBuildLineFirst = 2000000;
constexpr int kDataBuildLineLast = 2999999;

// Set only while WriteBDLStdFile runs, since the callback has no parameter to carry the list; it
// points to a local of CheckRunInput.
std::vector<BDLErrorStore>* g_found = nullptr;

// The error callback of a check: every error (not the warnings) with its
// component and line.
int collectError(int severity)
{
    const BDLExpErrorStruct* record = BDLExpGetErrorStruct();
    if (!record || severity == 2 || !g_found)
        return 0;
    BDLErrorStore e = ErrorStoreFrom(*record);
    // The mark lets KeepCheckErrors drop this entry when the next check's result comes in.
    e.fromCheck = true;
    g_found->push_back(std::move(e));
    return 0;
}

// The line and the type are not compared, so the same message for the same component at two lines
// counts as one error.
bool sameError(const BDLErrorStore& a, const BDLErrorStore& b)
{
    return a.value1 == b.value1 && a.value2 == b.value2 && a.message == b.message;
}

// A scratch folder, removed with the object.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        // mkdtemp replaces the six X in place, so it needs the writable string. If it fails, the
        // path stays empty and CheckRunInput falls back to the project's folder.
        std::string path = (fs::temp_directory_path() / "talvane-check-XXXXXX").string();
        if (::mkdtemp(path.data()))
            m_path = path + "/";
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder()
    {
        // With the error code, remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ec;
        if (!m_path.empty())
            fs::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

// Returns the distinct errors in the order they were found; the list is also empty when there is
// no model to check.
std::vector<BDLErrorStore> CheckRunInput(const std::string& projectPath)
{
    std::vector<BDLErrorStore> found;
    if (BDLExpGetCommandMaxOccurences(1) < 1)
        return found; // no model to check
    ScratchFolder scratch;
    const std::string engine = EngineFolder();
    const std::string inputFile = FileNameOf(WithExtension(projectPath.empty() ? "check" : projectPath, ".inp"));
    TamselInitFileDirInfo(scratch.Path().empty() ? FolderOf(projectPath).c_str() : scratch.Path().c_str(),
        engine.c_str(), inputFile.c_str(), 0);

    int maxStatus = 2;
    // The status read here is passed on both when the callback is set and when the old one is
    // restored.
    const TamselErrorCallback before = BDLExpGetErrorStructInfo(&maxStatus);
    BDLExpSetErrorStructInfo(&collectError, maxStatus);
    g_found = &found;
    const int result = WriteBDLStdFile();
    g_found = nullptr;
    BDLExpSetErrorStructInfo(before, maxStatus);

    // Errors that did not come one by one are the model's records.
    if (result != 0 && found.empty()) {
        const int count = BDLExpGetNumBDLErrors();
        for (int i = 0; i < count; ++i) {
            const int* record = BDLExpGetBDLErrorStruct(i);
            // A count record is skipped only beside other records; when it is the sole one, it is
            // all there is to tell.
            if (!record || (count > 1 && isCountRecord(record)))
                continue;
            BDLErrorStore e;
            e.type = 4;
            // The first line of the data-build range stands in, as no line is taken from the
            // record.
            e.line = kDataBuildLineFirst;
            e.value1 = record[0];
            e.value2 = record[2];
            e.message = trimmed(reinterpret_cast<const char*>(record + 3), 128);
            e.fromCheck = true;
            found.push_back(std::move(e));
        }
        // A failed build must not return an empty list, which callers take as no errors; a result
        // of 3 gives "(3 error(s))".
        if (found.empty()) {
            BDLErrorStore e;
            e.type = 4;
            e.line = kDataBuildLineFirst;
            e.message = "The simulation data could not be built (" + std::to_string(result) + " error(s)).";
            e.fromCheck = true;
            found.push_back(std::move(e));
        }
    }
    // The same error reported twice is listed once.
    std::vector<BDLErrorStore> unique;
    for (auto& e : found)
        if (std::none_of(unique.begin(), unique.end(), [&](const BDLErrorStore& u) { return sameError(u, e); }))
            unique.push_back(std::move(e));

    // Later reads, saves and runs work on the project's own files again.
    if (CQV2Doc* document = CQV2Doc::Current()) {
        // The scratch folder is removed only on return, after the model has been pointed away from
        // it.
        std::string folder, engineDir, file;
        document->GetBDLFilePaths(folder, engineDir, file, projectPath.c_str(), true);
        TamselInitFileDirInfo(folder.c_str(), engineDir.c_str(), file.c_str(), 0);
    } else {
        TamselInitFileDirInfo(FolderOf(projectPath).c_str(), engine.c_str(), inputFile.c_str(), 0);
    }
    return unique;
}

// Gives one line per error, with component and place where known. With 13 errors and maxLines 10,
// ten are listed, followed by "... and 3 more."
std::string DescribeInputErrors(const std::vector<BDLErrorStore>& errors, std::size_t maxLines)
{
    std::string text;
    for (std::size_t i = 0; i < errors.size() && i < maxLines; ++i) {
        const BDLErrorStore& e = errors[i];
        std::string component = e.value1 > 0 ? bdlmodel::componentTypeName(e.value1) : std::string();
        if (e.value2 > 0)
            if (const char* name = BDLExpSymbolIndexToName(e.value2); name && *name)
                component += (component.empty() ? "\"" : " \"") + std::string(name) + "\"";
        const std::string place = ErrorPlace(e.line);
        text += "   ";
        if (!component.empty())
            text += component + (place.empty() ? ": " : " (" + place + "): ");
        else if (!place.empty())
            text += place + ": ";
        text += e.message + "\n";
    }
    if (errors.size() > maxLines)
        text += "   ... and " + std::to_string(errors.size() - maxLines) + " more.\n";
    return text;
}

// Errors of earlier checks go, other read errors stay, and new ones are appended unless already
// present. An empty result thus still clears what the last check left.
void KeepCheckErrors(std::vector<BDLErrorStore>& store, const std::vector<BDLErrorStore>& found)
{
    // What the read found while it built the simulation data (its lines
    // numbered from 2,000,000) is what a check finds again, or not, now.
    std::erase_if(store, [](const BDLErrorStore& e) {
        return e.fromCheck || (e.line >= kDataBuildLineFirst && e.line <= kDataBuildLineLast);
    });
    for (const BDLErrorStore& e : found)
        if (std::none_of(store.begin(), store.end(), [&](const BDLErrorStore& k) { return sameError(k, e); }))
            store.push_back(e);
}

void CheckBuildingDescription(CMainFrame& frame)
{
    CQV2Doc* document = dynamic_cast<CQV2Doc*>(frame.GetActiveDocument());
    if (!document)
        document = CQV2Doc::Current();
    if (document) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const std::vector<BDLErrorStore> found = CheckRunInput(document->GetPathName());
        QApplication::restoreOverrideCursor();
        KeepCheckErrors(document->BDLErrors(), found);
    }
    // The store is tested, not the check's result, so errors kept from reading the file open the
    // error list even when the check finds none.
    if (!document || document->BDLErrors().empty()) {
        const char* none = GetUIString(48, 7);
        const char* title = GetUIString(48, 0);
        ShowMessageBox(none ? none : "There are no BDL input errors to list.", title ? title : "",
            mbox::kOk | mbox::kIconInformation);
        return;
    }
    RunBDLErrorManager(&frame);
}

} // namespace talvane::shell
