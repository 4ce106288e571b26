// The main routine: the run's start (banner, unit table) and the loop over
// control commands from the first card to the run-control record.
#pragma once

#include "control/ParsekContext.h"

#include <string_view>

namespace parsek {

// 0: the initial call of the set-up; 1: the reading call of READ_BDL.
void BDLMAIN(ParsekContext& ctx, int argument);
// Applies the POST-PROCESSOR switch to the report-request words.
void RPTLIST(ParsekContext& ctx);
// The two marks of a timed step.
enum class StepMark { Start = 0, End = 1 };
// Step timing on the log: Start writes the step's starting line, End its
// finishing line with the memory high-water mark and the clock time.
void STEPTIME(ParsekContext& ctx, StepMark mark, std::string_view stepName);
// Seconds since midnight, local time, to the hundredth.
double CLOCK();
// The date and time of the page headers, taken now.
void stampHeaderDate(ParsekContext& ctx);
// Control file record 1 (the unit table) with the unit names in the order of
// the keyword table file, whichever units the input uses.
void writeUnitTableInFileOrder(ParsekContext& ctx);

} // namespace parsek
