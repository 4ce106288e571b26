// The tokenizer: words, delimiters, literals, numbers and comments of BDL
// input, read straight from the card buffer.
#pragma once

#include "control/ParsekContext.h"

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
// True when TOKU equals the word, compared on 16 characters.
bool tokuIs(const ParsekContext& ctx, std::string_view word);

} // namespace parsek
