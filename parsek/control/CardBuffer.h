// The card buffer KARD and the positions on it that the card reader, the
// tokenizer, the macro preprocessor and the diagnostics share.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace parsek {

inline constexpr int kCardColumns = 4096;
inline constexpr char kTab = '\t';
// Written behind each operand of an #eval call; the tokenizer only tests for it.
inline constexpr char kArgMarker = '\x7f';

// KARD is 1-based: kard[1..kCardColumns]. The current card lies at
// cfirst..last; the cards of the macro levels that called it lie below it.
struct CardBuffer
{
    std::array<char, kCardColumns + 2> kard{};
    std::int32_t pos = 81; // scan position
    std::int32_t cfirst = 1; // column 1 of the current card
    std::int32_t last = 81; // the blank after the current card's text
    std::int32_t tokenStart = 1;
    std::int32_t tokenEnd = 0;
    std::int32_t tokLen = 0; // scanned length of the last token
    std::int32_t lineNo = 0;
    bool eofSeen = false;
    bool echoed = true; // nothing waits to be echoed
    bool forceEcho = false;

    // The last token's kind, set by the token scanner.
    bool delimTok = false;
    bool literal = false;

    // Macro-layer state read by the reader, the echo and the diagnostics.
    std::int32_t inMacro = 0; // definition whose text is read; 0 for a file
    std::int32_t macroLevel = 0;
    std::int32_t ifLevel = 0;
    bool macLine = false; // the card is a preprocessor command line
    std::int32_t inDef = 0; // definition being stored; 0 when none
    bool skipping = false;
    std::int32_t setRet = 0; // -1 a condition token is wanted, +1 a ##SET1 value

    // The card reader's record when it is not taken straight from the
    // stream's read-ahead block; kept so that its storage serves the next.
    std::string lineRead;

    char at(std::int32_t p) const { return p >= 1 && p <= kCardColumns ? kard[static_cast<std::size_t>(p)] : ' '; }

    // Puts one record at cfirst as a card of Width columns (blank-filled,
    // NULs as blanks) and sets last after its last character other than a
    // blank or tab (cfirst + 1 for a blank card). The caller checks the room.
    template <std::int32_t Width> void placeCard(std::string_view record)
    {
        const auto size = static_cast<std::int32_t>(std::min<std::size_t>(record.size(), Width));
        char* const card = kard.data() + cfirst;
        // The whole card blank first, a fixed count of stores, then the
        // record over it: blanking only what the record leaves is a call.
        std::fill_n(card, Width, ' ');
        std::copy_n(record.data(), size, card);
        if (std::memchr(card, '\0', static_cast<std::size_t>(size))) // rare: looked for first
            std::replace(card, card + size, '\0', ' ');
        // Only the record's own characters can end the text: the rest is blank.
        std::int32_t p = cfirst + size - 1;
        while (p >= cfirst && (kard[static_cast<std::size_t>(p)] == ' ' || kard[static_cast<std::size_t>(p)] == kTab))
            --p;
        last = p >= cfirst ? p + 1 : cfirst + 1;
        kard[static_cast<std::size_t>(last)] = ' ';
        kard[static_cast<std::size_t>(last + 1)] = ' ';
    }

    // The first position at or after p that is not a blank or tab (last when none).
    std::int32_t nonBlankFrom(std::int32_t p) const
    {
        if (p >= 1 && last <= kCardColumns + 1) {
            // Within the columns: straight from the buffer.
            while (p < last && (kard[static_cast<std::size_t>(p)] == ' ' || kard[static_cast<std::size_t>(p)] == kTab))
                ++p;
            return p;
        }
        while (p < last && (at(p) == ' ' || at(p) == kTab))
            ++p;
        return p;
    }
};

} // namespace parsek
