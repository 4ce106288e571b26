/*
 * Moves a pond's water temperature forward by one hour from the heat crossing its surface, its
 * bottom and the coil. pondHour takes the weather and ground terms from pondBalance at the hour's
 * starting temperature, adds the coil's heat and divides by the water's heat capacity. Nothing is
 * kept between calls, so the caller passes each result back in as the next hour's starting
 * temperature.
 */
#include "GroundPond.h"
#include "PhysicalConstants.h"
#include "Psychrometrics.h"
#include "Weather.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zefsim::engine {

namespace {

constexpr double kWaterReflectance = 0.07;
constexpr double kWaterEmissivity = 0.95;
constexpr double kLatentHeat = constants::kCondensationHeat; // J/kg: evaporation from the open water
constexpr double kAirSpecificHeat = 1006.0; // J/(kg K)
constexpr double kGroundPath = 1.0; // m of soil under the bottom
constexpr double kKelvin = 273.15;

// The sky's long-wave on a horizontal surface: the weather's when it gives
// one, else from the dew point (Berdahl and Martin's clear-sky emissivity).
double skyInfrared(const WeatherHour& w)
{
    // Zero or less counts as not given. The fallback at a dew point of 10 C has an emissivity of
    // 0.711 + 0.056 + 0.007 = 0.774.
    if (w.horizontalInfrared > 0)
        return w.horizontalInfrared;
    const double dp = w.dewPoint / 100.0;
    const double emissivity = std::clamp(0.711 + 0.56 * dp + 0.73 * dp * dp, 0.0, 1.0);
    return emissivity * constants::kStefanBoltzmann * std::pow(w.dryBulb + kKelvin, 4);
}

} // namespace

PondBalance pondBalance(const PondData& pond, double water, const WeatherHour& w)
{
    PondBalance b;
    b.solar = (1.0 - kWaterReflectance) * std::max(0.0, w.globalHorizontal);
    b.longWave = kWaterEmissivity * (skyInfrared(w) - constants::kStefanBoltzmann * std::pow(water + kKelvin, 4));
    const double hc = 5.7 + 3.8 * std::max(0.0, w.windSpeed);
    b.convection = hc * (w.dryBulb - water);
    const double p = w.pressure > 0 ? w.pressure : psychro::kStandardPressure;
    // Limiting the dew point to the air temperature keeps the air from holding more than
    // saturation.
    const double air = psychro::humidityRatio(psychro::saturationPressure(std::min(w.dewPoint, w.dryBulb)), p);
    const double surface = psychro::humidityRatio(psychro::saturationPressure(water), p);
    // Air drier than the saturated film at the surface makes this negative, cooling the water;
    // moister air condenses on it and warms it.
    b.evaporation = hc / kAirSpecificHeat * (air - surface) * kLatentHeat;
    b.ground = pond.groundConductivity * (pond.groundTemperature - water) / kGroundPath;
    return b;
}

double pondHour(const PondData& pond, double water, double heat, const WeatherHour& w)
{
    if (!(pond.area > 0) || !(pond.depth > 0))
        throw std::invalid_argument("pond: its surface area and depth must be positive");
    const PondBalance b = pondBalance(pond, water, w);
    // The coil's heat is for the whole pond and is spread over its area to match the other terms.
    const double flux = b.solar + b.longWave + b.convection + b.evaporation + b.ground + heat / pond.area;
    const double mass = constants::kWaterDensity * constants::kWaterSpecificHeat * pond.depth; // J/(m2 K)
    // The flux is held for the full 3600 s. At 2.5 m depth a square metre stores about 10.5 MJ/K,
    // so 500 W/m2 warms it by some 0.17 K; a shallower pond swings more.
    return std::max(0.0, water + flux * 3600.0 / mass);
}

} // namespace zefsim::engine
