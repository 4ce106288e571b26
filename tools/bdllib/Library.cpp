/*
 * Turns the text of a component library into entries with keyword assignments, checks them against
 * the keyword tables and writes the metric text of an English library. parseLibrary splits the
 * text into lines, cuts header fields by column and has readAssignments pull tokens from a
 * Tokenizer. Values keep their line, column and length, so that checkLibrary can name the line of
 * a problem and metricLibrary can replace a number in place. Malformed text throws LibraryError at
 * once, while checkLibrary collects its findings and goes on. Both later steps resolve an entry's
 * command to its target and its TYPE to a keyword set before they look up keywords.
 */
#include "tools/bdllib/Library.h"

#include "bdl/BDLKeys.h"
#include "bdlfile/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace bdllib {
namespace {

// The trailing blank is part of each marker, so the text that follows starts exactly at the
// marker's size.
constexpr std::string_view kNameMarker = "$LIBRARY-NAME ";
constexpr std::string_view kUnitsMarker = "$UNITS ";
constexpr std::string_view kEntryMarker = "$LIBRARY-ENTRY ";
// Header fields are cut by column, not by blanks, so names may contain blanks. After the 15
// characters of the entry marker the name fills columns 16 to 47, the command 48 to 63 and the
// category 64 to 79.
constexpr int kNameColumns = 32;
constexpr int kCommandColumns = 16;
constexpr int kCategoryColumns = 16;
// The processor's index area holds 1500 entries per library.
constexpr std::size_t kMaxEntries = 1500;
// The processor reads 80 columns of each line.
constexpr std::size_t kCardColumns = 80;

// Default that marks a keyword as required. A float holds this value exactly, so checkLibrary can
// compare it with ==.
constexpr float kRequired = -99999.0f;
using bdlkey::kTemperatureClass;

// Dropping "\r" as well keeps the fields of a file with CR LF line ends free of a stray last
// character, as parseLibrary splits at "\n" alone.
std::string trimRight(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r'))
        --n;
    return std::string(s.substr(0, n));
}

std::string field(std::string_view s, std::size_t from, std::size_t count)
{
    // substr throws when its start lies past the end. A header that stops after the command
    // therefore gives an empty category here instead of an exception.
    if (from >= s.size())
        return {};
    return trimRight(s.substr(from, count));
}

// Columns are 1-based, so 0 stands for "no column" and is left out: "a.dat:12" against
// "a.dat:12:5".
std::string where(const std::string& file, int line, int column = 0)
{
    std::string s = file + ":" + std::to_string(line);
    if (column > 0)
        s += ":" + std::to_string(column);
    return s;
}

// Being noreturn, it lets callers go on after a failed test without a return of their own.
[[noreturn]] void fail(const std::string& file, int line, int column, const std::string& what)
{
    throw LibraryError(where(file, line, column) + ": error: " + what);
}

// The whole text must be a finite number: "1.5" passes, while "1.5X", "nan" and "1e999" do not.
// `out` is written even when the result is false, so it counts only after true.
bool isNumber(std::string_view s, double& out)
{
    if (s.empty())
        return false;
    // strtod needs a terminated string, which a string_view does not promise.
    std::string t(s);
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// Tokens of an entry's keyword text (the BDL tokenizer's rules: "$" opens a
// comment up to the next "$" on the line; "," separates like a blank).
struct Token
{
    enum class Kind { Word, Quoted, Literal, Equals, Open, Close, End };
    Kind kind = Kind::Word;
    std::string text;
    // The line is 1-based, or -1 on the End token made when the lines run out, which tells that
    // case from a real "..". The length covers the token as it stands in the file, with its quotes
    // or asterisks.
    int line = 0, column = 0, length = 0;
};

// Walks the lines with a line and column cursor and hands out one token per call of next(). It
// keeps references to the lines and the file name, so both must outlive it.
class Tokenizer
{
public:
    Tokenizer(const std::vector<std::string>& lines, std::size_t firstLine, const std::string& file)
        : lines_(lines), line_(firstLine), file_(file)
    {
    }

    // The next token; Kind::End at the entry's ".." (or the end of the file,
    // which is an error for the caller to report).
    Token next()
    {
        while (line_ < lines_.size()) {
            const std::string& s = lines_[line_];
            // Without this test the header would pass for a "$" comment, and the next entry's
            // keywords would be added to the entry still open.
            if (col_ == 0 && s.rfind(kEntryMarker, 0) == 0)
                fail(file_, static_cast<int>(line_ + 1), 1, "entry text not closed by \"..\" before the next entry");
            while (col_ < s.size()) {
                const char c = s[col_];
                if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
                    ++col_;
                    continue;
                }
                if (c == '$') {
                    // A comment without a closing "$" runs to the end of its line, never beyond.
                    // In "A = 1 $ note $ B = 2" both assignments are read.
                    const auto close = s.find('$', col_ + 1);
                    col_ = close == std::string::npos ? s.size() : close + 1;
                    continue;
                }
                Token t;
                t.line = static_cast<int>(line_ + 1);
                t.column = static_cast<int>(col_ + 1);
                if (c == '=' || c == '(' || c == ')') {
                    t.kind = c == '=' ? Token::Kind::Equals : c == '(' ? Token::Kind::Open : Token::Kind::Close;
                    t.text = std::string(1, c);
                    t.length = 1;
                    ++col_;
                    return t;
                }
                if (c == '"' || c == '*') {
                    // The closing character is looked for on the same line only, so a quoted name
                    // or literal cannot span lines. Blanks, commas and "$" inside it are kept as
                    // text.
                    const auto close = s.find(c, col_ + 1);
                    if (close == std::string::npos)
                        fail(file_, t.line, t.column,
                            std::string("unterminated ") + (c == '"' ? "quoted name" : "literal"));
                    t.kind = c == '"' ? Token::Kind::Quoted : Token::Kind::Literal;
                    t.text = s.substr(col_ + 1, close - col_ - 1);
                    // Counts both delimiters: "AB" in quotes has a text of 2 characters and a
                    // length of 4.
                    t.length = static_cast<int>(close - col_ + 1);
                    col_ = close + 1;
                    return t;
                }
                std::size_t e = col_;
                // A word ends only at a blank, tab, comma, "=", parenthesis, "\r" or the line's
                // end. A "$" or quote in its middle stays part of it.
                while (e < s.size() && s[e] != ' ' && s[e] != '\t' && s[e] != ',' && s[e] != '=' && s[e] != '(' &&
                    s[e] != ')' && s[e] != '\r')
                    ++e;
                t.text = s.substr(col_, e - col_);
                t.length = static_cast<int>(e - col_);
                col_ = e;
                // Only a ".." standing alone closes the entry. "5 .." gives a value and the end,
                // but "5.." is one word.
                if (t.text == "..")
                    t.kind = Token::Kind::End;
                return t;
            }
            ++line_;
            col_ = 0;
        }
        Token t;
        t.kind = Token::Kind::End;
        t.line = -1;
        return t;
    }

    std::size_t line() const { return line_; }

private:
    const std::vector<std::string>& lines_;
    std::size_t line_;
    std::size_t col_ = 0;
    const std::string& file_;
};

// Quoted and literal tokens are settled before the text is looked at, so a quoted "12" stays a
// name and is never taken for a number.
LibraryValue valueOf(const Token& t)
{
    LibraryValue v;
    v.text = t.text;
    v.line = t.line;
    v.column = t.column;
    v.length = t.length;
    if (t.kind == Token::Kind::Quoted)
        v.form = LibraryValue::Form::Name;
    else if (t.kind == Token::Kind::Literal)
        v.form = LibraryValue::Form::Literal;
    else if (t.text == "&D")
        v.form = LibraryValue::Form::Default;
    else if (isNumber(t.text, v.number))
        v.form = LibraryValue::Form::Number;
    else
        v.form = LibraryValue::Form::Word;
    return v;
}

// Reads the assignments of the entry whose text starts at line `first`
// (0-based); returns them and leaves `next` at the line after "..".
std::vector<LibraryAssignment> readAssignments(
    const std::vector<std::string>& lines, std::size_t first, const std::string& file)
{
    // Each round reads keyword, "=", then one value or a parenthesized list. The returned
    // assignments hold at least one value each, because a missing value and an empty list both
    // throw.
    Tokenizer tz(lines, first, file);
    std::vector<LibraryAssignment> out;
    while (true) {
        Token k = tz.next();
        if (k.kind == Token::Kind::End) {
            // The End token made at the end of the file has no place of its own, so the error
            // names the last line. The tests below do the same when the line is negative.
            if (k.line < 0)
                fail(file, static_cast<int>(lines.size()), 0, "entry text not closed by \"..\" at the end of the file");
            return out;
        }
        if (k.kind != Token::Kind::Word)
            fail(file, k.line, k.column, "keyword expected, found '" + k.text + "'");
        LibraryAssignment a;
        a.keyword = k.text;
        a.line = k.line;
        a.column = k.column;
        Token eq = tz.next();
        if (eq.kind != Token::Kind::Equals)
            fail(file, eq.line < 0 ? static_cast<int>(lines.size()) : eq.line, eq.column,
                "'=' expected after " + k.text);
        Token v = tz.next();
        if (v.kind == Token::Kind::Open) {
            a.list = true;
            // A ".." inside the list is an End token and fails the kind test below, so a missing
            // ")" is caught at the end of the entry at the latest.
            while (true) {
                Token e = tz.next();
                if (e.kind == Token::Kind::Close)
                    break;
                if (e.kind != Token::Kind::Word && e.kind != Token::Kind::Quoted && e.kind != Token::Kind::Literal)
                    fail(file, e.line < 0 ? static_cast<int>(lines.size()) : e.line, e.column,
                        "value or ')' expected in the list of " + k.text);
                a.values.push_back(valueOf(e));
            }
            if (a.values.empty())
                fail(file, a.line, a.column, "empty list for " + k.text);
        } else if (v.kind == Token::Kind::Word || v.kind == Token::Kind::Quoted || v.kind == Token::Kind::Literal) {
            a.values.push_back(valueOf(v));
        } else {
            fail(file, v.line < 0 ? static_cast<int>(lines.size()) : v.line, v.column,
                "value expected after " + k.text + " =");
        }
        out.push_back(std::move(a));
    }
}

// Keyword types that take numbers. Type 4 is in neither this set nor the symbolic one, as
// checkLibrary treats it separately as text.
bool isNumericType(int t) { return t == 1 || t == 5 || t == 6 || t == 7 || t == 11 || t == 15 || t == 16; }
bool isSymbolicType(int t) { return t == 2 || t == 3 || t == 8 || t == 10 || t == 12 || t == 13 || t == 18 || t == 20; }
// Overlaps the two sets above: 11, 15 and 16 are lists of numbers, 12, 13, 18 and 20 lists of
// names. Types 14 and 17 are in neither, so checkLibrary reports their values other than &D.
bool isListType(int t) { return (t >= 11 && t <= 18) || t == 20; }
// Types whose values are stored as typed (rounded integers, texts).
bool isConvertedType(int t) { return t == 1 || t == 5 || t == 11 || t == 15; }

// These values stand for a state, not a quantity, so they are exempt from the limits in
// checkLibrary and must not be scaled in metricLibrary.
bool isMarker(double v) { return v == -99999.0 || v == -88888.0 || v == -77777.0 || v == -66666.0; }

float realWord(int32_t w) { return bdlkey::realOf(w); }

// The keyword set of an entry: the set of its TYPE for commands whose
// keyword records repeat per TYPE, else the only set.
int keywordSetOf(const LibraryEntry& e, const kevrin::CommandInfo& target, const kevrin::Dictionary& d)
{
    if (target.keywordSets <= 1)
        return 1;
    const LibraryAssignment* type = e.find("TYPE");
    if (!type || type->values.empty())
        return 1;
    // The TYPE keyword is looked up in set 1 because the entry's own set is not known until its
    // TYPE is resolved.
    const int typeKw = d.keywordIndex(target.number, "TYPE", 1);
    const kevrin::KeywordInfo* k = d.keyword(typeKw);
    if (!k)
        return 1;
    const int row = d.symbolIndex(k->row().referenceKind(), type->values[0].text);
    const int code = row ? d.symbolCode(row) : 0;
    // A code outside the range falls back to set 1. With 5 sets, code 3 selects set 3, while code
    // 7 or an unknown code-word selects set 1.
    return code >= 1 && code <= target.keywordSets ? code : 1;
}

// The TYPE index t of an entry (1 without TYPE): selects the default block.
int typeIndexOf(const LibraryEntry& e, const kevrin::CommandInfo& target, const kevrin::Dictionary& d)
{
    // Depends on the target's TYPE count, not on its number of keyword sets, so an entry can use
    // keyword set 1 and still have a default block of its own.
    if (target.row().typeCount() == 0)
        return 1;
    const LibraryAssignment* type = e.find("TYPE");
    const kevrin::KeywordInfo* k = d.keyword(d.keywordIndex(target.number, "TYPE", 1));
    if (!type || type->values.empty() || !k)
        return 1;
    const int row = d.symbolIndex(k->row().referenceKind(), type->values[0].text);
    // The result is at least 1, which the (t - 1) in checkLibrary's default position relies on.
    return row ? std::max(1, d.symbolCode(row)) : 1;
}

bool predefinedSymbol(const kevrin::Dictionary& d, std::string_view name)
{
    // Symbol rows count from 1, and rows of kind 0 are passed over.
    for (int r = 1; r <= d.image().lengths.symbolRows; ++r)
        if (d.symbolKind(r) != 0 && kevrin::sameName(d.symbolName(r), name))
            return true;
    return false;
}

// The symbol kind of an entry's command (command word 11 of the target).
int entryKind(const LibraryEntry& e, const kevrin::Dictionary& d)
{
    const kevrin::CommandInfo* c = d.command(d.commandIndex(e.command));
    // 0 can't match in checkLibrary, which calls this only for a nonzero referenced kind, so an
    // entry with an unknown command never satisfies a reference.
    if (!c)
        return 0;
    return d.command(c->target)->row().kindCode();
}

std::string formatNumber(double v)
{
    // Five significant digits: 21.11111 becomes "21.111" and 123456 becomes "1.2346e+05". A
    // negative zero is written without its sign.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.5g", v);
    std::string s = buf;
    if (s == "-0")
        s = "0";
    return s;
}

} // namespace

// Names are compared with sameName, and the first match wins if a keyword is given twice. The
// result is null when there is none, and it points into `assignments`, so changing that vector can
// leave it dangling.
const LibraryAssignment* LibraryEntry::find(std::string_view keyword) const
{
    for (const LibraryAssignment& a : assignments)
        if (kevrin::sameName(a.keyword, keyword))
            return &a;
    return nullptr;
}

// Unlike the keyword search above, this compares the exact spelling. The pointer is valid only
// while `entries` is unchanged, and null means no such entry.
const LibraryEntry* Library::find(std::string_view name) const
{
    for (const LibraryEntry& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

Library parseLibrary(std::string_view text, const std::string& fileName)
{
    Library lib;
    lib.fileName = fileName;
    // A line end at the very end adds no empty line: "A\nB\n" and "A\nB" both give two lines. A
    // "\r" stays in its line, so columns match the file.
    std::size_t at = 0;
    while (at <= text.size()) {
        const auto nl = text.find('\n', at);
        if (nl == std::string_view::npos) {
            if (at < text.size())
                lib.lines.emplace_back(text.substr(at));
            break;
        }
        lib.lines.emplace_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    if (lib.lines.empty() || lib.lines[0].rfind(kNameMarker, 0) != 0)
        fail(fileName, 1, 1, "the library does not begin with a \"$LIBRARY-NAME \" line");
    lib.title = trimRight(std::string_view(lib.lines[0]).substr(kNameMarker.size()));
    if (lib.lines.size() < 2 || lib.lines[1].rfind(kUnitsMarker, 0) != 0)
        fail(fileName, 2, 1, "the library's second line is not a \"$UNITS \" line");
    lib.units = trimRight(std::string_view(lib.lines[1]).substr(kUnitsMarker.size()));
    if (!lib.english() && !lib.metric())
        fail(fileName, 2, 8, "units \"" + lib.units + "\": ENGLISH or METRIC expected");

    // The scan resumes right after the header, not after the entry's "..". That works because
    // Tokenizer refuses a header inside open entry text, so the next marker starts the next entry.
    // Text between ".." and that marker is ignored.
    for (std::size_t i = 2; i < lib.lines.size(); ++i) {
        const std::string& s = lib.lines[i];
        if (s.rfind(kEntryMarker, 0) != 0)
            continue;
        const int line = static_cast<int>(i + 1);
        // The line must reach past the name field, so at least one column of the command is there.
        if (s.size() <= kEntryMarker.size() + kNameColumns)
            fail(fileName, line, static_cast<int>(s.size()), "entry header shorter than its name field");
        LibraryEntry e;
        e.headerLine = line;
        e.name = field(s, kEntryMarker.size(), kNameColumns);
        e.command = field(s, kEntryMarker.size() + kNameColumns, kCommandColumns);
        e.category = field(s, kEntryMarker.size() + kNameColumns + kCommandColumns, kCategoryColumns);
        if (e.name.empty())
            fail(fileName, line, static_cast<int>(kEntryMarker.size() + 1), "entry without a name");
        if (e.command.empty())
            fail(fileName, line, static_cast<int>(kEntryMarker.size() + kNameColumns + 1), "entry without a command");
        std::size_t j = i + 1;
        // Takes at most two lines that start with "$" directly below the header and stops at a new
        // header. A third such line is left to Tokenizer, which skips it as a comment. Afterwards
        // j is the first line of keyword text.
        for (int d = 0; d < 2 && j < lib.lines.size() && !lib.lines[j].empty() && lib.lines[j][0] == '$' &&
             lib.lines[j].rfind(kEntryMarker, 0) != 0;
             ++d, ++j)
            (d == 0 ? e.description1 : e.description2) = trimRight(std::string_view(lib.lines[j]).substr(1));
        e.assignments = readAssignments(lib.lines, j, fileName);
        lib.entries.push_back(std::move(e));
    }
    return lib;
}

Library readLibrary(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are, including "\r". An empty file reaches parseLibrary
    // as an empty text and is refused there for its missing name line.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw LibraryError(path.string() + ": error: cannot open the library");
    std::ostringstream ss;
    ss << in.rdbuf();
    return parseLibrary(ss.str(), path.string());
}

// Answers only whether the kind of value fits. Number and NumberList get the same answer, as do
// Word, Name and NameList, so the number of values a keyword holds has to be checked elsewhere.
bool typeAcceptsForm(int t, ValueForm form)
{
    switch (form) {
    case ValueForm::Number:
        return isNumericType(t);
    case ValueForm::NumberList:
        return isNumericType(t);
    case ValueForm::Word:
    case ValueForm::Name:
    case ValueForm::NameList:
        return isSymbolicType(t);
    case ValueForm::Text:
        return t == 4;
    }
    return false;
}

std::vector<std::string> checkLibrary(const Library& lib, const kevrin::Dictionary& d)
{
    // Problems are added in the order of the checks: the library as a whole, then its lines, then
    // entry by entry.
    std::vector<std::string> problems;
    auto report = [&](int line, const std::string& what) {
        problems.push_back(where(lib.fileName, line) + ": " + what);
    };
    if (lib.entries.empty())
        report(1, "the library has no entries");
    if (lib.entries.size() > kMaxEntries)
        report(1, std::to_string(lib.entries.size()) + " entries: more than " + std::to_string(kMaxEntries));
    for (std::size_t i = 0; i < lib.lines.size(); ++i)
        if (lib.lines[i].size() > kCardColumns)
            report(static_cast<int>(i + 1),
                "line longer than " + std::to_string(kCardColumns) +
                    " columns: the processor does not read past column " + std::to_string(kCardColumns));

    // The key is kind and name together, so components of different kinds may share a name.
    std::set<std::pair<int, std::string>> seen;
    for (const LibraryEntry& e : lib.entries) {
        const int cmd = d.commandIndex(e.command);
        if (cmd == 0) {
            report(e.headerLine, "entry \"" + e.name + "\": unknown command " + e.command);
            // Without a command there is no target to look keywords up in, so the rest of this
            // entry is skipped.
            continue;
        }
        const kevrin::CommandInfo& target = *d.command(d.command(cmd)->target);
        if (!seen.insert({target.row().kindCode(), e.name}).second)
            report(e.headerLine, "entry \"" + e.name + "\" appears twice for its kind");
        const int set = keywordSetOf(e, target, d);
        const int t = typeIndexOf(e, target, d);
        // The reader takes a command's TYPE before its other keywords.
        if (target.row().typeCount() != 0 && !e.assignments.empty() &&
            !kevrin::sameName(e.assignments[0].keyword, "TYPE") && e.find("TYPE"))
            report(e.find("TYPE")->line, "entry \"" + e.name + "\": TYPE must come first");
        std::set<int> given;
        for (const LibraryAssignment& a : e.assignments) {
            const int ki = d.keywordIndex(target.number, a.keyword, set);
            const kevrin::KeywordInfo* k = d.keyword(ki);
            if (!k) {
                report(a.line, "entry \"" + e.name + "\": " + e.command + " has no keyword " + a.keyword);
                continue;
            }
            // Recorded before the values are checked, so a keyword with a bad value is not also
            // reported as missing.
            given.insert(ki);
            const int type = k->type();
            const std::string at = "entry \"" + e.name + "\", " + a.keyword + ": ";
            if (!isListType(type) && type != 4 && static_cast<int>(a.values.size()) > k->len())
                report(a.line,
                    at + std::to_string(a.values.size()) + " values for a keyword of " + std::to_string(k->len()));
            if (isListType(type) && static_cast<int>(a.values.size()) > k->len())
                report(
                    a.line, at + std::to_string(a.values.size()) + " items for a list of " + std::to_string(k->len()));
            if (type == 4) {
                // Sizes are in words of 4 characters. With 2 text words and a length of 6, an item
                // holds 8 characters and the keyword 24 / 8 = 3 items. The test for zero avoids a
                // division by zero.
                const std::size_t perItem = static_cast<std::size_t>(k->row().textWords()) * 4;
                const std::size_t items = perItem ? static_cast<std::size_t>(k->len()) * 4 / perItem : 1;
                if (a.values.size() > items)
                    report(a.line, at + "more text items than the keyword holds");
                for (const LibraryValue& v : a.values)
                    if (v.text.size() > perItem)
                        report(v.line, at + "text longer than " + std::to_string(perItem) + " characters");
                // Text accepts a token of any form, so the tests for numbers and names below do
                // not apply.
                continue;
            }
            for (const LibraryValue& v : a.values) {
                // &D asks for the default and so fits numeric and symbolic keywords alike.
                if (v.form == LibraryValue::Form::Default)
                    continue;
                if (isNumericType(type)) {
                    if (v.form != LibraryValue::Form::Number) {
                        report(v.line, at + "'" + v.text + "' is not a number");
                        continue;
                    }
                    // Limits of 0 and 0 mean that the keyword has none. Otherwise both ends are
                    // allowed: for 0 to 10, a value of 10 passes and 10.5 is reported.
                    const double lo = realWord(k->row().minimum()), hi = realWord(k->row().maximum());
                    if (!(lo == 0 && hi == 0) && !isMarker(v.number) && (v.number < lo || v.number > hi))
                        report(v.line, at + v.text + " outside " + formatNumber(lo) + " .. " + formatNumber(hi));
                    continue;
                }
                if (!isSymbolicType(type)) {
                    report(v.line, at + "keyword type " + std::to_string(type) + " takes no library values");
                    continue;
                }
                if (v.form == LibraryValue::Form::Number || v.form == LibraryValue::Form::Literal) {
                    report(v.line, at + "'" + v.text + "' is not a name");
                    continue;
                }
                // The referenced kind selects the rule: from 100 on, the name must be a code-word
                // of that list; 0 accepts any entry or predefined symbol; other kinds need an
                // entry whose command has exactly that kind.
                const int kind = k->row().referenceKind();
                if (kind >= 100) {
                    if (!d.symbolIndex(kind, v.text))
                        report(v.line, at + v.text + " is not a code-word of the keyword's list");
                    continue;
                }
                const LibraryEntry* ref = lib.find(v.text);
                if (kind == 0) {
                    if (!ref && !predefinedSymbol(d, v.text))
                        report(
                            v.line, at + "\"" + v.text + "\" names no entry of this library and no predefined symbol");
                } else if (!ref || entryKind(*ref, d) != kind) {
                    report(v.line, at + "\"" + v.text + "\" names no entry of this library of the referenced kind");
                }
            }
        }
        // Required keywords (default -99999 for the entry's TYPE) must be given.
        const int P = target.row().defaultArrays(), N = target.row().defaultLength(),
                  first = d.firstKeyword(target.number, set);
        // A target without default arrays (N of 0) has no required keywords, so the loop does not
        // run.
        for (int i = 0; i < target.row().keywordsPerSet() && N > 0; ++i) {
            const kevrin::KeywordInfo* k = d.keyword(first + i);
            if (!k || given.count(k->index))
                continue;
            // Each TYPE has four arrays of N words, and the + 1 selects the second of them. With P
            // = 501, N = 40, TYPE 2 and position 3 this gives 501 + 40 * 5 + 3 - 1 = 703. The
            // 64-bit casts keep the product from overflowing an int.
            const int64_t pos =
                static_cast<int64_t>(P) + static_cast<int64_t>(N) * (4 * (t - 1) + 1) + k->position() - 1;
            // A position outside the table has no default to read, so such a keyword does not
            // count as required.
            if (pos < d.image().lengths.defaultsFirst || pos > d.image().lengths.defaultsLast)
                continue;
            if (realWord(d.image().defaultWord(pos)) == kRequired)
                report(e.headerLine, "entry \"" + e.name + "\": required keyword " + k->name + " is not given");
        }
    }
    return problems;
}

namespace {

// A line that converted numbers made longer than a card, broken at blanks
// into lines of at most 80 columns; the continuation lines line up with the
// first value after "(" (or with the line's own text).
std::string wrappedLine(std::string s)
{
    std::string out;
    // In "   VALUES = ( 1 2" the parenthesis is at index 12, so continuation lines are indented by
    // 14 blanks, under the "1".
    const std::size_t paren = s.find("( ");
    const std::size_t indent = paren != std::string::npos ? paren + 2 : s.find_first_not_of(' ');
    // A line that already fits skips the loop and only gains its line end.
    while (s.size() > kCardColumns) {
        // A blank inside a quoted text is no place to break.
        std::size_t cut = s.rfind(' ', kCardColumns);
        // An odd number of quotes before the blank means that it lies inside a quoted text, so the
        // search moves left to the blank before it.
        while (cut != std::string::npos && cut > indent && std::count(s.begin(), s.begin() + cut, '"') % 2 != 0)
            cut = s.rfind(' ', cut - 1);
        // Blanks within the indent are no break points. Cutting there would give back a line just
        // as long and the loop would not end, so a line without a usable blank stays long.
        if (cut == std::string::npos || cut <= indent)
            break;
        std::string head = s.substr(0, cut);
        head.erase(head.find_last_not_of(' ') + 1);
        out += head + "\n";
        s = std::string(indent, ' ') + s.substr(s.find_first_not_of(' ', cut));
    }
    return out + s + "\n";
}

} // namespace

std::string metricLibrary(const Library& lib, const kevrin::Dictionary& d)
{
    if (!lib.english())
        throw LibraryError(lib.fileName + ":2: error: the library is not in English units");
    // Edits go to a copy, while the places stored in the entries keep referring to the unchanged
    // text in `lib`.
    std::vector<std::string> lines = lib.lines;
    lines[1] = std::string(kUnitsMarker) + "METRIC";
    for (const LibraryEntry& e : lib.entries) {
        const int cmd = d.commandIndex(e.command);
        // Throws where checkLibrary would report and go on, since numbers can't be converted
        // without the keyword's unit class.
        if (cmd == 0)
            fail(lib.fileName, e.headerLine, 0, "unknown command " + e.command);
        const kevrin::CommandInfo& target = *d.command(d.command(cmd)->target);
        const int set = keywordSetOf(e, target, d);
        // Replace numbers from the right of each line so earlier columns hold.
        std::map<std::pair<int, int>, std::pair<int, std::string>> edits; // (line, column) -> (length, text)
        for (const LibraryAssignment& a : e.assignments) {
            const kevrin::KeywordInfo* k = d.keyword(d.keywordIndex(target.number, a.keyword, set));
            if (!k)
                fail(lib.fileName, a.line, a.column, e.command + " has no keyword " + a.keyword);
            int uc = k->units();
            // Hourly values of a temperature schedule are temperatures.
            if (target.number == bdl::Cmd::DAY_SCHEDULE && k->position() == bdl::Pos::DAY_SCHEDULE::VALUES &&
                typeIndexOf(e, target, d) == bdl::Code::SCHEDULE_TYPE_TEMPERATURE)
                uc = kTemperatureClass;
            // Numbers of other types and of unit classes up to 2 stay exactly as typed.
            if (!isConvertedType(k->type()) || uc <= 2)
                continue;
            const double factor = d.unitFactor(uc);
            // A factor of 1 changes nothing, except for temperatures, which still need their
            // offset.
            if (factor == 1.0 && uc != kTemperatureClass)
                continue;
            for (const LibraryValue& v : a.values) {
                // Skipping &D, names and markers leaves their text untouched.
                if (v.form != LibraryValue::Form::Number || isMarker(v.number))
                    continue;
                // The offset comes off before scaling. With a factor of 5/9, 212 becomes 100 and
                // 70 becomes 21.111.
                const double metric = (uc == kTemperatureClass ? v.number - 32.0 : v.number) * factor;
                // Keyed by the value's own line, not the assignment's, because a list can run over
                // several lines. The stored length is that of the old token, which the new text
                // may exceed.
                edits[{v.line, v.column}] = {v.length, formatNumber(metric)};
            }
        }
        // The map is sorted by line and column, so walking it backwards replaces the rightmost
        // number first. If "70" at column 20 grows to "21.111", only text to its right moves, and
        // that has already been edited.
        for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
            std::string& s = lines[static_cast<std::size_t>(it->first.first - 1)];
            s.replace(static_cast<std::size_t>(it->first.second - 1), static_cast<std::size_t>(it->second.first),
                it->second.second);
        }
    }
    std::string out;
    // Wrapping has to wait until all entries are edited, because it adds lines and would shift the
    // line numbers that the edits use.
    for (const std::string& s : lines)
        out += wrappedLine(s);
    return out;
}

} // namespace bdllib
