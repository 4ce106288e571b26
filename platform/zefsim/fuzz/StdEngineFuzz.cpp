// The engine on any simulation data file: the file's decoder, the
// translation into the engine's building, two days of loads and, when the
// file holds systems the engine simulates, the systems, plant and meters
// over those two days. A damaged file is refused with its problems named or
// fails the run with a message: never a crash, a hang or an exception that
// would leave the run's export.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>

#include "engine/HvacRun.h"
#include "engine/Loads.h"
#include "engine/StdBuilding.h"
#include "engine/StdSystems.h"
#include "engine/Weather.h"
#include "stdfile/StdFile.h"

namespace {

constexpr int kDays = 2;

const zefsim::engine::WeatherYear& weather()
{
    static const zefsim::engine::WeatherYear year = [] {
        const std::string path = std::string(TALVANE_WEATHER_DIR) + "/USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw";
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return zefsim::engine::parseEpw(text, path);
    }();
    return year;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zefsim::engine;
    const stdfile::StdFile file = stdfile::decodeStdFile(std::span(data, size));
    const StdTranslation model = buildingFromStd(file);
    if (!model.ok())
        return 0;

    LoadsOptions options;
    options.warmupDays = 1;
    options.maxWarmupPasses = 2;
    options.beforeDay = [](int dayOfYear, int) { return dayOfYear > kDays; };
    LoadsResults loads;
    try {
        loads = simulateLoads(model.building, weather(), options);
    } catch (const std::invalid_argument&) {
        return 0; // the run fails naming the space and element at fault
    }
    // The systems part runs over the hours the loads cover.
    for (SpaceResults& space : loads.spaces) {
        space.airTemperature.resize(kDays * 24);
        space.heatingLoad.resize(kDays * 24);
        space.coolingLoad.resize(kDays * 24);
    }
    if (!hasSimulatedSystems(file))
        return 0;
    const StdHvac hvac = hvacFromStd(file, model.building, loads, weather());
    if (!hvac.ok())
        return 0;
    try {
        simulateHvac(hvac.model, loads, weather());
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
