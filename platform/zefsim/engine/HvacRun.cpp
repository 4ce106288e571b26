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

} // namespace

HvacRunResults simulateHvac(const HvacModel& model, const LoadsResults& loads, const WeatherYear& weather)
{
    HvacRunResults r;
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
        meterAirSide(r.singleZone.emplace_back(simulateSystem(s, loads, weather)));
        m.add(Fuel::electricity, EndUse::heatPumpSupplemental, r.singleZone.back().supplementaryElectric);
    }
    for (const VavSystem& s : model.vav) {
        meterAirSide(r.vav.emplace_back(simulateVavSystem(s, loads, weather)));
        addInto(r.chilledWaterDemand, r.vav.back().chilledWater);
    }
    r.plant = simulatePlant(model.plant, r.chilledWaterDemand, r.hotWaterDemand, weather);
    m.add(Fuel::electricity, EndUse::spaceCooling, r.plant.chillerPower);
    m.add(Fuel::electricity, EndUse::heatRejection, r.plant.towerFanPower);
    m.add(Fuel::electricity, EndUse::pumps, r.plant.pumpPower);
    m.add(Fuel::electricity, EndUse::pumps, r.plant.boilerElectric);
    m.add(Fuel::naturalGas, EndUse::spaceHeating, r.plant.boilerFuel);
    for (const DomesticWaterHeater& heater : model.waterHeaters) {
        const DomesticWaterResults& w = r.waterHeaters.emplace_back(simulateWaterHeater(heater));
        m.add(Fuel::naturalGas, EndUse::domesticHotWater, w.fuel);
        m.add(Fuel::electricity, EndUse::domesticHotWater, w.electric);
    }
    return r;
}

} // namespace zefsim::engine
