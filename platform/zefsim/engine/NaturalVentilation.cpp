/*
 * Works out how much outside air the windows let in during an hour and how much of a zone's
 * cooling it meets. ventilate takes the most flow from ventilationFlow, turns it into a cooling
 * capacity, decides whether the windows open, and leaves the partial opening to throttle. Nothing
 * is kept between calls.
 */
#include "NaturalVentilation.h"

#include <algorithm>
#include <cmath>

#include "Psychrometrics.h"

namespace zefsim::engine {

double ventilationFlow(const NaturalVentilation& v, const VentHour& at)
{
    if (!v.present())
        return 0.0;
    const std::size_t h = at.hour;
    // Its schedules are empty, so the size tests below fail and each limit takes its default. An
    // hour past the end of a given schedule is treated the same way.
    static const VentSchedules kAlways;
    const VentSchedules& s = v.schedules ? *v.schedules : kAlways;
    if (h < s.available.size() && s.available[h] == 0)
        return 0.0;
    // Written as a negated comparison so that a NaN temperature also keeps the windows shut.
    if (!(at.outdoorT < at.zoneT))
        return 0.0;
    if (h < s.openAbove.size() && !(at.zoneT > double(s.openAbove[h])))
        return 0.0;
    const double fraction = h < s.openFraction.size() ? std::clamp(double(s.openFraction[h]), 0.0, 1.0) : 1.0;
    if (!(fraction > 0))
        return 0.0;
    if (v.method == NaturalVentilation::Method::airChange)
        return std::max(0.0, v.airChanges) * std::max(0.0, v.volume) / 3600.0 * fraction;
    // Sherman-Grimsrud: Q (L/s) = A_L (cm2) sqrt(Cs |dT| + Cw U^2).
    const double leakage = kVentOpeningDischargeCoefficient * std::max(0.0, v.windowArea) * fraction * 1.0e4;
    const double dt = std::abs(at.zoneT - at.outdoorT);
    const double u = std::max(0.0, at.windSpeed);
    // The 1.0e4 above turns m2 into cm2 and the 1000 turns L/s into m3/s: 1 m2 fully open, 4 K and
    // no wind give 6500 x sqrt(0.00058) = 157 L/s, or 0.157 m3/s.
    return leakage * std::sqrt(kShermanGrimsrudStack * dt + kShermanGrimsrudWind * u * u) / 1000.0;
}

namespace {

// The sensible cooling a kg of dry air let in gives the zone, J/kg.
double coolingPerKg(const VentHour& at)
{
    return (psychro::kCpAir + psychro::kCpVapour * at.outdoorW) * (at.zoneT - at.outdoorT);
}

} // namespace

VentResult ventilate(const NaturalVentilation& v, const VentHour& at, double need, bool mustMeetAll)
{
    VentResult r;
    if (!(need > 0))
        return r;
    const double flow = ventilationFlow(v, at);
    if (!(flow > 0))
        return r;
    const double perKg = coolingPerKg(at);
    if (!(perKg > 0))
        return r;
    // Dividing by the specific volume turns m3/s into kg/s of dry air, the basis of perKg.
    r.capacity = flow / psychro::specificVolume(at.outdoorT, at.outdoorW, at.pressure) * perKg;
    if (mustMeetAll && r.capacity < need)
        return VentResult{};
    r.open = true;
    return throttle(v, at, r, std::min(need, r.capacity));
}

VentResult throttle(const NaturalVentilation& v, const VentHour& at, VentResult open, double cooling)
{
    if (!open.open || !(open.capacity > 0))
        return VentResult{};
    open.cooling = std::clamp(cooling, 0.0, open.capacity);
    open.massFlow = open.cooling / coolingPerKg(at);
    // Capacity stays that of the full opening, so the share is right: 500 W out of 2000 W runs a
    // 200 W fan at 50 W.
    open.fanPower = std::max(0.0, v.fanPower) * open.cooling / open.capacity;
    return open;
}

} // namespace zefsim::engine
