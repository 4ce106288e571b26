// Default functions: formulas OUT-n [ ... ] that define numbered outputs from
// numbered inputs, compiled into postfix code appended to the work array.
#pragma once

#include "control/DiagCodes.h"
#include "control/ParsekContext.h"

namespace parsek {

inline constexpr int kDftOutputs = 12;
inline constexpr int kDftInputs = 20;
inline constexpr int kDftStackDepth = 20;

// Item kinds of the compiled code: (kind, value) pairs.
enum DftCode : std::int32_t {
    kDftOperator = 1, // value: operator table entry
    kDftInput = 2, // value: n of IN-n
    kDftFunction = 3, // value: function number (MAX 1, MIN 2, ABS 3, CSUM 4, CMAX 5, CMIN 6, CMEAN 7)
    kDftEnd = 4, // value: the output the formula defines
    kDftConstant = 5, // value: place in the constants table
    kDftOutput = 7, // value: m of OUT-m
};

// Operator table entries as compiled.
enum DftOperator : std::int32_t { kOpPlus = 2, kOpMinus = 3, kOpSign = 4, kOpTimes = 5, kOpDivide = 6, kOpPower = 7 };

// Empties the constants table and the counters (at every key load).
void resetDefaultFunctions(ParsekContext& ctx);

// Compiles the formula that starts at the current token (OUT-n) and appends
// its code at next-free. Leaves the token after "]" to the caller; at the
// terminator the terminator is pushed back.
void DFTFUNC(ParsekContext& ctx);

// The header line and the card of a faulty formula, then short-table message n.
void DFTFERR(ParsekContext& ctx, Msg1 message);

} // namespace parsek
