/*
 * These lines take one CAD drawing's location through the real building database and a project
 * file on disk. The fixture opens the database, makes one diagram and lays out a project folder
 * with a copied drawing in a neighbouring folder. The test then has a rule list make the CAD file
 * component, stores the drawing's path, writes the project, empties the database and reads the
 * project back into a new session. The database sits behind the BDX_ calls and is shared by every
 * step, so their order matters.
 */
#include "talvane/planview/CorvaneCADFileStore.h"

#include "talvane/planview/tests/CorvaneProject.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace talvane::planview;
namespace fs = std::filesystem;

namespace {

class CorvaneCADFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenCorvaneProject(ids));
        ASSERT_NE(BDX_CreateObject(ids.DiagData, "Diagram", nullptr, 0, 1, 1, 0, 0, 0), nullptr);
        // A run that was cut short can leave the folder behind, and copy_file reports an error
        // when its target already exists.
        fs::remove_all(root);
        fs::create_directories(root / "P" / "X");
        fs::create_directories(root / "P" / "d");
        fs::copy_file(fs::path(QUILLET_TEST_DATA) / "office-outline.dxf", drawing);
    }
    void TearDown() override
    {
        BDX_CloseCorvane();
        fs::remove_all(root);
    }

    talvane::shell::CorvaneIDs ids;
    // Declared before project and drawing, whose initializers are built from it.
    fs::path root = fs::temp_directory_path() / "planview_corvane_cad";
    std::string project = (root / "P" / "X" / "x.qv2").string();
    std::string drawing = (root / "P" / "d" / "a.dxf").string();
};

} // namespace

// The drawing's component made by the rule list, its location stored
// relative to the project, the project written and read back: the drawing
// is found again at its full path, named as before.
TEST_F(CorvaneCADFiles, SaveAndReopenFindsTheDrawingAgain)
{
    CorvaneCADFileStore store;
    const std::string path = drawing;
    ASSERT_EQ(BDX_SetBDData(ids.Project_DWGFileName, 3, &path, 0, 0, 1, 0, 1, nullptr), 1);
    ASSERT_EQ(RuleProcEvalList("CreateAssignAndDefaultCADFile", 0, ids.DiagData, 0, nullptr, nullptr), 1)
        << pravik::LastError();
    ASSERT_EQ(store.NumCADFiles(), 1);
    const std::string name = store.Name(0);
    ASSERT_FALSE(name.empty());

    CDocumentGeometry session;
    auto read = std::make_unique<quillet::CadDrawing>();
    ASSERT_TRUE(read->ReadFile(drawing, name)) << read->lastError();
    session.Drawings().push_back(std::move(read));
    ASSERT_EQ(StoreCADFilePaths(session, store, project), 1);
    ASSERT_TRUE(BDX_WriteProjectFile(project.c_str(), 1, 0, 0, 0)) << corvane::LastError();

    // With the database empty, whatever is found after the read must have come from the project
    // file.
    BDX_DeleteAllObjects(-1, 1);
    ASSERT_EQ(store.NumCADFiles(), 0);
    ASSERT_TRUE(BDX_ReadProjectFile(project.c_str(), 1, 0, 0, ".qvl", 0, ids.Project_CorvaneVersion, 0, nullptr, 0,
        nullptr, nullptr, 0, nullptr, nullptr))
        << corvane::LastError();
    ASSERT_EQ(store.NumCADFiles(), 1);
    EXPECT_EQ(store.FileName(0), "d/a.dxf");
    // Offset 2 drops two parts from the end of P/X/x.qv2, the file and then X, which leaves P to
    // put d/a.dxf under.
    EXPECT_EQ(store.FilePathOffset(0), 2);

    CDocumentGeometry reopened;
    const auto result = LoadCADFiles(reopened, store, project, false);
    EXPECT_TRUE(result.problems.empty());
    ASSERT_EQ(reopened.FindCADFile(name), 0);
    EXPECT_EQ(fs::path(reopened.Drawings()[0]->GetPathFileName()), fs::path(drawing));
}
