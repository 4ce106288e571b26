// What the notice shown instead of deleting a vertex lists, without a
// window: the components on each edge the deletion would remove, and the
// notice's first line with the vertex count in it.
#pragma once

#include "talvane/geometry/Z2Polygon.h"

#include <functional>
#include <string>
#include <vector>

namespace talvane::planview {

// One row: the parent and the child (as label names them) and the edge.
struct ChildVertexLocation
{
    std::string parent;
    std::string child;
    int edge = 0;
};

// The rows of the polygon's references on edges at or past vertexCount (the
// edges the deletion removes), in the polygon's order. label(command,
// reference) names a component.
std::vector<ChildVertexLocation> ChildVertexLocations(int vertexCount, const geometry::CZ2Polygon& polygon,
    const std::function<std::string(int command, int reference)>& label);

// The format with each "%d" replaced by the vertex count (a format without
// one stays as it is).
std::string WithVertexCount(std::string format, int vertexCount);

} // namespace talvane::planview
