// The further primary chilled- and hot-water loops, each a plant of its own
// (LoopPlants.h): the machines, systems, coils, heat-rejection units and
// stores each loop takes from the central plant.
#include "StdHvacRead.h"

namespace zefsim::engine::hvacread {

int HvacTranslator::primaryLoop(int ordinal) const
{
    const auto& ps = file_.plant.sections;
    if (ordinal < 1 || !file_.plant.present || ps.size() < 2)
        return 0;
    const auto loops = records(ps[1]);
    if (std::size_t(ordinal) > loops.size())
        return 0;
    const WordView& loop = loops[std::size_t(ordinal - 1)];
    if (code(loop, kPlantValue, P::CIRCULATION_LOOP::SUBTYPE) != C::LOOP_SUBTYPE_SECONDARY)
        return ordinal;
    const int primary = code(loop, kPlantValue, P::CIRCULATION_LOOP::PRIMARY_LOOP);
    return primary >= 1 && std::size_t(primary) <= loops.size() &&
            code(loops[std::size_t(primary - 1)], kPlantValue, P::CIRCULATION_LOOP::SUBTYPE) !=
                C::LOOP_SUBTYPE_SECONDARY
        ? primary
        : 0;
}

LoopPlant* HvacTranslator::loopPlantOf(int ordinal)
{
    for (std::size_t k = 0; k < loopPlantOrdinals_.size(); ++k)
        if (ordinal != 0 && loopPlantOrdinals_[k] == ordinal)
            return &loopPlants_[k];
    return nullptr;
}

// A system's hot-water coils each on its own loop: the system's own coils
// (preheat, central heating, a heat-pump loop's make-up) on its HW-LOOP; each
// zone's (its box's reheat, its baseboards, its unit's heating) on the zone's
// HW-LOOP, else the system's ZONE-HW-LOOP, else its HW-LOOP. A system naming
// no HW-LOOP has its own coils on the one loop its zones name, else (none,
// or several) on the first loop, and a zone naming none is where the system's
// own coils are. An air handler's boxes and a zonal system's units are served
// one by one; a system without such (single-zone units, water-loop heat
// pumps) has its zones' baseboards on its own loop, and one whose zones'
// baseboards name another loop fails the run naming the zone.
std::vector<HvacTranslator::HotPlaces> HvacTranslator::hotPlaces()
{
    const auto place = [&](int ordinal) {
        const LoopPlant* l = ordinal != 0 ? loopPlantOf(primaryLoop(ordinal)) : nullptr;
        return l && !l->chilled ? int(l - loopPlants_.data()) : -1;
    };
    const auto loopName = [&](int at) {
        return at >= 0 ? loopPlants_[std::size_t(at)].loop : std::string("the first hot-water loop");
    };
    std::vector<HotPlaces> out;
    for (const SystemLoops& sys : systemLoops_) {
        HotPlaces& h = out.emplace_back();
        const int hwLoop = !sys.hot.empty() ? sys.hot[0] : 0;
        const int zoneHwLoop = sys.hot.size() > 1 && sys.hot[1] != 0 ? sys.hot[1] : hwLoop;
        std::vector<int> named; // each zone's loop ordinal (0: none named)
        for (std::size_t p = 2; p < sys.hot.size(); ++p)
            named.push_back(sys.hot[p] != 0 ? sys.hot[p] : zoneHwLoop);
        if (hwLoop != 0)
            h.own = place(hwLoop);
        else {
            std::vector<int> places;
            for (int o : named)
                if (o != 0 && std::ranges::find(places, place(o)) == places.end())
                    places.push_back(place(o));
            h.own = places.size() == 1 ? places.front() : -1;
        }
        for (int o : named)
            h.zones.push_back(o != 0 ? place(o) : h.own);
        const bool boxes = sys.vav >= 0 && std::size_t(sys.vav) < out_.model.vav.size();
        const bool units = sys.zonal >= 0 && std::size_t(sys.zonal) < out_.model.zonal.size();
        const bool single = sys.single >= 0 && std::size_t(sys.single) < out_.model.singleZone.size();
        // An air handler's central heating coil is its preheat coil: on its
        // PHW-LOOP when it names one (its boxes keep their zones' loops, else
        // the system's HW-LOOP). A system without one (single-zone, zonal, a
        // dual-deck system, whose hot deck heats with its other coils) has
        // its heat recovery's hot-water frost preheat on its PHW-LOOP, its
        // water kept apart; one without such a preheat was noted when read.
        if (sys.preheatLoop != 0 && place(sys.preheatLoop) != h.own) {
            if (boxes && !dualDeck(out_.model.vav[std::size_t(sys.vav)].type))
                h.own = place(sys.preheatLoop);
            else if (!sys.frostPreheats.empty()) {
                h.preheat = place(sys.preheatLoop);
                if (boxes)
                    out_.model.vav[std::size_t(sys.vav)].preheatWater = true;
                else if (units) {
                    ZonalSystem& z = out_.model.zonal[std::size_t(sys.zonal)];
                    z.unitWater = true;
                    for (std::size_t u : sys.frostPreheats)
                        z.units.at(u).preheatWater = true;
                } else if (single)
                    out_.model.singleZone[std::size_t(sys.single)].preheatWater = true;
                // On the first loop while the system's own coils are on a further one: the central plant's.
                if (h.preheat < 0)
                    for (std::size_t u : sys.frostPreheats)
                        out_.model.firstLoopHotUnits.push_back({sys.name, u, false, true});
            }
        }
        // Each zone's hot-water baseboards on its BBRD-LOOP (else the
        // system's), else on the zone's loop; served apart where that is not
        // the loop of the zone's box or unit (a system without such: of the
        // system's own coils).
        h.baseboards.assign(h.zones.size(), -2);
        bool apart = false;
        for (std::size_t p = 0; p < h.zones.size() && p < sys.zoneBaseboardLoops.size() && p < sys.zones.size() &&
             p < sys.zoneBaseboards.size();
             ++p) {
            const int o = sys.zoneBaseboardLoops[p] != 0 ? sys.zoneBaseboardLoops[p] : sys.baseboardLoop;
            const int at = o != 0 ? place(o) : h.zones[p];
            if (sys.zoneBaseboards[p] > 0 && at != (boxes || units ? h.zones[p] : h.own)) {
                h.baseboards[p] = at;
                apart = true;
            }
        }
        h.split = (boxes || units) && std::ranges::any_of(h.zones, [&](int z) { return z != h.own; });
        if (h.split) {
            (boxes ? out_.model.vav[std::size_t(sys.vav)].unitWater
                   : out_.model.zonal[std::size_t(sys.zonal)].unitWater) = true;
            // A box or unit on the first loop while the system's own coils are
            // on a further one is served by the central plant.
            for (std::size_t p = 0; p < h.zones.size(); ++p) {
                const int unit = boxes ? (p < sys.vavBoxes.size() ? sys.vavBoxes[p] : -1) : int(p);
                if (h.zones[p] < 0 && h.own >= 0 && unit >= 0)
                    out_.model.firstLoopHotUnits.push_back({sys.name, std::size_t(unit)});
            }
        }
        if (!apart)
            continue;
        if (!boxes && !units && !single) {
            for (std::size_t p = 0; p < h.baseboards.size(); ++p)
                if (h.baseboards[p] != -2) {
                    problem("ERROR: ZONE " + name(zoneRecords_[sys.zones[p]]) + " (SYSTEM " + sys.name +
                        "): its hot-water baseboards are on " + loopName(h.baseboards[p]) +
                        " (its BBRD-LOOP, else the system's, else the zone's HW-LOOP) and the system's coils on " +
                        loopName(h.own) + "; this engine serves such a system's baseboards from one loop.");
                    break;
                }
            h.baseboards.assign(h.zones.size(), -2);
            continue;
        }
        // The baseboards' water kept apart; those on the first loop go to the central plant.
        if (boxes) {
            out_.model.vav[std::size_t(sys.vav)].unitWater = true;
            out_.model.vav[std::size_t(sys.vav)].baseboardWater = true;
        } else if (units) {
            ZonalSystem& z = out_.model.zonal[std::size_t(sys.zonal)];
            z.unitWater = true;
            for (HvacSystem& u : z.units)
                u.baseboardWater = true;
        } else
            out_.model.singleZone[std::size_t(sys.single)].baseboardWater = true;
        for (std::size_t p = 0; p < h.baseboards.size(); ++p) {
            const int unit = baseboardUnit(sys, p);
            if (h.baseboards[p] == -1 && unit >= 0)
                out_.model.firstLoopHotUnits.push_back({sys.name, std::size_t(unit), true});
        }
    }
    return out;
}

int HvacTranslator::baseboardUnit(const SystemLoops& sys, std::size_t p) const
{
    if (sys.vav >= 0)
        return p < sys.vavBoxes.size() ? sys.vavBoxes[p] : -1;
    return sys.zonal >= 0 ? int(p) : 0;
}

double HvacTranslator::hotCoilsOn(std::size_t k, const std::vector<HotPlaces>& places)
{
    LoopPlant& l = loopPlants_[k];
    double coils = 0;
    for (std::size_t s = 0; s < systemLoops_.size() && s < places.size(); ++s) {
        const SystemLoops& sys = systemLoops_[s];
        const HotPlaces& h = places[s];
        // Baseboards served apart: at their own capacities, out of their box's or unit's (or the system's).
        double apartCoils = 0;
        std::vector<double> apartOf(h.zones.size(), 0.0);
        for (std::size_t p = 0; p < h.baseboards.size() && p < sys.zoneBaseboards.size(); ++p) {
            if (h.baseboards[p] == -2)
                continue;
            apartOf[p] = sys.zoneBaseboards[p];
            apartCoils += apartOf[p];
            const int unit = baseboardUnit(sys, p);
            if (h.baseboards[p] == int(k) && unit >= 0) {
                l.units.push_back({sys.name, std::size_t(unit), true});
                coils += sys.zoneBaseboards[p];
            }
        }
        // Frost preheats served apart: at their design heat (counted in the
        // plant's hot-water coils when read, given back by the first loop).
        if (h.preheat == int(k)) {
            for (std::size_t u : sys.frostPreheats)
                l.units.push_back({sys.name, u, false, true});
            coils += sys.frostPreheatDesign;
        }
        if (!h.split) {
            if (h.own == int(k)) {
                l.systems.push_back(sys.name);
                coils += std::max(0.0, sys.hotCoils - apartCoils);
                // Its frost preheats with its own coils: their design heat too.
                if (h.preheat == -2)
                    coils += sys.frostPreheatDesign;
            }
            continue;
        }
        // An air handler's boxes (reheat and baseboards) at their own
        // capacities; a zonal system's units at their share of the system's
        // coils read zone by zone. What no box or unit holds is the system's own.
        const bool boxes = sys.vav >= 0;
        const double unitsCoils = std::accumulate(sys.unitHotCoils.begin(), sys.unitHotCoils.end(), 0.0);
        for (std::size_t p = 0; p < h.zones.size() && p < sys.unitHotCoils.size(); ++p) {
            const int unit = boxes ? (p < sys.vavBoxes.size() ? sys.vavBoxes[p] : -1) : int(p);
            if (h.zones[p] != int(k) || unit < 0)
                continue;
            l.units.push_back({sys.name, std::size_t(unit)});
            if (boxes)
                coils += std::max(0.0, sys.unitHotCoils[p] - apartOf[p]);
            else if (unitsCoils > 0)
                coils += std::max(0.0, sys.unitHotCoils[p] / unitsCoils * sys.hotCoils - apartOf[p]);
        }
        if (h.own == int(k)) {
            l.systems.push_back(sys.name);
            coils += std::max(0.0, sys.hotCoils - unitsCoils);
        }
    }
    return coils;
}

// Each further primary chilled- or hot-water loop takes the chillers whose
// CHW-LOOP and the boilers whose HW-LOOP name it (or one of its secondary
// loops), and the systems whose loop of its kind it is: the system's own
// CHW-LOOP, else its zones'; the hot-water coils each by its own loop
// (hotPlaces). Machines and systems naming no loop of the kind serve the
// first. Its machines left to the
// simulation are sized on its systems' coils and its process load; a
// chilled-water loop's chillers reject to heat-rejection units of their own
// (the first unit's kind and control) and condenser pump, sized to them.
void HvacTranslator::splitLoopPlants()
{
    if (loopPlants_.empty())
        return;
    CentralPlant& plant = out_.model.plant;
    const auto moveMachines = [&](auto& machines, std::vector<int>& loopsOf, auto LoopPlantMember, bool chilled) {
        for (std::size_t i = 0; i < machines.size();) {
            LoopPlant* l = i < loopsOf.size() ? loopPlantOf(primaryLoop(loopsOf[i])) : nullptr;
            if (!l || l->chilled != chilled) {
                ++i;
                continue;
            }
            (l->plant.*LoopPlantMember).push_back(std::move(machines[i]));
            machines.erase(machines.begin() + std::ptrdiff_t(i));
            loopsOf.erase(loopsOf.begin() + std::ptrdiff_t(i));
        }
    };
    // The condenser loop each further loop's chillers name (the first named).
    std::vector<int> condenserOf(loopPlants_.size(), 0);
    for (std::size_t i = 0; i < plant.chillers.size() && i < chillerLoops_.size(); ++i)
        for (std::size_t k = 0; k < loopPlants_.size(); ++k)
            if (loopPlants_[k].chilled && primaryLoop(chillerLoops_[i]) == loopPlantOrdinals_[k] &&
                condenserOf[k] == 0 && i < chillerCondenserLoops_.size())
                condenserOf[k] = chillerCondenserLoops_[i];
    // A further chilled-water loop whose chillers recover heat, heat or
    // take the boilers' heat runs with the further hot-water loop they name
    // (their HTREC-LOOP, else HW-LOOP) as one plant: its hot side is that
    // loop's. Nothing couples a further loop's plant to the central one.
    std::vector<int> pairOf(loopPlants_.size(), -1);
    std::vector<bool> paired(loopPlants_.size(), false), heatsFirst(loopPlants_.size(), false);
    // The further loops whose absorbers take the first hot-water loop's heat (one of them, by name).
    std::vector<std::string> absorbsFirst(loopPlants_.size());
    const auto firstHotWaterLoop = [&](int ordinal) {
        namespace L = P::CIRCULATION_LOOP;
        const int primary = primaryLoop(ordinal);
        const auto loops = records(file_.plant.sections[1]);
        if (primary < 1 || std::size_t(primary) > loops.size() || loopPlantOf(primary))
            return false;
        const int type = code(loops[std::size_t(primary - 1)], kPlantValue, L::TYPE);
        return hotLoopType(type);
    };
    // The heat-recovery (HTREC) loop, whose water goes to the first HW loop.
    const auto recoveryLoop = [&](int ordinal) {
        const int primary = primaryLoop(ordinal);
        const auto loops = records(file_.plant.sections[1]);
        if (primary < 1 || std::size_t(primary) > loops.size() || loopPlantOf(primary))
            return false;
        return code(loops[std::size_t(primary - 1)], kPlantValue, P::CIRCULATION_LOOP::TYPE) == C::LOOP_TYPE_HTREC;
    };
    // The further loops whose chillers recover to the HTREC loop, and
    // whether the first loops' chillers do too.
    std::vector<bool> onRecoveryLoop(loopPlants_.size(), false);
    bool centralOnRecoveryLoop = false;
    for (std::size_t i = 0; i < plant.chillers.size() && i < chillerLoops_.size() && i < chillerHeatLoops_.size(); ++i)
        if (!loopPlantOf(primaryLoop(chillerLoops_[i])) && chillerHeatLoops_[i] != 0 &&
            recoveryLoop(chillerHeatLoops_[i]))
            centralOnRecoveryLoop = true;
    for (std::size_t i = 0; i < plant.chillers.size() && i < chillerLoops_.size(); ++i) {
        const Chiller& c = plant.chillers[i];
        LoopPlant* l = loopPlantOf(primaryLoop(chillerLoops_[i]));
        if (!l || !l->chilled ||
            !(c.recovery != HeatRecovery::none || c.heatPump || c.drive == ChillerDrive::hotWaterAbsorption))
            continue;
        const std::size_t k = std::size_t(l - loopPlants_.data());
        const int heat = i < chillerHeatLoops_.size() ? chillerHeatLoops_[i] : 0;
        const LoopPlant* h = heat != 0 ? loopPlantOf(primaryLoop(heat)) : nullptr;
        // One recovering or heating for the first hot-water loop gives it its
        // heat: the central plant takes it ahead of its boilers.
        if (!h && heat != 0 && c.drive != ChillerDrive::hotWaterAbsorption &&
            (firstHotWaterLoop(heat) || recoveryLoop(heat))) {
            heatsFirst[k] = true;
            // Through the HTREC loop's water, on its pump.
            if (recoveryLoop(heat))
                onRecoveryLoop[k] = true;
            continue;
        }
        // An absorber on the first hot-water loop takes its heat from the
        // central plant's boilers, with the central plant's own absorbers; so
        // does one on the HTREC loop, whose make-up is the first loop's (the
        // first loops' absorbers naming it are heated so too).
        if (!h && heat != 0 && c.drive == ChillerDrive::hotWaterAbsorption &&
            (firstHotWaterLoop(heat) || recoveryLoop(heat))) {
            absorbsFirst[k] = c.name;
            continue;
        }
        if (!h || h->chilled) {
            problem("ERROR: CHILLER " + c.name + ": on the further chilled-water loop " + l->loop +
                ", a chiller that recovers heat, heats or takes the boilers' heat needs a further HW loop of its own "
                "(its HW-LOOP, or the HW loop it serves as PRIMARY-LOOP); this engine does not couple a further "
                "loop's plant to the first loops' (name the first chilled-water loop, or a further HW loop; one "
                "that recovers heat, heats or absorbs may name the first HW loop or the HTREC loop).");
            continue;
        }
        const int j = int(h - loopPlants_.data());
        const bool taken = std::ranges::any_of(pairOf, [&](int o) { return o == j; }) && pairOf[k] != j;
        if ((pairOf[k] >= 0 && pairOf[k] != j) || taken) {
            problem("ERROR: CHILLER " + c.name + ": its heat loop " + h->loop +
                " pairs a further chilled-water and a further hot-water loop that another pair already uses; this "
                "engine runs one further chilled-water loop with one further hot-water loop.");
            continue;
        }
        pairOf[k] = j;
        paired[std::size_t(j)] = true;
        // Heated by the further HW loop's boilers, beside any of the loop's
        // absorbers the first HW loop heats.
        if (c.drive == ChillerDrive::hotWaterAbsorption)
            plant.chillers[i].heatedByOwnBoilers = true;
    }
    std::vector<double> loadOf(loopPlants_.size(), 0.0); // W, each loop's coils and process peak
    std::vector<double> towerEirOf(loopPlants_.size(), towerEir_);
    std::vector<std::vector<double>> towerEirsOf(loopPlants_.size());
    // The condenser loops the central plant's own chillers name.
    std::vector<int> centralCondensers;
    for (std::size_t i = 0; i < plant.chillers.size() && i < chillerLoops_.size(); ++i)
        if (!loopPlantOf(primaryLoop(chillerLoops_[i])) && i < chillerCondenserLoops_.size())
            centralCondensers.push_back(chillerCondenserLoops_[i]);
    moveMachines(plant.chillers, chillerLoops_, &CentralPlant::chillers, true);
    moveMachines(plant.boilers, boilerLoops_, &CentralPlant::boilers, false);
    const std::vector<HotPlaces> hot = hotPlaces();
    std::vector<bool> economiserTaken(economisers_.size(), false);
    for (std::size_t k = 0; k < loopPlants_.size(); ++k) {
        LoopPlant& l = loopPlants_[k];
        const std::string user = "CIRCULATION-LOOP " + l.loop;
        // The water economisers naming a further loop are that loop's plant's,
        // piped in parallel on its chilled water (its chillers' condenser
        // water cooling them); the others stay the central plant's.
        if (l.chilled)
            for (std::size_t e = 0; e < economiserLoops_.size() && e < economisers_.size(); ++e) {
                const int o = economiserLoops_[e];
                if (o == 0 || primaryLoop(o) != loopPlantOrdinals_[k])
                    continue;
                if (l.plant.economiser.name.empty())
                    l.plant.economiser = economisers_[e];
                else
                    pipeInParallel(l.plant.economiser, economisers_[e]);
                economiserTaken[e] = true;
            }
        // A hot-water loop's coils each by its own loop (hotCoilsOn); a
        // chilled-water loop's by the system's loop.
        double coils = l.chilled ? 0.0 : hotCoilsOn(k, hot);
        for (const SystemLoops& sys : systemLoops_) {
            if (!l.chilled)
                break;
            // The system's own loop when it names one, else its zones'.
            const std::vector<int>& all = sys.chilled;
            const auto zonesStart = all.begin() + std::ptrdiff_t(std::min<std::size_t>(1, all.size()));
            std::vector<int> named(all.begin(), zonesStart);
            const bool byZone = std::ranges::all_of(named, [](int o) { return o == 0; });
            if (byZone)
                named.assign(zonesStart, all.end());
            bool ours = false, others = false;
            for (int o : named) {
                if (o == 0)
                    continue;
                const int primary = primaryLoop(o);
                (primary == loopPlantOrdinals_[k] ? ours : others) = true;
            }
            if (!ours)
                continue;
            if (others) {
                // A zonal system whose zones name the loops: each zone's unit on
                // its own zone's loop.
                if (!byZone || sys.zonal < 0 || std::size_t(sys.zonal) >= out_.model.zonal.size()) {
                    problem("ERROR: SYSTEM " + sys.name + ": its CHW-LOOP values name " + l.loop +
                        " and another loop of its kind; this engine serves a system's chilled water from one loop "
                        "unless the system is a zonal one whose zones name the loops, or an air handler whose zones "
                        "name the hot-water loops of their boxes (an air handler's own coils are the system's).");
                    continue;
                }
                // Each zone's coils are as much of the system's as its share
                // of the coils read zone by zone (the rest is the system's own).
                const std::vector<double>& unitCoils = sys.unitChilledCoils;
                const double unitsCoils = std::accumulate(unitCoils.begin(), unitCoils.end(), 0.0);
                for (std::size_t p = 0; p < named.size() && p < unitCoils.size(); ++p)
                    if (named[p] != 0 && primaryLoop(named[p]) == loopPlantOrdinals_[k]) {
                        l.units.push_back({sys.name, p});
                        if (unitsCoils > 0)
                            coils += unitCoils[p] / unitsCoils * sys.chilledCoils;
                    }
                out_.model.zonal[std::size_t(sys.zonal)].unitWater = true;
                continue;
            }
            l.systems.push_back(sys.name);
            coils += sys.chilledCoils;
        }
        (l.chilled ? chilledWaterCoils_ : hotWaterCoils_) -= coils;
        const LoopOperation& operation = l.chilled ? l.plant.chilledWaterOperation : l.plant.hotWaterOperation;
        const double process = operation.process.empty() ? 0.0 : *std::ranges::max_element(operation.process);
        loadOf[k] = coils + process;
        // A hot loop run with a chilled one may be heated by its chillers alone.
        if ((coils > 0 || process > 0) && (l.chilled ? l.plant.chillers.empty() : l.plant.boilers.empty()) &&
            !(l.chilled ? l.plant.purchasedCooling : l.plant.purchasedHeating) && !paired[k]) {
            problem("ERROR: " + user + ": its " + (l.chilled ? "chilled" : "hot") + "-water load has no " +
                (l.chilled ? "CHILLER whose CHW-LOOP" : "BOILER whose HW-LOOP") + " names it.");
            continue;
        }
        std::vector<double> loopTowerEirs;
        if (l.chilled && !l.plant.chillers.empty()) {
            // The heat-rejection units on its chillers' own condenser loop when
            // that is a further one the central plant's chillers do not name;
            // else a copy of the first unit, sized to them.
            const int cw = condenserOf[k];
            if (cw != 0 && condenserPumps_.contains(cw) &&
                std::ranges::find(centralCondensers, cw) == centralCondensers.end())
                loopTowerEirs = takeHeatRejection(cw, l.plant);
            if (!loopTowerEirs.empty()) {
                towerEirOf[k] = loopTowerEirs.front();
                towerEirsOf[k] = loopTowerEirs;
                // Its CW loop's process loads go to its units, sized for them.
                if (const auto p = furtherCondenserProcess_.find(cw); p != furtherCondenserProcess_.end()) {
                    if (!p->second.empty())
                        l.plant.otherCondenserDesign += *std::ranges::max_element(p->second);
                    l.plant.otherCondenserHeat = std::move(p->second);
                    furtherCondenserProcess_.erase(p);
                }
            } else {
                l.plant.tower = plant.tower;
                l.plant.tower.name = l.loop + " heat rejection";
                l.plant.tower.designHeat = 0;
                l.plant.moreTowers.clear();
            }
            // Its chillers' own CW loop's pump when they name a further one, else
            // a copy of the first condenser loop's, sized to them.
            if (const auto own = condenserPumps_.find(condenserOf[k]);
                own != condenserPumps_.end() && !own->second.name.empty()) {
                l.plant.condenserPump = own->second;
            } else {
                l.plant.condenserPump = plant.condenserPump;
                l.plant.condenserPump.name = l.loop + " condenser-water pump";
                l.plant.condenserPump.designFlow = 0;
            }
            // The hours of its chillers' own CW loop when that is a further one
            // (none given: on demand), else the first's.
            if (condenserPumps_.contains(condenserOf[k])) {
                const auto hours = condenserOperations_.find(condenserOf[k]);
                l.plant.condenserWaterOperation = hours != condenserOperations_.end() ? hours->second : LoopOperation{};
            } else
                l.plant.condenserWaterOperation = plant.condenserWaterOperation;
            // A ground field on the first condenser water: its chillers
            // reject to that field with the central plant's (the run settles
            // the two plants' years on it).
            if (plant.groundLoop.present() && loopTowerEirs.empty())
                l.rejectsToFirstField = true;
        }
    }
    // The central plant keeps the economisers no further loop took, piped
    // as they were read.
    if (std::ranges::any_of(economiserTaken, [](bool t) { return t; })) {
        plant.economiser = WaterEconomiser{};
        for (std::size_t e = 0; e < economisers_.size(); ++e)
            if (!economiserTaken[e]) {
                if (plant.economiser.name.empty())
                    plant.economiser = economisers_[e];
                else
                    pipeInParallel(plant.economiser, economisers_[e]);
            }
    }
    // A loop heating the first hot-water loop and also paired with a
    // further one would give its heat to two loops.
    for (std::size_t k = 0; k < loopPlants_.size(); ++k)
        if (heatsFirst[k] && pairOf[k] >= 0)
            problem("ERROR: CIRCULATION-LOOP " + loopPlants_[k].loop +
                ": its chillers recover heat or heat for both the first HW loop and the further HW loop " +
                loopPlants_[std::size_t(pairOf[k])].loop + "; this engine gives a loop's chillers' heat to one loop.");
        else if (heatsFirst[k]) {
            lendFirstHotSide(loopPlants_[k], plant);
            if (!onRecoveryLoop[k])
                continue;
            // The HTREC loop's pump carries this plant's recovered heat: with
            // this plant's chillers alone on it, it is this plant's (sized to
            // them, its secondary's head in series); with the first loops' or
            // another further loop's chillers on it too, it stays the central
            // plant's, which runs last and carries every plant's share.
            if (centralOnRecoveryLoop || std::ranges::count(onRecoveryLoop, true) > 1) {
                loopPlants_[k].sharesRecoveryLoop = true;
                continue;
            }
            if (plant.heatRecoveryPump.name.empty())
                continue;
            Pump& pump = loopPlants_[k].plant.heatRecoveryPump;
            pump = plant.heatRecoveryPump;
            if (pump.head > 0)
                pump.head += recoverySecondaryHead_;
            plant.heatRecoveryPump = Pump{};
        }
    // A loop's absorbers on the first HW loop (or the HTREC loop) are heated
    // by the first HW loop's boilers, those on the further HW loop it runs
    // with by that loop's (heatedByOwnBoilers), hour by hour.
    for (std::size_t k = 0; k < loopPlants_.size(); ++k) {
        if (absorbsFirst[k].empty())
            continue;
        if (plant.boilers.empty())
            problem("ERROR: CHILLER " + absorbsFirst[k] +
                " is an absorption chiller on the hot-water loop's heat, but there is no BOILER to give it.");
        else
            loopPlants_[k].plant.absorbersHeatedElsewhere = true;
    }
    // Each pair as one plant: the hot loop's side joins the chilled loop's.
    for (std::size_t k = 0; k < loopPlants_.size(); ++k)
        if (pairOf[k] >= 0)
            joinHotLoop(loopPlants_[k], std::move(loopPlants_[std::size_t(pairOf[k])]));
    // The absorbers a pair's own hot loop heats need that loop's boilers.
    for (std::size_t k = 0; k < loopPlants_.size(); ++k)
        if (pairOf[k] >= 0 && loopPlants_[k].plant.boilers.empty())
            for (const Chiller& c : loopPlants_[k].plant.chillers)
                if (c.drive == ChillerDrive::hotWaterAbsorption && !heatedElsewhere(loopPlants_[k].plant, c))
                    problem("ERROR: CHILLER " + c.name + " is an absorption chiller on the further HW loop " +
                        loopPlants_[k].hotLoop + "'s heat, but that loop has no BOILER to give it.");
    for (std::size_t k = 0; k < loopPlants_.size(); ++k) {
        if (paired[k])
            continue;
        LoopPlant& l = loopPlants_[k];
        // PIPE-LOSS-FRAC is the plant's: every loop's pipes lose that share of its coils' load.
        l.plant.pipeLossFraction = plant.pipeLossFraction;
        const double hot = l.chilled ? (pairOf[k] >= 0 ? loadOf[std::size_t(pairOf[k])] : 0.0) : loadOf[k];
        sizePlant(l.plant, l.chilled ? loadOf[k] * plantSizingRatio_ : 0.0, hot * plantSizingRatio_, towerEirOf[k]);
        for (std::size_t t = 0; t < l.plant.moreTowers.size() && t + 1 < towerEirsOf[k].size(); ++t)
            l.plant.moreTowers[t].fanPower = towerEirsOf[k][t + 1] * l.plant.moreTowers[t].designHeat;
        // On the first condenser water's field: the first condenser loop's
        // pump and field carry its chillers' heat, sized for it.
        if (l.rejectsToFirstField) {
            for (const Chiller& c : l.plant.chillers)
                plant.otherCondenserDesign += c.chills ? designCondenserHeat(c) : 0.0;
            l.plant.condenserPump = Pump{};
            l.plant.tower.designHeat = 0;
            l.plant.tower.fanPower = 0;
        }
        // Its pumps sized without a name of the data take its loop's (the reports key them by name).
        const std::string& hotName = l.hotLoop.empty() ? l.loop : l.hotLoop;
        if (l.plant.chilledWaterPump.name == "chilled-water pump")
            l.plant.chilledWaterPump.name = l.loop + " chilled-water pump";
        if (l.plant.hotWaterPump.name == "hot-water pump")
            l.plant.hotWaterPump.name = hotName + " hot-water pump";
    }
    // The central boilers are sized for the further absorbers they heat, the
    // central heat-recovery loop's pump for the further chillers sharing it.
    for (const LoopPlant& l : loopPlants_) {
        for (const Chiller& c : l.plant.chillers)
            if (heatedElsewhere(l.plant, c))
                plant.otherAbsorberDesign += c.referenceCapacity * c.heatInputRatio;
        if (l.sharesRecoveryLoop)
            for (const Chiller& c : l.plant.chillers)
                if (c.recovery != HeatRecovery::none)
                    plant.otherRecoveryDesign += designCondenserHeat(c);
    }
    // The hot loops run with a chilled one are its plant's.
    for (std::size_t k = loopPlants_.size(); k-- > 0;)
        if (paired[k]) {
            loopPlants_.erase(loopPlants_.begin() + std::ptrdiff_t(k));
            loopPlantOrdinals_.erase(loopPlantOrdinals_.begin() + std::ptrdiff_t(k));
        }
    out_.model.loopPlants = loopPlants_;
    storesAndControlToLoops();
}

// A store on a loop whose machines serve no coil (each sized to nothing):
// none of them can charge it and no load asks it, so it stays idle. A cold
// store's chillers; a hot store's boilers, on a plant with no chiller to
// recover heat from.
void HvacTranslator::idleStores()
{
    const auto idle = [&](const CentralPlant& p, const std::string& loop) {
        const bool cold =
            std::ranges::any_of(p.chillers, [](const Chiller& c) { return c.chills && c.referenceCapacity <= 0; }) &&
            std::ranges::none_of(p.chillers, [](const Chiller& c) { return c.chills && c.referenceCapacity > 0; });
        const bool hot = p.chillers.empty() && !p.boilers.empty() &&
            std::ranges::all_of(p.boilers, [](const Boiler& b) { return b.capacity <= 0; });
        const std::string where = loop.empty() ? std::string("its loop") : "loop " + loop;
        for (const ThermalStorage& t : p.stores)
            if (t.cold() ? cold : hot)
                out_.notes.push_back("THERMAL-STORAGE " + t.name + ": the " + (t.cold() ? "chillers" : "boilers") +
                    " of " + where + " serve no coil and are sized to nothing: it stays idle.");
    };
    idle(out_.model.plant, "");
    for (const LoopPlant& l : out_.model.loopPlants)
        idle(l.plant, l.loop);
}

void HvacTranslator::storesAndControlToLoops()
{
    CentralPlant& plant = out_.model.plant;
    std::vector<LoopPlant>& loopPlants = out_.model.loopPlants;
    if (loopPlants.empty())
        return;
    // The loop plant a loop ordinal belongs to (its own, or the one its hot side joined).
    const auto plantOf = [&](int ordinal) -> LoopPlant* {
        const int primary = primaryLoop(ordinal);
        if (primary == 0)
            return nullptr;
        const auto& ps = file_.plant.sections;
        const std::string loopName = name(records(ps[1])[std::size_t(primary - 1)]);
        for (LoopPlant& l : loopPlants)
            if (l.loop == loopName || l.hotLoop == loopName)
                return &l;
        return nullptr;
    };
    const auto& ps = file_.plant.sections;
    enum { kStorage = 8 };
    if (!plant.stores.empty() && ps.size() > std::size_t(kStorage)) {
        namespace S = P::THERMAL_STORAGE;
        for (const WordView& v : records(ps[kStorage])) {
            const std::string store = name(v);
            // The loops it names, each on the first loops' plant or a
            // further one's: on several plants, placeStore says which holds it.
            std::vector<StoreLoop> loops;
            bool further = false;
            for (const auto& [at, keyword] : {std::pair{S::CHRG_LOOP, StoreLoop::Keyword::charge},
                     std::pair{S::DCHRG_LOOP, StoreLoop::Keyword::discharge},
                     std::pair{S::FREEZE_LOOP, StoreLoop::Keyword::freeze}}) {
                const int o = code(v, kPlantValue, at);
                if (o == 0)
                    continue;
                StoreLoop l;
                l.keyword = keyword;
                if (const int primary = primaryLoop(o); primary != 0) {
                    const WordView loop = records(ps[1])[std::size_t(primary - 1)];
                    const int type = code(loop, kPlantValue, P::CIRCULATION_LOOP::TYPE);
                    l.loop = name(loop);
                    l.chilled = chilledLoopType(type);
                    l.hot = hotLoopType(type);
                }
                if (const LoopPlant* on = plantOf(o)) {
                    l.plant = int(on - loopPlants.data());
                    further = true;
                }
                loops.push_back(std::move(l));
            }
            const auto it =
                std::ranges::find_if(plant.stores, [&](const ThermalStorage& t) { return t.name == store; });
            if (!further || it == plant.stores.end())
                continue;
            StorePlacement placed = placeStore(*it, loops, loopPlants);
            out_.notes.insert(out_.notes.end(), placed.notes.begin(), placed.notes.end());
            if (!placed.problem.empty()) {
                problem(placed.problem);
                continue;
            }
            // Kept by the first loops' plant in its place; else moved.
            if (placed.copies.size() == 1 && placed.copies.front().plant < 0) {
                *it = std::move(placed.copies.front().store);
                continue;
            }
            plant.stores.erase(it);
            for (StorePlacement::Copy& c : placed.copies)
                (c.plant < 0 ? plant : loopPlants[std::size_t(c.plant)].plant).stores.push_back(std::move(c.store));
        }
    }
    // The chillers' EQUIP-CTRL goes with the chillers it names (by record
    // place). One naming the chillers of several loops' plants is split: each
    // plant stages its own chillers in the control's order on its own load
    // (stagingPart), in the control's hours. The dictionary ties an EQUIP-CTRL
    // to no loop, and a loop's load can only be met by that loop's chillers.
    if (plant.chillerControl.given()) {
        const auto recordIn = [&](const CentralPlant& p, std::size_t record) {
            const std::string& n = record < chillerRecordNames_.size() ? chillerRecordNames_[record] : "";
            return !n.empty() && std::ranges::any_of(p.chillers, [&](const Chiller& c) { return c.name == n; });
        };
        const auto onLoops = [&](std::size_t record) {
            return std::ranges::any_of(loopPlants, [&](const LoopPlant& l) { return recordIn(l.plant, record); });
        };
        const EquipmentControl staging = std::move(plant.chillerControl);
        // The central plant keeps the records of no further loop (its chillers,
        // and an economiser named there, which its listing names).
        plant.chillerControl = stagingPart(staging, [&](std::size_t record) { return !onLoops(record); });
        for (LoopPlant& l : loopPlants) {
            EquipmentControl part = stagingPart(staging, [&](std::size_t record) { return recordIn(l.plant, record); });
            if (!part.given())
                continue;
            // Its machines are its plant's chillers in their order there.
            for (LoadRange& range : part.ranges) {
                std::vector<std::size_t> machines;
                for (std::size_t record : range.machines) {
                    const std::string& n = chillerRecordNames_[record];
                    const auto it =
                        std::ranges::find_if(l.plant.chillers, [&](const Chiller& c) { return c.name == n; });
                    machines.push_back(std::size_t(it - l.plant.chillers.begin()));
                }
                range.machines = std::move(machines);
            }
            l.plant.chillerControl = std::move(part);
        }
    }
}

std::vector<double> HvacTranslator::takeHeatRejection(int cw, CentralPlant& to)
{
    CentralPlant& plant = out_.model.plant;
    std::vector<CoolingTower> units, kept, taken;
    std::vector<double> eirs, keptEirs, takenEirs;
    if (!plant.tower.name.empty()) {
        units.push_back(plant.tower);
        eirs.push_back(towerEir_);
    }
    for (std::size_t k = 0; k < plant.moreTowers.size(); ++k) {
        units.push_back(plant.moreTowers[k]);
        eirs.push_back(k < moreTowerEirs_.size() ? moreTowerEirs_[k] : towerEir_);
    }
    for (std::size_t k = 0; k < units.size(); ++k) {
        const auto loop = unitCondenserLoops_.find(units[k].name);
        const bool ours = loop != unitCondenserLoops_.end() && loop->second == cw;
        (ours ? taken : kept).push_back(units[k]);
        (ours ? takenEirs : keptEirs).push_back(eirs[k]);
    }
    if (taken.empty())
        return {};
    to.tower = taken.front();
    to.moreTowers.assign(taken.begin() + 1, taken.end());
    // The central plant keeps the others (none: it is given the usual unit
    // when its chillers need one).
    plant.tower = kept.empty() ? CoolingTower{} : kept.front();
    plant.moreTowers.assign(kept.begin() + std::ptrdiff_t(kept.empty() ? 0 : 1), kept.end());
    if (!keptEirs.empty())
        towerEir_ = keptEirs.front();
    moreTowerEirs_.assign(keptEirs.begin() + std::ptrdiff_t(keptEirs.empty() ? 0 : 1), keptEirs.end());
    return takenEirs;
}

void HvacTranslator::condenserProcessLeft()
{
    if (furtherCondenserProcess_.empty())
        return;
    std::vector<double>& to = out_.model.processCondenser;
    const auto peak = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::ranges::max_element(v); };
    const double before = peak(to);
    for (const auto& [ordinal, heat] : furtherCondenserProcess_) {
        to.resize(std::max(to.size(), heat.size()), 0.0);
        for (std::size_t h = 0; h < heat.size(); ++h)
            to[h] += heat[h];
    }
    furtherCondenserProcess_.clear();
    out_.model.plant.otherCondenserDesign += peak(to) - before;
}

void HvacTranslator::waterLoopCoolersApart(const std::vector<WordView>& towers)
{
    CentralPlant& plant = out_.model.plant;
    const bool any = !plant.tower.name.empty();
    // A dry cooler ahead of a unit cooling a WLHP loop (dryCoolersAhead put
    // it ahead in the order) runs ahead of the loop's cooler, at its unit's
    // ratio; further units' dry coolers are staged after it, in order.
    for (auto& [ordinal, loop] : waterLoops_) {
        CentralPlant aside;
        const std::vector<double> eirs = takeHeatRejection(ordinal, aside);
        std::vector<CoolingTower> units{aside.tower};
        units.insert(units.end(), aside.moreTowers.begin(), aside.moreTowers.end());
        for (std::size_t k = 0; k < units.size() && !units[k].name.empty(); ++k) {
            if (units[k].kind != HeatRejectionKind::dryCooler)
                continue;
            auto dry = std::make_shared<CoolingTower>(units[k]);
            const double eir = k < eirs.size() ? eirs[k] : kUsualTowerEir;
            dry->fanPower = eir * dry->designHeat; // none yet: sized later
            if (loop.dryCooler) {
                loop.moreDryCoolers.emplace_back(std::move(dry), eir);
                continue;
            }
            loop.dryCooler = std::move(dry);
            loop.dryCoolerEir = eir;
        }
    }
    // None left: the chillers get the usual unit, drawing at the usual ratio.
    if (any && plant.tower.name.empty())
        towerEir_ = kUsualTowerEir;
}

} // namespace zefsim::engine::hvacread
