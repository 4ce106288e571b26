// Shows the boxes of ShowMessageBox as real Qt message boxes.
#pragma once

#include "common/MessageBox.h"

namespace talvane::shell {

// The answer a Qt box gives for a request: buttons, icon and default button
// follow the request's flags; the caption defaults to the program title.
int ShowQtMessageBox(const MessageBoxRequest& request);

// Installs ShowQtMessageBox as the program's message-box handler. Boxes asked
// for from another thread are shown on the GUI thread, which the caller waits for.
void InstallQtMessageBoxHandler();

} // namespace talvane::shell
