// What the hourly results storage reads from the model in force: the run
// year, the spaces' office equipment and cooking with their schedules, the
// holidays and the Ky-Vis site settings.
#pragma once

#include "talvane/runs/HourlyStorage.h"

#include <map>
#include <string>

namespace talvane::runs {

// kyVisSettings: the Ky-Vis settings by property name (KyVisName, Sector,
// ...), those that were read with a text.
HourlyModelData ReadHourlyModelData(const std::map<std::string, std::string>& kyVisSettings);

} // namespace talvane::runs
