// The user FUNCTION compiler: one function at a time, from its ASSIGN
// bindings and the statements of its CALCULATE part, into code words with
// their literal, constant and symbol tables, finished into the two records
// the simulation programs read.
//
// The compiler keeps all its tables in storage of its own: compiling a
// function never touches the processor's work array or its tables. The
// positions the body record gives (words 9 and 12-14) are positions in that
// private work area, laid out as the tables would lie in a work array of
// their own: the keyword file's table record first, then the value list,
// the symbol, label, literals, constants and code tables.
#pragma once

#include "control/Words.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace parsek::fn {

// Operations (numbers 1-45): name, precedence in expressions, run-time code.
enum Op : std::int32_t {
    kAdd = 1,
    kSub,
    kMul,
    kDiv,
    kLeftParen,
    kRightParen,
    kPow,
    kAssign,
    kOr,
    kEq,
    kNe,
    kGt,
    kGe,
    kLt,
    kLe,
    kAnd,
    kNot,
    kComma,
    kNegate,
    kNoop,
    kEos,
    kLoad,
    kRSub,
    kRDiv,
    kRPow,
    kGoto,
    kEnd,
    kIfGo,
    kCall,
    kRet,
    kStop,
    kPrint,
    kErr,
    kDim1,
    kDim2,
    kDim3,
    kMark,
    kPAssign,
    kEqs,
    kNeqs,
    kRead,
    kWrite,
    kEndFile,
    kRewind,
    kUnit,
    kOpCount = kUnit
};
struct OpInfo
{
    const char* name;
    std::int32_t precedence;
    std::int32_t code;
};
const OpInfo& opInfo(std::int32_t op);

inline constexpr std::int32_t kOperandBias = 100000;
// A code word: (operand + 100,000) x 256 + operation.
constexpr std::int32_t codeWord(std::int32_t operand, std::int32_t op) { return (operand + kOperandBias) * 256 + op; }
constexpr std::int32_t operandOf(std::int32_t word) { return word / 256 - kOperandBias; }
constexpr std::int32_t operationOf(std::int32_t word) { return word % 256; }

// Symbol kinds.
enum Kind : std::int32_t {
    kGlobal = 1,
    kSchedule = 2,
    kScheduleName = 3,
    kUnassigned = 4,
    kTable = 5,
    kLibrary = 6,
    kLocal = 7
};
inline constexpr std::array<const char*, 8> kKindText = {
    "", "(GLOBAL)", "(SCHED) ", "(SCH-NM)", "????????", "(TABLE) ", "(LIB.FN)", "**LOCAL*"};
inline constexpr std::array<const char*, 29> kBuiltins = {"SIN", "COS", "ATAN", "ALOG", "ABS", "EXP", "RAND", "SQRT",
    "ALOG10", "AMOD", "AMAX", "AMIN", "PWL", "INT", "ACCESS", "STORE", "IACCESS", "ISTORE", "GETAA", "H", "V", "RHFUNC",
    "WBFS", "WFUNC", "CVAL", "GET", "PUT", "GETI", "PUTI"};

// The table the keyword file gives the compiler: capacities and the global
// variables (8 words each, sorted by their name words).
struct GlobalVariable
{
    std::array<Word, 4> name{};
    Word value = 0; // below 10: a schedule pointer
    Word type = 0; // |2|: stored with "P="
    Word protection = 0; // negative: write-protected
    Word attribute = 0;
};
struct FunctionTable
{
    std::int32_t symbols = 500, constants = 500, literals = 2000, labels = 200;
    std::vector<GlobalVariable> globals;
    std::int32_t recordWords = 5; // words of the table record
};
// The table from the keyword file's records 6 and 7; the default capacities
// and no globals when they are missing.
FunctionTable functionTableOf(const std::vector<std::vector<std::int32_t>>& trailing);

// The FUNCTION compiler's error numbers; each has a row of the catalogue
// (FunctionCompiler.cpp). Numbers 70-80 have no text: their number is printed.
enum class FunctionError : std::int32_t {
    None = 0,
    LabelRedefined = 1,
    BadLabel = 2,
    LabelTableOverflow = 3,
    UnrecognizableStatement = 4,
    GotoEndsBad = 5,
    BadGotoNumber = 6,
    ContinueEndsBad = 7,
    ReturnEndsBad = 8,
    ReservedWordMisused = 9,
    VariableUsedAsFunction = 10,
    FunctionUsedAsVariable = 11,
    BadComma = 12,
    UnbalancedLeftParen = 13,
    EqualSignMissing = 14,
    OperandMissing = 15,
    BinaryOperandMissing = 16,
    OperatorMissing = 17,
    BadOperatorSequence = 18,
    OperatorExpected = 19,
    UnbalancedRightParen = 20,
    MixedMode = 21,
    NumericOperandInLogical = 22,
    BadLeftOfEqualSign = 23,
    StatementNumber = 24,
    FormatNumberMissing = 25,
    FormatsTableOverflow = 26,
    ExpressionTooComplex = 27,
    BadIfStatement = 28,
    BadPrintStatement = 29,
    LabelNotFormat = 30,
    ConstantsTableOverflow = 31,
    EqualMissing = 32,
    LocalAlreadyAssigned = 33,
    GlobalNameBadOrMissing = 34,
    UnknownGlobal = 35,
    SymbolTableFull = 36,
    BadArithmeticExpression = 37,
    FunctionNameMissing = 38,
    FunctionDefinedBefore = 39,
    TooManyFunctions = 40,
    LevelMissing = 41,
    BadLevelValue = 42,
    CommandEndsBad = 43,
    MispositionedEndFunction = 44,
    UnrecognizableFunctionCommand = 45,
    BadVariableName = 46,
    ScheduleLeftParenMissing = 47,
    ScheduleNameBadOrMissing = 48,
    ScheduleRightParenMissing = 49,
    LiteralsTableOverflow = 50,
    ParameterChangedScheduleToNumber = 51,
    TableLeftParenMissing = 52,
    TableValueMissing = 53,
    TableValueBadOrMissing = 54,
    TableValueNotParameter = 55,
    CommaMissing = 56,
    RightParenMissing = 57,
    TableXNotIncreasing = 58,
    TableTooFewPairs = 59,
    BadNumber = 60,
    WriteProtectedLeftOfEqual = 61,
    LogicalOperandInNumeric = 62,
    UnknownSchedulePointer = 63,
    NotSchedulePointer = 64,
    UnrecognizableKeyword = 65,
    KeywordRepeated = 66,
    BadReadOrWrite = 67,
    BadRewindOrEndfile = 68,
    TooManyContinuationLines = 69,
};
inline constexpr std::size_t kFunctionErrorRows = 70;
struct FunctionErrorRow
{
    FunctionError code;
    const char* text;
};

// The message of an error number (70-80 have none: their number is printed).
std::string functionErrorText(std::int32_t code);

// The word that closes a code table where compiled functions are loaded
// back. No code word has this value: a code word is never negative.
inline constexpr Word kCodeTableEnd = -99999;
// Clears a code table for the next function: every word up to and
// including the first kCodeTableEnd becomes 0 (the whole table when it has
// no such word: the clearing never runs past its end), and count, the
// table's word count, becomes 0.
void CLRTOEND(std::span<Word> table, std::int32_t& count);

struct SymbolEntry
{
    std::array<Word, 8> w{}; // 1-2 name, 3 usage, 4 kind, 5 value, 6 class, 7 mode, 8 working
    Word& operator[](int i) { return w[static_cast<std::size_t>(i - 1)]; }
    Word operator[](int i) const { return w[static_cast<std::size_t>(i - 1)]; }
    std::string name() const;
};

struct LabelEntry
{
    std::int32_t label = 0, target = 0, definedLine = 0, referencedLine = 0, type = 0;
};

// A finished function: the listing lines it adds and its two records.
struct CompiledFunction
{
    std::string name;
    std::vector<std::string> listing;
    std::vector<Word> countRecord; // section word, L
    std::vector<Word> body;
};

// What a parameter name gives: its number, its text, or nothing.
struct ParameterValue
{
    bool numeric = false;
    float number = 0.0f;
    std::string text;
};
using ParameterLookup = std::function<std::optional<ParameterValue>(std::string_view)>;

class FunctionCompiler
{
public:
    FunctionCompiler(FunctionTable table, ParameterLookup parameters);

    // Starts a function; level 1-7.
    void begin(std::string name, std::int32_t level, std::int32_t line);
    std::int32_t line() const { return line_; }

    // ASSIGN bindings. Each reports its errors and answers false on one.
    bool assignNumber(std::string_view local, float value);
    bool assignGlobal(std::string_view local, std::string_view global);
    bool assignSchedule(std::string_view local, std::string_view global);
    bool assignScheduleName(std::string_view local, std::string_view schedule);
    bool assignTable(std::string_view local, const std::vector<std::pair<float, float>>& pairs);
    // Checks a local name (errors 46, 33); the entry's index, 0 on an error.
    std::int32_t newLocal(std::string_view local);

    // CALCULATE begins: the built-in functions enter the symbol table.
    void calculate();
    // One card of the CALCULATE part (columns 1-80). Answers true when the
    // card holds the END statement (the function is then finished).
    bool card(std::string_view text, std::int32_t line);
    // Compiles any statement still pending.
    void flush();
    // Finishes the function: the records and the listing lines.
    CompiledFunction finish(std::int32_t sectionWord);

    // Errors raised so far: (number, detail text).
    struct Error
    {
        std::int32_t code;
        std::string detail;
    };
    std::vector<Error> errors;
    void error(std::int32_t code, std::string detail = {});
    void error(FunctionError code, std::string detail = {});

    // The tables while compiling (1-based as in the records).
    const std::vector<Word>& code() const { return code_; }
    const std::vector<float>& constants() const { return constants_; }
    const std::vector<SymbolEntry>& symbols() const { return symbols_; }

    // Compiles one statement text (the label already taken off).
    void statement(std::string text, std::int32_t label, std::int32_t line);

    struct Token; // of a statement's text

private:
    struct Operand
    {
        enum Type { Symbol, Constant, Temporary } type = Symbol;
        std::int32_t index = 0; // symbol or constant index, temporary serial
        bool logical = false;
    };

    std::int32_t findSymbol(std::string_view name) const;
    std::int32_t addSymbol(std::string_view name, std::int32_t kind, Word value);
    std::int32_t constant(float value, bool reuse = true);
    std::int32_t labelEntry(std::int32_t label);
    const GlobalVariable* findGlobal(std::string_view name, std::int32_t* position) const;
    void emit(std::int32_t operand, std::int32_t op);
    std::int32_t operandCode(const Operand& o) const;

    bool expression(const std::vector<Token>& tokens, std::size_t& at, std::size_t end, Operand& result);
    bool applyBinary(std::int32_t op, Operand left, Operand right, Operand& result);
    bool intoTemporary(Operand& o);
    bool ioList(const std::vector<Token>& tokens, std::size_t at, bool reading);
    bool simpleStatement(const std::string& text, std::int32_t label, std::int32_t line, bool controlled);

    FunctionTable table_;
    ParameterLookup parameters_;
    std::string name_;
    std::int32_t level_ = 1;
    std::int32_t line_ = 0;
    std::vector<SymbolEntry> symbols_;
    std::vector<LabelEntry> labels_;
    std::vector<Word> literals_;
    std::vector<float> constants_;
    std::vector<Word> code_;
    std::int32_t temporaries_ = 0; // temporaries made in the current expression
    std::int32_t used_ = 0;
    // The statement being gathered from its cards.
    std::string pending_;
    std::int32_t pendingLabel_ = 0, pendingLine_ = 0, pendingCards_ = 0;
    bool pendingBadLabel_ = false;
    bool ended_ = false;
};

} // namespace parsek::fn
