// What a host and Parsek32 share beside the exports: the data words of the
// pointer block, the component server's request words and modes, and the
// expression engine's request block with its request codes. A host includes
// this header and Parsek32.h, nothing else of the processor.
#pragma once

#include "Parsek32.h"

#include <cstddef>
#include <cstdint>

namespace parsek {

// ---- Data words of the pointer block (BDLPointerBlock::words) ----

inline constexpr int kQuietBoxesWord = 0; // non-zero keeps the processor's boxes quiet
// The three path texts: a word count, then 64 words of 4 characters each.
inline constexpr int kKeywordDirCountWord = 1;
inline constexpr int kProjectDirCountWord = 2;
inline constexpr int kInputNameCountWord = 3;
inline constexpr int kKeywordDirWord = 4; // 4-67
inline constexpr int kProjectDirWord = 68; // 68-131
inline constexpr int kInputNameWord = 132; // 132-195
inline constexpr int kPathTextWords = 64;
inline constexpr int kBlockVariantWord = 261; // keyword-table variant, set by the host
inline constexpr int kBlockCommandCountWord = 262; // number of commands in the keyword tables
inline constexpr int kDefaultsStateWord = 263; // defaults state of the stored keyword defaults
inline constexpr int kDefaultsUnitsWord = 264; // unit system of the stored keyword defaults
inline constexpr int kBlockDependencySwitchWord = 276; // set by the host: keep dependency lists
inline constexpr int kUserLibraryCountWord = 285;
inline constexpr int kUserLibraryWord = 286; // 286-317
inline constexpr int kUserLibraryWords = 32;
// The host error record: the class limit, then the last diagnostic.
inline constexpr int kHostRecordWord = 336;
inline constexpr int kHostClassLimitWord = 337; // classes above it reach the host
inline constexpr int kHostNumberWord = 338; // diagnostic number
inline constexpr int kHostLineWord = 339; // input line
inline constexpr int kHostKindWord = 340; // command of the current component
inline constexpr int kHostTypeWord = 341; // its TYPE code
inline constexpr int kHostNameSymbolWord = 342; // symbol of its name, 0 none
inline constexpr int kHostKeywordWord = 343; // keyword position, 0 none
inline constexpr int kHostTextWord = 344; // 344-599: the message text

// ---- The component server's request (QV_Parsek) ----

inline constexpr int kServerModeWord = 272;
inline constexpr int kServerSelectorWord = 273; // mode 1: 0 whole model; mode 4: entry; mode 5: 1 resets values
inline constexpr int kServerKindWord = 274;
inline constexpr int kServerComponentWord = 275;
inline constexpr int kServerNameWord = 277; // 277-284: the name of mode 5
inline constexpr std::int32_t kNameWords = 8; // a name: 32 characters, 4 a word

enum class ServerMode : std::int32_t {
    Geometry = 1,
    ListedComponents = 2,
    DataBuilding = 3,
    LibraryFill = 4,
    FindOrCreate = 5,
};
// The selector word of mode 1: the whole model, or the component it names.
inline constexpr std::int32_t kSelectorWholeModel = 0;
// The selector word of mode 5: a found component's values go back to the
// marker words.
inline constexpr std::int32_t kSelectorResetValues = 1;

// Words of the arrays the pointer block addresses.
inline constexpr int kRequestBlockWords = 1424;
inline constexpr int kExprTableWords = 35002; // the expression engine's change log
inline constexpr int kServerListWords = 1025; // count word and 1024 words of entries

static_assert(offsetof(BDLPointerBlock, words) == 0);
static_assert(kBlockVariantWord * 4 == 1044);
static_assert(kBlockCommandCountWord * 4 == 1048);
static_assert(kServerModeWord * 4 == 1088);
static_assert(kBlockDependencySwitchWord * 4 == 1104);

// ---- The expression engine's request block ----

inline constexpr int kExprTextBytes = 4096;
inline constexpr int kErrorRecords = 11;
inline constexpr int kErrorMessageBytes = 128;

// One error record: offsets of the offending text (or, for an evaluation
// error, the keyword and element + 1), the code (or the component), and the
// message blank-padded to 128 characters without a terminator.
struct ExprErrorRecord
{
    std::int32_t start;
    std::int32_t end;
    std::int32_t code; // nonzero: the record is in use
    char message[kErrorMessageBytes];
};

struct BDLRequestBlock
{
    std::int32_t requestCode;
    std::int32_t arg1; // command
    std::int32_t arg2; // keyword
    std::int32_t arg3; // 1-based element
    std::int32_t arg4; // component reference
    std::int32_t arg5; // text length
    std::int32_t arg6; // data status (+ 1000 x flag for the set-value request)
    std::int32_t arg7;
    std::int32_t arg8;
    std::int32_t arg9;
    char exprText[kExprTextBytes]; // not NUL-terminated
    std::int32_t arg10;
    std::int32_t arg11;
    std::int32_t result;
    std::int32_t callDepth;
    std::int32_t errorCount;
    ExprErrorRecord errors[kErrorRecords];
};

static_assert(sizeof(ExprErrorRecord) == 140);
static_assert(offsetof(ExprErrorRecord, start) == 0);
static_assert(offsetof(ExprErrorRecord, end) == 4);
static_assert(offsetof(ExprErrorRecord, code) == 8);
static_assert(offsetof(ExprErrorRecord, message) == 12);

static_assert(offsetof(BDLRequestBlock, requestCode) == 0);
static_assert(offsetof(BDLRequestBlock, arg1) == 4);
static_assert(offsetof(BDLRequestBlock, arg2) == 8);
static_assert(offsetof(BDLRequestBlock, arg3) == 12);
static_assert(offsetof(BDLRequestBlock, arg4) == 16);
static_assert(offsetof(BDLRequestBlock, arg5) == 20);
static_assert(offsetof(BDLRequestBlock, arg6) == 24);
static_assert(offsetof(BDLRequestBlock, arg7) == 28);
static_assert(offsetof(BDLRequestBlock, arg8) == 32);
static_assert(offsetof(BDLRequestBlock, arg9) == 36);
static_assert(offsetof(BDLRequestBlock, exprText) == 40);
static_assert(offsetof(BDLRequestBlock, arg10) == 4136);
static_assert(offsetof(BDLRequestBlock, arg11) == 4140);
static_assert(offsetof(BDLRequestBlock, result) == 4144);
static_assert(offsetof(BDLRequestBlock, callDepth) == 4148);
static_assert(offsetof(BDLRequestBlock, errorCount) == 4152);
static_assert(offsetof(BDLRequestBlock, errors) == 4156);
static_assert(sizeof(BDLRequestBlock) == kRequestBlockWords * 4);

// The request codes (the block's first word). Codes without a handler (2,
// 4-9, 15, 17, 18, 25 and any other) do nothing and answer 0.
enum class Request : std::int32_t {
    CompileExpression = 1,
    ProcessOwnLists = 3,
    TimingLoop = 10,
    WriteDependencyStatistics = 11,
    ResetDependencyLists = 12,
    SetValue = 13,
    ProcessComponent = 14,
    UndoChanges = 16,
    TagAndEvaluate = 19,
    RebuildAllLists = 20,
    RebuildComponentLists = 21,
    RunRounds = 22,
    FreeListsOfSymbol = 23,
    ReprocessLikeDerived = 24,
    InstallUserDefaults = 26,
    ExpressionFile = 27,
    CopyComponent = 28,
    MirrorSuffixes = 29,
    ReprocessLinked = 30,
    ReprocessCommands = 31,
    FreezeExpressions = 32,
};
// Codes up to this one pass the call-depth guard (element made 0-based,
// nested calls counted).
inline constexpr std::int32_t kLastGuardedRequest = 9;

constexpr bool isRequest(const BDLRequestBlock& block, Request request)
{
    return block.requestCode == static_cast<std::int32_t>(request);
}

// ---- The arguments of each request, read from the block once ----
// read() decodes the words the engine takes; writeTo() is the host's side:
// it sets the code and the same words.

struct CompileArgs // Request::CompileExpression
{
    std::int32_t command = 0, keyword = 0, element = 0, reference = 0;
    std::int32_t textLength = 0, dataStatus = 0;
    static CompileArgs read(const BDLRequestBlock& b) { return {b.arg1, b.arg2, b.arg3, b.arg4, b.arg5, b.arg6}; }
};

// Requests that name one component: ProcessOwnLists, TimingLoop and
// InstallUserDefaults.
struct ComponentArgs
{
    std::int32_t command = 0, reference = 0;
    static ComponentArgs read(const BDLRequestBlock& b) { return {b.arg1, b.arg4}; }
};

struct ResetListsArgs // Request::ResetDependencyLists
{
    std::int32_t dependenciesPerList = 0;
    static ResetListsArgs read(const BDLRequestBlock& b) { return {b.arg1}; }
};

struct SetValueArgs // Request::SetValue
{
    std::int32_t command = 0, keyword = 0, element = 0, reference = 0;
    std::int32_t textLength = 0;
    std::int32_t dataStatus = 0; // the status word mod 1000
    bool special = false; // the status word's thousands
    bool raw = false, check = false, resetLog = false;
    std::int32_t count = 0; // the result word as input: values to store
    static SetValueArgs read(const BDLRequestBlock& b)
    {
        return {b.arg1, b.arg2, b.arg3, b.arg4, b.arg5, b.arg6 % 1000, b.arg6 / 1000 != 0, b.arg7 != 0, b.arg8 != 0,
            b.arg9 != 0, b.result};
    }
};

struct ProcessArgs // Request::ProcessComponent
{
    std::int32_t command = 0, reference = 0;
    bool clearLog = false, clearErrors = false, fromStart = false, forceNew = false;
    static ProcessArgs read(const BDLRequestBlock& b)
    {
        return {b.arg1, b.arg4, b.arg9 != 0, b.arg7 != 0, b.arg5 != 0, b.arg6 != 0};
    }
    void writeTo(BDLRequestBlock& b) const
    {
        b.requestCode = static_cast<std::int32_t>(Request::ProcessComponent);
        b.arg1 = command;
        b.arg4 = reference;
        b.arg9 = clearLog;
        b.arg7 = clearErrors;
        b.arg5 = fromStart;
        b.arg6 = forceNew;
    }
};

struct UndoArgs // Request::UndoChanges: nothing unless keep is 0
{
    std::int32_t keep = 0;
    static UndoArgs read(const BDLRequestBlock& b) { return {b.arg7}; }
};

struct TagArgs // Request::TagAndEvaluate
{
    std::int32_t start = 0, owner = 0;
    bool compareOwn = false;
    std::int32_t mode = 0; // evaluation mode of the rounds
    static TagArgs read(const BDLRequestBlock& b) { return {b.arg1, b.arg4, b.arg9 != 0, b.arg7}; }
    void writeTo(BDLRequestBlock& b) const
    {
        b.requestCode = static_cast<std::int32_t>(Request::TagAndEvaluate);
        b.arg1 = start;
        b.arg4 = owner;
        b.arg9 = compareOwn;
        b.arg7 = mode;
    }
};

struct RebuildAllArgs // Request::RebuildAllLists
{
    std::int32_t dependenciesPerList = 0;
    bool writeStatistics = false;
    static RebuildAllArgs read(const BDLRequestBlock& b) { return {b.arg1, b.arg4 != 0}; }
    void writeTo(BDLRequestBlock& b) const
    {
        b.requestCode = static_cast<std::int32_t>(Request::RebuildAllLists);
        b.arg1 = dependenciesPerList;
        b.arg4 = writeStatistics;
    }
};

struct RebuildComponentArgs // Request::RebuildComponentLists
{
    std::int32_t command = 0, reference = 0;
    bool reprocess = false;
    static RebuildComponentArgs read(const BDLRequestBlock& b) { return {b.arg1, b.arg4, b.arg9 != 0}; }
};

struct RoundsArgs // Request::RunRounds
{
    std::int32_t start = 0, mode = 0;
    static RoundsArgs read(const BDLRequestBlock& b) { return {b.arg4, b.arg7}; }
};

struct FreeListsArgs // Request::FreeListsOfSymbol: nothing for a symbol <= 0
{
    std::int32_t symbol = 0;
    static FreeListsArgs read(const BDLRequestBlock& b) { return {b.arg4}; }
    void writeTo(BDLRequestBlock& b) const
    {
        b.requestCode = static_cast<std::int32_t>(Request::FreeListsOfSymbol);
        b.arg4 = symbol;
    }
};

struct ExpressionFileArgs // Request::ExpressionFile; the text names the file
{
    std::int32_t level = 0; // trace level, 0 off
    std::int32_t detail = 0;
    bool startEmpty = false;
    static ExpressionFileArgs read(const BDLRequestBlock& b) { return {b.arg1, b.arg2, b.arg9 != 0}; }
};

struct CopyArgs // Request::CopyComponent
{
    std::int32_t command = 0, source = 0, target = 0;
    static CopyArgs read(const BDLRequestBlock& b) { return {b.arg1, b.arg4, b.arg9}; }
    void writeTo(BDLRequestBlock& b) const
    {
        b.requestCode = static_cast<std::int32_t>(Request::CopyComponent);
        b.arg1 = command;
        b.arg4 = source;
        b.arg9 = target;
    }
};

struct ReprocessLinkedArgs // Request::ReprocessLinked
{
    std::int32_t kind = 0, start = 0, owner = 0;
    bool compareOwn = false;
    std::int32_t mode = 0;
    static ReprocessLinkedArgs read(const BDLRequestBlock& b) { return {b.arg2, b.arg1, b.arg4, b.arg9 != 0, b.arg7}; }
};

struct ReprocessCommandsArgs // Request::ReprocessCommands
{
    std::int32_t commands = 0; // number of flagged commands
    bool reprocess = false;
    std::int32_t mode = 0;
    static ReprocessCommandsArgs read(const BDLRequestBlock& b) { return {b.arg1, b.arg9 != 0, b.arg7}; }
};

struct FreezeArgs // Request::FreezeExpressions
{
    std::int32_t command = 0, reference = 0;
    bool user = false, library = false;
    static FreezeArgs read(const BDLRequestBlock& b) { return {b.arg1, b.arg4, b.arg9 != 0, b.arg7 != 0}; }
};

} // namespace parsek
