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
    for (const HvacSystem& s : model.singleZone) {
        SystemResults& sr = r.singleZone.emplace_back(simulateSystem(s, loads, weather));
        m.add(Fuel::electricity, EndUse::fans, sr.fanPower);
        m.add(Fuel::electricity, EndUse::spaceCooling, sr.coolingElectric);
        m.add(Fuel::electricity, EndUse::spaceHeating, sr.heatingElectric);
        m.add(Fuel::naturalGas, EndUse::spaceHeating, sr.fuel);
        addInto(r.hotWaterDemand, sr.hotWater);
    }
    for (const VavSystem& s : model.vav) {
        VavResults& vr = r.vav.emplace_back(simulateVavSystem(s, loads, weather));
        m.add(Fuel::electricity, EndUse::fans, vr.fanPower);
        m.add(Fuel::electricity, EndUse::spaceCooling, vr.coolingElectric);
        m.add(Fuel::electricity, EndUse::spaceHeating, vr.heatingElectric);
        m.add(Fuel::naturalGas, EndUse::spaceHeating, vr.fuel);
        addInto(r.chilledWaterDemand, vr.chilledWater);
        addInto(r.hotWaterDemand, vr.hotWater);
    }
    r.plant = simulatePlant(model.plant, r.chilledWaterDemand, r.hotWaterDemand, weather);
    m.add(Fuel::electricity, EndUse::spaceCooling, r.plant.chillerPower);
    m.add(Fuel::electricity, EndUse::heatRejection, r.plant.towerFanPower);
    m.add(Fuel::electricity, EndUse::pumps, r.plant.pumpPower);
    m.add(Fuel::electricity, EndUse::pumps, r.plant.boilerElectric);
    m.add(Fuel::naturalGas, EndUse::spaceHeating, r.plant.boilerFuel);
    return r;
}

} // namespace zefsim::engine
