// The BDL functions over POLYGON components: area, perimeter, edge azimuth
// and width, the parent polygon's vertex coordinates, and the mirror-image
// polygon (made when it does not exist yet).
#pragma once

#include "expr/Evaluator.h"

#include <array>

namespace parsek::expr {

inline constexpr std::int32_t kPolygonCommand = 40;

struct PolygonMeasures
{
    float area = 0.0f; // positive for counter-clockwise vertices
    float perimeter = 0.0f;
};

// The keyword of vertex v (0-based) of command 40's vertex keywords V1,
// V2, ...; 0 beyond the last.
std::int32_t vertexKeyword(ParsekContext& ctx, std::int32_t r, std::int32_t v);
// The leading vertices whose x and y are both set.
std::int32_t VertexCount(ParsekContext& ctx, std::int32_t r);
// One coordinate (0 x, 1 y) of a vertex; the first marker word's value when
// it cannot be read. Recorded as a dependency when record is set.
float VertexCoordinate(ParsekContext& ctx, std::int32_t r, std::int32_t vertex, std::int32_t coordinate, bool record);
// Area and perimeter of a polygon; false after an error (85, 83, 84) filed
// through the evaluation.
bool PolygonMeasure(Evaluation& ev, std::int32_t r, PolygonMeasures& out);
// Area and perimeter of closed vertices (x, y pairs): the shoelace sum and
// the edge lengths, the closing edge included.
PolygonMeasures measureVertices(const std::vector<std::array<float, 2>>& vertices);
// The edge azimuth in degrees of an edge with coordinate differences dx, dy.
float edgeAzimuth(float dx, float dy);
// The mirror name of a polygon name (see the mirror polygon); empty when no
// free name is left.
std::string mirrorName(ParsekContext& ctx, const std::string& name);
// Makes (or, with target > 0, fills) the mirror image of polygon r: x and y
// exchanged and the vertex order reversed. Its symbol, 0 on failure.
std::int32_t CreateMirrorPolygon(ParsekContext& ctx, std::int32_t r, std::int32_t target);

// The dispatcher's entry for PolyArea, PolyPerim, MirrorPoly, CalcAz, CalcW
// and ParentPV.
void PolygonFunction(Evaluation& ev, std::int32_t function);

} // namespace parsek::expr
