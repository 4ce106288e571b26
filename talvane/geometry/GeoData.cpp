/*
 * Builds the plan tree of floors, spaces, walls, windows and doors from geometry blocks, each an
 * int vertex count followed by x, y, z float triples. Build2DGeometry starts a floor object, whose
 * constructor creates its spaces, they their walls, and those their windows and doors, so one
 * recursive pass yields the tree. Each constructor sets command and reference first, because the
 * name, menu and child lookups use them, then loads its own outline before its children. Owners
 * hold children by unique_ptr, while parent and reference point pointers are only borrowed. The
 * floor's box is settled last, once everything below it exists.
 */
#include "talvane/geometry/GeoData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace talvane::geometry {

namespace {

bool sameText(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    // The casts matter: tolower is undefined for a negative char, which a byte above 127 can be.
    // Case folding follows the current C locale.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A coordinate as a whole number of the box: truncated toward zero, held
// within the int range.
int wholeNumber(float v)
{
    // The limit lies below INT_MAX (2147483647), as converting a float outside the int range is
    // undefined. A NaN would pass through the clamp, so it has to be filtered beforehand, as
    // ExtendBounds does.
    constexpr float kLimit = 2.0e9f;
    return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

float blockFloat(const int* block, int word)
{
    float f;
    // Copying the bytes reads the float stored in an int word without breaking the aliasing rules.
    // The word index counts from the block's start, where word 0 is the count.
    std::memcpy(&f, block + word, sizeof f);
    return f;
}

Rgb backgroundGrey(const GeometrySource& source)
{
    return source.Background() == 1 ? Rgb{128, 128, 128} : Rgb{192, 192, 192};
}

// The first index of the kind's list naming the component gives its block.
const int* childBlock(const GeometrySource& source, int kind, int reference)
{
    return FindBlock(source, kind, reference);
}

} // namespace

// A negative count is treated as 0, so a loop over the vertices never runs for a null or empty
// block.
int BlockCount(const int* block) { return block && block[0] > 0 ? block[0] : 0; }

const int* FindBlock(const GeometrySource& source, int kind, int reference)
{
    const auto slot = source.FirstSlot(kind, reference);
    return slot ? source.Block(kind, reference, *slot) : nullptr;
}

// The order of this list matters: C2DSpaceGeoData inserts its own entries at fixed positions. The
// texts matter too, since UpdateMenuItemStates finds its two items by them.
C2DGeoData::C2DGeoData()
    : menuItems{
          {kActionProperties, "Properties...", kMenuGrayed, 0},
          {kActionSeparator, "", kMenuSeparator, 0},
          {kActionSelect, "Select", kMenuEnabled, 0},
          {kActionHelp, "Help", kMenuGrayed, 0},
      }
{
}

C2DGeoData::~C2DGeoData() = default;

void C2DGeoData::ExtendBounds(float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return; // a broken vertex widens nothing
    // The four tests are independent because the first vertex has to set both ends: x = 10.7 in a
    // new box makes minX and maxX both 10.
    if (minX > x)
        minX = wholeNumber(x);
    if (maxX < x)
        maxX = wholeNumber(x);
    if (minY > y)
        minY = wholeNumber(y);
    if (maxY < y)
        maxY = wholeNumber(y);
}

// twoPointOutline must be set before this call, as it decides between the whole outline and the
// bottom edge. The first form appends to points; the second always leaves exactly two entries, an
// unfilled one staying at 0, 0.
void C2DGeoData::LoadPoints(const int* block)
{
    const int n = BlockCount(block);
    if (!twoPointOutline) {
        points.reserve(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            const float x = blockFloat(block, 1 + 3 * k), y = blockFloat(block, 2 + 3 * k);
            points.push_back({x, y});
            ExtendBounds(x, y);
        }
        return;
    }
    // The bottom edge: the first lowest vertex, then the next one not
    // higher than the second running minimum.
    points.assign(2, QV2DPoint{});
    // Both tests below are strict, so of equal heights the earlier vertex keeps its slot. With z =
    // 0, 0, 3, 3 vertex 0 takes the first slot, vertex 1 fails z < a but takes the second, and the
    // last two change nothing.
    float a = 999999.0f, b = 999999.0f;
    for (int k = 0; k < n; ++k) {
        const float x = blockFloat(block, 1 + 3 * k), y = blockFloat(block, 2 + 3 * k);
        const float z = blockFloat(block, 3 + 3 * k);
        if (z < a) {
            points[0] = {x, y};
            a = z;
            ExtendBounds(x, y);
        } else if (z < b) {
            points[1] = {x, y};
            b = z;
            ExtendBounds(x, y);
        }
    }
}

void C2DGeoData::UpdateMenuItemStates(const GeometrySource& source)
{
    for (CMenuItem& item : menuItems) {
        if (sameText(item.text, "Properties...")) {
            propertyDialogID = source.PropertiesDialog(command, propertyDialogTab);
            item.flags = propertyDialogID > 0 && source.PropertyDialogsAllowed() ? kMenuEnabled : kMenuGrayed;
        } else if (sameText(item.text, "Help")) {
            helpID = source.HelpID(command);
            item.flags = helpID != 0 ? kMenuEnabled : kMenuGrayed;
        }
    }
}

// This climbs one level only. A space has no parent set, so the floor's own flag stays as it is.
void C2DGeoData::Deselect()
{
    selected = false;
    if (parent)
        parent->selected = false;
}

// The parent is the space, although the wall owns the object, so Deselect on a window clears the
// space's flag and not the wall's.
C2DWindowGeoData::C2DWindowGeoData(const GeometrySource& source, const int* block, int ref, C2DSpaceGeoData* space)
{
    command = kCmdWindow;
    reference = ref;
    parent = space;
    twoPointOutline = true;
    name = source.Name(command, ref);
    selectedColor = {12, 12, 200};
    normalColor = {12, 128, 128};
    UpdateMenuItemStates(source);
    LoadPoints(block);
}

C2DDoorGeoData::C2DDoorGeoData(const GeometrySource& source, const int* block, int ref, C2DSpaceGeoData* space)
{
    command = kCmdDoor;
    reference = ref;
    parent = space;
    twoPointOutline = true;
    name = source.Name(command, ref);
    selectedColor = {200, 12, 12};
    normalColor = {128, 12, 128};
    UpdateMenuItemStates(source);
    LoadPoints(block);
}

C2DWallGeoData::C2DWallGeoData(
    const GeometrySource& source, const int* block, int ref, int wallCommand, C2DSpaceGeoData* space)
{
    command = wallCommand;
    reference = ref;
    parent = space;
    twoPointOutline = true;
    name = source.Name(command, ref);
    selectedColor = {210, 210, 210};
    normalColor = {128, 128, 128};
    UpdateMenuItemStates(source);
    wallKind = command == kCmdInteriorWall ? 1 : command == kCmdExteriorWall ? 0 : 2;
    LoadPoints(block);
    // Openings without vertices are left out, as are children of other commands. The space, not
    // this wall, is handed on as their parent.
    for (const int child : source.Children(command, ref)) {
        const int childCommand = source.CommandOf(child);
        if (childCommand == kCmdWindow) {
            const int* b = childBlock(source, kGeoWindow, child);
            if (BlockCount(b) > 0)
                windows.push_back(std::make_unique<C2DWindowGeoData>(source, b, child, space));
        } else if (childCommand == kCmdDoor) {
            const int* b = childBlock(source, kGeoDoor, child);
            if (BlockCount(b) > 0)
                doors.push_back(std::make_unique<C2DDoorGeoData>(source, b, child, space));
        }
    }
}

C2DSpaceGeoData::C2DSpaceGeoData(const GeometrySource& source, const int* block, int ref)
{
    command = kCmdSpace;
    reference = ref;
    name = source.Name(command, ref);
    // Values 1, 2 and 3 become bits 1, 2 and 4, matching the kKind constants; 30 gives 1 << 29,
    // still inside int. Any other value leaves kindBit at -1, which has every bit set and so
    // passes any nonzero space filter.
    if (const auto v = source.Conditioning(ref); v && *v >= 1 && *v <= 30)
        kindBit = 1 << (*v - 1);
    UpdateMenuItemStates(source);
    // The two inserts rely on the base order and on each other: the menu becomes Properties,
    // separator, Default Daylighting, separator, Select, Help.
    menuItems.insert(menuItems.begin() + 2, CMenuItem{kActionDefaultDaylighting, "Default Daylighting...", 0, 0});
    menuItems.insert(menuItems.begin() + 3, CMenuItem{kActionSeparator2, "", kMenuSeparator, 0});
    normalColor = backgroundGrey(source);
    refPointSelectedColor = {255, 0, 0};
    refPointNormalColor = source.Background() == 1 ? Rgb{255, 0, 0} : Rgb{255, 255, 0};
    LoadPoints(block);
    referencePointCount = GetSpaceReferencePoints(source, ref, &referencePoint1, &viewAzimuth, &referencePoint2);
    for (const int child : source.Children(command, ref)) {
        const int childCommand = source.CommandOf(child);
        if (childCommand != kCmdExteriorWall && childCommand != kCmdInteriorWall)
            continue;
        // The block kind must match the child's command. Passing this as the parent is sound
        // because the space cannot be copied and lives behind a unique_ptr, so its address stays
        // fixed.
        const int* b =
            childBlock(source, childCommand == kCmdExteriorWall ? kGeoExteriorWall : kGeoInteriorWall, child);
        if (BlockCount(b) > 0)
            walls.push_back(std::make_unique<C2DWallGeoData>(source, b, child, childCommand, this));
    }
}

C2DFloorGeoData::C2DFloorGeoData(const GeometrySource& source, const int* block, int ref)
{
    command = kCmdFloor;
    reference = ref;
    name = source.Name(command, ref);
    UpdateMenuItemStates(source);
    normalColor = backgroundGrey(source);
    // The block may be null here; the outline then stays empty and the box comes from the spaces
    // alone.
    LoadPoints(block);
    for (const int child : source.Children(command, ref)) {
        if (source.CommandOf(child) != kCmdSpace)
            continue;
        const int* b = childBlock(source, kGeoSpace, child);
        if (BlockCount(b) > 0)
            spaces.push_back(std::make_unique<C2DSpaceGeoData>(source, b, child));
    }
    ComputeExtents();
}

void C2DFloorGeoData::ComputeExtents()
{
    // A corner still at its construction values must not be passed on: minX = 999999 given as an x
    // would push the floor's maxX to 999999.
    auto extendBy = [this](const C2DGeoData& o) {
        if (o.maxX != kNoMax && o.maxY != kNoMax)
            ExtendBounds(static_cast<float>(o.maxX), static_cast<float>(o.maxY));
        if (o.minX != kNoMin && o.minY != kNoMin)
            ExtendBounds(static_cast<float>(o.minX), static_cast<float>(o.minY));
    };
    for (const auto& space : spaces) {
        extendBy(*space);
        for (const auto& wall : space->walls) {
            extendBy(*wall);
            for (const auto& w : wall->windows)
                extendBy(*w);
            for (const auto& d : wall->doors)
                extendBy(*d);
        }
    }
    // One untouched side is enough to replace the whole box, so later scaling has a nonzero width
    // and height.
    if (minX == kNoMin || maxX == kNoMax || minY == kNoMin || maxY == kNoMax) {
        minX = 100;
        maxX = 200;
        minY = 100;
        maxY = 200;
    }
}

int GetSpaceReferencePoints(
    const GeometrySource& source, int reference, const float** point1, float* angle1, const float** point2)
{
    const float* first = nullptr;
    const float* second = nullptr;
    // The pointers and the azimuth are handed out even when the count returned is 0, so callers
    // have to go by the count. A known daylighting value of 0 hides both points, while an unknown
    // one leaves the block count as it is. Two blocks with daylighting on but no second point
    // given yield 1, and only the first is shown.
    const int n = source.ReferencePointBlocks(reference, first, second);
    *point1 = first;
    *point2 = second;
    *angle1 = first ? first[3] : 0.0f;
    if (n <= 0)
        return n;
    const auto daylighting = source.Daylighting(reference);
    if (!daylighting)
        return n;
    if (*daylighting == 0)
        return 0;
    if (n != 2)
        return n;
    return source.SecondReferencePointGiven(reference) ? 2 : 1;
}

std::vector<std::unique_ptr<C2DFloorGeoData>> Build2DGeometry(const GeometrySource& source)
{
    std::vector<std::unique_ptr<C2DFloorGeoData>> floors;
    for (const auto& [ref, slot] : source.RefsAndOffsets(kGeoFloor)) {
        const int* block = source.Block(kGeoFloor, ref, slot);
        if (BlockCount(block) > 0) {
            floors.push_back(std::make_unique<C2DFloorGeoData>(source, block, ref));
            continue;
        }
        // A floor without an outline of its own (no POLYGON) still holds
        // the spaces the processor placed: it is kept, without an outline,
        // when any of them has geometry, so that they appear on the plan.
        auto floor = std::make_unique<C2DFloorGeoData>(source, nullptr, ref);
        // The constructor has already added the spaces and computed the box, so this test sees the
        // finished floor.
        if (!floor->spaces.empty())
            floors.push_back(std::move(floor));
    }
    return floors;
}

}
