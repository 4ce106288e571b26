/*
 * Brings a BDL input file into the open project, either directly or after a pass that keeps only
 * the statements the model can take. OnImportFile asks for the file and the way.
 * ImportPreprocessedBuildingFile writes the kept statements to an .imp file and hands that to
 * ImportBDLInputFile, which both ways share. While the processor reads, an ImportedComponents
 * object notes the components reported, so that an aborted or refused import can be removed again.
 * A true result from either import function means that the program is to be closed, not that the
 * import succeeded.
 */
#include "talvane/shell/ImportBDL.h"

#include "common/FileFunctions.h"
#include "common/IOException.h"
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/QVTextFile.h"
#include "common/UIStringData.h"
#include "modax/Modax32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/ProjectFiles.h"
#include "talvane/shell/BatchProgressWnd.h"
#include "talvane/shell/FilePrompts.h"
#include "talvane/shell/FrameCommands.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/shell/OpenProgressWnd.h"
#include "talvane/shell/QV2App.h"
#include "talvane/shell/QV2Doc.h"
#include "talvane/shell/ToolCommands.h"
#include "talvane/uikit/WindowMessage.h"

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <unordered_set>

namespace fs = std::filesystem;

namespace talvane::shell {

namespace {

// Words that are no commands and are passed over quietly.
constexpr std::array<const char*, 4> kQuietWords = {"INPUT", "LIST", "COMPUTE", "STOP"};
// Commands an import never takes: DIAGNOSTIC, ABORT, END, KEYWORD-LIST and
// TABLE-DUMP.
constexpr std::array<int, 5> kAlwaysSkipped = {25, 26, 27, 31, 32};
// Commands passed over quietly once the project holds as many as it may:
// the project-wide ones (site, building, design days, reports, title, run
// periods, holidays, meters, baseline, compliance).
constexpr std::array<int, 16> kQuietWhenFull = {4, 17, 18, 21, 22, 23, 24, 39, 42, 46, 59, 79, 81, 87, 88, 93};
constexpr const char* kStatementEnd = "..";
constexpr const char* kImportTitle = "Import";
constexpr const char* kPreprocessTitle = "Import Pre-Processing Status";
constexpr const char* kPreprocessLabel = "Current Status:";
constexpr const char* kPreprocessAbort = "Aborting Import Pre-Processing...";
constexpr const char* kPreprocessFileError = "Import Pre-Processing File Error";
constexpr int kDashes = 60;

// The processor calls back through plain functions that carry no object, so the static callbacks
// find the running import here. Null while no import is being noted.
ImportedComponents* s_current = nullptr;

std::string uiString(int group, int index)
{
    const char* text = GetUIString(group, index);
    return text ? text : std::string();
}

// The UI string's format with its "%d" filled in (the format is data: it is
// never given to printf).
std::string withCount(const std::string& format, int count)
{
    std::string text = format;
    const auto at = text.find("%d");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(count));
    return text;
}

template <std::size_t N> bool listed(const std::array<int, N>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The comparison is exact, so it depends on the letter case in which the reader returns the word.
bool quietWord(const std::string& word)
{
    return std::any_of(kQuietWords.begin(), kQuietWords.end(), [&](const char* w) { return word == w; });
}

// A quote inside the name is doubled, so that it does not end the name early: Wall "A" is written
// as "Wall ""A""".
std::string quotedName(const std::string& name)
{
    std::string text = "\"";
    for (char c : name) {
        text += c;
        if (c == '"')
            text += '"';
    }
    return text + "\"";
}

std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

// A lone "/" is kept, since removing it would turn the root folder into an empty name, which
// WorkingDirectory takes as no folder at all.
std::string withoutSlash(std::string folder)
{
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

// Used both when the set of names is filled and when it is searched, so blanks around a name make
// no difference to the match. A name of blanks alone becomes empty.
std::string trimmedName(const std::string& name)
{
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

// The names of the model's components, read once: a name outside them is
// free, one inside is checked with the model (a file of many statements
// would otherwise search every symbol for each).
std::unordered_set<std::string> componentNames(int commands)
{
    std::unordered_set<std::string> names;
    for (int c = 1; c <= commands; ++c) {
        const int count = BDLExpGetCommandNumOccurences(c);
        for (int i = 0; i < count; ++i) {
            const int symbol = BDLComRefToSymbolIndex(c, TamselGetReferenceIndex(c, i, 0), 0, 0, 0, 0);
            if (const char* name = symbol > 0 ? BDLExpSymbolIndexToName(symbol) : nullptr; name && *name)
                names.insert(trimmedName(name));
        }
    }
    return names;
}

// Serves only to size the progress bars. A last line without a line end counts as well, and a file
// that cannot be opened gives 0.
int countFileLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    int lines = 0;
    std::string line;
    while (std::getline(in, line))
        ++lines;
    return lines;
}

// Makes the folder the working directory for as long as it lives.
class WorkingDirectory
{
public:
    // The old folder is kept before the change and put back by the destructor, so each way out of
    // the import restores it. An empty folder leaves the working directory as it is.
    explicit WorkingDirectory(const std::string& folder) : m_previous(QDir::currentPath())
    {
        if (!folder.empty())
            QDir::setCurrent(QString::fromStdString(folder));
    }
    ~WorkingDirectory() { QDir::setCurrent(m_previous); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    QString m_previous;
};

// The read window of a direct import, current while it lives.
class ImportReadWindow
{
public:
    ImportReadWindow(QWidget* parent, const std::string& logFile, int lineCount) : m_window(parent, true, logFile)
    {
        m_window.SetRange(0, lineCount, 1);
        COpenProgressWnd::SetCurrent(&m_window);
    }
    // Runs before the member window is destroyed, so the current pointer is not left aimed at a
    // dead window. If another window has become current in the meantime, it is left in place.
    ~ImportReadWindow()
    {
        if (COpenProgressWnd::Current() == &m_window)
            COpenProgressWnd::SetCurrent(nullptr);
    }
    ImportReadWindow(const ImportReadWindow&) = delete;
    ImportReadWindow& operator=(const ImportReadWindow&) = delete;
    COpenProgressWnd& window() { return m_window; }

private:
    COpenProgressWnd m_window;
};

// Reached only when the import is kept, so this is where the project becomes modified. The
// geometry is recalculated even without a document; the document's own flag for it is set after
// that.
void finishImport(CQV2Doc* document)
{
    SetStatusBarText(uiString(12, 17).c_str());
    if (document) {
        document->ResetActiveBDLReferences(true);
        document->SetModifiedFlag(true);
    }
    BDLRecalcGeometry();
    if (document)
        document->SetGeometryBuilt(false, false);
    SetStatusBarText(nullptr);
}

std::string describe(const ImportedComponents& imported)
{
    return std::to_string(imported.Components().size()) + " component(s)";
}

// The user's answer to the errors of an import: true to go on with what was
// imported. The question the program installed for reads (the short error
// notice) asks it; without one, a message box.
bool goOnAfterImportErrors(int errors, bool continueIsDefault, const std::string& listing)
{
    // The installed question can only be had by replacing it, so it is swapped out for an empty
    // one and put back at once. Without the second call, later reads would have lost it.
    const BDLErrorQuestion question = SetBDLErrorQuestion({});
    SetBDLErrorQuestion(question);
    if (question)
        return question(errors, continueIsDefault, listing, false);
    std::string text = std::to_string(errors) + " error(s) were found importing the BDL file.";
    text += "\nThe import log and the processor's listing name them:\n   " + listing;
    text += "\n\nPress OK to keep the components imported, or Cancel to remove them and end the program.";
    const std::string caption = uiString(48, 0).empty() ? std::string(kProgramTitle) : uiString(48, 0);
    return ShowMessageBox(text, caption, mbox::kOkCancel | mbox::kIconWarning) == reply::kOk;
}

} // namespace

// ---- Names ----

std::string ImportLogPath(const std::string& projectDir, const std::string& file)
{
    // The extension is cut by length, not by looking for a dot: "House.inp" gives "House BDL
    // Import.log". A name of four characters or fewer leaves nothing in front of " BDL
    // Import.log". The log goes to the project's folder, not to that of the imported file.
    std::string name = fs::path(file).filename().string();
    name = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    return withSlash(projectDir) + name + " BDL Import.log";
}

std::string ImportFileSuffix(int n)
{
    if (n <= 0)
        return {};
    // Counts in letters and adds a z for each full round of 26: 1 is "a", 26 is "z", 27 is "za",
    // 52 is "zz" and 53 is "zza". No two numbers share a suffix, and 0 has none, so the first
    // import of a day gets the plain name.
    return std::string(static_cast<std::size_t>((n - 1) / 26), 'z') + static_cast<char>('a' + (n - 1) % 26);
}

// The folder must already end in a slash, as the name is simply appended. The .imp and .log names
// have to be free together, so that one import's pair of files does not overwrite half of
// another's.
std::string ChooseImportFileBase(const std::string& folder, const std::tm& date)
{
    char stem[64];
    std::strftime(stem, sizeof stem, "ImportFile %y-%m-%d", &date);
    for (int n = 0;; ++n) {
        const std::string base = folder + stem + ImportFileSuffix(n);
        if (!FileExists(base + ".imp") && !FileExists(base + ".log"))
            return base;
    }
}

// ---- Pre-processing ----

ImportPreprocessCounts PreprocessImportFile(const std::string& input, const std::string& output,
    const ImportLogFunction& log, const std::function<void(int)>& lineCount)
{
    ImportPreprocessCounts counts;
    CQVTextFile in;
    CQVTextFile out;
    std::error_code ec;
    // A file that cannot be opened is thrown to the caller, while a fault met in reading is caught
    // below, counted as an error and ends the pass.
    if (!in.OpenFile(input, CQVTextFile::modeRead, &ec, '$'))
        throw CQVIOException(CQVIOException::Cause::notFound, input);
    if (!out.OpenFile(output, CQVTextFile::modeWrite, &ec, '$'))
        throw CQVIOException(CQVIOException::Cause::accessDenied, output);

    // The log function's answer is also the abort signal: anything but 0 stops the pass, here
    // before the first statement or later after the one just logged.
    counts.aborted = log("Initializing Import Pre-Processing...", 0) != 0;
    if (lineCount)
        lineCount(countFileLines(input));

    // The room each command has left in the model.
    const int commands = RDKEYGetNumCommands();
    // Indexed by command number, which starts at 1; element 0 is unused.
    std::vector<int> room(static_cast<std::size_t>(std::max(commands, 0)) + 1, 0);
    for (int c = 1; c <= commands; ++c) {
        const int max = BDLExpGetCommandMaxOccurences(c);
        // With a maximum of 10 and 8 components in the model the room is 2, so a third one in the
        // file is turned away. A command with no positive maximum has no room at all.
        room[static_cast<std::size_t>(c)] = max > 0 ? std::max(0, max - BDLExpGetCommandNumOccurences(c)) : 0;
    }

    const std::unordered_set<std::string> names = componentNames(commands);
    int linesLogged = 0;
    try {
        while (!counts.aborted) {
            in.SkipBlanksAndComments();
            const int line = in.GetLineCount();
            std::string name;
            // A statement may open with a quoted name, a bare name or the command itself. For "W1"
            // = SPACE the name is read here, the "=" is passed and the word is SPACE. For W1 =
            // SPACE the word is first W1, and the "=" after it shows that it was the name. A lone
            // command leaves the name empty.
            if (in.PeekChar(true) == '"')
                name = in.ReadQuotedString();
            if (in.PeekChar(true) == '=')
                in.GetChar();
            std::string word = in.ReadIdentifier();
            // A name without quotes stands before "=" as well.
            if (name.empty() && in.PeekChar(true) == '=') {
                in.GetChar();
                name = word;
                word = in.ReadIdentifier();
            }
            const std::string where =
                "  [" + fs::path(input).filename().string() + ", line " + std::to_string(line) + "]";
            const int command = RDKEYGetBDLCommandIndex(word.c_str(), 0);
            // The upper bound matters as much as the lower one, because the number is used as an
            // index into room further down.
            const bool known = command > 0 && command <= commands;
            // The tests below sort each statement into one count, and the kind of count matters: a
            // single error keeps the whole file from being imported, while skipped and duplicate
            // statements are just left out. The unknown command must be caught first, since the
            // later tests use its number.
            std::string status;
            bool write = false;
            if (!known) {
                if (quietWord(word)) {
                    ++counts.skipped;
                    status = "   skipping " + word;
                } else {
                    ++counts.errors;
                    status = "ERROR - unrecognized command " + word + where;
                }
            } else if (listed(kAlwaysSkipped, command)) {
                ++counts.skipped;
                status = "   skipping " + word + (name.empty() ? std::string() : " '" + name + "'");
            } else if (room[static_cast<std::size_t>(command)] <= 0) {
                if (listed(kQuietWhenFull, command)) {
                    // Counted as skipped and not as an error, so a file that describes a whole
                    // project can still be imported into one that already has its own project-wide
                    // components.
                    ++counts.skipped;
                    status = "   skipping " + word + (name.empty() ? std::string() : " '" + name + "'") +
                        " (maximum occurrences exceeded)";
                } else {
                    ++counts.errors;
                    status = "ERROR - maximum number of " + word + "s exceeded" +
                        (name.empty() ? std::string() : " ('" + name + "')") + where;
                }
            } else if (name.empty() && BDLExpGetCommandMaxOccurences(command) > 1 &&
                BDLExpGetSymbolTypeOfCommand(command) > 0) {
                // A name is demanded only where the command can occur more than once and has a
                // symbol type; a command that occurs once needs none to be told apart.
                ++counts.errors;
                status = "ERROR - command " + word + " requires a component name" + where;
            } else if (!name.empty() && names.contains(trimmedName(name)) &&
                BDLExpIsDuplicateUName(name.c_str(), 0) > 0) {
                // A duplicate uses up no room and is no error. The component already in the
                // project stays, and statements after this one are still considered.
                ++counts.duplicates;
                status = "   skipping duplicate " + word + " '" + name + "'";
            } else {
                write = true;
                // Counts the file's own statements against the maximum as well, so the kept file
                // does not exceed it when it is imported after what the project holds.
                --room[static_cast<std::size_t>(command)];
                ++counts.written;
                // The head is written anew in one form, with the name always quoted, whichever way
                // the input had it; SkipPast then copies the rest of the statement.
                out.WriteLine(name.empty() ? word : quotedName(name) + " = " + word);
                status = "      writing " + word + (name.empty() ? std::string() : " '" + name + "'");
            }
            // Called for refused statements too, only without an output, because the reader must
            // stand behind the statement's end before the next head is read. When no end is found,
            // there is no further statement and the loop stops after logging this one.
            const bool ended = in.SkipPast(kStatementEnd, write ? &out : nullptr, 1);
            const int read = in.GetLineCount();
            const int steps = read > linesLogged ? read - linesLogged : 0;
            linesLogged = std::max(linesLogged, read);
            counts.aborted = log(status, steps) != 0;
            if (!ended)
                break;
        }
    } catch (const CQVEndOfFile&) {
        // The end of the input.
    } catch (const CQVFileException& e) {
        // The pass ends at the fault; what it kept is not imported.
        ++counts.errors;
        log("ERROR - " + e.GetReportMessage(), 0);
        ReportTextFileError(e, kPreprocessFileError);
    }
    // Reached after an abort or a fault as well. The output has to be closed before
    // ImportBDLInputFile reads it from disk.
    in.CloseFile();
    out.CloseFile();
    return counts;
}

// The notice of an abort, when there is one, must stay the first line: the caller sets it off with
// a blank line. Duplicates, skipped statements and errors are named only when there were some, the
// number written always.
std::vector<std::string> ImportSummaryLines(const ImportPreprocessCounts& counts)
{
    std::vector<std::string> lines;
    if (counts.aborted)
        lines.push_back(uiString(10, 160));
    lines.push_back(uiString(10, 161));
    lines.push_back(withCount(uiString(10, 162), counts.written));
    if (counts.duplicates > 0)
        lines.push_back(withCount(uiString(10, 163), counts.duplicates));
    if (counts.skipped > 0)
        lines.push_back(withCount(uiString(10, 164), counts.skipped));
    if (counts.errors > 0)
        lines.push_back(withCount(uiString(10, 165), counts.errors));
    return lines;
}

// Passes on the result of ImportBDLInputFile, so true asks for the program to be closed. When the
// pass fails or is refused, the result stays false and the project is untouched.
bool ImportPreprocessedBuildingFile(
    const std::string& file, const std::string& projectDir, QWidget* parent, CQV2Doc* document)
{
    const std::string folder = withSlash(projectDir);
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    const std::string base = ChooseImportFileBase(folder, today);
    const std::string impFile = base + ".imp";

    bool result = false;
    bool import = false;
    {
        CBatchProgressWnd status(parent, QString::fromLatin1(kPreprocessTitle), true,
            QString::fromLatin1(kPreprocessLabel), base + ".log", QString::fromLatin1(kPreprocessAbort));
        // LogBatchProgress takes no window, so this one is made current before the pass. Both
        // branches at the end of the block clear it again before the window goes out of scope.
        CBatchProgressWnd::SetCurrent(&status);
        ImportPreprocessCounts counts;
        bool opened = true;
        try {
            counts = PreprocessImportFile(
                file, impFile, LogBatchProgress, [&status](int lines) { status.SetProgressRange(0, lines, 1); });
        } catch (const CQVIOException& e) {
            // The message names the file that could not be opened.
            opened = false;
            LogBatchProgress(std::string("ERROR - ") + e.what(), 0);
            ShowMessageBox(std::string(e.what()), kPreprocessFileError, mbox::kOk | mbox::kIconError);
        } catch (const std::exception&) {
            opened = false;
            ShowMessageBox("Unknown error processing import file", kProgramTitle, mbox::kOk | mbox::kIconError);
        }
        // After a failure to open or read there are no counts worth showing; the person has
        // already had a message, and import stays false.
        if (opened) {
            const std::string dashes(kDashes, '-');
            LogBatchProgress(dashes, 0);
            std::string summary;
            for (const std::string& line : ImportSummaryLines(counts)) {
                LogBatchProgress(line, 0);
                // The summary is still empty only at the first line, so an abort notice gets a
                // blank line after it and the other lines follow closely.
                summary += line + (counts.aborted && summary.empty() ? "\n\n" : "\n");
            }
            // All or nothing: 40 statements written and 1 error import none of them. The .imp and
            // .log files stay on disk, so the person can look up what was wrong.
            if (counts.aborted || counts.errors > 0 || counts.written == 0) {
                ShowMessageBox(summary, kProgramTitle, mbox::kOk | mbox::kIconInformation);
            } else {
                LogBatchProgress(dashes, 0);
                LogBatchProgress("Importing pre-processed building description...", 0);
                status.EnableAbort(false);
                import = true;
            }
        }
        if (!import) {
            CBatchProgressWnd::SetCurrent(nullptr);
            status.hide();
        } else {
            result = ImportBDLInputFile(impFile, projectDir, parent, document);
            CBatchProgressWnd::SetCurrent(nullptr);
            status.hide();
        }
    }
    if (parent)
        parent->update();
    return result;
}

// ---- The direct import ----

bool ImportBDLInputFile(const std::string& file, const std::string& projectDir, QWidget* parent, CQV2Doc* document)
{
    // The model is told the file itself: its own folder and input stay the
    // project's, so that nothing later reads or writes the imported file.
    const WorkingDirectory work(withoutSlash(projectDir));

    ImportedComponents imported;
    // Must come before the read, because it records how many components each command holds, and
    // giving an import back is measured against that. End follows straight after the read, so that
    // what later steps do to the model is not noted as imported.
    imported.Begin();
    int result = 0;
    bool aborted = false;
    // Both ways note the components; they differ in the callback. With the window, messages are
    // logged and the read can be aborted. The quiet callback answers 0 to each message, and
    // aborted stays false.
    if (GetINIInt("preferences", "ShowBDLReadProgress", 1) != 0) {
        ImportReadWindow read(parent, ImportLogPath(projectDir, file), countFileLines(file));
        result = ImportParsekInputFile(file.c_str(), 1, &ImportedComponents::Callback);
        // Either sign is enough: the processor's own result, or the window's flag even if the
        // processor returned something else.
        aborted = result == kTamselReadAborted || read.window().Aborted();
        // The window is held open only when it shows details and there is an error or a warning in
        // them to read.
        if (!aborted && read.window().ShowsDetails() &&
            (read.window().ErrorCount() > 0 || read.window().WarningCount() > 0))
            read.window().Pause(-1);
        read.window().Hide();
    } else {
        result = ImportParsekInputFile(file.c_str(), 1, &ImportedComponents::QuietCallback);
    }
    imported.End();

    // Used for an abort, for errors that end the import at once and for a refusal. Whether the
    // removal was complete decides both the wording and the icon.
    const auto giveBack = [&](const std::string& why) {
        const bool whole = imported.GiveBack();
        std::string text = why + "\n\nThe " + describe(imported) + " it had read were removed again";
        text += whole ? ": the project is as it was before the import."
                      : ", but the project does not hold the components it held before: check it before saving.";
        ShowMessageBox(text, kProgramTitle, mbox::kOk | (whole ? mbox::kIconInformation : mbox::kIconWarning));
    };

    // A negative result is a file that could not be imported, 0 a read without errors and a
    // positive one the number of errors. An abort is kept out of this case whatever its code,
    // since its components must be removed below.
    if (result < 0 && !aborted) {
        ShowMessageBox("The BDL file could not be imported:\n   " + file, kProgramTitle, mbox::kOk | mbox::kIconError);
        return false;
    }
    if (aborted) {
        giveBack("The import of " + file + " was aborted.");
        return false;
    }
    if (result <= 0) {
        if (qobject_cast<CMainFrame*>(MainWindow())) {
            const std::string question = uiString(10, 262) + uiString(10, 263) + uiString(10, 264);
            if (ShowMessageBox(question, kProgramTitle, mbox::kYesNo | mbox::kIconQuestion) == reply::kYes)
                ReevaluateAllComponents(false);
        }
    } else {
        // The setting chooses what errors lead to: 4 removes the import and closes the program
        // without asking, 1 or less keeps it without asking, and other values ask first, with
        // going on as the default only for 2.
        const int action = GetINIInt("preferences", "BDLErrorAction", 2);
        // Only the three letters of the extension are exchanged, the dot stays: "House.inp"
        // becomes "House.BDL".
        const std::string listing = file.size() > 3 ? file.substr(0, file.size() - 3) + "BDL" : file;
        if (action == 4) {
            giveBack(std::to_string(result) + " error(s) were found importing " + file + ".");
            return true;
        }
        if (action > 1 && !goOnAfterImportErrors(result, action == 2, listing)) {
            // The user leaves the program: nothing of the import stays behind.
            giveBack("The import of " + file + " was refused.");
            return true;
        }
    }
    finishImport(document);
    // False even though the import was kept: the caller reads the result as whether to close the
    // program.
    return false;
}

// ---- Noting the imported components ----

void ImportedComponents::Begin()
{
    // Starts afresh, so an object can be used for another import. The counts are indexed by
    // command number with element 0 unused, and once s_current is set the callbacks write to this
    // object.
    m_components.clear();
    const int commands = RDKEYGetNumCommands();
    m_countsBefore.assign(static_cast<std::size_t>(std::max(commands, 0)) + 1, 0);
    for (int c = 1; c <= commands; ++c)
        m_countsBefore[static_cast<std::size_t>(c)] = BDLExpGetCommandNumOccurences(c);
    s_current = this;
}

void ImportedComponents::End()
{
    // Only an object that is still current clears the pointer, so ending one does not cut off
    // another that was begun after it.
    if (s_current == this)
        s_current = nullptr;
}

ImportedComponents* ImportedComponents::Current() { return s_current; }

// Has to be called while the component is being reported. An unnamed one is found only as the last
// of its command: with 7 components it is position 6. Called later, that position could belong to
// a newer component. One without a reference is not noted and is left to the second pass of
// GiveBack.
void ImportedComponents::Note(int command, int symbol)
{
    int reference = symbol > 0 ? BDLExpGetRefFromComAndSym(command, symbol) : 0;
    if (reference <= 0) {
        // An unnamed component is its command's newest.
        const int count = BDLExpGetCommandNumOccurences(command);
        reference = count > 0 ? TamselGetReferenceIndex(command, count - 1, 0) : 0;
    }
    if (reference > 0)
        m_components.emplace_back(command, reference);
}

int ImportedComponents::Callback(int type, int line, int value1, int value2)
{
    // Noted before the window gets the message, so the component is on the list even if the
    // window's answer ends the read.
    if (type == kTamselMessageComponent && s_current)
        s_current->Note(value1, value2);
    if (COpenProgressWnd::Current())
        return COpenProgressWnd::LogBDLMessage(type, line, value1, value2);
    return 0;
}

int ImportedComponents::QuietCallback(int type, int, int value1, int value2)
{
    if (type == kTamselMessageComponent && s_current)
        s_current->Note(value1, value2);
    return 0;
}

// Removes the noted components first, then whatever exceeds the old counts, and finally compares.
// If a command held 5 components, now holds 8 and 2 of them were noted, the first loop leaves 6
// and the second deletes position 5, which brings back 5. The model deletes by position within the
// command, so the first reference is subtracted from the noted one: 43 with a first reference of
// 41 is position 2.
bool ImportedComponents::GiveBack()
{
    for (auto it = m_components.rbegin(); it != m_components.rend(); ++it) {
        // Deleting newest first undoes the renumbering each addition made, so
        // every noted reference names its component again when its turn comes.
        Modax_DeleteComponent(it->first, it->second - BDLExpGetFirstCommandReference(it->first));
        ResetActiveBDLReferenceFollowingDeletion(it->first, it->second);
    }
    // Components the processor made for the imported ones (weighting factors
    // of new spaces, say) were never reported: they are the newest of their
    // commands, beyond the count each held before.
    for (std::size_t c = 1; c < m_countsBefore.size(); ++c) {
        const int command = static_cast<int>(c);
        // Works down from the newest and stops at the old count, so the position deleted, n - 1,
        // is never one of those the project had filled before the import.
        for (int n = BDLExpGetCommandNumOccurences(command); n > m_countsBefore[c]; --n) {
            // Taken before the deletion, because afterwards the position no longer leads to this
            // component, yet the active references must be told which one went.
            const int reference = TamselGetReferenceIndex(command, n - 1, 0);
            Modax_DeleteComponent(command, n - 1);
            ResetActiveBDLReferenceFollowingDeletion(command, reference);
            if (BDLExpGetCommandNumOccurences(command) >= n)
                break; // refused: the check below says so
        }
    }
    BDLExpResetModStruct();
    // Compares numbers only. One component too many, after a refused deletion, makes the result
    // false, and so does one too few.
    for (std::size_t c = 1; c < m_countsBefore.size(); ++c)
        if (BDLExpGetCommandNumOccurences(static_cast<int>(c)) != m_countsBefore[c])
            return false;
    return true;
}

// ---- The command ----

bool ImportFileEnabled()
{
    return BDLDataValid() && !BDLReadRunning() && InterfaceMode() == 0 && MainWindow() != nullptr;
}

void OnImportFile()
{
    CQV2App* app = GetQV2App();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    CQV2Doc* document = frame ? dynamic_cast<CQV2Doc*>(frame->GetActiveDocument()) : nullptr;
    if (!frame || !document)
        return;
    // Only a warning: the import goes on after it.
    if (GetINIInt("preferences", "EnforceInterfaceMode", 1) != 0 && !DetailedEditsAllowed())
        ShowMessageBox(uiString(10, 158), kProgramTitle, mbox::kOk | mbox::kIconWarning);
    if (!document->SaveModifiedPrompt(true))
        return;
    // Read after the save prompt, so that a path given while saving is the one used.
    const std::string projectPath = document->GetPathName();
    const std::string projectDir = fs::path(projectPath).parent_path().string();
    // The import's files go beside the project: it needs a folder on disk.
    if (projectDir.empty() || !fs::is_directory(projectDir)) {
        ShowMessageBox("The project has no folder on disk yet.  Save it before importing a BDL file into it.",
            kProgramTitle, mbox::kOk | mbox::kIconInformation);
        return;
    }
    const QString previous = QDir::currentPath();

    FileDialogRequest request;
    request.open = true;
    request.title = QString::fromLatin1(kImportTitle);
    request.filters = {QStringLiteral("BDL Input Files (*.inp)"), QStringLiteral("All Files (*)")};
    request.flags = kFileMustExist;
    request.owner = frame;
    const std::string start = ProjectsFolder();
    if (!start.empty() && fs::is_directory(start))
        request.directory = QString::fromStdString(start);
    const std::optional<QString> chosen = ShowFileDialog(request);
    if (!chosen || chosen->isEmpty())
        return;
    const std::string file = chosen->toStdString();
    // Yes takes the pass that filters the file first, any other answer imports it as it is. In
    // both cases the result says whether the program is to be closed.
    const int answer = ShowMessageBox(uiString(10, 159), kProgramTitle, mbox::kYesNo | mbox::kIconQuestion);
    const bool end = answer == reply::kYes ? ImportPreprocessedBuildingFile(file, projectDir, frame, document)
                                           : ImportBDLInputFile(file, projectDir, frame, document);
    frame->SetStatusText(nullptr);
    if (end) {
        // The exit is posted as a command to the frame, and the function returns at once: the
        // working folder, the interface mode and the project tab matter only to a program that
        // goes on.
        PostMessage(frame, msg::kWmCommand, quintptr(cmd::kAppExit), 0);
        return;
    }
    QDir::setCurrent(previous);
    frame->SetInterfaceMode(-1, -1, true);
    frame->ActivateProjectTab(nullptr);
}

} // namespace talvane::shell
