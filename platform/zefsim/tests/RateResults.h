// Priced rates written as a run's economics report and key objects, and the
// key objects loaded, so a test reads the bills back as the results view does.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ResultFileWriter.h"
#include "Tallex.h"
#include "engine/EconomicsReports.h"

namespace zefsim::engine {

// Writes `priced` into `folder` as the run "run"; `base` the results' name.
inline void writeRateResults(
    const std::filesystem::path& folder, const std::vector<PricedRate>& priced, std::string& base)
{
    base = (folder / "run").string();
    ASSERT_TRUE(writeFileAtomically(base + ".erp", economicsReportFile(priced)));
    KeyObjectFileWriter nhk;
    addRateKeyObjects(nhk, priced);
    ASSERT_TRUE(nhk.write(base + ".NHK"));
    ASSERT_EQ(TLX_LoadNHKData(base.c_str()), 0);
}

} // namespace zefsim::engine
