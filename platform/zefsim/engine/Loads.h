// The hourly loads simulation: a heat balance of each space, hour by hour
// through a weather year, under an ideal thermostat or floating freely.
//
// Method (a zone heat balance in the manner of ASHRAE Handbook of
// Fundamentals, "Nonresidential cooling and heating load calculations",
// heat balance method; Pedersen, Fisher and Liesen 1997):
// - outside faces: absorbed sun, convection (ISO 6946 Annex A, hc = 4 + 4 v,
//   v the wind at the surface's height by the ASHRAE power-law profile),
//   long-wave exchange with sky (from the weather file's infrared radiation)
//   and ground (at air temperature) by view factors, the sky part split
//   between sky and air by beta = sqrt((1 + cos tilt) / 2) as the sky near
//   the horizon is about as warm as the air (Walton, "Thermal Analysis
//   Research Program Reference Manual", NBSIR 83-2655, 1983), and conduction;
// - conduction through each construction by its exact step response
//   (ConductionModel); ground contact as a fixed temperature at the outside face;
// - a wall between two spaces: its far face meets the other space's air
//   through a still-air film; an adiabatic face passes no heat;
// - holidays (Building::holidays) take the schedules' holiday day;
// - inside faces: natural convection by the face-to-air temperature
//   difference (Walton 1983: vertical, and horizontal by the direction of
//   heat flow),
//   long-wave exchange through an area- and emissivity-weighted mean radiant
//   temperature node (Walton 1980), absorbed solar and radiant gains;
// - shades (Building::shades): the beam on each outside face and window is
//   cut by its sunlit fraction and the sky diffuse by the part of the sky the
//   shades hide (Shading.h);
// - windows: two pane nodes, gap conductance from conduction and radiation,
//   solar absorbed in each pane and transmitted by angle (GlazingTable); a
//   glazing of layers (WindowLayers.h) keeps the two nodes as the faces of
//   its outermost and innermost panes, the panes and gaps between them one
//   resistance, each pane's solar shared between the nodes by where it lies;
// - Trombe walls (TrombeWall.h): three nodes of their own (the glazing's two
//   faces, the gap's air) before the wall's outer face, the vents' air into
//   the space's air;
//   transmitted beam lands on the floor, the rest and the floor's reflection
//   is shared by absorptance-weighted area; what falls on windows from the
//   inside is partly absorbed and partly lost back outside;
// - openings between spaces (AIR walls): the air exchanged through a large
//   opening by the two airs' difference, Q = Cd A / 3 sqrt(g H dT / T) with
//   Cd = 0.6 (Brown and Solvason, "Natural convection through rectangular
//   openings in partitions", Int. J. Heat Mass Transfer 5, 1962), the flow
//   set by the airs at the end of the previous hour, the heat it carries by
//   the airs of the hour;
// - spaces that meet through walls or openings are solved together within
//   the hour: sweeps of every space against the others' air of the sweep
//   before, until no air moves by more than 0.0001 K (at most 50 sweeps);
// - air: its heat capacity, convection from every surface, convective gains,
//   infiltration (air changes of the space's own air), and the ideal system.
// All temperatures of an hour are solved together as one linear system;
// radiation and convection coefficients use the previous hour's
// temperatures. The thermostat holds the air at its set points when the free
// temperature would leave them (capacity permitting).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Building.h"
#include "HourSeries.h"
#include "Weather.h"
#include "common/Calendar.h"

namespace zefsim::engine {

// Heat flows of a space over the simulated period (Wh). Positive into the
// space (its air, surfaces and constructions).
struct EnergyBalance
{
    double opaqueOutside = 0; // conduction entering constructions at their outside faces (and Trombe walls' vent air)
    double windowOutside = 0; // convection and long-wave at the windows' outside faces
    double solarEntering = 0; // solar absorbed in panes and transmitted through windows
    double solarLost = 0; // solar leaving again through windows from the inside
    double internalGains = 0;
    double infiltration = 0;
    double interzoneAir = 0; // air flowing in from other spaces through openings, less what flows out
    double heating = 0;
    double cooling = 0; // removed, positive
    double storedChange = 0; // rise of the heat held in air and constructions

    // Heat in minus heat out minus the change in storage.
    double residual() const
    {
        return opaqueOutside + windowOutside + solarEntering - solarLost + internalGains + infiltration + interzoneAir +
            heating - cooling - storedChange;
    }
    // Sum of the magnitudes of every flow (the scale of the residual).
    double grossFlow() const;
};

// Water entering a space's air over the simulated period (kg), by path.
struct MoistureBalance
{
    double gains = 0; // the latent gains of people and equipment
    double infiltration = 0; // outdoor air in, the space's air out
    double interzone = 0; // through openings from other spaces, less what flows out
    double condensed = 0; // what the air could not hold at its temperature (out, positive)
    double storedChange = 0; // rise of the water held in the air

    double residual() const { return gains + infiltration + interzone - condensed - storedChange; }
};

struct SpaceResults
{
    std::string name;
    // A run's hours are in a temporary file (HourSeries): read them in hour
    // order where the order is free.
    HourSeries<double> airTemperature; // C, end of each hour
    HourSeries<double> heatingLoad; // W, mean of each hour
    HourSeries<double> coolingLoad; // W, mean of each hour, positive
    // The air's humidity ratio (kg/kg dry air, end of each hour) as the
    // gains' moisture and the air exchanged leave it (no system removes
    // moisture in the loads; above saturation at the air's temperature the
    // rest condenses), and the latent gains (W, mean of each hour).
    HourSeries<float> humidityRatio, latentGain;
    // kg/s of dry outdoor air the space lets in by infiltration (as much of
    // its own air leaving), mean of each hour.
    HourSeries<float> infiltrationAir;
    // The air each of the space's openings to another space (its AIR
    // interior walls, in the order of Space::airOpenings) carries each way:
    // kg/s of dry air, mean of each hour, times the space's multiplier as
    // infiltrationAir. The systems' zone moisture balance takes it.
    struct OpeningAir
    {
        std::size_t otherSpace = 0; // index in the building's spaces
        HourSeries<float> air;
    };
    std::vector<OpeningAir> openingAir;
    MoistureBalance moisture;
    double annualHeating = 0, annualCooling = 0; // Wh
    double peakHeating = 0, peakCooling = 0; // W
    int peakHeatingHour = -1, peakCoolingHour = -1; // 0-based hour of the year
    double maxTemperature = 0, minTemperature = 0, meanTemperature = 0;
    int maxTemperatureHour = -1, minTemperatureHour = -1;
    EnergyBalance balance;
    // Lighting energy the daylight saved (Wh by month, the space's
    // multiplier included): what its lights would have drawn at full power
    // by their schedule less what the daylighting control let them draw.
    std::array<double, 12> lightingSaved{};
    // The peaks the systems are sized from: the run period's and the design
    // days', whichever is larger (W).
    double sizingHeating = 0, sizingCooling = 0;
};

// A design day's hours (of every day of its period), space by space.
struct DesignDayResults
{
    std::string name;
    bool cooling = false;
    int month = 1, day = 1, days = 1;
    struct SpaceDay
    {
        std::vector<double> airTemperature, heatingLoad, coolingLoad; // C, W, W of each hour
        double peakHeating = 0, peakCooling = 0; // W
        int peakHeatingHour = -1, peakCoolingHour = -1; // 0-based hour of the period
    };
    std::vector<SpaceDay> spaces; // as LoadsResults::spaces
    std::vector<WeatherHour> weather; // the hours the spaces saw
};

struct LoadsOptions
{
    // Warm-up: the first days are simulated again and again until the end
    // temperatures settle (or the limit is reached) before the year starts.
    int warmupDays = 7;
    int maxWarmupPasses = 30;
    // Threads the spaces are spread over (0: one per processor the process
    // may run on, allowedProcessorCount; a building of few spaces runs on
    // one): spaces that meet share out each hour, spaces apart each day. The
    // results do not depend on it.
    int threads = 0;
    // Each thread takes at least this many spaces: below it, waking the
    // threads each hour costs more than they save.
    int minSpacesPerThread = 32;
    double warmupTolerance = 0.005; // K
    // Called before each day of the year (1-365) with its day kind (not
    // before a 29 February), and
    // before each design day with its date's day of the year and
    // kHeatingDesignKind or kCoolingDesignKind; returning true asks the run
    // to stop.
    std::function<bool(int dayOfYear, int dayKind)> beforeDay;
    // The year's hours of every space go to a temporary file a week at a
    // time, not held in memory (where no temporary file can be made, they
    // stay in memory).
    bool hoursToScratch = true;
};

// The electricity of internal gains, W: lights, task lights and the rest
// (equipment); people burn none. A gain named "lights" or "task lights" is
// lighting, one named "people" is the occupants, any other is equipment.
struct GainElectricity
{
    double lights = 0, taskLights = 0, equipment = 0;
    double hotWater = 0; // W of domestic hot water the hot-water sources draw
    double fuel = 0; // W of fuel the gas and process sources burn
};

struct LoadsResults
{
    bool stopped = false; // a stop request ended the run early: the results are incomplete
    std::vector<SpaceResults> spaces;
    std::vector<DesignDayResults> designDays; // as Building::designDays
    // The building's gain electricity of each hour of the year, as the heat
    // balance took it (the same schedule value, on the same day kind,
    // holidays included): what the meters count.
    std::vector<GainElectricity> gainElectricity;
    // The day kind (0 Sunday .. 6 Saturday, 7 holiday) of each day of the
    // year, simulated or not (the schedules of the systems and plant read it).
    std::vector<int> dayKinds;
    // Pa, the air pressure of each hour the spaces saw (their humidity
    // ratios are reckoned at it; so is a relative humidity from them).
    std::vector<float> pressure;
    // The run periods simulated (Building::runPeriods; none: the whole
    // year; design days alone: one period of no day, lastDay < firstDay).
    // Every hourly result outside them is zero.
    std::vector<RunPeriod> runPeriods;
    // The days of 29 February simulated (the weather of 28 February, their
    // own weekday): they carry the building's state on, but the results hold
    // the 365 days of an ordinary year, not their hours.
    int leapDays = 0;
    // What the run left out, each naming what (a shade whose polygon cannot
    // cast a shadow).
    std::vector<std::string> warnings;
};

// Whether an hour of the year (0-based) lies in one of the run periods
// (none: the whole year).
inline bool inRunPeriods(const std::vector<RunPeriod>& periods, std::size_t hour)
{
    if (periods.empty())
        return true;
    for (const RunPeriod& p : periods)
        if (hour >= std::size_t(p.firstDay) * 24 && hour < std::size_t(p.lastDay + 1) * 24)
            return true;
    return false;
}

// Day kind (0 Sunday .. 6 Saturday) of 1 January of a year of the Gregorian calendar.
using talvane::common::calendar::weekdayOfNewYear;

// The weather of a design day on day `dayOfYear` at the weather's site:
// the dry bulb falls from its high (hour 15) by the ASHRAE fractions of the
// daily range; the humidity is that of the wet bulb at the high (cooling) or
// of saturated air at the day's low (heating); the wind is the ASHRAE design
// value (6.7 m/s heating, 3.4 m/s cooling); a cooling day has the sun of the
// ASHRAE clear-sky model (A, B, C of the 21st of its month), a heating day
// none; the sky's long-wave is that of a clear sky (Berdahl and Martin 1984).
std::array<WeatherHour, 24> designDayWeather(const DesignDay& day, const WeatherSite& site, int dayOfYear);

// Throws std::invalid_argument when the building cannot be simulated
// (naming the space and the element at fault).
// The number of processors the process may run on (its CPU affinity), at
// least 1.
int allowedProcessorCount();
LoadsResults simulateLoads(const Building& building, const WeatherYear& weather, const LoadsOptions& options = {});

} // namespace zefsim::engine
