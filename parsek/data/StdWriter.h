// The data-building step: the simulation data file (.STD) built from the
// read and defaulted components, written whole or not at all.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

// Builds the LOADS part, its closing separator, the SYSTEMS and PLANT parts
// and a second separator into a temporary file beside the file of stream 3,
// which replaces that file only when no abort-level diagnostic was counted
// and every record was written. Otherwise the file is removed, so that no
// file of an earlier run passes for this run's data; the listing says why.
// Stream 3 stays open on the new file (written after its end), or closed
// when there is none.
void STDBUILD(ParsekContext& ctx);

// The builder steps alone, on whatever stream 3 is open on.
void buildDataRecords(ParsekContext& ctx);

} // namespace parsek
