// The wall, construction, opening and floor data of the loads program: the
// two construction sections, the window and door sections, the exterior
// walls with their gross and net areas and angles, and the floors (with the
// default floor an input without FLOOR gets). Also the surface measures the
// other surface builders share.
#pragma once

#include "data/SpaceData.h"

namespace parsek {

// Area and perimeter of the POLYGON a reference value (a symbol row) names,
// from its vertices (x, y of vertex i at values 3(i-1)+1, +2) while both are
// set; zeros without a polygon.
struct PolygonMeasure
{
    float area = 0.0f;
    float perimeter = 0.0f;
};
PolygonMeasure polygonMeasure(ParsekContext& ctx, Word polygonSymbol);
// The same for a POLYGON given by its ordinal (a resolved reference).
PolygonMeasure polygonMeasureOf(ParsekContext& ctx, std::int32_t ordinal);

// An angle in degrees as radians modulo 2 pi, the remainder taking the sign
// of the dividend (a negative sum stays negative).
float radiansModulo(float degrees);

// The azimuth (degrees) of a surface of a space: its own plus the space's
// and the space's floor's.
float placedAzimuth(ParsekContext& ctx, std::int32_t space, float own);
// sin a, cos a, sin t, cos t, a, t of a surface's azimuth a and tilt t.
std::array<float, 6> surfaceAngles(float azimuth, float tilt);
// Header word k of the CONSTRUCTION a resolved reference (an ordinal) names;
// 0 without one.
Word constructionHeader(ParsekContext& ctx, Word ordinal, std::int32_t k);
// A value of a unit class in the internal (English) units: metric input
// converted, English input as it is.
float toInternal(const ParsekContext& ctx, float value, std::int32_t unitClass);

// The integer part of a real value, or 0 for a value that is not set.
std::int32_t integerPart(Word w);
// A real value, or the fallback when the word holds none.
float realOr(Word w, float fallback);

// Section builders (one per section of the table).
SectionData CNLDATA(ParsekContext& ctx, LoadsBuild& b); // "CONSTRUCTION W IFR"
SectionData constructionsWithoutFilm(ParsekContext& ctx, LoadsBuild& b); // "CONSTRUCTION WO IFR"
SectionData windowData(ParsekContext& ctx, LoadsBuild& b); // WDLDATA(WINDOW)
SectionData doorData(ParsekContext& ctx, LoadsBuild& b); // WDLDATA(DOOR)
SectionData WDLDATA(ParsekContext& ctx, LoadsBuild& b, std::int32_t kind);
SectionData EWLDATA(ParsekContext& ctx, LoadsBuild& b);
SectionData FLLDATA(ParsekContext& ctx, LoadsBuild& b);

// An input with spaces and without FLOOR gets "Default Floor", the parent
// of every space.
void defaultFloor(ParsekContext& ctx);

} // namespace parsek
