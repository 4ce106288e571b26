#include "expr/Engine.h"

#include "expr/ErrorReport.h"
#include "expr/TableView.h"
#include "expr/ValueStore.h"

#include "control/Pending.h"

#include <algorithm>
#include <cstring>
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
    case 1:
        expr::clearErrors(block);
        notBuilt(ctx, "the expression compiler");
        return 0;
    case 3:
        if (engineReady(ctx, block))
            notBuilt(ctx, "re-processing one component's expressions");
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
    case 11:
    case 12:
    case 14:
    case 16:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
        notBuilt(ctx, "expression request " + std::to_string(block.requestCode));
        return 0;
    default:
        return 0;
    }
}

} // namespace

void FNCCOMP(ParsekContext& ctx) { notBuilt(ctx, "FNCCOMP"); }

ExprEngineState& exprState(ParsekContext& ctx)
{
    if (!ctx.exprEngine)
        ctx.exprEngine = std::make_shared<ExprEngineState>();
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
    state = ExprEngineState{};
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
    state.changeEntries = 0;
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
    SRVREQ(ctx);
    return 0;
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
