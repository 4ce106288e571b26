#pragma once
// The program's bitmap resources by identifier. Pictures are registered once
// (at start-up, from the program's resource files) and loaded by number, as
// the controls name them.

#include <QImage>

namespace talvane {

void RegisterBitmapResource(int id, const QImage& image);
// The picture, or a null image for an identifier nothing was registered for.
QImage LoadBitmapResource(int id);
// Loads the picture with the colour of its top-left pixel made transparent, so
// the face behind it shows (the way button pictures are drawn).
QImage LoadTransparentBitmapResource(int id);

}
