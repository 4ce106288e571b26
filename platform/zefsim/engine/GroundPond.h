// A pond (or a lake) as the heat source and sink of a ground loop: the loop's
// water runs through a coil of pipe sunk in it. The pond is one well-mixed
// body of water whose temperature follows an energy balance with the weather
// hour by hour, after the lumped model of Chiasson, Spitler, Rees and Smith
// ("A model for simulating the performance of a shallow pond as a
// supplemental heat rejecter with closed-loop ground-source heat pump
// systems", ASHRAE Transactions 106(2), 2000), per square metre of surface:
//   absorbed sun      (1 - 0.07) x global horizontal (water's reflectance)
//   long-wave         0.95 x (sky's infrared - sigma T^4)
//   convection        hc (air - T), hc = 5.7 + 3.8 wind (McAdams)
//   evaporation       hc / cp_air x (w_air - w_sat(T)) x 2.45 MJ/kg
//                     (the Lewis relation, Lewis number 1)
//   the ground        k_soil (ground - T) / 1 m, through the bottom
//   the coil          heat / area
// The water never falls below 0 C: ice then covers it (its latent heat is
// not followed). The coil's water leaves at the pond's temperature plus the
// coil's heat x its resistance per metre of pipe / the pipe's length.
#pragma once

namespace zefsim::engine {

struct WeatherHour;

struct PondData
{
    double area = 0; // m2, of the surface
    double depth = 2.5; // m, mean
    double groundConductivity = 1.73; // W/(m K)
    double groundTemperature = 12.8; // C, undisturbed
};

// The water's temperature at the end of an hour that began at `water` C, the
// coil putting `heat` W into it (negative: drawn from it). Throws
// std::invalid_argument when the area or depth is not positive.
double pondHour(const PondData& pond, double water, double heat, const WeatherHour& weather);

// The terms of the balance at a water temperature, W per m2 of surface
// (positive: into the water), for the tests and the reports.
struct PondBalance
{
    double solar = 0;
    double longWave = 0;
    double convection = 0;
    double evaporation = 0;
    double ground = 0;
};
PondBalance pondBalance(const PondData& pond, double water, const WeatherHour& weather);

// The coil's resistance between the loop's water and the pond's, m K / W of
// pipe: a 1 in. polyethylene pipe's wall and the still water outside it.
inline constexpr double kPondCoilResistance = 0.12;

} // namespace zefsim::engine
