/*
 * Turns a tree of meters into one year of energy per meter while adding the meters' own loads to
 * the building's totals. The steps depend on their order: the tree is checked first, so that later
 * walks up the parents end; machines go on the masters and some are moved down to named meters;
 * own loads are added; then each meter's sum is passed to its parent. Generation comes off last,
 * from the hourly series only, so the yearly totals by end use stay the gross use. `building` is
 * changed on the way, so a second call on it would scale and add again.
 */
#include "SubMeters.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Loads.h"
#include "RunCalendar.h"

namespace zefsim::engine {
namespace {

// The meter's parent in the tree: its own, or its fuel's master.
int parentOf(const MeterTree& tree, int i)
{
    // An explicit parent wins, even for a master. Otherwise the fuel's master is the parent, and
    // -1 ends the walk both at the master itself and for a fuel that has no master.
    const Meter& m = tree.meters[std::size_t(i)];
    if (m.parent >= 0)
        return m.parent;
    const int master = tree.master[std::size_t(m.fuel)];
    return master == i ? -1 : master;
}

} // namespace

std::vector<MeterYear> bookMeters(const MeterTree& tree, EnergyMeters& building, int year,
    const std::vector<int>& holidays, const std::vector<RunPeriod>& runPeriods,
    const std::vector<MeterGeneration>& generation)
{
    return bookMeters(tree, building, dayKindsOfYear(year, holidays), runPeriods, generation);
}

std::vector<MeterYear> bookMeters(const MeterTree& tree, EnergyMeters& building, const std::vector<int>& dayKinds,
    const std::vector<RunPeriod>& runPeriods, const std::vector<MeterGeneration>& generation)
{
    const int n = int(tree.meters.size());
    // Checked before any call of parentOf, which hands these indices on as parents; the steps
    // below also index the meters and years with them unchecked. A negative index passes, as a
    // fuel may have no master.
    for (int f = 0; f < kFuels; ++f) {
        const int master = tree.master[std::size_t(f)];
        if (master >= n || (master >= 0 && tree.meters[std::size_t(master)].fuel != Fuel(f)))
            throw std::invalid_argument("meters: the master meter of a fuel is not a meter of that fuel");
    }
    // Each meter's depth below its root, its parents checked on the way.
    std::vector<int> depth(static_cast<std::size_t>(n), 0);
    // Product of the multipliers from the meter up to its root. A meter at 3 under a master at 2
    // gets 6, so its load of 100 W at schedule value 0.5 counts 100 x 0.5 x 6 = 300 W.
    std::vector<double> multiplier(static_cast<std::size_t>(n), 1.0);
    for (int i = 0; i < n; ++i) {
        const Meter& m = tree.meters[std::size_t(i)];
        const std::string user = "meter " + m.name;
        // The finite test is needed beside the comparison, since NaN < 0 is false and would pass.
        if (!std::isfinite(m.multiplier) || m.multiplier < 0)
            throw std::invalid_argument(user + ": its METER-MULTIPLIER is below 0");
        for (const MeterLoad& l : m.loads)
            if (!std::isfinite(l.watts) || l.watts < 0)
                throw std::invalid_argument(user + ": its " + l.what + " is below 0");
        double product = m.multiplier;
        int steps = 0;
        for (int p = parentOf(tree, i); p >= 0; p = parentOf(tree, p)) {
            if (p >= n || tree.meters[std::size_t(p)].fuel != m.fuel)
                throw std::invalid_argument(user + ": its parent meter is not a meter of its fuel");
            // A path without a loop has at most n - 1 steps up, so more than n steps means a meter
            // was met twice. Without this the walk would never end.
            if (++steps > n)
                throw std::invalid_argument(user + ": its parent meters loop back to it");
            product *= tree.meters[std::size_t(p)].multiplier;
        }
        depth[std::size_t(i)] = steps;
        multiplier[std::size_t(i)] = product;
    }

    std::vector<MeterYear> years(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        years[std::size_t(i)].name = tree.meters[std::size_t(i)].name;
        years[std::size_t(i)].fuel = tree.meters[std::size_t(i)].fuel;
        const Meter& m = tree.meters[std::size_t(i)];
        const int master = tree.master[std::size_t(m.fuel)];
        // Same rule as parentOf, but kept as a plain index for the caller.
        years[std::size_t(i)].parent = m.parent >= 0 || i == master ? m.parent : master;
        years[std::size_t(i)].hourly.assign(kHoursPerYear, 0.0);
    }
    // The machines, on each fuel's master meter, times its multiplier.
    for (int f = 0; f < kFuels; ++f) {
        const int master = tree.master[std::size_t(f)];
        if (master < 0)
            continue;
        const double k = tree.meters[std::size_t(master)].multiplier;
        // Must come before the own loads are added to `building`: their product already holds the
        // master's multiplier, and scaling afterwards would apply it to them twice.
        if (k != 1.0)
            building.scale(Fuel(f), k);
        MeterYear& y = years[std::size_t(master)];
        y.master = true;
        for (int e = 0; e < kEndUses; ++e) {
            const auto& series = building.hourly(Fuel(f), EndUse(e));
            double sum = 0;
            for (std::size_t h = 0; h < series.size(); ++h) {
                sum += series[h];
                y.hourly[h] += series[h];
            }
            y.total[std::size_t(e)] = sum;
        }
    }
    // Machines on a meter other than the master: off the master's own
    // machines and onto that meter (the sub-meters' years come back up into
    // the master's below).
    for (int i = 0; i < n; ++i) {
        const Meter& m = tree.meters[std::size_t(i)];
        const int master = tree.master[std::size_t(m.fuel)];
        if (m.machines.empty() || i == master)
            continue;
        // The master's series was scaled by k above, so the share moved off it needs the same k;
        // this meter's own multiplier is not applied. With 10 kW on the master and a 2 kW machine
        // named here, the master drops to 8 and this meter holds 2, and the roll-up brings the
        // master back to 10.
        const double k = master >= 0 ? tree.meters[std::size_t(master)].multiplier : 1.0;
        MeterYear& y = years[std::size_t(i)];
        for (const MeterMachine& machine : m.machines) {
            double sum = 0;
            for (std::size_t h = 0; h < machine.watts.size() && h < y.hourly.size(); ++h) {
                const double w = machine.watts[h] * k;
                if (!std::isfinite(w) || w < 0)
                    throw std::invalid_argument("meter " + m.name + ": the energy of " + machine.what + " is below 0");
                y.hourly[h] += w;
                sum += w;
                if (master >= 0)
                    years[std::size_t(master)].hourly[h] -= w;
            }
            // Only `own` is raised here; it goes into `total` once, together with the loads,
            // further down. The master's `total` was filled directly and is therefore lowered
            // directly.
            y.own[std::size_t(machine.use)] += sum;
            if (master >= 0)
                years[std::size_t(master)].total[std::size_t(machine.use)] -= sum;
        }
    }
    // Each meter's own loads, hour by hour on the building's meters.
    if (dayKinds.size() != 365)
        throw std::invalid_argument("the meters' own loads need the day kinds of 365 days");
    std::vector<double> series(kHoursPerYear);
    for (int i = 0; i < n; ++i) {
        const Meter& m = tree.meters[std::size_t(i)];
        MeterYear& y = years[std::size_t(i)];
        for (const MeterLoad& l : m.loads) {
            double sum = 0;
            for (int h = 0; h < kHoursPerYear; ++h) {
                const int d = h / 24;
                // Days count from 0 and the schedule's hours from 1 to 24: h = 25 is day 1, hour
                // 2.
                const double value = l.schedule ? l.schedule->at(d, dayKinds[std::size_t(d)], h % 24 + 1) : 1.0;
                // A negative schedule value counts as 0, so a load never lowers the meter. Every
                // hour is written, zeros included, because `series` is reused from one load to the
                // next.
                series[std::size_t(h)] = inRunPeriods(runPeriods, std::size_t(h))
                    ? l.watts * std::max(0.0, value) * multiplier[std::size_t(i)]
                    : 0.0;
                sum += series[std::size_t(h)];
                y.hourly[std::size_t(h)] += series[std::size_t(h)];
            }
            // The building gets the same multiplied series as the meter, which keeps its total of
            // the fuel equal to the master's after the roll-up.
            building.add(m.fuel, l.use, series);
            y.own[std::size_t(l.use)] += sum;
        }
        for (int e = 0; e < kEndUses; ++e)
            y.total[std::size_t(e)] += y.own[std::size_t(e)];
    }
    // Sub-meters into their parents, the deepest first.
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order[std::size_t(i)] = i;
    // A meter may be added to its parent only once its own sub-meters are in it: depth 2 goes into
    // depth 1 before depth 1 goes into the root. The other way round, the root would miss the
    // deepest meters' energy.
    std::stable_sort(
        order.begin(), order.end(), [&](int a, int b) { return depth[std::size_t(a)] > depth[std::size_t(b)]; });
    for (int i : order)
        if (const int p = parentOf(tree, i); p >= 0) {
            for (int e = 0; e < kEndUses; ++e)
                years[std::size_t(p)].total[std::size_t(e)] += years[std::size_t(i)].total[std::size_t(e)];
            for (int h = 0; h < kHoursPerYear; ++h)
                years[std::size_t(p)].hourly[std::size_t(h)] += years[std::size_t(i)].hourly[std::size_t(h)];
        }
    // Generation on a sub-meter serves that meter and those above it: each
    // prices what is bought there, hour by hour.
    const int electricMaster = tree.master[std::size_t(Fuel::electricity)];
    const double masterMultiplier = electricMaster >= 0 ? tree.meters[std::size_t(electricMaster)].multiplier : 1.0;
    std::vector<std::vector<double>> madeOn(static_cast<std::size_t>(n));
    for (const MeterGeneration& g : generation) {
        if (g.meter < 0 || g.meter >= n || tree.meters[std::size_t(g.meter)].fuel != Fuel::electricity)
            throw std::invalid_argument("meters: a generator's meter is not an electric meter of the tree");
        if (g.watts.size() > std::size_t(kHoursPerYear) ||
            std::ranges::any_of(g.watts, [](double w) { return !std::isfinite(w) || w < 0; }))
            throw std::invalid_argument(
                "meter " + tree.meters[std::size_t(g.meter)].name + ": its generation is below 0 or too long");
        // The walk stops short of the electric master, whose generation is taken off at the end
        // from the building's series; including it here would take it off twice. Output from
        // several generators adds up on each meter passed.
        for (int i = g.meter; i >= 0 && i != electricMaster; i = parentOf(tree, i)) {
            std::vector<double>& made = madeOn[std::size_t(i)];
            made.resize(kHoursPerYear, 0.0);
            for (std::size_t h = 0; h < g.watts.size(); ++h)
                made[h] += g.watts[h] * masterMultiplier;
        }
    }
    // Done after the roll-up because each meter is netted on its gross use. A sub-meter using 3 kW
    // with 5 kW made on it buys 0 and exports 2, while its parent, at 10 kW with those 3 included,
    // buys 10 - 5 = 5. Adding up netted hours instead would count the generation wrongly in the
    // parent.
    for (int i = 0; i < n; ++i) {
        std::vector<double>& hourly = years[std::size_t(i)].hourly;
        const std::vector<double>& made = madeOn[std::size_t(i)];
        if (!made.empty())
            years[std::size_t(i)].exported.assign(hourly.size(), 0.0);
        for (std::size_t h = 0; h < hourly.size() && h < made.size(); ++h) {
            // Has to be worked out before the next line overwrites the hour's use.
            years[std::size_t(i)].exported[h] = std::max(0.0, made[h] - hourly[h]);
            hourly[h] = std::max(0.0, hourly[h] - made[h]);
        }
    }
    // All on-site generation serves the electric master meter: a rate on it
    // prices what is bought, hour by hour.
    if (const int master = tree.master[std::size_t(Fuel::electricity)]; master >= 0) {
        std::vector<double>& hourly = years[std::size_t(master)].hourly;
        // The hours become what is bought, never below 0; `exported` stays empty for the master,
        // and hours beyond the generation series keep their full use.
        const std::vector<double>& made = building.generated();
        for (std::size_t h = 0; h < hourly.size() && h < made.size(); ++h)
            hourly[h] = std::max(0.0, hourly[h] - made[h]);
    }
    return years;
}

} // namespace zefsim::engine
