/*
 * Turns the results of a loads run into a binary report file, a binary hourly file and a text
 * listing, and puts a set of files on disk as a unit. The three outputs read the same LoadsResults
 * without changing it, and the report file and the listing share the small helpers for latent
 * gains, saved lighting and humidity, so their figures agree. Loads are divided by 1e3 on the way
 * out, to kW or kWh. ResultFileSet gathers files as ready bytes or as writers that run only at
 * commit. The order of adding matters: the last file counts as the index of the set.
 */
#include "LoadsReports.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <unistd.h>

#include "Psychrometrics.h"
#include "ResultFileWriter.h"
#include "RunCalendar.h"
#include "common/AtomicFile.h"
#include "common/Calendar.h"
#include "common/IOException.h"
#include "common/StringFormat.h"

namespace zefsim::engine {
namespace {

using talvane::common::calendar::kMonthDays;

using talvane::common::FormatString;
using talvane::common::WriteAll;

// Brings the text to exactly the given width: shorter text is filled with blanks, longer text is
// cut, so the columns after it keep their place.
std::string padded(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

// "Mon dd hh" of a 0-based hour of the year, or "-" when none.
std::string whenText(int hourIndex)
{
    static const char* const kMonths[] = {
        "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    if (hourIndex < 0)
        return "-";
    // Hours are printed 1 to 24. For hourIndex 744 the day is 31 and the hour 1; taking off the 31
    // days of January leaves day 0 of month 1, printed as "FEB  1  1". The index must lie within
    // the year, or the loop would run past the last month.
    int day = hourIndex / 24, hour = hourIndex % 24 + 1, month = 0;
    while (day >= kMonthDays[month]) {
        day -= kMonthDays[month];
        ++month;
    }
    return FormatString("%s %2d %2d", kMonths[month], day + 1, hour);
}

} // namespace

namespace {

// Adds the float series in double, so that small hourly gains are not lost against a large running
// sum, then goes from Wh to kWh.
double latentKwh(const SpaceResults& s)
{
    double sum = 0;
    for (float v : s.latentGain)
        sum += v;
    return sum / 1e3;
}

// The entries of lightingSaved are monthly sums in Wh, as the listing prints them; their total is
// the year's saving in kWh.
double lightingSavedKwh(const SpaceResults& s)
{
    double sum = 0;
    for (double v : s.lightingSaved)
        sum += v;
    return sum / 1e3;
}

// The mean humidity ratio of the hours simulated.
double meanHumidity(const SpaceResults& s, const std::vector<RunPeriod>& periods)
{
    double sum = 0;
    std::size_t counted = 0;
    for (std::size_t h = 0; h < s.humidityRatio.size(); ++h)
        if (inRunPeriods(periods, h)) {
            sum += s.humidityRatio[h];
            ++counted;
        }
    // With no hour inside a run period, as when only design days are simulated, the mean is 0
    // instead of a division by zero.
    return counted == 0 ? 0.0 : sum / double(counted);
}

// The air pressure of an hour the spaces saw (the standard atmosphere for
// results that do not hold it).
double pressureAt(const LoadsResults& results, std::size_t h)
{
    return h < results.pressure.size() ? double(results.pressure[h]) : psychro::kStandardPressure;
}

// The relative humidity (%) of a space's air at an hour, of humidity ratio
// w (the space's own by default) at the hour's pressure: 0 where the loads
// give no humidity.
double relativeHumidityAt(const LoadsResults& results, const SpaceResults& s, std::size_t h, double w = -1)
{
    // Both series are needed: temperature sets the saturation point, so without it a humidity
    // ratio gives no relative humidity.
    if (h >= s.humidityRatio.size() || h >= s.airTemperature.size())
        return 0.0;
    // A negative w stands for "not given", which no real humidity ratio can be. A w of 0 is
    // therefore taken as given, dry air, and does not fall back to the space's own.
    return 100.0 *
        psychro::relativeHumidity(s.airTemperature[h], w < 0 ? s.humidityRatio[h] : w, pressureAt(results, h));
}

// The space's air humidity month by month: mean humidity ratio, mean and
// highest relative humidity, over the hours simulated.
std::array<std::array<double, 3>, 12> monthlyHumidity(const LoadsResults& results, const SpaceResults& s)
{
    std::array<std::array<double, 3>, 12> out{};
    std::size_t h = 0;
    for (int month = 0; month < 12; ++month) {
        const std::size_t hours = std::size_t(kMonthDays[month]) * 24;
        std::size_t counted = 0;
        // h moves on for hours that are not counted too, so it stays in step with the calendar
        // when a run period starts or ends inside a month.
        for (std::size_t k = 0; k < hours; ++k, ++h)
            if (h < s.humidityRatio.size() && inRunPeriods(results.runPeriods, h)) {
                const double rh = relativeHumidityAt(results, s, h);
                out[std::size_t(month)][0] += s.humidityRatio[h];
                out[std::size_t(month)][1] += rh;
                out[std::size_t(month)][2] = std::max(out[std::size_t(month)][2], rh);
                ++counted;
            }
        // A month without simulated hours keeps its three zeros. The highest value needs no
        // division, so only the two means are scaled.
        if (counted > 0) {
            out[std::size_t(month)][0] /= double(counted);
            out[std::size_t(month)][1] /= double(counted);
        }
    }
    return out;
}

} // namespace

// Builds the whole report file in memory: one building summary, then a loads report for each
// space, then, if design days were run, a design-day report for each space. The hourly load series
// must hold kHoursPerYear values, as they are indexed up to that count.
std::vector<uint8_t> loadsReportFile(const LoadsResults& results)
{
    ReportFileWriter w(kEngineVersion);
    double heating = 0, cooling = 0;
    // The spaces are added hour by hour because the building's peak is that of the summed load. If
    // one space needs 3000 W then 1000 W and another 1000 W then 4000 W, the hours add up to 4000
    // W and 5000 W: the peak is 5 kW, not the 7 kW of the two separate peaks.
    std::vector<double> heatingHours(kHoursPerYear, 0.0), coolingHours(kHoursPerYear, 0.0);
    for (const SpaceResults& s : results.spaces) {
        heating += s.annualHeating;
        cooling += s.annualCooling;
        for (int h = 0; h < kHoursPerYear; ++h) {
            heatingHours[h] += s.heatingLoad[h];
            coolingHours[h] += s.coolingLoad[h];
        }
    }
    double peakHeating = 0, peakCooling = 0;
    for (int h = 0; h < kHoursPerYear; ++h) {
        peakHeating = std::max(peakHeating, heatingHours[h]);
        peakCooling = std::max(peakCooling, coolingHours[h]);
    }
    int building = w.beginReport(kBuildingLoadsReport, "BUILDING LOADS SUMMARY");
    w.restartRecord(building);
    std::vector<Word> words = {floatWord(static_cast<float>(heating / 1e3)),
        floatWord(static_cast<float>(cooling / 1e3)), floatWord(static_cast<float>(peakHeating / 1e3)),
        floatWord(static_cast<float>(peakCooling / 1e3))};
    w.dataRecord(building, 1, words);
    w.endRecord(building);

    for (const SpaceResults& s : results.spaces) {
        int instance = w.beginReport(kSpaceLoadsReport, "SPACE LOADS SUMMARY", s.name);
        w.restartRecord(instance);
        // The order of the words is the layout of the record, so a reader depends on it. Hour
        // indexes are 0-based and written from 1; an index of -1, meaning no such hour, thus
        // becomes 0. Hours of a year are small enough for a float to hold exactly.
        std::vector<Word> data = {floatWord(static_cast<float>(s.annualHeating / 1e3)),
            floatWord(static_cast<float>(s.annualCooling / 1e3)), floatWord(static_cast<float>(s.peakHeating / 1e3)),
            floatWord(static_cast<float>(s.peakCooling / 1e3)), floatWord(static_cast<float>(s.peakHeatingHour + 1)),
            floatWord(static_cast<float>(s.peakCoolingHour + 1)), floatWord(static_cast<float>(s.maxTemperature)),
            floatWord(static_cast<float>(s.minTemperature)), floatWord(static_cast<float>(s.meanTemperature)),
            floatWord(static_cast<float>(s.maxTemperatureHour + 1)),
            floatWord(static_cast<float>(s.minTemperatureHour + 1)), floatWord(static_cast<float>(latentKwh(s))),
            floatWord(static_cast<float>(meanHumidity(s, results.runPeriods))),
            floatWord(static_cast<float>(lightingSavedKwh(s)))};
        w.dataRecord(instance, 1, data);
        w.restartRecord(instance);
        // Twelve rows, January first, each with mean humidity ratio, mean relative humidity and
        // highest relative humidity. Months outside the run periods are written as zeros, so the
        // row's position still tells the month.
        for (const auto& month : monthlyHumidity(results, s)) {
            const std::vector<Word> row = {floatWord(static_cast<float>(month[0])),
                floatWord(static_cast<float>(month[1])), floatWord(static_cast<float>(month[2]))};
            w.dataRecord(instance, kSpaceMonthlyHumidityTable, row);
        }
        w.endRecord(instance);
    }
    if (!results.designDays.empty())
        for (std::size_t i = 0; i < results.spaces.size(); ++i) {
            const SpaceResults& s = results.spaces[i];
            // The highest peaks over the design days, with their hours of the day. These start at
            // 0 and are replaced only by a larger peak, so a space without load reports hour 0,
            // and of two equal peaks the earlier design day's hour stays.
            double heating = 0, cooling = 0;
            int heatingHour = 0, coolingHour = 0;
            for (const DesignDayResults& d : results.designDays) {
                const DesignDayResults::SpaceDay& day = d.spaces[i];
                if (day.peakHeating > heating) {
                    heating = day.peakHeating;
                    // A design day may be simulated several days on end, so the index can pass 24:
                    // index 38 gives 38 % 24 + 1 = 15, hour 15 of the day.
                    heatingHour = day.peakHeatingHour % 24 + 1;
                }
                if (day.peakCooling > cooling) {
                    cooling = day.peakCooling;
                    coolingHour = day.peakCoolingHour % 24 + 1;
                }
            }
            const int instance = w.beginReport(kSpaceDesignDayReport, "SPACE DESIGN-DAY LOADS", s.name);
            w.restartRecord(instance);
            const std::vector<Word> data = {floatWord(static_cast<float>(heating / 1e3)),
                floatWord(static_cast<float>(cooling / 1e3)), floatWord(static_cast<float>(s.sizingHeating / 1e3)),
                floatWord(static_cast<float>(s.sizingCooling / 1e3)), floatWord(static_cast<float>(heatingHour)),
                floatWord(static_cast<float>(coolingHour))};
            w.dataRecord(instance, 1, data);
            w.endRecord(instance);
        }
    return w.bytes();
}

// Gathers the streamed pieces into one buffer. The sink accepts every piece, so the streaming
// never stops early on its account.
std::vector<uint8_t> loadsHourlyFile(const LoadsResults& results, int year)
{
    std::vector<uint8_t> out;
    writeLoadsHourlyFile(results, year, [&out](std::span<const uint8_t> bytes) {
        out.insert(out.end(), bytes.begin(), bytes.end());
        return true;
    });
    return out;
}

// Streams the hourly file through the sink: the head, one piece for each day, then the tail. Only
// about a day of values is held at a time. A sink that returns false ends the work at once and the
// result is false, leaving an incomplete file for the caller to discard.
bool writeLoadsHourlyFile(
    const LoadsResults& results, int year, const ByteSink& sink, const std::vector<HourSeries<float>>* zoneHumidity)
{
    HourlyFileWriter w(year);
    std::vector<HourlyFileWriter::Item> items;
    // The five variables listed here must stay in the order in which v[0] to v[4] are filled
    // below, and their count must equal kVariables.
    for (const SpaceResults& s : results.spaces)
        items.push_back({s.name.substr(0, 32), kSpaceKeyType,
            {kHourlyAirTemperature, kHourlyHeatingLoad, kHourlyCoolingLoad, kHourlyHumidityRatio,
                kHourlyRelativeHumidity}});
    w.addBlock(std::move(items));
    if (!sink(w.head()))
        return false;
    w.reserveHours(24);
    constexpr std::size_t kVariables = 5;
    std::vector<float> values(kVariables * results.spaces.size());
    std::vector<uint8_t> day;
    // Index of the hour in the year, carried across days and months and never reset. In the loop
    // body h / 24 is the 0-based day of the year, which weekdayOfDay takes.
    int h = 0;
    for (int month = 0; month < 12; ++month)
        for (int dayOfMonth = 1; dayOfMonth <= kMonthDays[month]; ++dayOfMonth) {
            for (int hour = 1; hour <= 24; ++hour, ++h) {
                for (std::size_t i = 0; i < results.spaces.size(); ++i) {
                    const SpaceResults& s = results.spaces[i];
                    // Each space owns five values in a row: space 2 starts at values[10]. The
                    // spaces follow the order of the items in the block.
                    float* v = &values[kVariables * i];
                    v[0] = static_cast<float>(s.airTemperature[h]);
                    v[1] = static_cast<float>(s.heatingLoad[h] / 1e3);
                    v[2] = static_cast<float>(s.coolingLoad[h] / 1e3);
                    // A zone humidity series, when one is given and not empty, takes the place of
                    // the space's own humidity. It is matched to the space by position, so both
                    // lists must be in the same order.
                    const HourSeries<float>* served =
                        zoneHumidity && i < zoneHumidity->size() && !(*zoneHumidity)[i].empty() ? &(*zoneHumidity)[i]
                                                                                                : nullptr;
                    if (served && std::size_t(h) < served->size()) {
                        v[3] = (*served)[std::size_t(h)];
                        // The relative humidity is worked out again from the replaced ratio and
                        // the space's own temperature, so that the two humidity columns agree with
                        // each other.
                        v[4] = static_cast<float>(relativeHumidityAt(results, s, std::size_t(h), v[3]));
                    } else {
                        v[3] = std::size_t(h) < s.humidityRatio.size() ? s.humidityRatio[std::size_t(h)] : 0.0f;
                        v[4] = static_cast<float>(relativeHumidityAt(results, s, std::size_t(h)));
                    }
                }
                w.addHour(year, month + 1, dayOfMonth, hour, values, weekdayOfDay(year, h / 24) + 1);
            }
            // Takes the finished day out of the writer into a buffer that is used again for each
            // day.
            w.takeHours(day);
            if (!sink(day))
                return false;
        }
    return sink(w.tail());
}

void Listing::reportPage(const std::string& reportName, const std::string& component)
{
    // The form feed goes between pages, so the listing does not begin with an empty one.
    if (!text_.empty())
        text_ += '\f';
    text_ += "REPORT- " + padded(reportName, 36) + padded(component, 32) + "\n";
    text_ += padded(runTitle_, 120) + "\n\n";
}

// Writes the LS-A page for the building, with its run periods and design days, and then an LS-B
// page for each space. Unlike the report file, it prints the hours of the year as dates.
void listLoads(Listing& listing, const Building& building, const WeatherSite& weatherFile, const LoadsResults& results,
    const std::vector<std::string>& siteLines)
{
    listing.reportPage("LS-A Building Loads Summary", "");
    listing.line(FormatString("Weather: %s, %s %s (station %s), latitude %.2f, longitude %.2f, elevation %.0f m",
        weatherFile.city.c_str(), weatherFile.region.c_str(), weatherFile.country.c_str(),
        weatherFile.stationId.c_str(), weatherFile.latitude, weatherFile.longitude, weatherFile.elevation));
    for (const std::string& line : siteLines)
        listing.line(line);
    if (building.designDaysOnly)
        listing.line(
            FormatString("Design days, %zu space(s), hourly heat balance of every space", results.spaces.size()));
    else
        listing.line(FormatString(
            "Run year %d, %zu space(s), hourly heat balance of every space", building.year, results.spaces.size()));
    for (const RunPeriod& p : results.runPeriods) {
        // A last day before the first marks an empty period, which has no dates to print.
        if (p.lastDay < p.firstDay) {
            listing.line("No run period: the design days alone are simulated; the annual figures are empty");
            continue;
        }
        // A run period without a year of its own takes the building's.
        const int year = p.year == 0 ? building.year : p.year;
        // Day numbers are 0-based in a 365-day year, which has no number for 29 February. With
        // leapDay set, a period starting at day 59 (1 March) really starts on the 29th, and one
        // ending at day 58 (28 February) ends on the 29th.
        const bool fromLeapDay = p.leapDay && p.firstDay == 59, toLeapDay = p.leapDay && p.lastDay == 58;
        const auto from = fromLeapDay ? talvane::common::calendar::MonthDay{2, 29}
                                      : talvane::common::calendar::monthAndDay(p.firstDay + 1);
        const auto to = toLeapDay ? talvane::common::calendar::MonthDay{2, 29}
                                  : talvane::common::calendar::monthAndDay(p.lastDay + 1);
        listing.line(FormatString("Run period %d/%d/%d THRU %d/%d/%d: the figures are those of its days", from.month,
            from.day, year, to.month, to.day, year));
    }
    if (results.leapDays > 0)
        listing.line(FormatString("29 February simulated %d time(s) with the weather of 28 February: it carries the "
                                  "building's state on; the results hold the 365 days of an ordinary year, not its "
                                  "hours, and the annual figures leave it out",
            results.leapDays));
    listing.line("");
    listing.line("                                  ANNUAL HEATING  ANNUAL COOLING    PEAK HEATING    PEAK COOLING");
    listing.line("SPACE                                        kWh             kWh              kW              kW");
    double h = 0, c = 0;
    for (const SpaceResults& s : results.spaces) {
        listing.line(FormatString("%-32s %15.1f %15.1f %15.3f %15.3f", s.name.substr(0, 32).c_str(),
            s.annualHeating / 1e3, s.annualCooling / 1e3, s.peakHeating / 1e3, s.peakCooling / 1e3));
        h += s.annualHeating;
        c += s.annualCooling;
    }
    // Only the annual figures are added up. The peaks of the spaces may fall in different hours,
    // so their sum would not be the building's peak.
    listing.line(FormatString("%-32s %15.1f %15.1f", "BUILDING", h / 1e3, c / 1e3));
    for (const DesignDayResults& d : results.designDays) {
        listing.line("");
        listing.line(FormatString(
            "%s, %d/%d, %d day(s)%s", d.name.c_str(), d.month, d.day, d.days, d.cooling ? ", clear sky" : ", no sun"));
        listing.line("SPACE                              PEAK HEATING  HOUR    PEAK COOLING  HOUR");
        listing.line("                                             kW                  kW");
        for (std::size_t i = 0; i < d.spaces.size() && i < results.spaces.size(); ++i) {
            const DesignDayResults::SpaceDay& day = d.spaces[i];
            // A negative hour index means the space had no peak that day and is printed as hour 0,
            // which cannot be mistaken for a real hour, as these run from 1 to 24.
            listing.line(FormatString("%-32s %14.3f %5d %15.3f %5d", results.spaces[i].name.substr(0, 32).c_str(),
                day.peakHeating / 1e3, day.peakHeatingHour < 0 ? 0 : day.peakHeatingHour % 24 + 1,
                day.peakCooling / 1e3, day.peakCoolingHour < 0 ? 0 : day.peakCoolingHour % 24 + 1));
        }
    }

    for (const SpaceResults& s : results.spaces) {
        listing.reportPage("LS-B Space Loads and Temperatures", s.name);
        listing.line(FormatString("Annual heating             %12.1f kWh", s.annualHeating / 1e3));
        listing.line(FormatString("Annual cooling             %12.1f kWh", s.annualCooling / 1e3));
        listing.line(FormatString(
            "Peak heating               %12.3f kW   at %s", s.peakHeating / 1e3, whenText(s.peakHeatingHour).c_str()));
        listing.line(FormatString(
            "Peak cooling               %12.3f kW   at %s", s.peakCooling / 1e3, whenText(s.peakCoolingHour).c_str()));
        listing.line(FormatString(
            "Maximum air temperature    %12.2f C    at %s", s.maxTemperature, whenText(s.maxTemperatureHour).c_str()));
        listing.line(FormatString(
            "Minimum air temperature    %12.2f C    at %s", s.minTemperature, whenText(s.minTemperatureHour).c_str()));
        listing.line(FormatString("Mean air temperature       %12.2f C", s.meanTemperature));
        listing.line(FormatString("Latent gains               %12.1f kWh", latentKwh(s)));
        listing.line(FormatString("Mean humidity ratio        %12.5f kg/kg", meanHumidity(s, results.runPeriods)));
        listing.line(FormatString("Water condensed            %12.1f kg", s.moisture.condensed));
        // The daylight lines appear only if something was saved; the monthly figures below add up
        // to this total, apart from rounding.
        if (const double saved = lightingSavedKwh(s); saved > 0) {
            listing.line(FormatString("Lighting saved by daylight %12.1f kWh", saved));
            std::string months = "  by month (kWh)";
            for (double v : s.lightingSaved)
                months += FormatString(" %8.1f", v / 1e3);
            listing.line(months);
        }
        listing.line("");
        listing.line("Heat balance of the year (kWh, + into the space)");
        // Losses are held as positive amounts and printed with a minus, to fit the sign rule of
        // the heading: 120 kWh of cooling appears as -120.0. Heat that goes into storage is
        // likewise taken from the balance.
        const EnergyBalance& b = s.balance;
        listing.line(FormatString("  conduction at outside faces %12.1f", b.opaqueOutside / 1e3));
        listing.line(FormatString("  windows, outside faces      %12.1f", b.windowOutside / 1e3));
        listing.line(FormatString("  solar through windows       %12.1f", b.solarEntering / 1e3));
        listing.line(FormatString("  solar lost through windows  %12.1f", -b.solarLost / 1e3));
        listing.line(FormatString("  internal gains              %12.1f", b.internalGains / 1e3));
        listing.line(FormatString("  infiltration                %12.1f", b.infiltration / 1e3));
        listing.line(FormatString("  heating                     %12.1f", b.heating / 1e3));
        listing.line(FormatString("  cooling                     %12.1f", -b.cooling / 1e3));
        listing.line(FormatString("  rise of stored heat         %12.1f", -b.storedChange / 1e3));
        listing.line(FormatString("  residual                    %12.3f", b.residual() / 1e3));
    }
}

// files_ and writers_ run in parallel: each add must append to both. The empty writer marks an
// entry whose content is the bytes themselves.
void ResultFileSet::add(const std::filesystem::path& path, std::string bytes)
{
    files_.emplace_back(path, std::move(bytes));
    writers_.emplace_back();
}

void ResultFileSet::add(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    add(path, std::string(bytes.begin(), bytes.end()));
}

// The writer is only kept here and runs during commit, so whatever it refers to must live until
// then. Large files can thus be streamed without being held in memory.
void ResultFileSet::add(const std::filesystem::path& path, Writer write)
{
    files_.emplace_back(path, std::string());
    writers_.push_back(std::move(write));
}

// Exchanges the content of a file already in the set but keeps its position, so the index stays
// last. Clearing the writer matters, as commit prefers a writer to the bytes. A path not yet in
// the set is added at the end and so becomes the index.
void ResultFileSet::replace(const std::filesystem::path& path, std::string bytes)
{
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (files_[i].first == path) {
            files_[i].second = std::move(bytes);
            writers_[i] = nullptr;
            return;
        }
    add(path, std::move(bytes));
}

// Works in two stages: first all files are written to temporaries and synced, then the old files
// are removed and the temporaries moved in. A failure in the first stage leaves the earlier set
// untouched. In the second stage the earlier set is already gone, and a failure takes back the new
// files moved so far. Returns false with the reason in error.
bool ResultFileSet::commit(std::string& error, const std::vector<std::filesystem::path>& earlier) const
{
    using talvane::common::TemporaryFile;
    // Entry i belongs to files_[i]; the moves below rely on this.
    std::vector<TemporaryFile> written;
    const auto removeTemporaries = [&](std::size_t from) {
        for (std::size_t i = from; i < written.size(); ++i)
            ::unlink(written[i].temporary.c_str());
    };
    // Every file whole and on disk before anything of the earlier set goes.
    for (std::size_t k = 0; k < files_.size(); ++k) {
        const auto& [path, bytes] = files_[k];
        try {
            written.push_back(talvane::common::CreateTemporaryFile(path));
        } catch (const std::exception& e) {
            error = e.what();
            removeTemporaries(0);
            return false;
        }
        const int fd = written.back().fd;
        int failure = 0;
        if (writers_[k]) {
            const auto sink = [fd, &failure](std::span<const uint8_t> piece) {
                // The first failure is kept and later pieces are refused without writing, so the
                // reported cause is the original one. EIO stands in when errno tells nothing.
                if (failure == 0 && !WriteAll(fd, piece.data(), piece.size()))
                    failure = errno != 0 ? errno : EIO;
                return failure == 0;
            };
            try {
                // A writer may give up on its own, with no failed write behind it; that must count
                // as a failure too, or a half-written file would join the set.
                if (!writers_[k](sink) && failure == 0)
                    failure = EIO;
            } catch (const std::exception& e) {
                error = path.string() + ": " + e.what();
                ::close(fd);
                removeTemporaries(0);
                return false;
            }
        } else if (!WriteAll(fd, bytes.data(), bytes.size())) {
            failure = errno;
        }
        // The sync comes before the move, so that a name in the final folder does not point to
        // data that has not reached the disk.
        if (failure == 0 && ::fsync(fd) != 0)
            failure = errno;
        // close stands first in the condition so that it runs even after a failure; its own error
        // counts only if there was none before.
        if (::close(fd) != 0 && failure == 0)
            failure = errno;
        if (failure != 0) {
            error = CQVIOException(CQVIOException::CauseFromErrno(failure), path.string(), failure,
                "write failed; the file was left as it was")
                        .what();
            removeTemporaries(0);
            return false;
        }
    }
    // An empty set removes nothing, not even the earlier files, and the call to back() below needs
    // at least one entry.
    if (files_.empty())
        return true;

    // The earlier set goes, its index first, then the new set comes, its
    // index last.
    std::error_code ignored;
    std::set<std::filesystem::path> folders;
    // Without its index a set can be told to be incomplete, so an interruption during the removals
    // does not leave an index that lists missing files.
    std::filesystem::remove(files_.back().first, ignored);
    for (const auto& [path, bytes] : files_) {
        std::filesystem::remove(path, ignored);
        folders.insert(path.parent_path());
    }
    // The earlier set may hold files under names the new one no longer uses; they would otherwise
    // stay beside it.
    for (const std::filesystem::path& path : earlier)
        std::filesystem::remove(path, ignored);
    // The folders are synced before the moves, so that the removals are on disk before new names
    // appear. The set of folders holds each one once, however many files it has.
    for (const std::filesystem::path& folder : folders)
        talvane::common::SyncFolder(folder);
    // The files move in the order they were added, which brings the index in last: once it is
    // there, the files it belongs to are in place. The folder sync is put off to a single pass
    // after the loop.
    for (std::size_t i = 0; i < written.size(); ++i) {
        const int failure =
            talvane::common::MoveIntoPlace(written[i].temporary, files_[i].first, talvane::common::FolderSync::Later);
        if (failure != 0) {
            error = CQVIOException(
                CQVIOException::CauseFromErrno(failure), files_[i].first.string(), failure, "cannot replace the file")
                        .what();
            // Takes away the new files already in place, so that no partial set remains, and then
            // the temporaries whose turn had not come.
            for (std::size_t j = 0; j < i; ++j)
                std::filesystem::remove(files_[j].first, ignored);
            removeTemporaries(i + 1);
            return false;
        }
    }
    for (const std::filesystem::path& folder : folders)
        talvane::common::SyncFolder(folder);
    return true;
}

} // namespace zefsim::engine
