// Plant equipment control: which machines of a loop serve a load, by load
// range (EQUIP-CTRL), and the demand limit of load management.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zefsim::engine {

// One range of the loop's load and the machines (0-based, in the loop's
// machine list, in loading order) that serve a load up to its upper end.
struct LoadRange
{
    double upTo = 0; // W
    std::vector<std::size_t> machines;
};

// Load ranges in rising order. A load above the last range's upper end is
// served by the last range's machines; no ranges at all, or an hour its
// schedule turns it off: every machine in the loop's order. A zero or
// negative load is in the first range.
struct EquipmentControl
{
    std::string name;
    std::vector<LoadRange> ranges;
    std::vector<double> schedule; // hourly, > 0 in force; empty: every hour
    bool given() const { return !ranges.empty(); }
    bool inForce(std::size_t hour) const
    {
        return given() && (schedule.empty() || (hour < schedule.size() && schedule[hour] > 0));
    }
};

// The machines serving `load` among `machineCount` machines in `hour`.
// Throws std::invalid_argument naming the control when its ranges do not
// rise or name a machine the loop does not have.
std::vector<std::size_t> machinesForLoad(
    const EquipmentControl& control, double load, std::size_t machineCount, std::size_t hour = 0);

// Demand limiting (LOAD-MANAGEMENT, METER-CONTROL MAX-DEMAND): while a
// limit is active (hourly flags, empty: every hour), the plant keeps the
// chillers' power plus the rest of the building's electricity it is given
// (the systems' and the internal gains'; the plant's pumps and tower are
// left out of the sum) at or under the limit, first by discharging cold
// storage in place of its chillers, then by shedding chiller load (left
// unmet, reported). Stores charge only within the limit, and heat-pump
// chillers heat on their own only within it (the boilers take the heat they
// cannot give). Several limits on the building's meter hold together: each
// hour the lowest of those active is the one held.
struct DemandLimit
{
    std::string name;
    std::string command = "LOAD-MANAGEMENT"; // or METER-CONTROL: the command that set it, for messages
    double maxDemand = 0; // W; 0: no limit
    std::vector<double> active; // hourly, > 0 limiting
    int meter = 0; // the ELEC-METER it weighs: its ordinal among the data's ELEC-METERs; 0 the building's
    // The other limits held with this one ("METER-CONTROL Peak", ...), for
    // messages, and the limit of each hour they make together (W, 0 where
    // none is active); empty while there is one limit.
    std::vector<std::string> others;
    std::vector<double> combined;

    bool activeAt(std::size_t hour) const { return active.empty() || (hour < active.size() && active[hour] > 0); }
    bool given() const { return maxDemand > 0; }
    // The demand held in `hour` (W); 0: no limit that hour.
    double limitAt(std::size_t hour) const
    {
        if (!combined.empty())
            return hour < combined.size() ? combined[hour] : 0.0;
        return given() && activeAt(hour) ? maxDemand : 0.0;
    }
    // Holds `other` as well, over `hours` hours: the lower limit where both
    // are active, either where only one is.
    void holdWith(const DemandLimit& other, std::size_t hours);
};

} // namespace zefsim::engine
