#include "StoresAway.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace zefsim::engine {

namespace {

// `t`'s discharge moved in hour `h` after the loop it discharges into ran.
std::invalid_argument movedAfter(const ThermalStorage& t, std::size_t h)
{
    return std::invalid_argument("THERMAL-STORAGE " + t.name + ": its discharge into the further loop " +
        t.dischargeLoop + " moved in hour " + std::to_string(h) +
        " after that loop ran; this engine does not settle the two.");
}

} // namespace

StoresAway::StoresAway(
    const HvacModel& model, const std::vector<char>& afterFirst, bool buildingLimit, const HvacRunResults& results)
    : model_(model), afterFirst_(afterFirst)
{
    afterFirst_.resize(model.loopPlants.size(), 0);
    coils_.resize(2 * model.loopPlants.size());
    took_.resize(2 * model.loopPlants.size());
    for (std::size_t k = 0; k < model.loopPlants.size(); ++k) {
        if (!afterFirst_[k])
            continue;
        const LoopPlant& l = model.loopPlants[k];
        // A hot store into a chilled loop's plant gives its hot side, a cold
        // one its chilled water: such a loop may take one of each.
        for (const ThermalStorage& t : model.plant.stores) {
            if (!storeInto(t, l))
                continue;
            const bool hot = hotSide(t, l);
            std::vector<double>& coils = coils_[slot(k, hot)];
            if (!coils.empty() || k >= results.loopPlants.size())
                continue;
            coils = hot ? results.loopPlants[k].hotDemand : results.loopPlants[k].demand;
            coils.resize(kHoursPerYear, 0.0);
        }
        // A loop charging a store for another further loop hands its
        // stores' discharge on: the passes settle the whole chain.
        const bool charging = std::ranges::any_of(
            l.plant.stores, [](const ThermalStorage& t) { return t.dischargesAway && !t.dischargeLoop.empty(); });
        ahead_ = ahead_ || buildingLimit || l.heatsFirstLoop || l.plant.absorbersHeatedElsewhere ||
            l.rejectsToFirstField || charging;
    }
    settled_ = !ahead_;
}

bool storeInto(const ThermalStorage& t, const LoopPlant& l)
{
    return t.dischargesAway && !t.dischargeLoop.empty() &&
        (t.dischargeLoop == l.loop || (!t.cold() && l.chilled && t.dischargeLoop == l.hotLoop));
}

bool StoresAway::hotSide(const ThermalStorage& t, const LoopPlant& l) { return l.chilled && !t.cold(); }

const std::vector<double>& StoresAway::coils(
    const ThermalStorage& t, std::size_t k, const HvacRunResults& results) const
{
    const bool hot = hotSide(t, model_.loopPlants[k]);
    if (k < afterFirst_.size() && afterFirst_[k] && !coils_[slot(k, hot)].empty())
        return coils_[slot(k, hot)];
    return hot ? results.loopPlants[k].hotDemand : results.loopPlants[k].demand;
}

std::vector<double>& StoresAway::demandOf(std::size_t s, HvacRunResults& results) const
{
    LoopPlantResults& lr = results.loopPlants[s / 2];
    return s % 2 == 1 ? lr.hotDemand : lr.demand;
}

void StoresAway::leave(std::size_t k, HvacRunResults& results) const
{
    for (const bool hot : {false, true}) {
        const std::size_t s = slot(k, hot);
        if (coils_[s].empty())
            continue;
        const std::vector<double> off = took(s, results);
        std::vector<double>& demand = demandOf(s, results);
        demand = coils_[s];
        for (std::size_t h = 0; h < demand.size(); ++h)
            demand[h] = std::max(0.0, demand[h] - off[h]);
    }
}

void StoresAway::restore(std::size_t k, HvacRunResults& results) const
{
    for (const bool hot : {false, true})
        if (!coils_[slot(k, hot)].empty())
            demandOf(slot(k, hot), results) = coils_[slot(k, hot)];
}

std::vector<double> StoresAway::took(std::size_t s, const HvacRunResults& results) const
{
    std::vector<double> out(kHoursPerYear, 0.0);
    const LoopPlant& l = model_.loopPlants[s / 2];
    const double pipes = 1.0 + std::clamp(l.plant.pipeLossFraction, 0.0, 1.0);
    for (std::size_t t = 0; t < model_.plant.stores.size() && t < results.plant.stores.size(); ++t) {
        const ThermalStorage& store = model_.plant.stores[t];
        if (!storeInto(store, l) || hotSide(store, l) != (s % 2 == 1))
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
    for (std::size_t s = 0; s < coils_.size(); ++s) {
        if (coils_[s].empty())
            continue;
        const std::vector<double> now = took(s, results);
        for (std::size_t h = 0; h < now.size(); ++h)
            change_ = std::max(change_, std::abs(now[h] - (h < took_[s].size() ? took_[s][h] : 0.0)));
    }
    settled_ = change_ <= kTolerance;
    return settled_;
}

std::vector<char> StoresAway::rerun(HvacRunResults& results)
{
    if (passes_ >= model_.settlingPasses) {
        const auto t =
            std::ranges::find_if(model_.plant.stores, [](const ThermalStorage& s) { return s.dischargesAway; });
        char change[32];
        std::snprintf(change, sizeof change, "%.1f", change_);
        throw std::invalid_argument("THERMAL-STORAGE " + t->name + ": its discharge into the further loop " +
            t->dischargeLoop + " did not settle with that loop's plant in " + std::to_string(model_.settlingPasses) +
            " passes (it still moved " + change + " W).");
    }
    ++passes_;
    std::vector<char> again(afterFirst_.size(), 0);
    bool heated = false; // a loop run again heats the first HW loop: those after it take what it left
    for (std::size_t k = 0; k < afterFirst_.size(); ++k) {
        const LoopPlant& l = model_.loopPlants[k];
        if (afterFirst_[k]) {
            for (const bool hot : {false, true}) {
                const std::size_t s = slot(k, hot);
                if (coils_[s].empty())
                    continue;
                took_[s] = took(s, results);
                std::vector<double>& demand = demandOf(s, results);
                demand = coils_[s];
                for (std::size_t h = 0; h < demand.size(); ++h)
                    demand[h] = std::max(0.0, demand[h] - took_[s][h]);
            }
            again[k] = 1;
        } else if (heated && l.heatsFirstLoop) {
            again[k] = 1;
        }
        heated = heated || (again[k] && l.heatsFirstLoop);
    }
    return again;
}

bool StoresAway::leftBy(std::size_t k, bool hot, const std::vector<double>& coils, const std::vector<double>& gave)
{
    if (k >= afterFirst_.size() || !afterFirst_[k] || coils_[slot(k, hot)].empty())
        return false;
    std::vector<double>& left = coils_[slot(k, hot)];
    left = coils;
    left.resize(kHoursPerYear, 0.0);
    for (std::size_t h = 0; h < left.size() && h < gave.size(); ++h)
        left[h] = std::max(0.0, left[h] - gave[h]);
    return true;
}

void StoresAway::finish(HvacRunResults& results) const
{
    if (!ahead_)
        return;
    // Every hour the stores gave, as the first plant last ran, what the
    // loop ran on (to kTolerance); else fails naming the store.
    for (std::size_t s = 0; s < coils_.size(); ++s) {
        if (coils_[s].empty())
            continue;
        const std::vector<double> now = took(s, results);
        for (std::size_t h = 0; h < now.size(); ++h)
            if (std::abs(now[h] - (h < took_[s].size() ? took_[s][h] : 0.0)) > kTolerance + 1e-6 * (1.0 + now[h])) {
                const LoopPlant& l = model_.loopPlants[s / 2];
                throw movedAfter(
                    *std::ranges::find_if(model_.plant.stores,
                        [&](const ThermalStorage& t) { return storeInto(t, l) && hotSide(t, l) == (s % 2 == 1); }),
                    h);
            }
    }
    for (std::size_t k = 0; k < afterFirst_.size() && k < results.loopPlants.size(); ++k)
        if (afterFirst_[k]) {
            restore(k, results);
            results.loopPlants[k].awayPasses = passes_;
            results.loopPlants[k].awayChange = change_;
        }
}

} // namespace zefsim::engine

namespace zefsim::engine {

namespace {

double pipesOf(const LoopPlant& l) { return 1.0 + std::clamp(l.plant.pipeLossFraction, 0.0, 1.0); }

} // namespace

StoresBetweenLoops::StoresBetweenLoops(const HvacModel& model, const HvacRunResults& results) : model_(model)
{
    const std::size_t n = model.loopPlants.size();
    receives_.assign(n, 0);
    coils_.resize(2 * n);
    took_.resize(2 * n);
    now_.resize(2 * n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::vector<ThermalStorage>& stores = model.loopPlants[k].plant.stores;
        for (std::size_t t = 0; t < stores.size(); ++t) {
            if (!stores[t].dischargesAway || stores[t].dischargeLoop.empty())
                continue;
            const bool cold = stores[t].cold();
            for (std::size_t j = 0; j < n; ++j) {
                const LoopPlant& l = model.loopPlants[j];
                const std::string& side = cold ? l.loop : l.chilled ? l.hotLoop : l.loop;
                if (j == k || (cold && !l.chilled) || side != stores[t].dischargeLoop)
                    continue;
                into_.push_back({k, t, j, cold});
                std::vector<double>& coils = coils_[slot(j, cold)];
                if (coils.empty() && j < results.loopPlants.size()) {
                    const LoopPlantResults& lr = results.loopPlants[j];
                    coils = l.chilled && !cold ? lr.hotDemand : lr.demand;
                    coils.resize(kHoursPerYear, 0.0);
                }
                receives_[j] = 1;
            }
        }
    }
}

void StoresBetweenLoops::arrange(const std::vector<char>& afterFirst, bool buildingLimit)
{
    // The field's passes run its loops again on its water: a store on
    // either side settles with them.
    const bool onField = std::ranges::any_of(into_, [&](const Into& i) {
        return model_.loopPlants[i.giver].rejectsToFirstField || model_.loopPlants[i.receiver].rejectsToFirstField;
    });
    // A loop giving the first HW loop heat or asking it for its absorbers'
    // heat: the first plant depends on both loops as they ran, and its
    // heat moves the loops heating after them, so the passes settle them too.
    const auto coupled = [](const LoopPlant& l) { return l.heatsFirstLoop || l.plant.absorbersHeatedElsewhere; };
    const bool onFirst = std::ranges::any_of(into_,
        [&](const Into& i) { return coupled(model_.loopPlants[i.giver]) || coupled(model_.loopPlants[i.receiver]); });
    // A store of the first plant discharging into the loop charging one:
    // that loop runs again in the first plant's passes (StoresAway), and
    // the loop its store discharges into with it.
    const bool fromFirst =
        std::ranges::any_of(into_, [&](const Into& i) { return i.giver < afterFirst.size() && afterFirst[i.giver]; });
    // Chained stores: each loop discharged into runs once every loop whose
    // store it takes has run (a loop charging a store another discharges
    // into runs after it). Loops in a ring of them (and those after it)
    // have no such order: they run last, on their coils, and the passes
    // settle them.
    order_.clear();
    placed_.assign(receives_.size(), 0);
    for (bool moved = true; moved;) {
        moved = false;
        for (std::size_t k = 0; k < receives_.size(); ++k) {
            if (!receives_[k] || placed_[k])
                continue;
            const bool ready = std::ranges::none_of(
                into_, [&](const Into& o) { return o.receiver == k && receives_[o.giver] && !placed_[o.giver]; });
            if (ready) {
                order_.push_back(k);
                placed_[k] = 1;
                moved = true;
            }
        }
    }
    bool ring = false;
    for (std::size_t k = 0; k < receives_.size(); ++k)
        if (receives_[k] && !placed_[k]) {
            order_.push_back(k);
            ring = true;
        }
    passing_ = (buildingLimit || onField || onFirst || fromFirst || ring) && !into_.empty();
    settled_ = !passing_;
}

const ThermalStorage& StoresBetweenLoops::storeOf(std::size_t s) const
{
    const auto i = std::ranges::find_if(into_, [&](const Into& o) { return slot(o.receiver, o.cold) == s; });
    return model_.loopPlants[i->giver].plant.stores[i->store];
}

bool StoresBetweenLoops::check(const HvacRunResults& results)
{
    change_ = 0;
    for (std::size_t k = 0; k < receives_.size(); ++k)
        for (const bool cold : {false, true}) {
            const std::size_t s = slot(k, cold);
            if (coils_[s].empty())
                continue;
            now_[s] = gave(k, cold, results);
            for (std::size_t h = 0; h < now_[s].size(); ++h)
                change_ = std::max(change_, std::abs(now_[s][h] - (h < took_[s].size() ? took_[s][h] : 0.0)));
        }
    settled_ = change_ <= kTolerance;
    return settled_;
}

std::vector<char> StoresBetweenLoops::rerun(HvacRunResults& results)
{
    std::vector<char> again(receives_.size(), 0);
    for (std::size_t s = 0; s < coils_.size(); ++s) {
        if (coils_[s].empty())
            continue;
        if (passes_ >= model_.settlingPasses) {
            const ThermalStorage& t = storeOf(s);
            char change[32];
            std::snprintf(change, sizeof change, "%.1f", change_);
            throw std::invalid_argument("THERMAL-STORAGE " + t.name + ": its discharge into the further loop " +
                t.dischargeLoop + " did not settle with the plants in " + std::to_string(model_.settlingPasses) +
                " passes (it still moved " + change + " W).");
        }
        took_[s] = now_[s];
        demandLeft(s / 2, s % 2 == 1, took_[s], results);
        again[s / 2] = 1;
    }
    ++passes_;
    return heatersAfter(std::move(again));
}

std::vector<char> StoresBetweenLoops::heatersAfter(std::vector<char> again) const
{
    // Each loop heating the first HW loop works against what those before it
    // gave: after the first such loop run again, the rest run again too.
    bool after = false;
    for (std::size_t k = 0; k < again.size() && k < model_.loopPlants.size(); ++k) {
        if (!model_.loopPlants[k].heatsFirstLoop)
            continue;
        if (after)
            again[k] = 1;
        after = after || again[k];
    }
    return again;
}

std::vector<double>& StoresBetweenLoops::sideDemand(std::size_t k, bool cold, HvacRunResults& results) const
{
    LoopPlantResults& lr = results.loopPlants[k];
    return model_.loopPlants[k].chilled && !cold ? lr.hotDemand : lr.demand;
}

void StoresBetweenLoops::ask(std::size_t k, CentralPlant& plant) const
{
    for (const Into& i : into_)
        if (i.giver == k && i.store < plant.stores.size()) {
            ThermalStorage& t = plant.stores[i.store];
            const double pipes = pipesOf(model_.loopPlants[i.receiver]);
            const std::vector<double>& coils = coils_[slot(i.receiver, i.cold)];
            t.awayLoad.assign(kHoursPerYear, 0.0);
            for (std::size_t h = 0; h < kHoursPerYear && h < coils.size(); ++h)
                t.awayLoad[h] = pipes * std::max(0.0, coils[h]);
        }
}

std::vector<double> StoresBetweenLoops::gave(std::size_t receiver, bool cold, const HvacRunResults& results) const
{
    std::vector<double> out(kHoursPerYear, 0.0);
    const double pipes = pipesOf(model_.loopPlants[receiver]);
    for (const Into& i : into_) {
        if (i.receiver != receiver || i.cold != cold || i.giver >= results.loopPlants.size() ||
            i.store >= results.loopPlants[i.giver].plant.stores.size())
            continue;
        const std::vector<double>& d = results.loopPlants[i.giver].plant.stores[i.store].discharged;
        for (std::size_t h = 0; h < out.size() && h < d.size(); ++h)
            out[h] += d[h] / pipes;
    }
    return out;
}

void StoresBetweenLoops::leave(std::size_t k, HvacRunResults& results)
{
    for (const bool cold : {false, true}) {
        const std::vector<double>& coils = coils_[slot(k, cold)];
        if (coils.empty())
            continue;
        // In a ring (or after one) the first run takes nothing: every loop
        // of it runs on its coils whatever the order.
        std::vector<double>& off = took_[slot(k, cold)];
        off = k < placed_.size() && placed_[k] ? gave(k, cold, results) : std::vector<double>(kHoursPerYear, 0.0);
        demandLeft(k, cold, off, results);
    }
}

void StoresBetweenLoops::demandLeft(
    std::size_t k, bool cold, const std::vector<double>& off, HvacRunResults& results) const
{
    const std::vector<double>& coils = coils_[slot(k, cold)];
    std::vector<double>& demand = sideDemand(k, cold, results);
    demand = coils;
    for (std::size_t h = 0; h < demand.size() && h < off.size(); ++h)
        demand[h] = std::max(0.0, demand[h] - off[h]);
    // The first plant's stores take what this left.
    const bool hot = model_.loopPlants[k].chilled && !cold;
    if (first_ == nullptr || !first_->leftBy(k, hot, coils, off))
        return;
    const std::vector<double>& given = first_->given(k, hot);
    for (std::size_t h = 0; h < demand.size() && h < given.size(); ++h)
        demand[h] = std::max(0.0, demand[h] - given[h]);
}

void StoresBetweenLoops::finish(HvacRunResults& results) const
{
    for (std::size_t k = 0; k < receives_.size() && k < results.loopPlants.size(); ++k)
        for (const bool cold : {false, true}) {
            const std::vector<double>& coils = coils_[slot(k, cold)];
            if (coils.empty())
                continue;
            // The loop ran on what it took off its coils; the store, as it
            // last ran, gave that (to kTolerance where passes settled it).
            const std::vector<double>& took = took_[slot(k, cold)];
            const std::vector<double> off = gave(k, cold, results);
            std::vector<double>& demand = sideDemand(k, cold, results);
            for (std::size_t h = 0; h < demand.size() && h < coils.size(); ++h) {
                const double left = std::max(0.0, coils[h] - (h < took.size() ? took[h] : 0.0));
                const double gap = std::abs((h < took.size() ? took[h] : 0.0) - off[h]);
                if (std::abs(demand[h] - left) > 1e-6 * (1.0 + coils[h]) ||
                    gap > (passing_ ? kTolerance : 0.0) + 1e-6 * (1.0 + coils[h]))
                    throw movedAfter(storeOf(slot(k, cold)), h);
            }
            demand = coils;
            // (A loop a first-loop store also discharges into keeps the
            // larger of the two settlings.)
            if (passing_) {
                results.loopPlants[k].awayPasses = std::max(results.loopPlants[k].awayPasses, passes_);
                results.loopPlants[k].awayChange = std::max(results.loopPlants[k].awayChange, change_);
            }
        }
}

} // namespace zefsim::engine
