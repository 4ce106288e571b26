#include "AirHeatRecovery.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Psychrometrics.h"

namespace zefsim::engine {

namespace {

// Whether the run control lets the exchanger run this hour.
bool runs(const AirHeatRecovery& r, AirState outside, AirState exhaust, std::size_t hour)
{
    switch (r.run) {
    case AirHeatRecovery::Run::whenFansOn:
        return true;
    case AirHeatRecovery::Run::scheduled:
        return r.schedule.empty() || hour >= r.schedule.size() || r.schedule[hour] != 0;
    case AirHeatRecovery::Run::temperatureDifference:
        return std::abs(exhaust.t - outside.t) >= r.temperatureThreshold;
    case AirHeatRecovery::Run::enthalpyDifference:
        return std::abs(psychro::enthalpy(exhaust.t, exhaust.w) - psychro::enthalpy(outside.t, outside.w)) >=
            psychro::kCpAir * r.temperatureThreshold;
    }
    return true;
}

} // namespace

double frostLimit(AirState exhaust)
{
    if (!(exhaust.w > 0))
        return -std::numeric_limits<double>::infinity(); // dry air leaves no frost
    const double vapour = psychro::kStandardPressure * exhaust.w / (0.621945 + exhaust.w);
    return std::min(0.0, psychro::saturationTemperature(vapour));
}

RecoveryResult recoverHeat(
    const AirHeatRecovery& r, AirState outside, AirState exhaust, double outsideFlow, const RecoveryHour& hour)
{
    using C = AirHeatRecovery::Capacity;
    RecoveryResult out;
    out.leaving = outside;
    const double ratio = std::clamp(r.exhaustRatio, 0.0, 1.0);
    out.exhaustRatio = ratio;
    if (!r.present || !hour.minimumAir || !(outsideFlow > 0) || !runs(r, outside, exhaust, hour.hour))
        return out;
    const bool heats = exhaust.t > outside.t;
    if ((heats && r.mode == AirHeatRecovery::Mode::coolOnly) || (!heats && r.mode == AirHeatRecovery::Mode::heatOnly))
        return out;
    const double es = std::clamp(r.sensibleEffectiveness, 0.0, 1.0);
    const double el = std::clamp(r.latentEffectiveness, 0.0, 1.0);

    // The controls' share of the full exchange: each bound on the leaving
    // air's temperature (a ceiling while the exchanger heats the outside
    // air, a floor while it cools it) cuts it back.
    double x = 1.0;
    const double span = es * ratio * (exhaust.t - outside.t); // the full exchange's change
    const auto bound = [&](double leavingT) {
        if (std::abs(span) > 1e-12)
            x = std::min(x, std::clamp((leavingT - outside.t) / span, 0.0, 1.0));
    };
    const double f = hour.outsideFraction;
    const bool mixedTarget = hour.mixedAirTargetGiven && f > 1e-9;
    const double mixedBound = mixedTarget ? (hour.mixedAirTarget - (1 - f) * hour.returnT) / f : 0.0;
    switch (r.temperature) {
    case AirHeatRecovery::Temperature::floating:
        break;
    case AirHeatRecovery::Temperature::fixedSetpoint:
        bound(r.setpoint);
        break;
    case AirHeatRecovery::Temperature::mixedAirReset:
        if (mixedTarget)
            bound(mixedBound);
        break;
    }
    if (r.capacity == C::trimEconomiser && mixedTarget && heats && hour.zoneLoad > 0)
        bound(mixedBound);

    // Frost: the exhaust leaving the core at no less than the frost limit.
    double e = es * x;
    if (heats && e > 0 && r.frost != AirHeatRecovery::Frost::none) {
        const double limit = frostLimit(exhaust);
        if (exhaust.t - e * (exhaust.t - outside.t) < limit) {
            out.frost = true;
            switch (r.frost) {
            case AirHeatRecovery::Frost::none:
                break;
            case AirHeatRecovery::Frost::capacityControl:
                e = r.capacity == C::bypassExhaust ? 0.0 : std::max(0.0, (exhaust.t - limit) / (exhaust.t - outside.t));
                x = es > 0 ? e / es : 0.0;
                break;
            case AirHeatRecovery::Frost::preheatExhaust:
                if (e < 0.999) {
                    out.exhaustPreheat = (limit - e * outside.t) / (1 - e) - exhaust.t;
                    break;
                }
                // A core of effectiveness 1 gives the exhaust the outside
                // air's temperature whatever the exhaust's: warm the outside
                // air instead.
                [[fallthrough]];
            case AirHeatRecovery::Frost::preheatOutside:
                out.outsidePreheat = exhaust.t - (exhaust.t - limit) / e - outside.t;
                break;
            }
        }
    }
    out.exchange = x;
    // The core's pressure drops: a bypass takes its stream's share out of
    // them; a stopped or slowed wheel still has all the air cross it.
    if (hour.fanEfficiency > 0) {
        const double outsideShare = (r.capacity == C::bypassOutside ? x : 1.0) * (1 + std::max(0.0, r.purge));
        const double exhaustShare = ratio * (r.capacity == C::bypassExhaust ? x : 1.0);
        out.fanPower = outsideFlow *
            (std::max(0.0, r.outsidePressure) * outsideShare + std::max(0.0, r.exhaustPressure) * exhaustShare) /
            hour.fanEfficiency;
    }
    if (x <= 0 && out.preheatRise() <= 0)
        return out; // cut back to nothing
    out.running = true;
    const double to = outside.t + out.outsidePreheat, tex = exhaust.t + out.exhaustPreheat;
    out.leaving.t = to + e * ratio * (tex - to);
    out.leaving.w = outside.w + el * x * ratio * (exhaust.w - outside.w);
    return out;
}

RecoveryResult recoverHeat(const AirHeatRecovery& r, AirState outside, AirState exhaust, double outsideFlow,
    double zoneLoad, bool minimumAir, double fanEfficiency)
{
    RecoveryHour hour;
    hour.zoneLoad = zoneLoad;
    hour.minimumAir = minimumAir;
    hour.fanEfficiency = fanEfficiency;
    return recoverHeat(r, outside, exhaust, outsideFlow, hour);
}

HeatingCoilResult frostPreheat(const HeatingCoil* heating, double heat)
{
    HeatingCoilResult out;
    if (!(heat > 0))
        return out;
    out.delivered = heat;
    out.partLoadRatio = 1.0;
    if (!heating || heating->capacity <= 0) {
        out.electric = heat;
        return out;
    }
    switch (heating->source) {
    case HeatingSource::electric:
        out.electric = heat;
        break;
    case HeatingSource::furnace:
        out.fuel = heat / (heating->efficiency > 0 ? heating->efficiency : 1.0);
        break;
    case HeatingSource::hotWater:
        out.hotWater = heat;
        out.domesticWater = heating->domesticWater ? heat : 0.0; // a coil on the DHW loop
        break;
    }
    return out;
}

} // namespace zefsim::engine
