// The reader of RESET-SCHEDULE: a day schedule of outside-air and supply-air
// reset limits, read with a keyword table of its own and stored as a
// DAY-SCHEDULE component, so that every user of day schedules sees it as one.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

// Reads the rest of the command (after the command word and name) for the
// DAY-SCHEDULE component the command loop has just made; kind is the
// DAY-SCHEDULE kind. Values: TYPE (1), OUTSIDE-HI (2), OUTSIDE-LO (3),
// SUPPLY-HI (4), SUPPLY-LO (5); SUPPLY-HI-TEMP and SUPPLY-HI-RATIO land in
// word 4, SUPPLY-LO-TEMP and SUPPLY-LO-RATIO in word 5 (a RATIO wins over a
// TEMP of the same limit). With metric input a TEMP alias marks word 26 of
// the values in force "KVRT" (supply temperatures in degrees Celsius);
// otherwise word 26 holds 1.0. Words 6-25 end as 0.0 and word 27 as 0.0.
void CMD74RD(ParsekContext& ctx, std::int32_t component, std::int32_t kind);

} // namespace parsek
