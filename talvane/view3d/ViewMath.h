// The arithmetic of the 3-D view that needs no renderer: the camera's turn
// and zoom steps from mouse moves, the compass, snapshot file names and the
// printed page's layout.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace talvane::view3d {

// Turning: the elevation and azimuth steps (degrees) of a move from the
// last position to (x, y).
struct TurnStep
{
    double elevation, azimuth;
};
TurnStep TurnStepOf(int lastX, int lastY, int x, int y);
// Zooming: the zoom factor (last x / x) and dolly factor (y / last y); a
// coordinate of 0 (the window's edge) counts as 1 pixel, so no step divides
// by zero.
struct ZoomStep
{
    double zoom, dolly;
};
ZoomStep ZoomStepOf(int lastX, int lastY, int x, int y);

// The building's azimuth for the compass: 0 when unread, unset, not a
// number or outside -360 to 360.
double CompassAzimuth(std::optional<double> azimuth);

// The compass's two ground lines (p0-p1, p2-p3) for centre (cx, cy), the
// bounds' x and y extent and the azimuth in degrees.
struct CompassPoints
{
    double p[4][2];
};
CompassPoints BuildCompassPoints(
    double cx, double cy, double xmin, double xmax, double ymin, double ymax, double azimuthDegrees);
inline constexpr int kAxisCenterOrigin = 0, kAxisNone = 1, kAxisBuildingOrigin = 2;

// A compass letter whose display point p lies outside a viewport of w × h
// pixels is brought to its border, on the line from the compass centre c
// through p (q is the opposite letter's display point): the first border
// point of the two tried that lies in the viewport, nullopt when neither
// does or p lies inside.
struct DisplayPoint
{
    double x, y;
};
std::optional<DisplayPoint> ClampCompassLabel(DisplayPoint c, DisplayPoint p, DisplayPoint q, int w, int h);
// A clamped letter is hidden when it ended on the opposite letter's side of
// the centre, in x or in y.
bool ClampedCompassLabelVisible(DisplayPoint c, DisplayPoint letter, DisplayPoint q);

// A letter's place and size for the camera: a letter nearer than the near
// clipping plane + 12 or farther than the far one − 12 is moved along the
// line from the compass centre through it until it is inside; the scale
// keeps letters the same size on screen (0.015 of the view's height at the
// letter's distance).
struct CompassLabelPlace
{
    std::array<double, 3> position;
    double scale;
};
CompassLabelPlace ScaleCompassLabel(const std::array<double, 3>& camera, const std::array<double, 3>& focal,
    const std::array<double, 3>& letter, const std::array<double, 3>& centre, double nearClip, double farClip,
    double viewAngleDegrees);

// Snapshot files beside the project: "<project without extension> -
// 3d-N.jpg" with the first N from 1 that is free; nullopt when all up to
// 10000 are taken (nothing is overwritten). The bitmap snapshot is
// "out.bmp" in the folder; nullopt when it exists already.
std::optional<std::filesystem::path> NextJpegSnapshotPath(const std::filesystem::path& project);
std::optional<std::filesystem::path> BitmapSnapshotPath(const std::filesystem::path& folder);

// The printed page: the picture keeps the screen's aspect; with the legend
// a strip of 1.5 inches at the left holds it, its rows a quarter inch high
// from a quarter inch below the top.
struct PrintLayout
{
    int imageX, imageY, imageWidth, imageHeight;
    int legendX, legendY, legendWidth, legendHeight; // 0 size without the legend
};
PrintLayout LayoutPrintedPage(
    int pageWidth, int pageHeight, int dpiX, int dpiY, int screenWidth, int screenHeight, bool legend, int legendRows);

}
