// The host's requests that send components back through the component
// server and keep their dependency lists in step: one component (requests 3
// and 14), every list (20), one component's lists (21), the components LIKE
// a logged one (24), logged and linked components (30) and whole commands (31).
#pragma once

#include "control/ParsekContext.h"

namespace parsek::expr {

std::int32_t ProcessComponent(
    ParsekContext& ctx, std::int32_t a, std::int32_t r, bool clearLog, bool clearErrors, bool fromStart, bool forceNew);
// how 0 clears the evaluation state of expression values, 1 sets it to 3
// where it is 0, 2 clears it for values of status 1, 9, 10 and 15.
void MarkExpressionStates(ParsekContext& ctx, std::int32_t a, std::int32_t r, std::int32_t how);
void RebuildAllLists(ParsekContext& ctx, std::int32_t maxDeps, bool writeStats);
void RebuildComponentLists(ParsekContext& ctx, std::int32_t a, std::int32_t r, bool reprocess);
void ReprocessLikeDerived(ParsekContext& ctx);
std::int32_t ReprocessLinked(
    ParsekContext& ctx, std::int32_t kind, std::int32_t start, std::int32_t owner, bool compareOwn, std::int32_t mode);
std::int32_t ReprocessCommands(ParsekContext& ctx, std::int32_t n, bool reprocess, std::int32_t mode);

} // namespace parsek::expr
