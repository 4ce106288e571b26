// The processor's internal English units, as the readers of its simulation
// data file (.STD) turn them into the engine's SI.
#pragma once

#include "PhysicalConstants.h"

namespace zefsim::engine::stdunits {

inline constexpr double kFoot = 0.3048; // m
inline constexpr double kSquareFoot = kFoot * kFoot; // m2
inline constexpr double kCubicFoot = kSquareFoot * kFoot; // m3
inline constexpr double kBtuPerHour = 0.29307107; // W
inline constexpr double kCfm = 0.00047194745; // m3/s

constexpr double celsius(double fahrenheit)
{
    return (fahrenheit - constants::kFahrenheitAtFreezing) / constants::kFahrenheitPerKelvin;
}

} // namespace zefsim::engine::stdunits
