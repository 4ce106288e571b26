// Helpers shared by Tallex's tests: a scratch folder and a fresh context
// whose messages are collected instead of shown.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "TallexContext.h"

namespace tallex::test {

class ScratchDir {
public:
    ScratchDir()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("tallex-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as Tallex takes it: ending in a separator.
    std::string folder() const { return path_.string() + "/"; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

struct TestContext : TallexContext {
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

}  // namespace tallex::test
