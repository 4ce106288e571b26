#include "CentralPlant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "PhysicalConstants.h"
#include "PlantControl.h"
#include "Psychrometrics.h"
#include "RunCalendar.h"
#include "Storage.h"

namespace zefsim::engine {
namespace {

constexpr int kCondenserPasses = 4;
constexpr double kUnmetFloor = 10.0; // W
constexpr double kTwoWayEmpty = 1e-9; // of its capacity: a two-way tank this low holds nothing
constexpr double kSecondsPerHour = 3600.0;
// The flow fraction of a loop held on without a load: its pumps at their
// least (a variable-speed pump at its minimum speed, the others at full).
constexpr double kHeldFlow = 1e-6;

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
    double recoverableOnHotWater = 0; // W of those the chillers recovering straight to the hot water can give
    std::vector<char> chilled; // per chiller: it chilled this hour (for the load or a store)
    std::vector<ChillerResult> each; // per chiller: its result for the load (not a store's charge)
    std::vector<ChillerResult> charging; // per chiller: its cooling of the stores' charge, summed
};

// What is fixed through an hour's condenser-water passes.
struct HourState
{
    std::size_t hour = 0;
    double load = 0; // W of chilled water asked (coils and pipes)
    double heating = 0; // W of hot water asked (coils and pipes)
    double hotCharge = 0; // W the hot stores charging (and not discharging) this hour can take
    double supply = 0; // C, the chilled water's supply this hour
    double recoveryWater = 0; // C, a recovering chiller's condenser water while heat is asked
    double hotRecoveryWater = 0; // C, the same for one recovering straight to the hot-water loop
    double otherElectric = 0; // W, the rest of the building against the demand limit
    bool recoveryOn = true; // the heat-recovery water runs this hour
    const std::vector<double>* stored = nullptr; // J per store after its loss
    bool heatAsked() const { return heating > 0 || hotCharge > 0; }
};

// The condenser water a chiller runs at: one recovering its condenser heat
// while heat is asked runs at the recovery water (below the tower's water it
// takes the tower's).
double chillerCondenser(const Chiller& c, double condenserWater, const HourState& s)
{
    return s.heatAsked() && (s.recoveryOn || c.recoversToHotWater) && c.recovery == HeatRecovery::condenser
        ? std::max(condenserWater, c.recoversToHotWater ? s.hotRecoveryWater : s.recoveryWater)
        : condenserWater;
}

void addChiller(ChillerHour& hour, std::size_t i, const Chiller& c, const ChillerResult& r, const HourState& s)
{
    hour.delivered += r.delivered;
    hour.power += r.power;
    hour.heat += r.condenserHeat;
    hour.absorberHeat += r.heatInput;
    hour.fuel += r.fuel;
    if (r.heatInput > 0)
        hour.absorberCooling += r.delivered;
    if (s.heatAsked() && (s.recoveryOn || c.recoversToHotWater)) {
        const double recoverable = recoverableHeat(c.recovery, r);
        (c.recovery == HeatRecovery::engine ? hour.recoverableEngine : hour.recoverableCondenser) += recoverable;
        if (c.recoversToHotWater)
            hour.recoverableOnHotWater += recoverable;
    }
    if (r.delivered > 0)
        hour.chilled[i] = 1;
}

// The chillers the control chooses for the load, in order; `used` gets each
// one's fraction of its capacity taken.
ChillerHour runChillers(const CentralPlant& plant, double load, double condenserWater, const HourState& s,
    std::vector<double>& used, const std::vector<double>* caps = nullptr)
{
    ChillerHour hour;
    hour.chilled.assign(plant.chillers.size(), 0);
    hour.each.assign(plant.chillers.size(), ChillerResult{});
    std::ranges::fill(used, 0.0);
    double left = load;
    for (std::size_t i : machinesForLoad(plant.chillerControl, load, plant.chillers.size(), s.hour)) {
        if (left <= 0)
            break;
        const Chiller& c = plant.chillers[i];
        if (!c.chills)
            continue;
        // A chiller the demand limit holds takes no more than its cap.
        const double ask = caps && i < caps->size() ? std::min(left, (*caps)[i]) : left;
        if (ask <= 0)
            continue;
        const ChillerResult r = operateChiller(c, ask, s.supply, chillerCondenser(c, condenserWater, s));
        addChiller(hour, i, c, r, s);
        hour.each[i] = r;
        used[i] = r.capacity > 0 ? std::min(1.0, r.delivered / r.capacity) : 1.0;
        left -= r.delivered;
    }
    return hour;
}

// The chillers' spare capacity making the stores' cold at `leaving`: each
// spends the part of its hour the load left it at its capacity at that
// leaving water.
ChillerHour chargeChillers(const CentralPlant& plant, double ask, double leaving, double condenserWater,
    const HourState& s, const std::vector<double>& used)
{
    ChillerHour hour;
    hour.chilled.assign(plant.chillers.size(), 0);
    hour.charging.assign(plant.chillers.size(), ChillerResult{});
    double left = ask;
    for (std::size_t i = 0; i < plant.chillers.size() && left > 0; ++i) {
        const double spare = 1.0 - used[i];
        const Chiller& c = plant.chillers[i];
        // A chiller sized to nothing (its loop serves no coil) has no
        // capacity to charge with: the stores stay as they are.
        if (spare <= 1e-9 || !c.chills || c.referenceCapacity <= 0)
            continue;
        const double water = chillerCondenser(c, condenserWater, s);
        const double capacity = operateChiller(c, 0.0, leaving, water).capacity;
        const ChillerResult r = operateChiller(c, std::min(left, spare * capacity), leaving, water);
        addChiller(hour, i, c, r, s);
        hour.charging[i] = r;
        left -= r.delivered;
    }
    return hour;
}

void addCharge(ChillerHour& into, const ChillerHour& charge)
{
    into.delivered += charge.delivered;
    into.power += charge.power;
    into.heat += charge.heat;
    into.absorberHeat += charge.absorberHeat;
    into.fuel += charge.fuel;
    into.recoverableCondenser += charge.recoverableCondenser;
    into.recoverableEngine += charge.recoverableEngine;
    into.recoverableOnHotWater += charge.recoverableOnHotWater;
    for (std::size_t i = 0; i < into.chilled.size(); ++i)
        into.chilled[i] |= charge.chilled[i];
    into.charging.resize(charge.charging.size());
    for (std::size_t i = 0; i < charge.charging.size(); ++i) {
        ChillerResult& t = into.charging[i];
        const ChillerResult& q = charge.charging[i];
        t.delivered += q.delivered;
        t.power += q.power;
        t.fuel += q.fuel;
        t.heatInput += q.heatInput;
        t.condenserHeat += q.condenserHeat;
    }
}

// One hour of the chilled-water loop at a condenser water temperature. The
// load is taken in order by the water economiser (when `economising`), the
// stores that discharge first, the chillers, and the stores that discharge
// after the machines; then the demand limit moves chiller cooling to the
// stores or sheds it, and the stores charge from what the chillers have
// spare. The heat the recovering chillers give the hot water is worked out
// here too, since what they recover the tower does not reject.
struct CoolingHour
{
    ChillerHour chillers; // for the load and the charge together
    double economiser = 0; // the economiser's cooling to the load
    double toLoad = 0; // the chillers' cooling to the load
    double shed = 0;
    std::vector<double> shedEach; // W each of CentralPlant::meterLimits shed
    std::vector<double> discharged, charged; // W per store
    double condenserWater = 0, towerFan = 0;
    std::vector<double> towerFans; // W each unit's fan
    double recoveredCondenser = 0, recoveredEngine = 0; // W of the heat asked met by recovery
    double towersRejected = 0; // W the towers took beside a ground loop
};

// The power of the chillers `mask` marks in `hour`, their charge included.
double maskedPower(const std::vector<char>& mask, const ChillerHour& hour)
{
    double p = 0;
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (mask[i]) {
            p += i < hour.each.size() ? hour.each[i].power : 0.0;
            p += i < hour.charging.size() ? hour.charging[i].power : 0.0;
        }
    return p;
}

double otherAt(const CentralPlant::MeterLimit& l, std::size_t h)
{
    return h < l.otherElectric.size() ? l.otherElectric[h] : 0.0;
}

CoolingHour coolingHour(const CentralPlant& plant, const HourState& s, double condenserWater, bool economising)
{
    const std::size_t n = plant.stores.size();
    const std::vector<double>& stored = *s.stored;
    const std::size_t h = s.hour;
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
            if (plant.stores[k].dischargesAway ||
                (firstOnly && plant.stores[k].priority != StoragePriority::storageFirst))
                continue;
            const double d = std::min(want - given, available[k] - c.discharged[k]);
            if (d > 0) {
                c.discharged[k] += d;
                given += d;
            }
        }
        return given;
    };
    // A store discharging into another plant's loop gives that load what it can.
    for (std::size_t k = 0; k < n; ++k)
        if (plant.stores[k].dischargesAway && h < plant.stores[k].awayLoad.size())
            c.discharged[k] = std::clamp(plant.stores[k].awayLoad[h], 0.0, available[k]);
    double left = s.load;
    if (economising && left > 0) {
        c.economiser = operateEconomiser(plant.economiser, left, s.supply, condenserWater);
        left -= c.economiser;
    }
    // While economising the chillers never see the tower's water below its
    // own minimum (a ground field's water they see as it is).
    const double water = economising && !plant.groundLoop.present()
        ? std::max(condenserWater, plant.tower.minimumLeaving)
        : condenserWater;
    left -= discharge(left, true);
    std::vector<double> used(plant.chillers.size(), 0.0);
    c.chillers = runChillers(plant, left, water, s, used);
    discharge(left - c.chillers.delivered, false);
    const double limit = plant.demandLimit.limitAt(h);
    const bool limiting = limit > 0;
    const std::vector<char>& held = plant.demandLimitChillers;
    // The power the limit weighs: every chiller's, or those on its meter's.
    const auto heldPower = [&](const ChillerHour& hour) {
        if (held.empty())
            return hour.power;
        double p = 0;
        for (std::size_t i = 0; i < held.size(); ++i)
            if (held[i]) {
                p += i < hour.each.size() ? hour.each[i].power : 0.0;
                p += i < hour.charging.size() ? hour.charging[i].power : 0.0;
            }
        return p;
    };
    if (!plant.meterLimits.empty()) {
        // Limits on several meters, each shedding its own chillers in
        // proportion as below; what one has weighed is capped where it left
        // it, so a later limit's shed cooling does not load it past it.
        c.shedEach.assign(plant.meterLimits.size(), 0.0);
        std::vector<double> caps(plant.chillers.size(), std::numeric_limits<double>::infinity());
        for (std::size_t l = 0; l < plant.meterLimits.size(); ++l) {
            const CentralPlant::MeterLimit& m = plant.meterLimits[l];
            const double held = m.limit.limitAt(h);
            if (!(held > 0))
                continue;
            double power = 0, delivered = 0;
            for (std::size_t i = 0; i < m.chillers.size() && i < c.chillers.each.size(); ++i)
                if (m.chillers[i]) {
                    power += c.chillers.each[i].power;
                    delivered += c.chillers.each[i].delivered;
                }
            const double excess = otherAt(m, h) + power - held;
            if (power > 0 && delivered > 0 && excess > 0) {
                const double cut = std::min(delivered, excess * delivered / power);
                const double fromStores = discharge(cut, false);
                for (std::size_t i = 0; i < m.chillers.size() && i < caps.size(); ++i)
                    if (m.chillers[i])
                        caps[i] = std::min(caps[i], c.chillers.each[i].delivered * (1.0 - cut / delivered));
                const double total = c.chillers.delivered;
                c.chillers = runChillers(plant, total - fromStores, water, s, used, &caps);
                c.shedEach[l] = std::max(0.0, total - fromStores - c.chillers.delivered);
                c.shed += c.shedEach[l];
            }
            for (std::size_t i = 0; i < m.chillers.size() && i < caps.size() && i < c.chillers.each.size(); ++i)
                if (m.chillers[i])
                    caps[i] = std::min(caps[i], c.chillers.each[i].delivered);
        }
    }
    if (limiting && !held.empty()) {
        // On a sub-meter: only its chillers give up cooling, each in
        // proportion; the others may take on what they can of it.
        double power = 0, delivered = 0;
        for (std::size_t i = 0; i < held.size() && i < c.chillers.each.size(); ++i)
            if (held[i]) {
                power += c.chillers.each[i].power;
                delivered += c.chillers.each[i].delivered;
            }
        const double excess = s.otherElectric + power - limit;
        if (power > 0 && excess > 0) {
            const double cut = std::min(delivered, excess * delivered / power);
            const double fromStores = discharge(cut, false);
            std::vector<double> caps(plant.chillers.size(), std::numeric_limits<double>::infinity());
            for (std::size_t i = 0; i < held.size() && i < caps.size(); ++i)
                if (held[i])
                    caps[i] = c.chillers.each[i].delivered * (1.0 - cut / delivered);
            const double total = c.chillers.delivered;
            c.chillers = runChillers(plant, total - fromStores, water, s, used, &caps);
            c.shed = std::max(0.0, total - fromStores - c.chillers.delivered);
        }
    } else if (limiting && c.chillers.power > 0) {
        // Over the limit: the chillers give up the cooling whose power is
        // the excess, at this hour's power per unit of cooling; the stores
        // take what they can of it and the rest is shed.
        const double excess = s.otherElectric + c.chillers.power - limit;
        if (excess > 0) {
            const double cut = std::min(c.chillers.delivered, excess * c.chillers.delivered / c.chillers.power);
            const double fromStores = discharge(cut, false);
            left = c.chillers.delivered - cut;
            c.chillers = runChillers(plant, left, water, s, used);
            c.shed = cut - fromStores;
        }
    }
    c.toLoad = c.chillers.delivered;
    for (std::size_t k = 0; k < n; ++k) {
        const ThermalStorage& st = plant.stores[k];
        if (!st.cold() || !st.chargeAt(h) || c.discharged[k] > 0)
            continue;
        double ask = chargeRoom(st, stored[k] - c.discharged[k] * kSecondsPerHour);
        if (ask <= 0)
            continue;
        ChillerHour charge = chargeChillers(plant, ask, st.chargeTemperature(), water, s, used);
        if (limiting && charge.power > 0) {
            // Charging only within the limit.
            const double headroom = std::max(0.0, limit - s.otherElectric - heldPower(c.chillers));
            const double charging = heldPower(charge);
            // Scaled from what the chillers could charge, not from the
            // store's room: a room beyond their capacity kept them at full
            // power over the limit.
            if (charging > headroom) {
                charge = chargeChillers(
                    plant, charge.delivered * headroom / charging, st.chargeTemperature(), water, s, used);
                // A chiller unloaded below its minimum draws more than its
                // share of the charge: then no charge this hour.
                if (heldPower(charge) > headroom * (1.0 + 1e-9))
                    charge = chargeChillers(plant, 0.0, st.chargeTemperature(), water, s, used);
            }
        }
        if (!plant.meterLimits.empty() && charge.power > 0) {
            // Charging only within each meter's limit.
            double scale = 1.0;
            for (const CentralPlant::MeterLimit& m : plant.meterLimits) {
                const double held = m.limit.limitAt(h);
                const double charging = maskedPower(m.chillers, charge);
                if (!(held > 0) || !(charging > 0))
                    continue;
                const double headroom = std::max(0.0, held - otherAt(m, h) - maskedPower(m.chillers, c.chillers));
                if (charging > headroom)
                    scale = std::min(scale, headroom / charging);
            }
            if (scale < 1.0)
                charge = chargeChillers(plant, charge.delivered * scale, st.chargeTemperature(), water, s, used);
        }
        c.charged[k] = charge.delivered;
        addCharge(c.chillers, charge);
        // What this store took is no longer spare for the next one.
        for (std::size_t i = 0; i < used.size(); ++i)
            used[i] = 1.0;
    }
    // The recovered heat serves the coils, then the hot stores' charge.
    const double wanted = s.heating + s.hotCharge;
    c.recoveredCondenser = std::min(wanted, c.chillers.recoverableCondenser);
    c.recoveredEngine = std::min(wanted - c.recoveredCondenser, c.chillers.recoverableEngine);
    return c;
}

// A heat-pump chiller heating on its own within `headroom` W of input: the
// most heat up to `load` whose input fits.
HeatPumpHeating heatPumpWithin(
    const Chiller& chiller, double load, double headroom, double sourceWater, double hotWaterEntering)
{
    HeatPumpHeating hp = operateHeatPumpHeating(chiller, load, sourceWater, hotWaterEntering);
    if (hp.power <= headroom)
        return hp;
    double low = 0, high = hp.delivered;
    HeatPumpHeating best;
    for (int i = 0; i < 40; ++i) {
        const double mid = 0.5 * (low + high);
        const HeatPumpHeating t = operateHeatPumpHeating(chiller, mid, sourceWater, hotWaterEntering);
        if (t.power <= headroom) {
            best = t;
            low = mid;
        } else {
            high = mid;
        }
    }
    best.unmet = load - best.delivered;
    return best;
}

} // namespace

void MachineTotals::add(std::size_t h, double deliveredThen, double electricThen, double fuelThen, bool full)
{
    delivered += deliveredThen;
    electric += electricThen;
    fuel += fuelThen;
    peak = std::max(peak, deliveredThen);
    hoursAtCapacity += full ? 1 : 0;
    if (h < hourlyDelivered.size()) {
        hourlyDelivered[h] += deliveredThen;
        hourlyElectric[h] += electricThen;
        hourlyFuel[h] += fuelThen;
        hourlyAtCapacity[h] = full ? 1 : 0;
    }
}

namespace {

bool shortAt(const std::vector<double>& unmet, const std::vector<double>& demand, std::size_t h)
{
    return h < unmet.size() && unmet[h] > std::max(kUnmetFloor, 1e-3 * (h < demand.size() ? demand[h] : 0.0));
}

} // namespace

std::vector<double> deliveredShare(const std::vector<double>& demand, const std::vector<double>& unmet)
{
    std::vector<double> share;
    for (std::size_t h = 0; h < unmet.size(); ++h) {
        if (!shortAt(unmet, demand, h))
            continue;
        share.resize(std::max(demand.size(), unmet.size()), 1.0);
        const double asked = h < demand.size() ? demand[h] : 0.0;
        share[h] = asked > 0 ? std::clamp(1.0 - unmet[h] / asked, 0.0, 1.0) : 0.0;
    }
    return share;
}

void countUnmetHours(PlantResults& r)
{
    r.unmetHours = r.coolingUnmetHours = r.heatingUnmetHours = 0;
    for (std::size_t h = 0; h < std::max(r.coolingUnmet.size(), r.heatingUnmet.size()); ++h) {
        const bool coolingShort = shortAt(r.coolingUnmet, r.coolingDemand, h);
        const bool heatingShort = shortAt(r.heatingUnmet, r.heatingDemand, h);
        r.coolingUnmetHours += coolingShort ? 1 : 0;
        r.heatingUnmetHours += heatingShort ? 1 : 0;
        r.unmetHours += coolingShort || heatingShort ? 1 : 0;
    }
}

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

PlantResults simulatePlant(const CentralPlant& given, std::span<const double> coolingDemand,
    std::span<const double> heatingDemand, const WeatherYear& weather,
    const std::function<void(std::size_t day)>& beforeDay)
{
    // A HOT-COLD-WATER tank holds cold or hot water, one at a time: the run
    // works on a copy of the plant in which each such tank is a cold store
    // or a hot one by what it holds (twoWayMode below).
    std::optional<CentralPlant> twoWay;
    std::vector<std::size_t> twoWayStores;
    for (std::size_t k = 0; k < given.stores.size(); ++k)
        if (given.stores[k].kind == StorageKind::hotColdWater)
            twoWayStores.push_back(k);
    if (!twoWayStores.empty()) {
        twoWay.emplace(given);
        for (std::size_t k : twoWayStores) {
            ThermalStorage& t = twoWay->stores[k];
            t.kind = !t.acrossPlants || t.coldSideHere ? StorageKind::coldWater : StorageKind::hotWater;
        }
    }
    // The rates of the tanks across two plants, zero in the hours the tank
    // is on the other plant's side.
    std::vector<std::pair<double, double>> ownRates(given.stores.size());
    for (std::size_t k = 0; k < given.stores.size(); ++k)
        ownRates[k] = {given.stores[k].chargeRate, given.stores[k].dischargeRate};
    const CentralPlant& plant = twoWay ? *twoWay : given;
    const std::size_t hours = std::max({coolingDemand.size(), heatingDemand.size(), plant.otherCondenserHeat.size()});
    if (!coolingDemand.empty() && !heatingDemand.empty() && coolingDemand.size() != heatingDemand.size())
        throw std::invalid_argument("plant: the cooling and heating demands do not cover the same hours");
    if (weather.hours.size() < hours)
        throw std::invalid_argument("plant: the weather does not cover the demand's hours");
    for (std::size_t k : twoWayStores)
        if (plant.stores[k].acrossPlants && plant.stores[k].sides.size() < hours)
            throw std::invalid_argument("THERMAL-STORAGE " + plant.stores[k].name +
                ": its side across the two plants is not given for every hour");
    const auto positive = [](std::span<const double> d) {
        return std::ranges::any_of(d, [](double x) { return x > 0; });
    };
    const bool heatPumps = std::ranges::any_of(plant.chillers, [](const Chiller& c) { return c.heatPump; });
    const bool chillers = std::ranges::any_of(plant.chillers, [](const Chiller& c) { return c.chills; });
    if (!chillers && !plant.economiser.present() && !plant.purchasedCooling &&
        (positive(coolingDemand) || positive(plant.chilledWaterOperation.process)))
        throw std::invalid_argument("plant: chilled water is asked for but the plant has no chiller");
    if (plant.boilers.empty() && !heatPumps && !plant.purchasedHeating && !plant.hotSideElsewhere &&
        (positive(heatingDemand) || positive(plant.hotWaterOperation.process)))
        throw std::invalid_argument("plant: hot water is asked for but the plant has no boiler");
    for (std::size_t k : twoWayStores)
        if (!plant.stores[k].acrossPlants && (!chillers || plant.boilers.empty()))
            throw std::invalid_argument("THERMAL-STORAGE " + plant.stores[k].name +
                ": a HOT-COLD-WATER store needs a CHILLER and a BOILER to charge it");
    for (const ThermalStorage& st : plant.stores) {
        if (!(st.capacity > 0) || !(st.chargeRate >= 0) || !(st.dischargeRate >= 0) || !(st.tankUA >= 0))
            throw std::invalid_argument("THERMAL-STORAGE " + st.name +
                ": its CAPACITY must be positive and its rates and TANK-UA not negative");
        if (st.cold() ? !chillers : plant.boilers.empty())
            throw std::invalid_argument("THERMAL-STORAGE " + st.name + ": no " + (st.cold() ? "CHILLER" : "BOILER") +
                " on its loop charges it");
    }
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
    // A side the utility serves alone runs its pumps and reset against its
    // peak demand.
    const auto peakOf = [](std::span<const double> d) {
        return d.empty() ? 0.0 : std::max(0.0, *std::ranges::max_element(d));
    };
    if (plant.purchasedCooling && !(coolingCapacity > 0))
        coolingCapacity = std::max(1.0, peakOf(coolingDemand));
    if ((plant.purchasedHeating || plant.hotSideElsewhere) && !(heatingCapacity > 0))
        heatingCapacity = std::max(1.0, peakOf(heatingDemand));

    PlantResults r;
    for (auto* v : {&r.coolingDemand, &r.coolingDelivered, &r.coolingUnmet, &r.chillerPower, &r.condenserHeat,
             &r.condenserWater, &r.towerFanPower, &r.heatingDemand, &r.heatingDelivered, &r.heatingUnmet, &r.boilerFuel,
             &r.boilerElectric, &r.pumpPower, &r.boilerHeatingElectric, &r.absorberHeat, &r.chillerFuel,
             &r.chillerBoilerElectric, &r.recoveredHeat, &r.heatPumpHeating, &r.heatPumpPower, &r.economiserCooling,
             &r.loopGain, &r.loopLoss, &r.groundHeat, &r.chillerCooling, &r.coolingShed, &r.purchasedCooling,
             &r.purchasedHeating, &r.otherCondenserHeat, &r.generatorHeatUsed, &r.generatorHeatRejected})
        v->assign(hours, 0.0);
    r.loopsRan.assign(hours, 0);
    if (!plant.otherPlantHeat.empty())
        r.otherPlantHeatUsed.assign(hours, 0.0);
    if (!plant.otherAbsorberHeat.empty())
        r.otherAbsorberHeatGiven.assign(hours, 0.0);
    if (plant.absorbersHeatedElsewhere)
        r.absorberHeatElsewhere.assign(hours, 0.0);
    if (plant.hotSideElsewhere)
        r.recoveryLoopHeat.assign(hours, 0.0);
    if (!plant.condenserWaterGiven.empty())
        r.condenserRejected.assign(hours, 0.0);
    r.stores.resize(plant.stores.size());
    r.meterLimitShed.assign(plant.meterLimits.size(), 0.0);
    r.meterLimitShedHourly.assign(plant.meterLimits.size(), std::vector<double>(hours, 0.0));
    r.chillers.assign(plant.chillers.size(), MachineTotals{});
    r.boilers.assign(plant.boilers.size(), MachineTotals{});
    for (auto* machines : {&r.chillers, &r.boilers})
        for (MachineTotals& t : *machines) {
            for (auto* v : {&t.hourlyDelivered, &t.hourlyElectric, &t.hourlyFuel})
                v->assign(hours, 0.0);
            t.hourlyAtCapacity.assign(hours, 0);
        }
    if (plant.electricEach) {
        const auto year = [&](std::vector<MachineElectric>& v, std::size_t count) {
            v.resize(count);
            for (MachineElectric& m : v)
                for (auto* e : {&m.cooling, &m.heating, &m.pumps, &m.heatRejection})
                    e->assign(hours, 0.0);
        };
        year(r.chillerElectric, plant.chillers.size());
        year(r.boilerElectricEach, plant.boilers.size());
        year(r.towerElectric, 1 + plant.moreTowers.size());
    }
    if (plant.fuelEach) {
        r.boilerFuelHeating.assign(plant.boilers.size(), std::vector<double>(hours, 0.0));
        r.boilerFuelCooling.assign(plant.boilers.size(), std::vector<double>(hours, 0.0));
        r.chillerFuelEach.assign(plant.chillers.size(), std::vector<double>(hours, 0.0));
    }
    std::vector<BoilerResult> eachBoiler;
    std::vector<double> stored(plant.stores.size(), 0.0);
    for (std::size_t k = 0; k < plant.stores.size(); ++k) {
        StorageResults& sr = r.stores[k];
        for (auto* v : {&sr.charged, &sr.discharged, &sr.loss, &sr.stored})
            v->assign(hours, 0.0);
        stored[k] = std::clamp(plant.stores[k].initialFraction, 0.0, 1.0) * plant.stores[k].capacity;
    }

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
    // A water economiser on the field's water precools the chilled water
    // when that water is cold enough; its heat goes to the field with the
    // chillers' (the field's history).
    if (plant.groundLoop.present())
        ground.emplace(plant.groundLoop);

    const std::size_t n = plant.stores.size();
    // Chilling chillers all sized to nothing (their loop serves no coil)
    // cannot charge a store; every other plant charges as its stores ask.
    const bool canCharge =
        std::ranges::none_of(plant.chillers, [](const Chiller& c) { return c.chills && c.referenceCapacity <= 0; }) ||
        std::ranges::any_of(plant.chillers, [](const Chiller& c) { return c.chills && c.referenceCapacity > 0; });
    for (std::size_t step = 0; step < hours; ++step) {
        const std::size_t h = steppedHour(weather, step, hours);
        if (beforeDay && h % 24 == 0)
            beforeDay(h / 24);
        const WeatherHour& wh = weather.hours[h];
        const double pressure = wh.pressure > 0 ? wh.pressure : psychro::kStandardPressure;
        const double pipes = 1.0 + std::clamp(plant.pipeLossFraction, 0.0, 1.0);
        const double chilledCoilsAsked = h < coolingDemand.size() ? pipes * std::max(0.0, coolingDemand[h]) : 0.0;
        const double hotCoilsAsked = h < heatingDemand.size() ? pipes * std::max(0.0, heatingDemand[h]) : 0.0;
        const double coils = chilledCoilsAsked + std::max(0.0, plant.chilledWaterOperation.processAt(h));
        const double heatingCoils = hotCoilsAsked + std::max(0.0, plant.hotWaterOperation.processAt(h));
        // The coils hang on the secondary loops: one not available leaves
        // their load unmet.
        const bool chilledSecondaryOn = plant.chilledWaterSecondaryOperation.availableAt(h);
        const bool hotSecondaryOn = plant.hotWaterSecondaryOperation.availableAt(h);
        const double coolingOff = chilledSecondaryOn ? 0.0 : chilledCoilsAsked;
        const double heatingOff = hotSecondaryOn ? 0.0 : hotCoilsAsked;
        // A loop not available this hour leaves its load unmet; one held on
        // runs without a load.
        const bool condenserOn = plant.condenserWaterOperation.availableAt(h);
        const bool coolingOn = plant.chilledWaterOperation.availableAt(h) && condenserOn;
        const bool condenserHeld = condenserOn && plant.condenserWaterOperation.heldOn;
        const bool heatingOn = plant.hotWaterOperation.availableAt(h);
        const bool coolingHeld = coolingOn && plant.chilledWaterOperation.heldOn;
        const bool heatingHeld = heatingOn && plant.hotWaterOperation.heldOn;
        const bool chilledSecondaryHeld =
            coolingOn && chilledSecondaryOn && (coolingHeld || plant.chilledWaterSecondaryOperation.heldOn);
        const bool hotSecondaryHeld =
            heatingOn && hotSecondaryOn && (heatingHeld || plant.hotWaterSecondaryOperation.heldOn);
        r.loopGain[h] = coolingOn && (coils - coolingOff > 0 || coolingHeld) ? chilledGain : 0.0;
        r.loopLoss[h] = heatingOn && (heatingCoils - heatingOff > 0 || heatingHeld) ? hotLoss : 0.0;
        const double cooling = coolingOn ? coils - coolingOff + r.loopGain[h] : 0.0;
        const double heating = heatingOn ? heatingCoils - heatingOff + r.loopLoss[h] : 0.0;
        r.coolingDemand[h] = coolingOn ? cooling + coolingOff : coils;
        r.heatingDemand[h] = heatingOn ? heating + heatingOff : heatingCoils;

        for (std::size_t k = 0; k < n; ++k) {
            const double loss = storageLoss(plant.stores[k], stored[k], h);
            r.stores[k].loss[h] = loss;
            stored[k] -= loss * kSecondsPerHour;
        }
        // A two-way tank turns to the side the coils ask more of over the day
        // ahead (this hour and the 23 after it): chilled water in the
        // cooling season, hot water in the heating season. Empty, it turns
        // in any hour; holding a charge, at the start of a day, the charge
        // lost in the turn (a tank charged cold in spring that never quite
        // empties must still serve the heating season).
        for (std::size_t k : twoWayStores) {
            ThermalStorage& t = twoWay->stores[k];
            std::optional<StorageKind> side;
            if (t.acrossPlants) {
                // Across two plants: the side the run gave it for the hour.
                side = h < t.sides.size() && t.sides[h] ? StorageKind::coldWater : StorageKind::hotWater;
            } else if (stored[k] <= kTwoWayEmpty * t.capacity || h % 24 == 0) {
                side = twoWaySideAhead(coolingDemand, heatingDemand, h, hours, steppedHour(weather, 0, hours) > 0);
            }
            if (!side || *side == t.kind)
                continue;
            // What is left of the other side is lost in the turn.
            r.stores[k].loss[h] += std::max(0.0, stored[k]) / kSecondsPerHour;
            stored[k] = 0;
            t.kind = *side;
            if (t.acrossPlants) {
                // On the other plant's side it takes and gives nothing here.
                const bool here = (*side == StorageKind::coldWater) == t.coldSideHere;
                t.chargeRate = here ? ownRates[k].first : 0.0;
                t.dischargeRate = here ? ownRates[k].second : 0.0;
            }
        }
        // Another plant's chillers' heat is taken first: this plant's own
        // recover against what it leaves.
        const double otherOffer = h < plant.otherPlantHeat.size() ? std::max(0.0, plant.otherPlantHeat[h]) : 0.0;
        const double otherToHeating = std::min(otherOffer, std::max(0.0, heating));
        if (!plant.otherPlantHeat.empty())
            r.otherPlantHeatUsed[h] = otherToHeating;
        HourState s;
        s.hour = h;
        s.load = cooling;
        s.heating = heating - otherToHeating;
        s.supply = plant.chilledWaterReset.control == SupplyControl::fixed
            ? plant.chilledWaterSupply
            : loopSupplyTemperature(
                  plant.chilledWaterReset, wh.dryBulb, coolingCapacity > 0 ? cooling / coolingCapacity : 0.0, h);
        for (std::size_t k = 0; k < n; ++k)
            if (!plant.stores[k].cold() && plant.stores[k].chargeAt(h) && !plant.stores[k].dischargeAt(h))
                s.hotCharge += chargeRoom(plant.stores[k], stored[k]);
        s.recoveryWater = s.heatAsked()
            ? loopSupplyTemperature(plant.heatRecoveryReset, wh.dryBulb, heating / heatingCapacity, h) -
                plant.heatRecoveryDeltaT
            : 0.0;
        s.otherElectric = h < plant.otherElectric.size() ? plant.otherElectric[h] : 0.0;
        s.recoveryOn = plant.heatRecoveryOperation.availableAt(h);
        s.hotRecoveryWater = s.heatAsked()
            ? loopSupplyTemperature(plant.hotWaterRecoveryReset, wh.dryBulb, heating / heatingCapacity, h) -
                plant.hotWaterRecoveryDeltaT
            : 0.0;
        s.stored = &stored;
        const double limit = plant.demandLimit.limitAt(h);
        const bool limiting = limit > 0;
        const bool charging = coolingOn && canCharge &&
            std::ranges::any_of(plant.stores,
                [&](const ThermalStorage& st) { return st.cold() && st.chargeAt(h) && st.chargeRate > 0; });
        bool away = false; // a store discharging into another plant's loop this hour
        for (std::size_t k = 0; k < n; ++k) {
            const ThermalStorage& st = plant.stores[k];
            away = away ||
                (st.dischargesAway && st.dischargeAt(h) && h < st.awayLoad.size() && st.awayLoad[h] > 0 &&
                    stored[k] > 0);
        }

        const double other = h < plant.otherCondenserHeat.size() ? std::max(0.0, plant.otherCondenserHeat[h]) : 0.0;
        r.otherCondenserHeat[h] = other;
        CoolingHour c;
        bool cooled = false; // the condenser water was solved this hour
        double wetBulb = 0;
        // The heat `rejected` given to the towers (or the field, the towers
        // taking what the field cannot beside them): their water and fans.
        struct Rejection
        {
            TowersResult towers;
            double condenserWater = 0, towersRejected = 0;
        };
        const auto rejectHeat = [&](bool economising, double rejected) {
            const CoolingTower& first = economising ? economiserTower : plant.tower;
            const std::span<const CoolingTower> more =
                economising ? std::span<const CoolingTower>(economiserMore) : plant.moreTowers;
            Rejection out;
            if (ground) {
                // Beside towers the field takes what it can below their set
                // point; the towers the rest, their water and the field's
                // mixed by the heat each took.
                const double field =
                    plant.groundLoopWithTowers ? fieldHeatWithin(*ground, rejected, first.setpoint) : rejected;
                out.condenserWater = ground->leavingWater(field);
                out.towersRejected = rejected - field;
                if (out.towersRejected > 0) {
                    out.towers = operateTowers(first, more, out.towersRejected, wetBulb, wh.dryBulb);
                    out.condenserWater =
                        (field * out.condenserWater + out.towersRejected * out.towers.leavingWater) / rejected;
                }
                return out;
            }
            out.towers = operateTowers(first, more, rejected, wetBulb, wh.dryBulb);
            out.condenserWater = out.towers.leavingWater;
            return out;
        };
        // The condenser water's flow: the chillers' share of their capacity,
        // and the other equipment's share of its design heat.
        const auto condenserPumpPower = [&] {
            const double condenserFlow = other > 0
                ? (c.economiser + c.chillers.delivered + other) / (coolingCapacity + plant.otherCondenserDesign)
                : (coolingCapacity > 0 ? (c.economiser + c.chillers.delivered) / coolingCapacity : 0.0);
            return loopPump(plant.condenserPump, condenserHeld ? std::max(condenserFlow, kHeldFlow) : condenserFlow);
        };
        if (cooling > 0 || charging || other > 0 || away) {
            cooled = true;
            const double w =
                psychro::humidityRatio(psychro::saturationPressure(std::min(wh.dewPoint, wh.dryBulb)), pressure);
            wetBulb = psychro::wetBulb(wh.dryBulb, w, pressure);
            // The towers' (or the field's) water and the cooling solved
            // together by a few passes.
            const auto solve = [&](bool economising) {
                const CoolingTower& first = economising ? economiserTower : plant.tower;
                CoolingHour out;
                if (!plant.condenserWaterGiven.empty()) {
                    // Another plant's water: its field or towers take the heat.
                    const double given =
                        h < plant.condenserWaterGiven.size() ? plant.condenserWaterGiven[h] : first.setpoint;
                    out = coolingHour(plant, s, given, economising);
                    out.condenserWater = given;
                    return out;
                }
                double towersRejected = 0;
                double condenserWater = ground ? ground->leavingWater(cooling) : first.setpoint;
                TowersResult towers;
                for (int pass = 0; pass <= kCondenserPasses; ++pass) {
                    out = coolingHour(plant, s, condenserWater, economising);
                    out.towersRejected = towersRejected;
                    if (pass == kCondenserPasses)
                        break;
                    const Rejection next =
                        rejectHeat(economising, out.economiser + out.chillers.heat - out.recoveredCondenser + other);
                    towers = next.towers;
                    condenserWater = next.condenserWater;
                    towersRejected = next.towersRejected;
                }
                // The field's water is no tower's: no freeze guard of the tower's.
                out.condenserWater =
                    economising && !ground ? std::max(condenserWater, plant.tower.minimumLeaving) : condenserWater;
                out.towerFan = towers.fanPower;
                out.towerFans = towers.fan;
                return out;
            };
            if (plant.economiser.present() && cooling > 0)
                c = solve(true);
            if (!(c.economiser > 0) && (chillers || plant.economiser.present() || other > 0))
                c = solve(false);
            c.discharged.resize(n, 0.0);
            c.charged.resize(n, 0.0);
            double fromStores = 0, intoStores = 0;
            for (std::size_t k = 0; k < n; ++k) {
                fromStores += plant.stores[k].dischargesAway ? 0.0 : c.discharged[k];
                intoStores += c.charged[k];
                r.stores[k].discharged[h] = c.discharged[k];
                r.stores[k].charged[h] = c.charged[k];
                stored[k] += (c.charged[k] - c.discharged[k]) * kSecondsPerHour;
            }
            r.chillerCooling[h] = c.toLoad;
            r.coolingShed[h] = c.shed;
            for (std::size_t l = 0; l < c.shedEach.size() && l < r.meterLimitShed.size(); ++l) {
                r.meterLimitShed[l] += c.shedEach[l];
                r.meterLimitShedHourly[l][h] = c.shedEach[l];
            }
            r.economiserCooling[h] = c.economiser;
            r.coolingDelivered[h] = c.economiser + c.toLoad + fromStores;
            r.chillerPower[h] = c.chillers.power;
            r.chillerFuel[h] = c.chillers.fuel;
            r.condenserHeat[h] = c.chillers.heat;
            r.condenserWater[h] = c.condenserWater;
            if (!r.condenserRejected.empty())
                r.condenserRejected[h] = c.economiser + c.chillers.heat - c.recoveredCondenser + other;
            r.towerFanPower[h] = c.towerFan;
            for (std::size_t k = 0; k < r.towerElectric.size() && k < c.towerFans.size(); ++k)
                r.towerElectric[k].heatRejection[h] = c.towerFans[k];
            if (cooling > 0 || charging) {
                const double held = coolingHeld ? kHeldFlow : 0.0;
                r.pumpPower[h] +=
                    loopPump(plant.chilledWaterPump, std::max((cooling + intoStores) / coolingCapacity, held));
                if (chilledSecondaryOn)
                    r.pumpPower[h] += loopPump(plant.chilledWaterSecondaryPump,
                        std::max(cooling / coolingCapacity, chilledSecondaryHeld ? kHeldFlow : 0.0));
            }
            if (plant.condenserWaterGiven.empty())
                r.pumpPower[h] += condenserPumpPower();
            r.absorberHeat[h] = c.chillers.absorberHeat;
        } else {
            if (coolingHeld)
                r.pumpPower[h] += loopPump(plant.chilledWaterPump, kHeldFlow);
            if (chilledSecondaryHeld)
                r.pumpPower[h] += loopPump(plant.chilledWaterSecondaryPump, kHeldFlow);
            if (condenserHeld)
                r.pumpPower[h] += loopPump(plant.condenserPump, kHeldFlow);
        }
        // The hot-water side: recovered heat, then the hot stores that
        // discharge first, then heat-pump chillers that did not chill, then
        // the boilers (the absorbers first, then the coils, then the hot
        // stores' charge), then the hot stores that discharge after the
        // machines.
        const double chillersRecovered = c.recoveredCondenser + c.recoveredEngine;
        r.recoveredHeat[h] = chillersRecovered;
        const double chillersToHeating = std::min(std::max(0.0, heating - otherToHeating), chillersRecovered);
        const double generatorOffer = h < plant.generatorHeat.size() ? std::max(0.0, plant.generatorHeat[h]) : 0.0;
        const double generatorToHeating =
            std::min(generatorOffer, std::max(0.0, heating - otherToHeating - chillersToHeating));
        const double recovered = otherToHeating + chillersToHeating + generatorToHeating;
        // Recovered heat the coils do not take: the chillers' charges the
        // hot stores (it was asked for them), and the generators' too as far
        // as the stores have room; the rest of the generators' is rejected.
        double recoveredToCharge = chillersRecovered - chillersToHeating;
        std::vector<double> hotAvailable(n, 0.0), hotGiven(n, 0.0);
        for (std::size_t k = 0; k < n; ++k)
            if (!plant.stores[k].cold() && plant.stores[k].dischargeAt(h))
                hotAvailable[k] = dischargeAvailable(plant.stores[k], stored[k]);
        // A hot store discharging into another plant's loop gives that load what it can.
        for (std::size_t k = 0; k < n; ++k)
            if (!plant.stores[k].cold() && plant.stores[k].dischargesAway && h < plant.stores[k].awayLoad.size())
                hotGiven[k] = std::clamp(plant.stores[k].awayLoad[h], 0.0, hotAvailable[k]);
        const auto giveHeat = [&](double want, bool firstOnly) {
            double given = 0;
            for (std::size_t k = 0; k < n && want > given; ++k) {
                if (plant.stores[k].dischargesAway ||
                    (firstOnly && plant.stores[k].priority != StoragePriority::storageFirst))
                    continue;
                const double d = std::min(want - given, hotAvailable[k] - hotGiven[k]);
                if (d > 0) {
                    hotGiven[k] += d;
                    given += d;
                }
            }
            return given;
        };
        double fromHotStores = giveHeat(heating - recovered, true);
        double rest = heating - recovered - fromHotStores;
        std::vector<double> hotRoom(n, 0.0);
        double chargeAsk = 0;
        for (std::size_t k = 0; k < n; ++k)
            if (heatingOn && !plant.stores[k].cold() && plant.stores[k].chargeAt(h) && hotGiven[k] <= 0) {
                hotRoom[k] = chargeRoom(plant.stores[k], stored[k]);
                chargeAsk += hotRoom[k];
            }
        const double hotChargeAsked = chargeAsk;
        const double generatorToCharge =
            std::min(generatorOffer - generatorToHeating, std::max(0.0, chargeAsk - recoveredToCharge));
        r.generatorHeatUsed[h] = generatorToHeating + generatorToCharge;
        r.generatorHeatRejected[h] = generatorOffer - r.generatorHeatUsed[h];
        recoveredToCharge += generatorToCharge;
        const auto chargeHot = [&](double q) {
            for (std::size_t k = 0; k < n && q > 0; ++k) {
                const double d = std::min(q, hotRoom[k]);
                r.stores[k].charged[h] += d;
                stored[k] += d * kSecondsPerHour;
                hotRoom[k] -= d;
                chargeAsk -= d;
                q -= d;
            }
        };
        chargeHot(recoveredToCharge);
        // Under a demand limit the heat pumps heat within what the chillers
        // and the rest of the building leave of it; the boilers take the rest.
        // (On a sub-meter, only its heat pumps, against its chillers' power.)
        const std::vector<char>& held = plant.demandLimitChillers;
        double heldChillers = r.chillerPower[h];
        if (!held.empty()) {
            heldChillers = 0;
            for (std::size_t i = 0; i < held.size(); ++i)
                if (held[i]) {
                    heldChillers += i < c.chillers.each.size() ? c.chillers.each[i].power : 0.0;
                    heldChillers += i < c.chillers.charging.size() ? c.chillers.charging[i].power : 0.0;
                }
        }
        double headroom =
            limiting ? std::max(0.0, limit - s.otherElectric - heldChillers) : std::numeric_limits<double>::infinity();
        // With limits on several meters: each meter's room, W.
        std::vector<double> meterRoom(plant.meterLimits.size(), std::numeric_limits<double>::infinity());
        for (std::size_t l = 0; l < plant.meterLimits.size(); ++l)
            if (const double held = plant.meterLimits[l].limit.limitAt(h); held > 0)
                meterRoom[l] = std::max(0.0,
                    held - otherAt(plant.meterLimits[l], h) - maskedPower(plant.meterLimits[l].chillers, c.chillers));
        const auto roomFor = [&](std::size_t k) {
            double room = std::numeric_limits<double>::infinity();
            for (std::size_t l = 0; l < plant.meterLimits.size(); ++l)
                if (k < plant.meterLimits[l].chillers.size() && plant.meterLimits[l].chillers[k])
                    room = std::min(room, meterRoom[l]);
            return room;
        };
        // Their source: the ground field's water (before their own draw of
        // the hour), else the outdoor air; their warm side takes the hot
        // water's return. They heat the coils first, then the hot stores' charge.
        const double sourceWater = ground ? ground->leavingWater(c.economiser + c.chillers.heat - c.recoveredCondenser +
                                                r.otherCondenserHeat[h] - c.towersRejected)
                                          : wh.dryBulb;
        double hpToCoils = 0;
        for (std::size_t k = 0; k < plant.chillers.size() && rest + chargeAsk > 0; ++k) {
            const Chiller& ch = plant.chillers[k];
            if (!ch.heatPump || (!c.chillers.chilled.empty() && c.chillers.chilled[k]))
                continue;
            const double want = std::max(0.0, rest) + chargeAsk;
            const bool unheld = !held.empty() && !(k < held.size() && held[k]);
            const HeatPumpHeating hp = heatPumpWithin(ch, want,
                std::min(unheld ? std::numeric_limits<double>::infinity() : headroom, roomFor(k)), sourceWater,
                ch.recoversToHotWater ? s.hotRecoveryWater : s.recoveryWater);
            for (std::size_t l = 0; l < plant.meterLimits.size(); ++l)
                if (k < plant.meterLimits[l].chillers.size() && plant.meterLimits[l].chillers[k])
                    meterRoom[l] = std::max(0.0, meterRoom[l] - hp.power);
            const double toCoils = std::min(hp.delivered, std::max(0.0, rest));
            r.heatPumpHeating[h] += hp.delivered;
            r.heatPumpPower[h] += hp.power;
            if (k < r.chillerElectric.size())
                r.chillerElectric[k].heating[h] += hp.power;
            if (!unheld)
                headroom -= hp.power;
            rest -= toCoils;
            hpToCoils += toCoils;
            chargeHot(hp.delivered - toCoils);
        }
        // The heat-recovery loop's pump carries what its chillers recovered,
        // not that of the chillers recovering straight to the hot water.
        const double allRecoverable = c.chillers.recoverableCondenser + c.chillers.recoverableEngine;
        const double onLoop = allRecoverable > 0
            ? chillersRecovered * std::max(0.0, 1.0 - c.chillers.recoverableOnHotWater / allRecoverable)
            : 0.0;
        if (plant.hotSideElsewhere)
            r.recoveryLoopHeat[h] = onLoop;
        // Other plants' heat through the same loop rides on its pump.
        const double otherOnLoop = h < plant.otherRecoveryLoopHeat.size()
            ? std::min(std::max(0.0, plant.otherRecoveryLoopHeat[h]), otherToHeating)
            : 0.0;
        if (onLoop + otherOnLoop > 0)
            r.pumpPower[h] += loopPump(plant.heatRecoveryPump, (onLoop + otherOnLoop) / heatingCapacity);
        else if (s.recoveryOn && plant.heatRecoveryOperation.heldOn)
            r.pumpPower[h] += loopPump(plant.heatRecoveryPump, kHeldFlow);
        const double heatLeft = std::max(0.0, rest);
        chargeAsk = std::max(0.0, chargeAsk);
        // Absorbers split between another plant's boilers and this plant's
        // own: the heat of those heated elsewhere (all of it when none is
        // heated by its own boilers).
        const bool splitAbsorbers =
            plant.absorbersHeatedElsewhere && std::ranges::any_of(plant.chillers, [&](const Chiller& a) {
                return a.drive == ChillerDrive::hotWaterAbsorption && !heatedElsewhere(plant, a);
            });
        double elsewhere = plant.absorbersHeatedElsewhere ? r.absorberHeat[h] : 0.0;
        if (splitAbsorbers) {
            elsewhere = 0;
            for (std::size_t k = 0; k < plant.chillers.size(); ++k)
                if (heatedElsewhere(plant, plant.chillers[k]))
                    elsewhere += (k < c.chillers.each.size() ? c.chillers.each[k].heatInput : 0.0) +
                        (k < c.chillers.charging.size() ? c.chillers.charging[k].heatInput : 0.0);
        }
        const double ownAbsorbers = plant.absorbersHeatedElsewhere ? r.absorberHeat[h] - elsewhere : 0.0;
        // Heat short: the absorbers cool in proportion to the heat they got;
        // of a split set, those short (heated elsewhere, or by its own boilers).
        // They reject only the heat of the cooling they did and the heat they
        // took: on another plant's condenser water that is what they hand on;
        // on this plant's own the towers (or the field) are solved again.
        double shortCooling = 0, shortRejected = 0; // W the short absorbers did not cool, nor reject
        const auto absorbersShort = [&](double got, bool split, bool ofElsewhere) {
            double lost = c.chillers.absorberCooling * (1.0 - got);
            if (split)
                lost = 0;
            double lostRejected = 0;
            for (std::size_t k = 0; k < c.chillers.each.size(); ++k) {
                ChillerResult& each = c.chillers.each[k];
                if (each.heatInput <= 0 ||
                    (split && k < plant.chillers.size() && heatedElsewhere(plant, plant.chillers[k]) != ofElsewhere))
                    continue;
                if (split)
                    lost += each.delivered * (1.0 - got);
                // Its pumps run on; the cooling and the heat it did not take are not rejected.
                const double notRejected = (each.delivered + each.heatInput) * (1.0 - got);
                shortCooling += each.delivered * (1.0 - got);
                each.delivered *= got;
                each.heatInput *= got;
                each.condenserHeat -= notRejected;
                lostRejected += notRejected;
            }
            shortRejected += lostRejected;
            r.coolingDelivered[h] -= lost;
            r.chillerCooling[h] -= lost;
            if (!r.condenserRejected.empty()) {
                r.condenserRejected[h] = std::max(0.0, r.condenserRejected[h] - lostRejected);
                r.condenserHeat[h] = std::max(0.0, r.condenserHeat[h] - lostRejected);
            }
        };
        if (plant.absorbersHeatedElsewhere && h < plant.absorberHeatLimit.size() &&
            elsewhere > std::max(0.0, plant.absorberHeatLimit[h])) {
            const double limit = std::max(0.0, plant.absorberHeatLimit[h]);
            absorbersShort(limit / elsewhere, splitAbsorbers, true);
            elsewhere = limit;
            r.absorberHeat[h] = ownAbsorbers + limit;
        }
        if (!r.absorberHeatElsewhere.empty())
            r.absorberHeatElsewhere[h] = elsewhere;
        // Another plant's absorbers' heat rides with this plant's own.
        const double otherAbsorbers =
            h < plant.otherAbsorberHeat.size() ? std::max(0.0, plant.otherAbsorberHeat[h]) : 0.0;
        const double absorbers = plant.absorbersHeatedElsewhere ? ownAbsorbers : r.absorberHeat[h] + otherAbsorbers;
        double toHeating = 0;
        if (heatLeft > 0 || absorbers > 0 || chargeAsk > 0) {
            if (plant.boilers.empty() && absorbers > 0)
                throw std::invalid_argument("plant: an absorption chiller asks for heat but the plant has no boiler");
            const double asked = heatLeft + absorbers + chargeAsk;
            double left = asked, delivered = 0, fuel = 0, heatingElectric = 0;
            eachBoiler.assign(plant.boilers.size(), BoilerResult{});
            for (std::size_t i : machinesForLoad(plant.boilerControl, asked, plant.boilers.size(), h)) {
                if (left <= 0 || !heatingOn) // the loop off: nothing reaches the absorbers
                    break;
                // A boiler sized to nothing (its loop serves no coil) makes
                // no store's charge: the stores stay as they are.
                if (plant.boilers[i].capacity <= 0 && heatLeft <= 0 && absorbers <= 0)
                    continue;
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
            // Absorbers heated by another plant keep the heat they asked of it.
            r.absorberHeat[h] = elsewhere + toAbsorbers;
            r.boilerFuel[h] = fuel * (1.0 - share);
            r.chillerFuel[h] += fuel * share;
            r.boilerHeatingElectric[h] = heatingElectric * (1.0 - share);
            r.chillerBoilerElectric[h] = heatingElectric * share;
            // The absorbers' heat is shared by the plants in proportion to what each asked.
            if (otherAbsorbers > 0)
                r.otherAbsorberHeatGiven[h] = otherAbsorbers * toAbsorbers / absorbers;
            if (absorbers > toAbsorbers)
                absorbersShort(toAbsorbers / absorbers, splitAbsorbers, false);
            for (std::size_t k = 0; k < plant.boilers.size(); ++k) {
                const BoilerResult& br = eachBoiler[k];
                r.boilers[k].add(h, br.delivered, br.electric + br.heatingElectric, br.fuel, br.unmet > kUnmetFloor);
                if (k < r.boilerElectricEach.size()) {
                    // Its electric heat goes with the heat, as the sums'.
                    MachineElectric& e = r.boilerElectricEach[k];
                    e.pumps[h] = br.electric;
                    e.heating[h] = br.heatingElectric * (1.0 - share);
                    e.cooling[h] = br.heatingElectric * share;
                }
                if (k < r.boilerFuelHeating.size()) {
                    r.boilerFuelHeating[k][h] = br.fuel * (1.0 - share);
                    r.boilerFuelCooling[k][h] = br.fuel * share;
                }
            }
        }
        // Absorbers short of heat on this plant's own condenser water: a
        // second pass of the towers (or the field) in those hours, with the
        // heat the chillers, held as they ran, actually reject.
        if (cooled && shortRejected > 0 && plant.condenserWaterGiven.empty()) {
            const double pumped = condenserPumpPower();
            c.chillers.heat = std::max(0.0, c.chillers.heat - shortRejected);
            c.chillers.delivered = std::max(0.0, c.chillers.delivered - shortCooling);
            const bool economising = c.economiser > 0;
            const Rejection again =
                rejectHeat(economising, c.economiser + c.chillers.heat - c.recoveredCondenser + other);
            c.towersRejected = again.towersRejected;
            c.condenserWater = economising && !ground ? std::max(again.condenserWater, plant.tower.minimumLeaving)
                                                      : again.condenserWater;
            r.condenserHeat[h] = c.chillers.heat;
            r.condenserWater[h] = c.condenserWater;
            r.towerFanPower[h] = again.towers.fanPower;
            for (std::size_t k = 0; k < r.towerElectric.size(); ++k)
                r.towerElectric[k].heatRejection[h] = k < again.towers.fan.size() ? again.towers.fan[k] : 0.0;
            r.pumpPower[h] += condenserPumpPower() - pumped;
        }
        if (ground) {
            // The field takes the heat rejected (the other equipment's on its
            // water too) and gives what the heat pumps draw.
            r.groundHeat[h] = c.economiser + c.chillers.heat - c.recoveredCondenser + r.otherCondenserHeat[h] -
                c.towersRejected - (r.heatPumpHeating[h] - r.heatPumpPower[h]);
            ground->endHour(r.groundHeat[h], &wh);
        }
        // A chiller's figures count its cooling of the load and of the
        // stores' charge; its hours at capacity are the load's.
        for (std::size_t k = 0; k < plant.chillers.size(); ++k) {
            const ChillerResult each = k < c.chillers.each.size() ? c.chillers.each[k] : ChillerResult{};
            const ChillerResult charge = k < c.chillers.charging.size() ? c.chillers.charging[k] : ChillerResult{};
            if (cooling > 0 || charge.delivered > 0)
                r.chillers[k].add(h, each.delivered + charge.delivered, each.power + charge.power,
                    each.fuel + each.heatInput + charge.fuel + charge.heatInput, each.unmet > kUnmetFloor);
            if (k < r.chillerElectric.size())
                r.chillerElectric[k].cooling[h] = each.power + charge.power;
            if (k < r.chillerFuelEach.size())
                r.chillerFuelEach[k][h] = each.fuel + charge.fuel;
        }
        // The hot-water pumps move what the loop asked beyond the stores
        // that discharged first, with the absorbers' heat and the charge.
        const double hotFlow = heatingOn ? heating - fromHotStores + absorbers + hotChargeAsked : 0.0;
        if (hotFlow > 0 || heatingHeld) {
            const double fraction = std::max(hotFlow / heatingCapacity, kHeldFlow);
            r.pumpPower[h] += loopPump(plant.hotWaterPump, fraction);
        }
        if (hotSecondaryOn && (hotFlow > 0 || hotSecondaryHeld))
            r.pumpPower[h] += loopPump(plant.hotWaterSecondaryPump, std::max(hotFlow / heatingCapacity, kHeldFlow));
        fromHotStores += giveHeat(heatLeft - toHeating, false);
        for (std::size_t k = 0; k < n; ++k)
            if (!plant.stores[k].cold()) {
                r.stores[k].discharged[h] = hotGiven[k];
                stored[k] -= hotGiven[k] * kSecondsPerHour;
            }
        r.heatingDelivered[h] = recovered + hpToCoils + toHeating + fromHotStores;
        if (plant.purchasedHeating) {
            r.purchasedHeating[h] = std::max(0.0, heating - r.heatingDelivered[h]);
            r.heatingDelivered[h] += r.purchasedHeating[h];
        }
        r.heatingUnmet[h] = plant.hotSideElsewhere ? 0.0 : r.heatingDemand[h] - r.heatingDelivered[h];
        for (std::size_t k = 0; k < n; ++k) {
            StorageResults& sr = r.stores[k];
            sr.stored[h] = stored[k];
            sr.annualCharged += sr.charged[h];
            sr.annualDischarged += sr.discharged[h];
            sr.annualLoss += sr.loss[h];
        }
        const bool ran = cooling > 0 || heating > 0 || absorbers > 0 || coolingHeld || heatingHeld || condenserHeld ||
            std::ranges::any_of(r.stores, [&](const StorageResults& sr) { return sr.charged[h] > 0; });
        r.loopsRan[h] = ran ? 1 : 0;
        if (plant.auxiliaryPower > 0 && ran)
            r.pumpPower[h] += plant.auxiliaryPower;
        if (plant.purchasedCooling) {
            r.purchasedCooling[h] = std::max(0.0, cooling - r.coolingDelivered[h]);
            r.coolingDelivered[h] += r.purchasedCooling[h];
        }
        r.coolingUnmet[h] = r.coolingDemand[h] - r.coolingDelivered[h];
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
        r.annualPurchasedCooling += r.purchasedCooling[h];
        r.annualPurchasedHeating += r.purchasedHeating[h];
    }
    countUnmetHours(r);
    return r;
}

} // namespace zefsim::engine
