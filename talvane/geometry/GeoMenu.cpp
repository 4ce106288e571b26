/*
 * Builds a submenu for a plan object from its menuItems and later carries out the chosen item.
 * Each entry carries an ID made of the object's position and the item's index, and DoMenuCommand
 * takes that index back, so menuItems must not change between building the menu and running a
 * command. Activation, dialogs, help and the daylighting calculation go through MenuHost, while
 * message boxes are shown directly.
 */
#include "talvane/geometry/GeoMenu.h"

#include "common/MessageBox.h"
#include "common/StringFormat.h"
#include "talvane/geometry/GeometryBitmaps.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

namespace talvane::geometry {

void AppendToContextMenu(C2DGeoData& object, QMenu* menu, int position, const PopupFactory& makePopup)
{
    if (!menu)
        return;
    QMenu* popup = makePopup ? makePopup(menu) : new QMenu(menu);
    if (popup) {
        for (size_t i = 0; i < object.menuItems.size(); ++i) {
            const CMenuItem& item = object.menuItems[i];
            if (item.flags & kMenuSeparator) {
                // The index counts separators too, so item numbers match menuItems: position 2,
                // index 3 gives 2003.
                popup->addSeparator()->setData(MenuCommandID(position, static_cast<int>(i)));
                continue;
            }
            QAction* action = popup->addAction(QString::fromStdString(item.text));
            action->setData(MenuCommandID(position, static_cast<int>(i)));
            action->setEnabled((item.flags & kMenuGrayed) == 0);
        }
        popup->setTitle(QString::fromStdString(object.name));
        menu->addMenu(popup);
    } else {
        // A plain ID is position + 1, so position 2 gives 3, well below 1000 where the submenu IDs
        // begin.
        menu->addAction(QString::fromStdString(object.name))->setData(MenuPlainItemID(position));
    }
    // The menu must hold exactly position - 1 entries before the call; otherwise the icon lands on
    // another entry or on none.
    SetMenuItemBitmapByKind(menu, position - 1, object.command);
}

bool SetMenuItemBitmapByKind(QMenu* menu, int position, int command)
{
    const int id = MenuBitmapIDByKind(command);
    if (!menu || id == 0 || position < 0 || position >= menu->actions().size())
        return false;
    menu->actions()[position]->setIcon(QIcon(QPixmap::fromImage(GeometryBitmap(id))));
    return true;
}

// Leaves object.selected alone; selectAndActivate sets it before calling here.
int MakeActive(C2DGeoData& object, MenuHost& host, int code)
{
    return host.SetActiveObject(object.command, object.reference, code);
}

namespace {

constexpr int kActiveCode = 3;

void selectAndActivate(C2DGeoData& object, MenuHost& host)
{
    object.selected = true;
    host.SetWaitCursor(true);
    MakeActive(object, host, kActiveCode);
    host.SetWaitCursor(false);
}

} // namespace

bool DoMenuCommand(C2DGeoData& object, int itemIndex, MenuHost& host)
{
    if (itemIndex < 0 || itemIndex >= static_cast<int>(object.menuItems.size()))
        return false;
    const CMenuItem item = object.menuItems[static_cast<size_t>(itemIndex)];
    // A nonzero message wins over the item's action, which is then ignored.
    if (item.message != 0)
        return host.SendObjectMessage(item.message, object);
    // For an object that is not a space, this action reaches the switch and ends in its default,
    // false.
    if (auto* space = dynamic_cast<C2DSpaceGeoData*>(&object); space && item.action == kActionDefaultDaylighting) {
        float area = 0;
        return DefaultDaylighting(*space, host, 0, &area);
    }
    switch (item.action) {
    case kActionSelect:
        selectAndActivate(object, host);
        return true;
    case kActionHelp:
        if (object.helpID != 0 && host.HasMainFrame())
            host.ShowHelpTopic(object.helpID);
        // False even when the topic was shown.
        return false;
    case kActionProperties:
        selectAndActivate(object, host);
        host.PostRedraw();
        // A plain dialog is opened as such; it is not a tabbed screen.
        if (object.propertyDialogTab < 0)
            return host.ShowPlainProperties(object.propertyDialogID, object.command, object.reference);
        return host.ShowTabbedProperties(
            object.propertyDialogID, object.propertyDialogTab, object.command, object.reference);
    default:
        return false;
    }
}

bool DefaultDaylighting(C2DSpaceGeoData& space, MenuHost& host, int method, float* area)
{
    *area = 0;
    std::string message = host.DaylightingRefusal(space);
    if (!message.empty()) {
        ShowMessageBox(message, {}, mbox::kOk);
        return false;
    }
    // Comes before the method check, so an empty DaylitAreas can remain after a failure; existing
    // areas are kept.
    if (!space.daylit)
        space.daylit = std::make_unique<DaylitAreas>();
    if (method >= 2 && method <= 4) {
        ShowMessageBox(
            "Daylighting from the space's zone fractions (method " + std::to_string(method) + ") is not built yet.", {},
            mbox::kOk);
        return false;
    }
    // The engine library's lists are filled into a copy so that a failure
    // leaves the space's areas as they were.
    DaylitAreas areas;
    host.SetWaitCursor(true);
    const float r = host.CalcDaylighting(space.reference, areas);
    host.SetWaitCursor(false);
    *area = r;
    // An area of 0 counts as success; on failure the negative r is already in *area.
    const bool success = r >= 0;
    std::string note;
    if (success) {
        *space.daylit = std::move(areas);
        note = common::FormatString("Daylighting area = %g", static_cast<double>(r));
        // The areas were moved in first, so the host sees the new ones here.
        if (host.HasMainFrame())
            host.DaylightingDone(space);
    } else {
        note = common::FormatString("Daylighting defaulting failed (%.0f)", static_cast<double>(r));
    }
    ShowMessageBox(note, {}, mbox::kOk);
    return success;
}

}
