// Keyword assignments of a command: keywords looked up in the command's
// keyword records, values read in the form their type asks for, checked and
// stored with their status codes into the component's value arrays.
#pragma once

#include "bdlfile/Units.h"
#include "control/ParsekContext.h"

namespace parsek {

// The keyword records of one command (or of one TYPE of it).
struct KeywordSet
{
    std::int32_t firstRow = 0; // grid row of the first keyword record
    std::int32_t count = 0;
};

// A component's value arrays: the status words at base + 1.., the values at
// base + length + 1.., a second block (the effective values) one length on.
struct ValueArrays
{
    std::int32_t base = 0;
    std::int32_t length = 0;
    std::int32_t statusPos(std::int32_t index) const { return base + index; }
    std::int32_t valuePos(std::int32_t index) const { return base + length + index; }
};

// Status codes written by the readers.
using bdlkey::kStatusInput;
using bdlkey::kStatusNone;
inline constexpr std::int32_t kStatusUnresolved = bdlkey::kStatusDefault;

// The index of a keyword's first value in its command's arrays.
std::int32_t keywordIndex(const ParsekContext& ctx, const KeywordSet& keys, std::int32_t keyword);
// The plan of a keyword set's rows (control/KeywordPlans.h). A set with a row
// outside the work array raises what reading that row raises.
const KeywordPlan& keywordPlan(const ParsekContext& ctx, const KeywordSet& keys);
// The total length of the arrays that the keyword records describe.
std::int32_t valueLength(const ParsekContext& ctx, const KeywordSet& keys);

// Reads keyword assignments up to the terminator. With copyFlag > 0 the
// values read are also copied one value-array length further on.
void CMDKEYS(ParsekContext& ctx, int copyFlag, const KeywordSet& keys, const ValueArrays& arrays);
// Reads the value of the keyword the current token names; returns the
// keyword (0 when the token is none) and the number of items read.
std::int32_t KEYVALUE(ParsekContext& ctx, const KeywordSet& keys, const ValueArrays& arrays, std::int32_t& items);

// One keyword's value; each returns the number of items read.
std::int32_t NUMLIST(ParsekContext& ctx, std::int32_t keywordRow, const ValueArrays& arrays, std::int32_t index,
    bool demandParens, bool sideTable);
std::int32_t SYMLIST(ParsekContext& ctx, std::int32_t keywordRow, const ValueArrays& arrays, std::int32_t index,
    bool demandParens, bool sideTable);
std::int32_t TEXTLIST(
    ParsekContext& ctx, std::int32_t keywordRow, const ValueArrays& arrays, std::int32_t index, bool demandParens);

// Resolves the current token for a symbolic keyword: a symbol index, a
// code-word value or the first marker word.
Word SYMVALUE(ParsekContext& ctx, std::int32_t keywordRow);
// Reads a number or a numeric parameter (optionally TIMES a number):
// true when a value was read.
bool NUMVALUE(ParsekContext& ctx, float& value);
// The text between "{" (just read) and its "}", across cards, into the
// request block's text field; returns the number of characters.
std::int32_t EXPRTEXT(ParsekContext& ctx);

// Month and day; error 0 (good), 1 (day out of range), 2 (no day), 3 (month).
void RDDATE(ParsekContext& ctx, std::int32_t& month, std::int32_t& day, std::int32_t& error);
// What follows a date that RDDATEY read (or why none was read).
enum class DateEnd : std::int32_t {
    ValueFollows = 1, // another value follows
    BadDate = 2, // the date was faulty (reported)
    ThruFollows = 3, // THRU follows
    TerminatorFollows = 4, // the terminator follows the date
    AtTerminator = 5, // no date: the terminator came first
};
// A date with an optional year.
DateEnd RDDATEY(
    ParsekContext& ctx, std::int32_t& month, std::int32_t& day, std::int32_t& year, std::int32_t& previousSerial);

// Reads the run periods of a command made of them: every period after the
// first gets a component of its own.
void RDPERIOD(ParsekContext& ctx, std::int32_t component, std::int32_t kind);

// How the TYPE of a command was settled by CMDTYPE.
enum class TypeRead : std::int32_t {
    Read = 0, // given, or taken from the LIKEd component
    Unusable = 1, // given without a value, differing from the LIKEd one, or none to take: derived
    NotFirst = 2, // not given first and not set (reported): derived
};
// Reads the TYPE keyword of a command that has one; `type` is the TYPE in
// force afterwards.
TypeRead CMDTYPE(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const KeywordSet& keys,
    const ValueArrays& arrays, std::int32_t& type);

// Converts values between input units (ToMetric: to internal) and back.
void UNITCONV(
    const ParsekContext& ctx, WordsOut values, bdlkey::UnitDirection direction, std::int32_t unitClass, int count);

// What TABFIND compares: 16-character names, 16-character names and then the
// 8-character abbreviations, or 32-character names.
enum class NameMatch { Name16 = 0, Name16OrAbbreviation = 1, Name32 = 2 };
// Searches fixed-stride name records: the 1-based record that matches, or 0.
std::int32_t TABFIND(WordsIn name, WordsIn table, int stride, int count, NameMatch match);

} // namespace parsek
