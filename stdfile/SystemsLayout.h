// Layouts of the SYSTEMS data of the simulation data file (.STD): the
// header record, the zone and system blocks and the curve fits.
#pragma once

#include "stdfile/Field.h"

#include <cstdint>

namespace stdfile {

// The SYSTEMS header record: 14 integers, IREPRT, run identification, title.
namespace systemsheader {
inline constexpr Field LASTW{"LASTW", 1};
inline constexpr Field NZONE{"NZONE", 2};
inline constexpr Field NSYS{"NSYS", 3};
inline constexpr Field NPLANT{"NPLANT", 4};
inline constexpr Field NCZD{"NCZD", 5};
inline constexpr Field NZD{"NZD", 6};
inline constexpr Field NSS{"NSS", 7};
inline constexpr Field LPR{"LPR", 8};
inline constexpr Field IZ{"IZ", 9};
inline constexpr Field IS{"IS", 10};
inline constexpr Field IP{"IP", 11};
inline constexpr Field IATT{"IATT", 12};
inline constexpr Field ICURVE{"ICURVE", 13};
inline constexpr Field NCURVE{"NCURVE", 14};
inline constexpr Field IREPRT{"IREPRT", 15, 37};
inline constexpr Field RunId{"run identification", 52, 10, WordKind::Real};
inline constexpr Field Title{"run title", 62, 50, WordKind::Text};
inline constexpr Field kAll[] = {
    LASTW, NZONE, NSYS, NPLANT, NCZD, NZD, NSS, LPR, IZ, IS, IP, IATT, ICURVE, NCURVE, IREPRT, RunId, Title};
inline constexpr int kWords = 111;
inline constexpr int kLPR = 500;
} // namespace systemsheader

// A zone data block of the SYSTEMS data (NCZD words): its name, the ordinal
// of its SPACE in SPACE command order (0: none), its TYPE code, then its
// values from position 6 on (value k at word k + 10) through the last value
// position of the ZONE command.
namespace zoneblock {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field Space{"SPACE ordinal", 9};
inline constexpr Field Type{"TYPE", 15};
inline constexpr int kFirstValueWord = 16, kFirstValuePosition = 6;
} // namespace zoneblock

// A system block of the SYSTEMS data (NSS words): its name, the counts of
// its zones, the ordinal of its CONTROL-ZONE (0: none), the positions of its
// first zone-assignment blocks (all zones, unconditioned, plenum), its TYPE
// code, then its values from position 9 on (value k at word k + 13) through
// the last value position of the SYSTEM command.
namespace systemblock {
inline constexpr Field Name{"name", 1, 8, WordKind::Text};
inline constexpr Field Zones{"zones", 9};
inline constexpr Field Conditioned{"conditioned zones", 10};
inline constexpr Field Unconditioned{"unconditioned zones", 11};
inline constexpr Field Plenum{"plenum zones", 12};
inline constexpr Field ControlZone{"CONTROL-ZONE ordinal", 13};
inline constexpr Field FirstAssignment{"first zone-assignment block", 16};
inline constexpr Field FirstUnconditioned{"first unconditioned zone-assignment block", 17};
inline constexpr Field FirstPlenum{"first plenum zone-assignment block", 18};
inline constexpr Field Type{"TYPE", 21};
inline constexpr int kFirstValueWord = 22, kFirstValuePosition = 9;
} // namespace systemblock

namespace curvefit {
inline constexpr Field Type{"fit type", 1};
inline constexpr Field Limits{"limits", 2, 2, WordKind::Real};
inline constexpr Field Coefficients{"coefficients", 4, 6, WordKind::Real};
inline constexpr Field kAll[] = {Type, Limits, Coefficients};
inline constexpr int kWords = 9;
} // namespace curvefit

} // namespace stdfile
