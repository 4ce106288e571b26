// Process loads and reclaimed heat on a water-loop heat pumps' (WLHP) loop.
//
// The loop's heat pumps put their rejected heat into the loop's water and
// take their heating from it; each hour the loop's net is rejected by its
// fluid cooler or made up by its hot water (or taken by its ground field).
// A process load on the loop adds its heat to that net (negative: takes
// from it) in every hour of its schedule; it is carried by the first
// system whose units are on the loop, whose pump then runs with it. Its heat
// is a demand that runs the loop: outside the loop's own hours (its
// LOOP-OPERATION and PUMP-SCHEDULE, which stop the heat pumps) the pump
// still runs for it and the cooler or hot water still take it. A
// refrigeration desuperheater on the loop gives the loop the heat its hot
// water would otherwise make up, hour by hour, and no more. A loop no
// heat-pump system is on carries its process heat alone: to its cooler, or
// from the plant's hot water (WaterLoops.h PlainWaterLoop).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Hvac.h"
#include "HvacRun.h"

namespace zefsim::engine {

// Gives each loop's process heat (W each hour, by loop name) to the first
// system of `zonal` on that loop (ZonalSystem::loopProcess). Returns the
// loops with no heat-pump system on them, with their heat: each is then a
// plain loop carrying it (WaterLoops.h PlainWaterLoop).
std::vector<std::pair<std::string, std::vector<double>>> waterLoopProcessToSystems(
    const std::vector<std::pair<std::string, std::vector<double>>>& process, std::vector<ZonalSystem>& zonal);

// A problem line for each desuperheater on a WLHP loop no heat-pump system
// is on and no process load runs (a plain loop carrying a process load
// takes the desuperheater's heat against the hot water it draws).
void checkWaterLoopDesuperheaters(const HvacModel& model, std::vector<std::string>& problems);

// W each hour the loop `loop` has made up by hot water: each system on it
// with no ground field, its net heat taken from the loop (what its hot
// water gives the loop), summed; systems whose hot water is a further
// hot-water loop's are left out (the desuperheater offsets the central plant).
std::vector<double> waterLoopMakeUp(const HvacModel& model, const HvacRunResults& results, const std::string& loop);

} // namespace zefsim::engine
