#include "HvacReports.h"

#include "ResultFileWriter.h"
#include "SystemReports.h"

namespace zefsim::engine {

void addHvacResultFiles(ResultFileSet& files, const std::string& base, const HvacModel& model,
    const HvacRunResults& results, const Pricing& pricing, KeyObjectFileWriter& keys, int year)
{
    ReportFileWriter srp(kEngineVersion);
    addSystemReports(srp, model, results);
    addEnergyReports(srp, results.meters);
    files.add(base + ".srp", srp.bytes());
    files.add(base + ".sin", metersHourlyFile(results.meters, year));
    files.add(base + ".erp", economicsReportFile(pricing.priced));
    addSystemKeyObjects(keys, model);
    addRateKeyObjects(keys, pricing.priced);
}

} // namespace zefsim::engine
