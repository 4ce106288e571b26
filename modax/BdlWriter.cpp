// The BDL input-file writer: the file's layout around the component texts.
#include "modax/BdlWriter.h"

#include "common/AtomicFile.h"
#include "common/IOException.h"
#include "common/IniFile.h"
#include "common/MessageBox.h"
#include "common/TextFunctions.h"
#include "modax/BdlText.h"
#include "modax/ModaxContext.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace modax {
namespace {

using talvane::common::EqualsNoCase;
using talvane::common::ToLowerCopy;

// Strips spaces and tabs from both ends and keeps those inside: " a b\t" gives "a b". A string of
// nothing but blanks gives an empty one, so callers can test for a blank entry with empty().
std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The writer's settings: [CommandOrder], [Parent-Child] and [Children].
struct WriterSettings
{
    // CommandN sits at index N-1, untrimmed, because the text after "write:" is copied with its
    // blanks. A gap in the numbering leaves an empty string, which write() passes over.
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::string>> parentChild; // by lower-case command name
    std::set<std::string> children; // lower-case command names

    // Reads the INI file afresh on every call. The model's tables must be loaded first, since the
    // [Parent-Child] keys looked up are the command names those tables hold.
    static WriterSettings load()
    {
        WriterSettings s;
        talvane::common::IniFile ini;
        ini.Load(Modax_GetIniFileName());
        // A missing, empty, non-numeric or out-of-range count becomes 0, so the loop it bounds
        // runs no turn instead of the load failing.
        const auto intValue = [&](const char* section, const char* key) {
            const std::string text = ini.GetValue(section, key).value_or("");
            try {
                return text.empty() ? 0 : std::stoi(text);
            } catch (const std::exception&) {
                return 0;
            }
        };
        const int maxCommand = intValue("CommandOrder", "MaxCommand");
        for (int n = 1; n <= maxCommand; ++n)
            s.order.push_back(ini.GetValue("CommandOrder", "Command" + std::to_string(n)).value_or(""));
        const int maxChild = intValue("Children", "MaxChild");
        for (int n = 1; n <= maxChild; ++n)
            s.children.insert(ToLowerCopy(trimmed(ini.GetValue("Children", "Child" + std::to_string(n)).value_or(""))));
        for (int c = 1; c <= tables().commandCount(); ++c) {
            const std::string name = commandName(c);
            const auto list = ini.GetValue("Parent-Child", name);
            // An absent entry and the word NONE mean the same: nothing is stored, and childrenOf()
            // answers with its empty list.
            if (!list || EqualsNoCase(trimmed(*list), "NONE"))
                continue;
            std::vector<std::string> names;
            // The list is split at commas and blank items are dropped, so "A, ,B" gives A and B.
            // Their order is kept because children are written in it.
            std::stringstream in(*list);
            for (std::string item; std::getline(in, item, ',');)
                if (!trimmed(item).empty())
                    names.push_back(trimmed(item));
            s.parentChild[ToLowerCopy(name)] = names;
        }
        return s;
    }

    const std::vector<std::string>& childrenOf(int command) const
    {
        // A static empty list lets the function return a reference for a command without children
        // too. The other references point into parentChild and live as long as these settings.
        static const std::vector<std::string> none;
        const auto it = parentChild.find(ToLowerCopy(commandName(command)));
        return it == parentChild.end() ? none : it->second;
    }
};

bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix is compared as it is and cannot match: "wri" against "write:"
    // is false. Starting the cut at 0 keeps substr from throwing, even on an empty text.
    return EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Builds the text of one file in memory. write() follows the settings' order, command() and
// writeWithChildren() walk down from parents to children, and refrigeration() orders its commands
// by their references. They share out_, the record of what is already written and the list of
// problems in ctx_, so problems() is complete only after write() has returned.
class FileWriter
{
public:
    FileWriter(int userLibrary, bool writeComputed) : settings_(WriterSettings::load())
    {
        ctx_.userLibrary = userLibrary;
        ctx_.writeComputed = writeComputed;
        // The loop command, its SUBTYPE keyword and the PRIMARY symbol are looked up once here. If
        // one of them is not found it stays 0, and orderedComponents() then leaves the order of
        // the loops unchanged.
        loop_ = commandNamed("CIRCULATION-LOOP");
        if (loop_ > 0) {
            subtype_ = keywordNamed(loop_, "SUBTYPE");
            if (subtype_ > 0)
                primary_ = symbolNamed("PRIMARY", tables().keyword(subtype_).referenceKind());
        }
    }

    // Call it once per instance: a second call would append to the text already in out_, and
    // without the SET-DEFAULT blocks, as defaultsWritten_ still lists them as done.
    std::string write()
    {
        header();
        // The special words are tested before commandNamed(), because PARAMETER has its own table
        // and REFG-SYSTEM needs the dependency order of refrigeration(). An entry that names no
        // known command is passed over silently.
        for (const std::string& entry : settings_.order) {
            if (startsWithNoCase(entry, "write:"))
                out_ += entry.substr(6) + "\n";
            else if (EqualsNoCase(entry, "linefeed"))
                out_ += "\n";
            else if (trimmed(entry).empty())
                continue;
            else if (EqualsNoCase(trimmed(entry), "PARAMETER"))
                parameters();
            else if (EqualsNoCase(trimmed(entry), "REFG-SYSTEM"))
                refrigeration();
            else if (const int c = commandNamed(trimmed(entry)); c > 0)
                command(c, 0);
        }
        return out_;
    }

    TextProblems& problems() { return ctx_.problems; }

private:
    // Finds a symbol by exact name within one kind; the kind is compared as well so that a symbol
    // of the same name under another kind is not taken. Symbols count from 1, which leaves 0 free
    // for "not found".
    static int symbolNamed(const std::string& name, int kind)
    {
        const auto& t = tables();
        for (int s = 1; s <= t.symbolCount(); ++s)
            if (t.symbol(s).kindCode() == kind && t.symbolName(s) == name)
                return s;
        return 0;
    }

    // The first unit entry stands for input and the second for output. With both at 1 the line
    // reads "INPUT BDL INPUT-UNITS=METRIC OUTPUT-UNITS=METRIC .."; with neither, or without a unit
    // array, it is "INPUT ..".
    void header()
    {
        const auto* units = tables().block()->unitSystem;
        const bool inMetric = units && units[0] == 1;
        const bool outMetric = units && units[1] == 1;
        out_ += "INPUT ";
        if (inMetric || outMetric)
            out_ += "BDL ";
        if (inMetric)
            out_ += "INPUT-UNITS=METRIC ";
        if (outMetric)
            out_ += "OUTPUT-UNITS=METRIC ";
        out_ += "..\n\n\n";
    }

    void writeComponent(int c, int ref)
    {
        // The mark is set before the madeByProcessor() test, so a component that is left out
        // counts as dealt with too and refrigeration() does not wait for it. The vector is indexed
        // by the reference itself, hence the size of ref + 1. A negative reference is not
        // recorded.
        if (ref >= 0) {
            if (static_cast<std::size_t>(ref) >= written_.size())
                written_.resize(static_cast<std::size_t>(ref) + 1, 0);
            written_[static_cast<std::size_t>(ref)] = 1;
        }
        if (!madeByProcessor(c, ref))
            appendComponentText(out_, c, ref, ctx_);
    }

    // A weighting-factor component the processor made for a space that named
    // none ("Weighting Factor" and its number, no value given): the space's
    // check makes it again when the file is read.
    bool madeByProcessor(int c, int ref)
    {
        const auto& t = tables();
        if (c != weightingFactor_)
            return false;
        const std::string name = t.componentName(t.storageCommand(c), ref);
        const std::string prefix = "Weighting Factor";
        // Something must follow the prefix, and it may hold only digits and blanks: "Weighting
        // Factor 12" goes on to the status test, while "Weighting Factor" and "Weighting Factor A"
        // are written like other components.
        if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size() ||
            name.find_first_not_of(" 0123456789", prefix.size()) != std::string::npos)
            return false;
        const int sc = t.storageCommand(c);
        const KeywordPlan& plan = ctx_.planOf(sc, ref);
        const std::int32_t block = t.blockOf(sc, ref);
        // The status a read gives (0 unless it and its value lie in the work array).
        const Word* work = t.block()->workArray;
        const std::int64_t words = t.workWords();
        for (const KeywordPlan::Entry& key : plan.entries) {
            // Keys that cannot be read say nothing about the user's input and are passed over. For
            // a component without a block this holds for every key, so its name alone decides.
            if (key.elements <= 0 || !key.readable || block <= 0)
                continue;
            // Positions count from 1 while the array counts from 0: block 1000 with offset 12
            // gives position 1012, read as work[1011]. The matching value lies valueDistance words
            // further on and must be inside the array as well.
            const std::int64_t pos = block + key.offset;
            if (pos < 1 || pos > words || pos + plan.valueDistance < 1 || pos + plan.valueDistance > words)
                continue;
            // The status code is the remainder by 32, so a status word of 37 is read as code 5.
            // One given value is enough to have the component written.
            const int status = work[pos - 1] % 32;
            if (status == 5 || status == 6) // given, plain or as an expression
                return false;
        }
        return true;
    }

    // The components of c with the parent filter (0: the top level).
    void command(int c, int parent)
    {
        // Defaults come first because a SET-DEFAULT block has to stand before the components that
        // rely on it. Repeated calls for the same command cost nothing, as setDefaults() writes a
        // command once.
        setDefaults(c);
        const auto& t = tables();
        const int sc = t.storageCommand(c);
        // A kind code below 1 marks a command whose components have no names. These are written at
        // the top level only; reached as a child command, they add nothing.
        if (t.command(sc).kindCode() < 1) {
            if (parent == 0)
                unnamed(c);
            return;
        }
        // The components under a parent come from the command's components
        // grouped once by parent, in the order they are written.
        if (parent != 0) {
            // The recursion below may add entries to byParent_ while this reference is in use.
            // That is allowed because an unordered_map keeps its elements in place when it grows;
            // a container that moves them would break the loop.
            const auto& groups = componentsByParent(c, sc);
            // The comparison looks at the parent alone, so the 0 in the searched pair has no
            // effect. With the pairs (3,10), (3,12) and (7,11), parent 3 selects components 10 and
            // 12.
            const auto [from, to] = std::equal_range(groups.begin(), groups.end(), std::pair{parent, 0},
                [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto it = from; it != to; ++it)
                writeWithChildren(c, it->second);
            return;
        }
        // A component that has a parent is left for that parent to write, provided its command is
        // listed in [Children]. If the command is not listed there, the component is written here
        // despite its parent, since otherwise it could be lost.
        const bool listedAsChild = settings_.children.contains(ToLowerCopy(commandName(c)));
        for (const int ref : orderedComponents(c, sc)) {
            // The processor keeps a parent named by a child's reference negative.
            const int p = std::abs(static_cast<int>(t.component(ref).parent()));
            if (p == 0 || !listedAsChild)
                writeWithChildren(c, ref);
        }
    }

    // Goes depth first: the component, then for each child command the components that lie under
    // it, with their own children. A branch ends when a child command has no component whose
    // parent is ref.
    void writeWithChildren(int c, int ref)
    {
        writeComponent(c, ref);
        for (const int cc : childCommands(c))
            command(cc, ref);
    }

    // The components of c in the order they are written: a primary circulation
    // loop before the others.
    std::vector<int> orderedComponents(int c, int sc)
    {
        const auto& t = tables();
        std::vector<int> refs = componentsOf(c);
        // The partition is stable, so the primary loops and the others each keep their order:
        // references 4, 7, 9 with 9 primary become 9, 4, 7. A loop whose SUBTYPE cannot be read
        // stays among the others.
        if (sc == loop_ && subtype_ > 0 && primary_ > 0) {
            std::stable_partition(refs.begin(), refs.end(), [&](int ref) {
                Word w = 0;
                return t.read(sc, subtype_, ref, 0, w) != 0 && w == primary_;
            });
        }
        return refs;
    }

    // (parent, component) pairs by parent, each parent's in the order written.
    const std::vector<std::pair<int, int>>& componentsByParent(int c, int sc)
    {
        auto [it, added] = byParent_.try_emplace(c);
        if (added) {
            const auto& t = tables();
            for (const int ref : orderedComponents(c, sc))
                it->second.emplace_back(std::abs(static_cast<int>(t.component(ref).parent())), ref);
            // The stable sort keeps the order of orderedComponents() within each parent, and
            // equal_range in command() needs the pairs sorted by parent.
            std::stable_sort(
                it->second.begin(), it->second.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        return it->second;
    }

    // The commands listed as children of c that the tables hold, in the
    // order listed.
    const std::vector<int>& childCommands(int c)
    {
        // setDefaults() and writeWithChildren() loop over the returned list while their recursion
        // adds lists for other commands. References into a std::map survive such insertions.
        auto [it, added] = childCommands_.try_emplace(c);
        if (added)
            for (const std::string& child : settings_.childrenOf(c))
                if (const int cc = commandNamed(child); cc > 0)
                    it->second.push_back(cc);
        return it->second;
    }

    // Components of a command without names: the values the user gave.
    void unnamed(int c)
    {
        const auto& t = tables();
        const int sc = t.storageCommand(c);
        for (const int ref : componentsOf(c)) {
            // One the processor made from the command's defaults, where the
            // input had none, holds nothing the user gave: nothing is lost.
            if (onlyDefaults(sc, ref))
                continue;
            // Such a component reaches this test because onlyDefaults() answers false when there
            // is no block. It is reported rather than dropped in silence, so the caller learns
            // that the file is incomplete.
            if (t.blockOf(sc, ref) <= 0) {
                ctx_.problems.add(
                    "The values of " + commandName(c) + " are not held by the model and were not written.");
                continue;
            }
            // The values the user gave, as a named component's are written.
            out_ += commandField(c, false) + "\n";
            ValueFilter filter;
            filter.user = true;
            filter.computed = ctx_.writeComputed;
            appendKeywordText(out_, ctx_.planOf(sc, ref), ref, filter, ctx_.problems);
        }
    }

    // Whether every value of a component of a command without named
    // components comes from a default.
    static bool onlyDefaults(int sc, int ref)
    {
        const auto& t = tables();
        const auto rec = t.command(sc);
        const std::int32_t block = t.blockOf(sc, ref);
        if (!rec.valid() || block <= 0 || rec.valueLength() <= 0)
            return false;
        // The status words follow the header, counted from 1: a block at 500 with 6 header words
        // has its first status at 507.
        const std::int64_t statuses = std::int64_t{block} + rec.headerWords();
        for (int k = 1; k <= rec.valueLength(); ++k) {
            // A word that cannot be read becomes -1, which is not a default code. The component
            // then counts as holding user values and is not skipped.
            const auto w = t.word(statuses + k);
            const int code = w ? static_cast<int>(*w % 32) : -1;
            // None, the built-in default or a SET-DEFAULT (plain or expression).
            if (code != 0 && code != 1 && code != 2 && code != 7 && code != 8)
                return false;
        }
        return true;
    }

    // The name of TYPE value ordinal t (0-based) of a command.
    static std::string typeName(int c, int t)
    {
        // Symbol ordinals start at 1 and t at 0, hence t + 1 in the comparison. If no symbol fits,
        // the name is empty.
        const auto& tab = tables();
        const int kind = tab.keyword(tab.typeKeyword(c)).referenceKind();
        for (int s = 1; s <= tab.symbolCount(); ++s)
            if (tab.symbol(s).kindCode() == kind && tab.symbol(s).ordinal() == t + 1)
                return tab.symbolName(s);
        return {};
    }

    void setDefaults(int c)
    {
        // The insertion doubles as a guard: a command is handled once, and the recursion at the
        // end stops even if [Parent-Child] lists commands in a circle. The early returns below
        // skip that recursion, in which case a child's defaults are written when command() reaches
        // the child.
        if (!defaultsWritten_.insert(c).second)
            return;
        const auto& t = tables();
        const auto rec = t.command(c);
        if (!rec.valid() || rec.keywordsPerSet() <= 0)
            return;
        if (c > 1) {
            const auto prev = t.command(c - 1);
            if (rec.defaultArrays() < prev.defaultArrays() && prev.componentCount() > 0)
                return;
        }
        const int typeKeyword = t.typeKeyword(c);
        // One pass is made for each TYPE value, or a single pass for a command without TYPE. The
        // stored count may be negative, so its absolute value is taken, with 1 as the least.
        const int types = typeKeyword > 0 ? std::max(1, std::abs(static_cast<int>(rec.typeCount()))) : 1;
        const int length = rec.defaultLength() > 0 ? rec.defaultLength() : rec.valueLength();
        const int first = t.firstKeywordIndex(c);
        const int perSet = rec.keywordsPerSet();
        bool any = false;
        // The default arrays' words; 0 outside the work array, as a read gives.
        const Word* work = t.block()->workArray;
        const std::int64_t workWords = t.workWords();
        // Positions are 64-bit so that the sums below cannot overflow before the range test.
        const auto wordAt = [&](std::int64_t pos) { return pos >= 1 && pos <= workWords ? work[pos - 1] : Word{0}; };
        for (int ty = 0; ty < types; ++ty) {
            // When the keyword rows repeat per type, type ty uses set ty, held at the last set:
            // with 3 sets, ty = 4 uses set 2. Otherwise the types share set 0.
            const int set = rec.rowsRepeatPerType() ? std::min(ty, rec.keywordSets() - 1) : 0;
            const int setFirst = first + set * perSet;
            const int base = t.keyword(setFirst).position();
            bool headerDone = false;
            // The first keyword of the set is skipped for a command with TYPE, because its value
            // appears in the block's heading as "TYPE =".
            const int firstKey = setFirst + (typeKeyword > 0 ? 1 : 0);
            int previousPosition = firstKey > setFirst ? t.keyword(firstKey - 1).position() : 0;
            for (int k = firstKey; k < setFirst + perSet; ++k) {
                const auto key = t.keyword(k);
                const int type = key.valueType();
                const int position = key.position();
                // Neighbouring keywords can share one position, and thus one value. The first of
                // them writes it; the next would repeat the same value under another name.
                const bool samePlace = k > setFirst && position == previousPosition;
                previousPosition = position;
                if (type > 10 || samePlace)
                    continue;
                const int index = position - base + 1;
                const int n = type == 4 ? 1 : std::max(1, static_cast<int>(key.valueCount()));
                // Each type owns four arrays of length words; the third holds the statuses and the
                // fourth the values. With length 50 and ty = 1 the statuses begin 300 words after
                // defaultArrays and the values 350 words after it.
                const std::int64_t statuses = std::int64_t{rec.defaultArrays()} + std::int64_t{4 * ty + 2} * length;
                const std::int64_t values = std::int64_t{rec.defaultArrays()} + std::int64_t{4 * ty + 3} * length;
                const auto statusAt = [&](int e) { return wordAt(statuses + index + e - 1) % 32; };
                const auto valueAt = [&](int e) { return wordAt(values + index + e - 1); };
                // Finds the last element that has a SET-DEFAULT status. Elements after it are left
                // off, while gaps before it are filled with &D: statuses 7, 0, 7, 0 give a list of
                // three items with &D in the middle.
                int last = -1;
                for (int e = 0; e < n; ++e)
                    if (const int status = statusAt(e); status == 7 || status == 8)
                        last = e;
                if (last < 0)
                    continue;
                // The heading waits for the first default found, so a type without defaults leaves
                // no empty block in the file.
                if (!headerDone) {
                    out_ += "SET-DEFAULT FOR " + padded(commandName(c), 16) + "\n";
                    if (typeKeyword > 0)
                        out_ += "   TYPE = " + typeName(c, ty) + "\n";
                    headerDone = true;
                }
                const std::string name = unpackName(key.name());
                LineBuilder line(out_, ctx_.problems);
                if (type == 4) {
                    const int width = std::max(1, static_cast<int>(key.textWords()));
                    if (holdsLiteralList(key)) {
                        ctx_.problems.add("Tamsel: WriteBDLDefaults() Error:  Cannot write list of literal values.");
                        continue;
                    }
                    if (statusAt(0) == 8) {
                        expressionMissing(c, name);
                        continue;
                    }
                    std::string s;
                    for (int i = 0; i < width; ++i) {
                        const Word w = valueAt(i);
                        // Each word is padded and cut to four characters before joining. Without
                        // this a short word would pull the next one forward: "AB" and "CD" must
                        // give "AB  CD", not "ABCD".
                        s += unpackName(std::span<const Word>(&w, 1)).append(4, ' ').substr(0, 4);
                    }
                    line.start(name);
                    line.add("*" + s.substr(0, s.find_last_not_of(' ') + 1) + "*");
                    line.endLine();
                    continue;
                }
                line.start(name);
                // The keyword's own value count decides on the parentheses, so a list keyword with
                // a single default is still written as a list, such as "( 5 )".
                const bool parens = key.valueCount() > 1;
                for (int e = 0; e <= last; ++e) {
                    // &D keeps the place of an element that has no default of its own or whose
                    // expression is reported as missing, so the later items stay at their
                    // positions.
                    std::string item = "&D";
                    if (statusAt(e) == 8) {
                        expressionMissing(c, name);
                    } else if (statusAt(e) == 7) {
                        const Word v = valueAt(e);
                        if (isSymbolicType(type)) {
                            const std::string s = t.symbolName(v);
                            // Symbols of kinds below 100 are quoted and the others are written
                            // bare. assignedRefs() draws the same line when it looks for
                            // references to components.
                            item = key.referenceKind() < 100 ? "\"" + s + "\"" : s;
                        } else {
                            item = numberText(asFloat(v));
                        }
                    }
                    std::string piece = (e == 0 && parens ? "( " : "") + item;
                    piece += e < last ? ", " : (parens ? " )" : "");
                    line.add(piece);
                }
                line.endLine();
            }
            if (headerDone) {
                out_ += "   ..\n";
                any = true;
            }
        }
        if (any)
            out_ += "\n";
        // The defaults of the child commands follow at once, ahead of the components of c, because
        // those components are written together with their children.
        for (const int cc : childCommands(c))
            setDefaults(cc);
    }

    void expressionMissing(int c, const std::string& keyword)
    {
        ctx_.problems.add("The expression of the default of " + keyword + " of " + commandName(c) +
            " is not available and was not written.");
    }

    void parameters()
    {
        const auto* table = tables().block()->paramTable;
        if (!table)
            return;
        const int count = table[0];
        // Two words precede the rows, and a row has 17: eight for the name, one for the kind of
        // value and eight for the value. Row 2 thus starts at word 36.
        const auto rowOf = [&](int i) { return table + 2 + std::size_t(i) * 17; };
        // A first pass finds the longest name, with 12 as the least, so that the equal signs line
        // up. It also keeps width - name.size() from going below zero, which would wrap around in
        // an unsigned type.
        std::size_t width = 12;
        for (int i = 0; i < count; ++i)
            width = std::max(width, unpackName(std::span<const Word>(rowOf(i), 8)).size());
        for (int i = 0; i < count; ++i) {
            const Word* row = rowOf(i);
            const std::string name = unpackName(std::span<const Word>(row, 8));
            const std::string value =
                row[8] == 1 ? numberText(asFloat(row[9])) : "\"" + unpackName(std::span<const Word>(row + 9, 8)) + "\"";
            out_ += "PARAMETER\n   \"" + name + "\"" + std::string(width - name.size(), ' ') + " = " + value + "  ..\n";
        }
    }

    // One refrigeration component waiting to be written. It is ready once dependencies is empty;
    // references are erased from that set as the components they name are written.
    struct Record
    {
        int command = 0;
        int ref = 0;
        bool written = false;
        std::set<int> dependencies;
    };

    // Components a component references by name, among the given commands.
    static std::set<int> assignedRefs(int c, int ref, const std::set<int>& commands)
    {
        const auto& t = tables();
        std::set<int> out;
        for (const int k : keywordSetOf(c, ref)) {
            const auto key = t.keyword(k);
            if (!isSymbolicType(key.valueType()) || key.referenceKind() > 99)
                continue;
            const int n = std::max(1, static_cast<int>(key.valueCount()));
            for (int e = 0; e < n; ++e) {
                Word v = 0;
                const int s = t.read(c, k, ref, e, v);
                if ((s != 3 && s != 5 && s != 11 && s != 13) || v <= 0 || t.isMarker(v))
                    continue;
                const int cc = GetBDLCommandFromSymbolIdx(v);
                // References to commands outside the family are ignored, because refrigeration()
                // would not write those components and the record would wait in vain.
                if (commands.contains(cc))
                    if (const int r = referenceOfSymbol(cc, v); r > 0)
                        out.insert(r);
            }
        }
        // A component that is like another depends on it too, although no keyword value names it.
        if (const int like = t.component(ref).liked(); like > 0)
            out.insert(like);
        return out;
    }

    void refrigeration()
    {
        const int system = commandNamed("REFG-SYSTEM");
        if (system <= 0)
            return;
        std::vector<int> related;
        for (const char* name : {"CIRCULATION-LOOP", "CONDENSER", "SUBCOOLER", "REFG-CIRCUIT", "SUCTION-GROUP",
                 "DESUPERHEATER", "COMPRESSOR"})
            if (const int c = commandNamed(name); c > 0)
                related.push_back(c);
        std::set<int> family(related.begin(), related.end());
        // The systems belong to the family so that a component naming one waits for it. They have
        // no records of their own and are written by the loop over system below.
        family.insert(system);
        std::vector<Record> records;
        for (const int c : related) {
            setDefaults(c);
            for (const int ref : componentsOf(c))
                records.push_back({c, ref,
                    ref >= 0 && static_cast<std::size_t>(ref) < written_.size() &&
                        written_[static_cast<std::size_t>(ref)] != 0,
                    assignedRefs(c, ref, family)});
        }
        setDefaults(system);
        const auto done = [&](int ref) {
            for (Record& r : records)
                r.dependencies.erase(ref);
        };
        // Components written earlier in the file, for example by a CIRCULATION-LOOP entry of the
        // command order, no longer hold anything back.
        for (const Record& r : records)
            if (r.written)
                done(r.ref);
        const auto scan = [&] {
            for (std::size_t i = 0; i < records.size();) {
                Record& r = records[i];
                if (r.written || !r.dependencies.empty()) {
                    ++i;
                    continue;
                }
                writeComponent(r.command, r.ref);
                r.written = true;
                done(r.ref);
                // Starting over lets an earlier record that has just become free go before later
                // ones. With A waiting for C, the records A, B, C are written as B, C, A. The scan
                // ends because each restart has marked one more record as written.
                i = 0;
            }
        };
        // Writes what depends on no system. Each system then follows in turn, and after each one
        // the components it has freed.
        scan();
        for (const int ref : componentsOf(system)) {
            writeComponent(system, ref);
            done(ref);
            scan();
        }
        // Components caught in a cycle of references: in reference order.
        for (Record& r : records)
            if (!r.written) {
                writeComponent(r.command, r.ref);
                r.written = true;
            }
    }

    WriterSettings settings_;
    TextContext ctx_;
    std::string out_;
    // Holds command indices and not components: a SET-DEFAULT block belongs to a whole command.
    std::set<int> defaultsWritten_;
    std::vector<char> written_; // by reference: 1 once written
    // Worked out once a write: the tables do not change meanwhile.
    std::unordered_map<int, std::vector<std::pair<int, int>>> byParent_;
    std::map<int, std::vector<int>> childCommands_;
    int loop_ = 0;
    int subtype_ = 0;
    int primary_ = 0;
    // The processor makes weighting factors of its own (see madeByProcessor).
    int weightingFactor_ = commandNamed("WEIGHTING-FACTOR");
};

// Joins the messages with line breaks, none after the last, and replaces the text of the previous
// run. An empty result means there were no problems.
void keepProblems(const TextProblems& problems)
{
    std::string& text = context().writeProblems;
    text.clear();
    for (const std::string& m : problems.messages)
        text += (text.empty() ? "" : "\n") + m;
}

} // namespace
} // namespace modax

const char* Modax_GetBDLWriteProblems() { return modax::context().writeProblems.c_str(); }

int Modax_CheckBDLWrite(int userLibrary, int writeComputed)
{
    modax::context().writeProblems.clear();
    if (!modax::tables().valid()) {
        modax::context().writeProblems = "No building model is loaded.";
        return 1;
    }
    modax::FileWriter writer(userLibrary, writeComputed != 0);
    // The text is thrown away. It has to be built all the same, because problems are found only
    // while the values are being turned into text.
    writer.write();
    modax::keepProblems(writer.problems());
    return writer.problems().any() ? 1 : 0;
}

int WriteBDLToFile(const char* path, int userLibrary, int writeComputed)
{
    modax::context().writeProblems.clear();
    if (!path || !*path || !modax::tables().valid()) {
        ShowMessageBox("The BDL input file could not be written: no building model is loaded.", "Modax32",
            mbox::kOk | mbox::kIconError);
        return kModaxWriteFailed;
    }
    modax::FileWriter writer(userLibrary, writeComputed != 0);
    // The whole text is ready before the disk is touched, so an exception while building it leaves
    // an existing file as it was.
    const std::string text = writer.write();
    // Kept before the file is written, so that Modax_GetBDLWriteProblems() can report the values
    // left out even when the write itself fails.
    modax::keepProblems(writer.problems());
    try {
        talvane::common::WriteFileAtomically(path, text);
    } catch (const std::exception& e) {
        ShowMessageBox(std::string("The BDL input file ") + path + " could not be written (" + e.what() +
                "). The file on disk was left as it was.",
            "Modax32", mbox::kOk | mbox::kIconError);
        return kModaxWriteFailed;
    }
    writer.problems().show(std::string("The BDL input file ") + path +
        " was written, but these values could not be written and are missing from it:");
    return writer.problems().any() ? kModaxWriteIncomplete : kModaxWriteDone;
}

int PopulateBDLCommandArray(std::vector<unsigned short>& commands)
{
    // The temporary settings live until the loop ends, because the range is bound to a member of
    // them. New indices are added behind what commands already holds.
    for (const std::string& entry : modax::WriterSettings::load().order) {
        const std::string name = modax::trimmed(entry);
        if (name.empty() || modax::EqualsNoCase(name, "linefeed") || modax::startsWithNoCase(name, "write:"))
            continue;
        const int c = modax::commandNamed(name);
        // Unknown names give 0 and are left out, as are the indices 9999 and 10000. An index is
        // added again if its command is listed twice.
        if (c > 0 && c != 9999 && c != 10000)
            commands.push_back(static_cast<unsigned short>(c));
    }
    return 1;
}
