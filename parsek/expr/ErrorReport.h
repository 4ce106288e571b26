// The engine's error records: every error of a request is formatted into the
// next free record of the request block, where the host reads it. Ten
// records take errors in order; the eleventh notes that there were more.
#pragma once

#include "expr/RequestBlock.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace parsek::expr {

// The engine's error codes (the code word of an error record): range checks
// below 10, assignment and list limits from 10, parsing from 30, evaluation
// from 60. The catalogue (ErrorReport.cpp) holds a row for every code, the
// unused ones blank.
enum class ExprError : std::int32_t {
    NoError = 0,
    BelowMinimum = 1,
    AboveMaximum = 2,
    NotAboveMinimum = 3,
    DayOfMonth = 4,
    Unused5 = 5,
    Unused6 = 6,
    Unused7 = 7,
    Unused8 = 8,
    Unused9 = 9,
    TooManyErrors = 10,
    IncompatibleComponent = 11,
    ReservedRequired = 12,
    BadSymbolIndex = 13,
    IncompatibleSymbol = 14,
    SymbolTypeUnreadable = 15,
    TooManyDependencyLists = 16,
    DependencyListNotAllocated = 17,
    TooManyDependencies = 18,
    TooManyTaggedPerRound = 19,
    TooManyTaggedPerCommand = 20,
    TooManyDefaultedComponents = 21,
    Unused22 = 22,
    Unused23 = 23,
    Unused24 = 24,
    Unused25 = 25,
    Unused26 = 26,
    Unused27 = 27,
    Unused28 = 28,
    Unused29 = 29,
    ParseOutOfMemory = 30,
    SyntaxError = 31,
    ParseNoExpression = 32,
    ParseArgumentCount = 33,
    OnlyOneArgument = 34,
    ArgumentNotQuoted = 35,
    SymbolNameNotQuoted = 36,
    CommandNameNotQuoted = 37,
    KeywordNameNotQuoted = 38,
    ParseBadCommandArgument = 39,
    ParseBadKeywordArgument = 40,
    BadKeywordIndexArgument = 41,
    ArgumentsOneOrTwo = 42,
    ArgumentsOneToThree = 43,
    ArgumentsTwoOrThree = 44,
    ArgumentsTwoOrMore = 45,
    CommandNotGlobal = 46,
    ParseTooManyCommands = 47,
    ParseBadFunctionName = 48,
    ExpressionTooLong = 49,
    CommandTypeNotQuoted = 50,
    NotATypeCommand = 51,
    BadCommandTypeArgument = 52,
    Unused53 = 53,
    Unused54 = 54,
    Unused55 = 55,
    Unused56 = 56,
    Unused57 = 57,
    Unused58 = 58,
    Unused59 = 59,
    EvalOutOfMemory = 60,
    StackUnderflow = 61,
    StackOverflow = 62,
    DivisionByZero = 63,
    LogOfNonPositive = 64,
    SqrtOfNegative = 65,
    TrigOutOfRange = 66,
    EvalNoExpression = 67,
    EvalArgumentCount = 68,
    EvalBadCommandArgument = 69,
    EvalBadKeywordArgument = 70,
    EvalTooManyCommands = 71,
    BadReference = 72,
    EvalBadFunctionName = 73,
    ParameterNotFound = 74,
    SymbolNotFound = 75,
    Circularity = 76,
    DataRetrieval = 77,
    UnknownDataType = 78,
    BadTableIndexes = 79,
    BadSymbolTableIndex = 80,
    BadParentIndex = 81,
    BadLocalIndex = 82,
    BadPolygonVertex = 83,
    DuplicateVertices = 84,
    TooFewVertices = 85,
    NotAPolygon = 86,
    BadVertexIndex = 87,
    MirrorFailed = 88,
    BadArrayIndexArgument = 89,
};
inline constexpr std::int32_t kExprErrorCount = 90;
constexpr std::int32_t errorCode(ExprError e) { return static_cast<std::int32_t>(e); }

// The value an error concerns; its record then names the keyword, the
// element + 1 and the component instead of text positions.
struct ErrorContext
{
    std::int32_t keyword = 0;
    std::int32_t element = 0;
    std::int32_t reference = 0;
};

// The expression file: a plain-text trace of the evaluations and errors of
// the engine, on while level is nonzero (above 1, the blanks that indent each
// entry). detail flushes after every line.
struct ExprTraceFile
{
    std::int32_t level = 0;
    std::int32_t detail = 0;
    std::string path = "qvexp.tmp";
};
// Appends the indentation and text to the trace file when it is on.
void appendTrace(const ExprTraceFile* trace, std::string_view text);

// The message of a code with its class prefix and detail ("Invalid error
// code" outside 1-89).
std::string formatExpressionError(std::int32_t code, std::string_view detail);
inline std::string formatExpressionError(ExprError code, std::string_view detail)
{
    return formatExpressionError(errorCode(code), detail);
}

// Files an error (and copies it to the trace file when that is on). parsedText is the text of the last parse, searched
// for the detail when start < 0. An error with a context whose component is 0 still marks its record used (the code
// word holds minus the code), so the next error cannot overwrite it.
void ReportExpressionError(BDLRequestBlock* block, std::int32_t code, const char* detail, std::int32_t start,
    std::int32_t end, const ErrorContext* context, std::string_view parsedText = {},
    const ExprTraceFile* trace = nullptr);
inline void ReportExpressionError(BDLRequestBlock* block, ExprError code, const char* detail, std::int32_t start,
    std::int32_t end, const ErrorContext* context, std::string_view parsedText = {},
    const ExprTraceFile* trace = nullptr)
{
    ReportExpressionError(block, errorCode(code), detail, start, end, context, parsedText, trace);
}

// Offset of sought in text, letter case ignored; -1 when absent.
std::int32_t FindTextNoCase(std::string_view text, std::string_view sought);

// Number of consecutive used records from the first (at most 11).
std::int32_t countErrors(const BDLRequestBlock& block);
// Marks every record free (clears its code word).
void clearErrors(BDLRequestBlock& block);
// The record's message without its padding.
std::string errorMessage(const ExprErrorRecord& record);

} // namespace parsek::expr
