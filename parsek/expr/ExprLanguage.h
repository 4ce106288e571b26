// The text form of BDL expressions: the scanner, the function tables and
// the parser that turns a text into its node list, and the compiled byte
// form of a node list that a stored expression record keeps.
//
// Precedence, lowest first: the error-function construct, or, and, the six
// comparisons (not associative), + -, * /, ** (left-associative), the
// prefix operators - + and not. if ... then ... else ... endif and
// switch ... case ...: ... default: ... endswitch are whole expressions.
#pragma once

#include "expr/ExprValue.h"

#include "control/ParsekContext.h"

#include <cstdint>
#include <string_view>

namespace parsek::expr {

// Operator numbers (the scanner's token numbers of the operators).
enum Operator : std::int32_t {
    kOpMultiply = 42,
    kOpAdd = 43,
    kOpSubtract = 45,
    kOpDivide = 47,
    kOpOr = 266,
    kOpAnd = 267,
    kOpEqual = 268,
    kOpNotEqual = 269,
    kOpLess = 270,
    kOpGreater = 271,
    kOpLessEqual = 272,
    kOpGreaterEqual = 273,
    kOpPower = 274,
    kOpNot = 275,
    kOpNegate = 277,
};

// Function numbers.
enum Function : std::int32_t {
    kFnLog = 0,
    kFnExp,
    kFnPow,
    kFnAbs,
    kFnStrUpper,
    kFnStrLower,
    kFnMin,
    kFnMax,
    kFnMod,
    kFnInt,
    kFnLog10,
    kFnSin,
    kFnAsin,
    kFnCos,
    kFnAcos,
    kFnTan,
    kFnAtan,
    kFnSqrt,
    kFnFtoa,
    kFnError,
    kFnGlobal = 20,
    kFnLocal = 21,
    kFnParameter = 22,
    kFnParent = 23,
    kFnLocalRef = 24,
    kFnParentRef = 25,
    kFnRefIndex = 26,
    kFnSymIndex = 27,
    kFnSymValue = 28,
    kFnCalcAz = 29,
    kFnResVal = 30,
    kFnPolyArea = 31,
    kFnPolyPerim = 32,
    kFnNumComps = 33,
    kFnCalcW = 34,
    kFnParentPV = 35,
    kFnCompIndex = 36,
    kFnMirrorPoly = 37,
    kFnParent2 = 38,
    kFnParent2Ref = 39,
    kFnParent3 = 40,
    kFnParent3Ref = 41,
    kFnLocalSym = 42,
    kFnCalcDegN = 43,
    kFnParentSym = 44,
    kFnParent2Sym = 45,
    kFnParent3Sym = 46,
    kFnLocalStatus = 47, // .. 54: Local, LocalRef, Parent, ParentRef, Parent2, Parent2Ref, Parent3, Parent3Ref
    kFnParent3RefStatus = 54,
    kFnDayOfWeek = 55,
};

struct FunctionEntry
{
    const char* name;
    std::int32_t handler;
    std::int32_t function;
    std::int32_t arguments; // -1: any number of literals
};

// The function of a name (letter case ignored) in the fixed-argument table
// (literal = false) or the literal-argument table; null when none.
const FunctionEntry* findFunction(std::string_view name, bool literal);
// The long name of a function number ("" when none).
std::string_view functionName(std::int32_t function);

// Largest compiled form a stored expression may have.
inline constexpr std::int32_t kMaxCompiledBytes = 6144;

// Parses text into nodes, reporting into the request block's error records.
// Accepted when no error record was filled (the parse stops at the first
// syntax error). BDL-function literals are resolved against the levels the
// engine's compile context holds.
void ParseExpression(ParsekContext& ctx, std::string_view text, NodeList& nodes);

// 1 and the reserved word's position when name is one of the ten reserved
// value words (exact case); else 0.
std::int32_t ReservedWordLookup(std::string_view name, std::int32_t& position);

// Bytes of the compiled form: 8, plus 13 a node, plus 4 + length more for a
// text node.
std::int32_t compiledSize(const NodeList& nodes);
// Writes the compiled form (little-endian) of compiledSize(nodes) bytes.
void WriteNodeList(const NodeList& nodes, unsigned char* destination, std::int32_t total);
// Appends the nodes of a compiled form of at most size bytes; never reads
// past the stated total or size.
std::int32_t ReadNodeList(NodeList& nodes, const unsigned char* compiled, std::int32_t size);

} // namespace parsek::expr
