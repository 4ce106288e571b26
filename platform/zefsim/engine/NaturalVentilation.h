// Natural ventilation of a zone through its opened windows (or a whole-house
// fan), for the units that serve one zone each: the packaged single-zone
// systems (PSZ, PTAC, RESYS, RESYS2) and the units of the zonal systems;
// for each zone of an air handler (VavSystem.h says how its box goes
// with the windows); and for each zone of the ideal system SUM (SumSystem.h:
// the windows carry what they can and the ideal system the rest).
//
// The windows may open in an hour when
// - the availability schedule (NATURAL-VENT-SCH) is on (above 0); with no
//   schedule, every hour;
// - the zone asks for cooling and the outside air is cooler than the zone;
// - the zone's air is above the venting temperature (VENT-TEMP-SCH, the
//   hour's value); with no schedule, no such limit;
// - the opening schedule (OPEN-VENT-SCH, the fraction of the openable area
//   open, 0-1) is above 0; with no schedule, fully open.
// The most air the windows let in over the hour, V (m3/s):
// - AIR-CHANGE: NATURAL-VENT-AC air changes an hour of the zone's volume,
//   times the opening fraction;
// - S-G: the Sherman-Grimsrud stack-and-wind model (ASHRAE Handbook -
//   Fundamentals, "Ventilation and infiltration", the basic model), with the
//   open area as the effective leakage area: Q = A_L sqrt(Cs |dT| + Cw U^2),
//   Q in L/s, A_L in cm2 = Cd x the zone's window area x the opening fraction
//   (Cd = 0.65, an open window as a sharp-edged orifice), dT the indoor-
//   outdoor difference (K), U the weather's wind speed (m/s); Cs = 0.000145
//   (one storey) and Cw = 0.000174 (shelter class 3, a typical suburban
//   site), the Handbook's tabulated coefficients.
// The air, taken in at the outdoor state and leaving at the zone's, cools
// the zone by at most  m cp (Tzone - Tout)  (m its mass flow). The occupants
// open the windows only as far as the cooling asks: the flow is throttled
// to meet the cooling, never more (no heating load is made).
//
// While the windows are open the unit's mechanical cooling is locked out.
// A unit that can cool opens them only when the ventilation alone meets the
// hour's cooling (its own fan's heat and outside air included); otherwise
// they stay shut and the unit cools as it would. A unit that cannot cool
// (a heating-only one) opens them whenever they help, the rest unmet.
//
// NATURAL-VENT-KW: the power of a whole-house fan that runs while the
// windows are open, for the share of the hour the throttled flow is of the
// most the windows let in. It exhausts to the attic: its heat leaves with
// the air.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace zefsim::engine {

// The hourly schedules of a system's windows, shared by the units of its zones.
struct VentSchedules
{
    std::vector<unsigned char> available; // 1 where the windows may open; empty: every hour
    std::vector<float> openAbove; // C: the zone's air above which they may open; empty: no limit
    std::vector<float> openFraction; // of the openable area, 0-1; empty: 1
};

struct NaturalVentilation
{
    enum class Method { none, airChange, shermanGrimsrud } method = Method::none;
    std::shared_ptr<const VentSchedules> schedules; // none: open whenever the temperatures allow
    double airChanges = 0; // per hour, AIR-CHANGE
    double volume = 0; // m3 of the zone
    double windowArea = 0; // m2 of the zone's windows, S-G
    double fanPower = 0; // W, at the most flow

    bool present() const { return method != Method::none; }
};

inline constexpr double kVentOpeningDischargeCoefficient = 0.65;
inline constexpr double kShermanGrimsrudStack = 0.000145; // (L/s)2 / (cm4 K), one storey
inline constexpr double kShermanGrimsrudWind = 0.000174; // (L/s)2 / (cm4 (m/s)2), shelter class 3

// The outdoor and zone conditions of an hour.
struct VentHour
{
    std::size_t hour = 0;
    double zoneT = 24.0; // C
    double outdoorT = 20.0; // C
    double outdoorW = 0.008; // kg/kg
    double pressure = 101325.0; // Pa
    double windSpeed = 0.0; // m/s
};

// The most air (m3/s) the windows let in at the hour, whether the zone asks
// for cooling or not; 0 while the schedules or the temperatures keep them
// shut.
double ventilationFlow(const NaturalVentilation& v, const VentHour& at);

struct VentResult
{
    bool open = false;
    double capacity = 0; // W, the most cooling the windows give this hour
    double cooling = 0; // W, sensible, met by the air let in
    double massFlow = 0; // kg/s of outside air (dry air) let in
    double fanPower = 0; // W
};

// The windows against the cooling `need` (W): shut (nothing) when the
// schedules or temperatures keep them shut, or, with `mustMeetAll`, when
// the most they give falls short of it; otherwise open as far as meets it.
VentResult ventilate(const NaturalVentilation& v, const VentHour& at, double need, bool mustMeetAll);

// The windows at a cooling they give (W, at most `open.capacity`): the
// throttled flow and the fan's share of the hour.
VentResult throttle(const NaturalVentilation& v, const VentHour& at, VentResult open, double cooling);

} // namespace zefsim::engine
