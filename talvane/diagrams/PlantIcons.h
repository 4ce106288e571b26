// The equipment pictures of the water-side plant diagram: one 32 x 32 line
// drawing per icon number, shipped as Icons/Plant/<number>.svg in the
// program folder.
#pragma once

#include <QString>

class QPainter;
class QRectF;
class QSvgRenderer;

namespace talvane::diagrams {

// Icons/Plant/ in the program folder.
QString PlantIconFolder();
// The picture of an icon number, read once from the folder; null when its
// file is missing or does not load.
QSvgRenderer* PlantIconPicture(int id);
// Draws the picture into the rectangle; false (nothing drawn) without one.
bool DrawPlantIcon(QPainter& painter, int id, const QRectF& where);

} // namespace talvane::diagrams
