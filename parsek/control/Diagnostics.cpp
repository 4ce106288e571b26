/*
 * Turns a diagnostic code and its arguments into a listing record, a message box or a host
 * callback, and reads the options that govern them. DIAGMSG1 and DIAGMSG2 follow one path: count
 * the class, stop if it is not to be shown, write the marker line and text, trace macros for
 * classes below 4, then tell the host. They share the state in ctx.reader, where the current
 * command, card position, print and abort levels and saved marker decide what is said. DIAGREPORT
 * feeds error records from the request block into the same path, while FATALSTOP leaves it by
 * throwing. The formatters at the end produce fixed-width fields, filling them with asterisks when
 * a value does not fit.
 */
#include "control/Diagnostics.h"

#include "control/CardReader.h"
#include "control/LibraryContents.h"
#include "control/OneBased.h"
#include "control/Storage.h"
#include "control/Tables.h"
#include "control/Tokenizer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace parsek {

namespace {

// Every tag is exactly 12 characters wide. DIAGMSG2 relies on this when it cuts the first 12
// characters off the host's copy, and DIAGLINE when it indents untagged lines.
constexpr std::array<std::string_view, 11> kClassTags = {
    " *ERROR*****", // used for classes outside 1..10
    " *ERROR*****",
    " *WARNING***",
    " -CAUTION---",
    " -DEFAULT - ",
    " -INPUT - - ",
    " -LIKE- - - ",
    " -FROM- - - ",
    " -NOTE- - - ",
    " -LIBRARY - ",
    " -USER DEF- ",
};

constexpr int kFoldWidth = 80;
constexpr std::string_view kBreak = "\r\n            "; // carriage return, line feed, 12 blanks
constexpr std::string_view kBoxCaption = "ZEF-2.2's BDL Server found an ERROR";
constexpr int kHostTextWords = 256;
// Limits the packed text to 253 words, or 1012 characters, within the 256-word text area.
constexpr int kHostMsg2Words = 253;

// An argument that is absent or too short reads as 0, so messages may be issued with fewer
// arguments than their text names.
Word wordAt(WordsIn a, std::size_t i) { return i < a.size() ? a[i] : 0; }

// The result has exactly n characters, padded with blanks; the column arithmetic in echoText and
// boxContext depends on that.
std::string charField(WordsIn a, int n)
{
    std::string s = unpackText(a, static_cast<std::size_t>(n));
    s.resize(static_cast<std::size_t>(n), ' ');
    return s;
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }

// Names are stored as records of 4 words, 16 characters. A class outside 1..kUnitClasses yields 16
// blanks, which keeps the line's width.
std::string unitName(const ContextTables& tables, Word unitClass)
{
    if (unitClass < 1 || unitClass > kUnitClasses)
        return blanks(16);
    return charField(OneBased<const Word>(tables.unitNames).record(unitClass, 4), 16);
}

// Lays out the echo of a keyword and its value in fixed columns. Forms 0 to 3 print a number with
// its unit, the others a text; even numbers are wide and 1 and 3 narrow. The keyword starts in the
// same column with or without a name: 32 + 12 + 1 = 45 characters precede it in the wide form, 32
// + 2 + 1 = 35 in the narrow one, hence the blank counts below.
std::string echoText(const ParsekContext& ctx, int offset, WordsIn a2, WordsIn a3, WordsIn a4, WordsIn a5)
{
    const std::string name = charField(a2, 32);
    const std::string keyword = charField(a3, 16);
    std::string dashes;
    for (int i = 0; i < 6; ++i)
        dashes += "- ";
    switch (offset) {
    case 0:
    case 1:
        return name + (offset == 0 ? dashes : std::string("- ")) + " " + keyword + " =" +
            formatF(REALVIEW(wordAt(a4, 0)), 29, 4) + " " + unitName(ctx.tables, wordAt(a5, 0));
    case 2:
    case 3:
        return blanks(offset == 2 ? 45 : 35) + keyword + " =" + formatF(REALVIEW(wordAt(a4, 0)), 29, 4) + " " +
            unitName(ctx.tables, wordAt(a5, 0));
    case 4:
    case 5:
        return name + dashes + " " + keyword + " = " + charField(a4, 32);
    default:
        return blanks(45) + keyword + " = " + charField(a4, 32);
    }
}

// Leaves i on the first character that is not a digit, so the caller can go on from there. Without
// digits the result is 0 and i does not move.
int readNumber(std::string_view spec, std::size_t& i)
{
    int n = 0;
    while (i < spec.size() && spec[i] >= '0' && spec[i] <= '9')
        n = 10 * n + (spec[i++] - '0');
    return n;
}

// One argument field: the text between the braces, e.g. "A2:32" or "F3:14.4".
std::string fieldText(std::string_view spec, WordsIn a2, WordsIn a3, WordsIn a4, WordsIn a5)
{
    if (spec.size() < 4)
        return {};
    const char kind = spec[0];
    const WordsIn args[] = {a2, a3, a4, a5};
    // The digit names the argument, counted from 2 as in the parameter names; digits outside 2..5
    // are brought to the nearest end.
    const WordsIn a = args[std::clamp(spec[1] - '2', 0, 3)];
    std::size_t i = 3;
    const int width = readNumber(spec, i);
    // For "F3:14.4" the width is 14, the point is skipped and extra becomes 4; for "B2:8@3" the
    // width is 8 and extra is 3.
    const int extra = i < spec.size() ? (++i, readNumber(spec, i)) : 0; // decimals, or the word of a B field
    switch (kind) {
    case 'A':
        return charField(a, width);
    case 'I':
        return formatI(wordAt(a, 0), width);
    case 'F':
        return formatF(REALVIEW(wordAt(a, 0)), width, extra);
    case 'E':
        return formatE(REALVIEW(wordAt(a, 0)), width, extra);
    case 'B':
        // A B field picks one word of the argument, counted from 1, and shows it times 4, turning
        // words into bytes. The product is formed in 64 bits so that a large word count cannot
        // overflow.
        return formatI(static_cast<std::int64_t>(wordAt(a, static_cast<std::size_t>(extra - 1))) * 4, width);
    default:
        return {};
    }
}

// A catalogue text with its fields filled in.
std::string fillText(std::string_view text, WordsIn a2, WordsIn a3, WordsIn a4, WordsIn a5)
{
    std::string out;
    while (!text.empty()) {
        const std::size_t open = text.find('{');
        out += text.substr(0, open);
        if (open == std::string_view::npos)
            break;
        // Without a closing brace the rest of the text is taken as the field, and the loop ends.
        const std::size_t close = text.find('}', open);
        out += fieldText(text.substr(open + 1, close - open - 1), a2, a3, a4, a5);
        text.remove_prefix(close == std::string_view::npos ? text.size() : close + 1);
    }
    return out;
}

// Takes the characters from the card's first column up to the read position, at most 40 and not
// past the last card column.
std::string card40(const ParsekContext& ctx)
{
    std::string s;
    const auto& c = ctx.reader.card;
    for (std::int32_t k = c.cfirst; k < c.pos && k < c.cfirst + 40 && k <= kCardColumns; ++k)
        s.push_back(k >= 1 ? c.kard[static_cast<std::size_t>(k)] : ' ');
    return s;
}

bool commandHasNames(const ParsekContext& ctx, int kind) { return ctx.command(kind).kindCode() != 0; }

// The component's name, or the command name, " number" and its ordinal.
std::string componentLabel(ParsekContext& ctx)
{
    const int kind = ctx.reader.current.kind;
    ComponentRec comp = componentRec(ctx, ctx.reader.current.component);
    if (comp.valid() && comp.nameSymbol() > 0) {
        const SymbolRec sym = symbolRec(ctx, comp.nameSymbol());
        if (sym.valid())
            return charField(sym.name(), 32);
    }
    // Components of a command are numbered consecutively, so with a first component of 120,
    // component 122 is number 3. Both forms of the label are 32 characters wide (16 + 7 + 9 here),
    // which boxContext counts on.
    const int ordinal = ctx.reader.current.component - ctx.command(kind).firstComponent() + 1;
    return charField(ctx.commandName(kind), 16) + " number" + formatI(ordinal, 9);
}

// Builds the sentence that tells where the reader was. It is first assembled from fixed-width
// pieces, so that it can be cut by column, and only then are the surplus blanks removed; squeezing
// earlier would make the cuts fall in the wrong place.
std::string boxContext(ParsekContext& ctx)
{
    const auto& cur = ctx.reader.current;
    std::string t;
    if (cur.kind == 0) {
        t = "\r\nThe last characters read were '" + card40(ctx) + "'";
    } else {
        // The three prefixes are all 17 characters long, which the cut positions below depend on.
        const char* prefix = cur.readingMode == 1 ? "SET DEFAULT:  In "
            : cur.serviceMode != 0                ? "LIBRARY GET:  In "
                                                  : "DEFAULTING:  In  ";
        t = std::string("\r\n") + prefix + charField(ctx.commandName(cur.kind), 16) + " ";
        const bool named = cur.readingMode == 0 && commandHasNames(ctx, cur.kind) && cur.component != 0;
        if (named)
            t += "named " + componentLabel(ctx) + ", the ERROR listed below was found.";
        if (cur.keyword != 0) {
            // The keyword clause replaces the end of the sentence. Line break, prefix, command and
            // blank make 2 + 17 + 16 + 1 = 36 characters; "named ", the label and its comma add
            // 39, giving 75. Cutting there drops "the ERROR listed below was found."
            const std::size_t cut = (cur.readingMode != 0 || cur.component == 0) ? 36 : 75;
            const KeywordRec kw = keywordRec(ctx, ctx.command(cur.kind).firstKeywordRow() + cur.keyword - 1);
            t = t.substr(0, std::min(cut, t.size())) + " the keyword " +
                (kw.valid() ? charField(kw.name(), 16) : blanks(16)) + " has the ERROR listed below.";
        }
    }
    // The longest keyword form is exactly 75 + 13 + 16 + 28 = 132 characters, so longer wording in
    // any piece would lose its end here.
    if (t.size() > 132)
        t.resize(132);
    // After an erase the index stays put, so a run of blanks shrinks to one, or to none before a
    // comma.
    for (std::size_t i = 0; i + 1 < t.size();) {
        if (t[i] == ' ' && (t[i + 1] == ' ' || t[i + 1] == ','))
            t.erase(i, 1);
        else
            ++i;
    }
    return t;
}

// Fills the words and the two text lines that the host can read while its callback runs, so it
// must be called before CALLHOST1. Fields that do not apply are set to 0 so that nothing remains
// from an earlier diagnostic.
void fillHostRecord(ParsekContext& ctx, int number, std::string_view text)
{
    auto& w = ctx.block.words;
    const auto& cur = ctx.reader.current;
    w[kHostNumberWord] = number;
    w[kHostLineWord] = ctx.reader.card.lineNo;
    w[kHostKindWord] = cur.kind;
    w[kHostTypeWord] = cur.typeCode;
    w[kHostNameSymbolWord] = 0;
    if (cur.readingMode == 0 && cur.kind != 0 && commandHasNames(ctx, cur.kind) && cur.component != 0) {
        ComponentRec comp = componentRec(ctx, cur.component);
        w[kHostNameSymbolWord] = comp.valid() ? comp.nameSymbol() : 0;
    }
    w[kHostKeywordWord] = 0;
    if (cur.keyword != 0 && cur.kind != 0) {
        // Converts the keyword's place within its command into a number across commands. A
        // negative type count means one set of keywords per type: with first number 200, keyword
        // 5, type 3 and 40 keywords per set, the result is 204 + 2 * 40 = 284.
        std::int32_t position = firstKeywordNumber(ctx, cur.kind) + cur.keyword - 1;
        if (ctx.command(cur.kind).typeCount() < 0)
            position += (cur.typeCode - 1) * ctx.command(cur.kind).keywordsPerSet();
        w[kHostKeywordWord] = position;
    }
    packText(text.substr(0, std::min<std::size_t>(text.size(), kHostMsg2Words * 4)),
        WordsOut(w + kHostTextWord, kHostTextWords));
    // The card and the marker under it, column for column; nothing for what
    // is found after the input's end, which names no card.
    const auto put = [](char* out, std::size_t room, std::string s) {
        std::replace(s.begin(), s.end(), '\0', ' ');
        s.erase(s.find_last_not_of(' ') + 1);
        s.resize(std::min(s.size(), room - 1));
        std::copy(s.begin(), s.end(), out);
        out[s.size()] = '\0';
    };
    const auto& card = ctx.reader.card;
    const bool named = card.lineNo > 0 && card.lineNo < kLineNumberEndOfInput;
    std::string line;
    for (std::int32_t k = card.cfirst; named && k < card.last && k < card.cfirst + 100; ++k)
        line.push_back(card.at(k) == '\t' ? ' ' : card.at(k));
    put(ctx.block.hostInputLine, sizeof ctx.block.hostInputLine, line);
    // DIAGLINE saves this marker, or DIAGMSG2 clears it, before notifyHost runs; it therefore
    // belongs to the diagnostic being reported.
    const auto& marker = ctx.reader.diag.markerSave;
    put(ctx.block.hostMarkerLine, sizeof ctx.block.hostMarkerLine,
        named ? std::string(marker.begin(), marker.end()) : std::string());
}

// Box or callback for a diagnostic that the host wants to hear about.
void notifyHost(ParsekContext& ctx, int cls, bool msg1, int code, std::string_view ownText)
{
    if (ctx.run.runState == RunState::NotInitialised || cls > ctx.block.words[kHostClassLimitWord])
        return;
    if (!ctx.reader.diag.boxesOff && ctx.reader.current.serviceMode != 2) {
        std::string text = "An ERROR caused the listed component to be marked bad. ";
        text += msg1 ? " (MSG1 #" : " (MSG2 #";
        text += formatI(code, 3) + ")" + boxContext(ctx);
        text += msg1 ? std::string("\n\r\r\n") : std::string("\r\n\r\n");
        text += ownText;
        text += "\r\n\r\nThis must be corrected before a simulation is possible.\r\nSelect CANCEL for no more messages";
        if (MSGBOX(ctx, text, kBoxCaption, kBoxOkCancelExclamation) == kAnswerCancel)
            ctx.reader.diag.boxesOff = true;
    }
    if (ctx.reader.diag.boxesOff && ctx.block.errorCallback) {
        // Adding 1000 keeps the two series apart in one number: MSG2 code 158 is reported as 1158,
        // while MSG1 codes stay at 120 or below.
        fillHostRecord(ctx, msg1 ? code : code + 1000, ownText);
        if (CALLHOST1(ctx.block.errorCallback, cls) != 0)
            ctx.reader.diag.stopRequest = true;
    }
}

// Counting shared by both issuers; false when the diagnostic is not printed.
bool countDiagnostic(ParsekContext& ctx, int cls, bool exempt)
{
    auto& d = ctx.reader.diag;
    countClass(ctx, cls);
    if (exempt)
        return true;
    if (!classPrinted(ctx, cls))
        return false;
    if (cls <= d.abortLevel) {
        d.abortCount += 1;
        ComponentRec comp = componentRec(ctx, ctx.reader.current.component);
        if (ctx.reader.current.component > 0 && comp.valid()) {
            // Marks the component as bad by turning 0 into 1 and 2 into 3. Marks 1 and 3 are left
            // alone, so further diagnostics on the same component change nothing.
            const std::int32_t mark = BITSGET(1, 2, comp.flags());
            if (mark == 0 || mark == 2)
                comp.flags() = BITSPUT(1, 2, mark + 1, comp.flags());
        }
    }
    // With echo off, classes above 3 are suppressed, but only after they have been counted.
    return !(d.echoOff && cls > 3);
}

std::string tokenText(const ParsekContext& ctx) { return tokuString(ctx); }

// Option words are compared on 16 characters: shorter words are padded, and whatever follows the
// sixteenth is ignored. Abbreviations do not match.
std::string word16(std::string_view s)
{
    std::string w(s.substr(0, std::min<std::size_t>(s.size(), 16)));
    w.resize(16, ' ');
    return w;
}

// Right-aligns a number in its field; a leading zero goes first when the
// field is too narrow, then the field is filled with asterisks.
std::string fitField(std::string s, int width)
{
    if (static_cast<int>(s.size()) > width) {
        if (s.rfind("0.", 0) == 0)
            s.erase(0, 1);
        else if (s.rfind("-0.", 0) == 0)
            s.erase(1, 1);
    }
    if (static_cast<int>(s.size()) > width)
        return std::string(static_cast<std::size_t>(std::max(width, 0)), '*');
    return blanks(width - static_cast<int>(s.size())) + s;
}

} // namespace

// Classes outside 1..10 use entry 0, so the index stays within the table.
std::string_view classTag(int cls) { return kClassTags[static_cast<std::size_t>(cls >= 1 && cls <= 10 ? cls : 0)]; }

std::int32_t msg2CodeWord(const ParsekContext& ctx, Msg2 code)
{
    const Msg2Row& row = msg2Row(code);
    if (row.has(kCautionWithoutLimits) && ctx.reader.diag.noLimits)
        return row.codeWord() - 1000 * row.cls + 3000;
    return row.codeWord();
}

// Returns the tagged text before tidying or folding. The tests run from the special layouts to the
// plain one, and the first that applies wins; a blank record carries no tag.
std::string formatMsg2(const ParsekContext& ctx, Msg2 code, WordsIn a2, WordsIn a3, WordsIn a4, WordsIn a5)
{
    const Msg2Row& row = msg2Row(code);
    const int cls = msg2Class(ctx, row.code);
    const std::string tag(classTag(cls));
    if (row.has(kBlankRecord))
        return " ";
    if (row.has(kEcho))
        return tag + echoText(ctx, row.echoForm, a2, a3, a4, a5);
    // The first word of the fifth argument chooses between the form with a name (1) and the one
    // without.
    if (row.has(kEchoTextByArg5))
        return tag + echoText(ctx, wordAt(a5, 0) == 1 ? 5 : 7, a2, a3, a4, a5);
    bool alternative = false;
    if (row.has(kAltWhenArg3Empty))
        alternative = a3.empty(); // an unnamed wall is reported by its number
    else if (row.has(kAltWhenArg4Set))
        alternative = wordAt(a4, 0) != 0;
    return tag + fillText(alternative ? row.alt : row.text, a2, a3, a4, a5);
}

void listingRecord(ParsekContext& ctx, std::string_view record)
{
    if (StreamFile* listing = ctx.reader.streams.get(kStreamListing))
        listing->writeListingRecord(record);
}

void logLine(ParsekContext& ctx, std::string_view line)
{
    if (StreamFile* log = ctx.reader.streams.get(kStreamLog))
        log->writeLine(line);
}

// Writes the line that goes under a card and points at the current token, followed by the text.
// Classes 1 and 2 fill it with asterisks and the higher ones with dashes. Outside a macro the
// token is underlined with '=', inside one its characters are copied between quotes.
void DIAGLINE(ParsekContext& ctx, int cls, int marker, WordsIn text)
{
    auto& card = ctx.reader.card;
    std::string line(83, cls <= 2 ? '*' : '-'); // positions 1..82; index 0 unused
    const auto put = [&line](std::int32_t k, char c) {
        if (k >= 1 && k <= 82)
            line[static_cast<std::size_t>(k)] = c;
    };
    // Position k of the line stands for card column k - 1. With cfirst 1 and a token in columns 5
    // to 8, tokenStart is 5 and pos is 9, so start is 5 and end is 8: the signs go to positions 6
    // to 9, with a blank at 5 and at 10.
    const std::int32_t start = std::clamp(card.tokenStart - card.cfirst + 1, 1, 81);
    const std::int32_t end = std::clamp(card.pos - card.cfirst, 1, 80);
    if ((!card.inMacro || cls < 0) && marker == 1) {
        for (std::int32_t k = start + 1; k <= end + 1; ++k)
            put(k, '=');
        put(start, ' ');
        if (end <= 80)
            put(end + 2, ' ');
    } else if (card.inMacro && cls >= 0) {
        for (std::int32_t k = start + 1; k <= end + 1; ++k) {
            const std::int32_t at = card.cfirst + k - 2;
            put(k, at >= 1 && at <= kCardColumns ? card.kard[static_cast<std::size_t>(at)] : ' ');
        }
        put(start, '"');
        if (end <= 80)
            put(end + 2, '"');
    }
    // The card must be in the listing before its marker line, or the marker would point at
    // nothing. The echo is therefore forced for this one call, even if echoing is off.
    if (!card.echoed) {
        card.forceEcho = true;
        ECHOCARD(ctx);
        card.forceEcho = false;
        card.includeHadDiagnostic = true;
    }
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == kBlankWord)
        --n;
    const std::string words = unpackText(text, n * 4);
    const std::string positions = line.substr(1, 82);
    // The tag's 12 characters and one repeated fill character take as much room as the 13 blanks
    // of an untagged line, so the marker columns agree.
    if (cls > 0)
        listingRecord(ctx, std::string(classTag(cls)) + line[1] + positions + words);
    else
        listingRecord(ctx, blanks(13) + positions + words);
    // Saves positions 2 to 81, which correspond to card columns 1 to 80. Without a marker the
    // saved line is blank rather than left over from the previous message.
    auto& save = ctx.reader.diag.markerSave;
    save.fill(' ');
    if (marker == 1)
        std::copy(line.begin() + 2, line.begin() + 82, save.begin());
}

void DIAGMSG1(ParsekContext& ctx, Msg1 code)
{
    const Msg1Row& row = msg1Row(code);
    const int cls = row.cls;
    if (!countDiagnostic(ctx, cls, row.has(kAlwaysPrinted)))
        return;
    // The text occupies ten words, so 40 characters are printed and handed to the host.
    std::array<Word, 10> text{};
    packText(row.text, text);
    DIAGLINE(ctx, cls, row.marker, text);
    if (cls < 4)
        MACTRACE(ctx);
    notifyHost(ctx, cls, true, static_cast<int>(code), charField(text, 40));
}

void DIAGMSG2(ParsekContext& ctx, Msg2 code, WordsIn a2, WordsIn a3, WordsIn a4, WordsIn a5)
{
    const Msg2Row& row = msg2Row(code);
    const int cls = msg2Class(ctx, code);
    if (!countDiagnostic(ctx, cls, false))
        return;
    // A narrow layout sits in the catalogue directly after its wide one, so the two codes must
    // stay adjacent: code 1 is laid out as 2. Class, marker line and the number given to the host
    // still come from the original code.
    const Msg2Row& layout = (row.hasNarrow && ctx.reader.diag.narrow) ? msg2Row(Msg2(static_cast<int>(code) + 1)) : row;
    if (row.leadLine) {
        const Word blank[1] = {kBlankWord};
        DIAGLINE(ctx, cls, row.marker, blank);
    } else {
        ctx.reader.diag.markerSave.fill(' '); // this message marks nothing on the card
    }
    std::string text = formatMsg2(ctx, layout.code, a2, a3, a4, a5);
    if (layout.has(kUntidied))
        text.erase(text.find_last_not_of(' ') + 1);
    else
        TEXTNEAT(text, kFoldWidth);
    if (row.has(kIndentTwo))
        text.insert(0, "  "); // after tidying, which would take the blanks away
    if (row.has(kBlankLineBefore))
        listingRecord(ctx, " ");
    listingRecord(ctx, text);
    if (cls < 4)
        MACTRACE(ctx);
    // The host gets the text without its tag, tidied but not folded.
    std::string own = formatMsg2(ctx, layout.code, a2, a3, a4, a5);
    const std::size_t tagEnd = std::min<std::size_t>(own.size(), 12);
    own.erase(0, tagEnd);
    TEXTNEAT(own, 0);
    notifyHost(ctx, cls, false, static_cast<int>(code), own);
}

namespace {

// The command whose named components include the component; 0 when none.
int commandHolding(const ParsekContext& ctx, std::int32_t component)
{
    for (int k = 1; k <= ctx.commandCount() && k <= kMaxCommands; ++k) {
        const auto cmd = ctx.command(k);
        const std::int64_t first = cmd.firstComponent();
        if (cmd.kindCode() != 0 && first > 0 && component >= first && component < first + cmd.componentCount())
            return k;
    }
    return 0;
}

} // namespace

void DIAGREPORT(ParsekContext& ctx, EngineErrorForm form)
{
    constexpr std::size_t kCountWord = offsetof(BDLRequestBlock, errorCount) / sizeof(Word);
    constexpr std::size_t kEntryWords = sizeof(ExprErrorRecord) / sizeof(Word);
    auto& rb = ctx.tables.requestBlock;
    // The stored count is limited to the records that fit in the block, and a negative one counts
    // as none, so a bad count cannot lead the loop past the end.
    const std::size_t room = (rb.size() - (kCountWord + 1)) / kEntryWords;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(rb[kCountWord], 0)), room);
    for (std::size_t e = 0; e < count; ++e) {
        // A record holds the keyword number, the value number, the component and then 32 words of
        // text, which are the 128 characters the message has room for.
        const WordsIn entry(rb.data() + kCountWord + 1 + e * kEntryWords, kEntryWords);
        const WordsIn text = entry.subspan(3, 32);
        if (form == EngineErrorForm::TextOnly) {
            DIAGMSG2(ctx, Msg2::EngineMessage, text);
            continue;
        }
        // The label, the bad mark and the host record are all taken from the current command, so
        // it is pointed at the record's component for this one message and then restored.
        const CurrentCommand saved = ctx.reader.current;
        const std::int32_t component = entry[2];
        ctx.reader.current.component = component;
        const int owner = commandHolding(ctx, component);
        ctx.reader.current.kind = owner;
        // The engine numbers keywords across all commands; the current
        // keyword is counted within its command's rows, of the first TYPE.
        const std::int32_t row = keywordNumberRow(ctx, entry[0]);
        const std::int32_t within = row - ctx.command(owner).firstKeywordRow() + 1;
        ctx.reader.current.keyword = owner > 0 && row > 0 && within > 0 ? within : 0;
        ctx.reader.current.typeCode = 1;
        const KeywordRec kw = keywordRec(ctx, row);
        std::array<Word, 4> keyword{};
        if (kw.valid())
            std::copy(kw.name().begin(), kw.name().end(), keyword.begin());
        else
            keyword.fill(kBlankWord);
        std::array<Word, 8> label{};
        packText(owner > 0 ? componentLabel(ctx) : std::string(), label);
        const Word valueNumber[1] = {entry[1]};
        DIAGMSG2(ctx, Msg2::EngineKeywordMessage, text, keyword, valueNumber, label);
        ctx.reader.current = saved;
    }
}

// Reads words up to the end of the command. IF is a filler word, and an unknown option is reported
// without ending the loop.
void ABORTCMD(ParsekContext& ctx)
{
    for (;;) {
        GETTOKEN(ctx);
        if (ctx.reader.card.endCmd)
            break;
        const std::string word = tokenText(ctx);
        if (word == "IF")
            continue;
        applyAbortOption(ctx, word);
    }
}

bool applyAbortOption(ParsekContext& ctx, std::string_view word)
{
    static constexpr std::array<std::string_view, 3> kOptions = {"ERRORS", "WARNINGS", "CAUTIONS"};
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        if (word16(word) == word16(kOptions[i])) {
            // The position in the table is the class number: ERRORS gives 1, WARNINGS 2 and
            // CAUTIONS 3. Diagnostics up to that class count towards aborting.
            ctx.reader.diag.abortLevel = static_cast<std::int32_t>(i + 1);
            if (ctx.reader.diag.printLevel < ctx.reader.diag.abortLevel)
                DIAGMSG1(ctx, Msg1::DiagnosticAboveAbort);
            return true;
        }
    }
    DIAGMSG1(ctx, Msg1::UnknownOption);
    return false;
}

bool applyDiagOption(ParsekContext& ctx, std::string_view word)
{
    // The switch below works on positions counted from 1, so the order of this table must match
    // its cases.
    static constexpr std::array<std::string_view, 15> kOptions = {"ERRORS", "WARNINGS", "CAUTIONS", "DEFAULTS",
        "COMMENTS", "WIDE", "NARROW", "ECHO", "NO-ECHO", "SINGLE-SPACED", "DOUBLE-SPACED", "LIMITS", "NO-LIMITS",
        "LIBRARY-CONTENTS", "NO-DEFAULT-NAMES"};
    auto& d = ctx.reader.diag;
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        if (word16(word) != word16(kOptions[i]))
            continue;
        const int entry = static_cast<int>(i + 1);
        switch (entry) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            // COMMENTS selects level 10, the highest class with a tag of its own; the four words
            // before it select their own position.
            d.printLevel = entry == 5 ? 10 : entry;
            if (entry < d.abortLevel)
                DIAGMSG1(ctx, Msg1::DiagnosticAboveAbort);
            break;
        case 6:
            d.narrow = false;
            break;
        case 7:
            d.narrow = true;
            break;
        case 8:
            d.echoOff = false;
            break;
        case 9:
            d.echoOff = true;
            break;
        case 10:
            d.doubleSpaced = false;
            break;
        case 11:
            d.doubleSpaced = true;
            break;
        case 12:
            d.noLimits = false;
            break;
        case 13:
            d.noLimits = true;
            break;
        case 14:
            LIBCONTENTS(ctx);
            break;
        default:
            d.defaultNames = false;
            break;
        }
        return true;
    }
    DIAGMSG1(ctx, Msg1::UnknownOption);
    return false;
}

void DIAGOPTS(ParsekContext& ctx)
{
    for (;;) {
        GETTOKEN(ctx);
        if (ctx.reader.card.endCmd)
            break;
        applyDiagOption(ctx, tokenText(ctx));
    }
}

// Removes surplus blanks in place, then folds at the given width; a width of 0 only tidies. A text
// that already holds a fold is not folded again, so a second call does not break it anew. Returns
// the final length.
int TEXTNEAT(std::string& text, int width)
{
    text.erase(text.find_last_not_of(' ') + 1);
    // A blank before another blank or before , ; : . goes, except the
    // indentation of a line break made by an earlier fold.
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text.compare(i, kBreak.size(), kBreak) == 0) {
            i += kBreak.size();
            continue;
        }
        const char next = text[i + 1];
        if (text[i] == ' ' && (next == ' ' || next == ',' || next == ';' || next == ':' || next == '.'))
            text.erase(i, 1);
        else
            ++i;
    }
    if (width <= 0 || text.find(kBreak) != std::string::npos)
        return static_cast<int>(text.size());
    const std::size_t w = static_cast<std::size_t>(width);
    // For a width of 80 the first search runs back from index 79. If the blank there is replaced,
    // the line feed lands at 80, the next text starts at 93 and the next fold position is 160,
    // which gives up to 79 characters per line including the indentation.
    std::size_t lineStart = 1; // first character a break may replace (never the carriage control)
    std::size_t fold = w - 1; // 0-based index of the fold position
    while (fold < text.size()) {
        std::size_t at = std::string::npos;
        for (std::size_t k = fold + 1; k-- > lineStart && fold - k < w;) {
            if (text[k] == ' ') {
                at = k;
                break;
            }
        }
        if (at != std::string::npos) {
            text.replace(at, 1, kBreak);
        } else {
            // No blank on the line: break before the character rather than lose it.
            at = fold;
            text.insert(at, kBreak);
        }
        const std::size_t lineFeed = at + 1;
        lineStart = lineFeed + kBreak.size() - 1; // after the indentation
        // The indentation counts towards the line; a width too small to hold
        // it still leaves one character on every line, so folding ends.
        fold = std::max(lineFeed + w, lineStart + 1);
    }
    return static_cast<int>(text.size());
}

// Never returns: it throws FatalStop after the closing records are written. The streams are
// flushed first, so the explanation is handed on whatever the catcher does; the keyword stream is
// left out.
void FATALSTOP(ParsekContext& ctx)
{
    listingRecord(ctx, " ");
    listingRecord(ctx, " ");
    listingRecord(ctx, " " + std::string(40, '*') + " PROGRAM EXECUTION TERMINATED.");
    logLine(ctx, "*** ZEF-2 BDL TERMINATED WITH ERRORS ***");
    logLine(ctx, "*** CHECK OUTPUT FILE FOR EXPLANATIONS OR ERRORS ***");
    if (ctx.run.runState != RunState::NotInitialised)
        MSGBOX(ctx,
            "An irrecoverable error has occurred.\r\nCheck the BDL output file for more details.\r\n\r\n"
            "If you are running an interactive application it is best to\r\n"
            "save your work now and restart the application.",
            "ZEF-2 BDL MUST EXIT", kBoxOkStop);
    for (int unit = 1; unit <= 12; ++unit)
        if (unit != kStreamKeyword)
            if (StreamFile* s = ctx.reader.streams.get(unit))
                s->flush();
    if (StreamFile* log = ctx.reader.streams.get(kStreamLog))
        log->flush();
    throw FatalStop();
}

// Writes exactly width characters and no terminating NUL, so the caller's buffer needs only that
// much room. A number that is too long becomes asterisks instead of losing digits.
void formatI(std::int64_t value, int width, char* out)
{
    if (width <= 0)
        return;
    char digits[24];
    const auto n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    if (n > width) {
        std::fill_n(out, width, '*');
        return;
    }
    std::fill_n(out, width - n, ' ');
    std::copy_n(digits, n, out + (width - n));
}

std::string formatI(std::int64_t value, int width)
{
    std::string s(static_cast<std::size_t>(std::max(width, 0)), ' ');
    formatI(value, width, s.data());
    return s;
}

std::string formatF(double value, int width, int decimals)
{
    if (!std::isfinite(value))
        return std::string(static_cast<std::size_t>(width), '*');
    // The largest double has 309 digits before the point, so the buffer also has room for a sign,
    // the point and the few decimals used in the messages.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    // A value of -0.00001 with 4 decimals comes out as "-0.0000", and only its sign is removed.
    if (s == "-0" || (s.rfind("-0.", 0) == 0 && s.find_first_not_of("-0.") == std::string::npos))
        s.erase(0, 1); // no minus sign on a value that prints as zero
    return fitField(s, width);
}

// Prints a mantissa below one, as in 0.ddddE+xx. For 2500 with 4 decimals snprintf gives
// "2.500e+03"; the digits become 2500 and the exponent is raised from 3 to 4, giving "0.2500E+04".
// Zero keeps exponent 0.
std::string formatE(double value, int width, int decimals)
{
    if (!std::isfinite(value) || decimals < 1)
        return std::string(static_cast<std::size_t>(std::max(width, 0)), '*');
    std::string digits(static_cast<std::size_t>(decimals), '0');
    int exponent = 0;
    if (value != 0.0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", decimals - 1, std::fabs(value));
        const std::string m = buf;
        const std::size_t e = m.find('e');
        digits = m.substr(0, 1) + (decimals > 1 ? m.substr(2, static_cast<std::size_t>(decimals - 1)) : "");
        exponent = std::atoi(m.c_str() + e + 1) + 1;
    }
    std::string s = (value < 0 ? "-0." : "0.") + digits;
    const int absExp = std::abs(exponent);
    if (absExp <= 99)
        s += std::string("E") + (exponent < 0 ? '-' : '+') + (absExp < 10 ? "0" : "") + std::to_string(absExp);
    else
        s += (exponent < 0 ? '-' : '+') + std::to_string(absExp);
    return fitField(s, width);
}

// Reports that the work array cannot hold the request and ends the run through FATALSTOP, so
// callers do not get control back. The high-water mark is raised first, so it includes the request
// that failed.
void workArrayFull(ParsekContext& ctx, std::int64_t need, std::int64_t capacity)
{
    ctx.ia.raiseHighWater(need);
    // The message takes three words: next-free, the capacity and the need.
    const auto word = [](std::int64_t n) {
        return static_cast<Word>(std::clamp<std::int64_t>(n, 0, std::numeric_limits<Word>::max()));
    };
    const Word sizes[3] = {ctx.ia.nextFree(), word(capacity), word(need)};
    DIAGMSG2(ctx, Msg2::MemoryRequestExceeded, sizes);
    FATALSTOP(ctx);
}

} // namespace parsek
