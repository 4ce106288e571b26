// The building as the 3-D view shows it: for each of the twenty geometry
// kinds one object set (CBDLObjectData) holding one CVtkComponentData per
// polygon of a BDL component, with the points, surface cells and outline
// loop of that polygon and its current colours. The VTK objects that draw a
// component are made from this data by the view; everything here is plain
// so that the sets, flags, offsets and colours can be checked without GL.
#pragma once

#include "talvane/geometry/GeoData.h"
#include "talvane/geometry/GeometrySource.h"
#include "talvane/view3d/ViewDefaults.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace talvane::view3d {

// Polygon class flags.
inline constexpr unsigned kFlagPlain = 0x1; // a plain polygon of its component
inline constexpr unsigned kFlagHidden = 0x2; // a window's or door's companion polygon
inline constexpr unsigned kFlagPiece = 0x4; // an overhang or fin
inline constexpr unsigned kFlagSideFace = 0x8; // a side face of a window or door setback
inline constexpr unsigned kFlagFront = 0x10; // drawn 0.01 in front of its plane
inline constexpr unsigned kFlagBothSides = 0x20; // drawn 0.01 in front of and behind its plane

// How far a window or door is drawn off its wall, and the size of the
// coordinates taken as 0.
inline constexpr double kPlaneOffset = 0.01;
inline constexpr double kSnapToZero = 0.01;
// A polygon block holds at most this many vertices; a side-face block four.
inline constexpr int kMaxPolygonVertices = 120;
inline constexpr int kSideFaceVertices = 4;
inline constexpr int kSideFaceWords = 1 + 3 * kSideFaceVertices; // 13

// Geometry kinds used by name.
inline constexpr int kKindExteriorWall = 4;
inline constexpr int kKindRoof = 7;
inline constexpr int kKindWindow = 12;
inline constexpr int kKindDoor = 13;
inline constexpr int kKindWindowOverhang = 14;
inline constexpr int kKindWindowFin = 15;
inline constexpr int kKindWindowSetback = 18;
inline constexpr int kKindDoorSetback = 19;

// The BDL command of a kind (-1 outside 0-19), its base class flags, and
// its display name ("" outside 0-19).
int KindCommand(int kind);
unsigned KindBaseFlags(int kind);
const char* KindDisplayName(int kind);

struct CollectedPolygon
{
    int reference = 0;
    const int* record = nullptr; // count, then x, y, z floats
    unsigned flags = 0;
};

// A polygon left out of the scene because its block cannot be drawn.
struct InvalidGeometry
{
    int kind = 0;
    int reference = 0;
    std::string name;
    std::string reason;
};

// Why a polygon block cannot be drawn (fewer than three vertices, more than
// the block holds, a coordinate that is not a finite number, no area); empty
// when it can. maxVertices is what the block holds.
std::string PolygonRecordProblem(const int* record, int maxVertices = kMaxPolygonVertices);

// The polygons of a kind in the data access's order, with their class
// flags (see the flag constants). Blocks with no vertices are passed over;
// blocks that cannot be drawn are passed over and, when invalid is given,
// reported there.
int CollectGeometryPolygons(const geometry::GeometrySource& source, int kind, std::vector<CollectedPolygon>& polygons,
    bool includeHidden, std::vector<InvalidGeometry>* invalid = nullptr);

struct Point3
{
    double x = 0, y = 0, z = 0;
};

// The cells of one polygon: its points (N, or 2N when drawn on both sides),
// the surface polygons (point ids) and the closed outline of N + 1 ids.
struct PolygonCells
{
    std::vector<Point3> points;
    std::vector<std::vector<int>> polygons;
    std::vector<int> outline;
    bool triangulate = false; // more than four vertices
};
PolygonCells BuildPolygonCells(const int* record, int kind, unsigned flags);
// The unit normal of a polygon (Newell's method); (0, 0, 0) for none.
Point3 PolygonNormal(const std::vector<Point3>& points, std::size_t count);

class CBDLObjectData;
class CQV2Doc3D;

class CVtkComponentData
{
public:
    CVtkComponentData(CBDLObjectData* owner, const int* polygon, int reference, unsigned classFlags, int index);

    CBDLObjectData* owner = nullptr;
    const int* polygon = nullptr;
    int index = 0;
    int reference = 0;
    std::string name;
    bool plain = false;
    bool followsHighlight = false;
    unsigned classFlags = 0;
    PolygonCells cells;

    // What the view draws with.
    Rgb surfaceColor, outlineColor;
    double radius = 0;
    bool highlighted = false;
    bool surfaceVisible = true, outlineVisible = true;
    // Bumped whenever a colour, radius or visibility changes.
    unsigned revision = 0;

    void Highlight();
    void ApplyBorderSettings();
    // Makes the component the program's active one.
    void MakeActive(int wParam);
    void DoMenuCommand(int item);
};

// What the object sets need of the program.
class ObjectHost
{
public:
    virtual ~ObjectHost() = default;
    virtual int SetActiveObject(int command, int reference, int wParam) = 0;
    virtual void ShowHelpTopic(unsigned helpID) = 0;
    virtual bool ShowTabbedProperties(int dialogID, int tab, int command, int reference) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void SetWaitCursor(bool on) = 0;
};

// The settings the build reads from the project.
struct BuildSettings
{
    int background = 0; // Background3D
    int renderMethod = 0; // Render3DMethod: 0 includes the companion polygons
    int manipMethod = 0; // Manip3DMethod
};

class CBDLObjectData
{
public:
    CBDLObjectData(int kind, CQV2Doc3D* document, bool outlineOnly);
    CBDLObjectData(const CBDLObjectData&) = delete;
    CBDLObjectData& operator=(const CBDLObjectData&) = delete;

    int kind = 0;
    int command = -1;
    bool outlineOnly = false;
    CQV2Doc3D* document = nullptr;
    std::vector<std::unique_ptr<CVtkComponentData>> components;
    std::vector<geometry::CMenuItem> menuItems;
    int dialogID = 0;
    int tab = -1;
    unsigned helpID = 0;
    bool complete = false;

    void SetComponentHighlight(int reference, bool on);
};

// The 3-D part of the project document: the object sets, the pick list, the
// selected component, the components left out for bad geometry, and the
// saved camera.
struct SavedCamera
{
    double clipping[2] = {0, 0};
    double position[3] = {1, 1, 1};
    double focalPoint[3] = {0, 0, 0};
    double viewUp[3] = {0, 0, 1};
    double viewAngle = 30;
};

// The polygons a build would draw of the kinds rendered(kind) holds, counted
// from the geometry's records (a record of side faces counts three).
std::size_t CountGeometryPolygons(
    const geometry::GeometrySource& source, const std::function<bool(int kind)>& rendered = {});

// What a build is reckoned to need per polygon, and the memory free for it:
// MemAvailable plus SwapFree of a /proc/meminfo text, nullopt when it names
// neither.
inline constexpr std::uint64_t kBuildBytesPerPolygon = 0x23000;
std::optional<std::uint64_t> FreeMemoryBytes(std::istream& meminfo);

class CQV2Doc3D
{
public:
    CQV2Doc3D() = default;
    CQV2Doc3D(const CQV2Doc3D&) = delete;
    CQV2Doc3D& operator=(const CQV2Doc3D&) = delete;

    // Builds the object sets unless built: for every kind whose
    // rendered(kind) holds a set, and kinds 4 and 7 as outline-only sets
    // when they are not rendered. True when it built now.
    // goAhead, when given, is asked with the number of polygons the build
    // would draw before anything is built; false builds nothing (the data
    // counts as loaded, with no polygons).
    bool Load3DGeometry(const geometry::GeometrySource& source, const BuildSettings& settings,
        const std::function<bool(int kind)>& rendered = {},
        const std::function<bool(std::size_t polygons)>& goAhead = {});
    void Free3DObjects();
    bool Loaded() const { return loaded_; }
    // Counts the times the objects were freed; a view drops its actors
    // when it changes (they point at the old objects).
    unsigned Generation() const { return generation_; }
    void Invalidate() { loaded_ = false; }
    // Some polygon exists.
    bool Present() const;

    CBDLObjectData* Find3DObjectSet(int kind);
    CVtkComponentData* Find3DComponent(int command, int reference);
    // Orders the picked components by the squared distance of their picked
    // point from the pick position (nearest first, ties in arrival order).
    struct Pick
    {
        CVtkComponentData* component;
        double distance2;
    };
    int CollectPickedObjects(std::vector<Pick> picks);
    void SetCurrentPickedObject(int index);
    // Finds the component of that command (any when below 0) and reference
    // and makes it the selected one (the previous one loses its highlight);
    // false when none was found.
    bool SelectGeometryObject(int reference, int command);

    std::vector<std::unique_ptr<CBDLObjectData>> objectSets;
    std::vector<CVtkComponentData*> pickList;
    CVtkComponentData* selected = nullptr;
    std::vector<InvalidGeometry> invalidGeometry;

    // The settings of the last build and the program-wide tables.
    BuildSettings settings;
    ViewDefaults defaults = ViewDefaults::BuiltIn();
    const geometry::GeometrySource* source = nullptr; // during a build
    ObjectHost* host = nullptr;
    bool propertyDialogsAllowed = true;

    // The camera kept in the project.
    bool noSavedCamera = true;
    SavedCamera camera;
    std::function<void()> markModified;

private:
    bool loaded_ = false;
    unsigned generation_ = 0;
};

}
