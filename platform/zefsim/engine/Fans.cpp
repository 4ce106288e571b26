#include "Fans.h"

#include <algorithm>
#include <stdexcept>

namespace zefsim::engine {

double Fan::designPower() const
{
    if (designFlow <= 0 || pressureRise <= 0 || efficiency <= 0 || efficiency > 1)
        throw std::invalid_argument("fan " + name + ": flow, pressure rise and efficiency (0 to 1) must be given");
    return designFlow * pressureRise / efficiency;
}

FanResult operateFan(const Fan& fan, double flowFraction)
{
    FanResult r;
    if (flowFraction <= 0)
        return r;
    r.flowFraction = std::clamp(flowFraction, fan.minimumFlowFraction, 1.0);
    r.power = fan.designPower() * fan.partLoad.evaluate(r.flowFraction);
    // All the shaft work ends as heat in the air; so does the motor's loss when it sits in the stream.
    r.heatToAir = fan.motorInAirStream ? r.power : r.power * fan.motorEfficiency;
    return r;
}

} // namespace zefsim::engine
