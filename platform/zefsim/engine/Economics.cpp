/*
 * Prices a year of hourly use month by month. A schedule and flag become a mask of 8760 hours, the
 * mask reduces the hourly series to monthly energy and peak demand, and priceBlocks turns those
 * figures into cost. The figures of ratchets and block charges are worked out for the whole year
 * before the month loop, because a ratchet reads the peaks of earlier months. The priceYear
 * overloads just fill in arguments on the way to priceYearOnDemand, which does the billing.
 */
#include "Economics.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Loads.h"
#include "RunCalendar.h"
#include "common/Calendar.h"

namespace zefsim::engine {
namespace {

using talvane::common::calendar::kMonthDays;

// The hours of a year that a schedule and flag select.
std::vector<bool> selectedHours(
    const std::optional<RateSchedule>& schedule, double flag, const std::vector<int>& dayKinds)
{
    std::vector<bool> on(8760, true);
    if (!schedule)
        return on;
    for (int h = 0; h < 8760; ++h) {
        const int day = h / 24;
        // Days count from 0 but schedule hours from 1: h = 25 is day 1, hour 2.
        on[h] = flagSelects(flag, schedule->at(day, dayKinds[std::size_t(day)], h % 24 + 1));
    }
    return on;
}

// Each month's share of days in the season of a block charge's flag: the
// days on which some hour's value lies in the season.
std::array<double, 12> seasonShares(const BlockCharge& bc, const std::vector<int>& dayKinds)
{
    std::array<double, 12> shares{};
    shares.fill(1.0);
    if (!bc.schedule)
        return shares;
    // A flag of 1.2 is reduced to its season, 1, so flagSelects takes every value in [1, 2). The
    // small addend keeps a flag stored a hair below 2 in season 2.
    const double season = std::floor(bc.flag + 1e-6);
    int day = 0;
    for (int m = 0; m < 12; ++m) {
        int inSeason = 0;
        for (int d = 0; d < kMonthDays[m]; ++d, ++day)
            for (int hour = 1; hour <= 24; ++hour)
                if (flagSelects(season, bc.schedule->at(day, dayKinds[std::size_t(day)], hour))) {
                    ++inSeason;
                    // One matching hour is enough; going on would count the day more than once.
                    break;
                }
        shares[m] = double(inSeason) / kMonthDays[m];
    }
    return shares;
}

struct MonthFigures
{
    double energy = 0, demand = 0;
};

// Energy and peak demand of each month over the selected hours: the
// energy of `use`, the demand the highest hour of `demand`.
std::array<MonthFigures, 12> monthFigures(
    const std::vector<double>& use, const std::vector<double>& demand, const std::vector<bool>& on)
{
    std::array<MonthFigures, 12> months{};
    // h runs on across the months, each starting where the last one stopped: January takes hours
    // 0-743.
    int h = 0;
    for (int m = 0; m < 12; ++m)
        for (int end = h + 24 * kMonthDays[m]; h < end; ++h)
            if (on[h]) {
                months[m].energy += use[h];
                months[m].demand = std::max(months[m].demand, demand[h]);
            }
    return months;
}

// Billing demand of month m under a ratchet: at least its fraction of the
// highest demand of the months before (within the simulated run, whose
// months follow one another from `firstMonth`, 0-11).
double ratchetDemand(const Ratchet& r, const std::array<MonthFigures, 12>& figures, int m, int firstMonth)
{
    // For a run starting in November (10), January gives (0 - 10 + 12) % 12 = 2: two months come
    // before it. The first month has none, so its past peak stays 0.
    const int at = (m - firstMonth + 12) % 12; // months of the run before m
    double past = 0;
    for (int k = std::max(0, at - r.months); k < at; ++k)
        past = std::max(past, figures[std::size_t((firstMonth + k) % 12)].demand);
    return std::max(figures[m].demand, r.fraction * past);
}

} // namespace

double RateSchedule::at(int day, int dayKind, int hour) const
{
    // lastDay is 1-based and inclusive while day is 0-based: lastDay 31 covers days 0-30. The
    // first match wins, so the weeks must be in rising order.
    for (const Week& w : weeks)
        if (day < w.lastDay)
            return w.week.atFirstWeek(dayKind, hour);
    return weeks.empty() ? 0.0 : weeks.back().week.atFirstWeek(dayKind, hour);
}

bool flagSelects(double flag, double value)
{
    constexpr double kTolerance = 1e-4; // schedule values are single precision
    const double whole = std::round(flag);
    // Both ends of the season shift down by the tolerance, so a stored 1.99995 counts as season 2
    // and not also as season 1.
    if (std::abs(flag - whole) < kTolerance)
        return value > whole - kTolerance && value < whole + 1 - kTolerance;
    return std::abs(value - flag) < kTolerance;
}

// Walks the blocks upwards, charging the part of the quantity between `lower` and `upper`.
// Incremental sizes 100 and 200 at 0.10 and 0.08 price 250 units as 100 x 0.10 + 150 x 0.08 = 22;
// as cumulative sizes the same blocks would be 100 and 300. A quantity of 0 costs nothing.
double priceBlocks(const BlockRun& run, bool cumulative, double quantity, double scale, const std::string& owner)
{
    if (run.sizes.empty() || run.costs.size() < run.sizes.size())
        throw std::invalid_argument(owner + ": a run of blocks without sizes or costs");
    double cost = 0, lower = 0; // lower end of the current block
    for (std::size_t i = 0; i < run.sizes.size() && quantity > lower; ++i) {
        // Tested on the size as given, before scaling; otherwise a scale of 0.5 would turn the
        // open-ended block into a finite one.
        const bool allAbove = run.sizes[i] >= kAllAbove;
        double upper;
        if (allAbove)
            upper = quantity;
        else if (cumulative) {
            upper = run.sizes[i] * scale;
            if (upper < lower)
                throw std::invalid_argument(owner + ": cumulative block sizes must rise");
        } else
            upper = lower + run.sizes[i] * scale;
        // The limit is an absolute quantity and is not scaled: 200 kWh/kW at 50 kW ends at 10000,
        // but a limit of 8000 ends the block there and the next starts at 8000. The max with
        // `lower` keeps a low limit from giving a block negative width.
        if (!allAbove && run.type == BlockType::kwhPerKwLimitSum && i < run.limits.size() && run.limits[i] > 0)
            upper = std::max(lower, std::min(upper, run.limits[i]));
        cost += (std::min(quantity, upper) - lower) * run.costs[i];
        lower = upper;
        if (allAbove)
            break;
    }
    // The tolerance grows with the quantity, so rounding in scaled sizes does not count as use
    // past the last block.
    if (quantity > lower + 1e-9 * std::max(1.0, quantity))
        throw std::invalid_argument(owner + ": use of " + std::to_string(quantity) +
            " runs past the last block (end the blocks with 99999999 to price everything above)");
    return cost;
}

AnnualBill priceYear(
    const UtilityRate& rate, const std::vector<double>& hourlyUse, int year, const std::vector<int>& holidays)
{
    return priceYear(rate, hourlyUse, dayKindsOfYear(year, holidays));
}

AnnualBill priceYear(const UtilityRate& rate, const std::vector<double>& hourlyUse, const std::vector<int>& dayKinds,
    const std::vector<RunPeriod>& runPeriods)
{
    // Use over one hour is numerically its mean rate, so the same series serves as demand.
    return priceYearOnDemand(rate, hourlyUse, hourlyUse, dayKinds, runPeriods);
}

AnnualBill priceYearOnDemand(const UtilityRate& rate, const std::vector<double>& hourlyUse,
    const std::vector<double>& hourlyDemand, const std::vector<int>& dayKinds, const std::vector<RunPeriod>& runPeriods)
{
    if (hourlyUse.size() != 8760 || hourlyDemand.size() != 8760)
        throw std::invalid_argument("utility rate " + rate.name + ": a year of 8760 hourly values is needed");
    if (dayKinds.size() != 365)
        throw std::invalid_argument("utility rate " + rate.name + ": the day kinds of 365 days are needed");
    // The months the run simulates a day of, from the month it begins in.
    std::array<bool, 12> billed{};
    // Without run periods every month is billed and firstMonth stays January.
    billed.fill(runPeriods.empty());
    int firstMonth = 0;
    for (const RunPeriod& p : runPeriods)
        for (int d = std::max(p.firstDay, 0); d <= std::min(p.lastDay, 364); ++d) {
            const int month = talvane::common::calendar::monthAndDay(d + 1).month - 1;
            // The address comparison singles out the first period, whose first day sets the month
            // from which ratchets count back.
            if (&p == &runPeriods.front() && d == p.firstDay)
                firstMonth = month;
            billed[std::size_t(month)] = true;
        }
    const auto all = monthFigures(hourlyUse, hourlyDemand, selectedHours(std::nullopt, 1.0, dayKinds));

    // Kept in the order of rate.ratchets, so one index serves both. All twelve months are filled,
    // whether billed or not.
    std::vector<std::array<MonthFigures, 12>> ratchetFigures;
    for (const Ratchet& r : rate.ratchets)
        ratchetFigures.push_back(monthFigures(hourlyUse, hourlyDemand, selectedHours(r.schedule, r.flag, dayKinds)));

    std::vector<std::array<MonthFigures, 12>> charges;
    std::vector<std::array<double, 12>> shares;
    for (const BlockCharge& bc : rate.blockCharges) {
        // Checked here once, since the month loop indexes the ratchets without a check.
        for (std::size_t i : bc.ratchets)
            if (i >= rate.ratchets.size())
                throw std::invalid_argument("utility rate " + rate.name + ", block charge " + bc.name +
                    ": refers to a ratchet it does not have");
        charges.push_back(monthFigures(hourlyUse, hourlyDemand, selectedHours(bc.schedule, bc.flag, dayKinds)));
        std::array<double, 12> whole{};
        whole.fill(1.0);
        shares.push_back(bc.seasonLinked ? seasonShares(bc, dayKinds) : whole);
    }

    AnnualBill bill;
    for (int m = 0; m < 12; ++m) {
        MonthlyBill& mb = bill.months[m];
        if (!billed[std::size_t(m)])
            continue; // a month of no day of the run: no bill
        mb.use = all[m].energy;
        mb.peakDemand = all[m].demand;
        mb.billingDemand = mb.peakDemand;
        // The billing demand is the highest any ratchet gives, but each ratchet's cost is on its
        // own demand. With a peak of 100 kW, a fraction of 0.8 and an earlier peak of 150 kW, d is
        // 120 kW.
        for (std::size_t i = 0; i < rate.ratchets.size(); ++i) {
            const double d = ratchetDemand(rate.ratchets[i], ratchetFigures[i], m, firstMonth);
            mb.billingDemand = std::max(mb.billingDemand, d);
            mb.ratchetCost += rate.ratchets[i].cost * d;
        }
        mb.fixedCost = rate.monthCharges[m];
        mb.energyCost = rate.energyCharge * mb.use;
        mb.demandCost = rate.demandCharge * mb.billingDemand;
        for (std::size_t c = 0; c < rate.blockCharges.size(); ++c) {
            const BlockCharge& bc = rate.blockCharges[c];
            const MonthFigures& f = charges[c][m];
            double demand = f.demand;
            // Starts from the peak in the charge's own hours and is raised by the ratchets it
            // lists, not by the rate's others.
            for (std::size_t i : bc.ratchets)
                demand = std::max(demand, ratchetDemand(rate.ratchets[i], ratchetFigures[i], m, firstMonth));
            const std::string owner = "utility rate " + rate.name + ", block charge " + bc.name;
            const double share = shares[c][m];
            // Also keeps a zero scale, which would shrink finite blocks to nothing, out of
            // priceBlocks.
            if (share <= 0)
                continue; // a linked charge out of its season all month
            for (const BlockRun& run : bc.runs) {
                switch (run.type) {
                case BlockType::energy:
                    mb.blockCost += priceBlocks(run, bc.cumulative, f.energy, share, owner);
                    break;
                case BlockType::demand:
                    mb.blockCost += priceBlocks(run, bc.cumulative, demand, 1.0, owner); // kW: not prorated
                    break;
                case BlockType::kwhPerKw:
                case BlockType::kwhPerKwLimitSum:
                    // With no demand the finite blocks would have no width. A month without energy
                    // passes, as there is nothing to price.
                    if (f.energy > 0 && demand <= 0)
                        throw std::invalid_argument(owner + ": KWH/KW blocks with no demand");
                    // Demand and season share both scale the sizes: 200 kWh/kW at 50 kW and a
                    // share of 0.5 gives a block of 5000 kWh.
                    mb.blockCost += priceBlocks(run, bc.cumulative, f.energy, demand * share, owner);
                    break;
                }
            }
        }
        const double subtotal = mb.fixedCost + mb.energyCost + mb.demandCost + mb.blockCost + mb.ratchetCost;
        // The minimum is compared before surcharge and tax, which are then charged on the raised
        // amount too.
        if (rate.useMinimumCharge)
            mb.minimumAdjustment = std::max(0.0, rate.minimumMonthlyCharges[m] - subtotal);
        const double beforeSurcharge = subtotal + mb.minimumAdjustment;
        mb.surchargeCost = beforeSurcharge * rate.surcharge;
        // The tax also falls on the surcharge: 100 with a surcharge of 0.1 and a tax of 0.05 gives
        // 10, then 5.5, in total 115.5.
        mb.taxCost = (beforeSurcharge + mb.surchargeCost) * rate.taxRate;
        mb.total = beforeSurcharge + mb.surchargeCost + mb.taxCost;
        bill.total += mb.total;
        bill.use += mb.use;
        // Cost and use add up over the months; the year's peak is the highest month's.
        bill.peakDemand = std::max(bill.peakDemand, mb.peakDemand);
    }
    return bill;
}

} // namespace zefsim::engine
