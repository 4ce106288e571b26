/*
 * Fills components from library entries and handles the LIBRARY-ENTRY and LIKE clauses that open a
 * command. LIKEHDL looks the name up and hands the entry to DFTCOMP, which reads its text, then
 * creates and reads the entries queued by that text, and finally applies defaults to the whole
 * group. The queue is the symbol table itself: a negative library link marks a symbol to be
 * fetched, and createFetched clears it. DFTPEND works off symbols queued outside such a group.
 * Library text passes through the same reader as the input, so LIBREAD and DFTCOMP save the
 * reader's state and put it back.
 */
#include "control/LibraryFetch.h"

#include "bdl/BDLKeys.h"

#include "control/ComponentData.h"
#include "control/ComponentReaders.h"
#include "control/Defaults.h"
#include "control/Diagnostics.h"
#include "control/Library.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "control/Tokenizer.h"

#include <algorithm>
#include <vector>

namespace parsek {

namespace {

// The parent kind a fetched component of a kind is created under (0: none).
std::int32_t parentRule(std::int32_t kind)
{
    using namespace bdl::Cmd;
    // Kinds with no case here, FLOOR and SCHEDULE among them, give 0, and createFetched then sets
    // no parent.
    switch (kind) {
    case WEEK_SCHEDULE:
        return SCHEDULE;
    case DAY_SCHEDULE:
        return WEEK_SCHEDULE;
    case SPACE:
        return FLOOR;
    case EXTERIOR_WALL:
    case INTERIOR_WALL:
    case UNDERGROUND_WALL:
    case TROMBE_WALL_NV:
    case TROMBE_WALL_V:
        return SPACE;
    case WINDOW:
    case DOOR:
        return EXTERIOR_WALL;
    default:
        return 0;
    }
}

// Status codes of values read from a library: input (5, 6) becomes library (3, 4).
void markLibraryValues(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    const std::int32_t block = componentBlock(ctx, component, kind);
    if (block <= 0)
        return;
    // Values are numbered from 1, so the base is the word before the first status.
    const std::int32_t base = block + ctx.command(kind).headerWords();
    for (std::int32_t k = 1; k <= ctx.command(kind).valueLength(); ++k) {
        Word& status = ctx.ia[base + k];
        const std::int32_t code = BITSGET(1, 5, status);
        // Just the code bits are replaced; the rest of the status word stays. Codes other than the
        // two input ones are left alone.
        if (code == bdlkey::kStatusInput || code == bdlkey::kStatusInputExpression)
            status = BITSPUT(1, 5, code - (bdlkey::kStatusInput - bdlkey::kStatusLibrary), status);
    }
}

void readEntry(
    ParsekContext& ctx, std::int32_t component, std::int32_t kind, int selector, std::int32_t entry, int quiet)
{
    // The order matters: LIBREAD takes its starting line from the counter that LIBSEEK leaves, and
    // libraryAdvance then moves that counter past the text just read.
    LIBSEEK(ctx, selector, entry);
    const std::int32_t lines = LIBREAD(ctx, component, kind, selector, quiet);
    libraryAdvance(ctx, selector, entry, lines);
    ctx.reader.current.keyword = 0;
    markLibraryValues(ctx, component, kind);
}

// A component for a queued library symbol, made current under its parent.
std::int32_t createFetched(
    ParsekContext& ctx, std::int32_t symbol, int& selector, std::int32_t& entry, std::int32_t& kind)
{
    const SymbolRow row = symbolRow(ctx, symbol);
    const std::int32_t code = -row.libraryLink();
    // Undoes the packing of a queued link: -1048583 gives 1048583, which is selector 1 (the user
    // library) and entry 7.
    selector = code / kQueuedFetchBase;
    entry = code % kQueuedFetchBase;
    // Cleared before anything can fail. A symbol whose component cannot be made would otherwise be
    // found again by the search in DFTCOMP, which would never end.
    row.libraryLink() = 0;
    kind = CMDFIND(ctx, &CommandRec::kindCode, row.kindCode());
    if (kind == 0)
        return 0;
    ctx.reader.current.kind = kind;
    ctx.reader.current.component = 0;
    const std::int32_t component = NEWCOMP(ctx, kind, symbol);
    if (component == 0)
        return 0;
    ctx.reader.current.component = component;
    if (const std::int32_t parent = parentRule(kind); parent != 0)
        SETPARENT(ctx, component, parent, ParentClaim::Confirm);
    // The new component also becomes the current one of its command when its kind belongs to a
    // parent chain; FLOOR and SCHEDULE are named because they head such chains without having a
    // parent rule themselves.
    if (parentRule(kind) != 0 || kind == bdl::Cmd::FLOOR || kind == bdl::Cmd::SCHEDULE)
        ctx.commandRow(kind).currentComponent() = component;
    return component;
}

// The command kind of a component from its symbol, else from the command
// whose components enclose its number.
std::int32_t kindOf(ParsekContext& ctx, std::int32_t component)
{
    const ComponentRec rec = componentRec(ctx, component);
    if (rec.valid() && rec.nameSymbol() > 0) {
        const std::int32_t type = symbolRec(ctx, rec.nameSymbol()).kindCode();
        // Codes outside 1 to 98 are not tried as command kinds; the search by component number
        // below decides instead.
        if (type >= 1 && type <= 98)
            if (const std::int32_t k = CMDFIND(ctx, &CommandRec::kindCode, type); k != 0)
                return k;
    }
    // The last command whose first component does not lie beyond the number wins. With first
    // components 1, 40 and 90 in table order, component 57 belongs to the second. This depends on
    // the commands' component ranges rising in table order.
    std::int32_t found = 0;
    for (int c = 1; c < ctx.commandCount(); ++c) {
        const std::int32_t first = ctx.command(c).firstComponent();
        if (ctx.command(c).kindCode() != 0 && first > 0 && first <= component)
            found = c;
    }
    return found;
}

} // namespace

// Expects the file to be positioned by LIBSEEK already. It leaves the index's line counter
// unchanged, so the caller must pass the returned count to libraryAdvance. The last parameter is
// not used.
std::int32_t LIBREAD(ParsekContext& ctx, std::int32_t component, std::int32_t kind, int selector, int)
{
    // The reader's whole card and token state is kept and given back, so the
    // command being read from the input goes on where it stood.
    const CardState saved = ctx.reader.card;
    const bool savedEcho = ctx.reader.diag.echoOff;
    auto& c = ctx.reader.card;
    c.inUnit = libraryStream(selector);
    // The card is cut down to a single blank column, and pushed-back tokens and end flags are
    // cleared, so nothing left from the input is taken for library text.
    c.cfirst = c.pos = c.last = 1;
    // Lines are counted as the library file's, from the line before the entry.
    const std::int32_t firstLine = libraryOf(ctx, selector).lineCounter;
    c.lineNo = firstLine;
    c.kard[1] = ' ';
    c.pushBack = 0;
    c.endCmd = false;
    c.eofSeen = false;
    c.incDepth = 0;
    c.echoed = true;
    // Library text is not echoed: the listing names the entry instead.
    ctx.reader.diag.echoOff = true;
    componentReaders().readLibraryEntry(ctx, component, kind);
    // Must be computed before the card is restored, because c refers to the live card and its line
    // number is overwritten there.
    const std::int32_t lines = c.lineNo - firstLine;
    ctx.reader.diag.echoOff = savedEcho;
    ctx.reader.card = saved;
    return lines;
}

void DFTCOMP(ParsekContext& ctx, std::int32_t component, std::int32_t kind, int selector, std::int32_t entry, int quiet,
    int noList)
{
    // Reading and defaulting other components changes the current command, so it is saved here and
    // restored on both ways out.
    const CurrentCommand savedContext = ctx.reader.current;
    ctx.reader.current.typeCode = 1;
    ctx.reader.current.kind = kind;
    ctx.reader.current.component = component;
    // Mode 2 is kept if already set; any other mode becomes 1 for the duration of the fetch.
    if (ctx.reader.current.serviceMode != 2)
        ctx.reader.current.serviceMode = 1;
    // Symbols from here on are new to this fetch. Those queued earlier are outside the search
    // below and are left to DFTPEND.
    const std::int32_t firstNew = ctx.tables.symbolControl[0] + 1;
    // The entry fills a component that may exist already (a name given
    // before the fetch): what was known of the LIKE chains may change.
    ctx.caches.likeChains.invalidate();

    readEntry(ctx, component, kind, selector, entry, quiet);

    std::vector<std::int32_t> fetched;
    std::int32_t last = component;
    for (;;) {
        // Bounds a group whose entries keep naming further entries. When the limit is reached, the
        // group is left as read: the defaulting and listing below are not done.
        if (static_cast<std::int32_t>(fetched.size()) >= kMaxFetches) {
            DIAGMSG1(ctx, Msg1::LibraryFetchTooDeep);
            ctx.reader.current = savedContext;
            return;
        }
        fetched.push_back(last);
        std::int32_t queued = 0;
        // The search restarts at the first new symbol each time, and its upper end is read afresh,
        // so names added by the entry just read are found as well.
        for (std::int32_t s = firstNew; s <= ctx.tables.symbolControl[0] && queued == 0; ++s)
            if (symbolAt(ctx, s).libraryLink() < 0)
                queued = s;
        if (queued == 0)
            break;
        int sel = 0;
        std::int32_t ent = 0, k = 0;
        const std::int32_t next = createFetched(ctx, queued, sel, ent, k);
        if (next == 0)
            continue;
        readEntry(ctx, next, k, sel, ent, quiet);
        last = next;
    }

    // Runs from the newest fetch back to the requested component, so an entry is completed before
    // the one whose text queued it.
    for (auto it = fetched.rbegin(); it != fetched.rend(); ++it) {
        const std::int32_t c = *it;
        // The requested component's kind is known from the caller; for the others it has to be
        // worked out again, as the list keeps component numbers alone.
        const std::int32_t k = c == component ? kind : kindOf(ctx, c);
        if (k == 0)
            continue;
        // Values from named components go in before the defaults, which would otherwise already
        // occupy the places they are meant to fill.
        refFillsOf(ctx, c, k);
        ctx.reader.current.kind = k;
        ctx.reader.current.component = c;
        componentReaders().defaultModule(ctx, c, k, ctx.command(k).processingClass(), TypeMode::DefaultAndCheck);
        ctx.reader.current.keyword = 0;
        VARDATA(ctx, k, c, SideTableAfter::Keep);
        // noList holds back the requested component alone; the further entries are listed in
        // either case. LIKEHDL sets it because the rest of the command has still to be read.
        if (c != component || noList == 0)
            componentReaders().listValues(ctx, k, c);
    }
    ctx.reader.current = savedContext;
}

void REFFILL(
    ParsekContext& ctx, std::int32_t component, std::int32_t kind, std::int32_t position, std::int32_t namedKind)
{
    const std::int32_t block = componentBlock(ctx, component, kind);
    const std::int32_t L = ctx.command(kind).valueLength();
    if (block <= 0 || position < 1 || position > L)
        return;
    const std::int32_t base = block + ctx.command(kind).headerWords();
    // A block holds three arrays of L words after its header: statuses, values and marks. For L =
    // 20 and position 13 these are base + 13, base + 33 and base + 53.
    const Word named = ctx.ia[base + L + position];
    // The keyword's status is cleared and its mark set to required even if the checks below then
    // find nothing to copy from.
    ctx.ia[base + position] = 0;
    ctx.ia[base + 2 * L + position] = kMarkRequired;
    // The value is used as a symbol number, so it must be set and lie within the symbol table
    // before the lookup.
    if (!VALSET(named) || named < 1 || named > ctx.tables.symbolControl[0])
        return;
    const std::int32_t namedBlock = SYMCOMP(ctx, namedKind, named);
    if (namedBlock <= 0)
        return;
    const std::int32_t namedL = ctx.command(namedKind).valueLength();
    const std::int32_t namedBase = namedBlock + ctx.command(namedKind).headerWords();
    const KeywordSet keys{ctx.command(namedKind).firstKeywordRow(), ctx.command(namedKind).keywordsPerSet()};
    // The values given in the named component fill this one where it has
    // none of its own: DFTFILL's named mode, with the filled status codes 5
    // and 6.
    const std::int32_t namedFirst = std::max(1, keywordAt(ctx, keys.firstRow).position());
    // The values it supplies are marked first, while the statuses still tell
    // them from this component's own; the value listing lists them apart,
    // under the named component.
    const std::int32_t first = std::max(1, keywordAt(ctx, ctx.command(kind).firstKeywordRow()).position());
    // The two kinds may start their keywords at different positions; the last argument is that
    // difference, for instance 2 - 14 = -12 when the named kind starts at 2 and this one at 14.
    KEYCOPY(ctx, keys, ValueArrays{base, L}, ValueArrays{namedBase, namedL}, namedFirst - first);
    // The source handed over is the named component's third array, which begins after namedL
    // statuses and namedL values.
    FillArgs fill{namedKind, keys.firstRow, keys.count, base, namedBase + 2 * namedL, kFillNamed, named, L, namedL};
    fill.sourceBase = namedFirst;
    DFTFILL(ctx, fill);
}

// For kind 48, positions 2 to 7 name components of kinds 49 to 54; for kind 55, positions 2 to 4
// name kinds 56 to 58. Other kinds apart from SPACE take nothing and pass through unchanged.
void refFillsOf(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    if (kind == bdl::Cmd::SPACE)
        REFFILL(ctx, component, kind, 13, 9);
    else if (kind == 48)
        for (std::int32_t j = 1; j <= 6; ++j)
            REFFILL(ctx, component, kind, j + 1, 48 + j);
    else if (kind == 55)
        for (std::int32_t j = 1; j <= 3; ++j)
            REFFILL(ctx, component, kind, j + 1, 55 + j);
}

void DFTPEND(ParsekContext& ctx)
{
    do {
        // The head is the first symbol worth looking at, and 0 means starting from symbol 1. It is
        // reset before the scan so that a value set by a fetch during the scan is noticed and
        // causes another pass.
        const std::int32_t first = std::max(1, ctx.run.pendingFetchHead);
        ctx.run.pendingFetchHead = 0;
        // The table's size is read again at each step because a fetch can add symbols.
        for (std::int32_t s = first; s <= ctx.tables.symbolControl[0]; ++s) {
            if (symbolAt(ctx, s).libraryLink() >= 0)
                continue;
            int selector = 0;
            std::int32_t entry = 0, kind = 0;
            const std::int32_t component = createFetched(ctx, s, selector, entry, kind);
            if (component != 0)
                DFTCOMP(ctx, component, kind, selector, entry, 0, 0);
        }
    } while (ctx.run.pendingFetchHead != 0);
}

namespace {

// The words LIKEHDL compares the token's first four and eight characters with.
constexpr Word kLikeWord = tokuPacked("LIKE")[0];
constexpr std::array<Word, 4> kExceptWords = tokuPacked("EXCEPT");

} // namespace

LikeResult LIKEHDL(
    ParsekContext& ctx, std::int32_t kindCode, std::int32_t kind, std::int32_t component, bool libraryAllowed)
{
    auto& c = ctx.reader.card;
    const ComponentRec rec = componentRec(ctx, component);
    // 0 stands for a component without a name, which matters below for the link row and the check
    // against liking itself.
    const std::int32_t ownSymbol = component > 0 && rec.valid() ? rec.nameSymbol() : 0;
    // The clause is optional: a token that is not LIBRARY-ENTRY is pushed back and read again as a
    // possible LIKE. Errors in this part are reported but leave result.error at 0.
    if (libraryAllowed) {
        GETTOKEN(ctx);
        if (tokuIs(ctx, "LIBRARY-ENTRY")) {
            GETTOKEN(ctx);
            if (c.endCmd) {
                DIAGMSG1(ctx, Msg1::InsufficientData);
                TOKBACK(ctx);
            } else {
                // The name is copied out because reading the library entry reuses the card state
                // that holds the token, and the name is needed again for the link row.
                const std::array<Word, kNameWords> name = [&] {
                    std::array<Word, kNameWords> n{};
                    std::copy_n(c.tokenWords.begin(), kNameWords, n.begin());
                    return n;
                }();
                int selector = 0;
                const std::int32_t entry = libraryLookup(ctx, name, selector);
                const LibraryIndex& index = libraryOf(ctx, selector);
                if (entry == 0) {
                    // Also reached with a usable index reference, since libraryLookup sets the
                    // selector even when it finds nothing.
                    DIAGMSG2(ctx, Msg2::NotFoundInLibrary, name);
                } else if (index.row(entry).kindCode() != kindCode) {
                    DIAGMSG1(ctx, Msg1::WrongLibraryEntryType);
                } else {
                    DIAGMSG1(ctx, Msg1::FetchedFromLibrary);
                    DFTCOMP(ctx, component, kind, selector, entry, 0, 1);
                    if (ownSymbol == 0)
                        DIAGMSG1(ctx, Msg1::NameRequired);
                    // The fetch is entered in the list even without an own symbol; the slot is
                    // written back just when there is a symbol to hold it.
                    if (const std::int32_t slot = libLinkAdd(ctx, name, selector, ownSymbol);
                        slot != 0 && ownSymbol > 0)
                        symbolRow(ctx, ownSymbol).librarySlot() = slot;
                    // Entries queued before this fetch began are not covered by DFTCOMP and are
                    // worked off here.
                    if (ctx.run.pendingFetchHead > 0)
                        DFTPEND(ctx);
                    ctx.run.pendingFetchHead = 0;
                }
            }
        } else {
            TOKBACK(ctx);
        }
    }

    LikeResult result;
    GETTOKEN(ctx);
    // Only the first four characters are compared: LIKE, LIKEd, LIKES ...
    if (c.endCmd || c.toku[0] != kLikeWord) {
        TOKBACK(ctx);
        return result;
    }
    GETTOKEN(ctx);
    if (c.endCmd) {
        DIAGMSG1(ctx, Msg1::InsufficientData);
        TOKBACK(ctx);
        result.error = 1;
        return result;
    }
    // This is a view of the token, not a copy, so its last use must come before the next GETTOKEN.
    const WordsIn name(c.tokenWords.data(), kNameWords);
    const std::int32_t symbol = SYMFIND(ctx, name);
    const SymbolRec s = symbolRec(ctx, symbol);
    // A name may be in the symbol table through a mere reference; a defining line of 0 shows that
    // no command has defined it yet.
    if (!s.valid() || s.definedLine() == 0) {
        DIAGMSG1(ctx, Msg1::UndefinedSymbol);
        result.error = 1;
    } else if (s.kindCode() != kindCode) {
        const Word line[1] = {s.definedLine()};
        const auto kindName = KINDNAME(ctx, s.kindCode());
        DIAGMSG2(ctx, Msg2::ReferencedAsOtherKind, line, kindName);
        result.error = 1;
    } else if (SYMCOMP(ctx, kind, symbol) == 0) {
        DIAGMSG2(ctx, Msg2::NoDataAfterError, name);
        // The liked component must have a lower ordinal than this one. With own ordinal 5, a liked
        // ordinal of 4 passes, while 5 (itself) or 6 is refused, so a chain of LIKEs cannot loop.
        result.error = 1;
    } else if (ownSymbol > 0 && symbolRec(ctx, ownSymbol).ordinal() <= s.ordinal()) {
        DIAGMSG1(ctx, Msg1::LikeItself);
        result.error = 1;
    } else {
        result.liked = symbol;
    }
    // An EXCEPT after the name is consumed even when the reference was wrong, so the keywords that
    // follow are read normally. Two words are compared, so EXCEPTS does not match and is pushed
    // back.
    GETTOKEN(ctx);
    if (c.toku[0] != kExceptWords[0] || c.toku[1] != kExceptWords[1])
        TOKBACK(ctx);
    return result;
}

} // namespace parsek
