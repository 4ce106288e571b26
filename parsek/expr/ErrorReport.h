// The engine's error records: every error of a request is formatted into the
// next free record of the request block, where the host reads it. Ten
// records take errors in order; the eleventh notes that there were more.
#pragma once

#include "expr/RequestBlock.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace parsek::expr {

// Error codes raised by the value checks.
enum ExprError : std::int32_t {
    kErrBelowMinimum = 1,
    kErrAboveMaximum = 2,
    kErrNotAboveMinimum = 3,
    kErrDayOfMonth = 4,
    kErrTooManyErrors = 10,
    kErrIncompatibleComponent = 11,
    kErrReservedRequired = 12,
    kErrBadSymbolIndex = 13,
    kErrIncompatibleSymbol = 14,
    kErrSymbolTypeUnreadable = 15,
};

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

// Files an error (and copies it to the trace file when that is on). parsedText is the text of the last parse, searched
// for the detail when start < 0. An error with a context whose component is 0 still marks its record used (the code
// word holds minus the code), so the next error cannot overwrite it.
void ReportExpressionError(BDLRequestBlock* block, std::int32_t code, const char* detail, std::int32_t start,
    std::int32_t end, const ErrorContext* context, std::string_view parsedText = {},
    const ExprTraceFile* trace = nullptr);

// Offset of sought in text, letter case ignored; -1 when absent.
std::int32_t FindTextNoCase(std::string_view text, std::string_view sought);

// Number of consecutive used records from the first (at most 11).
std::int32_t countErrors(const BDLRequestBlock& block);
// Marks every record free (clears its code word).
void clearErrors(BDLRequestBlock& block);
// The record's message without its padding.
std::string errorMessage(const ExprErrorRecord& record);

} // namespace parsek::expr
