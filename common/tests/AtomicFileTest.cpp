/*
 * Checks that files are replaced whole or not at all, through the AtomicFile class and through the
 * free functions for temporary and scratch files. The new contents go to a hidden temporary file
 * in the target's folder, which a rename then puts in the target's place. The tests therefore look
 * at two things after success, failure, abandonment or a killed process: what the target holds,
 * and which entries remain in its folder. The last tests cover the clean-up of temporaries whose
 * writers died. The scratch functions report an errno value or 0, while AtomicFile throws
 * CQVIOException.
 */
#include "common/AtomicFile.h"

#include "common/IOException.h"

#include "TestSupport.h"
#include "common/testing/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <span>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using talvane::common::AtomicFile;
using talvane::common::testing::readFile;
using talvane::common::testing::TempDir;

// Counts hidden entries too, so a forgotten temporary file shows up as one too many.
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
    // Until Commit, a reader of the target still sees the old contents.
    EXPECT_EQ(readFile(path), "old\n");
    file.Commit();
    EXPECT_EQ(readFile(path), "new\n");
    struct stat status
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The new file is a different one, so the mode 0640 has to be carried over from the file it
    // replaces.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(entryCount(dir.path()), 1u);
}

TEST(AtomicFile, CreatesANewFile)
{
    TempDir dir;
    // The length is given because the data starts with a NUL, which would otherwise end the string
    // at once.
    talvane::common::WriteFileAtomically(dir.file("new.bin"), std::string("\0\1\2", 3));
    EXPECT_EQ(readFile(dir.file("new.bin")), std::string("\0\1\2", 3));
}

// A symbolic link at the target is replaced by the new file; the file it
// named (here in another folder) keeps its contents, whichever way the
// atomic write goes.
TEST(AtomicFile, ReplacesALinkAndNeverWritesThroughIt)
{
    using Writer = void (*)(const std::string& path);
    // The same checks run for each way of writing. The lambdas capture nothing and so convert to
    // plain function pointers. An ASSERT inside one leaves only that lambda; the checks in the
    // loop below still run.
    const std::pair<const char*, Writer> writers[] = {
        {"WriteFileAtomically", [](const std::string& path) { talvane::common::WriteFileAtomically(path, "new"); }},
        {"AtomicFile",
            [](const std::string& path) {
                AtomicFile file(path);
                file.Write("new");
                file.Commit();
            }},
        {"CreateTemporaryFile",
            [](const std::string& path) {
                // The caller gets an open descriptor and the temporary's path, and has to write,
                // close and move the file itself.
                const talvane::common::TemporaryFile file = talvane::common::CreateTemporaryFile(path);
                ASSERT_EQ(::write(file.fd, "new", 3), 3);
                ::close(file.fd);
                ASSERT_EQ(talvane::common::MoveIntoPlace(file.temporary, path), 0);
            }},
        {"MoveScratchIntoPlace",
            [](const std::string& path) {
                const talvane::common::TemporaryFile file = talvane::common::CreateTemporaryFile(path);
                ASSERT_EQ(::write(file.fd, "new", 3), 3);
                ::close(file.fd);
                ASSERT_EQ(talvane::common::MoveScratchIntoPlace(file.temporary, path), 0);
            }},
        {"WriteScratchFile",
            [](const std::string& path) {
                // The explicit 3 leaves out the literal's terminating NUL.
                ASSERT_EQ(talvane::common::WriteScratchFile(path, std::as_bytes(std::span("new", 3))), 0);
            }},
    };
    for (const auto& [name, write] : writers) {
        // The real file lives in a folder of its own, so a temporary created beside the link's
        // destination would be noticed there.
        TempDir dir, outside;
        const std::string real = outside.write("real.txt", "outside");
        ::chmod(real.c_str(), 0600);
        std::filesystem::create_symlink(real, dir.file("link.txt"));
        write(dir.file("link.txt"));
        EXPECT_EQ(readFile(real), "outside") << name;
        EXPECT_FALSE(std::filesystem::is_symlink(dir.file("link.txt"))) << name;
        EXPECT_EQ(readFile(dir.file("link.txt")), "new") << name;
        EXPECT_EQ(entryCount(dir.path()), 1u) << name;
        EXPECT_EQ(entryCount(outside.path()), 1u) << name;
    }
}

// A scratch file replaces its target through a rename aside: the target ends
// with the new contents and nothing else in the folder, or, when the move
// fails, with its old contents (put back from aside) and nothing else.
TEST(AtomicFile, ScratchReplacesTheTargetWholeOrNotAtAll)
{
    using talvane::common::MoveScratchIntoPlace;
    // Makes a finished temporary file for the target and returns its path, ready to be moved. It
    // uses EXPECT because ASSERT returns without a value, which a function returning a path cannot
    // do.
    const auto written = [](const std::string& target, const std::string& contents) {
        const talvane::common::TemporaryFile file = talvane::common::CreateTemporaryFile(target);
        EXPECT_EQ(::write(file.fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
        ::close(file.fd);
        return file.temporary;
    };
    {
        TempDir dir;
        const std::string path = dir.write("run.STD", "old");
        ::chmod(path.c_str(), 0640);
        EXPECT_EQ(MoveScratchIntoPlace(written(path, "new"), path), 0);
        EXPECT_EQ(readFile(path), "new");
        struct stat status
        {
        };
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0640u);
        EXPECT_EQ(entryCount(dir.path()), 1u);
        // A first write: nothing to move aside.
        EXPECT_EQ(MoveScratchIntoPlace(written(dir.file("new.STD"), "first"), dir.file("new.STD")), 0);
        EXPECT_EQ(readFile(dir.file("new.STD")), "first");
        EXPECT_EQ(entryCount(dir.path()), 2u);
    }
    {
        // The second rename fails (its file is gone): the old file is back.
        TempDir dir;
        const std::string path = dir.write("run.STD", "old");
        // No file of this name was created, so the old file is moved aside first and the second
        // rename then fails with ENOENT.
        EXPECT_EQ(MoveScratchIntoPlace(dir.file(".run.STD.talvane-tmp.gone"), path), ENOENT);
        EXPECT_EQ(readFile(path), "old");
        EXPECT_EQ(entryCount(dir.path()), 1u);
    }
    {
        // A folder at the target is neither moved aside nor replaced.
        TempDir dir;
        std::filesystem::create_directory(dir.path() / "run.STD");
        dir.write("run.STD/inside", "kept");
        const std::filesystem::path temporary = written(dir.file("run.STD"), "new");
        EXPECT_NE(MoveScratchIntoPlace(temporary, dir.file("run.STD")), 0);
        EXPECT_EQ(readFile(dir.file("run.STD/inside")), "kept");
        // Only the folder is left: the failed move has also deleted the temporary file made above.
        EXPECT_EQ(entryCount(dir.path()), 1u);
    }
}

// A scratch file written from one buffer: the target ends with the new
// contents, or, when the write fails, with its old ones; either way nothing
// else is left in the folder.
TEST(AtomicFile, AScratchFileFromOneBufferReplacesItsTargetWholeOrNotAtAll)
{
    using talvane::common::WriteScratchFile;
    // The result only views the string's memory. A temporary such as bytes("new") lives to the end
    // of the full expression, which covers the call; a span kept in a variable would dangle.
    const auto bytes = [](const std::string& text) { return std::as_bytes(std::span(text.data(), text.size())); };
    TempDir dir;
    const std::string path = dir.write("ZAZUVI.BIN", "old");
    ::chmod(path.c_str(), 0640);
    EXPECT_EQ(WriteScratchFile(path, bytes("new")), 0);
    EXPECT_EQ(readFile(path), "new");
    struct stat status
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(entryCount(dir.path()), 1u);

    EXPECT_EQ(WriteScratchFile(dir.file("first.BIN"), bytes("first")), 0); // nothing to replace
    EXPECT_EQ(readFile(dir.file("first.BIN")), "first");
    EXPECT_EQ(entryCount(dir.path()), 2u);

    {
        // While the limit exists, a file cannot grow past 1000 bytes, so writing 5000 fails with
        // EFBIG. The block ends the limit before the next files are made.
        talvane::testing::FileSizeLimit limit(1000);
        EXPECT_EQ(WriteScratchFile(path, bytes(std::string(5000, 'x'))), EFBIG);
    }
    EXPECT_EQ(readFile(path), "new");
    std::filesystem::create_directory(dir.path() / "folder");
    dir.write("folder/inside", "kept");
    EXPECT_NE(WriteScratchFile(dir.file("folder"), bytes("new")), 0);
    EXPECT_EQ(readFile(dir.file("folder/inside")), "kept");
    // The three are ZAZUVI.BIN, first.BIN and the folder; neither failed write left a temporary.
    EXPECT_EQ(entryCount(dir.path()), 3u);
    EXPECT_EQ(WriteScratchFile(dir.file("no/such/folder/file.BIN"), bytes("new")), ENOENT);
}

// A scratch file made under its name: written whole when nothing is there;
// a name already taken (a file, a link to nowhere) is left as it is; a
// write that fails leaves nothing under the name.
TEST(AtomicFile, AScratchFileIsCreatedOnlyWhereNothingIsAndNeverLeftHalfWritten)
{
    using talvane::common::CreateScratchFile;
    const auto bytes = [](const std::string& text) { return std::as_bytes(std::span(text.data(), text.size())); };
    TempDir dir;
    EXPECT_EQ(CreateScratchFile(dir.file("ZAZUVI.BIN"), bytes("first")), 0);
    EXPECT_EQ(readFile(dir.file("ZAZUVI.BIN")), "first");
    // Unlike WriteScratchFile, CreateScratchFile never replaces: a second call for the same name
    // gives EEXIST.
    EXPECT_EQ(CreateScratchFile(dir.file("ZAZUVI.BIN"), bytes("second")), EEXIST);
    EXPECT_EQ(readFile(dir.file("ZAZUVI.BIN")), "first");
    // The link's destination does not exist. Creating through the link would make the file
    // "nowhere", so the test checks that it is still absent.
    std::filesystem::create_symlink(dir.file("nowhere"), dir.file("link.BIN"));
    EXPECT_EQ(CreateScratchFile(dir.file("link.BIN"), bytes("new")), EEXIST);
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
    {
        talvane::testing::FileSizeLimit limit(1000);
        EXPECT_EQ(CreateScratchFile(dir.file("cut.BIN"), bytes(std::string(5000, 'x'))), EFBIG);
    }
    EXPECT_EQ(CreateScratchFile(dir.file("no/such/folder/file.BIN"), bytes("new")), ENOENT);
    // ZAZUVI.BIN and the link remain; cut.BIN, which failed part way, was removed.
    EXPECT_EQ(entryCount(dir.path()), 2u);
}

TEST(AtomicFile, AbandonedWriteLeavesTheOldFile)
{
    TempDir dir;
    const std::string path = dir.write("cache.bin", "old");
    {
        // The block ends without a Commit, so the destructor has to drop the temporary file.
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
    try {
        // The limit is declared before the file and so outlives it. The error may come from Write
        // or from Commit, and the test accepts either.
        talvane::testing::FileSizeLimit limit(1000);
        AtomicFile file(path);
        file.Write(std::string(5000, 'x'));
        file.Commit();
        ADD_FAILURE() << "the write should have failed";
    } catch (const CQVIOException& e) {
        EXPECT_EQ(e.GetCause(), CQVIOException::Cause::diskFull);
        // The error names the target the caller asked for, not the temporary file.
        EXPECT_EQ(e.GetFileName(), path);
    }
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(entryCount(dir.path()), 1u);
}

TEST(AtomicFile, MissingFolderIsReported)
{
    TempDir dir;
    // The constructor itself throws, since the temporary file needs the target's folder; a caller
    // learns of the problem before writing anything.
    EXPECT_THROW(AtomicFile(dir.file("no/such/folder/file.txt")), CQVIOException);
}

TEST(AtomicFile, SeekRewritesFromTheStart)
{
    TempDir dir;
    const std::string path = dir.file("seek.txt");
    AtomicFile file(path);
    // Seeking back does not truncate: two of the six bytes are overwritten and "cdef" stays.
    file.Write("abcdef");
    file.Seek(0);
    file.Write("XY");
    file.Commit();
    EXPECT_EQ(readFile(path), "XYcdef");
}

// A process id that surely belongs to no running process: a child that has
// exited and been reaped.
pid_t deadProcessId()
{
    // The child leaves through _exit, so it runs no exit handlers or destructors of the test
    // program. The parent must wait for it: an exited child that is not reaped still occupies its
    // process id.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Returns names instead of a count, so a failure shows which file is left over or missing.
std::set<std::string> entryNames(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(AtomicFile, TemporaryFilesOfKilledWritersGoOnTheNextWrite)
{
    TempDir dir;
    const std::string path = dir.write("results.bin", "old");
    for (int kill = 0; kill < 3; ++kill) {
        const pid_t child = ::fork();
        if (child == 0) {
            // The second child finds the first one's leftover and removes it, and the third does
            // the same with the second's. The target itself stays untouched, since no child
            // commits.
            AtomicFile file(path);
            file.Write(std::string(300000, 'x'));
            ::raise(SIGKILL); // no destructor, no clean-up
        }
        ::waitpid(child, nullptr, 0);
    }
    // Each writer removed its killed predecessor's file: only the last is left.
    EXPECT_EQ(entryCount(dir.path()), 2u);
    // The parent's own write clears the last leftover, leaving just the target.
    talvane::common::WriteFileAtomically(path, "new");
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(entryNames(dir.path()), std::set<std::string>{"results.bin"});
}

TEST(AtomicFile, StaleCleanupTouchesOnlyAbandonedFilesOfOurPattern)
{
    TempDir dir;
    const std::string path = dir.write("data.bin", "old");
    AtomicFile live(path); // a writer still at work
    const std::string liveName = live.TemporaryPath().filename().string();
    const std::string prefix = ".data.bin.talvane-tmp.";
    ASSERT_EQ(liveName.rfind(prefix, 0), 0u) << liveName;
    // The names have the form prefix, host, process id and a hexadecimal number, separated by
    // dots. This machine's host part is cut out of a real name, up to the next dot, so that the
    // made-up names below match it.
    const std::string host = liveName.substr(prefix.size(), liveName.find('.', prefix.size()) - prefix.size());
    const std::string dead = std::to_string(deadProcessId());

    // For this host a dead process id is enough, however new the file is. Another host's process
    // cannot be checked from here, so its file must be old as well; it gets its age below.
    const std::set<std::string> stale = {
        prefix + host + "." + dead + ".1a",
        prefix + "otherhost." + dead + ".2",
    };
    // Each of the made-up names misses one condition for removal, so a check that is dropped shows
    // up as a missing file.
    const std::set<std::string> kept = {
        liveName, "data.bin", prefix + host + "." + dead + ".not-hex",
        prefix + host + "." + std::to_string(::getppid()) + ".1", // its writer runs
        prefix + "otherhost." + dead + ".3", // another host's, recent
        ".other.bin.talvane-tmp." + host + "." + dead + ".1", // another target's
        ".data.bin.tmp" + dead + "-1-2", // not our pattern
        "data.bin.talvane-tmp." + host + "." + dead + ".1", // not hidden
    };
    for (const auto& name : stale)
        dir.write(name, "left over");
    // The two skipped files exist already, and writing to the live one would disturb the open
    // AtomicFile.
    for (const auto& name : kept)
        if (name != liveName && name != "data.bin")
            dir.write(name, "keep");
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    std::filesystem::last_write_time(dir.file(prefix + "otherhost." + dead + ".2"), old);
    // A folder whose name fits the pattern in full: it must survive, because only files are
    // removed. It is added to the expected names separately.
    std::filesystem::create_directory(dir.file(prefix + host + "." + dead + ".4"));

    EXPECT_EQ(talvane::common::RemoveStaleTemporaryFiles(path), stale.size());
    std::set<std::string> expected = kept;
    expected.insert(prefix + host + "." + dead + ".4");
    EXPECT_EQ(entryNames(dir.path()), expected);

    // The clean-up ran while this writer was open; the commit works only if its temporary file was
    // spared.
    live.Write("new");
    live.Commit();
    EXPECT_EQ(readFile(path), "new");
}

} // namespace
