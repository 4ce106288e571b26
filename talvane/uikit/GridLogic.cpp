#include "uikit/GridLogic.h"

#include <algorithm>
#include <cctype>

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
    while (index < count(sizes) - 1 && sizes[index] == 0)
        ++index;
    return pos + sizes[index];
}

int LineBack(const Sizes& sizes, int fixedCount, int topLeft, int pos)
{
    if (pos <= 0 || topLeft <= fixedCount || topLeft > count(sizes))
        return pos;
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
            sum = sizes[i];
        }
    }
    return pages;
}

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

std::size_t CellIdSet::slotOf(std::uint64_t key) const
{
    // The row is scrambled and the column added, so the cells of one row sit
    // side by side: selecting or walking a row touches neighbouring slots.
    std::uint64_t h = (key & 0xFFFFFFFFu) + 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    h ^= h >> 31;
    return static_cast<std::size_t>((h + (key >> 32)) & (m_slots.size() - 1));
}

void CellIdSet::rehash(std::size_t slots)
{
    std::vector<std::uint64_t> old;
    old.swap(m_slots);
    m_slots.assign(slots, kEmpty);
    for (std::uint64_t key : old) {
        if (key == kEmpty)
            continue;
        std::size_t i = slotOf(key);
        while (m_slots[i] != kEmpty)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = key;
    }
}

void CellIdSet::reserve(std::size_t count)
{
    std::size_t slots = 16;
    while (slots < count * 2)
        slots *= 2;
    if (slots > m_slots.size())
        rehash(slots);
}

void CellIdSet::clear()
{
    std::fill(m_slots.begin(), m_slots.end(), kEmpty);
    m_size = 0;
}

bool CellIdSet::contains(const CCellID& cell) const
{
    const std::uint64_t key = SelectionKey(cell.row, cell.col);
    if (m_size == 0 || key == kEmpty)
        return false;
    for (std::size_t i = slotOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
        if (m_slots[i] == key)
            return true;
        if (m_slots[i] == kEmpty)
            return false;
    }
}

bool CellIdSet::insert(const CCellID& cell)
{
    const std::uint64_t key = SelectionKey(cell.row, cell.col);
    if (key == kEmpty)
        return false;
    if ((m_size + 1) * 2 > m_slots.size())
        rehash(std::max<std::size_t>(16, m_slots.size() * 2));
    std::size_t i = slotOf(key);
    while (m_slots[i] != kEmpty) {
        if (m_slots[i] == key)
            return false;
        i = (i + 1) & (m_slots.size() - 1);
    }
    m_slots[i] = key;
    ++m_size;
    return true;
}

bool CellIdSet::erase(const CCellID& cell)
{
    const std::uint64_t key = SelectionKey(cell.row, cell.col);
    if (m_size == 0 || key == kEmpty)
        return false;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = slotOf(key);
    while (m_slots[i] != key) {
        if (m_slots[i] == kEmpty)
            return false;
        i = (i + 1) & mask;
    }
    // Backward-shift deletion keeps every probe chain unbroken.
    std::size_t hole = i;
    for (std::size_t j = (i + 1) & mask; m_slots[j] != kEmpty; j = (j + 1) & mask) {
        const std::size_t home = slotOf(m_slots[j]);
        const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
        if (movable) {
            m_slots[hole] = m_slots[j];
            hole = j;
        }
    }
    m_slots[hole] = kEmpty;
    --m_size;
    return true;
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
