// The context menus of the plan objects and what their items do: Select,
// Properties..., Help and a space's Default Daylighting....
#pragma once

#include "talvane/geometry/GeoData.h"

#include <functional>
#include <string>

class QMenu;
class QWidget;

namespace talvane::geometry {

// A chosen command ID names the object (ID / 1000, its 1-based position in
// the menu) and its item (ID % 1000).
inline constexpr int kMenuIDsPerObject = 1000;
constexpr int MenuCommandID(int position, int item) { return position * kMenuIDsPerObject + item; }
constexpr int MenuObjectPosition(int id) { return id / kMenuIDsPerObject; }
constexpr int MenuObjectItem(int id) { return id % kMenuIDsPerObject; }
// The ID of an object's plain item when its submenu could not be made.
constexpr int MenuPlainItemID(int position) { return position + 1; }

// The action given to a QAction of these menus carries its command ID in
// data(). The popup factory makes an object's submenu (null: it cannot be
// made); the default makes a QMenu owned by the parent menu.
using PopupFactory = std::function<QMenu*(QMenu* parent)>;
void AppendToContextMenu(C2DGeoData& object, QMenu* menu, int position, const PopupFactory& makePopup = {});
// Sets the menu icon of the command type on the menu's item at position
// (0-based); false when the type has no icon or there is no such item.
bool SetMenuItemBitmapByKind(QMenu* menu, int position, int command);

// What the menu commands need of the program.
class MenuHost
{
public:
    virtual ~MenuHost() = default;
    // Sends a window message with the object; its result.
    virtual bool SendObjectMessage(unsigned message, C2DGeoData& object) = 0;
    // Makes the component the program's active one (code as the views give
    // it); the result of the shell's SetActiveObject.
    virtual int SetActiveObject(int command, int reference, int code) = 0;
    virtual bool HasMainFrame() const = 0;
    virtual void ShowHelpTopic(unsigned helpID) = 0;
    virtual void PostRedraw() = 0;
    virtual void SetWaitCursor(bool on) = 0;
    // The tabbed property screen of the component, shown modally.
    virtual bool ShowTabbedProperties(int dialogID, int tab, int command, int reference) = 0;
    // The plain (non-tabbed) property dialog of the component.
    virtual bool ShowPlainProperties(int dialogID, int command, int reference) = 0;

    // Daylighting of a space from the plan.
    // The reason daylighting cannot be defaulted (interface mode, SHAPE,
    // HEIGHT); empty when it can.
    virtual std::string DaylightingRefusal(const C2DSpaceGeoData& space) = 0;
    // The engine library's daylighting: fills the lists, returns the area
    // (negative on failure).
    virtual float CalcDaylighting(int reference, DaylitAreas& areas) = 0;
    // After success: marks the project modified, recalculates the space's
    // geometry and reads its reference points again.
    virtual void DaylightingDone(C2DSpaceGeoData& space) = 0;
};

// Selects the object and makes it active.
int MakeActive(C2DGeoData& object, MenuHost& host, int code);
// Runs menu item itemIndex of the object; the result as the menus use it.
bool DoMenuCommand(C2DGeoData& object, int itemIndex, MenuHost& host);
// Defaults the space's daylit areas (method 0: the engine library's
// daylighting); the area in *area.
bool DefaultDaylighting(C2DSpaceGeoData& space, MenuHost& host, int method, float* area);

}
