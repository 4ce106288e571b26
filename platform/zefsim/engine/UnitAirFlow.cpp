#include "UnitAirFlow.h"

#include <algorithm>
#include <cmath>

namespace zefsim::engine {

double unitFlowFraction(double zoneLoad, double zoneTemperature, double designCapacityRate, double minimumFraction,
    double coolingSupply, double heatingSupply)
{
    const double least = std::clamp(minimumFraction, 0.0, 1.0);
    if (zoneLoad == 0 || !(designCapacityRate > 0))
        return least;
    // The supply's difference from the zone at its limit; none (the supply
    // cannot be on the right side of the zone): all the air.
    const double dt = zoneLoad > 0 ? zoneTemperature - coolingSupply : heatingSupply - zoneTemperature;
    if (!(dt > 0))
        return 1.0;
    return std::clamp(std::abs(zoneLoad) / (designCapacityRate * dt), least, 1.0);
}

} // namespace zefsim::engine
