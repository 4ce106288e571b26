// The type modules of SYSTEM and ZONE, and of the report commands
// (CMPBUILD: the report-request flags of LOADS-, SYSTEMS-, PLANT- and
// ECONOMICS-REPORT).
#pragma once

#include "control/ComponentReaders.h"
#include "control/ParsekContext.h"

namespace parsek {

// SYSTEM, after defaulting: in check mode the value-array dump when report
// word 35 asks for it.
void SYSTEMMOD(ParsekContext& ctx, std::int32_t component, std::int32_t kind, TypeMode mode);

// ZONE, after defaulting: a space that an earlier zone already serves is
// refused (MSG2 154) and the zone's space value is unset.
void ZONEMOD(ParsekContext& ctx, std::int32_t component, std::int32_t kind, TypeMode mode);

// A report command's flags: the report numbers its lists name become flags
// in the words behind its value arrays and in the report-request table.
void CMPBUILD(ParsekContext& ctx, std::int32_t component, std::int32_t kind, TypeMode mode);

} // namespace parsek
