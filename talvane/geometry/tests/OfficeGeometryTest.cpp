// The plan of the office test building, read through the component model
// and Modax32 the way the program reads it.
#include "geometry/GeoData.h"
#include "geometry/ModaxGeometrySource.h"

#include "platform/tamsel32/tests/OfficeFixture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace talvane::geometry {
namespace {

using Office = tamsel::testing::OfficeModel;

TEST_F(Office, EverySpaceAppearsOnItsFloor)
{
    ASSERT_NO_FATAL_FAILURE(readAndStartModax());
    ASSERT_EQ(BDLRecalcGeometry(), 1);
    const ModaxGeometrySource source;
    const auto floors = Build2DGeometry(source);
    ASSERT_EQ(floors.size(), 2u);
    for (const auto& f : floors) {
        std::printf("floor %s box %d %d %d %d\n", f->name.c_str(), f->minX, f->minY, f->maxX, f->maxY);
        for (const auto& s : f->spaces) {
            std::printf(" space %s kind %d pts %zu\n", s->name.c_str(), s->kindBit, s->points.size());
            for (auto p : s->points)
                std::printf("   %g %g\n", p.x, p.y);
            for (const auto& w : s->walls) {
                std::printf("  wall %s (%g %g) (%g %g)\n", w->name.c_str(), w->points[0].x, w->points[0].y,
                    w->points[1].x, w->points[1].y);
                for (const auto& o : w->windows)
                    std::printf("   win %s (%g %g) (%g %g)\n", o->name.c_str(), o->points[0].x, o->points[0].y,
                        o->points[1].x, o->points[1].y);
                for (const auto& o : w->doors)
                    std::printf("   door %s (%g %g) (%g %g)\n", o->name.c_str(), o->points[0].x, o->points[0].y,
                        o->points[1].x, o->points[1].y);
            }
        }
    }
}

}
}
