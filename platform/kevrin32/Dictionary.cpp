#include "platform/kevrin32/Dictionary.h"

#include <cctype>

namespace kevrin {

using bdlkey::KeyTableError;

namespace {

bool isSymbolic(int t) { return t == 2 || t == 3 || t == 8 || t == 10 || t == 12 || t == 13 || t == 18 || t == 20; }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

} // namespace

bool sameName(std::string_view a, std::string_view b)
{
    a = trimmed(a);
    b = trimmed(b);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int KeywordInfo::symbolType() const { return isSymbolic(type()) ? words[9] : 0; }

Dictionary Dictionary::load(const std::filesystem::path& path)
{
    return Dictionary(bdlkey::readKeyTable(path), path.string());
}

Dictionary::Dictionary(bdlkey::KeyTableImage image, const std::string& name) : image_(std::move(image))
{
    const bdlkey::Lengths& L = image_.lengths;
    if (image_.tables.size() != L.tablesWords() || image_.units.size() != bdlkey::kUnitTableWords)
        throw KeyTableError(name, 0, "the table records do not match their lengths");
    // The file's reader has checked every row index used here.
    bdlkey::checkCommandRows(image_, name, 0);
    for (int c = 1; c <= L.commands; ++c) {
        CommandInfo info;
        info.number = c;
        const auto row = image_.commandRow(c);
        info.words.assign(row.begin(), row.end());
        info.name = bdlkey::wordsToText(row.subspan(0, 4));
        info.abbrev = bdlkey::wordsToText(row.subspan(4, 2));
        const int cap = row[11];
        info.target = cap < 0 ? -cap : c;
        info.keywordSets = bdlkey::keywordSetCount(row);
        commands_.push_back(std::move(info));
    }
    // Keyword numbers count from command 1's first keyword row.
    const int base = bdlkey::keywordBase(image_);
    base_ = base;
    keywords_.resize(static_cast<std::size_t>(std::max(0, L.keywordUpper - base + 1)));
    for (int r = base; r <= L.keywordUpper; ++r) {
        KeywordInfo& k = keywords_[static_cast<std::size_t>(r - base)];
        const auto row = image_.keywordRow(r);
        k.index = r - base + 1;
        k.words.assign(row.begin(), row.end());
        k.name = bdlkey::wordsToText(row.subspan(0, 4));
        k.abbrev = bdlkey::wordsToText(row.subspan(4, 2));
    }
    for (const CommandInfo& c : commands_) {
        if (c.target != c.number || c.keywordSets == 0)
            continue;
        const int first = c.words[8], perSet = c.words[9];
        for (int s = 1; s <= c.keywordSets; ++s)
            for (int k = 0; k < perSet; ++k) {
                KeywordInfo& kw = keywords_[static_cast<std::size_t>(first - base + (s - 1) * perSet + k)];
                kw.command = c.number;
                kw.set = s;
            }
    }
}

const CommandInfo* Dictionary::command(int number) const
{
    if (number < 1 || number > numCommands())
        return nullptr;
    return &commands_[static_cast<std::size_t>(number - 1)];
}

const KeywordInfo* Dictionary::keyword(int index) const
{
    if (index < 1 || index > numKeywords())
        return nullptr;
    const KeywordInfo& k = keywords_[static_cast<std::size_t>(index - 1)];
    return k.command ? &k : nullptr;
}

int Dictionary::commandIndex(std::string_view name) const
{
    name = trimmed(name);
    if (name.empty() || name.size() > 16)
        return 0;
    for (const CommandInfo& c : commands_)
        if (sameName(c.name, name))
            return c.number;
    if (name.size() <= 8)
        for (const CommandInfo& c : commands_)
            if (!c.abbrev.empty() && sameName(c.abbrev, name))
                return c.number;
    return 0;
}

int Dictionary::firstKeyword(int number, int set) const
{
    const CommandInfo* c = command(number);
    if (!c)
        return 0;
    c = command(c->target);
    if (c->keywordSets == 0)
        return 0;
    // One record set serves every TYPE of a command whose records do not repeat.
    if (set < 1 || c->keywordSets == 1)
        set = 1;
    if (set > c->keywordSets)
        return 0;
    return c->words[8] - base_ + 1 + (set - 1) * c->words[9];
}

int Dictionary::keywordIndex(int number, std::string_view name, int set) const
{
    const CommandInfo* c = command(number);
    if (!c)
        return 0;
    c = command(c->target);
    const int perSet = c->words[9];
    if (c->keywordSets == 1 && set > 1)
        set = 1; // one record set serves every TYPE
    const int firstSet = set < 1 ? 1 : set;
    const int lastSet = set < 1 ? c->keywordSets : std::min(set, c->keywordSets);
    const bool shortToken = trimmed(name).size() <= 8;
    for (bool byAbbrev : {false, true}) {
        if (byAbbrev && !shortToken)
            break;
        for (int s = firstSet; s <= lastSet; ++s) {
            const int first = firstKeyword(c->number, s);
            for (int k = 0; k < perSet; ++k) {
                const KeywordInfo& kw = keywords_[static_cast<std::size_t>(first - 1 + k)];
                const std::string& candidate = byAbbrev ? kw.abbrev : kw.name;
                if (!candidate.empty() && sameName(candidate, name))
                    return kw.index;
            }
        }
    }
    return 0;
}

// Commands (not aliases) whose word `matchWord` equals word `codeWord` of
// `number`: parents match their own link code (word 19) against the
// required parent code (word 20), children the other way round.
std::vector<int> Dictionary::linked(int number, int codeWord, int matchWord) const
{
    std::vector<int> out;
    const CommandInfo* c = command(number);
    if (!c || c->words[codeWord] <= 0)
        return out;
    for (const CommandInfo& other : commands_)
        if (other.target == other.number && other.words[matchWord] == c->words[codeWord])
            out.push_back(other.number);
    return out;
}

std::vector<int> Dictionary::parents(int number) const { return linked(number, 19, 18); }
std::vector<int> Dictionary::children(int number) const { return linked(number, 18, 19); }

int Dictionary::symbolIndex(int kind, std::string_view name) const
{
    for (int r = 1; r <= image_.lengths.symbolRows; ++r) {
        const auto row = image_.symbolRow(r);
        if (row[8] == kind && sameName(bdlkey::wordsToText(row.subspan(0, 8)), name))
            return r;
    }
    return 0;
}

std::string Dictionary::symbolName(int row) const
{
    if (row < 1 || row > image_.lengths.symbolRows)
        return {};
    return bdlkey::wordsToText(image_.symbolRow(row).subspan(0, 8));
}
int Dictionary::symbolKind(int row) const
{
    return row < 1 || row > image_.lengths.symbolRows ? 0 : image_.symbolRow(row)[8];
}
int Dictionary::symbolCode(int row) const
{
    return row < 1 || row > image_.lengths.symbolRows ? 0 : image_.symbolRow(row)[11];
}

std::string Dictionary::unitLabel(int unitClass, bool metric) const
{
    if (unitClass < 1 || unitClass > bdlkey::kUnitClasses)
        return {};
    const std::size_t at = static_cast<std::size_t>(unitClass - 1) * bdlkey::kUnitWordsPerClass;
    return bdlkey::wordsToText(std::span<const int32_t>(image_.units).subspan(at + (metric ? 1 : 5), 4));
}

float Dictionary::unitFactor(int unitClass) const
{
    if (unitClass < 1 || unitClass > bdlkey::kUnitClasses)
        return 1.0f;
    return bdlkey::realOf(image_.units[static_cast<std::size_t>(unitClass - 1) * bdlkey::kUnitWordsPerClass]);
}

} // namespace kevrin
