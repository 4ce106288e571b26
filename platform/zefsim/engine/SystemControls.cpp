/*
 * Turns schedules of the simulation data into hourly controls for a year and works out the heat a
 * thermostat asks for in an hour. The overloads taking a year and holidays make the day kinds and
 * pass them on; yearSchedule expands the THRU ranges into 365 days, and fanHours and
 * supplyTemperatures read their hours from its result. A failure comes back as an empty optional
 * with the reason in why. The thermostat functions use none of this: thermostatHeat asks
 * thermostatOn first and gives zero when the system is off.
 */
#include "SystemControls.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "RunCalendar.h"
#include "bdl/BDLKeys.h"
#include "common/Calendar.h"

namespace zefsim::engine {

double outdoorReset(double outdoor, double outdoorLow, double supplyAtLow, double outdoorHigh, double supplyAtHigh)
{
    // Limits given in reverse are swapped together with their supplies, so each supply stays with
    // its own outdoor temperature.
    if (outdoorHigh < outdoorLow) {
        std::swap(outdoorHigh, outdoorLow);
        std::swap(supplyAtHigh, supplyAtLow);
    }
    // Equal limits return at one of these two tests and never reach the division. Between limits
    // of -10 and 10 with supplies of 50 and 30, an outdoor 0 gives 50 - 20 * 10 / 20 = 40.
    if (outdoor >= outdoorHigh)
        return supplyAtHigh;
    if (outdoor <= outdoorLow)
        return supplyAtLow;
    return supplyAtLow + (supplyAtHigh - supplyAtLow) * (outdoor - outdoorLow) / (outdoorHigh - outdoorLow);
}

std::optional<YearSchedule> yearSchedule(
    const stdfile::StdFile& file, int ordinal, int year, const std::vector<int>& holidays, std::string& why)
{
    return yearSchedule(file, ordinal, dayKindsOfYear(year, holidays), why);
}

std::optional<YearSchedule> yearSchedule(
    const stdfile::StdFile& file, int ordinal, const std::vector<int>& dayKinds, std::string& why)
{
    using talvane::common::calendar::dayOfYear;
    const auto& sections = file.loads.sections;
    if (sections.size() <= std::size_t(stdfile::kScheduleData)) {
        why = "the simulation data hold no schedules";
        return std::nullopt;
    }
    const stdfile::Section& dayData = sections[stdfile::kDayData];
    const stdfile::ScheduleData data = stdfile::splitSchedules(sections[stdfile::kScheduleData]);
    if (ordinal < 1 || std::size_t(ordinal) > data.headers.size()) {
        why = "schedule " + std::to_string(ordinal) + " is not among the data's schedules";
        return std::nullopt;
    }
    // The ranges of all schedules lie in one list in header order, so a schedule's first range
    // follows the counts of those before it: after schedules of 2 and 3 ranges, the third starts
    // at index 5.
    std::size_t range = 0;
    for (int k = 0; k + 1 < ordinal; ++k)
        range += std::size_t(std::max(0, data.headers[std::size_t(k)].i(stdfile::scheduleheader::Ranges)));
    const stdfile::WordView& head = data.headers[std::size_t(ordinal - 1)];
    YearSchedule out;
    out.name = head.text(stdfile::scheduleheader::Name);
    out.type = head.i(stdfile::scheduleheader::Type);
    const int n = head.i(stdfile::scheduleheader::Ranges);
    if (n < 1 || range + std::size_t(n) > data.ranges.size()) {
        why = "SCHEDULE " + out.name + ": its THRU ranges are missing from the data";
        return std::nullopt;
    }
    constexpr int kDays = 365;
    out.days.resize(kDays);
    if (dayKinds.size() < std::size_t(kDays)) {
        why = "the day kinds of the year are not given";
        return std::nullopt;
    }
    int day = 0; // the first day of the year not yet given
    // Ranges are taken in date order; one that ends no later than the days already filled adds
    // nothing.
    for (int r = 0; r < n && day < kDays; ++r) {
        const stdfile::WordView& rr = data.ranges[range + std::size_t(r)];
        const int month = std::clamp(rr.i(stdfile::schedulerange::Month), 1, 12);
        // The exclusive end of the range's 0-based days: a last of 90 fills up to day 89. The
        // final range runs to the year's end whatever its date, so no day is left unfilled.
        const int last = r + 1 == n
            ? kDays
            : std::clamp(dayOfYear(month,
                             std::clamp(rr.i(stdfile::schedulerange::Day), 1,
                                 talvane::common::calendar::kMonthDays[std::size_t(month - 1)])),
                  1, kDays);
        for (; day < last; ++day) {
            const int kind = std::clamp(dayKinds[std::size_t(day)], 0, kHolidayKind);
            const int at = rr.i(stdfile::schedulerange::DayOffsets, kind);
            // A day schedule is 24 consecutive words, so its offset must leave room for all of
            // them.
            if (at < 0 || std::size_t(at) + 24 > dayData.data.size()) {
                why = "SCHEDULE " + out.name + ": a day schedule is missing from the data";
                return std::nullopt;
            }
            // The data words hold the bit patterns of floats; a numeric conversion would give
            // wrong values.
            for (int h = 0; h < 24; ++h)
                out.days[std::size_t(day)][std::size_t(h)] = std::bit_cast<float>(dayData.data[std::size_t(at + h)]);
        }
    }
    return out;
}

std::optional<std::vector<unsigned char>> fanHours(
    const stdfile::StdFile& file, int ordinal, int year, const std::vector<int>& holidays, std::string& why)
{
    return fanHours(file, ordinal, dayKindsOfYear(year, holidays), why);
}

std::optional<std::vector<unsigned char>> fanHours(
    const stdfile::StdFile& file, int ordinal, const std::vector<int>& dayKinds, std::string& why)
{
    const auto s = yearSchedule(file, ordinal, dayKinds, why);
    if (!s)
        return std::nullopt;
    std::vector<unsigned char> on(s->days.size() * 24);
    // Any value above zero runs the fans for the whole hour: 0.5 counts as 1.
    for (std::size_t h = 0; h < on.size(); ++h)
        on[h] = s->at(h) > 0 ? 1 : 0;
    return on;
}

std::optional<std::vector<double>> supplyTemperatures(const stdfile::StdFile& file, int control, int ordinal,
    const WeatherYear& weather, int year, const std::vector<int>& holidays, std::string& why)
{
    return supplyTemperatures(file, control, ordinal, weather, dayKindsOfYear(year, holidays), why);
}

std::optional<std::vector<double>> supplyTemperatures(const stdfile::StdFile& file, int control, int ordinal,
    const WeatherYear& weather, const std::vector<int>& dayKinds, std::string& why)
{
    namespace C = bdl::Code;
    if (ordinal == 0) {
        why = "no reset schedule is given";
        return std::nullopt;
    }
    const auto s = yearSchedule(file, ordinal, dayKinds, why);
    if (!s)
        return std::nullopt;
    const bool reset = control == C::SUPPLY_CONTROL_RESET;
    const int wanted = reset ? C::SCHEDULE_TYPE_RESET_TEMP : C::SCHEDULE_TYPE_TEMPERATURE;
    // The two types lay out a day differently: a reset day holds four limits in its first values,
    // a temperature day one value an hour. Reading one as the other would give plausible but wrong
    // supplies.
    if (s->type != wanted) {
        why = "SCHEDULE " + s->name + " is not of TYPE " + (reset ? "RESET-TEMP" : "TEMPERATURE");
        return std::nullopt;
    }
    const auto celsius = [](double f) { return (f - 32.0) / 1.8; };
    // The shorter of schedule and weather sets the length, so both lookups stay in range.
    std::vector<double> out(std::min(s->days.size() * 24, weather.hours.size()));
    for (std::size_t h = 0; h < out.size(); ++h) {
        const auto& day = s->days[h / 24];
        // A reset day: OUTSIDE-HI, OUTSIDE-LO, SUPPLY-HI, SUPPLY-LO.
        out[h] = reset
            ? outdoorReset(weather.hours[h].dryBulb, celsius(day[1]), celsius(day[2]), celsius(day[0]), celsius(day[3]))
            : celsius(day[h % 24]);
    }
    return out;
}

namespace {

// Written as a negation so that a NaN capacity also counts as unlimited.
bool unlimited(double capacity) { return !(capacity < 1e29); }

} // namespace

bool thermostatOn(const Thermostat& t, int dayOfYear, int dayKind, int hourOfDay)
{
    return !t.available || t.nightCycle || dayKind >= kHeatingDesignKind ||
        t.available->at(dayOfYear, dayKind, hourOfDay) > 0;
}

// Heating is tried first and returns at once, so where the throttling ranges overlap heating wins.
// The throttled air temperature is solved directly, without iteration: with 0.01 K/W, 1000 W, a
// range of 2 and a set point of 20, off is 21 and k is 5; free air at 15 settles at (15 + 105) / 6
// = 20, which asks for 500 W.
double thermostatHeat(const Thermostat& t, double freeAir, double perWatt, int dayOfYear, int dayKind, int hourOfDay,
    double throttleHeating, double throttleCooling)
{
    if (!(perWatt > 0) || !thermostatOn(t, dayOfYear, dayKind, hourOfDay))
        return 0.0;
    const double heatSet = t.heatingSetpoint.at(dayOfYear, dayKind, hourOfDay);
    const double coolSet = t.coolingSetpoint.at(dayOfYear, dayKind, hourOfDay);
    const bool throttles =
        (t.action == Thermostat::Action::proportional || t.action == Thermostat::Action::reverseAction) &&
        t.throttlingRange > 0;
    const double range = t.throttlingRange;
    // The thermostat's own capacity goes before the sized one. If the result is zero, the
    // throttling branch is passed over and the set point is held instead.
    const double heatCapacity = unlimited(t.heatingCapacity) ? throttleHeating : t.heatingCapacity;
    const double coolCapacity = unlimited(t.coolingCapacity) ? throttleCooling : t.coolingCapacity;
    if (t.heating && throttles && heatCapacity > 0) {
        const double off = heatSet + range / 2; // no heat at or above
        if (freeAir < off) {
            const double k = perWatt * heatCapacity / range;
            const double air = (freeAir + k * off) / (1 + k);
            // The cap applies below the range: in the example above, free air at 3 solves to 18, a
            // share of 1.5, and is held to the full 1000 W.
            return heatCapacity * std::min(1.0, (off - air) / range);
        }
    } else if (t.heating && freeAir < heatSet) {
        return std::min((heatSet - freeAir) / perWatt, t.heatingCapacity);
    }
    // The mirror of heating, with the result negative.
    if (t.cooling && throttles && coolCapacity > 0) {
        const double off = coolSet - range / 2; // no cooling at or below
        if (freeAir > off) {
            const double k = perWatt * coolCapacity / range;
            const double air = (freeAir + k * off) / (1 + k);
            return -coolCapacity * std::min(1.0, (air - off) / range);
        }
    } else if (t.cooling && freeAir > coolSet) {
        return -std::min((freeAir - coolSet) / perWatt, t.coolingCapacity);
    }
    return 0.0;
}

} // namespace zefsim::engine
