/*
 * Turns expression error codes into messages and keeps them in the request block's fixed array of
 * error records. The records are filled from the front, and the first one with code 0 ends the
 * list, so counting and clearing look at the codes alone. Reporting finds the next free record,
 * formats the message, stores it padded with blanks and copies it to the trace file when tracing
 * is on. The last record is reserved for the notice that there were too many errors.
 */
#include "expr/ErrorReport.h"
#include "control/RowOrder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>

namespace parsek::expr {

namespace {

// The catalogue: every row holds its code and its format; "%s" takes the
// class prefix first, then the detail. Codes without a message keep a blank.
struct ExprErrorRow
{
    ExprError code;
    const char* format;
};

// A row's position is its code, since the lookup indexes the table directly; a blank row therefore
// has to stay to hold its place. Formats of codes 10 to 29 have no blank after the first "%s",
// because their class prefix is empty.
constexpr std::array<ExprErrorRow, kExprErrorCount> kMessages = {{
    {ExprError::NoError, "No error"},
    {ExprError::BelowMinimum, "%s Value must be >= %s"},
    {ExprError::AboveMaximum, "%s Value must be <= %s"},
    {ExprError::NotAboveMinimum, "%s Value must be > %s"},
    {ExprError::DayOfMonth, "%s In order to select this month, the day must be <= %s"},
    {ExprError::Unused5, " "},
    {ExprError::Unused6, " "},
    {ExprError::Unused7, " "},
    {ExprError::Unused8, " "},
    {ExprError::Unused9, " "},
    {ExprError::TooManyErrors, "The maximum number of expression errors has been exceeded."},
    {ExprError::IncompatibleComponent, "%sAssigned building component '%s' is of an incompatible type."},
    {ExprError::ReservedRequired, "Invalid symbol assignment (reserved value meaning 'REQUIRED')."},
    {ExprError::BadSymbolIndex, "%sInvalid symbol assignment (symbol table index = %s)."},
    {ExprError::IncompatibleSymbol, "%sAssigned symbol '%s' is of an incompatible type."},
    {ExprError::SymbolTypeUnreadable, "%sError encountered retrieving symbol TYPE for '%s'."},
    {ExprError::TooManyDependencyLists, "%sMaximum number of expression dependency lists (%s) exceeded."},
    {ExprError::DependencyListNotAllocated, "%sError allocating expression dependency list # %s."},
    {ExprError::TooManyDependencies, "%sMaximum number of expression dependencies (%s) exceeded."},
    {ExprError::TooManyTaggedPerRound,
        "%sMaximum number of expressions tagged for evaluation per round (%s) exceeded."},
    {ExprError::TooManyTaggedPerCommand,
        "%sMaximum number of expressions for a single command tagged for evaluation (%s) exceeded."},
    {ExprError::TooManyDefaultedComponents,
        "%sMaximum number of potentially unchanged (but defaulted) components (%s) exceeded."},
    {ExprError::Unused22, " "},
    {ExprError::Unused23, " "},
    {ExprError::Unused24, " "},
    {ExprError::Unused25, " "},
    {ExprError::Unused26, " "},
    {ExprError::Unused27, " "},
    {ExprError::Unused28, " "},
    {ExprError::Unused29, " "},
    {ExprError::ParseOutOfMemory, "%s Out of memory"},
    {ExprError::SyntaxError, "%s Syntax error near '%s'"},
    {ExprError::ParseNoExpression, "%s No expression defined"},
    {ExprError::ParseArgumentCount, "%s Wrong number of arguments for '%s'"},
    {ExprError::OnlyOneArgument, "%s Only one function argument is allowed for '%s'"},
    {ExprError::ArgumentNotQuoted, "%s Function argument must be enclosed in double quotes"},
    {ExprError::SymbolNameNotQuoted, "%s Symbol Name argument must be enclosed in double quotes"},
    {ExprError::CommandNameNotQuoted, "%s Command Name argument must be enclosed in double quotes"},
    {ExprError::KeywordNameNotQuoted, "%s Keyword Name argument must be enclosed in double quotes"},
    {ExprError::ParseBadCommandArgument, "%s Invalid BDL Command function argument '%s'"},
    {ExprError::ParseBadKeywordArgument, "%s Invalid BDL Keyword function argument '%s'"},
    {ExprError::BadKeywordIndexArgument, "%s Invalid BDL Keyword array index function argument"},
    {ExprError::ArgumentsOneOrTwo, "%s Wrong number of arguments (must be 1 or 2)"},
    {ExprError::ArgumentsOneToThree, "%s Wrong number of arguments (must be 1-3)"},
    {ExprError::ArgumentsTwoOrThree, "%s Wrong number of arguments (must be 2 or 3)"},
    {ExprError::ArgumentsTwoOrMore, "%s Wrong number of arguments (must be 2 or more)"},
    {ExprError::CommandNotGlobal, "%s The BDL Command function argument is not global"},
    {ExprError::ParseTooManyCommands, "%s Too many referenced commands provided"},
    {ExprError::ParseBadFunctionName, "%s Invalid function name '%s'"},
    {ExprError::ExpressionTooLong, "%s Expression too long to be parsed"},
    {ExprError::CommandTypeNotQuoted, "%s Command Type argument must be enclosed in double quotes"},
    {ExprError::NotATypeCommand, "%s Command specified is not a Type Command"},
    {ExprError::BadCommandTypeArgument, "%s Invalid BDL Command Type argument '%s'"},
    {ExprError::Unused53, " "},
    {ExprError::Unused54, " "},
    {ExprError::Unused55, " "},
    {ExprError::Unused56, " "},
    {ExprError::Unused57, " "},
    {ExprError::Unused58, " "},
    {ExprError::Unused59, " "},
    {ExprError::EvalOutOfMemory, "%s Out of memory"},
    {ExprError::StackUnderflow, "%s Evaluation stack underflow"},
    {ExprError::StackOverflow, "%s Evaluation stack overflow"},
    {ExprError::DivisionByZero, "%s Division by zero"},
    {ExprError::LogOfNonPositive, "%s Log of non-positive number"},
    {ExprError::SqrtOfNegative, "%s Sqrt of a negative number"},
    {ExprError::TrigOutOfRange, "%s Trig parameter out of range"},
    {ExprError::EvalNoExpression, "%s No expression defined"},
    {ExprError::EvalArgumentCount, "%s Wrong number of arguments for '%s'"},
    {ExprError::EvalBadCommandArgument, "%s Invalid BDL Command function argument '%s'"},
    {ExprError::EvalBadKeywordArgument, "%s Invalid BDL Keyword function argument '%s'"},
    {ExprError::EvalTooManyCommands, "%s Too many referenced commands provided"},
    {ExprError::BadReference, "%s Invalid BDL reference"},
    {ExprError::EvalBadFunctionName, "%s Invalid function name '%s'"},
    {ExprError::ParameterNotFound, "%s Parameter '%s' not found"},
    {ExprError::SymbolNotFound, "%s BDL Symbol '%s' not found"},
    {ExprError::Circularity, "%s Circularity error"},
    {ExprError::DataRetrieval, "%s BDL data retrieval error"},
    {ExprError::UnknownDataType, "%s Unknown BDL data type"},
    {ExprError::BadTableIndexes, "%s Invalid BDL table indexes"},
    {ExprError::BadSymbolTableIndex, "%s Invalid BDL symbol table index"},
    {ExprError::BadParentIndex, "%s Invalid Parent reference table index"},
    {ExprError::BadLocalIndex, "%s Invalid Local reference table index"},
    {ExprError::BadPolygonVertex, "%s Invalid polygon vertex"},
    {ExprError::DuplicateVertices, "%s Polygon contains duplicate vertices"},
    {ExprError::TooFewVertices, "%s Too few polygon vertices (<3)"},
    {ExprError::NotAPolygon, "%s Keyword doesn't assign a polygon"},
    {ExprError::BadVertexIndex, "%s Invalid polygon vertex index"},
    {ExprError::MirrorFailed, "%s Error creating mirror image polygon"},
    {ExprError::BadArrayIndexArgument, "%s Invalid BDL Array Index function argument"},
}};

// Stops the build when a row is out of place, which would otherwise give an error the message of
// another.
static_assert(rowsFollowCodes(kMessages), "expression-error rows must follow their codes");

const char* classPrefix(std::int32_t code)
{
    // The tens digit picks the class: code 4 gives 0, a range check, and code 63 gives 6, an
    // evaluation error. Codes 10 to 29 fall to the default and get no prefix.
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
    // The field has a fixed width and no terminating NUL: a longer text is cut, a shorter one
    // filled up with blanks. errorMessage undoes the filling.
    const std::size_t n = std::min(text.size(), sizeof(record.message));
    std::memcpy(record.message, text.data(), n);
    std::memset(record.message + n, ' ', sizeof(record.message) - n);
}

} // namespace

std::string formatExpressionError(std::int32_t code, std::string_view detail)
{
    // Code 0 is refused along with codes outside the table, so the "No error" row is never given
    // out here.
    if (code < 1 || code >= kExprErrorCount)
        return "Invalid error code";
    const std::string_view format = kMessages[static_cast<std::size_t>(code)].format;
    // Filled in strict order, prefix first. Code 1 with detail "5" gives "Range Checking
    // Violation: Value must be >= 5". A format with a single "%s" shows only the prefix, and one
    // without any drops the detail as well.
    const std::string_view args[2] = {classPrefix(code), detail};
    std::string out;
    int next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // The format is expanded by hand, so a percent sign inside the detail is plain text. A
        // third "%s" would simply vanish.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (next < 2)
                out += args[next++];
            // Steps over the "s"; the loop's own increment then moves past the pair.
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// Gives the zero-based place of the first match, ignoring case: "X" in "sin(x)" is found at 4. An
// empty sought text matches at 0, and one longer than the text gives -1.
std::int32_t FindTextNoCase(std::string_view text, std::string_view sought)
{
    if (sought.empty() || sought.size() > text.size())
        return sought.empty() ? 0 : -1;
    // tolower is undefined for negative values other than EOF, so a char above 127 has to pass
    // through unsigned char first.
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
    // The bound is tested before the record is read, so a full array gives kErrorRecords and
    // nothing past its end is touched. The count is right only while used records are contiguous
    // and have nonzero codes.
    while (n < kErrorRecords && block.errors[n].code != 0)
        ++n;
    return n;
}

void clearErrors(BDLRequestBlock& block)
{
    // Texts and positions stay behind in the records; they no longer count, and a new report
    // overwrites them.
    for (auto& record : block.errors)
        record.code = 0;
}

std::string errorMessage(const ExprErrorRecord& record)
{
    std::string text(record.message, sizeof(record.message));
    // For a message of blanks only, npos + 1 wraps to 0 and the result is empty.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void appendTrace(const ExprTraceFile* trace, std::string_view text)
{
    if (trace == nullptr || trace->level == 0)
        return;
    // Opened for appending and closed again on every call, so no handle is held between messages.
    // If the file cannot be opened the text is dropped and the caller goes on.
    std::ofstream file(trace->path, std::ios::app);
    if (!file)
        return;
    // Indents by the level itself: level 3 puts three blanks ahead of the text, level 1 none.
    if (trace->level > 1)
        file << std::string(static_cast<std::size_t>(trace->level), ' ');
    file << text;
    if (trace->detail != 0)
        file.flush();
}

// Adds one error to the block. A negative start asks for the place to be looked up from the
// detail; a context replaces the positions with the value concerned. A null detail is formatted as
// an empty text, since a string_view must not be built from null.
void ReportExpressionError(BDLRequestBlock* block, std::int32_t code, const char* detail, std::int32_t start,
    std::int32_t end, const ErrorContext* context, std::string_view parsedText, const ExprTraceFile* trace)
{
    if (block == nullptr)
        return;
    const std::int32_t used = countErrors(*block);
    // Ordinary errors fill at most kErrorRecords - 1 records. Every further one rewrites the last
    // record with the same notice, and its own message reaches only the trace.
    if (used >= kErrorRecords - 1) {
        ExprErrorRecord& overflow = block->errors[kErrorRecords - 1];
        overflow.start = 0;
        overflow.end = 0;
        overflow.code = errorCode(ExprError::TooManyErrors);
        putMessage(overflow, formatExpressionError(errorCode(ExprError::TooManyErrors), {}));
        appendTrace(trace,
            "***** ERROR ***** Max Errors Exceeded - " + formatExpressionError(code, detail != nullptr ? detail : "") +
                "\n");
        return;
    }
    ExprErrorRecord& record = block->errors[used];
    // For the text "1+foo(2)" and the detail "foo" the match is at 2, so start is 2 and end is 2 +
    // 3 - 1 = 4, the last character included. Without a match both keep the values passed in.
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
    // With a context the fields change meaning: start holds the keyword, end the element plus 1,
    // and code the component's reference, or the negated error code when there is none. This comes
    // after the message is formatted from the real code, which for a record with a reference
    // survives only as text. The stored code must not be 0, or countErrors would end the list
    // here.
    if (context != nullptr) {
        record.start = context->keyword;
        record.end = context->element + 1;
        record.code = context->reference != 0 ? context->reference : -code;
    }
}

} // namespace parsek::expr
