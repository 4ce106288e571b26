// What "CAD Drawing Properties" and "CAD Drawing Layers" show and decide,
// without a window: the drawing's unit, the value of one drawing unit, its
// origin and azimuth, the checks of typed numbers and what Apply writes; the
// entries of the file list and what choosing one does; the layers' switches
// and the toggles the layer list counts.
#pragma once

#include "talvane/planview/CADFileLinks.h"

#include "platform/quillet/CadDrawing.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace talvane::planview {

// Item data of the file list's first two entries.
inline constexpr int kNoCADFileEntry = 9997;
inline constexpr int kNewCADFileEntry = 9998;
// Item data of a drawing read this session without a component: this less
// its place among the document's drawings.
inline constexpr int kSessionDrawingEntry = -100;

// The units list, in its order: inches, feet, centimeters, meters.
inline constexpr int kDrawingUnitCount = 4;
const char* DrawingUnitName(int unitIndex);
// The unit-type line of a drawing's unit type 1-5 ("Type of Units: ...");
// empty for any other.
const char* DrawingUnitTypeText(int unitType);

// The fields of the properties dialog.
enum class PlacementField { Value, Units, OriginX, OriginY, Azimuth };
// Why typed settings are not taken: the message and the field that gets the
// focus (its text selected when selectAll).
struct PlacementRefusal
{
    PlacementField field;
    std::string message;
    bool selectAll = true;
};
// The numbers typed in the fields, as read: none where a field holds no
// finite number.
struct TypedPlacement
{
    std::optional<double> azimuth;
    std::optional<double> originX;
    std::optional<double> originY;
    std::optional<double> value;
};

class DrawingPropertiesModel
{
public:
    // The settings of the drawing the dialog opens on (null: the defaults,
    // feet and 1).
    explicit DrawingPropertiesModel(const quillet::CadDrawing* drawing = nullptr);

    int UnitIndex() const { return m_unitIndex; }
    double UnitValue() const { return m_value; } // one drawing unit in the unit
    double OriginX() const { return m_originX; }
    double OriginY() const { return m_originY; }
    double Azimuth() const { return m_azimuth; }
    const std::string& UnitTypeText() const { return m_unitType; }

    // The settings another drawing brings with it when it is chosen: those
    // its component keeps, or those of a drawing read this session, or those
    // of a drawing file just opened (its unit type too).
    void TakeStoredPlacement(const CADPlacement& placement);
    void TakeSessionDrawing(const quillet::CadDrawing& drawing);
    void TakeOpenedDrawing(const quillet::CadDrawing& drawing);

    // Checks the typed numbers in the order the dialog asks (azimuth, origin,
    // then the value); the first refusal, else the numbers are kept.
    std::optional<PlacementRefusal> TakeNumbers(const TypedPlacement& typed);
    // The unit the units field names (-1: none); refused when it names none.
    std::optional<PlacementRefusal> TakeUnit(int unitIndex);
    // What Apply writes: the drawing's scale, unit, origin and azimuth, and
    // with a store the placement and the file's location in the drawing's
    // component. False (the drawing written) when the component refused
    // the placement.
    bool Write(
        quillet::CadDrawing& drawing, CADFileStore* store, const std::function<std::string()>& projectPath) const;
    CADPlacement Placement() const { return {m_unitIndex, m_value, m_originX, m_originY, m_azimuth}; }

private:
    std::string m_unitType;
    int m_unitIndex = 1;
    double m_value = 1.0;
    double m_originX = 0.0;
    double m_originY = 0.0;
    double m_azimuth = 0.0;
};

// One entry of the file list after "- none -" and the open entry: a
// component's name and index, or a drawing read this session without a
// component (kSessionDrawingEntry less its place among the drawings).
struct DrawingFileEntry
{
    std::string name;
    int data;
};
// The project's drawing components by index, then the session's drawings
// (by their component names) that have none.
std::vector<DrawingFileEntry> DrawingFileEntries(
    const CADFileStore* store, const std::vector<std::string>& sessionDrawingNames);
// The drawing the list shows as the floor's: the session's choice, else the
// one its diagram data names (empty: none).
std::string CurrentFloorDrawing(const CADFileStore* store, int floorReference, const std::string& sessionChoice);

// What choosing an entry does, given the entry chosen before: the question
// whether the change is for the active floor only, the assignment of the
// entry to the floor, and the file dialog of the open entry.
struct DrawingFileChoice
{
    bool askActiveFloorOnly = false;
    bool assign = false;
    bool open = false;
};
DrawingFileChoice DrawingFileChoiceOf(int data, int previousData);
// Assigns the chosen entry (name empty for "- none -") to the floor: in its
// diagram data when the floor has some and the entry is a component, else
// for the session only. False when there is no floor or the diagram data
// refused.
bool AssignFloorDrawing(CADFileStore* store, int floorReference, int data, const std::string& name);

// The layer list: the layers shown (those with entities), their switches
// as found, and which were toggled since.
class LayerSwitches
{
public:
    // Reads the drawing's layers (none without a drawing).
    void Read(const quillet::CadDrawing* drawing);
    // The drawing's layer index of each row.
    const std::vector<int>& Layers() const { return m_layers; }
    bool InitiallyVisible(int row) const;
    // Switches the row's layer and counts the row as toggled (again: not).
    void Switch(quillet::CadDrawing* drawing, int row, bool visible);
    int NumToggled() const;
    // Gives every listed layer its switch as found.
    void Restore(quillet::CadDrawing* drawing) const;

private:
    std::vector<int> m_layers;
    std::vector<int> m_initialVisible;
    std::vector<int> m_toggled;
};

} // namespace talvane::planview
