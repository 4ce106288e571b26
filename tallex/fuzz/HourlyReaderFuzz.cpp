// Fuzzes the hourly-file reader and the filter engine: the first 244 bytes
// are a filter record, the rest an hourly file.
#include <cstdint>
#include <cstring>

#include "HourlyFile.h"
#include "HourlyFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HourlyFilterType filter = tallex::defaultHourlyFilter();
    if (size >= sizeof filter) {
        std::memcpy(&filter, data, sizeof filter);
        data += sizeof filter;
        size -= sizeof filter;
    }
    std::span<const uint8_t> bytes(data, size);
    auto index = tallex::indexHourlyFile(bytes);
    if (!index)
        return 0;
    int variable = index->variables.empty() ? -1 : 0;
    auto year = tallex::readHourlySeries(*index, 0, 8760, variable);
    auto plan = tallex::planHourlyFilter(filter, index->fileYear);
    auto series = tallex::readHourlySeries(*index, plan.readStart, plan.spanLength, variable);
    auto result = tallex::applyHourlyFilter(plan, series, 400);
    tallex::coincidentValues(plan, result, year, 400);
    (void)tallex::readHourlyFileModel(bytes);
    return 0;
}
