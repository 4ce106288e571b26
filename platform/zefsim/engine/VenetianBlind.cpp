#include "VenetianBlind.h"

#include <algorithm>
#include <cmath>

namespace zefsim::engine {
namespace {

constexpr int kSegments = 5; // per slat face
constexpr int kSurfaces = 2 + 2 * kSegments; // entry opening, exit opening, lower slat's top, upper slat's underside
constexpr int kEntry = 0, kExit = 1, kLower = 2, kUpper = 2 + kSegments;
// Upright slats make the cell flat: they are held just short of it.
constexpr double kMaxTilt = 89.5 * kDegree;

struct Point
{
    double x = 0, y = 0;
};
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// One cell in the profile plane, x from the side the light enters towards
// the other, y up. The lower slat runs from its near edge at the origin to
// its far edge; the upper slat lies one separation above it.
struct Cell
{
    Point a[kSurfaces], b[kSurfaces]; // each surface's ends
    double length[kSurfaces] = {};
    double view[kSurfaces][kSurfaces] = {}; // view[i][j]: from i to j
    double tilt = 0; // of the slats, the far edge above the near one, radians
};

Cell makeCell(const VenetianBlind& bl, bool fromInside)
{
    Cell c;
    double tilt = (bl.slatAngle - 90.0) * kDegree;
    if (fromInside) // seen from the room the slats tilt the other way
        tilt = -tilt;
    c.tilt = std::clamp(tilt, -kMaxTilt, kMaxTilt);
    const double w = bl.slatWidth, s = bl.slatSeparation;
    const Point dir{std::cos(c.tilt), std::sin(c.tilt)};
    const Point lowNear{0, 0}, lowFar{w * dir.x, w * dir.y};
    const Point upNear{0, s}, upFar{lowFar.x, lowFar.y + s};
    c.a[kEntry] = lowNear, c.b[kEntry] = upNear;
    c.a[kExit] = lowFar, c.b[kExit] = upFar;
    for (int k = 0; k < kSegments; ++k) {
        const double f0 = double(k) / kSegments, f1 = double(k + 1) / kSegments;
        c.a[kLower + k] = {w * f0 * dir.x, w * f0 * dir.y};
        c.b[kLower + k] = {w * f1 * dir.x, w * f1 * dir.y};
        c.a[kUpper + k] = {c.a[kLower + k].x, c.a[kLower + k].y + s};
        c.b[kUpper + k] = {c.b[kLower + k].x, c.b[kLower + k].y + s};
    }
    for (int i = 0; i < kSurfaces; ++i)
        c.length[i] = distance(c.a[i], c.b[i]);
    // Crossed strings; every surface lies on the boundary of the convex
    // cell, so each sees the others unobstructed.
    for (int i = 0; i < kSurfaces; ++i)
        for (int j = 0; j < kSurfaces; ++j) {
            if (i == j)
                continue;
            const double crossed = distance(c.a[i], c.b[j]) + distance(c.b[i], c.a[j]);
            const double uncrossed = distance(c.a[i], c.a[j]) + distance(c.b[i], c.b[j]);
            c.view[i][j] = std::fabs(crossed - uncrossed) / (2.0 * c.length[i]);
        }
    return c;
}

// The facing slat's segment that is the other face of slat segment j (the
// same segment of the neighbouring cell).
int partner(int j) { return j < kUpper ? j + kSegments : j - kSegments; }

struct Result
{
    double transmitted = 0, reflected = 0, absorbed = 0;
};

// Radiosities of the slat segments (power leaving each, per unit incident
// power) from `source` (power each segment sends out before any
// inter-reflection) and `entryDiffuse` (power the entry opening sends in),
// the slat faces' `optics` (front: the lower slat's top).
Result solve(const Cell& c, const double* source, double entryDiffuse, const SlatOptics& o)
{
    constexpr int n = 2 * kSegments;
    double m[n][n + 1] = {};
    const auto rho = [&](int j) { return j < kUpper ? o.frontReflectance : o.backReflectance; };
    for (int r = 0; r < n; ++r) {
        const int j = kLower + r, p = partner(j);
        m[r][r] = 1.0;
        for (int q = 0; q < n; ++q) {
            const int i = kLower + q;
            // Of the power leaving segment i, F_ij reaches j.
            m[r][q] -= rho(j) * c.view[i][j] + o.transmittance * c.view[i][p];
        }
        m[r][n] = source[j] + entryDiffuse * (rho(j) * c.view[kEntry][j] + o.transmittance * c.view[kEntry][p]);
    }
    // Gaussian elimination with partial pivoting.
    for (int col = 0; col < n; ++col) {
        int best = col;
        for (int r = col + 1; r < n; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[best][col]))
                best = r;
        if (best != col)
            for (int k = 0; k <= n; ++k)
                std::swap(m[col][k], m[best][k]);
        for (int r = col + 1; r < n; ++r) {
            const double f = m[r][col] / m[col][col];
            for (int k = col; k <= n; ++k)
                m[r][k] -= f * m[col][k];
        }
    }
    double w[n];
    for (int r = n - 1; r >= 0; --r) {
        double v = m[r][n];
        for (int k = r + 1; k < n; ++k)
            v -= m[r][k] * w[k];
        w[r] = v / m[r][r];
    }
    Result out;
    out.transmitted = entryDiffuse * c.view[kEntry][kExit];
    for (int q = 0; q < n; ++q) {
        const int i = kLower + q;
        out.transmitted += w[q] * c.view[i][kExit];
        out.reflected += w[q] * c.view[i][kEntry];
    }
    // What each face takes in from the cell, less what it sends back out.
    for (int r = 0; r < n; ++r) {
        const int j = kLower + r;
        double arriving = entryDiffuse * c.view[kEntry][j];
        for (int q = 0; q < n; ++q)
            arriving += w[q] * c.view[kLower + q][j];
        out.absorbed += (1.0 - rho(j) - o.transmittance) * arriving;
    }
    return out;
}

BlindDiffuseOptics weighByCover(const VenetianBlind& b, const Result& r)
{
    const double c = std::clamp(b.cover, 0.0, 1.0);
    return {c * r.transmitted + (1.0 - c), c * r.reflected, c * r.absorbed};
}

} // namespace

BlindBeamOptics blindBeam(const VenetianBlind& bl, double profile, bool fromInside)
{
    const Cell c = makeCell(bl, fromInside);
    profile = std::clamp(profile, -kMaxTilt, kMaxTilt);
    // Across the beam: the entry opening is s cos(profile) wide; the near
    // slat's far edge lies d = w sin(tilt + profile) above (d > 0: the beam
    // falls on the lower slat's top) or below (the upper slat's underside)
    // the ray from the near edge.
    const double aperture = bl.slatSeparation * std::cos(profile);
    const double d = bl.slatWidth * std::sin(c.tilt + profile);
    BlindBeamOptics out;
    out.beamBeam = std::max(0.0, 1.0 - std::fabs(d) / aperture);
    double source[kSurfaces] = {};
    double directAbsorbed = 0;
    const SlatOptics& o = bl.beamSolar;
    for (int k = 0; k < kSegments; ++k) {
        // Segment k's shadow across the beam, measured from the slat's near edge.
        const double lo = std::fabs(d) * k / kSegments, hi = std::fabs(d) * (k + 1) / kSegments;
        const double hit = std::max(0.0, std::min(hi, aperture) - lo) / aperture;
        if (hit <= 0)
            continue;
        const int face = d > 0 ? kLower + k : kUpper + k;
        const double rho = d > 0 ? o.frontReflectance : o.backReflectance;
        source[face] += rho * hit;
        source[partner(face)] += o.transmittance * hit;
        directAbsorbed += (1.0 - rho - o.transmittance) * hit;
    }
    const Result r = solve(c, source, 0.0, bl.diffuseSolar);
    const double cov = std::clamp(bl.cover, 0.0, 1.0);
    out.beamBeam = cov * out.beamBeam + (1.0 - cov);
    out.beamDiffuse = cov * r.transmitted;
    out.reflectance = cov * r.reflected;
    out.absorptance = cov * (r.absorbed + directAbsorbed);
    return out;
}

BlindDiffuseOptics blindDiffuse(const VenetianBlind& b, bool fromInside, bool longWave)
{
    const Cell c = makeCell(b, fromInside);
    const double source[kSurfaces] = {};
    return weighByCover(b, solve(c, source, 1.0, longWave ? b.longWave : b.diffuseSolar));
}

const char* venetianBlindDefect(const VenetianBlind& b)
{
    if (!(b.slatWidth > 0 && b.slatWidth < 1) || !(b.slatSeparation > 0 && b.slatSeparation < 1))
        return "its SLAT-WIDTH and SLAT-SEPARATION are not above 0 and below 1 m";
    if (!(b.slatAngle >= 0 && b.slatAngle <= 180))
        return "its SLAT-ANGLE is not within 0 and 180";
    if (!(b.cover >= 0 && b.cover <= 1))
        return "its BLIND-COVER is not within 0 and 1";
    for (const SlatOptics* o : {&b.beamSolar, &b.diffuseSolar, &b.longWave}) {
        auto unit = [](double x) { return std::isfinite(x) && x >= 0 && x <= 1; };
        if (!unit(o->transmittance) || !unit(o->frontReflectance) || !unit(o->backReflectance) ||
            o->transmittance + o->frontReflectance > 1 + 1e-6 || o->transmittance + o->backReflectance > 1 + 1e-6)
            return "its slat transmittance and reflectances are not within 0 and 1, or sum above 1";
    }
    return "";
}

double profileAngle(const Vector3& sun, const Vector3& n)
{
    // The glazing's own "up": the vertical with its normal part taken out.
    Vector3 up{-n[2] * n[0], -n[2] * n[1], 1.0 - n[2] * n[2]};
    const double len = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    if (len < 1e-9) // a horizontal glazing: no up; the slats taken along x
        up = {0, 1, 0};
    else
        for (double& x : up)
            x /= len;
    const double along = sun[0] * n[0] + sun[1] * n[1] + sun[2] * n[2];
    const double high = sun[0] * up[0] + sun[1] * up[1] + sun[2] * up[2];
    return std::atan2(high, std::max(along, 1e-9));
}

} // namespace zefsim::engine
