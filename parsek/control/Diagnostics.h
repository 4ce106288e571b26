// Numbered diagnostics of the BDL processor: the MSG1 and MSG2 catalogues,
// their counting against the print and abort levels, the marker line, the
// host's box and error callback, and the fatal stop.
#pragma once

#include "control/DiagCodes.h"
#include "control/ParsekContext.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace parsek {

inline constexpr int kMsg1First = -39;
inline constexpr int kMsg1Last = 120;
inline constexpr int kMsg2Last = 183;

// Handling of a few MSG1 diagnostics.
enum Msg1Flag : std::uint16_t {
    kAlwaysPrinted = 1 << 0, // printed and never counted against the abort level
};

struct Msg1Row
{
    Msg1 code;
    std::int8_t cls;
    std::int8_t marker; // 1: the marker line underlines the token
    const char* text; // up to 40 characters
    std::uint16_t flags = 0;

    // class x 10 + marker digit
    constexpr std::int16_t codeWord() const { return static_cast<std::int16_t>(cls * 10 + marker); }
    constexpr bool has(Msg1Flag f) const { return (flags & f) != 0; }
};

// Handling of a few MSG2 diagnostics.
enum Msg2Flag : std::uint16_t {
    kEcho = 1 << 0, // a value echo in the row's echo form
    kEchoTextByArg5 = 1 << 1, // a text echo: named form when argument 5 is 1
    kAltWhenArg3Empty = 1 << 2, // the alternative text reports an unnamed component by number
    kAltWhenArg4Set = 1 << 3, // the alternative text when argument 4 is not 0
    kBlankRecord = 1 << 4, // one blank listing record
    kUntidied = 1 << 5, // trailing blanks cut, the text neither tidied nor folded
    kIndentTwo = 1 << 6, // two blanks before the tag after tidying
    kBlankLineBefore = 1 << 7, // an empty listing record first
    kCautionWithoutLimits = 1 << 8, // a caution, not an error, after DIAGNOSTIC NO-LIMITS
};

// An MSG2 text is literal text with argument fields in braces: {Kn:w} where
// K is A (characters), I (integer), F or E (fixed point or exponent, written
// {Fn:w.d}) or B ({Bn:w@k}: word k of the argument times 4, as bytes), n the
// argument (2..5) and w the field width.
struct Msg2Row
{
    Msg2 code;
    std::int8_t cls;
    std::int8_t marker;
    bool hasNarrow; // code + 1 is its form for narrow listings
    bool leadLine; // a blank marker line first
    std::uint16_t flags;
    std::int8_t echoForm; // 0..7 for value echoes, -1 otherwise
    std::string_view text;
    std::string_view alt = {};

    // class x 1000 + marker x 100 + narrow twin x 10 + lead line
    constexpr std::int32_t codeWord() const
    {
        return cls * 1000 + marker * 100 + (hasNarrow ? 10 : 0) + (leadLine ? 1 : 0);
    }
    constexpr bool has(Msg2Flag f) const { return (flags & f) != 0; }
};

const Msg1Row& msg1Row(Msg1 code);
const Msg2Row& msg2Row(Msg2 code);

// The 12-character tag of a class (leading carriage-control blank included).
std::string_view classTag(int cls);

// The code word of an MSG2 code with the run-time changes applied.
std::int32_t msg2CodeWord(const ParsekContext& ctx, Msg2 code);
inline int msg2Class(const ParsekContext& ctx, Msg2 code) { return msg2CodeWord(ctx, code) / 1000; }

// The MSG2 record text (tag and text, not yet tidied) of a layout code.
std::string formatMsg2(const ParsekContext& ctx, Msg2 code, WordsIn a2, WordsIn a3, WordsIn a4, WordsIn a5);

// Every diagnostic is counted by its class; one of a class above the print
// level is not printed, so that for it the count is all DIAGMSG2 does.
inline bool classPrinted(const ParsekContext& ctx, int cls) { return cls <= ctx.reader.diag.printLevel; }
inline void countClass(ParsekContext& ctx, int cls)
{
    if (cls >= 1 && cls <= 10)
        ctx.reader.diag.classCount[static_cast<std::size_t>(cls)] += 1;
}

void DIAGMSG1(ParsekContext& ctx, Msg1 code);
void DIAGMSG2(ParsekContext& ctx, Msg2 code, WordsIn a2 = {}, WordsIn a3 = {}, WordsIn a4 = {}, WordsIn a5 = {});
// Prints the marker line of a diagnostic of class cls with the text words.
void DIAGLINE(ParsekContext& ctx, int cls, int marker, WordsIn text);
// How DIAGREPORT lists an entry: the engine's text alone (MSG2 of the text),
// or with the keyword, value number and component it concerns.
enum class EngineErrorForm { WithKeyword = 0, TextOnly = 1 };
// Lists the expression engine's error entries of the request block.
void DIAGREPORT(ParsekContext& ctx, EngineErrorForm form);
void ABORTCMD(ParsekContext& ctx);
[[noreturn]] void FATALSTOP(ParsekContext& ctx);
// The work array cannot take a request: MSG2 159 with the words the request
// needs (need, the high-water mark raised to it) against the words available
// (capacity), both shown in bytes, then the fatal stop.
[[noreturn]] void workArrayFull(ParsekContext& ctx, std::int64_t need, std::int64_t capacity);

// Option words of the DIAGNOSTIC command.
void DIAGOPTS(ParsekContext& ctx);
// Applies one DIAGNOSTIC option word; false (after MSG1 22) when unknown.
bool applyDiagOption(ParsekContext& ctx, std::string_view word);
// Applies one ABORT option word; false (after MSG1 22) when unknown.
bool applyAbortOption(ParsekContext& ctx, std::string_view word);

// Tidies a message text in place and folds it at the width; returns its length.
int TEXTNEAT(std::string& text, int width);

// Writes one record to the BDL listing (when it is open).
void listingRecord(ParsekContext& ctx, std::string_view record);
// Writes one line to the log (when it is open).
void logLine(ParsekContext& ctx, std::string_view line);

// Fortran-style number fields: right-aligned, asterisks when they do not fit.
std::string formatI(std::int64_t value, int width);
// The same into out[0 .. width - 1], without a string of its own.
void formatI(std::int64_t value, int width, char* out);
std::string formatF(double value, int width, int decimals);
std::string formatE(double value, int width, int decimals);

} // namespace parsek
