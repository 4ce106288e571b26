// The presets of the data builders' tables, and the report of a step that
// was passed over: it is written to the listing (or, with no listing open,
// to the host's log), and the run then asks for no simulation. Every step of
// the reading road is built; the loads data builder still reports a line of
// its section table that holds no builder (only tests empty one).
#pragma once

#include "control/ParsekContext.h"

#include <string_view>

namespace parsek {

// Reports that a step was passed over because it is not built.
void notBuilt(ParsekContext& ctx, std::string_view routine);

// Component checks' start-up: the data builders' tables.
void SYSPRESET(ParsekContext& ctx);
void PLTPRESET(ParsekContext& ctx);
void ECOPRESET(ParsekContext& ctx);

} // namespace parsek
