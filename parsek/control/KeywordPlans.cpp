#include "control/KeywordPlans.h"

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
        plan.keywords.push_back(p);
        plan.valueLength = std::max(plan.valueLength, p.index + (isSideType(p.type) ? 1 : p.count) - 1);
        if (p.position >= 1 && filled.insert(p.position).second)
            plan.fills.push_back({row, p.position, p.count, p.type, p.referenceKind});
        if (p.type == 10 || isSideType(p.type))
            plan.transfers.push_back(k - 1);
    }
    return plan;
}

const KeywordPlan& KeywordPlans::of(const ParsekContext& ctx, std::int32_t firstRow, std::int32_t count)
{
    const std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(firstRow)) << 32) | static_cast<std::uint32_t>(count);
    auto it = plans_.find(key);
    if (it == plans_.end())
        return plans_.emplace(key, readKeywordPlan(ctx, firstRow, count)).first->second;
#ifdef TALVANE_CHECK_CACHES
    if (!(it->second == readKeywordPlan(ctx, firstRow, count)))
        throw std::logic_error("the kept plan of keyword rows " + std::to_string(firstRow) + "+" +
            std::to_string(count) + " no longer holds: a write to the keyword rows did not drop it");
#endif
    return it->second;
}

} // namespace parsek
