// The tokenizer: words, delimiters, literals, numbers and comments of BDL
// input, read straight from the card buffer.
#pragma once

#include "control/ParsekContext.h"

#include <algorithm>
#include <array>
#include <string>

namespace parsek {

// Reads the next token into the token state.
void GETTOKEN(ParsekContext& ctx);
// The next GETTOKEN returns the current token again.
void TOKBACK(ParsekContext& ctx);
// Converts characters to a number: true with value set, false when they are
// none. A negative length scans the card from TSTART to POS in place.
bool TOKNUM(ParsekContext& ctx, WordsIn characters, std::int32_t length, int report, float& value);
// Number syntax of one run of characters (no blanks inside): true with the
// value set; on failure the value accumulated so far.
bool parseBdlNumber(std::string_view s, float& value);
// The next token as a number (false at the terminator or when it is none).
bool GETNUMBER(ParsekContext& ctx, float& value);
// Error recovery to the end of the command.
void SKIPCMD(ParsekContext& ctx);

// The current token's text (TOKEN, trailing blanks dropped) and TOKU's.
std::string tokenString(const ParsekContext& ctx);
std::string tokuString(const ParsekContext& ctx);
// A word's first 16 characters, blank-filled, packed as TOKU holds them (the
// first character in the low byte).
constexpr std::array<Word, 4> tokuPacked(std::string_view word)
{
    std::array<Word, 4> words{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::uint32_t w = 0;
        for (std::size_t k = 4; k-- > 0;) {
            const std::size_t at = 4 * i + k;
            w = (w << 8) | (at < word.size() ? static_cast<unsigned char>(word[at]) : static_cast<unsigned char>(' '));
        }
        words[i] = static_cast<Word>(w);
    }
    return words;
}

// A word written in the code, packed when the caller is compiled rather than
// on every token it is compared with.
struct TokuText
{
    consteval TokuText(const char* text) : words(tokuPacked(text)) { }
    std::array<Word, 4> words;
};

// True when TOKU equals the word, compared on 16 characters.
inline bool tokuIs(const ParsekContext& ctx, const TokuText& word)
{
    return std::equal(word.words.begin(), word.words.end(), ctx.reader.card.toku.begin());
}
// The same for a word known only when it runs.
bool tokuEquals(const ParsekContext& ctx, std::string_view word);

} // namespace parsek
