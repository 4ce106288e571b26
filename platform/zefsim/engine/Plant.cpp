/*
 * Turns an hour's load on a boiler, chiller, cooling tower or pump into the fuel, heat and
 * electricity it takes. Boilers and chillers first split the load into what they deliver and what
 * stays unmet, then scale their full-load input by part-load curves, and for chillers by water
 * temperatures too. Chillers also report the heat left for the condenser water, and the tower
 * finds the leaving water temperature and fan power for a given heat. The functions keep no state,
 * and equipment data they cannot work with raises invalid_argument.
 */
#include "Plant.h"
#include "PhysicalConstants.h"

#include <algorithm>
#include <stdexcept>

namespace zefsim::engine {
namespace {

using constants::kGravity; // m/s2
using constants::kWaterDensity; // kg/m3 at 20 C

// A full-load input at the hour's water temperatures and part-load ratio.
double curvedInput(double fullLoad, const Curve& byTemperatures, const Curve& byPartLoad, bool partLoadGiven,
    double plr, double chilledWaterLeaving, double condenserWaterEntering)
{
    return fullLoad * byTemperatures.evaluateSi(chilledWaterLeaving, condenserWaterEntering) *
        partLoadFraction(byPartLoad, partLoadGiven, plr);
}

} // namespace

BoilerResult operateBoiler(const Boiler& boiler, double load)
{
    if (boiler.capacity <= 0 || boiler.efficiency <= 0)
        throw std::invalid_argument("boiler " + boiler.name + ": capacity and efficiency must be positive");
    BoilerResult r;
    const LoadShare share = shareLoad(load, boiler.capacity);
    r.delivered = share.delivered;
    r.unmet = share.unmet;
    r.partLoadRatio = share.partLoadRatio;
    // An idle boiler returns before its auxiliaries are reckoned, so it draws nothing.
    if (r.partLoadRatio <= 0)
        return r;
    // Capacity over efficiency is the full-load input: 100 kW at 0.8 takes 125 kW, before the
    // part-load fraction.
    const double input =
        boiler.capacity / boiler.efficiency * partLoadFraction(boiler.hirPlr, boiler.hirPlrGiven, r.partLoadRatio);
    if (boiler.electric())
        r.heatingElectric = input;
    else
        r.fuel = input;
    r.electric = (boiler.auxiliaryPower + std::max(0.0, boiler.electricInputRatio) * boiler.capacity) * r.partLoadRatio;
    return r;
}

double designCondenserHeat(const Chiller& chiller)
{
    const double q = chiller.referenceCapacity;
    switch (chiller.drive) {
    case ChillerDrive::electric:
        // The compressor's power ends up in the condenser water: 1000 kW at a COP of 5 rejects
        // 1200 kW.
        return q * (1.0 + 1.0 / chiller.referenceCop);
    case ChillerDrive::hotWaterAbsorption:
    case ChillerDrive::directFiredAbsorption:
        return q * (1.0 + chiller.heatInputRatio + chiller.electricInputRatio);
    case ChillerDrive::engine:
        // Only the shaft's share of the fuel reaches the condenser, as in operateChiller; the two
        // must stay in step.
        return q * (1.0 + kEngineShaftEfficiency * chiller.heatInputRatio);
    }
    return q;
}

ChillerResult operateChiller(
    const Chiller& chiller, double load, double chilledWaterLeaving, double condenserWaterEntering)
{
    const bool electric = chiller.drive == ChillerDrive::electric;
    if (chiller.referenceCapacity <= 0 || (electric && chiller.referenceCop <= 0))
        throw std::invalid_argument("chiller " + chiller.name + ": capacity and COP must be positive");
    if (!electric && (chiller.heatInputRatio <= 0 || chiller.electricInputRatio < 0))
        throw std::invalid_argument("chiller " + chiller.name + ": its heat-input ratio must be positive");
    ChillerResult r;
    // The load is shared against the capacity at these water temperatures, not the reference one,
    // so a chiller can leave load unmet below its reference capacity.
    r.capacity = chiller.referenceCapacity * chiller.capacityFT.evaluateSi(chilledWaterLeaving, condenserWaterEntering);
    if (r.capacity <= 0)
        throw std::invalid_argument("chiller " + chiller.name + ": its capacity curve gives no capacity at " +
            std::to_string(chilledWaterLeaving) + " C / " + std::to_string(condenserWaterEntering) + " C");
    const LoadShare share = shareLoad(load, r.capacity);
    r.delivered = share.delivered;
    r.unmet = share.unmet;
    r.partLoadRatio = share.partLoadRatio;
    if (r.partLoadRatio <= 0)
        return r;
    // Below the minimum unloading ratio the input stops falling: at a load ratio of 0.1 and a
    // minimum of 0.25 the curves are read at 0.25, while the delivered cooling and the reported
    // ratio stay at 0.1.
    const double plr = std::max(r.partLoadRatio, chiller.minimumUnloadRatio);
    const auto input = [&](double fullLoad) {
        return curvedInput(fullLoad, chiller.eirFT, chiller.eirPlr, chiller.eirPlrGiven, plr, chilledWaterLeaving,
            condenserWaterEntering);
    };
    if (electric) {
        // Uses the hour's capacity, so the temperatures act twice: through the capacity curve and
        // through the input curve.
        r.power = input(r.capacity / chiller.referenceCop);
        r.condenserHeat = r.delivered + r.power;
        return r;
    }
    // The solution pumps and controls: at the false-loaded ratio where a curve
    // says how they unload, otherwise in proportion to what is delivered.
    r.power = curvedInput(r.capacity * chiller.electricInputRatio, chiller.electricFT, chiller.electricPlr,
        chiller.electricPlrGiven, chiller.electricPlrGiven ? plr : r.partLoadRatio, chilledWaterLeaving,
        condenserWaterEntering);
    const double heat = input(r.capacity * chiller.heatInputRatio);
    if (chiller.drive == ChillerDrive::engine) {
        r.fuel = heat;
        r.condenserHeat = r.delivered + kEngineShaftEfficiency * r.fuel;
    } else {
        (chiller.drive == ChillerDrive::hotWaterAbsorption ? r.heatInput : r.fuel) = heat;
        // An absorption machine rejects all it takes in: the cooling load, the driving heat and
        // the pumps' electricity.
        r.condenserHeat = r.delivered + heat + r.power;
    }
    return r;
}

double towerFanFraction(TowerControl control, double duty)
{
    const double f = std::clamp(duty, 0.0, 1.0);
    if (f <= 0)
        return 0.0;
    switch (control) {
    case TowerControl::oneSpeedFan:
        return f;
    case TowerControl::twoSpeedFan:
        // Half speed rejects half; above half duty it runs x of the hour at
        // full speed, 0.5 (1 - x) + x = f.
        if (f <= 0.5)
            return 0.125 * (f / 0.5);
        // The half-speed part of the hour costs an eighth of full power. At a duty of 0.75 the fan
        // runs half the hour at each speed: 0.5 + 0.125 x 0.5 = 0.5625. Both branches give 0.125
        // at a duty of 0.5, so there is no jump.
        return (2 * f - 1) + 0.125 * (2 - 2 * f);
    case TowerControl::variableSpeedFan:
        return f * f * f;
    case TowerControl::fluidBypass:
        return 1.0;
    case TowerControl::dischargeDamper:
        return 0.5 + 0.5 * f;
    }
    return f;
}

TowerResult operateTower(const CoolingTower& tower, double heat, double wetBulb, double dryBulb)
{
    if (tower.designHeat <= 0 || tower.designApproach <= 0)
        throw std::invalid_argument("cooling tower " + tower.name + ": design heat and approach must be positive");
    // A dry cooler works against the dry bulb; a value at or below absolute zero counts as not
    // given and the wet bulb stands in.
    const double air = tower.kind == HeatRejectionKind::dryCooler && dryBulb > -273.15 ? dryBulb : wetBulb;
    const double exchanger = tower.kind == HeatRejectionKind::openTowerWithExchanger ? tower.exchangerApproach : 0.0;
    TowerResult r;
    const double target = std::max(tower.setpoint, tower.minimumLeaving);
    if (heat <= 0) {
        // With no heat to reject the water settles at the air's temperature plus the exchanger's
        // approach, but not below the target, and the fan power is not reckoned.
        r.leavingWater = std::max(air + exchanger, target);
        return r;
    }
    // At full fan the approach is designApproach x heat / designHeat.
    const double fullFanLeaving = air + tower.designApproach * heat / tower.designHeat + exchanger;
    double duty = 1.0;
    if (fullFanLeaving >= target) {
        r.leavingWater = fullFanLeaving;
    } else {
        // Heat the tower could reject at full fan with its water at the target,
        // of which the fan delivers the needed share.
        const double capacityAtTarget = tower.designHeat * (target - exchanger - air) / tower.designApproach;
        r.leavingWater = target;
        // Take a design of 1000 kW at a 4 K approach, air at 20 C, a target of 25 C and no
        // exchanger. A heat of 500 kW would leave at 22 C at full fan, the tower could reject 1250
        // kW at the target, and the duty is 0.4. This branch is reached only with the target above
        // the full-fan temperature, so the divisor is positive.
        duty = std::clamp(heat / capacityAtTarget, 0.0, 1.0);
    }
    r.fanFraction = towerFanFraction(tower.control, duty);
    r.fanPower = tower.fanPower * r.fanFraction;
    return r;
}

double Pump::designPower() const
{
    if (designFlow <= 0 || head <= 0 || efficiency <= 0 || efficiency > 1 || motorEfficiency <= 0 ||
        motorEfficiency > 1)
        throw std::invalid_argument("pump " + name + ": flow, head and efficiencies (0 to 1) must be given");
    // Hydraulic power over both efficiencies: 0.01 m3/s against 20 m at 0.7 and 0.9 takes about
    // 3108 W.
    return kWaterDensity * kGravity * head * designFlow / (efficiency * motorEfficiency);
}

double pumpPower(const Pump& pump, double flowFraction)
{
    // A stopped pump returns before designPower checks its data.
    if (flowFraction <= 0)
        return 0.0;
    const double fraction = std::min(flowFraction, 1.0);
    switch (pump.control) {
    case PumpControl::oneSpeed:
        break;
    case PumpControl::twoSpeed:
        // Half speed carries up to half the flow at an eighth of the power, by the cube law; above
        // that the pump runs at full speed.
        if (fraction <= 0.5)
            return pump.designPower() * 0.125;
        break;
    case PumpControl::variableSpeed:
        // The curve is not read below the minimum speed, so at low flow the power levels off
        // there.
        return pump.designPower() * pump.partLoad.evaluate(std::max(fraction, std::clamp(pump.minimumSpeed, 0.0, 1.0)));
    }
    return pump.designPower();
}

} // namespace zefsim::engine
