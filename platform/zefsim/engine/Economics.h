// Utility rates and the bills they give a meter's hourly use over a year.
//
// A rate adds, each month: its monthly charge, a flat energy charge per unit
// of the month's use, a flat demand charge per kW of the billing demand, and
// its block charges; then the minimum monthly charge (when the rate asks for
// it), the surcharge and the tax, in that order.
//
// A block charge applies to the hours whose value of its schedule equals its
// flag (all hours when it has no schedule): the season and time-of-use
// periods of a rate are so many block charges. Each run of blocks prices one
// quantity of those hours: their energy, their demand, or their energy in
// blocks sized in units per kW of the billing demand (kWh/kW). Blocks are
// incremental (each size the width of its block) or cumulative (each size
// the upper end of its block); a block of 99999999 takes everything above.
// Use past the last block is an error: the rate does not say what it costs.
// RATE-LIMITATION is not priced: such a rate is left out naming it.
//
// A block charge's schedule may change its week within the year (THRU
// ranges): the seasons of the rate. Its flag then picks a season or a
// period within one: a whole flag (1, 2, ...) takes every hour whose value
// lies in [flag, flag + 1) (the season, whatever its time-of-use period),
// a flag with tenths (1.1, 2.3) the hours of exactly that value (period i of
// season s is s + 0.1 i). Block charges linked by TOU-SEASON-LINK share one
// set of blocks between the seasons of a month that spans both: each takes
// its energy blocks scaled by the share of the month's days in its season
// (the proration of blocks over a billing period that spans a season
// change); demand blocks keep their kW.
//
// A ratchet sets the billing demand at least FRACTION of the highest demand
// in its hours over the MONTHS months before this one (of the simulated
// year), and charges RATCHET-COST per kW of that billing demand.
//
// Demand is the highest hourly mean: a demand window below an hour cannot be
// resolved from hourly results and is taken as the hour.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Building.h"

namespace zefsim::engine {

constexpr double kAllAbove = 99999999.0;

enum class BlockType {
    energy, // ENERGY: units of use
    kwhPerKw, // KWH/KW: block sizes in units per kW of billing demand
    // KWH/KW-LIMITSUM: as KWH/KW, each block's upper end (kWh) no higher than
    // its LIMITS entry (the limits rise block by block: a cap on the use the
    // blocks up to it take, whatever the demand).
    kwhPerKwLimitSum,
    demand, // DEMAND: kW
};

struct BlockRun
{
    BlockType type = BlockType::energy;
    std::vector<double> sizes; // up to ten
    std::vector<double> costs; // per unit (or per kW), one per size
    std::vector<double> limits; // KWH/KW-LIMITSUM: each block's cap on its upper end (0: none)
};

// A schedule of a rate over the year: its weeks, each in force through a
// day of the year (1-365, the last week through 365). One week stands for
// the whole year.
struct RateSchedule
{
    struct Week
    {
        int lastDay = 365;
        Schedule week;
    };
    std::vector<Week> weeks;

    RateSchedule() = default;
    RateSchedule(const Schedule& week) // NOLINT: one week for the year
        : weeks{{365, week}}
    {
    }
    // The value at 0-based day of the year `day`, its day kind and `hour` 1-24.
    double at(int day, int dayKind, int hour) const;
};

// Whether an hour's schedule value belongs to a flag: a whole flag is a
// season ([flag, flag + 1)), one with tenths a period of a season (equal).
bool flagSelects(double flag, double value);

struct Ratchet
{
    std::string name;
    std::optional<RateSchedule> schedule; // none: all hours
    double flag = 1.0;
    double fraction = 0.8;
    int months = 12;
    double cost = 0; // per kW of the ratcheted billing demand
};

struct BlockCharge
{
    std::string name;
    std::optional<RateSchedule> schedule; // none: all hours
    double flag = 1.0;
    bool seasonLinked = false; // TOU-SEASON-LINK: blocks prorated by the month's days in its season
    bool cumulative = false; // BLOCKS-ARE CUMULATIVE
    std::vector<std::size_t> ratchets; // indices into the rate's ratchets setting this charge's billing demand
    std::vector<BlockRun> runs; // up to five
};

// UTILITY-TYPE of a rate buying back the electricity exported to the grid,
// and of the standby service backing up on-site generation.
inline constexpr int kElecBuybackType = 13;
inline constexpr int kElecStandbyType = 14;

struct UtilityRate
{
    std::string name;
    int type = 1; // UTILITY-TYPE code (1 electricity, 2 natural gas, ...)
    std::array<double, 12> monthCharges{};
    std::array<double, 12> minimumMonthlyCharges{};
    bool useMinimumCharge = false;
    double energyCharge = 0; // per unit
    double demandCharge = 0; // per kW of the billing demand
    double taxRate = 0; // fraction
    double surcharge = 0; // fraction
    std::vector<Ratchet> ratchets; // the rate's own: they set its billing demand and add their costs
    std::vector<BlockCharge> blockCharges;
};

struct MonthlyBill
{
    double use = 0; // units
    double peakDemand = 0; // kW, highest hourly mean
    double billingDemand = 0; // kW, after the rate's ratchets
    double fixedCost = 0; // monthly charge
    double energyCost = 0; // flat energy charge
    double demandCost = 0; // flat demand charge
    double blockCost = 0;
    double ratchetCost = 0;
    double minimumAdjustment = 0; // raise to the minimum monthly charge
    double surchargeCost = 0;
    double taxCost = 0;
    double total = 0;
};

struct AnnualBill
{
    std::array<MonthlyBill, 12> months{};
    double total = 0;
    double use = 0;
    double peakDemand = 0;
};

// The bill of a year of hourly use (8760 values, units per hour, from 1 January
// of `year`, which gives the day kinds; the days of `holidays` (1-366) take
// the schedules' holiday day). Throws std::invalid_argument
// naming the rate and block charge at fault (use past the last block, a block
// type not priced, sizes not rising, a ratchet that does not exist).
AnnualBill priceYear(
    const UtilityRate& rate, const std::vector<double>& hourlyUse, int year, const std::vector<int>& holidays = {});
// The same with the day kind of each of the 365 days given (RunCalendar.h)
// and the run periods in calendar order (none: the whole year): a month of
// no day of the run is not billed, and a ratchet looks back over the run's
// months in calendar order (December before January in a run across the
// year's end).
AnnualBill priceYear(const UtilityRate& rate, const std::vector<double>& hourlyUse, const std::vector<int>& dayKinds,
    const std::vector<RunPeriod>& runPeriods = {});
// The same with the demand taken from its own series (kW each hour) in
// place of the use: a standby service billed on a contracted demand while
// its energy charges price the energy it supplied.
AnnualBill priceYearOnDemand(const UtilityRate& rate, const std::vector<double>& hourlyUse,
    const std::vector<double>& hourlyDemand, const std::vector<int>& dayKinds,
    const std::vector<RunPeriod>& runPeriods = {});

// Cost of a quantity on a run of blocks (sizes as given, incremental or cumulative);
// `scale` multiplies the sizes (the billing demand of kWh/kW blocks).
// Throws std::invalid_argument naming `owner` when the quantity runs past the last block.
double priceBlocks(const BlockRun& run, bool cumulative, double quantity, double scale, const std::string& owner);

} // namespace zefsim::engine
