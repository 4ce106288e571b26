// The catalogues of numbered messages keep one row a code, each row holding
// its own code, and are indexed by code. rowsFollowCodes checks at compile
// time that row i holds code first + i: every code once, in order, none
// missing, so a row added or dropped in the middle cannot shift the texts of
// the codes after it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace parsek {

template <class Rows> constexpr bool rowsFollowCodes(const Rows& rows, std::int64_t first = 0)
{
    std::int64_t expected = first;
    for (const auto& row : rows) {
        if (static_cast<std::int64_t>(row.code) != expected)
            return false;
        ++expected;
    }
    return true;
}

} // namespace parsek
