// The name index beside the symbol table finds what a scan from row 1 finds.
#include "control/SymbolIndex.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace parsek {
namespace {

std::array<Word, kNameWords> name(const std::string& text)
{
    std::array<Word, kNameWords> words{};
    packText(text, words);
    return words;
}

// The first row from row 1 on that holds the name (and kind).
std::int32_t scan(const ParsekContext& ctx, WordsIn n, std::int32_t kind, bool matchKind)
{
    for (std::int32_t s = 1; s <= ctx.tables.symbolControl[0]; ++s) {
        const SymbolRec rec = symbolRec(ctx, s);
        if (std::equal(n.begin(), n.end(), rec.name().begin()) && (!matchKind || rec.kindCode() == kind))
            return s;
    }
    return 0;
}

TEST(SymbolIndex, AgreesWithTheScanThroughDefinitionsDuplicatesAndResets)
{
    ParsekContext ctx(400000);
    ctx.tables.symbolControl = {0, 5000, 0};
    ctx.ia.setNextFree(16 * 5000);
    std::mt19937 random(7);
    const auto pick = [&] { return "N" + std::to_string(random() % 300); };
    for (int step = 0; step < 3000; ++step) {
        const auto n = name(pick());
        const std::int32_t kind = static_cast<std::int32_t>(random() % 3);
        switch (random() % 4) {
        case 0:
            SYMDEF(ctx, n, kind); // a name used twice makes a row never found again
            break;
        case 1:
            SYMFWD(ctx, n, kind, 0);
            break;
        default:
            ASSERT_EQ(SYMFIND(ctx, n), scan(ctx, n, 0, false)) << step;
            ASSERT_EQ(SYMFINDK(ctx, n, kind), scan(ctx, n, kind, true)) << step;
        }
        if (step == 1500) {
            // The table cut back (a new input) and rows changed from outside.
            ctx.tables.symbolControl[0] = 40;
            symbolRow(ctx, 3).name()[0] = name("CHANGED")[0];
            ctx.caches.symbolIndex.invalidate();
        }
    }
    EXPECT_GT(ctx.tables.symbolControl[0], 100);
}

// Names that differ in one place only (a number at the start, middle or end
// of 32 characters) still spread over the slots, which the high half of the
// hash picks: a search must not walk a run of every space's name.
TEST(SymbolIndex, NamesAlikeButForOnePlaceSpreadOverTheBuckets)
{
    constexpr std::uint64_t kBuckets = 1024;
    for (const auto& [prefix, suffix] : {std::pair<std::string, std::string>{"", "-WALL"}, {"SPACE-", ""},
             {std::string(28, 'Z'), ""}, {"EL1-SPACE-", "-E-WALL-WIN-1"}}) {
        std::set<std::uint64_t> buckets;
        for (int n = 1; n <= 1000; ++n)
            buckets.insert((symbolNameHash(name(prefix + std::to_string(n) + suffix)) >> 32) % kBuckets);
        // 1,000 names over 1,024 buckets at random fill about 630 of them.
        EXPECT_GT(buckets.size(), 560u) << prefix << suffix;
    }
}

// A component's value arrays start as zeros, then "required" marks, then (for
// a command) "no default" marks, every length around the fill's sixteen-word
// steps, and not a word past them is touched.
TEST(ValueArrays, StartMarkedToTheirLastWordAndNoFurther)
{
    for (const std::int32_t kind : {0, 1})
        for (const std::int32_t length : {1, 15, 16, 17, 32, 33, 47}) {
            ParsekContext ctx(1000);
            const std::int32_t base = 100;
            const std::int32_t arrays = kind > 0 ? 3 : 2;
            const std::int32_t end = base + arrays * length; // the last word of the arrays
            ctx.ia[base] = 7;
            ctx.ia[end + 1] = 9;
            for (std::int32_t p = base + 1; p <= end; ++p)
                ctx.ia[p] = 5; // what a block held before
            VALINIT(ctx, kind, base, length);
            SCOPED_TRACE("kind " + std::to_string(kind) + ", length " + std::to_string(length));
            EXPECT_EQ(ctx.ia[base], 7);
            EXPECT_EQ(ctx.ia[end + 1], 9);
            for (std::int32_t i = 1; i <= length; ++i) {
                EXPECT_EQ(ctx.ia[base + i], 0) << i;
                EXPECT_EQ(ctx.ia[base + length + i], kMarkRequired) << i;
                if (kind > 0) {
                    EXPECT_EQ(ctx.ia[base + 2 * length + i], kMarkNoDefault) << i;
                }
            }
        }
}

} // namespace
} // namespace parsek
