/*
 * Computes a grid's layout, scrolling, print paging, clipboard text and selection from plain
 * values. The axis functions share one list of sizes, whose first fixedCount entries stay in place
 * while the rest are shown from the top-left index on. TopLeftIndex turns a scroll position into
 * that index, and the origin, hit and visibility functions take it as input. CellSelection keeps
 * disjoint rectangles and a matching cell count, so add first cuts the new range out through
 * remove and CutBlocks, then stores it.
 */
#include "talvane/uikit/GridLogic.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace talvane::gridlogic {

namespace {
int count(const Sizes& sizes) { return static_cast<int>(sizes.size()); }
}

long long SumSizes(const Sizes& sizes, int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, count(sizes));
    long long sum = 0;
    for (int i = from; i < to; ++i)
        sum += sizes[i];
    return sum;
}

int TopLeftIndex(const Sizes& sizes, int fixedCount, int scrollPos)
{
    int index = fixedCount;
    long long sum = 0;
    // A position inside an index moves on to the next one: with sizes 20, 30, 40, 50, one fixed
    // and position 35, the sum goes 30, 70 and the answer is 3, while position 30 gives 2.
    while (sum < scrollPos && index < count(sizes) - 1) {
        sum += sizes[index];
        ++index;
    }
    return index;
}

int LastVisibleIndex(const Sizes& sizes, int fixedCount, int topLeft, int clientExtent, int* edge)
{
    long long end = SumSizes(sizes, 0, fixedCount);
    int last = count(sizes) - 1;
    for (int i = std::max(topLeft, 0); i < count(sizes); ++i) {
        end += sizes[i];
        // An index ending exactly on the extent is the last one, as the next would start outside:
        // fixed 20, then 30 and 50, in an extent of 100 stops at the 50.
        if (end >= clientExtent) {
            end = clientExtent;
            last = i;
            break;
        }
    }
    if (edge)
        *edge = static_cast<int>(end);
    return std::min(last, count(sizes) - 1);
}

bool OriginOf(const Sizes& sizes, int fixedCount, int topLeft, int index, int* origin)
{
    if (index < 0 || index >= count(sizes))
        return false;
    if (index >= fixedCount && index < topLeft)
        return false;
    // Indexes scrolled out between the fixed part and topLeft take no room: with sizes 20, 30, 40,
    // 50, one fixed and topLeft 2, index 3 starts at 20 + 40 = 60.
    long long pos = index < fixedCount ? SumSizes(sizes, 0, index)
                                       : SumSizes(sizes, 0, fixedCount) + SumSizes(sizes, topLeft, index);
    if (origin)
        *origin = static_cast<int>(pos);
    return true;
}

int IndexFromPoint(const Sizes& sizes, int fixedCount, int topLeft, int point, bool allowFixed)
{
    if (point < 0)
        return -1;
    const long long fixedSize = SumSizes(sizes, 0, fixedCount);
    if (point < fixedSize) {
        if (!allowFixed)
            return -1;
        long long sum = 0;
        for (int i = 0; i < fixedCount && i < count(sizes); ++i) {
            sum += sizes[i];
            if (sum > point)
                return i;
        }
        return -1;
    }
    long long edge = fixedSize;
    for (int i = std::max(topLeft, 0); i < count(sizes); ++i) {
        edge += sizes[i];
        // The strict test passes over hidden indexes, which do not move the edge: with fixed 20,
        // then sizes 0 and 30, point 20 fails against edge 20 and matches at edge 50.
        if (point < edge)
            return i;
    }
    return -1;
}

bool IsIndexVisible(const Sizes& sizes, int fixedCount, int topLeft, int index, int clientExtent)
{
    if (index < 0 || index >= count(sizes))
        return false;
    if (index >= fixedCount && index < topLeft)
        return false;
    if (index < fixedCount)
        return SumSizes(sizes, 0, index) < clientExtent;
    return SumSizes(sizes, 0, fixedCount) + SumSizes(sizes, topLeft, index) < clientExtent;
}

int LineForward(const Sizes& sizes, int fixedCount, int topLeft, int pos, int maxPos)
{
    if (pos >= maxPos || topLeft < 0 || topLeft >= count(sizes))
        return pos;
    int index = topLeft;
    // A hidden index would leave the position unchanged, so the step takes the first shown size
    // from topLeft on.
    while (index < count(sizes) - 1 && sizes[index] == 0)
        ++index;
    return pos + sizes[index];
}

int LineBack(const Sizes& sizes, int fixedCount, int topLeft, int pos)
{
    if (pos <= 0 || topLeft <= fixedCount || topLeft > count(sizes))
        return pos;
    // Starts just before topLeft, which is why topLeft may equal the count here; the walk does not
    // enter the fixed part.
    int index = topLeft - 1;
    while (index > fixedCount && sizes[index] == 0)
        --index;
    return std::max(0, pos - sizes[index]);
}

bool ExpandToFit(Sizes& sizes, int first, int spare)
{
    int shown = 0;
    for (int i = std::max(first, 0); i < count(sizes); ++i)
        if (sizes[i] > 0)
            ++shown;
    if (shown == 0)
        return false;
    const int each = spare / shown;
    for (int i = std::max(first, 0); i < count(sizes); ++i)
        if (sizes[i] > 0)
            sizes[i] = std::max(0, sizes[i] + each);
    // Taken as a positive count because % keeps the sign of the dividend. Sizes 10, 10, 10 with
    // spare -7: each is -2, giving 8, 8, 8, then the remainder of 1 with step -1 gives 7, 8, 8.
    int remainder = spare > 0 ? spare % shown : (-spare) % shown;
    const int step = spare > 0 ? 1 : -1;
    for (int i = std::max(first, 0); i < count(sizes) && remainder > 0; ++i) {
        if (sizes[i] > 0) {
            sizes[i] = std::max(0, sizes[i] + step);
            --remainder;
        }
    }
    return true;
}

WheelScroll WheelScrollFor(int delta, int lines)
{
    WheelScroll w;
    if (lines == -1) {
        const int n = delta / 120;
        w.count = n > 0 ? n : -n;
        w.code = n > 0 ? SB_PAGEUP : SB_PAGEDOWN;
    } else {
        // Multiplying first keeps part turns: delta 40 with 3 lines gives 120 / 120 = 1, where 40
        // / 120 would already be 0.
        const long long n = static_cast<long long>(delta) * lines / 120;
        w.count = static_cast<int>(n > 0 ? n : -n);
        w.code = n > 0 ? SB_LINEUP : SB_LINEDOWN;
    }
    return w;
}

int CountPages(const Sizes& sizes, int first, int pageExtent)
{
    int pages = 1;
    long long sum = 0;
    for (int i = std::max(first, 0); i < count(sizes); ++i) {
        sum += sizes[i];
        if (sum > pageExtent) {
            ++pages;
            // An index is not split over pages: sizes 40, 40, 40 on an extent of 100 reach 120, so
            // the third opens page 2 with a sum of 40.
            sum = sizes[i];
        }
    }
    return pages;
}

// Has to break pages at the same points as CountPages, or printed pages would skip or repeat
// indexes.
int PageStart(const Sizes& sizes, int first, int pageExtent, int page)
{
    int index = std::max(first, 0);
    if (page <= 1)
        return index;
    int current = 1;
    long long sum = 0;
    for (; index < count(sizes); ++index) {
        sum += sizes[index];
        if (sum > pageExtent) {
            sum = sizes[index];
            if (++current == page)
                return index;
        }
    }
    return index;
}

std::string BuildClipboardText(const CGridCellRange& range, const ClipboardSource& source)
{
    std::string out;
    bool firstRow = true;
    for (int row = range.minRow; row <= range.maxRow; ++row) {
        if (!source.rowShown(row))
            continue;
        // A flag rather than a test for minRow, because the first rows of the range can be hidden
        // and must leave no leading line feed.
        if (!firstRow)
            out += '\n';
        firstRow = false;
        bool firstField = true;
        for (int col = range.minCol; col <= range.maxCol; ++col) {
            if (!source.colShown(col))
                continue;
            if (!firstField)
                out += '\t';
            firstField = false;
            if (source.selected(row, col))
                out += source.text(row, col);
        }
    }
    return out;
}

std::string Trim(std::string_view text)
{
    size_t b = 0;
    size_t e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return std::string(text.substr(b, e - b));
}

std::vector<std::vector<std::string>> ParseClipboardText(std::string_view text)
{
    std::vector<std::vector<std::string>> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (last && line.empty())
            break; // nothing after the final line feed
        std::vector<std::string> fields;
        size_t f = 0;
        // Testing f before each search is what drops an empty field after a final separator: "a,"
        // gives one field, while "a,,b" gives three with an empty middle.
        while (f < line.size()) {
            const size_t sep = line.find_first_of("\t,", f);
            if (sep == std::string_view::npos) {
                fields.push_back(Trim(line.substr(f)));
                break;
            }
            fields.push_back(Trim(line.substr(f, sep - f)));
            f = sep + 1;
        }
        lines.push_back(std::move(fields));
        start = end + 1;
    }
    return lines;
}

namespace {

std::size_t Area(const CGridCellRange& r)
{
    return std::size_t(r.maxRow - r.minRow + 1) * std::size_t(r.maxCol - r.minCol + 1);
}

bool IsProper(const CGridCellRange& r) { return r.IsValid() && r.minRow <= r.maxRow && r.minCol <= r.maxCol; }

bool Overlap(const CGridCellRange& a, const CGridCellRange& b)
{
    return a.minRow <= b.maxRow && b.minRow <= a.maxRow && a.minCol <= b.maxCol && b.minCol <= a.maxCol;
}

} // namespace

bool CellSelection::contains(int row, int col) const
{
    // m_last is only a hint: changes to the list do not update it, so its bound and its range are
    // both tested before it is used.
    if (m_last < m_ranges.size() && m_ranges[m_last].InRange(row, col))
        return true;
    for (std::size_t i = 0; i < m_ranges.size(); ++i)
        if (m_ranges[i].InRange(row, col)) {
            m_last = i;
            return true;
        }
    return false;
}

void CellSelection::add(const CGridCellRange& range)
{
    if (!IsProper(range))
        return;
    // Cutting the range out first keeps the rectangles disjoint and counts no cell twice: adding 4
    // cells that share 2 with a selection of 4 gives 4 - 2 + 4 = 6.
    remove(range);
    m_ranges.push_back(range);
    m_count += Area(range);
}

void CellSelection::remove(const CGridCellRange& range)
{
    if (!IsProper(range))
        return;
    for (const CGridCellRange& r : m_ranges)
        if (Overlap(r, range)) {
            const CGridCellRange common(std::max(r.minRow, range.minRow), std::max(r.minCol, range.minCol),
                std::min(r.maxRow, range.maxRow), std::min(r.maxCol, range.maxCol));
            // Must run before CutBlocks rewrites the list. As the rectangles are disjoint, each
            // shared cell is subtracted once.
            m_count -= Area(common);
        }
    CutBlocks(m_ranges, range);
}

void CellSelection::clip(bool columns, int n)
{
    if (n <= 0) {
        clear();
        return;
    }
    // The end is one below the int maximum so that a length of end - start + 1 fits an int even
    // from 0.
    remove(columns ? CGridCellRange(0, n, std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max() - 1)
                   : CGridCellRange(n, 0, std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max() - 1));
}

CGridCellRange CellSelection::bounds() const
{
    if (m_ranges.empty())
        return CGridCellRange();
    CGridCellRange b = m_ranges.front();
    for (const CGridCellRange& r : m_ranges) {
        b.minRow = std::min(b.minRow, r.minRow);
        b.minCol = std::min(b.minCol, r.minCol);
        b.maxRow = std::max(b.maxRow, r.maxRow);
        b.maxCol = std::max(b.maxCol, r.maxCol);
    }
    return b;
}

void CutBlocks(std::vector<CGridCellRange>& blocks, const CGridCellRange& cut)
{
    auto overlaps = [&cut](const CGridCellRange& b) {
        return b.minRow <= cut.maxRow && cut.minRow <= b.maxRow && b.minCol <= cut.maxCol && cut.minCol <= b.maxCol;
    };
    if (std::none_of(blocks.begin(), blocks.end(), overlaps))
        return;
    std::vector<CGridCellRange> out;
    out.reserve(blocks.size() + 3);
    for (const CGridCellRange& b : blocks) {
        if (!overlaps(b)) {
            out.push_back(b);
            continue;
        }
        const int top = std::max(b.minRow, cut.minRow), bottom = std::min(b.maxRow, cut.maxRow);
        const int left = std::max(b.minCol, cut.minCol), right = std::min(b.maxCol, cut.maxCol);
        // The upper and lower parts take the block's full width and the side parts only the rows
        // from top to bottom, so no parts overlap. Cutting rows 3-5, columns 4-6 out of a 10 by 10
        // block leaves 30 + 40 + 12 + 9 = 91 cells.
        if (b.minRow < top)
            out.emplace_back(b.minRow, b.minCol, top - 1, b.maxCol);
        if (bottom < b.maxRow)
            out.emplace_back(bottom + 1, b.minCol, b.maxRow, b.maxCol);
        if (b.minCol < left)
            out.emplace_back(top, b.minCol, bottom, left - 1);
        if (right < b.maxCol)
            out.emplace_back(top, right + 1, bottom, b.maxCol);
    }
    blocks = std::move(out);
}

}
