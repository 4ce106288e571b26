/*
 * Tests how definition files are loaded: when a read takes its data from a binary cache and when
 * it parses the text again. A fixture puts a counting parser in the table of definition kinds and
 * writes small files to a temporary folder, so a test can read, alter a file, read again and judge
 * by the parse count, the first window's caption and the cache bytes. Message boxes and log lines
 * are captured in vectors instead of being shown. The kind table, the log handler and the parse
 * counter outlive a single test, so they are set at the start and the first two are put back at
 * the end. The last test does without the fixture and goes through the public dialog reader.
 */
#include "formbook/Definitions.h"
#include "formbook/Formbook.h"

#include "RecordTree.h"
#include "common/FileFunctions.h"
#include "common/MessageBox.h"
#include "common/QVArchive.h"
#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A dialog reader for the tests: it counts its calls and builds the record
// tree, with the text's first line as the first window's caption; a text
// starting with "FAIL" fails.
int g_parses = 0;
bool ParseTestDialogs(CScrnKeyData& root, const std::string& textPath, int)
{
    // Counted before the file is opened, so a parse that fails still shows in the count.
    ++g_parses;
    std::ifstream in(talvane::common::NativeFilePath(textPath));
    std::string first;
    std::getline(in, first);
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // test. It returns before root is touched.
    if (first.rfind("FAIL", 0) == 0)
        return false;
    root = formbooktest::MakeRecordTree();
    // Relies on the sample tree having at least one window. The caption is what ties a loaded tree
    // to the text it came from.
    root.dlgWins.ElementAt(0).caption = first;
    return true;
}

class FormbookLoading : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Both kinds get the same parser, so g_parses is their joint total. The replaced entries
        // are kept because the table is shared with tests outside this fixture.
        for (int kind : {kDialogDefinitions, kAirSystemDiagramDefinitions})
            saved[kind] = SetDefinitionKindEntry(
                kind, MakeDefinitionKindEntry<CScrnKeyData, ParseTestDialogs>("Error Reading Test Definitions"));
        g_parses = 0;
        key = dir.write("engine/BDLKey.bin", "keyword table");
        text = dir.write("Screens/Dialogs.txt", "first\n");
        // Only the path is set here; with no cache file yet, the first read of a test has to
        // parse.
        cache = dir.file("Screens/Dialogs.bin");
    }
    void TearDown() override
    {
        for (int kind : {kDialogDefinitions, kAirSystemDiagramDefinitions})
            SetDefinitionKindEntry(kind, saved[kind]);
    }

    // An empty textPath stands for the fixture's text. The cache path stays the same whichever
    // text is passed, so a second text competes for the first one's cache.
    int Read(int forceText = 0, const std::string& textPath = {}, int kind = kDialogDefinitions)
    {
        return ReadDefinitions(nullptr, key, textPath.empty() ? text : textPath, cache, forceText, kind, 0);
    }
    static std::string Caption()
    {
        const CScrnKeyData* root = GetDefinitionRoot<CScrnKeyData>(kDialogDefinitions);
        // The placeholder covers both a kind with nothing loaded and a tree without windows, so a
        // comparison fails instead of reading a missing element.
        return root && root->dlgWins.GetSize() ? root->dlgWins.GetAt(0).caption : "<none>";
    }
    static void SetTime(const std::string& path, int secondsLater)
    {
        // Shifts the stored time relative to its present value, so tests need not wait for the
        // file system clock to advance.
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(secondsLater));
    }
    static std::vector<char> Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    talvane::testing::TempDir dir{"formbook"};
    std::string key, text, cache;
    DefinitionKindEntry saved[kDefinitionKindCount];
    std::vector<MessageBoxRequest> boxes;
    // Declared after boxes because the lambda writes to it: members are destroyed in reverse
    // order, so the handler goes first. The same holds for log and logScope below.
    talvane::common::ScopedMessageBoxHandler handler{[this](const MessageBoxRequest& box) {
        boxes.push_back(box);
        return reply::kOk;
    }};
    std::vector<std::string> log;
    struct LogScope
    {
        // Installs the capturing handler and keeps the one it replaced, which the destructor puts
        // back. The lambda holds a reference, so the vector must outlive this object.
        explicit LogScope(std::vector<std::string>& log)
            : previous(SetFormbookLogHandler([&log](const std::string& line) { log.push_back(line); }))
        {
        }
        ~LogScope() { SetFormbookLogHandler(previous); }
        FormbookLogHandler previous;
    } logScope{log};
};

TEST_F(FormbookLoading, CacheValidityTable)
{
    struct Row
    {
        const char* what;
        // Changes the files after the first read; returns the text path of
        // the second read (empty: the same).
        std::function<std::string(FormbookLoading&)> change;
        int forceText;
        bool parsed;
        const char* caption; // of the first window after the second read
    };
    // Each row changes one thing after a good first read. Rows expecting no parse show that letter
    // case and slash direction in the text's name do not make a cache stale.
    const Row rows[] = {
        {"unchanged files", [](FormbookLoading&) { return std::string(); }, 0, false, "first"},
        {"text edited, same size, new time",
            [](FormbookLoading& t) {
                // "first\n" and "fresh\n" are both 6 bytes, so the size cannot reveal the edit and
                // the new time has to.
                t.dir.write("Screens/Dialogs.txt", "fresh\n");
                SetTime(t.text, 5);
                return std::string();
            },
            0, true, "fresh"},
        {"another file of identical size and time",
            [](FormbookLoading& t) {
                const std::string other = t.dir.write("Screens/Others.txt", "other\n");
                // Size (6 bytes) and time now equal those of the first text, which leaves the name
                // as the only difference.
                fs::last_write_time(other, fs::last_write_time(t.text));
                return other;
            },
            0, true, "other"},
        {"the name in other letter case", [](FormbookLoading& t) { return t.dir.file("Screens/DIALOGS.TXT"); }, 0,
            false, "first"},
        {"the name in other letter case, backslashes",
            [](FormbookLoading& t) { return t.dir.folder() + "Screens\\dialogs.txt"; }, 0, false, "first"},
        {"a changed keyword table",
            [](FormbookLoading& t) {
                // The table grows from 13 to 18 bytes. The text is unchanged, so the caption stays
                // "first" and only the parse count shows the reread.
                t.dir.write("engine/BDLKey.bin", "keyword table, new");
                return std::string();
            },
            0, true, "first"},
        {"another structure version",
            [](FormbookLoading& t) {
                // Opening for both input and output keeps the existing contents; the put then
                // replaces just the first byte of the cache.
                std::fstream f(t.cache, std::ios::in | std::ios::out | std::ios::binary);
                f.put(static_cast<char>(kCacheStructureVersion + 1));
                return std::string();
            },
            0, true, "first"},
        {"force-text with a current cache", [](FormbookLoading&) { return std::string(); }, 1, true, "first"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Rows share one folder, so the cache is removed and both inputs are rewritten to undo the
        // previous row's change.
        fs::remove(cache);
        dir.write("Screens/Dialogs.txt", "first\n");
        dir.write("engine/BDLKey.bin", "keyword table");
        g_parses = 0;
        ASSERT_EQ(Read(), 1);
        ASSERT_EQ(g_parses, 1);
        ASSERT_TRUE(fs::exists(cache));
        const std::string second = row.change(*this);
        // Taken after the change, so the comparison below sees only what the second read does to
        // the cache.
        const auto before = Bytes(cache);
        EXPECT_EQ(Read(row.forceText, second), 1);
        EXPECT_EQ(g_parses, row.parsed ? 2 : 1);
        if (row.parsed) {
            // Rewritten: current for the files the second read used.
            EXPECT_EQ(IsCacheCurrent(key, second.empty() ? text : second, cache, kCacheStructureVersion), 1);
        } else {
            EXPECT_EQ(Bytes(cache), before);
        }
        EXPECT_EQ(Caption(), row.caption);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FormbookLoading, ChangedKeywordTableRereadsEveryKind)
{
    const std::string diagrams = dir.write("Screens/Diagrams.txt", "diagrams\n");
    const std::string diagramCache = dir.file("Screens/Diagrams.bin");
    // Both kinds share the keyword table but have their own text and cache. Expected parses are 2
    // after the first pair, still 2 after the second, and 4 once the table changes: refreshing one
    // kind must not make the other's cache pass as current.
    auto readBoth = [&] {
        EXPECT_EQ(Read(), 1);
        EXPECT_EQ(ReadDefinitions(nullptr, key, diagrams, diagramCache, 0, kAirSystemDiagramDefinitions, 0), 1);
    };
    readBoth();
    readBoth();
    EXPECT_EQ(g_parses, 2); // the second pair came from the caches
    dir.write("engine/BDLKey.bin", "a new keyword table");
    readBoth();
    EXPECT_EQ(g_parses, 4);
}

TEST_F(FormbookLoading, MissingFilesGiveOneMessageListingEach)
{
    // A good read first, so there are definitions and file names that the failing read could
    // wrongly replace.
    ASSERT_EQ(Read(), 1);
    const std::string missingKey = dir.file("engine/Nothing.bin");
    const std::string missingText = dir.file("Screens/Nothing.txt");
    EXPECT_EQ(ReadDefinitions(nullptr, missingKey, missingText, cache, 0, kDialogDefinitions, 0), 0);
    ASSERT_EQ(boxes.size(), 1u);
    // The keyword table is listed before the text, each on its own indented line, in a single box.
    EXPECT_EQ(boxes[0].text, "The following required file(s) not found:\n   " + missingKey + "\n   " + missingText);
    EXPECT_EQ(boxes[0].caption, "Error Reading Test Definitions");
    EXPECT_EQ(boxes[0].flags & mbox::kIconMask, mbox::kIconError);
    // The definitions in force and the remembered files stay.
    EXPECT_EQ(Caption(), "first");
    std::string rememberedText, rememberedKey;
    ASSERT_EQ(GetDefinitionFiles(kDialogDefinitions, rememberedText, rememberedKey), 1);
    EXPECT_EQ(rememberedText, text);

    boxes.clear();
    // With the keyword table present, only the text may be listed.
    EXPECT_EQ(ReadDefinitions(nullptr, key, missingText, cache, 0, kDialogDefinitions, 0), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The following required file(s) not found:\n   " + missingText);
}

TEST_F(FormbookLoading, DamagedCacheBodyIsDiscardedAndRebuilt)
{
    ASSERT_EQ(Read(), 1);
    const auto whole = Bytes(cache);
    struct Damage
    {
        const char* what;
        std::function<void(std::vector<char>&)> apply;
    };
    const Damage damages[] = {
        {"truncated body", [](std::vector<char>& b) { b.resize(b.size() - 7); }},
        {"trailing bytes", [](std::vector<char>& b) { b.push_back('x'); }},
        {"count past the end",
            [](std::vector<char>& b) {
                // The first main-spreadsheet list's count follows the header
                // and the count of lists.
                const std::size_t header =
                    4 + 1 + std::string("Dialogs.txt").size() + 16 + 1 + std::string("BDLKey.bin").size() + 16;
                // The header is 4 + 1 + 11 + 16 + 1 + 10 + 16 = 59 bytes, so the count of lists
                // starts at offset 59 and the first list's own count at 63. This check catches a
                // layout change before the wrong bytes are overwritten.
                ASSERT_EQ(b[header], 120);
                // Writes FF FF FF 7F, which is 2147483647 in little-endian order, far more entries
                // than the file could hold.
                for (int i = 0; i < 4; ++i)
                    b[header + 4 + i] = static_cast<char>(i == 3 ? 0x7F : 0xFF);
            }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Starts from the intact bytes each time, so damages do not add up.
        std::vector<char> bytes = whole;
        damage.apply(bytes);
        // Same size and time of the text: the header says current.
        {
            // The inner block closes the stream, so the bytes are on disk before the cache is
            // checked and read.
            std::ofstream out(cache, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        // The currency check passes despite the damage, so it is loading the body that must detect
        // it.
        ASSERT_EQ(IsCacheCurrent(key, text, cache, kCacheStructureVersion), 1);
        g_parses = 0;
        log.clear();
        EXPECT_EQ(Read(), 1);
        EXPECT_EQ(g_parses, 1);
        // The rebuilt cache must match the original byte for byte, so writing the same tree twice
        // has to give identical output.
        EXPECT_EQ(Bytes(cache), whole);
        EXPECT_EQ(log.size(), 1u);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FormbookLoading, UnwritableCacheIsLoggedAndTheReadSucceeds)
{
    // The parent folder does not exist, so the cache file cannot be created.
    cache = dir.file("no such folder/Dialogs.bin");
    EXPECT_EQ(Read(), 1);
    EXPECT_EQ(Caption(), "first");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("Dialogs.bin"), std::string::npos);
    EXPECT_TRUE(boxes.empty());
    // A folder in the cache's place: it cannot be read either.
    cache = dir.file("Screens");
    EXPECT_EQ(Read(), 1);
    // Neither read could leave a usable cache, so both had to parse.
    EXPECT_EQ(g_parses, 2);
}

TEST_F(FormbookLoading, FailedParseKeepsTheDefinitionsInForce)
{
    ASSERT_EQ(Read(), 1);
    const CScrnKeyData* before = GetDefinitionRoot<CScrnKeyData>(kDialogDefinitions);
    const auto cacheBefore = Bytes(cache);
    // The new text is 10 bytes instead of 6, so the cache is stale by size alone and the parser is
    // sure to run.
    dir.write("Screens/Dialogs.txt", "FAIL here\n");
    EXPECT_EQ(Read(), 0);
    // Compares addresses: the root must be the same object, not an equal copy.
    EXPECT_EQ(GetDefinitionRoot<CScrnKeyData>(kDialogDefinitions), before);
    EXPECT_EQ(Caption(), "first");
    EXPECT_EQ(Bytes(cache), cacheBefore);
}

// A plain TEST, so the fixture's parser is not installed and the kind's regular entry handles the
// text.
TEST(FormbookKinds, FailedReadFailsNamingTheFile)
{
    talvane::testing::TempDir dir{"formbook"};
    const std::string key = dir.write("BDLKey.bin", "k");
    const std::string text = dir.write("BDLDialogs.txt", "SPREADHEADER NONE, 0\n");
    std::vector<MessageBoxRequest> boxes;
    talvane::common::ScopedMessageBoxHandler handler{[&](const MessageBoxRequest& box) {
        boxes.push_back(box);
        return reply::kOk;
    }};
    EXPECT_EQ(Formbook_ReadDialogDefinitions(nullptr, key.c_str(), text.c_str(), dir.file("d.bin").c_str(), 0, 1), 0);
    ASSERT_EQ(boxes.size(), 1u);
    // The first letter is left out so that the match does not depend on its case.
    EXPECT_NE(boxes[0].text.find("nexpected end of file"), std::string::npos);
    EXPECT_NE(boxes[0].text.find(text), std::string::npos);
    // A failed read must not leave a cache that a later read could take as current.
    EXPECT_FALSE(fs::exists(dir.file("d.bin")));
}

} // namespace
