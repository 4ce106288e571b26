// A settings file of sections and key=value lines.
//
// Section and key names match without regard to case; values are kept as
// written (blanks around them trimmed, nothing unescaped or unquoted).
// Writing changes only the line concerned: comments, blank lines and lines
// the reader does not understand are kept, and the file is saved atomically.
// The first section of a name, and the first key of a name within it, count.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvane::common {

class IniFile
{
public:
    // Reads the file. A missing file gives an empty settings file and true;
    // false when it exists but cannot be read.
    bool Load(const std::filesystem::path& path);
    // Parses text as the contents of a file.
    void Parse(std::string_view text);
    // Writes the file atomically. Throws CQVIOException on failure (the old
    // file then stays whole).
    void Save(const std::filesystem::path& path) const;
    std::string ToText() const;

    std::optional<std::string> GetValue(std::string_view section, std::string_view key) const;
    // Sets the value, adding the key (and the section) when missing.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);
    // True when the key was there.
    bool DeleteKey(std::string_view section, std::string_view key);
    // Removes the section's header and every line up to the next section.
    bool DeleteSection(std::string_view section);

private:
    struct Line
    {
        std::string text; // as read or as last written
        std::string section; // header lines: the section's name
        std::string key; // key lines: the key as written
        std::string value; // key lines: the value
        enum Kind { other, header, entry } kind = other;
    };
    // [begin, end) line indexes of the first section of that name; begin is
    // the header. Both npos when there is none.
    std::pair<std::size_t, std::size_t> findSection(std::string_view section) const;
    std::size_t findKey(std::string_view section, std::string_view key) const;

    std::vector<Line> m_lines;
};

} // namespace talvane::common
