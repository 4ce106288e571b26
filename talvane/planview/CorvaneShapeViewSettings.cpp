/*
 * Reads and writes the shape view's settings as properties of whichever DiagData is active at the
 * time. SelectFloor therefore has to come before the reads, writes and rules meant for a floor.
 * Each setting is mapped to a property id, to which an element number is added for settings with
 * several values. Without an active DiagData a read gives no value and a write or rule list does
 * nothing.
 */
#include "talvane/planview/CorvaneShapeViewSettings.h"

#include "talvane/planview/CorvaneCADFileStore.h"

#include "platform/corvane32/Corvane32.h"
#include "platform/pravik32/Pravik32.h"
#include "talvane/services/GlobalIDs.h"

namespace talvane::planview {

namespace {
constexpr int kActiveObject = -1;
constexpr int kIntegerData = 0;
constexpr int kFloatData = 1;
// What the view computes is written as the rules' own values: a value the
// user entered is replaced only where the view always decides (the window),
// never for the grid resolution (EnteredByUser). What the user sets in the
// view's properties is the user's.
constexpr int kComputedStatus = 4;

// A result of 0 or less means the property is not available, and callers test for that before
// adding an element.
long idOf(ShapeSetting setting)
{
    const auto& ids = shell::GlobalIDs().corvane;
    switch (setting) {
    case ShapeSetting::GridResolution:
        return ids.DiagData_PolyWndGridRes;
    case ShapeSetting::Width:
        return ids.DiagData_PolyWndWidth;
    case ShapeSetting::LowerLeftX:
        return ids.DiagData_PolyWndLwrLeftX;
    case ShapeSetting::LowerLeftY:
        return ids.DiagData_PolyWndLwrLeftY;
    case ShapeSetting::ShowGrid:
        return ids.DiagData_PolyWndShowGrid;
    case ShapeSetting::CadSnapRadius:
        return ids.DiagData_PolyWndDWGSnapRad;
    case ShapeSetting::PolygonSnapRadius:
        return ids.DiagData_PolyWndPlySnapRad;
    case ShapeSetting::SnapOrder:
        return ids.DiagData_PolyWndSnapOrder;
    case ShapeSetting::BackgroundShell:
        return ids.DiagData_PolyWndBkgrdShell;
    }
    return 0;
}

// Needed before each access through kActiveObject, which stands for the active object without
// saying whether there is one.
bool hasActiveDiagData()
{
    const int component = shell::GlobalIDs().corvane.DiagData;
    return component > 0 && BDX_GetActiveObjectIndex(component, 0) >= 0;
}
}

std::optional<float> CorvaneShapeViewSettings::Read(ShapeSetting setting, int element) const
{
    const long id = idOf(setting);
    float value = 0;
    // Integer settings are read as floats too, so callers handle one type. Element 2 is the
    // property at the base id plus 2.
    if (id <= 0 || !hasActiveDiagData() || !BDX_SetDataFloat(id + element, &value, 0, 0, kActiveObject, nullptr, 0))
        return std::nullopt;
    return value;
}

void CorvaneShapeViewSettings::Write(ShapeSetting setting, float value, int element, bool entered)
{
    const long id = idOf(setting);
    if (id <= 0 || !hasActiveDiagData())
        return;
    const int status = entered ? corvane::kStatusUser : kComputedStatus;
    // The type is asked of the base property and taken to hold for its elements.
    if (BDX_GetBDDataType(id) == kFloatData) {
        BDX_SetBDData(id + element, kFloatData, &value, 0, kActiveObject, status, 0, 1, nullptr);
    } else {
        // The cast drops the fraction toward zero, so 2.9 is stored as 2; round beforehand where
        // that matters.
        const int whole = static_cast<int>(value);
        BDX_SetBDData(id + element, kIntegerData, &whole, 0, kActiveObject, status, 0, 1, nullptr);
    }
}

bool CorvaneShapeViewSettings::EnteredByUser(ShapeSetting setting) const
{
    const long id = idOf(setting);
    // Looks at the base property alone, so a value the user entered in a later element does not
    // show here.
    return id > 0 && hasActiveDiagData() && BDX_GetBDDataStatus(id, kActiveObject, 0, nullptr) == corvane::kStatusUser;
}

void CorvaneShapeViewSettings::EvaluateRules(const std::string& list)
{
    const int component = shell::GlobalIDs().corvane.DiagData;
    // The rule list gets the active index explicitly, and its result is not passed on to the
    // caller.
    if (component > 0 && hasActiveDiagData())
        RuleProcEvalList(list.c_str(), 0, component, BDX_GetActiveObjectIndex(component, 0), nullptr, nullptr);
}

void CorvaneShapeViewSettings::SelectFloor(int floorReference)
{
    const int component = shell::GlobalIDs().corvane.DiagData;
    const int diagram = CorvaneCADFileStore::FloorDiagData(floorReference);
    // A DiagData that is already active is not activated again.
    if (component > 0 && diagram >= 0 && BDX_GetActiveObjectIndex(component, 0) != diagram)
        BDX_SetActiveObjectIndex(component, diagram, 0, 0);
}

}
