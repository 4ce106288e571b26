// An evaporative cooler in a system's supply air: an indirect stage, a
// direct one, or both (the indirect ahead of the direct).
//
// The direct stage brings the air toward its own wet bulb by its saturation
// effectiveness on the wet-bulb depression, adiabatically: the sensible heat
// it takes turns the water it adds to vapour (m dw hfg, hfg at 0 C as the
// loads part's moisture). The indirect stage brings the air toward the wet
// bulb of its secondary air (the outside air, or the return air) by its
// effectiveness, adding no water; a secondary air whose wet bulb is above
// the air's does not run it. (ASHRAE Handbook, HVAC Systems and Equipment,
// evaporative air cooling.) A share of the supply air passes the cooler, the
// rest bypasses it and mixes after. Above its outdoor limit it does not run.
//
// Short of its full output the indirect stage runs first (it adds no water),
// the direct one the rest. With a cooling coil the cooler runs alone while it
// meets the load, else the coil alone (SEPARATE), or the cooler first and the
// coil what is left (TOGETHER).
#pragma once

#include "Coils.h"

namespace zefsim::engine {

enum class EvaporativeStages { none, indirect, indirectDirect, direct };

struct EvaporativeCooler
{
    EvaporativeStages stages = EvaporativeStages::none;
    double indirectEffectiveness = 0.6, directEffectiveness = 0.85;
    double limit = 93.3; // C outdoor dry bulb, above which it is off
    double airShare = 1.0; // of the supply air through the cooler
    bool withCoil = false; // run together with the coil (else the one or the other)
    bool returnSecondary = false; // the indirect stage's secondary air is the return air
};

// The sensible cooling (W) of each stage at full output.
struct EvaporativeOutput
{
    double indirect = 0, direct = 0;
    double total() const { return indirect + direct; }
};

// At full output on the air entering it (capacityRate: its m cp, W/K, for
// all the supply air), with the secondary air and the outdoor dry bulb.
EvaporativeOutput evaporativeCapacity(const EvaporativeCooler& cooler, const AirState& entering,
    const AirState& secondary, double capacityRate, double pressure, double outdoor);

// What the cooler does toward a sensible need (W), with or without a coil to finish.
struct EvaporativeRun
{
    double cooling = 0; // W, sensible
    double water = 0; // kg/s turned to vapour
    AirState leaving; // the supply air after it (the bypassed air mixed back)
};
EvaporativeRun runEvaporativeCooler(const EvaporativeCooler& cooler, const EvaporativeOutput& full, double need,
    bool coil, const AirState& entering, double capacityRate, double massFlow);

} // namespace zefsim::engine
