// Fans of the air-side systems: the power to move a flow against a pressure
// rise, W = V dp / eta (ASHRAE HVAC Systems and Equipment, "Fans", fan laws),
// and at part flow a curve of the flow fraction giving the fraction of the
// design power (a constant-volume fan runs at full flow; a variable-volume
// fan follows its curve, e.g. the cube of the fraction by the fan laws).
#pragma once

#include <string>

#include "Curves.h"

namespace zefsim::engine {

struct Fan
{
    std::string name;
    double designFlow = 0; // m3/s
    double pressureRise = 0; // Pa, total
    double efficiency = 0.6; // overall: air power / electric input
    double motorEfficiency = 0.9; // of the motor alone (for the heat of a motor outside the air stream)
    bool motorInAirStream = true;
    Curve partLoad = unityCurve(); // fraction of design power at a flow fraction
    double minimumFlowFraction = 0.0; // the fan never runs below this fraction
    bool twoSpeed = false; // a two-speed fan: power by twoSpeedFanFraction, not partLoad

    double designPower() const; // W; throws std::invalid_argument naming the fan when its data are not positive
};

struct FanResult
{
    double power = 0; // W electric
    double heatToAir = 0; // W added to the air stream
    double flowFraction = 0; // as run
};

FanResult operateFan(const Fan& fan, double flowFraction);

// Part-load curves of a fan by how its flow is controlled: the fraction of
// design power at a fraction of design flow.
// In proportion to the flow (a fan that cycles, or power per unit of air).
Curve proportionalFanCurve();
// Inlet vanes and discharge dampers: the fan runs at full speed and the
// vanes or dampers throttle it (ASHRAE Standard 90.1-1989 User's Manual,
// part-load fan curves).
Curve inletVaneFanCurve();
Curve dischargeDamperFanCurve();
// A two-speed fan (low speed at half the design flow), the fraction of design
// power at a fraction x of design flow. By the fan laws the low speed draws
// (1/2)^3 = 1/8 of the full power. At or below half flow the fan cycles at
// low speed: power in proportion to the air, x/0.5 of the low-speed power
// (0.25 x). Above half flow it cycles between the two speeds over the hour:
// the power interpolated between the two speed points, (0.5, 1/8) and
// (1, 1), i.e. 1.75 x - 0.75.
double twoSpeedFanFraction(double flowFraction);

} // namespace zefsim::engine
