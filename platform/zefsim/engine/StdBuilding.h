// The engine's building from the processor's simulation data file (.STD),
// decoded by the file's one reader (stdfile/). The file holds values
// in the processor's internal English units; the building is SI.
//
// Whatever the file lacks that a run needs, and whatever it holds that the
// engine does not simulate, becomes a problem line naming it: a run with
// problems is not simulated (no value is silently taken as zero).
#pragma once

#include <string>
#include <vector>

#include "Building.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {

struct StdTranslation
{
    Building building;
    std::vector<std::string> problems; // each a listing line; any one stops the run
    std::vector<std::string> notes; // data read but not used by this engine's method
    bool ok() const { return problems.empty(); }
};

StdTranslation buildingFromStd(const stdfile::StdFile& file);

// Day of the engine's year (1-365: every year simulated without 29
// February) of a month and day; 0 when there is no such date.
int engineDayOfYear(int month, int day);
// The official US holidays of a year as days of the engine's year, the
// weekday rules taken on the engine's calendar: the federal holidays (New
// Year's Day, Birthday of Martin Luther King Jr. from 1986, Washington's
// Birthday, Memorial Day, Juneteenth from 2021, Independence Day, Labor Day,
// Columbus Day, Veterans Day, Thanksgiving Day, Christmas Day), a fixed
// date that falls on a Saturday kept the Friday before and one on a Sunday
// the Monday after.
std::vector<int> officialUsHolidays(int year);

} // namespace zefsim::engine
