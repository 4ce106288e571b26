#include "EconomicsReports.h"
#include "RunCalendar.h"

#include <algorithm>
#include <array>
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

} // namespace

Pricing priceRates(const std::vector<RateOnMeter>& rates, const EnergyMeters& meters, int year,
    const std::vector<int>& holidays, const std::vector<MeterYear>& meterYears)
{
    return priceRates(rates, meters, dayKindsOfYear(year, holidays), {}, meterYears);
}

Pricing priceRates(const std::vector<RateOnMeter>& rates, const EnergyMeters& meters, const std::vector<int>& dayKinds,
    const std::vector<RunPeriod>& runPeriods, const std::vector<MeterYear>& meterYears)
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
    for (const RateOnMeter& r : rates) {
        const int f = static_cast<int>(r.fuel);
        if (r.district) {
            std::vector<double> therms(kHoursPerYear, 0.0);
            const auto& bought = meters.district(*r.district);
            for (int h = 0; h < kHoursPerYear; ++h)
                therms[std::size_t(h)] = bought[std::size_t(h)] * kBtuPerWh / kBtuPerTherm;
            try {
                p.priced.push_back({&r.rate, priceYear(r.rate, therms, dayKinds, runPeriods)});
                districtPriced[static_cast<std::size_t>(*r.district)] = true;
            } catch (const std::invalid_argument& e) {
                p.listing.push_back("ERROR    utility rate " + r.rate.name + " could not be priced: " + e.what());
                p.complete = false;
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
                for (int m : r.meters) {
                    if (m < 0 || std::size_t(m) >= meterYears.size() ||
                        meterYears[std::size_t(m)].fuel != Fuel::electricity)
                        throw std::invalid_argument("it names an ELEC-METER the run does not keep");
                    add(meterYears[std::size_t(m)].master ? meters.exported() : meterYears[std::size_t(m)].exported);
                }
                p.priced.push_back({&r.rate, buybackBill(r.rate, sold, dayKinds, runPeriods)});
            } catch (const std::invalid_argument& e) {
                p.listing.push_back("ERROR    utility rate " + r.rate.name + " could not be priced: " + e.what());
                p.complete = false;
            }
            continue;
        }
        try {
            std::vector<double> own;
            for (int m : r.meters) {
                if (m < 0 || std::size_t(m) >= meterYears.size() ||
                    meterYears[std::size_t(m)].hourly.size() != std::size_t(kHoursPerYear) ||
                    (r.otherFuel ? meterYears[std::size_t(m)].fuel == Fuel::electricity
                                 : meterYears[std::size_t(m)].fuel != r.fuel))
                    throw std::invalid_argument(r.otherFuel
                            ? std::string("it names a FUEL-METER the run does not keep")
                            : std::string("it names a meter of its fuel the run does not keep"));
                own.resize(kHoursPerYear, 0.0);
                for (int h = 0; h < kHoursPerYear; ++h)
                    own[std::size_t(h)] +=
                        unitsOf(meterYears[std::size_t(m)].fuel, meterYears[std::size_t(m)].hourly[std::size_t(h)]);
            }
            if (r.otherFuel && r.meters.empty())
                throw std::invalid_argument("a rate of OTHER-FUEL prices the FUEL-METERS it names, and it names none");
            p.priced.push_back({&r.rate, priceYear(r.rate, r.meters.empty() ? use[f] : own, dayKinds, runPeriods)});
            // The building's use is priced by a rate on it or on its master meter.
            priced[f] = priced[f] || (r.meters.empty() && !r.otherFuel);
            for (int m : r.meters)
                if (meterYears[std::size_t(m)].master)
                    priced[static_cast<std::size_t>(meterYears[std::size_t(m)].fuel)] = true;
        } catch (const std::invalid_argument& e) {
            p.listing.push_back("ERROR    utility rate " + r.rate.name + " could not be priced: " + e.what());
            p.complete = false;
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
