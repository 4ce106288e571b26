// The rows of the geometry dialogs: every polygon of the building vertex by
// vertex, the components left out for bad geometry, and the child locations
// a vertex deletion would break.
#pragma once

#include "talvane/geometry/GeometrySource.h"
#include "talvane/view3d/ObjectData.h"

#include <string>
#include <vector>

namespace talvane::view3d {

struct ListingRow
{
    std::string type, name, vertex, x, y, z;
};
// Kind 0 to 19, each kind's polygons in collected order (companion
// polygons included); a polygon's first row names its kind and component.
std::vector<ListingRow> GeometryListingRows(const geometry::GeometrySource& source);

struct ErrorRow
{
    std::string type, name, reason;
};
std::vector<ErrorRow> GeometryErrorRows(const std::vector<InvalidGeometry>& invalid);

// One child location of a polygon: the parent and child components (command
// and reference) and the 1-based vertex (edge) the child's LOCATION names.
struct ChildVertexReference
{
    int parentCommand = 0, parentReference = 0, childCommand = 0, childReference = 0, vertex = 0;
};
struct ChildLocationRow
{
    std::string parent, child, vertex;
};
// The references a deletion leaving vertexCount vertices would break (those
// naming vertex vertexCount or above), in order; typeName and name give the
// display texts.
std::vector<ChildLocationRow> ChildLocationRows(const std::vector<ChildVertexReference>& references, int vertexCount,
    const std::function<std::string(int command)>& typeName,
    const std::function<std::string(int command, int reference)>& name);

}
