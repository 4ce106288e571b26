#include "common/AtomicFile.h"

#include "common/IOException.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvane::common {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

std::filesystem::path followLinks(const std::filesystem::path& target)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(target, error))
        return target;
    auto resolved = std::filesystem::weakly_canonical(target, error);
    return error ? target : resolved;
}

// A name no other writer uses: hidden, beside the target, with the process id
// and a counter so concurrent writers in one folder never collide.
std::filesystem::path temporaryName(const std::filesystem::path& target, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::string name = "." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
        std::to_string(counter++) + "-" + std::to_string((ticks + attempt) & 0xFFFFF);
    return target.parent_path() / name;
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return; // the rename is done; a folder we cannot sync only weakens durability
    ::fsync(fd);
    ::close(fd);
}

} // namespace

AtomicFile::AtomicFile(const std::filesystem::path& target) : m_target(followLinks(target))
{
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        m_temporary = temporaryName(m_target, attempt);
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            break;
        if (errno != EEXIST) {
            const int error = errno;
            throw CQVIOException(CQVIOException::CauseFromErrno(error), m_target.string(), error,
                "cannot create a temporary file to write");
        }
    }
    if (m_fd < 0)
        throw CQVIOException(
            CQVIOException::Cause::generic, m_target.string(), EEXIST, "cannot create a temporary file to write");
    // Keep the permissions of the file being replaced.
    struct stat old
    {
    };
    if (::stat(m_target.c_str(), &old) == 0)
        ::fchmod(m_fd, old.st_mode & 07777);
    m_buffer.reserve(kBufferSize);
}

AtomicFile::~AtomicFile() { Discard(); }

void AtomicFile::fail(int error, const char* what)
{
    throw CQVIOException(CQVIOException::CauseFromErrno(error), m_target.string(), error, what);
}

void AtomicFile::flush()
{
    if (m_buffer.empty())
        return;
    if (!writeAll(m_fd, m_buffer.data(), m_buffer.size())) {
        const int error = errno;
        m_buffer.clear();
        fail(error, "write failed; the file was left as it was");
    }
    m_buffer.clear();
}

void AtomicFile::Write(std::string_view bytes)
{
    if (m_fd < 0)
        throw CQVIOException(CQVIOException::Cause::generic, m_target.string(), 0, "file is not open for writing");
    if (m_buffer.size() + bytes.size() > kBufferSize)
        flush();
    if (bytes.size() >= kBufferSize) {
        if (!writeAll(m_fd, bytes.data(), bytes.size()))
            fail(errno, "write failed; the file was left as it was");
    } else {
        m_buffer.append(bytes);
    }
    m_position += bytes.size();
}

void AtomicFile::Write(std::span<const std::byte> bytes)
{
    Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void AtomicFile::Seek(std::uint64_t offset)
{
    if (m_fd < 0)
        throw CQVIOException(CQVIOException::Cause::generic, m_target.string(), 0, "file is not open for writing");
    flush();
    if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0)
        fail(errno, "seek failed");
    m_position = offset;
}

void AtomicFile::Commit()
{
    if (m_fd < 0)
        throw CQVIOException(CQVIOException::Cause::generic, m_target.string(), 0, "file is not open for writing");
    flush();
    if (::fsync(m_fd) != 0)
        fail(errno, "cannot write the file to disk; the file was left as it was");
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(m_temporary.c_str());
        fail(error, "cannot write the file to disk; the file was left as it was");
    }
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        const int error = errno;
        ::unlink(m_temporary.c_str());
        fail(error, "cannot replace the file; it was left as it was");
    }
    syncFolder(m_target.parent_path());
}

void AtomicFile::Discard()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(m_temporary.c_str());
    m_buffer.clear();
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view contents)
{
    AtomicFile file(target);
    file.Write(contents);
    file.Commit();
}

} // namespace talvane::common
