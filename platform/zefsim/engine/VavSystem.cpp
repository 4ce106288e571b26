#include "VavSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "Hvac.h"
#include "PhysicalConstants.h"
#include "Psychrometrics.h"
#include "RunCalendar.h"

namespace zefsim::engine {
namespace {

constexpr double kLatentHeat = constants::kMoistureLatentHeat; // J/kg: the zones' gains and the coil's water
constexpr double kUnmetFloor = 10.0; // W: smaller shortfalls are rounding

// Single-zone reheat and reheat fan systems: the same air handler and boxes,
// every box at its full flow.
bool constantVolume(const VavSystem& s)
{
    return s.type == static_cast<int>(SystemType::SZRH) || s.type == static_cast<int>(SystemType::RHFS) ||
        s.type == static_cast<int>(SystemType::SZCI);
}

bool changeoverType(int type)
{
    return type == static_cast<int>(SystemType::CBVAV) || type == static_cast<int>(SystemType::PVVT) ||
        type == static_cast<int>(SystemType::RESVVT);
}

bool packagedCoil(const VavSystem& s)
{
    return s.type == static_cast<int>(SystemType::PVAVS) || s.type == static_cast<int>(SystemType::PMZS) ||
        changeoverType(s.type);
}

void check(const VavSystem& s, const LoadsResults& loads, const WeatherYear& weather, std::size_t& hours)
{
    const std::string who = "system " + s.name;
    if (s.type != static_cast<int>(SystemType::VAVS) && s.type != static_cast<int>(SystemType::PIU) &&
        s.type != static_cast<int>(SystemType::PVAVS) && !constantVolume(s) && !dualDeck(s.type) &&
        !changeoverType(s.type))
        throw std::invalid_argument(who + ": system type " + systemTypeName(s.type) +
            " is not a VAV, constant-volume reheat, multizone or dual-duct system");
    if (s.zones.empty())
        throw std::invalid_argument(who + ": it serves no zone");
    if (s.supplyFan.designFlow <= 0)
        throw std::invalid_argument(who + ": its supply fan has no design flow");
    if (!packagedCoil(s) && s.chilledWaterCapacity <= 0)
        throw std::invalid_argument(who + ": its chilled-water coil has no capacity");
    if (s.minOutsideAirFlow < 0)
        throw std::invalid_argument(who + ": the minimum outside-air flow is negative");
    if (!s.demandOutsideAir.valid())
        throw std::invalid_argument(who + ": its demand-controlled outside air must not be negative");
    hours = 0;
    for (const VavZone& z : s.zones) {
        if (z.zone >= loads.spaces.size())
            throw std::invalid_argument(who + ": a zone is not among the simulated spaces");
        const SpaceResults& space = loads.spaces[z.zone];
        if (z.maxFlow <= 0 || z.minFlowFraction < 0 || z.minFlowFraction > 1)
            throw std::invalid_argument(
                who + ": the box of " + space.name + " needs a maximum flow and a minimum fraction of 0 to 1");
        const std::size_t n = space.coolingLoad.size();
        if (n == 0 || space.heatingLoad.size() != n || space.airTemperature.size() != n || (hours && n != hours))
            throw std::invalid_argument(who + ": the zones' loads do not cover the same hours");
        hours = n;
    }
    if (weather.hours.size() < hours)
        throw std::invalid_argument(who + ": the weather does not cover the zones' hours");
}

// The share of a coil's water the plant gave in hour h.
double plantShare(const std::shared_ptr<const std::vector<double>>& share, std::size_t h)
{
    return share && h < share->size() ? (*share)[h] : 1.0;
}

// A plant hot-water coil's heat in an hour the plant gave `share` of its
// water (the part on the domestic hot-water loop is the heaters', all given).
void plantGave(HeatingCoilResult& c, double share, bool& shortHour)
{
    const double plant = c.hotWater - c.domesticWater;
    if (share >= 1.0 || !(plant > 0))
        return;
    c.delivered -= (1.0 - share) * plant * (c.delivered / c.hotWater);
    shortHour = true;
}

bool shortOf(double unmet, double scale) { return std::abs(unmet) > std::max(kUnmetFloor, 0.01 * scale); }

// The most a box's air may miss its zone's load by and still meet it (as
// the hour's unmet load is counted), at a supply `lift` K from the zone.
double boxTolerance(const VavZone& box, double rhoCp, double lift)
{
    return std::max(kUnmetFloor, 0.01 * rhoCp * box.maxFlow * std::max(std::abs(lift), 1.0));
}

struct ChangeoverHour
{
    bool heats = false;
    double warmSupply = 0; // C, the supply while it heats
};

// A changeover unit's mode in an hour whose boxes see `boxLoad` (W,
// cooling positive). Its warm air is the hour's warm supply (`warmest`), or
// cooler where a box's minimum flow of it would over-warm a zone asking for
// heat, but no cooler than meets every such zone at its box's full flow.
// It heats when that air meets every zone: each zone
// asking for heat gets it (its reheat topping up a box at full flow), and
// no zone is over-warmed by its box's minimum flow (a zone asking for
// cooling or nothing always is, unless its minimum is nil). Otherwise it
// cools when the cold air meets every zone (the reheat of each box asking
// for heat carrying its zone), and when neither does, it heats if its zones
// together ask for heat.
ChangeoverHour changeoverHeats(const VavSystem& s, const LoadsResults& loads, std::size_t h,
    const std::vector<double>& boxLoad, double rhoCp, double coolingSupply, double warmest)
{
    ChangeoverHour r{false, warmest};
    if (std::ranges::none_of(boxLoad, [](double l) { return l < 0; }))
        return r;
    double needed = -std::numeric_limits<double>::infinity(), mostAtMinimum = warmest;
    for (std::size_t i = 0; i < s.zones.size(); ++i) {
        if (!(boxLoad[i] < 0))
            continue;
        const VavZone& box = s.zones[i];
        const double tz = loads.spaces[box.zone].airTemperature[h];
        needed = std::max(needed, tz - boxLoad[i] / (rhoCp * box.maxFlow));
        if (box.minFlowFraction > 0)
            mostAtMinimum = std::min(mostAtMinimum, tz - boxLoad[i] / (rhoCp * box.minFlowFraction * box.maxFlow));
    }
    r.warmSupply = std::min(warmest, std::max(needed, mostAtMinimum));
    bool warmMeets = true, coldMeets = true;
    for (std::size_t i = 0; i < s.zones.size(); ++i) {
        const VavZone& box = s.zones[i];
        const double tz = loads.spaces[box.zone].airTemperature[h], load = boxLoad[i];
        const double minimum = box.minFlowFraction * box.maxFlow;
        const double rise = r.warmSupply - tz, heat = -load; // heat asked, W
        const double warmTolerance = boxTolerance(box, rhoCp, rise);
        if (rhoCp * minimum * rise > heat + warmTolerance ||
            (heat > 0 && rhoCp * box.maxFlow * std::max(rise, 0.0) + box.reheat.capacity < heat - warmTolerance))
            warmMeets = false;
        const double lift = tz - coolingSupply;
        if (load < 0 && rhoCp * minimum * lift - load > box.reheat.capacity + boxTolerance(box, rhoCp, lift))
            coldMeets = false;
    }
    r.heats = warmMeets || (!coldMeets && std::accumulate(boxLoad.begin(), boxLoad.end(), 0.0) < 0);
    return r;
}

} // namespace

bool dualDeck(int type)
{
    return type == static_cast<int>(SystemType::MZS) || type == static_cast<int>(SystemType::DDS) ||
        type == static_cast<int>(SystemType::PMZS);
}

VavResults simulateVavSystem(const VavSystem& system, const LoadsResults& loads, const WeatherYear& weather,
    const std::function<void(std::size_t day)>& beforeDay)
{
    std::size_t hours = 0;
    check(system, loads, weather, hours);
    const bool packaged = packagedCoil(system);
    const bool decks = dualDeck(system.type);
    const bool dualFan = decks && system.hotDeckFan.designFlow > 0;
    const CoilRating rating = packaged ? rateCoil(system.dxCoil) : CoilRating{};

    VavResults r;
    r.name = system.name;
    r.zones.resize(system.zones.size());
    for (VavZoneResults& z : r.zones)
        for (auto* v : {&z.load, &z.flow, &z.airCooling, &z.reheat, &z.baseboard, &z.coldDeckFraction, &z.boxFanHeat,
                 &z.unmet, &z.naturalVentilation})
            v->assign(system.zoneHours ? hours : 1, 0.0);
    // A zone's air while the handler supplies none is the loads part's: each
    // hour starts with it (zero past the loads' hours) and takes the zone's
    // own balance where air is supplied. The hours go to the loads' scratch
    // file (when theirs are there) a week at a time, at their places in the
    // year (stepped past the year's end, the writing goes back to its start).
    for (std::size_t i = 0; i < system.zones.size(); ++i) {
        const HourSeries<float>& loadsW = loads.spaces[system.zones[i].zone].humidityRatio;
        r.zones[i].humidityRatio.startWriting(loadsW.scratch(), hours);
    }
    for (auto* v : {&r.flow, &r.outsideAirFraction, &r.outsideAirLoad, &r.fanHeat, &r.fanPower, &r.coolingCoil,
             &r.coolingCoilTotal, &r.coolingShortfall, &r.preheat, &r.chilledWater, &r.hotWater, &r.electric,
             &r.coolingElectric, &r.heatingElectric, &r.supplementaryElectric, &r.fuel, &r.heatingMode,
             &r.returnHumidityRatio, &r.supplyTemperature, &r.heatRecovered, &r.returnRelativeHumidity,
             &r.recoveryPreheat, &r.domesticWater, &r.coolingFuel, &r.evaporativeCooling, &r.evaporatedWater,
             &r.naturalVentilation})
        v->assign(hours, 0.0);
    if (system.unitWater)
        r.unitHotWater.assign(system.zones.size(), std::vector<double>(hours, 0.0));
    if (system.unitWater && system.baseboardWater)
        r.unitBaseboardWater.assign(system.zones.size(), std::vector<double>(hours, 0.0));
    if (system.preheatWater)
        r.unitPreheatWater.assign(1, std::vector<double>(hours, 0.0));

    const double ts = system.supplyTemperature;
    const double wr = system.returnHumidityRatio;
    // Heat carried per kelvin by a cubic metre a second of supply air; every
    // air-side flow of the hour is reckoned with it, so the balances are exact.
    const double rhoCp = (psychro::kCpAir + psychro::kCpVapour * wr) / psychro::specificVolume(ts, wr);
    std::vector<double> scratch;
    std::vector<double> ventedAir; // kg/s of outdoor air each zone's windows let in this hour
    const bool anyWindows =
        std::ranges::any_of(system.zones, [](const VavZone& z) { return z.naturalVentilation.present(); });
    // The air the system supplied the hour before: each zone's air is it
    // with the zone's latent gain added, and the return air their mixture, so
    // that the cooling coil removes the moisture the loads part passes.
    double suppliedW = wr;
    const double density = 1.0 / psychro::specificVolume(ts, wr);
    // The zones' air exchanged through openings with other spaces: a
    // neighbour that is a zone of this system brings its air of the hour
    // before (as the loads part's spaces see each other), a zone of another
    // system its air of the hour as that system left it (OtherSystemsAir.h;
    // where not known, taken as the zone's own air: nothing carried), any
    // other space brings the loads part's air of the hour.
    std::vector<int> zoneOfSpace(loads.spaces.size(), -1);
    for (std::size_t i = 0; i < system.zones.size(); ++i)
        zoneOfSpace[system.zones[i].zone] = int(i);
    std::vector<double> zoneAirBefore(system.zones.size(), wr), zoneAirNow(system.zones.size(), wr);
    const auto neighbourAir = [&](std::size_t space, std::size_t h) {
        if (space >= loads.spaces.size())
            return suppliedW;
        if (zoneOfSpace[space] >= 0)
            return zoneAirBefore[std::size_t(zoneOfSpace[space])];
        if (system.servedSpaces && space < system.servedSpaces->size() && (*system.servedSpaces)[space])
            // another system's zone: its air where known, else no moisture carried (NaN)
            return system.otherSystemsAir ? system.otherSystemsAir->at(space, h)
                                          : std::numeric_limits<double>::quiet_NaN();
        const HourSeries<float>& w = loads.spaces[space].humidityRatio;
        return h < w.size() ? double(w[h]) : suppliedW;
    };

    // The zones' own air in the hours they are supplied, for the other
    // systems' zones they meet through an opening (NaN: not supplied).
    std::vector<std::vector<float>> ownAir(system.zones.size());
    if (system.otherSystemsAir)
        for (std::size_t i = 0; i < system.zones.size(); ++i)
            if (system.otherSystemsAir->kept(system.zones[i].zone))
                ownAir[i].assign(hours, std::numeric_limits<float>::quiet_NaN());

    for (std::size_t step = 0; step < hours; ++step) {
        const std::size_t h = steppedHour(weather, step, hours);
        if (beforeDay && h % 24 == 0)
            beforeDay(h / 24);
        if (step > 0)
            zoneAirBefore = zoneAirNow;
        for (std::size_t i = 0; i < system.zones.size(); ++i) {
            const HourSeries<float>& loadsW = loads.spaces[system.zones[i].zone].humidityRatio;
            HourSeries<float>& zoneW = r.zones[i].humidityRatio;
            if (step > 0 && h == 0)
                zoneW.rewindTo(0); // on from the year's first hour
            zoneW.flushThrough(h); // the hours before this one are done
            zoneW.put(h, h < loadsW.size() ? loadsW[h] : 0.0f);
            if (h < loadsW.size())
                zoneAirNow[i] = loadsW[h];
            if (step == 0)
                zoneAirBefore[i] = zoneAirNow[i];
        }
        const std::size_t zh = system.zoneHours ? h : 0; // the hour in the zones' arrays
        const WeatherHour& wh = weather.hours[h];
        // The hour's air pressure: what saturates the air depends on it.
        const double pressure = wh.pressure > 0 ? wh.pressure : psychro::kStandardPressure;
        const double wo =
            psychro::humidityRatio(psychro::saturationPressure(std::min(wh.dewPoint, wh.dryBulb)), pressure);
        bool unmetHour = false;
        ventedAir.assign(anyWindows ? system.zones.size() : 0, 0.0);
        // A zone's windows against the cooling `need` (W) its box leaves.
        const auto openWindows = [&](std::size_t i, double need, bool mustMeetAll) {
            const VavZone& box = system.zones[i];
            if (!box.naturalVentilation.present() || !(need > 0))
                return 0.0;
            const VentHour at{h, loads.spaces[box.zone].airTemperature[h], wh.dryBulb, wo, pressure, wh.windSpeed};
            const VentResult vent = ventilate(box.naturalVentilation, at, need, mustMeetAll);
            if (!vent.open)
                return 0.0;
            r.zones[i].naturalVentilation[zh] = vent.cooling;
            r.naturalVentilation[h] += vent.cooling;
            r.fanPower[h] += vent.fanPower;
            r.electric[h] += vent.fanPower;
            ventedAir[i] = vent.massFlow;
            return vent.cooling;
        };
        const bool zoneAsks = std::ranges::any_of(system.zones, [&](const VavZone& box) {
            return loads.spaces[box.zone].coolingLoad[h] > 0 || loads.spaces[box.zone].heatingLoad[h] > 0;
        });
        if (!system.controls.fansRun(h, zoneAsks)) {
            // Off by its fan schedule: each zone's load (none where the zone
            // floats) is unmet but what its windows carry; nothing else runs.
            for (std::size_t i = 0; i < system.zones.size(); ++i) {
                const SpaceResults& space = loads.spaces[system.zones[i].zone];
                VavZoneResults& z = r.zones[i];
                z.load[zh] = space.coolingLoad[h] - space.heatingLoad[h];
                z.unmet[zh] = z.load[zh] - openWindows(i, z.load[zh], false);
                if (shortOf(z.unmet[zh], 0.0)) {
                    ++z.unmetHours;
                    unmetHour = true;
                }
            }
            r.returnHumidityRatio[h] = suppliedW;
            if (unmetHour)
                ++r.unmetHours;
            r.annualElectric += r.electric[h];
            continue;
        }
        const double tsHour = system.controls.cooling(h, ts);
        const double chilledShare = plantShare(system.plantChilledShare, h);
        const double hotShare = plantShare(system.plantHotShare, h);
        // The baseboards first: each box sees its zone's load with their heat.
        std::vector<double>& boxLoad = scratch;
        boxLoad.assign(system.zones.size(), 0.0);
        double flow = 0, flowTimesTz = 0;
        for (std::size_t i = 0; i < system.zones.size(); ++i) {
            const VavZone& box = system.zones[i];
            const SpaceResults& space = loads.spaces[box.zone];
            VavZoneResults& z = r.zones[i];
            z.load[zh] = space.coolingLoad[h] - space.heatingLoad[h];
            const HeatingCoilResult bb =
                operateBaseboard(box.baseboard, z.load[zh], wh.dryBulb, space.airTemperature[h], h);
            z.baseboard[zh] = bb.delivered;
            r.electric[h] += bb.electric;
            r.heatingElectric[h] += bb.electric;
            r.fuel[h] += bb.fuel;
            r.hotWater[h] += bb.hotWater;
            r.domesticWater[h] += bb.domesticWater;
            if (system.unitWater)
                (system.baseboardWater ? r.unitBaseboardWater : r.unitHotWater)[i][h] +=
                    std::max(0.0, bb.hotWater - bb.domesticWater);
            boxLoad[i] = z.load[zh] + bb.delivered;
            // A powered induction unit's fan: its heat is the box's to carry away.
            if (box.boxFanPower > 0 && (box.seriesFan || boxLoad[i] < 0)) {
                z.boxFanHeat[zh] = box.boxFanPower;
                r.fanPower[h] += box.boxFanPower;
                r.electric[h] += box.boxFanPower;
                boxLoad[i] += box.boxFanPower;
            }
        }
        // Reset to the warmest zone: the warmest supply that meets every
        // zone's cooling at its box's full flow, within the reset's range.
        double coolingSupply = tsHour;
        if (system.warmestReset) {
            coolingSupply = std::max(tsHour, system.maxResetTemperature);
            for (std::size_t i = 0; i < system.zones.size(); ++i)
                if (boxLoad[i] > 0)
                    coolingSupply = std::min(coolingSupply,
                        loads.spaces[system.zones[i].zone].airTemperature[h] -
                            boxLoad[i] / (rhoCp * system.zones[i].maxFlow));
            coolingSupply = std::clamp(coolingSupply, tsHour, std::max(tsHour, system.maxResetTemperature));
        }
        // The warm supply (a changeover unit's heating, a hot deck): reset
        // down to the coolest that meets every zone's heating at full flow.
        double warmSupply =
            system.controls.heating(h, decks ? system.hotDeckTemperature : system.heatingSupplyTemperature);
        if (system.controls.heatingToZones) {
            const double top = warmSupply, bottom = std::min(top, system.controls.heatingResetLimit);
            warmSupply = bottom;
            for (std::size_t i = 0; i < system.zones.size(); ++i)
                if (boxLoad[i] < 0)
                    warmSupply = std::max(warmSupply,
                        loads.spaces[system.zones[i].zone].airTemperature[h] -
                            boxLoad[i] / (rhoCp * system.zones[i].maxFlow));
            warmSupply = std::clamp(warmSupply, bottom, top);
        }
        // A changeover unit's mode (see changeoverHeats): its warm air no
        // warmer than its zones need.
        bool heatingMode = false;
        if (system.changeover) {
            const ChangeoverHour mode = changeoverHeats(system, loads, h, boxLoad, rhoCp, coolingSupply, warmSupply);
            heatingMode = mode.heats;
            warmSupply = mode.warmSupply;
        }
        const double supplyT = heatingMode ? warmSupply : coolingSupply;
        r.supplyTemperature[h] = supplyT;
        r.heatingMode[h] = heatingMode ? 1.0 : 0.0;
        for (std::size_t i = 0; i < system.zones.size() && !decks; ++i) {
            const VavZone& box = system.zones[i];
            const SpaceResults& space = loads.spaces[box.zone];
            VavZoneResults& z = r.zones[i];
            const double tz = space.airTemperature[h];
            const double load = boxLoad[i];
            const double lift = tz - supplyT; // negative while heating
            const bool asks = heatingMode ? load < 0 && lift < 0 : load > 0 && lift > 0;
            const double wanted = asks ? load / (rhoCp * lift) : 0.0;
            const double minimum = constantVolume(system) ? 1.0 : box.minFlowFraction;
            // The windows open only when they carry all the cooling the
            // box's minimum air leaves; the box then stays at that minimum.
            const double windows = openWindows(i, load - rhoCp * minimum * box.maxFlow * lift, true);
            double v = windows > 0 ? minimum * box.maxFlow : std::clamp(wanted, minimum * box.maxFlow, box.maxFlow);
            if (box.reverseAction && !heatingMode && load < 0 && lift > 0 && box.reheat.capacity > 0 &&
                box.maxReheatRise > lift) {
                // Past the largest rise at the minimum flow the damper opens, the air held at that rise.
                const double atRise = -load / (rhoCp * (box.maxReheatRise - lift));
                v = std::clamp(atRise, v, box.maxFlow);
            }
            const double air = rhoCp * v * lift;
            double met = air + windows; // a box without reheat over-cools the zone
            if (air > load && box.reheat.capacity > 0) {
                HeatingCoilResult c = operateHeatingCoil(box.reheat, air - load, {supplyT, wh.dryBulb, h});
                plantGave(c, hotShare, unmetHour);
                z.reheat[zh] = c.delivered;
                r.electric[h] += c.electric;
                r.heatingElectric[h] += c.electric;
                r.fuel[h] += c.fuel;
                r.hotWater[h] += c.hotWater;
                r.domesticWater[h] += c.domesticWater;
                if (system.unitWater)
                    r.unitHotWater[i][h] += std::max(0.0, c.hotWater - c.domesticWater);
                met -= c.delivered;
            }
            z.flow[zh] = v;
            z.airCooling[zh] = air;
            z.unmet[zh] = load - met;
            if (shortOf(z.unmet[zh], rhoCp * box.maxFlow * std::max(std::abs(lift), 1.0))) {
                ++z.unmetHours;
                unmetHour = true;
            }
            flow += v;
            flowTimesTz += v * tz;
        }
        for (std::size_t i = 0; i < system.zones.size() && decks; ++i) {
            // The windows carry all the zone's cooling or stay shut; open,
            // its decks mix to the zone's temperature.
            boxLoad[i] -= openWindows(i, boxLoad[i], true);
            flow += system.zones[i].maxFlow;
            flowTimesTz += system.zones[i].maxFlow * loads.spaces[system.zones[i].zone].airTemperature[h];
        }

        if (!(flow > 0)) {
            // No box takes air (minimum flows of 0 and no load): the air
            // handler idles, its fan and coils off.
            if (unmetHour)
                ++r.unmetHours;
            r.annualElectric += r.electric[h];
            r.annualFuel += r.fuel[h];
            r.annualHotWater += r.hotWater[h];
            continue;
        }
        const double tr = flowTimesTz / flow;
        double returnW = 0;
        for (std::size_t i = 0; i < system.zones.size(); ++i) {
            const SpaceResults& space = loads.spaces[system.zones[i].zone];
            const double v = decks ? system.zones[i].maxFlow : r.zones[i].flow[zh];
            double wz = wr;
            const double vented = ventedAir.empty() ? 0.0 : ventedAir[i];
            if (h < space.latentGain.size() && (v > 0 || vented > 0)) {
                // The zone's moisture balance over the hour, its air mixed:
                // the supply air and the outdoor air let in (by infiltration
                // and the opened windows) mix with the gains' moisture and
                // leave as much air as they bring.
                const double infiltration = h < space.infiltrationAir.size() ? double(space.infiltrationAir[h]) : 0.0;
                const double supplied = density * v;
                const double water = std::max(0.0, double(space.latentGain[h])) / kLatentHeat;
                double in = supplied * suppliedW + (infiltration + vented) * wo + water;
                double out = supplied + infiltration + vented;
                for (const SpaceResults::OpeningAir& o : space.openingAir)
                    if (h < o.air.size() && o.air[h] > 0) {
                        const double other = neighbourAir(o.otherSpace, h);
                        if (std::isnan(other))
                            continue;
                        in += o.air[h] * other;
                        out += o.air[h];
                    }
                wz = std::min(psychro::saturationHumidityRatio(space.airTemperature[h], pressure), in / out);
            } else if (h < space.latentGain.size())
                wz = suppliedW;
            returnW += v * wz;
            if (v > 0 || vented > 0) {
                r.zones[i].humidityRatio.put(h, float(wz));
                zoneAirNow[i] = wz;
                if (!ownAir[i].empty())
                    ownAir[i][h] = float(wz);
            }
        }
        returnW /= flow;
        r.returnHumidityRatio[h] = returnW;
        r.returnRelativeHumidity[h] = psychro::relativeHumidity(tr, returnW, pressure);
        FanResult fan =
            operateFan(system.supplyFan, system.constantFan ? 1.0 : std::min(1.0, flow / system.supplyFan.designFlow));
        double fanRise = fan.heatToAir / (rhoCp * flow);
        // Two deck fans: each deck's air warmed by its own fan's heat per unit
        // of air, at first as at full flow (the control's estimate of the
        // cold deck's rise); the decks' own flows settle it below.
        double hotRise = 0;
        if (dualFan) {
            const FanResult cold = operateFan(system.supplyFan, 1.0), hot = operateFan(system.hotDeckFan, 1.0);
            fanRise = cold.heatToAir / (rhoCp * system.supplyFan.designFlow);
            hotRise = hot.heatToAir / (rhoCp * system.hotDeckFan.designFlow);
            fan = {}; // reckoned below, from the decks' air
        }
        const double fMin = system.demandOutsideAir.present ? std::min(1.0, system.demandOutsideAir.at(h) / flow)
            : system.minOutsideAirShare > 0                 ? std::min(1.0, system.minOutsideAirShare)
                                                            : std::min(1.0, system.minOutsideAirFlow / flow);
        double f = fMin;
        const bool economise = system.enthalpyEconomiser
            ? psychro::enthalpy(wh.dryBulb, wo) < psychro::enthalpy(tr, returnW)
            : wh.dryBulb <= system.economiserLimit;
        if (system.economiser && !heatingMode && wh.dryBulb < tr && economise)
            f = std::clamp((tr - (supplyT - fanRise)) / (tr - wh.dryBulb), f, 1.0);
        // The exchanger on the outside air, against the return air going out.
        RecoveryHour ervHour;
        ervHour.hour = h;
        ervHour.zoneLoad = std::accumulate(boxLoad.begin(), boxLoad.end(), 0.0);
        ervHour.minimumAir = f <= fMin;
        ervHour.fanEfficiency = system.supplyFan.efficiency;
        ervHour.returnT = tr;
        ervHour.outsideFraction = f;
        ervHour.mixedAirTarget = supplyT - fanRise; // the air handler's supply, less the fan's heat
        ervHour.mixedAirTargetGiven = !heatingMode;
        const RecoveryResult erv = recoverHeat(system.heatRecovery, {wh.dryBulb, wo}, {tr, returnW}, f * flow, ervHour);
        const AirState entering{tr + f * (erv.leaving.t - tr) + fanRise, (1 - f) * returnW + f * erv.leaving.w};
        double coldW = entering.w; // of the air leaving the cooling coil

        r.flow[h] = flow;
        r.outsideAirFraction[h] = f;
        r.outsideAirLoad[h] = rhoCp * flow * f * (erv.leaving.t - tr);
        r.heatRecovered[h] = rhoCp * flow * f * (erv.leaving.t - wh.dryBulb - erv.outsidePreheat);
        if (erv.preheatRise() > 0) {
            // Frost preheat, from the air handler's heating source.
            const bool ownCoil = !system.heatPumpHeating && system.preheat.capacity > 0;
            r.recoveryPreheat[h] = rhoCp * flow * f * erv.preheatRise();
            const HeatingCoilResult p = frostPreheat(ownCoil ? &system.preheat : nullptr, r.recoveryPreheat[h]);
            r.electric[h] += p.electric;
            r.heatingElectric[h] += p.electric;
            r.fuel[h] += p.fuel;
            r.hotWater[h] += p.hotWater;
            r.domesticWater[h] += p.domesticWater;
            if (system.preheatWater)
                r.unitPreheatWater[0][h] += p.hotWater - p.domesticWater;
        }
        r.fanPower[h] += erv.fanPower;
        r.electric[h] += erv.fanPower;
        r.fanHeat[h] = fan.heatToAir;
        r.fanPower[h] += fan.power + system.exhaustFanPower;
        r.electric[h] += system.exhaustFanPower;
        r.electric[h] += fan.power;

        // The decks: the cold deck at the supply temperature (or the entering
        // air when that is colder), the hot deck at its temperature (or the
        // entering air when that is warmer); each zone's mixture meets its load.
        double coldFlow = flow, hotFlow = 0;
        const double mixedT = entering.t - fanRise; // before the fan
        double tc = decks ? std::min(coolingSupply, entering.t) : supplyT;
        double hotEntering = dualFan ? mixedT + hotRise : entering.t;
        double th = std::max(warmSupply, hotEntering);
        // Each zone's share of cold-deck air at the decks' temperatures.
        const auto splitDecks = [&](bool record) {
            coldFlow = hotFlow = 0;
            for (std::size_t i = 0; i < system.zones.size(); ++i) {
                const VavZone& box = system.zones[i];
                const double tz = loads.spaces[box.zone].airTemperature[h];
                const double v = box.maxFlow;
                const double wantedSupply = tz - boxLoad[i] / (rhoCp * v);
                const double x = th - tc > 1e-9 ? std::clamp((th - wantedSupply) / (th - tc), 0.0, 1.0) : 1.0;
                coldFlow += x * v;
                hotFlow += (1 - x) * v;
                if (!record)
                    continue;
                VavZoneResults& z = r.zones[i];
                const double supply = x * tc + (1 - x) * th;
                z.flow[zh] = v;
                z.coldDeckFraction[zh] = x;
                z.airCooling[zh] = rhoCp * v * (tz - supply);
                z.unmet[zh] = boxLoad[i] - z.airCooling[zh];
                if (shortOf(z.unmet[zh], rhoCp * v * std::max(th - tc, 1.0))) {
                    ++z.unmetHours;
                    unmetHour = true;
                }
            }
        };
        AirState coldEntering = entering; // the cold deck's air at its coil
        if (dualFan) {
            // Each deck's fan runs at its deck's share of the air by its own
            // curve, and its heat warms that deck's air: the split and the
            // fans' heat are settled together (a few passes; with power in
            // proportion to the air the first pass is already settled).
            FanResult cold, hot;
            for (int pass = 0; pass < 20; ++pass) {
                const double coldBefore = coldFlow, hotBefore = hotFlow;
                splitDecks(false);
                cold = operateFan(system.supplyFan, coldFlow / system.supplyFan.designFlow);
                hot = operateFan(system.hotDeckFan, hotFlow / system.hotDeckFan.designFlow);
                if (coldFlow > 0)
                    fanRise = cold.heatToAir / (rhoCp * coldFlow);
                if (hotFlow > 0)
                    hotRise = hot.heatToAir / (rhoCp * hotFlow);
                tc = std::min(coolingSupply, mixedT + fanRise);
                hotEntering = mixedT + hotRise;
                th = std::max(warmSupply, hotEntering);
                if (pass > 0 && std::abs(coldFlow - coldBefore) <= 1e-12 * flow &&
                    std::abs(hotFlow - hotBefore) <= 1e-12 * flow)
                    break;
            }
            coldEntering.t = mixedT + fanRise;
            r.fanHeat[h] = cold.heatToAir + hot.heatToAir;
            r.fanPower[h] += cold.power + hot.power;
            r.electric[h] += cold.power + hot.power;
        }
        if (decks)
            splitDecks(true);
        double need = rhoCp * coldFlow * (coldEntering.t - tc);
        if (decks) // the hot deck's heat, negative as cooling
            need -= rhoCp * hotFlow * (th - hotEntering);
        double net = 0;
        const double coolNeed = decks ? rhoCp * coldFlow * (coldEntering.t - tc) : need;
        if (coolNeed > 0) {
            // The flows are reckoned at the supply state (as rhoCp): the same air's mass.
            const double massFlow = coldFlow * density;
            // The evaporative cooler first (EvaporativeCooler.h), the coil what it leaves.
            const EvaporativeCooler& cooler = system.evaporativeCooler;
            const EvaporativeRun evaporated = cooler.stages == EvaporativeStages::none
                ? EvaporativeRun{0.0, 0.0, entering}
                : runEvaporativeCooler(cooler,
                      evaporativeCapacity(cooler, entering,
                          cooler.returnSecondary ? AirState{tr, returnW} : AirState{wh.dryBulb, wo}, rhoCp * coldFlow,
                          pressure, wh.dryBulb),
                      coolNeed, true, entering, rhoCp * coldFlow, massFlow);
            r.evaporativeCooling[h] = evaporated.cooling;
            r.evaporatedWater[h] = evaporated.water * 3600.0;
            coldW = evaporated.leaving.w;
            const AirState coilEntering = evaporated.leaving;
            const double coilNeed = coolNeed - evaporated.cooling;
            if (coilNeed <= 0) {
                r.coolingCoil[h] = evaporated.cooling;
            } else if (packaged) {
                const CoolingCoilResult c =
                    operateCoil(system.dxCoil, rating, coilEntering, massFlow, wh.dryBulb, coilNeed, pressure);
                r.coolingCoil[h] = evaporated.cooling + c.sensible;
                r.coolingCoilTotal[h] = c.total;
                if (system.gasEngine.present) // the engine does the compressor's work
                    r.coolingFuel[h] = c.power / system.gasEngine.shaftEfficiency;
                else {
                    r.electric[h] += c.power;
                    r.coolingElectric[h] = c.power;
                }
                coldW = coilEntering.w + c.partLoadRatio * (c.leaving.w - coilEntering.w);
            } else {
                // Air leaves the coil at the supply temperature, saturated at
                // most; what it must lose of its moisture is condensed.
                const double leavingW = std::min(coilEntering.w, psychro::saturationHumidityRatio(tc, pressure));
                const double total = coilNeed + massFlow * kLatentHeat * (coilEntering.w - leavingW);
                const double asked = chilledCoilShare(system.chilledWaterCapacity, total, coilNeed, coilEntering.t,
                    rhoCp * coldFlow, system.chilledWaterSecondary.get(), wh.dryBulb, h);
                const double share = asked * chilledShare;
                if (chilledShare < 1.0 && total * asked > 0)
                    unmetHour = true; // the plant fell short
                r.coolingCoil[h] = evaporated.cooling + coilNeed * share;
                r.coolingCoilTotal[h] = total * share;
                r.chilledWater[h] = total * asked;
                coldW = coilEntering.w - share * (coilEntering.w - leavingW);
            }
            net = r.coolingCoil[h];
        }
        const double heatNeed = decks ? rhoCp * hotFlow * (th - hotEntering) : std::max(0.0, -need);
        if (heatNeed > 0 && system.heatPumpHeating && system.gasEngine.present) {
            const GasEngineHeatingResult c =
                operateGasEngineHeating(system.heatPump, system.gasEngine, heatNeed, wh.dryBulb);
            r.preheat[h] = c.delivered;
            r.fuel[h] += c.fuel;
            r.electric[h] += c.supplementary;
            r.supplementaryElectric[h] += c.supplementary;
            net -= c.delivered;
        } else if (heatNeed > 0 && system.heatPumpHeating) {
            const HeatPumpHeatingResult c = operateHeatPumpHeating(system.heatPump, heatNeed, wh.dryBulb);
            r.preheat[h] = c.delivered;
            r.electric[h] += c.compressorPower + c.supplementary;
            r.heatingElectric[h] += c.compressorPower;
            r.supplementaryElectric[h] += c.supplementary;
            net -= c.delivered;
        } else if (heatNeed > 0 && system.preheat.capacity > 0) {
            HeatingCoilResult c =
                operateHeatingCoil(system.preheat, heatNeed, {decks ? hotEntering : entering.t, wh.dryBulb, h});
            plantGave(c, hotShare, unmetHour);
            r.preheat[h] = c.delivered;
            r.electric[h] += c.electric;
            r.heatingElectric[h] += c.electric;
            r.fuel[h] += c.fuel;
            r.hotWater[h] += c.hotWater;
            r.domesticWater[h] += c.domesticWater;
            net -= c.delivered;
        }
        suppliedW = (coldFlow * coldW + hotFlow * entering.w) / flow;
        r.coolingShortfall[h] = need - net;
        const double coilScale = packaged ? system.dxCoil.ratedCapacity : system.chilledWaterCapacity;
        const double heatScale = system.heatPumpHeating && system.gasEngine.present
            ? gasEngineHeatingCapacity(system.heatPump, system.gasEngine, wh.dryBulb)
            : system.heatPumpHeating ? system.heatPump.ratedCapacity + system.heatPump.supplementaryCapacity
                                     : system.preheat.capacity;
        if (shortOf(r.coolingShortfall[h], need > 0 ? coilScale : heatScale))
            unmetHour = true;
        if (unmetHour)
            ++r.unmetHours;
        r.annualElectric += r.electric[h];
        r.annualFuel += r.fuel[h];
        r.annualChilledWater += r.chilledWater[h];
        r.annualHotWater += r.hotWater[h];
    }
    for (VavZoneResults& z : r.zones)
        z.humidityRatio.flushThrough(hours);
    for (std::size_t i = 0; i < system.zones.size(); ++i)
        for (std::size_t h = 0; h < ownAir[i].size(); ++h)
            system.otherSystemsAir->record(system.zones[i].zone, h, ownAir[i][h]);
    return r;
}

} // namespace zefsim::engine
