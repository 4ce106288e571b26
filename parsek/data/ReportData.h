// Report data of the loads program: the report blocks (a set of hourly
// variables of one kind of item) and the hourly reports (report blocks
// printed together), and the type module that checks a report block against
// the report-variable limits.
#pragma once

#include "control/ComponentReaders.h"
#include "control/HeaderWords.h"
#include "data/LoadsBuilder.h"
#include "stdfile/ReportLayout.h"

namespace parsek {

// Hourly reports may reach at most this many variables through their blocks.
inline constexpr std::int32_t kHourlyReportVariables = 60;
// The report-block section (sets each block's record-position header word).
SectionData RPTDATA(ParsekContext& ctx, LoadsBuild& b);
// The hourly-report section (empty without report blocks).
SectionData hourlyReports(ParsekContext& ctx, LoadsBuild& b);

// The checks of a REPORT-BLOCK (the type dispatch fills its defaults first):
// the variable type and each listed variable number against the
// report-variable limits.
void RPTBLOCK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, TypeMode mode);

} // namespace parsek
