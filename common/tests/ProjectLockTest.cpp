// The lock beside a project: who holds it, stale locks, read-only folders.
#include "common/ProjectLock.h"
#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using talvane::common::LockFilePath;
using talvane::common::ProjectLock;
using talvane::testing::readFile;
using talvane::testing::TempDir;

namespace {

// Must match the lock file byte for byte, as it serves both to check what Take wrote and to plant
// another holder's lock.
std::string lockText(const std::string& host, long process)
{
    return "host=" + host + "\nprocess=" + std::to_string(process) + "\n";
}

// A child process that lives until it is killed.
struct LiveProcess
{
    // The fork happens while this member is initialised, so parent and child both go on into the
    // constructor body. The child sees 0, the parent the child's number, or -1 if the fork failed.
    pid_t pid = ::fork();
    LiveProcess()
    {
        // The child must not leave the constructor, or it would run the rest of the test as a
        // second copy.
        if (pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    // Kills the child and reaps it. Without waitpid it would stay a zombie that still occupies its
    // process number.
    void End()
    {
        // A pid of -1 must not reach kill, which would then signal every process this user may
        // signal.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            // Makes the destructor's call do nothing after an explicit End.
            pid = -1;
        }
    }
    ~LiveProcess() { End(); }
};

} // namespace

TEST(ProjectLockTest, TakenLockNamesThisProcessAndGoesWithItsHolder)
{
    TempDir dir;
    const std::string project = dir.file("office.qv2");
    {
        ProjectLock lock;
        ASSERT_EQ(lock.Take(project), ProjectLock::Outcome::taken);
        EXPECT_EQ(lock.LockFile(), project + ".lock");
        EXPECT_EQ(readFile(project + ".lock"), lockText(ProjectLock::HostName(), ::getpid()));
        // A lock moved to another holder is still held once.
        ProjectLock moved = std::move(lock);
        // Both objects end with this block, but only the one that took over the lock may still
        // count as its holder.
        EXPECT_FALSE(lock.Held());
        EXPECT_TRUE(fs::exists(project + ".lock"));
    }
    EXPECT_FALSE(fs::exists(project + ".lock"));
}

TEST(ProjectLockTest, LiveHolderIsNamedAndAGoneOneIsTakenOver)
{
    TempDir dir;
    const std::string project = dir.file("office.qv2");
    LiveProcess other;
    ASSERT_GT(other.pid, 0);
    // The planted lock names a process that is alive on this host, so Take must refuse it and
    // report who holds it.
    dir.write("office.qv2.lock", lockText(ProjectLock::HostName(), other.pid));
    ProjectLock lock;
    ASSERT_EQ(lock.Take(project), ProjectLock::Outcome::held);
    EXPECT_EQ(lock.Holder().process, other.pid);
    EXPECT_EQ(lock.Holder().Describe(), "process " + std::to_string(other.pid) + " on " + ProjectLock::HostName());
    EXPECT_FALSE(lock.Held());
    // Not held: releasing leaves the other's lock alone.
    lock.Release();
    EXPECT_TRUE(fs::exists(project + ".lock"));

    other.End();
    // The lock file is still there, but its process is gone. The same object may try again, and
    // the file then names this process.
    ASSERT_EQ(lock.Take(project), ProjectLock::Outcome::taken);
    EXPECT_EQ(readFile(project + ".lock"), lockText(ProjectLock::HostName(), ::getpid()));
}

TEST(ProjectLockTest, HolderOnAnotherHostIsNeverStale)
{
    TempDir dir;
    // A process number that surely is not running here.
    dir.write("office.qv2.lock", lockText("elsewhere.example", 999999999));
    // A process number can only be looked up on its own host, so a lock from elsewhere counts as
    // held even though nothing here has that number.
    ProjectLock lock;
    EXPECT_EQ(lock.Take(dir.file("office.qv2")), ProjectLock::Outcome::held);
    EXPECT_EQ(lock.Holder().host, "elsewhere.example");
}

TEST(ProjectLockTest, ReadOnlyFolderCannotBeLocked)
{
    TempDir dir;
    fs::create_directory(dir.file("shipped"));
    fs::permissions(dir.file("shipped"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
        fs::perm_options::remove);
    ProjectLock lock;
    EXPECT_EQ(lock.Take(dir.file("shipped/office.qv2")), ProjectLock::Outcome::unwritable);
    EXPECT_FALSE(fs::exists(dir.file("shipped/office.qv2.lock")));
    fs::permissions(dir.file("shipped"), fs::perms::owner_write, fs::perm_options::add);
}
