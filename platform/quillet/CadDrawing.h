// Quillet: the drawing reader behind the plan view's CAD underlay.
//
// Reads an ASCII DXF file into layers of entities, each entity a list of
// points in drawing units with a closed flag. What is read:
// - HEADER: $INSUNITS (drawing units: inches, feet, centimeters, meters;
//   other codes leave feet) and $LUNITS (the unit-type code 1-5);
// - TABLES: the LAYER table, a layer with a negative colour is off, a frozen
//   layer (flag 1) is off;
// - ENTITIES: LINE, LWPOLYLINE, POLYLINE with its VERTEX entities up to
//   SEQEND, CIRCLE (36 points, closed), ARC (a point at least every 10
//   degrees, open), SOLID and 3DFACE (their corners, closed), POINT (one
//   point). Every other entity (TEXT, INSERT, HATCH, DIMENSION, ...) is
//   skipped over whole, and so are the BLOCKS and OBJECTS sections.
// Z coordinates are ignored: the drawing lies flat under the plan.
//
// Bad input is refused with a message naming the file and the line; the
// drawing then stays empty. A DWG file and a binary DXF file each get their
// own message.
//
// Placement: a drawing point c maps to the building model (feet) as
//   model = origin + Rot(-azimuth) * (c / scale)
// (scale in drawing units per model foot, origin in model feet, azimuth in
// degrees clockwise). The window is reached only through the four
// conversion functions of the view that shows the drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

struct CadPoint
{
    double x = 0.0;
    double y = 0.0;
};

struct WndPoint
{
    int x = 0;
    int y = 0;
};

// Drawing units per building-model foot for the unit index 0-3.
inline constexpr double kCadUnitsPerFoot[4] = {12.0, 1.0, 30.48, 0.3048};
inline constexpr int kUnitInches = 0;
inline constexpr int kUnitFeet = 1;
inline constexpr int kUnitCentimeters = 2;
inline constexpr int kUnitMeters = 3;

// Where a drawing is drawn: the view implements it over its painter.
class CadCanvas
{
public:
    virtual ~CadCanvas() = default;
    // mode 1: normal, 2: highlighted.
    virtual void drawPolyline(const std::vector<WndPoint>& points, bool closed, int mode) = 0;
};

enum class CadEntityKind {
    Line,
    Polyline,
    Circle,
    Arc,
    Solid,
    Point,
};

class CadEntity
{
public:
    CadEntity(CadEntityKind kind, std::vector<CadPoint> points, bool closed)
        : kind_(kind), points_(std::move(points)), closed_(closed)
    {
    }
    CadEntityKind GetKind() const { return kind_; }
    int GetNumPoints() const { return static_cast<int>(points_.size()); }
    CadPoint GetPoint(int k) const;
    bool GetIsClosed() const { return closed_; }
    const std::vector<CadPoint>& points() const { return points_; }
    // Index of the nearest vertex within range of (x, y), drawing units;
    // negative when none.
    int VertexWithinRange(double x, double y, double range) const;

private:
    CadEntityKind kind_;
    std::vector<CadPoint> points_;
    bool closed_;
};

class CadDrawing;

// The largest drawing file read: several times the DXF export of any
// building's plans, and still a size whose drawing fits in memory.
inline constexpr std::uintmax_t kMaxDrawingFileBytes = std::uintmax_t(256) << 20;
// The largest coordinate, radius or angle a drawing may give: farther than any
// two places on Earth lie apart in millimetres. Beyond it a file is refused.
inline constexpr double kMaxDrawingNumber = 1e12;

class CadLayer
{
public:
    explicit CadLayer(std::string name, bool visible = true) : name_(std::move(name)), visible_(visible) { }
    const std::string& GetName() const { return name_; }
    int GetNumEntities() const { return static_cast<int>(entities_.size()); }
    const CadEntity* GetEntity(int j) const;
    bool IsVisible() const { return visible_; }
    void SetVisibleFlag(bool visible) { visible_ = visible; }
    void addEntity(CadEntity entity) { entities_.push_back(std::move(entity)); }
    // Draws every entity, visible or not (the caller decides), through the
    // drawing's window conversions.
    void Draw(const CadDrawing& drawing, CadCanvas& canvas, int mode) const;

private:
    std::string name_;
    bool visible_;
    std::vector<CadEntity> entities_;
};

class CadDrawing
{
public:
    using ModelToWndFunction = int (*)(float);
    using WndToModelFunction = float (*)(int);

    CadDrawing() = default;

    // Reads a DXF file; false with lastError() set when it cannot: also for
    // a folder, a pipe or a device (never read or waited on) and for a file
    // larger than kMaxDrawingFileBytes. The drawing is emptied first; on
    // failure it stays empty.
    bool ReadFile(const std::string& path, const std::string& componentName);
    // The same over text in memory; `fileName` names it in messages.
    bool readText(std::string_view text, const std::string& fileName);
    void CloseFile() { }
    void ClearCadData();
    const std::string& lastError() const { return lastError_; }
    const std::string& GetPathFileName() const { return path_; }
    const std::string& componentName() const { return componentName_; }
    void setComponentName(std::string name) { componentName_ = std::move(name); }

    int GetNumLayers() const { return static_cast<int>(layers_.size()); }
    CadLayer* GetLayer(int i);
    const CadLayer* GetLayer(int i) const;
    int findLayer(std::string_view name) const;
    int entityCount() const;

    // Extents of all entities in drawing units; all 0 for an empty drawing.
    double minX() const { return minX_; }
    double maxX() const { return maxX_; }
    double minY() const { return minY_; }
    double maxY() const { return maxY_; }
    bool hasExtents() const { return hasExtents_; }

    int unitType() const { return unitType_; } // 1-5, 0 when not given
    int unitIndex() const { return unitIndex_; } // 0-3
    void setUnitIndex(int index);
    double scale() const { return scale_; } // drawing units per model foot; <= 0 unset
    void setScale(double scale) { scale_ = scale; }
    double originX() const { return originX_; }
    double originY() const { return originY_; }
    void setOrigin(double x, double y)
    {
        originX_ = x;
        originY_ = y;
    }
    double azimuth() const { return azimuth_; }
    void setAzimuth(double degrees) { azimuth_ = degrees; }
    // The scale in use: an unset scale counts as the drawing units' own.
    double effectiveScale() const;

    void SetDiagXToWndFunction(ModelToWndFunction f) { diagXToWnd_ = f; }
    void SetDiagYToWndFunction(ModelToWndFunction f) { diagYToWnd_ = f; }
    void SetWndXToDiagFunction(WndToModelFunction f) { wndXToDiag_ = f; }
    void SetWndYToDiagFunction(WndToModelFunction f) { wndYToDiag_ = f; }
    bool hasWindowFunctions() const { return diagXToWnd_ && diagYToWnd_ && wndXToDiag_ && wndYToDiag_; }

    CadPoint CadToBldgModel(CadPoint c) const;
    CadPoint BldgModelToCad(CadPoint m) const;
    WndPoint CadToWnd(CadPoint c) const;
    CadPoint WndToCad(int px, int py) const;
    // Single axes, exact when the azimuth is 0.
    double CadXToBldgModel(double x) const { return CadToBldgModel({x, 0.0}).x; }
    double CadYToBldgModel(double y) const { return CadToBldgModel({0.0, y}).y; }
    double BldgModelYToCad(double y) const { return BldgModelToCad({0.0, y}).y; }

    // Draws the visible layers.
    void Draw(CadCanvas& canvas) const;

private:
    void fail(std::string message);
    void addPoint(CadPoint p);

    friend class DxfReader;
    std::vector<CadLayer> layers_;
    std::string path_;
    std::string componentName_;
    std::string lastError_;
    double minX_ = 0.0, maxX_ = 0.0, minY_ = 0.0, maxY_ = 0.0;
    bool hasExtents_ = false;
    int unitType_ = 0;
    int unitIndex_ = kUnitFeet;
    double scale_ = 0.0;
    double originX_ = 0.0;
    double originY_ = 0.0;
    double azimuth_ = 0.0;
    ModelToWndFunction diagXToWnd_ = nullptr;
    ModelToWndFunction diagYToWnd_ = nullptr;
    WndToModelFunction wndXToDiag_ = nullptr;
    WndToModelFunction wndYToDiag_ = nullptr;
};

// The project's layer flags: the visibility of each layer of the drawing in
// use, kept by the project (the diagram data's ShowCADLayer array).
class CadLayerFlags
{
public:
    void InitializeDWGLayerVisibilityFlags(const CadDrawing& drawing);
    void ApplyProjectDWGLayerVisibilityFlags(CadDrawing& drawing) const;
    void ResetAllDWGLayerVisibilityFlags() { flags_.clear(); }
    const std::vector<int>& flags() const { return flags_; }
    void setFlags(std::vector<int> flags) { flags_ = std::move(flags); }

private:
    std::vector<int> flags_;
};

// "2,314": a line number as the messages show it.
std::string groupedNumber(long long n);

} // namespace quillet
