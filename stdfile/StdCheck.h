// Consistency checks of a decoded simulation data file: counts against the
// headers, record lengths against the layouts, base pointers against the
// running sums of the section lengths, and values against their ranges.
#pragma once

#include "stdfile/StdFile.h"

#include <vector>

namespace stdfile {

// The decoder's structural findings followed by the consistency findings;
// empty for a sound file.
std::vector<Finding> checkStdFile(const StdFile& file);

} // namespace stdfile
