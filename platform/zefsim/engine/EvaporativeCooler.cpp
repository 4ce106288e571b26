/*
 * Sizes the cooling each evaporative stage can give at full output, then meets a sensible need
 * from it. The figures of evaporativeCapacity go into runEvaporativeCooler as `full`, so both
 * calls need the same entering air and capacity rate. Zero output stands for a cooler that is off,
 * and the run then leaves the air as it entered.
 */
#include "EvaporativeCooler.h"

#include <algorithm>

#include "PhysicalConstants.h"
#include "Psychrometrics.h"

namespace zefsim::engine {

EvaporativeOutput evaporativeCapacity(const EvaporativeCooler& cooler, const AirState& entering,
    const AirState& secondary, double capacityRate, double pressure, double outdoor)
{
    using S = EvaporativeStages;
    EvaporativeOutput out;
    if (cooler.stages == S::none || outdoor > cooler.limit || capacityRate <= 0)
        return out;
    const double passing = std::clamp(cooler.airShare, 0.0, 1.0) * capacityRate;
    double t = entering.t;
    if (cooler.stages == S::indirect || cooler.stages == S::indirectDirect) {
        const double wetBulb = psychro::wetBulb(secondary.t, secondary.w, pressure);
        t -= std::max(0.0, cooler.indirectEffectiveness * (t - wetBulb));
        out.indirect = passing * (entering.t - t);
    }
    // Starts from t as the indirect stage left it, so the two stages' cooling adds up without
    // counting any drop twice.
    if (cooler.stages == S::direct || cooler.stages == S::indirectDirect)
        out.direct =
            passing * std::max(0.0, cooler.directEffectiveness * (t - psychro::wetBulb(t, entering.w, pressure)));
    return out;
}

EvaporativeRun runEvaporativeCooler(const EvaporativeCooler& cooler, const EvaporativeOutput& full, double need,
    bool coil, const AirState& entering, double capacityRate, double massFlow)
{
    EvaporativeRun run;
    run.leaving = entering;
    if (need <= 0 || full.total() <= 0 || (coil && !cooler.withCoil && full.total() < need))
        return run;
    run.cooling = std::min(need, full.total());
    // Only cooling beyond the indirect stage's evaporates water: 5000 W met with 3000 W indirect
    // leaves 2000 W to divide by the latent heat.
    run.water = std::max(0.0, run.cooling - full.indirect) / constants::kMoistureLatentHeat;
    run.leaving = {entering.t - run.cooling / capacityRate, entering.w + (massFlow > 0 ? run.water / massFlow : 0.0)};
    return run;
}

} // namespace zefsim::engine
