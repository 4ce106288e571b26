// Plant equipment serving the air-side systems: boilers, chillers, cooling
// towers and pumps.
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
//
// Heat-driven chillers keep the same capacity curve and part-load form, with
// the heat (or fuel) they take in place of the compressor's power: heat =
// available capacity x heat-input ratio x EIR-FT x EIR-FPLR(part-load ratio);
// their solution pumps and controls draw the electric-input ratio of the
// capacity, in proportion to the part-load ratio. An absorption chiller
// rejects to its condenser water the cooling plus all the heat it takes; an
// engine-driven one rejects the cooling plus the engine's shaft work (the
// rest of the fuel leaves by the engine's own radiator and exhaust).
#pragma once

#include <string>

#include "Curves.h"

namespace zefsim::engine {

enum class BoilerKind {
    hotWater, // natural draft
    hotWaterForcedDraft,
    electricHotWater,
    steam, // natural draft
    steamForcedDraft,
    electricSteam,
};

// A boiler fires to meet its load; fuel = capacity / efficiency x the
// part-load fraction. Its electricity while firing (controls, and the draft
// fan of a forced-draft boiler) is `electricInputRatio` of the capacity, in
// proportion to the part-load ratio. An electric boiler takes no fuel: its
// whole input is electricity, capacity / efficiency x the part-load fraction.
// A steam boiler serves the coils through its steam mains and returns its
// condensate by gravity: its loop needs no circulating pump.
struct Boiler
{
    std::string name;
    double capacity = 0; // W
    double efficiency = 0.8; // full-load thermal efficiency (output / fuel, higher heating value)
    Curve hirPlr = unityCurve(); // fraction of full-load fuel at a part-load ratio
    bool hirPlrGiven = false; // false: fuel in proportion to the part-load ratio
    double auxiliaryPower = 0; // W electric while firing at full load (burner fan, controls)
    double electricInputRatio = 0; // further electricity while firing, per unit of capacity
    BoilerKind kind = BoilerKind::hotWater;

    bool electric() const { return kind == BoilerKind::electricHotWater || kind == BoilerKind::electricSteam; }
    bool steam() const
    {
        return kind == BoilerKind::steam || kind == BoilerKind::steamForcedDraft || kind == BoilerKind::electricSteam;
    }
};

struct BoilerResult
{
    double delivered = 0; // W
    double unmet = 0; // W of the load above capacity
    double partLoadRatio = 0;
    double fuel = 0; // W
    double electric = 0; // W, auxiliaries
    double heatingElectric = 0; // W, an electric boiler's heating input
};

BoilerResult operateBoiler(const Boiler& boiler, double load);

// A chiller whose condenser heat can serve the hot-water side: a double-bundle
// heat-recovery chiller, a heat-pump chiller or a loop-to-loop heat pump
// (their condenser heat), or an engine-driven chiller (its jacket and exhaust
// heat).
enum class HeatRecovery {
    none,
    condenser, // the condenser heat goes to the hot water first, the rest to the tower
    engine, // the engine's recoverable jacket and exhaust heat
};

// What turns a chiller.
enum class ChillerDrive {
    electric, // open or hermetic centrifugal, reciprocating, screw
    hotWaterAbsorption, // single- or double-stage absorption on the hot-water loop's heat
    directFiredAbsorption, // gas-fired absorption
    engine, // engine-driven compressor
};

struct Chiller
{
    std::string name;
    ChillerDrive drive = ChillerDrive::electric;
    double referenceCapacity = 0; // W
    double referenceCop = 5.0;
    double referenceChilledWater = 6.67; // C, leaving
    double referenceCondenserWater = 29.44; // C, entering
    Curve capacityFT = unityCurve(); // of leaving chilled water and entering condenser water
    Curve eirFT = unityCurve();
    Curve eirPlr = unityCurve(); // fraction of full-load power at a part-load ratio
    bool eirPlrGiven = false; // false: power in proportion to the part-load ratio
    double minimumUnloadRatio = 0.1; // below it, false loading
    // Heat-driven: heat or fuel per unit of cooling at full load (shaped by
    // eirFT and eirPlr), and the electricity of the solution pumps and
    // controls per unit of capacity, shaped by its own curves: in proportion
    // to the part-load ratio when none is given.
    double heatInputRatio = 0;
    double electricInputRatio = 0;
    Curve electricFT = unityCurve(); // of leaving chilled water and entering condenser water
    Curve electricPlr = unityCurve(); // fraction of full-load electricity at a part-load ratio
    bool electricPlrGiven = false;
    // What it gives the hot-water side (see PlantLoops.h), and whether it
    // heats as a heat pump in hours it does not chill.
    HeatRecovery recovery = HeatRecovery::none;
    bool heatPump = false;
    // False for a loop-to-loop heat pump whose cold side is not the chilled
    // water (a condenser or water-loop heat pumps' loop): it only heats.
    bool chills = true;
    bool eirFTGiven = false; // false: eirFT is the unit curve
    // Recovers straight to the hot-water loop (its HW-LOOP): at that loop's
    // water and in every hour, beside chillers on a heat-recovery loop that
    // keep that loop's water and hours.
    bool recoversToHotWater = false;
    // A hot-water absorber on a plant whose absorbers are heated by another
    // plant's boilers (CentralPlant::absorbersHeatedElsewhere) that takes its
    // heat from this plant's own boilers instead (its loop's absorbers split
    // between the first HW loop and the further HW loop the loop runs with).
    bool heatedByOwnBoilers = false;
};
using ElectricChiller = Chiller;

// Fraction of an engine-driven chiller's fuel turned into shaft work.
inline constexpr double kEngineShaftEfficiency = 0.30;

// Heat a chiller rejects to its condenser water at its reference point, W.
double designCondenserHeat(const Chiller& chiller);

struct ChillerResult
{
    double capacity = 0; // W available at these temperatures
    double delivered = 0; // W of cooling
    double unmet = 0; // W of the load above capacity
    double partLoadRatio = 0;
    double power = 0; // W electric
    double heatInput = 0; // W taken from the hot-water loop (hot-water absorption)
    double fuel = 0; // W of fuel burnt by the chiller itself (gas absorption, engine)
    double condenserHeat = 0; // W rejected to the condenser water
};

ChillerResult operateChiller(
    const Chiller& chiller, double load, double chilledWaterLeaving, double condenserWaterEntering);

// What rejects the condenser loop's heat.
enum class HeatRejectionKind {
    openTower, // the condenser water itself sprayed through the tower
    openTowerWithExchanger, // an open tower behind a plate heat exchanger
    fluidCooler, // closed: the condenser water in a coil under the spray
    dryCooler, // closed and dry: sensible heat to the outdoor air
};

// How the fan follows the duty (the share of the full-fan rejection needed).
enum class TowerControl {
    oneSpeedFan, // cycles: power in proportion to the duty
    twoSpeedFan, // half speed (half the air, an eighth of the power) up to half duty, then cycles to full
    variableSpeedFan, // speed follows the duty, power with its cube
    fluidBypass, // fan at full speed while the loop rejects heat; water bypasses the fill
    dischargeDamper, // full speed, air throttled: half the power at no air, in proportion above
};

// A cooling tower or fluid cooler holding its leaving water at a set point
// where the weather allows. Its approach to the outdoor wet bulb (the dry
// bulb for a dry cooler) at full fan is taken to grow in proportion to the
// heat rejected (the design approach at the design heat). Behind a heat
// exchanger the condenser water is `exchangerApproach` warmer than the
// tower's water.
struct CoolingTower
{
    std::string name;
    double designHeat = 0; // W rejected at design
    double designApproach = 4.0; // K above the wet bulb at the design heat and full fan
    double fanPower = 0; // W at full speed
    double setpoint = 29.44; // C, leaving water
    double minimumLeaving = 18.0; // C, the tower never sends colder water
    HeatRejectionKind kind = HeatRejectionKind::openTower;
    TowerControl control = TowerControl::oneSpeedFan;
    double exchangerApproach = 2.2; // K, open tower with exchanger only
};

struct TowerResult
{
    double leavingWater = 0; // C
    double fanPower = 0; // W
    double fanFraction = 0; // of the full-speed fan power
};

// `dryBulb` serves the dry cooler (the wet bulb when not given).
TowerResult operateTower(const CoolingTower& tower, double heat, double wetBulb, double dryBulb = -1000.0);

// Fraction of the full-speed fan power at a duty (0 to 1) under a control.
double towerFanFraction(TowerControl control, double duty);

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
