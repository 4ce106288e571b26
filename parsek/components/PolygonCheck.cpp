/*
 * Applies the POLYGON defaults through moduleCheckBlock, then stores the vertex count in the
 * header and measures the figure. Each finding only adds a message, so one polygon can get
 * several.
 */
#include "components/PolygonCheck.h"

#include "components/TypeDispatch.h"
#include "control/Diagnostics.h"
#include "control/HeaderWords.h"
#include "control/Tables.h"
#include "data/Polygon.h"

#include <algorithm>

namespace parsek {

void POLYCHK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode)
{
    const std::int32_t block = moduleCheckBlock(ctx, component, kind, ref, mode);
    if (block <= 0)
        return;
    const auto cmd = ctx.command(kind);
    const std::int32_t n = polygonVertexCount(ctx, component, kind);
    ctx.ia[block + polygonheader::kVertices] = n;
    if (n < 3)
        DIAGMSG1(ctx, Msg1::LessThreeVerticesSpecified);
    // An incomplete vertex is marked in the component's own values.
    const std::int32_t origin = block + cmd.headerWords() + 2 * cmd.valueLength();
    // The span stops at the component's value length even if the vertex count asks for more. A
    // zero area is reported as wrong order too.
    const PolygonMeasure m = POLYAREA(n, ctx.ia.span(origin + 1, std::min(kVertexWords * n, cmd.valueLength())), false);
    if (m.area <= 0.0f)
        DIAGMSG1(ctx, Msg1::VerticesNotCounterClockwise);
    if (m.duplicate)
        DIAGMSG1(ctx, Msg1::TwoVerticesIdentical);
}

} // namespace parsek
