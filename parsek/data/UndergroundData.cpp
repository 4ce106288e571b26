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
            const Word constructionOrdinal = v[UG::CONSTRUCTION - 1];
            const ComponentValues construction =
                CMPVALORG(ctx, CONSTRUCTION, VALSET(constructionOrdinal) ? constructionOrdinal : 0);
            const auto constructionHeader = [&](std::int32_t k) {
                return construction.valid() ? headerWord(ctx, CONSTRUCTION, construction.component, k) : 0;
            };
            v[UG::CONSTRUCTION - 1] = constructionHeader(5);
            b.surfaceCount += 1;
            b.opaqueSurfaceCount += 1;
            for (std::int32_t k = 1; k <= std::min(L - 2, kLUG - 13); ++k)
                rec[static_cast<std::size_t>(12 + k)] = v[static_cast<std::size_t>(k - 1)];
            rec[47] = constructionHeader(4);

            if (!VALSET(v[UG::AREA - 1])) {
                float area = 0.0f;
                if (!VALSET(v[UG::POLYGON - 1])) {
                    area = realOr(v[UG::HEIGHT - 1], 0.0f) * realOr(v[UG::WIDTH - 1], 0.0f);
                } else {
                    std::array<Word, 1> a{realWord(polygonMeasureOf(ctx, v[UG::POLYGON - 1]).area)};
                    if (ctx.unitSystem[0] != 0)
                        UNITCONV(ctx, a, 1, 9, 1);
                    area = REALVIEW(a[0]);
                }
                rec[13] = realWord(area);
            }
            const float azimuth = radiansModulo(realOr(v[UG::AZIMUTH - 1], 0.0f) +
                realValue(ctx, valuesOf(ctx, SPACE, space), bdl::Pos::SPACE::AZIMUTH).value_or(0.0f) +
                realValue(ctx, valuesOf(ctx, FLOOR, parentOf(ctx, space)), bdl::Pos::FLOOR::AZIMUTH).value_or(0.0f));
            const float tilt = realOr(v[UG::TILT - 1], 90.0f) * 0.017453292f;
            const std::array<float, 6> angles = {
                std::sin(azimuth), std::cos(azimuth), std::sin(tilt), std::cos(tilt), azimuth, tilt};
            for (std::size_t i = 0; i < angles.size(); ++i)
                rec[41 + i] = realWord(angles[i]);
            std::array<Word, 1> u{realWord(realOr(constructionHeader(3), 0.0f))};
            if (ctx.unitSystem[0] != 0)
                UNITCONV(ctx, u, 1, 32, 1);
            rec[15] = u[0];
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
