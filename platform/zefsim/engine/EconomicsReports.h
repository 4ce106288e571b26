// The economics report file (".erp"): report 3005, one instance per utility
// rate (key type 2005, the title names the rate), with the tables of the
// result catalogue ("NHRList.txt"):
// - table 1, the annual bill: word 1 the year's use (the rate's units),
//   2 the highest demand (kW), 3 the monthly charges, 4 the minimum-charge
//   adjustments, 5 the surcharges and 6 the energy cost (flat energy charge
//   and block charges), 7 the demand cost (flat demand charge and ratchets),
//   8 the taxes, words 9-12 are 0, word 13 the total bill;
// - table 2, one record a month: energy cost, demand cost, total bill.
// Rates of electricity take key id 3 in the key-object file, natural gas 4.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "Economics.h"
#include "EconomicsLifeCycle.h"
#include "EnergyMeters.h"
#include "SubMeters.h"

#include <string>

#include "ResultFileWriterFwd.h"

namespace zefsim::engine {

inline constexpr int kUtilityRateReport = 3005;
inline constexpr int kUtilityRateKeyType = 2005;

struct PricedRate
{
    const UtilityRate* rate = nullptr;
    AnnualBill bill;
};

// Key id of a rate's utility type in the key-object file: 3 electricity,
// 4 natural gas, 5-8 the other fuels in their type order. The model's key
// file, written before a run, gives its rates the same ids.
// A buyback or standby rate is an electric one.
inline int utilityKeyId(int utilityType)
{
    return utilityType == kElecBuybackType || utilityType == kElecStandbyType ? 3 : std::clamp(utilityType, 1, 6) + 2;
}

// A rate and the meter whose use it prices (electricity in kWh, natural gas
// and the other fuels in therms of their heat).
struct RateOnMeter
{
    UtilityRate rate;
    Fuel fuel = Fuel::electricity;
    // The meters it prices (ELEC-METERS, FUEL-METERS), as indices of the
    // run's meter years; none: the building's use of its fuel.
    std::vector<int> meters;
    // A rate of TYPE STEAM or CHILLED-WATER prices what the run bought of
    // that utility (therms), not `fuel`.
    std::optional<DistrictUtility> district;
    // TYPE ELEC-BUYBACK: the rate prices the electricity exported each hour:
    // to the grid (naming no meter or the master), or out of each sub-meter
    // it names into the rest of the building (MeterYear::exported). What the
    // electricity earns is a credit (its energy, demand, block and ratchet
    // charges negative); its monthly charges, the minimum monthly charge and
    // the surcharge and tax on them stay charges the building pays. So the
    // bills add up to what the building pays.
    bool buyback = false;
    // TYPE ELEC-STANDBY: the standby service backing up the on-site
    // generators on the meters it names (all of them when it names none).
    // No keyword gives the standby demand contracted: it is their rated
    // output (StandbyGenerator::rated), billed every month by the rate's
    // demand charge, demand blocks and ratchets; its energy charges price the
    // backup energy, what the grid supplied in the hours the generators gave
    // less than they were scheduled to, up to what they fell short. That
    // energy leaves the bills of the ELECTRICITY rates on the same meters
    // (those naming none, a meter it is bought through or one above it), so
    // it is priced once. Taxes, surcharge and the minimum charge as on any
    // rate. With no generator on its meters it is billed at zero demand and
    // the listing says so. A generator is backed up by one standby rate, the
    // first in the list whose meters it is on: a later one on its meters is
    // left unpriced naming the generator and that rate.
    bool standby = false;
    // TYPE OTHER-FUEL: no FUEL-METER is of that fuel, so the rate prices the
    // FUEL-METERS it names, whatever their fuel (therms), and `fuel` is not
    // read.
    bool otherFuel = false;
};

// An on-site generator as a standby rate sees it.
struct StandbyGenerator
{
    std::string name;
    double rated = 0; // W, its rated electric output
    std::vector<double> shortfall; // W each hour below its scheduled output (Generators.h shortfall)
    // The electric meter it serves and each above it up to the master, as
    // indices of the run's meter years; none: the building's (no meters).
    std::vector<int> meters;
};

struct Pricing
{
    std::vector<PricedRate> priced; // the rates that could be priced, pointing into the given list
    std::vector<std::string> listing; // a line for each rate that could not be priced and each unpriced meter
    bool complete = true; // false when a rate could not be priced
    std::optional<LifeCycle> lifeCycle; // the life-cycle costs, when every rate was priced
};

// Prices every rate on its meter's use over the year. A rate the data do not
// price (use past its last block, a ratchet that does not exist, ...) is left
// out with an error line naming it; a meter with use and no rate gets a
// warning line (its cost is not reported). The days of `holidays` (1-366)
// take the schedules' holiday day.
// A rate that names meters prices the sum of their hourly use from
// `meterYears` (a meter it names that the run does not keep leaves it
// unpriced, named), each hour's use once: a meter named twice, or below
// another it names, is in that one's use already. `generators` are those a
// standby rate backs up.
Pricing priceRates(const std::vector<RateOnMeter>& rates, const EnergyMeters& meters, int year,
    const std::vector<int>& holidays = {}, const std::vector<MeterYear>& meterYears = {},
    const std::vector<StandbyGenerator>& generators = {});
// The same with the day kind of each of the 365 days and the run periods in
// calendar order (Economics.h priceYear).
Pricing priceRates(const std::vector<RateOnMeter>& rates, const EnergyMeters& meters, const std::vector<int>& dayKinds,
    const std::vector<RunPeriod>& runPeriods, const std::vector<MeterYear>& meterYears = {},
    const std::vector<StandbyGenerator>& generators = {});

void addEconomicsReports(zefsim::ReportFileWriter& writer, const std::vector<PricedRate>& rates);
std::vector<uint8_t> economicsReportFile(const std::vector<PricedRate>& rates);
// The rates as key objects of the run's key-object file.
void addRateKeyObjects(zefsim::KeyObjectFileWriter& writer, const std::vector<PricedRate>& rates);

} // namespace zefsim::engine
