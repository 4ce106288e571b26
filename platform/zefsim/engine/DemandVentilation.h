// Demand-controlled ventilation (MIN-OA-METHOD DCV-ZONE-SENSORS and
// DCV-RETURN-SENSOR): a system's minimum outside air follows the people
// present hour by hour.
//
// A zone asks for the breathing-zone outdoor airflow of the ventilation rate
// procedure of ASHRAE Standard 62.1,
//   Vbz = Rp Pz + Ra Az,
// Rp its OA-FLOW/PER, Pz the people in it that hour (its space's occupants by
// their schedule, times the space's multiplier), Ra its OA-FLOW/AREA and Az
// its floor area (times the multiplier). A unit serving one zone takes its
// zone's Vbz, whichever sensor; an air handler the sum of its zones' (each
// zone's sensor, or the return air's CO2, which sees all the system's
// people): the system's ventilation efficiency is taken as 1, so the outdoor
// air intake is the sum of the zones' Vbz.
//
// The hour's minimum outside air is that, never above the design minimum
// (MIN-OUTSIDE-AIR of the design air) nor below the area part, and at least
// what makes up the zones' exhaust:
//   Vmin = max(exhaust, min(design, max(sum Vbz, sum Ra Az))).
// The economiser still raises the outside air above it.
#pragma once

#include <cstddef>
#include <vector>

#include "Building.h"

namespace zefsim::engine {

struct ZoneVentilationRates
{
    double perPerson = 0; // m3/s a person (Rp)
    double perArea = 0; // m3/s a m2 of floor (Ra)

    bool any() const { return perPerson > 0 || perArea > 0; }
};

// The people in `space` (all of its multiplier) in hour `hour` (0-based, of
// the 8760 of the results), the day's kind from `dayKinds` (365, RunCalendar.h).
double peopleInHour(const Space& space, const std::vector<int>& dayKinds, std::size_t hour);

// Adds the zone's Vbz (m3/s) each hour into `air` (resized to `hours` where
// shorter); returns its area part Ra Az (m3/s).
double addBreathingZoneAir(const Space& space, const ZoneVentilationRates& rates, const std::vector<int>& dayKinds,
    std::size_t hours, std::vector<double>& air);

// Turns each hour's summed Vbz into the hour's minimum outside air (m3/s):
// max(exhaust, min(design, max(Vbz, areaPart))).
void boundDemandAir(std::vector<double>& air, double areaPart, double design, double exhaust);

} // namespace zefsim::engine
