// The schedule readers, the schedule data of the loads program and the TYPE
// checks across references, read from small inputs.
#include "components/Schedules.h"
#include "data/ScheduleData.h"
#include "data/TypeChecks.h"

#include "DataFixture.h"

namespace parsek {
namespace {

using namespace bdl::Cmd;

// Reads small schedule inputs and checks them at three stages: the messages in the listing, the
// values in a component's block, and the day and schedule arrays that scheduleTables() builds. A
// SCHEDULE refers to WEEK-SCHEDULEs and these to DAY-SCHEDULEs, and a lower level may also be
// defined inline. The fixture is itself a processor; table tests build a fresh one for each row,
// so that names and messages of one input do not reach the next. Changes to the unit system or the
// command and keyword tables must come before read().
struct ScheduleProcessor : test::DataProcessor
{
    // Position 1 is TYPE, so hour 1 is at position 2 and hour 24 at 25.
    float hour(std::int32_t day, int h) { return REALVIEW(third(day, DAY_SCHEDULE, 1 + h)); }
};

// A gtest fixture is abstract and cannot be a local object, so code that needs a fresh processor
// uses ScheduleProcessor itself.
class Schedules : public ::testing::Test, public ScheduleProcessor
{
};

// The readers' cases: the input, the messages it gives (each the number of
// times expected; "" for a clean read).
TEST_F(Schedules, ReaderCasesByTable)
{
    struct Case
    {
        const char* input;
        std::vector<std::pair<const char*, int>> messages;
    };
    // A whole-day group may be overridden by a later one, but hour 6 in both (5,6) and (6,7) is
    // reported; likewise (ALL) after (MON,WD) repeats days. (9) alone leaves 23 hours open, and
    // (WD) with (WE) leaves a day type open. In the first LIKE row D is short of hours 13 to 24,
    // and L, which gives those hours itself, adds no second message. The liked week is complete
    // although it names only MON.
    const Case cases[] = {
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,24) (0.5) ..)", {}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (9) (1) ..)", {{"INSUFFICIENT DATA", 1}}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,8) (0,0) ..)", {{"INCORRECT AMOUNT OF HOURLY DATA", 1}}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (13,12) (1) ..)", {{"STARTING HOUR GREATER THAN ENDING HOUR", 1}}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,24) (0) (5,6) (1) (6,7) (2) ..)", {{"HOUR REFERENCED TWICE", 1}}},
        // The data kind persists: 150 is out of the temperature range.
        {R"("D" = DAY-SCHEDULE TYPE = TEMPERATURE (1,12) TEMP (60) (13,24) (150) ..)", {{"VALUE NOT BETWEEN", 1}}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) SCALE = 2 ..)", {{"*UNUSED*", 1}}},
        {R"("D" = DAY-SCHEDULE (1,24) (1) ..)", {{"TYPE must be specified for this command", 1}}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..
            "W" = WEEK-SCHEDULE TYPE = FRACTION (WD) "D" (WE) "D" ..)",
            {{"INSUFFICIENT DATA", 1}}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..
            "W" = WEEK-SCHEDULE TYPE = FRACTION (MON,WD) "D" (ALL) "D" ..)",
            {{"MIXED PARAMETER TYPES IN LIST", 1}, {"DAY REFERENCED TWICE", 1}}},
        {R"("W" = WEEK-SCHEDULE TYPE = FRACTION (ALL) 12 ..)", {{"ILLEGAL SYMBOL", 1}}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..
            "W" = WEEK-SCHEDULE TYPE = FRACTION (ALL) "D" ..
            "S" = SCHEDULE TYPE = FRACTION THRU JUN 30 "W" THRU MAY 31 "W" ..)",
            {{"DATES NOT IN SEQUENCE", 1}}},
        {R"("S" = SCHEDULE THRU DEC 31 "W" ..)",
            {{"TYPE    NOT FIRST KEYWORD", 1}, {"TYPE must be specified for this command", 1}}},
        {R"("W" = WEEK-SCHEDULE TYPE = FRACTION (ALL) "D" ..
            "S" = SCHEDULE TYPE = FRACTION FROM DEC 31 "W" ..)",
            {{"EXPECTED    THRU", 1}}},
        {R"("S" = SCHEDULE TYPE = FRACTION ..)", {{"INSUFFICIENT DATA", 1}}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION HOURS (1,24) VALUES (1) ..)", {}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,24) 0.5 ..)", {}},
        {R"("D" = DAY-SCHEDULE TYPE = RADIATION (1,24) RADT (1300) ..)", {{"VALUE NOT BETWEEN", 1}}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,2,3) (1) ..)", {{"EXCEEDED LIST MAXIMUM OF 2 ITEMS", 1}}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (0,24) (1) ..)", {{"VALUE NOT BETWEEN", 1}}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,24) ..)", {{"INSUFFICIENT DATA", 1}}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,12) (0) ..
            "L" = DAY-SCHEDULE LIKE "D" TYPE = FRACTION (13,24) (1) ..)",
            {{"INSUFFICIENT DATA", 1}}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..
            "W" = WEEK-SCHEDULE TYPE = FRACTION FOO ..)",
            {{"UNKNOWN KEYWORD or PREVIOUS .. MISSING", 1}}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..
            "W" = WEEK-SCHEDULE TYPE = FRACTION (ALL) ..)",
            {{"INSUFFICIENT DATA", 1}}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..
            "W" = WEEK-SCHEDULE TYPE = FRACTION DAYS (ALL) D-SCH "D" ..
            "S" = SCHEDULE TYPE = FRACTION GROUP = ALL-SYSTEMS
              THRU DEC 31 W-SCH "W" ..)",
            {}},
        {R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..
            "W" = WEEK-SCHEDULE TYPE = FRACTION (ALL) "D" ..
            "L" = WEEK-SCHEDULE LIKE "W" TYPE = FRACTION (MON) "D" ..)",
            {}},
        {R"("W" = WEEK-SCHEDULE TYPE = FRACTION (ALL) "D" ..
            "S" = SCHEDULE TYPE = FRACTION THRU XYZ 31 "W" ..)",
            {{"INVALID MONTH ABBREVIATION", 1}}},
        {R"("W" = WEEK-SCHEDULE TYPE = FRACTION (ALL) "D" ..
            "S" = SCHEDULE TYPE = FRACTION THRU DEC 31 ..)",
            {{"INSUFFICIENT DATA", 1}}},
    };
    for (const Case& c : cases) {
        ScheduleProcessor fresh;
        fresh.read(c.input);
        const std::string text = fresh.listing();
        SCOPED_TRACE(c.input);
        if (c.messages.empty()) {
            EXPECT_EQ(fresh.ctx.reader.diag.abortCount, 0) << text;
        }
        for (const auto& [message, times] : c.messages)
            EXPECT_EQ(count(text, message), times) << message << "\n" << text;
    }
}

TEST_F(Schedules, HourAndValueGroupsFillTheValuesAndScaleHasNoEffect)
{
    // Hour 9 is given twice, first within the whole day and then alone; the later group wins. If
    // SCALE were applied, hours 1 and 9 would read 1.0 and 2.0 instead of 0.5 and 1.0.
    read(R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,24) (0.5) (9) (1) SCALE = 2 ..
            "B" = DAY-SCHEDULE TYPE = FRACTION (1,8) (0,0) ..)");
    const std::int32_t d = component("D", DAY_SCHEDULE);
    EXPECT_FLOAT_EQ(hour(d, 1), 0.5f);
    EXPECT_FLOAT_EQ(hour(d, 9), 1.0f);
    EXPECT_FLOAT_EQ(hour(d, 24), 0.5f);
    // The scale is kept as given, but in the array in force position 26 holds a mark and not a
    // number.
    EXPECT_EQ(REALVIEW(given(d, DAY_SCHEDULE, 26)), 2.0f);
    EXPECT_EQ(third(d, DAY_SCHEDULE, 26), kMarkUnused);
    // The skipped one claims no space.
    EXPECT_EQ(componentBlock(ctx, component("B", DAY_SCHEDULE), DAY_SCHEDULE), 0);
}

TEST_F(Schedules, WeekSlotsInlineDaysAndTheDefaultType)
{
    read(R"("W" = WEEK-SCHEDULE TYPE = TEMPERATURE (ALL) (1,24) (70) ..
            "D" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..
            "W2" = WEEK-SCHEDULE TYPE = FRACTION (ALL) "D" ..)");
    // The inline DAY-SCHEDULE inherits the WEEK-SCHEDULE's TYPE and a name.
    const std::int32_t inlineDay = component("Day Schedule   1", DAY_SCHEDULE);
    ASSERT_NE(inlineDay, 0) << listing();
    EXPECT_EQ(status(inlineDay, DAY_SCHEDULE, 1), 5);
    EXPECT_EQ(third(inlineDay, DAY_SCHEDULE, 1), bdl::Row::SCHEDULE_TYPE_TEMPERATURE);
    const std::int32_t w2 = component("W2", WEEK_SCHEDULE);
    // Slots follow TYPE, so slot 1 is at position 2; they hold the day schedule's symbol, not its
    // component number.
    for (int slot = 1; slot <= 10; ++slot)
        EXPECT_EQ(third(w2, WEEK_SCHEDULE, slot + 1), symbol("D")) << slot;
    // (ALL) gives the eight day types up to HOL. The two design days are filled in from MON and
    // carry status 1, as does the TYPE derived from the data kind below.
    EXPECT_EQ(status(w2, WEEK_SCHEDULE, 10), 1); // HDD from MON
    EXPECT_EQ(status(w2, WEEK_SCHEDULE, 11), 1); // CDD

    // Tables that give DAY-SCHEDULE no TYPE: the data kind names it.
    ScheduleProcessor untyped;
    // Without this the read would report a missing TYPE, as the reader cases show for a
    // DAY-SCHEDULE that starts with its hours.
    untyped.ctx.commandRow(DAY_SCHEDULE).typeCount() = 0;
    untyped.read(R"("T" = DAY-SCHEDULE (1,24) TEMPERATURES (20) ..)");
    const std::int32_t t = untyped.component("T", DAY_SCHEDULE);
    EXPECT_EQ(untyped.third(t, DAY_SCHEDULE, 1), bdl::Row::SCHEDULE_TYPE_TEMPERATURE);
    EXPECT_EQ(untyped.status(t, DAY_SCHEDULE, 1), 1);
}

TEST_F(Schedules, ScheduleDefinesItsWeekAndDayInline)
{
    read(R"("S" = SCHEDULE TYPE = FRACTION THRU JUN 30 (ALL) (1,24) (0.25)
            THRU DEC 31 (WD) (1,24) (1) (WEH) (1,24) (0) ..)");
    ASSERT_EQ(ctx.reader.diag.abortCount, 0) << listing();
    // The generated names are padded to 16 characters, so the blanks before the number are part of
    // the lookup: two here, three after "Day Schedule".
    const std::int32_t w1 = component("Week Schedule  1", WEEK_SCHEDULE);
    const std::int32_t d1 = component("Day Schedule   1", DAY_SCHEDULE);
    ASSERT_NE(w1, 0);
    ASSERT_NE(d1, 0);
    EXPECT_EQ(third(w1, WEEK_SCHEDULE, 1), bdl::Row::SCHEDULE_TYPE_FRACTION);
    EXPECT_EQ(third(d1, DAY_SCHEDULE, 1), bdl::Row::SCHEDULE_TYPE_FRACTION);
    EXPECT_FLOAT_EQ(hour(d1, 12), 0.25f);
    const ScheduleTables t = scheduleTables(ctx);
    EXPECT_EQ(t.counts.NVECT, 3);
    EXPECT_EQ(t.counts.NSCHED, 1);
    // Second range: MON..FRI the second DAY-SCHEDULE, SAT, SUN, HOL the third.
    const std::vector<Word> range2(t.schedules.begin() + 25, t.schedules.begin() + 37);
    EXPECT_EQ(range2, (std::vector<Word>{12, 31, 48, 24, 24, 24, 24, 24, 48, 48, 24, 24}));
}

TEST_F(Schedules, TheFiftyThirdThruIsRefusedAndTheFiftySecondStays)
{
    std::string input = R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..
        "W" = WEEK-SCHEDULE TYPE = FRACTION (ALL) "D" ..
        "X" = WEEK-SCHEDULE TYPE = FRACTION (ALL) "D" ..
        "S" = SCHEDULE TYPE = FRACTION
)";
    static constexpr const char* kMonths[] = {
        "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // Five dates a month keep the sequence rising: r = 0 is JAN 1, and r = 51 is month index 10,
    // day 2, so NOV 2.
    for (int r = 0; r < 52; ++r)
        input += std::string("  THRU ") + kMonths[r / 5] + " " + std::to_string(r % 5 + 1) + " \"W\"\n";
    // X differs from W only in name, so a 53rd range written over the last entry would show up in
    // the list of weeks.
    input += "  THRU DEC 31 \"X\" ..\n";
    read(input);
    const std::string text = listing();
    EXPECT_EQ(count(text, "EXCEEDED MAXIMUM FOR THIS ITEM OF 52"), 1) << text;
    const std::int32_t s = component("S", SCHEDULE);
    const ListView weeks = listBlockIn(ctx, third(s, SCHEDULE, 5));
    ASSERT_EQ(weeks.inUse(), 52);
    EXPECT_EQ(weeks.element(51), symbol("W"));
    const ListView months = listBlockIn(ctx, third(s, SCHEDULE, 3));
    EXPECT_EQ(REALVIEW(months.element(51)), 11.0f); // NOV 2, not DEC 31
}

TEST_F(Schedules, ScheduleDataCountsPositionsAndTheSundayFirstRecord)
{
    read(R"("D1" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..
            "D2" = DAY-SCHEDULE TYPE = FRACTION (1,24) (0) ..
            "W" = WEEK-SCHEDULE TYPE = FRACTION (ALL) "D1" (SUN) "D2" ..
            "S" = SCHEDULE TYPE = FRACTION THRU JUN 30 "W" THRU DEC 31 "W" ..)");
    ASSERT_EQ(ctx.reader.diag.abortCount, 0) << listing();
    const ScheduleTables t = scheduleTables(ctx);
    EXPECT_EQ(t.counts.NVECT, 2);
    // Two day schedules of 24 hours make 48 words; one schedule with two ranges takes 13 + 2 * 12
    // = 37.
    EXPECT_EQ(t.counts.LDAY, 48);
    EXPECT_EQ(t.counts.NSCHED, 1);
    EXPECT_EQ(t.counts.LSCH, 37);
    EXPECT_EQ(t.schedules[8], 2); // ranges
    // The position of the first range counts from 1 across the day values and then the schedule
    // words: 48 and 13 lie before it, giving 62.
    EXPECT_EQ(t.schedules[10], 48 + 13 + 1);
    EXPECT_EQ(t.schedules[12], bdl::Code::SCHEDULE_TYPE_FRACTION);
    const std::vector<Word> range1(t.schedules.begin() + 13, t.schedules.begin() + 25);
    EXPECT_EQ(range1, (std::vector<Word>{6, 30, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(t.schedules[25], 12);
    EXPECT_EQ(t.schedules[26], 31);
}

TEST_F(Schedules, MetricTemperatureScheduleConvertsEveryValue)
{
    ctx.tables.unitSystem[0] = 1;
    read(R"("T" = DAY-SCHEDULE TYPE = TEMPERATURE (1,6) (0) (7,12) (1)
        (13,18) (-5) (19,24) (20) ..)");
    const ScheduleTables t = scheduleTables(ctx);
    // Expected results follow F = 1.8 * C + 32, so 1 becomes 33.8 and -5 becomes 23; a 0 is
    // converted like any other value. Word 0 is hour 1 and word 18 is hour 19.
    EXPECT_NEAR(REALVIEW(t.days[0]), 32.0f, 1e-3) << listing();
    EXPECT_NEAR(REALVIEW(t.days[6]), 33.8f, 1e-3);
    EXPECT_NEAR(REALVIEW(t.days[12]), 23.0f, 1e-3);
    EXPECT_NEAR(REALVIEW(t.days[18]), 68.0f, 1e-3);
}

TEST_F(Schedules, TypeCheckReportsEachRunOfAWrongTypeOnce)
{
    struct Case
    {
        const char* week; // day types of the WEEK-SCHEDULE
        int messages;
    };
    // In the second row the right TUE ends the first run, so WED starts a new one and gives a
    // second message; THU to HOL are right again.
    const Case cases[] = {
        {R"((ALL) "T")", 1}, // eight wrong, one message
        {R"((MON) "T" (TUE) "F" (WED) "T" (THU,HOL) "F")", 2}, // wrong, right, wrong
        {R"((ALL) "F" (HDD) "T" (CDD) "T")", 0}, // design days are not examined
    };
    for (const Case& c : cases) {
        ScheduleProcessor fresh;
        fresh.read(std::string(R"("F" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..
            "T" = DAY-SCHEDULE TYPE = TEMPERATURE (1,24) (70) ..
            "W" = WEEK-SCHEDULE TYPE = FRACTION
            )") +
            c.week + R"( ..
            "S" = SCHEDULE TYPE = FRACTION THRU DEC 31 "W" ..)");
        SCOPED_TRACE(c.week);
        const std::string text = fresh.listing();
        EXPECT_EQ(count(text, "does not match TYPE for SCHEDULE"), c.messages) << text;
    }
}

TEST_F(Schedules, ReferenceOfTheWrongTypeListsTheAcceptedTypesLargestFirst)
{
    std::array<Word, kNameWords> name{};
    packText("Lobby Lights", name);
    // Three symbol numbers share one word in fields of 10 bits: 5, 9 and 7. Packed out of order,
    // they show that the listing sorts them.
    CODEORDER(ctx, name, 5 * 1024 * 1024 + 9 * 1024 + 7);
    CODEORDER(ctx, name, bdl::Row::SCHEDULE_TYPE_FRACTION);
    const std::string text = listing();
    const std::string five = unpackTrimmed(symbolRec(ctx, 5).name()), seven = unpackTrimmed(symbolRec(ctx, 7).name()),
                      nine = unpackTrimmed(symbolRec(ctx, 9).name());
    // Each search starts where the previous name was found, so all succeed only in the order 9, 7,
    // 5; a failed search makes the later ones fail too.
    const auto p9 = text.find(nine), p7 = text.find(seven, p9), p5 = text.find(five, p7);
    EXPECT_NE(p9, std::string::npos) << text;
    EXPECT_NE(p7, std::string::npos) << text;
    EXPECT_NE(p5, std::string::npos) << text;
    EXPECT_NE(text.find("expected a definition as TYPE = FRACTION"), std::string::npos) << text;

    // Read: a SPACE whose PEOPLE-SCHEDULE accepts FRACTION only names a
    // TEMPERATURE schedule.
    ScheduleProcessor fresh;
    // Keyword numbers count from 1, so keyword 1 of SPACE is the first row itself.
    const std::int32_t row = fresh.ctx.command(SPACE).firstKeywordRow() + bdl::KwNum::SPACE::PEOPLE_SCHEDULE - 1;
    keywordRow(fresh.ctx, row).acceptedCategories() = bdl::Row::SCHEDULE_TYPE_FRACTION;
    fresh.read(R"("T" = DAY-SCHEDULE TYPE = TEMPERATURE (1,24) (70) ..
        "W" = WEEK-SCHEDULE TYPE = TEMPERATURE (ALL) "T" ..
        "S" = SCHEDULE TYPE = TEMPERATURE THRU DEC 31 "W" ..
        "F1" = FLOOR ..
        "Room" = SPACE PEOPLE-SCHEDULE = "S" ..)");
    EXPECT_EQ(count(fresh.listing(), "The reference to S"), 1);
}

} // namespace
} // namespace parsek
