// The shape view's bars: the navigation bar (view modes, mouse modes, the
// drawing under the plan and "Edit"), the polygon editing bar (delete, undo,
// redo, mouse modes and "Done") and the add-vertex bar (angle, distance and
// "Add"); and their pictures, registered by number as tool-bar strips of
// 16 x 15 buttons.
#pragma once

#include <QImage>

#include <vector>

namespace talvane::planview {

inline constexpr int kNavigationBarID = 492;
inline constexpr int kEditingBarID = 499;
inline constexpr int kAddVertexBarID = 505;
inline constexpr int kToolButtonWidth = 16;
inline constexpr int kToolButtonHeight = 15;
// A separator in a bar's layout; a spacer static.
inline constexpr int kBarSeparator = 0;
inline constexpr int kBarSpacer = 32931;

// The command IDs of a bar in order, separators as kBarSeparator.
const std::vector<int>& BarLayout(int barID);
// The commands that have a picture in the bar's strip, in strip order.
std::vector<int> BarPictureCommands(int barID);
// Draws and registers the three strips (once); the strip of a bar.
void RegisterShapeBarBitmaps();
QImage ShapeBarStrip(int barID);
// One button's picture cut from its bar's strip; null when the bar has no
// picture for the command.
QImage ShapeBarButton(int barID, int command);

}
