// Typed views of the rows that the keyword tables and the component model
// keep in the work array (bdlfile/Rows.h names their words). Symbol, keyword
// and component rows share one grid of 16-word rows from IA(1); the keyword
// table file places each table in its own stretch of that grid. A row that
// does not fit the work array gives an invalid (empty) view.
#pragma once

#include "bdlfile/Rows.h"
#include "control/ParsekContext.h"

namespace parsek {

inline constexpr std::int32_t kGridRowWords = bdlkey::SymbolRow<const Word>::kWords;
inline constexpr std::int32_t kComponentRowWords = bdlkey::ComponentRow<const Word>::kWords;
static_assert(bdlkey::KeywordRow<const Word>::kWords == kGridRowWords);

inline std::int32_t gridPosition(std::int32_t row) { return kGridRowWords * (row - 1) + 1; }

using SymbolRec = bdlkey::SymbolRow<const Word>;
using KeywordRec = bdlkey::KeywordRow<const Word>;
using ComponentRec = bdlkey::ComponentRow<Word>;
using SymbolRow = bdlkey::SymbolRow<Word>;
using KeywordRow = bdlkey::KeywordRow<Word>;

template <class Rec, class Ctx> Rec gridRec(Ctx& ctx, std::int32_t row)
{
    if (row < 1 || !ctx.ia.contains(gridPosition(row), Rec::kWords))
        return Rec{};
    return Rec{ctx.ia.span(gridPosition(row), Rec::kWords)};
}

inline SymbolRec symbolRec(const ParsekContext& ctx, std::int32_t symbol) { return gridRec<SymbolRec>(ctx, symbol); }
// A symbol row the caller knows to exist; std::out_of_range otherwise.
inline SymbolRec symbolAt(const ParsekContext& ctx, std::int32_t symbol)
{
    return SymbolRec{ctx.ia.span(gridPosition(symbol), SymbolRec::kWords)};
}
// Writable rows: a row outside the work array is a programming fault
// (std::out_of_range).
inline SymbolRow symbolRow(ParsekContext& ctx, std::int32_t symbol)
{
    return SymbolRow{ctx.ia.span(gridPosition(symbol), SymbolRow::kWords)};
}
inline ComponentRec componentRec(ParsekContext& ctx, std::int32_t component)
{
    return gridRec<ComponentRec>(ctx, component);
}
inline KeywordRec keywordRec(const ParsekContext& ctx, std::int32_t row) { return gridRec<KeywordRec>(ctx, row); }
// A keyword row the caller knows to exist; std::out_of_range otherwise.
inline KeywordRec keywordAt(const ParsekContext& ctx, std::int32_t row)
{
    return KeywordRec{ctx.ia.span(gridPosition(row), KeywordRec::kWords)};
}
inline KeywordRow keywordRow(ParsekContext& ctx, std::int32_t row)
{
    return KeywordRow{ctx.ia.span(gridPosition(row), KeywordRow::kWords)};
}
inline ComponentRec componentRow(ParsekContext& ctx, std::int32_t component)
{
    return ComponentRec{ctx.ia.span(gridPosition(component), ComponentRec::kWords)};
}

} // namespace parsek
