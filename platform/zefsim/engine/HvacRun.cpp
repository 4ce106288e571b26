#include "HvacRun.h"

#include <algorithm>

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
    const auto meterAirSide = [&](const auto& s) {
        m.add(Fuel::electricity, EndUse::fans, s.fanPower);
        m.add(Fuel::electricity, EndUse::spaceCooling, s.coolingElectric);
        m.add(Fuel::electricity, EndUse::spaceHeating, s.heatingElectric);
        m.add(Fuel::naturalGas, EndUse::spaceHeating, s.fuel);
        addInto(r.hotWaterDemand, s.hotWater);
    };
    for (const HvacSystem& s : model.singleZone) {
        meterAirSide(r.singleZone.emplace_back(simulateSystem(s, loads, weather, systemDay)));
        ++systemIndex;
        m.add(Fuel::electricity, EndUse::heatPumpSupplemental, r.singleZone.back().supplementaryElectric);
    }
    for (const VavSystem& s : model.vav) {
        meterAirSide(r.vav.emplace_back(simulateVavSystem(s, loads, weather, systemDay)));
        ++systemIndex;
        addInto(r.chilledWaterDemand, r.vav.back().chilledWater);
        m.add(Fuel::electricity, EndUse::heatPumpSupplemental, r.vav.back().supplementaryElectric);
    }
    for (const ZonalSystem& s : model.zonal) {
        const SystemResults& z = r.zonal.emplace_back(simulateZonalSystem(s, loads, weather, systemDay));
        meterAirSide(z);
        ++systemIndex;
        m.add(Fuel::electricity, EndUse::heatPumpSupplemental, z.supplementaryElectric);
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
    if (model.plant.demandLimit.given()) {
        // The limit weighs the chillers against the rest of the building.
        CentralPlant limited = model.plant;
        limited.otherElectric = buildingElectric();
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
    // Refrigeration: its reclaimed heat is taken off the water heaters'
    // demand, in proportion to each heater's demand of the hour.
    std::vector<DomesticWaterHeater> heaters;
    if (!model.refrigeration.empty()) {
        heaters = model.waterHeaters;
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
    for (const DomesticWaterHeater& heater : model.refrigeration.empty() ? model.waterHeaters : heaters) {
        const DomesticWaterResults& w = r.waterHeaters.emplace_back(simulateWaterHeater(heater));
        m.add(Fuel::naturalGas, EndUse::domesticHotWater, w.fuel);
        m.add(Fuel::electricity, EndUse::domesticHotWater, w.electric);
    }
    if (!model.generators.empty()) {
        // The generators' output is credited against the building's use.
        const std::vector<double> use = buildingElectric();
        std::vector<double> made(use.size(), 0.0);
        for (const ElecGenerator& g : model.generators)
            addInto(made, r.generators.emplace_back(simulateGenerator(g, use, weather)).electric);
        r.netElectric = creditGeneration(use, made);
    }
}

} // namespace

HvacRunResults simulateHvac(
    const HvacModel& model, const LoadsResults& loads, const WeatherYear& weather, const HvacDayCheck& beforeDay)
{
    HvacRunResults r;
    const CurveCautions cautions;
    try {
        simulateHvacYear(model, loads, weather, beforeDay, r);
    } catch (const StopRequested&) {
        r.stopped = true;
    }
    r.cautions = cautions.lines();
    return r;
}

} // namespace zefsim::engine
