// The routine map of the processor's README stays true: every routine it
// lists is listed once, and the file it names holds the routine.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

namespace parsek {
namespace {

namespace fs = std::filesystem;

TEST(RoutineMap, EveryRoutineIsListedOnceBesideTheFileThatHoldsIt)
{
    const fs::path root = fs::path(PARSEK_TEST_DATA).parent_path().parent_path();
    std::istringstream readme(test::readFile(root / "README.md"));
    const std::regex row(R"(^\| `([A-Z0-9_]+)` \| `([^`]+)` \|)");
    std::map<std::string, int> listed;
    std::string line;
    while (std::getline(readme, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, row))
            continue;
        const std::string routine = m[1], file = m[2];
        EXPECT_EQ(++listed[routine], 1) << routine << " is listed more than once";
        const fs::path path = root / file;
        ASSERT_TRUE(fs::exists(path)) << routine << ": no file " << file;
        EXPECT_TRUE(std::regex_search(test::readFile(path), std::regex("\\b" + routine + "\\b")))
            << file << " does not hold " << routine;
    }
    EXPECT_GT(listed.size(), 200u); // the table was found and read
}

} // namespace
} // namespace parsek
