// A store of the first chilled- or hot-water loop's plant discharging into a
// further loop (ThermalStorage::dischargesAway, dischargeLoop): the further
// loop's plant meets what the store's discharge left of its coils' load.
//
// Where nothing of that loop comes back to the first plant, the further
// loop simply runs after the first plant on what its stores left. Where the
// first plant depends on that loop (a demand limit on the building's meter
// weighing the loop's chillers with its own, the loop's chillers heating the
// first HW loop, its absorbers heated by it, or its chillers rejecting to
// the first condenser water's ground field), the two are settled by
// successive substitution over whole-year passes: the further loop runs
// ahead of the first plant on its coils less the stores' discharge of the
// pass before (none on the first pass), the first plant runs with it as
// with any further loop (shed together under the limit), and the passes
// repeat until the stores' discharge in every hour moves by no more than
// kTolerance between passes; one not settled in the model's settlingPasses
// fails the run naming the store. The discharge depends on the first
// plant's chillers' charge (held by the limit, moved by the field's water),
// which depends on the further loop only through the limit's headroom and
// the field's water, so the passes settle in two or three. A further loop
// charging a store for another further loop runs ahead too
// (StoresBetweenLoops settles that store in the same passes).
#pragma once

#include <cstddef>
#include <vector>

#include "HvacRun.h"

namespace zefsim::engine {

// `t` (a store of the first plant) discharges into loop `l`'s plant: its
// chilled-water loop, or (a hot store) its HW loop or its hot side.
bool storeInto(const ThermalStorage& t, const LoopPlant& l);

class StoresAway
{
public:
    static constexpr double kTolerance = 0.5; // W, each hour

    // `afterFirst`: 1 for each further loop a store of the first plant
    // discharges into; `buildingLimit`: a demand limit weighs the further
    // loops' chillers. Keeps those loops' coils' load (results.loopPlants).
    StoresAway(
        const HvacModel& model, const std::vector<char>& afterFirst, bool buildingLimit, const HvacRunResults& results);

    // The further loops discharged into run ahead of the first plant and
    // the passes settle the discharge.
    bool ahead() const { return ahead_; }
    bool settled() const { return settled_; }
    // Loop `k`'s coils' load on the side store `t` gives (what it asks).
    const std::vector<double>& coils(const ThermalStorage& t, std::size_t k, const HvacRunResults& results) const;
    // Loop `k` run after the first plant: its demand on each side the
    // stores give is its coils' less what they gave; restored to its
    // coils' after.
    void leave(std::size_t k, HvacRunResults& results) const;
    void restore(std::size_t k, HvacRunResults& results) const;
    // After a pass: true when the first plant's stores discharged, every
    // hour, within kTolerance of what their loops ran on (settled()).
    bool check(const HvacRunResults& results);
    // Not settled: each such loop's demand becomes its coils less this
    // pass's discharge; returns the loops to run again (those, and the
    // loops heating the first HW loop after the first of them that does).
    // Throws naming the store after the model's settlingPasses.
    std::vector<char> rerun(HvacRunResults& results);
    // After the run (ahead only): every hour the stores gave what their
    // loops ran on, to kTolerance (else fails naming the store); each such
    // loop's demand is its coils' again, its passes and last change recorded.
    void finish(HvacRunResults& results) const;
    // A loop also discharged into by a further plant's store: the first
    // plant's stores are asked (and its demand takes off) what that store
    // left of its coils' load on that side (`coils` less `gave`). Returns
    // false where no first-loop store gives that side.
    bool leftBy(std::size_t k, bool hot, const std::vector<double>& coils, const std::vector<double>& gave);
    // What the first plant's stores gave loop `k`'s side as its plant last
    // ran on (none before the first plant ran, or after it where the loop
    // runs after the first plant).
    const std::vector<double>& given(std::size_t k, bool hot) const { return took_[slot(k, hot)]; }

private:
    // A loop's chilled water (0) and a chilled loop's hot side (1).
    static std::size_t slot(std::size_t k, bool hot) { return 2 * k + (hot ? 1 : 0); }
    static bool hotSide(const ThermalStorage& t, const LoopPlant& l);
    // W off slot `s`'s coils each hour by the first plant's stores' discharge.
    std::vector<double> took(std::size_t s, const HvacRunResults& results) const;
    // Slot `s`'s demand (a chilled loop's hot side: its hot demand).
    std::vector<double>& demandOf(std::size_t s, HvacRunResults& results) const;

    const HvacModel& model_;
    std::vector<char> afterFirst_;
    std::vector<std::vector<double>> coils_, took_; // by slot()
    bool ahead_ = false, settled_ = true;
    int passes_ = 1;
    double change_ = 0;
};

} // namespace zefsim::engine

namespace zefsim::engine {

// A store held by a further loop's plant and discharged into another
// further plant's loop of its kind (ThermalStorage::dischargesAway with a
// `dischargeLoop`): a hot store charged by that plant's boilers or by its
// chillers' hot side, into a HW loop; a cold one charged by its chillers,
// into a chilled-water loop. The loop it discharges into runs after the
// further loops, on what the store left of its coils' load. Exact and
// sequential: the store's discharge depends only on that loop's coils' load
// (known before the plants run) and its own charge.
//
// Beside a demand limit on the building's meter both plants are held
// together (shedFurtherLoops): the charging plant's chillers, held, charge
// the store differently, so its discharge moves with the limit's share of
// each hour. The two are then settled by successive substitution over the
// whole-year passes, as StoresAway does: the loop discharged into runs
// unheld on its coils less the store's discharge of the pass before (the
// unheld plant's on the first), both are shed together, and the passes
// repeat until the held store's discharge moves by no more than kTolerance
// in every hour; one not settled in the model's settlingPasses fails the
// run naming the store.
// The same passes settle a store with either plant's chillers on the first
// condenser water's ground field (run again in the field's passes on its
// water), and a store with either loop giving the first HW loop heat (its
// chillers' hot side) or asking it for its absorbers' heat: the first plant
// runs on both loops as they ran, so the passes settle the store with it
// (the loops heating the first HW loop after one run again run again too).
// A loop discharged into by such a store and by a store of the first plant
// takes both off its coils (the further store asked first, the first
// plant's what it left). A loop charging such a store while a store of the
// first plant discharges into it runs ahead of the first plant in
// StoresAway's passes, and the loop its store discharges into runs again
// in the same passes until both stores settle.
// Chained stores (a loop discharged into charging a store for a third) run
// in the chain's order; beside the limit or the field the same passes
// settle every store of the chain (a loop run again moves the discharge of
// the store it charges, which the next pass's check sees). Stores in a ring
// (each charged by the loop the last discharges into) have no order: the
// ring's loops (and those after it) first run on their coils, then each
// pass every loop discharged into runs again on its coils less what the
// stores gave in the pass before, until no store's discharge moves by more
// than kTolerance (the same whatever order the loops are given in); one
// not settled in the model's settlingPasses fails the run naming a store of the ring.
class StoresBetweenLoops
{
public:
    StoresBetweenLoops(const HvacModel& model, const HvacRunResults& results);

    static constexpr double kTolerance = 0.5; // W, each hour

    // The order the loops discharged into run in, and whether the passes
    // settle the stores (beside a limit on the building's meter, a shared
    // field, a loop coupled to the first plant, a first-loop store into a
    // charging loop, or a ring).
    void arrange(const std::vector<char>& afterFirst, bool buildingLimit);
    // A loop discharged into by a further store and a store of the first
    // plant: the further store is asked its coils' load first, the first
    // plant's stores what it left (`first`, kept for the run).
    void alongside(StoresAway& first) { first_ = &first; }
    bool passing() const { return passing_; }
    bool settled() const { return settled_; }
    // Loop `k` is discharged into by another further plant's store.
    bool receives(std::size_t k) const { return k < receives_.size() && receives_[k]; }
    // The loops discharged into, in the order they run (after arrange()):
    // a chain's in its order, then those in or after a ring.
    const std::vector<std::size_t>& order() const { return order_; }
    // Loop `k`'s stores discharging into another further loop are asked
    // that loop's coils' load with its pipes' loss.
    void ask(std::size_t k, CentralPlant& plant) const;
    // Loop `k`'s demand on each side a store discharges into becomes its
    // coils' less what those stores gave (the givers run).
    void leave(std::size_t k, HvacRunResults& results);
    // After a pass (beside the limit): true when the stores, as the plants
    // were held, discharged every hour within kTolerance of what their
    // loops ran on.
    bool check(const HvacRunResults& results);
    // Not settled: the loops discharged into take this pass's discharge
    // off their coils' load; returns those loops to run again. Throws
    // naming the store after the model's settlingPasses.
    std::vector<char> rerun(HvacRunResults& results);
    // `again` (1 for each loop run again) with every loop heating the first
    // HW loop after the first of them in it (each heats against those before).
    std::vector<char> heatersAfter(std::vector<char> again) const;
    // After the run: every hour each store gave what its loop was not asked
    // (within kTolerance beside the limit; else fails naming it); the
    // loops' demands are their coils' again, the passes recorded.
    void finish(HvacRunResults& results) const;

private:
    struct Into
    {
        std::size_t giver = 0, store = 0, receiver = 0;
        bool cold = false;
    };
    static std::size_t slot(std::size_t k, bool cold) { return 2 * k + (cold ? 1 : 0); }
    // Loop `k`'s demand on the store's side (a chilled loop's hot side: its hot demand).
    std::vector<double>& sideDemand(std::size_t k, bool cold, HvacRunResults& results) const;
    std::vector<double> gave(std::size_t receiver, bool cold, const HvacRunResults& results) const;
    // Loop `k`'s demand on that side: its coils less the further stores'
    // discharge `off` and what the first plant's stores gave it.
    void demandLeft(std::size_t k, bool cold, const std::vector<double>& off, HvacRunResults& results) const;

    // The first store discharging into slot `s`.
    const ThermalStorage& storeOf(std::size_t s) const;

    const HvacModel& model_;
    std::vector<Into> into_;
    std::vector<char> receives_, placed_; // placed_: run in a chain's order (not in or after a ring)
    std::vector<std::size_t> order_;
    std::vector<std::vector<double>> coils_; // by slot(): the coils' load of each side discharged into
    std::vector<std::vector<double>> took_, now_; // by slot(): the discharge the loop ran on; this pass's
    bool settled_ = true, passing_ = false;
    int passes_ = 1;
    double change_ = 0;
    StoresAway* first_ = nullptr;
};

} // namespace zefsim::engine
