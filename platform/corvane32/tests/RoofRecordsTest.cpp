// The roof geometry records: new records, list positions and reads outside
// the lists.
#include "platform/corvane32/RoofRecords.h"

#include <gtest/gtest.h>

namespace {

// The value that reads outside a list are expected to return.
const Roof3DPoint kOrigin;

TEST(RoofRecords, NewSurfaceHasItsTwoEdgePointsAndNoPolygon)
{
    // Both constructors must give the same empty state, so one set of checks runs over each. The
    // two edge points already count as vertices, while the polygon list starts with none.
    for (const CRoofSurface& s : {CRoofSurface(), CRoofSurface("Hip 1")}) {
        EXPECT_EQ(s.NumVertices(), 2);
        EXPECT_EQ(s.NumPolyVertices(), 0);
        EXPECT_EQ(s.GetPolyVertex(0), kOrigin);
        EXPECT_EQ(s.GetEdgePoint1(), kOrigin);
        EXPECT_EQ(s.PolyName(), "");
        EXPECT_EQ(s.SegIdxs().size(), 0u);
    }
    EXPECT_EQ(CRoofSurface("Hip 1").Name(), "Hip 1");
}

TEST(RoofRecords, SurfacePointsListsAndValues)
{
    CRoofSurface s("Gable");
    s.SetEdgePoint1({1, 2, 3});
    s.SetEdgePoint2({4, 5, 6});
    EXPECT_EQ(s.GetEdgePoint1(), Roof3DPoint(1, 2, 3));
    EXPECT_EQ(s.GetEdgePoint2(), Roof3DPoint(4, 5, 6));
    // The edge setters overwrite the two existing slots instead of appending, so the count stays
    // 2.
    EXPECT_EQ(s.NumVertices(), 2);
    s.SetProjectionMinimumVertex({-1, -1, 0});
    s.SetProjectionMaximumVertex({9, 9, 3});
    EXPECT_EQ(s.GetMinProjectionVertex(), Roof3DPoint(-1, -1, 0));
    EXPECT_EQ(s.GetMaxProjectionVertex(), Roof3DPoint(9, 9, 3));

    // An add returns the zero-based position of the new entry.
    EXPECT_EQ(s.AddPolyVertex({0, 0, 1}), 0);
    EXPECT_EQ(s.AddPolyVertex({1, 0, 1}), 1);
    EXPECT_EQ(s.GetPolyVertex(1), Roof3DPoint(1, 0, 1));
    // With two points stored, 2 is the first position past the end and -1 the last one before the
    // start.
    for (int outside : {-1, 2, 1000})
        EXPECT_EQ(s.GetPolyVertex(outside), kOrigin) << outside;

    EXPECT_EQ(s.AddMissingSegIdx(7), 0);
    EXPECT_EQ(s.AddMissingSegIdx(3), 1);
    s.RemoveSegIdxs();
    EXPECT_EQ(s.SegIdxs().size(), 0u);
    // Position 0 again shows that the removal emptied the list.
    EXPECT_EQ(s.AddMissingSegIdx(5), 0);

    // A cleared surface reads its edge points as default points until set again.
    s.Clear();
    // Clear drops the edge points too, so the count is 0 and not the 2 of a new surface.
    EXPECT_EQ(s.NumVertices(), 0);
    EXPECT_EQ(s.GetEdgePoint2(), kOrigin);
    s.SetEdgePoint2({1, 1, 1});
    // Setting only the second edge point brings back both slots.
    EXPECT_EQ(s.NumVertices(), 2);
    EXPECT_EQ(s.GetEdgePoint2(), Roof3DPoint(1, 1, 1));
}

TEST(RoofRecords, ZoneSurfacesArePositionedAndNullIsRefused)
{
    CRoofZone zone;
    EXPECT_EQ(zone.NumSurfaces(), 0);
    EXPECT_EQ(zone.RoofFloorVertIdx(), 0);
    EXPECT_EQ(zone.AddSurface(nullptr), -1);
    EXPECT_EQ(zone.NumSurfaces(), 0);
    // These locals are declared after the zone and so are destroyed before it. The test relies on
    // the zone neither deleting its surfaces nor reading them in its destructor.
    CRoofSurface a, b, c;
    EXPECT_EQ(zone.AddSurface(&a), 0);
    EXPECT_EQ(zone.AddSurface(&b), 1);
    EXPECT_EQ(zone.AddSurface(&c), 2);
    // A refused null takes up no position, even between valid adds.
    EXPECT_EQ(zone.AddSurface(nullptr), -1);
    EXPECT_EQ(zone.NumSurfaces(), 3);
    // The same address comes back, so the zone keeps the pointer and not a copy.
    EXPECT_EQ(zone.GetSurface(2), &c);
    for (int outside : {-1, 3})
        EXPECT_EQ(zone.GetSurface(outside), nullptr) << outside;
}

// Both outline lists behave alike: appends, inserts and reads outside.
TEST(RoofRecords, ZoneVertexListsInsertAndReadInsideOnly)
{
    // Member pointers let one loop body test both lists; name tells in a failure message which
    // list it was.
    struct List
    {
        const char* name;
        int (CRoofZone::*add)(const Roof3DPoint&);
        void (CRoofZone::*insert)(int, const Roof3DPoint&);
        Roof3DPoint (CRoofZone::*get)(int) const;
        int (CRoofZone::*count)() const;
    };
    const List lists[] = {
        {"vertices", &CRoofZone::AddVertex, &CRoofZone::InsertVertex, &CRoofZone::GetVertex, &CRoofZone::NumVertices},
        {"polygon vertices", &CRoofZone::AddPolyVertex, &CRoofZone::InsertPolyVertex, &CRoofZone::GetPolyVertex,
            &CRoofZone::NumPolyVertices},
    };
    for (const List& l : lists) {
        // A fresh zone for each list makes the positions start at 0 again.
        CRoofZone zone;
        EXPECT_EQ((zone.*l.add)({1, 0, 0}), 0) << l.name;
        EXPECT_EQ((zone.*l.add)({3, 0, 0}), 1) << l.name;
        (zone.*l.insert)(1, {2, 0, 0});
        EXPECT_EQ((zone.*l.count)(), 3) << l.name;
        EXPECT_EQ((zone.*l.get)(1), Roof3DPoint(2, 0, 0)) << l.name;
        // Inserting at 1 moved the former entry 1 up to position 2.
        EXPECT_EQ((zone.*l.get)(2), Roof3DPoint(3, 0, 0)) << l.name;
        for (int outside : {-1, 3})
            EXPECT_EQ((zone.*l.get)(outside), kOrigin) << l.name << " " << outside;
        (zone.*l.insert)(-1, {9, 9, 9});
        // A negative position is ignored.
        EXPECT_EQ((zone.*l.count)(), 3) << l.name;
        // Past the end the list grows with default points up to the new one.
        (zone.*l.insert)(5, {5, 0, 0});
        // Three entries and an insert at 5: positions 3 and 4 are filled with default points,
        // which makes 6.
        EXPECT_EQ((zone.*l.count)(), 6) << l.name;
        EXPECT_EQ((zone.*l.get)(3), kOrigin) << l.name;
        EXPECT_EQ((zone.*l.get)(5), Roof3DPoint(5, 0, 0)) << l.name;
    }
}

} // namespace
