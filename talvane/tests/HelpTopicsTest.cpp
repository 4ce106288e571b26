// The topic map of the help pages: the shipped map and pages, and bad maps.
#include "talvane/services/HelpTopics.h"
#include "common/QVTextFile.h"
#include "talvane/shell/FrameCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using talvane::shell::HelpTopicMap;
namespace fs = std::filesystem;

namespace {
const fs::path kHelpSource = fs::path(TALVANE_SOURCE_DIR) / "data" / "Help";

fs::path WriteMap(const std::string& name, const std::string& text)
{
    const fs::path path = fs::path(::testing::TempDir()) / name;
    std::ofstream(path) << text;
    return path;
}
} // namespace

TEST(HelpTopics, ShippedMapNamesExistingPagesForTheMainTopics)
{
    HelpTopicMap map;
    map.Load((kHelpSource / talvane::shell::kHelpTopicMapFile).string());
    // The start page, the main window, each module, both modes and About.
    const unsigned command = talvane::shell::kCommandHelpBase;
    const unsigned window = talvane::shell::kWindowHelpBase;
    for (unsigned topic : {0u, window + 128, command + 32783, command + 32788, command + 32772, command + 32775,
             command + 57664, window + 100})
        EXPECT_TRUE(map.Contains(topic)) << topic;
    std::vector<std::pair<unsigned, std::string>> records(map.Topics().begin(), map.Topics().end());
    for (const auto& [first, range] : map.Ranges())
        records.emplace_back(first, range.second);
    for (const auto& [topic, page] : records) {
        const std::string file = page.substr(0, page.find('#'));
        EXPECT_TRUE(fs::is_regular_file(kHelpSource / file)) << topic << " " << page;
        if (page.find('#') != std::string::npos) {
            std::ifstream in(kHelpSource / file);
            const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_NE(html.find("name=\"" + page.substr(page.find('#') + 1) + "\""), std::string::npos) << page;
        }
    }
    // A topic without a page opens the start page.
    EXPECT_EQ(map.Page(command + 1), "index.html");
    EXPECT_EQ(map.Page(command + 32784), "modules.html#shell");
}

// The numbers in fields FIRST and FIRST + 1 (counted from 0, split at
// commas) of every line of a definition file that starts with one of the
// words.
static std::set<unsigned> numbersOf(
    const fs::path& file, const std::vector<std::string>& words, std::size_t first, std::size_t second)
{
    std::set<unsigned> numbers;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string trimmed = line.substr(std::min(line.size(), line.find_first_not_of(" \t")));
        bool wanted = false;
        for (const std::string& word : words)
            wanted = wanted || trimmed.rfind(word, 0) == 0;
        if (!wanted)
            continue;
        std::vector<std::string> fields;
        std::string field;
        std::istringstream split(trimmed);
        while (std::getline(split, field, ','))
            fields.push_back(field);
        for (std::size_t i : {first, second})
            if (i < fields.size())
                if (const long n = std::strtol(fields[i].c_str(), nullptr, 10); n > 0)
                    numbers.insert(static_cast<unsigned>(n));
    }
    return numbers;
}

TEST(HelpTopics, EveryTopicTheProgramAsksForHasAPage)
{
    HelpTopicMap map;
    map.Load((kHelpSource / talvane::shell::kHelpTopicMapFile).string());
    std::map<unsigned, std::string> asked; // topic -> who asks
    // The start page and the start-up window's overview; F1 and the help
    // menu on every command of the frame.
    asked[0] = "contents";
    asked[2] = "overview";
    for (const talvane::shell::FrameCommand& c : talvane::shell::FrameCommandTable())
        asked[talvane::shell::kCommandHelpBase + unsigned(c.id)] = "command";
    // The component types (the tree, the diagrams).
    std::vector<std::string> letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters.emplace_back(1, c);
    for (unsigned n : numbersOf(fs::path(TALVANE_SOURCE_DIR) / "data/Screens/BDLComponentTypes.txt", letters, 2, 2))
        asked[n] = "component type";
    // Every field and screen of the program's property screens, hand-written
    // and written from the keyword tables, and the spreadsheet columns.
    const fs::path dialogs = fs::path(TALVANE_PROGRAM_DIR) / "Screens/BDLDialogs.txt";
    ASSERT_TRUE(fs::is_regular_file(dialogs));
    for (unsigned n : numbersOf(dialogs, {"EDIT", "COMBO", "CHECKBOX", "RADIOFIRST", "RADIONEXT", "PICTURE"}, 1, 2))
        asked[n] = "field";
    for (unsigned n : numbersOf(dialogs, {"MODTABDLG", "TABPAGE", "SUBTABPAGE"}, 1, 1))
        asked[n] = "screen";
    for (unsigned n : numbersOf(dialogs, {"\""}, 9, 10))
        asked[n] = "spreadsheet column";
    EXPECT_GT(asked.size(), 300u);
    for (const auto& [topic, who] : asked) {
        EXPECT_TRUE(map.Contains(topic)) << who << " " << topic;
        const std::string page = map.Page(topic);
        EXPECT_TRUE(fs::is_regular_file(kHelpSource / page.substr(0, page.find('#')))) << topic << " " << page;
    }
    // The narrowest range gives the page; a topic of its own wins over both.
    EXPECT_EQ(map.Page(talvane::shell::kCommandHelpBase + 57607), "menus.html#print");
    EXPECT_EQ(map.Page(talvane::shell::kCommandHelpBase + 32937), "menus.html");
    EXPECT_EQ(map.Page(talvane::shell::kCommandHelpBase + 32784), "modules.html#shell");
    EXPECT_EQ(map.Page(100331), "fields.html");
}

TEST(HelpTopics, BadMapsNameFileAndLine)
{
    struct Case
    {
        const char* name;
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"duplicate", "0, \"index.html\"\n5, \"a.html\"\n5, \"b.html\"\n-1\n", 3},
        {"unquoted page", "0, index.html\n-1\n", 1},
        {"number expected", "0, \"index.html\"\nmodules, \"m.html\"\n-1\n", 2},
        {"no end marker", "0, \"index.html\"\n7, \"a.html\"\n", 2},
        {"empty page", "0, \"\"\n-1\n", 1},
        {"range backwards", "0, \"index.html\"\n20, 10, \"a.html\"\n-1\n", 2},
        {"ranges crossing", "10, 20, \"a.html\"\n15, 30, \"b.html\"\n-1\n", 2},
    };
    for (const Case& c : cases) {
        const fs::path path = WriteMap("TopicMap.txt", c.text);
        HelpTopicMap map;
        try {
            map.Load(path.string());
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const CQVFileException& e) {
            EXPECT_EQ(e.GetFileName(), path.string()) << c.name;
            EXPECT_EQ(e.GetLine(), c.line) << c.name;
        }
        EXPECT_TRUE(map.Topics().empty()) << c.name;
    }
    HelpTopicMap missing;
    EXPECT_THROW(missing.Load((fs::path(::testing::TempDir()) / "NoSuchMap.txt").string()), CQVFileException);
}
