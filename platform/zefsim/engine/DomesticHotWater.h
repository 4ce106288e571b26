// Domestic hot-water heaters: a storage heater holding its water at the
// supply temperature, heating the cold water that replaces what is drawn
// and making up the tank's standing loss to the room around it.
//
// Each hour: heat = flow x rho cp x (supply - inlet) + UA x (supply - room),
// limited to the heater's capacity (the rest is unmet); a gas heater burns
// heat / efficiency, an electric one draws the heat itself.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace zefsim::engine {

struct DomesticWaterHeater
{
    std::string name;
    bool gas = true; // natural gas, else electric resistance
    double capacity = 0; // W
    double efficiency = 0.8; // gas: heat / fuel; electric heaters take 1
    double tankUA = 0; // W/K, standing loss
    double supplyTemperature = 60.0; // C
    double roomTemperature = 21.0; // C around the tank
    std::vector<double> flow; // m3/s drawn, hourly
    std::vector<double> inletTemperature; // C, hourly (the mains water)
};

struct DomesticWaterResults
{
    std::vector<double> heat; // W delivered to the water
    std::vector<double> unmet; // W
    std::vector<double> fuel; // W of gas
    std::vector<double> electric; // W
};

// Throws std::invalid_argument naming the heater when its data are incomplete.
DomesticWaterResults simulateWaterHeater(const DomesticWaterHeater& heater);

} // namespace zefsim::engine
