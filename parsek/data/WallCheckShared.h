// Small helpers the component checks share: a code-word value's code, a
// component's name, and texts packed as diagnostic arguments.
#pragma once

#include "control/ParsekContext.h"

#include <array>
#include <string_view>

namespace parsek {

// The code (symbol word 12) of a code-word or reference value; -1 when the
// value is unset or names no symbol.
std::int32_t codeOf(const ParsekContext& ctx, Word value);

// A text packed blank-padded into N words, for a diagnostic argument.
template <std::size_t N> std::array<Word, N> textArg(std::string_view text)
{
    std::array<Word, N> w{};
    packText(text, w);
    return w;
}

// The 8-word name of a component (blanks when it has none).
std::array<Word, 8> componentName(ParsekContext& ctx, std::int32_t component);

// Issues a diagnostic with the component current, restoring what was.
template <class F> void reportOn(ParsekContext& ctx, std::int32_t kind, std::int32_t component, F issue)
{
    const CurrentCommand saved = ctx.reader.current;
    ctx.reader.current.kind = kind;
    ctx.reader.current.component = component;
    issue();
    ctx.reader.current = saved;
}

} // namespace parsek
