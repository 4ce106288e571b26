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
#include "expr/function/FunctionBlock.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace parsek {

namespace {

constexpr std::int32_t kDependencyHeadWords = 8;
constexpr std::int32_t kTimingRepeats = 1000;
constexpr std::int32_t kFirstComponentReference = 15; // references above it name components
constexpr const char* kDispatcherCaption = "bdlexpglobalfunc() Error";

void presetSuffixes(ExprEngineState& state)
{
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
    auto& trace = exprState(ctx).trace;
    trace.level = block.arg1;
    trace.detail = block.arg2;
    if (block.arg1 == 0)
        return;
    const std::string name(block.exprText, strnlen(block.exprText, kExprTextBytes));
    std::filesystem::path path = name.empty() || name.size() > kMaxName ? std::string("qvexp.tmp") : name;
    if (path.is_relative())
        path = expr::projectFolder(ctx) / path;
    trace.path = path.string();
    if (block.arg9 != 0)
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

bool engineReady(ParsekContext& ctx, const BDLRequestBlock& block)
{
    const auto& state = exprState(ctx);
    return state.block != nullptr && state.changeLog != nullptr && block.arg4 > kFirstComponentReference;
}

std::int32_t dispatch(ParsekContext& ctx, BDLRequestBlock& block)
{
    switch (block.requestCode) {
    case 1: {
        if (exprState(ctx).block == nullptr)
            return 0;
        const std::int32_t position = ctx.ia.nextFree() + 1;
        expr::setCompileText(
            ctx, std::string_view(block.exprText, static_cast<std::size_t>(std::clamp(block.arg5, 0, kExprTextBytes))));
        expr::clearErrors(block);
        if (expr::CompileExpression(ctx, block.arg1, block.arg2, block.arg3, block.arg4, block.arg6) == 0)
            return 0;
        return block.errorCount > 0 ? 0 : position;
    }
    case 3:
        if (engineReady(ctx, block))
            expr::ProcessComponent(ctx, block.arg1, block.arg4, true, true, false, false);
        block.errorCount = expr::countErrors(block);
        return 0;
    case 10: {
        std::int32_t sum = 0;
        ++block.callDepth;
        if (engineReady(ctx, block))
            for (std::int32_t i = 0; i < kTimingRepeats; ++i)
                sum += block.arg1 != expr::kParameterCommand ? serveComponent(ctx, block.arg1, block.arg4, 1) : -1;
        --block.callDepth;
        return sum;
    }
    case 13:
        block.result = expr::SetValueRequest(ctx);
        return 0;
    case 16:
        expr::UndoChanges(ctx, block.arg7);
        return 0;
    case 27:
        setExpressionFile(ctx, block);
        return 0;
    case 29:
        takeMirrorSuffixes(ctx, block);
        block.result = 1;
        return 0;
    case 11:
        return expr::WriteDependencyStatistics(ctx);
    case 12:
        expr::ResetLists(ctx, block.arg1);
        return 0;
    case 14:
        block.result = expr::ProcessComponent(
            ctx, block.arg1, block.arg4, block.arg9 != 0, block.arg7 != 0, block.arg5 != 0, block.arg6 != 0);
        return 0;
    case 19:
        expr::asEvaluationDriver(ctx, block.arg7, [&] {
            block.result = expr::TagForEvaluation(ctx, block.arg1, block.arg4, block.arg9 != 0);
            expr::RunRounds(ctx, block.arg4);
        });
        block.errorCount = expr::countErrors(block);
        return 0;
    case 20:
        expr::RebuildAllLists(ctx, block.arg1, block.arg4 != 0);
        return 0;
    case 21:
        expr::RebuildComponentLists(ctx, block.arg1, block.arg4, block.arg9 != 0);
        return 0;
    case 22:
        expr::asEvaluationDriver(ctx, block.arg7, [&] { expr::RunRounds(ctx, block.arg4); });
        block.errorCount = expr::countErrors(block);
        block.result = 1;
        return 0;
    case 23:
        block.result = block.arg4 > 0 ? expr::FreeListsOfSymbol(ctx, block.arg4) : 0;
        return 0;
    case 24:
        expr::ReprocessLikeDerived(ctx);
        return 0;
    case 26:
        block.result = expr::InstallUserDefaults(ctx, block.arg1, block.arg4);
        return 0;
    case 28:
        block.result = expr::CopyComponentValues(ctx, block.arg1, block.arg4, block.arg9);
        return 0;
    case 30:
        block.result = expr::ReprocessLinked(ctx, block.arg2, block.arg1, block.arg4, block.arg9 != 0, block.arg7);
        return 0;
    case 31:
        block.result = expr::ReprocessCommands(ctx, block.arg1, block.arg9 != 0, block.arg7);
        return 0;
    case 32:
        block.result = expr::FreezeExpressions(ctx, block.arg1, block.arg4, block.arg9 != 0, block.arg7 != 0);
        return 0;
    default:
        return 0;
    }
}

} // namespace

void EXPREVAL(ParsekContext& ctx, std::int32_t kind, std::int32_t component)
{
    BDLRequestBlock* block = requestBlock(ctx);
    if (block == nullptr || exprState(ctx).block == nullptr)
        return;
    expr::clearErrors(*block);
    expr::EvaluateComponentExpressions(ctx, kind, component);
    block->errorCount = expr::countErrors(*block);
    if (block->errorCount > 0) {
        DIAGREPORT(ctx, EngineErrorForm::WithKeyword);
        expr::clearErrors(*block);
        block->errorCount = 0;
    }
}

void FNCCOMP(ParsekContext& ctx) { FUNCTIONBLOCK(ctx); }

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
    std::int32_t* words = block != nullptr ? block->requestBlock : ctx.requestBlock.data();
    if (words == nullptr)
        return nullptr;
    return reinterpret_cast<BDLRequestBlock*>(words);
}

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
    state = ExprEngineState{};
    state.compiledFunctions = std::move(functions);
    state.functionNames = std::move(names);
    state.lastFunctionLine = line;
    state.lastFunctionLevel = level;
    state.block = block;
    if (block->exprWorkStore != nullptr) {
        std::fill_n(block->exprWorkStore, kDependencyHeadWords, 0);
        block->exprWorkStore[kDependencyHeadWords - 1] = -1;
    }
    presetSuffixes(state);
}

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
    block->words[kBlockServerModeWord] = 2;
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
    const bool counted = block->requestCode <= 9;
    if (counted) {
        if (block->arg3 > 0)
            --block->arg3;
        if (block->callDepth > 0)
            noteCallDepth(ctx, "BDL call flag already non-zero => recursive call.");
        ++block->callDepth;
    }
    const std::int32_t result = dispatch(ctx, *block);
    if (counted) {
        if (block->callDepth < 1)
            noteCallDepth(ctx, "BDL call flag cannot be decremented below 0.");
        else
            --block->callDepth;
    }
    return result;
}

} // namespace parsek
