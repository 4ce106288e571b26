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
//
// The hours are not held per zone: each group of people keeps its flow at
// schedule value 1 and the hourly values of its schedule, which the zones
// whose people follow one schedule share.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "Building.h"

namespace zefsim::engine {

struct ZoneVentilationRates
{
    double perPerson = 0; // m3/s a person (Rp)
    double perArea = 0; // m3/s a m2 of floor (Ra)

    bool any() const { return perPerson > 0 || perArea > 0; }
};

// A system's demand-controlled minimum outside air (none: `present` false).
struct DemandAir
{
    struct People
    {
        double flow = 0; // m3/s asked at schedule value 1: Rp times the people (all of the multiplier)
        std::shared_ptr<const std::vector<float>> schedule; // its value each hour of the year
    };
    bool present = false;
    std::vector<People> people;
    double areaPart = 0; // m3/s, the zones' Ra Az
    double design = 0; // m3/s, the design minimum outside air
    double exhaust = 0; // m3/s, the zones' exhaust made up

    // The minimum outside air of hour `hour` (0-based, of the year), m3/s.
    double at(std::size_t hour) const;
    // The zones' Vbz summed, before the bounds.
    double asked(std::size_t hour) const;
    // Every flow at least 0 and finite.
    bool valid() const;
};

// A schedule's value each hour of the year (8760), the day's kind from
// `dayKinds` (365, RunCalendar.h).
std::vector<float> scheduleHours(const Schedule& schedule, const std::vector<int>& dayKinds);

// Adds a zone of `space` at `rates` to `air`: its area part, and its people
// with the hours `hoursOf` gives for their schedule.
void addZone(DemandAir& air, const Space& space, const ZoneVentilationRates& rates,
    const std::function<std::shared_ptr<const std::vector<float>>(const Schedule&)>& hoursOf);

} // namespace zefsim::engine
