#include "HeatExchangers.h"
#include "PhysicalConstants.h"

#include <algorithm>
#include <stdexcept>

namespace zefsim::engine {

double economiserTowerTarget(const WaterEconomiser& e, double chilledWaterSupply)
{
    return std::max(kEconomiserFreezeGuard, chilledWaterSupply - e.approach);
}

double operateEconomiser(const WaterEconomiser& e, double load, double chilledWaterSupply, double condenserWater)
{
    if (!e.present() || load <= 0)
        return 0.0;
    if (!(e.chilledWaterFlow > 0) || !(e.effectiveness > 0) || e.effectiveness > 1 || !(e.approach >= 0))
        throw std::invalid_argument(
            "water economiser " + e.name + ": its flow, effectiveness (0 to 1) and approach must be given");
    const double rate = e.chilledWaterFlow * constants::kWaterDensity * constants::kWaterSpecificHeat; // W/K
    const double returning = chilledWaterSupply + load / rate;
    if (condenserWater + e.approach >= returning)
        return 0.0;
    return std::min({load, e.capacity, e.effectiveness * rate * (returning - condenserWater)});
}

} // namespace zefsim::engine
