/*
 * Turns diagram definitions into pixel numbers without painting: scaled positions, rectangles,
 * lines, arrow heads, text boxes, label lines and floor layouts. Scaling runs in a fixed order,
 * the character cell first, then the second factor pair, then the first, with truncation after
 * each step. Negative far edges and line ends are instead measured back from the reference size.
 * Other functions decide on data: which icon case fits, whether install conditions hold and which
 * of them to write. The free functions keep no state between calls, while AddReferencedComponent
 * grows the lists of its own object.
 */
#include "talvane/diagrams/DiagramGeometry.h"

#include <algorithm>
#include <cmath>

namespace talvane::diagrams {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

int Truncate(double v) { return static_cast<int>(v); }

ScaleFlags FlagsOf(int text, int second, int first) { return {text != 0, second != 0, first != 0}; }

bool AllAtLeastZero(int r, int g, int b) { return r >= 0 && g >= 0 && b >= 0; }

// Equality is built from two ordering tests, so a NaN operand makes operators 0 and 3 hold and the
// others fail. An unlisted operator never holds.
bool Compare(int op, float a, float b)
{
    switch (op) {
    case 0:
        return !(a < b) && !(a > b);
    case 1:
        return a < b;
    case 2:
        return a > b;
    case 3:
        return !(a > b);
    case 4:
        return a >= b;
    case 5:
        return a < b || a > b;
    default:
        return false;
    }
}

bool IsMarker(float v)
{
    return v == kRequiredMarker || v == kUnusedMarker || v == kNoDefaultMarker || v == kUnfilledMarker;
}

} // namespace

// Each step truncates towards zero before the next, so the order of the steps affects the result:
// 10 with a character width of 8 gives 80 / 7 = 11, and a second factor of 1.5 then gives 16.
int ScaleHorizontal(int value, const ScaleInputs& s, ScaleFlags f)
{
    if (f.text)
        value = value * s.text.charWidth / 7;
    if (f.second)
        value = Truncate(value * s.second.x);
    if (f.first)
        value = Truncate(value * s.first.x);
    return value;
}

int ScaleVertical(int value, const ScaleInputs& s, ScaleFlags f)
{
    if (f.text)
        value = value * s.text.charHeight / 16;
    if (f.second)
        value = Truncate(value * s.second.y);
    if (f.first)
        value = Truncate(value * s.first.y);
    return value;
}

RectGeometry PlaceRect(
    const CSKRect& item, const ScaleInputs& s, int referenceWidth, int referenceHeight, int yOffset, bool printing)
{
    const ScaleFlags f = FlagsOf(item.scaleFlag, item.zoomFlag1, item.zoomFlag2);
    RectGeometry g;
    g.left = ScaleHorizontal(item.leftEdge, s, f);
    g.right = ScaleHorizontal(item.rightEdge, s, f);
    g.cornerWidth = ScaleHorizontal(item.cornerWidth, s, f);
    g.border = ScaleHorizontal(item.borderWidth, s, f);
    g.top = ScaleVertical(item.topEdge, s, f);
    g.bottom = ScaleVertical(item.bottomEdge, s, f);
    g.cornerHeight = ScaleVertical(item.cornerHeight, s, f);

    // A negative edge counts back from the far side, unscaled and without yOffset: -1 gives
    // referenceHeight itself and -11 ten pixels less. It replaces the value scaled above, so it
    // must come after the scaling.
    g.bottom = item.bottomEdge < 0 ? referenceHeight + item.bottomEdge + 1 : g.bottom + yOffset;
    if (item.rightEdge < 0)
        g.right = referenceWidth + item.rightEdge + 1;
    g.top += yOffset;
    g.rounded = item.cornerWidth >= 1 || item.cornerHeight >= 1;

    if (AllAtLeastZero(item.fillRed, item.fillGreen, item.fillBlue))
        g.fill = PaintRole::Rgb;
    else if (item.fillRed == -2 && item.fillGreen == -2 && item.fillBlue == -2)
        g.fill = PaintRole::ButtonFace;

    // The order of the tests matters: printing overrides the colours, a full colour comes next,
    // then a part below -2 drops the frame, and what remains, such as (-1, -1, -1), takes the
    // button colour.
    if (g.border > 0) {
        if (printing)
            g.frame = PaintRole::Black;
        else if (AllAtLeastZero(item.borderRed, item.borderGreen, item.borderBlue))
            g.frame = PaintRole::Rgb;
        else if (item.borderRed < -2 || item.borderGreen < -2 || item.borderBlue < -2)
            g.frame = PaintRole::None;
        else
            g.frame = PaintRole::ButtonFace;
    }
    return g;
}

LineGeometry PlaceLine(const CSKLine& item, const ScaleInputs& s, int referenceWidth, int referenceHeight, int yOffset)
{
    LineGeometry g{item.startX, item.startY, item.endX, item.endY, item.penWidth};
    if (item.scaleFlag) {
        g.x1 = g.x1 * s.text.charWidth / 7;
        g.x2 = g.x2 * s.text.charWidth / 7;
        g.y1 = g.y1 * s.text.charHeight / 16;
        g.y2 = g.y2 * s.text.charHeight / 16;
        // The thickness of a level line runs vertically, so it scales with the character height:
        // width 2 with height 24 gives 3. The y values are compared after scaling, so ends that
        // fall on the same pixel count as level.
        g.width = g.y1 == g.y2 ? g.width * s.text.charHeight / 16 : g.width * s.text.charWidth / 7;
    }
    auto byPair = [&g](const FactorPair& p) {
        g.x1 = Truncate(g.x1 * p.x);
        g.x2 = Truncate(g.x2 * p.x);
        g.y1 = Truncate(g.y1 * p.y);
        g.y2 = Truncate(g.y2 * p.y);
        g.width = Truncate(g.width * (g.y1 == g.y2 ? p.y : p.x));
    };
    if (item.zoomFlag1)
        byPair(s.second);
    if (item.zoomFlag2)
        byPair(s.first);
    // Far-edge ends overwrite the scaled ones with an unscaled offset. The later yOffset is added
    // to both y values, including these, unlike the bottom edge in PlaceRect.
    if (item.startX < 0)
        g.x1 = referenceWidth + item.startX + 1;
    if (item.endX < 0)
        g.x2 = referenceWidth + item.endX + 1;
    if (item.startY < 0)
        g.y1 = referenceHeight + item.startY + 1;
    if (item.endY < 0)
        g.y2 = referenceHeight + item.endY + 1;
    g.y1 += yOffset;
    g.y2 += yOffset;
    return g;
}

ArrowGeometry ComputeArrow(int arrowKind, int x1, int y1, int x2, int y2, double lengthScale, double widthScale)
{
    ArrowGeometry a;
    int length = 0;
    int half = 0;
    if (arrowKind == 1) {
        length = Truncate(5 * lengthScale);
        half = Truncate(3.5 * widthScale);
    } else if (arrowKind == 2) {
        length = Truncate(8.5 * lengthScale);
        half = Truncate(5 * widthScale);
    } else {
        a.shaftX = x2;
        a.shaftY = y2;
        return a;
    }
    double angle = 0;
    // The angle has up as positive, hence y1 - y2 on a screen where y grows downwards. The
    // arctangent covers only the right half, so a line running left gets 180 more. A vertical line
    // would divide by zero and gets a fixed angle.
    if (x1 != x2) {
        angle = std::atan(static_cast<double>(y1 - y2) / (x2 - x1)) * kDegreesPerRadian;
        if (x2 < x1)
            angle += 180;
    } else if (y2 < y1) {
        angle = 90;
        y2 -= 2;
    } else {
        angle = 270;
        y2 += 2;
    }
    const double r = angle * kRadiansPerDegree;
    const double rPlus = (angle + 90) * kRadiansPerDegree;
    const double rMinus = (angle - 90) * kRadiansPerDegree;
    a.hasHead = true;
    // The base lies one head length back from the target. For kind 1 at scale 1 from (0, 0) to
    // (100, 0), length is 5 and half is 3, which gives the base (95, 0), the corners (95, -3) and
    // (95, 3) and the tip (100, 0).
    a.shaftX = x2 - Truncate(length * std::cos(r));
    a.shaftY = y2 + Truncate(length * std::sin(r));
    a.p0x = a.shaftX + Truncate(half * std::cos(rPlus));
    a.p0y = a.shaftY - Truncate(std::sin(rPlus) * half);
    a.tipX = a.shaftX + Truncate(length * std::cos(r));
    a.tipY = a.shaftY - Truncate(std::sin(r) * length);
    a.p2x = a.shaftX + Truncate(half * std::cos(rMinus));
    a.p2y = a.shaftY - Truncate(half * std::sin(rMinus));
    return a;
}

bool LabelIsBoxed(int x, int y, const CSKRectArray& rects)
{
    // Points on an edge count as inside. A negative right or bottom edge depends on the window
    // size, which is not passed in, so it sets no limit.
    return std::any_of(rects.begin(), rects.end(), [x, y](const CSKRect& r) {
        return r.leftEdge <= x && (x <= r.rightEdge || r.rightEdge < 0) && r.topEdge <= y &&
            (y <= r.bottomEdge || r.bottomEdge < 0);
    });
}

ValueTextBox PlaceValueText(int x, int boxWidth, int textWidth, int alignment)
{
    ValueTextBox b;
    // With x 100 and a box of 40, alignment 6 gives a box from 80 to 120 and puts text of 30 at
    // 85. Text wider than the box starts at the left edge, so clipping cuts its end and not its
    // beginning.
    if (alignment == 6) {
        b.boxLeft = x - boxWidth / 2;
        b.textX = textWidth > boxWidth ? b.boxLeft : x - textWidth / 2;
    } else if (alignment == 2) {
        b.boxLeft = x - boxWidth;
        b.textX = textWidth > boxWidth ? b.boxLeft : x - textWidth;
    } else {
        b.boxLeft = x;
        b.textX = x;
    }
    b.boxRight = b.boxLeft + boxWidth;
    return b;
}

// ---- Bars -----------------------------------------------------------------

bool HasOwnButtonRow(int systemType) { return systemType >= 1 && systemType <= 29; }

std::optional<PixelRect> FirstBarButton(int systemType, int ddsType)
{
    if (systemType <= 0)
        return std::nullopt;
    switch (systemType) {
    case 3:
    case 20:
        return PixelRect{382, 221, 176, 20};
    case 4:
        return PixelRect{382, ddsType == 2 ? 203 : 223, 176, 20};
    case 8:
        return PixelRect{254, 120, 256, 20};
    case 10:
    case 12:
    case 24:
        return PixelRect{0, 0, 0, 20};
    case 25:
        return PixelRect{382, 279, 176, 20};
    default:
        // Every other type of the table, and the types beyond it, which
        // draw the generic diagram, take its row.
        return PixelRect{382, 203, 176, 20};
    }
}

std::vector<BarPlacement> FirstPaintPlacements(double ratioX, double ratioY)
{
    std::vector<BarPlacement> out;
    if (ratioX > 1.38)
        out.push_back({ZoneBar::Listing, 189, 281, 597, 5});
    else
        out.push_back({ZoneBar::Listing, 178, 111, 382, 282});
    if (ratioX > 1.38 && ratioY > 1.41)
        out.push_back({ZoneBar::Features, 310, 236, 476, 311});
    if (ratioY > 1.41)
        out.push_back({ZoneBar::Location, 462, 167, 6, 380});
    return out;
}

BarPlacement FirstShownPlacement(ZoneBar bar)
{
    switch (bar) {
    case ZoneBar::Features:
        return {bar, 310, 230, 262, -39};
    case ZoneBar::Location:
        return {bar, 358, 191, 3, 213};
    default:
        return {bar, 178, 111, 382, 282};
    }
}

// ---- Dependencies -----------------------------------------------------------

int DependencyLists::AddReferencedComponent(int command, int keyword)
{
    // Scanning to the shorter length keeps the index inside both lists. A pair that is found gives
    // its position counted from 1, so 0 is free to mean that the pair was new and has been added.
    const std::size_t n = std::min(commands.size(), keywords.size());
    for (std::size_t i = 0; i < n; ++i)
        if (commands[i] == command && keywords[i] == keyword)
            return static_cast<int>(i) + 1;
    commands.push_back(command);
    keywords.push_back(keyword);
    return 0;
}

// ---- Equipment buttons ----------------------------------------------------

int ChooseIconCase(const CIconCaseArray& list, float value)
{
    if (list.empty())
        return -1;
    for (int i = 0; i < list.GetSize(); ++i)
        if (list.GetAt(i).value == value)
            return i;
    // With no exact match the last case serves as the default, so the order of the list matters.
    return list.GetSize() - 1;
}

bool InstallConditionHolds(const InstallCondition& c, const InstallValueReader& reader)
{
    // This source looks at the status and not the value, so only operator 0 can hold. Without a
    // status reader the status is 0, which fails.
    if (c.valueSource == kSourceDefault) {
        if (c.op != 0)
            return false;
        const int status = reader.dataStatus ? reader.dataStatus(c) : 0;
        return status == 1 || status == 2 || status == 7 || status == 8;
    }
    const float v = reader.value ? reader.value(c) : kRequiredMarker;
    switch (c.valueSource) {
    case kSourceRequired:
        return Compare(c.op, v, kRequiredMarker);
    case kSourceUnused:
        return Compare(c.op, v, kUnusedMarker);
    case kSourceNoDefault:
        return Compare(c.op, v, kNoDefaultMarker);
    case kSourceUnfilled:
        return Compare(c.op, v, kUnfilledMarker);
    default: {
        const float wanted = c.valueSource == kSourceSymbolIndex ? static_cast<float>(c.symbolIndex) : c.value;
        // A value equal to one of the markers fails here whatever the operator, even 5, so a
        // marker is not compared as a number.
        return !IsMarker(v) && Compare(c.op, v, wanted);
    }
    }
}

int EvaluateInstallConditions(const CBtnInstallInfo& info, const InstallValueReader& reader)
{
    // Clamping keeps a bad count from driving the loop past the maximum. With no conditions the
    // result is 1 when all must hold and 0 when one is enough.
    const int count = std::clamp(info.conditionCount, 0, kMaxInstallConditions);
    for (int i = 0; i < count; ++i) {
        const bool holds = InstallConditionHolds(info.conditions[static_cast<std::size_t>(i)], reader);
        if (info.allConditions && !holds)
            return 0;
        if (!info.allConditions && holds)
            return 1;
    }
    return info.allConditions ? 1 : 0;
}

std::vector<InstallCondition> InstallWrites(const CBtnInstallInfo& info, bool installing, int installedWhen)
{
    std::vector<InstallCondition> out;
    // Values are written only in the direction that makes the conditions hold: installing when 1
    // means installed, or removing when 0 does.
    const bool towardsHolding = (installing && installedWhen == 1) || (!installing && installedWhen == 0);
    if (!towardsHolding)
        return out;
    const int count = std::clamp(info.conditionCount, 0, kMaxInstallConditions);
    // Only operator 0 is written, since an equality names the value to set and the other
    // comparisons do not.
    for (int i = 0; i < count; ++i)
        if (info.conditions[static_cast<std::size_t>(i)].op == 0)
            out.push_back(info.conditions[static_cast<std::size_t>(i)]);
    return out;
}

std::vector<LabelLine> PlaceLabels(
    const std::string (&labels)[3], int placement, const PixelRect& button, int lineHeight, int offsetX, int offsetY)
{
    const int h = lineHeight;
    const int n = static_cast<int>(std::count_if(labels, labels + 3, [](const std::string& s) { return !s.empty(); }));
    const int left = button.x;
    const int top = button.y;
    const int right = button.x + button.width;
    const int bottom = button.y + button.height;
    const int height = button.height;
    std::vector<LabelLine> out;
    if (n == 0)
        return out;
    int x = 0;
    int alignment = 0;
    std::vector<int> lineY(3, 0);
    switch (placement) {
    case kTopLeft:
    case kTopCenter:
    case kTopRight:
        for (int line = 1; line <= 3; ++line)
            lineY[static_cast<std::size_t>(line - 1)] = top + offsetY - h - (n - line) * h;
        break;
    case kBottomRight:
    case kBottomCenter:
    case kBottomLeft:
        for (int line = 1; line <= 3; ++line)
            lineY[static_cast<std::size_t>(line - 1)] = bottom + offsetY + (line - 1) * h;
        break;
    case kMiddleCenter:
        for (int line = 1; line <= 3; ++line)
            lineY[static_cast<std::size_t>(line - 1)] = top + (height - n * h) / 2 + (line - 1) * h;
        break;
    default: {
        int shift = 0;
        // Centres the lines on the button's height: height 40, line height 10 and one line give 10
        // + 20 - 15 = 15, so the line spans 15 to 25 below the top.
        if (placement == kRightCenter || placement == kLeftCenter)
            shift = (3 - n) * h / 2 + height / 2 - 3 * h / 2;
        else if (placement == kRightBottom || placement == kLeftBottom)
            shift = height - h * (n - 1);
        for (int line = 1; line <= 3; ++line)
            lineY[static_cast<std::size_t>(line - 1)] = top + offsetY + (line - 1) * h + shift;
        break;
    }
    }
    switch (placement) {
    case kTopLeft:
    case kBottomLeft:
        x = left + offsetX;
        alignment = 0;
        break;
    case kTopCenter:
    case kBottomCenter:
    case kMiddleCenter:
        x = left + offsetX + button.width / 2;
        alignment = 6;
        break;
    case kTopRight:
    case kBottomRight:
        x = right + offsetX;
        alignment = 2;
        break;
    case kRightTop:
    case kRightCenter:
    case kRightBottom:
        x = right + offsetX + 3;
        alignment = 0;
        break;
    default:
        // The left side mirrors the right one: offsetX and the 3 pixels lead away from the button,
        // and the text ends at x. Left 100 with offsetX 5 gives 92.
        x = left - offsetX - 3;
        alignment = 2;
        break;
    }
    // Lines follow label order: line i is label i, drawn only when set.
    for (int line = 1; line <= n; ++line) {
        const std::string& text = labels[line - 1];
        const int y = lineY[static_cast<std::size_t>(line - 1)];
        if (text.empty() || x < 0 || y < 0)
            continue;
        out.push_back({line - 1, x, y, alignment});
    }
    return out;
}

// ---- Zone location -------------------------------------------------------

FloorArrangement ArrangeFloors(const std::vector<FloorExtent>& floors, int cw, int ch, int gap)
{
    FloorArrangement a;
    long tallest = 0;
    for (const FloorExtent& f : floors)
        tallest = std::max(tallest, f.height);
    // Fits the tallest floor into 90 percent of ch less the gap: ch 400, gap 20 and height 680
    // give 340 / 680 = 0.5. The margin below is in floor units, here 20 / 0.5 = 40. Without a
    // positive height the scale is 1, which avoids a division by zero.
    a.scale = tallest > 0 ? static_cast<float>((ch * 0.9 - gap) / tallest) : 1.0f;
    const float s = a.scale;
    const long margin = static_cast<long>(ch * 0.05 / s);
    for (std::size_t i = 0; i < floors.size(); ++i) {
        if (i == 0)
            a.screenX.push_back(static_cast<long>(margin * s));
        else
            a.screenX.push_back(static_cast<long>((floors[i - 1].width + 2 * margin) * s + a.screenX[i - 1]));
        a.screenY.push_back(static_cast<long>((margin + (tallest - floors[i].height) / 2) * s));
    }
    a.totalWidth = floors.empty() ? cw : static_cast<int>((floors.back().width + margin) * s + a.screenX.back());
    // If the floors fit beside the gap they only move down by half of it; otherwise the view
    // scrolls over the total width in pages of half cw.
    if (a.totalWidth <= cw - gap - 2) {
        for (long& y : a.screenY)
            y += gap / 2;
        a.scrolls = false;
        a.scrollWidth = cw - gap - 2;
        a.scrollHeight = ch - gap - 2;
    } else {
        a.scrolls = true;
        a.scrollWidth = a.totalWidth;
        a.scrollHeight = ch - gap - 2;
        a.pageWidth = cw / 2;
    }
    return a;
}

} // namespace talvane::diagrams
