/*
 * Reduces a series of hourly values to the result slots that an hourly filter asks for.
 * planHourlyFilter turns the filter's words into a span of hours and up to three levels, a, b and
 * c, each with a window, a statistic and a mask of days and hours. applyHourlyFilter runs the
 * Engine over the series and notes for the slots which hours they came from. coincidentValues uses
 * those sources to take a second series at the same hours. The remaining functions compare filters
 * and move them to and from text files.
 */
#include "HourlyFilter.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdio>
#include <cstring>

#include "Calendar.h"
#include "FileAccess.h"
#include "Query.h"
#include "TextReading.h"
#include "common/AtomicFile.h"

namespace tallex {
namespace {

constexpr double kLargest = FLT_MAX; // 3.4028235e38: start of a running minimum

// One table row: the window and statistic behind a select code. The hours are 0 for month and span
// windows, whose length is worked out during the run.
struct LevelSpec
{
    FilterPlan::Level::Window window;
    int hours;
    Statistic op;
};

// Indexed by PeakSelect, so the order of the rows is part of the filter format: code 2 is the
// maximum over 24-hour windows.
constexpr LevelSpec kPeakTable[] = {
    {FilterPlan::Level::Fixed, 1, Statistic::Maximum},
    {FilterPlan::Level::Fixed, 1, Statistic::Minimum},
    {FilterPlan::Level::Fixed, 24, Statistic::Maximum},
    {FilterPlan::Level::Fixed, 24, Statistic::Minimum},
    {FilterPlan::Level::Fixed, 168, Statistic::Maximum},
    {FilterPlan::Level::Fixed, 168, Statistic::Minimum},
    {FilterPlan::Level::Month, 0, Statistic::Maximum},
    {FilterPlan::Level::Month, 0, Statistic::Minimum},
    {FilterPlan::Level::Span, 0, Statistic::Maximum},
    {FilterPlan::Level::Span, 0, Statistic::Minimum},
};

// Indexed by StatSelect: code 8 is the 24-hour average. Rows with equal contents must stay,
// because the position is the code and statGroup also works from that code.
constexpr LevelSpec kStatTable[] = {
    {FilterPlan::Level::Fixed, 1, Statistic::Value},
    {FilterPlan::Level::Fixed, 1, Statistic::Maximum},
    {FilterPlan::Level::Fixed, 1, Statistic::Minimum},
    {FilterPlan::Level::Fixed, 1, Statistic::Sum},
    {FilterPlan::Level::Fixed, 1, Statistic::Average},
    {FilterPlan::Level::Fixed, 1, Statistic::Maximum},
    {FilterPlan::Level::Fixed, 1, Statistic::Minimum},
    {FilterPlan::Level::Fixed, 24, Statistic::Sum},
    {FilterPlan::Level::Fixed, 24, Statistic::Average},
    {FilterPlan::Level::Fixed, 1, Statistic::Maximum},
    {FilterPlan::Level::Fixed, 1, Statistic::Minimum},
    {FilterPlan::Level::Fixed, 168, Statistic::Sum},
    {FilterPlan::Level::Fixed, 168, Statistic::Average},
    {FilterPlan::Level::Fixed, 1, Statistic::Maximum},
    {FilterPlan::Level::Fixed, 1, Statistic::Minimum},
    {FilterPlan::Level::Month, 0, Statistic::Sum},
    {FilterPlan::Level::Month, 0, Statistic::Average},
    {FilterPlan::Level::Fixed, 1, Statistic::Maximum},
    {FilterPlan::Level::Fixed, 1, Statistic::Minimum},
    {FilterPlan::Level::Span, 0, Statistic::Sum},
    {FilterPlan::Level::Span, 0, Statistic::Average},
};

// Both hour limits are inclusive and are compared with 0-23. A first hour above the last lets no
// hour through; the range does not wrap past midnight.
void setMask(FilterPlan::Level& level, const int32_t* days, int first, int last)
{
    for (int d = 0; d < 7; ++d)
        level.days[d] = days[d] != 0;
    level.firstHour = first;
    level.lastHour = last;
}

void setLevel(FilterPlan::Level& level, const LevelSpec& spec, int code)
{
    level.on = true;
    level.window = spec.window;
    level.fixedHours = spec.hours;
    level.op = spec.op;
    // run() needs the code later to tell the four kinds of level C apart.
    level.code = code;
}

// 0 Sunday ... 6 Saturday of a 0-based hour index of the year.
int weekdayOfHour(int year, int hourIndex)
{
    // The clamp covers a start of 8760, one past the last hour, which planHourlyFilter lets
    // through. The calendar's weekday is 1-based, hence the - 1.
    return dayOfWeekOfDayNumber(dayNumberOfHour(year, std::clamp(hourIndex, 0, kHoursPerYear - 1))) - 1;
}

int monthHours(int hourIndex)
{
    // run() asks for the length of the window after the current one, so the index can be 8760 at
    // the end of the year. It is clamped to December.
    return monthLength(monthOfHour(std::clamp(hourIndex, 0, kHoursPerYear - 1)), false) * 24;
}

// Length in hours of the unit that begins at hourIndex. The result is at least 1 in each case, an
// unknown type included, which keeps the interval loop of periodStatistics moving forward.
int unitLength(int type, int hourIndex, int spanLength)
{
    switch (type) {
    case code(SpanUnit::Year):
        return kHoursPerYear;
    case code(SpanUnit::WholeSpan):
        return std::max(spanLength, 1);
    case code(SpanUnit::Month):
        return monthHours(hourIndex);
    case code(SpanUnit::Week):
        return 168;
    case code(SpanUnit::Day):
        return 24;
    default:
        return 1;
    }
}

// Shows the filter as 61 words so that its fields can be read and written in a loop. The structure
// must not be larger than 244 bytes, or the copy would run over the array.
std::array<int32_t, 61> filterWords(const HourlyFilterType& filter)
{
    std::array<int32_t, 61> words{};
    std::memcpy(words.data(), &filter, sizeof filter);
    return words;
}

// 1-12 for a 0-based month word; 0 (no month) for anything else.
int monthNumber(int32_t zeroBased) { return zeroBased >= 0 && zeroBased <= 11 ? zeroBased + 1 : 0; }

bool isMissing(double v) { return v == kMissing; }

// Holds the state of one pass. The plan and the series are kept by reference and must outlive the
// object, and run() moves the result out, so an Engine is good for a single run.
class Engine
{
public:
    // The span ends where the series ends, not where the plan says, so a short series shortens the
    // span. A negative slot count is taken as 0.
    Engine(const FilterPlan& plan, const std::vector<double>& series, int slots)
        : plan_(plan), series_(series), spanEnd_(plan.spanStart + static_cast<int>(series.size()))
    {
        result_.slots.assign(static_cast<std::size_t>(std::max(slots, 0)), kMissing);
        result_.sources.assign(result_.slots.size(), SlotSource{});
    }

    FilterResult run();

private:
    struct Window
    {
        const FilterPlan::Level* level = nullptr;
        // count goes up with each hour of the window, passed only with those that get through the
        // mask; averages divide by passed.
        int count = 0, length = 1, start = 0, passed = 0;
        double sum = 0, current = 0;
    };

    // Takes an hour of the year, not a position in the series. An hour outside the series reads as
    // missing.
    double at(int hour) const
    {
        int k = hour - plan_.spanStart;
        return k >= 0 && k < static_cast<int>(series_.size()) ? series_[k] : kMissing;
    }
    bool passes(const FilterPlan::Level& level, int hour) const
    {
        int hourOfDay = hour % 24;
        // Missing values are rejected here, so they never enter a sum, an average or an extreme.
        return !isMissing(at(hour)) && hourOfDay >= level.firstHour && hourOfDay <= level.lastHour &&
            level.days[weekdayOfHour(plan_.year, hour)];
    }
    int windowLength(const FilterPlan::Level& level, int hour) const
    {
        switch (level.window) {
        case FilterPlan::Level::Month:
            return monthHours(hour);
        case FilterPlan::Level::Span:
            return std::max(plan_.spanLength, 1);
        default:
            return std::max(level.fixedHours, 1);
        }
    }
    // A maximum starts at 0, so with improves() only values above 0 can become one.
    double startExtreme(Statistic op) const { return op == Statistic::Minimum ? kLargest : 0.0; }
    bool improves(Statistic op, double candidate, double than) const
    {
        // A minimum ignores zeros: 5, 0, 3 gives 3. Equal values do not improve, so the earliest
        // hour of a tie is kept.
        return op == Statistic::Minimum ? (candidate != 0 && candidate < than) : candidate > than;
    }
    static bool isExtreme(Statistic op) { return op == Statistic::Maximum || op == Statistic::Minimum; }
    // A window's value under a sum or average statistic (else its last value).
    static double sumOrAverage(Statistic op, double sum, int passed, double last)
    {
        // The average divides by passed, so callers first make sure that at least one hour passed.
        return op == Statistic::Sum ? sum : op == Statistic::Average ? sum / passed : last;
    }
    // Writes to the current slot without moving on. A later store for the same interval therefore
    // replaces the earlier one, which is how a better extreme takes over.
    void store(double value, int firstHour, int hours)
    {
        if (slot_ >= result_.slots.size())
            return;
        result_.slots[slot_] = value;
        result_.sources[slot_] = {firstHour, hours};
    }
    // Statistic of a level over the window that starts at `first`.
    std::pair<double, int> windowStatistic(const FilterPlan::Level& level, int first) const;
    void periodStatistics(int start, int length);
    void periodValues(int start, int length);
    void plainValues();

    const FilterPlan& plan_;
    const std::vector<double>& series_;
    int spanEnd_;
    FilterResult result_;
    // Moved on only at the end of an interval in run(); the period functions fill the slots from 0
    // by themselves.
    std::size_t slot_ = 0;
};

// Scans one window afresh and returns its statistic with the hour of the extreme, or the first
// hour for other statistics. The window is cut at the end of the span.
std::pair<double, int> Engine::windowStatistic(const FilterPlan::Level& level, int first) const
{
    int end = std::min(first + windowLength(level, first), spanEnd_);
    double value = level.op == Statistic::Minimum ? kLargest : 0.0;
    int passed = 0, extremeHour = first;
    for (int h = first; h < end; ++h) {
        if (!passes(level, h))
            continue;
        double v = at(h);
        ++passed;
        switch (level.op) {
        case Statistic::Value:
            value = v;
            break;
        case Statistic::Maximum:
            // Taking the first passing value unconditionally lets a maximum be negative: -5, -2
            // gives -2. The running extremes in run() follow improves() instead.
            if (passed == 1 || v > value)
                value = v, extremeHour = h;
            break;
        case Statistic::Minimum:
            if (v < value)
                value = v, extremeHour = h;
            break;
        default:
            value += v;
        }
    }
    // Without this an empty window would return the start value, 0 or FLT_MAX, as if it were a
    // result, and an average would divide by 0.
    if (passed == 0)
        return {kMissing, first};
    if (level.op == Statistic::Average)
        value /= passed;
    return {value, extremeHour};
}

// Applies level b to each interval of one period, one slot per interval from slot 0. A period of
// 168 hours with daily intervals fills 7 slots.
void Engine::periodStatistics(int start, int length)
{
    const auto& b = plan_.b;
    // Everything is wiped first, so the latest period written is the one that remains.
    std::fill(result_.slots.begin(), result_.slots.end(), kMissing);
    std::fill(result_.sources.begin(), result_.sources.end(), SlotSource{});
    int end = std::min(start + length, spanEnd_);
    std::size_t slot = 0;
    // The slot advances even when no hour of the interval passed. That slot stays missing, and the
    // ones after it keep their places.
    for (int intervalStart = start; intervalStart < end && slot < result_.slots.size(); ++slot) {
        int intervalEnd =
            std::min(intervalStart + unitLength(plan_.intervalType, intervalStart, plan_.spanLength), end);
        double sum = 0, extreme = startExtreme(b.op), last = 0;
        int passed = 0, extremeHour = -1;
        for (int h = intervalStart; h < intervalEnd; ++h) {
            if (!passes(b, h))
                continue;
            double v = at(h);
            ++passed;
            sum += v;
            last = v;
            if (isExtreme(b.op) && improves(b.op, v, extreme))
                extreme = v, extremeHour = h;
        }
        if (isExtreme(b.op)) {
            if (extremeHour >= 0) {
                result_.slots[slot] = extreme;
                // An extreme is traced to its single hour, a sum or average to the whole interval.
                // coincidentValues depends on that difference.
                result_.sources[slot] = {extremeHour, 1};
            }
        } else if (passed > 0) {
            result_.slots[slot] = sumOrAverage(b.op, sum, passed, last);
            result_.sources[slot] = {intervalStart, intervalEnd - intervalStart};
        }
        intervalStart = intervalEnd;
    }
}

void Engine::periodValues(int start, int length)
{
    std::fill(result_.slots.begin(), result_.slots.end(), kMissing);
    std::fill(result_.sources.begin(), result_.sources.end(), SlotSource{});
    // The first, shortened week of a weekly span sits at its place within a full week.
    std::size_t offset =
        (plan_.spanType == code(SpanUnit::Week) && start == plan_.spanStart && length < 168) ? 168 - length : 0;
    // A first week of 48 hours has an offset of 120 and fills slots 120-167, so each weekday and
    // hour keeps its usual slot.
    for (int k = 0; k < length && start + k < spanEnd_; ++k)
        if (offset + k < result_.slots.size())
            result_.slots[offset + k] = at(start + k);
    // One source describes the entire run of hours; coincidentValues reads just this one when the
    // interval is an hour.
    if (!result_.sources.empty())
        result_.sources[0] = {start, length};
}

void Engine::plainValues()
{
    for (std::size_t k = 0; k < series_.size() && k < result_.slots.size(); ++k) {
        result_.slots[k] = series_[k];
        result_.sources[k] = {plan_.readStart + static_cast<int>(k), 1};
    }
}

// Makes one pass over the span, hour by hour. It tracks the extreme of the leading level and
// writes a result whenever a window, interval or period ends with something new.
FilterResult Engine::run()
{
    if (!plan_.anyLevel()) {
        plainValues();
        // The result is a member, so a plain return would copy it.
        return std::move(result_);
    }
    const FilterPlan::Level& a = plan_.a;
    const FilterPlan::Level& b = plan_.b;
    const FilterPlan::Level& c = plan_.c;
    // The leading level, c before a before b. Only its window collects values; the windows of the
    // others just count hours so that their ends are known.
    const FilterPlan::Level& used = c.on ? c : a.on ? a : b;
    const int start = plan_.spanStart;

    // Weeks start on WeekStartDay: the first week is cut short up to it.
    int shortfall = ((plan_.weekStartDay - weekdayOfHour(plan_.year, start)) % 7 + 7) % 7 * 24;
    // With weeks starting on day 1 and a span that begins on day 4, the shortfall is 4 days, so
    // the first week has 96 hours and the next ones 168.
    auto firstLength = [&](int type) {
        return (type == code(SpanUnit::Week) && shortfall > 0) ? shortfall : unitLength(type, start, plan_.spanLength);
    };

    Window win[3];
    const FilterPlan::Level* levels[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        win[i].level = levels[i];
        win[i].start = start;
        win[i].length = windowLength(*levels[i], start);
        // Weekly windows keep to the same weeks as the intervals and periods.
        if (levels[i]->window == FilterPlan::Level::Fixed && levels[i]->fixedHours == 168 && shortfall > 0)
            win[i].length = shortfall;
    }
    Window& wa = win[0];
    Window& wb = win[1];
    Window& wc = win[2];
    Window& wu = c.on ? wc : a.on ? wa : wb;

    // When this holds, extremes run across the entire span: they are not restarted at interval
    // ends, and slot_ stays where it is.
    const bool spanWideExtremes = plan_.intervalType == code(SpanUnit::Hour) || (a.on && b.on);
    // With level C in use the extremes start at 0: its minimum takes only
    // values below 0 (heating loads are negative) and its maximum only values
    // above 0.
    const auto spanStart = [&] { return c.on ? 0.0 : startExtreme(used.op); };
    // running is the best value so far, stored the one whose result has already been written or
    // marked. A difference between them means that there is something new to write.
    double running = spanStart(), stored = running;
    int runningHour = start;
    int periodStart = start, periodLength = firstLength(plan_.spanType), periodCount = 0;
    bool periodMarked = false;
    int intervalLength = firstLength(plan_.intervalType), intervalCount = 0;

    // Writes a period only if a new extreme fell into it. Each write wipes the slots, so what
    // remains in the end is the period that holds the extreme of the whole span.
    auto finishPeriod = [&](int length) {
        if (!periodMarked)
            return;
        if (b.on)
            periodStatistics(periodStart, length);
        else
            periodValues(periodStart, length);
        periodMarked = false;
    };

    for (int h = start; h < spanEnd_; ++h) {
        double v = at(h);
        if (passes(used, h)) {
            wu.current = v;
            wu.sum += v;
            ++wu.passed;
        }
        // The counter sits behind the test of the on flag, so levels that are off neither count
        // nor end.
        bool ended[3];
        // A window cut short by the end of the span ends with it.
        for (int i = 0; i < 3; ++i)
            ended[i] = levels[i]->on && (++win[i].count >= win[i].length || h + 1 == spanEnd_);

        if (c.on) {
            const auto extreme = static_cast<ExtremeSelect>(c.code);
            // The extremes of level C start at 0 (see above): a window-sum
            // minimum takes the minimum's rule, any other the maximum's.
            const Statistic sumRule = c.op == Statistic::Minimum ? Statistic::Minimum : Statistic::Maximum;
            if (extreme == ExtremeSelect::HourlyMaximum || extreme == ExtremeSelect::HourlyMinimum) {
                if (wc.passed > 0 && improves(c.op, wc.current, running))
                    running = wc.current, runningHour = h;
                // Waits for the end of level b's window, then stores b's statistic for the window
                // in which c's extreme improved.
                if (b.on && ended[1] && improves(c.op, running, stored) && running != stored) {
                    auto [value, hour] = windowStatistic(b, wb.start);
                    // When b is an extreme too, the source is the hour of c's extreme, not the
                    // hour at which b found its value.
                    if (isExtreme(b.op))
                        store(value, runningHour, 1);
                    else
                        store(value, wb.start, wb.length);
                    stored = running;
                }
            } else if (ended[2] && wc.passed > 0 && (extreme == ExtremeSelect::WindowSumMaximum || wc.current != 0)) {
                // Day sums of 10, 30 and 20 store at the first and second day, so the slot ends
                // with the second day's result.
                if (improves(sumRule, wc.sum, running))
                    running = wc.sum;
                if (b.on && running != stored && improves(sumRule, running, stored)) {
                    // Level b's statistic is taken from the first hour of c's window, so both
                    // describe the same stretch of time.
                    store(windowStatistic(b, wc.start).first, wc.start, wc.length);
                    stored = running;
                }
            }
        } else if (a.on) {
            if (ended[0] && wa.passed > 0) {
                if (improves(a.op, wa.current, running))
                    running = wa.current, runningHour = h;
                if (running != stored && improves(a.op, running, stored)) {
                    // With level b or hourly output the result needs the whole period, whose later
                    // hours have not been visited yet. The period is only marked here, and
                    // finishPeriod writes it.
                    if (b.on || plan_.intervalType == code(SpanUnit::Hour)) {
                        periodMarked = true;
                    } else {
                        auto [value, hour] = windowStatistic(a, wa.start);
                        // A one-hour window is traced to its hour, a longer one to its full
                        // length.
                        if (wa.length == 1)
                            store(value, hour, 1);
                        else
                            store(value, wa.start, wa.length);
                    }
                    stored = running;
                }
            }
        } else { // level B alone
            // Level b's extreme needs no window: each better hour overwrites the slot at once, and
            // the slot ends with the best hour of its interval.
            if (isExtreme(b.op)) {
                if (passes(b, h) && improves(b.op, v, running)) {
                    running = v;
                    store(v, h, 1);
                }
            } else if (ended[1] && wb.passed > 0) {
                double value = sumOrAverage(b.op, wb.sum, wb.passed, wb.current);
                // Several windows may end within one interval. Each overwrites the same slot, so
                // the last one with a passing hour stays.
                store(value, wb.start, wb.length);
            }
        }

        for (int i = 0; i < 3; ++i)
            if (ended[i]) {
                win[i].count = 0;
                win[i].passed = 0;
                win[i].sum = 0;
                win[i].start = h + 1;
                // Worked out anew because month windows differ in length, and because a shortened
                // first week is followed by full ones.
                win[i].length = windowLength(*levels[i], h + 1);
            }
        if (++periodCount >= periodLength) {
            // Has to run after the extremes of this hour are handled, so that an extreme in the
            // period's last hour still marks this period.
            finishPeriod(periodCount);
            periodStart = h + 1;
            periodCount = 0;
            periodLength = unitLength(plan_.spanType, h + 1, plan_.spanLength);
        }
        if (++intervalCount >= intervalLength) {
            if (!spanWideExtremes) {
                // The last slot is never left, so further intervals, if the span has more of them
                // than there are slots, write to that one.
                if (slot_ + 1 < result_.slots.size())
                    ++slot_;
                // Each interval starts its own search; otherwise a high value in January would
                // keep February from storing anything.
                running = stored = spanStart();
            }
            intervalCount = 0;
            intervalLength = unitLength(plan_.intervalType, h + 1, plan_.spanLength);
        }
    }
    // Covers a last period cut short by the end of the span. If that period was already finished,
    // the mark is clear and nothing happens.
    finishPeriod(periodCount);
    return std::move(result_);
}

} // namespace

// The zero initialisation matters: isDefaultFilter compares the structures byte by byte.
HourlyFilterType defaultHourlyFilter()
{
    HourlyFilterType filter{};
    filter.SpanType = code(SpanUnit::Year);
    filter.IntervalType = code(SpanUnit::Hour);
    return filter;
}

bool isDefaultFilter(const HourlyFilterType& filter)
{
    HourlyFilterType reference = defaultHourlyFilter();
    // Name and version do not change what the filter does.
    HourlyFilterType probe = filter;
    // The name and version are cleared in the copy to match the zeros of the reference.
    probe.Version = 0;
    std::memset(probe.Name, 0, sizeof probe.Name);
    return std::memcmp(&probe, &reference, sizeof probe) == 0;
}

// Turns the filter's raw words into hours of the year and levels. Words out of range are not
// reported: they fall back to a default or leave their level off.
FilterPlan planHourlyFilter(const HourlyFilterType& f, int year)
{
    FilterPlan plan;
    plan.year = year;
    plan.spanType = f.SpanType;
    plan.intervalType = f.IntervalType;
    plan.calendarSpan = f.CalendarSpan != 0;
    // The second modulo brings negative words into 0-6: -1 becomes 6.
    plan.weekStartDay = ((f.WeekStartDay % 7) + 7) % 7;

    // Words come from files and callers: work in 64 bits so no sum can overflow.
    int64_t start = 0, length = 24;
    if (f.SpanType == code(SpanUnit::Year)) {
        length = kHoursPerYear;
    } else if (plan.calendarSpan) {
        int month = monthNumber(f.StartMonth);
        // Months and days count from 0, and a month span ignores the day. StartMonth 1 with
        // StartDay 9 is 10 February: (31 + 9) * 24 = hour 960.
        int64_t d = f.SpanType == code(SpanUnit::Month) ? 0 : f.StartDay;
        start = (daysBeforeMonth(month, false) + d) * 24;
        switch (f.SpanType) {
        case code(SpanUnit::Month):
            length = monthLength(month, false) * 24;
            break;
        case code(SpanUnit::Week):
            length = 168;
            break;
        case code(SpanUnit::Day):
            length = 24;
            break;
        case code(SpanUnit::Hour):
            length = 1;
            break;
        default:
            break;
        }
    } else {
        start = (daysBeforeMonth(monthNumber(f.RangeStartMonth), false) + int64_t{f.RangeStartDay}) * 24;
        // The end day is included, hence the + 1: a range from day 0 to day 6 of the first month
        // gives 7 * 24 = 168 hours.
        int64_t end = (daysBeforeMonth(monthNumber(f.RangeEndMonth), false) + int64_t{f.RangeEndDay} + 1) * 24;
        length = end - start;
    }
    // A range that ends before it starts has a negative length and falls back to one day.
    if (length < 0 || length > kHoursPerYear)
        length = 24;
    if (start < 0 || start > kHoursPerYear)
        start = 0;
    plan.spanStart = static_cast<int>(start);
    plan.spanLength = static_cast<int>(length);

    // StatSelect in the interval's own group: level C has nothing to pick.
    auto inGroup = [&](int interval) {
        const StatGroup group = statGroup(f.StatSelect);
        return (interval == code(SpanUnit::Month) && group == StatGroup::Month) ||
            (interval == code(SpanUnit::Week) && group == StatGroup::Week) ||
            (interval == code(SpanUnit::Day) && group == StatGroup::Day);
    };
    // Level a applies to free ranges only, not to calendar spans or the full year. The bounds on
    // PeakSelect matter because it indexes kPeakTable.
    bool levelA = !plan.calendarSpan && f.SpanType != code(SpanUnit::Year) && f.PeakSelect >= 0 &&
        f.PeakSelect <= kLastPeakSelect;
    if (f.IntervalType >= code(SpanUnit::Month) && f.IntervalType <= code(SpanUnit::Hour) && levelA) {
        setLevel(plan.a, kPeakTable[f.PeakSelect], f.PeakSelect);
        setMask(plan.a, f.PeakDays, f.PeakFirstHour, f.PeakLastHour);
    }
    // Hourly output has no levels b and c; there, level a alone decides which period is shown.
    if (f.IntervalType >= code(SpanUnit::Month) && f.IntervalType <= code(SpanUnit::Day)) {
        if (f.StatSelect >= 0 && f.StatSelect <= kLastStatSelect) {
            setLevel(plan.b, kStatTable[f.StatSelect], f.StatSelect);
            setMask(plan.b, f.StatDays, f.StatFirstHour, f.StatLastHour);
        }
        if (f.ExtremeSelect >= code(ExtremeSelect::HourlyMaximum) &&
            f.ExtremeSelect <= code(ExtremeSelect::WindowSumMinimum) && !inGroup(f.IntervalType)) {
            const auto extreme = static_cast<ExtremeSelect>(f.ExtremeSelect);
            const bool maximum = extreme == ExtremeSelect::HourlyMaximum || extreme == ExtremeSelect::WindowSumMaximum;
            LevelSpec spec{FilterPlan::Level::Fixed, 1, maximum ? Statistic::Maximum : Statistic::Minimum};
            // A window-sum extreme has no window of its own and borrows that of the chosen
            // statistic: 24 hours for the day group, 168 for the week group. With no match it
            // stays at 1 hour.
            if (extreme == ExtremeSelect::WindowSumMaximum || extreme == ExtremeSelect::WindowSumMinimum) {
                const StatGroup group = statGroup(f.StatSelect);
                if (group == StatGroup::Day)
                    spec.hours = 24;
                else if (group == StatGroup::Week)
                    spec.hours = 168;
                else if (group == StatGroup::Month)
                    spec.window = FilterPlan::Level::Month;
                else if (f.StatSelect == kSpanSumStatSelect)
                    spec.window = FilterPlan::Level::Span;
            }
            setLevel(plan.c, spec, f.ExtremeSelect);
            setMask(plan.c, f.ExtremeDays, f.ExtremeFirstHour, f.ExtremeLastHour);
        }
    }

    plan.readStart = plan.spanStart;
    if (!plan.anyLevel() && f.SpanType == code(SpanUnit::Week) && plan.calendarSpan) {
        int day = plan.spanStart / 24;
        int weekday = weekdayOfHour(year, plan.spanStart);
        if (weekday != plan.weekStartDay)
            day = std::max(day - weekday + plan.weekStartDay, 0);
        // An unfiltered calendar week is moved to its week start: day 10 falling on weekday 3,
        // with weeks starting on day 0, reads from day 7, hour 168.
        plan.readStart = day * 24;
    }
    return plan;
}

// The first element of the series must be the hour plan.readStart. The changed plan is a local
// copy that lives until run() returns, as the Engine only refers to it.
FilterResult applyHourlyFilter(const FilterPlan& plan, const std::vector<double>& series, int slots)
{
    FilterPlan shifted = plan;
    shifted.spanStart = plan.readStart; // the series begins at the read start
    return Engine(shifted, series, slots).run();
}

// Takes the second series at the hours that gave the first its results. yearSeries is indexed by
// hour of the year from 0, not from the start of the span.
std::vector<double> coincidentValues(
    const FilterPlan& plan, const FilterResult& secondKey, const std::vector<double>& yearSeries, int slots)
{
    std::vector<double> out(static_cast<std::size_t>(std::max(slots, 0)), kMissing);
    auto at = [&](int h) { return h >= 0 && h < static_cast<int>(yearSeries.size()) ? yearSeries[h] : kMissing; };
    if (plan.intervalType == code(SpanUnit::Hour)) {
        if (secondKey.sources.empty() || secondKey.sources[0].hours <= 0)
            return out;
        SlotSource src = secondKey.sources[0];
        std::size_t offset = 0;
        if (plan.spanType == code(SpanUnit::Week)) {
            int weekday = weekdayOfHour(plan.year, src.firstHour);
            // Puts the run at its place within a full week: weeks starting on day 0 and a run from
            // midnight of weekday 3 give an offset of 72.
            offset = static_cast<std::size_t>(((weekday - plan.weekStartDay) % 7 + 7) % 7 * 24 + src.firstHour % 24);
        }
        for (int k = 0; k < src.hours; ++k)
            if (offset + k < out.size())
                out[offset + k] = at(src.firstHour + k);
        return out;
    }
    // Without level b, or with its plain value statistic, neither branch below applies and the
    // slots stay missing.
    const Statistic op = plan.b.on ? plan.b.op : Statistic::None;
    for (std::size_t s = 0; s < out.size() && s < secondKey.sources.size(); ++s) {
        SlotSource src = secondKey.sources[s];
        if (src.hours <= 0)
            continue;
        if (op == Statistic::Maximum || op == Statistic::Minimum) {
            // This is the second series' value at the hour of the first one's extreme, not an
            // extreme of its own.
            out[s] = at(src.firstHour);
        } else if (op == Statistic::Sum || op == Statistic::Average) {
            double sum = 0;
            int n = 0;
            for (int k = 0; k < src.hours; ++k)
                if (double v = at(src.firstHour + k); v != kMissing)
                    sum += v, ++n;
            // The average counts only the hours this series has, and with none of them the slot
            // stays missing.
            if (n > 0)
                out[s] = op == Statistic::Sum ? sum : sum / n;
        }
    }
    return out;
}

std::string formatHourlyFilter(const HourlyFilterType& filter)
{
    auto words = filterWords(filter);
    std::string name = boundedText(filter.Name, 48);
    std::string line;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8d,", filter.Version);
    line += buf;
    std::string quoted = "\"";
    // A quote inside the name is doubled, so it cannot be taken for the end of the field.
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    quoted.resize(std::max<std::size_t>(10, quoted.size()), ' ');
    line += quoted + ",";
    for (int w = 14; w <= 60; ++w) {
        std::snprintf(buf, sizeof buf, "%8d,", words[w]);
        line += buf;
    }
    return "\n;Filter Data\n" + line + "\n";
}

bool readHourlyFilterFile(const std::filesystem::path& path, HourlyFilterType& filter, std::string* error)
{
    CQVTextFile file;
    // A single attempt without a pause, so a file that cannot be opened fails at once.
    if (!openTextFile(file, path, RetryPolicy{1, {}})) {
        if (error)
            *error = "cannot open filter file " + path.string();
        return false;
    }
    // Reading goes into a copy, so an error halfway through leaves the caller's filter unchanged.
    HourlyFilterType read = filter;
    std::string message;
    bool ok = readTextItems(
        [&] {
            int32_t version = file.ReadLong();
            if (version != 1)
                return; // another version leaves the filter as it was
            read.Version = version;
            std::string name = file.ReadQuotedString().substr(0, 48);
            skipOptionalComma(file);
            std::memset(read.Name, 0, sizeof read.Name);
            std::memcpy(read.Name, name.data(), name.size());
            auto words = filterWords(read);
            for (int w = 14; w <= 60; ++w)
                words[w] = file.ReadLong();
            // Copies 47 words in one go, which relies on SpanType being word 14 and the fields
            // after it lying in file order.
            std::memcpy(&read.SpanType, &words[14], sizeof(int32_t) * 47);
        },
        "Error reading filter file " + path.string(), "The file ends before its last filter word.", message);
    if (!ok) {
        if (error)
            *error = message;
        return false;
    }
    filter = read;
    return true;
}

bool writeHourlyFilterFile(const std::filesystem::path& path, const HourlyFilterType& filter)
{
    // A CQVIOException becomes false; other exceptions, such as running out of memory, pass on to
    // the caller.
    try {
        talvane::common::WriteFileAtomically(path, formatHourlyFilter(filter));
        return true;
    } catch (const CQVIOException&) {
        return false;
    }
}

} // namespace tallex
