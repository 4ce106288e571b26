/*
 * Puts components into the request block's server list, calls the component server once for each
 * batch and runs the change hooks on both sides of that call. serveWithHooks sends a single
 * component along the same path as serveEntries. The evaluation state in the context supplies both
 * the block and the server function, so without a block or its list nothing is sent.
 */
#include "expr/ServerCalls.h"

#include "control/Server.h"
#include "expr/ComponentCopy.h"
#include "expr/Engine.h"
#include "expr/TableView.h"

#include <algorithm>

namespace parsek::expr {

std::int32_t serveEntries(
    ParsekContext& ctx, const std::vector<ServerEntry>& entries, void (*afterEach)(ParsekContext&, const ServerEntry&))
{
    BDLPointerBlock* block = exprState(ctx).block;
    if (block == nullptr || block->serverList == nullptr)
        return 0;
    std::vector<ServerEntry> sendable;
    for (const ServerEntry& entry : entries)
        if (entry.command != kParameterCommand)
            sendable.push_back(entry);
    std::int32_t batches = 0;
    for (std::size_t from = 0; from < sendable.size(); from += kServerBatch) {
        const std::size_t to = std::min(sendable.size(), from + kServerBatch);
        // The before-hooks of the whole batch run ahead of the one server call, because that call
        // may change the values of any component listed in it.
        for (std::size_t i = from; i < to; ++i)
            if (sendable[i].hooks)
                SaveOrLogServerChanges(ctx, sendable[i].command, sendable[i].reference, true, sendable[i].userDefaults);
        block->words[kServerModeWord] = static_cast<std::int32_t>(ServerMode::ListedComponents);
        block->serverList[0] = static_cast<std::int32_t>(to - from);
        for (std::size_t i = from; i < to; ++i) {
            // Word 0 holds the count, so the second entry of a batch fills words 4 to 6.
            const std::size_t at = 1 + 3 * (i - from);
            block->serverList[at] = sendable[i].command;
            block->serverList[at + 1] = sendable[i].reference;
            block->serverList[at + 2] = sendable[i].kind;
        }
        static_cast<void>(exprState(ctx).server != nullptr ? exprState(ctx).server(ctx) : SRVREQ(ctx));
        ++batches;
        for (std::size_t i = from; i < to; ++i) {
            if (sendable[i].hooks)
                SaveOrLogServerChanges(
                    ctx, sendable[i].command, sendable[i].reference, false, sendable[i].userDefaults);
            if (afterEach != nullptr)
                afterEach(ctx, sendable[i]);
        }
    }
    return batches;
}

std::int32_t serveWithHooks(ParsekContext& ctx, std::int32_t a, std::int32_t r, std::int32_t kind, bool userDefaults)
{
    const BDLPointerBlock* block = exprState(ctx).block;
    // Tested here as well because serveEntries answers 0 in these cases, which the caller could
    // not tell from a reason to fail.
    if (a == kParameterCommand || block == nullptr || block->serverList == nullptr)
        return -1;
    serveEntries(ctx, {ServerEntry{a, r, kind, true, userDefaults}});
    return 0;
}

std::int32_t processingState(ParsekContext& ctx, std::int32_t r)
{
    const ComponentView rec = componentOf(ctx, r);
    return rec.flags() / 128 % 4;
}

void clearProcessingState(ParsekContext& ctx, std::int32_t r)
{
    // The reference must lie in some command's component slots before its row is written.
    if (r < 1 || CommandOfReference(ctx, r) == 0)
        return;
    ComponentRec rec = componentRec(ctx, r);
    // Drops bits 8 and 9 and keeps the rest: flags 1413 (1024 + 384 + 5) become 1024 + 5 = 1029.
    if (rec.valid())
        rec.flags() = rec.flags() / 512 * 512 + rec.flags() % 128;
}

void setServerFunction(ParsekContext& ctx, ServerFunction server) { exprState(ctx).server = server; }

std::int32_t callDepth(ParsekContext& ctx)
{
    const BDLRequestBlock* block = requestBlock(ctx);
    return block != nullptr ? block->callDepth : 0;
}

} // namespace parsek::expr
