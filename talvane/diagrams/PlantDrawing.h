// What the water-side plant diagram draws, free of any window: the arrow
// heads at a zoom, the two-line name labels, the loop colours, the icon
// numbers, and the whole diagram as a list of arrows, icons, labels and click
// regions in logical units.
#pragma once

#include "talvane/diagrams/PlantDiagram.h"

#include <functional>
#include <string>
#include <vector>

namespace talvane::diagrams {

// Arrow head: half-width w, length h, notch t.
struct ArrowHead
{
    int w = 4;
    int h = 8;
    int t = 2;
};
ArrowHead ArrowHeadAt(double zoom, bool printing);

struct Point
{
    int x = 0;
    int y = 0;
};

// The line end and the four points of the head of an arrow from (a, b) to
// (c, d); an arrow of no length draws nothing (false).
bool ArrowShape(int a, int b, int c, int d, const ArrowHead& head, Point& lineEnd, Point polygon[4]);

// A name broken to fit a width: after the last whole word, else after a
// hyphen, else with an added '-'; a second line still too wide ends in "...".
struct LabelLines
{
    std::string first;
    std::string second;
};
using TextWidth = std::function<int(const std::string&)>;
LabelLines SplitLabel(const std::string& text, int wrapWidth, const TextWidth& width);

// RGB of a loop type; -1 for the types that keep the previous loop's colour.
int LoopColour(int loopType);

// The picture of a component: the large icon (diagram) or the small bitmap
// (menus). loopType and typeValue are what the plant model answers for the
// loop reference (or equipment reference, command 64) and the equipment.
int PlantIconID(int command, int loopType, int typeValue, bool large);
// The menu bitmaps in their order; a number not in it gives 0.
const std::vector<int>& PlantBitmapIDs();
int PlantBitmapIndex(int id);

// The submenus that hold entry i (from 0) of n offered components, outermost
// first: none under 20 entries, else groups of 20 and, from 400 entries on,
// groups of 400 around them; numbers count from 1 ("Items %d to %d").
struct MenuGroup
{
    int first;
    int last;
};
std::vector<MenuGroup> MenuGroupsOf(int i, int n);

// A click region: 0 a supplier, 1 a demander column, 2 a loop name.
struct HotSpot
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int type = 0;
    const CSupplier* supplier = nullptr;
    const DemanderColumn* column = nullptr;
    const CWaterLoop* loop = nullptr;

    bool Contains(int x, int y) const { return left < x && x < right && top < y && y < bottom; }
    // The component: command and reference; false for an unknown type.
    bool Target(int& command, int& reference) const;
    bool Matches(int command, int reference) const;
};

struct PlantArrow
{
    int a, b, c, d;
    int colour;
};
struct PlantIcon
{
    int id;
    int x, y; // top left of the 32 x 32 picture
    int command;
};
struct PlantLabel
{
    std::string text;
    int x, y; // centre of the top
    int wrapWidth; // 0: one line
};
struct PlantPump
{
    int x, y; // top left of the marker's 16 x 16 square
    int colour;
};

// The diagram in logical units, in drawing order.
struct PlantScene
{
    std::vector<PlantArrow> arrows;
    std::vector<PlantIcon> icons;
    std::vector<PlantLabel> labels;
    std::vector<PlantPump> pumps;
    std::vector<HotSpot> hotSpots; // in list order (HitTest order)
    std::vector<int> loopColours; // per loop, in list order

    // The first hot spot that holds the point, null for none.
    const HotSpot* HitTest(int x, int y) const;
};

// What the drawing reads of the model.
struct PlantNames
{
    // The display name of a component (its name, else its command's name).
    std::function<std::string(int command, int reference)> name;
    // The loop type of a loop reference and the TYPE value of equipment.
    std::function<int(int command, int reference)> equipmentType;
    TextWidth width; // not needed to compose; kept for the painter
};

inline constexpr int kCmdPump = 63;
inline constexpr int kCmdLoop = 64;

PlantScene ComposePlant(const CPlant& plant, const PlantExtent& extent, const PlantNames& names);

} // namespace talvane::diagrams
