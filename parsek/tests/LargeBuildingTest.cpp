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

// A read does not rely on the words an earlier read left in the array: each
// word it reads it has written first (or cleared itself). A read into an array
// whose every word holds an old pattern (as if a larger read had used all of
// it) writes what a fresh processor writes, and leaves in the host's view of
// the array, up to the last word it allocated, what a fresh processor leaves.
// Two patterns, so that a word read unwritten shows whatever it would decide;
// the office, the reference building and a generated one, so that each
// command reader, type module and data builder they reach takes its words.
TEST(LargeBuilding, AReadOverAnArrayFullOfOldWordsWritesWhatAFreshOneWrites)
{
    struct Building
    {
        const char* folder;
        const char* input;
        int spaces; // > 0: a generated building in place of the input
    };
    const Building buildings[] = {
        {"office", "office.inp", 0}, {"reference", "reference.inp", 0}, {"office", "office.inp", 40}};
    for (const Building& b : buildings) {
        const auto edit = [&b](std::string& text) {
            if (b.spaces > 0)
                text = bench::generatedBuilding(b.spaces);
        };
        const test::BuildingRun fresh(b.folder, b.input, edit);
        ASSERT_EQ(fresh.result, 0) << b.input;
        const stdfile::StdFile want = fresh.decoded();
        ASSERT_TRUE(want.loads.complete()) << b.input;
        const WorkArray& wantIa = fresh.ctx->ia;
        for (const Word pattern : {static_cast<Word>(0x5A5A5A5A), static_cast<Word>(-1)}) {
            SCOPED_TRACE(
                std::string(b.input) + " " + std::to_string(b.spaces) + " spaces, pattern " + std::to_string(pattern));
            test::BuildingRun reused(b.folder, b.input, edit);
            ASSERT_EQ(reused.result, 0);
            WorkArray& ia = reused.ctx->ia;
            std::ranges::fill(ia.span(1, ia.size()), pattern);
            ASSERT_EQ(test::readIn(*reused.ctx, reused.dir.path()), 0);

            const stdfile::StdFile got = reused.decoded();
            ASSERT_TRUE(got.loads.complete());
            ASSERT_EQ(got.loads.sections.size(), want.loads.sections.size());
            for (std::size_t s = 0; s < want.loads.sections.size(); ++s) {
                const stdfile::Section &x = got.loads.sections[s], &y = want.loads.sections[s];
                EXPECT_EQ(x.count, y.count) << "section " << s;
                EXPECT_TRUE(std::ranges::equal(x.data, y.data)) << "section " << s;
            }
            // The host's view through the pointer block, up to next-free.
            ASSERT_EQ(ia.nextFree(), wantIa.nextFree());
            const WordsIn gotWords(reused.ctx->block.workArray, static_cast<std::size_t>(ia.nextFree()));
            const WordsIn wantWords(fresh.ctx->block.workArray, static_cast<std::size_t>(ia.nextFree()));
            const auto [g, w] = std::ranges::mismatch(gotWords, wantWords);
            EXPECT_EQ(g, gotWords.end()) << "first differing word " << (g - gotWords.begin() + 1) << " of "
                                         << ia.nextFree();
        }
    }
}

} // namespace
} // namespace parsek
