// The 2-D geometry model: the floor plan of the BDL model as a tree of read-
// only pictures (floor > space > wall > window, door), built in one pass from
// the geometry blocks the processor computed and thrown away whenever the BDL
// data are rebuilt (the blocks are valid only until then). Each object knows
// its component, name, outline in plan coordinates, colours, selection, the
// window region of its last draw (hit tests), a whole-number bounding box and
// its context menu.
#pragma once

#include "talvane/geometry/GeometrySource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace talvane::geometry {

struct QV2DPoint
{
    float x = 0;
    float y = 0;
};

struct Rgb
{
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb&) const = default;
};

// Menu flags as the menus take them.
inline constexpr unsigned kMenuEnabled = 0;
inline constexpr unsigned kMenuGrayed = 0x1;
inline constexpr unsigned kMenuSeparator = 0x800;

enum MenuAction : int {
    kActionSelect = 1,
    kActionHelp = 2,
    kActionSeparator = 3,
    kActionProperties = 4,
    kActionSeparator2 = 5,
    kActionDefaultDaylighting = 6,
};

struct CMenuItem
{
    int action = 0;
    std::string text;
    unsigned flags = 0;
    unsigned message = 0; // sent instead of the action when nonzero
};

// A window-space point of a hit region.
struct WndPoint
{
    int x = 0;
    int y = 0;
    bool operator==(const WndPoint&) const = default;
};

// The bounding box's construction values (nothing extended it yet).
inline constexpr int kNoMin = 999999;
inline constexpr int kNoMax = -999999;

class C2DGeoData
{
public:
    virtual ~C2DGeoData();
    C2DGeoData(const C2DGeoData&) = delete;
    C2DGeoData& operator=(const C2DGeoData&) = delete;

    // Fills the outline and the bounding box from a geometry block.
    void LoadPoints(const int* block);
    // Widens the bounding box (whole numbers, truncated toward zero).
    void ExtendBounds(float x, float y);
    // Reads the property dialog and help ID of the command type and enables
    // or grays "Properties..." and "Help" (texts compared without case).
    void UpdateMenuItemStates(const GeometrySource& source);
    // Clears the selected flag of the object and of its parent.
    void Deselect();

    bool selected = false;
    C2DGeoData* parent = nullptr; // the space of a wall, window or door
    Rgb selectedColor;
    Rgb normalColor;
    int command = -1;
    int reference = -1;
    std::string name;
    bool twoPointOutline = false;
    std::vector<QV2DPoint> points;
    // The window region of the last draw with region building on (a polygon
    // filled by the winding rule); empty until then.
    std::vector<WndPoint> hitRegion;
    bool hasHitRegion = false;
    int maxY = kNoMax;
    int maxX = kNoMax;
    int minY = kNoMin;
    int minX = kNoMin;
    std::vector<CMenuItem> menuItems;
    int propertyDialogID = 0;
    int propertyDialogTab = -1;
    unsigned helpID = 0;

protected:
    C2DGeoData();
};

class C2DDoorGeoData;
class C2DWindowGeoData;
class C2DSpaceGeoData;

class C2DWindowGeoData : public C2DGeoData
{
public:
    C2DWindowGeoData(const GeometrySource& source, const int* block, int reference, C2DSpaceGeoData* space);
};

class C2DDoorGeoData : public C2DGeoData
{
public:
    C2DDoorGeoData(const GeometrySource& source, const int* block, int reference, C2DSpaceGeoData* space);
};

class C2DWallGeoData : public C2DGeoData
{
public:
    C2DWallGeoData(const GeometrySource& source, const int* block, int reference, int command, C2DSpaceGeoData* space);

    int wallKind = 2; // 0 exterior, 1 interior, 2 other
    std::vector<std::unique_ptr<C2DWindowGeoData>> windows;
    std::vector<std::unique_ptr<C2DDoorGeoData>> doors;
};

// Space kind bits (the plan view's filter takes the same bits).
inline constexpr int kKindConditioned = 1;
inline constexpr int kKindUnconditioned = 2;
inline constexpr int kKindPlenum = 4;

// A daylit-area list: parallel x, y and codes (a code >= 0 starts a polygon
// and gives its kind, a negative code continues it).
struct DaylitAreas
{
    std::vector<float> x;
    std::vector<float> y;
    std::vector<int> codes;
};

class C2DSpaceGeoData : public C2DGeoData
{
public:
    C2DSpaceGeoData(const GeometrySource& source, const int* block, int reference);

    int referencePointCount = 0;
    const float* referencePoint1 = nullptr; // in the processor's value area
    float viewAzimuth = 0;
    const float* referencePoint2 = nullptr;
    Rgb refPointSelectedColor;
    Rgb refPointNormalColor;
    int kindBit = -1;
    std::vector<std::unique_ptr<C2DWallGeoData>> walls;
    std::unique_ptr<DaylitAreas> daylit; // null until daylighting is defaulted
};

class C2DFloorGeoData : public C2DGeoData
{
public:
    C2DFloorGeoData(const GeometrySource& source, const int* block, int reference);
    // Widens the floor's box by everything below it; an empty result becomes
    // the box 100..200 in x and y.
    void ComputeExtents();

    std::vector<std::unique_ptr<C2DSpaceGeoData>> spaces;
};

// The space's daylighting reference points: the count shown (0..2), the two
// blocks and the view azimuth of the first.
int GetSpaceReferencePoints(
    const GeometrySource& source, int reference, const float** point1, float* angle1, const float** point2);

// One floor object per FLOOR with geometry (the document's rebuild); a
// FLOOR without an outline of its own is kept, without one, while any of
// its spaces has geometry.
std::vector<std::unique_ptr<C2DFloorGeoData>> Build2DGeometry(const GeometrySource& source);

// The block's vertex count, 0 for a null block or one without vertices.
int BlockCount(const int* block);
// The first block of a component in a geometry kind, null for none.
const int* FindBlock(const GeometrySource& source, int kind, int reference);

}
