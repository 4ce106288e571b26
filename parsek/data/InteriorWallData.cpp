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
    std::vector<Word> words;
    std::int32_t number = 0;
    for (const std::int32_t wall : walls) {
        ++number;
        ctx.current.kind = INTERIOR_WALL;
        ctx.current.component = wall;
        std::vector<Word> rec(kLIW, 0);
        const auto hw = [&](std::int32_t k) { return headerWord(ctx, INTERIOR_WALL, wall, k); };
        const auto name = recordName(ctx, wall);
        std::ranges::copy(name, rec.begin());
        rec[9] = hw(7);
        rec[13] = hw(3);
        const std::int32_t space = parentOf(ctx, wall);
        rec[14] = spaceLocation(b, space - firstSpace + 1);
        std::vector<Word> v = resolvedValues(ctx, wall, INTERIOR_WALL);
        v.resize(static_cast<std::size_t>(std::max<std::int32_t>(nk, IW::INSIDE_VIS_REFL)), kMarkRequired);
        rec[15] = VALSET(v[IW::NEXT_TO - 1]) ? spaceLocation(b, v[IW::NEXT_TO - 1]) : 0;

        const Word construction = v[IW::CONSTRUCTION - 1];
        v[IW::CONSTRUCTION - 1] = constructionHeader(ctx, construction, 5);
        b.surfaceCount += 2;
        b.opaqueSurfaceCount += 2;
        // Copy words 2 .. NK - 3 from record word 17 on.
        for (std::int32_t k = 2; k <= std::min(nk - 3, kLIW - 14); ++k)
            rec[static_cast<std::size_t>(14 + k)] = v[static_cast<std::size_t>(k - 1)];
        rec[66] = constructionHeader(ctx, construction, 4);

        const float gross = VALSET(v[IW::AREA - 1])
            ? realOr(v[IW::AREA - 1], 0.0f)
            : surfaceMeasure(ctx, v[IW::POLYGON - 1], v[IW::HEIGHT - 1], v[IW::WIDTH - 1]).area;
        rec[16] = realWord(gross);
        const std::array<float, 6> angles = placedSurfaceAngles(ctx, space, v[IW::AZIMUTH - 1], v[IW::TILT - 1]);
        for (std::size_t i = 0; i < angles.size(); ++i)
            rec[60 + i] = realWord(angles[i]);
        rec[50] = hw(5);
        rec[51] = hw(4);

        const float net = gross - realOr(hw(6), 0.0f);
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
        rec[54] = realWord(std::max(net, 0.001f));
        rec[18] = realWord(constructionFilm(ctx, construction));
        words.insert(words.end(), rec.begin(), rec.end());
    }
    ctx.current.kind = 0;
    ctx.current.component = 0;
    if (b.IREPRT[31] == 1)
        ARRDUMP(ctx, "INTERIOR-WALL", words, static_cast<std::int32_t>(words.size()));
    return {static_cast<std::int32_t>(walls.size()), std::move(words)};
}

} // namespace parsek
