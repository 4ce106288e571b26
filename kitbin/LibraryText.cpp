#include "LibraryText.h"

#include "common/FileFunctions.h"
#include "common/QVTextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kitbin {

namespace {
constexpr std::size_t kMaxLineChars = CQVTextFile::kLineBufferSize - 1;
}

bool LibraryText::load(const std::string& path, std::error_code* error)
{
    m_bytes.clear();
    m_hasCarriageReturn = false;
    rewind();
    auto fail = [&](int code) {
        if (error)
            *error = std::error_code(code, std::generic_category());
        return false;
    };
    const int fd = ::open(talvane::common::NativeFilePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    struct stat status
    {
    };
    if (::fstat(fd, &status) == 0 && status.st_size > 0)
        m_bytes.reserve(static_cast<std::size_t>(status.st_size));
    // To the end of the file, whatever size it said it had.
    char block[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int code = errno;
            ::close(fd);
            m_bytes.clear();
            return fail(code);
        }
        if (got == 0)
            break;
        m_bytes.append(block, static_cast<std::size_t>(got));
    }
    ::close(fd);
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

} // namespace kitbin
