/*
 * Keeps a building's energy use as hourly watts over one year, by fuel and end use, with on-site
 * generation and the bought district utilities in series of their own. Callers fill the series
 * first through the adding methods, and scaling multiplies only what has been recorded by then.
 * Purchases and exports are not stored but worked out from use and generation when asked for. The
 * summaries reduce the hours to monthly and annual totals and peaks in report units, which the
 * report tables are written from, while the hourly file takes its values straight from the stored
 * series.
 */
#include "EnergyMeters.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <tuple>

#include "Loads.h"
#include "LoadsReports.h"
#include "PhysicalConstants.h"
#include "ResultFileWriter.h"
#include "RunCalendar.h"
#include "Weather.h"
#include "common/Calendar.h"

namespace zefsim::engine {
namespace {

using constants::kBtuPerWh;
using talvane::common::calendar::kMonthDays;

// Report units per watt (and per watt-hour): kW / kWh, Btu/h / Btu.
double unitsPerWatt(Fuel fuel) { return fuel == Fuel::electricity ? 1e-3 : kBtuPerWh; }

// Sums and peaks are kept in double and narrowed to float only here, as the report words are made.
std::vector<Word> floats(std::span<const double> values)
{
    std::vector<Word> words;
    for (double v : values)
        words.push_back(floatWord(static_cast<float>(v)));
    return words;
}

void writeFuel(ReportFileWriter& w, int report, const char* title, const FuelSummary& s)
{
    const int instance = w.beginReport(report, title);
    // The end uses start at index 5, after the five totals, so the 17 words have room for at most
    // 12 of them; a larger kEndUses needs a longer table.
    std::vector<double> t1(17, 0.0);
    t1[0] = s.annualTotal;
    t1[1] = s.peakTotal;
    t1[2] = s.generated;
    t1[3] = s.purchased;
    t1[4] = s.exported;
    std::copy(s.annual.begin(), s.annual.end(), t1.begin() + 5);
    std::vector<double> t2(s.annual.begin(), s.annual.end()), t3(s.peak.begin(), s.peak.end());
    t2.push_back(s.annualTotal);
    t3.push_back(s.peakTotal);
    const std::vector<double> t4(s.atPeak.begin(), s.atPeak.end());
    const std::vector<std::vector<double>> single = {t1, t2, t3, t4};
    // The position in `single` gives the table number, so reordering that list renumbers tables 1
    // to 4.
    for (std::size_t t = 0; t < single.size(); ++t) {
        w.restartRecord(instance);
        w.dataRecord(instance, static_cast<int32_t>(t + 1), floats(single[t]));
    }
    w.restartRecord(instance);
    for (int m = 0; m < 12; ++m) {
        std::vector<double> row(s.monthly[m].begin(), s.monthly[m].end());
        row.push_back(s.monthlyTotal[m]);
        w.dataRecord(instance, 5, floats(row));
    }
    w.restartRecord(instance);
    // Table 6 has no total column: the end uses may peak in different hours, so their monthly
    // peaks do not add up to a peak of the whole.
    for (int m = 0; m < 12; ++m)
        w.dataRecord(instance, 6, floats(s.monthlyPeak[m]));
    w.endRecord(instance);
}

// The year of one fuel's end uses, each hour's W times `k` (report units).
FuelSummary summarize(const std::array<std::vector<double>, kEndUses>& series, double k)
{
    FuelSummary s;
    // Runs on through the year and is not reset by the month: the first hour of February is h = 31
    // * 24 = 744.
    int h = 0;
    for (int m = 0; m < 12; ++m) {
        for (int hour = 0; hour < kMonthDays[m] * 24; ++hour, ++h) {
            double total = 0;
            for (int e = 0; e < kEndUses; ++e) {
                const double v = series[e][h] * k;
                total += v;
                s.monthly[m][e] += v;
                s.monthlyPeak[m][e] = std::max(s.monthlyPeak[m][e], v);
                s.peak[e] = std::max(s.peak[e], v);
            }
            s.monthlyTotal[m] += total;
            // The strict comparison keeps the earliest of equal peak hours, and a year with no use
            // never sets peakHour, which the check before atPeak relies on.
            if (total > s.peakTotal) {
                s.peakTotal = total;
                s.peakHour = h;
            }
        }
        for (int e = 0; e < kEndUses; ++e)
            s.annual[e] += s.monthly[m][e];
        s.annualTotal += s.monthlyTotal[m];
    }
    // The end uses in the hour of the total peak, unlike `peak`, which takes each one's own
    // highest hour. With uses of 10 and 0 in one hour and 0 and 8 in another, `peak` holds 10 and
    // 8, while peakTotal is 10 and atPeak holds 10 and 0.
    if (s.peakHour >= 0)
        for (int e = 0; e < kEndUses; ++e)
            s.atPeak[e] = series[e][s.peakHour] * k;
    return s;
}

} // namespace

EnergyMeters::EnergyMeters()
{
    // Every series gets its full length here, so readers can index any hour without a check and an
    // added series may be shorter than the year.
    for (auto& fuel : hourly_)
        for (auto& use : fuel)
            use.assign(kHoursPerYear, 0.0);
    generated_.assign(kHoursPerYear, 0.0);
    for (auto& series : district_)
        series.assign(kHoursPerYear, 0.0);
}

void EnergyMeters::addDistrict(DistrictUtility utility, std::span<const double> watts)
{
    if (watts.size() > static_cast<std::size_t>(kHoursPerYear))
        throw std::invalid_argument("meter: a series of more than a year's hours");
    auto& series = district_[static_cast<int>(utility)];
    for (std::size_t h = 0; h < watts.size(); ++h) {
        // The negated comparison also rejects NaN, which `watts[h] < 0` would let through;
        // isfinite then rejects infinity.
        if (!(watts[h] >= 0) || !std::isfinite(watts[h]))
            throw std::invalid_argument("meter: a negative or unknown energy rate at hour " + std::to_string(h + 1));
        series[h] += watts[h];
    }
}

const std::vector<double>& EnergyMeters::district(DistrictUtility utility) const
{
    return district_[static_cast<int>(utility)];
}

// A district utility has no split by end use, so its whole series goes into the slot of `use` and
// the others stay zero. That lets it share the summary and table layout of the fuels.
FuelSummary EnergyMeters::districtSummary(DistrictUtility utility, EndUse use) const
{
    std::array<std::vector<double>, kEndUses> series;
    for (auto& v : series)
        v.assign(kHoursPerYear, 0.0);
    series[static_cast<int>(use)] = district_[static_cast<int>(utility)];
    series[static_cast<int>(use)].resize(kHoursPerYear, 0.0);
    return summarize(series, kBtuPerWh);
}

const char* fuelName(Fuel fuel)
{
    // Indexed by the enum's value, so the names must stay in the order of Fuel.
    static const char* const kNames[kFuels] = {
        "ELECTRICITY", "NATURAL-GAS", "LPG", "FUEL-OIL", "DIESEL-OIL", "COAL", "METHANOL"};
    const int f = static_cast<int>(fuel);
    return f >= 0 && f < kFuels ? kNames[f] : "?";
}

// Repeated calls for the same fuel and end use accumulate; a series shorter than the year adds to
// its first hours only.
void EnergyMeters::add(Fuel fuel, EndUse use, std::span<const double> watts)
{
    if (watts.size() > static_cast<std::size_t>(kHoursPerYear))
        throw std::invalid_argument("meter: a series of more than a year's hours");
    auto& series = hourly_[static_cast<int>(fuel)][static_cast<int>(use)];
    for (std::size_t h = 0; h < watts.size(); ++h) {
        if (watts[h] < 0)
            throw std::invalid_argument("meter: a negative energy rate at hour " + std::to_string(h + 1));
        series[h] += watts[h];
    }
}

const std::vector<double>& EnergyMeters::hourly(Fuel fuel, EndUse use) const
{
    return hourly_[static_cast<int>(fuel)][static_cast<int>(use)];
}

void EnergyMeters::scale(Fuel fuel, double factor)
{
    if (!(factor >= 0) || !std::isfinite(factor))
        throw std::invalid_argument("meter: a multiplier below 0");
    for (auto& series : hourly_[static_cast<int>(fuel)])
        for (double& w : series)
            w *= factor;
    // Generation is scaled with the use so that the net scales too: use 10, generation 4 and
    // factor 3 give 30 - 12 = 18, three times the 6 bought before.
    if (fuel == Fuel::electricity)
        for (double& w : generated_)
            w *= factor;
}

// Generation is held apart from the end uses, so hourly() and the end-use totals still show the
// full use.
void EnergyMeters::credit(std::span<const double> watts)
{
    if (watts.size() > static_cast<std::size_t>(kHoursPerYear))
        throw std::invalid_argument("meter: a generation series of more than a year's hours");
    for (std::size_t h = 0; h < watts.size(); ++h) {
        if (!(watts[h] >= 0) || !std::isfinite(watts[h]))
            throw std::invalid_argument("meter: a negative or unknown generation at hour " + std::to_string(h + 1));
        generated_[h] += watts[h];
    }
}

std::vector<double> EnergyMeters::electricUse() const
{
    std::vector<double> use(kHoursPerYear, 0.0);
    for (const auto& series : hourly_[static_cast<int>(Fuel::electricity)])
        for (std::size_t h = 0; h < use.size(); ++h)
            use[h] += series[h];
    return use;
}

// Netted hour by hour, with no surplus carried over: use 5 and generation 8 buy 0 and export 3,
// and a next hour with use 5 and generation 2 still buys 3. In any hour at least one of
// purchased() and exported() is zero.
std::vector<double> EnergyMeters::purchased() const
{
    std::vector<double> bought = electricUse();
    for (std::size_t h = 0; h < bought.size(); ++h)
        bought[h] = std::max(0.0, bought[h] - generated_[h]);
    return bought;
}

std::vector<double> EnergyMeters::exported() const
{
    std::vector<double> left = electricUse();
    for (std::size_t h = 0; h < left.size(); ++h)
        left[h] = std::max(0.0, generated_[h] - left[h]);
    return left;
}

FuelSummary EnergyMeters::summary(Fuel fuel) const
{
    const double k = unitsPerWatt(fuel);
    FuelSummary s = summarize(hourly_[static_cast<int>(fuel)], k);
    if (fuel == Fuel::electricity) {
        const std::vector<double> bought = purchased(), left = exported();
        for (int hr = 0; hr < kHoursPerYear; ++hr) {
            s.generated += generated_[hr] * k;
            s.purchased += bought[hr] * k;
            s.exported += left[hr] * k;
            // The peak of what is bought, which can fall in another hour than peakTotal, the peak
            // of the use before generation.
            s.purchasedPeak = std::max(s.purchasedPeak, bought[hr] * k);
        }
    }
    return s;
}

void addEnergyReports(ReportFileWriter& w, const EnergyMeters& meters)
{
    writeFuel(w, kElectricEnergyReport, "BUILDING ENERGY - ELECTRICITY", meters.summary(Fuel::electricity));
    writeFuel(w, kGasEnergyReport, "BUILDING ENERGY - NATURAL GAS", meters.summary(Fuel::naturalGas));
    // The other fuels and the bought utilities, each when the run has some:
    // a run without them writes the file it always wrote.
    const auto used = [](const FuelSummary& s) { return s.annualTotal > 0; };
    for (const auto& [u, report, title, use] :
        {std::tuple{DistrictUtility::steam, kSteamEnergyReport, "BUILDING ENERGY - STEAM", EndUse::spaceHeating},
            std::tuple{DistrictUtility::chilledWater, kChilledWaterEnergyReport, "BUILDING ENERGY - CHILLED WATER",
                EndUse::spaceCooling}})
        if (const FuelSummary s = meters.districtSummary(u, use); used(s))
            writeFuel(w, report, title, s);
    // Report numbers follow the enum from LPG, which takes kOtherFuelEnergyReport itself, the next
    // fuel one more; reordering Fuel would change which report a fuel is written to.
    for (int f = static_cast<int>(Fuel::lpg); f < kFuels; ++f)
        if (const FuelSummary s = meters.summary(Fuel(f)); used(s))
            writeFuel(w, kOtherFuelEnergyReport + f - static_cast<int>(Fuel::lpg),
                (std::string("BUILDING ENERGY - ") + fuelName(Fuel(f))).c_str(), s);
}

std::vector<uint8_t> metersHourlyFile(const EnergyMeters& meters, int year)
{
    HourlyFileWriter w(year);
    std::vector<int32_t> codes;
    for (int e = 1; e <= kEndUses; ++e)
        codes.push_back(e);
    codes.push_back(kWholeBuildingCode);
    w.addBlock({{"EM1", kElectricMeterKey, codes}, {"FM1", kFuelMeterKey, codes}});
    w.reserveHours(kHoursPerYear);
    // One value per code for each of the two meters, in the order of the block above: all of EM1,
    // then all of FM1. The loop over kMeteredFileFuels must therefore not go past two fuels.
    std::vector<float> values(2 * codes.size());
    int h = 0;
    for (int month = 0; month < 12; ++month)
        for (int day = 1; day <= kMonthDays[month]; ++day)
            for (int hour = 1; hour <= 24; ++hour, ++h) {
                for (int f = 0; f < kMeteredFileFuels; ++f) {
                    const double k = unitsPerWatt(static_cast<Fuel>(f));
                    double total = 0;
                    for (int e = 0; e < kEndUses; ++e) {
                        const double v = meters.hourly(static_cast<Fuel>(f), static_cast<EndUse>(e))[h] * k;
                        values[f * codes.size() + e] = static_cast<float>(v);
                        total += v;
                    }
                    // The whole-building value comes last in its meter's run, matching the code
                    // appended after the end uses. For electricity it is the use before generation
                    // is taken off.
                    values[f * codes.size() + kEndUses] = static_cast<float>(total);
                }
                // h / 24 is the day of the year from 0, so h = 744 gives day 31, the first of
                // February.
                w.addHour(year, month + 1, day, hour, values, weekdayOfDay(year, h / 24) + 1);
            }
    return w.bytes();
}

std::vector<uint8_t> energyReportFile(const EnergyMeters& meters)
{
    ReportFileWriter w(kEngineVersion);
    addEnergyReports(w, meters);
    return w.bytes();
}

} // namespace zefsim::engine
