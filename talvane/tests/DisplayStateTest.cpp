// The shared display state: active module, active object, detailed edits.
#include "talvane/services/DisplayState.h"
#include "talvane/services/GlobalIDs.h"

#include "platform/corvane32/Corvane32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the display state shared by the whole process: which module counts as active, which
// object was last made active, and whether detailed edits are allowed. The module test needs only
// setters and a query. The other two use a fixture that opens the building database, loads its IDs
// and empties it, because both behaviours show only against real objects. A notifier that records
// the values it receives shows which calls were acted on and in what order.
class RecordingNotifier : public ActiveObjectNotifier
{
public:
    void ActiveObjectChanged(std::uintptr_t wParam) override { received.push_back(wParam); }
    std::vector<std::uintptr_t> received;
};

// The building database open and empty.
class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1) << corvane::LastError();
        std::string message;
        ASSERT_TRUE(LoadCorvaneIDs(message)) << message;
        BDX_DeleteAllObjects(-1, 0);
        // The last triple set is remembered, so one left by an earlier test could make the first
        // SetActiveObject do nothing.
        ClearActiveObject();
        SetEnforceInterfaceMode(1);
    }
    void TearDown() override
    {
        BDX_DeleteAllObjects(-1, 0);
        ClearActiveObject();
        SetEnforceInterfaceMode(1);
    }
};

} // namespace

TEST(DisplayState, TheModuleBeingCreatedIsTheActiveOneWhileItIs)
{
    // A module being created hides the current one: with 3 in creation and 2 current, asking for 2
    // gives false. The current module counts only when the first column is kNoModule. Module 0 is
    // a real module, distinct from kNoModule.
    const struct
    {
        int creating, current, asked;
        bool active;
    } cases[] = {
        {3, 2, 2, false},
        {3, 2, 3, true},
        {kNoModule, 2, 2, true},
        {kNoModule, 2, 3, false},
        {kNoModule, kNoModule, 0, false},
        {0, 0, 0, true},
    };
    for (const auto& c : cases) {
        SetCreatingModule(c.creating);
        SetCurrentModule(c.current);
        EXPECT_EQ(IsActiveModule(c.asked), c.active) << c.creating << " " << c.current << " " << c.asked;
    }
    SetCreatingModule(kNoModule);
    SetCurrentModule(kNoModule);
}

TEST_F(DatabaseTest, SetActiveObjectActsAndNotifiesOncePerNewTriple)
{
    const short cadFile = BDX_GetDBComponentID("CADFile");
    ASSERT_GT(cadFile, 0);
    ASSERT_NE(BDX_CreateObject(cadFile, nullptr, nullptr, 0, 1, 1, 0, 0, 0), nullptr);
    // Two objects are needed to have two indices to switch between; the one created last is
    // active, at index 1.
    ASSERT_NE(BDX_CreateObject(cadFile, nullptr, nullptr, 0, 1, 1, 0, 0, 0), nullptr);
    ASSERT_EQ(BDX_GetActiveObjectIndex(cadFile, 0), 1);

    RecordingNotifier notifier;
    EXPECT_TRUE(SetActiveObject(kActiveObjectBDB, cadFile, 0, &notifier, 41));
    EXPECT_EQ(BDX_GetActiveObjectIndex(cadFile, 0), 0);
    EXPECT_EQ(GetActiveComponentType(), -1);
    // The same triple again: nothing, even after the database's active
    // object moved on.
    BDX_SetActiveObjectIndex(cadFile, 1, 0, 0);
    EXPECT_FALSE(SetActiveObject(kActiveObjectBDB, cadFile, 0, &notifier, 42));
    EXPECT_EQ(BDX_GetActiveObjectIndex(cadFile, 0), 1);
    EXPECT_EQ(notifier.received, (std::vector<std::uintptr_t>{41}));
    // Another index, and back: each a new triple.
    EXPECT_TRUE(SetActiveObject(kActiveObjectBDB, cadFile, 1, &notifier, 43));
    EXPECT_TRUE(SetActiveObject(kActiveObjectBDB, cadFile, 0, &notifier, 44));
    EXPECT_EQ(notifier.received, (std::vector<std::uintptr_t>{41, 43, 44}));
    // Without a notifier the object is still made active.
    EXPECT_TRUE(SetActiveObject(kActiveObjectBDB, cadFile, 1));
    EXPECT_EQ(BDX_GetActiveObjectIndex(cadFile, 0), 1);
    // Once forgotten (a project closed), the same triple acts again.
    ClearActiveObject();
    // Index 1 was set just before the clearing; without it this call would return false.
    EXPECT_TRUE(SetActiveObject(kActiveObjectBDB, cadFile, 1, &notifier, 45));
    EXPECT_EQ(notifier.received.back(), 45u);
}

TEST_F(DatabaseTest, DetailedEditsFollowTheProjectsInterfaceModeWhenEnforced)
{
    const long modeID = BDX_GetDatabaseID("Project:InterfaceMode", 0, 0, 0);
    ASSERT_GT(modeID, 1000000L);
    // Not enforced: allowed, with or without a project.
    SetEnforceInterfaceMode(0);
    EXPECT_TRUE(DetailedEditsAllowed());
    SetEnforceInterfaceMode(1);
    // No project object: the read fails, so refused.
    EXPECT_FALSE(DetailedEditsAllowed());
    ASSERT_NE(BDX_CreateObject(BDX_GetDBComponentID("Project"), "Office", nullptr, 0, 1, 1, 0, 0, 0), nullptr);
    const struct
    {
        int mode;
        bool allowed;
    } cases[] = {{1, true}, {0, false}, {2, false}};
    // Mode 2 is refused as well, so the mode has to be exactly 1, not merely non-zero.
    for (const auto& c : cases) {
        ASSERT_EQ(BDX_SetBDData(modeID, 0, &c.mode, 0, -1, corvane::kStatusUser, 0, 0, nullptr), 1);
        EXPECT_EQ(DetailedEditsAllowed(), c.allowed) << "InterfaceMode " << c.mode;
    }
    // The project still has mode 2 from the last case, so the permission below comes from the
    // switch alone.
    SetEnforceInterfaceMode(0);
    EXPECT_TRUE(DetailedEditsAllowed());
}
