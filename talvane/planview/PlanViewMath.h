// The arithmetic of the plan view: the shape view's transform shared by
// every plan view and by the drawings under it, the fit of a floor into the
// window, and the grid and window that the shape view picks for a set of
// polygon bounds.
#pragma once

#include <optional>

namespace talvane::planview {

// Typed and placed coordinates lie within this many feet of the origin.
inline constexpr double kMaxCoordinate = 1000000.0;

// The shape view's transform: one record for the whole program.
struct ShapeViewTransform
{
    float ViewOriginX = 0.0f; // model x of the window's left pixel column
    float ViewOriginY = 0.0f; // model y of the window's bottom pixel row
    float ViewScale = 0.0f; // pixels per model unit; 0: not yet set
    int ViewBottom = 0; // window height in pixels minus 1
    int ShapeViewMode = 0; // the program-wide shape-mode switch
    int PrintPreviewPending = 0;
};
ShapeViewTransform& SharedShapeTransform();

// Model <-> window through the shared transform (plain functions, so that
// they can be handed to the drawing reader). Model to window rounds to the
// nearest pixel; a pixel's model point is its left (bottom) edge.
int DiagXToWnd(float x);
int DiagYToWnd(float y);
float WndXToDiag(int px);
float WndYToDiag(int py);

// The fit of a floor into a window of width x height pixels.
struct PlanFit
{
    int xMin = 0;
    int xMax = 0;
    int yMin = 0;
    int yMax = 0;
    float planScale = 0.0f; // pixels per model unit
};
// The floor's whole-number extents fitted with 90 % of the binding side and
// centred along the other; a zero-size floor gives scale 0.
PlanFit FitPlan(int xMin, int xMax, int yMin, int yMax, int width, int height);

// The polygon bounds' start values (nothing extended them).
inline constexpr float kNoBoundMin = 999999.0f;
inline constexpr float kNoBoundMax = -999999.0f;
struct ShapeBounds
{
    float minX = kNoBoundMin;
    float maxX = kNoBoundMax;
    float minY = kNoBoundMin;
    float maxY = kNoBoundMax;
    bool empty() const
    {
        return minX == kNoBoundMin && maxX == kNoBoundMax && minY == kNoBoundMin && maxY == kNoBoundMax;
    }
};

// What the shape view stores in its diagram data for a window.
struct GridWindow
{
    float resolution = 2.0f;
    float lowerLeftX = -4.0f;
    float lowerLeftY = -4.0f;
    float width = 160.0f;
};

// The grid resolution for extent units along pixels: about 7 pixels a cell
// with a 10 % margin, rounded to 1-10 times a power of ten. nullopt when
// there are no pixels to spread the extent over.
std::optional<float> GridResolution(float extent, int pixels);

// The grid and window for the bounds in a client of width x height pixels
// (each less one). nullopt when no polygon has vertices or the client is a
// single pixel wide or high: the stored window then stays.
// editHasNoVertices with positive minimum extents widens the bounds to
// [0, minimum extent] at least.
std::optional<GridWindow> ComputeGridWindow(ShapeBounds bounds, int width, int height, bool editHasNoVertices = false,
    float minExtentX = -1.0f, float minExtentY = -1.0f);

}
