// The colour schemes and light sets: their default rows, how they colour
// the objects, the legend, and what a user may save.
#include "talvane/view3d/ColorSchemes.h"

#include "talvane/geometry/tests/FakeGeometrySource.h"
#include "talvane/view3d/tests/FakeColorDatabase.h"

#include <gtest/gtest.h>

namespace talvane::view3d {
namespace {

using geometry::testing::FakeGeometrySource;
using testing::FakeColorDatabase;
using testing::FakeComponentNames;

// In the order camera, top, bottom, left, right. The first test finds the 100 and the last 40
// again in light set 2.
constexpr std::array<int, kLightCount> kIniLights = {100, 40, 40, 40, 40};

// The tolerance lets computed colours, such as a share of a glass colour, be compared without
// regard to rounding.
void expectRgb(const Rgb& c, double r, double g, double b)
{
    EXPECT_NEAR(c.r, r, 1e-9);
    EXPECT_NEAR(c.g, g, 1e-9);
    EXPECT_NEAR(c.b, b, 1e-9);
}

// Two walls with constructions, a window with its fin and glass type.
struct ColoredBuilding
{
    FakeGeometrySource source;
    FakeComponentNames model;
    FakeColorDatabase db = FakeColorDatabase::Standard();
    CQV2Doc3D doc;
    int wallA, wallB, window;
    // Leaves the document loaded and the default rows written, but no scheme applied yet; a test
    // that checks painted colours calls ApplyFacetColors itself.
    ColoredBuilding()
    {
        wallA = source.add(geometry::kCmdExteriorWall, "A");
        wallB = source.add(geometry::kCmdExteriorWall, "B");
        window = source.add(geometry::kCmdWindow, "Win", wallA);
        source.setBlock(kKindExteriorWall, wallA, {{0, 0, 0}, {9, 0, 0}, {9, 0, 9}});
        source.setBlock(kKindExteriorWall, wallB, {{0, 0, 0}, {0, 9, 0}, {0, 9, 9}});
        source.setBlock(kKindWindow, window, {{1, 0, 1}, {2, 0, 1}, {2, 0, 2}});
        // The fin is filed under the window's own id, so the glass type assigned to the window
        // below also decides the fin's colour.
        source.setBlock(kKindWindowFin, window, {{1, 0, 1}, {1, -1, 1}, {1, -1, 2}});
        // Twelve names, more than the palette has colours, so that the last rows have to share
        // one.
        model.byCommand[6] = {
            "Wall Con 0", "Wall Con 1", "Wall Con 2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10", "c11"};
        model.byCommand[7] = {"Clear", "Tinted"};
        model.assigned[{geometry::kCmdExteriorWall, wallA}] = "WALL CON 1"; // another case than its row
        model.assigned[{geometry::kCmdExteriorWall, wallB}] = "c11";
        model.assigned[{geometry::kCmdWindow, window}] = "Tinted";
        doc.Load3DGeometry(source, {});
        Init3DViewColorsAndLights(db, model, doc.defaults, kIniLights);
    }
    // The kind must have been given a block above, since neither the set nor its first component
    // is checked.
    CVtkComponentData& first(int kind) { return *doc.Find3DObjectSet(kind)->components[0]; }
};

TEST(ColorSchemes, DefaultRowsByKindAndByConstruction)
{
    ColoredBuilding b;
    // By surface: eight rows, the first the exterior walls' table colours.
    EXPECT_EQ(b.db.NumGridRows(0), 8);
    EXPECT_EQ(b.db.RowLabel(0, 0), "Exterior Walls");
    const auto row = ReadColorRow(b.db, 0, 0, 0);
    ASSERT_TRUE(row);
    expectRgb(row->fill, 0.638, 0.600, 0.579);
    // By construction: one row per construction; rows 10 and 11 both take
    // the palette's last colour.
    ASSERT_EQ(b.db.NumGridRows(1), 12);
    EXPECT_EQ(b.db.RowLabel(1, 11), "c11");
    // Row 9 is included to show that the repeated colour equals that of the row before the
    // repetition starts.
    for (int r : {9, 10, 11}) {
        const auto c = ReadColorRow(b.db, 1, r, 1);
        ASSERT_TRUE(c);
        expectRgb(c->fill, 0.4, 0.2, 0.2);
        expectRgb(c->frame, 0.4, 0.2, 0.2);
    }
    // One row for each of the two glass types, "Clear" and "Tinted".
    EXPECT_EQ(b.db.NumGridRows(3), 2);
    EXPECT_EQ(b.db.Intensity(2, 0), 100);
    EXPECT_EQ(b.db.Intensity(2, 4), 40);
}

TEST(ColorSchemes, ByConstructionMatchesNamesWithoutRegardToCase)
{
    ColoredBuilding b;
    SchemeChoice choice = SchemeChoice::FromDatabase(b.db);
    ASSERT_EQ(choice.facetTypes, (std::vector<int>{0, 1}));
    // The index is the position in facetTypes, 0 here for the walls; the fin test below uses 1 for
    // the windows.
    choice.chosenOption[0] = kOptionWallsByConstruction;
    ApplyFacetColors(b.doc, b.db, b.model, choice, 0.55);
    const auto& walls = b.doc.Find3DObjectSet(kKindExteriorWall)->components;
    // "WALL CON 1" has to find the row labelled "Wall Con 1". Were case respected, this wall would
    // match no row.
    expectRgb(walls[0]->surfaceColor, 0, 1, 1); // row 1
    expectRgb(walls[1]->surfaceColor, 0.4, 0.2, 0.2); // row 11
}

TEST(ColorSchemes, FinsTakeTheWindowShareOfTheirGlassColours)
{
    ColoredBuilding b;
    SchemeChoice choice = SchemeChoice::FromDatabase(b.db);
    choice.chosenOption[1] = kOptionWindowsByGlassType;
    ApplyFacetColors(b.doc, b.db, b.model, choice, 0.55);
    expectRgb(b.first(kKindWindow).surfaceColor, 0, 1, 1); // "Tinted": palette 1
    expectRgb(b.first(kKindWindow).outlineColor, 0, 1, 1);
    // The share passed in is 0.55, so the glass colour (0, 1, 1) becomes (0, 0.55, 0.55) on the
    // fin, for surface and outline alike.
    expectRgb(b.first(kKindWindowFin).surfaceColor, 0, 0.55, 0.55);
    expectRgb(b.first(kKindWindowFin).outlineColor, 0, 0.55, 0.55);
}

TEST(ColorSchemes, UserColoursSurviveTheNextRebuildButLabelsAndRowCountsAreRewritten)
{
    ColoredBuilding b;
    b.db.SetValue(0, ColorChannel::FacetBlkR, 0, 0.25, kStatusUser);
    b.db.SetRowLabel(0, 0, "renamed");
    b.db.SetNumGridRows(0, 3);
    b.db.SetIntensity(1, 2, 77, kStatusUser);
    // The fixture has run this once already; the second run stands for a rebuild over edited data.
    // The values marked kStatusUser stay at 0.25 and 77, while the label and the row count of 3
    // return to their defaults.
    Init3DViewColorsAndLights(b.db, b.model, b.doc.defaults, kIniLights);
    EXPECT_EQ(b.db.Value(0, ColorChannel::FacetBlkR, 0), 0.25);
    EXPECT_EQ(b.db.RowLabel(0, 0), "Exterior Walls");
    EXPECT_EQ(b.db.NumGridRows(0), 8);
    EXPECT_EQ(b.db.Intensity(1, 2), 77);
}

TEST(ColorSchemes, BadStoredColoursAreSkippedNotDrawn)
{
    ColoredBuilding b;
    const Rgb before = b.first(kKindExteriorWall).surfaceColor;
    // One channel outside 0 to 1 is enough to have the row skipped, so the wall keeps the colour
    // it had after loading.
    b.db.SetValue(0, ColorChannel::FacetBlkG, 0, 1.5, kStatusUser);
    ApplyFacetColors(b.doc, b.db, b.model, SchemeChoice::FromDatabase(b.db), 0.55);
    EXPECT_EQ(b.first(kKindExteriorWall).surfaceColor, before);
    // Saving such a value is refused and writes nothing.
    std::vector<std::array<double, kColorChannels>> rows(8);
    // The bad value sits in row 2, while the check below looks at the valid row 1. A save that
    // wrote row by row would already have marked row 1 before reaching the error.
    rows[2][4] = -0.1;
    EXPECT_FALSE(SaveFacetColors(b.db, 0, 0, rows).empty());
    EXPECT_EQ(b.db.Status(0, ColorChannel::FacetBlkR, 1), kStatusDefault);
}

TEST(ColorSchemes, LegendFollowsTheShowLegendFlags)
{
    ColoredBuilding b;
    SchemeChoice choice = SchemeChoice::FromDatabase(b.db);
    // Eight rows come from the walls' surface scheme and three from the windows' scheme.
    EXPECT_EQ(LegendRows(b.db, choice, 0).size(), 8u + 3u);
    choice.legendFlag = {0, 0};
    EXPECT_TRUE(LegendRows(b.db, choice, 0).empty());
}

TEST(ColorSchemes, KindsNoSchemePaintsAreInTheLegendInTheirDefaultColours)
{
    const ViewDefaults d = ViewDefaults::BuiltIn();
    // Floors (kind 0) and spaces (kind 1) keep their default colours; walls,
    // windows and the setbacks take the schemes' and are not repeated.
    const std::vector<ColorRow> rows =
        DefaultColourRows({0, 1, kKindExteriorWall, kKindWindow, kKindWindowSetback}, d, 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "Floors");
    EXPECT_EQ(rows[0].fill, d.fillBlack[0]);
    EXPECT_EQ(rows[0].frame, d.borderBlack[0]);
    EXPECT_EQ(rows[1].label, "Spaces");
    EXPECT_EQ(DefaultColourRows({0}, d, 1)[0].fill, d.fillWhite[0]);
    EXPECT_TRUE(DefaultColourRows({}, d, 0).empty());
}

TEST(LightSets, IntensitiesAreSavedOnlyWhenEveryValueIsANumber)
{
    ColoredBuilding b;
    // Light set 0 is fixed.
    EXPECT_FALSE(SaveLightIntensities(b.db, 0, {"1", "2", "3", "4", "5"}).empty());
    EXPECT_EQ(b.db.Intensity(0, 0), 100);

    // The third value belongs to the bottom light, and the refusal has to name it. The loop then
    // shows that the valid numbers around it were not stored either.
    const std::string refusal = SaveLightIntensities(b.db, 1, {"90", "30", "bright", "20", "10"});
    EXPECT_NE(refusal.find("Bottom"), std::string::npos) << refusal;
    EXPECT_EQ(refusal.find("Unknown Facet Type."), std::string::npos);
    for (int l = 0; l < kLightCount; ++l)
        EXPECT_EQ(b.db.IntensityStatus(1, l), kStatusDefault) << l;

    // Surrounding blanks are accepted and the fraction is cut off, not rounded: " 25.7 " is stored
    // as 25.
    EXPECT_EQ(SaveLightIntensities(b.db, 1, {"90", "30", " 25.7 ", "20", "10"}), "");
    EXPECT_EQ(b.db.Intensity(1, 2), 25);
    EXPECT_EQ(b.db.IntensityStatus(1, 2), kStatusUser);
    const auto lights = LightIntensities(b.db, 1);
    ASSERT_TRUE(lights);
    // Intensities are stored as percentages and handed out as fractions, so 90 becomes 0.9. A
    // light set that does not exist, such as 7, gives no value.
    EXPECT_DOUBLE_EQ((*lights)[0], 0.9);
    EXPECT_FALSE(LightIntensities(b.db, 7));
}

}
}
