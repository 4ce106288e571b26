// The chart format reader on any bytes: a file that is not a format file is
// refused with its line and leaves the default look; one that is read writes
// a file that reads back and writes again to the same bytes.
#include "platform/chart/Chart2D.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path& folder()
{
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("chart-format-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::string bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path input = folder() / "input.fmt", first = folder() / "first.fmt", second = folder() / "second.fmt";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            return 0;
    }
    ChartFormat format;
    format.lineWidth = 7; // a refused file must put back the default look
    std::string error;
    if (!ReadChartFormat(input.string(), format, error)) {
        if (error.find(", line ") == std::string::npos || !(format == ChartFormat{}))
            std::abort();
        return 0;
    }
    ChartFormat again;
    if (!WriteChartFormat(first.string(), format, error) || !ReadChartFormat(first.string(), again, error) ||
        !WriteChartFormat(second.string(), again, error) || bytesOf(first) != bytesOf(second))
        std::abort();
    return 0;
}
