/*
 * Packs text into words and back, moves and fills runs of words, splits numbers packed in base k
 * and inserts list headers. Everything works on spans the caller owns and keeps no state between
 * calls. The movers pass their count through clampCount, so an oversized count shortens the work
 * and a negative one does nothing. The first character of a text sits in the lowest byte of its
 * word, and the packing and unpacking routines must agree on that order.
 */
#include "control/Words.h"

#include <algorithm>

namespace parsek {

namespace {
// The sign is tested before the cast: -1 as a size_t would be huge and come out as the whole limit
// instead of 0.
int clampCount(int n, std::size_t limit)
{
    if (n <= 0)
        return 0;
    return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), limit));
}

} // namespace

// Runs from the fourth character to the first, so that the first ends in the lowest byte: "AB"
// gives 0x20204241.
Word packWord(std::string_view fourChars)
{
    std::uint32_t w = 0;
    for (int i = 3; i >= 0; --i) {
        // The cast to unsigned char keeps a character above 127 from being sign-extended over the
        // other bytes.
        const auto c = static_cast<std::size_t>(i) < fourChars.size() ? static_cast<unsigned char>(fourChars[i]) : ' ';
        w = (w << 8) | c;
    }
    return static_cast<Word>(w);
}

void packText(std::string_view text, WordsOut out)
{
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t at = i * 4;
        // The test also guards substr, which throws when its start lies past the end of the text.
        out[i] = at < text.size() ? packWord(text.substr(at, 4)) : kBlankWord;
    }
}

std::string unpackText(WordsIn words, std::size_t nChars)
{
    std::string s;
    s.reserve(nChars);
    for (std::size_t i = 0; i < nChars && i / 4 < words.size(); ++i) {
        const auto w = static_cast<std::uint32_t>(words[i / 4]);
        s.push_back(static_cast<char>((w >> (8 * (i % 4))) & 0xFFu));
    }
    return s;
}

std::string unpackTrimmed(WordsIn words)
{
    std::string s = unpackText(words, words.size() * 4);
    // For an all-blank text the search returns npos, and npos + 1 wraps to 0, so the whole string
    // is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

void COPYWORDS(WordsIn source, WordsOut destination, int n)
{
    const int count = clampCount(n, std::min(source.size(), destination.size()));
    // Ascending order, word by word: callers rely on it for overlapping moves.
    for (int i = 0; i < count; ++i)
        destination[i] = source[i];
}

void FILLWORDS(Word value, WordsOut destination, int n)
{
    const int count = clampCount(n, destination.size());
    std::fill_n(destination.begin(), count, value);
}

// Here m counts packed words, each made from the first characters of four source words: m = 2
// reads up to eight of them, and blanks stand in for those past the end.
void PACKCHARS(WordsIn source, WordsOut destination, int m)
{
    const int count = clampCount(m, destination.size());
    for (int j = 0; j < count; ++j) {
        std::uint32_t w = 0;
        for (int k = 3; k >= 0; --k) {
            const std::size_t at = static_cast<std::size_t>(4 * j + k);
            const unsigned char c = at < source.size() ? static_cast<unsigned char>(firstChar(source[at])) : ' ';
            w = (w << 8) | c;
        }
        destination[j] = static_cast<Word>(w);
    }
}

void UNPACKCH(WordsIn source, WordsOut destination, int m)
{
    // Only the source limits the count; the destination is checked character by character below,
    // so the last word may be unpacked in part.
    const int count = clampCount(m, source.size());
    for (int j = 0; j < count; ++j) {
        const auto w = static_cast<std::uint32_t>(source[j]);
        for (int k = 0; k < 4; ++k) {
            const std::size_t at = static_cast<std::size_t>(4 * j + k);
            if (at >= destination.size())
                return;
            destination[at] = charWord(static_cast<char>((w >> (8 * k)) & 0xFFu));
        }
    }
}

void UPCASE(WordsIn source, WordsOut destination, int n)
{
    const int count = clampCount(n, std::min(source.size(), destination.size()));
    // Four characters at once: a byte is a lower-case letter when its high
    // bit is clear and its low seven bits lie in 'a'..'z' (no sum below
    // carries into the next byte); its 0x20 bit is then cleared.
    constexpr std::uint32_t kOnes = 0x01010101u, kHigh = 0x80808080u;
    for (int i = 0; i < count; ++i) {
        const auto w = static_cast<std::uint32_t>(source[i]);
        const std::uint32_t low7 = w & 0x7F7F7F7Fu;
        // The high bit of each sum is the test: 'a' (0x61) + 0x1F is 0x80, while 'z' (0x7A) + 5 is
        // 0x7F and only '{' reaches 0x80 in the second sum. The two differ in that bit just for
        // 'a'..'z', and shifting it right by 2 gives the 0x20 to clear.
        const std::uint32_t atLeastA = low7 + (0x80u - 'a') * kOnes;
        const std::uint32_t aboveZ = low7 + (0x7Fu - 'z') * kOnes;
        const std::uint32_t lower = (atLeastA ^ aboveZ) & ~w & kHigh;
        destination[i] = static_cast<Word>(w ^ (lower >> 2));
    }
}

// The remainder takes the sign of v: -7 in base 3 gives q = -2 and r = -1.
void UNPACK2(std::int32_t v, std::int32_t k, std::int32_t& q, std::int32_t& r)
{
    if (k <= 0) { // the base must be positive; report nothing rather than divide by zero
        q = 0;
        r = v;
        return;
    }
    q = v / k;
    r = v - q * k;
}

void UNPACK3(std::int32_t v, std::int32_t k, std::int32_t& a, std::int32_t& b, std::int32_t& c)
{
    if (k <= 0 || v < 1) {
        a = b = c = 0;
        return;
    }
    // The square is taken in 64 bits, as it passes the 32-bit range from k = 46341 on. With k =
    // 100, 20305 splits into 2, 3 and 5.
    const std::int64_t k2 = static_cast<std::int64_t>(k) * k;
    a = static_cast<std::int32_t>(v / k2);
    b = static_cast<std::int32_t>((v - a * k2) / k);
    c = static_cast<std::int32_t>(v - a * k2 - static_cast<std::int64_t>(b) * k);
}

// Returns 1 when the two numbers have a base-k digit in common. Zero digits are empty places and
// do not match: with k = 100, 20305 and 50000 share the 5.
int SHARECODE(std::int32_t v1, std::int32_t v2, std::int32_t k)
{
    std::int32_t d1[3], d2[3];
    UNPACK3(v1, k, d1[0], d1[1], d1[2]);
    UNPACK3(v2, k, d2[0], d2[1], d2[2]);
    for (const auto x : d1)
        for (const auto y : d2)
            if (x > 0 && x == y)
                return 1;
    return 0;
}

void ZEROMARKS(WordsOut array, int n)
{
    const int count = clampCount(n, array.size());
    for (int i = 0; i < count; ++i)
        if (array[i] == kMarkRequired || array[i] == kMarkUnused || array[i] == kMarkNoDefault)
            array[i] = 0;
}

// With p = 4 and c = 3 the list in words 5..7 moves to 7..9, word 5 takes 3, word 6 the tag, and r
// becomes -5. An empty list or a zero flag succeeds too, but leaves r as it was.
bool LISTHEAD(WordsOut array, int p, int c, Word tag, std::int32_t& r, int flag)
{
    if (c == 0 || flag == 0)
        return true;
    const std::int64_t first = static_cast<std::int64_t>(p) + 1; // 1-based start of the list
    if (c < 0 || first < 1 || first + c + 1 > static_cast<std::int64_t>(array.size()))
        return false;
    // The list at first .. first+c-1 moves to first+2 .. first+c+1, highest
    // word first, so nothing is overwritten before it has moved.
    for (std::int64_t i = 0; i < c; ++i)
        array[first + c + 1 - i - 1] = array[first + c - 1 - i - 1];
    array[first - 1] = c;
    array[first] = tag;
    r = static_cast<std::int32_t>(-first);
    return true;
}

} // namespace parsek
