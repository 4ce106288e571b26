// The library manager on scratch folders: reading library files, the cache and
// when it is trusted, the errors of library files, and the queries.
#include "LibraryManager.h"

#include "CacheCodec.h"

#include "common/MessageBox.h"
#include "common/QVTextFile.h"
#include "common/testing/FileSizeLimit.h"
#include "common/testing/TempDir.h"
#include "platform/kevrin32/Kevrin32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kitbin::LibraryManager;
using talvane::common::ScopedMessageBoxHandler;
using talvane::testing::readFile;
using talvane::testing::TempDir;
using talvane::testing::writeFile;

constexpr std::int64_t kFixtureTime = 1600000000; // 2020-09-13, whole seconds

// Gives the command's number from the loaded keyword tables, or -1 when the name is unknown. The
// tests ask for numbers this way instead of writing them down, because they belong to the keyword
// tables.
int commandIndex(const char* name)
{
    BDLInfoQuery query;
    query.commandName = name;
    return GetBDLInfo(&query, 1) ? query.commandIndex : -1;
}

int symbolType(const char* name)
{
    BDLInfoQuery query;
    query.commandName = name;
    return GetBDLInfo(&query, 1) ? query.symbolType : -1;
}

// Sets access and modification time to a whole second with no nanoseconds, so a later call with
// the same value restores the time exactly. A failed ASSERT here ends only this helper, not the
// calling test.
void setTime(const fs::path& path, std::int64_t seconds)
{
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Two equal identities mean the file was neither replaced nor written in between: a replacement by
// rename changes the inode, a write in place changes the modification time.
struct FileIdentity
{
    ino_t inode = 0;
    std::int64_t modified = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity(const fs::path& path)
{
    struct stat status
    {
    };
    // A file that cannot be examined gives the zero identity, which differs from that of an
    // existing file.
    if (::stat(path.c_str(), &status) != 0)
        return {};
    return {status.st_ino, status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec};
}

// Changes the file's text without changing its size or time: a reader that
// trusts the cache for it never sees the change.
void rewriteKeepingStatus(const fs::path& path, const std::string& from, const std::string& to)
{
    // Both texts must have the same length, since the file's size is one of the values the cache
    // is checked against.
    ASSERT_EQ(from.size(), to.size());
    struct stat status
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    std::string content = readFile(path);
    const auto at = content.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    content.replace(at, from.size(), to);
    writeFile(path, content);
    // Writing has just given the file the present time. Only whole seconds are put back, which is
    // enough because the fixtures' times are set by setTime.
    setTime(path, status.st_mtim.tv_sec);
}

// Builds a header line with fixed columns: the marker takes 15 characters, the name 32, the
// command 16, and the category follows from offset 63. The resize calls pad with blanks and also
// cut a value too long for its field, so "MATERIAL" starts at offset 47 whatever the name.
std::string header(const std::string& name, const std::string& command, const std::string& category = "")
{
    std::string line = "$LIBRARY-ENTRY " + name;
    line.resize(15 + 32, ' ');
    line += command;
    line.resize(15 + 48, ' ');
    return line + category + "\n";
}

// Collects message boxes for as long as it lives and answers each with OK, so a test can assert
// what was shown or that nothing was. The handler keeps a pointer to this object.
class MessageRecorder
{
public:
    MessageRecorder()
        : m_scope([this](const MessageBoxRequest& request) {
              shown.push_back(request);
              return reply::kOk;
          })
    {
    }
    // Declared before the scope below, so the list exists before the handler is installed and is
    // destroyed only after the handler is gone.
    std::vector<MessageBoxRequest> shown;

private:
    ScopedMessageBoxHandler m_scope;
};

class LibraryManagerTest : public ::testing::Test
{
protected:
    // The keyword tables are loaded once for the whole suite, from the real table file.
    // commandIndex and symbolType need them, and so does the reading of library headers.
    static void SetUpTestSuite() { ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1) << RDKEY_GetLastError(); }

    void SetUp() override
    {
        fs::create_directories(libs());
        // The manager records this file's time and size to tell whether the cache is still valid.
        // Its content here is plain text; the tables used for lookups come from SetUpTestSuite.
        writeFile(keyFile(), "keyword tables stand-in");
        setTime(keyFile(), kFixtureTime);
        writeSettings({"LIB1.DAT", "LIB2.DAT"});
        copyFixture("LIB1.DAT");
        copyFixture("LIB2.DAT");
    }

    fs::path libs() const { return dir.path() / "libs"; }
    fs::path keyFile() const { return libs() / "BDLKEY.BIN"; }
    fs::path cacheFile() const { return dir.path() / "ZAZUVI.BIN"; }

    // Numbers the libraries from Lib1 without a gap. The cache name is a parameter so that a test
    // can point it at a place that cannot be written; the library folder stays libs.
    void writeSettings(const std::vector<std::string>& libraries, const std::string& cache = "ZAZUVI.BIN")
    {
        std::string text =
            "[paths]\nzef2Path=libs/\n[files]\nbdlkeyfile=BDLKEY.BIN\nzazuvibinfile=" + cache + "\n[libraries]\n";
        for (std::size_t i = 0; i < libraries.size(); ++i)
            text += "Lib" + std::to_string(i + 1) + "=" + libraries[i] + "\n";
        writeFile(dir.path() / "Kitbin32.INI", text);
    }

    void copyFixture(const std::string& name, std::int64_t time = kFixtureTime)
    {
        fs::copy_file(fs::path(KITBIN_TEST_DATA) / name, libs() / name, fs::copy_options::overwrite_existing);
        // The copy would otherwise carry the time of the test run. A fixed time makes the stored
        // library records, and so the golden cache, the same on each run.
        setTime(libs() / name, time);
    }

    void writeLibrary(const std::string& name, const std::string& text, std::int64_t time = kFixtureTime)
    {
        writeFile(libs() / name, text);
        setTime(libs() / name, time);
    }

    // Each call stands for a new program start: the manager holds no libraries until
    // InitLibraryData runs, and shares only the files on disk with earlier ones. Returning it by
    // value works without a copy because the object is built directly in the caller's variable.
    LibraryManager manager() const { return LibraryManager(dir.path() / "Kitbin32.INI", dir.folder()); }

    static std::vector<std::string> entryNames(const CZAZUvirary& library)
    {
        std::vector<std::string> names;
        for (const auto& entry : library.m_entries)
            names.push_back(entry->m_name);
        return names;
    }

    TempDir dir{"kitbin"};
};

// LibraryManager is not copyable; the tests hold one per fixture instance.
class LibraryManagerFixture : public LibraryManagerTest
{
protected:
    // The base class must run first, since it writes the settings and library files. Tests may
    // still replace the settings afterwards: InitLibraryData reads them on each call, not once at
    // construction.
    void SetUp() override
    {
        LibraryManagerTest::SetUp();
        kitbin = std::make_unique<LibraryManager>(dir.path() / "Kitbin32.INI", dir.folder());
    }
    // Gives a reference into the manager's own collection. The index is not checked here, so tests
    // assert the number of libraries first where it could differ.
    CZAZUvirary& library(int index) const { return *kitbin->Libraries().GetAt(index); }

    std::unique_ptr<LibraryManager> kitbin;
};

TEST_F(LibraryManagerFixture, TwoLibrariesGiveTheGoldenCache)
{
    MessageRecorder messages;
    // The first argument forces a read of the library files and the second switches message boxes
    // on. A result of 1 means that the load, including any cache write, succeeded.
    ASSERT_EQ(kitbin->InitLibraryData(0, 1, nullptr), 1);
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(kitbin->GetNumberOfLibraries(), 2);

    const CZAZUvirary& one = library(0);
    EXPECT_EQ(one.m_fileName, "LIB1.DAT");
    EXPECT_EQ(one.m_libraryName, "Test Library One");
    EXPECT_EQ(one.m_english, 1);
    EXPECT_EQ(one.m_fileTime, kFixtureTime);
    EXPECT_EQ(one.m_fileSize, static_cast<std::int64_t>(fs::file_size(libs() / "LIB1.DAT")));
    EXPECT_EQ(entryNames(one),
        (std::vector<std::string>{"Brick 4in", "Gypsum 5/8in", "Wall Brick", "Wall Brick Construction"}));
    const CZAZUviEntry& gypsum = *one.m_entries.GetAt(1);
    EXPECT_EQ(gypsum.m_command, commandIndex("MATERIAL"));
    EXPECT_EQ(gypsum.m_symbolType, symbolType("MATERIAL"));
    EXPECT_EQ(gypsum.m_lineNumber, 14);
    EXPECT_EQ(gypsum.m_category, 1);
    EXPECT_EQ(gypsum.m_description1, "Gypsum board, 5/8 in");
    EXPECT_EQ(gypsum.m_description2, "Interior finish");
    EXPECT_EQ(one.m_entries.GetAt(2)->m_description1, ""); // no description lines
    // Each command appears once, in the order of first use: the four entries include two MATERIAL
    // ones and give three commands.
    EXPECT_EQ(std::vector<int>(one.m_commands.begin(), one.m_commands.end()),
        (std::vector<int>{commandIndex("MATERIAL"), commandIndex("LAYERS"), commandIndex("CONSTRUCTION")}));

    const CZAZUvirary& two = library(1);
    EXPECT_EQ(two.m_libraryName, "Test Library Two");
    EXPECT_EQ(two.m_english, 0);
    // A category of blanks files the entry under "(uncategorized)"; the
    // command's categories are shared by all libraries.
    EXPECT_EQ(two.m_entries.GetAt(2)->m_category, 0);
    EXPECT_EQ(two.m_entries.GetAt(3)->m_category, 1);
    // The count includes element 0, "(uncategorized)", so MATERIAL has one named category and
    // GLASS-TYPE has two.
    EXPECT_EQ(kitbin->GetNumLibCategories(commandIndex("MATERIAL")), 2);
    EXPECT_EQ(kitbin->GetNumLibCategories(commandIndex("GLASS-TYPE")), 3);

    const fs::path golden = fs::path(KITBIN_TEST_DATA) / "two-libraries.bin";
    // With the variable set, the golden file is replaced before the comparison, so the comparison
    // below then passes by construction. Check the new file by hand before keeping it.
    if (std::getenv("KITBIN_UPDATE_GOLDEN"))
        fs::copy_file(cacheFile(), golden, fs::copy_options::overwrite_existing);
    EXPECT_EQ(readFile(cacheFile()), readFile(golden))
        << "the cache differs from " << golden << " (set KITBIN_UPDATE_GOLDEN=1 to rewrite it after a format change)";
}

TEST_F(LibraryManagerFixture, UnchangedFilesAreNotReadAndTheCacheIsNotRewritten)
{
    ASSERT_EQ(kitbin->InitLibraryData(0, 0, nullptr), 1);
    const FileIdentity written = identity(cacheFile());
    // The text on disk now disagrees with the cache while size and time still agree. The old names
    // seen below therefore prove that the files were not opened for their entries.
    rewriteKeepingStatus(libs() / "LIB1.DAT", "Brick 4in", "Brick 9in");
    rewriteKeepingStatus(libs() / "LIB2.DAT", "Clear 3mm", "Clear 9mm");

    // The same manager and a fresh one (a new start) both trust the cache.
    ASSERT_EQ(kitbin->InitLibraryData(0, 0, nullptr), 1);
    auto restarted = manager();
    ASSERT_EQ(restarted.InitLibraryData(0, 0, nullptr), 1);
    EXPECT_EQ(identity(cacheFile()), written);
    for (const LibraryManager* m : {kitbin.get(), &restarted}) {
        EXPECT_EQ(m->Libraries().GetAt(0)->m_entries.GetAt(0)->m_name, "Brick 4in");
        EXPECT_EQ(m->Libraries().GetAt(1)->m_entries.GetAt(0)->m_name, "Clear 3mm");
    }

    // Forcing reads every file again and rewrites the cache.
    ASSERT_EQ(restarted.InitLibraryData(1, 0, nullptr), 1);
    EXPECT_EQ(restarted.Libraries().GetAt(0)->m_entries.GetAt(0)->m_name, "Brick 9in");
    EXPECT_EQ(restarted.Libraries().GetAt(1)->m_entries.GetAt(0)->m_name, "Clear 9mm");
    EXPECT_NE(identity(cacheFile()), written);
}

TEST_F(LibraryManagerFixture, SettingsAndCacheUnderAnotherCaseAreFoundAndTheCacheKeepsItsName)
{
    ASSERT_EQ(kitbin->InitLibraryData(0, 0, nullptr), 1);
    const fs::path lowerCache = dir.path() / "zazuvi.bin";
    fs::rename(cacheFile(), lowerCache);
    fs::rename(dir.path() / "Kitbin32.INI", dir.path() / "kitbin32.ini");
    // If the renamed cache were not found, LIB1 would be read from its text and show "Brick 9in"
    // instead of the cached name.
    rewriteKeepingStatus(libs() / "LIB1.DAT", "Brick 4in", "Brick 9in");

    auto restarted = manager(); // the settings asked for as Kitbin32.INI
    ASSERT_EQ(restarted.InitLibraryData(0, 0, nullptr), 1);
    EXPECT_EQ(restarted.Libraries().GetAt(0)->m_entries.GetAt(0)->m_name, "Brick 4in"); // from the cache
    EXPECT_FALSE(fs::exists(cacheFile()));

    // A touched library rewrites the cache under the name it was found by.
    setTime(libs() / "LIB1.DAT", kFixtureTime + 60);
    const FileIdentity before = identity(lowerCache);
    auto again = manager();
    ASSERT_EQ(again.InitLibraryData(0, 0, nullptr), 1);
    EXPECT_EQ(again.Libraries().GetAt(0)->m_entries.GetAt(0)->m_name, "Brick 9in");
    EXPECT_NE(identity(lowerCache), before);
    EXPECT_FALSE(fs::exists(cacheFile()));
}

TEST_F(LibraryManagerFixture, TouchingOneLibraryReadsOnlyIt)
{
    ASSERT_EQ(kitbin->InitLibraryData(0, 0, nullptr), 1);
    const FileIdentity written = identity(cacheFile());
    // Both texts are changed, but only LIB2 gets a new time. The result separates the two paths:
    // LIB1 shows its cached name and LIB2 its new one.
    rewriteKeepingStatus(libs() / "LIB1.DAT", "Brick 4in", "Brick 9in");
    rewriteKeepingStatus(libs() / "LIB2.DAT", "Clear 3mm", "Clear 9mm");
    setTime(libs() / "LIB2.DAT", kFixtureTime + 60); // touched: new time, same size

    auto restarted = manager();
    ASSERT_EQ(restarted.InitLibraryData(0, 0, nullptr), 1);
    ASSERT_EQ(restarted.GetNumberOfLibraries(), 2);
    EXPECT_EQ(restarted.Libraries().GetAt(0)->m_entries.GetAt(0)->m_name, "Brick 4in"); // from the cache
    EXPECT_EQ(restarted.Libraries().GetAt(1)->m_entries.GetAt(0)->m_name, "Clear 9mm"); // read again
    EXPECT_EQ(restarted.Libraries().GetAt(1)->m_fileTime, kFixtureTime + 60);
    EXPECT_EQ(restarted.Libraries().GetAt(1)->m_entries.GetSize(), 4); // re-read, not appended to
    EXPECT_NE(identity(cacheFile()), written);
}

TEST_F(LibraryManagerFixture, ANewKeywordTableReadsEveryLibraryAndKeepsTheCategories)
{
    ASSERT_EQ(kitbin->InitLibraryData(0, 0, nullptr), 1);
    // Adds an entry and the new category "Roofing" in memory only; the save that follows puts them
    // in the cache but not in LIB1.DAT. The rebuild below can therefore lose the entry while
    // keeping the category.
    ASSERT_EQ(kitbin->SaveToLibrary(0, commandIndex("MATERIAL"), 99, 0, "Extra", "Roofing", "", ""), 1);
    ASSERT_EQ(kitbin->SaveLibraryBinFile(0, nullptr), 1);
    rewriteKeepingStatus(libs() / "LIB1.DAT", "Brick 4in", "Brick 9in");
    // The longer text changes the recorded size of the keyword file. That makes the cached entries
    // of both libraries stale, even though neither library file has a new time or size.
    writeFile(keyFile(), "keyword tables stand-in, longer");

    auto restarted = manager();
    ASSERT_EQ(restarted.InitLibraryData(0, 0, nullptr), 1);
    EXPECT_EQ(restarted.Libraries().GetAt(0)->m_entries.GetAt(0)->m_name, "Brick 9in");
    EXPECT_EQ(restarted.Libraries().GetAt(0)->m_entries.GetSize(), 4); // "Extra" was only in the cache
    // The category table only grows: "Roofing" stays although no entry uses it.
    const CBDLComLibCatArray* materials = restarted.Categories().FindCommand(commandIndex("MATERIAL"));
    ASSERT_NE(materials, nullptr);
    // "(uncategorized)" is 0 and "Materials" is 1, so "Roofing" keeps the index 2 it got when it
    // was saved.
    EXPECT_EQ(materials->FindCategory("Roofing"), 2);
    EXPECT_EQ(restarted.LibCategoryHasEntries(commandIndex("MATERIAL"), 2), 0);
    EXPECT_EQ(restarted.Libraries().m_keyFileSize, static_cast<std::int64_t>(fs::file_size(keyFile())));
}

// A field ends at a NUL byte, as a C string would.
TEST_F(LibraryManagerFixture, AFieldEndsAtANulByte)
{
    using namespace std::string_literals;
    // The s suffix keeps the characters after the NUL in the test text; a plain literal converted
    // to a string would end there and test nothing. The second description line holds only a NUL
    // and must read as empty.
    writeLibrary("NUL.DAT",
        "$LIBRARY-NAME Nul\n$UNITS ENGLISH\n" + header("Cut\0name"s, "MATERIAL", "Mat\0erials"s) +
            "$first\0description\n$\0\n"s + header("Whole", "MATERIAL", "Materials") + "$plain\n");
    writeSettings({"NUL.DAT"});
    ASSERT_EQ(kitbin->InitLibraryData(0, 0, nullptr), 1);
    ASSERT_EQ(library(0).m_entries.GetSize(), 2);
    const CZAZUviEntry& cut = *library(0).m_entries.GetAt(0);
    EXPECT_EQ(cut.m_name, "Cut");
    EXPECT_EQ(cut.m_description1, "first");
    EXPECT_EQ(cut.m_description2, "");
    const CZAZUviEntry& whole = *library(0).m_entries.GetAt(1);
    EXPECT_EQ(cut.m_category, 1);
    EXPECT_EQ(whole.m_category, 2); // "Mat" and "Materials" are two categories
    EXPECT_EQ(whole.m_description1, "plain");
    const CBDLComLibCatArray* materials = kitbin->Categories().FindCommand(commandIndex("MATERIAL"));
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetAt(cut.m_category)->m_name, "Mat");
}

// Line ends of either kind give the same entries: with carriage returns a
// line is rewritten, and nothing taken from one header may point into it.
TEST_F(LibraryManagerFixture, CarriageReturnsGiveTheSameEntriesAndCategories)
{
    std::string text = "$LIBRARY-NAME Ends\n$UNITS ENGLISH\n";
    // The categories repeat out of order and include an empty one, so a name that was not copied
    // out of its header line would show up as a wrong category further on.
    for (const char* category : {"Roofs", "Walls", "Walls", "Roofs", "Doors", "", "Doors"})
        text +=
            header(std::string("Entry ") + category, "MATERIAL", category) + "$" + category + " description\n   ..\n";
    std::string crlf;
    // Only the line ends differ between the two texts, so the entries must match in line number as
    // well as in text.
    for (const char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    writeLibrary("LF.DAT", text);
    writeLibrary("CRLF.DAT", crlf);
    std::vector<std::vector<std::string>> read;
    for (const char* file : {"LF.DAT", "CRLF.DAT"}) {
        writeSettings({file});
        auto restarted = manager();
        // The read is forced so that the entries come from the text, whatever cache the previous
        // pass left.
        ASSERT_EQ(restarted.InitLibraryData(1, 0, nullptr), 1) << file;
        const CBDLComLibCatArray* categories = restarted.Categories().FindCommand(commandIndex("MATERIAL"));
        ASSERT_NE(categories, nullptr);
        std::vector<std::string> entries;
        // Categories are compared by name, not by index, and joined with the other fields so that
        // one comparison covers them and a failure prints them.
        for (const auto& entry : restarted.Libraries().GetAt(0)->m_entries)
            entries.push_back(entry->m_name + "|" + categories->GetAt(entry->m_category)->m_name + "|" +
                entry->m_description1 + "|" + std::to_string(entry->m_lineNumber));
        read.push_back(entries);
    }
    EXPECT_EQ(read[1], read[0]);
    ASSERT_EQ(read[0].size(), 7u);
    EXPECT_EQ(read[0][2], "Entry Walls|Walls|Walls description|9");
    // The blank at the end of the name is cut, while the blank at the start of the description
    // stays. An empty category is filed under element 0.
    EXPECT_EQ(read[0][5], "Entry|(uncategorized)| description|18");
}

// A forced read passes over the cached entries of the libraries it reads
// again; those a failed read never reaches keep them, as they kept them when
// the whole cache was read first.
TEST_F(LibraryManagerFixture, AForcedReadThatFailsKeepsTheCachedEntriesOfWhatItDidNotReach)
{
    fs::copy_file(libs() / "LIB1.DAT", libs() / "LIB3.DAT");
    setTime(libs() / "LIB3.DAT", kFixtureTime);
    writeSettings({"LIB1.DAT", "LIB2.DAT", "LIB3.DAT"});
    ASSERT_EQ(kitbin->InitLibraryData(0, 0, nullptr), 1);
    const std::string cache = readFile(cacheFile());
    rewriteKeepingStatus(libs() / "LIB1.DAT", "Brick 4in", "Brick 9in");
    // The library now fails on its only header because the command is unknown. It stands between
    // two good ones, so the test sees one library read, one failed and one never reached.
    writeLibrary("LIB2.DAT", "$LIBRARY-NAME Broken\n$UNITS ENGLISH\n" + header("Thing", "NO-SUCH-COMMAND"));

    auto restarted = manager();
    ASSERT_EQ(restarted.InitLibraryData(1, 0, nullptr), 0);
    ASSERT_EQ(restarted.GetNumberOfLibraries(), 3);
    EXPECT_EQ(restarted.Libraries().GetAt(0)->m_entries.GetAt(0)->m_name, "Brick 9in"); // read again
    // The cached entries of this library were passed over before the failure and are not brought
    // back.
    EXPECT_EQ(restarted.Libraries().GetAt(1)->m_entries.GetSize(), 0); // failed on its first entry
    const CZAZUvirary& unread = *restarted.Libraries().GetAt(2);
    ASSERT_EQ(unread.m_entries.GetSize(), 4);
    EXPECT_EQ(unread.m_entries.GetAt(0)->m_name, "Brick 4in"); // from the cache
    EXPECT_EQ(readFile(cacheFile()), cache); // not written

    // Failing at the first library: everything stays as the cache held it.
    fs::remove(libs() / "LIB1.DAT");
    auto failed = manager();
    ASSERT_EQ(failed.InitLibraryData(1, 0, nullptr), 0);
    // Saving writes what the manager holds in memory. Getting the same bytes as before shows that
    // the failed load kept the cached entries of the three libraries, not just their number.
    ASSERT_EQ(failed.SaveLibraryBinFile(0, nullptr), 1);
    EXPECT_EQ(readFile(cacheFile()), cache);
}

TEST_F(LibraryManagerFixture, RemovingLibraryTwoDropsLibraryThree)
{
    fs::copy_file(libs() / "LIB1.DAT", libs() / "LIB3.DAT");
    writeSettings({"LIB1.DAT", "LIB2.DAT", "LIB3.DAT"});
    ASSERT_EQ(kitbin->InitLibraryData(0, 0, nullptr), 1);
    ASSERT_EQ(kitbin->GetNumberOfLibraries(), 3);
    const FileIdentity written = identity(cacheFile());

    // Written by hand because writeSettings cannot leave a gap. The list ends at the first missing
    // number, so without Lib2 the line for Lib3 is not reached.
    writeFile(dir.path() / "Kitbin32.INI",
        "[paths]\nzef2Path=libs/\n[files]\nbdlkeyfile=BDLKEY.BIN\nzazuvibinfile=ZAZUVI.BIN\n"
        "[libraries]\nLib1=LIB1.DAT\nLib3=LIB3.DAT\n");
    ASSERT_EQ(kitbin->InitLibraryData(0, 0, nullptr), 1);
    ASSERT_EQ(kitbin->GetNumberOfLibraries(), 1);
    EXPECT_EQ(library(0).m_fileName, "LIB1.DAT");
    // No library file changed, yet dropping libraries from the list is enough to rewrite the
    // cache. The fresh manager below then starts from one library.
    EXPECT_NE(identity(cacheFile()), written);

    auto restarted = manager();
    ASSERT_EQ(restarted.InitLibraryData(0, 0, nullptr), 1);
    EXPECT_EQ(restarted.GetNumberOfLibraries(), 1);
}

TEST_F(LibraryManagerFixture, OneFileListedTwiceIsOneLibrary)
{
    // The second name differs only in case and leads to the same file, so it must not add a
    // library or shift LIB2.DAT from index 1.
    writeSettings({"LIB1.DAT", "lib1.dat", "LIB2.DAT"});
    // The first pass reads into an empty manager, the second reads again over what it holds. The
    // entry count of 4 shows that nothing is added twice.
    for (int force : {0, 1}) {
        ASSERT_EQ(kitbin->InitLibraryData(force, 0, nullptr), 1);
        ASSERT_EQ(kitbin->GetNumberOfLibraries(), 2) << force;
        EXPECT_EQ(library(0).m_entries.GetSize(), 4);
        EXPECT_EQ(library(1).m_fileName, "LIB2.DAT");
    }
}

TEST_F(LibraryManagerFixture, HeaderAndDescriptionEdgeCases)
{
    writeLibrary("EDGE.DAT",
        header("First", "MATERIAL", "Materials") + // directly followed by a header
            header("Swallowed", "MATERIAL") + "$second description\n$third line is entry text\n" +
            header("  Leading blanks   ", "MATERIAL", "A category longer than sixteen") + "\n" +
            header("Third line", "LAYERS", "Walls") + "$one   \t\n$two\n" + header("After two", "LAYERS") +
            "$LIBRARY-NAME Edge Cases\r\n$UNITS ENGLISHX\n" + header("Last", "CONSTRUCTION", "Walls") + "$only one");
    writeSettings({"EDGE.DAT"});
    MessageRecorder messages;
    ASSERT_EQ(kitbin->InitLibraryData(0, 1, nullptr), 1);
    EXPECT_TRUE(messages.shown.empty());
    const CZAZUvirary& edge = library(0);
    EXPECT_EQ(edge.m_libraryName, "Edge Cases"); // name line below entries; CR LF read as a line end
    EXPECT_EQ(edge.m_english, 1); // "ENGLISHX" counts as English
    // Blanks at the start of a name are kept and those at the end are cut, because the name is a
    // fixed field padded on the right.
    EXPECT_EQ(
        entryNames(edge), (std::vector<std::string>{"First", "  Leading blanks", "Third line", "After two", "Last"}));

    const CZAZUviEntry& first = *edge.m_entries.GetAt(0);
    // Only the '$' is dropped: 14 characters remain of the marker, then the 32 of the name field
    // and the 8 of "MATERIAL". The padding after the command is trimmed, and the third '$' line of
    // this entry is in neither description.
    EXPECT_EQ(first.m_description1, header("Swallowed", "MATERIAL").substr(1, 14 + 32 + 8));
    EXPECT_EQ(first.m_description2, "second description");
    EXPECT_EQ(first.m_lineNumber, 1);

    const CZAZUviEntry& leading = *edge.m_entries.GetAt(1);
    const CBDLComLibCatArray* materials = kitbin->Categories().FindCommand(commandIndex("MATERIAL"));
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetAt(leading.m_category)->m_name, "A category longe"); // cut to 16
    // The empty line below the header ends the search for descriptions.
    EXPECT_EQ(leading.m_description1, "");
    EXPECT_EQ(leading.m_lineNumber, 5);

    // Blanks and tabs at the end of a description are cut.
    EXPECT_EQ(edge.m_entries.GetAt(2)->m_description1, "one");
    EXPECT_EQ(edge.m_entries.GetAt(2)->m_description2, "two");
    EXPECT_EQ(edge.m_entries.GetAt(3)->m_category, 0);
    // Any '$' line below a header is a description, the name line too.
    EXPECT_EQ(edge.m_entries.GetAt(3)->m_description1, "LIBRARY-NAME Edge Cases");
    const CZAZUviEntry& last = *edge.m_entries.GetAt(4);
    EXPECT_EQ(last.m_description1, "only one"); // the file ends inside the descriptions
    EXPECT_EQ(last.m_lineNumber, 13);
}

// One broken library file and what it must lead to. The code selects the expected message, while
// the result is the value InitLibraryData returns; they are separate because a problem can be
// reported and the load still succeed, as with code 36.
struct LibraryErrorCase
{
    const char* what;
    const char* fileText; // null: the listed file does not exist
    int code;
    int result;
    // The line the message must name, or 0 when no line is checked, as for a file that cannot be
    // opened.
    int line;
};

// The test framework finds this by its name and the argument's type, and prints the short
// description instead of the raw bytes of the struct.
void PrintTo(const LibraryErrorCase& c, std::ostream* os) { *os << c.what; }

// Built on the plain fixture, without a ready manager, because the test needs a fresh one for each
// pass.
class LibraryErrors : public LibraryManagerTest, public ::testing::WithParamInterface<LibraryErrorCase>
{
};

TEST_P(LibraryErrors, ShownWithTheCaptionOnlyWhenMessagesAreOn)
{
    const LibraryErrorCase& c = GetParam();
    const std::string name = "BAD.DAT";
    if (c.fileText)
        writeLibrary(name, c.fileText);
    writeSettings({"LIB1.DAT", name});
    for (int showMessages : {0, 1}) {
        // The case that reads on as English writes a cache in the first pass. Left in place, it
        // would be trusted in the second pass, and the expected message would never be shown.
        fs::remove(cacheFile());
        auto kitbin = manager();
        MessageRecorder messages;
        EXPECT_EQ(kitbin.InitLibraryData(0, showMessages, nullptr), c.result) << c.what;
        // The load ends at the error: the cache is not written.
        EXPECT_EQ(fs::exists(cacheFile()), c.result == 1) << c.what;
        if (!showMessages) {
            EXPECT_TRUE(messages.shown.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(messages.shown.size(), 1u) << c.what;
        const MessageBoxRequest& box = messages.shown[0];
        EXPECT_EQ(box.caption, "BDL Library File Exception");
        EXPECT_EQ(box.flags & mbox::kIconMask, mbox::kIconError);
        // Built only to get the message text that belongs to the code, so the test does not repeat
        // the wording.
        const CQVFileException expected(c.code, "", "0", 0, 0);
        EXPECT_NE(box.text.find(expected.GetErrorMessage()), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(name), std::string::npos) << box.text;
        if (c.line > 0) {
            EXPECT_NE(box.text.find("Line Number: " + std::to_string(c.line) + "\n"), std::string::npos) << box.text;
        }
        // Libraries read before the failing one stay.
        EXPECT_EQ(kitbin.Libraries().GetAt(0)->m_entries.GetSize(), 4);
    }
}

const std::string kGoodTop = "$LIBRARY-NAME Bad\n$UNITS ENGLISH\n";
// 31 characters after the marker do not even fill the name field and give code 32. The next text
// has 32, which fills it and leaves the command empty, so it fails as an unknown command with code
// 37.
const std::string kShortHeader = kGoodTop + "$LIBRARY-ENTRY " + std::string(31, 'x') + "\n";
const std::string kNameOnlyHeader = kGoodTop + "$LIBRARY-ENTRY " + std::string(32, 'x') + "\n";
const std::string kUnknownCommand = kGoodTop + header("Thing", "NOT-A-COMMAND", "Stuff") + "   ..\n";
// The name and units lines may stand anywhere in a file, so a missing one is known only at its
// end. That is why the expected line for this text and for kNoUnits is 3, the last line, and not
// that of the header.
const std::string kNoName = "$UNITS ENGLISH\n" + header("Thing", "MATERIAL") + "   ..\n";
const std::string kNoUnits = "$LIBRARY-NAME No Units\n" + header("Thing", "MATERIAL") + "   ..\n";

// The test names carry the index as well as the code, because code 37 occurs twice and names
// within a suite must be unique.
INSTANTIATE_TEST_SUITE_P(Codes, LibraryErrors,
    ::testing::Values(LibraryErrorCase{"header shorter than 33 after the marker", kShortHeader.c_str(), 32, 0, 3},
        LibraryErrorCase{"header of only the name field: empty command", kNameOnlyHeader.c_str(), 37, 0, 3},
        LibraryErrorCase{"library file missing", nullptr, 33, 0, 0},
        LibraryErrorCase{"no library name line", kNoName.c_str(), 35, 0, 3},
        LibraryErrorCase{"no units line: read on as English", kNoUnits.c_str(), 36, 1, 3},
        LibraryErrorCase{"unknown command", kUnknownCommand.c_str(), 37, 0, 3}),
    [](const auto& info) { return "Code" + std::to_string(info.param.code) + "_" + std::to_string(info.index); });

TEST_F(LibraryManagerFixture, MissingUnitsLineReadsTheLibraryAsEnglish)
{
    // Its one header is valid, so the missing units line is the only thing reported, and the entry
    // must still be there.
    writeLibrary("NOUNITS.DAT", kNoUnits);
    writeSettings({"NOUNITS.DAT"});
    ASSERT_EQ(kitbin->InitLibraryData(0, 0, nullptr), 1);
    EXPECT_EQ(library(0).m_english, 1);
    EXPECT_EQ(entryNames(library(0)), std::vector<std::string>{"Thing"});
}

TEST_F(LibraryManagerFixture, DamagedOrTruncatedCacheIsRebuiltNeverTrusted)
{
    ASSERT_EQ(kitbin->InitLibraryData(0, 0, nullptr), 1);
    const std::string good = readFile(cacheFile());
    std::vector<std::string> damaged;
    // Takes prefixes in steps of 7 bytes, starting with an empty file. The step keeps the number
    // of full reloads small while the cuts still fall in different fields.
    for (std::size_t size = 0; size < good.size(); size += 7)
        damaged.push_back(good.substr(0, size));
    damaged.push_back(good + "x"); // trailing bytes
    std::string badCount = good;
    badCount[0] = '\x7f'; // 127 category arrays that are not there
    damaged.push_back(badCount);
    // A consistent stream whose entry points at a category that does not exist.
    {
        // The key file's time and size and those of each library match the files on disk, so the
        // checks for changed files would accept this cache. Only a check of the entry's category,
        // 40 in an empty table, can refuse it.
        CZAZUviraryArray libraries;
        libraries.m_keyFileTime = kFixtureTime;
        libraries.m_keyFileSize = static_cast<std::int64_t>(fs::file_size(keyFile()));
        for (const auto& cached : kitbin->Libraries()) {
            auto copy = std::make_unique<CZAZUvirary>();
            copy->m_fileName = cached->m_fileName;
            copy->m_fileTime = cached->m_fileTime;
            copy->m_fileSize = cached->m_fileSize;
            auto entry = std::make_unique<CZAZUviEntry>();
            entry->m_command = commandIndex("MATERIAL");
            entry->m_category = 40;
            copy->m_entries.Add(std::move(entry));
            libraries.Add(std::move(copy));
        }
        CQVArchive ar;
        // The category table comes first in the cache and the libraries second; the other order
        // would make this just another unreadable stream.
        CZAZUviCatArray noCategories;
        noCategories.Serialize(ar);
        libraries.Serialize(ar);
        damaged.emplace_back(ar.GetBuffer().begin(), ar.GetBuffer().end());
    }

    for (std::size_t i = 0; i < damaged.size(); ++i) {
        writeFile(cacheFile(), damaged[i]);
        auto restarted = manager();
        MessageRecorder messages;
        // Messages are on, yet none may appear: a bad cache is not an error for the user, only a
        // reason to read the libraries again.
        ASSERT_EQ(restarted.InitLibraryData(0, 1, nullptr), 1) << i;
        EXPECT_TRUE(messages.shown.empty()) << i;
        ASSERT_EQ(restarted.GetNumberOfLibraries(), 2) << i;
        EXPECT_EQ(restarted.Libraries().GetAt(0)->m_entries.GetSize(), 4) << i;
        // The rebuilt cache must equal the first one byte for byte, so nothing of the damaged
        // content can have survived in it.
        EXPECT_EQ(readFile(cacheFile()), good) << i;
    }
}

TEST_F(LibraryManagerFixture, CacheThatCannotBeWrittenEndsTheLoadQuietly)
{
    // The folder does not exist, so reading the library works and only the write of the cache can
    // fail.
    writeSettings({"LIB1.DAT"}, "no-such-folder/ZAZUVI.BIN");
    MessageRecorder messages;
    EXPECT_EQ(kitbin->InitLibraryData(0, 1, nullptr), 0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(kitbin->GetNumberOfLibraries(), 1); // what was read stays
    // Called directly, the save lets the exception out. InitLibraryData turns the same failure
    // into a result of 0 without a message box, even with messages on.
    EXPECT_THROW(kitbin->SaveLibraryBinFile(0, nullptr), CQVIOException);
}

// A first start makes the cache straight under its name: a write that fails
// there leaves no cache at all, never a part of one, and the next start
// makes it whole.
TEST_F(LibraryManagerFixture, AFirstStartsCacheWriteThatFailsLeavesNoCache)
{
    {
        // The limit holds only within this block. The write fails partway through the cache, and
        // the second start below runs without the limit.
        talvane::testing::FileSizeLimit limit(100);
        MessageRecorder messages;
        EXPECT_EQ(kitbin->InitLibraryData(0, 1, nullptr), 0);
        EXPECT_TRUE(messages.shown.empty());
    }
    EXPECT_EQ(kitbin->GetNumberOfLibraries(), 2); // what was read stays
    EXPECT_FALSE(fs::exists(cacheFile()));
    auto restarted = manager();
    ASSERT_EQ(restarted.InitLibraryData(0, 0, nullptr), 1);
    CZAZUviraryArray loaded;
    CZAZUviCatArray categories;
    const std::string cache = readFile(cacheFile());
    // The bytes are loaded directly rather than through a manager, because a manager would quietly
    // rebuild a partial cache and hide it.
    EXPECT_TRUE(kitbin::LoadCacheBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(cache.data()), cache.size()), categories, loaded, nullptr));
    EXPECT_EQ(loaded.GetSize(), 2);
}

TEST_F(LibraryManagerFixture, AnyOtherFailureShowsTheUnknownErrorMessage)
{
    // A time before 1970 does not fit the cache's time field.
    setTime(libs() / "LIB2.DAT", -100);
    MessageRecorder messages;
    EXPECT_EQ(kitbin->InitLibraryData(0, 1, nullptr), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Unknown error Reading Library Data");
    EXPECT_EQ(messages.shown[0].caption, "");
    auto quiet = manager();
    // A second recorder, so that the box already collected above does not count against the quiet
    // load.
    MessageRecorder none;
    EXPECT_EQ(quiet.InitLibraryData(0, 0, nullptr), 0);
    EXPECT_TRUE(none.shown.empty());
}

TEST_F(LibraryManagerFixture, SavedEntriesAndCategories)
{
    ASSERT_EQ(kitbin->InitLibraryData(0, 0, nullptr), 1);
    const int glass = commandIndex("GLASS-TYPE");
    const int material = commandIndex("MATERIAL");
    const int schedule = commandIndex("SCHEDULE");
    ASSERT_GT(schedule, 0);

    // No fixture entry uses this command, so it has no category table yet: the count is 0 and the
    // array lookup gives null.
    EXPECT_EQ(kitbin->GetNumLibCategories(schedule), 0);
    CBDLComLibCatArray* categories = nullptr;
    EXPECT_EQ(kitbin->GetLibCategoryArray(categories, schedule), 0);
    EXPECT_EQ(categories, nullptr);

    const std::string padded = "Office Occupancy                "; // 32 characters
    // An empty category creates the command's table with only "(uncategorized)" in it and files
    // the entry there as element 0.
    ASSERT_EQ(kitbin->SaveToLibrary(0, schedule, 120, 7, padded.c_str(), "", "  one  ", ""), 1);
    EXPECT_EQ(kitbin->GetNumLibCategories(schedule), 1);
    ASSERT_EQ(kitbin->GetLibCategoryArray(categories, schedule), 1);
    EXPECT_EQ(categories->GetAt(0)->m_name, "(uncategorized)");
    const CZAZUviEntry& saved = *library(0).m_entries.GetAt(4);
    EXPECT_EQ(saved.m_description1, "  one  "); // as given
    EXPECT_EQ(saved.m_category, 0);
    EXPECT_EQ(library(0).m_commands.GetAt(library(0).m_commands.GetSize() - 1), schedule);

    // Names match exactly: the padded name only, until the file is read again.
    EXPECT_EQ(kitbin->GetLibraryEntryIndex(padded.c_str(), schedule, 0), 5);
    EXPECT_EQ(kitbin->GetLibraryEntryIndex("Office Occupancy", schedule, 0), -1);
    EXPECT_EQ(kitbin->UNameInLibrary(padded.c_str(), schedule, 0), 1);
    EXPECT_EQ(kitbin->GetLibraryEntryIndex("Brick 4in", material, 0), 1);
    EXPECT_EQ(kitbin->GetLibraryEntryIndex("brick 4in", material, 0), -1);
    EXPECT_EQ(kitbin->GetLibraryEntryIndex("Brick 4in", glass, 0), -1); // library 0 has no glass
    EXPECT_EQ(kitbin->GetLibraryEntryIndex("Brick 100mm", material, 1), 4);
    // Library 2 does not exist. An index out of range is answered like a missing name, with -1
    // here and 0 from UNameInLibrary below.
    EXPECT_EQ(kitbin->GetLibraryEntryIndex("Brick 4in", material, 2), -1);
    EXPECT_EQ(kitbin->UNameInLibrary("Brick 4in", material, 7), 0);

    // An explicit "(uncategorized)" is a new named category.
    ASSERT_EQ(kitbin->SaveToLibrary(1, glass, 1, 0, "X", "(uncategorized)", "", ""), 1);
    EXPECT_EQ(library(1).m_entries.GetAt(4)->m_category, 3);
    ASSERT_EQ(kitbin->SaveToLibrary(1, glass, 2, 0, "Y", "Double", "", ""), 1);
    // "Double" already exists as element 2 and is reused, not added again.
    EXPECT_EQ(library(1).m_entries.GetAt(5)->m_category, 2);
    EXPECT_EQ(kitbin->LibCategoryHasEntries(glass, 3), 1);
    EXPECT_EQ(kitbin->LibCategoryHasEntries(glass, 4), 0);

    // An invalid library index adds nothing (and creates no category).
    EXPECT_EQ(kitbin->SaveToLibrary(2, commandIndex("LAYERS"), 1, 0, "Z", "New", "", ""), 0);
    EXPECT_EQ(kitbin->SaveToLibrary(-1, commandIndex("LAYERS"), 1, 0, "Z", "New", "", ""), 0);
    // The two categories are those the fixtures gave LAYERS; "New" must not be among them, so the
    // library index is checked before the category is created.
    EXPECT_EQ(kitbin->GetNumLibCategories(commandIndex("LAYERS")), 2);
}

TEST_F(LibraryManagerFixture, LibraryLookups)
{
    ASSERT_EQ(kitbin->InitLibraryData(0, 0, nullptr), 1);
    // Joining an empty name leaves a separator at the end, so that a file name can be appended
    // directly.
    const std::string folder = (libs() / "").string();
    CZAZUvirary* found = nullptr;
    // The folder is taken off the path and the remaining file name is compared without regard to
    // case.
    EXPECT_EQ(kitbin->GetLibraryByFilename(found, (folder + "lib2.dat").c_str(), folder.c_str()), 1);
    EXPECT_EQ(found, &library(1));
    EXPECT_EQ(kitbin->GetLibraryByFilename(found, (folder + "LIB2.DAT").c_str(), nullptr), 1); // INI folder
    EXPECT_EQ(kitbin->GetLibraryByFilename(found, "LIB2.DAT", ""), -1);
    // A failed lookup resets the pointer, so the library found just before does not linger in the
    // caller's variable.
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(kitbin->GetLibraryByFilename(found, (folder + "LIB9.DAT").c_str(), folder.c_str()), -1);

    // Command 0 asks for the library whatever it holds. With a command given, as below, the
    // library is returned only if that command is among its own.
    EXPECT_EQ(kitbin->GetLibrary(found, 1, 0), 1);
    EXPECT_EQ(found, &library(1));
    EXPECT_EQ(kitbin->GetLibrary(found, 0, commandIndex("GLASS-TYPE")), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(kitbin->GetLibrary(found, 1, commandIndex("GLASS-TYPE")), 1);
    EXPECT_EQ(kitbin->GetLibrary(found, 2, 0), 0);
    EXPECT_EQ(kitbin->GetLibrary(found, -1, 0), 0);
}

TEST_F(LibraryManagerFixture, SavingWithRefreshKeepsANewEntryForTheNextStart)
{
    ASSERT_EQ(kitbin->InitLibraryData(0, 0, nullptr), 1);
    // What the library writer does: append the entry, then record it here.
    const fs::path file = libs() / "LIB1.DAT";
    writeFile(file, readFile(file) + header("Added", "MATERIAL", "Materials") + "   THICKNESS = 1\n   ..\n");
    // The new time and size would make the cached copy of LIB1 stale at the next start.
    setTime(file, kFixtureTime + 5);
    ASSERT_EQ(kitbin->SaveToLibrary(0, commandIndex("MATERIAL"), 32, symbolType("MATERIAL"),
                  "Added                           ", "Materials", "", ""),
        1);
    // The 1 asks for a refresh: the library's record takes the file's present time and size before
    // the cache is written. Without it the next start would read LIB1 again.
    ASSERT_EQ(kitbin->SaveLibraryBinFile(1, nullptr), 1);
    EXPECT_EQ(library(0).m_fileTime, kFixtureTime + 5);

    auto restarted = manager();
    ASSERT_EQ(restarted.InitLibraryData(0, 0, nullptr), 1);
    // From the cache: the padded name as saved (a re-read would trim it).
    EXPECT_EQ(restarted.Libraries().GetAt(0)->m_entries.GetAt(4)->m_name, "Added                           ");
}

TEST_F(LibraryManagerTest, TheDefaultLibrariesLoadCleanly)
{
    const std::string engine = std::string(TALVANE_ENGINE_DIR) + "/";
    // The libraries are read where they are installed, while the cache goes to the scratch folder
    // beside the settings file.
    writeFile(dir.path() / "Kitbin32.INI",
        "[paths]\nzef2Path=" + engine +
            "\n[files]\nbdlkeyfile=BDLKEY.BIN\nzazuvibinfile=ZAZUVI.BIN\n"
            "[libraries]\nLib1=ZAZUVI.DAT\nLib2=ZAZUVIm.DAT\n");
    auto kitbin = manager();
    MessageRecorder messages;
    ASSERT_EQ(kitbin.InitLibraryData(0, 1, nullptr), 1);
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(kitbin.GetNumberOfLibraries(), 2);
    for (int i = 0; i < 2; ++i) {
        const CZAZUvirary& library = *kitbin.Libraries().GetAt(i);
        EXPECT_EQ(library.m_english, i == 0 ? 1 : 0);
        EXPECT_EQ(library.m_libraryName.empty(), false);
        // Every header of the file became an entry with a known command.
        const std::string text = readFile(engine + library.m_fileName);
        int headers = 0;
        // The line end in front of the marker counts only headers at the start of a line, and the
        // search resumes one character further on. A header on the very first line of a file would
        // not be counted.
        for (std::size_t at = text.find("\n$LIBRARY-ENTRY "); at != std::string::npos;
             at = text.find("\n$LIBRARY-ENTRY ", at + 1))
            ++headers;
        EXPECT_EQ(library.m_entries.GetSize(), headers);
        for (const auto& entry : library.m_entries) {
            char name[kRDKEYNameBufferSize] = {};
            EXPECT_GT(entry->m_command, 0) << entry->m_name;
            // Entries store command numbers counted from 1, while this function counts from 0,
            // hence the subtraction; the check above makes sure the result is not negative.
            EXPECT_EQ(RDKEYGetCommandName(entry->m_command - 1, name, 0), 1) << entry->m_name;
            EXPECT_TRUE(library.m_commands.Find(entry->m_command));
            EXPECT_EQ(kitbin.GetLibraryEntryIndex(entry->m_name.c_str(), entry->m_command, i) > 0, true);
        }
    }
    // The two default libraries must stay in step: an entry added to one needs its counterpart in
    // the other.
    EXPECT_EQ(kitbin.Libraries().GetAt(0)->m_entries.GetSize(), kitbin.Libraries().GetAt(1)->m_entries.GetSize());
}

// The shipped library read from its text gives the entries pinned here, and a
// later start from the cache gives the same entries, field for field.
TEST_F(LibraryManagerTest, TheShippedLibraryReadsTheSameFromTextAndFromTheCache)
{
    writeFile(dir.path() / "Kitbin32.INI",
        "[paths]\nzef2Path=" + std::string(TALVANE_ENGINE_DIR) +
            "/\n[files]\nbdlkeyfile=BDLKEY.BIN\nzazuvibinfile=ZAZUVI.BIN\n[libraries]\nLib1=ZAZUVI.DAT\n");
    auto fromText = manager();
    // Forced, so the entries come from the text. This load also writes the cache from which the
    // second manager starts.
    ASSERT_EQ(fromText.InitLibraryData(1, 0, nullptr), 1);
    auto fromCache = manager();
    ASSERT_EQ(fromCache.InitLibraryData(0, 0, nullptr), 1);

    const CZAZUviEntryArray& entries = fromText.Libraries().GetAt(0)->m_entries;
    // When the shipped library changes, this count and the entries pinned below have to be updated
    // with it.
    ASSERT_EQ(entries.GetSize(), 183);
    struct Pinned
    {
        int index;
        const char* name;
        const char* command;
        const char* category;
        int line;
        const char* description1;
    };
    // The first and the last entry are pinned with their line numbers, so a header lost, added or
    // moved between them also shows.
    const Pinned pinned[] = {
        {0, "Brick Common 4in", "MATERIAL", "Materials", 23, "Common brick, 4 in"},
        {182, "Flat Gas Rate", "UTILITY-RATE", "Utility", 2102,
            "Flat natural gas rate: USD 1.00 per therm, USD 8 per month"},
    };
    for (const Pinned& p : pinned) {
        const CZAZUviEntry& entry = *entries.GetAt(p.index);
        SCOPED_TRACE(p.name);
        char command[kRDKEYNameBufferSize] = {};
        ASSERT_EQ(RDKEYGetCommandName(entry.m_command - 1, command, 1), 1);
        EXPECT_EQ(entry.m_name, p.name);
        EXPECT_STREQ(command, p.command);
        CBDLComLibCatArray* categories = nullptr;
        ASSERT_EQ(fromText.GetLibCategoryArray(categories, entry.m_command), 1);
        EXPECT_EQ(categories->GetAt(entry.m_category)->m_name, p.category);
        EXPECT_EQ(entry.m_lineNumber, p.line);
        EXPECT_EQ(entry.m_description1, p.description1);
        EXPECT_EQ(entry.m_description2, "");
    }

    // Stores a manager's state in the order of the cache, categories and then libraries. The casts
    // are needed because Serialize is not const; a storing archive only reads the objects.
    auto bytesOf = [](const LibraryManager& m) {
        CQVArchive ar;
        const_cast<CZAZUviCatArray&>(m.Categories()).Serialize(ar);
        const_cast<CZAZUviraryArray&>(m.Libraries()).Serialize(ar);
        return ar.GetBuffer();
    };
    EXPECT_EQ(bytesOf(fromCache), bytesOf(fromText));
}

} // namespace

namespace {

// The user library the program ships joins the default one: the settings
// file lists it, it reads as an empty library, and adding it reads only it
// (the default library comes from the cache: its text, spoilt here without a
// change of time or size, is never read again).
TEST_F(LibraryManagerTest, TheShippedUserLibraryJoinsWithoutReadingTheDefaultOneAgain)
{
    // The shipped settings are only searched for the two library lines. The loads below use
    // scratch settings and copies, so the installed files are not changed.
    const std::string shipped = readFile(KITBIN_SHIPPED_SETTINGS);
    EXPECT_NE(shipped.find("Lib1=ZAZUVI.DAT"), std::string::npos) << shipped;
    EXPECT_NE(shipped.find("Lib2=Tlv_Lib.dat"), std::string::npos) << shipped;
    ASSERT_TRUE(fs::is_regular_file(fs::path(TALVANE_ENGINE_DIR) / "Tlv_Lib.dat"));

    MessageRecorder messages;
    writeSettings({"ZAZUVI.DAT"});
    fs::copy_file(fs::path(TALVANE_ENGINE_DIR) / "ZAZUVI.DAT", libs() / "ZAZUVI.DAT");
    // A fixed time is needed because the file is overwritten later and must get exactly this time
    // back.
    setTime(libs() / "ZAZUVI.DAT", kFixtureTime);
    int defaultEntries = 0;
    {
        // This manager exists only to write the cache and is gone before the text is spoilt, so
        // the second one can get the entries from nowhere but the cache.
        LibraryManager first = manager();
        ASSERT_EQ(first.InitLibraryData(0, 1, nullptr), 1);
        ASSERT_EQ(first.GetNumberOfLibraries(), 1);
        defaultEntries = first.Libraries().GetAt(0)->m_entries.GetSize();
        ASSERT_GT(defaultEntries, 0);
    }
    const auto size = fs::file_size(libs() / "ZAZUVI.DAT");
    // The same number of characters keeps the size. The text has no name line and no header, so
    // reading it again would make the load fail instead of giving slightly different entries.
    writeFile(libs() / "ZAZUVI.DAT", std::string(size, '#'));
    setTime(libs() / "ZAZUVI.DAT", kFixtureTime);

    writeSettings({"ZAZUVI.DAT", "Tlv_Lib.dat"});
    // This file is not in the cache yet, so it is read whatever its time is, and its time needs no
    // pinning.
    fs::copy_file(fs::path(TALVANE_ENGINE_DIR) / "Tlv_Lib.dat", libs() / "Tlv_Lib.dat");
    LibraryManager second = manager();
    ASSERT_EQ(second.InitLibraryData(0, 1, nullptr), 1);
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(second.GetNumberOfLibraries(), 2);
    EXPECT_EQ(second.Libraries().GetAt(0)->m_entries.GetSize(), defaultEntries);
    const CZAZUvirary& user = *second.Libraries().GetAt(1);
    EXPECT_EQ(user.m_fileName, "Tlv_Lib.dat");
    EXPECT_EQ(user.m_libraryName, "User Library");
    EXPECT_EQ(user.m_english, 1);
    // A library with a name and units but no entries is valid: it loads without a message and
    // counts as a library.
    EXPECT_EQ(user.m_entries.GetSize(), 0);
}

} // namespace
