#include "HvacRun.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

namespace zefsim::engine {
namespace {

void addInto(std::vector<double>& sum, const std::vector<double>& v)
{
    if (sum.size() < v.size())
        sum.resize(v.size(), 0.0);
    for (std::size_t h = 0; h < v.size(); ++h)
        sum[h] += v[h];
}

// Thrown by a day hook when the run is asked to stop.
struct StopRequested
{
};

void plantOnward(const HvacModel& model, const WeatherYear& weather, HvacRunResults& r,
    const std::function<std::vector<double>()>& buildingElectric, const std::function<void(std::size_t)>& plantDay,
    const std::vector<double>& generatorHeat, std::vector<GeneratorResults> ranBefore);

void simulateHvacYear(const HvacModel& model, const LoadsResults& loads, const WeatherYear& weather,
    const HvacDayCheck& beforeDay, HvacRunResults& r)
{
    // The systems' days, reported once each over all systems.
    const std::size_t systems = model.singleZone.size() + model.vav.size() + model.zonal.size();
    const std::size_t days = loads.spaces.empty() ? 0 : loads.spaces.front().coolingLoad.size() / 24;
    std::size_t systemIndex = 0, reported = 0;
    bool anyReported = false;
    const auto systemDay = [&](std::size_t day) {
        if (!beforeDay)
            return;
        const std::size_t share = (systemIndex * days + day) / systems;
        if (anyReported && share <= reported)
            return;
        anyReported = true;
        reported = share;
        if (beforeDay(HvacPass::systems, share))
            throw StopRequested{};
    };
    const auto plantDay = [&](std::size_t day) {
        if (beforeDay && beforeDay(HvacPass::plant, day))
            throw StopRequested{};
    };
    EnergyMeters& m = r.meters;
    // An air-side system's fans, coils and water demand.
    // Its hot-water coils ask the plant, or the water heaters for a system
    // on the domestic hot-water loop.
    const auto meterAirSide = [&](const auto& s, const std::string& name) {
        m.add(Fuel::electricity, EndUse::fans, s.fanPower);
        m.add(Fuel::electricity, EndUse::spaceCooling, s.coolingElectric);
        m.add(Fuel::electricity, EndUse::spaceHeating, s.heatingElectric);
        m.add(Fuel::naturalGas, EndUse::spaceHeating, s.fuel);
        const bool domestic = std::ranges::find(model.domesticHeatedSystems, name) != model.domesticHeatedSystems.end();
        addInto(domestic ? r.domesticCoilDemand : r.hotWaterDemand, s.hotWater);
    };
    // A gas engine's fuel while cooling (single-zone and zonal units).
    const auto meterEngine = [&](const SystemResults& s) {
        m.add(Fuel::naturalGas, EndUse::spaceCooling, s.coolingFuel);
    };
    for (const HvacSystem& s : model.singleZone) {
        meterAirSide(r.singleZone.emplace_back(simulateSystem(s, loads, weather, systemDay)), s.name);
        ++systemIndex;
        m.add(Fuel::electricity, EndUse::heatPumpSupplemental, r.singleZone.back().supplementaryElectric);
        meterEngine(r.singleZone.back());
    }
    for (const VavSystem& s : model.vav) {
        meterAirSide(r.vav.emplace_back(simulateVavSystem(s, loads, weather, systemDay)), s.name);
        ++systemIndex;
        addInto(r.chilledWaterDemand, r.vav.back().chilledWater);
        m.add(Fuel::electricity, EndUse::heatPumpSupplemental, r.vav.back().supplementaryElectric);
    }
    for (const ZonalSystem& s : model.zonal) {
        const SystemResults& z = r.zonal.emplace_back(simulateZonalSystem(s, loads, weather, systemDay));
        meterAirSide(z, s.name);
        ++systemIndex;
        m.add(Fuel::electricity, EndUse::heatPumpSupplemental, z.supplementaryElectric);
        meterEngine(z);
        m.add(Fuel::electricity, EndUse::heatRejection, z.heatRejectionElectric);
        m.add(Fuel::electricity, EndUse::pumps, z.pumpElectric);
        addInto(r.chilledWaterDemand, z.chilledWater);
    }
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
    const bool heatsPlant = std::ranges::any_of(
        model.generators, [](const ElecGenerator& g) { return g.recoversJacket || g.recoversExhaust; });
    const EnergyMeters before = heatsPlant ? m : EnergyMeters{};
    plantOnward(model, weather, r, buildingElectric, plantDay, {}, {});
    if (!heatsPlant)
        return;
    std::vector<double> heat(kHoursPerYear, 0.0);
    for (const GeneratorResults& g : r.generators)
        addInto(heat, g.recoveredHeat);
    std::vector<GeneratorResults> ran = std::move(r.generators);
    r.generators.clear();
    r.waterHeaters.clear();
    r.refrigeration.clear();
    m = before;
    plantOnward(model, weather, r, buildingElectric, plantDay, heat, std::move(ran));
}

// The plant and what follows it: the water heaters, refrigeration and the
// generators. `generatorHeat` is the generators' recoverable heat offered to
// the hot-water side; `ranBefore`, the generators already simulated.
void plantOnward(const HvacModel& model, const WeatherYear& weather, HvacRunResults& r,
    const std::function<std::vector<double>()>& buildingElectric, const std::function<void(std::size_t)>& plantDay,
    const std::vector<double>& generatorHeat, std::vector<GeneratorResults> ranBefore)
{
    EnergyMeters& m = r.meters;
    if (model.plant.demandLimit.given() || !generatorHeat.empty()) {
        // The limit weighs the chillers against the rest of the building.
        CentralPlant limited = model.plant;
        if (model.plant.demandLimit.given())
            limited.otherElectric = buildingElectric();
        limited.generatorHeat = generatorHeat;
        r.plant = simulatePlant(limited, r.chilledWaterDemand, r.hotWaterDemand, weather, plantDay);
    } else
        r.plant = simulatePlant(model.plant, r.chilledWaterDemand, r.hotWaterDemand, weather, plantDay);
    m.add(Fuel::electricity, EndUse::spaceCooling, r.plant.chillerPower);
    m.add(Fuel::electricity, EndUse::heatRejection, r.plant.towerFanPower);
    m.add(Fuel::electricity, EndUse::pumps, r.plant.pumpPower);
    m.add(Fuel::electricity, EndUse::pumps, r.plant.boilerElectric);
    m.add(Fuel::naturalGas, EndUse::spaceHeating, r.plant.boilerFuel);
    m.add(Fuel::electricity, EndUse::spaceHeating, r.plant.boilerHeatingElectric);
    m.add(Fuel::naturalGas, EndUse::spaceCooling, r.plant.chillerFuel);
    m.add(Fuel::electricity, EndUse::spaceCooling, r.plant.chillerBoilerElectric);
    m.add(Fuel::electricity, EndUse::spaceHeating, r.plant.heatPumpPower);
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
    // The water heaters' demand: the spaces' hot water and their share of
    // the systems' coils on the domestic hot-water loop; refrigeration's
    // reclaimed heat is taken off it, in proportion to each heater's demand
    // of the hour.
    std::vector<DomesticWaterHeater> heaters = model.waterHeaters;
    for (DomesticWaterHeater& h : heaters)
        if (h.coilShare > 0 && !r.domesticCoilDemand.empty()) {
            if (h.demand.size() < r.domesticCoilDemand.size())
                h.demand.resize(r.domesticCoilDemand.size(), 0.0);
            for (std::size_t k = 0; k < r.domesticCoilDemand.size(); ++k)
                h.demand[k] += h.coilShare * r.domesticCoilDemand[k];
        }
    if (!model.refrigeration.empty()) {
        std::vector<double> dhw(kHoursPerYear, 0.0);
        for (const DomesticWaterHeater& w : heaters)
            addInto(dhw, w.demand);
        for (const RefrigerationSystem& s : model.refrigeration) {
            const RefrigerationResults& f = r.refrigeration.emplace_back(simulateRefrigeration(s, weather, dhw));
            std::vector<double> electric(f.compressorPower);
            addInto(electric, f.caseElectric);
            m.add(Fuel::electricity, EndUse::refrigeration, electric);
            m.add(Fuel::electricity, EndUse::heatRejection, f.condenserFan);
            for (std::size_t h = 0; h < dhw.size() && h < f.reclaimed.size(); ++h) {
                if (!(f.reclaimed[h] > 0) || !(dhw[h] > 0))
                    continue;
                const double left = std::max(0.0, 1.0 - f.reclaimed[h] / dhw[h]);
                for (DomesticWaterHeater& w : heaters)
                    if (h < w.demand.size())
                        w.demand[h] *= left;
                dhw[h] = std::max(0.0, dhw[h] - f.reclaimed[h]);
            }
        }
    }
    for (const DomesticWaterHeater& heater : heaters) {
        const DomesticWaterResults& w = r.waterHeaters.emplace_back(simulateWaterHeater(heater));
        m.add(Fuel::naturalGas, EndUse::domesticHotWater, w.fuel);
        m.add(Fuel::electricity, EndUse::domesticHotWater, w.electric);
        m.add(Fuel::electricity, EndUse::pumps, w.pumpElectric);
    }
    if (!model.generators.empty()) {
        // The generators' output is credited against the building's use
        // within each hour.
        // A generator that follows the load follows what the ones before it
        // left; a fuel-fired one's gas is on the fuel meter.
        const std::vector<double> use = buildingElectric();
        std::vector<double> made(use.size(), 0.0), left(use);
        for (std::size_t k = 0; k < model.generators.size(); ++k) {
            const ElecGenerator& g = model.generators[k];
            const GeneratorResults& gr = r.generators.emplace_back(
                k < ranBefore.size() ? std::move(ranBefore[k]) : simulateGenerator(g, left, weather));
            addInto(made, gr.electric);
            for (std::size_t h = 0; h < left.size() && h < gr.electric.size(); ++h)
                left[h] = std::max(0.0, left[h] - gr.electric[h]);
            m.add(Fuel::naturalGas, EndUse::miscEquipment, gr.fuel);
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
            s.coolingLoad[h] = std::max(0.0, net);
            s.heatingLoad[h] = std::max(0.0, -net);
        }
    }
    return warmed;
}

} // namespace

HvacRunResults simulateHvac(
    const HvacModel& model, const LoadsResults& loads, const WeatherYear& weather, const HvacDayCheck& beforeDay)
{
    HvacRunResults r;
    const CurveCautions cautions;
    try {
        const std::optional<LoadsResults> warmed = warmedByTanks(model, loads);
        simulateHvacYear(model, warmed ? *warmed : loads, weather, beforeDay, r);
    } catch (const StopRequested&) {
        r.stopped = true;
    }
    r.cautions = cautions.lines();
    return r;
}

} // namespace zefsim::engine
