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
// Step timing on the log: flag 0 starts a step, any other value ends it.
void STEPTIME(ParsekContext& ctx, int flag, std::string_view stepName);
// Seconds since midnight, local time, to the hundredth.
double CLOCK();

} // namespace parsek
