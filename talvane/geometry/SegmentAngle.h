// The direction of a segment in window orientation (y down), in radians:
// +pi/2 up the screen, -pi/2 down (also for a zero-length segment), pi left.
#pragma once

#include <cmath>
#include <numbers>

namespace talvane::geometry {

inline double SegmentAngle(double x1, double y1, double x2, double y2)
{
    constexpr double pi = std::numbers::pi;
    if (x1 == x2)
        return y2 >= y1 ? -pi / 2 : pi / 2;
    if (y1 == y2)
        return x2 < x1 ? pi : 0.0;
    const double a = -std::atan((y2 - y1) / (x2 - x1));
    return x2 < x1 ? a + pi : a;
}

}
