// The systems set-up that runs once the keyword tables are loaded: the
// report-variable pairs of the systems side, the block sizes of the systems
// data, the value lengths and value positions of the keywords the systems
// builder reads by number, the reset marks, and the check that every plant
// block and economics block can hold its command's values.
#pragma once

#include "control/ParsekContext.h"

#include <string>
#include <vector>

namespace parsek {

// The systems set-up. The keyword numbers are turned into value positions
// once per processor: a second call recomputes the lengths and clears the
// marks but converts nothing again.
void SYSINIT(ParsekContext& ctx);

// Marks DAY-SCHEDULE ordinal n as defined by the reset-schedule command;
// false (after MSG2 23) when n lies beyond the table.
bool markResetSchedule(ParsekContext& ctx, std::int32_t ordinal);
bool isResetSchedule(ParsekContext& ctx, std::int32_t ordinal);

// The faults of the loaded keyword tables for the plant and economics
// blocks: each a command and what is wrong with it.
std::vector<std::pair<std::int32_t, std::string>> blockLengthFaults(ParsekContext& ctx);

// Refuses, with MSG2 26 naming the command, every plant command (or
// economics command) that has components and whose block the keyword
// tables made too short; false when one was refused.
bool blocksHoldTheirValues(ParsekContext& ctx, bool economics);

} // namespace parsek
