#include "HvacRun.h"
#include "DemandLimitMeter.h"
#include "LoopProcess.h"
#include "RunCalendar.h"
#include "RunPeriodHours.h"
#include "StoresAway.h"
#include "TwoPlantTanks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace zefsim::engine {
namespace {

void addInto(std::vector<double>& sum, const std::vector<double>& v)
{
    if (sum.size() < v.size())
        sum.resize(v.size(), 0.0);
    for (std::size_t h = 0; h < v.size(); ++h)
        sum[h] += v[h];
}

// Refrigeration on the condenser water and the plant, solved together.
constexpr int kRefrigerationPlantPasses = 3;

// Further loops whose chillers reject to the first condenser water's ground
// field share it with the central plant. The field's water each hour depends
// on both plants' heat and on its history, so the two plants' years are
// settled by successive substitution over whole-year passes: the further
// plants run with the field's water of the pass before (the undisturbed
// ground's on the first), their hourly rejected heat goes onto the central
// plant's condenser water with its own, and the passes repeat until the
// field's water each hour they reject in moves by no more than
// kSharedFieldTolerance between passes. The chillers' rejected heat varies
// little with their condenser water (a few per cent per kelvin), so the
// passes contract fast; one that has not settled in the model's
// settlingPasses fails the run naming the loop.
constexpr double kSharedFieldTolerance = 0.05; // K
// Further loops whose absorbers the first hot-water loop's boilers heat
// (on that field or not) are settled in the same passes
// (limitFurtherAbsorbers): the passes also go on until, every hour, the heat
// those absorbers asked and the heat the boilers gave them are no more than
// this apart. Their loops' other ties to the first plant (their chillers'
// heat for the first HW loop, their stores discharging into its loops, a
// demand limit shedding them) move with them and settle in the same passes.
constexpr double kSharedAbsorberTolerance = 1.0; // W
// A further plant's hot store discharging into the first HW loop beside a
// demand limit on the building's meter: its discharge as the held plant gave
// it, settled in the same passes to this, W in every hour.
constexpr double kHeldHotStoreTolerance = 0.5; // W

// Thrown by a day hook when the run is asked to stop.
struct StopRequested
{
};

// After the passes, every hour the further loops' absorbers heated by the
// first hot-water loop's boilers took (`took`, all such loops together, W)
// what the boilers gave them (`given`), to kSharedAbsorberTolerance; an hour
// that closes otherwise fails the run naming it.
void checkFurtherAbsorbers(const std::vector<double>& took, const std::vector<double>& given)
{
    for (std::size_t h = 0; h < took.size() || h < given.size(); ++h) {
        const double t = h < took.size() ? took[h] : 0.0, g = h < given.size() ? given[h] : 0.0;
        if (std::abs(t - g) > kSharedAbsorberTolerance)
            throw std::invalid_argument("plant: the further loops' absorbers on the first HW loop took " +
                std::to_string(t) + " W in hour " + std::to_string(h) + " but its boilers gave " + std::to_string(g) +
                " W after the passes that settle them.");
    }
}

// The further loops' absorbers heated by the first hot-water loop's boilers,
// settled inside the passes: where in a pass the boilers gave them (`given`) less than
// they asked (`asked`, all such loops together, W each hour), each such loop
// is limited from the next pass on to its share of what was given (its own
// ask over all asked), its absorbers cooling in proportion. A limit once set
// only falls, so the passes cannot swing between asking and being refused.
// `limits`: each loop's, W each hour (infinite where none), allocated only
// for a loop that was short.
void limitFurtherAbsorbers(const HvacModel& model, const HvacRunResults& r, const std::vector<double>& asked,
    const std::vector<double>& given, std::vector<std::vector<double>>& limits)
{
    for (std::size_t k = 0; k < model.loopPlants.size() && k < r.loopPlants.size() && k < limits.size(); ++k) {
        if (!model.loopPlants[k].plant.absorbersHeatedElsewhere)
            continue;
        const std::vector<double>& its = r.loopPlants[k].plant.absorberHeatElsewhere;
        for (std::size_t h = 0; h < its.size() && h < asked.size(); ++h) {
            const double gave = h < given.size() ? given[h] : 0.0;
            if (!(asked[h] > 0) || gave >= asked[h] || !(its[h] > 0))
                continue;
            if (limits[k].empty())
                limits[k].assign(kHoursPerYear, std::numeric_limits<double>::infinity());
            if (h < limits[k].size())
                limits[k][h] = std::min(limits[k][h], its[h] * std::max(0.0, gave) / asked[h]);
        }
    }
}

// A demand limit on the building's meter weighs every loop's chillers. Each
// hour it is passed, the excess is shared among the plants in proportion to
// their chillers' power without the limit: each further loop's plant is run
// again held to its chillers' power less its share (its stores, then its
// chillers giving up cooling, as the first loop's do), and the first loop's
// plant, run next against the further loops' power so held, gives up the
// rest. `limit`: the building meter's; `centralUnlimited`: the first loop's
// chillers' power without it (with the sub-meters' limits, held before it);
// `other`: the rest of the building; `plantOf`: each further plant as the
// run gave it (the first condenser water's field's water its chillers ran
// on, its stores' load in the first loop), which the held plant keeps.
// Fills `loops` with the held plants' results; returns their chillers'
// power each hour.
std::vector<double> shedFurtherLoops(const HvacModel& model, const DemandLimit& limit,
    const std::vector<LoopPlantResults>& unlimited, const std::vector<double>& centralUnlimited,
    const std::vector<double>& other, const WeatherYear& weather, std::vector<LoopPlantResults>& loops,
    const std::function<CentralPlant(std::size_t)>& plantOf)
{
    const auto at = [](const std::vector<double>& v, std::size_t h) { return h < v.size() ? v[h] : 0.0; };
    std::vector<double> share(kHoursPerYear, 0.0); // the fraction of its power each chiller keeps
    bool any = false;
    for (std::size_t h = 0; h < kHoursPerYear; ++h) {
        share[h] = 1.0;
        const double held = limit.limitAt(h);
        if (!(held > 0))
            continue;
        double power = at(centralUnlimited, h);
        for (const LoopPlantResults& l : unlimited)
            power += at(l.plant.chillerPower, h);
        const double excess = at(other, h) + power - held;
        if (power > 0 && excess > 0) {
            share[h] = std::max(0.0, 1.0 - excess / power);
            any = true;
        }
    }
    std::vector<double> total(kHoursPerYear, 0.0);
    for (std::size_t k = 0; k < model.loopPlants.size() && k < unlimited.size(); ++k) {
        const std::vector<double>& was = unlimited[k].plant.chillerPower;
        if (!any || std::ranges::none_of(was, [](double p) { return p > 0; })) {
            loops[k] = unlimited[k];
            addInto(total, loops[k].plant.chillerPower);
            continue;
        }
        // Held to its share each hour the limit is passed (0: no limit that
        // hour; a share of nothing is held at a watt's millionth).
        CentralPlant plant = plantOf(k);
        plant.demandLimit = DemandLimit{};
        plant.demandLimit.name = limit.name;
        plant.demandLimit.command = limit.command;
        plant.demandLimit.maxDemand = limit.maxDemand;
        plant.demandLimit.combined.assign(kHoursPerYear, 0.0);
        for (std::size_t h = 0; h < kHoursPerYear; ++h)
            if (share[h] < 1.0 && at(was, h) > 0)
                plant.demandLimit.combined[h] = std::max(1e-6, share[h] * at(was, h));
        const LoopPlantResults& u = unlimited[k];
        const std::vector<double> none(kHoursPerYear, 0.0);
        const LoopPlant& l = model.loopPlants[k];
        LoopPlantResults& lr = loops[k];
        lr = u;
        const std::vector<double>& hot =
            l.chilled ? (l.hotLoop.empty() && !l.heatsFirstLoop ? none : u.hotDemand) : u.demand;
        lr.plant = simulatePlant(plant, l.chilled ? u.demand : none, hot, weather);
        addInto(total, lr.plant.chillerPower);
    }
    return total;
}

void plantOnward(const HvacModel& model, const WeatherYear& weather, HvacRunResults& r,
    const std::function<std::vector<double>()>& buildingElectric, const std::function<void(std::size_t)>& plantDay,
    const std::vector<double>& generatorHeat, std::vector<GeneratorResults> ranBefore,
    const std::vector<double>& generatorCondenserHeat = {});

// The days of a pass over systems run one after another, each through its
// year, reported once each in the order the year is stepped (from the
// weather's first hour on), each day the share of the pass's work done: the
// systems' day hooks are counted, `years` of `days` each a pass. A stop asked
// on a day is thrown as StopRequested from inside that system's day.
class PassDays
{
public:
    PassDays(const HvacDayCheck& beforeDay, std::size_t years, std::size_t days, std::size_t firstHour)
        : beforeDay_(beforeDay), years_(std::max<std::size_t>(years, 1)), days_(days),
          firstDay_(days > 0 ? firstHour / 24 % days : 0)
    {
    }
    void start()
    {
        hooks_ = 0;
        reported_ = 0;
        anyReported_ = false;
    }
    // A system is about to step one of its days.
    void next()
    {
        if (!beforeDay_)
            return;
        std::size_t share = hooks_++ / years_;
        if (days_ > 0)
            share = std::min(share, days_ - 1);
        if (anyReported_ && share <= reported_)
            return;
        anyReported_ = true;
        reported_ = share;
        if (beforeDay_(HvacPass::systems, days_ > 0 ? (share + firstDay_) % days_ : share))
            throw StopRequested{};
    }

private:
    const HvacDayCheck& beforeDay_;
    std::size_t years_, days_, firstDay_;
    std::size_t hooks_ = 0, reported_ = 0;
    bool anyReported_ = false;
};

// The zone air the systems whose zones meet through openings share: their
// year again and again, each taking the others' air as the pass before
// left it (or as the systems ahead of it in this pass did), until it
// settles (OtherSystemsAir.h); from the third pass on each pass starts from
// the last two mixed by Anderson's method (depth one). Only those systems
// run; their results are not kept. Each pass is reported as the systems'
// days are, once through the year (PassDays), and a stop asked on any of
// them ends the run there.
bool settleOtherSystemsAir(
    const HvacModel& model, const LoadsResults& loads, const WeatherYear& weather, const HvacDayCheck& beforeDay)
{
    OtherSystemsAir& air = *model.otherSystemsAir;
    // The years a pass runs: one for each system, a zonal system one for each of its units.
    std::size_t years = 0;
    for (const HvacSystem& s : model.singleZone)
        years += air.kept(s.zone) ? 1 : 0;
    for (const VavSystem& s : model.vav)
        years += std::ranges::any_of(s.zones, [&](const VavZone& z) { return air.kept(z.zone); }) ? 1 : 0;
    for (const ZonalSystem& s : model.zonal)
        if (std::ranges::any_of(s.units, [&](const HvacSystem& u) { return air.kept(u.zone); }))
            years += s.units.size();
    const std::size_t days = loads.spaces.empty() ? 0 : loads.spaces.front().coolingLoad.size() / 24;
    PassDays passDays(beforeDay, years, days, weather.firstHour);
    const std::function<void(std::size_t)> stopCheck = [&](std::size_t) { passDays.next(); };
    using Air = std::vector<std::vector<float>>;
    Air input, lastInput, lastOutput; // what this pass started from; the pass before's start and air
    for (int pass = 0; pass < OtherSystemsAir::kMaxPasses; ++pass) {
        input = air.bySpace;
        air.change = 0;
        passDays.start();
        for (const HvacSystem& s : model.singleZone)
            if (air.kept(s.zone))
                simulateSystem(s, loads, weather, stopCheck);
        for (const VavSystem& s : model.vav)
            if (std::ranges::any_of(s.zones, [&](const VavZone& z) { return air.kept(z.zone); }))
                simulateVavSystem(s, loads, weather, stopCheck);
        for (const ZonalSystem& s : model.zonal)
            if (std::ranges::any_of(s.units, [&](const HvacSystem& u) { return air.kept(u.zone); }))
                simulateZonalSystem(s, loads, weather, stopCheck);
        // The first pass starts from nothing known: the second is the first that can settle.
        if (pass > 0 && air.change < OtherSystemsAir::kSettled)
            return true;
        // The residuals f = air - start of this pass and f' of the one
        // before: the next pass starts from air - g (air - air before), g
        // the least-squares share <f, f - f'> / |f - f'|^2.
        Air output = air.bySpace;
        double dot = 0, norm = 0;
        if (!lastInput.empty())
            for (std::size_t k = 0; k < output.size(); ++k)
                for (std::size_t h = 0; h < output[k].size(); ++h) {
                    const double f = double(output[k][h]) - input[k][h];
                    const double before = double(lastOutput[k][h]) - lastInput[k][h];
                    if (std::isnan(f) || std::isnan(before))
                        continue;
                    dot += f * (f - before);
                    norm += (f - before) * (f - before);
                }
        if (norm > 0) {
            const double g = std::clamp(dot / norm, -20.0, 1.0);
            for (std::size_t k = 0; k < output.size(); ++k)
                for (std::size_t h = 0; h < output[k].size(); ++h) {
                    const double now = output[k][h], before = lastOutput[k][h];
                    if (!std::isnan(now) && !std::isnan(before))
                        air.bySpace[k][h] = float(std::max(0.0, now - g * (now - before)));
                }
        }
        lastInput = std::move(input);
        lastOutput = std::move(output);
    }
    return false;
}

void simulateHvacYear(const HvacModel& model, const LoadsResults& loads, const WeatherYear& weather,
    const HvacDayCheck& beforeDay, HvacRunResults& r)
{
    // The systems' days, reported once each over all systems.
    const std::size_t systems = model.singleZone.size() + model.vav.size() + model.zonal.size();
    const std::size_t days = loads.spaces.empty() ? 0 : loads.spaces.front().coolingLoad.size() / 24;
    std::size_t systemIndex = 0, reported = 0;
    bool anyReported = false;
    // The days are stepped from the weather's first hour on, through the
    // year's end: they are reported in that order, each as its day of the year.
    const std::size_t firstDay = days > 0 ? weather.firstHour / 24 % days : 0;
    const auto systemDay = [&](std::size_t day) {
        if (!beforeDay)
            return;
        const std::size_t stepped = days > 0 ? (day + days - firstDay) % days : day;
        const std::size_t share = (systemIndex * days + stepped) / systems;
        if (anyReported && share <= reported)
            return;
        anyReported = true;
        reported = share;
        if (beforeDay(HvacPass::systems, days > 0 ? (share + firstDay) % days : share))
            throw StopRequested{};
    };
    const auto plantDay = [&](std::size_t day) {
        if (beforeDay && beforeDay(HvacPass::plant, day))
            throw StopRequested{};
    };
    EnergyMeters& m = r.meters;
    // A system's chilled or hot water goes to its own loop's plant when that
    // is one of the further loops, else to the central plant.
    // `served` and `hotServed`: the members of LoopPlant listing what (a
    // system or a unit) its chilled or hot loop serves.
    r.loopPlants.assign(model.loopPlants.size(), {});
    const auto demandServing = [&](const auto& who, bool chilled, auto served, auto hotServed) -> std::vector<double>& {
        for (std::size_t k = 0; k < model.loopPlants.size(); ++k) {
            const LoopPlant& l = model.loopPlants[k];
            if (l.chilled == chilled && std::ranges::find(l.*served, who) != (l.*served).end())
                return r.loopPlants[k].demand;
            if (!chilled && !l.hotLoop.empty() && std::ranges::find(l.*hotServed, who) != (l.*hotServed).end())
                return r.loopPlants[k].hotDemand;
        }
        return chilled ? r.chilledWaterDemand : r.hotWaterDemand;
    };
    const auto demandOf = [&](const std::string& system, bool chilled) -> std::vector<double>& {
        return demandServing(system, chilled, &LoopPlant::systems, &LoopPlant::hotSystems);
    };
    // A system served unit by unit: each unit's water to the loop serving
    // its zone, the rest to the system's own. A unit no further loop lists
    // is on the first loop when listed there, else with the system's own
    // coils. Baseboards kept apart (`baseboards`, each unit's or the one
    // zone's) are parts of their own after the units, and frost preheats
    // kept apart (`preheats`) after them.
    const auto unitsWater = [&](const std::string& system, const std::vector<double>& total,
                                const std::vector<std::vector<double>>& units, bool chilled,
                                const std::vector<std::vector<double>>* baseboards = nullptr,
                                const std::vector<std::vector<double>>* preheats = nullptr) {
        std::vector<double>& central = chilled ? r.chilledWaterDemand : r.hotWaterDemand;
        std::vector<std::vector<double>> withBaseboards;
        const std::size_t bbCount = !chilled && baseboards ? baseboards->size() : 0;
        const bool apart = bbCount > 0 || (!chilled && preheats && !preheats->empty());
        if (apart) {
            withBaseboards = units;
            if (bbCount > 0)
                withBaseboards.insert(withBaseboards.end(), baseboards->begin(), baseboards->end());
            if (preheats)
                withBaseboards.insert(withBaseboards.end(), preheats->begin(), preheats->end());
        }
        addUnitsWater(
            total, apart ? withBaseboards : units,
            [&](std::size_t part) -> std::vector<double>& {
                const bool isPreheat = part >= units.size() + bbCount;
                const bool isBaseboards = !isPreheat && part >= units.size();
                const std::size_t index = isPreheat ? part - units.size() - bbCount
                    : isBaseboards                  ? part - units.size()
                                                    : part;
                const LoopPlant::Unit u{system, index, isBaseboards, isPreheat};
                std::vector<double>& d = demandServing(u, chilled, &LoopPlant::units, &LoopPlant::hotUnits);
                if (&d != &central ||
                    (!chilled && std::ranges::find(model.firstLoopHotUnits, u) != model.firstLoopHotUnits.end()))
                    return d;
                return demandOf(system, chilled);
            },
            demandOf(system, chilled));
    };
    // An air-side system's fans, coils and water demand.
    // Its hot-water coils ask the plant, those on the domestic hot-water loop
    // the water heaters (a system may have both).
    const auto meterAirSide = [&](const auto& s, const std::string& name) {
        m.add(Fuel::electricity, EndUse::fans, s.fanPower);
        m.add(Fuel::electricity, EndUse::spaceCooling, s.coolingElectric);
        m.add(Fuel::electricity, EndUse::spaceHeating, s.heatingElectric);
        m.add(model.systemFuel(name), EndUse::spaceHeating, s.fuel);
        std::vector<double> plantWater(s.hotWater);
        for (std::size_t h = 0; h < plantWater.size() && h < s.domesticWater.size(); ++h)
            plantWater[h] = std::max(0.0, plantWater[h] - s.domesticWater[h]);
        if constexpr (requires { s.unitHotWater; })
            unitsWater(name, plantWater, s.unitHotWater, false, &s.unitBaseboardWater, &s.unitPreheatWater);
        else
            addInto(demandOf(name, false), plantWater);
        addInto(r.domesticCoilDemand, s.domesticWater);
    };
    // A gas engine's fuel while cooling (single-zone and zonal units).
    const auto meterEngine = [&](const SystemResults& s, const std::string& name) {
        m.add(model.systemFuel(name), EndUse::spaceCooling, s.coolingFuel);
    };
    for (const HvacSystem& s : model.singleZone) {
        meterAirSide(r.singleZone.emplace_back(simulateSystem(s, loads, weather, systemDay)), s.name);
        ++systemIndex;
        m.add(Fuel::electricity, EndUse::heatPumpSupplemental, r.singleZone.back().supplementaryElectric);
        meterEngine(r.singleZone.back(), s.name);
    }
    for (const VavSystem& s : model.vav) {
        meterAirSide(r.vav.emplace_back(simulateVavSystem(s, loads, weather, systemDay)), s.name);
        ++systemIndex;
        addInto(demandOf(s.name, true), r.vav.back().chilledWater);
        m.add(Fuel::electricity, EndUse::heatPumpSupplemental, r.vav.back().supplementaryElectric);
        m.add(model.systemFuel(s.name), EndUse::spaceCooling, r.vav.back().coolingFuel);
    }
    for (const ZonalSystem& s : model.zonal) {
        r.zonal.emplace_back(simulateZonalSystem(s, loads, weather, systemDay));
        ++systemIndex;
    }
    // The heat pumps' water loops run as one loop each: their units again on
    // the loop's water (WaterLoops.h).
    // A stop asked meanwhile is honoured; the progress stays where the
    // systems' pass left it.
    const auto rerunDay = [&](std::size_t) {
        if (beforeDay && beforeDay(HvacPass::systems, reported))
            throw StopRequested{};
    };
    r.waterLoops = runWaterLoops(
        model.zonal, r.zonal, weather,
        [&](const ZonalSystem& s) { return simulateZonalSystem(s, loads, weather, rerunDay); }, &loads);
    for (std::size_t i = 0; i < model.zonal.size(); ++i) {
        const ZonalSystem& s = model.zonal[i];
        const SystemResults& z = r.zonal[i];
        meterAirSide(z, s.name);
        m.add(Fuel::electricity, EndUse::heatPumpSupplemental, z.supplementaryElectric);
        meterEngine(z, s.name);
        m.add(Fuel::electricity, EndUse::heatRejection, z.heatRejectionElectric);
        m.add(Fuel::electricity, EndUse::pumps, z.pumpElectric);
        unitsWater(s.name, z.chilledWater, z.unitChilledWater, true);
    }
    // A WLHP loop no heat-pump system is on carries its process heat to its
    // cooler, or from the plant's hot water (WaterLoops.h).
    for (const PlainWaterLoop& l : model.plainWaterLoops) {
        PlainWaterLoopHours& p = r.plainWaterLoops.emplace_back(runPlainWaterLoop(l));
        m.add(Fuel::electricity, EndUse::heatRejection, p.coolerElectric);
        m.add(Fuel::electricity, EndUse::pumps, p.pumpElectric);
        r.hotWaterDemand.resize(std::max(r.hotWaterDemand.size(), p.hotWater.size()), 0.0);
        addInto(r.hotWaterDemand, p.hotWater);
    }
    // Outside the run periods the systems ask the plant and the water
    // heaters for nothing, and their own hours are zero.
    if (!loads.runPeriods.empty()) {
        const std::vector<char> in = runPeriodHours(loads.runPeriods);
        for (SystemResults& s : r.singleZone)
            keepRunPeriodHours(s, in);
        for (VavResults& s : r.vav)
            keepRunPeriodHours(s, in);
        for (SystemResults& s : r.zonal)
            keepRunPeriodHours(s, in);
        for (std::vector<double>* v : {&r.chilledWaterDemand, &r.hotWaterDemand, &r.domesticCoilDemand})
            keepHours(*v, in);
        for (LoopPlantResults& l : r.loopPlants) {
            keepHours(l.demand, in);
            keepHours(l.hotDemand, in);
        }
    }
    // The heat pumps' water loops on ground fields: one field a loop.
    r.waterLoopFields = runWaterLoopFields(model.zonal, r.zonal, weather);
    // Each served zone's air after its system's coils, for the hourly reports.
    r.zoneHumidityRatio.assign(loads.spaces.size(), {});
    const auto zoneAir = [&](std::size_t zone, HourSeries<float> w) {
        if (zone < r.zoneHumidityRatio.size())
            r.zoneHumidityRatio[zone] = std::move(w);
    };
    for (std::size_t i = 0; i < model.singleZone.size(); ++i) {
        const std::size_t zone = model.singleZone[i].zone;
        if (zone < loads.spaces.size())
            zoneAir(zone, zoneAirAfterCoils(r.singleZone[i], loads.spaces[zone]));
    }
    for (std::size_t i = 0; i < model.vav.size(); ++i)
        for (std::size_t k = 0; k < model.vav[i].zones.size(); ++k)
            zoneAir(model.vav[i].zones[k].zone, std::move(r.vav[i].zones[k].humidityRatio));
    for (std::size_t i = 0; i < model.zonal.size(); ++i)
        for (std::size_t k = 0; k < model.zonal[i].units.size() && k < r.zonal[i].unitHumidityRatio.size(); ++k)
            zoneAir(model.zonal[i].units[k].zone, std::move(r.zonal[i].unitHumidityRatio[k]));
    // The building's electricity so far: the meters' and the internal gains'.
    const auto buildingElectric = [&] {
        std::vector<double> total(kHoursPerYear, 0.0);
        for (int u = 0; u < kEndUses; ++u)
            addInto(total, m.hourly(Fuel::electricity, static_cast<EndUse>(u)));
        for (std::size_t h = 0; h < std::min(total.size(), loads.gainElectricity.size()); ++h)
            total[h] += loads.gainElectricity[h].lights + loads.gainElectricity[h].taskLights +
                loads.gainElectricity[h].equipment;
        return total;
    };
    // A generator whose jacket or exhaust heat goes to the hot water gives it
    // ahead of the boilers: a first pass finds its output and heat with the
    // plant's electricity (a load-following one follows it), the second
    // gives that heat to the plant and keeps that output, so what it
    // recovered is exactly what the loop took plus what was rejected.
    // An engine cooled by the condenser water gives the towers its jacket
    // heat the same way.
    const bool heatsPlant = std::ranges::any_of(model.generators,
        [](const ElecGenerator& g) { return g.recoversJacket || g.recoversExhaust || g.cooledByCondenserWater; });
    const EnergyMeters before = heatsPlant ? m : EnergyMeters{};
    plantOnward(model, weather, r, buildingElectric, plantDay, {}, {});
    if (!heatsPlant)
        return;
    std::vector<double> heat(kHoursPerYear, 0.0), toCondenser;
    for (const GeneratorResults& g : r.generators) {
        addInto(heat, g.recoveredHeat);
        addInto(toCondenser, g.condenserHeat);
    }
    std::vector<GeneratorResults> ran = std::move(r.generators);
    r.generators.clear();
    r.waterHeaters.clear();
    r.refrigeration.clear();
    m = before;
    plantOnward(model, weather, r, buildingElectric, plantDay, heat, ran, toCondenser);
    // An engine whose jacket water goes to a jacket loop and to the condenser
    // water: a third pass gives the towers what the hot water left of it.
    const bool split = std::ranges::any_of(
        model.generators, [](const ElecGenerator& g) { return g.recoversJacket && g.cooledByCondenserWater; });
    if (!split)
        return;
    toCondenser.clear();
    for (std::size_t k = 0; k < model.generators.size() && k < ran.size(); ++k) {
        jacketRestToCondenser(model.generators[k], ran[k], heat, r.plant.generatorHeatRejected);
        addInto(toCondenser, ran[k].condenserHeat);
    }
    r.generators.clear();
    r.waterHeaters.clear();
    r.refrigeration.clear();
    m = before;
    plantOnward(model, weather, r, buildingElectric, plantDay, heat, std::move(ran), toCondenser);
}

// The plant and what follows it: the water heaters, refrigeration and the
// generators. `generatorHeat` is the generators' recoverable heat offered to
// the hot-water side; `ranBefore`, the generators already simulated.
void plantOnward(const HvacModel& given, const WeatherYear& weather, HvacRunResults& r,
    const std::function<std::vector<double>()>& buildingElectric, const std::function<void(std::size_t)>& plantDay,
    const std::vector<double>& generatorHeat, std::vector<GeneratorResults> ranBefore,
    const std::vector<double>& generatorCondenserHeat)
{
    // HOT-COLD-WATER tanks across two plants: both plants take the tank's
    // side of each hour from their loops' loads.
    const std::optional<HvacModel> withSides = withTwoPlantTankSides(given, r, weather);
    const HvacModel& model = withSides ? *withSides : given;
    EnergyMeters& m = r.meters;
    // The water heaters' demand: the spaces' hot water and their share of
    // the systems' coils on the domestic hot-water loop.
    std::vector<DomesticWaterHeater> heaters = model.waterHeaters;
    // Each heater's share of the coils' heat, hour by hour: what of its
    // energy is space heating.
    std::vector<std::vector<double>> coilHeat(heaters.size());
    for (std::size_t i = 0; i < heaters.size(); ++i) {
        DomesticWaterHeater& h = heaters[i];
        if (h.coilShare > 0 && !r.domesticCoilDemand.empty()) {
            if (h.demand.size() < r.domesticCoilDemand.size())
                h.demand.resize(r.domesticCoilDemand.size(), 0.0);
            coilHeat[i].assign(h.demand.size(), 0.0);
            for (std::size_t k = 0; k < r.domesticCoilDemand.size(); ++k) {
                coilHeat[i][k] = h.coilShare * r.domesticCoilDemand[k];
                h.demand[k] += coilHeat[i][k];
            }
        }
    }
    std::vector<double> dhw(kHoursPerYear, 0.0);
    for (const DomesticWaterHeater& w : heaters)
        addInto(dhw, w.demand);
    // Refrigeration runs ahead of the plant: its desuperheaters on the
    // plant's hot-water loop offset the boilers (the loop's demand less their
    // heat goes to the plant), and its water-cooled condensers and subcoolers
    // give their heat to the plant's condenser water, which the towers reject
    // with the chillers'. The condenser water they condense against is the
    // towers' leaving water of the plant's previous pass (the towers' setpoint
    // on the first); a few passes settle the two, and the plant's last pass
    // rejects exactly the heat of the refrigeration's last.
    const bool onCondenserWater = std::ranges::any_of(model.refrigeration, usesCondenserWater);
    std::vector<double> condenserWater;
    if (onCondenserWater)
        condenserWater.assign(kHoursPerYear, model.plant.tower.setpoint);
    std::vector<double> plantHeating(r.hotWaterDemand), domesticLeft;
    std::vector<double> plantCooling(r.chilledWaterDemand);
    if (!model.processCooling.empty() || !model.processHeating.empty()) {
        // The process loads beside the coils: the plant's loops carry both.
        plantCooling.resize(std::max(plantCooling.size(), r.hotWaterDemand.size()), 0.0);
        addInto(plantCooling, model.processCooling);
    }
    // Each further loop on its own machines: its systems' coils and its
    // process load. Run ahead of the central plant: a demand limit weighs
    // their chillers with the rest of the building and sheds the first
    // loop's.
    r.loopPlants.resize(model.loopPlants.size());
    std::vector<double> furtherChillers;
    // What the further loops' chillers give the first hot-water loop, W (and
    // the part through a heat-recovery loop the central plant's pump runs),
    // and the loop's demand they work against (its coils and process): each
    // such plant, in order, against what the ones before it left, so their
    // heat together never passes the demand.
    std::vector<double> furtherHeat, furtherOnRecoveryLoop, firstHot;
    // The heat the further loops' absorbers ask of the first hot-water loop's boilers, W.
    std::vector<double> furtherAbsorbers;
    if (std::ranges::any_of(model.loopPlants, [](const LoopPlant& l) { return l.heatsFirstLoop; })) {
        firstHot = r.hotWaterDemand;
        firstHot.resize(kHoursPerYear, 0.0);
        addInto(firstHot, model.processHeating);
    }
    // The water each further loop on the first condenser water's field
    // enters its chillers with (the field's passes), and the heat they all
    // reject to it, W each hour.
    std::vector<std::vector<double>> fieldWater(model.loopPlants.size());
    std::vector<double> furtherToField;
    // With absorbers heated by the first HW loop on a further loop, the
    // limit each further loop's such absorbers run to (limitFurtherAbsorbers).
    const bool passAbsorbers =
        std::ranges::any_of(model.loopPlants, [](const LoopPlant& l) { return l.plant.absorbersHeatedElsewhere; });
    std::vector<std::vector<double>> absorberLimit(model.loopPlants.size());
    // The first chilled-water loop's load before the further loops' stores
    // discharging into it (ThermalStorage::dischargesAway) took their part.
    const std::vector<double> firstCooling = plantCooling;
    std::vector<double> firstHeating(r.hotWaterDemand);
    addInto(firstHeating, model.processHeating);
    // What the further loops' hot stores gave the first HW loop, W.
    std::vector<double> furtherHotStores;
    // The further plants' hot stores discharging into another further loop.
    StoresBetweenLoops between(model, r);
    // A further plant as the run gives it: its chillers on the field's
    // water, its stores discharging into the first loop asked that load.
    const auto furtherPlant = [&](std::size_t k) {
        const LoopPlant& l = model.loopPlants[k];
        CentralPlant given = l.plant;
        if (l.rejectsToFirstField) {
            if (fieldWater[k].empty())
                fieldWater[k].assign(kHoursPerYear, model.plant.groundLoop.groundTemperature);
            given.condenserWaterGiven = fieldWater[k];
        }
        if (!absorberLimit[k].empty())
            given.absorberHeatLimit = absorberLimit[k];
        // Its stores discharging into the first chilled- or hot-water loop
        // are asked that loop's coils' (and process) load with its pipes' loss.
        const double pipes = 1.0 + std::clamp(model.plant.pipeLossFraction, 0.0, 1.0);
        for (ThermalStorage& t : given.stores)
            if (t.dischargesAway && t.dischargeLoop.empty()) {
                const std::vector<double>& first = t.cold() ? firstCooling : firstHeating;
                t.awayLoad.assign(kHoursPerYear, 0.0);
                for (std::size_t h = 0; h < kHoursPerYear && h < first.size(); ++h)
                    t.awayLoad[h] = pipes * std::max(0.0, first[h]);
            }
        between.ask(k, given);
        return given;
    };
    const auto runFurther = [&](std::size_t k) {
        const LoopPlant& l = model.loopPlants[k];
        LoopPlantResults& lr = r.loopPlants[k];
        lr.demand.resize(kHoursPerYear, 0.0);
        const std::vector<double> none(kHoursPerYear, 0.0);
        // A chilled-water loop run with a hot-water loop serves both sides.
        if (!l.hotLoop.empty())
            lr.hotDemand.resize(kHoursPerYear, 0.0);
        if (l.heatsFirstLoop) {
            // What the further hot stores discharging into it left (their
            // discharge comes off the loop's load first), less what the such
            // plants before it gave, in their order.
            lr.hotDemand = firstHot;
            const double pipes = 1.0 + std::clamp(model.plant.pipeLossFraction, 0.0, 1.0);
            for (std::size_t h = 0; h < lr.hotDemand.size() && h < furtherHotStores.size(); ++h)
                lr.hotDemand[h] = std::max(0.0, lr.hotDemand[h] - furtherHotStores[h] / pipes);
            for (std::size_t j = 0; j < k; ++j) {
                if (!model.loopPlants[j].heatsFirstLoop)
                    continue;
                const std::vector<double>& gave = r.loopPlants[j].plant.heatingDelivered;
                for (std::size_t h = 0; h < lr.hotDemand.size() && h < gave.size(); ++h)
                    lr.hotDemand[h] = std::max(0.0, lr.hotDemand[h] - gave[h]);
            }
        }
        const std::vector<double>& hot = l.heatsFirstLoop ? lr.hotDemand
            : l.chilled                                   ? (l.hotLoop.empty() ? none : lr.hotDemand)
                                                          : lr.demand;
        const bool away = std::ranges::any_of(l.plant.stores, [](const ThermalStorage& t) { return t.dischargesAway; });
        if (!l.rejectsToFirstField && !away && absorberLimit[k].empty()) {
            lr.plant = simulatePlant(l.plant, l.chilled ? lr.demand : none, hot, weather);
            return;
        }
        lr.plant = simulatePlant(furtherPlant(k), l.chilled ? lr.demand : none, hot, weather);
    };
    // What the further plants hand on: their chillers' power, their heat to
    // the first hot-water loop, their absorbers' ask of its boilers and
    // their heat on the first condenser water's field.
    const auto gatherFurther = [&] {
        furtherChillers.clear();
        furtherHeat.clear();
        furtherOnRecoveryLoop.clear();
        furtherAbsorbers.clear();
        furtherToField.clear();
        furtherHotStores.clear();
        plantCooling = firstCooling;
        const double pipes = 1.0 + std::clamp(model.plant.pipeLossFraction, 0.0, 1.0);
        for (std::size_t k = 0; k < model.loopPlants.size(); ++k) {
            const LoopPlant& l = model.loopPlants[k];
            const LoopPlantResults& lr = r.loopPlants[k];
            for (std::size_t t = 0; t < l.plant.stores.size() && t < lr.plant.stores.size(); ++t) {
                if (!l.plant.stores[t].dischargesAway || !l.plant.stores[t].dischargeLoop.empty())
                    continue;
                if (!l.plant.stores[t].cold()) {
                    addInto(furtherHotStores, lr.plant.stores[t].discharged);
                    continue;
                }
                const std::vector<double>& gave = lr.plant.stores[t].discharged;
                for (std::size_t h = 0; h < plantCooling.size() && h < gave.size(); ++h)
                    plantCooling[h] = std::max(0.0, plantCooling[h] - gave[h] / pipes);
            }
            addInto(furtherChillers, lr.plant.chillerPower);
            if (l.heatsFirstLoop)
                addInto(furtherHeat, lr.plant.heatingDelivered);
            if (l.sharesRecoveryLoop)
                addInto(furtherOnRecoveryLoop, lr.plant.recoveryLoopHeat);
            if (l.plant.absorbersHeatedElsewhere)
                addInto(furtherAbsorbers, lr.plant.absorberHeatElsewhere);
            if (l.rejectsToFirstField)
                addInto(furtherToField, lr.plant.condenserRejected);
        }
    };
    // The further loops a store of the first loop's plant discharges into
    // (ThermalStorage::dischargeLoop) run after that plant, on what it left
    // (or ahead of it, the two settled by passes: StoresAway).
    std::vector<char> afterFirst(model.loopPlants.size(), 0);
    for (const ThermalStorage& t : model.plant.stores)
        for (std::size_t k = 0; k < model.loopPlants.size(); ++k)
            if (storeInto(t, model.loopPlants[k]))
                afterFirst[k] = 1;
    const bool storesAway = std::ranges::any_of(afterFirst, [](char a) { return a != 0; });
    // Under a demand limit on the building's meter the further loops' chillers
    // give up their share of each hour's excess too (shedFurtherLoops).
    // (With limits on several meters, the building meter's among them.)
    const bool buildingLimit = (model.plant.demandLimit.given() && model.demandLimitMeter.meters.empty()) ||
        std::ranges::any_of(model.meterLimitMeters, [](const HvacModel::SubMeterLimit& l) { return l.meters.empty(); });
    StoresAway firstStores(model, afterFirst, buildingLimit, r);
    between.alongside(firstStores);
    between.arrange(afterFirst, buildingLimit);
    for (std::size_t k = 0; k < model.loopPlants.size(); ++k)
        if ((!afterFirst[k] || firstStores.ahead()) && !between.receives(k))
            runFurther(k);
    std::vector<char> received(model.loopPlants.size(), 0);
    for (const std::size_t k : between.order()) {
        between.leave(k, r);
        // Also a first-loop store's: after the first plant, on what both left.
        if (afterFirst[k] && !firstStores.ahead())
            continue;
        runFurther(k);
        received[k] = 1;
    }
    // The loops heating the first HW loop after one discharged into (run
    // last) work against what it gave.
    const std::vector<char> heatingAfter = between.heatersAfter(received);
    for (std::size_t k = 0; k < model.loopPlants.size(); ++k)
        if (heatingAfter[k] && !received[k])
            runFurther(k);
    gatherFurther();
    // The loops heating the first HW loop run again on what the further hot
    // stores' discharge, now known, left of its load.
    if (std::ranges::any_of(furtherHotStores, [](double q) { return q > 0; })) {
        for (std::size_t k = 0; k < model.loopPlants.size(); ++k)
            if (model.loopPlants[k].heatsFirstLoop && (!afterFirst[k] || firstStores.ahead()))
                runFurther(k);
        gatherFurther();
    }
    std::vector<LoopPlantResults> furtherUnlimited =
        buildingLimit && std::ranges::any_of(furtherChillers, [](double p) { return p > 0; })
        ? r.loopPlants
        : std::vector<LoopPlantResults>();
    // The further loops' heat for the first loop as they gave it when held
    // under a demand limit (a chiller shed recovers less).
    const auto heldFurtherHeat = [&](CentralPlant& plant) {
        if (furtherHeat.empty())
            return;
        plant.otherPlantHeat.assign(furtherHeat.size(), 0.0);
        plant.otherRecoveryLoopHeat.clear();
        for (std::size_t k = 0; k < model.loopPlants.size() && k < r.loopPlants.size(); ++k) {
            if (model.loopPlants[k].heatsFirstLoop)
                addInto(plant.otherPlantHeat, r.loopPlants[k].plant.heatingDelivered);
            if (model.loopPlants[k].sharesRecoveryLoop)
                addInto(plant.otherRecoveryLoopHeat, r.loopPlants[k].plant.recoveryLoopHeat);
        }
    };
    const bool sharedField =
        std::ranges::any_of(model.loopPlants, [](const LoopPlant& l) { return l.rejectsToFirstField; });
    // The further chillers' heat on the first condenser water's field as
    // they rejected it when held under a demand limit (a chiller shed
    // rejects less, and the field's water moves with it: the passes below
    // settle the field again with the held plants' heat).
    // The first chilled-water loop's load left by the further loops' stores
    // as `loops` discharged them.
    const bool furtherStoresAway = std::ranges::any_of(model.loopPlants, [](const LoopPlant& l) {
        return std::ranges::any_of(l.plant.stores, [](const ThermalStorage& t) { return t.dischargesAway; });
    });
    const auto coolingLeft = [&](const std::vector<LoopPlantResults>& loops) {
        std::vector<double> left = firstCooling;
        const double pipes = 1.0 + std::clamp(model.plant.pipeLossFraction, 0.0, 1.0);
        for (std::size_t k = 0; k < model.loopPlants.size() && k < loops.size(); ++k) {
            const std::vector<ThermalStorage>& stores = model.loopPlants[k].plant.stores;
            for (std::size_t t = 0; t < stores.size() && t < loops[k].plant.stores.size(); ++t) {
                if (!stores[t].dischargesAway || !stores[t].cold() || !stores[t].dischargeLoop.empty())
                    continue;
                const std::vector<double>& gave = loops[k].plant.stores[t].discharged;
                for (std::size_t h = 0; h < left.size() && h < gave.size(); ++h)
                    left[h] = std::max(0.0, left[h] - gave[h] / pipes);
            }
        }
        return left;
    };
    // The further loops' stores as they discharged when held under a demand
    // limit: the first loop's plant meets what the cold ones left. A hot
    // one's discharge into the first HW loop came off that loop's load
    // before the plant's refrigeration and heat recovery took theirs; one
    // the limit moved is settled in the passes: `heldHotStores` is their
    // discharge as the held plants gave it (empty: as unheld), which the
    // first loop's plant runs on from the pass after, `hotStoresMove` the
    // most it moved in an hour this pass.
    std::vector<double> heldHotStores;
    double hotStoresMove = 0;
    std::size_t hotStoresMovedIn = 0;
    const auto heldStores = [&] {
        if (!furtherStoresAway)
            return;
        plantCooling = coolingLeft(r.loopPlants);
        std::vector<double> hot;
        for (std::size_t k = 0; k < model.loopPlants.size() && k < r.loopPlants.size(); ++k) {
            const std::vector<ThermalStorage>& stores = model.loopPlants[k].plant.stores;
            for (std::size_t t = 0; t < stores.size() && t < r.loopPlants[k].plant.stores.size(); ++t)
                if (stores[t].dischargesAway && !stores[t].cold() && stores[t].dischargeLoop.empty())
                    addInto(hot, r.loopPlants[k].plant.stores[t].discharged);
        }
        // Against what the first loop's plant ran on this pass: moved, the
        // next pass runs on it (hotStoresSettled).
        const std::vector<double>& was = heldHotStores.empty() ? furtherHotStores : heldHotStores;
        hotStoresMove = 0;
        for (std::size_t h = 0; h < hot.size(); ++h) {
            const double moved = std::abs(hot[h] - (h < was.size() ? was[h] : 0.0));
            if (moved > hotStoresMove) {
                hotStoresMove = moved;
                hotStoresMovedIn = h;
            }
        }
        if (hotStoresMove > kHeldHotStoreTolerance)
            heldHotStores = std::move(hot);
    };
    // What the further loops' absorbers heated by the first HW loop ask of
    // its boilers, W each hour, as the run left them (held under a demand
    // limit, they ask what the held plants' absorbers did).
    const auto absorbersAsk = [&] {
        std::vector<double> ask;
        for (std::size_t k = 0; k < model.loopPlants.size() && k < r.loopPlants.size(); ++k)
            if (model.loopPlants[k].plant.absorbersHeatedElsewhere)
                addInto(ask, r.loopPlants[k].plant.absorberHeatElsewhere);
        return ask;
    };
    // The central plant serves the held absorbers (settled in the passes).
    const auto heldAbsorbers = [&](CentralPlant& plant) {
        if (passAbsorbers)
            plant.otherAbsorberHeat = absorbersAsk();
    };
    std::vector<double> fieldOnPlant; // the further heat on the plant's condenser water this pass
    const auto heldFieldHeat = [&](CentralPlant& plant) {
        if (!sharedField)
            return;
        std::vector<double> held;
        for (std::size_t k = 0; k < model.loopPlants.size() && k < r.loopPlants.size(); ++k)
            if (model.loopPlants[k].rejectsToFirstField)
                addInto(held, r.loopPlants[k].plant.condenserRejected);
        plant.otherCondenserHeat.resize(std::max(plant.otherCondenserHeat.size(), held.size()), 0.0);
        for (std::size_t h = 0; h < plant.otherCondenserHeat.size(); ++h) {
            const double was = h < fieldOnPlant.size() ? fieldOnPlant[h] : 0.0;
            const double now = h < held.size() ? held[h] : 0.0;
            plant.otherCondenserHeat[h] = std::max(0.0, plant.otherCondenserHeat[h] - was + now);
        }
        fieldOnPlant = std::move(held);
    };
    const int passes = onCondenserWater ? kRefrigerationPlantPasses : 1;
    // The field's passes also settle the further absorbers on the first HW loop.
    const bool passSettling = sharedField || passAbsorbers;
    bool fieldSettled = !passSettling;
    int fieldPasses = 1;
    double fieldChange = 0;
    // Beside a demand limit on the building's meter the further hot stores'
    // discharge into the first HW loop as the held plants gave it settles in
    // whole-year passes too (heldStores).
    const auto hotIntoFirst = [](const ThermalStorage& t) {
        return t.dischargesAway && !t.cold() && t.dischargeLoop.empty();
    };
    const auto withHotIntoFirst = std::ranges::find_if(
        model.loopPlants, [&](const LoopPlant& l) { return std::ranges::any_of(l.plant.stores, hotIntoFirst); });
    const bool hotStoresCheck = !furtherUnlimited.empty() && withHotIntoFirst != model.loopPlants.end();
    bool hotStoresSettled = !hotStoresCheck;
    int hotStorePasses = 1;
    for (int pass = 0;; ++pass) {
        const bool last =
            pass + 1 >= passes && fieldSettled && firstStores.settled() && between.settled() && hotStoresSettled;
        // Each pass sheds afresh from the further plants without the limit.
        if (furtherStoresAway && !furtherUnlimited.empty())
            plantCooling = coolingLeft(furtherUnlimited);
        r.refrigeration.clear();
        plantHeating = r.hotWaterDemand;
        addInto(plantHeating, model.processHeating);
        // What the further loops' hot stores gave the first HW loop comes
        // off it (as the held plants gave it the pass before).
        const std::vector<double>& hotStores = heldHotStores.empty() ? furtherHotStores : heldHotStores;
        for (std::size_t h = 0; h < plantHeating.size() && h < hotStores.size(); ++h)
            plantHeating[h] = std::max(
                0.0, plantHeating[h] - hotStores[h] / (1.0 + std::clamp(model.plant.pipeLossFraction, 0.0, 1.0)));
        hotStoresMove = 0;
        if (!plantCooling.empty())
            plantHeating.resize(std::max(plantHeating.size(), plantCooling.size()), 0.0);
        domesticLeft = dhw;
        std::vector<double> toCondenser(model.processCondenser), refrigerationElectric;
        addInto(toCondenser, generatorCondenserHeat);
        addInto(toCondenser, furtherToField);
        fieldOnPlant = furtherToField;
        std::map<std::string, std::vector<double>> makeUp; // a WLHP loop's hot-water make-up heat left
        // The further loops' heat comes first: the desuperheaters reclaim
        // against what it leaves (given back for the plant to take).
        std::vector<double> aside;
        if (!furtherHeat.empty()) {
            aside.assign(plantHeating.size(), 0.0);
            for (std::size_t h = 0; h < plantHeating.size() && h < furtherHeat.size(); ++h) {
                aside[h] = std::clamp(furtherHeat[h], 0.0, std::max(0.0, plantHeating[h]));
                plantHeating[h] -= aside[h];
            }
        }
        for (const RefrigerationSystem& s : model.refrigeration) {
            const bool toPlant = s.desuperheater && s.desuperheater->toHotWaterLoop;
            // A desuperheater on a WLHP loop gives what the loop's hot water
            // would make up, which then comes off the plant's hot water.
            const std::string toLoop = s.desuperheater ? s.desuperheater->toWaterLoop : std::string();
            if (!toLoop.empty() && !makeUp.contains(toLoop))
                makeUp[toLoop] = waterLoopMakeUp(model, r, toLoop);
            std::vector<double>& demand = !toLoop.empty() ? makeUp[toLoop] : toPlant ? plantHeating : domesticLeft;
            const RefrigerationResults& f =
                r.refrigeration.emplace_back(simulateRefrigeration(s, weather, demand, condenserWater));
            for (std::size_t h = 0; h < demand.size() && h < f.reclaimed.size(); ++h)
                demand[h] = std::max(0.0, demand[h] - f.reclaimed[h]);
            if (!toLoop.empty())
                for (std::size_t h = 0; h < plantHeating.size() && h < f.reclaimed.size(); ++h)
                    plantHeating[h] = std::max(0.0, plantHeating[h] - f.reclaimed[h]);
            addInto(toCondenser, f.toCondenserWater);
            addInto(refrigerationElectric, f.compressorPower);
            addInto(refrigerationElectric, f.caseElectric);
            addInto(refrigerationElectric, f.condenserFan);
        }
        addInto(plantHeating, aside);
        // The plant as given, or a copy with the hour's heat on its
        // condenser water and the demand it is limited against.
        const CentralPlant* run = &model.plant;
        CentralPlant plant;
        if (!toCondenser.empty() || model.plant.demandLimit.given() || !generatorHeat.empty() ||
            !model.plant.meterLimits.empty() || !furtherHeat.empty() || !furtherAbsorbers.empty() || storesAway) {
            plant = model.plant;
            plant.otherPlantHeat = furtherHeat;
            plant.otherRecoveryLoopHeat = furtherOnRecoveryLoop;
            plant.otherAbsorberHeat = furtherAbsorbers;
            plant.otherCondenserHeat = std::move(toCondenser);
            plant.generatorHeat = generatorHeat;
            // Its stores discharging into a further loop are asked that
            // loop's coils' load with its pipes' loss.
            for (ThermalStorage& t : plant.stores)
                for (std::size_t k = 0; k < model.loopPlants.size(); ++k)
                    if (storeInto(t, model.loopPlants[k])) {
                        const double pipes = 1.0 + std::clamp(model.loopPlants[k].plant.pipeLossFraction, 0.0, 1.0);
                        t.awayLoad.assign(kHoursPerYear, 0.0);
                        const std::vector<double>& coils = firstStores.coils(t, k, r);
                        for (std::size_t h = 0; h < kHoursPerYear && h < coils.size(); ++h)
                            t.awayLoad[h] = pipes * std::max(0.0, coils[h]);
                    }
            if (plant.demandLimit.given() && !model.demandLimitMeter.meters.empty()) {
                // On a sub-meter: against the rest of that meter.
                plant.otherElectric = subMeterOtherElectric(model, r);
            } else if (plant.demandLimit.given()) {
                // The limit weighs the chillers against the rest of the
                // building, refrigeration included.
                plant.otherElectric = buildingElectric();
                addInto(plant.otherElectric, refrigerationElectric);
                if (!furtherUnlimited.empty()) {
                    CentralPlant free = model.plant;
                    free.demandLimit = DemandLimit{};
                    free.otherCondenserHeat = plant.otherCondenserHeat;
                    free.generatorHeat = plant.generatorHeat;
                    free.otherPlantHeat = plant.otherPlantHeat;
                    free.otherAbsorberHeat = plant.otherAbsorberHeat;
                    const PlantResults unlimited = simulatePlant(free, plantCooling, plantHeating, weather);
                    furtherChillers = shedFurtherLoops(model, model.plant.demandLimit, furtherUnlimited,
                        unlimited.chillerPower, plant.otherElectric, weather, r.loopPlants, furtherPlant);
                    heldFurtherHeat(plant);
                    heldFieldHeat(plant);
                    heldAbsorbers(plant);
                    heldStores();
                }
                addInto(plant.otherElectric, furtherChillers);
            }
            // Limits on several meters: each against the rest of its meter;
            // the building meter's (held last) sheds the further loops'
            // chillers as above, against the first loop's with the
            // sub-meters' limits held.
            for (std::size_t l = 0; l < plant.meterLimits.size() && l < model.meterLimitMeters.size(); ++l)
                if (!model.meterLimitMeters[l].meters.empty())
                    plant.meterLimits[l].otherElectric = subMeterOtherElectric(model.meterLimitMeters[l], model, r);
            for (std::size_t l = 0; l < plant.meterLimits.size() && l < model.meterLimitMeters.size(); ++l) {
                if (!model.meterLimitMeters[l].meters.empty())
                    continue;
                std::vector<double> other = buildingElectric();
                addInto(other, refrigerationElectric);
                if (!furtherUnlimited.empty()) {
                    CentralPlant free = plant;
                    free.meterLimits.erase(free.meterLimits.begin() + std::ptrdiff_t(l));
                    const PlantResults unlimited = simulatePlant(free, plantCooling, plantHeating, weather);
                    furtherChillers = shedFurtherLoops(model, plant.meterLimits[l].limit, furtherUnlimited,
                        unlimited.chillerPower, other, weather, r.loopPlants, furtherPlant);
                    heldFurtherHeat(plant);
                    heldFieldHeat(plant);
                    heldAbsorbers(plant);
                    heldStores();
                }
                addInto(other, furtherChillers);
                plant.meterLimits[l].otherElectric = std::move(other);
            }
            run = &plant;
        }
        r.plant = simulatePlant(*run, plantCooling, plantHeating, weather,
            last ? std::function<void(std::size_t)>(plantDay) : std::function<void(std::size_t)>());
        if (!last)
            for (std::size_t h = 0; h < condenserWater.size() && h < r.plant.condenserWater.size(); ++h)
                if (r.plant.otherCondenserHeat[h] > 0)
                    condenserWater[h] = r.plant.condenserWater[h];
        if (last)
            break;
        // The held further hot stores' discharge into the first HW loop
        // against what the first loop's plant ran on: moved, the next pass
        // sheds afresh with the first loop's plant on the held discharge.
        if (hotStoresCheck) {
            hotStoresSettled = hotStoresMove <= kHeldHotStoreTolerance;
            if (!hotStoresSettled && hotStorePasses == model.settlingPasses) {
                const auto t = std::ranges::find_if(withHotIntoFirst->plant.stores, hotIntoFirst);
                char moved[32];
                std::snprintf(moved, sizeof moved, "%.1f", hotStoresMove);
                throw std::invalid_argument("THERMAL-STORAGE " + t->name +
                    ": its discharge into the first HW loop did not settle with the demand limit on the building's "
                    "meter in " +
                    std::to_string(model.settlingPasses) + " passes (it still moved " + moved + " W in hour " +
                    std::to_string(hotStoresMovedIn) + ").");
            }
            if (!hotStoresSettled) {
                ++hotStorePasses;
                continue;
            }
        }
        // Beside the limit or the field, the further stores between two
        // further loops as the (held) plants discharged them this pass
        // against what the loops they discharge into ran on: not settled,
        // those loops run again on it (and the field is checked again).
        // The further loops the stores' settling names run again from their
        // unheld years; their heat on a shared field moved with them, so the
        // field is settled again.
        const auto runAgainFor = [&](auto& stores) {
            for (std::size_t k = 0; k < furtherUnlimited.size() && k < r.loopPlants.size(); ++k)
                r.loopPlants[k] = furtherUnlimited[k];
            const std::vector<char> again = stores.rerun(r);
            for (std::size_t k = 0; k < model.loopPlants.size(); ++k)
                if (again[k])
                    runFurther(k);
            gatherFurther();
            if (!furtherUnlimited.empty())
                furtherUnlimited = r.loopPlants;
            fieldSettled = !passSettling;
        };
        if (between.passing() && !between.check(r)) {
            runAgainFor(between);
            continue;
        }
        // The first loop's stores' discharge this pass against what the
        // further loops they discharge into were run on: not settled, those
        // loops (and the ones taking heat after them) run again on it.
        // Checked every pass: the loops the passes above ran again move
        // the first plant, and with it its stores.
        if (firstStores.ahead() && !firstStores.check(r)) {
            runAgainFor(firstStores);
            continue;
        }
        if (fieldSettled)
            continue;
        // The field's water this pass against what the further chillers saw.
        fieldChange = 0;
        for (std::size_t k = 0; k < model.loopPlants.size(); ++k) {
            const std::vector<double>& rejected = r.loopPlants[k].plant.condenserRejected;
            for (std::size_t h = 0; h < rejected.size() && h < fieldWater[k].size(); ++h)
                if (rejected[h] > 0 && h < r.plant.condenserWater.size())
                    fieldChange = std::max(fieldChange, std::abs(r.plant.condenserWater[h] - fieldWater[k][h]));
        }
        // And the heat the further absorbers asked of the first HW loop
        // against what its boilers gave them.
        double absorberGap = 0;
        const std::vector<double>& absorbersGiven = r.plant.otherAbsorberHeatGiven;
        const std::vector<double> absorbersAsked = passAbsorbers ? absorbersAsk() : std::vector<double>();
        for (std::size_t h = 0; h < absorbersAsked.size(); ++h)
            absorberGap = std::max(
                absorberGap, std::abs(absorbersAsked[h] - (h < absorbersGiven.size() ? absorbersGiven[h] : 0.0)));
        if (fieldChange <= kSharedFieldTolerance && absorberGap <= kSharedAbsorberTolerance) {
            fieldSettled = true;
            continue;
        }
        const auto onField =
            std::ranges::find_if(model.loopPlants, [](const LoopPlant& l) { return l.rejectsToFirstField; });
        if (fieldPasses == model.settlingPasses && absorberGap > kSharedAbsorberTolerance) {
            // Named: the loop on the field, else the first with such absorbers.
            const auto heated = std::ranges::min_element(model.loopPlants, {}, [](const LoopPlant& l) {
                return l.plant.absorbersHeatedElsewhere ? (l.rejectsToFirstField ? 0 : 1) : 2;
            });
            char gap[32];
            std::snprintf(gap, sizeof gap, "%.1f", absorberGap);
            throw std::invalid_argument("CIRCULATION-LOOP " + heated->loop +
                ": its absorbers and the first HW loop's boilers did not settle" +
                (heated->rejectsToFirstField ? " beside the first condenser water's GROUND-LOOP-HX" : "") + " in " +
                std::to_string(model.settlingPasses) + " passes (still " + gap + " W apart in an hour).");
        }
        if (fieldPasses == model.settlingPasses) {
            char change[32];
            std::snprintf(change, sizeof change, "%.3f", fieldChange);
            throw std::invalid_argument("CIRCULATION-LOOP " + onField->loop +
                ": the first condenser water's GROUND-LOOP-HX did not settle with its chillers' heat in " +
                std::to_string(model.settlingPasses) + " passes (its water still moved " + change + " K).");
        }
        ++fieldPasses;
        // With absorbers heated by the first HW loop, every further loop runs
        // again: those absorbers to their share of what the boilers gave this
        // pass, the loops after them on what they leave.
        if (passAbsorbers)
            limitFurtherAbsorbers(model, r, absorbersAsked, absorbersGiven, absorberLimit);
        // The field's water where the central plant ran its condenser water;
        // the hours it did not, the further chillers rejected nothing. (The
        // loops held under a limit start the next pass unheld.)
        for (std::size_t k = 0; k < model.loopPlants.size(); ++k) {
            if (passAbsorbers && !afterFirst[k] && !model.loopPlants[k].rejectsToFirstField) {
                runFurther(k);
                continue;
            }
            if (!model.loopPlants[k].rejectsToFirstField) {
                if (k < furtherUnlimited.size())
                    r.loopPlants[k] = furtherUnlimited[k];
                continue;
            }
            for (std::size_t h = 0; h < fieldWater[k].size() && h < r.plant.condenserWater.size(); ++h)
                if (r.plant.otherCondenserHeat[h] > 0 || r.plant.condenserHeat[h] > 0)
                    fieldWater[k][h] = r.plant.condenserWater[h];
            runFurther(k);
        }
        gatherFurther();
        // Under a building meter's limit, the next pass sheds again from
        // the plants as they run on the field's new water.
        if (!furtherUnlimited.empty())
            furtherUnlimited = r.loopPlants;
    }
    for (std::size_t k = 0; k < model.loopPlants.size(); ++k)
        if (model.loopPlants[k].rejectsToFirstField) {
            r.loopPlants[k].fieldPasses = fieldPasses;
            r.loopPlants[k].fieldChange = fieldChange;
        }
    // The further loops the first loop's stores discharged into, on the rest
    // of their coils' load (their demand as their coils asked it).
    for (std::size_t k = 0; k < model.loopPlants.size(); ++k) {
        if (!afterFirst[k] || firstStores.ahead())
            continue;
        firstStores.leave(k, r);
        runFurther(k);
        firstStores.restore(k, r);
    }
    // Settled in the passes, the further absorbers took what the boilers gave.
    if (passAbsorbers)
        checkFurtherAbsorbers(absorbersAsk(), r.plant.otherAbsorberHeatGiven);
    firstStores.finish(r);
    between.finish(r);
    // Every hour the first loop took all the further loops' heat, as they
    // gave it (held under a demand limit, they give what they recovered then).
    if (!furtherHeat.empty()) {
        std::vector<double> gave;
        for (std::size_t k = 0; k < model.loopPlants.size() && k < r.loopPlants.size(); ++k)
            if (model.loopPlants[k].heatsFirstLoop)
                addInto(gave, r.loopPlants[k].plant.heatingDelivered);
        const std::vector<double>& took = r.plant.otherPlantHeatUsed;
        for (std::size_t h = 0; h < gave.size(); ++h) {
            const double t = h < took.size() ? took[h] : 0.0;
            if (std::abs(t - gave[h]) > 1e-6 * (1.0 + gave[h]))
                throw std::invalid_argument("plant: the further loops' chillers gave the first HW loop " +
                    std::to_string(gave[h]) + " W in hour " + std::to_string(h) + " but it took " + std::to_string(t) +
                    " W; this engine does not settle them (a demand limit shedding them).");
        }
    }
    const auto meterPlant = [&](const PlantResults& p) {
        m.add(Fuel::electricity, EndUse::spaceCooling, p.chillerPower);
        m.add(Fuel::electricity, EndUse::heatRejection, p.towerFanPower);
        m.add(Fuel::electricity, EndUse::pumps, p.pumpPower);
        m.add(Fuel::electricity, EndUse::pumps, p.boilerElectric);
        m.add(Fuel::electricity, EndUse::spaceHeating, p.boilerHeatingElectric);
        if (!model.boilerFuels.empty() && p.boilerFuelHeating.size() == model.boilerFuels.size() &&
            p.chillerFuelEach.size() == model.chillerFuels.size()) {
            // Each machine on its own fuel.
            for (std::size_t k = 0; k < model.boilerFuels.size(); ++k) {
                m.add(model.boilerFuels[k], EndUse::spaceHeating, p.boilerFuelHeating[k]);
                m.add(model.boilerFuels[k], EndUse::spaceCooling, p.boilerFuelCooling[k]);
            }
            for (std::size_t k = 0; k < model.chillerFuels.size(); ++k)
                m.add(model.chillerFuels[k], EndUse::spaceCooling, p.chillerFuelEach[k]);
        } else {
            m.add(model.boilerFuel, EndUse::spaceHeating, p.boilerFuel);
            m.add(model.chillerFuel, EndUse::spaceCooling, p.chillerFuel);
        }
        m.add(Fuel::electricity, EndUse::spaceCooling, p.chillerBoilerElectric);
        m.add(Fuel::electricity, EndUse::spaceHeating, p.heatPumpPower);
    };
    auxiliariesOfFurtherLoops(model.plant, r.plant, r.loopPlants);
    meterPlant(r.plant);
    const auto bought = [&](DistrictUtility u, const std::vector<double>& w, double multiplier) {
        std::vector<double> metered(w);
        for (double& x : metered)
            x *= multiplier;
        m.addDistrict(u, metered);
    };
    if (model.plant.purchasedHeating)
        bought(DistrictUtility::steam, r.plant.purchasedHeating, model.plant.purchasedHeatingMultiplier);
    if (model.plant.purchasedCooling)
        bought(DistrictUtility::chilledWater, r.plant.purchasedCooling, model.plant.purchasedCoolingMultiplier);
    // The further loops' plants (run above) on the meters.
    for (std::size_t k = 0; k < model.loopPlants.size(); ++k) {
        const LoopPlant& l = model.loopPlants[k];
        const LoopPlantResults& lr = r.loopPlants[k];
        meterPlant(lr.plant);
        if (l.plant.purchasedHeating)
            bought(DistrictUtility::steam, lr.plant.purchasedHeating, l.plant.purchasedHeatingMultiplier);
        if (l.plant.purchasedCooling)
            bought(DistrictUtility::chilledWater, lr.plant.purchasedCooling, l.plant.purchasedCoolingMultiplier);
    }
    // The refrigeration's energy; the heat its desuperheaters gave the
    // domestic hot water comes off each heater's demand (and its coils'
    // share) in proportion to the heater's share of the hour.
    for (const RefrigerationResults& f : r.refrigeration) {
        std::vector<double> electric(f.compressorPower);
        addInto(electric, f.caseElectric);
        m.add(Fuel::electricity, EndUse::refrigeration, electric);
        m.add(Fuel::electricity, EndUse::heatRejection, f.condenserFan);
    }
    for (std::size_t h = 0; h < dhw.size() && h < domesticLeft.size(); ++h) {
        if (!(dhw[h] > 0) || !(domesticLeft[h] < dhw[h]))
            continue;
        const double left = std::max(0.0, domesticLeft[h] / dhw[h]);
        for (DomesticWaterHeater& w : heaters)
            if (h < w.demand.size())
                w.demand[h] *= left;
        for (std::vector<double>& c : coilHeat)
            if (h < c.size())
                c[h] *= left;
    }
    for (std::size_t i = 0; i < heaters.size(); ++i) {
        const DomesticWaterHeater& heater = heaters[i];
        DomesticWaterResults& w = r.waterHeaters.emplace_back(simulateWaterHeater(heater));
        // The heat it gives the coils is space heating: that share of the
        // hour's energy (its tank's loss is the hot water's).
        std::vector<double> fuel(w.fuel), electric(w.electric);
        std::vector<double> heatingFuel(fuel.size(), 0.0), heatingElectric(electric.size(), 0.0);
        for (std::size_t h = 0; h < coilHeat[i].size(); ++h) {
            const double asked =
                (h < heater.demand.size() ? heater.demand[h] : 0.0) + (h < w.tankLoss.size() ? w.tankLoss[h] : 0.0);
            const double share = asked > 0 ? std::clamp(coilHeat[i][h] / asked, 0.0, 1.0) : 0.0;
            if (h < fuel.size()) {
                heatingFuel[h] = share * fuel[h];
                fuel[h] -= heatingFuel[h];
            }
            if (h < electric.size()) {
                heatingElectric[h] = share * electric[h];
                electric[h] -= heatingElectric[h];
            }
        }
        const Fuel burnt = i < model.waterHeaterFuels.size() ? model.waterHeaterFuels[i] : Fuel::naturalGas;
        w.coilFuel = heatingFuel;
        m.add(burnt, EndUse::domesticHotWater, fuel);
        m.add(Fuel::electricity, EndUse::domesticHotWater, electric);
        m.add(burnt, EndUse::spaceHeating, heatingFuel);
        m.add(Fuel::electricity, EndUse::spaceHeating, heatingElectric);
        m.add(Fuel::electricity, EndUse::pumps, w.pumpElectric);
        if (std::ranges::any_of(heatingElectric, [](double x) { return x > 0; }))
            w.heatingElectric = std::move(heatingElectric);
    }
    if (!model.generators.empty()) {
        // The generators' output is credited against the building's use
        // within each hour.
        // A generator that follows the load follows what the ones before it
        // left; a fuel-fired one's fuel is on its fuel's meter.
        const std::vector<double> use = buildingElectric();
        std::vector<double> made(use.size(), 0.0), left(use);
        for (std::size_t k = 0; k < model.generators.size(); ++k) {
            const ElecGenerator& g = model.generators[k];
            const GeneratorResults& gr = r.generators.emplace_back(
                k < ranBefore.size() ? std::move(ranBefore[k]) : simulateGenerator(g, left, weather));
            addInto(made, gr.electric);
            for (std::size_t h = 0; h < left.size() && h < gr.electric.size(); ++h)
                left[h] = std::max(0.0, left[h] - gr.electric[h]);
            m.add(k < model.generatorFuels.size() ? model.generatorFuels[k] : Fuel::naturalGas, EndUse::miscEquipment,
                gr.fuel);
        }
        r.netElectric = creditGeneration(use, made);
        // The electric meter sees it too, so that rates bill what is bought.
        m.credit(made);
    }
}

// A heater in a zone gives its tank's loss to that space's air (less heating
// asked, more cooling) before the systems run: the loads with those gains, or
// none when no heater is in a zone. The loss does not depend on the draw.
std::optional<LoadsResults> warmedByTanks(const HvacModel& model, const LoadsResults& loads)
{
    std::optional<LoadsResults> warmed;
    for (const DomesticWaterHeater& heater : model.waterHeaters) {
        if (!heater.zoneSpace)
            continue;
        if (*heater.zoneSpace >= loads.spaces.size())
            throw std::invalid_argument("water heater " + heater.name + ": its zone's space is not in the loads");
        const DomesticWaterResults w = simulateWaterHeater(heater);
        if (!warmed)
            warmed = loads;
        SpaceResults& s = warmed->spaces[*heater.zoneSpace];
        for (std::size_t h = 0; h < w.tankLoss.size() && h < s.coolingLoad.size() && h < s.heatingLoad.size(); ++h) {
            const double net = s.coolingLoad[h] - s.heatingLoad[h] + w.tankLoss[h];
            s.coolingLoad.put(h, std::max(0.0, net));
            s.heatingLoad.put(h, std::max(0.0, -net));
        }
    }
    return warmed;
}

// The systems run through every hour (their controls keep their state
// across the days between run periods) and the plant and water heaters
// through every hour of what the systems asked, but only the run periods'
// hours count: every hourly result and meter is zero outside them, as the
// loads are.
void keepRunPeriods(HvacRunResults& r, const std::vector<RunPeriod>& periods)
{
    if (periods.empty())
        return;
    const std::vector<char> in = runPeriodHours(periods);
    const auto kept = [&](std::vector<double> v) {
        keepHours(v, in);
        return v;
    };
    EnergyMeters meters;
    for (int f = 0; f < kFuels; ++f)
        for (int u = 0; u < kEndUses; ++u)
            meters.add(Fuel(f), EndUse(u), kept(r.meters.hourly(Fuel(f), EndUse(u))));
    for (int d = 0; d < kDistrictUtilities; ++d)
        meters.addDistrict(DistrictUtility(d), kept(r.meters.district(DistrictUtility(d))));
    meters.credit(kept(r.meters.generated()));
    r.meters = std::move(meters);
    for (std::vector<double>* v : {&r.netElectric.purchased, &r.netElectric.exported})
        keepHours(*v, in);
    keepRunPeriodHours(r.plant, in);
    for (LoopPlantResults& l : r.loopPlants) {
        keepRunPeriodHours(l.plant, in);
        keepHours(l.demand, in);
        keepHours(l.hotDemand, in);
    }
    for (DomesticWaterResults& w : r.waterHeaters)
        keepRunPeriodHours(w, in);
    for (RefrigerationResults& f : r.refrigeration)
        keepRunPeriodHours(f, in);
    for (GeneratorResults& g : r.generators)
        keepRunPeriodHours(g, in);
    for (HourSeries<float>& w : r.zoneHumidityRatio)
        keepHours(w, in);
}

// Cases in a zone take their case load from that space's air (less cooling
// asked, more heating) before the systems run: the loads with that credit,
// or none when no case is in a zone. The credit follows the cases' schedule,
// not the space's temperature, so the loads can take it ahead of the
// systems.
void cooledByCases(const HvacModel& model, const LoadsResults& loads, std::optional<LoadsResults>& cooled)
{
    for (const RefrigerationSystem& system : model.refrigeration)
        for (const RefrigerationCircuit& c : system.circuits) {
            if (!c.zoneSpace)
                continue;
            if (*c.zoneSpace >= loads.spaces.size())
                throw std::invalid_argument("REFG-CIRCUIT " + c.name + ": its zone's space is not in the loads");
            if (!cooled)
                cooled = loads;
            SpaceResults& s = cooled->spaces[*c.zoneSpace];
            for (std::size_t h = 0; h < s.coolingLoad.size() && h < s.heatingLoad.size(); ++h) {
                const double net = s.coolingLoad[h] - s.heatingLoad[h] - caseCredit(c, h);
                s.coolingLoad.put(h, std::max(0.0, net));
                s.heatingLoad.put(h, std::max(0.0, -net));
            }
        }
}

// `f` on every system simulated apart: each single-zone system, air handler
// and zonal unit.
template <class F> void forEachSimulated(HvacModel& model, F f)
{
    for (HvacSystem& s : model.singleZone)
        f(s);
    for (VavSystem& s : model.vav)
        f(s);
    for (ZonalSystem& s : model.zonal)
        for (HvacSystem& u : s.units)
            f(u);
}

// Whether a system's chilled (or hot) water is the central plant's, not a
// further loop's.
bool onCentralPlant(const HvacModel& model, const std::string& system, bool chilled)
{
    return std::ranges::none_of(model.loopPlants, [&](const LoopPlant& l) {
        return (l.chilled == chilled && std::ranges::find(l.systems, system) != l.systems.end()) ||
            (!chilled && !l.hotLoop.empty() && std::ranges::find(l.hotSystems, system) != l.hotSystems.end());
    });
}

// The air handlers on the central plant's water in the hours it fell short
// of their coils' demand: run again, each coil given the share of its water
// the plant delivered that hour (the plant ran at its limit then, so its
// hours stand). An air handler's hour depends on what its coils gave the
// hour before only through its zones' moisture, so the run again is its
// year with the plant's shortfall; its fans, compressors and burners draw as
// before (on the meters already).
void airHandlersOnWhatThePlantGave(
    const HvacModel& model, const LoadsResults& loads, const WeatherYear& weather, HvacRunResults& r)
{
    const auto chilled =
        std::make_shared<const std::vector<double>>(deliveredShare(r.plant.coolingDemand, r.plant.coolingUnmet));
    const auto hot =
        std::make_shared<const std::vector<double>>(deliveredShare(r.plant.heatingDemand, r.plant.heatingUnmet));
    if (chilled->empty() && hot->empty())
        return;
    const std::vector<char> in = loads.runPeriods.empty() ? std::vector<char>() : runPeriodHours(loads.runPeriods);
    for (std::size_t i = 0; i < model.vav.size() && i < r.vav.size(); ++i) {
        VavSystem s = model.vav[i];
        if (!chilled->empty() && r.vav[i].annualChilledWater > 0 && onCentralPlant(model, s.name, true))
            s.plantChilledShare = chilled;
        if (!hot->empty() && !s.unitWater && r.vav[i].annualHotWater > 0 && onCentralPlant(model, s.name, false))
            s.plantHotShare = hot;
        if (!s.plantChilledShare && !s.plantHotShare)
            continue;
        r.vav[i] = simulateVavSystem(s, loads, weather);
        if (!in.empty())
            keepRunPeriodHours(r.vav[i], in);
        for (std::size_t k = 0; k < s.zones.size(); ++k)
            if (s.zones[k].zone < r.zoneHumidityRatio.size())
                r.zoneHumidityRatio[s.zones[k].zone] = std::move(r.vav[i].zones[k].humidityRatio);
    }
}

} // namespace

HvacRunResults simulateHvac(
    const HvacModel& model, const LoadsResults& loads, const WeatherYear& weather, const HvacDayCheck& beforeDay)
{
    HvacRunResults r;
    const CurveCautions cautions;
    bool unsettled = false;
    try {
        std::optional<LoadsResults> warmed = warmedByTanks(model, loads);
        cooledByCases(model, warmed ? *warmed : loads, warmed);
        // A run across the year's end steps its systems and plant in
        // calendar order (their state carries from 31 December into 1 January).
        const std::size_t firstHour = systemsFirstHour(loads.runPeriods);
        std::optional<WeatherYear> ordered;
        if (firstHour != weather.firstHour) {
            ordered = weather;
            ordered->firstHour = firstHour;
        }
        const WeatherYear& stepped = ordered ? *ordered : weather;
        if (model.otherSystemsAir && !settleOtherSystemsAir(model, warmed ? *warmed : loads, stepped, beforeDay))
            unsettled = true;
        simulateHvacYear(model, warmed ? *warmed : loads, stepped, beforeDay, r);
        airHandlersOnWhatThePlantGave(model, warmed ? *warmed : loads, stepped, r);
        keepRunPeriods(r, loads.runPeriods);
    } catch (const StopRequested&) {
        r.stopped = true;
    }
    r.cautions = cautions.lines();
    if (unsettled)
        r.cautions.push_back("CAUTION  the moisture the air through the openings between zones of different systems "
                             "carries did not settle in " +
            std::to_string(OtherSystemsAir::kMaxPasses) +
            " passes of those systems: their zones' humidity is the "
            "last pass's.");
    return r;
}

void markServedSpaces(HvacModel& model, const LoadsResults& loads)
{
    if (std::ranges::none_of(loads.spaces, [](const SpaceResults& s) { return !s.openingAir.empty(); }))
        return;
    auto served = std::make_shared<std::vector<unsigned char>>(loads.spaces.size(), 0);
    // Who simulates each served space's zone: a VAV system all its zones
    // together, each single-zone or zonal unit its own (0: none).
    std::vector<std::size_t> simulatedBy(loads.spaces.size(), 0);
    std::size_t simulation = 0;
    const auto serve = [&](std::size_t space) {
        if (space < served->size()) {
            (*served)[space] = 1;
            simulatedBy[space] = simulation;
        }
    };
    for (const HvacSystem& s : model.singleZone) {
        ++simulation;
        serve(s.zone);
    }
    for (const VavSystem& s : model.vav) {
        ++simulation;
        for (const VavZone& z : s.zones)
            serve(z.zone);
    }
    // A SUM system's zones are not served here: their air is the loads
    // part's (SumSystem.h).
    for (const ZonalSystem& s : model.zonal)
        for (const HvacSystem& u : s.units) {
            ++simulation;
            if (u.type != static_cast<int>(SystemType::SUM))
                serve(u.zone);
        }
    forEachSimulated(model, [&](auto& s) { s.servedSpaces = served; });
    // The zones that meet a zone simulated apart from theirs: their air is
    // kept for each other.
    std::shared_ptr<OtherSystemsAir> shared;
    for (std::size_t k = 0; k < loads.spaces.size(); ++k)
        for (const SpaceResults::OpeningAir& o : loads.spaces[k].openingAir)
            if (simulatedBy[k] != 0 && o.otherSpace < simulatedBy.size() && simulatedBy[o.otherSpace] != 0 &&
                simulatedBy[o.otherSpace] != simulatedBy[k]) {
                if (!shared)
                    shared = std::make_shared<OtherSystemsAir>();
                for (const std::size_t space : {k, o.otherSpace})
                    shared->keep(space, loads.spaces[space].coolingLoad.size());
            }
    if (!shared)
        return;
    model.otherSystemsAir = shared;
    forEachSimulated(model, [&](auto& s) { s.otherSystemsAir = shared; });
}

} // namespace zefsim::engine
