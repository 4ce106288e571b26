// FUNCTION blocks in the input: read with the processor's reader, compiled
// by the FUNCTION compiler and written to the simulation data file. The
// functions always stand at the file's end, after the ECONOMICS part: a
// function compiled after the data were built is appended to the open file,
// and every later data-building step, which writes the file anew, writes all
// the run's functions again after its data (writeCompiledFunctions).
#pragma once

#include "control/ParsekContext.h"

#include <string_view>

namespace parsek {

// The main routine met the word FUNCTION: compiles blocks while the word
// after an END-FUNCTION is FUNCTION; any other word is left for the main
// routine.
void FUNCTIONBLOCK(ParsekContext& ctx);
// The level number (1-7) of a level name or short name; 0 when none.
std::int32_t functionLevel(std::string_view name);
// Writes the compiled functions of the run (two records each) to the
// simulation data file; answers false when a record could not be written.
bool writeCompiledFunctions(ParsekContext& ctx);

} // namespace parsek
