// Evaluation of compiled expressions: the loop that runs a node list on a
// value stack, the driver that recomputes one keyword value from its stored
// expression record, and the stored records themselves.
//
// An error stops only the evaluation that raised it (and the evaluations
// that read its value): the value gets the NO-DEFAULT marker and the
// component its error mark, and later evaluations of the same request run
// as usual.
#pragma once

#include "expr/ErrorReport.h"
#include "expr/ExprValue.h"
#include "expr/RequestBlock.h"

#include "control/ParsekContext.h"

#include <string>
#include <string_view>

namespace parsek::expr {

// One running evaluation: its context, its stack (top last) and the errors
// it has raised.
class Evaluation
{
public:
    Evaluation(ParsekContext& ctx, const EvalContext& context);

    ParsekContext& ctx;
    EvalContext context;
    std::vector<ExprValue> stack;

    // True once this evaluation (or one it started) has filed an error.
    bool failed() const;
    // Files an error naming the value being evaluated.
    void error(ExprError code, std::string_view detail = {});
    // Pops the top value; error 61 when the stack is empty.
    bool pop(ExprValue& value);
    void push(ExprValue value) { stack.push_back(std::move(value)); }

private:
    BDLRequestBlock* block_;
    std::int32_t errorsAtStart_;
    bool failed_ = false;
};

// Runs the node list; the result is left in result unless an error was filed.
void EvaluateNodeList(Evaluation& evaluation, const NodeList& nodes, ExprValue& result);
// Index of the first node after from of the marker kind at the same nesting
// of if/endif and switch/endswitch; nodes.size() when there is none.
std::size_t SkipToMarker(const NodeList& nodes, std::size_t from, NodeKind marker);
// The number a reserved value word stands for (the four value marker words,
// 0 for undefined).
ExprValue ReservedWordValue(const ParsekContext& ctx, const ExprValue& node);

// The levels an expression of component r of command a reads: its own
// component and up to three parents.
ExprLevels levelsOf(ParsekContext& ctx, std::int32_t a, std::int32_t r);

// Recomputes one value from its stored expression and stores the result as
// the value in force; answers the value's data status.
std::int32_t EvaluateValue(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r);
// Evaluates every expression value of a component that has not been
// evaluated yet (as the reader does after it has read and defaulted the
// component); answers the number of values that failed.
std::int32_t EvaluateComponentExpressions(ParsekContext& ctx, std::int32_t a, std::int32_t r);

// The value as the expression and statistics files name it: the command,
// the component's name in quotes, the keyword and, for an array, the 1-based
// element, padded to 20 characters; empty for an invalid command.
std::string DescribeValue(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r);

// Bytes of a stored expression record's header.
inline constexpr std::int32_t kRecordHeaderBytes = 20;
// Copies a stored expression record (position <= 0: the compile buffer) to
// the free end of the work array; its 1-based position, -1 when it does not fit.
std::int32_t AppendExpressionRecord(ParsekContext& ctx, std::int32_t position);
// The text (which = 1) or the compiled form (which = 0) of the record at
// the position; empty when there is none.
std::string CopyExpressionPart(ParsekContext& ctx, std::int32_t which, std::int32_t position);

} // namespace parsek::expr
