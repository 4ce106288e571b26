// The office test building as the 3-D view shows it, read through the
// component model and Modax32 the way the program reads it: its object
// sets, the geometry listing, and a render on a real OpenGL window (xcb
// under Xvfb) that shows the colour classes of walls, spaces and windows.
#include "talvane/geometry/ModaxGeometrySource.h"
#include "talvane/view3d/GeometryListing.h"
#include "talvane/view3d/ViewGeometry.h"

#include "platform/tamsel32/tests/OfficeFixture.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <vtkRenderer.h>

#include <map>
#include <set>

namespace talvane::view3d {
namespace {

class Office3D : public tamsel::testing::OfficeModel
{
protected:
    void SetUp() override
    {
        OfficeModel::SetUp();
        ASSERT_NO_FATAL_FAILURE(readAndStartModax());
        ASSERT_EQ(BDLRecalcGeometry(), 1);
        source = std::make_unique<geometry::ModaxGeometrySource>();
        doc.Load3DGeometry(*source, {});
    }
    std::unique_ptr<geometry::ModaxGeometrySource> source;
    CQV2Doc3D doc;
};

TEST_F(Office3D, BothFloorsWallsRoofAndWindowsAreBuilt)
{
    EXPECT_TRUE(doc.Present());
    for (int kind : {1, 4, 12})
        ASSERT_TRUE(doc.Find3DObjectSet(kind) && !doc.Find3DObjectSet(kind)->components.empty()) << kind;
    EXPECT_TRUE(doc.invalidGeometry.empty()) << doc.invalidGeometry[0].name << ": " << doc.invalidGeometry[0].reason;
    // The roof is there (the data access files it by its surface type).
    bool roof = false;
    for (int kind : {4, 7})
        if (const CBDLObjectData* set = doc.Find3DObjectSet(kind))
            for (const auto& c : set->components)
                roof = roof || c->name == "Office 2 Roof";
    EXPECT_TRUE(roof);
    // The spaces of two floors at two heights.
    std::set<long> floorHeights;
    for (const auto& c : doc.Find3DObjectSet(1)->components)
        floorHeights.insert(std::lround(c->cells.points[0].z * 10));
    EXPECT_EQ(floorHeights.size(), 2u);
    // Every window is in front of its wall or on both sides of it.
    for (const auto& c : doc.Find3DObjectSet(12)->components)
        EXPECT_TRUE(c->classFlags == kFlagPlain || c->classFlags == 0x12 || c->classFlags == 0x21) << c->name;
}

TEST_F(Office3D, ListingHasARowForEveryVertexOfEveryPolygon)
{
    std::size_t vertices = 0;
    std::vector<CollectedPolygon> polygons;
    for (int kind = 0; kind < kGeometryKindCount; ++kind) {
        CollectGeometryPolygons(*source, kind, polygons, true);
        for (const auto& p : polygons)
            vertices += p.record[0];
    }
    const auto rows = GeometryListingRows(*source);
    EXPECT_EQ(rows.size(), vertices);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].type, "Space"); // the model gives floors no polygon of their own
    EXPECT_FALSE(rows[0].name.empty());
}

// The colour class of a pixel: the kind whose fill has the nearest hue.
int colourClass(QColor c, const std::vector<int>& kinds)
{
    const ViewDefaults d = ViewDefaults::BuiltIn();
    const double sum = c.redF() + c.greenF() + c.blueF();
    if (sum < 0.1)
        return -1;
    int best = -1;
    double bestDistance = 0.15;
    for (int kind : kinds) {
        const Rgb& w = d.fillBlack[kind];
        const double ws = w.r + w.g + w.b;
        const double distance = std::abs(c.redF() / sum - w.r / ws) + std::abs(c.greenF() / sum - w.g / ws) +
            std::abs(c.blueF() / sum - w.b / ws);
        if (distance < bestDistance) {
            best = kind;
            bestDistance = distance;
        }
    }
    return best;
}

TEST_F(Office3D, RenderShowsWallsRoofAndWindows)
{
    QString reason;
    ASSERT_TRUE(OpenGLAvailable(&reason)) << reason.toStdString() << " Run this test under Xvfb on xcb.";
    ViewServices services;
    CViewGeometry view(doc, services);
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // From the south-west and above, so that roof and two facades show.
    view.repaint();
    // The building's extent (the compass reaches far beyond it).
    double bounds[6] = {1e30, -1e30, 1e30, -1e30, 1e30, -1e30};
    for (int kind : {4, 7})
        for (const auto& c : doc.Find3DObjectSet(kind)->components)
            for (const Point3& p : c->cells.points) {
                const double v[3] = {p.x, p.y, p.z};
                for (int a = 0; a < 3; ++a) {
                    bounds[2 * a] = std::min(bounds[2 * a], v[a]);
                    bounds[2 * a + 1] = std::max(bounds[2 * a + 1], v[a]);
                }
            }
    const double cx = (bounds[0] + bounds[1]) / 2, cy = (bounds[2] + bounds[3]) / 2, cz = (bounds[4] + bounds[5]) / 2;
    const double size = std::max(bounds[1] - bounds[0], bounds[3] - bounds[2]);
    doc.noSavedCamera = false;
    doc.camera = {{0, 0}, {cx - 0.8 * size, cy - 1.2 * size, cz + 0.9 * size}, {cx, cy, cz}, {0, 0, 1}, 30};
    view.ApplyCameraSettings();
    view.Renderer()->ResetCameraClippingRange();
    view.repaint();
    const QImage image = view.GrabImage();
    if (qEnvironmentVariableIsSet("VIEW3D_SAVE"))
        image.save(qEnvironmentVariable("VIEW3D_SAVE") + "/office.png");
    std::map<int, int> counts;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            ++counts[colourClass(image.pixelColor(x, y), {1, 4, 12})];
    EXPECT_GT(counts[4], 1000) << "exterior walls and roof";
    EXPECT_GT(counts[1], 500) << "spaces";
    EXPECT_GT(counts[12], 200) << "windows";
}

}
}

int main(int argc, char** argv)
{
    talvane::view3d::SetDefaultSurfaceFormat();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
