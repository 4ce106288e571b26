// Air-to-air heat recovery between a system's outside air and the air it
// exhausts (RECOVER-EXHAUST): sensible plates, wheels and heat pipes pass
// heat only; enthalpy plates and wheels pass moisture as well.
//
// The effectiveness method (ASHRAE Handbook, HVAC Systems and Equipment,
// "Air-to-air energy recovery equipment"): with the exhaust's flow no
// larger than the outside air's, the outside air leaves the exchanger at
//   T = To + es x (Mex / Moa) (Tex - To),   w = wo + el x (Mex / Moa) (wex - wo),
// es and el the sensible and latent effectivenesses (ERV-SENSIBLE-EFF,
// ERV-LATENT-EFF; el is 0 for the sensible kinds), Mex / Moa at most 1, and
// x in [0, 1] the share of the full exchange the controls allow. The exhaust
// leaves the core at Tex - es x (Tex - To) (the exhaust is the smaller
// stream, so its change does not depend on the flow ratio).
//
// Run control (ERV-RUN-CTRL): the exchanger runs while the system's fan does
// (WHEN-FANS-ON, WHEN-MIN-OA), in the hours of its schedule (ERV-SCHEDULE),
// or while the outside and exhaust air differ by at least a threshold: in
// temperature (OA-EXHAUST-DT) or in enthalpy (OA-EXHAUST-DH, whose threshold
// is OA-EXHAUST-DT's in enthalpy, cp dT per kg of dry air). ERV-RECOVER-MODE
// lets it only heat, or only cool, the outside air.
//
// Capacity control (ERV-CAP-CTRL) is how the exchange is cut back: outside
// air round the core (BYPASS-OA), exhaust round the core (BYPASS-EXHAUST),
// the wheel slowed or the plate's face dampers (MODULATE-HX), each reducing
// x continuously. While an economiser takes more than the minimum outside
// air the exchanger is bypassed; with TRIM-ECONOMIZER it is in addition
// trimmed ahead of the economiser: in any hour the zones ask for cooling, it
// gives the outside air no more heat than leaves the mixed air at the
// temperature the load asks, whatever ERV-TEMP-CTRL says.
//
// Temperature control (ERV-TEMP-CTRL): FLOAT runs at the full exchange;
// FIXED-SETPT holds the outside air leaving the exchanger at no more than
// the system's cooling supply temperature while it heats that air (no less
// while it cools it); MIXED-AIR-RESET holds the mixed air (outside air after
// the exchanger with the return air) at the temperature the hour's supply
// asks, less the fan's heat: the exchange is cut back so it never carries
// the mixed air past that temperature (no overheating in cooling weather).
//
// Frost control (ERV-FROST-CTRL): frost forms in the core where its exhaust
// side is cooled below the frost point (ASHRAE Handbook, HVAC Systems and
// Equipment, "Air-to-air energy recovery equipment", frosting: water from
// the exhaust condensing and freezing on the exhaust side). The limit here
// is the exhaust leaving the core at no less than the lower of 0 C and the
// exhaust's dew point. Below it:
//   PREHEAT-OA       the outside air is warmed ahead of the core just enough
//                    for the exhaust to leave at the limit,
//                    Tp = Tex - (Tex - Tlim) / (es x);
//   PREHEAT-EXHAUST  the exhaust is warmed ahead of the core to
//                    Tex' = (Tlim - es x To) / (1 - es x);
//   USE-CAP-CTRL     the exchange is cut back (as ERV-CAP-CTRL does) to
//                    es x = (Tex - Tlim) / (Tex - To); a bypass of the
//                    exhaust cannot warm the core, so with BYPASS-EXHAUST the
//                    exchanger stops in such an hour.
// The preheat's heat is drawn from the system's heating source (frostPreheat
// below) and counted with the system's heating.
//
// The exchanger's added pressure drops (ERV-OA-STATIC on the outside air,
// ERV-EXH-STATIC on the exhaust) draw fan power at the supply fan's
// efficiency, counted with the fans; that heat leaves with the exhaust. A
// bypass takes its stream's share out of the core's drop. A wheel's purge
// section (ERV-PURGE, the fraction of the outside air that passes through
// the purge sector back to the exhaust) is a fan-energy effect here: the
// outside-air side moves that much more air through the core's drop; the
// purged air is not supplied and its carry-over is not modelled.
#pragma once

#include <vector>

#include "Coils.h"

namespace zefsim::engine {

struct AirHeatRecovery
{
    bool present = false;
    double sensibleEffectiveness = 0.76;
    double latentEffectiveness = 0; // 0 for a sensible exchanger
    enum class Mode { heatAndCool, heatOnly, coolOnly } mode = Mode::heatAndCool;
    enum class Run { whenFansOn, scheduled, temperatureDifference, enthalpyDifference } run = Run::whenFansOn;
    std::vector<unsigned char> schedule; // Run::scheduled: 1 in the hours of the year it may run
    double temperatureThreshold = 0; // K, Run::temperatureDifference (and, times cp, Run::enthalpyDifference)
    enum class Temperature { floating, fixedSetpoint, mixedAirReset } temperature = Temperature::floating;
    double setpoint = 12.8; // C, Temperature::fixedSetpoint: the outside air leaving the exchanger
    enum class Capacity { trimEconomiser, bypassOutside, bypassExhaust, modulate } capacity = Capacity::bypassOutside;
    enum class Frost { none, preheatOutside, preheatExhaust, capacityControl } frost = Frost::none;
    double purge = 0; // a wheel's purge air, a fraction of the outside air
    double exhaustRatio = 1.0; // exhaust flow / outside-air flow through the exchanger (at most 1 counts)
    double outsidePressure = 124.5, exhaustPressure = 124.5; // Pa, the exchanger's added pressure drops
};

// What the exchanger sees in an hour beyond the two air streams.
struct RecoveryHour
{
    std::size_t hour = 0; // of the year, for its schedule
    double zoneLoad = 0; // W, what the zones ask, cooling positive
    bool minimumAir = true; // false while an economiser takes more outside air than the minimum
    double fanEfficiency = 0; // of the fans that move the air through it
    // The air the outside air mixes with, its share of the mixture, and the
    // temperature the mixture should not pass (the supply the hour asks less
    // the fan's heat); used by MIXED-AIR-RESET and TRIM-ECONOMIZER.
    double returnT = 0, outsideFraction = 1, mixedAirTarget = 0;
    bool mixedAirTargetGiven = false;
};

struct RecoveryResult
{
    bool running = false;
    AirState leaving; // the outside air after the exchanger (and its frost preheat)
    double fanPower = 0; // W
    double exchange = 0; // the share x of the full exchange the controls allowed
    bool frost = false; // the frost limit acted this hour
    // Frost preheat: K the outside air was warmed ahead of the core, and K
    // the exhaust was; heat = capacity rate of the outside air x preheatRise.
    double outsidePreheat = 0, exhaustPreheat = 0;
    double exhaustRatio = 1.0;
    double preheatRise() const { return outsidePreheat + exhaustRatio * exhaustPreheat; }
};

RecoveryResult recoverHeat(
    const AirHeatRecovery& r, AirState outside, AirState exhaust, double outsideFlow, const RecoveryHour& hour);

// The hour with only the zones' load, the economiser's state and the fans'
// efficiency given.
RecoveryResult recoverHeat(const AirHeatRecovery& r, AirState outside, AirState exhaust, double outsideFlow,
    double zoneLoad, bool minimumAir, double fanEfficiency);

// The temperature below which the exhaust leaving the core frosts: the lower
// of 0 C and the exhaust's dew point.
double frostLimit(AirState exhaust);

// The frost preheat's draw on the system's heating: `heating` the coil whose
// source the system heats with (electric when none, or a heat pump's, whose
// preheat is its resistance heat). The heat is met in full (the preheat coil
// is sized for it).
HeatingCoilResult frostPreheat(const HeatingCoil* heating, double heat);

} // namespace zefsim::engine
