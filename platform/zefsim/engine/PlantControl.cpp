/*
 * Picks the machines that serve a loop's load in a given hour and merges demand limits that apply
 * together into one hourly series. The two jobs share no state.
 */
#include "PlantControl.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace zefsim::engine {

std::vector<std::size_t> machinesForLoad(
    const EquipmentControl& control, double load, std::size_t machineCount, std::size_t hour)
{
    if (!control.inForce(hour)) {
        std::vector<std::size_t> all(machineCount);
        std::iota(all.begin(), all.end(), std::size_t{0});
        return all;
    }
    // The ranges are all checked before the search, so a bad one is reported even when the load
    // falls in an earlier range.
    for (std::size_t k = 0; k < control.ranges.size(); ++k) {
        if (k > 0 && !(control.ranges[k].upTo > control.ranges[k - 1].upTo))
            throw std::invalid_argument("EQUIP-CTRL " + control.name + ": its LOAD-RANGES do not rise");
        for (std::size_t m : control.ranges[k].machines)
            if (m >= machineCount)
                throw std::invalid_argument(
                    "EQUIP-CTRL " + control.name + ": its EQUIPMENT names a machine the loop does not have");
    }
    for (const LoadRange& r : control.ranges)
        if (load <= r.upTo)
            return r.machines;
    return control.ranges.back().machines;
}

void DemandLimit::holdWith(const DemandLimit& other, std::size_t hours)
{
    if (!other.given())
        return;
    if (!given()) {
        *this = other;
        return;
    }
    std::vector<double> held(hours, 0.0);
    for (std::size_t h = 0; h < hours; ++h) {
        const double a = limitAt(h), b = other.limitAt(h);
        // An inactive limit reads 0, so the larger value is the active one: 0 and 50 kW hold 50,
        // while 40 and 50 hold 40.
        held[h] = a > 0 && b > 0 ? std::min(a, b) : std::max(a, b);
    }
    combined = std::move(held);
    others.push_back(other.command + " " + other.name);
}

} // namespace zefsim::engine
