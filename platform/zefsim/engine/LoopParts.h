// A heat-pump system whose zones put its units on several WLHP loops
// (ZonalSystem::loopParts): each loop's units run as a system of their own
// on that loop, with the loop's own water (its fixed temperatures, its band
// floating between its cooler's and boiler's hours, or its ground field),
// its own cooler, dry coolers, boiler, pump and process loads, exactly as a
// system whose units are all on one loop; the system's results are their
// sum, and keep each loop's (SystemResults::loopParts).
#pragma once

#include <cstddef>
#include <vector>

#include "Hvac.h"
#include "Loads.h"

namespace zefsim::engine {

// The system as it is on loop `part` (0: its own, k: loopParts[k - 1]):
// that loop's fields in place of its own, no units and no further loops.
ZonalSystem loopPartShell(const ZonalSystem& system, std::size_t part);

// One system a loop (as loopPartShell), each with the units on that loop
// in their order (a loop none is on: none) and, with `loads`, the whole
// system's night-cycle asks.
std::vector<ZonalSystem> loopPartSystems(const ZonalSystem& system, const LoadsResults* loads);

// The system's results from its loops' (as loopPartSystems; a loop with no
// units: empty results): their sums, each unit's series in the system's
// unit order, each loop's net heat (loopPartHeat) and results (loopParts).
// A loop whose results lack its units' series (not run again since the
// system's results `before` were joined) takes them from `before`.
SystemResults joinLoopParts(
    const ZonalSystem& system, std::vector<SystemResults> parts, SystemResults* before = nullptr);

// The loop each unit is on (0: the system's own; as ZonalSystem::unitLoopPart).
std::size_t unitLoopPart(const ZonalSystem& system, std::size_t unit);

} // namespace zefsim::engine
