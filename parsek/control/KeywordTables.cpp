/*
 * Finds which command the next words of the input open and which component it writes, and turns
 * code words and parameter definitions into table entries. CMDHEAD first tries the token as a
 * command word; when it is none, the token is kept as a name and the next one is tried. Named
 * commands go through define, unnamed ones through NEWCOMP. The outcome stands both in the
 * returned CommandHead and in ctx.reader.current. A refused command gets class 0 after SKIPCMD has
 * passed over it. The readers share one current token, so the order of GETTOKEN and TOKBACK calls
 * matters.
 */
#include "control/KeywordTables.h"

#include "control/Diagnostics.h"
#include "control/Library.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "control/Tokenizer.h"

#include <algorithm>
#include <string>

namespace parsek {

namespace {

// BUILTINCODE returns a day's place in this list counted from 1, so MON is 1, HOL is 8 and CDD is
// 14. Changing the order changes the codes.
constexpr std::array<std::string_view, 14> kDays = {
    "MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN", "HOL", "WD", "WE", "WEH", "ALL", "HDD", "CDD"};

// Report codes of lists 5..12, fifteen to a group.
std::string_view reportCode(int group, int n)
{
    // Built on the first call and kept until the program ends, so the views handed out stay valid.
    static const std::array<std::array<std::string, 15>, 8> kCodes = [] {
        std::array<std::array<std::string, 15>, 8> codes;
        const char* prefixes[8] = {"LS-", "LV-", "SS-", "SV-", "PS-", "PV-", "ES-", "EV-"};
        for (int g = 0; g < 8; ++g)
            for (int i = 0; i < 15; ++i)
                codes[static_cast<std::size_t>(g)][static_cast<std::size_t>(i)] =
                    std::string(prefixes[g]) + static_cast<char>('A' + i);
        // This group, list 9, does not run straight through the letters: BEPS and BEPU take places
        // 11 and 12, which moves PS-K to 13. BUILTINCODE stores the place as the symbol's ordinal.
        codes[4] = {"PS-A", "PS-B", "PS-C", "PS-D", "PS-E", "PS-F", "PS-G", "PS-H", "PS-I", "PS-J", "BEPS", "BEPU",
            "PS-K", "PS-L", "PS-M"};
        return codes;
    }();
    return kCodes[static_cast<std::size_t>(group)][static_cast<std::size_t>(n)];
}

// Kinds that never get a generated name.
bool keepsUnnamed(int kind)
{
    static constexpr std::array<int, 25> kKinds = {
        4, 5, 10, 11, 12, 13, 14, 15, 22, 33, 35, 36, 38, 41, 42, 48, 55, 65, 66, 67, 68, 71, 79, 82, 87};
    return std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end() || kind == 89;
}

int findCommand(const ParsekContext& ctx)
{
    // Four words hold 16 characters. Without this test a longer name that begins with a command's
    // 16 characters would be taken for the command.
    if (ctx.reader.card.tokLen > 16)
        return 0;
    return ctx.caches.keywordPlans.commandNamed(ctx, std::span<const Word, 4>(ctx.reader.card.toku.data(), 4));
}

// The command found and its alias resolved; sets class and second code.
int takeCommand(ParsekContext& ctx, int kind, CommandHead& head)
{
    // Both codes come from the row of the word as typed, before the alias moves kind on, so an
    // alias can have a class of its own. A negative capacity is the alias: -12 makes kind 12,
    // while a number beyond the table is ignored.
    head.processingClass = ctx.command(kind).processingClass();
    head.secondCode = ctx.command(kind).secondCode();
    const std::int32_t alias = ctx.command(kind).capacity();
    if (alias < 0 && alias >= -ctx.commandCount())
        kind = -alias;
    ctx.reader.current.kind = kind;
    head.kind = kind;
    return kind;
}

// The generated name of an unnamed command: "SPACE 12" and blanks.
std::array<Word, kNameWords> generatedName(const ParsekContext& ctx, int kind)
{
    std::string typed = unpackText(ctx.reader.card.tokenWords, 16);
    std::string name = typed + " " + formatI(ctx.command(kind).componentCount() + 1, 4) + std::string(11, ' ');
    const std::string head = name.substr(0, 21);
    const std::string tail = name.substr(21);
    // Within the first 21 characters a run of blanks from character 5 on
    // becomes one blank, so the name reads "SPACE 12".
    std::string cut;
    for (std::size_t i = 0; i < head.size();) {
        if (head[i] != ' ') {
            cut.push_back(head[i++]);
            continue;
        }
        std::size_t j = i;
        while (j < head.size() && head[j] == ' ')
            ++j;
        // A run that starts in the first four characters keeps its length, so the blanks after a
        // three-letter word are not closed up; those after SPACE start at index 5 and shrink to
        // one.
        cut.append(i >= 4 ? 1 : j - i, ' ');
        i = j;
    }
    std::array<Word, kNameWords> words{};
    packText(cut + tail, words);
    return words;
}

bool parentMissing(ParsekContext& ctx, int kind)
{
    const std::int32_t parentCode = ctx.command(kind).parentLink();
    if (parentCode < 1 || parentCode > 199)
        return false;
    std::int32_t parentRow = 1;
    if (PARENTOF(ctx, kind, parentRow) > 0)
        return false;
    DIAGMSG2(ctx, Msg2::ParentNotDefined, ctx.commandName(kind), ctx.commandName(parentRow));
    SKIPCMD(ctx);
    return true;
}

// True when NEWCOMP refused the component because the kind is full.
bool refusedByFullKind(ParsekContext& ctx, int kind, std::int32_t component)
{
    const CommandRec cmd = ctx.command(kind);
    // A capacity of 0 or below sets no limit here, so a 0 from NEWCOMP is then not treated as a
    // refusal.
    return component == 0 && cmd.kindCode() != 0 && cmd.capacity() > 0 && cmd.componentCount() >= cmd.capacity();
}

// Expects the command word to have been pushed back: once the component is settled, the GETTOKEN
// below reads that word again and reading goes on behind it.
void define(ParsekContext& ctx, int kind, WordsIn name, CommandHead& head)
{
    if (parentMissing(ctx, kind)) {
        head.processingClass = 0;
        return;
    }
    const std::int32_t symbol = SYMDEF(ctx, name, ctx.command(kind).kindCode());
    const SymbolRec rec = symbolRec(ctx, symbol);
    // An ordinal of 0 is a name without a component yet. Otherwise the component exists: ordinal 3
    // in a kind whose first component is 40 gives 42.
    const std::int32_t ordinal = rec.valid() ? rec.ordinal() : 0;
    const std::int32_t component =
        ordinal == 0 ? NEWCOMP(ctx, kind, symbol) : ctx.command(kind).firstComponent() + ordinal - 1;
    // A command that names an existing component writes it again: what was
    // known of the LIKE chains through it may no longer hold.
    if (ordinal != 0)
        ctx.caches.likeChains.invalidate();
    ctx.reader.current.component = component;
    // A component refused by a full kind leaves the most recent one current.
    if (component > 0)
        ctx.commandRow(kind).currentComponent() = component;
    head.component = component;
    GETTOKEN(ctx);
    if (refusedByFullKind(ctx, kind, component)) {
        // The capacity message was the one diagnostic: the rest of the
        // command is passed over.
        head.processingClass = 0;
        SKIPCMD(ctx);
    }
}

} // namespace

void BUILTINCODE(ParsekContext& ctx, int list, std::int32_t kindCode, Word& result)
{
    result = kMarkRequired;
    const auto& c = ctx.reader.card;
    if (list == 1) {
        for (std::size_t i = 0; i < kDays.size(); ++i)
            if (c.toku[0] == packWord(kDays[i]))
                result = static_cast<Word>(i + 1);
        return;
    }
    if (list >= 5 && list <= 12) {
        // The codes have at most four characters, so a token with text in its second word cannot
        // be one.
        if (c.toku[1] != kBlankWord)
            return;
        for (int n = 0; n < 15; ++n) {
            if (c.toku[0] != packWord(reportCode(list - 5, n)))
                continue;
            // The code becomes a symbol of kind 99 whose ordinal is its place, and the caller gets
            // the symbol's index, not the place as with days.
            const std::int32_t symbol = SYMDEF(ctx, WordsIn(c.toku.data(), kNameWords), 99);
            symbolRow(ctx, symbol).ordinal() = n + 1;
            result = symbol;
            return;
        }
        return;
    }
    if (list == 4) {
        // A library entry: the user library first, then the default library,
        // as every other fetch looks them up. The queued fetch names the
        // library (1 user, 0 default) and the entry.
        const WordsIn name(c.tokenWords.data(), kNameWords);
        int selector = 0;
        const std::int32_t e = libraryLookup(ctx, name, selector);
        if (e == 0)
            return;
        if (libraryOf(ctx, selector).row(e).kindCode() != kindCode) {
            DIAGMSG1(ctx, Msg1::WrongLibraryEntryType);
            return;
        }
        const std::int32_t symbol = SYMDEF(ctx, name, kindCode);
        // A negative link marks a fetch that is waiting; pendingFetchHead keeps the lowest such
        // symbol, 0 for none. With 40 there, symbol 25 replaces it and symbol 60 does not.
        symbolRow(ctx, symbol).libraryLink() = -PACK2(selector, e, kLibraryLinkBase);
        if (ctx.run.pendingFetchHead == 0 || symbol < ctx.run.pendingFetchHead)
            ctx.run.pendingFetchHead = symbol;
        DIAGMSG1(ctx, Msg1::FetchedFromLibrary);
        result = symbol;
    }
}

CommandHead CMDHEAD(ParsekContext& ctx)
{
    CommandHead head;
    auto& c = ctx.reader.card;
    // Terminators with no command before them are passed over. The second test lets the loop end
    // on the closing terminator once the input has run out.
    do
        GETTOKEN(ctx);
    while (c.endCmd && !(c.eofSeen && c.pos > c.last)); // the closing card reads ".. END .."
    int kind = findCommand(ctx);
    if (kind > 0) {
        kind = takeCommand(ctx, kind, head);
        // Commands without named components (END, TITLE ...) get no generated name.
        if (ctx.reader.diag.defaultNames && !keepsUnnamed(ctx.reader.current.kind) &&
            ctx.command(kind).kindCode() != 0) {
            const auto name = generatedName(ctx, kind);
            TOKBACK(ctx);
            define(ctx, kind, name, head);
            return head;
        }
        if (parentMissing(ctx, kind)) {
            head.processingClass = 0;
            return head;
        }
        const std::int32_t component = NEWCOMP(ctx, kind, 0);
        if (refusedByFullKind(ctx, kind, component)) {
            SKIPCMD(ctx);
            head.processingClass = 0;
            return head;
        }
        ctx.reader.current.component = component;
        ctx.commandRow(kind).currentComponent() = component;
        head.component = component;
        return head;
    }
    std::array<Word, kNameWords> name{};
    // The name is copied out because the next GETTOKEN replaces the token words.
    std::copy_n(c.tokenWords.begin(), kNameWords, name.begin());
    GETTOKEN(ctx);
    kind = c.tokenWords[0] == kBlankWord ? 0 : findCommand(ctx);
    if (kind == 0) {
        // A blank token goes back so that SKIPCMD meets it again; a terminator used up here would
        // let the skip run on into the following command.
        if (c.tokenWords[0] == kBlankWord)
            TOKBACK(ctx);
        DIAGMSG1(ctx, Msg1::UnknownCommand);
        SKIPCMD(ctx);
        return CommandHead{};
    }
    kind = takeCommand(ctx, kind, head);
    TOKBACK(ctx);
    // Kinds without a code take no name: it is dropped, the command word is read again, and the
    // head keeps its processing class with component 0, so the command is not skipped.
    if (ctx.command(kind).kindCode() == 0) {
        DIAGMSG1(ctx, Msg1::NameNotAllowed);
        GETTOKEN(ctx);
        return head;
    }
    define(ctx, kind, name, head);
    return head;
}

void PARAMDEF(ParsekContext& ctx)
{
    auto& table = ctx.tables.paramTable;
    auto& c = ctx.reader.card;
    const auto nameOf = [&c] { return WordsIn(c.tokenWords.data(), kNameWords); };
    for (;;) {
        float value = 0.0f;
        // A failed read leaves the token it tried current, and that token is then the parameter's
        // name or the terminator.
        if (GETNUMBER(ctx, value)) {
            DIAGMSG1(ctx, Msg1::NumberInsteadOfSymbol);
            continue;
        }
        if (c.endCmd)
            return;
        std::int32_t found = 0;
        for (std::int32_t e = 1; e <= table[0] && found == 0; ++e)
            if (WORDSEQ(ctx.paramRow(e).name(), nameOf(), kNameWords))
                found = e;
        std::array<Word, kNameWords> name{};
        std::copy_n(c.tokenWords.begin(), kNameWords, name.begin());
        if (found != 0) {
            GETTOKEN(ctx);
            if (c.endCmd) {
                DIAGMSG2(ctx, Msg2::InsufficientDataFor, name);
                return;
            }
            DIAGMSG1(ctx, Msg1::PreviousValueInForce);
            continue;
        }
        const std::int32_t before = table[0];
        CNTBUMP(ctx, table[0], kParamCapacity);
        const std::int32_t entry = table[0];
        if (entry == before) {
            // Table full (CNTBUMP has reported it): the new name's value is
            // passed over so that no earlier parameter is overwritten.
            float ignored = 0.0f;
            GETNUMBER(ctx, ignored);
            if (c.endCmd)
                return;
            continue;
        }
        const ParamRow<Word> r = ctx.paramRow(entry);
        std::copy(name.begin(), name.end(), r.name().begin());
        r.numeric() = 1;
        float number = 0.0f;
        GETNUMBER(ctx, number);
        r.number() = realWord(number);
        // A number still 0 after the read means the token is kept as a symbol name. The numeric
        // flag tells SYMVALUE, RDDATE and numberFromToken which of the two fields to use.
        if (number == 0.0f) {
            r.numeric() = 0;
            if (c.endCmd) {
                DIAGMSG2(ctx, Msg2::InsufficientDataFor, name);
                return;
            }
            std::copy_n(c.tokenWords.begin(), kNameWords, r.symbolName().begin());
        }
    }
}

void NOTIMPL(ParsekContext& ctx)
{
    DIAGMSG1(ctx, Msg1::NotImplementedYet);
    SKIPCMD(ctx);
}

std::int32_t PARENTOF(const ParsekContext& ctx, std::int32_t kind, std::int32_t& parentRow)
{
    parentRow = 1;
    const std::int32_t code = ctx.command(kind).parentLink();
    if (code == 0)
        return 0;
    const std::int32_t parent = CMDFIND(ctx, &CommandRec::ownLink, code);
    if (parent == 0)
        return 0;
    parentRow = parent;
    // This can be 0 too, when the parent command exists but has no component yet; parentRow then
    // names that command, which parentMissing prints.
    return ctx.command(parent).currentComponent();
}

} // namespace parsek
