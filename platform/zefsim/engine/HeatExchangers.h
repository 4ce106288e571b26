// The water-side economiser: the condenser water, cooled by the tower, chills
// the chilled-water return through a plate (or shell-and-tube) exchanger
// ahead of the chillers, which take what it leaves.
//
// The exchanger works on the effectiveness method (ASHRAE Fundamentals,
// "Heat transfer", effectiveness-NTU): with the chilled water the smaller
// flow, heat = effectiveness x the chilled water's capacity rate x (chilled
// water return - condenser water entering), at most the load and the
// exchanger's capacity. The chilled water returns at the supply temperature
// plus load / capacity rate. The exchanger runs only while the condenser
// water is at least its approach below the return; meanwhile the tower aims
// for water at the chilled-water supply less the approach (never below
// 4.4 C, 40 F, its freeze guard), colder than it would hold for the chillers.
#pragma once

#include <string>
#include <vector>

#include "GroundPond.h"

namespace zefsim::engine {

struct WaterEconomiser
{
    std::string name;
    double capacity = 0; // W; none: no economiser
    double effectiveness = 0.8;
    double approach = 1.67; // K (3 F)
    double chilledWaterFlow = 0; // m3/s through the exchanger

    bool present() const { return capacity > 0; }
};

// The lowest water the tower sends the exchanger, C.
inline constexpr double kEconomiserFreezeGuard = 4.4;

// The condenser water the tower aims for while economising, C.
double economiserTowerTarget(const WaterEconomiser& e, double chilledWaterSupply);

// Cooling the exchanger gives in an hour, W. Throws std::invalid_argument
// naming the economiser when its flow or effectiveness is not given.
double operateEconomiser(const WaterEconomiser& e, double load, double chilledWaterSupply, double condenserWater);

} // namespace zefsim::engine

namespace zefsim::engine {

// A ground-loop heat exchanger: the condenser water through vertical bores
// (or horizontal pipes), each taken as an infinite line source in the soil
// (Kelvin's line-source solution, as Ingersoll and Plass gave it for ground
// coils): a heat rate q per metre of bore from time 0 warms the bore wall by
//   q / (4 pi k) x E1(r^2 / (4 alpha t)),
// E1 the exponential integral (Abramowitz and Stegun 5.1.53 and 5.1.56).
// Changing loads add by superposition in time; the history is aggregated
// into daily mean loads before the current day, which is kept hour by hour
// (the load aggregation of Yavuzturk and Spitler, 1999, with one level).
// Bores are taken far enough apart not to warm one another. The water leaves
// the field at the wall temperature plus q x the bore's thermal resistance.
//
// A POND field is a coil of pipe in a pond (GroundPond.h) whose water warms
// and cools with the coil's heat and the weather; a SURFACE-WATER field is a
// coil in a lake or river large enough that the coil does not change its
// temperature, which follows the same balance with the weather alone.
enum class GroundLoopKind { bores, pond, surfaceWater };

// The pond's surface per metre of coil pipe, m2/m (a coil of 90 m per 3.5 kW
// of heat in about 90 m2 of pond), and its depth and a lake's, m.
inline constexpr double kPondAreaPerMetre = 1.0;
inline constexpr double kPondDepth = 2.5;
inline constexpr double kLakeDepth = 5.0;

struct GroundLoop
{
    GroundLoopKind kind = GroundLoopKind::bores;
    std::string name;
    double boreLength = 0; // m, of each bore; none: no ground loop
    int bores = 1;
    double conductivity = 1.73; // W/(m K), of the soil
    double volumetricHeatCapacity = 2.0e6; // J/(m3 K), of the soil (a moist soil)
    double boreRadius = 0.055; // m (a 4.3 in bore)
    double boreResistance = 0.15; // m K / W, a grouted single U-tube
    double groundTemperature = 12.8; // C, undisturbed (a pond's water starts there)
    // Further fields on the same loop, piped in parallel with this one: the
    // loop's heat is shared so that every field's water leaves at the same
    // temperature (each is linear in its heat over the hour).
    std::vector<GroundLoop> parallel;

    bool present() const { return boreLength > 0; }
};

// The exponential integral E1(x), x > 0.
double exponentialIntegral(double x);

// The field's state through a run, hour by hour.
class GroundLoopField
{
public:
    // Throws std::invalid_argument naming the field when its data are not positive.
    explicit GroundLoopField(const GroundLoop& loop);
    // The water leaving the field at the end of the current hour when the
    // field takes `heat` W in it (positive: rejected to the ground, negative:
    // drawn from it), C.
    double leavingWater(double heat) const;
    // Closes the current hour with the heat the field took in it; a pond or
    // a lake needs the hour's weather (std::invalid_argument without it).
    void endHour(double heat, const WeatherHour* weather = nullptr);
    // A pond's or a lake's water, C.
    double pondWater() const { return pondWater_; }
    // The water leaving per W more heat this hour, K/W (the field is linear in it).
    double leavingWaterPerWatt() const;

private:
    double response(double hours) const; // K per W/m after a step `hours` long
    double ownLeavingWater(double heat) const;
    double ownPerWatt() const;
    void ownEndHour(double heat, const WeatherHour* weather);
    // The heat each field takes of `heat` (this one first), W.
    std::vector<double> shares(double heat) const;
    GroundLoop loop_;
    std::vector<GroundLoopField> parallel_;
    double perMetre_ = 0; // 1 / total bore length
    std::vector<double> days_; // W/m, the mean of each past day
    std::vector<double> today_; // W/m, each past hour of the current day
    double pondWater_ = 0; // C
};

// Of `heat` W to reject this hour, what the field takes without its water
// leaving above `limit` C (all of it when it can; none when it is already
// there; the whole of a draw, negative `heat`).
double fieldHeatWithin(const GroundLoopField& field, double heat, double limit);

} // namespace zefsim::engine
