#include "common/AtomicFile.h"

#include "common/IOException.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using talvane::common::AtomicFile;
using talvane::common::testing::readFile;
using talvane::common::testing::TempDir;

std::size_t entryCount(const std::filesystem::path& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(AtomicFile, CommitReplacesTheFileAndKeepsItsPermissions)
{
    TempDir dir;
    const std::string path = dir.write("settings.ini", "old\n");
    ::chmod(path.c_str(), 0640);
    AtomicFile file(path);
    file.Write("new\n");
    EXPECT_EQ(readFile(path), "old\n");
    file.Commit();
    EXPECT_EQ(readFile(path), "new\n");
    struct stat status
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(entryCount(dir.path()), 1u);
}

TEST(AtomicFile, CreatesANewFileAndFollowsLinks)
{
    TempDir dir;
    talvane::common::WriteFileAtomically(dir.file("new.bin"), std::string("\0\1\2", 3));
    EXPECT_EQ(readFile(dir.file("new.bin")), std::string("\0\1\2", 3));

    const std::string real = dir.write("real.txt", "old");
    std::filesystem::create_symlink(real, dir.file("link.txt"));
    talvane::common::WriteFileAtomically(dir.file("link.txt"), "through the link");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.txt")));
    EXPECT_EQ(readFile(real), "through the link");
}

TEST(AtomicFile, AbandonedWriteLeavesTheOldFile)
{
    TempDir dir;
    const std::string path = dir.write("cache.bin", "old");
    {
        AtomicFile file(path);
        file.Write(std::string(200000, 'x')); // reaches the disk before the "crash"
    }
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(entryCount(dir.path()), 1u);
}

TEST(AtomicFile, FullDiskLeavesTheOldFile)
{
    TempDir dir;
    const std::string path = dir.write("cache.bin", "old");
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto* handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
        AtomicFile file(path);
        file.Write(std::string(5000, 'x'));
        file.Commit();
        ADD_FAILURE() << "the write should have failed";
    } catch (const CQVIOException& e) {
        EXPECT_EQ(e.GetCause(), CQVIOException::Cause::diskFull);
        EXPECT_EQ(e.GetFileName(), path);
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(entryCount(dir.path()), 1u);
}

TEST(AtomicFile, MissingFolderIsReported)
{
    TempDir dir;
    EXPECT_THROW(AtomicFile(dir.file("no/such/folder/file.txt")), CQVIOException);
}

TEST(AtomicFile, SeekRewritesFromTheStart)
{
    TempDir dir;
    const std::string path = dir.file("seek.txt");
    AtomicFile file(path);
    file.Write("abcdef");
    file.Seek(0);
    file.Write("XY");
    file.Commit();
    EXPECT_EQ(readFile(path), "XYcdef");
}

} // namespace
