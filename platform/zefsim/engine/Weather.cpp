/*
 * Turns the text of an EPW file into a checked year of 8760 hourly records and keeps a binary copy
 * beside it, so that later loads can skip the parse. loadWeather picks the path: a cache whose
 * stamp matches the EPW is returned as decoded; otherwise the text goes through parseEpw and the
 * result is written back as a new cache. The parser throws WeatherFileError with line and field,
 * while cache trouble only leads to a rebuild. A loaded year can then be moved to the input's
 * site, which rescales its pressures, or packed into whole-number values for a result file.
 */
#include "Weather.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <sstream>

#include "PhysicalConstants.h"
#include "ResultFileWriter.h"
#include "common/AtomicFile.h"
#include "common/Calendar.h"
#include "common/FileFunctions.h"
#include "common/StringFormat.h"

namespace zefsim::engine {
namespace {

constexpr int kHeaderLines = 8;
using talvane::common::FormatString;
using talvane::common::calendar::kMonthDays;

std::string describe(const std::string& fileName, int line, int field, const std::string& text)
{
    std::string out = fileName;
    if (line > 0)
        out += ", line " + std::to_string(line);
    if (field > 0)
        out += ", field " + std::to_string(field);
    return out + ": " + text;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // The carriage return is dropped at the end only, where a file with Windows line ends leaves
    // it.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> splitFields(std::string_view line)
{
    // The fields are views into `line`, so its text must outlive them. Empty fields keep their
    // place ("a,,b" gives three) because the callers address columns by index, and even an empty
    // line gives one empty field.
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = line.find(',', start);
        fields.push_back(trim(line.substr(start, comma == std::string_view::npos ? line.npos : comma - start)));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return fields;
}

// The text's lines without their line ends.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // A line end closes a line and opens no new one: "a\nb\n" gives two lines, not a third empty
    // one.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Reads one line's fields as checked numbers. It keeps references to the file name and the fields,
// so both must outlive the reader. Indices count from 0; only fail() turns them into the 1-based
// field numbers of the messages.
class FieldReader
{
public:
    FieldReader(const std::string& fileName, int line, const std::vector<std::string_view>& fields)
        : fileName_(fileName), line_(line), fields_(fields)
    {
    }

    double number(std::size_t index, const char* what) const
    {
        std::string_view f = fields_.at(index);
        double value = 0;
        const char* end = f.data() + f.size();
        auto [ptr, ec] = std::from_chars(f.data(), end, value);
        // The whole field has to be the number: "12abc" stops before its end and is refused. The
        // isfinite test is needed because from_chars also accepts "inf" and "nan".
        if (f.empty() || ec != std::errc() || ptr != end || !std::isfinite(value))
            fail(index, std::string(what) + " is not a number: \"" + std::string(f) + "\"");
        return value;
    }
    int integer(std::size_t index, const char* what) const
    {
        double v = number(index, what);
        // The value is read as a double, so "3.0" passes as 3 and "3.5" does not. The 1e9 bound
        // keeps the cast below within an int.
        if (v != std::floor(v) || std::fabs(v) > 1e9)
            fail(index, std::string(what) + " is not a whole number: \"" + std::string(fields_[index]) + "\"");
        return static_cast<int>(v);
    }
    // A value that must lie in [low, high]; `missing` marks the file's code for no value.
    double ranged(std::size_t index, const char* what, double low, double high, double missing) const
    {
        double v = number(index, what);
        // Tested before the range, since a code such as 99.9 for a temperature also lies outside
        // it and would otherwise be reported as a bad value.
        if (v == missing)
            fail(index, std::string(what) + " is missing (" + std::string(fields_[index]) + ")");
        if (v < low || v > high) {
            std::ostringstream s;
            s << what << " " << fields_[index] << " is outside " << low << " to " << high;
            fail(index, s.str());
        }
        return v;
    }
    bool isMissing(std::size_t index, double missing) const
    {
        // An empty field, or a value at or above the code, counts as missing. Text that does not
        // start with a number does not, so the ranged() call that follows in parseEpw reports it
        // instead of a default hiding it.
        double v = 0;
        std::string_view f = fields_.at(index);
        auto [ptr, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
        return f.empty() || (ec == std::errc() && v >= missing);
    }
    [[noreturn]] void fail(std::size_t index, const std::string& text) const
    {
        throw WeatherFileError(fileName_, line_, static_cast<int>(index) + 1, text);
    }

private:
    const std::string& fileName_;
    int line_;
    const std::vector<std::string_view>& fields_;
};

WeatherSite parseLocation(std::string_view line, const std::string& fileName)
{
    // The fields are views into the line; assigning them to the site's strings copies them, so the
    // site does not depend on the file's text.
    auto fields = splitFields(line);
    if (fields.empty() || fields[0] != "LOCATION")
        throw WeatherFileError(fileName, 1, 1, "the first line is not the LOCATION line of an EPW file");
    // Index 9, the elevation, is the last one read, hence 10 fields. Checking the count here keeps
    // the at() calls of the reader from throwing an error without a line number.
    if (fields.size() < 10)
        throw WeatherFileError(
            fileName, 1, 0, "the LOCATION line has " + std::to_string(fields.size()) + " fields, 10 are needed");
    FieldReader r(fileName, 1, fields);
    WeatherSite site;
    site.city = fields[1];
    site.region = fields[2];
    site.country = fields[3];
    site.stationId = fields[5];
    // These four fields have no code for a missing value; 1e300 stands in for one, so an ordinary
    // wrong value gets the range message.
    site.latitude = r.ranged(6, "the latitude", -90, 90, 1e300);
    site.longitude = r.ranged(7, "the longitude", -180, 180, 1e300);
    site.timeZone = r.ranged(8, "the time zone", -12, 14, 1e300);
    site.elevation = r.ranged(9, "the elevation", -1000, 9999.9, 1e300);
    return site;
}

// Standard-atmosphere pressure at an elevation (ASHRAE Handbook of
// Fundamentals, Psychrometrics, eq. 3).
double standardPressure(double elevation)
{
    // The base stays positive up to about 44,330 m, well above the 9999.9 m parseLocation allows.
    // At 1000 m it is 0.97744, which gives 0.887 of the sea-level pressure.
    return constants::kStandardPressure * std::pow(1.0 - 2.25577e-5 * elevation, 5.2559);
}

// Long-wave sky radiation when the file has none: sky emissivity of Clark
// and Allen (1978) from the dew point, with the cloud correction of Walton
// (1983); horizontal IR = emissivity x sigma x T^4.
double estimatedSkyInfrared(double dryBulb, double dewPoint, double opaqueSkyCover)
{
    using namespace constants;
    // Cloud cover is in tenths, 0 to 10. With a dew point of 0 C the logarithm is 0 and the
    // clear-sky emissivity 0.787; a cover of 5 multiplies it by 1.0595, giving 0.834.
    double n = opaqueSkyCover;
    double clear = 0.787 + 0.764 * std::log((dewPoint + kKelvinOffset) / kKelvinOffset);
    double emissivity = clear * (1.0 + 0.0224 * n - 0.0035 * n * n + 0.00028 * n * n * n);
    // Full cover multiplies by 1.154, so a dew point above 30 C would push the emissivity past 1,
    // more than a black body emits.
    emissivity = std::clamp(emissivity, 0.0, 1.0);
    double t = dryBulb + kKelvinOffset;
    return emissivity * kStefanBoltzmann * t * t * t * t;
}

} // namespace

// The base class is built before the members, so describe() still reads `fileName` whole before it
// is moved into fileName_.
WeatherFileError::WeatherFileError(std::string fileName, int line, int field, const std::string& text)
    : std::runtime_error(describe(fileName, line, field, text)), fileName_(std::move(fileName)), line_(line),
      field_(field), text_(text)
{
}

WeatherYear parseEpw(std::string_view text, const std::string& fileName)
{
    // The lines are views into `text`; nothing in the returned year points back to it.
    auto lines = splitLines(text);
    // A final empty line is only the last line end.
    while (!lines.empty() && trim(lines.back()).empty())
        lines.pop_back();
    if (lines.empty())
        throw WeatherFileError(fileName, 0, 0, "the file is empty");
    WeatherYear weather;
    weather.site = parseLocation(lines[0], fileName);
    if (lines.size() <= kHeaderLines)
        throw WeatherFileError(fileName, static_cast<int>(lines.size()), 0,
            "the file ends in its header: 8 header lines and 8760 hourly records are needed");

    weather.hours.reserve(kHoursPerYear);
    // The hour the next record must be for. It advances beside the records, from month 1, day 1,
    // hour 1.
    int month = 1, day = 1, hour = 1;
    for (std::size_t i = kHeaderLines; i < lines.size(); ++i) {
        int lineNo = static_cast<int>(i) + 1;
        // Checked before the record is read: after the last hour of December the expected month is
        // 13, which must never be used to index kMonthDays.
        if (weather.hours.size() == kHoursPerYear)
            throw WeatherFileError(fileName, lineNo, 0,
                "more than 8760 hourly records (leap years and sub-hourly files are not supported)");
        auto fields = splitFields(lines[i]);
        // Index 21, the wind speed, is the last required column; the two sky covers after it are
        // optional.
        if (fields.size() < 22)
            throw WeatherFileError(fileName, lineNo, 0,
                "the record has " + std::to_string(fields.size()) + " fields, at least 22 are needed");
        FieldReader r(fileName, lineNo, fields);
        WeatherHour h;
        h.month = r.integer(1, "the month");
        h.day = r.integer(2, "the day");
        h.hour = r.integer(3, "the hour");
        // A gap, a repeated hour or a second record within an hour stops the load here, so a
        // record's place in `hours` is its hour of the year. The year column is not compared, as
        // typical-year files join months of different years.
        if (h.month != month || h.day != day || h.hour != hour) {
            std::ostringstream s;
            s << "the record is for month " << h.month << " day " << h.day << " hour " << h.hour
              << ", the next hour of the year is month " << month << " day " << day << " hour " << hour;
            throw WeatherFileError(fileName, lineNo, 2, s.str());
        }
        // Temperatures, solar radiation and wind speed have no default: a missing one ends the
        // load. The other columns fall back to a default or an estimate.
        h.dryBulb = r.ranged(6, "the dry-bulb temperature", -70, 70, 99.9);
        h.dewPoint = r.ranged(7, "the dew-point temperature", -70, 70, 99.9);
        // With a dry bulb of 10.0 C a dew point of 10.4 passes and is kept as it stands; 10.6 is
        // refused.
        if (h.dewPoint > h.dryBulb + 0.5) // allow for rounding in the file
            r.fail(7, "the dew point lies above the dry bulb");
        h.relativeHumidity = r.isMissing(8, 999) ? 0.0 : r.ranged(8, "the relative humidity", 0, 110, 999);
        // The estimate uses the elevation of the LOCATION line, so the header has to be parsed
        // before the records.
        h.pressure = r.isMissing(9, 999999) ? standardPressure(weather.site.elevation)
                                            : r.ranged(9, "the pressure", 31000, 120000, 999999);
        h.globalHorizontal = r.ranged(13, "the global horizontal radiation", 0, 1500, 9999);
        h.directNormal = r.ranged(14, "the direct normal radiation", 0, 1500, 9999);
        h.diffuseHorizontal = r.ranged(15, "the diffuse horizontal radiation", 0, 1000, 9999);
        h.windDirection = r.isMissing(20, 999) ? 0.0 : r.ranged(20, "the wind direction", 0, 360, 999);
        h.windSpeed = r.ranged(21, "the wind speed", 0, 40, 999);
        // A cover that is absent or missing counts as half the sky, 5 tenths.
        h.totalSkyCover = fields.size() > 22 && !r.isMissing(22, 99) ? r.ranged(22, "the sky cover", 0, 10, 99) : 5.0;
        h.opaqueSkyCover =
            fields.size() > 23 && !r.isMissing(23, 99) ? r.ranged(23, "the opaque sky cover", 0, 10, 99) : 5.0;
        // Has to follow the dry bulb, dew point and opaque cover, since the estimate is made from
        // the values just stored in `h`.
        h.horizontalInfrared = r.isMissing(12, 9999) ? estimatedSkyInfrared(h.dryBulb, h.dewPoint, h.opaqueSkyCover)
                                                     : r.ranged(12, "the horizontal infrared radiation", 50, 700, 9999);
        weather.hours.push_back(h);

        // Hours run from 1 to 24, so hour 24 of 31 January is followed by hour 1 of 1 February.
        if (++hour > 24) {
            hour = 1;
            if (++day > kMonthDays[month - 1]) {
                day = 1;
                ++month;
            }
        }
    }
    // With the check inside the loop this leaves exactly 8760 records. The expected month, day and
    // hour already point at the first absent one, which the message names.
    if (weather.hours.size() < kHoursPerYear) {
        std::ostringstream s;
        s << "the file ends after " << weather.hours.size()
          << " hourly records; 8760 are needed (the next would be month " << month << " day " << day << " hour " << hour
          << ")";
        throw WeatherFileError(fileName, static_cast<int>(lines.size()), 0, s.str());
    }
    return weather;
}

namespace {
// Far more than a year of hourly records takes, in either form.
constexpr std::uintmax_t kMaxWeatherFileBytes = std::uintmax_t(64) << 20;

// The whole file when it is a regular file of a weather file's size:
// a folder, a pipe or a device is refused, never read or waited on.
std::string readWholeFile(const std::filesystem::path& path)
{
    std::string bytes, error;
    if (!talvane::common::ReadRegularFile(path, kMaxWeatherFileBytes, bytes, error))
        throw WeatherFileError(path.string(), 0, 0, "the file " + error);
    return bytes;
}
} // namespace

// Parses the EPW on every call and neither reads nor writes the cache; loadWeather does both.
WeatherYear readEpw(const std::filesystem::path& path) { return parseEpw(readWholeFile(path), path.string()); }

// ---- the input's site ---------------------------------------------------------

std::vector<std::string> placeWeatherAtSite(WeatherYear& weather, const InputSite& site)
{
    // With no site value given, the weather stays as it is and there is nothing to list.
    if (!site.latitude && !site.longitude && !site.timeZone && !site.elevation)
        return {};
    WeatherSite& s = weather.site;
    // Copied before the site is overwritten, as the pressure ratio and the distances below compare
    // the two. The new place stays in `weather`, so a second call would measure from it and not
    // from the station.
    const WeatherSite station = s;
    s.latitude = site.latitude.value_or(s.latitude);
    s.longitude = site.longitude.value_or(s.longitude);
    s.timeZone = site.timeZone.value_or(s.timeZone);
    s.elevation = site.elevation.value_or(s.elevation);
    if (s.elevation != station.elevation) {
        // Scaling keeps the hour-to-hour changes of the measured pressure. Moving from 0 m to 1000
        // m gives a ratio of 0.887, so 100,000 Pa becomes about 88,700 Pa. Temperatures and
        // radiation are left alone.
        const double ratio = standardPressure(s.elevation) / standardPressure(station.elevation);
        for (WeatherHour& h : weather.hours)
            h.pressure *= ratio;
    }
    std::vector<std::string> lines;
    lines.push_back(FormatString("Site (SITE-PARAMETERS): latitude %.2f, longitude %.2f, time zone %.1f h, elevation "
                                 "%.0f m; the sun and the air pressure of the run are the site's",
        s.latitude, s.longitude, s.timeZone, s.elevation));
    const double dLatitude = std::fabs(s.latitude - station.latitude);
    double dLongitude = std::fabs(s.longitude - station.longitude);
    // Takes the short way round the globe: 179.5 and -179.5 differ by 359 degrees, which becomes
    // 1.
    dLongitude = std::min(dLongitude, 360.0 - dLongitude);
    const double dElevation = std::fabs(s.elevation - station.elevation);
    // Only adds a line to the listing; the run goes on with the moved weather. Each limit has to
    // be exceeded, so exactly 1 degree or 300 m gives no caution.
    if (dLatitude > 1.0 || dLongitude > 1.0 || dElevation > 300.0)
        lines.push_back(FormatString("CAUTION  the site lies %.1f degrees of latitude, %.1f degrees of longitude and "
                                     "%.0f m of elevation from the weather file's location (%s, %s): its weather is "
                                     "not the site's",
            dLatitude, dLongitude, dElevation, station.city.c_str(), station.region.c_str()));
    return lines;
}

// ---- the cached hourly form ---------------------------------------------------

uint64_t fingerprint(std::string_view bytes)
{
    // Each byte is mixed in before the multiplication, so the order of the bytes counts; the
    // product wraps, as unsigned arithmetic may. loadWeather stores the result in the cache, so a
    // change here makes earlier caches fail the comparison.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

namespace {

// decodeCache refuses a file that starts otherwise. A change of the layout needs a new mark, or an
// old cache of the same length would be read into the wrong fields.
constexpr char kCacheMagic[8] = {'Z', 'E', 'F', 'W', 'T', 'H', 'R', '2'};
// Must agree with the list in hourValues and the initializer in decodeCache. Twelve doubles are 96
// bytes an hour, 840,960 for the year.
constexpr int kValuesPerHour = 12;

// Appends numbers as they lie in memory, so a cache is meant for machines of the same byte order.
// Texts carry their length in front, which In::text relies on.
class Out
{
public:
    void raw(const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); }
    void u64(uint64_t v) { raw(&v, sizeof v); }
    void f64(double v) { raw(&v, sizeof v); }
    void text(const std::string& s)
    {
        u64(s.size());
        raw(s.data(), s.size());
    }
    std::string bytes;
};

// Reads back what Out wrote, in the same order. It views the bytes without owning them, and each
// read returns false when too few are left.
class In
{
public:
    explicit In(std::string_view b) : bytes_(b) { }
    bool raw(void* p, std::size_t n)
    {
        // at_ never passes the end, so this subtraction cannot wrap; comparing at_ + n with the
        // size could overflow for a huge n.
        if (bytes_.size() - at_ < n)
            return false;
        std::memcpy(p, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    bool u64(uint64_t& v) { return raw(&v, sizeof v); }
    bool f64(double& v) { return raw(&v, sizeof v) && std::isfinite(v); }
    bool text(std::string& s)
    {
        uint64_t n = 0;
        // The length comes from the file, so it is held to 4096 and to the bytes left before
        // anything is copied.
        if (!u64(n) || n > 4096 || bytes_.size() - at_ < n)
            return false;
        s.assign(bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    std::size_t position() const { return at_; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

void hourValues(const WeatherHour& h, double* v)
{
    // This order is the cache's format. Month, day and hour are not stored, because decodeCache
    // derives them from the record's place.
    double values[kValuesPerHour] = {h.dryBulb, h.dewPoint, h.relativeHumidity, h.pressure, h.horizontalInfrared,
        h.globalHorizontal, h.directNormal, h.diffuseHorizontal, h.windDirection, h.windSpeed, h.totalSkyCover,
        h.opaqueSkyCover};
    std::copy(std::begin(values), std::end(values), v);
}

// The cache's own checksum: eight bytes a step (the byte-wise fingerprint of
// the EPW would cost as much as the read it guards).
uint64_t checksum(std::string_view bytes)
{
    // The length is part of the start value, so inputs that differ only in length start apart.
    // Twenty bytes take two steps of eight and then four single ones; memcpy is used because the
    // data need not be aligned.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t w = 0;
        std::memcpy(&w, bytes.data() + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    for (; i < bytes.size(); ++i)
        h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    return h ^ (h >> 29);
}

// What a cache says of the EPW it was made from.
struct CacheStamp
{
    uint64_t fingerprint = 0;
    uint64_t size = 0;
    // 0 stands for an unknown time, and loadWeather never accepts a cache on such a time alone.
    int64_t modified = 0; // the EPW's modification time, in the file system's ticks
};

std::string encodeCache(const WeatherYear& weather, const CacheStamp& stamp)
{
    Out out;
    out.raw(kCacheMagic, sizeof kCacheMagic);
    out.u64(stamp.fingerprint);
    out.u64(stamp.size);
    // The tick count is signed and can be negative; the cast to unsigned and back in decodeCache
    // returns the same value.
    out.u64(static_cast<uint64_t>(stamp.modified));
    const WeatherSite& s = weather.site;
    out.text(s.city);
    out.text(s.region);
    out.text(s.country);
    out.text(s.stationId);
    for (double v : {s.latitude, s.longitude, s.timeZone, s.elevation})
        out.f64(v);
    out.u64(weather.hours.size());
    for (const WeatherHour& h : weather.hours) {
        double v[kValuesPerHour];
        hourValues(h, v);
        out.raw(v, sizeof v);
    }
    // The checksum is taken before its own 8 bytes are appended, so it covers everything in front
    // of them.
    out.u64(checksum(out.bytes));
    return std::move(out.bytes);
}

// Decodes a whole, undamaged cache; false for anything else.
bool decodeCache(std::string_view bytes, WeatherYear& out, CacheStamp& stamp)
{
    // The mark and the checksum are the least a cache can hold; the test also keeps the size minus
    // 8 below from wrapping.
    if (bytes.size() < sizeof kCacheMagic + 8)
        return false;
    uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + bytes.size() - 8, 8);
    std::string_view body = bytes.substr(0, bytes.size() - 8);
    // Compared before any field is read, so a cut or altered file is dropped without being
    // interpreted.
    if (stored != checksum(body))
        return false;
    In in(body);
    char magic[sizeof kCacheMagic];
    uint64_t modified = 0, count = 0;
    if (!in.raw(magic, sizeof magic) || std::memcmp(magic, kCacheMagic, sizeof magic) != 0)
        return false;
    if (!in.u64(stamp.fingerprint) || !in.u64(stamp.size) || !in.u64(modified))
        return false;
    stamp.modified = static_cast<int64_t>(modified);
    // Filled aside and moved to `out` only at the end, so a refused cache leaves `out` as it was.
    // `stamp` may already be partly filled by then.
    WeatherYear w;
    WeatherSite& s = w.site;
    if (!in.text(s.city) || !in.text(s.region) || !in.text(s.country) || !in.text(s.stationId))
        return false;
    if (!in.f64(s.latitude) || !in.f64(s.longitude) || !in.f64(s.timeZone) || !in.f64(s.elevation))
        return false;
    if (!in.u64(count) || count != kHoursPerYear)
        return false;
    // The hours must fill the rest exactly, which is why the raw() calls in the loop below need no
    // check. The count is already known to be 8760, so the product cannot overflow.
    if (body.size() - in.position() != count * kValuesPerHour * sizeof(double))
        return false;
    w.hours.resize(kHoursPerYear);
    // The same calendar walk as in parseEpw, giving each record its month, day and hour from its
    // position.
    int month = 1, day = 1, hour = 1;
    for (WeatherHour& h : w.hours) {
        double v[kValuesPerHour];
        in.raw(v, sizeof v);
        for (double x : v)
            if (!std::isfinite(x))
                return false;
        // The values go in by position: v[0] to v[11] must follow the order of hourValues.
        h = WeatherHour{month, day, hour, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]};
        if (++hour > 24) {
            hour = 1;
            if (++day > kMonthDays[month - 1]) {
                day = 1;
                ++month;
            }
        }
    }
    out = std::move(w);
    return true;
}

// The EPW's size and modification time, or nothing when it cannot be asked
// (the read that follows then says why).
std::optional<CacheStamp> fileStamp(const std::filesystem::path& path)
{
    // The error_code forms report a failure without throwing, so an absent file reaches
    // readWholeFile and its message.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        return std::nullopt;
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    CacheStamp stamp;
    stamp.size = size;
    stamp.modified = static_cast<int64_t>(modified.time_since_epoch().count());
    return stamp;
}

void writeCache(const std::filesystem::path& cachePath, const WeatherYear& weather, const CacheStamp& stamp)
{
    try {
        talvane::common::WriteFileAtomically(cachePath, encodeCache(weather, stamp));
    } catch (const std::exception&) {
        // A folder that cannot take the cache costs a parse next time, nothing more.
    }
}

} // namespace

std::string encodeWeatherCache(const WeatherYear& weather, uint64_t epwFingerprint, uint64_t epwSize)
{
    CacheStamp stamp;
    // The modification time stays 0, so loadWeather checks such a cache against the EPW's
    // fingerprint before using it.
    stamp.fingerprint = epwFingerprint;
    stamp.size = epwSize;
    return encodeCache(weather, stamp);
}

bool decodeWeatherCache(std::string_view bytes, uint64_t epwFingerprint, uint64_t epwSize, WeatherYear& out)
{
    WeatherYear decoded;
    CacheStamp stamp;
    // The modification time is not compared; fingerprint and size decide. `out` is changed only on
    // success.
    if (!decodeCache(bytes, decoded, stamp) || stamp.fingerprint != epwFingerprint || stamp.size != epwSize)
        return false;
    out = std::move(decoded);
    return true;
}

std::filesystem::path weatherCachePath(const std::filesystem::path& epwPath)
{
    std::filesystem::path p = epwPath;
    // Appended, not put in place of the extension: "a.epw" gives "a.epw.zwh", so files that differ
    // only in extension keep separate caches.
    p += ".zwh";
    return p;
}

WeatherYear loadWeather(const std::filesystem::path& epwPath)
{
    const std::filesystem::path cachePath = weatherCachePath(epwPath);
    // Taken before the EPW is read. If the file changes in between, the cache gets the earlier
    // time, and the next load finds a difference and compares the contents.
    const std::optional<CacheStamp> onDisk = fileStamp(epwPath);
    // A cache that cannot be read (missing, or no regular file) or is not
    // whole is rebuilt.
    std::string cache, ignored;
    WeatherYear cached;
    CacheStamp stamp;
    const bool haveCache = talvane::common::ReadRegularFile(cachePath, kMaxWeatherFileBytes, cache, ignored) &&
        decodeCache(cache, cached, stamp);
    // The EPW as the cache last saw it (same size, same modification time):
    // the cache stands without reading the EPW.
    if (haveCache && onDisk && onDisk->modified != 0 && stamp.size == onDisk->size &&
        stamp.modified == onDisk->modified)
        return cached;

    // Reached also when the EPW's stamp could not be had, so an absent EPW throws here even beside
    // a whole cache.
    const std::string epw = readWholeFile(epwPath);
    CacheStamp current;
    current.fingerprint = fingerprint(epw);
    current.size = epw.size();
    current.modified = onDisk ? onDisk->modified : 0;
    if (haveCache && stamp.fingerprint == current.fingerprint && stamp.size == current.size) {
        // Touched but not changed: the cache stands, and learns the new time.
        if (stamp.modified != current.modified)
            writeCache(cachePath, cached, current);
        return cached;
    }
    // A file that does not parse throws here, before writeCache, so no cache is made from it.
    WeatherYear weather = parseEpw(epw, epwPath.string());
    writeCache(cachePath, weather, current);
    return weather;
}

// ---- the packed weather result file -------------------------------------------

PackedWeatherHour packedWeatherValues(const WeatherHour& hour)
{
    using constants::kFahrenheitAtFreezing, constants::kFahrenheitPerKelvin;
    // Rounds to the nearest whole number and then holds it within the range. The parser admits
    // values beyond these limits: 70 C is 158 F and becomes 156, and a global radiation of 1500
    // becomes 1023.
    auto whole = [](double v, int low, int high) { return std::clamp(static_cast<int>(std::lround(v)), low, high); };
    return {whole(hour.globalHorizontal, 0, 1023), whole(hour.directNormal, 0, 2047),
        whole(hour.dryBulb * kFahrenheitPerKelvin + kFahrenheitAtFreezing, -99, 156),
        whole(hour.dewPoint * kFahrenheitPerKelvin + kFahrenheitAtFreezing, -99, 156)};
}

std::vector<uint8_t> packedWeatherFile(const WeatherYear& weather, int year)
{
    // The loop below indexes all 8760 hours without further checks.
    if (weather.hours.size() != kHoursPerYear)
        throw std::invalid_argument("the weather does not hold a whole year");
    PackedWeatherWriter writer(year);
    for (int h = 0; h < kHoursPerYear; ++h) {
        PackedWeatherHour p = packedWeatherValues(weather.hours[h]);
        writer.setValues(h, p.globalHorizontal, p.directNormal, p.dryBulbF, p.dewPointF);
    }
    return writer.bytes();
}

bool writePackedWeatherFile(const WeatherYear& weather, int year, const std::filesystem::path& path)
{
    // Tested here as well, so that a short year returns false instead of the exception
    // packedWeatherFile would throw.
    if (weather.hours.size() != kHoursPerYear)
        return false; // never a file with hours nobody read
    return writeFileAtomically(path, packedWeatherFile(weather, year));
}

} // namespace zefsim::engine
