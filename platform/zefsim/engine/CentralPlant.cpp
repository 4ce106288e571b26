#include "CentralPlant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "PhysicalConstants.h"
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
    double recoverableCondenser = 0, recoverableEngine = 0; // W the recovering chillers can give
    std::vector<char> chilled; // per chiller: it chilled this hour
};

// `recoveryWater`: the condenser water of a chiller recovering its condenser
// heat while heat is asked (below the tower's water it takes the tower's).
ChillerHour runChillers(
    const CentralPlant& plant, double load, double supply, double condenserWater, double recoveryWater, bool heatAsked)
{
    ChillerHour hour;
    hour.chilled.assign(plant.chillers.size(), 0);
    double left = load;
    for (std::size_t k = 0; k < plant.chillers.size(); ++k) {
        const Chiller& c = plant.chillers[k];
        if (left <= 0)
            break;
        if (!c.chills)
            continue;
        const bool recovering = heatAsked && c.recovery == HeatRecovery::condenser;
        const ChillerResult r =
            operateChiller(c, left, supply, recovering ? std::max(condenserWater, recoveryWater) : condenserWater);
        hour.delivered += r.delivered;
        hour.power += r.power;
        hour.heat += r.condenserHeat;
        hour.absorberHeat += r.heatInput;
        hour.fuel += r.fuel;
        if (r.heatInput > 0)
            hour.absorberCooling += r.delivered;
        if (heatAsked)
            (c.recovery == HeatRecovery::engine ? hour.recoverableEngine : hour.recoverableCondenser) +=
                recoverableHeat(c.recovery, r);
        hour.chilled[k] = r.delivered > 0;
        left -= r.delivered;
    }
    return hour;
}

// The cooling of an hour: the economiser's share, the chillers' and the towers'.
struct CoolingHour
{
    ChillerHour chillers;
    double economiser = 0, condenserWater = 0, towerFan = 0;
    double recoveredCondenser = 0, recoveredEngine = 0; // W of the heat asked met by recovery
};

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
    const bool heatPumps = std::ranges::any_of(plant.chillers, [](const Chiller& c) { return c.heatPump; });
    const bool chillers = std::ranges::any_of(plant.chillers, [](const Chiller& c) { return c.chills; });
    if (!chillers && !plant.economiser.present() && positive(coolingDemand))
        throw std::invalid_argument("plant: chilled water is asked for but the plant has no chiller");
    if (plant.boilers.empty() && !heatPumps && positive(heatingDemand))
        throw std::invalid_argument("plant: hot water is asked for but the plant has no boiler");
    double coolingCapacity = 0, heatingCapacity = 0;
    for (const Chiller& c : plant.chillers) {
        coolingCapacity += c.chills ? c.referenceCapacity : 0.0;
        if (c.heatPump && c.referenceCop > 0)
            heatingCapacity += c.referenceCapacity * (1.0 + 1.0 / c.referenceCop);
    }
    if (!chillers)
        coolingCapacity = plant.economiser.capacity;
    for (const Boiler& b : plant.boilers)
        heatingCapacity += b.capacity;

    PlantResults r;
    for (auto* v : {&r.coolingDemand, &r.coolingDelivered, &r.coolingUnmet, &r.chillerPower, &r.condenserHeat,
             &r.condenserWater, &r.towerFanPower, &r.heatingDemand, &r.heatingDelivered, &r.heatingUnmet, &r.boilerFuel,
             &r.boilerElectric, &r.pumpPower, &r.boilerHeatingElectric, &r.absorberHeat, &r.chillerFuel,
             &r.chillerBoilerElectric, &r.recoveredHeat, &r.heatPumpHeating, &r.heatPumpPower, &r.economiserCooling,
             &r.loopGain, &r.loopLoss, &r.groundHeat})
        v->assign(hours, 0.0);

    // While economising the towers aim for colder water.
    CoolingTower economiserTower = plant.tower;
    std::vector<CoolingTower> economiserMore = plant.moreTowers;
    const double economiserTarget = economiserTowerTarget(plant.economiser, plant.chilledWaterSupply);
    economiserTower.setpoint = economiserTarget;
    economiserTower.minimumLeaving = kEconomiserFreezeGuard;
    for (CoolingTower& t : economiserMore) {
        t.setpoint = economiserTarget;
        t.minimumLeaving = kEconomiserFreezeGuard;
    }
    const auto loopRate = [](const Pump& p) {
        return p.designFlow > 0 ? p.designFlow * constants::kWaterDensity * constants::kWaterSpecificHeat : 0.0;
    };
    const double chilledGain = plant.chilledWaterLossDeltaT * loopRate(plant.chilledWaterPump);
    const double hotLoss = plant.hotWaterLossDeltaT * loopRate(plant.hotWaterPump);

    std::optional<GroundLoopField> ground;
    if (plant.groundLoop.present()) {
        if (plant.economiser.present())
            throw std::invalid_argument("plant: a water economiser on a ground loop's water is not simulated");
        ground.emplace(plant.groundLoop);
    }

    for (std::size_t h = 0; h < hours; ++h) {
        if (beforeDay && h % 24 == 0)
            beforeDay(h / 24);
        const WeatherHour& wh = weather.hours[h];
        const double pressure = wh.pressure > 0 ? wh.pressure : psychro::kStandardPressure;
        const double coils = h < coolingDemand.size() ? std::max(0.0, coolingDemand[h]) : 0.0;
        const double heatingCoils = h < heatingDemand.size() ? std::max(0.0, heatingDemand[h]) : 0.0;
        r.loopGain[h] = coils > 0 ? chilledGain : 0.0;
        r.loopLoss[h] = heatingCoils > 0 ? hotLoss : 0.0;
        const double cooling = coils + r.loopGain[h];
        const double heating = heatingCoils + r.loopLoss[h];
        r.coolingDemand[h] = cooling;
        r.heatingDemand[h] = heating;
        const bool heatAsked = heating > 0;
        const double supply = plant.chilledWaterReset.control == SupplyControl::fixed
            ? plant.chilledWaterSupply
            : loopSupplyTemperature(plant.chilledWaterReset, wh.dryBulb, cooling / coolingCapacity);
        const double recoveryWater = heatAsked
            ? loopSupplyTemperature(plant.heatRecoveryReset, wh.dryBulb, heating / heatingCapacity) -
                plant.heatRecoveryDeltaT
            : 0.0;

        CoolingHour c;
        if (cooling > 0) {
            const double w =
                psychro::humidityRatio(psychro::saturationPressure(std::min(wh.dewPoint, wh.dryBulb)), pressure);
            const double wetBulb = psychro::wetBulb(wh.dryBulb, w, pressure);
            // The towers' water and the cooling solved together by a few passes.
            const auto solve = [&](bool economising) {
                const CoolingTower& first = economising ? economiserTower : plant.tower;
                const std::span<const CoolingTower> more =
                    economising ? std::span<const CoolingTower>(economiserMore) : plant.moreTowers;
                CoolingHour out;
                double condenserWater = ground ? ground->leavingWater(cooling) : first.setpoint;
                TowersResult towers;
                for (int pass = 0; pass <= kCondenserPasses; ++pass) {
                    out.economiser =
                        economising ? operateEconomiser(plant.economiser, cooling, supply, condenserWater) : 0.0;
                    const double chillerWater =
                        economising ? std::max(condenserWater, plant.tower.minimumLeaving) : condenserWater;
                    out.chillers =
                        runChillers(plant, cooling - out.economiser, supply, chillerWater, recoveryWater, heatAsked);
                    out.recoveredCondenser = std::min(heating, out.chillers.recoverableCondenser);
                    out.recoveredEngine = std::min(heating - out.recoveredCondenser, out.chillers.recoverableEngine);
                    if (pass == kCondenserPasses)
                        break;
                    const double rejected = out.economiser + out.chillers.heat - out.recoveredCondenser;
                    if (ground) {
                        condenserWater = ground->leavingWater(rejected);
                        continue;
                    }
                    towers = operateTowers(first, more, rejected, wetBulb, wh.dryBulb);
                    condenserWater = towers.leavingWater;
                }
                out.condenserWater =
                    economising ? std::max(condenserWater, plant.tower.minimumLeaving) : condenserWater;
                out.towerFan = towers.fanPower;
                return out;
            };
            if (plant.economiser.present())
                c = solve(true);
            if (!(c.economiser > 0))
                c = solve(false);
            r.coolingDelivered[h] = c.economiser + c.chillers.delivered;
            r.economiserCooling[h] = c.economiser;
            r.chillerPower[h] = c.chillers.power;
            r.chillerFuel[h] = c.chillers.fuel;
            r.condenserHeat[h] = c.chillers.heat;
            r.condenserWater[h] = c.condenserWater;
            r.towerFanPower[h] = c.towerFan;
            const double coolingFraction = cooling / coolingCapacity;
            r.pumpPower[h] += loopPump(plant.chilledWaterPump, coolingFraction) +
                loopPump(plant.chilledWaterSecondaryPump, coolingFraction) +
                loopPump(plant.condenserPump, r.coolingDelivered[h] / coolingCapacity);
            r.absorberHeat[h] = c.chillers.absorberHeat;
        }
        // The hot-water side: recovered heat, then heat-pump chillers that
        // did not chill, then the boilers (the absorbers first).
        const double recovered = c.recoveredCondenser + c.recoveredEngine;
        r.recoveredHeat[h] = recovered;
        double rest = heating - recovered;
        for (std::size_t k = 0; k < plant.chillers.size() && rest > 0; ++k) {
            const Chiller& ch = plant.chillers[k];
            if (!ch.heatPump || (!c.chillers.chilled.empty() && c.chillers.chilled[k]))
                continue;
            const HeatPumpHeating hp = operateHeatPumpHeating(ch, rest);
            r.heatPumpHeating[h] += hp.delivered;
            r.heatPumpPower[h] += hp.power;
            rest -= hp.delivered;
        }
        if (ground) {
            // The field takes the heat rejected and gives what the heat pumps draw.
            r.groundHeat[h] =
                c.economiser + c.chillers.heat - c.recoveredCondenser - (r.heatPumpHeating[h] - r.heatPumpPower[h]);
            ground->endHour(r.groundHeat[h]);
        }
        r.heatingDelivered[h] = recovered + r.heatPumpHeating[h];
        if (recovered > 0)
            r.pumpPower[h] += loopPump(plant.heatRecoveryPump, recovered / heatingCapacity);
        const double absorbers = r.absorberHeat[h];
        if (rest > 0 || absorbers > 0) {
            if (plant.boilers.empty() && absorbers > 0)
                throw std::invalid_argument("plant: an absorption chiller asks for heat but the plant has no boiler");
            const double asked = rest + absorbers;
            double left = asked, delivered = 0, fuel = 0, heatingElectric = 0;
            for (const Boiler& b : plant.boilers) {
                if (left <= 0)
                    break;
                const BoilerResult br = operateBoiler(b, left);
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
            r.heatingDelivered[h] += delivered - toAbsorbers;
            r.boilerFuel[h] = fuel * (1.0 - share);
            r.chillerFuel[h] += fuel * share;
            r.boilerHeatingElectric[h] = heatingElectric * (1.0 - share);
            r.chillerBoilerElectric[h] = heatingElectric * share;
            if (absorbers > toAbsorbers) {
                // Heat short: the absorbers cool in proportion to the heat they got.
                const double lost = c.chillers.absorberCooling * (1.0 - toAbsorbers / absorbers);
                r.coolingDelivered[h] -= lost;
            }
        }
        if (heating > 0 || absorbers > 0) {
            const double fraction = (heating + absorbers) / heatingCapacity;
            r.pumpPower[h] += loopPump(plant.hotWaterPump, fraction) + loopPump(plant.hotWaterSecondaryPump, fraction);
        }
        r.heatingUnmet[h] = heating - r.heatingDelivered[h];
        r.coolingUnmet[h] = cooling - r.coolingDelivered[h];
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
        r.annualChillerFuel += r.chillerFuel[h];
        r.annualBoilerHeatingElectric += r.boilerHeatingElectric[h];
        r.annualChillerBoilerElectric += r.chillerBoilerElectric[h];
    }
    return r;
}

} // namespace zefsim::engine
