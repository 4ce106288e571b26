/*
 * Sets up demand limits on electric meters before the run and reports on them after it. A limit on
 * the electric master, or on the only electric meter, stays the building's; one on another meter
 * goes through weigh, which finds the chillers it can shed and the hourly loads around them. With
 * no chiller found, the limit is taken from the plant and kept as unheld. After the run,
 * subMeterOtherElectric adds refrigeration to those loads, and unheldLimitLines sets the unheld
 * limits against the booked meters. Data that cannot be run goes to the problems, a limit that
 * holds nothing to the notes.
 */
#include "DemandLimitMeter.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "StdRefrigeration.h"

namespace zefsim::engine {

namespace {

// What a limit on `index` (a tree index below the electric master) weighs:
// the chillers on it or below it (1 each) and that meter's own loads.
// Nothing with a problem when its loads cannot be booked.
struct Weighed
{
    // One flag for each plant chiller, in the plant's own order.
    std::vector<char> chillers;
    HvacModel::SubMeterLimit meter;
};

std::optional<Weighed> weigh(const HvacModel& model, const MeterTree& tree, const PlantMeters& plantMeters, int index,
    const std::string& user, const std::vector<int>& dayKinds, std::vector<std::string>& problems)
{
    Weighed w;
    // The meter and those below it.
    for (int i = 0; i < int(tree.meters.size()); ++i) {
        // Climbs from meter i through its parents and takes i when the climb meets index, so index
        // itself is in the list and the list is never empty. The step count ends the climb if the
        // parents form a loop.
        int steps = 0;
        for (int p = i; p >= 0 && steps <= int(tree.meters.size()); p = tree.meters[std::size_t(p)].parent, ++steps)
            if (p == index) {
                w.meter.meters.push_back(i);
                break;
            }
    }
    const auto onIt = [&](int m) { return std::ranges::find(w.meter.meters, m) != w.meter.meters.end(); };
    // Chillers beyond the end of the booking list keep 0 and are not shed.
    w.chillers.assign(model.plant.chillers.size(), 0);
    for (std::size_t k = 0; k < w.chillers.size(); ++k)
        w.chillers[k] = k < plantMeters.chillers.size() && onIt(plantMeters.chillers[k]) ? 1 : 0;
    // Its own loads (and those below it), hour by hour, before multipliers.
    MeterTree own = tree;
    // Works on a copy stripped of machines and multipliers, so the booking gives the plain loads
    // alone. Machines left in would be counted twice, as the chillers are weighed by their flags
    // and subMeterOtherElectric adds the refrigeration later.
    for (Meter& m : own.meters) {
        m.machines.clear();
        m.multiplier = 1.0;
    }
    EnergyMeters none;
    try {
        w.meter.ownLoads = bookMeters(own, none, dayKinds)[std::size_t(index)].hourly;
    } catch (const std::invalid_argument& e) {
        problems.push_back("ERROR: " + user + ": " + e.what() + ".");
        return std::nullopt;
    }
    return w;
}

// The number of meters from `index` up to the electric master (0: the master).
int depth(const MeterTree& tree, int index)
{
    const int master = tree.master[std::size_t(Fuel::electricity)];
    // The master is not counted: a meter directly under it gives 1, a meter under that one 2.
    // Without a master the climb ends at the root, which then counts as well. The bound on d stops
    // a loop of parents.
    int d = 0;
    for (int p = index; p >= 0 && p != master && d <= int(tree.meters.size()); p = tree.meters[std::size_t(p)].parent)
        ++d;
    return d;
}

bool onlyElectricMeter(const MeterTree& tree)
{
    // An electric master makes this false however few meters hang below it; no electric meter at
    // all also gives true.
    return tree.master[std::size_t(Fuel::electricity)] < 0 &&
        std::ranges::count_if(tree.meters, [](const Meter& m) { return m.fuel == Fuel::electricity; }) <= 1;
}

std::string unheldNote(const std::string& user, const std::string& meter)
{
    return user + ": its ELEC-METER " + meter +
        " has no CHILLER on it to shed: nothing is held; the listing names the hours its demand passed the limit.";
}

} // namespace

// The limit is already in model.plant.demandLimit when this is called. Returning early leaves it
// there for the whole building; the rest either narrows it to some chillers or takes it out.
void demandLimitOnSubMeter(HvacModel& model, const MeterTree& tree, const PlantMeters& plantMeters, int meter,
    const std::string& user, const std::vector<int>& dayKinds, std::vector<std::string>& problems,
    std::vector<std::string>& notes)
{
    const int master = tree.master[std::size_t(Fuel::electricity)];
    // Ordinals count from 1 and tree indexes from 0, so ordinal 0, the building, becomes -1.
    const int index = meter - 1;
    if (meter < 1 || index == master || std::size_t(index) >= tree.meters.size())
        return;
    if (tree.meters[std::size_t(index)].fuel != Fuel::electricity) {
        problems.push_back("ERROR: " + user + ": its ELEC-METER is not an ELEC-METER of the data.");
        return;
    }
    if (onlyElectricMeter(tree))
        return; // the only electric meter: the building's
    std::optional<Weighed> w = weigh(model, tree, plantMeters, index, user, dayKinds, problems);
    if (!w)
        return;
    if (std::ranges::none_of(w->chillers, [](char x) { return x != 0; })) {
        // Nothing to shed: the plant runs as without the limit, which the
        // listing weighs against the meter's demand afterwards.
        model.demandLimitMeter.unheld.push_back({std::move(model.plant.demandLimit), index});
        // The limit has just been moved from, which does not promise an empty one; a fresh value
        // makes sure that the plant sees no limit.
        model.plant.demandLimit = DemandLimit{};
        notes.push_back(unheldNote(user, tree.meters[std::size_t(index)].name));
        return;
    }
    model.plant.demandLimitChillers = std::move(w->chillers);
    model.demandLimitMeter = std::move(w->meter);
}

void demandLimitsOnMeters(HvacModel& model, const MeterTree& tree, const PlantMeters& plantMeters,
    std::vector<MeterDemandLimit> limits, const std::vector<int>& dayKinds, std::vector<std::string>& problems,
    std::vector<std::string>& notes)
{
    const int master = tree.master[std::size_t(Fuel::electricity)];
    struct Held
    {
        CentralPlant::MeterLimit limit;
        HvacModel::SubMeterLimit meter;
        // Stays 0 for the building's meter, which puts its limit last after the sort.
        int depth = 0;
    };
    std::vector<Held> held;
    for (MeterDemandLimit& l : limits) {
        const int index = l.meter - 1;
        Held h;
        h.limit.limit = std::move(l.limit);
        // With a single electric meter, its ordinal means the building too, so this test comes
        // before the checks on the index.
        if (l.meter < 1 || index == master || onlyElectricMeter(tree)) {
            // The building's meter: every chiller.
            h.limit.chillers.assign(model.plant.chillers.size(), 1);
            h.limit.meter = master >= 0 ? tree.meters[std::size_t(master)].name : std::string("BUILDING");
            held.push_back(std::move(h));
            continue;
        }
        if (std::size_t(index) >= tree.meters.size() || tree.meters[std::size_t(index)].fuel != Fuel::electricity) {
            problems.push_back("ERROR: " + l.user + ": its ELEC-METER is not an ELEC-METER of the data.");
            continue;
        }
        std::optional<Weighed> w = weigh(model, tree, plantMeters, index, l.user, dayKinds, problems);
        if (!w)
            continue;
        if (std::ranges::none_of(w->chillers, [](char x) { return x != 0; })) {
            model.demandLimitMeter.unheld.push_back({std::move(h.limit.limit), index});
            notes.push_back(unheldNote(l.user, tree.meters[std::size_t(index)].name));
            continue;
        }
        h.limit.chillers = std::move(w->chillers);
        h.limit.meter = tree.meters[std::size_t(index)].name;
        h.meter = std::move(w->meter);
        // The deepest meters come first: depths 1, 2 and 0 are held in the order 2, 1, 0. Limits
        // of equal depth keep the order they were given in.
        h.depth = depth(tree, index);
        held.push_back(std::move(h));
    }
    // A meter's limit before its parent's.
    std::ranges::stable_sort(held, [](const Held& a, const Held& b) { return a.depth > b.depth; });
    // Cleared in every case, so that a limit set earlier is not held a second time beside those
    // placed below.
    model.plant.demandLimit = DemandLimit{};
    if (held.size() == 1) {
        // One left that sheds: held alone, as a single limit is.
        model.plant.demandLimit = std::move(held[0].limit.limit);
        // An empty meter list marks the building's limit, which needs no chiller flags. For a
        // sub-meter only the two filled members are moved: assigning the whole struct would wipe
        // the unheld limits recorded in the loop above.
        if (!held[0].meter.meters.empty()) {
            model.plant.demandLimitChillers = std::move(held[0].limit.chillers);
            model.demandLimitMeter.meters = std::move(held[0].meter.meters);
            model.demandLimitMeter.ownLoads = std::move(held[0].meter.ownLoads);
        }
        return;
    }
    // Both lists grow together, so an entry of one belongs to the entry at the same place in the
    // other. The building's limit adds a meter entry without meters or loads.
    for (Held& h : held) {
        model.plant.meterLimits.push_back(std::move(h.limit));
        model.meterLimitMeters.push_back(std::move(h.meter));
    }
}

std::vector<double> subMeterOtherElectric(const HvacModel& model, const HvacRunResults& results)
{
    return subMeterOtherElectric(model.demandLimitMeter, model, results);
}

std::vector<double> subMeterOtherElectric(
    const HvacModel::SubMeterLimit& limit, const HvacModel& model, const HvacRunResults& results)
{
    // Brought to a full year whatever its length, so a limit without own loads starts from zeros.
    std::vector<double> out(limit.ownLoads);
    out.resize(kHoursPerYear, 0.0);
    // A scratch tree just long enough for the highest index wanted takes the refrigeration
    // machines. Its other contents are blank, and the watts are added below without any
    // multiplier, in keeping with the own loads from weigh.
    const int highest = limit.meters.empty() ? -1 : *std::ranges::max_element(limit.meters);
    MeterTree tree;
    tree.meters.resize(std::size_t(highest + 1));
    refrigerationOnMeters(tree, model, results);
    for (int m : limit.meters)
        for (const MeterMachine& machine : tree.meters[std::size_t(m)].machines)
            for (std::size_t h = 0; h < out.size() && h < machine.watts.size(); ++h)
                out[h] += machine.watts[h];
    return out;
}

std::vector<std::string> unheldLimitLines(const HvacModel& model, const std::vector<MeterYear>& meters)
{
    static const char* const months[12] = {
        "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<std::string> out;
    for (const HvacModel::SubMeterLimit::Unheld& u : model.demandLimitMeter.unheld) {
        if (u.meter < 0 || std::size_t(u.meter) >= meters.size() || !u.limit.given())
            continue;
        const MeterYear& m = meters[std::size_t(u.meter)];
        std::vector<std::size_t> passed;
        double highest = 0;
        for (std::size_t h = 0; h < m.hourly.size(); ++h) {
            // Hours without a limit above zero are left out of the highest demand too, so the
            // figure printed is the peak of the limited hours and may be below the year's.
            const double limit = u.limit.limitAt(h);
            if (!(limit > 0))
                continue;
            highest = std::max(highest, m.hourly[h]);
            // Demand equal to the limit has not passed it.
            if (m.hourly[h] > limit)
                passed.push_back(h);
        }
        // Longer text is cut to 255 characters, which a long limit or meter name can cause.
        char line[256];
        const std::string head =
            u.limit.command + " " + u.limit.name + ": ELEC-METER " + m.name + " HAS NO CHILLER TO SHED, NOTHING HELD: ";
        if (passed.empty())
            std::snprintf(line, sizeof line, "%sITS DEMAND STAYED AT OR UNDER THE LIMIT (HIGHEST %.1f KW)",
                head.c_str(), highest / 1000.0);
        else
            std::snprintf(line, sizeof line, "%sITS DEMAND PASSED THE LIMIT IN %zu HOURS (HIGHEST %.1f KW)",
                head.c_str(), passed.size(), highest / 1000.0);
        out.emplace_back(line);
        // The first hours it passed, by date and clock hour; the count of the rest.
        for (std::size_t k = 0; k < passed.size() && k < kUnheldHoursNamed; ++k) {
            const std::size_t h = passed[k];
            // Takes whole months off the day of the year. Hour 1430 is day 59 at hour 14: less 31
            // and 28 leaves 0 in the third month, printed as MAR 1, 14-15 H. February has 28 days
            // here.
            int day = int(h / 24) % 365, month = 0;
            while (month < 11 && day >= days[month])
                day -= days[month++];
            std::snprintf(line, sizeof line, "  PASSED %s %2d %02d-%02d H: %.1f KW OVER %.1f KW", months[month],
                day + 1, int(h % 24), int(h % 24) + 1, m.hourly[h] / 1000.0, u.limit.limitAt(h) / 1000.0);
            out.emplace_back(line);
        }
        // With 30 hours passed, 24 are named and this line counts the other 6.
        if (passed.size() > kUnheldHoursNamed)
            out.push_back("  AND " + std::to_string(passed.size() - kUnheldHoursNamed) + " MORE HOURS");
    }
    return out;
}

} // namespace zefsim::engine
