// Walks over the values a component holds itself: every keyword of its
// keyword table whose value position is its own (keywords sharing the
// position of the keyword before them are alternate names and are skipped),
// and every element of it (text keywords: one element per words-per-element
// words). List keywords (types above 10) are left out unless asked for.
#pragma once

#include "expr/TableView.h"

#include <algorithm>

namespace parsek::expr {

// The number of elements of keyword k.
inline std::int32_t elementCount(const ParsekContext& ctx, std::int32_t k)
{
    const KeywordRec rec = keywordOf(ctx, k);
    if (keywordType(ctx, k) == 4)
        return std::max(rec.valueCount() / std::max(rec.textWords(), 1), 1);
    return std::max(rec.valueCount(), 1);
}

// Calls visit(k, e, statusWordPosition) for every own value of component r
// of command a that has a status word.
template <class Visit>
void forEachOwnValue(ParsekContext& ctx, std::int32_t a, std::int32_t r, bool withLists, Visit&& visit)
{
    if (a < 1 || a > commandCount(ctx) || a == kParameterCommand)
        return;
    const std::int32_t first = FirstKeyword(ctx, a, r);
    const std::int32_t count = KeywordCount(ctx, a, false);
    std::int32_t previousOffset = 0;
    for (std::int32_t k = first; k < first + count; ++k) {
        const std::int32_t offset = keywordOf(ctx, k).position();
        const bool own = k == first || offset > previousOffset;
        previousOffset = offset;
        if (!own || (!withLists && isListType(keywordType(ctx, k))))
            continue;
        const std::int32_t elements = isListType(keywordType(ctx, k)) ? 1 : elementCount(ctx, k);
        for (std::int32_t e = 0; e < elements; ++e) {
            const std::int32_t pos = StatusWordPosition(ctx, a, k, e, r);
            if (pos != 0)
                visit(k, e, pos);
        }
    }
}

// Calls visit(k, e, statusWordPosition) for every own value of the
// component whose data status is an expression status.
template <class Visit> void forEachOwnExpression(ParsekContext& ctx, std::int32_t a, std::int32_t r, Visit&& visit)
{
    forEachOwnValue(ctx, a, r, false, [&](std::int32_t k, std::int32_t e, std::int32_t pos) {
        if (isExpressionStatus(dataStatus(iaWord(ctx, pos))))
            visit(k, e, pos);
    });
}

} // namespace parsek::expr
