// RESET-SCHEDULE, read through the command loop: its values land in the
// DAY-SCHEDULE block, the supply aliases move to SUPPLY-HI and SUPPLY-LO,
// metric supply temperatures are marked "KVRT", and its faults are reported.
#include "data/ResetSchedule.h"
#include "data/SystemsData.h"

#include "DataFixture.h"
#include "stdfile/StdCheck.h"

#include <bit>
#include <string>

namespace parsek {
namespace {

using bdl::Cmd::DAY_SCHEDULE;

// Checks how RESET-SCHEDULE input ends up in a DAY-SCHEDULE block. A test feeds text to read(),
// then looks at component "R" through the arrays of its block, or searches the listing for
// messages. Position 1 holds TYPE, 2 and 3 the outside limits, 4 and 5 the supply limits, and 26 a
// marker word. The unit system has to be set before read(), and a second input gets its own
// processor, since components and messages stay in the context.
struct ResetProcessor : test::DataProcessor
{
    explicit ResetProcessor(bool metric = false)
    {
        if (metric)
            ctx.tables.unitSystem = {1, 1};
    }
    // Looked up by name on every call, so it is of use only after read(); 0 means that no
    // component has the name.
    std::int32_t reset() { return component("R", DAY_SCHEDULE); }
    // The block stores words, so a number is read back by its bits; converting the word that holds
    // 30.0 as an integer would give 1106247680.
    float inForce(int k) { return std::bit_cast<float>(third(reset(), DAY_SCHEDULE, k)); }
    float input(int k) { return std::bit_cast<float>(given(reset(), DAY_SCHEDULE, k)); }
};

TEST(ResetSchedule, ValuesAliasesAndTheMarkerWord)
{
    struct Case
    {
        const char* what;
        bool metric;
        const char* keywords;
        float supplyHi, supplyLo;
        bool kvrt;
    };
    // In the fourth row SUPPLY-HI takes the ratio 1.1 and drops the 30, yet the marker is still
    // expected because SUPPLY-LO comes from a TEMP. The last row has metric input but ratios only,
    // so metric units alone do not bring the marker.
    const Case cases[] = {
        {"metric TEMP aliases", true, "SUPPLY-HI-TEMP = 30 SUPPLY-LO-TEMP = 15", 30.0f, 15.0f, true},
        {"English RATIO aliases", false, "S-H-R = 1.2 S-L-R = 0.8", 1.2f, 0.8f, false},
        {"English direct values", false, "SUPPLY-HI = 105 SUPPLY-LO = 55", 105.0f, 55.0f, false},
        {"a RATIO wins over the TEMP of its limit", true, "S-H-T = 30 S-H-R = 1.1 S-L-T = 12", 1.1f, 12.0f, true},
        {"metric RATIO aliases only", true, "SUPPLY-HI-RATIO = 1.5 SUPPLY-LO-RATIO = 0.5", 1.5f, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetProcessor p(c.metric);
        p.read(std::string("\"R\" = RESET-SCHEDULE OUTSIDE-HI = 80 OUTSIDE-LO = 20\n   ") + c.keywords + " ..");
        ASSERT_NE(p.reset(), 0) << p.listing();
        EXPECT_EQ(p.ctx.reader.diag.abortCount, 0) << p.listing();
        EXPECT_FLOAT_EQ(p.inForce(4), c.supplyHi);
        EXPECT_FLOAT_EQ(p.inForce(5), c.supplyLo);
        EXPECT_FLOAT_EQ(p.input(4), c.supplyHi);
        EXPECT_EQ(p.status(p.reset(), DAY_SCHEDULE, 4), kStatusInput);
        // Raw words are compared: 0.0f has all bits clear, so one test serves emptied words and
        // zero hours alike.
        for (int k = 6; k <= 25; ++k) {
            EXPECT_EQ(p.third(p.reset(), DAY_SCHEDULE, k), 0) << k; // the aliases emptied, the hours 0.0
            EXPECT_EQ(p.given(p.reset(), DAY_SCHEDULE, k), 0) << k;
        }
        if (c.kvrt)
            EXPECT_EQ(p.third(p.reset(), DAY_SCHEDULE, 26), packWord("KVRT"));
        else
            EXPECT_FLOAT_EQ(p.inForce(26), 1.0f);
        EXPECT_FLOAT_EQ(p.inForce(27), 0.0f);
        // TYPE defaults to RESET-TEMP; the component is a reset schedule.
        EXPECT_EQ(p.third(p.reset(), DAY_SCHEDULE, 1), bdl::Row::SCHEDULE_TYPE_RESET_TEMP);
        // The call takes the component's number within its command, counted from 1: the first
        // component gives 0 + 1.
        EXPECT_TRUE(isResetSchedule(p.ctx, p.reset() - p.ctx.command(DAY_SCHEDULE).firstComponent() + 1));
        EXPECT_FLOAT_EQ(p.inForce(2), 80.0f);
    }
}

TEST(ResetSchedule, FaultsAreReportedAndTheComponentStillPlaced)
{
    struct Case
    {
        const char* what;
        bool metric;
        const char* input;
        const char* message; // expected once
    };
    // Equal outside limits of 60 and 60 are reported, so the high one must be strictly greater;
    // leaving both out brings the same message. The range row gives 500 against a maximum of 120.
    // VALUES is accepted in a DAY-SCHEDULE but is no keyword here, although the values share its
    // block.
    const Case cases[] = {
        {"metric SUPPLY-HI given directly", true,
            R"("R" = RESET-SCHEDULE O-H = 25 O-L = 5 SUPPLY-HI = 30 S-L-T = 12 ..)",
            "For metirc input, SUPPLY-HI-TEMP and SUPPLY-LO-TEMP"},
        {"OUTSIDE-HI equal to OUTSIDE-LO", false, R"("R" = RESET-SCHEDULE O-H = 60 O-L = 60 S-H = 100 S-L = 60 ..)",
            "OUT-SIDE-HI NOT GREATER THAN OUT-SIDE-LO"},
        {"no outside limits", false, R"("R" = RESET-SCHEDULE S-H = 100 S-L = 60 ..)",
            "OUT-SIDE-HI NOT GREATER THAN OUT-SIDE-LO"},
        {"LIKE an ordinary day schedule", false,
            R"("D" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..
               "R" = RESET-SCHEDULE LIKE "D" O-H = 70 O-L = 30 ..)",
            "SYMBOL WAS REFERENCED ON LINE"},
        {"a value out of range", false, R"("R" = RESET-SCHEDULE O-H = 500 O-L = 30 S-H = 100 S-L = 60 ..)",
            "VALUE GREATER THAN MAXIMUM OF 0.1200E+03"},
        {"an unknown keyword", false, R"("R" = RESET-SCHEDULE O-H = 70 O-L = 30 VALUES = 1 ..)",
            "UNKNOWN KEYWORD or PREVIOUS .. MISSING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetProcessor p(c.metric);
        p.read(c.input);
        const std::string text = p.listing();
        EXPECT_EQ(p.count(text, c.message), 1) << text;
        ASSERT_NE(p.reset(), 0);
        // A fault does not cost the component its block: a position above 0 shows that space was
        // claimed.
        EXPECT_GT(componentBlock(p.ctx, p.reset(), DAY_SCHEDULE), 0) << text;
    }
    // The metric direct value stays where it was given.
    ResetProcessor metric(true);
    metric.read(R"("R" = RESET-SCHEDULE O-H = 25 O-L = 5 SUPPLY-HI = 30 SUPPLY-LO = 12 ..)");
    EXPECT_FLOAT_EQ(metric.inForce(4), 30.0f);
    EXPECT_FLOAT_EQ(metric.inForce(26), 1.0f);
}

TEST(ResetSchedule, LikeTakesTheLikedValuesAndItsMarker)
{
    ResetProcessor p(true);
    // R gives only O-L, and its 0 must replace the liked 5: a given zero counts as a value, not as
    // missing.
    p.read(R"("A" = RESET-SCHEDULE O-H = 25 O-L = 5 S-H-T = 30 S-L-T = 14 ..
              "R" = RESET-SCHEDULE LIKE "A" O-L = 0 ..)");
    const std::string text = p.listing();
    EXPECT_EQ(p.count(text, "SYMBOL WAS REFERENCED"), 0) << text;
    EXPECT_FLOAT_EQ(p.inForce(2), 25.0f);
    EXPECT_FLOAT_EQ(p.inForce(3), 0.0f);
    EXPECT_FLOAT_EQ(p.inForce(4), 30.0f);
    EXPECT_FLOAT_EQ(p.inForce(5), 14.0f);
    EXPECT_EQ(p.status(p.reset(), DAY_SCHEDULE, 4), bdlkey::kStatusLiked);
    // The liked supply temperatures are degrees Celsius still.
    EXPECT_EQ(p.third(p.reset(), DAY_SCHEDULE, 26), packWord("KVRT"));
}

TEST(ResetSchedule, StorageAndTheMarkTableLimit)
{
    // The block takes its DAY-SCHEDULE size and no more.
    ResetProcessor p;
    const std::int32_t free = p.ctx.ia.nextFree();
    p.read(R"("R" = RESET-SCHEDULE O-H = 70 O-L = 30 S-H = 100 S-L = 60 ..)");
    const auto day = p.ctx.command(DAY_SCHEDULE);
    EXPECT_EQ(componentBlock(p.ctx, p.reset(), DAY_SCHEDULE), free);
    // The block is a header, three arrays of equal length and the extra words, so the next free
    // word must lie right behind them.
    EXPECT_EQ(p.ctx.ia.nextFree(), free + day.headerWords() + 3 * day.valueLength() + day.extraWords());
    // A reset schedule beyond the mark table is refused with a diagnostic.
    std::string input;
    // One more than the table holds: with the limit of 200 this makes R1 to R201.
    for (int i = 1; i <= kResetMarks + 1; ++i)
        input += "\"R" + std::to_string(i) + "\" = RESET-SCHEDULE O-H = 70 O-L = 30 S-H = 100 S-L = 60 ..\n";
    ResetProcessor many;
    many.read(input);
    const std::string text = many.listing();
    EXPECT_EQ(many.count(text, "EXCEEDED MAXIMUM FOR THIS ITEM OF 200"), 1) << text.substr(text.size() - 2000);
    // Block position 0 means nothing was claimed; R200 shows that the last mark can still be used.
    EXPECT_EQ(componentBlock(many.ctx, many.component("R201", DAY_SCHEDULE), DAY_SCHEDULE), 0);
    EXPECT_GT(componentBlock(many.ctx, many.component("R200", DAY_SCHEDULE), DAY_SCHEDULE), 0);
}

TEST(ResetSchedule, ServesASchedulesDaysAndBuildsIntoTheDataFile)
{
    // A reset schedule is a DAY-SCHEDULE to the week schedules and the
    // schedule TYPE check, and the data build takes it as one.
    ResetProcessor p;
    // R gives no TYPE and relies on the RESET-TEMP default, which must match the TYPE of W and S.
    p.read(R"("F1" = FLOOR ..
"Room" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 ..
RUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..
"R" = RESET-SCHEDULE O-H = 70 O-L = 30 S-H = 100 S-L = 60 ..
"W" = WEEK-SCHEDULE TYPE = RESET-TEMP (ALL) "R" ..
"S" = SCHEDULE TYPE = RESET-TEMP THRU DEC 31 "W" ..)",
        0);
    const std::string text = p.listing();
    EXPECT_EQ(p.ctx.reader.diag.abortCount, 0) << text;
    EXPECT_EQ(p.count(text, "does not match TYPE"), 0) << text;
    const stdfile::StdFile f = p.decoded();
    EXPECT_TRUE(f.findings.empty());
    for (const auto& finding : stdfile::checkStdFile(f))
        ADD_FAILURE() << stdfile::formatFinding(finding);
}

} // namespace
} // namespace parsek
