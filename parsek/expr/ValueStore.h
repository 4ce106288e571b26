// Every write of a keyword value by the engine goes through StoreValue; the
// host's set-value request wraps it with the bookkeeping around a change.
#pragma once

#include "expr/ValueBuffer.h"

#include "control/ParsekContext.h"

namespace parsek::expr {

// What to store. value holds words when raw is set, text otherwise; for an
// expression status it holds the expression's position and exprValue the
// computed value.
struct StoreArgs
{
    std::int32_t command = 0;
    std::int32_t keyword = 0; // 0: the component's name
    std::int32_t count = 1; // values (bytes for text)
    const ValueBuffer* value = nullptr;
    std::int32_t reference = 0; // below command 1's first reference: a default, naming the keyword table
    std::int32_t element = -1; // -1: all count values
    bool raw = true;
    std::int32_t status = -1; // -1 keeps the current one, 0 undefined
    const ValueBuffer* exprValue = nullptr;
    bool restore = false; // copy value word 3 back into value word 2
    std::int32_t saveFrom = 2; // the value word a save copies into value word 3
    bool check = false; // range, assignment and TYPE checks
};

// The data status stored; 0 when nothing was stored.
std::int32_t StoreValue(ParsekContext& ctx, const StoreArgs& args);
// Into the command's default block, keyword table args.reference.
std::int32_t StoreDefault(ParsekContext& ctx, const StoreArgs& args);

// Copies value (a, k, e) into component dest: from the source component
// when source > 0 (status 9, or 10 for an expression), else from the
// command's defaults (the section of dest's TYPE). notCopied is set for a
// list keyword and for a default naming a symbol whose component is still
// to come from the library. Answers the status set, 0 when nothing was copied.
std::int32_t CopyValue(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t dest,
    std::int32_t source, bool& notCopied);

// Request 13: stores one keyword value from the request block and answers 0
// (refused or failed), 2 or 3 (see the request table).
std::int32_t SetValueRequest(ParsekContext& ctx);

} // namespace parsek::expr
