/*
 * Splits a zonal system into one system per water loop, to be run apart, and folds the results of
 * those runs back into one. Index 0 is the system's own loop and index k is loopParts[k - 1], in
 * the split systems and in their results alike. Both directions place units through unitLoopPart
 * and count them in system order, so the units and their loop numbers must not change between
 * loopPartSystems and joinLoopParts.
 */
#include "LoopParts.h"

#include <algorithm>
#include <utility>

namespace zefsim::engine {

// A missing, zero, negative or too large number falls back to the system's own loop: with two
// further loops, 2 gives 2 but 3 gives 0. The result can therefore index a list of
// loopParts.size() + 1 entries.
std::size_t unitLoopPart(const ZonalSystem& system, std::size_t unit)
{
    const int p = unit < system.unitLoopPart.size() ? system.unitLoopPart[unit] : 0;
    return p > 0 && std::size_t(p) <= system.loopParts.size() ? std::size_t(p) : 0;
}

ZonalSystem loopPartShell(const ZonalSystem& system, std::size_t part)
{
    ZonalSystem s;
    {
        // Everything of the system but its units and its further loops.
        ZonalSystem copy = system;
        copy.units.clear();
        s = std::move(copy);
    }
    // With both lists empty, unitLoopPart gives 0 for each unit later put in the shell, which is
    // the shell's own loop.
    s.unitLoopPart.clear();
    s.loopParts.clear();
    if (part == 0 || part > system.loopParts.size())
        return s;
    const ZonalSystem::LoopPart& l = system.loopParts[part - 1];
    s.loopName = l.name;
    s.loopCoolerEir = l.coolerEir;
    s.loopPumpPower = l.pumpPower;
    s.loopFlow = l.flow;
    s.loopHead = l.head;
    s.loopHours = l.hours;
    s.loopHeldOn = l.heldOn;
    s.loopBand = l.band;
    s.groundLoop = l.groundLoop;
    s.loopFieldCoolerAbove = l.fieldCoolerAbove;
    s.loopDryCooler = l.dryCooler;
    s.moreLoopDryCoolers = l.moreDryCoolers;
    s.loopProcess = l.process;
    // The water and the stopped hours copied above are those of the system's own loop, so a
    // further loop must not inherit them.
    s.loopWater = nullptr;
    s.loopStopped.clear();
    return s;
}

std::vector<ZonalSystem> loopPartSystems(const ZonalSystem& system, const LoadsResults* loads)
{
    std::vector<ZonalSystem> parts;
    for (std::size_t p = 0; p <= system.loopParts.size(); ++p)
        parts.push_back(loopPartShell(system, p));
    for (std::size_t i = 0; i < system.units.size(); ++i)
        parts[unitLoopPart(system, i)].units.push_back(system.units[i]);
    // Night cycling starts every unit of the system when any of its zones asks.
    std::vector<unsigned char> asks;
    if (loads)
        for (const HvacSystem& unit : system.units)
            if (unit.controls.nightCycle && unit.zone < loads->spaces.size()) {
                const SpaceResults& z = loads->spaces[unit.zone];
                // The mask grows to the longest zone series, and an hour once set stays set
                // whatever the later zones ask.
                asks.resize(std::max(asks.size(), z.coolingLoad.size()), 0);
                for (std::size_t h = 0; h < z.coolingLoad.size() && h < z.heatingLoad.size(); ++h)
                    asks[h] |= z.coolingLoad[h] > 0 || z.heatingLoad[h] > 0 ? 1 : 0;
            }
    // A part holds only its own units and could not see a zone on another loop asking, so each
    // gets the mask of the whole system.
    if (!asks.empty())
        for (ZonalSystem& s : parts)
            s.nightAsks = asks;
    return parts;
}

// Unit series are moved out of `before`, not copied, so its series must not be relied on after the
// call.
SystemResults joinLoopParts(const ZonalSystem& system, std::vector<SystemResults> parts, SystemResults* before)
{
    SystemResults r;
    const std::size_t first = system.units.empty() ? 0 : unitLoopPart(system, 0);
    if (first < parts.size()) {
        // The first unit's loop gives what a zonal system takes of its first
        // unit (its zone's air); the other loops add their hours.
        r = parts[first];
        // The unit series are emptied here because they are rebuilt below in system order;
        // parts[first] was copied, so it still has its own to give.
        r.unitHumidityRatio.clear();
        r.unitChilledWater.clear();
        r.unitHotWater.clear();
        r.unitBaseboardWater.clear();
        r.unitPreheatWater.clear();
        r.unitLoopHeat.clear();
        r.loopDryCoolerElectric.clear(); // each loop's in its own results
    }
    r.name = system.name;
    std::size_t hours = r.loopHeat.size();
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (p != first)
            addSystemHours(r, parts[p]);
        hours = std::max(hours, parts[p].loopHeat.size());
    }
    // Each unit's series back in the system's order.
    std::vector<std::size_t> next(parts.size(), 0);
    for (std::size_t i = 0; i < system.units.size(); ++i) {
        const std::size_t p = unitLoopPart(system, i);
        if (p >= parts.size())
            continue;
        // The unit's position within its own loop: with units on loops 0, 1, 0, the third unit
        // takes entry 1 of part 0.
        const std::size_t j = next[p]++;
        SystemResults& part = parts[p];
        // A loop not run again keeps what the joined results held.
        if (j < part.unitHumidityRatio.size())
            r.unitHumidityRatio.push_back(std::move(part.unitHumidityRatio[j]));
        else if (before && i < before->unitHumidityRatio.size())
            r.unitHumidityRatio.push_back(std::move(before->unitHumidityRatio[i]));
        for (const auto series : {&SystemResults::unitChilledWater, &SystemResults::unitHotWater,
                 &SystemResults::unitLoopHeat, &SystemResults::unitBaseboardWater, &SystemResults::unitPreheatWater}) {
            if (j < (part.*series).size())
                (r.*series).push_back(std::move((part.*series)[j]));
            else if (before && i < (before->*series).size())
                (r.*series).push_back(std::move((before->*series)[i]));
        }
    }
    r.loopPartHeat.assign(parts.size(), {});
    for (std::size_t p = 0; p < parts.size(); ++p) {
        // These series now belong to the joined results. Left empty, they also make a later join
        // of the same parts fall back to its `before`.
        parts[p].unitHumidityRatio.clear();
        parts[p].unitChilledWater.clear();
        parts[p].unitHotWater.clear();
        parts[p].unitBaseboardWater.clear();
        parts[p].unitPreheatWater.clear();
        parts[p].unitLoopHeat.clear();
        r.loopPartHeat[p] = parts[p].loopHeat;
        r.loopPartHeat[p].resize(hours, 0.0); // a loop none of the units is on: no heat
    }
    r.loopParts = std::move(parts);
    return r;
}

} // namespace zefsim::engine
