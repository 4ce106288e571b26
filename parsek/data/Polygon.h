// POLYGON components: the vertex count (the checks of the figure, POLYCHK,
// are in components/PolygonCheck.h), and the area, perimeter and duplicate-vertex test shared by
// every routine that measures a polygon held as vertex triples (POLYAREA).
#pragma once

#include "control/ParsekContext.h"
#include "control/PolygonSums.h"
#include "control/Words.h"

namespace parsek {

// Area and perimeter of a polygon, and what POLYAREA finds wrong with it.
struct PolygonMeasure
{
    float area = 0.0f; // POLYAREA's is positive when the vertices run counter-clockwise
    float perimeter = 0.0f;
    bool duplicate = false; // two vertices with equal x and y
    bool complete = true; // every vertex has its x and y
};

// Measures the first n vertices of the triples (3n words). A vertex whose x
// or y is unset makes the polygon incomplete: its x becomes the first unset
// marker and the area and perimeter are 0.
PolygonMeasure POLYAREA(int n, WordsOut vertices, bool wantPerimeter);

// The number of vertices a POLYGON component gives: its vertex keywords in
// table order up to the first one without a value.
std::int32_t polygonVertexCount(ParsekContext& ctx, std::int32_t component, std::int32_t kind);

} // namespace parsek
