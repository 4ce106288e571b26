// The component commands in the program: their dialogs belong to the main
// window, and a change of the model marks the project and reloads the frame's
// project tree.
#pragma once

namespace talvane::program {

void InstallComponentCommands();

}
