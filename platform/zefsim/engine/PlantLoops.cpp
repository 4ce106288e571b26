/*
 * Works out a loop's water temperature for the hour, what coils can draw from that water, how heat
 * is split among heat-rejection units, and what chillers yield as heating. The coil functions get
 * their water from secondarySupplyTemperature, which evaluates one reset for the secondary loop
 * and one for its primary. operateTowers settles every unit's share of the heat before running any
 * unit. Nothing is kept between calls; the hour and weather come in as arguments.
 */
#include "PlantLoops.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace zefsim::engine {

double loopSupplyTemperature(const SupplyReset& reset, double outdoorDryBulb, double loadFraction, std::size_t hour)
{
    double f = 1.0; // 1 at the design condition, 0 at the mild one
    switch (reset.control) {
    case SupplyControl::fixed:
        return reset.design;
    case SupplyControl::scheduled:
        return hour < reset.hourly.size() ? reset.hourly[hour] : reset.design;
    case SupplyControl::outdoorReset:
        if (reset.outdoorDesign == reset.outdoorMild)
            throw std::invalid_argument("loop reset: its design and mild outdoor temperatures are the same");
        // Both differences change sign together, so one formula serves hot and chilled water:
        // design at -10 C, mild at 10 C and 0 C outdoors give -10 / -20 = 0.5.
        f = (outdoorDryBulb - reset.outdoorMild) / (reset.outdoorDesign - reset.outdoorMild);
        break;
    case SupplyControl::loadReset:
        f = loadFraction;
        break;
    }
    // Conditions beyond either end, or a load above capacity, hold the end value instead of
    // extrapolating.
    f = std::clamp(f, 0.0, 1.0);
    return reset.mild + f * (reset.design - reset.mild);
}

SecondaryWater secondarySupplyTemperature(
    const SecondarySupply& s, double outdoorDryBulb, double loadFraction, std::size_t hour)
{
    SecondaryWater w;
    w.primary = loopSupplyTemperature(s.primary, outdoorDryBulb, loadFraction, hour);
    const double own = loopSupplyTemperature(s.own, outdoorDryBulb, loadFraction, hour);
    w.supply = s.chilled ? std::max(own, w.primary) : std::min(own, w.primary);
    return w;
}

double chilledCoilShare(double capacity, double total, double sensible, double entering, double capacityRate,
    const SecondarySupply* secondary, double outdoorDryBulb, std::size_t hour)
{
    // The total load must be above zero, since each share divides by it.
    if (!secondary)
        return std::min(1.0, capacity / total);
    // A coil without capacity counts as fully loaded, which puts a load reset at its design
    // temperature.
    const SecondaryWater w = secondarySupplyTemperature(
        *secondary, outdoorDryBulb, capacity > 0 ? std::min(1.0, total / capacity) : 1.0, hour);
    // Past this test the entering air is warmer than the primary's water, so the division below
    // has a positive divisor.
    if (!(w.supply > w.primary) || !(entering > w.primary))
        return std::min(1.0, capacity / total);
    const double lift = std::max(0.0, entering - w.supply);
    // With 10 kW of capacity, air at 26 C, primary water at 6 C and supply at 11 C, the lift is 15
    // of 20 K: 7.5 kW, or 0.83 of a 9 kW load.
    double share = std::min(1.0, capacity * lift / (entering - w.primary) / total);
    // Air can be cooled by the lift at most: 400 W/K over 15 K is 6 kW, which holds an 8 kW
    // sensible load to a share of 0.75.
    if (sensible > 0)
        share = std::min(share, capacityRate * lift / sensible);
    return share;
}

double hotCoilCapacityFraction(
    const SecondarySupply& s, double entering, double loadFraction, double outdoorDryBulb, std::size_t hour)
{
    const SecondaryWater w = secondarySupplyTemperature(s, outdoorDryBulb, loadFraction, hour);
    if (!(w.supply < w.primary))
        return 1.0;
    // Returning here also keeps the divisor below positive, as entering < supply < primary from
    // then on.
    if (!(entering < w.supply))
        return 0.0;
    return std::clamp((w.supply - entering) / (w.primary - entering), 0.0, 1.0);
}

namespace {

// What a unit rejects at full fan with its water at its set point, W (none
// when the air is too warm for it).
double capacityAtSetpoint(const CoolingTower& t, double wetBulb, double dryBulb)
{
    // A dry bulb below absolute zero, such as the default -1000, means not given, and the wet bulb
    // stands in.
    const double air = t.kind == HeatRejectionKind::dryCooler && dryBulb > -273.15 ? dryBulb : wetBulb;
    const double exchanger = t.kind == HeatRejectionKind::openTowerWithExchanger ? t.exchangerApproach : 0.0;
    const double target = std::max(t.setpoint, t.minimumLeaving);
    // Inverts the rule that the approach grows with the heat: a 100 kW unit with a 4 K design
    // approach, holding 28 C in 25 C air, rejects 100 x 3 / 4 = 75 kW.
    return std::max(0.0, t.designHeat * (target - exchanger - air) / t.designApproach);
}

} // namespace

TowersResult operateTowers(
    const CoolingTower& first, std::span<const CoolingTower> more, double heat, double wetBulb, double dryBulb)
{
    TowersResult r;
    if (more.empty()) {
        const TowerResult t = operateTower(first, heat, wetBulb, dryBulb);
        r.leavingWater = t.leavingWater;
        r.fanPower = t.fanPower;
        r.heat = {std::max(0.0, heat)};
        r.fan = {t.fanPower};
        return r;
    }
    std::vector<const CoolingTower*> units{&first};
    for (const CoolingTower& t : more)
        units.push_back(&t);
    r.heat.assign(units.size(), 0.0);
    double atSetpoint = 0, design = 0;
    for (const CoolingTower* t : units) {
        // Checked before capacityAtSetpoint, which divides by the design approach.
        if (t->designHeat <= 0 || t->designApproach <= 0)
            throw std::invalid_argument("cooling tower " + t->name + ": design heat and approach must be positive");
        atSetpoint += capacityAtSetpoint(*t, wetBulb, dryBulb);
        design += t->designHeat;
    }
    const double q = std::max(0.0, heat);
    if (q > atSetpoint) {
        for (std::size_t k = 0; k < units.size(); ++k)
            r.heat[k] = q * units[k]->designHeat / design;
    } else {
        double left = q;
        for (std::size_t k = 0; k < units.size() && left > 0; ++k) {
            const bool last = k + 1 == units.size();
            // The last unit takes the remainder uncapped, so rounding in the subtractions cannot
            // leave heat unassigned.
            r.heat[k] = last ? left : std::min(left, capacityAtSetpoint(*units[k], wetBulb, dryBulb));
            left -= r.heat[k];
        }
    }
    double mixed = 0, flow = 0;
    r.fan.assign(units.size(), 0.0);
    for (std::size_t k = 0; k < units.size(); ++k) {
        const TowerResult t = operateTower(*units[k], r.heat[k], wetBulb, dryBulb);
        r.fanPower += t.fanPower;
        r.fan[k] = t.fanPower;
        // Counting the first unit even when idle keeps the flow above zero, so an hour without
        // heat still has a water temperature.
        if (r.heat[k] > 0 || k == 0) { // the first unit always carries the water
            mixed += units[k]->designHeat * t.leavingWater;
            flow += units[k]->designHeat;
        }
    }
    r.leavingWater = mixed / flow;
    return r;
}

double recoverableHeat(HeatRecovery recovery, const ChillerResult& r)
{
    switch (recovery) {
    case HeatRecovery::none:
        return 0.0;
    case HeatRecovery::condenser:
        return r.condenserHeat;
    case HeatRecovery::engine:
        return kEngineRecoverableFraction * r.fuel;
    }
    return 0.0;
}

double heatPumpHeatingCop(const Chiller& chiller, double sourceWater, double hotWaterEntering)
{
    if (chiller.eirFTGiven) {
        const double eirFT = chiller.eirFT.evaluateSi(sourceWater, hotWaterEntering);
        // A curve value of zero or less cannot be divided by meaningfully, so the rated heating
        // COP is used.
        return eirFT > 0 ? 1.0 + chiller.referenceCop / eirFT : chiller.referenceCop + 1.0;
    }
    static constexpr double kKelvin = 273.15, kLeastLift = 5.0;
    const auto carnot = [](double source, double sink) {
        return (sink + kKelvin) / std::max(kLeastLift, sink - source);
    };
    const double rated = carnot(chiller.referenceChilledWater, chiller.referenceCondenserWater);
    // With a COP of 5 rated at 6.67 and 29.44 C, the rated Carnot figure is 302.59 / 22.77 =
    // 13.29; at 10 and 40 C it is 313.15 / 30 = 10.44, giving 6 x 10.44 / 13.29 = 4.71.
    return std::max(1.0, (chiller.referenceCop + 1.0) * carnot(sourceWater, hotWaterEntering) / rated);
}

HeatPumpHeating operateHeatPumpHeating(const Chiller& chiller, double load, double sourceWater, double hotWaterEntering)
{
    if (chiller.referenceCapacity <= 0 || chiller.referenceCop <= 0)
        throw std::invalid_argument("heat-pump chiller " + chiller.name + ": capacity and COP must be positive");
    HeatPumpHeating r;
    const double capacity = chiller.referenceCapacity * (1.0 + 1.0 / chiller.referenceCop);
    const LoadShare share = shareLoad(load, capacity);
    r.delivered = share.delivered;
    r.unmet = share.unmet;
    // Without this return, the minimum unloading ratio below would charge power to a machine that
    // has no load.
    if (share.partLoadRatio <= 0)
        return r;
    const double plr = std::max(share.partLoadRatio, chiller.minimumUnloadRatio);
    const double cop = std::isnan(sourceWater) || std::isnan(hotWaterEntering)
        ? chiller.referenceCop + 1.0
        : heatPumpHeatingCop(chiller, sourceWater, hotWaterEntering);
    // At the rating this matches the cooling side: 100 kW at a COP of 5 heats with 120 kW, and 120
    // / 6 is the same 20 kW of compressor power, before the part-load fraction.
    r.power = capacity / cop * partLoadFraction(chiller.eirPlr, chiller.eirPlrGiven, plr);
    return r;
}

} // namespace zefsim::engine
