/*
 * Keeps the symbol and component rows of the context's work array and answers the questions asked
 * of them: which row holds a name, which component a symbol stands for, what a keyword's value is
 * and where it came from. A definition goes through SYMDEF, which completes a row that SYMFWD made
 * for an earlier reference or adds a new one; NEWCOMP then ties a component row to that symbol
 * through its ordinal, and SYMCOMP follows the ordinal back. VALINIT sets up the status and value
 * words that VALSTAT later reads, following LIKE chains where a component has no value of its own.
 * Name searches go through the context's symbol index, which catches up with added rows on the
 * next search.
 */
#include "control/SymbolTable.h"

#include "control/Diagnostics.h"
#include "control/Tables.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace parsek {

namespace {

// The fatal stop when a row would lie outside the work array.
template <class Rec> Rec rowOrStop(ParsekContext& ctx, std::int32_t row)
{
    // The whole row must fit, not just its first word, because callers write through the returned
    // span without checking it again.
    if (row < 1 || !ctx.ia.contains(gridPosition(row), Rec::kWords)) {
        DIAGMSG1(ctx, Msg1::MemoryCapacityExceeded);
        FATALSTOP(ctx);
    }
    return Rec{ctx.ia.span(gridPosition(row), Rec::kWords)};
}

// A new symbol row made at the current line: the name and the kind code; a
// full table stops the run.
SymbolRow newSymbolRow(ParsekContext& ctx, WordsIn name, std::int32_t kindCode)
{
    // A reference into the table, so raising it below is what makes the row part of the table.
    auto& count = ctx.tables.symbolControl[0];
    if (count >= ctx.tables.symbolControl[1]) {
        DIAGMSG1(ctx, Msg1::SymbolTableFull);
        FATALSTOP(ctx);
    }
    // The row is checked before the count is raised, so a stop here leaves no counted row outside
    // the work array.
    const SymbolRow row = rowOrStop<SymbolRow>(ctx, count + 1);
    count += 1;
    // Zeroing leaves the defined line at 0, which SYMDEF reads as "referenced but not yet
    // defined".
    std::ranges::fill(row.words(), 0);
    std::copy_n(name.begin(), kNameWords, row.name().begin());
    row.kindCode() = kindCode;
    // At least 1, since a line of 0 would look like one never set.
    row.referencedLine() = std::max(ctx.reader.card.lineNo, 1);
    return row;
}

// Sets the words to `value` sixteen at a time: a loop of a fixed count
// becomes vector stores, one whose count is known only when it runs stays a
// store a word (a fill with 0 becomes a memset either way). The last sixteen
// words of a longer span are set as one more step, overlapping the one before.
void fillWith(WordsOut words, Word value)
{
    constexpr std::size_t kChunk = 16;
    Word* out = words.data();
    const std::size_t n = words.size();
    const auto chunk = [&](std::size_t at) {
        for (std::size_t j = 0; j < kChunk; ++j)
            out[at + j] = value;
    };
    // Short spans go a word at a time; below sixteen words, n - kChunk would wrap round as an
    // unsigned value.
    if (n < kChunk) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = value;
        return;
    }
    // The loop stops while one to sixteen words remain, and the final chunk covers them counted
    // back from the end. For 40 words it sets 0-15 and 16-31, then the last step sets 24-39; for
    // exactly 16 the loop does nothing and the last step sets 0-15.
    for (std::size_t i = 0; i + kChunk < n; i += kChunk)
        chunk(i);
    chunk(n - kChunk);
}

} // namespace

// Compares the first n words; a span shorter than n, or a negative n, counts as unequal, while n
// of 0 gives 1.
int WORDSEQ(WordsIn a, WordsIn b, int n)
{
    if (n < 0 || a.size() < static_cast<std::size_t>(n) || b.size() < static_cast<std::size_t>(n))
        return 0;
    return std::equal(a.begin(), a.begin() + n, b.begin()) ? 1 : 0;
}

// With matchKind false the index ignores the kind code, so the first row of that name is returned
// whatever its kind, or 0.
std::int32_t SYMFIND(const ParsekContext& ctx, WordsIn name)
{
    return ctx.caches.symbolIndex.find(ctx, name, 0, false);
}

// Returns the symbol's row number. A row that was only referenced, with the same kind, is
// completed in place, so numbers handed out earlier for it stay good. Any other clash is reported,
// yet a new row is still made so that the caller has a symbol to go on with.
std::int32_t SYMDEF(ParsekContext& ctx, WordsIn name, std::int32_t kindCode)
{
    const std::int32_t line = std::max(ctx.reader.card.lineNo, 1);
    const std::int32_t found = SYMFIND(ctx, name);
    if (found != 0) {
        const SymbolRow row = rowOrStop<SymbolRow>(ctx, found);
        if (row.definedLine() == 0 && row.kindCode() == kindCode) {
            row.definedLine() = line;
            return found;
        }
        if (row.definedLine() == 0) {
            const Word referenced[1] = {row.referencedLine()};
            const auto kind = KINDNAME(ctx, row.kindCode());
            DIAGMSG2(ctx, Msg2::ReferencedAsOtherKind, referenced, kind);
        } else {
            const Word defined[1] = {row.definedLine()};
            DIAGMSG2(ctx, Msg2::NameAlreadyUsed, defined, row.name());
        }
        // The new entry made from this token must never be found by name.
        ctx.reader.card.tokenWords[0] = ctx.tables.symbolControl[0];
    }
    const SymbolRow row = newSymbolRow(ctx, name, kindCode);
    // The first name word becomes the row count from before this row was added: with 57 rows, row
    // 58 gets 57 there. It must happen before the next search, because the index hashes a row's
    // name once, when it catches up.
    if (found != 0)
        row.name()[0] = ctx.reader.card.tokenWords[0];
    row.definedLine() = line;
    return ctx.tables.symbolControl[0];
}

// At the maximum the count is left alone and only a message is given, so a caller learns of the
// refusal by comparing the count before and after, as NEWCOMP does.
void CNTBUMP(ParsekContext& ctx, std::int32_t& count, std::int32_t maximum)
{
    if (count >= maximum) {
        const Word max[1] = {maximum};
        DIAGMSG2(ctx, Msg2::ItemMaximumExceeded, max);
        return;
    }
    count += 1;
}

// Returns the new component's row number, or 0 when the kind has no capacity or is full. A symbol
// of 0 makes a component without a name.
std::int32_t NEWCOMP(ParsekContext& ctx, std::int32_t kind, std::int32_t symbol)
{
    const std::int32_t capacity = ctx.command(kind).capacity();
    if (capacity <= 0)
        return 0;
    std::int32_t& count = ctx.commandRow(kind).componentCount();
    const std::int32_t before = count;
    // The message of a full kind concerns the component being made, not the
    // one that was current before it.
    if (count >= capacity)
        ctx.reader.current.component = 0;
    CNTBUMP(ctx, count, capacity);
    // A full kind takes no new component: its last row belongs to a
    // component that exists.
    if (count == before || ctx.command(kind).kindCode() == 0)
        return 0;
    // The count already includes the new component: a kind whose first component is row 40, going
    // from 2 to 3 components, gets row 42.
    const std::int32_t component = ctx.command(kind).firstComponent() + count - 1;
    const ComponentRec row = rowOrStop<ComponentRec>(ctx, component);
    row.nameSymbol() = symbol;
    row.block() = row.liked() = row.parent() = 0;
    row.flags() = BITSPUT(1, 2, 2, 0);
    ctx.run.createdComponents += 1;
    // The ordinal is the component's place within its kind, from 1, not its row number; SYMCOMP
    // adds the kind's first component back.
    if (symbol > 0)
        rowOrStop<SymbolRow>(ctx, symbol).ordinal() = count;
    return component;
}

// Unlike SYMFIND, passes over rows of the same name but another kind and goes on to later ones.
std::int32_t SYMFINDK(const ParsekContext& ctx, WordsIn name, std::int32_t kindCode)
{
    return ctx.caches.symbolIndex.find(ctx, name, kindCode, true);
}

// Makes a row for a name used before its definition. The defined line stays 0, which lets a later
// SYMDEF of the same kind take this row over. No search is made here, so a name already in the
// table gets a second row.
std::int32_t SYMFWD(ParsekContext& ctx, WordsIn name, std::int32_t kindCode, std::int32_t codes)
{
    newSymbolRow(ctx, name, kindCode).categories() = codes;
    return ctx.tables.symbolControl[0];
}

// Only reports; the caller carries on with the blank name. Zero words count as blank, and so does
// an empty span.
void NEEDNAME(ParsekContext& ctx, WordsIn name)
{
    if (std::all_of(name.begin(), name.end(), [](Word w) { return w == kBlankWord || w == 0; }))
        DIAGMSG1(ctx, Msg1::NameRequired);
}

// Lays out consecutive arrays of `length` words from base + 1: status words (0), then words marked
// required and, for a real kind, words marked no default and the kind's extra words (0). With base
// 100, length 5 and 2 extra words, these are 101-105, 106-110, 111-115 and 116-117. Nothing is
// written unless the whole block fits in the work array.
void VALINIT(ParsekContext& ctx, std::int32_t kind, std::int32_t base, std::int32_t length)
{
    auto& ia = ctx.ia;
    const std::int32_t extra = kind > 0 ? std::max(0, ctx.command(kind).extraWords()) : 0;
    const std::int32_t words = kind > 0 ? 3 * length + extra : 2 * length;
    if (length <= 0 || !ia.contains(base + 1, words))
        return;
    const WordsOut arrays = ia.span(base + 1, words);
    std::fill_n(arrays.begin(), length, 0);
    fillWith(arrays.subspan(static_cast<std::size_t>(length), static_cast<std::size_t>(length)), kMarkRequired);
    if (kind > 0) {
        fillWith(
            arrays.subspan(2 * static_cast<std::size_t>(length), static_cast<std::size_t>(length)), kMarkNoDefault);
        std::fill_n(arrays.begin() + 3 * length, extra, 0);
    }
}

// The sign of the parent word carries its state: 0 is no parent, a negative number a proposed one,
// a positive number a confirmed one. The candidate is the current component of the parent kind.
void SETPARENT(ParsekContext& ctx, std::int32_t component, std::int32_t parentKind, ParentClaim claim)
{
    if (parentKind <= 0 || component <= 0)
        return;
    const std::int32_t candidate = ctx.command(parentKind).currentComponent();
    ComponentRec rec = componentRec(ctx, component);
    if (candidate <= 0 || !rec.valid())
        return;
    Word& parent = rec.parent();
    if (parent > 0 && parent == candidate)
        return;
    // Confirming replaces a proposal even when that named another component; only a confirmed
    // parent resists.
    if (claim == ParentClaim::Confirm && parent <= 0) {
        parent = candidate;
        return;
    }
    if (claim == ParentClaim::Propose && parent == 0) {
        parent = -candidate;
        return;
    }
    // A second parent: the first one stays.
    const std::int32_t first = parent < 0 ? -parent : parent;
    // A component row does not say its kind, so the kind is found by range: one with first
    // component 40 and a count of 3 owns rows 40 to 42. Kinds with a code of 0 are passed over.
    std::int32_t firstKind = 0;
    for (int k = 1; k <= std::min(ctx.commandCount(), kMaxCommands) && firstKind == 0; ++k) {
        const std::int32_t from = ctx.command(k).firstComponent(), n = ctx.command(k).componentCount();
        if (ctx.command(k).kindCode() > 0 && first >= from && first < from + n)
            firstKind = k;
    }
    // Gives blanks when the component or its name symbol has no valid row, so the message can
    // still be laid out.
    const auto nameOf = [&ctx](std::int32_t comp) {
        std::array<Word, kNameWords> name{};
        name.fill(kBlankWord);
        const ComponentRec r = componentRec(ctx, comp);
        const SymbolRec s = r.valid() ? symbolRec(ctx, r.nameSymbol()) : SymbolRec{};
        if (s.valid())
            std::copy_n(s.name().begin(), kNameWords, name.begin());
        return name;
    };
    // Each message part is four words of command name followed by the eight words of the
    // component's name.
    std::array<Word, 12> self{}, other{};
    self.fill(kBlankWord);
    other.fill(kBlankWord);
    std::int32_t selfKind = 0;
    for (int k = 1; k <= std::min(ctx.commandCount(), kMaxCommands) && selfKind == 0; ++k) {
        const std::int32_t from = ctx.command(k).firstComponent(), n = ctx.command(k).componentCount();
        if (ctx.command(k).kindCode() > 0 && component >= from && component < from + n)
            selfKind = k;
    }
    if (selfKind > 0)
        std::copy_n(ctx.commandName(selfKind).begin(), 4, self.begin());
    if (firstKind > 0)
        std::copy_n(ctx.commandName(firstKind).begin(), 4, other.begin());
    const auto selfName = nameOf(component), otherName = nameOf(first);
    std::copy(selfName.begin(), selfName.end(), self.begin() + 4);
    std::copy(otherName.begin(), otherName.end(), other.begin() + 4);
    DIAGMSG2(ctx, Msg2::AlreadyAttached, self, other);
}

// Returns the position of the component's data block, not its row number; 0 when the symbol or the
// component has no valid row.
std::int32_t SYMCOMP(ParsekContext& ctx, std::int32_t kind, std::int32_t symbol)
{
    const SymbolRec s = symbolRec(ctx, symbol);
    if (symbol <= 0 || !s.valid())
        return 0;
    const ComponentRec r = componentRec(ctx, ctx.command(kind).firstComponent() + s.ordinal() - 1);
    return r.valid() ? r.block() : 0;
}

// Returns 1 or 2 when a value is found, and 0, -1 or -2 otherwise, according to the status codes
// met. `value` keeps what the caller put in it when no value word can be read, so it may be
// preset.
std::int32_t VALSTAT(ParsekContext& ctx, std::int32_t component, std::int32_t header, std::int32_t position,
    std::int32_t offset, Word& value)
{
    if (component <= 0 || position <= 0)
        return 0;
    // Read through constant views: the LIKE chains of a large model are long,
    // and reading marks nothing written.
    const ParsekContext& c = ctx;
    const auto& ia = c.ia;
    using Row = bdlkey::ComponentRow<const Word>;
    // Status code and value word of the same position in one component.
    const auto statusOf = [&](const Row& r) -> std::int32_t {
        if (!r.valid() || r.block() <= 0 || !ia.contains(r.block() + header + position))
            return 0;
        return BITSGET(1, 5, ia[r.block() + header + position]);
    };
    const auto status = [&](std::int32_t comp) { return statusOf(gridRec<Row>(c, comp)); };
    const auto valueOf = [&](std::int32_t comp) -> Word {
        const Row r = gridRec<Row>(c, comp);
        // The value word lies `offset` words after the status word of the same position: with
        // block 500, header 2, position 3 and offset 40, the status is at 505 and the value at
        // 545.
        const std::int32_t pos = r.valid() ? r.block() + header + offset + position : 0;
        return pos > 0 && ia.contains(pos) ? ia[pos] : value;
    };
    const auto likedFrom = [&](std::int32_t comp) -> std::int32_t {
        const Row r = gridRec<Row>(c, comp);
        return r.valid() ? r.liked() : 0;
    };
    const std::int32_t code = status(component);
    // These codes settle the matter in the component itself, so its LIKE link is not looked at.
    if ((code >= 3 && code <= 6) || (code >= 11 && code <= 15)) {
        value = valueOf(component);
        return code == 4 || code == 6 || code == 12 || code == 14 ? 2 : 1;
    }
    std::int32_t next = likedFrom(component);
    if (next == 0) {
        value = valueOf(component);
        switch (code) {
        case 2:
            return -2;
        case 1:
            return -1;
        case 8:
            return 2;
        case 7:
            return 1;
        default:
            return 0;
        }
    }
    // A LIKE chain is never longer than the components there are; the bound
    // also ends a chain that loops.
    const std::int32_t bound = ia.size() / kComponentRowWords;
    // Follows LIKE links past components with status 9 or 10, remembering the last one passed, and
    // ends at the first with any other status. `useKept` lets it finish early from a walk kept for
    // a component on the way.
    const auto walk = [&](std::int32_t from, bool useKept) {
        LikeChainCache::Walk w;
        std::int32_t at = from;
        for (std::int32_t steps = 0; at > 0 && steps < bound; ++steps) {
            if (const LikeChainCache::Walk* kept =
                    useKept ? ctx.caches.likeChains.find(at, header, position) : nullptr) {
                // A kept walk that passed nothing has lastLiked 0; the last component passed on
                // the way here then still stands.
                if (kept->lastLiked != 0)
                    w.lastLiked = kept->lastLiked;
                w.endStatus = kept->endStatus;
                return w;
            }
            const Row r = gridRec<Row>(c, at);
            const std::int32_t s = statusOf(r);
            if (s != 9 && s != 10) {
                w.endStatus = s;
                return w;
            }
            w.lastLiked = at;
            at = r.valid() ? r.liked() : 0;
        }
        w.endStatus = LikeChainCache::kChainEnds;
        return w;
    };
    const LikeChainCache::Walk w = walk(next, ctx.caches.likeChains.active());
#ifdef TALVANE_CHECK_CACHES
    // A checking build walks the chain again without the kept results and throws if the two
    // differ, which exposes a write that failed to drop them.
    if (ctx.caches.likeChains.active()) {
        const LikeChainCache::Walk full = walk(next, false);
        if (full.lastLiked != w.lastLiked || full.endStatus != w.endStatus)
            throw std::logic_error("a kept LIKE-chain walk from component " + std::to_string(next) +
                " no longer holds: a write to an existing component did not drop it");
    }
#endif
    // Kept under the liked component, not the one asked about, so that other components liking the
    // same one can share the walk.
    ctx.caches.likeChains.keep(next, header, position, w);
    if (w.endStatus == LikeChainCache::kChainEnds)
        return 0;
    // The value comes from the last component passed, while the result code comes from where the
    // walk ended. If component 20 likes 15 (status 9), which likes 12 (status 4), the value is
    // read from 15 and 2 is returned. When nothing was passed, the component's own word is used.
    value = valueOf(w.lastLiked != 0 ? w.lastLiked : component);
    const std::int32_t s = w.endStatus;
    if (s == 2)
        return -2;
    // An end status of 0 gives -1 here, though the same code in a component without a LIKE gives
    // 0.
    if (s == 0 || s == 1)
        return -1;
    if (s == 4 || s == 6 || s == 8 || s == 12 || s == 14)
        return 2;
    return 1;
}

// False when the stream is not open, the record is too long or the write failed. The limit is in
// bytes, hence four for each word.
bool WRTVALUES(ParsekContext& ctx, int stream, WordsIn values)
{
    StreamFile* file = ctx.reader.streams.get(stream);
    // A record past the largest one the file holds is refused before its copy.
    if (file == nullptr || values.size() * 4 > file->recordLimit())
        return false;
    return file->writeRecord(values, StreamFile::Markers::AsZero);
}

// The current command is cleared around the message, so that the message is not tied to whichever
// component or keyword happens to be current, and is put back afterwards.
void RECORDNOTWRITTEN(ParsekContext& ctx)
{
    const CurrentCommand saved = ctx.reader.current;
    ctx.reader.current.kind = 0;
    ctx.reader.current.component = 0;
    ctx.reader.current.keyword = 0;
    DIAGMSG2(ctx, Msg2::DataRecordNotWritten);
    ctx.reader.current = saved;
}

// Returns the number, from 1, of the first command row whose field equals q, or 0 when none does.
std::int32_t CMDFIND(const ParsekContext& ctx, CommandField field, std::int32_t q)
{
    // The field's word is placed once, in the first row; the rows are then
    // read in place, a row's length apart.
    const std::vector<Word>& table = ctx.tables.commandTable;
    // Also capped by the rows the table really holds, because the scan below reads through a bare
    // pointer.
    const int kinds = std::min({ctx.commandCount(), kMaxCommands, static_cast<int>(table.size() / kCommandRowWords)});
    if (kinds < 1)
        return 0;
    const CommandRec first = ctx.command(1);
    const Word* word = &(first.*field)();
    int k = 1;
    // Four rows a step: the parent lookups of every component scan a dozen.
    constexpr int kStep = 4;
    for (; k + kStep - 1 <= kinds; k += kStep, word += kStep * kCommandRowWords) {
        // Tested in row order, so the lowest match wins. With 10 kinds the steps start at 1 and 5
        // and the loop below takes 9 and 10; a match in row 7 is hit 2 of the step at 5.
        const int hit = word[0] == q          ? 0
            : word[kCommandRowWords] == q     ? 1
            : word[2 * kCommandRowWords] == q ? 2
            : word[3 * kCommandRowWords] == q ? 3
                                              : kStep;
        if (hit != kStep)
            return k + hit;
    }
    for (; k <= kinds; ++k, word += kCommandRowWords)
        if (*word == q)
            return k;
    return 0;
}

// The first four words of the kind's command name, or blanks for an unknown kind. Codes of 0 or
// less are not looked up, since 0 could match a command row that has no kind code.
std::array<Word, 4> KINDNAME(const ParsekContext& ctx, std::int32_t kindCode)
{
    std::array<Word, 4> name{kBlankWord, kBlankWord, kBlankWord, kBlankWord};
    const std::int32_t kind = kindCode > 0 ? CMDFIND(ctx, &CommandRec::kindCode, kindCode) : 0;
    if (kind > 0)
        std::copy_n(ctx.commandName(kind).begin(), 4, name.begin());
    return name;
}

} // namespace parsek
