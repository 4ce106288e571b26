// The arithmetic of the property screens: where a definition's window, value
// texts, label rules and pictures go, which tab shows which page, and what a
// bound value makes of a check box or radio button.
#include "formbook/Records.h"
#include "talvane/propscreens/BoundValues.h"
#include "talvane/propscreens/ScreenLayout.h"
#include "talvane/services/EditState.h"

#include <gtest/gtest.h>

using namespace talvane::propscreens;

namespace {
const UnitMetrics k7x16{7, 16};
}

TEST(PropScreenLayout, DefinitionWindowIsPlacedOnTheWorkArea)
{
    struct Case
    {
        const char* what;
        int x, y, width, height;
        PixelRect expected;
    } cases[] = {
        // Centred; vertically 20 units further down.
        {"negative x and y", -1, -1, 400, 300, {1024 / 2 - 200, 768 / 2 + 20 - 150, 400, 300}},
        {"inside", 100, 50, 400, 300, {100, 50, 400, 300}},
        {"right edge past the area", 900, 50, 400, 300, {1024 - 400, 50, 400, 300}},
        {"bottom past the area and the 20 units", 10, 600, 400, 300, {10, 768 + 20 - 300, 400, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceDefinitionWindow(c.x, c.y, c.width, c.height, 1024, 768, 19, k7x16), c.expected) << c.what;
}

TEST(PropScreenLayout, WindowHeightReplacesTheDefinitionsCaption)
{
    // Text height 16 with a 19-pixel caption: no correction.
    EXPECT_EQ(DefinitionWindowHeight(300, 19, k7x16), 300);
    EXPECT_EQ(DefinitionWindowHeight(300, 25, k7x16), 306);
    // Larger text: 300 × 20 / 16 = 375, caption 24 - 23.8 + 0.49 = 0.69 -> 0.
    EXPECT_EQ(DefinitionWindowHeight(300, 24, {9, 20}), 375);
}

TEST(PropScreenLayout, StaticTextsFromTheRightEdgeAndClippedFromTheBoxStart)
{
    int x = 0;
    int y = 0;
    StaticOrigin(-50, 10, 400, 300, k7x16, x, y);
    EXPECT_EQ(x, 350);
    EXPECT_EQ(y, 10);
    StaticOrigin(20, -30, 400, 300, k7x16, x, y);
    EXPECT_EQ(y, 270);

    // Centred in a box of 60 at x 100: the box runs 70-130; a text of 40
    // starts at 80, one of 90 (wider than the box) at the box's left edge.
    StaticTextPlacement p = PlaceStaticText(100, 10, 60, kAlignCentre, 40, 13);
    EXPECT_TRUE(p.boxed);
    EXPECT_EQ(p.boxLeft, 70);
    EXPECT_EQ(p.boxRight, 130);
    EXPECT_EQ(p.textX, 80);
    EXPECT_EQ(p.bottom, 10 + 19);
    p = PlaceStaticText(100, 10, 60, kAlignCentre, 90, 13);
    EXPECT_EQ(p.textX, 70);
    p = PlaceStaticText(100, 10, 60, kAlignRight, 90, 13);
    EXPECT_EQ(p.boxLeft, 40);
    EXPECT_EQ(p.textX, 40);
    // Without a width the text is placed by its alignment alone.
    p = PlaceStaticText(100, 10, 0, kAlignRight, 30, 13);
    EXPECT_FALSE(p.boxed);
    EXPECT_EQ(p.textX, 70);
}

TEST(PropScreenLayout, LabelRuleOnlyWhenItIsLongerThanFivePixels)
{
    // Text from 10, 50 wide: the rule starts 5 pixels after it, at 65.
    EXPECT_FALSE(LabelRuleAfter(10, 0, 50, 0, 13, k7x16)); // no line end
    EXPECT_FALSE(LabelRuleAfter(10, 0, 50, 62, 13, k7x16)); // ends before the start
    EXPECT_FALSE(LabelRuleAfter(10, 0, 50, 70, 13, k7x16)); // 5 pixels past the start
    const auto rule = LabelRuleAfter(10, 20, 50, 71, 13, k7x16);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->x1, 65);
    EXPECT_EQ(rule->x2, 71);
    EXPECT_EQ(rule->y, 20 + 7);
}

TEST(PropScreenLayout, TabbedSheetGeometry)
{
    CSKTabDlgSheet sheet;
    sheet.width = 470;
    sheet.height = 330;
    TabSheetGeometry g = ComputeTabSheetGeometry(sheet, 19, 26, k7x16);
    EXPECT_EQ(g.top, 7);
    EXPECT_EQ(g.pageWidth, 470);
    EXPECT_EQ(g.pageHeight, 330 - 7 + 7);
    EXPECT_EQ(g.clientWidth, 470 + 14);
    EXPECT_EQ(g.clientHeight, 14 + 330 + 7 + 26);
    EXPECT_EQ(g.windowHeight, g.clientHeight + 19 + 8);
    EXPECT_EQ(g.pageOriginX, 7);
    EXPECT_EQ(g.pageOriginY, 7 + 30);
    // A header band of 40 units moves the tabs down by 50 units.
    sheet.headerHeight = 40;
    g = ComputeTabSheetGeometry(sheet, 19, 26, k7x16);
    EXPECT_EQ(g.top, 7 + 50);
}

TEST(PropScreenLayout, HiddenPagesKeepTheirPageIndexes)
{
    talvane::shell::resetEditState();
    CSKTabDlgSheet sheet;
    for (int condition : {3, 1, 3}) { // 1: only with a compliance rule set
        CSKTabDlgPage page;
        page.displayCondition = condition;
        sheet.pages.Add(page);
    }
    const std::vector<int> shown = ShownPages(sheet);
    ASSERT_EQ(shown, (std::vector<int>{0, 2}));
    // Page 2 is shown by the second tab; the hidden page has no tab.
    EXPECT_EQ(TabPositionOfPage(shown, 2), 1);
    EXPECT_EQ(TabPositionOfPage(shown, 1), 0);
}

TEST(PropScreenLayout, PictureTypesIdsAndPlacement)
{
    struct
    {
        const char* name;
        int type;
    } names[] = {{"a.bmp", kImageBMP}, {"A.JPEG", kImageJPEG}, {"b.Jpg", kImageJPEG}, {"c.gif", kImageGIF},
        {"d.PNG", kImagePNG}, {"f.Svg", kImageSVG}, {"e.tif", -1}, {"noext", -1}, {".png", -1}};
    for (const auto& n : names)
        EXPECT_EQ(PictureImageType(n.name), n.type) << n.name;
    EXPECT_EQ(PictureIdForTextHeight(5, 6, 18), 5);
    EXPECT_EQ(PictureIdForTextHeight(5, 6, 19), 6);

    EXPECT_EQ(PictureDrawRect(100, 100, 200, 100, true, true), (PixelRect{0, 25, 100, 50}));
    EXPECT_EQ(PictureDrawRect(100, 100, 100, 200, true, true), (PixelRect{25, 0, 50, 100}));
    EXPECT_EQ(PictureDrawRect(100, 100, 200, 100, true, false), (PixelRect{0, 0, 100, 100}));
    EXPECT_EQ(PictureDrawRect(100, 100, 40, 20, false, false), (PixelRect{30, 40, 40, 20}));
}

TEST(PropScreenLayout, CheckStatesOfBoundValues)
{
    EXPECT_FALSE(CheckBoxChecked(0.4f));
    EXPECT_TRUE(CheckBoxChecked(-0.6f));
    EXPECT_TRUE(CheckBoxChecked(0.5f));
    EXPECT_FALSE(CheckBoxChecked(-0.49f));
    // Radio values 1, 2, 3 and a value of 2.2: only the second.
    EXPECT_FALSE(RadioChecked(2.2f, 1));
    EXPECT_TRUE(RadioChecked(2.2f, 2));
    EXPECT_FALSE(RadioChecked(2.2f, 3));
    EXPECT_FALSE(RadioChecked(2.5f, 2)); // strictly within 0.5

    BoundButtonModel push;
    push.kind = SK_BUTTON;
    push.command = 12;
    push.argument = 3;
    EXPECT_EQ(push.CommandWParam(), 12u | (3u << 16));
}
