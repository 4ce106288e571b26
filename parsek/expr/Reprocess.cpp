/*
 * Brings expression values up to date after components have changed, by running servers, renewing
 * dependency lists, tagging values and then running evaluation rounds. The order matters: servers
 * come first because they can change the values that the lists and rounds work from, and the error
 * count is taken last. The entry points differ in scope: one component, everything, the components
 * named in the change log, or whole commands. They share the expression state, with its adopted
 * block, change log and evaluation mode.
 */
#include "expr/Reprocess.h"

#include "expr/ChangeLog.h"
#include "expr/ComponentCopy.h"
#include "expr/DependencyLists.h"
#include "expr/DependencyStatistics.h"
#include "expr/Engine.h"
#include "expr/ErrorReport.h"
#include "expr/EvaluationRounds.h"
#include "expr/Evaluator.h"
#include "expr/OwnValues.h"
#include "expr/ServerCalls.h"

#include <algorithm>
#include <set>

namespace parsek::expr {

namespace {

// The evaluation state is a two-bit field that starts at this weight in the status word: 389 = 3 *
// 128 + 5 holds state 3.
constexpr Word kStateBits = 128;

void adopt(ParsekContext& ctx)
{
    if (exprState(ctx).block == nullptr)
        AdoptPointerBlock(ctx, &ctx.block);
}

void recountErrors(ParsekContext& ctx)
{
    // The count is taken afresh from the block instead of being adjusted, and without a request
    // block nothing happens.
    if (BDLRequestBlock* block = requestBlock(ctx))
        block->errorCount = countErrors(*block);
}

std::int32_t evaluationState(ParsekContext& ctx, std::int32_t pos) { return iaWord(ctx, pos) / kStateBits % 4; }

void setState(ParsekContext& ctx, std::int32_t pos, std::int32_t state)
{
    const Word w = iaWord(ctx, pos);
    // Keeps what lies above the field and the seven bits below it: 901 = 512 + 3 * 128 + 5 with
    // state 0 becomes 517.
    iaSet(ctx, pos, w / 512 * 512 + state * kStateBits + w % kStateBits);
}

// Frees the component's lists and gives each of its expression values a
// new one, tagged.
void renewLists(ParsekContext& ctx, std::int32_t a, std::int32_t r)
{
    FreeListsOfSymbol(ctx, componentOf(ctx, r).nameSymbol());
    const std::int32_t owner = componentOf(ctx, r).nameSymbol();
    // With tracking off, or for a component without a symbol, the old lists are freed and none
    // replace them.
    if (owner > 0 && trackingOn(ctx))
        forEachOwnExpression(ctx, a, r,
            [&](std::int32_t k, std::int32_t e, std::int32_t) { CreateList(ctx, a, owner, k, e, r, kListTagged); });
    recountErrors(ctx);
}

void retagAfterServer(ParsekContext& ctx, const ServerEntry& entry)
{
    RetagLoggedValues(ctx, entry.command, entry.reference, kListTagged);
}

// The logged components, each once, in log order.
std::vector<std::pair<std::int32_t, std::int32_t>> loggedComponents(ParsekContext& ctx)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    std::set<std::int32_t> seen;
    const std::int32_t n = changeCount(ctx);
    for (std::int32_t i = 1; i <= n; ++i) {
        const ChangeEntry e = changeEntry(ctx, i);
        // The insertion comes last in the test, so only entries that pass the other checks count
        // as seen.
        if (e.command == 0 || e.command == kParameterCommand || !isComponentOf(ctx, e.command, e.reference) ||
            !seen.insert(e.reference).second)
            continue;
        out.emplace_back(e.command, e.reference);
    }
    return out;
}

bool logAttached(ParsekContext& ctx) { return exprState(ctx).changeLog != nullptr; }

} // namespace

void MarkExpressionStates(ParsekContext& ctx, std::int32_t a, std::int32_t r, std::int32_t how)
{
    // Mode 0 resets expressions to state 0, mode 1 moves those in state 0 to 3, and mode 2 resets
    // values with the four listed statuses. ProcessComponent relies on mode 0, since without
    // tracking it evaluates only values in state 0.
    forEachOwnValue(ctx, a, r, false, [&](std::int32_t, std::int32_t, std::int32_t pos) {
        const std::int32_t status = dataStatus(iaWord(ctx, pos));
        const std::int32_t state = evaluationState(ctx, pos);
        if (how == 0 && isExpressionStatus(status) && state != 0)
            setState(ctx, pos, 0);
        else if (how == 1 && isExpressionStatus(status) && state == 0)
            setState(ctx, pos, 3);
        else if (how == 2 && (status == 1 || status == 9 || status == 10 || status == 15))
            setState(ctx, pos, 0);
    });
}

std::int32_t ProcessComponent(
    ParsekContext& ctx, std::int32_t a, std::int32_t r, bool clearLog, bool clearErrs, bool fromStart, bool forceNew)
{
    adopt(ctx);
    if (clearErrs)
        if (BDLRequestBlock* block = requestBlock(ctx))
            clearErrors(*block);
    if (clearLog)
        ClearChangeLog(ctx);
    std::int32_t result = 0;
    // The server runs only outside a request; within one, the result stays 0.
    if (callDepth(ctx) == 0) {
        clearProcessingState(ctx, r);
        result = serveWithHooks(ctx, a, r, 1);
    }
    const bool tracking = trackingOn(ctx);
    if (!tracking)
        MarkExpressionStates(ctx, a, r, 0);
    // With tracking on, this only makes sure that each expression has a tagged list, and the
    // rounds below evaluate. Without it, each value is evaluated on the spot, unless its state is
    // no longer 0 by its turn.
    forEachOwnExpression(ctx, a, r, [&](std::int32_t k, std::int32_t e, std::int32_t pos) {
        if (tracking)
            EnsureList(ctx, a, k, e, r, kListTagged, forceNew);
        else if (evaluationState(ctx, pos) == 0)
            EvaluateValue(ctx, a, k, e, r);
    });
    if (!tracking)
        return result;
    const std::int32_t typeKeyword = ctx.command(a).typeCount() != 0 ? FirstKeyword(ctx, a, 0) : 0;
    LogChange(ctx, 0, typeKeyword, a, 0, 5, 0);
    const std::int32_t symbol = componentOf(ctx, r).nameSymbol();
    asEvaluationDriver(ctx, -1, [&] {
        // The symbol is passed either as the starting point with no owner, so the rounds are not
        // tied to one component, or as the owner, which is then handed to the rounds too.
        if (fromStart) {
            TagForEvaluation(ctx, symbol, 0, false);
            RunRounds(ctx, 0);
        } else {
            TagForEvaluation(ctx, 0, symbol, false);
            RunRounds(ctx, symbol);
        }
    });
    recountErrors(ctx);
    return result;
}

void RebuildAllLists(ParsekContext& ctx, std::int32_t maxDeps, bool writeStats)
{
    auto& state = exprState(ctx);
    // The evaluating flag stays up from before the lists are reset until the rounds are done and
    // the lists idle. Mode 0 lasts until after the statistics, and mode 1 is left behind.
    state.evaluating = 1;
    state.evaluationMode = 0;
    adopt(ctx);
    ResetLists(ctx, maxDeps);
    for (std::int32_t p = 0; p < kOrderPositions; ++p) {
        const std::int32_t h = orderedCommand(ctx, p);
        // Order positions can be empty, and the parameter command has no component expressions to
        // walk.
        if (h <= 0 || h == kParameterCommand)
            continue;
        std::int32_t first = 0, count = 0;
        componentRange(ctx, h, first, count);
        for (std::int32_t r = first; r < first + count; ++r)
            forEachOwnExpression(ctx, h, r, [&](std::int32_t k, std::int32_t e, std::int32_t) {
                // A value that already has a list by now keeps it.
                if (listOfValue(ctx, h, k, e, r) < 0)
                    EnsureList(ctx, h, k, e, r, kListTagged, false);
            });
    }
    RunRounds(ctx, 0);
    setAllListStates(ctx, kListIdle);
    state.evaluating = 0;
    if (writeStats)
        WriteDependencyStatistics(ctx);
    state.evaluationMode = 1;
    recountErrors(ctx);
}

void RebuildComponentLists(ParsekContext& ctx, std::int32_t a, std::int32_t r, bool reprocess)
{
    adopt(ctx);
    if (reprocess) {
        clearProcessingState(ctx, r);
        serveWithHooks(ctx, a, r, 1);
    }
    // The new lists are only tagged; no rounds run here, so evaluation is left to a later call.
    renewLists(ctx, a, r);
}

void ReprocessLikeDerived(ParsekContext& ctx)
{
    if (!logAttached(ctx))
        return;
    // The entries are gathered in full before the first server runs. A component derived from
    // several logged ones is served once.
    std::vector<ServerEntry> entries;
    std::set<std::int32_t> collected;
    for (const auto& [a, r] : loggedComponents(ctx))
        for (const std::int32_t x : likeDerived(ctx, a, r))
            if (collected.insert(x).second)
                entries.push_back(ServerEntry{CommandOfReference(ctx, x), x, 1, true});
    serveEntries(ctx, entries, retagAfterServer);
}

std::int32_t ReprocessLinked(
    ParsekContext& ctx, std::int32_t kind, std::int32_t start, std::int32_t owner, bool compareOwn, std::int32_t mode)
{
    std::vector<ServerEntry> entries;
    if (logAttached(ctx)) {
        std::set<std::int32_t> collected;
        const auto collect = [&](std::int32_t a, std::int32_t r, std::int32_t entryKind) {
            // A component can be entered twice, as logged and as derived; only its first entry is
            // flagged as fresh.
            const bool fresh = collected.insert(r).second;
            entries.push_back(ServerEntry{a, r, entryKind, fresh});
        };
        for (const auto& [a, r] : loggedComponents(ctx)) {
            if (kind != 2 || isReprocessedCommand(a))
                collect(a, r, kind);
            for (const std::int32_t x : likeDerived(ctx, a, r))
                collect(CommandOfReference(ctx, x), x, 1);
        }
        serveEntries(ctx, entries, [](ParsekContext& c, const ServerEntry& entry) {
            // Entries of other kinds are served without retagging their logged values.
            if (entry.kind == 1)
                RetagLoggedValues(c, entry.command, entry.reference, kListTagged);
        });
    }
    std::int32_t tagged = 0;
    asEvaluationDriver(ctx, -1, [&] {
        tagged = TagForEvaluation(ctx, start, owner, compareOwn);
        // The mode is set after tagging and before the rounds, so only the rounds run under it.
        // This part runs even without a change log.
        exprState(ctx).evaluationMode = mode;
        RunRounds(ctx, owner);
    });
    recountErrors(ctx);
    return tagged;
}

std::int32_t ReprocessCommands(ParsekContext& ctx, std::int32_t n, bool reprocess, std::int32_t mode)
{
    const BDLPointerBlock* block = exprState(ctx).block;
    if (!logAttached(ctx) || block == nullptr || block->serverList == nullptr)
        return 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> components;
    for (std::int32_t a = 1; a <= std::min(n, commandCount(ctx)); ++a) {
        // Each command takes three words of the server list, from index 1: command 1 reads word 1,
        // command 2 word 4. A value of 0 or less leaves the command out.
        if (block->serverList[1 + 3 * (a - 1)] <= 0)
            continue;
        std::int32_t first = 0, count = 0;
        componentRange(ctx, a, first, count);
        for (std::int32_t r = first; r < first + count; ++r)
            components.emplace_back(a, r);
    }
    if (reprocess) {
        std::vector<ServerEntry> entries;
        for (const auto& [a, r] : components) {
            if (a == kParameterCommand)
                continue;
            // Every processing state is cleared before any server runs.
            clearProcessingState(ctx, r);
            entries.push_back(ServerEntry{a, r, 1, true});
        }
        serveEntries(ctx, entries);
    }
    // Lists are renewed after the servers, so they match the expressions the servers leave behind.
    for (const auto& [a, r] : components)
        if (a != kParameterCommand)
            renewLists(ctx, a, r);
    asEvaluationDriver(ctx, mode, [&] { RunRounds(ctx, 0); });
    recountErrors(ctx);
    return 1;
}

} // namespace parsek::expr
