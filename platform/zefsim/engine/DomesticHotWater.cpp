#include "DomesticHotWater.h"
#include "PhysicalConstants.h"

#include <algorithm>
#include <stdexcept>

namespace zefsim::engine {
namespace {

constexpr double kWaterRhoCp = constants::kWaterDensity * constants::kWaterSpecificHeat; // J/(m3 K) at 20 C

} // namespace

DomesticWaterResults simulateWaterHeater(const DomesticWaterHeater& heater)
{
    const std::string who = "water heater " + heater.name;
    if (heater.capacity <= 0 || (heater.gas && heater.efficiency <= 0) || heater.tankUA < 0)
        throw std::invalid_argument(who + ": capacity, efficiency and tank loss must be given");
    if (heater.inletTemperature.size() != heater.flow.size())
        throw std::invalid_argument(who + ": its draw and inlet temperatures do not cover the same hours");
    const std::size_t hours = heater.flow.size();
    DomesticWaterResults r;
    for (auto* v : {&r.heat, &r.unmet, &r.fuel, &r.electric})
        v->assign(hours, 0.0);
    for (std::size_t h = 0; h < hours; ++h) {
        if (heater.flow[h] < 0)
            throw std::invalid_argument(who + ": a negative draw at hour " + std::to_string(h + 1));
        const double asked =
            heater.flow[h] * kWaterRhoCp * std::max(0.0, heater.supplyTemperature - heater.inletTemperature[h]) +
            heater.tankUA * std::max(0.0, heater.supplyTemperature - heater.roomTemperature);
        r.heat[h] = std::min(asked, heater.capacity);
        r.unmet[h] = asked - r.heat[h];
        if (heater.gas)
            r.fuel[h] = r.heat[h] / heater.efficiency;
        else
            r.electric[h] = r.heat[h];
    }
    return r;
}

} // namespace zefsim::engine
