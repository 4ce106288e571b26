/*
 * Finds the peak cooling and heating of a group of spaces and, separately, prints a sizing result
 * as three lines of text. groupPeaks either adds the spaces' own peaks, whatever their hours, or
 * has largestSum find the hour when their loads together are largest, first over the year and then
 * over each design day. sizingLines calculates no sizes: it formats figures its argument already
 * holds.
 */
#include "Sizing.h"

#include <algorithm>
#include <cstdio>

namespace zefsim::engine {
namespace {

// The largest hourly sum over the hours of a set of series, and its hour.
struct Largest
{
    double value = 0;
    // Stays -1 when no hour has a sum above 0.
    int hour = -1;
};
template <typename SeriesOf> Largest largestSum(const std::vector<std::size_t>& spaces, SeriesOf series)
{
    // The longest series sets the range; a shorter or empty one adds nothing past its end.
    std::size_t hours = 0;
    for (std::size_t s : spaces)
        hours = std::max(hours, series(s).size());
    Largest out;
    for (std::size_t h = 0; h < hours; ++h) {
        double sum = 0;
        for (std::size_t s : spaces)
            if (h < series(s).size())
                sum += series(s)[h];
        // Strictly greater, so the earliest of equal hours is kept.
        if (sum > out.value) {
            out.value = sum;
            out.hour = int(h);
        }
    }
    return out;
}

} // namespace

// Loads of {3, 1} and {1, 4} give 3 + 4 = 7 from the own peaks, but 5 at hour 1 when coincident.
// Space indexes beyond the results are ignored.
GroupPeaks groupPeaks(const LoadsResults& loads, const std::vector<std::size_t>& spaces, bool coincident)
{
    GroupPeaks p;
    std::vector<std::size_t> present;
    for (std::size_t s : spaces)
        if (s < loads.spaces.size())
            present.push_back(s);
    // Own peaks may fall in different hours, so no hour or design day is set.
    if (!coincident) {
        for (std::size_t s : present) {
            const SpaceResults& r = loads.spaces[s];
            p.cooling += std::max(r.peakCooling, r.sizingCooling);
            p.heating += std::max(r.peakHeating, r.sizingHeating);
        }
        return p;
    }
    // Only a larger value replaces the one held, so the year wins a tie with a design day. A
    // dayIndex of -1 marks the year; otherwise the hour counts within that design day.
    const auto take = [](Largest l, double& value, int& hour, int& day, int dayIndex) {
        if (l.value > value) {
            value = l.value;
            hour = l.hour;
            day = dayIndex;
        }
    };
    take(largestSum(present, [&](std::size_t s) -> const HourSeries<double>& { return loads.spaces[s].coolingLoad; }),
        p.cooling, p.coolingHour, p.coolingDesignDay, -1);
    take(largestSum(present, [&](std::size_t s) -> const HourSeries<double>& { return loads.spaces[s].heatingLoad; }),
        p.heating, p.heatingHour, p.heatingDesignDay, -1);
    for (std::size_t d = 0; d < loads.designDays.size(); ++d) {
        const DesignDayResults& dd = loads.designDays[d];
        // Static because day returns a reference, which must stay valid after the lambda returns.
        static const std::vector<double> kNone;
        const auto day = [&](std::size_t s, bool cooling) -> const std::vector<double>& {
            if (s >= dd.spaces.size())
                return kNone;
            return cooling ? dd.spaces[s].coolingLoad : dd.spaces[s].heatingLoad;
        };
        take(largestSum(present, [&](std::size_t s) -> const std::vector<double>& { return day(s, true); }), p.cooling,
            p.coolingHour, p.coolingDesignDay, int(d));
        take(largestSum(present, [&](std::size_t s) -> const std::vector<double>& { return day(s, false); }), p.heating,
            p.heatingHour, p.heatingDesignDay, int(d));
    }
    return p;
}

std::vector<std::string> sizingLines(const SystemSizingResult& s)
{
    // Reused for each line, as emplace_back copies the text. snprintf cuts a line that would not
    // fit, such as one with a very long system name.
    char line[240];
    std::vector<std::string> out;
    std::snprintf(line, sizeof line,
        "SYSTEM %s SIZING: %s, SIZING-RATIO %.2f, COOL-SIZING-RATI %.2f, HEAT-SIZING-RATI %.2f", s.system.c_str(),
        s.options.coincident ? "COINCIDENT" : "NON-COINCIDENT", s.options.ratio, s.options.coolRatio,
        s.options.heatRatio);
    out.emplace_back(line);
    // Powers are divided by 1000 for print: 12500 appears as 12.50 KW.
    std::snprintf(line, sizeof line,
        "  PEAKS SIZED FROM: COOLING %.2f KW, HEATING %.2f KW (SUM OF THE ZONES' OWN PEAKS %.2f KW, %.2f KW)",
        s.peaks.cooling / 1000.0, s.peaks.heating / 1000.0, s.nonCoincidentCooling / 1000.0,
        s.nonCoincidentHeating / 1000.0);
    out.emplace_back(line);
    std::snprintf(line, sizeof line, "  SUPPLY FLOW %.4f M3/S%s, COOLING %.2f KW%s, HEATING %.2f KW%s", s.supplyFlow,
        s.flowGiven ? " (GIVEN)" : "", s.coolingCapacity / 1000.0, s.coolingGiven ? " (GIVEN)" : "",
        s.heatingCapacity / 1000.0, s.heatingGiven ? " (GIVEN)" : "");
    out.emplace_back(line);
    return out;
}

} // namespace zefsim::engine
