#pragma once
// Colours of the application palette, and conversions between RgbColor values and QColor.

#include "talvane/uikit/GridTypes.h"

#include <QColor>
#include <QPalette>

namespace talvane {

// A colour of the application palette, in the active group unless one is given.
QColor PaletteColor(QPalette::ColorRole role);
QColor PaletteColor(QPalette::ColorGroup group, QPalette::ColorRole role);
RgbColor PaletteRgb(QPalette::ColorRole role);
RgbColor PaletteRgb(QPalette::ColorGroup group, QPalette::ColorRole role);

inline QColor ToQColor(RgbColor c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
inline RgbColor FromQColor(const QColor& c) { return MakeRgb(c.red(), c.green(), c.blue()); }

}
