/*
 * Turns an engine progress report into display texts and a bar advance, and estimates a run's
 * length in the same bar steps. The two halves share g_hourlyAdvance: an estimate with hourly
 * reports sets it, and later texts for the hourly reports phase use it. The estimate therefore has
 * to come before the run whose bar it scales.
 */
#include "talvane/runs/ProgressTexts.h"

#include "common/Calendar.h"

#include <cstdio>

namespace talvane::runs {

namespace {

struct PhaseRow
{
    const char* text;
    int advance;
};
// Indexed directly by phase, so the rows must stay in the order of kPhaseAborting (0) to
// kPhaseHourlyReports (6). The last row's advance is not read; g_hourlyAdvance takes its place.
constexpr PhaseRow kPhases[] = {
    {"Aborting Simulation", 1},
    {"Performing Loads Calculations for", 5},
    {"Simulating HVAC Equipment for", 20},
    {"Simulating HVAC Plant for", 10},
    {"Calculating Utility Costs for", 2},
    {"Producing Summary and Verification Reports", 50},
    {"Producing Hourly Reports", 300},
};
constexpr const char* kDayNames[] = {
    "Sunday, ", "Monday, ", "Tuesday, ", "Wednesday, ", "Thursday, ", "Friday, ", "Saturday, ", "Holiday, "};
constexpr const char* kMonthNames[] = {"January", "February", "March", "April", "May", "June", "July", "August",
    "September", "October", "November", "December"};
// The days the estimate adds for each run period and design day.
constexpr int kDaysPerPeriod = 8;
// A year without a leap day, for the day numbers of the estimate.
constexpr bool kEstimateLeapYear = false;

int g_hourlyAdvance = 300;

} // namespace

int HourlyReportsAdvance() { return g_hourlyAdvance; }

ProgressTexts ProgressTextsFor(int phase, int dayKind, int month, int day, int year, const std::string& previousPhase)
{
    ProgressTexts texts;
    if (phase >= kPhaseAborting && phase <= kPhaseHourlyReports) {
        texts.phase = kPhases[phase].text;
        texts.advance = phase == kPhaseHourlyReports ? g_hourlyAdvance : kPhases[phase].advance;
    } else if (phase == kPhaseKeyFile) {
        texts.phase = "Writing Non-Hourly Results Key File";
    } else if (phase > kPhaseHourlyReports) {
        texts.phase = previousPhase;
    }
    // Phases 1 to 4 alone carry a day and date. Kinds 1 to 8 index kDayNames, so 8 gives "Holiday,
    // "; kinds 0, 9 and 10 set a date text and leave the day empty.
    if (phase >= kPhaseLoads && phase <= kPhaseUtilityCosts) {
        if (dayKind >= 1 && dayKind <= 8) {
            texts.day = kDayNames[dayKind - 1];
            const char* monthName = month >= 1 && month <= 12 ? kMonthNames[month - 1] : "";
            char date[64];
            std::snprintf(date, sizeof date, "%s %d, %d", monthName, day, year);
            texts.date = date;
        } else if (dayKind == 0) {
            texts.date = "- initializing -";
        } else if (dayKind == 9) {
            texts.date = "Heating Design Day(s)";
        } else if (dayKind == 10) {
            texts.date = "Cooling Design Day(s)";
        }
    }
    return texts;
}

int EstimateSimulationSteps(const StepModel& model)
{
    namespace cal = talvane::common::calendar;
    long long days = 0;
    for (const auto& p : model.runPeriods) {
        const bool valid = p[0] >= 1 && p[0] <= 12 && p[1] > 0 && p[2] >= 1 && p[2] <= 12 && p[3] > 0;
        if (valid)
            days += cal::dayOfYear(p[2], p[3], kEstimateLeapYear) - cal::dayOfYear(p[0], p[1], kEstimateLeapYear) + 1;
    }
    const long long periods = static_cast<long long>(model.runPeriods.size());
    // A single period from January 1 to December 31 has 365 days: 730 + (365 + 8) * 25 + 150 =
    // 10205 steps, and the final 1/300 share adds 34 for 10239. A period skipped as invalid still
    // counts in periods.
    long long steps = days * 2 + (days + kDaysPerPeriod * periods) * 25 + 3 * 50;
    long long designDays = 0;
    for (float n : model.designDayLengths)
        if (n > 0)
            designDays += static_cast<long long>(n);
    const long long designDayCount = static_cast<long long>(model.designDayLengths.size());
    if (designDayCount > 0)
        steps += (designDays + kDaysPerPeriod * designDayCount) * 25;
    if (model.hourlyReports > 0) {
        // Two hourly reports and three blocks make 500 steps, for the estimate and the phase's
        // later advance alike.
        g_hourlyAdvance = (model.hourlyReports + model.reportBlocks) * 100;
        steps += g_hourlyAdvance;
    }
    steps += steps / 300;
    return steps > 0x7fffffff ? 0x7fffffff : static_cast<int>(steps);
}

} // namespace talvane::runs
