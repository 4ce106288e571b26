// The host's set-value request.
#include "expr/ChangeLog.h"
#include "expr/CompileRequest.h"
#include "expr/DependencyLists.h"
#include "expr/Engine.h"
#include "expr/ErrorReport.h"
#include "expr/EvaluationRounds.h"
#include "expr/Evaluator.h"
#include "expr/Reprocess.h"
#include "expr/ServerCalls.h"
#include "expr/TableView.h"
#include "expr/ValueAccess.h"
#include "expr/ValueStore.h"

#include <algorithm>
#include <cstring>

namespace parsek::expr {

namespace {

// The value the request carries in its text field: count raw words, or the
// text up to its first NUL.
ValueBuffer requestValue(const BDLRequestBlock& block, bool raw, std::int32_t count)
{
    ValueBuffer value;
    if (raw) {
        const std::int32_t bytes = std::clamp(count, 1, kExprTextBytes / 4) * 4;
        value.setKind(ValueKind::Ints);
        value.AppendBytes(block.exprText, bytes);
    } else {
        const std::size_t n = strnlen(block.exprText, kExprTextBytes);
        value.setKind(ValueKind::Bytes);
        value.AppendBytes(block.exprText, static_cast<std::int32_t>(n));
        const char nul = '\0';
        value.AppendBytes(&nul, 1);
    }
    return value;
}

// Every component of command a is re-processed after a change of its
// defaults; with components, the values that depend on what changed are
// evaluated again.
void reprocessCommand(ParsekContext& ctx, std::int32_t a)
{
    std::int32_t first = 0, count = 0;
    componentRange(ctx, a, first, count);
    if (a == kParameterCommand || count < 1)
        return;
    std::vector<ServerEntry> entries;
    for (std::int32_t r = first; r < first + count; ++r)
        entries.push_back(ServerEntry{a, r, 1, true, true});
    serveEntries(ctx, entries);
    asEvaluationDriver(ctx, -1, [&] {
        TagForEvaluation(ctx, 0, 0, true);
        RunRounds(ctx, 0);
    });
}

} // namespace

std::int32_t SetValueRequest(ParsekContext& ctx)
{
    auto& state = exprState(ctx);
    if (state.block == nullptr)
        AdoptPointerBlock(ctx, &ctx.block);
    BDLRequestBlock* block = requestBlock(ctx);
    if (block == nullptr)
        return 0;
    const SetValueArgs request = SetValueArgs::read(*block);
    const std::int32_t a = request.command, k = request.keyword, e = request.element, r = request.reference;
    const std::int32_t len = request.textLength;
    const std::int32_t status = request.dataStatus;
    const bool raw = request.raw, check = request.check, resetLog = request.resetLog;
    const bool special = request.special;
    std::int32_t count = request.count;

    // 1. Fresh error records; the change log cleared on request.
    clearErrors(*block);
    block->errorCount = 0;
    if (resetLog)
        ClearChangeLog(ctx);
    const auto finish = [&](std::int32_t result) {
        block->errorCount = countErrors(*block);
        block->result = block->errorCount > 0 ? 0 : result;
        return block->result;
    };
    if (a < 1 || a > commandCount(ctx))
        return finish(0);

    const std::int32_t type = keywordType(ctx, k);
    if (type == 4 && a != kParameterCommand)
        count = 4 * std::max(keywordOf(ctx, k).valueCount(), 1);
    const ValueBuffer value = requestValue(*block, raw, count);
    // Undefined (status 0) carries no value: the value words go back to the
    // marker, and the marker the host sends is not checked as an assignment.
    const bool undefined = status == 0 && len == 0 && a != kParameterCommand;
    StoreArgs args{a, k, count, undefined ? nullptr : &value, r, e, raw, status, nullptr, false, 2, check};

    // 2. A default: the reference names the component's keyword table.
    if (isDefaultStatus(status)) {
        const std::int32_t tables = ctx.command(a).typeCount() < -1 ? -ctx.command(a).typeCount() : 0;
        const std::int32_t ordinal = tables > 0 ? TypeOrdinal(ctx, a, r) : 0;
        args.reference = ordinal >= 1 && ordinal <= tables ? ordinal : 0;
        if (len > 0) {
            setCompileText(
                ctx, std::string_view(block->exprText, static_cast<std::size_t>(std::min(len, kExprTextBytes))));
            if (CompileExpression(ctx, a, k, e, args.reference, status) == 0)
                return finish(0);
        } else if (StoreDefault(ctx, args) == 0) {
            return finish(0);
        }
        // 8. Every component of the command takes the new default, and what
        // depends on the defaulted values is evaluated again.
        reprocessCommand(ctx, a);
        return finish(2);
    }

    // 3. Each element's old value is logged (its list released when a plain
    // value replaces an expression) and saved.
    if (k != kKeyName) {
        const std::int32_t last =
            e >= 0 ? e : (type == 4 ? 0 : std::max(std::min(count, keywordOf(ctx, k).valueCount()), 1) - 1);
        for (std::int32_t i = std::max(e, 0); i <= last; ++i) {
            if (a == kParameterCommand) {
                LogChange(ctx, a, kParameterKeyword, 0, r, 5, 0);
                break;
            }
            ValueBuffer old;
            const std::int32_t oldStatus = RetrieveValue(ctx, a, k, old, r, i, 1);
            LogChange(ctx, a, k, i, r, oldStatus, 0);
            if (len == 0 && isExpressionStatus(oldStatus))
                FreeList(ctx, listOfValue(ctx, a, k, i, r));
        }
    }
    if (a != kParameterCommand && k != kKeyName) {
        StoreArgs save = args;
        save.value = nullptr;
        save.status = -1;
        StoreValue(ctx, save);
    }

    // 4. The store itself.
    std::int32_t stored = 0;
    if (len > 0) {
        // An expression: compiled, attached and evaluated at once.
        setCompileText(ctx, std::string_view(block->exprText, static_cast<std::size_t>(std::min(len, kExprTextBytes))));
        if (CompileExpression(ctx, a, k, e, r, status) == 0)
            return finish(0);
        EvaluateValue(ctx, a, k, std::max(e, 0), r);
        stored = status;
    } else if (a == kParameterCommand) {
        args.keyword = kKeyParamValue;
        stored = StoreValue(ctx, args);
    } else {
        stored = StoreValue(ctx, args);
    }

    // A refused store (a failed check, an index that names no value) changes
    // nothing, so nothing is re-processed.
    const bool failed =
        status != 0 ? stored == 0 : a == kParameterCommand || StatusWordPosition(ctx, a, k, std::max(e, 0), r) == 0;
    if (failed || countErrors(*block) > 0)
        return finish(0);

    // 5. The component goes back to the component server unless a plain value
    // was stored into an ordinary keyword.
    const bool typeKeyword = IsTypeKeyword(ctx, a, k) != 0;
    const bool reprocessed = special && isReprocessedCommand(a);
    if ((stored == 0 || typeKeyword || reprocessed) && a != kParameterCommand) {
        serveWithHooks(ctx, a, r, 1, true);
        if (typeKeyword)
            RetagLoggedValues(ctx, a, r, kListTagged);
        else if (HasExpressionStatus(ctx, a, k, std::max(e, 0), r) != 0)
            EnsureList(ctx, a, k, e, r, kListTagged, false);
    }

    // 6.-7. Errors end the request; a re-processed command is checked again.
    if (countErrors(*block) > 0)
        return finish(0);
    if (reprocessed)
        serveWithHooks(ctx, a, r, 2, true);

    // 8. After a change that started a new log, the components LIKE the
    // changed one are re-processed and what depends on it is evaluated.
    const std::int32_t changes = changeCount(ctx);
    if (resetLog) {
        ReprocessLikeDerived(ctx);
        asEvaluationDriver(ctx, -1, [&] {
            TagForEvaluation(ctx, 0, 0, false);
            RunRounds(ctx, 0);
        });
    }

    // 9. The result.
    const bool single = changes == 0 || (changes == 1 && len > 0);
    return finish(single ? 2 : 3);
}

} // namespace parsek::expr
