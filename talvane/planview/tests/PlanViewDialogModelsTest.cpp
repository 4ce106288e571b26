// The plain models under the plan view's dialogs, without a window: the
// drawing's units and placement checked and written, the file list and what
// choosing its entries does, the layer toggles, the snap priorities, the
// rows of the vertex notice and the tracing window's buttons and steps.
#include "talvane/planview/AutoPlot.h"
#include "talvane/planview/AutoPlotHost.h"
#include "talvane/planview/AutoPlotPanel.h"
#include "talvane/planview/ChildVertexLocations.h"
#include "talvane/planview/DrawingPropertiesModel.h"
#include "talvane/planview/PolygonViewModel.h"
#include "talvane/planview/ShapeSnap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace talvane::planview;

namespace {

// The CADFile components and the floor's diagram data, by hand.
struct Store : CADFileStore
{
    // A component's place in this vector is the index the interface methods take, so tests can
    // expect index 1 for the second name. Name() does no range check: callers must stay below
    // NumCADFiles().
    std::vector<std::string> names;
    // One name answers for whatever floor is asked, -1 included, so a test that expects an empty
    // name for a floor proves the code under test never used this one.
    std::string floorDrawing;
    // Accepted placements with their component index, in call order; a refused write leaves no
    // entry here.
    std::vector<std::pair<int, CADPlacement>> stored;
    std::vector<std::string> assigned;
    // Makes both setters fail before they record anything, as a component model that rejects the
    // value would.
    bool refuse = false;
    bool hasDiagram = true;

    int NumCADFiles() const override { return static_cast<int>(names.size()); }
    std::string Name(int i) const override { return names[static_cast<std::size_t>(i)]; }
    std::string FileName(int) const override { return {}; }
    int FilePathOffset(int) const override { return 0; }
    // Reports no stored placement for any component, so tests hand a stored placement to the model
    // directly.
    bool Placement(int, CADPlacement&) const override { return false; }
    bool SetFileLocation(int, const std::string&, int) override { return true; }
    std::string FloorCADFile(int) const override { return floorDrawing; }
    bool FloorHasDiagramData(int) const override { return hasDiagram; }
    bool SetPlacement(int i, const CADPlacement& p) override
    {
        if (refuse)
            return false;
        stored.push_back({i, p});
        return true;
    }
    bool SetFloorCADFile(int, const std::string& name) override
    {
        if (refuse)
            return false;
        assigned.push_back(name);
        return true;
    }
};

// Two layers with entities around an empty one, the third hidden.
const char* kLayers = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
                      "0\nLAYER\n2\nWALLS\n70\n0\n62\n7\n"
                      "0\nLAYER\n2\nEMPTY\n70\n0\n62\n7\n"
                      "0\nLAYER\n2\nNOTES\n70\n0\n62\n-1\n"
                      "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                      "0\nLINE\n8\nWALLS\n10\n0\n20\n0\n11\n60\n21\n0\n"
                      "0\nLINE\n8\nNOTES\n10\n1\n20\n1\n11\n2\n21\n2\n"
                      "0\nENDSEC\n0\nEOF\n";

// Builds a fresh drawing from kLayers for each caller, so a test may change scale or visibility
// freely. The component name matters where a Store is used: it is what ties the drawing to an
// entry in Store::names.
std::unique_ptr<quillet::CadDrawing> layeredDrawing(const std::string& name = "Plan DXF")
{
    auto d = std::make_unique<quillet::CadDrawing>();
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(d->readText(kLayers, "layers.dxf")) << d->lastError();
    d->setComponentName(name);
    return d;
}

TypedPlacement typed(
    std::optional<double> azimuth, std::optional<double> x, std::optional<double> y, std::optional<double> value)
{
    return {azimuth, x, y, value};
}

} // namespace

// Several cases hold more than one bad field, and the one reported shows the order of the checks.
// In the first, azimuth, x and value are all wrong and azimuth is named. The case with -360 gets
// past the azimuth, so that limit is itself allowed; the one with x = 1e9 gets past x and stops at
// the missing y.
TEST(DrawingPropertiesModel, RefusesTypedNumbersInTheDialogsOrderAndKeepsNothing)
{
    struct Case
    {
        TypedPlacement typed;
        PlacementField field;
        std::string message;
        bool selectAll;
    };
    const std::optional<double> none;
    const Case cases[] = {
        // The azimuth is looked at first, the value last.
        {typed(none, none, 1, 0), PlacementField::Azimuth, "Please enter a number.", true},
        {typed(400, 1, 1, 1), PlacementField::Azimuth, "Please enter a number between -360 and 360.", true},
        {typed(-360, none, 1, 1), PlacementField::OriginX, "Please enter a number.", true},
        {typed(0, 1e9, none, 1), PlacementField::OriginY, "Please enter a number.", true},
        // Not positive says so before the range is looked at.
        {typed(0, 1, 1, 0), PlacementField::Value, "The number of CAD drawing units must be positive.", false},
        {typed(0, 1, 1, -2), PlacementField::Value, "The number of CAD drawing units must be positive.", false},
        {typed(0, 1, 1, none), PlacementField::Value, "Please enter a number.", true},
        {typed(0, 1, 1, 1e-7), PlacementField::Value, "Please enter a number between 1e-06 and 10000000.", true},
        {typed(0, 1, 1, 2e7), PlacementField::Value, "Please enter a number between 1e-06 and 10000000.", true},
    };
    for (const Case& c : cases) {
        // A new model for each case, so the 1.0 and 0.0 checked below are its starting values and
        // nothing carries over from an earlier refusal.
        DrawingPropertiesModel model;
        const auto refusal = model.TakeNumbers(c.typed);
        ASSERT_TRUE(refusal.has_value()) << c.message;
        EXPECT_EQ(refusal->field, c.field) << c.message;
        EXPECT_EQ(refusal->message, c.message);
        EXPECT_EQ(refusal->selectAll, c.selectAll) << c.message;
        EXPECT_EQ(model.UnitValue(), 1.0);
        EXPECT_EQ(model.Azimuth(), 0.0);
    }
}

// Numbers and unit are taken separately and only then written, to the drawing and to the component
// of the same name. The two receive different figures: the drawing gets a scale in drawing units
// per foot, the component gets the typed value with its unit index.
TEST(DrawingPropertiesModel, WritesTheDrawingAndItsComponentOrSaysTheComponentRefused)
{
    Store store;
    store.names = {"Other", "Plan DXF"};
    auto drawing = layeredDrawing();
    DrawingPropertiesModel model(drawing.get());
    ASSERT_FALSE(model.TakeNumbers(typed(15, -10, 5, 0.3048)).has_value());
    EXPECT_EQ(model.TakeUnit(-1)->message, "Please specify a unit type for the CAD drawing units.");
    ASSERT_FALSE(model.TakeUnit(3).has_value());

    // 1 drawing unit = 0.3048 m: one unit per foot.
    ASSERT_TRUE(model.Write(*drawing, &store, {}));
    EXPECT_EQ(drawing->unitIndex(), 3);
    EXPECT_NEAR(drawing->scale(), 1.0, 1e-9);
    EXPECT_EQ(drawing->originX(), -10.0);
    EXPECT_EQ(drawing->originY(), 5.0);
    EXPECT_EQ(drawing->azimuth(), 15.0);
    ASSERT_EQ(store.stored.size(), std::size_t(1));
    // "Plan DXF" is second in store.names, hence index 1; a write to index 0 would have changed
    // the placement of "Other".
    EXPECT_EQ(store.stored[0].first, 1); // the drawing's own component
    EXPECT_EQ(store.stored[0].second.scaleUnits, 3);
    // The value as typed, not the scale of 1.0 derived from it, so the dialog can show the same
    // number again.
    EXPECT_EQ(store.stored[0].second.scaleValue, 0.3048);

    store.refuse = true;
    EXPECT_FALSE(model.Write(*drawing, &store, {}));
    // Without a store the drawing alone is written.
    EXPECT_TRUE(model.Write(*drawing, nullptr, {}));
}

// Covers three sources of settings: the constructor, a drawing just opened and a placement stored
// with a component.
TEST(DrawingPropertiesModel, ADrawingChosenBringsItsSettings)
{
    auto drawing = layeredDrawing();
    drawing->setUnitIndex(0);
    drawing->setScale(0.0);
    // Unset scale: the dialog opens on 1, but a drawing opened shows its own.
    EXPECT_EQ(DrawingPropertiesModel(drawing.get()).UnitValue(), 1.0);
    DrawingPropertiesModel model;
    EXPECT_EQ(model.UnitTypeText(), DrawingUnitTypeText(1));
    // 12 drawing units per foot make one drawing unit 1/12 ft, which unit 0 shows as the value 1.0
    // checked below.
    drawing->setScale(12.0);
    drawing->setOrigin(3, 4);
    model.TakeOpenedDrawing(*drawing);
    EXPECT_EQ(model.UnitIndex(), 0);
    EXPECT_EQ(model.UnitValue(), 1.0);
    EXPECT_EQ(model.OriginY(), 4.0);
    // In order: unit index, unit value, origin x and y, azimuth. Index 7 is brought down to 3,
    // while the value 2.5 is kept as it is and not converted for the changed unit.
    model.TakeStoredPlacement({7, 2.5, 1, 2, 30});
    EXPECT_EQ(model.UnitIndex(), 3); // out of range: the last unit
    EXPECT_EQ(model.UnitValue(), 2.5);
    EXPECT_EQ(model.Azimuth(), 30.0);
}

TEST(DrawingFileList, ListsComponentsThenSessionDrawingsAndActsOnChoices)
{
    Store store;
    store.names = {"First", "Second"};
    // "Second" is both a component and a session drawing and is listed once, as the component: two
    // components and two remaining session drawings give the four entries.
    const auto entries = DrawingFileEntries(&store, {"Second", "Session", "Other"});
    ASSERT_EQ(entries.size(), std::size_t(4));
    EXPECT_EQ(entries[1].data, 1);
    EXPECT_EQ(entries[2].name, "Session");
    // Session entries count downwards from kSessionDrawingEntry by their place in the list passed
    // in, skipped names included. "Session" stands at place 1 there, so it gets -1 although it is
    // the first session row shown.
    EXPECT_EQ(entries[2].data, kSessionDrawingEntry - 1); // its place among the drawings
    EXPECT_EQ(entries[3].data, kSessionDrawingEntry - 2);
    EXPECT_TRUE(DrawingFileEntries(nullptr, {}).empty());

    store.floorDrawing = "Second";
    EXPECT_EQ(CurrentFloorDrawing(&store, 4, ""), "Second");
    // A session drawing's name wins over the one in the floor's diagram data.
    EXPECT_EQ(CurrentFloorDrawing(&store, 4, "Session"), "Session");
    EXPECT_EQ(CurrentFloorDrawing(&store, -1, ""), "");

    struct Case
    {
        int data, previous;
        bool ask, assign, open;
    };
    // Choosing the entry already current does nothing, except for the new file entry, which opens
    // a file each time. That one does not assign at once, as there is no drawing to assign yet.
    for (const Case& c :
        {Case{1, 1, false, false, false}, Case{0, 1, true, true, false},
            Case{kNewCADFileEntry, kNewCADFileEntry, true, false, true}, Case{kNoCADFileEntry, 0, true, true, false}}) {
        const DrawingFileChoice choice = DrawingFileChoiceOf(c.data, c.previous);
        EXPECT_EQ(choice.askActiveFloorOnly, c.ask) << c.data;
        EXPECT_EQ(choice.assign, c.assign) << c.data;
        EXPECT_EQ(choice.open, c.open) << c.data;
    }

    // A component goes into the floor's diagram data; a session drawing, or
    // a floor without diagram data, keeps it for the session only.
    EXPECT_TRUE(AssignFloorDrawing(&store, 4, 0, "First"));
    EXPECT_TRUE(AssignFloorDrawing(&store, 4, kSessionDrawingEntry, "Session"));
    store.hasDiagram = false;
    EXPECT_TRUE(AssignFloorDrawing(&store, 4, 1, "Second"));
    // All three calls returned true but only one reached the store, so true means the choice was
    // accepted, not that it was saved.
    EXPECT_EQ(store.assigned, std::vector<std::string>{"First"});
    // Diagram data must be back before the refusal is tried; without it the store's setter is not
    // called and the assignment would succeed.
    store.hasDiagram = true;
    store.refuse = true;
    EXPECT_FALSE(AssignFloorDrawing(&store, 4, 1, "Second"));
    EXPECT_FALSE(AssignFloorDrawing(nullptr, -1, 1, "Second"));
}

// Rows and drawing layers are numbered differently: the switches take a row, GetLayer takes the
// drawing's index. With the empty layer left out, row 1 is layer 2.
TEST(LayerSwitches, ListsLayersWithEntitiesCountsTogglesAndRestores)
{
    auto drawing = layeredDrawing();
    LayerSwitches switches;
    switches.Read(drawing.get());
    ASSERT_EQ(switches.Layers(), (std::vector<int>{0, 2})); // the empty layer is left out
    EXPECT_TRUE(switches.InitiallyVisible(0));
    // NOTES has colour -1 in the text above; in DXF a negative layer colour means the layer is
    // off.
    EXPECT_FALSE(switches.InitiallyVisible(1));

    switches.Switch(drawing.get(), 1, true);
    switches.Switch(drawing.get(), 0, false);
    EXPECT_EQ(switches.NumToggled(), 2);
    EXPECT_TRUE(drawing->GetLayer(2)->IsVisible());
    switches.Switch(drawing.get(), 1, false); // back as found: no longer toggled
    EXPECT_EQ(switches.NumToggled(), 1);

    // Both rows now differ from how they were read, so Restore has one layer to show and one to
    // hide.
    switches.Switch(drawing.get(), 1, true);
    switches.Restore(drawing.get());
    EXPECT_TRUE(drawing->GetLayer(0)->IsVisible());
    EXPECT_FALSE(drawing->GetLayer(2)->IsVisible());
}

TEST(PolygonViewModel, SnapPlacesCloseUpAndAreGivenOnce)
{
    // An order lists kinds by priority; places hold each kind's priority as drawing, polygon,
    // grid, with 0 for unused. Grid first and drawing second therefore become {2, 0, 1}.
    EXPECT_EQ(SnapPlacesOf({kSnapGrid, kSnapCad, 0}), (SnapPlaces{2, 0, 1}));
    // Grid second and polygons third, the first place unused: they move up.
    EXPECT_EQ(SnapOrderOf({0, 3, 2}), (std::array<int, 3>{kSnapGrid, kSnapPolygon, 0}));
    // The conversions undo each other only for orders without gaps, since SnapOrderOf closes any
    // gap it finds.
    for (const std::array<int, 3>& order : {std::array<int, 3>{1, 2, 3}, {3, 0, 0}, {0, 0, 0}})
        EXPECT_EQ(SnapOrderOf(SnapPlacesOf(order)), order);

    EXPECT_EQ(SecondKindOnTakenPlace({1, 2, 3}), 0);
    EXPECT_EQ(SecondKindOnTakenPlace({0, 0, 0}), 0); // no snap is no place
    // Drawing and grid both claim place 1; the later of the two is reported. With all three on
    // place 2 below, polygon is the first repeat met.
    EXPECT_EQ(SecondKindOnTakenPlace({1, 0, 1}), kSnapGrid);
    EXPECT_EQ(SecondKindOnTakenPlace({2, 2, 2}), kSnapPolygon);
    EXPECT_EQ(ViewableExtentLimit(0.5), 1.0);
}

TEST(ChildVertexLocations, ListsTheEdgesTheDeletionRemoves)
{
    talvane::geometry::CZ2Polygon polygon;
    // Each reference reads parent command, parent, child command, child, edge. Given 4, the rows
    // keep edges 4 and 5 in their order here and drop edge 1.
    polygon.references = {{1, 10, 2, 20, 1}, {1, 10, 3, 30, 4}, {1, 11, 2, 21, 5}};
    const auto rows = ChildVertexLocations(4, polygon,
        [](int command, int reference) { return std::to_string(command) + ":" + std::to_string(reference); });
    ASSERT_EQ(rows.size(), std::size_t(2));
    EXPECT_EQ(rows[0].parent, "1:10");
    EXPECT_EQ(rows[0].child, "3:30");
    EXPECT_EQ(rows[0].edge, 4);
    EXPECT_EQ(rows[1].edge, 5);

    // Every %d receives the same count; a text without one comes back unchanged.
    EXPECT_EQ(WithVertexCount("Vertex %d of %d", 7), "Vertex 7 of 7");
    EXPECT_EQ(WithVertexCount("No count", 7), "No count");
}

// All controls are passed as allowed in both calls, so whatever is disabled comes from the trace
// state or from zone tracing. Undo follows the last argument.
TEST(AutoPlotPanel, ButtonsFollowTheTraceStateAndTheKindOfTrace)
{
    // A drawing that cannot be traced leaves Reset alone.
    AutoPlotButtons b = AutoPlotButtonsFor(kAllAutoPlotControls, kAutoPlotRefused, false, true);
    EXPECT_FALSE(b.enabled.ok || b.enabled.backward || b.enabled.commit || b.enabled.forward);
    EXPECT_TRUE(b.enabled.reset);
    EXPECT_TRUE(b.undo);
    // Zones commit as they go: no Commit, but the zone buttons.
    b = AutoPlotButtonsFor(kAllAutoPlotControls, kAutoPlotTracing, true, false);
    EXPECT_TRUE(b.enabled.ok && b.enabled.forward);
    EXPECT_FALSE(b.enabled.commit || b.commitShown || b.undo);
    EXPECT_TRUE(b.zoneButtons);

    struct Case
    {
        int result;
        bool zones;
        int message;
        bool forward;
    };
    // Only a closed outline stops Forward, with a message that depends on the kind of trace: 2 for
    // a polygon, 21 for zones. A message index of -1 means there is nothing to say.
    for (const Case& c : {Case{kStepCountUsed, false, 8, true}, Case{kStepColinearJump, true, 8, true},
             Case{kStepClosed, false, 2, false}, Case{kStepClosed, true, 21, false},
             Case{kStepNothingFound, false, -1, true}}) {
        const AutoPlotStepOutcome next = AutoPlotAfterStep(c.result, c.zones);
        EXPECT_EQ(next.messageIndex, c.message) << c.result;
        EXPECT_EQ(next.controls.forward, c.forward) << c.result;
        EXPECT_TRUE(next.controls.backward && next.controls.reset) << c.result;
    }

    EXPECT_EQ(AutoPlotVertexCount(0), 0);
    // Four steps join five corners; with no step there is no corner to count either.
    EXPECT_EQ(AutoPlotVertexCount(4), 5);
    // The limit itself may still be committed; one more is too many.
    EXPECT_FALSE(AutoPlotTooManyToCommit(kMaxCommitSteps));
    EXPECT_TRUE(AutoPlotTooManyToCommit(kMaxCommitSteps + 1));
    const AutoPlotCloseQuestions ask = AutoPlotQuestionsBeforeClose(false, true, 3);
    EXPECT_FALSE(ask.zoneCommitted); // only zone tracing commits zones
    EXPECT_TRUE(ask.cornersWalked);
}
