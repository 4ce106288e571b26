// Shows the boxes of ShowMessageBox as real Qt message boxes: the stand-in for
// the system's message box, shared by every Qt program of the build.
#pragma once

#include "common/MessageBox.h"

#include <string>

namespace talvane::qtbox {

// The answer a Qt box gives for a request: buttons, icon and default button
// follow the request's flags; an empty caption becomes the program's title.
int ShowQtMessageBox(const MessageBoxRequest& request, const std::string& programTitle);

// Installs ShowQtMessageBox as the program's message-box handler. Boxes asked
// for from another thread are shown on the GUI thread, which the caller waits for.
void InstallQtMessageBoxHandler(std::string programTitle);

} // namespace talvane::qtbox
