/*
 * Models a heat pump whose compressor is driven by a fuel-burning engine with its waste heat
 * recovered. The compressor's own performance comes from operateHeatPumpHeating; the engine's heat
 * is added as a share of it, and supplementary heat comes last. Both the capacity and the hourly
 * operation rest on gasEngineHeatShare.
 */
#include "GasHeatPump.h"

#include <algorithm>
#include <stdexcept>

namespace zefsim::engine {
namespace {

// With supplementary heat left in, its output would count as compressor heat in the share and
// again in the totals.
HeatPumpHeatingCoil compressorAlone(const HeatPumpHeatingCoil& coil)
{
    HeatPumpHeatingCoil alone = coil;
    alone.supplementaryCapacity = 0;
    return alone;
}

} // namespace

double gasEngineHeatShare(const HeatPumpHeatingCoil& coil, const GasEngineDrive& engine, double source)
{
    if (!engine.present || !(engine.shaftEfficiency > 0))
        return 0.0;
    // The huge load forces full output. With 12000 W delivered for 3000 W of shaft work,
    // efficiency 0.3 and recovery 0.5, the share is 1500 / 3600, about 0.417.
    const HeatPumpHeatingResult atFull = operateHeatPumpHeating(compressorAlone(coil), 1e12, source);
    return atFull.delivered > 0
        ? engine.heatRecovery * atFull.compressorPower / (engine.shaftEfficiency * atFull.delivered)
        : 0.0;
}

double gasEngineHeatingCapacity(const HeatPumpHeatingCoil& coil, const GasEngineDrive& engine, double source)
{
    const double compressor = operateHeatPumpHeating(compressorAlone(coil), 1e12, source).delivered;
    return compressor * (1 + gasEngineHeatShare(coil, engine, source)) + coil.supplementaryCapacity;
}

GasEngineHeatingResult operateGasEngineHeating(
    const HeatPumpHeatingCoil& coil, const GasEngineDrive& engine, double load, double source)
{
    if (!(engine.shaftEfficiency > 0) || !(engine.heatRecovery >= 0))
        throw std::invalid_argument("gas heat pump " + coil.name +
            ": its engine's shaft efficiency must be positive and its heat recovery not negative");
    GasEngineHeatingResult r;
    if (!(load > 0))
        return r;
    const double share = gasEngineHeatShare(coil, engine, source);
    const HeatPumpHeatingResult c = operateHeatPumpHeating(compressorAlone(coil), load / (1 + share), source);
    r.compressorHeat = c.delivered;
    r.shaftWork = c.compressorPower;
    r.fuel = c.compressorPower / engine.shaftEfficiency;
    // The share is a full-load figure, so part-load recovery can differ from it; any excess over
    // the load is dropped and a shortfall passes to the supplementary heat.
    r.recovered = std::clamp(engine.heatRecovery * r.fuel, 0.0, std::max(0.0, load - c.delivered));
    r.supplementary = std::clamp(load - c.delivered - r.recovered, 0.0, coil.supplementaryCapacity);
    r.delivered = r.compressorHeat + r.recovered + r.supplementary;
    return r;
}

} // namespace zefsim::engine
