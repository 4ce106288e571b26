/*
 * Holds the placement shown for a drawing (units, value, origin, azimuth), checks typed changes
 * and writes them to the drawing and the CADFile store. The values come from a drawing or a stored
 * placement, pass through TakeNumbers and TakeUnit, and leave through Write. The model keeps the
 * shown value, units per CAD unit, and turns it into a scale only on writing. Free functions build
 * the list of drawings, where one integer per entry tells stored from session drawings, and decide
 * what a choice in it means. LayerSwitches works apart from this, changing layers at once and able
 * to put them back.
 */
#include "talvane/planview/DrawingPropertiesModel.h"

#include "talvane/planview/DocumentGeometry.h"
#include "talvane/planview/PlanViewMath.h"

#include <algorithm>
#include <cstdio>

namespace talvane::planview {

namespace {

constexpr const char* kUnitNames[kDrawingUnitCount] = {"inches", "feet", "centimeters", "meters"};
// Slot 0 is empty so that unit types 1 to 5 index the table directly.
constexpr const char* kUnitTypes[6] = {"", "Type of Units: Scientific", "Type of Units: Decimal",
    "Type of Units: Engineering", "Type of Units: Architectural", "Type of Units: Fractional"};

std::string numberText(double v)
{
    char buffer[64];
    // Ten digits keep the upper limit readable: 10000000 prints in full, where plain %g would give
    // 1e+07.
    std::snprintf(buffer, sizeof buffer, "%.10g", v);
    return buffer;
}

// The standard refusals of a number field: none, or one out of range.
std::optional<PlacementRefusal> checkNumber(
    PlacementField field, const std::optional<double>& value, double low, double high)
{
    if (!value)
        return PlacementRefusal{field, "Please enter a number."};
    // Both limits are allowed, so an azimuth of exactly 360 passes.
    if (*value < low || *value > high)
        return PlacementRefusal{
            field, "Please enter a number between " + numberText(low) + " and " + numberText(high) + "."};
    return std::nullopt;
}

} // namespace

const char* DrawingUnitName(int unitIndex)
{
    return unitIndex >= 0 && unitIndex < kDrawingUnitCount ? kUnitNames[unitIndex] : "";
}

const char* DrawingUnitTypeText(int unitType) { return unitType >= 1 && unitType <= 5 ? kUnitTypes[unitType] : ""; }

// Starts with the text for type 1, which also stays for a drawing whose type lies outside 1 to 5.
// Without a drawing the other members keep their defaults.
DrawingPropertiesModel::DrawingPropertiesModel(const quillet::CadDrawing* drawing) : m_unitType(kUnitTypes[1])
{
    if (!drawing)
        return;
    m_azimuth = drawing->azimuth();
    m_originX = drawing->originX();
    m_originY = drawing->originY();
    m_unitIndex = std::clamp(drawing->unitIndex(), 0, 3);
    const int type = drawing->unitType();
    if (type >= 1 && type <= 5)
        m_unitType = kUnitTypes[type];
    // An unset scale leaves the default value in place.
    if (drawing->scale() > 0.0)
        m_value = DrawingUnitsValue(m_unitIndex, drawing->scale());
}

// A stored placement carries the value itself, so no conversion from a scale is needed. The unit
// type text is not touched.
void DrawingPropertiesModel::TakeStoredPlacement(const CADPlacement& p)
{
    m_unitIndex = std::clamp(p.scaleUnits, 0, 3);
    m_value = p.scaleValue;
    m_originX = p.originX;
    m_originY = p.originY;
    m_azimuth = p.azimuth;
}

void DrawingPropertiesModel::TakeSessionDrawing(const quillet::CadDrawing& drawing)
{
    m_unitIndex = std::clamp(drawing.unitIndex(), 0, 3);
    // The unit index is set first because the conversion depends on it; the same holds in
    // TakeOpenedDrawing.
    m_value = DrawingUnitsValue(m_unitIndex, drawing.scale());
    m_originX = drawing.originX();
    m_originY = drawing.originY();
    m_azimuth = drawing.azimuth();
}

void DrawingPropertiesModel::TakeOpenedDrawing(const quillet::CadDrawing& drawing)
{
    m_originX = drawing.originX();
    m_originY = drawing.originY();
    m_unitIndex = std::clamp(drawing.unitIndex(), 0, 3);
    m_azimuth = drawing.azimuth();
    const int type = drawing.unitType();
    // A newly opened drawing replaces the unit type text as well, and falls back to type 1 so that
    // no text of an earlier drawing remains.
    m_unitType = type >= 1 && type <= 5 ? kUnitTypes[type] : kUnitTypes[1];
    m_value = DrawingUnitsValue(m_unitIndex, drawing.scale());
}

// All or nothing: the members are set only after every field has passed, so a refusal leaves the
// model as it was. The first bad field is reported, in the order azimuth, X, Y, value.
std::optional<PlacementRefusal> DrawingPropertiesModel::TakeNumbers(const TypedPlacement& typed)
{
    if (auto refusal = checkNumber(PlacementField::Azimuth, typed.azimuth, -360.0, 360.0))
        return refusal;
    // An origin is only ever refused for not being a number.
    if (!typed.originX)
        return PlacementRefusal{PlacementField::OriginX, "Please enter a number."};
    if (!typed.originY)
        return PlacementRefusal{PlacementField::OriginY, "Please enter a number."};
    // The value is checked for being positive before its range, so that 0
    // gets the message that says what is wrong.
    if (typed.value && !(*typed.value > 0.0))
        return PlacementRefusal{PlacementField::Value, "The number of CAD drawing units must be positive.", false};
    // Also catches a missing value, which the test above lets through. An entry of 0 is refused
    // above as not positive, while 0.0000001 is positive and gets the range message here.
    if (auto refusal = checkNumber(PlacementField::Value, typed.value, 1e-6, 10000000.0))
        return refusal;
    m_azimuth = *typed.azimuth;
    m_originX = *typed.originX;
    m_originY = *typed.originY;
    m_value = *typed.value;
    return std::nullopt;
}

std::optional<PlacementRefusal> DrawingPropertiesModel::TakeUnit(int unitIndex)
{
    // A typed choice is refused when out of range, whereas indices read from a drawing or the
    // store are clamped.
    if (unitIndex < 0 || unitIndex > 3)
        return PlacementRefusal{PlacementField::Units, "Please specify a unit type for the CAD drawing units.", false};
    m_unitIndex = unitIndex;
    return std::nullopt;
}

// The open drawing is set first and without a check, so false speaks only of the store refusing
// the placement. A drawing the store does not know is a session drawing, and changing it alone
// counts as success.
bool DrawingPropertiesModel::Write(
    quillet::CadDrawing& drawing, CADFileStore* store, const std::function<std::string()>& projectPath) const
{
    drawing.setScale(DrawingScaleFromUnits(m_unitIndex, m_value));
    drawing.setUnitIndex(m_unitIndex);
    drawing.setOrigin(m_originX, m_originY);
    drawing.setAzimuth(m_azimuth);
    if (!store)
        return true;
    const int index = FindCADFileComponent(*store, drawing.componentName());
    if (index >= 0 && !store->SetPlacement(index, Placement()))
        return false;
    // The project path is asked for only when there is a stored entry to update.
    if (index >= 0 && projectPath)
        StoreCADFilePath(*store, drawing.GetPathFileName(), projectPath(), drawing.componentName());
    return true;
}

// Stored drawings carry their store index, session drawings kSessionDrawingEntry less their
// position. With A and B stored and B and C in the session, the list is A 0, B 1, C
// kSessionDrawingEntry - 1: C keeps its position in the session list although B was skipped as a
// duplicate.
std::vector<DrawingFileEntry> DrawingFileEntries(
    const CADFileStore* store, const std::vector<std::string>& sessionDrawingNames)
{
    std::vector<DrawingFileEntry> entries;
    if (store)
        for (int i = 0; i < store->NumCADFiles(); ++i)
            entries.push_back({store->Name(i), i});
    for (int k = 0; k < static_cast<int>(sessionDrawingNames.size()); ++k) {
        const std::string& name = sessionDrawingNames[static_cast<std::size_t>(k)];
        if (std::none_of(entries.begin(), entries.end(), [&](const auto& e) { return e.name == name; }))
            entries.push_back({name, kSessionDrawingEntry - k});
    }
    return entries;
}

std::string CurrentFloorDrawing(const CADFileStore* store, int floorReference, const std::string& sessionChoice)
{
    // A choice made this session wins over the store. In the other cases that end here the choice
    // is empty, meaning no drawing.
    if (!sessionChoice.empty() || !store || floorReference < 0)
        return sessionChoice;
    return store->FloorCADFile(floorReference);
}

// Picking another drawing asks and assigns; picking the same one again does nothing. The new-file
// entry asks and opens even when it was already current, but never assigns, as there is no drawing
// to assign yet.
DrawingFileChoice DrawingFileChoiceOf(int data, int previousData)
{
    DrawingFileChoice choice;
    choice.askActiveFloorOnly = data != previousData || data == kNewCADFileEntry;
    choice.assign = data != previousData && data != kNewCADFileEntry;
    choice.open = data == kNewCADFileEntry;
    return choice;
}

bool AssignFloorDrawing(CADFileStore* store, int floorReference, int data, const std::string& name)
{
    // A floor with diagram data keeps its drawing in the building database;
    // one without keeps it for the session.
    const bool inDatabase = store && data > kSessionDrawingEntry && store->FloorHasDiagramData(floorReference);
    // True without a database write means only that nothing failed; keeping the choice for the
    // session is left to the caller.
    return floorReference >= 0 && (!inDatabase || store->SetFloorCADFile(floorReference, name));
}

// Builds three lists with one entry per row. Layers without entities get no row, so rows and layer
// numbers differ: if layer 1 of 0 to 3 is empty, m_layers is 0, 2, 3 and row 1 is layer 2.
void LayerSwitches::Read(const quillet::CadDrawing* drawing)
{
    m_layers.clear();
    m_initialVisible.clear();
    for (int i = 0; drawing && i < drawing->GetNumLayers(); ++i) {
        const quillet::CadLayer* layer = drawing->GetLayer(i);
        if (!layer || layer->GetNumEntities() == 0)
            continue;
        m_layers.push_back(i);
        m_initialVisible.push_back(layer->IsVisible() ? 1 : 0);
    }
    m_toggled.assign(m_initialVisible.size(), 0);
}

bool LayerSwitches::InitiallyVisible(int row) const
{
    return row >= 0 && row < static_cast<int>(m_initialVisible.size()) && m_initialVisible[std::size_t(row)] != 0;
}

void LayerSwitches::Switch(quillet::CadDrawing* drawing, int row, bool visible)
{
    if (row < 0 || row >= static_cast<int>(m_layers.size()))
        return;
    if (quillet::CadLayer* layer = drawing ? drawing->GetLayer(m_layers[std::size_t(row)]) : nullptr)
        layer->SetVisibleFlag(visible);
    // Flips on each call whatever the value of visible, so call it once per real change. Switching
    // a layer off and on again brings the mark back to 0.
    m_toggled[std::size_t(row)] = m_toggled[std::size_t(row)] ? 0 : 1;
}

int LayerSwitches::NumToggled() const
{
    int n = 0;
    // The marks are 0 or 1, so their sum is the number of rows that differ from the start.
    for (int t : m_toggled)
        n += t;
    return n;
}

// Rows point to layers by number, so this must get the drawing that Read was given. The toggle
// marks stay as they are; another Read clears them.
void LayerSwitches::Restore(quillet::CadDrawing* drawing) const
{
    // The layers as the list found them: the project's flags may not cover
    // a drawing read this session.
    for (std::size_t row = 0; row < m_layers.size(); ++row)
        if (quillet::CadLayer* layer = drawing ? drawing->GetLayer(m_layers[row]) : nullptr)
            layer->SetVisibleFlag(m_initialVisible[row] != 0);
}

} // namespace talvane::planview
