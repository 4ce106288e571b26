// Operations on all keyword values of one component at once: the copy of a
// component's given values into another component of the same command, and
// the hooks around every call that sends a component to the component server.
#pragma once

#include "control/ParsekContext.h"

namespace parsek::expr {

// Request 28: copies the values a user or a library gave (statuses 3-6 and
// 11-15) from component source to component target of command a; stored
// expressions and list storage are duplicated, so the copy is independent of
// its source. 0 on success, else the last failure code (1-7).
std::int32_t CopyComponentValues(ParsekContext& ctx, std::int32_t a, std::int32_t source, std::int32_t target);

// Before a server call (save = true) remembers the watched word of every
// defaulted, linked or derived value; after it (save = false) logs the
// values the server changed and releases or re-tags their lists.
void SaveOrLogServerChanges(
    ParsekContext& ctx, std::int32_t a, std::int32_t r, bool save, bool includeUserDefaults = false);

} // namespace parsek::expr
