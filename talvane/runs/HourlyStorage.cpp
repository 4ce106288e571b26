/*
 * Turns a run's hourly results into a CSV file and a zipped Ky-Vis text. StoreHourlyResults drives
 * the work: it fetches values through the HourlyResultSource, derives day types, schedule
 * fractions and daylight saving days from the model data, splits miscellaneous use into office,
 * cooking and the rest, and writes the files last. Hours are indexed as day * 24 + hour over a
 * year with a 28-day February, so February 29 has no slot. The counts of the last export sit in
 * one static object shared by the reset, the getter and the export.
 */
#include "talvane/runs/HourlyStorage.h"

#include "common/AtomicFile.h"
#include "tallex/Tallex.h"

#include <zip.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

namespace talvane::runs {
namespace {

namespace fs = std::filesystem;

constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kHours = 8760;
constexpr int kEM1 = 0, kFM1 = 1;

struct ExportEndUse
{
    const char* name;
    int codes[2]; // 0: none; both 0: derived from the spaces' equipment
};
// The row order is the order of the CSV blocks and of the sites within each fuel. Where a row has
// two codes, their hourly values are added.
constexpr ExportEndUse kEndUses[kExportEndUses] = {
    {"Cool", {5, 6}},
    {"Heat", {4, 10}},
    {"Misc", {0, 0}},
    {"OffEq", {0, 0}},
    {"InsLt", {1, 2}},
    {"Ext", {12, 0}},
    {"Refg", {9, 0}},
    {"Cook", {0, 0}},
    {"HtWtr", {11, 0}},
    {"VtAux", {7, 8}},
    {"Total", {20, 0}},
};
// Positions in kEndUses; they must change together with its rows.
enum Derived { kMisc = 2, kOffEq = 3, kCook = 7 };

// The Ky-Vis settings' properties and the site tags they become, in order.
constexpr std::pair<const char*, const char*> kSiteTags[] = {
    {"KyVisName", "NAME"},
    {"Sector", "SECTOR"},
    {"Description", "DESCRIPTION"},
    {"Segment", "SEGMENT"},
    {"SegmentDetail", "SEGMENT_DETAIL"},
    {"Weather", "WEATHER"},
    {"Region", "REGION"},
    {"WeatherStation", "WEATHER_STATION"},
    {"State", "STATE"},
    {"Country", "COUNTRY"},
    {"FuelMixAvgFctr", "FUEL_MIXTURE_AVERAGE_FACTOR"},
    {"EstabWeight", "ESTABLISHMENT_WEIGHT"},
    {"SqFtWeight", "SQUARE_FOOTAGE_WEIGHT"},
    {"Size", "SIZE"},
    {"HeatSysType", "HEATING_SYSTEM_TYPE"},
    {"HeatingFuel", "HEATING_FUEL"},
    {"CoolSysType", "COOLING_SYSTEM_TYPE"},
    {"CoolingFuel", "COOLING_FUEL"},
    {"NumEmployees", "NUMBER_OF_EMPLOYEES"},
    {"HouseholdSize", "HOUSEHOLD_SIZE"},
    {"IncomeLevel", "INCOME_LEVEL"},
    {"Intensity", "INTENSITY"},
    {"StartDate", "START_DATE"},
    {"EndDate", "END_DATE"},
};

// The attribute lets the compiler check the arguments against the format text.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so the count is limited to the
    // 511 characters that fit, and a longer line is cut there. A negative result gives empty text.
    return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(std::size_t(n), sizeof buffer - 1));
}

// A fuel's year of one end use: the hourly values and the daily totals.
struct FuelYear
{
    std::vector<double> hours = std::vector<double>(kDaysInExportYear * 24, 0.0);
    std::array<double, kDaysInExportYear> days{};
    double annual = 0;
};

// The Ky-Vis text and its counts.
class KyVisText
{
public:
    void line(const std::string& text)
    {
        text_ += text;
        text_ += "\r\n";
        ++lines_;
    }
    void tag(const char* name, const std::string& text) { line(format("<%s>%s</%s>", name, text.c_str(), name)); }
    void value(const char* name, double v, int precision)
    {
        // A precision outside 0 to 6 selects %g with its six significant digits: 1234567 is
        // written as 1.23457e+06. DAY_TOTAL passes -1 to get this form.
        if (precision >= 0 && precision <= 6)
            line(format("<%s>%.*f</%s>", name, precision, v, name));
        else
            line(format("<%s>%g</%s>", name, v, name));
    }
    void site(const char* endUse, const char* fuel, const char* units, const FuelYear& year,
        const std::vector<std::pair<std::string, std::string>>& tags)
    {
        // The separator counts as a record too. A site takes 28 lines for each of 365 days and 8
        // around them, 10228 in all, plus one per tag, and from the second site on this one.
        if (sites_ > 0)
            line(" ");
        line("<SITE>");
        tag("END_USE", endUse);
        tag("FUEL_TYPE", fuel);
        tag("USAGE_UNITS", units);
        value("ANNUAL_USAGE", year.annual, 0);
        for (const auto& [name, text] : tags)
            tag(name.c_str(), text);
        line("<DAYS>");
        for (int d = 0; d < kDaysInExportYear; ++d) {
            line("<DAY>");
            value("NUMBER", d + 1, 0);
            for (int h = 1; h <= 24; ++h)
                line(format("<HOUR_%d_LOAD>%g</HOUR_%d_LOAD>", h, year.hours[std::size_t(d * 24 + h - 1)], h));
            value("DAY_TOTAL", year.days[std::size_t(d)], -1);
            line("</DAY>");
        }
        line("</DAYS>");
        line("</SITE>");
        ++sites_;
    }
    const std::string& text() const { return text_; }
    KyVisCounts counts() const { return {sites_, lines_}; }

private:
    std::string text_;
    int sites_ = 0, lines_ = 0;
};

// The schedule fractions of every day of the year (24 a day).
std::vector<double> yearFractions(const HourlySchedule& schedule, const std::array<int, kDaysInExportYear>& dayTypes)
{
    // Days that no week covers keep the fraction 0, as does the whole year when the schedule has
    // no weeks.
    std::vector<double> out(kDaysInExportYear * 24, 0.0);
    if (schedule.weeks.empty())
        return out;
    int day = 0;
    for (int m = 1; m <= 12; ++m)
        for (int dm = 1; dm <= kMonthLengths[m - 1]; ++dm, ++day) {
            const HourlySchedule::Week* week = nullptr;
            // The first week whose through-date is not before the day wins, so the weeks must be
            // in date order. With through-dates 5/31, 8/31 and 12/31, June 15 fails the first, as
            // 6 is past 5, and takes the second.
            for (const auto& w : schedule.weeks)
                if (m < w.throughMonth || (m == w.throughMonth && dm <= w.throughDay)) {
                    week = &w;
                    break;
                }
            // The day index still advances here, because the loop header steps it.
            if (!week)
                continue;
            const auto& values = week->days[std::size_t(dayTypes[std::size_t(day)])];
            for (int h = 0; h < 24; ++h)
                out[std::size_t(day * 24 + h)] = values[std::size_t(h)];
        }
    return out;
}

std::string csvLine(int year, int month, int day, const char* endUse, const FuelYear& e, const FuelYear& g, int d)
{
    // The column order is date, end use, electric day total, 24 electric hours, gas day total, 24
    // gas hours. The first hour has no comma of its own because the total before it already ends
    // with one.
    std::string line = format("%d,%d,%d,%s, %.3f, ", year, month, day, endUse, e.days[std::size_t(d)]);
    for (int h = 0; h < 24; ++h)
        line += format(h == 0 ? "%.3f" : ",%.3f", e.hours[std::size_t(d * 24 + h)]);
    line += format(", %.3f, ", g.days[std::size_t(d)]);
    for (int h = 0; h < 24; ++h)
        line += format(h == 0 ? "%.3f" : ",%.3f", g.hours[std::size_t(d * 24 + h)]);
    return line + "\r\n";
}

KyVisCounts& lastKyVisCounts()
{
    static KyVisCounts counts;
    return counts;
}

} // namespace

void ResetKyVisCounts() { lastKyVisCounts() = {}; }

void GetKyVisCounts(int* sites, int* records)
{
    if (sites)
        *sites = lastKyVisCounts().sites;
    if (records)
        *records = lastKyVisCounts().records;
}

HourlyResultSource TallexHourlyResults(const std::string& catalogueFolder, const std::string& runBase)
{
    HourlyResultSource source;
    // The folder and run name are captured by value, since the returned functions are called after
    // this one has ended.
    source.annual = [catalogueFolder, runBase](int meter) {
        std::vector<float> values(13, -99999.0f);
        const int n = TLX_GetSingleResult(
            catalogueFolder.c_str(), runBase.c_str(), meter == kEM1 ? 2305005 : 2306005, values.data(), 13, "", "");
        // Any count but 13 empties the vector, which the export takes as no totals and then leaves
        // the fuel tags as the settings gave them.
        values.resize(n == 13 ? 13 : 0);
        return values;
    };
    source.hourly = [catalogueFolder, runBase](const std::vector<std::pair<int, int>>& queries) {
        std::vector<MultHourlyResultsType> records(queries.size());
        for (std::size_t i = 0; i < queries.size(); ++i) {
            MultHourlyResultsType& r = records[i];
            // Clearing the record first leaves the fields not set below at 0.
            std::memset(&r, 0, sizeof r);
            r.ItemKey = queries[i].first == kEM1 ? 2085 : 2086;
            r.VariableCode = queries[i].second;
            std::strcpy(r.Name, queries[i].first == kEM1 ? "EM1" : "FM1");
        }
        const int wanted = kHours * static_cast<int>(queries.size());
        std::vector<float> values(std::size_t(wanted), 0.0f);
        const int n = TLX_GetMultipleHourlyResult(catalogueFolder.c_str(), runBase.c_str(), 4, values.data(), wanted,
            static_cast<int>(queries.size()), records.data(), nullptr, nullptr);
        // An incomplete answer is dropped whole, so callers need only test the size. In a full one
        // each query has a block of 8760 values, in query order.
        if (n != wanted)
            values.clear();
        return values;
    };
    return source;
}

std::array<int, kDaysInExportYear> ExportDayTypes(
    int year, int holidayType, const std::vector<std::pair<int, int>>& listed)
{
    std::array<int, kDaysInExportYear> types{};
    std::array<int, 13> first{}; // day of year (0-based) of each month's first
    int day = 0;
    for (int m = 1; m <= 12; ++m) {
        first[std::size_t(m)] = day;
        // The weekday is asked anew for each month, so a leap year comes right again in March: in
        // 2024 February 28 is a Wednesday and March 1 a Friday, although the two are neighbours in
        // this array.
        const int weekday = TLX_GetDayOfWeek(year, m, 1, 0); // 1 Sunday .. 7 Saturday
        // Turns the Sunday-first number into Monday-first types: Monday 2 gives 0, Saturday 7
        // gives 5 and Sunday 1 gives 6.
        int t = weekday == 1 ? 6 : weekday - 2;
        for (int d = 0; d < kMonthLengths[m - 1]; ++d, ++day, t = (t + 1) % 7)
            types[std::size_t(day)] = t;
    }
    const auto typeOf = [&](int m, int d) { return types[std::size_t(first[std::size_t(m)] + d - 1)]; };
    // Type 7 overwrites the weekday, so a marked day no longer counts as a weekday in later tests.
    const auto mark = [&](int m, int d) { types[std::size_t(first[std::size_t(m)] + d - 1)] = 7; };
    const auto weekday = [&](int m, int d) { return typeOf(m, d) <= 4; };
    // The day of a week day's type within a seven-day range.
    const auto markIn = [&](int m, int from, int wanted) {
        // Seven days in a row hold each weekday once, so at most one day is marked.
        for (int d = from; d < from + 7; ++d)
            if (typeOf(m, d) == wanted) {
                mark(m, d);
                return;
            }
    };
    // A fixed date on a weekday, else the Friday before or the Monday after.
    const auto observed = [&](int m, int d, bool fridayBefore, bool mondayAfter) {
        // A Friday just before the date means it is a Saturday, a Monday just after means it is a
        // Sunday. July 4 was a Sunday in 2021, so July 5 is marked. Neither step leaves the month.
        if (weekday(m, d))
            mark(m, d);
        else if (fridayBefore && d > 1 && typeOf(m, d - 1) == 4)
            mark(m, d - 1);
        else if (mondayAfter && d < kMonthLengths[m - 1] && typeOf(m, d + 1) == 0)
            mark(m, d + 1);
    };
    if (holidayType == 2) {
        observed(1, 1, false, true);
        // Each start day picks the week of the month: Mondays from the 15th are the third, from
        // the 25th of May the last, from the 1st the first and from the 8th the second. Type 3
        // from November 22 is the fourth Thursday.
        markIn(2, 15, 0);
        markIn(5, 25, 0);
        observed(7, 4, true, true);
        markIn(9, 1, 0);
        markIn(10, 8, 0);
        observed(11, 11, true, true);
        markIn(11, 22, 3);
        observed(12, 25, true, true);
        // A Friday December 31 precedes a Saturday January 1, whose observed day falls in this
        // year. That is why January 1 above looks only for the Monday after.
        if (typeOf(12, 31) == 4)
            mark(12, 31);
    } else if (holidayType == 3) {
        for (const auto& [m, d] : listed)
            if (m > 0 && m < 13 && d > 0 && d <= kMonthLengths[m - 1])
                mark(m, d);
    }
    return types;
}

std::pair<int, int> DaylightSavingDays(int year)
{
    // Holiday type 0 keeps every Sunday at type 6; a marked holiday would hide it from the
    // searches below.
    const auto types = ExportDayTypes(year, 0, {});
    // Days count from 1 here: 91 is April 1 and 304 is October 31. The searches find the first
    // Sunday of April and the last Sunday of October.
    int start = 91, end = 304;
    for (int d = 91; d <= 97; ++d)
        if (types[std::size_t(d - 1)] == 6) {
            start = d;
            break;
        }
    for (int d = 304; d >= 298; --d)
        if (types[std::size_t(d - 1)] == 6) {
            end = d;
            break;
        }
    return {start, end};
}

std::optional<std::string> ZipSingleFile(const std::string& file, const std::string& archive)
{
    // The archive is built under a temporary name and renamed at the end, so an existing archive
    // is not replaced by a half-written one. The result is empty on success and the reason
    // otherwise.
    const std::string temporary = archive + ".part";
    std::error_code ignored;
    fs::remove(temporary, ignored);
    int error = 0;
    zip_t* zip = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) {
        // There is no archive handle to ask for the message yet, so it is made from the bare error
        // code.
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        std::string why = zip_error_strerror(&e);
        zip_error_fini(&e);
        return why;
    }
    // The reason arrives as a string of its own, because zip_discard frees the handle that owns
    // libzip's text.
    const auto fail = [&](std::string why) {
        zip_discard(zip);
        fs::remove(temporary, ignored);
        return std::optional<std::string>(std::move(why));
    };
    zip_source_t* source = zip_source_file(zip, file.c_str(), 0, -1);
    if (!source)
        return fail(zip_strerror(zip));
    const zip_int64_t index = zip_file_add(zip, fs::path(file).filename().c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A successful add hands the source over to the archive; only after a failed one is it
        // still ours to free.
        zip_source_free(source);
        return fail(zip_strerror(zip));
    }
    if (zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0)
        return fail(zip_strerror(zip));
    // libzip reads the input and writes the archive at this point, so the input file must exist
    // until then. A failed close leaves the handle open, and fail() still has to discard it.
    if (zip_close(zip) != 0) {
        std::string why = zip_strerror(zip);
        return fail(why);
    }
    fs::rename(temporary, archive, ignored);
    if (ignored) {
        fs::remove(temporary, ignored);
        return std::string("the archive cannot be put in place: ") + ignored.message();
    }
    return std::nullopt;
}

std::span<const std::pair<const char*, const char*>> KyVisSiteTags() { return kSiteTags; }

KyVisCounts StoreHourlyResults(int flags, const std::string& runBase, const HourlyModelData& model,
    const HourlyResultSource& results, const std::function<void(const std::string&)>& report)
{
    const bool csv = (flags & kHourlyEnergyShapeCsv) != 0;
    const bool kyVis = (flags & kHourlyKyVis) != 0;
    // Leaving before the reset keeps the counts of the last export when neither output is asked
    // for.
    if (!csv && !kyVis)
        return {};
    ResetKyVisCounts();

    // The site tags, with the fuels of cooling and heating from the totals.
    std::map<std::string, std::string> properties;
    for (const auto& [property, text] : model.siteTags)
        properties[property] = text;
    if (kyVis) {
        const std::vector<float> em = results.annual(kEM1), fm = results.annual(kFM1);
        if (em.size() == 13 && fm.size() == 13) {
            // An index is the end-use code less 1: 4 stands for Cool's code 5, 3 and 9 for Heat's
            // codes 4 and 10. Heating with 500 on the electric meter and 20 on the gas meter gives
            // 10. The results replace the settings' own fuel entries.
            const auto fuel = [](bool electric, bool gas) { return electric && gas ? 10 : electric ? 1 : gas ? 2 : 0; };
            properties["CoolingFuel"] = std::to_string(fuel(em[4] > 0, fm[4] > 0));
            properties["HeatingFuel"] = std::to_string(fuel(em[3] > 0 || em[9] > 0, fm[3] > 0 || fm[9] > 0));
        }
    }
    std::vector<std::pair<std::string, std::string>> tags;
    // The tags follow the order of kSiteTags, not that of the settings, and empty texts get no
    // tag.
    for (const auto& [property, tag] : kSiteTags)
        if (auto it = properties.find(property); it != properties.end() && !it->second.empty())
            tags.emplace_back(tag, it->second);

    const int year = model.runYear;
    // This and the next two early exits come after the reset and before any file is written, so
    // the counts stay 0.
    if (year < 1900 || year > 2050) {
        report("StoreHourlyResults() Error:  Unable to retrieve Run Year.");
        return {};
    }
    // The electric block comes first and the gas block starts at 8760. All three derived end uses
    // depend on these values or share the model data, so nothing is exported without them.
    const std::vector<float> misc = results.hourly({{kEM1, 3}, {kFM1, 3}});
    if (misc.size() < std::size_t(2 * kHours)) {
        report("Error retrieving Misc Hourly data.");
        return {};
    }
    if (!model.failure.empty()) {
        report("The hourly results were not stored: " + model.failure);
        return {};
    }
    const auto dayTypes = ExportDayTypes(year, model.holidayType, model.listedHolidays);
    const std::vector<double> office = yearFractions(model.officeSchedule, dayTypes);
    const std::vector<double> cooking = yearFractions(model.cookingSchedule, dayTypes);
    const auto [dstStart, dstEnd] = DaylightSavingDays(year);

    const std::string csvName = runBase + ".csv";
    const std::string kyVisName = runBase + " - Ky-Vis.txt";
    std::string csvText;
    KyVisText kv;
    kv.line("<SIM_EXPORT>");
    std::vector<std::pair<int, FuelYear>> gasSites;

    for (int u = 0; u < kExportEndUses; ++u) {
        const ExportEndUse& use = kEndUses[u];
        const bool derived = use.codes[0] == 0;
        std::vector<float> values;
        if (!derived) {
            std::vector<std::pair<int, int>> queries = {{kEM1, use.codes[0]}, {kFM1, use.codes[0]}};
            if (use.codes[1] != 0) {
                queries.emplace_back(kEM1, use.codes[1]);
                queries.emplace_back(kFM1, use.codes[1]);
            }
            values = results.hourly(queries);
            if (values.size() < queries.size() * kHours) {
                report(format("Error retrieving hourly %s results.", use.name));
                // Only this end use is left out; the others are still exported.
                continue;
            }
        }
        const bool two = !derived && use.codes[1] != 0;
        FuelYear elec, gas;
        for (int d = 0; d < kDaysInExportYear; ++d) {
            // The end day itself is back on standard time.
            const bool dst = d + 1 >= dstStart && d + 1 < dstEnd;
            for (int h = 1; h <= 24; ++h) {
                const std::size_t i = std::size_t(d * 24 + h - 1);
                // In daylight saving time the schedule is read one hour ahead of the results: hour
                // 10 takes index 10 instead of 9, and hour 24 wraps to index 0 of the same day.
                const std::size_t f = std::size_t(d * 24 + (dst ? h % 24 : h - 1));
                double e = 0, g = 0;
                if (!derived) {
                    // The blocks lie in query order: electric and gas of the first code, then
                    // electric and gas of the second. The 0.001 brings gas to the MBTU named in
                    // its sites.
                    e = values[i] + (two ? values[2 * kHours + i] : 0.0);
                    g = (values[kHours + i] + (two ? values[3 * kHours + i] : 0.0)) * 0.001;
                } else if (u == kOffEq) {
                    e = model.officeElectric * office[f];
                } else if (u == kCook) {
                    e = model.cookingElectric * cooking[f];
                    g = model.cookingGas * cooking[f];
                } else {
                    // The rest of the metered use: 50 less office 18 * 0.9 and cooking 5 * 0.5
                    // leaves 31.3. Where the scheduled loads exceed the meter the rest is held at
                    // 0, and the three parts then add up to more than was metered.
                    e = std::max(0.0, misc[i] - model.officeElectric * office[f] - model.cookingElectric * cooking[f]);
                    g = std::max(0.0, misc[kHours + i] * 0.001 - model.cookingGas * cooking[f]);
                }
                elec.hours[i] = e;
                gas.hours[i] = g;
                elec.days[std::size_t(d)] += e;
                gas.days[std::size_t(d)] += g;
            }
            elec.annual += elec.days[std::size_t(d)];
            gas.annual += gas.days[std::size_t(d)];
        }
        if (csv) {
            int d = 0;
            for (int m = 1; m <= 12; ++m)
                for (int dm = 1; dm <= kMonthLengths[m - 1]; ++dm, ++d)
                    csvText += csvLine(year, m, dm, use.name, elec, gas, d);
        }
        if (kyVis) {
            if (elec.annual > 0)
                kv.site(use.name, "Electricity", "kWh", elec, tags);
            // Gas sites wait until the loop ends, so that all electric sites come first in the
            // text. The move must stay after the CSV lines, which still read gas. A fuel without
            // use gets no site.
            if (gas.annual > 0)
                gasSites.emplace_back(u, std::move(gas));
        }
    }
    KyVisCounts counts;
    if (kyVis) {
        for (const auto& [u, gas] : gasSites)
            kv.site(kEndUses[u].name, "Natural Gas", "MBTU", gas, tags);
        kv.line("</SIM_EXPORT>");
        // Taken after the closing line, so the records include both outer tags.
        counts = kv.counts();
    }

    bool kyVisWritten = false;
    // Each file has its own try block, so a CSV that cannot be written does not stop the Ky-Vis
    // export.
    try {
        if (csv)
            talvane::common::WriteFileAtomically(csvName, csvText);
    } catch (const std::exception& e) {
        report(std::string("Unable to open output CSV file.\n") + e.what());
    }
    try {
        if (kyVis) {
            talvane::common::WriteFileAtomically(kyVisName, kv.text());
            kyVisWritten = true;
        }
    } catch (const std::exception& e) {
        report(std::string("Unable to open output Ky-Vis export file.\n") + e.what());
        // Without a written text nothing was exported, so the counts go back to 0.
        counts = {};
    }
    if (kyVisWritten) {
        const std::string zipName = kyVisName.substr(0, kyVisName.size() - 3) + "zip";
        std::error_code ec;
        // A false result without an error means the file was already gone, which is not reported.
        // Packing goes on even if the old archive could not be deleted.
        if (fs::exists(zipName) && !fs::remove(zipName, ec) && ec)
            report("Error deleting Ky-Vis output (.zip) file:\n   " + zipName + "\n" + ec.message());
        // The text is deleted only after it was packed. If packing fails, the text stays as the
        // export and the counts stand.
        if (auto why = ZipSingleFile(kyVisName, zipName)) {
            report("The Ky-Vis export could not be packed into " + zipName + ": " + *why + "\nThe text remains:\n   " +
                kyVisName);
        } else if (!fs::remove(kyVisName, ec)) {
            report("Error deleting Ky-Vis output (.txt) file:\n   " + kyVisName + "\n" + ec.message());
        }
    }
    lastKyVisCounts() = counts;
    return counts;
}

} // namespace talvane::runs
