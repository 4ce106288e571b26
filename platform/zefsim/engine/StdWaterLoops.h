// A WLHP CIRCULATION-LOOP of the simulation data file as a floating loop
// (WaterLoops.h): its band, its limits and its cooler's and boiler's hours.
#pragma once

#include <memory>
#include <optional>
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
// `everyHour`: the band even when the loop gives neither schedule (its
// cooler and boiler then on in every hour).
std::shared_ptr<WaterLoopBand> waterLoopBandFromStd(const stdfile::StdFile& file, const stdfile::WordView& loop,
    const std::vector<int>& dayKinds, std::vector<std::string>& problems, bool everyHour = false);

// A HEAT-REJECTION unit cooling a WLHP loop (its CW-LOOP, by ordinal). The
// units on one loop share its rejected heat by their CAPACITY (equally when
// any of them leaves it to the engine), each drawing at its own
// ELEC-INPUT-RATIO (0.011 when not given).
struct WaterLoopCooler
{
    std::string unit;
    int loop = 0;
    double share = 1; // of the loop's rejected heat
    double eir = 0.011; // W of fan a W rejected
};
std::vector<WaterLoopCooler> waterLoopCoolers(const stdfile::StdFile& file);

// The loop's fan power a W its units reject (their shares' ratios summed);
// none when no unit cools it.
std::optional<double> waterLoopCoolerEir(const std::vector<WaterLoopCooler>& coolers, int loop);

// The water a loop holds per W of its units' rated cooling: 3 US gallons a
// ton, the least loop volume commonly asked for steady compressor control.
inline constexpr double kLoopWaterPerWatt = 3.0 * 3.785411784 / 3516.853; // kg/W

} // namespace zefsim::engine
