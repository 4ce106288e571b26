// The UI string table: the texts the program shows (captions, labels,
// prompts, messages), read at start-up from the UI string file and looked up
// by (group, index).
//
// The file is a list of records "group, index, "text"" (the text a quoted
// string of the text-file reader, so quote doubling and '-' continuation
// apply, with escape sequences such as \n and \t expanded), with ';'
// comments, ended by a negative group number. A file without that end
// marker fails to load.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CUIStringGroup
{
public:
    // NULL when the index is negative or not below the group's size.
    const char* GetString(int index) const;
    void SetString(int index, std::string text); // grows with empty texts between
    int GetSize() const { return static_cast<int>(m_strings.size()); }

private:
    std::vector<std::string> m_strings;
};

class CUIStringData
{
public:
    // Largest group and index numbers a file may use.
    static constexpr int kMaxGroup = 9999;
    static constexpr int kMaxIndex = 65535;

    // Empties the table and loads the file: 1 on success, 0 on failure (a
    // missing file silently; parse errors are shown with the caption "UI String
    // Data Error"). Records read before a failure stay in the table.
    int Load(std::string_view fileName);
    // The text of (group, index). A missing or empty text shows "Error
    // retrieving UI string:  group=%d, string=%d" and gives NULL (out of range)
    // or the empty text. Pointers stay valid until the table is reloaded.
    const char* GetString(int group, int index) const;
    void RemoveAll() { m_groups.clear(); }
    int GetSize() const { return static_cast<int>(m_groups.size()); }
    const CUIStringGroup* GetGroup(int group) const;

private:
    std::vector<std::unique_ptr<CUIStringGroup>> m_groups;
};

// Loads the program's UI string table from the file: 1 on success, else 0.
int LoadUIStrings(std::string_view fileName);
// The text of (group, index) from the program's UI string table.
const char* GetUIString(int group, int index);

namespace talvane::common {
// The program's UI string table.
CUIStringData& UIStrings();
} // namespace talvane::common
