/*
 * Holds the expression engine's state for one context and routes the host's requests to their
 * handlers. The state is made on first use; adopting a pointer block resets it, change log
 * included, so the change log has to be attached after the adoption. A request then arrives in the
 * shared request block, the dispatcher keeps the call depth around it, and the handler leaves its
 * answer in the block's result word, its error count or the return value. EXPREVAL is a separate
 * way in for the reader and lists its errors itself.
 */
#include "expr/Engine.h"

#include "expr/ChangeLog.h"
#include "expr/CompileRequest.h"
#include "expr/ErrorReport.h"
#include "expr/TableView.h"
#include "expr/ValueStore.h"

#include "expr/ComponentCopy.h"
#include "expr/DependencyStatistics.h"
#include "expr/EvaluationRounds.h"
#include "expr/Evaluator.h"
#include "expr/Reprocess.h"
#include "expr/StatusConversion.h"

#include "control/Diagnostics.h"
#include "control/Server.h"
#include "expr/function/FunctionBlock.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace parsek {

namespace {

// Length of the list header at the start of the work store; its last word is the current list.
constexpr std::int32_t kDependencyHeadWords = 8;
constexpr std::int32_t kTimingRepeats = 1000;
constexpr std::int32_t kFirstComponentReference = 15; // references above it name components
constexpr const char* kDispatcherCaption = "bdlexpglobalfunc() Error";

void presetSuffixes(ExprEngineState& state)
{
    // Both fields are cleared first, so the copies below, which bring no terminator, end in a NUL:
    // 9 characters in 16 bytes and 4 in 8.
    state.mirrorSuffix.fill('\0');
    state.mirrorShortSuffix.fill('\0');
    std::memcpy(state.mirrorSuffix.data(), " - Mirror", 9);
    std::memcpy(state.mirrorShortSuffix.data(), " - M", 4);
}

// Request 27: the expression file on (A1 its trace level) or off (0), A2
// the detail word, A9 set to start it empty, the text its name ("qvexp.tmp"
// when none or too long). A name without a folder goes into the project's
// folder, not wherever the program happens to run.
void setExpressionFile(ParsekContext& ctx, const BDLRequestBlock& block)
{
    constexpr std::size_t kMaxName = 259;
    const auto args = ExpressionFileArgs::read(block);
    auto& trace = exprState(ctx).trace;
    // Level and detail are stored before the test for 0, so switching off takes effect at once
    // while the path stays as it was.
    trace.level = args.level;
    trace.detail = args.detail;
    if (args.level == 0)
        return;
    // The length is bounded by the field size because a text that fills the whole field has no
    // terminating NUL.
    const std::string name(block.exprText, strnlen(block.exprText, kExprTextBytes));
    std::filesystem::path path = name.empty() || name.size() > kMaxName ? std::string("qvexp.tmp") : name;
    if (path.is_relative())
        path = expr::projectFolder(ctx) / path;
    trace.path = path.string();
    // Opening with trunc and closing at once leaves an empty file; later trace lines are appended
    // to it.
    if (args.startEmpty)
        std::ofstream(trace.path, std::ios::trunc);
}

// The mirror-name suffixes come with request 29. The host record the
// request once named lies in the pointer block's 264-word host error record,
// and the two suffix fields (15 characters at byte 1056, 7 at byte 1156)
// would fall beyond its end. They are read from the request's own text
// instead, at the same distance from each other: 15 characters from byte 0
// and 7 from byte 100 of the text, trailing blanks cut. Nothing outside the
// request block is read.
void takeMirrorSuffixes(ParsekContext& ctx, const BDLRequestBlock& block)
{
    constexpr std::size_t kLongAt = 0, kLongChars = 15, kShortAt = 100, kShortChars = 7;
    auto& state = exprState(ctx);
    // Cuts the field at its first NUL, then drops trailing blanks. The target is wiped before the
    // copy so that a shorter suffix keeps no tail of the longer one before it, and room - 1
    // reserves the last byte for the terminator. A blank field gives an empty suffix in place of
    // the preset one.
    const auto take = [&](std::size_t at, std::size_t chars, char* out, std::size_t room) {
        std::string text(block.exprText + at, chars);
        text = text.substr(0, text.find('\0'));
        text.erase(text.find_last_not_of(' ') + 1);
        std::fill_n(out, room, '\0');
        std::copy_n(text.data(), std::min(text.size(), room - 1), out);
    };
    take(kLongAt, kLongChars, state.mirrorSuffix.data(), state.mirrorSuffix.size());
    take(kShortAt, kShortChars, state.mirrorShortSuffix.data(), state.mirrorShortSuffix.size());
}

// A nested request is normal (the component server calls the reader, which
// sends expressions here); it is noted in the host's log, never in a box.
void noteCallDepth(ParsekContext& ctx, const char* text)
{
    ctx.host().log(std::string(kDispatcherCaption) + ": " + text);
}

// Needs an adopted block, an attached change log and a reference of 16 or more; the requests that
// test this do no component work otherwise.
bool engineReady(ParsekContext& ctx, std::int32_t reference)
{
    const auto& state = exprState(ctx);
    return state.block != nullptr && state.changeLog != nullptr && reference > kFirstComponentReference;
}

std::int32_t dispatch(ParsekContext& ctx, BDLRequestBlock& block)
{
    switch (static_cast<Request>(block.requestCode)) {
    case Request::CompileExpression: {
        if (exprState(ctx).block == nullptr)
            return 0;
        const auto args = CompileArgs::read(block);
        // Taken before the compile runs, so that whatever the compile adds to the array cannot
        // shift the position answered. The caller gets this position only when the compile answers
        // nonzero and leaves no error count; else it gets 0.
        const std::int32_t position = ctx.ia.nextFree() + 1;
        // The clamp keeps the view inside the text field whatever length the request states; no
        // NUL is needed.
        expr::setCompileText(ctx,
            std::string_view(block.exprText, static_cast<std::size_t>(std::clamp(args.textLength, 0, kExprTextBytes))));
        expr::clearErrors(block);
        if (expr::CompileExpression(ctx, args.command, args.keyword, args.element, args.reference, args.dataStatus) ==
            0)
            return 0;
        return block.errorCount > 0 ? 0 : position;
    }
    case Request::ProcessOwnLists: {
        const auto args = ComponentArgs::read(block);
        if (engineReady(ctx, args.reference))
            expr::ProcessComponent(ctx, args.command, args.reference, true, true, false, false);
        // Counted even when the engine was not ready, so the block's count always matches its
        // records.
        block.errorCount = expr::countErrors(block);
        return 0;
    }
    case Request::TimingLoop: {
        const auto args = ComponentArgs::read(block);
        // Sums the answers of 1000 server calls. A parameter has no server call and adds -1 each
        // time, giving -1000; an engine that is not ready gives 0.
        std::int32_t sum = 0;
        // Raised during the loop, so a guarded request that the server sends back through this
        // block finds the depth above 0.
        ++block.callDepth;
        if (engineReady(ctx, args.reference))
            for (std::int32_t i = 0; i < kTimingRepeats; ++i)
                sum +=
                    args.command != expr::kParameterCommand ? serveComponent(ctx, args.command, args.reference, 1) : -1;
        --block.callDepth;
        return sum;
    }
    case Request::SetValue:
        block.result = expr::SetValueRequest(ctx);
        return 0;
    case Request::UndoChanges:
        expr::UndoChanges(ctx, UndoArgs::read(block).keep);
        return 0;
    case Request::ExpressionFile:
        setExpressionFile(ctx, block);
        return 0;
    case Request::MirrorSuffixes:
        takeMirrorSuffixes(ctx, block);
        block.result = 1;
        return 0;
    case Request::WriteDependencyStatistics:
        return expr::WriteDependencyStatistics(ctx);
    case Request::ResetDependencyLists:
        expr::ResetLists(ctx, ResetListsArgs::read(block).dependenciesPerList);
        return 0;
    case Request::ProcessComponent: {
        const auto args = ProcessArgs::read(block);
        block.result = expr::ProcessComponent(
            ctx, args.command, args.reference, args.clearLog, args.clearErrors, args.fromStart, args.forceNew);
        return 0;
    }
    case Request::TagAndEvaluate: {
        const auto args = TagArgs::read(block);
        // Tagging has to come before the rounds that work on the tagged lists, and both run under
        // the same mode. The result word keeps the answer of the tagging, not of the rounds.
        expr::asEvaluationDriver(ctx, args.mode, [&] {
            block.result = expr::TagForEvaluation(ctx, args.start, args.owner, args.compareOwn);
            expr::RunRounds(ctx, args.owner);
        });
        block.errorCount = expr::countErrors(block);
        return 0;
    }
    case Request::RebuildAllLists: {
        const auto args = RebuildAllArgs::read(block);
        expr::RebuildAllLists(ctx, args.dependenciesPerList, args.writeStatistics);
        return 0;
    }
    case Request::RebuildComponentLists: {
        const auto args = RebuildComponentArgs::read(block);
        expr::RebuildComponentLists(ctx, args.command, args.reference, args.reprocess);
        return 0;
    }
    case Request::RunRounds: {
        const auto args = RoundsArgs::read(block);
        expr::asEvaluationDriver(ctx, args.mode, [&] { expr::RunRounds(ctx, args.start); });
        block.errorCount = expr::countErrors(block);
        block.result = 1;
        return 0;
    }
    case Request::FreeListsOfSymbol: {
        const auto args = FreeListsArgs::read(block);
        // Symbol 0 marks a free slot, so zero and negative symbols are turned away before any list
        // is searched.
        block.result = args.symbol > 0 ? expr::FreeListsOfSymbol(ctx, args.symbol) : 0;
        return 0;
    }
    case Request::ReprocessLikeDerived:
        expr::ReprocessLikeDerived(ctx);
        return 0;
    case Request::InstallUserDefaults: {
        const auto args = ComponentArgs::read(block);
        block.result = expr::InstallUserDefaults(ctx, args.command, args.reference);
        return 0;
    }
    case Request::CopyComponent: {
        const auto args = CopyArgs::read(block);
        block.result = expr::CopyComponentValues(ctx, args.command, args.source, args.target);
        return 0;
    }
    case Request::ReprocessLinked: {
        const auto args = ReprocessLinkedArgs::read(block);
        block.result = expr::ReprocessLinked(ctx, args.kind, args.start, args.owner, args.compareOwn, args.mode);
        return 0;
    }
    case Request::ReprocessCommands: {
        const auto args = ReprocessCommandsArgs::read(block);
        block.result = expr::ReprocessCommands(ctx, args.commands, args.reprocess, args.mode);
        return 0;
    }
    case Request::FreezeExpressions: {
        const auto args = FreezeArgs::read(block);
        block.result = expr::FreezeExpressions(ctx, args.command, args.reference, args.user, args.library);
        return 0;
    }
    }
    return 0; // a code without a handler
}

} // namespace

void EXPREVAL(ParsekContext& ctx, std::int32_t kind, std::int32_t component)
{
    BDLRequestBlock* block = requestBlock(ctx);
    if (block == nullptr || exprState(ctx).block == nullptr)
        return;
    // Errors left from an earlier request would otherwise be counted and listed as this
    // component's.
    expr::clearErrors(*block);
    expr::EvaluateComponentExpressions(ctx, kind, component);
    block->errorCount = expr::countErrors(*block);
    if (block->errorCount > 0) {
        // The report must run before the records are cleared. The count is set to 0 by hand
        // afterwards, because clearErrors resets only the codes in the records.
        DIAGREPORT(ctx, EngineErrorForm::WithKeyword);
        expr::clearErrors(*block);
        block->errorCount = 0;
    }
}

void FNCCOMP(ParsekContext& ctx) { FUNCTIONBLOCK(ctx); }

// Deleting needs the complete type, so that the destructors of the strings and vectors run; it is
// complete here through Engine.h.
void ExprEngineStateDelete::operator()(ExprEngineState* state) const { delete state; }

ExprEngineState& exprState(ParsekContext& ctx)
{
    if (!ctx.exprEngine)
        ctx.exprEngine.reset(new ExprEngineState());
    return *ctx.exprEngine;
}

BDLRequestBlock* requestBlock(ParsekContext& ctx)
{
    // Before a pointer block is adopted the context's own request block
    // (the one the reader fills) serves.
    const BDLPointerBlock* block = exprState(ctx).block;
    // The context's own words serve only while no pointer block is adopted. An adopted block
    // without a request area gives nullptr and does not fall back to them.
    std::int32_t* words = block != nullptr ? block->requestBlock : ctx.tables.requestBlock.data();
    if (words == nullptr)
        return nullptr;
    // The words are viewed in place, not copied, so what a handler writes is seen directly by the
    // owner of the block.
    return reinterpret_cast<BDLRequestBlock*>(words);
}

// Starts the engine afresh on the host's block, which stays the host's property. A null block
// changes nothing, and the earlier state remains in force.
void AdoptPointerBlock(ParsekContext& ctx, BDLPointerBlock* block)
{
    if (block == nullptr)
        return;
    auto& state = exprState(ctx);
    // What the FUNCTION compiler has made belongs to the run, not to the
    // block: it stays.
    auto functions = std::move(state.compiledFunctions);
    auto names = std::move(state.functionNames);
    const std::int32_t line = state.lastFunctionLine, level = state.lastFunctionLevel;
    // Assigned in place, so references to the state stay valid. Change log, server hook, trace,
    // lists and statistics path all return to their defaults here.
    state = ExprEngineState{};
    state.compiledFunctions = std::move(functions);
    state.functionNames = std::move(names);
    state.lastFunctionLine = line;
    state.lastFunctionLevel = level;
    state.block = block;
    if (block->exprWorkStore != nullptr) {
        std::fill_n(block->exprWorkStore, kDependencyHeadWords, 0);
        // The last header word is the current list, where 0 would name the first slot; -1 says
        // that none is being recorded.
        block->exprWorkStore[kDependencyHeadWords - 1] = -1;
    }
    presetSuffixes(state);
}

// The table must have room for kExprTableWords words, which are zeroed here, and must outlive its
// use because only the pointer is kept. Null detaches the log, after which engineReady answers
// false.
void AttachExprTable(ParsekContext& ctx, std::int32_t* table)
{
    auto& state = exprState(ctx);
    state.changeLog = table;
    if (table != nullptr)
        std::fill_n(table, kExprTableWords, 0);
}

std::int32_t serveComponent(ParsekContext& ctx, std::int32_t a, std::int32_t r, std::int32_t kind)
{
    BDLPointerBlock* block = exprState(ctx).block;
    if (block == nullptr || block->serverList == nullptr)
        return -1;
    // Mode and list are written before the call because they are how the server learns its task:
    // one entry, then command, reference and kind. Whatever the list held before is overwritten.
    block->words[kServerModeWord] = static_cast<std::int32_t>(ServerMode::ListedComponents);
    block->serverList[0] = 1;
    block->serverList[1] = a;
    block->serverList[2] = r;
    block->serverList[3] = kind;
    return exprState(ctx).server != nullptr ? exprState(ctx).server(ctx) : SRVREQ(ctx);
}

std::int32_t bdlexpglobalfunc(ParsekContext& ctx)
{
    BDLRequestBlock* block = requestBlock(ctx);
    if (block == nullptr)
        return 0;
    // Kept in a local because a nested request through the same block can change the request code;
    // testing it again at the end could leave the depth raised or lowered once too often.
    const bool counted = block->requestCode <= kLastGuardedRequest;
    if (counted) {
        // Done ahead of the dispatch, where the handlers read their arguments: a positive arg3 of
        // 5 reaches them as 4, while 0 and negative values pass unchanged.
        if (block->arg3 > 0)
            --block->arg3;
        if (block->callDepth > 0)
            noteCallDepth(ctx, "BDL call flag already non-zero => recursive call.");
        ++block->callDepth;
    }
    const std::int32_t result = dispatch(ctx, *block);
    if (counted) {
        // If the depth has already dropped below 1 during the call, this is logged and the count
        // left alone, so it is not pushed further down.
        if (block->callDepth < 1)
            noteCallDepth(ctx, "BDL call flag cannot be decremented below 0.");
        else
            --block->callDepth;
    }
    return result;
}

} // namespace parsek
