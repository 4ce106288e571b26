#include "talvane/planview/DocumentGeometry.h"
#include "common/testing/TempDir.h"

#include "talvane/geometry/tests/FakeGeometrySource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace talvane::planview;
using namespace talvane::geometry;
using talvane::geometry::testing::FakeGeometrySource;

namespace {

// A folder of its own for each test: the tests of this file run at once.
struct TempTree
{
    talvane::testing::TempDir dir{"planview-paths"};
    std::filesystem::path root = dir.path();
    TempTree()
    {
        std::filesystem::create_directories(root / "P" / "X");
        std::filesystem::create_directories(root / "P" / "d");
        std::filesystem::create_directories(root / "elsewhere");
        std::ofstream(root / "P" / "d" / "a.dxf") << "0\nEOF\n";
    }
};

} // namespace

TEST(CADFilePaths, StoredRelativeToTheProjectAndRebuilt)
{
    TempTree tree;
    const std::string project = (tree.root / "P" / "X" / "x.qv2").string();
    const std::string drawing = (tree.root / "P" / "d" / "a.dxf").string();
    StoredCADFilePath stored;
    ASSERT_TRUE(MakeStoredCADFilePath(drawing, project, stored));
    EXPECT_EQ(stored.fileName, "d/a.dxf");
    EXPECT_EQ(stored.offset, 2);
    EXPECT_EQ(FullCADFilePath(stored.fileName, stored.offset, project), drawing);
    // A path stored with the other separator reads the same.
    EXPECT_EQ(FullCADFilePath("d\\a.dxf", 2, project), drawing);
    // Beside the project file: offset 1.
    ASSERT_TRUE(MakeStoredCADFilePath(drawing, (tree.root / "P" / "d" / "y.qv2").string(), stored));
    EXPECT_EQ(stored.fileName, "a.dxf");
    EXPECT_EQ(stored.offset, 1);

    // Only the root in common: the full path with offset 0.
    ASSERT_TRUE(MakeStoredCADFilePath(drawing, "/nowhere-else/proj/x.qv2", stored));
    EXPECT_EQ(stored.fileName, drawing);
    EXPECT_EQ(stored.offset, 0);
    EXPECT_EQ(FullCADFilePath(stored.fileName, 0, "/nowhere-else/proj/x.qv2"), drawing);

    // A missing drawing or a project without a real path stores nothing.
    EXPECT_FALSE(MakeStoredCADFilePath((tree.root / "missing.dxf").string(), project, stored));
    EXPECT_FALSE(MakeStoredCADFilePath(drawing, "/untitled/Untitled", stored));
    // More levels than the project path has: the stored name as it stands.
    EXPECT_EQ(FullCADFilePath("d/a.dxf", 9, "/p/x.qv2"), "d/a.dxf");
}

TEST(CADFilePaths, ScaleFromUnitsAndValue)
{
    EXPECT_DOUBLE_EQ(DrawingScaleFromUnits(2, 100.0), 0.3048);
    EXPECT_DOUBLE_EQ(DrawingScaleFromUnits(0, 1.0), 12.0);
    EXPECT_DOUBLE_EQ(DrawingScaleFromUnits(3, 1.0), 0.3048);
    EXPECT_DOUBLE_EQ(DrawingScaleFromUnits(4, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(DrawingScaleFromUnits(1, 0.0), 0.0);

    // What the properties dialog shows: a read drawing in inches (scale 12)
    // or feet (1) shows 1, one in feet read as meters 0.3048, unset 1.
    EXPECT_DOUBLE_EQ(DrawingUnitsValue(0, 12.0), 1.0);
    EXPECT_DOUBLE_EQ(DrawingUnitsValue(1, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(DrawingUnitsValue(3, 1.0), 0.3048);
    EXPECT_DOUBLE_EQ(DrawingUnitsValue(2, 0.0), 1.0);
    for (int units = 0; units < 4; ++units)
        EXPECT_DOUBLE_EQ(DrawingScaleFromUnits(units, DrawingUnitsValue(units, 2.5)), 2.5);
}

TEST(DocumentGeometry, RebuildKeepsTheActiveFloorInRangeAndSelects)
{
    FakeGeometrySource source;
    const int f1 = source.add(kCmdFloor, "Floor 1");
    const int f2 = source.add(kCmdFloor, "Floor 2");
    const int space = source.add(kCmdSpace, "Office", f2);
    source.setBlock(kGeoFloor, f1, {{0, 0, 0}, {60, 0, 0}, {60, 40, 0}, {0, 40, 0}});
    source.setBlock(kGeoFloor, f2, {{0, 0, 10}, {60, 0, 10}, {60, 40, 10}, {0, 40, 10}});
    source.setBlock(kGeoSpace, space, {{0, 0, 10}, {30, 0, 10}, {30, 40, 10}, {0, 40, 10}});

    CDocumentGeometry doc;
    doc.SetActiveFloor(7);
    doc.Build2DGeometry(source);
    ASSERT_EQ(doc.Floors().size(), 2u);
    EXPECT_EQ(doc.ActiveFloor(), 0);

    EXPECT_TRUE(doc.SelectGeometryObject(space, kCmdSpace));
    EXPECT_EQ(doc.ActiveFloor(), 1);
    ASSERT_NE(doc.SelectedObject(), nullptr);
    EXPECT_EQ(doc.SelectedObject()->name, "Office");
    EXPECT_FALSE(doc.SelectGeometryObject(999, kCmdSpace));

    // A built model is not read again until it is invalidated.
    source.lists.clear();
    doc.Build2DGeometry(source);
    EXPECT_EQ(doc.Floors().size(), 2u);
    doc.Invalidate2DGeometry();
    EXPECT_EQ(doc.SelectedObject(), nullptr);
    doc.Build2DGeometry(source);
    EXPECT_TRUE(doc.Floors().empty());
}

TEST(DocumentGeometry, DrawingsAreFoundByTheirComponentName)
{
    CDocumentGeometry doc;
    for (const char* name : {"CAD File 1", "CAD File 2"}) {
        auto d = std::make_unique<quillet::CadDrawing>();
        d->setComponentName(name);
        doc.Drawings().push_back(std::move(d));
    }
    EXPECT_EQ(doc.FindCADFile("CAD File 2"), 1);
    EXPECT_EQ(doc.FindCADFile("cad file 2"), -1);
    doc.AssignDrawingToFloor(12, "CAD File 1");
    EXPECT_EQ(doc.CADFile(doc.DrawingOfFloor(12)), doc.Drawings()[0].get());
    EXPECT_EQ(doc.CADFile(doc.DrawingOfFloor(13)), nullptr);
}
