/*
 * Turns a flow fraction into a fan's electric power and the heat its air picks up. operateFan
 * scales designPower by either the two-speed rule or the fan's own part-load curve, and the curve
 * builders here supply ready-made choices for that curve. Bad design data throw from designPower,
 * but only once the fan is asked to move air.
 */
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
    // A positive request below the minimum is raised to it and one above 1 is cut to full flow;
    // zero flow has already returned as off.
    r.flowFraction = std::clamp(flowFraction, fan.minimumFlowFraction, 1.0);
    r.power = fan.designPower() *
        (fan.twoSpeed ? twoSpeedFanFraction(r.flowFraction) : fan.partLoad.evaluate(r.flowFraction));
    // All the shaft work ends as heat in the air; so does the motor's loss when it sits in the stream.
    r.heatToAir = fan.motorInAirStream ? r.power : r.power * fan.motorEfficiency;
    return r;
}

Curve proportionalFanCurve()
{
    Curve c;
    c.name = "fan power in proportion to flow";
    c.type = static_cast<int>(CurveForm::linear);
    c.c = {0, 1, 0, 0, 0, 0};
    return c;
}

Curve inletVaneFanCurve()
{
    Curve c;
    c.name = "inlet-vane fan";
    c.type = static_cast<int>(CurveForm::cubic);
    // Coefficients run from the constant term up; at full flow they sum to 0.98982, just under
    // design power.
    c.c = {0.35071, 0.30850, -0.54137, 0.87198, 0, 0};
    c.outputMin = 0.0;
    c.outputMax = 1.0;
    return c;
}

Curve dischargeDamperFanCurve()
{
    Curve c;
    c.name = "discharge-damper fan";
    c.type = static_cast<int>(CurveForm::quadratic);
    c.c = {0.37073, 0.97250, -0.34259, 0, 0, 0};
    c.outputMin = 0.0;
    c.outputMax = 1.0;
    return c;
}

double twoSpeedFanFraction(double flowFraction)
{
    constexpr double lowSpeed = 0.5; // of the design flow
    constexpr double lowPower = lowSpeed * lowSpeed * lowSpeed; // fan laws: power as the cube of speed
    const double x = std::clamp(flowFraction, 0.0, 1.0);
    if (x <= lowSpeed)
        return lowPower * x / lowSpeed;
    // At x = 0.75 this gives 0.125 + 0.875 * 0.5 = 0.5625; both branches meet at 0.125 at half
    // flow.
    return lowPower + (1.0 - lowPower) * (x - lowSpeed) / (1.0 - lowSpeed);
}

} // namespace zefsim::engine
