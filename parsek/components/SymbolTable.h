// The symbol table and component rows that the command-head reader fills:
// name lookup, definition, new components and bounded counters.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

inline constexpr std::int32_t kNameWords = 8;

// 1 when a(1..n) equals b(1..n) word for word.
int WORDSEQ(WordsIn a, WordsIn b, int n);
// The symbol holding the 32-character name; 0 when none.
std::int32_t SYMFIND(const ParsekContext& ctx, WordsIn name);
// Enters or completes a name's definition; returns its symbol.
std::int32_t SYMDEF(ParsekContext& ctx, WordsIn name, std::int32_t kindCode);
// A new component of a kind; 0 when the kind takes none.
std::int32_t NEWCOMP(ParsekContext& ctx, std::int32_t kind, std::int32_t symbol);
// Raises a count towards its maximum; at the maximum MSG2 23 and it stays.
void CNTBUMP(ParsekContext& ctx, std::int32_t& count, std::int32_t maximum);
// The first command kind whose row word p equals q; 0 when none.
std::int32_t CMDFIND(const ParsekContext& ctx, int p, std::int32_t q);
// The command name of a kind code (blank when no command has it).
std::array<Word, 4> KINDNAME(const ParsekContext& ctx, std::int32_t kindCode);

// A command row's word, writable (1-based word numbers).
std::int32_t& commandRowWord(ParsekContext& ctx, int kind, int word);

} // namespace parsek
