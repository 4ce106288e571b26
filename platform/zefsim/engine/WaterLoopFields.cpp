/*
 * Groups the systems with a ground field by loop name, sums their hourly loop heat and runs each
 * sum once through that loop's field. The grouping pass over all systems has to finish before a
 * field runs, because the ground must take the whole loop's heat together and not one system's
 * after another. A separate function turns a finished result into its listing line.
 */
#include "WaterLoopFields.h"

#include <algorithm>
#include <cstdio>

#include "HeatExchangers.h"
#include "LoopParts.h"
#include "RunCalendar.h"
#include "WaterLoops.h"

namespace zefsim::engine {

std::vector<WaterLoopFieldResults> runWaterLoopFields(
    const std::vector<ZonalSystem>& systems, const std::vector<SystemResults>& results, const WeatherYear& weather)
{
    // These three run in parallel by index: a loop's result, its field and its cooler's limit.
    std::vector<WaterLoopFieldResults> out;
    std::vector<GroundLoop> fields;
    std::vector<double> coolerAbove;
    const auto add = [&](const ZonalSystem& s, const std::string& system, const std::vector<double>& heat) {
        if (!s.groundLoop.present() || s.loopBand)
            return; // a field on hours of its own is its floating loop's (WaterLoops.h)
        auto it = std::ranges::find(out, s.loopName, &WaterLoopFieldResults::loop);
        if (it == out.end()) {
            out.push_back({s.loopName, {}, {}, {}});
            // The first system met on a loop supplies the field and the limit; later ones of the
            // same name add only heat.
            fields.push_back(s.groundLoop);
            coolerAbove.push_back(s.loopFieldCoolerAbove);
            it = out.end() - 1;
        }
        // Two parts of one split system can reach the same loop, so the name is listed once.
        if (std::ranges::find(it->systems, system) == it->systems.end())
            it->systems.push_back(system);
        if (it->heat.size() < heat.size())
            it->heat.resize(heat.size(), 0.0);
        for (std::size_t h = 0; h < heat.size(); ++h)
            it->heat[h] += heat[h];
    };
    for (std::size_t k = 0; k < systems.size() && k < results.size(); ++k) {
        const ZonalSystem& s = systems[k];
        // A system split over loops (LoopParts.h): each loop's units' heat to that loop's field.
        if (!s.loopParts.empty() && results[k].loopParts.size() == s.loopParts.size() + 1) {
            for (std::size_t p = 0; p < results[k].loopParts.size(); ++p)
                if (!results[k].loopParts[p].loopHeat.empty()) // a loop none of its units is on: no field run
                    add(loopPartShell(s, p), s.name, results[k].loopParts[p].loopHeat);
            continue;
        }
        add(s, s.name, results[k].loopHeat);
    }
    for (std::size_t k = 0; k < out.size(); ++k) {
        WaterLoopFieldResults& f = out[k];
        FieldHours run = runLoopField(fields[k], f.heat, weather, coolerAbove[k]);
        f.water = std::move(run.water);
        f.heat = std::move(run.field);
        if (coolerAbove[k] > 0)
            f.cooler = std::move(run.cooler);
    }
    return out;
}

std::string waterLoopFieldLine(const WaterLoopFieldResults& field)
{
    // An empty series has no lowest element to dereference, so it prints as 0.0 to 0.0.
    const auto [low, high] = field.water.empty()
        ? std::pair{0.0, 0.0}
        : std::pair{*std::ranges::min_element(field.water), *std::ranges::max_element(field.water)};
    char line[200];
    std::snprintf(line, sizeof line, "WATER LOOP %s: GROUND FIELD OF %zu SYSTEM(S), WATER FROM %.1f TO %.1f C",
        field.loop.empty() ? "(unnamed)" : field.loop.c_str(), field.systems.size(), low, high);
    return line;
}

} // namespace zefsim::engine
