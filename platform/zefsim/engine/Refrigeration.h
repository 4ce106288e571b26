// Commercial refrigeration: display cases and walk-ins on refrigeration
// circuits, grouped by suction temperature onto compressors that reject
// their heat through an air-cooled condenser or a water-cooled one on the
// plant's condenser water, with an optional desuperheater giving part of that
// heat to the domestic hot-water loop or to the plant's hot-water loop, and
// liquid subcoolers on the condenser-water loop.
//
// Each hour, for each circuit: its evaporator load is its case load times
// its schedule, plus its case fans' heat and its electric defrost's heat
// (defrost four times a day for half an hour: 1/12 of DEFROST-KW on
// average, the usual supermarket cycle of ASHRAE Handbook, Refrigeration,
// "Retail Food Store Refrigeration and Equipment"). A subcooler cools the
// circuit's liquid by its effectiveness times (condensing - its water)
// temperature; each kelvin of subcooling carries 1 % of the circuit's load
// to the condenser water in place of the compressors, up to the subcooler's
// capacity shared by the circuits it serves.
//
// A suction group runs at the lowest of its own and its circuits' suction
// temperatures; its compressors (NUMBER x CAPACITY) take its load up to their
// capacity (the rest is unmet: the cases warm) and draw load x EIR, the
// EIR given at the group's suction temperature and 40.6 C (105 F)
// condensing, and scaled with the lift as a machine at a constant fraction of
// the Carnot cycle (whose input ratio is (Tc - Ts) / Ts): at the group's
// suction, EIR x (Tc - Ts) / (40.6 - Ts).
//
// The condenser holds its condensing temperature at its sink's temperature
// (the outdoor dry bulb, or the condenser water entering a water-cooled
// one) plus its design difference times its load over its capacity, at least
// its minimum; its fan draws ELEC-INPUT-RATIO per unit of heat rejected. The
// heat to reject is the evaporators' load plus the compressors' power less
// the subcoolers' heat; a desuperheater takes its effectiveness times the
// superheat, 20 % of that heat, up to its capacity and the hot-water loop's
// demand of the hour.
//
// Each hour: evaporator load (met) + compressor power = condenser heat +
// reclaimed heat + subcooler heat.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Weather.h"

namespace zefsim::engine {

struct RefrigerationCircuit
{
    std::string name;
    double caseLoad = 0; // W at a schedule of 1
    std::vector<double> schedule; // hourly fraction; empty: 1 every hour
    double suctionTemperature = -6.67; // C
    double caseFanPower = 0, defrostPower = 0; // W
    int subcooler = -1; // index in the system's subcoolers, -1 none
    // The space whose air the cases cool (open cases in a sales area): the
    // case load of each hour is taken from that space's air.
    std::optional<std::size_t> zoneSpace;
    int meter = -1; // the electric meter of its case fans and defrost (index in the meter tree); -1 the building's
};

struct RefrigerationSubcooler
{
    std::string name;
    double effectiveness = 0.7;
    double waterTemperature = 18.3; // C of the condenser-water loop, when no hourly water is given
    double capacity = 0; // W of heat it can move; 0: no limit
};

struct SuctionGroup
{
    std::string name;
    std::vector<std::size_t> circuits;
    double suctionTemperature = -6.67; // C
};

struct RefrigerationCompressor
{
    std::string name;
    std::size_t group = 0;
    int number = 1;
    double capacity = 0; // W each
    double electricInputRatio = 0.5; // at its group's suction and 40.6 C condensing
    int meter = -1; // its electric meter (index in the meter tree); -1 the building's
};

struct RefrigerationCondenser
{
    std::string name;
    double capacity = 0; // W rejected at the design difference
    double designDifference = 50.0 / 9.0; // K (10 F)
    double minimumCondensing = (70.0 - 32.0) / 1.8; // C
    double electricInputRatio = 0.02; // fan (or pump), per unit of heat rejected
    bool waterCooled = false; // rejects to the plant's condenser water
    int meter = -1; // its fan's electric meter (index in the meter tree); -1 the building's
};

struct Desuperheater
{
    std::string name;
    double capacity = 0; // W; 0: no limit
    double effectiveness = 0.5;
    // Gives its heat to the plant's hot-water loop (ahead of the boilers) in
    // place of the domestic hot water.
    bool toHotWaterLoop = false;
    // Gives its heat to this water-loop heat pumps' loop (its name): up to the
    // heat the loop's hot water would make up in the hour.
    std::string toWaterLoop;
};

inline constexpr double kRatingCondensing = (105.0 - 32.0) / 1.8; // C
inline constexpr double kSuperheatShare = 0.20;
inline constexpr double kDefrostFraction = 1.0 / 12.0;
inline constexpr double kSubcoolingGainPerKelvin = 0.01;
// The condenser water a water-cooled condenser or a subcooler sees when the
// plant gives none for the hour: the usual tower leaving water, 29.4 C (85 F).
inline constexpr double kDefaultCondenserWater = 29.44;

struct RefrigerationSystem
{
    std::string name;
    std::vector<RefrigerationCircuit> circuits;
    std::vector<RefrigerationSubcooler> subcoolers;
    std::vector<SuctionGroup> groups;
    std::vector<RefrigerationCompressor> compressors;
    RefrigerationCondenser condenser;
    std::optional<Desuperheater> desuperheater;
};

struct RefrigerationResults
{
    // W each hour.
    std::vector<double> evaporatorLoad, unmet, compressorPower, caseElectric, condenserFan;
    std::vector<double> condenserHeat, reclaimed, subcooled;
    std::vector<double> condensing; // C
    // Heat given to the plant's condenser water: a water-cooled condenser's
    // heat and the subcoolers'.
    std::vector<double> toCondenserWater;
    std::vector<std::vector<double>> groupPower; // per suction group
    std::vector<double> compressorShare; // per compressor: its share of its group's power (of its capacity)
    double annualEvaporator = 0, annualUnmet = 0, annualCompressor = 0, annualCaseElectric = 0, annualCondenserFan = 0,
           annualCondenser = 0, annualReclaimed = 0, annualSubcooled = 0; // Wh
    int unmetHours = 0;
};

// Throws std::invalid_argument naming the component at fault: a circuit in
// no suction group or in two, a compressor of no group, a group with load
// but no compressor, a capacity or ratio it cannot run with.
// `hotWaterDemand`: W the loop a desuperheater serves asks each hour (what it
// may give it). `condenserWater`: C of the plant's condenser water entering
// a water-cooled condenser and the subcoolers each hour; past its end
// kDefaultCondenserWater, and when empty each subcooler's own
// waterTemperature.
RefrigerationResults simulateRefrigeration(const RefrigerationSystem& system, const WeatherYear& weather,
    std::span<const double> hotWaterDemand = {}, std::span<const double> condenserWater = {});

// The heat a circuit's cases take from their space's air in hour h, W: its
// case load times its schedule (the fans' and defrost's heat is made inside
// the case).
double caseCredit(const RefrigerationCircuit& circuit, std::size_t h);

// Whether the system gives heat to the plant's condenser water, and the
// heat it gives at design (its circuits' peak plus the compressors' input at
// their rated ratio, for a water-cooled condenser; the subcoolers' share
// otherwise), W: what the plant's tower is sized for beside the chillers.
bool usesCondenserWater(const RefrigerationSystem& system);
double condenserWaterDesign(const RefrigerationSystem& system, std::size_t hours);

} // namespace zefsim::engine
