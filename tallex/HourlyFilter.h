// Hourly filters: a span of the year split into intervals, with statistics
// over windows, masks by hour of day and weekday, and the choice of the
// period or window in which an extreme occurs.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Tallex.h"

namespace tallex {

HourlyFilterType defaultHourlyFilter();
bool isDefaultFilter(const HourlyFilterType& filter);

// Reads a filter file into filter (a version other than 1 leaves it as it was);
// false when the file cannot be opened or is malformed.
bool readHourlyFilterFile(const std::filesystem::path& path, HourlyFilterType& filter, std::string* error = nullptr);
// Writes the layout the library reads (temp file + rename); false on failure.
bool writeHourlyFilterFile(const std::filesystem::path& path, const HourlyFilterType& filter);
std::string formatHourlyFilter(const HourlyFilterType& filter);

// The hours each output slot came from (for coincident values).
struct SlotSource
{
    int firstHour = -1;
    int hours = 0;
};

struct FilterResult
{
    std::vector<double> slots;
    std::vector<SlotSource> sources;
};

// Span, periods, intervals and levels of a filter for a given year.
struct FilterPlan
{
    struct Level
    {
        bool on = false;
        enum Window { Fixed, Month, Span } window = Fixed;
        int fixedHours = 1;
        int op = 0; // 1 value, 2 maximum, 3 minimum, 4 sum, 5 average
        int code = -1;
        bool days[7] = {};
        int firstHour = 0, lastHour = 23;
    };
    int year = 0;
    int spanType = 0, intervalType = 5;
    bool calendarSpan = false;
    int spanStart = 0, spanLength = 24;
    int readStart = 0;
    int weekStartDay = 0;
    Level a, b, c;
    bool anyLevel() const { return a.on || b.on || c.on; }
};

FilterPlan planHourlyFilter(const HourlyFilterType& filter, int year);

// Runs the filter over series (spanLength values from plan.readStart) into `slots` outputs.
FilterResult applyHourlyFilter(const FilterPlan& plan, const std::vector<double>& series, int slots);

// Coincident values of a main series (8760 values of the year) at the hours the
// second key's filter result recorded.
std::vector<double> coincidentValues(
    const FilterPlan& plan, const FilterResult& secondKey, const std::vector<double>& yearSeries, int slots);

} // namespace tallex
