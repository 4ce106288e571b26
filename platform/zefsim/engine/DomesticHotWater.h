// Domestic hot-water heaters: a heater holding its water at the supply
// temperature, heating the cold water that replaces what is drawn and making
// up its tank's standing loss to the air around it.
//
// Each hour: heat = flow x rho cp x (supply - inlet) + demand
//                   + UA x (supply - ambient),
// limited to the heater's capacity (the rest is unmet). The heater then burns
// heat x HIR of fuel (gas kinds) and draws heat x EIR of electricity: the
// whole heat for a resistance heater (EIR 1), the compressor for a heat pump
// (EIR 1 / COP), the burner's auxiliaries for a gas one. Its loop's pump
// runs as below.
#pragma once

#include "Plant.h"
#include "PlantLoops.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zefsim::engine {

enum class WaterHeaterKind {
    electric, // instantaneous resistance heater
    gas, // instantaneous gas heater
    heatPump, // heat-pump water heater
    electricStorage, // resistance heater with its storage tank
    gasStorage, // gas heater with its storage tank
};

// True for the kinds that burn fuel.
constexpr bool burnsFuel(WaterHeaterKind k) { return k == WaterHeaterKind::gas || k == WaterHeaterKind::gasStorage; }

struct DomesticWaterHeater
{
    std::string name;
    WaterHeaterKind kind = WaterHeaterKind::gasStorage;
    double capacity = 0; // W
    double heatInputRatio = 1.25; // fuel per heat (gas kinds only)
    // Gas kinds: fraction of the full-load fuel (capacity x HIR) at a
    // part-load ratio (heat / capacity); not given: fuel in proportion to the heat.
    Curve hirPlr = unityCurve();
    bool hirPlrGiven = false;
    double electricInputRatio = 0; // electricity per heat
    double tankUA = 0; // W/K, standing loss
    double supplyTemperature = 60.0; // C
    double roomTemperature = 21.0; // C around the tank, when ambientTemperature is empty
    std::vector<double> ambientTemperature; // C around the tank, hourly (outdoors or the zone's air)
    std::vector<double> flow; // m3/s drawn, hourly (may be empty)
    std::vector<double> inletTemperature; // C, hourly (the mains water), as flow
    std::vector<double> demand; // W of hot water drawn, hourly (may be empty): the spaces' hot-water sources
    // The loop's pump (no design flow: none): while the heater heats, at the
    // flow fraction of its heat to its capacity, or every hour at full flow
    // when the loop recirculates.
    Pump pump;
    bool recirculates = false;
    // A heater in a zone: the space (0-based) whose air takes its tank's
    // loss, as a gain to the space's load before the systems run.
    std::optional<std::size_t> zoneSpace;
    // Its share of what the systems' coils on the DHW loop ask (HEAT-SOURCE
    // DHW-LOOP, GAS-HYDRONIC), added to `demand` when the year runs.
    double coilShare = 0;
    // When the DHW loop runs: in an hour it is not available its pump is off
    // and the water it carries (the draw and `demand`) is unmet; the heater
    // still makes up its tank's loss. Held on, its pump runs at its least
    // flow in the available hours the heater does not heat.
    LoopOperation operation;
};

struct DomesticWaterResults
{
    std::vector<double> heat; // W delivered to the water
    std::vector<double> tankLoss; // W of it lost from the tank
    std::vector<double> unmet; // W
    std::vector<double> fuel; // W of gas (or the fuel of its FUEL-METER)
    std::vector<double> coilFuel; // W of that fuel for the coils on its loop (space heating), set by the run
    std::vector<double> electric; // W
    std::vector<double> pumpElectric; // W, the loop's pump
    std::vector<double> heatingElectric; // W of `electric` booked as space heating (the coils on its loop)
};

// Throws std::invalid_argument naming the heater when its data are incomplete.
DomesticWaterResults simulateWaterHeater(const DomesticWaterHeater& heater);

// The listing line of the water heaters' shortfall: the hours some heater
// could not meet what was asked of it (the draw, its tank's loss and the
// coils on its loop), and the energy left unmet, kWh.
std::string waterHeaterUnmetLine(const std::vector<DomesticWaterResults>& results);

} // namespace zefsim::engine
