/*
 * Turns polygon records, rejected components and child references into rows of display text,
 * without touching any widget. The vertex listing collects its polygons kind by kind, so it shows
 * only records that passed the collector's checks, and the other two functions convert lists their
 * caller already has.
 */
#include "talvane/view3d/GeometryListing.h"

#include <cstdio>
#include <cstring>

namespace talvane::view3d {

namespace {

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}

std::vector<ListingRow> GeometryListingRows(const geometry::GeometrySource& source)
{
    std::vector<ListingRow> rows;
    std::vector<CollectedPolygon> polygons;
    for (int kind = 0; kind < kGeometryKindCount; ++kind) {
        // The collector clears the vector first, so it can be reused for each kind; true asks for
        // the hidden companion polygons too.
        if (CollectGeometryPolygons(source, kind, polygons, true) < 1)
            continue;
        for (const CollectedPolygon& p : polygons) {
            const int n = p.record[0];
            for (int k = 1; k <= n; ++k) {
                ListingRow row;
                if (k == 1) {
                    row.type = KindDisplayName(kind);
                    row.name = source.Name(source.CommandOf(p.reference), p.reference);
                } else {
                    row.type = " ";
                }
                float xyz[3];
                // Coordinates are float bits kept in int words after the count, hence the byte
                // copy. For k = 2 the copy starts at word 1 + 3 * 1 = 4 and takes words 4 to 6.
                std::memcpy(xyz, p.record + 1 + 3 * (k - 1), sizeof xyz);
                row.vertex = std::to_string(k) + ":";
                row.x = format("%.1f", xyz[0]);
                row.y = format("%.1f", xyz[1]);
                row.z = format("%.1f", xyz[2]);
                rows.push_back(std::move(row));
            }
        }
    }
    return rows;
}

std::vector<ErrorRow> GeometryErrorRows(const std::vector<InvalidGeometry>& invalid)
{
    std::vector<ErrorRow> rows;
    for (const InvalidGeometry& g : invalid)
        rows.push_back({KindDisplayName(g.kind), g.name, g.reason});
    return rows;
}

std::vector<ChildLocationRow> ChildLocationRows(const std::vector<ChildVertexReference>& references, int vertexCount,
    const std::function<std::string(int command)>& typeName,
    const std::function<std::string(int command, int reference)>& name)
{
    std::vector<ChildLocationRow> rows;
    for (const ChildVertexReference& r : references) {
        // With vertexCount 4, references to vertices 1 to 3 are skipped and those to 4 or 5 are
        // listed.
        if (r.vertex < vertexCount)
            continue;
        rows.push_back({typeName(r.parentCommand) + ":  '" + name(r.parentCommand, r.parentReference) + "'",
            typeName(r.childCommand) + ":  '" + name(r.childCommand, r.childReference) + "'",
            std::to_string(r.vertex)});
    }
    return rows;
}

}
