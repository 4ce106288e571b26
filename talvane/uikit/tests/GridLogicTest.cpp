#include "talvane/uikit/GridLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace talvane;
using namespace talvane::gridlogic;

TEST(GridLogic, OriginsAndHitTestsFollowTheSizes)
{
    const Sizes widths{50, 60, 0, 40};
    int x = -1;
    ASSERT_TRUE(OriginOf(widths, 0, 0, 1, &x));
    EXPECT_EQ(x, 50); // column 1 spans 50..109
    EXPECT_EQ(IndexFromPoint(widths, 0, 0, 109, true), 1);
    EXPECT_EQ(IndexFromPoint(widths, 0, 0, 110, true), 3); // the zero-width column is never hit
    EXPECT_EQ(IndexFromPoint(widths, 0, 0, 150, true), -1);
    EXPECT_EQ(IndexFromPoint(widths, 0, 0, -1, true), -1);
    // With one fixed column, scrolled so column 3 is the first shown.
    EXPECT_EQ(IndexFromPoint(widths, 1, 3, 49, true), 0);
    EXPECT_EQ(IndexFromPoint(widths, 1, 3, 49, false), -1);
    EXPECT_EQ(IndexFromPoint(widths, 1, 3, 50, false), 3);
    EXPECT_FALSE(OriginOf(widths, 1, 3, 1, &x)); // scrolled out of view
    ASSERT_TRUE(OriginOf(widths, 1, 3, 3, &x));
    EXPECT_EQ(x, 50);
}

TEST(GridLogic, TopLeftAndLastVisible)
{
    const Sizes heights{20, 10, 10, 10, 10};
    EXPECT_EQ(TopLeftIndex(heights, 1, 0), 1);
    EXPECT_EQ(TopLeftIndex(heights, 1, 10), 2);
    EXPECT_EQ(TopLeftIndex(heights, 1, 15), 3);
    EXPECT_EQ(TopLeftIndex(heights, 1, 1000), 4); // never past the last row
    int edge = 0;
    EXPECT_EQ(LastVisibleIndex(heights, 1, 1, 45, &edge), 3);
    EXPECT_EQ(edge, 45);
    EXPECT_EQ(LastVisibleIndex(heights, 1, 1, 500, &edge), 4);
    EXPECT_EQ(edge, 60);
}

TEST(GridLogic, LineStepsSkipHiddenRows)
{
    const Sizes heights{20, 0, 15, 10, 10};
    // Top-left row 1 is hidden: one line down moves by the next shown row.
    EXPECT_EQ(LineForward(heights, 1, 1, 0, 30), 15);
    EXPECT_EQ(LineForward(heights, 1, 3, 30, 30), 30); // at the maximum
    EXPECT_EQ(LineBack(heights, 1, 3, 15), 0);
    // At the first non-fixed row nothing moves even when the position is not 0.
    EXPECT_EQ(LineBack(heights, 1, 1, 5), 5);
}

TEST(GridLogic, ExpandToFitSpreadsTheRemainderOverTheFirstColumns)
{
    struct Case
    {
        Sizes sizes;
        int spare;
        Sizes expected;
    };
    const Case cases[] = {
        {{10, 10, 10}, 10, {14, 13, 13}}, {{10, 10, 10}, -10, {6, 7, 7}},
        {{10, 0, 10, 10}, 10, {14, 0, 13, 13}}, // hidden columns stay hidden
        {{2, 10}, -10, {0, 5}}, // never below 0
    };
    for (const Case& c : cases) {
        Sizes s = c.sizes;
        EXPECT_TRUE(ExpandToFit(s, 0, c.spare));
        EXPECT_EQ(s, c.expected);
    }
    Sizes hidden{0, 0};
    EXPECT_FALSE(ExpandToFit(hidden, 0, 10));
}

TEST(GridLogic, WheelTurnsIntoScrollMessages)
{
    EXPECT_EQ(WheelScrollFor(240, 3).count, 6);
    EXPECT_EQ(WheelScrollFor(240, 3).code, SB_LINEUP);
    EXPECT_EQ(WheelScrollFor(-120, 3).code, SB_LINEDOWN);
    EXPECT_EQ(WheelScrollFor(-120, 3).count, 3);
    EXPECT_EQ(WheelScrollFor(240, -1).count, 2);
    EXPECT_EQ(WheelScrollFor(240, -1).code, SB_PAGEUP);
    EXPECT_EQ(WheelScrollFor(60, 1).count, 0);
}

TEST(GridLogic, PagesAreCountedWhereTheRunningSumOverflows)
{
    const Sizes rows{10, 20, 20, 20, 20, 20};
    EXPECT_EQ(CountPages(rows, 1, 45), 3); // 20+20 | 20+20 | 20
    EXPECT_EQ(PageStart(rows, 1, 45, 1), 1);
    EXPECT_EQ(PageStart(rows, 1, 45, 2), 3);
    EXPECT_EQ(PageStart(rows, 1, 45, 3), 5);
    // A row taller than the page gets a page of its own and the counts agree.
    const Sizes tall{10, 50, 10};
    EXPECT_EQ(CountPages(tall, 0, 20), 3);
    EXPECT_EQ(PageStart(tall, 0, 20, 2), 1);
    EXPECT_EQ(PageStart(tall, 0, 20, 3), 2);
}

TEST(GridLogic, ClipboardTextLeavesOutHiddenRowsAndColumns)
{
    ClipboardSource src;
    src.rowShown = [](int row) { return row != 2; };
    src.colShown = [](int col) { return col != 1; };
    src.selected = [](int row, int col) { return !(row == 1 && col == 2); };
    src.text = [](int row, int col) { return std::string(1, char('a' + row * 3 + col)); };
    // Rows 0..3, columns 0..2: column 1 and row 2 are hidden, (1,2) is not selected.
    EXPECT_EQ(BuildClipboardText(CGridCellRange(0, 0, 3, 2), src), "a\tc\nd\t\nj\tl");
}

TEST(GridLogic, ClipboardTextIsSplitAtTabsCommasAndLineFeeds)
{
    using Lines = std::vector<std::vector<std::string>>;
    EXPECT_EQ(ParseClipboardText("1,2\n3\t4"), (Lines{{"1", "2"}, {"3", "4"}}));
    EXPECT_EQ(ParseClipboardText("1,2\r\n3\t4\r\n"), (Lines{{"1", "2"}, {"3", "4"}}));
    EXPECT_EQ(ParseClipboardText(" a ,,b,\n\nc"), (Lines{{"a", "", "b"}, {}, {"c"}}));
    EXPECT_EQ(ParseClipboardText(""), Lines{});
}

TEST(GridLogic, QuickSortOrdersRowsAndKeepsEqualRowsInPlace)
{
    std::vector<std::unique_ptr<std::string>> rows;
    for (const char* s : {"hdr", "b", "a", "c", "B"})
        rows.push_back(std::make_unique<std::string>(s));
    std::vector<int> swaps;
    auto itemAt = [&](int r) { return rows[r].get(); };
    auto cmp = [](const std::string* a, const std::string* b) { return a->compare(*b); };
    auto swapRows = [&](int a, int b) {
        std::swap(rows[a], rows[b]);
        swaps.push_back(a);
    };
    QuickSortRows(itemAt, cmp, swapRows, true, 1, 4);
    std::vector<std::string> got;
    for (auto& r : rows)
        got.push_back(*r);
    EXPECT_EQ(got, (std::vector<std::string>{"hdr", "B", "a", "b", "c"})); // by character code
    QuickSortRows(itemAt, cmp, swapRows, false, 1, 4);
    got.clear();
    for (auto& r : rows)
        got.push_back(*r);
    EXPECT_EQ(got, (std::vector<std::string>{"hdr", "c", "b", "a", "B"}));

    std::vector<std::unique_ptr<std::string>> same;
    for (int i = 0; i < 5; ++i)
        same.push_back(std::make_unique<std::string>("x"));
    swaps.clear();
    QuickSortRows([&](int r) { return same[r].get(); }, cmp, [&](int a, int) { swaps.push_back(a); }, true, 0, 4);
    EXPECT_TRUE(swaps.empty());
}

// The row sort's worst cases. Rows hold item numbers; the comparison looks up
// each item's key and counts itself, and gives up (throws) once past a budget
// of a few n log n comparisons, so a quadratic sort fails quickly.
struct CountingSort
{
    std::vector<int> keys; // by item number
    std::vector<int> rows; // item number in each row
    long long comparisons = 0;
    long long budget = 0;
    std::uintptr_t deepest = ~std::uintptr_t(0); // lowest frame address seen

    explicit CountingSort(std::vector<int> k) : keys(std::move(k))
    {
        for (int i = 0; i < int(keys.size()); ++i)
            rows.push_back(i);
        const double n = double(keys.size());
        budget = static_cast<long long>(3.0 * n * std::log2(n));
    }
    void sort(bool ascending)
    {
        auto itemAt = [&](int r) { return rows[r]; };
        auto cmp = [&](int a, int b) {
            deepest = std::min(deepest, reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
            if (++comparisons > budget)
                throw std::runtime_error("more than 3 n log2 n comparisons");
            return keys[a] < keys[b] ? -1 : keys[a] > keys[b] ? 1 : 0;
        };
        auto swapRows = [&](int a, int b) { std::swap(rows[a], rows[b]); };
        QuickSortRows(itemAt, cmp, swapRows, ascending, 0, int(rows.size()) - 1);
    }
    bool ordered(bool ascending) const
    {
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const int a = keys[rows[r - 1]], b = keys[rows[r]];
            if (ascending ? a > b : a < b)
                return false;
        }
        return true;
    }
};

// A large grid already in order, or in reverse order, sorts in a few
// n log n comparisons either way: a pivot taken from the end of the range
// would make these cases quadratic.
TEST(GridLogic, QuickSortOfAnOrderedGridStaysNLogN)
{
    constexpr int kRows = 100000;
    std::vector<int> up(kRows), down(kRows);
    for (int i = 0; i < kRows; ++i) {
        up[i] = i;
        down[i] = kRows - i;
    }
    for (const bool ascending : {true, false}) {
        for (const std::vector<int>* keys : {&up, &down}) {
            CountingSort s(*keys);
            EXPECT_NO_THROW(s.sort(ascending))
                << (keys == &up ? "in order" : "reversed") << ", ascending " << ascending;
            EXPECT_TRUE(s.ordered(ascending));
        }
    }
}

// The depth guarantee: against an adversary that settles each key only when
// a comparison needs it (McIlroy, "A killer adversary for quicksort", 1999),
// every pass splits off a handful of rows, so the sort is quadratic; the
// recursion must still go into the smaller part only, which keeps the stack
// to a few frames per doubling of the rows. A sort that recursed into the
// larger part would use a frame per pass, thousands of them.
TEST(GridLogic, QuickSortDepthStaysLogarithmicAgainstAnAdversary)
{
    constexpr int kRows = 6000;
    constexpr int kGas = kRows; // above every settled key
    std::vector<int> keys(kRows, kGas);
    int settled = 0;
    int candidate = -1;
    std::uintptr_t deepest = ~std::uintptr_t(0);
    long long comparisons = 0;
    std::vector<int> rows(kRows);
    for (int i = 0; i < kRows; ++i)
        rows[i] = i;
    auto itemAt = [&](int r) { return rows[r]; };
    auto cmp = [&](int a, int b) {
        deepest = std::min(deepest, reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
        ++comparisons;
        if (keys[a] == kGas && keys[b] == kGas)
            keys[a == candidate ? a : b] = settled++;
        if (keys[a] == kGas)
            candidate = a;
        else if (keys[b] == kGas)
            candidate = b;
        return keys[a] < keys[b] ? -1 : keys[a] > keys[b] ? 1 : 0;
    };
    auto swapRows = [&](int a, int b) { std::swap(rows[a], rows[b]); };
    const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    QuickSortRows(itemAt, cmp, swapRows, true, 0, kRows - 1);
    for (int r = 1; r < kRows; ++r)
        ASSERT_LE(keys[rows[r - 1]], keys[rows[r]]) << "row " << r;
    // The adversary did its work: far more than n log n comparisons.
    EXPECT_GT(comparisons, 100LL * kRows);
    // log2 6000 is 13: even frames of a kilobyte each stay below 32 KiB; a
    // frame per pass would take several times that.
    ASSERT_LT(deepest, top);
    EXPECT_LT(top - deepest, 32u * 1024u);
}

TEST(GridLogic, SelectionKeysStayDistinctBeyond65535Rows)
{
    EXPECT_NE(SelectionKey(65536, 0), SelectionKey(0, 1));
    EXPECT_EQ(SelectionKey(3, 2) & 0xFFFF, 3u);
}

TEST(GridLogic, CellSelectionAgreesWithAnOrderedSet)
{
    CellSelection selection;
    std::set<std::pair<int, int>> reference;
    std::mt19937 random(11);
    for (int step = 0; step < 3000; ++step) {
        const int r1 = int(random() % 40), c1 = int(random() % 12);
        const CGridCellRange range(r1, c1, r1 + int(random() % 8), c1 + int(random() % 4));
        const bool add = random() % 3 != 0;
        add ? selection.add(range) : selection.remove(range);
        for (int row = range.minRow; row <= range.maxRow; ++row)
            for (int col = range.minCol; col <= range.maxCol; ++col)
                add ? (void)reference.insert({row, col}) : (void)reference.erase({row, col});
        if (step % 500 == 499) {
            // Shrinking the grid drops the cells of the lines that went.
            selection.clip(step % 1000 == 499, 30);
            std::erase_if(
                reference, [&](const auto& cell) { return (step % 1000 == 499 ? cell.second : cell.first) >= 30; });
        }
        ASSERT_EQ(selection.size(), reference.size()) << "step " << step;
    }
    std::multiset<std::pair<int, int>> listed;
    selection.forEachCell([&](int row, int col) { listed.insert({row, col}); });
    const std::set<std::pair<int, int>> distinct(listed.begin(), listed.end());
    EXPECT_EQ(distinct, reference);
    EXPECT_EQ(listed.size(), reference.size()); // no cell twice
    CGridCellRange bounds(1000, 1000, -1, -1);
    for (int row = 0; row < 50; ++row)
        for (int col = 0; col < 16; ++col) {
            const bool in = reference.count({row, col}) == 1;
            EXPECT_EQ(selection.contains(row, col), in) << row << "," << col;
            if (in)
                bounds = CGridCellRange(std::min(bounds.minRow, row), std::min(bounds.minCol, col),
                    std::max(bounds.maxRow, row), std::max(bounds.maxCol, col));
        }
    EXPECT_EQ(selection.bounds(), bounds);

    // A whole large grid is one range; an invalid or upside-down one is nothing.
    selection.clear();
    selection.add(CGridCellRange(1, 1, 99999, 19));
    selection.add(CGridCellRange(5, 5, 2, 2));
    selection.add(CGridCellRange(-1, -1, -1, -1));
    EXPECT_EQ(selection.size(), 99999u * 19u);
    EXPECT_EQ(selection.ranges().size(), 1u);
    selection.remove(CGridCellRange(50000, 1, 50000, 19));
    EXPECT_EQ(selection.size(), 99998u * 19u);
    EXPECT_FALSE(selection.contains(50000, 7));
    EXPECT_TRUE(selection.contains(50001, 7));
}
