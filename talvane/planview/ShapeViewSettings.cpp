/*
 * Moves the shape view's window, grid switch and snap settings between plain structures and a
 * settings store that may be null. Every value is held as a float, so switches go in as 1 or 0 and
 * the snap order as one element per kind. Values the view computes are written without the entered
 * mark, while those from the view's properties carry it, and that mark later keeps a computed
 * resolution from replacing the user's.
 */
#include "talvane/planview/ShapeViewSettings.h"

#include "talvane/planview/PolygonViewModel.h"

namespace talvane::planview {

StoredShapeView ReadShapeView(const ShapeSettingsStore* store, const StoredShapeView& fallback)
{
    StoredShapeView view = fallback;
    if (!store)
        return view;
    // A value the store lacks takes the matching field of the view being filled, which still holds
    // the caller's fallback at that point.
    const auto read = [store](ShapeSetting s, float fallback) { return store->Read(s).value_or(fallback); };
    view.window.resolution = read(ShapeSetting::GridResolution, view.window.resolution);
    view.window.width = read(ShapeSetting::Width, view.window.width);
    view.window.lowerLeftX = read(ShapeSetting::LowerLeftX, view.window.lowerLeftX);
    view.window.lowerLeftY = read(ShapeSetting::LowerLeftY, view.window.lowerLeftY);
    // Any stored number above zero shows the grid.
    view.showGrid = read(ShapeSetting::ShowGrid, view.showGrid ? 1.0f : 0.0f) > 0.0f;
    return view;
}

void WriteShapeWindow(ShapeSettingsStore* store, const GridWindow& window)
{
    if (!store)
        return;
    if (!store->EnteredByUser(ShapeSetting::GridResolution))
        store->Write(ShapeSetting::GridResolution, window.resolution);
    store->Write(ShapeSetting::LowerLeftX, window.lowerLeftX);
    store->Write(ShapeSetting::LowerLeftY, window.lowerLeftY);
    store->Write(ShapeSetting::Width, window.width);
}

void WriteEnteredSettings(ShapeSettingsStore* store, float gridResolution, bool showGrid, const SnapSettings& snaps)
{
    if (!store)
        return;
    store->Write(ShapeSetting::GridResolution, gridResolution, 0, true);
    store->Write(ShapeSetting::ShowGrid, showGrid ? 1.0f : 0.0f, 0, true);
    store->Write(ShapeSetting::CadSnapRadius, static_cast<float>(snaps.cadRadius), 0, true);
    store->Write(ShapeSetting::PolygonSnapRadius, static_cast<float>(snaps.polygonRadius), 0, true);
    const SnapPlaces places = SnapPlacesOf(snaps.order);
    for (int i = 0; i < 3; ++i)
        store->Write(ShapeSetting::SnapOrder, static_cast<float>(places[i]), i, true);
}

SnapSettings DefaultSnaps(ShapeSettingsStore* store, bool footprint, bool backgroundShown, double cadRadius,
    double polygonRadius, const SnapSettings& current)
{
    SnapSettings snaps = current;
    snaps.cadRadius = cadRadius;
    snaps.polygonRadius = polygonRadius;
    if (!store)
        return snaps;
    // The mark has to be stored before EvaluateRules, since the rule lists read it to choose their
    // defaults.
    store->Write(ShapeSetting::BackgroundShell, backgroundShown ? 1.0f : 0.0f);
    store->EvaluateRules(footprint ? kFootprintSnapRules : kZoningSnapRules);
    snaps.cadRadius = store->Read(ShapeSetting::CadSnapRadius).value_or(static_cast<float>(cadRadius));
    snaps.polygonRadius = store->Read(ShapeSetting::PolygonSnapRadius).value_or(static_cast<float>(polygonRadius));
    // The data gives each kind its place (CAD, polygon, grid); the view
    // tries the kinds in the order of their places.
    SnapPlaces places{};
    for (int i = 0; i < 3; ++i) {
        const auto place = store->Read(ShapeSetting::SnapOrder, i);
        // With one place missing the current order stays whole, but the radii read above are still
        // returned.
        if (!place)
            return snaps;
        places[i] = static_cast<int>(*place);
    }
    snaps.order = SnapOrderOf(places);
    return snaps;
}

}
