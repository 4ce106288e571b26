// On-site electric generators: diesel and gas engines, gas turbines and
// photovoltaic arrays.
//
// A fuel-fired generator runs, each hour, at its schedule's fraction of its
// capacity (base load by schedule), or without a schedule follows the
// building's electric load up to its capacity (load tracking); below its
// minimum ratio it does not run. Its fuel is its capacity times its heat-input
// ratio times the part-load fraction 0.2 + 0.8 PLR for engines and
// 0.3 + 0.7 PLR for turbines (linear part-load fuel, the usual fit of
// manufacturers' part-load data). The heat it can give a loop is a share of
// its fuel: an engine's jacket water 30 % and exhaust 20 %, a turbine's
// exhaust 45 % (typical recoverable shares of ASHRAE Handbook, HVAC Systems
// and Equipment, "Combined Heat and Power Systems"). A diesel engine runs as
// a gas engine does (the same part-load fit and shares), on its oil. An
// engine cooled by a condenser-water loop (CW-LOOP) gives that loop its
// jacket water's share each hour, which the plant's towers reject; one with
// a jacket loop (JAC-LOOP) as well gives the jacket heat to the hot water
// first, and the condenser water what the hot water leaves of it. A gas
// turbine has no jacket: a CW-LOOP on it fails the run naming it.
//
// A photovoltaic array gives, each hour, the sun on its plane (the same
// sun, sky (Perez 1990) and ground model the loads part uses for that
// surface) times its area times its efficiency times a cell-temperature
// correction 1 - 0.0045 (Tc - 25 C), with the cell temperature from the
// nominal operating cell temperature model, Tc = Ta + G / 800 W/m2 x (NOCT -
// 20 C), NOCT 45 C (Duffie and Beckman, "Solar Engineering of Thermal
// Processes", ch. 23). A capacity, when given, caps its output (the
// inverter); a schedule, when given, is the fraction of the hour it is
// connected.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "Weather.h"

namespace zefsim::engine {

enum class GeneratorKind { diesel, gasEngine, gasTurbine, photovoltaic };

struct ElecGenerator
{
    std::string name;
    GeneratorKind kind = GeneratorKind::gasEngine;
    double capacity = 0; // W electric; a photovoltaic array's 0: no cap
    double heatInputRatio = 3.2; // fuel per unit of electricity at full load
    double minimumRatio = 0.25;
    std::vector<double> schedule; // hourly fraction of capacity; empty: follow the load
    bool recoversJacket = false, recoversExhaust = false; // JAC-LOOP, EXH-LOOP given
    bool cooledByCondenserWater = false; // CW-LOOP given: the jacket heat to the towers
    // Photovoltaic: the array and the surface it lies on.
    double pvEfficiency = 0.15;
    double pvArea = 0; // m2
    double tilt = 0, azimuth = 180; // degrees of the surface
    // The electric meter it serves, by its place among the input's
    // ELEC-METERs; -1: the master meter.
    int meter = -1;
};

inline constexpr double kJacketShare = 0.30; // of an engine's fuel
inline constexpr double kNominalCellTemperature = 45.0; // C
inline constexpr double kCellTemperatureCoefficient = 0.0045; // per K

struct GeneratorResults
{
    std::vector<double> electric, fuel, recoveredHeat; // W each hour
    std::vector<double> condenserHeat; // W each hour to the condenser water (CW-LOOP)
    std::vector<double> planeOfArray; // W/m2, photovoltaic only
    double annualElectric = 0, annualFuel = 0, annualRecovered = 0, annualCondenserHeat = 0; // Wh
};

// Throws std::invalid_argument naming the generator for a capacity,
// efficiency or area it cannot run with. `buildingElectric` is the
// building's electricity each hour before the generator (W) for load
// tracking.
GeneratorResults simulateGenerator(const ElecGenerator& generator, std::span<const double> buildingElectric,
    const WeatherYear& weather, double groundReflectance = 0.2);

// An engine on both a JAC-LOOP and a CW-LOOP: its jacket heat the hot-water
// side did not take goes to the condenser water. The generators' heat
// `offered` to the hot water and the part of it `rejected` (W each hour, all
// generators) give the hour's part not taken, shared in proportion to what
// each offered; this engine's jacket share of its fuel times that part is
// its condenserHeat. Other generators are left as they are.
void jacketRestToCondenser(
    const ElecGenerator& g, GeneratorResults& r, std::span<const double> offered, std::span<const double> rejected);

// The electric output a generator is rated at (W): its capacity; a
// photovoltaic array's without one its area times its efficiency at the
// standard rating sun of 1000 W/m2.
double ratedOutput(const ElecGenerator& g);

// What a generator gave below the output it was scheduled to give, each
// hour (W): with a schedule its fraction of the capacity in the hours the
// schedule runs it, without one (following the load) its capacity. A
// photovoltaic array gives what the sun allows and is never short.
std::vector<double> shortfall(const ElecGenerator& g, const GeneratorResults& r);

// The electricity bought each hour once the generators' output is credited
// against the building's use, and what is left over (exported).
struct NetElectric
{
    std::vector<double> purchased, exported; // W
};
NetElectric creditGeneration(std::span<const double> buildingElectric, std::span<const double> generated);

} // namespace zefsim::engine
