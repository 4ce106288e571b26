// The schedule tables of the loads program: 24 hourly values per
// DAY-SCHEDULE, then per SCHEDULE a 13-word header and a 12-word record per
// THRU range whose day types point at DAY-SCHEDULE blocks (Sunday first).
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

struct ScheduleCounts
{
    std::int32_t NVECT = 0; // DAY-SCHEDULEs
    std::int32_t LDAY = 1; // words of the day data
    std::int32_t NSCHED = 0; // SCHEDULEs
    std::int32_t LSCH = 1; // words of the schedule data
};

// Writes the four schedule records to the simulation data file (count and
// data of the day data, count and data of the schedule data). Writes nothing
// and returns the presets once an abort-level diagnostic has been counted.
ScheduleCounts SCHDATA(ParsekContext& ctx);

// The two data records (day data, schedule data) as SCHDATA writes them.
struct ScheduleTables
{
    ScheduleCounts counts;
    std::vector<Word> days;
    std::vector<Word> schedules;
};
ScheduleTables scheduleTables(ParsekContext& ctx);

} // namespace parsek
