#pragma once
// The topic map of the local help pages: which page (and place on it) shows
// each help topic number. The file format is described in data/Help/FORMAT.md.

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace talvane::shell {

// The folder of the help pages and the map's file name in it.
inline constexpr const char* kHelpFolder = "Help/";
inline constexpr const char* kHelpTopicMapFile = "TopicMap.txt";
// Topic numbers of commands and of windows: the base plus the ID.
inline constexpr unsigned kCommandHelpBase = 0x10000;
inline constexpr unsigned kWindowHelpBase = 0x20000;

class HelpTopicMap
{
public:
    // Reads the map; a missing file or a bad record throws CQVFileException
    // naming the file, line and column (a duplicate topic number is a bad
    // record, and so is a file without its end marker). Topics read before an error are dropped.
    void Load(std::string_view fileName);

    // The page of the topic ("page.html" or "page.html#place"), or the start
    // page (topic 0) for a topic the map does not name; empty when neither
    // exists.
    std::string Page(unsigned topic) const;
    // True when a record names the topic, alone or within a range (the
    // narrowest range holding it gives its page).
    bool Contains(unsigned topic) const;
    const std::map<unsigned, std::string>& Topics() const { return m_topics; }
    // Range records: first topic -> (last topic, page).
    const std::map<unsigned, std::pair<unsigned, std::string>>& Ranges() const { return m_ranges; }

private:
    // The page of a topic named alone or within a range, or null.
    const std::string* find(unsigned topic) const;

    std::map<unsigned, std::string> m_topics;
    std::map<unsigned, std::pair<unsigned, std::string>> m_ranges;
};

} // namespace talvane::shell
