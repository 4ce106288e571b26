// The shape view's settings kept with the floor's diagram data (a DiagData
// of the building database): the stored window (grid resolution, lower-left
// corner, width), the grid switch, the snap radii and their order, and the
// background-shell mark that the snap rules read. The view reads them when
// it sets up its transform, writes the window back when it computes new
// extents, and defaults its snaps through the diagram data's rule lists.
#pragma once

#include "talvane/planview/PlanViewMath.h"
#include "talvane/planview/ShapeSnap.h"

#include <optional>
#include <string>

namespace talvane::planview {

enum class ShapeSetting {
    GridResolution, // PolyWndGridRes
    Width, // PolyWndWidth
    LowerLeftX, // PolyWndLwrLeftX
    LowerLeftY, // PolyWndLwrLeftY
    ShowGrid, // PolyWndShowGrid
    CadSnapRadius, // PolyWndDWGSnapRad
    PolygonSnapRadius, // PolyWndPlySnapRad
    SnapOrder, // PolyWndSnapOrder: the places of the CAD, polygon and grid snaps
    BackgroundShell, // PolyWndBkgrdShell
};

// The active diagram data.
class ShapeSettingsStore
{
public:
    virtual ~ShapeSettingsStore() = default;
    // The value; nullopt when the diagram data holds none.
    virtual std::optional<float> Read(ShapeSetting setting, int element = 0) const = 0;
    // entered: the user gave the value (the view's properties).
    virtual void Write(ShapeSetting setting, float value, int element = 0, bool entered = false) = 0;
    // True when the user entered the value: the view's own extents leave it.
    virtual bool EnteredByUser(ShapeSetting setting) const = 0;
    // Evaluates a rule list on the diagram data.
    virtual void EvaluateRules(const std::string& list) = 0;
    // The floor shown with its BDL polygons: its diagram data becomes the
    // one read and written.
    virtual void SelectFloor(int floorReference) = 0;
};

// The stored window and grid switch. What the data lacks keeps the fallback
// (by default resolution 1, lower-left (0, 0), width 100, grid shown); all
// of it without a store.
struct StoredShapeView
{
    GridWindow window{1.0f, 0.0f, 0.0f, 100.0f};
    bool showGrid = true;
};
StoredShapeView ReadShapeView(const ShapeSettingsStore* store, const StoredShapeView& fallback = {});

// Writes a computed window back: the resolution only when the user did not
// enter it.
void WriteShapeWindow(ShapeSettingsStore* store, const GridWindow& window);

// What the user set in the view's properties: the grid resolution and
// switch, the snap radii and the order (stored as the kinds' places).
void WriteEnteredSettings(ShapeSettingsStore* store, float gridResolution, bool showGrid, const SnapSettings& snaps);

inline constexpr const char* kFootprintSnapRules = "PolyWndSnapDefaulting_CustomFloor";
inline constexpr const char* kZoningSnapRules = "PolyWndSnapDefaulting_CustomZoning";

// The snap defaults: marks whether a background shell is shown, evaluates
// the footprint's or the zones' rule list, then takes the radii (defaults
// cadRadius and polygonRadius) and the order (default the current one) from
// the data; the order is the one the three places give (kept unless all
// three are there). The grid radius is left as it is.
SnapSettings DefaultSnaps(ShapeSettingsStore* store, bool footprint, bool backgroundShown, double cadRadius,
    double polygonRadius, const SnapSettings& current);

}
