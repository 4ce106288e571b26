// Plant equipment serving the air-side systems: boilers, electric chillers,
// cooling towers and pumps.
//
// Boilers and chillers follow the curve-based models of ASHRAE HVAC Systems
// and Equipment ("Boilers", "Liquid-chilling systems") in the usual simulation
// form (Hydeman, Webb et al., "Development and testing of a reformulated
// regression-based electric chiller model", ASHRAE Transactions 108(2), 2002):
// available capacity = reference capacity x CAP-FT(chilled water leaving,
// condenser water entering); power = available capacity / reference COP x
// EIR-FT x EIR-FPLR(part-load ratio). Each curve is 1 at the reference point.
// Below its minimum unloading ratio a chiller false-loads (hot-gas bypass): it
// draws the power of that ratio.
#pragma once

#include <string>

#include "Curves.h"

namespace zefsim::engine {

struct Boiler
{
    std::string name;
    double capacity = 0; // W
    double efficiency = 0.8; // full-load thermal efficiency (output / fuel, higher heating value)
    Curve hirPlr = unityCurve(); // fraction of full-load fuel at a part-load ratio
    bool hirPlrGiven = false; // false: fuel in proportion to the part-load ratio
    double auxiliaryPower = 0; // W electric while firing (burner fan, controls)
};

struct BoilerResult
{
    double delivered = 0; // W
    double unmet = 0; // W of the load above capacity
    double partLoadRatio = 0;
    double fuel = 0; // W
    double electric = 0; // W
};

BoilerResult operateBoiler(const Boiler& boiler, double load);

struct ElectricChiller
{
    std::string name;
    double referenceCapacity = 0; // W
    double referenceCop = 5.0;
    double referenceChilledWater = 6.67; // C, leaving
    double referenceCondenserWater = 29.44; // C, entering
    Curve capacityFT = unityCurve(); // of leaving chilled water and entering condenser water
    Curve eirFT = unityCurve();
    Curve eirPlr = unityCurve(); // fraction of full-load power at a part-load ratio
    bool eirPlrGiven = false; // false: power in proportion to the part-load ratio
    double minimumUnloadRatio = 0.1; // below it, false loading
};

struct ChillerResult
{
    double capacity = 0; // W available at these temperatures
    double delivered = 0; // W of cooling
    double unmet = 0; // W of the load above capacity
    double partLoadRatio = 0;
    double power = 0; // W electric
    double condenserHeat = 0; // W rejected: cooling + power
};

ChillerResult operateChiller(
    const ElectricChiller& chiller, double load, double chilledWaterLeaving, double condenserWaterEntering);

// An open cooling tower holding its leaving water at a set point where the
// weather allows. Its approach to the wet bulb at full fan is taken to grow in
// proportion to the heat rejected (the design approach at the design heat);
// below full duty the fan cycles, its power in proportion to the duty.
struct CoolingTower
{
    std::string name;
    double designHeat = 0; // W rejected at design
    double designApproach = 4.0; // K above the wet bulb at the design heat and full fan
    double fanPower = 0; // W at full speed
    double setpoint = 29.44; // C, leaving water
    double minimumLeaving = 18.0; // C, the tower never sends colder water
};

struct TowerResult
{
    double leavingWater = 0; // C
    double fanPower = 0; // W
    double fanFraction = 0; // of the hour at full speed
};

TowerResult operateTower(const CoolingTower& tower, double heat, double wetBulb);

// How a pump follows the flow its loop asks for.
enum class PumpControl {
    // Full speed and full power in every hour its loop runs, whatever the
    // flow asked for (the loop bypasses what it does not use).
    oneSpeed,
    // Half speed while the loop asks at most half the design flow: half the
    // flow at a quarter of the head, an eighth of the design power (the
    // affinity laws); full speed above.
    twoSpeed,
    // Speed follows the flow asked for, never below `minimumSpeed`; the
    // power by `partLoad` of the flow fraction run.
    variableSpeed,
};

struct Pump
{
    std::string name;
    double designFlow = 0; // m3/s
    double head = 0; // m of water
    double efficiency = 0.7; // of the pump
    double motorEfficiency = 0.9;
    Curve partLoad = unityCurve(); // variable speed: fraction of design power at a flow fraction
    PumpControl control = PumpControl::oneSpeed;
    double minimumSpeed = 0; // variable speed: the lowest fraction of the design flow it runs at

    double designPower() const; // W; throws std::invalid_argument naming the pump when its data are not positive
};

// Electric power of a pump while its loop asks for a fraction of its
// design flow, W (none when the loop asks for nothing).
double pumpPower(const Pump& pump, double flowFraction);

} // namespace zefsim::engine
