#include "talvane/shell/QV2Doc.h"

#include "common/AtomicFile.h"
#include "common/FileFunctions.h"
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/ProjectLock.h"
#include "modax/LibraryLinks.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/shell/OpenProgressWnd.h"

#include "talvane/shell/QV2DocPrivate.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

using namespace talvane::shell;
using namespace talvane::shell::docdetail;

namespace {

// The input an empty model is started from.
constexpr const char* kEmptyInput = "INPUT LOADS ..\nEND ..\nCOMPUTE LOADS ..\nSTOP ..\n";

int countLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    int lines = 0;
    std::string line;
    while (std::getline(in, line))
        ++lines;
    return lines;
}

// ---- The read window and the error callback ----

// The program's read window behind the document's interface.
class ProgressReadWindow : public BDLReadWindow
{
public:
    ProgressReadWindow(const std::string& logFile, int lineCount) : m_window(nullptr, true, logFile)
    {
        m_window.SetRange(0, lineCount, 1);
        COpenProgressWnd::SetCurrent(&m_window);
    }
    ~ProgressReadWindow() override
    {
        if (COpenProgressWnd::Current() == &m_window)
            COpenProgressWnd::SetCurrent(nullptr);
    }
    int (*Callback())(int, int, int, int) override { return &COpenProgressWnd::LogBDLMessage; }
    int ErrorCount() const override { return m_window.ErrorCount(); }
    int WarningCount() const override { return m_window.WarningCount(); }
    int ComponentCount() const override { return m_window.ComponentCount(); }
    bool ShowsDetails() const override { return m_window.ShowsDetails(); }
    void Pause(int seconds) override { m_window.Pause(seconds); }
    void Hide() override { m_window.Hide(); }

private:
    COpenProgressWnd m_window;
};

// While a document reads: its error store and its window.
BDLReadWindow* g_readWindow = nullptr;

std::vector<BDLErrorStore>* g_errorStore = nullptr;

// Every error and warning of a read comes here: errors are kept in the
// reading document's store, and both go on to the read window.
int onBDLError(int severity)
{
    const BDLExpErrorStruct* record = BDLExpGetErrorStruct();
    const int type = severity == 2 ? 5 : 4;
    if (record && type == 4 && g_errorStore) {
        BDLErrorStore e;
        e.type = type;
        e.line = record->line;
        e.value1 = record->command;
        e.value2 = record->symbol;
        e.message = record->message;
        e.text1 = record->inputLine;
        e.text2 = record->underline;
        g_errorStore->push_back(std::move(e));
    }
    const int line = record ? record->line : 0;
    const int command = record ? record->command : 0;
    const int symbol = record ? record->symbol : 0;
    if (g_readWindow)
        return g_readWindow->Callback()(type, line, command, symbol);
    if (COpenProgressWnd::Current())
        return COpenProgressWnd::LogBDLMessage(type, line, command, symbol);
    return 0;
}

BDLReadWindowFactory& readWindowFactory()
{
    static BDLReadWindowFactory factory;
    return factory;
}

BDLErrorQuestion& errorQuestion()
{
    static BDLErrorQuestion question;
    return question;
}

bool askToGoOnAfterErrors(int errors, bool allowContinue, const std::string& listing, bool noFile)
{
    if (const BDLErrorQuestion& question = errorQuestion())
        return question(errors, allowContinue, listing, noFile);
    std::string text = std::to_string(errors) + " error(s) were found reading the BDL input.";
    if (!noFile)
        text += "\nThe processor's listing names them:\n   " + listing;
    text += "\n\nPress OK to go on with the model as it was read, or Cancel to end the program.";
    return ShowMessageBox(text, uiString(48, 0), mbox::kOkCancel | mbox::kIconWarning) == reply::kOk;
}

// A scratch copy of a folder's files (not its subfolders), removed with the
// object; no folder when the copy could not be made.
class ReadOnlyCopy
{
public:
    ReadOnlyCopy() = default;
    ReadOnlyCopy(const ReadOnlyCopy&) = delete;
    ReadOnlyCopy& operator=(const ReadOnlyCopy&) = delete;
    ~ReadOnlyCopy()
    {
        std::error_code ec;
        if (!m_folder.empty())
            fs::remove_all(m_folder, ec);
    }
    void Make(const std::string& from)
    {
        std::string scratch = (fs::temp_directory_path() / "talvane-read-XXXXXX").string();
        if (!::mkdtemp(scratch.data()))
            return;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(from, ec))
            if (entry.is_regular_file(ec))
                fs::copy_file(entry.path(), fs::path(scratch) / entry.path().filename(), ec);
        m_folder = scratch + "/";
    }
    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
};

// The error records the model holds after a read.
// Starts an empty model under the project's file names: the processor reads
// an input without components in a scratch folder of its own (it needs a
// file to read), and the model then names the project's folder and input
// again. The empty building's own complaint (no space yet) is not the
// user's: 0 when the model started, the reader's failure otherwise.
int startEmptyModel(int unitsType, int maxDependencies, int flag, const std::string& directory,
    const std::string& engine, const std::string& file)
{
    std::string scratch = (fs::temp_directory_path() / "talvane-start-XXXXXX").string();
    if (!::mkdtemp(scratch.data()))
        return -1;
    scratch += '/';
    int result = -1;
    try {
        talvane::common::WriteFileAtomically(scratch + file, kEmptyInput);
        TamselInitFileDirInfo(scratch.c_str(), engine.c_str(), file.c_str(), 0);
        result = ReadParsekInputFile(unitsType, 0, maxDependencies, 1, flag != 0 ? 1 : 0, nullptr);
    } catch (const std::exception&) {
        result = -1;
    }
    TamselInitFileDirInfo(directory.c_str(), engine.c_str(), file.c_str(), 0);
    std::error_code ec;
    fs::remove_all(scratch, ec);
    BDLExpClearBDLErrors();
    return result >= 0 ? 0 : result;
}

std::vector<BDLErrorStore> modelErrors()
{
    std::vector<BDLErrorStore> errors;
    const int count = BDLExpGetNumBDLErrors();
    for (int i = 0; i < count; ++i) {
        const int* record = BDLExpGetBDLErrorStruct(i);
        if (!record)
            continue;
        BDLErrorStore e;
        e.type = 4;
        e.value1 = record[0];
        e.value2 = record[2];
        const char* text = reinterpret_cast<const char*>(record + 3);
        std::string message(text, strnlen(text, 128));
        while (!message.empty() && message.back() == ' ')
            message.pop_back();
        e.message = message;
        errors.push_back(std::move(e));
    }
    return errors;
}

} // namespace

namespace talvane::shell {

BDLReadWindowFactory SetBDLReadWindowFactory(BDLReadWindowFactory factory)
{
    std::swap(readWindowFactory(), factory);
    return factory;
}

std::unique_ptr<BDLReadWindow> MakeBDLReadWindow(const std::string& logFile, int lineCount)
{
    return std::make_unique<ProgressReadWindow>(logFile, lineCount);
}

bool BDLReadRunning() { return g_errorStore != nullptr; }

BDLErrorQuestion SetBDLErrorQuestion(BDLErrorQuestion question)
{
    std::swap(errorQuestion(), question);
    return question;
}

} // namespace talvane::shell
void CQV2Doc::ShowBDLErrors()
{
    std::string text = std::to_string(m_bdlReadResult) + " error(s) were found reading the BDL input.";
    for (std::size_t i = 0; i < m_bdlErrors.size() && i < 20; ++i)
        if (std::string place = ErrorPlace(m_bdlErrors[i].line); !place.empty()) {
            place[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(place[0])));
            text += "\n" + place + ": " + m_bdlErrors[i].message;
        } else
            text += "\n" + m_bdlErrors[i].message;
    if (!m_pathName.empty())
        text += "\n\nThe processor's listing names them all:\n   " + BDLListingPath(WithExtension(m_pathName, ".inp"));
    ShowMessageBox(text, uiString(48, 0), mbox::kOk | mbox::kIconWarning);
}

// ---- Reading the project's BDL input ----

bool CQV2Doc::GetProjectLibraryPath(std::string& path, std::string& fileName) const
{
    path.clear();
    fileName.clear();
    const std::string engine = EngineFolder();
    std::string file;
    if (!readText(GlobalIDs().corvane.Project_LibraryFile, file) || file.empty())
        return false;
    fileName = file;
    path = engine + talvane::common::ToPosixPath(file);
    if (!FileExists(path)) {
        char text[2048];
        std::snprintf(text, sizeof text, uiString(12, 4).c_str(), path.c_str());
        ShowMessageBox(text, kProgramTitle, mbox::kOk | mbox::kIconWarning);
        path.clear();
        return false;
    }
    return true;
}

bool CQV2Doc::LoadUserLibrary()
{
    m_userLibraryIndex = 0;
    statusText(uiString(12, 3));
    std::string path;
    std::string fileName;
    GetProjectLibraryPath(path, fileName);
    if (path.empty())
        return true;
    const int index = LoadZAZUviraryInfo(path.c_str(), EngineFolder().c_str());
    if (index < 0) {
        // Without a model the library has no table to go into yet; it is
        // registered with the read.
        if (!BDLDataValid())
            return true;
        char text[2048];
        std::snprintf(text, sizeof text, uiString(12, 5).c_str(), path.c_str());
        ShowMessageBox(text, kProgramTitle, mbox::kOk | mbox::kIconError);
        return false;
    }
    m_userLibraryIndex = index;
    WriteINIString("paths", "LastUserLib", fileName.c_str());
    return true;
}

void CQV2Doc::GetBDLFilePaths(std::string& directory, std::string& engineDirectory, std::string& fileName,
    const char* projectPath, bool inpExtension) const
{
    engineDirectory = EngineFolder();
    const std::string path = talvane::common::ToPosixPath(projectPath ? projectPath : m_pathName);
    directory = FolderOf(path);
    fileName = FileNameOf(path);
    if (inpExtension && fileName.size() >= 4)
        fileName = fileName.substr(0, fileName.size() - 4) + ".inp";
}

int CQV2Doc::ReadProjectBDL(const std::string& projectPath)
{
    WaitCursor wait;
    statusText(uiString(12, 7));
    int result = 0;
    if (LoadUserLibrary()) {
        std::string directory;
        std::string engine;
        std::string file;
        GetBDLFilePaths(directory, engine, file, projectPath.c_str(), true);
        if (!DirectoryExists(directory)) {
            directory = ProjectsFolder();
            file = "temp" + file;
        }
        result = startEmptyModel(0, 12, 0, directory, engine, file);
    }
    statusText({});
    return result;
}

int CQV2Doc::ReadBDLInputFile(int unitsType, bool noFile, const char* projectPath, bool returnCount, int flag,
    int waitAfterErrors, int waitAfterWarnings)
{
    // One read at a time: a second one would run inside the first.
    if (BDLReadRunning())
        return returnCount ? -1 : 0;
    WaitCursor wait;
    std::string directory;
    std::string engine;
    std::string file;
    GetBDLFilePaths(directory, engine, file, projectPath, true);
    const std::string input = directory + file;
    // A new project has no folder on disk until it is saved: the read then
    // starts an empty model with the file names of the project.
    if (!DirectoryExists(directory))
        directory = ProjectsFolder();
    noFile = noFile || !FileExists(input);
    // The processor writes its listing and work files beside the input: the
    // input of a project in a folder that cannot be written is read from a
    // scratch copy of that folder's files, and the model then names the
    // project's folder again.
    ReadOnlyCopy copy;
    if (!noFile && !talvane::common::FolderWritable(directory))
        copy.Make(directory);
    TamselInitFileDirInfo(
        copy.Folder().empty() ? directory.c_str() : copy.Folder().c_str(), engine.c_str(), file.c_str(), 0);

    int maxDependencies = 12;
    if (!readInt(GlobalIDs().corvane.Project_MaxExpDeps, maxDependencies) || maxDependencies <= 0)
        maxDependencies = 12;

    ClearBDLErrorStore();
    // The names of mirrored polygons.
    if (!BDLExpSetMirrorPolyStrings(uiString(20, 0).c_str(), uiString(20, 1).c_str()))
        ShowMessageBox(uiString(20, 2), uiString(4, 0), mbox::kOk | mbox::kIconInformation);
    // Errors and warnings come to the document (and on to the window).
    BDLExpSetErrorStructInfo(&onBDLError, GetINIInt("preferences", "MaxBDLErrorStatus", 2));
    std::vector<BDLErrorStore> errors;
    g_errorStore = &errors;
    int result = 0;
    if (noFile) {
        result = startEmptyModel(unitsType, maxDependencies, flag, directory, engine, file);
        errors.clear();
    } else if (GetINIInt("preferences", "ShowBDLReadProgress", 1) == 0) {
        result = ReadParsekInputFile(unitsType, 0, maxDependencies, 1, flag != 0 ? 1 : 0, nullptr);
    } else {
        const std::string projectFile = directory + FileNameOf(projectPath ? projectPath : m_pathName);
        const BDLReadWindowFactory& factory = readWindowFactory();
        std::unique_ptr<BDLReadWindow> window = factory
            ? factory(BDLReadLogPath(projectFile), countLines(input))
            : MakeBDLReadWindow(BDLReadLogPath(projectFile), countLines(input));
        g_readWindow = window.get();
        result = ReadParsekInputFile(
            unitsType, 0, maxDependencies, 1, flag != 0 ? 1 : 0, window ? window->Callback() : nullptr);
        g_readWindow = nullptr;
        if (window) {
            int waitSeconds = 0;
            if (window->ErrorCount() > 0)
                waitSeconds = waitAfterErrors;
            else if (window->WarningCount() > 0)
                waitSeconds = waitAfterWarnings;
            if (window->ShowsDetails() && waitSeconds != 0)
                window->Pause(waitSeconds);
            window->Hide();
        }
    }
    g_errorStore = nullptr;
    if (!copy.Folder().empty())
        TamselInitFileDirInfo(directory.c_str(), engine.c_str(), file.c_str(), 0);
    // Errors the callback was not given (a read that could not start) are in
    // the model's error records.
    m_bdlErrors = errors.empty() && result != 0 ? modelErrors() : std::move(errors);
    m_bdlReadResult = result;

    if (returnCount)
        return result;
    if (result < 1)
        return 0;
    const int action = GetINIInt("preferences", "BDLErrorAction", 2);
    const std::string listing = BDLListingPath(input);
    if (action == 4) {
        // The program ends; the user is told why before it does.
        ShowMessageBox(std::to_string(result) + " error(s) were found reading the BDL input " + input +
                ".\nThe program ends, as [preferences] BDLErrorAction 4 asks.\nThe processor's listing names them:\n  "
                " " +
                listing,
            uiString(48, 0), mbox::kOk | mbox::kIconError);
        return 1;
    }
    if (action > 1)
        return askToGoOnAfterErrors(result, action == 2, listing, noFile) ? 0 : 1;
    return 0;
}

void CQV2Doc::ResetActiveBDLReferences(bool refresh)
{
    Tamsel32_InitializeActiveRefs();
    (void)refresh; // the floors' diagram data and the rate check come with their windows
}

void CQV2Doc::ClearBDLErrorStore() { m_bdlErrors.clear(); }
