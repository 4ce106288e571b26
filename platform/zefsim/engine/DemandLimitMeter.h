// A demand limit (LOAD-MANAGEMENT, METER-CONTROL MAX-DEMAND) on an electric
// sub-meter: the limit holds that meter's demand, not the building's.
//
// The meter's demand each hour is the chillers booked on it (or on a meter
// below it) plus the rest of what is on it: its own loads and those of the
// meters below it (EXTERIOR-POWER, INTERIOR-POWER on their schedules) and
// the refrigeration components whose ELEC-METER is one of them, before any
// METER-MULTIPLIER. As on the building's meter, the plant's pumps and
// heat-rejection fans are left out of the sum. The limit sheds only the
// chillers on the meter (CentralPlant::demandLimitChillers), each in
// proportion, and holds only its heat-pump chillers heating on their own;
// the other chillers run as without a limit and may take on what they can of
// the cooling shed. A meter with no chiller on it (or below it) has nothing
// to shed: the limit holds nothing, and the listing weighs the meter's
// demand as metered (its own loads, its machines and its sub-meters', with
// their multipliers) against it each hour the limit is active, naming the
// hours it passed.
#pragma once

#include <string>
#include <vector>

#include "HvacRun.h"
#include "PlantOnMeters.h"
#include "SubMeters.h"

namespace zefsim::engine {

// `meter`: the limit's ELEC-METER, its ordinal among the ELEC-METERs (the
// first meters of `tree`); `user` names the limit ("METER-CONTROL Peak").
// Fills model.demandLimitMeter when the meter is below the electric master
// (leaves it empty for the master, or with no ELEC-METER but one); adds a
// problem line naming what cannot be run. `dayKinds`: the 365 days' kinds.
void demandLimitOnSubMeter(HvacModel& model, const MeterTree& tree, const PlantMeters& plantMeters, int meter,
    const std::string& user, const std::vector<int>& dayKinds, std::vector<std::string>& problems,
    std::vector<std::string>& notes);

// The limits of one meter held together (LOAD-MANAGEMENT's and its
// METER-CONTROLs'), for demandLimitsOnMeters.
struct MeterDemandLimit
{
    int meter = 0; // its ordinal among the ELEC-METERs; 0 the building's
    DemandLimit limit;
    std::string user; // the first limit on it, for messages
};

// Limits on two or more meters: each one that has chillers to shed becomes
// one of the plant's meterLimits (the building's meter weighing every
// chiller, a sub-meter those on it and below it), ordered a meter before its
// parent, with its meter in model.meterLimitMeters; one with none is listed
// only (SubMeterLimit::unheld). Leaves model.plant.demandLimit empty, or
// holding the one limit left that sheds.
void demandLimitsOnMeters(HvacModel& model, const MeterTree& tree, const PlantMeters& plantMeters,
    std::vector<MeterDemandLimit> limits, const std::vector<int>& dayKinds, std::vector<std::string>& problems,
    std::vector<std::string>& notes);

// The rest of the sub-meter's electricity each hour, W: its own loads and
// the refrigeration components booked on it (`results.refrigeration` run).
std::vector<double> subMeterOtherElectric(const HvacModel& model, const HvacRunResults& results);
// The same for `limit`'s meter.
std::vector<double> subMeterOtherElectric(
    const HvacModel::SubMeterLimit& limit, const HvacModel& model, const HvacRunResults& results);

// The listing's lines of a limit that holds nothing (its meter has no
// chiller): whether its meter's demand passed it, and the first
// kUnheldHoursNamed hours it did, by date and clock hour. `meters`: the
// tree's years (bookMeters). Empty without such a limit.
inline constexpr std::size_t kUnheldHoursNamed = 24;
std::vector<std::string> unheldLimitLines(const HvacModel& model, const std::vector<MeterYear>& meters);

} // namespace zefsim::engine
