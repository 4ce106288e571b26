// A building whose sections outgrow the keyword table file's record limit:
// the simulation data file still holds every section whole.
#include "DataFixture.h"

#include "bdlfile/Framing.h"
#include "bench/parsek/GeneratedBuilding.h"
#include "stdfile/StdCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace parsek {
namespace {

TEST(LargeBuilding, EverySectionIsWrittenWhole)
{
    const test::BuildingRun run(
        "office", "office.inp", [](std::string& text) { text = bench::generatedBuilding(150); });
    ASSERT_EQ(run.result, 0);
    const stdfile::StdFile file = run.decoded();
    ASSERT_TRUE(file.loads.complete());
    const stdfile::Section& windows = file.loads.sections[stdfile::kWindows];
    EXPECT_EQ(windows.count, 600);
    EXPECT_GT(windows.data.size() * 4, bdlkey::kMaxRecordBytes);
    for (const stdfile::Finding& f : stdfile::checkStdFile(file))
        ADD_FAILURE() << stdfile::formatFinding(f);
}

// A processor keeps buffers and work-array words from one read to the next:
// a smaller building read after a larger one writes what a fresh processor
// writes for it, with no word left over from the larger one.
TEST(LargeBuilding, SmallerReadAfterALargerOneLeavesNothingStale)
{
    const auto building = [](int spaces) {
        return [spaces](std::string& text) { text = bench::generatedBuilding(spaces); };
    };
    test::BuildingRun reused("office", "office.inp", building(120));
    ASSERT_EQ(reused.result, 0);
    std::ofstream(reused.input) << bench::generatedBuilding(30);
    ASSERT_EQ(test::readIn(*reused.ctx, reused.dir.path()), 0);
    const test::BuildingRun fresh("office", "office.inp", building(30));
    ASSERT_EQ(fresh.result, 0);

    const stdfile::StdFile got = reused.decoded(), want = fresh.decoded();
    ASSERT_TRUE(got.loads.complete());
    ASSERT_TRUE(want.loads.complete());
    EXPECT_EQ(got.loads.sections[stdfile::kWindows].count, 120);
    for (std::size_t s = 0; s < want.loads.sections.size(); ++s) {
        const stdfile::Section &a = got.loads.sections[s], &b = want.loads.sections[s];
        EXPECT_EQ(a.count, b.count) << "section " << s;
        EXPECT_TRUE(std::ranges::equal(a.data, b.data)) << "section " << s;
    }
}

// Every word an earlier read wrote reads 0 to the next one: a read into an
// array whose every word holds a pattern (as if a larger read had used all of
// it) writes what a fresh processor writes, and leaves none of the pattern in
// the host's view of the array. A clear that skipped words some part of the
// reading relies on being 0 (a lazier clear, or one that misses a stretch)
// shows the pattern.
TEST(LargeBuilding, AReadOverAnArrayFullOfOldWordsWritesWhatAFreshOneWrites)
{
    const auto building = [](std::string& text) { text = bench::generatedBuilding(40); };
    test::BuildingRun reused("office", "office.inp", building);
    ASSERT_EQ(reused.result, 0);
    WorkArray& ia = reused.ctx->ia;
    std::ranges::fill(ia.span(1, ia.size()), static_cast<Word>(0x5A5A5A5A));
    ia.clearUsed();
    ASSERT_EQ(test::readIn(*reused.ctx, reused.dir.path()), 0);
    const test::BuildingRun fresh("office", "office.inp", building);
    ASSERT_EQ(fresh.result, 0);

    const stdfile::StdFile got = reused.decoded(), want = fresh.decoded();
    ASSERT_TRUE(got.loads.complete());
    for (std::size_t s = 0; s < want.loads.sections.size(); ++s) {
        const stdfile::Section &a = got.loads.sections[s], &b = want.loads.sections[s];
        EXPECT_EQ(a.count, b.count) << "section " << s;
        EXPECT_TRUE(std::ranges::equal(a.data, b.data)) << "section " << s;
    }
    // The host's view through the pointer block holds no old word either.
    const Word* words = reused.ctx->block.workArray;
    EXPECT_EQ(std::count(words, words + ia.size(), static_cast<Word>(0x5A5A5A5A)), 0);
}

} // namespace
} // namespace parsek
