// The footprint and custom zones of the wizard's shell in the building
// database itself: saved, read back, cut shorter, and zones made up to the
// limit.
#include "talvane/planview/CorvaneWizardPolygonData.h"

#include "common/MessageBox.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/pravik32/Pravik32.h"

#include <gtest/gtest.h>

using namespace talvane::planview;
namespace geometry = talvane::geometry;
using talvane::common::ScopedMessageBoxHandler;

namespace {

// One ShellWiz object at index 0 and no custom zones, with the rule set loaded. The component is
// looked up by name because the global IDs are not loaded here.
class CorvaneWizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1) << corvane::LastError();
        pravik::SetDatabase(nullptr);
        InitPravik32DLL();
        ASSERT_NE(RuleProcRead(TALVANE_RULESET_FILE, 1), 0) << pravik::LastError();
        shell = BDX_GetDBComponentID("ShellWiz");
        ASSERT_GT(shell, 0);
        ASSERT_NE(BDX_CreateObject(shell, "Shell", nullptr, 0, 1, 1, 0, 0, 0), nullptr);
    }
    void TearDown() override { BDX_CloseCorvane(); }

    // Builds a polygon as the wizard would hand it over: source 0 is the footprint, and a source
    // from 1 up is the custom zone of that number.
    static geometry::CZ2Polygon polygon(int source, std::initializer_list<std::pair<double, double>> points)
    {
        geometry::CZ2Polygon p;
        p.fromDatabase = true;
        p.source = source;
        for (auto [x, y] : points)
            p.Vertices().push_back({x, y});
        return p;
    }
    int intValue(const char* name, int object)
    {
        // Starts at -1 so that a field the database did not fill cannot pass for a count or flag
        // of 0.
        int v = -1;
        BDX_SetDataInteger(BDX_GetDatabaseID(name, 0, 0, 0), &v, 0, -1, object, nullptr, 0);
        return v;
    }
    int shell = 0;
};

} // namespace

TEST_F(CorvaneWizard, FootprintIsSavedAndReadBack)
{
    CorvaneWizardPolygonData data;
    ASSERT_TRUE(data.Valid());
    const int one = 1;
    // Set to 1 beforehand, so the 0 found after the save shows that saving the footprint resets
    // it.
    ASSERT_GE(BDX_SetBDData(BDX_GetDatabaseID("ShellWiz:ZoningCurrent", 0, 0, 0), 0, &one, 0, 0, 7, 0, 1, nullptr), 0);
    ASSERT_EQ(intValue("ShellWiz:ZoningCurrent", 0), 1);
    // An L shape whose inner corner, (30, 20), is vertex 3. The checks on vertices 3 and 4 would
    // notice a changed order as well as a lost point.
    const auto saved = polygon(0, {{0, 0}, {60, 0}, {60, 20}, {30, 20}, {30, 40}, {0, 40}});
    ASSERT_TRUE(SaveWizardPolygon(saved, data));
    EXPECT_EQ(intValue("ShellWiz:NumFloorVertices", 0), 6);
    EXPECT_EQ(intValue("ShellWiz:ZoningCurrent", 0), 0);

    // A second data object, so the points cannot come from anything the first one still holds.
    CorvaneWizardPolygonData again;
    geometry::CZ2Polygon read;
    ASSERT_TRUE(LoadWizardPolygon(read, again, 0));
    ASSERT_EQ(read.GetVertexCount(), 6);
    EXPECT_DOUBLE_EQ(read.Vertices()[3].x, 30.0);
    EXPECT_DOUBLE_EQ(read.Vertices()[4].y, 40.0);
}

TEST_F(CorvaneWizard, ZonesAreMadeUpToTheLimitAndCutShorter)
{
    std::vector<std::string> texts;
    // Takes the place of the message box while it is in scope and collects the texts, so the test
    // can also show that no message came before the limit.
    ScopedMessageBoxHandler box([&](const MessageBoxRequest& r) {
        texts.push_back(r.text);
        return reply::kOk;
    });
    CorvaneWizardPolygonData data;
    // Zones are numbered from 1 but stored from index 0: zone 1 is CustomZone object 0 in the
    // checks below.
    EXPECT_EQ(CreateNewZone(data), 1);
    ASSERT_TRUE(SaveWizardPolygon(polygon(1, {{0, 0}, {10, 0}, {12, 5}, {10, 10}, {5, 12}, {0, 10}}), data));
    EXPECT_EQ(intValue("CustomZone:NumVerts", 0), 6);
    // Four vertices over the six saved before: the count must drop, and elements 4 and 5 must not
    // keep their old points.
    ASSERT_TRUE(SaveWizardPolygon(polygon(1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}), data));
    geometry::CZ2Polygon read;
    ASSERT_TRUE(LoadWizardPolygon(read, data, 1));
    EXPECT_EQ(read.GetVertexCount(), 4);
    // The elements past the new end went back to their defaults.
    EXPECT_NE(BDX_GetBDDataStatus(BDX_GetDatabaseID("CustomZone:X", 0, 0, 0) + 5, 0, 0, nullptr), 7);

    for (int zone = 2; zone <= kMaxCustomZones; ++zone)
        ASSERT_EQ(CreateNewZone(data), zone);
    EXPECT_TRUE(texts.empty());
    // At the limit the result is 0, which is no zone's number, and the user is told once.
    EXPECT_EQ(CreateNewZone(data), 0);
    EXPECT_EQ(texts, std::vector<std::string>{"No more zones can be defined for this footprint."});
    EXPECT_EQ(data.ZoneCount(), kMaxCustomZones);
    // A zone deleted makes room for another.
    EXPECT_FALSE(data.DeleteZone(kMaxCustomZones + 1));
    EXPECT_TRUE(data.DeleteZone(1));
    EXPECT_EQ(data.ZoneCount(), kMaxCustomZones - 1);
    // The freed number 1 is not handed out again: the new zone is counted after those that remain,
    // so it gets the highest number.
    EXPECT_EQ(CreateNewZone(data), kMaxCustomZones);
}
