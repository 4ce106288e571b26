/*
 * Builds each report file in a local writer and hands its bytes to the caller's file set, while
 * key objects go straight into the caller's own writer.
 */
#include "HvacReports.h"

#include "PlantReports.h"
#include "ResultFileWriter.h"
#include "SystemReports.h"

namespace zefsim::engine {

void addHvacResultFiles(ResultFileSet& files, const std::string& base, const HvacModel& model,
    const HvacRunResults& results, const Pricing& pricing, KeyObjectFileWriter& keys, int year, double floorArea)
{
    ReportFileWriter srp(kEngineVersion);
    addSystemReports(srp, model, results);
    addEnergyReports(srp, results.meters);
    addPlantReports(srp, model, results, floorArea);
    // Bytes are taken after the last add, so a new system or plant report belongs above here.
    files.add(base + ".srp", srp.bytes());
    files.add(base + ".sin", metersHourlyFile(results.meters, year));
    ReportFileWriter erp(kEngineVersion);
    addEconomicsReports(erp, pricing.priced);
    // Without a life-cycle result the .erp file is still added, holding the bills alone.
    if (pricing.lifeCycle)
        addLifeCycleReport(erp, *pricing.lifeCycle);
    files.add(base + ".erp", erp.bytes());
    addSystemKeyObjects(keys, model);
    addPlantKeyObjects(keys, model);
    // Same condition as the life-cycle report, so the two appear together.
    if (pricing.lifeCycle)
        addComponentCostKeyObjects(keys, *pricing.lifeCycle);
    addRateKeyObjects(keys, pricing.priced);
}

} // namespace zefsim::engine
