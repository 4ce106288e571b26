/*
 * Works out one hour of a heating or cooling coil from its rated data, the entering air and the
 * load. For cooling, rateCoil first reduces the rated point to a bypass factor, a dry-air mass
 * flow and A0; operateCoil takes that rating, so it must be made first from the same coil. Heating
 * needs no such step: operateBaseboard turns a zone load or the outdoor temperature into a heater
 * load and hands it to operateHeatingCoil, while the heat pump splits its load between compressor
 * and resistance heat. No state is kept between calls.
 */
#include "Coils.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "PlantLoops.h"
#include "Psychrometrics.h"

namespace zefsim::engine {
namespace {

// Per kg of dry air, not of moist air, so it belongs with the dry-air mass flows used here.
double moistCp(double w) { return psychro::kCpAir + psychro::kCpVapour * w; }

// A bypass factor curve past its range cannot let more than nearly all the air by.
constexpr double kMaxBypassFactor = 0.99;

} // namespace

// A given bypass factor yields the dew point directly; otherwise the line from the entering to the
// rated leaving state is extended to saturation and the factor read off where they meet.
CoilRating rateCoil(const DxCoolingCoil& coil)
{
    if (coil.ratedCapacity <= 0 || coil.ratedAirFlow <= 0 || coil.ratedShr <= 0 || coil.ratedShr > 1)
        throw std::invalid_argument(
            "cooling coil " + coil.name + ": rated capacity, air flow and sensible heat ratio (0 to 1) must be given");
    const double tin = coil.ratedEnteringDryBulb;
    const double win = psychro::humidityRatioFromWetBulb(tin, coil.ratedEnteringWetBulb);
    CoilRating r;
    r.massFlow = coil.ratedAirFlow / psychro::specificVolume(tin, win);
    const double hin = psychro::enthalpy(tin, win);
    if (coil.ratedBypassFactor) {
        // Given: the dew point is where the coil line through it reaches the rated capacity.
        r.bypassFactor = *coil.ratedBypassFactor;
        // Negated so that a NaN is refused too. At 0 the logarithm for a0 would be infinite, and
        // at 1 the next division would be by zero.
        if (!(r.bypassFactor > 0 && r.bypassFactor < 1))
            throw std::invalid_argument(
                "cooling coil " + coil.name + ": the rated bypass factor must be above 0 and below 1");
        // Only 1 - BF of the air is cooled to the dew point: 10000 W at 0.5 kg/s and BF 0.2 needs
        // a drop of 10000 / (0.5 * 0.8) = 25000 J/kg.
        const double hadp = hin - coil.ratedCapacity / (r.massFlow * (1.0 - r.bypassFactor));
        r.apparatusDewPoint = psychro::saturationTemperatureFromEnthalpy(hadp);
        if (psychro::saturationHumidityRatio(r.apparatusDewPoint) <= 0 || r.apparatusDewPoint < -60.0)
            throw std::invalid_argument(
                "cooling coil " + coil.name + ": the rated point gives no dew point on the coil line");
        r.a0 = -std::log(r.bypassFactor) * r.massFlow;
        return r;
    }
    // Total capacity fixes the leaving enthalpy and its sensible part the leaving temperature; the
    // humidity ratio is what makes the two agree.
    const double hlv = hin - coil.ratedCapacity / r.massFlow;
    const double tlv = tin - coil.ratedCapacity * coil.ratedShr / (r.massFlow * moistCp(win));
    const double wlv = (hlv - psychro::kCpAir * tlv) / (psychro::kHfg0 + psychro::kCpVapour * tlv);
    // A sensible heat ratio of 1 leaves the humidity unchanged, so the tolerance lets rounding
    // pass; anything more would mean a coil that adds moisture.
    if (wlv > win + 1e-12 || wlv <= 0)
        throw std::invalid_argument(
            "cooling coil " + coil.name + ": the rated point gives no dew point on the coil line");
    // Extend the line from the entering through the leaving state (s = 1)
    // until it meets saturation: s = 1 / (1 - BF).
    auto excess = [&](double s) {
        // Negative while the point is short of saturation, positive beyond it; the searches below
        // rely on that sign.
        const double h = hin + s * (hlv - hin);
        const double w = win + s * (wlv - win);
        const double t = psychro::temperatureFromEnthalpy(h, w);
        if (t < -60.0 || w <= 0)
            return 1.0; // far past saturation
        return w - psychro::saturationHumidityRatio(t);
    };
    if (excess(1.0) >= 0)
        throw std::invalid_argument(
            "cooling coil " + coil.name + ": the rated leaving air is supersaturated (capacity too high for the flow)");
    double lo = 1.0, hi = 2.0;
    // Doubling keeps the last unsaturated point in lo, so the crossing lies between lo and hi when
    // the loop ends.
    while (excess(hi) < 0) {
        lo = hi;
        hi *= 2.0;
        if (hi > 1e6)
            throw std::invalid_argument(
                "cooling coil " + coil.name + ": the rated point gives no dew point on the coil line");
    }
    // The pass limit matters for large s, where neighbouring doubles lie further apart than 1e-12
    // and the width test alone might never be met.
    for (int i = 0; i < 200 && hi - lo > 1e-12; ++i) {
        const double mid = 0.5 * (lo + hi);
        (excess(mid) < 0 ? lo : hi) = mid;
    }
    const double s = 0.5 * (lo + hi);
    // For example, s = 1.25 gives BF = 1 - 1 / 1.25 = 0.2.
    r.bypassFactor = 1.0 - 1.0 / s;
    r.apparatusDewPoint = psychro::temperatureFromEnthalpy(hin + s * (hlv - hin), win + s * (wlv - win));
    r.a0 = -std::log(r.bypassFactor) * r.massFlow;
    return r;
}

// Finds the full-load state first, then the part-load ratio from the sensible load alone, and last
// the power. With no sensible load the full-load fields are still filled, while the hour's output
// and power stay 0.
CoolingCoilResult operateCoil(const DxCoolingCoil& coil, const CoilRating& rating, AirState entering, double massFlow,
    double outdoor, double sensibleLoad, double pressure)
{
    if (massFlow <= 0)
        throw std::invalid_argument("cooling coil " + coil.name + ": no air flow");
    CoolingCoilResult r;
    const double ewb = psychro::wetBulb(entering.t, entering.w, pressure);
    const double flowFraction = massFlow / rating.massFlow;
    const double cp = moistCp(entering.w);
    r.totalCapacity =
        coil.ratedCapacity * coil.capacityFT.evaluateSi(ewb, outdoor) * coil.capacityFF.evaluate(flowFraction);
    const double hin = psychro::enthalpy(entering.t, entering.w);
    const double hlv = hin - r.totalCapacity / massFlow;
    // The bypass factor at a part-load ratio: the rated one carried off the
    // rated flow by the held transfer units, or by its curves where given.
    const auto bypassAt = [&](double plr) {
        // With held transfer units, a rated BF of 0.2 becomes 0.2 squared, 0.04, at half the rated
        // flow.
        double bf = coil.bypassFF ? rating.bypassFactor * coil.bypassFF->evaluate(flowFraction)
                                  : std::exp(-rating.a0 / massFlow);
        if (coil.bypassFT)
            bf *= coil.bypassFT->evaluateSi(ewb, entering.t);
        if (coil.bypassPlr)
            bf *= coil.bypassPlr->evaluate(plr);
        // The upper limit also keeps the division by 1 - bf in atFullLoad finite.
        return std::clamp(bf, 0.0, kMaxBypassFactor);
    };
    // The full-load leaving state and sensible capacity at a bypass factor.
    const auto atFullLoad = [&](double bf) {
        // Writes straight into r, so the last call decides the reported state; r.totalCapacity
        // must already be set.
        r.bypassFactor = bf;
        const double hadp = hin - r.totalCapacity / (massFlow * (1.0 - bf));
        r.apparatusDewPoint = psychro::saturationTemperatureFromEnthalpy(hadp, pressure);
        const double wadp = psychro::saturationHumidityRatio(r.apparatusDewPoint, pressure);
        const bool dry = wadp >= entering.w; // a dew point above the entering air's: sensible heat only
        if (coil.sensibleFT && !dry) {
            const double rated = coil.ratedCapacity * coil.ratedShr * coil.sensibleFT->evaluateSi(ewb, outdoor) *
                coil.capacityFF.evaluate(flowFraction);
            // With massFlow * cp at 600 W/K and BF 0.2, air entering 2 C above the rated dry bulb
            // adds 600 * 0.8 * 2 = 960 W.
            const double sensible = std::clamp(
                rated + massFlow * cp * (1.0 - bf) * (entering.t - coil.ratedEnteringDryBulb), 0.0, r.totalCapacity);
            const double tlv = entering.t - sensible / (massFlow * cp);
            const double wlv = std::clamp(
                (hlv - psychro::kCpAir * tlv) / (psychro::kHfg0 + psychro::kCpVapour * tlv), 0.0, entering.w);
            r.leaving = {tlv, wlv};
            r.sensibleCapacity = sensible;
            return;
        }
        // Humidity ratios of 0.011 entering and 0.007 at the dew point with BF 0.25 leave 0.011 -
        // 0.004 * 0.75 = 0.008.
        const double wlv = dry ? entering.w : entering.w + (wadp - entering.w) * (1.0 - bf);
        r.leaving = {psychro::temperatureFromEnthalpy(hlv, wlv), wlv};
        r.sensibleCapacity = std::min(r.totalCapacity, massFlow * cp * (entering.t - r.leaving.t));
    };
    const auto partLoad = [&] {
        return r.sensibleCapacity > 0 ? std::clamp(sensibleLoad / r.sensibleCapacity, 0.0, 1.0) : 0.0;
    };
    atFullLoad(bypassAt(1.0));
    r.partLoadRatio = partLoad();
    // A bypass factor that follows the part-load ratio moves the capacity
    // that sets the ratio: iterate to the ratio that both agree on.
    for (int i = 0; coil.bypassPlr && r.partLoadRatio > 0 && i < 50; ++i) {
        const double before = r.partLoadRatio;
        atFullLoad(bypassAt(before));
        r.partLoadRatio = partLoad();
        if (std::abs(r.partLoadRatio - before) < 1e-10)
            break;
    }
    // Latent heat follows the sensible ratio: capacities of 10000 W total and 7500 W sensible
    // under a 3000 W load give 0.4, so 4000 W total.
    r.total = r.totalCapacity * r.partLoadRatio;
    r.sensible = r.sensibleCapacity * r.partLoadRatio;
    const double fullPower =
        r.totalCapacity * coil.ratedEir * coil.eirFT.evaluateSi(ewb, outdoor) * coil.eirFF.evaluate(flowFraction);
    if (r.partLoadRatio <= 0)
        return r;
    double share = partLoadFraction(coil.eirPlr, coil.eirPlrGiven, r.partLoadRatio);
    if (coil.cyclingLoss) {
        // Cycling: the unit runs PLR / PLF of the hour for PLR of its output, at most all of it.
        const double plf = coil.cyclingLoss->evaluate(std::max(r.partLoadRatio, coil.cyclingLossMinimum));
        // A share of 0.5 at a part-load factor of 0.875 becomes 0.571; a factor of zero or less
        // counts as running the whole hour.
        share = plf > 0 ? std::min(1.0, share / plf) : 1.0;
    }
    r.power = fullPower * share;
    return r;
}

HeatingCoilResult operateHeatingCoil(const HeatingCoil& coil, double load, const CoilHour& at)
{
    if (coil.capacity <= 0 || coil.efficiency <= 0)
        throw std::invalid_argument("heating coil " + coil.name + ": capacity and efficiency must be positive");
    HeatingCoilResult r;
    // Only a hot-water coil with a secondary supply has its capacity adjusted, by its load as a
    // fraction of nominal capacity held within 0 to 1.
    const double capacity = coil.secondary && coil.source == HeatingSource::hotWater ? coil.capacity *
            hotCoilCapacityFraction(
                *coil.secondary, at.entering, std::min(1.0, std::max(0.0, load) / coil.capacity), at.outdoor, at.hour)
                                                                                     : coil.capacity;
    const LoadShare share = shareLoad(load, capacity);
    r.delivered = share.delivered;
    r.partLoadRatio = share.partLoadRatio;
    if (r.partLoadRatio <= 0)
        return r;
    switch (coil.source) {
    case HeatingSource::electric:
        r.electric = r.delivered;
        break;
    case HeatingSource::furnace:
        // 20000 W at efficiency 0.8 burns 25000 W of fuel at full load, before the part-load
        // fraction.
        r.fuel = coil.capacity / coil.efficiency * partLoadFraction(coil.hirPlr, coil.hirPlrGiven, r.partLoadRatio);
        r.electric = coil.auxiliaryPower * r.partLoadRatio;
        break;
    case HeatingSource::hotWater:
        r.hotWater = r.delivered;
        // A part of hotWater, not an addition to it; summing the two would count the heat twice.
        if (coil.domesticWater)
            r.domesticWater = r.hotWater;
        break;
    }
    return r;
}

HeatingCoilResult operateBaseboard(
    const Baseboard& b, double zoneLoad, double outdoor, double zoneAir, std::size_t hour)
{
    // Must come before operateHeatingCoil, which throws on a capacity of 0.
    if (b.heater.capacity <= 0)
        return {};
    double load = std::max(0.0, -zoneLoad);
    if (b.outdoorReset) {
        const double span = b.zeroOutputOutdoor - b.fullOutputOutdoor;
        // With the default limits, 0.25 C outdoors gives 18.05 / 36.1 = 0.5 of the rating. Limits
        // that leave no span act as a switch at zeroOutputOutdoor.
        const double share = span > 0 ? std::clamp((b.zeroOutputOutdoor - outdoor) / span, 0.0, 1.0)
                                      : (outdoor < b.zeroOutputOutdoor ? 1.0 : 0.0);
        load = share * b.heater.capacity;
    }
    if (load <= 0)
        return {};
    return operateHeatingCoil(b.heater, load, {zoneAir, outdoor, hour});
}

HeatPumpHeatingResult operateHeatPumpHeating(const HeatPumpHeatingCoil& coil, double load, double outdoor)
{
    if (coil.ratedCapacity <= 0 || coil.ratedCop <= 0 || coil.supplementaryCapacity < 0)
        throw std::invalid_argument("heat pump " + coil.name + ": capacity and COP must be positive");
    HeatPumpHeatingResult r;
    // Below the lockout the capacity stays 0, leaving the load to the supplementary heat; the
    // floor at 0 guards against a curve that goes negative.
    if (outdoor >= coil.minimumOutdoor)
        r.compressorCapacity = std::max(0.0, coil.ratedCapacity * coil.capacityFT.evaluateSi(outdoor));
    const LoadShare compressor = shareLoad(load, r.compressorCapacity);
    // 8000 W available at a COP of 3.2 and a curve value of 1.25 draws 3125 W at full load.
    // Resistance heat is not included.
    if (compressor.partLoadRatio > 0)
        r.compressorPower = r.compressorCapacity / coil.ratedCop * coil.eirFT.evaluateSi(outdoor) *
            partLoadFraction(coil.eirPlr, coil.eirPlrGiven, compressor.partLoadRatio);
    // A 12000 W load on an 8000 W compressor with 3000 W of resistance heat delivers 11000 W; the
    // shortfall shows only as delivered falling below the load.
    r.supplementary = std::min(compressor.unmet, coil.supplementaryCapacity);
    r.delivered = compressor.delivered + r.supplementary;
    return r;
}

} // namespace zefsim::engine
