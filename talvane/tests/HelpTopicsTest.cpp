// The topic map of the help pages: the shipped map and pages, and bad maps.
#include "talvane/services/HelpTopics.h"
#include "common/QVTextFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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
    for (const auto& [topic, page] : map.Topics()) {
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
