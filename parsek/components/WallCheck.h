// The wall check, shared by the three wall commands that enclose a space
// (EXTERIOR-WALL, INTERIOR-WALL, UNDERGROUND-WALL): a LOCATION default from
// the tilt, the surface class, the INTERIOR-WALL type rules and the
// conflicting ways of giving a wall's size.
#pragma once

#include "components/TypeDispatch.h"

namespace parsek {

// Value positions of one wall command.
struct WallPositions
{
    std::int32_t location = 0;
    std::int32_t tilt = 0;
    std::int32_t area = 0; // 0: the command has no AREA
    std::int32_t base = 0; // G: HEIGHT G+4, WIDTH G+5, POLYGON G+9
};
WallPositions wallPositions(std::int32_t kind);

// The U-value above which a STANDARD interior wall without layers is an
// AIR wall, in English units.
inline constexpr float kAirWallUValue = 0.709f;

// The LOCATION code-word row a wall without one gets, from its command
// variant, whether it is an INTERIOR-WALL, whether it has an AREA and its
// tilt in degrees.
std::int32_t defaultLocationRow(std::int32_t variant, bool interior, bool hasArea, float tilt);

// The type module of the wall commands (mode 0 default and check, 1 default
// only, 2 check only). The command variant is the kind's processing class.
void WALLCHK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode);

} // namespace parsek
