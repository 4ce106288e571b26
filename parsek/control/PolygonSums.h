// The arithmetic of a closed polygon, written once for every routine that
// measures one: the POLYGON check, the BDL polygon functions, the surface
// builders and the custom weighting factors.
#pragma once

#include <array>
#include <cmath>
#include <span>

namespace parsek {

// A vertex takes three words (x, y, z); a polygon has at most 120 vertices.
inline constexpr int kVertexWords = 3;
inline constexpr int kMaxVertices = 120;

// Sums over the edges of a closed polygon, from the edge of vertex 0 to
// vertex 1 round to the closing edge from the last vertex back to vertex 0.
struct PolygonSums
{
    // Twice the vector area (Newell's sums over the edges); [2] is twice the
    // signed area of the outline in the x-y plane.
    std::array<double, 3> twiceArea{};
    // The edges' lengths in the x-y plane.
    double perimeter = 0.0;

    // The area in the x-y plane: positive when the vertices run
    // counter-clockwise.
    double signedArea() const { return 0.5 * twiceArea[2]; }
    // The length of the vector area: the area of a plane polygon however it
    // lies in space.
    double area() const
    {
        return 0.5 * std::sqrt(twiceArea[0] * twiceArea[0] + twiceArea[1] * twiceArea[1] + twiceArea[2] * twiceArea[2]);
    }
};

// The sums of vertices (x, y, z). The products are taken in double (exact
// for float coordinates); the edges' coordinate differences are taken in
// the coordinates' own type before their length is.
template <class T> PolygonSums polygonSums(std::span<const std::array<T, 3>> v)
{
    PolygonSums s;
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = v[i];
        const auto& b = v[(i + 1) % n];
        s.twiceArea[0] += static_cast<double>(a[1]) * b[2] - static_cast<double>(a[2]) * b[1];
        s.twiceArea[1] += static_cast<double>(a[2]) * b[0] - static_cast<double>(a[0]) * b[2];
        s.twiceArea[2] += static_cast<double>(a[0]) * b[1] - static_cast<double>(b[0]) * a[1];
        s.perimeter += std::hypot(static_cast<double>(b[0] - a[0]), static_cast<double>(b[1] - a[1]));
    }
    return s;
}

} // namespace parsek
