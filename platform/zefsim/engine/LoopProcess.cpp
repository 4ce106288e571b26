/*
 * Ties heat given by loop name to the zonal systems whose units are on that loop. Process heat is
 * handed to the systems before they run, and what finds no system is returned to the caller. The
 * desuperheater check also looks in the model's plain loops, so these must be filled in before it
 * is called. The make-up is worked out from finished results, which must stand in the same order
 * as the model's systems.
 */
#include "LoopProcess.h"

#include <algorithm>

#include "LoopParts.h"

namespace zefsim::engine {

namespace {

// The loop of `z` that a process on `loop` joins: the one (0: the system's
// own, k: loopParts[k - 1]) with units on it; -1: none of its units is on it.
int processPart(const ZonalSystem& z, const std::string& loop)
{
    // A unit without a water-loop coil is passed over, because unitLoopPart would still report
    // loop 0 for it. The first matching unit decides.
    for (std::size_t i = 0; i < z.units.size(); ++i) {
        const std::size_t p = unitLoopPart(z, i);
        if (z.units[i].waterLoop && (p > 0 ? z.loopParts[p - 1].name : z.loopName) == loop)
            return int(p);
    }
    return -1;
}

bool onLoop(const ZonalSystem& z, const std::string& loop) { return processPart(z, loop) >= 0; }

} // namespace

std::vector<std::pair<std::string, std::vector<double>>> waterLoopProcessToSystems(
    const std::vector<std::pair<std::string, std::vector<double>>>& process, std::vector<ZonalSystem>& zonal)
{
    std::vector<std::pair<std::string, std::vector<double>>> left;
    for (const auto& entry : process) {
        const std::string& loop = entry.first;
        const std::vector<double>& heat = entry.second;
        // When several systems share the loop, the first in list order carries all the heat, so it
        // is counted once.
        const auto z = std::ranges::find_if(zonal, [&](const ZonalSystem& s) { return onLoop(s, loop); });
        if (z == zonal.end()) {
            left.push_back(entry);
            continue;
        }
        const int p = processPart(*z, loop);
        std::vector<double>& to = p > 0 ? z->loopParts[std::size_t(p - 1)].process : z->loopProcess;
        // Entries for the same loop add up: 1000 W and -400 W in an hour leave 600 W.
        to.resize(std::max(to.size(), heat.size()), 0.0);
        for (std::size_t h = 0; h < heat.size(); ++h)
            to[h] += heat[h];
    }
    return left;
}

void checkWaterLoopDesuperheaters(const HvacModel& model, std::vector<std::string>& problems)
{
    for (const RefrigerationSystem& s : model.refrigeration) {
        if (!s.desuperheater || s.desuperheater->toWaterLoop.empty())
            continue;
        const std::string& loop = s.desuperheater->toWaterLoop;
        // Either kind of loop is enough, so the problem is reported only when both searches fail.
        if (std::ranges::none_of(model.zonal, [&](const ZonalSystem& z) { return onLoop(z, loop); }) &&
            std::ranges::none_of(model.plainWaterLoops, [&](const PlainWaterLoop& p) { return p.name == loop; }))
            problems.push_back("ERROR: DESUPERHEATER " + s.desuperheater->name + ": its HW-LOOP " + loop +
                " is a water-loop heat-pump (WLHP) loop no heat-pump system's units are on and no process load draws "
                "from: it would reclaim nothing.");
    }
}

// Net heat is negative when the loop gives more than it receives. Each system is cut at zero
// before summing, so nets of -3000 W and +2000 W make 3000 W of make-up, not 1000 W.
std::vector<double> waterLoopMakeUp(const HvacModel& model, const HvacRunResults& results, const std::string& loop)
{
    std::vector<double> out(kHoursPerYear, 0.0);
    for (std::size_t k = 0; k < model.zonal.size() && k < results.zonal.size(); ++k) {
        const ZonalSystem& z = model.zonal[k];
        // Only what the central plant's hot water makes up.
        const bool ownPlant = std::ranges::any_of(model.loopPlants,
            [&](const LoopPlant& l) { return !l.chilled && std::ranges::find(l.systems, z.name) != l.systems.end(); });
        // A system on several loops (ZonalSystem::loopParts): that loop's units' heat only.
        if (const auto& parts = results.zonal[k].loopPartHeat; !parts.empty() && !ownPlant) {
            for (std::size_t p = 0; p < parts.size(); ++p) {
                const ZonalSystem::LoopPart* part = p > 0 && p <= z.loopParts.size() ? &z.loopParts[p - 1] : nullptr;
                // A null part stands for the system's own loop, whose name and ground field are
                // held by the system itself.
                if ((part ? part->name : z.loopName) != loop ||
                    (part ? part->groundLoop.present() : z.groundLoop.present()))
                    continue;
                for (std::size_t h = 0; h < parts[p].size() && h < out.size(); ++h)
                    out[h] += std::max(0.0, -parts[p][h]);
            }
            // The system's loopHeat joins all its loops, so going on to the code below would count
            // heat of other loops.
            continue;
        }
        if (!onLoop(z, loop) || z.groundLoop.present() || ownPlant)
            continue;
        const std::vector<double>& net = results.zonal[k].loopHeat;
        for (std::size_t h = 0; h < net.size() && h < out.size(); ++h)
            out[h] += std::max(0.0, -net[h]);
    }
    // Plain loops have no system to carry their heat, so the hours in which they draw heat are
    // added here.
    for (const PlainWaterLoop& p : model.plainWaterLoops)
        if (p.name == loop)
            for (std::size_t h = 0; h < p.heat.size() && h < out.size(); ++h)
                out[h] += std::max(0.0, -p.heat[h]);
    return out;
}

} // namespace zefsim::engine
