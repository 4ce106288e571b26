// Checks a value must pass before it is stored with its check flag: the
// keyword's range, the length of the month for MONTH and DAY of command 1,
// the symbol assigned to a reference keyword, and, when a component's TYPE
// changes, every value elsewhere that refers to it. A failed check files an
// error record and answers 0; the caller then stores nothing.
#pragma once

#include "expr/ValueBuffer.h"

#include "control/ParsekContext.h"

namespace parsek::expr {

std::int32_t CheckRange(
    ParsekContext& ctx, const ValueBuffer* values, std::int32_t k, std::int32_t a, std::int32_t e, std::int32_t r);
std::int32_t CheckAssignment(
    ParsekContext& ctx, const ValueBuffer* values, std::int32_t k, std::int32_t a, std::int32_t e, std::int32_t r);
std::int32_t CheckTypeCompatibility(
    ParsekContext& ctx, const ValueBuffer* values, std::int32_t k, std::int32_t a, std::int32_t e, std::int32_t r);

// Walks every stored value: command, keyword table, keyword, component,
// element; an empty iterator (command 0) starts at command 1.
struct ReferenceIterator
{
    std::int32_t command = 0;
    std::int32_t table = 0;
    std::int32_t keyword = 0; // position within the table
    std::int32_t component = 0; // offset within the command's components
    std::int32_t element = 0;
    std::int32_t elements = 0;
    // What the value found is: keyword index and component reference.
    std::int32_t foundKeyword = 0;
    std::int32_t foundReference = 0;
};
// Advances to the next value of a keyword of symbol type symbolType that
// holds s; 1 when found, 0 when every command is done.
std::int32_t NextReferenceTo(ParsekContext& ctx, ReferenceIterator& it, std::int32_t symbolType, std::int32_t s);

// 1 when keyword k allows TYPE symbol t (or allows every TYPE).
std::int32_t IsAllowedType(ParsekContext& ctx, std::int32_t k, std::int32_t t);

// True when February has 29 days in the run: a year of the run period is a
// leap year.
bool runHasLeapFebruary(ParsekContext& ctx);

} // namespace parsek::expr
