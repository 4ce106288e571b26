// Work-array storage control and the helpers that reach the host.
#pragma once

#include "control/ParsekContext.h"

#include <string_view>

namespace parsek {

// Capacity check for n words about to be placed at next-free + 1. On
// overflow: MSG2 159 and the fatal stop; nothing is written.
void STORECHK(ParsekContext& ctx, std::int32_t n);
// STORECHK(n), then appends source(1..n) at next-free + 1 (the words past a
// shorter source 0); returns n.
std::int32_t STOREPUT(ParsekContext& ctx, WordsIn source, std::int32_t n);

// Packs the current token into a blank-padded name of m/4 words (m: 32 for a
// user name, 16 for a macro name, 80 for a literal); MSG2 179 when it is longer.
void NAMEPACK(ParsekContext& ctx, WordsOut destination, std::int32_t length, std::int32_t maximum);

// Empties the tables for a new input and reserves words in the work array.
void RUNRESET(ParsekContext& ctx, std::int32_t reserve);

int CALLHOST1(int (*function)(int), int argument);
int CALLHOST4(int (*function)(int, int, int, int), int a, int b, int c, int d);
int MSGBOX(ParsekContext& ctx, std::string_view text, std::string_view caption, unsigned style);

} // namespace parsek
