#include "tools/bdldefaults/DefaultsWriter.h"

#include "common/QVTextFile.h"
#include "platform/kevrin32/Dictionary.h"

#include <cctype>
#include <map>
#include <tuple>

namespace bdldefaults {
namespace {

constexpr int kHelpIdBase = 100000;
constexpr int kTopicHelpIdBase = 90000;
constexpr int kRealValueType = 1;

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// "SPACE-CONDITIONS" -> "Space Conditions"; a hidden keyword's leading '*'
// goes.
std::string words(const std::string& name)
{
    std::string out;
    bool startOfWord = true;
    for (char c : name) {
        if (c == '*' && out.empty())
            continue;
        if (c == '-' || c == '_') {
            out += ' ';
            startOfWord = true;
            continue;
        }
        const unsigned char u = static_cast<unsigned char>(c);
        out += static_cast<char>(startOfWord ? std::toupper(u) : std::tolower(u));
        startOfWord = !std::isalnum(u);
    }
    return out;
}

// The tables hold unit labels in Windows-1252; the defaults file is UTF-8
// like every other text file a person edits. The labels use only the
// Latin-1 range (degree sign, superscripts); any other byte above 127 is
// shown as '?'.
std::string utf8FromTableText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80)
            out += c;
        else if (u < 0xA0)
            out += '?';
        else {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

using Key = std::tuple<std::string, int, std::string>;

Key keyOf(const std::string& command, int set, const std::string& keyword)
{
    return {upper(command), set < 1 ? 0 : set, upper(keyword)};
}

void quoted(std::string& out, const std::string& text)
{
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += '"'; // a doubled quote stands for one
        out += c;
    }
    out += '"';
}

} // namespace

std::vector<Entry> generateEntries(const bdlkey::KeyTableImage& english)
{
    const kevrin::Dictionary tables(english, "BDLKEY.BIN");
    std::vector<Entry> entries;
    for (int c = 1; c <= tables.numCommands(); ++c) {
        const kevrin::CommandInfo& command = *tables.command(c);
        const kevrin::CommandInfo& target = *tables.command(command.target);
        const int sets = target.keywordSets;
        const int perSet = target.row().keywordsPerSet();
        for (int s = (sets == 1 ? 0 : 1); s <= (sets == 1 ? 0 : sets); ++s) {
            const int first = tables.firstKeyword(c, s < 1 ? 1 : s);
            for (int k = first; first > 0 && k < first + perSet; ++k) {
                const kevrin::KeywordInfo* keyword = tables.keyword(k);
                if (!keyword || keyword->name.empty())
                    continue;
                Entry e;
                e.command = command.name;
                e.keywordSet = s;
                e.keyword = keyword->name;
                e.label = words(keyword->name);
                const std::string unit = utf8FromTableText(tables.unitLabel(keyword->units(), false));
                if (!unit.empty())
                    e.label += " (" + unit + ")";
                e.helpId = kHelpIdBase + k;
                e.topicHelpId = kTopicHelpIdBase + c;
                e.decimals = keyword->type() == kRealValueType ? 2 : 0;
                e.toolTip = words(keyword->name) + " of the " + words(command.name) + " component";
                if (s > 0)
                    e.toolTip += " (type " + std::to_string(s) + ")";
                entries.push_back(std::move(e));
            }
        }
    }
    return entries;
}

void applyOverrides(std::vector<Entry>& entries, const std::string& overridesPath)
{
    std::map<Key, std::size_t> index;
    for (std::size_t i = 0; i < entries.size(); ++i)
        index.emplace(keyOf(entries[i].command, entries[i].keywordSet, entries[i].keyword), i);

    CQVTextFile file;
    std::error_code error;
    if (!file.OpenFile(overridesPath, CQVTextFile::modeRead, &error))
        throw CQVIOException(CQVIOException::Cause::notFound, overridesPath, error.value(), error.message());
    for (;;) {
        file.SkipBlanksAndComments();
        const int line = file.GetLineCount();
        const int column = static_cast<int>(file.GetColumn()) + 1;
        Entry e;
        e.command = file.ReadToken();
        if (e.command == "END")
            break;
        e.keywordSet = file.ReadLong();
        e.keyword = file.ReadToken(true);
        e.label = file.ReadQuotedString(true);
        e.helpId = file.ReadLong();
        e.topicHelpId = file.ReadLong();
        e.spareNumber = file.ReadLong();
        e.decimals = file.ReadLong();
        e.toolTip = file.ReadQuotedString(true);
        auto found = index.find(keyOf(e.command, e.keywordSet, e.keyword));
        if (found == index.end() && e.keywordSet < 1) // set 0 is the first set of a command with sets too
            found = index.find(keyOf(e.command, 1, e.keyword));
        if (found == index.end())
            ThrowTextFileError(
                TextFileError::kInvalidCommandKeyword, file.GetFileName(), e.command + " / " + e.keyword, line, column);
        Entry& target = entries[found->second];
        e.command = target.command;
        e.keywordSet = target.keywordSet;
        e.keyword = target.keyword;
        if (e.helpId == 0)
            e.helpId = target.helpId;
        if (e.topicHelpId == 0)
            e.topicHelpId = target.topicHelpId;
        target = std::move(e);
    }
}

std::string formatFile(const std::vector<Entry>& entries)
{
    std::string out;
    out += "; BDL default definitions: label, help ID, topic help ID, spare number, decimals\n"
           "; and tool tip of every keyword. Written by the build from the BDL language\n"
           "; definition and its hand-written overrides; do not edit here.\n"
           ";\n"
           "; command  keyword-set  keyword  \"label\"  help-ID  topic-help-ID  spare  decimals  \"tool tip\"\n";
    for (const Entry& e : entries) {
        out += e.command;
        out += ' ';
        out += std::to_string(e.keywordSet);
        out += ' ';
        out += e.keyword;
        out += ' ';
        quoted(out, e.label);
        out += ", " + std::to_string(e.helpId) + ", " + std::to_string(e.topicHelpId) + ", " +
            std::to_string(e.spareNumber) + ", " + std::to_string(e.decimals) + ", ";
        quoted(out, e.toolTip);
        out += '\n';
    }
    out += "END\n";
    return out;
}

} // namespace bdldefaults
