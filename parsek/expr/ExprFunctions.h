// What the operators and functions of the expression language compute: the
// handlers the evaluation loop calls for operation nodes, the checks that
// resolve the literal arguments of the BDL functions while an expression is
// parsed, and the reads of other keyword values.
#pragma once

#include "expr/Evaluator.h"
#include "expr/ExprLanguage.h"
#include "expr/ValueBuffer.h"

#include <string_view>
#include <vector>

namespace parsek::expr {

// Class 0: one argument (math and text functions, prefix minus and not).
void OneArgumentHandler(Evaluation& ev, std::int32_t function);
// Class 1: two arguments (binary operators, pow, min, max, mod).
void TwoArgumentHandler(Evaluation& ev, std::int32_t function);
// Class 2: the error-function construct; consumes its two operands.
void ErrorFunctionHandler(Evaluation& ev);
// Class 3: the BDL functions.
void BdlFunctionDispatcher(Evaluation& ev, std::int32_t function, std::int32_t arguments);

// Parse-time checks. SymIndex and CompIndex: the command (and keyword)
// arguments, literal texts, become their indexes. argStarts holds the first
// node of each argument.
bool checkSymbolArguments(ParsekContext& ctx, const FunctionEntry& entry, NodeList& nodes,
    const std::vector<std::size_t>& argStarts, std::string_view text);
// The literals of NumComps, Global and the Local and Parent families, in the
// order written: names become indexes where they can be resolved now.
bool resolveLiterals(
    ParsekContext& ctx, const FunctionEntry& entry, std::vector<ExprValue>& literals, std::string_view text);

// Reads a value for a function: values whose expressions have not been
// evaluated yet are evaluated first; a value that is being evaluated is a
// circularity (error 76) unless it is the value itself, which reads its
// previous value. Answers the data status, -1 when nothing was read.
// The read is recorded in the current dependency list: dependencyKind 1
// remembers the value read, 2 the data status.
std::int32_t ReadForExpression(Evaluation& ev, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r,
    ValueBuffer& out, std::int32_t dependencyKind = 1);

// Pops a number for a function; a text is error 68 naming the function.
bool popNumber(Evaluation& ev, float& v, std::int32_t function);

// Calendar and angle functions.
// Day of the week 1 (Sunday) .. 7 (Saturday); leap != 0 counts February
// 29 in years divisible by 4. 1 for a year outside 1900-2050 or a month
// outside 1-12.
std::int32_t dayOfWeek(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t leap);
// The angle in 0..360 (turned by 180 when sign < 0).
float normalisedDegrees(float angle, float sign);
// 1-4 when x is the REQUIRED, UNUSED, NO-DEFAULT or UNFILLED marker value, else 0.
std::int32_t reservedValueIndex(float x);

} // namespace parsek::expr
