// Compiles the parsed BDL language definition into the keyword table file
// images (English and metric) and the generated constants header.
#pragma once

#include "bdlfile/KeyTableFile.h"
#include "bdlfile/Units.h"
#include "tools/bdlkeyc/BdlSource.h"

#include <string>

namespace bdlkeyc {

struct Compiled
{
    bdlkey::KeyTableImage english;
    bdlkey::KeyTableImage metric;
    std::string header;
};

// Throws SourceError naming the place in the source that breaks a rule.
Compiled compile(const Source& source);

} // namespace bdlkeyc
