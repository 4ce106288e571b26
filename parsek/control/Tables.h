// Typed views of the rows that the keyword tables and the component model
// keep in the work array. Symbol, keyword and component rows share one grid
// of 16-word rows from IA(1); the keyword table file places each table in its
// own stretch of that grid.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

inline constexpr std::int32_t kGridRowWords = 16;
inline constexpr std::int32_t kComponentRowWords = 5;

inline std::int32_t gridPosition(std::int32_t row) { return kGridRowWords * (row - 1) + 1; }

// Symbol row: words 1-8 name, 9 kind code, 10-11 lines, 12 ordinal or code,
// 13 library link, 14 category codes, 15 library slot.
struct SymbolRec
{
    WordsIn words;
    bool valid() const { return words.size() == static_cast<std::size_t>(kGridRowWords); }
    WordsIn name() const { return words.subspan(0, 8); }
};

// Component row: 1 name symbol, 2 block position, 3 LIKEd component,
// 4 parent, 5 flag word (bits 1-2: the "bad" mark).
struct ComponentRec
{
    WordsOut words;
    bool valid() const { return words.size() == static_cast<std::size_t>(kComponentRowWords); }
    Word& nameSymbol() { return words[0]; }
    Word& flags() { return words[4]; }
};

// Keyword row: words 1-4 name, 5-6 abbreviation, 7 unit class, 8 value type,
// 9 number of values, 10-11 limits or lists, 12 first value position.
struct KeywordRec
{
    WordsIn words;
    bool valid() const { return words.size() == static_cast<std::size_t>(kGridRowWords); }
    WordsIn name() const { return words.subspan(0, 4); }
};

inline SymbolRec symbolRec(const ParsekContext& ctx, std::int32_t symbol)
{
    if (symbol < 1 || !ctx.ia.contains(gridPosition(symbol), kGridRowWords))
        return {};
    return {ctx.ia.span(gridPosition(symbol), kGridRowWords)};
}

inline ComponentRec componentRec(ParsekContext& ctx, std::int32_t component)
{
    if (component < 1 || !ctx.ia.contains(gridPosition(component), kComponentRowWords))
        return {};
    return {ctx.ia.span(gridPosition(component), kComponentRowWords)};
}

inline KeywordRec keywordRec(const ParsekContext& ctx, std::int32_t row)
{
    if (row < 1 || !ctx.ia.contains(gridPosition(row), kGridRowWords))
        return {};
    return {ctx.ia.span(gridPosition(row), kGridRowWords)};
}

} // namespace parsek
