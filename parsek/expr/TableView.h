// The expression engine's view of the processor's tables: command, keyword,
// symbol and component rows in the work array, the rule that locates the
// stored words of a keyword value, and the lookups every request uses.
//
// Indexes are 1-based. A keyword index is relative to the first keyword row
// of command 1; a component reference and a symbol index are absolute.
// Every operation answers 0 for an index it cannot resolve and never reads or
// writes outside the tables.
#pragma once

#include "control/Tables.h"

#include <array>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace parsek::expr {

// Pseudo-keywords.
inline constexpr std::int32_t kKeyName = 0;
inline constexpr std::int32_t kKeyParamValue = 9991;
inline constexpr std::int32_t kKeyParamType = 9992;
inline constexpr std::int32_t kKeyParent = 9998;
inline constexpr std::int32_t kKeyReservedFirst = 9994;

inline constexpr std::int32_t kParameterCommand = 28;

bool isNumericType(std::int32_t type);
bool isSymbolicType(std::int32_t type);
bool isListType(std::int32_t type); // kept in separate list storage (above 10)
inline bool isExpressionStatus(std::int32_t status) { return status >= 2 && status <= 14 && status % 2 == 0; }
inline bool isDefaultStatus(std::int32_t status) { return status == 1 || status == 2 || status == 7 || status == 8; }
inline std::int32_t dataStatus(Word statusWord) { return statusWord % 32; }
// isExpressionStatus(dataStatus(w)) by its bits: a negative word's status is
// not above 0; a positive one's is an even number below 16 and not 0 (the
// sign bit, bits 1 and 5 clear; one of bits 2-4 set).
inline bool hasExpressionStatus(Word statusWord)
{
    const auto bits = static_cast<std::uint32_t>(statusWord);
    return (bits & 0x80000011u) == 0 && (bits & 0x0Eu) != 0;
}

// How many of the status words have an expression status, sixteen at a time
// (four steps of four) where the machine has the vector instructions, then
// four at a time.
inline std::uint32_t expressionStatusCount(WordsIn statuses)
{
    std::uint32_t count = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i signAndOdd = _mm_set1_epi32(static_cast<int>(0x80000011u));
    const __m128i middle = _mm_set1_epi32(0x0E);
    const __m128i zero = _mm_setzero_si128();
    // All ones in each lane of the four words from at with an expression status.
    const auto expressions = [&](std::size_t at) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(statuses.data() + at));
        const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(w, signAndOdd), zero);
        const __m128i none = _mm_cmpeq_epi32(_mm_and_si128(w, middle), zero);
        return _mm_andnot_si128(none, clear);
    };
    __m128i counts = zero; // each lane counts down by one per expression status
    for (; i + 16 <= statuses.size(); i += 16) {
        const __m128i pair1 = _mm_add_epi32(expressions(i), expressions(i + 4));
        const __m128i pair2 = _mm_add_epi32(expressions(i + 8), expressions(i + 12));
        counts = _mm_add_epi32(counts, _mm_add_epi32(pair1, pair2));
    }
    for (; i + 4 <= statuses.size(); i += 4)
        counts = _mm_add_epi32(counts, expressions(i));
    // The lanes counted down: the count is their sum negated.
    alignas(16) std::array<std::uint32_t, 4> lanes{};
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes.data()), counts);
    count = 0u - (lanes[0] + lanes[1] + lanes[2] + lanes[3]);
#endif
    for (; i < statuses.size(); ++i)
        count += hasExpressionStatus(statuses[i]) ? 1u : 0u;
    return count;
}

// Safe work-array access: 0 outside, writes outside are dropped.
Word iaWord(const ParsekContext& ctx, std::int64_t pos);
void iaSet(ParsekContext& ctx, std::int64_t pos, Word w);
bool iaHolds(const ParsekContext& ctx, std::int64_t pos, std::int64_t n = 1);

std::int32_t commandCount(const ParsekContext& ctx);
using ComponentView = bdlkey::ComponentRow<const Word>;
// Keyword k's row; a row of zeros for pseudo-keywords and rows outside the table.
KeywordRec keywordOf(const ParsekContext& ctx, std::int32_t k);
// Symbol s's row; a row of zeros for an index outside the symbols.
SymbolRec symbolOf(const ParsekContext& ctx, std::int32_t s);
// Component r's row; a row of zeros when r has none.
ComponentView componentOf(const ParsekContext& ctx, std::int32_t r);
// The value type: NAME is text, the reserved pseudo-keywords have none.
std::int32_t keywordType(const ParsekContext& ctx, std::int32_t k);
// The keyword's 16-character name, blank-trimmed.
std::string keywordName(const ParsekContext& ctx, std::int32_t k);

// First reference and number of components of a command (the parameter
// table for PARAMETER).
void componentRange(const ParsekContext& ctx, std::int32_t a, std::int32_t& first, std::int32_t& count);
// True when r is one of command a's components.
bool isComponentOf(const ParsekContext& ctx, std::int32_t a, std::int32_t r);
// The block position S of a component (the word before its block); 0 when none.
std::int32_t blockPosition(ParsekContext& ctx, std::int32_t a, std::int32_t r);
// The same for r known to be one of command a's components (isComponentOf),
// a not the parameter table.
std::int32_t ownBlockPosition(const ParsekContext& ctx, std::int32_t a, std::int32_t r);
// The symbol's 32-character name, blank-trimmed; empty for no symbol.
std::string symbolName(const ParsekContext& ctx, std::int32_t s);
std::int32_t symbolCount(const ParsekContext& ctx);

std::int32_t IsSymbolicKeyword(const ParsekContext& ctx, std::int32_t k);
std::int32_t KeywordSymbolType(const ParsekContext& ctx, std::int32_t k);
std::int32_t KeywordTargetCommand(const ParsekContext& ctx, std::int32_t k);
std::int32_t CommandSymbolType(const ParsekContext& ctx, std::int32_t a);
std::int32_t CommandOfSymbol(ParsekContext& ctx, std::int32_t s);
std::int32_t KeywordCount(const ParsekContext& ctx, std::int32_t a, bool all);
std::int32_t FirstKeyword(ParsekContext& ctx, std::int32_t a, std::int32_t r);
// True when relative keyword k is one of command a's rows (any table).
bool keywordOfCommand(const ParsekContext& ctx, std::int32_t a, std::int32_t k);
std::int32_t KeywordIndexByName(ParsekContext& ctx, std::int32_t a, std::int32_t r, std::string_view name);
// A symbol of the type (any type when type <= 0) by its 32-character name; 0
// when none. Symbols made on demand from the predefined lists come from
// CreatePredefinedSymbol (expr/ComponentCreation.h).
std::int32_t SymbolIndexByName(const ParsekContext& ctx, std::string_view name, std::int32_t type);
std::int32_t ParameterIndexByName(const ParsekContext& ctx, std::string_view name);
std::int32_t IsTypeKeyword(const ParsekContext& ctx, std::int32_t a, std::int32_t k);
// 1-4 when the word is that marker word, else 0.
std::int32_t IsMarkerValue(const ParsekContext& ctx, Word w);
// The index of keyword k's first value within a block of command a: its
// position counted from the first keyword of its set.
std::int32_t ValueIndex(const ParsekContext& ctx, std::int32_t a, std::int32_t k);
// The 1-based work-array position of the status word; 0 when there is none.
std::int32_t StatusWordPosition(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r);
std::int32_t HasExpressionStatus(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r);
std::int32_t ParentCommand(const ParsekContext& ctx, std::int32_t a);
void SetDataStatus(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r, std::int32_t st);
std::int32_t ComponentOfSymbol(ParsekContext& ctx, std::int32_t a, std::int32_t s);
std::int32_t CommandOfReference(const ParsekContext& ctx, std::int32_t r);
// The ordinal of the symbol held as the component's TYPE value; 0 when the
// command has no TYPE keyword or the value cannot be read.
std::int32_t TypeOrdinal(ParsekContext& ctx, std::int32_t a, std::int32_t r);

// Parameter p's row; an invalid view when there is no such parameter.
ParamRow<Word> parameterRow(ParsekContext& ctx, std::int32_t p);
std::int32_t parameterCount(const ParsekContext& ctx);

} // namespace parsek::expr
