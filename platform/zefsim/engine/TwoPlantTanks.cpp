#include "TwoPlantTanks.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include "Storage.h"

namespace zefsim::engine {
namespace {

std::vector<double> plus(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> sum(std::max(a.size(), b.size()), 0.0);
    for (std::size_t h = 0; h < a.size(); ++h)
        sum[h] += a[h];
    for (std::size_t h = 0; h < b.size(); ++h)
        sum[h] += b[h];
    return sum;
}

bool anyAcross(const CentralPlant& p)
{
    return std::ranges::any_of(p.stores, [](const ThermalStorage& t) { return t.acrossPlants; });
}

} // namespace

std::optional<HvacModel> withTwoPlantTankSides(
    const HvacModel& model, const HvacRunResults& r, const WeatherYear& weather)
{
    if (!anyAcross(model.plant) &&
        std::ranges::none_of(model.loopPlants, [](const LoopPlant& l) { return anyAcross(l.plant); }))
        return std::nullopt;
    // A side's load: the first loops' coils and process, or a further
    // loop's coils (its process is its plant's own, as the plant takes it).
    const auto loadOf = [&](const std::string& loop, bool cold, const std::string& tank) {
        if (loop.empty())
            return cold ? plus(r.chilledWaterDemand, model.processCooling)
                        : plus(r.hotWaterDemand, model.processHeating);
        for (std::size_t k = 0; k < model.loopPlants.size() && k < r.loopPlants.size(); ++k) {
            const LoopPlant& l = model.loopPlants[k];
            if (cold && l.chilled && l.loop == loop)
                return r.loopPlants[k].demand;
            if (!cold && !l.chilled && l.loop == loop)
                return r.loopPlants[k].demand;
            if (!cold && l.chilled && l.hotLoop == loop)
                return r.loopPlants[k].hotDemand;
        }
        throw std::invalid_argument("THERMAL-STORAGE " + tank + ": its " + (cold ? "chilled" : "hot") + "-water loop " +
            loop + " is not a loop of a plant of the run.");
    };
    // Each tank's sides once (the plant holding its cold side names its hot
    // side's loop, and the reverse): keyed by the tank's name.
    std::map<std::string, std::vector<char>> sides;
    HvacModel out = model;
    // `l`: the further loop whose plant `p` is (nullptr: the first loops').
    const auto give = [&](CentralPlant& p, const LoopPlant* l) {
        for (ThermalStorage& t : p.stores) {
            if (!t.acrossPlants)
                continue;
            auto found = sides.find(t.name);
            if (found == sides.end()) {
                // A chilled side discharging into another plant's loop serves
                // that loop's coils.
                const std::string own = t.dischargesAway ? t.dischargeLoop
                    : !l                                 ? std::string()
                    : t.coldSideHere || !l->chilled      ? l->loop
                                                         : l->hotLoop;
                const std::vector<double> cold = loadOf(t.coldSideHere ? own : t.otherSideLoop, true, t.name);
                const std::vector<double> hot = loadOf(t.coldSideHere ? t.otherSideLoop : own, false, t.name);
                found =
                    sides.emplace(t.name, twoWaySides(cold, hot, weather.firstHour, std::size_t(kHoursPerYear))).first;
            }
            t.sides = found->second;
        }
    };
    give(out.plant, nullptr);
    for (LoopPlant& l : out.loopPlants)
        give(l.plant, &l);
    return out;
}

} // namespace zefsim::engine
