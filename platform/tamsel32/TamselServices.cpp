// The error record and error callback of the component model, parents, and
// the developer services: the expression trace, the dependency statistics,
// re-evaluation of the whole model, the mirror-polygon name suffixes and the
// timing of a read.
#include "platform/tamsel32/Tamsel32.h"

#include "parsek/Parsek32.h"
#include "parsek/ParsekProtocol.h"
#include "platform/tamsel32/TamselState.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tamsel::loadedBlock;
using tamsel::model;
using tamsel::requestBlockOf;

// Where the processor writes its dependency statistics in the project folder.
constexpr const char* kStatisticsFile = "qvexpdep.tmp";
// The longest mirror-name suffixes the processor keeps.
constexpr std::size_t kMirrorLongChars = 15;
constexpr std::size_t kMirrorShortChars = 7;
// The request text is zeroed before both suffixes are copied in, so the long one, at most 15
// characters from position 0, ends in zeros well before the short one begins.
constexpr std::size_t kMirrorShortAt = 100; // the short one's place in the request text

// The pointer block, made when the processor has none yet; its file names
// those the model was given.
BDLPointerBlock* blockForSettings()
{
    // Settings can arrive before any model is read, so a missing block is created here rather than
    // treated as a failure.
    BDLPointerBlock* block = GetBDLStruct();
    if (!block)
        block = INIT_BDL();
    if (block && !model().projectDir.empty())
        tamsel::setFileNames(*block, model().projectDir, model().inputFile);
    return block;
}

// Runs an expression-engine request that needs no model (a setting).
bool sendSetting(BDLPointerBlock* block) { return block && block->requestBlock && BDLEXPGLOBAL() >= 0; }

// A missing or unreadable file yields the earliest possible time, so a file that appears later
// compares as changed.
fs::file_time_type modifiedAt(const fs::path& path)
{
    std::error_code ec;
    const auto t = fs::last_write_time(path, ec);
    return ec ? fs::file_time_type::min() : t;
}

// Replaces all error records with this one message and hands back the caller's own failure value,
// since 0 means failure in some exports and -1 in others.
int failWith(int result, const std::string& message)
{
    model().errors = {tamsel::makeError(0, 0, 0, message)};
    return result;
}

} // namespace

namespace tamsel {

// Does nothing until suffixes have been stored in the model or while there is no request block.
// The copies rely on the length limits that BDLExpSetMirrorPolyStrings enforces before storing.
void sendMirrorSuffixes()
{
    const auto& m = model();
    if (m.mirrorLong.empty())
        return;
    BDLPointerBlock* block = GetBDLStruct();
    parsek::BDLRequestBlock* rb = requestBlockOf(block);
    if (!rb)
        return;
    std::memset(rb->exprText, 0, sizeof rb->exprText);
    std::memcpy(rb->exprText, m.mirrorLong.data(), m.mirrorLong.size());
    std::memcpy(rb->exprText + kMirrorShortAt, m.mirrorShort.data(), m.mirrorShort.size());
    rb->requestCode = static_cast<std::int32_t>(parsek::Request::MirrorSuffixes);
    rb->result = 0;
    sendSetting(block);
}

} // namespace tamsel

extern "C" {

// The pointer refers to the model's own record, so the caller must not free it, and its contents
// follow the model's current record. Null means there is no current record.
const BDLExpErrorStruct* BDLExpGetErrorStruct() { return model().hasCurrent ? &model().current : nullptr; }

TamselErrorCallback BDLExpGetErrorStructInfo(int* maxErrorStatus)
{
    if (maxErrorStatus)
        *maxErrorStatus = model().maxErrorStatus;
    return model().errorCallback;
}

void BDLExpSetErrorStructInfo(TamselErrorCallback callback, int maxErrorStatus)
{
    auto& m = model();
    m.errorCallback = callback;
    m.maxErrorStatus = maxErrorStatus;
    // The limit is kept twice: in the model, and in the block when one exists. Without a block
    // only the model's copy is set.
    if (BDLPointerBlock* block = GetBDLStruct())
        block->words[parsek::kHostClassLimitWord] = maxErrorStatus;
}

// Returns 1 when the processor took the setting and 0 otherwise; only a name that is too long also
// leaves an error record. With trace 0 or a null file, an empty name is sent.
int BDLExpSetErrFileFlags(int trace, int errors, int startEmpty, const char* file)
{
    BDLPointerBlock* block = blockForSettings();
    parsek::BDLRequestBlock* rb = requestBlockOf(block);
    if (!rb)
        return 0;
    const std::string name = trace != 0 && file ? file : "";
    // A name exactly as long as the buffer is refused too, because one zero byte must remain after
    // it.
    if (name.size() >= parsek::kExprTextBytes)
        return failWith(0, "BDLExpSetErrFileFlags: the file name is too long: " + name);
    std::memset(rb->exprText, 0, sizeof rb->exprText);
    std::memcpy(rb->exprText, name.data(), name.size());
    rb->requestCode = static_cast<std::int32_t>(parsek::Request::ExpressionFile);
    rb->arg1 = trace;
    rb->arg2 = errors;
    rb->arg9 = startEmpty;
    return sendSetting(block) ? 1 : 0;
}

// Success is judged by the file itself: it must exist after the request with a modification time
// other than the one taken before. A file left from an earlier run therefore does not count.
int BDLExpDumpExpDepList()
{
    parsek::BDLRequestBlock* rb = requestBlockOf(loadedBlock());
    if (!rb)
        return failWith(-1, "BDLExpDumpExpDepList: no model is loaded.");
    const fs::path file = fs::path(model().projectDir) / kStatisticsFile;
    const auto before = modifiedAt(file);
    rb->requestCode = static_cast<std::int32_t>(parsek::Request::WriteDependencyStatistics);
    const tamsel::RequestOutcome outcome = tamsel::expressionRequest();
    if (outcome.result < 0 || !fs::is_regular_file(file) || modifiedAt(file) == before)
        return failWith(
            -1, "BDLExpDumpExpDepList: " + file.string() + " was not written (see Parsek.out in the project folder).");
    model().errors.clear();
    return 1;
}

// Nothing is evaluated here. The flag makes the next BDLExpEvalAllDependencies reprocess every
// command that has components, and that call resets it. The return value is the number of
// components tagged.
int Tamsel32_TagAllComponentsForReEval(int)
{
    if (!loadedBlock())
        return failWith(-1, "Tamsel32_TagAllComponentsForReEval: no model is loaded.");
    auto& m = model();
    m.allTagged = true;
    int components = 0;
    const auto t = tamsel::tables();
    // A command that keeps its components under another command's storage is skipped, so shared
    // components are counted once.
    for (int c = 1; c <= t.commandCount(); ++c)
        if (t.storageCommand(c) == c)
            components += std::max(0, t.componentCount(c));
    return components;
}

// Both suffixes must be given and fit, at most 15 and 7 characters; otherwise 0 is returned and
// the stored pair stays as it was. A result of 1 means the pair was stored, even if there was no
// block to send it to.
int BDLExpSetMirrorPolyStrings(const char* longSuffix, const char* shortSuffix)
{
    const std::string longText = longSuffix ? longSuffix : "";
    const std::string shortText = shortSuffix ? shortSuffix : "";
    if (longText.empty() || shortText.empty() || longText.size() > kMirrorLongChars ||
        shortText.size() > kMirrorShortChars)
        return 0;
    auto& m = model();
    m.mirrorLong = longText;
    m.mirrorShort = shortText;
    tamsel::sendMirrorSuffixes();
    return 1;
}

int Tamsel_TestSpeed(int command, int reference, int mode)
{
#ifdef NDEBUG
    static_cast<void>(command);
    static_cast<void>(reference);
    static_cast<void>(mode);
    return failWith(-1, "Tamsel_TestSpeed: the speed test is part of debug builds only.");
#else
    if (mode == 1) {
        // The project's input read again, as the program reads it.
        const auto& m = model();
        return ReadParsekInputFile(BDLExpGetInputUnitsType(), 0, std::max(m.maxDependencies, 0), 1, 0, nullptr);
    }
    if (tamsel::checkedReference(command, reference) <= 0)
        return failWith(-1,
            "Tamsel_TestSpeed: no component " + std::to_string(reference) + " of command " + std::to_string(command) +
                ".");
    // Log and errors are cleared and evaluation runs from the start, with forceNew off.
    return BDLExpEvaluateEntireCommand(command, reference, 1, 1, 1, 0);
#endif
}

// Returns 0 for a reference that belongs to no command or has no valid row. A stored parent of -12
// is returned as 12.
int BDLExpGetParentReference(int reference)
{
    const auto t = tamsel::tables();
    if (t.commandOfReference(reference) <= 0)
        return 0;
    const auto row = t.component(reference);
    // The processor keeps a parent named by the child's reference negative.
    return row.valid() ? std::abs(static_cast<int>(row.parent())) : 0;
}

// Counts vertices from V1 up to the first one missing, so a gap ends the count: with V1 to V4 and
// V6 set, the result is 4.
int BDLExpGetNumPolygonVertices(int polygonReference)
{
    constexpr int kPolygon = 40;
    constexpr int kMaxVertices = 120;
    const auto t = tamsel::tables();
    if (t.commandOfReference(polygonReference) != kPolygon)
        return 0;
    int n = 0;
    for (; n < kMaxVertices; ++n) {
        const int keyword = t.keywordNamed(kPolygon, "V" + std::to_string(n + 1));
        float x = 0, y = 0;
        // Both coordinates come from the same keyword, x with index 0 and y with index 1. A vertex
        // counts only if both are retrieved and neither is a reserved value.
        if (keyword <= 0 || TamselRetrieveData(kPolygon, keyword, &x, polygonReference, 0, 0, -1, -1, -1, 0, 2) == 0 ||
            TamselRetrieveData(kPolygon, keyword, &y, polygonReference, 1, 0, -1, -1, -1, 0, 2) == 0 ||
            IsBDLReservedValue(x) != 0 || IsBDLReservedValue(y) != 0)
            break;
    }
    return n;
}

int BDLExpDefaultFillLinkedComponents()
{
    const int* mods = BDLExpGetBDLMods();
    if (!mods)
        return 0;
    // The pairs are gathered before any request runs, so the defaulting loop does not depend on
    // the change list staying the same. A component with several logged changes is defaulted once.
    std::vector<std::pair<int, int>> done;
    for (int i = 0; i < mods[0]; ++i) {
        // The list has one count word and one further word before its seven-word entries, as in
        // logCommandChange, so m points one word ahead of its entry. For i = 1, the command is
        // mods[9] and the reference mods[12].
        const int* m = mods + 1 + 7 * i;
        const std::pair<int, int> component{m[1], m[4]};
        if (std::find(done.begin(), done.end(), component) != done.end())
            continue;
        done.push_back(component);
    }
    // A negative result stops the loop, and components already defaulted stay so. A result of 0,
    // errors found but no notes, does not stop it.
    for (const auto& [command, reference] : done)
        if (BDLExpDefaultFillObject(command, reference, 1) < 0)
            return -1;
    return static_cast<int>(done.size());
}

} // extern "C"
