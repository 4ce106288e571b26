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
        std::ranges::copy(kw.name(), p.name.begin());
        std::ranges::copy(kw.abbreviation(), p.abbreviation.begin());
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

std::size_t KeywordPlan::NameHash::operator()(const std::array<std::int32_t, 4>& n) const
{
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    for (const std::int32_t w : n)
        h = (h ^ static_cast<std::uint32_t>(w)) * 0x100000001b3ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

std::int32_t KeywordPlan::keywordNamed(std::span<const std::int32_t, 4> token) const
{
    if (!namesIndexed_) {
        byName_.reserve(keywords.size());
        byAbbreviation_.reserve(keywords.size());
        for (std::size_t k = 0; k < keywords.size(); ++k) {
            const PlannedKeyword& p = keywords[k];
            const auto index = static_cast<std::int32_t>(k + 1);
            byName_.try_emplace(p.name, index); // the first keyword of a name
            byAbbreviation_.try_emplace((std::uint64_t{static_cast<std::uint32_t>(p.abbreviation[0])} << 32) |
                    static_cast<std::uint32_t>(p.abbreviation[1]),
                index);
        }
        namesIndexed_ = true;
    }
    if (const auto it = byName_.find({token[0], token[1], token[2], token[3]}); it != byName_.end())
        return it->second;
    // An abbreviation is looked for only for a token of at most eight
    // characters.
    if (token[2] != kBlankWord)
        return 0;
    const auto it = byAbbreviation_.find(
        (std::uint64_t{static_cast<std::uint32_t>(token[0])} << 32) | static_cast<std::uint32_t>(token[1]));
    return it != byAbbreviation_.end() ? it->second : 0;
}

std::size_t KeywordPlans::NameHash::operator()(const std::array<std::int32_t, 4>& n) const
{
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    for (const std::int32_t w : n)
        h = (h ^ static_cast<std::uint32_t>(w)) * 0x100000001b3ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

int KeywordPlans::commandNamed(const ParsekContext& ctx, std::span<const std::int32_t, 4> token)
{
    const int kinds = std::min(ctx.commandCount(), kMaxCommands);
    if (commands_.empty() && kinds > 0) {
        commands_.reserve(static_cast<std::size_t>(kinds));
        for (int k = 1; k <= kinds; ++k) {
            const auto name = ctx.commandName(k);
            commands_.try_emplace({name[0], name[1], name[2], name[3]}, k); // the first kind of a name
        }
    }
    const auto it = commands_.find({token[0], token[1], token[2], token[3]});
    const int kind = it == commands_.end() ? 0 : it->second;
#ifdef TALVANE_CHECK_CACHES
    int scanned = 0;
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
