// The command loop of an input section: one command after the other, each
// read by the reader its processing class names, then checked and defaulted.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

// Whether the command loop builds the simulation data file at the end of the
// input (the build flag: 0 builds, 1 does not).
enum class DataBuild { Run = 0, Skip = 1 };

// The import path entry: runs the loop.
void IMPORTRUN(ParsekContext& ctx, DataBuild build);
// Reads commands up to END (or the end of the input), or until the host's
// command callback (pointer block word 330) answers non-zero; the end-of-input
// checks run either way, then the schedule TYPE check and, with DataBuild::Run,
// the build of the simulation data file. IMPORT_BDL passes DataBuild::Skip: an
// import fills the component model, and the host asks the component server
// (mode 3) when it wants the simulation's files. The import-active word
// (ParsekContext::run.importActive) is set from the loop's start until its
// end-of-input work is done.
void IMPORTLOOP(ParsekContext& ctx, DataBuild build);

// The checks of a whole model before its data are built: every component
// that needs a parent has one, every name referenced was defined and, when
// it was, every schedule's day schedules have its TYPE.
void endOfInputChecks(ParsekContext& ctx);

} // namespace parsek
