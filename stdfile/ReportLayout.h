// Layouts of the report records of the LOADS data of the simulation data
// file (.STD): the report blocks and the hourly-report records.
#pragma once

#include "stdfile/Field.h"

#include <cstdint>

namespace stdfile {

namespace reportblock {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field Kind{"item kind", 9};
inline constexpr Field Item{"item number", 10};
inline constexpr Field Entries{"variables", 13};
inline constexpr Field kAll[] = {Name, Kind, Item, Entries};
} // namespace reportblock

namespace hourlyreport {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field Values{"values 1-38", 9, 38, WordKind::Real};
inline constexpr Field Blocks{"report blocks", 50};
inline constexpr Field kAll[] = {Name, Values, Blocks};
} // namespace hourlyreport

} // namespace stdfile
