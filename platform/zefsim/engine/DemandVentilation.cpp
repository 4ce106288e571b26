/*
 * Builds a system's hourly minimum outside air from its zones. addZone is called once for each
 * zone and adds to the same DemandAir; at() then sums the people's flows through asked() and
 * applies the bounds.
 */
#include "DemandVentilation.h"

#include <algorithm>
#include <cmath>

namespace zefsim::engine {

double DemandAir::asked(std::size_t hour) const
{
    double v = areaPart;
    for (const People& p : people)
        if (p.schedule && hour < p.schedule->size())
            v += p.flow * std::max(0.0, double((*p.schedule)[hour]));
    return v;
}

double DemandAir::at(std::size_t hour) const
{
    // Exhaust is applied last and so wins over the design: with 0.8 asked, design 0.5 and exhaust
    // 0.6, the result is 0.6.
    return std::max(exhaust, std::min(design, std::max(asked(hour), areaPart)));
}

bool DemandAir::valid() const
{
    const auto ok = [](double x) { return x >= 0 && std::isfinite(x); };
    return ok(areaPart) && ok(design) && ok(exhaust) &&
        std::ranges::all_of(people, [&](const People& p) { return ok(p.flow); });
}

std::vector<float> scheduleHours(const Schedule& schedule, const std::vector<int>& dayKinds)
{
    std::vector<float> hours(std::size_t(365 * 24));
    for (std::size_t h = 0; h < hours.size(); ++h) {
        const std::size_t day = h / 24;
        // Days beyond the list take kind 0.
        const int kind = day < dayKinds.size() ? dayKinds[day] : 0;
        hours[h] = float(schedule.at(int(day) + 1, kind, int(h % 24) + 1));
    }
    return hours;
}

void addZone(DemandAir& air, const Space& space, const ZoneVentilationRates& rates,
    const std::function<std::shared_ptr<const std::vector<float>>(const Schedule&)>& hoursOf)
{
    air.present = true;
    // A multiplier of zero or less counts as 1, so the zone is not lost.
    const double multiplier = space.multiplier > 0 ? space.multiplier : 1.0;
    air.areaPart += std::max(0.0, rates.perArea) * space.floorArea * multiplier;
    if (!(rates.perPerson > 0))
        return;
    for (const InternalGain& g : space.gains)
        if (g.people > 0)
            air.people.push_back({rates.perPerson * g.people * multiplier, hoursOf(g.schedule)});
}

} // namespace zefsim::engine
