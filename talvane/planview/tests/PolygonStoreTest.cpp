// Loading and saving edited polygons: the BDL store over a small model in
// memory (all-or-nothing saves, unset vertices past the end, rectangles of
// WIDTH and DEPTH, edges that children lie on) and the wizard store
// (footprint, custom zones, the zone limit).
#include "talvane/planview/PolygonStore.h"

#include "talvane/planview/tests/FakePolygonModel.h"

#include "common/MessageBox.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace talvane::planview {
namespace {

using geometry::CZ2Polygon;
using talvane::common::ScopedMessageBoxHandler;
using testing::FakeModel;
using testing::keywords;

constexpr int kPolygonRef = 7;

// A zigzag of (0,0), (10,10), (20,0), (30,10) and so on, stored under the polygon's own reference.
// No two vertices are alike, so one that is mixed up or left out shows in the results.
FakeModel modelWithPolygon(int vertices)
{
    FakeModel m;
    m.commands[kPolygonRef] = kPolygonCommand;
    for (int i = 0; i < vertices; ++i)
        m.setVertex(kPolygonRef, i, static_cast<float>(i * 10), static_cast<float>(i % 2 ? 10 : 0));
    return m;
}

TEST(PolygonStore, AFloorOfWidthAndDepthLoadsAsItsRectangle)
{
    FakeModel m;
    m.commands[3] = kFloorCommand;
    // The keys of values are keyword, command reference and element; the entry is the value with
    // its status.
    m.values[{2, 3, 0}] = {30, 5};
    m.values[{3, 3, 0}] = {20, 5};
    CZ2Polygon p;
    ASSERT_TRUE(LoadBDLPolygon(p, m, keywords(), 3, false));
    ASSERT_EQ(p.GetVertexCount(), 4);
    const double expected[4][2] = {{0, 0}, {30, 0}, {30, 20}, {0, 20}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.Vertices()[i].x, expected[i][0]);
        EXPECT_EQ(p.Vertices()[i].y, expected[i][1]);
    }
    // The rectangle comes from two numbers and not from a polygon command, so there is no
    // reference to save it to.
    EXPECT_EQ(p.polygonReference, 0);
}

TEST(PolygonStore, ARectangleSpaceGetsAPolygonOfItsOwnWhenSaved)
{
    FakeModel m;
    m.commands[4] = kSpaceCommand;
    m.values[{12, 4, 0}] = {40, 5};
    m.values[{13, 4, 0}] = {30, 5};
    CZ2Polygon p;
    ASSERT_TRUE(LoadBDLPolygon(p, m, keywords(), 4, false));
    p.Vertices()[1].x = 45;
    // Until created is set the model has no polygon to give, and the edit stays in p; the second
    // save below still carries the 45.
    EXPECT_EQ(SaveBDLPolygon(p, m, keywords()), SaveResult::NoPolygon); // none can be made
    m.created = 9;
    ASSERT_EQ(SaveBDLPolygon(p, m, keywords()), SaveResult::Saved);
    EXPECT_EQ(p.polygonReference, 9);
    EXPECT_EQ(m.usedBy, 4);
    CZ2Polygon again;
    // Loading the space again must now follow its new polygon and no longer the 40 by 30 of its
    // own.
    ASSERT_TRUE(LoadBDLPolygon(again, m, keywords(), 4, false));
    EXPECT_EQ(again.polygonReference, 9);
    EXPECT_EQ(again.Vertices()[1].x, 45);
}

TEST(PolygonStore, LoadStopsAtTheFirstUnsetVertexAndFlagsExpressions)
{
    FakeModel m = modelWithPolygon(5);
    // Only the status of one y is changed; that is enough to flag the whole polygon.
    m.values[{1002, kPolygonRef, 1}].status = 9;
    // An unset x ends the polygon at index 3. The vertex at index 4 still has its values but is
    // not reached, which leaves 3.
    m.values[{1003, kPolygonRef, 0}] = {kUnsetValue, 0};
    CZ2Polygon p;
    ASSERT_TRUE(LoadBDLPolygon(p, m, keywords(), kPolygonRef, false));
    EXPECT_EQ(p.GetVertexCount(), 3);
    EXPECT_TRUE(p.expression);
    // Two vertices are not a polygon.
    m.values[{1002, kPolygonRef, 0}] = {kUnsetValue, 0};
    EXPECT_FALSE(LoadBDLPolygon(p, m, keywords(), kPolygonRef, false));
}

TEST(PolygonStore, ASpacePolygonIsPlacedOnItsFloorAndOnlyASpaceIs)
{
    FakeModel m = modelWithPolygon(3);
    m.commands[4] = kSpaceCommand;
    // The model refers to a polygon by 500 plus its reference.
    m.values[{11, 4, 0}] = {500 + kPolygonRef, 5};
    m.values[{15, 4, 0}] = {100, 5};
    m.values[{16, 4, 0}] = {50, 5};
    m.values[{17, 4, 0}] = {90, 5};
    CZ2Polygon p;
    ASSERT_TRUE(LoadBDLPolygon(p, m, keywords(), 4, true));
    // (0,0) (10,10) (20,0) shifted by (100, 50), turned 90 degrees clockwise about the first.
    EXPECT_NEAR(p.Vertices()[1].x, 110, 1e-4);
    // Clockwise by 90 degrees takes (x, y) to (y, -x): (10, 10) becomes (10, -10), and the shift
    // by (100, 50) makes it (110, 40). In the same way (20, 0) ends at (100, 30).
    EXPECT_NEAR(p.Vertices()[1].y, 40, 1e-4);
    EXPECT_NEAR(p.Vertices()[2].x, 100, 1e-4);
    EXPECT_NEAR(p.Vertices()[2].y, 30, 1e-4);
    EXPECT_FALSE(LoadBDLPolygon(p, m, keywords(), kPolygonRef, true));
}

TEST(PolygonStore, ACutPolygonUnsetsTheVerticesBeyondItsEnd)
{
    FakeModel m = modelWithPolygon(6);
    CZ2Polygon p;
    ASSERT_TRUE(LoadBDLPolygon(p, m, keywords(), kPolygonRef, false));
    p.SelectVertex(5);
    ASSERT_EQ(p.DeleteVertex(), CZ2Polygon::DeleteResult::Deleted);
    ASSERT_EQ(p.DeleteVertex(), CZ2Polygon::DeleteResult::Deleted);
    ASSERT_EQ(SaveBDLPolygon(p, m, keywords()), SaveResult::Saved);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.values[std::make_tuple(1000 + i, kPolygonRef, 0)].status, kStatusUser) << i;
    // Loading runs on to the first unset vertex, so old values left here would come back as part
    // of the polygon. Both elements must be unset, in value and in status.
    for (int i = 4; i < 6; ++i)
        for (int e = 0; e < 2; ++e) {
            const auto v = m.values[std::make_tuple(1000 + i, kPolygonRef, e)];
            EXPECT_EQ(v.value, kUnsetValue);
            EXPECT_EQ(v.status, kStatusUnset);
        }
    EXPECT_EQ(m.NumPolygonVertices(kPolygonRef), 4);
}

TEST(PolygonStore, ARefusedWriteLeavesThePolygonAsItWas)
{
    FakeModel m = modelWithPolygon(5);
    // A copy, taken before anything is written, to compare values as well as statuses.
    const auto before = m.values;
    CZ2Polygon p;
    ASSERT_TRUE(LoadBDLPolygon(p, m, keywords(), kPolygonRef, false));
    for (geometry::Z2Vertex& v : p.Vertices())
        v.x += 5;
    // Writes count from 0 and go x, y by vertex, so 0 to 3 have already changed two vertices when
    // this one fails. Those four have to be put back.
    m.refuseAtWrite = 4; // the x of the third vertex
    EXPECT_EQ(SaveBDLPolygon(p, m, keywords()), SaveResult::Refused);
    for (const auto& [key, v] : before) {
        EXPECT_EQ(m.values[key].value, v.value);
        EXPECT_EQ(m.values[key].status, v.status);
    }
}

TEST(PolygonStore, SavesThatCannotHappenWriteNothing)
{
    FakeModel m = modelWithPolygon(5);
    CZ2Polygon p;
    ASSERT_TRUE(LoadBDLPolygon(p, m, keywords(), kPolygonRef, false));
    // Vertex numbers in references count from 1, so 5 is the last of the five and a polygon of
    // four would leave its edge without an end.
    p.highestReferencedVertex = 5;
    p.SelectVertex(4);
    p.DeleteVertex(); // the engine refuses
    EXPECT_EQ(p.GetVertexCount(), 5);
    // Goes round the engine's refusal, to show that the save makes the same check by itself.
    p.Vertices().pop_back();
    EXPECT_EQ(SaveBDLPolygon(p, m, keywords()), SaveResult::EdgeReferenced);
    CZ2Polygon two;
    two.polygonReference = kPolygonRef;
    two.AddVertex(0, 0);
    two.AddVertex(1, 1);
    EXPECT_EQ(SaveBDLPolygon(two, m, keywords()), SaveResult::TooFewVertices);
    // Covers both refused saves: the checks come before the first write, so there is nothing to
    // undo.
    EXPECT_EQ(m.writes, 0);
}

TEST(PolygonStore, WallsOnAnEdgeOfASpacePolygonAreCollected)
{
    FakeModel m = modelWithPolygon(4);
    m.commands[4] = kSpaceCommand;
    m.values[{14, 4, 0}] = {77, 5}; // SHAPE = POLYGON
    m.symbolValues[77] = kShapePolygon;
    m.values[{11, 4, 0}] = {500 + kPolygonRef, 5};
    m.commands[20] = kExteriorWallCommand;
    m.parents[20] = 4;
    m.values[{21, 20, 0}] = {88, 5}; // LOCATION = SPACE-V3
    m.symbolValues[88] = 13;
    m.commands[21] = kExteriorWallCommand;
    m.parents[21] = 4;
    // A wall located at the top lies on no edge and must not be counted.
    m.values[{21, 21, 0}] = {89, 5}; // LOCATION = TOP
    m.symbolValues[89] = 2;
    CZ2Polygon p;
    ASSERT_TRUE(LoadBDLPolygon(p, m, keywords(), kPolygonRef, false));
    // The polygon was loaded by its own reference, so the walls are found through the space that
    // uses it.
    CollectVertexReferences(p, m, keywords());
    ASSERT_EQ(p.references.size(), 1u);
    EXPECT_EQ(p.references[0].childReference, 20);
    // The location value 13, SPACE-V3, yields vertex number 3.
    EXPECT_EQ(p.highestReferencedVertex, 3);
}

// The wizard data of one shell with its zones in memory.
class FakeWizard : public WizardPolygonData
{
public:
    std::vector<std::pair<float, float>> footprint;
    std::vector<std::vector<std::pair<float, float>>> zones;
    // Counts from 1, with 0 for no zone yet. The zone readers and writers index with active - 1,
    // so ActivateZone has to succeed before them.
    int active = 0;
    bool unreadableSecondPair = false;
    bool refuseWrites = false;
    bool afterSave = false;

    bool ReadFootprintCount(int& n) const override { return n = static_cast<int>(footprint.size()), true; }
    bool ReadFootprintVertex(int i, float& x, float& y) const override
    {
        if (unreadableSecondPair && i == 1)
            return false;
        x = footprint[i].first, y = footprint[i].second;
        return true;
    }
    bool WriteFootprintCount(int n, int) override
    {
        if (refuseWrites)
            return false;
        // Sizes the list for the vertex writes that follow; they index it without a check, so the
        // count has to be written first.
        footprint.resize(n);
        return true;
    }
    bool WriteFootprintVertex(int i, float x, float y, int) override
    {
        footprint[i] = {x, y};
        return true;
    }
    bool AfterFootprintSave() override { return afterSave = true; }
    int ZoneCount() const override { return static_cast<int>(zones.size()); }
    // The assignment is the last operand, so a number out of range leaves the active zone as it
    // was.
    bool ActivateZone(int zone) override { return zone >= 1 && zone <= ZoneCount() && (active = zone); }
    bool ReadZoneCount(int& n) const override { return n = static_cast<int>(zones[active - 1].size()), true; }
    bool ReadZoneVertex(int i, float& x, float& y) const override
    {
        x = zones[active - 1][i].first, y = zones[active - 1][i].second;
        return true;
    }
    bool WriteZoneCount(int n, int) override
    {
        zones[active - 1].resize(n);
        return true;
    }
    bool WriteZoneVertex(int i, float x, float y, int) override
    {
        zones[active - 1][i] = {x, y};
        return true;
    }
    bool DefaultZoneVertex(int) override { return true; }
    bool ResetZoningCurrent() override { return true; }
    bool HasShell() const override { return true; }
    bool CanCreateZone() const override { return true; }
    bool CreateZone() override { return zones.emplace_back(), true; }
};

// Zone 0 stands for the footprint in LoadWizardPolygon.
TEST(WizardPolygonStore, FootprintLoadsSavesAndStopsAtAnUnreadablePair)
{
    FakeWizard w;
    w.footprint = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};
    CZ2Polygon p;
    ASSERT_TRUE(LoadWizardPolygon(p, w, 0));
    EXPECT_EQ(p.GetVertexCount(), 4);
    p.Vertices()[2].x = 50;
    ASSERT_TRUE(SaveWizardPolygon(p, w));
    EXPECT_EQ(w.footprint[2].first, 50);
    EXPECT_TRUE(w.afterSave);

    w.refuseWrites = true;
    EXPECT_FALSE(SaveWizardPolygon(p, w));

    w.unreadableSecondPair = true;
    EXPECT_FALSE(LoadWizardPolygon(p, w, 0));
    // The pair read before the failure stays in p, so after a false result its contents are not
    // the old polygon.
    EXPECT_EQ(p.GetVertexCount(), 1);
}

TEST(WizardPolygonStore, TheTwoHundredthZoneIsCreatedAndNoMore)
{
    std::vector<std::string> texts;
    ScopedMessageBoxHandler box([&](const MessageBoxRequest& r) {
        texts.push_back(r.text);
        return reply::kOk;
    });
    FakeWizard w;
    // One below the limit, so the first call must still succeed and the second must not.
    w.zones.resize(199);
    EXPECT_EQ(CreateNewZone(w), 200);
    EXPECT_TRUE(w.zones.back().empty());
    EXPECT_TRUE(texts.empty());
    // Zones are numbered from 1, which leaves 0 free to mean that none was created. The list stays
    // at 200 and the user is told once.
    EXPECT_EQ(CreateNewZone(w), 0);
    EXPECT_EQ(w.ZoneCount(), 200);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "No more zones can be defined for this footprint.");
}

}
}
