// Every word of a simulation data file (.STD) by name and type, and the
// check of keyword values against their keywords' ranges. The layouts name
// the fixed words; the keyword table (BDLKEY.BIN) names the words of a run
// of keyword values by the keyword at each position and gives the ranges.
// Without the table the dump still names every word (a value by its command
// and position) but checks no range.
#pragma once

#include "stdfile/StdFile.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bdlkey {
struct KeyTableImage;
}

namespace stdfile {

// A keyword as the keyword table describes it.
struct KeywordInfo
{
    std::string name;
    int type = 0; // value type: 1 number, 2 code word or reference, 3, 8, 10 references, 4 text, ...
    int position = 0; // first value position
    int count = 1; // values it takes
    float minimum = 0, maximum = 0; // both 0: no range
    bool ranged() const { return minimum != 0.0f || maximum != 0.0f; }
    // How the builders store its value in a record: a code word or a
    // reference as its integer code or ordinal, text as text, else a real.
    WordKind storage() const;
};

// The keywords of every command, by command name and value position.
class KeywordCatalog
{
public:
    static KeywordCatalog fromImage(const bdlkey::KeyTableImage& image);
    // Reads a keyword table file; throws bdlkey::KeyTableError.
    static KeywordCatalog read(const std::filesystem::path& path);
    // The keyword whose values cover `position` of `command`, or null.
    const KeywordInfo* at(std::string_view command, int position) const;
    // The keyword of that name, or null.
    const KeywordInfo* find(std::string_view command, std::string_view keyword) const;
    bool empty() const { return m_commands.empty(); }

private:
    std::map<std::string, std::vector<KeywordInfo>, std::less<>> m_commands;
};

// One word (or one text field) of a record as the dump shows it.
struct DumpedWord
{
    int word = 0; // 1-based
    int lastWord = 0; // the last word a text field covers
    std::string name;
    WordKind kind = WordKind::Int; // as the layout names it
    WordKind stored = WordKind::Int; // Int, Real or Text
    const KeywordInfo* keyword = nullptr; // for keyword values the table knows
    std::string value; // as its type prints
};

// Every word of a record laid out by `fields` (words beyond them "spare").
std::vector<DumpedWord> describeRecord(
    const WordView& record, std::span<const Field> fields, const KeywordCatalog* keywords);

// The words of `described` that hold a keyword value outside the keyword's
// range, as findings of `section` in file record `record`, named by `item`
// and the word's name. Zero (a value not given) and the marker words pass.
void checkRanges(const std::vector<DumpedWord>& described, const std::string& section, std::size_t record,
    const std::string& item, std::vector<Finding>& out);

// The fields of an item of a LOADS section (the geometry and the schedule
// data are laid out by the item itself).
std::vector<Field> loadsItemFields(int section, const WordView& item);

// Prints the whole file word by word to `out`, appending the range findings.
void dumpStdFile(const StdFile& file, const KeywordCatalog* keywords, std::FILE* out, std::vector<Finding>& ranges);

// The type of a word as the dump names it: "int", "real", "text",
// "pointer", "keyword int", "keyword real", "keyword text".
std::string typeName(WordKind kind, WordKind stored);

} // namespace stdfile
