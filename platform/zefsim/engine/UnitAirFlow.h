// The air of a variable-air unit serving one zone (a packaged single-zone or
// a zonal system's unit whose FAN-CONTROL varies its air), by the usual
// single-zone VAV sequence (ASHRAE Guideline 36, single-zone VAV air
// handling unit):
//   cooling: the supply held at its cold temperature, the air rising from
//     its minimum to its design flow as the zone's load rises,
//     x = Q / (C (tz - Tc));
//   deadband: the minimum air, the supply at the zone's temperature;
//   heating: the minimum air, the supply warmer up to its warm limit, then
//     the air rising to hold it there, x = -Q / (C (Th - tz)).
// Q is the zone's sensible load (cooling positive), C the heat capacity rate
// (W/K) of the design flow, x the fraction of the design flow, held between
// the unit's minimum and 1.
#pragma once

namespace zefsim::engine {

double unitFlowFraction(double zoneLoad, double zoneTemperature, double designCapacityRate, double minimumFraction,
    double coolingSupply, double heatingSupply);

} // namespace zefsim::engine
