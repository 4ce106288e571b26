#include "control/Tokenizer.h"

#include "control/CardReader.h"
#include "control/Diagnostics.h"
#include "control/Storage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace parsek {

namespace {

const Word kTerminatorWord = packWord("..");
constexpr std::int32_t kWordMax = 32;
constexpr std::int32_t kLiteralMax = 80;

// A packed word with its lower-case letters made upper-case, as UPCASE makes
// them: a byte is a lower-case letter when its high bit is clear and its low
// seven bits lie in 'a'..'z' (no sum carries into the next byte).
template <class U> constexpr U upperWord(U w)
{
    constexpr U kOnes = static_cast<U>(0x0101010101010101ull), kHigh = kOnes * 0x80u;
    const U low7 = w & (kOnes * 0x7Fu);
    const U lower = ((low7 + (0x80u - 'a') * kOnes) ^ (low7 + (0x7Fu - 'z') * kOnes)) & ~w & kHigh;
    return w ^ (lower >> 2);
}

// The bytes of the two eight-byte halves of a token of n characters (n up
// to 16) that are the token's own, as masks: a look-up, not a test per half.
struct KeptMasks
{
    std::uint64_t lo, hi;
};
constexpr std::array<KeptMasks, 17> kKeptMasks = [] {
    const auto kept = [](std::size_t keep) { return keep >= 8 ? ~0ull : keep == 0 ? 0 : ~0ull >> (64 - 8 * keep); };
    std::array<KeptMasks, 17> masks{};
    for (std::size_t n = 0; n <= 16; ++n)
        masks[n] = {kept(n), kept(n > 8 ? n - 8 : 0)};
    return masks;
}();

// Eight characters read at once with those past the kept mask made blanks.
constexpr std::uint64_t blankPast(std::uint64_t w, std::uint64_t kept)
{
    return (w & kept) | (0x2020202020202020ull & ~kept);
}

// A token of up to 16 characters with 16 bytes readable from its start (the
// card buffer past it): its words made from two eight-byte loads, without a
// step per word. Little-endian only: the first character in the low byte.
void packShortToken(const char* text, std::size_t n, std::array<Word, kTokenWords>& token,
    std::array<Word, kTokuWords>& toku, bool upper)
{
    std::uint64_t lo = 0, hi = 0;
    std::memcpy(&lo, text, 8);
    std::memcpy(&hi, text + 8, 8);
    const KeptMasks& kept = kKeptMasks[n];
    lo = blankPast(lo, kept.lo);
    hi = blankPast(hi, kept.hi);
    // The first four words are the token's; only those past them are blanked.
    std::fill(token.begin() + 4, token.end(), kBlankWord);
    std::fill(toku.begin() + 4, toku.end(), kBlankWord);
    std::memcpy(token.data(), &lo, 8);
    std::memcpy(token.data() + 2, &hi, 8);
    if (upper) {
        lo = upperWord(lo);
        hi = upperWord(hi);
    }
    std::memcpy(toku.data(), &lo, 8);
    std::memcpy(toku.data() + 2, &hi, 8);
}

// Packs a token that fits TOKEN in one pass over its characters: four a
// word, blank-filled (as packText packs them), and TOKU's words from the
// same words, upper-cased for a word token.
void packToken(
    std::string_view text, std::array<Word, kTokenWords>& token, std::array<Word, kTokuWords>& toku, bool upper)
{
    const std::size_t n = std::min(text.size(), 4 * token.size());
    const std::size_t used = (n + 3) / 4;
    // Blank words past the token's: the whole arrays first, a fixed count of
    // stores, instead of a call to fill what is left of them.
    token.fill(kBlankWord);
    toku.fill(kBlankWord);
    for (std::size_t i = 0; i < used; ++i) {
        // Each word straight from the text (the first character in the low
        // byte), the last one blank-filled in a register: building the words
        // in a byte buffer first makes every word's load wait for the byte
        // stores before it.
        const std::size_t at = 4 * i;
        std::uint32_t w = 0;
        if constexpr (std::endian::native == std::endian::little) {
            if (at + 4 <= n) {
                std::memcpy(&w, text.data() + at, 4);
            } else {
                // The last one to three characters over blanks, by their count.
                const auto ch = [&](std::size_t k) {
                    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + k])) << (8 * k);
                };
                switch (n - at) {
                case 1:
                    w = 0x20202000u | ch(0);
                    break;
                case 2:
                    w = 0x20200000u | ch(0) | ch(1);
                    break;
                default:
                    w = 0x20000000u | ch(0) | ch(1) | ch(2);
                    break;
                }
            }
        } else {
            char chars[4] = {' ', ' ', ' ', ' '};
            text.substr(at, std::min<std::size_t>(4, n - at)).copy(chars, 4);
            w = static_cast<std::uint32_t>(packWord(std::string_view(chars, 4)));
        }
        token[i] = static_cast<Word>(w);
        if (i < toku.size())
            toku[i] = static_cast<Word>(upper ? upperWord(w) : w);
    }
}

} // namespace

namespace {

// Every form of number the syntax takes, character by character; a failure
// leaves the digits read before it, unsigned, in value.
[[gnu::noinline]] bool scanBdlNumber(std::string_view s, float& value)
{
    value = 0.0f;
    float sign = 1.0f, scale = 1.0f;
    bool point = false, exponent = false;
    int expValue = 0, expSign = 1;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        sign = -1.0f;
        ++i;
    }
    for (; i < s.size(); ++i) {
        const char ch = s[i];
        if (ch >= '0' && ch <= '9') {
            const int d = ch - '0';
            if (exponent)
                expValue = expValue < 100000 ? expValue * 10 + d : expValue;
            else if (!point)
                value = value * 10.0f + static_cast<float>(d);
            else {
                scale = scale * 0.1f;
                value = value + static_cast<float>(d) * scale;
            }
        } else if (ch == '.' && !point && !exponent) {
            point = true;
        } else if ((ch == 'E' || ch == 'e') && !exponent && value != 0.0f) {
            exponent = true;
            if (i + 1 < s.size() && s[i + 1] == '-') {
                expSign = -1;
                ++i;
            } else if (i + 1 < s.size() && s[i + 1] == '+') {
                ++i;
            }
        } else {
            return false; // a blank or tab before the end fails too
        }
    }
    if (expValue != 0)
        value = sign * value * std::pow(10.0f, static_cast<float>(expSign * expValue));
    else
        value = sign * value;
    return true;
}

bool isDigit(char ch) { return static_cast<unsigned char>(ch - '0') <= 9; }

// The usual number (digits, a point, more digits) in two plain loops, with
// the same arithmetic in the same order as the full scan; false, with value
// as it was, for any other form.
[[gnu::always_inline]] inline bool readUsualNumber(std::string_view s, float& value)
{
    const char* p = s.data();
    const char* const end = p + s.size();
    float sign = 1.0f;
    if (p != end && *p == '-') {
        sign = -1.0f;
        ++p;
    }
    float v = 0.0f;
    for (; p != end && isDigit(*p); ++p)
        v = v * 10.0f + static_cast<float>(*p - '0');
    if (p != end && *p == '.') {
        float scale = 1.0f;
        for (++p; p != end && isDigit(*p); ++p) {
            scale = scale * 0.1f;
            v = v + static_cast<float>(*p - '0') * scale;
        }
    }
    if (p != end) [[unlikely]]
        return false;
    value = sign * v;
    return true;
}

// Number syntax of one run of characters: the usual form inline, any other
// form (and every failure) through the full scan.
[[gnu::always_inline]] inline bool readBdlNumber(std::string_view s, float& value)
{
    return readUsualNumber(s, value) || scanBdlNumber(s, value);
}

} // namespace

// Number syntax of one run of characters; the run ends at its end (the blank at LAST).
bool parseBdlNumber(std::string_view s, float& value) { return readBdlNumber(s, value); }

std::string tokenString(const ParsekContext& ctx) { return unpackTrimmed(ctx.reader.card.tokenWords); }

std::string tokuString(const ParsekContext& ctx) { return unpackTrimmed(ctx.reader.card.toku); }

bool tokuEquals(const ParsekContext& ctx, std::string_view word)
{
    const std::array<Word, 4> words = tokuPacked(word);
    return std::equal(words.begin(), words.end(), ctx.reader.card.toku.begin());
}

namespace {

// A token to cut: NAMEPACK takes its characters one a word, cuts them and
// says so. Rare, and kept out of the token loop.
[[gnu::noinline]] void cutToken(ParsekContext& ctx, std::string_view text, std::int32_t maximum, bool word)
{
    auto& c = ctx.reader.card;
    c.token.resize(text.size());
    std::transform(text.begin(), text.end(), c.token.begin(), charWord);
    c.tokenWords.fill(kBlankWord);
    NAMEPACK(ctx, c.tokenWords, c.tokLen, maximum);
    if (word)
        UPCASE(WordsIn(c.tokenWords.data(), kTokuWords), c.toku, kTokuWords);
    else
        std::copy_n(c.tokenWords.begin(), kTokuWords, c.toku.begin());
}

} // namespace

void GETTOKEN(ParsekContext& ctx)
{
    auto& c = ctx.reader.card;
    if (c.pushBack != 0) {
        c.pushBack = 0;
        c.endCmd = c.tokenWords[0] == kTerminatorWord;
        return;
    }
    ctx.macros.nextToken();
    const std::string_view text = ctx.macros.tokenText();
    const std::int32_t maximum = c.literal ? kLiteralMax : kWordMax;
    const bool word = ctx.macros.wordToken();
    // Where the token lies in the card, 16 bytes from its start are readable.
    const auto offset = reinterpret_cast<std::uintptr_t>(text.data()) - reinterpret_cast<std::uintptr_t>(c.kard.data());
    const bool shortInCard =
        std::endian::native == std::endian::little && text.size() <= 16 && offset <= c.kard.size() - 16;
    if (c.tokLen <= maximum && c.tokLen == static_cast<std::int32_t>(text.size()) && shortInCard) [[likely]]
        packShortToken(text.data(), text.size(), c.tokenWords, c.toku, word);
    else if (c.tokLen <= maximum && c.tokLen == static_cast<std::int32_t>(text.size()))
        packToken(text, c.tokenWords, c.toku, word);
    else
        cutToken(ctx, text, maximum, word);
    c.endCmd = c.tokenWords[0] == kTerminatorWord;
}

void TOKBACK(ParsekContext& ctx) { ctx.reader.card.pushBack += 1; }

namespace {

// The number in characters that are not the words' own bytes in order: the
// card's from TSTART to POS (a negative length), blanks past the words given,
// or any words on a big-endian machine.
[[gnu::noinline]] bool unpackedNumber(const CardBuffer& c, WordsIn characters, std::int32_t length, float& value)
{
    std::string run;
    if (length >= 0) {
        run.resize(static_cast<std::size_t>(length));
        // Four characters a word, the first in the low byte; blanks past the
        // words given.
        for (std::size_t i = 0; i < run.size(); ++i)
            run[i] = i / 4 < characters.size()
                ? static_cast<char>((static_cast<std::uint32_t>(characters[i / 4]) >> (8 * (i % 4))) & 0xFFu)
                : ' ';
    } else {
        for (std::int32_t k = c.tokenStart; k < c.pos; ++k)
            run.push_back(c.at(k));
    }
    return parseBdlNumber(run, value);
}

} // namespace

bool TOKNUM(ParsekContext& ctx, WordsIn characters, std::int32_t length, int report, float& value)
{
    auto& c = ctx.reader.card;
    if (length >= 0 && c.last + 3 + length > kCardColumns)
        KARDFULL(ctx);
    // The usual token (a number is read for most values of an input) is read
    // where it lies: in memory, words of four characters with the first in
    // the low byte are the characters in order.
    const bool inPlace = std::endian::native == std::endian::little && length >= 0 &&
        static_cast<std::size_t>(length) <= 4 * characters.size();
    if (inPlace) {
        const std::string_view text(reinterpret_cast<const char*>(characters.data()), static_cast<std::size_t>(length));
        if (readBdlNumber(text, value))
            return true;
    } else if (unpackedNumber(c, characters, length, value)) {
        return true;
    }
    if (report != 0) {
        const std::int32_t savedPos = c.pos;
        c.pos = c.tokenEnd > c.tokenStart ? c.tokenEnd : c.pos;
        MACERR(ctx, Msg1::BadNumberCharacter);
        c.pos = savedPos;
    }
    return false;
}

bool GETNUMBER(ParsekContext& ctx, float& value)
{
    value = 0.0f;
    GETTOKEN(ctx);
    if (ctx.reader.card.endCmd)
        return false;
    return TOKNUM(ctx, ctx.reader.card.tokenWords, ctx.reader.card.tokLen, 0, value);
}

void SKIPCMD(ParsekContext& ctx)
{
    if (ctx.reader.card.endCmd)
        return;
    DIAGMSG1(ctx, Msg1::SkipToTerminator);
    do
        GETTOKEN(ctx);
    while (!ctx.reader.card.endCmd);
}

} // namespace parsek
