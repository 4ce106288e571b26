// The parent meter of each ELEC-METER and FUEL-METER: the meter its own
// ELEC-METER (FUEL-METER) keyword names, or, without that keyword, the meter
// it stands under in the component tree. The simulation data carry it as the
// parent's ordinal among the meters of the same command.
#pragma once

#include "control/ParsekContext.h"

#include <cstdint>
#include <vector>

namespace parsek {

// The parent ordinal (1..n) of each of the n meters of `kind` (ELEC_METER or
// FUEL_METER), 0 for a meter without a parent. A meter whose parent is a
// meter of the other kind, or whose chain of parents comes back to it, is an
// error naming the meter (its entry is then 0).
std::vector<std::int32_t> meterParents(ParsekContext& ctx, std::int32_t kind);

} // namespace parsek
