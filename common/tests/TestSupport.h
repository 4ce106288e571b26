// Small helpers shared by the common library's tests.
#pragma once

#include "common/MessageBox.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace talvane::common::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "talvane-common-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

    std::string write(const std::string& name, const std::string& contents) const
    {
        const auto path = m_path / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }

private:
    std::filesystem::path m_path;
};

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Records every message box and answers it with the box's default button.
class MessageBoxRecorder {
public:
    MessageBoxRecorder()
        : m_scope([this](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return DefaultMessageBoxAnswer(request.flags);
        })
    {
    }
    std::vector<MessageBoxRequest> boxes;

private:
    ScopedMessageBoxHandler m_scope;
};

} // namespace talvane::common::testing
