/*
 * Claims a project by creating a small text file beside it that names the host and process, and
 * removes that file when the claim ends. Take checks the folder, then lets exclusive file creation
 * decide between competing processes; when the file already exists, ReadHolder and Stale settle
 * whether its claim still counts. m_file is non-empty while the object holds a claim, and Release,
 * which the destructor and move assignment also run, works from it.
 */
#include "common/ProjectLock.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace talvane::common {

std::string LockHolder::Describe() const { return "process " + std::to_string(process) + " on " + host; }

std::string LockFilePath(const std::string& path) { return path + ".lock"; }

bool FolderWritable(const std::string& folder)
{
    struct stat status
    {
    };
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    // The superuser passes the access call whatever the mode bits say, so the bits are tested
    // first. access then answers for the real user and also fails on a read-only file system.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return ::access(folder.c_str(), W_OK) == 0;
}

std::string ProjectLock::HostName()
{
    // The last byte is kept out of the call and stays zero, so a name cut to fit is still
    // terminated.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !*name)
        return "localhost";
    return name;
}

bool ProjectLock::ReadHolder(const std::string& lockFile, LockHolder& holder)
{
    std::ifstream in(lockFile);
    if (!in)
        return false;
    LockHolder read;
    std::string line;
    while (std::getline(in, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "host")
            read.host = value;
        else if (key == "process")
            read.process = std::strtol(value.c_str(), nullptr, 10);
    }
    // A process of 0 or below must not leave here: kill in Stale would take such a number for a
    // process group.
    if (read.host.empty() || read.process <= 0)
        return false;
    holder = read;
    return true;
}

bool ProjectLock::Stale(const LockHolder& holder)
{
    if (holder.host != HostName())
        return false;
    // Signal 0 sends nothing and only tests for the process. EPERM means that it exists under
    // another user, so ESRCH alone counts as gone.
    return ::kill(static_cast<pid_t>(holder.process), 0) != 0 && errno == ESRCH;
}

// exchange leaves other.m_file empty, so the destructor of the moved-from object removes no lock
// file; a plain string move does not promise that.
ProjectLock::ProjectLock(ProjectLock&& other) noexcept
    : m_file(std::exchange(other.m_file, {})), m_holder(std::move(other.m_holder))
{
}

ProjectLock& ProjectLock::operator=(ProjectLock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_file = std::exchange(other.m_file, {});
        m_holder = std::move(other.m_holder);
    }
    return *this;
}

ProjectLock::Outcome ProjectLock::Take(const std::string& path)
{
    const std::string file = LockFilePath(path);
    if (m_file == file)
        return Outcome::taken;
    Release();
    m_holder = {};
    const std::string folder = file.substr(0, file.find_last_of('/') + 1);
    if (!FolderWritable(folder.empty() ? "." : folder))
        return Outcome::unwritable;
    std::ostringstream text;
    text << "host=" << HostName() << "\nprocess=" << ::getpid() << "\n";
    const std::string contents = text.str();
    // Two tries: the second after a stale or unreadable lock was removed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_EXCL makes creating and claiming one step: of two processes only one gets the file,
        // and the other sees EEXIST and looks at the holder.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // A lock without its full text would name no usable holder, so a short write or failed
            // close withdraws the file.
            const bool written = ::write(fd, contents.data(), contents.size()) == ssize_t(contents.size());
            const bool closed = ::close(fd) == 0;
            if (!written || !closed) {
                ::unlink(file.c_str());
                return Outcome::unwritable;
            }
            m_file = file;
            return Outcome::taken;
        }
        if (errno != EEXIST)
            return Outcome::unwritable;
        LockHolder holder;
        if (ReadHolder(file, holder)) {
            if (holder.host == HostName() && holder.process == ::getpid()) {
                m_file = file; // this process's own (another document's)
                return Outcome::taken;
            }
            if (!Stale(holder)) {
                m_holder = holder;
                return Outcome::held;
            }
        } else {
            // A lock file being written says nothing yet: a young one counts
            // as held by an unknown holder, an old one as left over.
            struct stat status
            {
            };
            if (::stat(file.c_str(), &status) == 0 && ::time(nullptr) - status.st_mtime < 10) {
                m_holder = {"an unknown host", 0};
                return Outcome::held;
            }
        }
        ::unlink(file.c_str());
    }
    return Outcome::unwritable;
}

void ProjectLock::Release()
{
    if (m_file.empty())
        return;
    LockHolder holder;
    // Only a lock that still names this process is removed.
    if (ReadHolder(m_file, holder) && holder.host == HostName() && holder.process == ::getpid())
        ::unlink(m_file.c_str());
    m_file.clear();
}

} // namespace talvane::common
