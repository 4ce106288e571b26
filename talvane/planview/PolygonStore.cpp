/*
 * Moves polygons between the editor's CZ2Polygon and two stores: the BDL model, where a floor or
 * space may use a POLYGON or just a width and depth, and the wizard's data, which holds a
 * footprint and numbered zones. Loading records the source, the POLYGON reference and any
 * placement in the polygon, and saving relies on those fields to find its target. For a BDL
 * polygon, the vertex references have to be collected before a save if edges in use are to be
 * protected. A placed space must be unplaced before its coordinates are in the space's own system
 * again.
 */
#include "talvane/planview/PolygonStore.h"

#include "common/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace talvane::planview {

using geometry::CZ2Polygon;
using geometry::kVertexLimit;

namespace {

// True only when the model holds a number that is not the unset marker; callers use value in that
// case alone.
bool readSet(const BDLPolygonModel& model, int command, int keyword, int reference, float& value)
{
    return model.ReadNumber(command, keyword, reference, 0, value) != 0 && !model.IsUnset(value);
}

// Keeps the read status of each coordinate beside it, in wx for x and wy for y, on the vertex just
// added.
void appendRead(CZ2Polygon& polygon, float x, float y, int wx, int wy)
{
    polygon.AddVertex(x, y);
    geometry::Z2Vertex& v = polygon.Vertices().back();
    v.wx = wx;
    v.wy = wy;
}

} // namespace

// Resolves the source to a POLYGON or a rectangle, reads the vertices, then optionally places
// them. A false result does not mean an untouched polygon: it was reset at the start and may
// already hold a source, a reference and some vertices.
bool LoadBDLPolygon(
    CZ2Polygon& polygon, const BDLPolygonModel& model, const PolygonKeywords& kw, int source, bool placed)
{
    polygon.Reset();
    polygon.placed = placed;
    polygon.fromDatabase = false;
    if (source < 1)
        source = model.ActiveReference(kPolygonCommand);
    polygon.source = source;
    const int command = model.CommandOf(source);
    if (command == kFloorCommand || command == kSpaceCommand) {
        const bool floor = command == kFloorCommand;
        int symbol = 0;
        if (model.ReadSymbol(command, floor ? kw.floorPolygon : kw.spacePolygon, source, symbol) != 0 && symbol > 0 &&
            !model.IsUnset(static_cast<float>(symbol)))
            polygon.polygonReference = model.PolygonOfSymbol(symbol);
        // Without a POLYGON the outline is a rectangle from the origin: width 30 and depth 20 give
        // (0,0), (30,0), (30,20), (0,20). The reference stays unset, which later tells
        // SaveBDLPolygon to create a POLYGON.
        if (polygon.polygonReference <= 0) {
            float width = 0, depth = 0;
            if (readSet(model, command, floor ? kw.floorWidth : kw.spaceWidth, source, width) &&
                readSet(model, command, floor ? kw.floorDepth : kw.spaceDepth, source, depth)) {
                polygon.AddVertex(0, 0);
                polygon.AddVertex(width, 0);
                polygon.AddVertex(width, depth);
                polygon.AddVertex(0, depth);
            }
        }
    } else if (command == kPolygonCommand) {
        polygon.polygonReference = source;
    }
    if (polygon.polygonReference > 0) {
        for (int i = 0; i < kVertexLimit; ++i) {
            float x = 0, y = 0;
            const int sx = model.ReadNumber(kPolygonCommand, kw.vertex[i], polygon.polygonReference, 0, x);
            // The first vertex lacking x or y ends the list, so vertices stay contiguous and
            // anything stored after a gap is not read.
            if (sx == 0 || model.IsUnset(x))
                break;
            const int sy = model.ReadNumber(kPolygonCommand, kw.vertex[i], polygon.polygonReference, 1, y);
            if (sy == 0 || model.IsUnset(y))
                break;
            appendRead(polygon, x, y, sx, sy);
            if (model.IsExpressionStatus(sx) || model.IsExpressionStatus(sy))
                polygon.expression = true;
        }
    }
    if (polygon.GetVertexCount() < 3)
        return false;
    if (placed) {
        // Only a space can be placed; asking it of a floor or a bare POLYGON fails even though its
        // vertices were read.
        if (command != kSpaceCommand)
            return false;
        float x = 0, y = 0, azimuth = 0;
        // The shift needs both coordinates: when only one is set, the space stays at the origin.
        if (readSet(model, command, kw.spaceX, source, x) && readSet(model, command, kw.spaceY, source, y)) {
            polygon.shiftX = x;
            polygon.shiftY = y;
            polygon.Translate(x, y);
        }
        // Taken after the shift and before the turn, because the first vertex is the centre of the
        // turn and UnplacePolygon needs that exact point.
        polygon.pivotX = polygon.Vertices()[0].x;
        polygon.pivotY = polygon.Vertices()[0].y;
        if (readSet(model, command, kw.spaceAzimuth, source, azimuth) && azimuth != 0) {
            polygon.rotation = azimuth * std::numbers::pi / 180.0;
            polygon.Rotate(polygon.rotation, false);
        }
    }
    polygon.ComputeArea();
    return true;
}

// Uses the shift, pivot and rotation that LoadBDLPolygon recorded. With shift and pivot (10,0) and
// a rotation of 90 degrees, the vertex (10,-5) turns back to (15,0) and shifts to (5,0). Those
// fields are left as they are, so a second call would move the vertices again.
void UnplacePolygon(CZ2Polygon& polygon)
{
    // Turned back about the point the placement turned about (whichever
    // vertex now comes first), then shifted back.
    const double c = std::cos(polygon.rotation), s = std::sin(polygon.rotation);
    for (geometry::Z2Vertex& v : polygon.Vertices()) {
        const double dx = v.x - polygon.pivotX, dy = v.y - polygon.pivotY;
        v.x = polygon.pivotX + dx * c - dy * s - polygon.shiftX;
        v.y = polygon.pivotY + dx * s + dy * c - polygon.shiftY;
    }
}

// Finds the children located on an edge of this polygon, by walking the floors and spaces that use
// it and then the children of each. SaveBDLPolygon compares its vertex count with the highest
// vertex found here, so this must run after loading and before saving.
void CollectVertexReferences(CZ2Polygon& polygon, const BDLPolygonModel& model, const PolygonKeywords& kw)
{
    polygon.references.clear();
    polygon.highestReferencedVertex = 0;
    if (polygon.fromDatabase || polygon.polygonReference <= 0)
        return;
    const int polygonSymbol = model.SymbolOf(polygon.polygonReference);
    struct Parent
    {
        int command, shape, polygon;
        std::vector<std::pair<int, int>> children; // command, LOCATION keyword
    };
    const Parent parents[] = {
        {kFloorCommand, kw.floorShape, kw.floorPolygon, {{kSpaceCommand, kw.spaceLocation}}},
        {kSpaceCommand, kw.spaceShape, kw.spacePolygon,
            {{kExteriorWallCommand, kw.exteriorWallLocation}, {kInteriorWallCommand, kw.interiorWallLocation},
                {kUndergroundWallCommand, kw.undergroundWallLocation}}},
    };
    for (const Parent& parent : parents) {
        // The references of one command are walked as a consecutive run starting at its first
        // reference.
        const int first = model.FirstReference(parent.command);
        for (int p = first; p < first + model.Occurrences(parent.command); ++p) {
            int shape = 0, symbol = 0;
            // A parent may still name a POLYGON while its SHAPE says otherwise; it counts only
            // when SHAPE selects the polygon.
            if (model.ReadSymbol(parent.command, parent.shape, p, shape) == 0 ||
                model.SymbolValue(shape) != kShapePolygon)
                continue;
            if (model.ReadSymbol(parent.command, parent.polygon, p, symbol) == 0 || symbol != polygonSymbol)
                continue;
            for (const auto& [childCommand, location] : parent.children) {
                const int c0 = model.FirstReference(childCommand);
                for (int c = c0; c < c0 + model.Occurrences(childCommand); ++c) {
                    if (model.ParentOf(c) != p)
                        continue;
                    int code = 0;
                    if (model.ReadSymbol(childCommand, location, c, code) == 0 || code <= 0)
                        continue;
                    const int v = model.SymbolValue(code);
                    // Location values from 11 up name a vertex, counted from 1: 11 is vertex 1 and
                    // 14 is vertex 4. Lower values are locations of another kind and tie nothing
                    // to the polygon.
                    if (v < 11)
                        continue;
                    polygon.references.push_back({parent.command, p, childCommand, c, v - 10});
                    polygon.highestReferencedVertex = std::max(polygon.highestReferencedVertex, v - 10);
                }
            }
        }
    }
}

// Writes the vertices to the POLYGON, creating one first for a floor or space that has none. The
// checks come before any vertex is written, and if a write is refused the values already written
// are put back in reverse order.
SaveResult SaveBDLPolygon(CZ2Polygon& polygon, BDLPolygonModel& model, const PolygonKeywords& kw)
{
    const int n = polygon.GetVertexCount();
    if (n < 3)
        return SaveResult::TooFewVertices;
    bool created = false;
    if (polygon.polygonReference <= 0 && !polygon.fromDatabase) {
        const int command = model.CommandOf(polygon.source);
        if (command == kFloorCommand || command == kSpaceCommand) {
            if (!model.PolygonRefusal(polygon.source).empty())
                return SaveResult::NotSwitchable;
            polygon.polygonReference = model.CreatePolygonFor(polygon.source);
            created = polygon.polygonReference > 0;
        }
    }
    const int ref = polygon.polygonReference;
    if (ref <= 0)
        return SaveResult::NoPolygon;
    const int m = std::clamp(model.NumPolygonVertices(ref), 0, kVertexLimit);
    // With a child on vertex 4, a polygon cut to 3 vertices is refused, since that child's edge
    // would be gone.
    if (polygon.highestReferencedVertex > 0 && n < polygon.highestReferencedVertex)
        return SaveResult::EdgeReferenced;

    // Everything the save may touch, as it is now.
    struct Old
    {
        float value;
        int status;
    };
    // Covers the longer of the new and stored lists. Going from 6 vertices to 4, all 6 are
    // remembered, 4 are written and the last 2 are unset.
    const int touched = std::max(n, m);
    std::vector<std::array<Old, 2>> old(static_cast<size_t>(touched));
    for (int i = 0; i < touched; ++i)
        for (int e = 0; e < 2; ++e) {
            float v = kUnsetValue;
            const int status = model.ReadNumber(kPolygonCommand, kw.vertex[i], ref, e, v);
            // A value that could not be read is remembered as unset, so undoing clears it again.
            old[i][e] = status == 0 ? Old{kUnsetValue, kStatusUnset} : Old{v, status};
        }
    int written = 0; // values written so far, in order (vertex * 2 + element)
    auto write = [&](int i, int e, float v, int status) {
        if (!model.WriteNumber(kPolygonCommand, kw.vertex[i], ref, e, v, status))
            return false;
        // Counts successes only, and relies on the writes below running through the vertices in
        // order, x before y, without skipping one.
        ++written;
        return true;
    };
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
        const geometry::Z2Vertex& v = polygon.Vertices()[i];
        ok = write(i, 0, static_cast<float>(v.x), kStatusUser) && write(i, 1, static_cast<float>(v.y), kStatusUser);
    }
    for (int k = n; k < m && ok; ++k)
        ok = write(k, 0, kUnsetValue, kStatusUnset) && write(k, 1, kUnsetValue, kStatusUnset);
    // The floor or space is switched to a new POLYGON only once all its vertices are in; if that
    // is refused, the vertices are undone as well.
    if (ok && created)
        ok = model.UsePolygon(polygon.source, ref);
    if (ok)
        return SaveResult::Saved;
    // If the y of vertex 2 is refused, five values were written, and w runs from 4 (vertex 2, x)
    // down to 0 (vertex 0, x).
    for (int w = written - 1; w >= 0; --w) {
        const int i = w / 2, e = w % 2;
        model.WriteNumber(kPolygonCommand, kw.vertex[i], ref, e, old[i][e].value, old[i][e].status);
    }
    return SaveResult::Refused;
}

// Source 0 is the footprint and 1 up to the zone limit is a zone. A higher source succeeds with no
// vertices read.
bool LoadWizardPolygon(CZ2Polygon& polygon, const WizardPolygonData& data, int source)
{
    polygon.Reset();
    // Keeps the BDL functions off this polygon: no references are collected for it and no POLYGON
    // is created.
    polygon.fromDatabase = true;
    polygon.source = source;
    if (source > kMaxCustomZones)
        return true;
    int n = 0;
    if (source == 0) {
        if (!data.ReadFootprintCount(n) || n < 0 || n > kVertexLimit)
            return false;
    } else {
        // The zone reads take no zone number, so the zone has to be activated before its count and
        // vertices are read.
        if (data.ZoneCount() < source || !const_cast<WizardPolygonData&>(data).ActivateZone(source))
            return false;
        if (!data.ReadZoneCount(n) || n < 0 || n > kVertexLimit)
            return false;
    }
    for (int i = 0; i < n; ++i) {
        float x = 0, y = 0;
        const bool read = source == 0 ? data.ReadFootprintVertex(i, x, y) : data.ReadZoneVertex(i, x, y);
        if (!read)
            return false;
        appendRead(polygon, x, y, 5, 5);
    }
    polygon.ComputeArea();
    return true;
}

// Writes the count, then the vertices, to the footprint or the zone. The first refused write ends
// the save with false, and the closing call on data is made only after all writes succeeded.
bool SaveWizardPolygon(const CZ2Polygon& polygon, WizardPolygonData& data)
{
    const int n = polygon.GetVertexCount();
    if (n < 3)
        return false;
    const auto& v = polygon.Vertices();
    if (polygon.source == 0) {
        if (!data.WriteFootprintCount(n, kStatusUserDefined))
            return false;
        for (int i = 0; i < n; ++i)
            if (!data.WriteFootprintVertex(
                    i, static_cast<float>(v[i].x), static_cast<float>(v[i].y), kStatusUserDefined))
                return false;
        return data.AfterFootprintSave();
    }
    if (polygon.source > kMaxCustomZones)
        return true;
    if (data.ZoneCount() < polygon.source || !data.ActivateZone(polygon.source))
        return false;
    // Must be read before the new count replaces it, because the clearing below needs the old
    // length. An unreadable count becomes 0 and nothing is cleared.
    int oldCount = 0;
    if (!data.ReadZoneCount(oldCount))
        oldCount = 0;
    if (!data.WriteZoneCount(n, kStatusUserDefined))
        return false;
    for (int i = 0; i < n; ++i)
        if (!data.WriteZoneVertex(i, static_cast<float>(v[i].x), static_cast<float>(v[i].y), kStatusUserDefined))
            return false;
    // Vertices left over from a longer outline go back to their defaults: from 6 down to 4, these
    // are indices 4 and 5.
    for (int i = n; i < std::min(oldCount, kVertexLimit); ++i)
        if (!data.DefaultZoneVertex(i))
            return false;
    return data.ResetZoningCurrent();
}

// Returns the present number of zones, or -1 after telling the user why no zone can be added. 0 is
// a valid result, so callers must test for a negative value.
int GetParentForNewZone(const WizardPolygonData& data)
{
    const int n = data.ZoneCount();
    if (n >= kMaxCustomZones) {
        ShowMessageBox("No more zones can be defined for this footprint.");
        return -1;
    }
    if (!data.HasShell()) {
        ShowMessageBox("Error locating current parent component.");
        return -1;
    }
    if (!data.CanCreateZone()) {
        ShowMessageBox("Unable to create new zone (maximum number already exist).");
        return -1;
    }
    return n;
}

// Returns the new zone's number, counted from 1, or 0 on failure. The count is taken before the
// zone is created, so with 2 zones the new one is number 3.
int CreateNewZone(WizardPolygonData& data)
{
    const int n = GetParentForNewZone(data);
    if (n < 0)
        return 0;
    if (!data.CreateZone()) {
        ShowMessageBox("Error encountered during creation of new zone.");
        return 0;
    }
    data.ActivateZone(n + 1);
    // The new zone starts without vertices, which LoadWizardPolygon accepts as an empty polygon.
    data.WriteZoneCount(0, kStatusUserDefined);
    return n + 1;
}

}
