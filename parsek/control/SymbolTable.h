// The symbol table and component rows that the command-head reader fills:
// name lookup, definition, new components and bounded counters.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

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
// A word of the command row, e.g. &CommandRec::kindCode.
using CommandField = const Word& (CommandRec::*)() const;
// The first command kind whose row word `field` equals q; 0 when none.
std::int32_t CMDFIND(const ParsekContext& ctx, CommandField field, std::int32_t q);
// The command name of a kind code (blank when no command has it).
std::array<Word, 4> KINDNAME(const ParsekContext& ctx, std::int32_t kindCode);

// Enters a forward reference to a name not yet defined; returns its symbol.
std::int32_t SYMFWD(ParsekContext& ctx, WordsIn name, std::int32_t kindCode, std::int32_t codes);
// As SYMFIND, but the symbol's kind code must equal the kind too.
std::int32_t SYMFINDK(const ParsekContext& ctx, WordsIn name, std::int32_t kindCode);
// MSG1 19 when the name read for the command is blank.
void NEEDNAME(ParsekContext& ctx, WordsIn name);
// Presets a new component's arrays at base V: statuses 0, given values the
// first marker, and for a kind above 0 the effective values the third marker
// and the extra words 0.
void VALINIT(ParsekContext& ctx, std::int32_t kind, std::int32_t base, std::int32_t length);
// How SETPARENT records a parent: a proposed parent is stored negative
// (tentative) and only where none is recorded yet; a confirmed one replaces
// a tentative one.
enum class ParentClaim { Propose = 0, Confirm = 1 };
// Records the parent of a component.
void SETPARENT(ParsekContext& ctx, std::int32_t component, std::int32_t parentKind, ParentClaim claim);
// The block position of the component a symbol names; 0 for symbol 0.
std::int32_t SYMCOMP(ParsekContext& ctx, std::int32_t kind, std::int32_t symbol);
// The status class of one value (see the status codes) and its value from
// the array at the offset (L for the given values, 2L for the effective ones).
std::int32_t VALSTAT(ParsekContext& ctx, std::int32_t component, std::int32_t header, std::int32_t position,
    std::int32_t offset, Word& value);
// Writes values as one unformatted record, markers 1-3 as 0.
[[nodiscard]] bool WRTVALUES(ParsekContext& ctx, int stream, WordsIn values);
// MSG2 183 for a record of the simulation data the file refused. It is an
// error of the run, not of the component read last: the message names no
// command, and the command being read is kept.
void RECORDNOTWRITTEN(ParsekContext& ctx);

} // namespace parsek
