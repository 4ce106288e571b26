// The standard building-envelope test cases 600, 900, 600FF and 900FF as
// in-memory buildings, in their 2001-2017 and 2020 definitions.
#pragma once

#include "engine/Building.h"

namespace zefsim::engine::bestest {

enum class Edition {
    y2001, // 2001-2017 definitions, weather DRYCOLDTMY.epw
    y2020, // 2020 definitions, weather 725650TYCST.epw
};

// `highMass`: case 900 (else 600); `freeFloat`: the FF variant.
Building bestestCase(bool highMass, bool freeFloat, Edition edition);

// The polygons of the south wall and its windows, and the overhang of case
// 610: 1 m deep along the whole south wall at the roof (2.7 m).
void addSouthOverhang(Building& b);

} // namespace zefsim::engine::bestest
