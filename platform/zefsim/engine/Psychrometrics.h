// Moist-air properties for the systems simulation, after ASHRAE Handbook of
// Fundamentals (2017), chapter 1 "Psychrometrics": saturation pressure by
// the Hyland-Wexler relations (eqs. 5 and 6), humidity ratio (eq. 20),
// enthalpy (eq. 32), specific volume (eq. 28) and the wet bulb found by
// iterating the psychrometric relation (eqs. 33 and 35). Ideal-gas
// relations without the enhancement factor: saturated humidity ratios come
// out about 0.4 % below the handbook's tables, which include it.
//
// Units: C, Pa, kg water per kg dry air, J per kg dry air, m3 per kg dry air.
#pragma once

#include "PhysicalConstants.h"

namespace zefsim::engine::psychro {

using constants::kStandardPressure; // Pa, sea level
constexpr double kCpAir = constants::kAirSpecificHeat; // J/(kg K), dry air
constexpr double kCpVapour = constants::kVapourSpecificHeat; // J/(kg K), water vapour
constexpr double kHfg0 = constants::kEvaporationHeatAt0C; // J/kg, evaporation at 0 C

// Pressure of water vapour at saturation (over ice below 0 C), Pa. Valid -100 to 200 C.
double saturationPressure(double t);
// Saturation temperature for a vapour pressure, C (inverse of saturationPressure).
double saturationTemperature(double pw);
double humidityRatio(double pw, double p = kStandardPressure);
double vapourPressure(double w, double p = kStandardPressure);
double saturationHumidityRatio(double t, double p = kStandardPressure);
double relativeHumidity(double t, double w, double p = kStandardPressure);
double humidityRatioFromRh(double t, double rh, double p = kStandardPressure);
double enthalpy(double t, double w);
double temperatureFromEnthalpy(double h, double w);
// Humidity ratio from dry bulb and wet bulb (thermodynamic wet bulb).
double humidityRatioFromWetBulb(double t, double twb, double p = kStandardPressure);
// Wet bulb of air at t and w, by bisection on humidityRatioFromWetBulb.
double wetBulb(double t, double w, double p = kStandardPressure);
// Temperature of saturated air of enthalpy h (by bisection).
double saturationTemperatureFromEnthalpy(double h, double p = kStandardPressure);
double specificVolume(double t, double w, double p = kStandardPressure); // per kg dry air
// Density of the moist air, kg of mixture per m3.
double density(double t, double w, double p = kStandardPressure);
// Standard pressure at an elevation, Pa (eq. 3).
double pressureAtElevation(double z);

} // namespace zefsim::engine::psychro
