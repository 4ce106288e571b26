// Component library files (ZAZUVI.DAT, ZAZUVIm.DAT and user libraries):
// reading, checking against the keyword tables, and the metric twin.
//
// A library file is text: line 1 "$LIBRARY-NAME <title>", line 2
// "$UNITS ENGLISH|METRIC", then entries. An entry starts with
// "$LIBRARY-ENTRY " + name (32 columns) + command (16 columns) + category,
// has up to two "$" description lines and then the component's keyword text
// ("KEYWORD = value" assignments) closed by "..". Other "$" lines before the
// first entry are comments.
#pragma once

#include "platform/kevrin32/Dictionary.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bdllib {

// A malformed library file: the message names file, line and column.
class LibraryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One value of an assignment, with its place in the text.
struct LibraryValue
{
    enum class Form { Number, Word, Name, Literal, Default };
    Form form = Form::Word;
    std::string text; // as written (without quotes or asterisks)
    double number = 0;
    int line = 0; // 1-based line in the file
    int column = 0; // 1-based column of the first character of the token
    int length = 0; // characters of the token in the file
};

struct LibraryAssignment
{
    std::string keyword;
    int line = 0;
    int column = 0;
    bool list = false; // written in parentheses
    std::vector<LibraryValue> values;
};

struct LibraryEntry
{
    std::string name;
    std::string command;
    std::string category;
    std::string description1;
    std::string description2;
    int headerLine = 0; // 1-based
    std::vector<LibraryAssignment> assignments;
    const LibraryAssignment* find(std::string_view keyword) const;
};

struct Library
{
    std::string fileName;
    std::string title;
    std::string units; // text after "$UNITS ", trailing blanks removed
    std::vector<std::string> lines; // the file, one string per line (no line ends)
    std::vector<LibraryEntry> entries;

    bool english() const { return units.rfind("ENGLISH", 0) == 0; }
    bool metric() const { return units.rfind("METRIC", 0) == 0; }
    const LibraryEntry* find(std::string_view name) const;
};

// Parses a library text. Throws LibraryError (file:line:column: message).
Library parseLibrary(std::string_view text, const std::string& fileName);
Library readLibrary(const std::filesystem::path& path);

// Checks every entry against the keyword tables: the header's command
// exists; every keyword resolves in the command's keyword set; every value
// has a form the keyword's type accepts, lies within the keyword's limits
// and fits its length; code-words belong to the keyword's list; component
// names refer to entries of this library of the referenced kind (or to
// predefined symbols); required keywords are given; names are unique per
// kind. Returns the problems found ("file:line: message"), none when sound.
std::vector<std::string> checkLibrary(const Library& library, const kevrin::Dictionary& dictionary);

// The metric twin of an English library: the same text with "$UNITS METRIC"
// and every number converted with its keyword's unit class (temperatures of
// class 8 take the offset; types that are never converted keep their
// values). Throws LibraryError when the library is not English or a keyword
// does not resolve.
std::string metricLibrary(const Library& english, const kevrin::Dictionary& dictionary);

// The value forms a generator writes, and whether a keyword type takes them.
enum class ValueForm { Number, NumberList, Word, Name, NameList, Text };
bool typeAcceptsForm(int keywordType, ValueForm form);

} // namespace bdllib
