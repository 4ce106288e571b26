/*
 * Computes plain values for the 3-D view from arguments alone; no state is kept between calls, and
 * only the two snapshot functions look outside, asking the disk whether a name is taken. A compass
 * letter has two independent treatments: ClampCompassLabel works in display pixels and pairs with
 * ClampedCompassLabelVisible, which judges the clamped point, while ScaleCompassLabel works in
 * scene coordinates. Degenerate input such as vertical lines, zero distances or failed file checks
 * is answered by a fallback value or nullopt.
 */
#include "talvane/view3d/ViewMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace talvane::view3d {

// One pixel is one degree: a move from (100, 50) to (110, 45) gives elevation -5 and azimuth -10.
TurnStep TurnStepOf(int lastX, int lastY, int x, int y)
{
    return {static_cast<double>(y - lastY), static_cast<double>(lastX - x)};
}

ZoomStep ZoomStepOf(int lastX, int lastY, int x, int y)
{
    // Negative coordinates, which a drag beyond the window can give, are raised to 1 as well. A
    // move from (200, 100) to (100, 150) gives zoom 2 and dolly 1.5.
    const double cx = std::max(x, 1), ly = std::max(lastY, 1);
    const double lx = std::max(lastX, 1), cy = std::max(y, 1);
    return {lx / cx, cy / ly};
}

double CompassAzimuth(std::optional<double> azimuth)
{
    // NaN compares false with both limits and would pass the range test, so finiteness is tested
    // first.
    if (!azimuth || !std::isfinite(*azimuth) || *azimuth < -360 || *azimuth > 360)
        return 0;
    return *azimuth;
}

CompassPoints BuildCompassPoints(double cx, double cy, double xmin, double xmax, double ymin, double ymax, double a)
{
    // The arms reach three times the farthest bound. With centre (0, 0), x from -10 to 10, y from
    // -5 to 5 and azimuth 0, l is 30 and the points are (-30, 0), (30, 0), (0, -30) and (0, 30).
    const double l = 3 * std::max({std::abs(xmin - cx), std::abs(xmax - cx), std::abs(ymin - cy), std::abs(ymax - cy)});
    constexpr double k = 0.01745328888888889;
    double d = l * std::sin(a * k), e = l * std::cos(a * k);
    double f = l * std::sin((a + 90) * k), g = l * std::cos((a + 90) * k);
    // Turned by 90 degrees, f has the size of e and g the size of d apart from rounding. Their
    // signs are matched here, then the larger of each pair is kept.
    if ((d > 0 && g < 0) || (d < 0 && g > 0))
        g = -g;
    if ((e > 0 && f < 0) || (e < 0 && f > 0))
        f = -f;
    if ((d <= 0 && g <= d) || (d > 0 && g >= d))
        d = g;
    if ((e <= 0 && f <= e) || (e > 0 && f >= e))
        e = f;
    CompassPoints c;
    // The offsets (e, d) and (d, -e) are perpendicular, so the two lines cross at right angles in
    // the centre.
    const double pts[4][2] = {{cx - e, cy - d}, {cx + e, cy + d}, {cx + d, cy - e}, {cx - d, cy + e}};
    for (int i = 0; i < 4; ++i) {
        c.p[i][0] = pts[i][0];
        c.p[i][1] = pts[i][1];
    }
    return c;
}

namespace {

bool InViewport(double x, double y, int w, int h)
{
    // Rejects the infinite or NaN points that ClampCompassLabel gets from a horizontal line,
    // before the conversion to long, which is undefined for them.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    const long ix = static_cast<long>(x), iy = static_cast<long>(y);
    return ix >= 0 && ix <= w - 1 && iy >= 0 && iy <= h - 1;
}

// The border line a letter is brought to in one axis: the near border of
// its side, the far one when it and its opposite letter both lie past the
// centre on that side with the letter the farther.
double BorderFor(double p, double q, double c, double size)
{
    // With size 800 and centre 400, a letter at -50 goes to 40 when its opposite is at 850, but to
    // 760 when the opposite is at 100.
    if (p < 0)
        return q <= c && p <= q ? 0.95 * size : 0.05 * size;
    return q >= c && p >= q ? 0.05 * size : 0.95 * size;
}

double Distance(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The angle at a between the directions to b and to c.
double AngleAt(const std::array<double, 3>& a, const std::array<double, 3>& b, const std::array<double, 3>& c)
{
    const double lb = Distance(a, b), lc = Distance(a, c);
    if (lb == 0 || lc == 0)
        return 0;
    double dot = 0;
    for (int i = 0; i < 3; ++i)
        dot += (b[i] - a[i]) * (c[i] - a[i]);
    // Rounding can push the cosine slightly past 1, where acos would give NaN.
    return std::acos(std::clamp(dot / (lb * lc), -1.0, 1.0));
}

} // namespace

std::optional<DisplayPoint> ClampCompassLabel(DisplayPoint c, DisplayPoint p, DisplayPoint q, int w, int h)
{
    // A vertical line has no slope, so it is answered before the division below.
    if (p.x == c.x)
        return DisplayPoint{p.x, p.y >= 0 ? 0.95 * h : 0.05 * h};
    const double m = (p.y - c.y) / (p.x - c.x);
    const double b = p.y - m * p.x;
    const double bx = BorderFor(p.x, q.x, c.x, w);
    const double by = BorderFor(p.y, q.y, c.y, h);
    const DisplayPoint onSide{bx, m * bx + b};
    const DisplayPoint onTopOrBottom{(by - b) / m, by};
    DisplayPoint tries[2];
    // A letter beyond a side border tries that side first, even when it is also above or below.
    // For 800 x 600, c (400, 300), p (1000, 600) and q (-200, 0), the side point (760, 480) is
    // taken.
    if (p.x < 0 || p.x > w)
        tries[0] = onSide, tries[1] = onTopOrBottom;
    else if (p.y < 0 || p.y > h)
        tries[0] = onTopOrBottom, tries[1] = onSide;
    else
        return std::nullopt;
    for (const DisplayPoint& t : tries)
        if (InViewport(t.x, t.y, w, h))
            return t;
    return std::nullopt;
}

bool ClampedCompassLabelVisible(DisplayPoint c, DisplayPoint letter, DisplayPoint q)
{
    const auto sameSide = [](double a, double b, double centre) {
        return (a > centre && b > centre) || (a < centre && b < centre);
    };
    return !sameSide(letter.x, q.x, c.x) && !sameSide(letter.y, q.y, c.y);
}

CompassLabelPlace ScaleCompassLabel(const std::array<double, 3>& camera, const std::array<double, 3>& focal,
    const std::array<double, 3>& letter, const std::array<double, 3>& centre, double nearClip, double farClip,
    double viewAngleDegrees)
{
    CompassLabelPlace place{letter, 0};
    double d = Distance(camera, letter);
    // Depth is measured along the viewing direction, not along the straight line to the letter.
    const double depth = d * std::cos(AngleAt(camera, letter, focal));
    const double nearest = nearClip + 12, farthest = farClip - 12;
    const double away = Distance(centre, letter);
    if ((depth < nearest || depth > farthest) && away > 0) {
        const double e = Distance(camera, centre);
        const double phi = AngleAt(camera, centre, letter);
        const double u = d * std::cos(phi), v = d * std::sin(phi);
        // Finds how far from the centre, along the line to the letter, the limit is met, measured
        // on the axis from camera to centre. With the camera at the origin, centre and focal point
        // at (100, 0, 0), near plane 8 and the letter at (10, 30, 0), t is about 84.3 and the
        // letter moves to (20, 26.7, 0).
        const double t = depth < nearest ? (e - nearest) / std::cos(std::atan(v / (e - u)))
                                         : (farthest - e) / std::cos(std::atan(v / (u - e)));
        if (std::isfinite(t)) {
            for (int i = 0; i < 3; ++i)
                place.position[static_cast<std::size_t>(i)] = centre[i] + t * (letter[i] - centre[i]) / away;
            // The scale must follow the new distance, or a moved letter would change size on
            // screen.
            d = Distance(camera, place.position);
        }
    }
    place.scale = 0.015 * std::abs(2 * d * std::sin(viewAngleDegrees * 3.14159265358979 / 360.0));
    return place;
}

std::optional<std::filesystem::path> NextJpegSnapshotPath(const std::filesystem::path& project)
{
    std::filesystem::path base = project;
    base.replace_extension();
    for (long n = 1; n <= 10000; ++n) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, " - 3d-%ld.jpg", n);
        std::filesystem::path candidate = base;
        candidate += suffix;
        std::error_code ec;
        // exists also returns false when the check fails, so a name counts as free only without an
        // error.
        if (!std::filesystem::exists(candidate, ec) && !ec)
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> BitmapSnapshotPath(const std::filesystem::path& folder)
{
    const auto path = folder / "out.bmp";
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || ec)
        return std::nullopt;
    return path;
}

PrintLayout LayoutPrintedPage(
    int pageWidth, int pageHeight, int dpiX, int dpiY, int screenWidth, int screenHeight, bool legend, int legendRows)
{
    PrintLayout p{};
    const int strip = legend ? dpiX * 3 / 2 : 0;
    const long long wp = pageWidth - strip, hp = pageHeight;
    const long long w = std::max(screenWidth, 1), h = std::max(screenHeight, 1);
    // Compares the shapes in inches, as the two resolutions may differ. For 5100 x 6600 at 600 dpi
    // with the legend and a 1000 x 800 screen, 11000 >= 5600, so the width of 4200 limits and the
    // height becomes 3360.
    if (hp * w / dpiY >= wp * h / dpiX) {
        p.imageWidth = static_cast<int>(wp);
        p.imageHeight = static_cast<int>(dpiY * wp * h / (static_cast<long long>(dpiX) * w));
    } else {
        p.imageHeight = static_cast<int>(hp);
        p.imageWidth = static_cast<int>(dpiX * hp * w / (static_cast<long long>(dpiY) * h));
    }
    p.imageX = strip;
    p.imageY = 0;
    if (legend) {
        const int r = std::max(dpiY / 4, 1);
        p.legendX = 0;
        p.legendY = dpiX / 4;
        p.legendWidth = strip;
        // Shows whole rows only and one fewer than the page holds, which leaves room for the top
        // margin: at 600 dpi a 6600 high page takes at most 43.
        p.legendHeight = std::min(legendRows * r, r * (pageHeight / r - 1));
    }
    return p;
}

}
