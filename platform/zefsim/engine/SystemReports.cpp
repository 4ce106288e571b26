/*
 * Gathers a year's results of the air-side systems into fixed summary records and writes them to
 * the report file, and lists the same systems as key objects. addSystemReports works in three
 * passes: it builds a Summary for each single-zone, VAV and zonal system in that order, fills in
 * the sizing by system name, and then writes a report instance for each. The values arrays are
 * positional, so their order is the record's word order. Powers and capacities are held in watts
 * in the model and become kW here.
 */
#include "SystemReports.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <stdexcept>

#include "Psychrometrics.h"
#include "ResultFileWriter.h"
#include "common/Calendar.h"

namespace zefsim::engine {
namespace {

// The words of the summary record, 1-based (SystemReports.h says what each
// holds): words 1-11 from the system's own table, the supply fan's from 12
// on, the sizing from 19 on.
namespace summaryword {
inline constexpr int kSystemValues = 11; // words 1-11
inline constexpr int kSupplyFlow = 12;
inline constexpr int kFanEnergy = 13;
inline constexpr int kFanPower = 14;
inline constexpr int kFanTemperatureRise = 15;
inline constexpr int kFanStaticPressure = 16;
inline constexpr int kFanEfficiency = 17;
inline constexpr int kFanMotorEfficiency = 18;
inline constexpr int kSizing = 19; // words 19-26
inline constexpr int kSizingValues = 8;
inline constexpr int kWords = 26;
static_assert(kSizing + kSizingValues - 1 == kWords);
} // namespace summaryword

// Words start at zero and are written whether filled or not, which is how a system without sizing
// gets zeros in its sizing words.
struct Summary
{
    std::string name;
    double words[summaryword::kWords] = {};
    // Takes the 1-based word number of the record, so word 1 is words[0]; n must lie in 1 to
    // kWords.
    double& word(int n) { return words[n - 1]; }
    std::array<std::array<double, 3>, 12> humidity{}; // a month: mean humidity ratio, mean and highest RH %
};

inline constexpr int kMonthlyHumidityTable = 3;

// The zone air's humidity month by month over the hours its relative humidity is known (above 0).
std::array<std::array<double, 3>, 12> monthlyHumidity(const std::vector<double>& w, const std::vector<double>& rh)
{
    std::array<std::array<double, 3>, 12> out{};
    // The hour index runs on from month to month: January covers hours 0 to 743 and February
    // starts at 744. Hours that are skipped still advance it, so later months stay in place.
    std::size_t h = 0;
    for (std::size_t m = 0; m < 12; ++m) {
        const std::size_t end = h + std::size_t(talvane::common::calendar::kMonthDays[m]) * 24;
        std::size_t counted = 0;
        for (; h < end; ++h)
            if (h < rh.size() && h < w.size() && rh[h] > 0) {
                out[m][0] += w[h];
                out[m][1] += 100.0 * rh[h];
                out[m][2] = std::max(out[m][2], 100.0 * rh[h]);
                ++counted;
            }
        // A month without a counted hour keeps its zeros and avoids a division by zero. The
        // highest value is not a sum and is left undivided.
        if (counted > 0) {
            out[m][0] /= double(counted);
            out[m][1] /= double(counted);
        }
    }
    return out;
}

// Each entry is the mean power of one hour, so the sum is in Wh: two hours at 1500 W give 3 kWh.
double kwh(const std::vector<double>& watts) { return std::accumulate(watts.begin(), watts.end(), 0.0) / 1e3; }

// Fills the supply fan's words from its design data alone. The annual fan energy comes from the
// results, so the caller sets that word.
void fanWords(Summary& s, const Fan& fan)
{
    const double power = fan.designFlow > 0 && fan.pressureRise > 0 ? fan.designPower() : 0.0;
    // Heat capacity of a cubic metre of dry air at 20 C, which turns fan power into a temperature
    // rise: at 1200 J/m3K, 600 W in 0.5 m3/s warms the air by 1 K. A motor outside the air stream
    // is reported with no rise.
    const double rhoCp = psychro::kCpAir / psychro::specificVolume(20.0, 0.0);
    namespace W = summaryword;
    s.word(W::kSupplyFlow) = fan.designFlow;
    s.word(W::kFanPower) = power / 1e3;
    s.word(W::kFanTemperatureRise) =
        fan.designFlow > 0 && fan.motorInAirStream ? power / (rhoCp * fan.designFlow) : 0.0;
    s.word(W::kFanStaticPressure) = fan.pressureRise;
    s.word(W::kFanEfficiency) = fan.efficiency;
    s.word(W::kFanMotorEfficiency) = fan.motorEfficiency;
}

// Electric resistance gives one unit of heat for each unit of electricity; other sources report 0.
double heatingEir(const HeatingCoil& c) { return c.source == HeatingSource::electric ? 1.0 : 0.0; }

// The systems whose zones are heated by their boxes' reheat at a constant air.
bool reheatHeats(int type)
{
    return type == static_cast<int>(SystemType::SZRH) || type == static_cast<int>(SystemType::SZCI) ||
        type == static_cast<int>(SystemType::RHFS);
}

} // namespace

void addSystemReports(ReportFileWriter& w, const HvacModel& model, const HvacRunResults& results)
{
    // Results are paired with systems by index, so the counts must agree. The check comes before
    // anything is written, so a mismatch leaves the report file untouched.
    if (results.singleZone.size() != model.singleZone.size() || results.vav.size() != model.vav.size() ||
        results.zonal.size() != model.zonal.size())
        throw std::invalid_argument("system summary: the results are not those of the model");
    namespace W = summaryword;
    std::vector<Summary> summaries;
    for (std::size_t i = 0; i < model.singleZone.size(); ++i) {
        const HvacSystem& s = model.singleZone[i];
        const SystemResults& r = results.singleZone[i];
        // The reference holds only until the next emplace_back, which may move the summaries; it
        // is not kept past this pass of the loop.
        Summary& out = summaries.emplace_back();
        out.name = s.name;
        fanWords(out, s.supplyFan);
        // Words 1 to 11 in order. The assertion below catches a missing or extra value but not two
        // that are exchanged. Heating capacity is negated, and a heat pump's input ratio is the
        // inverse of its COP: a COP of 4 gives 0.25.
        const double values[] = {static_cast<double>(s.type), 1.0, s.floorArea, static_cast<double>(r.unmetHours),
            s.outsideAirFraction, s.coolingCoil.ratedCapacity / 1e3, kwh(r.coolingCoilTotal),
            -(s.heatPumpHeating ? s.heatPump.ratedCapacity : s.heatingCoil.capacity) / 1e3, s.coolingCoil.ratedEir,
            s.heatPumpHeating ? 1.0 / s.heatPump.ratedCop : heatingEir(s.heatingCoil),
            s.heatPumpHeating ? s.heatPump.supplementaryCapacity / 1e3 : 0.0};
        static_assert(std::size(values) == W::kSystemValues);
        std::copy(std::begin(values), std::end(values), out.words);
        out.word(W::kFanEnergy) = kwh(r.fanPower);
        out.humidity = monthlyHumidity(r.returnHumidityRatio, r.returnRelativeHumidity);
    }
    for (std::size_t i = 0; i < model.vav.size(); ++i) {
        const VavSystem& s = model.vav[i];
        const VavResults& r = results.vav[i];
        Summary& out = summaries.emplace_back();
        out.name = s.name;
        fanWords(out, s.supplyFan);
        // Packaged systems take their cooling capacity and input ratio from the DX coil; the
        // others take the chilled-water capacity and report a ratio of 0.
        const bool packaged = s.type == static_cast<int>(SystemType::PVAVS) ||
            s.type == static_cast<int>(SystemType::PMZS) || s.changeover;
        double heating = s.heatPumpHeating ? s.heatPump.ratedCapacity : s.preheat.capacity;
        if (reheatHeats(s.type)) {
            // The constant-volume reheat systems heat their zones by the
            // boxes' reheat; the central coil adds its own when it has one
            // (a central coil sized to nothing holds 1 W).
            if (!s.heatPumpHeating && heating <= 1.0)
                heating = 0;
            // With a central coil of 1 W and boxes of 3000 and 2000 W, the total is 5000 W,
            // reported as -5 kW.
            for (const VavZone& z : s.zones)
                heating += z.reheat.capacity;
        }
        // The outside-air ratio is capped at 1 and is 0 without a supply flow: 0.5 of 2 m3/s gives
        // 0.25.
        const double values[] = {static_cast<double>(s.type), static_cast<double>(s.zones.size()), s.floorArea,
            static_cast<double>(r.unmetHours),
            s.supplyFan.designFlow > 0 ? std::min(1.0, s.minOutsideAirFlow / s.supplyFan.designFlow) : 0.0,
            (packaged ? s.dxCoil.ratedCapacity : s.chilledWaterCapacity) / 1e3, kwh(r.coolingCoilTotal), -heating / 1e3,
            packaged ? s.dxCoil.ratedEir : 0.0, s.heatPumpHeating ? 1.0 / s.heatPump.ratedCop : heatingEir(s.preheat),
            s.heatPumpHeating ? s.heatPump.supplementaryCapacity / 1e3 : 0.0};
        static_assert(std::size(values) == W::kSystemValues);
        std::copy(std::begin(values), std::end(values), out.words);
        out.word(W::kFanEnergy) = kwh(r.fanPower);
        out.humidity = monthlyHumidity(r.returnHumidityRatio, r.returnRelativeHumidity);
    }
    for (std::size_t i = 0; i < model.zonal.size(); ++i) {
        const ZonalSystem& s = model.zonal[i];
        const SystemResults& r = results.zonal[i];
        Summary& out = summaries.emplace_back();
        out.name = s.name;
        // The units' capacities and flows added up; their fans, ratios and
        // efficiencies are the first unit's (the units are sized alike).
        const HvacSystem& first = s.units.front();
        // This sets flow and power for the first unit only; both words are overwritten with the
        // totals further down, so this call must come before them.
        fanWords(out, first.supplyFan);
        double cooling = 0, heating = 0, supplementary = 0, flow = 0, fanPower = 0;
        for (const HvacSystem& u : s.units) {
            // The first that applies counts as the unit's cooling: chilled water, then the
            // evaporative design cooling, then the DX coil's rating.
            cooling += u.chilledWaterCapacity > 0      ? u.chilledWaterCapacity
                : s.type == int(SystemType::EVAP_COOL) ? u.evaporativeDesignCooling
                                                       : u.coolingCoil.ratedCapacity;
            heating += u.heatPumpHeating ? u.heatPump.ratedCapacity : u.heatingCoil.capacity;
            supplementary += u.heatPumpHeating ? u.heatPump.supplementaryCapacity : 0.0;
            flow += u.supplyFan.designFlow;
            // The same guard as in fanWords, taken unit by unit, so a unit without flow or
            // pressure rise adds nothing.
            fanPower += u.supplyFan.designFlow > 0 && u.supplyFan.pressureRise > 0 ? u.supplyFan.designPower() : 0.0;
        }
        const double values[] = {static_cast<double>(s.type), static_cast<double>(s.units.size()), s.floorArea,
            static_cast<double>(r.unmetHours), first.outsideAirFraction, cooling / 1e3, kwh(r.coolingCoilTotal),
            -heating / 1e3, first.chilledWaterCapacity > 0 ? 0.0 : first.coolingCoil.ratedEir,
            first.heatPumpHeating ? 1.0 / first.heatPump.ratedCop : heatingEir(first.heatingCoil), supplementary / 1e3};
        static_assert(std::size(values) == W::kSystemValues);
        std::copy(std::begin(values), std::end(values), out.words);
        out.word(W::kSupplyFlow) = flow;
        out.word(W::kFanEnergy) = kwh(r.fanPower);
        out.word(W::kFanPower) = fanPower / 1e3;
        out.humidity = monthlyHumidity(r.returnHumidityRatio, r.returnRelativeHumidity);
    }
    // Sizing is matched by name and the first match is used, so system names need to be unique for
    // each to get its own.
    for (Summary& s : summaries)
        for (const SystemSizingResult& z : model.sizing)
            if (z.system == s.name) {
                const double values[] = {z.options.coincident ? 1.0 : 0.0, z.peaks.cooling / 1e3, z.peaks.heating / 1e3,
                    z.nonCoincidentCooling / 1e3, z.nonCoincidentHeating / 1e3, z.options.ratio, z.options.coolRatio,
                    z.options.heatRatio};
                static_assert(std::size(values) == W::kSizingValues);
                // Copies words 19 to 26 in one run; the assertion on the count keeps it from
                // running past the record.
                std::copy(std::begin(values), std::end(values), &s.word(W::kSizing));
                break;
            }
    for (const Summary& s : summaries) {
        const int instance = w.beginReport(kSystemSummaryReport, "SYSTEM SUMMARY", s.name);
        w.restartRecord(instance);
        std::vector<Word> record;
        for (double v : s.words)
            record.push_back(floatWord(static_cast<float>(v)));
        w.dataRecord(instance, 1, record);
        w.restartRecord(instance);
        // A row carries no month number, so its place gives the month. Months without data must
        // therefore still be written, as zeros.
        for (const auto& month : s.humidity) {
            const std::vector<Word> row = {floatWord(static_cast<float>(month[0])),
                floatWord(static_cast<float>(month[1])), floatWord(static_cast<float>(month[2]))};
            w.dataRecord(instance, kMonthlyHumidityTable, row);
        }
        w.endRecord(instance);
    }
}

// The order is that of the summaries: single-zone, VAV, then zonal. Each object carries the name
// that titles the system's report. A model without systems adds no key type at all.
void addSystemKeyObjects(KeyObjectFileWriter& writer, const HvacModel& model)
{
    std::vector<KeyObjectFileWriter::Component> components;
    for (const HvacSystem& s : model.singleZone)
        components.push_back({s.name, s.type});
    for (const VavSystem& s : model.vav)
        components.push_back({s.name, s.type});
    for (const ZonalSystem& s : model.zonal)
        components.push_back({s.name, s.type});
    if (!components.empty())
        writer.add(kSystemKeyType, "SYSTEM", std::move(components));
}

} // namespace zefsim::engine
