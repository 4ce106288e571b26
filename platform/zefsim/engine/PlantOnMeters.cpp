#include "PlantOnMeters.h"

#include "LoopParts.h"
#include "StdRecords.h"
#include "StdWaterLoops.h"
#include "bdl/BDLKeys.h"
#include "bdlfile/Rows.h"

#include <algorithm>
#include <string>
#include <utility>

namespace zefsim::engine {
namespace {

using stdfile::Section;
using stdfile::WordView;
namespace P = bdl::Pos;

constexpr int kPlantValue = stdfile::plantblock::kFirstValueWord - stdfile::plantblock::kFirstValuePosition;
enum { kLoops = 1, kChillers = 2, kBoilers = 3, kHeaters = 4, kTowers = 5, kExchangers = 9, kElecMeters = 12 };

int code(const WordView& v, int position)
{
    const std::int32_t w = v.word(kPlantValue + position);
    return bdlkey::isMarkerWord(w) ? 0 : w;
}

// The meters of the machines of one command, in the order of `names` (the
// model's machines): -1 for a machine the data give no meter, or the master.
class Reader
{
public:
    Reader(const stdfile::StdFile& file, int master, std::vector<std::string>& problems)
        : file_(file), master_(master), problems_(problems)
    {
        const auto& ps = file.plant.sections;
        meters_ = ps.size() > std::size_t(kElecMeters) ? int(records(ps[kElecMeters]).size()) : 0;
    }

    std::vector<int> read(int section, const char* command, int keyword, const char* keywordName,
        const std::vector<std::string>& names, std::vector<int>* fallback = nullptr)
    {
        std::vector<int> out(names.size(), -1);
        const auto& ps = file_.plant.sections;
        if (std::size_t(section) >= ps.size())
            return out;
        for (const WordView& v : records(ps[std::size_t(section)])) {
            const int ordinal = code(v, keyword);
            if (ordinal == 0)
                continue;
            const std::string machine = name(v);
            if (ordinal < 1 || ordinal > meters_) {
                // Once, though each plant's machines are read in turn.
                std::string line = std::string("ERROR: ") + command + " " + machine + ": its " + keywordName +
                    " is not an ELEC-METER of the data.";
                if (std::ranges::find(problems_, line) == problems_.end())
                    problems_.push_back(std::move(line));
                continue;
            }
            const auto it = std::ranges::find(names, machine);
            if (it == names.end())
                continue; // not a machine of the model (a water economiser): nothing of its own is metered
            out[std::size_t(it - names.begin())] = ordinal - 1 == master_ ? -1 : ordinal - 1;
        }
        if (fallback)
            for (std::size_t k = 0; k < out.size() && k < fallback->size(); ++k)
                if (out[k] < 0 && !given(section, keyword, names[k]))
                    out[k] = (*fallback)[k];
        return out;
    }

private:
    // The machine of that name gives the keyword (the master meter included).
    bool given(int section, int keyword, const std::string& machine) const
    {
        for (const WordView& v : records(file_.plant.sections[std::size_t(section)]))
            if (name(v) == machine)
                return code(v, keyword) != 0;
        return false;
    }

    const stdfile::StdFile& file_;
    int master_ = -1;
    int meters_ = 0;
    std::vector<std::string>& problems_;
};

template <class T> std::vector<std::string> namesOf(const std::vector<T>& machines)
{
    std::vector<std::string> out;
    for (const T& m : machines)
        out.push_back(m.name);
    return out;
}

bool sub(const std::vector<int>& meters)
{
    return std::ranges::any_of(meters, [](int m) { return m >= 0; });
}

// Books a plant's machines (chillers, boilers, heat-rejection units) on
// their meters through `put`.
template <class Put>
void bookPlant(const Put& put, const PlantMeters& meters, const CentralPlant& plant, const PlantResults& r)
{
    const auto at = [](const std::vector<int>& v, std::size_t k) { return k < v.size() ? v[k] : -1; };
    for (std::size_t k = 0; k < plant.chillers.size() && k < r.chillerElectric.size(); ++k) {
        const std::string what = "CHILLER " + plant.chillers[k].name;
        const MachineElectric& e = r.chillerElectric[k];
        const bool heatDriven = plant.chillers[k].drive != ChillerDrive::electric;
        put(heatDriven ? at(meters.chillerAux, k) : at(meters.chillers, k), what, EndUse::spaceCooling, e.cooling);
        put(at(meters.chillers, k), what, EndUse::spaceHeating, e.heating);
    }
    for (std::size_t k = 0; k < plant.boilers.size() && k < r.boilerElectricEach.size(); ++k) {
        const std::string what = "BOILER " + plant.boilers[k].name;
        const MachineElectric& e = r.boilerElectricEach[k];
        put(at(meters.boilers, k), what, EndUse::pumps, e.pumps);
        put(at(meters.boilers, k), what, EndUse::spaceHeating, e.heating);
        put(at(meters.boilers, k), what, EndUse::spaceCooling, e.cooling);
    }
    for (std::size_t k = 0; k < r.towerElectric.size(); ++k) {
        const CoolingTower& t = k == 0 ? plant.tower : plant.moreTowers[k - 1];
        put(at(meters.towers, k), "HEAT-REJECTION " + t.name, EndUse::heatRejection, r.towerElectric[k].heatRejection);
    }
}

} // namespace

bool PlantMeters::central() const
{
    return sub(chillers) || sub(chillerAux) || sub(boilers) || sub(towers) || sub(heaters);
}

bool PlantMeters::any() const
{
    return central() || !loopCoolers.empty() ||
        std::ranges::any_of(loops, [](const PlantMeters& l) { return l.any(); });
}

PlantMeters plantMetersFromStd(
    const stdfile::StdFile& file, const HvacModel& model, int master, std::vector<std::string>& problems)
{
    PlantMeters out;
    if (!file.plant.present)
        return out;
    Reader read(file, master, problems);
    // A plant's chillers, boilers and heat-rejection units; the names of its units.
    const auto machines = [&](const CentralPlant& plant, PlantMeters& into) {
        const auto chillers = namesOf(plant.chillers);
        into.chillers = read.read(kChillers, "CHILLER", P::CHILLER::ELEC_METER, "ELEC-METER", chillers);
        // A heat-driven chiller's auxiliaries: its AUX-METER, else its ELEC-METER.
        into.chillerAux = read.read(kChillers, "CHILLER", P::CHILLER::AUX_METER, "AUX-METER", chillers, &into.chillers);
        into.boilers = read.read(kBoilers, "BOILER", P::BOILER::ELEC_METER, "ELEC-METER", namesOf(plant.boilers));
        std::vector<std::string> towers;
        if (!plant.tower.name.empty())
            towers.push_back(plant.tower.name);
        for (const CoolingTower& t : plant.moreTowers)
            towers.push_back(t.name);
        into.towers = read.read(kTowers, "HEAT-REJECTION", P::HEAT_REJECTION::ELEC_METER, "ELEC-METER", towers);
        return towers;
    };
    const auto towers = machines(model.plant, out);
    // A further loop's machines are not the central plant's: their meters
    // were read above as -1 (no machine of that name) and are read here.
    for (const LoopPlant& loop : model.loopPlants)
        machines(loop.plant, out.loops.emplace_back());
    // A dry cooler run ahead of a unit (its DRY-HX) is part of that unit: on
    // its meter. The water-loop heat pumps' cooler on a WLHP loop draws in
    // the systems: those on that loop.
    const auto& ps = file.plant.sections;
    const auto units = ps.size() > std::size_t(kTowers) ? records(ps[kTowers]) : std::vector<WordView>{};
    const auto exchangers = ps.size() > std::size_t(kExchangers) ? records(ps[kExchangers]) : std::vector<WordView>{};
    const auto loops = ps.size() > std::size_t(kLoops) ? records(ps[kLoops]) : std::vector<WordView>{};
    // A unit cooling a WLHP loop is no plant's unit: its meter read by its name.
    const auto onWaterLoop = [&](const WordView& t) {
        const int loop = code(t, P::HEAT_REJECTION::CW_LOOP);
        return loop >= 1 && std::size_t(loop) <= loops.size() &&
            code(loops[std::size_t(loop - 1)], P::CIRCULATION_LOOP::TYPE) == bdl::Code::LOOP_TYPE_WLHP;
    };
    // The units cooling one WLHP loop share its heat (StdWaterLoops.h): each
    // takes its share of the systems' cooler fan, at its own ratio.
    const std::vector<WaterLoopCooler> loopUnits = waterLoopCoolers(file);
    std::vector<std::string> coolers;
    for (const WaterLoopCooler& c : loopUnits)
        coolers.push_back(c.unit);
    const std::vector<int> coolerMeters =
        read.read(kTowers, "HEAT-REJECTION", P::HEAT_REJECTION::ELEC_METER, "ELEC-METER", coolers);
    for (std::size_t k = 0; k < loopUnits.size(); ++k) {
        const WaterLoopCooler& c = loopUnits[k];
        if (coolerMeters[k] < 0 || std::size_t(c.loop) > loops.size())
            continue;
        const double fan = waterLoopCoolerEir(loopUnits, c.loop).value_or(0.0);
        out.loopCoolers.push_back(
            {c.unit, name(loops[std::size_t(c.loop - 1)]), coolerMeters[k], fan > 0 ? c.share * c.eir / fan : c.share});
        for (const WordView& t : units)
            if (name(t) == c.unit)
                if (const int hx = code(t, P::HEAT_REJECTION::DRY_HX); hx >= 1 && std::size_t(hx) <= exchangers.size())
                    out.loopCoolers.back().dryCooler = name(exchangers[std::size_t(hx - 1)]);
    }
    for (const WordView& t : units) {
        if (onWaterLoop(t))
            continue;
        const auto it = std::ranges::find(towers, name(t));
        if (it == towers.end() || out.towers[std::size_t(it - towers.begin())] < 0)
            continue;
        const int meter = out.towers[std::size_t(it - towers.begin())];
        const int hx = code(t, P::HEAT_REJECTION::DRY_HX);
        if (hx < 1 || std::size_t(hx) > exchangers.size())
            continue;
        const auto dry = std::ranges::find(towers, name(exchangers[std::size_t(hx - 1)]));
        if (dry != towers.end())
            out.towers[std::size_t(dry - towers.begin())] = meter;
    }
    out.heaters = read.read(kHeaters, "DW-HEATER", P::DW_HEATER::ELEC_METER, "ELEC-METER", namesOf(model.waterHeaters));
    return out;
}

void plantOnMeters(MeterTree& tree, const PlantMeters& meters, const HvacModel& model, const HvacRunResults& results)
{
    const auto put = [&](int meter, const std::string& what, EndUse use, const std::vector<double>& watts) {
        if (meter < 0 || std::size_t(meter) >= tree.meters.size() || watts.empty() ||
            std::ranges::all_of(watts, [](double w) { return w == 0; }))
            return;
        tree.meters[std::size_t(meter)].machines.push_back({what, use, watts});
    };
    const auto at = [](const std::vector<int>& v, std::size_t k) { return k < v.size() ? v[k] : -1; };
    bookPlant(put, meters, model.plant, results.plant);
    for (std::size_t k = 0; k < model.loopPlants.size() && k < meters.loops.size() && k < results.loopPlants.size();
         ++k)
        bookPlant(put, meters.loops[k], model.loopPlants[k].plant, results.loopPlants[k].plant);
    // The heat pumps' cooler of a WLHP loop: its systems' heat rejection (the
    // systems name the first WLHP loop; one named by none is the first).
    for (const PlantMeters::LoopCooler& c : meters.loopCoolers) {
        std::vector<double> fan;
        const auto system = [&](const ZonalSystem& z, const SystemResults& s) {
            if (!(z.loopName == c.loop || z.loopName.empty()) ||
                std::ranges::none_of(z.units, [](const HvacSystem& u) { return u.waterLoop; }))
                return;
            const std::vector<double>& w = s.heatRejectionElectric;
            fan.resize(std::max(fan.size(), w.size()), 0.0);
            // The dry coolers' fans each on its own unit's meter; the
            // loop's cooler's (the rest) shared by the units' fractions.
            std::vector<const CoolingTower*> dry{z.loopDryCooler.get()};
            for (const auto& d : z.moreLoopDryCoolers)
                dry.push_back(d.get());
            for (std::size_t h = 0; h < w.size(); ++h) {
                double rest = w[h];
                for (std::size_t i = 0; i < s.loopDryCoolerElectric.size() && i < dry.size(); ++i) {
                    const double d = h < s.loopDryCoolerElectric[i].size() ? s.loopDryCoolerElectric[i][h] : 0.0;
                    rest -= d;
                    if (dry[i] && dry[i]->name == c.dryCooler)
                        fan[h] += d;
                }
                fan[h] += c.fraction * rest;
            }
        };
        for (std::size_t k = 0; k < model.zonal.size() && k < results.zonal.size(); ++k) {
            const ZonalSystem& z = model.zonal[k];
            // A system on several loops (LoopParts.h): each loop's cooler its own units' heat.
            if (const auto& parts = results.zonal[k].loopParts; !parts.empty()) {
                const std::vector<ZonalSystem> loops = loopPartSystems(z, nullptr);
                for (std::size_t p = 0; p < parts.size() && p < loops.size(); ++p)
                    system(loops[p], parts[p]);
                continue;
            }
            system(z, results.zonal[k]);
        }
        put(c.meter, "HEAT-REJECTION " + c.unit, EndUse::heatRejection, fan);
    }
    for (std::size_t k = 0; k < model.waterHeaters.size() && k < results.waterHeaters.size(); ++k) {
        const int meter = at(meters.heaters, k);
        if (meter < 0)
            continue;
        const DomesticWaterResults& w = results.waterHeaters[k];
        std::vector<double> hotWater(w.electric);
        for (std::size_t h = 0; h < hotWater.size() && h < w.heatingElectric.size(); ++h)
            hotWater[h] = std::max(0.0, hotWater[h] - w.heatingElectric[h]);
        const std::string what = "DW-HEATER " + model.waterHeaters[k].name;
        put(meter, what, EndUse::domesticHotWater, hotWater);
        put(meter, what, EndUse::spaceHeating, w.heatingElectric);
    }
}

} // namespace zefsim::engine
