// The ideal system SUM with its zones' windows opened for cooling.
//
// A SUM system meets its zones' thermostats every hour: its zones' loads are
// the loads part's at their set temperatures, and without windows it has no
// hours of its own (the systems part does not run it). Where its keywords ask
// for natural ventilation (NaturalVentilation.h), it runs as a unit of the
// ideal system in each zone: while the zone asks for cooling and the
// windows may open, the air they let in carries what it can of the cooling,
// throttled to it (never below zero, never a heating load), and the ideal
// system's cooling is the rest; its heating is the zone's heating load. The
// whole-house fan (NATURAL-VENT-KW) runs for the windows' throttled share of
// the hour, on the fans. The ideal system has no fan, outside air, coils of a
// source or energy of its own, and reckons no moisture: the zone's air is
// the loads part's (the windows' air is not added to it).
//
// Each hour, with loads positive as cooling:
//   ideal cooling - ideal heating + natural ventilation = zone load = met.
#pragma once

#include <cstddef>
#include <functional>

#include "Hvac.h"

namespace zefsim::engine {

// One zone of a SUM system (an HvacSystem of type SUM: its zone and
// naturalVentilation are read, the rest is not used). Throws
// std::invalid_argument naming the system when its zone or hours are not
// those of the loads and the weather.
SystemResults simulateSumZone(const HvacSystem& system, const LoadsResults& loads, const WeatherYear& weather,
    const std::function<void(std::size_t day)>& beforeDay = {});

} // namespace zefsim::engine
