/*
 * Turns a keyword table image into lookups by number and by name. Construction checks the image,
 * copies its command and keyword rows into records, and then marks which command and set own each
 * keyword row; the lookups only read what was built. Numbers and indexes count from 1, so 0, null
 * or empty text can mean that nothing was found. Command and keyword searches try full names
 * before abbreviations. Keyword searches go from an alias to its target first, because aliases are
 * given no keywords of their own.
 */
#include "platform/kevrin32/Dictionary.h"

#include <cctype>

namespace kevrin {

using bdlkey::KeyTableError;

namespace {

// Value types whose reference kind is passed on as a symbol type; for other types symbolType
// answers 0.
bool isSymbolic(int t) { return t == 2 || t == 3 || t == 8 || t == 10 || t == 12 || t == 13 || t == 18 || t == 20; }

// Drops blanks and NULs at the end but only blanks at the start. The result is a view into the
// caller's text, so it must not outlive it.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

// The name as sameName compares it: trimmed, each character upper case.
std::string folded(std::string_view s)
{
    std::string out(trimmed(s));
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

// Two blank names compare equal, so a caller searching the tables has to skip empty entries
// itself.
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

int KeywordInfo::symbolType() const { return isSymbolic(type()) ? row().referenceKind() : 0; }

Dictionary Dictionary::load(const std::filesystem::path& path)
{
    return Dictionary(bdlkey::readKeyTable(path), path.string());
}

Dictionary::Dictionary(bdlkey::KeyTableImage image, const std::string& name) : image_(std::move(image))
{
    // Taken from image_ and not from the parameter, which has been moved from by now.
    const bdlkey::Lengths& L = image_.lengths;
    // The sizes are checked first because the row accessors below index into these arrays by the
    // lengths.
    if (image_.tables.size() != L.tablesWords() || image_.units.size() != bdlkey::kUnitTableWords)
        throw KeyTableError(name, 0, "the table records do not match their lengths");
    // The file's reader has checked every row index used here.
    bdlkey::checkCommandRows(image_, name, 0);
    for (int c = 1; c <= L.commands; ++c) {
        CommandInfo info;
        info.number = c;
        const bdlkey::CommandRow<const int32_t> row(image_.commandRow(c));
        // The record keeps its own copy of the words; row() builds its view on them at each call,
        // so moving the record is harmless.
        info.words.assign(row.words().begin(), row.words().end());
        info.name = bdlkey::wordsToText(row.name());
        info.abbrev = bdlkey::wordsToText(row.abbreviation());
        // An alias word of 0 means the command stands for itself.
        info.target = row.aliasOf() != 0 ? row.aliasOf() : c;
        info.keywordSets = row.keywordSets();
        // The folded lists are filled in step with commands_: entry i of each belongs to command i
        // + 1.
        foldedNames_.push_back(folded(info.name));
        foldedAbbrevs_.push_back(folded(info.abbrev));
        commands_.push_back(std::move(info));
    }
    // Keyword numbers count from command 1's first keyword row.
    const int base = bdlkey::keywordBase(image_);
    base_ = base;
    // One record for each row from base to keywordUpper inclusive. With base 11 and upper 30 that
    // is 20 records, and row 11 gets index 1; an upper bound below base gives an empty list.
    keywords_.resize(static_cast<std::size_t>(std::max(0, L.keywordUpper - base + 1)));
    for (int r = base; r <= L.keywordUpper; ++r) {
        KeywordInfo& k = keywords_[static_cast<std::size_t>(r - base)];
        const bdlkey::KeywordRow<const int32_t> row(image_.keywordRow(r));
        k.index = r - base + 1;
        k.words.assign(row.words().begin(), row.words().end());
        k.name = bdlkey::wordsToText(row.name());
        k.abbrev = bdlkey::wordsToText(row.abbreviation());
    }
    // Second pass: gives each keyword its owner and set. Rows that no command claims keep command
    // 0, and keyword() hides them.
    for (const CommandInfo& c : commands_) {
        if (c.target != c.number || c.keywordSets == 0)
            continue;
        const int first = c.row().firstKeywordRow(), perSet = c.row().keywordsPerSet();
        for (int s = 1; s <= c.keywordSets; ++s)
            for (int k = 0; k < perSet; ++k) {
                // Sets lie one after another. With base 11, first 21 and perSet 4, set 2 and k 1
                // give 10 + 4 + 1 = 15, which is keyword index 16.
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
    // A row without an owner counts as missing though its index is in range, so callers may look
    // up the command of any keyword they get.
    return k.command ? &k : nullptr;
}

int Dictionary::commandIndex(std::string_view name) const
{
    name = trimmed(name);
    // A blank name is refused here because it would match a command whose own name is blank.
    if (name.empty() || name.size() > 16)
        return 0;
    const std::string wanted = folded(name);
    for (std::size_t i = 0; i < commands_.size(); ++i)
        if (foldedNames_[i] == wanted)
            return commands_[i].number;
    // Abbreviations are tried only after every full name has failed, and only for a name of up to
    // 8 characters.
    if (name.size() <= 8)
        for (std::size_t i = 0; i < commands_.size(); ++i)
            if (!commands_[i].abbrev.empty() && foldedAbbrevs_[i] == wanted)
                return commands_[i].number;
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
    // Reached only for commands with several sets, since a single set was mapped to 1 above.
    if (set > c->keywordSets)
        return 0;
    // Turns a table row into a keyword index. With base_ 11, first row 21 and 4 keywords per set,
    // set 3 starts at 21 - 11 + 1 + 8 = 19.
    return c->row().firstKeywordRow() - base_ + 1 + (set - 1) * c->row().keywordsPerSet();
}

// A set below 1 searches all sets in order and returns the first match. Full names are tried in
// every set before any abbreviation is.
int Dictionary::keywordIndex(int number, std::string_view name, int set) const
{
    const CommandInfo* c = command(number);
    if (!c)
        return 0;
    c = command(c->target);
    const int perSet = c->row().keywordsPerSet();
    if (c->keywordSets == 1 && set > 1)
        set = 1; // one record set serves every TYPE
    const int firstSet = set < 1 ? 1 : set;
    // A set beyond the last one leaves the range empty: set 5 of 3 gives 5 to 3, so nothing is
    // searched and the result is 0.
    const int lastSet = set < 1 ? c->keywordSets : std::min(set, c->keywordSets);
    const bool shortToken = trimmed(name).size() <= 8;
    for (bool byAbbrev : {false, true}) {
        if (byAbbrev && !shortToken)
            break;
        for (int s = firstSet; s <= lastSet; ++s) {
            // Never 0 here, as s lies between 1 and the number of sets; the subtraction below
            // depends on that.
            const int first = firstKeyword(c->number, s);
            for (int k = 0; k < perSet; ++k) {
                const KeywordInfo& kw = keywords_[static_cast<std::size_t>(first - 1 + k)];
                const std::string& candidate = byAbbrev ? kw.abbrev : kw.name;
                // The emptiness check keeps a blank name from matching a record without a name or
                // abbreviation.
                if (!candidate.empty() && sameName(candidate, name))
                    return kw.index;
            }
        }
    }
    return 0;
}

// Commands (not aliases) whose `match` word equals the `code` word of
// `number`: parents match their own link code against the required parent
// code, children the other way round.
std::vector<int> Dictionary::linked(int number, LinkWord code, LinkWord match) const
{
    std::vector<int> out;
    const CommandInfo* c = command(number);
    // A code of 0 or less means no link. Without this test, a 0 would match every command whose
    // other word is also 0.
    if (!c || (c->row().*code)() <= 0)
        return out;
    for (const CommandInfo& other : commands_)
        if (other.target == other.number && (other.row().*match)() == (c->row().*code)())
            out.push_back(other.number);
    return out;
}

std::vector<int> Dictionary::parents(int number) const
{
    // A command with parent code 4 gets the commands whose own link code is 4.
    return linked(number, &CommandRec::parentLink, &CommandRec::ownLink);
}
std::vector<int> Dictionary::children(int number) const
{
    return linked(number, &CommandRec::ownLink, &CommandRec::parentLink);
}

int Dictionary::symbolIndex(int kind, std::string_view name) const
{
    // Names are compared only within the given kind, so the same name may occur under several
    // kinds; the first matching row wins.
    for (int r = 1; r <= image_.lengths.symbolRows; ++r) {
        const bdlkey::SymbolRow<const int32_t> row(image_.symbolRow(r));
        if (row.kindCode() == kind && sameName(bdlkey::wordsToText(row.name()), name))
            return r;
    }
    return 0;
}

std::string Dictionary::symbolName(int row) const
{
    // Row 0, the answer of a failed symbolIndex, lands here and gives an empty name.
    if (row < 1 || row > image_.lengths.symbolRows)
        return {};
    return bdlkey::wordsToText(bdlkey::SymbolRow<const int32_t>(image_.symbolRow(row)).name());
}
int Dictionary::symbolKind(int row) const
{
    return row < 1 || row > image_.lengths.symbolRows
        ? 0
        : bdlkey::SymbolRow<const int32_t>(image_.symbolRow(row)).kindCode();
}
int Dictionary::symbolCode(int row) const
{
    return row < 1 || row > image_.lengths.symbolRows
        ? 0
        : bdlkey::SymbolRow<const int32_t>(image_.symbolRow(row)).ordinal();
}

std::string Dictionary::unitLabel(int unitClass, bool metric) const
{
    if (unitClass < 1 || unitClass > bdlkey::kUnitClasses)
        return {};
    const UnitRec row = unitRow(unitClass);
    return bdlkey::wordsToText(metric ? row.metricLabel() : row.englishLabel());
}

float Dictionary::unitFactor(int unitClass) const
{
    if (unitClass < 1 || unitClass > bdlkey::kUnitClasses)
        return 1.0f;
    return bdlkey::realOf(unitRow(unitClass).factor());
}

} // namespace kevrin
