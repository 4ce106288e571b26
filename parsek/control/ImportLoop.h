// The command loop of an input section: one command after the other, each
// read by the reader its processing class names, then checked and defaulted.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

// The import path entry: runs the loop.
void IMPORTRUN(ParsekContext& ctx, int buildFlag);
// Reads commands up to END (or the end of the input), checks the schedule
// types and, with build flag 0, builds the simulation data file.
void IMPORTLOOP(ParsekContext& ctx, int buildFlag);

} // namespace parsek
