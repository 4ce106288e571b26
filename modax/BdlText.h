// The BDL text of one component: whether it is written at all, its name line,
// its LIBRARY-ENTRY and LIKE lines and its keyword values, with expressions,
// "&D" for values left to their defaults and lines broken at column 77.
// Used by the input-file writer and the library writer.
#pragma once

#include "modax/KeywordTypes.h"
#include "modax/Library.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace modax {

// Which data statuses a text writes as values.
struct ValueFilter
{
    bool library = false; // 3, 4
    bool user = false; // 5, 6
    bool userDefault = false; // 7, 8
    bool linked = false; // 9, 10
    bool computed = false; // 11 to 15
    bool optionLists = false; // keywords of type 20

    bool passes(int status) const;
    // Bit s set for each status s that passes.
    std::uint32_t mask() const;
};

inline bool ValueFilter::passes(int status) const
{
    switch (status) {
    case 3:
    case 4:
        return library;
    case 5:
    case 6:
        return user;
    case 7:
    case 8:
        return userDefault;
    case 9:
    case 10:
        return linked;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return computed;
    default:
        return false;
    }
}

inline std::uint32_t ValueFilter::mask() const
{
    const auto bits = [](bool on, int from, int to) {
        return on ? ((std::uint32_t{2} << to) - (std::uint32_t{1} << from)) : 0u;
    };
    return bits(library, 3, 4) | bits(user, 5, 6) | bits(userDefault, 7, 8) | bits(linked, 9, 10) |
        bits(computed, 11, 15);
}

// What went wrong while a text was made: each problem once, in order. The
// value concerned was left out of the text (or, for an errant symbol,
// written unchanged). Shown together in one box when the text is done, so
// that a large building with one kind of fault does not give a box per value.
struct TextProblems
{
    std::vector<std::string> messages;
    void add(const std::string& message);
    bool any() const { return !messages.empty(); }
    // One box: the heading, then the first problems and how many more.
    void show(const std::string& heading) const;
};

// A keyword line being built: value pieces are added with line breaking.
class LineBuilder
{
public:
    LineBuilder(std::string& out, TextProblems& problems);
    // Starts the keyword line "   NAME             = ".
    void start(const std::string& keywordName);
    // Starts the line with its start worked out before ("   NAME ... = ").
    void startWith(std::string_view lead) { out_.append(lead); }
    // Adds a piece: a new line (indented 9 blanks when the piece then fits)
    // when the line would pass column 77; a piece over 78 characters is left
    // out and reported.
    void add(const std::string& piece);
    // The same for the piece before + text + after.
    void add(std::string_view before, std::string_view text, std::string_view after);
    // Adds an expression "{...}" on a line of its own when it would reach
    // column 80 (78 inside parentheses).
    void addExpression(const std::string& expression, bool inParens, bool firstElement);
    void endLine() { newLine(); }
    std::size_t lineLength() const { return out_.size() - lineStart_; }

private:
    void newLine()
    {
        out_ += '\n';
        lineStart_ = out_.size();
    }
    // Appends text that may hold line feeds.
    void append(std::string_view text);

    std::string& out_;
    TextProblems& problems_;
    std::size_t lineStart_ = 0; // where the line being built starts in out_
};

// The keyword set of a component: its keywords' global indices in order.
std::vector<int> keywordSetOf(int command, int ref);

// The keywords of one command's keyword set as a text walks them, worked out
// once per command and set rather than once per component: each keyword's
// type, how many values it holds, where its first status word lies from the
// component's block, and whether it is written (a keyword whose values lie
// among those of an earlier one is another name for them, and a name
// beginning with '*' is never written).
struct KeywordPlan
{
    struct Entry
    {
        int keyword = 0;
        std::string name; // as written
        std::string lead; // its line's start: "   NAME             = "
        int type = 0;
        int elements = 0; // 0: not in the keyword tables
        bool readable = false; // its values lie in the command's blocks
        std::int64_t offset = 0; // from the block to the first status word
        bool written = false;
        int referenceKind = 0; // the keyword's
        bool literalList = false; // holdsLiteralList of the keyword
        // A reference the processor filled the component from: its name
        // lies only in the values as read (Tables::fillsFromReference).
        bool fillsFromReference = false;
    };
    // A written keyword of single values: where its statuses lie, for the
    // look at them that comes before any value is read.
    struct Scan
    {
        std::size_t entry = 0; // in entries
        std::int64_t offset = 0;
        int elements = 0;
    };
    int command = 0; // the storage command
    int valueDistance = 0; // from a status word to the value in force
    // Whether a value read is the word in force as it lies (not so for
    // SPACE-CONDITIONS, whose given values may stand elsewhere).
    bool plainValues = false;
    // Whether values may carry tamsel::kSuppliedByReference (copies of a
    // referenced component's, not written).
    bool suppliedValues = false;
    std::vector<Entry> entries;
    std::vector<Scan> scans; // in the order of entries
    std::int64_t scanFrom = 0, scanTo = 0; // the scans' first and last status offsets
    // By status offset from scanFrom: the scan that covers it, -1 for none;
    // empty when two scans share a status (then each scan is looked at).
    std::vector<int> scanAt;
    // The entries a text can hold a line for, in order: the written lists
    // and the written single values whose statuses are scanned.
    std::vector<std::size_t> candidates;
    std::vector<std::size_t> symbolic; // the entries of symbolic values, in order
};
// The plan of the set a component of the command uses.
KeywordPlan keywordPlanOf(int command, int ref);

// The text blank-padded to at least width characters.
std::string padded(std::string text, std::size_t width);
// The text of a literal keyword of a component, trailing blanks removed.
std::string literalText(int command, int keyword, int ref);
// Whether a literal keyword holds more than one text (which BDL cannot write).
bool holdsLiteralList(const KeywordRec& key);

// Number text as BDL files take it ("%g").
// The characters of numberText(value) written to buf (64 characters at
// least); their count.
inline std::size_t numberChars(float value, char* buf)
{
    if (value > -1.0e6f && value < 1.0e6f && value == static_cast<float>(static_cast<std::int32_t>(value)) &&
        !(value == 0.0f && std::signbit(value)))
        return static_cast<std::size_t>(std::to_chars(buf, buf + 64, static_cast<std::int32_t>(value)).ptr - buf);
    return static_cast<std::size_t>(
        std::to_chars(buf, buf + 64, static_cast<double>(value), std::chars_format::general, 6).ptr - buf);
}

inline std::string numberText(float value)
{
    // The characters of "%g" (six significant digits, the shorter of fixed
    // and exponent form, trailing zeros dropped), without a format to parse.
    char buf[64];
    // Whole numbers under a million, most values of a building, are their
    // digits; the general conversion costs many times more.
    if (value > -1.0e6f && value < 1.0e6f && value == static_cast<float>(static_cast<std::int32_t>(value)) &&
        !(value == 0.0f && std::signbit(value))) {
        const auto whole = std::to_chars(buf, buf + sizeof buf, static_cast<std::int32_t>(value));
        return std::string(buf, whole.ptr);
    }
    const auto result = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::general, 6);
    return std::string(buf, result.ptr);
}
// The padded 16-character command name, or NAME-QV for the schedule and
// run-period commands (the reader takes those spellings in keyword form).
std::string commandField(int command, bool forNameLine);

// The keyword lines and the closing "   ..\n" of a component.
void appendKeywordText(std::string& out, int command, int ref, const ValueFilter& filter, TextProblems& problems);
// The same with the plan of the component's keyword set at hand.
void appendKeywordText(
    std::string& out, const KeywordPlan& plan, int ref, const ValueFilter& filter, TextProblems& problems);

// The state of one write: its options, its problems and what it learned of
// the model (which symbols are referenced, which components are parents).
struct TextContext
{
    int userLibrary = 0; // 0 or less: none
    bool writeComputed = false;
    TextProblems problems;

    bool isReferenced(int symbol);
    bool hasChildren(int ref);
    // The plan of a component's keyword set, kept for the rest of the write.
    const KeywordPlan& planOf(int command, int ref);
    // commandField(command, true), kept for the rest of the write.
    const std::string& nameLineField(int command);
    // referenceOfSymbol(command, symbol), each command's components indexed
    // by name symbol once for the rest of the write.
    int referenceOfSymbol(int command, int symbol);

private:
    std::unordered_map<int, std::unordered_map<int, int>> symbolRefs; // by command, then name symbol
    std::unordered_map<int, std::string> nameLineFields;
    std::unordered_map<std::int64_t, KeywordPlan> plans; // by storage command and set (command << 32 | set)
    std::unordered_map<int, const KeywordPlan*> planOfCommand; // commands of one keyword set
    // The values of symbolic keywords anywhere in the model: symbols marked
    // by index, other values in a set.
    bool referencesFound = false;
    std::vector<char> referencedSymbols;
    std::unordered_set<int> referencedOther;
    std::optional<std::unordered_set<int>> parents;
};

// The text of a named component as the input-file writer writes it (may be
// empty: the library entry of that name supplies the component). command is
// the command whose name is written (an alias writes its own name); ref is
// the component's absolute reference.
void appendComponentText(std::string& out, int command, int ref, TextContext& ctx);

// Whether the library writer would write a value of the component.
bool anyValuePasses(int command, int ref, const ValueFilter& filter);

// The component whose name symbol is `symbol`, among the components of the
// command (0 for none).
int referenceOfSymbol(int command, int symbol);
// The command index of a name in the keyword tables (case ignored); 0 none.
int commandNamed(const std::string& name);
// The command's name without trailing blanks.
std::string commandName(int command);
// The first keyword of the command (set 1) with the name; 0 none.
int keywordNamed(int command, const std::string& name);
// Absolute references of the command's components (the stored ones for an alias).
std::vector<int> componentsOf(int command);

} // namespace modax
