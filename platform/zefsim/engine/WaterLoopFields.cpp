#include "WaterLoopFields.h"

#include <algorithm>
#include <cstdio>

#include "HeatExchangers.h"
#include "RunCalendar.h"

namespace zefsim::engine {

std::vector<WaterLoopFieldResults> runWaterLoopFields(
    const std::vector<ZonalSystem>& systems, const std::vector<SystemResults>& results, const WeatherYear& weather)
{
    std::vector<WaterLoopFieldResults> out;
    std::vector<const GroundLoop*> fields;
    for (std::size_t k = 0; k < systems.size() && k < results.size(); ++k) {
        const ZonalSystem& s = systems[k];
        if (!s.groundLoop.present() || s.loopBand)
            continue; // a field on hours of its own is its floating loop's (WaterLoops.h)
        auto it = std::ranges::find(out, s.loopName, &WaterLoopFieldResults::loop);
        if (it == out.end()) {
            out.push_back({s.loopName, {}, {}, {}});
            fields.push_back(&s.groundLoop);
            it = out.end() - 1;
        }
        it->systems.push_back(s.name);
        const std::vector<double>& heat = results[k].loopHeat;
        if (it->heat.size() < heat.size())
            it->heat.resize(heat.size(), 0.0);
        for (std::size_t h = 0; h < heat.size(); ++h)
            it->heat[h] += heat[h];
    }
    for (std::size_t k = 0; k < out.size(); ++k) {
        WaterLoopFieldResults& f = out[k];
        GroundLoopField field(*fields[k]);
        f.water.resize(f.heat.size(), 0.0);
        for (std::size_t step = 0; step < f.heat.size(); ++step) {
            const std::size_t h = steppedHour(weather, step, f.heat.size());
            const WeatherHour* wh = h < weather.hours.size() ? &weather.hours[h] : nullptr;
            f.water[h] = field.leavingWater(f.heat[h]);
            field.endHour(f.heat[h], wh);
        }
    }
    return out;
}

std::string waterLoopFieldLine(const WaterLoopFieldResults& field)
{
    const auto [low, high] = field.water.empty()
        ? std::pair{0.0, 0.0}
        : std::pair{*std::ranges::min_element(field.water), *std::ranges::max_element(field.water)};
    char line[200];
    std::snprintf(line, sizeof line, "WATER LOOP %s: GROUND FIELD OF %zu SYSTEM(S), WATER FROM %.1f TO %.1f C",
        field.loop.empty() ? "(unnamed)" : field.loop.c_str(), field.systems.size(), low, high);
    return line;
}

} // namespace zefsim::engine
