/*
 * Turns the loop and heat-rejection records of a simulation data file into the engine's water-loop
 * data, by two separate paths. One lists the units cooling WLHP loops with their shares of the
 * rejected heat, and a second call then weighs that list into one fan ratio for a loop. The other
 * builds a single loop's temperature band and its hourly on/off flags, adding a line to the
 * caller's problem list for wrong data. Both read keywords through the same small readers, which
 * treat marker words as unset.
 */
#include "StdWaterLoops.h"

#include <bit>
#include <optional>

#include "StdRecords.h"
#include "StdUnits.h"
#include "SystemControls.h"
#include "bdl/BDLKeys.h"
#include "bdlfile/Rows.h"

namespace zefsim::engine {
namespace {

namespace P = bdl::Pos;
namespace L = P::CIRCULATION_LOOP;
// Added to a keyword's position, this gives the word of the plant block that holds its value.
constexpr int kPlantValue = stdfile::plantblock::kFirstValueWord - stdfile::plantblock::kFirstValuePosition;

int code(const stdfile::WordView& v, int position)
{
    // A marker word reads as 0, so callers need only test for 0 to find a code or ordinal that is
    // not given.
    const std::int32_t w = v.word(kPlantValue + position);
    return bdlkey::isMarkerWord(w) ? 0 : w;
}

// A temperature keyword in C, or `fallback` (F) when unset.
double temperature(const stdfile::WordView& v, int position, double fallback)
{
    const std::int32_t w = v.word(kPlantValue + position);
    // The word holds the bits of a float, so they are reinterpreted, not converted as an integer.
    // The fallback is in F like the file's value, as both pass through the conversion: 60 F
    // becomes about 15.6 C.
    const double f = w == 0 || bdlkey::isMarkerWord(w) ? fallback : double(std::bit_cast<float>(w));
    return stdunits::celsius(f);
}

std::optional<double> number(const stdfile::WordView& v, int position)
{
    const std::int32_t w = v.word(kPlantValue + position);
    if (w == 0 || bdlkey::isMarkerWord(w))
        return std::nullopt;
    return double(std::bit_cast<float>(w));
}

} // namespace

std::vector<WaterLoopCooler> waterLoopCoolers(const stdfile::StdFile& file)
{
    namespace H = P::HEAT_REJECTION;
    // Section 1 is read as the loops and section 5 as the heat-rejection units, so the size test
    // covers both indices.
    const auto& ps = file.plant.sections;
    if (ps.size() <= 5)
        return {};
    const auto loops = records(ps[1]);
    std::vector<WaterLoopCooler> out;
    std::vector<double> capacities;
    for (const stdfile::WordView& t : records(ps[5])) {
        const int loop = code(t, H::CW_LOOP);
        // The ordinal counts from 1, and its range must be tested before it picks a loop record.
        if (loop < 1 || std::size_t(loop) > loops.size() ||
            code(loops[std::size_t(loop - 1)], L::TYPE) != bdl::Code::LOOP_TYPE_WLHP)
            continue;
        WaterLoopCooler& c = out.emplace_back();
        c.unit = name(t);
        c.loop = loop;
        if (const auto eir = number(t, H::ELEC_INPUT_RATIO); eir && *eir >= 0)
            c.eir = *eir;
        const auto capacity = number(t, H::CAPACITY);
        // Kept in step with `out`, one entry a unit accepted above; 0 stands for a capacity left
        // open.
        capacities.push_back(capacity && *capacity > 0 ? *capacity : 0.0);
    }
    // Shares need all units of a loop, hence a second pass. Capacities of 3 and 1 give shares 0.75
    // and 0.25; if either is open, both get 0.5. A unit always counts itself, so `units` is at
    // least 1.
    for (WaterLoopCooler& c : out) {
        double total = 0;
        int units = 0;
        bool allGiven = true;
        for (std::size_t k = 0; k < out.size(); ++k)
            if (out[k].loop == c.loop) {
                total += capacities[k];
                ++units;
                allGiven = allGiven && capacities[k] > 0;
            }
        const std::size_t self = std::size_t(&c - out.data());
        c.share = allGiven && total > 0 ? capacities[self] / total : 1.0 / units;
    }
    return out;
}

std::optional<double> waterLoopCoolerEir(const std::vector<WaterLoopCooler>& coolers, int loop)
{
    std::optional<double> eir;
    // Shares 0.75 and 0.25 at ratios 0.01 and 0.02 give 0.0125.
    for (const WaterLoopCooler& c : coolers)
        if (c.loop == loop)
            eir = eir.value_or(0.0) + c.share * c.eir;
    return eir;
}

std::shared_ptr<WaterLoopBand> waterLoopBandFromStd(const stdfile::StdFile& file, const stdfile::WordView& loop,
    const std::vector<int>& dayKinds, std::vector<std::string>& problems, bool everyHour)
{
    const int cooling = code(loop, L::COOLING_SCHEDULE), heating = code(loop, L::HEATING_SCHEDULE);
    if (cooling == 0 && heating == 0 && !everyHour)
        return nullptr;
    const std::string user = "CIRCULATION-LOOP " + name(loop);
    auto band = std::make_shared<WaterLoopBand>();
    bool bad = false;
    // Errors only set `bad` and leave the lambda, so the other schedule and the temperatures are
    // still checked and reported in the same call. Without a schedule the hours stay empty, not
    // filled with zeros.
    const auto hours = [&](int ordinal, const char* keyword, std::vector<unsigned char>& out) {
        if (ordinal == 0)
            return;
        std::string why;
        const auto y = yearSchedule(file, ordinal, dayKinds, why);
        if (!y) {
            problems.push_back("ERROR: " + user + " " + keyword + ": " + why + ".");
            bad = true;
            return;
        }
        out.assign(y->days.size() * 24, 0);
        for (std::size_t h = 0; h < out.size(); ++h) {
            const double v = y->at(h);
            if (v < 0) {
                problems.push_back(
                    "ERROR: " + user + " " + keyword + ": SCHEDULE " + y->name + " has a negative value.");
                bad = true;
                return;
            }
            // Only the sign counts: 0.3 is as much on as 1.
            out[h] = v > 0 ? 1 : 0;
        }
    };
    hours(cooling, "COOLING-SCHEDULE", band->coolerHours);
    hours(heating, "HEATING-SCHEDULE", band->boilerHours);
    band->low = temperature(loop, L::DESIGN_HEAT_T, 60.0);
    band->high = temperature(loop, L::DESIGN_COOL_T, 90.0);
    band->lowest = temperature(loop, L::MIN_RESET_T, 45.0);
    band->highest = temperature(loop, L::MAX_RESET_T, 110.0);
    // Written as a negation so that a NaN fails as well. The limits are tested only once the band
    // itself is in order; the defaults pass, as 45 <= 60 < 90 <= 110.
    if (!(band->low < band->high)) {
        problems.push_back("ERROR: " + user +
            ": its DESIGN-HEAT-T (the water's least, the boiler's set point) must be below its DESIGN-COOL-T (its "
            "most, the cooler's) for the loop to float between them.");
        bad = true;
    } else if (!(band->lowest <= band->low) || !(band->highest >= band->high)) {
        problems.push_back("ERROR: " + user +
            ": its MIN-RESET-T and MAX-RESET-T (the units' limits) must lie outside DESIGN-HEAT-T to DESIGN-COOL-T.");
        bad = true;
    }
    if (bad)
        return nullptr;
    // The water starts midway in the band: 75 F for 60 to 90 F.
    band->start = 0.5 * (band->low + band->high);
    return band;
}

} // namespace zefsim::engine
