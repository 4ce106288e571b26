// Word, bit and character utilities and the work array's capacity check.
#include "control/Words.h"
#include "control/Diagnostics.h"
#include "control/OneBased.h"
#include "control/Storage.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace parsek {
namespace {

// The bit fields by shifts give what division truncating toward zero gives,
// for every field and the words at the edges of the range, negative ones too.
TEST(Words, BitFieldsAreTheTruncatingDivisions)
{
    const auto byDivision = [](int p, int q, Word w) {
        const std::int64_t word = w;
        const auto pow2 = [](int e) { return std::int64_t{1} << e; };
        const std::int64_t low = q >= 32 ? word : word - pow2(q) * (word / pow2(q));
        return static_cast<std::int32_t>(low / pow2(p - 1));
    };
    const Word words[] = {0, 1, -1, 31, -31, 32, -32, 33, -33, 251, -251, 0x7F0, -0x7F0, 123456, -123456, 0x40000000,
        -0x40000000, INT32_MAX, INT32_MIN, INT32_MIN + 1, kMarkRequired, kMarkUnused, kMarkNoDefault, kMarkSimCalc};
    for (int q = 1; q <= 32; ++q)
        for (int p = 1; p <= q; ++p)
            for (const Word w : words)
                ASSERT_EQ(BITSGET(p, q, w), byDivision(p, q, w)) << "bits " << p << "-" << q << " of " << w;
}

TEST(Words, BitFieldsAndSmallNumberPacking)
{
    EXPECT_EQ(BITSPUT(1, 5, 7, 0), 7);
    EXPECT_EQ(BITSPUT(3, 4, 2, 255), 251);
    EXPECT_EQ(BITSGET(3, 4, 251), 2);
    EXPECT_EQ(BITSGET(1, 32, 123456), 123456);
    EXPECT_EQ(BITSGET(1, 2, BITSPUT(1, 2, 3, 0x7F0)), 3);
    EXPECT_EQ(BITSGET(5, 11, BITSPUT(1, 2, 3, 0x7F0)), 0x7F);

    std::int32_t a = -1, b = -1, c = -1;
    UNPACK3(1234, 10, a, b, c);
    EXPECT_EQ((std::array{a, b, c}), (std::array{12, 3, 4}));
    UNPACK3(0, 10, a, b, c);
    EXPECT_EQ((std::array{a, b, c}), (std::array{0, 0, 0}));
    UNPACK3(55, 0, a, b, c);
    EXPECT_EQ((std::array{a, b, c}), (std::array{0, 0, 0}));

    std::int32_t q = 0, r = 0;
    UNPACK2(PACK2(7, 3, 1048576), 1048576, q, r);
    EXPECT_EQ(q, 7);
    EXPECT_EQ(r, 3);

    EXPECT_EQ(SHARECODE(102, 300, 10), 0);
    EXPECT_EQ(SHARECODE(102, 20, 10), 1);
    EXPECT_EQ(SHARECODE(0, 0, 10), 0);
}

TEST(Words, MarkersAreComparedByBitPattern)
{
    for (const float marker : {-99999.0f, -88888.0f, -77777.0f, -66666.0f})
        EXPECT_FALSE(VALSET(realWord(marker))) << marker;
    // Set values between the markers, beside them and at the ends of their
    // band (one bit pattern past each end), and far from them.
    const Word setWords[] = {realWord(-0.0f), realWord(-99998.0f), realWord(-88888.0078125f), realWord(-77776.9921875f),
        realWord(-70000.0f), kMarkSimCalc - 1, kMarkRequired + 1, kMarkNoDefault + 1, kMarkUnused - 1, 0, 42, INT32_MIN,
        INT32_MAX};
    for (const Word w : setWords)
        EXPECT_TRUE(VALSET(w)) << w;

    std::vector<Word> v = {
        realWord(-99999.0f), realWord(-88888.0f), realWord(-77777.0f), realWord(-66666.0f), realWord(-99998.0f), 42};
    ZEROMARKS(v, 6);
    EXPECT_EQ(v, (std::vector<Word>{0, 0, 0, realWord(-66666.0f), realWord(-99998.0f), 42}));
}

TEST(Words, CharacterPackingAndCase)
{
    std::vector<Word> chars;
    for (char ch : std::string("Space-1"))
        chars.push_back(charWord(ch));
    std::vector<Word> packed(2, 0);
    PACKCHARS(chars, packed, 2);
    EXPECT_EQ(unpackText(packed, 8), "Space-1 ");

    std::vector<Word> back(8, 0);
    UNPACKCH(packed, back, 2);
    EXPECT_EQ(back[0], charWord('S'));
    EXPECT_EQ(back[7], charWord(' '));

    std::vector<Word> upper(2, 0);
    UPCASE(packed, upper, 2);
    EXPECT_EQ(unpackText(upper, 8), "SPACE-1 ");
    std::vector<Word> one = {charWord('z')}, oneOut = {0};
    UPCASE(one, oneOut, 1);
    EXPECT_EQ(oneOut[0], charWord('Z'));

    // Every byte value in every position of a word: only a..z change.
    for (int byte = 0; byte < 256; ++byte) {
        const auto c = static_cast<std::uint32_t>(byte);
        const std::uint32_t want = byte >= 'a' && byte <= 'z' ? c - 0x20 : c;
        for (int shift = 0; shift < 32; shift += 8) {
            const Word in[1] = {static_cast<Word>((c << shift) | (0x61u << ((shift + 8) % 32)))};
            Word out[1] = {0};
            UPCASE(in, out, 1);
            EXPECT_EQ(static_cast<std::uint32_t>(out[0]), (want << shift) | (0x41u << ((shift + 8) % 32)))
                << "byte " << byte << " at bit " << shift;
        }
    }
}

TEST(Words, CopyAndFillNeverPassTheirSpans)
{
    std::vector<Word> src = {1, 2, 3, 4, 5};
    std::vector<Word> dst(3, 0);
    COPYWORDS(src, dst, 5);
    EXPECT_EQ(dst, (std::vector<Word>{1, 2, 3}));
    COPYWORDS(src, dst, -2);
    EXPECT_EQ(dst, (std::vector<Word>{1, 2, 3}));
    FILLWORDS(9, dst, 10);
    EXPECT_EQ(dst, (std::vector<Word>{9, 9, 9}));
}

TEST(Words, ListHeadMovesTheWholeListUp)
{
    // A list of three words at positions 3..5 (P = 2): afterwards the header
    // (count, tag) is at 3..4 and the list at 5..7, last word included.
    std::vector<Word> a = {100, 101, 7, 8, 9, 0, 0, 0};
    std::int32_t ref = 0;
    ASSERT_TRUE(LISTHEAD(a, 2, 3, 55, ref, 1));
    EXPECT_EQ(a, (std::vector<Word>{100, 101, 3, 55, 7, 8, 9, 0}));
    EXPECT_EQ(ref, -3);

    std::vector<Word> untouched = a;
    EXPECT_TRUE(LISTHEAD(a, 2, 3, 55, ref, 0));
    EXPECT_EQ(a, untouched);
    EXPECT_FALSE(LISTHEAD(a, 5, 3, 55, ref, 1)); // would move words past the array
    EXPECT_EQ(a, untouched);
}

struct CapacityCase
{
    std::int32_t nextFree;
    std::int32_t n;
    bool fails;
};

class StoreCheck : public ::testing::TestWithParam<CapacityCase>
{
};

TEST_P(StoreCheck, FailsAndPassesOnTheRightWord)
{
    static ParsekContext ctx; // the full 18,000,000 words, made once
    const CapacityCase c = GetParam();
    ctx.ia.resetAllocation();
    ctx.ia.setNextFree(c.nextFree);
    ctx.reader.diag = DiagState{};
    if (c.fails) {
        EXPECT_THROW(STORECHK(ctx, c.n), FatalStop);
        EXPECT_EQ(ctx.reader.diag.abortCount, 1); // MSG2 159 is an error
    } else {
        EXPECT_NO_THROW(STORECHK(ctx, c.n));
    }
    // The high-water mark takes the need, failed or not.
    EXPECT_EQ(ctx.ia.highWater(), c.nextFree + c.n + 10);
    EXPECT_EQ(ctx.ia.nextFree(), c.nextFree);
}

INSTANTIATE_TEST_SUITE_P(Boundary, StoreCheck,
    ::testing::Values(CapacityCase{17999990, 0, true}, CapacityCase{17999989, 0, false},
        CapacityCase{0, 17999989, false}, CapacityCase{0, 17999990, true}, CapacityCase{100, -50, false}));

TEST(WorkArray, OverflowReportsTheSizesInBytesAndStops)
{
    test::ScratchDir dir;
    ParsekContext ctx(1000);
    ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
    ctx.ia.setNextFree(900);
    std::vector<Word> block(200, 1);
    EXPECT_THROW(STOREPUT(ctx, block, 200), FatalStop);
    EXPECT_EQ(ctx.ia.nextFree(), 900);
    EXPECT_EQ(ctx.ia[901], 0); // nothing written
    ctx.reader.streams.closeAll();
    const std::string listing = test::readFile(dir.path() / "list.txt");
    // The high-water mark (900 + 200 + 10 words) and the capacity, in bytes.
    EXPECT_NE(listing.find("*ERROR*****Memory request for 4440 bytes exceeded BDL total storage capacity\n"
                           "            of 4000 bytes. Re-run using a version with higher BDL storage\n"
                           "            capacity.\n"),
        std::string::npos)
        << listing;
    EXPECT_NE(
        listing.find("**************************************** PROGRAM EXECUTION TERMINATED."), std::string::npos);

    ctx.ia.setNominalCapacity(0); // checking off: the array itself still holds the line
    ctx.ia.resetAllocation();
    ctx.ia.setNextFree(900);
    EXPECT_THROW(STORECHK(ctx, 200), FatalStop);
    EXPECT_NO_THROW(STORECHK(ctx, 50));
}

TEST(WorkArray, StorePutAppendsAndAdvances)
{
    ParsekContext ctx(1000);
    const std::vector<Word> block = {5, 6, 7};
    EXPECT_EQ(STOREPUT(ctx, block, 3), 3);
    EXPECT_EQ(ctx.ia.nextFree(), 3);
    EXPECT_EQ(ctx.ia[1], 5);
    EXPECT_EQ(ctx.ia[3], 7);
    // A source shorter than the count: the words past it are 0, whatever the
    // array held there.
    std::ranges::fill(ctx.ia.span(4, 10), 9);
    EXPECT_EQ(STOREPUT(ctx, block, 5), 5);
    EXPECT_EQ(ctx.ia.nextFree(), 8);
    EXPECT_EQ(ctx.ia[6], 7);
    EXPECT_EQ(ctx.ia[7], 0);
    EXPECT_EQ(ctx.ia[8], 0);
    EXPECT_EQ(ctx.ia[9], 9);
}

// Zeroing writes only the stretches' words up to the highest one written;
// every word reads 0 afterwards, across stretch boundaries and at the array's
// end.
TEST(WorkArray, ZeroLeavesEveryWrittenWordZero)
{
    constexpr std::int32_t kStretch = 1 << WorkArray::kUsedShift;
    WorkArray ia(3 * kStretch + 100);
    const auto allZero = [&](std::int32_t from, std::int32_t to) {
        for (std::int32_t p = from; p <= to; ++p)
            if (std::as_const(ia)[p] != 0)
                return false;
        return true;
    };
    // A span across a stretch boundary, single words, the last word.
    std::ranges::fill(ia.span(kStretch - 5, 20), 7);
    ia[10] = 1;
    ia[2 * kStretch + 3] = 2;
    ia[ia.size()] = 3;
    ia.zero(kStretch - 10, 12); // the boundary span's first half
    EXPECT_TRUE(allZero(kStretch - 10, kStretch + 1));
    EXPECT_EQ(std::as_const(ia)[kStretch + 2], 7);
    EXPECT_EQ(std::as_const(ia)[10], 1);
    ia.zero(1, ia.size()); // everything
    EXPECT_TRUE(allZero(1, ia.size()));

    // A zeroed block reads 0 wherever it lies, old words in it or not; the
    // words past it stay.
    ia[kStretch + 10] = 6;
    ia[kStretch + 50] = 4;
    ia.zero(kStretch + 1, 40);
    EXPECT_TRUE(allZero(kStretch + 1, kStretch + 40));
    EXPECT_EQ(std::as_const(ia)[kStretch + 50], 4);
    EXPECT_THROW(ia.zero(ia.size(), 2), std::out_of_range);
}

TEST(Words, NamePackTruncatesOnceWithMsg2_179)
{
    test::ScratchDir dir;
    ParsekContext ctx(1000);
    ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
    const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456"; // 33 characters
    for (char ch : name)
        ctx.reader.card.token.push_back(charWord(ch));
    std::vector<Word> out(8, 0);
    NAMEPACK(ctx, out, 33, 32);
    EXPECT_EQ(unpackText(out, 32), name.substr(0, 32));
    EXPECT_EQ(ctx.reader.diag.classCount[2], 1);

    ctx.reader.card.token.resize(5);
    NAMEPACK(ctx, out, 5, 32);
    EXPECT_EQ(unpackText(out, 32), "ABCDE" + std::string(27, ' '));
    EXPECT_EQ(ctx.reader.diag.classCount[2], 1);
    ctx.reader.streams.closeAll();
    EXPECT_NE(test::readFile(dir.path() / "list.txt").find("U-NAME longer than 32 characters. Name will be truncated."),
        std::string::npos);
}

TEST(Words, OneBasedViewNumbersFromOneAndCutsRecords)
{
    std::vector<Word> table = {9, 9, 11, 12, 13, 21, 22, 23};
    const OneBased<Word> view(table);
    EXPECT_EQ(view[1], 9);
    EXPECT_EQ(view[8], 23);
    EXPECT_FALSE(view.contains(0));
    EXPECT_TRUE(view.contains(8));
    EXPECT_FALSE(view.contains(9));
    // Records of three words after two count words.
    const std::span<Word> second = view.record(2, 3, 2);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0], 21);
    EXPECT_EQ(second[2], 23);
    view.record(1, 3, 2)[1] = 99; // a view of the table itself
    EXPECT_EQ(table[3], 99);
    const std::array<int, 3> days = {31, 28, 31};
    EXPECT_EQ(OneBased(days)[2], 28);
}

} // namespace
} // namespace parsek
