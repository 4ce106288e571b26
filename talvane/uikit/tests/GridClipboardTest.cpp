/*
 * Checks the byte form in which a block of grid cells is put on the clipboard, its plain text
 * form, and the cutting of selection ranges. A sound block is encoded and decoded again; damaged
 * copies of the same bytes must then be refused with a reason. The payload opens with three 32-bit
 * counts, lowest byte first, and the cell records follow.
 */
#include "talvane/uikit/GridClipboard.h"
#include "talvane/uikit/GridLogic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace talvane;
using namespace talvane::gridclip;

namespace {

// Cells run row by row, and each text differs from its data, so that swapped cells or swapped
// fields show up after decoding.
CellBlock TwoByThree()
{
    CellBlock b;
    b.rows = 2;
    b.cols = 3;
    for (const char* t : {"a", "b", "c", "d", "e", "f"})
        b.cells.push_back({t, std::string("rec-") + t});
    return b;
}

// Reads four bytes, lowest first; the caller makes sure that they exist. The unsigned cast keeps a
// byte of 0x80 or more from being sign-extended over the higher ones.
std::uint32_t U32At(const std::string& s, std::size_t pos)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(static_cast<unsigned char>(s[pos + std::size_t(i)])) << (8 * i);
    return v;
}

// The inverse of U32At, used to build headers by hand.
std::string U32(std::uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

}

TEST(GridClipboard, BlockRoundTripsWithItsHeaderAndTextForm)
{
    const CellBlock block = TwoByThree();
    const std::string payload = Encode(block);
    ASSERT_GE(payload.size(), 12u);
    EXPECT_EQ(U32At(payload, 0), 6u); // cells
    EXPECT_EQ(U32At(payload, 4), 2u); // rows
    EXPECT_EQ(U32At(payload, 8), 3u); // cells per row
    EXPECT_EQ(PlainText(block), "a\tb\tc\nd\te\tf\n");

    std::string error;
    const auto back = Decode(payload, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->rows, 2);
    EXPECT_EQ(back->cols, 3);
    ASSERT_EQ(back->cells.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(back->cells[i].text, block.cells[i].text);
        EXPECT_EQ(back->cells[i].data, block.cells[i].data);
    }
}

TEST(GridClipboard, TextFormKeepsTheGridShapeWhateverTheCellsHold)
{
    CellBlock b;
    b.rows = 1;
    b.cols = 2;
    b.cells = {{"x\ty", {}}, {"line\r\nbreak", {}}};
    // A carriage return and a line feed each become a space of their own, hence two spaces in
    // "line  break".
    EXPECT_EQ(PlainText(b), "x y\tline  break\n");
    // An inconsistent block gives no payload at all.
    b.cols = 3;
    EXPECT_TRUE(Encode(b).empty());
    EXPECT_TRUE(PlainText(b).empty());
}

TEST(GridClipboard, MalformedPayloadsAreRefusedWhole)
{
    const std::string good = Encode(TwoByThree());
    const std::string header = good.substr(0, 12);
    const std::string body = good.substr(12);
    struct Case
    {
        const char* what;
        std::string payload;
    };
    // Each payload breaks one rule. In the wrapping case 65537 times 65537 is 4295098369, which is
    // 131073 in 32 bits, so the product must be formed in a wider type to notice the mismatch.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"short header", good.substr(0, 11)},
        {"zero cells", U32(0) + U32(0) + U32(3)},
        {"zero cells per row", U32(6) + U32(2) + U32(0) + body},
        {"count is not rows times columns", U32(5) + U32(2) + U32(3) + body},
        {"count beyond the limit", U32(kMaxCells + 1) + U32(kMaxCells + 1) + U32(1)},
        {"huge count, tiny payload", U32(4000000) + U32(2000000) + U32(2) + body},
        {"rows times columns wrapping to the count in 32 bits", U32(131073) + U32(65537) + U32(65537) + body},
        {"last record cut short", good.substr(0, good.size() - 1)},
        {"a length past the end", header + U32(0x7FFFFFFF) + body.substr(4)},
        {"bytes after the last cell", good + "x"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Decode(c.payload, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(GridLogic, CuttingARangeOutOfSelectionBlocksLeavesTheRest)
{
    // A 3 × 3 block with its centre cut out leaves four pieces covering the
    // other eight cells; blocks the cut misses stay as they are.
    std::vector<CGridCellRange> blocks{{1, 1, 3, 3}, {10, 10, 10, 12}};
    gridlogic::CutBlocks(blocks, CGridCellRange(2, 2, 2, 2));
    int cells = 0;
    for (const CGridCellRange& b : blocks) {
        EXPECT_FALSE(b.InRange(2, 2));
        cells += (b.maxRow - b.minRow + 1) * (b.maxCol - b.minCol + 1);
    }
    // Adding up the areas also catches overlapping pieces, which would count cells twice: 9 - 1 =
    // 8, plus the untouched row of 3.
    EXPECT_EQ(cells, 8 + 3);
    EXPECT_EQ(blocks.back(), CGridCellRange(10, 10, 10, 12));

    // A cut covering a whole block removes it.
    gridlogic::CutBlocks(blocks, CGridCellRange(9, 9, 11, 13));
    EXPECT_EQ(blocks.size(), 4u);
}
