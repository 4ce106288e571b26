#include "tools/bdlkeyc/Compiler.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace bdlkeyc {

using bdlkey::KeyTableImage;
using bdlkey::textToWords;
using bdlkey::wordOf;

namespace {

constexpr int kMaxKeywordsPerSet = 9987;
constexpr int kMaxLen = 998;
constexpr int64_t kWorkArrayWords = 18000000;
constexpr int kHeaderDefault = 16;
const int32_t kBlankWord = 0x20202020;

bool isListType(int t) { return (t >= 11 && t <= 18) || t == 20; }
bool isSymbolicType(int t) { return t == 2 || t == 3 || t == 8 || t == 10 || t == 12 || t == 13 || t == 18 || t == 20; }
bool isNumericType(int t) { return t == 1 || t == 5 || t == 6 || t == 7 || t == 11 || t == 15 || t == 16; }
bool isTextType(int t) { return t == 4; }
bool isMarker(int32_t w) { return bdlkey::isMarkerWord(w); }

// UTF-8 to Windows-1252 (the unit labels use Latin-1 characters only).
std::string toCp1252(const std::string& s, const Loc& loc)
{
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
            const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            if (cp < 0xA0 || cp > 0xFF)
                throw SourceError(loc, "character U+" + std::to_string(cp) + " has no Windows-1252 form here");
            out.push_back(static_cast<char>(cp));
            i += 2;
        } else {
            throw SourceError(loc, "text outside Latin-1 cannot be written to the keyword file");
        }
    }
    return out;
}

struct Kw
{
    const KeywordDef* def = nullptr; // the definition (the parent's, for FROM copies)
    std::string name;
    Loc loc;
    int pos = 0;
    int extent = 1;
    int row = 0;
    bool copied = false; // a FROM copy: the parent's per-TYPE defaults do not apply
};

struct Cmd
{
    const CommandDef* def = nullptr;
    int number = 0;
    int target = 0; // alias target
    std::vector<std::vector<Kw>> sets; // one per TYPE when the records repeat, else one
    const ListDef* typeList = nullptr;
    int base = 1, L = 0, N = 0, K = 0, T = 1;
    int firstRow = 0, P = 0, firstComp = 0, header = 0, extra = 0;
    bool hasKeywords() const { return !sets.empty() && !sets[0].empty(); }
};

std::string ident(const std::string& name)
{
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (std::isalnum(static_cast<unsigned char>(c)))
            out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        else if (c == '+')
            out += "_PLUS_";
        else if (c == '&')
            out += "_AND_";
        else if (c == '*' && i == 0)
            out += "HIDDEN_";
        else
            out.push_back('_');
    }
    while (out.find("__") != std::string::npos)
        out.replace(out.find("__"), 2, "_");
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0])))
        out = "N" + out;
    return out;
}

// Collects "name = value" lines of one namespace, keeping identifiers unique.
struct NsWriter
{
    std::string ns;
    std::vector<std::pair<std::string, long long>> items;
    std::map<std::string, std::string> used; // identifier -> source name
    explicit NsWriter(std::string name) : ns(std::move(name)) { }
    void add(const std::string& name, long long value)
    {
        const std::string id = ident(name);
        auto [it, fresh] = used.emplace(id, name);
        if (!fresh)
            throw std::runtime_error("generated header: " + it->second + " and " + name + " both become " + ns +
                "::" + id + "; rename one of them");
        items.emplace_back(id, value);
    }
    void write(std::ostringstream& os, const std::string& indent = "") const
    {
        os << indent << "namespace " << ns << " {\n";
        for (const auto& [id, v] : items)
            os << indent << "inline constexpr int " << id << " = " << v << ";\n";
        os << indent << "} // namespace " << ns << "\n";
    }
};

class Compiler
{
public:
    explicit Compiler(const Source& s) : src_(s) { }

    Compiled run()
    {
        checkUnits();
        collectCommands();
        collectLists();
        resolveKeywords();
        allocateRows();
        Compiled out;
        out.english = buildImage();
        out.metric = buildMetric(out.english);
        out.header = buildHeader();
        return out;
    }

private:
    const Source& src_;
    std::vector<const UnitDef*> units_ = std::vector<const UnitDef*>(bdlkey::kUnitClasses + 1, nullptr);
    std::vector<Cmd> cmds_; // index = number - 1
    std::map<std::string, int> cmdByName_;
    std::map<std::string, const ListDef*> listByName_;
    std::map<int, const ListDef*> listByKind_;
    // symbol rows
    struct SymRow
    {
        std::string name;
        int kind = 0, code = 0;
        bool used = false;
    };
    std::vector<SymRow> rows_;
    std::map<std::pair<const ListDef*, std::string>, int> memberRow_;
    std::map<const SymbolDef*, int> symbolRow_;

    // ---------------------------------------------------------------- units
    void checkUnits()
    {
        for (const UnitDef& u : src_.units) {
            if (u.cls < 1 || u.cls > bdlkey::kUnitClasses)
                throw SourceError(u.loc, "unit class " + std::to_string(u.cls) + " outside 1..300");
            if (units_[u.cls])
                throw SourceError(u.loc,
                    "unit class " + std::to_string(u.cls) + " is defined twice (first at " + units_[u.cls]->loc.str() +
                        ")");
            if (toCp1252(u.english, u.loc).size() > 16 || toCp1252(u.metric, u.loc).size() > 16)
                throw SourceError(u.loc, "a unit label is longer than 16 characters");
            units_[u.cls] = &u;
        }
    }

    float factorOf(int uc) const
    {
        return uc >= 1 && uc <= bdlkey::kUnitClasses && units_[uc] ? units_[uc]->factor : 1.0f;
    }

    // ------------------------------------------------------------- commands
    void collectCommands()
    {
        std::vector<const CommandDef*> defs;
        for (const CommandDef& c : src_.commands)
            defs.push_back(&c);
        std::sort(defs.begin(), defs.end(), [](auto a, auto b) { return a->number < b->number; });
        for (std::size_t i = 0; i < defs.size(); ++i) {
            const CommandDef& c = *defs[i];
            if (c.number != static_cast<int>(i) + 1)
                throw SourceError(c.loc,
                    "command numbers must run 1..N without gaps or repeats; found " + std::to_string(c.number) +
                        " where " + std::to_string(i + 1) + " was expected");
            if (c.name.size() > 16)
                throw SourceError(c.loc, "command name " + c.name + " is longer than 16 characters");
            if (c.abbrev.size() > 8)
                throw SourceError(c.loc, "abbreviation of " + c.name + " is longer than 8 characters");
            if (cmdByName_.count(c.name))
                throw SourceError(c.loc, "command " + c.name + " is defined twice");
            if (c.alias.empty() && (c.kind == 71 || c.kind == 99 || c.kind < 0 || c.kind > 98))
                throw SourceError(c.loc, "kind code " + std::to_string(c.kind) + " is not allowed for a command");
            if (c.cap < 0)
                throw SourceError(c.loc, "capacity must not be negative (aliases use alias=)");
            cmdByName_[c.name] = c.number;
            Cmd cmd;
            cmd.def = &c;
            cmd.number = c.number;
            cmds_.push_back(cmd);
        }
        if (cmds_.empty())
            throw SourceError({"(source)", 0, 0}, "no COMMAND is defined");
        if (cmds_.size() > 150)
            throw SourceError(cmds_.back().def->loc, "more than 150 commands");
        for (Cmd& c : cmds_) {
            if (c.def->alias.empty())
                continue;
            auto it = cmdByName_.find(c.def->alias);
            if (it == cmdByName_.end())
                throw SourceError(c.def->loc, "alias target " + c.def->alias + " is not a command");
            if (!cmds_[it->second - 1].def->alias.empty())
                throw SourceError(c.def->loc, "alias target " + c.def->alias + " is itself an alias");
            c.target = it->second;
        }
    }

    // ---------------------------------------------------------------- lists
    void collectLists()
    {
        for (const ListDef& l : src_.lists) {
            if (l.kind < 100)
                throw SourceError(l.loc, "list kinds are 100 or more");
            if (listByKind_.count(l.kind))
                throw SourceError(l.loc,
                    "list kind " + std::to_string(l.kind) + " is used twice (first by " + listByKind_[l.kind]->name +
                        ")");
            if (listByName_.count(l.name))
                throw SourceError(l.loc, "list " + l.name + " is defined twice");
            if (l.members.empty())
                throw SourceError(l.loc, "list " + l.name + " has no members");
            std::set<std::string> names;
            for (const ListMember& m : l.members) {
                if (m.name.size() > 32)
                    throw SourceError(m.loc, "code-word " + m.name + " is longer than 32 characters");
                if (!names.insert(m.name).second)
                    throw SourceError(m.loc, "code-word " + m.name + " appears twice in list " + l.name);
                if (m.code >= 9997 && m.code <= 9999)
                    throw SourceError(m.loc, "codes 9997-9999 are kept for the user interface's special items");
            }
            listByKind_[l.kind] = &l;
            listByName_[l.name] = &l;
        }
        for (const SymbolDef& s : src_.symbols)
            if (s.kind < 0 || s.name.size() > 32)
                throw SourceError(s.loc, "a symbol needs a kind of 0 or more and a name of at most 32 characters");
    }

    // ------------------------------------------------------------- keywords
    void checkKeyword(const KeywordDef& k)
    {
        const Loc& l = k.loc;
        if (k.name.size() > 16)
            throw SourceError(l, "keyword name " + k.name + " is longer than 16 characters");
        if (k.abbrev.size() > 8)
            throw SourceError(l, "abbreviation of " + k.name + " is longer than 8 characters");
        if (k.name.rfind("LIKE", 0) == 0 || k.name == "EXCEPT" || k.name == "LIBRARY-ENTRY" || k.name == "NAME" ||
            k.name == "..")
            throw SourceError(l, "keyword name " + k.name + " is a reserved word of the reader");
        if (k.type < 1 || k.type > 20 || k.type == 9 || k.type == 14 || k.type == 17 || k.type == 19)
            throw SourceError(l, "value type " + std::to_string(k.type) + " has no reader");
        if (k.len < 1 || k.len > kMaxLen)
            throw SourceError(l, "LEN must lie in 1.." + std::to_string(kMaxLen));
        if (k.uc < 0 || k.uc > bdlkey::kUnitClasses)
            throw SourceError(l, "unit class outside 0..300");
        if (k.uc != 0 && !isNumericType(k.type))
            throw SourceError(l, "only numeric keywords take a unit class");
        if (isSymbolicType(k.type)) {
            const int given = !k.list.empty() + !k.ref.empty() + k.refKind.has_value();
            if (given != 1)
                throw SourceError(l, "a symbolic keyword needs exactly one of list=, ref=, refkind=");
            if (!k.list.empty() && !listByName_.count(k.list))
                throw SourceError(l, "unknown list " + k.list);
            if (!k.ref.empty()) {
                auto it = cmdByName_.find(k.ref);
                if (it == cmdByName_.end())
                    throw SourceError(l, "unknown command " + k.ref + " in ref=");
                if (cmds_[it->second - 1].def->kind == 0 && cmds_[it->second - 1].def->alias.empty())
                    throw SourceError(l, "command " + k.ref + " takes no names, so nothing can refer to it");
            }
        } else if (!k.list.empty() || !k.ref.empty() || k.refKind) {
            throw SourceError(l, "list=, ref= and refkind= belong to symbolic keywords");
        }
        if (k.words && !isTextType(k.type))
            throw SourceError(l, "words= belongs to text keywords");
    }

    int refWord10(const KeywordDef& k) const
    {
        if (!k.list.empty())
            return listByName_.at(k.list)->kind;
        if (!k.ref.empty()) {
            const Cmd& c = cmds_[cmdByName_.at(k.ref) - 1];
            return c.target ? cmds_[c.target - 1].def->kind : c.def->kind;
        }
        return k.refKind.value_or(0);
    }

    std::vector<Kw> resolveSet(const Cmd& cmd, const KeywordSet& set)
    {
        std::vector<Kw> out;
        std::map<int, std::string> occupied;
        std::map<std::string, std::size_t> byName;
        int nextFree = 1;
        auto place = [&](Kw kw, bool shared) {
            if (byName.count(kw.name))
                throw SourceError(kw.loc, "keyword " + kw.name + " appears twice in " + cmd.def->name);
            for (int p = kw.pos; p < kw.pos + kw.extent; ++p) {
                auto it = occupied.find(p);
                if (it != occupied.end() && !shared)
                    throw SourceError(kw.loc,
                        "keyword " + kw.name + " overlaps " + it->second + " at position " + std::to_string(p) +
                            " (use share= for two names of one value)");
                if (it == occupied.end())
                    occupied[p] = kw.name;
            }
            nextFree = std::max(nextFree, kw.pos + kw.extent);
            byName[kw.name] = out.size();
            out.push_back(kw);
        };
        for (const KeywordDef& k : set.keywords) {
            if (!k.fromCommand.empty()) {
                auto it = cmdByName_.find(k.fromCommand);
                if (it == cmdByName_.end())
                    throw SourceError(k.loc, "unknown command " + k.fromCommand + " in FROM");
                const Cmd& parent = cmds_[it->second - 1];
                if (!parent.hasKeywords())
                    throw SourceError(k.loc, "FROM " + k.fromCommand + ": that command has no keywords (yet)");
                bool any = false;
                for (const Kw& pk : parent.sets[0]) {
                    if (pk.pos < k.fromFirst || pk.pos > k.fromLast || isListType(pk.def->type))
                        continue;
                    Kw kw = pk;
                    kw.loc = k.loc;
                    kw.copied = true;
                    place(kw, byName.count(pk.name) == 0 && occupied.count(pk.pos) && pk.def->share.size());
                    any = true;
                }
                if (!any)
                    throw SourceError(k.loc, "FROM " + k.fromCommand + " copies no keyword");
                continue;
            }
            checkKeyword(k);
            Kw kw;
            kw.def = &k;
            kw.name = k.name;
            kw.loc = k.loc;
            kw.extent = isListType(k.type) ? 1 : k.len;
            bool shared = false;
            if (!k.share.empty()) {
                auto it = byName.find(k.share);
                if (it == byName.end())
                    throw SourceError(k.loc, "share=" + k.share + " names no earlier keyword of this command");
                kw.pos = k.pos ? k.pos : out[it->second].pos;
                shared = true;
            } else {
                kw.pos = k.pos ? k.pos : nextFree;
            }
            if (kw.pos < 1)
                throw SourceError(k.loc, "positions start at 1");
            place(kw, shared);
        }
        if (static_cast<int>(out.size()) > kMaxKeywordsPerSet)
            throw SourceError(set.loc, "more than 9987 keywords in one set");
        return out;
    }

    void resolveKeywords()
    {
        std::map<std::string, const KeywordBlock*> blocks;
        for (const KeywordBlock& b : src_.blocks) {
            auto it = cmdByName_.find(b.command);
            if (it == cmdByName_.end())
                throw SourceError(b.loc, "KEYWORDS for unknown command " + b.command);
            if (blocks.count(b.command))
                throw SourceError(b.loc,
                    "a second KEYWORDS block for " + b.command + " (the first is at " + blocks[b.command]->loc.str() +
                        ")");
            if (!cmds_[it->second - 1].def->alias.empty())
                throw SourceError(
                    b.loc, b.command + " is an alias: its keywords are those of " + cmds_[it->second - 1].def->alias);
            blocks[b.command] = &b;
        }
        // Commands whose keywords are copies (FROM) come after the others.
        auto usesFrom = [](const KeywordBlock* b) {
            for (const auto& s : b->sets)
                for (const auto& k : s.keywords)
                    if (!k.fromCommand.empty())
                        return true;
            return false;
        };
        for (int pass = 0; pass < 2; ++pass)
            for (Cmd& c : cmds_) {
                auto it = blocks.find(c.def->name);
                if (it == blocks.end() || usesFrom(it->second) != (pass == 1))
                    continue;
                resolveCommand(c, *it->second);
            }
        for (Cmd& c : cmds_)
            if (!c.target && !c.hasKeywords() && c.def->types != 0)
                throw SourceError(c.def->loc, c.def->name + " has TYPE values but no keywords");
    }

    void resolveCommand(Cmd& c, const KeywordBlock& b)
    {
        const int types = c.def->types;
        const int n = std::abs(types);
        c.T = n >= 2 ? n : 1;
        const bool repeating = types < -1;
        if (!repeating && (b.sets.size() != 1 || !b.sets[0].typeName.empty()))
            throw SourceError(b.loc, "TYPESET belongs to commands whose keyword records repeat per TYPE (types < -1)");
        std::vector<std::vector<Kw>> sets;
        for (const KeywordSet& s : b.sets)
            sets.push_back(resolveSet(c, s));
        // TYPE keyword and its list.
        if (types != 0) {
            for (std::size_t i = 0; i < sets.size(); ++i) {
                if (sets[i].empty() || sets[i][0].name != "TYPE")
                    throw SourceError(b.sets[i].loc, c.def->name + ": TYPE must be the first keyword");
            }
            const KeywordDef* t = sets[0][0].def;
            if (t->list.empty())
                throw SourceError(t->loc, "the TYPE keyword needs list=");
            const ListDef* l = listByName_.at(t->list);
            if (!l->typeList)
                throw SourceError(t->loc, "list " + l->name + " must be declared type-list");
            std::set<int> codes;
            for (const ListMember& m : l->members) {
                if (m.code < 1 || m.code > n)
                    throw SourceError(m.loc,
                        "TYPE code " + std::to_string(m.code) + " of " + l->name + " outside 1.." + std::to_string(n) +
                            " (" + c.def->name + " has " + std::to_string(n) + " TYPE values)");
                codes.insert(m.code);
            }
            if (static_cast<int>(codes.size()) != n)
                throw SourceError(l->loc, "list " + l->name + " must give every TYPE code 1.." + std::to_string(n));
            c.typeList = l;
        }
        if (repeating) {
            if (b.sets.size() == 1 && b.sets[0].typeName.empty()) {
                sets.assign(n, sets[0]);
            } else {
                if (static_cast<int>(b.sets.size()) != n)
                    throw SourceError(
                        b.loc, c.def->name + " needs one TYPESET per TYPE value (" + std::to_string(n) + ")");
                for (int t = 0; t < n; ++t) {
                    const int code = typeCode(c, b.sets[t].typeName, b.sets[t].loc);
                    if (code != t + 1)
                        throw SourceError(b.sets[t].loc,
                            "TYPESETs must follow the TYPE codes in order; " + b.sets[t].typeName + " has code " +
                                std::to_string(code));
                    if (sets[t].size() != sets[0].size())
                        throw SourceError(b.sets[t].loc,
                            "every TYPESET must hold the same number of keywords (" + std::to_string(sets[0].size()) +
                                ")");
                }
            }
        }
        c.sets = std::move(sets);
        c.K = static_cast<int>(c.sets[0].size());
        c.base = c.sets[0][0].pos;
        int maxEnd = 0;
        for (const auto& s : c.sets)
            for (const Kw& k : s) {
                if (k.pos < c.base)
                    throw SourceError(k.loc,
                        "keyword " + k.name + " lies before the first keyword's position " + std::to_string(c.base));
                maxEnd = std::max(maxEnd, k.pos + k.extent - 1);
            }
        c.L = maxEnd - c.base + 1;
        c.N = c.base == 1 ? c.L : maxEnd;
    }

    int typeCode(const Cmd& c, const std::string& name, const Loc& loc) const
    {
        if (!c.typeList)
            throw SourceError(loc, c.def->name + " has no TYPE keyword, so " + name + " names no TYPE");
        for (const ListMember& m : c.typeList->members)
            if (m.name == name)
                return m.code;
        throw SourceError(loc, name + " is not a TYPE of " + c.def->name + " (list " + c.typeList->name + ")");
    }

    // ---------------------------------------------------------- symbol rows
    void allocateRows()
    {
        const int n1 = src_.symbolRows;
        if (n1 <= 0 || src_.symbolCapacity < n1)
            throw SourceError(src_.symbolsLoc, "SYMBOLS needs rows= and a capacity= of at least rows");
        rows_.assign(n1 + 1, SymRow{});
        std::vector<bool> reserved(n1 + 1, false);
        for (std::size_t i = 0; i < src_.reserved.size(); ++i) {
            auto [a, b] = src_.reserved[i];
            if (a < 1 || b > n1)
                throw SourceError(src_.reservedLoc[i], "reserved rows outside 1..N1");
            for (int r = a; r <= b; ++r)
                reserved[r] = true;
        }
        auto take = [&](int row, const std::string& name, int kind, int code, const Loc& loc) {
            if (row < 1 || row > n1)
                throw SourceError(loc, "row " + std::to_string(row) + " outside 1.." + std::to_string(n1));
            if (reserved[row])
                throw SourceError(loc, "row " + std::to_string(row) + " is reserved");
            if (rows_[row].used)
                throw SourceError(loc, "row " + std::to_string(row) + " is already taken by " + rows_[row].name);
            rows_[row] = SymRow{name, kind, code, true};
        };
        std::vector<const ListDef*> lists;
        for (const auto& [kind, l] : listByKind_)
            lists.push_back(l);
        for (const ListDef* l : lists)
            for (const ListMember& m : l->members)
                if (m.row) {
                    take(m.row, m.name, l->kind, m.code, m.loc);
                    memberRow_[{l, m.name}] = m.row;
                }
        for (const SymbolDef& s : src_.symbols)
            if (s.row) {
                take(s.row, s.name, s.kind, s.code, s.loc);
                symbolRow_[&s] = s.row;
            }
        int next = 15;
        auto nextFree = [&](const Loc& loc) {
            while (next <= n1 && (rows_[next].used || reserved[next]))
                ++next;
            if (next > n1)
                throw SourceError(loc, "the " + std::to_string(n1) + " predefined symbol rows are all taken");
            return next;
        };
        // TYPE lists first, so that their rows stay below 1024 as the table grows.
        for (bool typeLists : {true, false})
            for (const ListDef* l : lists)
                if (l->typeList == typeLists)
                    for (const ListMember& m : l->members)
                        if (!m.row) {
                            const int r = nextFree(m.loc);
                            take(r, m.name, l->kind, m.code, m.loc);
                            memberRow_[{l, m.name}] = r;
                        }
        for (const SymbolDef& s : src_.symbols)
            if (!s.row) {
                const int r = nextFree(s.loc);
                take(r, s.name, s.kind, s.code, s.loc);
                symbolRow_[&s] = r;
            }
    }

    // ------------------------------------------------------------- defaults
    int32_t defaultWord(const Cmd& c, const Kw& kw, int t, int item) const
    {
        const KeywordDef& k = *kw.def;
        const DefaultSpec* spec = &k.dflt;
        for (const auto& [name, d] : k.typeDefaults) {
            if (kw.copied)
                break;
            if (c.T == 1)
                throw SourceError(d.loc, c.def->name + " has no TYPE sets, so default[" + name + "] cannot apply");
            if (typeCode(c, name, d.loc) == t)
                spec = &d;
        }
        if (spec->items.empty())
            return isTextType(k.type) ? kBlankWord : wordOf(bdlkey::kNoDefault);
        const DefaultItem& it = spec->items[std::min<std::size_t>(item, spec->items.size() - 1)];
        // A sub-command has no TYPE: whether a keyword with per-TYPE defaults
        // applies is decided where its values land in the parent. "Does not
        // apply" here would wipe every value the sub-command gives.
        if (kw.copied && !k.typeDefaults.empty() && it.kind == DefaultItem::Kind::Number &&
            wordOf(it.number) == wordOf(bdlkey::kNotApplicable))
            return wordOf(bdlkey::kNoDefault);
        switch (it.kind) {
        case DefaultItem::Kind::Blank:
            if (!isTextType(k.type))
                throw SourceError(spec->loc, "blank is the default of text keywords only");
            return kBlankWord;
        case DefaultItem::Kind::Number:
            if (isTextType(k.type))
                throw SourceError(spec->loc, "a text keyword's default is blank");
            if (isSymbolicType(k.type) && !isMarker(wordOf(it.number)) && it.number != 0.0f)
                throw SourceError(spec->loc, "a symbolic keyword's default is a code-word, a marker or 0 (none)");
            if (isSymbolicType(k.type) && it.number == 0.0f)
                return 0;
            return wordOf(it.number);
        case DefaultItem::Kind::Name: {
            if (k.list.empty())
                throw SourceError(spec->loc, "default " + it.name + ": only code-word keywords take a name as default");
            const ListDef* l = listByName_.at(k.list);
            auto r = memberRow_.find({l, it.name});
            if (r == memberRow_.end())
                throw SourceError(spec->loc, it.name + " is not a code-word of list " + l->name);
            return r->second;
        }
        }
        return 0;
    }

    // ---------------------------------------------------------------- image
    // Record 1: factor, metric name, English name for classes 1..300.
    std::vector<int32_t> unitRecord() const
    {
        std::vector<int32_t> units(bdlkey::kUnitTableWords, 0);
        for (int u = 1; u <= bdlkey::kUnitClasses; ++u) {
            const UnitDef* d = units_[u];
            const bdlkey::UnitRow<int32_t> row(std::span<int32_t>(units).subspan(
                static_cast<std::size_t>(u - 1) * bdlkey::kUnitWordsPerClass, bdlkey::kUnitWordsPerClass));
            row.factor() = wordOf(d ? d->factor : 1.0f);
            const auto metric = textToWords(d ? toCp1252(d->metric, d->loc) : "", 4);
            const auto english = textToWords(d ? toCp1252(d->english, d->loc) : "", 4);
            std::ranges::copy(metric, row.metricLabel().begin());
            std::ranges::copy(english, row.englishLabel().begin());
        }
        return units;
    }

    // Record 2's row counts, and the keyword rows numbered in command order.
    bdlkey::Lengths numberRows()
    {
        bdlkey::Lengths L;
        L.units = 0;
        L.symbolRows = src_.symbolRows;
        L.symbolCapacity = src_.symbolCapacity;
        L.keywordLower = src_.symbolCapacity + 1;
        L.commands = static_cast<int>(cmds_.size());

        // Keyword rows in command order.
        int row = L.keywordLower;
        for (Cmd& c : cmds_) {
            if (c.target || !c.hasKeywords())
                continue;
            c.firstRow = row;
            for (auto& s : c.sets)
                for (Kw& k : s)
                    k.row = row++;
        }
        L.keywordUpper = row - 1;
        if (L.keywordUpper < L.keywordLower)
            throw SourceError(cmds_[0].def->loc, "no command has keywords");
        if (cmds_[0].firstRow != L.keywordLower)
            throw SourceError(cmds_[0].def->loc, "command 1 must have keywords: keyword numbers count from its first");

        return L;
    }

    // Record 4: each command's default arrays (status, given, status, value
    // for every TYPE), placed after the keyword rows; records their bounds
    // A..B in the lengths.
    std::vector<int32_t> defaultRecord(bdlkey::Lengths& L)
    {
        const int64_t A = static_cast<int64_t>(L.keywordUpper) * bdlkey::kKeywordRowWords + 1;
        int64_t next = A;
        for (Cmd& c : cmds_) {
            if (c.target || !c.hasKeywords())
                continue;
            c.P = static_cast<int>(next);
            next += static_cast<int64_t>(4) * c.T * c.N;
        }
        const int64_t B = next - 1;
        if (B >= kWorkArrayWords)
            throw SourceError(src_.symbolsLoc, "the default tables do not fit the work array");
        std::vector<int32_t> defaults(static_cast<std::size_t>(B - A + 1), 0);
        auto at = [&](int64_t pos) -> int32_t& { return defaults[static_cast<std::size_t>(pos - A)]; };
        for (const Cmd& c : cmds_) {
            if (c.target || !c.hasKeywords())
                continue;
            for (int t = 1; t <= c.T; ++t) {
                auto slot = [&](int k, int p) {
                    return static_cast<int64_t>(c.P) + static_cast<int64_t>(c.N) * (4 * (t - 1) + k) + p - 1;
                };
                for (int p = 1; p <= c.N; ++p) {
                    at(slot(0, p)) = 0;
                    at(slot(1, p)) = wordOf(bdlkey::kNotApplicable);
                    at(slot(2, p)) = 0;
                    at(slot(3, p)) = wordOf(bdlkey::kNotApplicable);
                }
                const auto& set = c.sets[c.sets.size() == 1 ? 0 : t - 1];
                std::set<int> done;
                for (const Kw& k : set) {
                    if (done.count(k.pos))
                        continue; // a shared position keeps the first keyword's default
                    for (int i = 0; i < k.extent; ++i) {
                        const int p = k.pos + i;
                        const int32_t v = defaultWord(c, k, t, i);
                        at(slot(0, p)) = 1;
                        at(slot(1, p)) = v;
                        at(slot(2, p)) = 1;
                        at(slot(3, p)) = v;
                        done.insert(p);
                    }
                }
            }
        }
        L.defaultsFirst = static_cast<int32_t>(A);
        L.defaultsLast = static_cast<int32_t>(B);
        L.exprFirst = 0;
        L.exprLast = 0;

        return defaults;
    }

    // Places every command's component rows after the default tables and
    // records the last word filled.
    void placeComponentRows(bdlkey::Lengths& L)
    {
        const int64_t B = L.defaultsLast;
        // Component rows (5 words used of each) are numbered on the 16-word grid
        // of the symbol rows, as the processor addresses them: component k
        // starts at 16 (k - 1) + 1. They lie beyond the default tables, and E
        // covers the last one, so that blocks placed from E on never reach them.
        int64_t comp = (B + 15) / 16 + 1;
        for (Cmd& c : cmds_) {
            if (c.target || c.def->cap <= 0)
                continue;
            c.firstComp = static_cast<int>(comp);
            comp += c.def->cap;
        }
        const int64_t E = std::max<int64_t>(B, (comp - 1) * 16);
        if (E + 1000 > kWorkArrayWords)
            throw SourceError(src_.symbolsLoc, "the tables and component rows do not fit the work array");
        L.lastFilled = static_cast<int32_t>(E);
    }

    // Record 3: the symbol, keyword and command rows.
    void fillTables(KeyTableImage& img)
    {
        img.tables.assign(img.lengths.tablesWords(), 0);
        const bdlkey::Lengths& L = img.lengths;
        for (int r = 1; r <= L.symbolRows; ++r) {
            const bdlkey::SymbolRow<int32_t> w(img.symbolRow(r));
            const auto name = textToWords(rows_[r].used ? rows_[r].name : "", 8);
            std::ranges::copy(name, w.name().begin());
            if (rows_[r].used) {
                w.kindCode() = rows_[r].kind;
                w.definedLine() = 1; // defined
                w.ordinal() = rows_[r].code;
            }
        }
        for (Cmd& c : cmds_) {
            if (c.target)
                continue;
            c.header = c.def->header.value_or(c.def->cap > 0 ? kHeaderDefault : 0);
            if (c.def->extraAbs)
                c.extra = *c.def->extraAbs;
            else if (c.def->extraPlus)
                c.extra = c.L + *c.def->extraPlus;
            else
                c.extra = c.def->cap > 0 ? c.L : 0;
            for (const auto& s : c.sets)
                for (const Kw& k : s) {
                    const bdlkey::KeywordRow<int32_t> w(img.keywordRow(k.row));
                    const KeywordDef& d = *k.def;
                    const auto name = textToWords(k.name, 4);
                    const auto abbr = textToWords(d.abbrev, 2);
                    std::ranges::copy(name, w.name().begin());
                    std::ranges::copy(abbr, w.abbreviation().begin());
                    w.unitClass() = d.uc;
                    w.valueType() = d.type;
                    w.valueCount() = d.len;
                    if (isSymbolicType(d.type)) {
                        w.referenceKind() = refWord10(d);
                        w.builtinList() = d.builtin;
                    } else if (isTextType(d.type)) {
                        w.textWords() = d.words.value_or(d.len);
                        w.maximum() = 0;
                    } else {
                        w.minimum() = wordOf(d.min);
                        w.maximum() = wordOf(d.max);
                    }
                    w.position() = k.pos;
                }
        }
        for (const Cmd& c : cmds_) {
            const bdlkey::CommandRow<int32_t> w(img.commandRow(c.number));
            const Cmd& src = c.target ? cmds_[c.target - 1] : c;
            const auto name = textToWords(c.def->name, 4);
            const auto abbr = textToWords(c.def->abbrev, 2);
            std::ranges::copy(name, w.name().begin());
            std::ranges::copy(abbr, w.abbreviation().begin());
            w.processingClass() = *c.def->cls;
            w.secondCode() = c.def->code2;
            w.firstKeywordRow() = src.firstRow;
            w.keywordsPerSet() = src.K;
            w.kindCode() = src.def->kind;
            w.capacity() = c.target ? -c.target : c.def->cap;
            w.componentCount() = 0;
            w.firstComponent() = c.target ? 0 : c.firstComp;
            w.defaultArrays() = src.P;
            w.valueLength() = src.L;
            w.headerWords() = src.header;
            w.extraWords() = src.extra;
            w.ownLink() = c.def->ownLink;
            w.parentLink() = c.def->parentLink;
            w.currentComponent() = 0;
            w.defaultLength() = src.N;
            w.typeCount() = src.def->types;
        }
    }

    // Records 6 and 7: the FUNCTION compiler's capacities and globals.
    std::vector<std::vector<int32_t>> functionRecords() const
    {
        const FunctionTable& f = src_.function;
        std::vector<GlobalVar> globals = f.globals;
        std::vector<int32_t> rec7 = {
            f.symbols, f.constants, f.literals, f.labels, static_cast<int32_t>(globals.size())};
        std::vector<std::vector<int32_t>> entries;
        for (const GlobalVar& g : globals) {
            if (g.name.size() > 16)
                throw SourceError(g.loc, "global variable names hold at most 16 characters");
            std::vector<int32_t> e = textToWords(g.name, 4);
            e.push_back(g.value);
            e.push_back(g.type);
            e.push_back(g.isProtected ? -1 : 0);
            e.push_back(g.attr);
            entries.push_back(e);
        }
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return std::lexicographical_compare(a.begin(), a.begin() + 4, b.begin(), b.begin() + 4);
        });
        for (const auto& e : entries)
            rec7.insert(rec7.end(), e.begin(), e.end());
        return {{1, static_cast<int32_t>(rec7.size()), 0, 0}, rec7};
    }

    KeyTableImage buildImage()
    {
        KeyTableImage img;
        img.units = unitRecord();
        img.lengths = numberRows();
        img.defaults = defaultRecord(img.lengths);
        placeComponentRows(img.lengths);
        fillTables(img);
        img.trailing = functionRecords();
        for (const auto* rec : {&img.units, &img.tables, &img.defaults})
            if (rec->size() * 4 > bdlkey::kMaxRecordBytes)
                throw SourceError(src_.symbolsLoc, "a record of the keyword file exceeds 550,000 bytes");
        return img;
    }

    KeyTableImage buildMetric(const KeyTableImage& en) const
    {
        KeyTableImage m = en;
        m.lengths.units = 1;
        std::set<int> convertedRows;
        for (const Cmd& c : cmds_) {
            if (c.target || !c.hasKeywords())
                continue;
            for (int t = 1; t <= c.T; ++t) {
                const auto& set = c.sets[c.sets.size() == 1 ? 0 : t - 1];
                std::set<int> handled;
                for (const Kw& k : set) {
                    const int type = k.def->type;
                    if ((type != 1 && type != 5 && type != 6) || handled.count(k.pos))
                        continue;
                    const int uc = k.def->uc;
                    const float f = factorOf(uc);
                    if (convertedRows.insert(k.row).second) {
                        const bdlkey::KeywordRow<int32_t> w(m.keywordRow(k.row));
                        for (int32_t* limit : {&w.minimum(), &w.maximum()})
                            *limit = wordOf(
                                bdlkey::convertLimit(uc, f, bdlkey::realOf(*limit), bdlkey::UnitDirection::ToMetric));
                    }
                    for (int i = 0; i < k.extent; ++i) {
                        const int p = k.pos + i;
                        handled.insert(p);
                        for (int kk : {1, 3}) {
                            const int64_t pos =
                                static_cast<int64_t>(c.P) + static_cast<int64_t>(c.N) * (4 * (t - 1) + kk) + p - 1;
                            int32_t& w = m.defaults[static_cast<std::size_t>(pos - m.lengths.defaultsFirst)];
                            if (!isMarker(w))
                                w = wordOf(
                                    bdlkey::convertValue(uc, f, bdlkey::realOf(w), bdlkey::UnitDirection::ToMetric));
                        }
                    }
                }
            }
        }
        return m;
    }

    // --------------------------------------------------------------- header
    std::string buildHeader() const
    {
        std::ostringstream os;
        os << "// Generated by bdlkeyc from the BDL language definition (data/bdl/*.bdl).\n"
              "// Do not edit: change the definition and rebuild.\n"
              "#pragma once\n\nnamespace bdl {\n\n";
        os << "inline constexpr int kNumCommands = " << cmds_.size() << ";\n";
        os << "inline constexpr int kPredefinedSymbolRows = " << src_.symbolRows << ";\n";
        os << "inline constexpr int kSymbolCapacity = " << src_.symbolCapacity << ";\n\n";
        NsWriter cmd("Cmd"), kind("Kind"), cls("Class"), len("ValueLength"), list("List"), row("Row"), code("Code");
        for (const Cmd& c : cmds_) {
            cmd.add(c.def->name, c.number);
            cls.add(c.def->name, *c.def->cls);
            if (!c.target) {
                if (c.def->kind > 0)
                    kind.add(c.def->name, c.def->kind);
                if (c.hasKeywords())
                    len.add(c.def->name, c.L);
            }
        }
        os << "// Command numbers (rows of the command table).\n";
        cmd.write(os);
        os << "\n// Processing classes (command word 7).\n";
        cls.write(os);
        os << "\n// Kind codes of the components of each command (command word 11).\n";
        kind.write(os);
        os << "\n// Value-array lengths L (command word 16).\n";
        len.write(os);
        for (const auto& [k, l] : listByKind_) {
            list.add(l->name, k);
            for (const ListMember& m : l->members) {
                row.add(l->name + "_" + m.name, memberRow_.at({l, m.name}));
                code.add(l->name + "_" + m.name, m.code);
            }
        }
        for (const SymbolDef& s : src_.symbols)
            row.add(s.name, symbolRow_.at(&s));
        os << "\n// Code-word lists (their kind codes).\n";
        list.write(os);
        os << "\n// Symbol rows of code-words (LIST_CODEWORD) and other predefined symbols.\n";
        row.write(os);
        os << "\n// Numeric codes of code-words (LIST_CODEWORD).\n";
        code.write(os);
        os << "\n// Value positions (keyword word 12) and keyword numbers (1-based, first set).\n";
        os << "namespace Pos {\n";
        for (const Cmd& c : cmds_) {
            if (c.target || !c.hasKeywords())
                continue;
            NsWriter p(ident(c.def->name));
            for (const Kw& k : c.sets[0])
                p.add(k.name, k.pos);
            p.write(os);
        }
        os << "} // namespace Pos\n\nnamespace KwNum {\n";
        for (const Cmd& c : cmds_) {
            if (c.target || !c.hasKeywords())
                continue;
            NsWriter p(ident(c.def->name));
            int n = 0;
            for (const Kw& k : c.sets[0])
                p.add(k.name, ++n);
            p.write(os);
        }
        os << "} // namespace KwNum\n\n} // namespace bdl\n";
        return os.str();
    }
};

} // namespace

Compiled compile(const Source& source) { return Compiler(source).run(); }

} // namespace bdlkeyc
