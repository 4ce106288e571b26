// The default tables, the geometry listings, and the view's arithmetic.
#include "talvane/view3d/GeometryListing.h"
#include "talvane/view3d/ViewDefaults.h"
#include "talvane/view3d/ViewMath.h"

#include "talvane/geometry/tests/FakeGeometrySource.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <unistd.h>

namespace talvane::view3d {
namespace {

using geometry::testing::FakeGeometrySource;

// Reads keys the way the INI reader does: a missing key gives the default,
// a value without a leading number 0.
IntSettingReader readerOf(std::map<std::string, std::string> keys)
{
    // The map is captured by copy because the reader outlives this call's parameter. The key is
    // turned into a std::string since this map's find does not take a string_view.
    return [keys](std::string_view key, int defaultValue) {
        const auto it = keys.find(std::string(key));
        return it == keys.end() ? defaultValue : std::atoi(it->second.c_str());
    };
}

// Loads twice into the same tables, first with no keys and then with three. The reader deals in
// integers, so a default such as 0.168 goes in as 168 and is scaled back. If the scaling cut off
// instead of rounding, an entry whose product falls just below a whole number would come back a
// thousandth short.
TEST(ViewDefaults, TablesSurviveTheRoundTripAndKeysReplaceEntries)
{
    ViewDefaults d = ViewDefaults::BuiltIn();
    LoadDefault3DGeometryViewSettings(d, readerOf({}));
    EXPECT_TRUE(d.loaded);
    EXPECT_EQ(d.fillBlack, ViewDefaults::BuiltIn().fillBlack);
    EXPECT_EQ(d.borderWhite, ViewDefaults::BuiltIn().borderWhite);
    EXPECT_NEAR(d.fillBlack[0].r, 0.090, 1e-12);
    EXPECT_NEAR(d.fillBlack[0].g, 0.180, 1e-12);
    EXPECT_NEAR(d.fillBlack[0].b, 0.168, 1e-12);
    EXPECT_NEAR(d.borderBlack[0].g, 0.361, 1e-12);
    EXPECT_NEAR(d.borderThickness[18], 0.05, 1e-12);
    EXPECT_NEAR(d.borderThickness[19], 0.05, 1e-12);

    // Colours are given in thousandths, so "500" becomes 0.5, and thicknesses in hundredths, so
    // "35" becomes 0.35. "dark" is present but has no leading number, so it gives 0 and not the
    // default. The neighbouring channels without a key must keep their values.
    LoadDefault3DGeometryViewSettings(
        d, readerOf({{"FillColorB0R", "500"}, {"BorderThickness4", "35"}, {"BorderColorW3G", "dark"}}));
    EXPECT_DOUBLE_EQ(d.fillBlack[0].r, 0.5);
    EXPECT_NEAR(d.fillBlack[0].g, 0.180, 1e-12);
    EXPECT_DOUBLE_EQ(d.borderThickness[4], 0.35);
    EXPECT_EQ(d.borderWhite[3].g, 0.0);
    EXPECT_NEAR(d.borderWhite[3].r, 0.109, 1e-12);

    // Percentages become fractions: 70 gives 0.7, and the camera light, which has no key, keeps
    // its default of 1.0.
    const LightDefaults lights = ReadLightDefaults(readerOf({{"TopLightIntensityPercent", "70"}}));
    EXPECT_DOUBLE_EQ(lights.camera, 1.0);
    EXPECT_DOUBLE_EQ(lights.top, 0.7);
    EXPECT_DOUBLE_EQ(ReadWindowShadeShare(readerOf({})), 0.55);
}

// Components are added as wall, window, floor and their blocks set in the order 12, 4, 0, yet the
// rows must come out by ascending kind: floor in rows 0 to 2, wall in 3 to 5, window in 6 to 9.
TEST(GeometryListing, OneRowPerVertexInKindOrder)
{
    FakeGeometrySource empty;
    EXPECT_TRUE(GeometryListingRows(empty).empty());

    FakeGeometrySource source;
    const int wall = source.add(geometry::kCmdExteriorWall, "South");
    const int window = source.add(geometry::kCmdWindow, "South Win", wall);
    const int floor = source.add(geometry::kCmdFloor, "Floor 1");
    // 1.25 is exact in binary, so printing it with one decimal is a tie. The "1.2" expected below
    // is the result of rounding to the even digit.
    source.setBlock(12, window, {{1, 0, 1.25f}, {2, 0, 1}, {2, 0, 2}, {1, 0, 2}});
    source.setBlock(4, wall, {{0, 0, 0}, {9, 0, 0}, {9, 0, 9}});
    source.setBlock(0, floor, {{0, 0, 0}, {9, 0, 0}, {9, 9, 0}});
    const auto rows = GeometryListingRows(source);
    ASSERT_EQ(rows.size(), 3u + 3u + 4u);
    EXPECT_EQ(rows[0].type, "Floor");
    EXPECT_EQ(rows[3].type, "Exterior Wall");
    const ListingRow& w = rows[6];
    EXPECT_EQ(w.type, "Window");
    EXPECT_EQ(w.name, "South Win");
    EXPECT_EQ(w.vertex, "1:");
    EXPECT_EQ(w.x, "1.0");
    EXPECT_EQ(w.z, "1.2");
    for (int k = 2; k <= 4; ++k) {
        // Only a component's first row carries its type and name. The later rows hold a single
        // space as type and an empty name, and just the vertex number goes on: k = 2 is row 7,
        // "2:".
        EXPECT_EQ(rows[5 + k].type, " ");
        EXPECT_EQ(rows[5 + k].name, "");
        EXPECT_EQ(rows[5 + k].vertex, std::to_string(k) + ":");
    }
}

// Children 101 to 106 hang on vertices 1 to 6 of one space. With 5 as the limit, vertices 1 to 4
// are dropped and 5 itself is kept, so the bound is inclusive.
TEST(GeometryListing, RefusedDeletionListsOnlyTheLocationsItWouldBreak)
{
    std::vector<ChildVertexReference> refs;
    for (int v = 1; v <= 6; ++v)
        refs.push_back({8, 1, 10, 100 + v, v});
    // The callbacks supply the type text and the name. The parent's are asked for with 8 and 1,
    // the child's with 10 and its own reference, which is how "C1" and "C105" arise.
    const auto rows = ChildLocationRows(
        refs, 5, [](int command) { return command == 8 ? "Space" : "Exterior Wall"; },
        [](int, int reference) { return "C" + std::to_string(reference); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].parent, "Space:  'C1'");
    EXPECT_EQ(rows[0].child, "Exterior Wall:  'C105'");
    EXPECT_EQ(rows[0].vertex, "5");
    EXPECT_EQ(rows[1].vertex, "6");
}

TEST(ViewMath, TurnAndZoomSteps)
{
    // The pointer moves 10 to the right and 5 in y. The azimuth takes the horizontal move with its
    // sign turned, the elevation the vertical one as it is.
    const TurnStep t = TurnStepOf(100, 100, 110, 105);
    EXPECT_DOUBLE_EQ(t.elevation, 5);
    EXPECT_DOUBLE_EQ(t.azimuth, -10);
    // A move to or from the window's edge never divides by zero.
    for (auto [lx, ly, x, y] : {std::array{10, 0, 0, 10}, std::array{0, 10, 10, 0}}) {
        // Each move has a zero in both its start and its end point, so a plain ratio of
        // coordinates would divide by zero whichever way round it was taken.
        const ZoomStep z = ZoomStepOf(lx, ly, x, y);
        EXPECT_TRUE(std::isfinite(z.zoom) && z.zoom > 0);
        EXPECT_TRUE(std::isfinite(z.dolly) && z.dolly > 0);
    }
    EXPECT_DOUBLE_EQ(ZoomStepOf(20, 10, 10, 20).zoom, 2);
}

TEST(ViewMath, CompassAzimuthAndLines)
{
    // 400 lies outside the accepted angles and nullopt is no angle at all; both fall back to 0,
    // while a negative angle such as -90 is kept.
    EXPECT_EQ(CompassAzimuth(400), 0);
    EXPECT_EQ(CompassAzimuth(std::nullopt), 0);
    EXPECT_EQ(CompassAzimuth(-90), -90);
    // Azimuth 0 centred at (0, 0): a north-south and an east-west line.
    const CompassPoints c = BuildCompassPoints(0, 0, -10, 10, -5, 5, 0);
    EXPECT_NEAR(c.p[0][0] + c.p[1][0], 0, 1e-9);
    EXPECT_NEAR(c.p[2][1] + c.p[3][1], 0, 1e-9);
    EXPECT_NEAR(std::abs(c.p[3][1]), 30, 1e-6); // N three times the largest extent away
    EXPECT_NEAR(c.p[3][0], 0, 1e-6);
}

TEST(ViewMath, CompassLettersOutsideTheViewAreBroughtToItsBorder)
{
    // A 100 × 100 viewport with the compass centre in its middle unless
    // said otherwise; q is the opposite letter.
    struct Case
    {
        const char* what;
        DisplayPoint c, p, q;
        // nullopt means that the letter is not moved, either because it is already inside or
        // because its line misses the view.
        std::optional<DisplayPoint> expected;
    };
    // The border lies 5 inside the view, at 5 and 95. On the steep line y rises 100 while x grows
    // 10, so reaching 95 from 50 moves x by 4.5, to 54.5. In the fourth case x = 5 would be
    // reached only at y = 387.5, far outside, so the line is cut at y = 95, where x is 50 - 6 =
    // 44.
    const Case cases[] = {
        {"right of the view, along the centre's row", {50, 50}, {150, 50}, {-50, 50}, DisplayPoint{95, 50}},
        {"above the view, on a steep line", {50, 50}, {60, 150}, {40, -50}, DisplayPoint{54.5, 95}},
        {"straight below the centre", {50, 50}, {50, -30}, {50, 130}, DisplayPoint{50, 5}},
        {"left of the view, where the line leaves through the top", {50, 50}, {-10, 500}, {110, -400},
            DisplayPoint{44, 95}},
        {"inside the view: left where it is", {50, 50}, {20, 20}, {80, 80}, std::nullopt},
        {"a line that never crosses the view", {50, 200}, {150, 200}, {-50, 200}, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto got = ClampCompassLabel(k.c, k.p, k.q, 100, 100);
        // Has to stop the test on a mismatch, because the comparison below dereferences the
        // expected point whenever there is a result.
        ASSERT_EQ(got.has_value(), k.expected.has_value());
        if (got) {
            EXPECT_NEAR(got->x, k.expected->x, 1e-9);
            EXPECT_NEAR(got->y, k.expected->y, 1e-9);
        }
    }
    // Brought to the opposite letter's side of the centre: hidden.
    EXPECT_TRUE(ClampedCompassLabelVisible({50, 50}, {95, 50}, {-50, 50}));
    // The moved letter at x = 95 and the opposite letter at x = 90 are both right of the centre at
    // 50. In the call before, the opposite letter was at -50, on the other side.
    EXPECT_FALSE(ClampedCompassLabelVisible({50, 50}, {95, 60}, {90, 10}));
}

TEST(ViewMath, CompassLettersStayInsideTheClippingRangeAndKeepTheirSize)
{
    using P = std::array<double, 3>;
    const P centre{0, 0, 0};
    // The depth of a point: its distance from the camera along the view.
    const auto depthOf = [](const P& camera, const P& focal, const P& at) {
        double along = 0, norm = 0;
        for (int i = 0; i < 3; ++i) {
            along += (at[i] - camera[i]) * (focal[i] - camera[i]);
            norm += (focal[i] - camera[i]) * (focal[i] - camera[i]);
        }
        // Dividing by the length of the view vector turns the dot product into a distance. The
        // camera and the focal point must differ, or this divides by zero.
        return along / std::sqrt(norm);
    };
    // Looking straight down from 100: a letter inside the range stays, sized
    // for its distance at a 30° view angle.
    const CompassLabelPlace still = ScaleCompassLabel({0, 0, 100}, {0, 0, 0}, {10, 0, 0}, centre, 1, 1000, 30);
    EXPECT_EQ(still.position, (P{10, 0, 0}));
    // The distance is √(10² + 100²), about 100.5. At 30° the view is 2 × 100.5 × sin 15°, about
    // 52, across there, and 0.015 of that gives a scale of about 0.78.
    EXPECT_NEAR(still.scale, 0.015 * 2 * std::sqrt(10100.0) * std::sin(15 * 3.14159265358979 / 180), 1e-9);
    // Looking down at 45°: a letter beyond the far plane − 12 and one before
    // the near plane + 12 are moved along the line from the centre to just
    // those depths.
    const P camera{0, -100, 100};
    // The letter at y = 300 has a depth of about 353.6, beyond 200 - 12 = 188. Sliding it back
    // along the line to the centre reaches 188 at y of about 65.9, so x and z stay 0 and y stays
    // positive.
    const CompassLabelPlace far = ScaleCompassLabel(camera, centre, {0, 300, 0}, centre, 1, 200, 30);
    EXPECT_NEAR(depthOf(camera, centre, far.position), 188, 1e-6);
    EXPECT_NEAR(far.position[0], 0, 1e-9);
    EXPECT_GT(far.position[1], 0);
    EXPECT_NEAR(far.position[2], 0, 1e-9);
    // Here the depth is about 77.8, in front of 80 + 12 = 92. Moving towards the centre increases
    // the depth and ends at y of about -69.9, still on the letter's own side.
    const CompassLabelPlace near = ScaleCompassLabel(camera, centre, {0, -90, 0}, centre, 80, 1000, 30);
    EXPECT_NEAR(depthOf(camera, centre, near.position), 92, 1e-6);
    EXPECT_LT(near.position[1], 0);
}

TEST(ViewMath, SnapshotsNeverOverwrite)
{
    // The process id in the name keeps test runs going on at the same time out of each other's
    // directory.
    const auto dir = std::filesystem::temp_directory_path() / ("view3d-snap-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of the statement, so the file exists before the
    // next path is asked for. With number 1 taken, the next free number is 2.
    std::ofstream(dir / "House - 3d-1.jpg") << "x";
    EXPECT_EQ(NextJpegSnapshotPath(dir / "House.qv2"), dir / "House - 3d-2.jpg");
    EXPECT_EQ(BitmapSnapshotPath(dir), dir / "out.bmp");
    std::ofstream(dir / "out.bmp") << "x";
    // The bitmap has one fixed name and no counter, so once it exists there is no path to give.
    EXPECT_FALSE(BitmapSnapshotPath(dir));
    // The checks above are EXPECTs, which do not end the test, so a failed one still reaches this
    // clean-up.
    std::filesystem::remove_all(dir);
}

TEST(ViewMath, PrintedPageLeavesAStripForTheLegend)
{
    // Letter paper at 600 dpi, a 4:3 screen.
    const PrintLayout with = LayoutPrintedPage(5100, 6600, 600, 600, 800, 600, true, 4);
    // The strip is 900 dots, 1.5 inches at 600 dpi, which leaves 5100 - 900 = 4200 for the image;
    // 4:3 then gives a height of 3150. Each of the four legend lines takes 150 dots, a quarter
    // inch.
    EXPECT_EQ(with.imageX, 900);
    EXPECT_EQ(with.imageWidth, 4200);
    EXPECT_EQ(with.imageHeight, 3150);
    EXPECT_EQ(with.legendY, 150);
    EXPECT_EQ(with.legendHeight, 4 * 150);
    const PrintLayout without = LayoutPrintedPage(5100, 6600, 600, 600, 800, 600, false, 4);
    EXPECT_EQ(without.imageX, 0);
    EXPECT_EQ(without.imageWidth, 5100);
    EXPECT_EQ(without.legendHeight, 0);
}

}
}
