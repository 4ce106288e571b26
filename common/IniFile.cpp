/*
 * Keeps a settings file as a list of lines, each holding its text beside the section, key or value
 * parsed from it. Lookups walk that list and return indexes, edits rewrite, insert or erase lines,
 * and saving joins the texts again. A section is no object of its own but the range from its
 * header to the next header. Indexes found before an insertion or erasure may therefore be wrong
 * after it.
 */
#include "common/IniFile.h"

#include "common/AtomicFile.h"
#include "common/IOException.h"
#include "common/TextFunctions.h"

#include <cerrno>
#include <cstdio>

namespace talvane::common {

namespace {

std::string_view trim(std::string_view text)
{
    while (!text.empty() && IsSpaceChar(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpaceChar(text.back()))
        text.remove_suffix(1);
    return text;
}

constexpr std::size_t npos = std::string::npos;

} // namespace

bool IniFile::Load(const std::filesystem::path& path)
{
    // Cleared before the open, so a failed load leaves no settings from an earlier file.
    m_lines.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return errno == ENOENT;
    std::string text;
    char chunk[8192];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, n);
    // fread returns 0 both at the end and on an error; only the stream's error flag tells them
    // apart, and it must be read before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return false;
    Parse(text);
    return true;
}

void IniFile::Parse(std::string_view text)
{
    m_lines.clear();
    if (text.starts_with("\xEF\xBB\xBF")) // a UTF-8 byte order mark
        text.remove_prefix(3);
    while (!text.empty()) {
        // The last line may lack its newline: end is then npos and the whole rest is taken. Text
        // that does end in a newline yields no extra empty line, because the loop stops once
        // nothing is left.
        auto end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == npos ? text.size() : end + 1);
        if (raw.ends_with('\r'))
            raw.remove_suffix(1);

        Line line;
        line.text = std::string(raw);
        const std::string_view content = trim(raw);
        if (content.starts_with('[')) {
            // "[ Screen ] ; x" has its bracket at 9, so the 8 characters between are trimmed to
            // "Screen". Without a closing bracket the line stays of kind other.
            const auto close = content.find(']');
            if (close != npos) {
                line.kind = Line::header;
                line.section = std::string(trim(content.substr(1, close - 1)));
            }
        } else if (!content.starts_with(';')) {
            const auto equals = content.find('=');
            // The first '=' divides the line: "path=a=b" gives the key "path" and the value "a=b".
            // A line that starts with '=' has no key and is kept as other.
            if (equals != npos && equals > 0) {
                line.kind = Line::entry;
                line.key = std::string(trim(content.substr(0, equals)));
                line.value = std::string(trim(content.substr(equals + 1)));
            }
        }
        m_lines.push_back(std::move(line));
    }
}

std::string IniFile::ToText() const
{
    std::string text;
    for (const auto& line : m_lines) {
        text += line.text;
        text += '\n';
    }
    return text;
}

void IniFile::Save(const std::filesystem::path& path) const { WriteFileAtomically(path, ToText()); }

std::pair<std::size_t, std::size_t> IniFile::findSection(std::string_view section) const
{
    const std::string_view name = trim(section);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind != Line::header || !EqualsNoCase(m_lines[i].section, name))
            continue;
        // The end is one past the section's last line, so a header with nothing under it gives {i,
        // i + 1}.
        std::size_t end = i + 1;
        while (end < m_lines.size() && m_lines[end].kind != Line::header)
            ++end;
        return {i, end};
    }
    return {npos, npos};
}

std::size_t IniFile::findKey(std::string_view section, std::string_view key) const
{
    const auto [begin, end] = findSection(section);
    if (begin == npos)
        return npos;
    const std::string_view name = trim(key);
    for (std::size_t i = begin + 1; i < end; ++i) {
        if (m_lines[i].kind == Line::entry && EqualsNoCase(m_lines[i].key, name))
            return i;
    }
    return npos;
}

std::optional<std::string> IniFile::GetValue(std::string_view section, std::string_view key) const
{
    const std::size_t i = findKey(section, key);
    if (i == npos)
        return std::nullopt;
    return m_lines[i].value;
}

void IniFile::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    const std::size_t i = findKey(section, key);
    if (i != npos) {
        Line& line = m_lines[i];
        line.value = std::string(trim(value));
        // ToText writes only the text, so it must be rebuilt whenever the value changes. Setting
        // "Width = 80" to 100 leaves "Width=100".
        line.text = line.key + "=" + line.value;
        return;
    }
    Line line;
    line.kind = Line::entry;
    line.key = std::string(trim(key));
    line.value = std::string(trim(value));
    line.text = line.key + "=" + line.value;

    auto [begin, end] = findSection(section);
    if (begin == npos) {
        // A blank line sets the new section apart, unless the file is empty or already ends in
        // one.
        if (!m_lines.empty() && !trim(m_lines.back().text).empty())
            m_lines.push_back(Line{});
        Line header;
        header.kind = Line::header;
        header.section = std::string(trim(section));
        header.text = "[" + header.section + "]";
        m_lines.push_back(std::move(header));
        m_lines.push_back(std::move(line));
        return;
    }
    // After the section's last entry, ahead of the blank lines and comments
    // that lead into the next section.
    std::size_t at = begin + 1;
    // With the header at 4 and entries at 5 and 7, the new line goes in at 8. A section without
    // entries gets it right below the header.
    for (std::size_t j = begin + 1; j < end; ++j) {
        if (m_lines[j].kind == Line::entry)
            at = j + 1;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key)
{
    const std::size_t i = findKey(section, key);
    if (i == npos)
        return false;
    // If the section holds the key twice, the second one is what lookups find from now on.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

bool IniFile::DeleteSection(std::string_view section)
{
    const auto [begin, end] = findSection(section);
    if (begin == npos)
        return false;
    m_lines.erase(
        m_lines.begin() + static_cast<std::ptrdiff_t>(begin), m_lines.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

} // namespace talvane::common
