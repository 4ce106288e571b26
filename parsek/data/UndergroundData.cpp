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
    const std::vector<std::int32_t> surfaces = componentsOf(ctx, UNDERGROUND_WALL);
    const std::vector<std::int32_t> spaces = componentsOf(ctx, SPACE);
    if (surfaces.empty() || spaces.empty())
        return {};
    const std::int32_t L = ctx.command(UNDERGROUND_WALL).valueLength();
    const ChildrenOf children(ctx, UNDERGROUND_WALL);
    std::vector<Word> words;
    std::int32_t count = 0;
    for (const std::int32_t space : spaces) {
        setHeaderWord(ctx, SPACE, space, 5, static_cast<std::int32_t>(words.size()) + 1);
        std::int32_t n = 0;
        for (const std::int32_t surface : children.of(space)) {
            std::vector<Word> rec(kLUG, 0);
            const auto name = recordName(ctx, surface);
            std::ranges::copy(name, rec.begin());
            rec[8] = headerWord(ctx, UNDERGROUND_WALL, surface, 4);
            rec[9] = headerWord(ctx, UNDERGROUND_WALL, surface, 3);
            std::vector<Word> v = resolvedValues(ctx, surface, UNDERGROUND_WALL);
            v.resize(static_cast<std::size_t>(std::max<std::int32_t>(L, UG::POLYGON)), kMarkRequired);
            const Word construction = v[UG::CONSTRUCTION - 1];
            v[UG::CONSTRUCTION - 1] = constructionHeader(ctx, construction, 5);
            b.surfaceCount += 1;
            b.opaqueSurfaceCount += 1;
            for (std::int32_t k = 1; k <= std::min(L - 2, kLUG - 13); ++k)
                rec[static_cast<std::size_t>(12 + k)] = v[static_cast<std::size_t>(k - 1)];
            rec[47] = constructionHeader(ctx, construction, 4);

            if (!VALSET(v[UG::AREA - 1])) {
                float area = 0.0f;
                if (!VALSET(v[UG::POLYGON - 1])) {
                    area = realOr(v[UG::HEIGHT - 1], 0.0f) * realOr(v[UG::WIDTH - 1], 0.0f);
                } else {
                    area = toInternal(ctx, polygonMeasureOf(ctx, v[UG::POLYGON - 1]).area, 9);
                }
                rec[13] = realWord(area);
            }
            const std::array<float, 6> angles =
                surfaceAngles(radiansModulo(placedAzimuth(ctx, space, realOr(v[UG::AZIMUTH - 1], 0.0f))),
                    realOr(v[UG::TILT - 1], 90.0f) * 0.017453292f);
            for (std::size_t i = 0; i < angles.size(); ++i)
                rec[41 + i] = realWord(angles[i]);
            rec[15] = realWord(toInternal(ctx, realOr(constructionHeader(ctx, construction, 3), 0.0f), 32));
            words.insert(words.end(), rec.begin(), rec.end());
            ++n;
            ++count;
        }
        setHeaderWord(ctx, SPACE, space, 4, n);
        if (n == 0)
            setHeaderWord(ctx, SPACE, space, 5, 0);
    }
    if (b.IREPRT[31] == 1)
        ARRDUMP(ctx, "UNDERGROUND-SURFACE", words, static_cast<std::int32_t>(words.size()));
    // Surfaces that belong to no space have no record and are not counted.
    return {count, std::move(words)};
}

} // namespace parsek
