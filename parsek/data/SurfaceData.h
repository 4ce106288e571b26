// The wall, construction, opening and floor data of the loads program: the
// two construction sections, the window and door sections, the exterior
// walls with their gross and net areas and angles, and the floors (with the
// default floor an input without FLOOR gets). Also the surface measures,
// angles and record grouping the other surface builders share.
#pragma once

#include "bdl/BDLKeys.h"
#include "data/Polygon.h"
#include "data/SpaceData.h"

#include <cmath>

namespace parsek {

// Area (unsigned) and perimeter of the POLYGON a reference value (a symbol
// row) names, from its vertices (x, y of vertex i at values 3(i-1)+1, +2)
// while both are set; zeros without a polygon or with fewer than three
// vertices.
PolygonMeasure polygonMeasure(ParsekContext& ctx, Word polygonSymbol);
// The same for a POLYGON given by its ordinal (a resolved reference).
PolygonMeasure polygonMeasureOf(ParsekContext& ctx, std::int32_t ordinal);

// sin a, cos a, sin t, cos t, a, t of a surface of a space from its AZIMUTH
// and TILT values: the azimuth a is its own plus the space's and the space's
// floor's, in radians modulo 2 pi (the remainder taking the sign of the sum);
// the tilt t is 90 degrees when not given.
std::array<float, 6> placedSurfaceAngles(ParsekContext& ctx, std::int32_t space, Word azimuth, Word tilt);
// The azimuths a space places its surfaces by, in degrees: its own and its
// floor's (0 when not given); the same angles from them.
struct SpaceAzimuths
{
    float space = 0.0f, floor = 0.0f;
};
SpaceAzimuths spaceAzimuths(ParsekContext& ctx, std::int32_t space);
std::array<float, 6> placedSurfaceAngles(const SpaceAzimuths& placedIn, Word azimuth, Word tilt);
// The gross area and perimeter of a surface in internal units: those of the
// POLYGON a resolved reference names when it is set, else HEIGHT x WIDTH and
// 2 (HEIGHT + WIDTH).
PolygonMeasure surfaceMeasure(ParsekContext& ctx, Word polygon, Word height, Word width);

// Header word k of the CONSTRUCTION a resolved reference (an ordinal) names;
// 0 without one.
Word constructionHeader(ParsekContext& ctx, Word ordinal, std::int32_t k);
// The inside film resistance the CONSTRUCTION's check took from its layers
// (header word 3), in internal units; 0 without one.
float constructionFilm(ParsekContext& ctx, Word ordinal);
// A value of a unit class in the internal (English) units: metric input
// converted, English input as it is.
float toInternal(const ParsekContext& ctx, float value, std::int32_t unitClass);

// The integer part of a real value, or 0 for a value that is not set.
std::int32_t integerPart(Word w);
// A real value, or the fallback when the word holds none. Inline: the space
// checks and the surface records call it for every value they total.
inline float realOr(Word w, float fallback)
{
    if (!VALSET(w))
        return fallback;
    const float v = REALVIEW(w);
    return std::isfinite(v) ? v : fallback;
}

// The records of the surfaces of a kind, space by space: f(space, surface)
// appends the record of each surface of a space to words. Header word
// positionWord of a space gets the 1-based position of its first record in
// words (0 without one) and header word countWord their count. Returns the
// number of records.
template <class F>
std::int32_t recordsBySpace(ParsekContext& ctx, std::int32_t kind, const std::vector<std::int32_t>& spaces,
    std::int32_t countWord, std::int32_t positionWord, const std::vector<Word>& words, F f)
{
    const ChildrenOf children(ctx, kind);
    std::int32_t count = 0;
    for (const std::int32_t space : spaces) {
        setHeaderWord(ctx, bdl::Cmd::SPACE, space, positionWord, static_cast<std::int32_t>(words.size()) + 1);
        std::int32_t n = 0;
        for (const std::int32_t surface : children.of(space)) {
            f(space, surface);
            ++n;
        }
        setHeaderWord(ctx, bdl::Cmd::SPACE, space, countWord, n);
        if (n == 0)
            setHeaderWord(ctx, bdl::Cmd::SPACE, space, positionWord, 0);
        count += n;
    }
    return count;
}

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
