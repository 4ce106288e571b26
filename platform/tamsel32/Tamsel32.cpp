// Model life, commands, references and symbols of the component model.
#include "platform/tamsel32/Tamsel32.h"

#include "parsek/Parsek32.h"
#include "parsek/ParsekProtocol.h"
#include "platform/tamsel32/TamselState.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <system_error>

namespace tamsel {

// Keeps the single state of the component model and offers it to the host as C functions. A host
// gives the folders first, then reads an input file, which fills the processor's tables and marks
// the model valid; imports add to that model. Queries go through tables() and changes through
// editor(), and both are empty while no model is valid, so calls then mostly answer 0. While the
// processor runs, its progress and diagnostics come back through two callbacks that record the
// current error and can stop the run. References from the host pass checkedReference in most
// calls, where a negative one means the active component.
ModelState& model()
{
    static ModelState s;
    return s;
}

// Returns a copy that is cheap to make, since the keyword layout is shared. While a read is under
// way the model is not valid and the copy is empty; callbacks that need names then build a view on
// the block themselves.
Tables tables()
{
    if (!model().valid)
        return Tables();
    // The view (and the keyword layout it works out) is kept until the next
    // run of the reader or another block.
    static Tables view;
    static int viewLoads = -1;
    const BDLPointerBlock* block = GetBDLStruct();
    // The load count is compared as well as the pointer, because a new read can fill the same
    // block with other tables and the old layout would then be wrong.
    if (view.block() != block || viewLoads != model().loads) {
        view = Tables(block);
        view.totalKeywords(); // the layout, worked out once for every copy
        viewLoads = model().loads;
    }
    return view;
}
// Made anew at each call, with no layout kept from earlier ones. Without a valid model its rows
// are invalid and its words null, which callers test before they write.
TablesEditor editor() { return model().valid ? TablesEditor(GetBDLStruct()) : TablesEditor(); }

// Turns the host's reference into one that surely belongs to the command, or 0. With first
// component 100 and 3 components, 100 to 102 pass and 103 gives 0. A negative reference gives the
// active component.
int checkedReference(int command, int reference)
{
    const auto t = tables();
    if (reference < 0)
        return t.reference(command, -1);
    const int first = t.reference(command, 0);
    return first > 0 && reference >= first && reference < first + BDLExpGetCommandNumOccurences(command) ? reference
                                                                                                         : 0;
}

// The working folder belongs to the whole process, so it is put back after the run. When the
// folder cannot be entered, run is not called and the result is -1, which callers treat as a
// failed read.
int runInFolder(const std::string& folder, std::int32_t (*run)())
{
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    std::filesystem::current_path(folder, ec);
    if (ec)
        return -1;
    const int result = run();
    std::filesystem::current_path(cwd, ec);
    return result;
}

} // namespace tamsel

namespace {

namespace fs = std::filesystem;
using tamsel::model;
using tamsel::tables;

// The processor's diagnostic classes that reach a read callback: errors
// (class 1, message type 4) and warnings (class 2, type 5).
constexpr int kWarningClass = 2;
constexpr int kMessageOfClass = 3; // class + 3 is the message type

// A text of the processor's words, NUL-terminated in out, trailing blanks cut.
void copyText(char* out, std::size_t room, std::string text)
{
    // Without a NUL, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    // For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // everything is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    // Leaves one byte for the NUL; room must therefore be at least 1.
    text.resize(std::min(text.size(), room - 1));
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
}

// The processor's progress report of a read or an import: one component (2)
// or the final processing (3), passed on to the read's callback.
int gLastLine = 0; // the input line of the latest progress report

// A nonzero answer from the callback sets aborted, which stays set: later reports return 1 too
// until the next read or import clears it.
int onProgress(int type, int line, int command, int symbol)
{
    auto& m = model();
    gLastLine = line;
    if (m.readCallback && m.readCallback(type, line, command, symbol) != 0)
        m.aborted = true;
    return m.aborted ? 1 : 0;
}

// The processor's report of a diagnostic: it becomes the current error
// record; the host's error callback hears it, or, without one, the read's
// callback hears errors and warnings.
int onDiagnostic(int cls)
{
    // The record is filled before any callback is called, so that the callback can ask for the
    // details of the error it is told about.
    auto& m = model();
    const BDLPointerBlock* block = GetBDLStruct();
    if (!block)
        return 0;
    using namespace parsek;
    const auto& w = block->words;
    BDLExpErrorStruct& e = m.current;
    e.severity = cls;
    e.number = w[kHostNumberWord];
    e.line = w[kHostLineWord];
    e.command = w[kHostKindWord];
    e.type = w[kHostTypeWord];
    e.symbol = w[kHostNameSymbolWord];
    e.keyword = w[kHostKeywordWord];
    constexpr int kTextWords = 256;
    copyText(e.message, sizeof e.message,
        std::string(reinterpret_cast<const char*>(w + kHostTextWord), std::size_t{kTextWords} * 4));
    copyText(e.inputLine, sizeof e.inputLine, block->hostInputLine);
    copyText(e.underline, sizeof e.underline, block->hostMarkerLine);
    m.hasCurrent = true;
    int stop = 0;
    // A class above the wanted limit is still kept as the current error, but no callback hears it.
    // With a limit of 1, a warning of class 2 ends here.
    if (cls > m.maxErrorStatus)
        return 0;
    // The two callbacks are alternatives. With an error callback set, the read callback gets no
    // diagnostics; without one, it hears class 1 as type 4 and class 2 as type 5.
    if (m.errorCallback)
        stop = m.errorCallback(cls);
    else if (m.readCallback && cls >= 1 && cls <= kWarningClass)
        stop = m.readCallback(cls + kMessageOfClass, e.line, e.command, e.symbol);
    if (stop != 0)
        m.aborted = true;
    return m.aborted ? 1 : 0;
}

using tamsel::sendMirrorSuffixes;

// A read that cannot start tells its callbacks why, as one error on no line.
void reportNotStarted(const std::string& why, TamselMessageCallback callback)
{
    // The record is set first, as the callbacks may read it. Their answers are ignored, since
    // there is no run to stop.
    auto& m = model();
    m.current = BDLExpErrorStruct{};
    m.current.severity = 1;
    copyText(m.current.message, sizeof m.current.message, why);
    m.hasCurrent = true;
    if (m.errorCallback)
        m.errorCallback(1);
    else if (callback)
        callback(kTamselMessageError, 0, 0, 0);
}

// The error record of a read or an import the callback stopped.
void recordAbort(const std::string& what)
{
    // The line is named only when it lies between 1 and 999999. A stop before the first progress
    // report leaves it at 0 and the message goes without.
    const int line = gLastLine;
    model().errors.push_back(tamsel::makeError(0, 0, 0,
        what + " was aborted" + (line > 0 && line < 1000000 ? " near line " + std::to_string(line) : std::string()) +
            "."));
}

// An empty folder stays empty: a slash there would turn a relative path into one from the root.
std::string withSlash(std::string dir)
{
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

// Packs a text into block words first..; the count word gets the word count.
// A directory is padded with separators: the processor reads every character.
bool setBlockText(BDLPointerBlock& block, int countWord, int firstWord, int maxWords, std::string text, char pad)
{
    // Rounds the length up to whole words: 10 characters become 12 and take 3 words. The filler is
    // a separator for folders, where extra slashes do no harm, and a blank for file names.
    text.resize((text.size() + 3) / 4 * 4, pad);
    const int words = static_cast<int>(text.size() / 4);
    // Tested before anything is written, so a text that is too long leaves both the words and
    // their count as they were.
    if (words > maxWords)
        return false;
    std::memcpy(block.words + firstWord, text.data(), text.size());
    block.words[countWord] = words;
    return true;
}

// Units type 1 has a table file of its own, but the common one is accepted in its place. For other
// types both tests look for the same file.
bool keywordTablesPresent(int unitsType)
{
    const auto& m = model();
    return fs::is_regular_file(fs::path(m.engineDir) / (unitsType == 1 ? "BDLKEYm.BIN" : "BDLKEY.BIN")) ||
        fs::is_regular_file(fs::path(m.engineDir) / "BDLKEY.BIN");
}

// Symbol names compare without trailing blanks.
std::string trimmed(const char* name)
{
    // Null is taken as an empty name, which the searches below refuse to match.
    std::string s = name ? name : "";
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Starts the libraries that read the tables, when the host has loaded them:
// the component model is where they learn that tables exist.
void startReaders(const std::string& engineDir)
{
    using BlockSource = BDLPointerBlock* (*)();
    // Each function is looked up by name in what the process has loaded, and one that is absent is
    // skipped, so this library needs no link to the readers. The block source is handed over
    // before the calls that initialise and load.
    if (auto setSource = reinterpret_cast<void (*)(BlockSource)>(dlsym(RTLD_DEFAULT, "Modax_SetBlockSource")))
        setSource(&GetBDLStruct);
    if (auto init = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_DEFAULT, "Modax32_Init")))
        init("");
    if (auto load = reinterpret_cast<int (*)(int, const char*)>(dlsym(RTLD_DEFAULT, "Modax32_LoadSymbolData")))
        load(0, engineDir.c_str());
    if (auto init = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_DEFAULT, "Kitbin32_Init")))
        init(engineDir.c_str());
}

// A symbol of the keyword tables (a code-word and the like) rather than the
// name of a component of the project.
bool isPredefinedSymbol(const tamsel::Tables& t, int s)
{
    // The predefined symbols stand at the front of the table. If the count is 500, symbol 500 is
    // predefined by its place, while 501 is so only if its kind code is 100 or more.
    const int predefined = t.valid() && t.block()->symbolControl ? t.block()->symbolControl[2] : 0;
    return s <= predefined || t.symbol(s).kindCode() >= 100;
}

} // namespace

// Checks the same four texts that setFileNames packs, before a read changes anything, and returns
// the message for the first that does not fit. An empty result means that all fit. Keep the two
// functions in step when a text or a limit changes.
std::string tamsel::fileNamesTooLong(const std::string& folder, const std::string& input)
{
    using namespace parsek;
    // A limit of n words admits exactly 4 * n characters. setBlockText's rounding up to whole
    // words cannot push a text that passes here over the limit.
    const auto over = [](const std::string& text, int words) { return text.size() > std::size_t(words) * 4; };
    const auto& m = model();
    const auto said = [](const char* what, const std::string& text, int words) {
        return "The " + std::string(what) + " " + text + " is longer than the processor takes (" +
            std::to_string(text.size()) + " characters, at most " + std::to_string(words * 4) +
            "); the model in force is kept.";
    };
    if (over(m.engineDir, kPathTextWords))
        return said("engine folder", m.engineDir, kPathTextWords);
    if (over(folder, kPathTextWords))
        return said("project folder", folder, kPathTextWords);
    if (over(input, kPathTextWords))
        return said("input file name", input, kPathTextWords);
    if (over(m.projectDir + "user.lib", kUserLibraryWords))
        return said("user library path", m.projectDir + "user.lib", kUserLibraryWords);
    return {};
}

// Also connects the callbacks, so the caller must set m.readCallback before the call for progress
// to be reported. The texts are packed in turn and the first that does not fit ends the chain with
// false, with the earlier ones already written.
bool tamsel::setFileNames(BDLPointerBlock& block, const std::string& folder, const std::string& input)
{
    const auto& m = model();
    block.words[parsek::kQuietBoxesWord] = 1; // the reader's boxes stay quiet: its errors are counted
    // Every diagnostic up to the highest class wanted comes to the model; the
    // progress of a read only while one is under way.
    block.words[parsek::kHostClassLimitWord] = m.maxErrorStatus;
    block.errorCallback = &onDiagnostic;
    block.importProgress = m.readCallback ? &onProgress : nullptr;
    // The user library sits in the project folder.
    using namespace parsek;
    return setBlockText(block, kKeywordDirCountWord, kKeywordDirWord, kPathTextWords, m.engineDir, '/') &&
        setBlockText(block, kProjectDirCountWord, kProjectDirWord, kPathTextWords, folder, '/') &&
        setBlockText(block, kInputNameCountWord, kInputNameWord, kPathTextWords, input, ' ') &&
        setBlockText(block, kUserLibraryCountWord, kUserLibraryWord, kUserLibraryWords, m.projectDir + "user.lib", ' ');
}

extern "C" {

// Only stores the names; a model already read is left alone. The folders get their final slash
// here because later code joins file names to them directly. Null arguments become empty strings.
void TamselInitFileDirInfo(const char* projectDir, const char* engineDir, const char* inputFile, int)
{
    auto& m = model();
    m.projectDir = withSlash(projectDir ? projectDir : "");
    m.engineDir = withSlash(engineDir ? engineDir : "");
    m.inputFile = inputFile ? inputFile : "";
}

// Returns the processor's result, -1 when the read cannot start or kTamselReadAborted when a
// callback stops it. Until valid is cleared, each early return leaves the previous model usable;
// after that only a finished read with a result of 0 or more makes a model valid.
int ReadParsekInputFile(int unitsType, int noFile, int maxExpDependencies, int, int, TamselMessageCallback callback)
{
    auto& m = model();
    // Everything that can be checked is checked before the processor's
    // tables are touched: a read that cannot start keeps the model in force.
    if (noFile || m.inputFile.empty() || !fs::is_regular_file(fs::path(m.projectDir) / m.inputFile) ||
        !keywordTablesPresent(unitsType)) {
        const std::string why = "The input file " + m.projectDir + m.inputFile + " or the keyword tables in " +
            m.engineDir + " cannot be found; the model in force is kept.";
        m.errors = {tamsel::makeError(0, 0, 0, why)};
        reportNotStarted(why, callback);
        return -1;
    }
    // The block is created at the first read and used again by later ones.
    BDLPointerBlock* block = GetBDLStruct();
    if (!block)
        block = INIT_BDL();
    if (!block)
        return -1;
    m.errors.clear();
    m.hasCurrent = false;
    m.aborted = false;
    // Cleared so that a stop at the init message does not name a line from an earlier read.
    gLastLine = 0;
    // Stopped before it starts, the read leaves the model in force as it was.
    if (callback && callback(kTamselMessageInit, 0, 0, 0) != 0) {
        recordAbort("The read of " + m.projectDir + m.inputFile);
        return kTamselReadAborted;
    }
    if (const std::string why = tamsel::fileNamesTooLong(m.projectDir, m.inputFile); !why.empty()) {
        m.errors = {tamsel::makeError(0, 0, 0, why)};
        reportNotStarted(why, callback);
        return -1;
    }
    // Set before setFileNames, which looks at it to decide whether the processor reports progress.
    m.readCallback = callback;
    if (!tamsel::setFileNames(*block, m.projectDir, m.inputFile)) {
        m.readCallback = nullptr;
        return -1;
    }
    // From here the tables are being rewritten, so tables() and editor() must give empty views
    // until the result is known.
    m.valid = false;
    m.allTagged = false;
    m.maxDependencies = std::max(maxExpDependencies, 0);
    // What was collected for the previous model is dropped before the new one is read; its
    // references would not fit the new tables.
    BDLExpResetModStruct();
    Tamsel_ClearReferenceList();
    sendMirrorSuffixes();
    // The reader evaluates every expression as it reads; the dependency
    // lists are built over the whole model afterwards.
    block->words[parsek::kBlockDependencySwitchWord] = 0;
    // Runs in the project folder, so relative names the processor opens are looked up there.
    const int result = tamsel::runInFolder(m.projectDir, &READ_BDL);
    // The host's callback is given for this read alone and must not be called for later work.
    m.readCallback = nullptr;
    block->importProgress = nullptr;
    // Counted even after a failure or a stop, as the tables have been touched and the view kept by
    // tables() is out of date.
    ++m.loads;
    if (m.aborted) {
        // What was read up to the stop is not the input: no model is used.
        recordAbort("The read of " + m.projectDir + m.inputFile);
        return kTamselReadAborted;
    }
    // A project folder that could not be entered gives -1 as well, and so no model.
    m.valid = result >= 0;
    if (m.valid) {
        tamsel::startDependencyTracking();
        startReaders(m.engineDir);
    }
    return result;
}

// Adds a file's components to the model in force, so a valid model is required and stays valid
// throughout. Failures before the run give -1 without a message in the error list.
int ImportParsekInputFile(const char* file, int, TamselMessageCallback callback)
{
    auto& m = model();
    if (!m.valid || !file || !*file)
        return -1;
    fs::path path = file;
    // A relative name is taken from the project folder, not from the folder the host happens to
    // work in.
    if (path.is_relative())
        path = fs::path(m.projectDir) / path;
    if (!fs::is_regular_file(path))
        return -1;
    BDLPointerBlock* block = GetBDLStruct();
    // The import runs in the imported file's own folder, which takes the place of the project
    // folder in the block until the names are set back.
    const std::string folder = withSlash(path.parent_path().string());
    if (!block)
        return -1;
    m.errors.clear();
    m.hasCurrent = false;
    m.aborted = false;
    gLastLine = 0;
    if (callback && callback(kTamselMessageInit, 0, 0, 0) != 0) {
        recordAbort("The import of " + path.string());
        return kTamselReadAborted;
    }
    m.readCallback = callback;
    if (!tamsel::setFileNames(*block, folder, path.filename().string())) {
        m.readCallback = nullptr;
        return -1;
    }
    block->words[parsek::kBlockDependencySwitchWord] = 0;
    const int result = tamsel::runInFolder(folder, &IMPORT_BDL);
    // Cleared before the names are set again below, so that the second setFileNames also
    // disconnects the progress report.
    m.readCallback = nullptr;
    ++m.loads;
    // Later requests work on the project's own files again, never on the
    // imported file's.
    tamsel::setFileNames(*block, m.projectDir, m.inputFile);
    // Done before the test for a stop, because components imported up to then remain in the model
    // either way.
    tamsel::startDependencyTracking();
    if (m.aborted) {
        // The components imported before the stop stay; the caller learns
        // that the import is not whole.
        recordAbort("The import of " + path.string());
        return kTamselReadAborted;
    }
    return result;
}

int BDLDataValid() { return model().valid && GetBDLStruct() ? 1 : 0; }

int BDLExpGetInputUnitsType()
{
    const auto* block = tables().block();
    return block && block->unitSystem ? block->unitSystem[0] : 0;
}

int BDLExpGetOutputUnitsType()
{
    const auto* block = tables().block();
    return block && block->unitSystem ? block->unitSystem[1] : 0;
}

// Despite its name, the second argument is used as a position from 0 within the command, or a
// negative number for the active component; the result is the absolute reference.
int TamselGetReferenceIndex(int command, int reference, int) { return tables().reference(command, reference); }

int GetActiveBDLReference(int command) { return tables().reference(command, -1); }

// The command is found from the reference itself. A reference no command holds gives command 0,
// then an invalid row, and the result is 0 with nothing changed.
int SetActiveBDLReference(int reference, int)
{
    const int command = BDLExpGetCommandFromReference(reference);
    auto rec = tamsel::editor().command(tables().storageCommand(command));
    if (!rec.valid())
        return 0;
    rec.currentComponent() = reference;
    return 1;
}

// To be called once the component is gone and the command's count is already lowered, since the
// count decides whether anything is left to be active.
void ResetActiveBDLReferenceFollowingDeletion(int command, int reference)
{
    auto rec = tamsel::editor().command(tables().storageCommand(command));
    if (!rec.valid())
        return;
    // A C++ reference into the command row, so the assignments below change the table directly.
    int& active = rec.currentComponent();
    // Later components move down by one. Active 105 with 103 deleted becomes 104; if the active
    // 103 is itself deleted, the one before it, 102, takes over. Only the first component has none
    // before it and is handled next.
    if (active > reference || (active == reference && active > rec.firstComponent()))
        --active;
    else if (active == reference)
        active = rec.componentCount() > 0 ? rec.firstComponent() : 0;
    // Covers the last component's deletion whichever branch ran above: an empty command has no
    // active component.
    if (rec.componentCount() <= 0)
        active = 0;
}

int BDLExpGetCommandNumOccurences(int command) { return tables().componentCount(command); }

int BDLExpGetFirstCommandReference(int command) { return tables().reference(command, 0); }

int BDLExpGetCommandMaxOccurences(int command)
{
    const auto t = tables();
    const auto rec = t.command(t.storageCommand(command));
    return rec.valid() ? std::max(0, static_cast<int>(rec.capacity())) : 0;
}

// Gives the number of components that still fit, not just yes or no: a capacity of 40 with 37 in
// use gives 3.
int BDLExpCanCreateAnother(int command)
{
    return BDLExpGetCommandMaxOccurences(command) - BDLExpGetCommandNumOccurences(command);
}

int BDLExpGetCommandFromReference(int reference) { return tables().commandOfReference(reference); }

int BDLComRefToSymbolIndex(int command, int reference, int, int, int, int)
{
    const auto rec = tables().component(tamsel::checkedReference(command, reference));
    return rec.valid() ? rec.nameSymbol() : 0;
}

// Tries the command's components in order and returns the first with that name symbol. Symbol 0 is
// refused, as it would match components without a name.
int BDLExpGetRefFromComAndSym(int command, int symbol)
{
    const auto t = tables();
    const int n = BDLExpGetCommandNumOccurences(command);
    for (int i = 0; i < n && symbol > 0; ++i) {
        const int ref = t.reference(command, i);
        if (t.component(ref).valid() && t.component(ref).nameSymbol() == symbol)
            return ref;
    }
    return 0;
}

int BDLExpGetSymbolTypeOfCommand(int command)
{
    const auto rec = tables().command(command);
    return rec.valid() ? rec.kindCode() : 0;
}

int BDLExpGetCommandFromSymbolType(int symbolType) { return tables().commandOfSymbolType(symbolType); }

int BDLExpGetSymbolIndexOfReference(int reference)
{
    const auto rec = tables().component(reference);
    return reference > 0 && rec.valid() ? rec.nameSymbol() : 0;
}

int BDLExpSymbolIndexToType(int symbol)
{
    const auto sym = tables().symbol(symbol);
    return sym.valid() ? sym.kindCode() : 0;
}

// The result counts from 1. A component whose TYPE is missing or a marker gives 1, as the first
// TYPE does; 0 means that there is no such component or the command has no TYPE keyword.
int TamselGetComponentType(int command, int reference, int, int)
{
    const int ref = tamsel::checkedReference(command, reference);
    return ref > 0 && tables().typeKeyword(command) > 0 ? tables().typeOrdinal(command, ref) + 1 : 0;
}

// Each TYPE has its own set of keyword rows, so the set number gives the TYPE, counted from 1.
// With first 41 and 10 per set, keyword 63 gives 22 / 10 + 1 = 3.
int TamselGetComponentTypeFromKeywordIndex(int command, int keyword, int)
{
    const auto t = tables();
    const auto rec = t.command(command);
    const int first = t.firstKeywordIndex(command);
    if (!rec.valid() || first <= 0 || t.typeKeyword(command) <= 0)
        return 0;
    const int perSet = rec.keywordsPerSet();
    const int sets = std::max(rec.keywordSets(), 1);
    if (perSet <= 0 || keyword < first || keyword >= first + perSet * sets)
        return 0;
    return (keyword - first) / perSet + 1;
}

int GetBDLRefErrorFlag(int reference)
{
    const auto rec = tables().component(reference);
    return rec.valid() ? rec.flags() & 3 : 0;
}

// Replaces the two lowest bits and keeps the rest: flags 13 with flag 2 become 14. Higher bits in
// flag are ignored.
int BDLRefErrorFlagReset(int reference, int flag)
{
    auto rec = tamsel::editor().component(reference);
    if (!rec.valid())
        return 0;
    rec.flags() = (rec.flags() & ~3) | (flag & 3);
    return 1;
}

void Tamsel_ClearReferenceList() { model().referenceList.clear(); }

// Returns the new entry's index from 0, the one Tamsel_GetReferenceInList takes, or -1 when the
// list is full. The same reference may be added more than once.
int Tamsel_AddToReferenceList(int reference)
{
    auto& list = model().referenceList;
    if (static_cast<int>(list.size()) >= tamsel::kReferenceListCapacity)
        return -1;
    list.push_back(reference);
    return static_cast<int>(list.size()) - 1;
}

// An index outside the list gives 0, which is no valid reference.
int Tamsel_GetReferenceInList(int i)
{
    const auto& list = model().referenceList;
    return i >= 0 && i < static_cast<int>(list.size()) ? list[i] : 0;
}

int Tamsel_GetReferenceListCount() { return static_cast<int>(model().referenceList.size()); }

// The text lives in a buffer of the calling thread and lasts until that thread's next call here; a
// caller that needs two names at once must copy the first. An unknown symbol gives an empty
// string, not null.
const char* BDLExpSymbolIndexToName(int symbol)
{
    static thread_local std::string name;
    // While a read or an import is under way, its callbacks ask about the
    // components read so far: the names come from the tables being filled.
    const auto& m = model();
    name = m.readCallback && !m.valid ? tamsel::Tables(GetBDLStruct()).symbolName(symbol) : tables().symbolName(symbol);
    return name.c_str();
}

// Gives an ordinal only for symbols whose kind belongs to a command's components. Code-words of
// other kinds give 0.
int BDLExpSymbolIndexToValue(int symbol)
{
    const auto sym = tables().symbol(symbol);
    if (!sym.valid() || BDLExpGetCommandFromSymbolType(sym.kindCode()) == 0)
        return 0;
    return sym.ordinal();
}

// Goes through the table from the front and returns the first match, so among equal names the
// lowest index wins. A negative type accepts any kind; a blank or null name finds nothing.
int BDLExpSymbolNameToIndex(const char* name, int symbolType, int)
{
    const auto t = tables();
    const std::string wanted = trimmed(name);
    for (int s = 1; s <= t.symbolCount() && !wanted.empty(); ++s)
        if ((symbolType < 0 || t.symbol(s).kindCode() == symbolType) && t.symbolName(s) == wanted)
            return s;
    return 0;
}

// The sign tells the cases apart: negative for a predefined symbol, positive for the name of a
// component, 0 for a free name. BDLExpNegatePreDefinedSymbolTableIndex turns the negative form
// back.
int BDLExpIsDuplicateUName(const char* name, int)
{
    const auto t = tables();
    const std::string wanted = trimmed(name);
    for (int s = 1; s <= t.symbolCount() && !wanted.empty(); ++s) {
        if (t.symbolName(s) != wanted)
            continue;
        if (isPredefinedSymbol(t, s))
            return -s;
        // A name whose ordinal is 0 is not counted as taken, and the search goes on past it.
        if (BDLExpGetCommandFromSymbolType(t.symbol(s).kindCode()) > 0 && t.symbol(s).ordinal() > 0)
            return s;
    }
    return 0;
}

// Uses a buffer of its own, apart from that for symbol names, so one command name and one symbol
// name can be held together. It changes at the thread's next call here.
const char* TamselGetCommandName(int command)
{
    static thread_local std::string name;
    // During a read (an error callback asks) the tables being filled answer.
    const auto& m = model();
    const tamsel::Tables t = m.readCallback && !m.valid ? tamsel::Tables(GetBDLStruct()) : tables();
    const auto rec = t.command(command);
    name = rec.valid() ? tamsel::unpackName(rec.name()) : std::string();
    return name.c_str();
}

int BDLExpIsCommandName(const char* name)
{
    const auto t = tables();
    std::string wanted = trimmed(name);
    // Only the host's name is put in capitals; the table's names are compared as they stand.
    for (char& ch : wanted)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (int c = 1; c <= t.commandCount() && !wanted.empty(); ++c) {
        const auto rec = t.command(c);
        if (rec.valid() && tamsel::unpackName(rec.name()) == wanted)
            return c;
    }
    return 0;
}

// Given -12 it returns 12 if that symbol has a name and is predefined, otherwise 0. A positive
// argument becomes negative here and fails the range test.
int BDLExpNegatePreDefinedSymbolTableIndex(int negativeIndex)
{
    const auto t = tables();
    const int s = -negativeIndex;
    if (s < 1 || s > t.symbolCount() || t.symbolName(s).empty())
        return 0;
    return isPredefinedSymbol(t, s) ? s : 0;
}

int BDLExpGetFirstKeyword(int command) { return tables().firstKeywordIndex(command); }
int BDLExpGetCommandFromKeyword(int keyword) { return tables().commandOfKeyword(keyword); }

// Moves a keyword to the same place in the set for the component's TYPE. With first 41, 10 per set
// and TYPE ordinal 2, keyword 44 becomes 41 + 20 + 3 = 64. When there is nothing to move, the
// keyword comes back unchanged instead of 0.
int BDLExpGetCommandTypeOffsetKeywordIndex(int command, int keyword, int reference)
{
    const auto t = tables();
    const auto rec = t.command(command);
    const int first = t.firstKeywordIndex(command);
    if (!rec.valid() || first <= 0 || rec.keywordSets() <= 1)
        return keyword;
    const int perSet = rec.keywordsPerSet();
    if (keyword < first || keyword >= first + perSet * rec.keywordSets())
        return keyword;
    const int ref = tamsel::checkedReference(command, reference);
    if (ref <= 0)
        return keyword;
    // Limited to the last set, so that an ordinal beyond the sets cannot lead into the next
    // command's rows.
    const int set = std::min(t.typeOrdinal(command, ref), rec.keywordSets() - 1);
    return first + set * perSet + (keyword - first) % perSet;
}

float BDLExpGetKeywordMinValue(int keyword)
{
    const auto key = tables().keyword(keyword);
    // Only value types 1 and 11 have their limit read as a float; for others the answer is 0.0,
    // which cannot be told from a real limit of zero.
    return key.valid() && (key.valueType() == 1 || key.valueType() == 11) ? tamsel::asFloat(key.minimum()) : 0.0f;
}

float BDLExpGetKeywordMaxValue(int keyword)
{
    const auto key = tables().keyword(keyword);
    return key.valid() && (key.valueType() == 1 || key.valueType() == 11) ? tamsel::asFloat(key.maximum()) : 0.0f;
}

int BDLExpCanLoadFromLibrary(int keyword)
{
    // Word 11 of a symbolic keyword names the list an unknown name is looked
    // up in; 4 is the library entries.
    constexpr int kLibraryEntries = 4;
    const auto key = tables().keyword(keyword);
    return key.valid() && tamsel::isSymbolicType(key.valueType()) && key.builtinList() == kLibraryEntries ? 1 : 0;
}

// Compares bit patterns, not numbers, so an ordinary value is not taken for a marker by rounding.
// The result is the marker's place in the list: 1 required, 2 not applicable, 3 no default, 4
// simulated.
int IsBDLReservedValue(float value)
{
    const tamsel::Word w = tamsel::asWord(value);
    const tamsel::Word markers[] = {
        bdlkey::kRequiredWord, bdlkey::kNotApplicableWord, bdlkey::kNoDefaultWord, bdlkey::kSimulatedWord};
    for (int i = 0; i < 4; ++i)
        if (w == markers[i])
            return i + 1;
    return 0;
}

int BDLExpKeyTypeNonAltSymbolic(int type) { return tamsel::isNonAltSymbolicType(type) ? 1 : 0; }

// With a null array it only counts, so a caller can ask for the number first. An array passed in
// needs room for three values.
int BDLGetSubtypeValues(int keyword, int* values)
{
    int n = 0;
    for (const int v : tables().subtypeValues(keyword))
        if (v > 0 && values)
            values[n++] = v;
        else if (v > 0)
            ++n;
    return n;
}

// A mode of 0 asks for the defined elements or those in use, any other mode for the size. A
// nonzero position overrides both and asks for the word that holds a list's position, which is 0
// for an array.
int BDLArrayOrListMaxOrNumDefined(int command, int keyword, int reference, int mode, int, int, int position)
{
    return tables().arrayOrListCount(
        command, keyword, tamsel::checkedReference(command, reference), mode == 0, position != 0);
}

// Two limits apply: the space allocated and the keyword's own maximum, where 0 or less means no
// maximum. With 20 allocated, 12 in use and a maximum of 12 the answer is 0.
int BDLOKToAddListElement(int command, int keyword, int reference)
{
    const auto t = tables();
    const int ref = tamsel::checkedReference(command, reference);
    if (ref <= 0 || t.commandOfKeyword(keyword) != command)
        return 0;
    const auto list = t.listBlock(command, keyword, ref);
    const int most = static_cast<int>(t.keyword(keyword).valueCount());
    return list.p != 0 && list.inUse < list.allocated && (most <= 0 || list.inUse < most) ? 1 : 0;
}

int Tamsel32_GetZEF2Version() { return 1; }

// Makes each command's last component the active one: first 100 with 3 components gives 102, and a
// command without components gets 0. Aliases are left alone, as their components belong to another
// row.
void Tamsel32_InitializeActiveRefs()
{
    const auto ed = tamsel::editor();
    for (int c = 1; c <= ed.commandCount(); ++c) {
        auto rec = ed.command(c);
        if (rec.aliasOf() == 0)
            rec.currentComponent() = rec.componentCount() > 0 ? rec.firstComponent() + rec.componentCount() - 1 : 0;
    }
}

// Copies one word, float or integer as stored, and returns its data status. On status 0 the buffer
// is left as it was, so callers must test the result before they use it. A negative element means
// the first.
int TamselRetrieveData(int command, int keyword, void* buffer, int reference, int element, int, int, int, int, int, int)
{
    const auto t = tables();
    const int ref = tamsel::checkedReference(command, reference);
    tamsel::Word value = 0;
    // A list keyword's value word holds its block's position; its elements
    // live in the block.
    const auto key = t.keyword(keyword);
    const bool list = key.valid() && key.valueType() > 10;
    const int e = element < 0 ? 0 : element;
    const int status =
        list ? t.readListElement(command, keyword, ref, e, value) : t.read(command, keyword, ref, e, value);
    if (status != 0 && buffer)
        std::memcpy(buffer, &value, sizeof value);
    return status;
}

// Returns 0 when there is no default, 7 or 8 when the default's status says so, and 1 for any
// other default. The value may be copied even if its status cannot be read; that case also gives
// 1.
int TamselRetrieveDefault(int command, int keyword, void* buffer, int reference, int element, int, int)
{
    const auto t = tables();
    if (!t.valid() || command <= 0)
        return 0; // no model, or no command: no default
    const int ref = tamsel::checkedReference(command, reference);
    const int e = element < 0 ? 0 : element;
    // Without a component the defaults of the first TYPE are used.
    const int ordinal = ref > 0 ? t.typeOrdinal(command, ref) : 0;
    if (t.commandOfKeyword(keyword) != command)
        return 0;
    const auto value = t.defaultWord(command, keyword, e, ordinal);
    const auto cmd = t.command(t.storageCommand(command));
    const int length = cmd.defaultLength() > 0 ? cmd.defaultLength() : cmd.valueLength();
    // The default's status sits one block before it.
    const auto status = t.defaultWord(command, keyword, e - length, ordinal);
    if (!value)
        return 0;
    if (buffer)
        std::memcpy(buffer, &*value, sizeof *value);
    const int s = status ? *status % 32 : 0;
    return s == 7 || s == 8 ? s : 1;
}

// A null buffer makes the retrieval return the status alone.
int BDLExpGetBDLDataType(int command, int keyword, int element, int reference)
{
    return TamselRetrieveData(command, keyword, nullptr, reference, element, 0, -1, -1, -1, 0, 2);
}

int BDLExpSetBDLDataType(int command, int keyword, int element, int reference, int status)
{
    const auto e = tamsel::editor();
    const auto pos =
        e.statusPosition(command, keyword, tamsel::checkedReference(command, reference), element < 0 ? 0 : element);
    // A status must lie in 0 to 31, as the bits above belong to other flags. The assignment below
    // keeps those: a word of 37 set to status 3 becomes 35.
    tamsel::Word* w = pos > 0 && status >= 0 && status < 32 ? e.word(pos) : nullptr;
    if (!w)
        return 0;
    *w = *w - *w % 32 + status;
    return 1;
}

// The buffer must hold kExpressionTextBytes; a longer text is cut to leave room for the NUL. The
// result is the length copied, and 0 comes with an empty string.
int TamselGetExpressionText(int command, int keyword, int element, int reference, char* buffer)
{
    if (!buffer)
        return 0;
    const std::string text = tables().expressionText(
        command, keyword, tamsel::checkedReference(command, reference), element < 0 ? 0 : element);
    const std::size_t n = std::min<std::size_t>(text.size(), tamsel::kExpressionTextBytes - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// Level -1 asks for the expression given to the component, 2 for the program's default and 8 for
// the user's, the same numbers as the default's status. Any other level gives 0 and leaves the
// buffer alone.
int TamselGetExpressionTextAt(int command, int keyword, int element, int reference, char* buffer, int level)
{
    if (level == -1)
        return TamselGetExpressionText(command, keyword, element, reference, buffer);
    if (!buffer || (level != 2 && level != 8))
        return 0;
    // Emptied before the checks that can still return, so the caller finds a terminated string in
    // those cases too.
    buffer[0] = '\0';
    const auto t = tables();
    if (!t.valid() || command <= 0 || t.commandOfKeyword(keyword) != command)
        return 0; // no model, or no keyword of the command: no expression
    const int ref = tamsel::checkedReference(command, reference);
    const int ordinal = ref > 0 ? t.typeOrdinal(command, ref) : 0;
    const std::string text = t.defaultExpressionText(command, keyword, element < 0 ? 0 : element, ordinal, level == 8);
    const std::size_t n = std::min<std::size_t>(text.size(), tamsel::kExpressionTextBytes - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

} // extern "C"
