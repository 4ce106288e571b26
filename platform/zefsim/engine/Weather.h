// Hourly weather for the engine: the EPW reader, the engine's own cached
// hourly form and the packed weather result file.
//
// EPW is the public text format of the EnergyPlus weather files (Crawley et
// al., "EnergyPlus Weather File (EPW) Data Dictionary"): eight header lines,
// then one comma-separated record per hour. The reader takes the LOCATION
// line and the hourly records of a non-leap year (8760 hours, 1 January hour
// 1 to 31 December hour 24).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zefsim::engine {

// A weather file that cannot be used: names the file and, where known, the
// line (1-based) and field (1-based) at fault.
class WeatherFileError : public std::runtime_error
{
public:
    WeatherFileError(std::string fileName, int line, int field, const std::string& text);
    const std::string& fileName() const { return fileName_; }
    int line() const { return line_; }
    int field() const { return field_; }
    const std::string& text() const { return text_; }

private:
    std::string fileName_;
    int line_;
    int field_;
    std::string text_;
};

struct WeatherSite
{
    std::string city;
    std::string region;
    std::string country;
    std::string stationId;
    double latitude = 0; // degrees, north positive
    double longitude = 0; // degrees, east positive
    double timeZone = 0; // hours from UTC, east positive
    double elevation = 0; // m
};

// One hour of weather. Temperatures are the values at the end of the hour;
// radiation is the energy of the hour ending at `hour` (Wh/m2, i.e. the hour's
// mean W/m2).
struct WeatherHour
{
    int month = 1, day = 1, hour = 1; // hour 1-24
    double dryBulb = 0; // C
    double dewPoint = 0; // C
    double relativeHumidity = 0; // %
    double pressure = 0; // Pa
    double horizontalInfrared = 0; // W/m2, long-wave from the sky on a horizontal surface
    double globalHorizontal = 0; // W/m2
    double directNormal = 0; // W/m2
    double diffuseHorizontal = 0; // W/m2
    double windDirection = 0; // degrees from north, clockwise
    double windSpeed = 0; // m/s
    double totalSkyCover = 0; // tenths
    double opaqueSkyCover = 0; // tenths
};

constexpr int kHoursPerYear = 8760;

// The site as the input gives it (north and east positive), each value
// unset where the input leaves it to the weather file.
struct InputSite
{
    std::optional<double> latitude, longitude; // degrees
    std::optional<double> timeZone; // hours from UTC
    std::optional<double> elevation; // m
};

struct WeatherYear
{
    WeatherSite site;
    std::vector<WeatherHour> hours; // kHoursPerYear entries
    // The hour of the year the systems and plant step from (0: 1 January):
    // a run whose calendar goes across the year's end steps from the hour
    // after its last period (systemsFirstHour in RunCalendar.h), through 31
    // December and on from 1 January, so that what the systems and plant
    // carry from hour to hour follows the calendar (steppedHour).
    std::size_t firstHour = 0;
};

// Parses EPW text; `fileName` names the file in errors. Accepts LF and CRLF
// line ends. Throws WeatherFileError.
WeatherYear parseEpw(std::string_view text, const std::string& fileName);
// Reads and parses an EPW file. Throws WeatherFileError.
WeatherYear readEpw(const std::filesystem::path& path);

// The engine's own hourly form of an EPW file, kept beside it as
// "<file>.zwh" and rebuilt whenever the EPW's contents change. While the EPW
// keeps the size and modification time the cache was made from, the cache
// stands without the EPW being read; otherwise the EPW is read and the cache
// stands only when the EPW's bytes are the ones it was made from. A damaged
// or foreign cache is never trusted: it is rebuilt. When the folder cannot
// take the cache the weather is still returned (the next run parses again).
WeatherYear loadWeather(const std::filesystem::path& epwPath);
std::filesystem::path weatherCachePath(const std::filesystem::path& epwPath);

// Serialised form of the cache (exposed for tests): the fingerprint of the
// EPW bytes it was made from and the weather.
std::string encodeWeatherCache(const WeatherYear& weather, uint64_t epwFingerprint, uint64_t epwSize);
// Returns false when the bytes are not a whole cache made from that EPW.
bool decodeWeatherCache(std::string_view bytes, uint64_t epwFingerprint, uint64_t epwSize, WeatherYear& out);
// FNV-1a 64-bit hash.
uint64_t fingerprint(std::string_view bytes);

// Moves the weather to the input's site: the sun by the site's latitude,
// longitude and time zone, each hour's air pressure to the site's elevation
// (the station's reading x the standard pressure at the site / at the
// station); what the site leaves unset keeps the weather file's. Returns the
// listing's lines: the site the run uses when it is not the weather file's,
// and a caution when the two lie more than one degree of latitude or
// longitude or 300 m of elevation apart (empty when the input gives no site).
std::vector<std::string> placeWeatherAtSite(WeatherYear& weather, const InputSite& site);

// The packed weather result file: per hour, type 1 = global horizontal
// radiation (W/m2, 0-1023), type 2 = direct normal radiation (W/m2, 0-2047),
// type 3 = dry-bulb temperature (F), type 4 = dew-point temperature (F), all
// rounded to whole numbers and held inside the packed ranges.
struct PackedWeatherHour
{
    int globalHorizontal, directNormal, dryBulbF, dewPointF;
};
PackedWeatherHour packedWeatherValues(const WeatherHour& hour);
// The file's bytes; throws std::invalid_argument for less than a year.
std::vector<uint8_t> packedWeatherFile(const WeatherYear& weather, int year);
// Writes the file atomically; false when it cannot be written.
bool writePackedWeatherFile(const WeatherYear& weather, int year, const std::filesystem::path& path);

} // namespace zefsim::engine
