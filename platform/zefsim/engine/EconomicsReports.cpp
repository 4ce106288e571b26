#include "EconomicsReports.h"
#include "RunCalendar.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <stdexcept>

#include "LoadsReports.h"
#include "PhysicalConstants.h"
#include "ResultFileWriter.h"
#include "Weather.h"

namespace zefsim::engine {

namespace {

// A buyback rate's bill: what the exported electricity earns (the energy,
// demand, block and ratchet charges on `exported`) is a credit, negative;
// the monthly charges are the building's to pay, raised to the minimum
// monthly charge when the rate asks for it, and the surcharge and the tax are
// on those charges (a tax is levied on what the building pays, not on what
// the utility pays it). The quantities (use, demand) stay positive.
AnnualBill buybackBill(const UtilityRate& rate, const std::vector<double>& exported, const std::vector<int>& dayKinds,
    const std::vector<RunPeriod>& runPeriods)
{
    UtilityRate earns = rate;
    earns.monthCharges = {};
    earns.minimumMonthlyCharges = {};
    earns.useMinimumCharge = false;
    earns.surcharge = 0;
    earns.taxRate = 0;
    UtilityRate charges;
    charges.name = rate.name;
    charges.type = rate.type;
    charges.monthCharges = rate.monthCharges;
    charges.minimumMonthlyCharges = rate.minimumMonthlyCharges;
    charges.useMinimumCharge = rate.useMinimumCharge;
    charges.surcharge = rate.surcharge;
    charges.taxRate = rate.taxRate;
    AnnualBill bill = priceYear(earns, exported, dayKinds, runPeriods);
    const AnnualBill paid =
        priceYear(charges, std::vector<double>(std::size_t(kHoursPerYear), 0.0), dayKinds, runPeriods);
    bill.total = 0;
    for (std::size_t m = 0; m < bill.months.size(); ++m) {
        MonthlyBill& b = bill.months[m];
        const MonthlyBill& c = paid.months[m];
        for (double* credit : {&b.energyCost, &b.demandCost, &b.blockCost, &b.ratchetCost})
            *credit = -*credit;
        b.fixedCost = c.fixedCost;
        b.minimumAdjustment = c.minimumAdjustment;
        b.surchargeCost = c.surchargeCost;
        b.taxCost = c.taxCost;
        b.total = c.total - b.total;
        bill.total += b.total;
    }
    return bill;
}

// The generators a standby rate backs up, grouped by the meter they serve:
// their rated output and the backup energy of each hour, what the grid
// supplied through that meter up to what they fell short of their schedule
// (each hour's supply counted once for the groups on and below a meter).
struct StandbyGroup
{
    std::vector<int> meters; // StandbyGenerator::meters
    double ratedKw = 0;
    std::vector<double> backupKwh;
    bool kept = true; // the meter it serves is an electric meter of the run
    bool priced = false; // a standby rate prices its backup: the ELECTRICITY rates leave it out
    std::string firstName; // its first generator, to name it
    // The standby rate backing it up: the first in the input whose meters it
    // is on. Its standby service is billed once: a later standby rate on its
    // meters is an ambiguous input, left unpriced naming both.
    const UtilityRate* backedUpBy = nullptr;
};

std::vector<StandbyGroup> standbyGroups(const std::vector<StandbyGenerator>& generators,
    const std::vector<double>& purchasedKwh, const std::vector<MeterYear>& meterYears)
{
    constexpr double kWhPerKwh = 1e3;
    std::vector<StandbyGroup> groups;
    for (const StandbyGenerator& g : generators) {
        auto at = std::ranges::find_if(groups, [&](const StandbyGroup& s) { return s.meters == g.meters; });
        if (at == groups.end()) {
            StandbyGroup s;
            s.meters = g.meters;
            s.firstName = g.name;
            s.backupKwh.assign(kHoursPerYear, 0.0); // the shortfall until the grid is known
            at = groups.insert(groups.end(), std::move(s));
        }
        at->ratedKw += g.rated / kWhPerKwh;
        for (std::size_t h = 0; h < g.shortfall.size() && h < at->backupKwh.size(); ++h)
            at->backupKwh[h] += g.shortfall[h] / kWhPerKwh;
    }
    // What the grid supplies through a meter in an hour backs up the
    // generators on it or below it once: the deepest groups first, each
    // taking what its meter and every meter above it have left.
    std::vector<std::size_t> order(groups.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::ranges::stable_sort(
        order, [&](std::size_t a, std::size_t b) { return groups[a].meters.size() > groups[b].meters.size(); });
    std::vector<double> buildingLeft = purchasedKwh; // the master's (the building's) purchases
    std::map<int, std::vector<double>> left; // each sub-meter's purchases not yet taken as backup
    for (const std::size_t i : order) {
        StandbyGroup& s = groups[i];
        std::vector<std::vector<double>*> through = {&buildingLeft};
        for (const int m : s.meters) {
            if (std::size_t(m) < meterYears.size() && meterYears[std::size_t(m)].master)
                continue; // the building's
            s.kept = m >= 0 && std::size_t(m) < meterYears.size() &&
                meterYears[std::size_t(m)].fuel == Fuel::electricity &&
                meterYears[std::size_t(m)].hourly.size() == std::size_t(kHoursPerYear);
            if (!s.kept)
                break;
            auto [at, fresh] = left.try_emplace(m);
            if (fresh)
                for (const double w : meterYears[std::size_t(m)].hourly)
                    at->second.push_back(w / kWhPerKwh);
            through.push_back(&at->second);
        }
        if (!s.kept)
            continue;
        for (std::size_t h = 0; h < s.backupKwh.size(); ++h) {
            double& backup = s.backupKwh[h];
            for (const std::vector<double>* t : through)
                backup = std::min(backup, std::max(0.0, (*t)[h]));
            for (std::vector<double>* t : through)
                (*t)[h] -= backup;
        }
    }
    return groups;
}

// Whether a rate naming `named` meters (none: the building's) prices what is
// bought through a group's meter.
bool onMeters(const std::vector<int>& named, const StandbyGroup& s)
{
    return named.empty() ||
        std::ranges::any_of(named, [&](int m) { return std::ranges::find(s.meters, m) != s.meters.end(); });
}

// Whether the k-th meter a rate names is in its use already: named before,
// or below another meter it names (whose hourly use takes it in).
bool countedAlready(const std::vector<int>& named, std::size_t k, const std::vector<MeterYear>& meterYears)
{
    const int m = named[k];
    if (std::ranges::find(named.begin(), named.begin() + std::ptrdiff_t(k), m) != named.begin() + std::ptrdiff_t(k))
        return true;
    int above = meterYears[std::size_t(m)].parent;
    for (std::size_t steps = 0; above >= 0 && std::size_t(above) < meterYears.size() && steps < meterYears.size();
         ++steps, above = meterYears[std::size_t(above)].parent)
        if (std::ranges::find(named, above) != named.end())
            return true;
    return false;
}

// A standby rate's bill: its demand the rated output of the generators on
// its meters, every hour, its energy their backup energy.
AnnualBill standbyBill(const RateOnMeter& r, std::vector<StandbyGroup>& groups,
    const std::vector<MeterYear>& meterYears, const std::vector<int>& dayKinds,
    const std::vector<RunPeriod>& runPeriods)
{
    for (int m : r.meters)
        if (m < 0 || std::size_t(m) >= meterYears.size() || meterYears[std::size_t(m)].fuel != Fuel::electricity)
            throw std::invalid_argument("it names an ELEC-METER the run does not keep");
    std::vector<StandbyGroup*> backedUp;
    for (StandbyGroup& s : groups)
        if (onMeters(r.meters, s)) {
            if (!s.kept)
                throw std::invalid_argument("a generator on its meters serves a meter the run does not keep");
            if (s.backedUpBy)
                throw std::invalid_argument("ELEC-GENERATOR " + s.firstName +
                    " on its meters is already backed up by utility rate " + s.backedUpBy->name +
                    " (a generator's standby service is billed once)");
            backedUp.push_back(&s);
        }
    double contracted = 0;
    std::vector<double> backup(kHoursPerYear, 0.0);
    for (StandbyGroup* s : backedUp) {
        s->backedUpBy = &r.rate;
        contracted += s->ratedKw;
        for (std::size_t h = 0; h < backup.size(); ++h)
            backup[h] += s->backupKwh[h];
    }
    AnnualBill bill = priceYearOnDemand(
        r.rate, backup, std::vector<double>(std::size_t(kHoursPerYear), contracted), dayKinds, runPeriods);
    for (StandbyGroup* s : backedUp)
        s->priced = true;
    return bill;
}

} // namespace

Pricing priceRates(const std::vector<RateOnMeter>& rates, const EnergyMeters& meters, int year,
    const std::vector<int>& holidays, const std::vector<MeterYear>& meterYears,
    const std::vector<StandbyGenerator>& generators)
{
    return priceRates(rates, meters, dayKindsOfYear(year, holidays), {}, meterYears, generators);
}

Pricing priceRates(const std::vector<RateOnMeter>& rates, const EnergyMeters& meters, const std::vector<int>& dayKinds,
    const std::vector<RunPeriod>& runPeriods, const std::vector<MeterYear>& meterYears,
    const std::vector<StandbyGenerator>& generators)
{
    constexpr double kWhPerKwh = 1e3, kBtuPerTherm = 1e5, kBtuPerWh = constants::kBtuPerWh;
    Pricing p;
    std::array<std::vector<double>, kFuels> use;
    for (int f = 0; f < kFuels; ++f) {
        use[f].assign(kHoursPerYear, 0.0);
        if (static_cast<Fuel>(f) == Fuel::electricity) {
            // What is bought: the use less the hour's on-site generation.
            const std::vector<double> bought = meters.purchased();
            for (int h = 0; h < kHoursPerYear; ++h)
                use[f][h] = bought[std::size_t(h)] / kWhPerKwh;
            continue;
        }
        for (int e = 0; e < kEndUses; ++e) {
            const auto& series = meters.hourly(static_cast<Fuel>(f), static_cast<EndUse>(e));
            for (int h = 0; h < kHoursPerYear; ++h)
                use[f][h] += static_cast<Fuel>(f) == Fuel::electricity ? series[h] / kWhPerKwh
                                                                       : series[h] * kBtuPerWh / kBtuPerTherm;
        }
    }
    std::array<bool, kFuels> priced{};
    const auto unitsOf = [&](Fuel fuel, double watts) {
        return fuel == Fuel::electricity ? watts / kWhPerKwh : watts * kBtuPerWh / kBtuPerTherm;
    };
    std::array<bool, kDistrictUtilities> districtPriced{};
    const auto notPriced = [&](const RateOnMeter& r, const std::string& why) {
        p.listing.push_back("ERROR    utility rate " + r.rate.name + " could not be priced: " + why);
        p.complete = false;
    };
    // The standby rates first: the backup energy they price leaves the
    // ELECTRICITY rates' bills.
    std::vector<StandbyGroup> groups =
        standbyGroups(generators, use[static_cast<std::size_t>(Fuel::electricity)], meterYears);
    std::vector<std::optional<AnnualBill>> standby(rates.size());
    std::vector<std::string> standbyError(rates.size());
    for (std::size_t i = 0; i < rates.size(); ++i)
        if (rates[i].standby) {
            try {
                standby[i] = standbyBill(rates[i], groups, meterYears, dayKinds, runPeriods);
            } catch (const std::invalid_argument& e) {
                standbyError[i] = e.what();
            }
        }
    for (const RateOnMeter& r : rates) {
        const int f = static_cast<int>(r.fuel);
        if (r.standby) {
            const std::size_t i = std::size_t(&r - rates.data());
            if (!standby[i]) {
                notPriced(r, standbyError[i]);
                continue;
            }
            if (!std::ranges::any_of(groups, [&](const StandbyGroup& s) { return onMeters(r.meters, s); }))
                p.listing.push_back("NOTE     utility rate " + r.rate.name +
                    " of TYPE ELEC-STANDBY: no ELEC-GENERATOR is on its meters, so it is priced at zero standby "
                    "demand (its monthly and minimum charges only)");
            p.priced.push_back({&r.rate, std::move(*standby[i])});
            continue;
        }
        if (r.district) {
            std::vector<double> therms(kHoursPerYear, 0.0);
            const auto& bought = meters.district(*r.district);
            for (int h = 0; h < kHoursPerYear; ++h)
                therms[std::size_t(h)] = bought[std::size_t(h)] * kBtuPerWh / kBtuPerTherm;
            try {
                p.priced.push_back({&r.rate, priceYear(r.rate, therms, dayKinds, runPeriods)});
                districtPriced[static_cast<std::size_t>(*r.district)] = true;
            } catch (const std::invalid_argument& e) {
                notPriced(r, e.what());
            }
            continue;
        }
        if (r.buyback) {
            try {
                // Naming no meter or the master: the building's export to the
                // grid; a sub-meter: what its generation sends up into the
                // rest of the building (which the master's export counts
                // again only as far as it reaches the grid).
                std::vector<double> sold(kHoursPerYear, 0.0);
                const auto add = [&](const std::vector<double>& watts) {
                    for (std::size_t h = 0; h < watts.size() && h < sold.size(); ++h)
                        sold[h] += watts[h] / kWhPerKwh;
                };
                if (r.meters.empty())
                    add(meters.exported());
                for (auto named = r.meters.begin(); named != r.meters.end(); ++named) {
                    const int m = *named;
                    if (m < 0 || std::size_t(m) >= meterYears.size() ||
                        meterYears[std::size_t(m)].fuel != Fuel::electricity)
                        throw std::invalid_argument("it names an ELEC-METER the run does not keep");
                    if (std::find(r.meters.begin(), named, m) != named)
                        continue; // named twice: its export once
                    add(meterYears[std::size_t(m)].master ? meters.exported() : meterYears[std::size_t(m)].exported);
                }
                p.priced.push_back({&r.rate, buybackBill(r.rate, sold, dayKinds, runPeriods)});
            } catch (const std::invalid_argument& e) {
                notPriced(r, e.what());
            }
            continue;
        }
        try {
            std::vector<double> own;
            for (std::size_t k = 0; k < r.meters.size(); ++k) {
                const int m = r.meters[k];
                if (m < 0 || std::size_t(m) >= meterYears.size() ||
                    meterYears[std::size_t(m)].hourly.size() != std::size_t(kHoursPerYear) ||
                    (r.otherFuel ? meterYears[std::size_t(m)].fuel == Fuel::electricity
                                 : meterYears[std::size_t(m)].fuel != r.fuel))
                    throw std::invalid_argument(r.otherFuel
                            ? std::string("it names a FUEL-METER the run does not keep")
                            : std::string("it names a meter of its fuel the run does not keep"));
                own.resize(kHoursPerYear, 0.0);
                if (countedAlready(r.meters, k, meterYears))
                    continue;
                for (int h = 0; h < kHoursPerYear; ++h)
                    own[std::size_t(h)] +=
                        unitsOf(meterYears[std::size_t(m)].fuel, meterYears[std::size_t(m)].hourly[std::size_t(h)]);
            }
            if (r.otherFuel && r.meters.empty())
                throw std::invalid_argument("a rate of OTHER-FUEL prices the FUEL-METERS it names, and it names none");
            std::vector<double> bought = r.meters.empty() ? use[f] : own;
            if (r.fuel == Fuel::electricity && !r.otherFuel)
                for (const StandbyGroup& s : groups)
                    if (s.priced && onMeters(r.meters, s))
                        for (std::size_t h = 0; h < bought.size(); ++h)
                            bought[h] = std::max(0.0, bought[h] - s.backupKwh[h]);
            p.priced.push_back({&r.rate, priceYear(r.rate, bought, dayKinds, runPeriods)});
            // The building's use is priced by a rate on it or on its master meter.
            priced[f] = priced[f] || (r.meters.empty() && !r.otherFuel);
            for (int m : r.meters)
                if (meterYears[std::size_t(m)].master)
                    priced[static_cast<std::size_t>(meterYears[std::size_t(m)].fuel)] = true;
        } catch (const std::invalid_argument& e) {
            notPriced(r, e.what());
        }
    }
    for (int f = 0; f < kFuels; ++f)
        if (!priced[f] && std::ranges::any_of(use[f], [](double u) { return u > 0; }))
            p.listing.push_back(std::string("WARNING  the ") +
                (f == 0          ? std::string("electric meter EM1")
                        : f == 1 ? std::string("fuel meter FM1")
                                 : std::string(fuelName(Fuel(f))) + " fuel meter") +
                " has use and no utility rate prices it: its cost is not reported");
    static const char* const kDistrict[kDistrictUtilities] = {"purchased steam", "purchased chilled water"};
    for (int u = 0; u < kDistrictUtilities; ++u)
        if (!districtPriced[std::size_t(u)] &&
            std::ranges::any_of(meters.district(static_cast<DistrictUtility>(u)), [](double w) { return w > 0; }))
            p.listing.push_back(std::string("WARNING  the ") + kDistrict[u] +
                " has use and no utility rate prices it: its cost is not reported");
    return p;
}

void addEconomicsReports(ReportFileWriter& w, const std::vector<PricedRate>& rates)
{
    for (const PricedRate& p : rates) {
        double fixed = 0, minimum = 0, surcharge = 0, energy = 0, demand = 0, tax = 0;
        for (const MonthlyBill& m : p.bill.months) {
            fixed += m.fixedCost;
            minimum += m.minimumAdjustment;
            surcharge += m.surchargeCost;
            energy += m.energyCost + m.blockCost;
            demand += m.demandCost + m.ratchetCost;
            tax += m.taxCost;
        }
        std::vector<Word> annual(13, floatWord(0.0f));
        const double words[] = {p.bill.use, p.bill.peakDemand, fixed, minimum, surcharge, energy, demand, tax};
        for (std::size_t i = 0; i < std::size(words); ++i)
            annual[i] = floatWord(static_cast<float>(words[i]));
        annual[12] = floatWord(static_cast<float>(p.bill.total));
        const int instance = w.beginReport(kUtilityRateReport, "UTILITY RATE", p.rate->name);
        w.restartRecord(instance);
        w.dataRecord(instance, 1, annual);
        w.restartRecord(instance);
        for (const MonthlyBill& m : p.bill.months) {
            const std::vector<Word> month = {floatWord(static_cast<float>(m.energyCost + m.blockCost)),
                floatWord(static_cast<float>(m.demandCost + m.ratchetCost)), floatWord(static_cast<float>(m.total))};
            w.dataRecord(instance, 2, month);
        }
        w.endRecord(instance);
    }
}

std::vector<uint8_t> economicsReportFile(const std::vector<PricedRate>& rates)
{
    ReportFileWriter w(kEngineVersion);
    addEconomicsReports(w, rates);
    return w.bytes();
}

void addRateKeyObjects(KeyObjectFileWriter& writer, const std::vector<PricedRate>& rates)
{
    std::vector<KeyObjectFileWriter::Component> components;
    for (const PricedRate& p : rates)
        components.push_back({p.rate->name, utilityKeyId(p.rate->type)});
    if (!components.empty())
        writer.add(kUtilityRateKeyType, "UTILITY-RATE", std::move(components));
}

} // namespace zefsim::engine
