// The header words of component blocks: the words ahead of a component's
// value arrays where the type modules, the geometry update and the data
// builders leave per-component results that later steps read back (record
// offsets, counts, polygon blocks). Word k is the k-th header word, 1-based,
// as headerWord and ComponentHeader take it. A word two commands share in the
// same meaning has one name.
#pragma once

#include <cstdint>

namespace parsek {

// Header words of every geometric component used by the geometry update
// (work-array positions of polygon blocks; 0: no block; a negative word keeps
// a block that is not in use now, for reuse).
namespace geomheader {
inline constexpr int kMain = 1; // the main polygon
inline constexpr int kInPlane = 2; // an opening's polygon in the wall plane (with a setback)
inline constexpr int kOverhang = 3;
inline constexpr int kLeftFin = 4;
inline constexpr int kRightFin = 5;
inline constexpr int kReveals = 6; // three 13-word blocks: left, top, right
inline constexpr int kRefPoint1 = 9; // a space's daylighting reference points
inline constexpr int kRefPoint2 = 10;
} // namespace geomheader

// Header words that receive the 1-based position of a polygon's count word
// in the geometry data.
namespace geomdataheader {
inline constexpr int kExteriorWall = 12;
inline constexpr int kInteriorWall = 7;
inline constexpr int kUnderground = 4;
inline constexpr int kOpening = 8; // 9, 10, 11 its overhang and fins
inline constexpr int kOpeningReveals = 12; // the first of its three reveals (13 words apart)
inline constexpr int kShade = 2;
} // namespace geomdataheader

// SPACE.
namespace spaceheader {
inline constexpr std::int32_t kExteriorWalls = 2; // number of its exterior-wall records
inline constexpr std::int32_t kFirstExteriorWall = 3; // offset of its first exterior-wall record (0: none)
inline constexpr std::int32_t kUndergroundSurfaces = 4; // number of its underground-surface records
inline constexpr std::int32_t kFirstUnderground = 5; // offset of its first underground-surface record (0: none)
inline constexpr std::int32_t kLightingRadiantFraction = 6; // radiant fraction of its lighting heat (REAL)
inline constexpr std::int32_t kIncomingLightWeighted = 7; // incoming light heat weighted by its fraction (REAL)
inline constexpr std::int32_t kIncomingLight = 8; // incoming light heat (REAL)
// Two words the adiabatic-wall weighting check requires to be 0 (no builder
// here writes them).
inline constexpr std::int32_t kWeightingCheck1 = 13;
inline constexpr std::int32_t kWeightingCheck2 = 16;
} // namespace spaceheader

// FLOOR.
namespace floorheader {
inline constexpr std::int32_t kSpaces = 2; // number of its space records
inline constexpr std::int32_t kFirstSpace = 3; // offset of its first space record (0: none)
} // namespace floorheader

// CONSTRUCTION (words 1-3 from its type module, 4 and 5 from its sections).
namespace constructionheader {
inline constexpr std::int32_t kResponseData = 1; // position of its response-factor data (0: none)
inline constexpr std::int32_t kTerms = 2; // number of response-factor terms
inline constexpr std::int32_t kThirdValue = 3; // the value that follows the series (REAL)
inline constexpr std::int32_t kRecordWithFilm = 4; // offset of its record in the first construction section
inline constexpr std::int32_t kRecordWithoutFilm = 5; // offset of its record in the second construction section
} // namespace constructionheader

// LAYERS.
namespace layersheader {
inline constexpr std::int32_t kResponseRecord = 1; // position of its response record (below 1: none)
inline constexpr std::int32_t kResponseLength = 2; // length of that record
} // namespace layersheader

// WALL-PARAMETERS (words 1-3 from its command reader).
namespace wallparametersheader {
inline constexpr std::int32_t kValueCount = 1; // number of its values
inline constexpr std::int32_t kFirstKeyword = 2; // first keyword record of the command
inline constexpr std::int32_t kKeywordCount = 3; // number of keyword records
inline constexpr std::int32_t kRecordOffset = 4; // offset of its record in the WALL-PARAMETERS section
} // namespace wallparametersheader

// GLASS-TYPE and WINDOW-LAYER.
namespace glassheader {
inline constexpr std::int32_t kRecordOffset = 1; // offset of its data block in its section
} // namespace glassheader

// POLYGON.
namespace polygonheader {
inline constexpr std::int32_t kVertices = 1; // number of vertices
} // namespace polygonheader

// EXTERIOR-WALL, INTERIOR-WALL and UNDERGROUND-WALL (words 4-9 of the
// underground wall are not these: its word 4 is its geometry position).
namespace wallheader {
inline constexpr std::int32_t kSurfaceClass =
    3; // surface class from the wall check (0 wall, 1 floor, 2 ceiling, 3-4 Trombe)
inline constexpr std::int32_t kWindows = 4; // number of its window records
inline constexpr std::int32_t kFirstWindow = 5; // offset of its first window record (0: none)
inline constexpr std::int32_t kWindowArea = 6; // sum of its window areas (REAL)
inline constexpr std::int32_t kDoors = 7; // number of its door records (exterior walls)
inline constexpr std::int32_t kFirstDoor = 8; // offset of its first door record (0: none)
inline constexpr std::int32_t kDoorArea = 9; // sum of its door areas (REAL)
inline constexpr std::int32_t kDevices = 10; // number of its openings' device shade records
inline constexpr std::int32_t kFirstDevice = 11; // offset of its first device shade record (0: none)
} // namespace wallheader

// WINDOW and DOOR (besides the polygon words above).
namespace openingheader {
inline constexpr std::int32_t kFirstReveal = 7; // offset of its first reveal shade record (0: none)
} // namespace openingheader

// The UTILITY-RATE that owns a BLOCK-CHARGE or RATCHET is bdlkey::kOwnerHeaderWord
// (bdlfile/DataBlock.h), which Modax32 shares.

// REPORT-BLOCK.
namespace reportblockheader {
inline constexpr std::int32_t kRecordPosition = 2; // position of its record in the report-block section
} // namespace reportblockheader

} // namespace parsek
