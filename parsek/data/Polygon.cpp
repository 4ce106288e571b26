#include "data/Polygon.h"

#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/Tables.h"
#include "data/Layers.h"

#include <algorithm>
#include <cmath>

namespace parsek {

PolygonMeasure POLYAREA(int n, WordsOut vertices, bool wantPerimeter)
{
    PolygonMeasure m;
    n = std::clamp(n, 0, static_cast<int>(vertices.size()) / kVertexWords);
    const auto x = [&](int i) { return vertices[static_cast<std::size_t>(kVertexWords * i)]; };
    const auto y = [&](int i) { return vertices[static_cast<std::size_t>(kVertexWords * i + 1)]; };
    for (int i = 0; i < n; ++i) {
        if (!VALSET(x(i)) || !VALSET(y(i))) {
            m.complete = false;
            vertices[static_cast<std::size_t>(kVertexWords * i)] = kMarkRequired;
        }
    }
    if (!m.complete || n == 0)
        return m;
    for (int i = 0; i < n && !m.duplicate; ++i)
        for (int j = i + 1; j < n; ++j)
            if (x(i) == x(j) && y(i) == y(j)) {
                m.duplicate = true;
                break;
            }
    const auto fx = [&](int i) { return REALVIEW(x(i)); };
    const auto fy = [&](int i) { return REALVIEW(y(i)); };
    double sum = 0.0;
    double perimeter = 0.0;
    int prev = n - 1;
    for (int i = 0; i < n; ++i) {
        sum += static_cast<double>(fx(prev)) * fy(i) - static_cast<double>(fx(i)) * fy(prev);
        if (wantPerimeter)
            perimeter += std::hypot(static_cast<double>(fx(i)) - fx(prev), static_cast<double>(fy(i)) - fy(prev));
        prev = i;
    }
    m.area = static_cast<float>(0.5 * sum);
    m.perimeter = wantPerimeter ? static_cast<float>(perimeter) : 0.0f;
    return m;
}

std::int32_t polygonVertexCount(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    const auto cmd = ctx.command(kind);
    const std::int32_t block = componentBlock(ctx, component, kind);
    if (block <= 0)
        return 0;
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

void POLYCHK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, int mode)
{
    const std::int32_t block = moduleCheckBlock(ctx, component, kind, ref, mode);
    if (block <= 0)
        return;
    const auto cmd = ctx.command(kind);
    const std::int32_t n = polygonVertexCount(ctx, component, kind);
    ctx.ia[block + 1] = n;
    if (n < 3)
        DIAGMSG1(ctx, Msg1::LessThreeVerticesSpecified);
    // An incomplete vertex is marked in the component's own values.
    const std::int32_t origin = block + cmd.headerWords() + 2 * cmd.valueLength();
    const PolygonMeasure m = POLYAREA(n, ctx.ia.span(origin + 1, std::min(kVertexWords * n, cmd.valueLength())), false);
    if (m.area <= 0.0f)
        DIAGMSG1(ctx, Msg1::VerticesNotCounterClockwise);
    if (m.duplicate)
        DIAGMSG1(ctx, Msg1::TwoVerticesIdentical);
}

} // namespace parsek
