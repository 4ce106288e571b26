#include "Loads.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <tuple>
#include <type_traits>

#include "Daylighting.h"
#include "Glazing.h"
#include "Matrix.h"
#include "PhysicalConstants.h"
#include "Psychrometrics.h"
#include "RunCalendar.h"
#include "Shading.h"
#include "Solar.h"
#include "SystemControls.h"
#include "common/Calendar.h"

namespace zefsim::engine {
namespace {

using namespace constants;
constexpr double kStep = kSecondsPerHour; // s, the time step
// Convection and radiation of a face in still room air to the air beyond it,
// W/(m2 K) (ASHRAE Handbook of Fundamentals, surface conductances, vertical
// surface, non-reflective): the far side of a wall between two spaces.
constexpr double kStillAirFilm = 8.29;
using talvane::common::calendar::kMonthDays;

// Natural convection at inside faces (W/m2 K) by the temperature difference
// between face and air, Walton's correlations ("Thermal Analysis Research
// Program Reference Manual", NBSIR 83-2655, 1983): vertical 1.31 dT^1/3;
// horizontal, heat flowing upward 9.482 dT^1/3 / (7.238 - |cos|), downward
// 1.810 dT^1/3 / (1.382 + |cos|).
double insideConvection(double tilt, double face, double air, bool heatFlowsUp)
{
    const double dt = std::cbrt(std::fabs(face - air));
    const double c = std::fabs(std::cos(tilt * kDegree));
    double h = 1.31 * dt;
    if (c > 0.7)
        h = heatFlowsUp ? 9.482 * dt / (7.238 - c) : 1.810 * dt / (1.382 + c);
    return std::max(h, 0.1);
}

double cube(double x) { return x * x * x; }

// Wind speed at a height above the building's ground from the weather
// station's speed (measured at 10 m in open country): the power-law profile
// of ASHRAE Handbook of Fundamentals, Airflow around buildings, eq. 4. The
// height's factor is fixed for a surface, so it is worked out once
// (heightWindFactor) and not every hour.
double heightWindFactor(double height, const Building& b)
{
    double h = std::max(height, 0.5);
    return std::pow(h / b.boundaryLayer, b.terrainExponent);
}
double localWind(double stationSpeed, double heightFactor)
{
    constexpr double kStationHeight = 10.0, kStationExponent = 0.14, kStationLayer = 270.0;
    return stationSpeed * std::pow(kStationLayer / kStationHeight, kStationExponent) * heightFactor;
}

// Linearised long-wave coefficient between a surface and a body at Tb (C),
// both at their current temperatures: eps sigma F (Ts^2 + Tb^2)(Ts + Tb).
double radiationCoefficient(double emissivity, double viewFactor, double surface, double body)
{
    double a = surface + kKelvinOffset, b = body + kKelvinOffset;
    return emissivity * kStefanBoltzmann * viewFactor * (a * a + b * b) * (a + b);
}

struct SurfaceRun
{
    const Surface* surface = nullptr;
    ConductionModel conduction;
    ConductionModel::State state;
    Vector3 normal{};
    double netArea = 0; // without its windows
    double skyView = 0, groundView = 0;
    double windFactor = 0; // heightWindFactor of the surface
    double outsideTemperature = 20, insideTemperature = 20;
    double boundaryTemperature = 0; // constantTemperature boundary, C; adjacentSpace: its air
    ConductionModel::Flux fromOutside, toInside;
    bool floor = false, ceiling = false;
    std::shared_ptr<const ShadowCaster> shadows; // none: nothing shades it
    double skyDark = 1, skyClear = 1; // sky factors with the scheduled shades shut and open
    std::size_t facing = 0; // its orientation among the building's (Orientations)
    // A Trombe wall: its glazing's optics and three nodes of its own in the
    // hour's system from `trombeRow` on (the glazing's outer and inner faces,
    // the gap's air), their temperatures at the end of the last hour, and
    // the vents' flow of the hour (W/K).
    std::shared_ptr<const GlazingTable> trombeOptics; // shared (SharedParts)
    std::size_t trombeRow = 0;
    double glazingOuter = 10, glazingInner = 15, gapAir = 20;
    double ventFlow = 0;
};

struct WindowRun
{
    const Window* window = nullptr;
    std::shared_ptr<const GlazingTable> optics, switchedOptics; // shared (SharedParts); switched: none without
    Vector3 normal{};
    double tilt = 90;
    double skyView = 0.5, groundView = 0.5;
    double windFactor = 0; // heightWindFactor of its wall
    double glassResistance = 0; // the two panes, node to node
    double outerTemperature = 15, innerTemperature = 18;
    // A glazing given layer by layer: its nodes are the outer face of the
    // outermost pane and the inner face of the innermost; each pane's
    // absorbed solar enters the two by where it lies between them.
    const LayeredGlazing* layers = nullptr;
    // Layers that hold a blind: the beam's optics by its profile angle too.
    std::optional<ScatteringStack> blindStack;
    // A blind its schedules move: the layers and optics of each position
    // met so far.
    struct BlindPosition
    {
        double angle = 0, cover = 0;
        LayeredGlazing layers;
        std::shared_ptr<const GlazingTable> optics;
        ScatteringStack stack;
    };
    std::vector<std::unique_ptr<BlindPosition>> blindPositions;
    double paneSolar[kMaxPanes] = {}; // W absorbed in each pane in the hour
    double outerEmissivity = 0.84, innerEmissivity = 0.84;
    std::shared_ptr<const ShadowCaster> shadows;
    double skyDark = 1, skyClear = 1;
    std::size_t facing = 0; // its wall's orientation
    // Daylight: visible transmittance at normal incidence of the glass and
    // of the switched glass; the shades closed by glare this hour; the
    // switched fraction the daylight control set this hour (below 0: none).
    double visible = 0, visibleSwitched = 0;
    bool glareShut = false;
    double forcedSwitch = -1;
};

// One copy of each distinct set of response factors and of each distinct
// glazing table among the spaces' surfaces and windows: a building mostly
// repeats a few constructions and glasses, and a heavy construction's series
// run to hundreds of terms, a glazing table to some kilobytes.
class SharedParts
{
public:
    std::shared_ptr<const ResponseFactors> factors(const ResponseFactors& f)
    {
        const FactorsKey key{
            f.x.size(), f.x.empty() ? 0.0 : f.x[0], f.y.empty() ? 0.0 : f.y[0], f.z.empty() ? 0.0 : f.z[0]};
        std::vector<std::shared_ptr<const ResponseFactors>>& alike = factors_[key];
        for (const auto& p : alike)
            if (p->x == f.x && p->y == f.y && p->z == f.z)
                return p;
        alike.push_back(std::make_shared<const ResponseFactors>(f));
        return alike.back();
    }
    // The same table, bit for bit (a table is doubles only).
    std::shared_ptr<const GlazingTable> optics(const GlazingTable& table)
    {
        static_assert(std::is_trivially_copyable_v<GlazingTable>);
        const std::string_view bytes(reinterpret_cast<const char*>(&table), sizeof table);
        std::vector<std::shared_ptr<const GlazingTable>>& alike = optics_[std::hash<std::string_view>{}(bytes)];
        for (const auto& p : alike)
            if (std::memcmp(p.get(), &table, sizeof table) == 0)
                return p;
        alike.push_back(std::make_shared<const GlazingTable>(table));
        return alike.back();
    }

private:
    using FactorsKey = std::tuple<std::size_t, double, double, double>;
    std::map<FactorsKey, std::vector<std::shared_ptr<const ResponseFactors>>> factors_;
    std::map<std::size_t, std::vector<std::shared_ptr<const GlazingTable>>> optics_;
};

// The distinct orientations (tilt and azimuth) of the building's outside
// faces: the sun and sky on a face depend on nothing else, so an hour works
// them out once an orientation and not once a face.
class Orientations
{
public:
    std::size_t index(double tilt, double azimuth)
    {
        const auto [at, added] = index_.try_emplace({tilt, azimuth}, tilt_.size());
        if (added) {
            tilt_.push_back(tilt);
            normal_.push_back(surfaceNormal(tilt, azimuth));
        }
        return at->second;
    }
    std::size_t size() const { return tilt_.size(); }
    // The hour's irradiance on orientation k.
    TiltedIrradiance irradiance(
        std::size_t k, const SunPosition& sun, const WeatherHour& w, double groundReflectance, int dayOfYear) const
    {
        return tiltedIrradiance(sun, normal_[k], tilt_[k], w.directNormal, w.diffuseHorizontal, w.globalHorizontal,
            groundReflectance, dayOfYear);
    }

private:
    std::map<std::pair<double, double>, std::size_t> index_;
    std::vector<double> tilt_;
    std::vector<Vector3> normal_;
};

// What an hour's weather gives every space alike: worked out once an hour,
// not once a space.
struct HourSky
{
    SunPosition sun;
    double sky = 0; // C, the sky's long-wave temperature
    const double* shadeTransmittance = nullptr; // of each shade of the building this hour
    double scheduledTransmittance = 0; // mean of the shades that have a schedule
    const TiltedIrradiance* irradiance = nullptr; // on each of the building's Orientations this hour
};

// The building's shades as the shadow casters take them, and the
// transmittances that give the sky factors with the scheduled shades shut
// (0) and open (1).
struct ShadeSet
{
    std::vector<ShadeParts> parts; // by shade; none for a shade that cannot cast a shadow
    std::vector<bool> sound;
    std::vector<double> dark, clear;
    bool scheduled = false;
};

// A blind moved by its schedules or controls: the window takes the layers
// and optics of the hour's slat angle and cover (worked out the first time
// each position comes). `incident` is the hour's solar on the window
// (W/m2), `roomAir` the room's air at the end of the last hour (C).
template <class Run> void moveBlind(Run& win, int dayOfYear, int dayKind, int hour, double incident, double roomAir)
{
    const Window& w = *win.window;
    if (!win.blindStack || (!w.slatAngleSchedule && !w.blindCoverSchedule && !w.slatControl && !w.coverControl))
        return;
    LayeredGlazing layers = *w.glass.layers;
    PaneLayer& pane = *std::ranges::find_if(layers.panes, [](const PaneLayer& p) { return p.blind.has_value(); });
    VenetianBlind& b = *pane.blind;
    if (w.slatAngleSchedule)
        b.slatAngle = std::clamp(w.slatAngleSchedule->at(dayOfYear, dayKind, hour), b.slatAngleMin, b.slatAngleMax);
    if (w.blindCoverSchedule)
        b.cover = std::clamp(w.blindCoverSchedule->at(dayOfYear, dayKind, hour), b.coverMin, b.coverMax);
    const auto tripped = [&](const Window::BlindControl& c) {
        const double value = c.by == Window::BlindControl::By::radiation ? incident : roomAir;
        return value > c.threshold.at(dayOfYear, dayKind, hour);
    };
    if (w.slatControl && tripped(*w.slatControl)) {
        const double closed =
            std::abs(b.slatAngleMin - 90) > std::abs(b.slatAngleMax - 90) ? b.slatAngleMin : b.slatAngleMax;
        b.slatAngle = w.slatControl->tripped
            ? std::clamp(w.slatControl->tripped->at(dayOfYear, dayKind, hour), b.slatAngleMin, b.slatAngleMax)
            : closed;
    }
    if (w.coverControl && tripped(*w.coverControl))
        b.cover = w.coverControl->tripped
            ? std::clamp(w.coverControl->tripped->at(dayOfYear, dayKind, hour), b.coverMin, b.coverMax)
            : b.coverMax;
    auto& positions = win.blindPositions;
    auto it =
        std::ranges::find_if(positions, [&](const auto& p) { return p->angle == b.slatAngle && p->cover == b.cover; });
    if (it == positions.end()) {
        pane.frontEmissivity = std::clamp(1.0 - blindDiffuse(b, false, true).reflectance, 0.01, 1.0);
        pane.backEmissivity = std::clamp(1.0 - blindDiffuse(b, true, true).reflectance, 0.01, 1.0);
        const double angle = b.slatAngle, cover = b.cover;
        positions.push_back(std::make_unique<typename Run::BlindPosition>(typename Run::BlindPosition{
            angle, cover, layers, std::make_shared<const GlazingTable>(layers), ScatteringStack(layers)}));
        it = positions.end() - 1;
    }
    win.layers = &(*it)->layers;
    win.optics = (*it)->optics;
    win.blindStack = (*it)->stack;
}

// Sunlit fraction and sky factor of a receiver in an hour.
struct Sunlit
{
    double beam = 1, sky = 1;
};
template <class Run> Sunlit sunlit(const Run& r, const HourSky& h)
{
    if (!r.shadows)
        return {};
    return {h.sun.up ? r.shadows->sunlitFraction(h.sun.direction, h.shadeTransmittance) : 1.0,
        r.skyDark + h.scheduledTransmittance * (r.skyClear - r.skyDark)};
}

HourSky hourSky(const WeatherYear& weather, int hourIndex, int dayOfYear)
{
    const WeatherHour& w = weather.hours[hourIndex];
    return {sunForHour(weather.site, dayOfYear, w.hour),
        std::pow(std::max(w.horizontalInfrared, 1.0) / kStefanBoltzmann, 0.25) - kKelvinOffset};
}

class SpaceRun
{
public:
    SpaceRun(const Space& space, std::size_t index, const Building& building, const WeatherYear& weather,
        const ShadeSet& shades, Orientations& orientations, SharedParts& shared);
    // One hour; records into `results` when given. Returns the electricity
    // of the space's gains in the hour.
    // The hour in two steps, so that spaces can be solved together: `trial`
    // solves the hour against the neighbours' air as set (again and again
    // as that air changes) and returns the space's air at its end; `commit`
    // takes the last trial as the hour's result.
    double trial(int hourIndex, int dayOfYear, int dayKind, const HourSky& hourSky);
    // The same hour again after the neighbours' air has changed: only the
    // terms that air sets are new, so the factored system of the hour's
    // first trial is solved again with them.
    double retrial();
    GainElectricity commit(int hourIndex, SpaceResults* results);
    double airTemperature() const { return air_; }
    // The ideal system's heat into the space in the last hour (W, cooling
    // negative), its multiplier included.
    double lastLoad() const { return load_; }
    double humidityRatio() const { return humidity_; }
    // Every space's air at the end of the previous hour: what drives the
    // flows through openings in this hour (the same for both of its sides).
    void setPreviousAir(const std::vector<double>& air) { previousAir_ = &air; }
    // The air of the other spaces at the end of the previous hour, for the
    // surfaces that face them.
    void setNeighbourAir(const std::vector<double>& air, const std::vector<double>& humidity)
    {
        neighbourAir_ = &air;
        neighbourHumidity_ = &humidity;
        for (SurfaceRun& s : surfaces_)
            if (s.surface->boundary == Boundary::adjacentSpace)
                s.boundaryTemperature = air[s.surface->adjacentSpace];
    }
    double storedHeat() const; // J
    // The capacities a throttling thermostat works over when its own are
    // unlimited (W): the zone's design-day peaks with the sizing margin.
    void setThrottleCapacities(double heating, double cooling)
    {
        throttleHeating_ = heating;
        throttleCooling_ = cooling;
    }

private:
    // What the assembly works out for the accounting: the hour's weather and
    // its terms of the energy balance.
    struct HourTerms
    {
        int hourOfDay = 0;
        double outdoor = 0, sky = 0, ground = 0; // C
        double internalGains = 0; // W
        GainElectricity electricity; // W, the part of the gains drawn as electricity
        double infiltration = 0; // W/K
        double solarEntering = 0, solarLost = 0; // W
        double interzone = 0; // W/K through the air openings
        double latentGains = 0; // W of moisture the gains give the air
        double lightingSaved = 0; // W the daylight took off the lights
    };
    HourTerms assemble(int hourIndex, int dayOfYear, int dayKind, const HourSky& hourSky);
    HourTerms trialTerms_;
    double trialLoad_ = 0;
    int trialDayKind_ = 0, trialDayOfYear_ = 1;
    double throttleHeating_ = 0, throttleCooling_ = 0;
    double airBase_ = 0; // the air row's right-hand side before the openings' neighbours
    void factor();
    double solve(int dayOfYear, int dayKind, int hourOfDay);
    void neighbourTerms();
    void account(int hourIndex, const HourTerms& terms, double q, SpaceResults* results);
    // The daylight of the hour: sets the windows' glare shades and switching
    // and returns the fraction of the lights' power the control leaves on.
    double daylightHour(const WeatherHour& w, const HourSky& hourSky, int dayOfYear, int dayKind);
    // The factor the window's shades put on its solar this hour (1: open).
    double shadeFactor(const WindowRun& win, double incident, int dayOfYear, int dayKind, int hour) const;
    // The part of a switchable window (0-1) its control switches in the
    // hour: the control's value against the set points.
    double switchWanted(const WindowRun& win, const TiltedIrradiance& irr, const StackOptics& beam,
        const StackOptics& diffuse, const WeatherHour& w) const;
    void interiorSolar(const WeatherHour& w, const HourSky& hourSky, int dayOfYear, int dayKind,
        std::vector<double>& absorbed, std::vector<double>& outerPane, std::vector<double>& innerPane, double& entering,
        double& lost);

    const Space& space_;
    const Building& building_;
    const WeatherYear& weather_;
    std::vector<double GainElectricity::*> gainMeters_; // of each gain; null for people
    std::vector<SurfaceRun> surfaces_;
    std::vector<WindowRun> windows_;
    const std::vector<double>* neighbourAir_ = nullptr; // every space's air at the end of the previous hour
    const std::vector<double>* neighbourHumidity_ = nullptr; // and their humidity ratios
    const std::vector<double>* previousAir_ = nullptr;
    std::vector<double> openingFlow_; // W/K of each air opening this hour
    double air_ = 20;
    double humidity_ = -1; // kg/kg dry air; below 0 until the first hour sets the outdoor one
    double airMass_ = 0; // kg of dry air
    double load_ = 0;
    double airCapacity_ = 0; // J/K
    std::size_t unknowns_ = 0;

    // The hour's working arrays, sized once by the constructor so that an
    // hour allocates nothing.
    struct OutsideFilm
    {
        double convection, sky, ground;
    };
    std::vector<double> absorbed_, outerPane_, innerPane_, hr_, area_, emissivity_, b_, unit_, x_;
    std::vector<OutsideFilm> windowFilm_;
    DaylightModel daylight_;
    std::vector<WindowLight> light_;
    std::vector<double> illuminance_;
    Matrix a_;
    LuSolver solver_;
};

// The shadows on a receiver: the building's shades that reach every
// receiver and those of its own wall.
template <class Run>
void castShadows(Run& run, const std::vector<Vector3>& polygon, const Vector3& normal, std::size_t space,
    std::size_t wall, const Building& building, const ShadeSet& shades)
{
    if (polygon.size() < 3 || shades.parts.empty() || polygonDefect(polygon))
        return;
    std::vector<const ShadeParts*> reach;
    for (std::size_t k = 0; k < building.shades.size(); ++k) {
        const Shade& shade = building.shades[k];
        if (!shades.sound[k] || (shade.ownWall && *shade.ownWall != std::pair{space, wall}))
            continue;
        reach.push_back(&shades.parts[k]);
    }
    if (reach.empty())
        return;
    auto caster = std::make_shared<ShadowCaster>(polygon, normal, reach);
    if (caster->empty())
        return;
    run.skyDark = caster->skyFactor(shades.dark.data());
    run.skyClear = shades.scheduled ? caster->skyFactor(shades.clear.data()) : run.skyDark;
    run.shadows = std::move(caster);
}

SpaceRun::SpaceRun(const Space& space, std::size_t index, const Building& building, const WeatherYear& weather,
    const ShadeSet& shades, Orientations& orientations, SharedParts& shared)
    : space_(space), building_(building), weather_(weather)
{
    auto fail = [&](const std::string& what) { throw std::invalid_argument("space \"" + space.name + "\": " + what); };
    if (space.volume <= 0)
        fail("its volume must be positive");
    if (!(space.multiplier >= 1) || !std::isfinite(space.multiplier))
        fail("its multiplier must be 1 or more");
    if (space.surfaces.empty())
        fail("it has no surfaces");
    for (const InternalGain& g : space.gains)
        gainMeters_.push_back(g.name == "people" || g.hotWater > 0 ? nullptr
                : g.fuel                                           ? &GainElectricity::fuel
                : g.name == "lights"                               ? &GainElectricity::lights
                : g.name == "task lights"                          ? &GainElectricity::taskLights
                                                                   : &GainElectricity::equipment);
    for (const Surface& s : space.surfaces) {
        SurfaceRun run;
        run.surface = &s;
        if (s.area <= 0)
            fail("surface \"" + s.name + "\" has no area");
        try {
            run.conduction = s.construction.responseFactors
                ? ConductionModel(shared.factors(*s.construction.responseFactors))
                : ConductionModel(s.construction.layers);
        } catch (const std::invalid_argument& e) {
            fail("surface \"" + s.name + "\", construction \"" + s.construction.name + "\": " + e.what());
        }
        run.normal = surfaceNormal(s.tilt, s.azimuth);
        run.facing = orientations.index(s.tilt, s.azimuth);
        run.netArea = s.area;
        run.boundaryTemperature = s.boundaryTemperature;
        if (std::isnan(s.boundaryTemperature)) { // the ground: the year's mean outdoor air
            double sum = 0;
            for (const WeatherHour& h : weather.hours)
                sum += h.dryBulb;
            run.boundaryTemperature = weather.hours.empty() ? 10.0 : sum / double(weather.hours.size());
        }
        double c = std::cos(s.tilt * kDegree);
        // Sky and ground views; a part (1 - beta) of the sky view sees air (Walton 1983).
        double sky = 0.5 * (1 + c), beta = std::sqrt(sky);
        run.skyView = sky * beta;
        run.groundView = 0.5 * (1 - c) + sky * (1 - beta);
        run.floor = s.tilt > 135;
        run.ceiling = s.tilt < 45;
        run.windFactor = heightWindFactor(s.height, building);
        if (s.boundary == Boundary::outdoors && s.sunExposed)
            castShadows(run, s.polygon, run.normal, index, surfaces_.size(), building, shades);
        if (s.trombe) {
            if (s.boundary != Boundary::outdoors)
                fail("Trombe wall \"" + s.name + "\" is not outdoors");
            if (const std::string defect = layeredGlazingDefect(s.trombe->glazing); !defect.empty())
                fail("Trombe wall \"" + s.name + "\", its glazing: " + defect);
            const TrombeWall& t = *s.trombe;
            if (!(t.gapWidth > 0 && t.gapWidth < 10) || !(t.ventArea >= 0 && t.ventArea < 1e4) ||
                !(t.ventHeight > 0 && t.ventHeight < 1e3) || !(t.wallEmissivity > 0 && t.wallEmissivity <= 1))
                fail("Trombe wall \"" + s.name + "\": its gap, vents and wall emissivity must be positive");
            run.trombeOptics = shared.optics(GlazingTable(s.trombe->glazing));
        }
        surfaces_.push_back(std::move(run));
    }
    for (const Window& w : space.windows) {
        if (w.surface >= surfaces_.size())
            fail("window \"" + w.name + "\" names no surface of the space");
        SurfaceRun& wall = surfaces_[w.surface];
        if (wall.surface->boundary != Boundary::outdoors)
            fail("window \"" + w.name + "\" lies in a surface that is not outdoors");
        if (w.area <= 0)
            fail("window \"" + w.name + "\" has no area");
        wall.netArea -= w.area;
        if (wall.netArea <= 1e-6)
            fail("the windows of surface \"" + wall.surface->name + "\" are larger than the surface");
        WindowRun run;
        run.window = &w;
        const auto optics = [&](const GlassType& glass) {
            if (glass.shadingCoefficient > 0) {
                if (glass.uValue <= 0)
                    fail("window \"" + w.name + "\", glass \"" + glass.name +
                        "\": a shading coefficient without a U-value");
                if (glass.panes != 1)
                    fail("window \"" + w.name + "\", glass \"" + glass.name +
                        "\": a shading-coefficient glass is one pane");
                return shadingCoefficientGlazing(glass.shadingCoefficient);
            }
            try {
                return GlazingTable(
                    paneOpticsFromNormal(glass.solarTransmittance, glass.solarReflectance), glass.panes);
            } catch (const std::invalid_argument& e) {
                fail("window \"" + w.name + "\", glass \"" + glass.name + "\": " + e.what());
            }
            return GlazingTable{};
        };
        const auto layered = [&](const GlassType& glass) {
            if (const std::string defect = layeredGlazingDefect(*glass.layers); !defect.empty())
                fail("window \"" + w.name + "\", glass \"" + glass.name + "\": " + defect);
            return GlazingTable(*glass.layers);
        };
        run.optics = shared.optics(w.glass.layers ? layered(w.glass) : optics(w.glass));
        if (w.switched && w.switchControl != Window::SwitchControl::none) {
            if (w.switched->layers.has_value() != w.glass.layers.has_value() ||
                (w.glass.layers && w.switched->layers->panes.size() != w.glass.layers->panes.size()))
                fail("window \"" + w.name + "\": its switched glass has not the panes of its glass");
            run.switchedOptics = shared.optics(w.switched->layers ? layered(*w.switched) : optics(*w.switched));
        }
        run.outerEmissivity = run.innerEmissivity = w.glass.emissivity;
        if (w.glass.layers) {
            run.layers = &*w.glass.layers;
            if (holdsBlind(*run.layers))
                run.blindStack.emplace(*run.layers);
            run.outerEmissivity = run.layers->panes.front().frontEmissivity;
            run.innerEmissivity = run.layers->panes.back().backEmissivity;
        } else if (w.glass.panes != 2 && w.glass.panes != 1) {
            fail("window \"" + w.name + "\": glass with 1 or 2 panes only");
        } else if (w.glass.conductivity <= 0 || w.glass.paneThickness <= 0 ||
            (w.glass.panes == 2 && w.glass.gapWidth <= 0)) {
            fail("window \"" + w.name + "\": glass thickness, conductivity and gap must be positive");
        }
        run.normal = wall.normal;
        run.facing = wall.facing;
        run.tilt = wall.surface->tilt;
        run.skyView = wall.skyView;
        run.groundView = wall.groundView;
        run.windFactor = wall.windFactor;
        castShadows(run, w.polygon, wall.normal, index, w.surface, building, shades);
        run.glassResistance = w.glass.shadingCoefficient > 0
            ? shadingCoefficientGlassResistance(w.glass.uValue)
            : w.glass.panes * w.glass.paneThickness / w.glass.conductivity;
        windows_.push_back(std::move(run));
    }
    for (WindowRun& run : windows_) {
        const GlassType& g = run.window->glass;
        run.visible = g.visibleTransmittance > 0 ? g.visibleTransmittance : run.optics->at(1.0).transmittance;
        if (run.switchedOptics)
            run.visibleSwitched = run.window->switched->visibleTransmittance > 0
                ? run.window->switched->visibleTransmittance
                : run.switchedOptics->at(1.0).transmittance;
        const auto c = run.window->switchControl;
        if (run.switchedOptics && (c == Window::SwitchControl::glare || c == Window::SwitchControl::daylightLevel) &&
            !space.daylighting)
            fail("window \"" + run.window->name + "\": glass switched by glare or daylight needs daylighting");
    }
    if (space.daylighting) {
        const Daylighting& d = *space.daylighting;
        if (d.points.empty() || d.points.size() > 2)
            fail("daylighting needs one or two reference points");
        for (const DaylightPoint& p : d.points)
            if (!(p.setPoint > 0) || !std::isfinite(p.setPoint) || !(p.zoneFraction >= 0 && p.zoneFraction <= 1))
                fail("a daylighting reference point needs a set point above 0 and a fraction of the space from 0 to 1");
        std::vector<DaylightModel::Window> lit;
        DaylightModel::Room room;
        for (const WindowRun& run : windows_) {
            const double normal = std::max(run.optics->at(1.0).transmittance, 1e-9);
            const std::shared_ptr<const GlazingTable> table = run.optics;
            lit.push_back({run.window->name, run.window->polygon, run.normal, run.window->area,
                run.optics->diffuse().transmittance / normal,
                [table, normal](double c) { return table->at(c).transmittance / normal; }});
            room.windowArea += run.window->area;
        }
        for (const SurfaceRun& s : surfaces_) {
            const double r = std::clamp(s.surface->insideVisibleReflectance >= 0 ? s.surface->insideVisibleReflectance
                                                                                 : 1.0 - s.surface->insideAbsorptance,
                0.0, 1.0);
            const double lower = s.floor ? 1.0 : s.ceiling ? 0.0 : 0.5;
            room.lowerArea += lower * s.netArea;
            room.lowerReflectance += lower * s.netArea * r;
            room.upperArea += (1 - lower) * s.netArea;
            room.upperReflectance += (1 - lower) * s.netArea * r;
        }
        room.lowerReflectance = room.lowerArea > 0 ? room.lowerReflectance / room.lowerArea : 0.0;
        room.upperReflectance = room.upperArea > 0 ? room.upperReflectance / room.upperArea : 0.0;
        try {
            daylight_ = DaylightModel(d, std::move(lit), room);
        } catch (const std::invalid_argument& e) {
            fail(std::string("daylighting: ") + e.what());
        }
        light_.resize(windows_.size());
        illuminance_.resize(d.points.size());
    }
    if (const Thermostat* t = space.thermostat ? &*space.thermostat : nullptr; t && t->heating && t->cooling) {
        // Every week of either schedule starts on one of these days.
        std::vector<int> starts{1};
        for (const Schedule* s : {&t->heatingSetpoint, &t->coolingSetpoint})
            for (const auto& week : s->later)
                starts.push_back(week.first);
        for (const int day : starts)
            for (int kind = 0; kind < kDayKinds; ++kind)
                for (int hour = 1; hour <= 24; ++hour)
                    if (t->heatingSetpoint.at(day, kind, hour) > t->coolingSetpoint.at(day, kind, hour))
                        fail("the thermostat's heating set point lies above its cooling set point");
    }
    for (SurfaceRun& s : surfaces_)
        s.state = s.conduction.steadyState(20, 20);
    double density = weather.hours.front().pressure / (kGasConstantSpaceAir * (20 + kKelvinOffset));
    airCapacity_ = space.volume * density * kAirSpecificHeat;
    airMass_ = space.volume * density;
    unknowns_ = 2 * surfaces_.size() + 2 * windows_.size();
    for (SurfaceRun& s : surfaces_)
        if (s.trombeOptics) {
            s.trombeRow = unknowns_;
            unknowns_ += 3;
        }
    unknowns_ += 1; // the air
    const std::size_t nS = surfaces_.size(), nW = windows_.size();
    absorbed_.resize(nS);
    outerPane_.resize(nW);
    innerPane_.resize(nW);
    hr_.resize(nS + nW);
    area_.resize(nS + nW);
    emissivity_.resize(nS + nW);
    windowFilm_.resize(nW);
    openingFlow_.resize(space.airOpenings.size());
    b_.resize(unknowns_);
    unit_.resize(unknowns_);
    x_.resize(unknowns_);
    a_.setZero(unknowns_, unknowns_);
    solver_.reserve(unknowns_);
}

double SpaceRun::storedHeat() const
{
    double q = airCapacity_ * air_;
    for (const SurfaceRun& s : surfaces_)
        q += s.netArea * s.conduction.storedHeat(s.state);
    return q;
}

double SpaceRun::switchWanted(const WindowRun& win, const TiltedIrradiance& irr, const StackOptics& beam,
    const StackOptics& diffuse, const WeatherHour& w) const
{
    const Window& glazing = *win.window;
    double value = 0;
    switch (glazing.switchControl) {
    case Window::SwitchControl::solarGain:
        value = irr.beam * beam.transmittance + (irr.skyDiffuse + irr.groundReflected) * diffuse.transmittance;
        break;
    case Window::SwitchControl::incidentSolar:
        value = irr.total();
        break;
    case Window::SwitchControl::outsideTemperature:
        value = w.dryBulb;
        break;
    case Window::SwitchControl::roomTemperature:
        value = air_;
        break; // the end of the last hour
    case Window::SwitchControl::coolingLoad: // the last hour's, of one space of its multiplier
        value = std::max(0.0, -load_) / space_.multiplier;
        break;
    case Window::SwitchControl::heatingLoad:
        value = std::max(0.0, load_) / space_.multiplier;
        break;
    case Window::SwitchControl::glare:
    case Window::SwitchControl::daylightLevel: // set by the hour's daylight (forcedSwitch)
    case Window::SwitchControl::none:
        return win.forcedSwitch >= 0 ? win.forcedSwitch : 0;
    }
    if (win.forcedSwitch >= 0)
        return win.forcedSwitch;
    return glazing.switchHigh > glazing.switchLow
        ? std::clamp((value - glazing.switchLow) / (glazing.switchHigh - glazing.switchLow), 0.0, 1.0)
        : (value >= glazing.switchHigh ? 1.0 : 0.0);
}

// The hour's solar gains through the windows (W): `absorbed` per surface's
// inside face, absorbed in each window's panes (from outside and inside),
// what enters the space, and what leaves it again through the windows.
void SpaceRun::interiorSolar(const WeatherHour& w, const HourSky& hourSky, int dayOfYear, int dayKind,
    std::vector<double>& absorbed, std::vector<double>& outerPane, std::vector<double>& innerPane, double& entering,
    double& lost)
{
    double beamIn = 0, diffuseIn = 0;
    entering = lost = 0;
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        WindowRun& win = windows_[i];
        const double area = win.window->area;
        TiltedIrradiance irr = hourSky.irradiance[win.facing];
        const Sunlit lit = sunlit(win, hourSky);
        irr.beam *= lit.beam;
        irr.skyDiffuse *= lit.sky;
        const double incident = irr.total();
        if (const double m = shadeFactor(win, incident, dayOfYear, dayKind, w.hour); m != 1) {
            irr.beam *= m;
            irr.skyDiffuse *= m;
            irr.groundReflected *= m;
        }
        moveBlind(win, dayOfYear, dayKind, w.hour, incident, air_);
        StackOptics beam = win.optics->at(irr.cosIncidence);
        double scattered = 0; // of the beam transmitted, the part a blind turned diffuse
        if (win.blindStack && irr.beam > 0 && irr.cosIncidence > 0) {
            const LayerStackOptics o = win.blindStack->at(
                std::acos(std::min(irr.cosIncidence, 1.0)), profileAngle(hourSky.sun.direction, win.normal));
            beam.transmittance = o.transmittance;
            scattered = o.transmittance - o.beamTransmittance;
            beam.reflectance = o.reflectance;
            for (int k = 0; k < kMaxPanes; ++k)
                beam.absorbed[k] = o.absorbed[std::size_t(k)];
        }
        StackOptics diffuse = win.optics->diffuse();
        double diffuseIncident = irr.skyDiffuse + irr.groundReflected;
        if (win.switchedOptics) {
            const double f = switchWanted(win, irr, beam, diffuse, w);
            if (f > 0) {
                const auto blend = [f](StackOptics& o, const StackOptics& on) {
                    o.transmittance += f * (on.transmittance - o.transmittance);
                    o.reflectance += f * (on.reflectance - o.reflectance);
                    for (int k = 0; k < kMaxPanes; ++k)
                        o.absorbed[k] += f * (on.absorbed[k] - o.absorbed[k]);
                };
                blend(beam, win.switchedOptics->at(irr.cosIncidence));
                blend(diffuse, win.switchedOptics->diffuse());
            }
        }
        if (win.layers) { // shared between the two nodes with the assembly's resistances
            for (int k = 0; k < kMaxPanes; ++k) {
                win.paneSolar[k] = area * (irr.beam * beam.absorbed[k] + diffuseIncident * diffuse.absorbed[k]);
                entering += win.paneSolar[k];
            }
        } else {
            outerPane[i] = area * (irr.beam * beam.absorbed[0] + diffuseIncident * diffuse.absorbed[0]);
            innerPane[i] = area * (irr.beam * beam.absorbed[1] + diffuseIncident * diffuse.absorbed[1]);
            entering += outerPane[i] + innerPane[i];
        }
        double tb = area * irr.beam * beam.transmittance;
        double td = area * diffuseIncident * diffuse.transmittance;
        if (scattered > 0) {
            tb -= area * irr.beam * scattered;
            td += area * irr.beam * scattered;
        }
        beamIn += tb;
        diffuseIn += td;
        entering += tb + td;
    }
    if (beamIn <= 0 && diffuseIn <= 0)
        return;
    // Transmitted beam falls on the floor; what the floor reflects joins the diffuse.
    double floorArea = 0;
    for (const SurfaceRun& s : surfaces_)
        if (s.floor)
            floorArea += s.netArea;
    double pool = diffuseIn;
    if (floorArea > 0) {
        for (std::size_t i = 0; i < surfaces_.size(); ++i)
            if (surfaces_[i].floor) {
                double share = beamIn * surfaces_[i].netArea / floorArea;
                double a = surfaces_[i].surface->insideAbsorptance;
                absorbed[i] += a * share;
                pool += (1 - a) * share;
            }
    } else {
        pool += beamIn;
    }
    // Diffuse light inside: every bounce is shared by area, so in the end each
    // surface takes its share of absorptance x area.
    double weight = 0;
    for (const SurfaceRun& s : surfaces_)
        weight += s.netArea * s.surface->insideAbsorptance;
    for (const WindowRun& win : windows_) {
        const StackOptics& d = win.layers ? win.optics->diffuseFromInside() : win.optics->diffuse();
        weight += win.window->area * (1.0 - d.reflectance);
    }
    for (std::size_t i = 0; i < surfaces_.size(); ++i)
        absorbed[i] += pool * surfaces_[i].netArea * surfaces_[i].surface->insideAbsorptance / weight;
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        WindowRun& win = windows_[i];
        if (win.layers) {
            const StackOptics& d = win.optics->diffuseFromInside();
            const double share = pool * win.window->area * (1.0 - d.reflectance) / weight;
            double sum = d.transmittance;
            for (double a : d.absorbed)
                sum += a;
            for (int k = 0; k < kMaxPanes; ++k)
                win.paneSolar[k] += share * d.absorbed[k] / sum;
            lost += share * d.transmittance / sum;
            continue;
        }
        const StackOptics& d = windows_[i].optics->diffuse();
        double share = pool * windows_[i].window->area * (1.0 - d.reflectance) / weight;
        double sum = d.absorbed[0] + d.absorbed[1] + d.transmittance;
        // Seen from inside, the inner pane is the first one.
        innerPane[i] += share * d.absorbed[0] / sum;
        outerPane[i] += share * d.absorbed[1] / sum;
        lost += share * d.transmittance / sum;
    }
}

double SpaceRun::shadeFactor(const WindowRun& win, double incident, int dayOfYear, int dayKind, int hour) const
{
    const auto& sc = win.window->shadingMultiplier;
    if (!sc)
        return 1.0;
    const auto& limit = win.window->maxSolar;
    const auto& open = win.window->openShades;
    if (open && open->at(dayOfYear, dayKind, hour) > 0)
        return 1.0;
    const double m = std::max(0.0, sc->at(dayOfYear, dayKind, hour));
    if (win.glareShut)
        return m;
    if (limit && !(incident > limit->at(dayOfYear, dayKind, hour)))
        return 1.0;
    return limit ? 1.0 - std::clamp(win.window->sunControlProbability, 0.0, 1.0) * (1.0 - m) : m;
}

// The daylight at the reference points through every window, with the
// hour's shades: glass switched by glare or daylight level switches by the
// light through the unswitched glass; when the glare at a point still
// exceeds the space's limit, the windows with shades close them.
double SpaceRun::daylightHour(const WeatherHour& w, const HourSky& hourSky, int dayOfYear, int dayKind)
{
    const Daylighting& d = daylight_.daylighting();
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        WindowRun& win = windows_[i];
        win.glareShut = false;
        win.forcedSwitch = -1;
        TiltedIrradiance irr = hourSky.irradiance[win.facing];
        const Sunlit lit = sunlit(win, hourSky);
        irr.beam *= lit.beam;
        irr.skyDiffuse *= lit.sky;
        WindowLight& l = light_[i];
        l.sky = irr.skyDiffuse;
        l.ground = irr.groundReflected;
        l.beam = irr.beam;
        l.beamAngular = irr.cosIncidence > 0
            ? win.optics->at(irr.cosIncidence).transmittance / std::max(win.optics->at(1.0).transmittance, 1e-9)
            : 0.0;
        l.visible = win.visible * shadeFactor(win, irr.total(), dayOfYear, dayKind, w.hour);
        if (const auto& v = win.window->visibleMultiplier)
            l.visible *= std::max(0.0, v->at(dayOfYear, dayKind, w.hour));
    }
    double glare = 0;
    daylight_.hour(light_, illuminance_, glare);
    bool changed = false;
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        WindowRun& win = windows_[i];
        const Window& g = *win.window;
        if (!win.switchedOptics ||
            (g.switchControl != Window::SwitchControl::glare &&
                g.switchControl != Window::SwitchControl::daylightLevel))
            continue;
        const double value = g.switchControl == Window::SwitchControl::glare ? glare : illuminance_[0];
        win.forcedSwitch = g.switchHigh > g.switchLow
            ? std::clamp((value - g.switchLow) / (g.switchHigh - g.switchLow), 0.0, 1.0)
            : (value >= g.switchHigh ? 1.0 : 0.0);
        if (win.forcedSwitch > 0 && win.visible > 0) {
            light_[i].visible *= 1.0 + win.forcedSwitch * (win.visibleSwitched / win.visible - 1.0);
            changed = true;
        }
    }
    if (changed)
        daylight_.hour(light_, illuminance_, glare);
    if (d.maxGlare && glare > *d.maxGlare) {
        changed = false;
        for (std::size_t i = 0; i < windows_.size(); ++i) {
            WindowRun& win = windows_[i];
            WindowLight& l = light_[i];
            const double incident = l.sky + l.ground + l.beam;
            const double drawn = shadeFactor(win, incident, dayOfYear, dayKind, w.hour);
            win.glareShut = true;
            const double shut = shadeFactor(win, incident, dayOfYear, dayKind, w.hour);
            win.glareShut = shut < drawn;
            if (win.glareShut && drawn > 0) { // the shades were open or partly drawn: now fully
                l.visible *= shut / drawn;
                changed = true;
            }
        }
        if (changed)
            daylight_.hour(light_, illuminance_, glare);
    }
    return spaceLightingFraction(d, illuminance_);
}

double SpaceRun::trial(int hourIndex, int dayOfYear, int dayKind, const HourSky& hourSky)
{
    trialTerms_ = assemble(hourIndex, dayOfYear, dayKind, hourSky);
    trialDayKind_ = dayKind;
    trialDayOfYear_ = dayOfYear;
    factor();
    trialLoad_ = solve(dayOfYear, dayKind, trialTerms_.hourOfDay);
    return x_[unknowns_ - 1];
}

double SpaceRun::retrial()
{
    neighbourTerms();
    trialLoad_ = solve(trialDayOfYear_, trialDayKind_, trialTerms_.hourOfDay);
    return x_[unknowns_ - 1];
}

// The right-hand side's terms set by the other spaces' air: the outer films
// of the walls facing them and the air through the openings.
void SpaceRun::neighbourTerms()
{
    const std::size_t air = unknowns_ - 1;
    for (std::size_t i = 0; i < surfaces_.size(); ++i) {
        const SurfaceRun& s = surfaces_[i];
        if (s.surface->boundary == Boundary::adjacentSpace)
            b_[2 * i] = kStillAirFilm * s.boundaryTemperature - s.fromOutside.constant;
    }
    b_[air] = airBase_;
    for (std::size_t k = 0; k < space_.airOpenings.size(); ++k) {
        const AirOpening& o = space_.airOpenings[k];
        const double other = neighbourAir_ ? (*neighbourAir_)[o.otherSpace] : air_;
        b_[air] -= openingFlow_[k] * other;
    }
}

GainElectricity SpaceRun::commit(int hourIndex, SpaceResults* results)
{
    account(hourIndex, trialTerms_, trialLoad_, results);
    GainElectricity e = trialTerms_.electricity;
    e.lights *= space_.multiplier;
    e.taskLights *= space_.multiplier;
    e.equipment *= space_.multiplier;
    e.hotWater *= space_.multiplier;
    e.fuel *= space_.multiplier;
    return e;
}

// The hour's heat balance as a linear system: two face nodes per surface
// and per window, then the air node last. Fills a_, b_ and unit_ (the
// response to 1 W of the ideal system into the air) and the hour's terms the
// accounting needs.
SpaceRun::HourTerms SpaceRun::assemble(int hourIndex, int dayOfYear, int dayKind, const HourSky& hourSky)
{
    const WeatherHour& w = weather_.hours[hourIndex];
    HourTerms t;
    t.hourOfDay = w.hour;
    const int hourOfDay = t.hourOfDay;
    const double outdoor = t.outdoor = w.dryBulb;
    const double sky = t.sky = hourSky.sky;
    const double ground = t.ground = outdoor;
    const std::size_t nS = surfaces_.size(), nW = windows_.size(), air = unknowns_ - 1;

    // Gains; the lights dimmed by the daylight.
    const double lightsOn = daylight_.empty() ? 1.0 : daylightHour(w, hourSky, dayOfYear, dayKind);
    double radiantGains = 0, convectiveGains = 0;
    for (std::size_t k = 0; k < space_.gains.size(); ++k) {
        const InternalGain& g = space_.gains[k];
        const double value = g.schedule.at(dayOfYear, dayKind, hourOfDay);
        double q = g.power * value;
        double dimmed = 1.0; // the lights' share the daylight leaves on
        if (lightsOn < 1 && gainMeters_[k] == &GainElectricity::lights) {
            t.lightingSaved += q * (1 - lightsOn);
            dimmed = lightsOn;
            q *= lightsOn;
        }
        t.latentGains += g.latent * value;
        radiantGains += q * g.radiativeFraction;
        convectiveGains += q * (1 - g.radiativeFraction);
        if (gainMeters_[k])
            t.electricity.*gainMeters_[k] += (g.metered >= 0 ? g.metered : g.power) * value * dimmed;
        t.electricity.hotWater += g.hotWater * value;
    }
    t.internalGains = radiantGains + convectiveGains;
    // Air changes count the space's own air: the mass exchanged is the
    // volume at the space air's density (at the site's pressure).
    double airDensity = w.pressure / (kGasConstantSpaceAir * (air_ + kKelvinOffset));
    double airChanges = space_.infiltrationAirChanges;
    if (const auto& c = space_.residentialInfiltration) {
        // The indoor-outdoor difference of the previous hour's air.
        constexpr double kMph = 2.2369363, kFahrenheitPerKelvin = 1.8;
        airChanges += std::max(
            0.0, (*c)[0] + (*c)[1] * w.windSpeed * kMph + (*c)[2] * std::fabs(air_ - outdoor) * kFahrenheitPerKelvin);
    }
    const double infiltration = t.infiltration = airChanges *
        space_.infiltrationSchedule.at(dayOfYear, dayKind, hourOfDay) * space_.volume / kSecondsPerHour * airDensity *
        kAirSpecificHeat; // W/K

    // Solar.
    std::vector<double>&absorbed = absorbed_, &outerPane = outerPane_, &innerPane = innerPane_;
    std::ranges::fill(absorbed, 0.0);
    std::ranges::fill(outerPane, 0.0);
    std::ranges::fill(innerPane, 0.0);
    interiorSolar(w, hourSky, dayOfYear, dayKind, absorbed, outerPane, innerPane, t.solarEntering, t.solarLost);

    // Inside radiation: star network through the mean radiant temperature node.
    double totalRadiantArea = 0;
    std::vector<double>&hr = hr_, &area = area_, &emissivity = emissivity_;
    double meanRadiant = 0;
    for (std::size_t i = 0; i < nS; ++i) {
        area[i] = surfaces_[i].netArea;
        emissivity[i] = surfaces_[i].surface->insideEmissivity;
        meanRadiant += area[i] * surfaces_[i].insideTemperature;
        totalRadiantArea += area[i];
    }
    for (std::size_t j = 0; j < nW; ++j) {
        area[nS + j] = windows_[j].window->area;
        emissivity[nS + j] = windows_[j].innerEmissivity;
        meanRadiant += area[nS + j] * windows_[j].innerTemperature;
        totalRadiantArea += area[nS + j];
    }
    meanRadiant /= totalRadiantArea;
    double radiantSum = 0;
    for (std::size_t i = 0; i < nS + nW; ++i) {
        hr[i] = 4.0 * emissivity[i] * kStefanBoltzmann * cube(meanRadiant + kKelvinOffset);
        radiantSum += area[i] * hr[i];
    }
    auto insideIndex = [&](std::size_t i) { return i < nS ? 2 * i + 1 : 2 * nS + 2 * (i - nS) + 1; };

    Matrix& a = a_;
    a.setZero(unknowns_, unknowns_);
    std::vector<double>& b = b_;
    std::ranges::fill(b, 0.0);
    double airDiagonal = -(infiltration + airCapacity_ / kStep);
    b[air] = airBase_ = -(convectiveGains + infiltration * outdoor + airCapacity_ * air_ / kStep);
    // Air through the openings to other spaces, by the last hour's difference.
    for (std::size_t k = 0; k < space_.airOpenings.size(); ++k) {
        const AirOpening& o = space_.airOpenings[k];
        const double other = neighbourAir_ ? (*neighbourAir_)[o.otherSpace] : air_;
        const double previous = previousAir_ ? (*previousAir_)[o.otherSpace] : other;
        const double height = o.height > 0 ? o.height : std::sqrt(o.area);
        // By the previous hour's difference and at the two airs' mean, so
        // that both sides see the same flow and what one loses the other gains.
        const double dt = std::max(std::fabs(previous - air_), 0.1);
        const double mean = 0.5 * (previous + air_) + kKelvinOffset;
        const double flow = 0.6 / 3.0 * o.area * std::sqrt(kGravity * height * dt / mean); // m3/s
        openingFlow_[k] = flow * w.pressure / (kGasConstantSpaceAir * mean) * kAirSpecificHeat;
        airDiagonal -= openingFlow_[k];
        b[air] -= openingFlow_[k] * other;
        t.interzone += openingFlow_[k];
    }

    auto insideExchange = [&](std::size_t i, double hc) {
        // Convection to the air and radiation to the mean radiant node.
        std::size_t row = insideIndex(i);
        a(row, row) -= area[i] * (hc + hr[i]);
        a(row, air) += area[i] * hc;
        for (std::size_t j = 0; j < nS + nW; ++j)
            a(row, insideIndex(j)) += area[i] * hr[i] * area[j] * hr[j] / radiantSum;
        a(air, row) += area[i] * hc;
        airDiagonal -= area[i] * hc;
        // Radiant gains by area.
        b[row] -= radiantGains * area[i] / totalRadiantArea;
    };

    const double wind = w.windSpeed;
    for (std::size_t i = 0; i < nS; ++i) {
        SurfaceRun& s = surfaces_[i];
        const Surface& sf = *s.surface;
        s.conduction.fluxes(s.state, s.fromOutside, s.toInside);
        std::size_t ro = 2 * i, ri = 2 * i + 1;
        if (sf.boundary == Boundary::constantTemperature) {
            a(ro, ro) = 1.0;
            b[ro] = s.boundaryTemperature;
        } else if (sf.boundary == Boundary::adjacentSpace) {
            // Film to the other space's air = conduction in.
            a(ro, ro) = kStillAirFilm + s.fromOutside.coefOutside;
            a(ro, ri) = s.fromOutside.coefInside;
            b[ro] = kStillAirFilm * s.boundaryTemperature - s.fromOutside.constant;
        } else if (sf.boundary == Boundary::adiabatic) {
            a(ro, ro) = s.fromOutside.coefOutside;
            a(ro, ri) = s.fromOutside.coefInside;
            b[ro] = -s.fromOutside.constant;
        } else if (sf.trombe) {
            // Glazing, gap and vents outside the wall (TrombeWall.h): the
            // glazing's faces per m2, the gap's air in W.
            const TrombeWall& tw = *sf.trombe;
            const std::size_t go = s.trombeRow, gi = go + 1, ga = go + 2;
            const double A = s.netArea;
            const double hc = 4.0 + (sf.windExposed ? 4.0 * localWind(wind, s.windFactor) : 0.0);
            const double eo = tw.glazing.panes.front().frontEmissivity;
            const double hs = radiationCoefficient(eo, s.skyView, s.glazingOuter, sky);
            const double hg = radiationCoefficient(eo, s.groundView, s.glazingOuter, ground);
            const LayerResistances r = layerResistances(tw.glazing, s.glazingOuter, s.glazingInner);
            const double link = 1.0 / r.total;
            double outerSolar = 0, innerSolar = 0, wallSolar = 0;
            if (sf.sunExposed) {
                const TiltedIrradiance& irr = hourSky.irradiance[s.facing];
                const Sunlit lit = sunlit(s, hourSky);
                const double beam = irr.beam * lit.beam, diffuse = irr.skyDiffuse * lit.sky + irr.groundReflected;
                const StackOptics ob = s.trombeOptics->at(irr.cosIncidence);
                const StackOptics& od = s.trombeOptics->diffuse();
                for (std::size_t k = 0; k < tw.glazing.panes.size(); ++k) {
                    const double absorbedHere = beam * ob.absorbed[k] + diffuse * od.absorbed[k];
                    const double inward = r.toPane[k] / r.total;
                    outerSolar += (1.0 - inward) * absorbedHere;
                    innerSolar += inward * absorbedHere;
                }
                const double through = beam * ob.transmittance + diffuse * od.transmittance;
                const double alpha = sf.outsideAbsorptance;
                wallSolar = alpha * through / (1.0 - (1.0 - alpha) * s.trombeOptics->diffuseFromInside().reflectance);
            }
            const TrombeGap gap = trombeGap(tw, s.glazingInner, s.outsideTemperature);
            const double vent = s.ventFlow = trombeVentFlow(tw, s.gapAir, air_) * airDensity * kAirSpecificHeat;
            a(go, go) = hc + hs + hg + link;
            a(go, gi) = -link;
            b[go] = hc * outdoor + hs * sky + hg * ground + outerSolar;
            a(gi, go) = link;
            a(gi, gi) = -(link + gap.glazingToAir + gap.glazingToWall);
            a(gi, ga) = gap.glazingToAir;
            a(gi, ro) = gap.glazingToWall;
            b[gi] = -innerSolar;
            a(ga, gi) = A * gap.glazingToAir;
            a(ga, ro) = A * gap.wallToAir;
            a(ga, ga) = -(A * (gap.glazingToAir + gap.wallToAir) + vent);
            a(ga, air) = vent;
            a(air, ga) += vent; // the gap's air into the space, as much of the space's out
            airDiagonal -= vent;
            // The wall's face: what the gap gives it = conduction in.
            a(ro, ro) = gap.wallToAir + gap.glazingToWall + s.fromOutside.coefOutside;
            a(ro, ri) = s.fromOutside.coefInside;
            a(ro, ga) = -gap.wallToAir;
            a(ro, gi) = -gap.glazingToWall;
            b[ro] = wallSolar - s.fromOutside.constant;
        } else {
            // Outside face: (hc + hs + hg) (Tair,sky,ground - To) + sun = conduction in.
            double hc = 4.0 + (sf.windExposed ? 4.0 * localWind(wind, s.windFactor) : 0.0);
            double hs = radiationCoefficient(sf.outsideEmissivity, s.skyView, s.outsideTemperature, sky);
            double hg = radiationCoefficient(sf.outsideEmissivity, s.groundView, s.outsideTemperature, ground);
            double solar = 0;
            if (sf.sunExposed) {
                const TiltedIrradiance& irr = hourSky.irradiance[s.facing];
                const Sunlit lit = sunlit(s, hourSky);
                solar = sf.outsideAbsorptance * (irr.beam * lit.beam + irr.skyDiffuse * lit.sky + irr.groundReflected);
            }
            a(ro, ro) = hc + hs + hg + s.fromOutside.coefOutside;
            a(ro, ri) = s.fromOutside.coefInside;
            b[ro] = hc * outdoor + hs * sky + hg * ground + solar - s.fromOutside.constant;
        }
        // Inside face: conduction out of the construction + exchange + absorbed = 0.
        a(ri, ro) += area[i] * s.toInside.coefOutside;
        a(ri, ri) += area[i] * s.toInside.coefInside;
        b[ri] -= area[i] * s.toInside.constant + absorbed[i];
        const bool up = (s.floor && s.insideTemperature > air_) || (s.ceiling && s.insideTemperature < air_);
        insideExchange(i, insideConvection(sf.tilt, s.insideTemperature, air_, up));
    }
    std::vector<OutsideFilm>& windowFilm = windowFilm_;
    for (std::size_t j = 0; j < nW; ++j) {
        WindowRun& win = windows_[j];
        const GlassType& g = win.window->glass;
        const double A = win.window->area;
        std::size_t ro = 2 * nS + 2 * j, ri = ro + 1;
        // Gap: conduction through still air (thermal conductivity of air,
        // ISO 15099 Table B.1) and radiation between the panes; the glass itself.
        double gap = 0;
        double link = 0;
        if (win.layers) {
            // The panes between the two nodes at the last hour's faces; each
            // pane's solar shared by the resistances on either side of it.
            const LayerResistances r = layerResistances(*win.layers, win.outerTemperature, win.innerTemperature);
            link = 1.0 / r.total;
            for (std::size_t k = 0; k < win.layers->panes.size(); ++k) {
                const double inward = r.toPane[k] / r.total;
                outerPane[j] += (1.0 - inward) * win.paneSolar[k];
                innerPane[j] += inward * win.paneSolar[k];
            }
        } else {
            if (g.panes == 2) {
                double mean = 0.5 * (win.outerTemperature + win.innerTemperature) + kKelvinOffset;
                double kAir = 2.873e-3 + 7.76e-5 * mean;
                double hRad = 4.0 * kStefanBoltzmann * cube(mean) / (2.0 / g.emissivity - 1.0);
                gap = 1.0 / (kAir / g.gapWidth + hRad);
            }
            link = 1.0 / (gap + win.glassResistance);
        }
        if (const auto& c = win.window->conductanceMultiplier)
            link *= std::max(1e-3, c->at(dayOfYear, dayKind, hourOfDay));
        double hc = 4.0 + 4.0 * localWind(wind, win.windFactor);
        double hs = radiationCoefficient(win.outerEmissivity, win.skyView, win.outerTemperature, sky);
        double hg = radiationCoefficient(win.outerEmissivity, win.groundView, win.outerTemperature, ground);
        windowFilm[j] = {hc, hs, hg};
        // Outer pane.
        a(ro, ro) = A * (hc + hs + hg + link);
        a(ro, ri) = -A * link;
        b[ro] = A * (hc * outdoor + hs * sky + hg * ground) + outerPane[j];
        // Inner pane.
        a(ri, ro) += A * link;
        a(ri, ri) -= A * link;
        b[ri] -= innerPane[j];
        insideExchange(nS + j, insideConvection(win.tilt, win.innerTemperature, air_, false));
    }
    a(air, air) += airDiagonal;
    // The ideal system's heat enters the air: a second right-hand side for 1 W.
    std::vector<double>& unit = unit_;
    std::ranges::fill(unit, 0.0);
    unit[air] = -1.0;
    return t;
}

// Solves the assembled system into x_ (the free-floating temperatures,
// then with the ideal system's heat added) and returns that heat (W,
// positive heating, negative cooling) the thermostat asks for.
void SpaceRun::factor()
{
    if (!solver_.factor(a_))
        throw std::runtime_error("space \"" + space_.name + "\": the heat balance has no solution");
    solver_.solve(unit_);
}

double SpaceRun::solve(int dayOfYear, int dayKind, int hourOfDay)
{
    const std::size_t air = unknowns_ - 1;
    LuSolver& solver = solver_;
    std::vector<double>& x = x_;
    const std::vector<double>& unit = unit_;
    std::ranges::copy(b_, x.begin());
    solver.solve(x);
    double free = x[air];
    double perWatt = unit[air];
    double q = 0;
    if (space_.thermostat)
        q = thermostatHeat(
            *space_.thermostat, free, perWatt, dayOfYear, dayKind, hourOfDay, throttleHeating_, throttleCooling_);
    if (q != 0)
        for (std::size_t k = 0; k < unknowns_; ++k)
            x[k] += q * unit[k];
    return q;
}

// Takes the solved temperatures as the new state and, when `results` is
// given, records the hour's energy (Wh) and temperatures.
void SpaceRun::account(int hourIndex, const HourTerms& t, double q, SpaceResults* results)
{
    const std::size_t nS = surfaces_.size(), nW = windows_.size(), air = unknowns_ - 1;
    const std::vector<double>& x = x_;
    double storedBefore = results ? storedHeat() : 0;
    EnergyBalance hourBalance;
    for (std::size_t i = 0; i < nS; ++i) {
        SurfaceRun& s = surfaces_[i];
        double to = x[2 * i], ti = x[2 * i + 1];
        hourBalance.opaqueOutside += s.netArea * s.fromOutside.at(to, ti);
        if (s.trombeOptics) { // and the air its vents bring in
            s.glazingOuter = x[s.trombeRow];
            s.glazingInner = x[s.trombeRow + 1];
            s.gapAir = x[s.trombeRow + 2];
            hourBalance.opaqueOutside += s.ventFlow * (s.gapAir - x[air]);
        }
        s.conduction.advance(s.state, to, ti);
        s.outsideTemperature = to;
        s.insideTemperature = ti;
    }
    for (std::size_t j = 0; j < nW; ++j) {
        WindowRun& win = windows_[j];
        double to = x[2 * nS + 2 * j], ti = x[2 * nS + 2 * j + 1];
        const OutsideFilm& f = windowFilm_[j];
        hourBalance.windowOutside +=
            win.window->area * (f.convection * (t.outdoor - to) + f.sky * (t.sky - to) + f.ground * (t.ground - to));
        win.outerTemperature = to;
        win.innerTemperature = ti;
    }
    air_ = x[air];
    load_ = q * space_.multiplier;
    // Moisture: the air mixes with what enters (gains, outdoor air, the
    // neighbours' air through openings) within the hour, solved implicitly.
    // Flows of dry air in kg/s.
    const WeatherHour& w = weather_.hours[std::size_t(hourIndex)];
    // A weather hour without a usable pressure or dew point takes the
    // standard atmosphere and air no wetter than saturated.
    const double pressure = w.pressure > 30000 && w.pressure < 120000 ? w.pressure : psychro::kStandardPressure;
    const double dewPoint =
        std::isfinite(w.dewPoint) ? std::clamp(w.dewPoint, -60.0, std::clamp(w.dryBulb, -60.0, 60.0)) : -60.0;
    const double outdoorHumidity = psychro::humidityRatio(psychro::saturationPressure(dewPoint), pressure);
    if (humidity_ < 0)
        humidity_ = outdoorHumidity;
    const double before = humidity_;
    const double infiltrationMass = t.infiltration / kAirSpecificHeat,
                 source = t.latentGains / constants::kMoistureLatentHeat;
    double inflow = infiltrationMass * outdoorHumidity, outflow = infiltrationMass;
    for (std::size_t k = 0; k < space_.airOpenings.size(); ++k) {
        const double m = openingFlow_[k] / kAirSpecificHeat;
        inflow += m * (neighbourHumidity_ ? (*neighbourHumidity_)[space_.airOpenings[k].otherSpace] : before);
        outflow += m;
    }
    humidity_ = (airMass_ / kStep * before + source + inflow) / (airMass_ / kStep + outflow);
    // Air cannot hold more than saturates it: the rest condenses on the faces.
    const double saturated = psychro::saturationHumidityRatio(std::clamp(air_, -60.0, 60.0), pressure);
    const double condensed = std::max(0.0, humidity_ - saturated) * (airMass_ / kStep + outflow); // kg/s
    humidity_ = std::min(humidity_, saturated);
    if (!results)
        return;
    hourBalance.solarEntering = t.solarEntering;
    hourBalance.solarLost = t.solarLost;
    hourBalance.internalGains = t.internalGains;
    hourBalance.infiltration = t.infiltration * (t.outdoor - air_);
    for (std::size_t k = 0; k < space_.airOpenings.size(); ++k)
        hourBalance.interzoneAir +=
            openingFlow_[k] * ((neighbourAir_ ? (*neighbourAir_)[space_.airOpenings[k].otherSpace] : air_) - air_);
    hourBalance.heating = std::max(q, 0.0);
    hourBalance.cooling = std::max(-q, 0.0);
    hourBalance.storedChange = (storedHeat() - storedBefore) / kStep;
    if (const double m = space_.multiplier; m != 1) {
        for (double* flow : {&hourBalance.opaqueOutside, &hourBalance.windowOutside, &hourBalance.solarEntering,
                 &hourBalance.solarLost, &hourBalance.internalGains, &hourBalance.infiltration,
                 &hourBalance.interzoneAir, &hourBalance.heating, &hourBalance.cooling, &hourBalance.storedChange})
            *flow *= m;
    }
    EnergyBalance& total = results->balance;
    total.opaqueOutside += hourBalance.opaqueOutside;
    total.windowOutside += hourBalance.windowOutside;
    total.solarEntering += hourBalance.solarEntering;
    total.solarLost += hourBalance.solarLost;
    total.internalGains += hourBalance.internalGains;
    total.infiltration += hourBalance.infiltration;
    total.interzoneAir += hourBalance.interzoneAir;
    total.heating += hourBalance.heating;
    total.cooling += hourBalance.cooling;
    total.storedChange += hourBalance.storedChange;
    results->airTemperature.put(std::size_t(hourIndex), air_);
    results->humidityRatio.put(std::size_t(hourIndex), float(humidity_));
    results->latentGain.put(std::size_t(hourIndex), float(t.latentGains * space_.multiplier));
    results->infiltrationAir.put(std::size_t(hourIndex), float(infiltrationMass * space_.multiplier));
    for (std::size_t k = 0; k < results->openingAir.size() && k < openingFlow_.size(); ++k)
        results->openingAir[k].air.put(
            std::size_t(hourIndex), float(openingFlow_[k] / kAirSpecificHeat * space_.multiplier));
    if (t.lightingSaved > 0)
        results->lightingSaved[std::size_t(std::clamp(w.month, 1, 12) - 1)] += t.lightingSaved * space_.multiplier;
    MoistureBalance& moisture = results->moisture;
    const double m = space_.multiplier * kStep; // kg of water over the hour from kg/s
    moisture.gains += source * m;
    moisture.infiltration += infiltrationMass * (outdoorHumidity - humidity_) * m;
    for (std::size_t k = 0; k < space_.airOpenings.size(); ++k)
        moisture.interzone += openingFlow_[k] / kAirSpecificHeat *
            ((neighbourHumidity_ ? (*neighbourHumidity_)[space_.airOpenings[k].otherSpace] : humidity_) - humidity_) *
            m;
    moisture.condensed += condensed * m;
    moisture.storedChange += airMass_ * (humidity_ - before) * space_.multiplier;
    results->heatingLoad.put(std::size_t(hourIndex), hourBalance.heating);
    results->coolingLoad.put(std::size_t(hourIndex), hourBalance.cooling);
}

} // namespace

double EnergyBalance::grossFlow() const
{
    return std::fabs(opaqueOutside) + std::fabs(windowOutside) + std::fabs(solarEntering) + std::fabs(solarLost) +
        std::fabs(internalGains) + std::fabs(infiltration) + std::fabs(interzoneAir) + std::fabs(heating) +
        std::fabs(cooling) + std::fabs(storedChange);
}

namespace {

// The building's shades as the shadow casters take them; a polygon that
// cannot cast a shadow is named in `warnings` and left out.
ShadeSet prepareShades(const Building& building, std::vector<std::string>& warnings)
{
    ShadeSet shades;
    const std::size_t nShades = building.shades.size();
    shades.parts.resize(nShades);
    shades.sound.assign(nShades, false);
    shades.dark.assign(nShades, 0.0);
    shades.clear.assign(nShades, 0.0);
    for (std::size_t k = 0; k < nShades; ++k) {
        const Shade& shade = building.shades[k];
        if (const auto defect = polygonDefect(shade.vertices)) {
            warnings.push_back("shade \"" + shade.name + "\": " + *defect + "; it casts no shadow");
            continue;
        }
        shades.sound[k] = true;
        shades.parts[k] = convexParts(shade.vertices, int(k));
        const double tau = std::clamp(std::isfinite(shade.transmittance) ? shade.transmittance : 0.0, 0.0, 1.0);
        shades.dark[k] = shade.transmittanceSchedule ? 0.0 : tau;
        shades.clear[k] = shade.transmittanceSchedule ? 1.0 : tau;
        shades.scheduled = shades.scheduled || shade.transmittanceSchedule.has_value();
    }
    return shades;
}

// A fixed set of threads that runs f(0) .. f(count - 1) spread over them
// and the caller, and returns when all are done (rethrowing the first
// exception any of them threw). Each index runs on one thread alone.
class WorkerPool
{
public:
    explicit WorkerPool(int threads)
    {
        for (int k = 1; k < threads; ++k)
            workers_.emplace_back([this, k] { work(std::size_t(k)); });
    }
    ~WorkerPool()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            ++generation_;
        }
        wake_.notify_all();
        for (std::thread& t : workers_)
            t.join();
    }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void run(std::size_t count, const std::function<void(std::size_t)>& f)
    {
        if (workers_.empty()) {
            for (std::size_t i = 0; i < count; ++i)
                f(i);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            job_ = &f;
            count_ = count;
            busy_ = workers_.size();
            error_ = nullptr;
            ++generation_;
        }
        wake_.notify_all();
        share(0, f, count);
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
        job_ = nullptr;
        if (error_)
            std::rethrow_exception(error_);
    }

private:
    void share(std::size_t k, const std::function<void(std::size_t)>& f, std::size_t count)
    {
        try {
            // A run of neighbouring indexes a thread: the spaces' data and
            // the results written by index then lie apart for each thread,
            // and no cache line goes back and forth between cores.
            const std::size_t threads = workers_.size() + 1;
            for (std::size_t i = k * count / threads, end = (k + 1) * count / threads; i < end; ++i)
                f(i);
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!error_)
                error_ = std::current_exception();
        }
    }
    void work(std::size_t k)
    {
        std::uint64_t seen = 0;
        for (;;) {
            const std::function<void(std::size_t)>* f = nullptr;
            std::size_t count = 0;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return generation_ != seen; });
                seen = generation_;
                if (stopping_)
                    return;
                f = job_;
                count = count_;
            }
            share(k, *f, count);
            {
                std::lock_guard lock(mutex_);
                --busy_;
            }
            done_.notify_one();
        }
    }

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(std::size_t)>* job_ = nullptr;
    std::size_t count_ = 0, busy_ = 0;
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
    std::exception_ptr error_;
};

// The spaces of a building through a weather year, hour by hour.
class Simulation
{
public:
    Simulation(const Building& building, const WeatherYear& weather, const ShadeSet& shades, int threads = 1,
        std::size_t spacesPerThread = 1)
        : building_(building), weather_(weather), transmittance_(24 * building.shades.size(), 0.0),
          neighbourAir_(building.spaces.size()), neighbourHumidity_(building.spaces.size()),
          pool_(std::clamp(threads, 1, int(std::max<std::size_t>(building.spaces.size() / spacesPerThread, 1))))
    {
        runs_.reserve(building.spaces.size());
        for (std::size_t i = 0; i < building.spaces.size(); ++i) {
            runs_.emplace_back(building.spaces[i], i, building, weather, shades, orientations_, shared_);
            coupled_ = coupled_ || !building.spaces[i].airOpenings.empty() ||
                std::ranges::any_of(building.spaces[i].surfaces,
                    [](const Surface& f) { return f.boundary == Boundary::adjacentSpace; });
        }
        trialAir_.resize(runs_.size());
        irradiance_.resize(24 * orientations_.size());
        electricity_.resize(runs_.size());
        dayElectricity_.resize(coupled_ ? 0 : 24 * runs_.size());
        previousAir_.resize(runs_.size());
    }
    std::vector<SpaceRun>& runs() { return runs_; }

    // The hour's sky and the shades' transmittances, kept in the buffers'
    // place `slot` (0-23: the hours of a day are worked out together).
    HourSky sky(int hourIndex, int dayOfYear, int dayKind, std::size_t slot = 0)
    {
        HourSky sky = hourSky(weather_, hourIndex, dayOfYear);
        const int hour = weather_.hours[std::size_t(hourIndex)].hour;
        double sum = 0;
        int scheduled = 0;
        double* transmittance = transmittance_.data() + slot * building_.shades.size();
        const std::size_t orientations = orientations_.size();
        TiltedIrradiance* irradiance = irradiance_.data() + slot * orientations;
        for (std::size_t k = 0; k < building_.shades.size(); ++k) {
            const Shade& shade = building_.shades[k];
            transmittance[k] = shade.transmittanceSchedule
                ? 0.0
                : std::clamp(std::isfinite(shade.transmittance) ? shade.transmittance : 0.0, 0.0, 1.0);
            if (shade.transmittanceSchedule) {
                const double v = shade.transmittanceSchedule->at(dayOfYear, dayKind, hour);
                transmittance[k] = std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0);
                sum += transmittance[k];
                ++scheduled;
            }
        }
        sky.shadeTransmittance = transmittance;
        sky.scheduledTransmittance = scheduled > 0 ? sum / scheduled : 0.0;
        const WeatherHour& w = weather_.hours[std::size_t(hourIndex)];
        const auto shine = [&](std::size_t k) {
            irradiance[k] = orientations_.irradiance(k, sky.sun, w, building_.groundReflectance, dayOfYear);
        };
        // A building of many orientations shares them among the threads.
        if (orientations > kOrientationsPerThread)
            pool_.run(orientations, shine);
        else
            for (std::size_t k = 0; k < orientations; ++k)
                shine(k);
        sky.irradiance = irradiance;
        return sky;
    }
    // Every space hears the others' air as it was at the end of the previous hour.
    void shareAir()
    {
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            neighbourAir_[i] = previousAir_[i] = runs_[i].airTemperature();
            neighbourHumidity_[i] = runs_[i].humidityRatio();
        }
        for (SpaceRun& r : runs_) {
            r.setNeighbourAir(neighbourAir_, neighbourHumidity_);
            r.setPreviousAir(previousAir_);
        }
    }
    // One hour of every space; records into `results` (by space) when given.
    // Spaces that meet through walls or openings are solved together within
    // the hour: every space is solved against the others' air of the last
    // sweep (all of a sweep from the same values, so the order of the spaces
    // does not matter) until no space's air moves by more than
    // kCouplingTolerance.
    // The 24 hours of a day from `firstHour`, the gain electricity of each
    // into `electricity`. Spaces that do not meet run the whole day each on
    // its thread: the threads are woken once a day and a space's data stay
    // in its core's cache; the results are those of 24 calls of hour().
    void day(
        int firstHour, int dayOfYear, int dayKind, std::vector<SpaceResults>* results, GainElectricity* electricity)
    {
        if (coupled_) {
            for (int h = 0; h < 24; ++h)
                electricity[h] = hour(firstHour + h, dayOfYear, dayKind, results);
            return;
        }
        shareAir();
        std::array<HourSky, 24> skies;
        for (int h = 0; h < 24; ++h)
            skies[std::size_t(h)] = sky(firstHour + h, dayOfYear, dayKind, std::size_t(h));
        const std::size_t n = runs_.size();
        pool_.run(n, [&](std::size_t i) {
            for (int h = 0; h < 24; ++h) {
                trialAir_[i] = runs_[i].trial(firstHour + h, dayOfYear, dayKind, skies[std::size_t(h)]);
                dayElectricity_[std::size_t(h) * n + i] =
                    runs_[i].commit(firstHour + h, results ? &(*results)[i] : nullptr);
            }
        });
        for (std::size_t h = 0; h < 24; ++h)
            electricity[h] = sumElectricity(&dayElectricity_[h * n]);
    }

    GainElectricity hour(int hourIndex, int dayOfYear, int dayKind, std::vector<SpaceResults>* results)
    {
        shareAir();
        const HourSky sky = this->sky(hourIndex, dayOfYear, dayKind);
        if (!coupled_) {
            // Spaces that do not meet are solved and committed in one pass:
            // the threads are woken once an hour.
            pool_.run(runs_.size(), [&](std::size_t i) {
                trialAir_[i] = runs_[i].trial(hourIndex, dayOfYear, dayKind, sky);
                electricity_[i] = runs_[i].commit(hourIndex, results ? &(*results)[i] : nullptr);
            });
            return sumElectricity(electricity_.data());
        }
        for (int sweep = 0;; ++sweep) {
            if (sweep == 0)
                pool_.run(runs_.size(),
                    [&](std::size_t i) { trialAir_[i] = runs_[i].trial(hourIndex, dayOfYear, dayKind, sky); });
            else
                pool_.run(runs_.size(), [&](std::size_t i) { trialAir_[i] = runs_[i].retrial(); });
            double moved = 0;
            for (std::size_t i = 0; i < runs_.size(); ++i)
                moved = std::max(moved, std::fabs(trialAir_[i] - neighbourAir_[i]));
            if (!coupled_ || moved < kCouplingTolerance || sweep + 1 >= kMaxCouplingSweeps)
                break;
            std::ranges::copy(trialAir_, neighbourAir_.begin());
            for (SpaceRun& r : runs_)
                r.setNeighbourAir(neighbourAir_, neighbourHumidity_);
        }
        pool_.run(runs_.size(),
            [&](std::size_t i) { electricity_[i] = runs_[i].commit(hourIndex, results ? &(*results)[i] : nullptr); });
        return sumElectricity(electricity_.data());
    }

private:
    // The building's gain electricity of an hour from its spaces' (`bySpace`, in space order).
    GainElectricity sumElectricity(const GainElectricity* bySpace) const
    {
        GainElectricity electricity;
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            const GainElectricity& e = bySpace[i];
            electricity.lights += e.lights;
            electricity.taskLights += e.taskLights;
            electricity.equipment += e.equipment;
            electricity.hotWater += e.hotWater;
            electricity.fuel += e.fuel;
        }
        return electricity;
    }
    const Building& building_;
    const WeatherYear& weather_;
    std::vector<double> transmittance_;
    std::vector<GainElectricity> electricity_;
    std::vector<GainElectricity> dayElectricity_; // of each hour of a day (24 x spaces), for spaces that do not meet
    static constexpr double kCouplingTolerance = 1e-4; // K
    static constexpr int kMaxCouplingSweeps = 50;
    std::vector<double> neighbourAir_, neighbourHumidity_, trialAir_, previousAir_;
    static constexpr std::size_t kOrientationsPerThread = 64;
    Orientations orientations_;
    SharedParts shared_;
    std::vector<TiltedIrradiance> irradiance_; // of the hour, by orientation
    bool coupled_ = false;
    WorkerPool pool_; // last: its threads stop before the rest goes
    std::vector<SpaceRun> runs_;
};

// Runs `days` (0-based days of the year) again and again until the spaces'
// air at the end and their loads over the days settle, at least
// `minPasses` times.
void warmUp(Simulation& sim, int firstDay, int days, const std::function<int(int)>& dayKindOf, int minPasses,
    int maxPasses, double tolerance)
{
    std::vector<SpaceRun>& runs = sim.runs();
    std::vector<double> lastAir(runs.size(), 1e9), lastLoad(runs.size(), 1e30), load(runs.size());
    for (int pass = 0; pass < maxPasses; ++pass) {
        std::ranges::fill(load, 0.0);
        for (int d = firstDay; d < firstDay + days; ++d) {
            const int dayKind = dayKindOf(d);
            for (int h = 0; h < 24; ++h) {
                sim.hour(d * 24 + h, d + 1, dayKind, nullptr);
                for (std::size_t i = 0; i < runs.size(); ++i)
                    load[i] += std::fabs(runs[i].lastLoad());
            }
        }
        bool settled = pass + 1 >= minPasses;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            settled = settled && std::fabs(runs[i].airTemperature() - lastAir[i]) < tolerance &&
                std::fabs(load[i] - lastLoad[i]) <= 1e-3 * load[i] + 1.0;
            lastAir[i] = runs[i].airTemperature();
            lastLoad[i] = load[i];
        }
        if (settled)
            break;
    }
}

} // namespace

std::array<WeatherHour, 24> designDayWeather(const DesignDay& day, const WeatherSite& site, int dayOfYear)
{
    using namespace psychro;
    // Fractions of the daily range below the high, hours 1-24 (ASHRAE
    // Handbook of Fundamentals 2009, Climatic design information, Table 6).
    static constexpr std::array<double, 24> kRangeFraction = {0.87, 0.92, 0.96, 0.99, 1.00, 0.98, 0.93, 0.84, 0.71,
        0.56, 0.39, 0.23, 0.11, 0.03, 0.00, 0.03, 0.10, 0.21, 0.34, 0.47, 0.58, 0.68, 0.76, 0.82};
    // ASHRAE clear-sky model (Handbook of Fundamentals 1985, Fenestration,
    // Table 1): apparent solar irradiation at air mass zero A (W/m2),
    // atmospheric extinction B and the diffuse factor C on the 21st of each
    // month.
    static constexpr std::array<double, 12> kA = {
        1230, 1215, 1186, 1136, 1104, 1088, 1085, 1107, 1151, 1192, 1221, 1233};
    static constexpr std::array<double, 12> kB = {
        0.142, 0.144, 0.156, 0.180, 0.196, 0.205, 0.207, 0.201, 0.177, 0.160, 0.149, 0.142};
    static constexpr std::array<double, 12> kC = {
        0.058, 0.060, 0.071, 0.097, 0.121, 0.134, 0.136, 0.122, 0.092, 0.073, 0.063, 0.057};
    const auto [month, dayOfMonth] = talvane::common::calendar::monthAndDay(std::clamp(dayOfYear, 1, 365));
    const double pressure = pressureAtElevation(site.elevation);
    const double high = day.dryBulbHigh, range = std::max(day.dryBulbRange, 0.0);
    const double w = day.wetBulbAtHigh ? humidityRatioFromWetBulb(high, std::min(*day.wetBulbAtHigh, high), pressure)
                                       : saturationHumidityRatio(high - range, pressure);
    const double dewPoint = saturationTemperature(vapourPressure(w, pressure));
    const std::size_t m = std::size_t(month - 1);
    std::array<WeatherHour, 24> hours{};
    for (int h = 1; h <= 24; ++h) {
        WeatherHour& o = hours[std::size_t(h - 1)];
        o.month = month;
        o.day = dayOfMonth;
        o.hour = h;
        o.dryBulb = high - range * kRangeFraction[std::size_t(h - 1)];
        o.dewPoint = std::min(dewPoint, o.dryBulb);
        o.relativeHumidity = 100.0 * relativeHumidity(o.dryBulb, w, pressure);
        o.pressure = pressure;
        const double tdp = o.dewPoint / 100.0;
        const double emissivity = std::clamp(0.711 + 0.56 * tdp + 0.73 * tdp * tdp, 0.0, 1.0);
        o.horizontalInfrared = emissivity * kStefanBoltzmann * std::pow(o.dryBulb + kKelvinOffset, 4);
        o.windSpeed = day.cooling ? 3.4 : 6.7;
        if (day.cooling) {
            const SunPosition sun = sunForHour(site, dayOfYear, h);
            if (sun.up && sun.cosZenith > 0.01) {
                const double normal = kA[m] * std::exp(-kB[m] / sun.cosZenith) * sun.sunlitFraction;
                o.directNormal = normal;
                o.diffuseHorizontal = kC[m] * normal;
                o.globalHorizontal = normal * sun.cosZenith + o.diffuseHorizontal;
            }
        }
    }
    return hours;
}

int allowedProcessorCount()
{
    // The processors this process may run on (taskset, a container's or a
    // batch scheduler's limit), not every processor of the machine: the set
    // grows until it holds the system's processor numbers.
    for (int size = 1024; size <= (1 << 16); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (!set)
            break;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        const int got = ::sched_getaffinity(0, bytes, set);
        const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
        const bool tooSmall = got != 0 && errno == EINVAL;
        CPU_FREE(set);
        if (count > 0)
            return count;
        if (!tooSmall)
            break;
    }
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

LoadsResults simulateLoads(const Building& building, const WeatherYear& weather, const LoadsOptions& options)
{
    if (weather.hours.size() != kHoursPerYear)
        throw std::invalid_argument("the weather does not hold a whole year");
    LoadsResults out;
    const ShadeSet shades = prepareShades(building, out.warnings);
    const int threads = options.threads > 0 ? options.threads : allowedProcessorCount();
    const std::size_t perThread = std::size_t(std::max(options.minSpacesPerThread, 1));
    Simulation sim(building, weather, shades, threads, perThread);
    std::vector<SpaceRun>& runs = sim.runs();

    for (std::size_t i = 0; i < building.spaces.size(); ++i)
        for (const Surface& s : building.spaces[i].surfaces)
            if (s.boundary == Boundary::adjacentSpace &&
                (s.adjacentSpace >= building.spaces.size() || s.adjacentSpace == i))
                throw std::invalid_argument("space \"" + building.spaces[i].name + "\": surface \"" + s.name +
                    "\" faces no other space of the building");
    for (std::size_t i = 0; i < building.spaces.size(); ++i)
        for (const AirOpening& o : building.spaces[i].airOpenings)
            if (o.otherSpace >= building.spaces.size() || o.otherSpace == i || !(o.area > 0))
                throw std::invalid_argument("space \"" + building.spaces[i].name + "\": opening \"" + o.name +
                    "\" has no area or opens on no other space of the building");
    // Each day takes the weekday and holidays of the year the run simulates
    // it in (the days outside the periods those of Building::year).
    const std::vector<int> kindsOfDays = runDayKinds(building);
    auto dayKindOf = [&](int dayIndex) { return kindsOfDays[std::size_t(dayIndex)]; };

    // Design days, before the run period: each on its own, from rest.
    for (const DesignDay& dd : building.designDays) {
        const int kind = dd.cooling ? kCoolingDesignKind : kHeatingDesignKind;
        const int first = std::clamp(talvane::common::calendar::dayOfYear(std::clamp(dd.month, 1, 12),
                                         std::clamp(dd.day, 1, 28 + (dd.month == 2 ? 0 : 3))) -
                1,
            0, 364);
        const int days = std::clamp(dd.days, 1, 365 - first);
        WeatherYear designWeather = weather;
        for (int d = first; d < first + days; ++d)
            std::ranges::copy(designDayWeather(dd, weather.site, d + 1), designWeather.hours.begin() + d * 24);
        Simulation design(building, designWeather, shades, threads, perThread);
        const auto designKind = [kind](int) { return kind; };
        warmUp(design, first, 1, designKind, std::max(options.warmupDays, 1), std::max(options.maxWarmupPasses, 1),
            options.warmupTolerance);
        DesignDayResults r;
        r.name = dd.name;
        r.cooling = dd.cooling;
        const auto date = talvane::common::calendar::monthAndDay(first + 1);
        r.month = date.month;
        r.day = date.day;
        r.days = days;
        r.spaces.resize(runs.size());
        for (DesignDayResults::SpaceDay& s : r.spaces) {
            s.airTemperature.reserve(std::size_t(days) * 24);
            s.heatingLoad.reserve(std::size_t(days) * 24);
            s.coolingLoad.reserve(std::size_t(days) * 24);
        }
        for (int d = first; d < first + days; ++d) {
            if (options.beforeDay && options.beforeDay(d + 1, kind)) {
                out.stopped = true;
                return out;
            }
            for (int h = 0; h < 24; ++h) {
                design.hour(d * 24 + h, d + 1, kind, nullptr);
                r.weather.push_back(designWeather.hours[std::size_t(d * 24 + h)]);
                for (std::size_t i = 0; i < runs.size(); ++i) {
                    DesignDayResults::SpaceDay& s = r.spaces[i];
                    const double q = design.runs()[i].lastLoad();
                    s.airTemperature.push_back(design.runs()[i].airTemperature());
                    s.heatingLoad.push_back(std::max(q, 0.0));
                    s.coolingLoad.push_back(std::max(-q, 0.0));
                    const int at = int(s.heatingLoad.size()) - 1;
                    if (q > s.peakHeating) {
                        s.peakHeating = q;
                        s.peakHeatingHour = at;
                    }
                    if (-q > s.peakCooling) {
                        s.peakCooling = -q;
                        s.peakCoolingHour = at;
                    }
                }
            }
        }
        out.designDays.push_back(std::move(r));
    }
    // A throttling thermostat without capacities of its own works over the
    // design days' peaks with the systems' sizing margin (1.15).
    for (std::size_t i = 0; i < runs.size(); ++i) {
        double heating = 0, cooling = 0;
        for (const DesignDayResults& d : out.designDays) {
            heating = std::max(heating, d.spaces[i].peakHeating);
            cooling = std::max(cooling, d.spaces[i].peakCooling);
        }
        const double m = building.spaces[i].multiplier > 0 ? building.spaces[i].multiplier : 1.0;
        runs[i].setThrottleCapacities(1.15 * heating / m, 1.15 * cooling / m);
    }

    out.spaces.resize(runs.size());
    // The scratch file holds each series' hours at their places in the
    // year: a run whose calendar comes back to earlier days of the year (a
    // period across the year's end) goes back to them in the file.
    const std::vector<RunPeriod> periods = calendarPeriods(building);
    const std::shared_ptr<HourScratch> scratch = options.hoursToScratch ? HourScratch::open() : nullptr;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SpaceResults& r = out.spaces[i];
        r.name = building.spaces[i].name;
        for (const AirOpening& o : building.spaces[i].airOpenings)
            r.openingAir.push_back({o.otherSpace, {}});
    }
    // `f` done to each hourly series of every space, in one order.
    const auto eachSeries = [&](const auto& f) {
        for (SpaceResults& r : out.spaces) {
            f(r.airTemperature);
            f(r.heatingLoad);
            f(r.coolingLoad);
            f(r.humidityRatio);
            f(r.latentGain);
            f(r.infiltrationAir);
            for (SpaceResults::OpeningAir& o : r.openingAir)
                f(o.air);
        }
    };
    eachSeries([&](auto& series) { series.startWriting(scratch, kHoursPerYear); });
    // The series are written a block at a time: the hours before `end` are done.
    const auto flushSeries = [&](std::size_t end) { eachSeries([end](auto& series) { series.flushThrough(end); }); };
    // Back to an earlier day of the year (the calendar past the year's end).
    const auto rewindSeries = [&](std::size_t hour) { eachSeries([hour](auto& series) { series.rewindTo(hour); }); };
    std::size_t writtenTo = 0; // the end of the day last written
    out.gainElectricity.assign(kHoursPerYear, GainElectricity{});
    constexpr int kDays = kHoursPerYear / 24;
    out.dayKinds = kindsOfDays;

    // The run periods, in calendar order, each after its own warm-up (a week
    // of days repeated until the air at its end settles) unless it goes on
    // from the day the one before it ended; the hours outside every period
    // stay zero. A run of design days alone has no period: every hour is zero.
    out.runPeriods = building.runPeriods;
    if (building.designDaysOnly)
        out.runPeriods = {RunPeriod{0, -1, building.year, false}};
    std::vector<char> simulated(kDays, 0);
    std::array<GainElectricity, 24> unused;
    // 29 February: the weather of 28 February, its own weekday; it carries the
    // building's state on, and the results (365 days) do not hold its hours.
    const auto leapDay = [&](int year) {
        sim.day(58 * 24, 59, weekdayOfLeapDay(year), nullptr, unused.data());
        ++out.leapDays;
    };
    const RunPeriod* before = nullptr;
    for (const RunPeriod& p : periods) {
        if (p.firstDay < 0 || p.lastDay >= kDays || p.firstDay > p.lastDay)
            throw std::invalid_argument("a run period's days are not days of the year in order");
        for (int d = p.firstDay; d <= p.lastDay; ++d) {
            if (simulated[std::size_t(d)])
                throw std::invalid_argument("two run periods share a day of the year");
            simulated[std::size_t(d)] = 1;
        }
        // The period goes on from the one before: the day after its last
        // (across the year's end, or across 29 February) is its first.
        const bool skipsLeapDay = before && talvane::common::calendar::isLeapYear(p.year) && p.firstDay == 59 &&
            !p.leapDay && !before->leapDay;
        const bool goesOn = before &&
            ((before->year == p.year && before->lastDay + 1 == p.firstDay && !skipsLeapDay) ||
                (before->year + 1 == p.year && before->lastDay == kDays - 1 && p.firstDay == 0));
        before = &p;
        // A period that starts the year warms up on its own first days; a
        // later one on the days just before it, so that it starts from the
        // history of its own weather.
        const int warmupDays = goesOn ? 0
            : p.firstDay == 0         ? std::clamp(options.warmupDays, 0, p.lastDay + 1)
                                      : std::clamp(options.warmupDays, 0, p.firstDay);
        const int warmupFrom = p.firstDay == 0 ? 0 : p.firstDay - warmupDays;
        if (warmupDays > 0) {
            std::vector<double> last(runs.size(), 1e9);
            for (int pass = 0; pass < options.maxWarmupPasses; ++pass) {
                for (int d = warmupFrom; d < warmupFrom + warmupDays; ++d)
                    sim.day(d * 24, d + 1, dayKindIn(building, p.year, d), nullptr, unused.data());
                bool settled = true;
                for (std::size_t i = 0; i < runs.size(); ++i) {
                    settled = settled && std::fabs(runs[i].airTemperature() - last[i]) < options.warmupTolerance;
                    last[i] = runs[i].airTemperature();
                }
                if (settled)
                    break;
            }
        }
        for (int dayIndex = p.firstDay; dayIndex <= p.lastDay; ++dayIndex) {
            if (p.leapDay && dayIndex == 59)
                leapDay(p.year);
            const int dayKind = dayKindOf(dayIndex);
            if (options.beforeDay && options.beforeDay(dayIndex + 1, dayKind)) {
                out.stopped = true;
                return out;
            }
            const int hourIndex = dayIndex * 24;
            if (std::size_t(hourIndex) < writtenTo)
                rewindSeries(std::size_t(hourIndex));
            flushSeries(std::size_t(hourIndex)); // the days skipped before it stay zero
            sim.day(hourIndex, dayIndex + 1, dayKind, &out.spaces, &out.gainElectricity[std::size_t(hourIndex)]);
            flushSeries(std::size_t(hourIndex + 24));
            writtenTo = std::size_t(hourIndex + 24);
        }
        if (p.leapDay && p.lastDay == 58)
            leapDay(p.year);
    }

    flushSeries(std::size_t(kHoursPerYear)); // the days after the last period stay zero
    out.pressure.assign(kHoursPerYear, float(psychro::kStandardPressure));
    for (std::size_t h = 0; h < out.pressure.size() && h < weather.hours.size(); ++h)
        if (weather.hours[h].pressure > 30000 && weather.hours[h].pressure < 120000)
            out.pressure[h] = float(weather.hours[h].pressure); // as the spaces' moisture took it
    for (SpaceResults& r : out.spaces) {
        r.annualHeating = r.balance.heating;
        r.annualCooling = r.balance.cooling;
        // The first hour of the largest load, and the air's extremes (the
        // first of the lowest, the last of the highest) and mean over the
        // hours simulated; one pass in hour order.
        const HourSeries<double>&heating = r.heatingLoad, &cooling = r.coolingLoad, &air = r.airTemperature;
        std::size_t maxHeat = 0, maxCool = 0;
        double peakHeating = heating[0], peakCooling = cooling[0];
        double sum = 0;
        int hours = 0;
        r.minTemperatureHour = r.maxTemperatureHour = -1;
        for (std::size_t h = 0; h < std::size_t(kHoursPerYear); ++h) {
            if (const double q = heating[h]; q > peakHeating) {
                peakHeating = q;
                maxHeat = h;
            }
            if (const double q = cooling[h]; q > peakCooling) {
                peakCooling = q;
                maxCool = h;
            }
            if (!simulated[h / 24])
                continue;
            const double t = air[h];
            if (r.minTemperatureHour < 0 || t < r.minTemperature) {
                r.minTemperature = t;
                r.minTemperatureHour = static_cast<int>(h);
            }
            if (r.maxTemperatureHour < 0 || t >= r.maxTemperature) {
                r.maxTemperature = t;
                r.maxTemperatureHour = static_cast<int>(h);
            }
            sum += t;
            ++hours;
        }
        r.peakHeating = peakHeating;
        r.peakCooling = peakCooling;
        r.peakHeatingHour = r.peakHeating > 0 ? static_cast<int>(maxHeat) : -1;
        r.peakCoolingHour = r.peakCooling > 0 ? static_cast<int>(maxCool) : -1;
        r.meanTemperature = hours > 0 ? sum / hours : 0.0;
        r.sizingHeating = r.peakHeating;
        r.sizingCooling = r.peakCooling;
    }
    for (const DesignDayResults& d : out.designDays)
        for (std::size_t i = 0; i < out.spaces.size(); ++i) {
            out.spaces[i].sizingHeating = std::max(out.spaces[i].sizingHeating, d.spaces[i].peakHeating);
            out.spaces[i].sizingCooling = std::max(out.spaces[i].sizingCooling, d.spaces[i].peakCooling);
        }
    return out;
}

} // namespace zefsim::engine
