// The arithmetic of the air-side diagrams: scaling and placing the drawn
// items, the zone-bar buttons and bars, equipment buttons' icon cases,
// install conditions and labels, and the zone location layout.
#include "talvane/diagrams/DiagramGeometry.h"

#include <gtest/gtest.h>

using namespace talvane::diagrams;

namespace {

// The order is top, bottom, left, right, the pairs of opposite edges, so a call reads differently
// from the usual left, top, right, bottom. Fields other than the four edges keep the defaults of
// CSKRect, and tests set their flags and colours afterwards.
CSKRect Rect(int top, int bottom, int left, int right)
{
    CSKRect r;
    r.topEdge = top;
    r.bottomEdge = bottom;
    r.leftEdge = left;
    r.rightEdge = right;
    return r;
}

// A width of 7 and a height of 16 leave coordinates unscaled, since the text scale is w / 7 across
// and h / 16 down. The two factor pairs hold the horizontal factor first, then the vertical one.
ScaleInputs Scaled(int w, int h, FactorPair first = {}, FactorPair second = {}) { return {{w, h}, first, second}; }

} // namespace

TEST(DiagramScaling, FlagsApplyTextScaleThenSecondThenFirstTruncatingEachStep)
{
    // 10 units at w 9: 10 * 9 / 7 = 12; x 1.5 = 18; x 1.1 = 19 (19.8 truncated).
    const ScaleInputs s = Scaled(9, 20, {1.1, 1.0}, {1.5, 1.0});
    // Rounding down only at the end would give 21 (12.857 x 1.5 x 1.1 = 21.2), so this value pins
    // the truncation after each step.
    EXPECT_EQ(ScaleHorizontal(10, s, {true, true, true}), 19);
    EXPECT_EQ(ScaleHorizontal(10, s, {true, false, false}), 12);
    // The third flag alone picks the first pair: 10 x 1.1 = 11, where the second pair would give
    // 15. The flags thus run in the order text scale, second pair, first pair.
    EXPECT_EQ(ScaleHorizontal(10, s, {false, false, true}), 11);
    EXPECT_EQ(ScaleVertical(10, s, {true, false, false}), 12); // 10 * 20 / 16
}

TEST(DiagramRect, NegativeRightAndBottomCountFromTheReferenceEdgeWhateverTheFlags)
{
    // Right and bottom are -1 while all three flags are on. Were they scaled like ordinary
    // coordinates, the edges would land far from 400 and 300.
    CSKRect r = Rect(10, -1, 20, -1);
    r.scaleFlag = r.zoomFlag1 = r.zoomFlag2 = 1;
    const RectGeometry g = PlaceRect(r, Scaled(14, 32, {2, 2}, {3, 3}), 400, 300, 5, false);
    EXPECT_EQ(g.right, 400);
    // The offset of 5 is not added to a bottom taken from the reference edge, though it is added
    // to the scaled top below. PlaceLine differs here: there the offset reaches a far-edge y too.
    EXPECT_EQ(g.bottom, 300);
    EXPECT_EQ(g.top, 10 * 2 * 3 * 2 + 5);
    EXPECT_EQ(g.left, 20 * 2 * 3 * 2);
}

TEST(DiagramRect, FillBorderAndCornersFollowTheColourConventions)
{
    struct Case
    {
        int fill[3];
        int border[3];
        int corner[2];
        PaintRole fillRole;
        PaintRole frameRole;
        bool rounded;
    };
    // A fill of -2 means the button face only when all three components are -2; the last row, with
    // a blue of 0, gets no fill. For the border, -1 or -2 in red selects the button face and -3 no
    // frame. One non-zero corner size is enough to round the rectangle, as {0, 1} and {4, 0} show.
    const Case cases[] = {
        {{-2, -2, -2}, {0, 0, 0}, {0, 0}, PaintRole::ButtonFace, PaintRole::Rgb, false},
        {{-1, -1, -1}, {-1, 0, 0}, {0, 1}, PaintRole::None, PaintRole::ButtonFace, true},
        {{10, 20, 30}, {-3, 0, 0}, {0, 0}, PaintRole::Rgb, PaintRole::None, false},
        {{-2, -2, 0}, {-2, -2, -2}, {4, 0}, PaintRole::None, PaintRole::ButtonFace, true},
    };
    for (const Case& c : cases) {
        CSKRect r = Rect(0, 10, 0, 10);
        r.fillRed = c.fill[0];
        r.fillGreen = c.fill[1];
        r.fillBlue = c.fill[2];
        r.borderWidth = 1;
        r.borderRed = c.border[0];
        r.borderGreen = c.border[1];
        r.borderBlue = c.border[2];
        r.cornerWidth = c.corner[0];
        r.cornerHeight = c.corner[1];
        const RectGeometry g = PlaceRect(r, Scaled(7, 16), 100, 100, 0, false);
        EXPECT_EQ(g.fill, c.fillRole) << c.fill[0];
        EXPECT_EQ(g.frame, c.frameRole) << c.border[0];
        EXPECT_EQ(g.rounded, c.rounded);
    }
    // Printing frames in black; no border width, no frame.
    CSKRect r = Rect(0, 10, 0, 10);
    r.borderWidth = 2;
    r.borderRed = -3;
    // A red of -3 suppresses the frame on screen, yet the printing argument turns it black. The
    // zero width that follows still wins over printing.
    EXPECT_EQ(PlaceRect(r, Scaled(7, 16), 100, 100, 0, true).frame, PaintRole::Black);
    r.borderWidth = 0;
    EXPECT_EQ(PlaceRect(r, Scaled(7, 16), 100, 100, 0, true).frame, PaintRole::None);
}

TEST(DiagramLabel, BoxedWhenWithinARectangleOfItsGroupAnOpenEdgeReachingFar)
{
    CSKRectArray rects;
    // The right edge is open, so x = 500 counts as inside, while x = 99 and y = 51 each miss a
    // closed edge by one unit.
    rects.Add(Rect(10, 50, 100, -1));
    EXPECT_TRUE(LabelIsBoxed(500, 20, rects)); // right of the left edge, right edge open
    EXPECT_FALSE(LabelIsBoxed(99, 20, rects));
    EXPECT_FALSE(LabelIsBoxed(500, 51, rects));
    // One enclosing rectangle is enough: (5, 900) lies left of the first and far below it, but
    // inside this one, whose bottom is open.
    rects.Add(Rect(60, -1, 0, 10));
    EXPECT_TRUE(LabelIsBoxed(5, 900, rects));
}

TEST(DiagramLine, PenWidthScalesByTheVerticalFactorWhenHorizontalElseTheHorizontal)
{
    CSKLine horizontal;
    horizontal.startX = 0;
    horizontal.endX = 100;
    horizontal.startY = horizontal.endY = 20;
    horizontal.penWidth = 2;
    horizontal.scaleFlag = 1;
    // The copy takes over the pen width and scale flag set so far, so the two lines differ only in
    // their end y. That difference alone decides which factor the pen gets.
    CSKLine diagonal = horizontal;
    diagonal.endY = 80;
    const ScaleInputs s = Scaled(14, 48); // x 2 across, x 3 down
    EXPECT_EQ(PlaceLine(horizontal, s, 500, 500, 0).width, 6);
    EXPECT_EQ(PlaceLine(diagonal, s, 500, 500, 0).width, 4);
    // The factor pairs alike.
    horizontal.scaleFlag = diagonal.scaleFlag = 0;
    // zoomFlag2 selects the first factor pair, as the third scaling flag does, so the pen of 2
    // becomes 2 x 5 = 10 for the horizontal line and 2 x 2 = 4 for the diagonal.
    horizontal.zoomFlag2 = diagonal.zoomFlag2 = 1;
    const ScaleInputs pairs = Scaled(7, 16, {2.0, 5.0});
    EXPECT_EQ(PlaceLine(horizontal, pairs, 500, 500, 0).width, 10);
    EXPECT_EQ(PlaceLine(diagonal, pairs, 500, 500, 0).width, 4);
    // A negative coordinate counts from the far edge, unscaled; the offset
    // goes to both y values.
    CSKLine edge = diagonal;
    edge.endX = -1;
    // A negative coordinate c lands at edge + c + 1, so -1 is the edge itself and -11 gives 200 -
    // 10 = 190 before the offset.
    edge.endY = -11;
    const LineGeometry g = PlaceLine(edge, pairs, 300, 200, 7);
    EXPECT_EQ(g.x2, 300);
    EXPECT_EQ(g.y2, 190 + 7);
    EXPECT_EQ(g.y1, 100 + 7);
}

TEST(DiagramArrow, VerticalHeadTipsStandTwoPixelsBeyondTheEndPoint)
{
    const ArrowGeometry down = ComputeArrow(1, 50, 10, 50, 100, 1.0, 1.0);
    ASSERT_TRUE(down.hasHead);
    EXPECT_EQ(down.tipX, 50);
    EXPECT_EQ(down.tipY, 102);
    EXPECT_LT(down.shaftY, 102);
    const ArrowGeometry up = ComputeArrow(2, 50, 100, 50, 10, 1.0, 1.0);
    EXPECT_EQ(up.tipY, 8);
    EXPECT_GT(up.shaftY, 8);
    // A leftward arrow points left; a kind without a head draws the whole line.
    const ArrowGeometry left = ComputeArrow(1, 100, 40, 10, 40, 1.0, 1.0);
    // Along the horizontal the tip is the end point itself, without the two extra pixels of a
    // vertical head, and the shaft stops 5 short so that the head covers the rest.
    EXPECT_EQ(left.tipX, 10);
    EXPECT_EQ(left.shaftX, 15);
    const ArrowGeometry none = ComputeArrow(0, 0, 0, 30, 40, 1.0, 1.0);
    EXPECT_FALSE(none.hasHead);
    EXPECT_EQ(none.shaftX, 30);
    EXPECT_EQ(none.shaftY, 40);
}

// The arguments are the anchor x, the box width, the text width and the alignment. Alignment 6
// centres the box on the anchor (80 to 120), and 2 ends it there (60 to 100). Text of 20 then
// starts at 90 or 80, but text of 90 would start left of the box and is held at its left edge.
// Alignment 0 starts at the anchor whatever the width.
TEST(DiagramValueText, WideCentredOrRightTextStartsAtTheBoxLeft)
{
    const ValueTextBox wide = PlaceValueText(100, 40, 90, 6);
    EXPECT_EQ(wide.boxLeft, 80);
    EXPECT_EQ(wide.boxRight, 120);
    EXPECT_EQ(wide.textX, 80);
    EXPECT_EQ(PlaceValueText(100, 40, 20, 6).textX, 90);
    EXPECT_EQ(PlaceValueText(100, 40, 90, 2).textX, 60);
    EXPECT_EQ(PlaceValueText(100, 40, 20, 2).textX, 80);
    EXPECT_EQ(PlaceValueText(100, 40, 90, 0).textX, 100);
}

TEST(ZoneBarButtons, RowsByTypeWithTheDualDuctExceptionAndTypesBeyondTheTable)
{
    struct Case
    {
        int type, dds;
        PixelRect first;
    };
    // Types 10, 12 and 24 do return a rectangle, one with only a height, which is not the same as
    // the empty result for type 0. Type 4 moves down from y 203 to 223 when dds is 1. Type 31 gets
    // the same rectangle as type 13.
    const Case cases[] = {
        {13, 0, {382, 203, 176, 20}},
        {3, 0, {382, 221, 176, 20}},
        {4, 1, {382, 223, 176, 20}},
        {4, 2, {382, 203, 176, 20}},
        {8, 0, {254, 120, 256, 20}},
        {10, 0, {0, 0, 0, 20}},
        {12, 0, {0, 0, 0, 20}},
        {24, 0, {0, 0, 0, 20}},
        {25, 0, {382, 279, 176, 20}},
        {31, 0, {382, 203, 176, 20}},
    };
    for (const Case& c : cases) {
        const auto r = FirstBarButton(c.type, c.dds);
        ASSERT_TRUE(r) << c.type;
        EXPECT_EQ(*r, c.first) << c.type;
    }
    EXPECT_FALSE(FirstBarButton(0, 0));
    EXPECT_FALSE(HasOwnButtonRow(30));
    EXPECT_TRUE(HasOwnButtonRow(29));
}

TEST(ZoneBars, FirstPaintFloatsByTheWindowFitRatios)
{
    const auto small = FirstPaintPlacements(1.2, 1.5);
    // The size is asserted before any indexing, because the number of bars depends on the ratios:
    // one at 1.0, two at 1.2 by 1.5, three at 1.5 by 1.5. At three, Features takes index 1.
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(small[0].bar, ZoneBar::Listing);
    EXPECT_EQ(small[0].width, 178);
    EXPECT_EQ(small[0].height, 111);
    EXPECT_EQ(small[0].x, 382);
    EXPECT_EQ(small[0].y, 282);
    EXPECT_EQ(small[1].bar, ZoneBar::Location);
    EXPECT_EQ(small[1].x, 6);
    EXPECT_EQ(small[1].y, 380);
    const auto large = FirstPaintPlacements(1.5, 1.5);
    ASSERT_EQ(large.size(), 3u);
    EXPECT_EQ(large[0].width, 189);
    EXPECT_EQ(large[1].bar, ZoneBar::Features);
    EXPECT_EQ(FirstPaintPlacements(1.0, 1.0).size(), 1u);
    const BarPlacement features = FirstShownPlacement(ZoneBar::Features);
    EXPECT_EQ(features.x, 262);
    EXPECT_EQ(features.y, -39);
}

TEST(DependencyLists, APairIsListedOnceAndAnotherKeywordIsASecondPair)
{
    DependencyLists d;
    // The result is 0 when the pair is new and otherwise its position in the lists counted from 1,
    // hence 2 for the repeated (48, 9). The command 48 is stored once per pair, so both lists keep
    // the same length.
    EXPECT_EQ(d.AddReferencedComponent(48, 7), 0);
    EXPECT_EQ(d.AddReferencedComponent(48, 7), 1);
    EXPECT_EQ(d.AddReferencedComponent(48, 9), 0);
    EXPECT_EQ(d.AddReferencedComponent(48, 9), 2);
    EXPECT_EQ(d.commands.size(), 2u);
    EXPECT_EQ(d.keywords.size(), 2u);
}

TEST(IconCases, AnUnmatchedValueTakesTheLastCase)
{
    CIconCaseArray list;
    for (float v : {1.0f, 2.0f, 5.0f}) {
        CIconCase c;
        c.value = v;
        list.Add(c);
    }
    EXPECT_EQ(ChooseIconCase(list, 2.0f), 1);
    EXPECT_EQ(ChooseIconCase(list, 3.0f), 2);
    EXPECT_EQ(ChooseIconCase(list, -99999.0f), 2);
    // An empty list has no last case to fall back on, so a caller must check for -1 before
    // indexing with the result.
    EXPECT_EQ(ChooseIconCase(CIconCaseArray{}, 1.0f), -1);
}

TEST(InstallConditions, KindsOperatorsAndJoins)
{
    float value = 0;
    int status = 0;
    // Both lambdas capture by reference, so each later assignment to value or status changes what
    // the next evaluation reads.
    InstallValueReader reader{
        [&](const InstallCondition&) { return value; }, [&](const InstallCondition&) { return status; }};
    InstallCondition c;

    // DEFAULT holds only with "=" and a default data status.
    c.valueSource = kSourceDefault;
    for (int s : {1, 2, 7, 8}) {
        status = s;
        EXPECT_TRUE(InstallConditionHolds(c, reader)) << s;
    }
    status = 3;
    EXPECT_FALSE(InstallConditionHolds(c, reader));
    status = 1;
    c.op = 5;
    EXPECT_FALSE(InstallConditionHolds(c, reader));

    // "required" with "=" holds exactly at the unset marker.
    c = {};
    c.valueSource = kSourceRequired;
    value = kRequiredMarker;
    EXPECT_TRUE(InstallConditionHolds(c, reader));
    value = 0;
    EXPECT_FALSE(InstallConditionHolds(c, reader));

    // VALUE and SYMIDX never hold on a marker.
    c = {};
    c.valueSource = kSourceValue;
    c.op = 5;
    c.value = 3;
    value = 4;
    EXPECT_TRUE(InstallConditionHolds(c, reader));
    value = kUnusedMarker;
    // The marker differs from 3, just as 4 does, but a marker fails the condition before the
    // operator counts.
    EXPECT_FALSE(InstallConditionHolds(c, reader));
    c.valueSource = kSourceSymbolIndex;
    c.op = 0;
    c.symbolIndex = 17;
    value = 17;
    EXPECT_TRUE(InstallConditionHolds(c, reader));

    // AND needs all, OR any.
    CBtnInstallInfo info;
    // The reader still returns 17 for every condition, so the first fails against its default of 0
    // and the second holds. That mix tells AND from OR.
    info.conditionCount = 2;
    info.conditions[0].valueSource = kSourceValue; // 17 == 0: fails
    info.conditions[1].valueSource = kSourceValue;
    info.conditions[1].value = 17;
    info.allConditions = 1;
    EXPECT_EQ(EvaluateInstallConditions(info, reader), 0);
    info.allConditions = 0;
    EXPECT_EQ(EvaluateInstallConditions(info, reader), 1);
}

TEST(InstallConditions, InstallingWritesOnlyTheEqualsConditionsTowardsTheirHolding)
{
    CBtnInstallInfo info;
    info.conditionCount = 3;
    info.conditions[0].op = 0;
    info.conditions[0].keywordIndex = 1;
    info.conditions[1].op = 5;
    info.conditions[1].keywordIndex = 2;
    info.conditions[2].op = 0;
    info.conditions[2].keywordIndex = 3;
    // Conditions with operator 5 yield no write, and the rest keep their order. Writes appear here
    // when the second and third arguments agree, as in (true, 1) and (false, 0), and none for
    // (false, 1).
    const auto writes = InstallWrites(info, true, 1);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].keywordIndex, 1);
    EXPECT_EQ(writes[1].keywordIndex, 3);
    EXPECT_TRUE(InstallWrites(info, false, 1).empty()); // away from holding
    EXPECT_EQ(InstallWrites(info, false, 0).size(), 2u);
}

TEST(IconLabels, LinesFollowLabelOrderAndMiddleCentreIsCentredOnTheButton)
{
    const PixelRect button{100, 100, 60, 60};
    // Labels 1 and 2 empty, 3 set: n = 1, and line 1 (label 1) is empty.
    const std::string onlyThird[3] = {"", "", "Coil"};
    EXPECT_TRUE(PlaceLabels(onlyThird, kBottomCenter, button, 13, 0, 0).empty());

    const std::string two[3] = {"Heating", "Coil", ""};
    // The x is the button's middle, 100 + 60 / 2, not the left end of the text: alignment 6 leaves
    // it to the drawing side to centre the line there.
    const auto below = PlaceLabels(two, kBottomCenter, button, 13, 0, 0);
    ASSERT_EQ(below.size(), 2u);
    EXPECT_EQ(below[0].x, 130);
    EXPECT_EQ(below[0].y, 160);
    EXPECT_EQ(below[1].y, 173);
    EXPECT_EQ(below[0].alignment, 6);

    const auto above = PlaceLabels(two, kTopLeft, button, 13, 0, 0);
    // Lines above the button still read downwards, so the last one sits directly on the top edge
    // and the first one a further line height up.
    EXPECT_EQ(above[1].y, 100 - 13);
    EXPECT_EQ(above[0].y, 100 - 26);

    const auto middle = PlaceLabels(two, kMiddleCenter, button, 13, 0, 0);
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_EQ(middle[0].x, 130);
    EXPECT_EQ(middle[0].alignment, 6);
    EXPECT_EQ(middle[0].y, 100 + (60 - 26) / 2);
    EXPECT_EQ(middle[1].y, middle[0].y + 13);

    // A line at a negative position is left out.
    const PixelRect top{0, 5, 60, 60};
    // Both lines fall above zero here, at 5 - 26 = -21 and 5 - 13 = -8, so nothing remains.
    EXPECT_TRUE(PlaceLabels(two, kTopCenter, top, 13, 0, 0).empty());
}

TEST(ZoneLocationLayout, TallerFloorSetsTheScaleAndTheLowerIsCentredOnIt)
{
    const std::vector<FloorExtent> floors{{0, 200, 0, 100}, {0, 150, 0, 60}};
    const FloorArrangement a = ArrangeFloors(floors, 2000, 300, 20);
    // The heights are 100 and 60, so the scale is (270 - 20) / 100 = 2.5. Scaling by the lower
    // floor would make the taller one overflow the window.
    EXPECT_FLOAT_EQ(a.scale, (300 * 0.9f - 20) / 100);
    const long margin = static_cast<long>(300 * 0.05 / a.scale);
    // 20 plan units lower (scaled), both moved down by half the gap.
    EXPECT_EQ(a.screenY[0], static_cast<long>(margin * a.scale) + 10);
    // The lower floor starts (100 - 60) / 2 = 20 plan units further down. With a margin of 15 /
    // 2.5 = 6 units that is 26 x 2.5 + 10 = 75, against 25 for the taller floor.
    EXPECT_EQ(a.screenY[1], static_cast<long>((margin + 20) * a.scale) + 10);
    EXPECT_EQ(a.screenX[1], static_cast<long>((200 + 2 * margin) * a.scale + a.screenX[0]));
    EXPECT_FALSE(a.scrolls);
    EXPECT_EQ(a.scrollWidth, 2000 - 22);

    // Wider than the window: scrolls, a page of half the window, no shift.
    const FloorArrangement wide = ArrangeFloors(floors, 300, 300, 20);
    EXPECT_TRUE(wide.scrolls);
    EXPECT_EQ(wide.pageWidth, 150);
    // The margin from the first arrangement can be reused because the window height and the gap,
    // which set the scale, are unchanged. Only the shift by half the gap is gone.
    EXPECT_EQ(wide.screenY[0], static_cast<long>(margin * wide.scale));

    // No floors: scale 1, the window less the gap.
    const FloorArrangement none = ArrangeFloors({}, 300, 200, 20);
    EXPECT_FLOAT_EQ(none.scale, 1.0f);
    EXPECT_EQ(none.scrollHeight, 178);
}
