// Layouts of the PLANT data of the simulation data file (.STD): the header
// record and the plant component blocks.
#pragma once

#include "stdfile/Field.h"

#include <cstdint>

namespace stdfile {

// The PLANT header record.
inline constexpr int kPlantSections = 19;
namespace plantheader {
inline constexpr Field LASTW{"LASTW", 1};
inline constexpr Field IATT{"IATT", 2};
inline constexpr Field IREPRT{"IREPRT", 3, 37};
inline constexpr Field PLTPTR{"PLTPTR 0-24", 40, 25};
inline constexpr Field PLTCNT{"PLTCNT 1-25", 65, 25};
inline constexpr Field PLTLEN{"PLTLEN 1-25", 90, 25};
inline constexpr Field kAll[] = {LASTW, IATT, IREPRT, PLTPTR, PLTCNT, PLTLEN};
inline constexpr int kWords = 114;
} // namespace plantheader

// A plant component block (the block length of its command): its name,
// then its values from position 1 on (value k at word k + 23) through the
// last value position of its command; an ELEC-METER block carries the
// ordinal of its parent meter in place of its last keyword's value.
namespace plantblock {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr int kFirstValueWord = 24, kFirstValuePosition = 1;
} // namespace plantblock

} // namespace stdfile
