// The engine's in-memory building: what a simulation run needs to know of
// the spaces, their surfaces and windows, the constructions and glass, the
// schedules, gains, infiltration and the ideal thermostat. The processor's
// simulation data file fills it; tests build it directly.
//
// Units are SI: m, m2, m3, W, C, degrees for angles.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Conduction.h"
#include "Daylighting.h"
#include "Solar.h"
#include "TrombeWall.h"
#include "Weather.h"
#include "WindowLayers.h"

namespace zefsim::engine {

struct Construction
{
    std::string name;
    std::vector<Material> layers; // outside to inside
    // Set: the construction conducts by these response factors (surface to
    // surface) and its layers are not used.
    std::optional<ResponseFactors> responseFactors;
};

// Uncoated glazing of identical panes with a gas gap between them.
struct GlassType
{
    std::string name;
    int panes = 2; // 1 or 2 (more: given by `layers`)
    double paneThickness = 0.003; // m
    double solarTransmittance = 0.86; // of one pane at normal incidence
    double solarReflectance = 0.08; // of one pane, both faces
    double conductivity = 1.0; // W/(m K)
    double emissivity = 0.84; // long-wave, both faces
    double gapWidth = 0.012; // m, air
    // Set (above 0): the glass is known only by its shading coefficient and
    // its U-value (W/(m2 K), air to air). It then takes the solar optics of
    // the reference clear pane above (3 mm, 0.86 / 0.08 at normal incidence)
    // scaled by this coefficient, one pane whose resistance gives the U-value
    // with the standard films.
    double shadingCoefficient = 0;
    double uValue = 0;
    // Visible transmittance at normal incidence (daylight); 0: that of the
    // solar optics.
    double visibleTransmittance = 0;
    // Set: the glazing layer by layer (its panes and gaps, up to five
    // panes); the values above are then not used but for its name.
    std::optional<LayeredGlazing> layers;
};

// Day kinds of a schedule: 0-6 Sunday to Saturday, 7 holiday, 8 and 9 the
// heating and cooling design days.
constexpr int kHolidayKind = 7;
constexpr int kHeatingDesignKind = 8;
constexpr int kCoolingDesignKind = 9;
constexpr int kDayKinds = 10;

// An hourly profile for each day kind: one week for the whole year, or
// weeks that follow one another through the year (a SCHEDULE's THRU ranges).
struct Schedule
{
    using Week = std::array<std::array<double, 24>, kDayKinds>;
    Week days{}; // the week in force from the year's first day
    // The weeks in force from a later day on: (first day of the year,
    // 1-based; the week), in order of day.
    std::vector<std::pair<int, Week>> later;

    static Schedule constant(double value)
    {
        Schedule s;
        for (auto& day : s.days)
            day.fill(value);
        return s;
    }
    // Applies f to every value of every week.
    template <class F> void transform(F f)
    {
        const auto apply = [&](Week& week) {
            for (auto& day : week)
                for (double& v : day)
                    v = f(v);
        };
        apply(days);
        for (auto& [first, week] : later)
            apply(week);
    }
    // The week in force on `dayOfYear` (1-based).
    const Week& weekOn(int dayOfYear) const
    {
        const Week* week = &days;
        for (const auto& [first, w] : later) {
            if (dayOfYear < first)
                break;
            week = &w;
        }
        return *week;
    }
    // `hour` 1-24.
    double at(int dayOfYear, int dayKind, int hour) const { return weekOn(dayOfYear)[dayKind][hour - 1]; }
    // The first week's value: for a schedule built with one week for the year.
    double atFirstWeek(int dayKind, int hour) const { return days[dayKind][hour - 1]; }
};

enum class Boundary {
    outdoors, // weather: air, wind, sun and sky
    constantTemperature, // a fixed temperature at the outside face (e.g. ground)
    // Another space of the building: its air, at the end of the previous
    // hour, reaches the outside face through a still-air film.
    adjacentSpace,
    adiabatic, // no heat crosses the outside face (it stores and returns heat to its own space)
};

struct Surface
{
    std::string name;
    Construction construction;
    double area = 0; // gross m2, windows included
    double tilt = 90; // outward normal from the zenith: 0 roof, 90 wall, 180 floor
    double azimuth = 180; // outward normal from north, clockwise
    Boundary boundary = Boundary::outdoors;
    double boundaryTemperature = 10; // constantTemperature boundary, C; NaN: the year's mean outdoor air
    std::size_t adjacentSpace = 0; // adjacentSpace boundary: index in the building's spaces
    bool sunExposed = true; // outdoors: receives sun
    bool windExposed = true; // outdoors: forced convection from the wind
    double height = 3.0; // m above ground of the surface's centre (its windows take it too)
    double outsideAbsorptance = 0.6; // solar
    double insideAbsorptance = 0.6;
    // Visible reflectance of the inside face (daylight); below 0: one less
    // the inside solar absorptance.
    double insideVisibleReflectance = -1;
    double outsideEmissivity = 0.9; // long-wave
    double insideEmissivity = 0.9;
    // Its polygon in the site frame (x east, y north, z up; the length unit
    // of the building's shades), for the shadows of the building's shades;
    // empty: nothing shades it.
    std::vector<Vector3> polygon;
    // Set (outdoors only): glazing and an air gap stand outside its
    // construction (TrombeWall.h); `outsideAbsorptance` is the wall's, behind
    // the glazing.
    std::optional<TrombeWall> trombe;
};

// An optional value kept on the heap: a window's several optional
// schedules are mostly absent, and held in place each would take a whole
// schedule's room (about 2 kB) in every window. Reads like std::optional.
template <typename T> class HeldApart
{
public:
    HeldApart() = default;
    HeldApart(std::nullopt_t) { }
    HeldApart(const T& value) : p_(std::make_unique<T>(value)) { }
    HeldApart(const std::optional<T>& value) : p_(value ? std::make_unique<T>(*value) : nullptr) { }
    HeldApart(const HeldApart& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) { }
    HeldApart(HeldApart&&) noexcept = default;
    HeldApart& operator=(const HeldApart& o)
    {
        if (this != &o)
            p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    HeldApart& operator=(HeldApart&&) noexcept = default;

    bool has_value() const { return p_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *p_; }
    T& operator*() { return *p_; }
    const T* operator->() const { return p_.get(); }
    T* operator->() { return p_.get(); }
    void reset() { p_.reset(); }

private:
    std::unique_ptr<T> p_;
};

struct Window
{
    std::string name;
    std::size_t surface = 0; // index of its wall in the space's surfaces
    double area = 0; // m2 of glass (no frame)
    GlassType glass;
    std::vector<Vector3> polygon; // as the surface's: empty, nothing shades it
    // Shades or blinds: the hour's solar on the window (beam and diffuse, so
    // what it transmits and absorbs) times this value; with `maxSolar`, only
    // in the hours whose incident solar (W/m2) exceeds its value.
    HeldApart<Schedule> shadingMultiplier, maxSolar;
    // Shades closed by the sun (with `maxSolar`) are closed with this
    // probability: the hour takes the expected solar, 1 - p (1 - value).
    double sunControlProbability = 1;
    // The shades are held open in the hours this schedule is above 0.
    HeldApart<Schedule> openShades;
    HeldApart<Schedule> conductanceMultiplier; // the glass's conductance times this value
    HeldApart<Schedule> visibleMultiplier; // the daylight it lets through times this value
    // Switchable glazing: in each hour a fraction of the window takes the
    // solar optics of `switched` (its conductance stays the glass's): 0 with
    // the control's value at or below `switchLow`, 1 at or above
    // `switchHigh`, in proportion between them. By glare or daylight level
    // (a space with daylighting): the glare index (the larger of the
    // reference points') or the daylight (lux) at the first reference point,
    // through the unswitched glass. By load: coolingLoad, heatingLoad, the
    // space's ideal load of the previous hour (W, one space of its multiplier).
    enum class SwitchControl {
        none,
        solarGain,
        incidentSolar,
        outsideTemperature,
        roomTemperature,
        glare,
        daylightLevel,
        coolingLoad,
        heatingLoad
    };
    std::optional<GlassType> switched;
    SwitchControl switchControl = SwitchControl::none;
    double switchLow = 0, switchHigh = 0; // W/m2 (solar gain: transmitted by the unswitched glass), C, W, index or lux
    // A blind between its panes moved by schedules: the hour's slat angle
    // (degrees) and cover (fraction of the glazing), each held within the
    // blind's range; unset, the blind's own.
    HeldApart<Schedule> slatAngleSchedule, blindCoverSchedule;
    // A blind moved by the sun or the room's warmth: in the hours the solar
    // incident on the window (W/m2, after the outside shading) or the room
    // air at the end of the last hour (C) exceeds `threshold`'s value the
    // control trips and the slat angle (degrees) or the cover (fraction)
    // takes `tripped`'s value, held within the blind's range, or without it
    // the closed end of that range (the slat angle farther from level, the
    // largest cover); untripped, the blind stays as its layer sets it.
    struct BlindControl
    {
        enum class By { radiation, temperature } by = By::radiation;
        Schedule threshold;
        std::optional<Schedule> tripped;
    };
    HeldApart<BlindControl> slatControl, coverControl;
};

// A flat shading surface: it casts shadows on the surfaces and windows of
// the spaces and hides part of their sky.
struct Shade
{
    std::string name;
    std::vector<Vector3> vertices; // site frame, as the surfaces' polygons
    double transmittance = 0; // solar, when it has no schedule
    std::optional<Schedule> transmittanceSchedule; // hourly solar transmittance
    // Set: it shades only the windows and the surface of this wall (a
    // window's overhang, fins or reveals): {space, surface index}.
    std::optional<std::pair<std::size_t, std::size_t>> ownWall;
};

struct InternalGain
{
    std::string name;
    double power = 0; // W at schedule value 1, sensible
    double radiativeFraction = 0.6;
    Schedule schedule = Schedule::constant(1.0);
    double latent = 0; // W at schedule value 1 of moisture given to the air (by the same schedule)
    // A hot-water source: W of domestic hot water it draws at schedule value
    // 1 (its full power, of which `power` is what reaches the room). Such a
    // gain draws no electricity: the water heaters heat what it draws.
    double hotWater = 0;
    // What the gain's source takes from its meter at schedule value 1, W:
    // below 0, its `power` (equipment whose whole draw is the sensible gain).
    // Equipment and sources with a latent or lost share draw more than the
    // sensible gain they give.
    double metered = -1;
    bool fuel = false; // a gas or process source: on the fuel meter, not the electric one
    // The gain named "people": how many they are at schedule value 1 (one
    // space of its multiplier); the ventilation they ask for follows it.
    double people = 0;
};

struct Thermostat
{
    Schedule heatingSetpoint = Schedule::constant(20.0);
    Schedule coolingSetpoint = Schedule::constant(27.0);
    bool heating = true;
    bool cooling = true;
    double heatingCapacity = 1e30; // W, unlimited by default
    double coolingCapacity = 1e30; // W
    // How the zone's system answers its air temperature (SystemControls.h):
    // ideal (holds the set points), or throttled over throttlingRange (K).
    enum class Action { ideal, proportional, twoPosition, reverseAction } action = Action::ideal;
    double throttlingRange = 0; // K
    // The hours the zone's system runs by its fan schedule (0: off, the zone
    // floats, unless nightCycle keeps the thermostat on); none: every hour.
    std::optional<Schedule> available;
    bool nightCycle = false;
};

// An opening between two spaces (an AIR interior wall): air flows both ways
// by the difference of their air temperatures.
struct AirOpening
{
    std::string name;
    std::size_t otherSpace = 0; // index in the building's spaces
    double area = 0; // m2
    double height = 0; // m; 0: that of a square of its area
};

struct Space
{
    std::string name;
    double floorArea = 0; // m2
    double volume = 0; // m3
    std::vector<Surface> surfaces;
    std::vector<Window> windows;
    std::vector<InternalGain> gains;
    double infiltrationAirChanges = 0; // per hour at schedule value 1
    Schedule infiltrationSchedule = Schedule::constant(1.0);
    // The residential method: air changes an hour of a + b V + c dT (V the
    // weather's wind in mph, dT the indoor-outdoor difference in F), on top
    // of the air changes above, all at the schedule's value.
    std::optional<std::array<double, 3>> residentialInfiltration;
    std::optional<Thermostat> thermostat; // none: the space floats freely
    std::vector<AirOpening> airOpenings;
    // Set: the daylight at its reference points dims its lights (the gains
    // named "lights") hour by hour.
    std::optional<Daylighting> daylighting;
    // The space stands for this many alike (its MULTIPLIER times its
    // floor's): one is simulated, its loads, flows and gain electricity
    // count that many times.
    double multiplier = 1;
};

// A design day: a clear day of given weather, simulated on its own (before
// the run period) for the peaks that size the systems. Heating design days
// have no sun; cooling design days have the clear sky of their date.
struct DesignDay
{
    std::string name;
    bool cooling = false;
    double dryBulbHigh = 0; // C, the day's highest
    double dryBulbRange = 0; // K, highest less lowest
    std::optional<double> wetBulbAtHigh; // C; none: saturated air at the day's low
    int month = 1, day = 21; // its first day
    int days = 1; // its length in days
};

// A run period: the days of the year (0-based, of the 365 of an ordinary
// year, both included) simulated together, after a warm-up on its first days.
// A period the input gives across the year's end is two of these, the second
// (from day 0 of the next year) going on from the first with no warm-up.
struct RunPeriod
{
    int firstDay = 0, lastDay = 364;
    int year = 0; // its calendar year: its days' weekdays and holidays; 0: Building::year
    // 29 February of its leap year is simulated too (between days 58 and 59;
    // a period that begins on it has firstDay 59, one that ends on it lastDay 58).
    bool leapDay = false;
};

struct Building
{
    std::string name;
    double groundReflectance = 0.2;
    // Terrain around the building for the wind near its surfaces (ASHRAE
    // Handbook of Fundamentals, Airflow around buildings, Table 1): exponent
    // and boundary-layer thickness (m); the defaults are open, flat country.
    double terrainExponent = 0.14;
    double boundaryLayer = 270.0;
    int year = 2001; // calendar year of the run: day kinds and the dates of the results
    InputSite site; // where the input puts the building; unset values are the weather file's
    std::vector<int> holidays; // days of the year (1-365) whose day kind is kHolidayKind
    // The holidays of the run periods' other years (year, days of the year as
    // `holidays`); a year not listed takes `holidays`.
    std::vector<std::pair<int, std::vector<int>>> yearHolidays;
    std::vector<Space> spaces;
    std::vector<Shade> shades;
    std::vector<DesignDay> designDays;
    // The run periods in calendar order, apart, no day of the year twice;
    // none: the whole year `year` (29 February too in a leap year).
    std::vector<RunPeriod> runPeriods;
    // No run period: the design days alone are simulated (runPeriods unused).
    bool designDaysOnly = false;
};

} // namespace zefsim::engine
