/*
 * Works out how much of a flat receiving polygon the sun and the sky reach past a set of shades.
 * polygonDefect tells whether a polygon is fit for this, and convexParts cuts it into the convex
 * shapes the clipping needs. The ShadowCaster constructor lays a 2D frame on the receiver and
 * drops shades with nothing in front of it; sunlitFraction then splits the receiver's pieces by
 * each projected shade part, and skyFactor repeats that over a grid of sky directions. Both are
 * const yet share the mutable pieces_ and next_, so one caster must not serve two threads at once.
 * It keeps pointers to the ShadeParts, which must outlive it.
 */
#include "Shading.h"

#include <algorithm>
#include <cmath>

namespace zefsim::engine {
namespace {

Vector3 sub(const Vector3& a, const Vector3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Vector3& a) { return std::sqrt(dot(a, a)); }
Vector3 scaled(const Vector3& a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }

// Newell's normal: twice the vector area.
Vector3 vectorArea(const std::vector<Vector3>& p)
{
    // Every edge adds its part, so concave polygons and repeated or collinear vertices do no harm.
    // The unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) gives (0, 0, 2), twice its area of 1.
    Vector3 n{0, 0, 0};
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vector3& a = p[i];
        const Vector3& b = p[(i + 1) % p.size()];
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    return n;
}

struct P2
{
    double x, y;
};
// Positive when b lies left of the line from o to a, negative when right, 0 when on it; the size
// is twice the triangle's area.
double cross2(P2 o, P2 a, P2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The polygon in 2D coordinates of its own plane.
std::vector<P2> flatten(const std::vector<Vector3>& p, const Vector3& normal)
{
    // The x axis runs from p[0] to the first vertex that differs from it. One must differ, or the
    // scaling below divides by zero.
    Vector3 u = sub(p[1], p[0]);
    for (std::size_t i = 1; i < p.size() && norm(u) == 0; ++i)
        u = sub(p[i], p[0]);
    u = scaled(u, 1.0 / norm(u));
    // With a unit normal at right angles to u, lengths and areas carry over to 2D. A normal taken
    // from the vertex order makes the result counter-clockwise.
    const Vector3 v = cross(normal, u);
    std::vector<P2> out;
    out.reserve(p.size());
    for (const Vector3& q : p) {
        const Vector3 d = sub(q, p[0]);
        out.push_back({dot(d, u), dot(d, v)});
    }
    return out;
}

// The signs are strict: segments that only touch, or lie on one line, do not count as crossing.
bool segmentsCross(P2 a, P2 b, P2 c, P2 d)
{
    const double d1 = cross2(a, b, c), d2 = cross2(a, b, d), d3 = cross2(c, d, a), d4 = cross2(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Expects counter-clockwise order, where a right turn marks a dent. Collinear vertices pass, and
// the small margin absorbs rounding.
bool convex2(const std::vector<P2>& p)
{
    for (std::size_t i = 0; i < p.size(); ++i)
        if (cross2(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) < -1e-12)
            return false;
    return true;
}

} // namespace

Vector3 polygonNormal(const std::vector<Vector3>& vertices)
{
    const Vector3 n = vectorArea(vertices);
    const double length = norm(n);
    return length > 0 ? scaled(n, 1.0 / length) : Vector3{0, 0, 0};
}

// The order matters: p[0] needs a vertex, the unit normal needs an area, and flatten needs both.
std::optional<std::string> polygonDefect(const std::vector<Vector3>& p)
{
    for (const Vector3& q : p)
        for (double c : q)
            if (!std::isfinite(c))
                return "a vertex is not a number";
    if (p.size() < 3)
        return "it has fewer than three vertices";
    double size = 0;
    for (const Vector3& q : p)
        size = std::max(size, norm(sub(q, p[0])));
    const Vector3 n = vectorArea(p);
    // Half of norm(n) is the area. Measuring it against size squared makes the test independent of
    // scale: at size 10 the area must reach 1e-4.
    if (!(size > 0) || norm(n) * 0.5 < 1e-6 * size * size)
        return "it has no area (its vertices lie on a line or a point)";
    const Vector3 unit = polygonNormal(p);
    for (const Vector3& q : p)
        if (std::fabs(dot(sub(q, p[0]), unit)) > 1e-3 * size)
            return "its vertices do not lie in one plane";
    const std::vector<P2> flat = flatten(p, unit);
    const std::size_t m = flat.size();
    // Neighbouring edges share a vertex and are not compared, which is why j starts at i + 2 and
    // the first and last edge are skipped as a pair. For m = 4 the pairs tested are 0-2 and 1-3.
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = i + 2; j < m; ++j) {
            if (i == 0 && j == m - 1)
                continue;
            if (segmentsCross(flat[i], flat[(i + 1) % m], flat[j], flat[(j + 1) % m]))
                return "its edges cross (the polygon intersects itself)";
        }
    return std::nullopt;
}

ShadeParts convexParts(const std::vector<Vector3>& vertices, int transmittanceSlot)
{
    ShadeParts parts;
    parts.transmittanceSlot = transmittanceSlot;
    const Vector3 normal = polygonNormal(vertices);
    std::vector<P2> flat = flatten(vertices, normal); // counter-clockwise in its plane
    // 32 stays under kMaxVertices, so a part still fits after the cut at the receiver's plane,
    // which can add a vertex.
    if (convex2(flat) && vertices.size() <= 32) {
        parts.convex.push_back(vertices);
        return parts;
    }
    // Ear clipping.
    std::vector<std::size_t> left(vertices.size());
    for (std::size_t i = 0; i < left.size(); ++i)
        left[i] = i;
    // Each turn cuts off one triangle and removes its tip b, so n vertices end as n - 2 triangles.
    while (left.size() > 3) {
        bool cut = false;
        for (std::size_t k = 0; k < left.size() && !cut; ++k) {
            const std::size_t a = left[(k + left.size() - 1) % left.size()], b = left[k],
                              c = left[(k + 1) % left.size()];
            // A dented or straight corner cannot be an ear.
            if (cross2(flat[a], flat[b], flat[c]) <= 1e-14)
                continue;
            bool ear = true;
            for (std::size_t q : left) {
                if (q == a || q == b || q == c)
                    continue;
                // A vertex inside the triangle or on its edge blocks the ear, as cutting there
                // could cover ground outside the polygon.
                if (cross2(flat[a], flat[b], flat[q]) >= 0 && cross2(flat[b], flat[c], flat[q]) >= 0 &&
                    cross2(flat[c], flat[a], flat[q]) >= 0) {
                    ear = false;
                    break;
                }
            }
            if (!ear)
                continue;
            parts.convex.push_back({vertices[a], vertices[b], vertices[c]});
            left.erase(left.begin() + std::ptrdiff_t(k));
            cut = true;
        }
        // Without this a polygon with no ear left would loop for ever.
        if (!cut)
            break; // nothing more can be cut (a sound polygon always has an ear)
    }
    if (left.size() == 3)
        parts.convex.push_back({vertices[left[0]], vertices[left[1]], vertices[left[2]]});
    return parts;
}

ShadowCaster::ShadowCaster(
    const std::vector<Vector3>& receiver, const Vector3& normal, const std::vector<const ShadeParts*>& shades)
    : origin_(receiver.front()), normal_(normal)
{
    Vector3 u = sub(receiver[1], receiver[0]);
    for (std::size_t i = 1; i < receiver.size() && norm(u) == 0; ++i)
        u = sub(receiver[i], receiver[0]);
    // Takes out any part of u along the given normal, so that u_, v_ and normal_ stand at right
    // angles even if the receiver is slightly out of flat.
    u = sub(u, scaled(normal, dot(u, normal)));
    u_ = scaled(u, 1.0 / norm(u));
    v_ = cross(normal_, u_);
    // The receiver's convex pieces, counter-clockwise in (u, v).
    const ShadeParts parts = convexParts(receiver, 0);
    low_ = {1e300, 1e300};
    high_ = {-1e300, -1e300};
    for (const std::vector<Vector3>& c : parts.convex) {
        Piece p;
        for (const Vector3& q : c) {
            if (p.n == kMaxVertices)
                break;
            p.v[p.n++] = toPlane(q);
        }
        // The given normal may oppose the vertex order, which would make the piece run clockwise.
        if (area(p) < 0)
            std::reverse(p.v, p.v + p.n);
        for (int i = 0; i < p.n; ++i) {
            low_ = {std::min(low_.x, p.v[i].x), std::min(low_.y, p.v[i].y)};
            high_ = {std::max(high_.x, p.v[i].x), std::max(high_.y, p.v[i].y)};
        }
        receiverArea_ += std::fabs(area(p));
        receiver_.push_back(p);
    }
    const double size = std::max(high_.x - low_.x, high_.y - low_.y);
    for (const ShadeParts* s : shades) {
        bool inFront = false;
        // One vertex in front is enough, as the part behind is cut off later. The margin drops
        // shades that lie in the receiver's own plane.
        for (const std::vector<Vector3>& c : s->convex)
            for (const Vector3& q : c)
                inFront = inFront || dot(sub(q, origin_), normal_) > 1e-6 * size;
        if (inFront)
            shades_.push_back(s);
    }
    pieces_.reserve(16);
    next_.reserve(16);
}

// Drops the distance along the normal, so a point off the plane has to be moved along the sun's
// ray first.
ShadowCaster::Vec2 ShadowCaster::toPlane(const Vector3& q) const
{
    const Vector3 d = sub(q, origin_);
    return {dot(d, u_), dot(d, v_)};
}

// Signed: positive for counter-clockwise order, 0 for an empty piece.
double ShadowCaster::area(const Piece& p)
{
    double a = 0;
    for (int i = 0; i < p.n; ++i) {
        const Vec2& s = p.v[i];
        const Vec2& t = p.v[(i + 1) % p.n];
        a += s.x * t.y - t.x * s.y;
    }
    return 0.5 * a;
}

void ShadowCaster::clip(const Piece& in, Vec2 a, Vec2 b, bool keepLeft, Piece& out)
{
    // out is reset before in is read, so the two must be different objects.
    out.n = 0;
    out.share = in.share;
    const auto side = [&](const Vec2& p) {
        const double s = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        return keepLeft ? s : -s;
    };
    for (int i = 0; i < in.n; ++i) {
        const Vec2& p = in.v[i];
        const Vec2& q = in.v[(i + 1) % in.n];
        const double sp = side(p), sq = side(q);
        if (sp >= 0 && out.n < kMaxVertices)
            out.v[out.n++] = p;
        if (((sp >= 0) != (sq >= 0)) && out.n < kMaxVertices) {
            // The signs differ here, so the divisor is not 0. With sp = 3 and sq = -1 the crossing
            // lies 0.75 of the way from p to q.
            const double t = sp / (sp - sq);
            out.v[out.n++] = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
        }
    }
    if (out.n < 3)
        out.n = 0;
}

double ShadowCaster::sunlitFraction(const Vector3& sun, const double* transmittance) const
{
    const double c = dot(sun, normal_);
    // Also guards the division by c below: with the sun along the plane the shadow would run to
    // infinity.
    if (c <= 1e-9 || receiverArea_ <= 0)
        return 1.0;
    if (shades_.empty())
        return 1.0;
    const double size = std::max(high_.x - low_.x, high_.y - low_.y);
    const double tiny = 1e-9 * size * size;
    pieces_.assign(receiver_.begin(), receiver_.end());
    Piece shadow, inside, outside, rest;
    for (const ShadeParts* s : shades_) {
        // Without transmittances every shade is opaque. At 1 a shade takes nothing away and is
        // passed over.
        const double tau = std::clamp(transmittance ? transmittance[s->transmittanceSlot] : 0.0, 0.0, 1.0);
        if (tau >= 1.0)
            continue;
        for (const std::vector<Vector3>& part : s->convex) {
            // Cut to the half-space in front of the receiver, project along the rays.
            shadow.n = 0;
            const std::size_t m = part.size();
            for (std::size_t i = 0; i < m; ++i) {
                const Vector3& p = part[i];
                const Vector3& q = part[(i + 1) % m];
                const double hp = dot(sub(p, origin_), normal_), hq = dot(sub(q, origin_), normal_);
                const auto put = [&](const Vector3& r, double h) {
                    // Height falls by c per unit of length along the ray, so h / c brings the
                    // point down to the plane: h = 2 and c = 0.5 move it by 4.
                    if (shadow.n < kMaxVertices)
                        shadow.v[shadow.n++] = toPlane(sub(r, scaled(sun, h / c)));
                };
                if (hp > 0)
                    put(p, hp);
                if ((hp > 0) != (hq > 0)) {
                    const double t = hp / (hp - hq);
                    put({p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1]), p[2] + t * (q[2] - p[2])}, 0.0);
                }
            }
            if (shadow.n < 3)
                continue;
            double a = area(shadow);
            if (std::fabs(a) <= tiny)
                continue;
            // The projection can mirror a part, and the splitting below takes the left of each
            // edge as the inside.
            if (a < 0)
                std::reverse(shadow.v, shadow.v + shadow.n);
            Vec2 lo{1e300, 1e300}, hi{-1e300, -1e300};
            for (int i = 0; i < shadow.n; ++i) {
                lo = {std::min(lo.x, shadow.v[i].x), std::min(lo.y, shadow.v[i].y)};
                hi = {std::max(hi.x, shadow.v[i].x), std::max(hi.y, shadow.v[i].y)};
            }
            if (lo.x >= high_.x || lo.y >= high_.y || hi.x <= low_.x || hi.y <= low_.y)
                continue;
            // Split every piece into the part the shadow covers and the parts outside it.
            next_.clear();
            for (const Piece& piece : pieces_) {
                rest = piece;
                // What lies outside an edge is set aside as finished and only the inside goes on
                // to the next edge, so the pieces never overlap. A square shadow in the middle of
                // a piece leaves four pieces around it and the covered one.
                for (int e = 0; e < shadow.n && rest.n > 0; ++e) {
                    const Vec2 p = shadow.v[e], q = shadow.v[(e + 1) % shadow.n];
                    clip(rest, p, q, false, outside);
                    if (outside.n > 0 && area(outside) > tiny)
                        next_.push_back(outside);
                    clip(rest, p, q, true, inside);
                    rest = inside;
                }
                // Under an opaque shade the covered part is dropped. Otherwise shares multiply:
                // two shades of 0.5 leave 0.25 where they overlap.
                if (rest.n > 0 && tau > 0) {
                    rest.share *= tau;
                    next_.push_back(rest);
                }
            }
            pieces_.swap(next_);
        }
    }
    double lit = 0;
    for (const Piece& p : pieces_)
        lit += p.share * std::fabs(area(p));
    return std::clamp(lit / receiverArea_, 0.0, 1.0);
}

double ShadowCaster::skyFactor(const double* transmittance) const
{
    if (shades_.empty())
        return 1.0;
    constexpr int kBands = 6, kAzimuths = 24;
    double seen = 0, lit = 0;
    for (int b = 0; b < kBands; ++b) {
        // The middle of the band: 7.5 degrees for the first, 82.5 for the last.
        const double altitude = (b + 0.5) * (90.0 / kBands) * kDegree;
        const double solidAngle = std::cos(altitude); // per unit of altitude and azimuth
        for (int k = 0; k < kAzimuths; ++k) {
            const double azimuth = (k + 0.5) * (360.0 / kAzimuths) * kDegree;
            const Vector3 d{
                std::cos(altitude) * std::sin(azimuth), std::cos(altitude) * std::cos(azimuth), std::sin(altitude)};
            const double c = dot(d, normal_);
            // Patches behind the receiver count in neither sum, so a wall is measured against the
            // half of the sky it faces.
            if (c <= 0)
                continue;
            seen += solidAngle * c;
            lit += solidAngle * c * sunlitFraction(d, transmittance);
        }
    }
    // A receiver facing straight down sees no patch and gets 1.
    return seen > 0 ? lit / seen : 1.0;
}

} // namespace zefsim::engine
