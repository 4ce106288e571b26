// The result files of the systems, plant and economics part of a run, added
// to the run's set of files (written whole or not at all):
//   <base>.srp: the system summaries, the building energy reports and the
//   plant reports (source energy, peak cooling, loops, chillers, boilers,
//   pumps and towers);
//   <base>.sin: the hourly electric and fuel meters;
//   <base>.erp: the utility bills of the rates that could be priced;
// and the systems and rates as key objects of the run's key-object file.
#pragma once

#include <string>

#include "EconomicsReports.h"
#include "HvacRun.h"
#include "LoadsReports.h"

namespace zefsim::engine {

// `floorArea` (m2, the building's) gives the source energy its intensity.
void addHvacResultFiles(ResultFileSet& files, const std::string& base, const HvacModel& model,
    const HvacRunResults& results, const Pricing& pricing, zefsim::KeyObjectFileWriter& keys, int year,
    double floorArea = 0);

} // namespace zefsim::engine
