#include "talvane/planview/CADFileLinks.h"

#include "common/MessageBox.h"
#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace talvane::planview;
namespace fs = std::filesystem;

namespace {

// The CADFile components and the floors' links as the building database
// would hold them.
struct FakeCADFileStore : CADFileStore
{
    struct Entry
    {
        std::string name, fileName;
        int offset = 0;
        bool placed = false;
        CADPlacement placement;
    };
    std::vector<Entry> entries;
    std::map<int, std::string> floorLinks;
    bool refuseWrites = false;

    int NumCADFiles() const override { return static_cast<int>(entries.size()); }
    std::string Name(int i) const override { return entries[i].name; }
    std::string FileName(int i) const override { return entries[i].fileName; }
    int FilePathOffset(int i) const override { return entries[i].offset; }
    bool Placement(int i, CADPlacement& p) const override
    {
        p = entries[i].placement;
        return entries[i].placed;
    }
    bool SetFileLocation(int i, const std::string& fileName, int offset) override
    {
        if (refuseWrites)
            return false;
        entries[i].fileName = fileName;
        entries[i].offset = offset;
        return true;
    }
    std::string FloorCADFile(int floor) const override
    {
        const auto it = floorLinks.find(floor);
        return it == floorLinks.end() ? std::string() : it->second;
    }
};

// A project folder P/X with the project file and a drawing P/d/a.dxf.
// A folder of its own for each test: the tests of this file run at once.
struct ProjectTree
{
    talvane::testing::TempDir dir{"planview-cad-links"};
    fs::path root = dir.path();
    std::string project, drawing;
    ProjectTree()
    {
        fs::create_directories(root / "P" / "X");
        fs::create_directories(root / "P" / "d");
        project = (root / "P" / "X" / "x.qv2").string();
        drawing = (root / "P" / "d" / "a.dxf").string();
        fs::copy_file(fs::path(QUILLET_TEST_DATA) / "office-outline.dxf", drawing);
    }
};

std::unique_ptr<quillet::CadDrawing> readDrawing(const std::string& path, const std::string& name)
{
    auto drawing = std::make_unique<quillet::CadDrawing>();
    EXPECT_TRUE(drawing->ReadFile(path, name)) << drawing->lastError();
    return drawing;
}

} // namespace

// Save: the drawing's location goes into its component relative to the
// project; reopen: the drawing is read again from the full path, placed as
// stored, and the floor whose DiagData names it shows it.
TEST(CADFileLinks, SavedDrawingIsThereAgainAfterReopening)
{
    ProjectTree tree;
    FakeCADFileStore store;
    store.entries.push_back({"Outline", "", 0, true, {1, 1.0, 10.0, 20.0, 30.0}});
    store.floorLinks[7] = "Outline";

    CDocumentGeometry session;
    session.Drawings().push_back(readDrawing(tree.drawing, "Outline"));
    EXPECT_EQ(StoreCADFilePaths(session, store, tree.project), 1);
    EXPECT_EQ(store.entries[0].fileName, "d/a.dxf");
    EXPECT_EQ(store.entries[0].offset, 2);

    CDocumentGeometry reopened;
    reopened.SetFloorDrawingLookup([&](int floor) { return store.FloorCADFile(floor); });
    const auto result = LoadCADFiles(reopened, store, tree.project, false);
    EXPECT_EQ(result.loaded, 1);
    EXPECT_TRUE(result.problems.empty());
    auto* drawing = reopened.CADFile(reopened.DrawingOfFloor(7));
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(fs::path(drawing->GetPathFileName()), fs::path(tree.drawing));
    EXPECT_GT(drawing->entityCount(), 0);
    EXPECT_DOUBLE_EQ(drawing->scale(), 1.0);
    EXPECT_DOUBLE_EQ(drawing->originX(), 10.0);
    EXPECT_DOUBLE_EQ(drawing->originY(), 20.0);
    EXPECT_DOUBLE_EQ(drawing->azimuth(), 30.0);
    EXPECT_EQ(reopened.DrawingOfFloor(8), "");

    // A new project forgets the drawings and the session's floor links.
    reopened.AssignDrawingToFloor(9, "Outline");
    reopened.FreeCADFiles();
    EXPECT_TRUE(reopened.Drawings().empty());
    EXPECT_EQ(reopened.DrawingOfFloor(9), "");
}

// A project and its drawing moved together: the relative path still finds it.
TEST(CADFileLinks, ProjectMovedWithItsDrawingsStillFindsThem)
{
    ProjectTree tree;
    FakeCADFileStore store;
    store.entries.push_back({"Outline", "d\\a.dxf", 2});
    fs::rename(tree.root / "P", tree.root / "Q");
    CDocumentGeometry document;
    const auto result = LoadCADFiles(document, store, (tree.root / "Q" / "X" / "x.qv2").string(), false);
    ASSERT_EQ(result.loaded, 1);
    EXPECT_EQ(fs::path(document.Drawings()[0]->GetPathFileName()), tree.root / "Q" / "d" / "a.dxf");
}

// A missing or unreadable drawing is named, the others still load, and a
// drawing found only under its stored full name gets its new place stored.
TEST(CADFileLinks, MissingAndBrokenDrawingsAreNamedAndPassedOver)
{
    ProjectTree tree;
    const std::string broken = (tree.root / "P" / "d" / "broken.dxf").string();
    std::ofstream(broken) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\nabc\n";
    FakeCADFileStore store;
    store.entries.push_back({"Gone", "d/gone.dxf", 2});
    store.entries.push_back({"Broken", "d/broken.dxf", 2});
    store.entries.push_back({"Outline", tree.drawing, 3}); // offset wrong, full name right
    store.entries.push_back({"", "d/a.dxf", 2}); // no name: not a drawing
    std::vector<std::string> shown;
    talvane::common::ScopedMessageBoxHandler answer([&](const MessageBoxRequest& request) {
        shown.emplace_back(request.text);
        return reply::kOk;
    });
    CDocumentGeometry document;
    const auto result = LoadCADFiles(document, store, tree.project);
    EXPECT_EQ(result.loaded, 1);
    ASSERT_EQ(result.problems.size(), 2u);
    EXPECT_NE(result.problems[0].find("gone.dxf"), std::string::npos);
    EXPECT_NE(result.problems[1].find("broken.dxf"), std::string::npos);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("gone.dxf"), std::string::npos);
    EXPECT_EQ(document.FindCADFile("Outline"), 0);
    EXPECT_EQ(store.entries[2].fileName, "d/a.dxf");
    EXPECT_EQ(store.entries[2].offset, 2);
}

// A drawing too large to read, a folder or a pipe is named with its reason,
// never read whole or waited on; the project opens with the drawings that
// could be read.
TEST(CADFileLinks, DrawingsThatCannotBeReadSafelyAreNamedAndPassedOver)
{
    ProjectTree tree;
    const fs::path d = tree.root / "P" / "d";
    fs::create_directories(d / "folder.dxf");
    ASSERT_EQ(::mkfifo((d / "pipe.dxf").c_str(), 0600), 0);
    {
        std::ofstream(d / "huge.dxf");
    }
    fs::resize_file(d / "huge.dxf", quillet::kMaxDrawingFileBytes + 1); // sparse: no disk is used
    FakeCADFileStore store;
    store.entries.push_back({"Huge", "d/huge.dxf", 2});
    store.entries.push_back({"Folder", "d/folder.dxf", 2});
    store.entries.push_back({"Pipe", "d/pipe.dxf", 2});
    store.entries.push_back({"Outline", "d/a.dxf", 2});
    CDocumentGeometry document;
    const auto result = LoadCADFiles(document, store, tree.project, false);
    EXPECT_EQ(result.loaded, 1);
    EXPECT_EQ(document.FindCADFile("Outline"), 0);
    ASSERT_EQ(result.problems.size(), 3u);
    EXPECT_NE(result.problems[0].find("huge.dxf: the drawing file holds " +
                  std::to_string(quillet::kMaxDrawingFileBytes + 1) + " bytes, more than the"),
        std::string::npos)
        << result.problems[0];
    EXPECT_NE(result.problems[1].find("folder.dxf"), std::string::npos) << result.problems[1];
    EXPECT_NE(result.problems[2].find("pipe.dxf"), std::string::npos) << result.problems[2];
}

// A missing drawing is looked for where the user says: the file chosen is
// read for the same component and its new place stored; one passed over, or
// a choice that does not exist, is named like any missing drawing.
TEST(CADFileLinks, MissingDrawingIsLookedForWhereTheUserSays)
{
    ProjectTree tree;
    const fs::path moved = tree.root / "elsewhere" / "plan.dxf";
    fs::create_directories(moved.parent_path());
    fs::rename(tree.drawing, moved);
    struct Case
    {
        std::string chosen;
        int loaded;
    };
    for (const Case& c : {Case{moved.string(), 1}, Case{"", 0}, Case{(tree.root / "nothing.dxf").string(), 0}}) {
        FakeCADFileStore store;
        store.entries.push_back({"Outline", "d/a.dxf", 2});
        std::vector<std::string> asked;
        CDocumentGeometry document;
        const auto result = LoadCADFiles(document, store, tree.project, false, [&](const std::string& missing) {
            asked.push_back(missing);
            return c.chosen;
        });
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(fs::path(asked[0]), fs::path(tree.drawing));
        EXPECT_EQ(result.loaded, c.loaded);
        EXPECT_EQ(result.problems.size(), c.loaded == 1 ? 0u : 1u);
        if (c.loaded == 1) {
            EXPECT_EQ(document.FindCADFile("Outline"), 0);
            EXPECT_EQ(store.NumCADFiles(), 1); // no second component for the same drawing
            EXPECT_EQ(store.entries[0].fileName, "elsewhere/plan.dxf");
            EXPECT_EQ(store.entries[0].offset, 3);
        } else {
            EXPECT_EQ(store.entries[0].fileName, "d/a.dxf");
        }
    }
}

// Nothing is stored for a project without a real path, a drawing that does
// not exist or a component that is not there.
TEST(CADFileLinks, StoringNeedsARealProjectDrawingAndComponent)
{
    ProjectTree tree;
    FakeCADFileStore store;
    store.entries.push_back({"Outline", "", 0});
    EXPECT_FALSE(StoreCADFilePath(store, tree.drawing, "", "Outline"));
    EXPECT_FALSE(StoreCADFilePath(store, (tree.root / "none.dxf").string(), tree.project, "Outline"));
    EXPECT_FALSE(StoreCADFilePath(store, tree.drawing, tree.project, "Other"));
    EXPECT_EQ(store.entries[0].fileName, "");
    EXPECT_TRUE(StoreCADFilePath(store, tree.drawing, tree.project, "Outline"));
    EXPECT_EQ(store.entries[0].fileName, "d/a.dxf");
}
