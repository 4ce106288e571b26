#include "common/AtomicFile.h"

#include "common/IOException.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace talvane::common {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

constexpr std::string_view kTemporaryTag = ".talvane-tmp.";
// Another host's temporary file is taken as abandoned after this long untouched.
constexpr auto kForeignTemporaryAge = std::chrono::hours(24);

// This host's name as it appears in temporary names: letters, digits and '_'.
const std::string& hostTag()
{
    static const std::string tag = [] {
        char name[256] = {};
        if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
            return std::string("localhost");
        std::string cleaned;
        for (const char* c = name; *c != '\0' && cleaned.size() < 64; ++c)
            cleaned += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return cleaned;
    }();
    return tag;
}

std::string temporaryPrefix(const std::filesystem::path& target)
{
    return "." + target.filename().string() + std::string(kTemporaryTag);
}

// A name no other writer uses: hidden, beside the target, with the host, the
// process id and a serial so concurrent writers in one folder never collide.
std::filesystem::path temporaryName(const std::filesystem::path& target, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char serial[32];
    std::snprintf(serial, sizeof serial, "%x%05llx", counter++, (ticks + attempt) & 0xFFFFFu);
    return target.parent_path() /
        (temporaryPrefix(target) + hostTag() + "." + std::to_string(::getpid()) + "." + serial);
}

template <typename Test> bool allOf(std::string_view text, Test test)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (!test(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool isHostChar(int c) { return std::isalnum(c) != 0 || c == '_'; }
bool isDigit(int c) { return std::isdigit(c) != 0; }
bool isHexDigit(int c) { return std::isxdigit(c) != 0; }

// Whether name (in the target's folder) is a temporary file of ours whose
// writer has gone.
bool isStaleTemporary(const std::string& name, const std::string& prefix, const std::filesystem::path& path)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const auto firstDot = rest.find('.');
    const auto secondDot = firstDot == std::string_view::npos ? firstDot : rest.find('.', firstDot + 1);
    if (secondDot == std::string_view::npos)
        return false;
    const std::string_view host = rest.substr(0, firstDot);
    const std::string_view pid = rest.substr(firstDot + 1, secondDot - firstDot - 1);
    const std::string_view serial = rest.substr(secondDot + 1);
    if (!allOf(host, isHostChar) || !allOf(pid, isDigit) || pid.size() > 9 || !allOf(serial, isHexDigit))
        return false;

    struct stat status
    {
    };
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    if (host == hostTag()) {
        const pid_t writer = static_cast<pid_t>(std::stol(std::string(pid)));
        return writer != ::getpid() && ::kill(writer, 0) != 0 && errno == ESRCH;
    }
    const auto age = std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(status.st_mtime);
    return age > kForeignTemporaryAge;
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

std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& target)
{
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const std::string prefix = temporaryPrefix(target);
    std::size_t removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (isStaleTemporary(name, prefix, entry->path()) && ::unlink(entry->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

TemporaryFile CreateTemporaryFile(const std::filesystem::path& target)
{
    TemporaryFile file;
    // The target as named: a symbolic link there is replaced, never written
    // through, so a link into another folder cannot make us overwrite a file
    // outside the one being written.
    file.target = target;
    RemoveStaleTemporaryFiles(file.target);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        file.temporary = temporaryName(file.target, attempt);
        file.fd = ::open(file.temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.fd >= 0)
            break;
        if (errno != EEXIST) {
            const int error = errno;
            throw CQVIOException(CQVIOException::CauseFromErrno(error), file.target.string(), error,
                "cannot create a temporary file to write");
        }
    }
    if (file.fd < 0)
        throw CQVIOException(
            CQVIOException::Cause::generic, file.target.string(), EEXIST, "cannot create a temporary file to write");
    // Keep the permissions of the file being replaced (a link's are not a file's).
    struct stat old
    {
    };
    if (::lstat(file.target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(file.fd, old.st_mode & 07777);
    return file;
}

int MoveIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target, FolderSync sync)
{
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return error;
    }
    if (sync == FolderSync::Now)
        syncFolder(target.parent_path());
    return 0;
}

int MoveScratchIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target)
{
    // Only a file or a link is moved aside: a rename over a folder (or
    // anything else) must fail as MoveIntoPlace's does.
    struct stat old
    {
    };
    std::filesystem::path aside;
    if (::lstat(target.c_str(), &old) == 0 && (S_ISREG(old.st_mode) || S_ISLNK(old.st_mode))) {
        // The two swapped in one step, then the old file (now under the
        // temporary name) removed: one call less than aside and back, and
        // never a moment without a target. A file system without the swap
        // takes the way aside below.
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
            ::unlink(temporary.c_str());
            return 0;
        }
        for (unsigned attempt = 0; attempt < 100 && aside.empty(); ++attempt) {
            std::filesystem::path name = temporaryName(target, attempt);
            if (::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
                aside = std::move(name);
            else if (errno != EEXIST)
                break; // not taken aside (a file system without the call): replaced in one rename
        }
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        if (!aside.empty())
            ::rename(aside.c_str(), target.c_str()); // the old file back
        ::unlink(temporary.c_str());
        return error;
    }
    if (!aside.empty())
        ::unlink(aside.c_str());
    return 0;
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    for (const auto* from = static_cast<const char*>(data); size > 0;) {
        const ssize_t n = ::write(fd, from, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        from += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder) { syncFolder(folder); }

AtomicFile::AtomicFile(const std::filesystem::path& target)
{
    TemporaryFile file = CreateTemporaryFile(target);
    m_target = std::move(file.target);
    m_temporary = std::move(file.temporary);
    m_fd = file.fd;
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
    if (!WriteAll(m_fd, m_buffer.data(), m_buffer.size())) {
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
        if (!WriteAll(m_fd, bytes.data(), bytes.size()))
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
    if (const int error = MoveIntoPlace(m_temporary, m_target); error != 0)
        fail(error, "cannot replace the file; it was left as it was");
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

int WriteScratchFile(const std::filesystem::path& target, std::span<const std::byte> bytes)
{
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    std::filesystem::path temporary;
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    if (const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); fd >= 0) {
        struct stat old
        {
        };
        const bool present = ::lstat(target.c_str(), &old) == 0;
        const bool absent = !present && errno == ENOENT;
        if (present && S_ISREG(old.st_mode))
            ::fchmod(fd, old.st_mode & 07777);
        if (!WriteAll(fd, data, bytes.size())) {
            const int error = errno;
            ::close(fd); // the unnamed file goes with it
            return error;
        }
        // Named through the process's own view of its descriptors; without
        // it (no /proc) the named temporary file below is taken.
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        // Nothing to replace: the whole file takes the target's name at once.
        // A target made meanwhile fails the link (EEXIST), and the file is
        // named aside and moved in below.
        if (absent && ::linkat(AT_FDCWD, self, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (::close(fd) != 0) {
                const int error = errno;
                ::unlink(target.c_str());
                return error;
            }
            return 0;
        }
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            std::filesystem::path name = temporaryName(target, attempt);
            if (::linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporary = std::move(name);
                break;
            }
            if (errno != EEXIST)
                break;
        }
        if (::close(fd) != 0 && !temporary.empty()) {
            const int error = errno;
            ::unlink(temporary.c_str());
            return error;
        }
    }
    if (temporary.empty()) {
        TemporaryFile file;
        try {
            file = CreateTemporaryFile(target);
        } catch (const CQVIOException& e) {
            return e.GetOSError() != 0 ? e.GetOSError() : EIO;
        }
        int error = WriteAll(file.fd, data, bytes.size()) ? 0 : errno;
        if (::close(file.fd) != 0 && error == 0)
            error = errno;
        if (error != 0) {
            ::unlink(file.temporary.c_str());
            return error;
        }
        temporary = std::move(file.temporary);
    }
    return MoveScratchIntoPlace(temporary, target);
}

int CreateScratchFile(const std::filesystem::path& target, std::span<const std::byte> bytes)
{
    // O_EXCL: a name that is there, a dangling link included, is left alone.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int error = WriteAll(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size()) ? 0 : errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(target.c_str());
    return error;
}

} // namespace talvane::common
