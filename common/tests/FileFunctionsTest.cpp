/*
 * Checks the file helpers that accept names in the Windows manner, with backslashes and in any
 * letter case, on a file system that tells cases apart. Each test builds a small tree in a
 * temporary folder and asks for names that differ from those on disk. Mostly, failures are plain
 * results such as false, 0 or -1; MakeAndEnterDirectory also shows a message box, which a recorder
 * catches.
 */
#include "common/FileFunctions.h"
#include "common/QVTextFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using talvane::common::testing::MessageBoxRecorder;
using talvane::common::testing::TempDir;

TEST(FileFunctions, ExistenceTests)
{
    TempDir dir;
    dir.write("Data/Run.txt", "x");
    const std::string root = dir.path().string();
    EXPECT_TRUE(FileExists(root + "/Data/Run.txt"));
    EXPECT_TRUE(FileExists(root + "\\data\\RUN.TXT")); // backslashes, another case
    EXPECT_FALSE(FileExists(root + "/Data/Other.txt"));
    EXPECT_FALSE(FileExists(root + "/Data")); // a folder is no file
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(DirectoryExists(root + "/Data"));
    // A trailing slash and another letter case do not matter for folders either.
    EXPECT_TRUE(DirectoryExists(root + "/data/"));
    EXPECT_FALSE(DirectoryExists(root + "/Data/Run.txt"));
    EXPECT_FALSE(DirectoryExists(""));
}

TEST(FileFunctions, ResolveFileNameCaseKeepsWhatItCannotMatch)
{
    TempDir dir;
    dir.write("Screens/Pictures/A.bmp", "x");
    using talvane::common::ResolveFileNameCase;
    EXPECT_EQ(ResolveFileNameCase(dir.path() / "screens/pictures/a.BMP"), dir.path() / "Screens/Pictures/A.bmp");
    // Each part is matched on its own: "screens" takes the spelling on disk, while "new" and the
    // file do not exist and stay as asked. A file about to be created thus lands in the existing
    // folder.
    EXPECT_EQ(ResolveFileNameCase(dir.path() / "screens/new/b.bmp"), dir.path() / "Screens/new/b.bmp");
    // The folder as written, the file in another case or not there; of two
    // matches the first in name order, unless one is the name as written (a
    // link to nothing opens as nothing, but is there).
    dir.write("Two/b.txt", "x");
    // Asking for b.TXT matches both files only when case is ignored. B.txt is first in name order,
    // as capitals sort before small letters.
    dir.write("Two/B.txt", "x");
    dir.write("Links/ZAZUVI.BIN", "x");
    std::filesystem::create_symlink(dir.path() / "gone", dir.path() / "Links/zazuvi.bin");
    const std::pair<std::string, std::string> inTheFolder[] = {
        {"Two/b.TXT", "Two/B.txt"},
        {"Screens/Pictures/a.BMP", "Screens/Pictures/A.bmp"},
        {"Screens/Pictures/missing.bmp", "Screens/Pictures/missing.bmp"},
        {"Screens//Pictures/a.bmp", "Screens/Pictures/A.bmp"},
        {"Screens/Pictures/../Pictures/A.BMP", "Screens/Pictures/../Pictures/A.bmp"},
        {"Links/zazuvi.bin", "Links/zazuvi.bin"},
        {"Links/Zazuvi.bin", "Links/ZAZUVI.BIN"},
        {"Screens/Pictures/A.bmp/x", "Screens/Pictures/A.bmp/x"}, // a file as a folder
        {"screens/NEW/b.bmp", "Screens/NEW/b.bmp"},
    };
    // The lookup of a name that did not open as written ends where the full
    // lookup does, whether the name is there or not.
    for (const auto& [asked, found] : inTheFolder) {
        const std::filesystem::path path = dir.path().string() + "/" + asked;
        EXPECT_EQ(ResolveFileNameCase(path), dir.path() / found) << asked;
        EXPECT_EQ(talvane::common::ResolveMissingFileNameCase(path), dir.path() / found) << asked;
    }
}

TEST(FileFunctions, MakeAndEnterDirectory)
{
    TempDir dir;
    // The working directory belongs to the whole process, so it is saved here and restored at the
    // end; otherwise later tests would start inside a deleted folder.
    const auto saved = std::filesystem::current_path();
    MessageBoxRecorder boxes;
    EXPECT_TRUE(MakeAndEnterDirectory(dir.path().string() + "\\Projects\\New One\\"));
    // The current path comes back with symbolic links resolved, so the expected one is made
    // canonical too.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path() / "Projects/New One"));
    EXPECT_TRUE(MakeAndEnterDirectory((dir.path() / "Projects").string())); // exists already
    dir.write("file", "x");
    // "file" is a regular file, so no folder can be made beneath it; the single box recorded comes
    // from this call.
    EXPECT_FALSE(MakeAndEnterDirectory(dir.file("file/sub")));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Error creating directory: " + dir.file("file/sub"));
    std::filesystem::current_path(saved);
}

TEST(FileFunctions, CountFileLines)
{
    TempDir dir;
    // A last line without a line end still counts, but a final line end does not begin another
    // line, as the CRLF file shows.
    EXPECT_EQ(CountFileLines(dir.write("three.txt", "a\nb\nc")), 3);
    EXPECT_EQ(CountFileLines(dir.write("crlf.txt", "a\r\nb\r\n")), 2);
    EXPECT_EQ(CountFileLines(dir.write("empty.txt", "")), 0);
    EXPECT_EQ(CountFileLines(dir.file("missing.txt")), 0);
}

TEST(FileFunctions, FindNumberedFile)
{
    TempDir dir;
    // Only Run0.dat fits: Run.dat has nothing in the star's place, Runx.dat has no number there,
    // and Other5.dat has another name.
    for (const char* name : {"Run.dat", "Runx.dat", "Run0.dat", "Other5.dat"})
        dir.write(name, "");
    // Neither a valid answer here nor the failure value, so the 0 below must have been set by the
    // call.
    int number = 99;
    std::string pattern = dir.path().string() + "/Run*.dat";
    // On success the pattern is replaced by the path of the file found, so it must be set again
    // before the next search.
    ASSERT_TRUE(FindNumberedFile(pattern, number));
    EXPECT_EQ(pattern, dir.file("Run0.dat"));
    EXPECT_EQ(number, 0);

    dir.write("Runs/run12.DAT", "");
    dir.write("Runs/Run-3x.dat", "");
    pattern = dir.path().string() + "\\Runs\\Run*.dat";
    ASSERT_TRUE(FindNumberedFile(pattern, number));
    EXPECT_EQ(number, -3); // "-3x" reads as -3, like atoi
    EXPECT_EQ(pattern, dir.file("Runs/Run-3x.dat"));

    // Nothing that matches, a bare "*.dat", no star at all, and a star in the folder part: each
    // sets the number to -1 and leaves the pattern as it was.
    for (std::string bad : {dir.path().string() + "/Missing*.dat", std::string("*.dat"),
             dir.path().string() + "/NoStar.dat", dir.path().string() + "/*/Run.dat"}) {
        const std::string before = bad;
        EXPECT_FALSE(FindNumberedFile(bad, number)) << before;
        EXPECT_EQ(number, -1);
        EXPECT_EQ(bad, before);
    }
}

TEST(FileFunctions, AllNulFilesAreRecognised)
{
    TempDir dir;
    using talvane::common::IsAllNulFile;
    EXPECT_TRUE(IsAllNulFile(dir.write("zeros.bin", std::string(200000, '\0'))));
    // Only the last of 200000 bytes differs, so a check that stopped after a first block would
    // wrongly say true.
    std::string late(200000, '\0');
    late.back() = 'x';
    EXPECT_FALSE(IsAllNulFile(dir.write("late.bin", late)));
    // An empty file holds no NULs, so it does not count as all NUL; a missing file and a folder
    // give false without an exception.
    EXPECT_FALSE(IsAllNulFile(dir.write("empty.bin", "")));
    EXPECT_FALSE(IsAllNulFile(dir.file("missing.bin")));
    EXPECT_FALSE(IsAllNulFile(dir.path()));
    EXPECT_FALSE(IsAllNulFile("/dev/zero")); // not a regular file: never read
}

} // namespace
