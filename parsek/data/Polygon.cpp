/*
 * Measures polygons held as vertex triples and counts the vertices a component gives. POLYAREA
 * takes its vertices from the caller's words and goes through three stages: unset coordinates,
 * repeated vertices, then the sums. polygonVertexCount reads the component's own block in the work
 * array instead.
 */
#include "data/Polygon.h"

#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/Tables.h"

#include <algorithm>
#include <vector>

namespace parsek {

PolygonMeasure POLYAREA(int n, WordsOut vertices, bool wantPerimeter)
{
    PolygonMeasure m;
    n = std::clamp(n, 0, static_cast<int>(vertices.size()) / kVertexWords);
    const auto x = [&](int i) { return vertices[static_cast<std::size_t>(kVertexWords * i)]; };
    const auto y = [&](int i) { return vertices[static_cast<std::size_t>(kVertexWords * i + 1)]; };
    for (int i = 0; i < n; ++i) {
        // The loop goes on after a bad vertex, so each incomplete one gets its x marked in the
        // caller's array.
        if (!VALSET(x(i)) || !VALSET(y(i))) {
            m.complete = false;
            vertices[static_cast<std::size_t>(kVertexWords * i)] = kMarkRequired;
        }
    }
    if (!m.complete || n == 0)
        return m;
    // A duplicate is only flagged and the sums are still formed. The stored words are compared,
    // not rounded reals.
    for (int i = 0; i < n && !m.duplicate; ++i)
        for (int j = i + 1; j < n; ++j)
            if (x(i) == x(j) && y(i) == y(j)) {
                m.duplicate = true;
                break;
            }
    std::vector<std::array<double, 3>> xy;
    for (int i = 0; i < n; ++i)
        xy.push_back({REALVIEW(x(i)), REALVIEW(y(i)), 0.0});
    const PolygonSums s = polygonSums<double>(xy);
    m.area = static_cast<float>(s.signedArea());
    m.perimeter = wantPerimeter ? static_cast<float>(s.perimeter) : 0.0f;
    return m;
}

std::int32_t polygonVertexCount(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    const auto cmd = ctx.command(kind);
    const std::int32_t block = componentBlock(ctx, component, kind);
    if (block <= 0)
        return 0;
    // Skips two runs of valueLength words to reach the third; positions are 1-based, so origin
    // itself is the word before the first value.
    const std::int32_t origin = block + cmd.headerWords() + 2 * cmd.valueLength();
    std::int32_t count = 0;
    for (std::int32_t k = 0; k < cmd.keywordsPerSet(); ++k) {
        const KeywordRec key = keywordRec(ctx, cmd.firstKeywordRow() + k);
        if (!key.valid())
            break;
        const std::int32_t pos = key.position();
        if (pos < 1 || pos > cmd.valueLength() || !VALSET(ctx.ia[origin + pos]))
            break;
        ++count;
    }
    return std::min(count, kMaxVertices);
}

} // namespace parsek
