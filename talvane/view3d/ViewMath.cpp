#include "view3d/ViewMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace talvane::view3d {

TurnStep TurnStepOf(int lastX, int lastY, int x, int y)
{
    return {static_cast<double>(y - lastY), static_cast<double>(lastX - x)};
}

ZoomStep ZoomStepOf(int lastX, int lastY, int x, int y)
{
    const double cx = std::max(x, 1), ly = std::max(lastY, 1);
    const double lx = std::max(lastX, 1), cy = std::max(y, 1);
    return {lx / cx, cy / ly};
}

double CompassAzimuth(std::optional<double> azimuth)
{
    if (!azimuth || !std::isfinite(*azimuth) || *azimuth < -360 || *azimuth > 360)
        return 0;
    return *azimuth;
}

CompassPoints BuildCompassPoints(double cx, double cy, double xmin, double xmax, double ymin, double ymax, double a)
{
    const double l = 3 * std::max({std::abs(xmin - cx), std::abs(xmax - cx), std::abs(ymin - cy), std::abs(ymax - cy)});
    constexpr double k = 0.01745328888888889;
    double d = l * std::sin(a * k), e = l * std::cos(a * k);
    double f = l * std::sin((a + 90) * k), g = l * std::cos((a + 90) * k);
    if ((d > 0 && g < 0) || (d < 0 && g > 0))
        g = -g;
    if ((e > 0 && f < 0) || (e < 0 && f > 0))
        f = -f;
    if ((d <= 0 && g <= d) || (d > 0 && g >= d))
        d = g;
    if ((e <= 0 && f <= e) || (e > 0 && f >= e))
        e = f;
    CompassPoints c;
    const double pts[4][2] = {{cx - e, cy - d}, {cx + e, cy + d}, {cx + d, cy - e}, {cx - d, cy + e}};
    for (int i = 0; i < 4; ++i) {
        c.p[i][0] = pts[i][0];
        c.p[i][1] = pts[i][1];
    }
    return c;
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
        p.legendHeight = std::min(legendRows * r, r * (pageHeight / r - 1));
    }
    return p;
}

}
