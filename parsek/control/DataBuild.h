// The data-building request of the component server: the simulation data
// file and the control file of a model that is already loaded.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

// Checks the whole model (parents, undefined names, schedule TYPEs), builds
// the simulation data file as READ_BDL's end of input does, writes the
// control file's unit table and a run-control record of one LOADS step, and
// closes every stream. Diagnostics carry line numbers from 2,000,000 on. A
// build with abort-level diagnostics leaves no simulation data file and a
// run-control record with no step, so that nothing asks for a simulation of
// data that were not built.
void DATABUILD(ParsekContext& ctx);

} // namespace parsek
