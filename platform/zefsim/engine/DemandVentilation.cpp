#include "DemandVentilation.h"

#include <algorithm>

namespace zefsim::engine {

double peopleInHour(const Space& space, const std::vector<int>& dayKinds, std::size_t hour)
{
    const std::size_t day = hour / 24;
    const int kind = day < dayKinds.size() ? dayKinds[day] : 0;
    const double multiplier = space.multiplier > 0 ? space.multiplier : 1.0;
    double people = 0;
    for (const InternalGain& g : space.gains)
        if (g.people > 0)
            people += g.people * std::max(0.0, g.schedule.at(int(day % 365) + 1, kind, int(hour % 24) + 1));
    return people * multiplier;
}

double addBreathingZoneAir(const Space& space, const ZoneVentilationRates& rates, const std::vector<int>& dayKinds,
    std::size_t hours, std::vector<double>& air)
{
    if (air.size() < hours)
        air.resize(hours, 0.0);
    const double multiplier = space.multiplier > 0 ? space.multiplier : 1.0;
    const double areaPart = std::max(0.0, rates.perArea) * space.floorArea * multiplier;
    const bool people =
        rates.perPerson > 0 && std::ranges::any_of(space.gains, [](const InternalGain& g) { return g.people > 0; });
    for (std::size_t h = 0; h < hours; ++h)
        air[h] += areaPart + (people ? rates.perPerson * peopleInHour(space, dayKinds, h) : 0.0);
    return areaPart;
}

void boundDemandAir(std::vector<double>& air, double areaPart, double design, double exhaust)
{
    for (double& v : air)
        v = std::max(exhaust, std::min(design, std::max(v, areaPart)));
}

} // namespace zefsim::engine
