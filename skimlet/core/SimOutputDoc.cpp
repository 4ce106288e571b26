/*
 * Indexes a listing that may still be growing, and answers questions about its lines, pages,
 * report headers and text. open takes a descriptor, indexMore reads the file in slices, and
 * scanLines cuts these into lines whose starts, page marks and headers are recorded as they
 * complete. The text itself is not kept: line and find read it again from the file. m_indexedEnd
 * is where the first unfinished line starts, and m_scannedEnd is how far the bytes were looked at.
 * After refresh reports growth or a reopened file, indexMore has to run again before the new lines
 * are known.
 */
#include "skimlet/core/SimOutputDoc.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talvane::skimlet {
namespace {

// Bytes kept from before the index's end to notice a file rewritten in place.
constexpr std::size_t kWindowLength = 64;
// Longer search texts are refused (they would not fit the search's overlap).
constexpr std::size_t kMaxNeedle = 4096;

std::string_view columns(std::string_view text, std::size_t first, std::size_t count)
{
    // string_view::substr throws when the start lies past the end, so a short row has to be caught
    // here; a row that ends inside the field gives the part it has.
    if (first >= text.size())
        return {};
    return text.substr(first, count);
}

std::string trimRight(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return std::string(text);
}

// Changes ASCII letters only and keeps the byte count, so a position found in lowered text is also
// the position in the file.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), lowerAscii);
    return result;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Bit i is set when p[i] is a line feed or a form feed, for 64 bytes.
std::uint64_t lineEnds64(const char* p)
{
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i page = _mm_set1_epi8('\f');
    std::uint64_t bits = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, feed), _mm_cmpeq_epi8(v, page));
        // Each group of 16 bytes fills its own 16 bits: a line feed at p[20] is bit 4 of group 1,
        // shifted by 16 to bit 20.
        bits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(hit))) << (16 * k);
    }
    return bits;
#else
    std::uint64_t bits = 0;
    for (int i = 0; i < 64; ++i)
        bits |= static_cast<std::uint64_t>(p[i] == '\n' || p[i] == '\f') << i;
    return bits;
#endif
}

} // namespace

// Rewrites a block's 32-bit distances from its base as full offsets and adds `start` behind them.
// `count` must be below kBlock, or the new start would not fit. countUpTo looks at `wide` first,
// so it uses the full offsets from then on.
void LineStarts::widen(Block& block, std::size_t count, std::uint64_t start)
{
    block.wide = std::make_unique_for_overwrite<std::uint64_t[]>(kBlock);
    for (std::size_t j = 0; j < count; ++j)
        block.wide[j] = block.base + block.near[j];
    block.wide[count] = start;
}

// Counts the line starts at or before `offset` with two binary searches, first over the blocks'
// bases and then inside one block. This relies on the starts being stored in ascending order.
std::size_t LineStarts::countUpTo(std::uint64_t offset) const
{
    if (m_size == 0)
        return 0;
    // The last block whose first start is at or before offset, then within it.
    const auto used = m_blocks.begin() + static_cast<std::ptrdiff_t>(((m_size - 1) >> kShift) + 1);
    // The search stops at `used`, because only blocks that hold some of the m_size starts have a
    // meaningful base.
    const auto after = std::upper_bound(
        m_blocks.begin(), used, offset, [](std::uint64_t value, const Block& block) { return value < block.base; });
    if (after == m_blocks.begin())
        return 0;
    const std::size_t b = static_cast<std::size_t>(after - m_blocks.begin()) - 1;
    const Block& block = m_blocks[b];
    const std::size_t count = std::min(kBlock, m_size - (b << kShift));
    if (block.wide) {
        const std::uint64_t* const first = block.wide.get();
        return (b << kShift) + static_cast<std::size_t>(std::upper_bound(first, first + count, offset) - first);
    }
    const std::uint64_t distance = offset - block.base;
    // A narrow block holds 32-bit distances, so with a greater distance every start in it lies
    // before the offset. Without this test the cast below would wrap and give too small a count.
    if (distance > UINT32_MAX)
        return (b << kShift) + count;
    const std::uint32_t* const first = block.near.get();
    return (b << kShift) +
        static_cast<std::size_t>(std::upper_bound(first, first + count, static_cast<std::uint32_t>(distance)) - first);
}

CSimOutputDoc::~CSimOutputDoc() { close(); }

bool CSimOutputDoc::open(const std::string& path, std::string* error)
{
    close();
    m_path = path;
    // These two counters are reset here and not in openDescriptor, so they run on when refresh
    // reopens the file.
    m_bytesRead = 0;
    m_reopens = 0;
    if (!openDescriptor(error)) {
        // With an empty path refresh returns at once, so a failed open is not tried again by
        // polling. The path is cleared only now because the error text needs it.
        m_path.clear();
        return false;
    }
    return true;
}

// Opens m_path with an empty index and records the file's identity, time and size. The caller must
// have closed the old descriptor, since m_fd is simply overwritten on success; on failure m_fd is
// left as it was.
bool CSimOutputDoc::openDescriptor(std::string* error)
{
    resetIndex();
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "Cannot open the listing \"" + m_path + "\": " + why;
        return false;
    };
    if (m_path.empty())
        return fail("no file was named.");
    struct stat st
    {
    };
    if (::stat(m_path.c_str(), &st) != 0)
        return fail(errno == ENOENT ? "the file does not exist." : std::strerror(errno) + std::string("."));
    if (S_ISDIR(st.st_mode))
        return fail("it is a folder, not a file.");
    if (!S_ISREG(st.st_mode))
        return fail("it is not a regular file.");
    // Non-blocking, so that a file swapped for a pipe in the meantime cannot hang the viewer.
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(std::strerror(errno) + std::string("."));
    // The path may have come to name something else since the stat above, so the opened descriptor
    // is checked again. Identity, time and size are taken from this second answer and thus belong
    // to the file really held.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("it is not a regular file.");
    }
    m_fd = fd;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_modified = st.st_mtim;
    m_knownSize = static_cast<std::uint64_t>(st.st_size);
    return true;
}

// m_path stays, so a later refresh finds no descriptor and opens the file again.
void CSimOutputDoc::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    resetIndex();
}

void CSimOutputDoc::resetIndex()
{
    m_knownSize = 0;
    m_lineStarts.clear();
    m_indexedEnd = 0;
    m_scannedEnd = 0;
    m_nextLineStartsPage = false;
    m_headerOnPage = false;
    m_pageStarts.clear();
    m_headers.clear();
    m_headerAwaitsNextLine = false;
    m_window.clear();
    m_vanished = false;
}

// Reads up to `length` bytes and returns how many came; fewer means the end of the file, a read
// error or no open file. pread leaves the descriptor's position alone, so indexing, line and find
// do not disturb one another.
std::size_t CSimOutputDoc::readAt(std::uint64_t offset, char* buffer, std::size_t length) const
{
    std::size_t done = 0;
    while (m_fd >= 0 && done < length) {
        const ssize_t got = ::pread(m_fd, buffer + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    m_bytesRead += done;
    return done;
}

// Indexes about `maxBytes` more and returns whether bytes are left to scan. A call starts at
// m_indexedEnd, so the unfinished line left by the slice before is read again from its start.
bool CSimOutputDoc::indexMore(std::size_t maxBytes)
{
    if (m_fd < 0 || m_scannedEnd >= m_knownSize)
        return false;
    // At least one longest line, so every slice ends at least one line.
    const std::uint64_t want = std::max<std::uint64_t>(maxBytes, kMaxLineLength + 1);
    // The slice is read in blocks small enough to be scanned while still in
    // the processor's cache; the unfinished line at a block's end is carried
    // to the front of the buffer and completed by the next block, never read
    // twice.
    if (!m_slice) {
        // Room for one block behind a carried line: scanLines leaves less than kMaxLineLength
        // bytes unfinished, so the two together fit.
        m_slice = std::make_unique_for_overwrite<char[]>(kReadBlock + kMaxLineLength);
    }
    char* const data = m_slice.get();
    const std::uint64_t first = m_indexedEnd;
    std::uint64_t base = m_indexedEnd; // the file offset of data[0]
    std::size_t carried = 0;
    for (;;) {
        const std::uint64_t readFrom = base + carried;
        const std::uint64_t budget = first + want - readFrom;
        const std::size_t length =
            static_cast<std::size_t>(std::min<std::uint64_t>({m_knownSize - readFrom, budget, kReadBlock}));
        const std::size_t got = readAt(readFrom, data + carried, length);
        const std::size_t filled = carried + got;
        const std::size_t lineStart = scanLines(data, filled, base);
        // The window always holds the bytes just before the index's end.
        if (lineStart >= kWindowLength) {
            m_window.assign(data + lineStart - kWindowLength, kWindowLength);
        } else {
            // Fewer than 64 new bytes were finished, so part of the old window is still needed:
            // with 64 bytes kept and 10 new ones, the first 10 are dropped.
            m_window.append(data, lineStart);
            if (m_window.size() > kWindowLength)
                m_window.erase(0, m_window.size() - kWindowLength);
        }
        m_indexedEnd = base + lineStart;
        m_scannedEnd = base + filled;
        if (got < length) {
            // The file got shorter under us; refresh will reopen it.
            m_knownSize = m_scannedEnd;
            break;
        }
        if (m_scannedEnd >= m_knownSize || m_scannedEnd >= first + want)
            break;
        carried = filled - lineStart;
        // memmove rather than memcpy, as the unfinished line may overlap its new place at the
        // front.
        std::memmove(data, data + lineStart, carried);
        base += lineStart;
    }
    return m_scannedEnd < m_knownSize;
}

// Completes every line that ends in data[0..size) and returns where the unfinished rest begins.
// `base` is the file offset of data[0], so that the recorded starts are file offsets.
std::size_t CSimOutputDoc::scanLines(const char* data, std::size_t size, std::uint64_t base)
{
    // The first line feed or form feed within the longest line ends the
    // line; a line without either within it is cut there. A form feed begins
    // a page: at a line's start it only marks the line; inside a line it ends
    // the line before it. Both are found 64 bytes at a time as a bit mask.
    std::size_t lineStart = 0;
    auto stopAt = [&](std::size_t i) {
        while (i - lineStart >= kMaxLineLength) {
            completeLine(base + lineStart, std::string_view(data + lineStart, kMaxLineLength));
            lineStart += kMaxLineLength;
        }
        if (data[i] == '\f') {
            if (i != lineStart)
                completeLine(base + lineStart, std::string_view(data + lineStart, i - lineStart));
            // The mark waits for the next completed line, which may come only in a later block or
            // slice. In "a\fb\n" the form feed completes "a", and "b" then starts the page; the
            // form feed itself lies before the offset of "b".
            m_nextLineStartsPage = true;
        } else {
            completeLine(base + lineStart, std::string_view(data + lineStart, i - lineStart));
        }
        lineStart = i + 1;
    };
    std::size_t block = 0;
    // `stops &= stops - 1` clears the lowest set bit, so stopAt gets the positions in ascending
    // order, which it needs to measure from lineStart. Of 130 bytes, 128 go through the masks and
    // the last two through the loop below.
    for (; block + 64 <= size; block += 64)
        for (std::uint64_t stops = lineEnds64(data + block); stops != 0; stops &= stops - 1)
            stopAt(block + static_cast<std::size_t>(std::countr_zero(stops)));
    for (std::size_t i = block; i < size; ++i)
        if (data[i] == '\n' || data[i] == '\f')
            stopAt(i);
    // Cuts at the same length as stopAt does, so the lines come out the same wherever a block
    // happens to end.
    while (size - lineStart >= kMaxLineLength) {
        completeLine(base + lineStart, std::string_view(data + lineStart, kMaxLineLength));
        lineStart += kMaxLineLength;
    }
    return lineStart; // the rest is an unfinished line
}

void CSimOutputDoc::indexAll()
{
    while (indexMore(kFindChunk)) { }
}

// Records a line start and settles what earlier lines left open: a form feed's page mark and a
// header waiting for its second row. It then checks whether this line is itself a report header.
void CSimOutputDoc::completeMarkedLine(std::uint64_t start, std::string_view text)
{
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    const std::size_t index = m_lineStarts.size();
    m_lineStarts.push_back(start);
    if (m_nextLineStartsPage) {
        if (index != 0)
            m_pageStarts.push_back(index);
        m_nextLineStartsPage = false;
        m_headerOnPage = false;
    }
    // This comes before the header test below, because m_headers.back() must still be the header
    // of the line before.
    if (m_headerAwaitsNextLine) {
        ReportHeader& header = m_headers.back();
        header.continued = text.find(kContinued) != std::string_view::npos;
        header.componentPage = text.size() > 112 && columns(text, 110, kContinued.size()) != kContinued;
        m_headerAwaitsNextLine = false;
    }
    if (text.substr(0, kReportHeader.size()) == kReportHeader) {
        ReportHeader header;
        header.line = index;
        // Columns count from 0: the name takes 8 to 43 and the component 44 to 75, both without
        // trailing blanks.
        header.name = trimRight(columns(text, 8, 36));
        header.component = trimRight(columns(text, 44, 32));
        header.designDay = columns(text, 78, kDesignDay.size()) == kDesignDay;
        header.pageFirst = !m_headerOnPage;
        m_headerOnPage = true;
        m_headers.push_back(std::move(header));
        m_headerAwaitsNextLine = true;
    }
}

// Compares the bytes just before m_indexedEnd with those kept while indexing. A difference, or a
// read that comes up short, means the index no longer fits the file.
bool CSimOutputDoc::windowUnchanged() const
{
    if (m_window.empty())
        return true;
    std::string now(m_window.size(), '\0');
    const std::uint64_t start = m_indexedEnd - m_window.size();
    return readAt(start, now.data(), now.size()) == now.size() && now == m_window;
}

// Compares the file now at m_path with the one held and reports what happened. A changed identity,
// a smaller size or a changed window drops the index and opens the file anew; plain growth keeps
// the index.
CSimOutputDoc::Change CSimOutputDoc::refresh()
{
    if (m_path.empty())
        return Change::none;
    struct stat st
    {
    };
    if (::stat(m_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // Gone (a new run may be about to write it again): keep what was read.
        if (m_vanished)
            return Change::none;
        m_vanished = true;
        return Change::vanished;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const bool replaced = m_fd < 0 || st.st_dev != m_device || st.st_ino != m_inode;
    if (!replaced && size == m_knownSize && sameTime(st.st_mtim, m_modified))
        return Change::none;
    if (replaced || size < m_knownSize || !windowUnchanged()) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        ++m_reopens;
        if (!openDescriptor(nullptr)) {
            // Set after openDescriptor, whose resetIndex clears the flag. With m_fd at -1 the next
            // refresh counts the file as replaced and tries to open it again.
            m_vanished = true;
            return Change::vanished;
        }
        return Change::reopened;
    }
    // The time is stored even when the size is the same, so a mere touch of the file does not
    // cause the window to be read at every call.
    m_modified = st.st_mtim;
    if (size == m_knownSize)
        return Change::none;
    m_knownSize = size;
    // The unfinished last line is looked at again with what follows it.
    m_scannedEnd = m_indexedEnd;
    return Change::grown;
}

std::size_t CSimOutputDoc::lineCount() const
{
    // Bytes after the last completed line count as a line only when the index is complete; before
    // that they may be the start of a line still being scanned. "a\nb" has one recorded start and
    // two lines.
    const bool tail = indexComplete() && m_knownSize > m_indexedEnd;
    return m_lineStarts.size() + (tail ? 1 : 0);
}

std::uint64_t CSimOutputDoc::lineOffset(std::size_t index) const
{
    // The unfinished last line has no recorded start; it begins at m_indexedEnd.
    return index < m_lineStarts.size() ? m_lineStarts[index] : m_indexedEnd;
}

std::string CSimOutputDoc::line(std::size_t index) const
{
    if (index >= lineCount())
        return {};
    const std::uint64_t start = lineOffset(index);
    std::uint64_t end = m_knownSize;
    // A completed line's range runs to the next line's start, the last completed one's to
    // m_indexedEnd, and the unfinished line's to the end of the file.
    if (index + 1 < m_lineStarts.size())
        end = m_lineStarts[index + 1];
    else if (index + 1 == m_lineStarts.size())
        end = m_indexedEnd;
    // A line's range may end in its line feed, a form feed and a carriage return.
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(end - start, kMaxLineLength + 3));
    std::string text(length, '\0');
    text.resize(readAt(start, text.data(), length));
    // The ends are taken off from the back, so the order matters: a range "text\r\n\f" loses the
    // form feed, then the line feed, then the carriage return.
    if (!text.empty() && text.back() == '\f')
        text.pop_back();
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

std::size_t CSimOutputDoc::lineAt(std::uint64_t offset) const
{
    const std::size_t count = lineCount();
    if (count == 0)
        return 0;
    if (offset >= m_indexedEnd && count > m_lineStarts.size())
        return count - 1;
    const std::size_t upTo = m_lineStarts.countUpTo(offset);
    return upTo == 0 ? 0 : upTo - 1;
}

bool CSimOutputDoc::lineStartsPage(std::size_t line) const
{
    if (line >= lineCount())
        return false;
    if (line == 0)
        return true;
    if (line == m_lineStarts.size())
        return m_nextLineStartsPage; // the unfinished last line
    return std::binary_search(m_pageStarts.begin(), m_pageStarts.end(), line);
}

std::size_t CSimOutputDoc::pageCount() const
{
    const std::size_t lines = lineCount();
    if (lines == 0)
        return 0;
    // The unfinished last line is not in m_pageStarts yet, so a page it begins is added here. When
    // it is the listing's only line it belongs to the first page, which the 1 below already
    // counts.
    const bool tailPage = lines > m_lineStarts.size() && m_nextLineStartsPage && !m_lineStarts.empty();
    return 1 + m_pageStarts.size() + (tailPage ? 1 : 0);
}

std::size_t CSimOutputDoc::pageOfLine(std::size_t line) const
{
    if (line >= m_lineStarts.size() && lineCount() > m_lineStarts.size())
        return pageCount() - 1;
    return static_cast<std::size_t>(
        std::upper_bound(m_pageStarts.begin(), m_pageStarts.end(), line) - m_pageStarts.begin());
}

std::size_t CSimOutputDoc::firstLineOfPage(std::size_t page) const
{
    if (page == 0)
        return 0;
    if (page - 1 < m_pageStarts.size())
        return m_pageStarts[page - 1];
    // Past the recorded starts only the page begun by the unfinished last line remains, and that
    // line's index is the number of completed lines.
    return m_lineStarts.size();
}

// The end is exclusive: the first line of the next page, or the line count for the last page.
std::size_t CSimOutputDoc::endLineOfPage(std::size_t page) const
{
    return page + 1 < pageCount() ? firstLineOfPage(page + 1) : lineCount();
}

// Names come in listing order. Those that differ only in case are listed once, in the first
// spelling, which firstHeaderOf needs because it compares exactly.
std::vector<std::string> CSimOutputDoc::reportNames() const
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const auto& header : m_headers)
        if (header.pageFirst && !header.continued && seen.insert(lowered(header.name)).second)
            names.push_back(header.name);
    return names;
}

std::optional<std::size_t> CSimOutputDoc::firstHeaderOf(const std::string& name) const
{
    for (const auto& header : m_headers)
        if (header.pageFirst && !header.continued && header.name == name)
            return header.line;
    return std::nullopt;
}

std::vector<ComponentEntry> CSimOutputDoc::componentsOf(const std::string& name) const
{
    std::vector<ComponentEntry> entries;
    std::set<std::string> seen;
    for (const auto& header : m_headers) {
        if (header.name != name || !header.componentPage)
            continue;
        std::string text = header.component;
        if (text.empty())
            text = header.designDay ? "Design Day Report" : "Standard Report";
        else if (header.designDay)
            text += " (design day)";
        // Repeats are judged by the finished text, so a component's design day pages get an entry
        // of their own. The entry leads to the first such header.
        if (seen.insert(text).second)
            entries.push_back({std::move(text), header.line});
    }
    std::stable_sort(entries.begin(), entries.end(),
        [](const ComponentEntry& a, const ComponentEntry& b) { return lowered(a.text) < lowered(b.text); });
    return entries;
}

// Walks pages and headers together; both ascend, so `next` never goes back. The first header on a
// page decides whether the page belongs, and a page without one follows the page before it.
std::vector<std::size_t> CSimOutputDoc::pagesOfReport(const std::string& name) const
{
    std::vector<std::size_t> pages;
    bool inReport = false;
    std::size_t next = 0;
    const std::size_t count = pageCount();
    for (std::size_t page = 0; page < count; ++page) {
        const std::size_t first = firstLineOfPage(page);
        const std::size_t end = endLineOfPage(page);
        while (next < m_headers.size() && m_headers[next].line < first)
            ++next;
        if (next < m_headers.size() && m_headers[next].line < end) {
            const ReportHeader& header = m_headers[next];
            // A continued header keeps a report going but does not start it. For pages A, no
            // header, B, A continued, the result for A is the first two pages.
            inReport = header.name == name && (!header.continued || inReport);
        }
        if (inReport)
            pages.push_back(page);
    }
    return pages;
}

// Returns the file offset of a match, reading up to m_knownSize whether or not those bytes are
// indexed yet. A false from `progress` ends the search with the same empty result as no match.
std::optional<std::uint64_t> CSimOutputDoc::find(
    std::string_view needle, std::uint64_t from, const FindOptions& options, const FindProgress& progress) const
{
    if (needle.empty() || needle.size() > kMaxNeedle || m_fd < 0)
        return std::nullopt;
    const std::string pattern = options.matchCase ? std::string(needle) : lowered(needle);
    // The searcher keeps iterators into `pattern`, which therefore has to outlive it.
    const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
    const std::uint64_t size = m_knownSize;
    const std::size_t overlap = pattern.size() - 1;
    std::string buffer;
    auto load = [&](std::uint64_t start, std::uint64_t end) {
        buffer.resize(static_cast<std::size_t>(end - start));
        buffer.resize(readAt(start, buffer.data(), buffer.size()));
        if (!options.matchCase)
            std::transform(buffer.begin(), buffer.end(), buffer.begin(), lowerAscii);
    };
    if (options.forward) {
        const std::uint64_t total = size > from ? size - from : 0;
        for (std::uint64_t start = from; start + pattern.size() <= size;) {
            const std::uint64_t end = std::min<std::uint64_t>(size, start + kFindChunk);
            load(start, end);
            const auto it = std::search(buffer.begin(), buffer.end(), searcher);
            if (it != buffer.end())
                return start + static_cast<std::uint64_t>(it - buffer.begin());
            if (end >= size || buffer.size() < end - start)
                break;
            // Steps back by one byte less than the pattern, so a match across the chunk's end is
            // seen whole next time. With 5 bytes the next chunk starts 4 before this end.
            start = end - overlap;
            if (progress && !progress(static_cast<double>(start - from) / static_cast<double>(total)))
                return std::nullopt;
        }
        return std::nullopt;
    }
    // Backward: the last match that starts before `from`.
    const std::uint64_t limit = std::min(from, size);
    // The first chunk reaches past the limit so that a match starting just before it fits: with
    // `from` 100 and 5 bytes it ends at 104, and a match at 99 takes 99 to 103.
    for (std::uint64_t end = std::min<std::uint64_t>(size, limit + overlap); end >= pattern.size();) {
        const std::uint64_t start = end > kFindChunk ? end - kFindChunk : 0;
        load(start, end);
        std::optional<std::uint64_t> last;
        for (auto it = buffer.begin();;) {
            it = std::search(it, buffer.end(), searcher);
            if (it == buffer.end())
                break;
            const std::uint64_t at = start + static_cast<std::uint64_t>(it - buffer.begin());
            if (at >= limit)
                break;
            last = at;
            // Moves on by one byte, not by the pattern's length, so overlapping matches are found
            // and the last one is right.
            ++it;
        }
        if (last)
            return last;
        if (start == 0)
            break;
        // Lets the next chunk hold matches that start before this one and run into it.
        end = start + overlap;
        if (progress && !progress(static_cast<double>(limit - start) / static_cast<double>(limit)))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace talvane::skimlet
