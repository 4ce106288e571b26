// The records of a section of the simulation data file: its fixed-length
// records in order, and a named record's name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "stdfile/StdFile.h"

namespace zefsim::engine {

// The records of `s`, each `length` words (none when it holds none).
inline std::vector<stdfile::WordView> records(const stdfile::Section& s, std::size_t length)
{
    std::vector<stdfile::WordView> out;
    if (length == 0 || s.count <= 0)
        return out;
    for (std::size_t k = 0; k < std::size_t(s.count) && (k + 1) * length <= s.data.size(); ++k)
        out.emplace_back(s.data.subspan(k * length, length));
    return out;
}

// The records of `s`, its words shared evenly among its count.
inline std::vector<stdfile::WordView> records(const stdfile::Section& s)
{
    return s.count > 0 ? records(s, s.data.size() / std::size_t(s.count)) : std::vector<stdfile::WordView>{};
}

inline std::string name(const stdfile::WordView& v) { return v.text(stdfile::namedrecord::Name); }

} // namespace zefsim::engine
