// The lock of a project: a small file beside the project file that says
// which process on which host has the project open. Another instance that
// finds it is told who holds the project and opens it read-only or not at
// all; a simulation run takes the same kind of lock for its run base, so two
// runs of one project never write one result set. A lock whose process is
// gone (on this host) is stale and taken over.
//
#pragma once

#include <string>

namespace talvane::common {

// Who holds a lock, as its file says.
struct LockHolder
{
    std::string host;
    long process = 0;
    // "process 1234 on host" (the words of the messages).
    std::string Describe() const;
};

// The lock file of a project file or a run base: beside it, with ".lock"
// appended to its name.
std::string LockFilePath(const std::string& path);

// True when folder may be written: a folder without any write permission is
// treated as read-only even for the superuser (who could write it anyway),
// so that a project installed read-only stays as it was.
bool FolderWritable(const std::string& folder);

class ProjectLock
{
public:
    enum class Outcome {
        taken, // this process holds the lock now
        held, // another live process holds it (see Holder)
        unwritable, // the lock cannot be written (a read-only folder)
    };

    ProjectLock() = default;
    ~ProjectLock() { Release(); }
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;
    ProjectLock(ProjectLock&& other) noexcept;
    ProjectLock& operator=(ProjectLock&& other) noexcept;

    // Takes the lock of path (releasing any lock held before). A lock this
    // process already holds counts as taken; a stale one is taken over.
    Outcome Take(const std::string& path);
    // Removes the lock file when this object holds it.
    void Release();
    bool Held() const { return !m_file.empty(); }
    const std::string& LockFile() const { return m_file; }
    // The holder found by the last Take that returned held.
    const LockHolder& Holder() const { return m_holder; }

    // Reads a lock file; false when there is none or it says nothing usable.
    static bool ReadHolder(const std::string& lockFile, LockHolder& holder);
    // True when the holder's process is gone: only a holder on this host can
    // be told to be gone.
    static bool Stale(const LockHolder& holder);
    // This host's name.
    static std::string HostName();

private:
    std::string m_file; // the lock file while held
    LockHolder m_holder;
};

} // namespace talvane::common
