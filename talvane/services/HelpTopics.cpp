#include "talvane/services/HelpTopics.h"

#include "common/QVTextFile.h"

#include <string>

namespace talvane::shell {

void HelpTopicMap::Load(std::string_view fileName)
{
    m_topics.clear();
    CQVTextFile file;
    if (!file.OpenFile(fileName, CQVTextFile::modeRead, nullptr, ';'))
        ThrowTextFileError(TextFileError::kFileStatusError, fileName, "cannot be opened", 0, 0);
    std::map<unsigned, std::string> topics;
    try {
        for (std::int32_t topic = file.ReadLong(); topic >= 0; topic = file.ReadLong()) {
            std::string page = file.ReadQuotedString(true);
            if (page.empty())
                file.ThrowError(TextFileError::kInvalidKey, std::to_string(topic));
            if (!topics.emplace(static_cast<unsigned>(topic), std::move(page)).second)
                file.ThrowError(TextFileError::kNonUniqueControlID, std::to_string(topic));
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
}

std::string HelpTopicMap::Page(unsigned topic) const
{
    auto it = m_topics.find(topic);
    if (it == m_topics.end())
        it = m_topics.find(0);
    return it == m_topics.end() ? std::string() : it->second;
}

} // namespace talvane::shell
