/*
 * Works out, hour by hour, the electricity, fuel and usable heat of one generator, then sets
 * generated power against the building's use. simulateGenerator comes first: shortfall and
 * jacketRestToCondenser read the hourly vectors it sizes to the weather, and the latter rewrites
 * part of them once the hot-water side's offered and rejected heat are known. creditGeneration
 * needs only two hourly series. Where an input series is shorter than the hours walked, the hours
 * past its end count as zero.
 */
#include "Generators.h"

#include <algorithm>
#include <stdexcept>

#include "Solar.h"

namespace zefsim::engine {
namespace {

// Both lines reach 1 at full load. At half load an engine burns 0.6 of its full fuel and a turbine
// 0.65, so each unit of electricity costs 1.2 or 1.3 times the full-load fuel. The constant term
// is burnt only while running, as the caller skips hours without output.
double partLoadFuel(GeneratorKind kind, double plr)
{
    return kind == GeneratorKind::gasTurbine ? 0.3 + 0.7 * plr : 0.2 + 0.8 * plr;
}

double recoverableShare(const ElecGenerator& g)
{
    // A turbine's answer depends on its exhaust flag alone; a jacket flag set on it adds nothing.
    // An engine's two shares add up, to 0.5 with both loops.
    if (g.kind == GeneratorKind::gasTurbine)
        return g.recoversExhaust ? 0.45 : 0.0;
    return (g.recoversJacket ? kJacketShare : 0.0) + (g.recoversExhaust ? 0.20 : 0.0);
}

} // namespace

GeneratorResults simulateGenerator(const ElecGenerator& g, std::span<const double> buildingElectric,
    const WeatherYear& weather, double groundReflectance)
{
    const std::string user = "ELEC-GENERATOR " + g.name;
    const bool pv = g.kind == GeneratorKind::photovoltaic;
    // The comparisons are written as negations so that a NaN fails them too.
    if (pv && (!(g.pvArea > 0) || !(g.pvEfficiency > 0) || g.pvEfficiency > 1))
        throw std::invalid_argument(user + ": a photovoltaic array needs a positive PV-AREA and a PV-EFF up to 1");
    if (!pv && (!(g.capacity > 0) || !(g.heatInputRatio > 0)))
        throw std::invalid_argument(user + ": its CAPACITY and HEAT-INPUT-RATIO must be positive");
    if (g.cooledByCondenserWater && (g.kind == GeneratorKind::gasTurbine || pv))
        throw std::invalid_argument(user + ": only an engine's jacket water can go to the condenser water");
    const std::size_t hours = weather.hours.size();
    GeneratorResults r;
    for (auto* v : {&r.electric, &r.fuel, &r.recoveredHeat, &r.condenserHeat})
        v->assign(hours, 0.0);
    if (pv)
        r.planeOfArray.assign(hours, 0.0);
    const Vector3 normal = surfaceNormal(g.tilt, g.azimuth);
    const double share = recoverableShare(g);
    int dayOfYear = 1;
    for (std::size_t h = 0; h < hours; ++h) {
        const WeatherHour& w = weather.hours[h];
        // The day comes from the place in the series, not from the weather record, so the series
        // must start on 1 January with 24 entries a day: index 23 is still day 1, index 24 is day
        // 2.
        dayOfYear = int(h / 24) + 1;
        if (pv) {
            const SunPosition sun = sunForHour(weather.site, dayOfYear, w.hour);
            const double poa = tiltedIrradiance(sun, normal, g.tilt, w.directNormal, w.diffuseHorizontal,
                w.globalHorizontal, groundReflectance, dayOfYear)
                                   .total();
            r.planeOfArray[h] = poa;
            // At 800 W/m2 and 20 C air the cell reaches 45 C, and the correction below is 1 -
            // 0.0045 x 20 = 0.91. A cell colder than 25 C gives more than its rated efficiency.
            const double cell = w.dryBulb + poa / 800.0 * (kNominalCellTemperature - 20.0);
            double out = poa * g.pvArea * g.pvEfficiency * (1.0 - kCellTemperatureCoefficient * (cell - 25.0));
            out = std::max(0.0, out);
            // The cap comes before the schedule, so an array capped at 10 kW and connected for
            // half the hour gives at most 5 kW.
            if (g.capacity > 0)
                out = std::min(out, g.capacity);
            if (!g.schedule.empty()) // the array connected for its schedule's fraction
                out *= h < g.schedule.size() ? std::clamp(g.schedule[h], 0.0, 1.0) : 0.0;
            r.electric[h] = out;
        } else {
            double out = 0;
            // A schedule takes precedence: once one is given, the building's load is not looked
            // at, and output may exceed it.
            if (!g.schedule.empty())
                out = h < g.schedule.size() ? std::clamp(g.schedule[h], 0.0, 1.0) * g.capacity : 0.0;
            else
                out = h < buildingElectric.size() ? std::clamp(buildingElectric[h], 0.0, g.capacity) : 0.0;
            // Output below the minimum is dropped, not raised to it: a 100 kW unit with a minimum
            // of 0.25 stays off for a 20 kW load and burns nothing. At exactly 25 kW it runs.
            if (out < g.minimumRatio * g.capacity)
                out = 0;
            if (out > 0) {
                const double plr = out / g.capacity;
                r.electric[h] = out;
                // For 100 kW, a ratio of 3.2 and 50 kW of output, an engine burns 100 x 3.2 x 0.6
                // = 192 kW.
                r.fuel[h] = g.capacity * g.heatInputRatio * partLoadFuel(g.kind, plr);
                r.recoveredHeat[h] = share * r.fuel[h];
                // With a JAC-LOOP as well, the run gives the condenser water
                // what the hot water leaves of it (jacketRestToCondenser).
                if (g.cooledByCondenserWater && !g.recoversJacket)
                    r.condenserHeat[h] = kJacketShare * r.fuel[h];
            }
        }
        // Each entry is a mean power over one hour, so the plain sum of W is already Wh.
        r.annualElectric += r.electric[h];
        r.annualFuel += r.fuel[h];
        r.annualRecovered += r.recoveredHeat[h];
        r.annualCondenserHeat += r.condenserHeat[h];
    }
    return r;
}

double ratedOutput(const ElecGenerator& g)
{
    constexpr double kRatingSun = 1000.0; // W/m2
    if (g.kind == GeneratorKind::photovoltaic && !(g.capacity > 0))
        return std::max(0.0, g.pvArea * g.pvEfficiency * kRatingSun);
    return std::max(0.0, g.capacity);
}

std::vector<double> shortfall(const ElecGenerator& g, const GeneratorResults& r)
{
    std::vector<double> shortBy(r.electric.size(), 0.0);
    if (g.kind == GeneratorKind::photovoltaic)
        return shortBy;
    for (std::size_t h = 0; h < shortBy.size(); ++h) {
        const double scheduled = g.schedule.empty() ? g.capacity
            : h < g.schedule.size()                 ? std::clamp(g.schedule[h], 0.0, 1.0) * g.capacity
                                                    : 0.0;
        // An hour in which the unit stood still below its minimum ratio counts in full: scheduled
        // at 0.2 of 100 kW with a minimum of 0.25, it is 20 kW short.
        shortBy[h] = std::max(0.0, scheduled - r.electric[h]);
    }
    return shortBy;
}

NetElectric creditGeneration(std::span<const double> buildingElectric, std::span<const double> generated)
{
    const std::size_t n = std::max(buildingElectric.size(), generated.size());
    NetElectric net;
    net.purchased.assign(n, 0.0);
    net.exported.assign(n, 0.0);
    for (std::size_t h = 0; h < n; ++h) {
        const double use = h < buildingElectric.size() ? buildingElectric[h] : 0.0;
        const double made = h < generated.size() ? generated[h] : 0.0;
        // At most one of the two is above zero in an hour: a use of 5 kW against 8 kW made buys
        // nothing and exports 3 kW.
        net.purchased[h] = std::max(0.0, use - made);
        net.exported[h] = std::max(0.0, made - use);
    }
    return net;
}

void jacketRestToCondenser(
    const ElecGenerator& g, GeneratorResults& r, std::span<const double> offered, std::span<const double> rejected)
{
    if (!g.cooledByCondenserWater || !g.recoversJacket)
        return;
    // Hours and total are both started afresh, so calling this again with new heat flows replaces
    // the earlier result instead of adding to it.
    r.condenserHeat.assign(r.fuel.size(), 0.0);
    r.annualCondenserHeat = 0;
    for (std::size_t h = 0; h < r.fuel.size(); ++h) {
        const double offer = h < offered.size() ? offered[h] : 0.0;
        // With 100 kW offered and 25 kW rejected a quarter is left, so an engine burning 200 kW
        // sends 0.3 x 200 x 0.25 = 15 kW to the condenser water. An hour with nothing offered
        // gives zero and avoids the division.
        const double left = h < rejected.size() && offer > 0 ? std::clamp(rejected[h] / offer, 0.0, 1.0) : 0.0;
        r.condenserHeat[h] = kJacketShare * r.fuel[h] * left;
        r.annualCondenserHeat += r.condenserHeat[h];
    }
}

} // namespace zefsim::engine
