// The physical constants and unit conversions of the engine's physics, each
// with its unit and source. The values are those the engine has always used
// (a few of them rounded as their sources round them); a change here changes
// every result.
#pragma once

namespace zefsim::engine::constants {

// Radiation and temperature.

// W/(m2 K4). Stefan-Boltzmann constant, exact in the SI since 2019 (CODATA 2018).
inline constexpr double kStefanBoltzmann = 5.670374419e-8;
// K. 0 C in kelvin (SI definition of the Celsius scale).
inline constexpr double kKelvinOffset = 273.15;
// F per K (or per C). The size of the Fahrenheit degree, by definition.
inline constexpr double kFahrenheitPerKelvin = 1.8;
// F. The freezing point of water, 0 C, on the Fahrenheit scale.
inline constexpr double kFahrenheitAtFreezing = 32.0;

// Time.

// s. One hour, the engine's time step; response factors are hourly.
inline constexpr double kSecondsPerHour = 3600.0;

// Air.

// Pa. Standard atmosphere at sea level (ASHRAE Handbook of Fundamentals 2017,
// ch. 1 "Psychrometrics", Table 1).
inline constexpr double kStandardPressure = 101325.0;
// J/(kg K). Specific heat of dry air near room temperature (ASHRAE Handbook of
// Fundamentals 2017, ch. 1, eq. 32: 1.006 kJ/(kg K)).
inline constexpr double kAirSpecificHeat = 1006.0;
// J/(kg K). Specific heat of water vapour (ASHRAE Handbook of Fundamentals
// 2017, ch. 1, eq. 32: 1.86 kJ/(kg K)).
inline constexpr double kVapourSpecificHeat = 1860.0;
// J/kg. Heat of evaporation of water at 0 C (ASHRAE Handbook of Fundamentals
// 2017, ch. 1, eq. 32: 2501 kJ/kg).
inline constexpr double kEvaporationHeatAt0C = 2501000.0;
// J/kg. The latent heat by which the loads and the systems turn moisture into
// heat and back: a latent gain of L watts adds L / kMoistureLatentHeat kg/s of
// water to a zone's air, a coil that condenses m kg/s of it takes
// m kMoistureLatentHeat watts, a humidifier's steam and an evaporative
// cooler's water likewise. It is the heat of evaporation at 0 C, the reference
// of the moist-air enthalpy h = cp t + w (2501 kJ/kg + cpv t), so that the
// latent heat of a coil reckoned by enthalpies and the water the zones gain
// balance; ASHRAE's load procedures reckon latent loads with the same figure
// (Handbook of Fundamentals 2017, ch. 18: C_l = 3010 W/(m3/s) per kg/kg,
// 1.204 kg/m3 x 2500 kJ/kg). One figure on both sides of the hand-off: the
// moisture a gain puts into the air is the moisture the coil takes out.
inline constexpr double kMoistureLatentHeat = kEvaporationHeatAt0C;
// J/kg. Heat of evaporation at temperatures near 20 C (about 2.45 MJ/kg,
// ASHRAE Handbook of Fundamentals 2017, ch. 1, Table 3), for water that
// evaporates from an open surface at that temperature. Not the systems' and
// loads' moisture hand-off, which uses kMoistureLatentHeat.
inline constexpr double kCondensationHeat = 2.45e6;
// J/(kg K). Gas constant of dry air as the psychrometric relations use it
// (ASHRAE Handbook of Fundamentals 2017, ch. 1, eq. 28: 0.287042 kJ/(kg K)).
inline constexpr double kGasConstantDryAir = 287.042;
// J/(kg K). Gas constant of dry air as the space heat balance uses it for
// the density of the space's air: the value its results have always been
// worked out with, 0.005 % above kGasConstantDryAir.
inline constexpr double kGasConstantSpaceAir = 287.055;
// kg/m3. Standard air (ASHRAE Handbook of Fundamentals, ch. 1: 1.2 kg/m3
// at 20 C and sea level), used to size air systems.
inline constexpr double kStandardAirDensity = 1.2;

// Water.

// kg/m3. Density of water at 20 C (CRC Handbook of Chemistry and Physics).
inline constexpr double kWaterDensity = 998.2;
// J/(kg K). Specific heat of water at 20 C (CRC Handbook of Chemistry and Physics).
inline constexpr double kWaterSpecificHeat = 4182.0;
// kg/m3 and J/(kg K). The rounded water properties the sizing of system
// coils and loops uses (near 20 C).
inline constexpr double kSizingWaterDensity = 998.0;
inline constexpr double kSizingWaterSpecificHeat = 4186.0;

// Gravity.

// m/s2. Standard acceleration of gravity (CGPM 1901).
inline constexpr double kGravity = 9.80665;

// Energy units of the reports.

// Btu per Wh (International Table Btu: 1 Btu = 1055.05585262 J).
inline constexpr double kBtuPerWh = 3.412141633;

} // namespace zefsim::engine::constants
