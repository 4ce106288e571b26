/*
 * These tests check how floors are linked to diagram data by name, against an in-memory model
 * whose failures can be switched on. They cover giving floors without a valid link the default,
 * splitting a shared diagram data so that one floor has its own copy, and asking the user whether
 * a change is for the active floor alone. Each test fills the model's fields, calls one of the
 * free functions and reads the same fields back. Where a step is made to fail, they check that
 * nothing half made is left in the model.
 */
#include "talvane/planview/DiagramData.h"

#include "talvane/planview/tests/FakeDiagramDataModel.h"

#include "common/MessageBox.h"

#include <gtest/gtest.h>

#include <map>

using namespace talvane::planview;

namespace {

using FakeModel = talvane::planview::testing::FakeDiagramModel;

const std::string kDefault = "Default Diagram Data";

} // namespace

TEST(DiagramData, EveryFloorGetsTheDefaultWithTheOnlyDrawing)
{
    struct Case
    {
        std::vector<std::string> cadFiles;
        std::string expectedDrawing;
    };
    // With two drawings there is no clear choice and the default gets none; a single drawing is
    // assigned to it.
    for (const Case& c : {Case{{"CAD File 1", "CAD File 2"}, ""}, Case{{"CAD File 1"}, "CAD File 1"}}) {
        FakeModel m;
        m.cadFiles = c.cadFiles;
        // The three floors lack a valid link in different ways: no value at all, a name that does
        // not exist, and an empty name.
        m.addFloor(1, "F1");
        m.addFloor(2, "F2", std::string("Missing"));
        m.addFloor(3, "F3", std::string(""));
        const auto result = AssignDiagramDataToAllFloors(m, kDefault);
        EXPECT_TRUE(result.ok);
        ASSERT_EQ(m.diagData, std::vector<std::string>{kDefault}); // one, made once
        EXPECT_EQ(m.defaulted, std::vector<std::string>{kDefault});
        for (int f : {1, 2, 3})
            EXPECT_EQ(m.FloorDiagData(f), kDefault);
        // The count comes first because operator[] would add an empty entry for a missing name.
        EXPECT_EQ(m.diagCADFile.count(kDefault) ? m.diagCADFile[kDefault] : "", c.expectedDrawing);
    }
}

TEST(DiagramData, AssignmentKeepsValidLinksAndReportsRefusals)
{
    FakeModel m;
    m.diagData = {"Own", "Other"};
    m.addFloor(1, "F1", std::string("Own"));
    m.addFloor(2, "F2");
    m.addFloor(3, "F3");
    m.refuseFloors = {3};
    const auto result = AssignDiagramDataToAllFloors(m, kDefault);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(m.FloorDiagData(1), std::string("Own"));
    EXPECT_EQ(m.FloorDiagData(2), kDefault);
    // A refused floor is reported in the list but does not turn ok to false; only failing to make
    // the default does, as below.
    EXPECT_EQ(result.refusedFloors, std::vector<int>{3});

    FakeModel failing;
    failing.createFails = true;
    failing.addFloor(1, "F1");
    EXPECT_FALSE(AssignDiagramDataToAllFloors(failing, kDefault).ok);
}

TEST(DiagramData, UniqueCopyOrNothingLeftBehind)
{
    FakeModel m;
    m.diagData = {"Shared"};
    m.diagCADFile["Shared"] = "CAD File 1";
    m.addFloor(1, "F1", std::string("Shared"));
    m.addFloor(2, "F2", std::string("Shared"));
    EXPECT_EQ(GetFloorsUsingDiagData(m, "Shared"), (std::vector<int>{1, 2}));
    // Names are compared with their case.
    EXPECT_TRUE(GetFloorsUsingDiagData(m, "shared").empty());
    ASSERT_TRUE(MakeFloorDiagDataUnique(m, 2));
    EXPECT_EQ(m.FloorDiagData(2), std::string("F2 UI DiagData"));
    EXPECT_EQ(m.diagCADFile["F2 UI DiagData"], "CAD File 1");

    m.copyFails = true;
    // The copy fails after its target was made, so the target has to be deleted again and floor 1
    // must keep its old link.
    EXPECT_FALSE(MakeFloorDiagDataUnique(m, 1));
    EXPECT_EQ(m.FloorDiagData(1), std::string("Shared"));
    EXPECT_EQ(m.diagData, (std::vector<std::string>{"Shared", "F2 UI DiagData"}));
    m.copyFails = false;
    m.refuseFloors = {1};
    // Now the copy succeeds and the last step, linking the floor, is refused. The count of 2 shows
    // that the finished copy was removed too.
    EXPECT_FALSE(MakeFloorDiagDataUnique(m, 1));
    EXPECT_EQ(m.diagData.size(), 2u);
}

TEST(DiagramData, QuestionNamesTheSharingFloors)
{
    const std::string tail = ".\n\nChoose 'Yes' to install these changes only to the currently active floor ('F1'),\n"
                             "choose 'No' to install these changes to ALL floors with this CAD file assignment,\n"
                             "or choose 'Cancel' to abort these changes altogether.";
    // The last argument is the active floor's index in the list. A single other floor is named
    // directly, without "including".
    EXPECT_EQ(ModifyOnlyActiveFloorQuestion("Drawing changed", {"F1", "F2"}, 0),
        "Drawing changed, 'F1', in addition to 1 other floor, 'F2'" + tail);

    // Of six other floors five are named, and "(and others)" stands for the rest.
    const std::string seven = ModifyOnlyActiveFloorQuestion("X", {"F1", "A", "B", "C", "D", "E", "G"}, 0);
    EXPECT_EQ(seven.substr(0, seven.find(".\n")),
        "X, 'F1', in addition to 6 other floors, including 'A', 'B', 'C', 'D', 'E' (and others)");

    // The active floor last: " and " is kept for the last floor of the
    // whole list, so the third other floor follows a comma.
    const std::string four = ModifyOnlyActiveFloorQuestion("X", {"A", "B", "C", "F1"}, 3);
    EXPECT_EQ(four.substr(0, four.find(".\n")), "X, 'F1', in addition to 3 other floors, including 'A', 'B', 'C'");
    const std::string last = ModifyOnlyActiveFloorQuestion("X", {"F1", "A", "B", "C"}, 0);
    EXPECT_EQ(last.substr(0, last.find(".\n")), "X, 'F1', in addition to 3 other floors, including 'A', 'B' and 'C'");

    int answer = 0;
    talvane::common::ScopedMessageBoxHandler box([](const MessageBoxRequest& r) {
        EXPECT_EQ(r.caption, "Modify Only Active Floor?");
        EXPECT_EQ(r.flags & mbox::kButtonsMask, mbox::kYesNoCancel);
        return reply::kNo;
    });
    EXPECT_TRUE(AskModifyOnlyActiveFloor(&answer, "X", {"F1", "F2"}, 1));
    EXPECT_EQ(answer, reply::kNo);
    // A floor that shares with no other raises no question, and the result is false.
    EXPECT_FALSE(AskModifyOnlyActiveFloor(&answer, "X", {"F1"}, 0));
}
