/*
 * Expands macros and carries out the "##" commands between the card reader and the tokenizer.
 * nextToken scans the card; when the card is used up it calls NEXTCARD, which takes the next line
 * from the host or from the macro text on top of frames_. A word followed by "[" goes through
 * callWord to EXPAND, which saves the card position in a frame and lays the macro's text behind
 * the current card; popFrame restores that position. The values for #eval, ##set1 and ##if are not
 * read by the commands themselves but caught by nextToken as later tokens. MACINIT must have run
 * before definitions are used, and textTop_ and stackTop_ charge the work against the sizes set by
 * ##reserve.
 */
#include "control/Macros.h"

#include "control/Diagnostics.h"
#include "control/MacroText.h"
#include "control/OneBased.h"
#include "control/Tokenizer.h"
#include "control/Words.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace parsek {

using macrotext::padded;
using macrotext::upper;
using macrotext::upperText;

namespace {

// These word counts are charged to the pools for a frame, for the operand slots of an #eval and
// for its definition. The frames and definitions themselves are kept in containers, so the counts
// only decide when a pool is reported full.
constexpr std::int32_t kFrameWords = 10;
constexpr std::int32_t kEvalSlotWords = 51;
constexpr std::int32_t kEvalDefWords = 34;
constexpr int kEvalDef = 1; // the built-in #eval's definition number
const std::string kUndefinedName = "!!!Undefined!!!";

bool blankOrTab(char ch) { return ch == ' ' || ch == kTab; }

// Character classes of the token scanner, looked up a character at a time:
// the separators skipped before a token (blank, tab and "=") and the
// characters that end a word (those, the comma and the brackets).
// The delimiters are the tokens of one character: the brackets and "{".
// A token that is not a plain word starts with a delimiter or a quote
// character (kNotWordStart); a comma or "$" before a token is passed over
// (kPassedOver).
enum CharClass : std::uint8_t { kSeparator = 1, kWordEnd = 2, kDelimiter = 4, kNotWordStart = 8, kPassedOver = 16 };
// Built at compile time. The index goes through unsigned char, because a plain char above 127 may
// be negative.
constexpr std::array<std::uint8_t, 256> kCharClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (const char ch : {' ', kTab, '='})
        classes[static_cast<unsigned char>(ch)] |= kSeparator | kWordEnd;
    for (const char ch : {',', '(', ')', '[', ']'})
        classes[static_cast<unsigned char>(ch)] |= kWordEnd;
    // "{" is a token of its own but does not end a word: "{ab" gives "{" and "ab", while "ab{c" is
    // one word.
    for (const char ch : {'(', ')', '[', ']', '{'})
        classes[static_cast<unsigned char>(ch)] |= kDelimiter | kNotWordStart;
    for (const char ch : {'*', '"'})
        classes[static_cast<unsigned char>(ch)] |= kNotWordStart;
    for (const char ch : {',', '$'})
        classes[static_cast<unsigned char>(ch)] |= kPassedOver;
    return classes;
}();
std::uint8_t charClass(char ch) { return kCharClasses[static_cast<unsigned char>(ch)]; }
bool isSeparator(char ch) { return (kCharClasses[static_cast<unsigned char>(ch)] & kSeparator) != 0; }
bool endsWord(char ch) { return (kCharClasses[static_cast<unsigned char>(ch)] & kWordEnd) != 0; }
bool isDelimiter(char ch) { return (kCharClasses[static_cast<unsigned char>(ch)] & kDelimiter) != 0; }

// The first position from p up to last whose character does not satisfy
// `keepGoing` (last + 1 when every one does). A card that lies within the
// buffer's columns is read straight from it, one load a character; any other
// goes through at(), which reads the positions outside the columns as blanks.
template <class Pred> std::int32_t scanWhile(const CardBuffer& c, std::int32_t p, std::int32_t last, Pred keepGoing)
{
    if (p >= 1 && last <= kCardColumns) {
        // Four characters a step while four remain: one bound test a step.
        const char* const k = c.kard.data();
        for (; p + 3 <= last; p += 4) {
            if (!keepGoing(k[p]))
                return p;
            if (!keepGoing(k[p + 1]))
                return p + 1;
            if (!keepGoing(k[p + 2]))
                return p + 2;
            if (!keepGoing(k[p + 3]))
                return p + 3;
        }
        // Handles the one to three characters left over. A start already beyond last comes back
        // unchanged.
        while (p <= last && keepGoing(k[p]))
            ++p;
        return p;
    }
    while (p <= last && keepGoing(c.at(p)))
        ++p;
    return p;
}

std::string trimmedRight(std::string s)
{
    // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Name order of NAMES: four characters to a word, little-endian, compared
// word by word as signed integers.
bool nameBefore(const std::string& a, const std::string& b)
{
    // Both names must be filled to 16 characters. The last character of a word weighs most, so the
    // order is not alphabetical: "BA" comes before "AB".
    for (std::size_t w = 0; w < 4; ++w) {
        const Word x = packWord(std::string_view(a).substr(w * 4, 4));
        const Word y = packWord(std::string_view(b).substr(w * 4, 4));
        if (x != y)
            return x < y;
    }
    return false;
}

// True for the terminator "..": its first four characters, blank-filled, are "..  ".
bool isTerminator(std::string_view text)
{
    return text.size() >= 2 && text[0] == '.' && text[1] == '.' && (text.size() < 3 || text[2] == ' ') &&
        (text.size() < 4 || text[3] == ' ');
}

// One word for the run itself plus its characters rounded up to words of four: 5 characters cost 1
// + 2 = 3 words.
std::int32_t runWords(std::size_t n) { return 1 + static_cast<std::int32_t>((n + 3) / 4); }

// Counts the body as it is charged to the stack; items that are not runs cost one word each.
std::int32_t bodyWords(const std::vector<BodyItem>& body)
{
    std::int32_t n = 0;
    for (const BodyItem& item : body)
        n += item.kind == BodyItem::Kind::Run ? runWords(item.text.size()) : 1;
    return n;
}

void appendRun(std::vector<BodyItem>& body, std::string text)
{
    body.push_back({BodyItem::Kind::Run, 0, std::move(text)});
}

// Builds a macro of three arguments whose text puts a blank and the marker after each of them. The
// marker tells nextToken that the token just read is a finished operand, even when that token came
// from a nested macro.
MacroDefinition evalDefinition()
{
    MacroDefinition d;
    d.name = padded("#eval", kMacroNameChars);
    d.line = -1;
    d.argNames = {padded("x", 16), padded("o", 16), padded("y", 16)};
    const std::string marker = std::string(1, kArgMarker);
    for (int k = 1; k <= 3; ++k) {
        d.body.push_back({BodyItem::Kind::Arg, k, {}});
        appendRun(d.body, " ");
        appendRun(d.body, marker + (k < 3 ? " " : "  "));
    }
    d.body.push_back({BodyItem::Kind::EndBody, 0, {}});
    return d;
}

} // namespace

MacroLayer::MacroLayer(CardBuffer& card, MacroHost& host) : card_(card), host_(host) { }

// ---------------------------------------------------------------- storage

void MacroLayer::MACRESET(bool startOfRun)
{
    // The options and pool sizes return to their defaults only at the start of a run; ##clear
    // keeps them.
    if (startOfRun) {
        traceback_ = true;
        showDetail_ = false;
        showWrite_ = 0;
        textSize_ = kDefaultTextWords;
        stackSize_ = kDefaultStackWords;
        namesSize_ = kDefaultNamesWords;
    }
    host_.resetReader(startOfRun);
    if (setup_)
        host_.uncarve();
    setup_ = false;
    defs_.clear();
    names_.clear();
    frames_.clear();
    // Tells an EXPAND that was reading further cards that its definitions and frames are gone. It
    // compares the number and returns without touching them.
    ++generation_;
    card_.inDef = 0;
    card_.inMacro = 0;
    card_.macroLevel = 0;
    card_.ifLevel = 0;
    card_.skipping = false;
    card_.setRet = 0;
    // A negative index means that no macro text is being read.
    textIdx_ = -1;
    evalPend_ = {};
    expanded_ = false;
    record_.clear();
    trace_.reset();
    textTop_ = textHigh_ = stackTop_ = frameHigh_ = 0;
    done_ = false;
    elseCount_ = 0;
    ifStack_.fill(0);
    skipDepth_ = 0;
    ifSense_ = 0;
    ifTaken_ = false;
    setName_.clear();
}

// Sets up the pools at the first need and does nothing afterwards. The delay lets ##reserve change
// the sizes before the memory is carved.
void MacroLayer::MACINIT()
{
    if (setup_)
        return;
    const std::int32_t top = host_.carve(textSize_ + stackSize_);
    if (top < 0)
        poolFull(Msg1::FatalError, "TEXT");
    macTop_ = top;
    setup_ = true;
    // #eval becomes definition 1 but gets no entry in names_, so MACFIND does not find it and
    // callWord has to select it by number.
    defs_.assign(1, evalDefinition());
    names_.clear();
    // The name index and the built-in definition are charged to the TEXT pool from the start, so a
    // larger NAMES leaves less room for macro bodies.
    textTop_ = textHigh_ = namesSize_ + kEvalDefWords;
    stackTop_ = frameHigh_ = 0;
}

// Reports a full pool with its present size and the command that enlarges it, and does not return.
// A pool other than TEXT or NAMES is treated as STACK.
void MacroLayer::poolFull(Msg1 msg, std::string_view pool)
{
    host_.message(msg);
    std::string need, size;
    std::int32_t value = 0;
    if (pool == "TEXT") {
        need = " Need more memory for storing macro definitions.";
        value = textSize_;
    } else if (pool == "NAMES") {
        need = " Need more memory for storing macro names.";
        value = namesSize_;
    } else {
        need = " Need more memory for evaluating nested macros.";
        value = stackSize_;
    }
    host_.listing(" ");
    host_.listing(" " + std::string(75, '*'));
    host_.listing(need);
    host_.listing(" Use \"##reserve " + std::string(pool) + " nnnnnn\" command to get more memory.");
    host_.listing(" Current value of nnnnnn is :" + formatI(value, 6));
    stop();
}

// Only checks for room, with 10 words to spare; the caller adds the words to textTop_ itself. With
// a size of 1000 and 980 used, a request for 10 passes and one for 11 stops the run.
void MacroLayer::TEXTCHK(std::int32_t n)
{
    if (textTop_ + n + 10 > textSize_)
        poolFull(Msg1::FatalError, "TEXT");
    textHigh_ = std::max(textHigh_, textTop_ + n + 10);
}

// Unlike TEXTCHK this also takes the words. They are given back when stackTop_ is set to its
// earlier value by popFrame or by EXPAND's drop.
void MacroLayer::stackNeed(std::int32_t n, bool advice)
{
    if (stackTop_ + n > stackSize_) {
        if (advice)
            poolFull(Msg1::MacroStackOverflow, "STACK");
        host_.message(Msg1::MacroStackOverflow);
        stop();
    }
    stackTop_ += n;
}

// Callers continue straight after their limit checks, so this must not return; otherwise they
// would write beyond the limit just tested.
void MacroLayer::stop()
{
    host_.fatal();
    std::terminate(); // a host whose fatal stop returns breaks its contract
}

void MacroLayer::KARDFULL()
{
    host_.message(Msg1::FatalError);
    host_.listing(" macro recursion or exceeded KARD() stack");
    stop();
}

// Returns the definition number, counted from 1, or 0. The binary search needs names_ in
// nameBefore order. Longer names are cut to kMacroNameChars, so they are told apart by those
// characters alone.
int MacroLayer::MACFIND(const std::string& name) const
{
    const std::string key = padded(name.substr(0, kMacroNameChars), kMacroNameChars);
    const auto it = std::lower_bound(names_.begin(), names_.end(), key,
        [this](int def, const std::string& k) { return nameBefore(OneBased(defs_)[def].name, k); });
    if (it != names_.end() && OneBased(defs_)[*it].name == key)
        return *it;
    return 0;
}

// Appends the definition and enters its number at the sorted place. There is no test for a
// duplicate, so callers look the name up first. Numbers stay valid until a reset, but references
// into defs_ may not survive the append.
int MacroLayer::MACADD(const std::string& name, MacroDefinition def)
{
    if (static_cast<std::int32_t>(names_.size()) >= namesSize_)
        poolFull(Msg1::MacroTableCapacityExceeded, "NAMES");
    TEXTCHK(4);
    textTop_ += 4;
    def.name = padded(name.substr(0, kMacroNameChars), kMacroNameChars);
    // The key is copied because def is moved away before the search uses it.
    const std::string key = def.name;
    defs_.push_back(std::move(def));
    const int number = static_cast<int>(defs_.size());
    const auto it = std::lower_bound(names_.begin(), names_.end(), key,
        [this](int d, const std::string& k) { return nameBefore(OneBased(defs_)[d].name, k); });
    names_.insert(it, number);
    return number;
}

// ---------------------------------------------------------------- words

std::string MacroLayer::cardText(std::int32_t from, std::int32_t to) const
{
    std::string s;
    for (std::int32_t p = std::max(from, 1); p <= to && p <= kCardColumns; ++p)
        s.push_back(card_.at(p));
    return s;
}

// Returns the next word, or a comma or bracket as a word of its own. In mode 1 an empty result
// means that the card has no more words; in other modes further cards are read until a word or the
// end of the input is found.
std::string MacroLayer::MACWORD(int mode, bool* delimiter)
{
    auto& c = card_;
    if (delimiter)
        *delimiter = false;
    for (;;) {
        while (c.pos <= c.last && blankOrTab(c.at(c.pos)))
            ++c.pos;
        if (c.pos <= c.last)
            break;
        if (mode == 1 || c.eofSeen)
            return {};
        // The command goes on on the next card, appended behind this one.
        c.cfirst = c.last;
        host_.readCard(1);
        c.pos = c.cfirst;
        if (c.eofSeen)
            return {};
    }
    c.tokenStart = c.pos;
    const char first = c.at(c.pos);
    if (first == ',' || first == '[' || first == ']') {
        if (delimiter)
            *delimiter = true;
        ++c.pos;
        return std::string(1, first);
    }
    std::string word;
    while (c.pos <= c.last) {
        const char ch = c.at(c.pos);
        if (ch == ',' || ch == '[' || ch == ']' || blankOrTab(ch))
            break;
        word.push_back(ch);
        ++c.pos;
    }
    // The whole word has already been passed, so cutting it does not leave its tail to be read as
    // the next word.
    if (static_cast<int>(word.size()) > kMacroNameChars) {
        host_.wordCut("MACRO-NAME", kMacroNameChars);
        word.resize(kMacroNameChars);
    }
    return word;
}

// Moves to the next character that is neither blank nor tab. The position c.last counts as the end
// of the card, not as text. Mode 1 stops there; otherwise further cards or macro lines are
// fetched, and commands found among them are carried out.
void MacroLayer::MACSKIP(int mode)
{
    auto& c = card_;
    for (;;) {
        while (c.pos < c.last && blankOrTab(c.at(c.pos)))
            ++c.pos;
        if (c.pos < c.last || mode == 1)
            return;
        // The part of the call on this card is listed now, because NEXTCARD may overwrite the
        // card.
        if (showDetail_ && !(evalPend_.pending())) {
            const std::int32_t from = std::min(std::max(callStart_, c.cfirst), c.last);
            detailLine(std::string(static_cast<std::size_t>(detailIndent(from, c.cfirst, c.macroLevel)), ' ') + "'" +
                cardText(from, c.last - 1) + "'");
        }
        EXPOUT(RecorderStep::Flush, 0);
        NEXTCARD();
        // The call goes on on the new card, so its text for the listing starts there.
        callStart_ = c.cfirst;
    }
}

// ---------------------------------------------------------------- commands

void MacroLayer::MACCMD()
{
    // Puts the old flag back at each of the returns below, and also when a command is carried out
    // within another.
    struct Guard
    {
        bool& flag;
        bool saved;
        ~Guard() { flag = saved; }
    } guard{inCommand_, inCommand_};
    inCommand_ = true;
    auto& c = card_;
    const std::int32_t entryFirst = c.cfirst;
    c.pos += 2; // past "##"
    const std::string word = upperText(MACWORD(1));
    // Inside a definition other commands are body text. The position goes back to the start of the
    // line, so that it is stored with its "##".
    if (c.inDef != 0 && word != "ENDDEF") {
        c.pos = c.cfirst;
        STORELINE();
        return;
    }
    // While text is skipped, inner blocks are only counted, so that their ##endif does not close
    // the outer block. An ##if raises the depth to 1, its ##endif brings it back to 0, and only
    // then does an ##else take effect.
    if (c.skipping) {
        if (word == "IF" || word == "IFN" || word == "IFDEF" || word == "IFNDEF") {
            ++skipDepth_;
            return;
        }
        if (word == "ENDIF" && skipDepth_ > 0) {
            --skipDepth_;
            return;
        }
        const bool reaches = word == "ENDIF" || (skipDepth_ == 0 && word.rfind("ELSE", 0) == 0);
        if (!reaches)
            return;
    }
    c.macLine = true;
    if (!word.empty() && word[0] == '$')
        return; // a comment line
    // Eight characters decide, which is why longer keywords appear cut below: SHOWDETAIL is
    // compared as "SHOWDETA".
    const std::string key = word.substr(0, 8);
    if (key == "DEF1") {
        DEFSTART(1);
    } else if (key == "DEF") {
        DEFSTART(0);
    } else if (key == "ENDDEF") {
        if (c.inDef != 0) {
            TEXTCHK(1);
            textTop_ += 1;
            OneBased(defs_)[c.inDef].body.push_back({BodyItem::Kind::EndBody, 0, {}});
            c.inDef = 0;
        }
    } else if (key == "LIST" || key == "NOLIST" || key == "INCLUDES" || key == "INCLUDE" || key == "NOSILENT") {
        host_.readerCommand(key);
    } else if (key == "IFDEF" || key == "IFNDEF" || key == "IF" || key == "IFN" || key == "ELSEIF" || key == "ELSE" ||
        key == "ENDIF") {
        ifCommand(key);
    } else if (key == "SET1") {
        // Only the name is taken here. With setRet at 1, nextToken delivers the next token to
        // DEFSET, so the value may itself come from a macro or an #eval.
        setName_ = MACWORD(1);
        while (c.pos < c.last && blankOrTab(c.at(c.pos)))
            ++c.pos;
        c.setRet = 1;
    } else if (key == "RESERVE") {
        RESERVE();
    } else if (key == "SHOW") {
        // Bit 1 sends the expanded lines to the listing and bit 2 to the write stream. flushRecord
        // tests them separately, so both can be on.
        showWrite_ |= 1;
    } else if (key == "NOSHOW") {
        showWrite_ &= ~1;
    } else if (key == "SHOWDETA") {
        showDetail_ = true;
    } else if (key == "NOSHOWDE") {
        showDetail_ = false;
    } else if (key == "CLEAR") {
        MACRESET(false);
    } else if (key == "TRACEBAC") {
        traceback_ = true;
    } else if (key == "NOTRACEB") {
        traceback_ = false;
    } else if (key == "WRITE") {
        showWrite_ |= 2;
    } else if (key == "NOWRITE") {
        showWrite_ &= ~2;
    } else if (key == "SYMBOLTA") {
        host_.echoCard();
        MACLIST();
    } else if (key == "FILEPREF") {
        host_.readerCommand(key);
    } else {
        host_.message(Msg1::UnrecognizableMacroCommand);
    }
    // MACWORD moves cfirst when a command runs on to another card, so the value from the start of
    // the command is put back.
    c.cfirst = entryFirst;
}

// Opens a definition. With oneline 1 the body is the rest of the line and the definition is closed
// at once; with 0, inDef stays set and NEXTCARD passes the following lines to STORELINE until
// ##enddef.
void MacroLayer::DEFSTART(int oneline)
{
    auto& c = card_;
    MACINIT();
    host_.echoCard();
    const std::string name = MACWORD(oneline);
    const std::int32_t nameEnd = c.pos;
    if (name.empty() || name == "[" || name == "]" || name == ",") {
        host_.message(Msg1::MacroNameMissing);
        return;
    }
    if (MACFIND(name) != 0) {
        host_.message(Msg1::MacroRedefined);
        return;
    }
    TEXTCHK(2);
    MacroDefinition def;
    def.line = c.lineNo;
    const int number = MACADD(name, std::move(def));
    textTop_ += 2;
    c.inDef = number;
    // The bracket must follow the name directly. After a blank it belongs to the body, and the
    // macro has no arguments.
    if (c.at(nameEnd) == '[') {
        c.pos = nameEnd + 1;
        for (;;) {
            bool delimiter = false;
            const std::string arg = MACWORD(oneline, &delimiter);
            if (arg == "]")
                break;
            if (arg == ",")
                continue;
            if (arg.empty() || delimiter) {
                host_.message(Msg1::MacroArgMissing);
                break;
            }
            auto& d = OneBased(defs_)[number];
            // Surplus names are reported and passed over, while the loop still reads on to the
            // closing bracket.
            if (static_cast<int>(d.argNames.size()) >= kMaxMacroArgs) {
                host_.message(Msg1::MacroMore32Args);
                continue;
            }
            TEXTCHK(4);
            textTop_ += 4;
            d.argNames.push_back(padded(arg, kMacroNameChars));
        }
    }
    // The first body line is the rest of this line (it may be empty); a
    // ##DEF's name and arguments may go on on the next card, its body not.
    MACSKIP(1);
    STORELINE();
    if (oneline == 1) {
        TEXTCHK(1);
        textTop_ += 1;
        OneBased(defs_)[number].body.push_back({BodyItem::Kind::EndBody, 0, {}});
        c.inDef = 0;
    }
}

// Splits the line into plain runs and references to arguments, so a call only has to join the
// pieces. For the argument x, the line "w = x + 1" becomes the run "w = ", argument 1 and the run
// " + 1". In "x+1" nothing is replaced, because "+" does not separate words.
void MacroLayer::STORELINE()
{
    auto& c = card_;
    if (c.inDef == 0)
        return;
    const auto defIndex = static_cast<std::size_t>(c.inDef - 1);
    const std::vector<std::string> argNames = defs_[defIndex].argNames;
    const auto store = [&](BodyItem item) {
        const std::int32_t n = item.kind == BodyItem::Kind::Run ? runWords(item.text.size()) : 1;
        TEXTCHK(n);
        textTop_ += n;
        defs_[defIndex].body.push_back(std::move(item));
    };
    const auto wordChar = [](char ch) {
        return !(ch == ',' || ch == ' ' || ch == '[' || ch == ']' || ch == '(' || ch == ')' || ch == '$' || ch == '=' ||
            ch == kTab);
    };
    std::int32_t stored = c.pos; // first character not yet stored
    if (!argNames.empty()) {
        std::int32_t p = c.pos;
        while (p < c.last) {
            if (!wordChar(c.at(p))) {
                ++p;
                continue;
            }
            const std::int32_t start = p;
            while (p < c.last && wordChar(c.at(p)))
                ++p;
            // The word is cut and filled just like the stored argument names; otherwise long names
            // would not match.
            const std::string word = padded(cardText(start, std::min(p - 1, start + kMacroNameChars - 1)), 16);
            const auto match = std::find(argNames.begin(), argNames.end(), word);
            if (match == argNames.end())
                continue;
            if (start > stored)
                store({BodyItem::Kind::Run, 0, cardText(stored, start - 1)});
            store({BodyItem::Kind::Arg, static_cast<std::int32_t>(match - argNames.begin()) + 1, {}});
            stored = p;
        }
    }
    // The rest of the line is stored even when it is empty, so each line has at least one run
    // before its EndLine.
    store({BodyItem::Kind::Run, 0, cardText(stored, c.last)});
    store({BodyItem::Kind::EndLine, 0, {}});
}

void MacroLayer::RESERVE()
{
    auto& c = card_;
    // After the setup the pools are already carved, and a new size would no longer agree with the
    // memory taken.
    if (setup_) {
        host_.message(Msg1::ReserveFirstLineInput);
        return;
    }
    for (;;) {
        const std::string word = upperText(MACWORD(1));
        if (word.empty())
            return;
        const std::string key = word.substr(0, 8);
        std::int32_t* size = key == "TEXT" ? &textSize_
            : key == "STACK"               ? &stackSize_
            : key == "NAMES"               ? &namesSize_
                                           : nullptr;
        if (!size) {
            host_.message(Msg1::BadKeywordReserve);
            host_.listing(" ********* keyword is : " + padded(word, 16) + " *********");
            return;
        }
        const std::string number = MACWORD(1);
        if (number.empty()) {
            host_.message(Msg1::NumberMissingReserve);
            return;
        }
        float value = 0.0f;
        // The upper limit keeps the number within 32 bits for the conversion below. A bad number
        // leaves its pool unchanged, and reading goes on with the next keyword.
        if (!parseBdlNumber(number, value) || value < 0.0f || value >= 2.0e9f) {
            host_.message(Msg1::BadNumberCharacter);
            continue;
        }
        // A number below 1 is cut to 0 and keeps the present size.
        if (static_cast<std::int32_t>(value) != 0)
            *size = static_cast<std::int32_t>(value);
        (void)c;
    }
}

void MacroLayer::MACLIST()
{
    host_.listing(" ");
    host_.listing(" ");
    host_.listing(" ########## macro names defined ##########");
    host_.listing(" ");
    int k = 0;
    // Follows the search order of names_, which is not alphabetical. #eval is missing because it
    // has no entry there.
    for (int def : names_)
        host_.listing(" " + formatI(++k, 4) + "  " + OneBased(defs_)[def].name);
    host_.listing(" ");
    host_.listing(" " + std::string(41, '#'));
    host_.listing(" ");
}

// Prints nothing when no macro was used. The STACK figure is the highest use seen by EXPAND, while
// the TEXT figure is the present one.
void MacroLayer::MACUSAGE(int stream)
{
    if (!setup_)
        return;
    host_.streamRecord(stream,
        " words used for STACK=" + formatI(frameHigh_, 6) + " , for TEXT =" + formatI(textTop_, 6) +
            " , no. of defined NAMES=" + formatI(static_cast<std::int64_t>(names_.size()), 4));
}

// ---------------------------------------------------------------- conditionals

void MacroLayer::ifCommand(const std::string& key)
{
    auto& c = card_;
    if (key == "IFDEF" || key == "IFNDEF") {
        ifSense_ = key == "IFDEF" ? 1 : -1;
        ifTaken_ = false;
        const std::string name = MACWORD(1);
        // With 1 for defined and -1 for not defined, the product with ifSense_ gives the
        // condition: an undefined name under ##ifndef yields -1 * -1 = 1.
        const int t = (setup_ && !name.empty() && MACFIND(name) != 0) ? 1 : -1;
        IFPUSH(t * ifSense_);
        ifSense_ = 0;
        c.pos = c.last;
    } else if (key == "IF" || key == "IFN") {
        // The condition is not known yet. With setRet at -1, nextToken takes the next token as its
        // value and calls IFPUSH with this sense.
        ifSense_ = key == "IF" ? 1 : -1;
        ifTaken_ = false;
        c.setRet = -1;
    } else if (key == "ELSEIF") {
        // The level is taken back here because IFPUSH raises it again. ifTaken_ tells IFPUSH that
        // the block is already open, so the saved state of the enclosing block is kept.
        if (c.ifLevel > 0 && elseCount_ == 0) {
            c.ifLevel -= 1;
            ifTaken_ = true;
            ifSense_ = 1;
            c.setRet = -1;
        } else {
            host_.message(Msg1::FoundElseifOutsideIfBlock);
        }
    } else if (key == "ELSE") {
        if (elseCount_ > 0)
            host_.message(Msg1::MoreOneElseIfBlock);
        if (c.ifLevel == 0) {
            host_.message(Msg1::FoundElseOutsideIfBlock);
            return;
        }
        // The line is echoed with the level and skip state of the enclosing text; both are set for
        // the new branch afterwards.
        c.ifLevel -= 1;
        c.skipping = false;
        host_.echoCard();
        c.ifLevel += 1;
        // The ##else branch is skipped exactly when an earlier branch of the block was processed.
        c.skipping = done_;
        elseCount_ += 1;
        skipDepth_ = 0;
    } else { // ENDIF
        if (c.ifLevel == 0) {
            host_.message(Msg1::UnmatchedEndif);
            return;
        }
        // Unpacks the state of the enclosing block as IFPUSH stored it: 9 means one ##else seen
        // and a branch done. Blocks inside skipped text are not pushed, so after the ##endif the
        // text is processed again.
        const int saved = ifStack_[static_cast<std::size_t>(c.ifLevel)];
        elseCount_ = saved / 8;
        done_ = (saved - 8 * elseCount_) != 0;
        c.ifLevel -= 1;
        c.skipping = false;
    }
}

// Enters a branch, with 1 to process it and -1 to skip it. For an ##if that fails, a following
// ##elseif that holds is processed and sets done_, and later branches are skipped even when their
// conditions hold.
void MacroLayer::IFPUSH(int condition)
{
    auto& c = card_;
    // A branch after one already processed is skipped, whatever its condition.
    if (ifTaken_ && done_)
        condition = -1;
    c.skipping = condition == -1;
    if (c.ifLevel < kMaxIfLevels) {
        c.ifLevel += 1;
        // Only a new block saves the state around it; an ##elseif continues with the state of its
        // own block.
        if (!ifTaken_) {
            ifStack_[static_cast<std::size_t>(c.ifLevel)] = (done_ ? 1 : 0) + 8 * elseCount_;
            done_ = false;
            elseCount_ = 0;
        }
        if (!c.skipping)
            done_ = true;
    } else {
        host_.message(Msg1::IfBlocksNestedMore32Deep);
    }
    skipDepth_ = 0;
}

// Defines or changes a macro that holds a single value. The blank added behind the value separates
// it from what follows when the macro is expanded.
void MacroLayer::DEFSET(const std::string& name, const std::string& value)
{
    MACINIT();
    if (trimmedRight(name).empty()) {
        host_.message(Msg1::MacroNameMissing);
        return;
    }
    MacroDefinition def;
    def.line = card_.lineNo;
    def.valueMacro = true;
    appendRun(def.body, value.substr(0, kValueChars) + " ");
    def.body.push_back({BodyItem::Kind::EndBody, 0, {}});
    const int found = MACFIND(name);
    if (found == 0) {
        TEXTCHK(20);
        MACADD(name, std::move(def));
        textTop_ += 20;
        return;
    }
    MacroDefinition& old = OneBased(defs_)[found];
    if (old.valueMacro) {
        def.name = old.name;
        old = std::move(def); // rewritten in place: its value area has a fixed size
        return;
    }
    // A name defined by ##DEF: its body may be shorter than a value area, so
    // the value macro is appended and the name pointed at it.
    TEXTCHK(24);
    textTop_ += 24;
    def.name = old.name;
    // The old definition stays in defs_, so numbers held by active frames remain valid. The name
    // is the same, so the order of names_ does not change.
    defs_.push_back(std::move(def));
    const int number = static_cast<int>(defs_.size());
    std::replace(names_.begin(), names_.end(), found, number);
}

// ---------------------------------------------------------------- calls

void MacroLayer::callWord(const std::string& word)
{
    // The spelling must match exactly, and "#" is the short form.
    if (word == "#eval" || word == "#") {
        EXPAND(-1, kEvalDef);
        return;
    }
    MACINIT();
    int def = MACFIND(word);
    if (def == 0) {
        host_.message(Msg1::UndefinedMacro);
        def = MACFIND(kUndefinedName);
        if (def == 0) {
            DEFSET(kUndefinedName, "00000");
            def = MACFIND(kUndefinedName);
        }
    }
    EXPAND(0, def);
}

// Reads the arguments, saves the caller's position in a new frame and puts the first line of the
// macro's text on the card. Mode -1 marks an #eval, whose operands are collected afterwards by
// nextToken.
void MacroLayer::EXPAND(int mode, int defNumber)
{
    auto& c = card_;
    MACINIT();
    const unsigned generation = generation_;
    expanded_ = true;
    callStart_ = c.tokenStart;
    const std::int32_t base = stackTop_;
    // This is a copy because reading the arguments may fetch cards with further definitions, and
    // growing defs_ would leave a reference dangling.
    const MacroDefinition def = OneBased(defs_)[defNumber];
    const auto nArgs = def.argNames.size();
    Frame f;
    f.isEval = mode == -1;
    if (f.isEval)
        stackNeed(kEvalSlotWords, true);
    // Gives back the stack words of a call that is abandoned. After a reset stackTop_ has started
    // again from 0, and the old base no longer applies.
    const auto drop = [&] {
        if (generation == generation_)
            stackTop_ = base;
    };
    MACSKIP(0);
    if (generation != generation_)
        return;
    const bool bracket = c.at(c.pos) == '[';
    if (bracket) {
        ++c.pos;
    } else if (nArgs > 0) {
        host_.message(Msg1::MacroArgumentMissing);
        if (c.at(c.pos) == ']')
            ++c.pos;
        drop();
        return;
    }
    for (std::size_t k = 0; k < nArgs; ++k) {
        MACSKIP(0);
        if (generation != generation_)
            return;
        if (c.at(c.pos) == ']') {
            host_.message(Msg1::MacroArgumentMissing);
            ++c.pos;
            drop();
            return;
        }
        f.args.push_back(GETARG());
        MACSKIP(0);
        if (generation != generation_)
            return;
        // The comma is optional, as blanks also separate arguments.
        if (c.at(c.pos) == ',')
            ++c.pos;
    }
    MACSKIP(0);
    if (generation != generation_)
        return;
    if (c.at(c.pos) == ']')
        ++c.pos;
    else if (bracket)
        host_.message(Msg1::MacroMissingIncorrectNoArgs);
    if (nArgs > 0)
        stackNeed(bodyWords(def.body), true);
    stackNeed(kFrameWords, true);
    if (c.macroLevel >= kMaxMacroLevels) {
        host_.message(Msg1::More32MacrosNested);
        stop();
    }
    // The call as the card it ends on holds it (its arguments may have gone
    // on to later cards).
    const std::int32_t callStart = callStart_;
    f.body = def.body;
    f.level = c.macroLevel;
    f.callStart = callStart;
    // Reading goes on here, just behind the call, once the macro's text is used up.
    f.resumePos = c.pos;
    f.cfirst = c.cfirst;
    f.last = c.last;
    f.lineNo = c.lineNo;
    f.textIdx = textIdx_;
    f.macro = c.inMacro;
    f.stackBase = base;
    f.evalPend = evalPend_;
    f.echoed = c.echoed;
    if (showDetail_)
        f.callText = cardText(callStart, c.pos - 1);
    frames_.push_back(std::move(f));
    frameHigh_ = std::max(frameHigh_, stackTop_);
    c.macroLevel += 1;
    c.echoed = false;
    // The text is laid behind the current card, not over it, so the rest of the calling card is
    // still there when the frame is popped.
    c.pos = c.cfirst = c.last + 1;
    c.inMacro = defNumber;
    c.lineNo = def.line;
    // Refers to the frame by index because frames_ may move when it grows. An ordinary macro
    // inside an #eval clears the reference, and popFrame brings it back from the frame.
    evalPend_ = mode == -1 ? EvalRef{static_cast<int>(frames_.size()) - 1, 0} : EvalRef{};
    textIdx_ = 0;
    TEXTLINE();
    if (showDetail_ && mode != -1) {
        const std::int32_t indent = detailIndent(frames_.back().callStart, frames_.back().cfirst, frames_.back().level);
        detailLine(std::string(static_cast<std::size_t>(indent), ' ') + "'" + frames_.back().callText + "' ==> '" +
            cardText(c.cfirst, c.last - 1) + "'");
    }
}

// Takes one argument from the current card and charges it to the stack. Quoted text runs to the
// same quote character; other text ends at a blank, comma or "]" outside brackets, so "f(a, b), c"
// gives "f(a, b)".
std::string MacroLayer::GETARG()
{
    auto& c = card_;
    MACSKIP(0);
    const std::int32_t start = c.pos;
    const char first = c.at(start);
    std::int32_t end = start; // one past the argument
    if (first == '\'' || first == '"') {
        end = start + 1;
        while (end < c.last && c.at(end) != first)
            ++end;
        end = end < c.last ? end + 1 : c.last;
    } else {
        int depth = 0;
        for (end = start; end < c.last; ++end) {
            const char ch = c.at(end);
            if (end > start && depth == 0 && (blankOrTab(ch) || ch == ',' || ch == ']'))
                break;
            if (ch == '(' || ch == '[')
                ++depth;
            else if ((ch == ')' || ch == ']') && depth > 0)
                --depth;
        }
        // At least one character is taken, so an argument is not empty and the reading moves on.
        end = std::max(end, start + 1);
    }
    std::string arg = cardText(start, end - 1);
    c.pos = end;
    if (stackTop_ + 2 + static_cast<std::int32_t>((arg.size() + 3) / 4) > stackSize_) {
        host_.message(Msg1::MacroStackOverflow);
        stop();
    }
    // Two words plus the characters rounded up to words: an argument of 7 characters costs 4.
    stackTop_ += 2 + static_cast<std::int32_t>((arg.size() + 3) / 4);
    return arg;
}

// Tells whether the top macro has no further lines. The last line may still be on the card, so
// callers also look at the card position.
bool MacroLayer::textAtEnd() const
{
    if (frames_.empty() || textIdx_ < 0)
        return false;
    const auto& body = frames_.back().body;
    return static_cast<std::size_t>(textIdx_) >= body.size() ||
        body[static_cast<std::size_t>(textIdx_)].kind == BodyItem::Kind::EndBody;
}

// Puts the next line of the top macro on the card at cfirst, with the arguments inserted as plain
// text. Calls within an argument are therefore expanded only when the line is scanned.
void MacroLayer::TEXTLINE()
{
    auto& c = card_;
    if (frames_.empty())
        return;
    const Frame& f = frames_.back();
    std::string line;
    while (static_cast<std::size_t>(textIdx_) < f.body.size()) {
        const BodyItem& item = f.body[static_cast<std::size_t>(textIdx_)];
        // The index stays on EndBody, so textAtEnd keeps reporting the end until the frame is
        // popped.
        if (item.kind == BodyItem::Kind::EndBody)
            break;
        ++textIdx_;
        if (item.kind == BodyItem::Kind::EndLine)
            break;
        if (item.kind == BodyItem::Kind::Run)
            line += item.text;
        else if (item.arg >= 1 && static_cast<std::size_t>(item.arg) <= f.args.size())
            line += OneBased(f.args)[item.arg];
    }
    // A line needs at least one character for its positions on the card, so an empty one becomes a
    // blank.
    if (line.empty())
        line = " ";
    if (c.cfirst < 1 || c.cfirst + static_cast<std::int32_t>(line.size()) > kCardColumns)
        KARDFULL();
    std::copy(line.begin(), line.end(), c.kard.begin() + c.cfirst);
    c.last = c.cfirst + static_cast<std::int32_t>(line.size()) - 1;
    c.kard[static_cast<std::size_t>(c.last + 1)] = ' ';
}

// Keeps the position from before a frame is popped. MACTRACE can then still name the macro whose
// last token was just read.
void MacroLayer::holdTrace()
{
    LevelState s = currentState();
    trace_ = s;
}

// Puts back everything EXPAND saved, including the enclosing #eval that waits for operands.
// Setting stackTop_ to the base frees the words of the arguments and the frame together.
void MacroLayer::popFrame()
{
    auto& c = card_;
    if (frames_.empty())
        return;
    Frame f = std::move(frames_.back());
    frames_.pop_back();
    c.macroLevel = f.level;
    evalPend_ = f.evalPend;
    c.tokenStart = f.callStart;
    c.pos = f.resumePos;
    c.cfirst = f.cfirst;
    c.last = f.last;
    c.lineNo = f.lineNo;
    textIdx_ = f.textIdx;
    c.inMacro = f.macro;
    stackTop_ = f.stackBase;
    c.echoed = f.echoed;
}

// ---------------------------------------------------------------- the card reader's loop

void MacroLayer::NEXTCARD()
{
    auto& c = card_;
    trace_.reset();
    bool held = false;
    for (;;) {
        if (frames_.empty()) {
            EXPOUT(RecorderStep::CardDone, c.last);
            host_.readCard(0);
            EXPOUT(RecorderStep::LineStart, 0);
        } else if (textAtEnd()) {
            // The #eval on top has no text left, so its operands are complete. The result stands
            // on the card as the last text of this frame; clearing evalPend_ keeps it from being
            // evaluated again.
            if (evalPend_.pending() && evalPend_.frame == static_cast<int>(frames_.size()) - 1) {
                MACEVAL();
                evalPend_ = {};
                return;
            }
            EXPOUT(RecorderStep::Append, c.last);
            if (!held) {
                holdTrace();
                held = true;
            }
            popFrame();
            // Returns if the calling card still holds text. Otherwise the loop goes on and may pop
            // further frames or read a new card.
            if (c.nonBlankFrom(c.pos) < c.last)
                return;
            continue;
        } else {
            c.lineNo += 1;
            EXPOUT(RecorderStep::CardDone, c.last);
            EXPOUT(RecorderStep::LineStart, 0);
            TEXTLINE();
        }
        c.pos = c.cfirst;
        expanded_ = false;
        c.macLine = false;
        // An end of input counts only outside macros, because the text of an open frame has still
        // to be read.
        if (c.eofSeen && frames_.empty()) {
            if (c.skipping) {
                host_.message(Msg1::EndFileInsideIfBlock);
                stop();
            }
            if (c.inDef != 0) {
                host_.message(Msg1::EndFileInsideDefBlock);
                stop();
            }
            return;
        }
        c.echoed = false;
        std::int32_t first = c.cfirst;
        // Blanks and tabs are allowed before the "##" of a command.
        while (first < c.last - 1 && blankOrTab(c.at(first)))
            ++first;
        if (c.at(first) == '#' && c.at(first + 1) == '#') {
            c.pos = first;
            MACCMD();
            host_.echoCard();
            suppressLine();
            // ##set1 and ##if wait for a value that stands on the rest of this line, so the line
            // is left to nextToken.
            if (c.setRet != 0)
                return;
            continue;
        }
        host_.echoCard();
        if (c.skipping) {
            suppressLine();
            continue;
        }
        if (c.inDef != 0) {
            STORELINE();
            suppressLine();
            continue;
        }
        return;
    }
}

// ---------------------------------------------------------------- tokens

void MacroLayer::takeTextOutsideCard(std::int32_t from)
{
    tokenStore_.clear();
    for (std::int32_t k = 0; k < tokLen_; ++k)
        tokenStore_.push_back(card_.at(from + k));
    token_ = tokenStore_;
}

// An asterisk is an #eval operator, not a literal, when the run of characters
// it starts is followed by a blank and the macro-argument marker (*, **).
bool MacroLayer::beforeMarker(std::int32_t p) const
{
    while (p < card_.last && !blankOrTab(card_.at(p)))
        ++p;
    return card_.at(p + 1) == kArgMarker;
}

// Delivers the next token the macro layer does not need itself. Calls, #eval operands and the
// values of ##set1 and ##if are used up here, and the outer loop then starts again with the
// following token.
void MacroLayer::nextToken()
{
    auto& c = card_;
    for (;;) {
        trace_.reset();
        recordFrom_ = c.pos;
        for (;;) {
            c.pos = scanWhile(c, c.pos, c.last, isSeparator);
            if (c.pos > c.last) {
                NEXTCARD();
                trace_.reset();
                recordFrom_ = c.pos;
                continue;
            }
            c.tokenStart = c.pos;
            const char at = c.at(c.pos);
            if ((charClass(at) & kPassedOver) == 0) [[likely]]
                break;
            if (at == ',') {
                ++c.pos;
                continue;
            }
            std::int32_t close = c.pos + 1; // "$ ... $" is a comment
            // A comment without its closing "$" ends with the card.
            while (close < c.last && c.at(close) != '$')
                ++close;
            c.pos = close < c.last ? close + 1 : c.last;
        }
        const char first = c.at(c.pos);
        bool doubleQuote = false;
        c.delimTok = false;
        c.literal = false;
        if ((charClass(first) & kNotWordStart) == 0) [[likely]] {
            c.pos = scanWhile(c, c.pos + 1, c.last, [](char ch) { return !endsWord(ch); });
        } else if (isDelimiter(first)) {
            c.delimTok = true;
            ++c.pos;
        } else if ((first == '*' && !beforeMarker(c.pos)) || first == '"') {
            c.literal = true;
            doubleQuote = first == '"';
            // The literal ends at the character that opened it, an asterisk or a double quote. One
            // without an end takes the rest of the card after a message.
            const std::int32_t close = scanWhile(c, c.pos + 1, c.last - 1, [first](char ch) { return ch != first; });
            if (close < c.last) {
                c.pos = close;
            } else {
                c.pos = c.last + 1;
                host_.message(Msg1::LiteralNotClosed);
            }
        } else {
            c.pos = scanWhile(c, c.pos + 1, c.last, [](char ch) { return !endsWord(ch); });
        }
        // The position is now on the closing character, and neither delimiter counts. For *ab* at
        // column 10 the position is 13, and 13 - 10 - 1 gives 2.
        tokLen_ = c.pos - c.tokenStart - (c.literal ? 1 : 0);
        c.tokLen = tokLen_;
        if (c.literal)
            ++c.pos;
        c.tokenEnd = c.pos;
        takeScannedText();
        const std::string_view text = token_;
        const bool endCmd = isTerminator(text);
        // Single-character tokens, the terminator and asterisk literals are returned directly. A
        // double-quoted text counts as a word, so it can be an operand or a value.
        word_ = !(c.delimTok || endCmd || (c.literal && !doubleQuote));
        if (!word_) {
            EXPOUT(RecorderStep::Append, c.tokenEnd);
            return;
        }
        // A word: a call, the end of a macro text, or a token the macro layer waits for.
        const std::int32_t next = c.nonBlankFrom(c.pos);
        // Blanks may stand between the name and its bracket.
        if (c.at(next) == '[' && next < c.last) {
            EXPOUT(RecorderStep::Append, c.tokenStart);
            callWord(std::string(text.substr(0, kMacroNameChars)));
            continue;
        }
        // Read from a file, with no value wanted: nothing more to look at
        // (an #eval waits only inside a macro's text).
        if (frames_.empty() && c.setRet == 0) [[likely]] {
            EXPOUT(RecorderStep::Append, c.tokenEnd);
            return;
        }
        // This word was the last of the macro's text, so finished frames are popped now. An
        // operand supplied by a macro is thereby seen in the #eval's own text, with the marker
        // behind it, when the next test looks.
        if (c.pos >= c.last && textAtEnd() && !evalPend_.pending()) {
            holdTrace();
            for (;;) {
                popFrame();
                if (c.nonBlankFrom(c.pos) < c.last)
                    break;
                c.pos = c.last;
                // Stops at a frame with text left or at an #eval, which must be finished by
                // NEXTCARD with its result. textAtEnd is false without frames, so back() is not
                // reached on an empty stack.
                if (!textAtEnd() || frames_.back().isEval)
                    break;
            }
        }
        // The scanner stands on the blank after the operand, with the marker behind it; both are
        // passed over.
        if (evalPend_.pending() && c.at(c.pos + 1) == kArgMarker) {
            c.pos += 2;
            std::string operand(text);
            if (static_cast<int>(operand.size()) > kOperandChars) {
                host_.message(Msg1::EvalArgumentTooLong);
                host_.listing(" ********* arg=\"" + cardText(c.tokenStart, c.pos - 1) + "\"");
                operand.resize(kOperandChars);
            }
            Frame& f = frames_[static_cast<std::size_t>(evalPend_.frame)];
            // The slots fill in the order left operand, operator, right operand, and anything
            // beyond the third is dropped.
            if (evalPend_.next < 3)
                f.slots[static_cast<std::size_t>(evalPend_.next++)] = operand;
            continue;
        }
        if (c.setRet == 1) {
            std::string value(text);
            if (static_cast<int>(value.size()) > kOperandChars) {
                host_.message(Msg1::SetResultTooLong);
                host_.listing(" ********* result=\"" + cardText(c.tokenStart, c.pos - 1) + "\"");
                value.resize(kOperandChars);
            }
            c.setRet = 0;
            DEFSET(setName_, value);
            continue;
        }
        if (c.setRet == -1) {
            // Only the first character decides: "0", "00000" and "0.5" are false, as are an empty
            // text and one that begins with a blank.
            const int value = (text.empty() || text[0] == ' ' || text[0] == '0') ? -1 : 1;
            IFPUSH(value * ifSense_);
            // The rest of the line after the condition is ignored.
            c.pos = c.last;
            ifSense_ = 0;
            c.setRet = 0;
            continue;
        }
        EXPOUT(RecorderStep::Append, c.tokenEnd);
        return;
    }
}

void MacroLayer::detailLine(const std::string& text) { host_.listing(" " + text.substr(0, 130)); }

std::int32_t MacroLayer::detailIndent(std::int32_t callStart, std::int32_t cfirst, std::int32_t level) const
{
    // A call inside a macro's text has no column of the input to line up with.
    return level >= 1 ? 1 : std::clamp(callStart - cfirst + 12, 1, 80);
}

// ---------------------------------------------------------------- recorder

void MacroLayer::recordStep(RecorderStep step, std::int32_t column)
{
    if (step == RecorderStep::LineStart) {
        // The prefix is 8 characters long. Its last one, a blank at index 7, doubles as the mark
        // that suppressLine sets and flushRecord tests.
        record_ = "(" + formatI(card_.lineNo, 4) + " ) ";
        recordFrom_ = 0;
        return;
    }
    if (step == RecorderStep::CardDone)
        recordStep(RecorderStep::Append, column);
    if (step == RecorderStep::Flush || step == RecorderStep::CardDone) {
        flushRecord();
        record_.clear();
        return;
    }
    if (record_.empty() || recordFrom_ <= 0 || column <= recordFrom_)
        return;
    const std::string text = cardText(recordFrom_, column - 1);
    // A full record is written out and continued under the same prefix, so its parts still show
    // the line number.
    if (record_.size() + text.size() > kRecordChars) {
        const std::string prefix = record_.substr(0, 8);
        flushRecord();
        record_ = prefix;
    }
    record_ += text.substr(0, kRecordChars - record_.size());
    // The next step starts from here, so no column is recorded twice.
    recordFrom_ = column;
}

// Marks the recorded line as not to be written. NEXTCARD uses it for commands, skipped text and
// definition bodies.
void MacroLayer::suppressLine()
{
    if (record_.size() >= 8)
        record_[7] = ']';
}

void MacroLayer::flushRecord()
{
    // A record that holds only the prefix has no text and is not written.
    if (record_.size() <= 8 || record_[7] == ']')
        return;
    for (std::size_t at = 0; at < record_.size(); at += 100) {
        const std::string piece = record_.substr(at, 100);
        if (showWrite_ & 2)
            host_.streamRecord(kWriteStream, " " + piece);
        // The listing shows only cards on which a macro was expanded, while the write stream gets
        // the others too.
        if ((showWrite_ & 1) && expanded_)
            host_.listing("      " + piece);
    }
}

// ---------------------------------------------------------------- traceback

MacroLayer::LevelState MacroLayer::currentState() const
{
    const auto& c = card_;
    return {c.pos, c.tokenStart, c.cfirst, c.last, c.lineNo, c.inMacro, c.macroLevel, c.echoed};
}

// Moves only the view of the card. frames_ and textIdx_ stay as they are, so MACTRACE can visit
// outer levels and return.
void MacroLayer::setState(const LevelState& s)
{
    auto& c = card_;
    c.pos = s.pos;
    c.tokenStart = s.tokenStart;
    c.cfirst = s.cfirst;
    c.last = s.last;
    c.lineNo = s.lineNo;
    c.inMacro = s.macro;
    c.macroLevel = s.level;
    c.echoed = s.echoed;
}

void MacroLayer::MACTRACE()
{
    // The flag stops a trace from starting another if the host's output leads back here. Without
    // an open macro or a held position there is nothing to trace.
    if (inTrace_ || !(card_.macroLevel > 0 || trace_))
        return;
    inTrace_ = true;
    if (!setup_ || textSize_ - textTop_ < kTraceWords) {
        host_.traceSkipped(setup_ ? textSize_ - textTop_ : 0);
        inTrace_ = false;
        return;
    }
    std::vector<LevelState> levels;
    // The levels run from the inside out: the held position if there is one, the current one, then
    // the frames from the top down. The index arithmetic below depends on this order.
    if (trace_)
        levels.push_back(*trace_);
    levels.push_back(currentState());
    for (auto f = frames_.rbegin(); f != frames_.rend(); ++f)
        levels.push_back({f->resumePos, f->callStart, f->cfirst, f->last, f->lineNo, f->macro, f->level, f->echoed});
    const LevelState saved = currentState();
    const auto entryOf = [this](const LevelState& s) {
        const std::string name = s.macro > 0 && static_cast<std::size_t>(s.macro) <= defs_.size()
            ? OneBased(defs_)[s.macro].name.substr(0, OneBased(defs_)[s.macro].name.find(' '))
            : "...input...";
        // An entry reads name, line and offset on the card, as in "abc : 12.5". Definition number
        // 0 stands for the input itself.
        return name + " : " + std::to_string(s.lineNo) + "." + std::to_string(s.pos - s.cfirst);
    };
    if (traceback_) {
        for (std::size_t k = 0; k < levels.size(); ++k) {
            // The card is set to the level so the host can work with that level's position. The
            // echo flag is read back because the note may have changed it.
            setState(levels[k]);
            host_.traceNote(entryOf(levels[k]));
            levels[k].echoed = card_.echoed;
        }
        // The echo made for a note stays made.
        setState(saved);
        card_.echoed = saved.echoed || levels[trace_ ? 1 : 0].echoed;
        // The frames start behind the current position, at index 1, or at 2 with a held position.
        // With one frame and a held position, levels[2] belongs to frames_[0].
        for (std::size_t k = trace_ ? 2 : 1, fk = frames_.size(); k < levels.size() && fk > 0; ++k, --fk)
            frames_[fk - 1].echoed = levels[k].echoed;
    } else {
        std::string line = " macro traceback = ";
        for (std::size_t k = 0; k < levels.size(); ++k) {
            line += entryOf(levels[k]);
            if (k + 1 < levels.size())
                line += "  --->  ";
            if (line.size() > 90) {
                host_.listing(line);
                line = " " + std::string(18, ' ');
            }
        }
        // The heading and the blank start of a continued line are both 19 characters long, so a
        // line without entries is not printed.
        if (line.size() > 19)
            host_.listing(line);
    }
    inTrace_ = false;
}

} // namespace parsek
