/*
 * Turns a run of keyword rows into a plan once and returns the same plan for later requests with
 * the same first row and count. A request tries the plan used last, then the map, and only then
 * reads the keyword table. Command names get a similar index, built at the first lookup. Both copy
 * table contents, so a write to those tables must drop them; with TALVANE_CHECK_CACHES each answer
 * is compared with a fresh read, and a difference throws.
 */
#include "control/KeywordPlans.h"

#include "control/ParsekContext.h"
#include "control/Tables.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace parsek {

KeywordPlan readKeywordPlan(const ParsekContext& ctx, std::int32_t firstRow, std::int32_t count)
{
    KeywordPlan plan;
    plan.firstRow = firstRow;
    plan.count = count;
    plan.keywords.reserve(static_cast<std::size_t>(std::max(count, 0)));
    const KeywordRec first = count > 0 ? keywordRec(ctx, firstRow) : KeywordRec{};
    // Indexes count from the first row's position: with base 40, a keyword at position 43 gets
    // index 4.
    const std::int32_t base = first.valid() ? first.position() : 0;
    std::unordered_set<std::int32_t> filled;
    for (std::int32_t k = 1; k <= count; ++k) {
        const std::int32_t row = firstRow + k - 1;
        const KeywordRec kw = keywordRec(ctx, row);
        PlannedKeyword p;
        p.row = row;
        if (!kw.valid()) {
            if (plan.firstInvalidRow == 0)
                plan.firstInvalidRow = row;
            // An invalid row still takes its place, so that keywords[k - 1] stays the k-th row.
            plan.keywords.push_back(p);
            continue;
        }
        p.valid = true;
        p.position = kw.position();
        p.index = p.position - base + 1;
        p.type = kw.valueType();
        p.valueCount = kw.valueCount();
        p.count = std::max(1, p.valueCount);
        p.unitClass = kw.unitClass();
        p.referenceKind = kw.referenceKind();
        p.textWords = kw.textWords();
        std::ranges::copy(kw.name(), p.name.begin());
        std::ranges::copy(kw.abbreviation(), p.abbreviation.begin());
        p.minimum = kw.minimum();
        p.maximum = kw.maximum();
        plan.keywords.push_back(p);
        // The furthest word any keyword reaches: index 4 with count 3 ends at 6, but a side type
        // takes one word whatever its count.
        plan.valueLength = std::max(plan.valueLength, p.index + (isSideType(p.type) ? 1 : p.count) - 1);
        // Of rows that share a position only the first gives a fill; positions below 1 give none.
        if (p.position >= 1 && filled.insert(p.position).second)
            plan.fills.push_back({row, p.position, p.count, p.type, p.referenceKind});
        if (p.type == 10 || isSideType(p.type))
            plan.transfers.push_back(k - 1);
    }
    return plan;
}

const KeywordPlan& KeywordPlans::find(const ParsekContext& ctx, std::int32_t firstRow, std::int32_t count)
{
    const std::uint64_t key = keyOf(firstRow, count);
    const KeywordPlan* plan = last_.plan != nullptr && last_.key == key ? last_.plan : nullptr;
    if (plan == nullptr) {
        auto it = plans_.find(key);
        if (it == plans_.end())
            it = plans_.emplace(key, readKeywordPlan(ctx, firstRow, count)).first;
        plan = &it->second;
        // Points into plans_, so whatever drops that map must reset this too.
        last_ = LastPlan(key, plan);
    }
#ifdef TALVANE_CHECK_CACHES
    if (!(*plan == readKeywordPlan(ctx, firstRow, count)))
        throw std::logic_error("the kept plan of keyword rows " + std::to_string(firstRow) + "+" +
            std::to_string(count) + " no longer holds: a write to the keyword rows did not drop it");
#endif
    return *plan;
}

void KeywordPlan::indexNames() const
{
    byName_.reserve(keywords.size());
    byAbbreviation_.reserve(keywords.size());
    lastFound_ = 0;
    nextByName_.assign(keywords.size() + 1, 0);
    for (std::size_t k = 0; k < keywords.size(); ++k) {
        const PlannedKeyword& p = keywords[k];
        // Counted from 1, because the index takes 0 to mean that a name is absent.
        const auto index = static_cast<std::int32_t>(k + 1);
        byName_.tryPut(p.name, index); // the first keyword of a name
        byAbbreviation_.tryPut({p.abbreviation[0], p.abbreviation[1]}, index);
    }
    namesIndexed_ = true;
}

void KeywordPlans::indexCommands(const ParsekContext& ctx)
{
    const int kinds = std::min(ctx.commandCount(), kMaxCommands);
    // Without commands the index stays empty, and the next lookup tries to build it again.
    if (kinds < 1)
        return;
    commands_.reserve(static_cast<std::size_t>(kinds));
    for (int k = 1; k <= kinds; ++k) {
        const auto name = ctx.commandName(k);
        commands_.tryPut({name[0], name[1], name[2], name[3]}, k); // the first kind of a name
    }
}

int KeywordPlans::commandNamed(const ParsekContext& ctx, std::span<const std::int32_t, 4> token)
{
    if (commands_.empty()) [[unlikely]]
        indexCommands(ctx);
    // 0 when no command has this name.
    const int kind = commands_.find({token[0], token[1], token[2], token[3]});
#ifdef TALVANE_CHECK_CACHES
    const int kinds = std::min(ctx.commandCount(), kMaxCommands);
    int scanned = 0;
    // Stops at the first match, as the index keeps the lowest kind of a repeated name.
    for (int k = 1; k <= kinds && scanned == 0; ++k)
        if (std::ranges::equal(ctx.commandName(k).first(4), token))
            scanned = k;
    if (scanned != kind)
        throw std::logic_error("the kept index of command names no longer holds: a write to the command table did "
                               "not drop it");
#endif
    return kind;
}

} // namespace parsek
