// What the engine makes of a keyword's code words, kept as data: a table of
// (code, value) rows, read by one lookup. A code the table does not list is
// the caller's to handle (a default, a note or a problem line), so each
// table says only what the code words mean.
#pragma once

#include <cstddef>
#include <optional>

namespace zefsim::engine {

// One row: a code word (a keyword's value in the simulation data, or an
// engine enum standing for one) and what it stands for here.
template <class Value, class Code = int> struct CodeTo
{
    Code code;
    Value value;
};

// The value the table gives `code`; none when it lists no such code.
template <class Value, class Code, std::size_t N>
constexpr std::optional<Value> lookupCode(const CodeTo<Value, Code> (&table)[N], int code)
{
    for (const CodeTo<Value, Code>& row : table)
        if (static_cast<int>(row.code) == code)
            return row.value;
    return std::nullopt;
}

} // namespace zefsim::engine
