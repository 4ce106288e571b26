#include "CentralPlant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <stdexcept>

#include "PlantControl.h"
#include "Psychrometrics.h"
#include "Storage.h"

namespace zefsim::engine {
namespace {

constexpr int kCondenserPasses = 4;
constexpr double kUnmetFloor = 10.0; // W
constexpr double kSecondsPerHour = 3600.0;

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

void addChiller(ChillerHour& hour, const ChillerResult& r)
{
    hour.delivered += r.delivered;
    hour.power += r.power;
    hour.heat += r.condenserHeat;
    hour.absorberHeat += r.heatInput;
    hour.fuel += r.fuel;
    if (r.heatInput > 0)
        hour.absorberCooling += r.delivered;
}

// The chillers the control chooses for the load, in order; `used` gets each
// one's fraction of its capacity taken.
// `each`, when given, receives each chiller's own result of the hour.
ChillerHour runChillers(const CentralPlant& plant, double load, double condenserWater, std::vector<double>& used,
    std::size_t h, std::vector<ChillerResult>* each = nullptr)
{
    ChillerHour hour;
    std::ranges::fill(used, 0.0);
    double left = load;
    if (each)
        each->assign(plant.chillers.size(), ChillerResult{});
    for (std::size_t i : machinesForLoad(plant.chillerControl, load, plant.chillers.size(), h)) {
        if (left <= 0)
            break;
        const ChillerResult r = operateChiller(plant.chillers[i], left, plant.chilledWaterSupply, condenserWater);
        if (each)
            (*each)[i] = r;
        addChiller(hour, r);
        used[i] = r.capacity > 0 ? std::min(1.0, r.delivered / r.capacity) : 1.0;
        left -= r.delivered;
    }
    return hour;
}

// The chillers' spare capacity making the stores' cold at `leaving`: each
// spends the part of its hour the load left it at its capacity at that
// leaving water.
ChillerHour chargeChillers(
    const CentralPlant& plant, double ask, double leaving, double condenserWater, const std::vector<double>& used)
{
    ChillerHour hour;
    double left = ask;
    for (std::size_t i = 0; i < plant.chillers.size() && left > 0; ++i) {
        const double spare = 1.0 - used[i];
        if (spare <= 1e-9)
            continue;
        const Chiller& c = plant.chillers[i];
        const double capacity = operateChiller(c, 0.0, leaving, condenserWater).capacity;
        const ChillerResult r = operateChiller(c, std::min(left, spare * capacity), leaving, condenserWater);
        addChiller(hour, r);
        left -= r.delivered;
    }
    return hour;
}

// One hour of the chilled-water loop at a condenser water temperature:
// what the stores give and take and what the chillers do. `stored` is each
// store's content after its loss.
struct CoolingHour
{
    ChillerHour chillers; // for the load and the charge together
    double toLoad = 0; // the chillers' cooling to the load
    double shed = 0;
    std::vector<double> discharged, charged; // W per store
    std::vector<ChillerResult> each; // each chiller's result for the load
};

CoolingHour coolingHour(const CentralPlant& plant, double load, double condenserWater, std::size_t h,
    const std::vector<double>& stored, double otherElectric)
{
    const std::size_t n = plant.stores.size();
    CoolingHour c;
    c.discharged.assign(n, 0.0);
    c.charged.assign(n, 0.0);
    std::vector<double> available(n, 0.0);
    for (std::size_t k = 0; k < n; ++k)
        if (plant.stores[k].cold() && plant.stores[k].dischargeAt(h))
            available[k] = dischargeAvailable(plant.stores[k], stored[k]);
    const auto discharge = [&](double want, bool firstOnly) {
        double given = 0;
        for (std::size_t k = 0; k < n && want > given; ++k) {
            if (firstOnly && plant.stores[k].priority != StoragePriority::storageFirst)
                continue;
            const double d = std::min(want - given, available[k] - c.discharged[k]);
            if (d > 0) {
                c.discharged[k] += d;
                given += d;
            }
        }
        return given;
    };
    double left = load - discharge(load, true);
    std::vector<double> used(plant.chillers.size(), 0.0);
    c.chillers = runChillers(plant, left, condenserWater, used, h, &c.each);
    discharge(left - c.chillers.delivered, false);
    const bool limiting = plant.demandLimit.given() && plant.demandLimit.activeAt(h);
    if (limiting && c.chillers.power > 0) {
        // Over the limit: the chillers give up the cooling whose power is
        // the excess, at this hour's power per unit of cooling; the stores
        // take what they can of it and the rest is shed.
        const double excess = otherElectric + c.chillers.power - plant.demandLimit.maxDemand;
        if (excess > 0) {
            const double cut = std::min(c.chillers.delivered, excess * c.chillers.delivered / c.chillers.power);
            const double fromStores = discharge(cut, false);
            left = c.chillers.delivered - cut;
            c.chillers = runChillers(plant, left, condenserWater, used, h, &c.each);
            c.shed = cut - fromStores;
        }
    }
    c.toLoad = c.chillers.delivered;
    for (std::size_t k = 0; k < n; ++k) {
        const ThermalStorage& s = plant.stores[k];
        if (!s.cold() || !s.chargeAt(h) || c.discharged[k] > 0)
            continue;
        double ask = chargeRoom(s, stored[k] - c.discharged[k] * 3600.0);
        if (ask <= 0)
            continue;
        ChillerHour charge = chargeChillers(plant, ask, s.chargeTemperature(), condenserWater, used);
        if (limiting && charge.power > 0) {
            // Charging only within the limit.
            const double headroom = std::max(0.0, plant.demandLimit.maxDemand - otherElectric - c.chillers.power);
            if (charge.power > headroom)
                charge =
                    chargeChillers(plant, ask * headroom / charge.power, s.chargeTemperature(), condenserWater, used);
        }
        c.charged[k] = charge.delivered;
        c.chillers.delivered += charge.delivered;
        c.chillers.power += charge.power;
        c.chillers.heat += charge.heat;
        c.chillers.absorberHeat += charge.absorberHeat;
        c.chillers.fuel += charge.fuel;
        // What this store took is no longer spare for the next one.
        for (std::size_t i = 0; i < used.size(); ++i)
            used[i] = 1.0;
    }
    return c;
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
    for (const ThermalStorage& st : plant.stores) {
        if (st.kind == StorageKind::hotColdWater)
            throw std::invalid_argument(
                "THERMAL-STORAGE " + st.name + ": a HOT-COLD-WATER store is not simulated by this engine");
        if (!(st.capacity > 0) || !(st.chargeRate >= 0) || !(st.dischargeRate >= 0) || !(st.tankUA >= 0))
            throw std::invalid_argument("THERMAL-STORAGE " + st.name +
                ": its CAPACITY must be positive and its rates and TANK-UA not negative");
        if (st.cold() ? plant.chillers.empty() : plant.boilers.empty())
            throw std::invalid_argument("THERMAL-STORAGE " + st.name + ": no " + (st.cold() ? "CHILLER" : "BOILER") +
                " on its loop charges it");
    }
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
    r.chillerCooling.assign(hours, 0.0);
    r.coolingShed.assign(hours, 0.0);
    r.stores.resize(plant.stores.size());
    std::vector<double> stored(plant.stores.size(), 0.0);
    for (std::size_t k = 0; k < plant.stores.size(); ++k) {
        StorageResults& sr = r.stores[k];
        for (auto* v : {&sr.charged, &sr.discharged, &sr.loss, &sr.stored})
            v->assign(hours, 0.0);
        stored[k] = std::clamp(plant.stores[k].initialFraction, 0.0, 1.0) * plant.stores[k].capacity;
    }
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
        const double pipes = 1.0 + std::clamp(plant.pipeLossFraction, 0.0, 1.0);
        const double cooling = h < coolingDemand.size() ? pipes * std::max(0.0, coolingDemand[h]) : 0.0;
        const double heating = h < heatingDemand.size() ? pipes * std::max(0.0, heatingDemand[h]) : 0.0;
        r.coolingDemand[h] = cooling;
        r.heatingDemand[h] = heating;

        for (std::size_t k = 0; k < plant.stores.size(); ++k) {
            const double loss = storageLoss(plant.stores[k], stored[k], h);
            r.stores[k].loss[h] = loss;
            stored[k] -= loss * kSecondsPerHour;
        }
        const double other = h < plant.otherElectric.size() ? plant.otherElectric[h] : 0.0;
        const bool charging =
            std::ranges::any_of(plant.stores, [&](const ThermalStorage& st) { return st.cold() && st.chargeAt(h); });
        ChillerHour c;
        CoolingHour ch;
        if (cooling > 0 || charging) {
            const double w =
                psychro::humidityRatio(psychro::saturationPressure(std::min(wh.dewPoint, wh.dryBulb)), pressure);
            const double wetBulb = psychro::wetBulb(wh.dryBulb, w, pressure);
            double condenserWater = plant.tower.setpoint;
            TowerResult tower;
            for (int pass = 0; pass < kCondenserPasses; ++pass) {
                ch = coolingHour(plant, cooling, condenserWater, h, stored, other);
                tower = operateTower(plant.tower, ch.chillers.heat, wetBulb, wh.dryBulb);
                condenserWater = tower.leavingWater;
            }
            ch = coolingHour(plant, cooling, condenserWater, h, stored, other);
            c = ch.chillers;
            double fromStores = 0, intoStores = 0;
            for (std::size_t k = 0; k < plant.stores.size(); ++k) {
                fromStores += ch.discharged[k];
                intoStores += ch.charged[k];
                r.stores[k].discharged[h] = ch.discharged[k];
                r.stores[k].charged[h] = ch.charged[k];
                stored[k] += (ch.charged[k] - ch.discharged[k]) * kSecondsPerHour;
            }
            r.chillerCooling[h] = ch.toLoad;
            r.coolingShed[h] = ch.shed;
            r.coolingDelivered[h] = ch.toLoad + fromStores;
            eachChiller = ch.each;
            r.chillerPower[h] = c.power;
            r.chillerFuel[h] = c.fuel;
            r.condenserHeat[h] = c.heat;
            r.condenserWater[h] = condenserWater;
            r.towerFanPower[h] = tower.fanPower;
            r.pumpPower[h] += loopPump(plant.chilledWaterPump, (cooling + intoStores) / coolingCapacity) +
                loopPump(plant.condenserPump, c.delivered / coolingCapacity);
            r.absorberHeat[h] = c.absorberHeat;
        }
        const double absorbers = r.absorberHeat[h];
        // Hot stores: storage first gives before the boilers; a store that
        // gives nothing this hour may charge from the boilers' spare heat.
        const std::size_t n = plant.stores.size();
        std::vector<double> hotAvailable(n, 0.0), hotGiven(n, 0.0);
        for (std::size_t k = 0; k < n; ++k)
            if (!plant.stores[k].cold() && plant.stores[k].dischargeAt(h))
                hotAvailable[k] = dischargeAvailable(plant.stores[k], stored[k]);
        const auto giveHeat = [&](double want, bool firstOnly) {
            double given = 0;
            for (std::size_t k = 0; k < n && want > given; ++k) {
                if (firstOnly && plant.stores[k].priority != StoragePriority::storageFirst)
                    continue;
                const double d = std::min(want - given, hotAvailable[k] - hotGiven[k]);
                if (d > 0) {
                    hotGiven[k] += d;
                    given += d;
                }
            }
            return given;
        };
        double fromHotStores = giveHeat(heating, true);
        const double heatLeft = heating - fromHotStores;
        std::vector<double> hotRoom(n, 0.0);
        double chargeAsk = 0;
        for (std::size_t k = 0; k < n; ++k)
            if (!plant.stores[k].cold() && plant.stores[k].chargeAt(h) && hotGiven[k] <= 0) {
                hotRoom[k] = chargeRoom(plant.stores[k], stored[k]);
                chargeAsk += hotRoom[k];
            }
        double toHeating = 0;
        if (heatLeft > 0 || absorbers > 0 || chargeAsk > 0) {
            if (plant.boilers.empty())
                throw std::invalid_argument("plant: an absorption chiller asks for heat but the plant has no boiler");
            const double asked = heatLeft + absorbers + chargeAsk;
            double left = asked, delivered = 0, fuel = 0, heatingElectric = 0;
            eachBoiler.assign(plant.boilers.size(), BoilerResult{});
            for (std::size_t i : machinesForLoad(plant.boilerControl, asked, plant.boilers.size(), h)) {
                if (left <= 0)
                    break;
                const BoilerResult br = operateBoiler(plant.boilers[i], left);
                eachBoiler[i] = br;
                delivered += br.delivered;
                fuel += br.fuel;
                heatingElectric += br.heatingElectric;
                r.boilerElectric[h] += br.electric;
                left -= br.delivered;
            }
            // The absorbers are served first, then the coils, then the
            // stores' charge; the input goes with the heat (the charge's as
            // heating).
            const double toAbsorbers = std::min(absorbers, delivered);
            toHeating = std::min(heatLeft, delivered - toAbsorbers);
            double toCharge = delivered - toAbsorbers - toHeating;
            for (std::size_t k = 0; k < n; ++k) {
                const double q = std::min(toCharge, hotRoom[k]);
                r.stores[k].charged[h] += q;
                stored[k] += q * kSecondsPerHour;
                toCharge -= q;
            }
            const double share = delivered > 0 ? toAbsorbers / delivered : 0.0;
            r.absorberHeat[h] = toAbsorbers;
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
        fromHotStores += giveHeat(heatLeft - toHeating, false);
        for (std::size_t k = 0; k < n; ++k)
            if (!plant.stores[k].cold()) {
                r.stores[k].discharged[h] = hotGiven[k];
                stored[k] -= hotGiven[k] * kSecondsPerHour;
            }
        r.heatingDelivered[h] = toHeating + fromHotStores;
        r.heatingUnmet[h] = heating - r.heatingDelivered[h];
        for (std::size_t k = 0; k < n; ++k) {
            StorageResults& sr = r.stores[k];
            sr.stored[h] = stored[k];
            sr.annualCharged += sr.charged[h];
            sr.annualDischarged += sr.discharged[h];
            sr.annualLoss += sr.loss[h];
        }
        const bool ran = cooling > 0 || heating > 0 || absorbers > 0 ||
            std::ranges::any_of(r.stores, [&](const StorageResults& sr) { return sr.charged[h] > 0; });
        if (plant.auxiliaryPower > 0 && ran)
            r.pumpPower[h] += plant.auxiliaryPower;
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
