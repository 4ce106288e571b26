// A heat pump whose compressor a gas engine drives (HEAT-SOURCE
// GAS-HEAT-PUMP). The compressor is the electric machine's (its capacity,
// EIR and curves, HeatPumpHeatingCoil); its shaft work is what the electric
// motor would draw. The engine burns that work over its shaft efficiency
// (fuel at the higher heating value), and while heating a share of its fuel,
// the jacket and exhaust heat recovered, goes into the heated air as well. The
// compressor's heat comes from its source (the outdoor air of an air-source
// unit, the water loop of a water-loop unit); what neither the compressor nor
// the recovered heat gives, the unit's electric resistance heat makes up.
//
// While cooling the engine does the compressor's work the same way, and its
// heat goes outdoors with the condenser's.
#pragma once

#include "Coils.h"

namespace zefsim::engine {

struct GasEngineDrive
{
    bool present = false;
    double shaftEfficiency = 0.30; // shaft work / fuel (HHV)
    double heatRecovery = 0.50; // heat recovered while heating / fuel
};

struct GasEngineHeatingResult
{
    double delivered = 0; // W to the air: compressor, recovered and resistance heat
    double compressorHeat = 0; // W of it from the compressor
    double shaftWork = 0; // W the engine gives the compressor
    double fuel = 0; // W of gas
    double recovered = 0; // W of the engine's heat put into the air
    double supplementary = 0; // W electric (= heat) of the resistance heat
};

// The recovered heat per unit of the compressor's heat at full output and
// this source temperature: recovery x (work / heat) / efficiency (0 without
// an engine).
double gasEngineHeatShare(const HeatPumpHeatingCoil& coil, const GasEngineDrive& engine, double source);

// The heat the unit can give at a source temperature: compressor, recovered
// and resistance heat.
double gasEngineHeatingCapacity(const HeatPumpHeatingCoil& coil, const GasEngineDrive& engine, double source);

// The hour's heating for a load (W): the compressor meets what it and the
// heat recovered in proportion to its fuel can, the resistance heat the rest
// (up to its capacity). Throws std::invalid_argument naming the coil when its
// capacity or COP, or the engine's efficiency, is not positive.
GasEngineHeatingResult operateGasEngineHeating(
    const HeatPumpHeatingCoil& coil, const GasEngineDrive& engine, double load, double source);

} // namespace zefsim::engine
