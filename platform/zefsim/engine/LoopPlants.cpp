#include "LoopPlants.h"

#include <cstdio>
#include <numeric>

namespace zefsim::engine {

std::string loopPlantUnmetLine(const LoopPlant& loop, const LoopPlantResults& results)
{
    const std::vector<double>& unmet = loop.chilled ? results.plant.coolingUnmet : results.plant.heatingUnmet;
    const double kwh = std::accumulate(unmet.begin(), unmet.end(), 0.0) / 1000.0;
    char line[200];
    std::snprintf(line, sizeof line, "LOOP %s: %d HOURS WITH A LOAD NOT MET; UNMET %s WATER %.0f KWH",
        loop.loop.c_str(), loop.chilled ? results.plant.coolingUnmetHours : results.plant.heatingUnmetHours,
        loop.chilled ? "CHILLED" : "HOT", kwh);
    return line;
}

} // namespace zefsim::engine
