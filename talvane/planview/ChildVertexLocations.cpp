/*
 * Picks out the polygon references that sit on edges a deletion would remove, and fills the vertex
 * count into a text.
 */
#include "talvane/planview/ChildVertexLocations.h"

namespace talvane::planview {

std::vector<ChildVertexLocation> ChildVertexLocations(int vertexCount, const geometry::CZ2Polygon& polygon,
    const std::function<std::string(int command, int reference)>& label)
{
    std::vector<ChildVertexLocation> rows;
    for (const auto& r : polygon.references) {
        // With vertexCount 4, edges 0 to 3 stay and a reference on edge 4 gets a row.
        if (r.vertex < vertexCount)
            continue; // an edge the deletion keeps
        rows.push_back({label(r.parentCommand, r.parentReference), label(r.childCommand, r.childReference), r.vertex});
    }
    return rows;
}

std::string WithVertexCount(std::string format, int vertexCount)
{
    std::string::size_type at = 0;
    const std::string count = std::to_string(vertexCount);
    while ((at = format.find("%d", at)) != std::string::npos) {
        format.replace(at, 2, count);
        // Continues behind the inserted digits; "%d of %d" with 12 gives "12 of 12".
        at += count.size();
    }
    return format;
}

} // namespace talvane::planview
