#pragma once
// The equipment icons of the air-system diagrams among the program's bitmap
// resources.

namespace talvane {

// Registers the picture of every icon of the name table (IconResources.h)
// under its number (RegisterBitmapResource), once at start-up. Returns the
// number of pictures registered.
int RegisterIconBitmaps();

}
