#include "expr/ErrorReport.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>

namespace parsek::expr {

namespace {

// Formats by code; "%s" takes the class prefix first, then the detail.
constexpr std::array<const char*, 90> kMessages = {
    "No error",
    "%s Value must be >= %s",
    "%s Value must be <= %s",
    "%s Value must be > %s",
    "%s In order to select this month, the day must be <= %s",
    " ",
    " ",
    " ",
    " ",
    " ",
    "The maximum number of expression errors has been exceeded.",
    "%sAssigned building component '%s' is of an incompatible type.",
    "Invalid symbol assignment (reserved value meaning 'REQUIRED').",
    "%sInvalid symbol assignment (symbol table index = %s).",
    "%sAssigned symbol '%s' is of an incompatible type.",
    "%sError encountered retrieving symbol TYPE for '%s'.",
    "%sMaximum number of expression dependency lists (%s) exceeded.",
    "%sError allocating expression dependency list # %s.",
    "%sMaximum number of expression dependencies (%s) exceeded.",
    "%sMaximum number of expressions tagged for evaluation per round (%s) exceeded.",
    "%sMaximum number of expressions for a single command tagged for evaluation (%s) exceeded.",
    "%sMaximum number of potentially unchanged (but defaulted) components (%s) exceeded.",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    "%s Out of memory",
    "%s Syntax error near '%s'",
    "%s No expression defined",
    "%s Wrong number of arguments for '%s'",
    "%s Only one function argument is allowed for '%s'",
    "%s Function argument must be enclosed in double quotes",
    "%s Symbol Name argument must be enclosed in double quotes",
    "%s Command Name argument must be enclosed in double quotes",
    "%s Keyword Name argument must be enclosed in double quotes",
    "%s Invalid BDL Command function argument '%s'",
    "%s Invalid BDL Keyword function argument '%s'",
    "%s Invalid BDL Keyword array index function argument",
    "%s Wrong number of arguments (must be 1 or 2)",
    "%s Wrong number of arguments (must be 1-3)",
    "%s Wrong number of arguments (must be 2 or 3)",
    "%s Wrong number of arguments (must be 2 or more)",
    "%s The BDL Command function argument is not global",
    "%s Too many referenced commands provided",
    "%s Invalid function name '%s'",
    "%s Expression too long to be parsed",
    "%s Command Type argument must be enclosed in double quotes",
    "%s Command specified is not a Type Command",
    "%s Invalid BDL Command Type argument '%s'",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    "%s Out of memory",
    "%s Evaluation stack underflow",
    "%s Evaluation stack overflow",
    "%s Division by zero",
    "%s Log of non-positive number",
    "%s Sqrt of a negative number",
    "%s Trig parameter out of range",
    "%s No expression defined",
    "%s Wrong number of arguments for '%s'",
    "%s Invalid BDL Command function argument '%s'",
    "%s Invalid BDL Keyword function argument '%s'",
    "%s Too many referenced commands provided",
    "%s Invalid BDL reference",
    "%s Invalid function name '%s'",
    "%s Parameter '%s' not found",
    "%s BDL Symbol '%s' not found",
    "%s Circularity error",
    "%s BDL data retrieval error",
    "%s Unknown BDL data type",
    "%s Invalid BDL table indexes",
    "%s Invalid BDL symbol table index",
    "%s Invalid Parent reference table index",
    "%s Invalid Local reference table index",
    "%s Invalid polygon vertex",
    "%s Polygon contains duplicate vertices",
    "%s Too few polygon vertices (<3)",
    "%s Keyword doesn't assign a polygon",
    "%s Invalid polygon vertex index",
    "%s Error creating mirror image polygon",
    "%s Invalid BDL Array Index function argument",
};

const char* classPrefix(std::int32_t code)
{
    switch (code / 10) {
    case 0:
        return "Range Checking Violation:";
    case 3:
    case 4:
    case 5:
        return "Expression Parsing Error:";
    case 6:
    case 7:
    case 8:
        return "Expression Evaluation Error:";
    default:
        return "";
    }
}

void putMessage(ExprErrorRecord& record, std::string_view text)
{
    const std::size_t n = std::min(text.size(), sizeof(record.message));
    std::memcpy(record.message, text.data(), n);
    std::memset(record.message + n, ' ', sizeof(record.message) - n);
}

} // namespace

std::string formatExpressionError(std::int32_t code, std::string_view detail)
{
    if (code < 1 || code > 89)
        return "Invalid error code";
    const std::string_view format = kMessages[static_cast<std::size_t>(code)];
    const std::string_view args[2] = {classPrefix(code), detail};
    std::string out;
    int next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (next < 2)
                out += args[next++];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::int32_t FindTextNoCase(std::string_view text, std::string_view sought)
{
    if (sought.empty() || sought.size() > text.size())
        return sought.empty() ? 0 : -1;
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    for (std::size_t i = 0; i + sought.size() <= text.size(); ++i) {
        std::size_t j = 0;
        while (j < sought.size() && lower(text[i + j]) == lower(sought[j]))
            ++j;
        if (j == sought.size())
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t countErrors(const BDLRequestBlock& block)
{
    std::int32_t n = 0;
    while (n < kErrorRecords && block.errors[n].code != 0)
        ++n;
    return n;
}

void clearErrors(BDLRequestBlock& block)
{
    for (auto& record : block.errors)
        record.code = 0;
}

std::string errorMessage(const ExprErrorRecord& record)
{
    std::string text(record.message, sizeof(record.message));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void appendTrace(const ExprTraceFile* trace, std::string_view text)
{
    if (trace == nullptr || trace->level == 0)
        return;
    std::ofstream file(trace->path, std::ios::app);
    if (!file)
        return;
    if (trace->level > 1)
        file << std::string(static_cast<std::size_t>(trace->level), ' ');
    file << text;
    if (trace->detail != 0)
        file.flush();
}

void ReportExpressionError(BDLRequestBlock* block, std::int32_t code, const char* detail, std::int32_t start,
    std::int32_t end, const ErrorContext* context, std::string_view parsedText, const ExprTraceFile* trace)
{
    if (block == nullptr)
        return;
    const std::int32_t used = countErrors(*block);
    if (used >= kErrorRecords - 1) {
        ExprErrorRecord& overflow = block->errors[kErrorRecords - 1];
        overflow.start = 0;
        overflow.end = 0;
        overflow.code = kErrTooManyErrors;
        putMessage(overflow, formatExpressionError(kErrTooManyErrors, {}));
        appendTrace(trace,
            "***** ERROR ***** Max Errors Exceeded - " + formatExpressionError(code, detail != nullptr ? detail : "") +
                "\n");
        return;
    }
    ExprErrorRecord& record = block->errors[used];
    if (start < 0 && detail != nullptr) {
        const std::int32_t at = FindTextNoCase(parsedText, detail);
        if (at >= 0) {
            start = at;
            end = at + static_cast<std::int32_t>(std::strlen(detail)) - 1;
        }
    }
    record.start = start;
    record.end = end;
    record.code = code;
    const std::string message = formatExpressionError(code, detail != nullptr ? detail : "");
    putMessage(record, message);
    appendTrace(trace, "***** ERROR ***** " + message + "\n");
    if (context != nullptr) {
        record.start = context->keyword;
        record.end = context->element + 1;
        record.code = context->reference != 0 ? context->reference : -code;
    }
}

} // namespace parsek::expr
