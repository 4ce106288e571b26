// Requests that turn values of one data status into another by storing them
// again through the set-value request: user defaults become user values
// (request 26), expression values become plain values (request 32).
#pragma once

#include "expr/ValueBuffer.h"

#include "control/ParsekContext.h"

namespace parsek::expr {

// The default of keyword k of command a at element e from the plain
// (userHalf false) or user-default half of keyword table `table`; answers
// its status word (0 when there is none) and, with out given, copies the
// value (an expression's position for statuses 2 and 8).
std::int32_t ReadDefault(ParsekContext& ctx, bool userHalf, std::int32_t a, std::int32_t k, ValueBuffer* out,
    std::int32_t e, std::int32_t table);

// Request 26: component r (every component when r < 1) takes its user
// defaults as user values. The number of values converted, -1 on a failure.
std::int32_t InstallUserDefaults(ParsekContext& ctx, std::int32_t a, std::int32_t r);
// Request 32: freezes user (status 6) and/or library (status 4) expression
// values into plain values; a < 1 runs over every command.
std::int32_t FreezeExpressions(ParsekContext& ctx, std::int32_t a, std::int32_t r, bool user, bool library);

} // namespace parsek::expr
