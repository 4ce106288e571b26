// How the systems size what the input leaves to the simulation.
//
// A system's coils and fan are sized from its zones' peak loads: those of the
// run and of the design days, whichever is larger. A system of several zones
// takes them one of two ways (SYS-SIZING-OPTION):
//   non-coincident: the sum of each zone's own peak, whenever it came;
//   coincident: the largest sum of the zones' loads in any one hour (of the
//     run, or of one design day: the design days' hours are not mixed).
// Zones peaking at different hours give a coincident peak below the
// non-coincident one; a zone's own terminal (its box's flow, its reheat) is
// always sized from that zone's peak.
//
// Every size the simulation calculates carries the engine's margin over the
// peak times the user's SIZING-RATIO and, for the cooling side (cooling coil,
// the cooling-driven supply flow) and the heating side (heating coils and
// baseboard-less heat), COOL-SIZING-RATI and HEAT-SIZING-RATI. A size the
// user gives is taken as it stands.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Loads.h"

namespace zefsim::engine {

// The engine's margin over the peak for the sizes it calculates.
inline constexpr double kEngineSizingMargin = 1.15;

struct SizingOptions
{
    bool coincident = true;
    double ratio = 1.0; // SIZING-RATIO: both sides
    double coolRatio = 1.0; // COOL-SIZING-RATI
    double heatRatio = 1.0; // HEAT-SIZING-RATI
    // The factors on a peak: the engine's margin and the user's ratios.
    double cooling() const { return kEngineSizingMargin * ratio * coolRatio; }
    double heating() const { return kEngineSizingMargin * ratio * heatRatio; }
};

struct GroupPeaks
{
    double cooling = 0, heating = 0; // W, positive
    // Where the coincident peaks came from: the hour (0-based) of the run, or
    // of the design day's period when coolingDesignDay / heatingDesignDay is
    // 0 or more (its index in LoadsResults::designDays); -1 when no hour
    // carried a load or the peaks are non-coincident.
    int coolingHour = -1, heatingHour = -1;
    int coolingDesignDay = -1, heatingDesignDay = -1;
};

// The peaks of a group of the loads' spaces (indices into loads.spaces),
// coincident or not.
GroupPeaks groupPeaks(const LoadsResults& loads, const std::vector<std::size_t>& spaces, bool coincident);

// What a system was sized to, for the listing and the systems report.
struct SystemSizingResult
{
    std::string system;
    SizingOptions options;
    GroupPeaks peaks; // of its zones, as the option takes them
    double nonCoincidentCooling = 0, nonCoincidentHeating = 0; // W, the sums of the zones' own peaks
    double supplyFlow = 0; // m3/s at the supply fan
    double coolingCapacity = 0, heatingCapacity = 0; // W
    bool flowGiven = false, coolingGiven = false, heatingGiven = false; // sizes the user gave
};

// The listing lines of a system's sizing.
std::vector<std::string> sizingLines(const SystemSizingResult& s);

} // namespace zefsim::engine
