// The EPW reader and the cached hourly form's decoder take any bytes: a bad
// file is an error naming file and line, a bad cache is refused, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Weather.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        zefsim::engine::parseEpw(bytes, "fuzz.epw");
    } catch (const zefsim::engine::WeatherFileError&) {
    }
    zefsim::engine::WeatherYear decoded;
    zefsim::engine::decodeWeatherCache(bytes, zefsim::engine::fingerprint(bytes), size, decoded);
    return 0;
}
