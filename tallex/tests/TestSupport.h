// Helpers shared by Tallex's tests: a scratch folder and a fresh context
// whose messages are collected instead of shown.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TallexContext.h"
#include "common/testing/TempDir.h"

namespace tallex::test {

class ScratchDir : public talvane::testing::TempDir
{
public:
    ScratchDir() : TempDir("tallex-test") { }
};

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    talvane::testing::writeFile(path, text);
}

struct TestContext : TallexContext
{
    TestContext()
    {
        retry = RetryPolicy{1, {}};
        messages = [this](const std::string& text, const std::string& caption, unsigned) {
            shown.push_back(caption + ": " + text);
        };
    }
    std::vector<std::string> shown;
};

// One catalogue line of 15 integers.
inline std::string entry(std::initializer_list<int> fields)
{
    std::string line;
    for (int f : fields)
        line += std::to_string(f) + ",";
    line.back() = '\n';
    return line;
}

} // namespace tallex::test
