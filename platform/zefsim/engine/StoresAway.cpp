#include "StoresAway.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace zefsim::engine {

StoresAway::StoresAway(
    const HvacModel& model, const std::vector<char>& afterFirst, bool buildingLimit, const HvacRunResults& results)
    : model_(model), afterFirst_(afterFirst)
{
    afterFirst_.resize(model.loopPlants.size(), 0);
    coils_.resize(model.loopPlants.size());
    took_.resize(model.loopPlants.size());
    for (std::size_t k = 0; k < model.loopPlants.size(); ++k) {
        if (!afterFirst_[k])
            continue;
        coils_[k] = k < results.loopPlants.size() ? results.loopPlants[k].demand : std::vector<double>();
        coils_[k].resize(kHoursPerYear, 0.0);
        const LoopPlant& l = model.loopPlants[k];
        ahead_ =
            ahead_ || buildingLimit || l.heatsFirstLoop || l.plant.absorbersHeatedElsewhere || l.rejectsToFirstField;
    }
    settled_ = !ahead_;
}

const std::vector<double>& StoresAway::coils(std::size_t k, const HvacRunResults& results) const
{
    return k < coils_.size() && afterFirst_[k] ? coils_[k] : results.loopPlants[k].demand;
}

std::vector<double> StoresAway::took(std::size_t k, const HvacRunResults& results) const
{
    std::vector<double> out(kHoursPerYear, 0.0);
    const double pipes = 1.0 + std::clamp(model_.loopPlants[k].plant.pipeLossFraction, 0.0, 1.0);
    for (std::size_t t = 0; t < model_.plant.stores.size() && t < results.plant.stores.size(); ++t) {
        const ThermalStorage& s = model_.plant.stores[t];
        if (!s.dischargesAway || s.dischargeLoop != model_.loopPlants[k].loop)
            continue;
        const std::vector<double>& gave = results.plant.stores[t].discharged;
        for (std::size_t h = 0; h < out.size() && h < gave.size(); ++h)
            out[h] += gave[h] / pipes;
    }
    return out;
}

bool StoresAway::check(const HvacRunResults& results)
{
    change_ = 0;
    for (std::size_t k = 0; k < afterFirst_.size(); ++k) {
        if (!afterFirst_[k])
            continue;
        const std::vector<double> now = took(k, results);
        for (std::size_t h = 0; h < now.size(); ++h)
            change_ = std::max(change_, std::abs(now[h] - (h < took_[k].size() ? took_[k][h] : 0.0)));
    }
    settled_ = change_ <= kTolerance;
    return settled_;
}

std::vector<char> StoresAway::rerun(HvacRunResults& results)
{
    if (passes_ >= kPasses) {
        const auto t =
            std::ranges::find_if(model_.plant.stores, [](const ThermalStorage& s) { return s.dischargesAway; });
        char change[32];
        std::snprintf(change, sizeof change, "%.1f", change_);
        throw std::invalid_argument("THERMAL-STORAGE " + t->name + ": its discharge into the further loop " +
            t->dischargeLoop + " did not settle with that loop's plant in " + std::to_string(kPasses) +
            " passes (it still moved " + change + " W).");
    }
    ++passes_;
    std::vector<char> again(afterFirst_.size(), 0);
    bool heated = false; // a loop run again heats the first HW loop: those after it take what it left
    for (std::size_t k = 0; k < afterFirst_.size(); ++k) {
        const LoopPlant& l = model_.loopPlants[k];
        if (afterFirst_[k]) {
            took_[k] = took(k, results);
            std::vector<double>& demand = results.loopPlants[k].demand;
            demand = coils_[k];
            for (std::size_t h = 0; h < demand.size(); ++h)
                demand[h] = std::max(0.0, demand[h] - took_[k][h]);
            again[k] = 1;
        } else if (heated && l.heatsFirstLoop) {
            again[k] = 1;
        }
        heated = heated || (again[k] && l.heatsFirstLoop);
    }
    return again;
}

void StoresAway::finish(HvacRunResults& results) const
{
    if (!ahead_)
        return;
    for (std::size_t k = 0; k < afterFirst_.size() && k < results.loopPlants.size(); ++k)
        if (afterFirst_[k]) {
            results.loopPlants[k].demand = coils_[k];
            results.loopPlants[k].awayPasses = passes_;
            results.loopPlants[k].awayChange = change_;
        }
}

} // namespace zefsim::engine
