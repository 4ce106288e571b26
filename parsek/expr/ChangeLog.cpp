/*
 * Records which stored values an evaluation changed, so that the changes can be withdrawn
 * together. The log is one word array in the expression state: a count, one saved value word, then
 * entries of fixed size numbered from 1. LogChange adds a value once, with the status to put back;
 * FindChange looks it up by command, keyword, element and reference. UndoChanges stores the logged
 * statuses again, empties the log and evaluates dependent expressions anew. Without a log array,
 * each of these does nothing or returns zero or an empty entry.
 */
#include "expr/ChangeLog.h"

#include "expr/DependencyLists.h"
#include "expr/Engine.h"
#include "expr/ErrorReport.h"
#include "expr/EvaluationRounds.h"
#include "expr/TableView.h"
#include "expr/ValueStore.h"

#include <algorithm>

namespace parsek::expr {

namespace {

// Word 0 is the entry count, word 1 the value word saved for the first entry.
constexpr std::int32_t kHeaderWords = 2;

std::int32_t* logWords(ParsekContext& ctx) { return exprState(ctx).changeLog; }

std::int32_t* entryWords(std::int32_t* log, std::int32_t i)
{
    // Entry 1 starts right after the header, at word 2; i must be at least 1.
    return log + kHeaderWords + static_cast<std::ptrdiff_t>(i - 1) * kChangeEntryWords;
}

bool sameValue(const std::int32_t* entry, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r)
{
    // Elements of 0 or less all mean the value as a whole, so -1 and 0 match each other.
    return entry[0] == a && entry[1] == k && entry[3] == r && (entry[2] == e || (entry[2] <= 0 && e <= 0));
}

// Value word 1 of a value (0 when it has none).
Word givenWord(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r)
{
    // Parameters have no status word and give 0. For others, value word 1 lies valueLength() words
    // after the status word.
    const std::int32_t pos = a != kParameterCommand ? StatusWordPosition(ctx, a, k, std::max(e, 0), r) : 0;
    return pos != 0 ? iaWord(ctx, pos + static_cast<std::int64_t>(ctx.command(a).valueLength())) : 0;
}

} // namespace

std::int32_t changeCount(ParsekContext& ctx)
{
    const std::int32_t* log = logWords(ctx);
    // Clamped so that a bad count in the array cannot lead the loops past the last entry.
    return log != nullptr ? std::clamp(log[0], 0, kChangeLogEntries) : 0;
}

ChangeEntry changeEntry(ParsekContext& ctx, std::int32_t i)
{
    std::int32_t* log = logWords(ctx);
    if (log == nullptr || i < 1 || i > changeCount(ctx))
        return {};
    const std::int32_t* w = entryWords(log, i);
    return {w[0], w[1], w[2], w[3], w[4], w[5], w[6]};
}

// Returns 1 only when an entry is added; 0 means no log, evaluation mode 0, a value already
// logged, or a full log.
std::int32_t LogChange(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r,
    std::int32_t status, std::int32_t flag)
{
    std::int32_t* log = logWords(ctx);
    if (log == nullptr || exprState(ctx).evaluationMode == 0)
        return 0;
    const std::int32_t n = changeCount(ctx);
    // The first entry for a value stays as it is, so an undo goes back to the status before the
    // first change and not to one in between.
    for (std::int32_t i = 1; i <= n; ++i)
        if (sameValue(entryWords(log, i), a, k, e, r))
            return 0;
    if (n >= kChangeLogEntries)
        return 0;
    // Only the first entry has its value word saved; for later entries the log keeps just the
    // status.
    if (n == 0 && a != 0)
        log[1] = givenWord(ctx, a, k, e, r);
    std::int32_t* w = entryWords(log, n + 1);
    if (a == 0) {
        w[0] = 0;
        w[1] = k;
        w[2] = e;
        w[3] = 0;
        w[4] = 0;
    } else {
        w[0] = a;
        w[1] = k;
        w[2] = e;
        w[3] = r;
        // Parameters carry their negated reference here instead of a component's name symbol.
        w[4] = a == kParameterCommand ? -r : isComponentOf(ctx, a, r) ? componentOf(ctx, r).nameSymbol() : 0;
    }
    w[5] = status;
    w[6] = flag;
    log[0] = n + 1;
    return 1;
}

std::int32_t FindChange(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r)
{
    std::int32_t* log = logWords(ctx);
    if (log == nullptr)
        return 0;
    for (std::int32_t i = changeCount(ctx); i >= 1; --i)
        if (sameValue(entryWords(log, i), a, k, e, r))
            return i;
    return 0;
}

void ClearChangeLog(ParsekContext& ctx)
{
    std::int32_t* log = logWords(ctx);
    if (log != nullptr)
        std::fill_n(log, kHeaderWords + kChangeLogEntries * kChangeEntryWords, 0);
}

void UndoChanges(ParsekContext& ctx, std::int32_t keep)
{
    std::int32_t* log = logWords(ctx);
    // A nonzero keep leaves both the values and the log as they are.
    if (log == nullptr || keep != 0)
        return;
    const std::int32_t n = changeCount(ctx);
    if (n == 0)
        return;
    const ChangeEntry first = changeEntry(ctx, 1);
    ValueBuffer saved;
    saved.AppendBytes(&log[1], 4);
    // The first value gets its saved word back before the loop, which then goes over it again with
    // restore set and no value.
    if (first.command != 0 && first.command != kParameterCommand && first.keyword != 0) {
        StoreArgs args;
        args.command = first.command;
        args.keyword = first.keyword;
        args.count = 1;
        args.value = &saved;
        args.reference = first.reference;
        args.element = first.element;
        args.status = first.status;
        StoreValue(ctx, args);
    }
    std::int32_t expressions = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const ChangeEntry entry = changeEntry(ctx, i);
        if (entry.command == 0 || entry.command == kParameterCommand || entry.keyword == 0)
            continue;
        StoreArgs args;
        args.command = entry.command;
        args.keyword = entry.keyword;
        args.reference = entry.reference;
        args.element = entry.element;
        args.status = entry.status;
        args.restore = true;
        StoreValue(ctx, args);
        // Counts the restored expressions that have a dependency list again; with none, no new
        // evaluation is needed.
        if (isExpressionStatus(entry.status) &&
            EnsureList(ctx, entry.command, entry.keyword, entry.element, entry.reference, kListTagged, false) >= 0)
            ++expressions;
    }
    if (BDLRequestBlock* block = requestBlock(ctx))
        clearErrors(*block);
    // Emptied after the loop has read the entries but before the rounds, so that nothing logged
    // during those is lost or mixed with the withdrawn changes.
    ClearChangeLog(ctx);
    // The values restored are inputs of others: those are evaluated again.
    if (expressions > 0)
        asEvaluationDriver(ctx, 1, [&] {
            TagForEvaluation(ctx, 0, 0, false);
            RunRounds(ctx, 0);
        });
}

} // namespace parsek::expr
