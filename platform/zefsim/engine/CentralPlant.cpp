#include "CentralPlant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
    double delivered = 0, power = 0, heat = 0, absorberHeat = 0, absorberCooling = 0, fuel = 0;
};

// `each`, when given, receives each chiller's own result of the hour.
ChillerHour runChillers(
    const CentralPlant& plant, double load, double condenserWater, std::vector<ChillerResult>* each = nullptr)
{
    ChillerHour hour;
    double left = load;
    if (each)
        each->assign(plant.chillers.size(), ChillerResult{});
    for (std::size_t k = 0; k < plant.chillers.size(); ++k) {
        const Chiller& c = plant.chillers[k];
        if (left <= 0)
            break;
        const ChillerResult r = operateChiller(c, left, plant.chilledWaterSupply, condenserWater);
        if (each)
            (*each)[k] = r;
        hour.delivered += r.delivered;
        hour.power += r.power;
        hour.heat += r.condenserHeat;
        hour.absorberHeat += r.heatInput;
        hour.fuel += r.fuel;
        if (r.heatInput > 0)
            hour.absorberCooling += r.delivered;
        left -= r.delivered;
    }
    return hour;
}

} // namespace

std::string plantUnmetLine(const PlantResults& results)
{
    const double cooling = std::accumulate(results.coolingUnmet.begin(), results.coolingUnmet.end(), 0.0);
    const double heating = std::accumulate(results.heatingUnmet.begin(), results.heatingUnmet.end(), 0.0);
    char line[160];
    std::snprintf(line, sizeof line,
        "PLANT: %d HOURS WITH A LOAD NOT MET; UNMET CHILLED WATER %.0f KWH, UNMET HOT WATER %.0f KWH",
        results.unmetHours, cooling / 1000.0, heating / 1000.0);
    return line;
}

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
    for (const Chiller& c : plant.chillers)
        coolingCapacity += c.referenceCapacity;
    for (const Boiler& b : plant.boilers)
        heatingCapacity += b.capacity;

    PlantResults r;
    for (auto* v :
        {&r.coolingDemand, &r.coolingDelivered, &r.coolingUnmet, &r.chillerPower, &r.condenserHeat, &r.condenserWater,
            &r.towerFanPower, &r.heatingDemand, &r.heatingDelivered, &r.heatingUnmet, &r.boilerFuel, &r.boilerElectric,
            &r.pumpPower, &r.boilerHeatingElectric, &r.absorberHeat, &r.chillerFuel, &r.chillerBoilerElectric})
        v->assign(hours, 0.0);
    r.chillers.assign(plant.chillers.size(), MachineTotals{});
    r.boilers.assign(plant.boilers.size(), MachineTotals{});
    std::vector<ChillerResult> eachChiller;
    std::vector<BoilerResult> eachBoiler;
    const auto tally = [](MachineTotals& t, double delivered, double electric, double fuel, bool full) {
        t.delivered += delivered;
        t.electric += electric;
        t.fuel += fuel;
        t.peak = std::max(t.peak, delivered);
        t.hoursAtCapacity += full ? 1 : 0;
    };

    for (std::size_t h = 0; h < hours; ++h) {
        if (beforeDay && h % 24 == 0)
            beforeDay(h / 24);
        const WeatherHour& wh = weather.hours[h];
        const double pressure = wh.pressure > 0 ? wh.pressure : psychro::kStandardPressure;
        const double cooling = h < coolingDemand.size() ? std::max(0.0, coolingDemand[h]) : 0.0;
        const double heating = h < heatingDemand.size() ? std::max(0.0, heatingDemand[h]) : 0.0;
        r.coolingDemand[h] = cooling;
        r.heatingDemand[h] = heating;

        ChillerHour c;
        if (cooling > 0) {
            const double w =
                psychro::humidityRatio(psychro::saturationPressure(std::min(wh.dewPoint, wh.dryBulb)), pressure);
            const double wetBulb = psychro::wetBulb(wh.dryBulb, w, pressure);
            double condenserWater = plant.tower.setpoint;
            TowerResult tower;
            for (int pass = 0; pass < kCondenserPasses; ++pass) {
                c = runChillers(plant, cooling, condenserWater);
                tower = operateTower(plant.tower, c.heat, wetBulb, wh.dryBulb);
                condenserWater = tower.leavingWater;
            }
            c = runChillers(plant, cooling, condenserWater, &eachChiller);
            r.coolingDelivered[h] = c.delivered;
            r.chillerPower[h] = c.power;
            r.chillerFuel[h] = c.fuel;
            r.condenserHeat[h] = c.heat;
            r.condenserWater[h] = condenserWater;
            r.towerFanPower[h] = tower.fanPower;
            r.pumpPower[h] += loopPump(plant.chilledWaterPump, cooling / coolingCapacity) +
                loopPump(plant.condenserPump, c.delivered / coolingCapacity);
            r.absorberHeat[h] = c.absorberHeat;
        }
        const double absorbers = r.absorberHeat[h];
        if (heating > 0 || absorbers > 0) {
            if (plant.boilers.empty())
                throw std::invalid_argument("plant: an absorption chiller asks for heat but the plant has no boiler");
            const double asked = heating + absorbers;
            double left = asked, delivered = 0, fuel = 0, heatingElectric = 0;
            eachBoiler.assign(plant.boilers.size(), BoilerResult{});
            for (std::size_t k = 0; k < plant.boilers.size(); ++k) {
                const Boiler& b = plant.boilers[k];
                if (left <= 0)
                    break;
                const BoilerResult br = operateBoiler(b, left);
                eachBoiler[k] = br;
                delivered += br.delivered;
                fuel += br.fuel;
                heatingElectric += br.heatingElectric;
                r.boilerElectric[h] += br.electric;
                left -= br.delivered;
            }
            // The absorbers are served first; the input goes with the heat.
            const double toAbsorbers = std::min(absorbers, delivered);
            const double share = delivered > 0 ? toAbsorbers / delivered : 0.0;
            r.absorberHeat[h] = toAbsorbers;
            r.heatingDelivered[h] = delivered - toAbsorbers;
            r.heatingUnmet[h] = heating - r.heatingDelivered[h];
            r.boilerFuel[h] = fuel * (1.0 - share);
            r.chillerFuel[h] += fuel * share;
            r.boilerHeatingElectric[h] = heatingElectric * (1.0 - share);
            r.chillerBoilerElectric[h] = heatingElectric * share;
            if (absorbers > toAbsorbers) {
                // Heat short: the absorbers cool in proportion to the heat they got.
                const double lost = c.absorberCooling * (1.0 - toAbsorbers / absorbers);
                r.coolingDelivered[h] -= lost;
                for (ChillerResult& each : eachChiller)
                    if (each.heatInput > 0) {
                        each.delivered *= toAbsorbers / absorbers;
                        each.heatInput *= toAbsorbers / absorbers;
                    }
            }
            for (std::size_t k = 0; k < plant.boilers.size(); ++k) {
                const BoilerResult& br = eachBoiler[k];
                tally(r.boilers[k], br.delivered, br.electric + br.heatingElectric, br.fuel, br.unmet > kUnmetFloor);
            }
            r.pumpPower[h] += loopPump(plant.hotWaterPump, asked / heatingCapacity);
        }
        if (cooling > 0)
            for (std::size_t k = 0; k < plant.chillers.size(); ++k) {
                const ChillerResult& each = eachChiller[k];
                tally(r.chillers[k], each.delivered, each.power, each.fuel + each.heatInput, each.unmet > kUnmetFloor);
            }
        r.coolingUnmet[h] = cooling - r.coolingDelivered[h];
        const bool coolingShort = r.coolingUnmet[h] > std::max(kUnmetFloor, 1e-3 * cooling);
        const bool heatingShort = r.heatingUnmet[h] > std::max(kUnmetFloor, 1e-3 * heating);
        r.coolingUnmetHours += coolingShort ? 1 : 0;
        r.heatingUnmetHours += heatingShort ? 1 : 0;
        if (coolingShort || heatingShort)
            ++r.unmetHours;
        r.annualCooling += r.coolingDelivered[h];
        r.annualHeating += r.heatingDelivered[h];
        r.annualChillerPower += r.chillerPower[h];
        r.annualTowerFan += r.towerFanPower[h];
        r.annualBoilerFuel += r.boilerFuel[h];
        r.annualBoilerElectric += r.boilerElectric[h];
        r.annualPumps += r.pumpPower[h];
        r.annualChillerFuel += r.chillerFuel[h];
        r.annualBoilerHeatingElectric += r.boilerHeatingElectric[h];
        r.annualChillerBoilerElectric += r.chillerBoilerElectric[h];
    }
    return r;
}

} // namespace zefsim::engine
