// Declarations of the result file writers, for headers that name them
// without writing through them.
#pragma once

namespace zefsim {
class ReportFileWriter;
class HourlyFileWriter;
class KeyObjectFileWriter;
class PackedWeatherWriter;
} // namespace zefsim
