/*
 * Builds the day and schedule tables of the simulation data and writes them as four records.
 * scheduleTables does the work without writing anything: it lays out 24 words per DAY-SCHEDULE,
 * then one header per SCHEDULE followed by all range records, whose day words are offsets into the
 * day table. SCHDATA calls it, writes each table after its counts and returns the counts. Values
 * come from the component blocks through valuesInForce and at, where anything missing reads as the
 * unset marker, so the builders need few checks of their own.
 */
#include "data/ScheduleData.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/KeywordValues.h"
#include "control/Streams.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "data/LoadsBuilder.h"
#include "data/StdWriter.h"
#include "data/TypeChecks.h"

#include <algorithm>
#include <cmath>

namespace parsek {

namespace {

using namespace bdl::Cmd;

constexpr std::int32_t kHours = 24;
// Words 1 to 8 hold the name, word 9 the number of ranges, word 11 the position of the first range
// and word 13 the schedule's type; words 10 and 12 stay 0.
constexpr std::int32_t kHeaderWords = 13;
// Month, day and the ten day slots.
constexpr std::int32_t kRangeWords = 12;
constexpr std::int32_t kDaySlots = 10;
constexpr std::int32_t kTemperatureType = 6; // TYPE code of a temperature schedule
constexpr std::int32_t kShortTypes = 10; // TYPE codes above it give 10 values

// Values in force 1..L of a component (markers where it has no block).
std::vector<Word> valuesInForce(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    const std::int32_t length = std::max(0, ctx.command(kind).valueLength());
    std::vector<Word> v(static_cast<std::size_t>(length), kMarkRequired);
    const std::int32_t block = componentBlock(ctx, component, kind);
    // The values in force are the third run of the block: with a block at 500, 10 header words and
    // a length of 25 they begin at 561.
    const std::int32_t from = block + ctx.command(kind).headerWords() + 2 * length + 1;
    // A component without a block, or one whose run lies outside the work array, keeps the
    // markers.
    if (block > 0 && ctx.ia.contains(from, length))
        std::ranges::copy(ctx.ia.span(from, length), v.begin());
    return v;
}

Word at(const std::vector<Word>& v, std::int32_t k)
{
    // k is a 1-based value position, and a position outside the vector reads as unset instead of
    // failing.
    return k >= 1 && k <= static_cast<std::int32_t>(v.size()) ? v[static_cast<std::size_t>(k - 1)] : kMarkRequired;
}

// Element r (1-based) of the stored list at a work-array position, and its
// number of entries.
std::int32_t listCount(const ParsekContext& ctx, Word position) { return listBlockIn(ctx, position).inUse(); }
Word listEntry(const ParsekContext& ctx, Word position, std::int32_t r)
{
    const ListView list = listBlockIn(ctx, position);
    return r >= 1 && r <= list.inUse() ? list.element(r - 1) : kMarkRequired;
}

std::int32_t intOf(Word realValue)
{
    if (!VALSET(realValue))
        return 0;
    // The 0.1 makes up for reals stored slightly below a whole number: 11.9999 becomes 12, while
    // 11.8 still gives 11.
    return static_cast<std::int32_t>(std::trunc(REALVIEW(realValue) + 0.1f));
}

// Where each WEEK-SCHEDULE slot (MON..SAT, SUN, HOL, HDD, CDD) lands in a
// range record's day words 3..12: Sunday first.
constexpr std::array<std::int32_t, kDaySlots> kSlotWord = {4, 5, 6, 7, 8, 9, 3, 10, 11, 12};

} // namespace

ScheduleTables scheduleTables(ParsekContext& ctx)
{
    ScheduleTables t;
    auto& n = t.counts;
    n.NVECT = std::max(0, ctx.command(DAY_SCHEDULE).componentCount());
    // Without DAY-SCHEDULEs there is nothing a schedule could refer to, so the SCHEDULE components
    // are not even counted.
    if (n.NVECT == 0)
        return t;
    n.LDAY = kHours * n.NVECT;
    t.days.assign(static_cast<std::size_t>(n.LDAY), 0);
    const bool metric = ctx.tables.unitSystem[0] != 0;
    const std::int32_t firstDay = ctx.command(DAY_SCHEDULE).firstComponent();
    for (std::int32_t i = 0; i < n.NVECT; ++i) {
        const std::int32_t day = firstDay + i;
        std::vector<Word> v = valuesInForce(ctx, day, DAY_SCHEDULE);
        const std::int32_t type = KEYVIEW(ctx, day, DAY_SCHEDULE);
        // Each day keeps its 24-word stride whatever its type, so a day with 10 values leaves its
        // last 14 words at 0.
        const std::int32_t hours = type > kShortTypes ? kShortTypes : kHours;
        std::vector<Word> hourly(static_cast<std::size_t>(hours));
        // The hourly values are value positions 2 onwards, so hour 1 is position 2 and hour 24 is
        // position 25.
        for (std::int32_t h = 1; h <= hours; ++h)
            hourly[static_cast<std::size_t>(h - 1)] = at(v, 1 + h);
        // A temperature schedule in metric input: every hourly value is a
        // temperature, whatever its size.
        if (type == kTemperatureType && metric)
            UNITCONV(ctx, hourly, bdlkey::UnitDirection::ToEnglish, 8, hours);
        std::ranges::copy(hourly, t.days.begin() + i * kHours);
    }

    n.NSCHED = std::max(0, ctx.command(SCHEDULE).componentCount());
    const std::int32_t firstSchedule = ctx.command(SCHEDULE).firstComponent();
    std::int32_t ranges = 0;
    for (std::int32_t i = 0; i < n.NSCHED; ++i)
        ranges += listCount(ctx, at(valuesInForce(ctx, firstSchedule + i, SCHEDULE), 5));
    // Two schedules with 3 and 1 ranges need 2 * 13 + 4 * 12 = 74 words. Position 5 in the count
    // above must stay the same value as P::WEEK_SCHEDULES below, because the fill writes one range
    // per entry of that list.
    n.LSCH = kHeaderWords * n.NSCHED + kRangeWords * ranges;
    t.schedules.assign(static_cast<std::size_t>(std::max(n.LSCH, 1)), 0);
    std::int32_t rangeAt = kHeaderWords * n.NSCHED; // 0-based word of the next range record
    std::int32_t rangesBefore = 0;
    for (std::int32_t i = 0; i < n.NSCHED; ++i) {
        const std::int32_t schedule = firstSchedule + i;
        const std::vector<Word> v = valuesInForce(ctx, schedule, SCHEDULE);
        namespace P = bdl::Pos::SCHEDULE;
        const Word months = at(v, P::MONTH), days = at(v, P::DAY), weeks = at(v, P::WEEK_SCHEDULES);
        const std::int32_t count = listCount(ctx, weeks);
        const auto header = t.schedules.begin() + kHeaderWords * i;
        const ComponentRec rec = componentRec(ctx, schedule);
        const SymbolRec name = symbolRec(ctx, rec.valid() ? rec.nameSymbol() : 0);
        if (name.valid())
            std::copy_n(name.name().begin(), 8, header);
        else
            std::fill_n(header, 8, kBlankWord);
        header[8] = count;
        // A 1-based position counted as if the schedule table followed directly on the day table.
        // With 2 days, 2 schedules and 3 ranges in the first, the first schedule gets 48 + 26 + 1
        // = 75 and the second 75 + 36 = 111.
        header[10] = n.LDAY + kHeaderWords * n.NSCHED + kRangeWords * rangesBefore + 1;
        header[12] = KEYVIEW(ctx, schedule, SCHEDULE);
        for (std::int32_t r = 1; r <= count; ++r) {
            const auto range = t.schedules.begin() + rangeAt;
            // The week list decides the number of ranges; where the month or day list is shorter,
            // the word becomes 0.
            range[0] = intOf(r <= listCount(ctx, months) ? listEntry(ctx, months, r) : kMarkRequired);
            range[1] = intOf(r <= listCount(ctx, days) ? listEntry(ctx, days, r) : kMarkRequired);
            const std::int32_t week = namedComponentOf(ctx, WEEK_SCHEDULE, listEntry(ctx, weeks, r));
            // A range whose week is not found gets an empty slot list, and its ten day words then
            // come from unset values.
            const std::vector<Word> slots = week > 0 ? valuesInForce(ctx, week, WEEK_SCHEDULE) : std::vector<Word>{};
            for (std::int32_t s = 1; s <= kDaySlots; ++s) {
                const std::int32_t day = namedComponentOf(ctx, DAY_SCHEDULE, at(slots, s + 1));
                // The offset is 0-based: the third DAY-SCHEDULE gives 48. kSlotWord counts words
                // from 1, so Monday goes to range[3] and Sunday to range[2]. A slot that names no
                // day gets 0.
                range[kSlotWord[static_cast<std::size_t>(s - 1)] - 1] = day > 0 ? (day - firstDay) * kHours : 0;
            }
            rangeAt += kRangeWords;
        }
        // Advanced only after the header is written, since the header needs the ranges of the
        // earlier schedules alone.
        rangesBefore += count;
    }
    // Keeps the length equal to the table, which has at least one word even when there are no
    // schedules.
    n.LSCH = std::max(n.LSCH, 1);
    return t;
}

ScheduleCounts SCHDATA(ParsekContext& ctx)
{
    // After an abort no record is written at all, and the caller gets default counts.
    if (ctx.reader.diag.abortCount > 0)
        return ScheduleCounts{};
    ScheduleTables t = scheduleTables(ctx);
    const auto& n = t.counts;
    // Each data record carries at least one word, so an empty table is written as a single 0.
    if (t.days.empty())
        t.days.assign(1, 0);
    if (t.schedules.empty())
        t.schedules.assign(1, 0);
    writeStdRecord(ctx, std::vector<Word>{n.NVECT, n.LDAY});
    writeStdRecord(ctx, t.days);
    // Without DAY-SCHEDULEs the four records are empty and nothing is dumped.
    if (n.NVECT > 0)
        dumpSection(ctx, "DAY-SCHEDULE", t.days);
    writeStdRecord(ctx, std::vector<Word>{n.NSCHED, n.LSCH});
    writeStdRecord(ctx, t.schedules);
    if (n.NVECT > 0)
        dumpSection(ctx, "SCHEDULES", t.schedules);
    return n;
}

} // namespace parsek
