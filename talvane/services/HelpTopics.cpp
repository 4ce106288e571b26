/*
 * Reads a text map from help topic numbers to pages and finds the page for a topic. Load gathers
 * the records in local maps and moves them into the members only after the end marker, so a failed
 * load leaves the map empty. Look-ups try the topic's own record first, then the narrowest range
 * around it; Page falls back to topic 0.
 */
#include "talvane/services/HelpTopics.h"

#include "common/QVTextFile.h"

#include <string>

namespace talvane::shell {

void HelpTopicMap::Load(std::string_view fileName)
{
    m_topics.clear();
    m_ranges.clear();
    CQVTextFile file;
    if (!file.OpenFile(fileName, CQVTextFile::modeRead, nullptr, ';'))
        ThrowTextFileError(TextFileError::kFileStatusError, fileName, "cannot be opened", 0, 0);
    std::map<unsigned, std::string> topics;
    std::map<unsigned, std::pair<unsigned, std::string>> ranges;
    // Ranges may lie one within another (the narrower one wins) but may not
    // cross; a single topic within a range is its own.
    const auto overlaps = [&ranges](unsigned first, unsigned last) {
        for (const auto& [from, range] : ranges) {
            const unsigned to = range.first;
            const bool apart = last < from || to < first;
            // With 10-20 stored, 12-15 passes as nested, 15-25 is refused because it crosses, and
            // a second 10-20 is refused as a repeat.
            const bool nested = (from <= first && last <= to) || (first <= from && to <= last);
            if (!apart && (!nested || (from == first && to == last)))
                return true;
        }
        return false;
    };
    try {
        // Any negative number ends the map, and nothing after it is read.
        for (std::int32_t topic = file.ReadLong(); topic >= 0; topic = file.ReadLong()) {
            // "ID, page" or a range "FIRST, LAST, page".
            std::int32_t last = topic;
            file.SkipDelimiters();
            // A quote here means a single topic; anything else must be the last number of a range.
            if (file.PeekChar(true) != '"') {
                last = file.ReadLong();
                if (last < topic)
                    file.ThrowError(TextFileError::kInvalidKey, std::to_string(last));
            }
            std::string page = file.ReadQuotedString(true);
            if (page.empty())
                file.ThrowError(TextFileError::kInvalidKey, std::to_string(topic));
            const unsigned first = static_cast<unsigned>(topic);
            // A range of one, such as "5, 5", is stored as a single topic and so competes with
            // single records, not with ranges.
            if (last == topic) {
                if (!topics.emplace(first, std::move(page)).second)
                    file.ThrowError(TextFileError::kNonUniqueControlID, std::to_string(topic));
            } else {
                if (overlaps(first, static_cast<unsigned>(last)))
                    file.ThrowError(TextFileError::kNonUniqueControlID, std::to_string(topic));
                ranges.emplace(first, std::make_pair(static_cast<unsigned>(last), std::move(page)));
            }
        }
    } catch (const CQVEndOfFile&) {
        const int line = file.GetLineCount();
        file.AbandonFile();
        ThrowTextFileError(TextFileError::kExpectingInteger, fileName, "end of file before the end marker -1", line, 0);
    } catch (...) {
        file.AbandonFile();
        throw;
    }
    file.CloseFile();
    m_topics = std::move(topics);
    m_ranges = std::move(ranges);
}

const std::string* HelpTopicMap::find(unsigned topic) const
{
    if (const auto it = m_topics.find(topic); it != m_topics.end())
        return &it->second;
    const std::string* page = nullptr;
    unsigned width = 0;
    // For topic 13 within 10-20 and 12-15 the widths are 10 and 3, so the page of 12-15 wins.
    for (const auto& [first, range] : m_ranges)
        if (first <= topic && topic <= range.first && (!page || range.first - first < width)) {
            page = &range.second;
            width = range.first - first;
        }
    return page;
}

bool HelpTopicMap::Contains(unsigned topic) const { return find(topic) != nullptr; }

std::string HelpTopicMap::Page(unsigned topic) const
{
    const std::string* page = find(topic);
    // Goes through find as well, so a range that starts at 0 can also supply the start page.
    if (!page)
        page = find(0);
    return page ? *page : std::string();
}

} // namespace talvane::shell
