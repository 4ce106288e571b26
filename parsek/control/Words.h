// The processor's 32-bit word and the utilities that move, view and pack words.
//
// A word holds a signed integer, an IEEE single-precision REAL or four
// characters (first character in the lowest byte), depending on the table that
// owns it. Nothing converts a word when it is copied; the view decides.
#pragma once

#include "bdlfile/Rows.h"

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace parsek {

using Word = std::int32_t;
using WordsIn = std::span<const Word>;
using WordsOut = std::span<Word>;

// The four value marker words, compared by bit pattern only.
inline constexpr Word kMarkRequired = bdlkey::kRequiredWord;
inline constexpr Word kMarkUnused = bdlkey::kNotApplicableWord;
inline constexpr Word kMarkNoDefault = bdlkey::kNoDefaultWord;
inline constexpr Word kMarkSimCalc = bdlkey::kSimulatedWord;

// A word as the simulation data file holds it: the three unset markers as
// 0 (the simulated-value marker stays). Without branches, so that a run of
// words becomes vector work.
constexpr Word dataFileWord(Word w)
{
    const bool marker = (w == kMarkRequired) | (w == kMarkUnused) | (w == kMarkNoDefault);
    return marker ? 0 : w;
}

// Four blanks: the padding word of every packed text.
inline constexpr Word kBlankWord = 0x20202020;

inline std::int32_t INTVIEW(Word w) { return w; }
inline float REALVIEW(Word w) { return std::bit_cast<float>(w); }
inline Word realWord(float f) { return std::bit_cast<Word>(f); }

// A character word: the character in the first byte, blanks after it.
inline Word charWord(char c) { return static_cast<Word>(0x20202000u | static_cast<unsigned char>(c)); }
inline char firstChar(Word w) { return static_cast<char>(static_cast<std::uint32_t>(w) & 0xFFu); }

// Packs up to four characters into a word, blank-padded.
Word packWord(std::string_view fourChars);
// Packs text into consecutive words, blank-padded to out.size() words.
void packText(std::string_view text, WordsOut out);
// The first nChars characters of packed words (fewer when the words run out).
std::string unpackText(WordsIn words, std::size_t nChars);
// The whole packed text without its trailing blanks.
std::string unpackTrimmed(WordsIn words);

// Word movers. Positions are counted from the start of the spans; a count
// larger than a span is cut to it, so no call writes past a table.
void COPYWORDS(WordsIn source, WordsOut destination, int n);
void FILLWORDS(Word value, WordsOut destination, int n);
void PACKCHARS(WordsIn source, WordsOut destination, int m);
void UNPACKCH(WordsIn source, WordsOut destination, int m);
void UPCASE(WordsIn source, WordsOut destination, int n);

// Bit fields: bit 1 is the least significant, bits are numbered 1..32.
// Inline: the readers and listings call it for every status word.
// x / 2^k with the quotient truncated toward zero (k 0..62), by shifts: the
// bias makes the arithmetic shift of a negative x round up, as division does.
inline std::int64_t truncatedShift(std::int64_t x, int k)
{
    const std::int64_t bias = (x >> 63) & ((std::int64_t{1} << k) - 1);
    return (x + bias) >> k;
}
inline std::int32_t BITSGET(int p, int q, Word w)
{
    // Integer arithmetic as the tables were built with it (division truncates
    // toward zero), not a mask: the stored status words depend on it. The
    // divisions are by powers of two, done by truncatedShift.
    const std::int64_t word = w;
    const std::int64_t low = q >= 32 ? word : word - truncatedShift(word, q) * (std::int64_t{1} << q);
    return static_cast<std::int32_t>(truncatedShift(low, p - 1));
}
// Inline too: every value a command gives sets its status word.
inline std::int32_t BITSPUT(int p, int q, std::int32_t v, Word w)
{
    const auto pow2 = [](int e) { return std::int64_t{1} << e; };
    if (w == 0)
        return static_cast<std::int32_t>(static_cast<std::int64_t>(v) * pow2(p - 1));
    const std::int64_t lower = p > 1 ? BITSGET(1, p - 1, w) : 0;
    const std::int64_t upperPart = q < 32 ? BITSGET(q + 1, 32, w) : 0;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(v) * pow2(p - 1) + lower + pow2(q) * upperPart);
}

// Small-number packing in base K.
inline std::int32_t PACK2(std::int32_t i, std::int32_t j, std::int32_t k) { return i * k + j; }
void UNPACK2(std::int32_t v, std::int32_t k, std::int32_t& q, std::int32_t& r);
void UNPACK3(std::int32_t v, std::int32_t k, std::int32_t& a, std::int32_t& b, std::int32_t& c);
int SHARECODE(std::int32_t v1, std::int32_t v2, std::int32_t k);

// True when the word is none of the four marker words. The markers are REALs
// of one exponent a fixed step apart: a word outside their narrow band (nearly
// every set value) is told by one compare.
inline bool VALSET(Word w)
{
    constexpr auto kStep = static_cast<std::uint32_t>(kMarkNoDefault - kMarkSimCalc);
    static_assert(kMarkUnused - kMarkNoDefault == static_cast<Word>(kStep) &&
        kMarkRequired - kMarkUnused == static_cast<Word>(kStep));
    if (static_cast<std::uint32_t>(w) - static_cast<std::uint32_t>(kMarkSimCalc) > 3 * kStep) [[likely]]
        return true;
    return w != kMarkRequired && w != kMarkUnused && w != kMarkNoDefault && w != kMarkSimCalc;
}
// Markers 1-3 become 0; marker 4 (the simulation calculates) stays.
void ZEROMARKS(WordsOut array, int n);

// Inserts a two-word header (count, tag) in front of the c list words that
// start at 1-based position p + 1 of the array; r becomes -(p + 1).
// Returns false (and changes nothing) when the moved list would leave the array.
bool LISTHEAD(WordsOut array, int p, int c, Word tag, std::int32_t& r, int flag);

} // namespace parsek
