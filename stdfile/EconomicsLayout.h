// Layouts of the ECONOMICS data of the simulation data file (.STD): its
// start marker and header record.
#pragma once

#include "stdfile/Field.h"

#include <cstdint>

namespace stdfile {

// The ECONOMICS data: start marker, schedules, five command blocks, header.
inline constexpr std::int32_t kEconomicsMarker = 123456;
inline constexpr int kEconomicsSections = 5;
namespace economicsheader {
inline constexpr Field RunId{"run identification", 1, 10, WordKind::Real};
inline constexpr Field Title{"run title", 11, 50, WordKind::Text};
inline constexpr Field ISCB{"ISCB", 61};
inline constexpr Field NVECT{"NVECT", 62};
inline constexpr Field NSCH{"NSCH", 63};
inline constexpr Field LSCH{"LSCH", 64};
inline constexpr Field IUR{"IUR", 65};
inline constexpr Field NUR{"NUR", 66};
inline constexpr Field LUR{"LUR", 67};
inline constexpr Field IBC{"IBC", 68};
inline constexpr Field NBC{"NBC", 69};
inline constexpr Field LBC{"LBC", 70};
inline constexpr Field IRA{"IRA", 71};
inline constexpr Field NRA{"NRA", 72};
inline constexpr Field LRA{"LRA", 73};
inline constexpr Field IBA{"IBA", 74};
inline constexpr Field NBA{"NBA", 75};
inline constexpr Field LBA{"LBA", 76};
inline constexpr Field ICC{"ICC", 77};
inline constexpr Field NCC{"NCC", 78};
inline constexpr Field LCC{"LCC", 79};
inline constexpr Field Stride{"BLOCK-CHARGE stride", 80};
inline constexpr Field IREPRT{"IREPRT", 81, 37};
inline constexpr Field LastWord{"last word", 118};
inline constexpr Field kAll[] = {RunId, Title, ISCB, NVECT, NSCH, LSCH, IUR, NUR, LUR, IBC, NBC, LBC, IRA, NRA, LRA,
    IBA, NBA, LBA, ICC, NCC, LCC, Stride, IREPRT, LastWord};
inline constexpr int kWords = 118;
} // namespace economicsheader

} // namespace stdfile
