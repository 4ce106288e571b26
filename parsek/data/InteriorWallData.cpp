/*
 * Builds one fixed-length record per interior wall and joins them into the section. Much of a
 * record comes from the wall's header words and from b.ISPLOC, so the steps that fill these have
 * to run before IWDATA. The wall's resolved values supply the rest: they give the adjoining space,
 * the construction records and the gross area, from which the window area in the header is taken
 * off. Besides the section, the function raises the surface counts in the build and may issue a
 * diagnostic for a wall that its windows cover.
 */
#include "data/InteriorWallData.h"

#include "bdl/BDLKeys.h"
#include "control/Diagnostics.h"
#include "control/KeywordValues.h"
#include "control/Listings.h"
#include "control/Tables.h"
#include "data/SurfaceData.h"

#include <algorithm>
#include <cmath>

namespace parsek {

using namespace bdl::Cmd;

namespace {

// Ordinals start at 1; one outside the table gives 0 instead of an out-of-range read.
std::int32_t spaceLocation(const LoadsBuild& b, std::int32_t spaceOrdinal)
{
    return spaceOrdinal >= 1 && spaceOrdinal <= static_cast<std::int32_t>(b.ISPLOC.size())
        ? b.ISPLOC[static_cast<std::size_t>(spaceOrdinal - 1)]
        : 0;
}

} // namespace

SectionData IWDATA(ParsekContext& ctx, LoadsBuild& b)
{
    namespace IW = bdl::Pos::INTERIOR_WALL;
    const std::vector<std::int32_t> walls = componentsOf(ctx, INTERIOR_WALL);
    if (walls.empty())
        return {};
    const std::int32_t nk = ctx.command(INTERIOR_WALL).keywordsPerSet();
    const std::int32_t firstSpace = ctx.command(SPACE).firstComponent();
    namespace R = stdfile::interiorwall;
    std::vector<Word> section;
    std::int32_t number = 0;
    for (const std::int32_t wall : walls) {
        ++number;
        // Set anew for each wall and reset to 0 after the loop, so that no wall stays current once
        // the section is done.
        ctx.reader.current.kind = INTERIOR_WALL;
        ctx.reader.current.component = wall;
        std::vector<Word> words(kLIW, 0);
        const stdfile::RecordView rec(words);
        const auto hw = [&](std::int32_t k) { return headerWord(ctx, INTERIOR_WALL, wall, k); };
        const auto name = recordName(ctx, wall);
        std::ranges::copy(name, rec.span(R::Name).begin());
        rec.setInt(R::GeometryPosition, hw(geomdataheader::kInteriorWall));
        rec.setInt(R::SurfaceClass, hw(wallheader::kSurfaceClass));
        const std::int32_t space = parentOf(ctx, wall);
        // Turns the parent's component number into an ordinal: with the first space at 10, parent
        // 12 is ordinal 3.
        rec.setInt(R::Space, spaceLocation(b, space - firstSpace + 1));
        std::vector<Word> v = resolvedValues(ctx, wall, INTERIOR_WALL);
        // Filled up with unset marks so that the fixed positions below, and the copy loop up to nk
        // - 3, stay inside the vector.
        v.resize(static_cast<std::size_t>(std::max<std::int32_t>(nk, IW::INSIDE_VIS_REFL)), kMarkRequired);
        rec.setInt(R::NextSpace, VALSET(v[IW::NEXT_TO - 1]) ? spaceLocation(b, v[IW::NEXT_TO - 1]) : 0);

        // Saved before the slot is overwritten, because the with-film record and the film value
        // further down are looked up from the original reference.
        const Word construction = v[IW::CONSTRUCTION - 1];
        v[IW::CONSTRUCTION - 1] = constructionHeader(ctx, construction, constructionheader::kRecordWithoutFilm);
        // A wall counts once for each of its two sides, so three walls add 6.
        b.surfaceCount += 2;
        b.opaqueSurfaceCount += 2;
        // Copy values 2 .. NK - 3 from record word 17 on.
        for (std::int32_t k = 2; k <= std::min(nk - 3, kLIW - R::kFirstValueWord + 1); ++k)
            rec.setValue(R::value(k), v[static_cast<std::size_t>(k - 1)]);
        rec.setInt(R::FirstConstruction, constructionHeader(ctx, construction, constructionheader::kRecordWithFilm));

        // An entered area takes precedence over the one measured from polygon, height and width.
        const float gross = VALSET(v[IW::AREA - 1])
            ? realOr(v[IW::AREA - 1], 0.0f)
            : surfaceMeasure(ctx, v[IW::POLYGON - 1], v[IW::HEIGHT - 1], v[IW::WIDTH - 1]).area;
        rec.setReal(R::GrossArea, gross);
        const std::array<float, 6> angles = placedSurfaceAngles(ctx, space, v[IW::AZIMUTH - 1], v[IW::TILT - 1]);
        for (std::size_t i = 0; i < angles.size(); ++i)
            rec.setReal(R::kAngles[i], angles[i]);
        rec.setInt(R::FirstWindow, hw(wallheader::kFirstWindow));
        rec.setInt(R::WindowCount, hw(wallheader::kWindows));

        // An unset window area counts as 0. A gross area of 20 with 5 of windows leaves 15; 10
        // with 10 leaves 0 and brings the message.
        const float net = gross - realOr(hw(wallheader::kWindowArea), 0.0f);
        if (net < 0.000001f) {
            // A wall without a name is named by its number among the walls.
            std::array<Word, 8> shown = name;
            Word line[1] = {definedLine(ctx, wall)};
            if (componentRec(ctx, wall).nameSymbol() <= 0) {
                packText(std::to_string(number), shown);
                line[0] = number;
            }
            DIAGMSG2(ctx, Msg2::InteriorWallNegativeArea, shown, line);
        }
        // The record never holds less than 0.001, even after the message. A net area between
        // 0.000001 and 0.001 is raised without one.
        rec.setReal(R::NetArea, std::max(net, 0.001f));
        rec.setReal(R::InsideFilm, constructionFilm(ctx, construction));
        section.insert(section.end(), words.begin(), words.end());
    }
    ctx.reader.current.kind = 0;
    ctx.reader.current.component = 0;
    if (b.debugDumps())
        ARRDUMP(ctx, "INTERIOR-WALL", section, static_cast<std::int32_t>(section.size()));
    return {static_cast<std::int32_t>(walls.size()), std::move(section)};
}

} // namespace parsek
