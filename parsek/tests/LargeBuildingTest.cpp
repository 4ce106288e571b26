// A building whose sections outgrow the keyword table file's record limit:
// the simulation data file still holds every section whole.
#include "DataFixture.h"

#include "bdlfile/Framing.h"
#include "bdlfile/KeyTableFile.h"
#include "bench/parsek/GeneratedBuilding.h"
#include "stdfile/StdCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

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

// The words of the array a read must leave as a fresh processor leaves them,
// up to next-free: the tables' rows in use (symbols, keywords, default
// tables, each kind's component rows or its one block) and every block placed
// after the tables. The rows not in use and the spare words of the component rows'
// 16-word grid are the tables' room: no read reads them before it writes them.
std::vector<bool> wordsInUse(const ParsekContext& ctx)
{
    const bdlkey::Lengths& l = ctx.caches.keyImage->lengths;
    std::vector<bool> use(static_cast<std::size_t>(ctx.ia.nextFree()) + 1, false);
    const auto mark = [&use](std::int64_t from, std::int64_t to) {
        for (std::int64_t p = std::max<std::int64_t>(from, 1); p <= to && p < std::ssize(use); ++p)
            use[static_cast<std::size_t>(p)] = true;
    };
    mark(1, static_cast<std::int64_t>(kGridRowWords) * ctx.tables.symbolControl[0]);
    mark(gridPosition(l.keywordLower), l.defaultsLast);
    if (l.exprFirst != 0)
        mark(l.exprFirst, l.exprLast);
    for (std::int32_t kind = 1; kind <= ctx.commandCount(); ++kind) {
        const auto cmd = ctx.command(kind);
        if (cmd.capacity() <= 0 || cmd.firstComponent() <= 0 || cmd.componentCount() <= 0)
            continue;
        // A kind without names has no component rows: its one block of
        // values lies at the position its first-component word holds.
        if (cmd.kindCode() == 0) {
            mark(static_cast<std::int64_t>(cmd.firstComponent()) + 1,
                static_cast<std::int64_t>(cmd.firstComponent()) + cmd.headerWords() + 3 * cmd.valueLength() +
                    cmd.extraWords());
            continue;
        }
        for (std::int32_t r = cmd.firstComponent(); r < cmd.firstComponent() + cmd.componentCount(); ++r)
            mark(gridPosition(r), gridPosition(r) + ComponentRec::kWords - 1);
    }
    mark(static_cast<std::int64_t>(l.lastFilled) + 1, ctx.ia.nextFree());
    return use;
}

// A read does not rely on the words an earlier read left in the array: each
// word it reads it has written first (or cleared itself). A read into an array
// whose every word holds an old pattern (as if a larger read had used all of
// it) writes what a fresh processor writes, and leaves in the host's view of
// the array, in every word in use, what a fresh processor leaves.
// Two patterns, so that a word read unwritten shows whatever it would decide;
// the office (also through macros), the reference building, an envelope test
// case and a generated building, so that each command reader, type module and
// data builder they reach takes its words.
TEST(LargeBuilding, AReadOverAnArrayFullOfOldWordsWritesWhatAFreshOneWrites)
{
    struct Building
    {
        const char* folder;
        const char* input;
        int spaces; // > 0: a generated building in place of the input
    };
    const Building buildings[] = {{"office", "office.inp", 0}, {"office", "office-macro.inp", 0},
        {"reference", "reference.inp", 0}, {"bestest", "case900-2020.inp", 0}, {"office", "office.inp", 40}};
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
            const std::vector<bool> use = wordsInUse(*fresh.ctx);
            const Word* gotWords = reused.ctx->block.workArray;
            const Word* wantWords = fresh.ctx->block.workArray;
            std::int32_t differ = 0, first = 0, compared = 0;
            for (std::int32_t p = 1; p <= ia.nextFree(); ++p) {
                if (!use[static_cast<std::size_t>(p)])
                    continue;
                ++compared;
                if (gotWords[p - 1] != wantWords[p - 1] && differ++ == 0)
                    first = p;
            }
            EXPECT_EQ(differ, 0) << "first differing word " << first << " of " << compared << " compared";
        }
    }
}

} // namespace
} // namespace parsek
