// The keyword tables at run time: built-in code-word lists, the command-head
// reader and the parameter-definition reader.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

// Resolves the current token against a built-in list (1 day types, 4 library
// entries, 5..12 report codes). The result starts as marker 1 and becomes the
// day's position or the entered symbol's index.
void BUILTINCODE(ParsekContext& ctx, int list, std::int32_t kindCode, Word& result);

struct CommandHead
{
    std::int32_t processingClass = 0;
    std::int32_t secondCode = 0;
    std::int32_t component = 0;
    std::int32_t kind = 0;
};

// Reads the head of the next command (command word and name) and makes its
// component current.
CommandHead CMDHEAD(ParsekContext& ctx);
// Reads the entries of a parameter-definition command up to its terminator.
void PARAMDEF(ParsekContext& ctx);
// A command of processing class 30: MSG1 13 and skip to the terminator.
void NOTIMPL(ParsekContext& ctx);
// The most recent component of the command that must be this one's parent
// (0 when none) and that command's row (1 when none).
std::int32_t PARENTOF(const ParsekContext& ctx, std::int32_t kind, std::int32_t& parentRow);

} // namespace parsek
