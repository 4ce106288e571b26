/*
 * Calculates zoom factors from extents and converts snap priorities, keeping no state between
 * calls. SnapPlacesOf and SnapOrderOf translate between kinds listed by place and places listed by
 * kind.
 */
#include "talvane/planview/PolygonViewModel.h"

#include <algorithm>

namespace talvane::planview {

double ViewableZoomFactor(double oldX, double newX, double oldY, double newY)
{
    // A new extent of zero or less counts as unchanged, which also keeps it out of the divisions
    // below.
    const bool xChanged = newX > 0.0 && newX != oldX;
    const bool yChanged = newY > 0.0 && newY != oldY;
    if (xChanged)
        return yChanged ? std::max(oldX / newX, oldY / newY) : oldX / newX;
    if (yChanged)
        return oldY / newY;
    return 1.0;
}

double ViewableExtentLimit(double total) { return std::max(1.0, total); }

SnapPlaces SnapPlacesOf(const std::array<int, 3>& order)
{
    SnapPlaces places{};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            if (order[i] == k + 1)
                places[k] = i + 1;
    return places;
}

std::array<int, 3> SnapOrderOf(const SnapPlaces& places)
{
    std::array<int, 3> order{0, 0, 0};
    // Of two kinds on one place the later overwrites the earlier, so check SecondKindOnTakenPlace
    // first.
    for (int k = 0; k < 3; ++k)
        if (const int place = places[k]; place >= 1 && place <= 3)
            order[place - 1] = k + 1;
    // Places {0, 3, 1} give {3, 0, 2}, closed up to {3, 2, 0}.
    std::stable_partition(order.begin(), order.end(), [](int kind) { return kind != 0; });
    return order;
}

int SecondKindOnTakenPlace(const SnapPlaces& places)
{
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            if (places[a] > 0 && places[a] == places[b])
                return b + 1;
    return 0;
}

} // namespace talvane::planview
