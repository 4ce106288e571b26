#include "LibraryText.h"

#include "common/FileFunctions.h"
#include "common/QVTextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kitbin {

namespace {
constexpr std::size_t kMaxLineChars = CQVTextFile::kLineBufferSize - 1;
// The bytes behind a text block's room (see load).
constexpr std::size_t kPadding = 16;

// The first line feed in [from, from + room), or null; the block holds
// kPadding bytes behind from + room. A line is short: sixteen bytes at a time
// in line costs less than a call.
const char* findLineFeed(const char* from, std::size_t room)
{
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    for (std::size_t at = 0; at < room; at += 16) {
        const auto feeds = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)), lineFeed)));
        if (feeds != 0) {
            const std::size_t feed = at + static_cast<std::size_t>(__builtin_ctz(feeds));
            return feed < room ? from + feed : nullptr;
        }
    }
    return nullptr;
#else
    return static_cast<const char*>(std::memchr(from, '\n', room));
#endif
}

// The line feeds in [from, to).
int countLineFeeds(const char* from, const char* to)
{
    std::size_t count = 0;
#if defined(__SSE2__)
    if (to - from >= 16) {
        // Sixteen bytes at a time, four blocks a round: each line feed
        // subtracts -1 from its byte's counter, and the counters are summed
        // before any can overflow (63 rounds of four).
        const __m128i lineFeed = _mm_set1_epi8('\n');
        auto feeds = [&](const char* at) {
            return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), lineFeed);
        };
        auto sum = [&](__m128i counters) {
            const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
            count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
        };
        while (to - from >= 64) {
            __m128i counters = _mm_setzero_si128();
            for (int round = 0; round < 63 && to - from >= 64; ++round, from += 64) {
                counters = _mm_sub_epi8(counters, _mm_add_epi8(feeds(from), feeds(from + 16)));
                counters = _mm_sub_epi8(counters, _mm_add_epi8(feeds(from + 32), feeds(from + 48)));
            }
            sum(counters);
        }
        __m128i counters = _mm_setzero_si128();
        for (; to - from >= 16; from += 16)
            counters = _mm_sub_epi8(counters, feeds(from));
        if (from < to) {
            // The last bytes: the sixteen that end at `to`, those before
            // `from` (counted already) masked off.
            alignas(16) static constexpr char kLast[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1,
                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
            const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLast + (to - from)));
            counters = _mm_sub_epi8(counters, _mm_and_si128(feeds(to - 16), keep));
        }
        sum(counters);
        return static_cast<int>(count);
    }
#endif
    for (; from < to; ++from)
        count += *from == '\n' ? 1 : 0;
    return static_cast<int>(count);
}
} // namespace

int ReadWholeFile(const char* path, std::string& bytes)
{
    bytes.clear();
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ReadWholeDescriptor(fd, bytes);
    ::close(fd);
    return error;
}

int ReadWholeDescriptor(int fd, std::string& bytes)
{
    bytes.clear();
    struct stat status
    {
    };
    // Room for the size the file says it has and a byte more, so that its end
    // is seen without growing; to the end of the file, whatever its size.
    std::size_t room = 64 * 1024;
    // A regular file gives less than was asked for only at its end.
    bool sized = false;
    if (::fstat(fd, &status) == 0 && status.st_size > 0) {
        room = static_cast<std::size_t>(status.st_size) + 1;
        sized = S_ISREG(status.st_mode);
    }
    std::size_t size = 0;
    for (;;) {
        if (bytes.size() < size + 1)
            bytes.resize(std::max(room, 2 * bytes.size()));
        const std::size_t wanted = bytes.size() - size;
        const ssize_t got = ::read(fd, bytes.data() + size, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int code = errno;
            bytes.clear();
            return code;
        }
        size += static_cast<std::size_t>(got);
        if (got == 0 || (sized && static_cast<std::size_t>(got) < wanted))
            break;
    }
    bytes.resize(size);
    return 0;
}

bool LibraryText::load(const std::string& path, std::error_code* error)
{
    const int fd = ::open(talvane::common::NativeFilePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_block.reset();
        m_bytes = {};
        rewind();
        if (error)
            *error = std::error_code(errno, std::generic_category());
        return false;
    }
    const bool loaded = load(fd, error);
    ::close(fd);
    return loaded;
}

bool LibraryText::load(int fd, std::error_code* error, std::size_t sizeHint)
{
    m_hasCarriageReturn = false;
    rewind();
    m_bytes = {};
    // Room for the expected size and a byte more, so that a file of that size
    // ends within it; a file that holds more is read on into a larger block.
    // Each block has sixteen bytes more behind its room, cleared once the
    // text is in, so that a line is searched sixteen bytes at a time.
    std::size_t room = sizeHint > 0 ? sizeHint + 1 : 64 * 1024;
    std::unique_ptr<char[]> block(new char[room + kPadding]);
    std::size_t size = 0;
    for (;;) {
        if (size == room) {
            std::unique_ptr<char[]> larger(new char[2 * room + kPadding]);
            std::memcpy(larger.get(), block.get(), size);
            block = std::move(larger);
            room *= 2;
        }
        const std::size_t wanted = room - size;
        const ssize_t got = ::read(fd, block.get() + size, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            if (error)
                *error = std::error_code(errno, std::generic_category());
            m_block.reset();
            return false;
        }
        size += static_cast<std::size_t>(got);
        // The end: nothing more, or, from a file of the size expected, less
        // than was asked for (a regular file gives less only at its end).
        if (got == 0 || (sizeHint > 0 && static_cast<std::size_t>(got) < wanted))
            break;
    }
    std::memset(block.get() + size, 0, kPadding);
    m_block = std::move(block);
    m_bytes = std::string_view(m_block.get(), size);
    m_hasCarriageReturn = std::memchr(m_bytes.data(), '\r', m_bytes.size()) != nullptr;
    m_hasNul = std::memchr(m_bytes.data(), '\0', m_bytes.size()) != nullptr;
    return true;
}

void LibraryText::rewind()
{
    m_position = 0;
    m_lineCount = 0;
    m_view = {};
}

bool LibraryText::next()
{
    const std::size_t size = m_bytes.size();
    if (m_position >= size)
        return false;
    ++m_lineCount;
    const char* const bytes = m_bytes.data();
    // Most lines: no carriage return before the line feed, within the longest
    // line; the line is a view of the text.
    {
        const std::size_t room = std::min(size - m_position, kMaxLineChars);
        const char* const from = bytes + m_position;
        const char* const feed = findLineFeed(from, room);
        const std::size_t length = feed ? static_cast<std::size_t>(feed - from) + 1 : room;
        if (!m_hasCarriageReturn || !std::memchr(from, '\r', length)) {
            m_view = std::string_view(from, length);
            m_position += length;
            return true;
        }
    }
    m_line.clear();
    while (m_position < size && m_line.size() < kMaxLineChars) {
        // The plain run up to the next line feed or carriage return, at most
        // what the line still holds.
        const std::size_t room = std::min(size - m_position, kMaxLineChars - m_line.size());
        const char* const from = bytes + m_position;
        std::size_t run = 0;
        while (run < room && from[run] != '\n' && from[run] != '\r')
            ++run;
        m_line.append(from, run);
        m_position += run;
        if (run == room)
            break;
        const char c = bytes[m_position++];
        if (c == '\r' && m_position < size && bytes[m_position] == '\n') {
            ++m_position; // a CRLF line end is read as one line feed
            m_line.push_back('\n');
            break;
        }
        m_line.push_back(c);
        if (c == '\n')
            break;
    }
    m_view = m_line;
    return true;
}

bool LibraryText::nextStartingWith(char first)
{
    for (;;) {
        skipLinesNotStartingWith(first);
        // What the skip stopped at: a line starting with `first`, a line too
        // long to be one line (next() splits it), the last line without a
        // line feed, or the end.
        if (!next())
            return false;
        if (m_view[0] == first)
            return true;
    }
}

void LibraryText::skipLinesNotStartingWith(char first)
{
    const char* const bytes = m_bytes.data();
    const char* const end = bytes + m_bytes.size();
    const char* lineStart = bytes + m_position;
    int lines = 0;
    // A window of one line's length from the line start: every line ending
    // in it fits one line. The first `first` in it that starts a line ends
    // the skip there; without one, the lines ending in it are passed over,
    // and a window without a line feed holds a line too long for one line,
    // which next() takes. Lines are counted, not visited, and `first` is rare
    // in a library's text, so both searches go at the speed of memchr.
    while (lineStart < end && *lineStart != first) {
        const char* const windowEnd = lineStart + std::min(static_cast<std::size_t>(end - lineStart), kMaxLineChars);
        const char* found = lineStart;
        while ((found = static_cast<const char*>(
                    std::memchr(found + 1, first, static_cast<std::size_t>(windowEnd - found - 1)))) != nullptr &&
            found[-1] != '\n')
            ;
        if (found) {
            lines += countLineFeeds(lineStart, found);
            lineStart = found;
            break;
        }
        const auto* lastFeed =
            static_cast<const char*>(::memrchr(lineStart, '\n', static_cast<std::size_t>(windowEnd - lineStart)));
        if (!lastFeed)
            break; // a line too long for one line, or the last line without a line feed
        lines += countLineFeeds(lineStart, lastFeed + 1);
        lineStart = lastFeed + 1;
    }
    m_position = static_cast<std::size_t>(lineStart - bytes);
    m_lineCount += lines;
}

} // namespace kitbin
