#include "TwoPlantTanks.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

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

namespace {

const char* keywordName(StoreLoop::Keyword k)
{
    return k == StoreLoop::Keyword::charge   ? "CHRG-LOOP"
        : k == StoreLoop::Keyword::discharge ? "DCHRG-LOOP"
                                             : "FREEZE-LOOP";
}

// The loops of a store's side by keyword, and the plants they give it.
struct SideLoops
{
    const StoreLoop* charge = nullptr;
    const StoreLoop* discharge = nullptr;
    const StoreLoop* freeze = nullptr;

    bool named() const { return charge || discharge || freeze; }
    const StoreLoop& charging() const { return charge ? *charge : freeze ? *freeze : *discharge; }
    const StoreLoop& dischargedInto() const { return discharge ? *discharge : charging(); }
};

} // namespace

StorePlacement placeStore(
    const ThermalStorage& store, std::span<const StoreLoop> loops, std::span<const LoopPlant> plants)
{
    StorePlacement out;
    const std::string user = "THERMAL-STORAGE " + store.name;
    const bool twoWay = store.kind == StorageKind::hotColdWater;
    // Whether plant `p` has the water of a side (the first loops' plant has both).
    const auto hasSide = [&](int p, bool cold) {
        if (p < 0)
            return true;
        const LoopPlant& l = plants[std::size_t(p)];
        return cold ? l.chilled : !l.chilled || !l.hotLoop.empty();
    };
    // The loop of that side of plant `p` (empty: the first loops').
    const auto sideLoop = [&](int p, bool cold) {
        if (p < 0)
            return std::string();
        const LoopPlant& l = plants[std::size_t(p)];
        return cold || !l.chilled ? l.loop : l.hotLoop;
    };
    // [0] the hot side, [1] the cold; a store of one water has only its own.
    std::array<SideLoops, 2> sides;
    for (const StoreLoop& l : loops) {
        if (twoWay && !l.chilled && !l.hot)
            continue; // no side of the tank's
        SideLoops& s = sides[(twoWay ? l.chilled : store.cold()) ? 1 : 0];
        (l.keyword == StoreLoop::Keyword::charge             ? s.charge
                : l.keyword == StoreLoop::Keyword::discharge ? s.discharge
                                                             : s.freeze) = &l;
    }
    // Each side's plants: charging it and discharged into.
    std::array<std::pair<int, int>, 2> on{std::pair{-1, -1}, std::pair{-1, -1}};
    for (const bool cold : {false, true}) {
        const SideLoops& s = sides[cold ? 1 : 0];
        if (!s.named())
            continue;
        for (const StoreLoop* l : {&s.charging(), &s.dischargedInto()})
            if (!hasSide(l->plant, cold)) {
                const std::string kind = cold ? "a cold store" : "a hot store";
                out.problem = "ERROR: " + user + ": its " + keywordName(l->keyword) + " " + l->loop +
                    " is a loop without " + (cold ? "chilled" : "hot") + " water, which cannot " +
                    (l == &s.charging() ? "charge " + kind : "take " + kind + "'s discharge") + ".";
                return out;
            }
        on[cold ? 1 : 0] = {s.charging().plant, s.dischargedInto().plant};
        if (s.charge && s.freeze && s.freeze->plant != on[cold ? 1 : 0].first &&
            s.freeze->plant != on[cold ? 1 : 0].second)
            out.notes.push_back(user + ": its FREEZE-LOOP " + s.freeze->loop +
                " is another plant's loop beside the CHRG-LOOP " + s.charge->loop +
                " that charges it; the FREEZE-LOOP has no part in it.");
    }
    if (!twoWay) {
        const auto [charge, discharge] = on[store.cold() ? 1 : 0];
        ThermalStorage held = store;
        if (charge != discharge) {
            held.dischargesAway = true;
            held.dischargeLoop = sideLoop(discharge, store.cold());
        }
        out.copies.push_back({charge, std::move(held)});
        return out;
    }
    // A two-way tank's side without a loop of its own: on its other side's
    // charging plant, else the plant that side discharges into.
    for (const bool cold : {false, true}) {
        if (sides[cold ? 1 : 0].named() || !sides[cold ? 0 : 1].named())
            continue;
        const auto [charge, discharge] = on[cold ? 0 : 1];
        const int p = hasSide(charge, cold) ? charge : discharge;
        if (!hasSide(p, cold)) {
            const SideLoops& other = sides[cold ? 0 : 1];
            out.problem = "ERROR: " + user + ": a HOT-COLD-WATER tank naming no " + (cold ? "chilled" : "hot") +
                "-water loop has that side on the plant of its other side's loops, but " + other.charging().loop +
                (charge != discharge ? " and " + other.dischargedInto().loop + " have" : " has") + " no " +
                (cold ? "chilled" : "hot") + " water; name its " + (cold ? "chilled" : "hot") + "-water loop.";
            return out;
        }
        on[cold ? 1 : 0] = {p, p};
    }
    const auto [coldCharge, coldDischarge] = on[1];
    const auto [hotCharge, hotDischarge] = on[0];
    if (coldCharge == coldDischarge && hotCharge == hotDischarge && coldCharge == hotCharge) {
        out.copies.push_back({coldCharge, store}); // on one plant
        return out;
    }
    // A copy for each side, held by its charging plant; the tank's side each
    // hour comes from the loops the two sides serve.
    ThermalStorage coldSide = store, hotSide = store;
    coldSide.acrossPlants = hotSide.acrossPlants = true;
    hotSide.coldSideHere = false;
    coldSide.otherSideLoop = sideLoop(hotDischarge, false);
    hotSide.otherSideLoop = sideLoop(coldDischarge, true);
    for (auto [side, charge, discharge] :
        {std::tuple{&coldSide, coldCharge, coldDischarge}, std::tuple{&hotSide, hotCharge, hotDischarge}}) {
        if (charge != discharge) {
            side->dischargesAway = true;
            side->dischargeLoop = sideLoop(discharge, side->coldSideHere);
        }
    }
    out.copies.push_back({coldCharge, std::move(coldSide)});
    out.copies.push_back({hotCharge, std::move(hotSide)});
    return out;
}

} // namespace zefsim::engine
