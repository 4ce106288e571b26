// The air-side system summary of the systems report file (".srp"): report
// 2201, one instance per system (key type 2010, the title names the system),
// table 1 one record whose word n is result 2201000 + n:
//   1 SYSTEM TYPE code, 2 zones served, 3 floor area served (m2),
//   4 unmet hours, 5 outside-air ratio (design minimum outside air / supply),
//   6 cooling capacity (kW), 7 annual cooling coil load (kWh),
//   8 heating capacity (kW, negative: heating), 9 cooling electric input
//   ratio, 10 heating electric input ratio (electric heat only, else 0),
//   11 heat-pump supplementary heat (kW),
//   12 supply flow (m3/s), 13 annual fan energy (kWh), 14 supply fan power
//   (kW), 15 fan temperature rise (K), 16 fan static pressure (Pa),
//   17 fan total efficiency, 18 fan motor efficiency,
//   19 sizing option (1 coincident, 0 non-coincident), 20 and 21 the cooling
//   and heating peaks the system was sized from (kW), 22 and 23 the sums of
//   its zones' own cooling and heating peaks (kW), 24 SIZING-RATIO,
//   25 COOL-SIZING-RATI, 26 HEAT-SIZING-RATI (words 19-26 are 0 for a system
//   the model gives no sizing for).
// Words past 26 are not written. Table 3: one record a month (January
// first), words 1 the mean humidity ratio (kg/kg), 2 the mean and 3 the
// highest relative humidity (%) of the system's zone air as its coils leave
// it (a single-zone unit's zone, a VAV or reheat system's return air, a
// zonal system's first zone), over the hours its air moved.
#pragma once

#include "HvacRun.h"

#include "ResultFileWriterFwd.h"

namespace zefsim::engine {

inline constexpr int kSystemSummaryReport = 2201;
inline constexpr int kSystemKeyType = 2010;

void addSystemReports(zefsim::ReportFileWriter& writer, const HvacModel& model, const HvacRunResults& results);
// The systems as key objects of the run's key-object file.
void addSystemKeyObjects(zefsim::KeyObjectFileWriter& writer, const HvacModel& model);

} // namespace zefsim::engine
