/*
 * Builds one fixed-length record per underground surface, in the order recordsBySpace visits them.
 * The callback takes the surface's resolved values, swaps its construction reference for a header
 * word, and adds area, angles and film, which come from other helpers. It also raises the surface
 * counters in the shared LoadsBuild, so building the section twice on the same one would count the
 * surfaces twice.
 */
#include "data/UndergroundData.h"

#include "bdl/BDLKeys.h"
#include "control/KeywordValues.h"
#include "control/Listings.h"
#include "control/Tables.h"
#include "data/SurfaceData.h"

#include <algorithm>
#include <cmath>

namespace parsek {

using namespace bdl::Cmd;

SectionData UGBUILD(ParsekContext& ctx, LoadsBuild& b)
{
    namespace UG = bdl::Pos::UNDERGROUND_WALL;
    namespace R = stdfile::underground;
    const std::vector<std::int32_t> surfaces = componentsOf(ctx, UNDERGROUND_WALL);
    const std::vector<std::int32_t> spaces = componentsOf(ctx, SPACE);
    if (surfaces.empty() || spaces.empty())
        return {};
    const std::int32_t L = ctx.command(UNDERGROUND_WALL).valueLength();
    std::vector<Word> words;
    const std::int32_t count = recordsBySpace(ctx, UNDERGROUND_WALL, spaces, spaceheader::kUndergroundSurfaces,
        spaceheader::kFirstUnderground, words, [&](std::int32_t space, std::int32_t surface) {
            std::vector<Word> record(kLUG, 0);
            const stdfile::RecordView rec(record);
            const auto name = recordName(ctx, surface);
            std::ranges::copy(name, rec.span(R::Name).begin());
            rec.setInt(R::GeometryPosition, headerWord(ctx, UNDERGROUND_WALL, surface, geomdataheader::kUnderground));
            rec.setInt(R::SurfaceClass, headerWord(ctx, UNDERGROUND_WALL, surface, wallheader::kSurfaceClass));
            std::vector<Word> v = resolvedValues(ctx, surface, UNDERGROUND_WALL);
            // Padding with the marker lets the fixed positions up to POLYGON be indexed even when
            // the command has fewer values; a padded value reads as unset.
            v.resize(static_cast<std::size_t>(std::max<std::int32_t>(L, UG::POLYGON)), kMarkRequired);
            // The symbol is kept aside because its slot is overwritten next, and the with-film
            // record and the inside film are still looked up by it.
            const Word construction = v[UG::CONSTRUCTION - 1];
            v[UG::CONSTRUCTION - 1] = constructionHeader(ctx, construction, constructionheader::kRecordWithoutFilm);
            b.surfaceCount += 1;
            b.opaqueSurfaceCount += 1;
            // The copy stops at the third value from the end of the command's list or at the last
            // word of the record, whichever comes first.
            for (std::int32_t k = 1; k <= std::min(L - 2, kLUG - R::kFirstValueWord + 1); ++k)
                rec.setValue(R::value(k), v[static_cast<std::size_t>(k - 1)]);
            rec.setInt(
                R::FirstConstruction, constructionHeader(ctx, construction, constructionheader::kRecordWithFilm));

            // An area that was given wins; only an unset one is worked out from the polygon,
            // height and width.
            if (!VALSET(v[UG::AREA - 1]))
                rec.setReal(R::Area, surfaceMeasure(ctx, v[UG::POLYGON - 1], v[UG::HEIGHT - 1], v[UG::WIDTH - 1]).area);
            const std::array<float, 6> angles = placedSurfaceAngles(ctx, space, v[UG::AZIMUTH - 1], v[UG::TILT - 1]);
            for (std::size_t i = 0; i < angles.size(); ++i)
                rec.setReal(R::kAngles[i], angles[i]);
            rec.setReal(R::InsideFilm, constructionFilm(ctx, construction));
            words.insert(words.end(), record.begin(), record.end());
        });
    if (b.debugDumps())
        ARRDUMP(ctx, "UNDERGROUND-SURFACE", words, static_cast<std::int32_t>(words.size()));
    // Surfaces that belong to no space have no record and are not counted.
    return {count, std::move(words)};
}

} // namespace parsek
