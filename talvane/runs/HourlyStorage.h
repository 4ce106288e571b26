// The hourly results kept after a run: the energy-shape table (run base +
// ".csv") and the Ky-Vis export (run base + " - Ky-Vis.zip", a tagged text
// packed alone into a ZIP archive). Both give, for every day of the run
// year, 24 hourly values per end use in electricity and natural gas; the
// office equipment, the cooking and the rest of the miscellaneous use are
// derived from the spaces' equipment and schedules.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace talvane::runs {

inline constexpr int kHourlyEnergyShapeCsv = 1;
inline constexpr int kHourlyKyVis = 2;
inline constexpr int kExportEndUses = 11;
inline constexpr int kDaysInExportYear = 365;

// A schedule as the model gives it: week ranges, each up to and including
// its through-date, each with a day schedule of 24 fractions for the day
// types 0 Monday .. 4 Friday, 5 Saturday, 6 Sunday, 7 holiday.
struct HourlySchedule
{
    struct Week
    {
        int throughMonth = 12, throughDay = 31;
        std::array<std::array<double, 24>, 8> days{};
    };
    std::vector<Week> weeks; // empty: the schedule was not found (fractions 0)
};

// What the export reads from the model. A reader that meets a value it
// cannot use (a space value missing or not above 0, a holiday entry out of
// range, a schedule that cannot be read) sets failure to say which.
struct HourlyModelData
{
    int runYear = 0; // 0: not readable
    std::string failure;
    double officeElectric = 0, cookingElectric = 0, cookingGas = 0; // kW, kW, kBtu/h at full schedule
    HourlySchedule officeSchedule, cookingSchedule;
    int holidayType = 0; // 2 official holidays, 3 the listed dates, else none
    std::vector<std::pair<int, int>> listedHolidays; // (month, day)
    // The Ky-Vis site tags in their order (tag, text), only those given.
    std::vector<std::pair<std::string, std::string>> siteTags;
};

// The run's meter results. annual: the 13 end-use totals of meter 0 (EM1)
// or 1 (FM1); fewer than 13 values: not read. hourly: for (meter, variable
// code) pairs, the 8760 values of each in the order asked; fewer: failed.
struct HourlyResultSource
{
    std::function<std::vector<float>(int meter)> annual;
    std::function<std::vector<float>(const std::vector<std::pair<int, int>>& queries)> hourly;
};
// The source over the run's files through the result catalogue.
HourlyResultSource TallexHourlyResults(const std::string& catalogueFolder, const std::string& runBase);

// Day types of the 365 days of year (0 Monday .. 6 Sunday, 7 holiday).
std::array<int, kDaysInExportYear> ExportDayTypes(
    int year, int holidayType, const std::vector<std::pair<int, int>>& listed);
// Daylight saving time: the first day of year (1-based) and the day it ends
// before (the first Sunday among days 91-97, the last among days 298-304).
std::pair<int, int> DaylightSavingDays(int year);

// The Ky-Vis settings' properties and the site tags they become, in the
// order the tags are written.
std::span<const std::pair<const char*, const char*>> KyVisSiteTags();

struct KyVisCounts
{
    int sites = 0, records = 0;
};

// The counts of the last Ky-Vis export, kept for the batch driver (0 until
// an export is written; reset at the start of every storage).
void ResetKyVisCounts();
void GetKyVisCounts(int* sites, int* records);

// Stores the hourly results of a completed run; flags 0 reads and writes
// nothing. Every problem goes to report, none is silent, and none changes
// the run's outcome. The counts of the Ky-Vis export are returned.
KyVisCounts StoreHourlyResults(int flags, const std::string& runBase, const HourlyModelData& model,
    const HourlyResultSource& results, const std::function<void(const std::string&)>& report);

// Packs file into a ZIP archive at archive (replaced whole); the reason
// when it could not be written (nothing then is left at archive).
std::optional<std::string> ZipSingleFile(const std::string& file, const std::string& archive);

} // namespace talvane::runs
