// The four definition reads as the program makes them at start-up, on the
// installed definition files: the texts are parsed once and cached, a second
// start reads only the caches, and a definition file broken by hand costs one
// message naming its file and line while the other three kinds still load.
#include "formbook/Definitions.h"
#include "formbook/Formbook.h"

#include "common/MessageBox.h"
#include "common/testing/TempDir.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using talvane::testing::TempDir;

const std::string kKeyFile = TALVANE_BDLKEY_FILE;
const std::string kScreens = std::string(TALVANE_PROGRAM_DIR) + "/Screens/";

// The start-up order: picture IDs, defaults, dialogs, air-system diagrams.
struct Kind
{
    int kind;
    const char* text;
    const char* cache;
};
constexpr std::array<Kind, 4> kStartupOrder{{
    {kPictureIDDefinitions, "PictureIDs.txt", "PictureIDs.bin"},
    {kBDLDefaultDefinitions, "BDLDefaults.txt", "BDLDefaults.bin"},
    {kDialogDefinitions, "BDLDialogs.txt", "BDLDialogs.bin"},
    {kAirSystemDiagramDefinitions, "BDLAirSystemDiagrams.txt", "BDLAirSystemDiagrams.bin"},
}};

// Counts the text parses of every kind while it lives.
class CountedParses
{
public:
    CountedParses()
    {
        for (const Kind& k : kStartupOrder) {
            s_counts[k.kind] = 0;
            s_real[k.kind] = SetDefinitionKindEntry(k.kind, {});
            DefinitionKindEntry counted = s_real[k.kind];
            counted.parseText = parserFor(k.kind);
            SetDefinitionKindEntry(k.kind, counted);
        }
    }
    ~CountedParses()
    {
        for (const Kind& k : kStartupOrder)
            SetDefinitionKindEntry(k.kind, s_real[k.kind]);
    }
    int Count(int kind) const { return s_counts[kind]; }

private:
    using Parser = bool (*)(DefinitionRoot&, const std::string&, int);
    template <int K> static bool counted(DefinitionRoot& root, const std::string& path, int uniqueIds)
    {
        ++s_counts[K];
        return s_real[K].parseText(root, path, uniqueIds);
    }
    static Parser parserFor(int kind)
    {
        constexpr std::array<Parser, 4> parsers{counted<0>, counted<1>, counted<2>, counted<3>};
        return parsers[kind];
    }
    static inline std::array<int, 4> s_counts{};
    static inline std::array<DefinitionKindEntry, 4> s_real{};
};

int Read(int kind, const std::string& text, const std::string& cache)
{
    const char* key = kKeyFile.c_str();
    switch (kind) {
    case kDialogDefinitions:
        return Formbook_ReadDialogDefinitions(nullptr, key, text.c_str(), cache.c_str(), 0, 0);
    case kAirSystemDiagramDefinitions:
        return Formbook_ReadAirSystemDiagramDefinitions(nullptr, key, text.c_str(), cache.c_str(), 0);
    case kPictureIDDefinitions:
        return Formbook_ReadPictureIDDefinitions(nullptr, key, text.c_str(), cache.c_str(), 0);
    default:
        return Formbook_ReadDefaultsFile(nullptr, key, text.c_str(), cache.c_str(), 0);
    }
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class StartupReads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(RDKEY_LoadKeywordFile(kKeyFile.c_str()), 1) << RDKEY_GetLastError();
        ASSERT_NE(BDX_InitCorvane(TALVANE_CORVANE_FILE, 0, 0, 0), 0);
        // The installed texts copied aside, so that the caches written here
        // never race another test reading the program folder.
        for (const Kind& k : kStartupOrder)
            fs::copy_file(kScreens + k.text, dir.file(k.text));
    }

    int ReadKind(const Kind& k) { return Read(k.kind, dir.file(k.text), dir.file(k.cache)); }

    TempDir dir{"startupreads"};
    std::vector<MessageBoxRequest> shown;
    talvane::common::ScopedMessageBoxHandler handler{[this](const MessageBoxRequest& box) {
        shown.push_back(box);
        return reply::kOk;
    }};
};

TEST_F(StartupReads, TextsAreParsedOnceThenEveryStartReadsTheCaches)
{
    CountedParses parses;
    for (const Kind& k : kStartupOrder) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(ReadKind(k), 1);
        EXPECT_EQ(parses.Count(k.kind), 1);
        EXPECT_TRUE(fs::exists(dir.file(k.cache)));
    }
    for (const Kind& k : kStartupOrder) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(ReadKind(k), 1);
        EXPECT_EQ(parses.Count(k.kind), 1) << "a current cache is read, the text is not parsed";
        EXPECT_NE(GetDefinitionRootBase(k.kind), nullptr);
    }
    EXPECT_TRUE(shown.empty()) << shown.front().text;
}

TEST_F(StartupReads, ABrokenDialogFileCostsOneMessageAndTheOtherKindsStillLoad)
{
    for (const Kind& k : kStartupOrder)
        ASSERT_EQ(ReadKind(k), 1) << k.text;

    // A keyword that does not exist, written by hand into the dialog file.
    const std::string dialogs = dir.file("BDLDialogs.txt");
    std::string text = ReadAll(dialogs);
    const std::string good = "ZONE-TYPE,";
    const auto at = text.find(good);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, good.size(), "ZONE-TYPO,");
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
    std::ofstream(dialogs, std::ios::binary | std::ios::trunc) << text;
    // Saved by a person a while after the first start (the cache compares
    // the text's time in whole seconds).
    fs::last_write_time(dialogs, fs::last_write_time(dialogs) + std::chrono::seconds(5));

    CountedParses parses;
    for (const Kind& k : kStartupOrder)
        EXPECT_EQ(ReadKind(k), k.kind == kDialogDefinitions ? 0 : 1) << k.text;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("BDLDialogs.txt"), std::string::npos) << shown[0].text;
    EXPECT_NE(shown[0].text.find("Line Number: " + std::to_string(line)), std::string::npos) << shown[0].text;
    EXPECT_NE(shown[0].text.find("Column"), std::string::npos) << shown[0].text;
    // The other kinds came from their caches, and the dialog definitions of the
    // first read stay in force.
    EXPECT_EQ(parses.Count(kDialogDefinitions), 1);
    for (const Kind& k : kStartupOrder)
        if (k.kind != kDialogDefinitions) {
            EXPECT_EQ(parses.Count(k.kind), 0) << k.text;
        }
    EXPECT_NE(GetDefinitionRootBase(kDialogDefinitions), nullptr);
}

} // namespace
