#include "CentralPlant.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "Psychrometrics.h"

namespace zefsim::engine {
namespace {

constexpr int kCondenserPasses = 4;
constexpr double kUnmetFloor = 10.0; // W

double loopPump(const Pump& pump, double fraction)
{
    if (pump.designFlow <= 0 || fraction <= 0)
        return 0.0;
    return pumpPower(pump, std::min(1.0, fraction));
}

struct ChillerHour
{
    double delivered = 0, power = 0, heat = 0;
};

ChillerHour runChillers(const CentralPlant& plant, double load, double condenserWater)
{
    ChillerHour hour;
    double left = load;
    for (const ElectricChiller& c : plant.chillers) {
        if (left <= 0)
            break;
        const ChillerResult r = operateChiller(c, left, plant.chilledWaterSupply, condenserWater);
        hour.delivered += r.delivered;
        hour.power += r.power;
        hour.heat += r.condenserHeat;
        left -= r.delivered;
    }
    return hour;
}

} // namespace

PlantResults simulatePlant(const CentralPlant& plant, std::span<const double> coolingDemand,
    std::span<const double> heatingDemand, const WeatherYear& weather,
    const std::function<void(std::size_t day)>& beforeDay)
{
    const std::size_t hours = std::max(coolingDemand.size(), heatingDemand.size());
    if (!coolingDemand.empty() && !heatingDemand.empty() && coolingDemand.size() != heatingDemand.size())
        throw std::invalid_argument("plant: the cooling and heating demands do not cover the same hours");
    if (weather.hours.size() < hours)
        throw std::invalid_argument("plant: the weather does not cover the demand's hours");
    const auto positive = [](std::span<const double> d) {
        return std::ranges::any_of(d, [](double x) { return x > 0; });
    };
    if (plant.chillers.empty() && positive(coolingDemand))
        throw std::invalid_argument("plant: chilled water is asked for but the plant has no chiller");
    if (plant.boilers.empty() && positive(heatingDemand))
        throw std::invalid_argument("plant: hot water is asked for but the plant has no boiler");
    double coolingCapacity = 0, heatingCapacity = 0;
    for (const ElectricChiller& c : plant.chillers)
        coolingCapacity += c.referenceCapacity;
    for (const Boiler& b : plant.boilers)
        heatingCapacity += b.capacity;

    PlantResults r;
    for (auto* v : {&r.coolingDemand, &r.coolingDelivered, &r.coolingUnmet, &r.chillerPower, &r.condenserHeat,
             &r.condenserWater, &r.towerFanPower, &r.heatingDemand, &r.heatingDelivered, &r.heatingUnmet, &r.boilerFuel,
             &r.boilerElectric, &r.pumpPower})
        v->assign(hours, 0.0);

    for (std::size_t h = 0; h < hours; ++h) {
        if (beforeDay && h % 24 == 0)
            beforeDay(h / 24);
        const WeatherHour& wh = weather.hours[h];
        const double pressure = wh.pressure > 0 ? wh.pressure : psychro::kStandardPressure;
        const double cooling = h < coolingDemand.size() ? std::max(0.0, coolingDemand[h]) : 0.0;
        const double heating = h < heatingDemand.size() ? std::max(0.0, heatingDemand[h]) : 0.0;
        r.coolingDemand[h] = cooling;
        r.heatingDemand[h] = heating;

        if (cooling > 0) {
            const double w =
                psychro::humidityRatio(psychro::saturationPressure(std::min(wh.dewPoint, wh.dryBulb)), pressure);
            const double wetBulb = psychro::wetBulb(wh.dryBulb, w, pressure);
            double condenserWater = plant.tower.setpoint;
            ChillerHour c;
            TowerResult tower;
            for (int pass = 0; pass < kCondenserPasses; ++pass) {
                c = runChillers(plant, cooling, condenserWater);
                tower = operateTower(plant.tower, c.heat, wetBulb);
                condenserWater = tower.leavingWater;
            }
            c = runChillers(plant, cooling, condenserWater);
            r.coolingDelivered[h] = c.delivered;
            r.coolingUnmet[h] = cooling - c.delivered;
            r.chillerPower[h] = c.power;
            r.condenserHeat[h] = c.heat;
            r.condenserWater[h] = condenserWater;
            r.towerFanPower[h] = tower.fanPower;
            r.pumpPower[h] += loopPump(plant.chilledWaterPump, cooling / coolingCapacity) +
                loopPump(plant.condenserPump, c.delivered / coolingCapacity);
        }
        if (heating > 0) {
            double left = heating;
            for (const Boiler& b : plant.boilers) {
                if (left <= 0)
                    break;
                const BoilerResult br = operateBoiler(b, left);
                r.heatingDelivered[h] += br.delivered;
                r.boilerFuel[h] += br.fuel;
                r.boilerElectric[h] += br.electric;
                left -= br.delivered;
            }
            r.heatingUnmet[h] = heating - r.heatingDelivered[h];
            r.pumpPower[h] += loopPump(plant.hotWaterPump, heating / heatingCapacity);
        }
        if (r.coolingUnmet[h] > std::max(kUnmetFloor, 1e-3 * cooling) ||
            r.heatingUnmet[h] > std::max(kUnmetFloor, 1e-3 * heating))
            ++r.unmetHours;
        r.annualCooling += r.coolingDelivered[h];
        r.annualHeating += r.heatingDelivered[h];
        r.annualChillerPower += r.chillerPower[h];
        r.annualTowerFan += r.towerFanPower[h];
        r.annualBoilerFuel += r.boilerFuel[h];
        r.annualBoilerElectric += r.boilerElectric[h];
        r.annualPumps += r.pumpPower[h];
    }
    return r;
}

} // namespace zefsim::engine
