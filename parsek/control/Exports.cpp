/*
 * Entry points through which a host starts work on one ParsekContext. initBdl puts the state back
 * to its start and hands out a pointer block that aliases the context's own arrays; the host sets
 * words and callbacks there after that call, since a repeat of it clears them. The other entry
 * points pass their work as a lambda to guarded, which turns exceptions into return codes and
 * closes the run's files. Most of them call RUNSETUP first and give up with -1 when it returns
 * nonzero.
 */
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
    ctx.reader.diag.boxesOff = ctx.block.words[kQuietBoxesWord] != 0;
    // A stop the host asked for ended the run that asked; every run starts
    // without one.
    ctx.reader.diag.stopRequest = false;
    // The host may have changed the tables through the pointer block.
    ctx.caches.symbolIndex.invalidate();
    ctx.caches.keywordPlans.invalidate();
    std::int32_t result = -1;
    try {
        result = body();
    } catch (const FatalStop&) {
        // The run was abandoned: never report it as a clean one.
        result = ctx.reader.diag.abortCount > 0 ? ctx.reader.diag.abortCount : -1;
    } catch (const std::exception& e) {
        // Both messages go out before closeRunFiles below, because listingRecord writes only while
        // the listing is open.
        ctx.host().log(std::string("internal error: ") + e.what());
        listingRecord(ctx, std::string(" *** internal error: ") + e.what());
        result = -1;
    }
    // A body that threw skipped its own return to Idle, so a leftover Reading is reset here; other
    // states are kept.
    if (ctx.run.runState == RunState::Reading)
        ctx.run.runState = RunState::Idle;
    // The close stands first in the condition so that it runs whatever the result. A failed close
    // changes only a 0: an abort count of 3 is still returned as 3.
    if (!closeRunFiles(ctx) && result == 0)
        result = -1; // a file of the run lost data
    return result;
}

// Requests that need no run set-up: they touch neither the run's files nor
// its tables.
bool servedWithoutSetup(std::int32_t requestCode)
{
    // A code that matches none of these cases gets the full set-up.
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
    ctx.run.runState = RunState::Idle;
    // While this is false, importBdl asks RUNSETUP for Read instead of Import.
    ctx.run.tablesLoaded = false;
    ctx.run.keyImageLoaded = false;
    std::fill(ctx.tables.libraryIndex.begin(), ctx.tables.libraryIndex.end(), 0);
    ctx.tables.symbolControl[2] = 0;
    ctx.run.createdComponents = 0;
    ctx.run.libraryFetchCount = 0;

    auto& b = ctx.block;
    for (const int w : {kQuietBoxesWord, kKeywordDirCountWord, kProjectDirCountWord, kInputNameCountWord,
             kBlockVariantWord, kBlockCommandCountWord, kDefaultsStateWord, kDefaultsUnitsWord, kHostRecordWord})
        b.words[w] = 0;
    b.importProgress = nullptr;
    b.errorCallback = nullptr;
    b.hostInputLine[0] = '\0';
    b.hostMarkerLine[0] = '\0';

    b.commandTable = ctx.tables.commandTable.data();
    b.symbolControl = ctx.tables.symbolControl.data();
    b.unitFactors = ctx.tables.unitFactors.data();
    b.unitNames = ctx.tables.unitNames.data();
    b.workArray = ctx.ia.data();
    b.unitSystem = ctx.tables.unitSystem.data();
    b.markers = ctx.tables.markers.data();
    b.libraryIndex = ctx.tables.libraryIndex.data();
    b.paramTable = ctx.tables.paramTable.data();
    b.storageControl = ctx.ia.controlWords();
    // Element 0 holds the count and the pairs start at element 1.
    b.reportLimitCount = ctx.tables.reportLimits.data();
    b.reportLimitPairs = ctx.tables.reportLimits.data() + 1;
    b.libLinkNames = ctx.tables.libLink.data() + 2;
    b.libLinkCount = ctx.tables.libLink.data();
    b.exprWorkStore = ctx.tables.exprWorkStore.data();
    b.requestBlock = ctx.tables.requestBlock.data();
    // This pointer and self point into the block itself, so a plain copy of the block would still
    // refer to this one.
    b.hostErrorRecord = b.words + kHostRecordWord;
    b.exprTable = ctx.tables.exprTable.data();
    b.serverList = ctx.tables.serverList.data();
    b.self = &b;

    for (auto* area :
        {&ctx.tables.serverList, &ctx.tables.exprWorkStore, &ctx.tables.requestBlock, &ctx.tables.exprTable})
        std::fill(area->begin(), area->end(), 0);
    ctx.tables.exportWork.fill(0);

    // The hooks come last, when the block's pointers are filled in and the expression table is
    // zeroed.
    exprHooks().adoptPointerBlock(ctx, &b);
    exprHooks().attachTable(ctx, ctx.tables.exprTable.data());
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
        ctx.run.keyImageLoaded = false;
        if (RUNSETUP(ctx, SetupMode::Read) != 0)
            return -1;
        // The lists of an earlier model name its symbols, which the new
        // model gives to other components.
        exprHooks().dropLists(ctx);
        ctx.reader.current = CurrentCommand{};
        ctx.run.runState = RunState::Reading;
        BDLMAIN(ctx, 1);
        ctx.run.runState = RunState::Idle;
        return ctx.reader.diag.abortCount;
    });
}

std::int32_t importBdl(ParsekContext& ctx)
{
    return guarded(ctx, [&] {
        if (RUNSETUP(ctx, ctx.run.tablesLoaded ? SetupMode::Import : SetupMode::Read) != 0)
            return -1;
        auto& card = ctx.reader.card;
        card.lineNo = 0;
        card.pushBack = 0;
        // Position and last column both become 81 and the two characters from there are blanked,
        // so a look at the current or next character finds a blank, not the remains of an earlier
        // card.
        card.pos = 81;
        card.cfirst = 1;
        card.last = 81;
        card.kard[81] = ' ';
        card.kard[82] = ' ';
        ctx.reader.current = CurrentCommand{};
        ctx.run.runState = RunState::Reading;
        IMPORTRUN(ctx, DataBuild::Skip);
        ctx.run.runState = RunState::Idle;
        return ctx.reader.diag.abortCount;
    });
}

std::int32_t qvParsek(ParsekContext& ctx)
{
    return guarded(ctx, [&] { return serveExport(ctx); });
}

std::int32_t bdlExpGlobal(ParsekContext& ctx)
{
    // Taken before the run so that the body returns only what this request added: a count going
    // from 2 to 5 gives 3.
    const std::int32_t before = ctx.reader.diag.abortCount;
    return guarded(ctx, [&] {
        if (!servedWithoutSetup(ctx.tables.requestBlock[0]) && RUNSETUP(ctx, SetupMode::Serve) != 0)
            return -1;
        // The hook's own result is dropped; the change in the abort count decides what is
        // returned.
        static_cast<void>(exprHooks().globalRequest(ctx));
        return ctx.reader.diag.abortCount - before;
    });
}

} // namespace parsek
