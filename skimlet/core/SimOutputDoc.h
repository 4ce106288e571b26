// A simulation listing as the viewer holds it: the file stays open and is
// read on demand; only the start of every line is kept in memory.
//
// A listing is plain text in pages separated by form feeds. A page that begins
// a report carries a header line beginning "REPORT- ": columns 8-43 (0-based)
// hold the report name, columns 44-75 the component name and columns 78-87
// "DESIGN DAY" for design-day reports; on continuation pages the line after
// the header contains "(CONTINUED)".
//
// The line index is built in slices (`indexMore`), so a large file shows its
// first page at once and the rest is indexed between the window's events.
// `refresh` follows the file on disk: appended text is indexed from where the
// index stopped, without reading the start again; a truncated, rewritten or
// replaced file is reopened. Plain C++ without Qt, one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace talvane::skimlet {

// Lines longer than this are shown as several lines, so a file without line
// ends (a binary file) never has to be read whole to draw one line.
inline constexpr std::size_t kMaxLineLength = 64 * 1024;
// Bytes indexed per slice between a window's events, and in the first slice
// (what a window shows right after opening).
inline constexpr std::size_t kIndexSlice = 4 * 1024 * 1024;
inline constexpr std::size_t kFirstIndexSlice = 256 * 1024;
// Slices are read in blocks of this size, each scanned while in the cache.
inline constexpr std::size_t kReadBlock = 256 * 1024;
// The size of the slices `find` reads the file in.
inline constexpr std::size_t kFindChunk = 4 * 1024 * 1024;

inline constexpr std::string_view kReportHeader = "REPORT- ";
inline constexpr std::string_view kContinued = "(CONTINUED)";
inline constexpr std::string_view kDesignDay = "DESIGN DAY";

// One "REPORT- " line of the listing.
struct ReportHeader
{
    std::size_t line = 0; // the header's line number
    std::string name; // columns 8-43, trailing blanks removed
    std::string component; // columns 44-75, trailing blanks removed
    bool designDay = false; // columns 78-87 are "DESIGN DAY"
    bool pageFirst = false; // the first header line of its page
    bool continued = false; // the next line contains "(CONTINUED)"
    bool componentPage = false; // the next line is longer than 112 characters and
                                // its columns 110-120 are not "(CONTINUED)"
};

// An entry of the Component list of a report.
struct ComponentEntry
{
    std::string text; // as the list shows it
    std::size_t line = 0; // the header line it jumps to
};

struct FindOptions
{
    bool matchCase = false;
    bool forward = true;
};

// The start offsets of a listing's lines, kept in blocks of a fixed size, so
// that growing never copies the offsets already held (a 200 MB listing has
// two million lines). A block holds its first offset whole and the others as
// 32-bit distances from it: its lines are at most kMaxLineLength + 2 bytes
// long, so 16,384 of them span less than 4 GiB unless form feeds come
// between them (a form feed at a line's start makes no line); a block whose
// distances outgrow 32 bits holds its offsets whole from then on.
class LineStarts
{
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::uint64_t operator[](std::size_t i) const
    {
        const Block& block = m_blocks[i >> kShift];
        return block.wide ? block.wide[i & kMask] : block.base + block.near[i & kMask];
    }
    void push_back(std::uint64_t start)
    {
        const std::size_t b = m_size >> kShift;
        const std::size_t j = m_size & kMask;
        if (j == 0) {
            if (b == m_blocks.size())
                m_blocks.push_back({std::make_unique_for_overwrite<std::uint32_t[]>(kBlock), nullptr, 0});
            m_blocks[b].base = start;
            m_blocks[b].wide.reset();
        }
        Block& block = m_blocks[b];
        if (block.wide)
            block.wide[j] = start;
        else if (start - block.base <= UINT32_MAX)
            block.near[j] = static_cast<std::uint32_t>(start - block.base);
        else
            widen(block, j, start);
        ++m_size;
    }
    void clear() { m_size = 0; }
    // The number of starts at or before offset (the starts ascend).
    std::size_t countUpTo(std::uint64_t offset) const;

private:
    struct Block
    {
        std::unique_ptr<std::uint32_t[]> near;
        std::unique_ptr<std::uint64_t[]> wide; // instead of near, when a distance outgrew it
        std::uint64_t base = 0;
    };
    // Turns a block's first `count` distances into whole offsets and adds `start`.
    static void widen(Block& block, std::size_t count, std::uint64_t start);

    static constexpr unsigned kShift = 14;
    static constexpr std::size_t kBlock = std::size_t{1} << kShift;
    static constexpr std::size_t kMask = kBlock - 1;
    std::vector<Block> m_blocks;
    std::size_t m_size = 0;
};

// Progress of a long search: the share done (0..1); returning false cancels.
using FindProgress = std::function<bool(double)>;

class CSimOutputDoc
{
public:
    enum class Change {
        none, // nothing new on disk
        grown, // text was appended; indexMore picks it up
        reopened, // the file was truncated, rewritten or replaced and opened afresh
        vanished, // the file is gone; what was read stays shown
    };

    CSimOutputDoc() = default;
    ~CSimOutputDoc();
    CSimOutputDoc(const CSimOutputDoc&) = delete;
    CSimOutputDoc& operator=(const CSimOutputDoc&) = delete;

    // Opens a listing for viewing; on failure returns false and a message naming
    // the file and the cause ("... does not exist.", "... is a folder.").
    bool open(const std::string& path, std::string* error = nullptr);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const std::string& path() const { return m_path; }

    // Indexes up to maxBytes more of the file (at least one line's worth);
    // returns true while known text remains unindexed.
    bool indexMore(std::size_t maxBytes);
    // Indexes everything known so far.
    void indexAll();
    bool indexComplete() const { return m_scannedEnd >= m_knownSize; }

    // Looks at the file on disk and says what changed (see Change).
    Change refresh();

    // Lines: every complete line, then the unfinished last line when there is one.
    std::size_t lineCount() const;
    // A line's text without its line end (and without a carriage return).
    std::string line(std::size_t index) const;
    std::uint64_t lineOffset(std::size_t index) const;
    // The line holding a byte offset (offsets beyond the index give the last line).
    std::size_t lineAt(std::uint64_t offset) const;

    // Pages begin at form feeds; page numbers count from 0.
    std::size_t pageCount() const;
    std::size_t pageOfLine(std::size_t line) const;
    std::size_t firstLineOfPage(std::size_t page) const;
    // Lines first..last (exclusive) of a page.
    std::size_t endLineOfPage(std::size_t page) const;
    bool lineStartsPage(std::size_t line) const;

    const std::vector<ReportHeader>& headers() const { return m_headers; }
    // The Report list: the name of every page-first header that is not a
    // continuation, once each (compared without regard to case), in file order.
    std::vector<std::string> reportNames() const;
    // The first header of a report (the target of a report without components).
    std::optional<std::size_t> firstHeaderOf(const std::string& name) const;
    // The Component list of a report, sorted by text, each text once.
    std::vector<ComponentEntry> componentsOf(const std::string& name) const;
    // Every page of a report: the pages beginning its occurrences and the
    // continuation pages that follow each.
    std::vector<std::size_t> pagesOfReport(const std::string& name) const;

    // The byte offset of the next match at or after `from` (forward) or the
    // last one starting before `from` (backward) in the known text; nothing
    // when there is none or the search was cancelled.
    std::optional<std::uint64_t> find(std::string_view needle, std::uint64_t from, const FindOptions& options,
        const FindProgress& progress = {}) const;

    std::uint64_t knownSize() const { return m_knownSize; }
    std::uint64_t indexedBytes() const { return m_indexedEnd; }
    // Every byte read from the file since it was first opened.
    std::uint64_t bytesRead() const { return m_bytesRead; }
    // The number of times the file was opened afresh after a change on disk.
    int reopenCount() const { return m_reopens; }

private:
    bool openDescriptor(std::string* error);
    void resetIndex();
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t length) const;
    // Indexes the complete lines of data (file offset base); returns where
    // the unfinished last line begins.
    std::size_t scanLines(const char* data, std::size_t size, std::uint64_t base);
    // Adds a complete line (its text without the line end).
    void completeLine(std::uint64_t start, std::string_view text)
    {
        const bool plain = !m_nextLineStartsPage && !m_headerAwaitsNextLine && (text.empty() || text[0] != 'R');
        if (plain)
            m_lineStarts.push_back(start);
        else
            completeMarkedLine(start, text);
    }
    // A line that begins a page, follows a header or may be one.
    void completeMarkedLine(std::uint64_t start, std::string_view text);
    bool windowUnchanged() const;

    std::string m_path;
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    timespec m_modified{};
    std::uint64_t m_knownSize = 0;

    // Line i begins at m_lineStarts[i]; the unindexed text begins at m_indexedEnd.
    LineStarts m_lineStarts;
    std::uint64_t m_indexedEnd = 0;
    // Everything before this was looked at (the unfinished last line included).
    std::uint64_t m_scannedEnd = 0;
    bool m_nextLineStartsPage = false;
    bool m_headerOnPage = false;
    // Line numbers that begin a page other than the first.
    std::vector<std::size_t> m_pageStarts;
    std::vector<ReportHeader> m_headers;
    bool m_headerAwaitsNextLine = false;

    // The last bytes before m_indexedEnd, compared on each refresh to notice a
    // file rewritten in place.
    std::string m_window;
    // The file was found gone at the last refresh (said once).
    bool m_vanished = false;

    // The buffer slices are read into, kept from one slice to the next.
    std::unique_ptr<char[]> m_slice;

    mutable std::uint64_t m_bytesRead = 0;
    int m_reopens = 0;
};

} // namespace talvane::skimlet
