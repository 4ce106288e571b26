// What the drawing dialogs (properties and layers) ask of the plan that
// opened them. The plan view implements it; the dialogs hold this interface,
// never the view, so they know nothing of its document or its window.
#pragma once

#include "platform/quillet/CadDrawing.h"

#include <memory>
#include <string>
#include <vector>

namespace talvane::planview {

class PlanDrawingHost
{
public:
    virtual ~PlanDrawingHost() = default;

    // True when the plan edits the project's floors (not a wizard's shapes).
    virtual bool EditsProjectFloors() const = 0;
    // The reference of the active floor; -1 without one.
    virtual int ActiveFloorReference() = 0;

    // The drawings read this session, in the order they were read.
    virtual const std::vector<std::unique_ptr<quillet::CadDrawing>>& SessionDrawings() = 0;
    // The name of the drawing assigned to a floor this session (empty: none).
    virtual std::string SessionDrawingOfFloor(int floorReference) const = 0;
    virtual void AssignSessionDrawing(int floorReference, const std::string& name) = 0;
    // The drawing read this session under a component name; null when none.
    virtual const quillet::CadDrawing* FindSessionDrawing(const std::string& name) const = 0;

    // Reads a drawing file and lays it under the active floor; false (the
    // previous drawing stays) when it cannot be read.
    virtual bool OpenDrawingFile(const std::string& path) = 0;
    // Attaches the drawing of the active floor again.
    virtual void AttachFloorDrawing() = 0;
    // The drawing under the plan now (null: none).
    virtual quillet::CadDrawing* AttachedDrawing() const = 0;

    // Repaints the plan as it stands.
    virtual void RepaintPlan() = 0;
    // Asks the plan to build its geometry again before it repaints (posted).
    virtual void RequestGeometryRedraw() = 0;

    // The layers (by index in the drawing) that flash, and the flashing.
    virtual void SetFlashedLayers(const std::vector<int>& layers) = 0;
    virtual void StartFlashingLayers() = 0;
    virtual void StopFlashingLayers() = 0;
    // Stores the drawing's layer switches with the active floor.
    virtual void StoreLayerSwitches() = 0;
};

} // namespace talvane::planview
