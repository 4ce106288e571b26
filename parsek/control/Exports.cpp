#include "control/Diagnostics.h"
#include "control/ExprHooks.h"
#include "control/ImportLoop.h"
#include "control/MainRoutine.h"
#include "control/Pending.h"
#include "control/RunSetup.h"
#include "control/Server.h"

#include <algorithm>
#include <string>

namespace parsek {

namespace {

// Runs an export's body: the boxes-off flag from the host's quiet word first,
// the fatal stop caught, and the run's files closed whatever happened.
template <class Body> std::int32_t guarded(ParsekContext& ctx, Body body)
{
    ctx.diag.boxesOff = ctx.block.words[kQuietBoxesWord] != 0;
    // The host may have changed the tables through the pointer block.
    ctx.symbolIndex.invalidate();
    ctx.keywordPlans.invalidate();
    std::int32_t result = -1;
    try {
        result = body();
    } catch (const FatalStop&) {
        // The run was abandoned: never report it as a clean one.
        result = ctx.diag.abortCount > 0 ? ctx.diag.abortCount : -1;
    } catch (const std::exception& e) {
        ctx.host().log(std::string("internal error: ") + e.what());
        listingRecord(ctx, std::string(" *** internal error: ") + e.what());
        result = -1;
    }
    if (ctx.runState == RunState::Reading)
        ctx.runState = RunState::Idle;
    if (!closeRunFiles(ctx) && result == 0)
        result = -1; // a file of the run lost data
    return result;
}

// Requests that need no run set-up: they touch neither the run's files nor
// its tables.
bool servedWithoutSetup(std::int32_t requestCode)
{
    switch (static_cast<Request>(requestCode)) {
    case Request::WriteDependencyStatistics:
    case Request::ResetDependencyLists:
    case Request::FreeListsOfSymbol:
    case Request::ExpressionFile:
    case Request::MirrorSuffixes:
        return true;
    default:
        return false;
    }
}

} // namespace

BDLPointerBlock* initBdl(ParsekContext& ctx)
{
    ctx.runState = RunState::Idle;
    ctx.tablesLoaded = false;
    ctx.keyImageLoaded = false;
    std::fill(ctx.libraryIndex.begin(), ctx.libraryIndex.end(), 0);
    ctx.symbolControl[2] = 0;
    ctx.createdComponents = 0;
    ctx.libraryFetchCount = 0;

    auto& b = ctx.block;
    for (const int w : {kQuietBoxesWord, kKeywordDirCountWord, kProjectDirCountWord, kInputNameCountWord,
             kBlockVariantWord, kBlockCommandCountWord, kDefaultsStateWord, kDefaultsUnitsWord, kHostRecordWord})
        b.words[w] = 0;
    b.importProgress = nullptr;
    b.errorCallback = nullptr;

    b.commandTable = ctx.commandTable.data();
    b.symbolControl = ctx.symbolControl.data();
    b.unitFactors = ctx.unitFactors.data();
    b.unitNames = ctx.unitNames.data();
    b.workArray = ctx.ia.data();
    b.unitSystem = ctx.unitSystem.data();
    b.markers = ctx.markers.data();
    b.libraryIndex = ctx.libraryIndex.data();
    b.paramTable = ctx.paramTable.data();
    b.storageControl = ctx.ia.controlWords();
    b.reportLimitCount = ctx.reportLimits.data();
    b.reportLimitPairs = ctx.reportLimits.data() + 1;
    b.libLinkNames = ctx.libLink.data() + 2;
    b.libLinkCount = ctx.libLink.data();
    b.exprWorkStore = ctx.exprWorkStore.data();
    b.requestBlock = ctx.requestBlock.data();
    b.hostErrorRecord = b.words + kHostRecordWord;
    b.exprTable = ctx.exprTable.data();
    b.serverList = ctx.serverList.data();
    b.self = &b;

    for (auto* area : {&ctx.serverList, &ctx.exprWorkStore, &ctx.requestBlock, &ctx.exprTable})
        std::fill(area->begin(), area->end(), 0);
    ctx.exportWork.fill(0);

    exprHooks().adoptPointerBlock(ctx, &b);
    exprHooks().attachTable(ctx, ctx.exprTable.data());
    return &b;
}

std::int32_t setupBdl(ParsekContext& ctx)
{
    return guarded(ctx, [&] {
        if (RUNSETUP(ctx, SetupMode::Initial) != 0)
            return -1;
        KEYLOAD(ctx);
        return 0;
    });
}

std::int32_t readBdl(ParsekContext& ctx)
{
    return guarded(ctx, [&] {
        ctx.keyImageLoaded = false;
        if (RUNSETUP(ctx, SetupMode::Read) != 0)
            return -1;
        // The lists of an earlier model name its symbols, which the new
        // model gives to other components.
        exprHooks().dropLists(ctx);
        ctx.current = CurrentCommand{};
        ctx.runState = RunState::Reading;
        BDLMAIN(ctx, 1);
        ctx.runState = RunState::Idle;
        return ctx.diag.abortCount;
    });
}

std::int32_t importBdl(ParsekContext& ctx)
{
    return guarded(ctx, [&] {
        if (RUNSETUP(ctx, ctx.tablesLoaded ? SetupMode::Import : SetupMode::Read) != 0)
            return -1;
        auto& card = ctx.card;
        card.lineNo = 0;
        card.pushBack = 0;
        card.pos = 81;
        card.cfirst = 1;
        card.last = 81;
        card.kard[81] = ' ';
        card.kard[82] = ' ';
        ctx.current = CurrentCommand{};
        ctx.runState = RunState::Reading;
        IMPORTRUN(ctx, DataBuild::Skip);
        ctx.runState = RunState::Idle;
        return ctx.diag.abortCount;
    });
}

std::int32_t qvParsek(ParsekContext& ctx)
{
    return guarded(ctx, [&] { return serveExport(ctx); });
}

std::int32_t bdlExpGlobal(ParsekContext& ctx)
{
    const std::int32_t before = ctx.diag.abortCount;
    return guarded(ctx, [&] {
        if (!servedWithoutSetup(ctx.requestBlock[0]) && RUNSETUP(ctx, SetupMode::Serve) != 0)
            return -1;
        static_cast<void>(exprHooks().globalRequest(ctx));
        return ctx.diag.abortCount - before;
    });
}

} // namespace parsek
