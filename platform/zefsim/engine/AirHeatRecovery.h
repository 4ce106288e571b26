// Air-to-air heat recovery between a system's outside air and the air it
// exhausts (RECOVER-EXHAUST): sensible plates, wheels and heat pipes pass
// heat only; enthalpy plates and wheels pass moisture as well.
//
// The effectiveness method (ASHRAE Handbook, HVAC Systems and Equipment,
// "Air-to-air energy recovery equipment"): with the exhaust's flow no
// larger than the outside air's, the outside air leaves the exchanger at
//   T = To + es (Mex / Moa) (Tex - To),   w = wo + el (Mex / Moa) (wex - wo),
// es and el the sensible and latent effectivenesses (ERV-SENSIBLE-EFF,
// ERV-LATENT-EFF; el is 0 for the sensible kinds), Mex / Moa at most 1.
//
// Control: the exchanger runs while the system's fan does and its outside air
// is at the minimum (while an economiser takes more it is bypassed, as
// ERV-CAP-CTRL's bypass of the outside air); ERV-RECOVER-MODE lets it only
// heat, or only cool, the outside air. With a temperature control other
// than FLOAT (ERV-TEMP-CTRL FIXED-SETPT, MIXED-AIR-RESET) it is bypassed in
// any hour its exchange would work against what the zones ask (heat the
// outside air while they ask for cooling, or cool it while they ask for
// heat). Frost control is not modelled (the effectiveness holds at any
// outdoor temperature).
//
// The exchanger's added pressure drops (ERV-OA-STATIC on the outside air,
// ERV-EXH-STATIC on the exhaust) draw fan power at the supply fan's
// efficiency, counted with the fans; that heat leaves with the exhaust.
#pragma once

#include "Coils.h"

namespace zefsim::engine {

struct AirHeatRecovery
{
    bool present = false;
    double sensibleEffectiveness = 0.76;
    double latentEffectiveness = 0; // 0 for a sensible exchanger
    enum class Mode { heatAndCool, heatOnly, coolOnly } mode = Mode::heatAndCool;
    bool floatControl = true; // false: bypassed when its exchange works against the zones' need
    double exhaustRatio = 1.0; // exhaust flow / outside-air flow through the exchanger (at most 1 counts)
    double outsidePressure = 124.5, exhaustPressure = 124.5; // Pa, the exchanger's added pressure drops
};

struct RecoveryResult
{
    bool running = false;
    AirState leaving; // the outside air after the exchanger
    double fanPower = 0; // W
};

// The exchanger this hour: outside air `outside` at `outsideFlow` (m3/s)
// against the exhaust `exhaust`; `zoneLoad` is what the zones ask (W,
// cooling positive); `minimumAir` false while an economiser takes more
// outside air than the minimum; `fanEfficiency` of the fans that move the
// air through it.
RecoveryResult recoverHeat(const AirHeatRecovery& r, AirState outside, AirState exhaust, double outsideFlow,
    double zoneLoad, bool minimumAir, double fanEfficiency);

} // namespace zefsim::engine
