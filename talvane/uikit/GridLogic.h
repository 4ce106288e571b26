#pragma once
// The grid control's arithmetic without a window: positions along one axis
// (rows or columns) from their sizes, the scroll steps, spreading spare pixels,
// the wheel, page counting for printing, the clipboard text and the row sort.
// Everything here works on plain values so it is tested without Qt.

#include "talvane/uikit/GridTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace talvane::gridlogic {

using Sizes = std::vector<int>;

// Sum of the sizes [from, to) (clamped to the array).
long long SumSizes(const Sizes& sizes, int from, int to);

// The first non-fixed index shown at a scroll position: from the fixed count,
// sizes are added while the sum is below the position, stopping at the last index.
int TopLeftIndex(const Sizes& sizes, int fixedCount, int scrollPos);

// The last index whose start lies inside the client extent, walking from the
// top-left index after the fixed part; *edge gets the end of the shown cells
// (the client extent when they reach it). -1 when nothing is shown.
int LastVisibleIndex(const Sizes& sizes, int fixedCount, int topLeft, int clientExtent, int* edge = nullptr);

// Start of an index in client pixels; false when it is scrolled out of view
// (a non-fixed index before the top-left one) or out of range.
bool OriginOf(const Sizes& sizes, int fixedCount, int topLeft, int index, int* origin);

// The index under a client coordinate; -1 for none. Hidden (size 0) indexes
// are never answered. Without allowFixed a point over the fixed part gives -1.
int IndexFromPoint(const Sizes& sizes, int fixedCount, int topLeft, int point, bool allowFixed);

// True when the start of the index lies before the client extent.
bool IsIndexVisible(const Sizes& sizes, int fixedCount, int topLeft, int index, int clientExtent);

// New scroll position of one line forward or back (the next shown row or
// column), or the old position when it does not move.
int LineForward(const Sizes& sizes, int fixedCount, int topLeft, int pos, int maxPos);
int LineBack(const Sizes& sizes, int fixedCount, int topLeft, int pos);

// Spreads spare pixels (negative to take them) over the indexes of positive
// size from `first` on: each gets spare / count, the first ones one pixel of
// the remainder. Sizes never go below 0. False when no index has a positive size.
bool ExpandToFit(Sizes& sizes, int first, int spare);

// What one wheel turn does: `count` scroll messages of `code` (line up/down,
// or page up/down when lines is -1).
struct WheelScroll
{
    int count = 0;
    int code = SB_LINEUP;
};
WheelScroll WheelScrollFor(int delta, int lines);

// Pages needed to show the sizes [first, end) on pages of `pageExtent`: a page
// is counted each time the running sum passes the extent, and the sum restarts
// with the size that did not fit.
int CountPages(const Sizes& sizes, int first, int pageExtent);
// The first index of a (1-based) page by the same walk.
int PageStart(const Sizes& sizes, int first, int pageExtent, int page);

// The clipboard text of a range: rows of height 0 and columns of width 0 are
// left out, fields are separated by TAB and rows by a line feed; a field holds
// the cell text when the cell is selected and is empty otherwise.
struct ClipboardSource
{
    std::function<bool(int)> rowShown;
    std::function<bool(int)> colShown;
    std::function<bool(int, int)> selected;
    std::function<std::string(int, int)> text;
};
std::string BuildClipboardText(const CGridCellRange& range, const ClipboardSource& source);

// Splits clipboard text into lines at line feeds and fields at TAB or comma;
// fields are trimmed of white space at both ends. An empty line has no fields;
// a separator ending a line adds no empty field.
std::vector<std::vector<std::string>> ParseClipboardText(std::string_view text);

std::string Trim(std::string_view text);

// Cuts a range out of a list of selection blocks: a block it overlaps is
// replaced by the parts left above, below, left and right of the cut.
void CutBlocks(std::vector<CGridCellRange>& blocks, const CGridCellRange& cut);

// The selected cells as disjoint rectangles: a whole grid selected is one
// rectangle, whatever its size, and a cell is looked up among the rectangles.
class CellSelection
{
public:
    void clear()
    {
        m_ranges.clear();
        m_count = 0;
    }
    bool empty() const { return m_ranges.empty(); }
    // The number of cells.
    std::size_t size() const { return m_count; }
    bool contains(int row, int col) const;
    bool contains(const CCellID& cell) const { return contains(cell.row, cell.col); }
    // Adds (removes) the cells of a range; an empty or invalid range does nothing.
    void add(const CGridCellRange& range);
    void remove(const CGridCellRange& range);
    // Keeps only the cells in the first n rows (columns).
    void clip(bool columns, int n);
    const std::vector<CGridCellRange>& ranges() const { return m_ranges; }
    // The smallest range holding every cell; all -1 when empty.
    CGridCellRange bounds() const;
    template <class F> void forEachCell(F f) const
    {
        for (const CGridCellRange& r : m_ranges)
            for (int row = r.minRow; row <= r.maxRow; ++row)
                for (int col = r.minCol; col <= r.maxCol; ++col)
                    f(row, col);
    }

private:
    std::vector<CGridCellRange> m_ranges;
    std::size_t m_count = 0;
    // The range that held the last cell found: a screenful asks about its
    // cells in order, and they mostly lie in one range.
    mutable std::size_t m_last = 0;
};

// Sorts rows [low, high] by the item each row holds in the sort column: the
// item in the middle row is the pivot of the pass, rows are exchanged only
// when their items compare unequal (so the sort is not stable).
template <class ItemAt, class Compare, class Swap>
void QuickSortRows(ItemAt itemAt, Compare compare, Swap swapRows, bool ascending, int low, int high)
{
    while (low < high) {
        const auto pivot = itemAt((low + high) / 2);
        int i = high;
        int j = low;
        while (j <= i) {
            if (ascending) {
                while (j < high && compare(itemAt(j), pivot) < 0)
                    ++j;
                while (i > low && compare(itemAt(i), pivot) > 0)
                    --i;
            } else {
                while (j < high && compare(itemAt(j), pivot) > 0)
                    ++j;
                while (i > low && compare(itemAt(i), pivot) < 0)
                    --i;
            }
            if (j > i)
                break;
            if (compare(itemAt(j), itemAt(i)) != 0)
                swapRows(j, i);
            ++j;
            --i;
        }
        // Recurse into the smaller part and go on with the larger, so the
        // depth stays logarithmic on large grids.
        if (i - low < high - j) {
            if (low < i)
                QuickSortRows(itemAt, compare, swapRows, ascending, low, i);
            low = j;
        } else {
            if (j < high)
                QuickSortRows(itemAt, compare, swapRows, ascending, j, high);
            high = i;
        }
    }
}

}
