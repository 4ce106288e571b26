// The engine's building from the processor's simulation data file (.STD),
// decoded by the file's one reader (tools/stdcheck). The file holds values
// in the processor's internal English units; the building is SI.
//
// Whatever the file lacks that a run needs, and whatever it holds that the
// engine does not simulate, becomes a problem line naming it: a run with
// problems is not simulated (no value is silently taken as zero).
#pragma once

#include <string>
#include <vector>

#include "Building.h"
#include "tools/stdcheck/StdFile.h"

namespace zefsim::engine {

struct StdTranslation
{
    Building building;
    std::vector<std::string> problems; // each a listing line; any one stops the run
    std::vector<std::string> notes; // data read but not used by this engine's method
    bool ok() const { return problems.empty(); }
};

StdTranslation buildingFromStd(const stdfile::StdFile& file);

} // namespace zefsim::engine
