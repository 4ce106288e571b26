// The reports of the processor besides diagnostics and the card echo: the
// word-array dump, the command and keyword list and the table dumps.
#pragma once

#include "control/ParsekContext.h"

#include <string>
#include <string_view>

namespace parsek {

// One word as the array dump shows it, in 10 columns: text between double
// quotes, an integer, or a real in fixed or exponent form.
std::string dumpWord(Word w);
// Dumps n words of an array under a 20-character title (positions from 1).
void ARRDUMP(ParsekContext& ctx, std::string_view title, WordsIn words, std::int32_t n);
// Reads a command-and-keyword-list command (FOR name | ALL) and prints it.
void KEYLIST(ParsekContext& ctx);
// Reads the options of a table-dump command and prints each table asked for.
void TABDUMP(ParsekContext& ctx);

// The command the current token names by its name (16 characters) or
// abbreviation (8); 0 when none.
std::int32_t commandNamed(const ParsekContext& ctx);
// Every further word up to the terminator is an unknown option.
void unknownOptions(ParsekContext& ctx);

} // namespace parsek
