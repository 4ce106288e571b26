// Compiles the parsed BDL language definition into the keyword table file
// images (English and metric) and the generated constants header.
#pragma once

#include "platform/bdlkeyfile/KeyTableFile.h"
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

// The English-to-metric conversions of the keyword tables, as the processor
// applies them when it loads a file of the other unit system.
float unitConvert(int unitClass, float factor, float value); // one value
float roundConvert(int unitClass, float factor, float value); // a limit, two significant figures

} // namespace bdlkeyc
