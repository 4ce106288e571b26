// What the simulation progress window shows for each progress report of the
// engine (phase, day kind, date) and how far its bar moves, and the length
// of a run in bar steps estimated from the model before the run.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace talvane::runs {

// The engine's progress phases.
inline constexpr int kPhaseAborting = 0;
inline constexpr int kPhaseLoads = 1;
inline constexpr int kPhaseHvac = 2;
inline constexpr int kPhasePlant = 3;
inline constexpr int kPhaseUtilityCosts = 4;
inline constexpr int kPhaseSummaryReports = 5;
inline constexpr int kPhaseHourlyReports = 6;
inline constexpr int kPhaseKeyFile = -1;

struct ProgressTexts
{
    std::string phase;
    std::string day; // "Monday, " ...
    std::string date; // "January 3, 2003", a design-day text, "- initializing -"
    int advance = 1; // bar steps
};

// The texts of one report; previousPhase is kept for phases above 6.
ProgressTexts ProgressTextsFor(int phase, int dayKind, int month, int day, int year, const std::string& previousPhase);

// The bar advance of the hourly reports phase (300 until an estimate with
// hourly reports changes it; it keeps that value afterwards).
int HourlyReportsAdvance();

// The model's counts the estimate reads.
struct StepModel
{
    // BEGIN-MONTH, BEGIN-DAY, END-MONTH, END-DAY of each run period (a
    // period with a value missing or not above 0 adds no days).
    std::vector<std::array<int, 4>> runPeriods;
    std::vector<float> designDayLengths; // NUMBER-OF-DAYS of each design day
    int reportBlocks = 0;
    int hourlyReports = 0;
};
int EstimateSimulationSteps(const StepModel& model);

} // namespace talvane::runs
