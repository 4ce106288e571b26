// Numbered diagnostics of the BDL processor: the MSG1 and MSG2 catalogues,
// their counting against the print and abort levels, the marker line, the
// host's box and error callback, and the fatal stop.
#pragma once

#include "control/ParsekContext.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace parsek {

struct Msg1Entry
{
    std::int16_t codeWord; // class x 10 + marker digit
    const char* text; // up to 40 characters
};

// One piece of an MSG2 text: a literal, or an argument field of the form
// A (characters), I (integer), F (fixed point), E (exponent) or B (a word of
// the argument times 4, as bytes).
struct Msg2Field
{
    char kind;
    std::int8_t arg; // 2..5
    std::int16_t width;
    std::int8_t decimals; // for B: the 1-based word of the argument
    const char* text;
};

struct Msg2Layout
{
    std::int32_t codeWord; // class x 1000 + marker x 100 + wide x 10 + lead line
    std::int16_t first, count;
    std::int16_t altFirst, altCount;
};

inline constexpr int kMsg1First = -39;
inline constexpr int kMsg1Last = 120;
inline constexpr int kMsg2Last = 180;

const Msg1Entry& msg1Entry(int code);
const Msg2Layout& msg2Layout(int code);
std::span<const Msg2Field> msg2Fields();

// The 12-character tag of a class (leading carriage-control blank included).
std::string_view classTag(int cls);

// The code word of an MSG2 code with the run-time changes applied.
std::int32_t msg2CodeWord(const ParsekContext& ctx, int code);

// The MSG2 record text (tag and text, not yet tidied) of a layout code.
std::string formatMsg2(const ParsekContext& ctx, int code, WordsIn a2, WordsIn a3, WordsIn a4, WordsIn a5);

void DIAGMSG1(ParsekContext& ctx, int code);
void DIAGMSG2(ParsekContext& ctx, int code, WordsIn a2 = {}, WordsIn a3 = {}, WordsIn a4 = {}, WordsIn a5 = {});
// Prints the marker line of a diagnostic of class cls with the text words.
void DIAGLINE(ParsekContext& ctx, int cls, int marker, WordsIn text);
void DIAGREPORT(ParsekContext& ctx, int mode);
void ABORTCMD(ParsekContext& ctx);
[[noreturn]] void FATALSTOP(ParsekContext& ctx);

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
std::string formatF(double value, int width, int decimals);
std::string formatE(double value, int width, int decimals);

} // namespace parsek
