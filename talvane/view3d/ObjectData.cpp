/*
 * Turns the source's polygon records into drawable components and keeps track of which are picked
 * and selected. A load creates one object set per drawn kind; each set collects and checks its
 * records, then builds a component with cells, colours and visibility for each good one, while bad
 * ones go to the document's invalid list. The document owns the sets and the sets own their
 * components, so the pick list and the selection are plain pointers that must be dropped before
 * the sets. Highlighting starts at a component and spreads through its set.
 */
#include "talvane/view3d/ObjectData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>

namespace talvane::view3d {

namespace {

struct KindRow
{
    int command;
    unsigned flags;
    const char* name;
};

// The row position is the kind number, so rows must stay in the order of the kind constants.
// Several kinds share a command, as Exterior Wall, Roof and Exterior Floor share 10, so a command
// alone does not identify a kind.
constexpr KindRow kKinds[kGeometryKindCount] = {
    {41, kFlagPlain, "Floor"},
    {8, kFlagPlain, "Space"},
    {5, kFlagPlain, "Building Shade"},
    {38, kFlagPlain, "Fixed Shade"},
    {10, kFlagPlain, "Exterior Wall"},
    {13, kFlagPlain, "Interior Wall"},
    {14, kFlagPlain, "Underground Wall"},
    {10, kFlagPlain, "Roof"},
    {13, kFlagPlain, "Ceiling"},
    {10, kFlagPlain, "Exterior Floor"},
    {13, kFlagPlain, "Interior Floor"},
    {14, kFlagPlain, "Underground Floor"},
    {12, kFlagPlain, "Window"},
    {33, kFlagPlain, "Door"},
    {12, kFlagPiece, "Window Overhang"},
    {12, kFlagPiece, "Window Fin"},
    {33, kFlagPiece, "Door Overhang"},
    {33, kFlagPiece, "Door Fin"},
    {12, kFlagSideFace, "Window Setback"},
    {33, kFlagSideFace, "Door Setback"},
};

bool validKind(int kind) { return kind >= 0 && kind < kGeometryKindCount; }
bool isOpening(int kind) { return kind == kKindWindow || kind == kKindDoor; }
bool isSideFaces(int kind) { return kind == kKindWindowSetback || kind == kKindDoorSetback; }

// Word 0 holds the vertex count and each vertex takes three words, x, y and z, with vertices
// counted from 0. Vertex 2, axis 1 is word 1 + 6 + 1 = 8. The words are ints carrying float bits,
// so they are copied rather than converted.
float vertexValue(const int* record, int vertex, int axis)
{
    float v;
    std::memcpy(&v, record + 1 + 3 * vertex + axis, sizeof v);
    return v;
}

// Compared in the block's own precision, so that a stored 0.01 stays.
double snap(float v)
{
    // The float nearest to 0.01 is slightly below the double 0.01, so a comparison in double would
    // turn it into 0.
    constexpr float limit = static_cast<float>(kSnapToZero);
    return (v > -limit && v < limit) ? 0.0 : v;
}

constexpr int kActionSelect = 1, kActionHelp = 2, kActionSeparator = 3, kActionProperties = 4;
constexpr unsigned kGrayed = 0x1, kSeparator = 0x800;

}

// An invalid kind gives -1, which matches no row of the table; the two functions below give no
// flags and an empty name.
int KindCommand(int kind) { return validKind(kind) ? kKinds[kind].command : -1; }
unsigned KindBaseFlags(int kind) { return validKind(kind) ? kKinds[kind].flags : 0; }
const char* KindDisplayName(int kind) { return validKind(kind) ? kKinds[kind].name : ""; }

// Sums over all edges, the closing one included, so collinear leading vertices do no harm and a
// slightly warped polygon still gets a normal. The square (0,0) (1,0) (1,1) (0,1) at z = 0 sums to
// nz = 2, twice its area, and gives (0, 0, 1); the reverse order gives (0, 0, -1).
Point3 PolygonNormal(const std::vector<Point3>& p, std::size_t n)
{
    double nx = 0, ny = 0, nz = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point3& a = p[i];
        const Point3& b = p[(i + 1) % n];
        nx += (a.y - b.y) * (a.z + b.z);
        ny += (a.z - b.z) * (a.x + b.x);
        nz += (a.x - b.x) * (a.y + b.y);
    }
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Written as a negation so that a length that is not a number is caught as well as zero. The
    // zero vector returned is what PolygonRecordProblem reads as no area.
    if (!(len > 0))
        return {};
    return {nx / len, ny / len, nz / len};
}

// Returns the reason a record cannot be drawn, or an empty string when it can. The checks build on
// each other: the count is bounded before it sizes the vector and the reads, and the coordinates
// are known to be finite before the normal is computed.
std::string PolygonRecordProblem(const int* record, int maxVertices)
{
    if (!record)
        return "no geometry";
    const int n = record[0];
    if (n < 3)
        return "fewer than three vertices";
    if (n > maxVertices)
        return "more vertices (" + std::to_string(n) + ") than a polygon holds (" + std::to_string(maxVertices) + ")";
    std::vector<Point3> points(n);
    for (int k = 0; k < n; ++k) {
        const double x = vertexValue(record, k, 0), y = vertexValue(record, k, 1), z = vertexValue(record, k, 2);
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            return "vertex " + std::to_string(k + 1) + " has a coordinate that is not a number";
        points[k] = {x, y, z};
    }
    const Point3 normal = PolygonNormal(points, points.size());
    if (normal.x == 0 && normal.y == 0 && normal.z == 0)
        return "no area";
    return {};
}

// Fills polygons with the drawable records of one kind and returns their number. The entries point
// at the source's blocks instead of copying them, so they are usable only while those blocks stay
// in place. Rejected records go to invalid when it is given.
int CollectGeometryPolygons(const geometry::GeometrySource& source, int kind, std::vector<CollectedPolygon>& polygons,
    bool includeHidden, std::vector<InvalidGeometry>* invalid)
{
    polygons.clear();
    if (!validKind(kind))
        return 0;
    const unsigned base = KindBaseFlags(kind);
    const int command = KindCommand(kind);
    const auto refs = source.RefsAndOffsets(kind);
    auto report = [&](int reference, const std::string& reason) {
        if (invalid)
            invalid->push_back({kind, reference, source.Name(command, reference), reason});
    };
    for (const auto& [reference, offset] : refs) {
        const int* record = source.Block(kind, reference, offset);
        // An absent or empty block is skipped without a report; a count of 1 or 2 goes on and is
        // reported as a problem.
        if (!record || record[0] <= 0)
            continue;
        unsigned flags = base;
        // Offset 1 of a window or door is its companion polygon, which replaces the plain flag
        // with hidden and front.
        if (isOpening(kind) && offset == 1)
            flags = kFlagHidden | kFlagFront;
        if ((flags & kFlagHidden) && !includeHidden)
            continue;
        if (isSideFaces(kind)) {
            // Three faces of four vertices one after another.
            for (int face = 0; face < 3; ++face) {
                const int* faceRecord = record + face * kSideFaceWords;
                // Only later faces need this test, since the first one's count was checked above.
                // Each face is judged by itself, so a bad one does not remove the others.
                if (face > 0 && faceRecord[0] <= 0)
                    continue;
                if (const std::string problem = PolygonRecordProblem(faceRecord, kSideFaceVertices); !problem.empty())
                    report(reference, problem);
                else
                    polygons.push_back({reference, faceRecord, flags});
            }
            continue;
        }
        if (const std::string problem = PolygonRecordProblem(record); !problem.empty()) {
            report(reference, problem);
            continue;
        }
        polygons.push_back({reference, record, flags});
    }
    // A plain opening whose companion was not collected has to show from both sides by itself.
    // That covers a missing or rejected companion, and with includeHidden false it covers all
    // plain openings, as companions were skipped above.
    if (isOpening(kind)) {
        std::set<int> withCompanion;
        for (const auto& p : polygons)
            if (p.flags & kFlagHidden)
                withCompanion.insert(p.reference);
        for (auto& p : polygons)
            if ((p.flags & kFlagPlain) && !withCompanion.count(p.reference))
                p.flags = kFlagPlain | kFlagBothSides;
    }
    return static_cast<int>(polygons.size());
}

// Builds the point list, the faces as indices into it, and a closed outline. The record must
// already have passed PolygonRecordProblem, since the count is used unchecked.
PolygonCells BuildPolygonCells(const int* record, int kind, unsigned flags)
{
    PolygonCells cells;
    const int n = record[0];
    // Triangles and quadrilaterals are left whole; five or more vertices ask for triangulation.
    cells.triangulate = n > 4;
    cells.points.reserve(n);
    std::vector<int> ids;
    for (int k = 0; k < n; ++k) {
        cells.points.push_back(
            {snap(vertexValue(record, k, 0)), snap(vertexValue(record, k, 1)), snap(vertexValue(record, k, 2))});
        cells.outline.push_back(k);
        ids.push_back(k);
    }
    // Openings are moved off their own plane along the normal, so that they do not coincide with a
    // surface lying in that plane. Other polygons stay where they are.
    if ((isOpening(kind) && (flags & kFlagFront)) || (flags & kFlagBothSides)) {
        const Point3 nrm = PolygonNormal(cells.points, n);
        for (int k = 0; k < n; ++k) {
            cells.points[k].x += kPlaneOffset * nrm.x;
            cells.points[k].y += kPlaneOffset * nrm.y;
            cells.points[k].z += kPlaneOffset * nrm.z;
        }
        cells.polygons.push_back(ids);
        if (flags & kFlagBothSides) {
            // The front points already stand at +kPlaneOffset, so going back twice that distance
            // puts the copies at -kPlaneOffset. With four vertices the front face is 0 to 3 and
            // the back face 4 to 7, in the same winding.
            std::vector<int> back;
            for (int k = 0; k < n; ++k) {
                // The new point is computed from this reference before push_back can move the
                // storage, and the reference is taken afresh in each round.
                const Point3& p = cells.points[k];
                cells.points.push_back(
                    {p.x - 2 * kPlaneOffset * nrm.x, p.y - 2 * kPlaneOffset * nrm.y, p.z - 2 * kPlaneOffset * nrm.z});
                back.push_back(k + n);
            }
            cells.polygons.push_back(back);
        }
    } else {
        cells.polygons.push_back(ids);
    }
    // Repeats the first index to close the line: four vertices give 0 1 2 3 0. The indices name
    // the front points, so the outline moves with them.
    cells.outline.push_back(0);
    return cells;
}

// ---- CVtkComponentData ----

CVtkComponentData::CVtkComponentData(
    CBDLObjectData* owner_, const int* polygon_, int reference_, unsigned classFlags_, int index_)
    : owner(owner_), polygon(polygon_), index(index_), reference(reference_), classFlags(classFlags_)
{
    plain = (classFlags & kFlagPlain) != 0;
    // Side faces are left out, so setback polygons do not follow a highlight.
    followsHighlight = (classFlags & (kFlagPlain | kFlagHidden | kFlagPiece)) != 0;
    // The name is fetched now because the document's source is set only during loading.
    if (owner->document && owner->document->source)
        name = owner->document->source->Name(owner->command, reference);
    cells = BuildPolygonCells(polygon, owner->kind, classFlags);
    surfaceVisible = !owner->outlineOnly;
    outlineVisible = !owner->outlineOnly;
    // The kind's border and fill (set directly: the other polygons of the
    // component are not all built yet).
    const ViewDefaults& d = owner->document ? owner->document->defaults : ViewDefaults::BuiltIn();
    const int background = owner->document ? owner->document->settings.background : 0;
    radius = d.borderThickness[owner->kind];
    outlineColor = d.Border(owner->kind, background);
    surfaceColor = d.Fill(owner->kind, background);
}

// Draws the border red and three times as thick. A plain polygon passes this on to the rest of its
// component; those are not plain, so the calls go no deeper.
void CVtkComponentData::Highlight()
{
    const ViewDefaults& d = owner->document->defaults;
    radius = 3 * d.borderThickness[owner->kind];
    outlineColor = {1, 0, 0};
    highlighted = true;
    ++revision;
    if (plain)
        owner->SetComponentHighlight(reference, true);
}

// Undoes Highlight by reading the border again from the defaults for the current background, and
// passes the reset on in the same way. The fill colour is not touched.
void CVtkComponentData::ApplyBorderSettings()
{
    const ViewDefaults& d = owner->document ? owner->document->defaults : ViewDefaults::BuiltIn();
    const int background = owner->document ? owner->document->settings.background : 0;
    radius = d.borderThickness[owner->kind];
    outlineColor = d.Border(owner->kind, background);
    highlighted = false;
    ++revision;
    if (plain)
        owner->SetComponentHighlight(reference, false);
}

void CVtkComponentData::MakeActive(int wParam)
{
    if (owner->document && owner->document->host)
        owner->document->host->SetActiveObject(owner->command, reference, wParam);
}

// Takes a position in the set's menuItems, not an action code: 0 is Properties, 1 the separator, 2
// Select and 3 Help. An index out of range or a missing host does nothing.
void CVtkComponentData::DoMenuCommand(int item)
{
    if (item < 0 || item >= static_cast<int>(owner->menuItems.size()))
        return;
    ObjectHost* host = owner->document ? owner->document->host : nullptr;
    if (!host)
        return;
    const geometry::CMenuItem& m = owner->menuItems[item];
    switch (m.action) {
    case kActionSelect:
        host->SetWaitCursor(true);
        MakeActive(3);
        host->SetWaitCursor(false);
        break;
    case kActionHelp:
        if (owner->helpID)
            host->ShowHelpTopic(owner->helpID);
        break;
    case kActionProperties:
        if (owner->tab < 0) {
            host->ShowMessage("Present Modal (non-tabbed) Dialog.");
            break;
        }
        // The component is made active before its properties open, and the wait cursor is taken
        // down before the dialog appears.
        host->SetWaitCursor(true);
        MakeActive(3);
        host->SetWaitCursor(false);
        host->ShowTabbedProperties(owner->dialogID, owner->tab, owner->command, reference);
        break;
    default:
        break;
    }
}

// ---- CBDLObjectData ----

CBDLObjectData::CBDLObjectData(int kind_, CQV2Doc3D* document_, bool outlineOnly_)
    : kind(kind_), command(KindCommand(kind_)), outlineOnly(outlineOnly_), document(document_)
{
    const geometry::GeometrySource* source = document ? document->source : nullptr;
    if (source) {
        dialogID = source->PropertiesDialog(command, tab);
        helpID = source->HelpID(command);
    }
    const bool propertiesAvailable = document && document->propertyDialogsAllowed && dialogID != 0;
    // The order fixes the positions DoMenuCommand receives. Without a source the menu is still
    // built and the set is complete but empty.
    menuItems.push_back({kActionProperties, "Properties...", propertiesAvailable ? 0u : kGrayed, 0});
    menuItems.push_back({kActionSeparator, "", kSeparator, 0});
    menuItems.push_back({kActionSelect, "Select", 0, 0});
    menuItems.push_back({kActionHelp, "Help", helpID ? 0u : kGrayed, 0});
    if (!source) {
        complete = true;
        return;
    }
    std::vector<CollectedPolygon> polygons;
    const bool includeHidden = document->settings.renderMethod == 0;
    // Also appends the rejected components to the document's list, which therefore gathers the
    // problems of all sets built in one load.
    const int count = CollectGeometryPolygons(*source, kind, polygons, includeHidden, &document->invalidGeometry);
    components.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i)
        components.push_back(
            std::make_unique<CVtkComponentData>(this, polygons[i].record, polygons[i].reference, polygons[i].flags, i));
    complete = true;
}

// Reaches only components of this set with the same reference. In a window or door set that is the
// companion polygon; overhangs and fins belong to sets of their own. Skipping plain polygons ends
// the mutual calls with Highlight and ApplyBorderSettings.
void CBDLObjectData::SetComponentHighlight(int reference, bool on)
{
    for (auto& c : components)
        if (c->reference == reference && !c->plain && c->followsHighlight) {
            if (on)
                c->Highlight();
            else
                c->ApplyBorderSettings();
        }
}

// Estimates from the reference lists alone, without reading a block, so empty or invalid records
// count too. Ten window setbacks count as 30, three faces each. An empty predicate counts every
// kind.
std::size_t CountGeometryPolygons(const geometry::GeometrySource& source, const std::function<bool(int kind)>& rendered)
{
    std::size_t count = 0;
    for (int kind = 0; kind < kGeometryKindCount; ++kind)
        if (!rendered || rendered(kind))
            count += source.RefsAndOffsets(kind).size() * (isSideFaces(kind) ? 3 : 1);
    return count;
}

// Reads text in the layout of Linux's /proc/meminfo and adds available memory and free swap.
// MemAvailable of 2048 kB and SwapFree of 1024 kB give 3072 * 1024 = 3145728 bytes. Lines without
// a name and a number are skipped; if neither entry is found the result is empty, not 0.
std::optional<std::uint64_t> FreeMemoryBytes(std::istream& meminfo)
{
    std::uint64_t total = 0;
    bool found = false;
    std::string name;
    std::uint64_t kilobytes = 0;
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream in(line);
        if (!(in >> name >> kilobytes))
            continue;
        if (name == "MemAvailable:" || name == "SwapFree:") {
            total += kilobytes * 1024;
            found = true;
        }
    }
    return found ? std::optional<std::uint64_t>(total) : std::nullopt;
}

// ---- CQV2Doc3D ----

bool CQV2Doc3D::Load3DGeometry(const geometry::GeometrySource& src, const BuildSettings& buildSettings,
    const std::function<bool(int kind)>& rendered, const std::function<bool(std::size_t polygons)>& goAhead)
{
    if (loaded_)
        return false;
    // Old sets go first, and the settings are stored before any set is built because the
    // constructors read them.
    Free3DObjects();
    settings = buildSettings;
    if (goAhead && !goAhead(CountGeometryPolygons(src, rendered))) {
        // A declined load still counts as loaded, so the next call returns at once instead of
        // asking again; the document stays without sets.
        loaded_ = true;
        return false;
    }
    source = &src;
    for (int kind = 0; kind < kGeometryKindCount; ++kind) {
        const bool shown = rendered ? rendered(kind) : true;
        // A kind that is not shown gets no set, except exterior walls and roofs, whose components
        // are built with surface and outline invisible.
        if (shown)
            objectSets.push_back(std::make_unique<CBDLObjectData>(kind, this, false));
        else if (kind == kKindExteriorWall || kind == kKindRoof)
            objectSets.push_back(std::make_unique<CBDLObjectData>(kind, this, true));
    }
    source = nullptr;
    loaded_ = true;
    return true;
}

void CQV2Doc3D::Free3DObjects()
{
    // The picks and the selection point into the components that objectSets owns, so they are
    // cleared before the sets are destroyed.
    ++generation_;
    pickList.clear();
    selected = nullptr;
    invalidGeometry.clear();
    objectSets.clear();
}

bool CQV2Doc3D::Present() const
{
    // Outline-only sets do not count, so a document holding nothing else reports false.
    for (const auto& set : objectSets)
        if (!set->outlineOnly && !set->components.empty())
            return true;
    return false;
}

CBDLObjectData* CQV2Doc3D::Find3DObjectSet(int kind)
{
    for (auto& set : objectSets)
        if (set->kind == kind)
            return set.get();
    return nullptr;
}

// Searches the sets in kind order and returns the first match, since several kinds can share a
// command. Outline-only sets are searched too.
CVtkComponentData* CQV2Doc3D::Find3DComponent(int command, int reference)
{
    for (auto& set : objectSets)
        if (set->command == command)
            for (auto& c : set->components)
                if (c->reference == reference)
                    return c.get();
    return nullptr;
}

int CQV2Doc3D::CollectPickedObjects(std::vector<Pick> picks)
{
    // Nearest first; squared distances sort the same as distances. The stable sort keeps equally
    // distant picks in the order they came in, and a component picked twice stays in the list
    // twice.
    std::stable_sort(
        picks.begin(), picks.end(), [](const Pick& a, const Pick& b) { return a.distance2 < b.distance2; });
    pickList.clear();
    for (const Pick& p : picks)
        pickList.push_back(p.component);
    return static_cast<int>(pickList.size());
}

void CQV2Doc3D::SetCurrentPickedObject(int index)
{
    if (index < 0 || index >= static_cast<int>(pickList.size()))
        return;
    CVtkComponentData* next = pickList[index];
    // Only the component being left gets its normal border back; the new one is not highlighted
    // here. An index out of range leaves the selection as it was.
    if (selected && selected != next)
        selected->ApplyBorderSettings();
    selected = next;
}

bool CQV2Doc3D::SelectGeometryObject(int reference, int command)
{
    for (auto& set : objectSets) {
        // A negative command matches every set, so the first component with the reference wins.
        // When nothing matches, the old selection and its border remain.
        if (command >= 0 && set->command != command)
            continue;
        for (auto& c : set->components)
            if (c->reference == reference) {
                if (selected && selected != c.get())
                    selected->ApplyBorderSettings();
                selected = c.get();
                return true;
            }
    }
    return false;
}

}
