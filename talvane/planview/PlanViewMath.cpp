/*
 * Converts between model coordinates and window pixels through one shared transform, and picks
 * scales, grid steps and window corners for given extents. The four conversions read the shared
 * record at each call, so whoever sets its origin, scale and bottom must do so before they are
 * used. The fit and grid functions touch no shared state: they work from their arguments and hand
 * back a result for the caller to store.
 */
#include "talvane/planview/PlanViewMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace talvane::planview {

namespace {
// The scaling of the resolution toward [1, 10] ends within this many steps
// for any finite float.
constexpr int kMaxDecades = 64;

// A pixel offset rounded down to a whole number: one beyond what a window
// can show (a far drawing coordinate, a deep zoom) stops at a quarter of
// int's range, so that the y flip and a painter's own offsets cannot
// overflow either; NaN (infinity times a zero scale) is the origin.
int pixel(float offset)
{
    constexpr double kLimit = std::numeric_limits<int>::max() / 4;
    const double v = std::floor(offset);
    // Tested before the clamp, since clamping keeps NaN and casting NaN to int is undefined.
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}
} // namespace

ShapeViewTransform& SharedShapeTransform()
{
    static ShapeViewTransform transform;
    return transform;
}

int DiagXToWnd(float x)
{
    const auto& t = SharedShapeTransform();
    // Rounded down, not toward zero, so that points left of the window stay
    // on the same pixel grid as those inside it.
    return pixel((x - t.ViewOriginX) * t.ViewScale + 0.5f);
}

// Window rows count downward while model y grows upward, hence the subtraction from ViewBottom.
// With scale 2, origin 0 and ViewBottom 99, y 10 gives pixel(20.5) = 20 and so row 79.
int DiagYToWnd(float y)
{
    const auto& t = SharedShapeTransform();
    return t.ViewBottom - pixel((y - t.ViewOriginY) * t.ViewScale + 0.5f);
}

float WndXToDiag(int px)
{
    const auto& t = SharedShapeTransform();
    // A scale of 0 means the transform is not set yet; the origin is returned rather than dividing
    // by it.
    if (t.ViewScale == 0.0f)
        return t.ViewOriginX;
    return (static_cast<float>(px) - 0.5f) / t.ViewScale + t.ViewOriginX;
}

float WndYToDiag(int py)
{
    const auto& t = SharedShapeTransform();
    if (t.ViewScale == 0.0f)
        return t.ViewOriginY;
    return (static_cast<float>(t.ViewBottom) + 0.5f - static_cast<float>(py)) / t.ViewScale + t.ViewOriginY;
}

PlanFit FitPlan(int xMin, int xMax, int yMin, int yMax, int width, int height)
{
    PlanFit fit{xMin, xMax, yMin, yMax, 0.0f};
    const double dx = xMax - xMin;
    const double dy = yMax - yMin;
    const double w = width, h = height;
    const double w9 = 0.9 * w, h9 = 0.9 * h;
    if (w9 <= 0.0 || h9 <= 0.0)
        return fit;
    // The side needing more model units per pixel binds. For a 900 x 300 floor in 1000 x 1000
    // pixels, t is 1, the height takes 300 pixels, y is padded by 350 at both ends and x by a
    // margin of 50, so both ranges become 1000. A floor of zero size takes the other branch and
    // keeps its extents.
    if (dx / w9 > dy / h9) {
        const double t = dx / w9;
        const int a = dx == 0.0 ? 0 : static_cast<int>(dy * w9 / dx);
        const int pad = static_cast<int>((h - a) * t * 0.5);
        fit.yMin -= pad;
        fit.yMax += pad;
        fit.planScale = t == 0.0 ? 0.0f : static_cast<float>(1.0 / t);
        const int margin = static_cast<int>(w * t * 0.05);
        fit.xMin -= margin;
        fit.xMax += margin;
    } else {
        const double t = dy / h9;
        const int c = dy == 0.0 ? 0 : static_cast<int>(dx * h9 / dy);
        const int pad = static_cast<int>((w - c) * t * 0.5);
        fit.xMin -= pad;
        fit.xMax += pad;
        fit.planScale = t == 0.0 ? 0.0f : static_cast<float>(1.0 / t);
        const int margin = static_cast<int>(h * t * 0.05);
        fit.yMin -= margin;
        fit.yMax += margin;
    }
    return fit;
}

std::optional<float> GridResolution(float extent, int pixels)
{
    if (pixels <= 0 || !(extent > 0.0f) || !std::isfinite(extent))
        return std::nullopt;
    // For 700 pixels, an extent of 4000 gives 44, scaled to 4.4 with k = 1, so the result is 40;
    // an extent of 20 gives 0.22, scaled to 2.2 with k = -1, so the result is 0.2.
    double w = 1.1 * extent / (pixels / 7.0);
    if (w >= 1.0 && w <= 10.0)
        return static_cast<float>(std::trunc(w + 0.5));
    int k = 0;
    for (int i = 0; i < kMaxDecades && w < 1.0; ++i) {
        w *= 10.0;
        --k;
    }
    for (int i = 0; i < kMaxDecades && w > 10.0; ++i) {
        w *= 0.1;
        ++k;
    }
    return static_cast<float>(std::pow(10.0, k) * std::trunc(w + 0.5));
}

std::optional<GridWindow> ComputeGridWindow(
    ShapeBounds b, int width, int height, bool editHasNoVertices, float minExtentX, float minExtentY)
{
    if (b.empty())
        return std::nullopt;
    if (editHasNoVertices && minExtentX > 0.0f && minExtentY > 0.0f) {
        b.minX = std::fmin(b.minX, 0.0f);
        b.minY = std::fmin(b.minY, 0.0f);
        b.maxX = std::fmax(b.maxX, minExtentX);
        b.maxY = std::fmax(b.maxY, minExtentY);
    }
    GridWindow window;
    const float ex = b.maxX - b.minX;
    const float ey = b.maxY - b.minY;
    auto unset = [](float v) { return v == 9999.0f || v == -9999.0f; };
    // Bounds that form a single point, or a bound still at 9999 or -9999, offer nothing to fit, so
    // the default window is returned instead of nullopt.
    if ((ex == 0.0f && ey == 0.0f) || unset(b.minX) || unset(b.maxX) || unset(b.minY) || unset(b.maxY))
        return window;
    const double W = width, H = height;
    // The tests on ex and width come first to keep the two divisions from dividing by zero. A
    // governing side without pixels ends in GridResolution's nullopt.
    const bool widthGoverns = ex != 0.0f && (width == 0 || H / W >= static_cast<double>(ey) / ex);
    const double E = widthGoverns ? ex : ey;
    const int P = widthGoverns ? width : height;
    const auto resolution = GridResolution(static_cast<float>(E), P);
    if (!resolution)
        return std::nullopt; // a single-pixel client: keep the stored window
    const double R = *resolution;
    const double F = 1.1 * E / R;
    // N is the whole number of pixels per cell. An extent of 100 over 700 pixels gives R = 1, F =
    // 110 and N = 6; the spare is (700 - 600) / 6 = 16.7 cells, half of it rounds to 8, and the
    // corner lies 8 cells below the minimum. Moving by whole cells keeps the minimum on a grid
    // line.
    const int N = static_cast<int>(P / F);
    auto spareCells = [&](double pixels, double extent) { return N == 0 ? 0.0 : (pixels - (extent / R) * N) / N; };
    auto half = [](double spare) { return std::trunc(spare * 0.5 + 0.5); };
    window.resolution = static_cast<float>(R);
    if (widthGoverns) {
        window.lowerLeftX = static_cast<float>(b.minX - R * half(spareCells(W, ex)));
        window.width = N == 0 ? 0.0f : static_cast<float>(R * (W / N));
        window.lowerLeftY = static_cast<float>(b.minY - R * half(spareCells(H, ey)));
    } else {
        window.lowerLeftY = static_cast<float>(b.minY - R * half(spareCells(H, ey)));
        window.lowerLeftX = static_cast<float>(b.minX - R * half(spareCells(W, ex)));
        window.width = N == 0 ? 0.0f : static_cast<float>(R * (W / N));
    }
    return window;
}

}
