#include "DemandLimitMeter.h"

#include <algorithm>
#include <stdexcept>

#include "StdRefrigeration.h"

namespace zefsim::engine {

void demandLimitOnSubMeter(HvacModel& model, const MeterTree& tree, const PlantMeters& plantMeters, int meter,
    const std::string& user, const std::vector<int>& dayKinds, std::vector<std::string>& problems)
{
    const int master = tree.master[std::size_t(Fuel::electricity)];
    const int index = meter - 1;
    if (meter < 1 || index == master || std::size_t(index) >= tree.meters.size())
        return;
    if (tree.meters[std::size_t(index)].fuel != Fuel::electricity) {
        problems.push_back("ERROR: " + user + ": its ELEC-METER is not an ELEC-METER of the data.");
        return;
    }
    if (master < 0 &&
        std::ranges::count_if(tree.meters, [](const Meter& m) { return m.fuel == Fuel::electricity; }) <= 1)
        return; // the only electric meter: the building's
    // The meter and those below it.
    std::vector<int> under;
    for (int i = 0; i < int(tree.meters.size()); ++i) {
        int steps = 0;
        for (int p = i; p >= 0 && steps <= int(tree.meters.size()); p = tree.meters[std::size_t(p)].parent, ++steps)
            if (p == index) {
                under.push_back(i);
                break;
            }
    }
    const auto onIt = [&](int m) { return std::ranges::find(under, m) != under.end(); };
    std::vector<char> held(model.plant.chillers.size(), 0);
    for (std::size_t k = 0; k < held.size(); ++k)
        held[k] = k < plantMeters.chillers.size() && onIt(plantMeters.chillers[k]) ? 1 : 0;
    if (std::ranges::none_of(held, [](char x) { return x != 0; })) {
        problems.push_back("ERROR: " + user + ": its ELEC-METER " + tree.meters[std::size_t(index)].name +
            " has no CHILLER on it to shed.");
        return;
    }
    // Its own loads (and those below it), hour by hour, before multipliers.
    MeterTree own = tree;
    for (Meter& m : own.meters) {
        m.machines.clear();
        m.multiplier = 1.0;
    }
    EnergyMeters none;
    std::vector<MeterYear> years;
    try {
        years = bookMeters(own, none, dayKinds);
    } catch (const std::invalid_argument& e) {
        problems.push_back("ERROR: " + user + ": " + e.what() + ".");
        return;
    }
    model.plant.demandLimitChillers = std::move(held);
    model.demandLimitMeter.meters = std::move(under);
    model.demandLimitMeter.ownLoads = years[std::size_t(index)].hourly;
}

std::vector<double> subMeterOtherElectric(const HvacModel& model, const HvacRunResults& results)
{
    const HvacModel::SubMeterLimit& limit = model.demandLimitMeter;
    std::vector<double> out(limit.ownLoads);
    out.resize(kHoursPerYear, 0.0);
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

} // namespace zefsim::engine
