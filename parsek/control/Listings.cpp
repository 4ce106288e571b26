/*
 * Prints word-array dumps, the command and keyword list and the table dumps, a record at a time,
 * through listingRecord. KEYLIST and TABDUMP take their options from the card reader in ctx, and
 * each GETTOKEN replaces the current token, so a token must be tested before the next one is read.
 * For the keyword list, control runs from KEYLIST through commandList, which picks the keyword
 * rows of each type, to keywordLines, which looks up the defaults in the work array. ARRDUMP lays
 * out rows of ten words and leaves the form of a word to dumpWord. The fields have fixed widths,
 * so labels and blanks must keep their lengths for the columns to line up.
 */
#include "control/Listings.h"

#include "control/Diagnostics.h"
#include "control/OneBased.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "control/Tokenizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace parsek {

namespace {

std::string text(WordsIn words, std::size_t chars) { return unpackText(words, chars); }

// Accepts codes 32 to 125 except the double quote, "?", "@", "^", "_" and "|". The double quote is
// left out because dumpWord uses it to enclose the text.
bool textByte(unsigned c)
{
    return c >= 32 && c <= 125 && c != 34 && c != 63 && c != 64 && c != 94 && c != 95 && c != 124;
}

// Fills 10 columns. Magnitudes of 1e7 and more, or of 1e-4 and less, take the exponent form; 0 is
// among the latter.
std::string realField(float v)
{
    const double m = std::fabs(static_cast<double>(v));
    if (m >= 1.0e7 || m <= 1.0e-4)
        return formatE(v, 10, 4);
    // From 1 upward the decimals shrink as the integer part grows, which keeps seven digits in
    // all: 123.456 is below 1000, gets 4 decimals and prints as 123.4560.
    const int decimals = m < 1 ? 7
        : m < 10               ? 6
        : m < 100              ? 5
        : m < 1000             ? 4
        : m < 1e4              ? 3
        : m < 1e5              ? 2
        : m < 1e6              ? 1
                               : 0;
    // The point is added by hand, so the number is formatted one column narrower to stay within
    // 10. It also marks the value as a real, not an integer.
    if (decimals == 0)
        return formatF(v, 9, 0) + ".";
    return formatF(v, 10, decimals);
}

// An empty row would count as zero too; ARRDUMP passes rows of at least one word.
bool allZero(WordsIn words)
{
    return std::all_of(words.begin(), words.end(), [](Word w) { return w == 0; });
}

// Gives a count three columns or more, so that small counts line up: 7 takes 3 columns, 1000 takes
// 4 and 12345 takes 5.
int countWidth(std::int32_t n) { return n > 99999 ? 6 : n > 9999 ? 5 : n > 999 ? 4 : 3; }

// The keyword-list labels of the marker words and default expressions.
constexpr std::array<const char*, 4> kMarkerLabels = {
    "*REQUIRED*      ", "*UNUSED*        ", "*NO DEFAULT*    ", "*SIM CALC'd DFT*"};
// Indexed from 1 by the value type. Entries 11 to 20 are the OPL counterparts of entries 1 to 10
// in the same order, and each label has 16 characters.
constexpr std::array<const char*, 20> kValueTypeNames = {"NUMERIC ERR,CAU ", "SYMBOLIC DEFINED", "SYMBOLIC UNDEF  ",
    "LITERAL         ", "NUMERIC ERR,ERR ", "NUMERIC ROUNDED ", "FUNCTION        ", "SYMBOLIC IN TABL",
    "SYMBOLIC UNDEF  ", "SYMBOLIC CHILD  ", "OPL-NUM ERR,CAU ", "OPL-SYMB DEFINED", "OPL-SYMB UNDEF  ",
    "OPL-LITERAL     ", "OPL-NUM ERR,ERR ", "OPL-NUM ROUNDED ", "OPL- FUNC       ", "OPL-SYMB IN TABL",
    "OPL-SYMB UNDEF  ", "OPL- CHILD      "};

// A type outside 1 to 20 gives 16 blanks, so the columns after it do not move.
std::string valueTypeName(std::int32_t type)
{
    return type >= 1 && type <= 20 ? OneBased(kValueTypeNames)[type] : std::string(16, ' ');
}

// This and the next two tests decide which layout keywordLines uses. Types 7 and 17, the
// functions, pass none of them, so such a keyword gets no lines in the list.
bool numericType(std::int32_t t) { return t == 1 || t == 5 || t == 6 || t == 11 || t == 15 || t == 16; }
bool symbolicType(std::int32_t t)
{
    return t == 2 || t == 3 || t == 8 || t == 9 || t == 10 || t == 12 || t == 13 || t == 18 || t == 19 || t == 20;
}
bool textType(std::int32_t t) { return t == 4 || t == 14; }

// A unit name takes 4 words of 4 characters. Class 3, for example, starts at word 4 * 2 = 8,
// counted from 0. A class out of range gives blanks of the same width.
std::string unitName(const ContextTables& tables, std::int32_t unitClass)
{
    if (unitClass < 1 || unitClass > kUnitClasses)
        return std::string(16, ' ');
    return text(WordsIn(tables.unitNames).subspan(static_cast<std::size_t>(4 * (unitClass - 1)), 4), 16);
}

// The default label of a keyword: a marker word's, a default expression's,
// or blank.
std::string defaultLabel(Word value, Word status)
{
    // The value is tested before the status, so a marker word wins over an expression code. The
    // order of the marker constants must match that of kMarkerLabels, since one index serves both.
    for (std::size_t m = 0; m < kMarkerLabels.size(); ++m)
        if (value == std::array<Word, 4>{kMarkRequired, kMarkUnused, kMarkNoDefault, kMarkSimCalc}[m])
            return kMarkerLabels[m];
    const int code = BITSGET(1, 5, status);
    if (code == 2 || code == 8)
        return "*DFT EXPRESSION*";
    return std::string(16, ' ');
}

// Prints the entry of one keyword row with the defaults of one type. The row gives the name,
// limits and value type; typeIndex only selects the block of defaults, so one row may be printed
// again for several types.
void keywordLines(ParsekContext& ctx, std::int32_t kind, std::int32_t row, std::int32_t typeIndex)
{
    const KeywordRec kw = keywordRec(ctx, row);
    if (!kw.valid())
        return;
    const auto cmd = ctx.command(kind);
    const std::int32_t type = kw.valueType(), d = cmd.defaultLength(), p = cmd.defaultArrays(), pos = kw.position();
    // Starting from the required marker makes a keyword whose default cannot be looked up print as
    // *REQUIRED*.
    Word value = kMarkRequired, status = 0;
    // Each type owns a block of 4 * d words, with d status words first and the d values behind
    // them. With p = 1000, d = 10, type 2 and position 3, the status is at 1000 + 40 + 2 = 1042
    // and the value at 1052.
    const std::int32_t a0 = p + 4 * d * (typeIndex - 1) + pos - 1;
    if (p > 0 && d > 0 && pos >= 1 && pos <= d && ctx.ia.contains(a0) && ctx.ia.contains(a0 + d)) {
        status = ctx.ia[a0];
        value = ctx.ia[a0 + d];
    }
    const std::string label = defaultLabel(value, status);
    const bool blankLabel = label == std::string(16, ' ');
    const std::string name = text(kw.name(), 16), abbr = text(kw.abbreviation(), 8);
    if (numericType(type)) {
        listingRecord(ctx,
            " " + name + "  " + abbr + "  " + unitName(ctx.tables, kw.unitClass()) + " " + valueTypeName(type) +
                "  LEN = " + formatI(kw.valueCount(), 3));
        std::string line = std::string(11, ' ') + "MIN/MAX/DEFAULT  " + formatF(REALVIEW(kw.minimum()), 16, 4) + "  " +
            formatF(REALVIEW(kw.maximum()), 16, 4) + "  ";
        line += blankLabel ? formatF(REALVIEW(value), 16, 4) + "  " : label;
        listingRecord(ctx, line);
        return;
    }
    if (symbolicType(type)) {
        listingRecord(ctx,
            " " + name + "  " + abbr + std::string(19, ' ') + valueTypeName(type) +
                "  LEN = " + formatI(kw.valueCount(), 3));
        // A reference kind of 1 to 99 stands for a command, whose name is shown as the expected
        // input. From 100 up it stands for a group of symbols, listed further down. Type 8 uses
        // neither.
        const std::int32_t refKind = kw.referenceKind();
        std::string input = "CODE-WORD       ";
        if (refKind >= 1 && refKind <= 99 && type != 8) {
            const std::int32_t k = CMDFIND(ctx, &CommandRec::kindCode, refKind);
            if (k > 0)
                input = text(ctx.commandName(k), 16);
        }
        std::string deflt = label;
        // Without a label the default is a symbol number. It is looked up only within 1 to the
        // current symbol count; anything else prints blanks.
        if (blankLabel && type != 8) {
            const SymbolRec s =
                value >= 1 && value <= ctx.tables.symbolControl[0] ? symbolRec(ctx, value) : SymbolRec{};
            deflt = s.valid() ? text(s.name(), 16) : std::string(16, ' ');
        }
        listingRecord(ctx, std::string(11, ' ') + "INPUT/DEFAULT    " + input + std::string(20, ' ') + deflt);
        // The legal code-words do not depend on the type, so they are printed with the first type
        // only.
        if (typeIndex == 1 && refKind >= 100 && type != 8)
            for (std::int32_t s = 1; s <= ctx.tables.symbolControl[0]; ++s) {
                const SymbolRec sym = symbolRec(ctx, s);
                if (!sym.valid())
                    break;
                if (sym.kindCode() == refKind)
                    listingRecord(ctx,
                        std::string(11, ' ') + "Legal CODE-WORD is " + std::string(5, ' ') + text(sym.name(), 16) +
                            " Value =" + formatI(sym.ordinal(), 3));
            }
        return;
    }
    if (textType(type)) {
        const std::int32_t per = kw.textWords();
        // LEN counts text items here, not words: 8 words at 2 words an item make 4 items of 8
        // characters. The test avoids a division by zero.
        const std::int32_t items = per != 0 ? kw.valueCount() / per : 0;
        listingRecord(ctx,
            " " + name + "  " + abbr + std::string(19, ' ') + valueTypeName(type) + "  LEN = " + formatI(items, 3));
        listingRecord(ctx, std::string(11, ' ') + "CHARACTERS/ITEM  " + formatI(per * 4, 3));
    }
}

void commandList(ParsekContext& ctx, std::int32_t kind)
{
    const auto cmd = ctx.command(kind);
    listingRecord(ctx, " ");
    listingRecord(ctx, " " + std::string(79, '*'));
    listingRecord(ctx, " ");
    listingRecord(ctx, " COMMAND NAME      ABREV     MAX DEF    NUM DEF    ");
    listingRecord(ctx,
        " " + text(cmd.name(), 16) + "  " + text(cmd.abbreviation(), 8) + std::string(6, ' ') +
            formatI(cmd.capacity(), 5) + std::string(4, ' ') + formatI(cmd.componentCount(), 5));
    // A negative capacity is a reference: -5 means that the keywords are those of command 5. Only
    // its name is printed and the rows are not followed.
    if (cmd.capacity() < 0) {
        listingRecord(ctx, " ");
        listingRecord(ctx, "   USES KEYWORDS AND REFERENCE TABLE OF " + text(ctx.commandName(-cmd.capacity()), 16));
        return;
    }
    const std::int32_t first = cmd.firstKeywordRow(), count = cmd.keywordsPerSet();
    if (first <= 0 || count <= 0)
        return;
    const std::int32_t typeFlag = cmd.typeCount();
    // The size of the flag is the number of types; 0, 1 and -1 mean a single one.
    const std::int32_t types = std::abs(typeFlag) >= 2 ? std::abs(typeFlag) : 1;
    const bool repeated = typeFlag < -1;
    for (std::int32_t t = 1; t <= types; ++t) {
        if (types > 1) {
            listingRecord(ctx, " ");
            listingRecord(ctx, "   **** KEYWORDS/DEFAULTS FOR TYPE =" + formatI(t, 3) + " ****");
        }
        // Below -1 each type has keyword rows of its own, set after set; from 2 up the types share
        // one set and differ only in defaults. With first = 100 and count = 20, type 2 starts at
        // row 120 for a flag of -3 but at 100 for 3.
        const std::int32_t firstRow = first + (repeated ? (t - 1) * count : 0);
        for (std::int32_t r = firstRow; r < firstRow + count; ++r)
            keywordLines(ctx, kind, r, t);
    }
}

// Compares the full 16 characters, so a shortened option does not match. The word must not be
// longer than 16 characters, or the unsigned subtraction for the fill wraps around.
bool tokenIs(const ParsekContext& ctx, std::string_view word)
{
    return text(ctx.reader.card.toku, 16) == std::string(word) + std::string(16 - word.size(), ' ');
}

} // namespace

std::int32_t commandNamed(const ParsekContext& ctx)
{
    const std::string token16 = text(ctx.reader.card.toku, 16), token8 = text(ctx.reader.card.toku, 8);
    // An abbreviation may match only when characters 9 to 16 are blank; otherwise a long word that
    // merely begins like one would be accepted.
    const bool shortToken = token16.substr(8) == std::string(8, ' ');
    // Name and abbreviation are tried command by command, so the abbreviation of an earlier
    // command wins over the full name of a later one.
    for (int k = 1; k <= std::min(ctx.commandCount(), kMaxCommands); ++k) {
        if (text(ctx.commandName(k), 16) == token16)
            return k;
        if (shortToken && text(ctx.command(k).abbreviation(), 8) == token8)
            return k;
    }
    return 0;
}

void unknownOptions(ParsekContext& ctx)
{
    for (;;) {
        GETTOKEN(ctx);
        if (ctx.reader.card.endCmd || ctx.reader.card.eofSeen)
            return;
        DIAGMSG1(ctx, Msg1::UnknownOption);
    }
}

std::string dumpWord(Word w)
{
    const auto u = static_cast<std::uint32_t>(w);
    // Text is tested first because four printable bytes also form a large integer: "AAAA" is
    // 1094795585. Blank, two quotes, four characters and three blanks fill the 10 columns.
    if (textByte(u & 0xff) && textByte((u >> 8) & 0xff) && textByte((u >> 16) & 0xff) && textByte(u >> 24))
        return " \"" + text(WordsIn(&w, 1), 4) + "\"   ";
    // Larger magnitudes are taken for reals. The bits of the real 1.0, for instance, read as the
    // integer 1065353216 and so fall through to realField.
    if (w >= -19999999 && w <= 19999999)
        return formatI(w, 8) + "  ";
    return realField(REALVIEW(w));
}

void ARRDUMP(ParsekContext& ctx, std::string_view title, WordsIn words, std::int32_t n)
{
    std::string head(title.substr(0, 20));
    head.resize(20, ' ');
    if (n < 1) {
        listingRecord(ctx, " " + formatI(n, 7) + "*" + std::string(98, ' ') + " " + head);
        return;
    }
    // The count is cut to the words really passed in, and the total printed in the heading is this
    // reduced one.
    n = std::min<std::int32_t>(n, static_cast<std::int32_t>(words.size()));
    if (n == 1) {
        listingRecord(ctx, " " + head + " : " + dumpWord(words[0]));
        return;
    }
    listingRecord(ctx, " ");
    bool previousZero = false;
    for (std::int32_t first = 0; first < n; first += 10) {
        const std::int32_t m = std::min<std::int32_t>(10, n - first);
        const WordsIn row = words.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(m));
        const bool zero = allZero(row);
        std::string line = " " + formatI(first + 1, 6) + "*";
        if (first == 0) {
            for (const Word w : row)
                line += dumpWord(w);
            // Each missing word of a short first row is made up by 10 blanks, so the title stays
            // in its column.
            line += std::string(static_cast<std::size_t>(10 * (10 - m)), ' ') + " " + head + ":" +
                formatI(n, countWidth(n));
        } else if (zero) {
            // A run of zero rows is shown once. With words 11 to 40 zero, the row at 11 prints the
            // note, those at 21 and 31 are dropped, and the position 41 shows the gap. A zero
            // first row also begins such a run.
            if (previousZero)
                continue;
            line += "--all zeros--";
        } else {
            for (const Word w : row)
                line += dumpWord(w);
        }
        previousZero = zero;
        listingRecord(ctx, line);
        if (StreamFile* listing = ctx.reader.streams.get(kStreamListing))
            listing->flush();
    }
}

void KEYLIST(ParsekContext& ctx)
{
    GETTOKEN(ctx);
    if (ctx.reader.card.endCmd) {
        DIAGMSG1(ctx, Msg1::InsufficientData);
        return;
    }
    if (!tokenIs(ctx, "FOR")) {
        DIAGMSG1(ctx, Msg1::ForNotFirstKeyword);
        SKIPCMD(ctx);
        return;
    }
    GETTOKEN(ctx);
    if (ctx.reader.card.endCmd) {
        DIAGMSG1(ctx, Msg1::InsufficientData);
        return;
    }
    const bool all = tokenIs(ctx, "ALL");
    // A kind of 0 means both "ALL" and "no such command", hence the separate flag in the test
    // below.
    const std::int32_t kind = all ? 0 : commandNamed(ctx);
    if (!all && kind == 0) {
        DIAGMSG1(ctx, Msg1::UnknownCommand);
        SKIPCMD(ctx);
        return;
    }
    // Reads up to the terminator before anything is printed, so messages about extra words come
    // ahead of the list.
    unknownOptions(ctx);
    listingRecord(ctx, "1");
    listingRecord(ctx, " ");
    listingRecord(ctx, " ");
    listingRecord(ctx, std::string(21, ' ') + "COMMAND AND KEYWORD LIST   ");
    const int kinds = std::min(ctx.commandCount(), kMaxCommands);
    for (int k = all ? 1 : kind; k <= (all ? kinds : kind); ++k)
        commandList(ctx, k);
}

void TABDUMP(ParsekContext& ctx)
{
    for (;;) {
        GETTOKEN(ctx);
        if (ctx.reader.card.endCmd || ctx.reader.card.eofSeen)
            return;
        if (tokenIs(ctx, "IOPCDT")) {
            listingRecord(ctx, " BDL Command Table");
            for (int k = 1; k <= std::min(ctx.commandCount(), kMaxCommands); ++k) {
                const auto c = ctx.command(k);
                const WordsIn w = c.words();
                std::string line = " " + formatI(k, 4) + " " + text(c.name(), 16) + " " + text(c.abbreviation(), 8);
                // These words are counted from 0, those in the loop below from 1. The loop
                // therefore begins at w[15], directly behind w[14].
                line += formatI(w[6], 3) + formatI(w[7], 3) + formatI(w[8], 6) + formatI(w[9], 4) + formatI(w[10], 3) +
                    formatI(w[11], 5) + formatI(w[12], 4) + formatI(w[13], 7) + formatI(w[14], 7);
                for (int i = 16; i <= 24; ++i)
                    line += formatI(OneBased(w)[i], 4);
                listingRecord(ctx, line);
            }
        } else if (tokenIs(ctx, "ISYMTB")) {
            listingRecord(ctx, " Symbol Table");
            listingRecord(ctx, " Current Entries   =" + formatI(ctx.tables.symbolControl[0], 7));
            listingRecord(ctx, " Maximum Entries   =" + formatI(ctx.tables.symbolControl[1], 7));
            listingRecord(ctx, " PreDefined Entries=" + formatI(ctx.tables.symbolControl[2], 7));
            for (std::int32_t s = 1; s <= ctx.tables.symbolControl[0]; ++s) {
                const SymbolRec rec = symbolRec(ctx, s);
                if (!rec.valid())
                    break;
                std::string line = " " + formatI(s, 8) + " " + text(rec.name(), 32);
                for (int i = 9; i <= 16; ++i)
                    line += formatI(rec.word(i), 6);
                listingRecord(ctx, line);
            }
            listingRecord(ctx, " ");
            listingRecord(ctx, " LibLnk Table");
            listingRecord(ctx, " Current Entries   =" + formatI(ctx.tables.libLink[0], 7));
            listingRecord(ctx, " Maximum Entries   =" + formatI(ctx.tables.libLink[1], 7));
            // The smaller of the two counts is the limit, so a current count above the maximum
            // does not lead past the table.
            for (std::int32_t e = 1; e <= std::min(ctx.tables.libLink[0], ctx.tables.libLink[1]); ++e) {
                const WordsIn row = OneBased<const Word>(ctx.tables.libLink).record(e, 10, 2);
                listingRecord(
                    ctx, " " + formatI(e, 8) + " " + text(row.first(8), 32) + formatI(row[8], 6) + formatI(row[9], 6));
            }
        } else if (tokenIs(ctx, "IA")) {
            float first = 0.0f, count = 0.0f;
            GETNUMBER(ctx, first);
            GETNUMBER(ctx, count);
            // The dump stays inside the work array whatever the numbers say.
            const std::int64_t n1 = std::max<std::int64_t>(1, static_cast<std::int64_t>(first));
            std::int64_t n2 = static_cast<std::int64_t>(count);
            // With 1000 words in the array, a start of 990 and a count of 50, the count becomes
            // 1000 - 990 + 1 = 11. A start past the end gives 0, for which ARRDUMP prints its line
            // for empty arrays.
            n2 = std::clamp<std::int64_t>(n2, 0, std::max<std::int64_t>(0, ctx.ia.size() - n1 + 1));
            const WordsIn words =
                n2 > 0 ? ctx.ia.span(static_cast<std::int32_t>(n1), static_cast<std::int32_t>(n2)) : WordsIn{};
            ARRDUMP(ctx, "Dump of IA Array    ", words, static_cast<std::int32_t>(n2));
        } else if (tokenIs(ctx, "BDLKEY")) {
            // Nothing is printed for this option here; it only leaves a request in the run's
            // state.
            ctx.run.tableDumpRequested = true;
        } else {
            DIAGMSG1(ctx, Msg1::UnknownOption);
        }
    }
}

} // namespace parsek
