// Routines of the processor that this build calls but does not have yet:
// the macro layer, the data builders' tables and the user defaults file (the
// expression engine's entry points are in expr/Engine.h). Each one writes to the listing
// (or, with no listing open, to the host's log) that it is not built, and
// does none of its work.
#pragma once

#include "control/ParsekContext.h"

#include <string_view>

namespace parsek {

// Reports that a routine is not built yet.
void notBuilt(ParsekContext& ctx, std::string_view routine);

// Macro storage usage line on a stream.
void MACUSAGE(ParsekContext& ctx, int stream);
// Macro layer: traceback after a diagnostic raised inside macro text.
void MACTRACE(ParsekContext& ctx);
// Component checks' start-up: the data builders' tables.
void SYSPRESET(ParsekContext& ctx);
void PLTPRESET(ParsekContext& ctx);
void ECOPRESET(ParsekContext& ctx);
// User custom defaults file.
void DFTFILE(ParsekContext& ctx);
// The library listing of DIAGNOSTIC LIBRARY-CONTENTS.
void LIBCONTENTS(ParsekContext& ctx);

} // namespace parsek
