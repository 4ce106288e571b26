/*
 * Keeps the symbol rows and component rows that stand in the work array, together with their
 * counts. SYMDEF looks a name up through SYMFIND, then either completes a row that was only
 * referenced or appends a new one. NEWCOMP claims a row of its kind and writes the component's
 * number back into the symbol it was given. Rows, kinds and command words count from 1, which
 * leaves 0 free to mean none.
 */
#include "components/SymbolTable.h"

#include "control/Diagnostics.h"
#include "control/Tables.h"

#include <algorithm>

namespace parsek {

namespace {

// The fatal stop when a row would lie outside the work array.
WordsOut gridRow(ParsekContext& ctx, std::int32_t row, std::int32_t words)
{
    if (row < 1 || !ctx.ia.contains(gridPosition(row), words)) {
        DIAGMSG1(ctx, 11);
        FATALSTOP(ctx);
    }
    return ctx.ia.span(gridPosition(row), words);
}

} // namespace

int WORDSEQ(WordsIn a, WordsIn b, int n)
{
    // A span shorter than n compares as unequal, which keeps std::equal inside both spans; an n of
    // 0 gives 1.
    if (n < 0 || a.size() < static_cast<std::size_t>(n) || b.size() < static_cast<std::size_t>(n))
        return 0;
    return std::equal(a.begin(), a.begin() + n, b.begin()) ? 1 : 0;
}

std::int32_t SYMFIND(const ParsekContext& ctx, WordsIn name)
{
    const std::int32_t count = ctx.symbolControl[0];
    for (std::int32_t s = 1; s <= count; ++s) {
        const SymbolRec rec = symbolRec(ctx, s);
        if (!rec.valid())
            break;
        if (rec.words[0] == name[0] && WORDSEQ(rec.name(), name, kNameWords))
            return s;
    }
    return 0;
}

std::int32_t SYMDEF(ParsekContext& ctx, WordsIn name, std::int32_t kindCode)
{
    // At least 1, because 0 in row[9] marks a name that is referenced but not yet defined.
    const std::int32_t line = std::max(ctx.card.lineNo, 1);
    const std::int32_t found = SYMFIND(ctx, name);
    if (found != 0) {
        WordsOut row = gridRow(ctx, found, kGridRowWords);
        // A forward reference of the same kind is completed in place, so symbol numbers already
        // stored for it stay good.
        if (row[9] == 0 && row[8] == kindCode) {
            row[9] = line;
            return found;
        }
        if (row[9] == 0) {
            const Word referenced[1] = {row[10]};
            const auto kind = KINDNAME(ctx, row[8]);
            DIAGMSG2(ctx, 30, referenced, kind);
        } else {
            const Word defined[1] = {row[9]};
            DIAGMSG2(ctx, 21, defined, WordsIn(row.data(), kNameWords));
        }
        // The new entry made from this token must never be found by name.
        ctx.card.tokenWords[0] = ctx.symbolControl[0];
    }
    auto& count = ctx.symbolControl[0];
    if (count >= ctx.symbolControl[1]) {
        DIAGMSG1(ctx, 10);
        FATALSTOP(ctx);
    }
    // The row is located before the count goes up, so the count never takes in a row outside the
    // array.
    WordsOut row = gridRow(ctx, count + 1, kGridRowWords);
    count += 1;
    std::fill(row.begin(), row.end(), 0);
    std::copy_n(name.begin(), kNameWords, row.begin());
    if (found != 0)
        row[0] = ctx.card.tokenWords[0];
    row[8] = kindCode;
    row[9] = line;
    row[10] = line;
    return count;
}

void CNTBUMP(ParsekContext& ctx, std::int32_t& count, std::int32_t maximum)
{
    if (count >= maximum) {
        const Word max[1] = {maximum};
        DIAGMSG2(ctx, 23, max);
        return;
    }
    count += 1;
}

std::int32_t& commandRowWord(ParsekContext& ctx, int kind, int word)
{
    // Both numbers are 1-based: kind 3, word 13 is index 2 * kCommandRowWords + 12.
    return ctx.commandTable.at(static_cast<std::size_t>(kind - 1) * kCommandRowWords + static_cast<std::size_t>(word - 1));
}

std::int32_t NEWCOMP(ParsekContext& ctx, std::int32_t kind, std::int32_t symbol)
{
    const std::int32_t capacity = ctx.commandWord(kind, 12);
    if (capacity <= 0)
        return 0;
    std::int32_t& count = commandRowWord(ctx, kind, 13);
    CNTBUMP(ctx, count, capacity);
    // A kind whose word 11 is 0 is counted but gets no row.
    if (ctx.commandWord(kind, 11) == 0)
        return 0;
    // The rows of a kind stand together: with a first row of 40 and a count just raised to 3, the
    // component is row 42.
    const std::int32_t component = ctx.commandWord(kind, 14) + count - 1;
    WordsOut row = gridRow(ctx, component, kComponentRowWords);
    row[0] = symbol;
    row[1] = row[2] = row[3] = 0;
    row[4] = BITSPUT(1, 2, 2, 0);
    ctx.createdComponents += 1;
    if (symbol > 0)
        gridRow(ctx, symbol, kGridRowWords)[11] = count;
    return component;
}

std::int32_t CMDFIND(const ParsekContext& ctx, int p, std::int32_t q)
{
    for (int k = 1; k <= std::min(ctx.commandCount(), kMaxCommands); ++k)
        if (ctx.commandWord(k, p) == q)
            return k;
    return 0;
}

std::array<Word, 4> KINDNAME(const ParsekContext& ctx, std::int32_t kindCode)
{
    std::array<Word, 4> name{kBlankWord, kBlankWord, kBlankWord, kBlankWord};
    // Code 0 is not searched for, because it would match the first command whose word 11 is 0.
    const std::int32_t kind = kindCode > 0 ? CMDFIND(ctx, 11, kindCode) : 0;
    if (kind > 0)
        std::copy_n(ctx.commandName(kind).begin(), 4, name.begin());
    return name;
}

} // namespace parsek
