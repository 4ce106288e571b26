// The readers of the three schedule commands, whose input is positional:
// DAY-SCHEDULE (hour groups and value groups), WEEK-SCHEDULE (day groups and
// DAY-SCHEDULEs) and SCHEDULE (THRU dates and WEEK-SCHEDULEs). A
// WEEK-SCHEDULE may define its DAY-SCHEDULEs inline and a SCHEDULE its
// WEEK-SCHEDULEs; inline components get generated names and inherit the
// enclosing TYPE. Each reader builds its component's block itself.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

// Most THRU ranges of one SCHEDULE.
inline constexpr std::int32_t kMaxThruRanges = 52;

// named 1: the command loop made the component (in); named 0: an inline
// definition, the component is made here and its symbol returned in
// `component`. `lastType` is the TYPE read or inherited most recently (0:
// none); the command loop starts every command with 0.
void DAYSCHRD(ParsekContext& ctx, std::int32_t& component, int named, std::int32_t& lastType);
void WEEKSCHRD(ParsekContext& ctx, std::int32_t& component, int named, std::int32_t& lastType);
// Always named; kind is the command (SCHEDULE or a command routed to it).
void SCHEDRD(ParsekContext& ctx, std::int32_t component, std::int32_t kind);

// The command loop's entries of the named readers.
void namedWeekSchedule(ParsekContext& ctx, std::int32_t component, std::int32_t kind);
void namedDaySchedule(ParsekContext& ctx, std::int32_t component, std::int32_t kind);

} // namespace parsek
