// The hours outside the run periods, zeroed in every hourly series of the
// systems' and plant's results, and taken off the year's totals summed from
// them as they ran: what the reports sum is the run periods'.
// Each result's hourly series are listed by name (RunPeriodHours.cpp): a
// series added to a result must be added to its list.
#pragma once

#include <vector>

#include "HvacRun.h"

namespace zefsim::engine {

// 1 for each hour of the year in one of the run periods (all: none given).
std::vector<char> runPeriodHours(const std::vector<RunPeriod>& periods);

// `in` holds 1 for each hour of the year that lies in a run period.
void keepHours(std::vector<double>& v, const std::vector<char>& in);
// As keepHours; what the series held in the hours dropped, summed.
double dropHours(std::vector<double>& v, const std::vector<char>& in);
void keepHours(std::vector<float>& v, const std::vector<char>& in);
// A series in a scratch file is rewritten there, not brought into memory.
void keepHours(HourSeries<float>& v, const std::vector<char>& in);
void keepRunPeriodHours(SystemResults& r, const std::vector<char>& in);
void keepRunPeriodHours(VavResults& r, const std::vector<char>& in);
void keepRunPeriodHours(VavZoneResults& r, const std::vector<char>& in);
void keepRunPeriodHours(PlantResults& r, const std::vector<char>& in);
void keepRunPeriodHours(StorageResults& r, const std::vector<char>& in);
void keepRunPeriodHours(DomesticWaterResults& r, const std::vector<char>& in);
void keepRunPeriodHours(RefrigerationResults& r, const std::vector<char>& in);
void keepRunPeriodHours(GeneratorResults& r, const std::vector<char>& in);

} // namespace zefsim::engine
