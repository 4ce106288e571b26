/*
 * Translates the FORTRAN-like statements of a FUNCTION into code words and lays the result out as
 * two data file records. A function passes through begin(), the assign methods, calculate(),
 * card() for its cards and finish(), in that order. card() joins continuation cards, and flush()
 * hands the whole statement to statement(), simpleStatement() and expression(), which emit words
 * whose operands are positions in the symbol, constant and label tables. Those positions are
 * provisional; finish() turns them into final ones. An error is added to a list and ends the
 * statement at most, so later statements are still checked.
 */
#include "expr/function/FunctionCompiler.h"
#include "control/RowOrder.h"
#include "expr/ExprValue.h"
#include "expr/TextCase.h"
#include "stdfile/FunctionLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>

namespace parsek::fn {

namespace {

// clang-format off
constexpr std::array<OpInfo, kOpCount + 1> kOps = {{
    {"", -9, -9},
    {"+", 10, 1}, {"-", 10, 2}, {"*", 11, 3}, {"/", 11, 4}, {"(", 2, -1}, {")", 1, -2}, {"**", 13, 7}, {"=", 3, 19},
    {"OR.", 6, 15}, {"EQ.", 9, 9}, {"NE.", 9, 10}, {"GT.", 9, 11}, {"GE.", 9, 12}, {"LT.", 9, 13}, {"LE.", 9, 14},
    {"AND.", 7, 16}, {"NOT.", 8, 18}, {",", 4, 21}, {"U-", 14, 17}, {"NOOP", 10, 25}, {"EOS", -9, -3}, {"LD", -9, 20},
    {"R-", 10, 5}, {"R/", 11, 6}, {"R**", 13, 8}, {"GOTO", -9, 34}, {"END", 0, 26}, {"IFGO", 0, 23}, {"CALL", 2, 24},
    {"RET", 0, 27}, {"STOP", 0, 28}, {"PRIN", -9, 29}, {"ERR", -9, -9}, {"DIM1", -9, 30}, {"DIM2", -9, 31},
    {"DIM3", -9, 32}, {"MARK", -9, 33}, {"P=", -9, 22}, {"EQS", -9, 35}, {"NEQS", -9, 36}, {"RD", -9, 37},
    {"WR", -9, 38}, {"EOF", -9, 39}, {"REW", -9, 40}, {"UNIT", -9, 41},
}};

// functionErrorText uses the code as an index, so a row must stand at the position of its code;
// the assertion below stops the build otherwise. The listing puts the detail directly behind the
// text, which is why some texts end in a blank or an equal sign.
constexpr std::array<FunctionErrorRow, kFunctionErrorRows> kMessages = {{
    {FunctionError::None, ""},
    {FunctionError::LabelRedefined, "STATEMENT LABEL REDEFINED - SEE LINE"},
    {FunctionError::BadLabel, "BAD STATEMENT LABEL"},
    {FunctionError::LabelTableOverflow, "STATEMENT LABEL TABLE OVERFLOW"},
    {FunctionError::UnrecognizableStatement, "UNRECOGNIZIBLE STATEMENT"},
    {FunctionError::GotoEndsBad, "GOTO STATEMENT ENDS BAD"},
    {FunctionError::BadGotoNumber, "BAD GOTO STATEMENT NUMBER"},
    {FunctionError::ContinueEndsBad, "CONTINUE STATEMENT ENDS BAD "},
    {FunctionError::ReturnEndsBad, "RETURN STATEMENT ENDS BAD "},
    {FunctionError::ReservedWordMisused, "BAD USAGE OF FORTRAN RESERVED WORD"},
    {FunctionError::VariableUsedAsFunction, "VARIABLE NAME USED AS FUNCTION="},
    {FunctionError::FunctionUsedAsVariable, "FUNCTION NAME USED AS VARIABLE="},
    {FunctionError::BadComma, "BAD COMMA"},
    {FunctionError::UnbalancedLeftParen, "UNBALANCED ("},
    {FunctionError::EqualSignMissing, "EQUAL SIGN MISSING"},
    {FunctionError::OperandMissing, "OPERAND MISSING"},
    {FunctionError::BinaryOperandMissing, "OPERAND MISSING"},
    {FunctionError::OperatorMissing, "OPERATOR MISSING"},
    {FunctionError::BadOperatorSequence, "BAD OPERATOR SEQUENCING"},
    {FunctionError::OperatorExpected, "OPERATOR MISSING"},
    {FunctionError::UnbalancedRightParen, "UNBALANCED )"},
    {FunctionError::MixedMode, "MIXED MODE"},
    {FunctionError::NumericOperandInLogical, "NUMERIC OPERAND IN LOGICAL OPERATION"},
    {FunctionError::BadLeftOfEqualSign, "BAD EXPRESSION TO THE LEFT OF = SIGN"},
    {FunctionError::StatementNumber, "STATEMENT NUMBER"},
    {FunctionError::FormatNumberMissing, "FORMAT NUMBER MISSING"},
    {FunctionError::FormatsTableOverflow, "FORMATS TABLE OVERFLOW"},
    {FunctionError::ExpressionTooComplex, "ARITHMETIC EXPRESSION TOO COMPLEX"},
    {FunctionError::BadIfStatement, "BAD IF STATEMENT"},
    {FunctionError::BadPrintStatement, "BAD PRINT STATEMENT"},
    {FunctionError::LabelNotFormat, "STATEMENT NO REFERRED TO NON-FORMAT,"},
    {FunctionError::ConstantsTableOverflow, "CONSTANTS TABLE OVERFLOW"},
    {FunctionError::EqualMissing, "EQUAL MISSING"},
    {FunctionError::LocalAlreadyAssigned, "LOCAL VARIABLE ALREADY ASSIGNED= "},
    {FunctionError::GlobalNameBadOrMissing, "GLOBAL VARIABLE NAME BAD OR MISSING="},
    {FunctionError::UnknownGlobal, "UNKNOWN GLOBAL VARIABLE= "},
    {FunctionError::SymbolTableFull, "SYMBOL TABLE CAPACITY EXCEEDED"},
    {FunctionError::BadArithmeticExpression, "BAD ARITHMETIC EXPRESSION"},
    {FunctionError::FunctionNameMissing, "FUNCTION NAME IS MISSING"},
    {FunctionError::FunctionDefinedBefore, "FUNCTION DEFINED BEFORE - SEE LINE"},
    {FunctionError::TooManyFunctions, "MAX NUMBER OF FUNCTIONS EXCEEDED"},
    {FunctionError::LevelMissing, "LEVEL MISSING"},
    {FunctionError::BadLevelValue, "BAD LEVEL VALUE="},
    {FunctionError::CommandEndsBad, "COMMAND ENDS BAD"},
    {FunctionError::MispositionedEndFunction, "MISPOSITIONED END-FUNCTION COMMAND"},
    {FunctionError::UnrecognizableFunctionCommand, "UNRECOGNIZIBLE FUNCTION COMMAND="},
    {FunctionError::BadVariableName, "BAD VARIABLE NAME="},
    {FunctionError::ScheduleLeftParenMissing, "SCHEDULE NAME LEFT PAREN MISSING"},
    {FunctionError::ScheduleNameBadOrMissing, "SCHEDULE NAME BAD OR MISSING="},
    {FunctionError::ScheduleRightParenMissing, "SCHEDULE NAME RIGHT PAREN MISSING"},
    {FunctionError::LiteralsTableOverflow, "LITERALS TABLE OVERFLOW"},
    {FunctionError::ParameterChangedScheduleToNumber, "PARAMETER NAME CHANGED SCHEDULE TO NUMBER="},
    {FunctionError::TableLeftParenMissing, "TABLE LEFT PAREN MISSING"},
    {FunctionError::TableValueMissing, "TABLE VALUE MISSING"},
    {FunctionError::TableValueBadOrMissing, "TABLE VALUE BAD OR MISSING="},
    {FunctionError::TableValueNotParameter, "TABLE VALUE IS SYMBOLIC BUT NOT A PARAMETER="},
    {FunctionError::CommaMissing, "COMMA MISSING"},
    {FunctionError::RightParenMissing, "RIGHT PAREN MISSING"},
    {FunctionError::TableXNotIncreasing, "TABLE X VALUES NOT IN INCREASING ORDER"},
    {FunctionError::TableTooFewPairs, "TABLE HAS LESS THAN 2 PAIRS OF VALUES"},
    {FunctionError::BadNumber, "BAD NUMBER"},
    {FunctionError::WriteProtectedLeftOfEqual, "WRITE-PROTECTED VARIABLE TO THE LEFT OF EQUAL SIGN"},
    {FunctionError::LogicalOperandInNumeric, "LOGICAL OPERAND IN NUMERIC OPERATION"},
    {FunctionError::UnknownSchedulePointer, "UNKNOWN SCHEDULE POINTER NAME ="},
    {FunctionError::NotSchedulePointer, "GLOBAL NAME IS NOT SCHEDULE POINTER ="},
    {FunctionError::UnrecognizableKeyword, "UNRECOGNIZIBLE KEYWORD = "},
    {FunctionError::KeywordRepeated, "KEYWORD REPEATED = "},
    {FunctionError::BadReadOrWrite, "BAD READ OR WRITE STATEMENT"},
    {FunctionError::BadRewindOrEndfile, "BAD REWIND OR ENDFILE STATEMENT"},
    {FunctionError::TooManyContinuationLines, "TOO MANY CONTINUATION LINES"},
}};
// clang-format on

static_assert(rowsFollowCodes(kMessages), "FUNCTION error rows must follow their codes");

// Position plus one is the Statement value, so the two lists must keep the same order: CONTINUE at
// index 2 is kContinue, 3. The words are compared with text that has lost its blanks, so GO TO
// matches GOTO.
constexpr std::array<const char*, 14> kStatementWords = {"IF", "GOTO", "CONTINUE", "RETURN", "END", "SUBROUTINE",
    "STOP", "PRINT", "FORMAT", "CALL", "READ", "WRITE", "ENDFILE", "REWIND"};
// Starts at 1 because simpleStatement() uses 0 for an assignment.
enum Statement {
    kIf = 1,
    kGotoSt,
    kContinue,
    kReturn,
    kEndSt,
    kSubroutine,
    kStopSt,
    kPrintSt,
    kFormat,
    kCallSt,
    kReadSt,
    kWriteSt,
    kEndFileSt,
    kRewindSt
};

// Bounds both the operators waiting in one expression and the temporaries made in one statement.
// The temporaries are counted as they are created, not by how many are in use at a time.
constexpr std::int32_t kStackLimit = 100;
// The first card counts, so a statement can have 15 continuation cards.
constexpr std::int32_t kMaxCards = 16;
// The statement text fills columns 7 to 72.
constexpr std::size_t kTextColumns = 66;
// A longer quoted literal becomes a bad token in scan().
constexpr std::size_t kMaxLiteralChars = 16;
// Space reserved in advance, not a limit: the code may grow beyond it.
constexpr std::int32_t kInitialCode = 4000;

std::string upper(std::string_view s) { return expr::upperCopy(s); }

// Symbols are told apart by their first 8 characters, blank-padded into two words. TEMPERATURE1
// and TEMPERATURE2 both become TEMPERAT and so name the same symbol.
std::array<Word, 2> nameWords(std::string_view name)
{
    std::string padded(name.substr(0, std::min<std::size_t>(name.size(), 8)));
    padded.resize(8, ' ');
    return {packWord(std::string_view(padded).substr(0, 4)), packWord(std::string_view(padded).substr(4, 4))};
}

// Copies the bits unchanged, so that a real number can stand in a table or record of integer
// words.
Word realBits(float f)
{
    Word w = 0;
    std::memcpy(&w, &f, 4);
    return w;
}

// Relies on the six comparison codes being consecutive, from kEq to kLe.
bool isComparison(std::int32_t op) { return op >= kEq && op <= kLe; }

// The comparison that gives the same answer with its sides exchanged. Equal and not equal are
// symmetrical and come back as they are.
std::int32_t flippedComparison(std::int32_t op)
{
    switch (op) {
    case kGt:
        return kLt;
    case kLt:
        return kGt;
    case kGe:
        return kLe;
    case kLe:
        return kGe;
    default:
        return op;
    }
}

// first and last are card columns, counted from 1 and both included. Columns past the end of a
// short card read as blanks, so the result has the same length for a card of any length.
std::string columns(std::string_view card, std::size_t first, std::size_t last)
{
    std::string out;
    for (std::size_t c = first; c <= last; ++c)
        out.push_back(c <= card.size() ? card[c - 1] : ' ');
    return out;
}

std::string trimmed(std::string s)
{
    // For a string of blanks the first erase removes everything, and the second then starts at 0
    // on an empty string, since npos + 1 wraps to 0.
    s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

} // namespace

// A code outside the table is clamped to its ends, so a lookup stays inside the array.
const OpInfo& opInfo(std::int32_t op)
{
    return kOps[static_cast<std::size_t>(std::clamp<std::int32_t>(op, 0, kOpCount))];
}

std::string functionErrorText(std::int32_t code)
{
    // These codes have no text and are printed as their number, as are codes outside the table.
    if (code >= 70 && code <= 80)
        return std::to_string(code);
    return code >= 1 && code < static_cast<std::int32_t>(kMessages.size())
        ? kMessages[static_cast<std::size_t>(code)].text
        : std::to_string(code);
}

// Clears up to and including the end mark and leaves the words behind it alone; without a mark the
// whole table is cleared. The count goes back to 0 in either case.
void CLRTOEND(std::span<Word> table, std::int32_t& count)
{
    for (Word& w : table) {
        const bool end = w == kCodeTableEnd;
        w = 0;
        if (end)
            break;
    }
    count = 0;
}

// Takes the table sizes from the second trailing record: four capacities and the number of global
// variables, followed by 8 words for each variable. When that record is missing or shorter than 5
// words, the default table is returned. Capacities are raised to at least 1.
FunctionTable functionTableOf(const std::vector<std::vector<std::int32_t>>& trailing)
{
    FunctionTable table;
    if (trailing.size() < 2 || trailing[1].size() < 5)
        return table;
    const auto& r = trailing[1];
    table.symbols = std::max(r[0], 1);
    table.constants = std::max(r[1], 1);
    table.literals = std::max(r[2], 1);
    table.labels = std::max(r[3], 1);
    const std::int32_t g = std::max(r[4], 0);
    table.recordWords = static_cast<std::int32_t>(r.size());
    // Stops at the last entry that is wholly inside the record, whatever number the record
    // announces: two variables need 5 + 16 = 21 words. The order is kept, because findGlobal()
    // searches by halving.
    for (std::int32_t i = 0; i < g && 5 + 8 * static_cast<std::size_t>(i + 1) <= r.size(); ++i) {
        const std::size_t at = 5 + 8 * static_cast<std::size_t>(i);
        GlobalVariable v;
        std::copy_n(r.begin() + static_cast<std::ptrdiff_t>(at), 4, v.name.begin());
        v.value = r[at + 4];
        v.type = r[at + 5];
        v.protection = r[at + 6];
        v.attribute = r[at + 7];
        table.globals.push_back(v);
    }
    return table;
}

std::string SymbolEntry::name() const
{
    std::string s = unpackText(WordsIn(w.data(), 2), 8);
    return s;
}

// ------------------------------------------------------------- the scanner

struct FunctionCompiler::Token
{
    // A token is bad until scan() recognises it. text keeps the characters of a number as written,
    // since a label must be plain digits and the float value cannot show that.
    enum Type { Number, Name, Literal, Operator, Bad } type = Bad;
    float number = 0.0f;
    std::string text;
    std::int32_t op = 0;
    bool is(std::int32_t o) const { return type == Operator && op == o; }
};

namespace {

// The statement text without blanks outside quoted literals.
std::string squeezed(std::string_view text)
{
    std::string out;
    bool quoted = false;
    for (const char c : text) {
        // The flag changes before the character is copied, so both quotes are kept and what lies
        // between them keeps its blanks and its case: x = 'a b' becomes X='a b'.
        if (c == '\'')
            quoted = !quoted;
        if (quoted || c != ' ')
            out.push_back(quoted ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return out;
}

// Recognises an operator such as .EQ. whose first point is at position at. The key runs from
// behind that point through the closing one, here EQ. with length 4. Answers 0 and leaves length
// alone when there is no closing point or no such operator.
std::int32_t dottedOperator(std::string_view s, std::size_t at, std::size_t& length)
{
    static const std::map<std::string, std::int32_t, std::less<>> kDotted = {{"EQ.", kEq}, {"NE.", kNe}, {"GT.", kGt},
        {"GE.", kGe}, {"LT.", kLt}, {"LE.", kLe}, {"AND.", kAnd}, {"OR.", kOr}, {"NOT.", kNot}};
    const std::size_t close = s.find('.', at + 1);
    if (close == std::string_view::npos)
        return 0;
    const auto it = kDotted.find(s.substr(at + 1, close - at));
    if (it == kDotted.end())
        return 0;
    length = close - at + 1;
    return it->second;
}

} // namespace

static std::vector<FunctionCompiler::Token> scan(std::string_view s)
{
    using T = FunctionCompiler::Token;
    // Expects text from squeezed(): letters outside quotes are capitals and blanks are gone. Each
    // branch below moves i forward, also for a character it does not know, so the loop ends.
    std::vector<T> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        T t;
        std::size_t len = 0;
        if (std::isalpha(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_'))
                ++j;
            t.type = T::Name;
            t.text = std::string(s.substr(i, j - i));
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            std::size_t j = i;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
                ++j;
            // A point after digits may begin an operator instead of a fraction. In 1.EQ.J the
            // operator is recognised and the number ends at 1; in 1.5 there is none and the
            // fraction is read.
            if (j < s.size() && s[j] == '.' && dottedOperator(s, j, len) == 0) {
                ++j;
                while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
                    ++j;
            }
            // The E belongs to the number only when a digit follows it, directly or after a sign;
            // otherwise it starts the next token.
            if (j < s.size() && s[j] == 'E') {
                std::size_t k = j + 1;
                if (k < s.size() && (s[k] == '+' || s[k] == '-'))
                    ++k;
                if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
                    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])))
                        ++k;
                    j = k;
                }
            }
            t.type = T::Number;
            t.text = std::string(s.substr(i, j - i));
            t.number = std::strtof(t.text.c_str(), nullptr);
            i = j;
        } else if (c == '\'') {
            // A literal without its closing quote takes the rest of the statement and is bad, so
            // nothing behind the quote is read as code.
            const std::size_t close = s.find('\'', i + 1);
            t.type = close == std::string_view::npos || close - i - 1 > kMaxLiteralChars ? T::Bad : T::Literal;
            t.text = std::string(s.substr(i + 1, (close == std::string_view::npos ? s.size() : close) - i - 1));
            i = close == std::string_view::npos ? s.size() : close + 1;
        } else if (c == '.') {
            t.op = dottedOperator(s, i, len);
            t.type = t.op != 0 ? T::Operator : T::Bad;
            // After an unknown dotted word only the point is skipped; the scan goes on with the
            // word itself.
            i += t.op != 0 ? len : 1;
        } else {
            t.type = T::Operator;
            switch (c) {
            case '+':
                t.op = kAdd;
                break;
            case '-':
                t.op = kSub;
                break;
            case '*':
                t.op = i + 1 < s.size() && s[i + 1] == '*' ? kPow : kMul;
                break;
            case '/':
                t.op = kDiv;
                break;
            case '(':
                t.op = kLeftParen;
                break;
            case ')':
                t.op = kRightParen;
                break;
            case '=':
                t.op = kAssign;
                break;
            case ',':
                t.op = kComma;
                break;
            default:
                t.type = T::Bad;
            }
            // The power operator is two characters long; the others, and characters that are not
            // recognised, are one.
            i += t.op == kPow ? 2 : 1;
        }
        out.push_back(t);
    }
    return out;
}

// ------------------------------------------------------------ the tables

FunctionCompiler::FunctionCompiler(FunctionTable table, ParameterLookup parameters)
    : table_(std::move(table)), parameters_(std::move(parameters))
{
}

// Clears the tables and the error list of the previous function. A caller that has already
// collected errors for this one must save them and put them back.
void FunctionCompiler::begin(std::string name, std::int32_t level, std::int32_t line)
{
    name_ = std::move(name);
    level_ = level;
    line_ = line;
    symbols_.clear();
    labels_.clear();
    literals_.clear();
    constants_.clear();
    code_.clear();
    code_.reserve(kInitialCode);
    errors.clear();
    pending_.clear();
    pendingCards_ = 0;
    ended_ = false;
}

// Only records the error; the caller must return its own failure value to leave the statement.
void FunctionCompiler::error(std::int32_t code, std::string detail) { errors.push_back({code, std::move(detail)}); }
void FunctionCompiler::error(FunctionError code, std::string detail)
{
    error(static_cast<std::int32_t>(code), std::move(detail));
}

// Positions count from 1, so that 0 can mean not found. Case is ignored and the first 8 characters
// decide.
std::int32_t FunctionCompiler::findSymbol(std::string_view name) const
{
    const auto words = nameWords(upper(name));
    for (std::size_t i = 0; i < symbols_.size(); ++i)
        if (symbols_[i][1] == words[0] && symbols_[i][2] == words[1])
            return static_cast<std::int32_t>(i) + 1;
    return 0;
}

// Does not look for an existing entry, so callers ask findSymbol() first. Word 4 holds the kind
// and word 5 a value whose meaning depends on it; word 3 collects use bits, 1 for read and 2 for
// stored into. Adding an entry may move the table, so a reference to an entry must not be kept
// across this call.
std::int32_t FunctionCompiler::addSymbol(std::string_view name, std::int32_t kind, Word value)
{
    if (static_cast<std::int32_t>(symbols_.size()) >= table_.symbols) {
        error(FunctionError::SymbolTableFull);
        return 0;
    }
    SymbolEntry e;
    const auto words = nameWords(upper(name));
    e[1] = words[0];
    e[2] = words[1];
    e[4] = kind;
    e[5] = value;
    symbols_.push_back(e);
    return static_cast<std::int32_t>(symbols_.size());
}

// Answers a position from 1, or 0 after an overflow. Values are compared by their bits, so 0 and
// minus 0 stay apart and a bit pattern that is not a number still finds itself. Without reuse the
// value is appended in any case, which assignTable() needs for its unbroken run.
std::int32_t FunctionCompiler::constant(float value, bool reuse)
{
    if (reuse)
        for (std::size_t i = 0; i < constants_.size(); ++i)
            if (realBits(constants_[i]) == realBits(value))
                return static_cast<std::int32_t>(i) + 1;
    if (static_cast<std::int32_t>(constants_.size()) >= table_.constants) {
        error(FunctionError::ConstantsTableOverflow);
        return 0;
    }
    constants_.push_back(value);
    return static_cast<std::int32_t>(constants_.size());
}

// Finds a label or creates it, so a jump may come before the statement it names. A new entry has
// type 0 until its use decides: 1 for a statement, 3 for a FORMAT. definedLine stays 0 until the
// label itself is met, and finish() looks for that.
std::int32_t FunctionCompiler::labelEntry(std::int32_t label)
{
    for (std::size_t i = 0; i < labels_.size(); ++i)
        if (labels_[i].label == label)
            return static_cast<std::int32_t>(i) + 1;
    if (static_cast<std::int32_t>(labels_.size()) >= table_.labels) {
        error(FunctionError::LabelTableOverflow);
        return 0;
    }
    labels_.push_back(LabelEntry{label, 0, 0, 0, 0});
    return static_cast<std::int32_t>(labels_.size());
}

// Searches by halving, so the table must be in ascending order of the four name words. Names are
// cut or padded to 16 characters.
const GlobalVariable* FunctionCompiler::findGlobal(std::string_view name, std::int32_t* position) const
{
    std::string padded = upper(name.substr(0, std::min<std::size_t>(name.size(), 16)));
    padded.resize(16, ' ');
    std::array<Word, 4> key{};
    for (std::size_t i = 0; i < 4; ++i)
        key[i] = packWord(std::string_view(padded).substr(4 * i, 4));
    // Entries are sorted by their name words compared as signed integers.
    const auto it = std::lower_bound(table_.globals.begin(), table_.globals.end(), key,
        [](const GlobalVariable& g, const std::array<Word, 4>& k) { return g.name < k; });
    if (it == table_.globals.end() || it->name != key)
        return nullptr;
    // The position counts words of the table record from 1, behind its 5 leading words: the first
    // variable is at 6, the second at 14. Users get back to the index with (position - 6) / 8,
    // which gives 1 for 14.
    if (position != nullptr)
        *position = 6 + 8 * static_cast<std::int32_t>(it - table_.globals.begin());
    return &*it;
}

// The new word's position, counted from 1, equals the size of the code afterwards; jump targets
// are built on this.
void FunctionCompiler::emit(std::int32_t operand, std::int32_t op) { code_.push_back(codeWord(operand, op)); }

// --------------------------------------------------------------- ASSIGN

std::int32_t FunctionCompiler::newLocal(std::string_view local)
{
    // A name must not be empty, start with a digit or contain a character that scan() treats as an
    // operator or that is a dollar sign; the statements could not refer to it.
    const bool bad = local.empty() || std::isdigit(static_cast<unsigned char>(local[0])) ||
        local.find_first_of("$.,()*+-'=/") != std::string_view::npos;
    if (bad) {
        error(FunctionError::BadVariableName, std::string(local));
        return 0;
    }
    if (findSymbol(local) != 0) {
        error(FunctionError::LocalAlreadyAssigned, std::string(local));
        return 0;
    }
    // The kind stays kUnassigned until the calling method has checked its source and sets words 4
    // and 5.
    return addSymbol(local, kUnassigned, 0);
}

// Word 5 holds the bits of the number, which finish() writes out as the variable's initial value.
bool FunctionCompiler::assignNumber(std::string_view local, float value)
{
    const std::int32_t s = newLocal(local);
    if (s == 0)
        return false;
    symbols_[static_cast<std::size_t>(s - 1)][4] = kLocal;
    symbols_[static_cast<std::size_t>(s - 1)][5] = realBits(value);
    return true;
}

bool FunctionCompiler::assignGlobal(std::string_view local, std::string_view global)
{
    // The global is looked up first, so an unknown name leaves no local entry behind. Word 5 keeps
    // the position in the global table for now; finish() replaces it with the words of that entry.
    std::int32_t position = 0;
    if (findGlobal(global, &position) == nullptr) {
        error(FunctionError::UnknownGlobal, std::string(global));
        return false;
    }
    const std::int32_t s = newLocal(local);
    if (s == 0)
        return false;
    symbols_[static_cast<std::size_t>(s - 1)][4] = kGlobal;
    symbols_[static_cast<std::size_t>(s - 1)][5] = position;
    return true;
}

bool FunctionCompiler::assignSchedule(std::string_view local, std::string_view global)
{
    std::int32_t position = 0;
    const GlobalVariable* g = findGlobal(global, &position);
    if (g == nullptr) {
        error(FunctionError::UnknownSchedulePointer, std::string(global));
        return false;
    }
    // A global variable whose value word is 10 or more cannot serve as a schedule pointer.
    if (g->value >= 10) {
        error(FunctionError::NotSchedulePointer, std::string(global));
        return false;
    }
    const std::int32_t s = newLocal(local);
    if (s == 0)
        return false;
    symbols_[static_cast<std::size_t>(s - 1)][4] = kSchedule;
    symbols_[static_cast<std::size_t>(s - 1)][5] = position;
    return true;
}

bool FunctionCompiler::assignScheduleName(std::string_view local, std::string_view schedule)
{
    const std::int32_t s = newLocal(local);
    if (s == 0)
        return false;
    if (static_cast<std::int32_t>(literals_.size()) + 8 > table_.literals) {
        error(FunctionError::LiteralsTableOverflow);
        return false;
    }
    // The name takes 8 literal words, cut or padded to 32 characters. The symbol keeps the number
    // of literal words before it, so the first name stored has 0; a FORMAT, in contrast, is
    // recorded by a position counted from 1.
    std::string padded(schedule.substr(0, std::min<std::size_t>(schedule.size(), 32)));
    padded.resize(32, ' ');
    const auto before = static_cast<Word>(literals_.size());
    for (std::size_t i = 0; i < 8; ++i)
        literals_.push_back(packWord(std::string_view(padded).substr(4 * i, 4)));
    symbols_[static_cast<std::size_t>(s - 1)][4] = kScheduleName;
    symbols_[static_cast<std::size_t>(s - 1)][5] = before;
    return true;
}

bool FunctionCompiler::assignTable(std::string_view local, const std::vector<std::pair<float, float>>& pairs)
{
    // Written as a negated comparison so that equal x values are refused along with falling ones,
    // as is a value that is not a number.
    for (std::size_t i = 1; i < pairs.size(); ++i)
        if (!(pairs[i].first > pairs[i - 1].first)) {
            error(FunctionError::TableXNotIncreasing);
            return false;
        }
    if (pairs.size() < 2) {
        error(FunctionError::TableTooFewPairs);
        return false;
    }
    const std::int32_t s = newLocal(local);
    if (s == 0)
        return false;
    // The pairs follow each other as x, y, x, y. With two constants already held, three pairs take
    // positions 3 to 8 and the symbol records 3 as the first and 3 as the number of pairs.
    const auto first = static_cast<Word>(constants_.size() + 1);
    for (const auto& [x, y] : pairs)
        if (constant(x, false) == 0 || constant(y, false) == 0)
            return false;
    symbols_[static_cast<std::size_t>(s - 1)][4] = kTable;
    symbols_[static_cast<std::size_t>(s - 1)][5] = first;
    symbols_[static_cast<std::size_t>(s - 1)][8] = static_cast<Word>(pairs.size());
    return true;
}

// Adds the built-in functions under negative numbers, by which finish() recognises them. A name
// already bound by ASSIGN is left alone and hides the built-in one; this is why the call must come
// after the bindings, which refuse a name that is already in the table.
void FunctionCompiler::calculate()
{
    for (std::size_t i = 0; i < kBuiltins.size(); ++i) {
        if (findSymbol(kBuiltins[i]) != 0)
            continue;
        const std::int32_t s = addSymbol(kBuiltins[i], kLibrary, -static_cast<Word>(i + 1));
        // A word 6 other than 0 marks a name as a function; expression() and the assignment test
        // it.
        if (s != 0)
            symbols_[static_cast<std::size_t>(s - 1)][6] = 4;
    }
}

// ------------------------------------------------------------ expressions

std::int32_t FunctionCompiler::operandCode(const Operand& o) const
{
    // The sign tells the operand's table: positive for a symbol, negative for a constant. 0 means
    // that the value is in a temporary.
    return o.type == Operand::Symbol ? o.index : o.type == Operand::Constant ? -o.index : 0;
}

// Loads a symbol or constant so that an operator can work on it; an operand that is already a
// temporary costs no code. Temporaries are numbered in the order they are created, and
// applyBinary() uses the number to tell which of two is older.
bool FunctionCompiler::intoTemporary(Operand& o)
{
    if (o.type == Operand::Temporary)
        return true;
    if (++temporaries_ > kStackLimit) {
        error(FunctionError::ExpressionTooComplex);
        return false;
    }
    emit(operandCode(o), kLoad);
    o = Operand{Operand::Temporary, temporaries_, o.logical};
    return true;
}

bool FunctionCompiler::applyBinary(std::int32_t op, Operand left, Operand right, Operand& result)
{
    // .AND. and .OR. take logical operands on both sides; the arithmetic operators and comparisons
    // take none.
    const bool logicalOp = op == kAnd || op == kOr;
    if (logicalOp && (!left.logical || !right.logical)) {
        error(FunctionError::NumericOperandInLogical);
        return false;
    }
    if (!logicalOp && (left.logical || right.logical)) {
        error(FunctionError::LogicalOperandInNumeric);
        return false;
    }
    // Example: in A-B*C the product comes first, as LD B and * C. The subtraction then has A on
    // the left and the temporary on the right, so the sides are exchanged and R- A is emitted,
    // which still means A minus the product.
    const bool leftTemp = left.type == Operand::Temporary, rightTemp = right.type == Operand::Temporary;
    if ((rightTemp && !leftTemp) || (leftTemp && rightTemp && right.index < left.index)) {
        // The temporary goes to the left: the non-commutative operators turn
        // round, and a comparison is turned into its mirror image (A .GT. T
        // is T .LT. A), so that the result is the same.
        std::swap(left, right);
        op = op == kSub        ? kRSub
            : op == kDiv       ? kRDiv
            : op == kPow       ? kRPow
            : isComparison(op) ? flippedComparison(op)
                               : op;
    }
    // Reached with a stored left side only when neither side is a temporary; the left one is then
    // loaded to receive the result.
    if (left.type != Operand::Temporary && !intoTemporary(left))
        return false;
    emit(operandCode(right), op);
    if (right.type == Operand::Temporary)
        ++used_;
    // The result stays in the left side's temporary and keeps its number, so a binary operator
    // adds none of its own. A mirrored comparison is still a comparison, so its result is marked
    // logical.
    result = left;
    result.logical = isComparison(op) || logicalOp;
    return true;
}

// Operator-precedence translation of tokens[at, end): operands and
// operators on two stacks, each operator applied when one of no higher
// precedence follows it.
bool FunctionCompiler::expression(const std::vector<Token>& tokens, std::size_t& at, std::size_t end, Operand& result)
{
    std::vector<Operand> operands;
    std::vector<std::int32_t> operators; // kNegate and kNot are prefix operators
    // Applies the operator on top of the stack to the operands on top of theirs and pushes the
    // result. False means that the error has been recorded.
    const auto reduce = [&]() -> bool {
        const std::int32_t op = operators.back();
        operators.pop_back();
        if (op == kNegate || op == kNot) {
            if (operands.empty()) {
                error(FunctionError::OperandMissing);
                return false;
            }
            Operand x = operands.back();
            operands.pop_back();
            if (op == kNot && !x.logical) {
                error(FunctionError::NumericOperandInLogical);
                return false;
            }
            if (op == kNegate && x.logical) {
                error(FunctionError::LogicalOperandInNumeric);
                return false;
            }
            emit(operandCode(x), op);
            if (x.type == Operand::Temporary)
                ++used_;
            // A prefix operator counts a new temporary even when its operand was in one already.
            if (++temporaries_ > kStackLimit) {
                error(FunctionError::ExpressionTooComplex);
                return false;
            }
            operands.push_back(Operand{Operand::Temporary, temporaries_, op == kNot});
            return true;
        }
        if (operands.size() < 2) {
            error(FunctionError::BinaryOperandMissing);
            return false;
        }
        const Operand right = operands.back();
        operands.pop_back();
        const Operand left = operands.back();
        operands.pop_back();
        Operand out;
        if (!applyBinary(op, left, right, out))
            return false;
        operands.push_back(out);
        return true;
    };
    const auto precedence = [](std::int32_t op) { return opInfo(op).precedence; };
    // Alternates between the two states: an operand is wanted at the start and after an operator,
    // an operator after an operand. The same sign can so be a prefix in one state and a
    // subtraction in the other.
    bool wantOperand = true;
    while (at < end) {
        const Token& t = tokens[at];
        if (wantOperand) {
            // A plus sign in front of an operand changes nothing and is dropped.
            if (t.is(kAdd)) {
                ++at;
                continue;
            }
            if (t.is(kSub) || t.is(kNot)) {
                operators.push_back(t.is(kSub) ? kNegate : kNot);
                if (static_cast<std::int32_t>(operators.size()) > kStackLimit) {
                    error(FunctionError::ExpressionTooComplex);
                    return false;
                }
                ++at;
                continue;
            }
            Operand o;
            if (t.type == Token::Number) {
                o = Operand{Operand::Constant, constant(t.number), false};
                if (o.index == 0)
                    return false;
                ++at;
            } else if (t.type == Token::Literal) {
                // The first four characters, padded with blanks, become the bits of a constant:
                // 'AB' is stored as AB and two blanks, and a longer literal loses its rest.
                std::string four = t.text.substr(0, std::min<std::size_t>(t.text.size(), 4));
                four.resize(4, ' ');
                float f = 0;
                const Word w = packWord(four);
                std::memcpy(&f, &w, 4);
                o = Operand{Operand::Constant, constant(f), false};
                if (o.index == 0)
                    return false;
                ++at;
            } else if (t.is(kLeftParen)) {
                // Finds the matching parenthesis first and gives the inner call that position as
                // its end, so the inner expression cannot run past it.
                std::size_t close = at + 1;
                for (int depth = 1; close < end; ++close) {
                    depth += tokens[close].is(kLeftParen) ? 1 : tokens[close].is(kRightParen) ? -1 : 0;
                    if (depth == 0)
                        break;
                }
                if (close >= end) {
                    error(FunctionError::UnbalancedLeftParen);
                    return false;
                }
                std::size_t inner = at + 1;
                if (!expression(tokens, inner, close, o))
                    return false;
                at = close + 1;
            } else if (t.type == Token::Name) {
                std::string name = t.text;
                bool parameterConstant = false;
                // A parameter is consulted only for a name that is not yet a symbol, so ASSIGN
                // bindings come first. A numeric one becomes a constant; a symbolic one supplies
                // another name, which is then treated like a written one.
                if (findSymbol(name) == 0 && parameters_) {
                    if (const auto p = parameters_(name)) {
                        if (p->numeric) {
                            o = Operand{Operand::Constant, constant(p->number), false};
                            if (o.index == 0)
                                return false;
                            parameterConstant = true;
                        } else {
                            name = upper(p->text);
                        }
                    }
                }
                ++at;
                if (!parameterConstant) {
                    std::int32_t s = findSymbol(name);
                    const bool call = at < end && tokens[at].is(kLeftParen);
                    // An unknown name becomes a local variable with initial value 0; there is no
                    // need to declare it.
                    if (s == 0)
                        s = addSymbol(name, kLocal, 0);
                    if (s == 0)
                        return false;
                    // Valid only up to the arguments: translating them may add symbols and move
                    // the table. The code after them therefore uses the position s.
                    SymbolEntry& sym = symbols_[static_cast<std::size_t>(s - 1)];
                    if (call && sym[6] == 0) {
                        error(FunctionError::VariableUsedAsFunction, name);
                        return false;
                    }
                    if (!call && sym[6] != 0) {
                        error(FunctionError::FunctionUsedAsVariable, name);
                        return false;
                    }
                    // The bit marks the symbol as read. finish() drops symbols whose word 3 is
                    // still 0.
                    sym[3] |= 1;
                    if (call) {
                        // Arguments, each followed by a "," word; ")" calls.
                        ++at;
                        bool first = true;
                        while (true) {
                            // An empty list, as in F(), is accepted before the first argument
                            // only; F(A,) ends in the comma error below.
                            if (at < end && tokens[at].is(kRightParen) && first) {
                                ++at;
                                break;
                            }
                            // Looks for the comma or closing parenthesis that ends this argument,
                            // passing over those inside nested parentheses.
                            std::size_t stop = at;
                            for (int depth = 0; stop < end; ++stop) {
                                if (depth == 0 && (tokens[stop].is(kComma) || tokens[stop].is(kRightParen)))
                                    break;
                                depth += tokens[stop].is(kLeftParen) ? 1 : tokens[stop].is(kRightParen) ? -1 : 0;
                            }
                            if (stop >= end) {
                                error(FunctionError::UnbalancedLeftParen);
                                return false;
                            }
                            if (stop == at) {
                                error(FunctionError::BadComma);
                                return false;
                            }
                            Operand argument;
                            if (!expression(tokens, at, stop, argument))
                                return false;
                            // For F(A,B) the words are A with a comma, B with a comma and then F
                            // with CALL. A calculated argument has operand 0.
                            emit(operandCode(argument), kComma);
                            if (argument.type == Operand::Temporary)
                                ++used_;
                            first = false;
                            at = stop + 1;
                            if (tokens[stop].is(kRightParen))
                                break;
                        }
                        emit(s, kCall);
                        if (++temporaries_ > kStackLimit) {
                            error(FunctionError::ExpressionTooComplex);
                            return false;
                        }
                        // The result of a call is a new temporary and counts as numeric.
                        o = Operand{Operand::Temporary, temporaries_, false};
                    } else {
                        o = Operand{Operand::Symbol, s, false};
                    }
                }
            } else if (t.type == Token::Bad) {
                error(FunctionError::BadOperatorSequence);
                return false;
            } else {
                error(t.is(kRightParen) ? FunctionError::UnbalancedRightParen : FunctionError::OperandMissing);
                return false;
            }
            operands.push_back(o);
            wantOperand = false;
            continue;
        }
        // An operator is wanted.
        if (t.type != Token::Operator) {
            error(FunctionError::OperatorMissing);
            return false;
        }
        if (t.is(kRightParen)) {
            error(FunctionError::UnbalancedRightParen);
            return false;
        }
        if (t.is(kLeftParen) || t.is(kAssign) || t.is(kComma) || t.is(kNot)) {
            error(t.is(kComma) ? FunctionError::BadComma : FunctionError::OperatorExpected);
            return false;
        }
        const std::int32_t op = t.op;
        // Operators of equal rank are applied from left to right because the test includes
        // equality: at the second sign of A-B-C the first subtraction is done. In .NOT.A.GT.B the
        // comparison, rank 9, does not release .NOT., rank 8, so the comparison is done first and
        // .NOT. works on its result.
        while (!operators.empty() && precedence(operators.back()) >= precedence(op))
            if (!reduce())
                return false;
        operators.push_back(op);
        if (static_cast<std::int32_t>(operators.size()) > kStackLimit) {
            error(FunctionError::ExpressionTooComplex);
            return false;
        }
        wantOperand = true;
        ++at;
    }
    // Catches an empty expression as well as one that ends in an operator, such as A+.
    if (wantOperand) {
        error(FunctionError::OperandMissing);
        return false;
    }
    while (!operators.empty())
        if (!reduce())
            return false;
    if (operands.size() != 1) {
        error(FunctionError::BadArithmeticExpression);
        return false;
    }
    // A lone variable or constant comes back without any code; a caller that needs the value in a
    // temporary calls intoTemporary().
    result = operands.back();
    return true;
}

// ------------------------------------------------------------- statements

bool FunctionCompiler::ioList(const std::vector<Token>& tokens, std::size_t at, bool reading)
{
    // Splits the list at commas outside parentheses. An empty list is accepted and emits nothing.
    while (at < tokens.size()) {
        std::size_t stop = at;
        for (int depth = 0; stop < tokens.size(); ++stop) {
            if (depth == 0 && tokens[stop].is(kComma))
                break;
            depth += tokens[stop].is(kLeftParen) ? 1 : tokens[stop].is(kRightParen) ? -1 : 0;
        }
        if (stop == at) {
            error(FunctionError::BadComma);
            return false;
        }
        if (reading) {
            // A READ item is stored into: a plain variable.
            if (stop != at + 1 || tokens[at].type != Token::Name) {
                error(FunctionError::BadReadOrWrite);
                return false;
            }
            std::int32_t s = findSymbol(tokens[at].text);
            if (s == 0)
                s = addSymbol(tokens[at].text, kLocal, 0);
            if (s == 0)
                return false;
            SymbolEntry& sym = symbols_[static_cast<std::size_t>(s - 1)];
            // A negative protection word marks a global variable that statements must not store
            // into.
            if (sym[4] == kGlobal && table_.globals.size() > 0) {
                const auto& g = table_.globals[static_cast<std::size_t>((sym[5] - 6) / 8)];
                if (g.protection < 0) {
                    error(FunctionError::WriteProtectedLeftOfEqual, sym.name());
                    return false;
                }
            }
            // Bit 2 records a store; it keeps the symbol in the final table even when its value is
            // not read.
            sym[3] |= 2;
            emit(s, kComma);
        } else {
            Operand item;
            if (!expression(tokens, at, stop, item))
                return false;
            emit(operandCode(item), kComma);
        }
        // Steps over the comma that ended the item.
        at = stop + 1;
    }
    return true;
}

bool FunctionCompiler::simpleStatement(const std::string& text, std::int32_t label, std::int32_t line, bool controlled)
{
    // The limit on temporaries applies to each statement separately, so the count starts again
    // here, also for the statement controlled by an IF.
    temporaries_ = 0;
    used_ = 0;
    // An assignment has an "=" outside parentheses; an IF begins "IF(".
    std::int32_t kind = 0;
    if (text.rfind("IF(", 0) == 0) {
        kind = kIf;
    } else {
        int depth = 0;
        bool assignment = false;
        for (const char c : text) {
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            assignment = assignment || (c == '=' && depth == 0);
        }
        // An equal sign outside parentheses outranks the statement words, so PRINT=5 stores into a
        // variable called PRINT. Otherwise the first word that the text begins with decides.
        if (!assignment)
            for (std::size_t i = 0; i < kStatementWords.size() && kind == 0; ++i) {
                const std::string word = kStatementWords[i];
                // END alone ends the function; longer texts may be ENDFILE.
                if (i + 1 == kEndSt ? text == word : text.rfind(word, 0) == 0)
                    kind = static_cast<std::int32_t>(i) + 1;
            }
    }
    // For an IF just the two letters are cut off, so the tokens still begin with the opening
    // parenthesis.
    const std::string rest =
        kind != 0 ? text.substr(std::string(kStatementWords[static_cast<std::size_t>(kind - 1)]).size()) : text;
    const std::vector<Token> tokens = scan(rest);
    // Reads a label or unit number. The characters are checked, not the value, so 10 is accepted
    // and 10.0 is not.
    const auto numberAt = [&](std::size_t i, std::int32_t& n) {
        if (i >= tokens.size() || tokens[i].type != Token::Number ||
            tokens[i].text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        // A number of more digits than an int holds is no label.
        const std::optional<std::int32_t> whole = parsek::expr::wholePart(tokens[i].number);
        if (!whole)
            return false;
        n = *whole;
        return true;
    };
    // Notes that label f is used as a FORMAT, creating it if need be. A label already known as a
    // statement's is an error, reported with the line of its definition or, before that is known,
    // of its reference.
    const auto formatLabel = [&](std::int32_t f) -> std::int32_t {
        const std::int32_t e = labelEntry(f);
        if (e == 0)
            return 0;
        LabelEntry& l = labels_[static_cast<std::size_t>(e - 1)];
        if (l.type == 1) {
            error(FunctionError::LabelNotFormat,
                "  SEE LINE " + std::to_string(l.definedLine != 0 ? l.definedLine : l.referencedLine));
            return 0;
        }
        l.type = 3;
        l.referencedLine = line;
        return e;
    };
    // An IF cannot control another IF, an END or a FORMAT.
    if (controlled && (kind == kIf || kind == kEndSt || kind == kFormat)) {
        error(FunctionError::BadIfStatement);
        return false;
    }
    switch (kind) {
    // Example: X=X+1 gives LD X, then + with the constant, then = X. The value is forced into a
    // temporary, so X=Y also needs an LD before the store.
    case 0: {
        // v = e
        if (text.find('=') == std::string::npos) {
            error(FunctionError::EqualSignMissing);
            return false;
        }
        // Only a plain variable takes a value (a subscripted one is refused).
        if (tokens.size() < 2 || tokens[0].type != Token::Name || !tokens[1].is(kAssign)) {
            error(FunctionError::BadLeftOfEqualSign);
            return false;
        }
        // The position is kept, not a reference, because translating the right side may add
        // symbols and move the table.
        std::int32_t s = findSymbol(tokens[0].text);
        if (s == 0)
            s = addSymbol(tokens[0].text, kLocal, 0);
        if (s == 0)
            return false;
        // A function name cannot take a value.
        if (symbols_[static_cast<std::size_t>(s - 1)][6] != 0) {
            error(FunctionError::BadLeftOfEqualSign);
            return false;
        }
        std::size_t at = 2;
        Operand value;
        if (!expression(tokens, at, tokens.size(), value) || !intoTemporary(value))
            return false;
        SymbolEntry& sym = symbols_[static_cast<std::size_t>(s - 1)];
        std::int32_t op = kAssign;
        if (sym[4] == kGlobal || sym[4] == kSchedule) {
            const auto& g = table_.globals[static_cast<std::size_t>((sym[5] - 6) / 8)];
            if (g.protection < 0) {
                error(FunctionError::WriteProtectedLeftOfEqual, sym.name());
                return false;
            }
            // Global variables of this type, with either sign, are stored into with an operation
            // of their own.
            if (std::abs(g.type) == 2)
                op = kPAssign;
        }
        sym[3] |= 2;
        emit(s, op);
        return true;
    }
    case kIf: {
        // Token 0 is the opening parenthesis, so the search for its partner starts behind it at
        // depth 1.
        std::size_t close = 1;
        for (int depth = 1; close < tokens.size(); ++close) {
            depth += tokens[close].is(kLeftParen) ? 1 : tokens[close].is(kRightParen) ? -1 : 0;
            if (depth == 0)
                break;
        }
        if (tokens.empty() || !tokens[0].is(kLeftParen)) {
            error(FunctionError::ReservedWordMisused);
            return false;
        }
        if (close >= tokens.size()) {
            error(FunctionError::BadIfStatement);
            return false;
        }
        std::size_t at = 1;
        Operand condition;
        if (!expression(tokens, at, close, condition) || !intoTemporary(condition))
            return false;
        // The jump is emitted before its target is known; its index is kept so that the word can
        // be rewritten below.
        const std::size_t ifgo = code_.size();
        emit(0, kIfGo);
        // The controlled statement: the text after the condition's ")".
        int depth = 0;
        // Repeats the parenthesis search on the characters, since the controlled statement is
        // translated from text. Character 2 is the parenthesis of IF(.
        std::size_t cut = 2;
        for (; cut < text.size(); ++cut) {
            depth += text[cut] == '(' ? 1 : text[cut] == ')' ? -1 : 0;
            if (depth == 0)
                break;
        }
        if (!simpleStatement(text.substr(cut + 1), 0, line, true))
            return false;
        // Sends a false condition to the word after the controlled statement. With the jump at
        // position 5 and two words of code behind it, the code has 7 words and the target is 8.
        // That word exists in the end, because finish() adds at least an END.
        code_[ifgo] = codeWord(static_cast<std::int32_t>(code_.size()) + 1, kIfGo);
        return true;
    }
    case kGotoSt: {
        std::int32_t target = 0;
        if (!numberAt(0, target)) {
            error(FunctionError::BadGotoNumber);
            return false;
        }
        if (tokens.size() > 1) {
            error(FunctionError::GotoEndsBad);
            return false;
        }
        // The operand is the label's entry, not a code position, because the label may not have
        // been met yet; finish() puts the target in.
        const std::int32_t e = labelEntry(target);
        if (e == 0)
            return false;
        LabelEntry& l = labels_[static_cast<std::size_t>(e - 1)];
        l.referencedLine = line;
        // Marks the label as a statement's, so that a FORMAT with the same number is refused
        // later.
        if (l.type == 0)
            l.type = 1;
        emit(e, kGoto);
        return true;
    }
    // Produces no code of its own; the NOOP from statement() gives a label on it a place to stand.
    case kContinue:
        if (!tokens.empty())
            error(FunctionError::ContinueEndsBad);
        return tokens.empty();
    // Extra text is reported, but the word is still emitted.
    case kReturn:
        if (!tokens.empty())
            error(FunctionError::ReturnEndsBad);
        emit(0, kRet);
        return true;
    case kStopSt:
        emit(0, kStop);
        return true;
    // Accepted without code.
    case kSubroutine:
    case kCallSt:
        return true;
    case kFormat: {
        if (label == 0) {
            error(FunctionError::FormatNumberMissing);
            return false;
        }
        if (tokens.empty() || !tokens[0].is(kLeftParen)) {
            error(FunctionError::UnrecognizableStatement);
            return false;
        }
        return true; // the text itself is stored by statement()
    }
    case kPrintSt: {
        std::int32_t f = 0;
        // From PRINT 10,A,B the tokens are 10, a comma and the items from index 2. The items are
        // emitted first and the PRIN word with the label's entry follows them. A PRINT without
        // items has just the number.
        if (!numberAt(0, f) || (tokens.size() > 1 && !tokens[1].is(kComma))) {
            error(FunctionError::BadPrintStatement);
            return false;
        }
        const std::int32_t e = formatLabel(f);
        if (e == 0 || !ioList(tokens, 2, false))
            return false;
        emit(e, kPrint);
        return true;
    }
    case kReadSt:
    case kWriteSt: {
        std::int32_t unit = 0, f = 0;
        std::size_t at = 0;
        if (tokens.empty() || !tokens[0].is(kLeftParen) || !numberAt(1, unit)) {
            error(FunctionError::BadReadOrWrite);
            return false;
        }
        at = 2;
        // The FORMAT number is optional. READ(5,10)A has its comma at index 2, the number at 3 and
        // the closing parenthesis at 4, so the items start at 5. Without a number the closing
        // parenthesis is at 2.
        if (at < tokens.size() && tokens[at].is(kComma)) {
            if (!numberAt(at + 1, f)) {
                error(FunctionError::BadReadOrWrite);
                return false;
            }
            at += 2;
        }
        if (at >= tokens.size() || !tokens[at].is(kRightParen)) {
            error(FunctionError::BadReadOrWrite);
            return false;
        }
        const std::int32_t e = f != 0 ? formatLabel(f) : 0;
        if ((f != 0 && e == 0) || !ioList(tokens, at + 1, kind == kReadSt))
            return false;
        // The items come first, then the unit, then the operation with the FORMAT label's entry,
        // or 0 when none was given.
        emit(unit, kUnit);
        emit(e, kind == kReadSt ? kRead : kWrite);
        return true;
    }
    case kEndFileSt:
    case kRewindSt: {
        std::int32_t unit = 0;
        if (!numberAt(0, unit) || tokens.size() != 1) {
            error(FunctionError::BadRewindOrEndfile);
            return false;
        }
        emit(unit, kind == kEndFileSt ? kEndFile : kRewind);
        return true;
    }
    default:
        error(FunctionError::UnrecognizableStatement);
        return false;
    }
}

void FunctionCompiler::statement(std::string raw, std::int32_t label, std::int32_t line)
{
    const std::string text = squeezed(raw);
    if (text.empty())
        return;
    // The statement's NOOP; a NOOP before it (a statement without code) goes.
    const auto target = static_cast<std::int32_t>(code_.size()) + 1;
    // The target was computed before this removal. With code of 6 words ending in a NOOP, the
    // target is 7; the new NOOP takes over position 6, and 7 is the first word after it. When
    // nothing is removed, the target is the new NOOP itself.
    if (!code_.empty() && operationOf(code_.back()) == kNoop)
        code_.pop_back();
    // The NOOP carries the statement's line number as its operand.
    emit(line, kNoop);
    const bool format = text.rfind("FORMAT", 0) == 0 && text.find('=') == std::string::npos;
    // A label may be defined once. If a GOTO has already used it, it cannot become a FORMAT, and
    // the message gives the line of that use.
    if (label != 0) {
        const std::int32_t e = labelEntry(label);
        if (e != 0) {
            LabelEntry& l = labels_[static_cast<std::size_t>(e - 1)];
            if (l.definedLine != 0) {
                error(FunctionError::LabelRedefined, " " + std::to_string(l.definedLine));
            } else if (format && l.type == 1) {
                error(FunctionError::LabelNotFormat, "  SEE LINE " + std::to_string(l.referencedLine));
            } else {
                l.definedLine = line;
                l.target = target;
                l.type = format ? 3 : (l.type == 3 ? 3 : 1);
            }
        }
    }
    if (format && label != 0 && simpleStatement(text, label, line, false)) {
        // The text from its "(" to its last non-blank character, 4 characters a word.
        const std::string upperRaw = upper(raw);
        // Works on the raw card text, because the squeezed one has lost the blanks outside quotes
        // that belong to the FORMAT.
        const std::size_t open = upperRaw.find('(', upperRaw.find("FORMAT"));
        std::string stored = trimmed(raw.substr(open));
        // Rounded up to whole words: 10 characters take 3, the last one filled with blanks.
        const std::size_t words = (stored.size() + 3) / 4;
        if (literals_.size() + words > static_cast<std::size_t>(table_.literals)) {
            error(FunctionError::FormatsTableOverflow);
            return;
        }
        const auto position = static_cast<std::int32_t>(literals_.size()) + 1;
        stored.resize(words * 4, ' ');
        for (std::size_t i = 0; i < words; ++i)
            literals_.push_back(packWord(std::string_view(stored).substr(4 * i, 4)));
        // For a FORMAT the target is a position among the literals, not in the code. The line is
        // compared so that a repeated label keeps the text of its first definition.
        if (const std::int32_t e = labelEntry(label);
            e != 0 && labels_[static_cast<std::size_t>(e - 1)].definedLine == line)
            labels_[static_cast<std::size_t>(e - 1)].target = position;
        return;
    }
    simpleStatement(text, label, line, false);
}

// Columns 1 to 5 hold the label, column 6 the continuation mark and columns 7 to 72 the text. A
// statement is kept until a card that does not continue it arrives, so its errors appear then.
// Answers true for END and for any card after it.
bool FunctionCompiler::card(std::string_view text, std::int32_t line)
{
    if (ended_)
        return true;
    // A comment card leaves the pending statement alone, so it may stand between a statement and
    // its continuation.
    const char first = text.empty() ? ' ' : text[0];
    if (first == 'C' || first == 'c')
        return false;
    const std::string body = columns(text, 7, 6 + kTextColumns);
    // Any character but a blank in column 6 continues the pending statement. With nothing pending
    // the card is treated as the start of a statement.
    const bool continuation = columns(text, 6, 6) != " ";
    if (continuation && pendingCards_ > 0) {
        if (pendingCards_ >= kMaxCards) {
            error(FunctionError::TooManyContinuationLines);
            return false;
        }
        pending_ += body;
        ++pendingCards_;
        return false;
    }
    // This card continues nothing, so the statement collected before it is complete. A blank card
    // therefore ends a statement too.
    flush();
    const std::string labelText = trimmed(columns(text, 1, 5));
    if (trimmed(body).empty() && labelText.empty())
        return false;
    pendingLabel_ = 0;
    pendingBadLabel_ = false;
    if (!labelText.empty()) {
        if (labelText.find_first_not_of("0123456789") != std::string::npos) {
            pendingBadLabel_ = true;
        } else {
            // The label has at most five digits, so the conversion cannot overflow.
            pendingLabel_ = std::stoi(labelText);
        }
    }
    // Compared without blanks and in capitals, so the spacing and case of the word do not matter.
    // The statement before it has been flushed above.
    if (squeezed(body) == "END") {
        ended_ = true;
        return true;
    }
    pending_ = body;
    pendingLine_ = line;
    pendingCards_ = 1;
    return false;
}

void FunctionCompiler::flush()
{
    if (pendingCards_ == 0)
        return;
    // Cleared first, so that a second call finds nothing pending; finish() calls this again after
    // the caller may have done so.
    pendingCards_ = 0;
    // A statement with a bad label is reported and not translated.
    if (pendingBadLabel_) {
        error(FunctionError::BadLabel);
        return;
    }
    statement(pending_, pendingLabel_, pendingLine_);
}

// ---------------------------------------------------------- finishing

CompiledFunction FunctionCompiler::finish(std::int32_t sectionWord)
{
    // Call it once for a function: the code is rewritten in place, and its words cannot be
    // converted a second time.
    flush();
    CompiledFunction out;
    out.name = name_;
    // 1-2. The END word; labels referenced but never defined.
    emit(0, kEnd);
    // labelEntry() creates an entry at the first reference, so one without a defining line was
    // used but not found among the statements.
    for (const LabelEntry& l : labels_)
        if (l.definedLine == 0)
            error(FunctionError::StatementNumber,
                " " + std::to_string(l.label) + "  MISSING, SEE LINE " + std::to_string(l.referencedLine));
    // 3. New numbers for the symbols that are used (built-in functions go).
    std::int32_t kept = 0;
    for (SymbolEntry& s : symbols_) {
        // Word 8 is needed for the new number, so a table's pair count moves to word 7 first.
        if (s[4] == kTable)
            s[7] = s[8];
        s[8] = 0;
        const bool builtin = s[4] == kLibrary && s[5] < 0;
        // Symbols with no use bits get 0 and are left out. With A used, B unused, C used and a
        // built-in function used, the numbers are 1, 0, 2 and 0.
        if (s[3] != 0 && !builtin)
            s[8] = ++kept;
    }
    // 4. The code in its final form.
    const auto constantCount = static_cast<std::int32_t>(constants_.size());
    for (Word& w : code_) {
        const std::int32_t op = operationOf(w);
        std::int32_t operand = operandOf(w);
        switch (op) {
        case kEnd:
        case kNoop:
        case kRet:
        case kStop:
        case kMark:
        // The operands of this group are already final: a line number, a code position, a unit
        // number or 0.
        case kIfGo:
        case kUnit:
        case kEndFile:
        case kRewind:
            break;
        // The operand is a label entry and becomes that label's target: a code position for GOTO,
        // a literal position for the others. READ and WRITE without a FORMAT keep their 0.
        case kGoto:
        case kPrint:
        case kRead:
        case kWrite:
            operand = operand > 0 && operand <= static_cast<std::int32_t>(labels_.size())
                ? labels_[static_cast<std::size_t>(operand - 1)].target
                : 0;
            break;
        default:
            // Built-in functions are tested first, because their new number is 0; the call takes
            // their negative number instead.
            if (op == kCall && operand > 0 && symbols_[static_cast<std::size_t>(operand - 1)][4] == kLibrary &&
                symbols_[static_cast<std::size_t>(operand - 1)][5] < 0)
                operand = symbols_[static_cast<std::size_t>(operand - 1)][5];
            else if (operand < 0)
                operand = -(constantCount + 1 + operand);
            else if (operand > 0)
                operand = symbols_[static_cast<std::size_t>(operand - 1)][8];
        }
        // Replaces the compiler's own operation number with the code from the operation table.
        // From here on the words no longer fit operationOf() comparisons with the compiler's
        // numbers.
        w = codeWord(operand, opInfo(op).code);
        if (op == kEnd)
            break;
    }
    // 5. The kept symbols, globals filled from their entries.
    std::vector<SymbolEntry> table;
    for (const SymbolEntry& s : symbols_) {
        if (s[8] == 0)
            continue;
        SymbolEntry e = s;
        if (e[4] == kGlobal || e[4] == kSchedule) {
            // Word 5 still holds the position in the global table. It is read from the original
            // entry s while the copy e is overwritten with the value, type, protection and
            // attribute, the last three without their signs.
            const auto& g = table_.globals[static_cast<std::size_t>((s[5] - 6) / 8)];
            e[5] = g.value;
            e[6] = std::abs(g.type);
            e[7] = std::abs(g.protection);
            e[8] = std::abs(g.attribute);
        } else {
            // The new number served for the code and does not go into the record.
            e[8] = 0;
        }
        table.push_back(e);
    }
    // 6-7. The listing, in name order.
    if (!table.empty()) {
        // The pointers lead into table, so it must not grow while they are in use; the blank entry
        // is added after the listing. The records keep the table's own order, which the operands
        // depend on.
        std::vector<const SymbolEntry*> sorted;
        for (const SymbolEntry& e : table)
            sorted.push_back(&e);
        std::stable_sort(sorted.begin(), sorted.end(),
            [](const SymbolEntry* a, const SymbolEntry* b) { return a->name() < b->name(); });
        out.listing.emplace_back("");
        out.listing.push_back(std::string(45, '-') + " S Y M B O L   T A B L E " + std::string(45, '-'));
        // Five symbols to a line, each with the text of its kind.
        for (std::size_t i = 0; i < sorted.size(); i += 5) {
            std::string line = " ";
            for (std::size_t j = i; j < std::min(sorted.size(), i + 5); ++j) {
                if (j > i)
                    line += std::string(7, ' ');
                const std::int32_t kind = (*sorted[j])[4];
                line += sorted[j]->name() + " " + kKindText[static_cast<std::size_t>(std::clamp(kind, 0, 7))];
            }
            out.listing.push_back(line);
        }
        out.listing.emplace_back("");
        out.listing.push_back(std::string(115, '-'));
    }
    // 8-9. Initial values; one-entry tables for empty ones.
    std::vector<Word> initial;
    // Only local variables start with a value, the number from ASSIGN or 0. The list runs parallel
    // to the table.
    for (const SymbolEntry& e : table)
        initial.push_back(e[4] == kLocal ? e[5] : 0);
    // Each table in the record has at least one entry, so a function without symbols gets a blank
    // local one, with its initial value, and empty constants and literals get one word below.
    if (table.empty()) {
        SymbolEntry blank;
        blank[1] = blank[2] = kBlankWord;
        blank[4] = kLocal;
        table.push_back(blank);
        initial.push_back(0);
    }
    std::vector<float> constants = constants_;
    if (constants.empty())
        constants.push_back(0.0f);
    std::vector<Word> literals = literals_;
    if (literals.empty())
        literals.push_back(kBlankWord);
    // 10. The records.
    const auto s = static_cast<std::int32_t>(table.size());
    const auto nCode = static_cast<std::int32_t>(code_.size());
    const auto nLit = static_cast<std::int32_t>(literals.size());
    const auto c = static_cast<std::int32_t>(constants.size());
    // Nine words for a symbol: eight of its entry and one initial value. With 2 symbols, 10 code
    // words, 1 literal word and 3 constants the length is 18 + 10 + 1 + 3 + 16 = 48.
    const std::int32_t length = 9 * s + nCode + nLit + c + 16;
    // Positions in the compiler's own work area (see the header).
    const std::int32_t beforeSymbols = table_.recordWords + table_.symbols;
    const std::int32_t beforeLiterals = beforeSymbols + 8 * table_.symbols + 5 * table_.labels;
    const std::int32_t beforeConstants = beforeLiterals + table_.literals;
    const std::int32_t beforeCode = beforeConstants + table_.constants;
    namespace FC = stdfile::functioncount;
    out.countRecord.assign(FC::kWords, 0);
    const stdfile::RecordView count(out.countRecord);
    count.setInt(FC::Section, std::max(sectionWord, 1));
    count.setInt(FC::Length, length);
    namespace FB = stdfile::functionbody;
    out.body.assign(FB::kFixedWords, 0);
    const stdfile::RecordView head(out.body);
    // Cut or padded with blanks to the exact width of the name field, so that the word loop below
    // has four characters for each word.
    std::string name = name_.substr(0, std::min<std::size_t>(name_.size(), 4 * FB::Name.count));
    name.resize(4 * FB::Name.count, ' ');
    for (int i = 0; i < FB::Name.count; ++i)
        head.setText(FB::Name, packWord(std::string_view(name).substr(4 * static_cast<std::size_t>(i), 4)), i);
    const std::pair<stdfile::IntWordsField, Word> words[] = {{FB::Length, length}, {FB::Literals, nLit},
        {FB::Constants, c}, {FB::Code, nCode}, {FB::ConstantsBase, beforeConstants}, {FB::Level, level_},
        {FB::Symbols, s}, {FB::SymbolsBase, beforeSymbols}, {FB::CodeBase, beforeCode},
        {FB::LiteralsBase, beforeLiterals}};
    for (const auto& [field, value] : words)
        head.setInt(field, value);
    // The order is fixed: symbols, code, literals, constants, a zero word and the initial values.
    // The counts in the head were taken after the empty tables got their one entry, so they agree
    // with what is written here.
    for (const SymbolEntry& e : table)
        out.body.insert(out.body.end(), e.w.begin(), e.w.end());
    out.body.insert(out.body.end(), code_.begin(), code_.end());
    out.body.insert(out.body.end(), literals.begin(), literals.end());
    for (const float f : constants)
        out.body.push_back(realBits(f));
    out.body.push_back(0);
    out.body.insert(out.body.end(), initial.begin(), initial.end());
    return out;
}

} // namespace parsek::fn
