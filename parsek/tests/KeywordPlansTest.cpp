// The keyword rows of a set read once: what the walks of a component take
// from them, and the checks that keep a kept plan true to the rows.
#include "control/KeywordValues.h"
#include "control/Tables.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <span>
#include <stdexcept>

namespace parsek {
namespace {

struct Row
{
    std::int32_t position, type, count;
};

// Writes keyword rows from grid row `first` on.
void placeRows(ParsekContext& ctx, std::int32_t first, std::initializer_list<Row> rows)
{
    std::int32_t r = first;
    for (const Row& row : rows) {
        const KeywordRow kw = keywordRow(ctx, r++);
        kw.position() = row.position;
        kw.valueType() = row.type;
        kw.valueCount() = row.count;
    }
}

TEST(KeywordPlans, TakeEachPositionOnceAndTheArraysLength)
{
    ParsekContext ctx(4000);
    // A set whose values start at position 20: a number of three values, a
    // keyword sharing them, a list (one word in the arrays) and a text.
    placeRows(ctx, 10, {{20, 1, 3}, {20, 1, 1}, {23, 11, 5}, {24, 4, 2}, {0, 1, 1}});
    const KeywordPlan& plan = keywordPlan(ctx, KeywordSet{10, 5});
    ASSERT_EQ(plan.keywords.size(), 5u);
    EXPECT_EQ(plan.keywords[2].index, 4);
    EXPECT_EQ(plan.keywords[0].count, 3);
    // The fill takes the first keyword of each position; none without one.
    std::vector<std::int32_t> filled;
    for (const PlannedFill& fill : plan.fills) {
        filled.push_back(fill.row);
        const PlannedKeyword& kw = plan.keywords[static_cast<std::size_t>(fill.row - 10)];
        EXPECT_EQ(fill, (PlannedFill{kw.row, kw.position, kw.count, kw.type, kw.referenceKind}));
    }
    EXPECT_EQ(filled, (std::vector<std::int32_t>{10, 12, 13}));
    EXPECT_EQ(valueLength(ctx, KeywordSet{10, 5}), 6); // 3 + the list's word + 2 text words
    EXPECT_EQ(&keywordPlan(ctx, KeywordSet{10, 5}), &plan); // kept
    EXPECT_EQ(keywordPlan(ctx, KeywordSet{10, 2}).keywords.size(), 2u); // another set of the same rows
}

TEST(KeywordPlans, ARowOutsideTheArrayIsRefusedAsReadingItIs)
{
    ParsekContext ctx(4000);
    const std::int32_t lastRow = 4000 / kGridRowWords;
    EXPECT_THROW(keywordPlan(ctx, KeywordSet{lastRow - 1, 3}), std::out_of_range);
    // The default fill passes over such rows.
    EXPECT_EQ(ctx.caches.keywordPlans.of(ctx, lastRow - 1, 3).firstInvalidRow, lastRow + 1);
}

TEST(KeywordPlans, AKeptPlanFollowsTheRowsOnlyWhenDropped)
{
    ParsekContext ctx(4000);
    placeRows(ctx, 10, {{1, 1, 1}, {2, 1, 1}});
    ASSERT_EQ(valueLength(ctx, KeywordSet{10, 2}), 2);
    keywordRow(ctx, 11).valueCount() = 4; // written behind the cache's back
#ifdef TALVANE_CHECK_CACHES
    EXPECT_THROW(valueLength(ctx, KeywordSet{10, 2}), std::logic_error); // the check finds it stale
#else
    EXPECT_EQ(valueLength(ctx, KeywordSet{10, 2}), 2); // the kept plan answers
#endif
    ctx.caches.keywordPlans.invalidate(); // as loading, converting or a host's write does
    EXPECT_EQ(valueLength(ctx, KeywordSet{10, 2}), 5);
}

// The plan's index of the rows' names finds the keyword the search of the
// rows finds: the first of a repeated name, an abbreviation only for a token
// of at most eight characters, and the name before an abbreviation.
TEST(KeywordPlans, TheNameIndexFindsWhatTheRowSearchFinds)
{
    ParsekContext ctx(4000);
    struct Named
    {
        const char* name;
        const char* abbreviation;
    };
    const Named rows[] = {{"HEIGHT", "H"}, {"WIDTH", "W"}, {"HEIGHT", "HT"}, {"W", "WD"}, {"LIGHTING-SCHEDULE", "LS"},
        {"LIGHTING", "LT"}, {"AZIMUTH", "LIGHTING"}};
    std::int32_t r = 10;
    for (const Named& row : rows) {
        const KeywordRow kw = keywordRow(ctx, r++);
        packText(row.name, kw.name());
        packText(row.abbreviation, kw.abbreviation());
        kw.position() = r;
        kw.valueType() = 1;
        kw.valueCount() = 1;
    }
    const KeywordSet keys{10, static_cast<std::int32_t>(std::size(rows))};
    const KeywordPlan& plan = keywordPlan(ctx, keys);
    const struct
    {
        const char* token;
        std::int32_t keyword;
    } cases[] = {{"HEIGHT", 1}, {"HT", 3}, {"H", 1}, {"W", 4}, {"WD", 4}, {"LIGHTING", 6}, {"LIGHTING-SCHEDULE", 5},
        {"LS", 5}, {"LIGHTING-SCHEDUL", 5}, {"AZIMUTH", 7}, {"DEPTH", 0}, {"LIGHTINGX", 0}};
    for (const auto& c : cases) {
        std::array<Word, 8> token{};
        packText(c.token, token);
        const std::int32_t searched =
            TABFIND(token, ctx.ia.span(gridPosition(keys.firstRow), kGridRowWords * keys.count), kGridRowWords,
                keys.count, NameMatch::Name16OrAbbreviation);
        EXPECT_EQ(searched, c.keyword) << c.token;
        EXPECT_EQ(plan.keywordNamed(std::span<const Word, 4>(token.data(), 4)), searched) << c.token;
    }
}

} // namespace
} // namespace parsek
