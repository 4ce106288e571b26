/*
 * Walks the own values of one component, either to duplicate them in another component or to find
 * what a server call changed. Both walks use parallel arrays in the work array: a status word,
 * then value word 1 and value word 2, each one valueLength further on. Finding changes takes a
 * fourth such position for the remembered word, and needs a saving call before the logging call.
 */
#include "expr/ComponentCopy.h"

#include "expr/ChangeLog.h"
#include "expr/DependencyLists.h"
#include "expr/Engine.h"
#include "expr/Evaluator.h"
#include "expr/OwnValues.h"
#include "expr/ValueAccess.h"
#include "expr/ValueStore.h"

#include <algorithm>

namespace parsek::expr {

namespace {

constexpr std::int32_t kLinkRowWords = 10;
constexpr std::int32_t kLinkHeaderWords = 2;

bool copiedStatus(std::int32_t s) { return (s >= 3 && s <= 6) || (s >= 11 && s <= 15); }

// Statuses 7 and 8 count only on request. The saving and the logging call need the same setting,
// or those values would be compared with words that were not saved.
bool hookedStatus(std::int32_t s, bool userDefaults)
{
    return s == 1 || s == 2 || s == 9 || s == 10 || s == 15 || (userDefaults && (s == 7 || s == 8));
}

// Gives the target a link row of its own, copied from the source's.
std::int32_t copyLinkRow(ParsekContext& ctx, std::int32_t sourceSymbol, std::int32_t targetSymbol)
{
    const std::int32_t entry = symbolOf(ctx, sourceSymbol).librarySlot();
    if (entry <= 0)
        return 0;
    auto& table = ctx.tables.libLink;
    if (table.size() < kLinkHeaderWords)
        return 3;
    const std::int32_t used = table[0];
    // The stated capacity is cut to the rows that really fit: 100 stated rows in a 52-word table
    // give (52 - 2) / 10 = 5.
    const auto capacity = static_cast<std::int32_t>(std::min<std::size_t>(
        static_cast<std::size_t>(std::max(table[1], 0)), (table.size() - kLinkHeaderWords) / kLinkRowWords));
    if (entry > used)
        return 2;
    if (used >= capacity)
        return 3;
    // The new row follows the last one in use. With 5 rows used, entry 2 is read from word 12 and
    // written from word 52; word 61 receives the target symbol and the slot becomes 6.
    const auto from = static_cast<std::size_t>(kLinkHeaderWords + (entry - 1) * kLinkRowWords);
    const auto to = static_cast<std::size_t>(kLinkHeaderWords + used * kLinkRowWords);
    std::copy_n(table.begin() + static_cast<std::ptrdiff_t>(from), kLinkRowWords,
        table.begin() + static_cast<std::ptrdiff_t>(to));
    table[to + kLinkRowWords - 1] = targetSymbol;
    table[0] = used + 1;
    symbolRow(ctx, targetSymbol).librarySlot() = used + 1;
    return 0;
}

} // namespace

std::int32_t CopyComponentValues(ParsekContext& ctx, std::int32_t a, std::int32_t source, std::int32_t target)
{
    if (a < 1 || a > commandCount(ctx) || exprState(ctx).block == nullptr || !isComponentOf(ctx, a, source) ||
        !isComponentOf(ctx, a, target))
        return 1;
    componentRec(ctx, target).liked() = componentOf(ctx, source).liked();
    std::int32_t result =
        copyLinkRow(ctx, componentOf(ctx, source).nameSymbol(), componentOf(ctx, target).nameSymbol());
    if (result != 0)
        return result;
    const std::int32_t length = ctx.command(a).valueLength();
    // A failing value does not end the walk: later values are still copied, and a later failure
    // replaces the code.
    forEachOwnValue(ctx, a, source, true, [&](std::int32_t k, std::int32_t e, std::int32_t from) {
        const std::int32_t status = dataStatus(iaWord(ctx, from));
        const std::int32_t to = StatusWordPosition(ctx, a, k, e, target);
        if (!copiedStatus(status) || to == 0)
            return;
        // The target keeps its own dependency list link (the multiples of 512) and takes the low
        // seven bits of the source: 1541 and 2694 give 1536 + 6 = 1542.
        iaSet(ctx, to, iaWord(ctx, to) / 512 * 512 + iaWord(ctx, from) % 128);
        const std::int32_t type = keywordType(ctx, k);
        if (isListType(type)) {
            if (ReserveListStorage(ctx, from + length, 0, length, false, to + length) == 0)
                result = 7;
            return;
        }
        if (isExpressionStatus(status)) {
            // The value is only a record position. Copying that word would tie both components to
            // one record, so the record is duplicated first.
            ValueBuffer held;
            RetrieveValue(ctx, a, k, held, source, e, 1);
            if (held.used() < 4) {
                result = 4;
                return;
            }
            const std::int32_t copy = AppendExpressionRecord(ctx, held.word(0));
            if (copy < 1) {
                result = 5;
                return;
            }
            ValueBuffer position;
            position.AppendBytes(&copy, 4);
            StoreArgs args;
            args.command = a;
            args.keyword = k;
            args.reference = target;
            args.element = e;
            args.value = &position;
            args.status = status;
            if (StoreValue(ctx, args) == 0)
                result = 6;
            return;
        }
        const std::int32_t words = type == 4 ? std::max(keywordOf(ctx, k).textWords(), 1) : 1;
        for (std::int32_t w = 0; w < words; ++w) {
            iaSet(ctx, to + length + w, iaWord(ctx, from + length + w));
            iaSet(ctx, to + 2LL * length + w, iaWord(ctx, from + 2LL * length + w));
        }
    });
    return result;
}

void SaveOrLogServerChanges(ParsekContext& ctx, std::int32_t a, std::int32_t r, bool save, bool includeUserDefaults)
{
    if (!isComponentOf(ctx, a, r))
        return;
    const std::int32_t length = ctx.command(a).valueLength();
    forEachOwnValue(ctx, a, r, false, [&](std::int32_t k, std::int32_t e, std::int32_t pos) {
        if (keywordType(ctx, k) == 4)
            return;
        const std::int32_t status = dataStatus(iaWord(ctx, pos));
        if (!hookedStatus(status, includeUserDefaults))
            return;
        // Even statuses are watched in value word 1, odd ones in value word 2. With length 20 and
        // a status word at 100, status 2 watches word 120 and status 1 word 140; both are saved at
        // 160.
        const std::int64_t watched = pos + (status % 2 == 0 ? length : 2LL * length);
        const std::int64_t saved = pos + 3LL * length;
        if (save) {
            iaSet(ctx, saved, iaWord(ctx, watched));
            return;
        }
        if (iaWord(ctx, watched) == iaWord(ctx, saved))
            return;
        LogChange(ctx, a, k, e, r, status, 2);
        // The odd statuses lose their list; 2, 8 and 10 get an emptied one, tagged for a later
        // evaluation.
        if (status == 1 || status == 7 || status == 9 || status == 15)
            FreeList(ctx, listOfValue(ctx, a, k, e, r));
        else
            EnsureList(ctx, a, k, e, r, kListTagged, false);
    });
}

} // namespace parsek::expr
