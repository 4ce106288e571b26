// What "Polygon View Properties" shows and decides, without a window: the
// settings it edits, the snap priorities as places per kind and back, the
// refusal of one place given twice, and the zoom a new viewable extent asks.
#pragma once

#include <array>

namespace talvane::planview {

// The settings the dialog shows and gives back.
struct PolygonViewSettings
{
    double originX = 0.0; // model coordinates of the window's lower left
    double originY = 0.0;
    double totalX = 0.0; // the scrollable extent
    double totalY = 0.0;
    double viewableX = 0.0; // the model extent the window shows
    double viewableY = 0.0;
    bool showGrid = true;
    double gridResolution = 1.0;
    double cadSnapRadius = 0.0; // feet
    double polygonSnapRadius = 0.0; // feet
    // The snap kinds (kSnapCad, kSnapPolygon, kSnapGrid) in the order they
    // are tried, 0 for an unused place.
    std::array<int, 3> snapOrder{};
};

// The zoom that makes the window show the new viewable extent: the ratio of
// the widths when they differ (the larger of both ratios when the heights
// differ too), else of the heights, else 1.
double ViewableZoomFactor(double oldX, double newX, double oldY, double newY);

// The largest viewable extent of a total extent: the total, at least 1.
double ViewableExtentLimit(double total);

// Snap priorities per kind: [kind - 1] holds the kind's place, 0 for no
// snap, 1 to 3 for first to third.
using SnapPlaces = std::array<int, 3>;
// The places of an order of kinds.
SnapPlaces SnapPlacesOf(const std::array<int, 3>& order);
// The order of kinds the places give; places left empty before a used one
// close up.
std::array<int, 3> SnapOrderOf(const SnapPlaces& places);
// The kind (1-3) that takes a place an earlier kind already has; 0 when
// every used place is given once.
int SecondKindOnTakenPlace(const SnapPlaces& places);
inline constexpr const char* kSnapPlaceTakenMessage = "Each snap priority can be given to one kind of snap only.";

} // namespace talvane::planview
