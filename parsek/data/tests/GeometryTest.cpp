// Polygons, the coordinate transform, the geometry update and the geometry
// data of the loads program, read back through the simulation data file's
// own decoder.
#include "data/Geometry.h"
#include "bdlfile/Units.h"
#include "data/CoordTransform.h"
#include "data/GeometryData.h"
#include "data/Polygon.h"
#include "data/SpaceData.h"
#include "stdfile/StdFile.h"

#include "../../tests/DataFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <regex>
#include <vector>

namespace parsek {
namespace {

namespace fs = std::filesystem;
using namespace bdl::Cmd;

std::vector<Word> triples(std::initializer_list<float> xyz)
{
    std::vector<Word> w;
    for (const float f : xyz)
        w.push_back(realWord(f));
    return w;
}

float at(const std::vector<Word>& v, std::size_t i) { return REALVIEW(v[i]); }

// The one polygon sum: the signed area and perimeter in the plan, and the
// area of a polygon however it lies in space.
TEST(PolygonSums, PlanAndSpaceAreas)
{
    using V = std::array<double, 3>;
    struct Case
    {
        const char* what;
        std::vector<V> vertices;
        double signedArea, area, perimeter;
    };
    const Case cases[] = {
        {"ccw square", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 4, 4, 8},
        {"cw square", {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}}, -4, 4, 8},
        // A wall 4 wide and 3 high standing in the x-z plane: no plan area,
        // its edges in the plan run 4 there and back.
        {"upright", {{0, 0, 0}, {4, 0, 0}, {4, 0, 3}, {0, 0, 3}}, 0, 12, 8},
        // A 3 x 4 rectangle raised by 45 degrees about the x axis.
        {"tilted",
            {{0, 0, 0}, {3, 0, 0}, {3, 4 / std::numbers::sqrt2, 4 / std::numbers::sqrt2},
                {0, 4 / std::numbers::sqrt2, 4 / std::numbers::sqrt2}},
            6 * std::numbers::sqrt2, 12, 6 + 4 * std::numbers::sqrt2},
        {"no vertices", {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PolygonSums s = polygonSums<double>(c.vertices);
        EXPECT_NEAR(s.signedArea(), c.signedArea, 1e-12);
        EXPECT_NEAR(s.area(), c.area, 1e-12);
        EXPECT_NEAR(s.perimeter, c.perimeter, 1e-12);
    }
}

TEST(PolygonArea, MeasuresAndFindsFaults)
{
    struct Case
    {
        const char* what;
        std::vector<Word> vertices;
        float area, perimeter;
        bool duplicate, complete;
    };
    std::vector<Case> cases = {
        {"ccw triangle", triples({0, 0, 0, 4, 0, 0, 0, 3, 0}), 6, 12, false, true},
        {"cw square", triples({0, 0, 0, 0, 10, 0, 10, 10, 0, 10, 0, 0}), -100, 40, false, true},
        {"first equals last", triples({0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 0, 0}), 8, 8 + 4 * std::numbers::sqrt2_v<float>,
            true, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PolygonMeasure m = POLYAREA(static_cast<int>(c.vertices.size() / 3), c.vertices, true);
        EXPECT_FLOAT_EQ(m.area, c.area);
        EXPECT_NEAR(m.perimeter, c.perimeter, 1e-4);
        EXPECT_EQ(m.duplicate, c.duplicate);
        EXPECT_EQ(m.complete, c.complete);
    }
    std::vector<Word> open = triples({0, 0, 0, 4, 0, 0, 0, 3, 0});
    open[7] = kMarkNoDefault; // the third vertex has no y
    const PolygonMeasure m = POLYAREA(3, open, true);
    EXPECT_FALSE(m.complete);
    EXPECT_EQ(m.area, 0.0f);
    EXPECT_EQ(open[6], kMarkRequired);
}

TEST(PolygonXform, TransformCases)
{
    XformParams floorAt;
    struct Case
    {
        const char* what;
        XformParams p;
        int level;
        float zOffset;
        std::array<float, 3> in, out;
    };
    XformParams floor0, floor90, wall, opening;
    floor0.floor(10, 20, 0, 0);
    floor90.floor(10, 20, 0, 90 * kDegToRad);
    wall.wall(0, 0, 0, 0, 90 * kDegToRad);
    opening = wall;
    opening.OX = 2;
    opening.OY = 1;
    const Case cases[] = {
        {"floor azimuth 0", floor0, kLevelFloor, 0, {1, 2, 0}, {11, 22, 0}},
        {"floor azimuth 90", floor90, kLevelFloor, 0, {1, 2, 0}, {12, 19, 0}},
        {"vertical wall", wall, kLevelWall, 0, {1, 2, 0}, {-1, 0, 2}},
        {"wall normal tip", wall, kLevelWall, 0, {0, 0, 1}, {0, 1, 0}},
        {"opening behind its wall", opening, kLevelOpening, 0.5f, {0, 0, 0}, {-2, -0.5f, 1}},
        {"space only", XformParams{}, kLevelSpace, 0, {3, 4, 5}, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Word> v = triples({c.in[0], c.in[1], c.in[2]});
        ASSERT_TRUE(POLYXFORM(c.p, v, 1, c.level, c.zOffset));
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(at(v, i), c.out[i], 1e-5) << "coordinate " << i;
    }
}

TEST(PolygonXform, AnUnsetVertexLeavesThePolygonAsItWasAndSaysSo)
{
    XformParams p;
    p.floor(10, 20, 0, 0);
    for (const Word marker : {kMarkRequired, kMarkUnused, kMarkNoDefault, kMarkSimCalc}) {
        SCOPED_TRACE(marker);
        for (const std::size_t unset : {3u, 4u}) {
            std::vector<Word> v = triples({0, 0, 0, 1, 0, 0, 1, 1, 0});
            v[unset] = marker;
            const std::vector<Word> before = v;
            EXPECT_FALSE(POLYXFORM(p, v, 3, kLevelFloor, 0));
            EXPECT_EQ(v[3], kMarkRequired);
            for (std::size_t i : {0u, 1u, 2u, 6u, 7u, 8u})
                EXPECT_EQ(v[i], before[i]);
        }
        // an unset z is 0
        std::vector<Word> v = triples({1, 2, 0});
        v[2] = marker;
        ASSERT_TRUE(POLYXFORM(p, v, 1, kLevelFloor, 0));
        EXPECT_EQ(at(v, 2), 0.0f);
    }
    // Coordinates among the markers' values are set all the same.
    std::vector<Word> v = triples({-70000.0f, -95000.0f, -80000.0f});
    ASSERT_TRUE(POLYXFORM(p, v, 1, kLevelFloor, 0));
    EXPECT_EQ(at(v, 0), -70000.0f + 10);
    EXPECT_EQ(at(v, 1), -95000.0f + 20);
    EXPECT_EQ(at(v, 2), -80000.0f);
}

// Rigid motions keep every edge length and the area of a plane polygon.
TEST(PolygonXform, PropertyTransformsKeepEdgeLengthsAndAreas)
{
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<float> coord(-50, 50), angle(-360, 360), tilt(0, 180), small(0, 3);
    const auto area3 = [](const std::vector<Word>& v, int n) {
        double nx = 0, ny = 0, nz = 0; // Newell's normal
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            const double x1 = at(v, 3 * i), y1 = at(v, 3 * i + 1), z1 = at(v, 3 * i + 2);
            const double x2 = at(v, 3 * j), y2 = at(v, 3 * j + 1), z2 = at(v, 3 * j + 2);
            nx += (y1 - y2) * (z1 + z2);
            ny += (z1 - z2) * (x1 + x2);
            nz += (x1 - x2) * (y1 + y2);
        }
        return 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
    };
    const auto edge = [](const std::vector<Word>& v, int i, int n) {
        const int j = (i + 1) % n;
        return std::hypot(
            at(v, 3 * i) - at(v, 3 * j), at(v, 3 * i + 1) - at(v, 3 * j + 1), at(v, 3 * i + 2) - at(v, 3 * j + 2));
    };
    for (int trial = 0; trial < 300; ++trial) {
        const int n = 3 + static_cast<int>(rng() % 10);
        // A star-shaped polygon around a random centre, in the local plane.
        std::vector<Word> v;
        const float cx = coord(rng), cy = coord(rng);
        for (int i = 0; i < n; ++i) {
            const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
            const float r = 1 + small(rng) * 5;
            for (const float f : {cx + r * std::cos(a), cy + r * std::sin(a), 0.0f})
                v.push_back(realWord(f));
        }
        XformParams p;
        p.floor(coord(rng), coord(rng), coord(rng), angle(rng) * kDegToRad);
        p.space(coord(rng), coord(rng), coord(rng), angle(rng) * kDegToRad);
        p.wall(coord(rng), coord(rng), coord(rng), angle(rng) * kDegToRad, tilt(rng) * kDegToRad);
        p.OX = coord(rng);
        p.OY = coord(rng);
        const int level = 1 + static_cast<int>(rng() % 4);
        std::vector<Word> moved = v;
        ASSERT_TRUE(POLYXFORM(p, moved, n, level, small(rng)));
        SCOPED_TRACE("trial " + std::to_string(trial) + ", level " + std::to_string(level));
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(edge(moved, i, n), edge(v, i, n), 2e-3 * (1 + edge(v, i, n)));
        EXPECT_NEAR(area3(moved, n), area3(v, n), 2e-3 * (1 + area3(v, n)));
    }
}

class Geometry : public ::testing::Test, public test::DataProcessor
{
protected:
    std::int32_t header(std::int32_t c, int kind, int k) { return ctx.ia.i32(componentBlock(ctx, c, kind) + k); }
    std::vector<float> block(std::int32_t pos)
    {
        std::vector<float> out;
        for (std::int32_t i = 0; i < 3 * ctx.ia.i32(pos); ++i)
            out.push_back(ctx.ia.f32(pos + 1 + i));
        return out;
    }
};

const char* const kWallWithWindow = R"(
"F1" = FLOOR ..
"Room" = SPACE WIDTH = 20 DEPTH = 10 HEIGHT = 10 ..
"C" = CONSTRUCTION TYPE = U-VALUE U-VALUE = 0.2 ..
"G" = GLASS-TYPE TYPE = SHADING-COEF SHADING-COEF = 0.8 ..
"South" = EXTERIOR-WALL CONSTRUCTION = "C" WIDTH = 20 HEIGHT = 10
   AZIMUTH = 180 ..
"Win" = WINDOW GLASS-TYPE = "G" X = 2 Y = 3 WIDTH = 3 HEIGHT = 4
   SETBACK = 0.5 FRAME-WIDTH = 0.1 ..
RUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..
)";

TEST_F(Geometry, WallWithASetbackWindowGivesFivePolygonsDecodedByTheChecker)
{
    read(kWallWithWindow, 0);
    const stdfile::StdFile f = decoded();
    ASSERT_TRUE(f.loads.complete()) << listing();
    const stdfile::Section& g = f.loads.sections[stdfile::kGeometry];
    EXPECT_EQ(g.count, 5);
    EXPECT_EQ(g.words, 65);
    ASSERT_TRUE(g.walked);
    ASSERT_EQ(g.items.size(), 5u);
    EXPECT_EQ(g.items[0].offset + 1, 1u);
    EXPECT_EQ(g.items[1].offset + 1, 14u);
    EXPECT_EQ(g.items[2].offset + 1, 27u);
    EXPECT_EQ(f.loads.header.view.i(stdfile::loadsheader::NGEO), 5);
    EXPECT_EQ(
        f.loads.header.view.i(stdfile::loadsheader::ISHADB) - f.loads.header.view.i(stdfile::loadsheader::IGEOB), 65);
    EXPECT_EQ(header(component("South", EXTERIOR_WALL), EXTERIOR_WALL, geomdataheader::kExteriorWall), 1);
    EXPECT_EQ(header(component("Win", WINDOW), WINDOW, geomdataheader::kOpening), 14);
    EXPECT_EQ(header(component("Win", WINDOW), WINDOW, geomdataheader::kOpening + 4), 27);

    // The top reveal (the second) runs from (w + f, h + f, 0) to (w + f,
    // h + f, s) in the window's frame: transform those local corners the
    // same way and compare.
    XformParams p;
    p.OX = 2;
    p.OY = 3;
    p.wall(0, 0, 0, 180 * kDegToRad, 90 * kDegToRad);
    std::vector<Word> local = triples({3.1f, 4.1f, 0, -0.1f, 4.1f, 0, -0.1f, 4.1f, 0.5f, 3.1f, 4.1f, 0.5f});
    ASSERT_TRUE(POLYXFORM(p, local, 4, kLevelOpening, 0.5f));
    const auto top = polygonVertices(g.item(3));
    ASSERT_EQ(top.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(top[i].x, at(local, 3 * i), 1e-4);
        EXPECT_NEAR(top[i].y, at(local, 3 * i + 1), 1e-4);
        EXPECT_NEAR(top[i].z, at(local, 3 * i + 2), 1e-4);
    }
    // The window itself lies 0.5 behind the wall plane (the wall faces -y).
    const auto glass = polygonVertices(g.item(1));
    for (const auto& v : glass)
        EXPECT_NEAR(v.y, 0.5f, 1e-5);
}

TEST_F(Geometry, MetricInputConvertsEveryCoordinateButNotTheCounts)
{
    read(R"(
"F1" = FLOOR ..
"Room" = SPACE WIDTH = 20 DEPTH = 10 HEIGHT = 10 ..
"South" = EXTERIOR-WALL WIDTH = 20 HEIGHT = 10 ..
)");
    GEOMALL(ctx);
    LoadsBuild b;
    const SectionData english = GEOMDATA(ctx, b);
    ctx.tables.unitSystem[0] = 1;
    ctx.tables.unitFactors[14] = 0.3048f;
    const SectionData metric = GEOMDATA(ctx, b);
    ASSERT_EQ(english.words.size(), 13u);
    ASSERT_EQ(metric.words.size(), 13u);
    EXPECT_EQ(metric.words[0], 4);
    for (std::size_t i = 1; i < 13; ++i)
        EXPECT_FLOAT_EQ(REALVIEW(metric.words[i]),
            bdlkey::convertValue(15, 0.3048f, REALVIEW(english.words[i]), bdlkey::UnitDirection::ToMetric));
}

TEST_F(Geometry, WithoutSurfacesTheSectionIsEmpty)
{
    read("\"F1\" = FLOOR ..\n\"Room\" = SPACE WIDTH = 20 DEPTH = 10 HEIGHT = 10 ..\n"
         "RUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..",
        0);
    const stdfile::StdFile f = decoded();
    ASSERT_TRUE(f.loads.complete());
    const stdfile::Section& g = f.loads.sections[stdfile::kGeometry];
    EXPECT_EQ(g.count, 0);
    EXPECT_EQ(g.words, 1);
}

TEST_F(Geometry, OpeningsGetDevicesAndRevealsOnlyWhenAsked)
{
    read(R"(
"F1" = FLOOR ..
"Room" = SPACE WIDTH = 20 DEPTH = 10 HEIGHT = 10 ..
"South" = EXTERIOR-WALL WIDTH = 20 HEIGHT = 10 ..
"Flat" = WINDOW X = 1 Y = 1 WIDTH = 2 HEIGHT = 2 ..
"Shaded" = WINDOW X = 5 Y = 1 WIDTH = 2 HEIGHT = 2 SETBACK = 0.5
   OVERHANG-W = 4 OVERHANG-D = 2 ..
)");
    const GeometryTotals t = GEOMALL(ctx);
    const std::int32_t flat = component("Flat", WINDOW), shaded = component("Shaded", WINDOW);
    EXPECT_GT(header(flat, WINDOW, geomheader::kMain), 0);
    EXPECT_LE(header(flat, WINDOW, geomheader::kInPlane), 0);
    EXPECT_LE(header(flat, WINDOW, geomheader::kReveals), 0);
    EXPECT_LE(header(flat, WINDOW, geomheader::kOverhang), 0);
    EXPECT_GT(header(shaded, WINDOW, geomheader::kInPlane), 0);
    EXPECT_GT(header(shaded, WINDOW, geomheader::kReveals), 0);
    // wall, flat window, shaded window with its overhang and three reveals
    EXPECT_EQ(t.polygons, 7);
    EXPECT_EQ(t.words, 7 * 13);
    // An overhang given no angle sticks straight out: its outer edge 2 out,
    // level with its inner edge (the wall faces +y).
    const std::vector<float> o = block(header(shaded, WINDOW, geomheader::kOverhang));
    ASSERT_EQ(o.size(), 12u);
    EXPECT_NEAR(o[2], o[5], 1e-5);
    EXPECT_NEAR(o[1] - o[4], 2.0f, 1e-5);
}

// The overhang's angle is its tilt from the perpendicular to the wall: a
// positive one brings the outer edge down toward the window, a negative one
// up, and 90 lays the plate in the wall's plane, down over the window.
TEST_F(Geometry, OverhangAngleTiltsTheOuterEdgeFromThePerpendicular)
{
    struct Tilt
    {
        const char* angle;
        float out, up; // the outer edge from the inner one, for a depth of 2
    };
    const Tilt tilts[] = {{"0", 2.0f, 0.0f}, {"30", std::sqrt(3.0f), -1.0f}, {"-30", std::sqrt(3.0f), 1.0f},
        {"-90", 0.0f, 2.0f}, {"90", 0.0f, -2.0f}};
    std::string text = "\"F1\" = FLOOR ..\n\"Room\" = SPACE WIDTH = 20 DEPTH = 10 HEIGHT = 10 ..\n"
                       "\"South\" = EXTERIOR-WALL WIDTH = 20 HEIGHT = 10 ..\n";
    for (std::size_t i = 0; i < std::size(tilts); ++i)
        text += "\"W" + std::to_string(i) + "\" = WINDOW X = " + std::to_string(1 + 3 * i) +
            " Y = 1 WIDTH = 2 HEIGHT = 2\n   OVERHANG-W = 2 OVERHANG-D = 2 OVERHANG-ANGLE = " + tilts[i].angle +
            " ..\n";
    read(text);
    GEOMALL(ctx);
    for (std::size_t i = 0; i < std::size(tilts); ++i) {
        const std::int32_t window = component("W" + std::to_string(i), WINDOW);
        ASSERT_GT(window, 0) << listing();
        ASSERT_GT(header(window, WINDOW, geomheader::kOverhang), 0) << tilts[i].angle;
        const std::vector<float> o = block(header(window, WINDOW, geomheader::kOverhang));
        ASSERT_EQ(o.size(), 12u) << tilts[i].angle;
        EXPECT_NEAR(o[1] - o[4], tilts[i].out, 1e-5) << tilts[i].angle;
        EXPECT_NEAR(o[2] - o[5], tilts[i].up, 1e-5) << tilts[i].angle;
    }
}

TEST_F(Geometry, AnUnsetVertexIsReportedAgainstItsComponent)
{
    read(R"(
"F1" = FLOOR ..
"Room" = SPACE WIDTH = 20 DEPTH = 10 HEIGHT = 10 ..
"South" = EXTERIOR-WALL WIDTH = 20 HEIGHT = 10 ..
)");
    const std::int32_t wall = component("South", EXTERIOR_WALL);
    GEOMALL(ctx);
    const std::int32_t main = header(wall, EXTERIOR_WALL, geomheader::kMain);
    ASSERT_GT(main, 0);
    // The second vertex's y is left for the simulation to find: the
    // polygon cannot be placed.
    ctx.ia[main + 1 + 3 + 1] = kMarkSimCalc;
    const std::vector<float> before = block(main);
    GeometryTotals t;
    GEOMXFORM(ctx, t, EXTERIOR_WALL, wall);
    EXPECT_EQ(ctx.ia[main + 1 + 3], kMarkRequired);
    EXPECT_EQ(block(main)[0], before[0]);
    const std::string text = listing();
    EXPECT_EQ(count(text, "VERTEX position number 2 is incomplete or undefined"), 1) << text;
}

TEST_F(Geometry, RepeatedUpdatesReuseOrReleaseOutgrownBlocks)
{
    read(R"(
"P" = POLYGON V1 = (0, 0) V2 = (4, 0) V3 = (4, 3) V4 = (2, 5) V5 = (0, 3) ..
"F1" = FLOOR ..
"Room" = SPACE WIDTH = 20 DEPTH = 10 HEIGHT = 10 ..
"South" = EXTERIOR-WALL POLYGON = "P" ..
)");
    const std::int32_t wall = component("South", EXTERIOR_WALL);
    const std::int32_t polygon = componentBlock(ctx, component("P", POLYGON), POLYGON);
    ASSERT_EQ(ctx.ia.i32(polygon + 1), 5);
    geometryRequest(ctx, 1, EXTERIOR_WALL, wall);
    const std::int32_t first = header(wall, EXTERIOR_WALL, geomheader::kMain);
    ASSERT_GT(first, 0);
    EXPECT_EQ(ctx.ia.i32(first), 5);
    const std::int32_t start = ctx.ia.nextFree();
    for (int update = 0; update < 200; ++update) {
        // Other storage is taken between the updates, so a growing block
        // is never the last one.
        ctx.ia.setNextFree(ctx.ia.nextFree() + 7);
        ctx.ia[polygon + 1] = update % 2 == 0 ? 6 : 5;
        geometryRequest(ctx, 1, EXTERIOR_WALL, wall);
        EXPECT_EQ(ctx.ia.i32(header(wall, EXTERIOR_WALL, geomheader::kMain)), update % 2 == 0 ? 6 : 5);
    }
    // One replacement of the largest size at most, besides the 7-word takes.
    EXPECT_LE(ctx.ia.nextFree() - start, 200 * 7 + kMaxPolygonWords + 1);
    // A block that is the last in storage grows in place.
    ctx.ia[polygon + 1] = 5;
    std::int32_t last = 0;
    POLYSET(ctx, 2, realWord(1), realWord(1), 0, last);
    const std::int32_t end = ctx.ia.nextFree();
    POLYSET(
        ctx, 5, 0, 0, polygon + ctx.command(POLYGON).headerWords() + 2 * ctx.command(POLYGON).valueLength() + 1, last);
    EXPECT_EQ(ctx.ia.nextFree(), end + 3);
    EXPECT_EQ(ctx.ia.i32(last), 5);
}

TEST_F(Geometry, DaylightViewAzimuthFollowsTheFirstWallWithAWindow)
{
    read(R"(
"F1" = FLOOR ..
"Room" = SPACE WIDTH = 20 DEPTH = 10 HEIGHT = 10 DAYLIGHTING = YES
   LIGHT-REF-POINT1 = (5, 5, 2.5) ..
"Blind" = EXTERIOR-WALL WIDTH = 20 HEIGHT = 10 AZIMUTH = 180 ..
"East" = EXTERIOR-WALL WIDTH = 10 HEIGHT = 10 AZIMUTH = 90 ..
"Win" = WINDOW X = 1 Y = 1 WIDTH = 2 HEIGHT = 2 ..
)");
    ctx.ia[valuesInForceAt(ctx, component("Room", SPACE), SPACE) + bdl::Pos::SPACE::VIEW_AZIMUTH] = kMarkNoDefault;
    GEOMALL(ctx);
    const std::int32_t rec = header(component("Room", SPACE), SPACE, geomheader::kRefPoint1);
    ASSERT_GT(rec, 0);
    EXPECT_NEAR(ctx.ia.f32(rec + 3), 3.14159f, 1e-5);
    EXPECT_FLOAT_EQ(ctx.ia.f32(rec), 5.0f);
    EXPECT_FLOAT_EQ(ctx.ia.f32(rec + 2), 2.5f);
}

// Two floors turned and moved, walls of every kind, windows and doors.
const char* const kTwoFloors = R"(
"F1" = FLOOR X = 10 Y = 5 Z = 12 AZIMUTH = 30 ..
"Room" = SPACE X = 3 Y = 4 Z = 1 AZIMUTH = 45
   WIDTH = 20 DEPTH = 10 HEIGHT = 10 ..
"South" = EXTERIOR-WALL X = 1 Y = 2 WIDTH = 20 HEIGHT = 10 AZIMUTH = 180 ..
"Win" = WINDOW X = 2 Y = 3 WIDTH = 3 HEIGHT = 4 SETBACK = 0.5 FRAME-WIDTH = 0.1
   OVERHANG-W = 4 OVERHANG-D = 2 OVERHANG-ANGLE = 60 ..
"Door" = DOOR X = 8 WIDTH = 3 HEIGHT = 7 ..
"Roof" = EXTERIOR-WALL Z = 10 WIDTH = 20 HEIGHT = 10 TILT = 0 ..
"Sky" = WINDOW X = 1 Y = 1 WIDTH = 2 HEIGHT = 2 ..
"Slab" = UNDERGROUND-WALL WIDTH = 20 HEIGHT = 10 TILT = 180 ..
"F2" = FLOOR Z = 24 AZIMUTH = 90 ..
"Room 2" = SPACE X = 7 WIDTH = 10 DEPTH = 10 HEIGHT = 10 AZIMUTH = 270 ..
"Part" = INTERIOR-WALL NEXT-TO = "Room" X = 10
   WIDTH = 10 HEIGHT = 10 AZIMUTH = 90 ..
"Pass" = DOOR X = 1 WIDTH = 3 HEIGHT = 7 ..
)";

// A walk of the whole model hands each space's chain to its walls and each
// wall's to its openings; one component's update builds its own. Both must
// place every polygon word for word alike.
TEST_F(Geometry, WholeModelAndOneComponentUpdatesPlaceTheSamePolygons)
{
    read(kTwoFloors);
    const std::int32_t kinds[] = {SPACE, EXTERIOR_WALL, INTERIOR_WALL, UNDERGROUND_WALL, WINDOW, DOOR};
    const auto placed = [&] {
        std::vector<Word> words;
        for (const std::int32_t kind : kinds)
            for (const std::int32_t c : componentsOf(ctx, kind))
                for (int k = geomheader::kMain; k <= geomheader::kReveals; ++k) {
                    const std::int32_t at = header(c, kind, k);
                    const std::int32_t n = at <= 0  ? 0
                        : k == geomheader::kReveals ? 3 * kRevealBlockWords
                                                    : kVertexWords * ctx.ia.i32(at) + 1;
                    for (std::int32_t i = 0; i < n; ++i)
                        words.push_back(ctx.ia[at + i]);
                    if (kind != WINDOW && kind != DOOR)
                        break;
                }
        return words;
    };
    const GeometryTotals whole = GEOMALL(ctx);
    // three walls and the interior one; the window with its overhang and
    // reveals, three more openings
    EXPECT_EQ(whole.polygons, 4 + 5 + 3) << listing();
    const std::vector<Word> walked = placed();
    for (const std::int32_t kind : kinds) {
        SCOPED_TRACE(kind);
        for (const std::int32_t c : componentsOf(ctx, kind))
            geometryRequest(ctx, 1, kind, c);
        EXPECT_EQ(placed(), walked);
    }
}

// The children of each parent, asked for in the order of a walk, against it,
// and again, must be what a scan of every component finds: with the children
// in their parents' order, and again with two windows' parents swapped.
TEST_F(Geometry, ChildrenOfEachParentInAnyOrderOfAsking)
{
    read(kTwoFloors);
    const auto check = [&] {
        for (const std::int32_t kind : {SPACE, EXTERIOR_WALL, INTERIOR_WALL, UNDERGROUND_WALL, WINDOW, DOOR}) {
            SCOPED_TRACE(kind);
            const ChildrenOf children(ctx, kind);
            const std::vector<std::int32_t> all = componentsOf(ctx, kind);
            const std::int32_t last = all.empty() ? 0 : all.back();
            std::vector<std::int32_t> asked;
            for (std::int32_t p = 0; p <= last + 1; ++p)
                asked.push_back(p);
            for (std::int32_t p = last + 1; p >= 0; --p)
                asked.push_back(p);
            for (std::int32_t p = 0; p <= last + 1; p += 2)
                asked.insert(asked.end(), {p, p});
            for (const std::int32_t p : asked) {
                std::vector<std::int32_t> scanned;
                for (const std::int32_t c : all)
                    if (parentOf(ctx, c) == p)
                        scanned.push_back(c);
                const std::span<const std::int32_t> got = children.of(p);
                EXPECT_EQ(std::vector<std::int32_t>(got.begin(), got.end()), scanned) << "parent " << p;
            }
        }
    };
    check();
    Word& win = componentRow(ctx, component("Win", WINDOW)).parent();
    Word& sky = componentRow(ctx, component("Sky", WINDOW)).parent();
    ASSERT_LT(win, sky);
    std::swap(win, sky);
    check();
}

// A component's parent is the absolute value of its reference word; the
// most negative word, which has none, names no parent, and the walk leaves
// the space alone.
TEST_F(Geometry, ParentWordsNameTheirComponentOrNone)
{
    read(kTwoFloors);
    const std::int32_t room = component("Room", SPACE), floor = component("F1", FLOOR);
    const struct
    {
        Word word;
        std::int32_t parent;
    } cases[] = {{floor, floor}, {-floor, floor}, {0, 0}, {std::numeric_limits<Word>::min(), 0}};
    for (const auto& c : cases) {
        componentRow(ctx, room).parent() = c.word;
        EXPECT_EQ(parentOf(ctx, room), c.parent) << c.word;
    }
    const GeometryTotals whole = GEOMALL(ctx);
    EXPECT_EQ(whole.polygons, 1) << "only the second floor's interior wall";
}

// The office test building with its conference room turned a quarter turn
// and moved: three surfaces' absolute vertices, worked by hand.
TEST_F(Geometry, OfficeSurfacesReachTheDataFileInBuildingCoordinates)
{
    const fs::path data = fs::path(PARSEK_TEST_DATA) / "office";
    std::string text = test::readFile(data / "office.inp");
    text = std::regex_replace(
        text, std::regex("##include office-materials.inc"), test::readFile(data / "office-materials.inc"));
    for (const char* control : {"INPUT LOADS ..", "END ..", "COMPUTE LOADS ..", "STOP .."})
        text = std::regex_replace(text, std::regex(std::string("\n") + control), "\n");
    text = std::regex_replace(
        text, std::regex("(\"Conference\" = SPACE\n   LIKE \"Office 2\")"), "$1\n   X = 60 AZIMUTH = 90");
    read(text, 0);
    const stdfile::StdFile f = decoded();
    ASSERT_TRUE(f.loads.complete()) << listing();
    const stdfile::Section& g = f.loads.sections[stdfile::kGeometry];
    ASSERT_TRUE(g.walked);
    const auto polygonAt = [&](std::int32_t position) {
        for (std::size_t k = 0; k < g.items.size(); ++k)
            if (g.items[k].offset + 1 == static_cast<std::size_t>(position))
                return stdfile::polygonVertices(g.item(k));
        ADD_FAILURE() << "no polygon at " << position;
        return std::vector<stdfile::Vertex>{};
    };
    struct Surface
    {
        const char* name;
        int kind, headerWord;
        std::vector<std::array<float, 3>> vertices;
    };
    // West wall (azimuth 270) of a space at (60, 0) turned by 90 on floor 2
    // at z 12: local (x, y) -> wall (0, -x, y) -> space (60 + y', -x', z).
    const Surface surfaces[] = {
        {"Conference West", EXTERIOR_WALL, geomdataheader::kExteriorWall,
            {{60, 0, 22}, {60, 0, 12}, {35, 0, 12}, {35, 0, 22}}},
        {"Conference W Win", WINDOW, geomdataheader::kOpening, {{60, 0, 16}, {60, 0, 12}, {48, 0, 12}, {48, 0, 16}}},
        // A flat roof (tilt 0, azimuth 0): (x, y) -> (-x, -y), lifted to 12.
        {"Office 2 Roof", EXTERIOR_WALL, geomdataheader::kExteriorWall,
            {{0, -25, 12}, {0, 0, 12}, {-40, 0, 12}, {-40, -25, 12}}},
    };
    for (const Surface& s : surfaces) {
        SCOPED_TRACE(s.name);
        const std::int32_t c = component(s.name, s.kind);
        ASSERT_GT(c, 0);
        const auto v = polygonAt(header(c, s.kind, s.headerWord));
        ASSERT_EQ(v.size(), s.vertices.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            EXPECT_NEAR(v[i].x, s.vertices[i][0], 1e-4) << "vertex " << i;
            EXPECT_NEAR(v[i].y, s.vertices[i][1], 1e-4) << "vertex " << i;
            EXPECT_NEAR(v[i].z, s.vertices[i][2], 1e-4) << "vertex " << i;
        }
    }
}

TEST_F(Geometry, PolygonChecksCountTheVerticesUpToTheFirstGap)
{
    ctx.reader.diag.printLevel = 10;
    read(R"(
"Two" = POLYGON V1 = (0, 0) V2 = (1, 0) ..
"Gap" = POLYGON V1 = (0, 0) V2 = (4, 0) V3 = (4, 4) V5 = (0, 4) ..
"Clockwise" = POLYGON V1 = (0, 0) V2 = (0, 10) V3 = (10, 10) V4 = (10, 0) ..
"Twice" = POLYGON V1 = (0, 0) V2 = (4, 0) V3 = (4, 4) V4 = (0, 0) ..
)");
    const auto count = [&](const char* name) {
        return ctx.ia.i32(componentBlock(ctx, component(name, POLYGON), POLYGON) + 1);
    };
    EXPECT_EQ(count("Two"), 2);
    EXPECT_EQ(count("Gap"), 3);
    EXPECT_EQ(count("Clockwise"), 4);
    const std::string text = listing();
    EXPECT_EQ(test::occurrences(text, "Less than three VERTICES specified"), 1) << text;
    EXPECT_EQ(test::occurrences(text, "VERTICES are not counter-clockwise"), 2) << text;
    EXPECT_EQ(test::occurrences(text, "Two VERTICES are identical"), 1) << text;
}

} // namespace
} // namespace parsek
