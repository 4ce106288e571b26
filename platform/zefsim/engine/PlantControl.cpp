#include "PlantControl.h"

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

} // namespace zefsim::engine
