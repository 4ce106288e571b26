#include "AirHeatRecovery.h"

#include <algorithm>

namespace zefsim::engine {

RecoveryResult recoverHeat(const AirHeatRecovery& r, AirState outside, AirState exhaust, double outsideFlow,
    double zoneLoad, bool minimumAir, double fanEfficiency)
{
    RecoveryResult out;
    out.leaving = outside;
    if (!r.present || !minimumAir || !(outsideFlow > 0))
        return out;
    const bool heats = exhaust.t > outside.t;
    if ((heats && r.mode == AirHeatRecovery::Mode::coolOnly) || (!heats && r.mode == AirHeatRecovery::Mode::heatOnly))
        return out;
    if (!r.floatControl && ((heats && zoneLoad > 0) || (!heats && zoneLoad < 0)))
        return out;
    const double ratio = std::clamp(r.exhaustRatio, 0.0, 1.0);
    out.running = true;
    out.leaving.t = outside.t + std::clamp(r.sensibleEffectiveness, 0.0, 1.0) * ratio * (exhaust.t - outside.t);
    out.leaving.w = outside.w + std::clamp(r.latentEffectiveness, 0.0, 1.0) * ratio * (exhaust.w - outside.w);
    if (fanEfficiency > 0)
        out.fanPower =
            outsideFlow * (std::max(0.0, r.outsidePressure) + ratio * std::max(0.0, r.exhaustPressure)) / fanEfficiency;
    return out;
}

} // namespace zefsim::engine
