// The work the component model asks of the processor: every request runs on
// the project's own files in the project's folder, and what the processor
// says it left undone (its notes on the listing) makes the call fail with
// that text in the error records. Re-evaluation of expressions, defaulting,
// geometry and the simulation data file go through here.
#include "platform/tamsel32/Tamsel32.h"

#include "parsek/Parsek32.h"
#include "parsek/ParsekProtocol.h"
#include "platform/tamsel32/TamselState.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using tamsel::loadedBlock;
using tamsel::model;
using tamsel::requestBlockOf;
using tamsel::tables;

// The processor's listing of requests served on a loaded model, and the mark
// of its notes of work not done (a line of the file, the record's carriage
// control blank gone).
constexpr const char* kListingName = "Parsek.OUT";
constexpr std::string_view kNoteMark = "*** ";

std::uintmax_t sizeOf(const fs::path& path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

// The notes the processor added to its listing after `from` bytes.
std::vector<std::string> notesSince(const fs::path& listing, std::uintmax_t from)
{
    std::vector<std::string> notes;
    std::ifstream in(listing, std::ios::binary);
    if (!in)
        return notes;
    // A listing started afresh is read whole.
    in.seekg(static_cast<std::streamoff>(sizeOf(listing) >= from ? from : 0));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with(kNoteMark))
            notes.push_back(line.substr(kNoteMark.size()));
    }
    return notes;
}

// Runs an export on the project's files, in the project's folder.
tamsel::RequestOutcome runOnProject(BDLPointerBlock& block, std::int32_t (*run)())
{
    tamsel::RequestOutcome out;
    const auto& m = model();
    if (!tamsel::setFileNames(block, m.projectDir, m.inputFile))
        return out;
    const fs::path listing = fs::path(m.projectDir) / kListingName;
    const std::uintmax_t before = sizeOf(listing);
    out.result = tamsel::runInFolder(m.projectDir, run);
    out.notes = notesSince(listing, before);
    return out;
}

// The simulation data file of the project's input: its prefix (the name up
// to its first dot, the dot kept) and "STD".
fs::path dataFilePath()
{
    const auto& m = model();
    const std::size_t dot = m.inputFile.find('.');
    return fs::path(m.projectDir) / ((dot == std::string::npos ? m.inputFile : m.inputFile.substr(0, dot + 1)) + "STD");
}

// What tells one written file from another: a file replaced whole is a new
// file, one rewritten in place has a new modification time.
using FileStamp = std::tuple<ino_t, std::int64_t, std::int64_t, off_t>;
FileStamp stampOf(const fs::path& path)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return {st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size};
}

int noModel(int failure)
{
    model().errors = {tamsel::makeError(0, 0, 0, "No model is loaded.")};
    return failure;
}

int noComponent(int command, int reference, int failure)
{
    model().errors = {tamsel::makeError(
        0, 0, reference, "No component " + std::to_string(reference) + " of command " + std::to_string(command) + ".")};
    return failure;
}

// An expression-engine request in the block, run; -1 when the export could
// not run it, else the request's result. Its error records join the model's.
int evaluate(std::string_view call, parsek::BDLRequestBlock& rb)
{
    model().errors.clear();
    const tamsel::RequestOutcome outcome = tamsel::expressionRequest();
    tamsel::takeRequestErrors();
    if (!outcome.clean())
        tamsel::recordOutcome(call, outcome);
    return outcome.result < 0 ? -1 : rb.result;
}

// A geometry request: 1 when the processor did it, -1 otherwise.
int geometry(std::string_view call, int selector, int command, int reference)
{
    const tamsel::RequestOutcome outcome =
        tamsel::serveRequest(static_cast<int>(parsek::ServerMode::Geometry), selector, command, reference);
    if (outcome.clean())
        return 1;
    tamsel::recordOutcome(call, outcome);
    return -1;
}

} // namespace

namespace tamsel {

BDLPointerBlock* loadedBlock() { return tables().block() ? GetBDLStruct() : nullptr; }

parsek::BDLRequestBlock* requestBlockOf(BDLPointerBlock* block)
{
    return block && block->requestBlock ? reinterpret_cast<parsek::BDLRequestBlock*>(block->requestBlock) : nullptr;
}

RequestOutcome serveRequest(int mode, int selector, int command, int component, std::string_view name)
{
    BDLPointerBlock* block = loadedBlock();
    if (!block)
        return {};
    auto& w = block->words;
    w[parsek::kServerModeWord] = mode;
    w[parsek::kServerSelectorWord] = selector;
    w[parsek::kServerKindWord] = command;
    w[parsek::kServerComponentWord] = component;
    std::string padded(name.substr(0, 4 * parsek::kNameWords));
    padded.resize(4 * parsek::kNameWords, ' ');
    std::memcpy(&w[parsek::kServerNameWord], padded.data(), padded.size());
    return runOnProject(*block, &QV_Parsek);
}

RequestOutcome expressionRequest()
{
    BDLPointerBlock* block = loadedBlock();
    return block && block->requestBlock ? runOnProject(*block, &BDLEXPGLOBAL) : RequestOutcome{};
}

void recordOutcome(std::string_view call, const RequestOutcome& outcome)
{
    auto& errors = model().errors;
    const std::string who(call);
    if (outcome.result < 0)
        errors.push_back(makeError(
            0, 0, 0, who + ": the processor could not start the request (see Parsek.out in the project folder)."));
    else if (outcome.result > 0)
        errors.push_back(makeError(0, 0, 0,
            who + ": the processor found " + std::to_string(outcome.result) +
                " errors (see Parsek.out in the project folder)."));
    for (const std::string& note : outcome.notes)
        errors.push_back(makeError(0, 0, 0, who + ": " + note));
}

void takeRequestErrors()
{
    const parsek::BDLRequestBlock* rb = requestBlockOf(loadedBlock());
    if (!rb)
        return;
    for (int i = 0; i < std::clamp(rb->errorCount, 0, parsek::kErrorRecords); ++i) {
        ErrorRecord r{};
        std::memcpy(r.data(), &rb->errors[i], sizeof r);
        model().errors.push_back(r);
    }
}

void clearRequestErrors()
{
    if (parsek::BDLRequestBlock* rb = requestBlockOf(loadedBlock())) {
        std::memset(rb->errors, 0, sizeof rb->errors);
        rb->errorCount = 0;
    }
}

void clearChangeLog()
{
    if (BDLPointerBlock* block = loadedBlock(); block && block->exprTable)
        std::fill_n(block->exprTable, parsek::kExprTableWords, 0);
}

void logCommandChange(int command, int keyword, int status, int flag)
{
    // The log: the number of entries and a saved value word, then entries of
    // seven words (command, keyword, element, reference, symbol, status,
    // flag); a whole-command entry has command 0 and the command as its
    // element.
    constexpr int kHeaderWords = 2, kEntryWords = 7;
    constexpr int kEntries = (parsek::kExprTableWords - kHeaderWords) / kEntryWords;
    BDLPointerBlock* block = loadedBlock();
    if (!block || !block->exprTable)
        return;
    std::int32_t* log = block->exprTable;
    const int n = std::clamp(log[0], 0, kEntries);
    for (int i = 0; i < n; ++i) {
        const std::int32_t* e = log + kHeaderWords + i * kEntryWords;
        if (e[0] == 0 && e[1] == keyword && e[2] == command && e[3] == 0)
            return;
    }
    if (n >= kEntries)
        return;
    const std::int32_t entry[kEntryWords] = {0, keyword, command, 0, 0, status, flag};
    std::copy(std::begin(entry), std::end(entry), log + kHeaderWords + n * kEntryWords);
    log[0] = n + 1;
}

void startDependencyTracking()
{
    BDLPointerBlock* block = loadedBlock();
    parsek::BDLRequestBlock* rb = requestBlockOf(block);
    if (!rb)
        return;
    const int maxDependencies = model().maxDependencies;
    block->words[parsek::kBlockDependencySwitchWord] = maxDependencies > 0 ? 1 : 0;
    if (maxDependencies > 0) {
        parsek::RebuildAllArgs{.dependenciesPerList = maxDependencies, .writeStatistics = false}.writeTo(*rb);
        clearRequestErrors();
        const RequestOutcome outcome = expressionRequest();
        takeRequestErrors();
        if (!outcome.clean())
            recordOutcome("ReadParsekInputFile", outcome);
    }
    // What the reading evaluated is no change the program made.
    clearChangeLog();
}

} // namespace tamsel

extern "C" {

int BDLExpEvalAllDependencies(int start, int owner, int compareOwn, int flag)
{
    parsek::BDLRequestBlock* rb = requestBlockOf(loadedBlock());
    if (!rb)
        return noModel(-1);
    int reprocessed = 0;
    if (model().allTagged) {
        // Every component tagged: each command's components are defaulted,
        // checked and evaluated again, their lists renewed, and what depends
        // on them evaluated.
        auto* block = loadedBlock();
        const int commands = std::min(tables().commandCount(), (parsek::kServerListWords - 1) / 3);
        std::fill_n(block->serverList, parsek::kServerListWords, 0);
        for (int c = 1; c <= commands; ++c)
            block->serverList[1 + 3 * (c - 1)] = tables().componentCount(c) > 0 ? 1 : 0;
        rb->requestCode = static_cast<std::int32_t>(parsek::Request::ReprocessCommands);
        rb->arg1 = commands;
        rb->arg9 = 1;
        rb->arg7 = flag;
        rb->result = 0;
        tamsel::clearRequestErrors();
        reprocessed = evaluate("Tamsel32_TagAllComponentsForReEval", *rb);
        std::fill_n(block->serverList, parsek::kServerListWords, 0);
        model().allTagged = false;
        if (reprocessed == 0)
            model().errors.push_back(tamsel::makeError(
                0, 0, 0, "Tamsel32_TagAllComponentsForReEval: the processor did not evaluate the components again."));
        if (reprocessed <= 0)
            return -1;
    }
    const auto reprocessErrors = model().errors;
    // The components LIKE a changed one take the change (where they give no
    // value of their own) before what depends on them is evaluated.
    rb->requestCode = static_cast<std::int32_t>(parsek::Request::ReprocessLikeDerived);
    rb->result = 0;
    tamsel::clearRequestErrors();
    if (evaluate("BDLExpEvalAllDependencies", *rb) < 0)
        return -1;
    parsek::TagArgs{.start = start, .owner = owner, .compareOwn = compareOwn != 0, .mode = flag}.writeTo(*rb);
    rb->result = 0;
    tamsel::clearRequestErrors();
    const int tagged = evaluate("BDLExpEvalAllDependencies", *rb);
    if (reprocessed > 0)
        model().errors.insert(model().errors.begin(), reprocessErrors.begin(), reprocessErrors.end());
    if (tagged >= 0)
        tamsel::clearChangeLog(); // every logged change has reached what depends on it
    return tagged;
}

int BDLExpEvaluateEntireCommand(int command, int reference, int clearLog, int clearErrors, int fromStart, int forceNew)
{
    parsek::BDLRequestBlock* rb = requestBlockOf(loadedBlock());
    if (!rb)
        return noModel(-1);
    const int ref = tamsel::checkedReference(command, reference);
    if (ref <= 0)
        return noComponent(command, reference, -1);
    parsek::ProcessArgs{.command = command,
        .reference = ref,
        .clearLog = clearLog != 0,
        .clearErrors = clearErrors != 0,
        .fromStart = fromStart != 0,
        .forceNew = forceNew != 0}
        .writeTo(*rb);
    rb->result = 0;
    if (clearErrors == 0)
        tamsel::clearRequestErrors(); // the model's records are the latest call's
    return evaluate("BDLExpEvaluateEntireCommand", *rb);
}

int BDLExpCommandRequiresPhase2Default(int)
{
    // The processor defaults a component whole in one pass.
    return 0;
}

int BDLExpDefaultFillObject(int command, int reference, int phase)
{
    BDLPointerBlock* block = loadedBlock();
    if (!block || !block->serverList)
        return noModel(-1);
    const int ref = tamsel::checkedReference(command, reference);
    if (ref <= 0)
        return noComponent(command, reference, -1);
    model().errors.clear();
    // One listed component: defaulted by its type module (entry type 1), or
    // checked again (2); 0 checks it as when input is read.
    const int entryType = std::clamp(phase, 0, 2);
    block->serverList[0] = 1;
    block->serverList[1] = command;
    block->serverList[2] = ref;
    block->serverList[3] = entryType;
    const tamsel::RequestOutcome outcome =
        tamsel::serveRequest(static_cast<int>(parsek::ServerMode::ListedComponents), 0, command, ref);
    if (outcome.clean())
        return 1;
    tamsel::recordOutcome("BDLExpDefaultFillObject", outcome);
    return outcome.result < 0 || !outcome.notes.empty() ? -1 : 0;
}

int BDLRangeCheckComponent(int command, int reference) { return BDLExpDefaultFillObject(command, reference, 0); }

int BDLExpStoreOrCompareBDLDefaultValues(int, int, int, int) { return 0; }

int BDLExpRemoveDepListBySymbol(int symbol)
{
    parsek::BDLRequestBlock* rb = requestBlockOf(loadedBlock());
    if (!rb || symbol <= 0)
        return 0;
    parsek::FreeListsArgs{symbol}.writeTo(*rb);
    rb->result = 0;
    return tamsel::expressionRequest().result < 0 ? 0 : rb->result;
}

int BDLRecalcGeometry()
{
    model().errors.clear();
    if (!loadedBlock())
        return noModel(-1);
    return geometry("BDLRecalcGeometry", parsek::kSelectorWholeModel, 0, 0);
}

int BDLRecalcGeometryObject(int command, int reference, int)
{
    model().errors.clear();
    if (!loadedBlock())
        return noModel(-1);
    const int ref = tamsel::checkedReference(command, reference);
    if (ref <= 0)
        return noComponent(command, reference, -1);
    return geometry("BDLRecalcGeometryObject", 1, command, ref);
}

int WriteBDLStdFile()
{
    model().errors.clear();
    if (!loadedBlock())
        return noModel(1);
    const fs::path target = dataFilePath();
    const FileStamp before = stampOf(target);
    const tamsel::RequestOutcome outcome =
        tamsel::serveRequest(static_cast<int>(parsek::ServerMode::DataBuilding), 0, 0, 0);
    const bool written = fs::is_regular_file(target) && stampOf(target) != before;
    if (outcome.clean() && written)
        return 0;
    tamsel::recordOutcome("WriteBDLStdFile", outcome);
    if (!written)
        model().errors.push_back(
            tamsel::makeError(0, 0, 0, "WriteBDLStdFile: " + target.string() + " was not written."));
    return std::max(outcome.result, static_cast<int>(model().errors.size()));
}

} // extern "C"
