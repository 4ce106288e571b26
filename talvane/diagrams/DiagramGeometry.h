// The arithmetic of the air-side diagrams, free of any window: how the items
// of a diagram definition are scaled and placed, where the zone-bar buttons
// and the floating bars go, how the zone location pane lays the floors side
// by side, which icon case an equipment button shows, whether its equipment
// counts as installed, what installing it writes and where its labels stand.
#pragma once

#include "formbook/AirSystemDiagrams.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace talvane::diagrams {

// The screen text scale: a definition unit is w / 7 pixels across and h / 16
// down (integer arithmetic, multiply first).
struct TextScale
{
    int charWidth = 7;
    int charHeight = 16;
};

struct FactorPair
{
    double x = 1.0;
    double y = 1.0;
};

// What every drawn item is scaled by: the text scale and two factor pairs.
// An item's three flags switch them on in this order (text scale, second
// pair, first pair), each result truncated before the next.
struct ScaleInputs
{
    TextScale text;
    FactorPair first;
    FactorPair second;
};

struct ScaleFlags
{
    bool text = false;
    bool second = false;
    bool first = false;
};

int ScaleHorizontal(int value, const ScaleInputs& s, ScaleFlags f);
int ScaleVertical(int value, const ScaleInputs& s, ScaleFlags f);

// Colour roles of a rectangle's fill or border.
enum class PaintRole { None, Rgb, ButtonFace, Black };

struct RectGeometry
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int cornerWidth = 0;
    int cornerHeight = 0;
    int border = 0;
    bool rounded = false;
    PaintRole fill = PaintRole::None;
    PaintRole frame = PaintRole::None;
};

// A rectangle item placed in a reference rectangle of the size given; a
// negative right or bottom counts from that edge (size + value + 1).
RectGeometry PlaceRect(
    const CSKRect& item, const ScaleInputs& s, int referenceWidth, int referenceHeight, int yOffset, bool printing);

struct LineGeometry
{
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    int width = 0; // the scaled pen width (for a pen width above 0)
};

// A line item placed as PlaceRect places a rectangle: end points scaled, a
// negative coordinate counted from the reference's far edge; the pen width
// scales by the vertical factors for a horizontal line, else the horizontal.
LineGeometry PlaceLine(const CSKLine& item, const ScaleInputs& s, int referenceWidth, int referenceHeight, int yOffset);

// The line and head of an arrow from (x1, y1) to (x2, y2): the shaft ends
// short of the tip, the head is the triangle p0, tip, p2. Kind 1 is a thin
// head, 2 a thick one; any other kind draws the whole line without a head.
struct ArrowGeometry
{
    bool hasHead = false;
    int shaftX = 0;
    int shaftY = 0;
    int p0x = 0, p0y = 0;
    int tipX = 0, tipY = 0;
    int p2x = 0, p2y = 0;
};
ArrowGeometry ComputeArrow(int arrowKind, int x1, int y1, int x2, int y2, double lengthScale, double widthScale);

// Whether a label at the unscaled point lies within one of the rectangles of
// its group (a negative right or bottom reaching to the far edge).
bool LabelIsBoxed(int x, int y, const CSKRectArray& rects);

// A value text of fixed width: the box it is clipped to and where it starts.
struct ValueTextBox
{
    int boxLeft = 0;
    int boxRight = 0;
    int textX = 0;
};
// alignment: 0 left, 2 right, 6 centre; x and width in pixels.
ValueTextBox PlaceValueText(int x, int boxWidth, int textWidth, int alignment);

// ---- The zone-bar buttons and the bars -----------------------------------

struct PixelRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The first of the three bar buttons for a SYSTEM TYPE value (the others
// follow 28 pixels lower each); nullopt for a type of 0 or less. A type
// above the table's 29 takes the row most types use.
std::optional<PixelRect> FirstBarButton(int systemType, int ddsType);
inline constexpr int kBarButtonStep = 28;
// True when the type has a row of its own in the button table.
bool HasOwnButtonRow(int systemType);

enum class ZoneBar { Listing, Features, Location };

struct BarPlacement
{
    ZoneBar bar;
    int width;
    int height;
    int x; // from the view's top-left
    int y;
};
// The bars floated on the first paint, by the window-fit ratios.
std::vector<BarPlacement> FirstPaintPlacements(double ratioX, double ratioY);
// Where a bar goes when its button shows it for the first time (the listing
// bar is always placed on the first paint).
BarPlacement FirstShownPlacement(ZoneBar bar);

// The design size of the air-side diagram in definition units.
inline constexpr int kDesignWidth = 570;
inline constexpr int kDesignHeight = 404;

// ---- Dependency lists -----------------------------------------------------

// The (command, keyword) pairs a shown diagram reads, as two parallel lists.
struct DependencyLists
{
    std::vector<long> commands;
    std::vector<long> keywords;

    // The pair's position counted from 1 when listed; otherwise it is
    // appended and 0 returned.
    int AddReferencedComponent(int command, int keyword);
    bool Empty() const { return commands.empty() && keywords.empty(); }
    void Clear()
    {
        commands.clear();
        keywords.clear();
    }
};

// ---- Equipment buttons ----------------------------------------------------

// The case an icon-case list shows for a value: the first equal to it, else
// the last; -1 for a list without cases.
int ChooseIconCase(const CIconCaseArray& list, float value);

// What the install conditions read of the model.
struct InstallValueReader
{
    // The value (symbols as their index), -99999 when it cannot be read.
    std::function<float(const InstallCondition&)> value;
    // The data status of the value.
    std::function<int(const InstallCondition&)> dataStatus;
};

bool InstallConditionHolds(const InstallCondition& c, const InstallValueReader& reader);
// The combined result of the set (1 or 0).
int EvaluateInstallConditions(const CBtnInstallInfo& info, const InstallValueReader& reader);

// The conditions installing (or uninstalling) writes: only those with "=",
// and only when the change goes towards the state in which they hold.
std::vector<InstallCondition> InstallWrites(const CBtnInstallInfo& info, bool installing, int installedWhen);

// Label placement codes of an equipment button.
enum LabelPlacement {
    kTopLeft = 0,
    kTopCenter,
    kTopRight,
    kRightTop,
    kRightCenter,
    kRightBottom,
    kBottomRight,
    kBottomCenter,
    kBottomLeft,
    kLeftBottom,
    kLeftCenter,
    kLeftTop,
    kMiddleCenter
};

struct LabelLine
{
    int label = 0; // 0 to 2: which of the three labels
    int x = 0;
    int y = 0; // top of the line
    int alignment = 0; // 0 left, 2 right, 6 centre
};
// Where the labels of a button with the rectangle (parent coordinates) go:
// lines 1 to n are labels 1 to n (n the number of non-empty labels), each
// drawn only when it is not empty and stands at no negative coordinate.
// A MIDDLECENTER block is centred on the button.
std::vector<LabelLine> PlaceLabels(
    const std::string (&labels)[3], int placement, const PixelRect& button, int lineHeight, int offsetX, int offsetY);

// ---- The zone location pane ---------------------------------------------

struct FloorExtent
{
    long minX = 0;
    long width = 0;
    long minY = 0;
    long height = 0;
};

struct FloorArrangement
{
    std::vector<long> screenX;
    std::vector<long> screenY;
    float scale = 1.0f;
    int totalWidth = 0;
    bool scrolls = false;
    int scrollWidth = 0; // total size of the scrolled area
    int scrollHeight = 0;
    int pageWidth = 0; // only when it scrolls
};
// The floors left to right, each centred vertically on the tallest, in a
// window of cw x ch with the scroll-bar gap g.
FloorArrangement ArrangeFloors(const std::vector<FloorExtent>& floors, int cw, int ch, int gap);

} // namespace talvane::diagrams
