// The shape view's settings over a diagram data held in a map: what is read
// back, what a computed window may overwrite, and the snap defaults' three
// steps (background mark, rule list, values read).
#include "talvane/planview/ShapeViewSettings.h"
#include "talvane/planview/tests/MapShapeSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace talvane::planview;
using talvane::planview::testing::MapStore;

TEST(ShapeViewSettings, StoredValuesStandOverTheFallbackAndMissingOnesKeepIt)
{
    const StoredShapeView fallback{{2.0f, -4.0f, -4.0f, 160.0f}, true};
    // Without a store, and with an empty one, the fallback stands whole.
    const MapStore empty;
    for (const MapStore* s : {static_cast<const MapStore*>(nullptr), &empty}) {
        const StoredShapeView v = ReadShapeView(s, fallback);
        EXPECT_EQ(v.window.resolution, 2.0f);
        EXPECT_EQ(v.window.width, 160.0f);
        EXPECT_TRUE(v.showGrid);
    }
    MapStore store;
    store.values = {{{ShapeSetting::GridResolution, 0}, 0.5f}, {{ShapeSetting::LowerLeftY, 0}, 12.0f},
        {{ShapeSetting::ShowGrid, 0}, 0.0f}};
    const StoredShapeView v = ReadShapeView(&store, fallback);
    EXPECT_EQ(v.window.resolution, 0.5f);
    EXPECT_EQ(v.window.lowerLeftX, -4.0f);
    EXPECT_EQ(v.window.lowerLeftY, 12.0f);
    EXPECT_EQ(v.window.width, 160.0f);
    EXPECT_FALSE(v.showGrid);
    // The defaults when nothing else is known.
    const StoredShapeView d = ReadShapeView(nullptr);
    EXPECT_EQ(d.window.resolution, 1.0f);
    EXPECT_EQ(d.window.width, 100.0f);
    EXPECT_EQ(d.window.lowerLeftX, 0.0f);
}

TEST(ShapeViewSettings, AComputedWindowLeavesAResolutionTheUserEntered)
{
    const GridWindow computed{5.0f, -10.0f, -20.0f, 300.0f};
    for (const bool entered : {false, true}) {
        MapStore store;
        store.values[{ShapeSetting::GridResolution, 0}] = 0.25f;
        if (entered)
            store.entered.insert(ShapeSetting::GridResolution);
        WriteShapeWindow(&store, computed);
        const StoredShapeView v = ReadShapeView(&store);
        EXPECT_EQ(v.window.resolution, entered ? 0.25f : 5.0f) << entered;
        EXPECT_EQ(v.window.lowerLeftX, -10.0f);
        EXPECT_EQ(v.window.lowerLeftY, -20.0f);
        EXPECT_EQ(v.window.width, 300.0f);
    }
}

TEST(ShapeViewSettings, SnapDefaultsMarkTheShellRunTheRulesAndReadTheirValues)
{
    struct Case
    {
        bool footprint;
        bool shell;
        const char* list;
    };
    for (const Case c : {Case{true, true, kFootprintSnapRules}, Case{true, false, kFootprintSnapRules},
             Case{false, true, kZoningSnapRules}}) {
        MapStore store;
        float markSeen = -1;
        // The rules see the mark written before them and answer with the
        // radii and an order.
        store.rules = [&](MapStore& s, const std::string&) {
            markSeen = s.Read(ShapeSetting::BackgroundShell, 0).value_or(-1);
            s.Write(ShapeSetting::CadSnapRadius, 0.75f, 0);
            s.Write(ShapeSetting::PolygonSnapRadius, 1.5f, 0);
            // Places: CAD second, polygon third, grid first.
            const float places[3] = {2, 3, 1};
            for (int i = 0; i < 3; ++i)
                s.Write(ShapeSetting::SnapOrder, places[i], i);
        };
        SnapSettings current;
        current.gridRadius = 4;
        const SnapSettings snaps = DefaultSnaps(&store, c.footprint, c.shell, 9, 9, current);
        ASSERT_EQ(store.lists, std::vector<std::string>{c.list});
        EXPECT_EQ(markSeen, c.shell ? 1.0f : 0.0f);
        EXPECT_EQ(snaps.cadRadius, 0.75);
        EXPECT_EQ(snaps.polygonRadius, 1.5);
        EXPECT_EQ(snaps.order, (std::array<int, 3>{kSnapGrid, kSnapCad, kSnapPolygon}));
        EXPECT_EQ(snaps.gridRadius, 4);
    }
}

TEST(ShapeViewSettings, SnapDefaultsWithoutValuesKeepTheGivenRadiiAndTheOrder)
{
    SnapSettings current;
    current.order = {2, 3, 0};
    MapStore store;
    // Two places of three are not an order: the current one stays.
    store.values[{ShapeSetting::SnapOrder, 0}] = 1;
    store.values[{ShapeSetting::SnapOrder, 1}] = 2;
    const SnapSettings snaps = DefaultSnaps(&store, false, false, 0.5, 0.25, current);
    EXPECT_EQ(snaps.cadRadius, 0.5);
    EXPECT_EQ(snaps.polygonRadius, 0.25);
    EXPECT_EQ(snaps.order, current.order);
    const SnapSettings alone = DefaultSnaps(nullptr, false, false, 0.5, 0.25, current);
    EXPECT_EQ(alone.cadRadius, 0.5);
    EXPECT_EQ(alone.order, current.order);
}
