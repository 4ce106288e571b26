// Typed views of the rows that the keyword tables and the component model
// keep in the work array (bdlfile/Rows.h names their words). Symbol, keyword
// and component rows share one grid of 16-word rows from IA(1); the keyword
// table file places each table in its own stretch of that grid. A row that
// does not fit the work array gives an invalid (empty) view.
#pragma once

#include "bdlfile/Rows.h"
#include "control/ParsekContext.h"

#include <cstddef>
#include <limits>
#include <utility>

namespace parsek {

inline constexpr std::int32_t kGridRowWords = bdlkey::SymbolRow<const Word>::kWords;
inline constexpr std::int32_t kComponentRowWords = bdlkey::ComponentRow<const Word>::kWords;
static_assert(bdlkey::KeywordRow<const Word>::kWords == kGridRowWords);

inline std::int32_t gridPosition(std::int32_t row) { return kGridRowWords * (row - 1) + 1; }
// The last row number whose position is a word number at all.
inline constexpr std::int32_t kLastGridRow = std::numeric_limits<std::int32_t>::max() / kGridRowWords;

using SymbolRec = bdlkey::SymbolRow<const Word>;
using KeywordRec = bdlkey::KeywordRow<const Word>;
using ComponentRec = bdlkey::ComponentRow<Word>;
using SymbolRow = bdlkey::SymbolRow<Word>;
using KeywordRow = bdlkey::KeywordRow<Word>;

// The row if it lies in the work array, else an invalid (empty) view.
template <class Rec, class Ctx> Rec gridRec(Ctx& ctx, std::int32_t row)
{
    if (row < 1 || row > kLastGridRow || !ctx.ia.contains(gridPosition(row), Rec::kWords))
        return Rec{};
    return Rec{ctx.ia.span(gridPosition(row), Rec::kWords)};
}
// A row the caller knows to exist; std::out_of_range otherwise.
template <class Rec, class Ctx> Rec gridRow(Ctx& ctx, std::int32_t row)
{
    return Rec{ctx.ia.span(gridPosition(row), Rec::kWords)};
}

inline SymbolRec symbolRec(const ParsekContext& ctx, std::int32_t symbol) { return gridRec<SymbolRec>(ctx, symbol); }
inline SymbolRec symbolAt(const ParsekContext& ctx, std::int32_t symbol) { return gridRow<SymbolRec>(ctx, symbol); }
inline SymbolRow symbolRow(ParsekContext& ctx, std::int32_t symbol) { return gridRow<SymbolRow>(ctx, symbol); }
inline KeywordRec keywordRec(const ParsekContext& ctx, std::int32_t row) { return gridRec<KeywordRec>(ctx, row); }
inline KeywordRec keywordAt(const ParsekContext& ctx, std::int32_t row) { return gridRow<KeywordRec>(ctx, row); }
inline KeywordRow keywordRow(ParsekContext& ctx, std::int32_t row) { return gridRow<KeywordRow>(ctx, row); }
// A keyword's number: its row counted from the first keyword row of command
// 1, from 1. The expression engine's requests and error records, and the
// host's error record, name keywords by it, whatever command they belong to.
inline std::int32_t keywordNumber(const ParsekContext& ctx, std::int32_t row)
{
    return static_cast<std::int32_t>(std::int64_t{row} - ctx.command(1).firstKeywordRow() + 1);
}
// The row of keyword number k; 0 (no row) when k lies outside the grid.
inline std::int32_t keywordNumberRow(const ParsekContext& ctx, std::int32_t k)
{
    const std::int64_t row = std::int64_t{k} + ctx.command(1).firstKeywordRow() - 1;
    return row >= 1 && row <= kLastGridRow ? static_cast<std::int32_t>(row) : 0;
}
// The number of the first keyword row of command a.
inline std::int32_t firstKeywordNumber(const ParsekContext& ctx, std::int32_t a)
{
    return keywordNumber(ctx, ctx.command(a).firstKeywordRow());
}
inline ComponentRec componentRec(ParsekContext& ctx, std::int32_t component)
{
    return gridRec<ComponentRec>(ctx, component);
}
inline ComponentRec componentRow(ParsekContext& ctx, std::int32_t component)
{
    return gridRow<ComponentRec>(ctx, component);
}

// List values (value types above 10): the block a value word names, read
// through the one view of its layout. `listBlockIn` is an invalid view when the
// word names no block that lies whole in the work array.
using ListView = bdlkey::ListBlock<const Word>;
using ListRec = bdlkey::ListBlock<Word>;
inline ListView listBlockIn(const ParsekContext& ctx, Word p)
{
    return ListView::named(ctx.ia.span(1, ctx.ia.size()), p);
}
// The same block, writable (only its own words count as written).
inline ListRec listBlockAt(ParsekContext& ctx, Word p)
{
    const ListView in = listBlockIn(std::as_const(ctx), p);
    if (!in.valid())
        return ListRec{};
    return ListRec{ctx.ia.span(static_cast<std::int32_t>(ListView::firstWord(p)),
        static_cast<std::int32_t>(ListView::blockWords(in.allocated())))};
}
// Places a fresh list of the given items at the first words after
// next-free (the caller has checked the room) and advances next-free past
// it; returns the position the value word is to hold.
template <class Items> Word placeList(ParsekContext& ctx, const Items& items)
{
    const auto n = static_cast<std::int32_t>(std::size(items));
    const std::int32_t first = ctx.ia.nextFree() + 1;
    const auto p = static_cast<Word>(
        ListRec::place(ctx.ia.span(first, static_cast<std::int32_t>(ListRec::blockWords(n))), first, items));
    ctx.ia.setNextFree(static_cast<std::int32_t>(first + ListRec::blockWords(n) - 1));
    return p;
}

} // namespace parsek
