/*
 * Runs a water heater hour by hour and sums up what a group of heaters could not meet. Input is
 * checked first, and bad input throws. Each hour then turns the draw, the added demand and the
 * tank loss into one load, caps it at the capacity, and derives fuel, electricity and pump power
 * from the heat given. waterHeaterUnmetLine works on the finished results.
 */
#include "DomesticHotWater.h"
#include "PhysicalConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace zefsim::engine {
namespace {

constexpr double kWaterRhoCp = constants::kWaterDensity * constants::kWaterSpecificHeat; // J/(m3 K) at 20 C

} // namespace

DomesticWaterResults simulateWaterHeater(const DomesticWaterHeater& heater)
{
    const std::string who = "water heater " + heater.name;
    const bool fuel = burnsFuel(heater.kind);
    // The comparisons are negated so that a NaN fails them too.
    if (!(heater.capacity > 0) || (fuel && !(heater.heatInputRatio > 0)) || !(heater.electricInputRatio >= 0) ||
        !(heater.tankUA >= 0))
        throw std::invalid_argument(who + ": capacity, input ratios and tank loss must be given");
    if (!fuel && !(heater.electricInputRatio > 0))
        throw std::invalid_argument(who + ": an electric or heat-pump heater needs its electric input ratio");
    if (heater.inletTemperature.size() != heater.flow.size())
        throw std::invalid_argument(who + ": its draw and inlet temperatures do not cover the same hours");
    // The longer of draw and demand sets the run's length. An empty series is allowed and read as
    // zero, or as the room temperature for the surroundings.
    const std::size_t hours = std::max(heater.flow.size(), heater.demand.size());
    const auto covers = [&](const std::vector<double>& v) { return v.empty() || v.size() == hours; };
    if (!covers(heater.flow) || !covers(heater.demand) || !covers(heater.ambientTemperature))
        throw std::invalid_argument(
            who + ": its draw, demand and surrounding temperatures do not cover the same hours");
    DomesticWaterResults r;
    for (auto* v : {&r.heat, &r.tankLoss, &r.unmet, &r.fuel, &r.electric, &r.pumpElectric})
        v->assign(hours, 0.0);
    const bool pumped = heater.pump.designFlow > 0;
    const double pumpFull = pumped ? heater.pump.designPower() : 0.0;
    for (std::size_t h = 0; h < hours; ++h) {
        const double flow = heater.flow.empty() ? 0.0 : heater.flow[h];
        const double demand = heater.demand.empty() ? 0.0 : heater.demand[h];
        if (!(flow >= 0) || !(demand >= 0))
            throw std::invalid_argument(who + ": a negative or unknown draw at hour " + std::to_string(h + 1));
        const double ambient =
            heater.ambientTemperature.empty() ? heater.roomTemperature : heater.ambientTemperature[h];
        r.tankLoss[h] = heater.tankUA * std::max(0.0, heater.supplyTemperature - ambient);
        const double drawn =
            flow > 0 ? flow * kWaterRhoCp * std::max(0.0, heater.supplyTemperature - heater.inletTemperature[h]) : 0.0;
        const bool on = heater.operation.availableAt(h);
        // Switched off, the heater still makes up its tank loss, and the whole draw and demand go
        // unmet. With capacity 10000 W, drawn 8000, demand 3000 and loss 500, it gives 10000 and
        // leaves 1500 when on; when off it gives 500 and leaves 11000.
        const double asked = (on ? drawn + demand : 0.0) + r.tankLoss[h];
        r.heat[h] = std::min(asked, heater.capacity);
        r.unmet[h] = drawn + demand + r.tankLoss[h] - r.heat[h];
        // With a part-load curve given, fuel is the full-load input times the curve's fraction;
        // otherwise it is proportional to the heat.
        if (fuel)
            r.fuel[h] = heater.hirPlrGiven ? heater.capacity * heater.heatInputRatio *
                    partLoadFraction(heater.hirPlr, true, r.heat[h] / heater.capacity)
                                           : r.heat[h] * heater.heatInputRatio;
        r.electric[h] = r.heat[h] * heater.electricInputRatio;
        if (pumped && on) {
            const double fraction = r.heat[h] / heater.capacity;
            // The load fraction includes the tank loss. A heater held on with no heat to give
            // passes a tiny fraction in place of zero.
            r.pumpElectric[h] = heater.recirculates          ? pumpFull
                : heater.operation.heldOn && !(fraction > 0) ? pumpPower(heater.pump, 1e-6)
                                                             : pumpPower(heater.pump, fraction);
        }
    }
    return r;
}

std::string waterHeaterUnmetLine(const std::vector<DomesticWaterResults>& results)
{
    constexpr double kUnmetFloor = 10.0; // W
    std::size_t hours = 0;
    for (const DomesticWaterResults& r : results)
        hours = std::max(hours, r.unmet.size());
    int unmetHours = 0;
    double unmet = 0;
    for (std::size_t h = 0; h < hours; ++h) {
        bool short_ = false;
        for (const DomesticWaterResults& r : results)
            if (h < r.unmet.size()) {
                unmet += r.unmet[h];
                // An hour counts once however many heaters fall short, and only above 10 W or a
                // thousandth of the heat given: at 50000 W the threshold is 50 W. The energy total
                // takes in the smaller shortfalls as well.
                short_ = short_ || r.unmet[h] > std::max(kUnmetFloor, 1e-3 * r.heat[h]);
            }
        unmetHours += short_ ? 1 : 0;
    }
    char line[160];
    std::snprintf(line, sizeof line, "DOMESTIC HOT WATER: %d HOURS WITH A LOAD NOT MET; UNMET %.0f KWH", unmetHours,
        unmet / 1000.0);
    return line;
}

} // namespace zefsim::engine
