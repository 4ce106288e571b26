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
