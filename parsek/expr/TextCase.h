// Upper-case copies of names, for the lookups that ignore letter case.
#pragma once

#include "common/TextFunctions.h"

#include <string>
#include <string_view>

namespace parsek::expr {

inline std::string upperCopy(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = talvane::common::ToUpperChar(c);
    return out;
}

} // namespace parsek::expr
