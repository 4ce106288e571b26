/*
 * Simulates a refrigeration system hour by hour and gives the heat it offers the plant's condenser
 * water. The simulation first checks the references between circuits, subcoolers, groups and
 * compressors, then fills in the capacities left at zero from the year's peak loads, and only then
 * runs the hours. Within an hour the load passes from circuits through subcoolers to the suction
 * groups, whose met load and power become the condenser's heat. Hours are independent of each
 * other: no state is carried over but the annual sums.
 */
#include "Refrigeration.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zefsim::engine {
namespace {

constexpr int kCondensingPasses = 4;
constexpr double kUnmetFloor = 10.0; // W
constexpr double kCompressorSizing = 1.1; // on the group's peak load, when the data leave it

// An empty schedule means full load, but an hour past the end of a given one means no load.
// Negative fractions count as 0.
double scheduleAt(const std::vector<double>& schedule, std::size_t h)
{
    if (schedule.empty())
        return 1.0;
    return h < schedule.size() ? std::max(0.0, schedule[h]) : 0.0;
}

double circuitLoad(const RefrigerationCircuit& c, std::size_t h)
{
    // Only the case load follows the schedule; fans and defrost run on. A case load of 10 kW at
    // 0.5 with 500 W of fans and 2400 W of defrost gives 5000 + 500 + 200 = 5700 W.
    return c.caseLoad * scheduleAt(c.schedule, h) + c.caseFanPower + c.defrostPower * kDefrostFraction;
}

} // namespace

double caseCredit(const RefrigerationCircuit& c, std::size_t h) { return c.caseLoad * scheduleAt(c.schedule, h); }

bool usesCondenserWater(const RefrigerationSystem& s)
{
    return s.condenser.waterCooled ||
        std::ranges::any_of(s.circuits, [&](const RefrigerationCircuit& c) { return c.subcooler >= 0; });
}

double condenserWaterDesign(const RefrigerationSystem& s, std::size_t hours)
{
    if (!usesCondenserWater(s))
        return 0.0;
    double peak = 0, subcooled = 0;
    // Both peaks are of the circuits' sum in the same hour, not sums of each circuit's own peak.
    for (std::size_t h = 0; h < hours; ++h) {
        double load = 0, sub = 0;
        for (const RefrigerationCircuit& c : s.circuits) {
            load += circuitLoad(c, h);
            sub += c.subcooler >= 0 ? circuitLoad(c, h) : 0.0;
        }
        peak = std::max(peak, load);
        subcooled = std::max(subcooled, sub);
    }
    // Matches the cap of half a circuit's load that simulateRefrigeration puts on subcooling; the
    // subcoolers' own capacities are not applied here.
    if (!s.condenser.waterCooled)
        return 0.5 * subcooled; // the most a subcooler moves
    double eir = 0, rated = 0;
    for (const RefrigerationCompressor& k : s.compressors) {
        // The floor of 1 W keeps compressors without a capacity in the mean: if none has one, they
        // all weigh the same.
        eir += k.electricInputRatio * std::max(1.0, k.capacity * k.number);
        rated += std::max(1.0, k.capacity * k.number);
    }
    // With no compressors a ratio of 0.5 is assumed. A peak of 20 kW at a mean ratio of 0.5 gives
    // 30 kW.
    return peak * (1.0 + (rated > 0 ? eir / rated : 0.5));
}

RefrigerationResults simulateRefrigeration(const RefrigerationSystem& s, const WeatherYear& weather,
    std::span<const double> hotWaterDemand, std::span<const double> condenserWater)
{
    const std::string system = "REFG-SYSTEM " + s.name;
    // Each circuit in exactly one group; each compressor on a group.
    std::vector<int> groupOf(s.circuits.size(), -1);
    for (std::size_t g = 0; g < s.groups.size(); ++g)
        for (std::size_t c : s.groups[g].circuits) {
            if (c >= s.circuits.size())
                throw std::invalid_argument(
                    "SUCTION-GROUP " + s.groups[g].name + ": names a REFG-CIRCUIT the system does not have");
            // A circuit claimed twice would have its load counted in both groups, and also when
            // the same group lists it twice.
            if (groupOf[c] >= 0)
                throw std::invalid_argument("REFG-CIRCUIT " + s.circuits[c].name + " is on two suction groups");
            groupOf[c] = int(g);
        }
    for (std::size_t c = 0; c < s.circuits.size(); ++c) {
        const RefrigerationCircuit& rc = s.circuits[c];
        if (groupOf[c] < 0)
            throw std::invalid_argument("REFG-CIRCUIT " + rc.name + " is on no SUCTION-GROUP of " + system);
        // The negated comparisons, here and in the checks below, also refuse NaN.
        if (!(rc.caseLoad >= 0) || !(rc.caseFanPower >= 0) || !(rc.defrostPower >= 0))
            throw std::invalid_argument(
                "REFG-CIRCUIT " + rc.name + ": CASE-LOAD, CASE-FAN-KW and DEFROST-KW must not be negative");
        // Only the upper end is checked, as a negative index means no subcooler.
        if (rc.subcooler >= int(s.subcoolers.size()))
            throw std::invalid_argument("REFG-CIRCUIT " + rc.name + ": names a SUBCOOLER the system does not have");
    }
    for (const RefrigerationSubcooler& sc : s.subcoolers)
        if (!(sc.effectiveness >= 0 && sc.effectiveness <= 1) || !std::isfinite(sc.waterTemperature) ||
            !(sc.capacity >= 0))
            throw std::invalid_argument(
                "SUBCOOLER " + sc.name + ": EFFECTIVENESS must be 0 to 1, CAPACITY not negative");
    const std::size_t groups = s.groups.size();
    std::vector<double> suction(groups), capacity(groups, 0.0), peak(groups, 0.0);
    std::vector<std::size_t> unsized(groups, 0);
    for (std::size_t g = 0; g < groups; ++g) {
        suction[g] = s.groups[g].suctionTemperature;
        for (std::size_t c : s.groups[g].circuits)
            suction[g] = std::min(suction[g], s.circuits[c].suctionTemperature);
        // Keeps the divisor of the lift ratio, rating condensing less suction, above 1 K in the
        // hourly run.
        if (!(suction[g] < kRatingCondensing - 1.0))
            throw std::invalid_argument("SUCTION-GROUP " + s.groups[g].name + ": its SUCTION-T is above condensing");
    }
    const std::size_t hours = weather.hours.size();
    for (std::size_t g = 0; g < groups; ++g)
        for (std::size_t h = 0; h < hours; ++h) {
            double load = 0;
            for (std::size_t c : s.groups[g].circuits)
                load += circuitLoad(s.circuits[c], h);
            // The coincident peak of the group's circuits before any subcooling; it sizes the
            // compressors below.
            peak[g] = std::max(peak[g], load);
        }
    std::vector<double> groupEir(groups, 0.0), groupRated(groups, 0.0);
    for (const RefrigerationCompressor& k : s.compressors) {
        if (k.group >= groups)
            throw std::invalid_argument("COMPRESSOR " + k.name + " is on no SUCTION-GROUP of " + system);
        if (k.number < 1 || !(k.capacity >= 0) || !(k.electricInputRatio > 0))
            throw std::invalid_argument("COMPRESSOR " + k.name +
                ": NUMBER must be at least 1, CAPACITY not negative, ELEC-INPUT-RATIO positive");
        // A capacity of 0 asks for sizing. Machines are counted, not entries, so one entry with
        // NUMBER 3 takes three shares.
        if (k.capacity > 0)
            capacity[k.group] += k.number * k.capacity;
        else
            unsized[k.group] += std::size_t(k.number);
    }
    std::vector<double> each(groups, 0.0);
    for (std::size_t g = 0; g < groups; ++g) {
        if (unsized[g] > 0) {
            // The unsized machines split evenly what the given ones leave. A peak of 50 kW asks
            // for 55 kW; with 31 kW given and two machines unsized, each gets 12 kW. If the given
            // ones suffice, each gets 0.
            each[g] = std::max(0.0, kCompressorSizing * peak[g] - capacity[g]) / double(unsized[g]);
            capacity[g] += each[g] * double(unsized[g]);
        }
        if (peak[g] > 0 && !(capacity[g] > 0))
            throw std::invalid_argument("SUCTION-GROUP " + s.groups[g].name + " has a load but no COMPRESSOR");
    }
    // The group's input ratio: its compressors' capacity-weighted mean.
    for (const RefrigerationCompressor& k : s.compressors) {
        // Needs the sizes found above, so this must come after the sizing loop.
        const double cap = k.number * (k.capacity > 0 ? k.capacity : each[k.group]);
        groupEir[k.group] += k.electricInputRatio * cap;
        groupRated[k.group] += cap;
    }
    for (std::size_t g = 0; g < groups; ++g)
        groupEir[g] = groupRated[g] > 0 ? groupEir[g] / groupRated[g] : 0.0;
    std::vector<double> share;
    for (const RefrigerationCompressor& k : s.compressors) {
        const double cap = k.number * (k.capacity > 0 ? k.capacity : each[k.group]);
        // The shares of a group's compressors add up to 1, or are all 0 if the group has no
        // capacity.
        share.push_back(groupRated[k.group] > 0 ? cap / groupRated[k.group] : 0.0);
    }
    double condenserCapacity = s.condenser.capacity;
    // Sized for every group at full capacity at the rating condition: the heat taken up plus the
    // compressors' input.
    if (!(condenserCapacity > 0))
        for (std::size_t g = 0; g < groups; ++g)
            condenserCapacity += capacity[g] * (1.0 + groupEir[g]);
    if (!(condenserCapacity > 0) && std::ranges::any_of(peak, [](double p) { return p > 0; }))
        throw std::invalid_argument("CONDENSER " + s.condenser.name + " of " + system + " has no capacity");
    if (!(s.condenser.designDifference > 0) || !(s.condenser.electricInputRatio >= 0))
        throw std::invalid_argument("CONDENSER " + s.condenser.name + ": DESIGN-TD must be positive");
    if (s.desuperheater && !(s.desuperheater->effectiveness >= 0 && s.desuperheater->effectiveness <= 1))
        throw std::invalid_argument("DESUPERHEATER " + s.desuperheater->name + ": EFFECTIVENESS must be 0 to 1");

    RefrigerationResults r;
    for (auto* v : {&r.evaporatorLoad, &r.unmet, &r.compressorPower, &r.caseElectric, &r.condenserFan, &r.condenserHeat,
             &r.reclaimed, &r.subcooled, &r.condensing, &r.toCondenserWater})
        v->assign(hours, 0.0);
    r.groupPower.assign(groups, std::vector<double>(hours, 0.0));
    r.compressorShare = std::move(share);
    std::vector<double> load(s.circuits.size()), subcoolerUsed(s.subcoolers.size(), 0.0);
    for (std::size_t h = 0; h < hours; ++h) {
        const double dryBulb = weather.hours[h].dryBulb;
        double caseElectric = 0, asked = 0;
        for (std::size_t c = 0; c < s.circuits.size(); ++c) {
            const RefrigerationCircuit& rc = s.circuits[c];
            load[c] = circuitLoad(rc, h);
            asked += load[c];
            caseElectric += rc.caseFanPower + rc.defrostPower * kDefrostFraction;
        }
        // Without a demand for the hour nothing can be reclaimed.
        const double dhw = h < hotWaterDemand.size() ? std::max(0.0, hotWaterDemand[h]) : 0.0;
        const double water =
            h < condenserWater.size() && std::isfinite(condenserWater[h]) ? condenserWater[h] : kDefaultCondenserWater;
        const double sink = s.condenser.waterCooled ? water : dryBulb;
        // The first guess takes the full design difference, as if the condenser ran at its
        // capacity.
        double condensing = std::max(s.condenser.minimumCondensing, sink + s.condenser.designDifference);
        double met = 0, power = 0, subcooled = 0, reclaimed = 0, rejected = 0;
        std::vector<double> groupPower(groups, 0.0);
        // The condensing temperature and the heat it rejects, solved by a few
        // fixed-point passes; the last pass's temperature is the hour's.
        double used = condensing;
        for (int pass = 0; pass < kCondensingPasses; ++pass) {
            // Later passes scale the difference with the heat the previous pass left to the
            // condenser. At 30 C outdoors, a 5.56 K design difference and 60 % of capacity, this
            // gives 33.3 C.
            if (pass > 0)
                condensing = std::max(s.condenser.minimumCondensing,
                    sink + s.condenser.designDifference * (rejected - reclaimed) / condenserCapacity);
            // Kept so that the temperature reported is the one the pass's power was worked out at.
            used = condensing;
            met = power = subcooled = 0;
            // Every pass starts with the subcoolers' capacity unspent; otherwise earlier passes
            // would use it up.
            std::ranges::fill(subcoolerUsed, 0.0);
            for (std::size_t g = 0; g < groups; ++g) {
                double groupLoad = 0;
                for (std::size_t c : s.groups[g].circuits) {
                    double sub = 0;
                    if (const int k = s.circuits[c].subcooler; k >= 0) {
                        const RefrigerationSubcooler& sc = s.subcoolers[std::size_t(k)];
                        // The subcooler's own temperature counts only if no hourly water was
                        // passed at all; a series that is merely too short falls back to the
                        // default water.
                        const double cold = condenserWater.empty() ? sc.waterTemperature : water;
                        const double kelvin = sc.effectiveness * std::max(0.0, condensing - cold);
                        // Effectiveness 0.7 with condensing at 40 C and water at 20 C gives 14 K,
                        // so 14 % of the load. Water warmer than the condensing temperature gives
                        // none.
                        sub = load[c] * std::min(0.5, kSubcoolingGainPerKelvin * kelvin);
                        // First come, first served: circuits earlier in the order of groups take
                        // the capacity before later ones.
                        if (sc.capacity > 0) // shared by the circuits it serves
                            sub = std::min(sub, std::max(0.0, sc.capacity - subcoolerUsed[std::size_t(k)]));
                        subcoolerUsed[std::size_t(k)] += sub;
                    }
                    subcooled += sub;
                    groupLoad += load[c] - sub;
                }
                const double groupMet = std::min(groupLoad, capacity[g]);
                // Suction at -6.67 C and condensing at 30 C give 36.67 / 47.23 = 0.78 of the rated
                // input. The 1 K floor keeps the power from reaching zero or going negative when
                // condensing falls to the suction temperature.
                const double lift = std::max(1.0, condensing - suction[g]) / (kRatingCondensing - suction[g]);
                groupPower[g] = groupMet * groupEir[g] * lift;
                met += groupMet;
                power += groupPower[g];
            }
            // The subcooled heat is not in here, since it goes straight to the condenser water.
            rejected = met + power;
            reclaimed = 0;
            if (s.desuperheater) {
                // At an effectiveness of 0.5 at most 10 % of the rejected heat is reclaimed, and
                // never more than the demand.
                reclaimed = std::min(dhw, s.desuperheater->effectiveness * kSuperheatShare * rejected);
                if (s.desuperheater->capacity > 0)
                    reclaimed = std::min(reclaimed, s.desuperheater->capacity);
            }
        }
        r.evaporatorLoad[h] = met + subcooled;
        // Subcooled heat counts as load carried, so what remains is the groups' shortfall against
        // their capacity.
        r.unmet[h] = asked - r.evaporatorLoad[h];
        r.compressorPower[h] = power;
        r.caseElectric[h] = caseElectric;
        r.condenserHeat[h] = rejected - reclaimed;
        r.condenserFan[h] = s.condenser.electricInputRatio * r.condenserHeat[h];
        r.reclaimed[h] = reclaimed;
        r.subcooled[h] = subcooled;
        r.condensing[h] = used;
        // Subcoolers give their heat to the condenser water even when the condenser itself is
        // air-cooled.
        r.toCondenserWater[h] = subcooled + (s.condenser.waterCooled ? r.condenserHeat[h] : 0.0);
        for (std::size_t g = 0; g < groups; ++g)
            r.groupPower[g][h] = groupPower[g];
        // Small shortfalls and rounding do not count as an unmet hour: at 50 kW asked the limit is
        // 50 W, and below 10 kW it stays at 10 W.
        if (r.unmet[h] > std::max(kUnmetFloor, 1e-3 * asked))
            ++r.unmetHours;
        // Steps are one hour long, so summing W gives Wh.
        r.annualEvaporator += r.evaporatorLoad[h];
        r.annualUnmet += r.unmet[h];
        r.annualCompressor += power;
        r.annualCaseElectric += caseElectric;
        r.annualCondenserFan += r.condenserFan[h];
        r.annualCondenser += r.condenserHeat[h];
        r.annualReclaimed += reclaimed;
        r.annualSubcooled += subcooled;
    }
    return r;
}

} // namespace zefsim::engine
