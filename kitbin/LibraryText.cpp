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
}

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
    if (::fstat(fd, &status) == 0 && status.st_size > 0)
        room = static_cast<std::size_t>(status.st_size) + 1;
    std::size_t size = 0;
    for (;;) {
        if (bytes.size() < size + 1)
            bytes.resize(std::max(room, 2 * bytes.size()));
        const ssize_t got = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int code = errno;
            bytes.clear();
            return code;
        }
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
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
    std::size_t room = sizeHint > 0 ? sizeHint + 1 : 64 * 1024;
    std::unique_ptr<char[]> block(new char[room]);
    std::size_t size = 0;
    for (;;) {
        if (size == room) {
            std::unique_ptr<char[]> larger(new char[2 * room]);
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
    m_block = std::move(block);
    m_bytes = std::string_view(m_block.get(), size);
    m_hasCarriageReturn = std::memchr(m_bytes.data(), '\r', m_bytes.size()) != nullptr;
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
        const auto* feed = static_cast<const char*>(std::memchr(from, '\n', room));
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
    if (lineStart >= end || *lineStart == first)
        return;
    int lines = 0;
    // The line feed at `feed` ends the line from lineStart: passed over when
    // it fits one line; false when the skip stops (at that line when it is
    // too long, else at the line after it).
    auto passLine = [&](const char* feed) {
        if (static_cast<std::size_t>(feed - lineStart) + 1 > kMaxLineChars)
            return false;
        ++lines;
        lineStart = feed + 1;
        return lineStart < end && *lineStart != first;
    };
    const char* block = lineStart;
    bool going = true;
#if defined(__SSE2__)
    // Sixteen bytes at a time, with the sixteen after each byte beside them:
    // the line feeds of a block and those followed by `first` as two bit
    // masks, so that the lines passed over are counted, not visited. Only a
    // block's first line can be longer than sixteen bytes, so only it is
    // measured; a line too long for one line stops the skip at its start, and
    // the loop below takes over there, as it does for the last bytes.
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i wanted = _mm_set1_epi8(first);
    while (end - block > 16) {
        const auto feeds = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)), lineFeed)));
        if (feeds == 0) {
            block += 16;
            continue;
        }
        if (static_cast<std::size_t>(block + __builtin_ctz(feeds) - lineStart) + 1 > kMaxLineChars)
            break;
        const auto starts = feeds &
            static_cast<unsigned>(_mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 1)), wanted)));
        if (starts != 0) {
            // The line after the first such feed starts with `first`: the
            // skip ends there.
            const int at = __builtin_ctz(starts);
            lines += __builtin_popcount(feeds & ((2u << at) - 1));
            lineStart = block + at + 1;
            going = false;
            break;
        }
        lines += __builtin_popcount(feeds);
        lineStart = block + (31 - __builtin_clz(feeds)) + 1;
        block += 16;
    }
    block = lineStart;
#endif
    while (going && block < end) {
        const auto* feed = static_cast<const char*>(std::memchr(block, '\n', static_cast<std::size_t>(end - block)));
        if (!feed)
            break;
        going = passLine(feed);
        block = feed + 1;
    }
    m_position = static_cast<std::size_t>(lineStart - bytes);
    m_lineCount += lines;
}

} // namespace kitbin
