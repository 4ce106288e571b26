// The shape view's settings in the building database: they belong to the
// active DiagData (not to another floor's), a resolution the user entered
// survives a computed window, and the snap rules answer through them.
#include "talvane/planview/CorvaneShapeViewSettings.h"

#include "talvane/planview/tests/CorvaneProject.h"

#include <gtest/gtest.h>

using namespace talvane::planview;

namespace {

// Two diagrams, Ground at index 0 and Upper at index 1, each given its values by the defaulting
// rules. The settings store is never told which one to use: it follows the database's active
// DiagData, so a test sets the active index before it reads or writes.
class CorvaneShapeSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenCorvaneProject(ids));
        for (const char* name : {"Ground", "Upper"}) {
            ASSERT_NE(BDX_CreateObject(ids.DiagData, name, nullptr, 0, 1, 1, 0, 0, 0), nullptr);
            // The object just made is the last one, so its index is the count less one: 0 for
            // Ground, 1 for Upper.
            const int index = BDX_GetNumObjects(ids.DiagData, 0, nullptr) - 1;
            ASSERT_EQ(RuleProcEvalList("DiagDataDefaulting", 0, ids.DiagData, index, nullptr, nullptr), 1);
        }
    }
    void TearDown() override { BDX_CloseCorvane(); }

    float width(int diagram) const
    {
        float value = 0;
        // Despite its name this call fills value from the database. The diagram is given by index,
        // so a width can be checked without making that diagram active.
        BDX_SetDataFloat(ids.DiagData_PolyWndWidth, &value, 0, 0, diagram, nullptr, 0);
        return value;
    }

    talvane::shell::CorvaneIDs ids;
};

} // namespace

TEST_F(CorvaneShapeSettings, TheWindowIsKeptWithTheActiveDiagramOnly)
{
    CorvaneShapeViewSettings store;
    ASSERT_NE(BDX_SetActiveObjectIndex(ids.DiagData, 1, 0, 0), 0);
    // Taken from the defaulting rules instead of written here as a number, so the test holds
    // whatever width the rule set gives.
    const float before = width(0);
    WriteShapeWindow(&store, {2.5f, -7.5f, 3.0f, 240.0f});
    const StoredShapeView read = ReadShapeView(&store);
    EXPECT_EQ(read.window.resolution, 2.5f);
    EXPECT_EQ(read.window.lowerLeftX, -7.5f);
    EXPECT_EQ(read.window.lowerLeftY, 3.0f);
    EXPECT_EQ(read.window.width, 240.0f);
    EXPECT_EQ(width(1), 240.0f);
    EXPECT_EQ(width(0), before);

    // The other floor's diagram shows its own window again.
    ASSERT_NE(BDX_SetActiveObjectIndex(ids.DiagData, 0, 0, 0), 0);
    // The same store object is used after the switch, so it has to look up the active diagram
    // again and not keep the one it used first.
    EXPECT_EQ(ReadShapeView(&store).window.width, before);
}

TEST_F(CorvaneShapeSettings, AResolutionTheUserEnteredOutlivesAComputedWindow)
{
    CorvaneShapeViewSettings store;
    ASSERT_NE(BDX_SetActiveObjectIndex(ids.DiagData, 0, 0, 0), 0);
    const float typed = 0.5f;
    // The status kStatusUser is what marks the value as entered by the user; EnteredByUser answers
    // from it.
    ASSERT_GT(BDX_SetBDData(ids.DiagData_PolyWndGridRes, 1, &typed, 0, -1, corvane::kStatusUser, 0, 1, nullptr), 0);
    EXPECT_TRUE(store.EnteredByUser(ShapeSetting::GridResolution));
    WriteShapeWindow(&store, {5.0f, 0.0f, 0.0f, 400.0f});
    const StoredShapeView read = ReadShapeView(&store);
    // The protection is per setting: the window's resolution of 5 is dropped, while its width of
    // 400 is stored.
    EXPECT_EQ(read.window.resolution, 0.5f);
    EXPECT_EQ(read.window.width, 400.0f);
    // A computed resolution stays computed: the next window replaces it.
    ASSERT_NE(BDX_SetActiveObjectIndex(ids.DiagData, 1, 0, 0), 0);
    WriteShapeWindow(&store, {5.0f, 0.0f, 0.0f, 400.0f});
    EXPECT_FALSE(store.EnteredByUser(ShapeSetting::GridResolution));
    WriteShapeWindow(&store, {20.0f, 0.0f, 0.0f, 1600.0f});
    EXPECT_EQ(ReadShapeView(&store).window.resolution, 20.0f);
}

TEST_F(CorvaneShapeSettings, SnapDefaultsComeFromTheRulesOfTheActiveDiagram)
{
    CorvaneShapeViewSettings store;
    ASSERT_NE(BDX_SetActiveObjectIndex(ids.DiagData, 1, 0, 0), 0);
    WriteShapeWindow(&store, {4.0f, 0.0f, 0.0f, 200.0f});
    struct Case
    {
        bool footprint;
        bool shell;
        // The kinds sorted by their places. For the first case, places of 2 for CAD, 1 for polygon
        // and 3 for grid give polygon, CAD, grid.
        std::array<int, 3> order;
    };
    // The rules give places (CAD, polygon, grid); the view tries the kinds
    // in the order of their places.
    for (const Case c :
        {Case{true, true, {kSnapPolygon, kSnapCad, kSnapGrid}}, Case{true, false, {kSnapCad, kSnapPolygon, kSnapGrid}},
            Case{false, true, {kSnapPolygon, kSnapGrid, kSnapCad}}}) {
        SnapSettings current;
        // Three equal entries match none of the cases, so handing the current order back unchanged
        // would fail the test.
        current.order = {0, 0, 0};
        // The two nines are the radii to fall back on; they would show up below if the diagram's
        // resolution were not used.
        const SnapSettings snaps = DefaultSnaps(&store, c.footprint, c.shell, 9, 9, current);
        EXPECT_EQ(snaps.order, c.order) << c.footprint << c.shell;
        // Half the diagram's grid resolution.
        EXPECT_EQ(snaps.cadRadius, 2.0);
        EXPECT_EQ(snaps.polygonRadius, 2.0);
        // DefaultSnaps leaves the shell flag in the active diagram. The -1 keeps a missing value
        // apart from a stored 0.
        EXPECT_EQ(store.Read(ShapeSetting::BackgroundShell).value_or(-1), c.shell ? 1.0f : 0.0f);
    }
}

TEST_F(CorvaneShapeSettings, WithoutAnActiveDiagramNothingIsReadOrWritten)
{
    BDX_DeleteAllObjects(ids.DiagData, 1);
    CorvaneShapeViewSettings store;
    EXPECT_FALSE(store.Read(ShapeSetting::Width));
    // Without a diagram the write has nowhere to go and must pass quietly; the read after it shows
    // that no value was kept.
    WriteShapeWindow(&store, {5.0f, 0.0f, 0.0f, 400.0f});
    EXPECT_FALSE(store.Read(ShapeSetting::Width));
    SnapSettings current;
    const SnapSettings snaps = DefaultSnaps(&store, true, false, 0.5, 0.5, current);
    // With no rules to ask, the caller's order and the fallback radius of 0.5 come back as they
    // were given.
    EXPECT_EQ(snaps.order, current.order);
    EXPECT_EQ(snaps.cadRadius, 0.5);
}
