// The keyword rows of a set read once: what the walks of a component take
// from them, and the checks that keep a kept plan true to the rows.
#include "control/KeywordPlans.h"
#include "control/FlatIndex.h"
#include "control/KeywordValues.h"
#include "control/Tables.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <map>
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
    // The index learns which keyword follows which: the same order again
    // (each one tried first), then the reverse order, must still find what
    // the search finds.
    const std::size_t n = std::size(cases);
    for (std::size_t i = 0; i < 3 * n; ++i) {
        const auto& c = cases[i < 2 * n ? i % n : 3 * n - 1 - i];
        std::array<Word, 8> token{};
        packText(c.token, token);
        const std::int32_t searched =
            TABFIND(token, ctx.ia.span(gridPosition(keys.firstRow), kGridRowWords * keys.count), kGridRowWords,
                keys.count, NameMatch::Name16OrAbbreviation);
        EXPECT_EQ(searched, c.keyword) << c.token;
        EXPECT_EQ(plan.keywordNamed(std::span<const Word, 4>(token.data(), 4)), searched) << c.token << " at " << i;
    }
}

// The plan asked for last is answered without a search; asking for another
// set in between, copying or moving the kept plans must never answer with the
// wrong set's plan or with one the copy does not hold.
TEST(KeywordPlans, TheLastPlanAskedForIsTheRightOneAfterOthersCopiesAndMoves)
{
    ParsekContext ctx(4000);
    placeRows(ctx, 10, {{1, 1, 1}, {2, 1, 1}});
    placeRows(ctx, 20, {{1, 1, 1}, {2, 1, 6}});
    KeywordPlans& plans = ctx.caches.keywordPlans;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(plans.of(ctx, 10, 2).valueLength, 2);
        EXPECT_EQ(plans.of(ctx, 10, 2).valueLength, 2);
        EXPECT_EQ(plans.of(ctx, 20, 2).valueLength, 7);
        EXPECT_EQ(plans.of(ctx, 10, 1).valueLength, 1); // same first row, fewer rows
    }

    const KeywordPlan* original = &plans.of(ctx, 20, 2);
    KeywordPlans copy = plans;
    const KeywordPlan& copied = copy.of(ctx, 20, 2);
    EXPECT_NE(&copied, original); // the copy's own plan
    EXPECT_EQ(copied.valueLength, 7);
    plans.invalidate();
    EXPECT_EQ(copy.of(ctx, 20, 2).valueLength, 7);

    const KeywordPlan* held = &copy.of(ctx, 20, 2);
    KeywordPlans moved = std::move(copy);
    EXPECT_EQ(&moved.of(ctx, 20, 2), held); // the nodes moved with the map
    copy = KeywordPlans(); // the moved-from plans, reused
    EXPECT_EQ(copy.of(ctx, 20, 2).valueLength, 7);
    EXPECT_NE(&copy.of(ctx, 20, 2), held);
    copy = moved; // a copy assigned over plans that had one of their own last
    EXPECT_NE(&copy.of(ctx, 20, 2), held);
    EXPECT_EQ(copy.of(ctx, 10, 2).valueLength, 2);
}

// The index behind the name lookups against a plain map: the first value put
// under a key stays, keys differing in any one word are told apart, absent
// keys give 0, and growing keeps everything.
TEST(FlatIndex, FindsTheFirstValuePutUnderEachKeyAcrossGrowth)
{
    FlatIndex<4> index;
    std::map<std::array<std::int32_t, 4>, std::int32_t> expected;
    std::int32_t value = 1;
    for (std::int32_t n = 0; n < 600; ++n)
        for (std::size_t w = 0; w < 4; ++w) {
            std::array<std::int32_t, 4> key{kBlankWord, kBlankWord, kBlankWord, kBlankWord};
            key[w] = n % 300; // every key twice: the second put is ignored
            index.tryPut(key, value);
            expected.try_emplace(key, value);
            ++value;
        }
    for (const auto& [key, v] : expected)
        EXPECT_EQ(index.find(key), v);
    EXPECT_EQ(index.find({1, 2, 3, 4}), 0);
    EXPECT_EQ(index.find({0, 0, 0, 0}), 0);
    index.clear();
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.find(expected.begin()->first), 0);
}

} // namespace
} // namespace parsek
