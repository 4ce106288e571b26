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
// the cooling shed. A meter with no chiller to shed fails the run naming it.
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
    const std::string& user, const std::vector<int>& dayKinds, std::vector<std::string>& problems);

// The rest of the sub-meter's electricity each hour, W: its own loads and
// the refrigeration components booked on it (`results.refrigeration` run).
std::vector<double> subMeterOtherElectric(const HvacModel& model, const HvacRunResults& results);

} // namespace zefsim::engine
