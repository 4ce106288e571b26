#include "data/GeometryData.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/KeywordValues.h"
#include "control/Listings.h"
#include "data/Geometry.h"
#include "data/Polygon.h"
#include "data/StdWriter.h"
#include "stdfile/LoadsLayout.h"

#include <algorithm>
#include <span>
#include <utility>

namespace parsek {

namespace {

using namespace bdl::Cmd;

struct Packer
{
    ParsekContext& ctx;
    SectionData data;
    bool metric = false;
    // Each polygon takes the data file's form as soon as it is packed, while
    // it is in the cache; a dump of the section shows the markers, so then
    // the writer does it.
    bool zeroMarkers = false;

    // Appends the polygon at the block and returns its 1-based position.
    std::int32_t add(std::int32_t block)
    {
        namespace R = stdfile::polygon;
        static_assert(R::kWordsPerVertex == kVertexWords);
        const std::int32_t n = std::clamp(ctx.ia.i32(block), 0, kMaxVertices);
        const stdfile::RealField coordinates = R::coordinates(n);
        const std::size_t first = data.words.size();
        // The polygon block holds the record as it stands: the vertex count
        // at the block, the coordinates after it.
        const WordsIn words = std::as_const(ctx.ia).span(block, R::words(n));
        data.words.insert(data.words.end(), words.begin(), words.end());
        const stdfile::RecordView rec(std::span(data.words).subspan(first));
        if (metric && n > 0)
            UNITCONV(ctx, rec.span(coordinates), bdlkey::UnitDirection::ToMetric, 15, coordinates.count);
        if (zeroMarkers)
            zeroUnsetMarkers(std::span(data.words).subspan(first));
        data.count += 1;
        return static_cast<std::int32_t>(first) + R::Vertices.word;
    }

    // The polygon of a header word, when it holds a block; its position goes
    // to the target header word.
    void take(std::int32_t block, int from, int to)
    {
        const std::int32_t polygon = ctx.ia.i32(block + from);
        if (polygon > 0)
            ctx.ia[block + to] = add(polygon);
    }
};

template <class F> void eachBlock(ParsekContext& ctx, std::int32_t kind, F f)
{
    const auto cmd = ctx.command(kind);
    for (std::int32_t c = 0; c < cmd.componentCount(); ++c) {
        const std::int32_t block = componentBlock(ctx, cmd.firstComponent() + c, kind);
        if (block > 0)
            f(block);
    }
}

} // namespace

SectionData GEOMDATA(ParsekContext& ctx, LoadsBuild& b)
{
    Packer p{ctx, {}, ctx.tables.unitSystem[0] != 0, !b.debugDumps()};
    // Room for a four-sided polygon a component, in a buffer kept from the
    // last read: growing the section polygon by polygon copies it over and
    // over, into memory the system hands out afresh.
    std::size_t components = 0;
    for (const std::int32_t kind :
        {EXTERIOR_WALL, INTERIOR_WALL, UNDERGROUND_WALL, WINDOW, DOOR, BUILDING_SHADE, FIXED_SHADE})
        components += static_cast<std::size_t>(std::max(0, ctx.command(kind).componentCount()));
    p.data.words = sectionWords(ctx, components * static_cast<std::size_t>(stdfile::polygon::words(4)));
    using namespace geomheader;
    using namespace geomdataheader;
    eachBlock(ctx, EXTERIOR_WALL, [&](std::int32_t s) { p.take(s, kMain, kExteriorWall); });
    eachBlock(ctx, INTERIOR_WALL, [&](std::int32_t s) { p.take(s, kMain, kInteriorWall); });
    eachBlock(ctx, UNDERGROUND_WALL, [&](std::int32_t s) { p.take(s, kMain, kUnderground); });
    for (const std::int32_t kind : {WINDOW, DOOR})
        eachBlock(ctx, kind, [&](std::int32_t s) {
            p.take(s, kMain, kOpening);
            p.take(s, kOverhang, kOpening + 1);
            p.take(s, kLeftFin, kOpening + 2);
            p.take(s, kRightFin, kOpening + 3);
            const std::int32_t reveals = ctx.ia.i32(s + kReveals);
            if (reveals > 0 && ctx.ia.i32(s + kMain) > 0) {
                ctx.ia[s + kOpeningReveals] = p.add(reveals);
                p.add(reveals + kRevealBlockWords);
                p.add(reveals + 2 * kRevealBlockWords);
            }
        });
    for (const std::int32_t kind : {BUILDING_SHADE, FIXED_SHADE})
        eachBlock(ctx, kind, [&](std::int32_t s) { p.take(s, kMain, kShade); });
    p.data.markersZeroed = p.zeroMarkers;
    if (!p.data.words.empty() && b.debugDumps())
        ARRDUMP(ctx, "GEOMETRY", p.data.words, static_cast<std::int32_t>(p.data.words.size()));
    return std::move(p.data);
}

} // namespace parsek
