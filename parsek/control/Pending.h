// Routines of the processor that this build calls but does not have yet:
// the macro layer, the data builders' tables (the
// expression engine's entry points are in expr/Engine.h). Each one writes to the listing
// (or, with no listing open, to the host's log) that it is not built, and
// does none of its work.
#pragma once

#include "control/ParsekContext.h"

#include <string_view>

namespace parsek {

// Reports that a routine is not built yet.
void notBuilt(ParsekContext& ctx, std::string_view routine);

// Component checks' start-up: the data builders' tables.
void SYSPRESET(ParsekContext& ctx);
void PLTPRESET(ParsekContext& ctx);
void ECOPRESET(ParsekContext& ctx);
// The library listing of DIAGNOSTIC LIBRARY-CONTENTS.
void LIBCONTENTS(ParsekContext& ctx);

} // namespace parsek
