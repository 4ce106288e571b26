/*
 * Finds the hourly water temperature of loops that heat pumps share, and charges the loop's cooler
 * and boiler energy back to the systems on it. The units' heat sets the water and the water sets
 * the units' heat, so a loop run and a re-simulation of its systems alternate until the water
 * settles or the passes run out. Only then are cooler electricity and hot water added to the
 * results, since a re-simulation replaces them whole. Split systems are handled as one member a
 * loop and joined again at the end. Loops without heat pumps take a plain path with no water
 * temperature.
 */
#include "WaterLoops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "HeatExchangers.h"
#include "LoopParts.h"
#include "PhysicalConstants.h"
#include "Plant.h"
#include "RunCalendar.h"

namespace zefsim::engine {
namespace {

constexpr double kWaterHeatCapacity = 4186.0; // J/(kg K)
constexpr double kSecondsPerHour = 3600.0;
// Re-simulations of a loop's units at most, and the change of its water
// (K, any hour) below which the passes agree.
constexpr int kMostPasses = 3;
// Compared with the largest change of any single hour, not with a mean, so one unsettled hour is
// enough for another pass.
constexpr double kWaterAgrees = 0.05;

// Hours past the end of the schedule count as on, so an empty schedule means always on.
bool on(const std::vector<unsigned char>& hours, std::size_t h) { return h >= hours.size() || hours[h] != 0; }

double largestChange(const std::vector<double>& a, const std::vector<double>& b)
{
    // Series of different length can never agree: the large start value keeps the result above any
    // tolerance. Two empty series differ by 0.
    double most = a.size() == b.size() ? 0.0 : 1e9;
    for (std::size_t h = 0; h < a.size() && h < b.size(); ++h)
        most = std::max(most, std::abs(a[h] - b[h]));
    return most;
}

// The water of a floating loop held within its limits: what would pass one
// is spilled (the units stop for the hour: 1 above, 2 below).
double heldWithinLimits(
    const WaterLoopBand& band, double next, double wattsPerKelvin, FloatingLoopHours& r, std::size_t h)
{
    // The spill carries a sign, positive above the upper limit and negative below the lower. With
    // 4186 W/K, a limit of 40 C and water heading for 41 C, 4186 W is spilled and the water stays
    // at 40 C.
    if (next > band.highest) {
        r.spilled[h] = (next - band.highest) * wattsPerKelvin;
        r.stopped[h] = 1;
        return band.highest;
    }
    if (next < band.lowest) {
        r.spilled[h] = (next - band.lowest) * wattsPerKelvin;
        r.stopped[h] = 2;
        return band.lowest;
    }
    return next;
}

} // namespace

// Steps the loop's water through the hours as one well-mixed mass: the units' heat moves it, then
// the cooler and boiler pull it back to the band in their own hours, and the outer limits catch
// what is left. Each hour starts from the water the one before it left.
FloatingLoopHours floatWaterLoop(const WaterLoopBand& band, const std::vector<double>& heat, std::size_t firstHour)
{
    // Written as negated comparisons so that a NaN fails them too.
    if (!(band.mass > 0) || !(band.low < band.high) || !(band.lowest <= band.low) || !(band.highest >= band.high))
        throw std::invalid_argument("water loop: its water's mass must be positive and its limits ordered (lowest <= "
                                    "low < high <= highest)");
    const double perJoule = 1.0 / (band.mass * kWaterHeatCapacity); // K per J
    // The constant heat over one hour that moves the water by 1 K: 3600 kg gives 4186 W/K.
    const double wattsPerKelvin = band.mass * kWaterHeatCapacity / kSecondsPerHour;
    FloatingLoopHours r;
    const std::size_t hours = heat.size();
    for (auto* v : {&r.water, &r.cooler, &r.boiler, &r.spilled})
        v->assign(hours, 0.0);
    r.stopped.assign(hours, 0);
    double t = std::clamp(band.start, band.lowest, band.highest);
    for (std::size_t step = 0; step < hours; ++step) {
        // Starts at the run's first hour and wraps round, while results keep their calendar index:
        // with 5 hours and a first hour of 3 the order is 3, 4, 0, 1, 2.
        const std::size_t h = firstHour > 0 && firstHour < hours ? (firstHour + step) % hours : step; // steppedHour
        // Stored before the hour's heat is added, so the units see the water as the hour begins
        // and not as it ends.
        r.water[h] = t;
        if (!on(band.loopHours, h))
            continue; // no flow: the water stands
        double next = t + heat[h] * kSecondsPerHour * perJoule;
        // Takes out just enough to end the hour at the band's top. From 30 C, 8372 W at 4186 W/K
        // would lead to 32 C; with the top at 31 C the cooler takes 4186 W.
        if (on(band.coolerHours, h) && next > band.high) {
            r.cooler[h] = (next - band.high) * wattsPerKelvin;
            next = band.high;
        }
        if (on(band.boilerHours, h) && next < band.low) {
            r.boiler[h] = (band.low - next) * wattsPerKelvin;
            next = band.low;
        }
        // Has to follow the cooler and boiler, so that only what they could not hold counts as
        // spilled and stops the units.
        next = heldWithinLimits(band, next, wattsPerKelvin, r, h);
        // The small margin keeps water held exactly at a band edge from being counted through
        // rounding.
        if (next > band.high + 1e-9 || next < band.low - 1e-9)
            ++r.outsideBandHours;
        t = next;
    }
    r.endWater = t;
    return r;
}

// Runs a field whose loop stores no heat: the water of an hour is what leaves the field in that
// same hour, unlike the floating loops, which record the water at the hour's start.
FieldHours runLoopField(
    const GroundLoop& loop, const std::vector<double>& heat, const WeatherYear& weather, double coolerAbove)
{
    GroundLoopField field(loop);
    FieldHours r;
    for (auto* v : {&r.water, &r.field, &r.cooler})
        v->assign(heat.size(), 0.0);
    for (std::size_t step = 0; step < heat.size(); ++step) {
        const std::size_t h = steppedHour(weather, step, heat.size());
        // Without a limit the field takes everything and the cooler's remainder is zero.
        const double q = coolerAbove > 0 ? fieldHeatWithin(field, heat[h], coolerAbove) : heat[h];
        r.field[h] = q;
        r.cooler[h] = heat[h] - q;
        r.water[h] = field.leavingWater(q);
        // The field carries the ground's state from hour to hour, so the hour is closed only after
        // its leaving water has been read, and the hours must come in run order.
        field.endHour(q, h < weather.hours.size() ? &weather.hours[h] : nullptr);
    }
    return r;
}

// As the floating loop, but with a ground field in place of the cooler and boiler: the cooler's
// hours are those in which the field may take heat, the boiler's those in which it may give it.
// The band's low and high only serve to count hours outside it.
FloatingLoopHours floatFieldLoop(const WaterLoopBand& band, const GroundLoop& loop, const std::vector<double>& heat,
    const WeatherYear& weather, double coolerAbove)
{
    if (!(band.mass > 0) || !(band.lowest < band.highest))
        throw std::invalid_argument("water loop: its water's mass must be positive and its limits ordered");
    const double perJoule = 1.0 / (band.mass * kWaterHeatCapacity); // K per J
    const double wattsPerKelvin = band.mass * kWaterHeatCapacity / kSecondsPerHour;
    GroundLoopField field(loop);
    FloatingLoopHours r;
    const std::size_t hours = heat.size();
    for (auto* v : {&r.water, &r.cooler, &r.boiler, &r.spilled, &r.field})
        v->assign(hours, 0.0);
    r.stopped.assign(hours, 0);
    double t = std::clamp(band.start, band.lowest, band.highest);
    for (std::size_t step = 0; step < hours; ++step) {
        const std::size_t h = steppedHour(weather, step, hours);
        const WeatherHour* wh = h < weather.hours.size() ? &weather.hours[h] : nullptr;
        const bool flows = on(band.loopHours, h);
        // Needs flow and heat of the matching sign; an hour with no net heat leaves the field
        // idle.
        const bool fieldRuns =
            flows && ((heat[h] > 0 && on(band.coolerHours, h)) || (heat[h] < 0 && on(band.boilerHours, h)));
        if (fieldRuns) {
            // The loop's water and the field's leave the hour at one
            // temperature: the field takes the units' heat less what the
            // water stores on its way there (the field is linear in its heat:
            // T = T0 + k q, and M c (T - t) / 3600 = Q - q).
            const double t0 = field.leavingWater(0.0), k = field.leavingWaterPerWatt();
            // Putting T into the storage balance and solving for q gives this line. With 1000 W/K,
            // t0 = 15, t = 20, k = 0.001 and 6000 W, q = (6000 + 5000) / 2 = 5500 W and the water
            // ends at 20.5 C; the other 500 W warms it by that 0.5 K. The sign of q may differ
            // from the heat's when the ground is warmer than the loop.
            double q = (heat[h] - wattsPerKelvin * (t0 - t)) / (1.0 + wattsPerKelvin * k);
            r.water[h] = t;
            double next = t0 + k * q;
            if (coolerAbove > 0 && heat[h] > 0 && next > coolerAbove) {
                // The cooler beside the field: the field first, as much as
                // leaves its water at the limit (none when the ground is
                // warmer), the cooler the rest, the water ending at the limit.
                q = k > 0 && coolerAbove > t0 ? (coolerAbove - t0) / k : 0.0;
                // When the field takes nothing, the water goes where the heat alone would bring
                // it, which may be below the limit; the cooler's balance then comes to zero.
                next = q > 0 ? coolerAbove : t + heat[h] * kSecondsPerHour * perJoule;
                const double held = std::min(next, coolerAbove);
                // Heat less the field's part less what the water stores. In the example above with
                // a limit of 20.2 C, the field takes 5200 W, the water stores 200 W and the cooler
                // gets 600 W.
                r.cooler[h] = heat[h] - q - wattsPerKelvin * (held - t);
                next = held;
            }
            r.field[h] = q;
            t = next;
            field.endHour(q, wh);
        } else {
            r.water[h] = t;
            // An idle hour is still passed on, with zero heat, so that the field's hours keep step
            // with the run's.
            field.endHour(0.0, wh);
            if (flows) {
                double next = t + heat[h] * kSecondsPerHour * perJoule;
                // The cooler beside the field holds the limit in its hours.
                if (coolerAbove > 0 && on(band.coolerHours, h) && next > coolerAbove) {
                    r.cooler[h] = (next - coolerAbove) * wattsPerKelvin;
                    next = coolerAbove;
                }
                // The outer limits, with their spill and stops, are applied only in flowing hours
                // in which the field is idle.
                t = heldWithinLimits(band, next, wattsPerKelvin, r, h);
            }
        }
        if (flows && (t > band.high + 1e-9 || t < band.low - 1e-9))
            ++r.outsideBandHours;
    }
    r.endWater = t;
    return r;
}

// Groups the members by loop name, repeats loop run and re-simulation for each loop, shares out
// the cooler's and boiler's energy, then rejoins split systems. The given results are changed in
// place.
std::vector<WaterLoopResults> runWaterLoops(const std::vector<ZonalSystem>& systemsGiven,
    std::vector<SystemResults>& resultsGiven, const WeatherYear& weather,
    const std::function<SystemResults(const ZonalSystem&)>& simulate, const LoadsResults* loads)
{
    // The systems on loops: a system split over loops (LoopParts.h) as one
    // system a loop, its results each loop's.
    const std::vector<LoopMember> members = loopMembers(systemsGiven, resultsGiven, loads);
    std::vector<const ZonalSystem*> systems;
    // These point into the caller's results, for a split system into its parts, so writing through
    // them updates the caller's data; neither vector may be resized while they are in use.
    std::vector<SystemResults*> resultsOf;
    for (const LoopMember& m : members) {
        systems.push_back(m.system);
        resultsOf.push_back(m.results);
    }
    const auto results = [&](std::size_t k) -> SystemResults& { return *resultsOf[k]; };
    std::vector<WaterLoopResults> out;
    std::vector<std::vector<std::size_t>> onLoop; // as out: its members
    std::vector<unsigned char> split(systemsGiven.size(), 0); // a split system one of whose loops runs here
    for (std::size_t k = 0; k < systems.size(); ++k) {
        const ZonalSystem& s = *systems[k];
        // A member counts only if it has a band or a field and at least one unit on the water
        // loop.
        if ((!s.loopBand && !s.groundLoop.present()) ||
            std::ranges::none_of(s.units, [](const HvacSystem& u) { return u.waterLoop; }))
            continue;
        auto it = std::ranges::find(out, s.loopName, &WaterLoopResults::loop);
        if (it == out.end()) {
            out.push_back({});
            onLoop.emplace_back();
            it = out.end() - 1;
            it->loop = s.loopName;
            it->floating = s.loopBand != nullptr;
        }
        onLoop[std::size_t(it - out.begin())].push_back(k);
        if (std::ranges::find(it->systems, members[k].owner) == it->systems.end())
            it->systems.push_back(members[k].owner);
        if (members[k].part >= 0)
            split[members[k].owner] = 1;
    }
    for (std::size_t index = 0; index < out.size(); ++index) {
        WaterLoopResults& loop = out[index];
        const std::vector<std::size_t>& loopSystems = onLoop[index];
        // The band, the field and the cooler's limit of the whole loop are read from its first
        // member.
        const ZonalSystem& first = *systems[loopSystems.front()];
        // Summed afresh in each pass because re-simulation replaces the members' heat; shorter
        // series count as zero past their end.
        const auto summed = [&] {
            std::vector<double> heat;
            for (std::size_t k : loopSystems) {
                const std::vector<double>& q = results(k).loopHeat;
                heat.resize(std::max(heat.size(), q.size()), 0.0);
                for (std::size_t h = 0; h < q.size(); ++h)
                    heat[h] += q[h];
            }
            return heat;
        };
        std::vector<unsigned char> stopped;
        std::vector<double> water;
        // At most four loop runs with three re-simulations between them. The loop leaves right
        // after a loop run, so the water always belongs to the heat of the latest results.
        for (int pass = 0;; ++pass) {
            loop.heat = summed();
            std::vector<double> seen = std::move(water);
            bool stopsChanged = false;
            if (loop.floating) {
                loop.hours = first.groundLoop.present()
                    ? floatFieldLoop(*first.loopBand, first.groundLoop, loop.heat, weather, first.loopFieldCoolerAbove)
                    : floatWaterLoop(*first.loopBand, loop.heat, weather.firstHour);
                water = loop.hours.water;
                std::vector<unsigned char> merged = loop.hours.stopped;
                // Stops are only ever added. A stopped unit moves no heat, so its hour would no
                // longer spill, and without the merge it would start again and the passes could
                // swing to and fro. An hour stopped above in one pass and below in another holds 1
                // | 2 = 3.
                for (std::size_t h = 0; h < merged.size() && h < stopped.size(); ++h)
                    merged[h] |= stopped[h];
                stopsChanged = merged != stopped;
                stopped = std::move(merged);
            } else {
                FieldHours f = runLoopField(first.groundLoop, loop.heat, weather, first.loopFieldCoolerAbove);
                water = std::move(f.water);
                loop.hours.field = std::move(f.field);
                loop.hours.cooler = std::move(f.cooler);
            }
            loop.passes = pass + 1;
            if (pass == kMostPasses || (pass > 0 && !stopsChanged && largestChange(water, seen) < kWaterAgrees))
                break;
            // Keeps the water the units are about to be simulated on, which can differ slightly
            // from that of the final loop run.
            loop.seen = water;
            loop.unitsStopped = stopped;
            const auto shared = std::make_shared<const std::vector<double>>(water);
            for (std::size_t k : loopSystems) {
                // Works on a copy, so the given system keeps its own settings; the water series is
                // shared by all copies.
                ZonalSystem s = *systems[k];
                s.loopWater = shared;
                s.loopStopped = stopped;
                results(k) = simulate(s);
            }
        }
        if (!loop.floating && first.loopFieldCoolerAbove <= 0)
            continue;
        // The sharing below reads the boiler at each hour of the cooler, and a field run fills in
        // no boiler.
        if (!loop.floating) // a field beside the loop's cooler: the cooler's water at its limit
            loop.hours.boiler.assign(loop.hours.cooler.size(), 0.0);
        const double coolerWater = loop.floating ? first.loopBand->high : first.loopFieldCoolerAbove;
        // Each system's share of the cooler (its fan at the systems' EIR)
        // and of the boiler's hot water: as its heat rejected (drawn) in the
        // hour; the first system's when none of them rejected (drew).
        const FloatingLoopHours& f = loop.hours;
        for (std::size_t h = 0; h < loop.heat.size() && h < f.cooler.size(); ++h) {
            for (const bool cooling : {true, false}) {
                const double total = cooling ? f.cooler[h] : f.boiler[h];
                if (!(total > 0))
                    continue;
                double side = 0;
                for (std::size_t k : loopSystems)
                    if (h < results(k).loopHeat.size())
                        side += std::max(0.0, cooling ? results(k).loopHeat[h] : -results(k).loopHeat[h]);
                for (std::size_t k : loopSystems) {
                    SystemResults& r = results(k);
                    if (h >= r.loopHeat.size())
                        continue;
                    const double own = std::max(0.0, cooling ? r.loopHeat[h] : -r.loopHeat[h]);
                    // If two systems reject 2000 W and 1000 W, they carry 2/3 and 1/3 of the
                    // cooler; one that draws heat in that hour carries none. The first-member rule
                    // covers hours in which stored heat alone calls for the cooler.
                    const double share = side > 0 ? own / side : k == loopSystems.front() ? 1.0 : 0.0;
                    if (!(share > 0))
                        continue;
                    if (cooling) {
                        const double dryBulb = h < weather.hours.size() ? weather.hours[h].dryBulb : 0.0;
                        std::vector<double> dryFans;
                        // The fan is worked out for the loop's total heat and then scaled, so the
                        // part load is that of the whole cooler and not of one system's share.
                        const double fan =
                            loopCoolerElectric(*systems[k], total, coolerWater, dryBulb, nullptr, &dryFans) * share;
                        r.heatRejectionElectric[h] += fan;
                        addLoopDryCoolerFans(r, dryFans, h, share);
                        // The same fan power goes into the heat rejection, the hourly total and
                        // the annual sum; all three must move together to stay consistent.
                        r.electric[h] += fan;
                        r.annualElectric += fan;
                    } else {
                        r.hotWater[h] += total * share;
                        r.annualHotWater += total * share;
                        shareMakeUpToUnits(r, h, total * share);
                    }
                }
            }
        }
    }
    // A split system's results again the sum of its loops'.
    for (std::size_t k = 0; k < systemsGiven.size() && k < resultsGiven.size(); ++k)
        if (split[k]) {
            // Comes after the sharing, which wrote into these parts; the joined result replaces
            // the whole entry, so the member pointers to its parts must not be used from here on.
            std::vector<SystemResults> parts = std::move(resultsGiven[k].loopParts);
            resultsGiven[k] = joinLoopParts(systemsGiven[k], std::move(parts), &resultsGiven[k]);
        }
    return out;
}

std::vector<LoopMember> loopMembers(
    const std::vector<ZonalSystem>& systems, std::vector<SystemResults>& results, const LoadsResults* loads)
{
    std::vector<LoopMember> members;
    for (std::size_t k = 0; k < systems.size() && k < results.size(); ++k) {
        const ZonalSystem& s = systems[k];
        // A system is split only if its results hold one part more than its loop parts, for
        // example 3 for 2; otherwise it stays one member with part -1.
        if (s.unitLoopPart.empty() || s.loopParts.empty() || results[k].loopParts.size() != s.loopParts.size() + 1) {
            members.push_back({&s, &results[k], k, -1, nullptr});
            continue;
        }
        // Each member holds this pointer, which keeps the part systems alive for as long as any
        // member that points into them.
        const auto parts = std::make_shared<const std::vector<ZonalSystem>>(loopPartSystems(s, loads));
        for (std::size_t p = 0; p < parts->size(); ++p)
            members.push_back({&(*parts)[p], &results[k].loopParts[p], k, int(p), parts});
    }
    return members;
}

void addLoopDryCoolerFans(SystemResults& r, const std::vector<double>& dryFans, std::size_t hour, double share)
{
    if (dryFans.empty())
        return;
    // Grows only, so fans already added by earlier hours are kept; an hour past the heat rejection
    // series is dropped.
    if (r.loopDryCoolerElectric.size() < dryFans.size())
        r.loopDryCoolerElectric.resize(dryFans.size());
    for (std::size_t i = 0; i < dryFans.size(); ++i) {
        std::vector<double>& v = r.loopDryCoolerElectric[i];
        if (v.size() < r.heatRejectionElectric.size())
            v.resize(r.heatRejectionElectric.size(), 0.0);
        if (hour < v.size())
            v[hour] += dryFans[i] * share;
    }
}

double loopCoolerElectric(const ZonalSystem& system, double heat, double water, double dryBulb, double* dryTaken,
    std::vector<double>* dryFans)
{
    // Both outputs are reset before the early return, so a caller never reads values of an earlier
    // call when there is no heat.
    if (dryTaken)
        *dryTaken = 0;
    if (dryFans)
        dryFans->assign((system.loopDryCooler ? 1 : 0) + system.moreLoopDryCoolers.size(), 0.0);
    if (!(heat > 0))
        return 0.0;
    double dry = 0, dryFan = 0;
    // The dry coolers staged in order: each takes what the ones before it
    // left, up to its capacity at this air, its fan at the share it uses.
    std::size_t index = 0;
    const auto stage = [&](const CoolingTower* d) {
        // The index advances even for a cooler that is then skipped, so each fan stays in the slot
        // of its own cooler.
        const std::size_t i = index++;
        if (!d || !(d->designHeat > 0) || !(d->designApproach > 0) || !(heat - dry > 0))
            return;
        // Capacity grows with the water's excess over the air and is zero once the air is as warm.
        // A 10000 W cooler with a 10 K approach, water at 32 C and air at 27 C, can take 5000 W.
        const double capacity = d->designHeat * std::max(0.0, water - dryBulb) / d->designApproach;
        if (capacity > 0) {
            const double taken = std::min(heat - dry, capacity);
            const double fan = d->fanPower * towerFanFraction(d->control, taken / capacity);
            dry += taken;
            dryFan += fan;
            if (dryFans && i < dryFans->size())
                (*dryFans)[i] = fan;
        }
    };
    if (system.loopDryCooler)
        stage(system.loopDryCooler.get());
    for (const auto& d : system.moreLoopDryCoolers)
        stage(d.get());
    if (dryTaken)
        *dryTaken = dry;
    // What the dry coolers leave is charged at the loop's EIR: of 8000 W with 5000 W taken dry,
    // 3000 W at 0.02 adds 60 W.
    return dryFan + system.loopCoolerEir * (heat - dry);
}

// Heat above zero goes to the cooler and heat below zero is made up by hot water, hour by hour
// with nothing stored. The pump draws its full power in each hour with heat and none in the
// others.
PlainWaterLoopHours runPlainWaterLoop(const PlainWaterLoop& loop)
{
    PlainWaterLoopHours r;
    r.name = loop.name;
    const std::size_t hours = loop.heat.size();
    for (auto* v : {&r.cooler, &r.hotWater, &r.coolerElectric, &r.pumpElectric})
        v->assign(hours, 0.0);
    for (std::size_t h = 0; h < hours; ++h) {
        const double q = loop.heat[h];
        if (q == 0)
            continue;
        r.pumpElectric[h] = loop.pumpPower;
        if (q > 0) {
            r.cooler[h] = q;
            r.coolerElectric[h] = loop.coolerEir * q;
        } else {
            r.hotWater[h] = -q;
        }
    }
    return r;
}

std::string plainWaterLoopLine(const PlainWaterLoopHours& loop)
{
    double cooler = 0, hotWater = 0;
    for (std::size_t h = 0; h < loop.cooler.size(); ++h) {
        cooler += loop.cooler[h];
        hotWater += loop.hotWater[h];
    }
    char line[240];
    // Hourly watts summed are watt-hours, hence the division by 1000 for KWH.
    std::snprintf(line, sizeof line,
        "WATER LOOP %s: NO HEAT PUMPS; ITS PROCESS HEAT TO ITS COOLER %.0f KWH, FROM THE HOT WATER %.0f KWH",
        loop.name.empty() ? "(unnamed)" : loop.name.c_str(), cooler / 1000.0, hotWater / 1000.0);
    return line;
}

std::string waterLoopLine(const WaterLoopResults& loop)
{
    const FloatingLoopHours& f = loop.hours;
    double cooler = 0, boiler = 0, spilled = 0;
    for (std::size_t h = 0; h < f.cooler.size(); ++h) {
        cooler += f.cooler[h];
        boiler += f.boiler[h];
        spilled += std::abs(f.spilled[h]);
    }
    const auto [low, high] = f.water.empty()
        ? std::pair{0.0, 0.0}
        : std::pair{*std::ranges::min_element(f.water), *std::ranges::max_element(f.water)};
    double rejected = 0, drawn = 0;
    // Heat into and out of the ground is kept apart: 5000 W in one hour and -3000 W in another
    // print as 5 and 3 KWH, not as a net 2.
    for (double q : f.field)
        (q > 0 ? rejected : drawn) += std::abs(q);
    char line[240];
    if (f.field.empty())
        std::snprintf(line, sizeof line,
            "WATER LOOP %s: %d HOURS OUTSIDE ITS BAND; COOLER %.0f KWH, BOILER %.0f KWH; WATER FROM %.1f TO %.1f C",
            loop.loop.empty() ? "(unnamed)" : loop.loop.c_str(), f.outsideBandHours, cooler / 1000.0, boiler / 1000.0,
            low, high);
    else
        std::snprintf(line, sizeof line,
            "WATER LOOP %s: %d HOURS OUTSIDE ITS BAND; GROUND FIELD TOOK %.0f KWH, GAVE %.0f KWH; WATER FROM %.1f TO "
            "%.1f C",
            loop.loop.empty() ? "(unnamed)" : loop.loop.c_str(), f.outsideBandHours, rejected / 1000.0, drawn / 1000.0,
            low, high);
    // Copied out first, because the buffer is reused for the optional endings below.
    std::string out = line;
    // A cooler beside the field: what it took.
    if (!f.field.empty() && cooler > 0) {
        std::snprintf(line, sizeof line, "; ITS COOLER %.0f KWH", cooler / 1000.0);
        out += line;
    }
    // What the passes left past a limit: heat the units moved that the loop could not hold.
    if (spilled > 0) {
        std::snprintf(line, sizeof line, "; %.0f KWH PAST ITS LIMITS", spilled / 1000.0);
        out += line;
    }
    return out;
}

} // namespace zefsim::engine
