// A WLHP CIRCULATION-LOOP of the simulation data file as a floating loop
// (WaterLoops.h): its band, its limits and its cooler's and boiler's hours.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "WaterLoops.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {

// The loop's band when it gives its cooler (COOLING-SCHEDULE) or its boiler
// (HEATING-SCHEDULE) hours of their own; null when it gives neither (the
// loop then runs at its fixed temperatures) or when its data are wrong (a
// problem line names the loop and keyword). The band: DESIGN-HEAT-T (60 F)
// to DESIGN-COOL-T (90 F); the units' limits MIN-RESET-T (45 F) and
// MAX-RESET-T (110 F). Its mass and pump hours are the caller's to set.
std::shared_ptr<WaterLoopBand> waterLoopBandFromStd(const stdfile::StdFile& file, const stdfile::WordView& loop,
    const std::vector<int>& dayKinds, std::vector<std::string>& problems);

// The water a loop holds per W of its units' rated cooling: 3 US gallons a
// ton, the least loop volume commonly asked for steady compressor control.
inline constexpr double kLoopWaterPerWatt = 3.0 * 3.785411784 / 3516.853; // kg/W

} // namespace zefsim::engine
