// The parsed form of the BDL language definition source (data/bdl/*.bdl).
// The format is described in data/bdl/FORMAT.md.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bdlkeyc {

struct Loc
{
    std::string file;
    int line = 0;
    int column = 0;
    std::string str() const { return file + ":" + std::to_string(line) + ":" + std::to_string(column); }
};

// An error in the source, reported as file:line:column: error: text.
class SourceError : public std::runtime_error
{
public:
    SourceError(const Loc& loc, const std::string& what) : std::runtime_error(loc.str() + ": error: " + what) { }
};

struct UnitDef
{
    int cls = 0;
    float factor = 1.0f;
    std::string english, metric; // UTF-8
    Loc loc;
};

struct ListMember
{
    std::string name;
    int code = 0;
    int row = 0; // 0: the compiler chooses
    Loc loc;
};

struct ListDef
{
    int kind = 0;
    std::string name;
    bool typeList = false;
    std::vector<ListMember> members;
    Loc loc;
};

struct SymbolDef
{
    std::string name;
    int kind = 0;
    int code = 0;
    int row = 0;
    Loc loc;
};

struct CommandDef
{
    int number = 0;
    std::string name;
    std::string abbrev;
    std::string alias; // target name, empty when not an alias
    std::optional<int> cls;
    int code2 = 0;
    int kind = 0;
    int cap = 0;
    std::optional<int> header;
    std::optional<int> extraAbs;
    std::optional<int> extraPlus;
    int ownLink = 0;
    int parentLink = 0;
    int types = 0;
    Loc loc;
};

struct DefaultItem
{
    enum class Kind { Number, Blank, Name } kind = Kind::Number;
    float number = 0.0f;
    std::string name;
};

struct DefaultSpec
{
    std::vector<DefaultItem> items; // empty: not given
    Loc loc;
};

struct KeywordDef
{
    std::string name;
    Loc loc;
    int pos = 0; // 0: next free
    int type = 0;
    int len = 1;
    int uc = 0;
    float min = 0.0f, max = 0.0f;
    std::string list; // list name (word 10 = its kind)
    std::string ref; // command name (word 10 = its kind code)
    std::optional<int> refKind;
    std::optional<int> words; // text: words per item
    int builtin = 0;
    std::string abbrev;
    std::string share;
    DefaultSpec dflt;
    std::vector<std::pair<std::string, DefaultSpec>> typeDefaults; // TYPE code-word -> default
    // FROM directive (sub-commands): copy the parent's keywords in [fromFirst, fromLast].
    std::string fromCommand;
    int fromFirst = 0, fromLast = 0;
};

struct KeywordSet
{
    std::string typeName; // TYPESET code-word; empty for the unnamed set
    Loc loc;
    std::vector<KeywordDef> keywords;
};

struct KeywordBlock
{
    std::string command;
    Loc loc;
    std::vector<KeywordSet> sets;
};

struct GlobalVar
{
    std::string name;
    int value = 0, type = 0, attr = 0;
    bool isProtected = false;
    Loc loc;
};

struct FunctionTable
{
    int symbols = 500, constants = 500, literals = 2000, labels = 200;
    std::vector<GlobalVar> globals;
    bool given = false;
    Loc loc;
};

struct Source
{
    std::vector<UnitDef> units;
    std::vector<ListDef> lists;
    std::vector<SymbolDef> symbols;
    std::vector<std::pair<int, int>> reserved; // row ranges
    std::vector<Loc> reservedLoc;
    std::vector<CommandDef> commands;
    std::vector<KeywordBlock> blocks;
    FunctionTable function;
    int symbolRows = 0;
    int symbolCapacity = 0;
    Loc symbolsLoc;
};

// Parses one file into `source` (appending). Throws SourceError.
void parseFile(const std::filesystem::path& path, Source& source);
void parseText(const std::string& text, const std::string& fileName, Source& source);

} // namespace bdlkeyc
